// Kind 3: the MECHATROLINK-III build of the device library, loaded under the
// file name QuenMECH (board model QX640).
#include "LibraryLoader.h"
#include "SdkImport.h"
#include "SdkSlots.h"

namespace krx {
constinit KindBinding<kDeviceLibraryNameCount> mechLibrary;
}

namespace {
constexpr krx::LoaderTexts kTexts{"\n The QX640SDK DLL not found", "QX640"};
}

int BindMechLibrary() noexcept {
    return krx::bindLibrary("QuenMECH.DLL", krx::kDeviceLibraryNames, krx::kDeviceLibraryNameCount,
                            krx::mechLibrary.module, krx::mechLibrary.slots, &kTexts);
}

void FreeMechLibrary() noexcept { krx::freeLibrary(krx::mechLibrary.module); }
