// Home search.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Home search ----------------------------------------------------------------------

int Sdk::HomeMoveStart(int Axis, int Direction) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Direction 0 searches in the minus direction; any other value searches plus.
  return motionCode(eng_->startHome(Axis, Direction == 0 ? Direction::Minus : Direction::Plus), Axis);
}

int Sdk::HomeMove(int Axis, int Direction, int IsBlocking) {
  // If the start fails, its code is returned without waiting. Otherwise the start call's lock is
  // already released when HomeWaitDone begins.
  if (int rc = HomeMoveStart(Axis, Direction)) return rc;
  return HomeWaitDone(Axis, IsBlocking);
}

int Sdk::HomeMoveAllStart(int NumAxes, const int* AxisList, const int* DirList) {
  Lock lk = enter();
  uint64_t mask = 0;
  // The axis list and NumAxes are checked before DirList is tested for null.
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  if (DirList == nullptr) return errorCode(Reason::NullPointer);
  // Axes start in list order. The first failure returns at once, and axes already started keep
  // searching.
  for (int i = 0; i < NumAxes; ++i) {
    const auto dir = DirList[i] == 0 ? Direction::Minus : Direction::Plus;
    if (int rc = motionCode(eng_->startHome(AxisList[i], dir), AxisList[i])) return rc;
  }
  return 0;
}

int Sdk::HomeMoveAll(int NumAxes, const int* AxisList, const int* DirList, int IsBlocking) {
  if (int rc = HomeMoveAllStart(NumAxes, AxisList, DirList)) return rc;
  std::vector<int> axes(AxisList, AxisList + NumAxes);
  // The wait ends when none of the listed axes is still Searching, whatever the outcome of each
  // search.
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
    // The axis is rechecked on every poll, so an error here ends the wait with that code.
    if (int rc = checkAxis(Axis)) return rc;
    done = eng_->homeState(Axis) != HomeState::Searching;
    return 0;
  });
}

}  // namespace pmxsim
