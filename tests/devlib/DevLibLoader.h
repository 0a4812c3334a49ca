#pragma once
// Loads one build of the device library by file name and binds its exports
// by name, as the common library does. Each load is a fresh library.
#include "DevApiExports.h"

#include <dlfcn.h>
#include <string>

namespace devtest {

struct DevLib {
#define DEVTEST_SLOT_(R, Name, Params, Args) R(*Name) Params = nullptr;
    QUEN_DEVLIB_EXPORTS(DEVTEST_SLOT_)
#undef DEVTEST_SLOT_
    void* handle = nullptr;
    std::string error;

    // name: a file name ("libQuenRTEXDll.so") in the deliverables' folder.
    // (Loaded by its full path: the sanitizers' dlopen does not search the
    // caller's run path.)
    bool load(const std::string& name) {
        const std::string path = std::string(AXIORA_OUT_DIR) + "/" + name;
        handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            error = ::dlerror();
            return false;
        }
        bool all = true;
#define DEVTEST_BIND_(R, Name, Params, Args)                                                                           \
    Name = reinterpret_cast<R(*) Params>(::dlsym(handle, #Name));                                                     \
    all = all && Name;
        QUEN_DEVLIB_EXPORTS(DEVTEST_BIND_)
#undef DEVTEST_BIND_
        if (!all)
            error = "missing export";
        return all;
    }

    void unload() {
        if (handle)
            ::dlclose(handle);
        handle = nullptr;
    }

    ~DevLib() { unload(); }
};

} // namespace devtest
