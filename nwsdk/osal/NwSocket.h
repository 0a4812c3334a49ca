#pragma once
// IPv4 sockets for the session classes and the daemon link. A socket of -1
// is "none" (0 is a valid descriptor). Results: >= 0 success, else -errno.
#include <cstddef>
#include <cstdint>
#include <string>

namespace nwos {

constexpr int kNoSocket = -1;

// A TCP or UDP socket, non-blocking unless blocking is asked for.
int TcpSocket(bool blocking = false);
int UdpSocket(bool blocking = false);
void CloseSocket(int& fd);

// Parses dotted IPv4 text; false for anything else.
bool ParseIPv4(const char* text, uint32_t* networkOrder);
std::string FormatIPv4(uint32_t networkOrder);

int BindAny(int fd, uint16_t port);
int BindLoopback(int fd, uint16_t port);
int ListenOn(int fd, int backlog);
int SetLingerZero(int fd);
int SetNoDelay(int fd);
// Starts (non-blocking) or completes (blocking) a connect; -EINPROGRESS for a pending one.
int ConnectTo(int fd, const char* address, uint16_t port);
// With peer, the far end's address and port (network order) go there.
int AcceptFrom(int listenFd, bool blocking = false, uint32_t* peerAddr = nullptr, uint16_t* peerPort = nullptr);
// The connect's outcome once the socket is writable: 0 or the errno.
int PendingError(int fd);
bool IsStream(int fd);

// Sends with MSG_NOSIGNAL; count sent or -errno.
long SendBytes(int fd, const void* data, std::size_t n);
long RecvBytes(int fd, void* data, std::size_t n, bool peek = false);
long SendDatagram(int fd, const void* data, std::size_t n, uint32_t addr, uint16_t port);
long RecvDatagram(int fd, void* data, std::size_t n, uint32_t* addr, uint16_t* port);

// Address and port (host order) of either end; false when none.
bool LocalEnd(int fd, uint32_t* addr, uint16_t* port);
bool PeerEnd(int fd, uint32_t* addr, uint16_t* port);

// errno -> Windows Sockets error number (ECONNRESET and EPIPE 10054, ...).
int WsaError(int err);

} // namespace nwos
