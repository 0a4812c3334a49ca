/*
 * Builds a speed plan of at most three closed-form segments (ramp, cruise, ramp) and samples it by
 * time. make() tries the full plan first, with both ramps and a cruise. If that does not fit it
 * tries a triangle meeting at a peak speed, and failing that a single braking or accelerating
 * ramp. stopFrom() plans a single decelerating ramp. addRamp and addCruise append a segment and
 * extend duration_ and distance_, so each segment's t0 and s0 are the totals before it. at() finds
 * the segment containing t and evaluates it: linear for trapezoid ramps, smoothstep for S-curves.
 */
#include "SpeedPlan.h"

#include <algorithm>
#include <cmath>

namespace axiora::sim {
namespace {

// An S-curve ramp follows a smoothstep; its peak rate is 1.5 times its mean rate.
constexpr double kSCurveStretch = 1.5;

// Distance of a constant-rate speed change, (v1² - v0²) / 2a. For example, 0 to 1000 at 10000
// gives 50. A zero or negative rate counts as an instant change covering no distance.
double rampDistance(double v0, double v1, double rate) {
  return rate > 0 ? std::fabs(v1 * v1 - v0 * v0) / (2 * rate) : 0.0;
}

}  // namespace

void SpeedPlan::addRamp(double v0, double v1, double rate, bool smooth) {
  // Equal speeds or a non-positive rate add no segment, which is an instant jump. A fourth segment
  // would be dropped without notice.
  if (v0 == v1 || !(rate > 0) || count_ >= 3) return;
  Segment& g = seg_[count_++];
  g.t0 = duration_;
  g.s0 = distance_;
  g.v0 = v0;
  g.v1 = v1;
  // The duration is the speed change over the rate, and the distance is the mean speed times that
  // duration.
  g.T = std::fabs(v1 - v0) / rate;
  g.smooth = smooth;
  g.phase = v1 > v0 ? MotionPhase::Accel : MotionPhase::Decel;
  duration_ += g.T;
  distance_ += (v0 + v1) / 2 * g.T;
}

void SpeedPlan::addCruise(double v, double dist) {
  if (!(dist > 0) || !(v > 0) || count_ >= 3) return;
  Segment& g = seg_[count_++];
  g.t0 = duration_;
  g.s0 = distance_;
  g.v0 = g.v1 = v;
  // An endless cruise keeps an infinite duration and distance, so at() never reaches its end.
  g.T = dist == kEndless ? kEndless : dist / v;
  g.phase = MotionPhase::Constant;
  duration_ += g.T;
  distance_ = dist == kEndless ? kEndless : distance_ + dist;
}

SpeedPlan SpeedPlan::make(const SpeedProfile& p, double L, double startSpeed) {
  SpeedPlan plan;
  const double vw = p.workSpeed;
  if (!(L > 0) || !(vw > 0)) return plan;
  if (p.shape == ProfileShape::Constant) {
    // Constant profile: no ramps, the whole distance at work speed, whatever the start speed.
    plan.addCruise(vw, L);
    plan.distance_ = L;
    return plan;
  }
  const bool smooth = p.shape == ProfileShape::SCurve;
  const double k = smooth ? kSCurveStretch : 1.0;
  // S-curve rates are peak rates. Dividing by 1.5 gives the mean rate the ramps are planned with,
  // so they last 1.5 times as long.
  const double a = p.accel / k, d = p.decel / k;
  const double v0 = startSpeed < 0 ? std::min(p.initSpeed, vw) : startSpeed;
  const double ve = std::min(p.endSpeed, vw);
  // Starting above work speed, the first ramp slows down and so uses the deceleration.
  const double rate1 = v0 <= vw ? a : d;

  if (L == kEndless) {
    plan.addRamp(v0, vw, rate1, smooth);
    plan.addCruise(vw, kEndless);
    return plan;
  }
  const double d1 = rampDistance(v0, vw, rate1), d3 = rampDistance(vw, ve, d);
  // Example: v0 = 0, vw = 1000, ve = 0, a = d = 10000 gives d1 = d3 = 50, so L = 200 yields two
  // 50-pulse ramps around a 100-pulse cruise.
  if (d1 + d3 <= L) {
    plan.addRamp(v0, vw, rate1, smooth);
    plan.addCruise(vw, L - d1 - d3);
    plan.addRamp(vw, ve, d, smooth);
  } else if (v0 <= vw && rampDistance(v0, ve, v0 >= ve ? d : a) <= L) {
    // Triangle: the peak speed where the ramps meet.
    double vp = vw;
    // This solves (vp² - v0²)/2a + (vp² - ve²)/2d = L. For example, a = d = 10000, v0 = ve = 0 and
    // L = 50 give vp ≈ 707, with two 25-pulse ramps.
    if (a > 0 && d > 0) vp = std::sqrt((2 * a * d * L + d * v0 * v0 + a * ve * ve) / (a + d));
    else if (a > 0) vp = std::sqrt(v0 * v0 + 2 * a * L);  // decel instant
    else if (d > 0) vp = std::sqrt(ve * ve + 2 * d * L);  // accel instant
    // Clamping keeps rounding from putting the peak below the start or end speed, or above work
    // speed.
    vp = std::clamp(vp, std::max(v0, ve), vw);
    plan.addRamp(v0, vp, a, smooth);
    // This cruise is only the rounding remainder. addCruise drops it unless it is positive.
    plan.addCruise(vp, L - rampDistance(v0, vp, a) - rampDistance(vp, ve, d));
    plan.addRamp(vp, ve, d, smooth);
  } else if (v0 > ve) {
    // Too fast to slow down in time: brake all the way, stop at the target.
    const double vx = d > 0 ? std::sqrt(std::max(0.0, v0 * v0 - 2 * d * L)) : v0;
    // vx is the speed left at the target, still above the end speed.
    plan.addRamp(v0, vx, d, smooth);
  } else {
    // Too short to reach the end speed.
    const double vx = a > 0 ? std::sqrt(v0 * v0 + 2 * a * L) : ve;
    // vx is the speed reached at the target, still below the end speed.
    plan.addRamp(v0, vx, a, smooth);
  }
  // Distance comes from the segments; whatever rounding left is closed by the last one.
  if (plan.count_ == 0) {
    // If every ramp was dropped, for example because all speeds are equal, one cruise at the
    // highest of the three speeds covers L.
    plan.addCruise(std::max({v0, ve, vw}), L);
  }
  // Pinning distance_ to L makes at() report exactly the target at and after the end.
  plan.distance_ = L;
  return plan;
}

SpeedPlan SpeedPlan::stopFrom(const SpeedProfile& p, double speed) {
  SpeedPlan plan;
  // With no speed, or a Constant profile, the plan is empty: zero duration, so the axis stops at
  // once.
  if (!(speed > 0) || p.shape == ProfileShape::Constant) return plan;
  const bool smooth = p.shape == ProfileShape::SCurve;
  const double d = p.decel / (smooth ? kSCurveStretch : 1.0);
  plan.addRamp(speed, 0, d, smooth);
  return plan;
}

SpeedPlan::Sample SpeedPlan::at(double t) const noexcept {
  Sample out;
  // At or past the end, and for an empty plan, the sample is the full distance with speed 0 and
  // phase Stopped.
  if (!(t < duration_)) {
    out.s = distance_;
    return out;
  }
  if (t < 0) t = 0;
  int i = 0;
  while (i + 1 < count_ && t >= seg_[i + 1].t0) ++i;
  const Segment& g = seg_[i];
  const double tau = t - g.t0;
  out.phase = g.phase;
  if (g.v0 == g.v1) {
    out.v = g.v0;
    out.s = g.s0 + g.v0 * tau;
  } else if (g.smooth) {
    const double u = tau / g.T, dv = g.v1 - g.v0;
    // Speed follows v0 + dv(3u² - 2u³). Its integral gives the distance term, so a full smooth
    // ramp covers (v0 + v1)/2 × T, as a linear ramp does.
    out.v = g.v0 + dv * u * u * (3 - 2 * u);
    out.s = g.s0 + g.T * (g.v0 * u + dv * (u * u * u - u * u * u * u / 2));
  } else {
    const double acc = (g.v1 - g.v0) / g.T;
    out.v = g.v0 + acc * tau;
    out.s = g.s0 + g.v0 * tau + acc * tau * tau / 2;
  }
  // Clamped so rounding never reports more than the plan's distance.
  out.s = std::min(out.s, distance_);
  return out;
}

}  // namespace axiora::sim
