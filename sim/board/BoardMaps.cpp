// Interpolation maps on the simulated board: map and unmap, the map speed
// pattern, lines and arcs moving the map's axes together, stop and the done
// poll. The map's axes in ascending number are its map axes 0..n-1; arcs use
// the lowest as X and the highest as Y. Refusals go to the map's last error;
// a command the board takes clears it.
//
// Map speed pattern words: IsVectorSpeed, SpeedMode, IniRatio, EndRatio,
// VelRatio, AccRatio, DecRatio. With IsVectorSpeed 1 they are the vector
// speed along the path: IniRatio, EndRatio and VelRatio in pulses per
// second, AccRatio and DecRatio in pulses per second squared. With 0 (master
// speed mode) VelRatio, AccRatio and DecRatio are percentages of the working
// speed, acceleration and deceleration of the map's master axis, its lowest,
// taken when a move starts, at most 100 % (more runs at 100 %); a line's
// longest-travelling axis runs at them (IniRatio and EndRatio its initial and
// end speed in pulses per second), an arc runs at them along its path. Arc
// direction 0 is clockwise, 1 counter-clockwise.
#include "BoardFamilies.h"

#include <vector>

namespace simboard {
namespace {

using axiora::sim::ArcDirection;
using axiora::sim::ArcPlane;
using axiora::sim::MapSpeedBasis;
using axiora::sim::MotionError;
using axiora::sim::Point2;
using axiora::sim::ProfileShape;
using axiora::sim::SpeedProfile;

// The map's last error says what became of its last command, as an axis's does.
void Report(FamilyContext& c, int map, MotionError e) { c.engine.setMapLastError(map, BoardErrorOf(e)); }

ArcPlane PlaneOf(uint32_t mask) {
    ArcPlane plane;
    plane.xAxis = NthAxisOf(mask, 0);
    plane.yAxis = NthAxisOf(mask, __builtin_popcount(mask) - 1);
    return plane;
}

// In master speed mode the map's profile from its master axis's speeds as
// they are now; false (and the map's last error) when it cannot run.
bool TakeMasterSpeed(FamilyContext& c, int map, uint32_t mask) {
    if (!c.state.mapMasterSpeed[map])
        return true;
    const int32_t* w = c.state.mapSpeed[map];
    SpeedProfile prof = axiora::sim::masterSpeedProfile(c.engine.profile(NthAxisOf(mask, 0)), w[4], w[5], w[6]);
    prof.shape = static_cast<ProfileShape>(w[1] >= 0 && w[1] <= 2 ? w[1] : 1);
    prof.initSpeed = w[2];
    prof.endSpeed = w[3];
    const MotionError e = c.engine.setMapProfile(map, prof, MapSpeedBasis::LeadAxis);
    Report(c, map, e);
    return e == MotionError::None;
}

// A relative centre or end point from where the plane's axes stand.
Point2 FromHere(FamilyContext& c, const ArcPlane& plane, int32_t x, int32_t y) {
    return {c.engine.commandPosition(plane.xAxis) + x, c.engine.commandPosition(plane.yAxis) + y};
}

} // namespace

uint32_t RunMap(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    const int map = v[0];
    if (map < 0 || map >= kBoardMaps) {
        if (code == 0x614)
            *p[1] = 1;
        return 0;
    }
    const uint32_t mask = static_cast<uint32_t>(c.engine.mapMask(map));
    const int n = __builtin_popcount(mask);
    switch (code) {
    case 0x600:
        Report(c, map, c.engine.mapAxes(map, static_cast<uint32_t>(v[1])));
        return 0;
    case 0x601:
        Report(c, map, c.engine.unmapAxes(map));
        return 0;
    case 0x602: {
        for (int i = 0; i < 7; ++i)
            c.state.mapSpeed[map][i] = v[i + 1];
        if (v[1] == 0) {
            // A speed ratio of 0 is refused again by every move it would run.
            c.state.mapMasterSpeed[map] = true;
            const bool runnable = v[5] > 0 && v[3] >= 0 && v[4] >= 0 && v[6] >= 0 && v[7] >= 0;
            Report(c, map, runnable ? MotionError::None : MotionError::InvalidArgument);
            return 0;
        }
        SpeedProfile prof;
        prof.shape = static_cast<ProfileShape>(v[2] >= 0 && v[2] <= 2 ? v[2] : 1);
        prof.initSpeed = v[3];
        prof.endSpeed = v[4];
        prof.workSpeed = v[5];
        prof.accel = v[6];
        prof.decel = v[7];
        const MotionError e = c.engine.setMapProfile(map, prof);
        Report(c, map, e);
        if (e == MotionError::None)
            c.state.mapMasterSpeed[map] = false;
        return 0;
    }
    case 0x603:
        for (int i = 0; i < 7; ++i)
            *p[i + 1] = c.state.mapSpeed[map][i];
        return 0;
    case 0x605:
    case 0x607: {
        if (n == 0) {
            Report(c, map, MotionError::InvalidMap);
            return 0;
        }
        if (!TakeMasterSpeed(c, map, mask))
            return 0;
        std::vector<int64_t> values(p[1], p[1] + n);
        Report(c, map, code == 0x605 ? c.engine.lineRelative(map, values) : c.engine.lineAbsolute(map, values));
        return 0;
    }
    case 0x609:
    case 0x60B: {
        if (n < 2) {
            Report(c, map, MotionError::InvalidMap);
            return 0;
        }
        if (!TakeMasterSpeed(c, map, mask))
            return 0;
        const ArcPlane plane = PlaneOf(mask);
        const Point2 centre = code == 0x609 ? FromHere(c, plane, v[1], v[2]) : Point2{v[1], v[2]};
        Report(c, map, c.engine.arcAngle(map, plane, centre, v[3]));
        return 0;
    }
    case 0x60D:
    case 0x60F: {
        if (n < 2) {
            Report(c, map, MotionError::InvalidMap);
            return 0;
        }
        if (!TakeMasterSpeed(c, map, mask))
            return 0;
        const ArcPlane plane = PlaneOf(mask);
        const bool rel = code == 0x60D;
        const Point2 centre = rel ? FromHere(c, plane, v[1], v[2]) : Point2{v[1], v[2]};
        const Point2 end = rel ? FromHere(c, plane, v[3], v[4]) : Point2{v[3], v[4]};
        const ArcDirection dir = v[5] == 1 ? ArcDirection::CounterClockwise : ArcDirection::Clockwise;
        Report(c, map, c.engine.arcEndPoint(map, plane, centre, end, dir));
        return 0;
    }
    case 0x612:
        Report(c, map, c.engine.mapStop(map));
        return 0;
    case 0x613:
        Report(c, map, c.engine.mapEmergencyStop(map));
        return 0;
    case 0x614:
        *p[1] = c.engine.mapDone(map) ? 1 : 0;
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

uint32_t RunMapStatus(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    const int map = v[0];
    const bool valid = map >= 0 && map < kBoardMaps;
    switch (code) {
    case 0xA05: {
        // DevMotionState: 0 stopped, 1 accelerating, 2 working velocity,
        // 3 decelerating, 4 initial velocity.
        using axiora::sim::MotionPhase;
        int32_t state = 0;
        switch (valid ? c.engine.mapPhase(map) : MotionPhase::Stopped) {
        case MotionPhase::Stopped: state = 0; break;
        case MotionPhase::InitSpeed: state = 4; break;
        case MotionPhase::Accel: state = 1; break;
        case MotionPhase::Constant: state = 2; break;
        case MotionPhase::Decel: state = 3; break;
        }
        *p[1] = state;
        return 0;
    }
    case 0xA09:
        *p[1] = valid ? c.engine.mapLastError(map) : 0;
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

int32_t FamilyRequestData(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p, int32_t* data,
                          int32_t max) {
    int n = 0;
    const int32_t* array = nullptr;
    if (code == 0x501 || code == 0x503) {
        const uint32_t mask = static_cast<uint32_t>(v[1]);
        n = v[0] < __builtin_popcount(mask) ? v[0] : __builtin_popcount(mask);
        array = p[2];
    } else if ((code == 0x605 || code == 0x607) && v[0] >= 0 && v[0] < kBoardMaps) {
        n = __builtin_popcount(static_cast<uint32_t>(c.engine.mapMask(v[0])));
        array = p[1];
    }
    if (!array || n <= 0)
        return 0;
    if (n > max)
        n = max;
    for (int i = 0; i < n; ++i)
        data[i] = array[i];
    return n;
}

} // namespace simboard
