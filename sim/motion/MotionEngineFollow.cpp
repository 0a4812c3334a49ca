// Pulse input and master/slave following: both move the command counter directly in
// advance(), after the axes' own moves and the maps, so a slave sees its master's newest
// position in the same step.
#include "MotionEngineImpl.h"

#include <cmath>
#include <cstdlib>

namespace axiora::sim {

namespace {
// Upper bound for both gain and divider, so one pulse scales by at most 2^20 before division.
constexpr std::int32_t kMaxPulserFactor = 1 << 20;
// Pending pulses saturate at ±2^40, which keeps pending × gain (at most 2^20) plus the carry far
// from int64 overflow.
constexpr std::int64_t kMaxInjected = std::int64_t{1} << 40;
}  // namespace

// New settings drop any carried fraction, so a remainder from the old ratio never leaks into the
// new one.
MotionError MotionEngine::setPulser(int ax, std::int32_t gain, std::int32_t divider, bool inverse) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (gain < 1 || gain > kMaxPulserFactor || divider < 1 || divider > kMaxPulserFactor)
    return MotionError::InvalidArgument;
  AxisData& a = d_->axes[ax];
  a.pulserGain = gain;
  a.pulserDivider = divider;
  a.pulserInverse = inverse;
  a.pulserCarry = 0;
  return MotionError::None;
}

// Home aims at command 0 and Continuous has no target; both leave target at 0, matching the target
// applyPulses uses for Home.
MotionError MotionEngine::startPulser(int ax, PulserMode mode, std::int64_t value) {
  if (mode == PulserMode::Off) return stop(ax);
  if (MotionError e = d_->startable(ax); e != MotionError::None) return e;
  AxisData& a = d_->axes[ax];
  std::int64_t target = 0;
  switch (mode) {
    case PulserMode::Relative: target = a.cmd + value; break;
    case PulserMode::Absolute: target = value; break;
    default: break;
  }
  // Value is checked in every mode, even the ones that ignore it.
  if (!inRange(value) || !inRange(target)) return MotionError::InvalidArgument;
  a.pulser = mode;
  a.pulserTarget = target;
  a.pulsesPending = 0;
  a.pulserCarry = 0;
  if (mode == PulserMode::Home) {
    a.homeState = HomeState::Idle;
    a.homeSuccess = false;
  }
  // Already there: nothing for the pulses to do.
  if (mode != PulserMode::Continuous && a.cmd == target) d_->endPulser(ax, StopReason::Completed);
  return MotionError::None;
}

// Pulses only accumulate here; applyPulses turns them into motion on the next advance.
MotionError MotionEngine::injectPulses(int ax, std::int64_t pulses) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (pulses < -kMaxInjected || pulses > kMaxInjected) return MotionError::InvalidArgument;
  AxisData& a = d_->axes[ax];
  // Pulses with no mode running move nothing, as a handwheel turned with the input off.
  if (a.pulser == PulserMode::Off) return MotionError::Ignored;
  // Both operands lie within ±2^40, so the sum cannot overflow before the clamp.
  a.pulsesPending = std::clamp(a.pulsesPending + pulses, -kMaxInjected, kMaxInjected);
  return MotionError::None;
}

PulserMode MotionEngine::pulserMode(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].pulser : PulserMode::Off;
}

// A maxSpeed of 0 means the slave jumps straight to its target each step.
MotionError MotionEngine::setSlave(int slave, int master, double maxSpeed, bool inverse) {
  if (!d_->okAxis(slave) || !d_->okAxis(master)) return MotionError::InvalidAxis;
  if (slave == master || !std::isfinite(maxSpeed) || maxSpeed < 0) return MotionError::InvalidArgument;
  AxisData& s = d_->axes[slave];
  const AxisData& m = d_->axes[master];
  // No chains: a master follows nobody, a slave leads nobody.
  if (m.master >= 0) return MotionError::InvalidArgument;
  for (const AxisData& other : d_->axes)
    if (other.master == slave) return MotionError::InvalidArgument;
  if (d_->busy(s)) return MotionError::Busy;
  s.master = master;
  s.followMaxSpeed = maxSpeed;
  s.followInverse = inverse;
  // Both bases are captured now, so following starts with no offset: slave at 100, master at 50,
  // master moves to 80 → slave target 130 (70 if inverse).
  s.followBase = s.cmd;
  s.masterBase = m.cmd;
  s.followCarry = 0;
  return MotionError::None;
}

// The slave keeps whatever command it had reached; no event is emitted.
MotionError MotionEngine::releaseSlave(int slave) {
  if (!d_->okAxis(slave)) return MotionError::InvalidAxis;
  AxisData& s = d_->axes[slave];
  s.master = -1;
  s.vel = 0;
  return MotionError::None;
}

int MotionEngine::masterOf(int slave) const { return d_->okAxis(slave) ? d_->axes[slave].master : -1; }

// Returns early when no mode runs, so repeated calls emit only one event; a Home mode also records
// Done or Failed.
void MotionEngine::Impl::endPulser(int ax, StopReason why) {
  AxisData& a = axes[ax];
  if (a.pulser == PulserMode::Off) return;
  const bool home = a.pulser == PulserMode::Home;
  a.pulser = PulserMode::Off;
  a.pulsesPending = 0;
  if (home) {
    a.homeState = why == StopReason::Completed ? HomeState::Done : HomeState::Failed;
    a.homeSuccess = why == StopReason::Completed;
    emit(EventKind::HomeEnded, ax, why);
  } else {
    emit(EventKind::AxisEnded, ax, why);
  }
}

// Runs after alone moves and maps in step(), before the followers.
void MotionEngine::Impl::applyPulses() {
  for (std::size_t i = 0; i < axes.size(); ++i) {
    AxisData& a = axes[i];
    if (a.pulser == PulserMode::Off || a.pulsesPending == 0) continue;
    const int ax = static_cast<int>(i);
    // A drive that cannot move ends the mode with Fault; endPulser also discards the pending
    // pulses.
    if (startableState(a) != MotionError::None) {
      endPulser(ax, StopReason::Fault);
      continue;
    }
    // pulses x gain stays below 2^61; the remainder keeps fractions of a count.
    const std::int64_t scaled = a.pulsesPending * a.pulserGain * (a.pulserInverse ? -1 : 1) + a.pulserCarry;
    a.pulsesPending = 0;
    // Division truncates toward zero, so the carry keeps the sign of scaled: gain 3, divider 4, 5
    // pulses → 15, move 3, carry 3; one more pulse → 6, move 1, carry 2.
    std::int64_t move = scaled / a.pulserDivider;
    a.pulserCarry = scaled % a.pulserDivider;
    if (move == 0) continue;
    bool reached = false;
    if (a.pulser != PulserMode::Continuous) {
      const std::int64_t target = a.pulser == PulserMode::Home ? 0 : a.pulserTarget;
      // Pulses only ever drive towards the target; ones away from it are dropped.
      const std::int64_t left = target - a.cmd;
      // The quotient is lost here, but the remainder already sits in pulserCarry.
      if ((left > 0) != (move > 0)) continue;
      // The last step is cut to land exactly on the target.
      if (std::llabs(move) >= std::llabs(left)) {
        move = left;
        reached = true;
      }
    }
    const int dir = move > 0 ? 1 : -1;
    // Into an active limit the pulses are lost, but the mode stays on.
    if (travelAllowed(a, dir) != MotionError::None) continue;
    std::int64_t next = clampPulse(a.cmd + move);
    if (dir > 0 && a.end.plusFitted) next = std::min(next, a.end.plus);
    if (dir < 0 && a.end.minusFitted) next = std::max(next, a.end.minus);
    // The soft range is widened to include cmd, so an axis already outside it is not pulled back
    // in.
    if (a.soft.enabled) next = std::clamp(next, std::min(a.soft.min, a.cmd), std::max(a.soft.max, a.cmd));
    setCmd(a, next);
    // Completes only when no limit shortened the step; otherwise the mode waits for more pulses.
    if (reached && next == (a.pulser == PulserMode::Home ? 0 : a.pulserTarget)) endPulser(ax, StopReason::Completed);
  }
}

std::int64_t MotionEngine::Impl::followTarget(const AxisData& a) const {
  // Callers only pass slaves; master is -1 otherwise and would index out of range.
  const std::int64_t d = axes[static_cast<std::size_t>(a.master)].cmd - a.masterBase;
  return clampPulse(a.followBase + (a.followInverse ? -d : d));
}

// anyActive uses this, so the engine counts as active while a slave still trails its master.
bool MotionEngine::Impl::followLags(const AxisData& a) const {
  return a.master >= 0 && startableState(a) == MotionError::None && followTarget(a) != a.cmd;
}

// Runs after applyPulses, so a master's pulse moves in this step are already visible.
void MotionEngine::Impl::stepFollowers(std::int64_t dt) {
  const double seconds = tickSeconds(dt);
  for (AxisData& a : axes) {
    if (a.master < 0) continue;
    a.vel = 0;
    const std::int64_t want = followTarget(a) - a.cmd;
    // The carry is dropped once caught up or when the drive cannot move.
    if (want == 0 || startableState(a) != MotionError::None) {
      a.followCarry = 0;
      continue;
    }
    std::int64_t step = want;
    if (a.followMaxSpeed > 0) {
      // Fractions carry over: 1500 pulses/s with 1 ms steps gives 1.5, so step 1 with carry 0.5,
      // then 2.0, so step 2.
      const double allowed = a.followMaxSpeed * seconds + a.followCarry;
      // The cap keeps the truncating cast within int64 however large the speed or carry.
      const auto most = static_cast<std::int64_t>(std::min(allowed, static_cast<double>(kPositionRange)));
      if (std::llabs(want) > most) {
        step = want > 0 ? most : -most;
        a.followCarry = allowed - static_cast<double>(most);
      } else {
        a.followCarry = 0;
      }
    }
    // A step below one pulse keeps its carry so it builds up over the next steps.
    if (step == 0 || travelAllowed(a, step > 0 ? 1 : -1) != MotionError::None) continue;
    setCmd(a, clampPulse(a.cmd + step));
    // vel is only set for a step actually taken; a held or caught-up slave reads 0.
    if (seconds > 0) a.vel = static_cast<double>(step) / seconds;
  }
}

}  // namespace axiora::sim
