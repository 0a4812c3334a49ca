/*
 * Builds the program's settings and work-data paths from the host's data directory. It also maps
 * paths stored by other systems or in project files onto that folder. Each call rebuilds its path,
 * and dataFolder makes sure the WorkData folder exists first.
 */
#include "DataPaths.h"

#include "AxioraHost.h"

#include <filesystem>
#include <sys/stat.h>

namespace datapaths {

std::string dataFolder() {
    std::string d = axhost::dataDir();
    // The mkdir result is ignored, so a WorkData folder that already exists is left as it is.
    if (!d.empty()) ::mkdir((d + "/WorkData").c_str(), 0700);
    return d;
}

std::string workDataFolder() {
    std::string d = dataFolder();
    // An empty data folder gives an empty path rather than "/WorkData".
    return d.empty() ? d : d + "/WorkData";
}

std::string iniFilePath() {
    return dataFolder() + "/krx.ini";
}

const char* workDataFileName(int platform) {
    switch (platform) {
    case 0: return "PCI.wkx";
    case 1: return "NWIO.wkx";
    case 2: return "RTEX.wkx";
    case 3: return "MECH.wkx";
    default: return "";
    }
}

std::string workDataFilePath(int platform) {
    const char* name = workDataFileName(platform);
    if (!*name) return {};
    return workDataFolder() + "/" + name;
}

std::string mapStoredPath(std::string_view stored) {
    std::string p(stored);
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.empty()) return p;
    // A drive path keeps only its file name: "C:\a\RTEX.wkx" gives WorkData/RTEX.wkx, and a bare
    // "C:" gives "".
    bool drive = p.size() >= 2 && p[1] == ':' &&
                 ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
    if (drive) {
        size_t slash = p.find_last_of('/');
        std::string name = p.substr(slash == std::string::npos ? 2 : slash + 1);
        return name.empty() ? std::string() : workDataFolder() + "/" + name;
    }
    // An absolute path is only normalised.
    if (p.front() == '/') return std::filesystem::path(p).lexically_normal().string();
    return (std::filesystem::path(dataFolder()) / p).lexically_normal().string();
}

std::string storedWorkDataPath(const std::string& path) {
    // A path of at most 259 characters is stored as it is. A longer one ending in /MECH.wkx stores
    // WorkData/MECH.wkx.
    if (path.size() <= MaxStoredPath) return path;
    size_t slash = path.find_last_of('/');
    return "WorkData/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

} // namespace datapaths
