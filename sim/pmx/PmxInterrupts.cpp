// Interrupt masks, flags and the thread that calls the handler.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Interrupt thread -------------------------------------------------------------

void Sdk::startIntThread(Lock& lk) {
  if (intThread_.joinable()) return;
  joinRetired(lk);
  const uint64_t gen = ++intGeneration_;
  delivered_ = raised_;  // only events from now on
  intThread_ = std::thread([this, gen] { intLoop(gen); });
}

void Sdk::stopIntThread(Lock& lk) {
  ++intGeneration_;
  cv_.notify_all();
  if (!intThread_.joinable()) {
    joinRetired(lk);
    return;
  }
  if (intThread_.get_id() == std::this_thread::get_id()) {
    // Disabled from inside the handler: the thread ends when it returns and
    // is joined by the next start, stop or unload from another thread.
    joinRetired(lk);
    retiredThread_ = std::move(intThread_);
    return;
  }
  std::thread t = std::move(intThread_);
  lk.unlock();
  t.join();
  lk.lock();
  joinRetired(lk);
}

void Sdk::joinRetired(Lock& lk) {
  if (!retiredThread_.joinable() || retiredThread_.get_id() == std::this_thread::get_id()) return;
  std::thread t = std::move(retiredThread_);
  lk.unlock();
  t.join();
  lk.lock();
}

void Sdk::waitCallbackIdle(Lock& lk) {
  if (callbackRunning_ && callbackThread_ != std::this_thread::get_id())
    cv_.wait(lk, [this] { return !callbackRunning_; });
}

void Sdk::intLoop(uint64_t generation) {
  Lock lk(mu_);
  while (intGeneration_ == generation) {
    if (delivered_ < raised_) {
      ++delivered_;
      const PmxIntHandler fn = handler_;
      void* const data = handlerData_;
      if (fn == nullptr) continue;
      callbackRunning_ = true;
      callbackThread_ = std::this_thread::get_id();
      lk.unlock();
      try {
        fn(data);
      } catch (...) {
      }
      lk.lock();
      callbackRunning_ = false;
      callbackThread_ = {};
      cv_.notify_all();
      continue;
    }
    if (virtual_) {
      cv_.wait(lk);
    } else {
      cv_.wait_for(lk, std::chrono::milliseconds(2));
      sync();
    }
  }
}

// ---- Interrupts -----------------------------------------------------------------------

int Sdk::raiseInterrupt(int axis, int bits, int errorStatus) {
  Lock lk = enter();
  if (!loaded_ || checkAxis(axis) != 0) return -1;
  auto& a = axis_[static_cast<std::size_t>(axis)];
  a.errorStatus = errorStatus;
  const int m = a.intMask & bits & 0x7FFFF;
  if (m == 0) return 0;
  a.eventStatus |= m;
  flags_ |= 1ull << axis;
  ++raised_;
  cv_.notify_all();
  return 0;
}

int Sdk::IntHandlerSetup(int Mode, PmxIntHandler Handler, int Value, void* UserData) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  // A handler being replaced or removed is not running once this returns.
  waitCallbackIdle(lk);
  intMode_ = Mode;
  intValue_ = Value;
  handler_ = Handler;
  handlerData_ = Handler != nullptr ? UserData : nullptr;
  return 0;
}

int Sdk::IntHandlerEnable(int Enable) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (Enable != 0) {
    intEnabled_ = true;
    startIntThread(lk);
  } else {
    intEnabled_ = false;
    stopIntThread(lk);
    waitCallbackIdle(lk);
  }
  return 0;
}

int Sdk::IntReadFlag(unsigned int* FlagLow, unsigned int* FlagHigh) {
  Lock lk = enter();
  if (!loaded_) return errorCode(Reason::NotLoaded);
  if (FlagLow == nullptr || FlagHigh == nullptr) return errorCode(Reason::NullPointer);
  *FlagLow = static_cast<unsigned int>(flags_ & 0xFFFFFFFFu);
  *FlagHigh = static_cast<unsigned int>(flags_ >> 32);
  return 0;
}

int Sdk::IntReadErrorStatus(int Axis, int* Status) {
  return readAxis(Axis, Status, [&](const AxisCfg& a) { return a.errorStatus; });
}

int Sdk::IntReadEventStatus(int Axis, int* Status) {
  Lock lk = enter();
  if (int rc = checkAxis(Axis)) return rc;
  if (Status == nullptr) return errorCode(Reason::NullPointer, Axis);
  auto& a = axis_[static_cast<std::size_t>(Axis)];
  *Status = a.eventStatus;
  a.eventStatus = 0;
  flags_ &= ~(1ull << Axis);
  return 0;
}

}  // namespace pmxsim
