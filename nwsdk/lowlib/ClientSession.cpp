/*
 * Runs one event thread per session that polls the socket together with a stop eventfd and turns
 * readiness into the virtual handlers. The client session builds on it: the thread drains received
 * frames into a packet queue that the application empties with TakePacket, while sends go straight
 * through the packet session. Begin needs an open socket and returns only once the thread is
 * running; End stops and joins the thread and must run before the watched socket is closed. Every
 * handler runs on the event thread.
 */
#include "ClientSession.h"

#include "NwSocket.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace nwsdk {

CEventSelect::~CEventSelect() { End(); }

int CEventSelect::Begin(int socket, bool connecting) {
    // A negative socket or a second Begin while one is active is refused; socket_ doubles as the
    // begun flag.
    if (socket < 0 || socket_ >= 0) return 0;
    socket_ = socket;
    connecting_ = connecting;
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // End works here because socket_ is already set: it resets every field so Begin can be tried
    // again.
    if (stopFd_ < 0) {
        End();
        return 0;
    }
    started_ = false;
    try {
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        End();
        return 0;
    }
    std::unique_lock lock(startLock_);
    startCv_.wait(lock, [this] { return started_; });
    return 1;
}

int CEventSelect::End() {
    if (socket_ < 0) return 0;
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // The eventfd write makes the stop entry readable, which run takes as its signal; the
        // counter stays set, so a write before the thread reaches poll is not lost.
        [[maybe_unused]] ssize_t w = ::write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (stopFd_ >= 0) ::close(stopFd_);
    stopFd_ = -1;
    socket_ = -1;
    connecting_ = false;
    started_ = false;
    return 1;
}

void CEventSelect::run() {
    const bool stream = nwos::IsStream(socket_);
    for (;;) {
        {
            std::lock_guard lock(startLock_);
            started_ = true;
        }
        startCv_.notify_all();
        pollfd fds[2] = {};
        fds[0].fd = stopFd_;
        fds[0].events = POLLIN;
        fds[1].fd = socket_;
        // POLLOUT is watched only while a non-blocking connect is pending.
        fds[1].events = short(POLLIN | POLLRDHUP | (connecting_ ? POLLOUT : 0));
        int r;
        do {
            r = ::poll(fds, 2, -1);
        } while (r < 0 && errno == EINTR);
        // A poll error or a readable stop eventfd ends the thread without calling any handler.
        if (r < 0 || (fds[0].revents & POLLIN)) return;
        const short ev = fds[1].revents;
        if (ev & POLLNVAL) return;
        // Connect completion, success or failure, is reported once through OnIoConnected; a
        // pending socket error then ends the thread, otherwise the loop goes on watching for
        // reads.
        if (connecting_ && (ev & (POLLOUT | POLLERR | POLLHUP))) {
            connecting_ = false;
            const int err = nwos::PendingError(socket_);
            OnIoConnected();
            if (err != 0) return;
            continue;
        }
        // POLLIN is tested before the hang-up bits, so data that arrives with a hang-up is handled
        // first.
        if (ev & POLLIN) {
            if (stream) {
                char probe;
                // On a stream a 0 result from the one-byte probe means the peer closed the
                // connection; EAGAIN or EWOULDBLOCK lets the read go ahead.
                const long n = nwos::RecvBytes(socket_, &probe, 1, true);
                if (n == 0) {
                    OnIoDisconnected();
                    return;
                }
                if (n < 0 && n != -EAGAIN && n != -EWOULDBLOCK) {
                    OnIoDisconnected();
                    return;
                }
            }
            OnIoRead();
            continue;
        }
        // Hang-up or error with no readable data ends the thread after OnIoDisconnected.
        if (ev & (POLLHUP | POLLRDHUP | POLLERR)) {
            OnIoDisconnected();
            return;
        }
    }
}

CClientSession::CClientSession() = default;

CClientSession::~CClientSession() {
    // No handler may run on a half-destroyed object.
    CEventSelect::End();
}

int CClientSession::BeginTcp(const char* address, uint16_t port) {
    if (!address || port == 0) return 0;
    // The connect starts before the event thread watches for its completion;
    // poll reports it either way.
    if (session_.Begin() && session_.OpenTcp() && session_.Connect(address, port) &&
        CEventSelect::Begin(session_.GetSocket(), true))
        return 1;
    // After any failed step End undoes whatever was started, so the object can be begun again.
    End();
    return 0;
}

int CClientSession::BeginUdp(uint16_t port) {
    if (session_.Begin() && session_.OpenUdp(port) && CEventSelect::Begin(session_.GetSocket())) {
        udp_ = 1;
        return 1;
    }
    End();
    return 0;
}

int CClientSession::End() {
    // The event thread stops first: it reads through the session's socket.
    CEventSelect::End();
    session_.End();
    udp_ = 0;
    return 1;
}

int CClientSession::GetLocalAddress(wchar_t* address) { return session_.GetLocalAddress(address); }
uint16_t CClientSession::GetLocalPort() { return session_.GetLocalPort(); }

int CClientSession::TakePacket(uint32_t* commandId, void* payload, uint32_t* length) {
    void* owner = nullptr;
    int n = 0;
    // The queue's owner pointer is read and discarded; length is optional.
    if (!readQueue_.Pop(&owner, commandId, payload, &n)) return 0;
    if (length) *length = uint32_t(n);
    return 1;
}

int CClientSession::TakePacketFrom(uint32_t* commandId, char* address, uint16_t* port, void* payload,
                                   uint32_t* length) {
    void* owner = nullptr;
    int n = 0;
    if (!readQueue_.Pop(&owner, commandId, payload, &n, address, port)) return 0;
    if (length) *length = uint32_t(n);
    return 1;
}

int CClientSession::SendPacket(uint32_t commandId, const void* payload, uint32_t length) {
    // Returns 1 only when the frame is sent and SendDone also succeeds.
    return session_.SendPacket(commandId, payload, length) && session_.SendDone() ? 1 : 0;
}

int CClientSession::SendPacketTo(const char* address, uint16_t port, uint32_t commandId, const void* payload,
                                 uint32_t length) {
    return session_.SendPacketTo(address, port, commandId, payload, length) && session_.SendDone() ? 1 : 0;
}

int CClientSession::MakeFrame(uint32_t commandId, const void* payload, uint32_t payloadLength, void* frame,
                              uint32_t* frameLength) {
    return session_.MakeFrame(commandId, payload, payloadLength, frame, frameLength);
}

int CClientSession::ParseFrame(int receivedLength, const void* buffer, uint32_t* commandId, void* payload,
                               uint32_t* payloadLength) {
    return session_.ParseFrame(receivedLength, buffer, commandId, payload, payloadLength);
}

void CClientSession::OnIoRead() {
    uint8_t payload[kEntryDataSize] = {};
    char address[kQueueAddressChars + 1] = {};
    uint16_t port = 0;
    uint32_t commandId = 0, length = 0;
    // One readiness event may carry several frames, so each path drains every complete frame into
    // the queue; a failed receive adds nothing.
    if (udp_) {
        if (!session_.ReceiveFromNow(address, &port)) return;
        while (session_.NextPacketFrom(address, port, &commandId, payload, &length))
            readQueue_.Push(this, commandId, payload, int(length), address, port);
    } else {
        if (!session_.ReceiveNow()) return;
        while (session_.NextPacket(&commandId, payload, &length))
            readQueue_.Push(this, commandId, payload, int(length));
    }
}

// Stops the event thread while this class's OnIoConnected and OnIoDisconnected are still in place.
CNWIOClientSession::~CNWIOClientSession() { CEventSelect::End(); }

void CNWIOClientSession::OnIoConnected() {
    static const char text[] = "OnIoConnected\n";
    // Writes straight to the descriptor, outside stdio buffering; the result is ignored.
    [[maybe_unused]] ssize_t w = ::write(STDOUT_FILENO, text, sizeof text - 1);
}

void CNWIOClientSession::OnIoDisconnected() {
    static const char text[] = "OnIoDisconnected\n";
    [[maybe_unused]] ssize_t w = ::write(STDOUT_FILENO, text, sizeof text - 1);
}

} // namespace nwsdk
