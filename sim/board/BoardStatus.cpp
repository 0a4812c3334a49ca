// Status requests of a single axis: counters, speed, torque, motion state and
// motion mode. The machine-I/O word and the last errors are the board's own.
#include "BoardFamilies.h"

#include <cmath>

namespace simboard {

namespace {

using axiora::sim::AxisModeKind;
using axiora::sim::MotionPhase;

bool ValidAxis(const FamilyContext& c, int32_t axis) { return axis >= 0 && axis < c.engine.axisCount(); }

// DevMotionState: 0 stopped, 1 accelerating, 2 working velocity,
// 3 decelerating, 4 initial velocity.
int32_t StateOf(MotionPhase phase) {
    switch (phase) {
    case MotionPhase::InitSpeed: return 4;
    case MotionPhase::Accel: return 1;
    case MotionPhase::Constant: return 2;
    case MotionPhase::Decel: return 3;
    case MotionPhase::Stopped: break;
    }
    return 0;
}

// Idle axes report a mode outside 0..4.
constexpr int32_t kModeIdle = -1;

} // namespace

uint32_t RunAxisStatus(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    const int32_t axis = v[0];
    const bool valid = ValidAxis(c, axis);
    switch (code) {
    case 0xA00:
        if (!valid)
            return 0;
        if (v[1] == 0)
            c.engine.setCommandPosition(axis, v[2]);
        else if (v[1] == 1)
            c.engine.setFeedbackPosition(axis, v[2]);
        return 0;
    case 0xA01: {
        int64_t pos = 0;
        if (valid && v[1] == 0)
            pos = c.engine.commandPosition(axis);
        else if (valid && v[1] == 1)
            pos = c.engine.feedbackPosition(axis);
        *p[2] = static_cast<int32_t>(pos);
        return 0;
    }
    case 0xA02:
        // Both counters run together in the engine: one speed for either.
        *p[2] = valid && (v[1] == 0 || v[1] == 1) ? static_cast<int32_t>(std::lround(c.engine.speed(axis))) : 0;
        return 0;
    case 0xA03:
        *p[1] = 0; // no load on a simulated servo
        return 0;
    case 0xA04:
        *p[1] = valid ? StateOf(c.engine.phase(axis)) : 0;
        return 0;
    case 0xA07: {
        int32_t mode = kModeIdle;
        if (valid) {
            const auto m = c.engine.mode(axis);
            if (m.kind == AxisModeKind::Alone)
                mode = 4;
            else if (m.kind == AxisModeKind::InMap)
                mode = m.map;
        }
        *p[1] = mode;
        return 0;
    }
    default:
        return RunMapStatus(c, code, v, p);
    }
}

} // namespace simboard
