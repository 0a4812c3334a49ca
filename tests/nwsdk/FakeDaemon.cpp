// A scripted stand-in of the daemon for the daemon-link tests: it publishes
// the status area and the ready event, and answers every listed command
// from the command table with zero outputs, except the few its options and
// its two-node topology give meaning. Faults come from its options.
#include "CommandCodecs.h"
#include "NwOs.h"
#include "NwSdkVersion.h"
#include "NwSocket.h"
#include "PacketSession.h"
#include "SharedStatus.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <semaphore.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace nwsdk;

namespace {

// Set only by the SIGTERM handler; the main loop and the reply delays poll it to stop.
volatile sig_atomic_t g_stop = 0;
std::string g_eventName;

// Filled from the command line; the maps are keyed by command id: returns sets the reply's return
// value, delays waits that many milliseconds, badLength counts replies sent with a wrong total,
// and holds marks replies that are kept back.
struct Options {
    std::string suffix, version = NWSDK_VERSION_TEXT, journal;
    uint32_t flags = 0;
    bool holdReady = false, noListen = false, silent = false, ownSequence = false;
    // Command id whose replies are sent in two pieces.
    uint32_t split = 0;
    // After this many requests, the next one closes the connection; -1 never drops.
    int dropAfter = -1;
    std::map<uint32_t, int> returns, delays, badLength, holds;
    // Every reply of the command carries this many payload bytes: cut, or padded with zeros.
    std::map<uint32_t, int> replyBytes;
};

struct Client {
    int fd;
    // Reassembles received bytes into packets; it sits behind a pointer, so moving a Client inside
    // the vector leaves the session where it is.
    std::unique_ptr<CPacketSession> frames = std::make_unique<CPacketSession>();
    uint32_t ownSequence = 0;
    // A held reply goes out just before the answer to the client's next request.
    std::vector<uint8_t> held;
};

FILE* g_journal = nullptr;

void journal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Does nothing without --journal; flushing each line lets a test read the file while the daemon
// runs.
void journal(const char* format, ...) {
    if (!g_journal) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(g_journal, format, ap);
    va_end(ap);
    std::fflush(g_journal);
}

// Only nodes 1 and 2 have a record, each with two motion modules; any other id gets the all-zero
// record.
_NODE_INFO nodeRecord(int id) {
    _NODE_INFO n {};
    if (id != 1 && id != 2) return n;
    n.NodeId = id;
    n.MotionModuleCount = 2;
    n.MotionModules[0] = {2, 2, 0};
    n.MotionModules[1] = {2, 2, 1};
    return n;
}

struct UserData {
    int32_t numByte = 0;
    char text[32] = {};
    int32_t version = 0;
};
// Keyed by the request's first int32; an entry is created zeroed on first use, so a read before
// any write gives zeros.
std::map<int, UserData> g_user;

// The reply payload of one request; its length.
int answer(const Options& o, const CommandInfo& c, const uint8_t* payload, uint8_t* out) {
    std::vector<uint8_t> req(c.requestRecordSize + 8, 0), rep(c.replyRecordSize + 8, 0);
    c.readRequest(payload, req.data());
    int32_t first = 0;
    // The first int32 is read raw from the payload, not from the decoded record.
    std::memcpy(&first, payload, 4);
    uint8_t* r = rep.data();
    auto put32 = [&](std::size_t offset, int32_t v) { std::memcpy(r + offset, &v, 4); };
    switch (c.id) {
    case 0x1000003:
    case 0x1000005: put32(0, 2); break;
    case 0x1000159: {
        const _NODE_INFO n = nodeRecord(first);
        std::memcpy(r, &n, sizeof n);
        break;
    }
    // Stores the byte count from payload bytes 4..7 and 32 text bytes from byte 8; the next case
    // returns both for the same key.
    case 0x1000163: {
        UserData& u = g_user[first];
        std::memcpy(&u.numByte, payload + 4, 4);
        std::memcpy(u.text, payload + 8, 32);
        break;
    }
    case 0x1000165: {
        const UserData& u = g_user[first];
        put32(0, u.numByte);
        std::memcpy(r + 4, u.text, 32);
        break;
    }
    case 0x1000167: std::memcpy(&g_user[first].version, payload + 4, 4); break;
    case 0x1000169: put32(0, g_user[first].version); break;
    case 0x100016B: put32(0, 0x0300); break;
    case 0x100016F: put32(0, 17); break;
    default: break;
    }
    const auto ret = o.returns.find(c.id);
    // The return value overwrites whatever a case wrote at that offset: the --return value for
    // this id, otherwise four zero bytes.
    std::memcpy(r + c.returnValueOffset, ret == o.returns.end() ? "\0\0\0\0" : reinterpret_cast<const char*>(&ret->second), 4);
    return c.writeReply(out, r);
}

void sendReply(const Options& o, uint32_t id, int fd, const uint8_t* frame, int length) {
    // Sends the first 6 bytes, then pauses 30 ms, then sends the rest, so the client sees a
    // partial header first; frames of 6 bytes or fewer go out whole.
    if (o.split == id && length > 6) {
        nwos::SendBytes(fd, frame, 6);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        nwos::SendBytes(fd, frame + 6, std::size_t(length - 6));
    } else {
        nwos::SendBytes(fd, frame, std::size_t(length));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Never outlive the test that started us.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Yields the next argument, or an empty string when none is left; unknown options are
        // ignored.
        auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
        // Parses id=value with the id in any strtoul base, so --return 0x1000003=-5 sets
        // returns[0x1000003] to -5.
        auto idValue = [&](std::map<uint32_t, int>& m) {
            const std::string v = next();
            const auto eq = v.find('=');
            m[uint32_t(std::strtoul(v.substr(0, eq).c_str(), nullptr, 0))] = std::atoi(v.substr(eq + 1).c_str());
        };
        if (a == "--ipc-suffix") o.suffix = next();
        else if (a == "--version-text") o.version = next();
        else if (a == "--flags") o.flags = uint32_t(std::atoi(next().c_str()));
        else if (a == "--hold-ready") o.holdReady = true;
        else if (a == "--no-listen") o.noListen = true;
        else if (a == "--silent") o.silent = true;
        else if (a == "--split") o.split = uint32_t(std::strtoul(next().c_str(), nullptr, 0));
        else if (a == "--own-sequence") o.ownSequence = true;
        else if (a == "--bad-length") idValue(o.badLength);
        else if (a == "--drop-after") o.dropAfter = std::atoi(next().c_str());
        else if (a == "--return") idValue(o.returns);
        else if (a == "--delay") idValue(o.delays);
        else if (a == "--hold") idValue(o.holds);
        else if (a == "--reply-bytes") idValue(o.replyBytes);
        else if (a == "--journal") o.journal = next();
    }
    if (!o.journal.empty()) g_journal = std::fopen(o.journal.c_str(), "a");
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    // A write to a closed client then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    nwos::SharedMemory status;
    std::string why;
    const auto opened = status.OpenOrCreate("/_QNSDK_SHARED_MEMORY_" + o.suffix, kSharedStatusSize, &why);
    if (opened != nwos::ShmOpen::Opened && opened != nwos::ShmOpen::Created) {
        std::fprintf(stderr, "status area refused: %s\n", why.c_str());
        return 1;
    }
    auto* s = static_cast<_SHARED_STATUS*>(status.Data());
    // The area is zeroed first; then the version and flags are set, and nodes 1 and 2 are marked
    // active to agree with nodeRecord.
    std::memset(s, 0, kSharedStatusSize);
    std::snprintf(s->DaemonVersion, sizeof s->DaemonVersion, "%s", o.version.c_str());
    s->DaemonFlags = o.flags;
    s->NodeActive[1] = s->NodeActive[2] = 1;

    int listenFd = -1;
    uint16_t port = 0;
    if (!o.noListen) {
        listenFd = nwos::TcpSocket(true);
        // Port 0 lets the system pick a port; LocalEnd reads it back for the ready line. With
        // --no-listen, the printed port stays 0.
        nwos::BindLoopback(listenFd, 0);
        nwos::ListenOn(listenFd, 8);
        nwos::LocalEnd(listenFd, nullptr, &port);
    }
    g_eventName = "/DAEMON_ACTIVE_EVENT" + o.suffix;
    // Unlinked first so the exclusive create succeeds over an event left behind; with --hold-ready
    // the event is never posted.
    sem_unlink(g_eventName.c_str());
    sem_t* event = sem_open(g_eventName.c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (!o.holdReady && event != SEM_FAILED) sem_post(event);
    std::printf("nwSDKDaemon ready 127.0.0.1:%u\n", unsigned(port));
    std::fflush(stdout);

    std::vector<Client> clients;
    int requests = 0;
    // A copy, so each id's count of bad totals runs down as replies go out.
    std::map<uint32_t, int> badLeft = o.badLength;
    while (!g_stop) {
        std::vector<pollfd> fds;
        // The listener, when present, is fds[0]; clients follow in vector order, which the index k
        // tracks below.
        if (listenFd >= 0) fds.push_back({listenFd, POLLIN, 0});
        for (const auto& c : clients) fds.push_back({c.fd, POLLIN, 0});
        if (fds.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // The 50 ms timeout lets the loop see g_stop soon after SIGTERM.
        if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
        std::size_t k = 0;
        if (listenFd >= 0 && (fds[k++].revents & POLLIN)) {
            const int fd = nwos::AcceptFrom(listenFd, true);
            if (fd >= 0) {
                nwos::SetNoDelay(fd);
                Client c;
                c.fd = fd;
                clients.push_back(std::move(c));
                journal("open\n");
            }
        }
        // A client accepted in this pass has no pollfd yet; the bound on k skips it until the next
        // poll.
        for (std::size_t i = 0; i < clients.size(); ++i, ++k) {
            if (k >= fds.size() || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Client& c = clients[i];
            uint8_t buf[4096];
            const long n = nwos::RecvBytes(c.fd, buf, sizeof buf);
            bool close = n <= 0;
            if (n > 0) c.frames->Append(buf, int(n));
            uint8_t payload[kMaxFrameSize];
            uint32_t id = 0, length = 0;
            // Twelve bytes is the frame header; packets are taken while at least that many bytes
            // are buffered.
            while (!close && c.frames->RemainingLength() >= 12) {
                // Every request is answered, a repeated sequence too.
                c.frames->SetLastReceivedSequence(0);
                if (!c.frames->NextPacket(&id, payload, &length)) break;
                const uint32_t sequence = c.frames->LastReceivedSequence();
                ++requests;
                int32_t first = 0;
                std::memcpy(&first, payload, 4);
                journal("req %#x %u %u %d\n", id, sequence, length, length >= 4 ? first : 0);
                // With --drop-after 2, the third request closes the connection unanswered.
                if (o.dropAfter >= 0 && requests > o.dropAfter) {
                    close = true;
                    break;
                }
                // Requests are still counted and journaled, but nothing is sent.
                if (o.silent) continue;
                uint8_t frame[kMaxFrameSize] = {};
                const CommandInfo* row = FindCommand(id);
                int replyLength = 4;
                if (row) {
                    replyLength = answer(o, *row, payload, frame + 12);
                } else {
                    // An unknown id gets a 4-byte payload holding only this code.
                    const int32_t unsupported = -500000;
                    std::memcpy(frame + 12, &unsupported, 4);
                }
                // The frame is zeroed: padding reads as zeros.
                if (const auto bytes = o.replyBytes.find(id); bytes != o.replyBytes.end())
                    replyLength = std::clamp(bytes->second, 0, kMaxFrameSize - 12);
                // The total counts the 12-byte header; a pending bad-length count replaces it with
                // 1025, while the bytes sent stay the same.
                uint32_t total = uint32_t(replyLength + 12);
                if (badLeft[id] > 0) {
                    --badLeft[id];
                    total = 1025;
                }
                // The sequence echoes the request, or with --own-sequence counts 1, 2, ... per
                // client.
                WriteFrameHeader(frame, {total, o.ownSequence ? ++c.ownSequence : sequence, id});
                if (!c.held.empty()) {
                    nwos::SendBytes(c.fd, c.held.data(), c.held.size());
                    c.held.clear();
                }
                // The reply is kept instead of sent; any earlier held reply was flushed just
                // above, so at most one is pending per client.
                if (o.holds.count(id)) {
                    c.held.assign(frame, frame + replyLength + 12);
                    continue;
                }
                const auto delay = o.delays.find(id);
                // Waits in 5 ms steps so SIGTERM cuts a long delay short.
                if (delay != o.delays.end())
                    for (int waited = 0; waited < delay->second && !g_stop; waited += 5)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                sendReply(o, id, c.fd, frame, replyLength + 12);
            }
            if (close) {
                nwos::CloseSocket(c.fd);
                journal("close\n");
                // Erasing shifts the clients out of line with fds, so the pass ends here and the
                // other clients wait for the next poll.
                clients.erase(clients.begin() + long(i));
                break;
            }
        }
    }
    for (auto& c : clients) nwos::CloseSocket(c.fd);
    if (event != SEM_FAILED) sem_close(event);
    // Removes the event and status area names so the next run with this suffix starts fresh.
    sem_unlink(g_eventName.c_str());
    shm_unlink(("/_QNSDK_SHARED_MEMORY_" + o.suffix).c_str());
    return 0;
}
