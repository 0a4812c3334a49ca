// The list-motion family (Lmx): starts, suspends, resumes and ends the board's
// motion lists, reads their states and tags the items queued next. The list
// manager keeps what the library remembers of the lists; none of these
// exports waits or has a listed form, and none reads a last error.
#include "DevApiExports.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "QuenRTEXDll.h"

using namespace quen;

namespace {

constexpr int kLevel = 2;
// LmxGetStates is polled; its lines go one level up.
constexpr int kPolledLevel = 3;

// The entry line comes before the checks, so an output may still be null
// there: it then shows 0 and is never read.
int Shown(const int* p) { return p ? *p : 0; }
double Shown(const double* p) { return p ? *p : 0.0; }

} // namespace

extern "C" {

int LmxStart(int LmIdx, int LmStartMode, int AxisMask) noexcept {
    return RunExport("LmxStart", [&](int32_t&) {
        const char* f = "LmxStart(LmIdx:[%08d],LmStartMode:[%08d],AxisMask:[%08x]) %s\n";
        const auto mask = static_cast<uint32_t>(AxisMask);
        LogPrintf(TheLog(), kLevel, f, LmIdx, LmStartMode, mask, "++");
        CheckIndex16(LmIdx);
        if (mask == 0)
            Raise(kErrorInvalidParameter);
        // Recorded first: the axes stay listed even when the command fails.
        TheLists().StartList(LmIdx, mask);
        TheChannel().Send(0x901, LmIdx, LmStartMode, AxisMask);
        LogPrintf(TheLog(), kLevel, f, LmIdx, LmStartMode, mask, "--");
    });
}

int LmxSuspend(int LmIdx, int SuspendMode) noexcept {
    return RunExport("LmxSuspend", [&](int32_t&) {
        const char* f = "LmxSuspend(LmIdx:[%08d],SuspendMode:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, SuspendMode, "++");
        CheckIndex16(LmIdx);
        TheChannel().Send(0x902, LmIdx, SuspendMode);
        LogPrintf(TheLog(), kLevel, f, LmIdx, SuspendMode, "--");
    });
}

int LmxResume(int LmIdx, int ResumeMode) noexcept {
    return RunExport("LmxResume", [&](int32_t&) {
        const char* f = "LmxResume(LmIdx:[%08d],ResumeMode:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, ResumeMode, "++");
        CheckIndex16(LmIdx);
        TheChannel().Send(0x903, LmIdx, ResumeMode);
        LogPrintf(TheLog(), kLevel, f, LmIdx, ResumeMode, "--");
    });
}

// The board ends the list; the library keeps the list's axes listed.
int LmxEnd(int LmIdx) noexcept {
    return RunExport("LmxEnd", [&](int32_t&) {
        const char* f = "LmxEnd(LmIdx:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, "++");
        CheckIndex16(LmIdx);
        TheChannel().Send(0x904, LmIdx);
        LogPrintf(TheLog(), kLevel, f, LmIdx, "--");
    });
}

int LmxGetStates(int LmIdx, int LmStsId, int* LmxStsVal) noexcept {
    return RunExport("LmxGetStates", [&](int32_t&) {
        const char* f = "LmxGetStates(LmIdx:[%08d],LmStsId:[%08d],*LmxStsVal:[%08d]) %s\n";
        LogPrintf(TheLog(), kPolledLevel, f, LmIdx, LmStsId, Shown(LmxStsVal), "++");
        CheckIndex16(LmIdx);
        CheckRange(LmStsId, 0, 5);
        CheckPointer(LmxStsVal);
        if (!TheLists().IsListStarted(LmIdx))
            Raise(kErrorNotFound);
        TheChannel().Send(0x905, LmIdx, LmStsId, LmxStsVal);
        LogPrintf(TheLog(), kPolledLevel, f, LmIdx, LmStsId, *LmxStsVal, "--");
    });
}

// Sequence modes are not used: the two words are taken and ignored.
int LmxSetSeqMode(int, int) noexcept { return 1; }
int LmxGetSeqMode(int, int) noexcept { return 1; }

int LmxSetNextItemId(int LmIdx, int SeqId) noexcept {
    return RunExport("LmxSetNextItemId", [&](int32_t&) {
        const char* f = "LmxSetNextItemId(LmIdx:[%08d],SeqId:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, SeqId, "++");
        CheckIndex16(LmIdx);
        if (SeqId < 0)
            Raise(kErrorInvalidParameter);
        TheLists().SetNextItemId(LmIdx, SeqId);
        LogPrintf(TheLog(), kLevel, f, LmIdx, SeqId, "--");
    });
}

int LmxGetNextItemId(int LmIdx, int* SeqId) noexcept {
    return RunExport("LmxGetNextItemId", [&](int32_t&) {
        const char* f = "LmxGetNextItemId(LmIdx:[%08d],*SeqId:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, Shown(SeqId), "++");
        CheckIndex16(LmIdx);
        CheckPointer(SeqId);
        TheLists().GetNextItemId(LmIdx, SeqId);
        LogPrintf(TheLog(), kLevel, f, LmIdx, *SeqId, "--");
    });
}

int LmxSetNextItemParam(int LmIdx, int ParamIdx, int ParamData) noexcept {
    return RunExport("LmxSetNextItemParam", [&](int32_t&) {
        const char* f = "LmxSetNextItemParam(LmIdx:[%08d],ParamIdx:[%08d],ParamData:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, ParamIdx, ParamData, "++");
        CheckIndex16(LmIdx);
        CheckRange(ParamIdx, 0, 3);
        TheLists().SetNextItemParam(LmIdx, ParamIdx, ParamData);
        LogPrintf(TheLog(), kLevel, f, LmIdx, ParamIdx, ParamData, "--");
    });
}

int LmxGetNextItemParam(int LmIdx, int ParamIdx, int* ParamData) noexcept {
    return RunExport("LmxGetNextItemParam", [&](int32_t&) {
        const char* f = "LmxGetNextItemParam(LmIdx:[%08d],ParamIdx:[%08d],*ParamData:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, ParamIdx, Shown(ParamData), "++");
        CheckIndex16(LmIdx);
        CheckRange(ParamIdx, 0, 3);
        CheckPointer(ParamData);
        TheLists().GetNextItemParam(LmIdx, ParamIdx, ParamData);
        LogPrintf(TheLog(), kLevel, f, LmIdx, ParamIdx, *ParamData, "--");
    });
}

// The parameter of the item the board runs (0x907), -1 when it was not tagged.
int LmxGetRunItemParam(int LmIdx, int ParamIdx, int* ParamData) noexcept {
    return RunExport("LmxGetRunItemParam", [&](int32_t&) {
        const char* f = "LmxGetRunItemParam(LmIdx:[%08d],ParamIdx:[%08d],*ParamData:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, ParamIdx, Shown(ParamData), "++");
        CheckIndex16(LmIdx);
        CheckRange(ParamIdx, 0, 3);
        CheckPointer(ParamData);
        TheLists().GetRunItemParam(LmIdx, ParamIdx, ParamData);
        LogPrintf(TheLog(), kLevel, f, LmIdx, ParamIdx, *ParamData, "--");
    });
}

} // extern "C"

namespace {

// The board does not report an item's positions: the output is left as the
// caller set it.
int32_t RunItemPosition(const char* name, const char* format, int LmIdx, int Axis, double* Position) {
    return RunExport(name, [&](int32_t&) {
        LogPrintf(TheLog(), kLevel, format, LmIdx, Axis, Shown(Position), "++");
        CheckIndex16(LmIdx);
        CheckAxis(Axis);
        CheckPointer(Position);
        LogPrintf(TheLog(), kLevel, format, LmIdx, Axis, *Position, "--");
    });
}

} // namespace

extern "C" {

int LmxGetRunItemStaPos(int LmIdx, int Axis, double* Position) noexcept {
    return RunItemPosition("LmxGetRunItemStaPos", "LmxGetRunItemStaPos(LmIdx:[%08d],Axis:[%08d],*Position:[%08f]) %s\n",
                           LmIdx, Axis, Position);
}

int LmxGetRunItemTargPos(int LmIdx, int Axis, double* Position) noexcept {
    return RunItemPosition("LmxGetRunItemTargPos",
                           "LmxGetRunItemTargPos(LmIdx:[%08d],Axis:[%08d],*Position:[%08f]) %s\n", LmIdx, Axis,
                           Position);
}

int LmxSetSeqId(int LmIdx, int SeqId) noexcept {
    return RunExport("LmxSetSeqId", [&](int32_t&) {
        const char* f = "LmxSetSeqId(LmIdx:[%08d],SeqId:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, SeqId, "++");
        CheckIndex16(LmIdx);
        TheChannel().Send(0x906, LmIdx, SeqId);
        LogPrintf(TheLog(), kLevel, f, LmIdx, SeqId, "--");
    });
}

// The running item's sequence id, written by the board into the caller's int.
int LmxGetSeqId(int LmIdx, int* SeqId) noexcept {
    return RunExport("LmxGetSeqId", [&](int32_t&) {
        const char* f = "LmxGetSeqId(LmIdx:[%08d],*SeqId:[%08d]) %s\n";
        LogPrintf(TheLog(), kLevel, f, LmIdx, Shown(SeqId), "++");
        CheckIndex16(LmIdx);
        CheckPointer(SeqId);
        TheChannel().Send(0x907, LmIdx, SeqId);
        LogPrintf(TheLog(), kLevel, f, LmIdx, *SeqId, "--");
    });
}

} // extern "C"
