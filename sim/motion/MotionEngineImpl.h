// Private to the motion engine: the state behind MotionEngine and the stepping logic
// shared by its source files.
#pragma once

#include "MotionEngine.h"
#include "MotionPath.h"
#include "SpeedPlan.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace axiora::sim {
namespace engine_detail {


inline bool validProfile(const SpeedProfile& p) {
  auto ok = [](double v) { return std::isfinite(v) && v >= 0; };
  return ok(p.initSpeed) && ok(p.workSpeed) && ok(p.endSpeed) && ok(p.accel) && ok(p.decel) &&
         p.workSpeed > 0 && static_cast<int>(p.shape) <= 2;
}

inline SpeedProfile capped(SpeedProfile p) {
  p.initSpeed = std::min(p.initSpeed, p.workSpeed);
  p.endSpeed = std::min(p.endSpeed, p.workSpeed);
  return p;
}

inline int sign(Direction d) { return d == Direction::Plus ? 1 : -1; }

constexpr std::int64_t kMaxIndexPitch = std::int64_t{1} << 24;

inline bool inRange(std::int64_t v) { return v >= -kPositionRange && v <= kPositionRange; }

// Nearest pulse, held inside the position range.
inline std::int64_t toPulse(double x) {
  const double lim = static_cast<double>(kPositionRange);
  if (!(x > -lim)) return -kPositionRange;
  if (!(x < lim)) return kPositionRange;
  return std::llround(x);
}

inline std::int64_t clampPulse(std::int64_t v) {
  return std::clamp(v, -kPositionRange, kPositionRange);
}

// Engine time is counted in whole ticks, so run times never drift however long a move.
constexpr double kTicksPerSecond = 1e9;
constexpr double kMaxAdvance = 1e8;  // seconds taken by one advance(), keeps ticks in range
inline double tickSeconds(std::int64_t ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }
// A plan's own count of ticks stays below this (about 146 years): past it the whole
// seconds move into the plan's time base, so no move is too long or too slow to end.
constexpr std::int64_t kRunTickBound = std::int64_t{1} << 62;
static_assert(kMaxAdvance * kTicksPerSecond < static_cast<double>(kRunTickBound));

// A speed plan being followed, possibly after earlier plans of the same move (stops and
// retargets replan from where the move is).
struct Run {
  SpeedProfile profile;
  SpeedPlan plan;
  std::int64_t ticks = 0;  // time on this plan, after tBase
  double tBase = 0;        // seconds on this plan before `ticks` (0 unless the plan is centuries long)
  double sBase = 0;
  bool fresh = true;     // started, no time passed yet
  bool stopping = false; // decelerating on request
  bool onTarget = true;  // the plan ends on the move's target (false after a braking replan)
  StopReason reason = StopReason::Completed;

  double t() const { return tBase + tickSeconds(ticks); }
  SpeedPlan::Sample sample() const { return plan.at(t()); }
  double s() const { return sBase + plan.at(t()).s; }
  double remaining() const { return plan.distance() - plan.at(t()).s; }
  // A duration within half a tick of a tick ends on that tick.
  bool finished() const {
    return !(tBase * kTicksPerSecond + static_cast<double>(ticks) < plan.duration() * kTicksPerSecond - 0.5);
  }
  void replan(SpeedPlan next, bool endsOnTarget) {
    sBase += plan.at(t()).s;
    ticks = 0;
    tBase = 0;
    plan = next;
    onTarget = endsOnTarget;
  }
  void addTicks(std::int64_t dt) {
    if (ticks > kRunTickBound) {
      tBase += tickSeconds(ticks);
      ticks = 0;
    }
    ticks += dt;
  }
  // Decelerating stop from the current speed. A positional plan whose own ramp is shorter
  // than the brake keeps that ramp: the stop must not carry the axis past its target.
  void brake(StopReason why, bool positional) {
    stopping = true;
    reason = why;
    const SpeedPlan b = SpeedPlan::stopFrom(profile, sample().v);
    if (positional && onTarget && !(b.distance() < remaining())) return;
    replan(b, false);
  }
};

// Leave: off the sensor it started on, before the search. Seek: going on past the sensor,
// watching for the index pulse at sensorPoint.
enum class HomeStage : std::uint8_t { None, Leave, Search, Brake, Escape, Creep, Offset, Seek };

struct AxisData {
  bool present = true, servo = true, alarm = false, emergency = false;
  std::int64_t cmd = 0, fbOffset = 0;
  std::int32_t lastError = 0;
  SpeedProfile profile;
  SoftLimits soft;
  EndLimits end;
  bool forcePlus = false, forceMinus = false;

  AxisMode mode;
  double vel = 0;
  MotionPhase phase = MotionPhase::Stopped;

  // Alone moves.
  Run run;
  std::int64_t origin = 0;
  int dir = 1;
  std::int64_t moveStart = 0;
  bool positional = false;
  std::int64_t target = 0;
  bool hasFollow = false;  // after an override stop, go to `follow`
  std::int64_t follow = 0;

  // Latch.
  std::int64_t general = 0;
  bool latched = false;
  std::int64_t latch[4] = {};

  // Home search.
  HomeConfig homeCfg;
  HomeSpeed homeSpd;
  HomeState homeState = HomeState::Idle;
  bool homeSuccess = false;
  HomeStage stage = HomeStage::None;
  Direction homeDir = Direction::Plus;
  std::int64_t sensorPoint = 0;
  std::int64_t sensorEdge = 0;     // where the sensor comes on, approached in the search direction

  // Pulse input: pulses x gain / divider move the command counter in advance().
  PulserMode pulser = PulserMode::Off;
  std::int32_t pulserGain = 1, pulserDivider = 1;
  bool pulserInverse = false;
  std::int64_t pulserTarget = 0;   // Relative, Absolute and Home modes stop here
  std::int64_t pulsesPending = 0;
  std::int64_t pulserCarry = 0;    // remainder of the division, in pulses x gain

  // Following: the slave's command tracks its master's from where both stood.
  int master = -1;
  double followMaxSpeed = 0;       // pulses/s, 0 for no limit
  bool followInverse = false;
  std::int64_t followBase = 0, masterBase = 0;
  double followCarry = 0;
};

struct MapData {
  std::uint64_t mask = 0;
  std::vector<int> axes;
  SpeedProfile profile;
  MapSpeedBasis basis = MapSpeedBasis::Path;
  std::int32_t lastError = 0;
  bool moving = false;
  Run run;
  std::unique_ptr<MotionPath> path;
  double speed = 0;
  MotionPhase phase = MotionPhase::Stopped;
};

struct ListData {
  ListState state = ListState::Ended;
  std::uint64_t mask = 0;
  std::deque<ListItem> queue;
  bool running = false;
  std::uint32_t runningSeq = 0;
};


}  // namespace engine_detail

using namespace engine_detail;

struct MotionEngine::Impl {
  EngineOptions opt;
  std::vector<AxisData> axes;
  std::vector<MapData> maps;
  std::vector<ListData> lists;
  // Engine time: whole seconds, and ticks past them (below one second between advances).
  std::int64_t nowSeconds = 0;
  std::int64_t nowTicks = 0;
  double tickCarry = 0;  // fraction of a tick owed to the next advance()

  double now() const {
    return (static_cast<double>(nowSeconds) * kTicksPerSecond + static_cast<double>(nowTicks)) / kTicksPerSecond;
  }
  // Whole seconds move out of the tick count; the seconds stop at their largest value.
  void carrySeconds() {
    const std::int64_t whole = nowTicks / static_cast<std::int64_t>(kTicksPerSecond);
    nowTicks -= whole * static_cast<std::int64_t>(kTicksPerSecond);
    nowSeconds = nowSeconds > INT64_MAX - whole ? INT64_MAX : nowSeconds + whole;
  }
  std::vector<MotionEvent> pending;
  ListStarter starter;
  EventHandler handler;
  std::vector<double> buf, buf2;

  bool okAxis(int a) const { return a >= 0 && a < static_cast<int>(axes.size()); }
  bool okMap(int m) const { return m >= 0 && m < static_cast<int>(maps.size()); }
  bool okList(int l) const { return l >= 0 && l < static_cast<int>(lists.size()); }

  void emit(EventKind kind, int index, StopReason reason, std::uint32_t seq = 0) {
    pending.push_back(MotionEvent{kind, index, seq, reason, now()});
  }

  bool busy(const AxisData& a) const {
    return a.mode.kind != AxisModeKind::Idle || a.homeState == HomeState::Searching ||
           a.pulser != PulserMode::Off;
  }

  // Whether the drive itself lets the axis move (not whether it is free).
  MotionError startableState(const AxisData& a) const {
    if (!a.present) return MotionError::NotPresent;
    if (a.emergency) return MotionError::Emergency;
    if (a.alarm) return MotionError::Alarm;
    if (!a.servo) return MotionError::ServoOff;
    return MotionError::None;
  }

  MotionError startable(int ax) const {
    if (!okAxis(ax)) return MotionError::InvalidAxis;
    const AxisData& a = axes[ax];
    if (!a.present) return MotionError::NotPresent;
    if (a.emergency) return MotionError::Emergency;
    if (a.alarm) return MotionError::Alarm;
    if (!a.servo) return MotionError::ServoOff;
    if (busy(a) || a.master >= 0) return MotionError::Busy;
    return MotionError::None;
  }

  bool plusLimit(const AxisData& a) const {
    return a.forcePlus || (a.end.plusFitted && a.cmd >= a.end.plus);
  }
  bool minusLimit(const AxisData& a) const {
    return a.forceMinus || (a.end.minusFitted && a.cmd <= a.end.minus);
  }

  // Refuses travel into an active end-limit sensor or past an enabled soft limit.
  MotionError travelAllowed(const AxisData& a, int dir) const {
    if (dir > 0 && plusLimit(a)) return MotionError::LimitActive;
    if (dir < 0 && minusLimit(a)) return MotionError::LimitActive;
    if (a.soft.enabled && dir > 0 && a.cmd >= a.soft.max) return MotionError::SoftLimit;
    if (a.soft.enabled && dir < 0 && a.cmd <= a.soft.min) return MotionError::SoftLimit;
    return MotionError::None;
  }

  // --- single-axis runs ---

  void beginAxis(int ax, SpeedProfile p, bool positional, std::int64_t target, int dir) {
    AxisData& a = axes[ax];
    a.mode = AxisMode{AxisModeKind::Alone, -1};
    a.run = Run{};
    a.run.profile = p;
    a.origin = a.cmd;
    a.moveStart = a.cmd;
    a.positional = positional;
    a.target = target;
    a.hasFollow = false;
    if (positional) {
      const std::int64_t dist = target - a.cmd;
      a.dir = dist >= 0 ? 1 : -1;
      a.run.plan = SpeedPlan::make(p, static_cast<double>(dist >= 0 ? dist : -dist));
    } else {
      a.dir = dir;
      a.run.plan = SpeedPlan::make(p, SpeedPlan::kEndless);
    }
    a.phase = MotionPhase::InitSpeed;
    a.vel = a.dir * a.run.sample().v;
  }

  MotionError startSingle(int ax, bool positional, std::int64_t target, Direction d) {
    if (MotionError e = startable(ax); e != MotionError::None) return e;
    AxisData& a = axes[ax];
    const int dir = positional ? (target > a.cmd ? 1 : target < a.cmd ? -1 : 0) : sign(d);
    if (dir != 0)
      if (MotionError e = travelAllowed(a, dir); e != MotionError::None) return e;
    beginAxis(ax, capped(a.profile), positional, target, sign(d));
    return MotionError::None;
  }

  void setCmd(AxisData& a, std::int64_t v) { a.cmd = v; }

  // The whole start plus the rounded distance travelled, so large positions lose nothing.
  std::int64_t axisPulse(const AxisData& a, double s) const {
    const double lim = static_cast<double>(2 * kPositionRange);
    if (!(s < lim)) return a.dir > 0 ? kPositionRange : -kPositionRange;
    return clampPulse(a.origin + a.dir * std::llround(s));
  }
  // Distance still to go to `p` along the axis' direction of travel.
  double distanceTo(const AxisData& a, std::int64_t p) const {
    return static_cast<double>((p - a.origin) * a.dir) - a.run.s();
  }

  void stopAxisRun(int ax, StopReason why) {
    AxisData& a = axes[ax];
    a.hasFollow = false;
    a.run.brake(why, a.positional);
    if (a.run.finished()) endAxis(ax, why);
  }

  // Ends the alone move of an axis where it stands (the counter already holds it).
  void endAxis(int ax, StopReason why) {
    AxisData& a = axes[ax];
    a.mode = AxisMode{};
    a.vel = 0;
    a.phase = MotionPhase::Stopped;
    if (a.hasFollow && why == StopReason::Completed) {
      a.hasFollow = false;
      const std::int64_t start = a.moveStart;
      beginAxis(ax, a.run.profile, true, a.follow, 1);
      a.moveStart = start;
      return;
    }
    if (a.homeState == HomeState::Searching) {
      homeRunEnded(ax, why);
      return;
    }
    emit(EventKind::AxisEnded, ax, why);
  }

  void stepAxis(int ax, std::int64_t dt) {
    AxisData& a = axes[ax];
    Run& r = a.run;
    if (dt > 0) r.fresh = false;
    r.addTicks(dt);
    const std::int64_t old = a.cmd;
    const auto smp = r.sample();
    const bool done = r.finished();
    std::int64_t next =
        (done && a.positional && r.onTarget) ? a.target : axisPulse(a, r.sBase + smp.s);

    // Home search sensors come before the limits: a limit may be what it looks for.
    if (a.homeState == HomeState::Searching && (a.stage == HomeStage::Search || a.stage == HomeStage::Seek)) {
      if (homeSensorSeen(ax, old, next)) return;
    }
    bool hit = !a.positional && (next == kPositionRange || next == -kPositionRange);
    if (a.dir > 0) {
      if (a.soft.enabled && next > a.soft.max) { next = a.soft.max; hit = true; }
      if (a.end.plusFitted && next >= a.end.plus) { next = a.end.plus; hit = true; }
      if (a.forcePlus) { next = old; hit = true; }
    } else {
      if (a.soft.enabled && next < a.soft.min) { next = a.soft.min; hit = true; }
      if (a.end.minusFitted && next <= a.end.minus) { next = a.end.minus; hit = true; }
      if (a.forceMinus) { next = old; hit = true; }
    }
    // Moving away from an active sensor is allowed; only travel into it trips.
    if (hit && ((a.dir > 0 && next < old) || (a.dir < 0 && next > old))) next = old;
    setCmd(a, next);
    if (hit) {
      endAxis(ax, StopReason::Limit);
      return;
    }
    if (done) {
      endAxis(ax, r.reason);
      return;
    }
    a.vel = a.dir * smp.v;
    a.phase = r.fresh ? MotionPhase::InitSpeed : smp.phase;
  }

  // --- home search ---

  SpeedProfile homeProfile(const AxisData& a, bool creep) const {
    SpeedProfile p;
    if (creep) {
      p.shape = ProfileShape::Constant;
      p.workSpeed = a.homeSpd.revVel > 0 ? a.homeSpd.revVel : a.homeSpd.vel / 10;
    } else {
      p.shape = a.homeSpd.shape;
      p.workSpeed = a.homeSpd.vel;
      p.accel = a.homeSpd.accel;
      p.decel = a.homeSpd.decel;
    }
    return p;
  }

  bool limitMode(HomeMode m) const { return m == HomeMode::Limit || m == HomeMode::LimitIndex; }

  // Starts the search of a home search begun (Searching, its direction set). One that starts
  // on its sensor first leaves it by escDist against its direction, when `mayLeave` and
  // escDist is a pulse or more, and then starts again without leaving.
  void homeSearch(int ax, bool mayLeave) {
    AxisData& a = axes[ax];
    const Direction dir = a.homeDir;
    a.stage = HomeStage::Search;
    const std::int64_t half = opt.originWindow / 2;
    const bool limitGoal = limitMode(a.homeCfg.mode);
    const bool onLimit = limitGoal && (dir == Direction::Plus ? plusLimit(a) : minusLimit(a));
    const bool onOrigin = !limitGoal && a.homeCfg.mode != HomeMode::Index && a.cmd >= -half && a.cmd <= half;
    if ((onLimit || onOrigin) && mayLeave && a.homeCfg.escDist > 0) {
      a.stage = HomeStage::Leave;
      beginAxis(ax, homeProfile(a, false), true, clampPulse(a.cmd - sign(dir) * a.homeCfg.escDist), 1);
      return;
    }
    if (onLimit) {
      // Already on the sensor it looks for.
      if (a.homeCfg.finish != HomeFinish::Creep) {
        a.sensorEdge = a.cmd;
        if (clearsWhereSensorCameOn(a.homeCfg)) clearCountersAt(a, a.cmd);
        homeStopped(ax);
        return;
      }
      a.sensorPoint = a.cmd - sign(dir);
      if (a.homeCfg.mode == HomeMode::LimitIndex)
        a.sensorPoint -= sign(dir) * static_cast<std::int64_t>(a.homeCfg.ezCount) * opt.indexPitch;
      homeCreep(ax);
      return;
    }
    if (onOrigin) {
      if (a.homeCfg.finish != HomeFinish::Creep) {
        a.sensorEdge = -sign(dir) * half;
        // On the origin already: it came on before the start, so the counters clear here.
        if (clearsWhereSensorCameOn(a.homeCfg)) clearCountersAt(a, a.cmd);
        homeStopped(ax);
        return;
      }
      a.sensorPoint = a.homeCfg.mode == HomeMode::OriginIndex
                          ? sign(dir) * static_cast<std::int64_t>(a.homeCfg.ezCount) * opt.indexPitch
                          : 0;
      homeCreep(ax);
      return;
    }
    if (travelAllowed(a, sign(dir)) != MotionError::None) {
      // Already at the end of travel the search would head into: over, failed.
      homeFail(ax, StopReason::Limit);
      return;
    }
    beginAxis(ax, homeProfile(a, false), false, 0, sign(dir));
  }

  // During the search: true when the step was taken over by the home logic.
  bool homeSensorSeen(int ax, std::int64_t old, std::int64_t next) {
    AxisData& a = axes[ax];
    const int dir = sign(a.homeDir);
    const HomeMode m = a.homeCfg.mode;
    const std::int64_t half = opt.originWindow / 2;
    if (a.stage == HomeStage::Seek) {
      if (dir * (next - a.sensorPoint) < 0) return false;
      setCmd(a, a.sensorPoint);
      haltHere(a);
      homeArrived(ax);
      return true;
    }
    if (limitMode(m)) {
      const bool fitted = dir > 0 ? a.end.plusFitted : a.end.minusFitted;
      const std::int64_t at = dir > 0 ? a.end.plus : a.end.minus;
      const bool forced = dir > 0 ? a.forcePlus : a.forceMinus;
      const bool reached = forced || (fitted && (dir > 0 ? next >= at : next <= at));
      if (!reached) return false;
      setCmd(a, forced ? old : at);
      haltHere(a);
      if (a.homeCfg.finish != HomeFinish::Creep) {
        a.sensorEdge = a.cmd;
        if (clearsWhereSensorCameOn(a.homeCfg)) clearCountersAt(a, a.cmd);
        homeStopped(ax);
        return true;
      }
      a.sensorPoint = a.cmd - dir;  // just off the sensor
      if (m == HomeMode::LimitIndex)
        a.sensorPoint -= dir * static_cast<std::int64_t>(a.homeCfg.ezCount) * opt.indexPitch;
      homeCreep(ax);
      return true;
    }
    bool found = false;
    if (m == HomeMode::Index) {
      const std::int64_t p = std::max<std::int64_t>(1, opt.indexPitch);
      auto cell = [p](std::int64_t v) { return v >= 0 ? v / p : -((-v + p - 1) / p); };
      if (next % p == 0 || cell(next) != cell(old)) {
        found = true;
        a.sensorPoint = (dir > 0 ? cell(next) : cell(old)) * p;
        if (next % p == 0) a.sensorPoint = next;
      }
    } else {
      if ((next >= -half && next <= half) || (old < -half && next > half) ||
          (old > half && next < -half)) {
        found = true;
        a.sensorPoint = 0;
        if (m == HomeMode::OriginIndex)
          a.sensorPoint = dir * static_cast<std::int64_t>(a.homeCfg.ezCount) * opt.indexPitch;
      }
    }
    if (!found) return false;
    a.sensorEdge = -dir * half;
    const HomeFinish f = a.homeCfg.finish;
    if (f == HomeFinish::IndexAhead || f == HomeFinish::IndexAheadSlow) {
      a.sensorPoint = nthIndex(a, a.sensorEdge, dir);
      if (dir * (next - a.sensorPoint) >= 0) {
        setCmd(a, a.sensorPoint);
        haltHere(a);
        homeArrived(ax);
        return true;
      }
      setCmd(a, next);
      a.stage = HomeStage::Seek;
      if (f == HomeFinish::IndexAheadSlow) {
        a.run.profile.workSpeed = slowSpeed(a);
        a.run.profile = capped(a.run.profile);
        a.run.replan(SpeedPlan::make(a.run.profile, SpeedPlan::kEndless, a.run.sample().v), false);
      }
      return true;
    }
    setCmd(a, next);
    if (clearsWhereSensorCameOn(a.homeCfg)) clearCountersAt(a, a.sensorEdge);
    a.stage = HomeStage::Brake;
    stopAxisRun(ax, StopReason::Completed);
    return true;
  }

  // BothOnSensor with a finish that stops on or backs off the sensor it found: the counters
  // are cleared where that sensor came on, not where the search arrives.
  static bool clearsWhereSensorCameOn(const HomeConfig& c) {
    return c.clearMode == PosClearMode::BothOnSensor &&
           (c.finish == HomeFinish::Stop || c.finish == HomeFinish::Off);
  }

  // Clears both counters as of command position `at`. What the search and its run steer by
  // moves with them, so a run in progress goes on as it was.
  static void clearCountersAt(AxisData& a, std::int64_t at) {
    a.cmd -= at;
    a.origin -= at;
    a.moveStart -= at;
    a.target -= at;
    a.sensorPoint -= at;
    a.sensorEdge -= at;
    a.fbOffset = 0;
  }

  // Stops a single-axis run where the counter stands, at once.
  static void haltHere(AxisData& a) {
    a.mode = AxisMode{};
    a.vel = 0;
    a.phase = MotionPhase::Stopped;
  }

  double slowSpeed(const AxisData& a) const {
    return a.homeSpd.slowVel > 0 ? a.homeSpd.slowVel : homeProfile(a, true).workSpeed;
  }

  // The (ezCount + 1)-th index pulse of the axis's home search strictly past `from` in
  // direction dir.
  std::int64_t nthIndex(const AxisData& a, std::int64_t from, int dir) const {
    const std::int64_t p = std::max<std::int64_t>(1, opt.indexPitch);
    const std::int64_t below = from >= 0 ? from / p : -((-from + p - 1) / p);  // floor(from / p)
    const std::int64_t first = dir > 0 ? below + 1 : (below * p == from ? below - 1 : below);
    return clampPulse((first + dir * static_cast<std::int64_t>(a.homeCfg.ezCount)) * p);
  }

  void homeCreep(int ax, bool atSearchSpeed = false) {
    AxisData& a = axes[ax];
    a.stage = HomeStage::Creep;
    if (a.cmd == a.sensorPoint) {
      homeRunEnded(ax, StopReason::Completed);
      return;
    }
    beginAxis(ax, homeProfile(a, !atSearchSpeed), true, a.sensorPoint, 1);
  }

  // A board-style finish, once the axis stands on (or just past) the sensor whose
  // search-side edge is sensorEdge.
  void homeStopped(int ax) {
    AxisData& a = axes[ax];
    const int dir = sign(a.homeDir);
    switch (a.homeCfg.finish) {
      case HomeFinish::Stop:
        homeArrived(ax);
        return;
      case HomeFinish::Off:
        a.sensorPoint = clampPulse(a.sensorEdge - dir);
        homeCreep(ax);
        return;
      case HomeFinish::OffAndOn:
        a.sensorPoint = a.sensorEdge;
        a.stage = HomeStage::Escape;
        beginAxis(ax, homeProfile(a, true), true, clampPulse(a.sensorEdge - dir), 1);
        return;
      case HomeFinish::IndexAhead:
      case HomeFinish::IndexAheadSlow: {
        // Standing on the origin at the start: go on from here.
        const bool slow = a.homeCfg.finish == HomeFinish::IndexAheadSlow;
        a.sensorPoint = nthIndex(a, a.cmd, dir);
        SpeedProfile p = homeProfile(a, slow);
        if (slow) p.workSpeed = slowSpeed(a);
        beginAxis(ax, p, false, 0, dir);
        a.stage = HomeStage::Seek;
        return;
      }
      default:  // IndexBack, IndexBackFast
        a.sensorPoint = nthIndex(a, a.cmd, -dir);
        homeCreep(ax, a.homeCfg.finish == HomeFinish::IndexBackFast);
        return;
    }
  }

  // On the home point: the offset move, if any, then the end.
  void homeArrived(int ax) {
    AxisData& a = axes[ax];
    if (a.homeCfg.clearMode == PosClearMode::BothOnSensor && !clearsWhereSensorCameOn(a.homeCfg))
      clearCountersAt(a, a.cmd);
    if (a.homeCfg.offset != 0) {
      a.stage = HomeStage::Offset;
      beginAxis(ax, homeProfile(a, false), true, a.cmd + a.homeCfg.offset, 1);
      return;
    }
    homeDone(ax);
  }

  void homeDone(int ax) {
    AxisData& a = axes[ax];
    // The axis runs until its feedback has caught up; the counters are set after that.
    if (a.homeCfg.clearDeviation) a.fbOffset = 0;
    const std::int64_t fb = a.cmd + a.fbOffset;
    switch (a.homeCfg.clearMode) {
      case PosClearMode::Both:
        a.cmd = 0;
        a.fbOffset = 0;
        break;
      case PosClearMode::CommandToFeedback:
        a.cmd = fb;
        a.fbOffset = 0;
        break;
      default:  // None, and BothOnSensor: cleared on the sensor
        break;
    }
    a.stage = HomeStage::None;
    a.homeState = HomeState::Done;
    a.homeSuccess = true;
    emit(EventKind::HomeEnded, ax, StopReason::Completed);
  }

  void homeFail(int ax, StopReason why) {
    AxisData& a = axes[ax];
    a.stage = HomeStage::None;
    a.homeState = HomeState::Failed;
    a.homeSuccess = false;
    emit(EventKind::HomeEnded, ax, why);
  }

  void homeRunEnded(int ax, StopReason why) {
    AxisData& a = axes[ax];
    if (why != StopReason::Completed) {
      homeFail(ax, why);
      return;
    }
    switch (a.stage) {
      case HomeStage::Leave:
        homeSearch(ax, false);
        return;
      case HomeStage::Brake:
        if (a.homeCfg.finish != HomeFinish::Creep) {
          homeStopped(ax);
          return;
        }
        if (a.homeCfg.escDist > 0) {
          // Back away from the sensor, then creep onto it from the same side every time.
          a.stage = HomeStage::Escape;
          beginAxis(ax, homeProfile(a, false), true, a.cmd - sign(a.homeDir) * a.homeCfg.escDist, 1);
          return;
        }
        homeCreep(ax);
        return;
      case HomeStage::Escape:
        homeCreep(ax);
        return;
      case HomeStage::Creep:
        homeArrived(ax);
        return;
      case HomeStage::Offset:
        homeDone(ax);
        return;
      default:
        homeFail(ax, why);
        return;
    }
  }

  // --- maps ---

  MotionError mapStartable(int m) const {
    if (!okMap(m) || maps[m].mask == 0) return MotionError::InvalidMap;
    if (maps[m].moving) return MotionError::Busy;
    for (int ax : maps[m].axes)
      if (MotionError e = startable(ax); e != MotionError::None) return e;
    return MotionError::None;
  }

  std::vector<double> mapStart(int m) const {
    std::vector<double> s;
    for (int ax : maps[m].axes) s.push_back(static_cast<double>(axes[ax].cmd));
    return s;
  }

  int mapDim(int m, int ax) const {
    const auto& v = maps[m].axes;
    const auto it = std::find(v.begin(), v.end(), ax);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
  }

  // `line`: the path is a straight line, which a LeadAxis profile measures by its axis
  // with the longest travel.
  MotionError beginMap(int m, std::unique_ptr<MotionPath> path, bool line = false) {
    MapData& mp = maps[m];
    // Refuse travel into an active sensor at the start; sensors met on the way stop the map.
    const auto& end = path->end();
    for (std::int64_t v : end)
      if (!inRange(v)) return MotionError::InvalidArgument;
    for (std::size_t i = 0; i < mp.axes.size(); ++i) {
      const AxisData& a = axes[mp.axes[i]];
      const int dir = end[i] > a.cmd ? 1 : end[i] < a.cmd ? -1 : 0;
      if (dir != 0)
        if (MotionError e = travelAllowed(a, dir); e != MotionError::None) return e;
    }
    mp.run = Run{};
    SpeedProfile prof = mp.profile;
    if (line && mp.basis == MapSpeedBasis::LeadAxis) {
      double lead = 0;
      for (std::size_t i = 0; i < mp.axes.size(); ++i)
        lead = std::max(lead, std::fabs(static_cast<double>(end[i] - axes[mp.axes[i]].cmd)));
      if (lead > 0) {
        const double k = path->length() / lead;
        for (double* v : {&prof.initSpeed, &prof.workSpeed, &prof.endSpeed, &prof.accel, &prof.decel})
          *v *= k;
      }
    }
    mp.run.profile = capped(prof);
    mp.run.plan = SpeedPlan::make(mp.run.profile, path->length());
    mp.path = std::move(path);
    mp.moving = true;
    mp.phase = MotionPhase::InitSpeed;
    mp.speed = mp.run.sample().v;
    for (int ax : mp.axes) {
      axes[ax].mode = AxisMode{AxisModeKind::InMap, m};
      axes[ax].phase = MotionPhase::InitSpeed;
    }
    return MotionError::None;
  }

  void endMap(int m, StopReason why) {
    MapData& mp = maps[m];
    mp.moving = false;
    mp.speed = 0;
    mp.phase = MotionPhase::Stopped;
    for (int ax : mp.axes) {
      axes[ax].mode = AxisMode{};
      axes[ax].vel = 0;
      axes[ax].phase = MotionPhase::Stopped;
    }
    emit(EventKind::MapEnded, m, why);
  }

  void stopMapRun(int m, StopReason why) {
    MapData& mp = maps[m];
    mp.run.brake(why, true);
    if (mp.run.finished()) endMap(m, why);
  }

  void stepMap(int m, std::int64_t dt) {
    MapData& mp = maps[m];
    Run& r = mp.run;
    if (dt > 0) r.fresh = false;
    r.addTicks(dt);
    const auto smp = r.sample();
    const bool done = r.finished();
    const std::size_t n = mp.axes.size();
    buf.resize(n);
    buf2.resize(n);
    const double s = std::min(r.sBase + smp.s, mp.path->length());
    mp.path->at(s, buf.data());
    bool hit = false;
    for (std::size_t i = 0; i < n; ++i) {
      AxisData& a = axes[mp.axes[i]];
      std::int64_t next = (done && r.onTarget) ? mp.path->end()[i] : toPulse(buf[i]);
      const std::int64_t old = a.cmd;
      if (next > old) {
        if (a.soft.enabled && next > a.soft.max) { next = std::max(old, a.soft.max); hit = true; }
        if (a.end.plusFitted && next >= a.end.plus) { next = std::max(old, a.end.plus); hit = true; }
        if (a.forcePlus) { next = old; hit = true; }
      } else if (next < old) {
        if (a.soft.enabled && next < a.soft.min) { next = std::min(old, a.soft.min); hit = true; }
        if (a.end.minusFitted && next <= a.end.minus) { next = std::min(old, a.end.minus); hit = true; }
        if (a.forceMinus) { next = old; hit = true; }
      }
      setCmd(a, next);
    }
    if (hit) {
      endMap(m, StopReason::Limit);
      return;
    }
    if (done) {
      endMap(m, r.reason);
      return;
    }
    // Axis speeds: the path's direction here times the vector speed.
    const double len = mp.path->length();
    const double h = std::min(1.0, len);
    double sa = s, sb = s + h;
    if (sb > len) { sb = len; sa = std::max(0.0, len - h); }
    mp.path->at(sa, buf.data());
    mp.path->at(sb, buf2.data());
    mp.speed = smp.v;
    mp.phase = r.fresh ? MotionPhase::InitSpeed : smp.phase;
    for (std::size_t i = 0; i < n; ++i) {
      AxisData& a = axes[mp.axes[i]];
      a.vel = sb > sa ? (buf2[i] - buf[i]) / (sb - sa) * smp.v : 0;
      a.phase = mp.phase;
    }
  }

  // --- lists ---

  bool listAxesDone(const ListData& l) const {
    for (std::size_t ax = 0; ax < axes.size(); ++ax)
      if ((l.mask >> ax) & 1u)
        if (busy(axes[ax])) return false;
    return true;
  }

  void pumpLists() {
    for (std::size_t i = 0; i < lists.size(); ++i) {
      const int li = static_cast<int>(i);
      if (lists[i].running && listAxesDone(lists[i])) {
        lists[i].running = false;
        emit(EventKind::ListItemEnded, li, StopReason::Completed, lists[i].runningSeq);
      }
      std::size_t guard = lists[i].queue.size();
      while (guard-- > 0 && lists[i].state == ListState::Started && !lists[i].running &&
             !lists[i].queue.empty() && listAxesDone(lists[i])) {
        ListItem item = std::move(lists[i].queue.front());
        lists[i].queue.pop_front();
        lists[i].runningSeq = item.seqId;
        lists[i].running = true;
        MotionError e = starter ? starter(*owner, li, item) : MotionError::None;
        if (lists[i].running && (e != MotionError::None || listAxesDone(lists[i]))) {
          lists[i].running = false;
          emit(EventKind::ListItemEnded, li,
               e == MotionError::None ? StopReason::Completed : StopReason::Fault, item.seqId);
        }
      }
    }
  }

  bool anyActive() const {
    for (const AxisData& a : axes)
      if (a.mode.kind == AxisModeKind::Alone || followLags(a)) return true;
    for (const MapData& m : maps)
      if (m.moving) return true;
    for (const ListData& l : lists)
      if (l.running || (l.state == ListState::Started && !l.queue.empty())) return true;
    return false;
  }

  void step(std::int64_t dt, std::int64_t at) {
    nowTicks = at;
    for (std::size_t i = 0; i < axes.size(); ++i)
      if (axes[i].mode.kind == AxisModeKind::Alone) stepAxis(static_cast<int>(i), dt);
    for (std::size_t m = 0; m < maps.size(); ++m)
      if (maps[m].moving) stepMap(static_cast<int>(m), dt);
    applyPulses();
    stepFollowers(dt);
    pumpLists();
  }

  void deliver() {
    for (int round = 0; round < 64 && !pending.empty(); ++round) {
      std::vector<MotionEvent> batch;
      batch.swap(pending);
      if (handler)
        for (const MotionEvent& e : batch) handler(e);
    }
  }

  // Ends whatever moves the axis: a fault or an emergency stop.
  void haltAxis(int ax, StopReason why) {
    AxisData& a = axes[ax];
    endPulser(ax, why);
    if (a.mode.kind == AxisModeKind::InMap) {
      endMap(a.mode.map, why);
    } else if (a.mode.kind == AxisModeKind::Alone) {
      a.hasFollow = false;
      endAxis(ax, why);
    }
  }

  // Pulse input and following (MotionEngineFollow.cpp).
  void applyPulses();
  void endPulser(int ax, StopReason why);
  bool followLags(const AxisData& a) const;
  std::int64_t followTarget(const AxisData& a) const;
  void stepFollowers(std::int64_t dt);

  MotionEngine* owner = nullptr;
  bool advancing = false;
};

}  // namespace axiora::sim
