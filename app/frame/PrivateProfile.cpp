/*
 * Serves settings reads from one ini document loaded at construction, and writes single keys by
 * loading the file afresh, editing it and saving it. findValue is the shared lookup: it trims the
 * value and strips one matching pair of quotes. getString then cuts that value to the caller's
 * buffer size, and getInt parses it as a saturating integer. A successful write replaces the
 * cached document; a failed one leaves it as it was.
 */
#include "PrivateProfile.h"

#include "Utf8Cut.h"

#include <climits>
#include <optional>

namespace {

// A settings file is small; anything larger is not ours.
constexpr uint64_t MaxProfileBytes = 4u << 20;

std::optional<std::string_view> findValue(const ini::Document& doc, std::string_view section, std::string_view key) {
    auto v = doc.value(section, key);
    if (!v) return std::nullopt;
    std::string_view s = ini::trim(*v);
    // Quotes come off only when both ends carry the same quote character: "abc" gives abc, while
    // "abc' stays as it is.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
    return s;
}

} // namespace

PrivateProfile::PrivateProfile(std::string path)
    : path_(std::move(path)), doc_(ini::Document::load(path_, MaxProfileBytes, &status_)) {}

std::string PrivateProfile::getString(std::string_view section, std::string_view key,
                                      std::string_view def, size_t size) const {
    if (size == 0) return {};
    // The default is trimmed as well, so a found value and a default follow the same rules.
    const std::string_view value = findValue(doc_, section, key).value_or(ini::trim(def));
    return std::string(utf8::cut(value, size - 1));
}

int PrivateProfile::getInt(std::string_view section, std::string_view key, int def) const {
    const auto found = findValue(doc_, section, key);
    if (!found) return def;
    const std::string_view value = *found;
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    if (i >= value.size() || value[i] < '0' || value[i] > '9') return def;
    long long n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        // Holding n at INT_MAX + 1 keeps it from overflowing on long digit runs. Negation then
        // turns it into INT_MIN exactly: 99999999999 gives INT_MAX, and -99999999999 gives
        // INT_MIN.
        if (n > INT_MAX) n = INT_MAX + 1LL;  // saturate, keep reading digits
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    if (n < INT_MIN) n = INT_MIN;
    return static_cast<int>(n);
}

bool PrivateProfile::writeString(std::string_view section, std::string_view key,
                                 std::string_view value, std::string* error) {
    // What others wrote since this profile was read is kept.
    ini::LoadStatus status;
    ini::Document doc = ini::Document::load(path_, MaxProfileBytes, &status);
    // Only TooLarge stops the write; any other status goes on with whatever document the load
    // returned.
    if (status == ini::LoadStatus::TooLarge) {
        if (error) *error = "File too large";
        return false;
    }
    doc.set(section, key, value);
    if (!doc.save(path_, error)) return false;
    doc_ = std::move(doc);
    // The saved file is now what doc_ holds, so exists() reports true from here on.
    status_ = ini::LoadStatus::Ok;
    return true;
}
