/*
 * Turns Alt key events into log mode changes: F11 toggles console-only logging and F12 server-only
 * logging, both at level 2, with a different beep for on and off. While one mode is on, the other
 * key only beeps. Turning a mode off sets the flags to 0, which clears every sink and closes the
 * file but leaves the level at 2.
 */
#include "LogHotKeys.h"

#include "AxioraHost.h"

namespace quen {

void HandleLogHotKey(CLog& log, HotKeyState& state, int code, uintptr_t virtualKey, intptr_t keyFlags) {
    // Only the release (or auto-repeat) of a key with Alt held.
    if (code != HC_ACTION || !(keyFlags & kKeyWasDown) || !(keyFlags & kKeyAltDown))
        return;
    if (virtualKey == VK_F11) {
        if (state.serverHotKeyOn.load()) {
            axHostBeep(5000, 10);
        } else if (state.consoleHotKeyOn.load()) {
            axHostBeep(3000, 50);
            log.SetFlags(0);
            state.consoleHotKeyOn = 0;
        } else {
            axHostBeep(10000, 50);
            log.SetLevel(2);
            log.SetFlags(kLogConsole);
            state.consoleHotKeyOn = 1;
        }
    } else if (virtualKey == VK_F12) {
        if (state.consoleHotKeyOn.load()) {
            axHostBeep(5000, 10);
        } else if (state.serverHotKeyOn.load()) {
            axHostBeep(300, 50);
            log.SetFlags(0);
            state.serverHotKeyOn = 0;
        } else {
            axHostBeep(1000, 50);
            log.SetLevel(2);
            log.SetFlags(kLogServer);
            state.serverHotKeyOn = 1;
        }
    }
}

} // namespace quen
