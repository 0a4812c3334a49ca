#pragma once
// One socket as a TCP listener, acceptor or client, or a UDP endpoint whose
// sends are acknowledged and repeated every 10 ms until they are. Sockets
// are non-blocking: where a call would wait, "pending" counts as success.
// Every operation holds the class-wide lock; a failing socket call closes
// the session (End) before it returns 0.
#include "PacketQueue.h"
#include "SessionSync.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <wchar.h>

namespace nwsdk {

constexpr int kReadBufferSize = 1024;
// The two bytes of the u16 value 9999: an acknowledgement.
constexpr uint16_t kAckWord = 9999;
constexpr int kResendIntervalMs = 10;

class CNetworkSession : public CMultiThreadSync<CNetworkSession> {
public:
    CNetworkSession();
    virtual ~CNetworkSession();
    CNetworkSession(const CNetworkSession&) = delete;
    CNetworkSession& operator=(const CNetworkSession&) = delete;

    int Begin();
    int End();

    int OpenTcp();
    int OpenUdp(uint16_t port);
    int Listen(uint16_t port, int backlog);
    int PostAccept(int listenSocket);
    int GetAcceptedPeer(char* address, uint16_t* port);
    int Connect(const char* address, uint16_t port);

    int PostRead();
    int TakeRead(void* data, int length);
    // Receives up to maxLength (at most 1024) bytes.
    int ReceiveNow(void* data, int* length, int maxLength = kReadBufferSize);
    int Send(const void* data, int length);

    int PostReadFrom();
    int TakeReadFrom(char* address, uint16_t* port, void* data, int length);
    int ReceiveFromNow(char* address, uint16_t* port, void* data, int* length);
    int SendTo(const char* address, uint16_t port, const void* data, int length);
    int SendToReliable(const char* address, uint16_t port, const void* data, int length);

    int GetLocalAddress(wchar_t* address);
    uint16_t GetLocalPort();
    int GetSocket() const;

private:
    int closeAndFail();
    int acknowledgeRule(const void* data, int length, const char* address, uint16_t port);
    long sendDatagram(const char* address, uint16_t port, const void* data, int length);
    void resendLoop();
    void endFromResendThread();

    uint8_t readBuffer_[kReadBufferSize] = {};
    int readLength_ = 0;
    uint32_t udpPeerAddr_ = 0;
    uint16_t udpPeerPort_ = 0;
    int socket_ = -1;
    // Sends of the resend thread and closing share this lock, never the class-wide one.
    std::mutex socketLock_;

    std::thread resendThread_;
    std::mutex resendLock_;
    std::condition_variable resendCv_;
    bool stop_ = false;
    bool wake_ = false;
    bool ack_ = false;
    bool started_ = false;
    int sending_ = 0;
    CPacketQueue reliable_;
};

} // namespace nwsdk
