#pragma once
// A ring of 512 datagram-sized entries, at most 511 held at once. Every
// queue of the process shares one class-wide lock.
#include "SessionSync.h"

#include <cstdint>

namespace nwsdk {

constexpr int kQueueEntries = 512;
constexpr int kEntryDataSize = 1024;
constexpr int kQueueAddressChars = 32;

class CPacketQueue : public CMultiThreadSync<CPacketQueue> {
public:
    CPacketQueue();
    ~CPacketQueue() = default;
    CPacketQueue(const CPacketQueue&) = delete;
    CPacketQueue& operator=(const CPacketQueue&) = delete;

    int Clear();
    int Close() { return 1; }

    // The stored copy of the data, or null when refused (null owner or data,
    // a length outside 0 to 1024, a full queue).
    const uint8_t* Push(void* owner, const void* data, int length);
    const uint8_t* Push(void* owner, uint32_t commandId, const void* data, int length);
    const uint8_t* Push(void* owner, const void* data, int length, const char* address, uint16_t port);
    const uint8_t* Push(void* owner, uint32_t commandId, const void* data, int length, const char* address,
                        uint16_t port);

    // data must hold 1024 bytes; address 33 characters with its terminator.
    int Pop(void** owner, void* data, int* length);
    int Pop(void** owner, uint32_t* commandId, void* data, int* length);
    int Pop(void** owner, void* data, int* length, char* address, uint16_t* port);
    int Pop(void** owner, uint32_t* commandId, void* data, int* length, char* address, uint16_t* port);

    int DropOldest();
    int IsEmpty() const;
    int Count() const;

private:
    struct Entry {
        void* Owner;
        uint8_t Data[kEntryDataSize];
        int32_t DataLength;
        char Address[kQueueAddressChars + 1];
        uint16_t Port;
        uint32_t CommandId;
    };
    const uint8_t* push(void* owner, const uint32_t* commandId, const void* data, int length, const char* address,
                        const uint16_t* port, bool clearData);
    int pop(void** owner, uint32_t* commandId, void* data, int* length, char* address, uint16_t* port);

    Entry entries_[kQueueEntries];
    int32_t head_ = 0;
    int32_t tail_ = 0;
};

} // namespace nwsdk
