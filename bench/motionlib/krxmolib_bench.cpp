// xStGetPosition through KRXMOLIB against the bound function called through
// a pointer from dlsym: once against a device library that does nothing (the
// forwarding alone) and once against the RTEX device library on the
// simulated board.
#include "KRXMOLIB.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using StGetPositionFn = int(int, int, double*);

// A KRXMOLIB with kind 2 bound, and the bound library's own StGetPosition.
class Bound {
public:
    // folder: where KRXMOLIB is loaded from; the RTEX library is found beside it.
    explicit Bound(const fs::path& folder) {
        krx_ = ::dlopen((folder / "libKRXMOLIB.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!krx_)
            return;
        auto load = reinterpret_cast<decltype(&LoadDll)>(::dlsym(krx_, "LoadDll"));
        if (!load || load(2) != 0)
            return;
        viaKrx = reinterpret_cast<decltype(&xStGetPosition)>(::dlsym(krx_, "xStGetPosition"));
        device_ = ::dlopen((folder / "libQuenRTEXDll.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (device_)
            direct = reinterpret_cast<StGetPositionFn*>(::dlsym(device_, "StGetPosition"));
    }
    ~Bound() {
        if (device_)
            ::dlclose(device_);
        if (krx_) {
            if (auto unload = reinterpret_cast<decltype(&UnLoadDll)>(::dlsym(krx_, "UnLoadDll")))
                unload();
            ::dlclose(krx_);
        }
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

    bool ok() const { return viaKrx && direct; }
    decltype(&xStGetPosition) viaKrx = nullptr;
    StGetPositionFn* direct = nullptr;

    // Loads the device on the board; 0 on success.
    int loadDevice() const {
        auto fn = reinterpret_cast<decltype(&xGnLoadDevice)>(::dlsym(krx_, "xGnLoadDevice"));
        int servos = 0;
        return fn ? fn(0, &servos) : -1;
    }

private:
    void* krx_ = nullptr;
    void* device_ = nullptr;
};

// A folder with a copy of KRXMOLIB (and the host hooks it needs) beside the
// do-nothing device library.
class NoopFolder {
public:
    NoopFolder() {
        std::string tmpl = (fs::temp_directory_path() / "krxbench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            return;
        dir = tmpl;
        for (const char* lib : {"libKRXMOLIB.so", "libAxioraHost.so"})
            fs::copy_file(fs::path(AXIORA_OUT_DIR) / lib, dir / lib);
        fs::copy_file(KRX_BENCH_STUB, dir / "libQuenRTEXDll.so");
    }
    ~NoopFolder() {
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }
    fs::path dir;
};

template <bool ThroughKrx>
void run(benchmark::State& state, const Bound& bound) {
    // Through a volatile pointer, so the direct call stays a real indirect call.
    StGetPositionFn* volatile direct = bound.direct;
    auto* volatile viaKrx = bound.viaKrx;
    double position = 0;
    for (auto _ : state) {
        int r = ThroughKrx ? viaKrx(0, 0, &position) : direct(0, 0, &position);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(position);
    }
}

template <bool ThroughKrx>
void BM_NoopLibrary(benchmark::State& state) {
    NoopFolder folder;
    Bound bound(folder.dir);
    if (!bound.ok()) {
        state.SkipWithError("no KRXMOLIB or stand-in to bind");
        return;
    }
    run<ThroughKrx>(state, bound);
}

template <bool ThroughKrx>
void BM_SimulatedBoard(benchmark::State& state) {
    Bound bound(AXIORA_OUT_DIR);
    if (!bound.ok()) {
        state.SkipWithError("the RTEX device library with StGetPosition is not built");
        return;
    }
    if (bound.loadDevice() != 0) {
        state.SkipWithError("xGnLoadDevice failed on the simulated board");
        return;
    }
    run<ThroughKrx>(state, bound);
}

BENCHMARK_TEMPLATE(BM_NoopLibrary, false)->Name("StGetPosition/noop/dlsym-pointer");
BENCHMARK_TEMPLATE(BM_NoopLibrary, true)->Name("StGetPosition/noop/xStGetPosition");
BENCHMARK_TEMPLATE(BM_SimulatedBoard, false)->Name("StGetPosition/board/dlsym-pointer");
BENCHMARK_TEMPLATE(BM_SimulatedBoard, true)->Name("StGetPosition/board/xStGetPosition");

} // namespace
