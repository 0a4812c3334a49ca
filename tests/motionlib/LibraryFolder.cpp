#include "LibraryFolder.h"

#include "AxioraHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;

namespace krxtest {

LibraryFolder::LibraryFolder(std::initializer_list<std::pair<const char*, const char*>> libs) {
    // mkdtemp rewrites the trailing XXXXXX in place, so after the call tmpl's own buffer holds the
    // created folder's path.
    std::string tmpl = (fs::temp_directory_path() / "krxmolib-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("no temp folder");
    dir_ = tmpl;
    fs::copy_file(fs::path(AXIORA_OUT_DIR) / "libKRXMOLIB.so", dir_ / "libKRXMOLIB.so");
    for (const auto& [from, to] : libs)
        fs::copy_file(fs::path(KRX_STUB_DIR) / from, dir_ / to);
    krx_ = ::dlopen((dir_ / "libKRXMOLIB.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!krx_)
        throw std::runtime_error(std::string("dlopen KRXMOLIB: ") + ::dlerror());
}

LibraryFolder::~LibraryFolder() {
    if (krx_) {
        // UnLoadDll runs before dlclose so the copy releases what it bound while its code is still
        // mapped; a missing export is skipped.
        if (auto unload = fn<decltype(::UnLoadDll)>("UnLoadDll"))
            unload();
        ::dlclose(krx_);
    }
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(dir_, ec);
}

void* LibraryFolder::symbol(const char* name) const { return ::dlsym(krx_, name); }

// With RTLD_NOLOAD, h_ stays null unless the file is already loaded, and loaded() reports exactly
// that.
StubHandle::StubHandle(const fs::path& file)
    : h_(::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}

StubHandle::~StubHandle() {
    if (h_)
        ::dlclose(h_);
}

std::vector<std::string> StubHandle::journal() const {
    auto get = reinterpret_cast<int (*)(char*, int)>(::dlsym(h_, "stubJournal"));
    // The first call, with a null buffer and size 0, gives the length; one extra byte leaves room
    // for the terminator, which pop_back drops, so a length of 10 gives an 11-byte string that
    // ends up 10 long.
    std::string text(static_cast<size_t>(get(nullptr, 0)) + 1, '\0');
    get(text.data(), static_cast<int>(text.size()));
    text.pop_back();
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void StubHandle::setResult(const char* name, int value) const {
    reinterpret_cast<void (*)(const char*, int)>(::dlsym(h_, "stubSetResult"))(name, value);
}

void StubHandle::reset() const { reinterpret_cast<void (*)()>(::dlsym(h_, "stubReset"))(); }

DebugCapture::DebugCapture() {
    axHostSetDebugCapture(
        [](void* user, const char* text) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
        &texts_);
}

DebugCapture::~DebugCapture() { axHostSetDebugCapture(nullptr, nullptr); }

bool isLoaded(const fs::path& file) {
    void* h = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h)
        return false;
    ::dlclose(h);
    return true;
}

} // namespace krxtest
