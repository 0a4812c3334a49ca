// The simulated nodes' configuration commands: limits, speeds, modes and the other per-axis settings.
// Every value is kept per axis and given back by its Get; the speed pattern,
// the speed range and the soft limits reach the axis's engine.
#include "NwDaemonFamily.h"

#include <algorithm>
#include <cmath>

namespace nwdaemon {

using axiora::sim::MotionEngine;
using axiora::sim::ProfileShape;
using axiora::sim::SoftLimits;
using axiora::sim::SpeedProfile;

namespace {

// Rejects NaN and both infinities, so no handler below stores a value that later arithmetic cannot
// use.
bool finite(double v) { return std::isfinite(v); }

// A limit in counts, held inside what the engine takes.
int64_t limitCounts(double v) {
    // Clamping to plus or minus kMaxCounts (2^40) before rounding keeps llround in range. A limit
    // of 1e15 counts becomes 1099511627776, and 2.5 rounds to 3.
    const double c = std::clamp(v, -kMaxCounts, kMaxCounts);
    return int64_t(std::llround(c));
}

} // namespace

// Converts the stored user-unit pattern to engine units by multiplying by the absolute unit speed,
// so a negative factor never yields a negative speed. Only the work speed is capped at maxPps:
// workSpeed 1000 with unit speed 1000 gives 1e6, cut to 655350. Initial and end speed are left at
// their defaults here, and applyConfig fills them in.
SpeedProfile NodeSystem::configuredProfile(int axis) const {
    const AxisConfig& c = config_[std::size_t(axis)];
    const double unitSpeed = std::fabs(get(status_->UnitSpeed[axis]));
    SpeedProfile p;
    p.shape = ProfileShape(c.speedMode);
    p.workSpeed = std::min(c.workSpeed * unitSpeed, c.maxPps);
    p.accel = c.accel * unitSpeed;
    p.decel = c.decel * unitSpeed;
    return p;
}

// Pushes the speed profile first and then the soft limits to the axis's engine. If the profile is
// refused, the function returns before the limits are touched. Callers use a non-Ok result to roll
// back their own changes to the stored config.
int32_t NodeSystem::applyConfig(int axis) {
    const AxisRef a = Axis(axis);
    if (!a.node || std::size_t(axis) >= config_.size()) return kRvInvalidAxis;
    const AxisConfig& c = config_[std::size_t(axis)];
    MotionEngine& e = *a.node->engine;
    const double unitDist = get(status_->UnitDist[axis]);
    // The initial and end speed are the single-axis family's.
    const SpeedProfile now = e.profile(a.local);
    SpeedProfile p = configuredProfile(axis);
    p.initSpeed = now.initSpeed;
    p.endSpeed = now.endSpeed;
    // The negated test also catches NaN. A zero unit speed makes the work speed 0, which is
    // refused here before the engine is asked.
    if (!(p.workSpeed > 0) || e.setProfile(a.local, p) != MotionError::None) return kRvInvalidArgument;
    // A negative factor turns the user's limits round.
    int64_t lo = limitCounts(c.softLimitN * unitDist), hi = limitCounts(c.softLimitP * unitDist);
    // For example, unit distance -10 with limits -5 and 20 gives lo 50 and hi -200, which are
    // swapped to -200..50.
    if (lo > hi) std::swap(lo, hi);
    // Any nonzero softLimitOn enables the limits.
    if (e.setSoftLimits(a.local, SoftLimits{c.softLimitOn != 0, lo, hi}) != MotionError::None) return kRvInvalidArgument;
    return kRvOk;
}

// Returns true when the id belongs to this family, with the outcome in *rv; false lets the caller
// try another family. *rv starts as Ok and only a failing check overwrites it. No command here
// waits for a reply.
bool NodeSystem::dispatchConfig(uint32_t id, const void* request, void* reply, ReplyWait* wait, int32_t* rv) {
    (void)wait;
    // Commands that name a channel rather than an axis: a motion channel is an axis.
    auto channel = [&](int32_t ch) -> AxisConfig* {
        // Checks both ends, because these commands are not bounded the way axis ids are; null
        // becomes kRvInvalidAxis.
        return ch >= 0 && std::size_t(ch) < config_.size() ? &config_[std::size_t(ch)] : nullptr;
    };
    auto at = [&](int32_t axis) -> AxisConfig& { return config_[std::size_t(axis)]; }; // bounded by Handle
    *rv = kRvOk;
    switch (id) {
    case 0x1000065: {
        NWD_REQ(MCfgMioPropertySet);
        // An out-of-range property id leaves every stored property unchanged.
        if (q.PropId < 0 || q.PropId >= AxisConfig::kMioProperties) *rv = kRvInvalidArgument;
        else at(q.Axis).mioProperty[std::size_t(q.PropId)] = q.PropVal;
        return true;
    }
    case 0x1000067: {
        NWD_REQ(MCfgMioPropertyGet);
        NWD_REP(MCfgMioPropertyGet);
        if (q.PropId < 0 || q.PropId >= AxisConfig::kMioProperties) *rv = kRvInvalidArgument;
        else r.PropVal = at(q.Axis).mioProperty[std::size_t(q.PropId)];
        return true;
    }
    case 0x1000069: {
        NWD_REQ(MCfgFilterSet);
        // Stored as given, with no range check; the Get returns it unchanged.
        at(q.Axis).filter = q.IsEnable;
        return true;
    }
    case 0x100006B: {
        NWD_REQ(MCfgFilterGet);
        NWD_REP(MCfgFilterGet);
        r.IsEnable = at(q.Axis).filter;
        return true;
    }
    case 0x100006D: {
        NWD_REQ(MCfgFilterABSet);
        // The target indexes filterAB, so it must lie in 0..kFilterTargets-1.
        if (q.Target < 0 || q.Target >= AxisConfig::kFilterTargets) *rv = kRvInvalidArgument;
        else at(q.Axis).filterAB[std::size_t(q.Target)] = q.IsEnable;
        return true;
    }
    case 0x100006F: {
        NWD_REQ(MCfgFilterABGet);
        NWD_REP(MCfgFilterABGet);
        // This Get names a channel, so the channel is bounded here before the target is checked.
        AxisConfig* c = channel(q.Channel);
        if (!c) *rv = kRvInvalidAxis;
        else if (q.Target < 0 || q.Target >= AxisConfig::kFilterTargets) *rv = kRvInvalidArgument;
        else r.IsEnabled = c->filterAB[std::size_t(q.Target)];
        return true;
    }
    case 0x1000071: {
        NWD_REQ(MCfgInModeSet);
        // Both fields are stored together and without checks; the Get returns them as they came.
        at(q.Axis).inputMode = q.InputMode;
        at(q.Axis).inputReversed = q.IsReverse;
        return true;
    }
    case 0x1000073: {
        NWD_REQ(MCfgInModeGet);
        NWD_REP(MCfgInModeGet);
        r.InputMode = at(q.Axis).inputMode;
        r.IsReversed = at(q.Axis).inputReversed;
        return true;
    }
    case 0x1000075: {
        NWD_REQ(MCfgOutModeSet);
        // Pulse output modes 0 to 9.
        if (q.OutputMode < 0 || q.OutputMode > 9) *rv = kRvInvalidArgument;
        else at(q.Axis).outputMode = q.OutputMode;
        return true;
    }
    case 0x1000077: {
        NWD_REQ(MCfgOutModeGet);
        NWD_REP(MCfgOutModeGet);
        r.OutputMode = at(q.Axis).outputMode;
        return true;
    }
    case 0x1000079: {
        NWD_REQ(MCfgCtrlModeSet);
        at(q.Axis).ctrlMode = q.CtrlMode;
        return true;
    }
    case 0x100007B: {
        NWD_REQ(MCfgCtrlModeGet);
        NWD_REP(MCfgCtrlModeGet);
        r.CtrlMode = at(q.Axis).ctrlMode;
        return true;
    }
    case 0x100007D: {
        NWD_REQ(MCfgInOutRatioSet);
        // Only a finite ratio above zero is kept.
        if (!finite(q.Ratio) || q.Ratio <= 0) *rv = kRvInvalidArgument;
        else at(q.Axis).inOutRatio = q.Ratio;
        return true;
    }
    case 0x100007F: {
        NWD_REQ(MCfgInOutRatioGet);
        NWD_REP(MCfgInOutRatioGet);
        r.Ratio = at(q.Axis).inOutRatio;
        return true;
    }
    case 0x1000089: {
        NWD_REQ(MCfgSpeedRangeSet);
        // Checked before storing, so a refused value never reaches the config.
        if (!finite(q.MaxPPS) || q.MaxPPS <= 0) {
            *rv = kRvInvalidArgument;
            return true;
        }
        // applyConfig then recomputes the work speed against the new cap and resends the profile
        // and limits.
        at(q.Axis).maxPps = q.MaxPPS;
        *rv = applyConfig(q.Axis);
        return true;
    }
    case 0x100008B: {
        NWD_REQ(MCfgSpeedRangeGet);
        NWD_REP(MCfgSpeedRangeGet);
        // The lowest speed the pulse generator makes at this range.
        r.MaxPPS = at(q.Axis).maxPps;
        // For example, the default 655350 pps gives a minimum of 10 pps.
        r.MinPPS = r.MaxPPS / 65535.0;
        return true;
    }
    case 0x100008D: {
        NWD_REQ(MCfgSpeedPatternSet);
        // Mode must be 0..2 (it becomes the profile shape), the work speed finite and above zero,
        // and accel and decel finite and at least zero.
        if (q.SpeedMode < 0 || q.SpeedMode > 2 || !finite(q.WorkSpeed) || q.WorkSpeed <= 0 || !finite(q.Accel) ||
            q.Accel < 0 || !finite(q.Decel) || q.Decel < 0) {
            *rv = kRvInvalidArgument;
            return true;
        }
        AxisConfig& c = at(q.Axis);
        // This whole-config snapshot lets a refused apply restore every field at once.
        const AxisConfig before = c;
        c.speedMode = q.SpeedMode;
        c.workSpeed = q.WorkSpeed;
        c.accel = q.Accel;
        c.decel = q.Decel;
        *rv = applyConfig(q.Axis);
        // On failure the stored pattern goes back to what it was, so the Get keeps reporting the
        // last accepted pattern.
        if (*rv != kRvOk) c = before;
        return true;
    }
    case 0x100008F: {
        NWD_REQ(MCfgSpeedPatternGet);
        NWD_REP(MCfgSpeedPatternGet);
        const AxisConfig& c = at(q.Axis);
        r.SpeedMode = c.speedMode;
        r.WorkSpeed = c.workSpeed;
        r.Accel = c.accel;
        r.Decel = c.decel;
        return true;
    }
    case 0x1000091: {
        NWD_REQ(MCfgActSpdCheckSet);
        // Enable and interval change together, and only when the interval is not negative.
        if (q.Interval < 0) *rv = kRvInvalidArgument;
        else {
            at(q.Axis).speedCheck = q.IsEnable;
            at(q.Axis).speedCheckInterval = q.Interval;
        }
        return true;
    }
    case 0x1000093: {
        NWD_REQ(MCfgActSpdCheckGet);
        NWD_REP(MCfgActSpdCheckGet);
        r.IsEnable = at(q.Axis).speedCheck;
        r.Interval = at(q.Axis).speedCheckInterval;
        return true;
    }
    case 0x1000095: {
        NWD_REQ(MCfgSoftLimitSet);
        // Equal limits pass; only a positive limit below the negative one, or a non-finite limit,
        // is refused.
        if (!finite(q.LimitN) || !finite(q.LimitP) || q.LimitP < q.LimitN) {
            *rv = kRvInvalidArgument;
            return true;
        }
        AxisConfig& c = at(q.Axis);
        const AxisConfig before = c;
        c.softLimitOn = q.IsEnable;
        c.softLimitN = q.LimitN;
        c.softLimitP = q.LimitP;
        *rv = applyConfig(q.Axis);
        // A refused apply restores the previous enable flag and limits.
        if (*rv != kRvOk) c = before;
        // The node is marked changed whether the apply succeeded or not.
        markChanged(Axis(q.Axis).node);
        return true;
    }
    case 0x1000097: {
        NWD_REQ(MCfgSoftLimitGet);
        NWD_REP(MCfgSoftLimitGet);
        const AxisConfig& c = at(q.Axis);
        r.IsEnable = c.softLimitOn;
        r.LimitN = c.softLimitN;
        r.LimitP = c.softLimitP;
        return true;
    }
    case 0x1000099: {
        NWD_REQ(MCfgRingCntrSet);
        AxisConfig* c = channel(q.Channel);
        if (!c) *rv = kRvInvalidAxis;
        else if (q.TargCntr < 0 || q.TargCntr >= AxisConfig::kRingCounters || !finite(q.CntMax) || q.CntMax < 0)
            *rv = kRvInvalidArgument;
        else {
            c->ringOn[std::size_t(q.TargCntr)] = q.IsEnable;
            c->ringMax[std::size_t(q.TargCntr)] = q.CntMax;
        }
        return true;
    }
    case 0x100009B: {
        NWD_REQ(MCfgRingCntrGet);
        NWD_REP(MCfgRingCntrGet);
        const AxisConfig* c = channel(q.Channel);
        if (!c) *rv = kRvInvalidAxis;
        else if (q.TargCntr < 0 || q.TargCntr >= AxisConfig::kRingCounters) *rv = kRvInvalidArgument;
        else {
            r.IsEnable = c->ringOn[std::size_t(q.TargCntr)];
            r.CntMax = c->ringMax[std::size_t(q.TargCntr)];
        }
        return true;
    }
    case 0x100009D: {
        NWD_REQ(MCfgVelCorrRatioSet);
        // Any finite ratio is kept, including zero and negative values.
        if (!finite(q.fCorrRatio)) *rv = kRvInvalidArgument;
        else at(q.Axis).velCorrRatio = q.fCorrRatio;
        return true;
    }
    case 0x100009F: {
        NWD_REQ(MCfgVelCorrRatioGet);
        NWD_REP(MCfgVelCorrRatioGet);
        r.fCorrRatio = at(q.Axis).velCorrRatio;
        return true;
    }
    case 0x10000A1: {
        NWD_REQ(MCfgSeqModeSet);
        // One sequence mode is held for the whole system, not per axis, and it is stored without a
        // check.
        seqMode_ = q.SeqMode;
        return true;
    }
    case 0x10000A3: {
        // This Get reads no request fields.
        NWD_REP(MCfgSeqModeGet);
        r.SeqMode = seqMode_;
        return true;
    }
    // Unknown ids fall through to the caller's next family.
    default: return false;
    }
}

} // namespace nwdaemon
