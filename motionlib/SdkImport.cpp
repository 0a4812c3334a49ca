/*
 * Holds the process-wide current binding object and the CSdkImport lifecycle. CreateSdkImport
 * rejects kinds outside 0 to 3, the constructor runs the kind's loader and keeps its result in
 * Loaded, and the destructor runs the same kind's free function.
 */
#include "SdkImport.h"

#include <new>

namespace krx {

constinit std::atomic<CSdkImport*> currentImportObject{nullptr};

void replaceCurrentImport(CSdkImport* obj) noexcept {
    // Unpublish first: a dispatch never sees an object being destroyed.
    delete currentImportObject.exchange(nullptr, std::memory_order_acq_rel);
    // The release store pairs with the acquire load in currentImport, so a caller that sees obj
    // also sees its Kind and Loaded.
    currentImportObject.store(obj, std::memory_order_release);
}

} // namespace krx

CSdkImport::CSdkImport(int kind) noexcept : Kind(kind) {
    switch (Kind) {
    case SdkKindNetwork: Loaded = BindNetworkSdk(); break;
    case SdkKindPci: Loaded = BindPciSdk(); break;
    case SdkKindRtex: Loaded = BindRtexLibrary(); break;
    case SdkKindMech: Loaded = BindMechLibrary(); break;
    default: Loaded = 0; break;
    }
}

// The free function runs even when Loaded is 0.
CSdkImport::~CSdkImport() {
    switch (Kind) {
    case SdkKindNetwork: FreeNetworkSdk(); break;
    case SdkKindPci: FreePciSdk(); break;
    case SdkKindRtex: FreeRtexLibrary(); break;
    case SdkKindMech: FreeMechLibrary(); break;
    default: break;
    }
}

CSdkImport* CreateSdkImport(int kind) noexcept {
    if (kind < SdkKindNetwork || kind > SdkKindMech)
        return nullptr;
    return new (std::nothrow) CSdkImport(kind);
}
