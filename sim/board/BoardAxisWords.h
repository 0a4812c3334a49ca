#pragma once
// What the board keeps per axis for the configuration and single-axis
// commands: the words as the caller gave them (read back unchanged) and the
// test hooks of the done poll and the last error.
#include <cstdint>

namespace simboard {

struct AxisWords {
    int32_t mio[4] = {};                                 // machine-I/O properties 0..3
    int32_t speed[6] = {1, 1000, 10000, 10000, 0, 0};    // mode, work, acc, dec, ini, end
    int32_t soft[3] = {};                                // enable, negative, positive (pulses)
    int32_t correction[4] = {};                          // mode, amount, velocity, counter mask
    // Test hook: the next `forcedPolls` done polls (all of them while
    // negative) answer `forcedDone`.
    int32_t forcedDone = 0;
    int32_t forcedPolls = 0;
    // Test hook: the error the next command the board takes reports (0: none).
    int32_t reportNext = 0;
};

} // namespace simboard
