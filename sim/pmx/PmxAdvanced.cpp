// Device enumeration and capabilities.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Advanced -------------------------------------------------------------------------

int Sdk::AdvGetNumAvailAxes(int* NumAxes) {
  // Reports the axis count the board was loaded with. It refuses before load or with a null
  // output.
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (NumAxes == nullptr) return errorCode(Reason::NullPointer);
  *NumAxes = axes_;
  return 0;
}

// The simulated board reports the same number of defined and available axes.
int Sdk::AdvGetNumDefinedAxes(int* NumAxes) { return AdvGetNumAvailAxes(NumAxes); }

// The input/output selector is ignored: every request gets kDioChannels.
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

int Sdk::AdvGetString(int, char* Buffer, int BufferLen) {
  // The device number is ignored, and the fixed text and the buffer length go to copyText.
  return copyText("Simulated PCI motion board", Buffer, BufferLen);
}

// The simulated board has no separate digital I/O devices.
int Sdk::AdvEnumDioDevices(PmxDeviceList* DeviceList) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceList == nullptr) return errorCode(Reason::NullPointer);
  // Zeroing the whole list reports no devices.
  std::memset(DeviceList, 0, sizeof *DeviceList);
  return 0;
}

int Sdk::AdvGetDioDevMap(PmxDeviceList* DeviceList) { return AdvEnumDioDevices(DeviceList); }

// No configuration file was loaded: an empty path.
int Sdk::AdvGetLatestTpxFile(char* Path) {
  // No lock or load check: only the terminator is written.
  if (Path == nullptr) return errorCode(Reason::NullPointer);
  Path[0] = '\0';
  return 0;
}

// Main-space word 0 of an axis: its status word, with bit 14 set while the
// axis moves (the runner's busy test reads that bit).
int Sdk::AdvReadMainSpace(int Axis, int Offset, unsigned int* Value) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!Value) return errorCode(Reason::NullPointer, Axis);
  // Bit 14 of the status word is replaced by the engine's state, so it is set exactly while the
  // axis is not done. Any offset other than 0 reads 0.
  const unsigned moving = eng_->isDone(Axis) ? 0u : 1u << 14;
  *Value = Offset == 0 ? (static_cast<unsigned>(mioStatus(Axis)) & ~(1u << 14)) | moving : 0u;
  return 0;
}

namespace {
bool servedRegister(int reg) {
  // Registers 0 to 63 are served, except 13 to 15, 55 to 59 and 62.
  return reg >= 0 && reg < 64 && !(reg >= 13 && reg <= 15) && !(reg >= 55 && reg <= 59) && reg != 62;
}
}  // namespace

int Sdk::AdvReadRegister(int Axis, int RegNo, unsigned int* Value) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!servedRegister(RegNo)) return errorCode(Reason::InvalidArgument, Axis);
  if (!Value) return errorCode(Reason::NullPointer, Axis);
  *Value = static_cast<std::size_t>(Axis) < registers_.size() ? registers_[static_cast<std::size_t>(Axis)][static_cast<std::size_t>(RegNo)] : 0u;
  return 0;
}

int Sdk::setRegister(int axis, int reg, unsigned value) {
  Lock lk = enter();
  // Any refusal returns -1 rather than an error code.
  if (!loaded_ || checkAxis(axis) != 0 || !servedRegister(reg)) return -1;
  // The first write grows the table to the axis count. Registers never written read 0.
  if (registers_.size() < static_cast<std::size_t>(axes_)) registers_.resize(static_cast<std::size_t>(axes_));
  registers_[static_cast<std::size_t>(axis)][static_cast<std::size_t>(reg)] = value;
  return 0;
}

}  // namespace pmxsim
