// Kind 1: the PCI board SDK. Sends no debug text.
#include "LibraryLoader.h"
#include "SdkImport.h"
#include "SdkSlots.h"

namespace krx {
constinit KindBinding<kPciSdkNameCount> pciSdk;
}

int BindPciSdk() noexcept {
    return krx::bindLibrary("PmxSDK.DLL", krx::kPciSdkNames, krx::kPciSdkNameCount,
                            krx::pciSdk.module, krx::pciSdk.slots, nullptr);
}

void FreePciSdk() noexcept { krx::freeLibrary(krx::pciSdk.module); }
