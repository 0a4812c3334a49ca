// The utility family: user data and versions, sync counters and waits,
// message pumps.
#include "NwSDKDLLApp.h"
#include "NwSdkExports.h"
#include "RemoteExport.h"

#include "AxioraHost.h"

#include <cstring>

using namespace nwsdk;

namespace {

// Utility exports run each body through RunExport. Nine of them send a command: each builds a
// RemoteSpec from its name, the utility trace family, a command id and its trace items, attaches a
// check that returns a result code before anything is sent, and hands RunRemote a request writer
// and a reply copier. The reads of one int32 per node share nodeRead. The time-stamp export
// answers locally after its own loaded, node and pointer checks. The two pumps only call the
// host's message pump between trace lines. nodeCheck turns BadNode into ER_INVALID_NODE_ID and
// otherwise gives 0.
int nodeCheck(int node) { return BadNode(node) ? int(ER_INVALID_NODE_ID) : 0; }

// A read of one int32 keyed by a node.
template <typename Reply, typename Field>
int nodeRead(const char* name, uint32_t id, int (*writer)(void*, int32_t), const char* outName, int NodeID, int* out,
             Field field) {
    // The items lambda captures NodeID, out and outName by copy, unlike the by-reference captures
    // of the exports below.
    RemoteSpec call {name, kTraceUtility, id, [=] { return TraceArgs().In("NodeID", NodeID).Out(outName, out); }};
    // The first failure wins: a bad node gives ER_INVALID_NODE_ID even when out is also null, and
    // only a good node with a null out gives ER_INVALID_ARGUMENT.
    call.check = [=] {
        if (const int c = nodeCheck(NodeID)) return c;
        return out ? 0 : int(ER_INVALID_ARGUMENT);
    };
    Reply data {};
    // The copier dereferences out and takes the member that field points to, for example
    // &UtlSyncCountGetReply::pSyncCount, so it depends on the check having refused a null out.
    return RunRemote<Reply>(call, [&](void* b) { return writer(b, NodeID); }, data,
                            [&](const Reply& d) { *out = d.*field; });
}

} // namespace

NWSDK_CHECK_SIGNATURE(nwutlUserData_Set);
NWSDK_CHECK_SIGNATURE(nwutlUserData_Get);
NWSDK_CHECK_SIGNATURE(nwutlUserVersion_Set);
NWSDK_CHECK_SIGNATURE(nwutlUserVersion_Get);
NWSDK_CHECK_SIGNATURE(nwutlNodeVersion_Get);
NWSDK_CHECK_SIGNATURE(nwutlLibVersion_Get);
NWSDK_CHECK_SIGNATURE(nwutlPumpSingleMessage);
NWSDK_CHECK_SIGNATURE(nwutlPumpMultiMessage);
NWSDK_CHECK_SIGNATURE(nwutlSyncCount_Get);
NWSDK_CHECK_SIGNATURE(nwutlIOSyncCount_Get);
NWSDK_CHECK_SIGNATURE(nwutlSyncWait);
NWSDK_CHECK_SIGNATURE(nwutlTimeStamp_Get);

extern "C" {

int nwutlUserData_Set(int NodeID, int NumByte, const char* szText) {
    return RunExport([&] {
        RemoteSpec call {"nwutlUserData_Set", kTraceUtility, 0x1000163, [&] {
                             return TraceArgs().In("NodeID", NodeID).In("NumByte", NumByte).OutText("szText", szText);
                         }};
        // Only the node is checked; NumByte and szText go to the request writer exactly as the
        // caller gave them.
        call.check = [&] { return nodeCheck(NodeID); };
        UtlUserDataSetReply data {};
        return RunRemote<UtlUserDataSetReply>(
            call, [&](void* b) { return WriteUtlUserDataSetRequest(b, NodeID, NumByte, szText); }, data, {});
    });
}

int nwutlUserData_Get(int NodeID, int* NumByte, char* szText) {
    return RunExport([&] {
        RemoteSpec call {"nwutlUserData_Get", kTraceUtility, 0x1000165, [&] {
                             return TraceArgs().In("NodeID", NodeID).Out("NumByte", NumByte).OutText("szText", szText);
                         }};
        // A second, shorter item list that leaves out szText.
        call.notLoadedItems = [&] { return TraceArgs().In("NodeID", NodeID).Out("NumByte", NumByte); };
        call.check = [&] {
            if (const int c = nodeCheck(NodeID)) return c;
            // Both outputs are required, because the copier writes through both.
            return NumByte && szText ? 0 : int(ER_INVALID_ARGUMENT);
        };
        UtlUserDataGetReply data {};
        return RunRemote<UtlUserDataGetReply>(
            call, [&](void* b) { return WriteUtlUserDataGetRequest(b, NodeID); }, data,
            [&](const UtlUserDataGetReply& d) {
                *NumByte = d.NumByte;
                // The text up to its first zero, at most 32 characters, then a zero: 33 bytes.
                std::size_t n = 0;
                while (n < sizeof d.szText && d.szText[n] != 0) ++n;
                // For a reply whose text is "AB" followed by zeros, n stops at 2, so two bytes are
                // copied and szText[2] becomes the terminator. A text with no zero in the field
                // stops n at the field's size.
                std::memcpy(szText, d.szText, n);
                szText[n] = 0;
            });
    });
}

int nwutlUserVersion_Set(int NodeID, int Version) {
    return RunExport([&] {
        RemoteSpec call {"nwutlUserVersion_Set", kTraceUtility, 0x1000167,
                         [&] { return TraceArgs().In("NodeID", NodeID).In("Version", Version); }};
        call.check = [&] { return nodeCheck(NodeID); };
        UtlUserVersionSetReply data {};
        return RunRemote<UtlUserVersionSetReply>(
            call, [&](void* b) { return WriteUtlUserVersionSetRequest(b, NodeID, Version); }, data, {});
    });
}

int nwutlUserVersion_Get(int NodeID, int* pVersion) {
    return RunExport([&] {
        return nodeRead<UtlUserVersionGetReply>("nwutlUserVersion_Get", 0x1000169, WriteUtlUserVersionGetRequest,
                                                "pVersion", NodeID, pVersion, &UtlUserVersionGetReply::pVersion);
    });
}

int nwutlNodeVersion_Get(int NodeID, int* pVersion) {
    return RunExport([&] {
        return nodeRead<UtlNodeVersionGetReply>("nwutlNodeVersion_Get", 0x100016B, WriteUtlNodeVersionGetRequest,
                                                "pVersion", NodeID, pVersion, &UtlNodeVersionGetReply::pVersion);
    });
}

int nwutlLibVersion_Get(int* pVersionMS, int* pVersionLS) {
    return RunExport([&] {
        RemoteSpec call {"nwutlLibVersion_Get", kTraceUtility, 0x100016D,
                         [&] { return TraceArgs().Out("pVersionMS", pVersionMS).Out("pVersionLS", pVersionLS); }};
        // No node is involved, so only the two output pointers are checked.
        call.check = [&] { return pVersionMS && pVersionLS ? 0 : int(ER_INVALID_ARGUMENT); };
        UtlLibVersionGetReply data {};
        // The writer captures nothing, since this request carries no arguments.
        return RunRemote<UtlLibVersionGetReply>(call, [](void* b) { return WriteUtlLibVersionGetRequest(b); }, data,
                                                [&](const UtlLibVersionGetReply& d) {
                                                    *pVersionMS = d.pVersionMS;
                                                    *pVersionLS = d.pVersionLS;
                                                });
    });
}

int nwutlSyncCount_Get(int NodeID, int* pSyncCount) {
    return RunExport([&] {
        return nodeRead<UtlSyncCountGetReply>("nwutlSyncCount_Get", 0x100016F, WriteUtlSyncCountGetRequest,
                                              "pSyncCount", NodeID, pSyncCount, &UtlSyncCountGetReply::pSyncCount);
    });
}

int nwutlIOSyncCount_Get(int NodeID, int* pSyncCount) {
    return RunExport([&] {
        return nodeRead<UtlIOSyncCountGetReply>("nwutlIOSyncCount_Get", 0x1000171, WriteUtlIOSyncCountGetRequest,
                                                "pSyncCount", NodeID, pSyncCount, &UtlIOSyncCountGetReply::pSyncCount);
    });
}

int nwutlSyncWait(int NodeID, int IsBlocking) {
    return RunExport([&] {
        RemoteSpec call {"nwutlSyncWait", kTraceUtility, 0x1000173,
                         [&] { return TraceArgs().In("NodeID", NodeID).In("IsBlocking", IsBlocking); }};
        call.check = [&] { return nodeCheck(NodeID); };
        // IsBlocking is used twice: it travels in the request as the second int32 of the pair, and
        // a nonzero value also sets noLimit. This is the only export here that sets syncSleep.
        call.noLimit = IsBlocking != 0;
        call.syncSleep = true;
        UtlSyncWaitReply data {};
        return RunRemote<UtlSyncWaitReply>(call, [&](void* b) { return WriteInt32PairRequest(b, NodeID, IsBlocking); },
                                           data, {});
    });
}

int nwutlTimeStamp_Get(int NodeID, int* pTimeStamp) {
    return RunExport([&] {
        const char* name = "nwutlTimeStamp_Get";
        auto items = [&] { return TraceArgs().In("NodeID", NodeID).Out("pTimeStamp", pTimeStamp); };
        if (g_Log.Passes(kTraceUtility)) TraceLine(kTraceUtility, TraceEntry(name, items()));
        if (!g_pClientSession) {
            if (g_Log.Passes(kTraceUtility)) TraceLine(kTraceUtility, TraceExit(name, items(), ER_NOT_LOADED, false));
            return int(ER_NOT_LOADED);
        }
        // These checks run in order, so a null pointer together with a bad node reports
        // ER_INVALID_NODE_ID.
        if (BadNode(NodeID)) return int(ER_INVALID_NODE_ID);
        if (!pTimeStamp) return int(ER_INVALID_ARGUMENT);
        // No time stamp is kept: say so rather than report one that was never written.
        if (g_Log.Passes(kTraceUtility)) TraceLine(kTraceUtility, TraceExit(name, items(), ER_NOT_SUPPORTED, false));
        // pTimeStamp is never written, so the caller's value is left as it was.
        return int(ER_NOT_SUPPORTED);
    });
}

int nwutlPumpSingleMessage() {
    return RunExport([] {
        if (g_Log.Passes(kTraceUtility)) TraceLine(kTraceUtility, TraceEntry("nwutlPumpSingleMessage", TraceArgs()));
        axHostPumpMessages(0);
        if (g_Log.Passes(kTraceUtility))
            TraceLine(kTraceUtility, TraceExit("nwutlPumpSingleMessage", TraceArgs(), 0, false));
        return 0;
    });
}

int nwutlPumpMultiMessage(unsigned int nTimeout) {
    return RunExport([&] {
        auto items = [&] { return TraceArgs().In("nTimeout", uint32_t(nTimeout)); };
        if (g_Log.Passes(kTraceUtility)) TraceLine(kTraceUtility, TraceEntry("nwutlPumpMultiMessage", items()));
        // nTimeout is passed on unchanged, and this export returns 0 whatever the pump does.
        axHostPumpMessagesFor(nTimeout);
        if (g_Log.Passes(kTraceUtility)) TraceLine(kTraceUtility, TraceExit("nwutlPumpMultiMessage", items(), 0, false));
        return 0;
    });
}

} // extern "C"
