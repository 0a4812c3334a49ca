// Home search.
#include "PmxSdkParts.h"

namespace pmxsim {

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
  return readAxis(Axis, PosClrMode, [&](const AxisCfg& a) { return a.homeClr; });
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
  return readAxis(Axis, IsSuccess, [&](const AxisCfg&) { return eng_->homeSuccess(Axis) ? 1 : 0; });
}

int Sdk::HomeSetSuccess(int Axis, int IsSuccess) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  return motionCode(eng_->setHomeSuccess(Axis, IsSuccess != 0), Axis);
}

int Sdk::HomeIsBusy(int Axis, int* IsBusy) {
  return readAxis(Axis, IsBusy, [&](const AxisCfg&) { return eng_->homeState(Axis) == HomeState::Searching ? 1 : 0; });
}

int Sdk::HomeWaitDone(int Axis, int IsBlocking) {
  return waitFor(IsBlocking, [&](bool& done) {
    if (int rc = checkAxis(Axis)) return rc;
    done = eng_->homeState(Axis) != HomeState::Searching;
    return 0;
  });
}

}  // namespace pmxsim
