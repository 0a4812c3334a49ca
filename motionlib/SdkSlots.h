#pragma once
// Per kind, process-wide: the module handle of its library and one slot per
// bound name. Written only by the kind's loader (slots) and free function
// (handle), inside LoadDll and UnLoadDll; read by the dispatch methods without
// a lock, hence atomics.
#include "BoundNames.h"

#include <atomic>
#include <cstddef>

namespace krx {

template <std::size_t N>
struct KindBinding {
    std::atomic<void*> module{nullptr};
    std::atomic<void*> slots[N]{};
};

extern constinit KindBinding<kNetworkSdkNameCount> networkSdk;    // kind 0
extern constinit KindBinding<kPciSdkNameCount> pciSdk;            // kind 1
extern constinit KindBinding<kDeviceLibraryNameCount> rtexLibrary; // kind 2
extern constinit KindBinding<kDeviceLibraryNameCount> mechLibrary; // kind 3

// The function in a slot as the table types it; null when the slot is empty.
template <typename Fn>
inline Fn* slotFunction(const std::atomic<void*>& slot) noexcept {
    return reinterpret_cast<Fn*>(slot.load(std::memory_order_relaxed));
}

} // namespace krx
