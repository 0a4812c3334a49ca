// The simulated nodes' motion commands: speed options, single-axis and
// multi-axis starts and stops, home search, counters, interpolation maps and
// the waits the replies keep. Values arrive in the caller's units and become
// counts through the axis's unit factors in the status area.
#include "NwDaemonFamily.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace nwdaemon {

using axiora::sim::ArcDirection;
using axiora::sim::ArcPlane;
using axiora::sim::Direction;
using axiora::sim::GroupEntry;
using axiora::sim::HomeConfig;
using axiora::sim::HomeSpeed;
using axiora::sim::MapSpeedBasis;
using axiora::sim::MotionEngine;
using axiora::sim::Point2;
using axiora::sim::PosClearMode;
using axiora::sim::ProfileShape;
using axiora::sim::SpeedProfile;

namespace {

// Maps a speed mode to a profile shape: 0 is constant and 1 is trapezoidal. Every other value,
// including negative ones, becomes an S-curve, so callers that accept only 0 to 2 must check the
// range themselves.
ProfileShape shapeOf(int32_t mode) {
    return mode == 0 ? ProfileShape::Constant : mode == 1 ? ProfileShape::Trapezoidal : ProfileShape::SCurve;
}

// Both tests reject NaN and the infinities. positive also rejects zero, while notNegative lets it
// through.
bool positive(double v) { return std::isfinite(v) && v > 0; }
bool notNegative(double v) { return std::isfinite(v) && v >= 0; }

// Value times factor as whole counts, false when it is out of reach.
bool toCounts(double value, double factor, int64_t* out) {
    // The product is checked before rounding, so an infinite or NaN input and any magnitude above
    // kMaxCounts fail and leave *out untouched. llround rounds halves away from zero: 2.5 mm at
    // 1000 counts/mm gives 2500, and 0.0005 mm gives 1.
    const double c = value * factor;
    if (!std::isfinite(c) || std::fabs(c) > kMaxCounts) return false;
    *out = int64_t(std::llround(c));
    return true;
}

// Directions as the other simulated devices take them: 0 minus, else plus.
Direction dirOf(int32_t v) { return v == 0 ? Direction::Minus : Direction::Plus; }

// Engine errors that mean the map itself is bad get their own reply code; every other error goes
// through the common translation.
int32_t mapResult(MotionError e) { return e == MotionError::InvalidMap ? kRvInvalidMap : fromEngine(e); }

} // namespace

// The axis's speed pattern scaled by its ratios, with its initial speed.
SpeedProfile NodeSystem::axisProfile(int axis) const {
    // Speeds are scaled by the magnitude of the axis's UnitSpeed, and the ratios are taken as
    // percentages. For example, work speed 100, UnitSpeed 1000 and velRatio 50 give 50000 pps
    // unless maxPps is lower. Only the work speed is capped by maxPps; acceleration and
    // deceleration are not. The initial speed is capped at the resulting work speed, so it never
    // exceeds it.
    const AxisConfig& c = config_[std::size_t(axis)];
    const AxisMotion& m = motion_[std::size_t(axis)];
    const double us = std::fabs(get(status_->UnitSpeed[axis]));
    SpeedProfile p;
    p.shape = shapeOf(c.speedMode);
    p.workSpeed = std::min(c.workSpeed * us * m.velRatio / 100.0, c.maxPps);
    p.accel = c.accel * us * m.accRatio / 100.0;
    p.decel = c.decel * us * m.decRatio / 100.0;
    p.initSpeed = std::min(m.iniSpeed * us, p.workSpeed);
    return p;
}

// This only drops a pending second speed part. Stops, home starts, group starts and arcs call it
// so that an earlier two-speed move cannot resume motionTick's continuation after another command
// has taken the axis.
void NodeSystem::cancelTail(int axis) { motion_[std::size_t(axis)].tailPending = false; }

// A two-speed move whose first part arrived goes on at its second speed in
// the same tick, so it never reads as stopped in between.
void NodeSystem::motionTick(NodeState& node) {
    // Only axes whose first part the engine reports as done are handled. The flag is cleared
    // before any check, so each pending tail is tried at most once.
    MotionEngine& e = *node.engine;
    for (int a = 0; a < node.axisCount; ++a) {
        AxisMotion& m = motion_[std::size_t(node.firstAxis + a)];
        if (!m.tailPending || !e.isDone(a)) continue;
        m.tailPending = false;
        // The first part ends exactly at tailFrom only when it ran to completion. Any other
        // position means a stop or limit cut it short, and the remaining RDP offset is dropped.
        if (e.commandPosition(a) != m.tailFrom) continue; // stopped short: no second part
        // The second part is a constant-speed profile at the second speed. If the engine rejects
        // that profile, no move is issued and the axis simply stays where the first part ended.
        SpeedProfile p;
        p.shape = ProfileShape::Constant;
        p.workSpeed = m.tailSpeed;
        p.initSpeed = m.tailSpeed;
        if (e.setProfile(a, p) == MotionError::None) e.moveAbsolute(a, m.target);
    }
}

// how: 0 relative, 1 absolute, 2 velocity (value is the direction). A vel2 of
// 0 or more makes a two-speed move: it arrives at vel2 and covers its last
// RDP offset at vel2.
int32_t NodeSystem::startMove(int axis, int how, double value, double vel2) {
    // applyConfig runs before axisProfile so the pattern and soft limits use the unit factors as
    // they stand now. A failure returns before the engine's profile is touched.
    const AxisRef a = Axis(axis);
    MotionEngine& e = *a.node->engine;
    AxisMotion& m = motion_[std::size_t(axis)];
    // Soft limits and pattern at today's unit factors, then the ratios on top.
    if (const int32_t rv = applyConfig(axis); rv != kRvOk) return rv;
    SpeedProfile p = axisProfile(axis);
    const double us = std::fabs(get(status_->UnitSpeed[axis]));
    // An infinite second speed is refused. A finite one becomes the profile's end speed in counts,
    // capped at the work speed.
    if (vel2 >= 0) {
        if (!std::isfinite(vel2)) return kRvInvalidArgument;
        p.endSpeed = std::min(vel2 * us, p.workSpeed);
    }
    // The work speed must be positive, which also rejects NaN. The profile must be accepted before
    // any move, so a rejected profile never starts motion.
    if (!(p.workSpeed > 0) || e.setProfile(a.local, p) != MotionError::None) return kRvInvalidArgument;
    MotionError r;
    int64_t target = 0, from = 0;
    bool tail = false;
    if (how == 2) {
        // In velocity mode the value is only a direction: it is cast to an integer, 0 means minus
        // and anything else plus.
        r = e.moveVelocity(a.local, dirOf(int32_t(value)));
    } else {
        const double unitDist = get(status_->UnitDist[axis]);
        int64_t c = 0;
        if (!toCounts(value, unitDist, &c)) return kRvInvalidArgument;
        // A relative target is the current command position plus the distance in counts. For
        // example, at 1000 counts, a 2 mm move at 1000 counts/mm targets 3000.
        target = how == 0 ? e.commandPosition(a.local) + c : c;
        from = target;
        int64_t rdp = 0;
        // The RDP offset is converted with the magnitude of the distance factor, so it is always a
        // count length. A zero end speed, a zero offset or an offset out of range leaves the move
        // as one part.
        if (vel2 >= 0 && p.endSpeed > 0 && toCounts(m.rdpOffset, std::fabs(unitDist), &rdp) && rdp > 0) {
            const int64_t left = target - e.commandPosition(a.local);
            // Only a move longer than the offset is split. From 1000 to 3000 with a 200-count
            // offset, the first part ends at 2800 and motionTick covers the last 200 counts at the
            // second speed. A shorter move runs whole to the target with its end speed.
            if (std::llabs(left) > rdp) {
                from = target - (left > 0 ? rdp : -rdp);
                tail = true;
            }
        }
        r = e.moveAbsolute(a.local, from);
    }
    // Target and tail bookkeeping change only when the engine accepted the start, so a refused
    // move keeps the previous target. A velocity move leaves the stored target as it was.
    if (r == MotionError::None) {
        if (how != 2) m.target = target;
        m.tailPending = tail;
        m.tailFrom = from;
        m.tailSpeed = p.endSpeed;
        markChanged(a.node);
    }
    return fromEngine(r);
}

int32_t NodeSystem::startGroupMove(int count, const int32_t* axes, const double* values, bool absolute) {
    // The first pass validates every axis and converts every value before anything changes, so a
    // bad entry leaves all axes untouched. The seen bit set rejects an axis listed twice.
    if (count < 1) return kRvInvalidArgument;
    std::vector<std::vector<GroupEntry>> perNode(nodes_.size());
    std::vector<int64_t> targets(static_cast<std::size_t>(count));
    uint64_t seen[(nwsdk::kMaxGlobalAxes + 63) / 64] = {};
    for (int i = 0; i < count; ++i) {
        const int g = axes[i];
        if ((seen[g / 64] >> (g % 64)) & 1u) return kRvInvalidArgument;
        seen[g / 64] |= uint64_t{1} << (g % 64);
        const AxisRef a = Axis(g);
        int64_t c = 0;
        if (!toCounts(values[i], get(status_->UnitDist[g]), &c)) return kRvInvalidArgument;
        const SpeedProfile p = axisProfile(g);
        // This is the same positive-work-speed rule as single moves, checked here on the profile
        // built from the current settings before applyConfig runs.
        if (!(p.workSpeed > 0)) return kRvInvalidArgument;
        // The stored target is always absolute, while the per-node entry keeps the raw value and
        // the engine is told which kind it is.
        targets[std::size_t(i)] = absolute ? c : a.node->engine->commandPosition(a.local) + c;
        // Finds the index of this axis's node in nodes_, so entries are grouped per node and each
        // node's engine gets one group start.
        const auto n = std::size_t(std::find_if(nodes_.begin(), nodes_.end(),
                                                [&](const auto& x) { return x.get() == a.node; }) -
                                   nodes_.begin());
        perNode[n].push_back({a.local, c});
    }
    // Every profile first, then the nodes one after the other within this
    // request: no tick runs in between, so they start together.
    for (int i = 0; i < count; ++i) {
        const AxisRef a = Axis(axes[i]);
        // Every axis must be idle before any profile changes, so a busy axis makes the whole
        // request fail with nothing altered.
        if (!a.node->engine->isDone(a.local)) return kRvBusy;
    }
    for (int i = 0; i < count; ++i) {
        const AxisRef a = Axis(axes[i]);
        // A failure in this loop returns after earlier axes have already taken their new config
        // and profile, but before any axis has started.
        if (const int32_t rv = applyConfig(axes[i]); rv != kRvOk) return rv;
        if (a.node->engine->setProfile(a.local, axisProfile(axes[i])) != MotionError::None) return kRvInvalidArgument;
    }
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
        if (perNode[n].empty()) continue;
        const MotionError r = nodes_[n]->engine->startGroup(perNode[n], absolute);
        if (r != MotionError::None) {
            // All or none: what already started has not moved yet.
            for (std::size_t k = 0; k < n; ++k)
                for (const GroupEntry& ge : perNode[k]) nodes_[k]->engine->emergencyStop(ge.axis);
            return fromEngine(r);
        }
    }
    // Targets are recorded and tails cleared only after every node's group started, matching the
    // all-or-none start above.
    for (int i = 0; i < count; ++i) {
        AxisMotion& m = motion_[std::size_t(axes[i])];
        m.target = targets[std::size_t(i)];
        m.tailPending = false;
    }
    // Every node is marked changed, not just the nodes that took part.
    for (auto& n : nodes_) markChanged(n.get());
    return kRvOk;
}

int32_t NodeSystem::startGroupVelocity(int count, const int32_t* axes, const int32_t* dirs) {
    // Unlike startGroupMove, each axis is checked, configured and given its profile in a single
    // pass. An axis found busy later in the list therefore returns after earlier axes' profiles
    // were already changed, though none has started.
    if (count < 1) return kRvInvalidArgument;
    std::vector<std::vector<int>> localAxes(nodes_.size());
    std::vector<std::vector<Direction>> localDirs(nodes_.size());
    uint64_t seen[(nwsdk::kMaxGlobalAxes + 63) / 64] = {};
    for (int i = 0; i < count; ++i) {
        const int g = axes[i];
        if ((seen[g / 64] >> (g % 64)) & 1u) return kRvInvalidArgument;
        seen[g / 64] |= uint64_t{1} << (g % 64);
        const AxisRef a = Axis(g);
        if (!a.node->engine->isDone(a.local)) return kRvBusy;
        if (const int32_t rv = applyConfig(g); rv != kRvOk) return rv;
        if (a.node->engine->setProfile(a.local, axisProfile(g)) != MotionError::None) return kRvInvalidArgument;
        // Linear search for the axis's node. The local axis and its direction are appended at the
        // same index, so the two per-node lists stay paired.
        for (std::size_t n = 0; n < nodes_.size(); ++n)
            if (nodes_[n].get() == a.node) {
                localAxes[n].push_back(a.local);
                localDirs[n].push_back(dirOf(dirs[i]));
            }
    }
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
        if (localAxes[n].empty()) continue;
        // On a failure, the axes of nodes that already started are emergency-stopped, so either
        // the whole set runs or none of it does.
        const MotionError r = nodes_[n]->engine->startGroupVelocity(localAxes[n], localDirs[n]);
        if (r != MotionError::None) {
            for (std::size_t k = 0; k < n; ++k)
                for (int ax : localAxes[k]) nodes_[k]->engine->emergencyStop(ax);
            return fromEngine(r);
        }
    }
    for (int i = 0; i < count; ++i) cancelTail(axes[i]);
    for (auto& n : nodes_) markChanged(n.get());
    return kRvOk;
}

int32_t NodeSystem::stopAxes(int count, const int32_t* axes, bool emergency, ReplyWait* wait, bool waitDone) {
    // Each listed axis has its pending tail dropped before the stop, so motionTick cannot restart
    // it afterwards. The engine's stop results are not part of the reply, which is kRvOk whenever
    // at least one axis is given.
    if (count < 1) return kRvInvalidArgument;
    std::vector<AxisRef> refs;
    for (int i = 0; i < count; ++i) {
        const AxisRef a = Axis(axes[i]);
        cancelTail(axes[i]);
        emergency ? a.node->engine->emergencyStop(a.local) : a.node->engine->stop(a.local);
        refs.push_back(a);
    }
    for (auto& n : nodes_) markChanged(n.get());
    // When waiting is asked for, the reply's wait records the kind AxesDone together with every
    // stopped axis.
    if (waitDone) {
        wait->kind = ReplyWait::AxesDone;
        wait->axes = std::move(refs);
    }
    return kRvOk;
}

// The stored home settings go to the engine in counts at the start, so unit
// factors set in between count.
int32_t NodeSystem::startHome(int axis) {
    const AxisRef a = Axis(axis);
    MotionEngine& e = *a.node->engine;
    const AxisMotion& m = motion_[std::size_t(axis)];
    // Home settings are stored in the caller's units and converted here, at start time, with the
    // magnitudes of the current unit factors.
    const double ud = std::fabs(get(status_->UnitDist[axis]));
    const double us = std::fabs(get(status_->UnitSpeed[axis]));
    HomeConfig c;
    axiora::sim::setBoardHomeMode(c, m.homeMode);
    c.ezCount = m.ezCount;
    c.clearMode = PosClearMode(m.posClrMode);
    // Whole counts of escape, as the PCI SDK takes them: below one it leaves nothing.
    int64_t esc = 0;
    // The escape distance is truncated, not rounded: 2.7 counts gives 2 and 0.8 gives 0. It must
    // also fit in 32 bits. The home offset is rounded like other positions, and any conversion
    // failure refuses the start.
    if (!toCounts(std::trunc(m.escDist * ud), 1.0, &esc) || esc > INT32_MAX ||
        !toCounts(m.homeOffset, ud, &c.offset))
        return kRvInvalidArgument;
    c.escDist = int32_t(esc);
    const double maxPps = config_[std::size_t(axis)].maxPps;
    HomeSpeed s;
    s.shape = shapeOf(m.homeSpeedMode);
    // The home and reverse speeds are capped by maxPps. Acceleration and deceleration are scaled
    // but not capped.
    s.vel = std::min(m.homeVel * us, maxPps);
    s.accel = m.homeAccel * us;
    s.decel = m.homeDecel * us;
    s.revVel = std::min(m.homeRevVel * us, maxPps);
    // Vini of the slow-down mode: the axis's initial speed (0: the reverse speed).
    if (m.iniSpeed > 0) s.slowVel = std::min(m.iniSpeed * us, maxPps);
    // Home config and speed reach the engine before applyConfig. If applyConfig then fails, the
    // engine holds the new home settings but no search starts.
    if (e.setHomeConfig(a.local, c) != MotionError::None || e.setHomeSpeed(a.local, s) != MotionError::None)
        return kRvInvalidArgument;
    if (const int32_t rv = applyConfig(axis); rv != kRvOk) return rv;
    const MotionError r = e.startHome(a.local, dirOf(m.homeDir));
    // A pending tail is cancelled only when the search actually started.
    if (r == MotionError::None) {
        cancelTail(axis);
        markChanged(a.node);
    }
    return fromEngine(r);
}

// A map lives in the engine of the node its axes belong to; axes of two
// nodes cannot share one.
int32_t NodeSystem::mapAxes(int map, uint64_t mask) {
    MapMotion& mm = maps_[std::size_t(map)];
    NodeState* node = nullptr;
    // Every set bit must name an existing axis, and all of them must belong to one node. Only
    // global axes 0 to 63 can appear in a mask.
    for (int g = 0; g < 64; ++g) {
        if (!((mask >> g) & 1u)) continue;
        const AxisRef a = Axis(g);
        if (!a.node) return kRvInvalidAxis;
        if (node && node != a.node) return kRvInvalidArgument;
        node = a.node;
    }
    // The old mapping is released when the map moves to another node or is being cleared.
    // Re-mapping on the same node goes straight to the engine's mapAxes without an unmap first.
    if (mm.node && (mm.node != node || mask == 0)) {
        if (const MotionError r = mm.node->engine->unmapAxes(map); r != MotionError::None) return mapResult(r);
        mm.node = nullptr;
        mm.mask = 0;
    }
    // A zero mask only unmaps and succeeds even when nothing was mapped before.
    if (mask == 0) return kRvOk;
    // The engine takes node-local bits. For example, global axes 8 and 9 on a node whose first
    // axis is 8 give 0x300, shifted to 0x3. If this mapping fails after the old one was released,
    // the map is left empty.
    const uint64_t local = mask >> node->firstAxis;
    if (const MotionError r = node->engine->mapAxes(map, local); r != MotionError::None) return mapResult(r);
    mm.node = node;
    mm.mask = mask;
    return kRvOk;
}

// Vector mode: the map's speeds along its path, in the units of its lowest
// axis. Master speed mode: percentages of the configured speeds of that axis,
// its master, as they stand now, at most 100 %; a line's longest-travelling
// axis runs at them.
bool NodeSystem::takeMapSpeed(int map) {
    const MapMotion& mm = maps_[std::size_t(map)];
    // The lowest mapped axis supplies the units and limits. The callers have already checked that
    // the map has a node, so the mask has at least one bit set.
    const int x = std::countr_zero(mm.mask);
    SpeedProfile p;
    MapSpeedBasis basis = MapSpeedBasis::Path;
    if (mm.isVectorSpeed != 0) {
        const double us = std::fabs(get(status_->UnitSpeed[x]));
        // In vector mode the path speed is scaled by the lowest axis's UnitSpeed and capped by its
        // maxPps. The path acceleration and deceleration are scaled but not capped.
        p.workSpeed = std::min(mm.vel * us, config_[std::size_t(x)].maxPps);
        p.accel = mm.acc * us;
        p.decel = mm.dec * us;
    } else {
        p = axiora::sim::masterSpeedProfile(configuredProfile(x), mm.vel, mm.acc, mm.dec);
        basis = MapSpeedBasis::LeadAxis;
    }
    // The map's own speed mode sets the shape in both branches, replacing whatever the master
    // profile carried.
    p.shape = shapeOf(mm.speedMode);
    return mm.node->engine->setMapProfile(map, p, basis) == MotionError::None;
}

int32_t NodeSystem::startLine(int map, const double* values, bool absolute) {
    const MapMotion& mm = maps_[std::size_t(map)];
    if (!mm.node) return kRvInvalidMap;
    MotionEngine& e = *mm.node->engine;
    std::vector<int64_t> counts;
    std::vector<int> globals;
    // Values are consumed in ascending order of global axis: values[0] belongs to the lowest
    // mapped axis, values[1] to the next, and so on. One value must be supplied per mapped axis.
    for (int g = 0; g < 64; ++g) {
        if (!((mm.mask >> g) & 1u)) continue;
        int64_t c = 0;
        if (!toCounts(values[counts.size()], get(status_->UnitDist[g]), &c)) return kRvInvalidArgument;
        counts.push_back(c);
        globals.push_back(g);
    }
    // The map speed is applied only after every value converted, so a bad value leaves the map's
    // profile as it was.
    if (!takeMapSpeed(map)) return kRvInvalidArgument;
    const MotionError r = absolute ? e.lineAbsolute(map, counts) : e.lineRelative(map, counts);
    if (r != MotionError::None) return mapResult(r);
    for (std::size_t i = 0; i < globals.size(); ++i) {
        AxisMotion& m = motion_[std::size_t(globals[i])];
        m.tailPending = false;
        // The command position read here is still the start point, because no tick has run since
        // the line started. For example, a relative 500 from 1000 records 1500.
        m.target = absolute ? counts[i] : e.commandPosition(globals[i] - mm.node->firstAxis) + counts[i];
    }
    markChanged(mm.node);
    return kRvOk;
}

// form 0: centre and end angle (a); 1: centre and end point (a, b) in
// direction dir (0 clockwise); 2: through (cx, cy) to (a, b). The plane is
// the map's lowest axis (X) and its highest (Y); relative values are offsets
// from where they stand.
int32_t NodeSystem::startArc(int map, double cx, double cy, double a, double b, int dir, int form, bool relative) {
    const MapMotion& mm = maps_[std::size_t(map)];
    if (!mm.node) return kRvInvalidMap;
    const int gx = std::countr_zero(mm.mask);
    // The plane runs from the lowest mapped axis to the highest. Axes in between are not part of
    // the plane, and a one-axis map has no plane.
    const int gy = 63 - std::countl_zero(mm.mask);
    if (gx == gy) return kRvInvalidMap;
    MotionEngine& e = *mm.node->engine;
    const ArcPlane plane{gx - mm.node->firstAxis, gy - mm.node->firstAxis};
    const double udx = get(status_->UnitDist[gx]);
    const double udy = get(status_->UnitDist[gy]);
    Point2 c{}, p2{};
    // Centre or through point in counts. In form 0, a is an angle and is not converted, so the end
    // point stays (0, 0) and is never used.
    if (!toCounts(cx, udx, &c.x) || !toCounts(cy, udy, &c.y)) return kRvInvalidArgument;
    if (form != 0 && (!toCounts(a, udx, &p2.x) || !toCounts(b, udy, &p2.y))) return kRvInvalidArgument;
    // Forms 1 and 2 have already rejected a non-finite a during conversion, so this test only adds
    // a check for form 0's angle.
    if (!std::isfinite(a)) return kRvInvalidArgument;
    // Relative values are offsets from the current command position of the two plane axes. For
    // example, at (1000, 2000) a centre offset of (500, 0) gives the centre (1500, 2000).
    if (relative) {
        const Point2 at{e.commandPosition(plane.xAxis), e.commandPosition(plane.yAxis)};
        c = {c.x + at.x, c.y + at.y};
        p2 = {p2.x + at.x, p2.y + at.y};
    }
    if (!takeMapSpeed(map)) return kRvInvalidArgument;
    MotionError r;
    if (form == 0) r = e.arcAngle(map, plane, c, a);
    else if (form == 1)
        r = e.arcEndPoint(map, plane, c, p2, dir == 0 ? ArcDirection::Clockwise : ArcDirection::CounterClockwise);
    else r = e.arcThreePoints(map, plane, c, p2);
    if (r != MotionError::None) return mapResult(r);
    // On success, every mapped axis drops its pending tail, including axes outside the plane.
    for (int g = 0; g < 64; ++g)
        if ((mm.mask >> g) & 1u) cancelTail(g);
    markChanged(mm.node);
    return kRvOk;
}

// Returns true for each id handled here, with *rv holding the reply code, and false for any other
// id. q names the request and r the reply in each case.
bool NodeSystem::dispatchMotion(uint32_t id, const void* request, void* reply, ReplyWait* wait, int32_t* rv) {
    switch (id) {
    // ---- Home search ----
    case 0x10000A5: {
        NWD_REQ(MHomeConfigSet);
        // Only the stored values are checked here. Dir is not checked, and any nonzero value later
        // means plus. Nothing reaches the engine until startHome.
        if (q.HomeMode < 0 || q.HomeMode >= axiora::sim::kBoardHomeModeCount || q.EzCount < 0 ||
            q.EzCount > axiora::sim::kMaxEzCount || !notNegative(q.EscDist) || !std::isfinite(q.Offset)) {
            *rv = kRvInvalidArgument;
            return true;
        }
        AxisMotion& m = motion_[std::size_t(q.Axis)];
        m.homeMode = q.HomeMode;
        m.homeDir = q.Dir;
        m.ezCount = q.EzCount;
        m.escDist = q.EscDist;
        m.homeOffset = q.Offset;
        *rv = kRvOk;
        return true;
    }
    case 0x10000A7: {
        NWD_REQ(MHomeConfigGet);
        NWD_REP(MHomeConfigGet);
        const AxisMotion& m = motion_[std::size_t(q.Axis)];
        r.HomeMode = m.homeMode;
        r.Dir = m.homeDir;
        r.EzCount = m.ezCount;
        r.EscDist = m.escDist;
        r.Offset = m.homeOffset;
        *rv = kRvOk;
        return true;
    }
    case 0x10000A9: {
        NWD_REQ(MHomePosClrModeSet);
        // The clear mode is kept per axis and used at the next home start.
        if (q.PosClrMode < 0 || q.PosClrMode >= axiora::sim::kPosClearModes) {
            *rv = kRvInvalidArgument;
            return true;
        }
        motion_[std::size_t(q.Axis)].posClrMode = q.PosClrMode;
        *rv = kRvOk;
        return true;
    }
    case 0x10000AB: {
        NWD_REQ(MHomePosClrModeGet);
        NWD_REP(MHomePosClrModeGet);
        r.PosClrMode = motion_[std::size_t(q.Axis)].posClrMode;
        *rv = kRvOk;
        return true;
    }
    case 0x10000AD: {
        NWD_REQ(MHomeSpeedPatternSet);
        // The home speed must be positive, while acceleration, deceleration and reverse speed may
        // be zero. All are in the caller's units and are scaled when the search starts.
        if (q.SpeedMode < 0 || q.SpeedMode > 2 || !positive(q.Vel) || !notNegative(q.Accel) ||
            !notNegative(q.Decel) || !notNegative(q.RevVel)) {
            *rv = kRvInvalidArgument;
            return true;
        }
        AxisMotion& m = motion_[std::size_t(q.Axis)];
        m.homeSpeedMode = q.SpeedMode;
        m.homeVel = q.Vel;
        m.homeAccel = q.Accel;
        m.homeDecel = q.Decel;
        m.homeRevVel = q.RevVel;
        *rv = kRvOk;
        return true;
    }
    case 0x10000AF: {
        NWD_REQ(MHomeSpeedPatternGet);
        NWD_REP(MHomeSpeedPatternGet);
        const AxisMotion& m = motion_[std::size_t(q.Axis)];
        r.SpeedMode = m.homeSpeedMode;
        r.Vel = m.homeVel;
        r.Accel = m.homeAccel;
        r.Decel = m.homeDecel;
        r.RevVel = m.homeRevVel;
        *rv = kRvOk;
        return true;
    }
    case 0x10000B1: {
        NWD_REQ(MHomeMoveStart);
        *rv = startHome(q.Axis);
        return true;
    }
    case 0x10000B5: {
        NWD_REQ(MHomeSuccessSet);
        const AxisRef a = Axis(q.Axis);
        // This sets the engine's home-success flag directly, without a search.
        a.node->engine->setHomeSuccess(a.local, q.IsSuccess != 0);
        markChanged(a.node);
        *rv = kRvOk;
        return true;
    }

    // ---- Single axis ----
    case 0x10000BD: {
        NWD_REQ(MSxSpeedRatioSet);
        AxisMotion& m = motion_[std::size_t(q.Axis)];
        // Mode -1 keeps the axis's mode.
        const int32_t mode = q.SpeedMode == -1 ? m.ratioMode : q.SpeedMode;
        // All three ratios must be positive. axisProfile reads them as percentages, so 100 leaves
        // the configured speed unchanged.
        if (mode < 0 || mode > 2 || !positive(q.VelRatio) || !positive(q.AccRatio) || !positive(q.DecRatio)) {
            *rv = kRvInvalidArgument;
            return true;
        }
        m.ratioMode = mode;
        m.velRatio = q.VelRatio;
        m.accRatio = q.AccRatio;
        m.decRatio = q.DecRatio;
        *rv = kRvOk;
        return true;
    }
    case 0x10000BF: {
        NWD_REQ(MSxSpeedRatioGet);
        NWD_REP(MSxSpeedRatioGet);
        const AxisMotion& m = motion_[std::size_t(q.Axis)];
        r.SpeedMode = m.ratioMode;
        r.VelRatio = m.velRatio;
        r.AccRatio = m.accRatio;
        r.DecRatio = m.decRatio;
        *rv = kRvOk;
        return true;
    }
    case 0x10000C1: {
        // The three single-axis starts map to startMove's modes: 0 relative, 1 absolute and 2
        // velocity.
        NWD_REQ(MSxMoveStart);
        *rv = startMove(q.Axis, 0, q.Distance);
        return true;
    }
    case 0x10000C5: {
        NWD_REQ(MSxMoveToStart);
        *rv = startMove(q.Axis, 1, q.Position);
        return true;
    }
    case 0x10000C9: {
        NWD_REQ(MSxVMoveStart);
        *rv = startMove(q.Axis, 2, q.Dir);
        return true;
    }
    case 0x10000CB: {
        NWD_REQ(MSxStop);
        const AxisRef a = Axis(q.Axis);
        cancelTail(q.Axis);
        *rv = fromEngine(a.node->engine->stop(a.local));
        markChanged(a.node);
        // The wait is set only when the stop succeeded and the caller asked for it. An emergency
        // stop never sets a wait.
        if (*rv == kRvOk && q.IsWaitComplete != 0) {
            wait->kind = ReplyWait::AxesDone;
            wait->axes = {a};
        }
        return true;
    }
    case 0x10000CD: {
        NWD_REQ(MSxStopEmg);
        const AxisRef a = Axis(q.Axis);
        cancelTail(q.Axis);
        *rv = fromEngine(a.node->engine->emergencyStop(a.local));
        markChanged(a.node);
        return true;
    }
    case 0x10000D3: {
        NWD_REQ(MSxTargetPosGet);
        NWD_REP(MSxTargetPosGet);
        // This is the only case here that checks the axis index before using it. The stored target
        // is converted back to the caller's units: 3000 counts at 1000 counts/mm reads 3.0.
        if (q.Channel < 0 || q.Channel >= AxisCount()) {
            *rv = kRvInvalidAxis;
            return true;
        }
        r.Position = double(motion_[std::size_t(q.Channel)].target) / get(status_->UnitDist[q.Channel]);
        *rv = kRvOk;
        return true;
    }
    case 0x10000D5: {
        NWD_REQ(MSxOptIniSpeedSet);
        // The initial speed may be zero. It is used from the next start through axisProfile, and
        // as the home slow-down speed when positive.
        if (!notNegative(q.IniSpeed)) {
            *rv = kRvInvalidArgument;
            return true;
        }
        motion_[std::size_t(q.Axis)].iniSpeed = q.IniSpeed;
        *rv = kRvOk;
        return true;
    }
    case 0x10000D7: {
        NWD_REQ(MSxOptIniSpeedGet);
        NWD_REP(MSxOptIniSpeedGet);
        r.IniSpeed = motion_[std::size_t(q.Axis)].iniSpeed;
        *rv = kRvOk;
        return true;
    }
    case 0x10000D9: {
        NWD_REQ(MSxOptRdpOffsetSet);
        // The offset is stored in distance units and converted to counts each time a two-speed
        // move starts.
        if (!notNegative(q.OffsetDist)) {
            *rv = kRvInvalidArgument;
            return true;
        }
        motion_[std::size_t(q.Axis)].rdpOffset = q.OffsetDist;
        *rv = kRvOk;
        return true;
    }
    case 0x10000DB: {
        NWD_REQ(MSxOptRdpOffsetGet);
        NWD_REP(MSxOptRdpOffsetGet);
        r.OffsetDist = motion_[std::size_t(q.Axis)].rdpOffset;
        *rv = kRvOk;
        return true;
    }
    case 0x10000DD:
    case 0x10000DF: {
        // The relative and absolute two-speed requests share one layout, and the assertion ties
        // their sizes. The id selects relative (0x10000DD) or absolute (0x10000DF). A negative
        // second speed is refused here, before startMove is reached.
        static_assert(sizeof(nwsdk::MSxMoveStart2VRequest) == sizeof(nwsdk::MSxMoveToStart2VRequest));
        NWD_REQ(MSxMoveStart2V);
        *rv = q.Vel2 < 0 ? kRvInvalidArgument : startMove(q.Axis, id == 0x10000DD ? 0 : 1, q.Distance, q.Vel2);
        return true;
    }

    // ---- Multi-axis ----
    case 0x10000E1: {
        NWD_REQ(MMxMove);
        *rv = startGroupMove(q.NumAxes, q.AxisList, q.DistList, false);
        // The blocking variant adds a wait on every listed axis only after the whole group has
        // started.
        if (*rv == kRvOk && q.IsBlocking != 0) {
            wait->kind = ReplyWait::AxesDone;
            for (int i = 0; i < q.NumAxes; ++i) wait->axes.push_back(Axis(q.AxisList[i]));
        }
        return true;
    }
    case 0x10000E3: {
        NWD_REQ(MMxVMoveStart);
        *rv = startGroupVelocity(q.NumAxes, q.AxisList, q.DirList);
        return true;
    }
    // Same relative group start as above, but the reply never waits.
    case 0x10000E5: {
        NWD_REQ(MMxMoveStart);
        *rv = startGroupMove(q.NumAxes, q.AxisList, q.DistList, false);
        return true;
    }
    case 0x10000E7: {
        NWD_REQ(MMxMoveTo);
        *rv = startGroupMove(q.NumAxes, q.AxisList, q.PosList, true);
        if (*rv == kRvOk && q.IsBlocking != 0) {
            wait->kind = ReplyWait::AxesDone;
            for (int i = 0; i < q.NumAxes; ++i) wait->axes.push_back(Axis(q.AxisList[i]));
        }
        return true;
    }
    case 0x10000E9: {
        NWD_REQ(MMxMoveToStart);
        *rv = startGroupMove(q.NumAxes, q.AxisList, q.PosList, true);
        return true;
    }
    case 0x10000EB: {
        NWD_REQ(MMxStop);
        *rv = stopAxes(q.NumAxes, q.AxisList, false, wait, q.IsWaitComplete != 0);
        return true;
    }
    case 0x10000ED: {
        NWD_REQ(MMxStopEmg);
        *rv = stopAxes(q.NumAxes, q.AxisList, true, wait, false);
        return true;
    }
    case 0x10000EF: {
        NWD_REQ(MMxIsDone);
        NWD_REP(MMxIsDone);
        if (q.NumAxes < 1) {
            *rv = kRvInvalidArgument;
            return true;
        }
        // The reply starts as done and is cleared by any listed axis that is still moving.
        r.IsDone = 1;
        for (int i = 0; i < q.NumAxes; ++i) {
            const AxisRef a = Axis(q.AxisList[i]);
            if (!a.node->engine->isDone(a.local)) r.IsDone = 0;
        }
        *rv = kRvOk;
        return true;
    }
    case 0x10000F1: {
        NWD_REQ(MMxWaitDone);
        if (q.NumAxes < 1) {
            *rv = kRvInvalidArgument;
            return true;
        }
        // The wait is always set for the listed axes. Whether they are idle already is left to the
        // wait.
        wait->kind = ReplyWait::AxesDone;
        for (int i = 0; i < q.NumAxes; ++i) wait->axes.push_back(Axis(q.AxisList[i]));
        *rv = kRvOk;
        return true;
    }

    // ---- Interpolation ----
    case 0x10000F3: {
        NWD_REQ(MIxMapAxes);
        *rv = mapAxes(q.MapIndex, uint64_t(uint32_t(q.MapMask1)) | (uint64_t(uint32_t(q.MapMask2)) << 32));
        return true;
    }
    case 0x10000F5: {
        NWD_REQ(MIxVelCorrModeSet);
        MapMotion& mm = maps_[std::size_t(q.MapIndex)];
        // The correction options are only stored and reported back.
        mm.corrOpt1 = q.VelCorrOpt1;
        mm.corrOpt2 = q.VelCorrOpt2;
        *rv = kRvOk;
        return true;
    }
    case 0x10000F7: {
        NWD_REQ(MIxVelCorrModeGet);
        NWD_REP(MIxVelCorrModeGet);
        const MapMotion& mm = maps_[std::size_t(q.MapIndex)];
        r.VelCorrOpt1 = mm.corrOpt1;
        r.VelCorrOpt2 = mm.corrOpt2;
        *rv = kRvOk;
        return true;
    }
    case 0x10000F9: {
        NWD_REQ(MIxUnMap);
        *rv = mapAxes(q.MapIndex, 0);
        return true;
    }
    case 0x10000FB: {
        NWD_REQ(MIxSpeedPatternSet);
        MapMotion& mm = maps_[std::size_t(q.MapIndex)];
        // Mode -1 keeps the map's stored mode. Constant speed accepts a zero acceleration or
        // deceleration, but modes 1 and 2 need both to be positive. The values take effect at the
        // next line or arc start, through takeMapSpeed.
        const int32_t mode = q.SpeedMode == -1 ? mm.speedMode : q.SpeedMode;
        if (mode < 0 || mode > 2 || !positive(q.Vel) || !notNegative(q.Acc) || !notNegative(q.Dec) ||
            (mode != 0 && (q.Acc <= 0 || q.Dec <= 0))) {
            *rv = kRvInvalidArgument;
            return true;
        }
        mm.isVectorSpeed = q.IsVectorSpeed;
        mm.speedMode = mode;
        mm.vel = q.Vel;
        mm.acc = q.Acc;
        mm.dec = q.Dec;
        *rv = kRvOk;
        return true;
    }
    case 0x10000FD: {
        NWD_REQ(MIxSpeedPatternGet);
        NWD_REP(MIxSpeedPatternGet);
        const MapMotion& mm = maps_[std::size_t(q.MapIndex)];
        r.IsVectorSpeed = mm.isVectorSpeed;
        r.SpeedMode = mm.speedMode;
        r.Vel = mm.vel;
        r.Acc = mm.acc;
        r.Dec = mm.dec;
        *rv = kRvOk;
        return true;
    }
    case 0x1000101: {
        NWD_REQ(MIxLineStart);
        *rv = startLine(q.MapIndex, q.DistList, false);
        return true;
    }
    case 0x1000105: {
        NWD_REQ(MIxLineToStart);
        *rv = startLine(q.MapIndex, q.PosList, true);
        return true;
    }
    case 0x1000109: {
        NWD_REQ(MIxArcAStart);
        *rv = startArc(q.MapIndex, q.XCentOffset, q.YCentOffset, q.EndAngle, 0, 0, 0, true);
        return true;
    }
    case 0x100010D: {
        NWD_REQ(MIxArcAToStart);
        *rv = startArc(q.MapIndex, q.XCent, q.YCent, q.EndAngle, 0, 0, 0, false);
        return true;
    }
    case 0x1000111: {
        NWD_REQ(MIxArcPStart);
        *rv = startArc(q.MapIndex, q.XCentOffset, q.YCentOffset, q.XEndPointDist, q.YEndPointDist, q.Direction, 1,
                       true);
        return true;
    }
    case 0x1000115: {
        NWD_REQ(MIxArcPToStart);
        *rv = startArc(q.MapIndex, q.XCent, q.YCent, q.XEndPointDist, q.YEndPointDist, q.Direction, 1, false);
        return true;
    }
    // Three-point arcs end at the third point; the end angle is not used.
    case 0x1000119: {
        NWD_REQ(MIxArc3PStart);
        *rv = startArc(q.MapIndex, q.P2X, q.P2Y, q.P3X, q.P3Y, 0, 2, true);
        return true;
    }
    case 0x100011D: {
        NWD_REQ(MIxArc3PToStart);
        *rv = startArc(q.MapIndex, q.P2X, q.P2Y, q.P3X, q.P3Y, 0, 2, false);
        return true;
    }
    case 0x100011F:
    case 0x1000121: {
        // Normal and emergency map stops share one request layout, and the id picks which engine
        // call is made.
        static_assert(sizeof(nwsdk::MIxStopRequest) == sizeof(nwsdk::MIxStopEmgRequest));
        NWD_REQ(MIxStop);
        const MapMotion& mm = maps_[std::size_t(q.MapIndex)];
        if (!mm.node) {
            *rv = kRvInvalidMap;
            return true;
        }
        MotionEngine& e = *mm.node->engine;
        *rv = mapResult(id == 0x100011F ? e.mapStop(q.MapIndex) : e.mapEmergencyStop(q.MapIndex));
        markChanged(mm.node);
        return true;
    }

    // ---- Counters ----
    case 0x1000145:
    case 0x1000149: {
        // Count set takes raw counts. Position set converts from the caller's units and refuses a
        // value that cannot be represented as counts.
        int64_t value = 0;
        int32_t axis = 0, target = 0;
        if (id == 0x1000145) {
            NWD_REQ(MStCountSet);
            axis = q.Axis, target = q.Target, value = q.Count;
        } else {
            NWD_REQ(MStPositionSet);
            axis = q.Axis, target = q.Target;
            if (!toCounts(q.Position, get(status_->UnitDist[q.Axis]), &value)) {
                *rv = kRvInvalidArgument;
                return true;
            }
        }
        const AxisRef a = Axis(axis);
        MotionEngine& e = *a.node->engine;
        // 0 command, 1 feedback, 3 the general counter (Count5).
        switch (target) {
        // Counter targets 0, 1 and 3 are accepted. Any other target, including 2, is refused,
        // although the node is still marked changed.
        case 0: *rv = fromEngine(e.setCommandPosition(a.local, value)); break;
        case 1: *rv = fromEngine(e.setFeedbackPosition(a.local, value)); break;
        case 3: *rv = fromEngine(e.setGeneralCounter(a.local, value)); break;
        default: *rv = kRvInvalidArgument; break;
        }
        markChanged(a.node);
        return true;
    }
    // Ids not listed here return false, so the caller can try other handlers.
    default: return false;
    }
}

} // namespace nwdaemon
