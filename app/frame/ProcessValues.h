#pragma once
// Process-wide values of the main program that more than one unit reads.
// Every value that a thread other than the GUI thread reads is an atomic.
#include <atomic>

// The bound platform: 0 PCI boards, 1 NWIO nodes, 2 RTEX boards,
// 3 MECHATROLINK-III boards. The status poller reads it on its own thread.
extern std::atomic<int> DevicePlatform;

// 1 while the on-screen keypad is on; spin edits open it only then.
extern std::atomic<int> KeypadMode;

enum DevicePlatformKind : int {
    PlatformPci = 0,
    PlatformNwio = 1,
    PlatformRtex = 2,
    PlatformMechatrolink = 3,
};
