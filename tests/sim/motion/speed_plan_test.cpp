/*
 * Checks SpeedPlan, which turns a SpeedProfile and a distance in pulses into a plan whose at(t)
 * gives position, speed and phase. A parameterised table runs each shape through one sweep of
 * invariants and compares its duration with a hand-computed value. The single tests cover phase
 * order, S-curve smoothness, endless moves, stopping from speed, starting too fast to stop, and
 * zero distance.
 */
#include "SpeedPlan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace axiora::sim;

namespace {

// Fills the aggregate positionally, so the arguments must follow the member order of SpeedProfile.
SpeedProfile prof(ProfileShape shape, double v0, double vw, double ve, double a, double d) {
  return SpeedProfile{shape, v0, vw, ve, a, d};
}

struct PlanCase {
  const char* name;
  SpeedProfile p;
  double distance;
  double duration;  // expected, seconds
  bool reachesWork;
};
// gtest calls this to print a parameter, so failure messages show the case name instead of raw
// bytes.
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class PlanTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTable, EndsOnTheDistanceWithinProfileLimits) {
  const PlanCase& c = GetParam();
  const SpeedPlan plan = SpeedPlan::make(c.p, c.distance);
  // Each expected duration in the table is computed by hand and must match to 1e-9 s.
  EXPECT_NEAR(plan.duration(), c.duration, 1e-9);
  double last = 0, vmax = 0;
  const int steps = 2000;
  // Takes 2001 evenly spaced samples with both ends included. Position may never fall back by more
  // than 1e-9, never pass the distance, and speed may never exceed the work speed.
  for (int i = 0; i <= steps; ++i) {
    const auto smp = plan.at(plan.duration() * i / steps);
    EXPECT_GE(smp.s, last - 1e-9) << "goes backwards at step " << i;
    EXPECT_LE(smp.s, c.distance) << "overshoots at step " << i;
    EXPECT_LE(smp.v, c.p.workSpeed + 1e-9);
    last = smp.s;
    vmax = std::max(vmax, smp.v);
  }
  // Exact equality: the plan must land exactly on the distance at its end, not merely near it.
  EXPECT_EQ(plan.at(plan.duration()).s, c.distance);
  EXPECT_EQ(plan.at(plan.duration()).phase, MotionPhase::Stopped);
  // Cases that cruise must peak at the work speed within 1e-6; triangle cases must stay at least 1
  // p/s below it.
  if (c.reachesWork) EXPECT_NEAR(vmax, c.p.workSpeed, 1e-6);
  else EXPECT_LT(vmax, c.p.workSpeed - 1);
}

// Trapezoid: 1000 p/s, 10000 p/s^2: ramps of 0.1 s and 50 pulses each.
// Triangle: 50 pulses with the same rates: peak sqrt(10000*50)=707.1 p/s.
// S-curve: ramps 1.5x as long as the trapezoid's.
INSTANTIATE_TEST_SUITE_P(
    Shapes, PlanTable,
    ::testing::Values(
        PlanCase{"Constant", prof(ProfileShape::Constant, 0, 1000, 0, 0, 0), 1000, 1.0, true},
        PlanCase{"Trapezoid", prof(ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000), 1000, 1.1, true},
        PlanCase{"TrapezoidAsymmetric", prof(ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 5000), 1000,
                 0.1 + 0.2 + (1000 - 50 - 100) / 1000.0, true},
        PlanCase{"TrapezoidInitEnd", prof(ProfileShape::Trapezoidal, 200, 1000, 200, 8000, 8000), 1000,
                 0.1 + 0.1 + (1000 - 60 - 60) / 1000.0, true},
        PlanCase{"Triangle", prof(ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000), 50,
                 2 * std::sqrt(50.0 / 10000.0), false},
        PlanCase{"SCurve", prof(ProfileShape::SCurve, 0, 1000, 0, 10000, 10000), 1000, 1.15, true},
        PlanCase{"SCurveTriangle", prof(ProfileShape::SCurve, 0, 1000, 0, 10000, 10000), 40,
                 2 * std::sqrt(1.5 * 40 / 10000.0), false},
        PlanCase{"ZeroRatesJump", prof(ProfileShape::Trapezoidal, 0, 500, 0, 0, 0), 1000, 2.0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeedPlan, TrapezoidPhasesInOrder) {
  const SpeedPlan plan = SpeedPlan::make(prof(ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000), 1000);
  // The ramps take 0.1 s each and cruising lasts until 1.0 s, so 0.05 falls in acceleration, 0.5
  // in cruising and 1.05 in deceleration.
  EXPECT_EQ(plan.at(0.05).phase, MotionPhase::Accel);
  EXPECT_EQ(plan.at(0.5).phase, MotionPhase::Constant);
  EXPECT_EQ(plan.at(1.05).phase, MotionPhase::Decel);
  // At the end of the first ramp, distance is 0.5 * 10000 * 0.1^2 = 50 pulses.
  EXPECT_NEAR(plan.at(0.1).s, 50, 1e-9);
}

TEST(SpeedPlan, SCurveStartsAndEndsEachRampGently) {
  const SpeedPlan plan = SpeedPlan::make(prof(ProfileShape::SCurve, 0, 1000, 0, 10000, 10000), 1000);
  // Ramp of 0.15 s: acceleration is ~0 at its ends and peaks (10000) in the middle.
  const double h = 1e-5;
  // A forward difference of speed over h approximates the acceleration at t.
  auto acc = [&](double t) { return (plan.at(t + h).v - plan.at(t).v) / h; };
  EXPECT_LT(acc(0.0), 100);
  EXPECT_NEAR(acc(0.075), 10000, 10);
  // The sample is taken 2h before the ramp's end so that t + h still falls inside the ramp.
  EXPECT_LT(acc(0.15 - 2 * h), 100);
  // The midpoint of a symmetric S-ramp from 0 to 1000 p/s is at half the speed.
  EXPECT_NEAR(plan.at(0.075).v, 500, 1e-6);
  EXPECT_EQ(plan.at(0.075).phase, MotionPhase::Accel);
}

TEST(SpeedPlan, EndlessRampsThenCruises) {
  const SpeedPlan plan = SpeedPlan::make(prof(ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000),
                                         SpeedPlan::kEndless);
  EXPECT_TRUE(plan.endless());
  EXPECT_EQ(plan.at(1e6).phase, MotionPhase::Constant);
  // After the 0.1 s ramp (50 pulses) the plan cruises at 1000 p/s: at 10 s, 50 + 9.9 * 1000 =
  // 9950.
  EXPECT_NEAR(plan.at(10).s, 50 + 9.9 * 1000, 1e-6);
}

TEST(SpeedPlan, StopFromSpeedCoversRampDistance) {
  const auto p = prof(ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 4000);
  const SpeedPlan stop = SpeedPlan::stopFrom(p, 800);
  // Decelerating at 4000 p/s^2 from 800 p/s takes 800 / 4000 = 0.2 s and covers 800 * 0.2 / 2 = 80
  // pulses.
  EXPECT_NEAR(stop.duration(), 0.2, 1e-12);
  EXPECT_NEAR(stop.distance(), 80, 1e-9);
  // A Constant profile with zero rates stops at once, with no ramp.
  EXPECT_EQ(SpeedPlan::stopFrom(prof(ProfileShape::Constant, 0, 1000, 0, 0, 0), 800).duration(), 0);
}

TEST(SpeedPlan, TooFastToStopBrakesAllTheWay) {
  const auto p = prof(ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000);
  // At 1000 p/s, stopping at 10000 p/s^2 takes 1000^2 / (2 * 10000) = 50 pulses, more than the 10
  // available. The plan therefore brakes from t = 0 and must still end exactly on 10.
  const SpeedPlan plan = SpeedPlan::make(p, 10, 1000);  // needs 50 to stop
  EXPECT_EQ(plan.at(0).phase, MotionPhase::Decel);
  EXPECT_EQ(plan.at(plan.duration()).s, 10);
}

TEST(SpeedPlan, ZeroDistanceIsDoneAtOnce) {
  // A default profile with zero distance yields an empty plan: duration 0, position 0.
  const SpeedPlan plan = SpeedPlan::make(SpeedProfile{}, 0);
  EXPECT_EQ(plan.duration(), 0);
  EXPECT_EQ(plan.at(0).s, 0);
}

}  // namespace
