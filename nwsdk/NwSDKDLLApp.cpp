#include "NwSDKDLLApp.h"

#include "AxioraHost.h"

#include <cstring>
#include <mutex>
#include <string>

namespace nwsdk {

_NODE_INFO_TABLE g_NodeInfoTable;
std::shared_mutex g_NodeInfoLock;
std::shared_mutex g_StatusLock;
_SHARED_STATUS* g_pSharedStatus = nullptr;
CNwSDKDLLApp theApp;

CNwSDKDLLApp::CNwSDKDLLApp() { std::memset(&g_NodeInfoTable, 0, sizeof g_NodeInfoTable); }

CNwSDKDLLApp::~CNwSDKDLLApp() = default;

int CNwSDKDLLApp::MapSharedStatus() {
    if (SharedStatusMapped == 1) return 0;
    const std::string name = nwos::IpcName(kSharedStatusName);
    std::string why;
    const nwos::ShmOpen r = mapping_.OpenOrCreate(name, kSharedStatusSize, &why);
    if (r == nwos::ShmOpen::Opened || r == nwos::ShmOpen::Created) {
        std::unique_lock lock(g_StatusLock);
        g_pSharedStatus = static_cast<_SHARED_STATUS*>(mapping_.Data());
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
        mapping_.Unmap();
        g_pSharedStatus = nullptr;
        SharedStatusMapped = 0;
    }
    return 1;
}

} // namespace nwsdk
