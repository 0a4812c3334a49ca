// The multi-axis family (Mx): one board command for a whole group of axes,
// each axis with its own distance or target converted by its own factor.
// The result is the first nonzero last error of the axes, in list order.
//
// The board pairs the pulses (and the direction flags) with the axes of the
// mask in ascending axis order, so callers pass their lists in ascending order.
#include "AxisMask.h"
#include "CompletionWait.h"
#include "DevApiExports.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "ListedCommand.h"
#include "QuenRTEXDll.h"
#include "UnitConversion.h"

using namespace quen;

namespace {

constexpr int kMaxAxes = 32;

// NumAxes 1..32 and the lists present.
void CheckGroup(int numAxes, const void* axisList, const void* values) {
    CheckRange(numAxes, 1, kMaxAxes);
    CheckPointer(axisList);
    CheckPointer(values);
}

void LogAxisLines(int level, int numAxes, const int* axisList) {
    for (int i = 0; i < numAxes; ++i)
        LogPrintf(TheLog(), level, "\tAxis[%08d] AxisList[%08d]\n", i, axisList[i]);
}

// The mask of the listed axes; an entry above 31 raises 87.
uint32_t MaskOf(int numAxes, const int* axisList) {
    uint32_t mask = 0;
    AxisListToMask(numAxes, axisList, &mask);
    return mask;
}

// The first nonzero last error of the listed axes, in list order.
void ReadGroupLastError(int numAxes, const int* axisList, int32_t& result) {
    for (int i = 0; i < numAxes; ++i) {
        ReadLastErrorInto(axisList[i], &result);
        if (result != 0)
            return;
    }
}

struct GroupMove {
    const char* format;    // entry/exit line, "%s" for ++ or --
    const char* valueLine; // per-entry value line
    uint32_t directCode;
    uint32_t listedCode;   // 0: never listed
    bool waits;
};

constexpr GroupMove kMxMove{"MxMove(NumAxes:[%08d]) %s\n", "\tAxis[%08d] DistList[%08f]\n", 0x501, 0x500, true};
constexpr GroupMove kMxMoveStart{"MxMoveStart(NumAxes:[%08d]) %s\n", "\tAxis[%08d] DistList[%08f]\n", 0x501, 0,
                                 false};
constexpr GroupMove kMxMoveTo{"MxMoveTo(NumAxes:[%08d]) %s\n", "\tAxis[%08d] PosList[%08f]\n", 0x503, 0x502, true};
constexpr GroupMove kMxMoveToStart{"MxMoveToStart(NumAxes:[%08d]) %s\n", "\tAxis[%08d] PosList[%08f]\n", 0x503, 0,
                                   false};

// The four moves: entry line before the checks; a listed group is queued as
// one item to the list of its last listed entry and not waited for.
void RunGroupMove(const GroupMove& m, int numAxes, const int* axisList, const double* values, int isBlocking,
                  int32_t& result) {
    LogPrintf(TheLog(), 2, m.format, numAxes, "++");
    CheckGroup(numAxes, axisList, values);
    LogAxisLines(2, numAxes, axisList);
    const uint32_t mask = MaskOf(numAxes, axisList);
    for (int i = 0; i < numAxes; ++i)
        if (axisList[i] < 0)
            Raise(kErrorInvalidParameter);

    int32_t pulses[kMaxAxes] = {};
    int list = -1;
    for (int i = 0; i < numAxes; ++i) {
        const int axis = axisList[i];
        const double unitDist = TheEnv().UnitDist(axis);
        LogPrintf(TheLog(), 2, m.valueLine, i, values[i]);
        pulses[i] = ToPulses(values[i], unitDist);
        if (m.listedCode != 0) {
            if (const int l = ListOfAxis(axis); l >= 0)
                list = l;
        }
    }

    if (list >= 0) {
        int32_t words[2 + kMaxAxes];
        words[0] = numAxes;
        words[1] = static_cast<int32_t>(mask);
        for (int i = 0; i < numAxes; ++i)
            words[2 + i] = pulses[i];
        QueueListed(list, m.listedCode, words, static_cast<size_t>(2 + numAxes));
    } else {
        TheChannel().Send(m.directCode, numAxes, mask, pulses);
        if (m.waits) {
            WaitUntil(isBlocking, [&] {
                int32_t done = 0;
                TheChannel().Send(0x507, numAxes, mask, &done);
                return done == 1;
            });
        }
    }
    LogPrintf(TheLog(), 2, m.format, numAxes, "--");
    ReadGroupLastError(numAxes, axisList, result);
}

// MxStop and MxStopEmg: checks first, then the stop for the whole mask.
void RunGroupStop(const char* format, uint32_t code, int numAxes, const int* axisList, int32_t& result) {
    CheckRange(numAxes, 1, kMaxAxes);
    CheckPointer(axisList);
    LogPrintf(TheLog(), 2, format, numAxes, "++");
    LogAxisLines(2, numAxes, axisList);
    const uint32_t mask = MaskOf(numAxes, axisList);
    TheChannel().Send(code, numAxes, mask);
    LogPrintf(TheLog(), 2, format, numAxes, "--");
    ReadGroupLastError(numAxes, axisList, result);
}

} // namespace

extern "C" {

int MxMoveStart(int NumAxes, const int* AxisList, const double* DistList) noexcept {
    return RunExport("MxMoveStart",
                     [&](int32_t& result) { RunGroupMove(kMxMoveStart, NumAxes, AxisList, DistList, 1, result); });
}

// IsBlocking is not checked: 0 dispatches messages while waiting, any other
// value does not.
int MxMove(int NumAxes, const int* AxisList, const double* DistList, int IsBlocking) noexcept {
    return RunExport("MxMove", [&](int32_t& result) {
        RunGroupMove(kMxMove, NumAxes, AxisList, DistList, IsBlocking, result);
    });
}

int MxMoveToStart(int NumAxes, const int* AxisList, const double* PosList) noexcept {
    return RunExport("MxMoveToStart",
                     [&](int32_t& result) { RunGroupMove(kMxMoveToStart, NumAxes, AxisList, PosList, 1, result); });
}

int MxMoveTo(int NumAxes, const int* AxisList, const double* PosList, int IsBlocking) noexcept {
    return RunExport("MxMoveTo", [&](int32_t& result) {
        RunGroupMove(kMxMoveTo, NumAxes, AxisList, PosList, IsBlocking, result);
    });
}

// The direction mask has bit i for list position i (not for the axis number).
int MxVMoveStart(int NumAxes, const int* AxisList, const int* DirList) noexcept {
    return RunExport("MxVMoveStart", [&](int32_t& result) {
        CheckGroup(NumAxes, AxisList, DirList);
        const char* f = "MxVMoveStart(NumAxes:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, NumAxes, "++");
        LogAxisLines(2, NumAxes, AxisList);
        const uint32_t mask = MaskOf(NumAxes, AxisList);
        for (int i = 0; i < NumAxes; ++i)
            LogPrintf(TheLog(), 2, "\tAxis[%08d] DirList[%08d]\n", i, DirList[i]);
        uint32_t dirMask = 0;
        FlagListToMask(NumAxes, DirList, &dirMask);
        TheChannel().Send(0x504, NumAxes, mask, dirMask);
        LogPrintf(TheLog(), 2, f, NumAxes, "--");
        ReadGroupLastError(NumAxes, AxisList, result);
    });
}

int MxStop(int NumAxes, const int* AxisList) noexcept {
    return RunExport("MxStop", [&](int32_t& result) {
        RunGroupStop("MxStop(NumAxes:[%08d]) %s\n", 0x505, NumAxes, AxisList, result);
    });
}

int MxStopEmg(int NumAxes, const int* AxisList) noexcept {
    return RunExport("MxStopEmg", [&](int32_t& result) {
        RunGroupStop("MxStopEmg(NumAxes:[%08d]) %s\n", 0x506, NumAxes, AxisList, result);
    });
}

int MxIsDone(int NumAxes, const int* AxisList, int* IsDone) noexcept {
    return RunExport("MxIsDone", [&](int32_t& result) {
        CheckGroup(NumAxes, AxisList, IsDone);
        const char* f = "MxIsDone(NumAxes:[%08d],IsDone:[%08d]) %s\n";
        LogPrintf(TheLog(), 3, f, NumAxes, *IsDone, "++");
        LogAxisLines(3, NumAxes, AxisList);
        const uint32_t mask = MaskOf(NumAxes, AxisList);
        TheChannel().Send(0x507, NumAxes, mask, IsDone);
        LogPrintf(TheLog(), 3, f, NumAxes, *IsDone, "--");
        ReadGroupLastError(NumAxes, AxisList, result);
    });
}

// Each pass is a whole MxIsDone call; any nonzero result of it, a board error
// of one of the axes included, ends the wait with 87.
int MxWaitDone(int NumAxes, const int* AxisList, int IsBlocking) noexcept {
    return RunExport("MxWaitDone", [&](int32_t& result) {
        CheckRange(NumAxes, 1, kMaxAxes);
        CheckPointer(AxisList);
        CheckFlag(IsBlocking);
        const char* f = "MxWaitDone(NumAxes:[%08d],IsBlocking:[%08d]) %s\n";
        LogPrintf(TheLog(), 1, f, NumAxes, IsBlocking, "++");
        LogAxisLines(2, NumAxes, AxisList);
        MaskOf(NumAxes, AxisList);
        WaitUntil(IsBlocking, [&] {
            int done = 0;
            if (MxIsDone(NumAxes, AxisList, &done) != 0)
                Raise(kErrorInvalidParameter);
            return done == 1;
        });
        LogPrintf(TheLog(), 1, f, NumAxes, IsBlocking, "--");
        ReadGroupLastError(NumAxes, AxisList, result);
    });
}

} // extern "C"
