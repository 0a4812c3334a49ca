#include "BoardCommandTable.h"

#include <iterator>

namespace simboard {
namespace {

constexpr GenericShape kGeneric[] = {
    {0x100, "vvvvv", 5}, // resources
    {0x101, "vvv", 3},   // memory port write
    {0x102, "vvo", 3},   // memory port read
    {0x200, "vvv", 3},   // communication state set: axis, id, value
    {0x201, "vvo", 3},   // communication state get
    {0x202, "vv", 2},    // servo on/off
    {0x203, "vo", 2},    // servo state
    {0x204, "vv", 2},    // alarm reset
    {0x206, "vo", 2},    // board load: zero word, servo count
    {0x207, "vv", 2},    // simulation mode set
    {0x209, "v", 1},     // device reset: mask
    {0xA06, "vo", 2},    // machine-I/O status
    {0xA08, "vo", 2},    // last error of an axis
};

constexpr TypedShape kTyped[] = {
    {0x208, 8, 8}, // simulation mode
};

} // namespace

const GenericShape* findGeneric(uint32_t code) {
    // Looked up on every request: one table slot per code below 0x1000.
    static const auto* const table = [] {
        static const GenericShape* t[0x1000] = {};
        for (const auto& s : kGeneric)
            t[s.code] = &s;
        return t;
    }();
    return code < 0x1000 ? table[code] : nullptr;
}

const TypedShape* findTyped(uint32_t code) {
    for (const auto& s : kTyped)
        if (s.code == code)
            return &s;
    return nullptr;
}

} // namespace simboard
