// Error codes of the simulated PCI SDK. A code is -(reason * 100 + axis),
// with axis 99 when no axis is concerned: pmxErrParseAxis and
// pmxErrParseReason take it apart, pmxErrGetString gives the reason's text.
#pragma once

#include <cstdint>

namespace pmxsim {

enum class Reason : int {
  NotLoaded = 10,
  InvalidAxis = 11,
  InvalidArgument = 12,
  NullPointer = 13,
  InvalidMap = 14,
  InvalidList = 15,
  ServoOff = 16,
  Alarm = 17,
  Emergency = 18,
  Busy = 19,
  Limit = 20,
  BufferSize = 21,
  Refused = 22,
  FileError = 23,
  Internal = 24,
  ConfigMismatch = 25,
};

inline constexpr int kNoAxis = 99;

constexpr int errorCode(Reason reason, int axis = kNoAxis) {
  const int a = (axis >= 0 && axis < 64) ? axis : kNoAxis;
  return -(static_cast<int>(reason) * 100 + a);
}

// The reason's text, or null for a code that is not one of ours.
const char* reasonText(int code);
int16_t parseAxis(int code);    // axis of the code, -1 when none or not ours
int16_t parseReason(int code);  // reason number, 0 for success, -1 when not ours

}  // namespace pmxsim
