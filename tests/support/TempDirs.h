#pragma once
// A fresh, private set of per-user folders for one test: the data folder,
// the config folder and the runtime folder all point into one temp directory,
// removed again when the fixture ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace axtest {

class TempDirs {
public:
    TempDirs();
    ~TempDirs();
    TempDirs(const TempDirs&) = delete;
    TempDirs& operator=(const TempDirs&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path data() const { return root_ / "data"; }
    std::filesystem::path config() const { return root_ / "config"; }
    std::filesystem::path runtime() const { return root_ / "runtime"; }

private:
    std::filesystem::path root_;
    std::string saved_[3];
    bool had_[3] = {};
};

// gtest fixture form.
class TempDirsTest : public ::testing::Test {
protected:
    TempDirs dirs;
};

std::string readFile(const std::filesystem::path& p);

} // namespace axtest
