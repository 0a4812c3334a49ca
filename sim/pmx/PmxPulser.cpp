// Manual pulse generator, master/slave coupling and external-switch moves.
//
// A pulser move (home, unlimited, relative, absolute) makes the axis take
// the pulses fed to its PA/PB input (pmxsimPulserFeed) times gain / divide,
// negated when the input is inverted, from its start until a stop; relative
// and absolute pulser moves end at their distance or position. Gain, divide
// and inversion are what PlsrSetGain and PlsrSetInMode stored (1 / 1 and
// not inverted before). With the servo off, an alarm or the emergency stop
// a pulser move starts no more than any other move, and each of them ends a
// running one as an error stop.
//
// The master of a slave is the other axis of its pair: axes 0 and 1, 2 and
// 3, and so on. A registered slave standing still follows its master's
// command position at each step of the clock, negated when inverse, at most
// its maximum speed.
//
// An external-switch move waits in motion state 1 ("Wait DR", not done)
// until the axis's DR input rises (pmxsimSetDrInput), then runs as the
// relative, absolute or velocity (plus) move it was; a stop ends the wait.
#include "PmxSdkParts.h"

namespace pmxsim {

namespace {

double storedValue(const std::map<std::string, std::map<std::vector<int64_t>, std::vector<double>>>& store,
                   const char* pair, int axis, std::size_t index, double fallback) {
  const auto p = store.find(pair);
  if (p == store.end()) return fallback;
  const auto v = p->second.find({axis});
  if (v == p->second.end() || index >= v->second.size()) return fallback;
  return v->second[index];
}

}  // namespace

int Sdk::startPulser(int axis, int mode, double target) {
  Lock lk = enter();
  if (int rc = checkAxis(axis)) return rc;
  int64_t goal = 0;
  if (mode >= 2) {
    bool ok = false;
    goal = toPulses(axis, target, ok);
    if (!ok) return errorCode(Reason::InvalidArgument, axis);
    if (mode == 2) goal += eng_->commandPosition(axis);
  }
  if (int rc = pulserRefusal(axis)) return rc;
  AxisCfg& a = axis_[static_cast<std::size_t>(axis)];
  a.pulser = true;
  a.pulserMode = mode;
  a.pulserGoal = goal;
  return 0;
}

void Sdk::endPulser(int axis) {
  // A stop also ends an external-switch move still waiting for its input.
  if (axis >= 0 && axis < static_cast<int>(axis_.size())) {
    axis_[static_cast<std::size_t>(axis)].pulser = false;
    axis_[static_cast<std::size_t>(axis)].exWaiting = false;
  }
}

// What the drive says to a start, in the order the engine checks it for
// every other move: the emergency stop, an alarm, the servo off; 0 when it
// may run.
int Sdk::pulserRefusal(int axis) const {
  const auto s = eng_->status(axis);
  if (s.emergency || emergency_) return motionCode(MotionError::Emergency, axis);
  if (s.alarm) return motionCode(MotionError::Alarm, axis);
  if (!s.servoOn) return motionCode(MotionError::ServoOff, axis);
  return 0;
}

// As the engine ends any other move the drive stops: the error status tells
// why, no event is raised.
void Sdk::endFaultedPulser(int axis) {
  AxisCfg& a = axis_[static_cast<std::size_t>(axis)];
  if (!a.pulser) return;
  if (const int rc = pulserRefusal(axis)) {
    a.pulser = false;
    a.errorStatus = rc;
  }
}

int Sdk::startSwitchWait(int axis, int mode, double value) {
  Lock lk = enter();
  if (int rc = checkAxis(axis)) return rc;
  if (!eng_->isDone(axis)) return errorCode(Reason::Busy, axis);
  AxisCfg& a = axis_[static_cast<std::size_t>(axis)];
  a.exWaiting = true;
  a.exMode = mode;
  a.exValue = value;
  return 0;
}

int Sdk::ExVMoveStart(int Axis) { return startSwitchWait(Axis, 2, 0.0); }

int Sdk::ExMoveStart(int Axis, double Distance) { return startSwitchWait(Axis, 0, Distance); }

int Sdk::ExMoveToStart(int Axis, double Position) { return startSwitchWait(Axis, 1, Position); }

int Sdk::setDrInput(int axis, bool on) {
  int mode = 0;
  double value = 0;
  {
    Lock lk = enter();
    if (!loaded_ || checkAxis(axis) != 0) return -1;
    AxisCfg& a = axis_[static_cast<std::size_t>(axis)];
    const bool rise = on && !a.drInput;
    if (on != a.drInput) {
      raise(axis, kEventDrInput);
      flushRaised();
    }
    a.drInput = on;
    if (!rise || !a.exWaiting) return 0;
    a.exWaiting = false;
    mode = a.exMode;
    value = a.exValue;
  }
  if (mode == 2) return SxVMoveStart(axis, 1) == 0 ? 0 : -1;
  const int rc = mode == 1 ? SxMoveToStart(axis, value) : SxMoveStart(axis, value);
  return rc == 0 ? 0 : -1;
}

int Sdk::PlsrHomeMoveStart(int Channel, int HomeType) {
  if (HomeType < 0 || HomeType > 1) {
    Lock lk = enter();
    if (int rc = checkAxis(Channel)) return rc;
    return errorCode(Reason::InvalidArgument, Channel);
  }
  return startPulser(Channel, 0, 0.0);
}

int Sdk::PlsrVMoveStart(int Channel) { return startPulser(Channel, 1, 0.0); }

int Sdk::PlsrMoveStart(int Channel, double Distance) { return startPulser(Channel, 2, Distance); }

int Sdk::PlsrMoveToStart(int Channel, double Position) { return startPulser(Channel, 3, Position); }

int Sdk::PlsrIsActive(int Channel, int* IsActive) {
  return readAxis(Channel, IsActive, [&](const AxisCfg& a) { return a.pulser ? 1 : 0; });
}

int Sdk::pulserFeed(int axis, long long pulses) {
  Lock lk = enter();
  if (!loaded_ || checkAxis(axis) != 0) return -1;
  AxisCfg& a = axis_[static_cast<std::size_t>(axis)];
  if (!a.pulser || pulses == 0) return 0;
  const double gain = storedValue(store_, "Plsr?Gain", axis, 0, 1.0);
  const double div = storedValue(store_, "Plsr?Gain", axis, 1, 1.0);
  const bool inverse = storedValue(store_, "Plsr?InMode", axis, 1, 0.0) != 0.0;
  if (div <= 0.0) return 0;
  int64_t delta = static_cast<int64_t>(static_cast<double>(pulses) * gain / div);
  if (inverse) delta = -delta;
  const int64_t from = eng_->commandPosition(axis);
  int64_t to = from + delta;
  if (a.pulserMode >= 2) {
    // Never past the goal; reaching it ends the move.
    const int64_t before = a.pulserGoal - from, after = a.pulserGoal - to;
    if (after == 0 || (before > 0 && after < 0) || (before < 0 && after > 0) || before == 0) {
      to = a.pulserGoal;
      a.pulser = false;
    }
  }
  eng_->setPosition(axis, to);
  return 0;
}

int Sdk::masterOf(int slave) const {
  const int master = slave ^ 1;
  return master < axes_ ? master : -1;
}

int Sdk::MsRegisterSlave(int Axis, double MaxSpeed, int IsInverse) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  const int master = masterOf(Axis);
  if (master < 0 || !(MaxSpeed > 0.0)) return errorCode(Reason::InvalidArgument, Axis);
  AxisCfg& a = axis_[static_cast<std::size_t>(Axis)];
  a.slave = true;
  a.slaveInverse = IsInverse != 0 ? 1 : 0;
  a.slaveMaxSpeed = MaxSpeed;
  a.masterLast = eng_->commandPosition(master);
  return 0;
}

int Sdk::MsUnregisterSlave(int Axis) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  axis_[static_cast<std::size_t>(Axis)].slave = false;
  return 0;
}

int Sdk::MsCheckSlaveState(int SlaveAxis, int* SlaveState) {
  return readAxis(SlaveAxis, SlaveState, [&](const AxisCfg& a) { return a.slave ? 1 : 0; });
}

int Sdk::MsGetMasterAxis(int SlaveAxis, int* MasterAxis) {
  return readAxis(SlaveAxis, MasterAxis, [&](const AxisCfg&) { return masterOf(SlaveAxis); });
}

void Sdk::followMasters(double dt) {
  for (int s = 0; s < static_cast<int>(axis_.size()); ++s) {
    AxisCfg& a = axis_[static_cast<std::size_t>(s)];
    if (!a.slave) continue;
    const int m = masterOf(s);
    if (m < 0) continue;
    const int64_t now = eng_->commandPosition(m);
    int64_t delta = now - a.masterLast;
    a.masterLast = now;
    if (delta == 0 || !eng_->isDone(s)) continue;
    const double step = a.slaveMaxSpeed * a.unitSpeed * dt;
    if (step < static_cast<double>(delta < 0 ? -delta : delta))
      delta = static_cast<int64_t>(delta < 0 ? -step : step);
    if (a.slaveInverse) delta = -delta;
    eng_->setPosition(s, eng_->commandPosition(s) + delta);
  }
}

}  // namespace pmxsim
