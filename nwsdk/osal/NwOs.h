#pragma once
// The networked SDK's one way to the operating system's IPC objects: shared
// memory and named mutexes (later the daemon's event and the sockets). Every
// named object is owner-only: created 0600 with O_EXCL, and an existing one
// is used only when it belongs to us, grants nothing to group or others and
// has the expected size, so another user can neither feed nor block us.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace nwos {

// "AXIORA_NWSDK_IPC_SUFFIX", appended to every object name (empty by default).
std::string IpcSuffix();
// "/" + base + suffix: the name of a POSIX shared-memory object.
std::string IpcName(const std::string& base);

// Checks an open object: owner, mode and size. On refusal `why` names them.
bool CheckOwnerOnly(int fd, std::size_t size, std::string* why);

enum class ShmOpen { Opened, Created, Refused, Failed };

// A mapped shared-memory object of a fixed size.
class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory() { Unmap(); }
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Opens the object read-write, or, when it is missing, creates it zero-filled.
    ShmOpen OpenOrCreate(const std::string& name, std::size_t size, std::string* why);
    void Unmap();
    void* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

// A process-shared, robust, recursive mutex living in a shared-memory object
// of its own name. A holder that dies leaves it to the next waiter, which
// repairs it and counts it as acquired.
class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { Close(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Opens the mutex of that (already suffixed) name, creating it when missing.
    bool Open(const std::string& name, std::string* why = nullptr);
    void Close();
    bool IsOpen() const { return block_ != nullptr; }
    // True when Open found the object already there.
    bool Existed() const { return existed_; }

    bool Lock();
    enum class Wait { Held, TimedOut, Stopped, Failed };
    // Waits at most until the deadline (none: no limit) and gives up once
    // `stop` is set, which it looks at every few milliseconds.
    Wait Lock(std::optional<std::chrono::steady_clock::time_point> deadline, const std::atomic<bool>& stop);
    void Unlock();

private:
    struct Block;
    Block* block_ = nullptr;
    bool existed_ = false;
};

// The daemon's ready event: a POSIX named semaphore ("/" + base + suffix),
// used only when it is ours alone.
class NamedEvent {
public:
    NamedEvent() = default;
    ~NamedEvent() { Close(); }
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    // False when missing or not owner-only (why says which).
    bool Open(const std::string& name, std::string* why = nullptr);
    void Close();
    // 1 signalled, 0 timed out, -1 failed; waits on the monotonic clock.
    int Wait(unsigned ms);
    void Post();

private:
    void* sem_ = nullptr;
};

// Base name of a process's executable ("" when it cannot be read).
std::string ProcessImageName(int pid);
// Whether a process named like `name` (case ignored, ".exe" off) runs under
// our uid with the given IPC suffix (its --ipc-suffix argument, else its
// AXIORA_NWSDK_IPC_SUFFIX).
bool ProcessRunning(const std::string& name, const std::string& suffix);
// The uid owning the far end of a loopback TCP connection; -1 when it is
// not found. The kernel is asked for that one socket (sock_diag), which takes
// microseconds whatever the number of sockets; only where sock_diag is
// missing is /proc/net/tcp read instead. A lookup keeps its netlink socket
// for the next question.
class PeerUidLookup {
public:
    PeerUidLookup() = default;
    ~PeerUidLookup();
    PeerUidLookup(const PeerUidLookup&) = delete;
    PeerUidLookup& operator=(const PeerUidLookup&) = delete;
    long Uid(int fd);
    // The same for a connection whose two ends are known (network order).
    long Uid(uint32_t localAddr, uint16_t localPort, uint32_t peerAddr, uint16_t peerPort);

private:
    int netlink_ = -1;
    uint32_t sequence_ = 0;
};
long LoopbackPeerUid(int fd);

// How long to poll for a peer's next message on a socket before sleeping
// for it in the kernel. Polling spares both ends a wake-up, but pays only
// while the peer runs on another CPU: a peer on our CPU cannot answer while
// we poll. So it polls only when the peer's last packet came from another
// CPU, and pauses for a while after polls that went unanswered (a peer
// that sleeps, or is kept off its CPU by others). One per socket, used by one
// thread at a time.
class PollAdvisor {
public:
    // The polling budget for the next message on `fd` (zero: sleep at once).
    std::chrono::nanoseconds Budget(int fd);
    // Whether the message came within the budget.
    void Result(bool answered);

private:
    int pause_ = 0;  // messages to wait for asleep before polling again
    int trust_ = 0;  // messages to poll for before the placement is looked at again
    int misses_ = 0; // unanswered polls in a row
};

// Removes a named object (tests clean up after themselves with it).
void UnlinkShm(const std::string& name);

} // namespace nwos
