#pragma once
// Record filter bits: three groups (build, destination, level), each bit with
// a short name for text and a long name for the settings store.
#include <cstddef>
#include <cstdint>
#include <string>

namespace varllog {

enum : uint32_t {
    kFilterDebug = 0x1,
    kFilterRelease = 0x2,
    kFilterWindow = 0x4,
    kFilterFile = 0x8,
    kFilterEventLog = 0x10,
    kFilterCritical = 0x20,
    kFilterWarning = 0x40,
    kFilterNormal = 0x80,
    kFilterTrace = 0x100,
    kFilterTraceFail = 0x200,
    kFilterInOut = 0x400,
    kFilterExample = 0x800,

    kGroupBuild = 0x3,
    kGroupDestination = 0x1C,
    kGroupLevel = 0xFE0,
    kFilterAll = 0xFFF,

    kDefaultFilter = 0x10D, // D, W, F, TRACE
};

struct FilterName {
    uint32_t bit;
    const char* shortName;
    const char* longName;
};

constexpr FilterName kFilterNames[] = {
    {kFilterDebug, "D", "Build Debug (D)"},
    {kFilterRelease, "R", "Build Release (R)"},
    {kFilterWindow, "W", "Log to Window (W)"},
    {kFilterFile, "F", "Log to File (F)"},
    {kFilterEventLog, "E", "Log to NT Event Log (E)"},
    {kFilterCritical, "CRITICAL", "Status Critical"},
    {kFilterWarning, "WARNING", "Status Warning"},
    {kFilterNormal, "NORMAL", "Status Normal"},
    {kFilterTrace, "TRACE", "Status Trace"},
    {kFilterTraceFail, "TRACE FAIL", "Status Trace Fail"},
    {kFilterInOut, "IN-OUT", "In && Out"},
    {kFilterExample, "EXAMPLE", "Example"},
};
constexpr size_t kFilterCount = sizeof kFilterNames / sizeof kFilterNames[0];
static_assert(kFilterCount == 12);

// Each group the mask leaves empty takes the bits of that group from base.
uint32_t mergeFilter(uint32_t mask, uint32_t base);

// Short names of the set bits in table order, joined with "/", never reaching
// 256 characters.
std::string filterToText(uint32_t filter);

// The opposite: the first 1024 characters split at "/", unknown names ignored.
uint32_t textToFilter(const char* text);

} // namespace varllog
