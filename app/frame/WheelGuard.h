#pragma once
// A mouse wheel turned over a combo box, spin box or slider that does not
// have the focus changes nothing and gives it no focus: scrolling past a
// page's lists must not pick a new item (the home-return page writes its
// combos to the device on change). Such controls take the focus by a click
// or Tab only, and the wheel goes on to the parents (a scrolled area). One
// filter for the whole program, before its first window; installing it
// again does nothing.
void InstallWheelGuard();
