/*
 * Takes apart the negative error codes that errorCode builds and maps them to texts. split does
 * the shared check: a code is ours only if it is negative, has at most five digits, has an axis
 * part below 64 or equal to kNoAxis, and has a reason listed in kTexts. reasonText, parseAxis and
 * parseReason each call split and return one of its parts. Zero means success; reasonText and
 * parseReason handle it before calling split.
 */
#include "PmxErrors.h"

namespace pmxsim {
namespace {

struct Entry {
  Reason reason;
  const char* text;
};

constexpr Entry kTexts[] = {
    {Reason::NotLoaded, "Device not loaded"},
    {Reason::InvalidAxis, "Invalid axis"},
    {Reason::InvalidArgument, "Invalid argument"},
    {Reason::NullPointer, "Null pointer"},
    {Reason::InvalidMap, "Map not set up"},
    {Reason::InvalidList, "List not set up"},
    {Reason::ServoOff, "Servo off"},
    {Reason::Alarm, "Servo alarm"},
    {Reason::Emergency, "Emergency stop"},
    {Reason::Busy, "Axis busy"},
    {Reason::Limit, "Limit reached"},
    {Reason::BufferSize, "Buffer too small"},
    {Reason::Refused, "Request refused"},
    {Reason::FileError, "File not readable"},
    {Reason::Internal, "Internal error"},
    {Reason::ConfigMismatch, "Configuration does not match the installed boards"},
};

bool split(int code, int& reason, int& axis) {
  if (code >= 0 || code < -99999) return false;
  const int v = -code;
  // Example: -1299 gives v 1299, reason 12 and axis 99, which is kNoAxis. -1270 gives axis 70,
  // which is rejected. -905 gives reason 9, which is not in kTexts.
  reason = v / 100;
  axis = v % 100;
  if (axis >= 64 && axis != kNoAxis) return false;
  for (const auto& e : kTexts)
    if (static_cast<int>(e.reason) == reason) return true;
  return false;
}

}  // namespace

const char* reasonText(int code) {
  if (code == 0) return "No error";
  int reason = 0, axis = 0;
  if (!split(code, reason, axis)) return nullptr;
  for (const auto& e : kTexts)
    if (static_cast<int>(e.reason) == reason) return e.text;
  return nullptr;
}

int16_t parseAxis(int code) {
  int reason = 0, axis = 0;
  // Zero fails split, so success also yields -1 here.
  if (!split(code, reason, axis) || axis == kNoAxis) return -1;
  return static_cast<int16_t>(axis);
}

int16_t parseReason(int code) {
  if (code == 0) return 0;
  int reason = 0, axis = 0;
  if (!split(code, reason, axis)) return -1;
  return static_cast<int16_t>(reason);
}

}  // namespace pmxsim
