// The driver facade over the simulated boards.
#include "BoardDriver.h"

#include "SimBoard.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Status words written through a caller's error pointer; kErrorInvalidFunction is the value the
// board handlers return for a command they do not know.
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorInvalidHandle = 6;
using simboard::kErrorInvalidFunction;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorNoMoreItems = 259;

// A snapshot taken by axBoardGetInterfaces: the board kind, its interface count, and one bit per
// interface below 32 whose path read fails with file-not-found; later changes to the board do not
// reach an existing set.
struct InterfaceSet {
    int kind;
    int count;
    uint32_t unreadable;
};

// Guards g_sets, g_nextSet, g_nextHandle and every write to g_handles; it is never held together
// with a board's lock.
std::mutex g_lock;
std::map<int, InterfaceSet> g_sets;
// Open handles: a fixed table read without a lock on every request. A handle
// is (serial << 8) | slot, so a closed handle is never mistaken for a new one.
constexpr int kHandleSlots = 64;
struct HandleSlot {
    std::atomic<intptr_t> handle{0};
    std::atomic<int> kind{-1};
};
// The slot is the low bits of a handle: serial 3 in slot 5 is 0x305, and 0x305 & 63 is 5; after a
// close, the next open of slot 5 gets a later serial, so 0x305 stops matching.
HandleSlot g_handles[kHandleSlots];

// The kind of an open handle, or -1.
int kindOfHandle(intptr_t h) {
    // Zero marks an empty slot, and -1 is what a failed open returns, so neither can name an open
    // handle.
    if (h <= 0)
        return -1;
    HandleSlot& slot = g_handles[h & (kHandleSlots - 1)];
    // The acquire load pairs with the release store in axBoardOpen, so a matching handle comes
    // with the kind stored before it.
    if (slot.handle.load(std::memory_order_acquire) != h)
        return -1;
    return slot.kind.load(std::memory_order_acquire);
}
// Set ids start at 1, leaving -1 for failure; serials start at 1, so a handle in slot 0 is never
// 0, the empty mark.
int g_nextSet = 1;
intptr_t g_nextHandle = 1;

void setError(uint32_t* error, uint32_t e) {
    if (error)
        *error = e;
}

// axBoardOpen parses this exact form back into kind and index.
std::string pathOf(int kind, int index) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "/dev/axiora-sim-board/%d/%d", kind, index);
    return buf;
}

} // namespace

extern "C" {

// The board's enumeration count rises even when a test-set error makes the call fail; the set is
// stored under g_lock only after the board's lock is released.
int axBoardGetInterfaces(int kind, uint32_t* error) {
    simboard::SimBoard* b = simboard::boardOf(kind);
    if (!b) {
        setError(error, kErrorInvalidParameter);
        return -1;
    }
    InterfaceSet s{kind, 0, 0};
    {
        std::lock_guard g(b->lock);
        ++b->enumerations_;
        if (b->setError_) {
            setError(error, b->setError_);
            return -1;
        }
        s.count = b->interfaces_;
        s.unreadable = b->unreadable_;
    }
    std::lock_guard g(g_lock);
    const int id = g_nextSet++;
    g_sets[id] = s;
    return id;
}

int axBoardEnumInterface(int set, int index) {
    std::lock_guard g(g_lock);
    auto it = g_sets.find(set);
    return it != g_sets.end() && index >= 0 && index < it->second.count ? 1 : 0;
}

// Checks run in order: unknown set or index, then unreadable, then size; required is set before
// the size check, so a null buffer learns the length: kind 2, index 0 gives 25 characters, so
// required is 26.
int axBoardInterfacePath(int set, int index, char* buf, size_t size, size_t* required, uint32_t* error) {
    std::lock_guard g(g_lock);
    auto it = g_sets.find(set);
    if (it == g_sets.end() || index < 0 || index >= it->second.count) {
        setError(error, kErrorNoMoreItems);
        return 0;
    }
    if (index < 32 && (it->second.unreadable >> index & 1)) {
        setError(error, kErrorFileNotFound);
        return 0;
    }
    const std::string path = pathOf(it->second.kind, index);
    if (required)
        *required = path.size() + 1;
    if (!buf || size < path.size() + 1) {
        setError(error, kErrorInsufficientBuffer);
        return 0;
    }
    std::memcpy(buf, path.c_str(), path.size() + 1);
    return 1;
}

void axBoardDestroyInterfaces(int set) {
    std::lock_guard g(g_lock);
    g_sets.erase(set);
}

intptr_t axBoardOpen(const char* path, uint32_t* error) {
    int kind = -1, index = -1;
    char tail = 0;
    // The trailing %c makes sscanf return 3 when anything follows the index, so only an exact path
    // converts exactly 2.
    if (!path || std::sscanf(path, "/dev/axiora-sim-board/%d/%d%c", &kind, &index, &tail) != 2) {
        setError(error, kErrorFileNotFound);
        return -1;
    }
    simboard::SimBoard* b = simboard::boardOf(kind);
    if (!b) {
        setError(error, kErrorFileNotFound);
        return -1;
    }
    {
        std::lock_guard g(b->lock);
        // The index is checked against the board's interface count now, not against any enumerated
        // set.
        if (index < 0 || index >= b->interfaces_) {
            setError(error, kErrorFileNotFound);
            return -1;
        }
        if (b->openError_) {
            setError(error, b->openError_);
            return -1;
        }
        ++b->opens_;
        b->openedInterface_ = index;
    }
    std::lock_guard g(g_lock);
    for (int i = 0; i < kHandleSlots; ++i) {
        // The kind is stored before the release store of the handle, so readers that find the
        // handle also see its kind.
        if (g_handles[i].handle.load() == 0) {
            const intptr_t h = (g_nextHandle++ << 8) | i;
            g_handles[i].kind.store(kind);
            g_handles[i].handle.store(h, std::memory_order_release);
            return h;
        }
    }
    setError(error, 4); // too many open files
    return -1;
}

int axBoardClose(intptr_t handle, uint32_t* error) {
    int kind;
    {
        std::lock_guard g(g_lock);
        kind = kindOfHandle(handle);
        if (kind < 0) {
            setError(error, kErrorInvalidHandle);
            return 0;
        }
        // Only the handle word is cleared; the stale kind is never read because lookups first
        // match the handle.
        g_handles[handle & (kHandleSlots - 1)].handle.store(0, std::memory_order_release);
    }
    simboard::SimBoard* b = simboard::boardOf(kind);
    std::lock_guard g(b->lock);
    ++b->closes_;
    return 1;
}

int axBoardDeviceIoControl(intptr_t handle, uint32_t controlCode, const void* in, uint32_t inSize, void* out,
                           uint32_t outSize, uint32_t* bytesReturned, AxBoardOverlapped* overlapped,
                           uint32_t* error) {
    // A null error pointer is replaced by a local so the checks below can always write.
    uint32_t dummy = 0;
    if (!error)
        error = &dummy;
    // Looked up without g_lock, relying on the slot's atomics.
    const int kind = kindOfHandle(handle);
    if (kind < 0) {
        *error = kErrorInvalidHandle;
        return 0;
    }
    if (controlCode != AX_IOCTL_BOARD_COMMAND) {
        *error = kErrorInvalidFunction;
        return 0;
    }
    return simboard::boardOf(kind)->control(in, inSize, out, outSize, bytesReturned, overlapped, error);
}

} // extern "C"
