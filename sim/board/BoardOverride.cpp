// Override on the simulated board: a new speed, distance or target for the
// move an axis is running alone. An idle axis answers "ignored" and keeps
// its last error; an override the board takes clears it.
#include "BoardFamilies.h"

namespace simboard {
namespace {

using axiora::sim::MotionError;

} // namespace

uint32_t RunOverride(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    const int axis = v[0];
    if (axis < 0 || axis >= 32)
        return 0; // the reply (if any) stays as the caller set it
    MotionError e = MotionError::None;
    switch (code) {
    case 0x801:
        // The new speed is the axis's current speed pattern.
        e = c.engine.overrideSpeed(axis, c.engine.profile(axis).workSpeed);
        if (e == MotionError::None)
            ReportAxis(c, axis, e);
        return 0;
    case 0x802:
        e = c.engine.overrideDistance(axis, v[1]);
        break;
    case 0x803:
        e = c.engine.overridePosition(axis, v[1]);
        break;
    default:
        return kErrorInvalidFunction;
    }
    if (e == MotionError::None)
        ReportAxis(c, axis, e);
    *p[2] = e == MotionError::None ? 0 : 1;
    return 0;
}

} // namespace simboard
