/*
 * Reads and writes krx.ini keys by building a fresh PrivateProfile on the data folder's ini path
 * for every call, so nothing from the file is kept between calls. The manager functions map
 * platforms 0 to 3 to a section and a key prefix and give defaults for any other number. A key is
 * the prefix, a fixed stem and k: platform 2 with k 1 gives RTEX_PATH_MANAGER1 and RTEX_MANAGER1
 * in section RTEX_MANAGER.
 */
#include "KrxSettings.h"

#include "DataPaths.h"
#include "PrivateProfile.h"

namespace krxsettings {

namespace {
PrivateProfile ini() { return PrivateProfile(datapaths::iniFilePath()); }
// A write reads the file afresh, so nothing written meanwhile is lost.
bool writeKrx(std::string_view key, std::string_view value, std::string* error) {
    return ini().writeString("KRX", key, value, error);
}
// Buffer size for path and caption reads: 259 characters plus a terminator.
constexpr size_t PathBuffer = 260;
} // namespace

bool exists() { return ini().exists(); }

// The 4 is the buffer size, which leaves room for three characters and the terminator; KEYPAD and
// EXPERT use the same size.
std::string language() { return ini().getString("KRX", "LANGUAGE", "ENG", 4); }
std::string keypad() { return ini().getString("KRX", "KEYPAD", "ON", 4); }
std::string expert() { return ini().getString("KRX", "EXPERT", "OFF", 4); }

const char* managerSection(int platform) {
    switch (platform) {
    case 0: return "PCI_MANAGER";
    case 1: return "nWIO_MANAGER";
    case 2: return "RTEX_MANAGER";
    case 3: return "MECH_MANAGER";
    default: return "";
    }
}

const char* managerPrefix(int platform) {
    switch (platform) {
    case 0: return "PCI";
    case 1: return "nWIO";
    case 2: return "RTEX";
    case 3: return "MECH";
    default: return "";
    }
}

int managerCount(int platform) {
    // An unknown platform returns 0 without opening the file.
    if (!*managerSection(platform)) return 0;
    return ini().getInt(managerSection(platform), "MANAGER_CNT", 0);
}

std::string managerPath(int platform, int k) {
    // An unknown platform gets the same ".\" default as a missing key, and the file is not read.
    if (!*managerSection(platform)) return ".\\";
    return ini().getString(managerSection(platform),
                           std::string(managerPrefix(platform)) + "_PATH_MANAGER" + std::to_string(k), ".\\",
                           PathBuffer);
}

std::string managerCaption(int platform, int k) {
    if (!*managerSection(platform)) return ".\\";
    return ini().getString(managerSection(platform),
                           std::string(managerPrefix(platform)) + "_MANAGER" + std::to_string(k), ".\\",
                           PathBuffer);
}

bool writeKeypad(bool on, std::string* error) {
    return writeKrx("KEYPAD", on ? "ON" : "OFF", error);
}

bool writeLanguage(const std::string& language, std::string* error) {
    return writeKrx("LANGUAGE", language, error);
}

bool writeExpert(bool on, std::string* error) {
    return writeKrx("EXPERT", on ? "ON" : "OFF", error);
}

} // namespace krxsettings
