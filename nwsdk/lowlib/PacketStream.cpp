/*
 * Streams live in pool cells: a CPacketStreamPtr takes a cell from CStreamPool, builds the stream
 * there, and on scope exit destroys it and returns the cell to the free list. The pool grows by
 * whole blocks and frees them only in its destructor.
 */
#include "PacketStream.h"

#include "AxioraHost.h"

#include <cstring>
#include <new>

namespace nwsdk {

int CPacketStream::SetBuffer(void* buffer) {
    if (buffer == nullptr) return 0;
    buffer_ = static_cast<uint8_t*>(buffer);
    position_ = 0;
    return 1;
}

int CPacketStream::Rewind() {
    if (buffer_ == nullptr) return 0;
    position_ = 0;
    return 1;
}

// A negative count copies nothing and leaves the position unchanged; the result is 1 in every
// case.
int CPacketStream::put(const void* src, int n) {
    if (n > 0) std::memcpy(buffer_ + position_, src, std::size_t(n));
    position_ += n > 0 ? n : 0;
    return 1;
}

int CPacketStream::get(void* dst, int n) {
    if (n > 0) std::memcpy(dst, buffer_ + position_, std::size_t(n));
    position_ += n > 0 ? n : 0;
    return 1;
}

CStreamPool::~CStreamPool() {
    while (blocks_) {
        Block* next = blocks_->next;
        ::operator delete(blocks_);
        blocks_ = next;
    }
}

CStreamPool& CStreamPool::Instance() {
    static CStreamPool pool;
    return pool;
}

void CStreamPool::AllocBlock() {
    // A block: its own link, then the cells in address order.
    auto* raw = static_cast<uint8_t*>(::operator new(sizeof(Block) + kCellsPerBlock * kCellSize));
    auto* block = reinterpret_cast<Block*>(raw);
    block->next = blocks_;
    blocks_ = block;
    ++blockCount_;
    // Cells begin one pointer past the block start, so each of the 50 is 16 bytes and keeps
    // pointer alignment.
    uint8_t* cells = raw + sizeof(Block);
    for (int i = 0; i < kCellsPerBlock; ++i) {
        auto* cell = reinterpret_cast<Cell*>(cells + i * kCellSize);
        // Each cell links to the next in address order; the last links to the old free_, which is
        // null when Alloc calls this.
        cell->next = i + 1 < kCellsPerBlock ? reinterpret_cast<Cell*>(cells + (i + 1) * kCellSize) : free_;
    }
    free_ = reinterpret_cast<Cell*>(cells);
}

void* CStreamPool::Alloc(std::size_t size) {
    if (size != kCellSize) {
        axHostDebugOutput("lowlib/memorypool: assertion failed: sizeof(T) == allocLength\n");
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    if (free_ == nullptr) AllocBlock();
    // The most recently freed cell is handed out first.
    Cell* cell = free_;
    free_ = cell->next;
    return cell;
}

void CStreamPool::Free(void* cell) {
    if (cell == nullptr) return;
    std::lock_guard lock(mutex_);
    auto* c = static_cast<Cell*>(cell);
    c->next = free_;
    free_ = c;
}

int CStreamPool::BlockCount() const {
    std::lock_guard lock(mutex_);
    return blockCount_;
}

CPacketStreamPtr::CPacketStreamPtr(CStreamPool& pool) : pool_(pool), stream_(nullptr) {
    // stream_ stays null only when Alloc refuses the size, which operator bool reports.
    if (void* cell = pool_.Alloc(sizeof(CPacketStream))) stream_ = new (cell) CPacketStream();
}

CPacketStreamPtr::~CPacketStreamPtr() {
    if (stream_) {
        stream_->~CPacketStream();
        pool_.Free(stream_);
    }
}

} // namespace nwsdk
