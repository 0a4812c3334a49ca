#pragma once
// Process-wide values of the main program that more than one unit reads.
// Every value that a thread other than the GUI thread reads is an atomic.
#include <atomic>

// The bound platform: 0 PCI boards, 1 NWIO nodes, 2 RTEX boards,
// 3 MECHATROLINK-III boards. The status poller reads it on its own thread.
extern std::atomic<int> DevicePlatform;

// 1 while the on-screen keypad is on; spin edits open it only then.
extern std::atomic<int> KeypadMode;

// Number of axes of the bound platform, 0 when none. The status poller
// reads it anew before every axis.
extern std::atomic<int> AxisCount;

// 1 after a platform switch, until the work data are saved.
extern int PlatformChanged;
// 1 once a page changed one of its stored settings, until they are saved.
extern int WorkDataModified;

// The user-interface language, at most one set: prompts are Korean for KOR,
// Japanese for JPN, English otherwise.
extern int LanguageKOR;
extern int LanguageENG;
extern int LanguageJPN;
extern int LanguageCHN;

enum DevicePlatformKind : int {
    PlatformPci = 0,
    PlatformNwio = 1,
    PlatformRtex = 2,
    PlatformMechatrolink = 3,
};
