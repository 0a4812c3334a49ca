#pragma once
// CSdkImport: the one binding object. Made by LoadDll for a kind, its
// constructor runs that kind's loader; its destructor the kind's free
// function. One dispatch method per family function: it calls the bound
// function when Loaded is 1, Kind serves the family and the slot is filled,
// and returns the family's failure value otherwise.
#include "KrxFamilyTables.h"

#include <atomic>

enum SdkKind : int {
    SdkKindNetwork = 0,
    SdkKindPci = 1,
    SdkKindRtex = 2,
    SdkKindMech = 3,
};

class CSdkImport {
public:
    explicit CSdkImport(int kind) noexcept;
    virtual ~CSdkImport();
    CSdkImport(const CSdkImport&) = delete;
    CSdkImport& operator=(const CSdkImport&) = delete;

    const int Kind;
    int Loaded = 0;

#include "KrxFamilyMembers.inc"
};

// A new binding object for kinds 0 to 3; null for any other kind or without memory.
CSdkImport* CreateSdkImport(int kind) noexcept;

// The loaders (1: library loaded, 0: not) and free functions of the kinds.
int BindNetworkSdk() noexcept;
int BindPciSdk() noexcept;
int BindRtexLibrary() noexcept;
int BindMechLibrary() noexcept;
void FreeNetworkSdk() noexcept;
void FreePciSdk() noexcept;
void FreeRtexLibrary() noexcept;
void FreeMechLibrary() noexcept;

namespace krx {

// The current binding object: null before LoadDll and after UnLoadDll.
extern constinit std::atomic<CSdkImport*> currentImportObject;

inline CSdkImport* currentImport() noexcept {
    return currentImportObject.load(std::memory_order_acquire);
}

// Makes obj current and destroys the object it replaces.
void replaceCurrentImport(CSdkImport* obj) noexcept;

} // namespace krx
