/*
 * Turns the session's byte stream into frames and back. Incoming bytes from the read calls or
 * Append are added at the end of receive_, and NextPacket or NextPacketFrom take whole frames off
 * its front. Frames whose sequence is not newer than the last one seen, overall or per sender, are
 * dropped. Outgoing payloads get a header with the next send sequence, are copied into
 * writeQueue_, and are sent from that copy; SendDone releases the oldest copy.
 */
#include "PacketSession.h"

#include <algorithm>
#include <cstring>

namespace nwsdk {

namespace {

// Byte-wise, so the wire order is little-endian on any host: 0x0000001C is written as 1C 00 00 00.
void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

void WriteFrameHeader(uint8_t* frame, const _PACKET_HEADER& h) {
    put32(frame, h.TotalLength);
    put32(frame + 4, h.Sequence);
    put32(frame + 8, h.CommandId);
}

_PACKET_HEADER ReadFrameHeader(const uint8_t* frame) {
    return {get32(frame), get32(frame + 4), get32(frame + 8)};
}

CPacketSession::CPacketSession() = default;

CPacketSession::~CPacketSession() = default;

int CPacketSession::Begin() {
    CSyncScope lock;
    // Sequences restart here: the first frame sent gets 1, and any received frame with sequence 1
    // or more is accepted.
    std::memset(receive_, 0, sizeof receive_);
    remaining_ = 0;
    sendSequence_ = 0;
    lastReceived_ = 0;
    writeQueue_.Clear();
    return CNetworkSession::Begin();
}

int CPacketSession::End() {
    CSyncScope lock;
    peers_.clear();
    writeQueue_.Close();
    return CNetworkSession::End();
}

int CPacketSession::Append(const void* data, int length) {
    CSyncScope lock;
    if (!data || length <= 0) return 0;
    // Example: with 3000 bytes held and 200 offered, 72 are taken.
    const int take = std::min(length, kReceiveBufferSize - remaining_);
    std::memcpy(receive_ + remaining_, data, std::size_t(take));
    remaining_ += take;
    return take;
}

int CPacketSession::TakeRead(int length) {
    CSyncScope lock;
    // The length is clamped to the free space, and the clamped length is what gets counted as
    // received.
    length = std::min(length, kReceiveBufferSize - remaining_);
    if (!CNetworkSession::TakeRead(receive_ + remaining_, length)) return 0;
    remaining_ += length;
    return 1;
}

int CPacketSession::ReceiveNow() {
    CSyncScope lock;
    int n = 0;
    // n is the count the base read stored, limited to the free space passed as maxLength.
    if (!CNetworkSession::ReceiveNow(receive_ + remaining_, &n, kReceiveBufferSize - remaining_)) return 0;
    remaining_ += n;
    return 1;
}

int CPacketSession::TakeReadFrom(char* address, uint16_t* port, int length) {
    CSyncScope lock;
    length = std::min(length, kReceiveBufferSize - remaining_);
    if (!CNetworkSession::TakeReadFrom(address, port, receive_ + remaining_, length)) return 0;
    remaining_ += length;
    return 1;
}

int CPacketSession::ReceiveFromNow(char* address, uint16_t* port) {
    CSyncScope lock;
    // A datagram is read whole; without room for one it waits.
    if (kReceiveBufferSize - remaining_ < kReadBufferSize) return 0;
    int n = 0;
    if (!CNetworkSession::ReceiveFromNow(address, port, receive_ + remaining_, &n)) return 0;
    remaining_ += n;
    return 1;
}

int CPacketSession::takeFrame(uint32_t* commandId, void* payload, uint32_t* payloadLength, uint32_t* sequence) {
    if (remaining_ < 4) return -1;
    const uint32_t total = get32(receive_);
    // A length outside 12 to 1024 means the stream is out of step, so everything held is thrown
    // away, not just this frame.
    if (total < uint32_t(kFrameHeaderSize) || total > uint32_t(kMaxFrameSize)) {
        remaining_ = 0;
        std::memset(receive_, 0, sizeof receive_);
        return 0;
    }
    if (total > uint32_t(remaining_)) {
        if (remaining_ == kReceiveBufferSize) { // full and no whole frame: cannot happen with valid lengths
            remaining_ = 0;
            std::memset(receive_, 0, sizeof receive_);
            return 0;
        }
        // The frame is not whole yet; its bytes stay for a later read to complete.
        return -1;
    }
    const _PACKET_HEADER h = ReadFrameHeader(receive_);
    if (commandId) *commandId = h.CommandId;
    if (payloadLength) *payloadLength = total - kFrameHeaderSize;
    // payload must hold up to 1012 bytes, the longest payload a valid length allows.
    std::memcpy(payload, receive_ + kFrameHeaderSize, total - kFrameHeaderSize);
    *sequence = h.Sequence;
    // Example: with 40 bytes held and total 28, the 12 left over move to the front and bytes 12 to
    // 39 are zeroed.
    std::memmove(receive_, receive_ + total, std::size_t(remaining_) - total);
    remaining_ -= int(total);
    if (remaining_ == 0)
        std::memset(receive_, 0, sizeof receive_);
    else
        std::memset(receive_ + remaining_, 0, total);
    return 1;
}

int CPacketSession::NextPacket(uint32_t* commandId, void* payload, uint32_t* payloadLength) {
    CSyncScope lock;
    if (!payload) return 0;
    uint32_t sequence = 0;
    if (takeFrame(commandId, payload, payloadLength, &sequence) != 1) return 0;
    // A stale or repeated frame is still removed from the buffer, so 0 means either no whole frame
    // or a frame discarded.
    if (sequence > lastReceived_) {
        lastReceived_ = sequence;
        return 1;
    }
    return 0;
}

int CPacketSession::NextPacketFrom(const char* address, uint16_t port, uint32_t* commandId, void* payload,
                                   uint32_t* payloadLength) {
    CSyncScope lock;
    if (!payload) return 0;
    uint32_t sequence = 0;
    if (takeFrame(commandId, payload, payloadLength, &sequence) != 1) return 0;
    char text[16] = {};
    // Addresses are compared by at most 15 characters; a null address matches as the empty string.
    if (address) std::strncpy(text, address, sizeof text - 1);
    for (auto& peer : peers_) {
        if (peer.RemotePort == port && std::strcmp(peer.RemoteAddress, text) == 0) {
            if (peer.LastSequence < sequence) {
                peer.LastSequence = sequence;
                return 1;
            }
            return 0;
        }
    }
    // A sender not seen before is recorded with this sequence and its frame is accepted; the list
    // grows until ClearPeers or End.
    _READ_PACKET_INFO info {};
    std::memcpy(info.RemoteAddress, text, sizeof text);
    info.RemotePort = port;
    info.LastSequence = sequence;
    peers_.push_back(info);
    return 1;
}

int CPacketSession::frameInto(uint32_t commandId, const void* payload, uint32_t payloadLength, uint8_t* frame) {
    // Atomic pre-increment, so MakeFrame, which takes no lock, still gets a distinct sequence.
    const uint32_t sequence = ++sendSequence_;
    WriteFrameHeader(frame, {payloadLength + kFrameHeaderSize, sequence, commandId});
    std::memcpy(frame + kFrameHeaderSize, payload, payloadLength);
    return 1;
}

int CPacketSession::MakeFrame(uint32_t commandId, const void* payload, uint32_t payloadLength, void* frame,
                              uint32_t* frameLength) {
    if (!payload || !frame) return 0;
    // Capping the payload at 1011 keeps a built frame at 1023 bytes at most; the frame uses up a
    // sequence even though this session does not send it.
    if (payloadLength > uint32_t(kMaxBuiltPayload)) return 0;
    frameInto(commandId, payload, payloadLength, static_cast<uint8_t*>(frame));
    if (frameLength) *frameLength = payloadLength + kFrameHeaderSize;
    return 1;
}

int CPacketSession::ParseFrame(int receivedLength, const void* buffer, uint32_t* commandId, void* payload,
                               uint32_t* payloadLength) {
    if (!payload || !buffer || receivedLength < kFrameHeaderSize) return 0;
    const _PACKET_HEADER h = ReadFrameHeader(static_cast<const uint8_t*>(buffer));
    if (h.TotalLength < uint32_t(kFrameHeaderSize) || h.TotalLength > uint32_t(kMaxFrameSize)) return 0;
    // Bytes past TotalLength are ignored, and no sequence is checked or recorded.
    if (uint32_t(receivedLength) < h.TotalLength) return 0;
    if (commandId) *commandId = h.CommandId;
    std::memcpy(payload, static_cast<const uint8_t*>(buffer) + kFrameHeaderSize, h.TotalLength - kFrameHeaderSize);
    if (payloadLength) *payloadLength = h.TotalLength - kFrameHeaderSize;
    return 1;
}

int CPacketSession::SendPacket(uint32_t commandId, const void* payload, uint32_t payloadLength) {
    CSyncScope lock;
    if (!payload || payloadLength > uint32_t(kMaxBuiltPayload)) return 0;
    uint8_t frame[kMaxFrameSize];
    frameInto(commandId, payload, payloadLength, frame);
    // Queued so the bytes handed to Send live in queue storage rather than on the stack; with the
    // queue full the send is refused, though the sequence number is already used.
    const uint8_t* copy = writeQueue_.Push(this, frame, int(payloadLength) + kFrameHeaderSize);
    if (!copy) return 0;
    return Send(copy, int(payloadLength) + kFrameHeaderSize);
}

int CPacketSession::SendPacketTo(const char* address, uint16_t port, uint32_t commandId, const void* payload,
                                 uint32_t payloadLength) {
    CSyncScope lock;
    if (!payload || payloadLength > uint32_t(kMaxBuiltPayload)) return 0;
    uint8_t frame[kMaxFrameSize];
    frameInto(commandId, payload, payloadLength, frame);
    const uint8_t* copy = writeQueue_.Push(this, frame, int(payloadLength) + kFrameHeaderSize);
    if (!copy) return 0;
    return SendToReliable(address, port, copy, int(payloadLength) + kFrameHeaderSize);
}

int CPacketSession::SendDone() {
    CSyncScope lock;
    // Nothing else here removes frames from writeQueue_, so each queued send needs a matching
    // SendDone, or after 511 sends are refused until Begin clears it.
    return writeQueue_.DropOldest();
}

int CPacketSession::ClearPeers() {
    CSyncScope lock;
    peers_.clear();
    return 1;
}

int CPacketSession::RemainingLength() const {
    CSyncScope lock;
    return remaining_;
}

uint32_t CPacketSession::LastReceivedSequence() const {
    CSyncScope lock;
    return lastReceived_;
}

void CPacketSession::SetLastReceivedSequence(uint32_t sequence) {
    CSyncScope lock;
    // Setting 0 lets any frame with sequence 1 or more through NextPacket again.
    lastReceived_ = sequence;
}

} // namespace nwsdk
