// One-dimensional speed plan: how far along a path an axis or map is, t seconds after
// the plan began. Closed form per segment, so the same times give the same positions.
#pragma once

#include "MotionTypes.h"

#include <array>
#include <limits>

namespace axiora::sim {

class SpeedPlan {
 public:
  static constexpr double kEndless = std::numeric_limits<double>::infinity();

  struct Sample {
    double s = 0;  // distance travelled, 0..distance()
    double v = 0;  // speed, >= 0
    MotionPhase phase = MotionPhase::Stopped;
  };

  SpeedPlan() = default;

  // Covers `distance` (>= 0, or kEndless for a velocity move) starting at `startSpeed`
  // (a negative value starts at the profile's init speed) and ending at its end speed.
  // The profile must be valid (see MotionEngine::setProfile).
  static SpeedPlan make(const SpeedProfile& p, double distance, double startSpeed = -1);
  // Comes to rest from `speed` with the profile's deceleration (at once for Constant).
  static SpeedPlan stopFrom(const SpeedProfile& p, double speed);

  double duration() const noexcept { return duration_; }
  double distance() const noexcept { return distance_; }
  bool endless() const noexcept { return distance_ == kEndless; }
  Sample at(double t) const noexcept;

 private:
  struct Segment {
    double t0 = 0, T = 0, s0 = 0, v0 = 0, v1 = 0;
    bool smooth = false;
    MotionPhase phase = MotionPhase::Constant;
  };
  void addRamp(double v0, double v1, double rate, bool smooth);
  void addCruise(double v, double dist);

  std::array<Segment, 3> seg_{};
  int count_ = 0;
  double duration_ = 0;
  double distance_ = 0;
  double endSpeed_ = 0;
};

}  // namespace axiora::sim
