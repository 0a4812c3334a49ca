/*
 * Tests the shared building blocks. ByteView reads and writes little-endian at any offset, and a
 * value that would cross the buffer's end reads 0 and writes nothing. utf8::cut trims text to a
 * byte budget at character boundaries. ini::Document gives back every untouched line byte for byte
 * and marks lines that are no entries as odd. filebytes saves by whole replacement, so a killed
 * save leaves the old or the new file.
 */
#include "ByteView.h"
#include "FileBytes.h"
#include "IniDocument.h"
#include "TempDirs.h"
#include "Utf8Cut.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(ByteViewTest, ReadsAndWritesLittleEndianAtUnalignedOffsets) {
    uint8_t buf[16] = {};
    ByteView v(buf);
    // -2 is stored low byte first: 0xFE at byte 1, then 0xFF at byte 2.
    v.setI16(1, -2);
    v.setF64(3, 1.5);
    v.setI32(11, 0x01020304);
    EXPECT_EQ(buf[1], 0xFE);
    EXPECT_EQ(buf[2], 0xFF);
    EXPECT_EQ(v.i16(1), -2);
    EXPECT_EQ(v.f64(3), 1.5);
    EXPECT_EQ(buf[11], 0x04);
    // Bit 31 of the word at 11 is the top bit of its last byte, 14, so 0x01 becomes 0x81 and
    // clearing it gives 0x01 again.
    v.setBit(11, 31, true);
    EXPECT_TRUE(v.bit(11, 31));
    EXPECT_EQ(buf[14], 0x81);
    v.setBit(11, 31, false);
    EXPECT_EQ(buf[14], 0x01);
    // Outside the buffer: reads 0, writes nothing.
    v.setI32(14, -1);
    EXPECT_EQ(v.i32(14), 0);
    EXPECT_EQ(v.i32(1000), 0);
    EXPECT_EQ(buf[15], 0);
    v.setText(0, 4, "abcdef");
    // A four-byte field gives back three characters of the longer text.
    EXPECT_EQ(v.text(0, 4), "abc");
}

TEST(Utf8CutTest, CutsOnlyBetweenCharacters) {
    const struct {
        const char* text;
        size_t budget;
        const char* expected;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abc", 2, "ab"},
        {"abc", 0, ""},
        {"a\xC3\xA9z", 2, "a"},             // the two-byte character does not fit
        {"a\xC3\xA9z", 3, "a\xC3\xA9"},
        {"\xED\x95\x9C\xEA\xB8\x80", 5, "\xED\x95\x9C"},
        {"\xF0\x9F\x98\x80x", 3, ""},
        {"\xFF\xFEx", 2, "\xFF\xFE"},         // stray bytes count as characters
    };
    // The budget counts bytes, and a character is kept whole or dropped; for example three-byte
    // characters under a budget of 5 keep one, and a four-byte one under 3 leaves nothing.
    for (const auto& c : cases)
        EXPECT_EQ(utf8::cut(c.text, c.budget), c.expected) << c.text << " " << c.budget;
}

TEST(IniDocumentTest, WritesBackEveryLineItDidNotChange) {
    // Holds a byte order mark, CRLF ends, padded key and value, a comment, an odd line and a last
    // line without an end.
    const std::string text = "\xEF\xBB\xBF; head\r\n[A]\r\n  Key = v1 \r\n\r\nodd line\r\n#x=1\r\n[b]\r\nk=\r\nlast=1";
    ini::Document doc = ini::Document::parse(text);
    EXPECT_EQ(doc.text(), text);
    EXPECT_EQ(doc.oddLines(), 1u);
    // Section and key match without regard to case, and the value keeps its spaces.
    EXPECT_EQ(doc.value("a", "KEY"), " v1 ");
    EXPECT_EQ(doc.value("B", "k"), "");
    EXPECT_FALSE(doc.value("A", "#x"));
    EXPECT_FALSE(doc.value("A", "last"));
    EXPECT_FALSE(doc.value("C", "k"));

    doc.set("A", "key", "v2");
    doc.set("a", "New", "n");
    doc.set("B", "last", "2");
    doc.set("C", "k", "c");
    // The changed key keeps its "  Key =" prefix. New lines go after the last line of their
    // section, here after the #x=1 comment. The unended last line gets its CRLF, and the new
    // section follows a blank line at the end.
    EXPECT_EQ(doc.text(), "\xEF\xBB\xBF; head\r\n[A]\r\n  Key =v2\r\n\r\nodd line\r\n#x=1\r\nNew=n\r\n[b]\r\nk=\r\n"
                          "last=2\r\n\r\n[C]\r\nk=c\r\n");
    EXPECT_EQ(ini::Document::parse(doc.text()).value("A", "NEW"), "n");
}

TEST(IniDocumentTest, LinesThatAreNoEntriesAreOdd) {
    const struct {
        const char* line;
        ini::Document::Kind kind;
    } cases[] = {
        {"", ini::Document::Kind::Blank},
        {" \t", ini::Document::Kind::Blank},
        {" ; c", ini::Document::Kind::Comment},
        {"[ s ]", ini::Document::Kind::Section},
        {"[]", ini::Document::Kind::Odd},
        {"[open", ini::Document::Kind::Odd},
        {"k=v", ini::Document::Kind::Entry},
        {"=v", ini::Document::Kind::Odd},
        {"no equals", ini::Document::Kind::Odd},
    };
    for (const auto& c : cases) {
        // Each line follows a section header, so an entry cannot be odd for lacking a section;
        // kind(1) is the line under test.
        const ini::Document doc = ini::Document::parse(std::string("[s]\n") + c.line + "\n");
        ASSERT_EQ(doc.lineCount(), 2u) << c.line;
        EXPECT_EQ(doc.kind(1), c.kind) << c.line;
    }
    // The length 8 keeps the NUL, which makes the k= line odd.
    EXPECT_EQ(ini::Document::parse(std::string("[s]\nk=\0\n", 8)).oddLines(), 1u);
    EXPECT_EQ(ini::Document::parse("k=before any section\n").oddLines(), 1u);
}

class FileBytesTest : public axtest::TempDirsTest {};

TEST_F(FileBytesTest, SaveReplacesTheWholeFileWithTheGivenMode) {
    const std::string path = (dirs.root() / "f.bin").string();
    std::string err;
    ASSERT_TRUE(filebytes::writeFileReplacing(path, "old content", 11, &err)) << err;
    ASSERT_TRUE(filebytes::writeFileReplacing(path, "new", 3, &err, 0600)) << err;
    auto r = filebytes::readFile(path, 100);
    ASSERT_EQ(r.status, filebytes::ReadStatus::Ok);
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A limit of 2 is below the file's 3 bytes.
    EXPECT_EQ(filebytes::readFile(path, 2).status, filebytes::ReadStatus::TooLarge);
    EXPECT_EQ(filebytes::readFile(path + "x", 100).status, filebytes::ReadStatus::Missing);
    // A folder counts as Missing, and the error texts come from the system's messages.
    EXPECT_EQ(filebytes::readFile(dirs.root().string(), 100).status, filebytes::ReadStatus::Missing);
    EXPECT_EQ(filebytes::readFile(path + "x", 100).error, "No such file or directory");
    EXPECT_EQ(filebytes::readFile(dirs.root().string(), 100).error, "Is a directory");
    EXPECT_FALSE(filebytes::writeFileReplacing((dirs.root() / "no" / "f").string(), "x", 1, &err));
    EXPECT_FALSE(err.empty());
    // A FIFO without a writer is not waited for.
    const std::string fifo = (dirs.root() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(filebytes::readFile(fifo, 100).status, filebytes::ReadStatus::Missing);
}

// Saves killed at random points: the file is always whole, old or new, and
// the next save leaves no temporary file behind.
TEST_F(FileBytesTest, KilledSavesLeaveTheOldOrTheNewFile) {
    const std::filesystem::path folder = dirs.root() / "saves";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "f.bin").string();
    // 64 KiB of one letter each, so a torn file shows as a wrong size or a mix.
    const std::string a(65536, 'a'), b(65536, 'b');
    ASSERT_TRUE(filebytes::writeFileReplacing(path, a.data(), a.size(), nullptr));
    // A fixed seed repeats the same kill delays on each run.
    std::srand(7);
    for (int i = 0; i < 100; ++i) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves b and a in turn without end; only the SIGKILL stops it.
            for (int n = 0;; ++n) {
                const std::string& next = n % 2 ? a : b;
                filebytes::writeFileReplacing(path, next.data(), next.size(), nullptr);
            }
        }
        ::usleep(static_cast<useconds_t>(std::rand() % 3000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const auto r = filebytes::readFile(path, 1u << 20);
        ASSERT_EQ(r.status, filebytes::ReadStatus::Ok);
        const std::string now(r.bytes.begin(), r.bytes.end());
        ASSERT_TRUE(now == a || now == b) << "torn after kill " << i << ": " << now.size() << " bytes";
    }
    ASSERT_TRUE(filebytes::writeFileReplacing(path, a.data(), a.size(), nullptr));
    // Any file left beside f.bin fails here.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().string(), path);
}

} // namespace
