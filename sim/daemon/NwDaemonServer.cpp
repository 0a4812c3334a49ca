// The daemon's sockets: the TCP service on 127.0.0.1, the control socket for
// tests, the ready event, and the one poll loop that also runs the ticks.
#include "NwDaemon.h"
#include "NwOs.h"
#include "NwSocket.h"
#include "PacketSession.h"
#include "varl_log_socket.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <semaphore.h>
#include <sstream>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace nwdaemon {

namespace {

using Clock = std::chrono::steady_clock;
// The journal keeps at most this many entries, dropping the oldest first.
constexpr std::size_t kJournalLimit = 4096;
// A control client whose unfinished line grows past this is answered with an error and dropped.
constexpr std::size_t kControlLineLimit = 4096;
// Beyond this many TCP clients, a new one gets a slot only by evicting an idle one.
constexpr int kMaxConnections = 64;
constexpr int kMaxControlClients = 16;
// A connection with this many replies queued is closed.
constexpr int kMaxPendingReplies = 64;
// While nothing moves the loop wakes this often instead of every tick, to
// bring the sync counters up to date for those who read them in the area;
// a request brings them up to date before it is served.
constexpr auto kQuietWake = std::chrono::milliseconds(100);
// A lone streaming client's receive waits this long (its socket's receive
// time-out, rounded up to a scheduler tick), and everything else is looked
// at this often.
constexpr auto kDirectWait = std::chrono::milliseconds(1);
constexpr auto kFullLook = std::chrono::milliseconds(2);

// Splits milliseconds into seconds and microseconds, for example 1500 into {1, 500000}.
void setSendTimeout(int fd, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Accepts only a whole string in base 0 (so 0x1F and 31 both read) within lo..hi inclusive; an
// empty string, trailing text or overflow is refused.
bool parseLong(const std::string& s, long lo, long hi, long* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 0);
    if (errno || *end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

} // namespace

class StatusMapping {
public:
    nwos::SharedMemory shm;
};

// A reply frame held on its connection until its wait is over, its delay has passed and it is no
// longer marked late; a split reply goes out in two halves.
struct Server::Pending {
    std::vector<uint8_t> frame;
    ReplyWait wait;
    Clock::time_point notBefore{};
    int splitMs = 0;
    // Set by the late fault and cleared by the connection's next request.
    bool late = false;
    bool partSent = false;
    // When the second half of a split reply may go.
    Clock::time_point secondAt{};
};

struct Server::Connection {
    int fd = -1;
    nwos::PollAdvisor poll;   // for its next request after a reply
    int64_t lastActiveMs = 0; // the last bytes in or out, on the daemon's clock
    // Bytes received but not yet framed; held counts them from the start of the buffer.
    uint8_t in[nwsdk::kReceiveBufferSize] = {};
    int held = 0;
    // Replies go out strictly in this order, front first.
    std::deque<Pending> out;
    // Set on a stream or send error; Run closes and erases the connection at the end of its turn.
    bool closing = false;
};

struct Server::ControlClient {
    int fd = -1;
    // Received text not yet ended by a newline.
    std::string in;
    bool closing = false;
};

Server::Server(const Options& options) : options_(options), peers_(std::make_unique<nwos::PeerUidLookup>()) {}

Server::~Server() {
    Cleanup();
}

// Sets things up in an order where each step can refuse: topology, runtime folder, the suffix's
// lock, the status area, the ready event, the control socket and finally the TCP listener. On
// failure, error says why, and the flags set along the way tell Cleanup what to remove.
bool Server::Start(std::string* error) {
    ::umask(077);
    // Every named object carries the suffix; the OS layer reads it from here.
    ::setenv("AXIORA_NWSDK_IPC_SUFFIX", options_.ipcSuffix.c_str(), 1);
    topology_ = BuiltInTopology();
    if (!options_.topologyFile.empty() && !LoadTopologyFile(options_.topologyFile, &topology_, error)) return false;
    if (!CheckTopology(topology_, error)) return false;

    const std::string folder = varllog::privateRuntimeFolder("axiorav3-nwsdk");
    if (folder.empty()) {
        *error = "runtime folder axiorav3-nwsdk: missing, not ours or not mode 0700";
        return false;
    }
    const std::string lockPath = folder + "/daemon" + options_.ipcSuffix + ".lock";
    // O_NOFOLLOW refuses a symlink in place of the lock file.
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // A nonblocking exclusive flock, so a second daemon with the same suffix fails here instead of
    // waiting.
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (lockFd >= 0) ::close(lockFd);
        *error = "lock file " + lockPath + ": an nwSDKDaemon with suffix \"" + options_.ipcSuffix + "\" already runs";
        return false;
    }
    lockFd_ = lockFd;
    lockPath_ = lockPath;

    mapping_ = std::make_unique<StatusMapping>();
    const std::string statusName = nwos::IpcName(kStatusAreaName);
    std::string why;
    const nwos::ShmOpen o = mapping_->shm.OpenOrCreate(statusName, nwsdk::kSharedStatusSize, &why);
    if (o == nwos::ShmOpen::Refused || o == nwos::ShmOpen::Failed) {
        *error = "status area " + statusName + ": " + why +
                 (o == nwos::ShmOpen::Refused ? " (needs our own, mode 0600, 652792 bytes)" : "");
        return false;
    }
    statusOpened_ = true;
    // NodeSystem writes straight into the mapped area, so the mapping has to outlive it.
    system_ = std::make_unique<NodeSystem>(topology_, static_cast<nwsdk::_SHARED_STATUS*>(mapping_->shm.Data()),
                                           options_.flags, options_.versionText);
    system_->InitStatus();

    eventName_ = "/" + std::string(kEventName) + options_.ipcSuffix;
    ::sem_unlink(eventName_.c_str()); // a stale one of an earlier run
    // Created with a count of 0 and closed at once; Ready opens it again by name to post.
    sem_t* ev = ::sem_open(eventName_.c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (ev == SEM_FAILED) {
        *error = "event " + eventName_ + ": " + std::strerror(errno);
        return false;
    }
    ::sem_close(ev);
    eventCreated_ = true;

    controlPath_ = options_.controlPath.empty() ? folder + "/control" + options_.ipcSuffix : options_.controlPath;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path also needs room for the terminating zero byte.
    if (controlPath_.size() >= sizeof addr.sun_path) {
        *error = "control socket " + controlPath_ + ": path too long";
        return false;
    }
    struct stat st {};
    if (::lstat(controlPath_.c_str(), &st) == 0) {
        // Only a socket of ours left by an earlier run is taken away.
        if (!S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
            *error = "control socket " + controlPath_ + ": exists and is not a socket of ours";
            return false;
        }
        ::unlink(controlPath_.c_str());
    }
    std::memcpy(addr.sun_path, controlPath_.c_str(), controlPath_.size() + 1);
    controlFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The socket is set to 0600 after bind, before listen.
    if (controlFd_ < 0 || ::bind(controlFd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(controlPath_.c_str(), 0600) != 0 || ::listen(controlFd_, 16) != 0) {
        *error = "control socket " + controlPath_ + ": " + std::strerror(errno);
        return false;
    }
    controlCreated_ = true;

    if (!options_.noListen) {
        listenFd_ = nwos::TcpSocket(false);
        const int one = 1;
        if (listenFd_ >= 0) ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        uint32_t a = 0;
        // LocalEnd reads back the bound port into port_, which Ready prints and which accepted
        // peers are checked against.
        if (listenFd_ < 0 || nwos::BindLoopback(listenFd_, uint16_t(options_.port)) < 0 ||
            nwos::ListenOn(listenFd_, SOMAXCONN) < 0 || !nwos::LocalEnd(listenFd_, &a, &port_)) {
            *error = "TCP 127.0.0.1:" + std::to_string(options_.port) + ": " + std::strerror(errno);
            return false;
        }
        // What every client connection inherits: replies go out at once with
        // blocking sends bounded by a time-out; receives do not block but for
        // a lone streaming client's, bounded by kDirectWait.
        nwos::SetNoDelay(listenFd_);
        setSendTimeout(listenFd_, 1000);
        const timeval direct{0, long(std::chrono::microseconds(kDirectWait).count())};
        ::setsockopt(listenFd_, SOL_SOCKET, SO_RCVTIMEO, &direct, sizeof direct);
    }
    // The first tick is due one period after start.
    nextTick_ = Clock::now() + std::chrono::microseconds(options_.tickUs);
    return true;
}

// Posts the ready event unless holdReady is set, in which case the control command ready posts it;
// the port line goes to stdout either way.
void Server::Ready() {
    if (!options_.holdReady) {
        if (sem_t* ev = ::sem_open(eventName_.c_str(), 0)) {
            if (ev != SEM_FAILED) {
                ::sem_post(ev);
                ::sem_close(ev);
            }
        }
    }
    std::printf("nwSDKDaemon ready 127.0.0.1:%u\n", unsigned(port_));
    std::fflush(stdout);
}

// system_ is reset before mapping_ because it points into the mapped area.
void Server::Cleanup() {
    // Only the daemon that holds the suffix's lock and opened its status area
    // removes the suffix's objects.
    if (lockFd_ >= 0 && statusOpened_) {
        system_.reset();
        mapping_.reset();
        statusOpened_ = false;
        nwos::UnlinkShm(nwos::IpcName(kStatusAreaName));
        // The library's request and log mutexes, created by its loads.
        nwos::UnlinkShm(nwos::IpcName("_NWSDK_MUTEX_"));
        nwos::UnlinkShm(nwos::IpcName("NWSDK_LOG_MUTEX"));
    }
    for (auto& c : connections_) nwos::CloseSocket(c->fd);
    connections_.clear();
    for (auto& c : controls_) ::close(c->fd);
    controls_.clear();
    nwos::CloseSocket(listenFd_);
    if (controlFd_ >= 0) ::close(controlFd_);
    controlFd_ = -1;
    if (controlCreated_) ::unlink(controlPath_.c_str());
    controlCreated_ = false;
    if (eventCreated_) ::sem_unlink(eventName_.c_str());
    eventCreated_ = false;
    // The lock file is removed while still held, then released.
    if (lockFd_ >= 0) {
        ::unlink(lockPath_.c_str());
        ::close(lockFd_);
    }
    lockFd_ = -1;
}

// ---- TCP clients ------------------------------------------------------------------

int64_t Server::clockMs() const {
    // The virtual clock is kept in microseconds and moves only with runTick.
    if (options_.virtualClock) return virtualUs_ / 1000;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void Server::acceptClients() {
    // One at a turn, between the turns that serve the connected clients: a
    // burst of new ones must not hold up their replies. The rest wait in the
    // listen backlog, which holds thousands. An accepted socket takes its
    // options from the listener and its near end is the listener's, so the
    // accept and the one socket's uid are all it costs.
    for (int taken = 0; taken < 1; ++taken) {
        uint32_t peerAddr = 0;
        uint16_t peerPort = 0;
        const int fd = nwos::AcceptFrom(listenFd_, true, &peerAddr, &peerPort);
        if (fd < 0) return;
        // Only a client of our own user, on the loopback address, is served.
        const uint32_t loopback = htonl(INADDR_LOOPBACK);
        // The peer's uid comes from peers_, looked up by both ends of the loopback connection.
        const bool mine = peerAddr == loopback && peers_->Uid(loopback, htons(port_), peerAddr, peerPort) == long(::geteuid());
        // When the table is full, an idle client is evicted first if there is one; a refused peer
        // is only counted and closed.
        if (!mine || (int(connections_.size()) >= kMaxConnections && !evictIdle())) {
            ++refusedPeers_;
            int s = fd;
            nwos::CloseSocket(s);
            continue;
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        // lastActiveMs starts at accept, so a client that never sends becomes idle after idleMs.
        c->lastActiveMs = clockMs();
        connections_.push_back(std::move(c));
    }
}

// Every slot is taken: the connection idle longest gives its slot, once it
// has been idle past the limit, so idle clients cannot lock new ones out
// for good. One waiting for a held reply is not idle.
bool Server::evictIdle() {
    const int64_t now = clockMs();
    auto oldest = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        const Connection& c = **it;
        // Not candidates: connections already closing, those holding replies, and those active
        // within idleMs.
        if (c.closing || !c.out.empty() || now - c.lastActiveMs < options_.idleMs) continue;
        if (oldest == connections_.end() || c.lastActiveMs < (*oldest)->lastActiveMs) oldest = it;
    }
    if (oldest == connections_.end()) return false;
    closeConnection(**oldest);
    // Both pointers would dangle after the erase below.
    if (lastServed_ == oldest->get()) lastServed_ = nullptr;
    if (polled_ == oldest->get()) polled_ = nullptr;
    connections_.erase(oldest);
    ++evicted_;
    return true;
}

bool Server::readConnection(Connection& c) {
    const int space = int(sizeof c.in) - c.held;
    const long n = ::recv(c.fd, c.in + c.held, std::size_t(space), MSG_DONTWAIT);
    // Zero bytes means the peer closed; a would-block or interrupted read keeps the connection.
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    c.held += int(n);
    c.lastActiveMs = clockMs();
    // Returns false once a frame has closed the stream.
    serveFrames(c);
    return !c.closing;
}

void Server::serveFrames(Connection& c) {
    // Frames are served one after another while whole ones are held.
    while (!c.closing && c.held >= 4) {
        // Before the whole header is in, the first four bytes are read as the little-endian total
        // length, so a bad length is caught early; the sequence and id are zero then and go
        // unused. For example, bytes 10 00 00 00 give 16.
        const nwsdk::_PACKET_HEADER h = c.held >= nwsdk::kFrameHeaderSize
                                            ? nwsdk::ReadFrameHeader(c.in)
                                            : nwsdk::_PACKET_HEADER{uint32_t(c.in[0]) | uint32_t(c.in[1]) << 8 |
                                                                        uint32_t(c.in[2]) << 16 | uint32_t(c.in[3]) << 24,
                                                                    0, 0};
        // A length no frame can have: the stream can no longer be framed.
        if (h.TotalLength < uint32_t(nwsdk::kFrameHeaderSize) || h.TotalLength > uint32_t(nwsdk::kMaxFrameSize)) {
            c.closing = true;
            return;
        }
        // A frame that is not yet whole waits for more bytes.
        if (uint32_t(c.held) < h.TotalLength) return;
        // The payload is copied out before the buffer is shifted down over it.
        uint8_t payload[nwsdk::kMaxFrameSize];
        const uint32_t bytes = h.TotalLength - nwsdk::kFrameHeaderSize;
        std::memcpy(payload, c.in + nwsdk::kFrameHeaderSize, bytes);
        c.held -= int(h.TotalLength);
        std::memmove(c.in, c.in + h.TotalLength, std::size_t(c.held));
        serveRequest(c, h.Sequence, h.CommandId, payload, bytes);
    }
}

void Server::serveRequest(Connection& c, uint32_t sequence, uint32_t id, const uint8_t* payload, uint32_t bytes) {
    ++requests_;
    // Run uses this to pick the connection to poll for its next request.
    lastServed_ = &c;
    // A request releases the replies held back for it.
    for (auto& p : c.out) p.late = false;

    // The drop fault journals the request and closes the connection without a reply.
    if (faults_.dropNext > 0) {
        --faults_.dropNext;
        journal_.push_back({id, sequence, bytes, "(dropped)", {}});
        if (journal_.size() > kJournalLimit) journal_.pop_front();
        c.closing = true;
        return;
    }
    uint8_t reply[nwsdk::kMaxFrameSize] = {};
    ReplyWait wait;
    std::string fields; // set for a fault; a request served is described when the journal is read
    int length = 0;
    auto refusal = faults_.byId.find(id);
    // A refusal or script for this id replaces the handler and counts down; the entry is removed
    // when it reaches zero.
    if (refusal != faults_.byId.end() && refusal->second.count > 0) {
        FaultPlan::Refusal& r = refusal->second;
        --r.count;
        const nwsdk::CommandInfo* info = nwsdk::FindCommand(id);
        fields = r.scripted ? "(scripted reply)" : "(refused)";
        if (r.scripted) {
            // A scripted reply is sent as given, cut to what fits in a frame.
            length = int(std::min<std::size_t>(r.script.size(), sizeof reply - nwsdk::kFrameHeaderSize));
            std::memcpy(reply, r.script.data(), std::size_t(length));
        } else {
            // Zero outputs and the given result; the command has no effect.
            length = info ? info->replyBytes : 4;
            // The result goes in the reply's last 4 bytes; for an unknown id the reply is that
            // result alone.
            std::memcpy(reply + (length - 4), &r.returnValue, 4);
        }
        if (r.count == 0) faults_.byId.erase(refusal);
    } else {
        length = system_->Handle(id, payload, bytes, reply, &wait, nullptr);
        // The badnodes fault overwrites the 8 bytes at offset 16 of a node-information reply that
        // is at least 40 bytes long.
        if (id == 0x1000159 && faults_.badNodesCount > 0 && length >= 40) {
            --faults_.badNodesCount;
            const int32_t bad[2] = {11, -1}; // ten slots at most, and never fewer than none
            std::memcpy(reply + 16, bad, sizeof bad);
        }
    }
    // A served request is journaled with its raw payload and described only when the journal is
    // read; a faulted one is journaled with its text.
    if (fields.empty())
        journal_.push_back({id, sequence, bytes, {}, std::vector<uint8_t>(payload, payload + bytes)});
    else
        journal_.push_back({id, sequence, bytes, std::move(fields), {}});
    if (journal_.size() > kJournalLimit) journal_.pop_front();

    // The silent fault serves the request but sends nothing back.
    if (faults_.silentCount > 0) {
        --faults_.silentCount;
        return;
    }
    if (int(c.out.size()) >= kMaxPendingReplies) {
        c.closing = true; // a client that never waits for its replies
        return;
    }
    uint8_t frame[nwsdk::kMaxFrameSize];
    const std::size_t frameBytes = std::size_t(nwsdk::kFrameHeaderSize + length);
    // The reply echoes the request's sequence unless ownSequence numbers replies itself.
    nwsdk::_PACKET_HEADER h{uint32_t(frameBytes), options_.ownSequence ? ++ownSequence_ : sequence, id};
    if (faults_.badLengthCount > 0) {
        // Alternates by the count before the decrement: an odd count writes 0 and an even one
        // 1025, so with 3 the frames get 0, 1025, 0.
        h.TotalLength = (faults_.badLengthCount-- % 2) ? 0u : 1025u;
    }
    nwsdk::WriteFrameHeader(frame, h);
    std::memcpy(frame + nwsdk::kFrameHeaderSize, reply, std::size_t(length));
    // A reply due now with none before it goes out at once.
    if (wait.kind == ReplyWait::Now && c.out.empty() && faults_.delayCount == 0 && faults_.splitCount == 0 &&
        faults_.lateCount == 0) {
        // A failed send has already marked the connection closing.
        if (sendAll(c, frame, frameBytes)) c.lastActiveMs = clockMs();
        return;
    }
    Pending p;
    p.frame.assign(frame, frame + frameBytes);
    p.wait = std::move(wait);
    const auto now = Clock::now();
    if (faults_.delayCount > 0) {
        --faults_.delayCount;
        p.notBefore = now + std::chrono::milliseconds(faults_.delayMs);
    }
    if (faults_.splitCount > 0) {
        --faults_.splitCount;
        // There is at least 1 ms between the halves.
        p.splitMs = std::max(1, faults_.splitMs);
    }
    if (faults_.lateCount > 0) {
        --faults_.lateCount;
        p.late = true;
    }
    c.out.push_back(std::move(p));
    // Tries to send at once; whatever cannot go yet is sent by later flushes from the loop or a
    // tick.
    flushReplies(c, now);
}

// Anything short of the whole buffer closes the connection, since the peer would then be out of
// step with the framing.
bool Server::sendAll(Connection& c, const uint8_t* data, std::size_t n) {
    const long sent = nwos::SendBytes(c.fd, data, n);
    if (sent != long(n)) {
        c.closing = true;
        return false;
    }
    return true;
}

// Sends from the front only, so a held reply holds back every reply behind it; stops at the first
// one that is late, still waiting, delayed or halfway through a split.
void Server::flushReplies(Connection& c, Clock::time_point now) {
    while (!c.closing && !c.out.empty()) {
        Pending& p = c.out.front();
        if (p.late || !system_->WaitOver(p.wait) || now < p.notBefore) return;
        if (p.splitMs > 0) {
            // For example, a 41-byte frame goes as 20 bytes, then 21 bytes after splitMs.
            const std::size_t half = p.frame.size() / 2;
            if (!p.partSent) {
                if (!sendAll(c, p.frame.data(), half)) return;
                p.partSent = true;
                p.secondAt = now + std::chrono::milliseconds(p.splitMs);
                return;
            }
            if (now < p.secondAt) return;
            if (!sendAll(c, p.frame.data() + half, p.frame.size() - half)) return;
        } else if (!sendAll(c, p.frame.data(), p.frame.size())) {
            return;
        }
        c.out.pop_front();
        c.lastActiveMs = clockMs();
    }
}

// Drops the held replies along with the socket; the caller erases the connection.
void Server::closeConnection(Connection& c) {
    nwos::CloseSocket(c.fd);
    c.out.clear();
}

// ---- Control socket ---------------------------------------------------------------

void Server::acceptControl() {
    // Unlike TCP clients, every waiting control client is taken in one turn.
    for (;;) {
        const int fd = ::accept4(controlFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        uid_t uid = 0;
        // Only a peer with the daemon's own effective uid is accepted, and at most
        // kMaxControlClients of them.
        if (!varllog::peerCredentials(fd, &uid, nullptr) || uid != ::geteuid() ||
            int(controls_.size()) >= kMaxControlClients) {
            ++refusedPeers_;
            ::close(fd);
            continue;
        }
        auto c = std::make_unique<ControlClient>();
        c->fd = fd;
        controls_.push_back(std::move(c));
    }
}

// Reads what is there, answers each whole line in order, and keeps a partial line for the next
// read.
void Server::readControl(ControlClient& c) {
    char buf[1024];
    const long n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
    // Zero bytes or any error other than a would-block or an interrupt closes the client.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        c.closing = true;
        return;
    }
    if (n < 0) return;
    c.in.append(buf, std::size_t(n));
    std::size_t nl;
    while ((nl = c.in.find('\n')) != std::string::npos) {
        std::string line = c.in.substr(0, nl);
        c.in.erase(0, nl + 1);
        // A trailing carriage return is dropped, so CRLF lines work.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string answer = controlCommand(line) + "\n";
        // Answers are short; a client that does not read them is dropped.
        std::size_t at = 0;
        while (at < answer.size()) {
            pollfd pf{c.fd, POLLOUT, 0};
            // Each send waits at most a second for room.
            if (::poll(&pf, 1, 1000) <= 0) {
                c.closing = true;
                return;
            }
            const long s = ::send(c.fd, answer.data() + at, answer.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (s < 0 && errno != EAGAIN && errno != EINTR) {
                c.closing = true;
                return;
            }
            if (s > 0) at += std::size_t(s);
        }
    }
    // Checked after the whole lines are taken out, so only an unfinished line counts toward the
    // limit.
    if (c.in.size() > kControlLineLimit) {
        const std::string answer = "error line longer than 4096 bytes\n";
        ::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        c.closing = true;
    }
}

// Splits one control line into words and runs it; every answer starts with ok or error, and an
// error quotes the line.
std::string Server::controlCommand(const std::string& line) {
    system_->Stir(); // a test control may change what the next tick steps
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    const std::string bad = "error \"" + line + "\": ";
    if (w.empty()) return bad + "empty line";
    long a = 0, b = 0, c = 0;
    const std::string& cmd = w[0];
    // arg fails for a missing word as well as for a bad or out-of-range one.
    auto arg = [&](std::size_t i, long lo, long hi, long* out) { return i < w.size() && parseLong(w[i], lo, hi, out); };
    // An optional count defaults to 1; if given, it has to be 0..1000000.
    auto optCount = [&](std::size_t i, long* out) {
        *out = 1;
        return i >= w.size() || parseLong(w[i], 0, 1000000, out);
    };
    char b1[256];
    if (cmd == "stats" && w.size() == 1) {
        std::snprintf(b1, sizeof b1,
                      "ok ticks=%" PRIu64 " overruns=%" PRIu64 " requests=%" PRIu64
                      " connections=%zu refused=%" PRIu64 " evicted=%" PRIu64 " port=%u",
                      system_->TickCount(), overruns_, requests_, connections_.size(), refusedPeers_, evicted_,
                      unsigned(port_));
        return b1;
    }
    if (cmd == "journal" && w.size() == 1) {
        std::string out;
        for (const auto& e : journal_) {
            std::snprintf(b1, sizeof b1, "entry id=0x%07X seq=%u size=%u ", e.id, e.sequence, e.payloadBytes);
            // Entries served normally are described now, from their stored payload.
            out += b1 + (e.fields.empty() ? DescribeRequest(e.id, e.payload.data(), e.payloadBytes) : e.fields) + "\n";
        }
        return out + "ok " + std::to_string(journal_.size());
    }
    if (cmd == "journal" && w.size() == 2 && w[1] == "clear") {
        journal_.clear();
        return "ok";
    }
    if (cmd == "ready" && w.size() == 1) {
        if (sem_t* ev = ::sem_open(eventName_.c_str(), 0); ev != SEM_FAILED) {
            ::sem_post(ev);
            ::sem_close(ev);
        }
        return "ok";
    }
    if ((cmd == "advance" || cmd == "tick") && w.size() == 2) {
        // Both need the virtual clock, since a real clock is ticked by the loop.
        if (!options_.virtualClock) return bad + "the clock is real (start with --virtual-clock)";
        long ticks = 0;
        if (cmd == "advance") {
            if (!arg(1, 0, 3600000, &a)) return bad + "advance <0..3600000 ms>";
            // Converts milliseconds to ticks, rounding up: 5 ms with a 2000 us tick gives (5000 +
            // 1999) / 2000 = 3 ticks.
            ticks = long((a * 1000 + options_.tickUs - 1) / options_.tickUs);
        } else if (!arg(1, 0, 10000000, &ticks)) {
            return bad + "tick <0..10000000>";
        }
        // Only the first tick of a run may carry a sync count past 255; later ones leave a count
        // at 255 where it is.
        for (long i = 0; i < ticks; ++i) runTick(options_.tickUs / 1e6, i == 0);
        return "ok ticks=" + std::to_string(ticks);
    }
    // Each test control checks its argument ranges here, and names what could not be found when
    // the node system refuses.
    if (cmd == "input" && w.size() == 3 && arg(1, 0, INT32_MAX, &a) && arg(2, 0, 1, &b))
        return system_->SetInput(int(a), b != 0) ? "ok" : bad + "no such digital channel";
    if (cmd == "mio" && w.size() == 4 && arg(1, 0, INT32_MAX, &a) && arg(2, 0, 31, &b) && arg(3, 0, 1, &c))
        return system_->SetMioBit(int(a), int(b), c != 0) ? "ok" : bad + "no such axis";
    if (cmd == "latch" && w.size() == 2 && arg(1, 0, INT32_MAX, &a))
        return system_->Latch(int(a)) ? "ok" : bad + "no such axis";
    if (cmd == "analog" && w.size() == 3 && arg(1, 0, INT32_MAX, &a) && arg(2, INT32_MIN, INT32_MAX, &b))
        return system_->SetAnalog(int(a), int32_t(b)) ? "ok" : bad + "no such analog input";
    if (cmd == "counter" && w.size() == 3 && arg(1, 0, INT32_MAX, &a) && arg(2, INT32_MIN, INT32_MAX, &b))
        return system_->SetCounter(int(a), int32_t(b)) ? "ok" : bad + "no such counter";
    if (cmd == "edges" && w.size() == 3 && arg(1, 0, INT32_MAX, &a) && arg(2, 0, INT32_MAX, &b))
        return system_->InjectEdges(int(a), b) ? "ok" : bad + "no such counter";
    if (cmd == "mdi" && w.size() == 3 && arg(1, 0, INT32_MAX, &a) && arg(2, 0, 1, &b))
        return system_->SetMotionInput(int(a), b != 0) ? "ok" : bad + "no such motion-module input";
    if (cmd == "loopback" && w.size() == 3 && arg(1, 0, INT32_MAX, &a) && arg(2, 0, 1, &b))
        return system_->SetDioLoopback(int(a), b != 0) ? "ok" : bad + "no such digital channel";
    if (cmd == "aoloop" && w.size() == 3 && arg(1, 0, INT32_MAX, &a) && arg(2, -1, INT32_MAX, &b))
        return system_->SetAoLoopback(int(a), int(b)) ? "ok" : bad + "no such analog output or input";
    if (cmd == "pulses" && w.size() == 3 && arg(1, 0, INT32_MAX, &a) && arg(2, -1000000000L, 1000000000L, &b))
        return system_->InjectPulses(int(a), b) ? "ok" : bad + "no such axis";
    if (cmd == "erc" && w.size() == 2 && arg(1, 0, INT32_MAX, &a)) {
        const int flag = system_->ErcFlag(int(a));
        return flag >= 0 ? "ok " + std::to_string(flag) : bad + "no such axis";
    }
    if (cmd == "active" && w.size() == 3 && arg(1, 0, 254, &a) && arg(2, 0, 255, &b))
        return system_->SetNodeActive(int(a), int(b)) ? "ok" : bad + "no such node slot";
    if (cmd == "flags" && w.size() == 2 && arg(1, 0, 0xFFFFFFFFL, &a)) {
        system_->SetFlags(uint32_t(a));
        return "ok";
    }
    if (cmd == "fault" && w.size() >= 2) {
        const std::string& f = w[1];
        if (f == "clear" && w.size() == 2) {
            // Clears every pending fault, including refusals and scripts.
            faults_ = {};
            return "ok";
        }
        // Sets the chosen counter; without a count it is 1.
        if ((f == "drop" || f == "late" || f == "silent" || f == "badnodes") && w.size() <= 3 && optCount(2, &a)) {
            (f == "drop" ? faults_.dropNext : f == "late" ? faults_.lateCount : f == "silent" ? faults_.silentCount
                                                                                            : faults_.badNodesCount) = int(a);
            return "ok";
        }
        if (f == "badlength" && w.size() == 3 && arg(2, 0, 1000000, &a)) {
            faults_.badLengthCount = int(a);
            return "ok";
        }
        if ((f == "delay" || f == "split") && w.size() <= 4 && arg(2, 0, 60000, &a) && optCount(3, &b)) {
            (f == "delay" ? faults_.delayMs : faults_.splitMs) = int(a);
            (f == "delay" ? faults_.delayCount : faults_.splitCount) = int(b);
            return "ok";
        }
        if (f == "refuse" && w.size() <= 5 && arg(2, 0, 0xFFFFFFFFL, &a) && arg(3, INT32_MIN, INT32_MAX, &b) &&
            optCount(4, &c)) {
            FaultPlan::Refusal r;
            r.returnValue = int32_t(b);
            r.count = int(c);
            // Replaces any earlier refusal or script for the same id.
            faults_.byId[uint32_t(a)] = r;
            return "ok";
        }
        if (f == "script" && w.size() <= 5 && arg(2, 0, 0xFFFFFFFFL, &a) && optCount(4, &c) && w.size() >= 4) {
            const std::string& hex = w[3];
            // An odd number of hex digits, or more bytes than a frame can carry, is refused.
            if (hex.size() % 2 || hex.size() / 2 > std::size_t(nwsdk::kMaxFrameSize - nwsdk::kFrameHeaderSize))
                return bad + "script <id> <hex payload of at most 1012 bytes> [n]";
            FaultPlan::Refusal r;
            r.scripted = true;
            r.count = int(c);
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                long v = 0;
                // Each pair of digits is read as one byte.
                if (!parseLong("0x" + hex.substr(i, 2), 0, 255, &v)) return bad + "payload is not hex";
                r.script.push_back(uint8_t(v));
            }
            faults_.byId[uint32_t(a)] = r;
            return "ok";
        }
        return bad + "fault clear | drop [n] | late [n] | silent [n] | badnodes [n] | badlength <n> | "
                     "delay <ms> [n] | split <ms> [n] | refuse <id> <result> [n] | script <id> <hex> [n]";
    }
    return bad + "unknown command or arguments";
}

// ---- The loop -----------------------------------------------------------------------

void Server::runTick(double dt, bool wrap) {
    // One tick of the virtual clock, followed by a flush so replies that were waiting on it can
    // go.
    system_->Tick(dt, wrap);
    virtualUs_ += std::llround(dt * 1e6);
    const auto now = Clock::now();
    for (auto& c : connections_) flushReplies(*c, now);
}

// The loop may slow to kQuietWake only when every node rests and no connection holds a reply.
bool Server::quiet() const {
    if (!system_->Quiet()) return false;
    for (const auto& c : connections_)
        if (!c->out.empty()) return false;
    return true;
}

// The clock adds no wake time when it is virtual; held replies add the time their delay or second
// half is due.
std::optional<Clock::time_point> Server::nextWake() const {
    std::optional<Clock::time_point> t;
    if (!options_.virtualClock) t = quiet() ? nextTick_ + kQuietWake : nextTick_;
    for (const auto& c : connections_) {
        if (c->out.empty()) continue;
        const Pending& p = c->out.front();
        const auto at = p.partSent ? p.secondAt : p.notBefore;
        if (!t || at < *t) t = at;
    }
    return t;
}

int Server::Run(volatile int* stop) {
    // SIGTERM and SIGINT come only while the loop sleeps in ppoll, so a stop
    // is never missed between the look at it and the sleep.
    sigset_t stopSignals, waitMask;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    ::sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGTERM);
    sigdelset(&waitMask, SIGINT);
    const auto period = std::chrono::microseconds(options_.tickUs);
    const double tick = options_.tickUs / 1e6;
    std::vector<pollfd> fds;
    while (!*stop) {
        const uint64_t served = requests_;
        fds.clear();
        // After the poll, fds is read back by position in this order: the listener if there is
        // one, the control socket, TCP clients, then control clients.
        if (listenFd_ >= 0) fds.push_back({listenFd_, POLLIN, 0});
        fds.push_back({controlFd_, POLLIN, 0});
        for (auto& c : connections_) fds.push_back({c->fd, POLLIN, 0});
        for (auto& c : controls_) fds.push_back({c->fd, POLLIN, 0});
        // Wake for the next tick or held reply, at the latest after a second.
        const auto before = Clock::now();
        auto wake = before + std::chrono::seconds(1);
        if (auto t = nextWake(); t && *t < wake) wake = *t;
        const bool polling = polled_ && before < pollUntil_;
        // A connection in its poll window is checked again with a zero timeout.
        if (polling) wake = before;
        // A lone client that keeps sending is waited for in its receive,
        // with nothing else to look after; everything is looked at again
        // when it pauses and every few milliseconds.
        Connection* direct = streaming_ && !polling && before < fullLookBy_ && connections_.size() == 1 &&
                                     controls_.empty() && quiet()
                                 ? connections_.front().get()
                                 : nullptr;
        // streaming_ holds only for the turn after a request was served.
        streaming_ = false;
        long directBytes = -1;
        int n = 0;
        if (direct) {
            // A blocking receive, bounded by the SO_RCVTIMEO the socket took from the listener; a
            // timeout gives -1 and falls through to the full poll.
            directBytes = ::recv(direct->fd, direct->in + direct->held, sizeof direct->in - std::size_t(direct->held), 0);
            if (directBytes == 0) direct->closing = true;
        }
        // ppoll's timeout is the time left until wake, and never negative.
        if (directBytes < 0) {
            const auto left = std::max<Clock::duration>(wake - before, Clock::duration::zero());
            timespec ts{time_t(std::chrono::duration_cast<std::chrono::seconds>(left).count()),
                        long((std::chrono::duration_cast<std::chrono::nanoseconds>(left) % std::chrono::seconds(1)).count())};
            n = ::ppoll(fds.data(), fds.size(), &ts, &waitMask);
            if (n < 0 && errno != EINTR) return 1;
            // Direct receives are allowed only until kFullLook after this full poll.
            fullLookBy_ = Clock::now() + kFullLook;
        }
        if (!options_.virtualClock && quiet()) {
            // The ticks that passed while nothing moved, before a request reads their counts.
            const auto now = Clock::now();
            if (now >= nextTick_) {
                // For example, with a 1 ms period and now 250.4 ms past nextTick_, passed is 251
                // and nextTick_ lands 0.6 ms ahead, so the tick below does not also run.
                const auto passed = (now - nextTick_) / period + 1;
                system_->SkipTicks(uint64_t(passed), tick);
                nextTick_ += period * passed;
            }
        }
        if (directBytes > 0) {
            direct->held += int(directBytes);
            direct->lastActiveMs = clockMs();
            serveFrames(*direct);
        }
        if (n > 0) {
            std::size_t i = 0;
            const bool listenReady = listenFd_ >= 0 && fds[i++].revents != 0;
            const bool controlReady = fds[i++].revents != 0;
            // Connected clients are read before new ones are accepted.
            for (auto& c : connections_) {
                if (fds[i++].revents != 0 && !readConnection(*c)) c->closing = true;
            }
            for (auto& c : controls_) {
                if (fds[i++].revents != 0) readControl(*c);
            }
            if (listenReady) acceptClients();
            if (controlReady) acceptControl();
        }
        if (!options_.virtualClock) {
            const auto now = Clock::now();
            if (now >= nextTick_) {
                // Deadlines stay on their grid: a late tick covers the missed ones.
                const auto missed = (now - nextTick_) / period;
                overruns_ += uint64_t(missed);
                system_->Tick(double(missed + 1) * tick);
                nextTick_ += period * (missed + 1);
            }
        }
        const auto now = Clock::now();
        // When a request was served this turn and it came from the connection being polled, the
        // advisor is told the poll paid off. That connection then becomes the polled one with a
        // fresh budget, and a zero budget means no polling.
        if (requests_ != served && lastServed_) {
            if (polling && polled_ == lastServed_) polled_->poll.Result(true);
            polled_ = lastServed_;
            const auto budget = polled_->poll.Budget(polled_->fd);
            pollUntil_ = now + budget;
            if (budget == Clock::duration::zero()) polled_ = nullptr;
            streaming_ = true;
        } else if (polled_ && now >= pollUntil_) {
            polled_->poll.Result(false);
            polled_ = nullptr;
        }
        for (auto& c : connections_) flushReplies(*c, now);
        // Closing connections are erased here, after the flush, and any pointers to them are
        // cleared.
        std::erase_if(connections_, [&](const std::unique_ptr<Connection>& c) {
            if (c->closing) {
                closeConnection(*c);
                if (polled_ == c.get()) polled_ = nullptr;
                if (lastServed_ == c.get()) lastServed_ = nullptr;
            }
            return c->closing;
        });
        std::erase_if(controls_, [](const std::unique_ptr<ControlClient>& c) {
            if (c->closing) ::close(c->fd);
            return c->closing;
        });
    }
    return 0;
}

} // namespace nwdaemon
