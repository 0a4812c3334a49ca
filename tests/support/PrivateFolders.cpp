// Every test program runs with its own per-user folders, so that no test
// reads or writes the real home of whoever runs it. Tests that need a fresh
// folder of their own still use TempDirs on top of these.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

struct PrivateFolders {
    std::filesystem::path root;

    PrivateFolders() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "axiora-proc-XXXXXX").string();
        if (!mkdtemp(tmpl.data()))
            return;
        root = tmpl;
        const struct { const char* var; const char* sub; } folders[] = {
            {"AXIORA_DATA_DIR", "data"}, {"XDG_DATA_HOME", "xdg-data"},
            {"XDG_CONFIG_HOME", "config"}, {"XDG_RUNTIME_DIR", "runtime"},
        };
        for (const auto& f : folders) {
            const auto dir = root / f.sub;
            std::filesystem::create_directories(dir);
            ::chmod(dir.c_str(), 0700);
            ::setenv(f.var, dir.c_str(), 1);
        }
    }
    ~PrivateFolders() {
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
    }
};

PrivateFolders g_privateFolders;

} // namespace
