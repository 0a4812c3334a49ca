#pragma once
// The log hot keys: Alt+F11 toggles console logging, Alt+F12 log-server
// logging; each locks the other out while it is on.
#include "Log.h"

#include <atomic>
#include <cstdint>

namespace quen {

constexpr uintptr_t VK_F11 = 0x7A;
constexpr uintptr_t VK_F12 = 0x7B;
constexpr int HC_ACTION = 0;
constexpr intptr_t kKeyAltDown = intptr_t(1) << 29;
constexpr intptr_t kKeyWasDown = intptr_t(1) << 30;

struct HotKeyState {
    std::atomic<int32_t> consoleHotKeyOn{0};
    std::atomic<int32_t> serverHotKeyOn{0};
};

// Acts on one key event of the hooked thread; the caller passes it on.
void HandleLogHotKey(CLog& log, HotKeyState& state, int code, uintptr_t virtualKey, intptr_t keyFlags);

} // namespace quen
