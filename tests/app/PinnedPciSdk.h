#pragma once
// The simulated PCI SDK keeps one-time allocations in its own data; a test
// that lets the program unload it keeps it mapped, so those allocations stay
// reachable for the leak check at exit. Call from SetUp through
// ASSERT_NO_FATAL_FAILURE.
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace axtest {

inline void pinPciSdk() {
    static void* const pinned = dlopen(AXIORA_OUT_DIR "/libPmxSDK.so", RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(pinned, nullptr) << dlerror();
}

} // namespace axtest
