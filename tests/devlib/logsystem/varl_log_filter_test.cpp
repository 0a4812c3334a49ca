#include "varl_log_filter.h"

#include <gtest/gtest.h>

using namespace varllog;

TEST(VarlLogFilter, MergeFillsOnlyEmptyGroups) {
    struct Case {
        uint32_t mask, base, merged;
    } cases[] = {
        {0x100, kDefaultFilter, 0x10D}, // level given: build and destination from the base
        {0x400, kDefaultFilter, 0x40D},
        {0x0, kDefaultFilter, kDefaultFilter},
        {0x2, kDefaultFilter, 0x10E},   // R keeps the build group: no D
        {0x10, kDefaultFilter, 0x111},  // destination given
        {0xFFF, 0x0, 0xFFF},
        {0x0, 0x0, 0x0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mergeFilter(c.mask, c.base), c.merged) << std::hex << c.mask;
}

TEST(VarlLogFilter, TextInTableOrder) {
    struct Case {
        uint32_t filter;
        const char* text;
    } cases[] = {
        {0x10D, "D/W/F/TRACE"},
        {0x40D, "D/W/F/IN-OUT"},
        {0x0, ""},
        {0x200, "TRACE FAIL"},
        {0xFFF, "D/R/W/F/E/CRITICAL/WARNING/NORMAL/TRACE/TRACE FAIL/IN-OUT/EXAMPLE"},
        {0xFFFFF000, ""}, // no names for the upper bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(filterToText(c.filter), c.text);
        EXPECT_EQ(textToFilter(c.text), c.filter & kFilterAll);
    }
}

TEST(VarlLogFilter, TextToFilterIgnoresUnknownNamesAndReadsAtMost1024Characters) {
    EXPECT_EQ(textToFilter("D/NOPE//TRACE"), 0x101u);
    EXPECT_EQ(textToFilter(nullptr), 0u);
    std::string longText(1021, 'x');
    longText += "/D/W"; // "/D" fits in the first 1024 characters, "/W" does not
    EXPECT_EQ(textToFilter(longText.c_str()), kFilterDebug);
}
