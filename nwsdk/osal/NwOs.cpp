/*
 * Gives the POSIX side of the library's inter-process objects and process checks. Shared-memory
 * segments, process-shared robust mutexes and named semaphores are opened by name. An object
 * another process created is used only when it belongs to the effective user, has no group or
 * other access, and has the expected size. PollAdvisor sets how long to spin for a loopback reply
 * from where the socket's packets arrive. ProcessRunning looks through /proc for a process of the
 * same user by name and IPC suffix. PeerUidLookup finds the uid behind a loopback TCP peer through
 * sock_diag netlink, falling back to /proc/net/tcp.
 */
#include "NwOs.h"

#include <atomic>
#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <semaphore.h>
#include <sstream>
#include <time.h>
#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nwos {

std::string IpcSuffix() {
    // An unset variable gives an empty suffix, and names then carry none.
    const char* s = std::getenv("AXIORA_NWSDK_IPC_SUFFIX");
    return s ? std::string(s) : std::string();
}

// Example: base "x" with suffix "-2" gives "/x-2". The leading slash is the form shm_open and
// sem_open take for a portable name.
std::string IpcName(const std::string& base) { return "/" + base + IpcSuffix(); }

bool CheckOwnerOnly(int fd, std::size_t size, std::string* why) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        if (why) *why = std::string("fstat failed: ") + std::strerror(errno);
        return false;
    }
    // All three must hold: owner is the effective user, no group or other permission bits, and
    // exactly the expected size. On refusal why gets the actual owner, mode and size.
    const bool ok = st.st_uid == geteuid() && (st.st_mode & 077) == 0 && std::size_t(st.st_size) == size;
    if (!ok && why) {
        char b[160];
        std::snprintf(b, sizeof b, "owner %u, mode %04o, %lld bytes", unsigned(st.st_uid),
                      unsigned(st.st_mode & 07777), static_cast<long long>(st.st_size));
        *why = b;
    }
    return ok;
}

namespace {

// Opens or creates the object; fd >= 0 on success, created tells which.
int openOrCreateFd(const std::string& name, std::size_t size, bool* created, std::string* why) {
    // Each of up to three rounds tries a plain open, then an exclusive create. A creator racing
    // this one makes the create fail with EEXIST, and the next round opens that object; any other
    // errno ends the loop.
    for (int tries = 0; tries < 3; ++tries) {
        // Without O_CREAT the mode argument is ignored, so 0 is passed.
        int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0);
        if (fd >= 0) {
            *created = false;
            return fd;
        }
        if (errno != ENOENT) break;
        fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            // The creation mode passes the umask; set it plainly.
            if (fchmod(fd, 0600) != 0 || ftruncate(fd, off_t(size)) != 0) {
                if (why) *why = std::string("cannot size it: ") + std::strerror(errno);
                close(fd);
                // The object is removed so that no later opener finds one left unsized.
                shm_unlink(name.c_str());
                return -1;
            }
            *created = true;
            return fd;
        }
        if (errno != EEXIST) break;
        // Someone created it between our two calls: open theirs.
    }
    // errno here is the one from the last failed shm_open.
    if (why) *why = std::strerror(errno);
    return -1;
}

} // namespace

ShmOpen SharedMemory::OpenOrCreate(const std::string& name, std::size_t size, std::string* why) {
    Unmap();
    bool created = false;
    const int fd = openOrCreateFd(name, size, &created, why);
    if (fd < 0) return ShmOpen::Failed;
    // A freshly created object skips the check: this call just set it to 0600 and sized it.
    if (!created && !CheckOwnerOnly(fd, size, why)) {
        close(fd);
        return ShmOpen::Refused;
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // errno is saved before close, which may overwrite it.
    const int err = errno;
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (p == MAP_FAILED) {
        if (why) *why = std::string("mmap failed: ") + std::strerror(err);
        return ShmOpen::Failed;
    }
    data_ = p;
    size_ = size;
    // Only the creator zeroes the memory; an opener keeps the contents as it finds them.
    if (created) std::memset(p, 0, size);
    return created ? ShmOpen::Created : ShmOpen::Opened;
}

void SharedMemory::Unmap() {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

// The ready flag becomes 1 only after the mutex is initialised, so an opener never locks a
// half-made mutex.
struct NamedMutex::Block {
    pthread_mutex_t mutex;
    std::atomic<uint32_t> ready;
};

bool NamedMutex::Open(const std::string& name, std::string* why) {
    Close();
    bool created = false;
    const int fd = openOrCreateFd(name, sizeof(Block), &created, why);
    if (fd < 0) return false;
    if (!created) {
        // The creator may still be sizing it: give it a moment, bounded.
        struct stat st {};
        // Up to 200 checks 5 ms apart, about one second, while the size is still 0. The owner
        // check below then refuses a segment still unsized.
        for (int i = 0; i < 200 && fstat(fd, &st) == 0 && st.st_size == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!CheckOwnerOnly(fd, sizeof(Block), why)) {
            close(fd);
            return false;
        }
    }
    void* p = mmap(nullptr, sizeof(Block), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p == MAP_FAILED) {
        if (why) *why = std::string("mmap failed: ") + std::strerror(errno);
        return false;
    }
    auto* block = static_cast<Block*>(p);
    if (created) {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        // Process-shared so it works through each process's mapping. Robust so a holder's death
        // shows as EOWNERDEAD. Recursive so the holding thread may lock again.
        pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&block->mutex, &attr);
        pthread_mutexattr_destroy(&attr);
        // The release store pairs with the opener's acquire load, so an opener that sees 1 also
        // sees the initialised mutex.
        block->ready.store(1, std::memory_order_release);
    } else {
        int i = 0;
        // Waits at most about one second for the creator to finish initialising.
        while (block->ready.load(std::memory_order_acquire) != 1 && i++ < 200)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (block->ready.load(std::memory_order_acquire) != 1) {
            if (why) *why = "never initialised";
            munmap(p, sizeof(Block));
            return false;
        }
    }
    block_ = block;
    // Tells the caller whether another process made the block.
    existed_ = !created;
    return true;
}

void NamedMutex::Close() {
    if (block_) munmap(block_, sizeof(Block));
    block_ = nullptr;
    existed_ = false;
}

bool NamedMutex::Lock() {
    if (!block_) return false;
    const int rc = pthread_mutex_lock(&block_->mutex);
    // A holder died with the lock: the mutex is marked consistent and the caller holds it. Without
    // that call, unlocking would make the mutex unusable.
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&block_->mutex);
        return true;
    }
    return rc == 0;
}

NamedMutex::Wait NamedMutex::Lock(std::optional<std::chrono::steady_clock::time_point> deadline,
                                   const std::atomic<bool>& stop) {
    // Results: Held when locked, TimedOut at the deadline, Stopped when stop is set, Failed on any
    // other error. Without a deadline it waits until the lock comes or stop is set.
    if (!block_) return Wait::Failed;
    // The timed wait counts on the system clock, which may be set: it waits
    // in short slices and the deadline is kept on the steady clock.
    constexpr auto kSlice = std::chrono::milliseconds(10);
    // The first attempt is a trylock, so an uncontended lock reads no clocks.
    int rc = pthread_mutex_trylock(&block_->mutex);
    while (rc == EBUSY || rc == ETIMEDOUT) {
        if (stop.load(std::memory_order_acquire)) return Wait::Stopped;
        auto slice = std::chrono::steady_clock::duration(kSlice);
        if (deadline) {
            const auto left = *deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return Wait::TimedOut;
            // Example: with 4 ms left, the slice shrinks from 10 ms to 4 ms, so the wait never
            // overshoots the steady deadline.
            slice = std::min(slice, left);
        }
        timespec at {};
        clock_gettime(CLOCK_REALTIME, &at);
        // Carry example: tv_nsec 995,000,000 plus a 10 ms slice gives 1,005,000,000 ns, so tv_sec
        // gains 1 and tv_nsec becomes 5,000,000.
        const long long ns = at.tv_nsec + std::chrono::duration_cast<std::chrono::nanoseconds>(slice).count();
        at.tv_sec += time_t(ns / 1000000000);
        at.tv_nsec = long(ns % 1000000000);
        rc = pthread_mutex_timedlock(&block_->mutex, &at);
    }
    // EOWNERDEAD can come from either the trylock or a timed lock, so it is handled once after the
    // loop.
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&block_->mutex);
        rc = 0;
    }
    if (rc != 0) return Wait::Failed;
    // Given up while the lock came: not ours to keep.
    if (stop.load(std::memory_order_acquire)) {
        pthread_mutex_unlock(&block_->mutex);
        return Wait::Stopped;
    }
    return Wait::Held;
}

void NamedMutex::Unlock() {
    if (block_) pthread_mutex_unlock(&block_->mutex);
}

// Removes only the name; mappings already made stay usable, and later opens create a new object.
void UnlinkShm(const std::string& name) { shm_unlink(name.c_str()); }

namespace {
// A loopback round trip between two free CPUs takes some 10 to 30 us; a poll
// that long costs less than the two wake-ups it saves.
constexpr auto kPollBudget = std::chrono::microseconds(40);
// Messages to sleep for after a poll did not pay, before looking again.
constexpr int kPauseSameCpu = 64;
constexpr int kPauseAfterMisses = 64;
// Answered polls after which the placement is looked at again.
constexpr int kTrustAnswered = 16;
} // namespace

// Returns how long to poll before sleeping, with zero meaning no poll. A pause counts down first,
// then the trusted polls, and only then is the socket's CPU placement checked again.
std::chrono::nanoseconds PollAdvisor::Budget(int fd) {
    if (pause_ > 0) {
        --pause_;
        return std::chrono::nanoseconds::zero();
    }
    // While polls are answered the placement is looked at only now and then.
    if (trust_ > 0) {
        --trust_;
        return kPollBudget;
    }
    // For loopback TCP the CPU that took a packet in is the sender's.
    int peer = -1;
    socklen_t len = sizeof peer;
    // A failed query, an unknown CPU (-1) or a sender on this thread's own CPU all give no poll,
    // and polls stay off for the next 64 calls.
    if (::getsockopt(fd, SOL_SOCKET, SO_INCOMING_CPU, &peer, &len) != 0 || peer < 0 || peer == ::sched_getcpu()) {
        pause_ = kPauseSameCpu;
        return std::chrono::nanoseconds::zero();
    }
    // Example: after a good check the next 16 calls poll without checking, and the 17th checks
    // placement again unless a miss ends the trust sooner.
    trust_ = kTrustAnswered;
    return kPollBudget;
}

void PollAdvisor::Result(bool answered) {
    if (answered) {
        misses_ = 0;
        return;
    }
    // A miss drops the trust, so the next Budget looks at placement again.
    trust_ = 0;
    // misses_ is cleared by each answered poll, so only two misses in a row start the 64-call
    // pause.
    if (++misses_ >= 2) {
        misses_ = 0;
        pause_ = kPauseAfterMisses;
    }
}

bool NamedEvent::Open(const std::string& name, std::string* why) {
    Close();
    // Named semaphores live as /dev/shm/sem.<name>; check before use.
    const std::string path = "/dev/shm/sem." + name.substr(1);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails the S_ISREG test below.
    if (::lstat(path.c_str(), &st) != 0) {
        if (why) *why = "missing";
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        if (why) {
            char b[96];
            std::snprintf(b, sizeof b, "owner %u, mode %04o", unsigned(st.st_uid), unsigned(st.st_mode & 07777));
            *why = b;
        }
        return false;
    }
    // Flags 0 open an existing semaphore only; this never creates one.
    sem_t* s = sem_open(name.c_str(), 0);
    if (s == SEM_FAILED) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    sem_ = s;
    return true;
}

void NamedEvent::Close() {
    if (sem_) sem_close(static_cast<sem_t*>(sem_));
    sem_ = nullptr;
}

// Returns 1 when the semaphore was taken, 0 on time-out, and -1 on any other error or when not
// open. Example: 2500 ms adds 2 s and 500,000,000 ns to the monotonic now, with a carry into
// seconds at a full second.
int NamedEvent::Wait(unsigned ms) {
    if (!sem_) return -1;
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += long(ms % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_clockwait(static_cast<sem_t*>(sem_), CLOCK_MONOTONIC, &deadline) == 0) return 1;
        // An interrupted wait retries with the same absolute deadline, so signals do not stretch
        // the total wait.
        if (errno == EINTR) continue;
        return errno == ETIMEDOUT ? 0 : -1;
    }
}

void NamedEvent::Post() {
    if (sem_) sem_post(static_cast<sem_t*>(sem_));
}

namespace {

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // A missing or unreadable file gives an empty string.
    s << in.rdbuf();
    return s.str();
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string stripExe(std::string s) {
    // The match ignores case and needs more than four characters, so a bare ".exe" stays as it is.
    if (s.size() > 4 && lower(s.substr(s.size() - 4)) == ".exe") s.resize(s.size() - 4);
    return s;
}

// NUL-separated list of a /proc file.
std::vector<std::string> proclist(const std::string& path) {
    std::vector<std::string> out;
    const std::string all = readWhole(path);
    std::size_t start = 0;
    // Running to all.size() keeps a last item with no trailing NUL; empty items are skipped, so
    // "a\0\0b" gives {"a", "b"}.
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || all[i] == 0) {
            if (i > start) out.push_back(all.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::string suffixOf(int pid) {
    const auto args = proclist("/proc/" + std::to_string(pid) + "/cmdline");
    // Searched in order: a separate "--ipc-suffix X" pair, then the joined "--ipc-suffix=X" form,
    // then the environment; 13 and 24 are the prefix lengths. No match gives an empty suffix.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--ipc-suffix") return args[i + 1];
    for (const auto& a : args)
        if (a.rfind("--ipc-suffix=", 0) == 0) return a.substr(13);
    for (const auto& e : proclist("/proc/" + std::to_string(pid) + "/environ"))
        if (e.rfind("AXIORA_NWSDK_IPC_SUFFIX=", 0) == 0) return e.substr(24);
    return {};
}

} // namespace

std::string ProcessImageName(int pid) {
    char buf[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // One byte is kept free for the terminator; a target of 4095 bytes or more comes back cut
    // short.
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    std::string path(buf);
    const auto slash = path.rfind('/');
    // Only the last path part is returned; a failed readlink gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ProcessRunning(const std::string& name, const std::string& suffix) {
    // Both sides drop ".exe" and compare in lower case, so "Tool.EXE" matches a process named
    // "tool".
    const std::string want = lower(stripExe(name));
    DIR* d = ::opendir("/proc");
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        const int pid = std::atoi(e->d_name);
        struct stat st {};
        // The owner of /proc/<pid> is the process's uid; only the effective user's own processes
        // are considered.
        if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) != 0 || st.st_uid != geteuid()) continue;
        std::string comm = readWhole("/proc/" + std::to_string(pid) + "/comm");
        while (!comm.empty() && (comm.back() == '\n' || comm.back() == 0)) comm.pop_back();
        if (lower(stripExe(comm)) != want) continue;
        // The suffix must match exactly, so an empty suffix matches only a process that carries
        // none.
        if (suffixOf(pid) != suffix) continue;
        found = true;
        break;
    }
    ::closedir(d);
    return found;
}

namespace {

bool ends(int fd, sockaddr_in* local, sockaddr_in* peer) {
    socklen_t len = sizeof *local;
    // Both ends must be IPv4; any other family gives false.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(local), &len) != 0 || local->sin_family != AF_INET) return false;
    len = sizeof *peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(peer), &len) == 0 && peer->sin_family == AF_INET;
}

// The far end's socket lists the peer's address as local and ours as remote.
long uidFromProcNet(const sockaddr_in& local, const sockaddr_in& peer) {
    char want[64];
    std::snprintf(want, sizeof want, "%08X:%04X %08X:%04X", unsigned(peer.sin_addr.s_addr), unsigned(ntohs(peer.sin_port)),
                  unsigned(local.sin_addr.s_addr), unsigned(ntohs(local.sin_port)));
    std::istringstream lines(readWhole("/proc/net/tcp"));
    std::string line;
    std::getline(lines, line); // header
    while (std::getline(lines, line)) {
        std::istringstream f(line);
        std::string slot, loc, rem, state, queues, timer, retr;
        long uid = -1;
        // The eighth field of each line is the uid.
        f >> slot >> loc >> rem >> state >> queues >> timer >> retr >> uid;
        // The first line whose addresses match gives its uid; no match gives -1.
        if (loc + " " + rem == want) return uid;
    }
    return -1;
}

} // namespace

PeerUidLookup::~PeerUidLookup() {
    if (netlink_ >= 0) ::close(netlink_);
}

long PeerUidLookup::Uid(int fd) {
    sockaddr_in local {}, peer {};
    // A socket that is not a connected IPv4 one gives -1.
    if (!ends(fd, &local, &peer)) return -1;
    return Uid(local.sin_addr.s_addr, local.sin_port, peer.sin_addr.s_addr, peer.sin_port);
}

long PeerUidLookup::Uid(uint32_t localAddr, uint16_t localPort, uint32_t peerAddr, uint16_t peerPort) {
    sockaddr_in local {}, peer {};
    local.sin_family = peer.sin_family = AF_INET;
    local.sin_addr.s_addr = localAddr;
    local.sin_port = localPort;
    peer.sin_addr.s_addr = peerAddr;
    peer.sin_port = peerPort;
    // The netlink socket is opened on first use and kept for later calls; when it cannot be
    // opened, /proc/net/tcp is read instead.
    if (netlink_ < 0) netlink_ = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (netlink_ < 0) return uidFromProcNet(local, peer);
    // The far end is the socket whose source is our peer and whose
    // destination is us; asked for alone, not in a dump of every socket.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } q {};
    q.header.nlmsg_len = sizeof q;
    q.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    q.header.nlmsg_flags = NLM_F_REQUEST;
    // Each question gets a new sequence number, so replies left from earlier questions are skipped
    // below.
    q.header.nlmsg_seq = ++sequence_;
    q.request.sdiag_family = AF_INET;
    q.request.sdiag_protocol = IPPROTO_TCP;
    // Every TCP state is allowed, so a closing far end can still be found.
    q.request.idiag_states = ~0u;
    q.request.id.idiag_sport = peer.sin_port;
    q.request.id.idiag_dport = local.sin_port;
    q.request.id.idiag_src[0] = peer.sin_addr.s_addr;
    q.request.id.idiag_dst[0] = local.sin_addr.s_addr;
    // INET_DIAG_NOCOOKIE lets any socket with this address tuple match.
    q.request.id.idiag_cookie[0] = q.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink_, &q, sizeof q, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) != long(sizeof q)) {
        ::close(netlink_);
        netlink_ = -1;
        return uidFromProcNet(local, peer);
    }
    // The kernel answers within the send; whatever is not there now is not
    // coming. Answers to earlier questions are told apart by the sequence.
    alignas(nlmsghdr) uint8_t reply[2048];
    long uid = -1;
    for (;;) {
        const long n = ::recv(netlink_, reply, sizeof reply, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        // An empty or failed read ends the lookup with whatever uid was found so far, else -1.
        if (n <= 0) return uid;
        int left = int(n);
        for (auto* h = reinterpret_cast<nlmsghdr*>(reply); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_seq != q.header.nlmsg_seq) continue;
            // An error reply, such as no matching socket, or the end of a dump stops the lookup.
            if (h->nlmsg_type == NLMSG_ERROR || h->nlmsg_type == NLMSG_DONE) return uid;
            if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) continue;
            const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
            // The tuple is checked again so that only the far end's record sets the uid.
            if (m->id.idiag_sport == peer.sin_port && m->id.idiag_dport == local.sin_port &&
                m->id.idiag_src[0] == peer.sin_addr.s_addr && m->id.idiag_dst[0] == local.sin_addr.s_addr)
                uid = long(m->idiag_uid);
            // A reply without NLM_F_MULTI is complete, so its uid is final.
            if ((h->nlmsg_flags & NLM_F_MULTI) == 0) return uid;
        }
    }
}

long LoopbackPeerUid(int fd) {
    // Each call opens and closes its own netlink socket; a caller with many lookups keeps one
    // PeerUidLookup instead.
    PeerUidLookup lookup;
    return lookup.Uid(fd);
}

} // namespace nwos
