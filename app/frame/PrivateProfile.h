#pragma once
// A small ini file with the reading and writing rules the settings file has
// always had: sections and keys match without regard to case, values are
// trimmed and cut to the caller's buffer, integers come from the leading
// digits, and writing one key keeps every other line of the file as it was.
// The file is read once, when the profile is made; a write reads it afresh.
#include "IniDocument.h"

#include <string>
#include <string_view>

class PrivateProfile {
public:
    explicit PrivateProfile(std::string path);

    const std::string& path() const { return path_; }
    // True when the file existed and could be read when the profile was made.
    bool exists() const { return status_ == ini::LoadStatus::Ok; }

    // The value of key in section, or def when the file, the section or the
    // key is missing. Spaces and tabs around it and one pair of enclosing
    // quotes are removed; the result holds at most size - 1 bytes, as a
    // buffer of size bytes would (size 0 gives ""), never half a character.
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view def, size_t size) const;

    // The integer at the start of the value (an optional sign, then digits);
    // def when the key is missing or the value starts with no digit.
    int getInt(std::string_view section, std::string_view key, int def) const;

    // Sets key in section, adding the key (at the end of its section) or the
    // section (at the end of the file) when missing. Written to a temporary
    // file and renamed over the old one. false with the reason on failure.
    bool writeString(std::string_view section, std::string_view key,
                     std::string_view value, std::string* error = nullptr);

private:
    std::string path_;
    ini::LoadStatus status_ = ini::LoadStatus::Missing;
    ini::Document doc_;
};
