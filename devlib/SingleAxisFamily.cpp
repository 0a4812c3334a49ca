// The single-axis family (Sx): moves, stops, done tests and correction of one
// axis. Each export ends with the axis's last board error; SxMove and SxMoveTo
// queue into the axis's motion list instead when it has one.
#include "CompletionWait.h"
#include "DevApiExports.h"
#include "DevMioStatus.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "ListedCommand.h"
#include "QuenRTEXDll.h"
#include "UnitConversion.h"

using namespace quen;

namespace {

// Marks the exit line written on the listed road.
constexpr const char* kListedPrefix = "[Listed Motion] ";

// The waiting moves: direct command and completion wait, or the listed item
// (never waited for). The exit line comes after either; the listed road
// writes its own marked exit line first.
template <class Line>
void MoveAndWait(int32_t axis, int32_t pulses, int isBlocking, uint32_t directCode, uint32_t listedCode,
                 Line&& line) {
    // When the move is queued, no direct command is sent and nothing waits, so isBlocking has no
    // effect on a listed move.
    if (QueueIfListed(axis, listedCode, {axis, pulses})) {
        line(kListedPrefix, "--");
    } else {
        TheChannel().Send(directCode, axis, pulses);
        WaitAxisDone(axis, isBlocking);
    }
    // The listed road thus writes two exit lines, the prefixed one and then this plain one.
    line("", "--");
}

// One command with (axis, words...), checked first, lines around it.
template <class... W>
void CommandWithLines(const char* format, int32_t axis, uint32_t code, W... words) {
    // Callers validate before calling, so a rejected call writes neither line.
    LogPrintf(TheLog(), 2, format, axis, "++");
    TheChannel().Send(code, axis, words...);
    LogPrintf(TheLog(), 2, format, axis, "--");
}

} // namespace

extern "C" {

int SxMove(int Axis, double Distance, int IsBlocking) noexcept {
    return RunExport("SxMove", [&](int32_t& result) {
        auto line = [&](const char* prefix, const char* mark) {
            LogPrintf(TheLog(), 2, "%sSxMove(Axis:[%08d],Distance:[%08f],IsBlocking:[%08d]) %s\n", prefix, Axis,
                      Distance, IsBlocking, mark);
        };
        // The entry line comes before the checks; a check that raises skips the exit line, so a
        // rejected call leaves only "++".
        line("", "++");
        CheckAxis(Axis);
        // Zero after truncation counts as zero: Distance 0.0004 with UnitDist 1000 gives 0.4, then
        // 0 pulses, and raises 87 below.
        const int32_t pulses = ToPulses(Distance, TheEnv().UnitDist(Axis));
        if (pulses == 0)
            Raise(kErrorInvalidParameter);
        // The distance is checked before the flag, so a zero distance is reported even when
        // IsBlocking is also bad.
        CheckFlag(IsBlocking);
        MoveAndWait(Axis, pulses, IsBlocking, 0x401, 0x400, line);
        // The result is read only after the move and any wait have finished.
        ReadLastErrorInto(Axis, &result);
    });
}

int SxMoveStart(int Axis, double Distance) noexcept {
    return RunExport("SxMoveStart", [&](int32_t& result) {
        const char* f = "SxMoveStart(Axis:[%08d],Distance:[%08f]) %s";
        LogPrintf(TheLog(), 2, f, Axis, Distance, "++");
        CheckAxis(Axis);
        const int32_t pulses = ToPulses(Distance, TheEnv().UnitDist(Axis));
        if (pulses == 0)
            Raise(kErrorInvalidParameter);
        // No listed form: the direct 0x401 is sent even when the axis belongs to a started list,
        // and nothing waits.
        TheChannel().Send(0x401, Axis, pulses);
        LogPrintf(TheLog(), 2, f, Axis, Distance, "--");
        ReadLastErrorInto(Axis, &result);
    });
}

// A target of 0 pulses is a real position: no zero check.
int SxMoveTo(int Axis, double Position, int IsBlocking) noexcept {
    return RunExport("SxMoveTo", [&](int32_t& result) {
        auto line = [&](const char* prefix, const char* mark) {
            LogPrintf(TheLog(), 2, "%sSxMoveTo(Axis:[%08d],Position:[%08f],IsBlocking[%08d]) %s\n", prefix, Axis,
                      Position, IsBlocking, mark);
        };
        line("", "++");
        CheckAxis(Axis);
        const int32_t pulses = ToPulses(Position, TheEnv().UnitDist(Axis));
        CheckFlag(IsBlocking);
        MoveAndWait(Axis, pulses, IsBlocking, 0x403, 0x402, line);
        ReadLastErrorInto(Axis, &result);
    });
}

int SxMoveToStart(int Axis, double Position) noexcept {
    return RunExport("SxMoveToStart", [&](int32_t& result) {
        const char* f = "SxMoveToStart(Axis:[%08d],Position:[%08f]) %s\n";
        LogPrintf(TheLog(), 2, f, Axis, Position, "++");
        CheckAxis(Axis);
        const int32_t pulses = ToPulses(Position, TheEnv().UnitDist(Axis));
        // Same direct code as SxMoveTo, without the listed road or a wait.
        TheChannel().Send(0x403, Axis, pulses);
        LogPrintf(TheLog(), 2, f, Axis, Position, "--");
        ReadLastErrorInto(Axis, &result);
    });
}

int SxVMoveStart(int Axis, int Direction) noexcept {
    return RunExport("SxVMoveStart", [&](int32_t& result) {
        // The checks come before the entry line here, so a rejected call writes no line at all.
        CheckAxis(Axis);
        CheckFlag(Direction);
        const char* f = "SxVMoveStart(Axis:[%08d],Direction:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Axis, Direction, "++");
        TheChannel().Send(0x404, Axis, Direction);
        LogPrintf(TheLog(), 2, f, Axis, Direction, "--");
        ReadLastErrorInto(Axis, &result);
    });
}

int SxStop(int Axis) noexcept {
    return RunExport("SxStop", [&](int32_t& result) {
        CheckAxis(Axis);
        CommandWithLines("SxStop(Axis:[%08d]) %s\n", Axis, 0x405);
        ReadLastErrorInto(Axis, &result);
    });
}

int SxStopEmg(int Axis) noexcept {
    return RunExport("SxStopEmg", [&](int32_t& result) {
        CheckAxis(Axis);
        CommandWithLines("SxStopEmg(Axis:[%08d]) %s\n", Axis, 0x406);
        ReadLastErrorInto(Axis, &result);
    });
}

// Unlike the waits, the in-position word is read whenever the check is on,
// whatever the done word says.
int SxIsDone(int Axis, int* pdwIsDone) noexcept {
    return RunExport("SxIsDone", [&](int32_t& result) {
        CheckAxis(Axis);
        CheckPointer(pdwIsDone);
        const char* f = "SxIsDone(Axis:[%08d],pdwIsDone:[%08d]) %s\n";
        // The entry line shows whatever the caller's variable held before the board writes it.
        LogPrintf(TheLog(), 1, f, Axis, *pdwIsDone, "++");
        // The board writes the done word straight into the caller's variable, which is then
        // combined with the in-position test below.
        TheChannel().Send(0x407, Axis, pdwIsDone);
        bool inPosition = true;
        // Only an exact 1 turns the check on; 0xA06 is the same MIO read that StReadMioStatuses
        // uses.
        if (TheEnv().InPositionCheck(Axis) == 1) {
            int32_t mio = 0;
            TheChannel().Send(0xA06, Axis, &mio);
            inPosition = (mio & kMioInPosition) != 0;
        }
        *pdwIsDone = (*pdwIsDone == 1 && inPosition) ? 1 : 0;
        LogPrintf(TheLog(), 1, f, Axis, *pdwIsDone, "--");
        ReadLastErrorInto(Axis, &result);
    });
}

int SxWaitDone(int Axis, int IsBlocking) noexcept {
    return RunExport("SxWaitDone", [&](int32_t& result) {
        CheckAxis(Axis);
        CheckFlag(IsBlocking);
        const char* f = "SxWaitDone(Axis:[%08d],IsBlocking:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Axis, IsBlocking, "++");
        WaitAxisDone(Axis, IsBlocking);
        LogPrintf(TheLog(), 2, f, Axis, IsBlocking, "--");
        ReadLastErrorInto(Axis, &result);
    });
}

#if defined(QUEN_BUILD_MLINK3)
int SxSetCorrection(int Axis, int CorrMode, double CorrAmount, double CorrVel, int CntrMask) noexcept {
    return RunExport("SxSetCorrection", [&](int32_t& result) {
        CheckAxis(Axis);
        // Both values are converted before CheckRange, so an out-of-range amount raises 87 before
        // CorrMode is checked against 0..2. The velocity uses UnitSpeed, unlike the distance.
        const int32_t amount = ToPulses(CorrAmount, TheEnv().UnitDist(Axis));
        const int32_t velocity = ToPulses(CorrVel, TheEnv().UnitSpeed(Axis));
        CheckRange(CorrMode, 0, 2);
        const char* f =
            "SxSetCorrection(Axis:[%08d],CorrMode:[%08d],CorrAmount:[%08f],CorrVel:[%08f],CntrMask:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Axis, CorrMode, CorrAmount, CorrVel, CntrMask, "++");
        TheChannel().Send(0x408, Axis, CorrMode, amount, velocity, CntrMask);
        LogPrintf(TheLog(), 2, f, Axis, CorrMode, CorrAmount, CorrVel, CntrMask, "--");
        ReadLastErrorInto(Axis, &result);
    });
}
#else
// This build's boards keep no correction: the call is accepted and does nothing.
int SxSetCorrection(int, int, double, double, int) noexcept { return 0; }
#endif

int SxGetCorrection(int Axis, int* CorrMode, double* CorrAmount, double* CorrVel, int* CntrMask) noexcept {
    return RunExport("SxGetCorrection", [&](int32_t& result) {
        CheckAxis(Axis);
        CheckPointer(CorrMode);
        CheckPointer(CorrAmount);
        CheckPointer(CorrVel);
        CheckPointer(CntrMask);
        // The factors are read before the board call; a factor of 0 makes the amount and velocity
        // come back as 0.0.
        const double unitDist = TheEnv().UnitDist(Axis);
        const double unitSpeed = TheEnv().UnitSpeed(Axis);
        const char* f =
            "SxGetCorrection(Axis:[%08d],CorrMode:[%08d],CorrAmount:[%08f],CorrVel:[%08f],CntrMask:[%08d]) %s\n";
        // The entry line reads the caller's current values, which the pointer checks above make
        // safe to read.
        LogPrintf(TheLog(), 2, f, Axis, *CorrMode, *CorrAmount, *CorrVel, *CntrMask, "++");
        int32_t mode = 0, amount = 0, velocity = 0, mask = 0;
        // A failed read raises and leaves every output unchanged; 500 pulses with UnitDist 100
        // returns an amount of 5.0.
        TheChannel().ReadCorrection(Axis, &mode, &amount, &velocity, &mask);
        *CorrMode = mode;
        *CorrAmount = FromPulses(amount, unitDist);
        *CorrVel = FromPulses(velocity, unitSpeed);
        *CntrMask = mask;
        LogPrintf(TheLog(), 2, f, Axis, *CorrMode, *CorrAmount, *CorrVel, *CntrMask, "--");
        ReadLastErrorInto(Axis, &result);
    });
}

} // extern "C"
