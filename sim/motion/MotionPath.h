// Geometry of an interpolated move: a point for every distance along the path, in the
// map's axes (pulses, as doubles). The final point is the rounded target the move ends on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace axiora::sim {

class MotionPath {
 public:
  virtual ~MotionPath() = default;
  int dims() const noexcept { return static_cast<int>(start_.size()); }
  double length() const noexcept { return length_; }
  // Writes dims() values for the point at distance s (clamped to 0..length()).
  virtual void at(double s, double* out) const = 0;
  // Where the move ends, in whole pulses.
  const std::vector<std::int64_t>& end() const noexcept { return end_; }

  static std::unique_ptr<MotionPath> line(std::vector<double> start, std::vector<double> end);
  // Arc around (cx, cy) in dims ix, iy from the start point, sweeping `sweep` radians
  // (positive counter-clockwise) while the radius goes to endRadius; dim iz (or -1) moves
  // evenly to zEnd. Other dims stay where they start.
  static std::unique_ptr<MotionPath> arc(std::vector<double> start, int ix, int iy, double cx,
                                         double cy, double sweep, double endRadius, int iz,
                                         double zEnd);
  // Through every point (points.size() a multiple of start.size()), straight or spline.
  static std::unique_ptr<MotionPath> polyline(std::vector<double> start, const std::vector<double>& points,
                                              bool spline);

 protected:
  std::vector<double> start_;
  std::vector<std::int64_t> end_;
  double length_ = 0;
};

}  // namespace axiora::sim
