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

namespace {
constexpr uint16_t kDeviceId = 0x9064;
}

int Sdk::AdvGetMotDeviceId(int DevIndex, int* DeviceId) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceId == nullptr) return errorCode(Reason::NullPointer);
  if (DevIndex != 0) return errorCode(Reason::InvalidArgument);
  *DeviceId = kDeviceId;
  return 0;
}

int Sdk::AdvGetMotDevInstance(int DevIndex, int* DevInstance) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DevInstance == nullptr) return errorCode(Reason::NullPointer);
  if (DevIndex != 0) return errorCode(Reason::InvalidArgument);
  *DevInstance = 0;
  return 0;
}

int Sdk::AdvGetString(int, char* Buffer, int BufferLen) {
  return copyText("Simulated PCI motion board", Buffer, BufferLen);
}

int Sdk::AdvEnumMotDevices(PmxDeviceList* DeviceList) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceList == nullptr) return errorCode(Reason::NullPointer);
  std::memset(DeviceList, 0, sizeof *DeviceList);
  DeviceList->Count = 1;
  auto& d = DeviceList->Devices[0];
  d.DeviceId = kDeviceId;
  d.DeviceInstance = 0;
  d.DeviceSlot = 0;
  d.BoardAxisCount = static_cast<uint16_t>(axes_);
  d.FirstAxis = 0;
  d.DeviceInfoWord = 1;
  return 0;
}

int Sdk::AdvGetMotDevMap(PmxDeviceList* DeviceList) { return AdvEnumMotDevices(DeviceList); }

// The simulated board has no separate digital I/O devices.
int Sdk::AdvEnumDioDevices(PmxDeviceList* DeviceList) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (DeviceList == nullptr) return errorCode(Reason::NullPointer);
  std::memset(DeviceList, 0, sizeof *DeviceList);
  return 0;
}

int Sdk::AdvGetDioDevMap(PmxDeviceList* DeviceList) { return AdvEnumDioDevices(DeviceList); }

int Sdk::AdvInitFromTpxBuffer(const void* Image) { return AdvInitFromTpxBuffer_MapOnly(Image, 0); }

int Sdk::AdvInitFromTpxBuffer_MapOnly(const void* Image, int) {
  Lock lk(mu_);
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (Image == nullptr) return errorCode(Reason::NullPointer);
  return 0;
}

// No configuration file was loaded: an empty path.
int Sdk::AdvGetLatestTpxFile(char* Path) {
  if (Path == nullptr) return errorCode(Reason::NullPointer);
  Path[0] = '\0';
  return 0;
}

int Sdk::AdvGetAxisCapability(int Axis, int, int* Value) {
  Lock lk(mu_);
  if (int rc = checkAxis(Axis)) return rc;
  if (Value == nullptr) return errorCode(Reason::NullPointer, Axis);
  *Value = 1;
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
