// A stand-in CNC host: sets the host hooks, loads libKadrun.so by name (the
// library search path decides which one) and prints what the hooks get, one
// line each, line feeds written as "\n". With "start" it also starts the
// program and prints the last error.
#include "AxioraHost.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

std::string escaped(const char* text) {
    std::string out;
    for (const char* p = text; p && *p; ++p)
        out += *p == '\n' ? std::string("\\n") : std::string(1, *p);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    axHostSetDebugCapture([](void*, const char* text) { std::printf("debug:%s\n", escaped(text).c_str()); }, nullptr);
    axHostSetMessageHook(
        [](void*, const char* text, const char* caption, unsigned) {
            std::printf("box:%s:%s\n", escaped(caption).c_str(), escaped(text).c_str());
            return 1;
        },
        nullptr);
    void* h = ::dlopen("libKadrun.so", RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        std::printf("load failed: %s\n", ::dlerror());
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "start") == 0) {
        auto setRunSts = reinterpret_cast<int (*)(int, int)>(::dlsym(h, "gcdSetRunSts"));
        auto lastError = reinterpret_cast<int (*)()>(::dlsym(h, "gcdGetLastError"));
        setRunSts(1, 0);
        std::printf("error:%d\n", lastError());
    }
    ::dlclose(h);
    std::fflush(stdout);
    return 0;
}
