#pragma once
// An ini file held as its lines: parsed once, queried by section and key,
// changed in place and written back with every line nobody changed exactly
// as it was read (comments, blank lines, line endings, lines it could not
// read). Section and key names match without regard to ASCII case; names are
// trimmed of spaces and tabs, values are given as written after the "=".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

enum class LoadStatus {
    Ok,       // the file was read (it may hold no line at all)
    Missing,  // no such regular file, or not readable
    TooLarge, // larger than the limit; nothing was read
};

class Document {
public:
    enum class Kind : uint8_t {
        Blank,   // only spaces and tabs
        Comment, // starts with ';' or '#'
        Section, // "[name]"
        Entry,   // "key=value" after a section header
        Odd,     // anything else; kept as it is, never matched
    };

    // Splits text into lines; a UTF-8 byte-order mark at the start is kept
    // aside and written back.
    static Document parse(std::string_view text);
    // Reads and parses a regular file of at most maxBytes.
    static Document load(const std::string& path, uint64_t maxBytes, LoadStatus* status = nullptr);

    // The text as it would be written.
    std::string text() const;
    // Writes the text to path atomically (temporary file, rename).
    bool save(const std::string& path, std::string* error = nullptr, unsigned mode = 0644) const;

    // The value of the first key of that name in any section of that name.
    std::optional<std::string_view> value(std::string_view section, std::string_view key) const;

    // Sets key in the first section of that name that has it, else adds it
    // after the last line of the first such section, else adds the section
    // at the end. The key keeps its spelling when it exists.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // Removes the first key of that name (as value() finds it); false when absent.
    bool removeKey(std::string_view section, std::string_view key);
    // Removes every section of that name with all its lines; false when absent.
    bool removeSection(std::string_view section);
    // Adds an empty section at the end unless one of that name exists.
    void addSection(std::string_view section);

    // Lines that are neither blank, comments, sections nor entries.
    size_t oddLines() const;
    size_t lineCount() const { return lines_.size(); }
    Kind kind(size_t line) const { return lines_[line].kind; }
    // Name of a section or entry line, value of an entry line.
    std::string_view name(size_t line) const { return lines_[line].name(); }
    std::string_view entryValue(size_t line) const {
        return std::string_view(lines_[line].text).substr(lines_[line].valueAt);
    }

private:
    enum class Ending : uint8_t { None, Lf, CrLf };
    struct Line {
        std::string text; // without its line ending
        Ending ending = Ending::None;
        Kind kind = Kind::Blank;
        uint16_t nameAt = 0;  // section or key name: offset and length in text
        uint16_t nameLen = 0;
        uint32_t valueAt = 0; // entry: offset of the value in text
        std::string_view name() const { return std::string_view(text).substr(nameAt, nameLen); }
    };

    static Line classify(std::string text, Ending ending, bool inSection);
    Ending usualEnding() const;
    // Index of the entry, or of the section header when the key is missing,
    // or lines_.size() when the section is missing too.
    size_t find(std::string_view section, std::string_view key, bool* found) const;

    std::vector<Line> lines_;
    bool bom_ = false;
};

// Spaces and tabs (and line-end characters) off both ends.
std::string_view trim(std::string_view s);
// Equal without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b);

} // namespace ini
