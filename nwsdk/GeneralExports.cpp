// The general family: node searches, reset, boost, emergency, node state,
// serialisation.
#include "NwSDKDLLApp.h"
#include "NwSdkExports.h"
#include "RemoteExport.h"

#include <sched.h>
#include <sys/resource.h>

using namespace nwsdk;

namespace {

// Both search exports share this step. A nonzero IsBlocking sets noLimit, so the reply wait has no
// deadline unless a RequestLock on the thread already set one; otherwise the wait is
// GlobalResponseWait milliseconds from the call. The last step handed to RunRemote calls
// RefreshNodeTable, which gets the node records from the daemon into a scratch table and then
// copies it whole into g_NodeInfoTable.
template <typename Reply>
int search(const char* name, uint32_t id, int (*writer)(void*, int32_t, int32_t, int32_t), int RealNode, int nTimeout,
           int IsBlocking, int* FoundNodes) {
    RemoteSpec call {name, kTraceGeneral, id,
                     [&] { return TraceArgs().In("RealNode", RealNode).In("nTimeout", nTimeout).In("IsBlocking", IsBlocking); }};
    call.noLimit = IsBlocking != 0;
    Reply data {};
    return RunRemote<Reply>(
        call, [&](void* b) { return writer(b, RealNode, nTimeout, IsBlocking); }, data,
        [&](const Reply& d) {
            // A null FoundNodes is skipped. The exports pass their ReplyWord here, so it receives
            // the reply's FoundNodes count.
            if (FoundNodes) *FoundNodes = d.FoundNodes;
        },
        [] { RefreshNodeTable(); });
}

// A Windows priority class as a nice value; unknown classes change nothing.
void boostPriority(int level) {
    // Each known priority class maps to one nice value; for example, 0x8000 gives -5 and 0x100
    // gives -20. The default case returns before setpriority, so an unknown level leaves the
    // process priority as it is.
    int nice = 0;
    switch (level) {
    case 0x40: nice = 19; break;
    case 0x4000: nice = 10; break;
    case 0x20: nice = 0; break;
    case 0x8000: nice = -5; break;
    case 0x80: nice = -10; break;
    case 0x100: nice = -20; break;
    default: return;
    }
    ::setpriority(PRIO_PROCESS, 0, nice); // a refusal is ignored
    sched_yield();
}

} // namespace

NWSDK_CHECK_SIGNATURE(nwGnSearchDevice);
NWSDK_CHECK_SIGNATURE(nwGnReSearchDevice);
NWSDK_CHECK_SIGNATURE(nwGnIsSearchedDevice);
NWSDK_CHECK_SIGNATURE(nwGnUnSearchDevice);
NWSDK_CHECK_SIGNATURE(nwGnResetNode);
NWSDK_CHECK_SIGNATURE(nwGnCtrlBoost_Set);
NWSDK_CHECK_SIGNATURE(nwGnCtrlBoost_Get);
NWSDK_CHECK_SIGNATURE(nwGnEmergency_Set);
NWSDK_CHECK_SIGNATURE(nwGnEmergency_Get);
NWSDK_CHECK_SIGNATURE(nwGnNodeIsActive);
NWSDK_CHECK_SIGNATURE(nwGnBeginSerialize);
NWSDK_CHECK_SIGNATURE(nwGnEndSerialize);

extern "C" {

// The search runs as command 0x1000003 with GnSearchDeviceReply. It differs from
// nwGnReSearchDevice only in the command id, the request writer and the reply type.
int nwGnSearchDevice(int RealNode, int nTimeout, int IsBlocking, int* ReplyWord) {
    return RunExport([&] { return search<GnSearchDeviceReply>("nwGnSearchDevice", 0x1000003, WriteGnSearchDeviceRequest, RealNode, nTimeout, IsBlocking, ReplyWord); });
}

int nwGnReSearchDevice(int RealNode, int nTimeout, int IsBlocking, int* ReplyWord) {
    return RunExport([&] { return search<GnReSearchDeviceReply>("nwGnReSearchDevice", 0x1000005, WriteGnReSearchDeviceRequest, RealNode, nTimeout, IsBlocking, ReplyWord); });
}

int nwGnIsSearchedDevice(int* IsSearchedDevice) {
    return RunExport([&] {
        RemoteSpec call {"nwGnIsSearchedDevice", kTraceGeneral, 0x1000001,
                         [&] { return TraceArgs().Out("IsSearchedDevice", IsSearchedDevice); }};
        GnIsSearchedDeviceReply data {};
        return RunRemote<GnIsSearchedDeviceReply>(call, [](void* b) { return WriteGnIsSearchedDeviceRequest(b); }, data,
                                                  [&](const GnIsSearchedDeviceReply& d) {
                                                      if (IsSearchedDevice) *IsSearchedDevice = d.IsSearchedDevice;
                                                  });
    });
}

// No read step is given, so nothing from the reply reaches the caller beyond the call's result.
int nwGnUnSearchDevice() {
    return RunExport([&] {
        RemoteSpec call {"nwGnUnSearchDevice", kTraceGeneral, 0x1000007, [] { return TraceArgs(); }};
        GnUnSearchDeviceReply data {};
        return RunRemote<GnUnSearchDeviceReply>(call, [](void* b) { return WriteGnUnSearchDeviceRequest(b); }, data, {});
    });
}

int nwGnResetNode(int Node, int ResetMode) {
    return RunExport([&] {
        RemoteSpec call {"nwGnResetNode", kTraceGeneral, 0x100000B,
                         [&] { return TraceArgs().In("Node", Node).In("ResetMode", ResetMode); }};
        GnResetNodeReply data {};
        return RunRemote<GnResetNodeReply>(call, [&](void* b) { return WriteGnResetNodeRequest(b, Node, ResetMode); },
                                           data, {});
    });
}

int nwGnCtrlBoost_Set(int BoostLevel, int BoostMode) {
    return RunExport([&] {
        RemoteSpec call {"nwGnCtrlBoost_Set", kTraceGeneral, 0x1000013,
                         [&] { return TraceArgs().In("BoostLevel", BoostLevel).In("BoostMode", BoostMode); }};
        // The priority change is made locally in the check step, only for BoostMode 0 or 2. The
        // check always returns 0, so it never refuses the call, whatever the level.
        call.check = [&] {
            if (BoostMode == 0 || BoostMode == 2) boostPriority(BoostLevel);
            return 0;
        };
        GnCtrlBoostSetReply data {};
        return RunRemote<GnCtrlBoostSetReply>(
            call, [&](void* b) { return WriteGnCtrlBoostSetRequest(b, BoostLevel, BoostMode); }, data, {});
    });
}

int nwGnCtrlBoost_Get(int* BoostLevel, int* BoostMode) {
    return RunExport([&] {
        RemoteSpec call {"nwGnCtrlBoost_Get", kTraceGeneral, 0x1000015,
                         [&] { return TraceArgs().Out("BoostLevel", BoostLevel).Out("BoostMode", BoostMode); }};
        // Both pointers are checked here because the read step below writes through them with no
        // check of its own.
        call.check = [&] { return !BoostLevel || !BoostMode ? int(ER_INVALID_ARGUMENT) : 0; };
        GnCtrlBoostGetReply data {};
        return RunRemote<GnCtrlBoostGetReply>(call, [](void* b) { return WriteGnCtrlBoostGetRequest(b); }, data,
                                              [&](const GnCtrlBoostGetReply& d) {
                                                  *BoostLevel = d.BoostLevel;
                                                  *BoostMode = d.BoostMode;
                                              });
    });
}

int nwGnEmergency_Set(int NodeID, int State) {
    return RunExport([&] {
        RemoteSpec call {"nwGnEmergency_Set", kTraceGeneral, 0x100000D,
                         [&] { return TraceArgs().In("NodeID", NodeID).In("State", State); }};
        // BadNode decides which NodeIDs are refused; a refused one gives ER_INVALID_NODE_ID.
        call.check = [&] { return BadNode(NodeID) ? int(ER_INVALID_NODE_ID) : 0; };
        GnEmergencySetReply data {};
        return RunRemote<GnEmergencySetReply>(call, [&](void* b) { return WriteGnEmergencySetRequest(b, NodeID, State); },
                                              data, {});
    });
}

int nwGnEmergency_Get(int NodeID, int* State) {
    return RunExport([&] {
        // The lines show the pointer itself as State (its low 32 bits).
        RemoteSpec call {"nwGnEmergency_Get", kTraceGeneral, 0x100000F,
                         [&] { return TraceArgs().In("NodeID", NodeID).InPointer("State", State); }};
        // The node is checked before the pointer. A bad NodeID with a null State therefore gives
        // ER_INVALID_NODE_ID, not ER_INVALID_ARGUMENT.
        call.check = [&] {
            if (BadNode(NodeID)) return int(ER_INVALID_NODE_ID);
            return State ? 0 : int(ER_INVALID_ARGUMENT);
        };
        GnEmergencyGetReply data {};
        return RunRemote<GnEmergencyGetReply>(call, [&](void* b) { return WriteGnEmergencyGetRequest(b, NodeID); }, data,
                                              [&](const GnEmergencyGetReply& d) { *State = d.State; });
    });
}

// The daemon gets no request here: the answer is read from the shared status memory, with the
// entry and exit traced at kTraceNodeActive. The checks go in this order: not loaded (-20003),
// then a null IsActive or a bad NodeID (both ER_INVALID_ARGUMENT, unlike nwGnEmergency_Get), then
// an unmapped status view.
int nwGnNodeIsActive(int NodeID, int* IsActive) {
    return RunExport([&] {
        const char* name = "nwGnNodeIsActive";
        auto items = [&] { return TraceArgs().In("NodeID", NodeID).Out("IsActive", IsActive); };
        if (g_Log.Passes(kTraceNodeActive)) TraceLine(kTraceNodeActive, TraceEntry(name, items()));
        int result = 0;
        // The status view is taken before the checks and held until the function returns, so the
        // read below uses this view.
        const StatusRead status;
        if (!g_pClientSession)
            result = ER_NOT_LOADED;
        else if (!IsActive || BadNode(NodeID))
            result = ER_INVALID_ARGUMENT;
        else if (!status.view())
            result = ER_SHARED_MEMORY_OPEN_ERROR;
        else
            *IsActive = SharedStatusReader(status.view()).NodeActive(NodeID);
        if (g_Log.Passes(kTraceNodeActive)) TraceLine(kTraceNodeActive, TraceExit(name, items(), result, false));
        return result;
    });
}

// No request is sent and the result is always ER_NOT_SUPPORTED. The entry and exit lines are
// written together only when kTraceGeneral passes.
int nwGnBeginSerialize(int NodeID) {
    return RunExport([&] {
        if (g_Log.Passes(kTraceGeneral)) {
            TraceLine(kTraceGeneral, TraceEntry("nwGnBeginSerialize", TraceArgs().In("NodeID", NodeID)));
            TraceLine(kTraceGeneral, TraceExit("nwGnBeginSerialize", TraceArgs().In("NodeID", NodeID), ER_NOT_SUPPORTED, false));
        }
        return int(ER_NOT_SUPPORTED);
    });
}

// The result is always ER_NOT_SUPPORTED, as in nwGnBeginSerialize.
int nwGnEndSerialize(int NodeID) {
    return RunExport([&] {
        if (g_Log.Passes(kTraceGeneral)) {
            TraceLine(kTraceGeneral, TraceEntry("nwGnEndSerialize", TraceArgs().In("NodeID", NodeID)));
            TraceLine(kTraceGeneral, TraceExit("nwGnEndSerialize", TraceArgs().In("NodeID", NodeID), ER_NOT_SUPPORTED, false));
        }
        return int(ER_NOT_SUPPORTED);
    });
}

} // extern "C"
