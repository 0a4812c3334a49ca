#pragma once
// The link to nwSDKDaemon: its process-wide state, the load and unload, and
// the one request/reply transaction every remote export runs.
#include "ClientSession.h"
#include "CommandCodecs.h"
#include "Log.h"
#include "NodeInfo.h"
#include "NwOs.h"
#include "ResultCodes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <chrono>
#include <string>

namespace nwsdk {

struct DaemonConfig {
    int IsGlobalBlocking = 0;
    int GlobalResponseWait = 0; // ms
};

// The loaded link's session; null while not loaded (the loaded check).
extern std::atomic<CNWIOClientSession*> g_pClientSession;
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
// -20002. The response wait bounds the whole call, the wait for the request
// mutex included (10060 past it). noLimit: the request asks the daemon to
// wait, so the reply may take as long as it needs. A call that an unload cuts
// short returns -20003, as every call after it does.
int DaemonTransaction(uint32_t commandId, const std::function<int(void*)>& write,
                      const std::function<void(const void*)>& read, bool noLimit = false, bool syncSleep = false);

// Holds the request mutex around more than one transaction (manual packets),
// within one response wait shared with the transactions it holds it for.
class RequestLock {
public:
    RequestLock();
    ~RequestLock();
    RequestLock(const RequestLock&) = delete;
    RequestLock& operator=(const RequestLock&) = delete;
    // 0 while held, else the call's result (-20003, 10060, -20015).
    int Result() const { return result_; }

private:
    void* link_ = nullptr;
    int result_ = 0;
    std::optional<std::chrono::steady_clock::time_point> savedDeadline_;
};

// A non-consuming look at the daemon connection, for waits to ask now and
// then: 0 while open, -20000 once the daemon dropped it, -20003 once the
// library unloads.
int DaemonLinkCheck();

// Refreshes g_NodeInfoTable from the daemon (a scratch copy published whole).
int RefreshNodeTable();

} // namespace nwsdk
