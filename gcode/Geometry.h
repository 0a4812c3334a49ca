/*
 * Declares the plane geometry helpers over Point2, a plain pair of doubles. Angles without a Deg
 * suffix are radians, and either output pointer of PolarOffset may be null to skip that
 * coordinate.
 */
#pragma once
// Plane geometry under G01's corners: angles, offsets, the rounding circle.
namespace kadrun {

struct Point2 {
    double x = 0, y = 0;
};

double SegmentAngle(Point2 p0, Point2 p1);
double SegmentAngleDeg(Point2 p0, Point2 p1);
void PolarOffset(double r, double angle, double* x, double* y);
void PolarOffsetDeg(double r, double degrees, double* x, double* y);
Point2 LineIntersection(double m1, double b1, double m2, double b2);
bool FilletCentre(Point2 p0, Point2 p1, Point2 p2, double r, Point2* centre);
Point2 FootOfPerpendicular(Point2 a, Point2 b, Point2 c);
double RampDistance(double p, double q, double a);
double PeakSpeed(double length, double vs, double ve, double vt, double a, double d, double vmin, double k);

} // namespace kadrun
