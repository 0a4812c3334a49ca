// Device enumeration and capabilities.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Advanced -------------------------------------------------------------------------

int Sdk::AdvGetNumAvailAxes(int* NumAxes) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (NumAxes == nullptr) return errorCode(Reason::NullPointer);
  *NumAxes = axes_;
  return 0;
}

int Sdk::AdvGetNumDefinedAxes(int* NumAxes) { return AdvGetNumAvailAxes(NumAxes); }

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
  return copyText("Simulated PCI motion board", Buffer, BufferLen);
}

// The simulated board has no separate digital I/O devices.
int Sdk::AdvEnumDioDevices(PmxDeviceList* DeviceList) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceList == nullptr) return errorCode(Reason::NullPointer);
  std::memset(DeviceList, 0, sizeof *DeviceList);
  return 0;
}

int Sdk::AdvGetDioDevMap(PmxDeviceList* DeviceList) { return AdvEnumDioDevices(DeviceList); }

// No configuration file was loaded: an empty path.
int Sdk::AdvGetLatestTpxFile(char* Path) {
  if (Path == nullptr) return errorCode(Reason::NullPointer);
  Path[0] = '\0';
  return 0;
}

// Main-space word 0 of an axis: bit 14 is set while the axis moves.
int Sdk::AdvReadMainSpace(int Axis, int Offset, unsigned int* Value) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (!Value) return errorCode(Reason::NullPointer, Axis);
  *Value = Offset == 0 && !eng_->isDone(Axis) ? 1u << 14 : 0u;
  return 0;
}

}  // namespace pmxsim
