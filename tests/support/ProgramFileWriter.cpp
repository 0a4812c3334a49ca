#include "ProgramFileWriter.h"

#include "ByteView.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace axtest {
namespace {

void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

BlockBuilder& BlockBuilder::word(char letter, Operand kind, uint32_t operand, bool indirect) {
    const uint16_t tag = static_cast<uint16_t>(static_cast<uint8_t>(letter) | (indirect ? 0x100 : 0) |
                                               (static_cast<int>(kind) & 7) << 9);
    putU16(bytes_, tag);
    if (kind == Operand::I16 || kind == Operand::U16)
        putU16(bytes_, static_cast<uint16_t>(operand));
    else
        putU32(bytes_, operand);
    return *this;
}

BlockBuilder& BlockBuilder::real(char letter, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return word(letter, Operand::F32, bits);
}

BlockBuilder& BlockBuilder::u32(uint32_t value) {
    putU32(bytes_, value);
    return *this;
}

BlockBuilder& BlockBuilder::text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    return *this;
}

std::vector<uint8_t> BlockBuilder::encoded() const {
    std::vector<uint8_t> out;
    putU32(out, (line_ & 0xFFFFFF) | static_cast<uint32_t>(bytes_.size() & 0xFF) << 24);
    out.insert(out.end(), bytes_.begin(), bytes_.end());
    return out;
}

uint32_t ProgramFileWriter::add(ProgramKind kind, int number, const std::vector<BlockBuilder>& blocks, bool active,
                                bool repeat) {
    const uint32_t start = static_cast<uint32_t>(code_.size());
    for (const BlockBuilder& b : blocks) {
        const auto e = b.encoded();
        code_.insert(code_.end(), e.begin(), e.end());
    }
    const uint32_t word = (static_cast<uint32_t>(number) & 0x3FF) | (active ? 1u << 10 : 0) | (repeat ? 1u << 11 : 0);
    tables_[static_cast<int>(kind)].push_back({word, start, static_cast<uint32_t>(code_.size()) - start});
    return start;
}

void ProgramFileWriter::label(int ownerNumber, ProgramKind ownerKind, int label, uint32_t address) {
    labels_.emplace_back((static_cast<uint32_t>(ownerNumber) & 0x3FF) |
                             (static_cast<uint32_t>(ownerKind) & 0x3F) << 10 | static_cast<uint32_t>(label) << 16,
                         address);
}

uint32_t ProgramFileWriter::rawCode(const std::vector<uint8_t>& bytes) {
    const uint32_t at = static_cast<uint32_t>(code_.size());
    code_.insert(code_.end(), bytes.begin(), bytes.end());
    return at;
}

std::vector<uint8_t> ProgramFileWriter::bytes() const {
    auto count = [&](int k) {
        return static_cast<uint32_t>(countOverride_[k] >= 0 ? countOverride_[k] : static_cast<int>(tables_[k].size()));
    };
    const uint32_t labels =
        static_cast<uint32_t>(labelCountOverride_ >= 0 ? labelCountOverride_ : static_cast<int>(labels_.size()));
    std::vector<uint8_t> out(528, 0);
    ByteView h(out.data(), out.size());
    h.setU32(116, (count(0) & 0x3FF) | (count(1) & 0x3FF) << 10 | (count(2) & 0x3FF) << 20);
    h.setU32(120, (count(3) & 0x3FF) | (count(4) & 0x3FF) << 10 | (labels & 0x3FF) << 20);
    h.setU32(124, codeSizeOverride_ >= 0 ? static_cast<uint32_t>(codeSizeOverride_) : static_cast<uint32_t>(code_.size()));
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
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
    if (codeSize > realCode) {
        const size_t headAndCode = 528 + realCode;
        writeAt(all.data(), headAndCode, 0);
        writeAt(all.data() + headAndCode, all.size() - headAndCode, static_cast<off_t>(528 + codeSize));
        if (ok && ::ftruncate(fd, static_cast<off_t>(528 + codeSize + (all.size() - headAndCode))) != 0)
            ok = false;
    } else {
        writeAt(all.data(), all.size(), 0);
    }
    if (ok && limit >= 0 && ::ftruncate(fd, limit) != 0)
        ok = false;
    ::close(fd);
    return ok;
}

} // namespace axtest
