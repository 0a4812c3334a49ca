/*
 * A fixed ring of 512 slots that copies each pushed datagram, with its owner and optional command
 * id, address and port, into the next slot and copies it back out on pop. Entries sit in the slots
 * after head_ up to and including tail_. One slot always stays unused so that head_ equal to tail_
 * means empty, which caps the queue at 511. The public overloads only choose which optional fields
 * reach push and pop.
 */
#include "PacketQueue.h"

#include <cstring>

namespace nwsdk {

namespace {
// Masks by 511, which wraps correctly only because 512 is a power of two: 511 becomes 0.
int next(int i) { return (i + 1) & (kQueueEntries - 1); }
} // namespace

CPacketQueue::CPacketQueue() { Clear(); }

int CPacketQueue::Clear() {
    CSyncScope lock;
    std::memset(entries_, 0, sizeof entries_);
    head_ = tail_ = 0;
    return 1;
}

const uint8_t* CPacketQueue::push(void* owner, const uint32_t* commandId, const void* data, int length,
                                  const char* address, const uint16_t* port, bool clearData) {
    if (!owner || !data || length < 0 || length > kEntryDataSize) return nullptr;
    CSyncScope lock;
    const int at = next(tail_);
    // Advancing onto head_ would make full look the same as empty, so the push is refused instead.
    if (at == head_) return nullptr;
    Entry& e = entries_[at];
    e.Owner = owner;
    e.DataLength = length;
    // Fields not passed keep whatever the slot held before, which is zero after Clear.
    if (port) e.Port = *port;
    if (commandId) e.CommandId = *commandId;
    if (address) {
        std::memset(e.Address, 0, sizeof e.Address);
        // Copies at most 32 characters; the memset above leaves the 33rd byte as the terminator.
        std::strncpy(e.Address, address, kQueueAddressChars);
    }
    if (clearData) std::memset(e.Data, 0, sizeof e.Data);
    std::memcpy(e.Data, data, std::size_t(length));
    tail_ = at;
    // The pointer refers to the slot itself and keeps its bytes until a later push reuses that
    // slot.
    return e.Data;
}

const uint8_t* CPacketQueue::Push(void* owner, const void* data, int length) {
    return push(owner, nullptr, data, length, nullptr, nullptr, false);
}
const uint8_t* CPacketQueue::Push(void* owner, uint32_t commandId, const void* data, int length) {
    return push(owner, &commandId, data, length, nullptr, nullptr, true);
}
const uint8_t* CPacketQueue::Push(void* owner, const void* data, int length, const char* address, uint16_t port) {
    return push(owner, nullptr, data, length, address, &port, true);
}
const uint8_t* CPacketQueue::Push(void* owner, uint32_t commandId, const void* data, int length, const char* address,
                                  uint16_t port) {
    return push(owner, &commandId, data, length, address, &port, true);
}

int CPacketQueue::pop(void** owner, uint32_t* commandId, void* data, int* length, char* address, uint16_t* port) {
    if (!owner || !data) return 0;
    CSyncScope lock;
    if (head_ == tail_) return 0;
    const int at = next(head_);
    const Entry& e = entries_[at];
    if (length) *length = e.DataLength;
    *owner = e.Owner;
    if (port) *port = e.Port;
    if (commandId) *commandId = e.CommandId;
    if (address) {
        std::memcpy(address, e.Address, kQueueAddressChars);
        address[kQueueAddressChars] = 0;
    }
    std::memcpy(data, e.Data, std::size_t(e.DataLength));
    head_ = at;
    return 1;
}

int CPacketQueue::Pop(void** owner, void* data, int* length) {
    return pop(owner, nullptr, data, length, nullptr, nullptr);
}
int CPacketQueue::Pop(void** owner, uint32_t* commandId, void* data, int* length) {
    return pop(owner, commandId, data, length, nullptr, nullptr);
}
int CPacketQueue::Pop(void** owner, void* data, int* length, char* address, uint16_t* port) {
    return pop(owner, nullptr, data, length, address, port);
}
int CPacketQueue::Pop(void** owner, uint32_t* commandId, void* data, int* length, char* address, uint16_t* port) {
    return pop(owner, commandId, data, length, address, port);
}

int CPacketQueue::DropOldest() {
    CSyncScope lock;
    if (head_ == tail_) return 0;
    // Discards without copying, for a caller that already holds the bytes, as with the pointers
    // Push returns.
    head_ = next(head_);
    return 1;
}

int CPacketQueue::IsEmpty() const {
    CSyncScope lock;
    return head_ == tail_ ? 1 : 0;
}

int CPacketQueue::Count() const {
    CSyncScope lock;
    // Example: head_ 510 and tail_ 3 give (3 - 510) & 511 = 5, for slots 511, 0, 1, 2 and 3.
    return (tail_ - head_) & (kQueueEntries - 1);
}

} // namespace nwsdk
