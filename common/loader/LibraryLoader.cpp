#include "LibraryLoader.h"

#include "AxioraHost.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace krx {

namespace {

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), s.end() - suffix.size(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

std::string sharedObjectName(std::string_view windowsFileName) {
    std::string_view stem = windowsFileName;
    if (endsWithNoCase(stem, ".dll"))
        stem.remove_suffix(4);
    return "lib" + std::string(stem) + ".so";
}

void formatFailedToLoad(char (&text)[kFailedTextSize], const char* name, const char* boardModel) noexcept {
    // The name field is at least eight characters wide, padded on the left with '0'.
    const std::size_t length = std::strlen(name);
    const int pad = length < 8 ? static_cast<int>(8 - length) : 0;
    std::snprintf(text, kFailedTextSize,
                  "\n[%.*s%s] function failed to load. %s Software Development Kit is incorrectly configured.",
                  pad, "00000000", name, boardModel);
}

int bindLibrary(const char* windowsFileName, const char* const* names, std::size_t count,
                std::atomic<void*>& module, std::atomic<void*>* slots,
                const LoaderTexts* texts) noexcept {
    try {
        const std::string file = sharedObjectName(windowsFileName);
        return bindLibraryFile(file.c_str(), names, count, module, slots, texts);
    } catch (...) {
        return 0; // no memory for the file name: nothing loaded
    }
}

int bindLibraryFile(const char* file, const char* const* names, std::size_t count,
                    std::atomic<void*>& module, std::atomic<void*>* slots,
                    const LoaderTexts* texts) noexcept {
    // dlmopen into the base namespace is dlopen, except that sanitizer
    // runtimes do not wrap it: a wrapper would become the caller whose run
    // path ($ORIGIN, the folder of this library) the search uses.
    void* handle = ::dlmopen(LM_ID_BASE, file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (texts)
            axHostDebugOutput(texts->notFound);
        return 0;
    }
    module.store(handle, std::memory_order_release);
    for (std::size_t i = 0; i < count; ++i) {
        void* fn = ::dlsym(handle, names[i]);
        slots[i].store(fn, std::memory_order_release);
        if (!fn && texts) {
            char text[kFailedTextSize] = {};
            formatFailedToLoad(text, names[i], texts->boardModel);
            axHostDebugOutput(text);
        }
    }
    return 1;
}

void freeLibrary(std::atomic<void*>& module) noexcept {
    if (void* handle = module.exchange(nullptr, std::memory_order_acq_rel))
        ::dlclose(handle);
}

} // namespace krx
