#include "ProcessValues.h"

// 0 until the project file names another platform; the main window turns
// the keypad on at start and the settings file may turn it off again.
std::atomic<int> DevicePlatform{0};
std::atomic<int> KeypadMode{0};
std::atomic<int> AxisCount{0};
int PlatformChanged = 0;
int WorkDataModified = 0;
int LanguageKOR = 0;
int LanguageENG = 0;
int LanguageJPN = 0;
int LanguageCHN = 0;
