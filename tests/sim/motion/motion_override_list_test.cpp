/*
 * Covers four features on the simulated engine: changes to a running move's target or speed,
 * motion lists fed through a starter callback, event timing and callbacks that re-enter the
 * engine, and master/slave following and pulse input. The shared fixture gives four axes the same
 * trapezoidal profile and records events. runAxis steps in 1 ms increments until an axis is done,
 * counting mid-move rests. The Lists fixture installs a starter that turns each queued item into a
 * group move, does nothing, or fails, according to the item's code.
 */
#include "MotionEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

using namespace axiora::sim;

namespace {

// Speed 1000 and accel/decel 10000: 0.1 s and 50 pulses to reach full speed.
constexpr SpeedProfile kTrap{ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000};

class Fixture : public ::testing::Test {
 protected:
  Fixture() : e(4) {
    for (int ax = 0; ax < e.axisCount(); ++ax) e.setProfile(ax, kTrap);
    e.setEventHandler([this](const MotionEvent& ev) { events.push_back(ev); });
  }
  // Runs axis `ax` to its end; counts how often it came to rest before that.
  int runAxis(int ax) {
    // A rest is a change from moving to zero speed while the axis is not yet done, which a
    // retarget makes when it must stop and come back. The loop is capped at 100000 ms.
    int rests = 0;
    bool wasMoving = false;
    for (int i = 0; i < 100000 && !e.isDone(ax); ++i) {
      e.advance(0.001);
      if (!e.isDone(ax)) {
        if (wasMoving && e.speed(ax) == 0) ++rests;
        wasMoving = e.speed(ax) > 0;
      }
    }
    return rests;
  }
  MotionEngine e;
  std::vector<MotionEvent> events;
};

using Override = Fixture;

TEST_F(Override, IdleAxisReportsIgnored) {
  // With nothing running, every override is Ignored and the position is unchanged.
  EXPECT_EQ(e.overrideDistance(0, 100), MotionError::Ignored);
  EXPECT_EQ(e.overridePosition(0, 100), MotionError::Ignored);
  EXPECT_EQ(e.overrideSpeed(0, 100), MotionError::Ignored);
  EXPECT_EQ(e.commandPosition(0), 0);
}

// One retarget scenario: the first move, when and how it is changed, and the expected end.
struct RetargetCase {
  const char* name;
  std::int64_t first;      // first target
  double at;               // seconds into the move
  bool relative;
  std::int64_t value;      // new distance (from the move's start) or position
  std::int64_t expected;   // where the axis ends
  bool turnsBack;          // must stop and come back
};
void PrintTo(const RetargetCase& c, std::ostream* os) { *os << c.name; }

class Retarget : public Fixture, public ::testing::WithParamInterface<RetargetCase> {};

TEST_P(Retarget, EndsExactlyOnTheNewTarget) {
  const RetargetCase& c = GetParam();
  e.setPosition(0, 500);
  ASSERT_EQ(e.moveAbsolute(0, c.first), MotionError::None);
  e.advance(c.at);
  // value is a distance from the move's start when relative, otherwise an absolute position.
  ASSERT_EQ(c.relative ? e.overrideDistance(0, c.value) : e.overridePosition(0, c.value), MotionError::None);
  const int rests = runAxis(0);
  EXPECT_EQ(e.commandPosition(0), c.expected);
  EXPECT_EQ(rests > 0, c.turnsBack);
  // A retarget continues the same move, so only one end event is raised.
  ASSERT_EQ(events.size(), 1u) << "one end for the whole move";
  EXPECT_EQ(events[0].reason, StopReason::Completed);
}

// Example, starting from 500: at 1.0 s the axis has ramped 50 pulses and cruised 900, reaching
// 1450. AlreadyPassed's 600 is behind it, so the axis must stop and return. RelativeToStart ends
// at 500 + 3000 = 3500. During accel, at 0.05 s the axis is near 512 and still short of 900.
INSTANTIATE_TEST_SUITE_P(
    All, Retarget,
    ::testing::Values(RetargetCase{"Further", 2500, 0.5, false, 4000, 4000, false},
                      RetargetCase{"ShorterAhead", 5500, 0.5, false, 3000, 3000, false},
                      RetargetCase{"RelativeToStart", 1500, 0.3, true, 3000, 3500, false},
                      RetargetCase{"AlreadyPassed", 5500, 1.0, false, 600, 600, true},
                      RetargetCase{"TooCloseToStop", 5500, 1.0, false, 1020, 1020, true},
                      RetargetCase{"DuringAccel", 2500, 0.05, false, 900, 900, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Override, SpeedChangeRampsToTheNewSpeedAndKeepsTheTarget) {
  ASSERT_EQ(e.moveRelative(1, 10000), MotionError::None);
  e.advance(0.5);
  // Raising the speed above the profile's 1000 mid-move puts the axis back into Accel.
  ASSERT_EQ(e.overrideSpeed(1, 2000), MotionError::None);
  e.advance(0.05);
  EXPECT_EQ(e.phase(1), MotionPhase::Accel);
  e.advance(0.5);
  EXPECT_NEAR(e.speed(1), 2000, 1e-6);
  // Lowering it to 500 below the current 2000 produces a Decel phase, and the target of 10000
  // stays unchanged.
  ASSERT_EQ(e.overrideSpeed(1, 500), MotionError::None);
  e.advance(0.02);
  EXPECT_EQ(e.phase(1), MotionPhase::Decel);
  e.advance(0.5);
  EXPECT_NEAR(e.speed(1), 500, 1e-6);
  runAxis(1);
  EXPECT_EQ(e.commandPosition(1), 10000);
  // A negative speed is refused.
  EXPECT_EQ(e.overrideSpeed(1, -5), MotionError::InvalidArgument);
}

TEST_F(Override, TurningBackKeepsTheMoveSpeeds) {
  ASSERT_EQ(e.setProfile(0, SpeedProfile{ProfileShape::Trapezoidal, 0, 3000, 0, 30000, 30000}), MotionError::None);
  ASSERT_EQ(e.moveAbsolute(0, 20000), MotionError::None);
  e.advance(1);
  // The speed override is set first, so the turned-back leg runs at 2500 rather than the profile's
  // 3000.
  ASSERT_EQ(e.overrideSpeed(0, 2500), MotionError::None);
  ASSERT_EQ(e.overridePosition(0, -5000), MotionError::None);
  double fastestBack = 0;
  while (!e.isDone(0)) {
    e.advance(0.01);
    fastestBack = std::max(fastestBack, -e.velocity(0));
  }
  EXPECT_NEAR(fastestBack, 2500, 1e-6);
  EXPECT_EQ(e.commandPosition(0), -5000);
}

TEST_F(Override, JogBecomesAPositionalMove) {
  ASSERT_EQ(e.moveVelocity(2, Direction::Plus), MotionError::None);
  e.advance(0.5);
  // A jog given a position override becomes a positional move that ends exactly there.
  ASSERT_EQ(e.overridePosition(2, 2000), MotionError::None);
  runAxis(2);
  EXPECT_EQ(e.commandPosition(2), 2000);
}

TEST_F(Override, StoppingMapAndHomingAxesIgnoreIt) {
  ASSERT_EQ(e.moveVelocity(0, Direction::Plus), MotionError::None);
  e.advance(0.5);
  e.stop(0);
  EXPECT_EQ(e.overridePosition(0, 100000), MotionError::Ignored);
  // Map 0 takes axes 1 and 2, so axis 1 is mapped and ignores overrides. Axis 0 is decelerating,
  // and axis 3 is homing.
  e.mapAxes(0, 0b110);
  const std::int64_t d[] = {1000, 1000};
  ASSERT_EQ(e.lineRelative(0, d), MotionError::None);
  EXPECT_EQ(e.overrideSpeed(1, 50), MotionError::Ignored);
  e.setPosition(3, 100000);
  ASSERT_EQ(e.startHome(3, Direction::Minus), MotionError::None);
  EXPECT_EQ(e.overrideDistance(3, 5), MotionError::Ignored);
}

// --- motion lists ---

// Test items: code 1 moves the axes of the list by words (one distance per axis, ascending),
// code 2 does nothing, code 3 fails.
class Lists : public Fixture {
 protected:
  Lists() {
    // The engine calls this starter for each item. Code 2 passes without motion, code 3 reports
    // failure, and any other code moves the list's axes by the item's words, taken in ascending
    // axis order.
    e.setListStarter([this](MotionEngine& m, int list, const ListItem& item) {
      started.push_back(item.seqId);
      if (item.code == 2) return MotionError::None;
      if (item.code == 3) return MotionError::InvalidArgument;
      std::vector<GroupEntry> g;
      int k = 0;
      for (int ax = 0; ax < m.axisCount(); ++ax)
        if ((m.listAxes(list) >> ax) & 1u) g.push_back({ax, item.words.at(static_cast<std::size_t>(k++))});
      return m.startGroup(g, false);
    });
  }
  std::vector<std::uint32_t> started;
};

TEST_F(Lists, ItemsRunInOrderOneAfterTheOther) {
  ASSERT_EQ(e.listStart(2, 0b11), MotionError::None);
  EXPECT_EQ(e.listState(2), ListState::Started);
  ASSERT_EQ(e.listPush(2, ListItem{1, 1, {100, 200}}), MotionError::None);
  ASSERT_EQ(e.listPush(2, ListItem{2, 1, {300, -50}}), MotionError::None);
  ASSERT_EQ(e.listPush(2, ListItem{3, 1, {-40, 10}}), MotionError::None);
  EXPECT_EQ(e.listQueued(2), 3u);
  // Nothing starts until the next advance, so no item is running yet.
  EXPECT_EQ(e.listRunningSeqId(2), 0u);
  std::vector<std::uint32_t> seen;
  // The loop runs while items remain queued or the list's axes are still moving.
  for (int i = 0; i < 5000 && (e.listQueued(2) > 0 || !e.allDone(0b11)); ++i) {
    e.advance(0.002);
    if (seen.empty() || seen.back() != e.listRunningSeqId(2)) seen.push_back(e.listRunningSeqId(2));
  }
  // Delivers any end event still pending from the last item.
  e.advance(0);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 2, 3}));
  // Sums of the words: 100 + 300 - 40 = 360 and 200 - 50 + 10 = 160.
  EXPECT_EQ(e.commandPosition(0), 360);
  EXPECT_EQ(e.commandPosition(1), 160);
  std::vector<std::uint32_t> ended;
  for (const MotionEvent& ev : events)
    if (ev.kind == EventKind::ListItemEnded) {
      EXPECT_EQ(ev.index, 2);
      ended.push_back(ev.seqId);
    }
  EXPECT_EQ(ended, (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(Lists, SuspendHoldsResumeGoesOnEndClears) {
  ASSERT_EQ(e.listStart(0, 0b1), MotionError::None);
  e.listPush(0, ListItem{7, 1, {100}});
  e.listPush(0, ListItem{8, 1, {100}});
  e.listPush(0, ListItem{9, 1, {100}});
  e.advance(0.01);
  EXPECT_EQ(e.listRunningSeqId(0), 7u);
  // Suspend lets the running item finish but starts no new one.
  ASSERT_EQ(e.listSuspend(0), MotionError::None);
  e.advance(2);
  EXPECT_EQ(e.commandPosition(0), 100) << "the running item finishes";
  EXPECT_EQ(e.listRunningSeqId(0), 7u);
  EXPECT_EQ(e.listQueued(0), 2u);
  ASSERT_EQ(e.listResume(0), MotionError::None);
  e.advance(0.01);
  EXPECT_EQ(e.listRunningSeqId(0), 8u);
  // Ending clears the queue at once; item 8 is already running and still completes, reaching 200.
  ASSERT_EQ(e.listEnd(0), MotionError::None);
  EXPECT_EQ(e.listQueued(0), 0u);
  e.advance(2);
  EXPECT_EQ(e.commandPosition(0), 200);
  // After an end the list is no longer started, so suspend and resume are refused.
  EXPECT_EQ(e.listSuspend(0), MotionError::ListNotStarted);
  EXPECT_EQ(e.listResume(0), MotionError::ListNotStarted);
}

TEST_F(Lists, InstantAndFailedItemsPassAtOnce) {
  ASSERT_EQ(e.listStart(1, 0b1), MotionError::None);
  e.listPush(1, ListItem{1, 2, {}});
  e.listPush(1, ListItem{2, 3, {}});
  e.listPush(1, ListItem{3, 2, {}});
  // A single advance(0) starts all three items, because none of them leaves motion running. The
  // failure of item 2 shows as a Fault event in the middle.
  e.advance(0);
  EXPECT_EQ(started, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(e.listQueued(1), 0u);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1].reason, StopReason::Fault);
}

TEST_F(Lists, NotStartedListKeepsItsItems) {
  // List 3 was never started, so the item stays queued.
  e.listPush(3, ListItem{1, 1, {5}});
  e.advance(1);
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(e.listQueued(3), 1u);
}

TEST_F(Lists, BoundsAndCapacity) {
  // Two axes, two lists and two items per list.
  MotionEngine small(2, EngineOptions{.lists = 2, .listCapacity = 2});
  EXPECT_EQ(small.listPush(0, {}), MotionError::None);
  EXPECT_EQ(small.listPush(0, {}), MotionError::None);
  EXPECT_EQ(small.listPush(0, {}), MotionError::ListFull);
  EXPECT_EQ(small.listPush(2, {}), MotionError::InvalidList);
  EXPECT_EQ(small.listStart(-1, 1), MotionError::InvalidList);
  // Bit 2 names a third axis, which this engine lacks.
  EXPECT_EQ(small.listStart(0, 0b100), MotionError::InvalidAxis);
  EXPECT_EQ(small.setListRunningSeqId(1, 44), MotionError::None);
  EXPECT_EQ(small.listRunningSeqId(1), 44u);
  // An out-of-range list reads as Ended rather than raising an error.
  EXPECT_EQ(small.listState(5), ListState::Ended);
}

// --- events ---

TEST_F(Fixture, HandlerMayStartTheNextMove) {
  int ends = 0;
  e.setEventHandler([&](const MotionEvent& ev) {
    // The handler restarts the axis on its first two ends, so three moves of 100 give 300.
    if (ev.kind == EventKind::AxisEnded && ++ends < 3) {
      EXPECT_EQ(e.moveRelative(ev.index, 100), MotionError::None);
    }
  });
  ASSERT_EQ(e.moveRelative(0, 100), MotionError::None);
  for (int i = 0; i < 100; ++i) e.advance(0.05);
  EXPECT_EQ(ends, 3);
  EXPECT_EQ(e.commandPosition(0), 300);
}

TEST_F(Fixture, AdvanceInsideACallbackIsIgnored) {
  // advance is called from both callbacks; the engine's clock must still read exactly 0.5
  // afterwards.
  e.setEventHandler([&](const MotionEvent&) { e.advance(10); });
  e.setListStarter([](MotionEngine& m, int, const ListItem&) {
    m.advance(10);
    return m.moveRelative(1, 100);
  });
  ASSERT_EQ(e.moveRelative(0, 10), MotionError::None);
  e.listStart(0, 0b10);
  e.listPush(0, ListItem{1, 0, {}});
  e.advance(0.5);
  EXPECT_DOUBLE_EQ(e.time(), 0.5);
  EXPECT_EQ(e.commandPosition(0), 10);
  e.advance(1);
  // The move started from inside the list starter still runs normally once time advances.
  EXPECT_EQ(e.commandPosition(1), 100);
}

TEST_F(Fixture, EventsCarryTheTimeTheyHappened) {
  ASSERT_EQ(e.moveRelative(0, 1000), MotionError::None);  // 1.1 s
  // 1000 pulses take 0.1 + 0.9 + 0.1 = 1.1 s. 50 pulses form a triangle peaking near 707 for 2 *
  // sqrt(0.005) ≈ 0.1414 s. Events are timestamped and ordered by when each move ended.
  ASSERT_EQ(e.moveRelative(1, 50), MotionError::None);    // 2 * sqrt(0.005) s
  e.advance(5);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].index, 1);
  EXPECT_NEAR(events[0].time, 0.1414, 0.002);
  EXPECT_EQ(events[1].index, 0);
  EXPECT_NEAR(events[1].time, 1.1, 0.002);
}

}  // namespace

// ---- Following and pulse input ----------------------------------------------------------

using Follow = Fixture;

TEST_F(Follow, ASlaveTracksItsMasterWithinItsSpeedLimitAndInverted) {
  struct Case {
    bool inverse;
    double maxSpeed;
    std::int64_t end;
  };
  // The first case limits the slave to speed 500; the second is unlimited and inverted, so it ends
  // at -1000.
  for (const Case k : {Case{false, 500, 1000}, Case{true, 0, -1000}}) {
    MotionEngine m(2);
    m.setProfile(0, kTrap);
    ASSERT_EQ(m.setSlave(1, 0, k.maxSpeed, k.inverse), MotionError::None);
    EXPECT_EQ(m.masterOf(1), 0);
    EXPECT_EQ(m.moveRelative(1, 10), MotionError::Busy);  // a slave has no moves of its own
    EXPECT_EQ(m.setSlave(0, 1, 0, false), MotionError::InvalidArgument);  // no chains
    ASSERT_EQ(m.moveRelative(0, 1000), MotionError::None);
    double ahead = 0;  // how far the slave got beyond its speed limit's reach
    // The loop waits until the slave also reaches its end, since the speed-limited slave lags the
    // master.
    for (int i = 0; i < 5000 && (!m.isDone(0) || m.commandPosition(1) != k.end); ++i) {
      m.advance(0.001);
      // How far the slave got beyond maxSpeed times elapsed time; it is only meaningful when a
      // limit is set.
      ahead = std::max(ahead, std::abs(double(m.commandPosition(1))) - k.maxSpeed * m.time());
    }
    EXPECT_EQ(m.commandPosition(0), 1000);
    EXPECT_EQ(m.commandPosition(1), k.end) << k.inverse;
    if (k.maxSpeed > 0) {
      EXPECT_LE(ahead, 1.0);
    }
    ASSERT_EQ(m.releaseSlave(1), MotionError::None);
    EXPECT_EQ(m.masterOf(1), -1);
    ASSERT_EQ(m.moveRelative(0, 500), MotionError::None);
    for (int i = 0; i < 5000 && !m.isDone(0); ++i) m.advance(0.001);
    EXPECT_EQ(m.commandPosition(1), k.end);  // released: it stays
  }
}

TEST_F(Follow, PulsesMoveByGainOverDividerInEveryMode) {
  struct Case {
    PulserMode mode;
    std::int64_t value;
    std::int32_t gain, divider;
    bool inverse;
    std::int64_t pulses;
    std::int64_t end;
    bool stillRunning;
  };
  // Continuous gain 2/1 with 100 pulses gives 100 + 200 = 300. The inverted 1/3 case gets ten
  // single pulses, so 10/3 moves 3 whole pulses down to 97. Relative stops at 100 + 50, and Home
  // runs down to 0.
  const Case cases[] = {
      {PulserMode::Continuous, 0, 2, 1, false, 100, 300, true},
      {PulserMode::Continuous, 0, 1, 3, true, 10, 97, true},  // the remainder carries over
      {PulserMode::Relative, 50, 1, 1, false, 80, 150, false},  // stops at start + 50
      {PulserMode::Absolute, 120, 1, 1, false, 500, 120, false},
      {PulserMode::Home, 0, 1, 1, true, 500, 0, false},  // from 100 towards 0
  };
  for (const Case& k : cases) {
    MotionEngine m(1);
    ASSERT_EQ(m.setPosition(0, 100), MotionError::None);
    // Before a pulser mode is started, injected pulses are Ignored.
    EXPECT_EQ(m.injectPulses(0, 5), MotionError::Ignored);  // no mode: nothing moves
    ASSERT_EQ(m.setPulser(0, k.gain, k.divider, k.inverse), MotionError::None);
    ASSERT_EQ(m.startPulser(0, k.mode, k.value), MotionError::None);
    EXPECT_FALSE(m.isDone(0));
    // The pulses arrive in ten equal injections.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(m.injectPulses(0, k.pulses / 10), MotionError::None);
    m.advance(0.001);
    EXPECT_EQ(m.commandPosition(0), k.end) << int(k.mode);
    EXPECT_EQ(m.isDone(0), !k.stillRunning) << int(k.mode);
    if (k.mode == PulserMode::Home) {
      EXPECT_TRUE(m.homeSuccess(0));
    }
    // Stopping the axis turns its pulser mode off.
    m.stop(0);
    EXPECT_EQ(m.pulserMode(0), PulserMode::Off);
  }
  MotionEngine m(1);
  // A gain or divider of zero is refused.
  EXPECT_EQ(m.setPulser(0, 0, 1, false), MotionError::InvalidArgument);
  EXPECT_EQ(m.setPulser(0, 1, 0, false), MotionError::InvalidArgument);
  m.setServo(0, false);
  // Starting a pulser with the servo off is refused.
  EXPECT_EQ(m.startPulser(0, PulserMode::Continuous), MotionError::ServoOff);
}
