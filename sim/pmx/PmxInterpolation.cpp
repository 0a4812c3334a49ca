// Interpolated lines, arcs and helices on a map of axes.
#include "PmxSdkParts.h"

#include <bit>

namespace pmxsim {

// ---- Interpolation --------------------------------------------------------------------

int Sdk::IxMapAxes(int MapIndex, int MapMask1, int MapMask2) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  // Both masks pass through uint32_t so that a negative MapMask1 does not sign-extend into the
  // high half. MapMask1 of -1 sets only bits 0 to 31.
  const uint64_t mask = static_cast<uint32_t>(MapMask1) | (uint64_t{static_cast<uint32_t>(MapMask2)} << 32);
  // Any bit at or above axes_ is rejected: with 4 axes, a mask of 0x10 shifted right by 4 leaves
  // 1. The test is skipped when there are 64 axes, because a shift by 64 is not defined.
  if (axes_ < 64 && (mask >> axes_) != 0) return errorCode(Reason::InvalidAxis);
  // Recorded in a list that holds its axes: the engine maps them when the
  // item runs; the calls recorded after it already see the new map.
  for (auto& l : list_) {
    // The first recording list whose mask contains every axis of the new map receives the item. An
    // empty mask never matches here, so unmapping always happens at once.
    if (l.recording && mask != 0 && (mask & l.mask) == mask) {
      if (int rc = record(l, [MapIndex, mask](MotionEngine& e) { return e.mapAxes(MapIndex, mask); })) return rc;
      // map_ is updated as soon as the item is recorded, so later calls convert values against the
      // new axes.
      map_[static_cast<std::size_t>(MapIndex)].mask = mask;
      return 0;
    }
  }
  // A zero mask unmaps the map in the engine; any other mask maps it.
  const MotionError e = mask == 0 ? eng_->unmapAxes(MapIndex) : eng_->mapAxes(MapIndex, mask);
  if (e != MotionError::None) return motionCode(e, kNoAxis);
  map_[static_cast<std::size_t>(MapIndex)].mask = mask;
  return 0;
}

int Sdk::IxSetSpeedPattern(int MapIndex, int IsVectorSpeed, int SpeedMode, double Vel, double Acc, double Dec) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  // Mode -1 keeps the map's current mode.
  if (SpeedMode == -1) SpeedMode = map_[static_cast<std::size_t>(MapIndex)].speedMode;
  // Vel must be finite and positive in every mode. Acc and Dec must be finite, and must be
  // positive unless the mode is 0.
  if (SpeedMode < 0 || SpeedMode > 2 || !finite(Vel) || Vel <= 0 || !finite(Acc) || !finite(Dec) ||
      (SpeedMode != 0 && (Acc <= 0 || Dec <= 0)))
    return errorCode(Reason::InvalidArgument);
  auto& m = map_[static_cast<std::size_t>(MapIndex)];
  // IsVectorSpeed is stored as given. mapSpeed treats any nonzero value as vector mode.
  m.isVector = IsVectorSpeed;
  m.speedMode = SpeedMode;
  m.vel = Vel;
  m.acc = Acc;
  m.dec = Dec;
  return 0;
}

int Sdk::IxGetSpeedPattern(int MapIndex, int* IsVectorSpeed, int* SpeedMode, double* Vel, double* Acc, double* Dec) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  if (!IsVectorSpeed || !SpeedMode || !Vel || !Acc || !Dec) return errorCode(Reason::NullPointer);
  const auto& m = map_[static_cast<std::size_t>(MapIndex)];
  *IsVectorSpeed = m.isVector;
  *SpeedMode = m.speedMode;
  *Vel = m.vel;
  *Acc = m.acc;
  *Dec = m.dec;
  return 0;
}

// A mapped map with its arc plane (lowest axis X, highest Y) and the map's
// profile in the units of its X axis.
int Sdk::mapPrepare(int map, int& xAxis, int& yAxis) {
  if (int rc = checkMap(map)) return rc;
  const uint64_t mask = map_[static_cast<std::size_t>(map)].mask;
  // A map with no axes counts as not set up.
  if (mask == 0) return errorCode(Reason::InvalidMap);
  // X is the lowest set bit and Y the highest: a mask of 0b1010 gives X 1 and Y 3. A single-axis
  // map gives X equal to Y, which startArc rejects.
  xAxis = std::countr_zero(mask);
  yAxis = 63 - std::countl_zero(mask);
  return 0;
}

namespace {
// scale: pulses per second of one unit of vel, acc and dec.
SpeedProfile mapProfileOf(int speedMode, double vel, double acc, double dec, double scale) {
  SpeedProfile p;
  p.shape = shapeOf(speedMode);
  // Each map speed is multiplied by the pulse scale. A vel of 10 with a unitSpeed of 1000 gives
  // 10000 pulses per second.
  p.workSpeed = vel * scale;
  p.accel = acc * scale;
  p.decel = dec * scale;
  return p;
}
}  // namespace

// Couples a pulse-based profile with how the engine should apply it: along the path or by the lead
// axis.
struct Sdk::MapSpeed {
  SpeedProfile prof;
  MapSpeedBasis basis = MapSpeedBasis::Path;
};

// Vector mode: the map's speeds along its path, in the units of its X axis.
// Master speed mode: its ratios in percent of the configured speeds of its
// master axis, its lowest, at most 100 %; a line's longest-travelling axis
// runs at them.
Sdk::MapSpeed Sdk::mapSpeed(int map, int xAxis) const {
  const auto& m = map_[static_cast<std::size_t>(map)];
  if (m.isVector != 0) {
    const double unit = axis_[static_cast<std::size_t>(xAxis)].unitSpeed;
    return {mapProfileOf(m.speedMode, m.vel, m.acc, m.dec, unit), MapSpeedBasis::Path};
  }
  // In master mode the lowest mapped axis supplies the configured speeds. masterSpeedProfile
  // scales them by the map's vel, acc and dec ratios.
  const auto& master = axis_[static_cast<std::size_t>(std::countr_zero(m.mask))];
  const SpeedProfile configured = mapProfileOf(m.speedMode, master.work, master.acc, master.dec, master.unitSpeed);
  return {axiora::sim::masterSpeedProfile(configured, m.vel, m.acc, m.dec), MapSpeedBasis::LeadAxis};
}

int Sdk::mapAxisCount(int map) const {
  std::lock_guard lk(mu_);
  // An out-of-range map gives -1. This function takes its own lock_guard instead of using enter.
  if (map < 0 || static_cast<std::size_t>(map) >= map_.size()) return -1;
  // The count of mapped axes is how many values a map's lists must hold.
  return std::popcount(map_[static_cast<std::size_t>(map)].mask);
}

int Sdk::startLine(int MapIndex, const double* values, bool absolute) {
  int x = 0, y = 0;
  if (int rc = mapPrepare(MapIndex, x, y)) return rc;
  if (values == nullptr) return errorCode(Reason::NullPointer);
  const auto& m = map_[static_cast<std::size_t>(MapIndex)];
  std::vector<int64_t> pulses;
  int i = 0;
  // Values are consumed in ascending axis order. Mask 0b101 uses values[0] for axis 0 and
  // values[1] for axis 2, so values must hold as many entries as the map has axes.
  for (int a = 0; a < axes_; ++a) {
    if (!(m.mask & (1ull << a))) continue;
    bool ok = false;
    pulses.push_back(toPulses(a, values[i++], ok));
    if (!ok) return errorCode(Reason::InvalidArgument, a);
  }
  // Speed and pulses are computed now and captured by value. The closure passed to submit uses
  // only these copies and its engine argument.
  const MapSpeed speed = mapSpeed(MapIndex, x);
  return submit(m.mask, kNoAxis, [=](MotionEngine& e) {
    MotionError err = e.setMapProfile(MapIndex, speed.prof, speed.basis);
    if (err != MotionError::None) return err;
    return absolute ? e.lineAbsolute(MapIndex, pulses) : e.lineRelative(MapIndex, pulses);
  });
}

int Sdk::IxLineStart(int MapIndex, const double* DistList) {
  Lock lk = enter();
  return startLine(MapIndex, DistList, false);
}

int Sdk::IxLineToStart(int MapIndex, const double* PosList) {
  Lock lk = enter();
  return startLine(MapIndex, PosList, true);
}

int Sdk::IxLine(int MapIndex, const double* DistList, int IsBlocking) {
  if (int rc = IxLineStart(MapIndex, DistList)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}

int Sdk::IxLineTo(int MapIndex, const double* PosList, int IsBlocking) {
  if (int rc = IxLineToStart(MapIndex, PosList)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}

// form 0: centre and angle (a); 1: centre and end point (a, b) with dir;
// 2: through two points (cx, cy) and (a, b). relative: offsets from the
// current position of the plane's axes.
int Sdk::startArc(int map, double cx, double cy, double a, double b, int dir, int form, bool relative) {
  int x = 0, y = 0;
  if (int rc = mapPrepare(map, x, y)) return rc;
  if (x == y) return errorCode(Reason::InvalidMap);
  // Relative points are offsets from where the plane's axes stand when the
  // arc starts (for a recorded arc: when its item runs).
  bool ok1 = false, ok2 = false, ok3 = true, ok4 = true;
  const Point2 c0{toPulses(x, cx, ok1), toPulses(y, cy, ok2)};
  Point2 p20{};
  if (form != 0) p20 = {toPulses(x, a, ok3), toPulses(y, b, ok4)};
  if (!ok1 || !ok2 || !ok3 || !ok4 || !finite(a)) return errorCode(Reason::InvalidArgument);
  const auto& m = map_[static_cast<std::size_t>(map)];
  const MapSpeed speed = mapSpeed(map, x);
  const ArcPlane plane{x, y};
  // For form 0, a is the end angle. For the other forms it is the end point's X, already converted
  // into p20.
  const double angle = a;
  return submit(m.mask, kNoAxis, [=](MotionEngine& e) {
    MotionError err = e.setMapProfile(map, speed.prof, speed.basis);
    if (err != MotionError::None) return err;
    Point2 c = c0, p2 = p20;
    if (relative) {
      // Relative values are offsets from the engine's command positions when the item runs. With
      // the axes at (100, 200), a centre offset of (50, 0) gives a centre at (150, 200).
      const Point2 at{e.commandPosition(x), e.commandPosition(y)};
      c = {c0.x + at.x, c0.y + at.y};
      if (form != 0) p2 = {p20.x + at.x, p20.y + at.y};
    }
    if (form == 0) return e.arcAngle(map, plane, c, angle);
    if (form == 1)
      return e.arcEndPoint(map, plane, c, p2, dir == 0 ? ArcDirection::Clockwise : ArcDirection::CounterClockwise);
    // For form 2, c holds the second point and p2 the third.
    return e.arcThreePoints(map, plane, c, p2);
  });
}

int Sdk::IxArcAStart(int MapIndex, double XCentOffset, double YCentOffset, double EndAngle) {
  Lock lk = enter();
  return startArc(MapIndex, XCentOffset, YCentOffset, EndAngle, 0, 0, 0, true);
}
int Sdk::IxArcAToStart(int MapIndex, double XCent, double YCent, double EndAngle) {
  Lock lk = enter();
  return startArc(MapIndex, XCent, YCent, EndAngle, 0, 0, 0, false);
}
int Sdk::IxArcPStart(int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction) {
  Lock lk = enter();
  return startArc(MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction, 1, true);
}
int Sdk::IxArcPToStart(int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction) {
  Lock lk = enter();
  return startArc(MapIndex, XCent, YCent, XEndPos, YEndPos, Direction, 1, false);
}
// The three-point arcs end at the third point; EndAngle is not used.
int Sdk::IxArc3PStart(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double) {
  Lock lk = enter();
  // Three-point arcs pass direction 0, which form 2 does not use.
  return startArc(MapIndex, P2X, P2Y, P3X, P3Y, 0, 2, true);
}
int Sdk::IxArc3PToStart(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double) {
  Lock lk = enter();
  return startArc(MapIndex, P2X, P2Y, P3X, P3Y, 0, 2, false);
}

int Sdk::IxArcA(int MapIndex, double XCentOffset, double YCentOffset, double EndAngle, int IsBlocking) {
  // Each blocking form starts the motion, returns any start error, and otherwise waits on the
  // whole map.
  if (int rc = IxArcAStart(MapIndex, XCentOffset, YCentOffset, EndAngle)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArcATo(int MapIndex, double XCent, double YCent, double EndAngle, int IsBlocking) {
  if (int rc = IxArcAToStart(MapIndex, XCent, YCent, EndAngle)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArcP(int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction, int IsBlocking) {
  if (int rc = IxArcPStart(MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArcPTo(int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction, int IsBlocking) {
  if (int rc = IxArcPToStart(MapIndex, XCent, YCent, XEndPos, YEndPos, Direction)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArc3P(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking) {
  if (int rc = IxArc3PStart(MapIndex, P2X, P2Y, P3X, P3Y, EndAngle)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}
int Sdk::IxArc3PTo(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking) {
  if (int rc = IxArc3PToStart(MapIndex, P2X, P2Y, P3X, P3Y, EndAngle)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}

int Sdk::IxIsDone(int MapIndex, int* IsDone) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  if (IsDone == nullptr) return errorCode(Reason::NullPointer);
  *IsDone = eng_->mapDone(MapIndex) ? 1 : 0;
  return 0;
}

int Sdk::IxWaitDone(int MapIndex, int IsBlocking) {
  return waitFor(IsBlocking, [&](bool& done) {
    // The map is rechecked on every poll.
    if (int rc = checkMap(MapIndex)) return rc;
    done = eng_->mapDone(MapIndex);
    return 0;
  });
}

// Helical: AxisList holds X, Y and Z (further axes are not moved);
// CoordList the centre offsets of X and Y and the distance of Z.
int Sdk::IxxHelOnceStart(int MapIndex, int NumAxes, const int* AxisList, const double* CoordList, double ArcAngle, void*) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  uint64_t mask = 0;
  if (int rc = axisListMask(NumAxes, AxisList, mask)) return rc;
  if (CoordList == nullptr) return errorCode(Reason::NullPointer);
  // NumAxes below 3 is rejected only after the list check. Only the first three axes are used.
  if (NumAxes < 3 || !finite(ArcAngle)) return errorCode(Reason::InvalidArgument);
  const int x = AxisList[0], y = AxisList[1], z = AxisList[2];
  // The three axes must differ; otherwise helMask would have fewer than three bits.
  if (x == y || y == z || x == z) return errorCode(Reason::InvalidArgument);
  const uint64_t helMask = (1ull << x) | (1ull << y) | (1ull << z);
  auto& m = map_[static_cast<std::size_t>(MapIndex)];
  // A map with other axes is remapped in the engine at once, even when the helix itself is
  // recorded.
  if (m.mask != helMask) {
    if (int rc = motionCode(eng_->mapAxes(MapIndex, helMask), kNoAxis)) return rc;
    m.mask = helMask;
  }
  // Centre and Z target are offsets from where the axes stand when the helix
  // starts (for a recorded helix: when its item runs).
  bool ok1 = false, ok2 = false, ok3 = false;
  const Point2 c0{toPulses(x, CoordList[0], ok1), toPulses(y, CoordList[1], ok2)};
  const int64_t dz = toPulses(z, CoordList[2], ok3);
  if (!ok1 || !ok2 || !ok3) return errorCode(Reason::InvalidArgument);
  // Once a helical speed has been set, it is always used, converted with X's unitSpeed and applied
  // along the path. Otherwise the map's own pattern is used.
  const MapSpeed speed =
      m.helSet ? MapSpeed{mapProfileOf(m.helMode, m.helVel, m.helAcc, m.helDec, axis_[static_cast<std::size_t>(x)].unitSpeed)}
               : mapSpeed(MapIndex, x);
  return submit(helMask, kNoAxis, [=](MotionEngine& e) {
    MotionError err = e.setMapProfile(MapIndex, speed.prof, speed.basis);
    if (err != MotionError::None) return err;
    // The centre and the Z target are taken from the command positions when the item runs. Z
    // standing at 400 with a dz of 100 ends at 500.
    const Point2 c{e.commandPosition(x) + c0.x, e.commandPosition(y) + c0.y};
    return e.helical(MapIndex, ArcPlane{x, y}, c, ArcAngle, z, e.commandPosition(z) + dz);
  });
}

int Sdk::IxxHelOnceSetSpeed(int MapIndex, int, int SpeedMode, double Vel, double Acc, double Dec) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  // Unlike IxSetSpeedPattern, zero Acc and Dec are accepted in every mode, and -1 is not a valid
  // mode.
  if (SpeedMode < 0 || SpeedMode > 2 || !finite(Vel) || Vel <= 0 || !finite(Acc) || Acc < 0 || !finite(Dec) ||
      Dec < 0)
    return errorCode(Reason::InvalidArgument);
  auto& m = map_[static_cast<std::size_t>(MapIndex)];
  m.helSet = true;
  m.helMode = SpeedMode;
  m.helVel = Vel;
  m.helAcc = Acc;
  m.helDec = Dec;
  return 0;
}

int Sdk::IxxHelOnce(int MapIndex, int NumAxes, const int* AxisList, const double* CoordList, double ArcAngle, void* Reserved, int IsBlocking) {
  if (int rc = IxxHelOnceStart(MapIndex, NumAxes, AxisList, CoordList, ArcAngle, Reserved)) return rc;
  return IxWaitDone(MapIndex, IsBlocking);
}

int Sdk::IxStop(int MapIndex, int IsWaitComplete, int IsBlocking) {
  {
    Lock lk = enter();
    if (int rc = checkMap(MapIndex)) return rc;
    // The lock is released before any wait. With IsWaitComplete 0, the call returns as soon as the
    // stop is requested.
    if (int rc = motionCode(eng_->mapStop(MapIndex), kNoAxis)) return rc;
  }
  return IsWaitComplete != 0 ? IxWaitDone(MapIndex, IsBlocking) : 0;
}

int Sdk::IxStopEmg(int MapIndex) {
  Lock lk = enter();
  if (int rc = checkMap(MapIndex)) return rc;
  // The emergency stop never waits for the map to finish.
  return motionCode(eng_->mapEmergencyStop(MapIndex), kNoAxis);
}

}  // namespace pmxsim
