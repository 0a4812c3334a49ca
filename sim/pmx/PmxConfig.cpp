// Unit factors, speed patterns and soft limits of an axis.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Configuration ------------------------------------------------------------------

int Sdk::CfgSetUnitDist(int Axis, double UnitDist) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!finite(UnitDist) || UnitDist == 0.0) return errorCode(Reason::InvalidArgument, Axis);
  axis_[static_cast<std::size_t>(Axis)].unitDist = UnitDist;
  return 0;
}

int Sdk::CfgGetUnitDist(int Axis, double* UnitDist) {
  return readAxis(Axis, UnitDist, [&](const AxisCfg& a) { return a.unitDist; });
}

int Sdk::CfgSetUnitSpeed(int Axis, double UnitSpeed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!finite(UnitSpeed) || UnitSpeed <= 0.0) return errorCode(Reason::InvalidArgument, Axis);
  axis_[static_cast<std::size_t>(Axis)].unitSpeed = UnitSpeed;
  return 0;
}

int Sdk::CfgGetUnitSpeed(int Axis, double* UnitSpeed) {
  return readAxis(Axis, UnitSpeed, [&](const AxisCfg& a) { return a.unitSpeed; });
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
  // Mode -1 keeps the axis's current mode.
  if (SpeedMode == -1) SpeedMode = axis_[static_cast<std::size_t>(Axis)].speedMode;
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
  // A null output is skipped: callers read only the values they need.
  const auto& a = axis_[static_cast<std::size_t>(Axis)];
  if (SpeedMode) *SpeedMode = a.speedMode;
  if (WorkSpeed) *WorkSpeed = a.work;
  if (Accel) *Accel = a.acc;
  if (Decel) *Decel = a.dec;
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

}  // namespace pmxsim
