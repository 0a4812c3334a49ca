/*
 * Loads a compiled program file and serves reads from its code area. LoadProgramFile reads the
 * header, checks code size and table counts, then reads the tables stored after the code area and
 * hands them to the runner only when all of them load. CodeReader maps code offsets to file
 * offsets behind the header and answers reads from a window that pread refills; Attach must come
 * before any read. The word readers above it decode block headers and tagged words, resolve
 * indirect values through variables, and turn a failed read into zeroed bytes with run error
 * -1020.
 */
#include "ProgramFile.h"

#include "ByteView.h"
#include "Evaluator.h"
#include "RunConvert.h"
#include "RunErrors.h"
#include "Runner.h"
#include "Variables.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kadrun {
namespace {

// Reads longer than the window skip it and go straight to the file.
constexpr size_t kWindowBytes = 64 * 1024;

// pread of exactly count bytes, or false.
bool readAt(int fd, uint64_t offset, void* out, size_t count) {
    auto* p = static_cast<uint8_t*>(out);
    while (count > 0) {
        const ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
        // A read interrupted by a signal is retried, not treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means the file ended before count bytes, so a short file fails.
        if (n <= 0)
            return false;
        p += n;
        offset += static_cast<uint64_t>(n);
        count -= static_cast<size_t>(n);
    }
    return true;
}

// Reads count entries of size bytes each at the position; false when short.
template <typename Entry, typename Decode>
bool readTable(int fd, uint64_t& position, int count, size_t size, std::vector<Entry>& out, Decode decode) {
    // Cleared first, so a failed read leaves the table empty.
    out.clear();
    if (count == 0)
        return true;
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * size);
    if (!readAt(fd, position, bytes.data(), bytes.size()))
        return false;
    ByteView v(bytes.data(), bytes.size());
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back(decode(v.sub(static_cast<size_t>(i) * size, size)));
    // Position advances only on success, which keeps the tables back to back in the file.
    position += bytes.size();
    return true;
}

ProgramEntry decodeEntry(ByteView v) { return ProgramEntry{v.u32(0), v.u32(4), v.u32(8)}; }
LabelEntry decodeLabel(ByteView v) { return LabelEntry{v.u32(0), v.u32(4)}; }

// An entry whose code runs past the code area is refused.
bool entriesInside(const std::vector<ProgramEntry>& entries, uint32_t codeSize) {
    return std::all_of(entries.begin(), entries.end(), [&](const ProgramEntry& e) {
        // The sum is taken in 64 bits, so Start 0xFFFFFFF0 with End 0x20 is refused instead of
        // wrapping to 0x10.
        return static_cast<uint64_t>(e.Start) + e.End <= codeSize;
    });
}

} // namespace

// --- CodeReader ---

void CodeReader::Attach(int fd, uint32_t codeSize) {
    fd_ = fd;
    codeSize_ = codeSize;
    windowStart_ = 0;
    windowLength_ = 0;
    // The window is emptied so no bytes of an earlier file can answer a read; its buffer is
    // allocated once and kept.
    if (window_.size() != kWindowBytes)
        window_.assign(kWindowBytes, 0);
}

void CodeReader::Detach() {
    // A negative descriptor makes Read and PeekSlow fail until the next Attach.
    fd_ = -1;
    codeSize_ = 0;
    windowLength_ = 0;
}

bool CodeReader::Read(uint64_t offset, void* out, size_t count) {
    // The bound is written so offset plus count cannot overflow: with a code size of 100, offset
    // 98 and count 4 fails because 4 exceeds 2.
    if (fd_ < 0 || offset > codeSize_ || count > codeSize_ - offset)
        return false;
    if (count == 0)
        return true;
    if (offset >= windowStart_ && offset + count <= windowStart_ + windowLength_) {
        std::memcpy(out, window_.data() + (offset - windowStart_), count);
        return true;
    }
    if (count > window_.size())
        return readAt(fd_, kHeaderSize + offset, out, count);
    // A refill starts at the requested offset, so the wanted bytes sit at the window's front;
    // fewer than count bytes at the end of the file fail.
    if (!Refill(offset) || windowLength_ < count)
        return false;
    std::memcpy(out, window_.data(), count);
    return true;
}

// Loads the window from a code offset: as much of the code area as it holds.
bool CodeReader::Refill(uint64_t offset) {
    // Never past the code area: code size 100000 at offset 90000 loads 10000 bytes.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(window_.size(), codeSize_ - offset));
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd_, window_.data() + got, want - got, static_cast<off_t>(kHeaderSize + offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        // A failed or empty read stops the refill with whatever bytes arrived.
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    // The start moves even when nothing arrived; a length of 0 then makes every later read miss.
    windowStart_ = offset;
    windowLength_ = got;
    return got > 0;
}

const uint8_t* CodeReader::PeekSlow(uint64_t offset, size_t count) {
    // At most 64 bytes; the returned pointer is the window's front and is valid only until the
    // next refill or Attach.
    if (fd_ < 0 || offset > codeSize_ || count > codeSize_ - offset || count > 64)
        return nullptr;
    if (!Refill(offset) || windowLength_ < count)
        return nullptr;
    return window_.data();
}

// --- Loading ---

bool ReadProgramHeader(Runner& r, ProgramHeader& header) {
    const int fd = r.ProgramFd();
    // No open file and a file shorter than its header report the same error.
    if (fd < 0) {
        r.SetRunError(-1020);
        return false;
    }
    uint8_t bytes[kHeaderSize];
    // A file shorter than its header is no program.
    if (!readAt(fd, 0, bytes, sizeof bytes)) {
        r.SetRunError(-1020);
        return false;
    }
    ByteView v(bytes);
    // Three 32-bit fields at fixed header bytes; the table counts are taken from them through the
    // header's accessors.
    header.CountsA = v.u32(116);
    header.CountsB = v.u32(120);
    header.CodeSize = v.u32(124);
    return true;
}

bool LoadProgramFile(Runner& r) {
    ProgramHeader h;
    if (!ReadProgramHeader(r, h))
        return false;
    // Checked in order, each with its own error: code size, at least one task, then the subprogram
    // limit.
    if (h.CodeSize > kMaxCodeSize) {
        r.SetRunError(-1050);
        return false;
    }
    if (h.TaskCount() == 0) {
        r.SetRunError(-1055);
        return false;
    }
    if (h.SubProgramCount() > kMaxSubPrograms) {
        r.SetRunError(-1060);
        return false;
    }
    const int fd = r.ProgramFd();
    // The tables start right after the code area.
    uint64_t position = kHeaderSize + static_cast<uint64_t>(h.CodeSize);
    ProgramTables t;
    struct Step {
        std::vector<ProgramEntry>* table;
        int count;
        int code;
    } steps[] = {{&t.Tasks, h.TaskCount(), -1030},      {&t.SubPrograms, h.SubProgramCount(), -1031},
                 {&t.Macros, h.MacroCount(), -1032},    {&t.MCodes, h.MCodeCount(), -1033},
                 {&t.TCodes, h.TCodeCount(), -1034}};
    // Tables are read in this order, 12 bytes an entry; the first that is short or points outside
    // the code area reports that table's error.
    for (const Step& s : steps) {
        if (!readTable(fd, position, s.count, 12, *s.table, decodeEntry) || !entriesInside(*s.table, h.CodeSize)) {
            r.SetRunError(s.code);
            return false;
        }
    }
    // Labels take 8 bytes an entry and are not checked against the code area.
    if (!readTable(fd, position, h.LabelCount(), 8, t.Labels, decodeLabel)) {
        r.SetRunError(-1040);
        return false;
    }
    // The runner receives header and tables only here, so a failed load never reaches SetProgram.
    r.SetProgram(h, std::move(t));
    return true;
}

// --- Code reads ---

bool ReadCodeBytes(Runner& r, uint32_t offset, uint32_t count, void* out) {
    if (r.Code().Read(offset, out, count))
        return true;
    // The destination is zeroed, so callers that ignore the result read zeros.
    std::memset(out, 0, count);
    r.SetRunError(-1020);
    return false;
}

uint16_t ReadCodeU16(Runner& r, uint32_t offset) {
    uint8_t b[2];
    // Gives 0 when the read fails, with the error already set.
    return ReadCodeBytes(r, offset, 2, b) ? ByteView(b).u16(0) : 0;
}

uint32_t ReadCodeU32(Runner& r, uint32_t offset) {
    uint8_t b[4];
    return ReadCodeBytes(r, offset, 4, b) ? ByteView(b).u32(0) : 0;
}

uint8_t ReadCodeByte(Runner& r, uint32_t offset) {
    uint8_t b = 0;
    ReadCodeBytes(r, offset, 1, &b);
    return b;
}

uint32_t ReadBlockHeader(Runner& r, uint32_t offset, uint32_t* header) {
    uint32_t h = 0;
    // The peeked bytes serve when available; otherwise a checked read sets -1020 on failure.
    if (const uint8_t* p = r.Code().Peek(offset, 4))
        std::memcpy(&h, p, 4);
    else
        h = ReadCodeU32(r, offset);
    if (header)
        *header = h;
    // Advances past the four header bytes even when the read failed.
    return offset + 4;
}

uint32_t ReadWord(Runner& r, uint32_t offset, CodeWord* word) {
    CodeWord w;
    CodeReader& code = r.Code();
    if (const uint8_t* p = code.Peek(offset, 4)) {
        std::memcpy(&w.Tag, p, 2);
        // Kinds 2 and 3 carry a 16-bit operand, four bytes in all; every other kind carries 32
        // bits, six bytes in all.
        if (w.Kind() == 2 || w.Kind() == 3) {
            uint16_t v;
            std::memcpy(&v, p + 2, 2);
            w.Operand = v;
            offset += 4;
        } else if (const uint8_t* q = code.Peek(offset, 6)) {
            std::memcpy(&w.Operand, q + 2, 4);
            offset += 6;
        } else {
            w.Operand = ReadCodeU32(r, offset + 2);
            offset += 6;
        }
    } else {
        w.Tag = ReadCodeU16(r, offset);
        // When not even the tag can be peeked, only the tag is read, but the offset still moves by
        // the word's full size.
        offset += w.Kind() == 2 || w.Kind() == 3 ? 4 : 6;
    }
    if (word)
        *word = w;
    return offset;
}

uint32_t WordValue(Runner& r, const CodeWord& word, bool* isFloat) {
    if (word.Indirect()) {
        int number = word.Operand & 0xFFFF;
        // An indirect word names a variable by its low 16 bits; kind 3 first reads that variable
        // to get the number of the one whose value is returned.
        if (word.Kind() == 3)
            number = GetVarInt(r, number);
        return GetVar(r, number & 0xFFFF, isFloat);
    }
    bool f = false;
    uint32_t v = 0;
    switch (word.Kind()) {
    case 2:
        // Sign-extended, so 0xFFFE becomes -2 (0xFFFFFFFE); kind 3 is taken unsigned.
        v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(word.Operand)));
        break;
    case 3:
        v = word.Operand & 0xFFFF;
        break;
    case 4:
    case 5:
        v = word.Operand;
        break;
    case 6:
        v = word.Operand;
        f = true;
        break;
    // Any other kind yields 0 as an integer.
    default:
        break;
    }
    if (isFloat)
        *isFloat = f;
    return v;
}

int WordValueInt(Runner& r, const CodeWord& word) {
    bool f = false;
    const uint32_t v = WordValue(r, word, &f);
    // A float is rounded through RoundToInt; an integer's bits are read as signed.
    return f ? RoundToInt(BitsToFloat(v)) : static_cast<int32_t>(v);
}

double WordValueReal(Runner& r, const CodeWord& word) {
    bool f = false;
    const uint32_t v = WordValue(r, word, &f);
    // An integer's bits are read as signed, so 0xFFFFFFFF gives -1.0.
    return f ? static_cast<double>(BitsToFloat(v)) : static_cast<double>(static_cast<int32_t>(v));
}

double EvalCodeExpression(Runner& r, uint32_t offset, uint32_t length) {
    // Longer expressions are cut to 1024 bytes; the text is not null-terminated, so its length is
    // passed along.
    if (length > 1024)
        length = 1024;
    char text[1024];
    if (!ReadCodeBytes(r, offset, length, text))
        return 0.0;
    return Evaluate(r, text, static_cast<int>(length), nullptr);
}

// Looks at up to count blocks from offset and returns the axis mask of the first one with a G1
// word followed by axis words, or 0 when none qualifies or a read fails. Only the axes found are
// written to out, so callers preset it.
uint32_t ScanNextLineBlock(Runner& r, uint32_t offset, int count, double out[8]) {
    static constexpr char kLetters[] = "XYZUVWAB";
    for (int b = 0; b < count; ++b) {
        uint32_t header = 0;
        uint32_t at = ReadBlockHeader(r, offset, &header);
        if (r.GetRunError() == -1020)
            return 0;
        const uint32_t end = at + BlockLength(header);
        bool line = false;
        uint32_t mask = 0;
        while (at + 4 <= end) {
            CodeWord w;
            at = ReadWord(r, at, &w);
            if (!line) {
                // Words are tested until a G1 appears; only words after it are collected.
                line = w.Letter() == 'G' && w.Code() == 1;
                continue;
            }
            // The '\0' test keeps strchr from matching the string's terminator.
            if (const char* p = std::strchr(kLetters, w.Letter()); p && w.Letter() != '\0') {
                const int axis = static_cast<int>(p - kLetters);
                mask |= 1u << axis;
                if (out)
                    out[axis] = WordValueReal(r, w);
            }
        }
        if (line && mask)
            return mask;
        offset = end;
    }
    return 0;
}

} // namespace kadrun
