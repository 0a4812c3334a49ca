/*
 * Owns one socket and the buffer of its last read, and wraps each socket call so that a hard error
 * closes the whole session while EAGAIN, EWOULDBLOCK or EINPROGRESS count as success. Nearly every
 * method holds the lock CSyncScope takes; socketLock_ also guards the socket between End and
 * sendDatagram, which the resend thread calls without that lock. For UDP, OpenUdp starts a resend
 * thread that sends SendToReliable's entries one at a time, repeating each until an ack datagram
 * arrives through TakeReadFrom or ReceiveFromNow.
 */
#include "NetworkSession.h"

#include "NwSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <unistd.h>

namespace nwsdk {

namespace {

// Negative errno results meaning would-block or in-progress, which callers treat as success.
bool pending(long r) { return r == -EAGAIN || r == -EWOULDBLOCK || r == -EINPROGRESS; }

// Writes exactly 16 bytes: at most 15 characters of the dotted address and a terminating zero.
void copyAddress(char* out, uint32_t addr) {
    const std::string text = nwos::FormatIPv4(addr);
    std::memset(out, 0, 16);
    std::strncpy(out, text.c_str(), 15);
}

} // namespace

CNetworkSession::CNetworkSession() = default;

CNetworkSession::~CNetworkSession() {
    // A session left open is closed here rather than leaking its thread.
    if (resendThread_.joinable() || socket_ >= 0) End();
}

int CNetworkSession::Begin() {
    CSyncScope lock;
    // Refused while a socket is open; otherwise the read state and every resend flag are cleared
    // so nothing carries over from a previous session.
    if (socket_ >= 0) return 0;
    std::memset(readBuffer_, 0, sizeof readBuffer_);
    readLength_ = 0;
    udpPeerAddr_ = 0;
    udpPeerPort_ = 0;
    std::lock_guard r(resendLock_);
    stop_ = wake_ = ack_ = started_ = false;
    sending_ = 0;
    return 1;
}

int CNetworkSession::End() {
    std::thread thread;
    {
        CSyncScope lock;
        // Returns 0 when there is neither a socket nor a resend thread, so a second End does
        // nothing.
        if (socket_ < 0 && !resendThread_.joinable()) return 0;
        {
            // socketLock_ keeps the close from landing inside a sendDatagram running on the resend
            // thread.
            std::lock_guard s(socketLock_);
            nwos::CloseSocket(socket_);
        }
        {
            std::lock_guard r(resendLock_);
            stop_ = true;
        }
        resendCv_.notify_all();
        // The thread is moved out and joined after the lock is released; the resend thread may be
        // waiting for that lock in endFromResendThread, where it then sees stop_ and returns.
        thread = std::move(resendThread_);
        reliable_.Close();
    }
    // Joined outside the lock; the resend thread never waits for it.
    if (thread.joinable()) {
        // When End runs on the resend thread itself, a join would wait on itself, so the thread is
        // detached and finishes by returning.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
    return 1;
}

int CNetworkSession::closeAndFail() {
    End();
    return 0;
}

int CNetworkSession::OpenTcp() {
    CSyncScope lock;
    if (socket_ >= 0) return 0;
    const int fd = nwos::TcpSocket();
    if (fd < 0) return 0; // stays closed
    socket_ = fd;
    return 1;
}

int CNetworkSession::OpenUdp(uint16_t port) {
    CSyncScope lock;
    if (socket_ >= 0) return 0;
    const int fd = nwos::UdpSocket();
    if (fd < 0) return 0;
    socket_ = fd;
    if (nwos::BindAny(socket_, port) != 0) return closeAndFail();
    reliable_.Clear();
    {
        std::lock_guard r(resendLock_);
        stop_ = wake_ = ack_ = started_ = false;
        sending_ = 0;
    }
    try {
        resendThread_ = std::thread([this] { resendLoop(); });
    } catch (...) {
        return closeAndFail();
    }
    std::unique_lock r(resendLock_);
    // Returns only after the resend thread has set started_.
    resendCv_.wait(r, [this] { return started_; });
    return 1;
}

int CNetworkSession::Listen(uint16_t port, int backlog) {
    CSyncScope lock;
    // Needs a socket already opened by OpenTcp; any failure closes it.
    if (port == 0 || backlog <= 0 || socket_ < 0) return 0;
    if (nwos::BindAny(socket_, port) != 0 || nwos::ListenOn(socket_, backlog) != 0 ||
        nwos::SetLingerZero(socket_) != 0)
        return closeAndFail();
    return 1;
}

int CNetworkSession::PostAccept(int listenSocket) {
    CSyncScope lock;
    if (listenSocket < 0 || socket_ >= 0) return 0;
    const int fd = nwos::AcceptFrom(listenSocket);
    if (fd >= 0) {
        socket_ = fd;
        return 1;
    }
    // With no connection waiting the call still returns 1 while the socket stays closed, so a
    // caller checks GetSocket or calls again.
    return pending(fd) ? 1 : 0;
}

int CNetworkSession::GetAcceptedPeer(char* address, uint16_t* port) {
    CSyncScope lock;
    if (!address) return 0;
    uint32_t a = 0;
    uint16_t p = 0;
    if (!nwos::PeerEnd(socket_, &a, &p)) return 0;
    copyAddress(address, a);
    if (port) *port = p;
    return 1;
}

int CNetworkSession::Connect(const char* address, uint16_t port) {
    CSyncScope lock;
    if (!address || port == 0 || socket_ < 0) return 0;
    const int r = nwos::ConnectTo(socket_, address, port);
    // A non-blocking connect yields EINPROGRESS, which counts as success.
    if (r == 0 || pending(r)) return 1;
    return closeAndFail();
}

int CNetworkSession::PostRead() {
    CSyncScope lock;
    if (socket_ < 0) return 0;
    const long r = nwos::RecvBytes(socket_, readBuffer_, sizeof readBuffer_);
    if (r >= 0) {
        readLength_ = int(r);
        return 1;
    }
    return pending(r) ? 1 : closeAndFail();
}

int CNetworkSession::TakeRead(void* data, int length) {
    CSyncScope lock;
    if (socket_ < 0 || !data || length <= 0) return 0;
    std::memcpy(data, readBuffer_, std::size_t(std::min(length, kReadBufferSize)));
    return 1;
}

int CNetworkSession::ReceiveNow(void* data, int* length, int maxLength) {
    CSyncScope lock;
    if (socket_ < 0 || !data) return 0;
    // maxLength is clamped to 0..kReadBufferSize; 0 skips the receive, and would-block also
    // returns 1 with length 0.
    if (maxLength > kReadBufferSize) maxLength = kReadBufferSize;
    if (maxLength < 0) maxLength = 0;
    const long r = maxLength > 0 ? nwos::RecvBytes(socket_, readBuffer_, std::size_t(maxLength)) : 0;
    if (r < 0 && !pending(r)) return closeAndFail();
    const int n = r > 0 ? int(r) : 0;
    std::memcpy(data, readBuffer_, std::size_t(n));
    if (length) *length = n;
    return 1;
}

int CNetworkSession::Send(const void* data, int length) {
    CSyncScope lock;
    if (socket_ < 0 || !data || length <= 0) return 0;
    const long r = nwos::SendBytes(socket_, data, std::size_t(length));
    // Would-block counts as success even though nothing was sent.
    if (r >= 0 || pending(r)) return 1;
    return closeAndFail();
}

int CNetworkSession::PostReadFrom() {
    CSyncScope lock;
    if (socket_ < 0) return 0;
    const long r = nwos::RecvDatagram(socket_, readBuffer_, sizeof readBuffer_, &udpPeerAddr_, &udpPeerPort_);
    if (r >= 0) {
        readLength_ = int(r);
        return 1;
    }
    return pending(r) ? 1 : closeAndFail();
}

int CNetworkSession::acknowledgeRule(const void* data, int length, const char* address, uint16_t port) {
    uint16_t word = 0;
    if (length >= 2) std::memcpy(&word, data, 2);
    // An incoming ack sets ack_, wakes the resend thread and returns 0 so the ack is not handed
    // on; any other datagram is answered with a two-byte ack, low byte first, and returns 1.
    if (length >= 2 && word == kAckWord) {
        {
            std::lock_guard r(resendLock_);
            ack_ = true;
        }
        resendCv_.notify_all();
        return 0;
    }
    const uint8_t ack[2] = {uint8_t(kAckWord & 0xFF), uint8_t(kAckWord >> 8)};
    SendTo(address, port, ack, 2);
    return 1;
}

int CNetworkSession::TakeReadFrom(char* address, uint16_t* port, void* data, int length) {
    CSyncScope lock;
    if (socket_ < 0 || !data || length <= 0) return 0;
    length = std::min(length, kReadBufferSize);
    std::memcpy(data, readBuffer_, std::size_t(length));
    char text[16];
    copyAddress(text, udpPeerAddr_);
    if (address) std::memcpy(address, text, sizeof text);
    if (port) *port = udpPeerPort_;
    return acknowledgeRule(data, length, text, udpPeerPort_);
}

int CNetworkSession::ReceiveFromNow(char* address, uint16_t* port, void* data, int* length) {
    CSyncScope lock;
    if (socket_ < 0 || !data) return 0;
    const long r = nwos::RecvDatagram(socket_, readBuffer_, sizeof readBuffer_, &udpPeerAddr_, &udpPeerPort_);
    // Would-block returns 0 with length 0, as a consumed ack does, so 0 means nothing to hand on;
    // other errors close the session.
    if (r < 0) {
        if (pending(r)) {
            if (length) *length = 0;
            return 0; // nothing to deliver
        }
        return closeAndFail();
    }
    const int n = int(r);
    std::memcpy(data, readBuffer_, std::size_t(n));
    if (length) *length = n;
    char text[16];
    copyAddress(text, udpPeerAddr_);
    if (address) std::memcpy(address, text, sizeof text);
    if (port) *port = udpPeerPort_;
    return acknowledgeRule(data, n, text, udpPeerPort_);
}

long CNetworkSession::sendDatagram(const char* address, uint16_t port, const void* data, int length) {
    uint32_t a = 0;
    // Returns a negative errno like the socket calls: -EINVAL for an unparsable address, -EBADF
    // once End has closed the socket.
    if (!nwos::ParseIPv4(address, &a)) return -EINVAL;
    std::lock_guard s(socketLock_);
    if (socket_ < 0) return -EBADF;
    return nwos::SendDatagram(socket_, data, std::size_t(length), a, port);
}

int CNetworkSession::SendTo(const char* address, uint16_t port, const void* data, int length) {
    CSyncScope lock;
    if (socket_ < 0 || !address || port == 0 || !data || length <= 0) return 0;
    const long r = sendDatagram(address, port, data, length);
    if (r >= 0 || pending(r)) return 1;
    return closeAndFail();
}

int CNetworkSession::SendToReliable(const char* address, uint16_t port, const void* data, int length) {
    CSyncScope lock;
    if (socket_ < 0 || !address || port == 0 || !data || length <= 0) return 0;
    // Queue and wake under one lock, so the resend thread cannot miss it.
    std::lock_guard r(resendLock_);
    if (!reliable_.Push(this, data, length, address, port)) return 0;
    // sending_ stays 1 until the resend thread finds the queue empty, so only the first entry of a
    // batch needs a wake.
    if (sending_ == 0) {
        sending_ = 1;
        wake_ = true;
        resendCv_.notify_all();
    }
    return 1;
}

void CNetworkSession::endFromResendThread() {
    // The thread that ends the session may hold the class-wide lock while it
    // waits for us: then it is already ending, and we just leave.
    for (;;) {
        {
            std::lock_guard r(resendLock_);
            if (stop_) return;
        }
        // TryEnter rather than a blocking wait: the thread running End may hold that lock while it
        // joins this one, and polling every millisecond lets stop_ be seen instead.
        if (Lock().TryEnter()) {
            End();
            Lock().Leave();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CNetworkSession::resendLoop() {
    uint8_t data[kEntryDataSize];
    char address[kQueueAddressChars + 1];
    for (;;) {
        {
            std::unique_lock r(resendLock_);
            // started_ is set on every pass; the first one releases OpenUdp's wait.
            started_ = true;
            resendCv_.notify_all();
            resendCv_.wait(r, [this] { return stop_ || wake_; });
            if (stop_) return;
            wake_ = false;
        }
        for (;;) {
            void* owner = nullptr;
            int length = 0;
            uint16_t port = 0;
            {
                std::lock_guard r(resendLock_);
                if (stop_) return;
                if (!reliable_.Pop(&owner, data, &length, address, &port)) {
                    sending_ = 0;
                    break;
                }
                // ack_ is cleared before the first send so an ack left from an earlier entry
                // cannot end this entry's resends.
                ack_ = false;
            }
            for (;;) {
                {
                    std::lock_guard r(resendLock_);
                    if (stop_) return;
                }
                const long sent = sendDatagram(address, port, data, length);
                // A hard send error ends the whole session from this thread, and End then detaches
                // it.
                if (sent < 0 && !pending(sent)) {
                    endFromResendThread();
                    return;
                }
                std::unique_lock r(resendLock_);
                // Waits up to kResendIntervalMs for an ack; on timeout the same datagram is sent
                // again, with no limit on attempts until an ack or stop.
                if (resendCv_.wait_for(r, std::chrono::milliseconds(kResendIntervalMs), [this] { return stop_ || ack_; })) {
                    if (stop_) return;
                    ack_ = false;
                    break;
                }
            }
        }
    }
}

int CNetworkSession::GetLocalAddress(wchar_t* address) {
    CSyncScope lock;
    if (socket_ < 0 || !address) return 0;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) return 0;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return 0;
    const auto* sa = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
    const std::string text = nwos::FormatIPv4(sa->sin_addr.s_addr);
    freeaddrinfo(list);
    std::size_t n = 0;
    // At most 31 wide characters plus a terminator are written, so address needs room for 32; each
    // byte of the dotted text widens to one wchar_t.
    for (; n < text.size() && n < 31; ++n) address[n] = wchar_t(text[n]);
    address[n] = 0;
    return n > 0 ? 1 : 0;
}

uint16_t CNetworkSession::GetLocalPort() {
    CSyncScope lock;
    uint16_t port = 0;
    // 0 when the local end cannot be read, as with no socket.
    return nwos::LocalEnd(socket_, nullptr, &port) ? port : 0;
}

int CNetworkSession::GetSocket() const {
    CSyncScope lock;
    return socket_;
}

} // namespace nwsdk
