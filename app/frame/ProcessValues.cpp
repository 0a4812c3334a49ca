#include "ProcessValues.h"

// 0 until the project file names another platform; the main window turns
// the keypad on at start and the settings file may turn it off again.
std::atomic<int> DevicePlatform{0};
std::atomic<int> KeypadMode{0};
