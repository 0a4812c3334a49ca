// G01 blocks through the executor thread: absolute X, Y and Z targets on
// three device axes, the recording device counting calls (every move done at
// once) and the simulated PCI SDK's journal off.
#include "ProgramFileWriter.h"
#include "Runner.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The reference: the same blocks through another interpreter on this
// machine class (not run here).
constexpr double kReferenceBlocksPerSecond = 340000.0;

// Each iteration runs the whole program once: SetRunSts(1, 0) starts it, GetRunSts is polled until
// it leaves 1, and SetRunSts(0, 0) resets it before the next run.
void BM_LineBlocks(benchmark::State& state) {
    constexpr int kBlocks = 200000;
    // mkdtemp fills in the trailing XXXXXX in place, so afterwards tmpl holds the path of the
    // folder it created.
    std::string tmpl = (fs::temp_directory_path() / "kadrun-moves-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path dir = tmpl;
    ::setenv("AXIORA_DATA_DIR", dir.c_str(), 1);
    {
        // The builders live in this inner scope, so all 200001 of them are destroyed before the
        // runner starts.
        std::vector<axtest::BlockBuilder> blocks;
        blocks.reserve(kBlocks + 1);
        for (int i = 0; i < kBlocks; ++i) {
            // v cycles through 0..99, so X runs 0..99, Y runs 100..1 and Z runs 0..49.5; for
            // example, i = 250 gives X50 Y50 Z25.
            const float v = static_cast<float>(i % 100);
            // Block numbers start at 1, so the closing M2 block gets kBlocks + 1 = 200001.
            axtest::BlockBuilder b(static_cast<uint32_t>(i + 1));
            b.g(1).real('X', v).real('Y', 100 - v).real('Z', v / 2);
            if (i == 0)
                b.real('F', 1000);
            blocks.push_back(b);
        }
        // The M2 block ends the program after the moves, and the reserve of kBlocks + 1 already
        // covers it.
        blocks.push_back(axtest::BlockBuilder(kBlocks + 1).m(2));
        axtest::ProgramFileWriter w;
        w.add(axtest::ProgramKind::Task, 1, blocks);
        w.write((dir / "g_code.bin").string());
    }
    fs::create_directories(dir / "SysConfig");
    std::ofstream(dir / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
    void* dev = ::dlopen(GCODE_BENCH_DEVICE, RTLD_NOW);
    void* pmx = ::dlopen(AXIORA_OUT_DIR "/libPmxSDK.so", RTLD_NOW);
    if (!dev || !pmx) {
        state.SkipWithError("device libraries not loaded");
        return;
    }
    reinterpret_cast<void (*)()>(::dlsym(dev, "stubReset"))();
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubSetServoCount"))(3);
    reinterpret_cast<void (*)(int, int)>(::dlsym(dev, "stubSetDone"))(-1, 1);
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubCountOnly"))(1);
    // The counter is read before and after each run, so only calls made during runs are counted,
    // not those made in setup.
    auto calls = reinterpret_cast<long long (*)()>(::dlsym(dev, "stubCallCount"));
    {
        kadrun::Runner::Options o;
        o.testDeviceFile = GCODE_BENCH_DEVICE;
        kadrun::Runner runner(o);
        reinterpret_cast<void (*)(int)>(::dlsym(pmx, "pmxsimJournalEnable"))(0);
        double seconds = 0, fastest = 0;
        long long deviceCalls = 0;
        for (auto _ : state) {
            const long long calls0 = calls();
            const auto t0 = std::chrono::steady_clock::now();
            runner.SetRunSts(1, 0);
            while (runner.GetRunSts() == 1)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const double run = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            seconds += run;
            // A value of 0 means no run has been recorded yet, so the first run always sets
            // fastest.
            fastest = fastest == 0 || run < fastest ? run : fastest;
            deviceCalls += calls() - calls0;
            if (runner.GetLastError() != 0) {
                state.SkipWithError("the run failed");
                break;
            }
            runner.SetRunSts(0, 0);
        }
        // Only the moves are counted, not M2; for example, 5 iterations × 200000 = 1e6 blocks in
        // 2.5 s gives 400000 blocks/s.
        const double blocks = static_cast<double>(kBlocks) * static_cast<double>(state.iterations());
        const double rate = blocks / seconds;
        state.counters["blocks_per_s"] = rate;
        state.counters["ratio_to_reference"] = rate / kReferenceBlocksPerSecond;
        // The least disturbed run, for a machine shared with other work.
        state.counters["best_blocks_per_s"] = kBlocks / fastest;
        state.counters["best_ratio_to_reference"] = kBlocks / fastest / kReferenceBlocksPerSecond;
        state.counters["device_calls_per_block"] = static_cast<double>(deviceCalls) / blocks;
    }
    ::dlclose(pmx);
    ::dlclose(dev);
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing.
    fs::remove_all(dir, ec);
}
// Five fixed iterations make five complete program runs.
BENCHMARK(BM_LineBlocks)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
