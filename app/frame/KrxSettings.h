#pragma once
// The keys of krx.ini in the data folder, read with their defaults and
// buffer sizes. Section KRX: LANGUAGE, KEYPAD, EXPERT, VERSION, PRJ_FILE;
// the manager sections PCI_MANAGER, nWIO_MANAGER, RTEX_MANAGER and
// MECH_MANAGER: MANAGER_CNT and per program k <prefix>_PATH_MANAGER<k> and
// <prefix>_MANAGER<k>.
#include <string>

namespace krxsettings {

// The data folder's krx.ini exists (LANGUAGE, KEYPAD and EXPERT are read only then).
bool exists();

// At most 3 characters; "ENG" when missing.
std::string language();
// "ON" when missing.
std::string keypad();
// "OFF" when missing.
std::string expert();

// Section and key prefix of a platform's manager programs; "" for another platform.
const char* managerSection(int platform);
const char* managerPrefix(int platform);
// MANAGER_CNT, 0 when missing; below 1 hides the menu item.
int managerCount(int platform);
// Program path and menu caption of program k; ".\" when missing; at most 259 characters.
std::string managerPath(int platform, int k);
std::string managerCaption(int platform, int k);

// Writes KRX KEYPAD ("ON" or "OFF"); false with the reason on failure.
bool writeKeypad(bool on, std::string* error);
// Writes KRX LANGUAGE ("KOR", "ENG", "JPN" or "CHN"); false with the reason on failure.
bool writeLanguage(const std::string& language, std::string* error);
// Writes KRX EXPERT ("ON" or "OFF"); false with the reason on failure.
bool writeExpert(bool on, std::string* error);

} // namespace krxsettings
