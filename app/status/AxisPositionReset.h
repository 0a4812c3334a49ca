#pragma once
// The status windows' "reset position" menus: the command and feedback
// positions of an axis set to 0 through the library of the current platform.

// One axis.
void ResetAxisPosition(int axis);
// Every axis the device reports (at most MaxAxes).
void ResetAllAxisPositions();
