// General and device calls, status reads and utilities.
#include "PmxSdkParts.h"

#include <fstream>

namespace pmxsim {

namespace {

// CmMotionState texts, for pmxStGetMstString.
constexpr const char* kMotionStateText[17] = {
    "Stop",         "Wait DR",       "Wait STA",         "Wait INSYNC",     "Wait OTHER",
    "Wait ERC",     "Wait DIR",      "Reserved1",        "Wait PLSR",       "In RVSSPD",
    "In IniSpeed",  "In Acceleration", "In Workspeed",   "In Deceleration", "Wait INP",
    "Reserved2",    "In Homming"};

}  // namespace

// ---- General ------------------------------------------------------------------------

int Sdk::GnDeviceLoad(int, int* NumDevices) {
  // The null check comes before the lock, so a null out-pointer fails whether or not the device is
  // loaded.
  if (NumDevices == nullptr) return errorCode(Reason::NullPointer);
  Lock lk = enter();
  // Only the first load resets the device. Loading again keeps its state and reports the board
  // count again.
  if (!loaded_) {
    resetDevice();
    loaded_ = true;
  }
  *NumDevices = static_cast<int>(boards_.size());
  return 0;
}

int Sdk::GnDeviceUnload() {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  // lk is passed in, so the interrupt thread is stopped by a call that holds this lock. The
  // handler and its data are cleared only after that.
  stopIntThread(lk);
  intEnabled_ = false;
  handler_ = nullptr;
  handlerData_ = nullptr;
  eng_.reset();
  // loaded_ becomes false only after the engine is reset.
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
  // The interrupt masks survive a reset; the rest of the configuration
  // goes back to its defaults.
  std::vector<int> masks;
  // Every axis record's event mask is saved before resetDevice and written back to the same record
  // afterwards. This is how masks survive while all other settings return to their defaults.
  for (int a = 0; a < motioncfg::AxisRecordCount; ++a) masks.push_back(record(a).EventMask());
  resetDevice();
  for (int a = 0; a < motioncfg::AxisRecordCount; ++a) record(a).setEventMask(masks[static_cast<std::size_t>(a)]);
  applyImage(-1);
  return 0;
}

int Sdk::GnInitFromFile(const char* FilePath) { return GnInitFromFile_MapOnly(FilePath, 0); }

int Sdk::GnInitFromFile_MapOnly(const char* FilePath, int) {
  if (FilePath == nullptr) return errorCode(Reason::NullPointer);
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  // The file is only opened, to prove it is readable. Nothing is read from it, and the second
  // argument of the MapOnly form is ignored, so success means only that the open worked.
  std::ifstream f(FilePath, std::ios::binary);
  if (!f) return errorCode(Reason::FileError);
  return 0;
}

int Sdk::GnSetServoOn(int Axis, int Enable) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // The engine's result is turned into a code for this axis. endFaultedPulser runs even when that
  // code is an error, and the code is returned afterwards.
  const int rc = motionCode(eng_->setServo(Axis, Enable != 0), Axis);
  endFaultedPulser(Axis);
  return rc;
}

int Sdk::GnGetServoOn(int Axis, int* IsEnabled) {
  return readAxis(Axis, IsEnabled, [&](const AxisCfg&) { return eng_->status(Axis).servoOn ? 1 : 0; });
}

int Sdk::GnSetAlarmRes(int Axis, int IsReset) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // The flag is stored as given. Only a nonzero value clears the engine alarm; zero does not raise
  // one.
  axis_[static_cast<std::size_t>(Axis)].alarmRes = IsReset != 0;
  if (IsReset != 0) eng_->setAlarm(Axis, false);
  return 0;
}

int Sdk::GnGetAlarmRes(int Axis, int* IsReset) {
  return readAxis(Axis, IsReset, [&](const AxisCfg& a) { return a.alarmRes; });
}

int Sdk::GnSetEmergency(int IsEnable, int) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  emergency_ = IsEnable != 0;
  // Each of the axes_ axes receives the same state. The second argument of the call is ignored.
  for (int a = 0; a < axes_; ++a) {
    eng_->setEmergency(a, emergency_ != 0);
    endFaultedPulser(a);
  }
  return 0;
}

int Sdk::GnGetEmergency(int* IsEnabled) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  // Unlike GnDeviceIsLoaded, this read fails with NotLoaded before it checks the pointer.
  if (IsEnabled == nullptr) return errorCode(Reason::NullPointer);
  *IsEnabled = emergency_;
  return 0;
}

// ---- Status ---------------------------------------------------------------------------

// Source 0 command, 1 feedback, 2 their difference, in pulses.
bool Sdk::countOf(int axis, int source, int64_t& v) const {
  switch (source) {
    case 0: v = eng_->commandPosition(axis); return true;
    case 1: v = eng_->feedbackPosition(axis); return true;
    // Source 2 is command minus feedback: a command of 1000 and feedback of 990 give 10.
    case 2: v = eng_->commandPosition(axis) - eng_->feedbackPosition(axis); return true;
    default: return false;
  }
}

int Sdk::StSetCount(int Axis, int Target, int Count) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  switch (Target) {
    case 0: return motionCode(eng_->setCommandPosition(Axis, Count), Axis);
    case 1: return motionCode(eng_->setFeedbackPosition(Axis, Count), Axis);
    // Any Target other than 0 (command) or 1 (feedback) is rejected.
    default: return errorCode(Reason::InvalidArgument, Axis);
  }
}

int Sdk::StGetCount(int Axis, int Source, int* Count) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Count == nullptr) return errorCode(Reason::NullPointer, Axis);
  int64_t v = 0;
  if (!countOf(Axis, Source, v)) return errorCode(Reason::InvalidArgument, Axis);
  *Count = static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  return 0;
}

int Sdk::StSetPosition(int Axis, int Target, double Position) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  bool ok = false;
  // Position is converted before Target is checked. Either a bad position or a bad target gives
  // InvalidArgument for this axis.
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
  if (!countOf(Axis, Source, v)) return errorCode(Reason::InvalidArgument, Axis);
  *Position = static_cast<double>(v) / axis_[static_cast<std::size_t>(Axis)].unitDist;
  return 0;
}

int Sdk::StGetSpeed(int Axis, int Source, double* Speed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Speed == nullptr) return errorCode(Reason::NullPointer, Axis);
  // Source must be 0 or 1, but both read the same engine speed.
  if (Source < 0 || Source > 1) return errorCode(Reason::InvalidArgument, Axis);
  *Speed = eng_->speed(Axis) / axis_[static_cast<std::size_t>(Axis)].unitSpeed;
  return 0;
}

int Sdk::StReadMotionState(int Axis, int* MotStates) {
  return readAxis(Axis, MotStates, [&](const AxisCfg&) { return motionState(Axis); });
}

int Sdk::StReadMioStatuses(int Axis, int* MioStates) {
  return readAxis(Axis, MioStates, [&](const AxisCfg&) { return mioStatus(Axis); });
}

int Sdk::StGetMstString(int MstCode, char* Buffer, int BufferLen) {
  // Codes 0 to 16 index the table. Any other code gets "Unknown state" rather than an error; the
  // return value comes from copyText.
  const char* text = (MstCode >= 0 && MstCode <= 16) ? kMotionStateText[MstCode] : "Unknown state";
  return copyText(text, Buffer, BufferLen);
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
      // On the virtual clock no time passes for real. 2500 microseconds advance the clock by
      // 0.0025 s, then sync runs with the lock still held.
      clock_.advance(MicroSeconds / 1e6);
      clockOwed_ = true;
      sync();
      return 0;
    }
  }
  // The lock is released before sleeping. The real sleep is rounded up to whole milliseconds: 2500
  // gives 3, 1 gives 1, and 0 gives 0.
  axHostSleep(static_cast<unsigned>((MicroSeconds + 999) / 1000));
  return 0;
}

int Sdk::UtlReadUserTable(int Offset, int Count, int* Data) {
  if (Data == nullptr) return errorCode(Reason::NullPointer);
  // Writing the check as Offset > kUserTable - Count keeps Offset + Count from overflowing. The
  // range from Offset to Offset + Count must fit in the table, and Count must be at least 1.
  if (Offset < 0 || Count < 1 || Offset > kUserTable - Count) return errorCode(Reason::InvalidArgument);
  Lock lk(mu_);
  std::copy_n(userTable_ + Offset, Count, Data);
  return 0;
}

int Sdk::UtlWriteUserTable(int Offset, int Count, const int* Data) {
  if (Data == nullptr) return errorCode(Reason::NullPointer);
  // The bounds rule is the same as for the read, so a range that can be read can also be written.
  if (Offset < 0 || Count < 1 || Offset > kUserTable - Count) return errorCode(Reason::InvalidArgument);
  Lock lk(mu_);
  std::copy_n(Data, Count, userTable_ + Offset);
  return 0;
}

}  // namespace pmxsim
