#pragma once
// The runner's INI file accessor: typed reads with defaults, typed writes,
// list values, byte blocks as hexadecimal text, enumerations, tests and
// copies of keys and sections, over the shared ini engine. One IniFile reads
// its file once and again after each of its own writes.
//
// Section and key names match without regard to case; the first of two equal
// keys wins; a value loses the blanks around it and one pair of quotes; ";"
// starts a comment line. Writes keep every other line and replace the file
// through a temporary file, so a crash leaves the old or the new file whole.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {
class Document;
}

namespace kadrun {

// The default HasKey reads with; no stored value is expected to equal it.
extern const char KeyProbeDefault[];

struct IniPoint {
    int32_t x, y;
};
struct IniRect {
    int32_t left, top, right, bottom;
};
static_assert(sizeof(IniPoint) == 8 && sizeof(IniRect) == 16);

class IniFile {
public:
    IniFile();
    explicit IniFile(const char* path);
    virtual ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // A non-null path replaces the kept one; a null path empties it.
    void SetPath(const char* path);
    // Copies the path (at most size bytes, NUL included when it fits) and
    // returns the bytes copied; with no buffer, the path's length.
    int GetPath(char* buffer, int size) const;
    int GetPath() const { return GetPath(nullptr, 0); }
    std::string GetPathText() const { return path_; }

    // The value, or the default (null: empty); with a null name, the default.
    std::unique_ptr<char[]> ReadTextAlloc(const char* section, const char* key, const char* def);
    // Copies at most size - 1 bytes and a NUL; returns the value's length
    // capped at size; with no buffer, the full length.
    int ReadText(const char* section, const char* key, char* buffer, int size, const char* def);
    std::string ReadText(const char* section, const char* key, const char* def);
    int WriteText(const char* section, const char* key, const char* value);
    int AppendText(const char* section, const char* key, const char* text);

    // SplitList of the value; the buffer holds size + 1 bytes. With no
    // buffer, the bytes needed.
    int ReadList(const char* section, const char* key, char* buffer, int size, const char* delimiter,
                 bool trim);
    int ReadListToArray(const char* section, const char* key, std::vector<std::string>& array,
                        const char* delimiter);
    // Joins the first count strings (all for a negative count).
    int WriteList(const char* section, const char* key, const std::vector<std::string>* array, int count,
                  const char* delimiter);

    int ReadInt(const char* section, const char* key, int def, int radix = 10);
    uint32_t ReadUInt(const char* section, const char* key, uint32_t def, int radix = 10);
    bool ReadBool(const char* section, const char* key, bool def);
    double ReadReal(const char* section, const char* key, double def);
    char ReadChar(const char* section, const char* key, char def);

    int WriteInt(const char* section, const char* key, int value, int radix = 10);
    int WriteUInt(const char* section, const char* key, uint32_t value, int radix = 10);
    int WriteReal(const char* section, const char* key, double value, int precision = 0);
    int WriteBool(const char* section, const char* key, bool flag);
    int WriteChar(const char* section, const char* key, char c);
    int AddInt(const char* section, const char* key, int increment, int radix = 10);
    int AddUInt(const char* section, const char* key, uint32_t increment, int radix = 10);
    int AddReal(const char* section, const char* key, double increment, int precision = 0);
    int ToggleBool(const char* section, const char* key);

    // Bytes stored as pairs of hexadecimal digits, decoded from byte offset.
    int ReadBytes(const char* section, const char* key, void* buffer, int size, int offset);
    int WriteBytes(const char* section, const char* key, const void* bytes, int count);
    int AppendBytes(const char* section, const char* key, const void* bytes, int count);
    IniPoint ReadPoint(const char* section, const char* key, IniPoint def);
    IniRect ReadRect(const char* section, const char* key, IniRect def);
    int WritePoint(const char* section, const char* key, IniPoint value);
    int WriteRect(const char* section, const char* key, IniRect value);

    // Double-NUL lists; with no buffer, the size needed.
    int ReadSectionLines(const char* section, char* buffer, int size);
    int ReadSectionLines(const char* section, std::vector<std::string>& array);
    int ReadKeyNames(const char* section, char* buffer, int size);
    int ReadKeyNames(const char* section, std::vector<std::string>& array);
    int ReadSectionNames(char* buffer, int size);
    int ReadSectionNames(std::vector<std::string>& array);

    int RemoveSection(const char* section);
    int RemoveKey(const char* section, const char* key);
    bool HasSection(const char* section);
    bool HasKey(const char* section, const char* key);
    int CopySectionTo(const char* source, const char* target, bool refuseIfPresent);
    int CopyKeyTo(const char* sourceSection, const char* sourceKey, const char* targetSection,
                  const char* targetKey, bool refuseIfPresent);
    int MoveSectionTo(const char* source, const char* target, bool refuseIfPresent);
    int MoveKeyTo(const char* sourceSection, const char* sourceKey, const char* targetSection,
                  const char* targetKey, bool refuseIfPresent);

protected:
    std::string path_;

private:
    const ini::Document& Doc();
    std::optional<std::string_view> Lookup(std::string_view section, std::string_view key);
    // Reads the file afresh, applies the change, writes it back; 0 on failure.
    template <typename F>
    int Change(F change);
    // The first 64 characters of the value in text; false when it is empty.
    bool TypedValue(const char* section, const char* key, char (&text)[65]);
    std::string SectionLinesList(const char* section);
    std::string SectionNamesList();

    std::unique_ptr<ini::Document> doc_;
    // Open-addressing table: hash of "section\0key" in lower case with the
    // section line and entry line of the first such entry (entry 0: empty).
    struct Slot {
        uint64_t hash;
        uint32_t section, entry;
    };
    std::vector<Slot> index_;
    std::string lastSection_;
    uint64_t lastSectionHash_ = 0;
    bool haveLastSection_ = false;
};

// A line-by-line scanner of an INI file with the standard stream functions.
class IniStreamReader : public IniFile {
public:
    IniStreamReader();
    explicit IniStreamReader(const char* path);
    ~IniStreamReader() override;

    bool Open();
    int Close();
    bool IsOpen() const { return file_ != nullptr; }
    bool NextSectionName(char* buffer, int size);
    bool IsSectionHeader(const char* text) const;
    bool SeekSection(const char* name);
    // The buffer holds at least 2048 bytes.
    bool NextEntryLine(char* buffer);
    // Kept for callers of the old interface; does nothing.
    int Reserved(const char* text);

private:
    std::FILE* file_ = nullptr;
};

// A string with text-editing operations.
class TextString : public std::string {
public:
    TextString() = default;
    explicit TextString(const char* text) { AssignText(text); }

    void AssignText(const char* text);
    void AssignText(const std::string& text) { AssignText(text.c_str()); }
    void DeleteChars(int index, int count);
    int RemoveBlanks(int from);
    TextString TextMid(int start, int count) const;
    TextString TextEndingAt(int end, int count) const;
    int FindCharFrom(char c, int from, bool backward) const;
    int SplitAtChar(char c, TextString* before, TextString* after, bool backward) const;
    bool IsDecimalText() const;
    int CountChar(char c, int from) const;
    void TrimText();
    TextString CutDecimals(int n) const;
};

// Splits text at each delimiter (null: ",") into a double-NUL list; empty
// pieces are dropped. The buffer holds size + 1 bytes. Returns bytes used.
int SplitList(const char* text, char* buffer, int size, const char* delimiter, bool trim);
using ListCallback = int (*)(const char* item, void* context);
int ForEachInList(const char* list, ListCallback callback, void* context);
// Removes blanks, tabs, CR and LF at both ends in place; true when any went.
bool TrimBlanks(char* text);
std::unique_ptr<char[]> CopySpan(const char* from, const char* to);
// Binary digits of value, most significant first, at most size digits
// (the least significant ones) and a NUL; returns the digits written.
int BinaryText(uint32_t value, char* buffer, int size);
int RadixOrDecimal(int radix);
bool TextToBool(const char* text, bool def);

} // namespace kadrun
