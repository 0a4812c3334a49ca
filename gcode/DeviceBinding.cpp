/*
 * Builds the two constant name tables that the motion libraries are bound against, and fills the
 * typed pointer sets from the loaded slots. A bind hands a file name, a name table and a slot
 * array to the loader. Only when that succeeds are the slots copied into the typed pointers, by
 * name. The public callers set the bound_ flags afterwards, so IsLibraryBound reports a library
 * only once its pointers are filled. BindDeviceLibraries tries each library on its own, so one
 * failing leaves the others bound.
 */
#include "DeviceBinding.h"

#include "LibraryLoader.h"

#include <cstring>
#include <string_view>

namespace kadrun {
namespace {

// The PCI export names in library order, one string for each KRX_NAME entry of the .def file. The
// runner's PCI table below is derived from this list at compile time.
constexpr const char* kMotionLibraryPciNames[] = {
#define KRX_NAME(n) #n,
#include "names/PciSdkNames.def"
#undef KRX_NAME
};

constexpr const char* kMotionLibraryDeviceNames[] = {
#define KRX_NAME(n) #n,
#include "names/DeviceLibraryNames.def"
#undef KRX_NAME
};

// The runner's PCI table: the motion library's rows without the list abort
// of the extended form and the master-all family, with pmxGnInitFromFile in
// row 6 as well.
struct PciTable {
    // The table is filled at compile time. The asserts below check that the skipped rows leave
    // exactly kPciTableEntries names and that the last one is set.
    const char* names[kPciTableEntries] = {};
    constexpr PciTable() {
        size_t n = 0;
        for (const char* name : kMotionLibraryPciNames) {
            const std::string_view v = name;
            // Skipped rows are the extended list abort and every name that starts with pmxMstAll_.
            // The first assert fixes the number of dropped rows at nine.
            if (v == "pmxLmAbortMotionEx" || v.substr(0, 10) == "pmxMstAll_")
                continue;
            // The map-only init row keeps its place but binds under the plain init name, so that
            // name appears in the table twice.
            names[n++] = v == "pmxGnInitFromFile_MapOnly" ? "pmxGnInitFromFile" : name;
        }
    }
};
constexpr PciTable kPciTable;
static_assert(std::size(kMotionLibraryPciNames) - 9 == kPciTableEntries);
static_assert(std::string_view(kPciTable.names[5]) == "pmxGnInitFromFile");
static_assert(kPciTable.names[kPciTableEntries - 1] != nullptr);

// The device table: the motion library's 132 rows with IxGetMapIndex twice.
struct DeviceTable {
    // The repeat is written right after the first IxGetMapIndex. Every later name therefore sits
    // one slot further on than in the library list, and the table is one entry longer.
    const char* names[kDeviceTableEntries] = {};
    constexpr DeviceTable() {
        size_t n = 0;
        for (const char* name : kMotionLibraryDeviceNames) {
            names[n++] = name;
            if (std::string_view(name) == "IxGetMapIndex")
                names[n++] = name;
        }
    }
};
constexpr DeviceTable kDeviceTable;
static_assert(std::size(kMotionLibraryDeviceNames) + 1 == kDeviceTableEntries);

// Texts handed to the loader for the two device libraries, chosen by platform in BindDevice. The
// PCI bind passes none.
constexpr krx::LoaderTexts kRtexTexts{"\n The QX610SDK DLL not found", "QX610"};
constexpr krx::LoaderTexts kMlink3Texts{"\n The QX640SDK DLL not found", "QX640"};

// First slot bound under name, or null.
void* slotOf(const std::atomic<void*>* slots, const char* const* names, size_t count, const char* name) {
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(names[i], name) == 0)
            return slots[i].load(std::memory_order_acquire);
    return nullptr;
}

// Each device pointer is looked up by its own name, so table order matters only for the slot
// array, not for these fields.
void fillDevice(DeviceLibraryFns& f, const std::atomic<void*>* slots) {
#define KADRUN_DEV_FILL_(R, Name, Params, Args) \
    f.Name = reinterpret_cast<devapi::sig::Name*>(slotOf(slots, kDeviceTable.names, kDeviceTableEntries, #Name));
    DEVAPI_ALL(KADRUN_DEV_FILL_)
#undef KADRUN_DEV_FILL_
}

void fillPci(PciSdkFns& f, const std::atomic<void*>* slots) {
#define KADRUN_PMX_FILL_(R, Stem, Params, Args) \
    f.Stem = reinterpret_cast<pmxsdk::sig::Stem*>(slotOf(slots, kPciTable.names, kPciTableEntries, "pmx" #Stem));
    PMXSDK_ALL(KADRUN_PMX_FILL_)
#undef KADRUN_PMX_FILL_
    f.GnInitFromFileAgain = reinterpret_cast<pmxsdk::sig::GnInitFromFile*>(slots[5].load());
}

} // namespace

const char* const* PciTableNames() { return kPciTable.names; }
const char* const* DeviceTableNames() { return kDeviceTable.names; }

void DeviceBinding::BindDeviceLibraries() {
    if (BindPciSdkFunctions())
        bound_[0] = 1;
    if (BindRtexFunctions())
        bound_[2] = 1;
    if (BindMlink3Functions())
        bound_[3] = 1;
}

bool DeviceBinding::BindPci(const char* file, bool asWindowsName) {
    // A Windows-style library name and a plain file path go through different loader calls. Both
    // fill the same module and slot array.
    const int ok = asWindowsName
                       ? krx::bindLibrary(file, kPciTable.names, kPciTableEntries, pciModule_, pciSlots_, nullptr)
                       : krx::bindLibraryFile(file, kPciTable.names, kPciTableEntries, pciModule_, pciSlots_, nullptr);
    // Typed pointers are filled only after a successful bind, so a failed bind leaves them all
    // null.
    if (ok)
        fillPci(pci_, pciSlots_);
    return ok != 0;
}

bool DeviceBinding::BindDevice(int platform, const char* file, bool asWindowsName) {
    // Platform 3 selects the second device library's module, slots, pointers and texts. Any other
    // value, including 2, selects the first device library.
    std::atomic<void*>& module = platform == 3 ? mlink3Module_ : rtexModule_;
    std::atomic<void*>* slots = platform == 3 ? mlink3Slots_ : rtexSlots_;
    const krx::LoaderTexts* texts = platform == 3 ? &kMlink3Texts : &kRtexTexts;
    const int ok = asWindowsName
                       ? krx::bindLibrary(file, kDeviceTable.names, kDeviceTableEntries, module, slots, texts)
                       : krx::bindLibraryFile(file, kDeviceTable.names, kDeviceTableEntries, module, slots, texts);
    if (ok)
        fillDevice(platform == 3 ? mlink3_ : rtex_, slots);
    return ok != 0;
}

bool DeviceBinding::BindPciSdkFunctions() { return BindPci("PmxSDK.DLL", true); }
bool DeviceBinding::BindRtexFunctions() { return BindDevice(2, "QuenRTEXDll.DLL", true); }
bool DeviceBinding::BindMlink3Functions() { return BindDevice(3, "QuenMLink3.DLL", true); }

// Only platforms 0, 2 and 3 have libraries. Unlike BindDeviceLibraries, this sets the bound_ flag
// indexed by the platform number itself.
bool DeviceBinding::BindFileForTest(int platform, const char* file) {
    if (platform != 0 && platform != 2 && platform != 3)
        return false;
    const bool ok = platform == 0 ? BindPci(file, false) : BindDevice(platform, file, false);
    if (ok)
        bound_[platform] = 1;
    return ok;
}

namespace {
// Returns 1 when a module was loaded and then freed, and 0 when none was loaded.
int freeModule(std::atomic<void*>& module) {
    if (!module.load())
        return 0;
    krx::freeLibrary(module);
    return 1;
}
} // namespace

int DeviceBinding::FreePciSdkFunctions() { return freeModule(pciModule_); }
int DeviceBinding::FreeRtexFunctions() { return freeModule(rtexModule_); }
int DeviceBinding::FreeMlink3Functions() { return freeModule(mlink3Module_); }

} // namespace kadrun
