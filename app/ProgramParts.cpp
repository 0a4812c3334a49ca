/*
 * Calls seven registration and install steps in the order written, so every part is in place
 * before the forms are made.
 */
#include "ProgramParts.h"

#include "MotionConfigDefaults.h"
#include "RegisterPages.h"
#include "RegisterStatusWindows.h"
#include "SelectorPlatformCalls.h"
#include "SettingsForm.h"
#include "WheelGuard.h"
#include "WorkMenuForm.h"

void RegisterProgramParts() {
    RegisterWorkMenu();
    RegisterPages();
    RegisterMotionConfigDefaults();
    RegisterSettingsPage();
    RegisterStatusWindows();
    InstallSelectorAndPoller();
    InstallWheelGuard();
}
