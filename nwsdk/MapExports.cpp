// The exports with a family step of their own: the home wait and move, the
// multi-axis move with its zeroed lists, the interpolation map table with its
// done test, wait and composites.
#include "DaemonLink.h"
#include "ExportHooks.h"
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

// A NodeID of 0 marks an unused slot. MapMask1 selects axes 0..31 and MapMask2 selects axes
// 32..63, one bit per axis.
struct IxMapEntry {
    int32_t NodeID = 0;
    uint32_t MapMask1 = 0;
    uint32_t MapMask2 = 0;
};

// Written and read as whole entries; never cleared.
IxMapEntry g_IxMapTable[64];
// Held only while a whole entry is copied in or out.
std::mutex g_IxMapLock;

// The index is checked before locking. The entry is copied under the lock, so a reader never sees
// half of an update. It returns false for an index outside 0..63 or a slot that was never mapped.
bool mapEntry(int mapIndex, IxMapEntry* out) {
    if (mapIndex < 0 || mapIndex > 63) return false;
    std::lock_guard lock(g_IxMapLock);
    *out = g_IxMapTable[mapIndex];
    return out->NodeID != 0;
}

// 0 with IsDone, -100 for an unknown map, -20005 while unmapped.
int ixIsDone(int mapIndex, int* isDone) {
    IxMapEntry e;
    if (!mapEntry(mapIndex, &e)) return ER_INVALID_ARGUMENT;
    // The status lock is held in shared mode while the view is read, so the pointer checked here
    // stays the one read from.
    std::shared_lock lock(g_StatusLock);
    if (!g_pSharedStatus) return ER_SHARED_MEMORY_OPEN_ERROR;
    const SharedStatusReader r(g_pSharedStatus);
    // With MapMask1 = 0x5 and MapMask2 = 0x1, axes 0, 2 and 32 are checked. The first one with a
    // nonzero motion state makes the result 0. Empty masks give done at once.
    for (int n = 0; n < 64; ++n) {
        const uint32_t mask = n < 32 ? e.MapMask1 : e.MapMask2;
        if ((mask >> (n % 32)) & 1u) {
            if (r.MotionState(n) != 0) {
                *isDone = 0;
                return 0;
            }
        }
    }
    *isDone = 1;
    return 0;
}

// Polls with no timeout of its own. It ends when the map is done, on an error, or when
// DaemonLinkCheck reports a failure.
int ixWaitDone(int mapIndex, int isBlocking) {
    uint32_t lastCheck = CTimeout::Now();
    bool waited = false;
    for (;;) {
        int done = 0;
        const int r = ixIsDone(mapIndex, &done);
        // A view that goes while the wait runs went with an unload.
        if (r == ER_SHARED_MEMORY_OPEN_ERROR && waited) return ER_NOT_LOADED;
        if (r != 0) return r;
        // Only the first call may return the shared-memory error as it is. Any later one is turned
        // into ER_NOT_LOADED.
        waited = true;
        if (done) return 0;
        // In non-blocking mode the host's messages are pumped on every pass.
        if (isBlocking == 0) axHostPumpMessages(1);
        const uint32_t now = CTimeout::Now();
        // The unsigned difference survives a wrapped tick counter. lastCheck 0xFFFFFFF0 and now
        // 0x60 give 0x70 = 112, which triggers a check.
        if (uint32_t(now - lastCheck) >= 100) {
            lastCheck = now;
            if (const int gone = DaemonLinkCheck()) return gone;
        }
        // Gives up the processor between polls; the loop itself never sleeps.
        sched_yield();
    }
}

// A composite's own lines around its start and wait.
template <typename Start>
int composite(const char* name, bool traced, const std::function<TraceArgs()>& items, Start&& start,
              const std::function<int()>& wait, bool waitOnlyAfterSuccess) {
    // Lines are written only when the caller asks and the level passes. The argument list is built
    // only then.
    const bool lines = traced && g_Log.Passes(kTraceMotion);
    if (lines) TraceLine(kTraceMotion, TraceEntry(name, items()));
    const int started = start();
    int result = started;
    if (started == 0) {
        const int waited = wait();
        // With waitOnlyAfterSuccess the start's 0 is returned even when the wait fails. Otherwise
        // the wait's result is returned: a wait ending in ER_NOT_LOADED gives 0 for nwmIxLine but
        // ER_NOT_LOADED for nwmIxArcA.
        if (!waitOnlyAfterSuccess) result = waited;
    }
    if (lines) TraceLine(kTraceMotion, TraceExit(name, items(), result, false));
    return result;
}

} // namespace


namespace nwsdk::hook {

// Puts this export's own entry and exit lines around the result of nwmSxWaitDone.
int nwmHomeWaitDone(int Axis, int IsBlocking) {
    return RunExport([&] {
        auto items = [&] { return TraceArgs().In("Axis", Axis).In("IsBlocking", IsBlocking); };
        if (g_Log.Passes(kTraceMotion)) TraceLine(kTraceMotion, TraceEntry("nwmHomeWaitDone", items()));
        const int result = nwmSxWaitDone(Axis, IsBlocking);
        if (g_Log.Passes(kTraceMotion)) TraceLine(kTraceMotion, TraceExit("nwmHomeWaitDone", items(), result, false));
        return result;
    });
}

int nwmHomeMove(int Axis, int IsBlocking) {
    return RunExport([&] {
        // A refused start is reported, not waited for.
        const int started = nwmHomeMoveStart(Axis);
        // Only the calls made here write lines; this export has none of its own.
        return started != 0 ? started : nwmHomeWaitDone(Axis, IsBlocking);
    });
}

int nwmMxMove(int NumAxes, const int* AxisList, const double* DistList, int IsBlocking) {
    return RunExport([&] {
        RemoteSpec call {"nwmMxMove", kTraceMotion, 0x10000E1, [&] {
                             return TraceArgs().In("NumAxes", NumAxes).List("AxisList", AxisList).List("DistList", DistList)
                                 .In("IsBlocking", IsBlocking);
                         }};
        // A count above kListElements is refused. A zero or negative count passes with null lists
        // and sends all-zero lists.
        call.check = [&] {
            if (NumAxes > kListElements) return int(ER_INVALID_ARGUMENT);
            return (NumAxes > 0 && (!AxisList || !DistList)) ? int(ER_INVALID_ARGUMENT) : 0;
        };
        call.noLimit = IsBlocking != 0;
        MMxMoveReply data {};
        return RunRemote<MMxMoveReply>(
            call,
            [&](void* b) {
                // Own copies, made after the checks: the first NumAxes entries, zero everywhere else.
                int32_t axes[kListElements] = {};
                double dists[kListElements] = {};
                // Both bounds apply. NumAxes 3 copies entries 0..2 and leaves the rest zero.
                for (int i = 0; i < NumAxes && i < kListElements; ++i) {
                    axes[i] = AxisList[i];
                    dists[i] = DistList[i];
                }
                return WriteMMxMoveRequest(b, NumAxes, axes, dists, IsBlocking);
            },
            data, {});
    });
}

// Masks are stored as the unsigned bits of the signed arguments, so -1 maps all 32 axes of its
// word.
int nwmIxMapAxes(int MapIndex, int NodeID, int MapMask1, int MapMask2) {
    return RunExport([&] {
        auto items = [&] {
            return TraceArgs().In("MapIndex", MapIndex).In("NodeID", NodeID).In("MapMask1", MapMask1).In("MapMask2", MapMask2);
        };
        RemoteSpec call {"nwmIxMapAxes", kTraceMotion, 0x10000F3, items};
        call.check = [&] {
            // The node is checked before the map index. Only a bad index writes its own exit line
            // here.
            if (NodeID < 1 || NodeID > 254) return int(ER_INVALID_NODE_ID);
            if (MapIndex < 0 || MapIndex > 63) {
                if (g_Log.Passes(kTraceMotion))
                    TraceLine(kTraceMotion, TraceExit("nwmIxMapAxes", items(), ER_INVALID_MAP_INDEX, false));
                return int(ER_INVALID_MAP_INDEX);
            }
            return 0;
        };
        MIxMapAxesReply data {};
        return RunRemote<MIxMapAxesReply>(
            call, [&](void* b) { return WriteMIxMapAxesRequest(b, MapIndex, NodeID, MapMask1, MapMask2); }, data, {},
            [&] {
                // The last callback records the mapping as a whole entry under the table lock;
                // ixIsDone reads it from there.
                std::lock_guard lock(g_IxMapLock);
                g_IxMapTable[MapIndex] = {NodeID, uint32_t(MapMask1), uint32_t(MapMask2)};
            });
    });
}

int nwmIxIsDone(int MapIndex, int* IsDone) {
    return RunExport([&] {
        // Checked here because ixIsDone writes through the pointer without testing it.
        if (!IsDone) return int(ER_INVALID_ARGUMENT);
        return ixIsDone(MapIndex, IsDone);
    });
}

int nwmIxWaitDone(int MapIndex, int IsBlocking) {
    return RunExport([&] { return ixWaitDone(MapIndex, IsBlocking); });
}

// Ignores its arguments and returns 0 without waiting.
int nwmIxWaitDone_Line(int, int, int, int) { return 0; }

// Starts the line and waits only if the start returned 0. The start's result is returned even when
// the wait fails.
int nwmIxLine(int MapIndex, const double* DistList, int IsBlocking) {
    return RunExport([&] {
        return composite(
            "nwmIxLine", true,
            [&] { return TraceArgs().In("MapIndex", MapIndex).List("DistList", DistList).In("IsBlocking", IsBlocking); },
            [&] { return nwmIxLineStart(MapIndex, DistList); }, [&] { return ixWaitDone(MapIndex, IsBlocking); }, true);
    });
}

int nwmIxLineTo(int MapIndex, const double* PosList, int IsBlocking) {
    return RunExport([&] {
        return composite(
            "nwmIxLineTo", true,
            [&] { return TraceArgs().In("MapIndex", MapIndex).List("PosList", PosList).In("IsBlocking", IsBlocking); },
            [&] { return nwmIxLineToStart(MapIndex, PosList); }, [&] { return ixWaitDone(MapIndex, IsBlocking); }, true);
    });
}

// The arc composites return the wait's result once the start succeeds.
#define NWSDK_ARC_A_(Name, Start, X, Y)                                                                              \
    int Name(int MapIndex, double X, double Y, double EndAngle, int IsBlocking) {                                    \
        return RunExport([&] {                                                                                       \
            return composite(                                                                                        \
                #Name, true,                                                                                         \
                [&] {                                                                                                \
                    return TraceArgs().In("MapIndex", MapIndex).In(#X, X).In(#Y, Y).In("EndAngle", EndAngle)         \
                        .In("IsBlocking", IsBlocking);                                                               \
                },                                                                                                   \
                [&] { return Start(MapIndex, X, Y, EndAngle); }, [&] { return ixWaitDone(MapIndex, IsBlocking); }, false); \
        });                                                                                                          \
    }
// The two expansions differ only in the names under which the centre arguments appear in the
// trace.
NWSDK_ARC_A_(nwmIxArcA, nwmIxArcAStart, XCentOffset, YCentOffset)
NWSDK_ARC_A_(nwmIxArcATo, nwmIxArcAToStart, XCent, YCent)
#undef NWSDK_ARC_A_

#define NWSDK_ARC_P_(Name, Start, X, Y)                                                                              \
    int Name(int MapIndex, double X, double Y, double XEndPointDist, double YEndPointDist, int Direction, int IsBlocking) { \
        return RunExport([&] {                                                                                       \
            return composite(                                                                                        \
                #Name, true,                                                                                         \
                [&] {                                                                                                \
                    return TraceArgs().In("MapIndex", MapIndex).In(#X, X).In(#Y, Y).In("XEndPointDist", XEndPointDist) \
                        .In("YEndPointDist", YEndPointDist).In("Direction", Direction).In("IsBlocking", IsBlocking); \
                },                                                                                                   \
                [&] { return Start(MapIndex, X, Y, XEndPointDist, YEndPointDist, Direction); },                      \
                [&] { return ixWaitDone(MapIndex, IsBlocking); }, false);                                            \
        });                                                                                                          \
    }
NWSDK_ARC_P_(nwmIxArcP, nwmIxArcPStart, XCentOffset, YCentOffset)
NWSDK_ARC_P_(nwmIxArcPTo, nwmIxArcPToStart, XCent, YCent)
#undef NWSDK_ARC_P_

#define NWSDK_ARC_3P_(Name, Start, Traced)                                                                           \
    int Name(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking) {         \
        return RunExport([&] {                                                                                       \
            return composite(                                                                                        \
                #Name, Traced,                                                                                       \
                [&] {                                                                                                \
                    return TraceArgs().In("MapIndex", MapIndex).In("P2X", P2X).In("P2Y", P2Y).In("P3X", P3X)          \
                        .In("P3Y", P3Y).In("EndAngle", EndAngle).In("IsBlocking", IsBlocking);                       \
                },                                                                                                   \
                [&] { return Start(MapIndex, P2X, P2Y, P3X, P3Y, EndAngle); },                                       \
                [&] { return ixWaitDone(MapIndex, IsBlocking); }, false);                                            \
        });                                                                                                          \
    }
NWSDK_ARC_3P_(nwmIxArc3P, nwmIxArc3PStart, true)
NWSDK_ARC_3P_(nwmIxArc3PTo, nwmIxArc3PToStart, false)
#undef NWSDK_ARC_3P_

} // namespace nwsdk::hook
