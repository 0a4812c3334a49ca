#pragma once
// The library's application object and the process-wide state it owns.
#include "NodeInfo.h"
#include "NwOs.h"
#include "SharedStatus.h"

#include <atomic>
#include <shared_mutex>

namespace nwsdk {

constexpr const char* kSharedStatusName = "_QNSDK_SHARED_MEMORY_";

class CNwSDKDLLApp {
public:
    CNwSDKDLLApp();
    virtual ~CNwSDKDLLApp();

    // 1 unless already mapped (0); the caller tests SharedStatusMapped.
    int MapSharedStatus();
    int UnmapSharedStatus();

    int SharedStatusMapped = 0;

private:
    nwos::SharedMemory mapping_;
    void* parked_ = nullptr; // zero pages where an unmapped view was
};

extern CNwSDKDLLApp theApp;
// The status view while mapped, else null.
extern _SHARED_STATUS* g_pSharedStatus;
extern _NODE_INFO_TABLE g_NodeInfoTable;
// Queries read the table under this lock; a refresh publishes a whole new
// table under it exclusively.
extern std::shared_mutex g_NodeInfoLock;
// Readers of the status view hold this shared; unmapping takes it
// exclusively, so no reader is left on unmapped memory.
extern std::shared_mutex g_StatusLock;
// The same view for readers that take no lock (status reads and waits). An
// unmap parks zero pages at its address instead of unmapping it, so such a
// reader racing an unload reads zeros, never unmapped memory; the next map
// takes the parked address again.
extern std::atomic<_SHARED_STATUS*> g_StatusView;

} // namespace nwsdk
