// Home search on the simulated board: configuration, position-clear mode and
// speed pattern per axis, single and group searches on the engine (origin
// sensor at 0), the home poll and the success flag.
//
// Home modes 0 to 4 are those of the home-return page's items: stop on the
// origin; origin, stop, back and forth at the reverse speed onto its edge;
// origin, slow down to the axis's initial speed, stop on the EZ count;
// origin, stop on the EZ count; origin, stop, back at the reverse speed, stop
// on the EZ count. The EZ count counts the engine's index pulses. The
// position-clear modes 0 to 3 are the page's items too, and a search that
// starts on the origin leaves it by the escape distance first.
//
// Home poll (0x708): 0 while the axis searches, 1 otherwise (a search that
// failed is over as well: the success flag tells). Direction 0 searches
// towards minus, 1 towards plus. A search that meets the end limit before
// the origin stops there, failed.
#include "BoardFamilies.h"

namespace simboard {
namespace {

using axiora::sim::Direction;
using axiora::sim::HomeConfig;
using axiora::sim::HomeSpeed;
using axiora::sim::HomeState;
using axiora::sim::kPosClearModes;
using axiora::sim::MotionError;
using axiora::sim::PosClearMode;
using axiora::sim::ProfileShape;
using axiora::sim::setBoardHomeMode;

bool ValidAxis(int32_t axis) { return axis >= 0 && axis < 32; }

// The engine's configuration from the words the caller gave.
void ApplyConfig(FamilyContext& c, int axis) {
    const HomeWords& w = c.state.home[axis];
    HomeConfig cfg;
    setBoardHomeMode(cfg, w.config[0] >= 0 && w.config[0] <= 4 ? w.config[0] : 0);
    cfg.ezCount = w.config[1];
    // The library passes the escape distance unchecked: one below a pulse leaves nothing.
    cfg.escDist = w.config[2] > 0 ? w.config[2] : 0;
    cfg.offset = w.config[3];
    cfg.clearMode = static_cast<PosClearMode>(w.posClr >= 0 && w.posClr < kPosClearModes ? w.posClr : 0);
    ReportAxis(c, axis, c.engine.setHomeConfig(axis, cfg));
}

void ApplySpeed(FamilyContext& c, int axis) {
    const int32_t* s = c.state.home[axis].speed;
    HomeSpeed hs;
    hs.shape = static_cast<ProfileShape>(s[0] >= 0 && s[0] <= 2 ? s[0] : 1);
    hs.vel = s[1];
    hs.accel = s[2];
    hs.decel = s[3];
    hs.revVel = s[4];
    ReportAxis(c, axis, c.engine.setHomeSpeed(axis, hs));
}

void StartHome(FamilyContext& c, int axis, bool plus) {
    // Vini of the slow-down mode: the initial speed of the axis's moves as it stands now
    // (0: the reverse speed).
    HomeSpeed hs = c.engine.homeSpeed(axis);
    hs.slowVel = c.state.axis[axis].speed[4] > 0 ? c.state.axis[axis].speed[4] : 0;
    c.engine.setHomeSpeed(axis, hs);
    ReportAxis(c, axis, c.engine.startHome(axis, plus ? Direction::Plus : Direction::Minus));
}

int32_t HomeReply(FamilyContext& c, int axis) {
    HomeWords& w = c.state.home[axis];
    if (w.forcedPolls > 0) {
        --w.forcedPolls;
        return w.forcedReply;
    }
    return c.engine.homeState(axis) == HomeState::Searching ? 0 : 1;
}

} // namespace

uint32_t RunHome(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    if (code == 0x707) {
        const uint32_t mask = static_cast<uint32_t>(v[1]);
        const int n = v[0] < __builtin_popcount(mask) ? v[0] : __builtin_popcount(mask);
        for (int i = 0; i < n; ++i)
            StartHome(c, NthAxisOf(mask, i), static_cast<uint32_t>(v[2]) >> i & 1);
        return 0;
    }
    const int axis = v[0];
    if (!ValidAxis(axis)) {
        if (code == 0x708)
            *p[1] = 1;
        return 0;
    }
    HomeWords& w = c.state.home[axis];
    switch (code) {
    case 0x700:
        for (int i = 0; i < 4; ++i)
            w.config[i] = v[i + 1];
        ApplyConfig(c, axis);
        return 0;
    case 0x702:
        w.posClr = v[1];
        ApplyConfig(c, axis);
        return 0;
    case 0x704:
        for (int i = 0; i < 5; ++i)
            w.speed[i] = v[i + 1];
        ApplySpeed(c, axis);
        return 0;
    case 0x706:
        StartHome(c, axis, v[1] != 0);
        return 0;
    case 0x708:
        *p[1] = HomeReply(c, axis);
        return 0;
    case 0x709:
        ReportAxis(c, axis, c.engine.setHomeSuccess(axis, v[1] == 1));
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

uint32_t RunHomeTyped(FamilyContext& c, uint32_t code, const int32_t* req, int32_t* reply) {
    const int axis = req[0];
    if (!ValidAxis(axis))
        return 0; // a zeroed reply
    const HomeWords& w = c.state.home[axis];
    switch (code) {
    case 0x701:
        for (int i = 0; i < 4; ++i)
            reply[i] = w.config[i];
        return 0;
    case 0x703:
        reply[0] = w.posClr;
        return 0;
    case 0x705:
        for (int i = 0; i < 5; ++i)
            reply[i] = w.speed[i];
        return 0;
    case 0x70A:
        reply[0] = c.engine.homeSuccess(axis) ? 1 : 0;
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

} // namespace simboard
