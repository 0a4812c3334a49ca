// Configuration of one axis on the simulated board: machine-I/O properties,
// the speed pattern of its single moves and its soft limits. Every word reads
// back as the caller gave it; the pattern and the limits also go to the
// engine. Refusals go to the axis's last error; a setting the board takes
// clears it.
//
// Speed pattern words: mode (0 constant, 1 trapezoidal, 2 S-curve), then the
// working speed, acceleration, deceleration, initial and end speed in pulses
// per second (per second squared for the rates). A pattern the engine cannot
// run (a working speed of 0, a negative value) is kept as words but leaves
// the speeds of the axis's moves as they were.
#include "BoardFamilies.h"

namespace simboard {
namespace {

using axiora::sim::MotionError;
using axiora::sim::ProfileShape;
using axiora::sim::SoftLimits;
using axiora::sim::SpeedProfile;

bool ValidAxis(const FamilyContext& c, int32_t axis) { return axis >= 0 && axis < c.engine.axisCount(); }

SpeedProfile ProfileOf(const int32_t* w) {
    SpeedProfile prof;
    prof.shape = static_cast<ProfileShape>(w[0] >= 0 && w[0] <= 2 ? w[0] : 1);
    prof.workSpeed = w[1];
    prof.accel = w[2];
    prof.decel = w[3];
    prof.initSpeed = w[4];
    prof.endSpeed = w[5];
    return prof;
}

} // namespace

uint32_t RunConfig(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    const int32_t axis = v[0];
    if (!ValidAxis(c, axis)) {
        // Outputs of an absent axis read 0.
        const int outputs = code == 0x303 ? 6 : code == 0x305 ? 3 : 0;
        for (int i = 1; i <= outputs; ++i)
            *p[i] = 0;
        return 0;
    }
    AxisWords& w = c.state.axis[axis];
    switch (code) {
    case 0x300:
        if (v[1] >= 0 && v[1] < 4)
            w.mio[v[1]] = v[2];
        ReportAxis(c, axis, MotionError::None);
        return 0;
    case 0x302: {
        for (int i = 0; i < 6; ++i)
            w.speed[i] = v[i + 1];
        // A running move keeps its pattern; the next one takes the new.
        c.engine.setProfile(axis, ProfileOf(w.speed));
        ReportAxis(c, axis, MotionError::None);
        return 0;
    }
    case 0x303:
        for (int i = 0; i < 6; ++i)
            *p[i + 1] = w.speed[i];
        return 0;
    case 0x304: {
        SoftLimits lim;
        lim.enabled = v[1] != 0;
        lim.min = v[2];
        lim.max = v[3];
        const MotionError e = c.engine.setSoftLimits(axis, lim);
        ReportAxis(c, axis, e);
        if (e != MotionError::None)
            return 0;
        w.soft[0] = v[1];
        w.soft[1] = v[2];
        w.soft[2] = v[3];
        return 0;
    }
    case 0x305:
        for (int i = 0; i < 3; ++i)
            *p[i + 1] = w.soft[i];
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

uint32_t RunConfigTyped(FamilyContext& c, uint32_t code, const int32_t* req, int32_t* reply) {
    const int32_t axis = req[0];
    if (!ValidAxis(c, axis))
        return 0; // the reply stays zero
    const AxisWords& w = c.state.axis[axis];
    switch (code) {
    case 0x301:
        reply[0] = req[1] >= 0 && req[1] < 4 ? w.mio[req[1]] : 0;
        return 0;
    case 0x303:
        // Word 0 the axis, then mode, acc, dec, work, ini, end.
        reply[0] = axis;
        reply[1] = w.speed[0];
        reply[2] = w.speed[2];
        reply[3] = w.speed[3];
        reply[4] = w.speed[1];
        reply[5] = w.speed[4];
        reply[6] = w.speed[5];
        return 0;
    case 0x305:
        for (int i = 0; i < 3; ++i)
            reply[i] = w.soft[i];
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

} // namespace simboard
