#pragma once
// The platform binding's calls on the real library selector and status
// poller, and the hidden base page that starts the poller. The program
// installs them before it makes its forms.
#include "PlatformLibraryCalls.h"

#include <memory>

std::unique_ptr<PlatformLibraryCalls> MakeSelectorPlatformCalls();

// SetPlatformCalls with the selector's calls, and the hidden base page as
// the form maker's base page. Replacing the calls again (SetPlatformCalls
// with null, before main returns) stops the poller and empties the selector.
void InstallSelectorAndPoller();
