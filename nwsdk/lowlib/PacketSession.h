#pragma once
// Frames: a 12-byte header (total length, sequence, command id; unsigned
// 32-bit little-endian) and the payload. The packet session builds and
// parses them and reassembles them from a byte stream; the daemon link and
// the daemon use the same code.
#include "NetworkSession.h"
#include "PacketQueue.h"

#include <cstdint>
#include <vector>

namespace nwsdk {

struct _PACKET_HEADER {
    uint32_t TotalLength;
    uint32_t Sequence;
    uint32_t CommandId;
};
static_assert(sizeof(_PACKET_HEADER) == 12);

constexpr int kFrameHeaderSize = 12;
// Longest frame accepted; a built frame stays below it (payload at most 1011).
constexpr int kMaxFrameSize = 1024;
constexpr int kMaxBuiltPayload = kMaxFrameSize - 1 - kFrameHeaderSize;
constexpr int kReceiveBufferSize = 3072;

// Reads and writes the header byte-wise, little-endian.
void WriteFrameHeader(uint8_t* frame, const _PACKET_HEADER& header);
_PACKET_HEADER ReadFrameHeader(const uint8_t* frame);

struct _READ_PACKET_INFO {
    char RemoteAddress[16];
    uint16_t RemotePort;
    uint32_t LastSequence;
};

class CPacketSession : public CNetworkSession {
public:
    CPacketSession();
    ~CPacketSession() override;

    int Begin();
    int End();

    int TakeRead(int length);
    int ReceiveNow();
    int TakeReadFrom(char* address, uint16_t* port, int length);
    int ReceiveFromNow(char* address, uint16_t* port);
    // Appends bytes that arrived some other way (the daemon's own sockets);
    // takes at most the space left and returns the count taken.
    int Append(const void* data, int length);

    int NextPacket(uint32_t* commandId, void* payload, uint32_t* payloadLength);
    int NextPacketFrom(const char* address, uint16_t port, uint32_t* commandId, void* payload,
                       uint32_t* payloadLength);

    int MakeFrame(uint32_t commandId, const void* payload, uint32_t payloadLength, void* frame,
                  uint32_t* frameLength);
    int ParseFrame(int receivedLength, const void* buffer, uint32_t* commandId, void* payload,
                   uint32_t* payloadLength);

    int SendPacket(uint32_t commandId, const void* payload, uint32_t payloadLength);
    int SendPacketTo(const char* address, uint16_t port, uint32_t commandId, const void* payload,
                     uint32_t payloadLength);
    int SendDone();
    int ClearPeers();

    int RemainingLength() const;
    uint32_t SendSequence() const { return sendSequence_.load(); }
    uint32_t LastReceivedSequence() const;
    void SetLastReceivedSequence(uint32_t sequence);

private:
    // Takes the first whole frame out of the buffer: -1 none yet, 0 dropped
    // (bad length), 1 taken with its sequence.
    int takeFrame(uint32_t* commandId, void* payload, uint32_t* payloadLength, uint32_t* sequence);
    int frameInto(uint32_t commandId, const void* payload, uint32_t payloadLength, uint8_t* frame);

    uint8_t receive_[kReceiveBufferSize] = {};
    int32_t remaining_ = 0;
    std::atomic<uint32_t> sendSequence_{0};
    uint32_t lastReceived_ = 0;
    CPacketQueue writeQueue_;
    std::vector<_READ_PACKET_INFO> peers_;
};

} // namespace nwsdk
