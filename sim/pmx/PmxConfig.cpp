// The settings kept in the configuration image: unit factors, speeds, soft
// limits, home settings, machine-I/O properties, modes, filters, end-limit
// overrides, the interrupt masks, the SDK-wide settings, the installed
// boards and the image taken whole from the program.
#include "PmxConfigImage.h"
#include "PmxDebugLog.h"
#include "PmxSdkParts.h"

namespace pmxsim {

using motioncfg::PciAxisRecord;

namespace {
// A unit factor as the engine may use it: never 0 or non-finite, whatever
// an image brought.
double usableFactor(double v) { return std::isfinite(v) && v != 0.0 ? v : 1.0; }

// The escape distance in whole pulses, false when refused. It is a length
// (the search gives its direction), so it is judged as the user gives it: a
// negative one is refused whatever the unit distance's sign, and a negative
// unit distance turns no escape into a refused one.
bool escapePulses(double escape, double unitDist, int32_t& pulses) {
  // The count is truncated toward zero from the magnitude: escape 2.5 with unit distance 100 gives
  // 250. The product is formed before the checks, so they judge both the input and the result.
  const double p = std::trunc(std::fabs(escape * unitDist));
  // Refused: a non-finite or negative escape, or a count that is non-finite or above INT32_MAX.
  if (!std::isfinite(escape) || escape < 0 || !std::isfinite(p) || p > INT32_MAX) return false;
  pulses = static_cast<int32_t>(p);
  return true;
}
}  // namespace

// Copies the image record of one axis, or of every axis for a negative argument, into AxisCfg,
// then passes on what the engine can take. A setting the engine cannot use stays in AxisCfg and
// the image, and the engine keeps its previous value. Every setter below writes the image and then
// calls this, so the image is the source the engine settings are rebuilt from.
void Sdk::applyImage(int axis) {
  const int first = axis < 0 ? 0 : axis;
  const int last = axis < 0 ? axes_ - 1 : axis;
  // A single axis at or beyond axes_ fails the a < axes_ test, so nothing is applied.
  for (int a = first; a <= last && a < axes_; ++a) {
    const PciAxisRecord r = record(a);
    AxisCfg& c = axis_[static_cast<std::size_t>(a)];
    // A zero or non-finite factor from the image becomes 1, so later conversions never divide by
    // zero.
    c.unitDist = usableFactor(r.UnitDistance());
    c.unitSpeed = usableFactor(r.UnitSpeed());
    c.maxPps = r.MaxPPS();
    c.speedMode = r.SpeedMode();
    c.work = r.Velocity();
    c.acc = r.Accel();
    c.dec = r.Decel();
    c.iniSpeed = r.InitialSpeed();
    c.homeMode = r.HomeMode();
    c.homeEz = r.HomeEzCount();
    c.homeEsc = r.HomeEscDist();
    c.homeOffset = r.HomeOffset();
    c.homeClr = r.HomePosClrMode();
    c.homeSpeedMode = r.HomeSpeedMode();
    c.homeVel = r.HomeVelocity();
    c.homeAcc = r.HomeAccel();
    c.homeDec = r.HomeDecel();
    c.homeRev = r.HomeRevVelocity();
    c.softEnable = r.SoftLimitEnable() != 0;
    c.softN = r.SoftLimitNeg();
    c.softP = r.SoftLimitPos();
    // Only the low 19 event bits are kept, as IntSetMask also does.
    c.intMask = r.EventMask() & 0x7FFFF;

    // What the engine can take of it; settings it cannot carry out stay in
    // the image only.
    bool okN = false, okP = false;
    const int64_t n = toPulses(a, c.softN, okN), p = toPulses(a, c.softP, okP);
    // Soft limits reach the engine only when both convert and, if enabled, the negative one is not
    // above the positive one.
    if (okN && okP && (!c.softEnable || n <= p)) eng_->setSoftLimits(a, {c.softEnable != 0, n, p});
    // Starting from the engine's current home configuration keeps any field that is not set below.
    auto home = eng_->homeConfig(a);
    bool okO = false;
    int32_t esc = 0;
    const int64_t off = toPulses(a, c.homeOffset, okO);
    // Mode, index count, escape and offset are applied together or not at all. The clear mode is
    // judged separately below.
    if (c.homeMode >= 0 && c.homeMode < axiora::sim::kBoardHomeModeCount && c.homeEz >= 0 &&
        c.homeEz <= axiora::sim::kMaxEzCount && escapePulses(c.homeEsc, c.unitDist, esc) && okO) {
      axiora::sim::setBoardHomeMode(home, c.homeMode);
      home.ezCount = c.homeEz;
      home.escDist = esc;
      home.offset = off;
    }
    if (c.homeClr >= 0 && c.homeClr < axiora::sim::kPosClearModes)
      home.clearMode = static_cast<axiora::sim::PosClearMode>(c.homeClr);
    eng_->setHomeConfig(a, home);
    // These are the same checks HomeSetSpeedPattern makes. Each accepted speed and rate is scaled
    // by the unit speed into pulses/s.
    if (c.homeSpeedMode >= 0 && c.homeSpeedMode <= 2 && finite(c.homeVel) && c.homeVel > 0 && finite(c.homeAcc) &&
        c.homeAcc >= 0 && finite(c.homeDec) && c.homeDec >= 0 && finite(c.homeRev) && c.homeRev >= 0) {
      axiora::sim::HomeSpeed hs;
      hs.shape = shapeOf(c.homeSpeedMode);
      hs.vel = c.homeVel * c.unitSpeed;
      hs.accel = c.homeAcc * c.unitSpeed;
      hs.decel = c.homeDec * c.unitSpeed;
      hs.revVel = c.homeRev * c.unitSpeed;
      // Vini of the slow-down mode: the axis's initial speed.
      if (finite(c.iniSpeed) && c.iniSpeed > 0) hs.slowVel = c.iniSpeed * c.unitSpeed;
      eng_->setHomeSpeed(a, hs);
    }
    // The axis profile is pushed on every pass, built from the settings copied above.
    eng_->setProfile(a, axisProfile(a));
  }
  watchPhases();
  // The debug log is reapplied only when the whole image is taken, not after a change to one axis.
  if (axis < 0) applyDebugLog();
}

// ---- Unit factors, speeds, soft limits ----------------------------------------------

int Sdk::CfgSetUnitDist(int Axis, double UnitDist) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Only zero or non-finite values are refused; a negative unit distance is accepted.
  if (!finite(UnitDist) || UnitDist == 0.0) return errorCode(Reason::InvalidArgument, Axis);
  record(Axis).setUnitDistance(UnitDist);
  applyImage(Axis);
  return 0;
}

int Sdk::CfgGetUnitDist(int Axis, double* UnitDist) {
  // Reads the image value, not the usable factor kept in AxisCfg.
  return readAxis(Axis, UnitDist, [&](const AxisCfg&) { return record(Axis).UnitDistance(); });
}

int Sdk::CfgSetUnitSpeed(int Axis, double UnitSpeed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Unlike the unit distance, the unit speed must be positive.
  if (!finite(UnitSpeed) || UnitSpeed <= 0.0) return errorCode(Reason::InvalidArgument, Axis);
  record(Axis).setUnitSpeed(UnitSpeed);
  applyImage(Axis);
  return 0;
}

int Sdk::CfgGetUnitSpeed(int Axis, double* UnitSpeed) {
  return readAxis(Axis, UnitSpeed, [&](const AxisCfg&) { return record(Axis).UnitSpeed(); });
}

int Sdk::CfgSetInOutRatio(int Axis, double Ratio) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!finite(Ratio) || Ratio <= 0.0) return errorCode(Reason::InvalidArgument, Axis);
  // Stored in the image only. No engine call follows, and applyImage does not read this value.
  record(Axis).setInOutRatio(Ratio);
  return 0;
}

int Sdk::CfgGetInOutRatio(int Axis, double* Ratio) {
  return readAxis(Axis, Ratio, [&](const AxisCfg&) { return record(Axis).InOutRatio(); });
}

int Sdk::CfgSetSpeedRange(int Axis, double MaxPPS) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!finite(MaxPPS) || MaxPPS <= 0.0) return errorCode(Reason::InvalidArgument, Axis);
  record(Axis).setMaxPPS(MaxPPS);
  applyImage(Axis);
  return 0;
}

int Sdk::CfgGetSpeedRange(int Axis, double* MinPPS, double* MaxPPS) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (MinPPS == nullptr || MaxPPS == nullptr) return errorCode(Reason::NullPointer, Axis);
  const double max = record(Axis).MaxPPS();
  *MaxPPS = max;
  *MinPPS = max / 65535.0;
  return 0;
}

int Sdk::CfgSetSpeedPattern(int Axis, int SpeedMode, double WorkSpeed, double Accel, double Decel) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Mode -1 keeps the axis's current mode.
  if (SpeedMode == -1) SpeedMode = record(Axis).SpeedMode();
  // Constant mode (0) accepts any finite rates, zero or negative included. Modes 1 and 2 need
  // positive rates.
  if (SpeedMode < 0 || SpeedMode > 2 || !finite(WorkSpeed) || WorkSpeed <= 0.0 || !finite(Accel) ||
      !finite(Decel) || (SpeedMode != 0 && (Accel <= 0.0 || Decel <= 0.0)))
    return errorCode(Reason::InvalidArgument, Axis);
  const PciAxisRecord r = record(Axis);
  // r is a const handle, yet its setters are called, so they write through it into the image.
  r.setSpeedMode(SpeedMode);
  r.setVelocity(WorkSpeed);
  r.setAccel(Accel);
  r.setDecel(Decel);
  applyImage(Axis);
  return 0;
}

int Sdk::CfgGetSpeedPattern(int Axis, int* SpeedMode, double* WorkSpeed, double* Accel, double* Decel) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // A null output is skipped: callers read only the values they need.
  const PciAxisRecord r = record(Axis);
  if (SpeedMode) *SpeedMode = r.SpeedMode();
  if (WorkSpeed) *WorkSpeed = r.Velocity();
  if (Accel) *Accel = r.Accel();
  if (Decel) *Decel = r.Decel();
  return 0;
}

int Sdk::CfgSetSoftLimit(int Axis, int IsEnable, double LimitN, double LimitP) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  bool okN = false, okP = false;
  const int64_t n = toPulses(Axis, LimitN, okN);
  const int64_t p = toPulses(Axis, LimitP, okP);
  // When the limits are disabled, a negative limit above the positive one is accepted.
  if (!okN || !okP || (IsEnable != 0 && n > p)) return errorCode(Reason::InvalidArgument, Axis);
  // The engine is asked first. If it refuses, its code is returned and the image keeps its old
  // limits.
  if (int rc = motionCode(eng_->setSoftLimits(Axis, {IsEnable != 0, n, p}), Axis)) return rc;
  const PciAxisRecord r = record(Axis);
  r.setSoftLimitEnable(IsEnable != 0);
  r.setSoftLimitNeg(LimitN);
  r.setSoftLimitPos(LimitP);
  applyImage(Axis);
  return 0;
}

int Sdk::CfgGetSoftLimit(int Axis, int* IsEnable, double* LimitN, double* LimitP) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!IsEnable || !LimitN || !LimitP) return errorCode(Reason::NullPointer, Axis);
  const PciAxisRecord r = record(Axis);
  *IsEnable = r.SoftLimitEnable();
  *LimitN = r.SoftLimitNeg();
  *LimitP = r.SoftLimitPos();
  return 0;
}

int Sdk::SxOptSetIniSpeed(int Axis, double IniSpeed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Zero is accepted as an initial speed; a negative or non-finite value is refused.
  if (!finite(IniSpeed) || IniSpeed < 0) return errorCode(Reason::InvalidArgument, Axis);
  record(Axis).setInitialSpeed(IniSpeed);
  applyImage(Axis);
  return 0;
}

int Sdk::SxOptGetIniSpeed(int Axis, double* IniSpeed) {
  return readAxis(Axis, IniSpeed, [&](const AxisCfg&) { return record(Axis).InitialSpeed(); });
}

// ---- Machine I/O, modes, filters, end limits -----------------------------------------

int Sdk::CfgSetMioProperty(int Axis, int PropId, int PropVal) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // setMioProperty decides which property ids and values are valid.
  if (!setMioProperty(record(Axis), PropId, PropVal)) return errorCode(Reason::InvalidArgument, Axis);
  return 0;
}

int Sdk::CfgGetMioProperty(int Axis, int PropId, int* PropVal) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (PropVal == nullptr) return errorCode(Reason::NullPointer, Axis);
  int v = 0;
  if (!getMioProperty(record(Axis), PropId, &v)) return errorCode(Reason::InvalidArgument, Axis);
  *PropVal = v;
  return 0;
}

// Target 0 the encoder inputs, 1 the pulser inputs.
int Sdk::CfgSetFilterAB(int Axis, int Target, int IsEnable) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Target != 0 && Target != 1) return errorCode(Reason::InvalidArgument, Axis);
  const PciAxisRecord r = record(Axis);
  // Any nonzero IsEnable turns the filter on. It is stored in the image only, with no engine call.
  if (Target == 0)
    r.setEncoderFilter(IsEnable != 0);
  else
    r.setPlsrFilter(IsEnable != 0);
  return 0;
}

int Sdk::CfgGetFilterAB(int Channel, int Target, int* IsEnabled) {
  Lock lk = enter();
  if (int rc = checkAxis(Channel)) return rc;
  if (IsEnabled == nullptr) return errorCode(Reason::NullPointer, Channel);
  // The null output is checked before the target, so a bad target with a null pointer reports
  // NullPointer.
  if (Target != 0 && Target != 1) return errorCode(Reason::InvalidArgument, Channel);
  const PciAxisRecord r = record(Channel);
  *IsEnabled = Target == 0 ? r.EncoderFilter() : r.PlsrFilter();
  return 0;
}

int Sdk::CfgSetInMode(int Axis, int InputMode, int IsReverse) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Input modes 0 to 4 and a reverse flag of 0 or 1 are kept in the image only.
  if (InputMode < 0 || InputMode > 4 || IsReverse < 0 || IsReverse > 1) return errorCode(Reason::InvalidArgument, Axis);
  const PciAxisRecord r = record(Axis);
  r.setInputMode(InputMode);
  r.setInverseDirection(IsReverse);
  return 0;
}

int Sdk::CfgGetInMode(int Axis, int* InputMode, int* IsReversed) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!InputMode || !IsReversed) return errorCode(Reason::NullPointer, Axis);
  const PciAxisRecord r = record(Axis);
  *InputMode = r.InputMode();
  *IsReversed = r.InverseDirection();
  return 0;
}

int Sdk::CfgSetOutMode(int Axis, int OutputMode) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Output modes 0 to 9 are kept in the image only.
  if (OutputMode < 0 || OutputMode > 9) return errorCode(Reason::InvalidArgument, Axis);
  record(Axis).setOutputMode(OutputMode);
  return 0;
}

int Sdk::CfgGetOutMode(int Axis, int* OutputMode) {
  return readAxis(Axis, OutputMode, [&](const AxisCfg&) { return record(Axis).OutputMode(); });
}

// Side 0 the -EL input, 1 the +EL input.
int Sdk::CfgSetManExtLimit(int Axis, int Side, int Value, int) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Side and value must each be 0 or 1; the fourth argument is ignored.
  if ((Side != 0 && Side != 1) || (Value != 0 && Value != 1)) return errorCode(Reason::InvalidArgument, Axis);
  const PciAxisRecord r = record(Axis);
  if (Side == 0)
    r.setElnAlwaysOff(Value);
  else
    r.setElpAlwaysOff(Value);
  return 0;
}

int Sdk::CfgGetManExtLimit(int Axis, int Side, int* Value, int* Reserved) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!Value || !Reserved) return errorCode(Reason::NullPointer, Axis);
  if (Side != 0 && Side != 1) return errorCode(Reason::InvalidArgument, Axis);
  const PciAxisRecord r = record(Axis);
  *Value = Side == 0 ? r.ElnAlwaysOff() : r.ElpAlwaysOff();
  *Reserved = 0;
  return 0;
}

int Sdk::IntSetMask(int Axis, int Mask) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // The mask is cut to 19 bits before it is stored. applyImage then copies it into AxisCfg.
  record(Axis).setEventMask(Mask & 0x7FFFF);
  applyImage(Axis);
  return 0;
}

int Sdk::IntGetMask(int Axis, int* Mask) {
  return readAxis(Axis, Mask, [&](const AxisCfg&) { return record(Axis).EventMask(); });
}

// ---- Home settings -------------------------------------------------------------------

int Sdk::HomeSetConfig(int Axis, int HomeMode, int EzCount, double EscDist, double Offset) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  bool okO = false;
  int32_t esc = 0;
  // The offset is converted only to validate it. applyImage converts it again from the stored
  // value.
  toPulses(Axis, Offset, okO);
  // No more index pulses than the search can count: a stored count it refused would not be
  // the one it searches with.
  if (HomeMode < 0 || HomeMode >= axiora::sim::kBoardHomeModeCount || EzCount < 0 ||
      EzCount > axiora::sim::kMaxEzCount ||
      !escapePulses(EscDist, axis_[static_cast<std::size_t>(Axis)].unitDist, esc) || !okO)
    return errorCode(Reason::InvalidArgument, Axis);
  const PciAxisRecord r = record(Axis);
  r.setHomeMode(HomeMode);
  r.setHomeEzCount(EzCount);
  // Escape and offset are stored in user units. applyImage turns them into pulses.
  r.setHomeEscDist(EscDist);
  r.setHomeOffset(Offset);
  applyImage(Axis);
  return 0;
}

int Sdk::HomeGetConfig(int Axis, int* HomeMode, int* EzCount, double* EscDist, double* Offset) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!HomeMode || !EzCount || !EscDist || !Offset) return errorCode(Reason::NullPointer, Axis);
  const PciAxisRecord r = record(Axis);
  *HomeMode = r.HomeMode();
  *EzCount = r.HomeEzCount();
  *EscDist = r.HomeEscDist();
  *Offset = r.HomeOffset();
  return 0;
}

int Sdk::HomeSetPosClrMode(int Axis, int PosClrMode) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Clear modes 0 to kPosClearModes - 1 follow PosClearMode's order.
  if (PosClrMode < 0 || PosClrMode >= axiora::sim::kPosClearModes) return errorCode(Reason::InvalidArgument, Axis);
  record(Axis).setHomePosClrMode(PosClrMode);
  applyImage(Axis);
  return 0;
}

int Sdk::HomeGetPosClrMode(int Axis, int* PosClrMode) {
  return readAxis(Axis, PosClrMode, [&](const AxisCfg&) { return record(Axis).HomePosClrMode(); });
}

int Sdk::HomeSetSpeedPattern(int Axis, int SpeedMode, double Vel, double Accel, double Decel, double RevVel) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  // Zero rates and a zero reverse speed are accepted; only the search speed must be positive.
  if (SpeedMode < 0 || SpeedMode > 2 || !finite(Vel) || Vel <= 0 || !finite(Accel) || Accel < 0 ||
      !finite(Decel) || Decel < 0 || !finite(RevVel) || RevVel < 0)
    return errorCode(Reason::InvalidArgument, Axis);
  const PciAxisRecord r = record(Axis);
  r.setHomeSpeedMode(SpeedMode);
  r.setHomeVelocity(Vel);
  r.setHomeAccel(Accel);
  r.setHomeDecel(Decel);
  r.setHomeRevVelocity(RevVel);
  applyImage(Axis);
  return 0;
}

int Sdk::HomeGetSpeedPattern(int Axis, int* SpeedMode, double* Vel, double* Accel, double* Decel, double* RevVel) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!SpeedMode || !Vel || !Accel || !Decel || !RevVel) return errorCode(Reason::NullPointer, Axis);
  const PciAxisRecord r = record(Axis);
  *SpeedMode = r.HomeSpeedMode();
  *Vel = r.HomeVelocity();
  *Accel = r.HomeAccel();
  *Decel = r.HomeDecel();
  *RevVel = r.HomeRevVelocity();
  return 0;
}

// ---- SDK-wide settings ---------------------------------------------------------------

int Sdk::CfgSetActSpdCheck(int IsEnable, int Interval) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  // The interval must be 10 to 1000, and any nonzero IsEnable enables the check.
  if (Interval < 10 || Interval > 1000) return errorCode(Reason::InvalidArgument);
  const motioncfg::ConfigCommonArea c = image().common();
  c.setActSpdCheckEnable(IsEnable != 0);
  // The check is kept in the image's common area only; no engine call follows.
  c.setActSpdCheckInterval(Interval);
  return 0;
}

int Sdk::CfgGetActSpdCheck(int* IsEnabled, int* Interval) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (!IsEnabled || !Interval) return errorCode(Reason::NullPointer);
  const motioncfg::ConfigCommonArea c = image().common();
  *IsEnabled = c.ActSpdCheckEnable();
  *Interval = c.ActSpdCheckInterval();
  return 0;
}

int Sdk::ErrSetEnableAutoMessage(int IsEnable) {
  // There is no load check: the flag is written to the image's common area under mu_.
  Lock lk(mu_);
  image().common().setSdkAutoErrorMessage(IsEnable != 0);
  return 0;
}

int Sdk::ErrGetEnableAutoMessage(int* IsEnabled) {
  // The null output is refused before the lock is taken.
  if (IsEnabled == nullptr) return errorCode(Reason::NullPointer);
  Lock lk(mu_);
  *IsEnabled = image().common().SdkAutoErrorMessage();
  return 0;
}

int Sdk::DlogSetup(int Level, const char* FilePath) {
  // Level 0 closes the log and may pass a null path. Levels 1 to 4 need a path.
  if (Level < 0 || Level > 4) return errorCode(Reason::InvalidArgument);
  if (Level > 0 && FilePath == nullptr) return errorCode(Reason::NullPointer);
  Lock lk(mu_);
  // The test is for an image, not for loaded_, so logging can be set up whenever an image exists.
  if (image_.empty()) return errorCode(Reason::NotLoaded);
  // The host's path buffer holds 259 bytes and the terminator.
  const std::string path = Level > 0 ? std::string(FilePath).substr(0, 259) : std::string();
  if (Level > 0) {
    const std::string file = debugLogFile(path, axhost::dataDir());
    // If no file name can be built or the log does not open, the image keeps its old level and
    // path.
    if (file.empty() || !debugLog().open(Level, file)) return errorCode(Reason::FileError);
  } else {
    // Level 0 closes the log and stores an empty path.
    debugLog().close();
  }
  const motioncfg::ConfigCommonArea c = image().common();
  c.setDebugLogLevel(Level);
  c.setDebugLogFilePath(path);
  return 0;
}

// The log follows the level and path of an image taken whole.
void Sdk::applyDebugLog() {
  const motioncfg::ConfigCommonArea c = image().common();
  const int level = c.DebugLogLevel();
  // A level outside 1 to 4 gives an empty file name, so the log is closed.
  const std::string file = level >= 1 && level <= 4 ? debugLogFile(c.DebugLogFilePath(), axhost::dataDir()) : "";
  if (file.empty() || !debugLog().open(level, file)) debugLog().close();
}

int Sdk::DlogAddComment(const char* Comment) {
  if (Comment == nullptr) return errorCode(Reason::NullPointer);
  // Comments are cut at 1024 characters and prefixed with "; ". With the log off they are dropped,
  // and 0 is still returned.
  if (debugLog().level() > 0) debugLog().write(std::string("; ") + std::string(Comment, strnlen(Comment, 1024)));
  return 0;
}

int Sdk::DlogGetCurLevel(int* Level) {
  if (Level == nullptr) return errorCode(Reason::NullPointer);
  Lock lk(mu_);
  if (image_.empty()) return errorCode(Reason::NotLoaded);
  *Level = image().common().DebugLogLevel();
  return 0;
}

// Path is the host's 260-character path buffer.
int Sdk::DlogGetCurFilePath(char* Path) {
  Lock lk(mu_);
  if (image_.empty()) return errorCode(Reason::NotLoaded);
  const std::string path = image().common().DebugLogFilePath();
  // The stored path is cut to 259 characters so that, with its terminator, it fits the 260-byte
  // buffer.
  return copyText(path.substr(0, 259).c_str(), Path, 260);
}

// ---- Installed boards and the whole image ----------------------------------------------

int Sdk::AdvGetMotDeviceId(int DevIndex, int* DeviceId) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceId == nullptr) return errorCode(Reason::NullPointer);
  // DevIndex must name one of the installed boards.
  if (DevIndex < 0 || static_cast<std::size_t>(DevIndex) >= boards_.size()) return errorCode(Reason::InvalidArgument);
  *DeviceId = boards_[static_cast<std::size_t>(DevIndex)].id;
  return 0;
}

int Sdk::AdvGetMotDevInstance(int DevIndex, int* DevInstance) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DevInstance == nullptr) return errorCode(Reason::NullPointer);
  if (DevIndex < 0 || static_cast<std::size_t>(DevIndex) >= boards_.size()) return errorCode(Reason::InvalidArgument);
  PmxDeviceList list;
  // The full list is built, and the instance at the same index is read from it.
  fillDeviceList(boards_, &list);
  *DevInstance = list.Devices[DevIndex].DeviceInstance;
  return 0;
}

int Sdk::AdvEnumMotDevices(PmxDeviceList* DeviceList) {
  // A raw device list of exactly PmxDeviceList's size from the settings is returned byte for byte.
  // Any other size falls back to the list built from the installed boards.
  const std::vector<uint8_t> raw = settings().rawDeviceList;
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceList == nullptr) return errorCode(Reason::NullPointer);
  if (raw.size() == sizeof(PmxDeviceList)) {
    std::memcpy(DeviceList, raw.data(), raw.size());
    return 0;
  }
  fillDeviceList(boards_, DeviceList);
  return 0;
}

int Sdk::AdvGetMotDevMap(PmxDeviceList* DeviceList) { return AdvEnumMotDevices(DeviceList); }

// The second argument is passed as 0.
int Sdk::AdvInitFromTpxBuffer(const void* Image) { return AdvInitFromTpxBuffer_MapOnly(Image, 0); }

// The whole image, refused unless its defined boards are the installed ones.
int Sdk::AdvInitFromTpxBuffer_MapOnly(const void* Image, int) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (Image == nullptr) return errorCode(Reason::NullPointer);
  const motioncfg::PciConfigImage given(
      ByteView(static_cast<uint8_t*>(const_cast<void*>(Image)), motioncfg::PciImageSize));
  if (!definedMatchesInstalled(given, boards_)) return errorCode(Reason::ConfigMismatch);
  // image_.size() bytes are copied, then every axis and the debug log are reapplied from the new
  // image.
  std::memcpy(image_.data(), Image, image_.size());
  applyImage(-1);
  return 0;
}

// Capability 1: the end-limit always-off inputs, on QX220a boards only.
int Sdk::AdvGetAxisCapability(int Axis, int Capability, int* Value) {
  Lock lk(mu_);
  if (int rc = checkAxis(Axis)) return rc;
  if (Value == nullptr) return errorCode(Reason::NullPointer, Axis);
  *Value = Capability == 1 ? (boardIdOfAxis(boards_, Axis) == 0xB224 ? 1 : 0) : 1;
  return 0;
}

}  // namespace pmxsim
