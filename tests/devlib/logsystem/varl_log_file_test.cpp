/*
 * Checks the helpers behind the log file. formatRecord and parseRecord turn a record into
 * tab-separated text and back. resolveLogPath places relative names under the data log folder.
 * trimToSecondHalf cuts a file down to its later half at a line boundary. LogDestinationFile
 * builds on these: it appends numbered lines and trims once its size limit is reached. The fixture
 * tests run inside the temporary folders of TempDirsTest.
 */
#include "TempDirs.h"
#include "varl_log_file.h"
#include "varl_log_record.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace varllog;
namespace fs = std::filesystem;

namespace {
// The temporary stream closes at the end of the statement, so the file is complete before anything
// reads it.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}
} // namespace

TEST(VarlLogRecord, FormatsSixFieldsAndCutsAt4095Bytes) {
    std::tm t{};
    // tm counts months from 0 and years from 1900, hence 11 and 126.
    t.tm_hour = 7, t.tm_min = 5, t.tm_sec = 9, t.tm_mday = 3, t.tm_mon = 11, t.tm_year = 126;
    EXPECT_EQ(formatRecordTime(t), "07:05:09, 03.12.2026");
    EXPECT_EQ(formatRecord(0, "T", "f.cpp", 12, 0x40D, "text"), "0\tT\tf.cpp\t12\t1037\ttext");
    EXPECT_EQ(formatRecord(2, "T", nullptr, 0, 0x10D, nullptr), "2\tT\t\t0\t269\t");
    EXPECT_EQ(formatRecord(0, "T", "f", 1, 0, std::string(5000, 'z').c_str()).size(), 4095u);
}

TEST(VarlLogRecord, ParseKeepsTabsOfTheMessage) {
    RecordFields f;
    std::string why;
    // A negative line and 4294967295, the largest 32-bit filter, are both accepted; everything
    // after the fifth tab is the message, its tab included.
    ASSERT_TRUE(parseRecord("0\tT\tf.cpp\t-3\t4294967295\ta\tb", &f, &why));
    EXPECT_EQ(f.type, 0);
    EXPECT_EQ(f.middle(), "T\tf.cpp\t-3");
    EXPECT_EQ(f.filter, 0xFFFFFFFFu);
    EXPECT_EQ(f.message, "a\tb");
    const char* bad[] = {"", "0\tT\tf\t1\t2", "-1\tT\tf\t1\t2\tm", "0\tT\tf\t99999999999\t2\tm",
                         "0\tT\tf\t1\t4294967296\tm", "0\tT\tf\t-\t2\tm", "0\tT\tf\t1\t 2\tm"};
    for (const char* text : bad)
        EXPECT_FALSE(parseRecord(text, &f, &why)) << text;
}

class VarlLogFile : public axtest::TempDirsTest {};

TEST_F(VarlLogFile, RelativeNamesLiveInTheLogFolder) {
    EXPECT_EQ(resolveLogPath("a.log"), (dirs.data() / "log" / "a.log").string());
    EXPECT_TRUE(fs::is_directory(dirs.data() / "log"));
    EXPECT_EQ(resolveLogPath("/abs/b.log"), "/abs/b.log");
    EXPECT_EQ(resolveLogPath(""), "");
}

TEST_F(VarlLogFile, TrimKeepsFromTheMiddleWhenNoLineFeedFollowsWithin8192Bytes) {
    const fs::path p = dirs.root() / "long.log";
    // The text is 20011 bytes, so the middle is byte 10005, among the a's; the next line feed, at
    // byte 20005, is 10000 bytes on, beyond 8192, so the cut stays at the middle.
    const std::string text = "head\n" + std::string(20000, 'a') + "\ntail\n";
    writeText(p, text);
    ASSERT_TRUE(trimToSecondHalf(p.string()));
    EXPECT_EQ(axtest::readFile(p), text.substr(text.size() / 2));

    writeText(p, "one\ntwo\nthree\nfour\n");
    // The first line feed after byte 9 is byte 13, so the file keeps from byte 14.
    ASSERT_TRUE(trimToSecondHalf(p.string()));
    EXPECT_EQ(axtest::readFile(p), "four\n"); // the middle (byte 9) lies inside "three"
}

TEST_F(VarlLogFile, FailedTrimLeavesTheFileAsItWas) {
    const fs::path p = dirs.root() / "keep.log";
    writeText(p, "one\ntwo\nthree\nfour\n");
    fs::create_directory(p.string() + ".tmp"); // the temporary name is taken
    EXPECT_FALSE(trimToSecondHalf(p.string()));
    EXPECT_EQ(axtest::readFile(p), "one\ntwo\nthree\nfour\n");
    EXPECT_FALSE(trimToSecondHalf((dirs.root() / "missing.log").string()));
}

TEST_F(VarlLogFile, AppendCountsLinesAndTrimsPastTheLimit) {
    LogDestinationFile file;
    RecordFields r;
    r.time = "T";
    r.file = "f";
    r.line = 1;
    r.filter = 0x8D;
    r.message = "m";
    EXPECT_FALSE(file.append(r)); // no path
    file.setPath((dirs.root() / "d.log").string());
    file.setLimit(30);
    EXPECT_TRUE(file.append(r));
    EXPECT_TRUE(file.append(r));
    EXPECT_EQ(axtest::readFile(dirs.root() / "d.log"), "0\tT\tf\t1\tD/W/F/NORMAL\tm\n1\tT\tf\t1\tD/W/F/NORMAL\tm\n");
    // Each line is 23 bytes, so the middle of 46 is byte 23, the start of the second line; the
    // line feed ending it is the cut, both old lines go, and the counter goes on at 2.
    EXPECT_TRUE(file.append(r)); // 46 bytes >= 30: cut behind the line feed that follows the middle
    EXPECT_EQ(axtest::readFile(dirs.root() / "d.log"), "2\tT\tf\t1\tD/W/F/NORMAL\tm\n");
    EXPECT_TRUE(file.erase());
    EXPECT_FALSE(fs::exists(dirs.root() / "d.log"));
    EXPECT_FALSE(file.erase());
}
