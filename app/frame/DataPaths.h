#pragma once
// Where the program keeps its settings and work data: the per-user data
// folder stands for the program's directory and the current directory of
// old, with the same names inside it (krx.ini, WorkData/...).
#include <string>
#include <string_view>

namespace datapaths {

// Longest path text a stored path field holds (its buffers are 260 bytes).
inline constexpr size_t MaxStoredPath = 259;

// The data folder, created with its WorkData folder when missing; "" when
// it cannot be made.
std::string dataFolder();
std::string workDataFolder();
std::string iniFilePath();

// "PCI.wkx", "NWIO.wkx", "RTEX.wkx", "MECH.wkx"; "" for another platform.
const char* workDataFileName(int platform);
// The data folder's WorkData/<name> of the platform; "" for another platform.
std::string workDataFilePath(int platform);

// A path read from the settings file or a project file, written on Windows
// perhaps: backslashes become slashes; a drive path ("C:\...\RTEX.wkx") is
// taken as WorkData/ plus its file name; a relative path resolves against
// the data folder.
std::string mapStoredPath(std::string_view stored);

// What a project file stores for a work-data path: the path itself, or
// "WorkData/<name>" when it would not fit the field.
std::string storedWorkDataPath(const std::string& path);

} // namespace datapaths
