/*
 * Tests group moves and maps, in which axes bound to a map index move together along lines, arcs,
 * helices and point paths. The fixture builds an eight-axis engine, gives every axis the same
 * trapezoidal profile and records events. runMap advances until the map reports done, running a
 * per-step check so each test can verify the path geometry while it moves. Besides exact end
 * positions, the tests cover map bookkeeping, speed bases, stop and emergency stop, end limits and
 * alarms, which end a map for all of its axes.
 */
#include "MotionEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

using namespace axiora::sim;

namespace {

// Trapezoidal profile with speed 1000 and accel and decel of 10000, so reaching full speed takes
// 0.1 s over 50 pulses.
constexpr SpeedProfile kTrap{ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000};

class Maps : public ::testing::Test {
 protected:
  Maps() : e(8) {
    for (int ax = 0; ax < e.axisCount(); ++ax) e.setProfile(ax, kTrap);
    e.setEventHandler([this](const MotionEvent& ev) { events.push_back(ev); });
  }
  // Steps the map to its end, calling `each` after every step.
  template <class F>
  void runMap(int map, F each, double step = 0.002) {
    // The cap is 200000 steps; at the default 0.002 s that is 400 simulated seconds before the
    // assertion reports an unfinished map.
    for (int i = 0; i < 200000 && !e.mapDone(map); ++i) {
      e.advance(step);
      each();
    }
    ASSERT_TRUE(e.mapDone(map));
  }
  void runMap(int map) {
    runMap(map, [] {});
  }
  MotionEngine e;
  std::vector<MotionEvent> events;
};

TEST_F(Maps, GroupStartsTogetherAndIsDoneWhenAllAre) {
  // Each entry is an axis and a distance: axes 0, 3 and 5, hence the mask 0b101001.
  const GroupEntry g[] = {{0, 100}, {3, -2500}, {5, 40}};
  ASSERT_EQ(e.startGroup(g, false), MotionError::None);
  const std::uint64_t mask = 0b101001;
  EXPECT_FALSE(e.allDone(mask));
  // After 0.3 s the short moves are done: 100 pulses is a triangle peaking at 1000 after 0.2 s,
  // and 40 is shorter. The move of 2500 on axis 3 needs 2.6 s.
  e.advance(0.3);
  EXPECT_TRUE(e.isDone(0));
  EXPECT_TRUE(e.isDone(5));
  EXPECT_FALSE(e.allDone(mask));
  while (!e.allDone(mask)) e.advance(0.05);
  EXPECT_EQ(e.commandPosition(0), 100);
  EXPECT_EQ(e.commandPosition(3), -2500);
  EXPECT_EQ(e.commandPosition(5), 40);
  // One end event per axis in the group, not one for the group.
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(Maps, GroupAbsoluteAndVelocityAndStop) {
  const GroupEntry g[] = {{1, 300}, {2, -300}};
  // true makes the entries absolute targets; from 0 they equal the distances.
  ASSERT_EQ(e.startGroup(g, true), MotionError::None);
  while (!e.allDone(0b110)) e.advance(0.05);
  EXPECT_EQ(e.commandPosition(1), 300);
  EXPECT_EQ(e.commandPosition(2), -300);
  const int axes[] = {1, 2};
  const Direction dirs[] = {Direction::Minus, Direction::Plus};
  // Parallel arrays: axis 1 runs minus, axis 2 runs plus.
  ASSERT_EQ(e.startGroupVelocity(axes, dirs), MotionError::None);
  e.advance(0.5);
  EXPECT_LT(e.velocity(1), 0);
  EXPECT_GT(e.velocity(2), 0);
  e.stopGroup(0b110, false);
  // From speed 1000 at decel 10000 the stop takes 0.1 s, well inside 0.2 s.
  e.advance(0.2);
  EXPECT_TRUE(e.allDone(0b110));
}

TEST_F(Maps, GroupRefusesDuplicatesAndEmptyLists) {
  const GroupEntry dup[] = {{1, 10}, {1, 20}};
  EXPECT_EQ(e.startGroup(dup, false), MotionError::InvalidArgument);
  // An empty group is refused, as are duplicate axes and axis and direction arrays of different
  // length.
  EXPECT_EQ(e.startGroup({}, false), MotionError::InvalidArgument);
  const int axes[] = {1};
  EXPECT_EQ(e.startGroupVelocity(axes, {}), MotionError::InvalidArgument);
  // With nothing moving, allDone is true even for a mask with every bit set, including bits past
  // the eighth axis.
  EXPECT_TRUE(e.allDone(~0ull));
}

TEST_F(Maps, MapBookkeeping) {
  // Map indices -1 and 16 are rejected as InvalidMap; an empty mask or a mask naming an absent
  // axis is InvalidArgument.
  EXPECT_EQ(e.mapAxes(-1, 1), MotionError::InvalidMap);
  EXPECT_EQ(e.mapAxes(16, 1), MotionError::InvalidMap);
  EXPECT_EQ(e.mapAxes(0, 0), MotionError::InvalidArgument);
  EXPECT_EQ(e.mapAxes(0, 1ull << 8), MotionError::InvalidArgument);  // no axis 8
  // 0b1010 binds axes 1 and 3 to map 2.
  ASSERT_EQ(e.mapAxes(2, 0b1010), MotionError::None);
  EXPECT_EQ(e.mapMask(2), 0b1010u);
  EXPECT_EQ(e.mapOfAxis(3), 2);
  EXPECT_EQ(e.mapOfAxis(0), -1);
  const std::int64_t one[] = {5};
  // A line needs one distance per mapped axis, and map 2 has two.
  EXPECT_EQ(e.lineRelative(2, one), MotionError::InvalidArgument);  // two axes in the map
  EXPECT_EQ(e.lineRelative(3, one), MotionError::InvalidMap);        // nothing mapped
  ASSERT_EQ(e.unmapAxes(2), MotionError::None);
  EXPECT_EQ(e.mapOfAxis(3), -1);
}

TEST_F(Maps, LineMovesAxesTogetherOnTheVectorSpeed) {
  ASSERT_EQ(e.mapAxes(1, 0b111), MotionError::None);
  ASSERT_EQ(e.setMapProfile(1, SpeedProfile{ProfileShape::Trapezoidal, 0, 500, 0, 5000, 5000}),
            MotionError::None);
  // The move is 3000 by -4000, a length of 5000. At a vector speed of 500 the axes run at 300 and
  // -400, as checked after the ramp.
  const std::int64_t d[] = {3000, -4000, 0};
  ASSERT_EQ(e.lineRelative(1, d), MotionError::None);
  // While mapped and moving, an axis reports InMap with its map index and refuses moves of its
  // own.
  EXPECT_EQ(e.mode(0), (AxisMode{AxisModeKind::InMap, 1}));
  EXPECT_EQ(e.moveRelative(0, 5), MotionError::Busy);
  e.advance(2);
  EXPECT_EQ(e.mapPhase(1), MotionPhase::Constant);
  EXPECT_NEAR(e.mapSpeed(1), 500, 1e-6);
  EXPECT_NEAR(e.velocity(0), 300, 1e-6);
  EXPECT_NEAR(e.velocity(1), -400, 1e-6);
  runMap(1, [&] {
    // Every point lies on the line 4x + 3y = 0.
    EXPECT_LE(std::llabs(4 * e.commandPosition(0) + 3 * e.commandPosition(1)), 4);
    EXPECT_EQ(e.commandPosition(2), 0);
  });
  EXPECT_EQ(e.commandPosition(0), 3000);
  EXPECT_EQ(e.commandPosition(1), -4000);
  // When the map ends, the axis mode returns to the default.
  EXPECT_EQ(e.mode(0), AxisMode{});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, EventKind::MapEnded);
  EXPECT_EQ(events[0].index, 1);
  const std::int64_t p[] = {10, 20, 30};
  // Absolute targets: axis 2, held at 0 during the first line, ends at 30.
  ASSERT_EQ(e.lineAbsolute(1, p), MotionError::None);
  runMap(1);
  EXPECT_EQ(e.commandPosition(2), 30);
}

// On a line the lead-axis profile is the speed of the axis with the longest travel;
// an arc runs at it along its path.
TEST_F(Maps, LeadAxisProfileSetsTheLongestTravelsSpeed) {
  ASSERT_EQ(e.mapAxes(1, 0b111), MotionError::None);
  ASSERT_EQ(e.setMapProfile(1, SpeedProfile{ProfileShape::Trapezoidal, 0, 500, 0, 5000, 5000},
                            MapSpeedBasis::LeadAxis),
            MotionError::None);
  const std::int64_t d[] = {3000, -4000, 0};
  ASSERT_EQ(e.lineRelative(1, d), MotionError::None);
  e.advance(2);
  EXPECT_EQ(e.mapPhase(1), MotionPhase::Constant);
  // The lead axis is axis 1 with 4000 pulses, so it runs at 500. Axis 0 runs at 500 * 3000 / 4000
  // = 375, and the vector speed is 500 * 5000 / 4000 = 625.
  EXPECT_NEAR(e.velocity(1), -500, 1e-6);
  EXPECT_NEAR(e.velocity(0), 375, 1e-6);
  EXPECT_NEAR(e.mapSpeed(1), 625, 1e-6);
  // The ramp too: 0.1 s to the lead axis's 500 at 5000/s².
  runMap(1);
  const std::int64_t back[] = {-3000, 4000, 0};
  ASSERT_EQ(e.lineRelative(1, back), MotionError::None);
  e.advance(0.05);
  // 0.05 s into the ramp at 5000/s² the lead axis is at 250, within 1.
  EXPECT_NEAR(e.velocity(1), 250, 1);
  runMap(1);
  ASSERT_EQ(e.mapAxes(2, 0b11000), MotionError::None);
  ASSERT_EQ(e.setMapProfile(2, SpeedProfile{ProfileShape::Trapezoidal, 0, 500, 0, 5000, 5000},
                            MapSpeedBasis::LeadAxis),
            MotionError::None);
  // Map 2 holds axes 3 and 4 and starts at (0, 0), so centre (1000, 0) gives a radius of 1000. An
  // arc's vector speed equals the profile's 500 under LeadAxis.
  ASSERT_EQ(e.arcAngle(2, ArcPlane{3, 4}, Point2{1000, 0}, 90), MotionError::None);
  e.advance(1);
  EXPECT_NEAR(e.mapSpeed(2), 500, 1e-6);
}

// One arc scenario: how it is commanded, and the centre, radius and end the path must show.
struct ArcCase {
  const char* name;
  Point2 start;
  int kind;  // 0 angle, 1 end point, 2 three points (dir: the expected turn)
  Point2 centre;
  double angle;
  Point2 end;
  ArcDirection dir;
  Point2 mid;
  Point2 expectEnd;
  Point2 expectCentre;
  double radius;
};
void PrintTo(const ArcCase& c, std::ostream* os) { *os << c.name; }

class Arcs : public Maps, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(Arcs, StayOnTheCircleAndEndExactly) {
  const ArcCase& c = GetParam();
  ASSERT_EQ(e.mapAxes(0, 0b11), MotionError::None);
  ASSERT_EQ(e.setMapProfile(0, SpeedProfile{ProfileShape::SCurve, 0, 2000, 0, 20000, 20000}),
            MotionError::None);
  e.setPosition(0, c.start.x);
  e.setPosition(1, c.start.y);
  const ArcPlane plane{0, 1};
  // Starting at InvalidArgument means a row with an unknown kind fails the assertion below.
  MotionError r = MotionError::InvalidArgument;
  if (c.kind == 0) r = e.arcAngle(0, plane, c.centre, c.angle);
  if (c.kind == 1) r = e.arcEndPoint(0, plane, c.centre, c.end, c.dir);
  if (c.kind == 2) r = e.arcThreePoints(0, plane, c.mid, c.end);
  ASSERT_EQ(r, MotionError::None);
  double maxDev = 0, signedTurn = 0;
  // The running angle is measured about the expected centre, starting from the start point.
  double lastAng = std::atan2(c.start.y - c.expectCentre.y, c.start.x - c.expectCentre.x);
  runMap(0, [&] {
    const double dx = static_cast<double>(e.commandPosition(0) - c.expectCentre.x);
    const double dy = static_cast<double>(e.commandPosition(1) - c.expectCentre.y);
    maxDev = std::max(maxDev, std::fabs(std::hypot(dx, dy) - c.radius));
    const double ang = std::atan2(dy, dx);
    // std::remainder wraps each step into [-π, π], so crossing the ±π seam adds no 2π. The sum is
    // the signed total turn, positive counterclockwise.
    signedTurn += std::remainder(ang - lastAng, 2 * M_PI);
    lastAng = ang;
  });
  // Every sampled point stays within one pulse of the circle.
  EXPECT_LE(maxDev, 1.0) << "path radius";
  EXPECT_EQ(e.commandPosition(0), c.expectEnd.x);
  EXPECT_EQ(e.commandPosition(1), c.expectEnd.y);
  // For an angle arc the sign of the angle gives the turn; otherwise dir does, as the expected
  // turn for three-point arcs.
  const bool ccw = c.kind == 0 ? c.angle > 0 : c.dir == ArcDirection::CounterClockwise;
  EXPECT_EQ(signedTurn > 0, ccw);
}

// Example: HalfCwOffCentre starts at (200, 100) about (100, 100), radius 100. Turning -180 degrees
// ends at (0, 100), clockwise. EndPointCcwLong goes from (0, 1000) to (1000, 0) counterclockwise,
// taking the 270-degree way round.
INSTANTIATE_TEST_SUITE_P(
    All, Arcs,
    ::testing::Values(
        ArcCase{"QuarterCcw", {1000, 0}, 0, {0, 0}, 90, {}, {}, {}, {0, 1000}, {0, 0}, 1000},
        ArcCase{"HalfCwOffCentre", {200, 100}, 0, {100, 100}, -180, {}, {}, {}, {0, 100}, {100, 100}, 100},
        ArcCase{"FullCircle", {500, 0}, 0, {0, 0}, 360, {}, {}, {}, {500, 0}, {0, 0}, 500},
        ArcCase{"EndPointCw", {0, 1000}, 1, {0, 0}, 0, {1000, 0}, ArcDirection::Clockwise, {}, {1000, 0},
                {0, 0}, 1000},
        ArcCase{"EndPointCcwLong", {0, 1000}, 1, {0, 0}, 0, {1000, 0}, ArcDirection::CounterClockwise, {},
                {1000, 0}, {0, 0}, 1000},
        ArcCase{"Ccw3Points", {1000, 0}, 2, {}, 0, {-1000, 0}, ArcDirection::CounterClockwise, {0, 1000}, {-1000, 0}, {0, 0}, 1000},
        ArcCase{"Cw3Points", {1000, 0}, 2, {}, 0, {-1000, 0}, ArcDirection::Clockwise, {0, -1000}, {-1000, 0}, {0, 0}, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Maps, EndPointOffTheCircleSpiralsOntoIt) {
  ASSERT_EQ(e.mapAxes(0, 0b11), MotionError::None);
  e.setPosition(0, 1000);
  // The start has radius 1000 and the end (0, 1100) has radius 1100, yet the call is accepted and
  // the map lands exactly on the end point.
  ASSERT_EQ(e.arcEndPoint(0, {0, 1}, {0, 0}, {0, 1100}, ArcDirection::CounterClockwise), MotionError::None);
  runMap(0);
  EXPECT_EQ(e.commandPosition(0), 0);
  EXPECT_EQ(e.commandPosition(1), 1100);
}

// Each refused arc leaves the map idle, which the final mapDone check confirms.
TEST_F(Maps, DegenerateArcsAreRefused) {
  ASSERT_EQ(e.mapAxes(0, 0b111), MotionError::None);
  // Axes 0 and 1 are both at 0, so the start sits on the centre.
  EXPECT_EQ(e.arcAngle(0, {0, 1}, {0, 0}, 90), MotionError::InvalidArgument);  // radius 0
  EXPECT_EQ(e.arcAngle(0, {0, 0}, {5, 0}, 90), MotionError::InvalidArgument);  // same axis twice
  EXPECT_EQ(e.arcAngle(0, {0, 4}, {5, 0}, 90), MotionError::InvalidArgument);  // axis not in map
  EXPECT_EQ(e.arcAngle(0, {0, 1}, {5, 0}, NAN), MotionError::InvalidArgument);
  EXPECT_EQ(e.arcThreePoints(0, {0, 1}, {5, 5}, {10, 10}), MotionError::InvalidArgument);  // collinear
  EXPECT_EQ(e.helical(0, {0, 1}, {5, 0}, 90, 0, 10), MotionError::InvalidArgument);
  EXPECT_TRUE(e.mapDone(0));
}

TEST_F(Maps, HelixClimbsEvenlyWhileCircling) {
  ASSERT_EQ(e.mapAxes(0, 0b111), MotionError::None);
  e.setPosition(0, 1000);
  // A 720-degree turn is 4π radians. Axis 2 must climb 2000 pulses over that turn, in step with
  // the angle.
  ASSERT_EQ(e.helical(0, {0, 1}, {0, 0}, 720, 2, 2000), MotionError::None);
  double maxDev = 0, maxZErr = 0, turn = 0, last = 0;
  runMap(0, [&] {
    const double x = static_cast<double>(e.commandPosition(0)), y = static_cast<double>(e.commandPosition(1));
    const double ang = std::atan2(y, x);
    // Same seam-safe accumulation as the arc test; the angle is about the origin.
    turn += std::remainder(ang - last, 2 * M_PI);
    last = ang;
    maxDev = std::max(maxDev, std::fabs(std::hypot(x, y) - 1000));
    // z follows the turned angle: 2000 pulses per 4 pi.
    maxZErr = std::max(maxZErr, std::fabs(static_cast<double>(e.commandPosition(2)) - turn / (4 * M_PI) * 2000));
  });
  EXPECT_LE(maxDev, 1.0);
  EXPECT_LE(maxZErr, 3.0);
  EXPECT_NEAR(turn, 4 * M_PI, 0.01);
  EXPECT_EQ(e.commandPosition(0), 1000);
  EXPECT_EQ(e.commandPosition(1), 0);
  EXPECT_EQ(e.commandPosition(2), 2000);
}

TEST_F(Maps, PolylineAndSplinePassThroughEveryPoint) {
  for (bool spline : {false, true}) {
    ASSERT_EQ(e.mapAxes(0, 0b11), MotionError::None);
    e.setPosition(0, 0);
    e.setPosition(1, 0);
    // Flat x,y pairs (1000,0), (1000,1000) and (0,1000), starting from (0,0).
    const std::int64_t pts[] = {1000, 0, 1000, 1000, 0, 1000};
    ASSERT_EQ(e.path(0, pts, spline), MotionError::None);
    bool seen1 = false, seen2 = false;
    runMap(0, [&] {
      const auto x = e.commandPosition(0), y = e.commandPosition(1);
      seen1 = seen1 || (std::llabs(x - 1000) <= 2 && std::llabs(y) <= 2);
      seen2 = seen2 || (std::llabs(x - 1000) <= 2 && std::llabs(y - 1000) <= 2);
    }, 0.0005);
    EXPECT_TRUE(seen1 && seen2) << (spline ? "spline" : "polyline");
    EXPECT_EQ(e.commandPosition(0), 0);
    EXPECT_EQ(e.commandPosition(1), 1000);
  }
  // Three words do not form x,y pairs.
  const std::int64_t odd[] = {1, 2, 3};
  EXPECT_EQ(e.path(0, odd, false), MotionError::InvalidArgument);
  EXPECT_EQ(e.path(0, {}, true), MotionError::InvalidArgument);
}

TEST_F(Maps, MapStopDeceleratesAndEmergencyStopsAtOnce) {
  ASSERT_EQ(e.mapAxes(0, 0b11), MotionError::None);
  ASSERT_EQ(e.mapAxes(1, 0b1100), MotionError::None);
  const std::int64_t d[] = {100000, 100000};
  ASSERT_EQ(e.lineRelative(0, d), MotionError::None);
  ASSERT_EQ(e.lineRelative(1, d), MotionError::None);
  e.advance(1);
  // Stopping decelerates: map 0 is still running and in Decel after 0.05 s.
  ASSERT_EQ(e.stop(1), MotionError::None);  // an axis of map 0 stops map 0
  EXPECT_FALSE(e.mapDone(0));
  e.advance(0.05);
  EXPECT_EQ(e.mapPhase(0), MotionPhase::Decel);
  const std::int64_t at = e.commandPosition(2);
  // An emergency stop ends map 1 at once: it is done without an advance, and axis 2 does not move
  // afterwards.
  ASSERT_EQ(e.mapEmergencyStop(1), MotionError::None);
  EXPECT_TRUE(e.mapDone(1));
  e.advance(0.2);
  EXPECT_TRUE(e.mapDone(0));
  EXPECT_EQ(e.commandPosition(2), at);
  // Events come in the order the ends happened: map 1's emergency stop precedes map 0's finished
  // deceleration.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].reason, StopReason::EmgStopped);
  EXPECT_EQ(events[1].reason, StopReason::Stopped);
}

TEST_F(Maps, LimitOnOneAxisStopsTheWholeMap) {
  ASSERT_EQ(e.mapAxes(0, 0b11), MotionError::None);
  // Axis 1 gets an upper limit at 500 and no lower limit.
  e.setEndLimits(1, EndLimits{true, 500, false, 0});
  const std::int64_t d[] = {2000, 2000};
  ASSERT_EQ(e.lineRelative(0, d), MotionError::None);
  runMap(0);
  EXPECT_EQ(e.commandPosition(1), 500);
  // Both axes move 2000 on a 45-degree line, so axis 0 is also near 500 when the limit stops the
  // map, within 3.
  EXPECT_NEAR(static_cast<double>(e.commandPosition(0)), 500, 3);
  EXPECT_EQ(events.back().reason, StopReason::Limit);
  // Axis 1 is still on its limit, so a new line is refused.
  EXPECT_EQ(e.lineRelative(0, d), MotionError::LimitActive);
}

TEST_F(Maps, FaultOnAMapAxisEndsTheMap) {
  ASSERT_EQ(e.mapAxes(0, 0b11), MotionError::None);
  const std::int64_t d[] = {2000, 2000};
  ASSERT_EQ(e.lineRelative(0, d), MotionError::None);
  e.advance(0.3);
  // An alarm on a map axis ends the map immediately, without an advance, and marks the other axis
  // done too.
  e.setAlarm(1, true);
  EXPECT_TRUE(e.mapDone(0));
  EXPECT_TRUE(e.isDone(0));
  EXPECT_EQ(e.lineRelative(0, d), MotionError::Alarm);
}

}  // namespace
