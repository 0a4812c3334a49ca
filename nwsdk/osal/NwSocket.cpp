/*
 * Wraps the POSIX IPv4 socket calls so that each returns a value of zero or more on success and
 * -errno on failure. Addresses stay in network order throughout, while port arguments are taken in
 * host order. Stream sends, receives and connect retry on EINTR; the datagram calls return it to
 * the caller. WsaError then turns those errno values into Windows Sockets numbers.
 */
#include "NwSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nwos {

namespace {

int make(int type, bool blocking) {
    // SOCK_CLOEXEC is always set, so no socket outlives an exec into a child program. Failure
    // comes back negated, so any fd of zero or more is a real descriptor.
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    return fd >= 0 ? fd : -errno;
}

sockaddr_in endpoint(uint32_t addr, uint16_t port) {
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = addr;
    sa.sin_port = htons(port);
    return sa;
}

// For calls that return 0 on success. It reads errno, so it must wrap the call directly with
// nothing in between that could overwrite errno.
int rc(int r) { return r == 0 ? 0 : -errno; }

} // namespace

int TcpSocket(bool blocking) { return make(SOCK_STREAM, blocking); }
int UdpSocket(bool blocking) { return make(SOCK_DGRAM, blocking); }

// Takes the descriptor by reference and resets it to kNoSocket, so a second call on the same
// variable does nothing.
void CloseSocket(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = kNoSocket;
}

bool ParseIPv4(const char* text, uint32_t* networkOrder) {
    if (!text) return false;
    in_addr a {};
    if (inet_pton(AF_INET, text, &a) != 1) return false;
    *networkOrder = a.s_addr;
    return true;
}

std::string FormatIPv4(uint32_t networkOrder) {
    char b[INET_ADDRSTRLEN] = {};
    in_addr a {};
    a.s_addr = networkOrder;
    inet_ntop(AF_INET, &a, b, sizeof b);
    return b;
}

int BindAny(int fd, uint16_t port) {
    // endpoint applies htons to the port, so callers pass it in host order.
    const sockaddr_in sa = endpoint(htonl(INADDR_ANY), port);
    return rc(::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa));
}

int BindLoopback(int fd, uint16_t port) {
    const sockaddr_in sa = endpoint(htonl(INADDR_LOOPBACK), port);
    return rc(::bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa));
}

int ListenOn(int fd, int backlog) { return rc(::listen(fd, backlog)); }

int SetLingerZero(int fd) {
    linger l {1, 0};
    return rc(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l));
}

int SetNoDelay(int fd) {
    int one = 1;
    return rc(::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one));
}

int ConnectTo(int fd, const char* address, uint16_t port) {
    uint32_t a = 0;
    if (!ParseIPv4(address, &a)) return -EINVAL;
    const sockaddr_in sa = endpoint(a, port);
    int r;
    // A signal during a blocking connect leads to another attempt instead of surfacing EINTR.
    do {
        r = ::connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    } while (r != 0 && errno == EINTR);
    return rc(r);
}

int AcceptFrom(int listenFd, bool blocking, uint32_t* peerAddr, uint16_t* peerPort) {
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK));
    if (fd < 0) return -errno;
    // Unlike LocalEnd and PeerEnd, the port here stays in network order, as the header says; a
    // non-IPv4 peer yields 0 for both.
    if (peerAddr) *peerAddr = sa.sin_family == AF_INET ? sa.sin_addr.s_addr : 0;
    if (peerPort) *peerPort = sa.sin_family == AF_INET ? sa.sin_port : 0;
    return fd;
}

int PendingError(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    // Returns the positive errno, like the pending error itself, so 0 alone means the connect
    // succeeded.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
    return err;
}

bool IsStream(int fd) {
    int type = 0;
    socklen_t len = sizeof type;
    return ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_STREAM;
}

long SendBytes(int fd, const void* data, std::size_t n) {
    long r;
    do {
        r = ::send(fd, data, n, MSG_NOSIGNAL);
    } while (r < 0 && errno == EINTR);
    return r >= 0 ? r : -errno;
}

long RecvBytes(int fd, void* data, std::size_t n, bool peek) {
    long r;
    do {
        // MSG_DONTWAIT makes a peek return -EAGAIN at once when nothing is queued, even on a
        // blocking socket. A result of 0 means the peer closed the stream.
        r = ::recv(fd, data, n, peek ? (MSG_PEEK | MSG_DONTWAIT) : 0);
    } while (r < 0 && errno == EINTR);
    return r >= 0 ? r : -errno;
}

long SendDatagram(int fd, const void* data, std::size_t n, uint32_t addr, uint16_t port) {
    const sockaddr_in sa = endpoint(addr, port);
    const long r = ::sendto(fd, data, n, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    return r >= 0 ? r : -errno;
}

long RecvDatagram(int fd, void* data, std::size_t n, uint32_t* addr, uint16_t* port) {
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    // A datagram longer than n is cut to n bytes, and the rest of it is lost.
    const long r = ::recvfrom(fd, data, n, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (r < 0) return -errno;
    if (addr) *addr = sa.sin_addr.s_addr;
    if (port) *port = ntohs(sa.sin_port);
    return r;
}

bool LocalEnd(int fd, uint32_t* addr, uint16_t* port) {
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
    if (addr) *addr = sa.sin_addr.s_addr;
    if (port) *port = ntohs(sa.sin_port);
    return true;
}

bool PeerEnd(int fd, uint32_t* addr, uint16_t* port) {
    sockaddr_in sa {};
    socklen_t len = sizeof sa;
    if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
    if (addr) *addr = sa.sin_addr.s_addr;
    if (port) *port = ntohs(sa.sin_port);
    return true;
}

// Errors without a case of their own become 10000 + errno, e.g. errno 2 gives 10002. Several errno
// values share one number, such as ENOBUFS and ENOMEM both giving 10055.
int WsaError(int err) {
    switch (err) {
    case ECONNRESET:
    case EPIPE: return 10054;
    case ECONNABORTED: return 10053;
    case ECONNREFUSED: return 10061;
    case ETIMEDOUT: return 10060;
    case ENOTCONN: return 10057;
    case EACCES:
    case EPERM: return 10013;
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK:
    case EBADF: return 10038;
    case EMSGSIZE: return 10040;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case EHOSTUNREACH: return 10065;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case EINVAL: return 10022;
    case EINTR: return 10004;
    case EMFILE: return 10024;
    default: return 10000 + err;
    }
}

} // namespace nwos
