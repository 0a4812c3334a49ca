/*
 * Hands the engine its time step. In Virtual mode, take() returns the time owed from advance()
 * plus the fixed step. In Steady mode it returns the steady-clock time since the previous take().
 * Either way now() grows by the result.
 */
#include "SimClock.h"

#include <cmath>

namespace axiora::sim {

SimClock::SimClock(Mode mode) : mode_(mode), last_(std::chrono::steady_clock::now()) {}

void SimClock::advance(double seconds) {
  if (mode_ == Mode::Virtual && std::isfinite(seconds) && seconds > 0) pending_ += seconds;
}

void SimClock::setFixedStep(double seconds) {
  fixedStep_ = (std::isfinite(seconds) && seconds > 0) ? seconds : 0;
}

double SimClock::take() {
  double dt = 0;
  if (mode_ == Mode::Virtual) {
    dt = pending_ + fixedStep_;
    pending_ = 0;
  } else {
    const auto t = std::chrono::steady_clock::now();
    dt = std::chrono::duration<double>(t - last_).count();
    last_ = t;
    // A reading no later than the last one gives 0, so now() never goes backwards.
    if (!(dt > 0)) dt = 0;
  }
  now_ += dt;
  return dt;
}

}  // namespace axiora::sim
