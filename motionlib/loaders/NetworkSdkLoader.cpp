// Kind 0: the networked SDK. Sends no debug text.
#include "LibraryLoader.h"
#include "SdkImport.h"
#include "SdkSlots.h"

namespace krx {
// Kind 0's module handle and slots, null until BindNetworkSdk fills them.
constinit KindBinding<kNetworkSdkNameCount> networkSdk;
}

// The 1 or 0 returned here becomes the binding object's Loaded.
int BindNetworkSdk() noexcept {
    return krx::bindLibrary("nwSDKDLL.dll", krx::kNetworkSdkNames, krx::kNetworkSdkNameCount,
                            krx::networkSdk.module, krx::networkSdk.slots, nullptr);
}

void FreeNetworkSdk() noexcept { krx::freeLibrary(krx::networkSdk.module); }
