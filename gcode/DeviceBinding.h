#pragma once
// The three motion libraries the runner drives, loaded by file name and
// bound by name into typed function pointers: the PCI board SDK (platform 0)
// and the two device libraries (platforms 2 and 3). Bound once when the
// runner is made, read without a lock afterwards.
#include "DevApiTable.h"
#include "pmxsdk_api.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kadrun {

struct DeviceLibraryFns {
#define KADRUN_DEV_FN_(R, Name, Params, Args) devapi::sig::Name* Name = nullptr;
    DEVAPI_ALL(KADRUN_DEV_FN_)
#undef KADRUN_DEV_FN_
};

struct PciSdkFns {
#define KADRUN_PMX_FN_(R, Stem, Params, Args) pmxsdk::sig::Stem* Stem = nullptr;
    PMXSDK_ALL(KADRUN_PMX_FN_)
#undef KADRUN_PMX_FN_
    // The table names pmxGnInitFromFile twice; its second entry lands here.
    pmxsdk::sig::GnInitFromFile* GnInitFromFileAgain = nullptr;
};

constexpr size_t kPciTableEntries = 278;
constexpr size_t kDeviceTableEntries = 133;

// The binding tables' names in table order.
const char* const* PciTableNames();
const char* const* DeviceTableNames();

class DeviceBinding {
public:
    DeviceBinding() = default;
    DeviceBinding(const DeviceBinding&) = delete;
    DeviceBinding& operator=(const DeviceBinding&) = delete;

    // Binds the three libraries in the order PCI SDK, RTEX, MECHATROLINK-III.
    void BindDeviceLibraries();
    bool BindPciSdkFunctions();
    bool BindRtexFunctions();
    bool BindMlink3Functions();
    int IsLibraryBound(int platform) const { return platform >= 0 && platform < 4 ? bound_[platform] : 0; }
    int FreePciSdkFunctions();
    int FreeRtexFunctions();
    int FreeMlink3Functions();

    // Test side: binds platform 0, 2 or 3 from a file as dlopen takes it.
    bool BindFileForTest(int platform, const char* file);

    const PciSdkFns& Pci() const { return pci_; }
    const DeviceLibraryFns& Device(int platform) const { return platform == 3 ? mlink3_ : rtex_; }

private:
    bool BindPci(const char* file, bool asWindowsName);
    bool BindDevice(int platform, const char* file, bool asWindowsName);

    std::atomic<void*> pciModule_{nullptr}, rtexModule_{nullptr}, mlink3Module_{nullptr};
    std::atomic<void*> pciSlots_[kPciTableEntries] = {};
    std::atomic<void*> rtexSlots_[kDeviceTableEntries] = {};
    std::atomic<void*> mlink3Slots_[kDeviceTableEntries] = {};
    PciSdkFns pci_;
    DeviceLibraryFns rtex_, mlink3_;
    uint8_t bound_[4] = {};
};

} // namespace kadrun
