#include "PmxSdk.h"

#include "AxioraHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace pmxsim {

using axiora::sim::ArcDirection;
using axiora::sim::ArcPlane;
using axiora::sim::Direction;
using axiora::sim::EventKind;
using axiora::sim::HomeState;
using axiora::sim::MotionEngine;
using axiora::sim::MotionError;
using axiora::sim::MotionEvent;
using axiora::sim::MotionPhase;
using axiora::sim::Point2;
using axiora::sim::ProfileShape;
using axiora::sim::SpeedProfile;
using axiora::sim::StopReason;

namespace {

// CmMotionState texts, for pmxStGetMstString.
constexpr const char* kMotionStateText[17] = {
    "Stop",         "Wait DR",       "Wait STA",         "Wait INSYNC",     "Wait OTHER",
    "Wait ERC",     "Wait DIR",      "Reserved1",        "Wait PLSR",       "In RVSSPD",
    "In IniSpeed",  "In Acceleration", "In Workspeed",   "In Deceleration", "Wait INP",
    "Reserved2",    "In Homming"};

constexpr int kStateStop = 0;
constexpr int kStateIniSpeed = 10;
constexpr int kStateAccel = 11;
constexpr int kStateWork = 12;
constexpr int kStateDecel = 13;
constexpr int kStateHoming = 16;

int axesFromEnvironment() {
  const char* v = std::getenv("AXIORA_SIM_PCI_AXES");
  if (v == nullptr || *v == '\0') return 8;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n < 1 || n > 64) return 8;
  return static_cast<int>(n);
}

// Copies text into a caller's buffer of size characters, cut and terminated.
int copyText(const char* text, char* buffer, int size) {
  if (buffer == nullptr) return errorCode(Reason::NullPointer);
  if (size < 1) return errorCode(Reason::BufferSize);
  const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
  return 0;
}

bool finite(double v) { return std::isfinite(v); }

ProfileShape shapeOf(int mode) {
  switch (mode) {
    case 0: return ProfileShape::Constant;
    case 2: return ProfileShape::SCurve;
    default: return ProfileShape::Trapezoidal;
  }
}

}  // namespace

struct Sdk::AxisCfg {
  double unitDist = 1.0;
  double unitSpeed = 1.0;
  double maxPps = 6553500.0;
  int speedMode = 1;
  double work = 1000.0, acc = 10000.0, dec = 10000.0;
  int ratioMode = 1;
  double velRatio = 100.0, accRatio = 100.0, decRatio = 100.0;
  double iniSpeed = 0.0;
  double target = 0.0;
  int alarmRes = 0;
  int homeMode = 0, homeEz = 0;
  double homeEsc = 0.0, homeOffset = 0.0;
  int homeClr = 0;
  int homeSpeedMode = 1;
  double homeVel = 5000.0, homeAcc = 50000.0, homeDec = 50000.0, homeRev = 500.0;
  int softEnable = 0;
  double softN = 0.0, softP = 0.0;
  int intMask = 0;
  int eventStatus = 0;
  int errorStatus = 0;
  bool latched = false;
  double latch[4] = {};
};

struct Sdk::MapCfg {
  uint64_t mask = 0;
  int isVector = 1, speedMode = 1;
  double vel = 1000.0, acc = 10000.0, dec = 10000.0;
};

struct Sdk::ListCfg {
  uint64_t mask = 0;
  bool recording = false;
  bool started = false;
  std::vector<Action> items;
};

// Key counts of the stored Set/Get pairs, from the rows themselves: a pair
// is stored when its Set takes the Get's keys followed by one value per
// output of the Get.
int storedKeyCount(const std::string& pair) {
  static const std::map<std::string, int> counts = [] {
    std::map<std::string, std::pair<int, int>> gets;  // keys, outputs
    std::map<std::string, int> sets;                  // arguments
    auto add = [&](const std::string& stem, int keys, int args) {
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
      if (it != sets.end() && it->second == g.first + g.second) out[name] = g.first;
    }
    return out;
  }();
  const auto it = counts.find(pair);
  return it == counts.end() ? -1 : it->second;
}

Sdk& sdk() {
  static Sdk instance;
  return instance;
}

Sdk::Sdk() {
  clockChanged();
  attach(this);
}

Sdk::~Sdk() {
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
  if (virtual_) clock_.advance(seconds);
  clockOwed_ = true;
  sync();
  return 0;
}

double Sdk::time() {
  Lock lk(mu_);
  return eng_ ? eng_->time() : 0.0;
}

void Sdk::clockChanged() {
  const Settings s = settings();
  Lock lk(mu_);
  const bool wasVirtual = virtual_;
  virtual_ = s.virtualClock;
  if (virtual_ != wasVirtual || !eng_) {
    if (eng_) sync();
    clock_ = axiora::sim::SimClock(virtual_ ? axiora::sim::SimClock::Mode::Virtual
                                            : axiora::sim::SimClock::Mode::Steady);
    pendingDt_ = 0;
  }
  clock_.setFixedStep(virtual_ ? s.fixedStep : 0.0);
  cv_.notify_all();
}

int Sdk::setAlarm(int axis, bool on) {
  Lock lk = enter();
  if (!loaded_ || checkAxis(axis) != 0) return -1;
  eng_->setAlarm(axis, on);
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
  auto& a = axis_[static_cast<std::size_t>(axis)];
  const double cmd = static_cast<double>(eng_->commandPosition(axis));
  const double feed = static_cast<double>(eng_->feedbackPosition(axis));
  a.latch[0] = cmd;
  a.latch[1] = feed;
  a.latch[2] = cmd - feed;
  a.latch[3] = eng_->speed(axis);
  a.latched = true;
  return 0;
}

// ---- Helpers --------------------------------------------------------------------

Sdk::Lock Sdk::enter() {
  Lock lk(mu_);
  sync();
  return lk;
}

// Brings the engine up to the clock. Calls that find no time passed (virtual
// clock) or less than 0.1 ms (steady clock) leave the engine alone: status
// reads stay cheap and the time is carried to the next call.
void Sdk::sync() {
  if (!eng_) return;
  if (virtual_ && !clockOwed_ && clock_.fixedStep() <= 0) return;
  clockOwed_ = false;
  pendingDt_ += clock_.take();
  if (pendingDt_ <= (virtual_ ? 0.0 : 1e-4)) return;
  eng_->advance(pendingDt_);
  pendingDt_ = 0;
  if (!pulses_.empty()) {
    const double now = eng_->time();
    for (auto it = pulses_.begin(); it != pulses_.end();) {
      if (it->at <= now) {
        if (it->restore)
          doState_ |= (1ull << it->channel);
        else
          doState_ &= ~(1ull << it->channel);
        it = pulses_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

int Sdk::checkAxis(int axis) const {
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (axis < 0 || axis >= axes_) return errorCode(Reason::InvalidAxis);
  return 0;
}

int Sdk::checkMap(int map) const {
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (map < 0 || map >= kMaps) return errorCode(Reason::InvalidMap);
  return 0;
}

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

int64_t Sdk::toPulses(int axis, double value, bool& ok) const {
  const double p = value * axis_[static_cast<std::size_t>(axis)].unitDist;
  ok = finite(p) && std::fabs(p) < 9.0e15;
  return ok ? static_cast<int64_t>(std::trunc(p)) : 0;
}

SpeedProfile Sdk::axisProfile(int axis) const {
  const auto& a = axis_[static_cast<std::size_t>(axis)];
  SpeedProfile p;
  p.shape = shapeOf(a.speedMode);
  p.workSpeed = a.work * a.unitSpeed * a.velRatio / 100.0;
  p.accel = a.acc * a.unitSpeed * a.accRatio / 100.0;
  p.decel = a.dec * a.unitSpeed * a.decRatio / 100.0;
  p.initSpeed = std::min(a.iniSpeed * a.unitSpeed, p.workSpeed);
  return p;
}

// Runs a motion now, or queues it when a list that is being recorded holds
// all of its axes.
int Sdk::submit(uint64_t axes, int reportAxis, Action action) {
  for (auto& l : list_) {
    if (l.recording && axes != 0 && (axes & l.mask) == axes) {
      l.items.push_back(std::move(action));
      return 0;
    }
  }
  return motionCode(action(*eng_), reportAxis);
}

int Sdk::startSingle(int Axis, double value, bool absolute) {
  if (int rc = checkAxis(Axis)) return rc;
  bool ok = false;
  const int64_t pulses = toPulses(Axis, value, ok);
  if (!ok) return errorCode(Reason::InvalidArgument, Axis);
  const SpeedProfile prof = axisProfile(Axis);
  auto& a = axis_[static_cast<std::size_t>(Axis)];
  const double start = static_cast<double>(eng_->commandPosition(Axis)) / a.unitDist;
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
  std::vector<std::pair<int, SpeedProfile>> profiles;
  for (int i = 0; i < NumAxes; ++i) {
    bool ok = false;
    const int64_t p = toPulses(AxisList[i], values[i], ok);
    if (!ok) return errorCode(Reason::InvalidArgument, AxisList[i]);
    entries.push_back({AxisList[i], p});
    profiles.emplace_back(AxisList[i], axisProfile(AxisList[i]));
  }
  return submit(mask, AxisList[0], [=](MotionEngine& e) {
    for (const auto& [axis, prof] : profiles) {
      MotionError err = e.setProfile(axis, prof);
      if (err != MotionError::None) return err;
    }
    return e.startGroup(entries, absolute);
  });
}

// Waits until probe says done: polls back to back, letting the caller's
// windows breathe unless IsBlocking; time moves by the clock between polls.
int Sdk::waitFor(int IsBlocking, const std::function<int(bool&)>& probe) {
  for (;;) {
    bool virtualClock = false;
    {
      Lock lk = enter();
      bool done = false;
      if (int rc = probe(done)) return rc;
      if (done) return 0;
      virtualClock = virtual_;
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
  return kStateStop;
}

int Sdk::mioStatus(int axis) const {
  const auto s = eng_->status(axis);
  int v = 0;
  if (s.servoOn) v |= kMioServoOn;
  if (s.alarm) v |= kMioAlarm;
  if (s.plusLimit) v |= kMioPlusLimit;
  if (s.minusLimit) v |= kMioMinusLimit;
  if (s.origin) v |= kMioOrigin;
  if (eng_->velocity(axis) < 0) v |= kMioDirMinus;
  if (s.emergency) v |= kMioEmergency;
  if (s.inPosition) v |= kMioInPosition;
  return v;
}

// Motion ends raise interrupts on the axes whose mask asks for them.
void Sdk::onEvent(const MotionEvent& e) {
  if (e.kind == EventKind::ListItemEnded) return;
  const int bits = kEventMotionEnd | (e.reason == StopReason::Completed ? 0 : kEventAbnormalEnd);
  uint64_t axes = 0;
  if (e.kind == EventKind::MapEnded) {
    axes = eng_->mapMask(e.index);
  } else if (e.index >= 0 && e.index < axes_) {
    axes = 1ull << e.index;
  }
  bool raised = false;
  for (int a = 0; a < axes_; ++a) {
    if (!(axes & (1ull << a))) continue;
    auto& cfg = axis_[static_cast<std::size_t>(a)];
    const int m = cfg.intMask & bits;
    if (m == 0) continue;
    cfg.eventStatus |= m;
    flags_ |= 1ull << a;
    raised = true;
  }
  if (raised) {
    ++raised_;
    cv_.notify_all();
  }
}

void Sdk::resetDevice() {
  const Settings s = settings();
  axes_ = s.axes > 0 ? s.axes : axesFromEnvironment();
  eng_ = std::make_unique<MotionEngine>(axes_, axiora::sim::EngineOptions{kMaps, kLists});
  eng_->setEventHandler([this](const MotionEvent& e) { onEvent(e); });
  axis_.assign(static_cast<std::size_t>(axes_), AxisCfg{});
  map_.assign(kMaps, MapCfg{});
  list_.assign(kLists, ListCfg{});
  for (int a = 0; a < axes_; ++a) {
    eng_->setProfile(a, axisProfile(a));
    eng_->setServo(a, false);
  }
  doState_ = 0;
  pulses_.clear();
  emergency_ = 0;
  store_.clear();
  flags_ = 0;
  delivered_ = raised_;
}

// ---- Interrupt thread -------------------------------------------------------------

void Sdk::startIntThread(Lock& lk) {
  if (intThread_.joinable()) return;
  joinRetired(lk);
  const uint64_t gen = ++intGeneration_;
  delivered_ = raised_;  // only events from now on
  intThread_ = std::thread([this, gen] { intLoop(gen); });
}

void Sdk::stopIntThread(Lock& lk) {
  ++intGeneration_;
  cv_.notify_all();
  if (!intThread_.joinable()) {
    joinRetired(lk);
    return;
  }
  if (intThread_.get_id() == std::this_thread::get_id()) {
    // Disabled from inside the handler: the thread ends when it returns and
    // is joined by the next start, stop or unload from another thread.
    joinRetired(lk);
    retiredThread_ = std::move(intThread_);
    return;
  }
  std::thread t = std::move(intThread_);
  lk.unlock();
  t.join();
  lk.lock();
  joinRetired(lk);
}

void Sdk::joinRetired(Lock& lk) {
  if (!retiredThread_.joinable() || retiredThread_.get_id() == std::this_thread::get_id()) return;
  std::thread t = std::move(retiredThread_);
  lk.unlock();
  t.join();
  lk.lock();
}

void Sdk::waitCallbackIdle(Lock& lk) {
  if (callbackRunning_ && callbackThread_ != std::this_thread::get_id())
    cv_.wait(lk, [this] { return !callbackRunning_; });
}

void Sdk::intLoop(uint64_t generation) {
  Lock lk(mu_);
  while (intGeneration_ == generation) {
    if (delivered_ < raised_) {
      ++delivered_;
      const PmxIntHandler fn = handler_;
      void* const data = handlerData_;
      if (fn == nullptr) continue;
      callbackRunning_ = true;
      callbackThread_ = std::this_thread::get_id();
      lk.unlock();
      try {
        fn(data);
      } catch (...) {
      }
      lk.lock();
      callbackRunning_ = false;
      callbackThread_ = {};
      cv_.notify_all();
      continue;
    }
    if (virtual_) {
      cv_.wait(lk);
    } else {
      cv_.wait_for(lk, std::chrono::milliseconds(2));
      sync();
    }
  }
}

// ---- General ------------------------------------------------------------------------

int Sdk::GnDeviceLoad(int, int* NumDevices) {
  if (NumDevices == nullptr) return errorCode(Reason::NullPointer);
  Lock lk = enter();
  if (!loaded_) {
    resetDevice();
    loaded_ = true;
  }
  *NumDevices = 1;
  return 0;
}

int Sdk::GnDeviceUnload() {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  stopIntThread(lk);
  intEnabled_ = false;
  handler_ = nullptr;
  handlerData_ = nullptr;
  eng_.reset();
  loaded_ = false;
  return 0;
}

int Sdk::GnDeviceIsLoaded(int* IsLoaded) {
  if (IsLoaded == nullptr) return errorCode(Reason::NullPointer);
  Lock lk(mu_);
  *IsLoaded = loaded_ ? 1 : 0;
  return 0;
}

int Sdk::GnDeviceReset() {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  const auto masks = axis_;
  resetDevice();
  for (std::size_t a = 0; a < axis_.size() && a < masks.size(); ++a) axis_[a].intMask = masks[a].intMask;
  return 0;
}

int Sdk::GnInitFromFile(const char* FilePath) { return GnInitFromFile_MapOnly(FilePath, 0); }

int Sdk::GnInitFromFile_MapOnly(const char* FilePath, int) {
  if (FilePath == nullptr) return errorCode(Reason::NullPointer);
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  std::ifstream f(FilePath, std::ios::binary);
  if (!f) return errorCode(Reason::FileError);
  return 0;
}

int Sdk::GnSetServoOn(int Axis, int Enable) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  return motionCode(eng_->setServo(Axis, Enable != 0), Axis);
}

int Sdk::GnGetServoOn(int Axis, int* IsEnabled) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (IsEnabled == nullptr) return errorCode(Reason::NullPointer, Axis);
  *IsEnabled = eng_->status(Axis).servoOn ? 1 : 0;
  return 0;
}

int Sdk::GnSetAlarmRes(int Axis, int IsReset) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  axis_[static_cast<std::size_t>(Axis)].alarmRes = IsReset != 0;
  if (IsReset != 0) eng_->setAlarm(Axis, false);
  return 0;
}

int Sdk::GnGetAlarmRes(int Axis, int* IsReset) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (IsReset == nullptr) return errorCode(Reason::NullPointer, Axis);
  *IsReset = axis_[static_cast<std::size_t>(Axis)].alarmRes;
  return 0;
}

int Sdk::GnSetEmergency(int IsEnable, int) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  emergency_ = IsEnable != 0;
  for (int a = 0; a < axes_; ++a) eng_->setEmergency(a, emergency_ != 0);
  return 0;
}

int Sdk::GnGetEmergency(int* IsEnabled) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (IsEnabled == nullptr) return errorCode(Reason::NullPointer);
  *IsEnabled = emergency_;
  return 0;
}

// ---- Configuration ------------------------------------------------------------------

int Sdk::CfgSetUnitDist(int Axis, double UnitDist) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!finite(UnitDist) || UnitDist == 0.0) return errorCode(Reason::InvalidArgument, Axis);
  axis_[static_cast<std::size_t>(Axis)].unitDist = UnitDist;
  return 0;
}

int Sdk::CfgGetUnitDist(int Axis, double* UnitDist) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (UnitDist == nullptr) return errorCode(Reason::NullPointer, Axis);
  *UnitDist = axis_[static_cast<std::size_t>(Axis)].unitDist;
  return 0;
}

int Sdk::CfgSetUnitSpeed(int Axis, double UnitSpeed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!finite(UnitSpeed) || UnitSpeed <= 0.0) return errorCode(Reason::InvalidArgument, Axis);
  axis_[static_cast<std::size_t>(Axis)].unitSpeed = UnitSpeed;
  return 0;
}

int Sdk::CfgGetUnitSpeed(int Axis, double* UnitSpeed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (UnitSpeed == nullptr) return errorCode(Reason::NullPointer, Axis);
  *UnitSpeed = axis_[static_cast<std::size_t>(Axis)].unitSpeed;
  return 0;
}

int Sdk::CfgSetSpeedRange(int Axis, double MaxPPS) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!finite(MaxPPS) || MaxPPS <= 0.0) return errorCode(Reason::InvalidArgument, Axis);
  axis_[static_cast<std::size_t>(Axis)].maxPps = MaxPPS;
  return 0;
}

int Sdk::CfgGetSpeedRange(int Axis, double* MinPPS, double* MaxPPS) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (MinPPS == nullptr || MaxPPS == nullptr) return errorCode(Reason::NullPointer, Axis);
  const double max = axis_[static_cast<std::size_t>(Axis)].maxPps;
  *MaxPPS = max;
  *MinPPS = max / 65535.0;
  return 0;
}

int Sdk::CfgSetSpeedPattern(int Axis, int SpeedMode, double WorkSpeed, double Accel, double Decel) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (SpeedMode < 0 || SpeedMode > 2 || !finite(WorkSpeed) || WorkSpeed <= 0.0 || !finite(Accel) ||
      !finite(Decel) || (SpeedMode != 0 && (Accel <= 0.0 || Decel <= 0.0)))
    return errorCode(Reason::InvalidArgument, Axis);
  auto& a = axis_[static_cast<std::size_t>(Axis)];
  a.speedMode = SpeedMode;
  a.work = WorkSpeed;
  a.acc = Accel;
  a.dec = Decel;
  return 0;
}

int Sdk::CfgGetSpeedPattern(int Axis, int* SpeedMode, double* WorkSpeed, double* Accel, double* Decel) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!SpeedMode || !WorkSpeed || !Accel || !Decel) return errorCode(Reason::NullPointer, Axis);
  const auto& a = axis_[static_cast<std::size_t>(Axis)];
  *SpeedMode = a.speedMode;
  *WorkSpeed = a.work;
  *Accel = a.acc;
  *Decel = a.dec;
  return 0;
}

int Sdk::CfgSetSoftLimit(int Axis, int IsEnable, double LimitN, double LimitP) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  bool okN = false, okP = false;
  const int64_t n = toPulses(Axis, LimitN, okN);
  const int64_t p = toPulses(Axis, LimitP, okP);
  if (!okN || !okP || (IsEnable != 0 && n > p)) return errorCode(Reason::InvalidArgument, Axis);
  if (int rc = motionCode(eng_->setSoftLimits(Axis, {IsEnable != 0, n, p}), Axis)) return rc;
  auto& a = axis_[static_cast<std::size_t>(Axis)];
  a.softEnable = IsEnable != 0;
  a.softN = LimitN;
  a.softP = LimitP;
  return 0;
}

int Sdk::CfgGetSoftLimit(int Axis, int* IsEnable, double* LimitN, double* LimitP) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!IsEnable || !LimitN || !LimitP) return errorCode(Reason::NullPointer, Axis);
  const auto& a = axis_[static_cast<std::size_t>(Axis)];
  *IsEnable = a.softEnable;
  *LimitN = a.softN;
  *LimitP = a.softP;
  return 0;
}

// ---- Home search ----------------------------------------------------------------------

int Sdk::HomeSetConfig(int Axis, int HomeMode, int EzCount, double EscDist, double Offset) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  bool okE = false, okO = false;
  const int64_t esc = toPulses(Axis, EscDist, okE);
  const int64_t off = toPulses(Axis, Offset, okO);
  if (HomeMode < 0 || HomeMode > 4 || EzCount < 0 || !okE || !okO || esc < 0 || esc > INT32_MAX)
    return errorCode(Reason::InvalidArgument, Axis);
  auto& a = axis_[static_cast<std::size_t>(Axis)];
  auto cfg = eng_->homeConfig(Axis);
  cfg.mode = static_cast<axiora::sim::HomeMode>(HomeMode);
  cfg.ezCount = EzCount;
  cfg.escDist = static_cast<int32_t>(esc);
  cfg.offset = off;
  if (int rc = motionCode(eng_->setHomeConfig(Axis, cfg), Axis)) return rc;
  a.homeMode = HomeMode;
  a.homeEz = EzCount;
  a.homeEsc = EscDist;
  a.homeOffset = Offset;
  return 0;
}

int Sdk::HomeGetConfig(int Axis, int* HomeMode, int* EzCount, double* EscDist, double* Offset) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!HomeMode || !EzCount || !EscDist || !Offset) return errorCode(Reason::NullPointer, Axis);
  const auto& a = axis_[static_cast<std::size_t>(Axis)];
  *HomeMode = a.homeMode;
  *EzCount = a.homeEz;
  *EscDist = a.homeEsc;
  *Offset = a.homeOffset;
  return 0;
}

int Sdk::HomeSetPosClrMode(int Axis, int PosClrMode) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (PosClrMode < 0 || PosClrMode > 3) return errorCode(Reason::InvalidArgument, Axis);
  auto cfg = eng_->homeConfig(Axis);
  cfg.clearMode = static_cast<axiora::sim::PosClearMode>(PosClrMode);
  if (int rc = motionCode(eng_->setHomeConfig(Axis, cfg), Axis)) return rc;
  axis_[static_cast<std::size_t>(Axis)].homeClr = PosClrMode;
  return 0;
}

int Sdk::HomeGetPosClrMode(int Axis, int* PosClrMode) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (PosClrMode == nullptr) return errorCode(Reason::NullPointer, Axis);
  *PosClrMode = axis_[static_cast<std::size_t>(Axis)].homeClr;
  return 0;
}

int Sdk::HomeSetSpeedPattern(int Axis, int SpeedMode, double Vel, double Accel, double Decel, double RevVel) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (SpeedMode < 0 || SpeedMode > 2 || !finite(Vel) || Vel <= 0 || !finite(Accel) || Accel < 0 ||
      !finite(Decel) || Decel < 0 || !finite(RevVel) || RevVel < 0)
    return errorCode(Reason::InvalidArgument, Axis);
  auto& a = axis_[static_cast<std::size_t>(Axis)];
  axiora::sim::HomeSpeed hs;
  hs.shape = shapeOf(SpeedMode);
  hs.vel = Vel * a.unitSpeed;
  hs.accel = Accel * a.unitSpeed;
  hs.decel = Decel * a.unitSpeed;
  hs.revVel = RevVel * a.unitSpeed;
  if (int rc = motionCode(eng_->setHomeSpeed(Axis, hs), Axis)) return rc;
  a.homeSpeedMode = SpeedMode;
  a.homeVel = Vel;
  a.homeAcc = Accel;
  a.homeDec = Decel;
  a.homeRev = RevVel;
  return 0;
}

int Sdk::HomeGetSpeedPattern(int Axis, int* SpeedMode, double* Vel, double* Accel, double* Decel, double* RevVel) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!SpeedMode || !Vel || !Accel || !Decel || !RevVel) return errorCode(Reason::NullPointer, Axis);
  const auto& a = axis_[static_cast<std::size_t>(Axis)];
  *SpeedMode = a.homeSpeedMode;
  *Vel = a.homeVel;
  *Accel = a.homeAcc;
  *Decel = a.homeDec;
  *RevVel = a.homeRev;
  return 0;
}

int Sdk::HomeMoveStart(int Axis, int Direction) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  return motionCode(eng_->startHome(Axis, Direction == 0 ? Direction::Plus : Direction::Minus), Axis);
}

int Sdk::HomeMove(int Axis, int Direction, int IsBlocking) {
  if (int rc = HomeMoveStart(Axis, Direction)) return rc;
  return HomeWaitDone(Axis, IsBlocking);
}

int Sdk::HomeMoveAllStart(int NumAxes, const int* AxisList, const int* DirList) {
  Lock lk = enter();
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  if (DirList == nullptr) return errorCode(Reason::NullPointer);
  for (int i = 0; i < NumAxes; ++i) {
    const auto dir = DirList[i] == 0 ? Direction::Plus : Direction::Minus;
    if (int rc = motionCode(eng_->startHome(AxisList[i], dir), AxisList[i])) return rc;
  }
  return 0;
}

int Sdk::HomeMoveAll(int NumAxes, const int* AxisList, const int* DirList, int IsBlocking) {
  if (int rc = HomeMoveAllStart(NumAxes, AxisList, DirList)) return rc;
  std::vector<int> axes(AxisList, AxisList + NumAxes);
  return waitFor(IsBlocking, [&](bool& done) {
    done = std::none_of(axes.begin(), axes.end(),
                        [&](int a) { return eng_->homeState(a) == HomeState::Searching; });
    return 0;
  });
}

int Sdk::HomeGetSuccess(int Axis, int* IsSuccess) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (IsSuccess == nullptr) return errorCode(Reason::NullPointer, Axis);
  *IsSuccess = eng_->homeSuccess(Axis) ? 1 : 0;
  return 0;
}

int Sdk::HomeSetSuccess(int Axis, int IsSuccess) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  return motionCode(eng_->setHomeSuccess(Axis, IsSuccess != 0), Axis);
}

int Sdk::HomeIsBusy(int Axis, int* IsBusy) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (IsBusy == nullptr) return errorCode(Reason::NullPointer, Axis);
  *IsBusy = eng_->homeState(Axis) == HomeState::Searching ? 1 : 0;
  return 0;
}

int Sdk::HomeWaitDone(int Axis, int IsBlocking) {
  return waitFor(IsBlocking, [&](bool& done) {
    if (int rc = checkAxis(Axis)) return rc;
    done = eng_->homeState(Axis) != HomeState::Searching;
    return 0;
  });
}

// ---- Single axis ----------------------------------------------------------------------

int Sdk::SxSetSpeedRatio(int Axis, int SpeedMode, double VelRatio, double AccRatio, double DecRatio) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (SpeedMode < 0 || SpeedMode > 2 || !finite(VelRatio) || VelRatio <= 0 || !finite(AccRatio) ||
      AccRatio <= 0 || !finite(DecRatio) || DecRatio <= 0)
    return errorCode(Reason::InvalidArgument, Axis);
  auto& a = axis_[static_cast<std::size_t>(Axis)];
  a.ratioMode = SpeedMode;
  a.velRatio = VelRatio;
  a.accRatio = AccRatio;
  a.decRatio = DecRatio;
  return 0;
}

int Sdk::SxGetSpeedRatio(int Axis, int* SpeedMode, double* VelRatio, double* AccRatio, double* DecRatio) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!SpeedMode || !VelRatio || !AccRatio || !DecRatio) return errorCode(Reason::NullPointer, Axis);
  const auto& a = axis_[static_cast<std::size_t>(Axis)];
  *SpeedMode = a.ratioMode;
  *VelRatio = a.velRatio;
  *AccRatio = a.accRatio;
  *DecRatio = a.decRatio;
  return 0;
}

int Sdk::SxMoveStart(int Axis, double Distance) {
  Lock lk = enter();
  return startSingle(Axis, Distance, false);
}

int Sdk::SxMove(int Axis, double Distance, int IsBlocking) {
  if (int rc = SxMoveStart(Axis, Distance)) return rc;
  return SxWaitDone(Axis, IsBlocking);
}

int Sdk::SxMoveToStart(int Axis, double Position) {
  Lock lk = enter();
  return startSingle(Axis, Position, true);
}

int Sdk::SxMoveTo(int Axis, double Position, int IsBlocking) {
  if (int rc = SxMoveToStart(Axis, Position)) return rc;
  return SxWaitDone(Axis, IsBlocking);
}

int Sdk::SxVMoveStart(int Axis, int Dir) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  const SpeedProfile prof = axisProfile(Axis);
  return submit(1ull << Axis, Axis, [=](MotionEngine& e) {
    MotionError err = e.setProfile(Axis, prof);
    if (err != MotionError::None) return err;
    return e.moveVelocity(Axis, Dir == 0 ? Direction::Plus : Direction::Minus);
  });
}

int Sdk::SxStop(int Axis, int IsWaitComplete, int IsBlocking) {
  {
    Lock lk = enter();
    if (int rc = checkAxis(Axis)) return rc;
    if (int rc = motionCode(eng_->stop(Axis), Axis)) return rc;
  }
  return IsWaitComplete != 0 ? SxWaitDone(Axis, IsBlocking) : 0;
}

int Sdk::SxStopEmg(int Axis) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  return motionCode(eng_->emergencyStop(Axis), Axis);
}

int Sdk::SxIsDone(int Axis, int* IsDone) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (IsDone == nullptr) return errorCode(Reason::NullPointer, Axis);
  *IsDone = eng_->isDone(Axis) ? 1 : 0;
  return 0;
}

int Sdk::SxWaitDone(int Axis, int IsBlocking) {
  return waitFor(IsBlocking, [&](bool& done) {
    if (int rc = checkAxis(Axis)) return rc;
    done = eng_->isDone(Axis);
    return 0;
  });
}

int Sdk::SxGetTargetPos(int Axis, double* Position) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Position == nullptr) return errorCode(Reason::NullPointer, Axis);
  *Position = axis_[static_cast<std::size_t>(Axis)].target;
  return 0;
}

int Sdk::SxOptSetIniSpeed(int Axis, double IniSpeed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!finite(IniSpeed) || IniSpeed < 0) return errorCode(Reason::InvalidArgument, Axis);
  axis_[static_cast<std::size_t>(Axis)].iniSpeed = IniSpeed;
  return 0;
}

int Sdk::SxOptGetIniSpeed(int Axis, double* IniSpeed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (IniSpeed == nullptr) return errorCode(Reason::NullPointer, Axis);
  *IniSpeed = axis_[static_cast<std::size_t>(Axis)].iniSpeed;
  return 0;
}

// ---- Multiple axes --------------------------------------------------------------------

int Sdk::MxMoveStart(int NumAxes, const int* AxisList, const double* DistList) {
  Lock lk = enter();
  return startGroup(NumAxes, AxisList, DistList, false);
}

int Sdk::MxMove(int NumAxes, const int* AxisList, const double* DistList, int IsBlocking) {
  if (int rc = MxMoveStart(NumAxes, AxisList, DistList)) return rc;
  return MxWaitDone(NumAxes, AxisList, IsBlocking);
}

int Sdk::MxMoveToStart(int NumAxes, const int* AxisList, const double* PosList) {
  Lock lk = enter();
  return startGroup(NumAxes, AxisList, PosList, true);
}

int Sdk::MxMoveTo(int NumAxes, const int* AxisList, const double* PosList, int IsBlocking) {
  if (int rc = MxMoveToStart(NumAxes, AxisList, PosList)) return rc;
  return MxWaitDone(NumAxes, AxisList, IsBlocking);
}

int Sdk::MxVMoveStart(int NumAxes, const int* AxisList, const int* DirList) {
  Lock lk = enter();
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  if (DirList == nullptr) return errorCode(Reason::NullPointer);
  std::vector<int> axes(AxisList, AxisList + NumAxes);
  std::vector<Direction> dirs;
  std::vector<std::pair<int, SpeedProfile>> profiles;
  for (int i = 0; i < NumAxes; ++i) {
    dirs.push_back(DirList[i] == 0 ? Direction::Plus : Direction::Minus);
    profiles.emplace_back(AxisList[i], axisProfile(AxisList[i]));
  }
  return submit(mask, AxisList[0], [=](MotionEngine& e) {
    for (const auto& [axis, prof] : profiles) {
      MotionError err = e.setProfile(axis, prof);
      if (err != MotionError::None) return err;
    }
    return e.startGroupVelocity(axes, dirs);
  });
}

int Sdk::MxStop(int NumAxes, const int* AxisList, int IsWaitComplete, int IsBlocking) {
  {
    Lock lk = enter();
    uint64_t mask = 0;
    if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
    if (int rc = motionCode(eng_->stopGroup(mask, false), AxisList[0])) return rc;
  }
  return IsWaitComplete != 0 ? MxWaitDone(NumAxes, AxisList, IsBlocking) : 0;
}

int Sdk::MxStopEmg(int NumAxes, const int* AxisList) {
  Lock lk = enter();
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  return motionCode(eng_->stopGroup(mask, true), AxisList[0]);
}

int Sdk::MxIsDone(int NumAxes, const int* AxisList, int* IsDone) {
  Lock lk = enter();
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  if (IsDone == nullptr) return errorCode(Reason::NullPointer);
  *IsDone = eng_->allDone(mask) ? 1 : 0;
  return 0;
}

int Sdk::MxWaitDone(int NumAxes, const int* AxisList, int IsBlocking) {
  return waitFor(IsBlocking, [&](bool& done) {
    uint64_t mask = 0;
    if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
    done = eng_->allDone(mask);
    return 0;
  });
}

// ---- Interpolation --------------------------------------------------------------------

int Sdk::IxMapAxes(int MapIndex, int MapMask1, int MapMask2) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  const uint64_t mask = static_cast<uint32_t>(MapMask1) | (uint64_t{static_cast<uint32_t>(MapMask2)} << 32);
  if (axes_ < 64 && (mask >> axes_) != 0) return errorCode(Reason::InvalidAxis);
  const MotionError e = mask == 0 ? eng_->unmapAxes(MapIndex) : eng_->mapAxes(MapIndex, mask);
  if (e != MotionError::None) return motionCode(e, kNoAxis);
  map_[static_cast<std::size_t>(MapIndex)].mask = mask;
  return 0;
}

int Sdk::IxSetSpeedPattern(int MapIndex, int IsVectorSpeed, int SpeedMode, double Vel, double Acc, double Dec) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  if (SpeedMode < 0 || SpeedMode > 2 || !finite(Vel) || Vel <= 0 || !finite(Acc) || !finite(Dec) ||
      (SpeedMode != 0 && (Acc <= 0 || Dec <= 0)))
    return errorCode(Reason::InvalidArgument);
  auto& m = map_[static_cast<std::size_t>(MapIndex)];
  m.isVector = IsVectorSpeed;
  m.speedMode = SpeedMode;
  m.vel = Vel;
  m.acc = Acc;
  m.dec = Dec;
  return 0;
}

int Sdk::IxGetSpeedPattern(int MapIndex, int* IsVectorSpeed, int* SpeedMode, double* Vel, double* Acc, double* Dec) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  if (!IsVectorSpeed || !SpeedMode || !Vel || !Acc || !Dec) return errorCode(Reason::NullPointer);
  const auto& m = map_[static_cast<std::size_t>(MapIndex)];
  *IsVectorSpeed = m.isVector;
  *SpeedMode = m.speedMode;
  *Vel = m.vel;
  *Acc = m.acc;
  *Dec = m.dec;
  return 0;
}

// A mapped map with its arc plane (lowest axis X, highest Y) and the map's
// profile in the units of its X axis.
int Sdk::mapPrepare(int map, int& xAxis, int& yAxis) {
  if (int rc = checkMap(map)) return rc;
  const uint64_t mask = map_[static_cast<std::size_t>(map)].mask;
  if (mask == 0) return errorCode(Reason::InvalidMap);
  xAxis = std::countr_zero(mask);
  yAxis = 63 - std::countl_zero(mask);
  return 0;
}

namespace {
SpeedProfile mapProfileOf(int speedMode, double vel, double acc, double dec, double unitSpeed) {
  SpeedProfile p;
  p.shape = shapeOf(speedMode);
  p.workSpeed = vel * unitSpeed;
  p.accel = acc * unitSpeed;
  p.decel = dec * unitSpeed;
  return p;
}
}  // namespace

int Sdk::IxLineStart(int MapIndex, const double* DistList) {
  Lock lk = enter();
  int x = 0, y = 0;
  if (int rc = mapPrepare(MapIndex, x, y)) return rc;
  if (DistList == nullptr) return errorCode(Reason::NullPointer);
  const auto& m = map_[static_cast<std::size_t>(MapIndex)];
  std::vector<int64_t> values;
  int i = 0;
  for (int a = 0; a < axes_; ++a) {
    if (!(m.mask & (1ull << a))) continue;
    bool ok = false;
    values.push_back(toPulses(a, DistList[i++], ok));
    if (!ok) return errorCode(Reason::InvalidArgument, a);
  }
  const SpeedProfile prof = mapProfileOf(m.speedMode, m.vel, m.acc, m.dec, axis_[static_cast<std::size_t>(x)].unitSpeed);
  return submit(m.mask, kNoAxis, [=](MotionEngine& e) {
    MotionError err = e.setMapProfile(MapIndex, prof);
    if (err != MotionError::None) return err;
    return e.lineRelative(MapIndex, values);
  });
}

int Sdk::IxLineToStart(int MapIndex, const double* PosList) {
  Lock lk = enter();
  int x = 0, y = 0;
  if (int rc = mapPrepare(MapIndex, x, y)) return rc;
  if (PosList == nullptr) return errorCode(Reason::NullPointer);
  const auto& m = map_[static_cast<std::size_t>(MapIndex)];
  std::vector<int64_t> values;
  int i = 0;
  for (int a = 0; a < axes_; ++a) {
    if (!(m.mask & (1ull << a))) continue;
    bool ok = false;
    values.push_back(toPulses(a, PosList[i++], ok));
    if (!ok) return errorCode(Reason::InvalidArgument, a);
  }
  const SpeedProfile prof = mapProfileOf(m.speedMode, m.vel, m.acc, m.dec, axis_[static_cast<std::size_t>(x)].unitSpeed);
  return submit(m.mask, kNoAxis, [=](MotionEngine& e) {
    MotionError err = e.setMapProfile(MapIndex, prof);
    if (err != MotionError::None) return err;
    return e.lineAbsolute(MapIndex, values);
  });
}

int Sdk::IxLine(int MapIndex, const double* DistList, int IsBlocking) {
  if (int rc = IxLineStart(MapIndex, DistList)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}

int Sdk::IxLineTo(int MapIndex, const double* PosList, int IsBlocking) {
  if (int rc = IxLineToStart(MapIndex, PosList)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}

// form 0: centre and angle (a); 1: centre and end point (a, b) with dir;
// 2: through two points (cx, cy) and (a, b). relative: offsets from the
// current position of the plane's axes.
int Sdk::startArc(int map, double cx, double cy, double a, double b, int dir, int form, bool relative) {
  int x = 0, y = 0;
  if (int rc = mapPrepare(map, x, y)) return rc;
  if (x == y) return errorCode(Reason::InvalidMap);
  const double ox = relative ? static_cast<double>(eng_->commandPosition(x)) / axis_[static_cast<std::size_t>(x)].unitDist : 0.0;
  const double oy = relative ? static_cast<double>(eng_->commandPosition(y)) / axis_[static_cast<std::size_t>(y)].unitDist : 0.0;
  bool ok1 = false, ok2 = false, ok3 = true, ok4 = true;
  const Point2 c{toPulses(x, ox + cx, ok1), toPulses(y, oy + cy, ok2)};
  Point2 p2{};
  if (form != 0) p2 = {toPulses(x, ox + a, ok3), toPulses(y, oy + b, ok4)};
  if (!ok1 || !ok2 || !ok3 || !ok4 || !finite(a)) return errorCode(Reason::InvalidArgument);
  const auto& m = map_[static_cast<std::size_t>(map)];
  const SpeedProfile prof = mapProfileOf(m.speedMode, m.vel, m.acc, m.dec, axis_[static_cast<std::size_t>(x)].unitSpeed);
  const ArcPlane plane{x, y};
  const double angle = a;
  return submit(m.mask, kNoAxis, [=](MotionEngine& e) {
    MotionError err = e.setMapProfile(map, prof);
    if (err != MotionError::None) return err;
    if (form == 0) return e.arcAngle(map, plane, c, angle);
    if (form == 1)
      return e.arcEndPoint(map, plane, c, p2, dir == 0 ? ArcDirection::Clockwise : ArcDirection::CounterClockwise);
    return e.arcThreePoints(map, plane, c, p2);
  });
}

int Sdk::IxArcAStart(int MapIndex, double XCentOffset, double YCentOffset, double EndAngle) {
  Lock lk = enter();
  return startArc(MapIndex, XCentOffset, YCentOffset, EndAngle, 0, 0, 0, true);
}
int Sdk::IxArcAToStart(int MapIndex, double XCent, double YCent, double EndAngle) {
  Lock lk = enter();
  return startArc(MapIndex, XCent, YCent, EndAngle, 0, 0, 0, false);
}
int Sdk::IxArcPStart(int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction) {
  Lock lk = enter();
  return startArc(MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction, 1, true);
}
int Sdk::IxArcPToStart(int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction) {
  Lock lk = enter();
  return startArc(MapIndex, XCent, YCent, XEndPos, YEndPos, Direction, 1, false);
}
// The three-point arcs end at the third point; EndAngle is not used.
int Sdk::IxArc3PStart(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double) {
  Lock lk = enter();
  return startArc(MapIndex, P2X, P2Y, P3X, P3Y, 0, 2, true);
}
int Sdk::IxArc3PToStart(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double) {
  Lock lk = enter();
  return startArc(MapIndex, P2X, P2Y, P3X, P3Y, 0, 2, false);
}

int Sdk::IxArcA(int MapIndex, double XCentOffset, double YCentOffset, double EndAngle, int IsBlocking) {
  if (int rc = IxArcAStart(MapIndex, XCentOffset, YCentOffset, EndAngle)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArcATo(int MapIndex, double XCent, double YCent, double EndAngle, int IsBlocking) {
  if (int rc = IxArcAToStart(MapIndex, XCent, YCent, EndAngle)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArcP(int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction, int IsBlocking) {
  if (int rc = IxArcPStart(MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArcPTo(int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction, int IsBlocking) {
  if (int rc = IxArcPToStart(MapIndex, XCent, YCent, XEndPos, YEndPos, Direction)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArc3P(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking) {
  if (int rc = IxArc3PStart(MapIndex, P2X, P2Y, P3X, P3Y, EndAngle)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArc3PTo(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking) {
  if (int rc = IxArc3PToStart(MapIndex, P2X, P2Y, P3X, P3Y, EndAngle)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}

int Sdk::IxIsDone(int MapIndex, int* IsDone) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  if (IsDone == nullptr) return errorCode(Reason::NullPointer);
  *IsDone = eng_->mapDone(MapIndex) ? 1 : 0;
  return 0;
}

int Sdk::IxWaitDone(int MapIndex, int IsBlocking) {
  return waitFor(IsBlocking, [&](bool& done) {
    if (int rc = checkMap(MapIndex)) return rc;
    done = eng_->mapDone(MapIndex);
    return 0;
  });
}

// Helical: AxisList holds X, Y and Z (further axes are not moved);
// CoordList the centre offsets of X and Y and the distance of Z.
int Sdk::IxxHelOnceStart(int MapIndex, int NumAxes, const int* AxisList, const double* CoordList, double ArcAngle, void*) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  if (CoordList == nullptr) return errorCode(Reason::NullPointer);
  if (NumAxes < 3 || !finite(ArcAngle)) return errorCode(Reason::InvalidArgument);
  const int x = AxisList[0], y = AxisList[1], z = AxisList[2];
  if (x == y || y == z || x == z) return errorCode(Reason::InvalidArgument);
  const uint64_t helMask = (1ull << x) | (1ull << y) | (1ull << z);
  auto& m = map_[static_cast<std::size_t>(MapIndex)];
  if (m.mask != helMask) {
    if (int rc = motionCode(eng_->mapAxes(MapIndex, helMask), kNoAxis)) return rc;
    m.mask = helMask;
  }
  bool ok1 = false, ok2 = false, ok3 = false;
  const Point2 c{eng_->commandPosition(x) + toPulses(x, CoordList[0], ok1),
                 eng_->commandPosition(y) + toPulses(y, CoordList[1], ok2)};
  const int64_t zTarget = eng_->commandPosition(z) + toPulses(z, CoordList[2], ok3);
  if (!ok1 || !ok2 || !ok3) return errorCode(Reason::InvalidArgument);
  const SpeedProfile prof = mapProfileOf(m.speedMode, m.vel, m.acc, m.dec, axis_[static_cast<std::size_t>(x)].unitSpeed);
  return submit(helMask, kNoAxis, [=](MotionEngine& e) {
    MotionError err = e.setMapProfile(MapIndex, prof);
    if (err != MotionError::None) return err;
    return e.helical(MapIndex, ArcPlane{x, y}, c, ArcAngle, z, zTarget);
  });
}

int Sdk::IxxHelOnce(int MapIndex, int NumAxes, const int* AxisList, const double* CoordList, double ArcAngle, void* Reserved, int IsBlocking) {
  if (int rc = IxxHelOnceStart(MapIndex, NumAxes, AxisList, CoordList, ArcAngle, Reserved)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}

int Sdk::IxStop(int MapIndex, int IsWaitComplete, int IsBlocking) {
  {
    Lock lk = enter();
    if (int rc = checkMap(MapIndex)) return rc;
    if (int rc = motionCode(eng_->mapStop(MapIndex), kNoAxis)) return rc;
  }
  return IsWaitComplete != 0 ? IxWaitDone(MapIndex, IsBlocking) : 0;
}

int Sdk::IxStopEmg(int MapIndex) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  return motionCode(eng_->mapEmergencyStop(MapIndex), kNoAxis);
}

// ---- Override -------------------------------------------------------------------------

int Sdk::OverrideSpeedSet(int Axis) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  return motionCode(eng_->overrideSpeed(Axis, axisProfile(Axis).workSpeed), Axis);
}

int Sdk::OverrideSpeedSetAll(int NumAxes, const int* AxisList) {
  Lock lk = enter();
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  for (int i = 0; i < NumAxes; ++i)
    if (int rc = motionCode(eng_->overrideSpeed(AxisList[i], axisProfile(AxisList[i]).workSpeed), AxisList[i]))
      return rc;
  return 0;
}

int Sdk::OverrideMove(int Axis, double NewDistance, int* AppliedState) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (AppliedState == nullptr) return errorCode(Reason::NullPointer, Axis);
  bool ok = false;
  const int64_t p = toPulses(Axis, NewDistance, ok);
  if (!ok) return errorCode(Reason::InvalidArgument, Axis);
  const MotionError e = eng_->overrideDistance(Axis, p);
  *AppliedState = e == MotionError::None ? 1 : 0;
  return motionCode(e, Axis);
}

int Sdk::OverrideMoveTo(int Axis, double NewPosition, int* AppliedState) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (AppliedState == nullptr) return errorCode(Reason::NullPointer, Axis);
  bool ok = false;
  const int64_t p = toPulses(Axis, NewPosition, ok);
  if (!ok) return errorCode(Reason::InvalidArgument, Axis);
  const MotionError e = eng_->overridePosition(Axis, p);
  *AppliedState = e == MotionError::None ? 1 : 0;
  if (e == MotionError::None) axis_[static_cast<std::size_t>(Axis)].target = NewPosition;
  return motionCode(e, Axis);
}

// ---- List motion ----------------------------------------------------------------------
// Between LmBeginList and LmEndList the motion calls on the list's axes are
// recorded instead of run; LmStartMotion runs them one after the other.

int Sdk::LmMapAxes(int LmIndex, int MapMask1, int MapMask2) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (LmIndex < 0 || LmIndex >= kLists) return errorCode(Reason::InvalidList);
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  if (l.started || l.recording) return errorCode(Reason::Busy);
  const uint64_t mask = static_cast<uint32_t>(MapMask1) | (uint64_t{static_cast<uint32_t>(MapMask2)} << 32);
  if (axes_ < 64 && (mask >> axes_) != 0) return errorCode(Reason::InvalidAxis);
  l.mask = mask;
  return 0;
}

int Sdk::LmBeginList(int LmIndex) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (LmIndex < 0 || LmIndex >= kLists) return errorCode(Reason::InvalidList);
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  if (l.mask == 0) return errorCode(Reason::InvalidList);
  if (l.started) return errorCode(Reason::Busy);
  l.items.clear();
  l.recording = true;
  return 0;
}

int Sdk::LmEndList(int LmIndex) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (LmIndex < 0 || LmIndex >= kLists) return errorCode(Reason::InvalidList);
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  if (!l.recording) return errorCode(Reason::InvalidList);
  l.recording = false;
  return 0;
}

int Sdk::LmStartMotion(int LmIndex) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (LmIndex < 0 || LmIndex >= kLists) return errorCode(Reason::InvalidList);
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  if (l.recording || l.mask == 0 || l.items.empty()) return errorCode(Reason::InvalidList);
  if (l.started) return errorCode(Reason::Busy);
  eng_->setListStarter([this](MotionEngine& e, int list, const axiora::sim::ListItem& item) {
    auto& items = list_[static_cast<std::size_t>(list)].items;
    if (item.code >= items.size()) return MotionError::InvalidList;
    return items[item.code](e);
  });
  if (int rc = motionCode(eng_->listStart(LmIndex, l.mask), kNoAxis)) return rc;
  for (std::size_t i = 0; i < l.items.size(); ++i) {
    axiora::sim::ListItem item;
    item.seqId = static_cast<uint32_t>(i + 1);
    item.code = static_cast<uint32_t>(i);
    if (int rc = motionCode(eng_->listPush(LmIndex, std::move(item)), kNoAxis)) {
      eng_->listEnd(LmIndex);
      return rc;
    }
  }
  l.started = true;
  eng_->advance(0);  // the first item starts now, not at the next step of time
  return 0;
}

int Sdk::LmAbortMotion(int LmIndex) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (LmIndex < 0 || LmIndex >= kLists) return errorCode(Reason::InvalidList);
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  if (l.started) {
    eng_->listEnd(LmIndex);
    eng_->stopGroup(l.mask, false);
    l.started = false;
  }
  l.recording = false;
  return 0;
}

int Sdk::LmIsDone(int LmIndex, int* IsDone) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (LmIndex < 0 || LmIndex >= kLists) return errorCode(Reason::InvalidList);
  if (IsDone == nullptr) return errorCode(Reason::NullPointer);
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  bool done = !l.started;
  if (!done && eng_->listQueued(LmIndex) == 0 && eng_->allDone(l.mask)) {
    eng_->listEnd(LmIndex);
    l.started = false;
    done = true;
  }
  *IsDone = done ? 1 : 0;
  return 0;
}

int Sdk::LmWaitDone(int LmIndex, int IsBlocking) {
  if (LmIndex < 0 || LmIndex >= kLists) {
    Lock lk(mu_);
    return loaded_ ? errorCode(Reason::InvalidList) : errorCode(Reason::NotLoaded);
  }
  return waitFor(IsBlocking, [&](bool& done) {
    if (!loaded_) return errorCode(Reason::NotLoaded);
    auto& l = list_[static_cast<std::size_t>(LmIndex)];
    done = !l.started;
    if (!done && eng_->listQueued(LmIndex) == 0 && eng_->allDone(l.mask)) {
      eng_->listEnd(LmIndex);
      l.started = false;
      done = true;
    }
    return 0;
  });
}

int Sdk::LmCurSequence(int LmIndex, int* SeqIndex) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (LmIndex < 0 || LmIndex >= kLists) return errorCode(Reason::InvalidList);
  if (SeqIndex == nullptr) return errorCode(Reason::NullPointer);
  *SeqIndex = static_cast<int>(eng_->listRunningSeqId(LmIndex));
  return 0;
}

int Sdk::LmDoPutOne(int LmIndex, int Channel, int OutState, int) {
  return LmDoPutMulti(LmIndex, Channel, 1, OutState != 0 ? 1 : 0, 0);
}

int Sdk::LmDoPutMulti(int LmIndex, int IniChan, int NumChan, int OutStates, int) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (LmIndex < 0 || LmIndex >= kLists) return errorCode(Reason::InvalidList);
  if (int rc = ioRange(IniChan, NumChan)) return rc;
  auto& l = list_[static_cast<std::size_t>(LmIndex)];
  if (!l.recording) return errorCode(Reason::InvalidList);
  l.items.push_back([this, IniChan, NumChan, OutStates](MotionEngine&) {
    for (int i = 0; i < NumChan; ++i) {
      const uint64_t bit = 1ull << (IniChan + i);
      if (OutStates & (1 << i))
        doState_ |= bit;
      else
        doState_ &= ~bit;
    }
    return MotionError::None;
  });
  return 0;
}

// ---- Status ---------------------------------------------------------------------------

int Sdk::StSetCount(int Axis, int Target, int Count) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  switch (Target) {
    case 0: return motionCode(eng_->setCommandPosition(Axis, Count), Axis);
    case 1: return motionCode(eng_->setFeedbackPosition(Axis, Count), Axis);
    default: return errorCode(Reason::InvalidArgument, Axis);
  }
}

int Sdk::StGetCount(int Axis, int Source, int* Count) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Count == nullptr) return errorCode(Reason::NullPointer, Axis);
  int64_t v = 0;
  switch (Source) {
    case 0: v = eng_->commandPosition(Axis); break;
    case 1: v = eng_->feedbackPosition(Axis); break;
    case 2: v = eng_->commandPosition(Axis) - eng_->feedbackPosition(Axis); break;
    default: return errorCode(Reason::InvalidArgument, Axis);
  }
  *Count = static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  return 0;
}

int Sdk::StSetPosition(int Axis, int Target, double Position) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  bool ok = false;
  const int64_t p = toPulses(Axis, Position, ok);
  if (!ok) return errorCode(Reason::InvalidArgument, Axis);
  switch (Target) {
    case 0: return motionCode(eng_->setCommandPosition(Axis, p), Axis);
    case 1: return motionCode(eng_->setFeedbackPosition(Axis, p), Axis);
    default: return errorCode(Reason::InvalidArgument, Axis);
  }
}

int Sdk::StGetPosition(int Axis, int Source, double* Position) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Position == nullptr) return errorCode(Reason::NullPointer, Axis);
  int64_t v = 0;
  switch (Source) {
    case 0: v = eng_->commandPosition(Axis); break;
    case 1: v = eng_->feedbackPosition(Axis); break;
    case 2: v = eng_->commandPosition(Axis) - eng_->feedbackPosition(Axis); break;
    default: return errorCode(Reason::InvalidArgument, Axis);
  }
  *Position = static_cast<double>(v) / axis_[static_cast<std::size_t>(Axis)].unitDist;
  return 0;
}

int Sdk::StGetSpeed(int Axis, int Source, double* Speed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Speed == nullptr) return errorCode(Reason::NullPointer, Axis);
  if (Source < 0 || Source > 1) return errorCode(Reason::InvalidArgument, Axis);
  *Speed = eng_->speed(Axis) / axis_[static_cast<std::size_t>(Axis)].unitSpeed;
  return 0;
}

int Sdk::StReadMotionState(int Axis, int* MotStates) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (MotStates == nullptr) return errorCode(Reason::NullPointer, Axis);
  *MotStates = motionState(Axis);
  return 0;
}

int Sdk::StReadMioStatuses(int Axis, int* MioStates) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (MioStates == nullptr) return errorCode(Reason::NullPointer, Axis);
  *MioStates = mioStatus(Axis);
  return 0;
}

int Sdk::StGetMstString(int MstCode, char* Buffer, int BufferLen) {
  const char* text = (MstCode >= 0 && MstCode <= 16) ? kMotionStateText[MstCode] : "Unknown state";
  return copyText(text, Buffer, BufferLen);
}

// ---- Interrupts -----------------------------------------------------------------------

int Sdk::IntSetMask(int Axis, int Mask) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  axis_[static_cast<std::size_t>(Axis)].intMask = Mask & 0x7FFFF;
  return 0;
}

int Sdk::IntGetMask(int Axis, int* Mask) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Mask == nullptr) return errorCode(Reason::NullPointer, Axis);
  *Mask = axis_[static_cast<std::size_t>(Axis)].intMask;
  return 0;
}

int Sdk::IntHandlerSetup(int Mode, PmxIntHandler Handler, int Value, void* UserData) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  // A handler being replaced or removed is not running once this returns.
  waitCallbackIdle(lk);
  intMode_ = Mode;
  intValue_ = Value;
  handler_ = Handler;
  handlerData_ = Handler != nullptr ? UserData : nullptr;
  return 0;
}

int Sdk::IntHandlerEnable(int Enable) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (Enable != 0) {
    intEnabled_ = true;
    startIntThread(lk);
  } else {
    intEnabled_ = false;
    stopIntThread(lk);
    waitCallbackIdle(lk);
  }
  return 0;
}

int Sdk::IntReadFlag(unsigned int* FlagLow, unsigned int* FlagHigh) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (FlagLow == nullptr || FlagHigh == nullptr) return errorCode(Reason::NullPointer);
  *FlagLow = static_cast<unsigned int>(flags_ & 0xFFFFFFFFu);
  *FlagHigh = static_cast<unsigned int>(flags_ >> 32);
  return 0;
}

int Sdk::IntReadErrorStatus(int Axis, int* Status) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Status == nullptr) return errorCode(Reason::NullPointer, Axis);
  *Status = axis_[static_cast<std::size_t>(Axis)].errorStatus;
  return 0;
}

int Sdk::IntReadEventStatus(int Axis, int* Status) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Status == nullptr) return errorCode(Reason::NullPointer, Axis);
  auto& a = axis_[static_cast<std::size_t>(Axis)];
  *Status = a.eventStatus;
  a.eventStatus = 0;
  flags_ &= ~(1ull << Axis);
  return 0;
}

// ---- Latch ----------------------------------------------------------------------------

int Sdk::LtcIsLatched(int Axis, int* IsLatched) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (IsLatched == nullptr) return errorCode(Reason::NullPointer, Axis);
  *IsLatched = axis_[static_cast<std::size_t>(Axis)].latched ? 1 : 0;
  return 0;
}

int Sdk::LtcReadLatch(int Axis, int Counter, double* LatchedPos) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (LatchedPos == nullptr) return errorCode(Reason::NullPointer, Axis);
  if (Counter < 0 || Counter > 3) return errorCode(Reason::InvalidArgument, Axis);
  const auto& a = axis_[static_cast<std::size_t>(Axis)];
  *LatchedPos = a.latch[Counter] / (Counter == 3 ? a.unitSpeed : a.unitDist);
  return 0;
}

// ---- Digital I/O ----------------------------------------------------------------------

int Sdk::ioRange(int iniChan, int numChan) const {
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (iniChan < 0 || numChan < 1 || numChan > 32 || iniChan > kDioChannels - numChan)
    return errorCode(Reason::InvalidArgument);
  return 0;
}

int Sdk::DiGetOne(int Channel, int* State) { return DoGetOne(Channel, State); }
int Sdk::DiGetMulti(int IniChan, int NumChan, int* States) { return DoGetMulti(IniChan, NumChan, States); }
int Sdk::DiGetOneF(int Channel, int, int* State) { return DoGetOne(Channel, State); }
int Sdk::DiGetMultiF(int IniChan, int NumChan, int, int* States) { return DoGetMulti(IniChan, NumChan, States); }

int Sdk::DoPutOne(int Channel, int OutState) {
  Lock lk = enter();
  if (int rc = ioRange(Channel, 1)) return rc;
  if (OutState != 0)
    doState_ |= 1ull << Channel;
  else
    doState_ &= ~(1ull << Channel);
  return 0;
}

int Sdk::DoGetOne(int Channel, int* OutState) {
  Lock lk = enter();
  if (int rc = ioRange(Channel, 1)) return rc;
  if (OutState == nullptr) return errorCode(Reason::NullPointer);
  *OutState = static_cast<int>((doState_ >> Channel) & 1u);
  return 0;
}

int Sdk::DoPutMulti(int IniChan, int NumChan, int OutStates) {
  Lock lk = enter();
  if (int rc = ioRange(IniChan, NumChan)) return rc;
  for (int i = 0; i < NumChan; ++i) {
    const uint64_t bit = 1ull << (IniChan + i);
    if (static_cast<uint32_t>(OutStates) & (1u << i))
      doState_ |= bit;
    else
      doState_ &= ~bit;
  }
  return 0;
}

int Sdk::DoGetMulti(int IniChan, int NumChan, int* OutStates) {
  Lock lk = enter();
  if (int rc = ioRange(IniChan, NumChan)) return rc;
  if (OutStates == nullptr) return errorCode(Reason::NullPointer);
  const uint64_t bits = (doState_ >> IniChan) & ((NumChan == 32) ? 0xFFFFFFFFull : ((1ull << NumChan) - 1));
  *OutStates = static_cast<int>(static_cast<uint32_t>(bits));
  return 0;
}

int Sdk::DoPulseOne(int Channel, int IsOnPulse, int Duration, int IsWaitPulseEnd) {
  return DoPulseMulti(Channel, 1, IsOnPulse != 0 ? 1 : 0, Duration, IsWaitPulseEnd);
}

// The outputs take OutStates for Duration ms, then return to the opposite.
int Sdk::DoPulseMulti(int IniChan, int NumChan, int OutStates, int Duration, int IsWaitPulseEnd) {
  {
    Lock lk = enter();
    if (int rc = ioRange(IniChan, NumChan)) return rc;
    if (Duration < 1) return errorCode(Reason::InvalidArgument);
    const double at = eng_->time() + Duration / 1000.0;
    for (int i = 0; i < NumChan; ++i) {
      const int ch = IniChan + i;
      const bool on = (static_cast<uint32_t>(OutStates) & (1u << i)) != 0;
      if (on)
        doState_ |= 1ull << ch;
      else
        doState_ &= ~(1ull << ch);
      std::erase_if(pulses_, [&](const Pulse& p) { return p.channel == ch; });
      pulses_.push_back({ch, !on, at});
    }
  }
  if (IsWaitPulseEnd == 0) return 0;
  return waitFor(1, [&](bool& done) {
    done = std::none_of(pulses_.begin(), pulses_.end(),
                        [&](const Pulse& p) { return p.channel >= IniChan && p.channel < IniChan + NumChan; });
    return 0;
  });
}

// ---- Advanced -------------------------------------------------------------------------

int Sdk::AdvGetNumAvailAxes(int* NumAxes) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (NumAxes == nullptr) return errorCode(Reason::NullPointer);
  *NumAxes = axes_;
  return 0;
}

int Sdk::AdvGetNumDefinedAxes(int* NumAxes) { return AdvGetNumAvailAxes(NumAxes); }

int Sdk::AdvGetNumAvailDioChan(int, int* NumChannels) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (NumChannels == nullptr) return errorCode(Reason::NullPointer);
  *NumChannels = kDioChannels;
  return 0;
}

int Sdk::AdvGetNumDefinedDioChan(int IsInput, int* NumChannels) {
  return AdvGetNumAvailDioChan(IsInput, NumChannels);
}

namespace {
constexpr uint16_t kDeviceId = 0x9064;
}

int Sdk::AdvGetMotDeviceId(int DevIndex, int* DeviceId) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceId == nullptr) return errorCode(Reason::NullPointer);
  if (DevIndex != 0) return errorCode(Reason::InvalidArgument);
  *DeviceId = kDeviceId;
  return 0;
}

int Sdk::AdvGetMotDevInstance(int DevIndex, int* DevInstance) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DevInstance == nullptr) return errorCode(Reason::NullPointer);
  if (DevIndex != 0) return errorCode(Reason::InvalidArgument);
  *DevInstance = 0;
  return 0;
}

int Sdk::AdvGetString(int, char* Buffer, int BufferLen) {
  return copyText("Simulated PCI motion board", Buffer, BufferLen);
}

int Sdk::AdvEnumMotDevices(PmxDeviceList* DeviceList) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceList == nullptr) return errorCode(Reason::NullPointer);
  std::memset(DeviceList, 0, sizeof *DeviceList);
  DeviceList->Count = 1;
  auto& d = DeviceList->Devices[0];
  d.DeviceId = kDeviceId;
  d.DeviceInstance = 0;
  d.DeviceSlot = 0;
  d.BoardAxisCount = static_cast<uint16_t>(axes_);
  d.FirstAxis = 0;
  d.DeviceInfoWord = 1;
  return 0;
}

int Sdk::AdvGetMotDevMap(PmxDeviceList* DeviceList) { return AdvEnumMotDevices(DeviceList); }

// The simulated board has no separate digital I/O devices.
int Sdk::AdvEnumDioDevices(PmxDeviceList* DeviceList) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceList == nullptr) return errorCode(Reason::NullPointer);
  std::memset(DeviceList, 0, sizeof *DeviceList);
  return 0;
}

int Sdk::AdvGetDioDevMap(PmxDeviceList* DeviceList) { return AdvEnumDioDevices(DeviceList); }

int Sdk::AdvInitFromTpxBuffer(const void* Image) { return AdvInitFromTpxBuffer_MapOnly(Image, 0); }

int Sdk::AdvInitFromTpxBuffer_MapOnly(const void* Image, int) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (Image == nullptr) return errorCode(Reason::NullPointer);
  return 0;
}

// No configuration file was loaded: an empty path.
int Sdk::AdvGetLatestTpxFile(char* Path) {
  if (Path == nullptr) return errorCode(Reason::NullPointer);
  Path[0] = '\0';
  return 0;
}

int Sdk::AdvGetAxisCapability(int Axis, int, int* Value) {
  Lock lk(mu_);
  if (int rc = checkAxis(Axis)) return rc;
  if (Value == nullptr) return errorCode(Reason::NullPointer, Axis);
  *Value = 1;
  return 0;
}

// ---- Debug log ------------------------------------------------------------------------

int Sdk::DlogSetup(int Level, const char* FilePath) {
  if (Level < 0 || Level > 4) return errorCode(Reason::InvalidArgument);
  if (Level > 0 && FilePath == nullptr) return errorCode(Reason::NullPointer);
  Lock lk(mu_);
  dlogLevel_ = Level;
  dlogPath_ = Level > 0 ? std::string(FilePath).substr(0, 259) : std::string();
  return 0;
}

int Sdk::DlogGetCurLevel(int* Level) {
  if (Level == nullptr) return errorCode(Reason::NullPointer);
  Lock lk(mu_);
  *Level = dlogLevel_;
  return 0;
}

// Path is the host's 260-character path buffer.
int Sdk::DlogGetCurFilePath(char* Path) {
  Lock lk(mu_);
  return copyText(dlogPath_.c_str(), Path, 260);
}

// ---- Errors ---------------------------------------------------------------------------

int Sdk::ErrGetLastCode(int* Code) {
  if (Code == nullptr) return errorCode(Reason::NullPointer);
  *Code = lastCode_.load(std::memory_order_relaxed);
  return 0;
}

int16_t Sdk::ErrParseAxis(int ErrorCode) { return parseAxis(ErrorCode); }
int16_t Sdk::ErrParseReason(int ErrorCode) { return parseReason(ErrorCode); }

int Sdk::ErrGetString(int ErrorCode, char* Buffer, int BufferLen) {
  const char* text = reasonText(ErrorCode);
  return copyText(text != nullptr ? text : "Unknown error", Buffer, BufferLen);
}

int Sdk::ErrShowLast(void*) {
  int skip = 0;
  {
    Lock lk(mu_);
    skip = skipShow_;
  }
  if (skip != 0) return 0;
  const int code = lastCode_.load(std::memory_order_relaxed);
  const char* text = reasonText(code);
  char line[128];
  std::snprintf(line, sizeof line, "%s (%d)", text != nullptr ? text : "Unknown error", code);
  axHostMessageBox(line, "PmxSDK", 0);
  return 0;
}

int Sdk::ErrSetSkipShowMessage(int IsSkip) {
  Lock lk(mu_);
  skipShow_ = IsSkip != 0;
  return 0;
}

int Sdk::ErrGetSkipShowMessage(int* IsSkip) {
  if (IsSkip == nullptr) return errorCode(Reason::NullPointer);
  Lock lk(mu_);
  *IsSkip = skipShow_;
  return 0;
}

int Sdk::ErrSetEnableAutoMessage(int IsEnable) {
  Lock lk(mu_);
  autoMessage_ = IsEnable != 0;
  return 0;
}

int Sdk::ErrGetEnableAutoMessage(int* IsEnabled) {
  if (IsEnabled == nullptr) return errorCode(Reason::NullPointer);
  Lock lk(mu_);
  *IsEnabled = autoMessage_;
  return 0;
}

// ---- Utilities ------------------------------------------------------------------------

int Sdk::UtlProcessWndMsgS(void*, int) {
  axHostPumpMessages(0);
  return 0;
}

int Sdk::UtlProcessWndMsgM(void*, int, int) {
  axHostPumpMessages(1);
  return 0;
}

int Sdk::UtlDelayMicroSec(int MicroSeconds) {
  if (MicroSeconds < 0) return errorCode(Reason::InvalidArgument);
  {
    Lock lk(mu_);
    if (virtual_) {
      clock_.advance(MicroSeconds / 1e6);
      clockOwed_ = true;
      sync();
      return 0;
    }
  }
  axHostSleep(static_cast<unsigned>((MicroSeconds + 999) / 1000));
  return 0;
}

int Sdk::UtlReadUserTable(int Offset, int Count, int* Data) {
  if (Data == nullptr) return errorCode(Reason::NullPointer);
  if (Offset < 0 || Count < 1 || Offset > kUserTable - Count) return errorCode(Reason::InvalidArgument);
  Lock lk(mu_);
  std::copy_n(userTable_ + Offset, Count, Data);
  return 0;
}

int Sdk::UtlWriteUserTable(int Offset, int Count, const int* Data) {
  if (Data == nullptr) return errorCode(Reason::NullPointer);
  if (Offset < 0 || Count < 1 || Offset > kUserTable - Count) return errorCode(Reason::InvalidArgument);
  Lock lk(mu_);
  std::copy_n(Data, Count, userTable_ + Offset);
  return 0;
}

}  // namespace pmxsim
