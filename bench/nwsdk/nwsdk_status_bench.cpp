// The networked SDK's position read: nwmStPosition_Get with the log silent
// against a bare read of the same counter and factor from the mapped area
// (target: at most 2 times), per call, medians of batches.
#include "BenchDaemon.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Relaxed atomic_ref loads read each value whole with no ordering; a count of 5000 with a factor
// of 1000 yields 5.0. noinline keeps it a real call, like the export.
__attribute__((noinline)) int bareRead(const nwsdk::_SHARED_STATUS* s, int axis, double* out) {
    const int32_t count = std::atomic_ref<const int32_t>(s->AxisStatus[axis].CommandCount).load(std::memory_order_relaxed);
    const double unit = std::atomic_ref<const double>(s->UnitDist[axis]).load(std::memory_order_relaxed);
    *out = double(count) / unit;
    return 0;
}

// The vector is a copy, so the caller's samples stay unsorted. With an even count it picks the
// upper middle: for 4 samples, index 2. Empty input gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration times 1000 export calls and then 1000 bare reads of the same axis, and records
// nanoseconds per call for each. The medians over all iterations become the counters.
void BM_PositionGetVersusBareRead(benchmark::State& state) {
    BenchDaemon daemon;
    if (!daemon.ok()) {
        state.SkipWithError("the daemon stand-in did not start");
        return;
    }
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here and not in
    // the middle of timing.
    void* lib = ::dlopen(AXIORA_OUT_DIR "/libnwSDKDLL.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        state.SkipWithError("no networked SDK");
        return;
    }
    auto load = reinterpret_cast<int (*)()>(::dlsym(lib, "nwGnLoad"));
    auto unload = reinterpret_cast<int (*)()>(::dlsym(lib, "nwGnUnload"));
    auto positionGet = reinterpret_cast<int (*)(int, int, double*)>(::dlsym(lib, "nwmStPosition_Get"));
    // Short-circuiting means load() runs only when all three symbols were found, and the reads
    // start only after it returned 0.
    if (!load || !unload || !positionGet || load() != 0) {
        state.SkipWithError("the networked SDK did not load");
        if (lib) ::dlclose(lib);
        return;
    }
    constexpr int kAxis = 3, kBatch = 1000;
    const nwsdk::_SHARED_STATUS* s = daemon.status();
    std::vector<double> viaLib, bare;
    double p = 0;
    // Called through a pointer as the export is: callers bind both by address.
    int (*bareFn)(const nwsdk::_SHARED_STATUS*, int, double*) = bareRead;
    // Passing the pointer through DoNotOptimize hides its target, so the calls below cannot be
    // inlined.
    benchmark::DoNotOptimize(bareFn);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            positionGet(kAxis, 0, &p);
            benchmark::DoNotOptimize(p);
        }
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            bareFn(s, kAxis, &p);
            benchmark::DoNotOptimize(p);
        }
        const auto t2 = Clock::now();
        // A batch of 42000 ns gives 42 ns per call.
        viaLib.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch);
        bare.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kBatch);
    }
    const double l = median(viaLib), b = median(bare);
    state.counters["export_ns"] = l;
    state.counters["bare_ns"] = b;
    // A bare median of 0 reports 0 rather than dividing by zero.
    state.counters["ratio"] = b > 0 ? l / b : 0; // target: at most 2
    unload();
    ::dlclose(lib);
}
// 2000 fixed iterations give 2000 samples per side for the medians.
BENCHMARK(BM_PositionGetVersusBareRead)->Iterations(2000);

} // namespace
