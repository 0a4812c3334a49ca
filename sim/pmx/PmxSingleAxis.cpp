// Single-axis motion.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Single axis ----------------------------------------------------------------------

int Sdk::SxSetSpeedRatio(int Axis, int SpeedMode, double VelRatio, double AccRatio, double DecRatio) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Mode -1 keeps the axis's current ratio mode.
  if (SpeedMode == -1) SpeedMode = axis_[static_cast<std::size_t>(Axis)].ratioMode;
  // Accepts modes 0 to 2 and finite ratios above zero. On any rejection the axis keeps all four
  // old values, since nothing is written before this check.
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
  // A null output is skipped: callers read only the values they need.
  const auto& a = axis_[static_cast<std::size_t>(Axis)];
  if (SpeedMode) *SpeedMode = a.ratioMode;
  if (VelRatio) *VelRatio = a.velRatio;
  if (AccRatio) *AccRatio = a.accRatio;
  if (DecRatio) *DecRatio = a.decRatio;
  return 0;
}

// The third argument is false here and true in SxMoveToStart; that is the only difference between
// a distance move and a position move.
int Sdk::SxMoveStart(int Axis, double Distance) {
  Lock lk = enter();
  return startSingle(Axis, Distance, false);
}

// SxMoveStart's lock is released when it returns, so the wait runs without it. A start error is
// returned without waiting.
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
  // Taken now and captured by value in the submitted step, so later speed changes do not reach
  // this move. Dir 0 runs minus; any other value runs plus.
  const SpeedProfile prof = axisProfile(Axis);
  return submit(1ull << Axis, Axis, [=](MotionEngine& e) {
    MotionError err = e.setProfile(Axis, prof);
    if (err != MotionError::None) return err;
    return e.moveVelocity(Axis, Dir == 0 ? Direction::Minus : Direction::Plus);
  });
}

// The lock is dropped at the end of this block, before any waiting. The pulser move and any list
// on this axis are ended before the engine stop, in that order.
int Sdk::SxStop(int Axis, int IsWaitComplete, int IsBlocking) {
  {
    Lock lk = enter();
    if (int rc = checkAxis(Axis)) return rc;
    endPulser(Axis);
    endListsOn(1ull << Axis);
    if (int rc = motionCode(eng_->stop(Axis), Axis)) return rc;
  }
  return IsWaitComplete != 0 ? SxWaitDone(Axis, IsBlocking) : 0;
}

int Sdk::SxStopEmg(int Axis) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  endPulser(Axis);
  endListsOn(1ull << Axis);
  return motionCode(eng_->emergencyStop(Axis), Axis);
}

// Reports 0 while an external-switch move still waits for its DR input, whereas SxWaitDone asks
// only the engine.
int Sdk::SxIsDone(int Axis, int* IsDone) {
  return readAxis(Axis, IsDone, [&](const AxisCfg& a) { return eng_->isDone(Axis) && !a.exWaiting ? 1 : 0; });
}

int Sdk::SxWaitDone(int Axis, int IsBlocking) {
  return waitFor(IsBlocking, [&](bool& done) {
    if (int rc = checkAxis(Axis)) return rc;
    done = eng_->isDone(Axis);
    return 0;
  });
}

// Returns the stored target setting of the axis, with no engine query.
int Sdk::SxGetTargetPos(int Axis, double* Position) {
  return readAxis(Axis, Position, [&](const AxisCfg& a) { return a.target; });
}

}  // namespace pmxsim
