/*
 * Parses ini text into a vector of Line records, each holding its exact text and line ending plus
 * the kind and name/value offsets that classify works out, so text() can rebuild the input byte
 * for byte. Every query and edit goes through find, which walks the lines and tracks whether the
 * current header matches. The editing methods change the vector in place and classify new lines
 * the same way parse does. Entries count only after a section header, so parse carries that state
 * from line to line.
 */
#include "IniDocument.h"

#include "FileBytes.h"

namespace ini {

namespace {
constexpr std::string_view Bom = "\xEF\xBB\xBF";

// ASCII only: bytes outside A-Z, including UTF-8 bytes, compare as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
} // namespace

std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// inSection says whether a header came earlier; without one, a key=value line is Odd. Names are
// kept as offsets into text rather than views, so a moved or copied Line never points into another
// string's buffer.
Document::Line Document::classify(std::string text, Ending ending, bool inSection) {
    Line l;
    l.text = std::move(text);
    l.ending = ending;
    const std::string_view t = l.text;
    const std::string_view body = trim(t);
    auto setName = [&](std::string_view name) {
        l.nameAt = static_cast<uint16_t>(name.data() - t.data());
        l.nameLen = static_cast<uint16_t>(name.size());
    };
    // A NUL or a line too long to index is nothing we can read.
    if (t.find('\0') != std::string_view::npos || t.size() > 0xFFFF) {
        l.kind = Kind::Odd;
    } else if (body.empty()) {
        l.kind = Kind::Blank;
    } else if (body.front() == ';' || body.front() == '#') {
        l.kind = Kind::Comment;
    } else if (body.front() == '[') {
        const size_t close = body.find(']');
        // A header without ']' or with only spaces inside, such as "[ ]", gives an empty name and
        // so an Odd line; anything after ']' is ignored.
        const std::string_view name = close == std::string_view::npos ? std::string_view() : trim(body.substr(1, close - 1));
        l.kind = name.empty() ? Kind::Odd : Kind::Section;
        if (!name.empty())
            setName(name);
    } else {
        // The key is searched in the raw text so the offsets are relative to text. For "k = v":
        // nameAt 0, nameLen 1, valueAt 3, and the value is " v" with its leading space kept.
        const size_t eq = t.find('=');
        const std::string_view key = eq == std::string_view::npos ? std::string_view() : trim(t.substr(0, eq));
        if (key.empty() || !inSection) {
            l.kind = Kind::Odd;
        } else {
            l.kind = Kind::Entry;
            setName(key);
            l.valueAt = static_cast<uint32_t>(eq + 1);
        }
    }
    return l;
}

Document Document::parse(std::string_view all) {
    Document d;
    // The mark is recognized only at the very start; bom_ makes text() put it back.
    if (all.substr(0, Bom.size()) == Bom) {
        d.bom_ = true;
        all.remove_prefix(Bom.size());
    }
    bool inSection = false;
    // One line per pass. Text ending in "\n" yields no trailing empty line, and empty text yields
    // no lines at all. A last line without "\n" gets Ending::None, so text() writes no ending for
    // it either.
    while (!all.empty()) {
        const size_t nl = all.find('\n');
        std::string_view t = all.substr(0, nl);
        Ending ending = Ending::None;
        if (nl != std::string_view::npos) {
            ending = Ending::Lf;
            // Only a single '\r' right before the '\n' counts as CRLF; any other '\r' stays in the
            // text.
            if (!t.empty() && t.back() == '\r') {
                t.remove_suffix(1);
                ending = Ending::CrLf;
            }
            all.remove_prefix(nl + 1);
        } else {
            all = {};
        }
        d.lines_.push_back(classify(std::string(t), ending, inSection));
        // Once any header has been seen, every later line counts as inside a section, even after a
        // header line that turned out Odd.
        inSection = inSection || d.lines_.back().kind == Kind::Section;
    }
    return d;
}

Document Document::load(const std::string& path, uint64_t maxBytes, LoadStatus* status) {
    auto r = filebytes::readFile(path, maxBytes);
    // Every read failure other than TooLarge is reported as Missing.
    if (status) {
        *status = r.status == filebytes::ReadStatus::Ok        ? LoadStatus::Ok
                  : r.status == filebytes::ReadStatus::TooLarge ? LoadStatus::TooLarge
                                                                : LoadStatus::Missing;
    }
    if (r.status != filebytes::ReadStatus::Ok)
        return Document();
    return parse(std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()));
}

std::string Document::text() const {
    std::string out;
    if (bom_)
        out += Bom;
    for (const Line& l : lines_) {
        out += l.text;
        if (l.ending == Ending::CrLf)
            out += "\r\n";
        else if (l.ending == Ending::Lf)
            out += '\n';
    }
    return out;
}

bool Document::save(const std::string& path, std::string* error, unsigned mode) const {
    const std::string out = text();
    return filebytes::writeFileReplacing(path, out.data(), out.size(), error, mode);
}

size_t Document::find(std::string_view section, std::string_view key, bool* found) const {
    *found = false;
    // lines_.size() doubles as the "no such section" result.
    size_t firstSection = lines_.size();
    bool in = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.kind == Kind::Section) {
            in = sameName(l.name(), section);
            if (in && firstSection == lines_.size())
                firstSection = i;
        } else if (in && l.kind == Kind::Entry && sameName(l.name(), key)) {
            *found = true;
            return i;
        }
    }
    return firstSection;
}

std::optional<std::string_view> Document::value(std::string_view section, std::string_view key) const {
    bool found = false;
    const size_t i = find(section, key, &found);
    if (!found)
        return std::nullopt;
    // Everything after '=' to the end of the line; no inline comment is stripped.
    return std::string_view(lines_[i].text).substr(lines_[i].valueAt);
}

Document::Ending Document::usualEnding() const {
    for (const Line& l : lines_)
        if (l.ending != Ending::None)
            return l.ending;
    return Ending::Lf;
}

void Document::set(std::string_view section, std::string_view key, std::string_view value) {
    bool found = false;
    const size_t at = find(section, key, &found);
    // An existing entry keeps its key spelling and everything up to and including '='; only the
    // value part is replaced.
    if (found) {
        Line& l = lines_[at];
        l.text.resize(l.valueAt);
        l.text += value;
        return;
    }
    const Ending ending = usualEnding();
    std::string entry = std::string(key) + "=" + std::string(value);
    // A last line without an ending would run into the new line, so it first gets the document's
    // usual ending.
    if (!lines_.empty() && lines_.back().ending == Ending::None)
        lines_.back().ending = ending;
    if (at < lines_.size()) {
        // After the last line of the section that is not blank.
        size_t after = at + 1;
        // Trailing blank lines stay below the new entry: header at 3, "a=1" at 4, blank at 5 and
        // "[x]" at 6 give after = 5.
        for (size_t i = at + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i)
            if (lines_[i].kind != Kind::Blank)
                after = i + 1;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after), classify(std::move(entry), ending, true));
        return;
    }
    // find returned lines_.size(), so the section is appended and the entry follows it.
    addSection(section);
    lines_.push_back(classify(std::move(entry), ending, true));
}

bool Document::removeKey(std::string_view section, std::string_view key) {
    bool found = false;
    const size_t at = find(section, key, &found);
    if (found)
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    return found;
}

bool Document::removeSection(std::string_view section) {
    bool removed = false;
    // i is not advanced after an erase, because the next line has moved into slot i; a repeated
    // section right after is caught this way.
    for (size_t i = 0; i < lines_.size();) {
        if (lines_[i].kind != Kind::Section || !sameName(lines_[i].name(), section)) {
            ++i;
            continue;
        }
        // A section runs to the next header line; Odd lines such as "[]" do not end it.
        size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Kind::Section)
            ++end;
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i), lines_.begin() + static_cast<std::ptrdiff_t>(end));
        removed = true;
    }
    return removed;
}

// A new section, set off from what comes before by a blank line.
void Document::addSection(std::string_view section) {
    for (const Line& l : lines_)
        if (l.kind == Kind::Section && sameName(l.name(), section))
            return;
    const Ending ending = usualEnding();
    if (!lines_.empty() && lines_.back().ending == Ending::None)
        lines_.back().ending = ending;
    // No separator line is added at the top of an empty document, or after a blank line already
    // there.
    if (!lines_.empty() && lines_.back().kind != Kind::Blank)
        lines_.push_back(classify(std::string(), ending, false));
    // Built piecewise: GCC 12 sees a false overlap (-Wrestrict) in "[" + s + "]".
    std::string header;
    header.reserve(section.size() + 2);
    header.push_back('[');
    header.append(section);
    header.push_back(']');
    lines_.push_back(classify(std::move(header), ending, false));
}

size_t Document::oddLines() const {
    size_t n = 0;
    for (const Line& l : lines_)
        n += l.kind == Kind::Odd;
    return n;
}

} // namespace ini
