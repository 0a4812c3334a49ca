// Group moves on the simulated board. The request carries the axis mask and
// the pulses (or direction flags) in list order; the board pairs entry i
// with the i-th lowest axis of the mask. A refused start leaves its reason as
// the last error of every axis of the mask; a start or stop the board takes
// clears theirs.
#include "BoardFamilies.h"

#include "SimBoard.h"

#include <utility>
#include <vector>

namespace simboard {
namespace {

using axiora::sim::Direction;
using axiora::sim::GroupEntry;
using axiora::sim::MotionError;

int BitCount(uint32_t mask) { return __builtin_popcount(mask); }

} // namespace

void ReportAxis(FamilyContext& c, int axis, MotionError e) {
    if (axis < 0 || axis >= c.engine.axisCount())
        return;
    int32_t error = BoardErrorOf(e);
    if (error == 0)
        std::swap(error, c.state.axis[axis].reportNext);
    c.engine.setLastError(axis, error);
}

void ReportAxes(FamilyContext& c, uint32_t mask, MotionError e) {
    for (int i = 0; i < 32; ++i)
        if (mask >> i & 1)
            ReportAxis(c, i, e);
}

int NthAxisOf(uint32_t mask, int i) {
    for (int bit = 0; bit < 32; ++bit)
        if (mask >> bit & 1 && i-- == 0)
            return bit;
    return -1;
}

int32_t BoardErrorOf(MotionError e) {
    switch (e) {
    case MotionError::None:
        return 0;
    case MotionError::ServoOff:
    case MotionError::NotPresent:
        return kBoardErrorNotReady;
    default:
        return kBoardErrorMotionBase + static_cast<int32_t>(e);
    }
}

uint32_t RunGroupMove(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    const uint32_t mask = static_cast<uint32_t>(v[1]);
    // Entries beyond the mask's axes have no axis to go to.
    const int n = v[0] < BitCount(mask) ? v[0] : BitCount(mask);
    switch (code) {
    case 0x501:
    case 0x503: {
        std::vector<GroupEntry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back({NthAxisOf(mask, i), p[2][i]});
        ReportAxes(c, mask, n > 0 ? c.engine.startGroup(entries, code == 0x503) : MotionError::InvalidArgument);
        return 0;
    }
    case 0x504: {
        std::vector<int> axes;
        std::vector<Direction> dirs;
        for (int i = 0; i < n; ++i) {
            axes.push_back(NthAxisOf(mask, i));
            dirs.push_back(static_cast<uint32_t>(v[2]) >> i & 1 ? Direction::Plus : Direction::Minus);
        }
        ReportAxes(c, mask, n > 0 ? c.engine.startGroupVelocity(axes, dirs) : MotionError::InvalidArgument);
        return 0;
    }
    case 0x505:
    case 0x506:
        ReportAxes(c, mask, c.engine.stopGroup(mask, code == 0x506));
        return 0;
    case 0x507:
        *p[2] = c.engine.allDone(mask) ? 1 : 0;
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

} // namespace simboard
