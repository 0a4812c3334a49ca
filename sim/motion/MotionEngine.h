// The simulated motion engine behind every simulated device (network board, PCI SDK,
// I/O daemon): per-axis state and counters, speed profiles, single-axis, group and
// interpolated moves, home search with simulated sensors, limits, override, motion
// lists and motion-end events.
//
// Deterministic: state changes only through requests and advance(dt); nothing reads a
// clock or starts a thread. Pair it with SimClock to follow real or virtual time.
//
// NOT thread-safe. Each device owns one engine and wraps every call (advance included)
// in its own mutex. Callbacks (events, list starter) run inside advance() on the
// caller's thread, with whatever lock the caller holds around advance(): they may call
// engine methods directly (advance() itself is ignored there) but must not take the
// device's mutex again.
#pragma once

#include "MotionTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace axiora::sim {

struct EngineOptions {
  int maps = 16;                 // interpolation maps, 1..kMaxMaps
  int lists = 16;                // motion lists, 1..kMaxLists
  std::size_t listCapacity = 256;// queued items per list
  double maxStep = 0.001;        // advance() works in steps of at most this many seconds,
  int maxSubsteps = 100000;      // but in no more steps than this (a long idle gap while
                                 // jogging must not stall a request)
  std::int64_t originWindow = 4; // origin sensor active while |position| <= originWindow / 2
  std::int64_t indexPitch = 1000;// pulses between index pulses (home modes with index), <= 2^24
  std::int64_t travel = 0;       // end-limit sensors fitted at -travel and +travel on every
                                 // axis (0: none fitted), 1..kPositionRange
};

// AXIORA_SIM_TRAVEL (pulses), or kDefaultTravel when unset, malformed, not positive or
// beyond kPositionRange. Devices pass it as EngineOptions::travel.
inline constexpr std::int64_t kDefaultTravel = 10'000'000;
std::int64_t travelFromEnvironment();

// Master speed mode of a map: its speed, acceleration and deceleration as
// percentages of those configured for its master axis (`master`, pulses). The
// master's pattern is the most a map may ask of its axes, so a ratio above
// 100 % runs at 100 %. The shape, initial and end speed are the master's;
// devices set their own.
SpeedProfile masterSpeedProfile(const SpeedProfile& master, double velPercent, double accPercent,
                                double decPercent);

struct SoftLimits {
  bool enabled = false;
  std::int64_t min = 0;
  std::int64_t max = 0;
};

// Simulated end-limit sensors: the + sensor is active at or beyond `plus`, the - sensor at
// or below `minus`. A sensor that is not fitted never trips by position.
struct EndLimits {
  bool plusFitted = false;
  std::int64_t plus = 0;
  bool minusFitted = false;
  std::int64_t minus = 0;
};

struct GroupEntry {
  int axis = 0;
  std::int64_t value = 0;  // distance or target position
};

struct Point2 {
  std::int64_t x = 0;
  std::int64_t y = 0;
};

// Arc plane: two axes of the map, X and Y. Angles are degrees, positive counter-clockwise
// (from +X towards +Y).
struct ArcPlane {
  int xAxis = 0;
  int yAxis = 1;
};

enum class ArcDirection : std::uint8_t { Clockwise, CounterClockwise };

// One queued motion-list command. The engine never looks inside `words`; it hands the
// item back to the device's starter when the list's axes are done.
struct ListItem {
  std::uint32_t seqId = 0;
  std::uint32_t code = 0;
  std::vector<std::int64_t> words;
};

class MotionEngine {
 public:
  // The starter begins one list item (usually by calling a move on this engine). An
  // error result ends that item at once and the list goes on with the next one.
  using ListStarter = std::function<MotionError(MotionEngine&, int list, const ListItem&)>;
  using EventHandler = std::function<void(const MotionEvent&)>;

  // axisCount is clamped to 1..kMaxAxes. Every axis starts present, servo on, idle at 0.
  explicit MotionEngine(int axisCount, EngineOptions options = {});
  ~MotionEngine();
  MotionEngine(MotionEngine&&) noexcept;
  MotionEngine& operator=(MotionEngine&&) noexcept;
  MotionEngine(const MotionEngine&) = delete;
  MotionEngine& operator=(const MotionEngine&) = delete;

  int axisCount() const noexcept;
  int mapCount() const noexcept;
  int listCount() const noexcept;
  const EngineOptions& options() const noexcept;

  // --- Time ---------------------------------------------------------------------------
  // The only thing that moves time, in whole nanoseconds (fractions carry over; at most
  // 1e8 s a call). Negative or non-finite dt is ignored. Starts queued
  // list items and delivers events even when dt is 0.
  void advance(double dtSeconds);
  double time() const noexcept;  // seconds advanced since construction
  // Nothing would change in a step: no axis moves, homes, follows or has pulses waiting,
  // no map or list runs and no event waits. Advancing such an engine only moves its clock.
  bool resting() const;

  // --- Axis state -----------------------------------------------------------------------
  // Servo off, alarm on or emergency on ends any motion of the axis at once (Fault).
  MotionError setPresent(int axis, bool present);
  MotionError setServo(int axis, bool on);
  MotionError setAlarm(int axis, bool on);
  MotionError setEmergency(int axis, bool on);
  AxisStatus status(int axis) const;  // all false for a bad axis

  std::int64_t commandPosition(int axis) const;   // 0 for a bad axis
  std::int64_t feedbackPosition(int axis) const;
  // Counter setters are refused (Busy) while the axis moves.
  MotionError setPosition(int axis, std::int64_t pos);  // both counters
  MotionError setCommandPosition(int axis, std::int64_t pos);
  MotionError setFeedbackPosition(int axis, std::int64_t pos);
  double speed(int axis) const;          // magnitude, pulses/s
  double velocity(int axis) const;       // signed, pulses/s
  MotionPhase phase(int axis) const;
  AxisMode mode(int axis) const;
  bool isDone(int axis) const;           // not moving and not homing (true for a bad axis)
  bool allDone(std::uint64_t axisMask) const;
  std::int32_t lastError(int axis) const;  // kept for the device; the engine never sets it
  MotionError setLastError(int axis, std::int32_t value);

  // --- Latches: four counters caught together on a trigger --------------------------------
  // Counter 0 command, 1 feedback, 2 deviation (feedback - command), 3 the general counter.
  MotionError triggerLatch(int axis);  // the device's simulated latch input fired
  MotionError resetLatch(int axis);
  bool isLatched(int axis) const;
  std::int64_t latchedValue(int axis, int counter) const;  // 0 for a bad axis or counter
  MotionError setGeneralCounter(int axis, std::int64_t value);
  std::int64_t generalCounter(int axis) const;

  // --- Speed profile, limits and sensors --------------------------------------------------
  // Speeds and rates must be finite and not negative, workSpeed above 0. A rate of 0 changes
  // speed at once. initSpeed and endSpeed are capped at workSpeed when a move starts.
  MotionError setProfile(int axis, const SpeedProfile& profile);
  SpeedProfile profile(int axis) const;
  MotionError setSoftLimits(int axis, const SoftLimits& limits);
  SoftLimits softLimits(int axis) const;
  MotionError setEndLimits(int axis, const EndLimits& limits);
  EndLimits endLimits(int axis) const;
  // Fault injection: holds a limit sensor active whatever the position.
  MotionError forceLimit(int axis, Direction side, bool active);

  // --- Single-axis moves -------------------------------------------------------------------
  MotionError moveRelative(int axis, std::int64_t distance);
  MotionError moveAbsolute(int axis, std::int64_t position);
  MotionError moveVelocity(int axis, Direction dir);  // runs until stopped or a limit
  MotionError stop(int axis);           // decelerating stop (map axes: stops the map)
  MotionError emergencyStop(int axis);  // immediate stop (map axes: stops the map)

  // --- Group moves: each axis its own distance, started together, all or none -------------
  MotionError startGroup(std::span<const GroupEntry> entries, bool absolute);
  MotionError startGroupVelocity(std::span<const int> axes, std::span<const Direction> dirs);
  MotionError stopGroup(std::uint64_t axisMask, bool emergency);

  // --- Interpolation maps -------------------------------------------------------------------
  // A map's axes, in ascending axis number, are its map axes 0..n-1; line values follow
  // that order. The map speed profile is the vector speed along the path, or on a line the
  // speed of its leading axis (MapSpeedBasis).
  MotionError mapAxes(int map, std::uint64_t axisMask);  // Busy while the map or an axis moves
  MotionError unmapAxes(int map);
  std::uint64_t mapMask(int map) const;      // 0 when unmapped or bad
  int mapOfAxis(int axis) const;             // lowest map holding the axis, -1 if none
  MotionError setMapProfile(int map, const SpeedProfile& profile,
                            MapSpeedBasis basis = MapSpeedBasis::Path);
  SpeedProfile mapProfile(int map) const;

  MotionError lineRelative(int map, std::span<const std::int64_t> distances);
  MotionError lineAbsolute(int map, std::span<const std::int64_t> positions);
  MotionError arcAngle(int map, ArcPlane plane, Point2 centre, double angleDeg);
  // The end point need not lie on the circle: the radius changes evenly along the arc.
  MotionError arcEndPoint(int map, ArcPlane plane, Point2 centre, Point2 end, ArcDirection dir);
  MotionError arcThreePoints(int map, ArcPlane plane, Point2 mid, Point2 end);
  // Arc in the plane while zAxis moves evenly to zTarget.
  MotionError helical(int map, ArcPlane plane, Point2 centre, double angleDeg, int zAxis,
                      std::int64_t zTarget);
  // Through `points` (absolute, n values per point in map-axis order, at least one point),
  // straight segments or a spline (Catmull-Rom) passing through every point.
  MotionError path(int map, std::span<const std::int64_t> points, bool spline);
  MotionError mapStop(int map);
  MotionError mapEmergencyStop(int map);
  bool mapDone(int map) const;                // true when the map is not moving
  MotionPhase mapPhase(int map) const;
  double mapSpeed(int map) const;             // vector speed, pulses/s
  std::int32_t mapLastError(int map) const;
  MotionError setMapLastError(int map, std::int32_t value);

  // --- Home search -------------------------------------------------------------------------
  // Searches at `vel` in the given direction until the sensor of the home mode trips, brakes,
  // backs away by escDist, creeps onto the sensor at revVel, moves by offset and clears the
  // counters per clearMode (BothOnSensor before the offset, where the sensor came on). An
  // origin or index search that meets an end limit (or a soft limit) in its direction ends
  // there as Failed; limit modes stop one pulse off the sensor. Index modes then go ezCount
  // index pitches further (away from a limit). A finish other than Creep replaces what follows
  // the sensor (see HomeFinish); clearDeviation then sets the feedback counter to the
  // command's value, before clearMode acts. A search that starts on its sensor (the origin, or
  // the limit of a limit mode) first moves escDist against its direction at `vel` when that is
  // a pulse or more, and searches from there. Stop, emergency stop or a fault ends it as Failed.
  MotionError setHomeConfig(int axis, const HomeConfig& config);
  HomeConfig homeConfig(int axis) const;
  MotionError setHomeSpeed(int axis, const HomeSpeed& speed);
  HomeSpeed homeSpeed(int axis) const;
  MotionError startHome(int axis, Direction dir);
  HomeState homeState(int axis) const;
  bool homeSuccess(int axis) const;
  MotionError setHomeSuccess(int axis, bool success);

  // --- Override of a running single-axis move ------------------------------------------------
  // Ignored when the axis is idle (or not moving alone). A target already passed, or too
  // close to stop at, makes the axis stop and come back to it.
  MotionError overrideDistance(int axis, std::int64_t newDistance);  // from the move's start
  MotionError overridePosition(int axis, std::int64_t newPosition);
  MotionError overrideSpeed(int axis, double newWorkSpeed);

  // --- Pulse input (manual pulser) ----------------------------------------------------------
  // Injected pulses move the axis by pulses x gain / divider (the remainder carries over), in
  // the next advance(), opposite with `inverse`. Relative, Absolute and Home stop at their
  // target and end there (Home as a successful home search at 0); Continuous runs until a
  // stop. The axis is busy while a mode runs. Gain and divider must be 1..2^20.
  MotionError setPulser(int axis, std::int32_t gain, std::int32_t divider, bool inverse);
  MotionError startPulser(int axis, PulserMode mode, std::int64_t value = 0);  // distance or position
  MotionError injectPulses(int axis, std::int64_t pulses);  // |pulses| <= 2^40
  PulserMode pulserMode(int axis) const;

  // --- Master/slave following ------------------------------------------------------------------
  // The slave's command counter follows its master's moves from where both stand now, at most
  // maxSpeed pulses/s (0: no limit), opposite with `inverse`. A slave starts no moves of its own
  // (Busy); it holds while its servo is off, in alarm or emergency, or at a limit.
  MotionError setSlave(int slave, int master, double maxSpeed, bool inverse);
  MotionError releaseSlave(int slave);
  int masterOf(int slave) const;  // -1 when not a slave

  // --- Motion lists ---------------------------------------------------------------------------
  // While a list is Started, advance() hands its next item to the starter once every axis of
  // the list's mask is done. Suspended keeps the queue; ending clears it.
  void setListStarter(ListStarter starter);
  MotionError listStart(int list, std::uint64_t axisMask);
  MotionError listSuspend(int list);
  MotionError listResume(int list);
  MotionError listEnd(int list);
  MotionError listPush(int list, ListItem item);
  ListState listState(int list) const;
  std::uint64_t listAxes(int list) const;
  std::size_t listQueued(int list) const;            // items waiting, not counting the running one
  bool listRunning(int list) const;                  // an item started and its axes still move
  std::uint32_t listRunningSeqId(int list) const;    // last item started (0 before any)
  MotionError setListRunningSeqId(int list, std::uint32_t seqId);  // test hook

  // --- Events ----------------------------------------------------------------------------------
  // Called from advance() for every motion end, in the order they happened. Ends caused by
  // a request (emergency stop, servo off, alarm) are delivered by the next advance().
  void setEventHandler(EventHandler handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace axiora::sim
