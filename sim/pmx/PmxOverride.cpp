// Changes of speed and target while a motion runs.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Override -------------------------------------------------------------------------

int Sdk::OverrideSpeedSet(int Axis) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // The axis's current work speed from axisProfile becomes the speed of the motion already
  // running.
  return motionCode(eng_->overrideSpeed(Axis, axisProfile(Axis).workSpeed), Axis);
}

int Sdk::OverrideSpeedSetAll(int NumAxes, const int* AxisList) {
  Lock lk = enter();
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  // Axes are overridden in list order. The first failure returns, and earlier axes keep their new
  // speed.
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
  // ok is false when the distance can't be turned into pulses.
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
  // The stored target, in user units, follows the new position only when the override is accepted.
  if (e == MotionError::None) axis_[static_cast<std::size_t>(Axis)].target = NewPosition;
  return motionCode(e, Axis);
}

}  // namespace pmxsim
