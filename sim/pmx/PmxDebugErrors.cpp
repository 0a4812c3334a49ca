// Error codes and texts.
#include "PmxSdkParts.h"

#include <cstdio>

namespace pmxsim {

// ---- Errors ---------------------------------------------------------------------------

int Sdk::ErrGetLastCode(int* Code) {
  // The output is checked before anything is read.
  if (Code == nullptr) return errorCode(Reason::NullPointer);
  *Code = lastCode_.load(std::memory_order_relaxed);
  return 0;
}

int16_t Sdk::ErrParseAxis(int ErrorCode) { return parseAxis(ErrorCode); }
int16_t Sdk::ErrParseReason(int ErrorCode) { return parseReason(ErrorCode); }

int Sdk::ErrGetString(int ErrorCode, char* Buffer, int BufferLen) {
  const char* text = reasonText(ErrorCode);
  // When reasonText has no text for the code, the fallback text is copied instead.
  return copyText(text != nullptr ? text : "Unknown error", Buffer, BufferLen);
}

int Sdk::ErrShowLast(void*) {
  // The flag is copied under the lock, and the lock is released before the message box is shown.
  int skip = 0;
  {
    Lock lk(mu_);
    skip = skipShow_;
  }
  if (skip != 0) return 0;
  // The last code is an atomic, read without mu_.
  const int code = lastCode_.load(std::memory_order_relaxed);
  const char* text = reasonText(code);
  char line[128];
  // snprintf cuts the line to fit 128 bytes, terminator included.
  std::snprintf(line, sizeof line, "%s (%d)", text != nullptr ? text : "Unknown error", code);
  axHostMessageBox(line, "PmxSDK", 0);
  return 0;
}

int Sdk::ErrSetSkipShowMessage(int IsSkip) {
  Lock lk(mu_);
  skipShow_ = IsSkip != 0;
  return 0;
}

int Sdk::ErrGetSkipShowMessage(int* IsSkip) {
  if (IsSkip == nullptr) return errorCode(Reason::NullPointer);
  Lock lk(mu_);
  *IsSkip = skipShow_;
  return 0;
}

}  // namespace pmxsim
