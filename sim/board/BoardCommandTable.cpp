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
    {0x300, "vvv", 3},     // machine-I/O property: axis, id, value
    {0x302, "vvvvvvv", 7}, // speed pattern: axis, mode, work, acc, dec, ini, end
    {0x303, "voooooo", 7}, // speed pattern read, same order
    {0x304, "vvvv", 4},    // soft limits: axis, enable, negative, positive
    {0x305, "vooo", 4},    // soft limits read
    {0x400, "vv", 2},      // relative move (listed code), as 0x401
    {0x401, "vv", 2},      // relative move: axis, pulses
    {0x402, "vv", 2},      // absolute move (listed code), as 0x403
    {0x403, "vv", 2},      // absolute move: axis, position
    {0x404, "vv", 2},      // velocity move: axis, direction
    {0x405, "v", 1},       // decelerating stop
    {0x406, "v", 1},       // emergency stop
    {0x407, "vo", 2},      // done poll
    {0x408, "vvvvv", 5},   // correction: axis, mode, amount, velocity, counter mask
    {0x501, "vva", 3}, // group move: count, mask, pulses in list order
    {0x503, "vva", 3}, // group move to positions
    {0x504, "vvv", 3}, // group jog: count, mask, direction bits by list position
    {0x505, "vv", 2}, // group stop
    {0x506, "vv", 2}, // group emergency stop
    {0x507, "vvo", 3}, // group done
    {0x600, "vvv", 3}, // map axes: map, mask, mode
    {0x601, "v", 1}, // unmap
    {0x602, "vvvvvvvv", 8}, // map speed pattern
    {0x603, "vooooooo", 8}, // map speed pattern read
    {0x605, "va", 2}, // line: map, pulses per map axis
    {0x607, "va", 2}, // line to positions
    {0x609, "vvvv", 4}, // arc by angle, relative centre
    {0x60B, "vvvv", 4}, // arc by angle, absolute centre
    {0x60D, "vvvvvv", 6}, // arc to end point, relative
    {0x60F, "vvvvvv", 6}, // arc to end point, absolute
    {0x612, "v", 1}, // map stop
    {0x613, "v", 1}, // map emergency stop
    {0x614, "vo", 2}, // map done
    {0x700, "vvvvv", 5}, // home configuration
    {0x702, "vv", 2}, // position-clear mode
    {0x704, "vvvvvv", 6}, // home speed pattern
    {0x706, "vv", 2}, // home search
    {0x707, "vvv", 3}, // group home search: count, mask, direction bits
    {0x708, "vo", 2}, // home poll
    {0x709, "vv", 2}, // home success flag
    {0x801, "v", 1}, // override speed
    {0x802, "vvo", 3}, // override distance
    {0x803, "vvo", 3}, // override position
    {0x901, "vvv", 3}, // list start: list, mode, axis mask
    {0x902, "vv", 2}, // list suspend: list, mode
    {0x903, "vv", 2}, // list resume: list, mode
    {0x904, "v", 1}, // list end
    {0x905, "vvo", 3}, // list state: list, state id 0..5
    {0x906, "vv", 2}, // board sequence id set
    {0x907, "vo", 2}, // sequence id of the running item
    {0xE02, "vbv", 3}, // firmware frame: argument, bytes (read, never written), length
    {0xE03, "v", 1}, // system reset
    {0xE04, "vv", 2}, // firmware-update bit set
    {0xE05, "vo", 2}, // firmware-update bit read
    {0xE06, "v", 1}, // boot flag set
    {0xE07, "o", 1}, // boot flag read
    {0xE08, "v", 1}, // update mode
    {0xA00, "vvv", 3},   // set a counter: axis, counter, pulses
    {0xA01, "vvo", 3},   // read a counter
    {0xA02, "vvo", 3},   // speed, pulses per second
    {0xA03, "vo", 2},    // torque
    {0xA04, "vo", 2},    // axis motion state
    {0xA07, "vo", 2},    // motion mode
    {0xA05, "vo", 2},    // map motion state
    {0xA06, "vo", 2},    // machine-I/O status
    {0xA08, "vo", 2},    // last error of an axis
    {0xA09, "vo", 2},    // last error of a map
};

constexpr TypedShape kTyped[] = {
    {0x208, 8, 8}, // simulation mode
    {0x301, 12, 8}, // machine-I/O property
    {0x303, 8, 28}, // speed pattern
    {0x305, 8, 16}, // soft limits
    {0x409, 8, 20}, // correction
    {0x701, 8, 20}, // home configuration
    {0x703, 8, 8},  // position-clear mode
    {0x705, 8, 24}, // home speed pattern
    {0x70A, 8, 8},  // home success flag
    {0xE01, 4, 4},  // firmware system state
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
