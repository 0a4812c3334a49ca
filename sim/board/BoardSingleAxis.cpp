// Single-axis motion on the simulated board: relative, absolute and velocity
// moves with the axis's speed pattern, decelerating and emergency stop, the
// done poll and the correction words. A refused move starts nothing and
// leaves the engine's reason in the axis's last error (servo off and absent
// axes: kBoardErrorNotReady); a move, stop or correction the board takes
// clears it. The done poll leaves it as it is.
//
// Velocity direction 0 runs towards minus, any other value towards plus.
// The correction words are kept and read back; the simulated servo has no
// backlash to take up, so they do not change the motion.
#include "BoardFamilies.h"

namespace simboard {
namespace {

using axiora::sim::Direction;
using axiora::sim::MotionError;

bool ValidAxis(const FamilyContext& c, int32_t axis) { return axis >= 0 && axis < c.engine.axisCount(); }

int32_t DoneWord(FamilyContext& c, int32_t axis) {
    AxisWords& w = c.state.axis[axis];
    if (w.forcedPolls != 0) {
        if (w.forcedPolls > 0)
            --w.forcedPolls;
        return w.forcedDone;
    }
    return c.engine.isDone(axis) ? 1 : 0;
}

} // namespace

uint32_t RunSingleAxis(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    const int32_t axis = v[0];
    if (!ValidAxis(c, axis)) {
        // Nothing moves on an absent axis: done.
        if (code == 0x407)
            *p[1] = 1;
        return 0;
    }
    switch (code) {
    case 0x400:
    case 0x401:
        ReportAxis(c, axis, c.engine.moveRelative(axis, v[1]));
        return 0;
    case 0x402:
    case 0x403:
        ReportAxis(c, axis, c.engine.moveAbsolute(axis, v[1]));
        return 0;
    case 0x404:
        ReportAxis(c, axis, c.engine.moveVelocity(axis, v[1] == 0 ? Direction::Minus : Direction::Plus));
        return 0;
    case 0x405:
        ReportAxis(c, axis, c.engine.stop(axis));
        return 0;
    case 0x406:
        ReportAxis(c, axis, c.engine.emergencyStop(axis));
        return 0;
    case 0x407:
        *p[1] = DoneWord(c, axis);
        return 0;
    case 0x408:
        for (int i = 0; i < 4; ++i)
            c.state.axis[axis].correction[i] = v[i + 1];
        ReportAxis(c, axis, MotionError::None);
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

uint32_t RunSingleAxisTyped(FamilyContext& c, uint32_t code, const int32_t* req, int32_t* reply) {
    const int32_t axis = req[0];
    if (code != 0x409)
        return kErrorInvalidFunction;
    if (ValidAxis(c, axis))
        for (int i = 0; i < 4; ++i)
            reply[i] = c.state.axis[axis].correction[i];
    return 0;
}

} // namespace simboard
