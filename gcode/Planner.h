#pragma once
// The velocity planner for runs of consecutive G01 blocks: a scan that sums
// the run's path and a trapezoid over it, with the speeds of each segment.
// The library keeps it idle (nothing sets it ready), so G01 blocks are
// never blended; its arithmetic is there for a host that starts it.
#include <cstdint>

namespace kadrun {

class Runner;
struct ExecContext;

enum : uint16_t { kPlannerIdle = 0, kPlannerReady = 1, kPlannerScanning = 2, kPlannerPlanned = 3 };

struct PlannerRecord {
    uint16_t PlannerState = kPlannerIdle;
    uint32_t Segments = 0;
    uint32_t ScanStart = 0;    // code offset of the block the scan began at
    uint32_t LastAccepted = 0; // offset behind the G1 word of the last accepted block
    float PrevEnd[9] = {};
    float PrevSpeed[9] = {};
    float TotalLength = 0, AccelDistance = 0, DecelStart = 0;
    float Accel = 50.0f, Decel = 50.0f, PeakSpeed = 0;
    float CurrentSpeed = 5.0f, Covered = 0;
};

// The speeds of one segment of a planned run (pulses per second, per second
// squared); the sixth float carries nothing.
struct SegmentSpeedBlock {
    float Start = 0, Top = 0, End = 0, Accel = 0, Decel = 0, Unused = 0;
};
static_assert(sizeof(SegmentSpeedBlock) == 24);

void ResetPlanner(Runner& r);
void PlanG01Run(Runner& r, ExecContext& c);
// Reads one G1 block's words behind its G1 word; true when it joins the run.
bool PlanSegment(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd);
// The vector speed of a move by the deltas (program axes) at the feed, into
// the vector speed set; false with no pulses to move or a zero feed (-1210).
bool SegmentVectorSpeed(Runner& r, ExecContext& c, const double deltas[9], double* length);
// Tool-tip path length of a move by the deltas, from the program position.
double SegmentLength(Runner& r, const ExecContext& c, const double deltas[9]);
bool SegmentSpeeds(Runner& r, ExecContext& c, const double targets[9], SegmentSpeedBlock* out);
double SpeedAfterAccel(double v, double a, double s);
double SpeedAfterDecel(double v, double d, double s);

} // namespace kadrun
