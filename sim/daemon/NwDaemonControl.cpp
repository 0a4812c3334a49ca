/*
 * Implements a line-based client for a local Unix stream socket. ControlPath places the socket in
 * a private runtime folder. Connect accepts a server only if its peer user id equals this
 * process's effective uid. Command sends one newline-terminated line and gathers reply lines until
 * one starts with "ok" or "error", giving up after ten seconds. buffer_ keeps bytes received
 * beyond the last complete line, so they are carried into the next Command; Close discards them
 * together with the socket.
 */
#include "NwDaemonControl.h"

#include "varl_log_socket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace nwdaemon {

std::string ControlPath(const std::string& ipcSuffix) {
    const std::string folder = varllog::privateRuntimeFolder("axiorav3-nwsdk");
    // An empty folder gives an empty path, which Connect refuses.
    return folder.empty() ? std::string() : folder + "/control" + ipcSuffix;
}

ControlClient::~ControlClient() { Close(); }

void ControlClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

bool ControlClient::Connect(const std::string& path) {
    // Closing first drops any earlier socket and its leftover buffered bytes before reconnecting.
    Close();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The copy below includes the terminating NUL, so the path must be strictly shorter than
    // sun_path.
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    uid_t uid = 0;
    // The connection is kept only if the peer's credentials can be read and its uid matches ours;
    // otherwise the socket is closed.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        !varllog::peerCredentials(s, &uid, nullptr) || uid != ::geteuid()) {
        ::close(s);
        return false;
    }
    fd_ = s;
    return true;
}

std::vector<std::string> ControlClient::Command(const std::string& line) {
    std::vector<std::string> lines;
    if (fd_ < 0) return lines;
    const std::string out = line + "\n";
    // A short or failed send is treated as no answer. MSG_NOSIGNAL makes a closed peer return an
    // error instead of raising SIGPIPE.
    if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != long(out.size())) return lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::size_t nl;
        while ((nl = buffer_.find('\n')) != std::string::npos) {
            lines.push_back(buffer_.substr(0, nl));
            buffer_.erase(0, nl + 1);
            const std::string& last = lines.back();
            // rfind with position 0 is a prefix test. Any lines after the terminating one stay in
            // buffer_ for the next call.
            if (last.rfind("ok", 0) == 0 || last.rfind("error", 0) == 0) return lines;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // On timeout the data lines gathered so far are discarded and an empty result is returned.
        if (left.count() <= 0) return {};
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) return {};
        char buf[4096];
        const long n = ::recv(fd_, buf, sizeof buf, 0);
        // Zero means the peer closed the socket and a negative value is an error; both end the
        // command with an empty result.
        if (n <= 0) return {};
        buffer_.append(buf, std::size_t(n));
    }
}

std::string ControlClient::Status(const std::string& line) {
    const auto lines = Command(line);
    // An empty answer gives an empty string, which Ok reads as failure.
    return lines.empty() ? std::string() : lines.back();
}

} // namespace nwdaemon
