/*
 * Encodes program files for tests. BlockBuilder packs tagged words and raw data into one block's
 * bytes and prefixes a line-and-length header. ProgramBuilder collects blocks, from calls or from
 * assembler text, and records which 4-byte slot in which block must later hold the offset of which
 * block. blocks() computes those offsets from the final block sizes and patches a copy, so every
 * block must be added before blocks() or program() is called. ProgramFileWriter appends encoded
 * blocks to one code area and records table and label entries. bytes() lays out header, code,
 * tables and labels, and write() puts them on disk, optionally with a hole or cut short.
 */
#include "ProgramFileWriter.h"

#include "ByteView.h"

#include <cctype>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace axtest {
namespace {

// Little-endian, low byte first: 0x1234 is pushed as 34 12.
void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Same order over four bytes: 0x01020304 is pushed as 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

BlockBuilder& BlockBuilder::word(char letter, Operand kind, uint32_t operand, bool indirect) {
    // Tag layout: bits 0-7 hold the letter byte, bit 8 the indirect flag and bits 9-11 the kind,
    // masked to 3 bits. For example, 'X' (0x58) with F32 (6), direct, gives 0x58 | 0xC00 = 0x0C58.
    const uint16_t tag = static_cast<uint16_t>(static_cast<uint8_t>(letter) | (indirect ? 0x100 : 0) |
                                               (static_cast<int>(kind) & 7) << 9);
    putU16(bytes_, tag);
    // Only I16 and U16 take a 2-byte operand. Every other kind, Zero included, gets four bytes.
    if (kind == Operand::I16 || kind == Operand::U16)
        putU16(bytes_, static_cast<uint16_t>(operand));
    else
        putU32(bytes_, operand);
    return *this;
}

BlockBuilder& BlockBuilder::real(char letter, float value) {
    // memcpy carries the float's IEEE bits unchanged, so 1.0f is stored as 0x3F800000.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return word(letter, Operand::F32, bits);
}

// Untagged placeholder data; the structured instructions put zeros here for blocks() to patch.
BlockBuilder& BlockBuilder::u32(uint32_t value) {
    putU32(bytes_, value);
    return *this;
}

// The text is appended with no terminator or length of its own, so it runs to the end of the
// block.
BlockBuilder& BlockBuilder::text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

// Bytes that would fall past the block's end are skipped, so a slot near the end is only partly
// written.
void BlockBuilder::patchU32(size_t at, uint32_t value) {
    for (size_t i = 0; i < 4 && at + i < bytes_.size(); ++i)
        bytes_[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> BlockBuilder::encoded() const {
    std::vector<uint8_t> out;
    putU32(out, (line_ & 0xFFFFFF) | static_cast<uint32_t>(bytes_.size() & 0xFF) << 24);
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    return out;
}

namespace {

// The operands of the control instructions sit right behind their M word
// (a 2-byte tag and a 2-byte code).
constexpr size_t kFirstOperand = 4;
// If carries two placeholders: the next target at byte 4 and the end target at byte 8, right after
// the first u32.
constexpr size_t kSecondOperand = 8;

// Spaces and tabs are trimmed at both ends, but a carriage return only at the back.
std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
        t.remove_suffix(1);
    return t;
}

// The message holds the reason and the whole line in quotes.
[[noreturn]] void unreadable(std::string_view line, const char* why) {
    throw std::invalid_argument(std::string(why) + ": \"" + std::string(line) + "\"");
}

// Reads an unsigned number at t[i]; false when there is no digit.
bool digits(std::string_view t, size_t& i, uint64_t* value) {
    const size_t from = i;
    uint64_t v = 0;
    // Reading stops once v reaches 2^40, which keeps v * 10 within 64 bits; any remaining digits
    // stay unread at t[i]. Reading "123x" from 0 gives 123 with i = 3.
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && v < (1ull << 40))
        v = v * 10 + static_cast<uint64_t>(t[i++] - '0');
    *value = v;
    return i > from;
}

// Words as the assembler writes them, appended to b.
void words(std::string_view line, std::string_view t, BlockBuilder& b) {
    size_t i = 0;
    for (;;) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
            ++i;
        if (i >= t.size())
            return;
        const char letter = t[i++];
        // '#' counts as a letter, so the FOR text "#5" becomes the word '#' with value 5, as For()
        // writes it.
        if (!std::isalpha(static_cast<unsigned char>(letter)) && letter != '#')
            unreadable(line, "not a word");
        uint64_t n = 0;
        // A '#' right after the letter makes an indirect U16 word: "Z#100" becomes Z, 100, with
        // the indirect bit set.
        if (i < t.size() && t[i] == '#') {
            ++i;
            if (!digits(t, i, &n) || n > 0xFFFF)
                unreadable(line, "bad variable");
            b.word(letter, Operand::U16, static_cast<uint32_t>(n), true);
            continue;
        }
        // The span starts before any sign so that stof and stoll see it.
        const size_t from = i;
        if (i < t.size() && (t[i] == '-' || t[i] == '+'))
            ++i;
        const bool whole = digits(t, i, &n);
        bool point = false;
        // A point makes a float even without digits on one side, as in ".5" or "5."; a lone "." or
        // "-." throws.
        if (i < t.size() && t[i] == '.') {
            point = true;
            ++i;
            uint64_t fraction;
            if (!digits(t, i, &fraction) && !whole)
                unreadable(line, "no value");
        } else if (!whole) {
            unreadable(line, "no value");
        }
        const std::string value(t.substr(from, i - from));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        if (point) {
            b.real(letter, std::stof(value));
        } else if ((upper == 'G' || upper == 'M' || upper == 'T') && value[0] != '-' && n <= 0xFFFF) {
            b.word(letter, Operand::U16, static_cast<uint32_t>(n));
        } else {
            // Other letters without a point, such as "X10", become I32 words via integer().
            b.integer(letter, static_cast<int32_t>(std::stoll(value)));
        }
    }
}

} // namespace

ProgramBuilder::ProgramBuilder(std::initializer_list<std::string_view> lines) {
    // Lines are read in order, so each unnumbered line continues from the previous block's line.
    for (std::string_view l : lines)
        text(l);
}

size_t ProgramBuilder::add(const BlockBuilder& b) {
    // The returned index is what slots, fixups and marks refer to. lastLine_ feeds the default
    // line number of the next text line.
    items_.push_back(b);
    lastLine_ = b.line();
    return items_.size() - 1;
}

ProgramBuilder::Open* ProgramBuilder::top(int kind) {
    // Only the innermost open structure is checked. A close whose kind does not match adds its
    // block but resolves nothing.
    return !open_.empty() && open_.back().kind == kind ? &open_.back() : nullptr;
}

ProgramBuilder& ProgramBuilder::block(const BlockBuilder& b) {
    add(b);
    return *this;
}

ProgramBuilder& ProgramBuilder::If(uint32_t line, std::string_view condition) {
    const size_t at = add(BlockBuilder(line).m(500).u32(0).u32(0).text(condition));
    // Kind 0. The first operand is the pending next target, and the second operand is the single
    // end slot that Endif fills.
    open_.push_back({0, at, true, {at, kFirstOperand}, {{at, kSecondOperand}}});
    return *this;
}

ProgramBuilder& ProgramBuilder::Elif(uint32_t line, std::string_view condition) {
    const size_t at = add(BlockBuilder(line).m(501).u32(0).text(condition));
    if (Open* o = top(0)) {
        // The pending next target of the If or the previous Elif is pointed at this Elif. This
        // block's own slot then becomes the pending one.
        if (o->hasNext)
            target(o->next, at);
        o->hasNext = true;
        o->next = {at, kFirstOperand};
    }
    return *this;
}

ProgramBuilder& ProgramBuilder::Else(uint32_t line) {
    const size_t at = add(BlockBuilder(line).m(502));
    if (Open* o = top(0)) {
        // The pending target goes to the Else block. After this, Endif has nothing left pending.
        if (o->hasNext)
            target(o->next, at);
        o->hasNext = false;
    }
    return *this;
}

ProgramBuilder& ProgramBuilder::Endif(uint32_t line) {
    const size_t at = add(BlockBuilder(line).m(503));
    // A last If or Elif without a branch after it keeps next target 0:
    // false goes straight to the end target, this block.
    if (Open* o = top(0)) {
        // Each end slot points at the Endif block itself.
        for (const Slot& s : o->ends)
            target(s, at);
        open_.pop_back();
    }
    return *this;
}

ProgramBuilder& ProgramBuilder::For(uint32_t line, int variable, int start, int end, int step) {
    // M504, then a placeholder at byte 4, then variable, start, end and step as I32 words in that
    // order.
    const size_t at = add(BlockBuilder(line).m(504).u32(0).integer('#', variable).integer('S', start).integer('E', end).integer('D', step));
    open_.push_back({1, at, false, {}, {{at, kFirstOperand}}});
    return *this;
}

ProgramBuilder& ProgramBuilder::Next(uint32_t line) {
    const size_t at = add(BlockBuilder(line).m(505).u32(0));
    if (Open* o = top(1)) {
        // Next jumps back to the For block. The For slot gets at + 1, the block after Next; if
        // Next is last, blocks() maps that index to the total code size.
        target({at, kFirstOperand}, o->item);
        target(o->ends.front(), at + 1);
        open_.pop_back();
    }
    return *this;
}

ProgramBuilder& ProgramBuilder::While(uint32_t line, std::string_view condition) {
    const size_t at = add(BlockBuilder(line).m(506).u32(0).text(condition));
    // Kind 2, with its exit slot at byte 4 like For.
    open_.push_back({2, at, false, {}, {{at, kFirstOperand}}});
    return *this;
}

ProgramBuilder& ProgramBuilder::EndWhile(uint32_t line) {
    const size_t at = add(BlockBuilder(line).m(507).u32(0));
    if (Open* o = top(2)) {
        // Same wiring as Next: back to the While block, with the exit after EndWhile.
        target({at, kFirstOperand}, o->item);
        target(o->ends.front(), at + 1);
        open_.pop_back();
    }
    return *this;
}

ProgramBuilder& ProgramBuilder::mark(const std::string& name) {
    // The index of the next block; marking a name again replaces it. A mark after the last block
    // names the end of the code.
    marks_[name] = items_.size();
    return *this;
}

ProgramBuilder& ProgramBuilder::jump(uint32_t line, const std::string& mark) {
    // The same M507 form as EndWhile, but resolved by name in blocks(), so an unknown mark throws
    // there, not here.
    const size_t at = add(BlockBuilder(line).m(507).u32(0));
    namedJumps_.push_back({{at, kFirstOperand}, mark});
    return *this;
}

ProgramBuilder& ProgramBuilder::label(int number) {
    // Duplicate numbers are all kept and all written.
    labels_.emplace_back(number, items_.size());
    return *this;
}

ProgramBuilder& ProgramBuilder::Goto(uint32_t line, int label) {
    // No fixup is made; the L word carries the label number itself.
    add(BlockBuilder(line).m(510).word('L', Operand::U16, static_cast<uint32_t>(label)));
    return *this;
}

ProgramBuilder& ProgramBuilder::assign(uint32_t line, int variable, std::string_view expression) {
    return assign(line, '#', variable, expression);
}

ProgramBuilder& ProgramBuilder::assign(uint32_t line, char target, int number, std::string_view expression) {
    // M522, then the target as an I32 word, then the expression as raw text.
    add(BlockBuilder(line).m(522).integer(target, number).text(expression));
    return *this;
}

ProgramBuilder& ProgramBuilder::call(uint32_t line, int subProgram) {
    add(BlockBuilder(line).m(98).integer('P', subProgram));
    return *this;
}

ProgramBuilder& ProgramBuilder::macro(uint32_t line, int number, const std::vector<std::pair<char, float>>& arguments) {
    BlockBuilder b(line);
    // G65 with P, then each argument as a float word in the given order.
    b.g(65).integer('P', number);
    for (const auto& [letter, value] : arguments)
        b.real(letter, value);
    add(b);
    return *this;
}

ProgramBuilder& ProgramBuilder::ret(uint32_t line, int mcode) {
    add(BlockBuilder(line).m(mcode));
    return *this;
}

// M513 ends a task; ret() defaults to M99.
ProgramBuilder& ProgramBuilder::endTask(uint32_t line) { return ret(line, 513); }

ProgramBuilder& ProgramBuilder::text(std::string_view source) {
    std::string_view t = trimmed(source);
    uint32_t line = lastLine_ + 1;
    // A line number is read only when N or n is followed by a digit, so "NEXT" stays a keyword.
    // The number is masked to 24 bits, like the block header.
    if (t.size() >= 2 && (t[0] == 'N' || t[0] == 'n') && std::isdigit(static_cast<unsigned char>(t[1]))) {
        size_t i = 1;
        uint64_t n = 0;
        digits(t, i, &n);
        line = static_cast<uint32_t>(n & 0xFFFFFF);
        t = trimmed(t.substr(i));
    }
    size_t k = 0;
    // The keyword is the leading letters, uppercased; "G01 X10" yields "G", which matches no
    // branch.
    while (k < t.size() && std::isalpha(static_cast<unsigned char>(t[k])))
        ++k;
    std::string keyword(t.substr(0, k));
    for (char& c : keyword)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string_view rest = trimmed(t.substr(k));
    auto number = [&](std::string_view v) {
        size_t i = 0;
        uint64_t n = 0;
        // The whole rest must be digits: "GOTO 7" gives 7, while "GOTO 7a" or "GOTO" throws.
        if (!digits(v, i, &n) || i != v.size())
            unreadable(source, "no number");
        return static_cast<int>(n);
    };
    if (keyword == "IF")
        return If(line, rest);
    if (keyword == "ELIF")
        return Elif(line, rest);
    // Keywords that take nothing match only with nothing after them; otherwise the line goes on to
    // the later branches.
    if (keyword == "ELSE" && rest.empty())
        return Else(line);
    if (keyword == "ENDIF" && rest.empty())
        return Endif(line);
    if (keyword == "WHILE")
        return While(line, rest);
    if (keyword == "ENDWHILE" && rest.empty())
        return EndWhile(line);
    if (keyword == "NEXT" && rest.empty())
        return Next(line);
    if (keyword == "GOTO")
        return Goto(line, number(rest));
    if (keyword == "LABEL")
        return label(number(rest));
    if (keyword == "MARK" && !rest.empty())
        return mark(std::string(rest));
    if (keyword == "JUMP" && !rest.empty())
        return jump(line, std::string(rest));
    if (keyword == "FOR") {
        BlockBuilder b(line);
        b.m(504).u32(0);
        // The words follow the placeholder, so "FOR #5 S1 E3 D1" gives the same layout as
        // For(line, 5, 1, 3, 1).
        words(source, rest, b);
        const size_t at = add(b);
        open_.push_back({1, at, false, {}, {{at, kFirstOperand}}});
        return *this;
    }
    // An assignment: a target word, then "=" and the expression.
    if (!t.empty() && (t[0] == '#' || std::isalpha(static_cast<unsigned char>(t[0])))) {
        size_t i = 1;
        uint64_t n = 0;
        // "#5=#5+1" reads 5 and stops at i = 2; "Y3 = 1" skips the spaces to '='. "G01 X10" finds
        // 'X' instead and is read as words. Only spaces are skipped, not tabs.
        if (digits(t, i, &n)) {
            const size_t eq = i;
            while (i < t.size() && t[i] == ' ')
                ++i;
            if (i < t.size() && t[i] == '=' && eq > 1)
                return assign(line, t[0], static_cast<int>(n), trimmed(t.substr(i + 1)));
        }
    }
    // Anything else is read as a plain words block.
    BlockBuilder b(line);
    words(source, t, b);
    add(b);
    return *this;
}

std::vector<BlockBuilder> ProgramBuilder::blocks() const {
    std::vector<BlockBuilder> out = items_;
    // at[k] is the offset of block k: the sum of 4 plus the size of each earlier block. Blocks of
    // 8 and 12 bytes give {0, 12, 28}. Indices past the end clamp to the total size.
    std::vector<uint32_t> at{0};
    for (const BlockBuilder& b : out)
        at.push_back(at.back() + 4 + static_cast<uint32_t>(b.bytes().size()));
    auto offsetOf = [&](size_t item) { return at[std::min(item, out.size())]; };
    // Patching works on the copy, so items_ keeps its zeros and blocks() can be called again.
    // Offsets are relative to the program's first block; add() places the program without shifting
    // them.
    for (const auto& [slot, item] : fixups_)
        out[slot.item].patchU32(slot.at, offsetOf(item));
    // Named jumps are resolved after the fixups; a name with no mark throws std::invalid_argument.
    for (const auto& [slot, name] : namedJumps_) {
        const auto m = marks_.find(name);
        if (m == marks_.end())
            throw std::invalid_argument("no mark \"" + name + "\"");
        out[slot.item].patchU32(slot.at, offsetOf(m->second));
    }
    return out;
}

std::vector<std::pair<int, uint32_t>> ProgramBuilder::labels() const {
    uint32_t end = 0;
    std::vector<uint32_t> at;
    // The same offsets as in blocks(): label addresses are relative to the program's start.
    for (const BlockBuilder& b : items_) {
        at.push_back(end);
        end += 4 + static_cast<uint32_t>(b.bytes().size());
    }
    at.push_back(end);
    std::vector<std::pair<int, uint32_t>> out;
    for (const auto& [number, item] : labels_)
        out.emplace_back(number, at[std::min(item, items_.size())]);
    return out;
}

uint32_t ProgramFileWriter::program(ProgramKind kind, int number, const ProgramBuilder& program, bool active,
                                    bool repeat) {
    const uint32_t start = add(kind, number, program.blocks(), active, repeat);
    for (const auto& [label, address] : program.labels())
        this->label(number, kind, label, address);
    return start;
}

uint32_t ProgramFileWriter::add(ProgramKind kind, int number, const std::vector<BlockBuilder>& blocks, bool active,
                                bool repeat) {
    const uint32_t start = static_cast<uint32_t>(code_.size());
    for (const BlockBuilder& b : blocks) {
        const auto e = b.encoded();
        code_.insert(code_.end(), e.begin(), e.end());
    }
    // The number takes bits 0-9, active bit 10 and repeat bit 11: number 7 with active set gives
    // 0x407.
    const uint32_t word = (static_cast<uint32_t>(number) & 0x3FF) | (active ? 1u << 10 : 0) | (repeat ? 1u << 11 : 0);
    // The third field holds the program's byte length, the code size minus start.
    tables_[static_cast<int>(kind)].push_back({word, start, static_cast<uint32_t>(code_.size()) - start});
    return start;
}

void ProgramFileWriter::label(int ownerNumber, ProgramKind ownerKind, int label, uint32_t address) {
    // The owner number takes 10 bits, the owner kind 6 bits at bit 10 and the label sits unmasked
    // from bit 16. Task 1 with label 7 gives 0x00070001.
    labels_.emplace_back((static_cast<uint32_t>(ownerNumber) & 0x3FF) |
                             (static_cast<uint32_t>(ownerKind) & 0x3F) << 10 | static_cast<uint32_t>(label) << 16,
                         address);
}

uint32_t ProgramFileWriter::rawCode(const std::vector<uint8_t>& bytes) {
    const uint32_t at = static_cast<uint32_t>(code_.size());
    // Raw code joins no table; entry() can point a crafted entry at the returned offset.
    code_.insert(code_.end(), bytes.begin(), bytes.end());
    return at;
}

std::vector<uint8_t> ProgramFileWriter::bytes() const {
    auto count = [&](int k) {
        // A count that is not negative overrides the real number of entries; only the header
        // changes, and the tables below are always written in full.
        return static_cast<uint32_t>(countOverride_[k] >= 0 ? countOverride_[k] : static_cast<int>(tables_[k].size()));
    };
    const uint32_t labels =
        static_cast<uint32_t>(labelCountOverride_ >= 0 ? labelCountOverride_ : static_cast<int>(labels_.size()));
    // The header is zeroed except for three words written through ByteView.
    std::vector<uint8_t> out(528, 0);
    ByteView h(out.data(), out.size());
    // Task, sub-program and macro counts fill bits 0-9, 10-19 and 20-29: counts 1, 2 and 0 give
    // 0x801.
    h.setU32(116, (count(0) & 0x3FF) | (count(1) & 0x3FF) << 10 | (count(2) & 0x3FF) << 20);
    h.setU32(120, (count(3) & 0x3FF) | (count(4) & 0x3FF) << 10 | (labels & 0x3FF) << 20);
    h.setU32(124, codeSizeOverride_ >= 0 ? static_cast<uint32_t>(codeSizeOverride_) : static_cast<uint32_t>(code_.size()));
    // After the header come the code, then the five tables in kind order at 12 bytes per entry,
    // then the labels at 8 bytes each.
    out.insert(out.end(), code_.begin(), code_.end());
    for (const auto& table : tables_)
        for (const Entry& e : table) {
            putU32(out, e.word);
            putU32(out, e.start);
            putU32(out, e.end);
        }
    for (const auto& [word, address] : labels_) {
        putU32(out, word);
        putU32(out, address);
    }
    return out;
}

bool ProgramFileWriter::write(const std::string& path, int64_t limit) const {
    std::vector<uint8_t> all = bytes();
    // The file is created or emptied, with mode 0600.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    // pwrite may write less than asked, so the loop resumes at the new offset. It stops on the
    // first zero or failed write.
    auto writeAt = [&](const uint8_t* p, size_t n, off_t at) {
        while (ok && n > 0) {
            const ssize_t w = ::pwrite(fd, p, n, at);
            if (w <= 0) {
                ok = false;
                break;
            }
            p += w;
            n -= static_cast<size_t>(w);
            at += w;
        }
    };
    // A header code size beyond the real code: the tables go behind a hole.
    const uint64_t realCode = code_.size();
    const uint64_t codeSize = codeSizeOverride_ >= 0 ? static_cast<uint64_t>(codeSizeOverride_) : realCode;
    // Real code of 100 bytes, a code size of 1000 and 40 table bytes give: header and code in
    // bytes 0-627, tables at 1528, file size 1568.
    if (codeSize > realCode) {
        const size_t headAndCode = 528 + realCode;
        writeAt(all.data(), headAndCode, 0);
        writeAt(all.data() + headAndCode, all.size() - headAndCode, static_cast<off_t>(528 + codeSize));
        if (ok && ::ftruncate(fd, static_cast<off_t>(528 + codeSize + (all.size() - headAndCode))) != 0)
            ok = false;
    } else {
        writeAt(all.data(), all.size(), 0);
    }
    // ftruncate can also lengthen the file, filling it with zeros, when limit exceeds the written
    // size.
    if (ok && limit >= 0 && ::ftruncate(fd, limit) != 0)
        ok = false;
    ::close(fd);
    // False if open, any write or either truncate failed.
    return ok;
}

} // namespace axtest
