#pragma once
// What every kind's loader and free function share: load a platform library
// by its Windows file name, bind a name table into slots, free it again.
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace krx {

// Texts a loader sends to the debug output; the network and PCI loaders send none.
struct LoaderTexts {
    const char* notFound;   // when the library cannot be loaded
    const char* boardModel; // names the board in "function failed to load"
};

// "QuenRTEXDll.DLL" -> "libQuenRTEXDll.so": the stem as written, the
// extension matched without regard to case.
std::string sharedObjectName(std::string_view windowsFileName);

// The "function failed to load" text for one name, cut to fit the buffer.
constexpr std::size_t kFailedTextSize = 1024;
void formatFailedToLoad(char (&text)[kFailedTextSize], const char* name, const char* boardModel) noexcept;

// Loads the library (beside this library first, through its run path, then
// the usual search path) and fills one slot per name; a name the library lacks
// leaves its slot null. 1 when the library was loaded, 0 when not (no slot
// changed then).
int bindLibrary(const char* windowsFileName, const char* const* names, std::size_t count,
                std::atomic<void*>& module, std::atomic<void*>* slots,
                const LoaderTexts* texts) noexcept;

// The same for a file name as dlopen takes it (a path, or a bare name to search).
int bindLibraryFile(const char* file, const char* const* names, std::size_t count,
                    std::atomic<void*>& module, std::atomic<void*>* slots,
                    const LoaderTexts* texts) noexcept;

// Frees the library when its handle is set, and clears the handle. Slots keep their values.
void freeLibrary(std::atomic<void*>& module) noexcept;

} // namespace krx
