/*
 * Implements the log-server test helpers. ServerProcess spawns the real server program as a child,
 * with its output redirected to a file, and stops it when destroyed. RecordSink listens on a Unix
 * socket in a background thread and keeps all the bytes of each accepted connection as one record,
 * guarded by a mutex for readers. A server counts as ready only when connecting to its socket
 * shows the spawned pid as the peer, so a different process serving the same path does not count.
 */
#include "log_server_process.h"

#include "TempDirs.h"
#include "varl_log_socket.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace logtest {

std::string serverProgramPath() { return std::string(AXIORA_OUT_DIR) + "/Varnel_Log_Server"; }

bool sendRaw(const std::string& path, const std::string& bytes) {
    int fd = -1;
    if (varllog::connectToServer(path, &fd) != varllog::ConnectResult::Connected)
        return false;
    // The connection is closed whether or not every byte was sent.
    const bool ok = varllog::sendAll(fd, bytes.data(), bytes.size());
    ::close(fd);
    return ok;
}

pid_t serverPid(const std::string& socketPath) {
    int fd = -1;
    if (varllog::connectToServer(socketPath, &fd) != varllog::ConnectResult::Connected)
        return 0;
    pid_t pid = 0;
    // pid stays 0 when the peer's credentials cannot be read.
    varllog::peerCredentials(fd, nullptr, &pid);
    ::close(fd);
    return pid;
}

ServerProcess::ServerProcess(const std::string& serverName, const std::filesystem::path& output)
    : name_(serverName), output_(output) {
    pid_ = axtest::spawnProgram(serverProgramPath(), {serverProgramPath(), name_}, output.string());
}

ServerProcess::~ServerProcess() { stop(); }

bool ServerProcess::ready() {
    const std::string path = varllog::socketPath(name_);
    return pid_ > 0 && waitUntil([&] { return serverPid(path) == pid_; });
}

int ServerProcess::stop() {
    if (pid_ <= 0)
        return -1;
    const int code = stopProcess(pid_);
    // Clearing the pid makes a second stop, including the destructor's, return -1 without
    // signalling.
    pid_ = -1;
    return code;
}

std::string ServerProcess::output() const { return axtest::readFile(output_); }

bool ServerProcess::waitForOutput(const std::string& needle) {
    return waitUntil([&] { return output().find(needle) != std::string::npos; });
}

RecordSink::RecordSink(const std::string& socketPath) : path_(socketPath) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
    ::unlink(path_.c_str());
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 64) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

RecordSink::~RecordSink() {
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

void RecordSink::serve() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 10 ms timeout lets the loop notice stop_ soon after the destructor sets it.
        if (::poll(&p, 1, 10) <= 0)
            continue;
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0)
            continue;
        std::string bytes;
        char buf[8192];
        ssize_t n;
        // Reads until the client closes, so one record is everything sent on one connection.
        while ((n = ::read(c, buf, sizeof buf)) > 0)
            bytes.append(buf, static_cast<size_t>(n));
        ::close(c);
        if (bytes.empty())
            continue; // a client checking that we answer
        std::scoped_lock g(lock_);
        records_.push_back(std::move(bytes));
    }
}

std::vector<std::string> RecordSink::records() {
    std::scoped_lock g(lock_);
    return records_;
}

bool RecordSink::waitForCount(size_t n) {
    return waitUntil([&] { return records().size() >= n; });
}

} // namespace logtest
