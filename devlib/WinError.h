#pragma once
// Failures inside the device library are raised as a DeviceFault carrying a
// Windows error number; each export turns it into its result.
#include <cstdint>

namespace quen {

constexpr uint32_t kErrorInvalidFunction = 1;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNotEnoughMemory = 8;
constexpr uint32_t kErrorNotReady = 21;
constexpr uint32_t kErrorBadCommand = 22;
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorDevNotExist = 55;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorOpenFailed = 110;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorIoPending = 997;
constexpr uint32_t kErrorNotFound = 1168;
constexpr uint32_t kErrorDeviceNotConnected = 4319;
// The code a language run-time exception travels under.
constexpr uint32_t kCppExceptionCode = 0xE06D7363;

struct DeviceFault {
    uint32_t code;
};

[[noreturn]] inline void Raise(uint32_t code) { throw DeviceFault{code}; }

// The thread's last error, as GetLastError would return it.
uint32_t LastError();
void SetLastError(uint32_t code);

} // namespace quen
