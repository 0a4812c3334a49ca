// Value types shared by the simulated motion engine and the devices built on it.
// Units: positions and distances in pulses, speeds in pulses/s, rates in pulses/s^2.
#pragma once

#include <cstdint>
#include <string_view>

namespace axiora::sim {

inline constexpr int kMaxAxes = 64;
inline constexpr int kMaxMaps = 64;
inline constexpr int kMaxLists = 64;
// Counters, targets, distances and sensor positions lie within +-kPositionRange pulses, so
// sums of two never overflow and doubles hold them exactly. An axis travelling that far stops
// as on a limit.
inline constexpr std::int64_t kPositionRange = std::int64_t{1} << 50;

// Result of every engine request. Devices translate it to their own codes.
enum class MotionError : int {
  None = 0,
  InvalidAxis,      // axis number outside 0..axisCount-1
  InvalidArgument,  // bad speed, empty path, degenerate arc, ...
  NotPresent,       // axis not fitted
  ServoOff,
  Alarm,
  Emergency,
  Busy,             // axis already moving (or in a map / home search)
  LimitActive,      // end-limit sensor active in the direction of travel
  SoftLimit,        // target or direction beyond an enabled soft limit
  InvalidMap,       // map number outside range or map has no axes
  Ignored,          // override on an idle axis
  InvalidList,      // list number outside range
  ListFull,
  ListNotStarted,
};

std::string_view motionErrorName(MotionError e) noexcept;

// Where an axis is within its speed profile (values 0..4 in this order).
enum class MotionPhase : std::uint8_t { Stopped, InitSpeed, Accel, Constant, Decel };

// Who moves the axis.
enum class AxisModeKind : std::uint8_t { Idle, Alone, InMap };

struct AxisMode {
  AxisModeKind kind = AxisModeKind::Idle;
  int map = -1;  // the map number while kind == InMap
  friend bool operator==(const AxisMode&, const AxisMode&) = default;
};

// Values match the devices' speed-mode words (0 constant, 1 trapezoidal, 2 S-curve).
enum class ProfileShape : std::uint8_t { Constant = 0, Trapezoidal = 1, SCurve = 2 };

// A speed profile. For an S-curve, `accel` and `decel` are the peak rates; its ramps
// take 1.5 times as long as the trapezoid's with the same rates.
struct SpeedProfile {
  ProfileShape shape = ProfileShape::Trapezoidal;
  double initSpeed = 0;  // speed the axis jumps to at start
  double workSpeed = 1000;
  double endSpeed = 0;   // speed at which the axis stops at the target
  double accel = 10000;
  double decel = 10000;
};

// What a map's speed profile measures on a line: the speed along the path, or the speed of
// the axis with the longest travel (the others in proportion, so none runs faster). Arcs,
// helices and paths run at the profile along their path either way.
enum class MapSpeedBasis : std::uint8_t { Path, LeadAxis };

enum class Direction : std::uint8_t { Plus, Minus };

enum class StopReason : std::uint8_t {
  Completed,  // reached its target (or a home search ended)
  Stopped,    // decelerating stop requested
  EmgStopped, // emergency stop requested
  Limit,      // end-limit sensor or soft limit
  Fault,      // servo off, alarm or emergency state
};

// How a successful home search sets the counters, in the order of the home-return page's
// position-clear items, whose numbers the devices take. All but BothOnSensor act at its end.
enum class PosClearMode : std::uint8_t {
  // Both cleared at the moment the sensor the search ends on comes on: the origin or limit
  // for the Stop and Off finishes, else where the search arrives (the sensor met again, or
  // the index pulse). What follows (a brake, a back-off, the offset) counts from there.
  BothOnSensor = 0,
  Both = 1,
  CommandToFeedback = 2,  // the command counter takes the feedback's value
  None = 3,
};
inline constexpr int kPosClearModes = 4;

// What the home search looks for. Values match the devices' home-mode words.
enum class HomeMode : std::uint8_t {
  Origin = 0,       // origin sensor
  OriginIndex = 1,  // origin sensor, then index pulses
  Limit = 2,        // end-limit sensor in the search direction
  LimitIndex = 3,   // end-limit sensor, then index pulses
  Index = 4,        // index pulses only
};

// What the search does once its sensor is on. Creep is the engine's own sequence (brake,
// back away by escDist, creep back onto the sensor); the others, for the origin mode (and
// Stop, Off and the IndexBack ones for the limit mode), follow a board's own home modes. "Index" is the (ezCount + 1)-th index
// pulse met, counted from where the sensor came on (or from where the axis stopped, going back).
enum class HomeFinish : std::uint8_t {
  Creep = 0,
  Stop,            // brake (stop at once on a limit) and end there
  OffAndOn,        // stop, back at revVel until the sensor is off, on at revVel until it is on
  Off,             // stop, back at revVel until the sensor is off
  IndexAhead,      // go on at search speed and stop on the index
  IndexAheadSlow,  // slow down to slowVel and stop on the index
  IndexBack,       // stop, back at revVel and stop on the index
  IndexBackFast,   // stop, back at search speed and stop on the index
};

// A board home mode as its item on the home-return page reads: the sensor it searches for,
// what follows, and whether the deviation is cleared at the end.
struct BoardHomeMode {
  HomeMode sensor;
  HomeFinish finish;
  bool clearDeviation = false;
};

// The board home modes 0 to 12 in the page's order.
inline constexpr BoardHomeMode kBoardHomeModes[] = {
    {HomeMode::Origin, HomeFinish::Stop},                 // ORG ON > Stop
    {HomeMode::Origin, HomeFinish::OffAndOn},             // > Back (Vr) > ORG OFF > Forward (Vr) > ORG ON
    {HomeMode::Origin, HomeFinish::IndexAheadSlow},       // > Slow down (Vini) > Stop on EZ count
    {HomeMode::Origin, HomeFinish::IndexAhead},           // > Stop on EZ count
    {HomeMode::Origin, HomeFinish::IndexBack},            // > Stop > Back (Vr) > Stop on EZ count
    {HomeMode::Origin, HomeFinish::IndexBackFast},        // > Stop > Back (Vwork) > Stop on EZ count
    {HomeMode::Limit, HomeFinish::Off},                   // EL ON > Stop > Back (Vr) > EL OFF > Stop
    {HomeMode::Limit, HomeFinish::IndexBack},             // > Back (Vr) > Stop on EZ count
    {HomeMode::Limit, HomeFinish::IndexBackFast},         // > Back (Vwork) > Stop on EZ count
    {HomeMode::Origin, HomeFinish::Stop, true},           // MODE0 > Operate till dev. counter 0
    {HomeMode::Origin, HomeFinish::IndexAhead, true},     // MODE3 > ...
    {HomeMode::Origin, HomeFinish::IndexBackFast, true},  // MODE5 > ...
    {HomeMode::Limit, HomeFinish::IndexBackFast, true},   // MODE8 > ...
};
inline constexpr int kBoardHomeModeCount = static_cast<int>(sizeof kBoardHomeModes / sizeof kBoardHomeModes[0]);

// The most index pulses a home search counts past its sensor.
inline constexpr std::int32_t kMaxEzCount = 1 << 20;

struct HomeConfig {
  HomeMode mode = HomeMode::Origin;
  std::int32_t ezCount = 0;    // index pulses to count after the sensor, 0..kMaxEzCount
  // Pulses a search that starts on its sensor first moves against its direction, to leave
  // it; with Creep also how far it backs away from the sensor before creeping back.
  std::int32_t escDist = 0;
  std::int64_t offset = 0;     // pulses moved after the sensor (after clearing only with BothOnSensor)
  PosClearMode clearMode = PosClearMode::Both;
  HomeFinish finish = HomeFinish::Creep;
  bool clearDeviation = false; // at the end the feedback counter takes the command's value
};

// The search of board home mode `mode` (0..kBoardHomeModeCount - 1) in `c`.
constexpr void setBoardHomeMode(HomeConfig& c, int mode) {
  const BoardHomeMode& m = kBoardHomeModes[mode];
  c.mode = m.sensor;
  c.finish = m.finish;
  c.clearDeviation = m.clearDeviation;
}

struct HomeSpeed {
  ProfileShape shape = ProfileShape::Trapezoidal;
  double vel = 5000;     // search speed
  double accel = 50000;
  double decel = 50000;
  double revVel = 500;   // creep speed back onto the sensor edge (0: a tenth of vel)
  double slowVel = 0;    // speed IndexAheadSlow slows down to (0: the creep speed)
};

enum class HomeState : std::uint8_t { Idle, Searching, Done, Failed };

enum class ListState : std::uint8_t { Ended, Started, Suspended };

// What injected pulses do to an axis: nothing, move it without end, move it up to a
// distance from where it stood or to a position, or bring it home to position 0.
enum class PulserMode : std::uint8_t { Off, Continuous, Relative, Absolute, Home };

// Sensor and state bits of one axis, as a device reads them.
struct AxisStatus {
  bool present = false;
  bool servoOn = false;
  bool alarm = false;
  bool emergency = false;
  bool plusLimit = false;     // + end-limit sensor active
  bool minusLimit = false;    // - end-limit sensor active
  bool plusSoftLimit = false; // at or beyond the enabled + soft limit
  bool minusSoftLimit = false;
  bool origin = false;        // origin sensor active
  bool index = false;         // feedback counter on an index pulse (a multiple of the pitch)
  bool inPosition = false;    // stopped with the servo on and feedback on command
  bool moving = false;
  bool homing = false;
};

enum class EventKind : std::uint8_t { AxisEnded, MapEnded, ListItemEnded, HomeEnded };

// One motion end, handed to the registered callback.
struct MotionEvent {
  EventKind kind = EventKind::AxisEnded;
  int index = -1;          // axis, map or list number
  std::uint32_t seqId = 0; // list item sequence id (ListItemEnded)
  StopReason reason = StopReason::Completed;
  double time = 0;         // engine time of the end, seconds
};

}  // namespace axiora::sim
