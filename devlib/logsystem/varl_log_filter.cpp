/*
 * Converts filter masks between merged, text and bit forms, each walking the kFilterNames table.
 */
#include "varl_log_filter.h"

#include <cstring>
#include <string_view>

namespace varllog {

uint32_t mergeFilter(uint32_t mask, uint32_t base) {
    // With base 0x10D, mask 0x40 takes 0x1 and 0xC from base and gives 0x4D.
    for (uint32_t group : {uint32_t(kGroupDestination), uint32_t(kGroupBuild), uint32_t(kGroupLevel)}) {
        if ((mask & group) == 0)
            mask |= base & group;
    }
    return mask;
}

std::string filterToText(uint32_t filter) {
    constexpr size_t kLimit = 256;
    std::string text;
    for (const auto& f : kFilterNames) {
        if ((filter & f.bit) == 0)
            continue;
        const size_t add = (text.empty() ? 0 : 1) + std::strlen(f.shortName);
        // A name that would reach kLimit ends the text there, and later bits are left out.
        if (text.size() + add >= kLimit)
            break;
        if (!text.empty())
            text += '/';
        text += f.shortName;
    }
    return text;
}

uint32_t textToFilter(const char* text) {
    if (!text)
        return 0;
    std::string_view all(text, strnlen(text, 1024));
    uint32_t mask = 0;
    while (true) {
        // An empty name, as between two slashes, matches no entry; "D/TRACE" gives 0x101.
        const size_t slash = all.find('/');
        const std::string_view name = all.substr(0, slash);
        for (const auto& f : kFilterNames) {
            if (name == f.shortName)
                mask |= f.bit;
        }
        if (slash == std::string_view::npos)
            break;
        all.remove_prefix(slash + 1);
    }
    return mask;
}

} // namespace varllog
