#pragma once
// The link to nwSDKDaemon: its process-wide state, the load and unload, and
// the one request/reply transaction every remote export runs.
#include "ClientSession.h"
#include "CommandCodecs.h"
#include "Log.h"
#include "NodeInfo.h"
#include "NwOs.h"
#include "ResultCodes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace nwsdk {

struct DaemonConfig {
    int IsGlobalBlocking = 0;
    int GlobalResponseWait = 0; // ms
};

extern CNWIOClientSession* g_pClientSession;
extern int g_DaemonSocket;
extern DaemonConfig g_Config;

constexpr uint16_t kDefaultDaemonPort = 11550;
constexpr const char* kDaemonProcessName = "nwSDKDaemon.exe";
constexpr const char* kDaemonEventName = "DAEMON_ACTIVE_EVENT";
constexpr const char* kRequestMutexName = "_NWSDK_MUTEX_";

// The 52-byte fixed file-version record.
struct FixedFileVersion {
    uint32_t Signature, StrucVersion, FileVersionMS, FileVersionLS, ProductVersionMS, ProductVersionLS;
    uint32_t FileFlagsMask, FileFlags, FileOS, FileType, FileSubtype, FileDateMS, FileDateLS;
};
static_assert(sizeof(FixedFileVersion) == 52);

int IsDaemonRunning();
int GetProcessImageName(int processId, char* name);
int GetModuleFileVersion(const char* fileName, FixedFileVersion* info);

// One transaction: the request written by `write` into the 1024-byte payload
// buffer (its length returned), framed, sent, and one whole reply frame read
// and handed to `read`. 0 when a reply was accepted, else -20015, -20000, a
// Windows Sockets number (10060: no reply within the response wait) or
// -20002. noLimit: the request asks the daemon to wait, so the reply may take
// as long as it needs.
int DaemonTransaction(uint32_t commandId, const std::function<int(void*)>& write,
                      const std::function<void(const void*)>& read, bool noLimit = false, bool syncSleep = false);

// Holds the request mutex around more than one transaction (manual packets).
class RequestLock {
public:
    RequestLock();
    ~RequestLock();
    bool Held() const { return held_; }

private:
    bool held_;
};

// Whether the daemon connection is still open (a non-consuming look at the
// socket); waits ask it now and then so a vanished daemon ends them.
bool DaemonLinkAlive();

// Refreshes g_NodeInfoTable from the daemon (a scratch copy published whole).
int RefreshNodeTable();

} // namespace nwsdk
