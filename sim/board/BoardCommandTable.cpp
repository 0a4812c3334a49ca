#include "BoardCommandTable.h"

#include <iterator>

namespace simboard {
namespace {

constexpr GenericShape kGeneric[] = {
    {0x100, "vvvvv"}, // resources
    {0x101, "vvv"},   // memory port write
    {0x102, "vvo"},   // memory port read
    {0x200, "vvv"},   // communication state set: axis, id, value
    {0x201, "vvo"},   // communication state get
    {0x202, "vv"},    // servo on/off
    {0x203, "vo"},    // servo state
    {0x204, "vv"},    // alarm reset
    {0x206, "vo"},    // board load: zero word, servo count
    {0x207, "vv"},    // simulation mode set
    {0x209, "v"},     // device reset: mask
    {0xA06, "vo"},    // machine-I/O status
    {0xA08, "vo"},    // last error of an axis
};

constexpr TypedShape kTyped[] = {
    {0x208, 8, 8}, // simulation mode
};

} // namespace

const GenericShape* findGeneric(uint32_t code) {
    for (const auto& s : kGeneric)
        if (s.code == code)
            return &s;
    return nullptr;
}

const TypedShape* findTyped(uint32_t code) {
    for (const auto& s : kTyped)
        if (s.code == code)
            return &s;
    return nullptr;
}

} // namespace simboard
