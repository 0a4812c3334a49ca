/*
 * Computes segment directions, polar offsets, line intersections and fillet centres in the plane.
 * It also estimates the peak speed a move can reach between an accelerating ramp and a
 * decelerating ramp. Lines are kept in slope–intercept form, and vertical lines are handled as
 * separate cases before any division by a slope. FilletCentre builds on SegmentAngle and
 * LineIntersection, and PeakSpeed builds on RampDistance.
 */
#include "Geometry.h"

#include <cmath>

namespace kadrun {
namespace {
constexpr double kHalfTurn = 3.141592;
constexpr double kTurn = 6.283184;
constexpr double kZero = 1e-6;
} // namespace

// Returns the direction of p0→p1 in radians within [0, kTurn), counter-clockwise from +x, and
// returns 0 for a segment shorter than kZero. acos only covers the upper half-plane, so a downward
// segment is mirrored: (0,0)→(0,−1) gives a = π/2 and returns kTurn − π/2.
double SegmentAngle(Point2 p0, Point2 p1) {
    double dx = p1.x - p0.x;
    const double dy = p1.y - p0.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length < kZero)
        return 0.0;
    // Keeps the acos argument inside [−1, 1] when rounding makes |dx| exceed the length.
    if (std::fabs(dx) > length)
        dx = std::copysign(0.999999 * length, dx);
    const double a = std::acos(dx / length);
    return dy < 0 ? kTurn - std::fabs(a) : a;
}

double SegmentAngleDeg(Point2 p0, Point2 p1) { return SegmentAngle(p0, p1) * 180.0 / kHalfTurn; }

void PolarOffset(double r, double angle, double* x, double* y) {
    if (x)
        *x = r * std::cos(angle);
    if (y)
        *y = r * std::sin(angle);
}

void PolarOffsetDeg(double r, double degrees, double* x, double* y) { PolarOffset(r, degrees * kHalfTurn / 180.0, x, y); }

Point2 LineIntersection(double m1, double b1, double m2, double b2) {
    const double x = (b2 - b1) / (m1 - m2);
    return {x, b1 + m1 * x};
}

// Finds the centre of the circle of radius r that touches both p0→p1 and p1→p2 on the inside of
// the corner. Each segment is shifted by r toward that side, and the two shifted lines are
// intersected. For two vertical or two parallel segments it returns false and leaves centre
// untouched; centre must not be null. Example: (0,0),(10,0),(10,10) turns left, so the first line
// becomes y = r and the second becomes x = 10 − r, giving (10 − r, r).
bool FilletCentre(Point2 p0, Point2 p1, Point2 p2, double r, Point2* centre) {
    bool firstVertical = false, secondVertical = false;
    double m1 = 0, b1 = 0, m2 = 0, b2 = 0, x1v = 0, x2v = 0;
    if (std::fabs(p1.x - p0.x) >= kZero) {
        m1 = (p1.y - p0.y) / (p1.x - p0.x);
        const double a = SegmentAngle(p0, p1);
        double turn = SegmentAngle(p1, p2) - a;
        if (turn < 0)
            turn += kTurn;
        // A turn of at least a half turn is clockwise, so the right-hand normal (sin a, −cos a) is
        // used; any other turn uses the left-hand normal.
        const Point2 q = turn >= kHalfTurn ? Point2{p0.x + r * std::sin(a), p0.y - r * std::cos(a)}
                                           : Point2{p0.x - r * std::sin(a), p0.y + r * std::cos(a)};
        b1 = q.y - m1 * q.x;
    } else {
        firstVertical = true;
        x1v = p1.x < p2.x ? p0.x + r : p0.x - r;
    }
    if (std::fabs(p1.x - p2.x) >= kZero) {
        m2 = (p1.y - p2.y) / (p1.x - p2.x);
        // The second segment is measured from p2 back toward p1, so the same inside test applies
        // to it.
        const double a = SegmentAngle(p2, p1);
        double turn = SegmentAngle(p1, p0) - a;
        if (turn < 0)
            turn += kTurn;
        const Point2 q = turn >= kHalfTurn ? Point2{p2.x + r * std::sin(a), p2.y - r * std::cos(a)}
                                           : Point2{p2.x - r * std::sin(a), p2.y + r * std::cos(a)};
        b2 = q.y - m2 * q.x;
    } else {
        secondVertical = true;
        x2v = p1.x < p0.x ? p2.x + r : p2.x - r;
    }
    if ((firstVertical && secondVertical) || (!firstVertical && !secondVertical && std::fabs(m1 - m2) < kZero))
        return false;
    if (firstVertical)
        *centre = {x1v, m2 * x1v + b2};
    else if (secondVertical)
        *centre = {x2v, m1 * x2v + b1};
    else
        *centre = LineIntersection(m1, b1, m2, b2);
    return true;
}

// Projects c onto the line through a and b by intersecting that line with the perpendicular of
// slope −1/m through c. Vertical and horizontal lines are handled first, so m is never zero or
// infinite.
Point2 FootOfPerpendicular(Point2 a, Point2 b, Point2 c) {
    if (std::fabs(b.x - a.x) < kZero)
        return {a.x, c.y};
    if (std::fabs(b.y - a.y) < kZero)
        return {c.x, a.y};
    const double m = (b.y - a.y) / (b.x - a.x);
    const double bb = a.y - m * a.x;
    return LineIntersection(m, bb, -1 / m, c.y + c.x / m);
}

// Distance needed to change speed from p to q at rate a, computed as average speed times time:
// 0→10 at rate 5 gives 5·10/5 = 10. A rate below kZero counts as no ramp.
double RampDistance(double p, double q, double a) {
    if (std::fabs(a) < kZero)
        return 0.0;
    return (p + q) / 2 * std::fabs(q - p) / a;
}

// Returns vt when both ramps fit within length·k. Otherwise it solves (v²−s²)/2a + (v²−e²)/2d = L
// for the meeting speed, scales it by k and raises it to at least vmin.
double PeakSpeed(double length, double vs, double ve, double vt, double a, double d, double vmin, double k) {
    const double dA = RampDistance(vs, vt, a);
    const double dD = RampDistance(ve, vt, d);
    if (dA + dD <= std::fabs(length) * k)
        return vt;
    // The inputs are divided by 10000 before the float arithmetic and the result is multiplied
    // back. The scaling cancels because every term under the root is a product of two scaled
    // values.
    const float L = static_cast<float>(length / 10000), s = static_cast<float>(vs / 10000),
                e = static_cast<float>(ve / 10000), as = static_cast<float>(a / 10000),
                ds = static_cast<float>(d / 10000);
    const bool aOn = std::fabs(as) >= kZero, dOn = std::fabs(ds) >= kZero;
    double v;
    if (aOn && dOn)
        v = std::sqrt((2.0 * as * ds / (as + ds)) * (L + s * s / (2.0 * as) + e * e / (2.0 * ds)));
    else if (dOn)
        v = std::sqrt(2.0 * ds * L + e * e);
    else if (aOn)
        v = std::sqrt(2.0 * as * L + s * s);
    else
        v = vt / 10000;
    const double peak = v * 10000 * k;
    return peak < vmin ? vmin : peak;
}

} // namespace kadrun
