// The INI accessor: typed reads and writes, lists, byte blocks, names,
// copies, the line scanner, the text helpers and damaged files.
#include "Ini.h"
#include "TempDirs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using kadrun::IniFile;

// Each test works on one file, t.ini, under the fixture's temporary root directory. write replaces
// its whole content and text reads it back so the bytes on disk can be compared exactly.
class IniTest : public axtest::TempDirsTest {
protected:
    std::string path() const { return (dirs.root() / "t.ini").string(); }
    // Binary mode keeps "\r\n" and missing final line ends exactly as given, which the CRLF and
    // damaged-file cases depend on.
    void write(const std::string& text) { std::ofstream(path(), std::ios::binary) << text; }
    std::string text() const { return axtest::readFile(path()); }
};

// Traces: "0x10" gives 16 in radix 16 but 0 in radix 10 or 3. 4294967296 (2^32) gives -1. An empty
// or absent value gives the default 99. "  12  " reads as 12 despite the blanks. "101" in radix 2
// is 5. "17" in radix 8 is 15. The 65-digit value "000…05" reads as 0, not 5.
TEST_F(IniTest, ReadIntCases) {
    write("[n]\nhex=0x10\nneg=-7\nbig=4294967296\nempty=\nsp=  12  \nbin=101\noct=17\n"
          "long=" + std::string(64, '0') + "5\n");
    IniFile f(path().c_str());
    struct Case {
        const char* key;
        int radix, expected;
    } cases[] = {
        {"hex", 16, 16}, {"hex", 10, 0}, {"hex", 3, 0}, {"neg", 10, -7},  {"big", 10, -1},
        {"empty", 10, 99}, {"missing", 10, 99}, {"sp", 10, 12}, {"bin", 2, 5}, {"oct", 8, 15},
        {"long", 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // SCOPED_TRACE tags each failure with its key, since several cases share a key.
        EXPECT_EQ(f.ReadInt("n", c.key, 99, c.radix), c.expected);
    }
    // The out-of-range 2^32 comes back as 0xFFFFFFFF, the same bits ReadInt returned as -1. The
    // stored -7 comes back as its two's-complement pattern.
    EXPECT_EQ(f.ReadUInt("n", "big", 0, 10), 0xFFFFFFFFu);
    EXPECT_EQ(f.ReadUInt("n", "neg", 0, 10), static_cast<uint32_t>(-7));
}

// "YES", "true" and "2" all read true. "no", "0" and "abc" read false even when the default is
// true.
TEST_F(IniTest, ReadBoolRealChar) {
    write("[b]\na=YES\nb=true\nc=2\nd=no\ne=0\nf=abc\ng=\nr=1.25e2\nq=\"quoted \"\n");
    IniFile f(path().c_str());
    for (const char* k : {"a", "b", "c"})
        EXPECT_TRUE(f.ReadBool("b", k, false)) << k;
    for (const char* k : {"d", "e", "f"})
        EXPECT_FALSE(f.ReadBool("b", k, true)) << k;
    // An empty value is not false: it yields whichever default is passed.
    EXPECT_TRUE(f.ReadBool("b", "g", true));
    EXPECT_FALSE(f.ReadBool("b", "g", false));
    EXPECT_EQ(f.ReadReal("b", "r", 0.0), 125.0);
    EXPECT_EQ(f.ReadReal("b", "none", 2.5), 2.5);
    // ReadChar returns the first character of "abc". For the empty g it returns the default.
    EXPECT_EQ(f.ReadChar("b", "f", 'z'), 'a');
    EXPECT_EQ(f.ReadChar("b", "g", 'z'), 'z');
    // The surrounding quotes are dropped and the blank inside them is kept.
    EXPECT_EQ(f.ReadText("b", "q", ""), "quoted ");
}

// -1 is written as its unsigned bit pattern in radix 16, 2 and 8 (upper-case hex). It is written
// as "-1" in radix 10 and also in radix 7. Every write goes to the same key, so each overwrites
// the last.
TEST_F(IniTest, TypedWrites) {
    IniFile f(path().c_str());
    struct Case {
        int radix;
        const char* expected;
    } cases[] = {{16, "FFFFFFFF"}, {2, "11111111111111111111111111111111"}, {10, "-1"}, {8, "37777777777"}, {7, "-1"}};
    for (const Case& c : cases) {
        ASSERT_EQ(f.WriteInt("w", "v", -1, c.radix), 1);
        EXPECT_EQ(f.ReadText("w", "v", ""), c.expected);
    }
    EXPECT_EQ(f.WriteUInt("w", "u", 4000000000u, 10), 1);
    EXPECT_EQ(f.ReadText("w", "u", ""), "4000000000");
    // A decimals count of 0 gives six places, "1.500000"; 3 gives "1.500".
    f.WriteReal("w", "r", 1.5, 0);
    EXPECT_EQ(f.ReadText("w", "r", ""), "1.500000");
    f.WriteReal("w", "r", 1.5, 3);
    EXPECT_EQ(f.ReadText("w", "r", ""), "1.500");
    f.WriteReal("w", "huge", 1e70, 0);  // too long for fixed notation: exact short form
    EXPECT_EQ(f.ReadReal("w", "huge", 0.0), 1e70);
    f.WriteBool("w", "b", true);
    EXPECT_EQ(f.ReadText("w", "b", ""), "1");
    // ToggleBool flips the stored "1" written just before to "0".
    f.ToggleBool("w", "b");
    EXPECT_EQ(f.ReadText("w", "b", ""), "0");
    f.WriteChar("w", "c", 'Q');
    EXPECT_EQ(f.ReadText("w", "c", ""), "Q");
    // AddInt adds to the stored value and writes in the given radix: 5, then 5 + 11 = 16, stored
    // as hex "10".
    f.AddInt("w", "n", 5, 16);
    f.AddInt("w", "n", 11, 16);
    EXPECT_EQ(f.ReadText("w", "n", ""), "10");
    // The key x is absent, so AddReal starts from 0 and stores 0.25 with three places.
    f.AddReal("w", "x", 0.25, 3);
    EXPECT_EQ(f.ReadText("w", "x", ""), "0.250");
    // AppendText adds to the existing "Q" instead of replacing it.
    f.AppendText("w", "c", "RS");
    EXPECT_EQ(f.ReadText("w", "c", ""), "QRS");
    // Names or values that would change the file's structure are refused.
    EXPECT_EQ(f.WriteText("w", "a=b", "1"), 0);
    EXPECT_EQ(f.WriteText("w", "k", "1\n[x]"), 0);
    EXPECT_EQ(f.WriteText(nullptr, "k", "1"), 0);
    // Shows the refused "1\n[x]" left no [x] header in the file.
    EXPECT_FALSE(f.HasSection("x"));
}

// With the last argument true, "1, 2,,3" yields three trimmed items with the empty one dropped,
// packed as "1\0" "2\0" "3\0". The result, 6, counts those bytes.
TEST_F(IniTest, Lists) {
    write("[l]\nv=1, 2,,3\none=abc\n");
    IniFile f(path().c_str());
    char buf[32];
    const int used = f.ReadList("l", "v", buf, sizeof buf - 1, ",", true);
    EXPECT_EQ(used, 6);
    EXPECT_EQ(std::string(buf, 6), std::string("1\0" "2\0" "3\0", 6));
    // With false the items keep their blanks, so the item at offset 2 is " 2".
    f.ReadList("l", "v", buf, sizeof buf - 1, ",", false);
    EXPECT_STREQ(buf + 2, " 2");
    // A null buffer still returns the 6 bytes the list needs.
    EXPECT_EQ(f.ReadList("l", "v", nullptr, 0, ",", true), 6);
    EXPECT_EQ(f.ReadList("l", "missing", buf, sizeof buf - 1, ",", true), 0);
    std::vector<std::string> items;
    // A null separator splits on commas here, giving three items.
    EXPECT_EQ(f.ReadListToArray("l", "v", items, nullptr), 3);
    EXPECT_EQ(items, (std::vector<std::string>{"1", "2", "3"}));
    const std::vector<std::string> out{"a", "b", "c"};
    // A count of 2 writes only the first two items. A null separator joins them with commas.
    f.WriteList("l", "w", &out, 2, nullptr);
    EXPECT_EQ(f.ReadText("l", "w", ""), "a,b");
    f.WriteList("l", "w", &out, -1, ";");
    EXPECT_EQ(f.ReadText("l", "w", ""), "a;b;c");
    EXPECT_EQ(f.WriteList("l", "w", nullptr, -1, ";"), 0);

    char whole[16];
    // With an empty separator "a,b" is not split and comes back whole.
    EXPECT_EQ(kadrun::SplitList("a,b", whole, 15, "", true), 3);
    EXPECT_STREQ(whole, "a,b");
    // A small buffer is filled and the list still ends.
    char small[5];
    // Only "abc" and its terminator fit in the size 4. "def" is dropped, 4 is returned, and a
    // second terminator lands at small[4]. That is why the array is one byte longer than the size
    // passed.
    EXPECT_EQ(kadrun::SplitList("abc,def", small, 4, ",", false), 4);
    EXPECT_EQ(std::string(small, 5), std::string("abc\0\0", 5));
}

// Values are hex text, two digits per byte. "0A1B2" yields 2 bytes and the odd last digit is
// ignored. "0G" yields nothing. The last argument is a byte offset: 1 into "0A1B" reads only 0x1B,
// while 2 or -1 read nothing.
TEST_F(IniTest, Bytes) {
    write("[b]\nodd=0A1B2\nbad=0G\nfour=0A1B\npt=0100000002000000\n");
    IniFile f(path().c_str());
    uint8_t out[4] = {};
    EXPECT_EQ(f.ReadBytes("b", "odd", out, 4, 0), 2);
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0x1B);
    EXPECT_EQ(f.ReadBytes("b", "bad", out, 4, 0), 0);
    EXPECT_EQ(f.ReadBytes("b", "four", out, 4, 2), 0);
    EXPECT_EQ(f.ReadBytes("b", "four", out, 4, 1), 1);
    EXPECT_EQ(out[0], 0x1B);
    EXPECT_EQ(f.ReadBytes("b", "four", nullptr, 0, 0), 2);
    EXPECT_EQ(f.ReadBytes("b", "four", out, 4, -1), 0);
    // "0100000002000000" is two 4-byte little-endian ints, 1 and 2. ReadRect needs 16 bytes, so on
    // the same 8 it returns its default.
    const kadrun::IniPoint p = f.ReadPoint("b", "pt", {7, 7});
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 2);
    const kadrun::IniRect r = f.ReadRect("b", "pt", {9, 9, 9, 9});
    EXPECT_EQ(r.left, 9);
    // Each field is stored as 4 little-endian bytes in upper-case hex, so -1 becomes "FFFFFFFF".
    // The whole rect is 16 bytes.
    f.WriteRect("b", "rc", {1, -1, 3, 4});
    EXPECT_EQ(f.ReadText("b", "rc", ""), "01000000FFFFFFFF0300000004000000");
    EXPECT_EQ(f.ReadRect("b", "rc", {}).top, -1);
    const uint8_t more[] = {0xAB};
    // One appended byte makes the rect's 16 bytes 17.
    f.AppendBytes("b", "rc", more, 1);
    EXPECT_EQ(f.ReadBytes("b", "rc", nullptr, 0, 0), 17);
}

// Section and key lookups ignore case. Of the two keys differing only in case the first one, 0.5,
// is read. Blanks around '=' are dropped. A key with an empty value still counts as present.
TEST_F(IniTest, NamesAndKeys) {
    write("; head\n[general]\nvel_scale = 0.5\nVEL_SCALE=9\nempty=\n\n[Other]\nx=1\n");
    IniFile f(path().c_str());
    EXPECT_EQ(f.ReadReal("GENERAL", "VEL_SCALE", 0.0), 0.5);
    EXPECT_TRUE(f.HasKey("general", "empty"));
    EXPECT_FALSE(f.HasKey("general", "absent"));
    EXPECT_FALSE(f.HasKey("nosection", "x"));
    EXPECT_TRUE(f.HasSection("OTHER"));
    EXPECT_FALSE(f.HasSection("third"));
    EXPECT_FALSE(f.HasSection(nullptr));

    std::vector<std::string> names;
    f.ReadSectionNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"general", "Other"}));
    char buf[64];
    EXPECT_EQ(f.ReadSectionNames(nullptr, 0), 16);
    // "vel_scale\0VEL_SCALE\0empty\0" is 26 bytes, which is the return value. A further terminator
    // follows at byte 27, checked on the next line.
    EXPECT_EQ(f.ReadKeyNames("general", buf, sizeof buf), 26);
    EXPECT_EQ(std::string(buf, 27), std::string("vel_scale\0VEL_SCALE\0empty\0\0", 27));
    std::vector<std::string> lines;
    // Lines come back normalised to "key=value", without the blank line.
    f.ReadSectionLines("general", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"vel_scale=0.5", "VEL_SCALE=9", "empty="}));
    // A buffer too small for the section: cut, still ended twice.
    char tiny[8];
    EXPECT_EQ(f.ReadSectionLines("general", tiny, sizeof tiny), 6);
    EXPECT_EQ(tiny[6], '\0');
    EXPECT_EQ(tiny[7], '\0');
}

// The bool refuses an existing target when true and replaces it when false. Copying "a" to "A" is
// refused because the names match when case is ignored. The false copy onto b drops b's own z.
TEST_F(IniTest, CopyMoveRemove) {
    write("[a]\nk=1\nj=2\n[b]\nz=0\n");
    IniFile f(path().c_str());
    EXPECT_EQ(f.CopySectionTo("a", "A", false), 0);
    EXPECT_EQ(f.CopySectionTo("a", "b", true), 0);
    EXPECT_EQ(f.CopySectionTo("missing", "c", false), 0);
    EXPECT_EQ(f.CopySectionTo("a", "b", false), 1);
    EXPECT_FALSE(f.HasKey("b", "z"));
    EXPECT_EQ(f.ReadInt("b", "j", 0), 2);
    EXPECT_EQ(f.CopyKeyTo("a", "k", "A", "K", false), 0);
    EXPECT_EQ(f.CopyKeyTo("a", "k", "b", "j", true), 0);
    // Copying into the absent section c creates it.
    EXPECT_EQ(f.CopyKeyTo("a", "k", "c", "k2", false), 1);
    EXPECT_EQ(f.ReadInt("c", "k2", 0), 1);
    // Moving within one section renames the key.
    EXPECT_EQ(f.MoveKeyTo("c", "k2", "c", "k3", false), 1);
    EXPECT_FALSE(f.HasKey("c", "k2"));
    EXPECT_EQ(f.MoveSectionTo("c", "d", false), 1);
    EXPECT_FALSE(f.HasSection("c"));
    EXPECT_EQ(f.ReadInt("d", "k3", 0), 1);
    EXPECT_EQ(f.RemoveKey("a", "j"), 1);
    EXPECT_FALSE(f.HasKey("a", "j"));
    EXPECT_EQ(f.RemoveSection("a"), 1);
    EXPECT_FALSE(f.HasSection("a"));
    // A second accessor sees the file as written.
    IniFile g(path().c_str());
    EXPECT_EQ(g.ReadInt("d", "k3", 0), 1);
    EXPECT_FALSE(g.HasSection("a"));
}

// Only the changed value's text differs afterwards. CRLF line ends, comments, the blank after
// "0.5", the missing final line end and the key's upper case in the file all stay as they were.
TEST_F(IniTest, WriteKeepsTheOtherLines) {
    const std::string before = "; settings\r\n[general]\r\nvel_scale=0.5 \r\n; note\r\nM01_ENABLE=1\r\n[axis]\r\nx=2";
    write(before);
    IniFile f(path().c_str());
    EXPECT_EQ(f.WriteInt("GENERAL", "m01_enable", 0, 10), 1);
    std::string expected = before;
    // 12 is the length of "M01_ENABLE=1".
    expected.replace(expected.find("M01_ENABLE=1"), 12, "M01_ENABLE=0");
    EXPECT_EQ(text(), expected);
    EXPECT_EQ(f.ReadInt("general", "M01_ENABLE", 5), 0);
}

// Without a path, GetPath gives 0, reads give the default and writes give 0.
TEST_F(IniTest, PathAndNullNames) {
    IniFile f;
    EXPECT_EQ(f.GetPath(), 0);
    EXPECT_EQ(f.ReadInt("a", "b", 3), 3);
    EXPECT_EQ(f.WriteInt("a", "b", 3), 0);
    f.SetPath(path().c_str());
    char buf[8];
    // A buffer of 8 receives the path's first 8 characters and the call returns 8. Called with no
    // buffer, GetPath gives the full length.
    EXPECT_EQ(f.GetPath(buf, sizeof buf), 8);
    EXPECT_EQ(std::string(buf, 8), path().substr(0, 8));
    EXPECT_EQ(f.GetPath(), static_cast<int>(path().size()));
    EXPECT_STREQ(f.ReadTextAlloc(nullptr, "b", "dflt").get(), "dflt");
    EXPECT_STREQ(f.ReadTextAlloc("a", nullptr, nullptr).get(), "");
    // A null buffer returns the default's length, 5. A buffer of 4 receives "123" and the call
    // returns 4.
    EXPECT_EQ(f.ReadText("a", "b", nullptr, 0, "12345"), 5);
    char small[4];
    EXPECT_EQ(f.ReadText("a", "b", small, 4, "12345"), 4);
    EXPECT_STREQ(small, "123");
    f.SetPath(nullptr);
    EXPECT_EQ(f.GetPath(), 0);
}

// Before Open, neither NextEntryLine nor IsSectionHeader reports anything. A header may have
// leading blanks and text after ']' but needs the ']'.
TEST_F(IniTest, StreamReader) {
    write("[one]\n\n   ; only a comment\na=1   ; trailing\n  b = 2\n[two]\nc=3\n");
    kadrun::IniStreamReader r(path().c_str());
    // NextEntryLine takes no size, so 2048-byte buffers are passed to it here and in DamagedFiles.
    char buf[2048];
    EXPECT_FALSE(r.NextEntryLine(buf));
    EXPECT_FALSE(r.IsSectionHeader("[x]"));
    ASSERT_TRUE(r.Open());
    EXPECT_TRUE(r.IsSectionHeader("  [x] y"));
    EXPECT_FALSE(r.IsSectionHeader("[x"));
    ASSERT_TRUE(r.NextSectionName(buf, sizeof buf));
    EXPECT_STREQ(buf, "one");
    // Blank and comment lines are skipped and trailing comments and outer blanks are cut, but the
    // blanks inside "b = 2" stay. The next header ends the section's entries.
    ASSERT_TRUE(r.NextEntryLine(buf));
    EXPECT_STREQ(buf, "a=1");
    ASSERT_TRUE(r.NextEntryLine(buf));
    EXPECT_STREQ(buf, "b = 2");
    EXPECT_FALSE(r.NextEntryLine(buf));
    ASSERT_TRUE(r.NextSectionName(buf, sizeof buf));
    EXPECT_STREQ(buf, "two");
    // SeekSection trims the blanks of its argument but matches case, so "ONE" is not found. After
    // a seek, entries start again at the section's first line.
    EXPECT_TRUE(r.SeekSection(" one "));
    ASSERT_TRUE(r.NextEntryLine(buf));
    EXPECT_STREQ(buf, "a=1");
    EXPECT_FALSE(r.SeekSection("ONE"));
    char tiny[4];
    r.Close();
    ASSERT_TRUE(r.Open());
    // A size of 4 fits "one" plus its terminator. A size of 3 cannot hold "two" and its
    // terminator.
    EXPECT_TRUE(r.NextSectionName(tiny, 4));
    EXPECT_FALSE(r.NextSectionName(tiny, 3));  // "two" does not fit
    EXPECT_EQ(r.Reserved("x"), 0);
    EXPECT_EQ(r.Close(), 1);
    EXPECT_FALSE(r.IsOpen());
}

TEST(IniText, TextStringOperations) {
    // CutDecimals returns a new string and leaves s as "12.3456": 2 keeps "12.34", while 0 and 5
    // both give "12".
    kadrun::TextString s("  12.3456 ");
    s.TrimText();
    EXPECT_EQ(s, "12.3456");
    EXPECT_TRUE(s.IsDecimalText());
    EXPECT_EQ(s.CutDecimals(2), "12.34");
    EXPECT_EQ(s.CutDecimals(5), "12");
    EXPECT_EQ(s.CutDecimals(0), "12");
    // TextMid takes a start and a length. -1 means to the end, and a start past the end gives "".
    EXPECT_EQ(s.TextMid(1, 3), "2.3");
    EXPECT_EQ(s.TextMid(3, -1), "3456");
    EXPECT_EQ(s.TextMid(30, 2), "");
    // TextEndingAt takes the count of characters ending at an index: 2 ending at 3 is ".3". A
    // count of 9 is clipped to "12.3", and index 7, past the last character, gives "".
    EXPECT_EQ(s.TextEndingAt(3, 2), ".3");
    EXPECT_EQ(s.TextEndingAt(3, 9), "12.3");
    EXPECT_EQ(s.TextEndingAt(7, 1), "");
    EXPECT_EQ(s.FindCharFrom('4', 0, false), 4);
    // With true the search runs backward from 6 and finds the '2' at index 1.
    EXPECT_EQ(s.FindCharFrom('2', 6, true), 1);
    EXPECT_EQ(s.FindCharFrom('x', 0, false), -1);
    kadrun::TextString before, after;
    // The result is the separator's index. When the separator is absent it is -1 and the whole
    // text goes to the second output.
    EXPECT_EQ(s.SplitAtChar('.', &before, &after, false), 2);
    EXPECT_EQ(before, "12");
    EXPECT_EQ(after, "3456");
    kadrun::TextString whole;
    EXPECT_EQ(s.SplitAtChar('#', nullptr, &whole, false), -1);
    EXPECT_EQ(whole, s);
    EXPECT_EQ(s.CountChar('4', 0), 1);
    // A count reaching past the end is clipped, leaving "12".
    s.DeleteChars(2, 100);
    EXPECT_EQ(s, "12");
    kadrun::TextString b("a b\tc ");
    // The space, the tab and the trailing space are removed, so 3 is returned.
    EXPECT_EQ(b.RemoveBlanks(0), 3);
    EXPECT_EQ(b, "abc");
    EXPECT_FALSE(kadrun::TextString("1.2.3").IsDecimalText());
}

TEST(IniText, FreeFunctions) {
    // The tab, CR and LF are trimmed along with the spaces. The result says whether anything
    // changed, so the second call is false.
    char t[] = " \t x y\r\n";
    EXPECT_TRUE(kadrun::TrimBlanks(t));
    EXPECT_STREQ(t, "x y");
    EXPECT_FALSE(kadrun::TrimBlanks(t));
    char blank[] = "   ";
    kadrun::TrimBlanks(blank);
    EXPECT_STREQ(blank, "");
    const char* text = "hello";
    // The span is half-open: text+1 up to text+4 copies "ell".
    EXPECT_STREQ(kadrun::CopySpan(text + 1, text + 4).get(), "ell");
    char bits[65];
    // 0 gives "0" and a length of 1. 10 gives "1010", and with a limit of 2 it gives "10".
    EXPECT_EQ(kadrun::BinaryText(0, bits, 64), 1);
    EXPECT_STREQ(bits, "0");
    kadrun::BinaryText(10, bits, 64);
    EXPECT_STREQ(bits, "1010");
    kadrun::BinaryText(10, bits, 2);
    EXPECT_STREQ(bits, "10");
    EXPECT_EQ(kadrun::RadixOrDecimal(16), 16);
    EXPECT_EQ(kadrun::RadixOrDecimal(0), 10);
    EXPECT_TRUE(kadrun::TextToBool("Yes", false));
    // Only whole words count: "yess" is not "yes" and gives false, not the default true.
    EXPECT_FALSE(kadrun::TextToBool("yess", true));
    EXPECT_TRUE(kadrun::TextToBool(nullptr, true));
    int count = 0;
    const char list[] = "a\0b\0c\0";
    // The callback returns 0 on its second call, which stops the walk before "c". That leaves
    // count at 2 and the result 0.
    EXPECT_EQ(kadrun::ForEachInList(list, [](const char*, void* c) { return ++*static_cast<int*>(c) < 2 ? 1 : 0; }, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(kadrun::ForEachInList(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::strlen(kadrun::KeyProbeDefault), 38u);
}

// Files nobody should have written: nothing crashes, values as parsed or defaults.
TEST_F(IniTest, DamagedFiles) {
    struct Case {
        const char* name;
        std::string content;
        int expected;
    };
    // A 1 MiB line before v must not hide v.
    const std::string longLine = "[s]\njunk=" + std::string(1 << 20, 'x') + "\nv=4\n";
    const Case cases[] = {
        {"nul", std::string("[s]\nv=\0" "5\nw=6\n", 14), -1},
        {"crlf", "[s]\r\nv=7\r\n", 7},
        {"no final end", "[s]\nv=8", 8},
        {"long line", longLine, 4},
        {"binary", std::string("\x01\xff[\x80]\n=\n[s\n[s]\nv=9\n\xfe\xfe"), 9},
        {"empty", "", -1},
    };
    // Each case rewrites the file and runs every reader, including 8-byte buffers that force
    // cutting. Only the value of v is checked; the other calls must simply finish.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.content);
        IniFile f(path().c_str());
        EXPECT_EQ(f.ReadInt("s", "v", -1), c.expected);
        std::vector<std::string> names;
        f.ReadSectionNames(names);
        std::vector<std::string> keys;
        f.ReadKeyNames("s", keys);
        char buf[8];
        f.ReadKeyNames("s", buf, sizeof buf);
        f.ReadSectionLines("s", buf, sizeof buf);
        kadrun::IniStreamReader r(path().c_str());
        ASSERT_TRUE(r.Open());
        std::vector<char> line(2048);
        while (r.NextSectionName(line.data(), 2048))
            while (r.NextEntryLine(line.data())) {
            }
    }
}

// A writer killed at any moment leaves either the old or the new file.
TEST_F(IniTest, KilledWriterLeavesAWholeFile) {
    // Ten 30000-byte filler keys make each rewrite large, so the kill is likely to land mid-write.
    const std::string a(30000, 'a'), b(30000, 'b');
    {
        IniFile f(path().c_str());
        for (int i = 0; i < 10; ++i)
            f.WriteText("s", ("f" + std::to_string(i)).c_str(), std::string(30000, 'f').c_str());
        f.WriteText("s", "v", a.c_str());
    }
    const std::string oldText = text();
    int ready[2];
    // The child writes to the pipe once it holds its accessor. The parent's 20 ms wait therefore
    // starts only when writing is about to begin.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child alternates b, a, b… for ever and is ended only by SIGKILL.
    if (child == 0) {
        IniFile f(path().c_str());
        char go = 1;
        (void)!::write(ready[1], &go, 1);
        for (int i = 0;; ++i)
            f.WriteText("s", "v", (i & 1 ? a : b).c_str());
    }
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::usleep(20000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The only other whole state is the old file with a's value replaced by b, since the child
    // writes nothing else.
    std::string newText = oldText;
    newText.replace(newText.find(a), a.size(), b);
    const std::string now = text();
    // On failure, the size of the file left behind is printed.
    EXPECT_TRUE(now == oldText || now == newText) << now.size();
}

} // namespace
