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
#include <deque>
#include <memory>
#include <mutex>
#include <poll.h>
#include <condition_variable>
#include <optional>
#include <shared_mutex>
#include <thread>
#include <unistd.h>

namespace nwsdk {

std::atomic<CNWIOClientSession*> g_pClientSession {nullptr};
DaemonConfig g_Config;

namespace {

// One loaded link: the connection, the session that frames for it, the
// request mutex, and what the transactions keep between them. It lives from
// a load to the next unload or load, and is deleted only once no call uses it.
struct Link {
    ~Link() { nwos::CloseSocket(socket); }

    int socket = nwos::kNoSocket;
    CNWIOClientSession session;
    nwos::NamedMutex requestMutex;
    // Set by the unload: every wait of a call on this link ends at once.
    std::atomic<bool> closing {false};
    // Whether a reply is polled for before the read sleeps.
    nwos::PollAdvisor poll;
    int receiveLimitMs = -1; // the socket's receive time-out (-1: none)

    // Touched only under the request mutex.
    uint8_t rx[2 * kMaxFrameSize] = {};
    int rxLength = 0;
    // Replies owed to attempts that gave up waiting, each by the size of the
    // reply record it answers; each is read away when it comes, before the
    // reply of a later request. Every one answers a request the daemon holds,
    // so the socket buffers bound their number.
    std::deque<uint16_t> owed;
    // The rest of a frame the socket took only in part before its call's
    // deadline; it goes out before any later frame.
    uint8_t unsent[kMaxFrameSize] = {};
    int unsentLength = 0;
    // Dropped by the daemon, or its replies no longer match their requests.
    bool broken = false;
};

// Where calls find the link. A call enters before it touches the link and
// leaves when done; the unload closes the gate, wakes every waiting call and
// waits until the last one has left before it deletes the link. So no call
// ever sees a freed link or an unmapped mutex, and none dies holding it.
class LinkGate {
public:
    Link* Enter() {
        std::lock_guard lock(m_);
        if (!link_) return nullptr;
        ++users_;
        return link_;
    }
    void Leave() {
        std::lock_guard lock(m_);
        if (--users_ == 0) idle_.notify_all();
    }
    void Open(Link* link) {
        std::lock_guard lock(m_);
        link_ = link;
    }
    // The link taken out, once no call uses it any more (null when none).
    Link* Close() {
        std::unique_lock lock(m_);
        Link* link = link_;
        link_ = nullptr;
        if (!link) return nullptr;
        link->closing.store(true, std::memory_order_release);
        // Wakes a call blocked on the socket in poll, recv or send; the
        // socket number stays valid until the link is deleted.
        ::shutdown(link->socket, SHUT_RDWR);
        idle_.wait(lock, [this] { return users_ == 0; });
        return link;
    }

private:
    std::mutex m_;
    std::condition_variable idle_;
    Link* link_ = nullptr;
    int users_ = 0;
};
LinkGate g_Gate;

class LinkUse {
public:
    LinkUse() : link_(g_Gate.Enter()) {}
    ~LinkUse() {
        if (link_) g_Gate.Leave();
    }
    LinkUse(const LinkUse&) = delete;
    LinkUse& operator=(const LinkUse&) = delete;
    Link* operator->() const { return link_; }
    explicit operator bool() const { return link_ != nullptr; }

private:
    Link* link_;
};

// Load and unload one at a time, whichever threads call them.
std::mutex g_LoadGuard;

// The end of a call's response wait; set by RequestLock for the
// transactions it holds the mutex around, so they share one limit.
using Clock = std::chrono::steady_clock;
thread_local std::optional<Clock::time_point> t_heldDeadline;
thread_local int t_heldDepth = 0;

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

// The link stops carrying requests; the socket is closed with the link.
void breakLink(Link& link) {
    ::shutdown(link.socket, SHUT_RDWR);
    link.rxLength = 0;
    link.owed.clear();
    link.unsentLength = 0;
    link.broken = true;
}

int socketError(long r) { return r == 0 ? ER_SOCKET_CLOSED : nwos::WsaError(int(-r)); }

// Milliseconds for poll until the deadline (-1: none), 0 once it passed.
int pollWait(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    const auto left = *deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return int(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

// Sends the bytes until all are out: 0, kReadTimedOut at the deadline
// (*sent tells how many went), or a failure code.
int sendAll(Link& link, const uint8_t* data, int length, const std::optional<Clock::time_point>& deadline,
            int* sent) {
    *sent = 0;
    while (*sent < length) {
        const long r = ::send(link.socket, data + *sent, std::size_t(length - *sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (r > 0) {
            *sent += int(r);
            continue;
        }
        if (r == 0) return ER_SOCKET_CLOSED;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return nwos::WsaError(errno);
        const int timeout = pollWait(deadline);
        if (timeout == 0) return kReadTimedOut;
        pollfd p {link.socket, POLLOUT, 0};
        if (::poll(&p, 1, timeout) < 0 && errno != EINTR) return nwos::WsaError(errno);
        if (link.closing.load(std::memory_order_acquire)) return ER_NOT_LOADED;
    }
    return 0;
}

// Sends one frame: 0, kReadTimedOut when none of it went out by the
// deadline, kWsaTimedOut when only part did (the rest is kept to go first
// next time, and the frame's reply, of recordBytes, is owed), or a failure
// code. A frame begun is always finished: a half-sent one would leave the
// stream unframed.
int sendFrame(Link& link, const uint8_t* frame, int length, uint16_t recordBytes,
              const std::optional<Clock::time_point>& deadline) {
    int sent = 0;
    if (link.unsentLength > 0) {
        const int r = sendAll(link, link.unsent, link.unsentLength, deadline, &sent);
        std::memmove(link.unsent, link.unsent + sent, std::size_t(link.unsentLength - sent));
        link.unsentLength -= sent;
        if (r != 0) return r;
    }
    const int r = sendAll(link, frame, length, deadline, &sent);
    if (r != kReadTimedOut || sent == 0) return r;
    std::memcpy(link.unsent, frame + sent, std::size_t(length - sent));
    link.unsentLength = length - sent;
    link.owed.push_back(recordBytes);
    return kWsaTimedOut;
}

// Drops what arrived and what is waiting now.
void drain(Link& link) {
    link.rxLength = 0;
    uint8_t junk[kMaxFrameSize];
    while (::recv(link.socket, junk, sizeof junk, MSG_DONTWAIT) > 0) {
    }
}

// What a receive time-out may overrun: it counts in scheduler ticks (10 ms at 100 Hz).
constexpr int kReceiveLimitGrain = 12;

// Sets the socket's receive time-out for a wait of `ms` (-1: none). A set
// time-out within a millisecond of it is kept: setting it costs a call.
int receiveLimit(Link& link, int ms) {
    if (ms < 0 ? link.receiveLimitMs < 0 : link.receiveLimitMs >= 0 && std::abs(link.receiveLimitMs - ms) <= 1)
        return 0;
    timeval tv {};
    if (ms > 0) tv = {ms / 1000, (ms % 1000) * 1000};
    if (::setsockopt(link.socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return nwos::WsaError(errno);
    link.receiveLimitMs = ms;
    return 0;
}

// One whole frame from the link: 1 taken, 0 refused for its length,
// kReadTimedOut, or a failure code. A length outside 12 to 1024 drains the
// bytes; a payload shorter than the reply record it answers (recordBytes
// bytes) lacks outputs or the result, so that frame is taken out and refused
// (a longer one is taken). While the daemon runs on another CPU the read
// first polls for the reply a short while (never past its limit): a reply
// over loopback then comes in tens of microseconds, and a sleep and wake-up
// on both ends costs as much again.
int readFrame(Link& link, int recordBytes, uint8_t* frame, int* length,
              const std::optional<Clock::time_point>& deadline) {
    const auto budget = link.poll.Budget(link.socket);
    const auto start = Clock::now();
    const auto pollEnd = deadline ? std::min(start + budget, *deadline) : start + budget;
    bool polling = budget > Clock::duration::zero();
    for (;;) {
        if (link.rxLength >= 4) {
            const uint32_t total = ReadFrameHeader(link.rx).TotalLength;
            if (total < uint32_t(kFrameHeaderSize) || total > uint32_t(kMaxFrameSize)) {
                drain(link);
                return 0;
            }
            if (uint32_t(link.rxLength) >= total) {
                const bool whole = int(total) - kFrameHeaderSize >= recordBytes;
                if (whole) {
                    std::memcpy(frame, link.rx, total);
                    *length = int(total);
                }
                std::memmove(link.rx, link.rx + total, std::size_t(link.rxLength) - total);
                link.rxLength -= int(total);
                if (budget > Clock::duration::zero()) link.poll.Result(polling);
                return whole ? 1 : 0;
            }
        }
        if (polling && Clock::now() < pollEnd) {
            const long r = ::recv(link.socket, link.rx + link.rxLength, sizeof link.rx - std::size_t(link.rxLength),
                                  MSG_DONTWAIT);
            if (r > 0) link.rxLength += int(r);
            else if (r == 0) return socketError(0);
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return nwos::WsaError(errno);
            continue;
        }
        polling = false;
        const int timeout = pollWait(deadline);
        if (timeout == 0) return kReadTimedOut;
        int flags = 0;
        if (timeout < 0 || timeout > 2 * kReceiveLimitGrain) {
            // Asleep in the receive itself, its time-out (counted in scheduler
            // ticks, so rounded up) ending it before the deadline.
            if (const int r = receiveLimit(link, timeout < 0 ? -1 : timeout - kReceiveLimitGrain); r != 0) return r;
        } else {
            // The last milliseconds to the deadline are slept in poll, to the millisecond.
            pollfd p {link.socket, POLLIN, 0};
            const int pr = ::poll(&p, 1, timeout);
            if (pr < 0 && errno != EINTR) return nwos::WsaError(errno);
            if (pr <= 0) continue;
            flags = MSG_DONTWAIT;
        }
        const long r = ::recv(link.socket, link.rx + link.rxLength, sizeof link.rx - std::size_t(link.rxLength), flags);
        if (r == 0) return socketError(0);
        if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return nwos::WsaError(errno);
        if (r > 0) link.rxLength += int(r);
    }
}

// Takes the request mutex within the call's deadline: 0, or the call's result.
int lockRequests(Link& link, const std::optional<Clock::time_point>& deadline) {
    switch (link.requestMutex.Lock(deadline, link.closing)) {
    case nwos::NamedMutex::Wait::Held: return 0;
    case nwos::NamedMutex::Wait::TimedOut: return kWsaTimedOut;
    case nwos::NamedMutex::Wait::Stopped: return ER_NOT_LOADED;
    case nwos::NamedMutex::Wait::Failed: break;
    }
    return ER_MUTEX_WAIT_ERROR;
}

std::optional<Clock::time_point> callDeadline(bool noLimit) {
    if (t_heldDepth > 0) return t_heldDeadline;
    if (noLimit) return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(g_Config.GlobalResponseWait);
}

// The attempts of one transaction, with the request mutex held.
int attempts(Link& link, uint32_t commandId, const std::function<int(void*)>& write,
             const std::function<void(const void*)>& read, const std::optional<Clock::time_point>& deadline,
             bool syncSleep) {
    if (link.broken) return ER_SOCKET_CLOSED;
    const CommandInfo* row = FindCommand(commandId);
    const uint16_t recordBytes = row ? uint16_t(row->replyBytes) : 0;
    uint8_t request[kMaxFrameSize], frame[kMaxFrameSize], received[kMaxFrameSize], reply[kMaxFrameSize];
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::memset(request, 0, sizeof request);
        std::memset(frame, 0, sizeof frame);
        std::memset(received, 0, sizeof received);
        std::memset(reply, 0, sizeof reply);
        if (syncSleep) {
            auto nap = Clock::duration(std::chrono::milliseconds(10));
            if (deadline) nap = std::min(nap, std::max(*deadline - Clock::now(), Clock::duration::zero()));
            std::this_thread::sleep_for(nap);
        }
        const int length = write(request);
        uint32_t frameLength = 0;
        link.session.MakeFrame(commandId, request, uint32_t(length), frame, &frameLength);
        if (frameLength == 0) return ER_SOCKET_CLOSED; // too long for one frame: nothing sent
        if (const int r = sendFrame(link, frame, int(frameLength), recordBytes, deadline); r != 0) {
            if (r == kReadTimedOut || r == kWsaTimedOut) return kWsaTimedOut;
            breakLink(link);
            return r;
        }
        // Replies owed to earlier attempts come first: read them away whole.
        int got = 0, r = 1;
        while (!link.owed.empty() && r == 1) {
            r = readFrame(link, link.owed.front(), received, &got, deadline);
            if (r == 1) link.owed.pop_front();
        }
        if (r == 0) {
            // A bad frame among them: what follows can no longer be told apart.
            breakLink(link);
            return ER_NO_VALID_REPLY;
        }
        if (r == 1) r = readFrame(link, recordBytes, received, &got, deadline);
        if (r == kReadTimedOut) {
            // Its reply is read away when it comes; the link stays.
            link.owed.push_back(recordBytes);
            return kWsaTimedOut;
        }
        if (r != 0 && r != 1) {
            breakLink(link);
            return r;
        }
        uint32_t replyId = 0, replyLength = 0;
        const bool valid = r == 1 && link.session.ParseFrame(got, received, &replyId, reply, &replyLength) == 1;
        if (!valid) std::memset(reply, 0, sizeof reply);
        read(reply);
        if (valid) return 0;
    }
    return ER_NO_VALID_REPLY;
}

// The request mutex, unlocked on every way out.
struct MutexRelease {
    nwos::NamedMutex& mutex;
    ~MutexRelease() { mutex.Unlock(); }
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
    LinkUse link;
    if (!link) return ER_NOT_LOADED;
    const std::optional<Clock::time_point> deadline = callDeadline(noLimit);
    int r = lockRequests(*link.operator->(), deadline);
    if (r == 0) {
        MutexRelease release {link->requestMutex};
        r = attempts(*link.operator->(), commandId, write, read, deadline, syncSleep);
    }
    // Whatever an unload cut short ends as the unload's result.
    if (r != 0 && link->closing.load(std::memory_order_acquire)) r = ER_NOT_LOADED;
    return r;
}

int DaemonLinkCheck() {
    LinkUse link;
    if (!link || link->closing.load(std::memory_order_acquire)) return ER_NOT_LOADED;
    pollfd p {link->socket, POLLRDHUP, 0};
    const bool gone = ::poll(&p, 1, 0) < 0 || (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
    if (!gone) return 0;
    return link->closing.load(std::memory_order_acquire) ? ER_NOT_LOADED : ER_SOCKET_CLOSED;
}

RequestLock::RequestLock() {
    Link* link = g_Gate.Enter();
    if (!link) {
        result_ = ER_NOT_LOADED;
        return;
    }
    const std::optional<Clock::time_point> deadline = callDeadline(false);
    result_ = lockRequests(*link, deadline);
    if (result_ != 0) {
        g_Gate.Leave();
        return;
    }
    link_ = link;
    savedDeadline_ = t_heldDeadline;
    t_heldDeadline = deadline;
    ++t_heldDepth;
}

RequestLock::~RequestLock() {
    if (!link_) return;
    --t_heldDepth;
    t_heldDeadline = savedDeadline_;
    static_cast<Link*>(link_)->requestMutex.Unlock();
    g_Gate.Leave();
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

// Ends the loaded link, if any, once every call on it has returned.
void teardown() {
    g_pClientSession.store(nullptr);
    delete g_Gate.Close();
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

    auto link = std::make_unique<Link>();
    link->socket = nwos::TcpSocket(true);
    if (link->socket < 0) {
        g_Log.Write(0, "Socket handle was invalid. WSAGetLastError=[%08d]", nwos::WsaError(-link->socket));
        return ER_SOCKET_CONNECT_ERROR;
    }
    if (const int r = nwos::ConnectTo(link->socket, "127.0.0.1", daemonPort()); r != 0) {
        g_Log.Write(0, "Connect to nwSDKDaemon.exe was failed. WSAGetLastError=[%08d]", nwos::WsaError(-r));
        return ER_SOCKET_CONNECT_ERROR;
    }
    // Only a daemon of our own user may answer us.
    if (nwos::LoopbackPeerUid(link->socket) != long(geteuid())) {
        g_Log.Write(0, "Connect to nwSDKDaemon.exe was failed. WSAGetLastError=[%08d]", kWsaAccess);
        return ER_SOCKET_CONNECT_ERROR;
    }
    nwos::SetNoDelay(link->socket);

    if (!link->requestMutex.Open(nwos::IpcName(kRequestMutexName))) {
        g_Log.Write(0, "FATAL Error : Library Mutex open has been failed. GetLastError=[%08d]", 5);
        return ER_MUTEX_OPEN_ERROR;
    }
    if (link->requestMutex.Existed()) g_Log.Write(0, "Get Mutex [ERROR_ALREADY_EXISTS] [_NWSDK_MUTEX_]");
    g_Log.Write(kTraceGeneral, "Getting nwSDK Library WIN32 Mutex Loading : COMPLETED");

    g_Config.IsGlobalBlocking = 0;
    g_Config.GlobalResponseWait = responseWait();
    CNWIOClientSession* session = &link->session;
    g_Gate.Open(link.release());
    g_pClientSession.store(session);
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

int nwGnLoad() {
    return RunExport(
        [] {
            std::lock_guard guard(g_LoadGuard);
            return load();
        },
        ER_SOCKET_CONNECT_ERROR);
}

int nwGnUnload() {
    return RunExport([] {
        g_Log.Write(kTraceGeneral, "[%20s] ++", "nwGnUnload");
        std::lock_guard guard(g_LoadGuard);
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
