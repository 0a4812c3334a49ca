#pragma once
// The compiled program file: its header, its six tables and the code reader
// through which the executor and the handlers read blocks, words and data.
// Fields are decoded little-endian from bytes; the file stays open during a
// run and is read through a buffered window over pread (never mapped: a file
// shortened during a run must not kill the host).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kadrun {

class Runner;

constexpr uint32_t kHeaderSize = 528;
constexpr uint32_t kMaxCodeSize = 409600000;
constexpr int kMaxSubPrograms = 200;

struct ProgramHeader {
    uint32_t CountsA = 0, CountsB = 0, CodeSize = 0;
    int TaskCount() const { return CountsA & 0x3FF; }
    int SubProgramCount() const { return (CountsA >> 10) & 0x3FF; }
    int MacroCount() const { return (CountsA >> 20) & 0x3FF; }
    int MCodeCount() const { return CountsB & 0x3FF; }
    int TCodeCount() const { return (CountsB >> 10) & 0x3FF; }
    int LabelCount() const { return (CountsB >> 20) & 0x3FF; }
};

struct ProgramEntry {
    uint32_t Word = 0, Start = 0, End = 0;
    int Number() const { return Word & 0x3FF; }
    bool Active() const { return Word & (1u << 10); }
    bool Repeat() const { return Word & (1u << 11); }
};

struct LabelEntry {
    uint32_t Word = 0, Address = 0;
    int OwnerNumber() const { return Word & 0x3FF; }
    int OwnerKind() const { return (Word >> 10) & 0x3F; }
    int Label() const { return Word >> 16; }
};

struct ProgramTables {
    std::vector<ProgramEntry> Tasks, SubPrograms, Macros, MCodes, TCodes;
    std::vector<LabelEntry> Labels;
};

// One word of a block.
struct CodeWord {
    uint16_t Tag = 0;
    uint32_t Operand = 0;
    char Letter() const { return static_cast<char>(Tag & 0xFF); }
    bool Indirect() const { return Tag & 0x100; }
    int Kind() const { return (Tag >> 9) & 7; }
    uint16_t Code() const { return static_cast<uint16_t>(Operand); }
};

// Reads the code area of the open program file through a window.
class CodeReader {
public:
    void Attach(int fd, uint32_t codeSize);
    void Detach();
    bool Attached() const { return fd_ >= 0; }
    // Copies count bytes at a code offset; false when any of them lies
    // outside the code area or cannot be read.
    bool Read(uint64_t offset, void* out, size_t count);
    // The count bytes at a code offset inside the window (refilled when
    // needed), or null outside the code area. count is at most 64.
    const uint8_t* Peek(uint64_t offset, size_t count) {
        if (offset >= windowStart_ && offset + count <= windowStart_ + windowLength_)
            return window_.data() + (offset - windowStart_);
        return PeekSlow(offset, count);
    }

private:
    const uint8_t* PeekSlow(uint64_t offset, size_t count);
    bool Refill(uint64_t offset);

    int fd_ = -1;
    uint32_t codeSize_ = 0;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
    size_t windowLength_ = 0;
};

// The file steps of a program load (header, limits, tables); false with the
// error raised. The caller closes the file on failure.
bool LoadProgramFile(Runner& r);
bool ReadProgramHeader(Runner& r, ProgramHeader& header);

// Code reads (offsets from the start of the code area). A read outside the
// code area raises -1020 and gives 0.
uint16_t ReadCodeU16(Runner& r, uint32_t offset);
uint32_t ReadCodeU32(Runner& r, uint32_t offset);
bool ReadCodeBytes(Runner& r, uint32_t offset, uint32_t count, void* out);
uint8_t ReadCodeByte(Runner& r, uint32_t offset);
uint32_t ReadBlockHeader(Runner& r, uint32_t offset, uint32_t* header);
uint32_t ReadWord(Runner& r, uint32_t offset, CodeWord* word);
uint32_t WordValue(Runner& r, const CodeWord& word, bool* isFloat);
int WordValueInt(Runner& r, const CodeWord& word);
double WordValueReal(Runner& r, const CodeWord& word);
double EvalCodeExpression(Runner& r, uint32_t offset, uint32_t length);
uint32_t ScanNextLineBlock(Runner& r, uint32_t offset, int count, double out[8]);
inline double ZeroReal() { return 0.0; }

inline uint32_t BlockLine(uint32_t header) { return header & 0xFFFFFF; }
inline uint32_t BlockLength(uint32_t header) { return header >> 24; }

} // namespace kadrun
