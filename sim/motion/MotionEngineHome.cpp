// Home search settings and start.
#include "MotionEngineImpl.h"

namespace axiora::sim {

// --- home ---

MotionError MotionEngine::setHomeConfig(int ax, const HomeConfig& c) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  // Enum values are range-checked by their integer value, so casts from bad integers are refused.
  if (static_cast<int>(c.mode) > 4 ||
      static_cast<int>(c.clearMode) >= kPosClearModes || c.ezCount < 0 ||
      c.ezCount > kMaxEzCount || c.escDist < 0 || !inRange(c.offset) ||
      static_cast<int>(c.finish) > static_cast<int>(HomeFinish::IndexBackFast))
    return MotionError::InvalidArgument;
  // The board-style finishes count their own index pulses: they go with the plain sensors,
  // and a limit has nothing ahead of it nor an edge to come back onto.
  const bool onLimit = c.finish == HomeFinish::OffAndOn || c.finish == HomeFinish::IndexAhead ||
                       c.finish == HomeFinish::IndexAheadSlow;
  // Creep suits every mode; any other finish needs Origin mode, or Limit mode with a finish
  // outside onLimit.
  if (c.finish != HomeFinish::Creep && c.mode != HomeMode::Origin && (c.mode != HomeMode::Limit || onLimit))
    return MotionError::InvalidArgument;
  d_->axes[ax].homeCfg = c;
  return MotionError::None;
}

HomeConfig MotionEngine::homeConfig(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].homeCfg : HomeConfig{};
}

MotionError MotionEngine::setHomeSpeed(int ax, const HomeSpeed& s) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  auto ok = [](double v) { return std::isfinite(v) && v >= 0; };
  // vel must be strictly positive, which also rejects NaN; revVel or slowVel at 0 fall back to
  // vel/10 and the creep speed.
  if (!(s.vel > 0) || !ok(s.vel) || !ok(s.accel) || !ok(s.decel) || !ok(s.revVel) || !ok(s.slowVel) ||
      static_cast<int>(s.shape) > 2)
    return MotionError::InvalidArgument;
  d_->axes[ax].homeSpd = s;
  return MotionError::None;
}

HomeSpeed MotionEngine::homeSpeed(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].homeSpd : HomeSpeed{};
}

// Refused when the axis is busy or is a slave.
MotionError MotionEngine::startHome(int ax, Direction dir) {
  if (MotionError e = d_->startable(ax); e != MotionError::None) return e;
  AxisData& a = d_->axes[ax];
  a.homeDir = dir;
  a.homeSuccess = false;
  // Set before homeSearch, so the runs it starts report their end to homeRunEnded instead of
  // emitting AxisEnded.
  a.homeState = HomeState::Searching;
  // May finish or fail at once, so homeState can already be Done or Failed when this returns None.
  d_->homeSearch(ax, true);
  return MotionError::None;
}

HomeState MotionEngine::homeState(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].homeState : HomeState::Idle;
}

bool MotionEngine::homeSuccess(int ax) const { return d_->okAxis(ax) && d_->axes[ax].homeSuccess; }

// Changes only the flag; homeState keeps its value.
MotionError MotionEngine::setHomeSuccess(int ax, bool s) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  d_->axes[ax].homeSuccess = s;
  return MotionError::None;
}


}  // namespace axiora::sim
