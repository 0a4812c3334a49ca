// The SDK's functions bound by name from a loaded libPmxSDK.so, typed by the
// SDK table, as the motion library and the G-code runner bind them.
#pragma once

#include "pmxsdk_api.h"

#include <dlfcn.h>

#include <string>

namespace pmxtest {

struct PmxApi {
#define PMXTEST_SLOT_(R, Stem, Params, Args) pmxsdk::sig::Stem* Stem = nullptr;
  PMXSDK_ALL(PMXTEST_SLOT_)
#undef PMXTEST_SLOT_

  // Binds every name; returns how many the library lacks.
  int bind(void* handle) {
    int missing = 0;
#define PMXTEST_BIND_(R, Stem, Params, Args)                                  \
  Stem = reinterpret_cast<pmxsdk::sig::Stem*>(dlsym(handle, "pmx" #Stem));    \
  if (Stem == nullptr) ++missing;
    PMXSDK_ALL(PMXTEST_BIND_)
#undef PMXTEST_BIND_
    return missing;
  }
};

inline std::string sdkPath() { return std::string(AXIORA_OUT_DIR) + "/libPmxSDK.so"; }

}  // namespace pmxtest
