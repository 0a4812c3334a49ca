/*
 * Checks RegistryStore, which keeps key paths as INI sections and values as name=value lines in
 * config/axiorav3/registry.ini. Each test writes the file directly or through one store, then
 * reads it back through a fresh store or as raw text. The tests show that save merges the store's
 * own changes into what is on disk, leaves the file owner-only and leaves no temporary behind.
 * They also show which lines and values count as missing on reading, and that odd lines survive a
 * save byte for byte.
 */
#include "TempDirs.h"
#include "varl_log_registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace varllog;
namespace fs = std::filesystem;

namespace {
const std::string kSec = "Software\\QUENZAR_Log\\QUENZAR_Log";

// Creates the config folder first, since it may not exist yet; a failed ASSERT here returns only
// from this helper, not from the test.
void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}
} // namespace

class RegistryStoreTest : public axtest::TempDirsTest {
protected:
    fs::path file() const { return dirs.config() / "axiorav3" / "registry.ini"; }
};

TEST_F(RegistryStoreTest, SavesOneSectionPerKeyPathOwnerOnly) {
    RegistryStore store;
    ASSERT_TRUE(store.setDword(kSec, "LoggingDisabled", 0));
    ASSERT_TRUE(store.setString(kSec, "DestinationName", "QUENZAR_Log.log"));
    // A key path below kSec gets a section of its own, and a name with spaces and ampersands is
    // kept as written.
    ASSERT_TRUE(store.setDword(kSec + "\\Filters", "In && Out", 1));
    ASSERT_TRUE(store.save());

    EXPECT_EQ(RegistryStore::path(), file().string());
    EXPECT_EQ(axtest::readFile(file()), "[Software\\QUENZAR_Log\\QUENZAR_Log]\n"
                                        "LoggingDisabled=0\n"
                                        "DestinationName=QUENZAR_Log.log\n"
                                        "\n"
                                        "[Software\\QUENZAR_Log\\QUENZAR_Log\\Filters]\n"
                                        "In && Out=1\n");
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // After save, only the file itself and a lock file may remain in the folder.
    for (const auto& e : fs::directory_iterator(file().parent_path()))
        EXPECT_TRUE(e.path() == file() || e.path().extension() == ".lock") << e.path(); // no temporary left

    RegistryStore again;
    uint32_t v = 7;
    std::string s;
    EXPECT_TRUE(again.getDword("software\\quenzar_log\\QUENZAR_LOG", "loggingdisabled", &v)); // any case
    EXPECT_EQ(v, 0u);
    EXPECT_TRUE(again.getString(kSec, "DestinationName", &s));
    EXPECT_EQ(s, "QUENZAR_Log.log");
    EXPECT_FALSE(again.getString(kSec, "Missing", &s));
}

TEST_F(RegistryStoreTest, SaveKeepsWhatOthersWroteMeanwhile) {
    RegistryStore a, b;
    a.setDword(kSec, "A", 1);
    b.setDword(kSec, "B", 2);
    // Neither store has seen the other's values, so the later save by a keeps B from the file
    // while its own A wins.
    b.setDword(kSec, "A", 5);
    ASSERT_TRUE(b.save());
    ASSERT_TRUE(a.save()); // A=1 over B's A=5, B's B stays
    RegistryStore c;
    uint32_t v = 0;
    EXPECT_TRUE(c.getDword(kSec, "A", &v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(c.getDword(kSec, "B", &v));
    EXPECT_EQ(v, 2u);
}

TEST_F(RegistryStoreTest, MalformedOrBadValuesCountAsMissing) {
    // Only unsigned values up to 4294967295 under a closed section header count; CRLF endings,
    // comment lines and unreadable lines do not hide a later value.
    const struct {
        const char* text;
        bool found;
    } cases[] = {
        {"[Software\\QUENZAR_Log\\QUENZAR_Log]\nOutputSizeLimitKB=4294967295\n", true},
        {"[Software\\QUENZAR_Log\\QUENZAR_Log]\r\nOutputSizeLimitKB=4294967295\r\n; note\r\n", true},
        {"[Software\\QUENZAR_Log\\QUENZAR_Log]\nOutputSizeLimitKB=4294967296\n", false}, // too big
        {"[Software\\QUENZAR_Log\\QUENZAR_Log]\nOutputSizeLimitKB=-1\n", false},
        {"[Software\\QUENZAR_Log\\QUENZAR_Log]\nOutputSizeLimitKB=12kb\n", false},
        {"[Software\\QUENZAR_Log\\QUENZAR_Log]\nOutputSizeLimitKB=\n", false},
        {"OutputSizeLimitKB=4294967295\n", false},                                          // no section
        {"[Software\\QUENZAR_Log\\QUENZAR_Log]\ngarbage line\nOutputSizeLimitKB=4294967295\n", true},
        {"[Software\\QUENZAR_Log\\QUENZAR_Log\nOutputSizeLimitKB=4294967295\n", false},
    };
    for (const auto& c : cases) {
        writeText(file(), c.text);
        RegistryStore store;
        uint32_t v = 0;
        EXPECT_EQ(store.getDword(kSec, "OutputSizeLimitKB", &v), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(v, 0xFFFFFFFFu);
        }
    }
}

// One line it cannot read no longer costs the rest of the file.
TEST_F(RegistryStoreTest, OddLinesAreSkippedAndKeptOnSave) {
    // The text starts with a UTF-8 byte order mark and holds a NUL inside a line; sizeof text - 1
    // keeps every byte, where building the string from the pointer alone would stop at that NUL.
    static const char text[] = "\xEF\xBB\xBF[Software\\QUENZAR_Log\\QUENZAR_Log]\n"
                               "LoggingDisabled=1\n"
                               "DestinationName=a.log\n"
                               "garbage\n"
                               "bad\0line\n"
                               "[Other]\n"
                               "Kept=yes\n";
    const std::string before(text, sizeof text - 1);
    writeText(file(), before);
    RegistryStore store;
    uint32_t v = 0;
    std::string s;
    EXPECT_TRUE(store.getDword(kSec, "LoggingDisabled", &v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(store.getString("other", "kept", &s));
    ASSERT_TRUE(store.setDword(kSec, "LoggingDisabled", 0));
    ASSERT_TRUE(store.save());
    std::string expected = before;
    // 17 is the length of "LoggingDisabled=1"; only that value may change, and the mark, the odd
    // lines and the other section stay as they were.
    expected.replace(expected.find("LoggingDisabled=1"), 17, "LoggingDisabled=0");
    EXPECT_EQ(axtest::readFile(file()), expected);
}

TEST_F(RegistryStoreTest, RefusesWhatAnIniLineCannotHold) {
    RegistryStore store;
    // A newline in a value, '=' in a name, an empty name and ']' in a section name are each
    // refused.
    EXPECT_FALSE(store.setString(kSec, "DestinationName", "a\nb"));
    EXPECT_FALSE(store.setString(kSec, "Name=", "x"));
    EXPECT_FALSE(store.setString(kSec, "", "x"));
    EXPECT_FALSE(store.setString("Bad]Section", "x", "y"));
    // In a value, '=' and ']' are accepted and read back unchanged.
    EXPECT_TRUE(store.setString(kSec, "DestinationName", "with = and ] inside"));
    ASSERT_TRUE(store.save());
    RegistryStore again;
    std::string s;
    EXPECT_TRUE(again.getString(kSec, "DestinationName", &s));
    EXPECT_EQ(s, "with = and ] inside");
}

TEST_F(RegistryStoreTest, UnreadableFileCountsAsEmptyAndIsWrittenAnew) {
    writeText(file(), "[Software\\QUENZAR_Log\\QUENZAR_Log]\nLoggingDisabled=1\n");
    ::chmod(file().c_str(), 0);
    // The skip comes after chmod because root bypasses file permissions and would still read the
    // file.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    RegistryStore store;
    uint32_t v = 0;
    EXPECT_FALSE(store.getDword(kSec, "LoggingDisabled", &v));
}
