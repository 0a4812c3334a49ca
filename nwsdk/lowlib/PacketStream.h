#pragma once
// The payload cursor of every request writer and reply reader: values are
// copied byte for byte (little-endian, no alignment, no tags) at the
// position, which then moves on by the value's width. The writer and reader
// of a command agree on the sequence; nothing is bounds-checked here, the
// payload buffers are large enough for every command.
#include "NodeInfo.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace nwsdk {

class CStreamPool;

class CPacketStream {
public:
    CPacketStream() = default;

    int SetBuffer(void* buffer);
    int Rewind();
    int GetLength() const { return position_; }

    int WriteInt8(int8_t v) { return put(&v, 1); }
    int ReadInt8(int8_t* v) { return get(v, 1); }
    int WriteUInt8(uint8_t v) { return put(&v, 1); }
    int ReadUInt8(uint8_t* v) { return get(v, 1); }
    int WriteInt16(int16_t v) { return put(&v, 2); }
    int ReadInt16(int16_t* v) { return get(v, 2); }
    int WriteUInt16(uint16_t v) { return put(&v, 2); }
    int ReadUInt16(uint16_t* v) { return get(v, 2); }
    int WriteInt32(int32_t v) { return put(&v, 4); }
    int ReadInt32(int32_t* v) { return get(v, 4); }
    int WriteUInt32(uint32_t v) { return put(&v, 4); }
    int ReadUInt32(uint32_t* v) { return get(v, 4); }
    int WriteFloat(float v) { return put(&v, 4); }
    int ReadFloat(float* v) { return get(v, 4); }
    int WriteInt64(int64_t v) { return put(&v, 8); }
    int ReadInt64(int64_t* v) { return get(v, 8); }
    int WriteUInt64(uint64_t v) { return put(&v, 8); }
    int ReadUInt64(uint64_t* v) { return get(v, 8); }
    int WriteDouble(double v) { return put(&v, 8); }
    int ReadDouble(double* v) { return get(v, 8); }

    int WriteInt16Array(const int16_t* v, int n) { return put(v, 2 * n); }
    int ReadInt16Array(int16_t* v, int n) { return get(v, 2 * n); }
    int WriteInt32Array(const int32_t* v, int n) { return put(v, 4 * n); }
    int ReadInt32Array(int32_t* v, int n) { return get(v, 4 * n); }
    int WriteDoubleArray(const double* v, int n) { return put(v, 8 * n); }
    int ReadDoubleArray(double* v, int n) { return get(v, 8 * n); }
    int WriteBytes(const void* v, int n) { return put(v, n); }
    int ReadBytes(void* v, int n) { return get(v, n); }

    int WriteNodeInfo(const _NODE_INFO* v) { return put(v, int(sizeof(_NODE_INFO))); }
    int ReadNodeInfo(_NODE_INFO* v) { return get(v, int(sizeof(_NODE_INFO))); }
    int WriteNodeInfoTable(const _NODE_INFO_TABLE* v) { return put(v, int(sizeof(_NODE_INFO_TABLE))); }
    int ReadNodeInfoTable(_NODE_INFO_TABLE* v) { return get(v, int(sizeof(_NODE_INFO_TABLE))); }

private:
    int put(const void* src, int n);
    int get(void* dst, int n);

    uint8_t* buffer_ = nullptr;
    int32_t position_ = 0;
};
static_assert(sizeof(CPacketStream) == 16);

// The free list the streams come from: cells of one stream each, carved 50
// at a time from blocks that stay for the pool's life. One lock keeps it
// whole when a daemon serves several connections from one process.
class CStreamPool {
public:
    static constexpr std::size_t kCellSize = sizeof(CPacketStream);
    static constexpr int kCellsPerBlock = 50;

    CStreamPool() = default;
    ~CStreamPool();
    CStreamPool(const CStreamPool&) = delete;
    CStreamPool& operator=(const CStreamPool&) = delete;

    // A cell of kCellSize bytes; any other size is a programming error,
    // reported on the debug output, and gets null.
    void* Alloc(std::size_t size);
    void Free(void* cell);
    int BlockCount() const;

    // The process-wide pool of the codecs.
    static CStreamPool& Instance();

private:
    void AllocBlock();

    struct Cell { Cell* next; };
    struct Block { Block* next; };
    Cell* free_ = nullptr;
    Block* blocks_ = nullptr;
    int blockCount_ = 0;
    mutable std::mutex mutex_;
};

// A stream for one codec call: a cell of the pool, handed back on scope exit.
class CPacketStreamPtr {
public:
    explicit CPacketStreamPtr(CStreamPool& pool = CStreamPool::Instance());
    ~CPacketStreamPtr();
    CPacketStreamPtr(const CPacketStreamPtr&) = delete;
    CPacketStreamPtr& operator=(const CPacketStreamPtr&) = delete;

    CPacketStream* operator->() const { return stream_; }
    CPacketStream& operator*() const { return *stream_; }
    explicit operator bool() const { return stream_ != nullptr; }

private:
    CStreamPool& pool_;
    CPacketStream* stream_;
};

} // namespace nwsdk
