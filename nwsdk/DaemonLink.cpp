#include "DaemonLink.h"
#include "ExportHooks.h"

#include "NwSDKDLLApp.h"
#include "NwSdkExports.h"
#include "NwSdkVersion.h"
#include "NwSocket.h"
#include "PacketSession.h"

#include "AxioraHost.h"

#include <cerrno>
#include <cstdarg>
#include <sys/socket.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <poll.h>
#include <shared_mutex>
#include <thread>
#include <unistd.h>

namespace nwsdk {

CNWIOClientSession* g_pClientSession = nullptr;
int g_DaemonSocket = nwos::kNoSocket;
DaemonConfig g_Config;

namespace {

nwos::NamedMutex g_RequestMutex;
// Guards the socket number against a look from a waiting thread while the
// link closes or replaces it.
std::mutex g_SocketGuard;

void closeSocket() {
    std::lock_guard guard(g_SocketGuard);
    nwos::CloseSocket(g_DaemonSocket);
}

// What the link keeps between transactions, touched only under the request mutex.
struct LinkState {
    uint8_t rx[2 * kMaxFrameSize] = {};
    int rxLength = 0;
    int owed = 0;          // replies owed to attempts that gave up waiting
    int expiredInRow = 0;  // waits in a row that expired
    bool broken = false;   // dropped by the daemon or closed after two expired waits
};
LinkState g_Link;

constexpr int kAttempts = 4;
constexpr int kReadTimedOut = 1 << 30;

void debugText(const char* format, ...) __attribute__((format(printf, 1, 2)));
void debugText(const char* format, ...) {
    char b[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(b, sizeof b, format, ap);
    va_end(ap);
    axHostDebugOutput(b);
}

uint16_t daemonPort() {
    const char* v = std::getenv("AXIORA_NWSDK_PORT");
    if (!v || !*v) return kDefaultDaemonPort;
    char* end = nullptr;
    const long p = std::strtol(v, &end, 10);
    return (end && *end == 0 && p > 0 && p < 65536) ? uint16_t(p) : kDefaultDaemonPort;
}

int responseWait() {
    const char* v = std::getenv("AXIORA_NWSDK_RESPONSE_WAIT_MS");
    if (!v || !*v) return 10000;
    char* end = nullptr;
    const long ms = std::strtol(v, &end, 10);
    return (end && *end == 0 && ms > 0 && ms <= 10000) ? int(ms) : 10000;
}

void closeLink() {
    closeSocket();
    g_Link = LinkState();
    g_Link.broken = true;
}

int socketError(long r) { return r == 0 ? ER_SOCKET_CLOSED : nwos::WsaError(int(-r)); }

int sendAll(const uint8_t* data, int length) {
    int sent = 0;
    while (sent < length) {
        const long r = nwos::SendBytes(g_DaemonSocket, data + sent, std::size_t(length - sent));
        if (r <= 0) return socketError(r);
        sent += int(r);
    }
    return 0;
}

// Drops what arrived and what is waiting now.
void drain() {
    g_Link.rxLength = 0;
    uint8_t junk[kMaxFrameSize];
    while (::recv(g_DaemonSocket, junk, sizeof junk, MSG_DONTWAIT) > 0) {
    }
}

// One whole frame from the link: 1 taken, 0 refused for its length (the
// bytes are drained), kReadTimedOut, or a failure code.
// A reply over loopback mostly comes within tens of microseconds; the read
// stays awake that long (never past its limit) before sleeping in poll, as
// a sleep and wake-up costs as much again. Only while a request is out.
constexpr auto kReplySpin = std::chrono::microseconds(50);

int readFrame(uint8_t* frame, int* length, int waitMs) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(waitMs);
    const auto spinEnd = waitMs >= 0 ? std::min(start + kReplySpin, deadline) : start + kReplySpin;
    for (;;) {
        if (g_Link.rxLength >= 4) {
            const uint32_t total = ReadFrameHeader(g_Link.rx).TotalLength;
            if (total < uint32_t(kFrameHeaderSize) || total > uint32_t(kMaxFrameSize)) {
                drain();
                return 0;
            }
            if (uint32_t(g_Link.rxLength) >= total) {
                std::memcpy(frame, g_Link.rx, total);
                std::memmove(g_Link.rx, g_Link.rx + total, std::size_t(g_Link.rxLength) - total);
                g_Link.rxLength -= int(total);
                *length = int(total);
                return 1;
            }
        }
        if (std::chrono::steady_clock::now() < spinEnd) {
            const long r = ::recv(g_DaemonSocket, g_Link.rx + g_Link.rxLength,
                                  sizeof g_Link.rx - std::size_t(g_Link.rxLength), MSG_DONTWAIT);
            if (r > 0) g_Link.rxLength += int(r);
            else if (r == 0) return socketError(0);
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return nwos::WsaError(errno);
            continue;
        }
        int timeout = -1;
        if (waitMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) return kReadTimedOut;
            timeout = int(left);
        }
        pollfd p {g_DaemonSocket, POLLIN, 0};
        const int pr = ::poll(&p, 1, timeout);
        if (pr < 0 && errno == EINTR) continue;
        if (pr < 0) return nwos::WsaError(errno);
        if (pr == 0) return kReadTimedOut;
        const long r = nwos::RecvBytes(g_DaemonSocket, g_Link.rx + g_Link.rxLength,
                                       sizeof g_Link.rx - std::size_t(g_Link.rxLength));
        if (r <= 0) return socketError(r);
        g_Link.rxLength += int(r);
    }
}

// The request mutex, unlocked on every way out.
struct MutexHold {
    bool held = g_RequestMutex.Lock();
    ~MutexHold() {
        if (held) g_RequestMutex.Unlock();
    }
};

void readProcFile(int pid, char* name) {
    const std::string n = nwos::ProcessImageName(pid);
    std::snprintf(name, 260, "%s", n.c_str());
}

} // namespace

int IsDaemonRunning() { return nwos::ProcessRunning(kDaemonProcessName, nwos::IpcSuffix()) ? 1 : 0; }

int GetProcessImageName(int processId, char* name) {
    if (!name || nwos::ProcessImageName(processId).empty()) return 0;
    readProcFile(processId, name);
    return 1;
}

int GetModuleFileVersion(const char* fileName, FixedFileVersion* info) {
    if (!fileName || !info) return 0;
    std::memset(info, 0, sizeof *info);
    info->Signature = 0xFEEF04BD;
    info->StrucVersion = 0x00010000;
    info->FileVersionMS = info->ProductVersionMS = (uint32_t(NWSDK_VERSION_MAJOR) << 16) | NWSDK_VERSION_MINOR;
    info->FileVersionLS = info->ProductVersionLS = (uint32_t(NWSDK_VERSION_PATCH) << 16) | NWSDK_VERSION_BUILD;
    info->FileOS = 0x40004;
    info->FileType = 2; // a library
    return 1;
}

int DaemonTransaction(uint32_t commandId, const std::function<int(void*)>& write,
                      const std::function<void(const void*)>& read, bool noLimit, bool syncSleep) {
    MutexHold hold;
    if (!hold.held) return ER_MUTEX_WAIT_ERROR;
    if (g_Link.broken || g_DaemonSocket < 0) return ER_SOCKET_CLOSED;
    const int wait = noLimit ? -1 : g_Config.GlobalResponseWait;
    uint8_t request[kMaxFrameSize], frame[kMaxFrameSize], received[kMaxFrameSize], reply[kMaxFrameSize];
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::memset(request, 0, sizeof request);
        std::memset(frame, 0, sizeof frame);
        std::memset(received, 0, sizeof received);
        std::memset(reply, 0, sizeof reply);
        if (syncSleep) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int length = write(request);
        uint32_t frameLength = 0;
        g_pClientSession->MakeFrame(commandId, request, uint32_t(length), frame, &frameLength);
        if (frameLength == 0) return ER_SOCKET_CLOSED; // too long for one frame: nothing sent
        if (const int r = sendAll(frame, int(frameLength)); r != 0) {
            closeLink();
            return r;
        }
        // Replies owed to earlier attempts come first: read them away whole.
        int got = 0, r = 0;
        while (g_Link.owed > 0) {
            r = readFrame(received, &got, wait);
            if (r != 0 && r != 1) break;
            --g_Link.owed;
            r = 0;
        }
        if (r == 0 || r == 1) r = readFrame(received, &got, wait);
        if (r == kReadTimedOut) {
            ++g_Link.owed;
            if (++g_Link.expiredInRow >= 2) closeLink();
            return kWsaTimedOut;
        }
        if (r != 0 && r != 1) {
            closeLink();
            return r;
        }
        g_Link.expiredInRow = 0;
        uint32_t replyId = 0, replyLength = 0;
        const bool valid = r == 1 && g_pClientSession->ParseFrame(got, received, &replyId, reply, &replyLength) == 1;
        if (!valid) std::memset(reply, 0, sizeof reply);
        read(reply);
        if (valid) return 0;
    }
    return ER_NO_VALID_REPLY;
}

bool DaemonLinkAlive() {
    std::lock_guard guard(g_SocketGuard);
    if (g_DaemonSocket < 0) return false;
    pollfd p {g_DaemonSocket, POLLRDHUP, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    return (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) == 0;
}

RequestLock::RequestLock() : held_(g_RequestMutex.Lock()) {}
RequestLock::~RequestLock() {
    if (held_) g_RequestMutex.Unlock();
}

int RefreshNodeTable() {
    auto scratch = std::make_unique<_NODE_INFO_TABLE>();
    {
        std::shared_lock lock(g_NodeInfoLock);
        std::memcpy(scratch.get(), &g_NodeInfoTable, sizeof *scratch); // records behind Count are kept
    }
    const int result = nwmAdvGetAllNodeInformation(scratch.get());
    std::unique_lock lock(g_NodeInfoLock);
    std::memcpy(&g_NodeInfoTable, scratch.get(), sizeof *scratch);
    return result;
}

namespace {

void teardown() {
    closeSocket();
    if (g_pClientSession) {
        g_pClientSession->End();
        delete g_pClientSession;
        g_pClientSession = nullptr;
    }
    g_RequestMutex.Close();
    g_Link = LinkState();
}

int load() {
    const int pid = int(getpid());
    char exe[260] = {};
    const bool exeFound = GetProcessImageName(pid, exe) == 1;
    // A second load replaces the first link instead of leaking it.
    teardown();

    nwos::NamedEvent event;
    std::string why;
    if (!event.Open(nwos::IpcName(kDaemonEventName), &why)) {
        debugText("[nwSDKDLL] (%08d)(%s) Daemon Process wasn't ready for communication ::EVENT:: {ER_DAEMON_NOT_READY}", pid, exe);
        return ER_DAEMON_NOT_READY;
    }
    if (!IsDaemonRunning()) {
        event.Close();
        debugText("[nwSDKDLL] (%08d)(%s) Daemon Process wasn't ready for communication ::PROCESS:: {ER_DAEMON_NOT_READY}", pid, exe);
        return ER_DAEMON_NOT_READY;
    }
    if (event.Wait(10000) == 0) {
        event.Close();
        debugText("[nwSDKDLL] (%08d)(%s) Daemon Process wasn't ready for communication ::SYNCTIME:: {ER_DAEMON_ACTIVE_ERROR}", pid, exe);
        return ER_DAEMON_ACTIVE_ERROR;
    }
    event.Post(); // the event stays set for the next loader
    event.Close();

    theApp.MapSharedStatus();
    if (theApp.SharedStatusMapped == 0) {
        debugText("[nwSDKDLL] (%08d)(%s) Daemon Process wasn't ready for communication ::SHAREDMEM:: {ER_SHARED_MEMORY_OPEN_ERROR}", pid, exe);
        return ER_SHARED_MEMORY_OPEN_ERROR;
    }
    const SharedStatusReader status(g_pSharedStatus);
    if (status.DaemonFlags() & 4u) {
        g_Log.SetLevel(8);
        g_Log.SetMode(kLogModeDebugger);
    }
    g_Log.Write(kTraceGeneral, "[%20s] ++", "nwGnLoad");

    FixedFileVersion version {};
    char text[32] = {};
    char daemonText[sizeof g_pSharedStatus->DaemonVersion + 1] = {};
    std::memcpy(daemonText, g_pSharedStatus->DaemonVersion, sizeof g_pSharedStatus->DaemonVersion);
    if (!GetModuleFileVersion("nwSDKDLL.DLL", &version)) return ER_VERSION_MISMATCH;
    std::snprintf(text, sizeof text, "%02d.%02d.%02d.%02d", int((version.ProductVersionMS >> 16) & 0xFF),
                  int(version.ProductVersionMS & 0xFF), int((version.ProductVersionLS >> 16) & 0xFF),
                  int(version.ProductVersionLS & 0xFF));
    if (std::strcmp(text, daemonText) != 0) return ER_VERSION_MISMATCH;

    if (exeFound) {
        g_Log.Write(kTraceGeneral,
                    "Thanks for using nwSDK Library. nwSDK Load has been completed in application context. PID : [%08d], PE exeImageName : [%20s]",
                    pid, exe);
        char path[516] = {};
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) path[n] = 0;
        g_Log.Write(kTraceGeneral, "PE Moudle Full PATH : [%20s]", path);
    }

    const int fd = nwos::TcpSocket(true);
    if (fd < 0) {
        g_Log.Write(0, "Socket handle was invalid. WSAGetLastError=[%08d]", nwos::WsaError(-fd));
        return ER_SOCKET_CONNECT_ERROR;
    }
    {
        std::lock_guard guard(g_SocketGuard);
        g_DaemonSocket = fd;
    }
    if (const int r = nwos::ConnectTo(g_DaemonSocket, "127.0.0.1", daemonPort()); r != 0) {
        g_Log.Write(0, "Connect to nwSDKDaemon.exe was failed. WSAGetLastError=[%08d]", nwos::WsaError(-r));
        closeSocket();
        return ER_SOCKET_CONNECT_ERROR;
    }
    // Only a daemon of our own user may answer us.
    if (nwos::LoopbackPeerUid(g_DaemonSocket) != long(geteuid())) {
        g_Log.Write(0, "Connect to nwSDKDaemon.exe was failed. WSAGetLastError=[%08d]", kWsaAccess);
        closeSocket();
        return ER_SOCKET_CONNECT_ERROR;
    }
    nwos::SetNoDelay(g_DaemonSocket);

    g_pClientSession = new CNWIOClientSession();
    if (!g_RequestMutex.Open(nwos::IpcName(kRequestMutexName))) {
        delete g_pClientSession;
        g_pClientSession = nullptr;
        g_Log.Write(0, "FATAL Error : Library Mutex open has been failed. GetLastError=[%08d]", 5);
        closeSocket();
        return ER_MUTEX_OPEN_ERROR;
    }
    if (g_RequestMutex.Existed()) g_Log.Write(0, "Get Mutex [ERROR_ALREADY_EXISTS] [_NWSDK_MUTEX_]");
    g_Log.Write(kTraceGeneral, "Getting nwSDK Library WIN32 Mutex Loading : COMPLETED");

    g_Config.IsGlobalBlocking = 0;
    g_Config.GlobalResponseWait = responseWait();
    RefreshNodeTable();
    g_Log.Write(kTraceGeneral, "g_Config.IsGlobalBlocking = %d, g_Config.GlobalResponseWait = %d",
                g_Config.IsGlobalBlocking, g_Config.GlobalResponseWait);
    g_Log.Write(kTraceGeneral, "[%20s],[ReturnValue = %08d] --", "nwGnLoad", 0);
    return 0;
}

} // namespace

} // namespace nwsdk

using namespace nwsdk;

NWSDK_CHECK_SIGNATURE(nwGnLoad);
NWSDK_CHECK_SIGNATURE(nwGnUnload);

extern "C" {

int nwGnLoad() { return RunExport([] { return load(); }, ER_SOCKET_CONNECT_ERROR); }

int nwGnUnload() {
    return RunExport([] {
        g_Log.Write(kTraceGeneral, "[%20s] ++", "nwGnUnload");
        teardown();
        theApp.UnmapSharedStatus();
        g_Log.Write(kTraceGeneral, "[%20s], [ReturnValue = %08d] --", "nwGnUnload", 0);
        return 0;
    });
}

} // extern "C"

namespace nwsdk::hook {

int nwmAdvGetAllNodeInformation(void* NodeTable) {
    return RunExport([&] {
        if (!NodeTable) return int(ER_INVALID_ARGUMENT);
        auto* table = static_cast<_NODE_INFO_TABLE*>(NodeTable);
        int kept = 0, first = 0;
        for (int id = 0; id < kNodeRecords; ++id) {
            _NODE_INFO record {};
            const int r = nwmAdvGetNodeInformation(id, &record);
            if (r != 0 && first == 0) first = r;
            if (record.NodeId > 0) table->Nodes[kept++] = record;
        }
        table->Count = kept;
        return first;
    });
}

} // namespace nwsdk::hook
