/*
 * Tests PrivateProfile on a krx.ini file in the fixture's data folder. Section and key names match
 * regardless of case, values are trimmed and cut to a buffer size, and integers come from leading
 * digits. A write rewrites only its own line and keeps every other byte. The last two tests check
 * that the krxsettings accessors read that same file, with their defaults and sections.
 */
#include "PrivateProfile.h"

#include "TempDirs.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

class ProfileTest : public axtest::TempDirsTest {
protected:
    std::string path() const { return (dirs.data() / "krx.ini").string(); }
    // Binary mode writes the "\r\n" endings byte for byte; the temporary stream flushes and closes
    // before the next statement.
    void write(const std::string& text) { std::ofstream(path(), std::ios::binary) << text; }
};

TEST_F(ProfileTest, MissingFileGivesDefaults) {
    PrivateProfile ini(path());
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.getString("KRX", "LANGUAGE", "ENG", 4), "ENG");
    EXPECT_EQ(ini.getInt("PCI_MANAGER", "MANAGER_CNT", 0), 0);
}

TEST_F(ProfileTest, SectionsAndKeysMatchWithoutCaseAndValuesAreTrimmedAndCut) {
    write("; settings\r\n[krx]\r\n  language =  KOREAN  \r\nPRJ_FILE=\"C:\\x\\Default.wkp\"\r\n"
          "[PCI_MANAGER]\r\nMANAGER_CNT=2abc\r\nPCI_MANAGER0=\r\n");
    PrivateProfile ini(path());
    EXPECT_TRUE(ini.exists());
    // The size counts a terminator, so size 4 keeps three characters: "KOREAN" becomes "KOR", and
    // size 0 gives "".
    EXPECT_EQ(ini.getString("KRX", "LANGUAGE", "ENG", 4), "KOR");
    EXPECT_EQ(ini.getString("KRX", "Language", "ENG", 260), "KOREAN");
    EXPECT_EQ(ini.getString("KRX", "PRJ_FILE", "", 260), "C:\\x\\Default.wkp");
    EXPECT_EQ(ini.getString("KRX", "LANGUAGE", "ENG", 0), "");
    EXPECT_EQ(ini.getString("KRX", "MANAGER_CNT", "none", 10), "none");  // other section
    // An empty value is returned as empty; only a missing key falls back to the default.
    EXPECT_EQ(ini.getString("PCI_MANAGER", "PCI_MANAGER0", ".\\", 260), "");
    EXPECT_EQ(ini.getString("PCI_MANAGER", "PCI_MANAGER1", ".\\", 260), ".\\");
}

TEST_F(ProfileTest, IntegersComeFromLeadingDigitsElseTheDefault) {
    struct Case {
        const char* value;
        int expected;
    } cases[] = {{"2abc", 2}, {"  17 ", 17}, {"-3", -3}, {"abc", 5}, {"", 5}, {"99999999999", 2147483647}};
    for (const Case& c : cases) {
        write(std::string("[S]\nN=") + c.value + "\n");
        EXPECT_EQ(PrivateProfile(path()).getInt("s", "n", 5), c.expected) << c.value;
    }
}

TEST_F(ProfileTest, WritingAKeyKeepsEveryOtherLine) {
    const std::string before = "; keep me\r\n[KRX]\r\nLANGUAGE=KOR\r\nKEYPAD=ON\r\n\r\n[Other]\r\nx = 1\r\n";
    write(before);
    PrivateProfile ini(path());
    // The existing line is replaced in place, keeping the file's "KEYPAD" spelling and "\r\n"
    // endings.
    ASSERT_TRUE(ini.writeString("krx", "keypad", "OFF"));
    EXPECT_EQ(axtest::readFile(path()),
              "; keep me\r\n[KRX]\r\nLANGUAGE=KOR\r\nKEYPAD=OFF\r\n\r\n[Other]\r\nx = 1\r\n");
    // A new key goes after the section's last key, before the blank line that separates the next
    // section.
    ASSERT_TRUE(ini.writeString("KRX", "EXPERT", "ON"));
    EXPECT_EQ(axtest::readFile(path()),
              "; keep me\r\n[KRX]\r\nLANGUAGE=KOR\r\nKEYPAD=OFF\r\nEXPERT=ON\r\n\r\n[Other]\r\nx = 1\r\n");
    ASSERT_TRUE(ini.writeString("New", "K", "v"));
    EXPECT_EQ(ini.getString("NEW", "k", "", 10), "v");
    EXPECT_EQ(ini.getString("other", "X", "", 10), "1");
}

TEST_F(ProfileTest, WritingCreatesAMissingFile) {
    PrivateProfile ini(path());
    ASSERT_TRUE(ini.writeString("KRX", "KEYPAD", "ON"));
    // A newly created file uses plain "\n" line endings.
    EXPECT_EQ(axtest::readFile(path()), "[KRX]\nKEYPAD=ON\n");
}

TEST_F(ProfileTest, AFolderInPlaceOfTheFileGivesDefaultsAndAFailedWrite) {
    // The child folder makes krx.ini a non-empty directory, so it can be neither read nor
    // replaced.
    std::filesystem::create_directories(dirs.data() / "krx.ini" / "x");
    PrivateProfile ini(path());
    EXPECT_EQ(ini.getString("KRX", "KEYPAD", "ON", 4), "ON");
    std::string err;
    EXPECT_FALSE(ini.writeString("KRX", "KEYPAD", "OFF", &err));
    EXPECT_FALSE(err.empty());
}

} // namespace

#include "KrxSettings.h"

namespace {

TEST_F(ProfileTest, KrxSettingsDefaultsWithoutAFile) {
    EXPECT_FALSE(krxsettings::exists());
    EXPECT_EQ(krxsettings::language(), "ENG");
    EXPECT_EQ(krxsettings::keypad(), "ON");
    EXPECT_EQ(krxsettings::expert(), "OFF");
    for (int p = 0; p < 4; ++p) EXPECT_EQ(krxsettings::managerCount(p), 0);
    EXPECT_EQ(krxsettings::managerPath(0, 0), ".\\");
}

TEST_F(ProfileTest, KrxSettingsReadTheirKeys) {
    write("[KRX]\nLANGUAGE=KOREAN\nKEYPAD=off\n[nWIO_MANAGER]\nMANAGER_CNT=2\n"
          "nWIO_PATH_MANAGER1=C:\\Tools\\nw.exe\nnWIO_MANAGER1=Node Tool\n");
    EXPECT_TRUE(krxsettings::exists());
    EXPECT_EQ(krxsettings::language(), "KOR");
    EXPECT_EQ(krxsettings::keypad(), "off");
    // Index 1 reads the nWIO_MANAGER section; indices with no section, or out of range like 7,
    // give 0.
    EXPECT_EQ(krxsettings::managerCount(1), 2);
    EXPECT_EQ(krxsettings::managerCount(0), 0);
    EXPECT_EQ(krxsettings::managerPath(1, 1), "C:\\Tools\\nw.exe");
    EXPECT_EQ(krxsettings::managerCaption(1, 1), "Node Tool");
    // An absent caption defaults to ".\\", like an absent path.
    EXPECT_EQ(krxsettings::managerCaption(1, 0), ".\\");
    EXPECT_EQ(krxsettings::managerCount(7), 0);
}

} // namespace
