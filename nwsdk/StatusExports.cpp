// The motion exports answered from the shared status area: done tests and
// the single-axis wait, the status reads, the home-state reads and the
// state texts; the single-axis composites and the stop's local wait.
#include "DaemonLink.h"
#include "ExportHooks.h"
#include "NodeTableQueries.h"
#include "NwSDKDLLApp.h"
#include "NwSdkExports.h"
#include "RemoteExport.h"
#include "Timeout.h"

#include "AxioraHost.h"

#include <cstring>
#include <mutex>
#include <sched.h>
#include <shared_mutex>

using namespace nwsdk;

namespace {

bool badAxis(int axis) { return axis < 0 || axis >= kMaxGlobalAxes; }

// The node of a global axis from the cached table (0 when unknown).
int nodeOfAxis(int axis) {
    int ip = 0, node = 0, nodeChannel = 0, moduleIndex = 0, moduleChannel = 0;
    std::shared_lock lock(g_NodeInfoLock);
    LocalOfGlobal(g_NodeInfoTable, ChannelKind::Motion, axis, &ip, &node, &nodeChannel, &moduleIndex, &moduleChannel);
    return node;
}

// One read of the view, without a lock: an unload waits for it to end, and
// one between two of them ends the wait.
enum class Poll { Ok, Unmapped };

template <typename F>
Poll withStatus(F&& f) {
    const StatusRead status;
    if (!status.view()) return Poll::Unmapped;
    f(SharedStatusReader(status.view()));
    return Poll::Ok;
}

// The single-axis wait: the node's sync, then the axis still for over 100 ms.
// It yields between polls, and a closed daemon link or an unload ends it.
int waitDone(int axis, int isBlocking) {
    if (!g_pClientSession) return ER_NOT_LOADED;
    if (badAxis(axis)) return ER_INVALID_AXIS;
    const int node = nodeOfAxis(axis);
    uint32_t lastAliveCheck = CTimeout::Now();
    auto pump = [&] {
        if (isBlocking == 0) axHostPumpMessages(1);
    };
    // 0, or the wait's end: -20000 for a dropped link, -20003 for an unload.
    auto linkGone = [&] {
        const uint32_t now = CTimeout::Now();
        if (uint32_t(now - lastAliveCheck) < 100) return 0;
        lastAliveCheck = now;
        return DaemonLinkCheck();
    };

    // Synchronisation phase.
    bool awaitWrap = false, first = true;
    for (;;) {
        sched_yield();
        pump();
        bool reached = false;
        if (withStatus([&](const SharedStatusReader& r) {
                const uint8_t count = r.NodeSyncCount(node), target = r.NodeSyncTarget(node);
                if (first) awaitWrap = count == 255 && target == 1;
                first = false;
                // Past 255 the count comes round to 1; a wait that did not
                // look at the moment it was 1 still ends.
                reached = awaitWrap ? count != 255 : count >= target;
            }) == Poll::Unmapped)
            return ER_NOT_LOADED;
        if (reached) break;
        if (const int gone = linkGone()) return gone;
    }

    // Stability phase.
    int32_t remembered = 0;
    uint32_t lastChange = 0;
    int still = 0;
    for (;;) {
        pump();
        int16_t state = 0;
        int32_t count = 0, again = 0;
        if (withStatus([&](const SharedStatusReader& r) {
                state = r.MotionState(axis);
                count = r.CommandCount(axis);
                again = r.CommandCount(axis);
            }) == Poll::Unmapped)
            return ER_NOT_LOADED;
        still = state > 0 ? 0 : still + 1;
        if (count != remembered) {
            lastChange = CTimeout::Now();
            remembered = again;
        } else if (again == remembered && uint32_t(CTimeout::Now() - lastChange) > 100 && still > 10) {
            int16_t last = state;
            withStatus([&](const SharedStatusReader& r) { last = r.MotionState(axis); });
            return int(last);
        }
        if (const int gone = linkGone()) return gone;
        sched_yield();
    }
}

// A status read as the log sees it: entry line, loaded and axis checks, the
// read, exit line. Kept out of line, so the silent read stays small.
template <typename Items, typename Read>
[[gnu::noinline, gnu::cold]] int statusReadTraced(const char* name, bool shortShape, int axis, Items items, Read read,
                                                  bool nullOutput) {
    TraceLine(kTraceMotion, TraceEntry(name, items()));
    if (!g_pClientSession) {
        TraceLine(kTraceMotion, TraceExit(name, shortShape ? TraceArgs() : items(), ER_NOT_LOADED, false));
        return ER_NOT_LOADED;
    }
    if (badAxis(axis)) return ER_INVALID_AXIS;
    if (nullOutput) return ER_INVALID_ARGUMENT;
    // Loaded but no view: an unload came between the two looks.
    if (withStatus(read) == Poll::Unmapped) return ER_NOT_LOADED;
    TraceLine(kTraceMotion, TraceExit(name, items(), 0, false));
    return 0;
}

// One axis's read of the five status exports: its trace items and its read
// as plain functions, so that with the log silent the read is a few checks
// and the loads, with nothing built or called besides.
template <typename T>
using ItemsOf = TraceArgs (*)(int axis, int source, T* out);
template <typename T>
using ReadOf = void (*)(const SharedStatusReader&, int axis, int source, T* out);

template <typename T>
[[gnu::noinline, gnu::cold]] int axisReadTraced(const char* name, bool shortShape, int axis, int source, T* out,
                                                ItemsOf<T> items, ReadOf<T> read) {
    return statusReadTraced(
        name, shortShape, axis, [&] { return items(axis, source, out); },
        [&](const SharedStatusReader& r) { read(r, axis, source, out); }, out == nullptr);
}

template <typename T>
inline int axisRead(const char* name, bool shortShape, int axis, int source, T* out, ItemsOf<T> items,
                    ReadOf<T> read) {
    if (StatusReaderSlot* slot = StatusRead::ThreadSlot()) [[likely]] {
        const StatusRead status(slot);
        const _SHARED_STATUS* view = status.view();
        // One test for the usual case.
        if (!g_Log.Passes(kTraceMotion) && g_pClientSession && view && !badAxis(axis) && out) [[likely]] {
            read(SharedStatusReader(view), axis, source, out);
            return 0;
        }
    }
    // The traced form sorts out the others (and a read that needs a fence of
    // its own), with a read of its own.
    return axisReadTraced(name, shortShape, axis, source, out, items, read);
}

const char* const kStateTexts[16] = {"Stop", "Wait DR", "Wait STA", "Wait INSYNC", "Wait other axis", "Wait ERC",
                                     "Wait DIR", "Correcting Backlash", "Wait PA/PB", "On reverse speed",
                                     "On initial speed", "On acceleration", "On work speed", "On deceleration",
                                     "Wait INP", ""};
const char* const kStopTexts[20] = {
    "",
    "Abnormally stopped by positive soft limit",
    "Abnormally stopped by negative soft limit",
    "Abnormally stopped by comparator 3",
    "Abnormally stopped by comparator 4",
    "Abnormally stopped by comparator 5",
    "Abnormally stopped by (+) external limit",
    "Abnormally stopped by (-) external limit",
    "Abnormally stopped by alarm input signal",
    "Abnormally stopped by CSTP input signal",
    "Abnormally stopped by CEMG input signal",
    "Abnormally stopped by SD input signal",
    "Abnormally stopped by operation data error",
    "Abnormally stopped by other axis error during interpolation",
    " An overflow occurred in the PA/PB input buffer",
    "Out of range position counter during interpolation",
    "An EA/EB input error occurred (does not stop)",
    " An PA/PB input error occurred (does not stop)",
    " Abnormally stopped because slave axis has been stopped",
    " Abnormally stopped by software emergency setting",
};

int moveAndWait(const char* name, const char* valueName, int axis, double value, int isBlocking,
                int (*start)(int, double)) {
    auto items = [&] { return TraceArgs().In("Axis", axis).In(valueName, value).In("IsBlocking", isBlocking); };
    if (g_Log.Passes(kTraceMotion)) TraceLine(kTraceMotion, TraceEntry(name, items()));
    // A refused start is reported, not waited for.
    int result = start(axis, value);
    if (result == 0) result = waitDone(axis, isBlocking);
    if (g_Log.Passes(kTraceMotion)) TraceLine(kTraceMotion, TraceExit(name, items(), result, false));
    return result;
}

} // namespace


namespace nwsdk::hook {

int nwmSxIsDone(int Axis, int* IsDone) {
    return RunExport([&] {
        std::shared_lock lock(g_StatusLock);
        if (!g_pSharedStatus) return int(ER_SHARED_MEMORY_OPEN_ERROR);
        if (badAxis(Axis)) return int(ER_INVALID_AXIS);
        if (!IsDone) return int(ER_NULL_POINTER);
        *IsDone = SharedStatusReader(g_pSharedStatus).IsDone(Axis) ? 1 : 0;
        return 0;
    });
}

int nwmSxWaitDone(int Axis, int IsBlocking) {
    return RunExport([&] { return waitDone(Axis, IsBlocking); });
}

int nwmSxMove(int Axis, double Distance, int IsBlocking) {
    return RunExport([&] { return moveAndWait("nwmSxMove", "Distance", Axis, Distance, IsBlocking, nwmSxMoveStart); });
}

int nwmSxMoveTo(int Axis, double Position, int IsBlocking) {
    return RunExport([&] { return moveAndWait("nwmSxMoveTo", "Position", Axis, Position, IsBlocking, nwmSxMoveToStart); });
}

int nwmSxStop(int Axis, int IsWaitComplete, int IsBlocking) {
    return RunExport([&] {
        RemoteSpec call {"nwmSxStop", kTraceMotion, 0x10000CB, [&] {
                             return TraceArgs().In("Axis", Axis).In("IsWaitComplete", IsWaitComplete).In("IsBlocking", IsBlocking);
                         }};
        call.noLimit = IsWaitComplete != 0 || IsBlocking != 0;
        MSxStopReply data {};
        return RunRemote<MSxStopReply>(
            call, [&](void* b) { return WriteMSxStopRequest(b, Axis, IsWaitComplete, IsBlocking); }, data, {},
            [&] {
                // The wait runs after the mutex is released; its result is not the export's.
                if (IsWaitComplete == 1) waitDone(Axis, IsBlocking);
            });
    });
}

int nwmStCount_Get(int Axis, int Source, int* Count) {
    return RunExport([&] {
        return axisRead<int>(
            "nwmStCount_Get", false, Axis, Source, Count,
            [](int a, int s, int* o) { return TraceArgs().In("Axis", a).In("Source", s).Out("Count", o); },
            [](const SharedStatusReader& r, int a, int s, int* o) {
                if (unsigned(s) <= 3u) *o = r.RawCount(a, s);
            });
    });
}

int nwmStPosition_Get(int Axis, int Source, double* Position) {
    return RunExport([&] {
        return axisRead<double>(
            "nwmStPosition_Get", true, Axis, Source, Position,
            [](int a, int s, double* o) { return TraceArgs().In("Axis", a).In("Source", s).OutPlain("Position", o); },
            [](const SharedStatusReader& r, int a, int s, double* o) {
                if (unsigned(s) <= 2u) *o = r.Position(a, s);
            });
    });
}

int nwmStSpeed_Get(int Axis, int Source, double* Speed) {
    return RunExport([&] {
        return axisRead<double>(
            "nwmStSpeed_Get", true, Axis, Source, Speed,
            [](int a, int s, double* o) { return TraceArgs().In("Axis", a).In("Source", s).OutPlain("Speed", o); },
            [](const SharedStatusReader& r, int a, int s, double* o) {
                if (s == 0) *o = r.Speed(a);
                if (s == 1) *o = 0.0;
            });
    });
}

int nwmStReadMotionState(int Axis, int* MotStates) {
    return RunExport([&] {
        return axisRead<int>(
            "nwmStReadMotionState", true, Axis, 0, MotStates,
            [](int a, int, int* o) { return TraceArgs().In("Axis", a).OutPlain("MotStates", o); },
            [](const SharedStatusReader& r, int a, int, int* o) { *o = r.MotionState(a); });
    });
}

int nwmStReadMioStatuses(int Axis, int* MioStates) {
    return RunExport([&] {
        return axisRead<int>(
            "nwmStReadMioStatuses", true, Axis, 0, MioStates,
            [](int a, int, int* o) { return TraceArgs().In("Axis", a).OutPlain("MioStates", o); },
            [](const SharedStatusReader& r, int a, int, int* o) { *o = int(r.MioStatus(a)); });
    });
}

int nwmStGetMstString(int MstCode, char* Buffer, int BufferLen) {
    return RunExport([&] {
        const char* name = "nwmStGetMstString";
        const bool traced = g_Log.Passes(kTraceMotion);
        if (traced)
            g_Log.Write(kTraceMotion, "[%20s],[MstCode = %08d, Buffer = %20d, BufferLen = %08d] ++", name, MstCode,
                        int32_t(uint32_t(reinterpret_cast<uintptr_t>(Buffer))), BufferLen);
        if (!g_pClientSession) {
            if (traced) g_Log.Write(kTraceMotion, "[%20s],[ReturnValue = %08d] --", name, int(ER_NOT_LOADED));
            return int(ER_NOT_LOADED);
        }
        if (!Buffer || BufferLen <= 0) return int(ER_INVALID_ARGUMENT);
        const char* text = "";
        int code = MstCode;
        if (code < 0) {
            if (code <= -5001 && code >= -5020) text = kStopTexts[-5001 - code];
        } else {
            if (code > 15) code = 15;
            text = kStateTexts[code];
        }
        const std::size_t length = std::strlen(text);
        if (length < std::size_t(BufferLen)) {
            std::memcpy(Buffer, text, length + 1);
        } else {
            std::memcpy(Buffer, text, std::size_t(BufferLen - 1));
            Buffer[BufferLen - 1] = 0;
        }
        if (traced)
            g_Log.Write(kTraceMotion, "[%20s],[MstCode = %08d, Buffer = %20s, BufferLen = %08d, ReturnValue = %08d] --",
                        name, code, Buffer, BufferLen, 0);
        return 0;
    });
}

int nwmHomeSuccess_Get(int Axis, int* IsSuccess) {
    return RunExport([&] {
        return axisRead<int>(
            "nwmHomeSuccess_Get", false, Axis, 0, IsSuccess,
            [](int a, int, int* o) { return TraceArgs().In("Axis", a).Out("IsSuccess", o); },
            [](const SharedStatusReader& r, int a, int, int* o) { *o = r.HomeSucceeded(a) ? 1 : 0; });
    });
}

int nwmHomeIsBusy(int Axis, int* IsBusy) {
    return RunExport([&] {
        const bool traced = g_Log.Passes(kTraceMotion);
        auto items = [&] { return TraceArgs().In("Axis", Axis).Out("IsBusy", IsBusy); };
        if (traced) TraceLine(kTraceMotion, TraceEntry("nwmHomeIsBusy", items()));
        if (!g_pClientSession) return int(ER_NOT_LOADED);
        if (badAxis(Axis)) return int(ER_INVALID_AXIS);
        if (!IsBusy) return int(ER_INVALID_ARGUMENT);
        if (withStatus([&](const SharedStatusReader& r) { *IsBusy = r.IsHomeBusy(Axis) ? 1 : 0; }) == Poll::Unmapped)
            return int(ER_NOT_LOADED);
        if (traced) TraceLine(kTraceMotion, TraceExit("nwmHomeIsBusy", items(), 0, false));
        return 0;
    });
}

} // namespace nwsdk::hook
