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
  axis_[static_cast<std::size_t>(axis)].errorStatus = errorStatus;
  raise(axis, bits);
  flushRaised();
  return 0;
}

// ---- Events of the SDK's own motion -------------------------------------------------

void Sdk::raise(int axis, int bits) {
  auto& a = axis_[static_cast<std::size_t>(axis)];
  const int m = a.intMask & bits & kEventBits;
  if (m == 0) return;
  a.eventStatus |= m;
  flags_ |= 1ull << axis;
  raisePending_ = true;
}

void Sdk::flushRaised() {
  if (!raisePending_) return;
  raisePending_ = false;
  ++raised_;
  cv_.notify_all();
}

int phaseEvents(MotionPhase from, MotionPhase to, bool ended, bool halted, bool accel, bool decel) {
  // Phases in the order a motion passes them; standing still is rank 0
  // before a motion and rank 5 after it.
  constexpr int kAccel = 2, kDecel = 4, kAfter = 5;
  auto rank = [](MotionPhase p) {
    switch (p) {
      case MotionPhase::Stopped: return 0;
      case MotionPhase::InitSpeed: return 1;
      case MotionPhase::Accel: return 2;
      case MotionPhase::Constant: return 3;
      case MotionPhase::Decel: return 4;
    }
    return 0;
  };
  int bits = 0;
  auto leave = [&](int r) {
    if (r == kAccel) bits |= kEventAccelEnd;
    if (r == kDecel) bits |= kEventDecelEnd;
  };
  auto reach = [&](int r) {
    if (r == kAccel) bits |= kEventAccelStart;
    if (r == kDecel) bits |= kEventDecelStart;
  };
  // Forward from rank a to rank b: the phases between were passed whole,
  // the ramps only when the profile has them.
  auto walk = [&](int a, int b) {
    leave(a);
    for (int r = a + 1; r < b; ++r) {
      if ((r == kAccel && !accel) || (r == kDecel && !decel)) continue;
      reach(r);
      leave(r);
    }
    reach(b);
  };
  const int f = rank(from), t = rank(to);
  if (halted) {
    // Cut short: no deceleration; one started and cut within the look still accelerated.
    if (f == 0 && accel) {
      reach(kAccel);
      leave(kAccel);
    } else {
      leave(f);
    }
    if (t != 0) walk(0, t);
  } else if (ended) {
    walk(f, kAfter);
    if (t != 0) walk(0, t);  // the next one already started (a list's successive move)
  } else if (t > f) {
    walk(f, t);
  } else if (t < f) {
    // Back to an earlier phase (a speed override): one step, nothing between.
    leave(f);
    reach(t == 0 ? kAfter : t);
  }
  return bits;
}

MotionPhase Sdk::axisPhase(int axis) const {
  const auto mode = eng_->mode(axis);
  return mode.kind == axiora::sim::AxisModeKind::InMap ? eng_->mapPhase(mode.map) : eng_->phase(axis);
}

void Sdk::watchPhases() {
  uint64_t watch = 0;
  for (int a = 0; a < axes_; ++a)
    if (axis_[static_cast<std::size_t>(a)].intMask & kPhaseEvents) watch |= 1ull << a;
  phaseSeen_.resize(static_cast<std::size_t>(axes_), MotionPhase::Stopped);
  const uint64_t fresh = watch & ~phaseWatch_;
  for (int a = 0; a < axes_; ++a)
    if (fresh & (1ull << a)) phaseSeen_[static_cast<std::size_t>(a)] = axisPhase(a);
  endedSince_ &= ~fresh;
  haltedSince_ &= ~fresh;
  phaseWatch_ = watch;
}

void Sdk::notePhases() {
  for (int a = 0; a < axes_; ++a) {
    const uint64_t bit = 1ull << a;
    if (!(phaseWatch_ & bit)) continue;
    const MotionPhase now = axisPhase(a);
    MotionPhase& seen = phaseSeen_[static_cast<std::size_t>(a)];
    const bool ended = (endedSince_ & bit) != 0, halted = (haltedSince_ & bit) != 0;
    // Stopped on a request: its end comes with the engine's next step.
    if (now == MotionPhase::Stopped && seen != MotionPhase::Stopped && !ended && !halted) continue;
    const auto mode = eng_->mode(a);
    const SpeedProfile p = mode.kind == axiora::sim::AxisModeKind::InMap ? eng_->mapProfile(mode.map)
                                                                         : eng_->profile(a);
    const bool ramps = p.shape != ProfileShape::Constant;
    const int bits = phaseEvents(seen, now, ended, halted, ramps && p.accel > 0, ramps && p.decel > 0);
    seen = now;
    if (bits != 0) raise(a, bits);
  }
  endedSince_ = 0;
  haltedSince_ = 0;
}

// Time for the engine. While an axis reports its acceleration and
// deceleration, the engine goes in its own steps and the phases are looked
// at after each; the rest of a stretch in which nothing moves goes at once.
void Sdk::advanceEngine(double dt) {
  if (phaseWatch_ == 0) {
    eng_->advance(dt);
    return;
  }
  const auto& opt = eng_->options();
  const double step = std::max(opt.maxStep, dt / static_cast<double>(std::max(1, opt.maxSubsteps)));
  const uint64_t all = axes_ >= 64 ? ~0ull : (1ull << axes_) - 1;
  while (dt > 0) {
    const double h = std::min(dt, step);
    eng_->advance(h);
    dt -= h;
    notePhases();
    flushRaised();
    const bool listRuns = std::any_of(list_.begin(), list_.end(), [](const ListCfg& l) { return l.started; });
    if (eng_->allDone(all) && !listRuns) break;
  }
  if (dt > 0) {
    eng_->advance(dt);
    notePhases();
  }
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
