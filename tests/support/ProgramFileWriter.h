#pragma once
// Writes compiled program files byte for byte for tests and benches: the
// 528-byte header (counts at 116 and 120, CodeSize at 124), the code area,
// the five 12-byte entry tables and the 8-byte label table. It writes what
// it is told, wrong counts and cut files included; it is no G-code compiler.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace axtest {

// Operand kinds of a word tag.
enum class Operand : int { Zero = 0, I16 = 2, U16 = 3, I32 = 4, I32b = 5, F32 = 6 };

// The words (and raw data) of one block.
class BlockBuilder {
public:
    explicit BlockBuilder(uint32_t line = 0) : line_(line) {}

    BlockBuilder& word(char letter, Operand kind, uint32_t operand, bool indirect = false);
    BlockBuilder& g(int code) { return word('G', Operand::U16, static_cast<uint32_t>(code)); }
    BlockBuilder& m(int code) { return word('M', Operand::U16, static_cast<uint32_t>(code)); }
    BlockBuilder& t(int code) { return word('T', Operand::U16, static_cast<uint32_t>(code)); }
    BlockBuilder& real(char letter, float value);
    BlockBuilder& integer(char letter, int32_t value) { return word(letter, Operand::I32, static_cast<uint32_t>(value)); }
    // Raw data behind an instruction word.
    BlockBuilder& u32(uint32_t value);
    BlockBuilder& text(std::string_view text);

    uint32_t line() const { return line_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    // The block as stored: header (line | length << 24) and its bytes.
    std::vector<uint8_t> encoded() const;

private:
    uint32_t line_;
    std::vector<uint8_t> bytes_;
};

enum class ProgramKind : int { Task = 0, SubProgram = 1, Macro = 2, MCode = 3, TCode = 4 };

class ProgramFileWriter {
public:
    // Appends a program's blocks to the code area and its entry to its
    // table; returns the program's code offset.
    uint32_t add(ProgramKind kind, int number, const std::vector<BlockBuilder>& blocks, bool active = true,
                 bool repeat = false);
    void label(int ownerNumber, ProgramKind ownerKind, int label, uint32_t address);
    // A crafted table entry (word, start, length) as given.
    void entry(ProgramKind kind, uint32_t word, uint32_t start, uint32_t length) {
        tables_[static_cast<int>(kind)].push_back({word, start, length});
    }
    // Raw code bytes (for crafted blocks); returns their offset.
    uint32_t rawCode(const std::vector<uint8_t>& bytes);

    // Knobs: counts and code size written in the header instead of the real ones.
    void setCount(ProgramKind kind, int count) { countOverride_[static_cast<int>(kind)] = count; }
    void setLabelCount(int count) { labelCountOverride_ = count; }
    void setCodeSize(uint32_t size) { codeSizeOverride_ = static_cast<int64_t>(size); }

    std::vector<uint8_t> bytes() const;
    // Writes the file, cut to limit bytes when limit is not negative; a
    // sparse size (codeSize beyond the real code) is written as a hole.
    bool write(const std::string& path, int64_t limit = -1) const;

private:
    struct Entry {
        uint32_t word, start, end;
    };
    std::vector<uint8_t> code_;
    std::vector<Entry> tables_[5];
    std::vector<std::pair<uint32_t, uint32_t>> labels_;
    int countOverride_[5] = {-1, -1, -1, -1, -1};
    int labelCountOverride_ = -1;
    int64_t codeSizeOverride_ = -1;
};

} // namespace axtest
