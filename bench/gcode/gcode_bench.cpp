// The runner's costs: an idle library, the start of a run, configuration reads.
#include "Runner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A private data folder for the bench run.
struct DataFolder {
    fs::path dir;
    DataFolder() {
        std::string tmpl = (fs::temp_directory_path() / "kadrun-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        dir = tmpl;
        ::setenv("AXIORA_DATA_DIR", dir.c_str(), 1);
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

double processCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The loaded library with nothing to run: its share of a core over 2 s.
void BM_IdleLibraryCpu(benchmark::State& state) {
    DataFolder data;
    void* h = ::dlopen((fs::path(AXIORA_OUT_DIR) / "libKadrun.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        state.SkipWithError("libKadrun.so not loaded");
        return;
    }
    double percent = 0;
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        percent = 100.0 * (processCpuSeconds() - cpu0) / wall;
    }
    state.counters["cpu_percent_of_core"] = percent;
    ::dlclose(h);
}
BENCHMARK(BM_IdleLibraryCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// From a start command to the executor's first pass over the loaded program.
void BM_StartToFirstPass(benchmark::State& state) {
    DataFolder data;
    std::ofstream(data.dir / "g_code.bin", std::ios::binary) << "x";
    kadrun::Runner runner;
    std::vector<double> us;
    for (auto _ : state) {
        const uint64_t passes = runner.PassCount();
        const auto t0 = std::chrono::steady_clock::now();
        runner.SetRunSts(1, 0);
        while (runner.PassCount() == passes)
            ;
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        while (runner.GetRunSts() != 0)
            ;
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_StartToFirstPass)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
