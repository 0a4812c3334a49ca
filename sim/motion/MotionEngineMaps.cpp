// Interpolation maps: lines, arcs, helices and paths moving a map's axes together.
#include "MotionEngineImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace axiora::sim {

// Each percentage is capped at 100 and then scales its field of the master profile; every other
// field is copied. For example, workSpeed 2000 at velPercent 50 gives 1000, while 150 still gives
// 2000.
SpeedProfile masterSpeedProfile(const SpeedProfile& master, double velPercent, double accPercent,
                                double decPercent) {
  // std::min keeps a NaN ratio NaN, for the profile check to refuse.
  auto share = [](double percent) { return std::min(percent, 100.0) / 100.0; };
  SpeedProfile p = master;
  p.workSpeed = master.workSpeed * share(velPercent);
  p.accel = master.accel * share(accPercent);
  p.decel = master.decel * share(decPercent);
  return p;
}

// --- maps ---

MotionError MotionEngine::mapAxes(int m, std::uint64_t mask) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  // A mask must name at least one axis and no bit at or above axisCount.
  if (mask == 0 || (axisCount() < 64 && (mask >> axisCount()) != 0)) return MotionError::InvalidArgument;
  MapData& mp = d_->maps[m];
  if (mp.moving) return MotionError::Busy;
  mp.mask = mask;
  // Axes are listed in ascending order, so dimension i of every path on this map is the i-th set
  // bit. For example, mask 0b1010 gives axes {1, 3}.
  mp.axes.clear();
  for (int ax = 0; ax < axisCount(); ++ax)
    if ((mask >> ax) & 1u) mp.axes.push_back(ax);
  return MotionError::None;
}

MotionError MotionEngine::unmapAxes(int m) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  MapData& mp = d_->maps[m];
  if (mp.moving) return MotionError::Busy;
  mp.mask = 0;
  mp.axes.clear();
  // Unmapping also drops the stored path, not just the axes.
  mp.path.reset();
  return MotionError::None;
}

std::uint64_t MotionEngine::mapMask(int m) const { return d_->okMap(m) ? d_->maps[m].mask : 0; }

// Returns the lowest-numbered map whose mask holds the axis, or -1 when none does or the axis is
// invalid.
int MotionEngine::mapOfAxis(int ax) const {
  if (!d_->okAxis(ax)) return -1;
  for (int m = 0; m < mapCount(); ++m)
    if ((d_->maps[m].mask >> ax) & 1u) return m;
  return -1;
}

MotionError MotionEngine::setMapProfile(int m, const SpeedProfile& p, MapSpeedBasis basis) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  // The profile is stored only if it passes validation; the basis is stored alongside it without
  // any check.
  if (!validProfile(p)) return MotionError::InvalidArgument;
  d_->maps[m].profile = p;
  d_->maps[m].basis = basis;
  return MotionError::None;
}

SpeedProfile MotionEngine::mapProfile(int m) const {
  return d_->okMap(m) ? d_->maps[m].profile : SpeedProfile{};
}

MotionError MotionEngine::lineRelative(int m, std::span<const std::int64_t> dist) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  // The span needs one distance per mapped axis, in the map's axis order.
  if (dist.size() != d_->maps[m].axes.size()) return MotionError::InvalidArgument;
  for (std::int64_t v : dist)
    if (!inRange(v)) return MotionError::InvalidArgument;
  std::vector<double> start = d_->mapStart(m), end = start;
  for (std::size_t i = 0; i < end.size(); ++i) end[i] += static_cast<double>(dist[i]);
  return d_->beginMap(m, MotionPath::line(std::move(start), std::move(end)), true);
}

MotionError MotionEngine::lineAbsolute(int m, std::span<const std::int64_t> pos) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  if (pos.size() != d_->maps[m].axes.size()) return MotionError::InvalidArgument;
  std::vector<double> end(pos.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    if (!inRange(pos[i])) return MotionError::InvalidArgument;
    end[i] = static_cast<double>(pos[i]);
  }
  return d_->beginMap(m, MotionPath::line(d_->mapStart(m), std::move(end)), true);
}

namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;
}

// An arc by angle is a helix with no third axis (-1), so only the two plane axes move.
MotionError MotionEngine::arcAngle(int m, ArcPlane plane, Point2 centre, double angleDeg) {
  return helical(m, plane, centre, angleDeg, -1, 0);
}

MotionError MotionEngine::helical(int m, ArcPlane plane, Point2 c, double angleDeg, int zAxis,
                                  std::int64_t zTarget) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  // mapDim turns an axis number into its index within the map, negative when the map does not hold
  // the axis. Both plane axes, and the third axis if one is given, must be distinct map
  // dimensions.
  const int ix = d_->mapDim(m, plane.xAxis), iy = d_->mapDim(m, plane.yAxis);
  const int iz = zAxis < 0 ? -1 : d_->mapDim(m, zAxis);
  if (ix < 0 || iy < 0 || ix == iy || (zAxis >= 0 && (iz < 0 || iz == ix || iz == iy)) ||
      !std::isfinite(angleDeg) || !inRange(c.x) || !inRange(c.y) || !inRange(zTarget))
    return MotionError::InvalidArgument;
  std::vector<double> start = d_->mapStart(m);
  const double cx = static_cast<double>(c.x), cy = static_cast<double>(c.y);
  const double r = std::hypot(start[ix] - cx, start[iy] - cy);
  // This rejects a start point on the centre, which has no defined angle, and also a NaN radius.
  // The same radius is passed as the end radius, so the path is a true circle. A positive angle
  // turns from x toward y.
  if (!(r > 0)) return MotionError::InvalidArgument;
  return d_->beginMap(m, MotionPath::arc(std::move(start), ix, iy, cx, cy, angleDeg * kDegToRad, r,
                                         iz, static_cast<double>(zTarget)));
}

MotionError MotionEngine::arcEndPoint(int m, ArcPlane plane, Point2 c, Point2 end, ArcDirection dir) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  if (!inRange(c.x) || !inRange(c.y) || !inRange(end.x) || !inRange(end.y))
    return MotionError::InvalidArgument;
  const int ix = d_->mapDim(m, plane.xAxis), iy = d_->mapDim(m, plane.yAxis);
  if (ix < 0 || iy < 0 || ix == iy) return MotionError::InvalidArgument;
  std::vector<double> start = d_->mapStart(m);
  const double cx = static_cast<double>(c.x), cy = static_cast<double>(c.y);
  const double ex = static_cast<double>(end.x), ey = static_cast<double>(end.y);
  // The end radius may differ from the start radius. The path then blends the radius linearly into
  // a spiral that ends exactly on the requested end point.
  const double r0 = std::hypot(start[ix] - cx, start[iy] - cy), r1 = std::hypot(ex - cx, ey - cy);
  if (!(r0 > 0) || !(r1 > 0)) return MotionError::InvalidArgument;
  double sweep = std::atan2(ey - cy, ex - cx) - std::atan2(start[iy] - cy, start[ix] - cx);
  // The sweep is normalised to (0, 2π] for counter-clockwise and [-2π, 0) for clockwise. For
  // example, a start at angle 0 and an end at π/2 gives π/2 counter-clockwise but -3π/2 clockwise.
  constexpr double kTwoPi = 2 * std::numbers::pi;
  // Same start and end point: a full circle.
  if (dir == ArcDirection::CounterClockwise) {
    while (sweep <= 1e-12) sweep += kTwoPi;
  } else {
    while (sweep >= -1e-12) sweep -= kTwoPi;
  }
  return d_->beginMap(m, MotionPath::arc(std::move(start), ix, iy, cx, cy, sweep, r1, -1, 0));
}

MotionError MotionEngine::arcThreePoints(int m, ArcPlane plane, Point2 mid, Point2 end) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  if (!inRange(mid.x) || !inRange(mid.y) || !inRange(end.x) || !inRange(end.y))
    return MotionError::InvalidArgument;
  const int ix = d_->mapDim(m, plane.xAxis), iy = d_->mapDim(m, plane.yAxis);
  if (ix < 0 || iy < 0 || ix == iy) return MotionError::InvalidArgument;
  std::vector<double> start = d_->mapStart(m);
  const double ax = start[ix], ay = start[iy];
  const double bx = static_cast<double>(mid.x), by = static_cast<double>(mid.y);
  const double qx = static_cast<double>(end.x), qy = static_cast<double>(end.y);
  // The centre is the circumcentre of start, mid and end. For example, start (0,0), mid (1,1) and
  // end (2,0) give det -4 and centre (1,0).
  const double det = 2 * (ax * (by - qy) + bx * (qy - ay) + qx * (ay - by));
  if (std::fabs(det) < 1e-9) return MotionError::InvalidArgument;  // collinear or coincident
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, q2 = qx * qx + qy * qy;
  const double cx = (a2 * (by - qy) + b2 * (qy - ay) + q2 * (ay - by)) / det;
  const double cy = (a2 * (qx - bx) + b2 * (ax - qx) + q2 * (bx - ax)) / det;
  // The turn from start through mid to end sets the direction.
  const bool ccw = (bx - ax) * (qy - ay) - (by - ay) * (qx - ax) > 0;
  double sweep = std::atan2(qy - cy, qx - cx) - std::atan2(ay - cy, ax - cx);
  constexpr double kTwoPi = 2 * std::numbers::pi;
  if (ccw) {
    while (sweep <= 0) sweep += kTwoPi;
  } else {
    while (sweep >= 0) sweep -= kTwoPi;
  }
  const double r = std::hypot(qx - cx, qy - cy);
  return d_->beginMap(m, MotionPath::arc(std::move(start), ix, iy, cx, cy, sweep, r, -1, 0));
}

MotionError MotionEngine::path(int m, std::span<const std::int64_t> points, bool spline) {
  if (MotionError e = d_->mapStartable(m); e != MotionError::None) return e;
  const std::size_t n = d_->maps[m].axes.size();
  // Points are a flat array holding n coordinates per point, in map axis order. The length must be
  // a non-zero multiple of n.
  if (points.empty() || points.size() % n != 0) return MotionError::InvalidArgument;
  std::vector<double> pts(points.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (!inRange(points[i])) return MotionError::InvalidArgument;
    pts[i] = static_cast<double>(points[i]);
  }
  // polyline puts the current start in front of these points.
  return d_->beginMap(m, MotionPath::polyline(d_->mapStart(m), pts, spline));
}

MotionError MotionEngine::mapStop(int m) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  MapData& mp = d_->maps[m];
  // A decelerating stop begins only once. Further calls while the map is already stopping do
  // nothing.
  if (mp.moving && !mp.run.stopping) d_->stopMapRun(m, StopReason::Stopped);
  return MotionError::None;
}

MotionError MotionEngine::mapEmergencyStop(int m) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  // The emergency stop ends the run at once, even in the middle of a decelerating stop.
  if (d_->maps[m].moving) d_->endMap(m, StopReason::EmgStopped);
  return MotionError::None;
}

// An invalid map counts as done.
bool MotionEngine::mapDone(int m) const { return !d_->okMap(m) || !d_->maps[m].moving; }
MotionPhase MotionEngine::mapPhase(int m) const {
  return d_->okMap(m) ? d_->maps[m].phase : MotionPhase::Stopped;
}
double MotionEngine::mapSpeed(int m) const { return d_->okMap(m) ? d_->maps[m].speed : 0; }
std::int32_t MotionEngine::mapLastError(int m) const {
  return d_->okMap(m) ? d_->maps[m].lastError : 0;
}
MotionError MotionEngine::setMapLastError(int m, std::int32_t v) {
  if (!d_->okMap(m)) return MotionError::InvalidMap;
  d_->maps[m].lastError = v;
  return MotionError::None;
}


}  // namespace axiora::sim
