/*
 * Serves one log name over a Unix stream socket, one connection at a time on a single thread.
 * run() first claims the name with an exclusive lock on a lock file beside the socket, binds a
 * socket only its owner can use, and loads the destination, size limit and filters from the
 * settings store. Each connection must come from the same user and send exactly one NUL-terminated
 * record within the time limit. The parsed record either appends a filtered message to the log
 * file or changes its destination, size limit, settings key or filters, and its text is then
 * echoed as one line to the output stream.
 */
#include "log_server.h"

#include "varl_log_filter.h"
#include "varl_log_registry.h"
#include "varl_log_socket.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace varllog {
namespace {

// The read buffer is one byte larger than this, so a record that is too long shows up as more than
// kMaxRecord bytes rather than being cut short.
constexpr size_t kMaxRecord = VARLLOG_MAX_MESSAGE_LENGTH;
// The whole record must arrive within this time: the server is single-threaded
// and a peer that trickles bytes must not hold it.
constexpr int kRecordTimeoutMs = 2000;
constexpr char kDefaultKey[] = "QUENZAR_Log\\QUENZAR_Log";
constexpr char kDefaultDestination[] = "QUENZAR_Log.log";
// Both the store value and a size-limit record use this value to mean no limit, which is kept as
// -1.
constexpr uint32_t kNoLimitKB = 0xFFFFFFFFu;
constexpr int64_t kBytesPerKB = 1020;

// One line for the output: line breaks become spaces, trailing ones go.
std::string oneLine(const std::string& text) {
    // Example: "a\r\nb\n" loses its trailing "\n" to become "a\r\nb", and the inner "\r\n" then
    // turns into two spaces, giving "a  b".
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return line;
}

// Accepts "-1" or one to ten decimal digits up to 4294967295, and 4294967295 itself also yields
// -1. Signs, spaces and empty text are rejected before std::stoull runs, so the conversion cannot
// throw or overflow.
bool parseLimitKB(const std::string& text, int64_t* kb) {
    if (text == "-1") {
        *kb = -1;
        return true;
    }
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const uint64_t v = std::stoull(text);
    if (v > kNoLimitKB)
        return false;
    *kb = v == kNoLimitKB ? -1 : static_cast<int64_t>(v);
    return true;
}

} // namespace

// Every filter bit stays set until run() loads the stored settings.
LogServer::LogServer(std::string serverName, std::FILE* out)
    : name_(std::move(serverName)), out_(out), key_(kDefaultKey), filters_(kFilterAll) {}

// listenFd_ is set only at the end of a successful listen(), so a server that lost the lock never
// unlinks the socket of the server that holds it.
LogServer::~LogServer() {
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        ::unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

void LogServer::say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(out_, format, args);
    va_end(args);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void LogServer::loadSettings() {
    RegistryStore store;
    const std::string sec = std::string("Software\\") + key_;
    std::string destination;
    if (!store.getString(sec, "DestinationName", &destination) || destination.empty())
        destination = kDefaultDestination;
    // A destination that is missing from the store or empty falls back to the default file name.
    file_.setPath(resolveLogPath(destination));
    uint32_t kb = kNoLimitKB;
    store.getDword(sec, "OutputSizeLimitKB", &kb);
    // A stored limit of 10 becomes 10 * 1020 = 10200 bytes. With no stored value, kb keeps its
    // no-limit value and the limit is -1.
    file_.setLimit(kb == kNoLimitKB ? -1 : static_cast<int64_t>(kb) * kBytesPerKB);
    loadFilters();
}

// The server only reads the store: a missing filter value counts as on.
void LogServer::loadFilters() {
    RegistryStore store;
    const std::string sec = std::string("Software\\") + key_ + "\\Filters";
    filters_ = 0;
    for (const auto& f : kFilterNames) {
        uint32_t value = 1;
        store.getDword(sec, f.longName, &value);
        if (value != 0)
            filters_ |= f.bit;
    }
}

// A record passes when each group it names shares a bit with the filters.
bool LogServer::passes(uint32_t filter) const {
    // A group only restricts a record that sets at least one of its bits. For example, a record
    // with level bits only is checked against the level filters alone.
    for (uint32_t group : {uint32_t(kGroupBuild), uint32_t(kGroupDestination), uint32_t(kGroupLevel)}) {
        if ((filter & group) != 0 && (filter & filters_ & group) == 0)
            return false;
    }
    return true;
}

bool LogServer::listen() {
    socketPath_ = socketPath(name_);
    if (socketPath_.empty()) {
        say("cannot serve \"%s\": the socket folder is not private or the name does not fit", name_.c_str());
        return false;
    }
    // The lock is held for the server's whole life. LOCK_NB makes a second server fail at once,
    // and O_NOFOLLOW refuses a symlink at the lock path.
    lockFd_ = ::open((socketPath_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        say("cannot serve \"%s\": another server has it", name_.c_str());
        return false;
    }
    ::unlink(socketPath_.c_str()); // a socket left behind by a server that died
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    // With this umask the socket file is created with mode 0600 at bind time. The old mask is
    // restored straight after.
    const mode_t old = ::umask(0177);
    const bool bound = s >= 0 && ::bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old);
    if (!bound || ::listen(s, 128) != 0) {
        say("cannot serve \"%s\": %s", socketPath_.c_str(), std::strerror(errno));
        if (s >= 0)
            ::close(s);
        return false;
    }
    listenFd_ = s;
    return true;
}

int LogServer::run(const volatile std::sig_atomic_t* stop, const sigset_t* waitMask) {
    if (!listen())
        return 1;
    loadSettings();
    say("serving \"%s\" at %s", name_.c_str(), socketPath_.c_str());
    while (!*stop) {
        pollfd p{listenFd_, POLLIN, 0};
        // SIGTERM and SIGINT are unblocked only inside this wait, so a stop request cannot slip in
        // between the check of *stop and the wait. It ends the wait with EINTR and the loop test
        // then sees the flag.
        const int n = ::ppoll(&p, 1, nullptr, waitMask);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            say("poll failed: %s", std::strerror(errno));
            return 1;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Each connection is served to completion and closed before the next accept, so a slow
        // client delays every other client.
        serveConnection(fd);
        ::close(fd);
    }
    say("stopped");
    return 0;
}

void LogServer::serveConnection(int fd) {
    uid_t uid = 0;
    pid_t pid = 0;
    // A failed credential lookup also drops the peer. The uid it reports is then still 0.
    if (!peerCredentials(fd, &uid, &pid) || uid != ::getuid()) {
        say("dropped connection: peer of another user (uid %u)", static_cast<unsigned>(uid));
        return;
    }
    char buf[kMaxRecord + 1];
    size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRecordTimeoutMs);
    // Reads continue until the peer closes its end or the buffer is full, and a single deadline
    // covers the whole record rather than each read.
    while (got < sizeof buf) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            say("dropped connection: no whole record within %d ms", kRecordTimeoutMs);
            return;
        }
        const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            say("dropped connection: %s", std::strerror(errno));
            return;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got == 0)
        return; // a client only checking that we answer
    if (got > kMaxRecord) {
        say("dropped connection: record longer than %zu bytes", kMaxRecord);
        return;
    }
    const void* nul = std::memchr(buf, '\0', got);
    if (!nul) {
        say("dropped connection: record without its NUL");
        return;
    }
    const size_t length = static_cast<size_t>(static_cast<const char*>(nul) - buf);
    // The NUL must be the last byte. For example, "abc\0" gives got 4 and length 3, while "abc\0x"
    // is dropped.
    if (length + 1 != got) {
        say("dropped connection: bytes after the record's NUL");
        return;
    }
    const std::string text(buf, length);
    RecordFields record;
    std::string why;
    if (!parseRecord(text, &record, &why)) {
        say("dropped connection: %s", why.c_str());
        return;
    }
    handle(record, text);
}

// The record's line is printed once the record has taken effect.
void LogServer::handle(const RecordFields& r, const std::string& text) {
    const std::string line = oneLine(text);
    switch (r.type) {
    case kRecordMessage:
        // A message that fails the filters is neither written nor echoed.
        if (!passes(r.filter))
            return;
        if (!file_.append(r))
            say("could not write to \"%s\"", file_.path().c_str());
        say("%s", line.c_str());
        return;
    case kRecordErase:
        if (!file_.erase())
            say("could not erase \"%s\"", file_.path().c_str());
        say("%s", line.c_str());
        return;
    case kRecordDestination:
        // An empty destination goes back to the default file name.
        file_.setPath(resolveLogPath(r.message.empty() ? std::string(kDefaultDestination) : r.message));
        say("%s", line.c_str());
        say("destination \"%s\"", file_.path().c_str());
        return;
    case kRecordRegistryKey:
        // An empty key keeps the current key, but the filters are still reloaded from the store.
        if (!r.message.empty())
            key_ = r.message;
        loadFilters();
        say("%s", line.c_str());
        return;
    case kRecordSizeLimit: {
        int64_t kb = -1;
        if (!parseLimitKB(r.message, &kb)) {
            say("dropped connection: size limit is not a number");
            return;
        }
        // A limit of -1 from parseLimitKB means no limit. Any other value is scaled by
        // kBytesPerKB.
        file_.setLimit(kb < 0 ? -1 : kb * kBytesPerKB);
        say("%s", line.c_str());
        return;
    }
    case kRecordStart:
    case kRecordStop:
        say("%s", line.c_str());
        return;
    case kRecordFiltersChanged:
        loadFilters();
        say("%s", line.c_str());
        return;
    default:
        say("dropped connection: unknown record type %d", r.type);
        return;
    }
}

} // namespace varllog
