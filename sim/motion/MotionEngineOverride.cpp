// Override: retargeting a running single-axis move.
#include "MotionEngineImpl.h"

#include <algorithm>
#include <cmath>

namespace axiora::sim {

// --- override ---

namespace {

// Only a lone-mode axis that is not searching for home can be retargeted. A plain stop refuses it,
// but a brake started by an earlier retarget (hasFollow) still accepts new targets.
bool overridable(const AxisData& a) {
  return a.mode.kind == AxisModeKind::Alone && a.homeState != HomeState::Searching &&
         !(a.run.stopping && !a.hasFollow);
}

}  // namespace

MotionError MotionEngine::overrideDistance(int ax, std::int64_t newDistance) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!inRange(newDistance)) return MotionError::InvalidArgument;
  // The distance is taken from the move's start position. For example, moveStart 1000 with
  // newDistance 500 targets 1500.
  return overridePosition(ax, d_->axes[ax].moveStart + newDistance);
}

MotionError MotionEngine::overridePosition(int ax, std::int64_t p) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  AxisData& a = d_->axes[ax];
  if (!inRange(p)) return MotionError::InvalidArgument;
  if (!overridable(a)) return MotionError::Ignored;
  // While braking, only the follow target changes; the running brake plan is left as it is.
  if (a.hasFollow) {  // already braking for an earlier retarget
    a.follow = p;
    return MotionError::None;
  }
  const double v = a.run.sample().v;
  // A target already passed gives a negative remainder, which is always less than the stop
  // distance, so it takes the brake branch below.
  const double rem = d_->distanceTo(a, p);
  const double stopDist = SpeedPlan::stopFrom(a.run.profile, v).distance();
  // Enough room remains, so the plan is rebuilt from the current speed to cover exactly the
  // remaining distance.
  if (rem >= stopDist) {
    a.run.replan(SpeedPlan::make(a.run.profile, rem, v), true);
    a.positional = true;
    a.target = p;
    // A replan that is already finished, such as one with zero distance left, completes the move
    // at once on the target.
    if (a.run.finished()) {
      a.cmd = p;
      d_->endAxis(ax, StopReason::Completed);
    }
    return MotionError::None;
  }
  // Past it, or too close to stop at: brake, then come back.
  a.run.stopping = true;
  a.run.reason = StopReason::Completed;
  a.run.replan(SpeedPlan::stopFrom(a.run.profile, v), false);
  a.hasFollow = true;
  a.follow = p;
  return MotionError::None;
}

MotionError MotionEngine::overrideSpeed(int ax, double w) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!std::isfinite(w) || !(w > 0)) return MotionError::InvalidArgument;
  AxisData& a = d_->axes[ax];
  if (!overridable(a)) return MotionError::Ignored;
  // The new speed is capped before any replan uses it. With a brake pending, only the profile
  // changes.
  a.run.profile.workSpeed = w;
  a.run.profile = capped(a.run.profile);
  if (a.hasFollow) return MotionError::None;
  const double v = a.run.sample().v;
  // A move with no target is replanned as endless. A positional move is replanned over its
  // remaining distance, clamped at 0.
  if (!a.positional) {
    a.run.replan(SpeedPlan::make(a.run.profile, SpeedPlan::kEndless, v), false);
    return MotionError::None;
  }
  const double rem = std::max(0.0, d_->distanceTo(a, a.target));
  a.run.replan(SpeedPlan::make(a.run.profile, rem, v), true);
  return MotionError::None;
}


}  // namespace axiora::sim
