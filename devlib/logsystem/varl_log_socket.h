#pragma once
// The local socket that stands in for the log server's named pipe:
// $XDG_RUNTIME_DIR/axiorav3-log/<server name> (without XDG_RUNTIME_DIR:
// /tmp/axiorav3-log-<uid>). The folder is ours alone (0700, owned by us), and
// a peer that runs as another user is never talked to.
#include <cstddef>
#include <string>
#include <sys/types.h>

namespace varllog {

// The socket folder, created 0700 when missing; "" when it cannot be made or
// is not a directory of ours with exactly mode 0700.
std::string socketFolder();
// The same for another program's sockets: $XDG_RUNTIME_DIR/<leaf>, else
// /tmp/<leaf>-<uid>.
std::string privateRuntimeFolder(const std::string& leaf);

// The server's socket path; "" when the folder is unusable or the name cannot
// be a file name in it or makes a path too long for a socket address.
std::string socketPath(const std::string& serverName);

enum class ConnectResult {
    Connected, // fd is a connected socket to a server of our own user
    Absent,    // nothing accepts there (yet)
    Foreign,   // a peer of another user, or the path cannot be used: never retried
};

// One connection attempt that does not block. fd is -1 unless Connected.
ConnectResult connectToServer(const std::string& path, int* fd);

// Writes size bytes with a bounded wait; true when all of them went.
bool sendAll(int fd, const char* data, size_t size);

// The peer's user and process ids; false when the socket cannot tell.
bool peerCredentials(int fd, uid_t* uid, pid_t* pid);

} // namespace varllog
