#pragma once
// Writes compiled program files byte for byte for tests and benches: the
// 528-byte header (counts at 116 and 120, CodeSize at 124), the code area,
// the five 12-byte entry tables and the 8-byte label table. It writes what
// it is told, wrong counts and cut files included; it is no G-code compiler.
#include <cstdint>
#include <initializer_list>
#include <map>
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
    // Overwrites 4 bytes of raw data at a byte of the block (a jump target).
    void patchU32(size_t at, uint32_t value);
    // The block as stored: header (line | length << 24) and its bytes.
    std::vector<uint8_t> encoded() const;

private:
    uint32_t line_;
    std::vector<uint8_t> bytes_;
};

// A program's blocks with the structured instructions, whose code targets
// are placed for the writer: each instruction notes which block a target
// names, and blocks() fills in the offsets once every block's size is known
// (two passes). Structures left open or closed twice are written as told,
// their unknown targets as 0. Lines are text for the small assembler, one
// line to one block:
//   N10 G01 X10 Y2.5 Z#100    words; a leading N is the block's line (else
//                             the last line + 1); G, M and T take 16-bit
//                             codes, a value with a point is a float, X#100
//                             an indirect word; letter case is kept
//   #5=#5+1   Y3=1            assignments (M522) to any target letter
//   IF c / ELIF c / ELSE / ENDIF, FOR #5 S1 E3 D1 / NEXT, WHILE c / ENDWHILE,
//   GOTO 7, LABEL 7 (no block: the label names the next block),
//   MARK name (no block), JUMP name
// A line it cannot read throws std::invalid_argument.
class ProgramBuilder {
public:
    ProgramBuilder() = default;
    ProgramBuilder(std::initializer_list<std::string_view> lines);

    ProgramBuilder& block(const BlockBuilder& b);
    ProgramBuilder& If(uint32_t line, std::string_view condition);
    ProgramBuilder& Elif(uint32_t line, std::string_view condition);
    ProgramBuilder& Else(uint32_t line);
    ProgramBuilder& Endif(uint32_t line);
    ProgramBuilder& For(uint32_t line, int variable, int start, int end, int step = 1);
    ProgramBuilder& Next(uint32_t line);
    ProgramBuilder& While(uint32_t line, std::string_view condition);
    // The jump back to the open While.
    ProgramBuilder& EndWhile(uint32_t line);
    // Names the next block for jump().
    ProgramBuilder& mark(const std::string& name);
    ProgramBuilder& jump(uint32_t line, const std::string& mark);
    // A label table entry for the next block.
    ProgramBuilder& label(int number);
    ProgramBuilder& Goto(uint32_t line, int label);
    ProgramBuilder& assign(uint32_t line, int variable, std::string_view expression);
    ProgramBuilder& assign(uint32_t line, char target, int number, std::string_view expression);
    ProgramBuilder& call(uint32_t line, int subProgram);
    ProgramBuilder& macro(uint32_t line, int number, const std::vector<std::pair<char, float>>& arguments = {});
    ProgramBuilder& ret(uint32_t line, int mcode = 99);
    ProgramBuilder& endTask(uint32_t line);
    ProgramBuilder& text(std::string_view line);

    std::vector<BlockBuilder> blocks() const;
    // Label numbers and their code offsets in the program.
    std::vector<std::pair<int, uint32_t>> labels() const;
    uint32_t nextLine() const { return lastLine_ + 1; }

private:
    struct Slot {
        size_t item;     // the block holding the target
        size_t at;       // its byte in the block
    };
    struct Open {
        int kind;        // 0 If, 1 For, 2 While
        size_t item;     // the opening block
        bool hasNext;    // a next target waits for the following Elif or Else
        Slot next;
        std::vector<Slot> ends;
    };
    size_t add(const BlockBuilder& b);
    void target(Slot slot, size_t item) { fixups_.push_back({slot, item}); }
    Open* top(int kind);

    std::vector<BlockBuilder> items_;
    std::vector<std::pair<Slot, size_t>> fixups_;
    std::vector<std::pair<Slot, std::string>> namedJumps_;
    std::map<std::string, size_t> marks_;
    std::vector<std::pair<int, size_t>> labels_;
    std::vector<Open> open_;
    uint32_t lastLine_ = 0;
};

enum class ProgramKind : int { Task = 0, SubProgram = 1, Macro = 2, MCode = 3, TCode = 4 };

class ProgramFileWriter {
public:
    // Appends a program's blocks to the code area and its entry to its
    // table; returns the program's code offset.
    uint32_t add(ProgramKind kind, int number, const std::vector<BlockBuilder>& blocks, bool active = true,
                 bool repeat = false);
    // A structured program (its labels go into the label table):
    //   w.program(ProgramKind::Task, 1, {"WHILE #2000<10", "#2000=#2000+1", "ENDWHILE", "M02"});
    uint32_t program(ProgramKind kind, int number, const ProgramBuilder& program, bool active = true,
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
