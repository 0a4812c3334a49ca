/*
 * Builds paths that are sampled by distance travelled. Each path holds a start point, an end point
 * rounded to integers, and a length, and at(s, out) writes the position at distance s, clamped to
 * the path. Lines and arcs blend start to end by the fraction s / length. A polyline keeps the
 * cumulative length at each vertex and interpolates within the segment that holds s. With spline
 * on, the knots are first expanded into a dense Catmull-Rom polyline, and that polyline is then
 * sampled the same way.
 */
#include "MotionPath.h"

#include <algorithm>
#include <cmath>

namespace axiora::sim {
namespace {

std::vector<std::int64_t> rounded(const std::vector<double>& p) {
  std::vector<std::int64_t> r(p.size());
  // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
  for (std::size_t i = 0; i < p.size(); ++i) r[i] = std::llround(p[i]);
  return r;
}

class LinePath final : public MotionPath {
 public:
  LinePath(std::vector<double> start, std::vector<double> end) {
    start_ = std::move(start);
    end_ = rounded(end);
    delta_.resize(start_.size());
    double sq = 0;
    for (std::size_t i = 0; i < start_.size(); ++i) {
      // The delta runs to the rounded end, so at(length) lands exactly on the integer end even
      // from a fractional start.
      delta_[i] = static_cast<double>(end_[i]) - start_[i];
      sq += delta_[i] * delta_[i];
    }
    length_ = std::sqrt(sq);
  }
  void at(double s, double* out) const override {
    // A path of zero length always yields its end point.
    const double u = length_ > 0 ? std::clamp(s / length_, 0.0, 1.0) : 1.0;
    for (std::size_t i = 0; i < start_.size(); ++i) out[i] = start_[i] + delta_[i] * u;
  }

 private:
  std::vector<double> delta_;
};

class ArcPath final : public MotionPath {
 public:
  ArcPath(std::vector<double> start, int ix, int iy, double cx, double cy, double sweep,
          double endRadius, int iz, double zEnd)
      : ix_(ix), iy_(iy), iz_(iz), cx_(cx), cy_(cy), sweep_(sweep) {
    start_ = std::move(start);
    const double dx = start_[ix] - cx, dy = start_[iy] - cy;
    r0_ = std::hypot(dx, dy);
    r1_ = endRadius;
    th0_ = std::atan2(dy, dx);
    z0_ = iz >= 0 ? start_[iz] : 0;
    z1_ = zEnd;
    std::vector<double> e = start_;
    // end_ holds the rounded end point, while at() uses the unrounded radius and angle, so its
    // final sample can sit up to half a pulse off end_.
    e[ix] = cx + r1_ * std::cos(th0_ + sweep);
    e[iy] = cy + r1_ * std::sin(th0_ + sweep);
    if (iz >= 0) e[iz] = zEnd;
    end_ = rounded(e);
    // Mean radius is exact for a circle and close enough for the slow spiral of an end
    // point that is off the circle.
    const double planar = std::fabs(sweep) * (r0_ + r1_) / 2;
    // For example, a sweep of π with both radii 1000 gives a planar length of about 3141.6. Adding
    // a z rise of 1000 gives a length of about 3296.9.
    length_ = std::hypot(planar, z1_ - z0_);
  }
  void at(double s, double* out) const override {
    const double u = length_ > 0 ? std::clamp(s / length_, 0.0, 1.0) : 1.0;
    for (std::size_t i = 0; i < start_.size(); ++i) out[i] = start_[i];
    // Angle, radius and z all change linearly with the same fraction.
    const double th = th0_ + sweep_ * u, r = r0_ + (r1_ - r0_) * u;
    out[ix_] = cx_ + r * std::cos(th);
    out[iy_] = cy_ + r * std::sin(th);
    if (iz_ >= 0) out[iz_] = z0_ + (z1_ - z0_) * u;
  }

 private:
  int ix_, iy_, iz_;
  double cx_, cy_, sweep_, r0_ = 0, r1_ = 0, th0_ = 0, z0_ = 0, z1_ = 0;
};

class PolyPath final : public MotionPath {
 public:
  PolyPath(std::vector<double> start, std::vector<double> verts) : verts_(std::move(verts)) {
    start_ = std::move(start);
    const std::size_t n = start_.size(), count = verts_.size() / n;
    cum_.assign(count, 0.0);
    for (std::size_t k = 1; k < count; ++k) {
      double sq = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double d = verts_[k * n + i] - verts_[(k - 1) * n + i];
        sq += d * d;
      }
      // cum_[k] is the path length up to vertex k, with cum_[0] = 0. Repeated vertices add
      // zero-length segments.
      cum_[k] = cum_[k - 1] + std::sqrt(sq);
    }
    length_ = cum_.back();
    end_ = rounded(std::vector<double>(verts_.end() - static_cast<std::ptrdiff_t>(n), verts_.end()));
  }
  void at(double s, double* out) const override {
    const std::size_t n = start_.size();
    s = std::clamp(s, 0.0, length_);
    // k is the first vertex beyond s, clamped into [1, count-1]. For example, with cum {0, 3, 8}
    // and s 5, k is 2 and u is 0.4. At s 8, k clamps to 2 and u is 1.
    const auto it = std::upper_bound(cum_.begin(), cum_.end(), s);
    std::size_t k = static_cast<std::size_t>(it - cum_.begin());
    if (k >= cum_.size()) k = cum_.size() - 1;
    if (k == 0) k = 1;
    const double segLen = cum_[k] - cum_[k - 1];
    const double u = segLen > 0 ? (s - cum_[k - 1]) / segLen : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
      const double a = verts_[(k - 1) * n + i], b = verts_[k * n + i];
      out[i] = a + (b - a) * u;
    }
  }

 private:
  std::vector<double> verts_;  // includes the start point
  std::vector<double> cum_;
};

// Samples per spline segment: fine enough that the chords stay within a pulse or so on
// the paths a device draws, coarse enough to build quickly.
constexpr int kSplineSamples = 32;

double catmullRom(double p0, double p1, double p2, double p3, double t) {
  const double t2 = t * t, t3 = t2 * t;
  // The curve returns p1 at t = 0 and p2 at t = 1; p0 and p3 shape the tangents.
  return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                (-p0 + 3 * p1 - 3 * p2 + p3) * t3);
}

}  // namespace

std::unique_ptr<MotionPath> MotionPath::line(std::vector<double> start, std::vector<double> end) {
  return std::make_unique<LinePath>(std::move(start), std::move(end));
}

std::unique_ptr<MotionPath> MotionPath::arc(std::vector<double> start, int ix, int iy, double cx,
                                            double cy, double sweep, double endRadius, int iz,
                                            double zEnd) {
  return std::make_unique<ArcPath>(std::move(start), ix, iy, cx, cy, sweep, endRadius, iz, zEnd);
}

std::unique_ptr<MotionPath> MotionPath::polyline(std::vector<double> start,
                                                 const std::vector<double>& points, bool spline) {
  const std::size_t n = start.size();
  std::vector<double> knots = start;
  knots.insert(knots.end(), points.begin(), points.end());
  const std::size_t count = knots.size() / n;
  // Without spline, or with fewer than three knots, the path is straight segments through the
  // knots.
  if (!spline || count < 3) return std::make_unique<PolyPath>(std::move(start), std::move(knots));
  std::vector<double> verts;
  // Space is reserved for the samples of each of the count-1 segments plus the final knot.
  verts.reserve(((count - 1) * kSplineSamples + 1) * n);
  auto knot = [&](std::ptrdiff_t k, std::size_t i) {
    // Clamping the index reuses the first and last knots as their own neighbours on the end
    // segments.
    k = std::clamp<std::ptrdiff_t>(k, 0, static_cast<std::ptrdiff_t>(count) - 1);
    return knots[static_cast<std::size_t>(k) * n + i];
  };
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const auto sk = static_cast<std::ptrdiff_t>(k);
    for (int j = 0; j < kSplineSamples; ++j) {
      const double t = static_cast<double>(j) / kSplineSamples;
      for (std::size_t i = 0; i < n; ++i)
        verts.push_back(j == 0 ? knot(sk, i)
                               : catmullRom(knot(sk - 1, i), knot(sk, i), knot(sk + 1, i),
                                            knot(sk + 2, i), t));
    }
  }
  // The segment loop stops before t = 1, so the last knot is appended here.
  for (std::size_t i = 0; i < n; ++i) verts.push_back(knot(static_cast<std::ptrdiff_t>(count) - 1, i));
  return std::make_unique<PolyPath>(std::move(start), std::move(verts));
}

}  // namespace axiora::sim
