/*
 * Exercises the simulated engine's homing search from start to finish. The fixture builds a
 * four-axis engine and records every event raised through its handler. runHome advances time until
 * the axis leaves the Searching state. The parameterised suite sets the home mode, the speed, the
 * end limits and the start position, then checks where the command and feedback counters end and
 * that a single HomeEnded event arrives. Further tests cover a search that fails through a stop,
 * an emergency stop, servo off or an end limit, and the validation of homing settings.
 */
#include "MotionEngine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace axiora::sim;

namespace {

class Home : public ::testing::Test {
 protected:
  // Four axes, numbered 0 to 3. The handler appends each event, so tests can count them after
  // clearing the vector.
  Home() : e(4) {
    e.setEventHandler([this](const MotionEvent& ev) { events.push_back(ev); });
  }
  void runHome(int ax) {
    // The loop is capped at 10000 steps of 0.01 s, which is 100 simulated seconds. It ends as soon
    // as the state leaves Searching, so a search that never finishes fails the later Done
    // assertion instead of hanging.
    for (int i = 0; i < 10000 && e.homeState(ax) == HomeState::Searching; ++i) e.advance(0.01);
  }
  MotionEngine e;
  std::vector<MotionEvent> events;
};

// One row per homing scenario. expectCmd and expectFb are the values the command and feedback
// counters must hold once the search is Done.
struct HomeCase {
  const char* name;
  HomeConfig cfg;
  std::int64_t start;
  Direction dir;
  EndLimits limits;
  std::int64_t expectCmd;
  std::int64_t expectFb;
};
// Lets gtest print the case name in failure output and test names instead of the raw struct bytes.
void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

class HomeSearch : public Home, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(HomeSearch, FindsTheSensorAndClearsAsConfigured) {
  const HomeCase& c = GetParam();
  ASSERT_EQ(e.setHomeConfig(1, c.cfg), MotionError::None);
  // Every case uses the same homing speed settings, so the rows differ only in configuration,
  // start, direction and limits.
  ASSERT_EQ(e.setHomeSpeed(1, HomeSpeed{ProfileShape::Trapezoidal, 4000, 40000, 40000, 300}),
            MotionError::None);
  ASSERT_EQ(e.setEndLimits(1, c.limits), MotionError::None);
  e.setPosition(1, c.start);
  // Feedback starts 7 ahead of command. A row whose expectFb equals expectCmd + 7 shows the offset
  // survived, meaning feedback was not cleared; equal values show it was cleared or taken over.
  e.setFeedbackPosition(1, c.start + 7);
  ASSERT_EQ(e.startHome(1, c.dir), MotionError::None);
  EXPECT_EQ(e.homeState(1), HomeState::Searching);
  EXPECT_TRUE(e.status(1).homing);
  EXPECT_FALSE(e.isDone(1));
  EXPECT_FALSE(e.homeSuccess(1));
  runHome(1);
  EXPECT_EQ(e.homeState(1), HomeState::Done);
  EXPECT_TRUE(e.homeSuccess(1));
  EXPECT_TRUE(e.isDone(1));
  EXPECT_EQ(e.commandPosition(1), c.expectCmd);
  EXPECT_EQ(e.feedbackPosition(1), c.expectFb);
  // The search runs through several internal phases, but only its end may be reported.
  ASSERT_EQ(events.size(), 1u) << "one event for the whole search";
  EXPECT_EQ(events[0].kind, EventKind::HomeEnded);
  EXPECT_EQ(events[0].reason, StopReason::Completed);
}

constexpr EndLimits kNoLimits{};
// Both ends are enabled, one at 8000 and one at -3000. The MinusLimit row ends at -2999, one pulse
// inside -3000.
constexpr EndLimits kLimits{true, 8000, true, -3000};

// Rows read as name, home config, start, direction, limits, expected command, expected feedback.
// Example: OriginOffset clears nothing and applies offset 250, so command ends at 250 and feedback
// at 250 + 7 = 257. The trailing lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    All, HomeSearch,
    ::testing::Values(
        // Origin at 0: the counter is then cleared to 0 (both counters).
        HomeCase{"OriginClearBoth", {HomeMode::Origin, 0, 0, 0, PosClearMode::Both}, 5000, Direction::Minus,
                 kNoLimits, 0, 0},
        HomeCase{"OriginNoClearEndsOnSensor", {HomeMode::Origin, 0, 0, 0, PosClearMode::None}, 5000,
                 Direction::Minus, kNoLimits, 0, 7},
        HomeCase{"OriginWithEscape", {HomeMode::Origin, 0, 500, 0, PosClearMode::None}, -5000,
                 Direction::Plus, kNoLimits, 0, 7},
        HomeCase{"OriginOffset", {HomeMode::Origin, 0, 0, 250, PosClearMode::None}, 5000, Direction::Minus,
                 kNoLimits, 250, 257},
        HomeCase{"MinusLimit", {HomeMode::Limit, 0, 0, 0, PosClearMode::None}, 1000, Direction::Minus,
                 kLimits, -2999, -2992},
        HomeCase{"PlusLimitIndex", {HomeMode::LimitIndex, 2, 0, 0, PosClearMode::None}, 1000,
                 Direction::Plus, kLimits, 7999 - 2000, 7999 - 2000 + 7},
        HomeCase{"IndexOnly", {HomeMode::Index, 0, 0, 0, PosClearMode::None}, 2500, Direction::Minus,
                 kNoLimits, 2000, 2007},
        HomeCase{"OriginIndex", {HomeMode::OriginIndex, 2, 0, 0, PosClearMode::None}, -4000,
                 Direction::Plus, kNoLimits, 2000, 2007},
        HomeCase{"AlreadyOnOrigin", {HomeMode::Origin, 0, 0, 0, PosClearMode::Both}, 1, Direction::Plus,
                 kNoLimits, 0, 0},
        // Cleared where the sensor came on: the origin's edge at +2, the brake carries the
        // axis on past it.
        HomeCase{"StopNoClear", {HomeMode::Origin, 0, 0, 0, PosClearMode::None, HomeFinish::Stop}, 5000,
                 Direction::Minus, kNoLimits, -200, -193},
        // Started on the origin: off it by the escape distance (to +500) first, then the search.
        HomeCase{"StopLeavesTheOriginByTheEscapeFirst",
                 {HomeMode::Origin, 0, 500, 0, PosClearMode::None, HomeFinish::Stop}, 0, Direction::Minus,
                 kNoLimits, -200, -193},
        HomeCase{"StopClearedOnTheOrigin", {HomeMode::Origin, 0, 0, 0, PosClearMode::BothOnSensor, HomeFinish::Stop},
                 5000, Direction::Minus, kNoLimits, -202, -202},
        // ... the limit at -3000, then one pulse back off it.
        HomeCase{"OffClearedOnTheLimit", {HomeMode::Limit, 0, 0, 0, PosClearMode::BothOnSensor, HomeFinish::Off},
                 1000, Direction::Minus, kLimits, 1, 1},
        // ... the second index pulse (-1000), before the offset.
        HomeCase{"IndexClearedThenOffset",
                 {HomeMode::Origin, 1, 0, 250, PosClearMode::BothOnSensor, HomeFinish::IndexAhead}, 5000,
                 Direction::Minus, kNoLimits, 250, 250},
        HomeCase{"CommandToFeedback", {HomeMode::Origin, 0, 0, 100, PosClearMode::CommandToFeedback}, 3000,
                 Direction::Minus, kNoLimits, 107, 107},
        // The feedback catches up with the command first: nothing left to take over.
        HomeCase{"DeviationThenCommandToFeedback",
                 {HomeMode::Origin, 0, 0, 100, PosClearMode::CommandToFeedback, HomeFinish::Creep, true}, 3000,
                 Direction::Minus, kNoLimits, 100, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// Three ways to cut a search short, tried on the same axis: 0 is stop, 1 is emergency stop, 2 is
// servo off. Servo is switched back on at the top of each pass because pass 2 left it off.
TEST_F(Home, StopOrFaultFailsTheSearch) {
  for (int how = 0; how < 3; ++how) {
    events.clear();
    e.setServo(0, true);
    e.setPosition(0, 100000);
    ASSERT_EQ(e.startHome(0, Direction::Minus), MotionError::None);
    // Half a second into a search that started at 100000, so the interruption lands while the axis
    // is still searching.
    e.advance(0.5);
    if (how == 0) e.stop(0);
    if (how == 1) e.emergencyStop(0);
    if (how == 2) e.setServo(0, false);
    runHome(0);
    e.advance(0);  // events raised by a request are delivered by the next advance()
    EXPECT_EQ(e.homeState(0), HomeState::Failed) << how;
    EXPECT_FALSE(e.homeSuccess(0));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::HomeEnded);
    // Only the absence of Completed is checked; the exact reason for each way is not pinned.
    EXPECT_NE(events[0].reason, StopReason::Completed);
  }
}

// A search away from its sensor meets the end of travel: it stops on the limit, failed.
TEST_F(Home, SearchThatMeetsTheEndLimitEndsThereFailed) {
  // Each sensor-based mode gets a fresh one-axis engine with travel 8000, searching in the plus
  // direction from 5000, so the axis runs into the end of travel.
  for (HomeMode mode : {HomeMode::Origin, HomeMode::OriginIndex, HomeMode::Index}) {
    events.clear();
    MotionEngine m(1, EngineOptions{.indexPitch = 1 << 24, .travel = 8000});
    m.setEventHandler([this](const MotionEvent& ev) { events.push_back(ev); });
    ASSERT_EQ(m.setHomeConfig(0, HomeConfig{mode}), MotionError::None);
    m.setPosition(0, 5000);
    ASSERT_EQ(m.startHome(0, Direction::Plus), MotionError::None);
    // At most 1000 steps of 0.01 s, which is 10 simulated seconds.
    for (int i = 0; i < 1000 && m.homeState(0) == HomeState::Searching; ++i) m.advance(0.01);
    EXPECT_EQ(m.homeState(0), HomeState::Failed);
    EXPECT_FALSE(m.homeSuccess(0));
    EXPECT_TRUE(m.isDone(0));
    EXPECT_EQ(m.commandPosition(0), 8000);
    EXPECT_TRUE(m.status(0).plusLimit);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::HomeEnded);
    EXPECT_EQ(events[0].reason, StopReason::Limit);
    // Started on that limit, the search is over at once.
    ASSERT_EQ(m.startHome(0, Direction::Plus), MotionError::None);
    // No advance is needed: starting while on the limit reports Failed straight away and leaves
    // the position at 8000.
    EXPECT_EQ(m.homeState(0), HomeState::Failed);
    EXPECT_EQ(m.commandPosition(0), 8000);
  }
}

// With both limits forced on, neither direction can be searched.
TEST_F(Home, BothWaysBlockedFails) {
  e.forceLimit(0, Direction::Plus, true);
  e.forceLimit(0, Direction::Minus, true);
  e.setPosition(0, 500);
  ASSERT_EQ(e.startHome(0, Direction::Plus), MotionError::None);
  runHome(0);
  EXPECT_EQ(e.homeState(0), HomeState::Failed);
}

TEST_F(Home, RefusedWhenNotReadyAndSettingsAreChecked) {
  // An alarm on axis 2 makes startHome return Alarm and leaves the state Idle rather than Failed.
  e.setAlarm(2, true);
  EXPECT_EQ(e.startHome(2, Direction::Plus), MotionError::Alarm);
  EXPECT_EQ(e.homeState(2), HomeState::Idle);
  EXPECT_EQ(e.setHomeSpeed(0, HomeSpeed{ProfileShape::Trapezoidal, 0, 1, 1, 1}), MotionError::InvalidArgument);
  // Mode value 5 is outside the accepted modes.
  EXPECT_EQ(e.setHomeConfig(0, HomeConfig{static_cast<HomeMode>(5)}), MotionError::InvalidArgument);
  // kPosClearModes is used as the first value past the valid clear modes.
  EXPECT_EQ(e.setHomeConfig(0, HomeConfig{HomeMode::Origin, 0, 0, 0, static_cast<PosClearMode>(kPosClearModes)}),
            MotionError::InvalidArgument);
  // kMaxEzCount itself is accepted; one more is rejected, so the bound is inclusive.
  EXPECT_EQ(e.setHomeConfig(0, HomeConfig{HomeMode::OriginIndex, kMaxEzCount}), MotionError::None);
  EXPECT_EQ(e.setHomeConfig(0, HomeConfig{HomeMode::OriginIndex, kMaxEzCount + 1}), MotionError::InvalidArgument);
  // A board-style finish goes with a plain sensor, and on a limit only where it makes sense.
  struct Pairing {
    HomeMode mode;
    HomeFinish finish;
    bool taken;
  };
  // Each pairing of mode and finish, with whether setHomeConfig accepts it. A finish value of 8 is
  // rejected outright.
  const Pairing pairings[] = {{HomeMode::Origin, HomeFinish::IndexAheadSlow, true},
                              {HomeMode::Limit, HomeFinish::IndexBackFast, true},
                              {HomeMode::Limit, HomeFinish::Off, true},
                              {HomeMode::Limit, HomeFinish::OffAndOn, false},
                              {HomeMode::Limit, HomeFinish::IndexAhead, false},
                              {HomeMode::OriginIndex, HomeFinish::Stop, false},
                              {HomeMode::Index, HomeFinish::IndexBack, false},
                              {HomeMode::Origin, static_cast<HomeFinish>(8), false}};
  for (const Pairing& p : pairings) {
    HomeConfig c;
    c.mode = p.mode;
    c.finish = p.finish;
    EXPECT_EQ(e.setHomeConfig(0, c), p.taken ? MotionError::None : MotionError::InvalidArgument)
        << static_cast<int>(p.mode) << " " << static_cast<int>(p.finish);
  }
  EXPECT_EQ(e.setHomeSpeed(0, HomeSpeed{ProfileShape::Trapezoidal, 1, 1, 1, 1, -1}), MotionError::InvalidArgument);
  // The success flag can be set directly, without running a search.
  EXPECT_EQ(e.setHomeSuccess(0, true), MotionError::None);
  EXPECT_TRUE(e.homeSuccess(0));
  // Axis 9 does not exist on a four-axis engine.
  EXPECT_EQ(e.setHomeSuccess(9, true), MotionError::InvalidAxis);
}

}  // namespace
