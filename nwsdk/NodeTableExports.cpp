// The node-table exports: counts and channel numbering answered from the
// cached table, without a request and without trace lines.
#include "NodeTableQueries.h"
#include "NwSDKDLLApp.h"
#include "NwSdkExports.h"

#include <mutex>
#include <shared_mutex>

using namespace nwsdk;

namespace {

// Runs f on the cached table under a shared lock on g_NodeInfoLock, so a refresh that takes the
// lock exclusively never changes the table mid-query. The body runs inside RunExport, so an
// exception becomes the result -100. The cast hands f a const reference, so a query cannot write
// the table.
template <typename F>
int query(F&& f) {
    return RunExport([&] {
        std::shared_lock lock(g_NodeInfoLock);
        return f(static_cast<const _NODE_INFO_TABLE&>(g_NodeInfoTable));
    });
}

// A null out is rejected with kInvalidArgument before the lock is taken. Otherwise the total for
// the kind is stored and the result is 0.
int total(ChannelKind kind, int* out) {
    if (!out) return kInvalidArgument;
    return query([&](const _NODE_INFO_TABLE& t) {
        *out = TotalChannels(t, kind);
        return 0;
    });
}

// Valid node ids are 1 through 254: 0 and 255 both count as bad.
bool badNode(int node) { return node < 1 || node > 254; }

// The node id and the out pointer are checked before the lock, so a bad call returns
// kInvalidArgument without touching the table.
int modules(ChannelKind kind, int node, int* out) {
    if (badNode(node) || !out) return kInvalidArgument;
    return query([&](const _NODE_INFO_TABLE& t) {
        *out = ModuleCount(t, kind, node);
        return 0;
    });
}

// Only the node and the out pointer are checked here; moduleIndex goes to ChannelCount as it
// stands.
int channels(ChannelKind kind, int node, int moduleIndex, int* out) {
    if (badNode(node) || !out) return kInvalidArgument;
    return query([&](const _NODE_INFO_TABLE& t) {
        *out = ChannelCount(t, kind, node, moduleIndex);
        return 0;
    });
}

// No arguments are checked here. Every pointer and range is left to LocalOfGlobal, and its return
// value becomes the export's result.
int local(ChannelKind kind, int global, int* ip, int* node, int* nodeChannel, int* moduleIndex, int* moduleChannel) {
    return query([&](const _NODE_INFO_TABLE& t) {
        return LocalOfGlobal(t, kind, global, ip, node, nodeChannel, moduleIndex, moduleChannel);
    });
}

// Like local, all checking is left to GlobalOfLocal, and its return value is passed through.
int global(ChannelKind kind, int node, int moduleIndex, int moduleChannel, int* out) {
    return query([&](const _NODE_INFO_TABLE& t) { return GlobalOfLocal(t, kind, node, moduleIndex, moduleChannel, out); });
}

} // namespace

extern "C" {

// Same frame as total: a null pointer gives kInvalidArgument, otherwise 0 with the node count
// stored.
int nwGnTotalNode(int* NodeCount) {
    if (!NodeCount) return kInvalidArgument;
    return query([&](const _NODE_INFO_TABLE& t) {
        *NodeCount = TotalNodes(t);
        return 0;
    });
}

// Each use defines five exports for one kind and checks each against its header row. For example,
// (DIO, Dio, DIO, Dio) yields nwGnTotalDIOChannel, nwGnModuleCount_Dio, nwGnChannelCount_Dio,
// nwGnLocalDIO_Get and nwGnGlobalDIO_Get.
#define NWSDK_KIND_EXPORTS_(TotalName, Suffix, LocalGlobal, Kind)                                                     \
    int nwGnTotal##TotalName##Channel(int* out) { return total(ChannelKind::Kind, out); }                             \
    int nwGnModuleCount_##Suffix(int NodeID, int* ModuleCount) { return modules(ChannelKind::Kind, NodeID, ModuleCount); } \
    int nwGnChannelCount_##Suffix(int NodeID, int ModuleIndex, int* ChannelCount) {                                   \
        return channels(ChannelKind::Kind, NodeID, ModuleIndex, ChannelCount);                                        \
    }                                                                                                                  \
    int nwGnLocal##LocalGlobal##_Get(int Global, int* NodeIpAddress, int* NodeID, int* NodeChannel, int* ModuleIndex, \
                                     int* ModuleChannel) {                                                            \
        return local(ChannelKind::Kind, Global, NodeIpAddress, NodeID, NodeChannel, ModuleIndex, ModuleChannel);      \
    }                                                                                                                  \
    int nwGnGlobal##LocalGlobal##_Get(int NodeID, int ModuleIndex, int ModuleChannel, int* Global) {                  \
        return global(ChannelKind::Kind, NodeID, ModuleIndex, ModuleChannel, Global);                                 \
    }                                                                                                                  \
    NWSDK_CHECK_SIGNATURE(nwGnTotal##TotalName##Channel);                                                             \
    NWSDK_CHECK_SIGNATURE(nwGnModuleCount_##Suffix);                                                                  \
    NWSDK_CHECK_SIGNATURE(nwGnChannelCount_##Suffix);                                                                 \
    NWSDK_CHECK_SIGNATURE(nwGnLocal##LocalGlobal##_Get);                                                              \
    NWSDK_CHECK_SIGNATURE(nwGnGlobal##LocalGlobal##_Get);

// The three name parts can differ by kind. The motion row gives nwGnTotalMotionChannel and
// nwGnModuleCount_Motion, but nwGnLocalAxis_Get and nwGnGlobalAxis_Get.
NWSDK_KIND_EXPORTS_(Motion, Motion, Axis, Motion)
NWSDK_KIND_EXPORTS_(DIO, Dio, DIO, Dio)
NWSDK_KIND_EXPORTS_(AI, Ai, AI, Ai)
NWSDK_KIND_EXPORTS_(AO, Ao, AO, Ao)
NWSDK_KIND_EXPORTS_(MDIO, Mdio, MDIO, Mdio)
NWSDK_KIND_EXPORTS_(CNT, Cnt, CNT, Cnt)
#undef NWSDK_KIND_EXPORTS_

} // extern "C"

// The macro's checks cover only the kind exports, so the node count export is tied to its row
// here.
NWSDK_CHECK_SIGNATURE(nwGnTotalNode);
