// The status poller: (a) one pass over every axis of a platform, as a share
// of the 16 ms pause between passes (target at most 0.003 for 64 PCI axes);
// (b) the period jitter of the poller's timer, p99 of |interval - median|
// over 500 passes, as a multiple of a plain clock_nanosleep loop doing the
// same pass and pause (target at most 1.5). Medians and p99, never maxima.
#include "BenchDaemon.h"
#include "KRXMOLIB.h"
#include "PMXTimer.h"
#include "ProcessValues.h"
#include "SelLib.h"
#include "StatusPoller.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double PauseNs = PollPauseMs * 1e6;

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Binds the platform; false when its library is not there.
bool bind(int platform, int sdkKind) {
    DevicePlatform = platform;
    if (!RecreateDeviceLib(sdkKind)) return false;
    int axes = 0;
    if (platform == 2) {
        CCxLib::xGnLoadDevice(0, &axes);
        axes = 32;
    }
    if (platform == 1 && (eGnLoad() != 0 || eGnTotalMotionChannel(&axes) != 0)) axes = 0;
#if SELLIB_HAS_MM
    if (platform == 0) CPmxLib::mmAdvGetNumAvailAxes(&axes);
#endif
    AxisCount = axes;
    return axes > 0;
}

void passBench(benchmark::State& state, int platform, int sdkKind) {
    if (!bind(platform, sdkKind)) {
        state.SkipWithError("the platform's library is not available");
        ReleaseDeviceLibs();
        return;
    }
    const int64_t t0 = nowNs();
    for (auto _ : state) PollAxisStatus();
    const double passNs = static_cast<double>(nowNs() - t0) / static_cast<double>(state.iterations());
    state.counters["axes"] = AxisCount.load();
    state.counters["pass_per_pause"] = passNs / PauseNs;  // a plain ratio, not a rate
    AxisCount = 0;
    if (platform == 1) eGnUnload();
    ReleaseDeviceLibs();
}

void BM_PassPci64(benchmark::State& state) {
    ::setenv("AXIORA_SIM_PCI_AXES", "64", 1);
    passBench(state, 0, 1);
}
void BM_PassRtex32(benchmark::State& state) { passBench(state, 2, 2); }
// NWIO over the networked SDK and a daemon stand-in of four nodes of eight
// 2-axis modules: 64 axes.
void BM_PassNwio64(benchmark::State& state) {
    std::string nodes;
    for (int id = 1; id <= 4; ++id) {
        nodes += "node " + std::to_string(id);
        for (int m = 0; m < 8; ++m) nodes += " motion:2:2";
        nodes += "\n";
    }
    BenchDaemon daemon(nodes);
    if (!daemon.ok()) {
        state.SkipWithError("the daemon stand-in did not start");
        return;
    }
    passBench(state, 1, 0);
}

// p99 of |interval - median| of the start-to-start intervals.
double jitterP99(std::vector<int64_t> starts) {
    std::vector<double> iv;
    for (size_t i = 1; i < starts.size(); ++i) iv.push_back(static_cast<double>(starts[i] - starts[i - 1]));
    std::vector<double> sorted = iv;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::vector<double> dev;
    for (double v : iv) dev.push_back(std::fabs(v - median));
    std::sort(dev.begin(), dev.end());
    return dev[static_cast<size_t>(0.99 * static_cast<double>(dev.size() - 1))];
}

constexpr int Passes = 500;
std::vector<int64_t> timerStarts;
std::atomic<int> timerPasses{0};

void timedProc(unsigned id, unsigned msg, std::uintptr_t user, std::uintptr_t a, std::uintptr_t b) {
    if (timerPasses.load() < Passes + 1) {
        timerStarts.push_back(nowNs());
        timerPasses.fetch_add(1);
    }
    StatusPollerProc(id, msg, user, a, b);
}

void BM_PollerJitter(benchmark::State& state) {
    bind(2, 2);  // the pass runs on whatever is bound, or on nothing
    double ratio = 0, poller = 0, plain = 0;
    for (auto _ : state) {
        // The poller: its timer and callback.
        timerStarts.clear();
        timerStarts.reserve(Passes + 1);
        timerPasses = 0;
        PMXTimer timer;
        unsigned id = timer.SetEvent(1, 1, 0, timedProc);
        while (timerPasses.load() < Passes + 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        timer.KillEvent(id);
        poller = jitterP99(timerStarts);

        // The same pass and pause in a plain loop.
        std::vector<int64_t> starts;
        for (int i = 0; i <= Passes; ++i) {
            starts.push_back(nowNs());
            PollAxisStatus();
            timespec pause{0, static_cast<long>(PollPauseMs) * 1000000L};
            clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
        }
        plain = jitterP99(starts);
        ratio = plain > 0 ? poller / plain : 0;
    }
    state.counters["jitter_p99_us"] = poller / 1e3;
    state.counters["plain_p99_us"] = plain / 1e3;
    state.counters["jitter_ratio"] = ratio;
    AxisCount = 0;
    ReleaseDeviceLibs();
}

} // namespace

BENCHMARK(BM_PassPci64);
BENCHMARK(BM_PassRtex32);
BENCHMARK(BM_PassNwio64);
BENCHMARK(BM_PollerJitter)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ReleaseDeviceLibs();
    benchmark::Shutdown();
    return 0;
}
