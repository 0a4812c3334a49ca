#pragma once
// Bounded polling for tests: waits until a condition holds instead of sleeping.
#include <chrono>
#include <functional>

namespace axtest {

// Waits (bounded) until pred holds; checks every few milliseconds.
// The default limit is only reached by a hang, also on a loaded two-core machine.
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace axtest
