// Time-based instructions and the wait pollers: G04 dwell, G37's wait, and
// the poller that ends dwell, motion and measurement waits. The moves
// themselves (G00 to G03) come with the program-axis motion commands.
#include "ExecContext.h"
#include "Executor.h"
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

// Motion done over the mapped device axes of a program-axis mask; axes at or
// beyond the device's count take no part.
bool motionDone(Runner& r, const ExecContext& c, uint32_t mask) {
    int axes[kProgramAxes];
    int n = 0;
    for (int i = 0; i < kProgramAxes; ++i) {
        if (!(mask & (1u << i)))
            continue;
        const int phys = static_cast<uint16_t>(c.Modal.AxisMap[i].PhysAxis);
        if (phys < r.Device().GetAxisCount())
            axes[n++] = phys;
    }
    return r.Device().MultiAxisDone(n, axes);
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
        if (searching || motionDone(r, c, static_cast<uint32_t>(c.WaitArg)))
            endWait(c);
        break;
    case kMeasure:
        endWait(c);
        break;
    default:
        break;
    }
}

struct Registration {
    Registration() {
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
