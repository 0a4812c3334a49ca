#include "MotionEngine.h"

#include "MotionPath.h"
#include "SpeedPlan.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <numbers>

namespace axiora::sim {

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

namespace {

bool validProfile(const SpeedProfile& p) {
  auto ok = [](double v) { return std::isfinite(v) && v >= 0; };
  return ok(p.initSpeed) && ok(p.workSpeed) && ok(p.endSpeed) && ok(p.accel) && ok(p.decel) &&
         p.workSpeed > 0 && static_cast<int>(p.shape) <= 2;
}

SpeedProfile capped(SpeedProfile p) {
  p.initSpeed = std::min(p.initSpeed, p.workSpeed);
  p.endSpeed = std::min(p.endSpeed, p.workSpeed);
  return p;
}

int sign(Direction d) { return d == Direction::Plus ? 1 : -1; }

constexpr std::int32_t kMaxEzCount = 1 << 20;
constexpr std::int64_t kMaxIndexPitch = std::int64_t{1} << 24;

bool inRange(std::int64_t v) { return v >= -kPositionRange && v <= kPositionRange; }

// Nearest pulse, held inside the position range.
std::int64_t toPulse(double x) {
  const double lim = static_cast<double>(kPositionRange);
  if (!(x > -lim)) return -kPositionRange;
  if (!(x < lim)) return kPositionRange;
  return std::llround(x);
}

// A speed plan being followed, possibly after earlier plans of the same move (stops and
// retargets replan from where the move is).
struct Run {
  SpeedProfile profile;
  SpeedPlan plan;
  double t = 0;
  double sBase = 0;
  bool fresh = true;     // started, no time passed yet
  bool stopping = false; // decelerating on request
  StopReason reason = StopReason::Completed;

  SpeedPlan::Sample sample() const { return plan.at(t); }
  double s() const { return sBase + plan.at(t).s; }
  bool finished() const { return !(t < plan.duration()); }
  void replan(SpeedPlan next) {
    sBase += plan.at(t).s;
    t = 0;
    plan = next;
  }
};

enum class HomeStage : std::uint8_t { None, Search, Brake, Escape, Creep, Offset };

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
  double origin = 0;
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
  bool homeReversed = false;
  std::int64_t sensorPoint = 0;
};

struct MapData {
  std::uint64_t mask = 0;
  std::vector<int> axes;
  SpeedProfile profile;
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

}  // namespace

struct MotionEngine::Impl {
  EngineOptions opt;
  std::vector<AxisData> axes;
  std::vector<MapData> maps;
  std::vector<ListData> lists;
  double now = 0;
  std::vector<MotionEvent> pending;
  ListStarter starter;
  EventHandler handler;
  std::vector<double> buf, buf2;

  bool okAxis(int a) const { return a >= 0 && a < static_cast<int>(axes.size()); }
  bool okMap(int m) const { return m >= 0 && m < static_cast<int>(maps.size()); }
  bool okList(int l) const { return l >= 0 && l < static_cast<int>(lists.size()); }

  void emit(EventKind kind, int index, StopReason reason, std::uint32_t seq = 0) {
    pending.push_back(MotionEvent{kind, index, seq, reason, now});
  }

  bool busy(const AxisData& a) const {
    return a.mode.kind != AxisModeKind::Idle || a.homeState == HomeState::Searching;
  }

  MotionError startable(int ax) const {
    if (!okAxis(ax)) return MotionError::InvalidAxis;
    const AxisData& a = axes[ax];
    if (!a.present) return MotionError::NotPresent;
    if (a.emergency) return MotionError::Emergency;
    if (a.alarm) return MotionError::Alarm;
    if (!a.servo) return MotionError::ServoOff;
    if (busy(a)) return MotionError::Busy;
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
    a.origin = static_cast<double>(a.cmd);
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

  double axisPos(const AxisData& a) const { return a.origin + a.dir * a.run.s(); }

  void stopAxisRun(int ax, StopReason why) {
    AxisData& a = axes[ax];
    a.hasFollow = false;
    a.run.stopping = true;
    a.run.reason = why;
    const double v = a.run.sample().v;
    a.run.replan(SpeedPlan::stopFrom(a.run.profile, v));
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

  void stepAxis(int ax, double dt) {
    AxisData& a = axes[ax];
    Run& r = a.run;
    if (dt > 0) r.fresh = false;
    r.t += dt;
    const std::int64_t old = a.cmd;
    const auto smp = r.sample();
    const bool done = r.finished();
    std::int64_t next = (done && a.positional && !r.stopping) ? a.target : toPulse(axisPos(a));

    // Home search sensors come before the limits: a limit may be what it looks for.
    if (a.homeState == HomeState::Searching && a.stage == HomeStage::Search) {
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

  // During the search: true when the step was taken over by the home logic.
  bool homeSensorSeen(int ax, std::int64_t old, std::int64_t next) {
    AxisData& a = axes[ax];
    const int dir = sign(a.homeDir);
    const HomeMode m = a.homeCfg.mode;
    const std::int64_t half = opt.originWindow / 2;
    if (limitMode(m)) {
      const bool fitted = dir > 0 ? a.end.plusFitted : a.end.minusFitted;
      const std::int64_t at = dir > 0 ? a.end.plus : a.end.minus;
      const bool forced = dir > 0 ? a.forcePlus : a.forceMinus;
      const bool reached = forced || (fitted && (dir > 0 ? next >= at : next <= at));
      if (!reached) return false;
      setCmd(a, forced ? old : at);
      a.sensorPoint = a.cmd - dir;  // just off the sensor
      if (m == HomeMode::LimitIndex)
        a.sensorPoint -= dir * static_cast<std::int64_t>(a.homeCfg.ezCount) * opt.indexPitch;
      a.mode = AxisMode{};
      a.vel = 0;
      a.phase = MotionPhase::Stopped;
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
    setCmd(a, next);
    a.stage = HomeStage::Brake;
    stopAxisRun(ax, StopReason::Completed);
    return true;
  }

  void homeCreep(int ax) {
    AxisData& a = axes[ax];
    a.stage = HomeStage::Creep;
    if (a.cmd == a.sensorPoint) {
      homeRunEnded(ax, StopReason::Completed);
      return;
    }
    beginAxis(ax, homeProfile(a, true), true, a.sensorPoint, 1);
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
    if (why == StopReason::Limit && a.stage == HomeStage::Search && !limitMode(a.homeCfg.mode) &&
        !a.homeReversed) {
      // The origin lies the other way: search back once.
      a.homeReversed = true;
      a.homeDir = a.homeDir == Direction::Plus ? Direction::Minus : Direction::Plus;
      if (travelAllowed(a, sign(a.homeDir)) == MotionError::None) {
        beginAxis(ax, homeProfile(a, false), false, 0, sign(a.homeDir));
        return;
      }
    }
    if (why != StopReason::Completed) {
      homeFail(ax, why);
      return;
    }
    switch (a.stage) {
      case HomeStage::Brake:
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
        if (a.homeCfg.offset != 0) {
          a.stage = HomeStage::Offset;
          beginAxis(ax, homeProfile(a, false), true, a.cmd + a.homeCfg.offset, 1);
          return;
        }
        [[fallthrough]];
      case HomeStage::Offset: {
        const std::int64_t fb = a.cmd + a.fbOffset;
        const PosClearMode c = a.homeCfg.clearMode;
        if (c == PosClearMode::Both || c == PosClearMode::CommandOnly) a.cmd = 0;
        const std::int64_t newFb = (c == PosClearMode::Both || c == PosClearMode::FeedbackOnly) ? 0 : fb;
        a.fbOffset = newFb - a.cmd;
        a.stage = HomeStage::None;
        a.homeState = HomeState::Done;
        a.homeSuccess = true;
        emit(EventKind::HomeEnded, ax, StopReason::Completed);
        return;
      }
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

  MotionError beginMap(int m, std::unique_ptr<MotionPath> path) {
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
    mp.run.profile = capped(mp.profile);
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
    mp.run.stopping = true;
    mp.run.reason = why;
    mp.run.replan(SpeedPlan::stopFrom(mp.run.profile, mp.run.sample().v));
    if (mp.run.finished()) endMap(m, why);
  }

  void stepMap(int m, double dt) {
    MapData& mp = maps[m];
    Run& r = mp.run;
    if (dt > 0) r.fresh = false;
    r.t += dt;
    const auto smp = r.sample();
    const bool done = r.finished();
    const std::size_t n = mp.axes.size();
    buf.resize(n);
    buf2.resize(n);
    const double s = std::min(r.s(), mp.path->length());
    mp.path->at(s, buf.data());
    bool hit = false;
    for (std::size_t i = 0; i < n; ++i) {
      AxisData& a = axes[mp.axes[i]];
      std::int64_t next = (done && !r.stopping) ? mp.path->end()[i] : toPulse(buf[i]);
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
      if (a.mode.kind == AxisModeKind::Alone) return true;
    for (const MapData& m : maps)
      if (m.moving) return true;
    for (const ListData& l : lists)
      if (l.running || (l.state == ListState::Started && !l.queue.empty())) return true;
    return false;
  }

  void step(double dt, double at) {
    now = at;
    for (std::size_t i = 0; i < axes.size(); ++i)
      if (axes[i].mode.kind == AxisModeKind::Alone) stepAxis(static_cast<int>(i), dt);
    for (std::size_t m = 0; m < maps.size(); ++m)
      if (maps[m].moving) stepMap(static_cast<int>(m), dt);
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
    if (a.mode.kind == AxisModeKind::InMap) {
      endMap(a.mode.map, why);
    } else if (a.mode.kind == AxisModeKind::Alone) {
      a.hasFollow = false;
      endAxis(ax, why);
    }
  }

  MotionEngine* owner = nullptr;
  bool advancing = false;
};

MotionEngine::MotionEngine(int axisCount, EngineOptions options) : d_(std::make_unique<Impl>()) {
  options.maps = std::clamp(options.maps, 1, kMaxMaps);
  options.lists = std::clamp(options.lists, 1, kMaxLists);
  if (!(std::isfinite(options.maxStep) && options.maxStep > 0)) options.maxStep = 0.001;
  options.maxSubsteps = std::max(1, options.maxSubsteps);
  options.originWindow = std::max<std::int64_t>(0, options.originWindow);
  options.indexPitch = std::clamp<std::int64_t>(options.indexPitch, 1, kMaxIndexPitch);
  d_->opt = options;
  d_->axes.resize(static_cast<std::size_t>(std::clamp(axisCount, 1, kMaxAxes)));
  d_->maps.resize(static_cast<std::size_t>(options.maps));
  d_->lists.resize(static_cast<std::size_t>(options.lists));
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
  // Equal sub-steps, each timed from the start, so time adds up exactly.
  const double t0 = d_->now;
  const double steps = std::clamp(std::ceil(dt / d_->opt.maxStep), 1.0,
                                  static_cast<double>(d_->opt.maxSubsteps));
  const double h = dt / steps;
  for (double k = 1; k <= steps; ++k) {
    d_->step(h, t0 + dt * (k / steps));
    if (k < steps && !d_->anyActive()) break;
  }
  d_->now = t0 + dt;
  d_->deliver();
  d_->advancing = false;
}

double MotionEngine::time() const noexcept { return d_->now; }

// --- axis state ---

MotionError MotionEngine::setPresent(int ax, bool on) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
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
  s.origin = a.cmd >= -half && a.cmd <= half;
  s.moving = d_->busy(a);
  s.homing = a.homeState == HomeState::Searching;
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
  a.fbOffset = 0;
  return MotionError::None;
}

MotionError MotionEngine::setFeedbackPosition(int ax, std::int64_t pos) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!inRange(pos)) return MotionError::InvalidArgument;
  AxisData& a = d_->axes[ax];
  if (d_->busy(a)) return MotionError::Busy;
  a.fbOffset = pos - a.cmd;
  return MotionError::None;
}

double MotionEngine::speed(int ax) const { return std::fabs(velocity(ax)); }
double MotionEngine::velocity(int ax) const { return d_->okAxis(ax) ? d_->axes[ax].vel : 0; }
MotionPhase MotionEngine::phase(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].phase : MotionPhase::Stopped;
}
AxisMode MotionEngine::mode(int ax) const { return d_->okAxis(ax) ? d_->axes[ax].mode : AxisMode{}; }
bool MotionEngine::isDone(int ax) const { return !d_->okAxis(ax) || !d_->busy(d_->axes[ax]); }

bool MotionEngine::allDone(std::uint64_t mask) const {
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
  if (!inRange(distance) || !inRange(d_->axes[ax].cmd + distance)) return MotionError::InvalidArgument;
  return d_->startSingle(ax, true, d_->axes[ax].cmd + distance, Direction::Plus);
}

MotionError MotionEngine::moveAbsolute(int ax, std::int64_t position) {
  if (d_->okAxis(ax) && !inRange(position)) return MotionError::InvalidArgument;
  return d_->startSingle(ax, true, position, Direction::Plus);
}

MotionError MotionEngine::moveVelocity(int ax, Direction dir) {
  return d_->startSingle(ax, false, 0, dir);
}

MotionError MotionEngine::stop(int ax) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  AxisData& a = d_->axes[ax];
  if (a.mode.kind == AxisModeKind::InMap) return mapStop(a.mode.map);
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
  for (int ax = 0; ax < axisCount(); ++ax)
    if ((mask >> ax) & 1u) emergency ? emergencyStop(ax) : stop(ax);
  return MotionError::None;
}

// --- maps ---

MotionError MotionEngine::mapAxes(int m, std::uint64_t mask) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  if (mask == 0 || (axisCount() < 64 && (mask >> axisCount()) != 0)) return MotionError::InvalidArgument;
  MapData& mp = d_->maps[m];
  if (mp.moving) return MotionError::Busy;
  mp.mask = mask;
  mp.axes.clear();
  for (int ax = 0; ax < axisCount(); ++ax)
    if ((mask >> ax) & 1u) mp.axes.push_back(ax);
  return MotionError::None;
}

MotionError MotionEngine::unmapAxes(int m) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  MapData& mp = d_->maps[m];
  if (mp.moving) return MotionError::Busy;
  mp.mask = 0;
  mp.axes.clear();
  mp.path.reset();
  return MotionError::None;
}

std::uint64_t MotionEngine::mapMask(int m) const { return d_->okMap(m) ? d_->maps[m].mask : 0; }

int MotionEngine::mapOfAxis(int ax) const {
  if (!d_->okAxis(ax)) return -1;
  for (int m = 0; m < mapCount(); ++m)
    if ((d_->maps[m].mask >> ax) & 1u) return m;
  return -1;
}

MotionError MotionEngine::setMapProfile(int m, const SpeedProfile& p) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  if (!validProfile(p)) return MotionError::InvalidArgument;
  d_->maps[m].profile = p;
  return MotionError::None;
}

SpeedProfile MotionEngine::mapProfile(int m) const {
  return d_->okMap(m) ? d_->maps[m].profile : SpeedProfile{};
}

MotionError MotionEngine::lineRelative(int m, std::span<const std::int64_t> dist) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  if (dist.size() != d_->maps[m].axes.size()) return MotionError::InvalidArgument;
  for (std::int64_t v : dist)
    if (!inRange(v)) return MotionError::InvalidArgument;
  std::vector<double> start = d_->mapStart(m), end = start;
  for (std::size_t i = 0; i < end.size(); ++i) end[i] += static_cast<double>(dist[i]);
  return d_->beginMap(m, MotionPath::line(std::move(start), std::move(end)));
}

MotionError MotionEngine::lineAbsolute(int m, std::span<const std::int64_t> pos) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  if (pos.size() != d_->maps[m].axes.size()) return MotionError::InvalidArgument;
  std::vector<double> end(pos.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (!inRange(pos[i])) return MotionError::InvalidArgument;
    end[i] = static_cast<double>(pos[i]);
  }
  return d_->beginMap(m, MotionPath::line(d_->mapStart(m), std::move(end)));
}

namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;
}

MotionError MotionEngine::arcAngle(int m, ArcPlane plane, Point2 centre, double angleDeg) {
  return helical(m, plane, centre, angleDeg, -1, 0);
}

MotionError MotionEngine::helical(int m, ArcPlane plane, Point2 c, double angleDeg, int zAxis,
                                  std::int64_t zTarget) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  const int ix = d_->mapDim(m, plane.xAxis), iy = d_->mapDim(m, plane.yAxis);
  const int iz = zAxis < 0 ? -1 : d_->mapDim(m, zAxis);
  if (ix < 0 || iy < 0 || ix == iy || (zAxis >= 0 && (iz < 0 || iz == ix || iz == iy)) ||
      !std::isfinite(angleDeg) || !inRange(c.x) || !inRange(c.y) || !inRange(zTarget))
    return MotionError::InvalidArgument;
  std::vector<double> start = d_->mapStart(m);
  const double cx = static_cast<double>(c.x), cy = static_cast<double>(c.y);
  const double r = std::hypot(start[ix] - cx, start[iy] - cy);
  if (!(r > 0)) return MotionError::InvalidArgument;
  return d_->beginMap(m, MotionPath::arc(std::move(start), ix, iy, cx, cy, angleDeg * kDegToRad, r,
                                         iz, static_cast<double>(zTarget)));
}

MotionError MotionEngine::arcEndPoint(int m, ArcPlane plane, Point2 c, Point2 end, ArcDirection dir) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  if (!inRange(c.x) || !inRange(c.y) || !inRange(end.x) || !inRange(end.y))
    return MotionError::InvalidArgument;
  const int ix = d_->mapDim(m, plane.xAxis), iy = d_->mapDim(m, plane.yAxis);
  if (ix < 0 || iy < 0 || ix == iy) return MotionError::InvalidArgument;
  std::vector<double> start = d_->mapStart(m);
  const double cx = static_cast<double>(c.x), cy = static_cast<double>(c.y);
  const double ex = static_cast<double>(end.x), ey = static_cast<double>(end.y);
  const double r0 = std::hypot(start[ix] - cx, start[iy] - cy), r1 = std::hypot(ex - cx, ey - cy);
  if (!(r0 > 0) || !(r1 > 0)) return MotionError::InvalidArgument;
  double sweep = std::atan2(ey - cy, ex - cx) - std::atan2(start[iy] - cy, start[ix] - cx);
  constexpr double kTwoPi = 2 * std::numbers::pi;
  // Same start and end point: a full circle.
  if (dir == ArcDirection::CounterClockwise) {
    while (sweep <= 1e-12) sweep += kTwoPi;
  } else {
    while (sweep >= -1e-12) sweep -= kTwoPi;
  }
  return d_->beginMap(m, MotionPath::arc(std::move(start), ix, iy, cx, cy, sweep, r1, -1, 0));
}

MotionError MotionEngine::arcThreePoints(int m, ArcPlane plane, Point2 mid, Point2 end) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  if (!inRange(mid.x) || !inRange(mid.y) || !inRange(end.x) || !inRange(end.y))
    return MotionError::InvalidArgument;
  const int ix = d_->mapDim(m, plane.xAxis), iy = d_->mapDim(m, plane.yAxis);
  if (ix < 0 || iy < 0 || ix == iy) return MotionError::InvalidArgument;
  std::vector<double> start = d_->mapStart(m);
  const double ax = start[ix], ay = start[iy];
  const double bx = static_cast<double>(mid.x), by = static_cast<double>(mid.y);
  const double qx = static_cast<double>(end.x), qy = static_cast<double>(end.y);
  const double det = 2 * (ax * (by - qy) + bx * (qy - ay) + qx * (ay - by));
  if (std::fabs(det) < 1e-9) return MotionError::InvalidArgument;  // collinear or coincident
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
  const double cx = (a2 * (by - qy) + b2 * (qy - ay) + q2 * (ay - by)) / det;
  const double cy = (a2 * (qx - bx) + b2 * (ax - qx) + q2 * (bx - ax)) / det;
  // The turn from start through mid to end sets the direction.
  const bool ccw = (bx - ax) * (qy - ay) - (by - ay) * (qx - ax) > 0;
  double sweep = std::atan2(qy - cy, qx - cx) - std::atan2(ay - cy, ax - cx);
  constexpr double kTwoPi = 2 * std::numbers::pi;
  if (ccw) {
    while (sweep <= 0) sweep += kTwoPi;
  } else {
    while (sweep >= 0) sweep -= kTwoPi;
  }
  const double r = std::hypot(qx - cx, qy - cy);
  return d_->beginMap(m, MotionPath::arc(std::move(start), ix, iy, cx, cy, sweep, r, -1, 0));
}

MotionError MotionEngine::path(int m, std::span<const std::int64_t> points, bool spline) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  const std::size_t n = d_->maps[m].axes.size();
  if (points.empty() || points.size() % n != 0) return MotionError::InvalidArgument;
  std::vector<double> pts(points.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (!inRange(points[i])) return MotionError::InvalidArgument;
    pts[i] = static_cast<double>(points[i]);
  }
  return d_->beginMap(m, MotionPath::polyline(d_->mapStart(m), pts, spline));
}

MotionError MotionEngine::mapStop(int m) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  MapData& mp = d_->maps[m];
  if (mp.moving && !mp.run.stopping) d_->stopMapRun(m, StopReason::Stopped);
  return MotionError::None;
}

MotionError MotionEngine::mapEmergencyStop(int m) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  if (d_->maps[m].moving) d_->endMap(m, StopReason::EmgStopped);
  return MotionError::None;
}

bool MotionEngine::mapDone(int m) const { return !d_->okMap(m) || !d_->maps[m].moving; }
MotionPhase MotionEngine::mapPhase(int m) const {
  return d_->okMap(m) ? d_->maps[m].phase : MotionPhase::Stopped;
}
double MotionEngine::mapSpeed(int m) const { return d_->okMap(m) ? d_->maps[m].speed : 0; }
std::int32_t MotionEngine::mapLastError(int m) const {
  return d_->okMap(m) ? d_->maps[m].lastError : 0;
}
MotionError MotionEngine::setMapLastError(int m, std::int32_t v) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  d_->maps[m].lastError = v;
  return MotionError::None;
}

// --- home ---

MotionError MotionEngine::setHomeConfig(int ax, const HomeConfig& c) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (static_cast<int>(c.mode) > 4 || static_cast<int>(c.clearMode) > 3 || c.ezCount < 0 ||
      c.ezCount > kMaxEzCount || c.escDist < 0 || !inRange(c.offset))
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
  if (!(s.vel > 0) || !ok(s.vel) || !ok(s.accel) || !ok(s.decel) || !ok(s.revVel) ||
      static_cast<int>(s.shape) > 2)
    return MotionError::InvalidArgument;
  d_->axes[ax].homeSpd = s;
  return MotionError::None;
}

HomeSpeed MotionEngine::homeSpeed(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].homeSpd : HomeSpeed{};
}

MotionError MotionEngine::startHome(int ax, Direction dir) {
  if (MotionError e = d_->startable(ax); e != MotionError::None) return e;
  AxisData& a = d_->axes[ax];
  a.homeDir = dir;
  a.homeReversed = false;
  a.homeSuccess = false;
  a.homeState = HomeState::Searching;
  a.stage = HomeStage::Search;
  const bool limitGoal = d_->limitMode(a.homeCfg.mode);
  if (limitGoal && (dir == Direction::Plus ? d_->plusLimit(a) : d_->minusLimit(a))) {
    // Already on the sensor it looks for.
    a.sensorPoint = a.cmd - sign(dir);
    if (a.homeCfg.mode == HomeMode::LimitIndex)
      a.sensorPoint -= sign(dir) * static_cast<std::int64_t>(a.homeCfg.ezCount) * d_->opt.indexPitch;
    d_->homeCreep(ax);
    return MotionError::None;
  }
  if (!limitGoal && a.homeCfg.mode != HomeMode::Index &&
      a.cmd >= -(d_->opt.originWindow / 2) && a.cmd <= d_->opt.originWindow / 2) {
    a.sensorPoint = a.homeCfg.mode == HomeMode::OriginIndex
                        ? sign(dir) * static_cast<std::int64_t>(a.homeCfg.ezCount) * d_->opt.indexPitch
                        : 0;
    d_->homeCreep(ax);
    return MotionError::None;
  }
  if (d_->travelAllowed(a, sign(dir)) != MotionError::None && !limitGoal) {
    a.homeReversed = true;
    a.homeDir = dir = dir == Direction::Plus ? Direction::Minus : Direction::Plus;
  }
  d_->beginAxis(ax, d_->homeProfile(a, false), false, 0, sign(dir));
  return MotionError::None;
}

HomeState MotionEngine::homeState(int ax) const {
  return d_->okAxis(ax) ? d_->axes[ax].homeState : HomeState::Idle;
}

bool MotionEngine::homeSuccess(int ax) const { return d_->okAxis(ax) && d_->axes[ax].homeSuccess; }

MotionError MotionEngine::setHomeSuccess(int ax, bool s) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  d_->axes[ax].homeSuccess = s;
  return MotionError::None;
}

// --- override ---

namespace {

bool overridable(const AxisData& a) {
  return a.mode.kind == AxisModeKind::Alone && a.homeState != HomeState::Searching &&
         !(a.run.stopping && !a.hasFollow);
}

}  // namespace

MotionError MotionEngine::overrideDistance(int ax, std::int64_t newDistance) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!inRange(newDistance)) return MotionError::InvalidArgument;
  return overridePosition(ax, d_->axes[ax].moveStart + newDistance);
}

MotionError MotionEngine::overridePosition(int ax, std::int64_t p) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  AxisData& a = d_->axes[ax];
  if (!inRange(p)) return MotionError::InvalidArgument;
  if (!overridable(a)) return MotionError::Ignored;
  if (a.hasFollow) {  // already braking for an earlier retarget
    a.follow = p;
    return MotionError::None;
  }
  const double pos = d_->axisPos(a);
  const double v = a.run.sample().v;
  const double rem = (static_cast<double>(p) - pos) * a.dir;
  const double stopDist = SpeedPlan::stopFrom(a.run.profile, v).distance();
  if (rem >= stopDist) {
    a.run.replan(SpeedPlan::make(a.run.profile, rem, v));
    a.positional = true;
    a.target = p;
    if (a.run.finished()) {
      a.cmd = p;
      d_->endAxis(ax, StopReason::Completed);
    }
    return MotionError::None;
  }
  // Past it, or too close to stop at: brake, then come back.
  a.run.stopping = true;
  a.run.reason = StopReason::Completed;
  a.run.replan(SpeedPlan::stopFrom(a.run.profile, v));
  a.hasFollow = true;
  a.follow = p;
  return MotionError::None;
}

MotionError MotionEngine::overrideSpeed(int ax, double w) {
  if (!d_->okAxis(ax)) return MotionError::InvalidAxis;
  if (!std::isfinite(w) || !(w > 0)) return MotionError::InvalidArgument;
  AxisData& a = d_->axes[ax];
  if (!overridable(a)) return MotionError::Ignored;
  a.run.profile.workSpeed = w;
  a.run.profile = capped(a.run.profile);
  if (a.hasFollow) return MotionError::None;
  const double v = a.run.sample().v;
  if (!a.positional) {
    a.run.replan(SpeedPlan::make(a.run.profile, SpeedPlan::kEndless, v));
    return MotionError::None;
  }
  const double rem = std::max(0.0, (static_cast<double>(a.target) - d_->axisPos(a)) * a.dir);
  a.run.replan(SpeedPlan::make(a.run.profile, rem, v));
  return MotionError::None;
}

// --- lists ---

void MotionEngine::setListStarter(ListStarter s) { d_->starter = std::move(s); }

MotionError MotionEngine::listStart(int l, std::uint64_t mask) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  if (axisCount() < 64 && (mask >> axisCount()) != 0) return MotionError::InvalidAxis;
  d_->lists[l].state = ListState::Started;
  d_->lists[l].mask = mask;
  return MotionError::None;
}

MotionError MotionEngine::listSuspend(int l) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  if (d_->lists[l].state == ListState::Ended) return MotionError::ListNotStarted;
  d_->lists[l].state = ListState::Suspended;
  return MotionError::None;
}

MotionError MotionEngine::listResume(int l) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  if (d_->lists[l].state == ListState::Ended) return MotionError::ListNotStarted;
  d_->lists[l].state = ListState::Started;
  return MotionError::None;
}

MotionError MotionEngine::listEnd(int l) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  ListData& ld = d_->lists[l];
  ld.state = ListState::Ended;
  ld.queue.clear();
  return MotionError::None;
}

MotionError MotionEngine::listPush(int l, ListItem item) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  ListData& ld = d_->lists[l];
  if (ld.queue.size() >= d_->opt.listCapacity) return MotionError::ListFull;
  ld.queue.push_back(std::move(item));
  return MotionError::None;
}

ListState MotionEngine::listState(int l) const {
  return d_->okList(l) ? d_->lists[l].state : ListState::Ended;
}
std::uint64_t MotionEngine::listAxes(int l) const { return d_->okList(l) ? d_->lists[l].mask : 0; }
std::size_t MotionEngine::listQueued(int l) const {
  return d_->okList(l) ? d_->lists[l].queue.size() : 0;
}
std::uint32_t MotionEngine::listRunningSeqId(int l) const {
  return d_->okList(l) ? d_->lists[l].runningSeq : 0;
}
MotionError MotionEngine::setListRunningSeqId(int l, std::uint32_t seq) {
  if (!d_->okList(l)) return MotionError::InvalidList;
  d_->lists[l].runningSeq = seq;
  return MotionError::None;
}

void MotionEngine::setEventHandler(EventHandler h) { d_->handler = std::move(h); }

}  // namespace axiora::sim
