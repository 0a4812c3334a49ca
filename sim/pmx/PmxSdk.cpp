// The SDK's lifetime, its control by the simulation library and the
// helpers every family shares: the lock that brings the engine up to the
// clock, argument checks, unit conversion and error codes.
#include "PmxSdkParts.h"

#include <cstdlib>

namespace pmxsim {

namespace {

// Motion-state codes that motionState returns; it returns 1 on its own for an axis waiting on its
// DR input.
constexpr int kStateStop = 0;
constexpr int kStateIniSpeed = 10;
constexpr int kStateAccel = 11;
constexpr int kStateWork = 12;
constexpr int kStateDecel = 13;
constexpr int kStateHoming = 16;

// Axis count used when the settings give none. Unset, empty, trailing text after the digits, or a
// value outside 1..64 all give 8; for example "12" gives 12, while "12x" or "0" gives 8.
int axesFromEnvironment() {
  const char* v = std::getenv("AXIORA_SIM_PCI_AXES");
  if (v == nullptr || *v == '\0') return 8;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  // The upper bound keeps every axis index inside the 64-bit masks built elsewhere with 1ull <<
  // axis.
  if (*end != '\0' || n < 1 || n > 64) return 8;
  return static_cast<int>(n);
}

}  // namespace

// Copies text into a caller's buffer of size characters, cut and terminated.
int copyText(const char* text, char* buffer, int size) {
  // On a null buffer or a size below 1, nothing is written and the error code is returned; text
  // itself must not be null, as strlen reads it.
  if (buffer == nullptr) return errorCode(Reason::NullPointer);
  if (size < 1) return errorCode(Reason::BufferSize);
  // The text is cut to leave room for the terminator: size 4 with "hello" copies "hel", and size 1
  // writes only the terminator.
  const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return 0;
}

// Key counts of the stored Set/Get pairs, from the rows themselves: a pair
// is stored when its Set takes the Get's keys followed by one value per
// output of the Get.
int storedKeyCount(const std::string& pair) {
  // The table is built once, on the first call. For each API row, add receives the stem, its
  // leading non-pointer parameters as keys and its total argument count.
  static const std::map<std::string, int> counts = [] {
    std::map<std::string, std::pair<int, int>> gets;  // keys, outputs
    std::map<std::string, int> sets;                  // arguments
    auto add = [&](const std::string& stem, int keys, int args) {
      // A stem holding "Set" is filed only as a setter. For a getter, its outputs are the
      // arguments after the keys.
      std::size_t pos = stem.find("Set");
      if (pos != std::string::npos) {
        sets[pairName(stem, pos)] = args;
        return;
      }
      pos = stem.find("Get");
      if (pos != std::string::npos) gets[pairName(stem, pos)] = {keys, args - keys};
    };
#define PMX_PAIR_(R, Stem, Params, Args) \
  add(#Stem, LeadingValues<pmxsdk::sig::Stem>::count(), ArgCount<pmxsdk::sig::Stem>::value);
    PMXSDK_ALL(PMX_PAIR_)
#undef PMX_PAIR_
    std::map<std::string, int> out;
    for (const auto& [name, g] : gets) {
      const auto it = sets.find(name);
      // A getter (int, int, int*) has 2 keys and 1 output, so a 3-argument setter makes a stored
      // pair with key count 2. A getter (int, double*, double*) next to a 2-argument setter is not
      // stored.
      if (it != sets.end() && it->second == g.first + g.second) out[name] = g.first;
    }
    return out;
  }();
  const auto it = counts.find(pair);
  // -1 means the name is not a stored pair.
  return it == counts.end() ? -1 : it->second;
}

// The one device, created on the first call.
Sdk& sdk() {
  static Sdk instance;
  return instance;
}

Sdk::Sdk() {
  // eng_ is still null here, so clockChanged always rebuilds the clock from the settings before
  // the device is passed to attach.
  clockChanged();
  attach(this);
}

Sdk::~Sdk() {
  // The interrupt thread is stopped under the lock while eng_ still exists, and only then is the
  // engine released.
  detach(this);
  Lock lk(mu_);
  stopIntThread(lk);
  eng_.reset();
  loaded_ = false;
}

// ---- Control -------------------------------------------------------------------

int Sdk::advance(double seconds) {
  Lock lk(mu_);
  if (!eng_) return -1;
  // On a steady clock the seconds are ignored. clockOwed_ makes the next sync take a virtual clock
  // that has no fixed step.
  if (virtual_) clock_.advance(seconds);
  clockOwed_ = true;
  sync();
  return 0;
}

// This reads the time without sync, so clock time not yet handed to the engine is left out; it
// gives 0.0 before any engine exists.
double Sdk::time() {
  Lock lk(mu_);
  return eng_ ? eng_->time() : 0.0;
}

void Sdk::clockChanged() {
  const Settings s = settings();
  Lock lk(mu_);
  const bool wasVirtual = virtual_;
  virtual_ = s.virtualClock;
  // The clock is rebuilt only when the mode flips or no engine exists yet. sync first hands the
  // old clock's time to the engine; any remainder below sync's threshold is dropped with
  // pendingDt_.
  if (virtual_ != wasVirtual || !eng_) {
    if (eng_) sync();
    clock_ = axiora::sim::SimClock(virtual_ ? axiora::sim::SimClock::Mode::Virtual
                                            : axiora::sim::SimClock::Mode::Steady);
    pendingDt_ = 0;
  }
  // The fixed step applies only to a virtual clock; a steady one gets 0.
  clock_.setFixedStep(virtual_ ? s.fixedStep : 0.0);
  cv_.notify_all();
}

int Sdk::setAlarm(int axis, bool on) {
  Lock lk = enter();
  if (!loaded_ || checkAxis(axis) != 0) return -1;
  eng_->setAlarm(axis, on);
  endFaultedPulser(axis);
  return 0;
}

// state -1 releases the force so the input follows its output again; 0 forces it off and 1 forces
// it on.
int Sdk::forceInput(int channel, int state) {
  Lock lk = enter();
  if (!loaded_ || channel < 0 || channel >= kDioChannels || state < -1 || state > 1) return -1;
  diForced_.set(std::size_t(channel), state >= 0);
  diForcedOn_.set(std::size_t(channel), state == 1);
  return 0;
}

int Sdk::setLimit(int axis, bool plusSide, bool active) {
  Lock lk = enter();
  if (!loaded_ || checkAxis(axis) != 0) return -1;
  eng_->forceLimit(axis, plusSide ? Direction::Plus : Direction::Minus, active);
  return 0;
}

int Sdk::latch(int axis) {
  Lock lk = enter();
  if (!loaded_ || checkAxis(axis) != 0) return -1;
  // The slots take the command count, the feedback count, their difference and the speed, in
  // engine counts rather than units: command 1000 and feedback 998 store a difference of 2.
  auto& a = axis_[static_cast<std::size_t>(axis)];
  const double cmd = static_cast<double>(eng_->commandPosition(axis));
  const double feed = static_cast<double>(eng_->feedbackPosition(axis));
  a.latch[0] = cmd;
  a.latch[1] = feed;
  a.latch[2] = cmd - feed;
  a.latch[3] = eng_->speed(axis);
  a.latched = true;
  // raise only marks the bit; flushRaised delivers it now instead of at the next sync.
  raise(axis, kEventLatch);
  flushRaised();
  return 0;
}

// ---- Helpers --------------------------------------------------------------------

Sdk::Lock Sdk::enter() {
  // The lock is returned still held, so the caller's whole call sees one engine time.
  Lock lk(mu_);
  sync();
  return lk;
}

// Brings the engine up to the clock. Calls that find no time passed (virtual
// clock) or less than 0.1 ms (steady clock) leave the engine alone: status
// reads stay cheap and the time is carried to the next call.
void Sdk::sync() {
  if (!eng_) return;
  // A virtual clock without a fixed step moves only when advance or waitFor has added time, so
  // repeated status reads cost nothing.
  if (virtual_ && !clockOwed_ && clock_.fixedStep() <= 0) return;
  clockOwed_ = false;
  pendingDt_ += clock_.take();
  // On a steady clock, a take of 0.00004 s is kept (it is at most 1e-4); a following 0.00007 makes
  // 0.00011, and that amount runs.
  if (pendingDt_ <= (virtual_ ? 0.0 : 1e-4)) return;
  // The order matters: the engine moves first, slaves follow their masters over the same dt,
  // comparators see the new positions, and then everything raised goes out as one interrupt.
  advanceEngine(pendingDt_);
  followMasters(pendingDt_);
  checkComparators();
  pendingDt_ = 0;
  flushRaised();
  if (!pulses_.empty()) {
    const double now = eng_->time();
    // Each pulse that is due sets its channel back on or off and is erased, using the iterator
    // erase returns; later pulses stay.
    for (auto it = pulses_.begin(); it != pulses_.end();) {
      if (it->at <= now) {
        if (it->restore)
          doState_.set(std::size_t(it->channel));
        else
          doState_.reset(std::size_t(it->channel));
        it = pulses_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

int Sdk::checkAxis(int axis) const {
  // Not loaded is checked before the range, so any axis on an unloaded device reports NotLoaded.
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (axis < 0 || axis >= axes_) return errorCode(Reason::InvalidAxis);
  return 0;
}

int Sdk::checkMap(int map) const {
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (map < 0 || map >= kMaps) return errorCode(Reason::InvalidMap);
  return 0;
}

// Map and list errors carry no axis, and Ignored counts as success. A value outside the listed
// cases gives Internal.
int Sdk::motionCode(MotionError e, int axis) const {
  switch (e) {
    case MotionError::None: return 0;
    case MotionError::InvalidAxis:
    case MotionError::NotPresent: return errorCode(Reason::InvalidAxis, axis);
    case MotionError::InvalidArgument: return errorCode(Reason::InvalidArgument, axis);
    case MotionError::ServoOff: return errorCode(Reason::ServoOff, axis);
    case MotionError::Alarm: return errorCode(Reason::Alarm, axis);
    case MotionError::Emergency: return errorCode(Reason::Emergency, axis);
    case MotionError::Busy: return errorCode(Reason::Busy, axis);
    case MotionError::LimitActive:
    case MotionError::SoftLimit: return errorCode(Reason::Limit, axis);
    case MotionError::InvalidMap: return errorCode(Reason::InvalidMap);
    case MotionError::Ignored: return 0;
    case MotionError::InvalidList:
    case MotionError::ListFull:
    case MotionError::ListNotStarted: return errorCode(Reason::InvalidList);
  }
  return errorCode(Reason::Internal, axis);
}

// The axis is not checked here. With unitDist 1000, a value of 1.2345 gives 1234.5 and then 1234,
// as truncation is toward zero. A non-finite result or one at or above 9e15 fails with 0, keeping
// the cast within int64 range.
int64_t Sdk::toPulses(int axis, double value, bool& ok) const {
  const double p = value * axis_[static_cast<std::size_t>(axis)].unitDist;
  ok = finite(p) && std::fabs(p) < 9.0e15;
  return ok ? static_cast<int64_t>(std::trunc(p)) : 0;
}

SpeedProfile Sdk::axisProfile(int axis) const {
  const auto& a = axis_[static_cast<std::size_t>(axis)];
  SpeedProfile p;
  p.shape = shapeOf(a.speedMode);
  // The ratios are percentages: work 100, unitSpeed 10 and velRatio 50 give 500. The initial speed
  // is capped at that: 80 × 10 = 800 becomes 500.
  p.workSpeed = a.work * a.unitSpeed * a.velRatio / 100.0;
  p.accel = a.acc * a.unitSpeed * a.accRatio / 100.0;
  p.decel = a.dec * a.unitSpeed * a.decRatio / 100.0;
  p.initSpeed = std::min(a.iniSpeed * a.unitSpeed, p.workSpeed);
  return p;
}

// Runs a motion now, or queues it when a list that is being recorded holds
// all of its axes.
int Sdk::submit(uint64_t axes, int reportAxis, Action action) {
  // The first recording list whose mask covers every axis takes the action. Axes 0b0010 under list
  // mask 0b0110 are queued; 0b0011 runs now. An empty mask is never queued.
  for (auto& l : list_) {
    if (l.recording && axes != 0 && (axes & l.mask) == axes) return record(l, std::move(action));
  }
  // eng_ must exist; callers have already checked that the device is loaded.
  return motionCode(action(*eng_), reportAxis);
}

int Sdk::record(ListCfg& list, Action action) {
  // ListFull maps to the InvalidList code with no axis.
  if (list.items.size() >= kListCapacity) return motionCode(MotionError::ListFull, kNoAxis);
  list.items.push_back(std::move(action));
  return 0;
}

int Sdk::startSingle(int Axis, double value, bool absolute) {
  if (int rc = checkAxis(Axis)) return rc;
  bool ok = false;
  const int64_t pulses = toPulses(Axis, value, ok);
  if (!ok) return errorCode(Reason::InvalidArgument, Axis);
  const SpeedProfile prof = axisProfile(Axis);
  auto& a = axis_[static_cast<std::size_t>(Axis)];
  // start is the command position in units at call time, also for a queued move. At 2.0, a
  // relative 0.5 sets the target to 2.5, and only when rc is 0.
  const double start = static_cast<double>(eng_->commandPosition(Axis)) / a.unitDist;
  // The action captures by value, so a recorded move keeps the pulses and profile it had when
  // recorded.
  const int rc = submit(1ull << Axis, Axis, [=](MotionEngine& e) {
    MotionError err = e.setProfile(Axis, prof);
    if (err != MotionError::None) return err;
    return absolute ? e.moveAbsolute(Axis, pulses) : e.moveRelative(Axis, pulses);
  });
  if (rc == 0) a.target = absolute ? value : start + value;
  return rc;
}

int Sdk::axisListMask(int NumAxes, const int* AxisList, uint64_t& mask) const {
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (AxisList == nullptr) return errorCode(Reason::NullPointer);
  if (NumAxes < 1 || NumAxes > axes_) return errorCode(Reason::InvalidArgument);
  mask = 0;
  // Every entry is checked before any motion. A duplicate axis just sets the same bit again.
  for (int i = 0; i < NumAxes; ++i) {
    if (int rc = checkAxis(AxisList[i])) return rc;
    mask |= 1ull << AxisList[i];
  }
  return 0;
}

int Sdk::startGroup(int NumAxes, const int* AxisList, const double* values, bool absolute) {
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  if (values == nullptr) return errorCode(Reason::NullPointer);
  std::vector<axiora::sim::GroupEntry> entries;
  AxisProfiles profiles;
  // All values are converted before submitting, so one bad value rejects the whole group with no
  // motion.
  for (int i = 0; i < NumAxes; ++i) {
    bool ok = false;
    const int64_t p = toPulses(AxisList[i], values[i], ok);
    if (!ok) return errorCode(Reason::InvalidArgument, AxisList[i]);
    entries.push_back({AxisList[i], p});
    profiles.emplace_back(AxisList[i], axisProfile(AxisList[i]));
  }
  return submit(mask, AxisList[0], [=](MotionEngine& e) {
    if (MotionError err = setProfiles(e, profiles); err != MotionError::None) return err;
    return e.startGroup(entries, absolute);
  });
}

// Waits until probe says done: polls back to back, letting the caller's
// windows breathe unless IsBlocking; time moves by the clock between polls.
int Sdk::waitFor(int IsBlocking, const std::function<int(bool&)>& probe) {
  // Each pass locks and syncs through enter, then releases the lock before pumping or sleeping. A
  // nonzero probe result ends the wait with that code.
  for (;;) {
    bool virtualClock = false;
    {
      Lock lk = enter();
      bool done = false;
      if (int rc = probe(done)) return rc;
      if (done) return 0;
      virtualClock = virtual_;
      // A virtual clock without a fixed step would never move by itself, so each empty poll adds 1
      // ms and marks it owed for the next enter.
      if (virtualClock && clock_.fixedStep() <= 0) {
        clock_.advance(0.001);
        clockOwed_ = true;
      }
    }
    if (IsBlocking == 0) axHostPumpMessages(1);
    if (!virtualClock) axHostSleep(1);
  }
}

int Sdk::motionState(int axis) const {
  // The checks run in order: DR wait, then homing, then phase. An axis in a map reports its map's
  // phase.
  if (axis_[static_cast<std::size_t>(axis)].exWaiting) return 1;  // Wait DR
  if (eng_->homeState(axis) == HomeState::Searching) return kStateHoming;
  const auto mode = eng_->mode(axis);
  const MotionPhase ph = mode.kind == axiora::sim::AxisModeKind::InMap ? eng_->mapPhase(mode.map)
                                                                        : eng_->phase(axis);
  switch (ph) {
    case MotionPhase::Stopped: return kStateStop;
    // Without an initial speed the start is already the acceleration.
    case MotionPhase::InitSpeed:
      return axis_[static_cast<std::size_t>(axis)].iniSpeed > 0 ? kStateIniSpeed : kStateAccel;
    case MotionPhase::Accel: return kStateAccel;
    case MotionPhase::Constant: return kStateWork;
    case MotionPhase::Decel: return kStateDecel;
  }
  // Phase values not listed above report stopped.
  return kStateStop;
}

int Sdk::mioStatus(int axis) const {
  const auto s = eng_->status(axis);
  int v = 0;
  // Only the signals the simulation has; compare, ERC, CLR, SD, DR, STA and STP stay 0.
  if (s.servoOn) v |= kMioReady;
  if (s.alarm) v |= kMioAlarm;
  if (s.plusLimit) v |= kMioPlusLimit;
  if (s.minusLimit) v |= kMioMinusLimit;
  if (s.origin) v |= kMioOrigin;
  // Direction comes from the velocity's sign, so a stopped axis shows plus.
  if (eng_->velocity(axis) < 0) v |= kMioDirMinus;
  if (s.index) v |= kMioIndex;
  if (axis_[static_cast<std::size_t>(axis)].latched) v |= kMioLatch;
  if (s.inPosition) v |= kMioInPosition;
  return v;
}

// Motion ends: a normal stop on the axes whose mask asks for it; a stop at
// a limit or by a fault is an error stop, its reason in the error status.
void Sdk::onEvent(const MotionEvent& e) {
  if (e.kind == EventKind::ListItemEnded) return;
  uint64_t axes = 0;
  if (e.kind == EventKind::MapEnded) {
    // A map's end marks every axis of its mask; an index outside 0..axes_-1 marks none.
    axes = eng_->mapMask(e.index);
  } else if (e.index >= 0 && e.index < axes_) {
    axes = 1ull << e.index;
  }
  const bool error = e.reason == StopReason::Limit || e.reason == StopReason::Fault;
  // An emergency stop counts as halted, which skips deceleration events, yet it still clears
  // errorStatus and raises a normal stop.
  const bool halted = error || e.reason == StopReason::EmgStopped;
  for (int a = 0; a < axes_; ++a) {
    const uint64_t bit = 1ull << a;
    if (!(axes & bit)) continue;
    (halted ? haltedSince_ : endedSince_) |= bit;
    auto& cfg = axis_[static_cast<std::size_t>(a)];
    if (!error) {
      cfg.errorStatus = 0;
      raise(a, kEventNormalStop);
      continue;
    }
    const auto s = eng_->status(a);
    Reason why = Reason::Limit;
    if (e.reason == StopReason::Fault)
      why = s.alarm ? Reason::Alarm : s.emergency || emergency_ ? Reason::Emergency : Reason::ServoOff;
    cfg.errorStatus = errorCode(why, a);
  }
}

void Sdk::resetDevice() {
  const Settings s = settings();
  // Settings with more than 0 axes win over the environment.
  boards_ = boardList(s.axes > 0 ? s.axes : axesFromEnvironment());
  axes_ = 0;
  for (const Board& b : boards_) axes_ += b.axes;
  image_.assign(motioncfg::PciImageSize, 0);
  motioncfg::DefaultPciConfig(ByteView(image_.data(), image_.size()));
  axiora::sim::EngineOptions opt{kMaps, kLists};
  opt.listCapacity = kListCapacity;
  opt.travel = axiora::sim::travelFromEnvironment();
  // The engine must exist before applyImage pushes each record's values into it; servos are then
  // switched off.
  eng_ = std::make_unique<MotionEngine>(axes_, opt);
  eng_->setEventHandler([this](const MotionEvent& e) { onEvent(e); });
  // axis_ is sized before applyImage(-1), which applies every axis's record.
  axis_.assign(static_cast<std::size_t>(axes_), AxisCfg{});
  map_.assign(kMaps, MapCfg{});
  list_.assign(kLists, ListCfg{});
  phaseWatch_ = 0;
  phaseSeen_.assign(static_cast<std::size_t>(axes_), MotionPhase::Stopped);
  endedSince_ = haltedSince_ = 0;
  raisePending_ = false;
  applyImage(-1);
  for (int a = 0; a < axes_; ++a) eng_->setServo(a, false);
  doState_.reset();
  registers_.assign(static_cast<std::size_t>(axes_), {});
  diForced_.reset();
  diForcedOn_.reset();
  pulses_.clear();
  emergency_ = 0;
  store_.clear();
  flags_ = 0;
  // The raised and delivered counters start level.
  delivered_ = raised_;
}

int Sdk::checkList(int list) const {
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (list < 0 || list >= kLists) return errorCode(Reason::InvalidList);
  return 0;
}

}  // namespace pmxsim
