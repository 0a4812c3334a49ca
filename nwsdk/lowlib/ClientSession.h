#pragma once
// The client side of a session: an event thread that watches one socket
// (poll on the socket and a stop eventfd) and calls the session's handlers,
// and the client session that queues received packets for the application.
#include "PacketQueue.h"
#include "PacketSession.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <wchar.h>

namespace nwsdk {

class CEventSelect {
public:
    CEventSelect() = default;
    virtual ~CEventSelect();
    CEventSelect(const CEventSelect&) = delete;
    CEventSelect& operator=(const CEventSelect&) = delete;

    virtual void OnIoRead() = 0;
    virtual void OnIoConnected() = 0;
    virtual void OnIoDisconnected() = 0;

    // connecting: a non-blocking connect is under way; its completion is
    // reported once as OnIoConnected.
    int Begin(int socket, bool connecting = false);
    // Stops and joins the event thread (never call it from a handler), and
    // clears every field, so the object can be begun again.
    int End();

private:
    void run();

    int socket_ = -1;
    int stopFd_ = -1;
    bool connecting_ = false;
    std::thread thread_;
    std::mutex startLock_;
    std::condition_variable startCv_;
    bool started_ = false;
};

class CClientSession : public CEventSelect {
public:
    CClientSession();
    ~CClientSession() override;

    int BeginTcp(const char* address, uint16_t port);
    int BeginUdp(uint16_t port);
    int End();

    int GetLocalAddress(wchar_t* address);
    uint16_t GetLocalPort();

    int TakePacket(uint32_t* commandId, void* payload, uint32_t* length);
    int TakePacketFrom(uint32_t* commandId, char* address, uint16_t* port, void* payload, uint32_t* length);
    int SendPacket(uint32_t commandId, const void* payload, uint32_t length);
    int SendPacketTo(const char* address, uint16_t port, uint32_t commandId, const void* payload, uint32_t length);

    int MakeFrame(uint32_t commandId, const void* payload, uint32_t payloadLength, void* frame, uint32_t* frameLength);
    int ParseFrame(int receivedLength, const void* buffer, uint32_t* commandId, void* payload, uint32_t* payloadLength);

    void OnIoRead() override;

    CPacketSession& Packets() { return session_; }

private:
    CPacketSession session_;
    CPacketQueue readQueue_;
    int32_t udp_ = 0;
};

// The library's one session object: a frame builder and parser for the
// daemon link; its handlers only say what happened.
class CNWIOClientSession : public CClientSession {
public:
    ~CNWIOClientSession() override;
    void OnIoConnected() override;
    void OnIoDisconnected() override;
};

} // namespace nwsdk
