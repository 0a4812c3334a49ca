// Time-based instructions and the wait pollers: G04 dwell, G37's wait, and
// the poller that ends dwell, motion and measurement waits. The moves
// themselves (G00 to G03) come with the program-axis motion commands.
#include "AxisMoves.h"
#include "ExecContext.h"
#include "Geometry.h"
#include "Executor.h"
#include "Planner.h"
#include "ProgramFile.h"
#include "RunClock.h"
#include "RunConvert.h"
#include "Runner.h"

#include <chrono>

namespace kadrun {
namespace {

enum WaitKind : uint32_t { kDwell = 0, kEmpty = 1, kMotion = 2, kMeasure = 5 };

void startWait(ExecContext& c, uint32_t kind, int32_t arg, uint32_t start) {
    c.WaitState = (kind & 0xFF) | kWaitingBit;
    c.WaitArg = arg;
    c.WaitStart = start;
}

void endWait(ExecContext& c) { c.WaitState &= ~kWaitingBit; }

uint32_t dwell(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    int32_t ms = 0;
    while (offset + 4 <= blockEnd) {
        CodeWord w;
        offset = ReadWord(r, offset, &w);
        if (w.Letter() == 'P')
            ms = WordValueInt(r, w);
        else if (w.Letter() == 'X')
            ms = static_cast<int32_t>(static_cast<uint32_t>(WordValueInt(r, w)) * 1000u);
    }
    startWait(c, kDwell, ms, NowMs());
    return blockEnd;
}

// The measuring cycle does not exist: the handler takes its feed and waits,
// and its wait ends at the first poll with nothing measured.
uint32_t toolMeasure(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    c.F = 100.0;
    while (offset + 4 <= blockEnd) {
        CodeWord w;
        const uint32_t next = ReadWord(r, offset, &w);
        if (w.Letter() == 'F') {
            c.F = WordValueReal(r, w);
            offset = next;
        } else {
            offset = DecodeWord(r, c, w.Tag, w.Operand, next, blockEnd);
        }
    }
    c.Modal.RapidSpeedAbsolute = 0;
    c.Modal.RapidSpeed = ToFloat(c.F);
    startWait(c, kMeasure, 2, static_cast<uint32_t>(r.Tables().CurrentTool));
    return offset;
}

void pollWait(Runner& r, ExecContext& c) {
    const bool searching = r.BlockSearchLine() >= 2;
    switch (c.WaitState & 0xFF) {
    case kDwell:
        if (searching || static_cast<int32_t>(NowMs() - c.WaitStart) >= c.WaitArg) {
            endWait(c);
            r.SetStatusBits(status::kStepBlockDone, true);
        }
        break;
    case kMotion:
        if (searching || MotionDone(r, c, static_cast<uint32_t>(c.WaitArg)))
            endWait(c);
        break;
    case kMeasure:
        endWait(c);
        break;
    default:
        break;
    }
}

// Program axis of a G00/G01 axis letter (C is no axis word here), or -1.
int moveAxisOf(char letter) {
    switch (letter) {
    case 'X': return 0;
    case 'Y': return 1;
    case 'Z': return 2;
    case 'U': return 3;
    case 'V': return 4;
    case 'W': return 5;
    case 'A': return 6;
    case 'B': return 7;
    default: return -1;
    }
}

struct MoveWords {
    uint32_t mask = 0;
    double targets[9] = {};
    uint32_t next = 0;
    char corner = 0; // 'C' chamfer, 'R' rounding
    double cornerSize = 0;
};

// Axis words, E and D; corner words when corners are given; the rest goes
// to the word interpreter.
MoveWords readMoveWords(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd, bool corners) {
    MoveWords m;
    while (offset + 4 <= blockEnd) {
        CodeWord w;
        const uint32_t next = ReadWord(r, offset, &w);
        const int axis = moveAxisOf(w.Letter());
        if (axis >= 0) {
            m.mask |= 1u << axis;
            m.targets[axis] = WordValueReal(r, w);
            offset = next;
        } else if (w.Letter() == 'E') {
            c.E = WordValueReal(r, w);
            offset = next;
        } else if (w.Letter() == 'D') {
            c.D = WordValueReal(r, w);
            offset = next;
        } else if (corners && (w.Letter() == 'C' || w.Letter() == 'R')) {
            m.corner = w.Letter();
            m.cornerSize = WordValueReal(r, w);
            offset = next;
        } else {
            offset = DecodeWord(r, c, w.Tag, w.Operand, next, blockEnd);
        }
    }
    m.next = offset;
    return m;
}

void tagItem(Runner& r, ExecContext& c) {
    const ExecContext* main = r.MainTaskContext();
    r.Device().TagNextListItem(main ? main->CurrentLine : c.CurrentLine, c.Pc);
}

void clearCorner(ExecContext& c) {
    c.CornerBlockEnd = 0;
    for (double& v : c.CornerCarry)
        v = 0;
}

uint32_t rapid(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    MoveWords m = readMoveWords(r, c, offset, blockEnd, false);
    if (!m.mask)
        return m.next;
    const double override = r.Tables().FeedOverride;
    c.Modal.RapidSpeedAbsolute = (c.Modal.ModeBits >> 1) & 1;
    c.Modal.RapidSpeed = ToFloat(override * c.F);
    c.Modal.RapidAccel = ToFloat(override * c.E);
    c.Modal.RapidDecel = ToFloat(override * c.D);
    clearCorner(c);
    tagItem(r, c);
    RapidMove(r, &c, m.mask, m.targets, !(c.Modal.ModeBits & 1));
    startWait(c, kMotion, static_cast<int32_t>(m.mask), 0);
    return m.next;
}

void setInterpolationSpeeds(Runner& r, ExecContext& c) {
    const double override = r.Tables().FeedOverride;
    const float speed = ToFloat(override * c.F), accel = ToFloat(override * c.E), decel = ToFloat(override * c.D);
    if (c.Modal.ModeBits & (1u << 2)) {
        c.Modal.VectorSpeed = speed;
        c.Modal.VectorAccel = accel;
        c.Modal.VectorDecel = decel;
    } else {
        c.Modal.AxisSpeedSet = speed;
        c.Modal.AxisAccelSet = accel;
        c.Modal.AxisDecelSet = decel;
    }
}

// A G01 corner, chamfer or rounding, in two steps of the same block. The
// next segment comes from the next G01 with axis words in four blocks. In
// incremental mode the corner points are computed absolute and the corner
// moves go out as absolute moves. False when the block makes a corner-less
// move instead, with the done test's register choice in *plainRegister.
bool corner(Runner& r, ExecContext& c, const MoveWords& m, uint32_t blockEnd, bool incremental, int* plainRegister) {
    const bool resumed = r.HasStatusBits(status::kResumed);
    // The segment's start: fixed when the first corner move goes out.
    const bool kept = incremental ? c.CornerBlockEnd == blockEnd && (c.CornerStep == 1 || resumed) : c.CornerStep != 0;
    double start[9], end[9];
    for (int i = 0; i < kProgramAxes; ++i) {
        start[i] = kept ? c.Modal.AxisMap[i].MoveStartPos
                        : ProgramPosition(r, c, i) - (incremental ? c.CornerCarry[i] : 0.0);
        end[i] = incremental ? start[i] + m.targets[i] : m.targets[i];
    }
    double ahead[8];
    for (int i = 0; i < 8; ++i)
        ahead[i] = incremental ? 0.0 : end[i];
    if (!ScanNextLineBlock(r, blockEnd, 4, ahead)) {
        *plainRegister = 1;
        return false;
    }
    int a1 = 0, a2 = 1;
    PlaneAxes(c.Modal.Plane, &a1, &a2);
    const Point2 p0{start[a1], start[a2]};
    const Point2 p1{end[a1], end[a2]};
    const Point2 p2 = incremental ? Point2{p1.x + ahead[a1], p1.y + ahead[a2]} : Point2{ahead[a1], ahead[a2]};
    Point2 first, second, centre;
    int direction = 0;
    if (m.corner == 'C') {
        double dx, dy;
        PolarOffset(m.cornerSize, SegmentAngle(p0, p1), &dx, &dy);
        first = {p1.x - dx, p1.y - dy};
        PolarOffset(m.cornerSize, SegmentAngle(p1, p2), &dx, &dy);
        second = {p1.x + dx, p1.y + dy};
    } else {
        if (!FilletCentre(p0, p1, p2, m.cornerSize, &centre)) {
            *plainRegister = 0;
            return false;
        }
        first = FootOfPerpendicular(p0, p1, centre);
        second = FootOfPerpendicular(p1, p2, centre);
        double turn = SegmentAngle(p1, p2) - SegmentAngle(p0, p1);
        if (turn < 0)
            turn += 6.283184;
        direction = turn <= 3.141592 ? 1 : 0;
    }
    double t[9];
    for (int i = 0; i < kProgramAxes; ++i)
        t[i] = end[i];
    if (c.CornerStep == 0) {
        if (AxesDone(r, c, m.mask, 0)) {
            for (int i = 0; i < kProgramAxes; ++i)
                c.Modal.AxisMap[i].MoveStartPos = static_cast<float>(start[i]);
            if (incremental) {
                clearCorner(c);
                c.CornerBlockEnd = blockEnd;
            }
            t[a1] = first.x;
            t[a2] = first.y;
            LineMove(r, &c, 0, m.mask, t, true);
            c.CornerStep = 1;
        }
        c.Set(ctxflag::kHoldPc, true);
        return true;
    }
    if (!AxesDone(r, c, m.mask, 0)) {
        c.Set(ctxflag::kHoldPc, true);
        return true;
    }
    if (m.corner == 'C') {
        t[a1] = second.x;
        t[a2] = second.y;
        LineMove(r, &c, 0, m.mask, t, true);
    } else {
        ArcMove(r, &c, 0, centre.x, centre.y, second.x, second.y, direction);
    }
    if (incremental) {
        c.CornerCarry[a1] = second.x - p1.x;
        c.CornerCarry[a2] = second.y - p1.y;
    }
    c.CornerStep = 0;
    startWait(c, kMotion, static_cast<int32_t>(m.mask), 0);
    return true;
}

// G01: every G01 is a move of its own, retried while its axes are busy.
uint32_t lineBlock(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    MoveWords m = readMoveWords(r, c, offset, blockEnd, true);
    if (!m.mask)
        return m.next;
    const bool incremental = c.Modal.ModeBits & 1;
    const bool resumed = r.HasStatusBits(status::kResumed);
    // Only a corner reads the targets of axes outside the mask (moves send
    // the masked axes alone).
    for (int i = 0; m.corner && i < kProgramAxes; ++i)
        if (!(m.mask & (1u << i)))
            m.targets[i] = incremental ? 0.0 : ProgramPosition(r, c, i);
    setInterpolationSpeeds(r, c);
    int useRegister = 1;
    if (m.corner && corner(r, c, m, blockEnd, incremental, &useRegister))
        return m.next;
    const bool tagged = !m.corner;
    for (int i = 0; incremental && i < kProgramAxes; ++i) {
        const int a = DeviceAxisOf(c, i);
        if (a < 0 || a >= r.Device().GetAxisCount())
            continue;
        AxisMapEntry& e = c.Modal.AxisMap[i];
        if (resumed) {
            m.targets[i] -= MachineToProgram(r, &c, i, static_cast<float>(r.Device().DevicePosition(a, 0))) -
                            e.MoveStartPos;
        } else {
            // After an incremental corner the increment counts from the
            // programmed corner, not from the last corner point.
            e.MoveStartPos = static_cast<float>(ProgramPosition(r, c, i) - c.CornerCarry[i]);
            m.targets[i] -= c.CornerCarry[i];
        }
    }
    if (!AxesDone(r, c, m.mask, useRegister)) {
        c.Set(ctxflag::kHoldPc, true);
        return m.next;
    }
    clearCorner(c);
    if (tagged)
        tagItem(r, c);
    LineMove(r, &c, 0, m.mask, m.targets, !incremental);
    c.CornerStep = 0;
    startWait(c, kMotion, static_cast<int32_t>(m.mask), 0);
    return m.next;
}

// The planner hooks around G01: it plans from its ready state (which
// nothing in the library sets) and is ready again after the last block of
// a planned run.
uint32_t line(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd) {
    PlannerRecord& p = r.Planner();
    if (p.PlannerState == kPlannerReady)
        PlanG01Run(r, c);
    const uint32_t next = lineBlock(r, c, offset, blockEnd);
    if (p.PlannerState == kPlannerPlanned && p.LastAccepted == offset)
        p.PlannerState = kPlannerReady;
    return next;
}

uint32_t arc(Runner& r, ExecContext& c, uint32_t offset, uint32_t blockEnd, int direction) {
    double centre[2] = {0, 0}, end[2] = {0, 0};
    uint32_t words = 0;
    const bool xy = c.Modal.Plane == 0;
    while (offset + 4 <= blockEnd) {
        CodeWord w;
        const uint32_t next = ReadWord(r, offset, &w);
        const double v = WordValueReal(r, w);
        const double x0 = ProgramPosition(r, c, 0), y0 = ProgramPosition(r, c, 1), z0 = ProgramPosition(r, c, 2);
        bool taken = true;
        switch (w.Letter()) {
        case 'I': words |= 0x10; centre[0] = x0 + v; break;
        case 'J': words |= 0x20; centre[xy ? 1 : 0] = y0 + v; break;
        case 'K': words |= 0x40; centre[1] = z0 + v; break;
        case 'R': words |= 0x70; break;
        case 'X': words |= 0x01; end[0] = v; break;
        case 'Y': words |= 0x02; end[xy ? 1 : 0] = v; break;
        case 'Z': words |= 0x04; end[1] = v; break;
        case 'U': words |= 0x01; end[0] = x0 + v; break;
        case 'V': words |= 0x02; end[xy ? 1 : 0] = y0 + v; break;
        case 'W': words |= 0x04; end[1] = z0 + v; break;
        default: taken = false; break;
        }
        offset = taken ? next : DecodeWord(r, c, w.Tag, w.Operand, next, blockEnd);
    }
    // Every plane follows the XY rules: a missing end coordinate is the
    // current position, a missing centre word an error.
    int p1 = 0, p2 = 1;
    PlaneAxes(c.Modal.Plane, &p1, &p2);
    const uint32_t endBits[3][2] = {{0x01, 0x02}, {0x01, 0x04}, {0x02, 0x04}};
    const uint32_t centreBits[3] = {0x30, 0x50, 0x60};
    const int plane = c.Modal.Plane <= 2 ? c.Modal.Plane : 1;
    if (!(words & endBits[plane][0]))
        end[0] = ProgramPosition(r, c, p1);
    if (!(words & endBits[plane][1]))
        end[1] = ProgramPosition(r, c, p2);
    if ((words & centreBits[plane]) != centreBits[plane]) {
        r.SetRunError(-1220);
        return offset;
    }
    setInterpolationSpeeds(r, c);
    clearCorner(c);
    tagItem(r, c);
    ArcMove(r, &c, 0, centre[0], centre[1], end[0], end[1], direction);
    startWait(c, kMotion, static_cast<int32_t>(words), 0);
    return offset;
}

uint32_t arcClockwise(Runner& r, ExecContext& c, uint32_t o, uint32_t e) { return arc(r, c, o, e, 0); }
uint32_t arcCounterClockwise(Runner& r, ExecContext& c, uint32_t o, uint32_t e) { return arc(r, c, o, e, 1); }

struct Registration {
    Registration() {
        RegisterHandler(0, rapid);
        RegisterHandler(1, line);
        RegisterHandler(2, arcClockwise);
        RegisterHandler(3, arcCounterClockwise);
        RegisterHandler(4, dwell);
        RegisterHandler(37, toolMeasure);
        SetWaitPoller(pollWait);
    }
};

} // namespace

void RegisterMotionHandlers() { static Registration once; }

bool TimeoutElapsed(uint32_t start, uint32_t timeout) { return NowMs() - start >= timeout; }

uint64_t ReadPerfCounter() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

uint64_t PerfElapsed(uint64_t start, int unit) {
    using period = std::chrono::steady_clock::period;
    const uint64_t ticks = ReadPerfCounter() - start;
    const uint64_t ns = ticks * period::num * 1000000000ull / period::den;
    return unit == 0 ? ns / 1000 : unit == 1 ? ns / 1000000 : ns / 1000000000;
}

} // namespace kadrun
