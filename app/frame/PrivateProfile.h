#pragma once
// A small ini file with the reading and writing rules the settings file has
// always had: sections and keys match without regard to case, values are
// trimmed and cut to the caller's buffer, integers come from the leading
// digits, and writing one key keeps every other line of the file as it was.
#include <string>
#include <string_view>

class PrivateProfile {
public:
    explicit PrivateProfile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // True when the file exists and can be read.
    bool exists() const;

    // The value of key in section, or def when the file, the section or the
    // key is missing. Spaces and tabs around it and one pair of enclosing
    // quotes are removed; the result holds at most size - 1 bytes, as a
    // buffer of size bytes would (size 0 gives "").
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view def, size_t size) const;

    // The integer at the start of the value (an optional sign, then digits);
    // def when the key is missing or the value starts with no digit.
    int getInt(std::string_view section, std::string_view key, int def) const;

    // Sets key in section, adding the key (at the end of its section) or the
    // section (at the end of the file) when missing. Written to a temporary
    // file and renamed over the old one. false with the reason on failure.
    bool writeString(std::string_view section, std::string_view key,
                     std::string_view value, std::string* error = nullptr) const;

private:
    std::string path_;
};
