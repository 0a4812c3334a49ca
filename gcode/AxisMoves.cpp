/*
 * Translates between program and machine coordinates and issues point, line and arc moves to
 * whichever motion library is bound. Program to machine adds the context's work offset. On program
 * axis 2, with tool-length compensation and a tool of 0 to 8, it also adds ToolLengthDelta and
 * subtracts the user tool offset; the reverse undoes these in the opposite order. Each move maps
 * program axes through the modal axis map to device axes and updates the runner's
 * commanded-position record. While the block search line is above 1 it returns before any device
 * call. Platform 0 uses the PCI table and platforms 2 and 3 their device library table; a nonzero
 * result is reported and gives false.
 */
#include "AxisMoves.h"

#include "DeviceBinding.h"
#include "ExecContext.h"
#include "Planner.h"
#include "RunConvert.h"
#include "Runner.h"
#include "Variables.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kadrun {

float AddWorkOffset(const ExecContext* c, int axis, float value) {
    // A null context or an axis outside the program axes passes the value through unchanged.
    return c && axis >= 0 && axis < kProgramAxes ? value + static_cast<float>(c->WorkOffset[axis]) : value;
}

namespace {
bool toolTermApplies(Runner& r, int axis) {
    const int tool = r.Tables().CurrentTool;
    // The tool term applies only to program axis 2, only with the compensation status bit set and
    // only for tool numbers 0 through 8.
    return axis == 2 && r.HasStatusBits(status::kToolLengthComp) && tool >= 0 && tool <= 8;
}
} // namespace

float ApplyToolLength(Runner& r, int axis, float value) {
    if (!toolTermApplies(r, axis))
        return value;
    value = value + ToolLengthDelta(r);
    return value - r.UserToolOffsetValue();
}

float RemoveToolLength(Runner& r, int axis, float value) {
    if (!toolTermApplies(r, axis))
        return value;
    value = value - ToolLengthDelta(r);
    return value + r.UserToolOffsetValue();
}

float ProgramToMachine(Runner& r, const ExecContext* c, int axis, float value) {
    // Work offset first, then tool length; MachineToProgram removes them in reverse.
    return ApplyToolLength(r, axis, AddWorkOffset(c, axis, value));
}

float MachineToProgram(Runner& r, const ExecContext* c, int axis, float value) {
    const float v = RemoveToolLength(r, axis, value);
    return c && axis >= 0 && axis < kProgramAxes ? v - static_cast<float>(c->WorkOffset[axis]) : v;
}

int DeviceAxisOf(const ExecContext& c, int axis) {
    // The uint16_t cast turns a negative entry into a large number, so -1 becomes 65535 and is
    // rejected as -1 like any index at or above kCommandedAxes.
    const int a = static_cast<uint16_t>(c.Modal.AxisMap[axis].PhysAxis);
    return a < kCommandedAxes ? a : -1;
}

double ProgramPosition(Runner& r, const ExecContext& c, int axis) {
    const int a = DeviceAxisOf(c, axis);
    // An unmapped axis is read as machine 0 and then translated.
    return MachineToProgram(r, &c, axis, a < 0 ? 0.0f : r.CommandedPosition(a));
}

double GetAxisPosition(Runner& r, const ExecContext* c, int axis, int source, int inProgram) {
    if (axis < 0 || axis >= kProgramAxes)
        return 0.0;
    // Without a context, the first row of the task axis map supplies the device axis.
    const int device = c ? static_cast<uint16_t>(c->Modal.AxisMap[axis].PhysAxis)
                         : static_cast<uint16_t>(r.Tables().TaskAxisMap[0][axis]);
    const float d = static_cast<float>(r.Device().DevicePosition(device, source));
    if (c && inProgram)
        return MachineToProgram(r, c, axis, d);
    // Without a context, or when machine coordinates are asked for, only the tool term is removed
    // and the work offset stays in.
    return RemoveToolLength(r, axis, d);
}

double GetAxisSpeedSetting(Runner& r, int deviceAxis, int which) {
    if (deviceAxis < 0 || deviceAxis >= r.Device().GetAxisCount())
        return 0.0;
    const AxisSetting& s = r.Tables().Axis(deviceAxis);
    // which selects 0 speed, 1 acceleration, 2 deceleration; anything else gives 0.
    return which == 0 ? s.Speed : which == 1 ? s.Accel : which == 2 ? s.Decel : 0.0;
}

bool AxesDone(Runner& r, const ExecContext& c, uint32_t mask, int useRegister) {
    uint32_t devices = 0;
    for (int i = 0; i < kProgramAxes; ++i) {
        const int a = DeviceAxisOf(c, i);
        // Builds a device-axis bitmask from the selected program axes and drops those the device
        // does not have.
        if ((mask & (1u << i)) && a >= 0 && a < r.Device().GetAxisCount())
            devices |= 1u << a;
    }
    return r.Device().AxisMaskDone(devices, useRegister);
}

bool MotionDone(Runner& r, const ExecContext& c, uint32_t mask) {
    int axes[kProgramAxes];
    int n = 0;
    for (int i = 0; i < kProgramAxes; ++i) {
        const int a = DeviceAxisOf(c, i);
        if ((mask & (1u << i)) && a >= 0 && a < r.Device().GetAxisCount())
            axes[n++] = a;
    }
    return r.Device().MultiAxisDone(n, axes);
}

bool ApplyRapidSpeeds(Runner& r, const ExecContext& c, int axis) {
    const AxisMapEntry& m = c.Modal.AxisMap[axis];
    // RapidSpeed is either absolute or a percentage of the axis speed, e.g. 50 with AxisSpeed 200
    // gives 100. Acceleration and deceleration are always percentages.
    const double speed = c.Modal.RapidSpeedAbsolute ? c.Modal.RapidSpeed : c.Modal.RapidSpeed / 100.0 * m.AxisSpeed;
    const double accel = c.Modal.RapidAccel / 100.0 * m.AxisAccel;
    const double decel = c.Modal.RapidDecel / 100.0 * m.AxisDecel;
    r.Device().SetSpeedValues(static_cast<uint16_t>(m.PhysAxis), speed, accel, decel);
    return true;
}

bool RapidMove(Runner& r, ExecContext* c, uint32_t mask, const double values[9], bool isAbsolute) {
    if (!c)
        return false;
    int axes[kProgramAxes];
    double targets[kProgramAxes];
    int n = 0;
    const bool resumed = r.HasStatusBits(status::kResumed);
    for (int i = 0; i < kProgramAxes; ++i) {
        const int a = DeviceAxisOf(*c, i);
        if (!(mask & (1u << i)) || a < 0 || a >= r.Device().GetAxisCount())
            continue;
        ApplyRapidSpeeds(r, *c, i);
        // For a resumed increment, the distance already travelled since MoveStartPos is
        // subtracted: start 10, increment 5 and now at 13 leaves 5 - (13 - 10) = 2.
        double v = values[i];
        if (!isAbsolute) {
            // An increment goes to the device as it is (the translations cancel);
            // after a resume only the distance still to go.
            if (resumed)
                v -= MachineToProgram(r, c, i, static_cast<float>(r.Device().DevicePosition(a, 0))) -
                     c->Modal.AxisMap[i].MoveStartPos;
            else
                c->Modal.AxisMap[i].MoveStartPos = static_cast<float>(ProgramPosition(r, *c, i));
        } else {
            v = ProgramToMachine(r, c, i, static_cast<float>(v));
        }
        axes[n] = a;
        targets[n++] = v;
    }
    // A resumed increment was counted in full when it first started: the
    // record stays start plus increment.
    for (int k = 0; k < n; ++k) {
        // An absolute target replaces the record, and a fresh increment adds to it. A resumed
        // increment leaves the record as it is, because it was added in full when first started.
        if (isAbsolute)
            r.SetCommandedPosition(axes[k], targets[k]);
        else if (!resumed)
            r.SetCommandedPosition(axes[k], r.CommandedPosition(axes[k]) + targets[k]);
    }
    // During a block search the record is updated but nothing moves.
    if (r.BlockSearchLine() > 1)
        return true;
    int result = 0;
    if (r.Binding().IsLibraryBound(0) && r.Device().GetPlatform() == 0) {
        const PciSdkFns& p = r.Binding().Pci();
        // Absolute moves use the ToStart function and increments the Start one; a missing function
        // leaves result 0.
        auto fn = isAbsolute ? p.MxMoveToStart : p.MxMoveStart;
        if (fn)
            result = fn(n, axes, targets);
    } else if ((r.Device().GetPlatform() == 2 || r.Device().GetPlatform() == 3) &&
               r.Binding().IsLibraryBound(r.Device().GetPlatform())) {
        const DeviceLibraryFns& d = r.Binding().Device(r.Device().GetPlatform());
        auto fn = isAbsolute ? d.MxMoveToStart : d.MxMoveStart;
        if (fn)
            result = fn(n, axes, targets);
    }
    // Zero means success; any other code goes to the device's error report.
    if (result != 0) {
        r.Device().ReportDeviceError(result);
        return false;
    }
    return true;
}

bool LineMove(Runner& r, ExecContext* c, int map, uint32_t mask, const double values[9], bool isAbsolute) {
    if (!c)
        return false;
    // Device axes in ascending order; equal ones keep program order.
    int axes[kProgramAxes];
    double ordered[kProgramAxes];
    int n = 0;
    uint32_t devices = 0;
    for (int i = 0; i < kProgramAxes; ++i) {
        const int a = DeviceAxisOf(*c, i);
        if (!(mask & (1u << i)) || a < 0)
            continue;
        devices |= 1u << a;
        const double v = isAbsolute ? ProgramToMachine(r, c, i, static_cast<float>(values[i])) : values[i];
        // Insertion sort: larger device axes shift right, and the strict > keeps program order for
        // equal ones. Devices 3, 1, 2 end up as 1, 2, 3, with their values moved along.
        int k = n++;
        for (; k > 0 && axes[k - 1] > a; --k) {
            axes[k] = axes[k - 1];
            ordered[k] = ordered[k - 1];
        }
        axes[k] = a;
        ordered[k] = v;
    }
    const int count = r.Device().GetAxisCount();
    // The record of where each axis was sent, also during a search.
    const bool resumed = r.HasStatusBits(status::kResumed);
    // The record is kept only for axes the device has, and a resumed increment leaves it
    // unchanged.
    for (int k = 0; k < n; ++k)
        if (const int a = axes[k]; a < count && (isAbsolute || !resumed))
            r.SetCommandedPosition(a, isAbsolute ? ordered[k] : r.CommandedPosition(a) + ordered[k]);
    if (r.BlockSearchLine() > 1)
        return true;
    for (int i = 0; i < kProgramAxes; ++i) {
        const int a = DeviceAxisOf(*c, i);
        if (a < 0 || a >= count)
            continue;
        const AxisMapEntry& m = c->Modal.AxisMap[i];
        // Speed values are sent only when they differ from what the device was last given.
        if (!r.Device().SpeedValuesSent(a, m.AxisSpeed, m.AxisAccel, m.AxisDecel))
            r.Device().SetSpeedValues(a, m.AxisSpeed, m.AxisAccel, m.AxisDecel);
    }
    // Bit 2 of ModeBits selects the vector speed set over the per-axis set.
    const bool vector = c->Modal.ModeBits & (1u << 2);
    const double vel = vector ? c->Modal.VectorSpeed : c->Modal.AxisSpeedSet;
    const double acc = vector ? c->Modal.VectorAccel : c->Modal.AxisAccelSet;
    const double dec = vector ? c->Modal.VectorDecel : c->Modal.AxisDecelSet;
    int result = 0;
    const int platform = r.Device().GetPlatform();
    if (platform == 0 && r.Binding().IsLibraryBound(0)) {
        const PciSdkFns& p = r.Binding().Pci();
        // The axis map and the speed pattern are sent again only when they changed for this map.
        // The device library form takes two extra zero arguments before the speeds.
        if (p.IxMapAxes && r.Device().MapChanged(map, devices, 0))
            p.IxMapAxes(map, static_cast<int>(devices), 0);
        if (p.IxSetSpeedPattern && r.Device().MapPatternChanged(map, vector, 2, vel, acc, dec))
            p.IxSetSpeedPattern(map, vector ? 1 : 0, 2, vel, acc, dec);
        auto fn = isAbsolute ? p.IxLineToStart : p.IxLineStart;
        if (fn)
            result = fn(map, ordered);
    } else if ((platform == 2 || platform == 3) && r.Binding().IsLibraryBound(platform)) {
        const DeviceLibraryFns& d = r.Binding().Device(platform);
        if (d.IxMapAxes && r.Device().MapChanged(map, devices, 0))
            d.IxMapAxes(map, static_cast<int>(devices), 0);
        if (d.IxSetSpeedPattern && r.Device().MapPatternChanged(map, vector, 2, vel, acc, dec))
            d.IxSetSpeedPattern(map, vector ? 1 : 0, 2, 0.0, 0.0, vel, acc, dec);
        auto fn = isAbsolute ? d.IxLineToStart : d.IxLineStart;
        if (fn)
            result = fn(map, ordered);
    }
    if (result != 0) {
        r.Device().ReportDeviceError(result);
        return false;
    }
    return true;
}

bool MoveProgramAxis(Runner& r, ExecContext* c, int axis, double value, bool isAbsolute) {
    if (!c || axis < 0 || axis >= kProgramAxes)
        return false;
    const int a = DeviceAxisOf(*c, axis);
    if (a < 0)
        return true;
    // During a search no motion is issued, but the record below is still updated.
    const bool searching = r.BlockSearchLine() > 1;
    // A resumed increment becomes an absolute move (mode 1) to the recorded end, and the record is
    // left unchanged.
    if (!isAbsolute && r.HasStatusBits(status::kResumed)) {
        // The interrupted increment was recorded in full when it started:
        // the rest of it ends where the record stands.
        return searching || r.Device().MoveAxisTo(a, r.CommandedPosition(a), 1);
    }
    if (isAbsolute)
        value = ProgramToMachine(r, c, axis, static_cast<float>(value));
    else
        c->Modal.AxisMap[axis].MoveStartPos = static_cast<float>(ProgramPosition(r, *c, axis));
    // The third argument is 1 for an absolute target and 0 for an increment.
    const bool ok = searching || r.Device().MoveAxisTo(a, value, isAbsolute ? 1 : 0);
    // The record is updated even when the device move failed.
    r.SetCommandedPosition(a, isAbsolute ? value : r.CommandedPosition(a) + value);
    return ok;
}

bool ComputeVectorSpeed(Runner& r, ExecContext& c, const double targets[9], bool isAbsolute) {
    double deltas[9];
    // Absolute targets become deltas from the current program position; increments are used as
    // they are.
    for (int i = 0; i < kProgramAxes; ++i)
        deltas[i] = isAbsolute ? targets[i] - ProgramPosition(r, c, i) : targets[i];
    return SegmentVectorSpeed(r, c, deltas, nullptr);
}

// Plane 0 gives axes 0 and 1, plane 2 gives 1 and 2, and any other plane 0 and 2.
void PlaneAxes(int plane, int* first, int* second) {
    *first = plane == 2 ? 1 : 0;
    *second = plane == 0 ? 1 : 2;
}

// Takes the radius from the current commanded start to the centre, solves the circle for y at
// endX, and replaces endY with the nearer root when it is off by 1e-6 or more. Centre (0,0), start
// (3,4), endX 4 and endY 3.1 give h = 9 and roots ±3, so endY becomes 3. An endX beyond the radius
// (h < 0) leaves the end unchanged.
void FitArcEndPoint(Runner& r, int first, int second, double xCent, double yCent, double* endX, double* endY) {
    const double sx = r.CommandedPosition(first), sy = r.CommandedPosition(second);
    const double radius = std::hypot(sx - xCent, sy - yCent);
    const double h = radius * radius - (*endX - xCent) * (*endX - xCent);
    if (h < 0)
        return;
    const double root = std::sqrt(h);
    const double low = yCent - root, high = yCent + root;
    const double pick = std::fabs(low - *endY) <= std::fabs(high - *endY) ? low : high;
    if (std::fabs(pick - *endY) >= 1e-6)
        *endY = pick;
}

bool ArcMove(Runner& r, ExecContext* c, int map, double xCent, double yCent, double xEnd, double yEnd, int direction) {
    if (!c)
        return false;
    const int count = r.Device().GetAxisCount();
    for (int i = 0; i < kProgramAxes; ++i) {
        const int a = DeviceAxisOf(*c, i);
        if (a < 0 || a >= count)
            continue;
        const AxisMapEntry& m = c->Modal.AxisMap[i];
        // Unlike LineMove, speeds are sent to every mapped axis whether or not they changed.
        r.Device().SetSpeedValues(a, m.AxisSpeed, m.AxisAccel, m.AxisDecel);
    }
    int p1 = 0, p2 = 1;
    PlaneAxes(c->Modal.Plane, &p1, &p2);
    const int first = DeviceAxisOf(*c, p1), second = DeviceAxisOf(*c, p2);
    // A plane axis beyond the 32 commanded axes takes part in no move.
    if (first < 0 || second < 0)
        return true;
    // The arc's map holds just the two plane device axes.
    const uint32_t mask = (1u << first) | (1u << second);
    // Centre and end go to machine coordinates before fitting, because the start is read from the
    // machine-coordinate record.
    xCent = ProgramToMachine(r, c, p1, static_cast<float>(xCent));
    xEnd = ProgramToMachine(r, c, p1, static_cast<float>(xEnd));
    yCent = ProgramToMachine(r, c, p2, static_cast<float>(yCent));
    yEnd = ProgramToMachine(r, c, p2, static_cast<float>(yEnd));
    FitArcEndPoint(r, first, second, xCent, yCent, &xEnd, &yEnd);
    const bool vector = c->Modal.ModeBits & (1u << 2);
    const double vel = vector ? c->Modal.VectorSpeed : c->Modal.AxisSpeedSet;
    const double acc = vector ? c->Modal.VectorAccel : c->Modal.AxisAccelSet;
    const double dec = vector ? c->Modal.VectorDecel : c->Modal.AxisDecelSet;
    const int platform = r.Device().GetPlatform();
    const bool pci = platform == 0 && r.Binding().IsLibraryBound(0);
    const bool dev = (platform == 2 || platform == 3) && r.Binding().IsLibraryBound(platform);
    if (!pci && !dev)
        return true;
    if (pci) {
        const PciSdkFns& p = r.Binding().Pci();
        if (p.IxMapAxes && r.Device().MapChanged(map, mask, 0))
            p.IxMapAxes(map, static_cast<int>(mask), 0);
        if (p.IxSetSpeedPattern && r.Device().MapPatternChanged(map, vector, -1, vel, acc, dec))
            p.IxSetSpeedPattern(map, vector ? 1 : 0, -1, vel, acc, dec);
    } else {
        const DeviceLibraryFns& d = r.Binding().Device(platform);
        if (d.IxMapAxes && r.Device().MapChanged(map, mask, 1))
            d.IxMapAxes(map, static_cast<int>(mask), 1);
        // The device libraries refuse mode -1: arcs run S-curve as lines do.
        if (d.IxSetSpeedPattern && r.Device().MapPatternChanged(map, vector, 2, vel, acc, dec))
            d.IxSetSpeedPattern(map, vector ? 1 : 0, 2, 0.0, 0.0, vel, acc, dec);
    }
    // The record takes the fitted end before the search check, so a search still tracks where the
    // arc would end.
    r.SetCommandedPosition(first, xEnd);
    r.SetCommandedPosition(second, yEnd);
    if (r.BlockSearchLine() > 1)
        return true;
    int result = 0;
    if (pci) {
        if (auto fn = r.Binding().Pci().IxArcPToStart)
            result = fn(map, xCent, yCent, xEnd, yEnd, direction);
    } else if (auto fn = r.Binding().Device(platform).IxArcPToStart) {
        result = fn(map, xCent, yCent, xEnd, yEnd, direction);
    }
    if (result != 0) {
        r.Device().ReportDeviceError(result);
        return false;
    }
    return true;
}

} // namespace kadrun
