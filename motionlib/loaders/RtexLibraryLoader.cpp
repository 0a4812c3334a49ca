// Kind 2: the RTEX build of the device library (board model QX610).
#include "LibraryLoader.h"
#include "SdkImport.h"
#include "SdkSlots.h"

namespace krx {
constinit KindBinding<kDeviceLibraryNameCount> rtexLibrary;
}

namespace {
constexpr krx::LoaderTexts kTexts{"\n The QX610SDK DLL not found", "QX610"};
}

int BindRtexLibrary() noexcept {
    return krx::bindLibrary("QuenRTEXDll.DLL", krx::kDeviceLibraryNames, krx::kDeviceLibraryNameCount,
                            krx::rtexLibrary.module, krx::rtexLibrary.slots, &kTexts);
}

void FreeRtexLibrary() noexcept { krx::freeLibrary(krx::rtexLibrary.module); }
