#pragma once
// A private copy of KRXMOLIB in a fresh folder, beside exactly the platform
// libraries a test puts there, loaded with dlopen. Its run path finds those
// and nothing else; the deliverables' folder stays untouched.
#include "KRXMOLIB.h"

#include <dlfcn.h>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace krxtest {

// Stand-in builds: (file in the stub folder).
inline constexpr const char* kDeviceStub = "libkrx_stub_device.so";
inline constexpr const char* kNetworkStub = "libkrx_stub_nwsdk.so";

class LibraryFolder {
public:
    // libs: (stand-in file, name to give it beside KRXMOLIB).
    explicit LibraryFolder(std::initializer_list<std::pair<const char*, const char*>> libs = {});
    ~LibraryFolder();
    LibraryFolder(const LibraryFolder&) = delete;
    LibraryFolder& operator=(const LibraryFolder&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    void* symbol(const char* name) const;

    template <typename F>
    F* fn(const char* name) const { return reinterpret_cast<F*>(symbol(name)); }

private:
    std::filesystem::path dir_;
    void* krx_ = nullptr;
};

// The export of that name from the folder's KRXMOLIB, typed by its declaration.
#define KRX(folder, Name) (folder).fn<decltype(::Name)>(#Name)

// A loaded stand-in's test API, reached through its own handle.
class StubHandle {
public:
    StubHandle(const std::filesystem::path& file);
    ~StubHandle();
    StubHandle(const StubHandle&) = delete;
    StubHandle& operator=(const StubHandle&) = delete;
    bool loaded() const { return h_ != nullptr; }
    std::vector<std::string> journal() const;
    void setResult(const char* name, int value) const;
    void reset() const;

private:
    void* h_;
};

// Debug texts sent while it lives.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    const std::vector<std::string>& texts() const { return texts_; }

private:
    std::vector<std::string> texts_;
};

// Whether a library of that path is loaded in the process.
bool isLoaded(const std::filesystem::path& file);

} // namespace krxtest
