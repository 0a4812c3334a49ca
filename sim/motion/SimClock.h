// Time source for a simulated device. The device calls take() on each request and
// advances its engine by the result, so motion keeps pace without a thread.
// Virtual: time moves only when a test calls advance(), plus an optional fixed step per
// request (so polling loops end without sleeping). Steady: time follows the steady clock.
// Not thread-safe; guard it with the device's mutex, like the engine.
#pragma once

#include <chrono>

namespace axiora::sim {

class SimClock {
 public:
  enum class Mode { Virtual, Steady };

  explicit SimClock(Mode mode = Mode::Virtual);

  Mode mode() const noexcept { return mode_; }
  // Virtual mode: adds to the time owed to the engine. Ignored in Steady mode.
  void advance(double seconds);
  // Virtual mode: seconds added by every take() (0 = none).
  void setFixedStep(double seconds);
  double fixedStep() const noexcept { return fixedStep_; }

  // Seconds the engine should advance now; also moves now().
  double take();
  // Seconds handed out by take() since construction.
  double now() const noexcept { return now_; }

 private:
  Mode mode_;
  double pending_ = 0;
  double fixedStep_ = 0;
  double now_ = 0;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace axiora::sim
