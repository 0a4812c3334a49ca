// tls_probe_child <library>: loads the library and starts threads, one after
// the other, until the dynamic TLS block of one lands 16 bytes past a 4 KiB
// boundary, the offset at which some sanitizer runtimes misread the block's
// range. That thread stays alive while a leak check scans every thread's TLS;
// then the program ends normally. Exits 3 when no block landed there, 4 when
// the library's data is not in dynamic TLS.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>
#include <sanitizer/lsan_interface.h>
#include <thread>

namespace {

constexpr int MaxThreads = 4096;

// Static TLS lies just below the thread pointer; a dynamic block comes from the heap.
bool inStaticTls(const void* p) {
    const auto tp = reinterpret_cast<std::uintptr_t>(__builtin_thread_pointer());
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    return a < tp && tp - a < (1u << 20);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    void* lib = ::dlopen(argv[1], RTLD_NOW);
    if (!lib) {
        std::printf("load failed: %s\n", ::dlerror());
        return 2;
    }
    auto block = reinterpret_cast<void* (*)()>(::dlsym(lib, "axtest_tls_block"));
    if (!block)
        return 2;

    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::thread held;
    int threads = 0;
    while (threads < MaxThreads && !held.joinable()) {
        ++threads;
        int verdict = 0;  // 1 landed, 2 elsewhere, 3 static
        std::thread t([&] {
            const void* p = block();
            const int v = inStaticTls(p) ? 3 : reinterpret_cast<std::uintptr_t>(p) % 4096 == 16 ? 1 : 2;
            std::unique_lock g(m);
            verdict = v;
            cv.notify_all();
            if (v == 1)
                cv.wait(g, [&] { return release; });
        });
        {
            std::unique_lock g(m);
            cv.wait(g, [&] { return verdict != 0; });
        }
        if (verdict == 3) {
            t.join();
            std::printf("the library's data is in static TLS\n");
            return 4;
        }
        if (verdict == 1)
            held = std::move(t);
        else
            t.join();
    }
    if (!held.joinable()) {
        std::printf("no block landed 16 bytes past a 4 KiB boundary in %d threads\n", threads);
        return 3;
    }
    std::printf("a block landed 16 bytes past a 4 KiB boundary in thread %d\n", threads);
    std::fflush(stdout);
    const int leaks = __lsan_do_recoverable_leak_check();
    std::printf("leak check: %s\n", leaks ? "leaks" : "none");
    {
        std::lock_guard g(m);
        release = true;
        cv.notify_all();
    }
    held.join();
    std::fflush(stdout);
    return leaks ? 1 : 0;
}
