/*
 * Implements the engine's public calls on top of its hidden state `d_`, which holds the options,
 * the axes, the maps, the lists and the tick clock. Most calls check the axis with okAxis, then
 * read or change that axis's AxisData, or pass the work to helpers on `d_` such as haltAxis,
 * startSingle, beginAxis and stopAxisRun. The feedback counter is not stored itself: it is the
 * command counter plus fbOffset, so the counter setters only move cmd and fbOffset. advance()
 * steps the axes in sub-steps, then moves the clock and delivers the events that are waiting.
 * Group starts check every entry before they start any axis.
 */
#include "MotionEngineImpl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace axiora::sim {

// Gives each listed MotionError its text. A value outside the listed enumerators leaves the switch
// and gets "unknown".
std::string_view motionErrorName(MotionError e) noexcept {
  switch (e) {
    case MotionError::None: return "none";
    case MotionError::InvalidAxis: return "invalid axis";
    case MotionError::InvalidArgument: return "invalid argument";
    case MotionError::NotPresent: return "axis not present";
    case MotionError::ServoOff: return "servo off";
    case MotionError::Alarm: return "alarm";
    case MotionError::Emergency: return "emergency";
    case MotionError::Busy: return "busy";
    case MotionError::LimitActive: return "limit active";
    case MotionError::SoftLimit: return "soft limit";
    case MotionError::InvalidMap: return "invalid map";
    case MotionError::Ignored: return "ignored";
    case MotionError::InvalidList: return "invalid list";
    case MotionError::ListFull: return "list full";
    case MotionError::ListNotStarted: return "list not started";
  }
  return "unknown";
}

// Reads the value in base 10. An empty value, trailing characters ("5000mm"), an overflow that
// sets errno, a value of zero or less, or one above kPositionRange all give kDefaultTravel. "5000"
// gives 5000.
std::int64_t travelFromEnvironment() {
  const char* v = std::getenv("AXIORA_SIM_TRAVEL");
  if (!v || !*v) return kDefaultTravel;
  char* end = nullptr;
  errno = 0;
  const long long n = std::strtoll(v, &end, 10);
  if (errno != 0 || *end != '\0' || n <= 0 || n > kPositionRange) return kDefaultTravel;
  return n;
}

MotionEngine::MotionEngine(int axisCount, EngineOptions options) : d_(std::make_unique<Impl>()) {
  // Options are brought into their ranges first, so the rest of the engine can rely on them; for
  // example a maps value of 0 becomes 1.
  options.maps = std::clamp(options.maps, 1, kMaxMaps);
  options.lists = std::clamp(options.lists, 1, kMaxLists);
  // A NaN, infinite, zero or negative maxStep falls back to 1 ms steps.
  if (!(std::isfinite(options.maxStep) && options.maxStep > 0)) options.maxStep = 0.001;
  options.maxSubsteps = std::max(1, options.maxSubsteps);
  options.originWindow = std::max<std::int64_t>(0, options.originWindow);
  options.indexPitch = std::clamp<std::int64_t>(options.indexPitch, 1, kMaxIndexPitch);
  d_->opt = options;
  options.travel = std::clamp<std::int64_t>(options.travel, 0, kPositionRange);
  d_->axes.resize(static_cast<std::size_t>(std::clamp(axisCount, 1, kMaxAxes)));
  // With travel 10,000,000, every axis starts with both sensors fitted: + at 10,000,000 and - at
  // -10,000,000. With travel 0, no sensor is fitted.
  if (options.travel > 0)
    for (AxisData& a : d_->axes) a.end = EndLimits{true, options.travel, true, -options.travel};
  d_->maps.resize(static_cast<std::size_t>(options.maps));
  d_->lists.resize(static_cast<std::size_t>(options.lists));
  // `d_` keeps a pointer back to its engine. The move constructor and move assignment below
  // re-point it to whichever object now holds `d_`.
  d_->owner = this;
}

MotionEngine::~MotionEngine() = default;
MotionEngine::MotionEngine(MotionEngine&& o) noexcept : d_(std::move(o.d_)) {
  if (d_) d_->owner = this;
}
MotionEngine& MotionEngine::operator=(MotionEngine&& o) noexcept {
  d_ = std::move(o.d_);
  if (d_) d_->owner = this;
  return *this;
}

int MotionEngine::axisCount() const noexcept { return static_cast<int>(d_->axes.size()); }
int MotionEngine::mapCount() const noexcept { return static_cast<int>(d_->maps.size()); }
int MotionEngine::listCount() const noexcept { return static_cast<int>(d_->lists.size()); }
const EngineOptions& MotionEngine::options() const noexcept { return d_->opt; }

void MotionEngine::advance(double dt) {
  // A callback calling advance() would step the moves it is being told about.
  if (!std::isfinite(dt) || dt < 0 || d_->advancing) return;
  d_->advancing = true;
  // Whole ticks, the fraction carried over; equal integer sub-steps, so time adds up exactly.
  const double want = std::min(dt, kMaxAdvance) * kTicksPerSecond + d_->tickCarry;
  const auto total = static_cast<std::int64_t>(std::floor(want));
  d_->tickCarry = want - static_cast<double>(total);
  const std::int64_t t0 = d_->nowTicks;
  // Example at nanosecond ticks: maxStep 0.001 is 1,000,000 ticks. An advance of 0.0025 s gives
  // total 2,500,000 and 3 steps. base is 833,333 and extra is 1, so the sub-steps are 833,334,
  // 833,333 and 833,333, which add up exactly to the total.
  const auto maxStep = std::max<std::int64_t>(1, std::llround(std::min(d_->opt.maxStep, kMaxAdvance) * kTicksPerSecond));
  // At least one step, so a dt of 0 still runs a zero-length step. At most maxSubsteps, so a long
  // gap is split into fewer but longer steps.
  const std::int64_t steps =
      std::clamp<std::int64_t>((total + maxStep - 1) / maxStep, 1, d_->opt.maxSubsteps);
  const std::int64_t base = total / steps, extra = total % steps;
  std::int64_t at = t0;
  for (std::int64_t k = 1; k <= steps; ++k) {
    const std::int64_t h = base + (k <= extra ? 1 : 0);
    at += h;
    d_->step(h, at);
    // Once nothing is active, the remaining sub-steps are skipped; the clock below is still
    // credited with the whole total.
    if (k < steps && !d_->anyActive()) break;
  }
  d_->nowTicks = t0 + total;
  // Events are delivered while `advancing` is still set, so a handler that calls advance() is
  // ignored.
  d_->carrySeconds();
  d_->deliver();
  d_->advancing = false;
}

double MotionEngine::time() const noexcept { return d_->now(); }

bool MotionEngine::resting() const {
  // Any active motion, any waiting event or any axis with injected pulses not yet applied means a
  // step could still change something.
  if (d_->anyActive() || !d_->pending.empty()) return false;
  for (const auto& a : d_->axes)
    if (a.pulsesPending != 0) return false;
  return true;
}

// --- axis state ---

MotionError MotionEngine::setPresent(int ax, bool on) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  // The halt runs before the flag changes, so motion ends with reason Fault even though presence
  // is being cleared.
  if (!on) d_->haltAxis(ax, StopReason::Fault);
  d_->axes[ax].present = on;
  return MotionError::None;
}

MotionError MotionEngine::setServo(int ax, bool on) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!on) d_->haltAxis(ax, StopReason::Fault);
  d_->axes[ax].servo = on;
  return MotionError::None;
}

MotionError MotionEngine::setAlarm(int ax, bool on) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  // Only turning the alarm on halts the axis; clearing it starts nothing.
  if (on) d_->haltAxis(ax, StopReason::Fault);
  d_->axes[ax].alarm = on;
  return MotionError::None;
}

MotionError MotionEngine::setEmergency(int ax, bool on) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (on) d_->haltAxis(ax, StopReason::Fault);
  d_->axes[ax].emergency = on;
  return MotionError::None;
}

AxisStatus MotionEngine::status(int ax) const {
  AxisStatus s;
  if (!d_->okAxis(ax)) return s;
  const AxisData& a = d_->axes[ax];
  const std::int64_t half = d_->opt.originWindow / 2;
  s.present = a.present;
  s.servoOn = a.servo;
  s.alarm = a.alarm;
  s.emergency = a.emergency;
  s.plusLimit = d_->plusLimit(a);
  s.minusLimit = d_->minusLimit(a);
  s.plusSoftLimit = a.soft.enabled && a.cmd >= a.soft.max;
  s.minusSoftLimit = a.soft.enabled && a.cmd <= a.soft.min;
  // With originWindow 4, half is 2, so the origin sensor is on for command positions -2 through 2.
  s.origin = a.cmd >= -half && a.cmd <= half;
  // Uses the feedback position. With the truncating % of C++, negative multiples count as index
  // points too: -2000 % 1000 is 0.
  s.index = (a.cmd + a.fbOffset) % d_->opt.indexPitch == 0;
  s.moving = d_->busy(a);
  s.homing = a.homeState == HomeState::Searching;
  // In position means present, servo on and not busy. Alarm and emergency are not looked at here.
  s.inPosition = a.present && a.servo && !s.moving;
  return s;
}

std::int64_t MotionEngine::commandPosition(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].cmd : 0;
}

std::int64_t MotionEngine::feedbackPosition(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].cmd + d_->axes[ax].fbOffset : 0;
}

MotionError MotionEngine::setCommandPosition(int ax, std::int64_t pos) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!inRange(pos)) return MotionError::InvalidArgument;
  AxisData& a = d_->axes[ax];
  if (d_->busy(a)) return MotionError::Busy;
  // Keeps the feedback counter where it was. With cmd 100 and offset 5 (feedback 105), setting cmd
  // to 0 makes the offset 105, and feedback stays 105.
  const std::int64_t fb = a.cmd + a.fbOffset;
  a.cmd = pos;
  a.fbOffset = fb - pos;
  return MotionError::None;
}

MotionError MotionEngine::setPosition(int ax, std::int64_t pos) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!inRange(pos)) return MotionError::InvalidArgument;
  AxisData& a = d_->axes[ax];
  if (d_->busy(a)) return MotionError::Busy;
  a.cmd = pos;
  // Both counters end at pos, because the offset is cleared.
  a.fbOffset = 0;
  return MotionError::None;
}

MotionError MotionEngine::setFeedbackPosition(int ax, std::int64_t pos) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!inRange(pos)) return MotionError::InvalidArgument;
  AxisData& a = d_->axes[ax];
  if (d_->busy(a)) return MotionError::Busy;
  // Only the offset changes, so the command counter and any move targets based on it stay as they
  // were.
  a.fbOffset = pos - a.cmd;
  return MotionError::None;
}

double MotionEngine::speed(int ax) const { return std::fabs(velocity(ax)); }
double MotionEngine::velocity(int ax) const { return d_->okAxis(ax) ? d_->axes[ax].vel : 0; }
MotionPhase MotionEngine::phase(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].phase : MotionPhase::Stopped;
}
AxisMode MotionEngine::mode(int ax) const { return d_->okAxis(ax) ? d_->axes[ax].mode : AxisMode{}; }
// A bad axis counts as done, so allDone() and waits on it do not block.
bool MotionEngine::isDone(int ax) const { return !d_->okAxis(ax) || !d_->busy(d_->axes[ax]); }

bool MotionEngine::allDone(std::uint64_t mask) const {
  // Only bits below axisCount are looked at. A mask of 0, or one with only higher bits set, gives
  // true.
  for (int ax = 0; ax < axisCount(); ++ax)
    if (((mask >> ax) & 1u) && !isDone(ax)) return false;
  return true;
}

std::int32_t MotionEngine::lastError(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].lastError : 0;
}

MotionError MotionEngine::setLastError(int ax, std::int32_t v) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  d_->axes[ax].lastError = v;
  return MotionError::None;
}

// --- latches ---

MotionError MotionEngine::triggerLatch(int ax) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  AxisData& a = d_->axes[ax];
  // Each trigger overwrites the previous snapshot, and all four counters are taken at the same
  // moment.
  a.latched = true;
  a.latch[0] = a.cmd;
  a.latch[1] = a.cmd + a.fbOffset;
  a.latch[2] = a.fbOffset;
  a.latch[3] = a.general;
  return MotionError::None;
}

MotionError MotionEngine::resetLatch(int ax) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  AxisData& a = d_->axes[ax];
  a.latched = false;
  std::fill(std::begin(a.latch), std::end(a.latch), 0);
  return MotionError::None;
}

bool MotionEngine::isLatched(int ax) const { return d_->okAxis(ax) && d_->axes[ax].latched; }

std::int64_t MotionEngine::latchedValue(int ax, int counter) const {
  // A counter outside 0..3 reads as 0, the same as a bad axis.
  if (!d_->okAxis(ax) || counter < 0 || counter > 3) return 0;
  return d_->axes[ax].latch[counter];
}

MotionError MotionEngine::setGeneralCounter(int ax, std::int64_t v) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  d_->axes[ax].general = v;
  return MotionError::None;
}

std::int64_t MotionEngine::generalCounter(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].general : 0;
}

// --- profile, limits ---

MotionError MotionEngine::setProfile(int ax, const SpeedProfile& p) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!validProfile(p)) return MotionError::InvalidArgument;
  d_->axes[ax].profile = p;
  return MotionError::None;
}

SpeedProfile MotionEngine::profile(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].profile : SpeedProfile{};
}

MotionError MotionEngine::setSoftLimits(int ax, const SoftLimits& l) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  // min above max is refused only when the limits are enabled; disabled limits may hold any pair
  // that is in range.
  if (!inRange(l.min) || !inRange(l.max) || (l.enabled && l.min > l.max))
    return MotionError::InvalidArgument;
  d_->axes[ax].soft = l;
  return MotionError::None;
}

SoftLimits MotionEngine::softLimits(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].soft : SoftLimits{};
}

MotionError MotionEngine::setEndLimits(int ax, const EndLimits& l) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  // Order is checked only when both sensors are fitted, and equal positions are refused. With one
  // sensor fitted, its partner's value is not checked against it.
  if (!inRange(l.plus) || !inRange(l.minus) || (l.plusFitted && l.minusFitted && l.minus >= l.plus))
    return MotionError::InvalidArgument;
  d_->axes[ax].end = l;
  return MotionError::None;
}

EndLimits MotionEngine::endLimits(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].end : EndLimits{};
}

MotionError MotionEngine::forceLimit(int ax, Direction side, bool active) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  (side == Direction::Plus ? d_->axes[ax].forcePlus : d_->axes[ax].forceMinus) = active;
  return MotionError::None;
}

// --- single-axis moves ---

MotionError MotionEngine::moveRelative(int ax, std::int64_t distance) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  // Both the distance and the target it leads to must be in range.
  if (!inRange(distance) || !inRange(d_->axes[ax].cmd + distance)) return MotionError::InvalidArgument;
  return d_->startSingle(ax, true, d_->axes[ax].cmd + distance, Direction::Plus);
}

MotionError MotionEngine::moveAbsolute(int ax, std::int64_t position) {
  // The range check is made only for a valid axis. An invalid axis is left for startSingle to
  // report.
  if (d_->okAxis(ax) && !inRange(position)) return MotionError::InvalidArgument;
  return d_->startSingle(ax, true, position, Direction::Plus);
}

MotionError MotionEngine::moveVelocity(int ax, Direction dir) {
  return d_->startSingle(ax, false, 0, dir);
}

MotionError MotionEngine::stop(int ax) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  AxisData& a = d_->axes[ax];
  // A running pulser mode is ended first, whatever the axis mode.
  d_->endPulser(ax, StopReason::Stopped);
  if (a.mode.kind == AxisModeKind::InMap) return mapStop(a.mode.map);
  // An axis moving alone starts a decelerating stop. If it is already stopping, only its follow-up
  // is dropped and the end reason becomes Stopped. An axis in any other mode gets nothing further.
  if (a.mode.kind == AxisModeKind::Alone && !a.run.stopping) d_->stopAxisRun(ax, StopReason::Stopped);
  else if (a.mode.kind == AxisModeKind::Alone) {
    a.hasFollow = false;
    a.run.reason = StopReason::Stopped;
  }
  return MotionError::None;
}

MotionError MotionEngine::emergencyStop(int ax) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  d_->haltAxis(ax, StopReason::EmgStopped);
  return MotionError::None;
}

// --- group moves ---

MotionError MotionEngine::startGroup(std::span<const GroupEntry> entries, bool absolute) {
  // The first pass checks every entry (startable, not repeated, target in range, travel allowed
  // toward the target). The second pass starts them, so one bad entry means no axis moves.
  if (entries.empty()) return MotionError::InvalidArgument;
  std::uint64_t seen = 0;
  for (const GroupEntry& e : entries) {
    if (MotionError err = d_->startable(e.axis); err != MotionError::None) return err;
    if ((seen >> e.axis) & 1u) return MotionError::InvalidArgument;
    seen |= std::uint64_t{1} << e.axis;
    const AxisData& a = d_->axes[e.axis];
    if (!inRange(e.value)) return MotionError::InvalidArgument;
    const std::int64_t target = absolute ? e.value : a.cmd + e.value;
    if (!inRange(target)) return MotionError::InvalidArgument;
    // An entry whose target equals the current position skips the travel check, so an axis already
    // at a limit may take part with zero distance.
    const int dir = target > a.cmd ? 1 : target < a.cmd ? -1 : 0;
    if (dir != 0)
      if (MotionError err = d_->travelAllowed(a, dir); err != MotionError::None) return err;
  }
  for (const GroupEntry& e : entries) {
    const AxisData& a = d_->axes[e.axis];
    d_->beginAxis(e.axis, capped(a.profile), true, absolute ? e.value : a.cmd + e.value, 1);
  }
  return MotionError::None;
}

MotionError MotionEngine::startGroupVelocity(std::span<const int> axesList,
                                             std::span<const Direction> dirs) {
  // Each axis needs exactly one direction at the same index, and at least one axis is needed.
  if (axesList.empty() || axesList.size() != dirs.size()) return MotionError::InvalidArgument;
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < axesList.size(); ++i) {
    const int ax = axesList[i];
    if (MotionError err = d_->startable(ax); err != MotionError::None) return err;
    if ((seen >> ax) & 1u) return MotionError::InvalidArgument;
    seen |= std::uint64_t{1} << ax;
    if (MotionError err = d_->travelAllowed(d_->axes[ax], sign(dirs[i])); err != MotionError::None)
      return err;
  }
  for (std::size_t i = 0; i < axesList.size(); ++i)
    d_->beginAxis(axesList[i], capped(d_->axes[axesList[i]].profile), false, 0, sign(dirs[i]));
  return MotionError::None;
}

MotionError MotionEngine::stopGroup(std::uint64_t mask, bool emergency) {
  // Returns None whatever each stop returns. Bits at or above axisCount are ignored.
  for (int ax = 0; ax < axisCount(); ++ax)
    if ((mask >> ax) & 1u) emergency ? emergencyStop(ax) : stop(ax);
  return MotionError::None;
}


}  // namespace axiora::sim
