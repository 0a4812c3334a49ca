#include "PrivateProfile.h"

#include "FileBytes.h"

#include <climits>
#include <vector>

namespace {

// A settings file is small; anything larger is not ours.
constexpr uint64_t MaxProfileBytes = 4u << 20;

bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

struct Line {
    std::string text;   // without its line ending
    std::string ending; // "\r\n", "\n" or "" (last line)
};

std::vector<Line> splitLines(const std::vector<uint8_t>& bytes) {
    std::vector<Line> lines;
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!all.empty()) {
        size_t nl = all.find('\n');
        Line l;
        if (nl == std::string_view::npos) {
            l.text = std::string(all);
            all = {};
        } else {
            std::string_view t = all.substr(0, nl);
            if (!t.empty() && t.back() == '\r') {
                t.remove_suffix(1);
                l.ending = "\r\n";
            } else {
                l.ending = "\n";
            }
            l.text = std::string(t);
            all.remove_prefix(nl + 1);
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

// Section name of a "[name]" line, or false.
bool sectionOf(std::string_view line, std::string_view* name) {
    line = trim(line);
    if (line.size() < 2 || line.front() != '[') return false;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    *name = trim(line.substr(1, close - 1));
    return true;
}

// Key and value of a "key=value" line, or false.
bool entryOf(std::string_view line, std::string_view* key, std::string_view* value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view k = trim(line.substr(0, eq));
    if (k.empty() || k.front() == ';') return false;
    *key = k;
    *value = trim(line.substr(eq + 1));
    return true;
}

// Cuts s to at most n bytes without splitting a UTF-8 sequence.
std::string cutTo(std::string_view s, size_t n) {
    if (s.size() <= n) return std::string(s);
    size_t end = n;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return std::string(s.substr(0, end));
}

bool findValue(const std::string& path, std::string_view section, std::string_view key, std::string* out) {
    auto r = filebytes::readFile(path, MaxProfileBytes);
    if (r.status != filebytes::ReadStatus::Ok) return false;
    bool inSection = false;
    for (const Line& l : splitLines(r.bytes)) {
        std::string_view name, k, v;
        if (sectionOf(l.text, &name)) {
            inSection = sameText(name, section);
        } else if (inSection && entryOf(l.text, &k, &v) && sameText(k, key)) {
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
                v = v.substr(1, v.size() - 2);
            }
            *out = std::string(v);
            return true;
        }
    }
    return false;
}

} // namespace

bool PrivateProfile::exists() const {
    return filebytes::readFile(path_, MaxProfileBytes).status == filebytes::ReadStatus::Ok;
}

std::string PrivateProfile::getString(std::string_view section, std::string_view key,
                                      std::string_view def, size_t size) const {
    if (size == 0) return {};
    std::string value;
    if (!findValue(path_, section, key, &value)) value = std::string(trim(def));
    return cutTo(value, size - 1);
}

int PrivateProfile::getInt(std::string_view section, std::string_view key, int def) const {
    std::string value;
    if (!findValue(path_, section, key, &value)) return def;
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    if (i >= value.size() || value[i] < '0' || value[i] > '9') return def;
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > INT_MAX) n = INT_MAX + 1LL;  // saturate, keep reading digits
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    if (n < INT_MIN) n = INT_MIN;
    return static_cast<int>(n);
}

bool PrivateProfile::writeString(std::string_view section, std::string_view key,
                                 std::string_view value, std::string* error) const {
    auto r = filebytes::readFile(path_, MaxProfileBytes);
    if (r.status == filebytes::ReadStatus::TooLarge) {
        if (error) *error = "File too large";
        return false;
    }
    std::vector<Line> lines;
    if (r.status == filebytes::ReadStatus::Ok) lines = splitLines(r.bytes);
    std::string ending = "\n";
    for (const Line& l : lines) {
        if (!l.ending.empty()) {
            ending = l.ending;
            break;
        }
    }
    const std::string entry = std::string(key) + "=" + std::string(value);

    bool inSection = false, done = false;
    size_t sectionLast = 0;  // index after the last entry line of the section
    bool found = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        std::string_view name, k, v;
        if (sectionOf(lines[i].text, &name)) {
            if (inSection) break;
            inSection = sameText(name, section);
            if (inSection) {
                found = true;
                sectionLast = i + 1;
            }
        } else if (inSection) {
            if (entryOf(lines[i].text, &k, &v) && sameText(k, key)) {
                // Keep the key as it was spelled.
                size_t eq = lines[i].text.find('=');
                lines[i].text = lines[i].text.substr(0, eq) + "=" + std::string(value);
                done = true;
            } else if (!trim(lines[i].text).empty()) {
                sectionLast = i + 1;
            }
        }
    }
    if (!done) {
        if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = ending;
        if (found) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionLast), Line{entry, ending});
        } else {
            lines.push_back(Line{"[" + std::string(section) + "]", ending});
            lines.push_back(Line{entry, ending});
        }
    }
    std::string out;
    for (const Line& l : lines) out += l.text + l.ending;
    return filebytes::writeFileReplacing(path_, out.data(), out.size(), error);
}
