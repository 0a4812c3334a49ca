#pragma once
// The per-user settings store that stands in for the registry: one ini file,
// $XDG_CONFIG_HOME/axiorav3/registry.ini, one section per key path
// ("Software\QUENZAR_Log\QUENZAR_Log"), string values as they are and
// DWORD values in decimal. Names compare without regard to case, as
// registry names do. A file that cannot be read counts as empty; a line that
// is neither a section, a value nor a comment is skipped, and kept as it is
// when the store is saved. A UTF-8 byte-order mark is accepted and kept.
#include "IniDocument.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace varllog {

class RegistryStore {
public:
    // Reads the current file.
    RegistryStore();

    // The store file, or "" when there is no config folder.
    static std::string path();

    bool getString(const std::string& section, const std::string& name, std::string* out) const;
    // Missing, or not a decimal number in 0..4294967295: false.
    bool getDword(const std::string& section, const std::string& name, uint32_t* out) const;

    // Queue a change; false (nothing queued) for names or values that an ini
    // line cannot hold (line breaks, NUL, "=" or "]" in a name).
    bool setString(const std::string& section, const std::string& name, const std::string& value);
    bool setDword(const std::string& section, const std::string& name, uint32_t value);

    // Applies the queued changes to the file as it is now (under a lock, so
    // writers in other processes are not lost), written to a temporary file
    // with mode 0600 and renamed over the store. false when it cannot be written.
    bool save();

    struct Value {
        std::string name;
        std::string value;
    };

private:
    ini::Document doc_;
    std::vector<std::pair<std::string, Value>> pending_;
};

} // namespace varllog
