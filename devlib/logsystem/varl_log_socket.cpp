/*
 * Finds and checks the per-user socket folder, builds a server's socket path inside it, and opens
 * connections only to peers of the same user. connectToServer connects without blocking, so an
 * absent or busy server never stalls the caller. It then checks the peer's user with SO_PEERCRED
 * and switches the socket to blocking writes with a 2-second send timeout, which bounds each send
 * in sendAll.
 */
#include "varl_log_socket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace varllog {
namespace {

constexpr int kSendTimeoutMs = 2000;

// lstat keeps a symlink from passing as the folder; the owner must be this user and the permission
// bits exactly 0700.
bool privateDir(const std::string& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

} // namespace

std::string socketFolder() { return privateRuntimeFolder("axiorav3-log"); }

std::string privateRuntimeFolder(const std::string& leaf) {
    std::string dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        dir = std::string(runtime) + "/" + leaf;
    else
        dir = "/tmp/" + leaf + "-" + std::to_string(::getuid());
    // An existing path is accepted here and then judged by privateDir.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return privateDir(dir) ? dir : std::string();
}

std::string socketPath(const std::string& serverName) {
    // Names that would leave the folder, or be cut short at an embedded NUL, give no path.
    if (serverName.empty() || serverName == "." || serverName == ".." ||
        serverName.find('/') != std::string::npos || serverName.find('\0') != std::string::npos)
        return {};
    const std::string dir = socketFolder();
    if (dir.empty())
        return {};
    std::string path = dir + "/" + serverName;
    // sun_path needs room for the terminating NUL, hence >=.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path))
        return {};
    return path;
}

bool peerCredentials(int fd, uid_t* uid, pid_t* pid) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    if (uid)
        *uid = cred.uid;
    if (pid)
        *pid = cred.pid;
    return true;
}

ConnectResult connectToServer(const std::string& path, int* fd) {
    *fd = -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return ConnectResult::Foreign;
    // The copy includes the NUL.
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

    // Non-blocking, so connect returns at once instead of waiting on a full listen queue.
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return ConnectResult::Absent;
    int rc;
    do {
        rc = ::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(s);
        return ConnectResult::Absent; // missing, refused, or its queue is full for now
    }
    uid_t uid = 0;
    // A peer whose credentials cannot be read counts as foreign, just like one of another user.
    if (!peerCredentials(s, &uid, nullptr) || uid != ::getuid()) {
        ::close(s);
        return ConnectResult::Foreign;
    }
    // Back to blocking writes, bounded by a send timeout.
    const int flags = ::fcntl(s, F_GETFL);
    ::fcntl(s, F_SETFL, flags & ~O_NONBLOCK);
    // 2000 ms becomes 2 s and 0 µs.
    timeval tv{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    *fd = s;
    return ConnectResult::Connected;
}

bool sendAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A timeout, any other error or a zero-byte send ends the loop with false rather than
        // retrying.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace varllog
