#include "NwSDKDLLApp.h"

#include "AxioraHost.h"

#include <cstring>
#include <sys/mman.h>
#include <mutex>
#include <string>

namespace nwsdk {

_NODE_INFO_TABLE g_NodeInfoTable;
std::shared_mutex g_NodeInfoLock;
std::shared_mutex g_StatusLock;
_SHARED_STATUS* g_pSharedStatus = nullptr;
std::atomic<_SHARED_STATUS*> g_StatusView{nullptr};
CNwSDKDLLApp theApp;

CNwSDKDLLApp::CNwSDKDLLApp() { std::memset(&g_NodeInfoTable, 0, sizeof g_NodeInfoTable); }

CNwSDKDLLApp::~CNwSDKDLLApp() {
    if (parked_) munmap(parked_, kSharedStatusSize); // the library goes: no reader is left
}

int CNwSDKDLLApp::MapSharedStatus() {
    if (SharedStatusMapped == 1) return 0;
    const std::string name = nwos::IpcName(kSharedStatusName);
    std::string why;
    const nwos::ShmOpen r = mapping_.OpenOrCreate(name, kSharedStatusSize, &why, parked_);
    if (r == nwos::ShmOpen::Opened || r == nwos::ShmOpen::Created) {
        std::unique_lock lock(g_StatusLock);
        parked_ = nullptr;
        g_pSharedStatus = static_cast<_SHARED_STATUS*>(mapping_.Data());
        g_StatusView.store(g_pSharedStatus, std::memory_order_release);
        SharedStatusMapped = 1;
    } else {
        const std::string text = "[nwSDKDLL] shared status area " + name + " not mapped: " + why + "\n";
        axHostDebugOutput(text.c_str());
    }
    return 1;
}

int CNwSDKDLLApp::UnmapSharedStatus() {
    std::unique_lock lock(g_StatusLock);
    if (g_pSharedStatus) {
        g_StatusView.store(nullptr, std::memory_order_seq_cst);
        void* view = mapping_.Detach();
        // Zero pages in its place: a reader without the lock may still hold the address.
        mmap(view, kSharedStatusSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        parked_ = view;
        g_pSharedStatus = nullptr;
        SharedStatusMapped = 0;
    }
    return 1;
}

} // namespace nwsdk
