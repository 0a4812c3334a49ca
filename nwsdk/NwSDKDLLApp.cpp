#include "NwSDKDLLApp.h"

#include "AxioraHost.h"

#include <cstring>
#include <linux/membarrier.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <utility>
#include <sys/syscall.h>
#include <unistd.h>

namespace nwsdk {

_NODE_INFO_TABLE g_NodeInfoTable;
std::shared_mutex g_NodeInfoLock;
std::shared_mutex g_StatusLock;
_SHARED_STATUS* g_pSharedStatus = nullptr;
std::atomic<_SHARED_STATUS*> g_StatusView {nullptr};
thread_local constinit StatusReaderSlot* t_statusReader
    __attribute__((tls_model("initial-exec"), visibility("hidden"))) = nullptr;

namespace {

// Every slot ever taken; a slot outlives its thread and goes to the next
// thread that asks, so there are never more than threads at one time. A
// thread that took one holds the library loaded until it ends, so the slots
// go only once no thread has one.
struct ReaderSlots {
    ~ReaderSlots() {
        while (head) delete std::exchange(head, head->next);
    }
    std::mutex m;
    StatusReaderSlot* head = nullptr;
};
ReaderSlots& readerSlots() {
    static ReaderSlots slots;
    return slots;
}

// Gives the thread's slot back when the thread ends.
struct SlotRelease {
    StatusReaderSlot* slot = nullptr;
    ~SlotRelease() {
        if (!slot) return;
        std::lock_guard lock(readerSlots().m);
        slot->owned = false;
        t_statusReader = nullptr;
    }
};
thread_local SlotRelease t_slotRelease;

int membarrier(int cmd) { return int(::syscall(__NR_membarrier, cmd, 0, 0)); }

// Whether the unmap fences every running thread of the process itself, so
// that readers need no fence of their own. Decided once, before any reader
// goes without one.
bool unmapFencesReaders() {
    static const bool registered = [] {
        const int commands = membarrier(MEMBARRIER_CMD_QUERY);
        return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
               membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
    }();
    return registered;
}

// After the view was cleared: returns once no thread is inside a StatusRead
// that may have seen it. A reader marks itself, then looks at the view; with
// a fence between the clearing and the look at the marks (membarrier for
// readers without one, seq_cst for the others), either the reader sees the
// view cleared or we see its mark.
void waitForStatusReaders() {
    if (unmapFencesReaders()) membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
    ReaderSlots& slots = readerSlots();
    for (;;) {
        bool busy = false;
        {
            std::lock_guard lock(slots.m);
            for (StatusReaderSlot* s = slots.head; s && !busy; s = s->next)
                busy = s->reading.load(std::memory_order_seq_cst) != 0;
        }
        if (!busy) return;
        sched_yield(); // a read takes nanoseconds, a traced one a log line
    }
}

} // namespace

StatusReaderSlot* StatusReaderSlotOfThread() {
    if (t_slotRelease.slot) return t_slotRelease.slot;
    ReaderSlots& slots = readerSlots();
    std::lock_guard lock(slots.m);
    StatusReaderSlot* s = slots.head;
    while (s && s->owned) s = s->next;
    if (!s) {
        s = new StatusReaderSlot;
        s->next = slots.head;
        slots.head = s;
    }
    s->owned = true;
    t_slotRelease.slot = s;
    if (unmapFencesReaders()) t_statusReader = s;
    return s;
}

CNwSDKDLLApp theApp;

CNwSDKDLLApp::CNwSDKDLLApp() { std::memset(&g_NodeInfoTable, 0, sizeof g_NodeInfoTable); }

CNwSDKDLLApp::~CNwSDKDLLApp() = default;

int CNwSDKDLLApp::MapSharedStatus() {
    if (SharedStatusMapped == 1) return 0;
    const std::string name = nwos::IpcName(kSharedStatusName);
    std::string why;
    const nwos::ShmOpen r = mapping_.OpenOrCreate(name, kSharedStatusSize, &why);
    if (r == nwos::ShmOpen::Opened || r == nwos::ShmOpen::Created) {
        std::unique_lock lock(g_StatusLock);
        g_pSharedStatus = static_cast<_SHARED_STATUS*>(mapping_.Data());
        g_StatusView.store(g_pSharedStatus, std::memory_order_release);
        SharedStatusMapped = 1;
    } else {
        const std::string text = "[nwSDKDLL] shared status area " + name + " not mapped: " + why + "\n";
        axHostDebugOutput(text.c_str());
    }
    return 1;
}

int CNwSDKDLLApp::UnmapSharedStatus() {
    std::unique_lock lock(g_StatusLock);
    if (g_pSharedStatus) {
        g_StatusView.store(nullptr, std::memory_order_seq_cst);
        waitForStatusReaders();
        mapping_.Unmap();
        g_pSharedStatus = nullptr;
        SharedStatusMapped = 0;
    }
    return 1;
}

} // namespace nwsdk
