#pragma once
// The library's application object and the process-wide state it owns.
#include "NodeInfo.h"
#include "NwOs.h"
#include "SharedStatus.h"

#include <atomic>
#include <cassert>
#include <cstdint>
#include <shared_mutex>

namespace nwsdk {

constexpr const char* kSharedStatusName = "_QNSDK_SHARED_MEMORY_";

class CNwSDKDLLApp {
public:
    CNwSDKDLLApp();
    virtual ~CNwSDKDLLApp();

    // 1 unless already mapped (0); the caller tests SharedStatusMapped.
    int MapSharedStatus();
    // Unmaps once every lock-free reader (StatusRead) has left the view.
    int UnmapSharedStatus();

    int SharedStatusMapped = 0;

private:
    nwos::SharedMemory mapping_;
};

extern CNwSDKDLLApp theApp;
// The status view while mapped, else null.
extern _SHARED_STATUS* g_pSharedStatus;
extern _NODE_INFO_TABLE g_NodeInfoTable;
// Queries read the table under this lock; a refresh publishes a whole new
// table under it exclusively.
extern std::shared_mutex g_NodeInfoLock;
// Readers of the status view hold this shared; unmapping takes it
// exclusively, so no reader is left on unmapped memory.
extern std::shared_mutex g_StatusLock;
// The same view for readers that take no lock (status reads and waits), which
// read it only inside a StatusRead.
extern std::atomic<_SHARED_STATUS*> g_StatusView;

// One thread's mark while it reads the view without a lock: 1 inside a
// StatusRead, else 0. Only its thread writes it; the unmap reads it.
struct alignas(64) StatusReaderSlot {
    std::atomic<uint32_t> reading {0};
    StatusReaderSlot* next = nullptr;
    bool owned = false; // by a running thread
};

// The calling thread's slot while its reads may go without a fence of their
// own (the unmap fences every thread itself, by membarrier), else null; set
// at the thread's first StatusRead. Constant-initialised and initial-exec:
// reading it is one load, with no call to a TLS wrapper.
extern thread_local constinit StatusReaderSlot* t_statusReader
    __attribute__((tls_model("initial-exec"), visibility("hidden")));
// The calling thread's slot, taken at its first call and given back when the
// thread ends.
StatusReaderSlot* StatusReaderSlotOfThread();

// A lock-free look at the status view: while it lives its thread is marked
// as reading, and the unmap, having cleared the view, waits until no thread
// is marked. So a view seen here stays mapped until this ends. Costs two
// stores to the thread's own line; the unmap pays for the ordering. One at a
// time per thread: a read never holds one while it makes another.
class StatusRead {
public:
    StatusRead() noexcept {
        if (StatusReaderSlot* s = t_statusReader) [[likely]]
            enter(s);
        else
            enterFenced(StatusReaderSlotOfThread());
    }
    // With the slot ThreadSlot() gave: no call and no fence, for the polls.
    explicit StatusRead(StatusReaderSlot* s) noexcept { enter(s); }
    ~StatusRead() { slot_->reading.store(0, std::memory_order_release); }
    StatusRead(const StatusRead&) = delete;
    StatusRead& operator=(const StatusRead&) = delete;

    // Null while unmapped.
    const _SHARED_STATUS* view() const { return view_; }
    // The thread's slot for the unfenced form, or null: then the default
    // constructor takes the full way.
    static StatusReaderSlot* ThreadSlot() { return t_statusReader; }

private:
    // The mark, then the look at the view: the unmap's fence orders the two.
    void enter(StatusReaderSlot* s) {
        slot_ = s;
        assert(s->reading.load(std::memory_order_relaxed) == 0);
        s->reading.store(1, std::memory_order_relaxed);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        view_ = g_StatusView.load(std::memory_order_acquire);
    }
    void enterFenced(StatusReaderSlot* s) {
        slot_ = s;
        assert(s->reading.load(std::memory_order_relaxed) == 0);
        s->reading.store(1, std::memory_order_seq_cst);
        view_ = g_StatusView.load(std::memory_order_seq_cst);
    }

    StatusReaderSlot* slot_;
    const _SHARED_STATUS* view_;
};

} // namespace nwsdk
