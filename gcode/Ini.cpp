/*
 * Reads and writes a settings file of sections and key=value lines, with typed, list, byte and
 * section helpers layered over plain text reads and writes. Reads go through Doc, which loads the
 * file once and builds a hash index of section/key pairs that Lookup probes. Every write goes
 * through Change, which loads the file afresh, applies one edit, saves, and drops the cached
 * document so the next read reloads it. Buffer-filling calls follow the profile-function layout:
 * NUL-separated strings ended by one extra NUL. IniStreamReader walks the same file line by line
 * through stdio, while TextString and the free functions provide the splitting and conversion
 * these calls use.
 */
#include "Ini.h"

#include "IniDocument.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace kadrun {

// HasKey treats a value equal to this text as absent.
const char KeyProbeDefault[] = "{6F1C2A4E-93B7-4D85-A0E2-5B7C9D13F048}";
static_assert(sizeof KeyProbeDefault == 39);

namespace {

// Settings files are small; a larger file reads as absent.
constexpr uint64_t kMaxIniBytes = 16u << 20;
// Typed reads look at no more than 64 characters of a value, which leaves the 65th byte of their
// buffer for the NUL.
constexpr size_t kTypedChars = 64;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimView(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A value as the profile functions give it: blanks off, one pair of quotes off.
std::string_view profileValue(std::string_view v) {
    v = trimView(v);
    // Quotes are removed only when both ends carry the same quote character: 'abc' becomes abc,
    // but "abc' stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

bool sameNoCase(std::string_view a, std::string_view b) { return ini::sameName(a, b); }

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int digitIn(char c, int radix) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'z')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'Z')
        d = c - 'A' + 10;
    // A letter or digit beyond the radix ends the number: '9' in radix 8 gives −1.
    return d >= 0 && d < radix ? d : -1;
}

// strtoul as on a 32-bit system: white space, a sign, an optional 0x for
// radix 16, digits; an overflow saturates to 0xFFFFFFFF; a minus negates.
uint32_t textToU32(const char* text, int radix) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The 0x is skipped only when a hex digit follows it, so "0x" parses its '0' and stops at 'x',
    // giving 0.
    if (radix == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitIn(p[2], 16) >= 0)
        p += 2;
    uint64_t v = 0;
    bool overflow = false;
    for (int d; (d = digitIn(*p, radix)) >= 0; ++p) {
        v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        // The value saturates but the remaining digits are still consumed.
        if (v > 0xFFFFFFFFull) {
            overflow = true;
            v = 0xFFFFFFFFull;
        }
    }
    if (overflow)
        return 0xFFFFFFFFu;
    const uint32_t u = static_cast<uint32_t>(v);
    // A minus negates modulo 2^32, so "-1" gives 0xFFFFFFFF. An overflow ignores the sign, so
    // "-99999999999" also gives 0xFFFFFFFF.
    return negative ? 0u - u : u;
}

std::string format32(const char* fmt, uint32_t v) {
    char buf[65] = {};
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string uintText(uint32_t value, int radix) {
    // Any radix other than 2, 8 or 16 writes decimal. Binary goes through BinaryText, and the
    // other radixes go through printf.
    switch (RadixOrDecimal(radix)) {
    case 2: {
        char buf[65] = {};
        BinaryText(value, buf, 64);
        return buf;
    }
    case 8:
        return format32("%o", value);
    case 16:
        return format32("%X", value);
    default:
        return format32("%u", value);
    }
}

std::string realText(double value, int precision) {
    char fmt[16];
    // Precision is capped at 99 decimals, and zero or a negative precision falls back to %f's six
    // decimals.
    if (precision > 0)
        std::snprintf(fmt, sizeof fmt, "%%.%df", precision > 99 ? 99 : precision);
    else
        std::snprintf(fmt, sizeof fmt, "%%f");
    char buf[65] = {};
    const int n = std::snprintf(buf, sizeof buf, fmt, value);
    // A value whose fixed text would not fit the 64 characters a read
    // looks at is written in its shortest exact form instead.
    if (n < 0 || n > 64)
        std::snprintf(buf, sizeof buf, "%.17g", value);
    return buf;
}

// Copies a double-NUL list into a caller's buffer as the profile functions
// do: the whole list when it fits, else as much as fits with two NULs, and
// the count without the final NUL (size - 2 when cut).
int copyList(const std::string& list, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    const size_t total = list.size(); // every string with its NUL, not the final one
    // Fits when the strings plus the final NUL fit. Example: list "a\0b\0" (4 bytes) with size 5
    // copies all and returns 4. With size 4 it keeps "a\0", adds two NULs and returns 2.
    if (total + 1 <= static_cast<size_t>(size)) {
        std::memcpy(buffer, list.data(), total);
        buffer[total] = '\0';
        return static_cast<int>(total);
    }
    // A buffer of one byte can only hold an empty list.
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    const size_t n = static_cast<size_t>(size) - 2;
    std::memcpy(buffer, list.data(), n);
    buffer[n] = '\0';
    buffer[n + 1] = '\0';
    return static_cast<int>(n);
}

std::vector<std::string> listItems(const std::string& list) {
    std::vector<std::string> out;
    for (size_t at = 0; at < list.size();) {
        const size_t end = list.find('\0', at);
        // An empty string or a missing terminator ends the walk. As a result, "a\0b" yields only
        // "a", and nothing after an empty item is returned.
        if (end == at || end == std::string::npos)
            break;
        out.emplace_back(list, at, end - at);
        at = end + 1;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- IniFile

IniFile::IniFile() = default;

IniFile::IniFile(const char* path) { SetPath(path); }

IniFile::~IniFile() = default;

void IniFile::SetPath(const char* path) {
    // Dropping doc_ makes the next read load the new path.
    if (path)
        path_ = path;
    else
        path_.clear();
    doc_.reset();
}

// A null buffer returns the path length without its NUL. Otherwise the count of bytes copied is
// returned, which includes the NUL when the whole path fits.
int IniFile::GetPath(char* buffer, int size) const {
    if (!buffer)
        return static_cast<int>(path_.size());
    if (size <= 0)
        return 0;
    const size_t n = std::min(path_.size() + 1, static_cast<size_t>(size));
    std::memcpy(buffer, path_.c_str(), n);
    return static_cast<int>(n);
}

namespace {
// FNV-1a over the lower-case section and a NUL, then the lower-case key.
uint64_t hashMore(uint64_t h, std::string_view text) {
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Only ASCII letters are folded, so names differing just in ASCII case hash alike and then
        // rely on sameName to match.
        h ^= c >= 'A' && c <= 'Z' ? c + 32u : c;
        h *= 1099511628211ull;
    }
    return h;
}

uint64_t sectionHash(std::string_view section) {
    // Multiplying once more is the same step as hashing a NUL byte, since XOR with 0 changes
    // nothing. This keeps section "ab" with key "c" apart from section "a" with key "bc".
    return hashMore(1469598103934665603ull, section) * 1099511628211ull; // the NUL
}
} // namespace

const ini::Document& IniFile::Doc() {
    if (!doc_) {
        // An empty path gives an empty document without touching the disk.
        doc_ = std::make_unique<ini::Document>(path_.empty() ? ini::Document()
                                                             : ini::Document::load(path_, kMaxIniBytes));
        // One pass over the lines, so each lookup is one hash probe; the
        // first entry of a name wins, as the engine's own lookup has it.
        size_t entries = 0;
        for (size_t i = 0; i < doc_->lineCount(); ++i)
            entries += doc_->kind(i) == ini::Document::Kind::Entry;
        // The table size is a power of two, at least 16, and at least twice the number of entries.
        // A probe therefore always reaches an empty slot, and masking with slots − 1 wraps the
        // index. With 20 entries it grows 16→32→64, because 32 < 40.
        size_t slots = 16;
        while (slots < 2 * entries)
            slots *= 2;
        index_.assign(slots, Slot{0, 0, 0});
        size_t section = 0;
        uint64_t sectionH = 0;
        // Entries before the first section line are not indexed, so Lookup never finds them.
        bool inSection = false;
        for (size_t i = 0; i < doc_->lineCount(); ++i) {
            const auto kind = doc_->kind(i);
            if (kind == ini::Document::Kind::Section) {
                section = i;
                sectionH = sectionHash(doc_->name(i));
                inSection = true;
            } else if (inSection && kind == ini::Document::Kind::Entry) {
                const uint64_t h = hashMore(sectionH, doc_->name(i));
                // Linear probing: a collision moves to the next slot, wrapping at the end of the
                // table.
                for (size_t at = h & (slots - 1);; at = (at + 1) & (slots - 1)) {
                    Slot& slot = index_[at];
                    if (slot.entry == 0) {
                        slot = Slot{h, static_cast<uint32_t>(section), static_cast<uint32_t>(i)};
                        break;
                    }
                    // The first entry of a name wins.
                    if (slot.hash == h && ini::sameName(doc_->name(slot.section), doc_->name(section)) &&
                        ini::sameName(doc_->name(slot.entry), doc_->name(i)))
                        break;
                }
            }
        }
    }
    return *doc_;
}

// Returns the profile value of the first matching entry as a view into the cached document. The
// view stays valid until a write or SetPath drops that document.
std::optional<std::string_view> IniFile::Lookup(std::string_view section, std::string_view key) {
    const ini::Document& d = Doc();
    if (index_.empty())
        return std::nullopt;
    // Loaders read one section's keys in a row: its hash is kept.
    if (!haveLastSection_ || section != lastSection_) {
        haveLastSection_ = true;
        lastSection_.assign(section);
        lastSectionHash_ = sectionHash(section);
    }
    const uint64_t h = hashMore(lastSectionHash_, key);
    const size_t mask = index_.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
        const Slot& slot = index_[at];
        // An empty slot ends the probe chain, so the key is absent.
        if (slot.entry == 0)
            return std::nullopt;
        // Equal hashes alone do not prove a match; both names are compared case-insensitively as
        // well.
        if (slot.hash == h && ini::sameName(d.name(slot.section), section) && ini::sameName(d.name(slot.entry), key))
            return profileValue(d.entryValue(slot.entry));
    }
}

template <typename F>
int IniFile::Change(F change) {
    if (path_.empty())
        return 0;
    ini::LoadStatus status = ini::LoadStatus::Missing;
    // Editing a fresh load rather than the cached document keeps any changes made to the file
    // since it was last read. A missing file leaves an empty document, so the first write creates
    // the file.
    auto fresh = std::make_unique<ini::Document>(ini::Document::load(path_, kMaxIniBytes, &status));
    // A file over kMaxIniBytes loads as empty, so it is refused rather than saved over with that
    // empty document.
    if (status == ini::LoadStatus::TooLarge)
        return 0;
    change(*fresh);
    if (!fresh->save(path_))
        return 0;
    // Read again as written, so that the next lookups see exactly the file.
    doc_.reset();
    return 1;
}

// A null section or key skips the lookup and yields def. A null def yields empty text.
std::unique_ptr<char[]> IniFile::ReadTextAlloc(const char* section, const char* key, const char* def) {
    std::string value;
    if (section && key) {
        const auto v = Lookup(section, key);
        value = v ? std::string(*v) : std::string(def ? def : "");
    } else if (def) {
        value = def;
    }
    auto out = std::make_unique<char[]>(value.size() + 1);
    std::memcpy(out.get(), value.c_str(), value.size() + 1);
    return out;
}

// A null buffer returns the full length. Otherwise at most size − 1 characters are copied and
// terminated, and min(length, size) is returned: a 10-character value with size 4 gives "abc" and
// returns 4.
int IniFile::ReadText(const char* section, const char* key, char* buffer, int size, const char* def) {
    const auto text = ReadTextAlloc(section, key, def);
    const size_t len = std::strlen(text.get());
    if (!buffer)
        return static_cast<int>(len);
    if (size <= 0)
        return 0;
    const size_t n = std::min(len, static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.get(), n);
    buffer[n] = '\0';
    return static_cast<int>(std::min(len, static_cast<size_t>(size)));
}

std::string IniFile::ReadText(const char* section, const char* key, const char* def) {
    if (section && key)
        if (const auto v = Lookup(section, key))
            return std::string(*v);
    return def ? def : "";
}

int IniFile::WriteText(const char* section, const char* key, const char* value) {
    // A null value writes an empty one, and an empty section or key name is rejected.
    if (!section || !key)
        return 0;
    const std::string v = value ? value : "";
    // A line end would make lines of its own, a "]" or "=" a different name.
    if (v.find_first_of("\r\n") != std::string::npos ||
        std::string_view(section).find_first_of("]\r\n") != std::string_view::npos ||
        std::string_view(key).find_first_of("=\r\n") != std::string_view::npos || !*section || !*key)
        return 0;
    return Change([&](ini::Document& d) { d.set(section, key, v); });
}

int IniFile::AppendText(const char* section, const char* key, const char* text) {
    if (!text)
        return 0;
    // Read and write are two separate steps, so a missing key is created holding only text.
    const std::string joined = ReadText(section, key, "") + text;
    return WriteText(section, key, joined.c_str());
}

int IniFile::ReadList(const char* section, const char* key, char* buffer, int size, const char* delimiter,
                      bool trim) {
    if (!section || !key)
        return 0;
    const std::string value = ReadText(section, key, "");
    if (value.empty())
        return 0;
    // With no buffer, the split goes into scratch space large enough for the whole value, so the
    // returned byte count is the size a caller needs.
    if (!buffer) {
        std::vector<char> scratch(value.size() + 3);
        return SplitList(value.c_str(), scratch.data(), static_cast<int>(value.size() + 2), delimiter, trim);
    }
    return SplitList(value.c_str(), buffer, size, delimiter, trim);
}

int IniFile::ReadListToArray(const char* section, const char* key, std::vector<std::string>& array,
                             const char* delimiter) {
    array.clear();
    if (!section || !key)
        return 0;
    const auto v = Lookup(section, key);
    if (!v || v->empty())
        return 0;
    // SplitList with trimming into a buffer that always has room: each
    // non-empty trimmed piece, in order. A NUL ends the value as it ends a C text.
    std::string_view all = v->substr(0, std::min(v->size(), v->find('\0')));
    // An empty delimiter keeps the whole value, untrimmed, as one item.
    if (delimiter && !*delimiter) {
        array.emplace_back(all);
        return 1;
    }
    const std::string_view d = delimiter ? delimiter : ",";
    // A trailing delimiter leaves an empty last piece, which is dropped along with blank ones: "a,
    // ,b," gives ["a","b"].
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find(d, at);
        if (end == std::string_view::npos)
            end = all.size();
        const std::string_view piece = trimView(all.substr(at, end - at));
        if (!piece.empty())
            array.emplace_back(piece);
        if (end == all.size())
            break;
        at = end + d.size();
    }
    return static_cast<int>(array.size());
}

int IniFile::WriteList(const char* section, const char* key, const std::vector<std::string>* array, int count,
                       const char* delimiter) {
    if (!array)
        return 0;
    const char* d = delimiter && *delimiter ? delimiter : ",";
    size_t n = array->size();
    // A negative count, or one beyond the array size, writes every item; count 2 of 5 joins just
    // the first two.
    if (count >= 0 && static_cast<size_t>(count) < n)
        n = static_cast<size_t>(count);
    std::string joined;
    for (size_t i = 0; i < n; ++i) {
        if (i)
            joined += d;
        joined += (*array)[i];
    }
    return WriteText(section, key, joined.c_str());
}

// Returns false for a missing value and for an empty one, so "key=" makes every typed read return
// its default.
bool IniFile::TypedValue(const char* section, const char* key, char (&text)[65]) {
    text[0] = '\0';
    if (!section || !key)
        return false;
    const auto v = Lookup(section, key);
    if (!v)
        return false;
    // The C conversions stop at a NUL, as they would in the 65-byte buffer.
    size_t n = 0;
    while (n < kTypedChars && n < v->size() && (*v)[n] != '\0') {
        text[n] = (*v)[n];
        ++n;
    }
    text[n] = '\0';
    return n > 0;
}

int IniFile::ReadInt(const char* section, const char* key, int def, int radix) {
    char v[65];
    // The text is parsed as unsigned and converted, so both "-5" and "4294967291" read as −5.
    return TypedValue(section, key, v) ? static_cast<int>(textToU32(v, RadixOrDecimal(radix))) : def;
}

uint32_t IniFile::ReadUInt(const char* section, const char* key, uint32_t def, int radix) {
    char v[65];
    return TypedValue(section, key, v) ? textToU32(v, RadixOrDecimal(radix)) : def;
}

bool IniFile::ReadBool(const char* section, const char* key, bool def) {
    char v[65];
    return TypedValue(section, key, v) ? TextToBool(v, def) : def;
}

double IniFile::ReadReal(const char* section, const char* key, double def) {
    char v[65];
    // Text that is not a number reads as 0.0, not as def.
    return TypedValue(section, key, v) ? std::strtod(v, nullptr) : def;
}

char IniFile::ReadChar(const char* section, const char* key, char def) {
    char v[65];
    return TypedValue(section, key, v) ? v[0] : def;
}

int IniFile::WriteInt(const char* section, const char* key, int value, int radix) {
    const int r = RadixOrDecimal(radix);
    // A non-decimal radix writes the unsigned bit pattern: −1 in radix 16 is written as
    // "FFFFFFFF", which ReadInt in radix 16 reads back as −1.
    if (r != 10)
        return WriteText(section, key, uintText(static_cast<uint32_t>(value), r).c_str());
    char buf[65] = {};
    std::snprintf(buf, sizeof buf, "%d", value);
    return WriteText(section, key, buf);
}

int IniFile::WriteUInt(const char* section, const char* key, uint32_t value, int radix) {
    return WriteText(section, key, uintText(value, radix).c_str());
}

int IniFile::WriteReal(const char* section, const char* key, double value, int precision) {
    return WriteText(section, key, realText(value, precision).c_str());
}

int IniFile::WriteBool(const char* section, const char* key, bool flag) {
    return WriteText(section, key, flag ? "1" : "0");
}

int IniFile::WriteChar(const char* section, const char* key, char c) {
    const char text[2] = {c, '\0'};
    return WriteText(section, key, text);
}

int IniFile::AddInt(const char* section, const char* key, int increment, int radix) {
    // The addition is done unsigned so that an overflow wraps. A missing key starts from 0.
    const uint32_t sum = static_cast<uint32_t>(ReadInt(section, key, 0, radix)) + static_cast<uint32_t>(increment);
    return WriteInt(section, key, static_cast<int>(sum), radix);
}

int IniFile::AddUInt(const char* section, const char* key, uint32_t increment, int radix) {
    return WriteUInt(section, key, ReadUInt(section, key, 0, radix) + increment, radix);
}

int IniFile::AddReal(const char* section, const char* key, double increment, int precision) {
    return WriteReal(section, key, ReadReal(section, key, 0.0) + increment, precision);
}

int IniFile::ToggleBool(const char* section, const char* key) {
    // A missing key reads as false, so the first toggle writes "1".
    return WriteBool(section, key, !ReadBool(section, key, false));
}

int IniFile::ReadBytes(const char* section, const char* key, void* buffer, int size, int offset) {
    const std::string v = ReadText(section, key, "");
    // The value is read as pairs of hex digits. An odd last digit is ignored, and offset counts
    // bytes, not characters.
    const size_t n = v.size() / 2;
    if (offset < 0 || static_cast<size_t>(offset) >= n)
        return 0;
    // Any non-hex character rejects the whole value.
    for (char c : v)
        if (hexDigit(c) < 0)
            return 0;
    const size_t available = n - static_cast<size_t>(offset);
    // With no buffer, returns how many bytes remain from offset. Example: "0A1B2C" with offset 1
    // gives 2, and a buffer then receives 0x1B, 0x2C.
    if (!buffer)
        return static_cast<int>(available);
    if (size <= 0)
        return 0;
    const size_t count = std::min(available, static_cast<size_t>(size));
    auto* out = static_cast<uint8_t*>(buffer);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 2 * (static_cast<size_t>(offset) + i);
        out[i] = static_cast<uint8_t>(hexDigit(v[at]) << 4 | hexDigit(v[at + 1]));
    }
    return static_cast<int>(count);
}

namespace {
std::string hexText(const void* bytes, int count) {
    // Each byte becomes two upper-case digits, high nibble first.
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (int i = 0; i < count; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}
} // namespace

int IniFile::WriteBytes(const char* section, const char* key, const void* bytes, int count) {
    if (!bytes)
        return 0;
    return WriteText(section, key, hexText(bytes, count).c_str());
}

int IniFile::AppendBytes(const char* section, const char* key, const void* bytes, int count) {
    if (!bytes)
        return 0;
    return AppendText(section, key, hexText(bytes, count).c_str());
}

IniPoint IniFile::ReadPoint(const char* section, const char* key, IniPoint def) {
    IniPoint p{};
    // The struct is stored as its raw bytes, so the text follows IniPoint's memory layout. Only a
    // value holding at least sizeof p bytes is accepted.
    return ReadBytes(section, key, &p, sizeof p, 0) == static_cast<int>(sizeof p) ? p : def;
}

IniRect IniFile::ReadRect(const char* section, const char* key, IniRect def) {
    IniRect r{};
    return ReadBytes(section, key, &r, sizeof r, 0) == static_cast<int>(sizeof r) ? r : def;
}

int IniFile::WritePoint(const char* section, const char* key, IniPoint value) {
    return WriteBytes(section, key, &value, sizeof value);
}

int IniFile::WriteRect(const char* section, const char* key, IniRect value) {
    return WriteBytes(section, key, &value, sizeof value);
}

// Every header with a matching name contributes its entries. Repeated sections are therefore
// merged in file order, whereas Lookup keeps only the first match.
std::string IniFile::SectionLinesList(const char* section) {
    std::string list;
    const ini::Document& d = Doc();
    bool in = false;
    for (size_t i = 0; i < d.lineCount(); ++i) {
        const auto kind = d.kind(i);
        // Lines that are neither section headers nor entries are skipped.
        if (kind == ini::Document::Kind::Section) {
            in = sameNoCase(d.name(i), section);
        } else if (in && kind == ini::Document::Kind::Entry) {
            list += d.name(i);
            list += '=';
            list += profileValue(d.entryValue(i));
            list += '\0';
        }
    }
    return list;
}

std::string IniFile::SectionNamesList() {
    std::string list;
    const ini::Document& d = Doc();
    // A section that appears more than once is listed once per header.
    for (size_t i = 0; i < d.lineCount(); ++i)
        if (d.kind(i) == ini::Document::Kind::Section) {
            list += d.name(i);
            list += '\0';
        }
    return list;
}

int IniFile::ReadSectionLines(const char* section, char* buffer, int size) {
    if (!section)
        return 0;
    const std::string list = SectionLinesList(section);
    if (!buffer)
        return static_cast<int>(list.size()) + 2;
    return copyList(list, buffer, size);
}

int IniFile::ReadSectionLines(const char* section, std::vector<std::string>& array) {
    if (!section)
        return 0;
    // Items are appended without clearing the array, so the returned count includes any items it
    // already held.
    for (const std::string& s : listItems(SectionLinesList(section)))
        array.push_back(s);
    return static_cast<int>(array.size());
}

namespace {
// Key names of "key=value" lines: text before the first '=', trimmed.
std::vector<std::string> keyNamesOf(const std::string& lines) {
    std::vector<std::string> names;
    for (const std::string& line : listItems(lines)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0)
            continue;
        // Lines without a name before '=' yield no key.
        names.emplace_back(trimView(std::string_view(line).substr(0, eq)));
    }
    return names;
}
} // namespace

int IniFile::ReadKeyNames(const char* section, char* buffer, int size) {
    if (!section)
        return 0;
    const std::vector<std::string> names = keyNamesOf(SectionLinesList(section));
    if (!buffer) {
        // Each name with its NUL, plus the NUL that ends the list.
        size_t need = 1;
        for (const std::string& n : names)
            need += n.size() + 1;
        return static_cast<int>(need);
    }
    if (size <= 0)
        return 0;
    size_t used = 0;
    for (const std::string& n : names) {
        // One byte stays for the NUL that ends the list.
        const size_t room = static_cast<size_t>(size) - 1 - used;
        // Names are cut to fit, and the walk stops when fewer than two bytes remain. Example: size
        // 6 with "abc","de" stores "abc\0\0" and returns 4.
        if (room < 2)
            break;
        const size_t len = std::min(n.size(), room - 1);
        std::memcpy(buffer + used, n.data(), len);
        buffer[used + len] = '\0';
        used += len + 1;
    }
    buffer[used] = '\0';
    return static_cast<int>(used);
}

int IniFile::ReadKeyNames(const char* section, std::vector<std::string>& array) {
    if (!section)
        return 0;
    for (std::string& n : keyNamesOf(SectionLinesList(section)))
        array.push_back(std::move(n));
    return static_cast<int>(array.size());
}

int IniFile::ReadSectionNames(char* buffer, int size) {
    const std::string list = SectionNamesList();
    if (!buffer)
        return static_cast<int>(list.size()) + 2;
    return copyList(list, buffer, size);
}

int IniFile::ReadSectionNames(std::vector<std::string>& array) {
    for (const std::string& s : listItems(SectionNamesList()))
        array.push_back(s);
    return static_cast<int>(array.size());
}

int IniFile::RemoveSection(const char* section) {
    if (!section)
        return 0;
    return Change([&](ini::Document& d) { d.removeSection(section); });
}

int IniFile::RemoveKey(const char* section, const char* key) {
    if (!section || !key)
        return 0;
    return Change([&](ini::Document& d) { d.removeKey(section, key); });
}

bool IniFile::HasSection(const char* section) {
    if (!section)
        return false;
    struct Probe {
        const char* wanted;
        bool found;
    } probe{section, false};
    // The extra NUL gives the list the double-NUL end that ForEachInList stops at; an empty list
    // is then a single NUL.
    const std::string list = SectionNamesList() + '\0';
    ForEachInList(
        list.c_str(),
        [](const char* item, void* ctx) {
            auto* p = static_cast<Probe*>(ctx);
            if (sameNoCase(item, p->wanted)) {
                p->found = true;
                // Returning 0 stops the walk at the first match.
                return 0;
            }
            return 1;
        },
        &probe);
    return probe.found;
}

bool IniFile::HasKey(const char* section, const char* key) {
    if (!section || !key)
        return false;
    // A present key reads as its own value, never as the probe default.
    const auto v = Lookup(section, key);
    return v.has_value() && *v != KeyProbeDefault;
}

int IniFile::CopySectionTo(const char* source, const char* target, bool refuseIfPresent) {
    // Copying a section onto itself (names compared case-insensitively) is refused, as is copying
    // a source that does not exist.
    if (!source || !target || sameNoCase(source, target) || !HasSection(source))
        return 0;
    if (refuseIfPresent && HasSection(target))
        return 0;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& line : listItems(SectionLinesList(source))) {
        const size_t eq = line.find('=');
        // Every line from SectionLinesList contains an '=', so the split always finds one.
        entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return Change([&](ini::Document& d) {
        // Removing the target first drops its old keys. The value check below keeps only the first
        // of any repeated key, as lookups do.
        d.removeSection(target);
        // An empty source still makes the target section.
        if (entries.empty())
            d.addSection(target);
        for (const auto& [k, v] : entries)
            if (!d.value(target, k))
                d.set(target, k, v);
    });
}

int IniFile::CopyKeyTo(const char* sourceSection, const char* sourceKey, const char* targetSection,
                       const char* targetKey, bool refuseIfPresent) {
    if (!sourceSection || !sourceKey || !targetSection || !targetKey)
        return 0;
    if (sameNoCase(sourceSection, targetSection) && sameNoCase(sourceKey, targetKey))
        return 0;
    if (!HasKey(sourceSection, sourceKey))
        return 0;
    if (refuseIfPresent && HasKey(targetSection, targetKey))
        return 0;
    // The copied text is the profile value, so surrounding quotes and blanks are not carried over.
    return WriteText(targetSection, targetKey, ReadText(sourceSection, sourceKey, "").c_str());
}

int IniFile::MoveSectionTo(const char* source, const char* target, bool refuseIfPresent) {
    // The source is removed only after the copy succeeds.
    return CopySectionTo(source, target, refuseIfPresent) && RemoveSection(source) ? 1 : 0;
}

int IniFile::MoveKeyTo(const char* sourceSection, const char* sourceKey, const char* targetSection,
                       const char* targetKey, bool refuseIfPresent) {
    return CopyKeyTo(sourceSection, sourceKey, targetSection, targetKey, refuseIfPresent) &&
                   RemoveKey(sourceSection, sourceKey)
               ? 1
               : 0;
}

// ---------------------------------------------------------- IniStreamReader

namespace {
constexpr int kLineChars = 2047;

// One line of at most 2047 characters (a longer one comes in pieces).
bool readLine(std::FILE* f, std::string& line) {
    char buf[kLineChars + 1];
    if (!std::fgets(buf, sizeof buf, f))
        return false;
    line = buf;
    return true;
}

size_t leadingBlanks(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}
} // namespace

IniStreamReader::IniStreamReader() = default;

IniStreamReader::IniStreamReader(const char* path) : IniFile(path) {}

IniStreamReader::~IniStreamReader() { Close(); }

bool IniStreamReader::Open() {
    Close();
    if (path_.empty())
        return false;
    // The 'e' flag asks for the descriptor to close on exec where the C library supports it.
    file_ = std::fopen(path_.c_str(), "re");
    return file_ != nullptr;
}

int IniStreamReader::Close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    return 1;
}

// Skips lines until one that starts, after blanks, with '['. The name is the untrimmed text up to
// the first ']': "  [Axis X] ; c" gives "Axis X".
bool IniStreamReader::NextSectionName(char* buffer, int size) {
    if (!file_ || !buffer || size <= 0)
        return false;
    std::string line;
    while (!std::feof(file_)) {
        if (!readLine(file_, line))
            return false;
        const std::string_view t = std::string_view(line).substr(leadingBlanks(line));
        if (t.empty() || t.front() != '[')
            continue;
        const size_t close = t.find(']');
        // A header without ']', or a name that does not fit the buffer, ends the search with false
        // instead of being skipped.
        if (close == std::string_view::npos || close - 1 > static_cast<size_t>(size) - 1)
            return false;
        std::memcpy(buffer, t.data() + 1, close - 1);
        buffer[close - 1] = '\0';
        return true;
    }
    return false;
}

bool IniStreamReader::IsSectionHeader(const char* text) const {
    // Needs an open file even though only text is inspected.
    if (!file_ || !text)
        return false;
    const std::string s(text);
    const std::string_view t = std::string_view(s).substr(leadingBlanks(s));
    return !t.empty() && t.front() == '[' && t.find(']', 1) != std::string_view::npos;
}

// Rewinds and compares trimmed names exactly, so unlike IniFile's lookups the match here is
// case-sensitive.
bool IniStreamReader::SeekSection(const char* name) {
    if (!file_ || !name)
        return false;
    const std::string wanted(trimView(name));
    std::rewind(file_);
    char found[2048];
    while (!std::feof(file_)) {
        if (!NextSectionName(found, sizeof found))
            return false;
        if (trimView(found) == wanted)
            return true;
    }
    return false;
}

// Reads the next non-blank line with any ';' comment removed. buffer must hold a line of up to
// 2047 characters plus its NUL.
bool IniStreamReader::NextEntryLine(char* buffer) {
    if (!file_ || !buffer)
        return false;
    std::string line;
    long at = 0;
    for (;;) {
        if (std::feof(file_))
            return false;
        // The position is taken before the read so that a section header can be handed back.
        at = std::ftell(file_);
        if (!readLine(file_, line))
            return false;
        const size_t semi = line.find(';');
        if (semi != std::string::npos)
            line.resize(semi);
        line = std::string(trimView(line));
        if (!line.empty())
            break;
    }
    if (IsSectionHeader(line.c_str())) {
        // Seeking back leaves the header for the next NextSectionName call.
        std::fseek(file_, at, SEEK_SET);
        return false;
    }
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    return true;
}

int IniStreamReader::Reserved(const char*) { return 0; }

// ---------------------------------------------------------------- TextString

void TextString::AssignText(const char* text) {
    clear();
    // Copies up to the first NUL; a null text leaves the string empty.
    if (text)
        for (const char* p = text; *p; ++p)
            push_back(*p);
}

void TextString::DeleteChars(int index, int count) {
    if (index < 0 || count <= 0 || static_cast<size_t>(index) >= size())
        return;
    // A count reaching past the end removes up to the end.
    erase(static_cast<size_t>(index), static_cast<size_t>(count));
}

int TextString::RemoveBlanks(int from) {
    if (from < 0)
        from = 0;
    int removed = 0;
    // Every blank from from onward is removed, and the count removed is returned.
    for (size_t i = static_cast<size_t>(from); i < size();) {
        if (std::isspace(static_cast<unsigned char>((*this)[i]))) {
            erase(i, 1);
            ++removed;
        } else {
            ++i;
        }
    }
    return removed;
}

TextString TextString::TextMid(int start, int count) const {
    TextString out;
    if (start < 0 || static_cast<size_t>(start) >= size())
        return out;
    // A negative count takes the rest of the text.
    const size_t n = count < 0 ? npos : static_cast<size_t>(count);
    out.assign(substr(static_cast<size_t>(start), n));
    return out;
}

TextString TextString::TextEndingAt(int end, int count) const {
    TextString out;
    if (end < 0 || static_cast<size_t>(end) >= size())
        return out;
    const size_t last = static_cast<size_t>(end);
    // end is inclusive, and count characters end there: "abcdef" with end 3 and count 2 gives
    // "cd". A count that is negative or too long starts at 0.
    const size_t start = count < 0 || static_cast<size_t>(count) > last + 1 ? 0 : last + 1 - static_cast<size_t>(count);
    out.assign(substr(start, last + 1 - start));
    return out;
}

int TextString::FindCharFrom(char c, int from, bool backward) const {
    if (empty())
        return -1;
    if (backward) {
        if (from < 0)
            return -1;
        // A backward search includes position from itself.
        const size_t at = rfind(c, static_cast<size_t>(from));
        return at == npos ? -1 : static_cast<int>(at);
    }
    const size_t at = find(c, from < 0 ? 0 : static_cast<size_t>(from));
    return at == npos ? -1 : static_cast<int>(at);
}

int TextString::SplitAtChar(char c, TextString* before, TextString* after, bool backward) const {
    const size_t at = backward ? rfind(c) : find(c);
    // When c is not found, after receives the whole text and before is left unchanged.
    if (at == npos) {
        if (after)
            after->assign(*this);
        return -1;
    }
    // A piece that would be empty is not assigned, so "key=" leaves after as it was.
    if (before && at > 0)
        before->assign(substr(0, at));
    if (after && at + 1 < size())
        after->assign(substr(at + 1));
    return static_cast<int>(at);
}

bool TextString::IsDecimalText() const {
    int dots = 0;
    for (char c : *this) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    // Empty text and a lone '.' both pass.
    return dots <= 1;
}

int TextString::CountChar(char c, int from) const {
    int n = 0;
    for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < size(); ++i)
        n += (*this)[i] == c;
    return n;
}

void TextString::TrimText() { assign(trimView(*this)); }

TextString TextString::CutDecimals(int n) const {
    TextString out;
    const size_t dot = find('.');
    out.assign(substr(0, dot));
    // Decimals are kept only when at least n exist: "3.14159" with 2 gives "3.14", while "3.1"
    // with 2 gives "3".
    if (dot != npos && n > 0 && size() - dot - 1 >= static_cast<size_t>(n)) {
        out += '.';
        out += substr(dot + 1, static_cast<size_t>(n));
    }
    return out;
}

// ---------------------------------------------------------- free functions

int SplitList(const char* text, char* buffer, int size, const char* delimiter, bool trim) {
    // Writes each non-empty piece with its NUL, ends the list with one more NUL, and returns the
    // bytes used without that last NUL: "a,,b" gives "a\0b\0\0" and returns 4.
    if (!text || !buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    if (!*text)
        return 0;
    // An empty delimiter copies the whole text as a single item.
    if (delimiter && !*delimiter) {
        const size_t n = std::min(std::strlen(text), static_cast<size_t>(size) - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
        buffer[n + 1] = '\0';
        return static_cast<int>(n);
    }
    const std::string_view d = delimiter ? delimiter : ",";
    const std::string_view all = text;
    size_t used = 0;
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find(d, at);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view piece = all.substr(at, end - at);
        if (trim)
            piece = trimView(piece);
        if (!piece.empty()) {
            const size_t room = static_cast<size_t>(size) - used;
            // Pieces are cut to fit, and the walk stops when fewer than two bytes remain.
            if (room < 2)
                break;
            const size_t n = std::min(piece.size(), room - 1);
            std::memcpy(buffer + used, piece.data(), n);
            buffer[used + n] = '\0';
            used += n + 1;
        }
        if (end == all.size())
            break;
        at = end + d.size();
    }
    buffer[used] = '\0';
    return static_cast<int>(used);
}

// Returns 0 when a callback returns 0, stopping the walk, and returns 1 after every item is
// visited.
int ForEachInList(const char* list, ListCallback callback, void* context) {
    if (!list || !callback)
        return 0;
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        if (!callback(p, context))
            return 0;
    return 1;
}

bool TrimBlanks(char* text) {
    if (!text)
        return false;
    const size_t len = std::strlen(text);
    size_t start = 0, end = len;
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    // Returns false when there was nothing to trim.
    if (start == 0 && end == len)
        return false;
    std::memmove(text, text + start, end - start);
    text[end - start] = '\0';
    return true;
}

std::unique_ptr<char[]> CopySpan(const char* from, const char* to) {
    // Copies the half-open span [from, to). A null pointer or a reversed span gives empty text.
    const size_t n = from && to && to > from ? static_cast<size_t>(to - from) : 0;
    auto out = std::make_unique<char[]>(n + 1);
    if (n)
        std::memcpy(out.get(), from, n);
    out[n] = '\0';
    return out;
}

int BinaryText(uint32_t value, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    char digits[33];
    int n = 0;
    do {
        // Digits are collected lowest first and written back in reverse, so zero gives "0" and no
        // leading zeros appear.
        digits[n++] = static_cast<char>('0' + (value & 1));
        value >>= 1;
    } while (value && n < 32);
    // When cut, the lowest digits are kept: 5 with size 2 gives "01".
    if (n > size)
        n = size;
    for (int i = 0; i < n; ++i)
        buffer[i] = digits[n - 1 - i];
    buffer[n] = '\0';
    return n;
}

int RadixOrDecimal(int radix) { return radix == 2 || radix == 8 || radix == 16 ? radix : 10; }

bool TextToBool(const char* text, bool def) {
    if (!text || !*text)
        return def;
    if (sameNoCase(text, "true") || sameNoCase(text, "yes"))
        return true;
    // "true" and "yes" match in any case, and other text is true only when it parses to a non-zero
    // number, so "on" reads as false. def applies only to null or empty text.
    return textToU32(text, 10) != 0;
}

} // namespace kadrun
