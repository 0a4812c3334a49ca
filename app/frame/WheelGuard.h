#pragma once
// A mouse wheel turned over a combo box or spin box that does not have the
// focus changes nothing: scrolling past a page's lists must not pick a new
// item (the home-return page writes its combos to the device on change).
// One filter for the whole program; installing it again does nothing.
void InstallWheelGuard();
