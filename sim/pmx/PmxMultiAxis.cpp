// Motion of several axes started together.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Multiple axes --------------------------------------------------------------------

int Sdk::MxMoveStart(int NumAxes, const int* AxisList, const double* DistList) {
  Lock lk = enter();
  // The only difference from MxMoveToStart is the last flag, false here and true there.
  return startGroup(NumAxes, AxisList, DistList, false);
}

int Sdk::MxMove(int NumAxes, const int* AxisList, const double* DistList, int IsBlocking) {
  // The start's lock is released when it returns, before the wait.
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
  // The axis list is checked and turned into a mask before DirList is read.
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  if (DirList == nullptr) return errorCode(Reason::NullPointer);
  // Axes, directions and profiles are copied into values the closure captures, so it holds no
  // pointer into the caller's arrays.
  std::vector<int> axes(AxisList, AxisList + NumAxes);
  std::vector<Direction> dirs;
  AxisProfiles profiles;
  for (int i = 0; i < NumAxes; ++i) {
    // A zero direction is minus; any other value is plus.
    dirs.push_back(DirList[i] == 0 ? Direction::Minus : Direction::Plus);
    profiles.emplace_back(AxisList[i], axisProfile(AxisList[i]));
  }
  return submit(mask, AxisList[0], [=](MotionEngine& e) {
    // The profiles are set before the start, and a failure there returns without starting the
    // group.
    if (MotionError err = setProfiles(e, profiles); err != MotionError::None) return err;
    return e.startGroupVelocity(axes, dirs);
  });
}

int Sdk::MxStop(int NumAxes, const int* AxisList, int IsWaitComplete, int IsBlocking) {
  {
    Lock lk = enter();
    uint64_t mask = 0;
    if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
    // Each listed axis also drops a pulser move or an external-switch wait.
    for (int a = 0; a < 64; ++a)
      if (mask >> a & 1) endPulser(a);
    // Lists running on these axes are ended before the stop so they queue no further item.
    endListsOn(mask);
    // A failure of the group stop is reported against the first listed axis.
    if (int rc = motionCode(eng_->stopGroup(mask, false), AxisList[0])) return rc;
  }
  // The wait runs after the block, with the lock released.
  return IsWaitComplete != 0 ? MxWaitDone(NumAxes, AxisList, IsBlocking) : 0;
}

int Sdk::MxStopEmg(int NumAxes, const int* AxisList) {
  Lock lk = enter();
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  for (int a = 0; a < 64; ++a)
    if (mask >> a & 1) endPulser(a);
  endListsOn(mask);
  // true asks the engine for an emergency stop instead of a normal one.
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
    // The mask is rebuilt on every check, so an invalid list fails the wait with its error code.
    if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
    done = eng_->allDone(mask);
    return 0;
  });
}

}  // namespace pmxsim
