/*
 * Exercises MotionEngine as a black box through gtest: each test builds an engine, sets profiles,
 * limits or sensors, issues moves, then steps simulated time with advance() and checks positions,
 * phases, status flags and the events passed to the handler. Most tests share the Engine fixture,
 * an eight-axis engine whose axes all use kTrap and whose events collect in a vector;
 * parameterized suites reuse it or build their own engines. Later groups compare the engine with
 * the closed form from SpeedPlan: stops mid-move, step boundaries, very long runs and positions
 * near kPositionRange. A seeded random request stream checks that extreme inputs yield only error
 * codes and bounded counters.
 */
#include "MotionEngine.h"
#include "SpeedPlan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <string>
#include <climits>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

using namespace axiora::sim;

namespace {

// Shared trapezoid: it starts from 0 and cruises at 1000 pulses per second, and the phase test
// shows a speed of 500 after 0.05 s, so it ramps at 10000 per second squared; a full ramp covers
// 1000²/(2·10000) = 50 pulses in 0.1 s.
constexpr SpeedProfile kTrap{ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000};

class Engine : public ::testing::Test {
 protected:
  // Every axis gets kTrap so the timings assumed by the tests below hold, and the handler appends
  // each MotionEvent so tests can count events and read their reasons in the order they arrived.
  Engine() : e(8) {
    for (int ax = 0; ax < e.axisCount(); ++ax) e.setProfile(ax, kTrap);
    e.setEventHandler([this](const MotionEvent& ev) { events.push_back(ev); });
  }
  // Advances until every axis is done (or the time runs out); returns the time taken.
  double runUntilDone(double limit = 100, double step = 0.01) {
    const double t0 = e.time();
    // The budget is measured from this call's start, so repeated calls each get their own limit;
    // with the defaults an axis that never ends stops the loop after about 100 / 0.01 = 10000
    // advances.
    while (e.time() - t0 < limit) {
      bool busy = false;
      // All axes are scanned, not just the one a test moved, so any axis left running keeps the
      // loop going.
      for (int ax = 0; ax < e.axisCount(); ++ax) busy = busy || !e.isDone(ax);
      if (!busy) break;
      e.advance(step);
    }
    return e.time() - t0;
  }
  MotionEngine e;
  std::vector<MotionEvent> events;
};

// A fresh axis reports present, servo on, in position and on the origin window, with command
// position 0, the default mode and the Stopped phase.
TEST_F(Engine, StartsPresentServoOnIdleAtZero) {
  const AxisStatus s = e.status(3);
  EXPECT_TRUE(s.present);
  EXPECT_TRUE(s.servoOn);
  EXPECT_FALSE(s.alarm || s.emergency || s.moving);
  EXPECT_TRUE(s.inPosition);
  EXPECT_TRUE(s.origin);
  EXPECT_EQ(e.commandPosition(3), 0);
  EXPECT_EQ(e.mode(3), AxisMode{});
  EXPECT_EQ(e.phase(3), MotionPhase::Stopped);
}

// The indices lie below zero and at or beyond the eight axes: commands return InvalidAxis while
// queries answer neutral values (position 0, done, not present).
TEST_F(Engine, BadAxisGetsAnErrorNeverACrash) {
  for (int ax : {-1, 8, 64, 1000}) {
    EXPECT_EQ(e.moveRelative(ax, 10), MotionError::InvalidAxis);
    EXPECT_EQ(e.setServo(ax, false), MotionError::InvalidAxis);
    EXPECT_EQ(e.stop(ax), MotionError::InvalidAxis);
    EXPECT_EQ(e.overrideSpeed(ax, 5), MotionError::InvalidAxis);
    EXPECT_EQ(e.commandPosition(ax), 0);
    EXPECT_TRUE(e.isDone(ax));
    EXPECT_FALSE(e.status(ax).present);
  }
}

// Every axis of an engine built with a travel has its end-limit sensors fitted there.
TEST(Travel, SensorsFittedEitherSideOfZero) {
  // With travel 5000 each axis gets sensors at +5000 and -5000; a 10000-pulse move and a minus
  // velocity move both end on the sensor with its flag set, within the 20 simulated seconds the
  // loops allow.
  MotionEngine e(3, EngineOptions{.travel = 5000});
  for (int ax = 0; ax < 3; ++ax) {
    const EndLimits l = e.endLimits(ax);
    EXPECT_TRUE(l.plusFitted && l.minusFitted);
    EXPECT_EQ(l.plus, 5000);
    EXPECT_EQ(l.minus, -5000);
  }
  ASSERT_EQ(e.moveRelative(1, 10000), MotionError::None);
  for (int i = 0; i < 200 && !e.isDone(1); ++i) e.advance(0.1);
  EXPECT_EQ(e.commandPosition(1), 5000);
  EXPECT_TRUE(e.status(1).plusLimit);
  ASSERT_EQ(e.moveVelocity(2, Direction::Minus), MotionError::None);
  for (int i = 0; i < 200 && !e.isDone(2); ++i) e.advance(0.1);
  EXPECT_EQ(e.commandPosition(2), -5000);
  EXPECT_TRUE(e.status(2).minusLimit);
  EXPECT_FALSE(MotionEngine(1).endLimits(0).plusFitted);  // no travel given: none fitted
}

TEST(Travel, SettingFromTheEnvironment) {
  struct Row {
    const char* value;
    std::int64_t expect;
  };
  // Only a whole positive decimal up to kPositionRange is taken: unset, empty, non-numeric,
  // trailing characters, zero, negative, a value past 64 bits and kPositionRange + 1 all fall back
  // to kDefaultTravel, while kPositionRange itself is kept.
  const Row rows[] = {{"5000", 5000},       {nullptr, kDefaultTravel}, {"", kDefaultTravel},
                      {"abc", kDefaultTravel}, {"12x", kDefaultTravel},  {"0", kDefaultTravel},
                      {"-5", kDefaultTravel},  {"99999999999999999999", kDefaultTravel},
                      {"1125899906842625", kDefaultTravel}, {"1125899906842624", kPositionRange}};
  for (const Row& r : rows) {
    if (r.value) setenv("AXIORA_SIM_TRAVEL", r.value, 1);
    else unsetenv("AXIORA_SIM_TRAVEL");
    EXPECT_EQ(travelFromEnvironment(), r.expect) << (r.value ? r.value : "unset");
  }
  // The variable is removed once the table is done so it does not outlive this test.
  unsetenv("AXIORA_SIM_TRAVEL");
  EXPECT_GE(kDefaultTravel, 10'000'000);
}

TEST_F(Engine, AxisCountIsClamped) {
  // Zero axes is raised to one and 100 is cut to kMaxAxes.
  EXPECT_EQ(MotionEngine(0).axisCount(), 1);
  EXPECT_EQ(MotionEngine(100).axisCount(), kMaxAxes);
}

struct MoveCase {
  const char* name;
  ProfileShape shape;
  std::int64_t distance;
};
// Gives each parameter its name in gtest's failure output instead of a byte dump.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class ProfileMoves : public Engine, public ::testing::WithParamInterface<MoveCase> {};

// From position 100 with steps of 0.0037 s, which divide none of the ramp or cruise times evenly,
// each position must move only toward the target and never pass it, feedback must equal command,
// and the move must end on target with speed 0, the default mode and one Completed AxisEnded
// event.
TEST_P(ProfileMoves, ReachExactTargetWithoutOvershoot) {
  const MoveCase& c = GetParam();
  SpeedProfile p = kTrap;
  p.shape = c.shape;
  ASSERT_EQ(e.setProfile(1, p), MotionError::None);
  ASSERT_EQ(e.setPosition(1, 100), MotionError::None);
  ASSERT_EQ(e.moveRelative(1, c.distance), MotionError::None);
  // Right after the request, before any advance, the axis is already in InitSpeed and runs alone.
  EXPECT_EQ(e.phase(1), MotionPhase::InitSpeed);
  EXPECT_EQ(e.mode(1).kind, AxisModeKind::Alone);
  const std::int64_t target = 100 + c.distance;
  std::int64_t last = 100;
  while (!e.isDone(1)) {
    e.advance(0.0037);
    const std::int64_t pos = e.commandPosition(1);
    if (c.distance > 0) {
      EXPECT_GE(pos, last);
      EXPECT_LE(pos, target);
    } else {
      EXPECT_LE(pos, last);
      EXPECT_GE(pos, target);
    }
    EXPECT_EQ(e.feedbackPosition(1), pos);
    last = pos;
    // Ends a move that never finishes; the longest case, 2001 pulses near 1000 p/s, needs only
    // about 2 s.
    ASSERT_LT(e.time(), 60);
  }
  EXPECT_EQ(e.commandPosition(1), target);
  EXPECT_EQ(e.speed(1), 0);
  EXPECT_EQ(e.mode(1), AxisMode{});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::AxisEnded);
  EXPECT_EQ(events[0].index, 1);
  EXPECT_EQ(events[0].reason, StopReason::Completed);
}

// TriangleShort covers 13 pulses, fewer than the 100 a full ramp up and down to 1000 needs, so it
// never reaches cruise; SCurveOnePulse is the smallest nonzero move, in the minus direction.
INSTANTIATE_TEST_SUITE_P(All, ProfileMoves,
                         ::testing::Values(MoveCase{"ConstantPlus", ProfileShape::Constant, 777},
                                           MoveCase{"TrapezoidMinus", ProfileShape::Trapezoidal, -1234},
                                           MoveCase{"TriangleShort", ProfileShape::Trapezoidal, 13},
                                           MoveCase{"SCurvePlus", ProfileShape::SCurve, 2001},
                                           MoveCase{"SCurveOnePulse", ProfileShape::SCurve, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Timing for 1000 pulses: ramp up 0.1 s and 50 pulses, cruise 900 pulses in 0.9 s, ramp down from
// 1.0 s to 1.1 s; the checks fall at 0.05 s (accelerating at speed 500), 0.55 s (cruise), 1.05 s
// (decelerating) and 1.15 s (done on 1000).
TEST_F(Engine, AbsoluteMoveAndPhasesFollowProfile) {
  ASSERT_EQ(e.moveAbsolute(0, 1000), MotionError::None);
  e.advance(0.05);
  EXPECT_EQ(e.phase(0), MotionPhase::Accel);
  EXPECT_NEAR(e.speed(0), 500, 1e-6);
  e.advance(0.5);
  EXPECT_EQ(e.phase(0), MotionPhase::Constant);
  EXPECT_NEAR(e.velocity(0), 1000, 1e-6);
  e.advance(0.5);
  EXPECT_EQ(e.phase(0), MotionPhase::Decel);
  e.advance(0.1);
  EXPECT_EQ(e.commandPosition(0), 1000);
  EXPECT_TRUE(e.isDone(0));
}

// A zero-length move is accepted and counts as running until the next advance, even one of zero
// time, which ends it with its single event.
TEST_F(Engine, ZeroDistanceCompletesOnNextAdvance) {
  ASSERT_EQ(e.moveRelative(2, 0), MotionError::None);
  EXPECT_FALSE(e.isDone(2));
  e.advance(0);
  EXPECT_TRUE(e.isDone(2));
  EXPECT_EQ(events.size(), 1u);
}

// While axis 0 moves, both a new move and a command-position rewrite are refused with Busy.
TEST_F(Engine, MovingAxisRefusesASecondMove) {
  ASSERT_EQ(e.moveRelative(0, 500), MotionError::None);
  EXPECT_EQ(e.moveRelative(0, 500), MotionError::Busy);
  EXPECT_EQ(e.setCommandPosition(0, 5), MotionError::Busy);
}

struct RefuseCase {
  const char* name;
  void (*setup)(MotionEngine&);
  MotionError expected;
};
void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public Engine, public ::testing::WithParamInterface<RefuseCase> {};

// Each parameter puts axis 0 into one blocked state; a relative move, a velocity move and a group
// that includes axis 0 must all fail with that state's error, and after a full second neither axis
// 0 nor the group's other axis has moved.
TEST_P(Refusals, MoveIsRefusedAndNothingMoves) {
  GetParam().setup(e);
  EXPECT_EQ(e.moveRelative(0, 100), GetParam().expected);
  EXPECT_EQ(e.moveVelocity(0, Direction::Plus), GetParam().expected);
  const GroupEntry g[] = {{1, 10}, {0, 10}};
  EXPECT_EQ(e.startGroup(g, false), GetParam().expected);
  e.advance(1);
  EXPECT_EQ(e.commandPosition(0), 0);
  EXPECT_EQ(e.commandPosition(1), 0) << "a refused group starts no axis";
}

// AtSoftMax sets the soft range -10 to 0 while the axis sits at 0, so any plus move already starts
// on the maximum.
INSTANTIATE_TEST_SUITE_P(
    All, Refusals,
    ::testing::Values(
        RefuseCase{"ServoOff", [](MotionEngine& m) { m.setServo(0, false); }, MotionError::ServoOff},
        RefuseCase{"Alarm", [](MotionEngine& m) { m.setAlarm(0, true); }, MotionError::Alarm},
        RefuseCase{"Emergency", [](MotionEngine& m) { m.setEmergency(0, true); }, MotionError::Emergency},
        RefuseCase{"NotPresent", [](MotionEngine& m) { m.setPresent(0, false); }, MotionError::NotPresent},
        RefuseCase{"PlusSensor", [](MotionEngine& m) { m.forceLimit(0, Direction::Plus, true); },
                   MotionError::LimitActive},
        RefuseCase{"AtSoftMax",
                   [](MotionEngine& m) { m.setSoftLimits(0, SoftLimits{true, -10, 0}); },
                   MotionError::SoftLimit}),
    [](const auto& info) { return std::string(info.param.name); });

// Each fault setter is called through a member pointer on a velocity move of axis 4: the axis must
// end at once with no further travel and one Fault event, and the fault is then cleared so the
// next round starts from a working axis.
TEST_F(Engine, FaultsEndMotionAtOnce) {
  using Fault = MotionError (MotionEngine::*)(int, bool);
  const struct {
    Fault set;
    bool value;
  } faults[] = {{&MotionEngine::setServo, false},
                {&MotionEngine::setAlarm, true},
                {&MotionEngine::setEmergency, true}};
  for (const auto& f : faults) {
    events.clear();
    ASSERT_EQ(e.moveVelocity(4, Direction::Plus), MotionError::None);
    e.advance(0.2);
    const std::int64_t at = e.commandPosition(4);
    (e.*f.set)(4, f.value);
    EXPECT_TRUE(e.isDone(4));
    e.advance(0.2);
    EXPECT_EQ(e.commandPosition(4), at);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reason, StopReason::Fault);
    (e.*f.set)(4, !f.value);
  }
}

// Both axes are at full speed after 0.5 s; the emergency stop ends axis 1 on the spot, so its
// event comes first, while axis 0 is still in Decel 0.05 s later and its Stopped event follows.
TEST_F(Engine, DeceleratingStopAndEmergencyStop) {
  ASSERT_EQ(e.moveVelocity(0, Direction::Minus), MotionError::None);
  ASSERT_EQ(e.moveVelocity(1, Direction::Plus), MotionError::None);
  e.advance(0.5);
  EXPECT_NEAR(e.velocity(0), -1000, 1e-6);
  const std::int64_t p0 = e.commandPosition(0), p1 = e.commandPosition(1);
  e.stop(0);
  e.emergencyStop(1);
  EXPECT_TRUE(e.isDone(1));
  EXPECT_FALSE(e.isDone(0));
  e.advance(0.05);
  EXPECT_EQ(e.phase(0), MotionPhase::Decel);
  runUntilDone();
  // 1000 p/s at 10000 p/s^2 needs 50 pulses to stop.
  EXPECT_NEAR(static_cast<double>(e.commandPosition(0) - p0), -50, 1);
  EXPECT_EQ(e.commandPosition(1), p1);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].reason, StopReason::EmgStopped);
  EXPECT_EQ(events[1].reason, StopReason::Stopped);
}

// Sensors at +300 and -200: a plus velocity move halts on 300 with reason Limit, a further plus
// move is refused while that sensor is active, and a move away toward -1000 is allowed but halts
// on the minus sensor, which also clears the plus flag.
TEST_F(Engine, EndLimitSensorsStopTheAxisThere) {
  ASSERT_EQ(e.setEndLimits(2, EndLimits{true, 300, true, -200}), MotionError::None);
  ASSERT_EQ(e.moveVelocity(2, Direction::Plus), MotionError::None);
  runUntilDone();
  EXPECT_EQ(e.commandPosition(2), 300);
  EXPECT_TRUE(e.status(2).plusLimit);
  EXPECT_EQ(events.back().reason, StopReason::Limit);
  EXPECT_EQ(e.moveRelative(2, 5), MotionError::LimitActive);
  ASSERT_EQ(e.moveAbsolute(2, -1000), MotionError::None);  // away from it is fine
  runUntilDone();
  EXPECT_EQ(e.commandPosition(2), -200);
  EXPECT_TRUE(e.status(2).minusLimit);
  EXPECT_FALSE(e.status(2).plusLimit);
}

// Soft range -50 to 400: a target of 1000 is cut short on 400 with reason Limit, a target exactly
// on -50 ends as Completed, and a minimum above the maximum is rejected.
TEST_F(Engine, SoftLimitsStopAtTheLimitAndTargetOnItCompletes) {
  ASSERT_EQ(e.setSoftLimits(3, SoftLimits{true, -50, 400}), MotionError::None);
  ASSERT_EQ(e.moveAbsolute(3, 1000), MotionError::None);
  runUntilDone();
  EXPECT_EQ(e.commandPosition(3), 400);
  EXPECT_EQ(events.back().reason, StopReason::Limit);
  EXPECT_TRUE(e.status(3).plusSoftLimit);
  ASSERT_EQ(e.moveAbsolute(3, -50), MotionError::None);
  runUntilDone();
  EXPECT_EQ(e.commandPosition(3), -50);
  EXPECT_EQ(events.back().reason, StopReason::Completed);
  EXPECT_EQ(e.setSoftLimits(3, SoftLimits{true, 10, 5}), MotionError::InvalidArgument);
}

// Forcing the minus sensor on while axis 5 travels minus ends the move within the next 0.01 s
// step, with reason Limit.
TEST_F(Engine, ForcedSensorStopsAMovingAxis) {
  ASSERT_EQ(e.moveVelocity(5, Direction::Minus), MotionError::None);
  e.advance(0.3);
  e.forceLimit(5, Direction::Minus, true);
  e.advance(0.01);
  EXPECT_TRUE(e.isDone(5));
  EXPECT_EQ(events.back().reason, StopReason::Limit);
}

// The origin flag is on within 2 pulses of zero and off from 3 pulses out, on both sides.
TEST_F(Engine, OriginSensorIsAWindowAroundZero) {
  const struct {
    std::int64_t pos;
    bool active;
  } cases[] = {{0, true}, {2, true}, {-2, true}, {3, false}, {-3, false}, {5000, false}};
  for (const auto& c : cases) {
    e.setCommandPosition(0, c.pos);
    EXPECT_EQ(e.status(0).origin, c.active) << c.pos;
  }
}

// Feedback set to 50 while command is 0 keeps that offset through the move, so 100 pulses later
// feedback reads 150.
TEST_F(Engine, FeedbackFollowsCommandWithItsOwnOffset) {
  e.setFeedbackPosition(0, 50);
  ASSERT_EQ(e.moveRelative(0, 100), MotionError::None);
  runUntilDone();
  EXPECT_EQ(e.commandPosition(0), 100);
  EXPECT_EQ(e.feedbackPosition(0), 150);
}

// Axis and map last-error values are stored as given and read back unchanged.
TEST_F(Engine, LastErrorIsKeptForTheDevice) {
  EXPECT_EQ(e.setLastError(6, 42), MotionError::None);
  EXPECT_EQ(e.lastError(6), 42);
  EXPECT_EQ(e.setMapLastError(1, 7), MotionError::None);
  EXPECT_EQ(e.mapLastError(1), 7);
}

// Rejected cases: zero cruise speed, a negative ramp value, a NaN speed and a shape outside the
// enum; none may change the axis's stored profile.
TEST_F(Engine, InvalidProfilesAreRefused) {
  const SpeedProfile bad[] = {
      {ProfileShape::Trapezoidal, 0, 0, 0, 1, 1},
      {ProfileShape::Trapezoidal, 0, 100, 0, -1, 1},
      {ProfileShape::SCurve, 0, NAN, 0, 1, 1},
      {static_cast<ProfileShape>(7), 0, 100, 0, 1, 1},
  };
  for (const SpeedProfile& p : bad) EXPECT_EQ(e.setProfile(0, p), MotionError::InvalidArgument);
  EXPECT_EQ(e.profile(0).workSpeed, kTrap.workSpeed);
}

// Negative, NaN and infinite steps are ignored and leave time at 0; one 5 s step covers the whole
// 1.1 s move, which must still land exactly on 1000.
TEST_F(Engine, LargeStepsAreSubdividedAndAdvanceIgnoresBadTime) {
  ASSERT_EQ(e.moveRelative(0, 1000), MotionError::None);
  e.advance(-1);
  e.advance(NAN);
  e.advance(INFINITY);
  EXPECT_EQ(e.time(), 0);
  e.advance(5);
  EXPECT_EQ(e.commandPosition(0), 1000);
  EXPECT_DOUBLE_EQ(e.time(), 5);
}

// With command 100, feedback 104 and general counter -9, the latch keeps four values, the third
// reading 4, which matches 104 - 100 here; moving the axis afterwards changes none of them.
TEST_F(Engine, LatchCatchesAllFourCounters) {
  EXPECT_FALSE(e.isLatched(0));
  e.setPosition(0, 100);
  e.setFeedbackPosition(0, 104);
  e.setGeneralCounter(0, -9);
  ASSERT_EQ(e.triggerLatch(0), MotionError::None);
  e.setPosition(0, 500);
  EXPECT_TRUE(e.isLatched(0));
  const std::int64_t expected[] = {100, 104, 4, -9};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(e.latchedValue(0, k), expected[k]) << k;
  // An out-of-range counter index or axis reads 0, and a reset clears both the latched flag and
  // the values.
  EXPECT_EQ(e.latchedValue(0, 4), 0);
  EXPECT_EQ(e.latchedValue(-1, 0), 0);
  ASSERT_EQ(e.resetLatch(0), MotionError::None);
  EXPECT_FALSE(e.isLatched(0));
  EXPECT_EQ(e.latchedValue(0, 0), 0);
  EXPECT_EQ(e.triggerLatch(99), MotionError::InvalidAxis);
}

// With at most 1000 substeps the hour-long advance must still cover all 3600 s: at 1000 p/s that
// is 3.6 million pulses less the 50 lost while ramping up over 0.1 s.
TEST_F(Engine, LongGapIsCoveredInBoundedSteps) {
  MotionEngine m(1, EngineOptions{.maxSubsteps = 1000});
  m.setProfile(0, kTrap);
  ASSERT_EQ(m.moveVelocity(0, Direction::Plus), MotionError::None);
  m.advance(3600);
  EXPECT_NEAR(static_cast<double>(m.commandPosition(0)), 3600 * 1000.0 - 50, 2);
  EXPECT_DOUBLE_EQ(m.time(), 3600);
}

// Two engines fed the same script, with steps cycling from 0.0013 to 0.0091 s, a stop of axis 1
// partway and a line on map 0 over axes 2 and 3, must match exactly in position, velocity, phase
// and time.
TEST_F(Engine, SameStepsGiveTheSameState) {
  auto script = [](MotionEngine& m) {
    for (int ax = 0; ax < m.axisCount(); ++ax)
      m.setProfile(ax, SpeedProfile{ProfileShape::SCurve, 10, 1500 + 100.0 * ax, 0, 7000, 9000});
    m.moveRelative(0, 12345);
    m.moveVelocity(1, Direction::Minus);
    m.mapAxes(0, 0b1100);
    const std::int64_t d[] = {300, -700};
    m.lineRelative(0, d);
    for (int i = 0; i < 300; ++i) {
      m.advance(0.0013 * (i % 7 + 1));
      if (i == 100) m.stop(1);
    }
  };
  MotionEngine a(8), b(8);
  script(a);
  script(b);
  for (int ax = 0; ax < 8; ++ax) {
    EXPECT_EQ(a.commandPosition(ax), b.commandPosition(ax));
    EXPECT_EQ(a.velocity(ax), b.velocity(ax));
    EXPECT_EQ(a.phase(ax), b.phase(ax));
  }
  EXPECT_EQ(a.time(), b.time());
}

}  // namespace

namespace {

// Random requests with extreme values: every answer is an error code, never a crash or an
// overflow (the sanitizers watch), and the counters stay inside the position range.
TEST(EngineRobustness, RandomRequestsNeverBreakIt) {
  // Six axes, four maps and two lists of eight items; the list starter turns each item into a
  // relative move of axis code % 6 by its first word, or by 1 when it has none.
  MotionEngine e(6, EngineOptions{.maps = 4, .lists = 2, .listCapacity = 8});
  e.setListStarter([](MotionEngine& m, int, const ListItem& item) {
    return m.moveRelative(static_cast<int>(item.code % 6), item.words.empty() ? 1 : item.words[0]);
  });
  std::uint64_t seed = 12345;
  // A fixed-seed 64-bit linear congruential generator, so every run replays the same 4000
  // requests; the low 17 bits, which repeat on the shortest cycles in such a generator, are
  // dropped.
  auto rnd = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return seed >> 17;
  };
  const std::int64_t extremes[] = {0, 1, -1, 1000, -77777, kPositionRange, -kPositionRange,
                                   kPositionRange + 1, INT64_MAX, INT64_MIN};
  // Two draws in three are uniform in -10000..10000; the rest pick an extreme, including both
  // sides of kPositionRange and the 64-bit limits.
  auto val = [&] { return rnd() % 3 ? static_cast<std::int64_t>(rnd() % 20001) - 10000 : extremes[rnd() % 10]; };
  auto dbl = [&] {
    const double d[] = {0, -1, 1e300, -1e300, NAN, INFINITY, 500, 90, 12345.5};
    return d[rnd() % 9];
  };
  for (int i = 0; i < 4000; ++i) {
    // Axis indices run from -1 to 6 and map indices from -1 to 4, one invalid index below and one
    // above the engine's counts.
    const int ax = static_cast<int>(rnd() % 8) - 1;
    const int m = static_cast<int>(rnd() % 6) - 1;
    // Values 0 to 22 each issue one kind of request; the remaining value, 23, advances time by 0
    // to 9.99 s.
    switch (rnd() % 24) {
      case 0: e.moveRelative(ax, val()); break;
      case 1: e.moveAbsolute(ax, val()); break;
      case 2: e.moveVelocity(ax, rnd() % 2 ? Direction::Plus : Direction::Minus); break;
      case 3: e.stop(ax); break;
      case 4: e.emergencyStop(ax); break;
      case 5: e.setProfile(ax, SpeedProfile{static_cast<ProfileShape>(rnd() % 3), dbl(), dbl(), dbl(), dbl(), dbl()}); break;
      case 6: e.setSoftLimits(ax, SoftLimits{rnd() % 2 == 0, val(), val()}); break;
      case 7: e.setEndLimits(ax, EndLimits{rnd() % 2 == 0, val(), rnd() % 2 == 0, val()}); break;
      case 8: e.mapAxes(m, rnd() & 0xFF); break;
      case 9: { const std::int64_t d[] = {val(), val(), val(), val(), val(), val()};
                e.lineRelative(m, std::span(d, static_cast<std::size_t>(std::popcount(e.mapMask(m))))); break; }
      case 10: e.arcAngle(m, {static_cast<int>(rnd() % 6), static_cast<int>(rnd() % 6)}, {val(), val()}, dbl()); break;
      case 11: e.arcEndPoint(m, {0, 1}, {val(), val()}, {val(), val()}, ArcDirection::Clockwise); break;
      case 12: e.arcThreePoints(m, {0, 1}, {val(), val()}, {val(), val()}); break;
      case 13: e.helical(m, {0, 1}, {val(), val()}, dbl(), static_cast<int>(rnd() % 7) - 1, val()); break;
      case 14: { const std::int64_t p[] = {val(), val(), val(), val(), val(), val()}; e.path(m, p, rnd() % 2 == 0); break; }
      case 15: e.setHomeConfig(ax, HomeConfig{static_cast<HomeMode>(rnd() % 6), static_cast<std::int32_t>(val()),
                                              static_cast<std::int32_t>(val()), val(), PosClearMode::Both}); break;
      case 16: e.startHome(ax, rnd() % 2 ? Direction::Plus : Direction::Minus); break;
      case 17: e.overridePosition(ax, val()); break;
      case 18: e.overrideDistance(ax, val()); break;
      case 19: e.overrideSpeed(ax, dbl()); break;
      case 20: e.listStart(m, rnd() & 0x3F); e.listPush(m, ListItem{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(rnd()), {val()}}); break;
      case 21: rnd() % 2 ? e.setServo(ax, rnd() % 4 != 0) : e.setAlarm(ax, rnd() % 4 == 0); break;
      case 22: e.setPosition(ax, val()); e.forceLimit(ax, Direction::Minus, rnd() % 5 == 0); break;
      default: e.advance(static_cast<double>(rnd() % 1000) / 100.0); break;
    }
    // After every request each command position must stay within plus or minus kPositionRange and
    // each velocity must be finite.
    for (int a = 0; a < e.axisCount(); ++a) {
      ASSERT_LE(e.commandPosition(a), kPositionRange);
      ASSERT_GE(e.commandPosition(a), -kPositionRange);
      ASSERT_TRUE(std::isfinite(e.velocity(a)));
    }
  }
}

}  // namespace

// --- Stops, long runs and large positions against the closed form of the plan ---
namespace {

struct StopCase {
  const char* name;
  SpeedProfile profile;
  std::int64_t distance;
  double stopAt;   // fraction of the move's duration at which stop() is called
  bool map;        // a two-axis line instead of a single axis
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StoppedMoves : public ::testing::TestWithParam<StopCase> {};

// A stop decelerates from the current speed but never carries the axis past the target.
TEST_P(StoppedMoves, EndAtOrBeforeTheTarget) {
  const StopCase& c = GetParam();
  MotionEngine e(2);
  std::vector<MotionEvent> events;
  e.setEventHandler([&](const MotionEvent& ev) { events.push_back(ev); });
  const std::int64_t start = 1000;
  ASSERT_EQ(e.setPosition(0, start), MotionError::None);
  ASSERT_EQ(e.setPosition(1, start), MotionError::None);
  SpeedProfile p = c.profile;
  p.initSpeed = std::min(p.initSpeed, p.workSpeed);
  // stopAt scales this closed-form duration, planned with the start speed no higher than the
  // cruise speed; with stopAt 1.5 the move ends before stop() is ever reached.
  const double duration = SpeedPlan::make(p, static_cast<double>(std::llabs(c.distance))).duration();
  if (c.map) {
    // In the map case axes 0 and 1 form map 0 and only axis 0 travels, so its event is MapEnded
    // rather than AxisEnded.
    ASSERT_EQ(e.mapAxes(0, 0b11), MotionError::None);
    ASSERT_EQ(e.setMapProfile(0, c.profile), MotionError::None);
    const std::int64_t d[] = {c.distance, 0};
    ASSERT_EQ(e.lineRelative(0, d), MotionError::None);
  } else {
    ASSERT_EQ(e.setProfile(0, c.profile), MotionError::None);
    ASSERT_EQ(e.moveRelative(0, c.distance), MotionError::None);
  }
  const std::int64_t target = start + c.distance;
  const int dir = c.distance > 0 ? 1 : -1;
  const double step = 0.001;
  bool stopped = false;
  // A cap of a million 1 ms steps ends a move that never stops.
  for (int k = 0; k < 1000000 && !e.isDone(0); ++k) {
    if (!stopped && e.time() >= c.stopAt * duration) {
      ASSERT_EQ(e.stop(0), MotionError::None);
      stopped = true;
    }
    e.advance(step);
    // Multiplying by dir folds both directions into one check: a positive product means the axis
    // has passed the target.
    ASSERT_LE(dir * (e.commandPosition(0) - target), 0) << "at " << e.time() << " s";
  }
  ASSERT_TRUE(e.isDone(0));
  EXPECT_LE(dir * (e.commandPosition(0) - target), 0);
  EXPECT_EQ(e.speed(0), 0);
  EXPECT_EQ(e.phase(0), MotionPhase::Stopped);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, c.map ? EventKind::MapEnded : EventKind::AxisEnded);
  EXPECT_EQ(events[0].reason, c.stopAt < 1 ? StopReason::Stopped : StopReason::Completed);
  if (c.stopAt >= 1) {
    EXPECT_EQ(e.commandPosition(0), target);
  }
}

constexpr SpeedProfile kTrapStop{ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000};
constexpr SpeedProfile kSCurveStop{ProfileShape::SCurve, 0, 1000, 0, 10000, 10000};
// Starts at full speed and cannot brake within the distance: reaches the target at speed.
constexpr SpeedProfile kOverspeed{ProfileShape::Trapezoidal, 1000, 1000, 0, 1000, 100};
constexpr SpeedProfile kOverspeedS{ProfileShape::SCurve, 1000, 1000, 0, 1000, 100};

// The fractions place stop() before the final ramp, early and late inside it, and after the move;
// the overspeed cases stop an axis that is still running at its starting speed.
INSTANTIATE_TEST_SUITE_P(
    All, StoppedMoves,
    ::testing::Values(StopCase{"TrapezoidBeforeFinalRamp", kTrapStop, 1000, 0.5, false},
                      StopCase{"TrapezoidDuringFinalRamp", kTrapStop, -1000, 0.95, false},
                      StopCase{"TrapezoidAfterTheMove", kTrapStop, 1000, 1.5, false},
                      StopCase{"SCurveBeforeFinalRamp", kSCurveStop, 1000, 0.5, false},
                      StopCase{"SCurveEarlyInFinalRamp", kSCurveStop, 1000, 0.88, false},
                      StopCase{"SCurveLateInFinalRamp", kSCurveStop, -1000, 0.97, false},
                      StopCase{"SCurveAfterTheMove", kSCurveStop, 1000, 1.5, false},
                      StopCase{"OverspeedTrapezoid", kOverspeed, 100, 0.5, false},
                      StopCase{"OverspeedSCurve", kOverspeedS, -100, 0.3, false},
                      StopCase{"MapSCurveInFinalRamp", kSCurveStop, 1000, 0.9, true},
                      StopCase{"MapOverspeed", kOverspeed, -100, 0.5, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Velocity moves have no target: a stop brakes over the profile's whole ramp.
TEST(StoppedMoves, VelocityMoveStillBrakesOverItsRamp) {
  MotionEngine e(1);
  ASSERT_EQ(e.setProfile(0, kTrapStop), MotionError::None);
  ASSERT_EQ(e.moveVelocity(0, Direction::Plus), MotionError::None);
  // Full speed is reached after 0.1 s, so 0.5 s later the axis cruises at 1000 when the stop
  // comes.
  for (int k = 0; k < 500; ++k) e.advance(0.001);
  const std::int64_t at = e.commandPosition(0);
  e.stop(0);
  for (int k = 0; k < 500 && !e.isDone(0); ++k) e.advance(0.001);
  EXPECT_TRUE(e.isDone(0));
  EXPECT_NEAR(static_cast<double>(e.commandPosition(0) - at), 50.0, 1.0);  // v^2 / 2d
}

struct BoundaryCase {
  const char* name;
  SpeedProfile profile;
  std::int64_t distance;
  double step;
  int steps;  // the move's closed-form duration is exactly this many steps
};
void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }

class StepBoundary : public ::testing::TestWithParam<BoundaryCase> {};

// With maxStep equal to the step, the move must still be running after steps - 1 advances and done
// on the next, its event stamped exactly steps × step.
TEST_P(StepBoundary, MoveIsDoneOnTheStepItsDurationEnds) {
  const BoundaryCase& c = GetParam();
  MotionEngine e(1, EngineOptions{.maxStep = c.step});
  std::vector<MotionEvent> events;
  e.setEventHandler([&](const MotionEvent& ev) { events.push_back(ev); });
  ASSERT_EQ(e.setProfile(0, c.profile), MotionError::None);
  ASSERT_EQ(e.moveRelative(0, c.distance), MotionError::None);
  for (int k = 1; k < c.steps; ++k) {
    e.advance(c.step);
    ASSERT_FALSE(e.isDone(0)) << "step " << k;
  }
  e.advance(c.step);
  EXPECT_TRUE(e.isDone(0));
  EXPECT_EQ(e.commandPosition(0), c.distance);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_DOUBLE_EQ(events[0].time, c.steps * c.step);
}

// Constant1500 runs 1500 pulses at 1000 p/s in 1.5 s; Trapezoid1500 takes 0.2 s for its two
// 50-pulse ramps instead of 0.1 s at cruise, so 1.6 s; ConstantTenthSteps runs 2999 pulses at 10
// p/s, 299.9 s or 2999 steps of 0.1 s.
INSTANTIATE_TEST_SUITE_P(
    All, StepBoundary,
    ::testing::Values(
        BoundaryCase{"Constant1500", {ProfileShape::Constant, 0, 1000, 0, 0, 0}, 1500, 0.001, 1500},
        BoundaryCase{"Trapezoid1500", kTrapStop, 1500, 0.001, 1600},
        BoundaryCase{"SCurve1500", {ProfileShape::SCurve, 0, 1000, 0, 15000, 15000}, 1500, 0.001, 1600},
        BoundaryCase{"ConstantTenthSteps", {ProfileShape::Constant, 0, 10, 0, 0, 0}, 2999, 0.1, 2999}),
    [](const auto& info) { return std::string(info.param.name); });

// A very long slow move: time is whole steps, so nothing drifts from the closed form.
TEST(LongRuns, TenMillionPulsesAtOnePulsePerSecond) {
  const double step = 9.7;  // not a whole number in binary
  MotionEngine e(1, EngineOptions{.maxStep = step});
  // Unit speed and ramps: 0.5 pulse on each 1 s ramp plus 9,999,999 pulses of cruise give
  // 10,000,001 s, about 1,030,928 steps of 9.7 s, well under the 2,000,000 cap.
  const SpeedProfile p{ProfileShape::Trapezoidal, 0, 1, 0, 1, 1};
  const std::int64_t distance = 10'000'000;
  const SpeedPlan plan = SpeedPlan::make(p, static_cast<double>(distance));
  ASSERT_EQ(e.setProfile(0, p), MotionError::None);
  ASSERT_EQ(e.moveRelative(0, distance), MotionError::None);
  std::int64_t k = 0;
  while (!e.isDone(0)) {
    e.advance(step);
    ++k;
    // Every 100000 steps the position must be within one pulse of the closed form at k × step.
    if (k % 100000 == 0) {
      ASSERT_NEAR(static_cast<double>(e.commandPosition(0)), plan.at(static_cast<double>(k) * step).s, 1.0);
    }
    ASSERT_LT(k, 2'000'000);
  }
  EXPECT_EQ(e.commandPosition(0), distance);
  // The move must end on the first step whose end reaches the plan's duration, not a step later.
  EXPECT_GE(static_cast<double>(k) * step, plan.duration());
  EXPECT_LT(static_cast<double>(k - 1) * step, plan.duration());
}

// Near the top of the range the position is the whole start plus the rounded distance.
TEST(LongRuns, LargeStartPositionsLoseNothing) {
  MotionEngine e(1);
  // About 7.9e14, where neighbouring doubles are 0.125 apart, so the travelled distance is taken
  // as an integer difference from the start before conversion.
  const auto start = static_cast<std::int64_t>(1.4 * static_cast<double>(std::int64_t{1} << 49));
  const SpeedProfile p{ProfileShape::SCurve, 137, 1000, 0, 7777, 3333};
  const std::int64_t distance = -4321;
  const SpeedPlan plan = SpeedPlan::make(p, 4321.0);
  ASSERT_EQ(e.setProfile(0, p), MotionError::None);
  ASSERT_EQ(e.setPosition(0, start), MotionError::None);
  ASSERT_EQ(e.moveRelative(0, distance), MotionError::None);
  const double step = 0.0007;
  for (int k = 1; !e.isDone(0); ++k) {
    e.advance(step);
    if (e.isDone(0)) break;
    const double travelled = static_cast<double>(start - e.commandPosition(0));
    // Travel must stay within half a pulse of the closed form, the bound that rounding to whole
    // pulses allows.
    ASSERT_LE(std::fabs(travelled - plan.at(k * step).s), 0.5 + 1e-6) << "step " << k;
    ASSERT_LT(k, 100000);
  }
  EXPECT_EQ(e.commandPosition(0), start + distance);
}

// Moves longer than a 64-bit count of nanoseconds (about 292 years): each ends on its
// target at the time its plan gives, and never goes back on the way.
struct CenturiesCase {
  const char* name;
  SpeedProfile profile;
  std::int64_t from, to;
  bool map;  // a two-axis line, the second axis going the other way
};

TEST(LongRuns, MovesLongerThanTheTickCountEndOnTheirTargets) {
  // SlowTrapezoid ramps take 4e-6 / 5e-16 = 8e9 s and 16000 pulses each, leaving 8000 pulses of
  // cruise, 2e9 s, for 1.8e10 s in all; FullRangeLine plans the diagonal, √2 times each axis's
  // distance, as its axes move equal amounts in opposite directions.
  const CenturiesCase cases[] = {
      {"FullRangeConstant", {ProfileShape::Constant, 0, 1e5, 0, 0, 0}, -kPositionRange, kPositionRange, false},
      {"SlowTrapezoid", {ProfileShape::Trapezoidal, 0, 4e-6, 0, 5e-16, 5e-16}, 0, 40000, false},
      {"SlowSCurveDown", {ProfileShape::SCurve, 1e-6, 4e-6, 0, 7.5e-16, 7.5e-16}, 40000, 0, false},
      {"FullRangeLine", {ProfileShape::Trapezoidal, 0, 1.4e5, 0, 1, 1}, -kPositionRange, kPositionRange, true},
  };
  // Each 1e8 s advance spans ten maxStep lengths of 1e7 s, and the event time is checked to within
  // one maxStep.
  const double step = 1e8;
  for (const CenturiesCase& c : cases) {
    SCOPED_TRACE(c.name);
    MotionEngine e(2, EngineOptions{.maxStep = 1e7});
    std::vector<MotionEvent> events;
    e.setEventHandler([&](const MotionEvent& ev) { events.push_back(ev); });
    ASSERT_EQ(e.setPosition(0, c.from), MotionError::None);
    ASSERT_EQ(e.setPosition(1, c.to), MotionError::None);
    const double distance = std::fabs(static_cast<double>(c.to - c.from));
    double duration = 0;
    if (c.map) {
      ASSERT_EQ(e.mapAxes(0, 0b11), MotionError::None);
      ASSERT_EQ(e.setMapProfile(0, c.profile), MotionError::None);
      const std::int64_t ends[] = {c.to, c.from};
      ASSERT_EQ(e.lineAbsolute(0, ends), MotionError::None);
      duration = SpeedPlan::make(c.profile, distance * std::sqrt(2.0)).duration();
    } else {
      ASSERT_EQ(e.setProfile(0, c.profile), MotionError::None);
      ASSERT_EQ(e.moveAbsolute(0, c.to), MotionError::None);
      duration = SpeedPlan::make(c.profile, distance).duration();
    }
    // Each case must outlast 1e10 s, beyond the roughly 9.2e9 s a signed 64-bit nanosecond count
    // holds.
    ASSERT_GT(duration, 1e10);
    const int dir = c.to > c.from ? 1 : -1;
    std::int64_t last = c.from;
    while (!e.isDone(0)) {
      // The move must be over within one step past its planned duration.
      ASSERT_LT(e.time(), duration + step);
      e.advance(step);
      ASSERT_GE(dir * (e.commandPosition(0) - last), 0) << "at " << e.time() << " s";
      last = e.commandPosition(0);
    }
    EXPECT_EQ(e.commandPosition(0), c.to);
    if (c.map) {
      EXPECT_EQ(e.commandPosition(1), c.from);
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].reason, StopReason::Completed);
    EXPECT_NEAR(events[0].time, duration, 1e7);
  }
}

// A velocity move that long keeps its speed, and stops when told to.
TEST(LongRuns, AVelocityMoveOutlivesTheTickCount) {
  MotionEngine e(1, EngineOptions{.maxStep = 1e7});
  // 200 steps of 1e8 s give exactly 2e10 s, and at 1e-3 p/s the axis covers 2e7 pulses; a Constant
  // profile has no ramp, so the stop ends the move on the next advance, even a zero one.
  ASSERT_EQ(e.setProfile(0, SpeedProfile{ProfileShape::Constant, 0, 1e-3, 0, 0, 0}), MotionError::None);
  ASSERT_EQ(e.moveVelocity(0, Direction::Plus), MotionError::None);
  for (int k = 0; k < 200; ++k) e.advance(1e8);
  EXPECT_EQ(e.time(), 2e10);
  EXPECT_NEAR(static_cast<double>(e.commandPosition(0)), 2e7, 1.0);
  EXPECT_EQ(e.stop(0), MotionError::None);
  e.advance(0);
  EXPECT_TRUE(e.isDone(0));
}

// Time is kept in whole ticks: a million millisecond steps make exactly 1000 s.
TEST(LongRuns, EngineTimeDoesNotDrift) {
  MotionEngine e(1);
  e.moveVelocity(0, Direction::Plus);
  // Adding 0.001 as a double a million times need not give exactly 1000.0; the exact comparison
  // relies on the engine counting whole ticks.
  for (int k = 0; k < 1000000; ++k) e.advance(0.001);
  EXPECT_EQ(e.time(), 1000.0);
}

}  // namespace
