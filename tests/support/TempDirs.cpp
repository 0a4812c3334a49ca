/*
 * Makes a private temp root, points the three per-user folder variables at its data, config and
 * runtime subfolders, and on destruction restores or unsets each variable, then deletes the tree.
 */
#include "TempDirs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace axtest {
namespace {
const char* const kVars[3] = {"AXIORA_DATA_DIR", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};
}

TempDirs::TempDirs() {
    // mkdtemp fills in the XXXXXX in place, so tmpl needs a writable buffer.
    std::string tmpl = (std::filesystem::temp_directory_path() / "axiora-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    const std::filesystem::path dirs[3] = {data(), config(), runtime()};
    for (int i = 0; i < 3; ++i) {
        std::filesystem::create_directories(dirs[i]);
        ::chmod(dirs[i].c_str(), 0700);
        if (const char* v = std::getenv(kVars[i])) {
            had_[i] = true;
            saved_[i] = v;
        }
        ::setenv(kVars[i], dirs[i].c_str(), 1);
    }
}

TempDirs::~TempDirs() {
    for (int i = 0; i < 3; ++i) {
        if (had_[i])
            ::setenv(kVars[i], saved_[i].c_str(), 1);
        else
            ::unsetenv(kVars[i]);
    }
    // The error_code overload keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace axtest
