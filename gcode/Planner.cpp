/*
 * Plans speeds over a run of consecutive G01 blocks. PlanG01Run scans forward from the current
 * block and lets PlanSegment read each G1 block's words, turn them into axis deltas, price them
 * through SegmentVectorSpeed and end the run at a non-G1 block or a sharp rise in an axis speed.
 * The summed length then fixes a trapezoid (peak speed, acceleration distance, deceleration start)
 * in the runner's PlannerRecord. SegmentSpeeds later walks that trapezoid one segment at a time,
 * advancing Covered and CurrentSpeed, so PlanG01Run must come first and segments must be passed in
 * order, each once. ResetPlanner returns the record to idle.
 */
#include "Planner.h"

#include "AxisMoves.h"
#include "DeviceLayer.h"
#include "ExecContext.h"
#include "Executor.h"
#include "Geometry.h"
#include "ProgramFile.h"
#include "RunErrors.h"
#include "Runner.h"

#include <cmath>
#include <cstring>

namespace kadrun {
namespace {

// Below this a feed, path length, pulse sum or speed counts as zero.
constexpr double kZero = 1e-6;
// Entry and exit speed of every planned run, in per-second path units like F/60, and the
// CurrentSpeed a run starts at.
constexpr double kStartSpeed = 5.0;
// Acceleration and deceleration of every trapezoid, copied into Accel and Decel.
constexpr double kRampRate = 50.0;
// A run ends where an axis would have to jump by more than this (pulses/s).
constexpr double kMaxSpeedStep = 5000.0;

// Program axis of an A, B, U, V, W, X, Y or Z word, or -1.
int axisOf(char letter) {
    // An axis's index is its position here, so X is 0 and B is 7.
    static constexpr char kLetters[] = "XYZUVWAB";
    // The null check matters because strchr finds the terminator for '\0', which would give index
    // 8.
    const char* p = letter ? std::strchr(kLetters, letter) : nullptr;
    return p ? static_cast<int>(p - kLetters) : -1;
}

// An axis with no device axis counts zero pulses, so it adds nothing to sums or to the dominant
// choice.
int pulsesOf(Runner& r, const ExecContext& c, int axis, double delta) {
    const int a = DeviceAxisOf(c, axis);
    return a < 0 ? 0 : r.Device().DistToPulses(a, delta);
}

// Whole pulses of each delta; the sum of their squares; the largest.
struct Pulses {
    int n[9] = {};
    double sumSquares = 0;
    int largest = 0;
    // Stays -1 when every delta rounds to zero pulses.
    int dominant = -1;
};

Pulses pulsesOfDeltas(Runner& r, const ExecContext& c, const double deltas[9]) {
    Pulses p;
    for (int i = 0; i < kProgramAxes; ++i) {
        p.n[i] = pulsesOf(r, c, i, deltas[i]);
        const int m = std::abs(p.n[i]);
        p.sumSquares += static_cast<double>(m) * m;
        // Strict comparison keeps the lower axis on a tie: X of 100 and Y of -100 pulses make X
        // dominant.
        if (m > p.largest) {
            p.largest = m;
            p.dominant = i;
        }
    }
    return p;
}

// The dominant axis's configured speed in pulses per second.
double speedLimit(Runner& r, const ExecContext& c, int axis) {
    const int a = DeviceAxisOf(c, axis);
    // Zero for an unmapped axis, which caps every speed derived from it to zero.
    return a < 0 ? 0.0 : r.Device().SpeedToPulses(a, GetAxisSpeedSetting(r, a, 0));
}

} // namespace

// Only state and count are cleared; the other fields keep their values until the next PlanG01Run
// overwrites them.
void ResetPlanner(Runner& r) {
    r.Planner().PlannerState = kPlannerIdle;
    r.Planner().Segments = 0;
}

double SegmentLength(Runner& r, const ExecContext& c, const double deltas[9]) {
    // The tool tip of (X, Y, Z, A, B) is the identity on X, Y and Z, so the
    // start point drops out.
    (void)r, (void)c;
    // Only X, Y and Z deltas count, so deltas (3, 4, 0) give 5 and a move of U, V, W, A or B alone
    // gives 0.
    return std::sqrt(deltas[0] * deltas[0] + deltas[1] * deltas[1] + deltas[2] * deltas[2]);
}

bool SegmentVectorSpeed(Runner& r, ExecContext& c, const double deltas[9], double* length) {
    // A zero feed is a run error; a move with no pulses below returns false without one.
    if (std::fabs(c.F) < kZero) {
        r.SetRunError(-1210);
        return false;
    }
    const Pulses p = pulsesOfDeltas(r, c, deltas);
    if (p.sumSquares < kZero || p.largest == 0)
        return false;
    const double len = SegmentLength(r, c, deltas);
    const double limit = speedLimit(r, c, p.dominant);
    // A move of A or B alone has no tool-tip length: it runs at the limit.
    const double rate = len < kZero ? limit : std::fabs(p.largest / (len / (c.F / 60.0)));
    // With F 600 (10 units/s) and a length of 5 the move takes 0.5 s; pulses X 600, Y 800 make the
    // dominant rate 1600/s, and the vector speed is 1000 * 1600 / 800 = 2000 pulses/s, with the
    // rate first capped at the dominant axis's limit.
    c.Modal.VectorSpeed = static_cast<float>(std::sqrt(p.sumSquares) * std::fmin(rate, limit) / p.largest);
    c.Modal.VectorAccel = 0.0f;
    c.Modal.VectorDecel = 0.0f;
    if (length)
        *length = len;
    return true;
}

bool PlanSegment(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    PlannerRecord& p = r.Planner();
    // Bit 2 picks the vector speed set and bit 0 incremental mode, the same bits the G01 handler
    // reads.
    const bool vector = c.Modal.ModeBits & (1u << 2);
    const bool incremental = c.Modal.ModeBits & 1;
    uint32_t mask = 0;
    double values[9] = {};
    while (offset + 4 <= blockEnd) {
        CodeWord w;
        const uint32_t next = ReadWord(r, offset, &w);
        const int axis = axisOf(w.Letter());
        if (axis >= 0) {
            mask |= 1u << axis;
            values[axis] = WordValueReal(r, w);
            offset = next;
        } else if (w.Letter() == 'C' || w.Letter() == 'R') {
            offset = next;
        } else if (w.Letter() == 'E' || w.Letter() == 'D') {
            const float v = static_cast<float>(WordValueReal(r, w));
            // E and D go straight into the modal acceleration or deceleration set while scanning,
            // so a scanned block changes them before it executes.
            float& target = w.Letter() == 'E' ? (vector ? c.Modal.VectorAccel : c.Modal.AxisAccelSet)
                                              : (vector ? c.Modal.VectorDecel : c.Modal.AxisDecelSet);
            target = v;
            offset = next;
        } else {
            offset = DecodeWord(r, c, w.Tag, w.Operand, next, blockEnd);
        }
    }
    if (!mask)
        return false;
    double deltas[9] = {};
    for (int i = 0; i < kProgramAxes; ++i) {
        if (!(mask & (1u << i)))
            continue;
        if (incremental) {
            deltas[i] = values[i];
        } else {
            // In absolute mode the delta is measured from the previous block's end, which then
            // moves to this target; an axis without a word keeps its end and a zero delta.
            deltas[i] = values[i] - p.PrevEnd[i];
            p.PrevEnd[i] = static_cast<float>(values[i]);
        }
    }
    double length = 0;
    // False here ends the run at this block, with no error unless the feed is zero.
    if (!SegmentVectorSpeed(r, c, deltas, &length) || c.Modal.VectorSpeed < kZero)
        return false;
    const Pulses n = pulsesOfDeltas(r, c, deltas);
    const double l = std::sqrt(n.sumSquares);
    if (l >= kZero) {
        float speeds[9];
        for (int i = 0; i < kProgramAxes; ++i) {
            speeds[i] = static_cast<float>(c.Modal.VectorSpeed * n.n[i] / l);
            // The first segment is never checked; later, only a rise counts: X going from 1000 to
            // 7000 pulses/s exceeds 5000 and ends the run, while a fall of any size does not.
            if (p.Segments > 0 && speeds[i] - p.PrevSpeed[i] > kMaxSpeedStep)
                return false;
        }
        // Speeds are stored only once every axis has passed, so they always belong to an accepted
        // segment.
        std::memcpy(p.PrevSpeed, speeds, sizeof speeds);
    }
    p.TotalLength = static_cast<float>(p.TotalLength + length);
    ++p.Segments;
    return true;
}

void PlanG01Run(Runner& r, ExecContext& c) {
    PlannerRecord& p = r.Planner();
    p.PlannerState = kPlannerScanning;
    p.Segments = 0;
    p.TotalLength = 0;
    // An absolute code offset, like the offsets ReadBlockHeader takes.
    p.ScanStart = c.CodeBase + c.Pc;
    for (int i = 0; i < kProgramAxes; ++i) {
        // Seeding with the current position makes the first absolute block's delta measure from
        // where the axes stand.
        p.PrevEnd[i] = static_cast<float>(ProgramPosition(r, c, i));
        p.PrevSpeed[i] = 0;
    }
    uint32_t at = p.ScanStart;
    while (at - c.CodeBase < c.CodeEnd) {
        uint32_t header = 0;
        uint32_t word = ReadBlockHeader(r, at, &header);
        // ReadCodeBytes sets -1020 when a code read fails, so an unreadable block ends the scan.
        if (r.GetRunError() == -1020)
            break;
        const uint32_t end = word + BlockLength(header);
        // A block with no room for a word ends the run.
        if (word + 4 > end)
            break;
        CodeWord w;
        word = ReadWord(r, word, &w);
        if (w.Letter() != 'G' || w.Code() != 1 || !PlanSegment(r, c, word, end))
            break;
        // The G01 handler compares this with its own offset to return the planner to ready after
        // the run's last block.
        p.LastAccepted = word;
        at = end;
    }
    // With fewer than two segments there is nothing to blend; the run is left unplanned and the
    // planner ready.
    if (p.Segments < 2) {
        p.PlannerState = kPlannerReady;
        return;
    }
    p.PlannerState = kPlannerPlanned;
    p.Accel = p.Decel = static_cast<float>(kRampRate);
    p.PeakSpeed = static_cast<float>(
        PeakSpeed(p.TotalLength, kStartSpeed, kStartSpeed, c.F / 60.0, kRampRate, kRampRate, 0.0, 0.95));
    p.AccelDistance = static_cast<float>(RampDistance(kStartSpeed, p.PeakSpeed, kRampRate));
    const double decelStart = p.TotalLength - RampDistance(kStartSpeed, p.PeakSpeed, kRampRate);
    // Deceleration starts one ramp before the end but never before acceleration ends: length 10
    // with a ramp of 6 gives 4, raised to 6.
    p.DecelStart = static_cast<float>(decelStart < p.AccelDistance ? p.AccelDistance : decelStart);
    p.CurrentSpeed = static_cast<float>(kStartSpeed);
    p.Covered = 0;
}

double SpeedAfterAccel(double v, double a, double s) {
    const double root = 4 * v * v + 8 * a * s;
    // Solves s = v t + a t^2 / 2 for t; v 5, a 50, s 1.75 gives t about 0.183 and speed about
    // 14.14, the square root of v^2 + 2 a s. A zero a or a negative root leaves v unchanged.
    const double t = a == 0 || root < 0 ? 0.0 : (std::sqrt(root) - 2 * v) / (2 * a);
    return v + a * t;
}

double SpeedAfterDecel(double v, double d, double s) {
    double t = 0;
    if (std::fabs(d) >= kZero) {
        const double root = 4 * v * v - 8 * d * s;
        // Takes the smaller root of s = v t - d t^2 / 2; v 10, d 50, s 0.64 gives t 0.08 and speed
        // 6. When the root is negative the move would stop short of s, so t is the stopping time
        // and the speed comes out 0.
        t = root >= 0 ? (2 * v - std::sqrt(root)) / (2 * d) : 2 * v / (2 * d);
        // With d negative the smaller root is negative, so the larger one is used.
        if (t < 0 && root >= 0)
            t = (2 * v + std::sqrt(root)) / (2 * d);
    }
    return v - d * t;
}

bool SegmentSpeeds(Runner& r, ExecContext& c, const double targets[9], SegmentSpeedBlock* out) {
    PlannerRecord& p = r.Planner();
    const bool incremental = c.Modal.ModeBits & 1;
    double deltas[9];
    for (int i = 0; i < kProgramAxes; ++i)
        deltas[i] = incremental ? targets[i] : targets[i] - ProgramPosition(r, c, i);
    const double length = SegmentLength(r, c, deltas);
    // A segment with no X, Y or Z length leaves the profile where it is.
    if (length < kZero)
        return false;
    const double s0 = p.Covered, s1 = s0 + length;
    const double accelEnd = p.AccelDistance, decelStart = p.DecelStart, peak = p.PeakSpeed;
    const double start = p.CurrentSpeed;
    double top, end;
    // Cases by where the segment starts and ends: with acceleration ending at 2 and deceleration
    // at 8, a segment from 7 of length 3 cruises at peak and decelerates over its last 2.
    if (s0 >= decelStart) {
        top = start;
        end = SpeedAfterDecel(start, p.Decel, length);
    } else if (s0 >= accelEnd) {
        top = peak;
        end = s1 >= decelStart ? SpeedAfterDecel(peak, p.Decel, length - (decelStart - s0)) : peak;
    } else if (s1 >= decelStart) {
        top = peak;
        end = SpeedAfterDecel(peak, p.Decel, length - (accelEnd - s0) - (decelStart - accelEnd));
    } else if (s1 > accelEnd) {
        // A segment that leaves the ramp is given the peak at both top and end, not the speed
        // reached partway.
        top = end = peak;
    } else {
        top = end = SpeedAfterAccel(start, p.Accel, length);
    }
    // Progress advances here, before the output, so calling twice for the same segment moves the
    // profile on twice.
    p.Covered = static_cast<float>(s1);
    p.CurrentSpeed = static_cast<float>(end);
    const Pulses n = pulsesOfDeltas(r, c, deltas);
    // Converts path units per second into the pulse rate of the whole move, the length of its
    // per-axis pulse vector per unit of path.
    const double perUnit = std::sqrt(n.sumSquares) / length;
    const double limit = n.dominant < 0 ? 0.0 : speedLimit(r, c, n.dominant);
    // Every speed, acceleration included, is capped at the dominant axis's limit, which is 0 when
    // no axis moves a pulse.
    auto scaled = [&](double v) { return static_cast<float>(std::fmin(v * perUnit, limit)); };
    if (out)
        *out = {scaled(start), scaled(top), scaled(end), scaled(p.Accel), scaled(p.Decel), 0.0f};
    return true;
}

} // namespace kadrun
