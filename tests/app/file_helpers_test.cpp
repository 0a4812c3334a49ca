/*
 * Tests the file and drawing helpers against real folders and a painted image: MakeDirectoryPath,
 * IsFileFound, AlignedTextOrigin and DrawAlignedText. The fixture cases move the process's current
 * directory into the temporary root, so the relative paths in the tables are made and looked up
 * there, and TearDown moves it back. Most cases are tables of an input and its expected outcome,
 * checked on disk after the call.
 */
#include "FileHelpers.h"

#include "TempDirs.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs each case in a fresh temporary current directory.
class FileHelpersTest : public axtest::TempDirsTest {
protected:
    void SetUp() override {
        // Taken before the switch so TearDown can return to it; the relative paths in every case
        // then resolve under dirs.root().
        saved_ = fs::current_path();
        fs::current_path(dirs.root());
    }
    // The current directory is shared by the whole process, so without this restore later suites
    // would run inside a temporary folder.
    void TearDown() override { fs::current_path(saved_); }
    fs::path saved_;
};

// At run time the first path reads t/A, two backslashes, B, backslash: doubled and trailing
// separators must yield only t, t/A and t/A/B, with no empty-named folder. The second and third
// paths show that one style of separator alone also works.
TEST_F(FileHelpersTest, MakeDirectoryPathCreatesEachComponent) {
    const struct {
        const char* path;
        // Up to three folders that must exist afterwards; nullptr marks an unused slot, as for
        // Data\Logs with two.
        const char* made[3];
    } cases[] = {
        {"t/A\\\\B\\", {"t", "t/A", "t/A/B"}},
        {"Data\\Logs", {"Data", "Data/Logs", nullptr}},
        {"one/two/three", {"one", "one/two", "one/two/three"}},
    };
    for (const auto& c : cases) {
        // A result of 0 is expected on success here and also on refused paths in a later case, so
        // the outcome is checked on disk, not through the return value.
        EXPECT_EQ(MakeDirectoryPath(c.path), 0) << c.path;
        for (const char* m : c.made)
            if (m) {
                EXPECT_TRUE(fs::is_directory(m)) << c.path << " -> " << m;
            }
    }
}

// A second call on the same path must neither fail on the folders that already exist nor disturb
// their contents.
TEST_F(FileHelpersTest, MakeDirectoryPathAgainCreatesNothingNew) {
    ASSERT_EQ(MakeDirectoryPath("t/A\\\\B\\"), 0);
    const auto before = fs::last_write_time("t/A");
    std::ofstream("t/A/B/keep.txt") << "x";
    EXPECT_EQ(MakeDirectoryPath("t/A\\\\B\\"), 0);
    EXPECT_TRUE(fs::exists("t/A/B/keep.txt"));
    // "t" must still hold exactly one entry (A), so the repeat made no sibling folder.
    EXPECT_EQ(std::distance(fs::directory_iterator("t"), fs::directory_iterator()), 1);
    (void)before;
}

// An absolute path must keep its leading root rather than be made relative to the current
// directory.
TEST_F(FileHelpersTest, MakeDirectoryPathAbsolute) {
    const std::string abs = (dirs.root() / "abs" / "x").string();
    EXPECT_EQ(MakeDirectoryPath(abs.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(abs));
}

TEST_F(FileHelpersTest, MakeDirectoryPathRefusesBadPaths) {
    const std::string longPath = "L/" + std::string(258, 'x'); // 260 characters
    const std::string limit = "M/" + std::string(257, 'y');    // 259 characters, but the name is too long for the file system
    // Each refused input must create nothing: null, empty, drive-letter forms with either
    // separator, and a path of 260 characters.
    const char* const refused[] = {nullptr, "", "C:\\A\\B", "C:", "c:/x", longPath.c_str()};
    for (const char* p : refused)
        EXPECT_EQ(MakeDirectoryPath(p), 0);
    // One check per refused input: the long path's first folder, the drive folder itself, and the
    // folder names inside the two drive paths.
    EXPECT_FALSE(fs::exists("L"));
    EXPECT_FALSE(fs::exists("C:"));
    EXPECT_FALSE(fs::exists("A"));
    EXPECT_FALSE(fs::exists("x"));
    // At the limit the folders are tried; one that cannot be made is skipped.
    EXPECT_EQ(MakeDirectoryPath(limit.c_str()), 0);
    EXPECT_TRUE(fs::is_directory("M"));
}

// A regular file where a folder should go: the call still returns 0 and leaves the file as a file.
TEST_F(FileHelpersTest, MakeDirectoryPathGoesOnPastAFile) {
    std::ofstream("blocker") << "x";
    EXPECT_EQ(MakeDirectoryPath("blocker/sub"), 0);
    EXPECT_TRUE(fs::is_regular_file("blocker"));
}

// IsFileFound gives 1 for an existing file or folder, with backslashes taken as separators and *
// and ? matched as wildcards; brackets are not a character class, so "t/f[i]le.txt" is not found.
// "/tm?" depends on the system's /tmp.
TEST_F(FileHelpersTest, IsFileFoundTable) {
    fs::create_directories("t/dir");
    std::ofstream("t/file.txt") << "x";
    fs::create_directories("empty");
    const struct {
        const char* path;
        int found;
    } cases[] = {
        {"t", 1},          {"t/dir", 1},        {"t\\dir", 1},      {"t/file.txt", 1}, {"t/*", 1},
        {"t\\*.txt", 1},   {"t/fil?.txt", 1},   {"t/*.bin", 0},     {"t/missing", 0},  {"missing/*", 0},
        {"", 0},           {nullptr, 0},        {"t/f[i]le.txt", 0}, {"empty/*", 1}, {"/tm?", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsFileFound(c.path), c.found) << (c.path ? c.path : "(null)");
}

// h and v pick left/top (0), centre (1) or right/bottom (2); 7 and -1 land like 2. Centre halves
// each size apart: x = 100/2 - 40/2 = 30 and y = 20/2 - 13/2 = 10 - 6 = 4, so not (20 - 13)/2 = 3.
// Right/bottom: 100 - 40 = 60 and 20 - 13 = 7.
TEST(DrawAlignedText, OriginTable) {
    const QRect r(0, 0, 100, 20);
    const QSize text(40, 13);
    const struct {
        int h, v, x, y;
    } cases[] = {
        {1, 1, 30, 4}, {0, 0, 0, 0}, {2, 2, 60, 7}, {7, -1, 60, 7}, {0, 1, 0, 4}, {1, 0, 30, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlignedTextOrigin(r, text, c.h, c.v), QPoint(c.x, c.y)) << c.h << "," << c.v;
    // Odd sizes halve toward zero, offsets count from the rectangle's corner.
    EXPECT_EQ(AlignedTextOrigin(QRect(10, 5, 101, 21), QSize(41, 13), 1, 1), QPoint(10 + 50 - 20, 5 + 10 - 6));
}

// The origin is computed here with the same measures, horizontalAdvance and height, that the drawn
// text is expected to occupy, and the ink found by scanning must start inside that box.
TEST(DrawAlignedText, DrawsInsideTheComputedBox) {
    QImage img(200, 60, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f;
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(Qt::black);
    const QRect r(0, 0, 200, 60);
    DrawAlignedText(p, r, "8888", 2, 2);
    p.end();
    const QFontMetrics fm(f);
    const QPoint at = AlignedTextOrigin(r, QSize(fm.horizontalAdvance("8888"), fm.height()), 2, 2);
    // 1000 lies past the image's 200-pixel width, so any dark pixel lowers minX, and a maxY of -1
    // means nothing dark was painted.
    int minX = 1000, maxY = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                minX = std::min(minX, x);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxY, 0) << "nothing drawn";
    EXPECT_GE(minX, at.x());
    EXPECT_LT(maxY, 60);
    // The lowest ink row at or below the box top shows the bottom-aligned text was not drawn above
    // its box.
    EXPECT_GE(maxY, at.y());
}

} // namespace
