// The runner's costs: an idle library, the start of a run, configuration reads.
#include "Ini.h"
#include "IniDocument.h"
#include "ProgramFileWriter.h"
#include "Evaluator.h"
#include "ProgramFile.h"
#include "Runner.h"
#include "SpindleLink.h"
#include "SysConfig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A private data folder for the bench run.
struct DataFolder {
    fs::path dir;
    // mkdtemp replaces the XXXXXX in place and creates the directory, so the template must be a
    // writable buffer; a failure ends the run. AXIORA_DATA_DIR is pointed at the new folder, so
    // anything created afterwards that reads it works there.
    DataFolder() {
        std::string tmpl = (fs::temp_directory_path() / "kadrun-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        dir = tmpl;
        ::setenv("AXIORA_DATA_DIR", dir.c_str(), 1);
    }
    // Errors from the removal go into ec and are dropped, so the destructor cannot throw.
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// CPU time summed over all threads of the process, in seconds.
double processCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The loaded library with nothing to run: its share of a core over 2 s.
void BM_IdleLibraryCpu(benchmark::State& state) {
    DataFolder data;
    // RTLD_NOW resolves every symbol at load, so an unresolved one makes dlopen fail here and the
    // benchmark is skipped; the data folder is still removed by its destructor.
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
        // The library's threads plus the sleeping bench thread: 0.02 s of CPU over 2 s of wall
        // time reads 1 percent.
        percent = 100.0 * (processCpuSeconds() - cpu0) / wall;
    }
    state.counters["cpu_percent_of_core"] = percent;
    ::dlclose(h);
}
BENCHMARK(BM_IdleLibraryCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

// From a start command to the executor's first pass over the loaded program.
void BM_StartToFirstPass(benchmark::State& state) {
    DataFolder data;
    {
        axtest::ProgramFileWriter w;
        // A single task program of one block, written to the file the runner loads.
        w.add(axtest::ProgramKind::Task, 1, {axtest::BlockBuilder(1).m(513)});
        w.write((data.dir / "g_code.bin").string());
    }
    fs::create_directories(data.dir / "SysConfig");
    std::ofstream(data.dir / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
    void* dev = ::dlopen(GCODE_BENCH_DEVICE, RTLD_NOW);
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubCountOnly"))(1);
    kadrun::Runner::Options o;
    o.testDeviceFile = GCODE_BENCH_DEVICE;
    // The wait below needs the executor thread to advance PassCount, so startThread keeps its
    // default here, where the other benches set it to false.
    kadrun::Runner runner(o);
    std::vector<double> us;
    for (auto _ : state) {
        // The pass count is taken before the start, so the wait below ends at the first pass after
        // it.
        const uint64_t passes = runner.PassCount();
        const auto t0 = std::chrono::steady_clock::now();
        runner.SetRunSts(1, 0);
        if (runner.GetLastError() != 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        // Spins instead of sleeping, so sleep granularity does not add to the measured latency.
        while (runner.PassCount() == passes)
            ;
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        // Waits for the run to stop, so the next iteration starts from the same stopped state.
        while (runner.GetRunSts() != 0)
            ;
    }
    ::dlclose(dev);
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        // The p99 index is size×99/100: 2000 samples give index 1980. The min keeps small counts
        // in range; one sample gives index 0.
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
}
BENCHMARK(BM_StartToFirstPass)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A full Sys_Task.ini: the general keys and nine axes for each of 50 tasks.
std::string fullTaskIni() {
    // CRLF line ends and four general keys, followed by 50 task sections.
    std::string text = "[GENERAL]\r\nPLATFORM=2\r\nVEL_SCALE=1.0\r\nM01_ENABLE=0\r\n";
    for (int t = 1; t <= 50; ++t) {
        text += "\r\n[TASK-" + std::to_string(t) + "]\r\n";
        int i = 0;
        // Axis letters get the values 0 to 8 in order: 50 tasks × 9 keys = 450 keys.
        for (const char* axis : {"X", "Y", "Z", "U", "V", "W", "A", "B", "C"})
            text += std::string("AXIS_") + axis + "=" + std::to_string(i++) + "\r\n";
    }
    return text;
}

// The 450 task keys through one IniFile, against one parse of the file.
void BM_TaskIniKeys(benchmark::State& state) {
    DataFolder data;
    const std::string path = (data.dir / "Sys_Task.ini").string();
    const std::string text = fullTaskIni();
    std::ofstream(path, std::ios::binary) << text;
    using clock = std::chrono::steady_clock;
    double parseNs = 0, readNs = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        // lineCount is passed to DoNotOptimize, so the parse cannot be optimised away.
        benchmark::DoNotOptimize(ini::Document::load(path, 16u << 20).lineCount());
        const auto t1 = clock::now();
        // The IniFile is built inside each round, so its construction counts in the read time.
        kadrun::IniFile f(path.c_str());
        int sum = 0;
        char section[16];
        for (int t = 1; t <= 50; ++t) {
            std::snprintf(section, sizeof section, "TASK-%d", t);
            int i = 0;
            for (const char* key : {"AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_U", "AXIS_V", "AXIS_W", "AXIS_A", "AXIS_B", "AXIS_C"})
                sum += f.ReadInt(section, key, i++, 10);
        }
        benchmark::DoNotOptimize(sum);
        const auto t2 = clock::now();
        parseNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        readNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++rounds;
    }
    state.counters["parse_us"] = parseNs / static_cast<double>(rounds) / 1000.0;
    state.counters["read_450_keys_us"] = readNs / static_cast<double>(rounds) / 1000.0;
    // Read time over parse time: 90 µs of reads against 30 µs of parsing reads 3.
    state.counters["ratio_to_parse"] = readNs / parseNs;
}
BENCHMARK(BM_TaskIniKeys)->Unit(benchmark::kMicrosecond);

// DevicePosition through the layer against the same device function called
// through its pointer.
void BM_DevicePositionThroughLayer(benchmark::State& state) {
    DataFolder data;
    fs::create_directories(data.dir / "SysConfig");
    std::ofstream(data.dir / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
    void* dev = ::dlopen(GCODE_BENCH_DEVICE, RTLD_NOW);
    // Eight servos on the device, matching the i & 7 axis cycle below.
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubSetServoCount"))(8);
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubCountOnly"))(1);
    kadrun::Runner::Options o;
    // No executor thread, so nothing competes with the timed calls.
    o.startThread = false;
    o.testDeviceFile = GCODE_BENCH_DEVICE;
    kadrun::Runner runner(o);
    // The raw device function from the runner's binding, so both loops reach the same device code
    // and differ only by the layer.
    auto* direct = runner.Binding().Device(2).StGetPosition;
    using clock = std::chrono::steady_clock;
    double layerNs = 0, directNs = 0;
    constexpr int kCalls = 1000;
    for (auto _ : state) {
        double sum = 0;
        const auto t0 = clock::now();
        for (int i = 0; i < kCalls; ++i)
            sum += runner.Device().DevicePosition(i & 7, 0);
        const auto t1 = clock::now();
        for (int i = 0; i < kCalls; ++i) {
            double v = 0;
            direct(i & 7, 0, &v);
            sum += v;
        }
        const auto t2 = clock::now();
        benchmark::DoNotOptimize(sum);
        layerNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        directNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Above 1 means the layer adds cost: 30 µs against 20 µs reads 1.5.
    state.counters["ratio_layer_to_pointer"] = layerNs / directNs;
    ::dlclose(dev);
}
BENCHMARK(BM_DevicePositionThroughLayer)->Unit(benchmark::kMicrosecond);

// LoadSystemConfig over full files against one parse of each with IniFile.
void BM_LoadSystemConfig(benchmark::State& state) {
    DataFolder data;
    const fs::path dir = data.dir / "SysConfig";
    fs::create_directories(dir);
    std::ofstream(dir / "Sys_Task.ini") << fullTaskIni();
    {
        std::ofstream axis(dir / "Sys_Axis.ini");
        axis << "[COMMON]\nAPPLY_LOGIC_UNIT=1\nAPPLY_SIG_LOGIC=1\n";
        for (int a = 0; a < 8; ++a)
            axis << "[AXIS-" << a << "]\nUNIT_DIST=1000\nUNIT_SPEED=1000\nSPEED=100\nACCEL=500\nDECEL=500\n"
                 << "ALM_LOGIC=1\nEL_LOGIC=0\nN_SOFT_LIMIT=-100\nP_SOFT_LIMIT=100\nBACKLASH_DIST=0.01\nBACKLASH_VEL=5\n";
        std::ofstream pocket(dir / "Sys_Pocket.ini");
        for (int p = 0; p < 10; ++p)
            pocket << "[POCKET-" << p << "]\nToolNo=" << p << "\nPosition=1,2,3,4,5,6,7,8,9\n";
        std::ofstream tool(dir / "Sys_Tool.ini");
        tool << "[TOOL-0]\nNOM_LENGTH=50\nSENS_POS=-10\n";
        for (int t = 1; t <= 9; ++t)
            tool << "[TOOL-" << t << "]\nNOM_LENGTH=50\nMEAS_LENGTH=50.1\nLENGTH_LIMIT_N=-1\nLENGTH_LIMIT_P=1\n";
        std::ofstream wc(dir / "Sys_WCoord.ini");
        wc << "[WORK_COORD]\n";
        // W01 to W80: numbers below 10 get a leading zero.
        for (int n = 1; n <= 80; ++n)
            wc << "W" << (n < 10 ? "0" : "") << n << "=1,2,3,4,5,6,7,8,9\n";
    }
    std::ofstream(dir / "Sys_Task.ini", std::ios::app) << "";
    void* dev = ::dlopen(GCODE_BENCH_DEVICE, RTLD_NOW);
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubCountOnly"))(1);
    kadrun::Runner::Options o;
    o.startThread = false;
    o.testDeviceFile = GCODE_BENCH_DEVICE;
    kadrun::Runner runner(o);
    using clock = std::chrono::steady_clock;
    double loadNs = 0, parseNs = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        // LoadSystemConfig reads all five files; the loop after it parses each file once with
        // IniFile and looks up one key, as the baseline.
        kadrun::LoadSystemConfig(runner);
        const auto t1 = clock::now();
        for (const char* name : {"Sys_Task.ini", "Sys_Axis.ini", "Sys_Pocket.ini", "Sys_Tool.ini", "Sys_WCoord.ini"})
            benchmark::DoNotOptimize(kadrun::IniFile((dir / name).c_str()).HasKey("GENERAL", "PLATFORM"));
        const auto t2 = clock::now();
        loadNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        parseNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Load time over the time of the five plain parses.
    state.counters["ratio_to_parsing"] = loadNs / parseNs;
    ::dlclose(dev);
}
BENCHMARK(BM_LoadSystemConfig)->Unit(benchmark::kMicrosecond);

// A runner on the bench device holding a loaded program.
struct LoadedProgram {
    // Declared first, so the folder and its environment variable exist before the runner is built
    // and the folder is removed last.
    DataFolder data;
    void* dev = nullptr;
    std::unique_ptr<kadrun::Runner> runner;
    explicit LoadedProgram(const axtest::ProgramFileWriter& w) {
        w.write((data.dir / "g_code.bin").string());
        fs::create_directories(data.dir / "SysConfig");
        std::ofstream(data.dir / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
        dev = ::dlopen(GCODE_BENCH_DEVICE, RTLD_NOW);
        reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubCountOnly"))(1);
        kadrun::Runner::Options o;
        o.startThread = false;
        o.testDeviceFile = GCODE_BENCH_DEVICE;
        runner = std::make_unique<kadrun::Runner>(o);
        // Starts the loaded program at construction; callers check GetLastError before using the
        // runner.
        runner->SetRunSts(1, 0);
    }
    // The runner is destroyed before the device library is closed, so it never outlives the
    // library it was bound to.
    ~LoadedProgram() {
        runner.reset();
        ::dlclose(dev);
    }
};

// Every block and word of a 16 MiB code area through the reader, against
// decoding the same bytes from memory.
void BM_CodeReader(benchmark::State& state) {
    axtest::BlockBuilder block(1);
    block.g(1).real('X', 1.5f).real('Y', 2.5f).real('Z', -1.0f).real('F', 100.0f);
    const std::vector<uint8_t> one = block.encoded();
    std::vector<uint8_t> code;
    // Appends whole copies while the next one still fits, so the area ends on a block boundary at
    // or under 16 MiB (16777216 bytes).
    while (code.size() + one.size() <= (16u << 20))
        code.insert(code.end(), one.begin(), one.end());
    axtest::ProgramFileWriter w;
    w.rawCode(code);
    w.entry(axtest::ProgramKind::Task, 1u | 1u << 10, 0, static_cast<uint32_t>(code.size()));
    LoadedProgram p(w);
    kadrun::Runner& r = *p.runner;
    if (r.GetLastError() != 0) {
        state.SkipWithError("program not loaded");
        return;
    }
    const uint32_t size = static_cast<uint32_t>(code.size());
    using clock = std::chrono::steady_clock;
    double fileNs = 0, memNs = 0;
    for (auto _ : state) {
        uint64_t sum = 0;
        const auto t0 = clock::now();
        for (uint32_t at = 0; at < size;) {
            uint32_t header = 0;
            // Through the runner's reader: the header read advances at past the header, and
            // BlockLength gives where the block's words end.
            at = kadrun::ReadBlockHeader(r, at, &header);
            const uint32_t end = at + kadrun::BlockLength(header);
            while (at + 4 <= end) {
                kadrun::CodeWord word;
                at = kadrun::ReadWord(r, at, &word);
                sum += word.Operand;
            }
        }
        const auto t1 = clock::now();
        for (uint32_t at = 0; at < size;) {
            uint32_t header;
            // The in-memory decode: a 4-byte header whose top 8 bits are the length of the words
            // after it, read in host byte order.
            std::memcpy(&header, code.data() + at, 4);
            at += 4;
            const uint32_t end = at + (header >> 24);
            while (at + 4 <= end) {
                uint16_t tag;
                std::memcpy(&tag, code.data() + at, 2);
                // Bits 9–11 of the 2-byte tag select the word's size: kinds 2 and 3 carry a 2-byte
                // operand (4-byte word), others a 4-byte operand (6-byte word). A tag of 0x0400
                // gives kind 2.
                const int kind = (tag >> 9) & 7;
                uint32_t operand = 0;
                if (kind == 2 || kind == 3) {
                    uint16_t v;
                    std::memcpy(&v, code.data() + at + 2, 2);
                    operand = v;
                    at += 4;
                } else {
                    std::memcpy(&operand, code.data() + at + 2, 4);
                    at += 6;
                }
                sum += operand;
            }
        }
        const auto t2 = clock::now();
        benchmark::DoNotOptimize(sum);
        fileNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        memNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Reader time over in-memory decode time for the same bytes.
    state.counters["ratio_to_memory"] = fileNs / memNs;
}
BENCHMARK(BM_CodeReader)->Unit(benchmark::kMillisecond);

// The two expressions of a program loop: one condition, one assignment.
void BM_Evaluate(benchmark::State& state) {
    axtest::ProgramFileWriter w;
    w.add(axtest::ProgramKind::Task, 1, {});
    LoadedProgram p(w);
    kadrun::ExecContext ctx;
    // Evaluate resolves variables through this context. It is cleared before returning because
    // ctx, declared after p, is destroyed before the runner.
    p.runner->SetCurrentContext(&ctx);
    // Argument 0 times the loop condition, 1 the assignment.
    const std::string text = state.range(0) == 0 ? "#2000<100000" : "#2000+1";
    for (auto _ : state)
        benchmark::DoNotOptimize(kadrun::Evaluate(*p.runner, text.data(), static_cast<int>(text.size()), nullptr));
    state.SetItemsProcessed(state.iterations());
    p.runner->SetCurrentContext(nullptr);
}
BENCHMARK(BM_Evaluate)->Arg(0)->Arg(1);

// While #2000<N / #2000=#2000+1 / jump back, run by the executor thread.
void BM_WhileLoop(benchmark::State& state) {
    constexpr int kTurns = 200000;
    axtest::ProgramFileWriter w;
    const std::string condition = "WHILE #2000<" + std::to_string(kTurns);
    w.program(axtest::ProgramKind::Task, 1, {condition, "#2000=#2000+1", "ENDWHILE", "M02"});
    DataFolder data;
    w.write((data.dir / "g_code.bin").string());
    fs::create_directories(data.dir / "SysConfig");
    std::ofstream(data.dir / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
    void* dev = ::dlopen(GCODE_BENCH_DEVICE, RTLD_NOW);
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubCountOnly"))(1);
    kadrun::Runner::Options o;
    o.testDeviceFile = GCODE_BENCH_DEVICE;
    kadrun::Runner runner(o);
    double seconds = 0;
    std::vector<double> latencies;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        runner.SetRunSts(1, 0);
        // While the program runs, #2000 is read about every 200 µs and each read is timed, so
        // reads happen while the executor is writing the variable.
        while (runner.GetRunSts() == 1) {
            const auto q0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(runner.GetVar_f(2000));
            latencies.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - q0).count());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Stops the run so the next iteration starts it again.
        runner.SetRunSts(0, 0);
    }
    // Turns per second over all iterations: 200000 turns × 3 iterations in 6 s is 100000 per s,
    // which reads 1.075 against 93000.
    const double rate = kTurns * static_cast<double>(state.iterations()) / seconds;
    state.counters["iterations_per_s"] = rate;
    state.counters["ratio_to_reference"] = rate / 93000.0;
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["getvar_median_us"] = latencies[latencies.size() / 2];
        state.counters["getvar_p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
    // A halted program (at M02) costs nothing while it waits.
    runner.SetRunSts(1, 0);
    // Runs the program until it leaves state 1 at M02, then measures the halted process's CPU.
    while (runner.GetRunSts() == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double cpu0 = processCpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // Divides by the nominal 2 s, not by the measured wall time.
    state.counters["halted_cpu_percent"] = 100.0 * (processCpuSeconds() - cpu0) / 2.0;
    ::dlclose(dev);
}
BENCHMARK(BM_WhileLoop)->Iterations(3)->Unit(benchmark::kMillisecond);

// A pseudo-terminal whose slave is COM port n; the bench plays the peer on the master.
struct BenchPty {
    // Pseudo-terminal file descriptors: the bench reads and writes the master, and the program
    // under test opens the slave by name.
    int master = -1, slave = -1;
    std::string var;
    explicit BenchPty(int port) {
        char name[256] = {};
        // name receives the slave's path, and AXIORA_COM<port> is set to it; the destructor unsets
        // the variable and closes both ends.
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            std::abort();
        var = "AXIORA_COM" + std::to_string(port);
        ::setenv(var.c_str(), name, 1);
    }
    ~BenchPty() {
        ::unsetenv(var.c_str());
        ::close(master);
        ::close(slave);
    }
    // Reads exactly n bytes from the master, at most 64 per read, copying them only when out is
    // given. Each wait lasts up to 3 s; a timeout, error or end of file returns false.
    bool take(size_t n, uint8_t* out = nullptr) {
        for (size_t got = 0; got < n;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0)
                return false;
            uint8_t b[64];
            const ssize_t k = ::read(master, b, std::min(sizeof b, n - got));
            if (k <= 0)
                return false;
            if (out)
                std::memcpy(out + got, b, static_cast<size_t>(k));
            got += static_cast<size_t>(k);
        }
        return true;
    }
    // The result of write is explicitly discarded.
    void send(const uint8_t* b, size_t n) { (void)!::write(master, b, n); }
};

// CPU time of the calling thread alone, in seconds.
double threadCpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The process's share of a core over 2 s.
double cpuPercentOver2s() {
    const double cpu0 = processCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    // 0.04 s of process CPU over 2 s reads 2 percent.
    return 100.0 * (processCpuSeconds() - cpu0) / wall;
}

// The encoder thread watching eight quiet, restored axes of the bench device
// and the spindle thread with nothing to send: the process's share of a core
// over 2 s, each thread alone and both. Then a post of a command the thread
// does not serve waits its 5 s out; its own thread's share shows that the
// wait sleeps.
void BM_SerialLinksIdle(benchmark::State& state) {
    DataFolder data;
    fs::create_directories(data.dir / "SysConfig");
    std::ofstream(data.dir / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
    void* dev = ::dlopen(GCODE_BENCH_DEVICE, RTLD_NOW);
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubSetServoCount"))(8);
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubCountOnly"))(1);
    // The spindle's pty is created before the runner, so port 5 already names its slave.
    BenchPty spindlePort(5);
    {
        kadrun::Runner::Options o;
        o.startThread = false;
        o.testDeviceFile = GCODE_BENCH_DEVICE;
        kadrun::Runner runner(o);
        kadrun::EncoderLink& link = runner.Encoder();
        // Eight axes are marked restored, and the file LoadOrigins reads is written before it is
        // called.
        link.ResetEncoderLink();
        for (int a = 0; a < 8; ++a)
            link.SetRestored(a, true);
        std::ofstream(link.AbsEncFilePath()) << "[ORIGIN]\nABS_ENC_SUPPORT=1\n";
        link.LoadOrigins();
        kadrun::SpindleLink spindle;
        for (auto _ : state) {
            // The order matters: encoder alone, then stopped; spindle alone; encoder restarted so
            // both run; then the post is timed on this thread.
            link.StartEncoderThread();
            state.counters["encoder_cpu_percent"] = cpuPercentOver2s();
            link.StopEncoderThread();
            spindle.OpenSpindleLink();
            state.counters["spindle_cpu_percent"] = cpuPercentOver2s();
            link.StartEncoderThread();
            state.counters["both_cpu_percent"] = cpuPercentOver2s();
            const double cpu0 = threadCpuSeconds();
            const auto wall0 = std::chrono::steady_clock::now();
            state.counters["post_result"] = spindle.PostSpindleCommand(2);
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
            // CPU share of the posting thread during the wait: near zero when the wait sleeps
            // rather than spins.
            state.counters["post_wait_cpu_percent"] = 100.0 * (threadCpuSeconds() - cpu0) / wall;
        }
        // Whether the encoder thread is still running after the post's wait.
        state.counters["encoder_thread_alive"] = link.ThreadAlive() ? 1 : 0;
        spindle.CloseSpindleLink();
        link.StopEncoderThread();
    }
    ::dlclose(dev);
}
BENCHMARK(BM_SerialLinksIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

// One absolute-position exchange with an amplifier played over a pty:
// handshake, request, counted reply, answer.
void BM_ServoExchangeOverPty(benchmark::State& state) {
    DataFolder data;
    fs::create_directories(data.dir / "SysConfig");
    std::ofstream(data.dir / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
    void* dev = ::dlopen(GCODE_BENCH_DEVICE, RTLD_NOW);
    reinterpret_cast<void (*)(int)>(::dlsym(dev, "stubCountOnly"))(1);
    // COM1 is set to the pty before the runner is built.
    BenchPty pty(1);
    {
        kadrun::Runner::Options o;
        o.startThread = false;
        o.testDeviceFile = GCODE_BENCH_DEVICE;
        kadrun::Runner runner(o);
        std::atomic<bool> done{false};
        // Plays the amplifier: waits for one byte, answers eot, reads the 4-byte request, answers
        // the two bytes, waits for one byte, sends a 15-byte reply carrying request[1], then takes
        // one final byte. Any timeout restarts from the top, which is also where done is checked.
        std::thread amplifier([&] {
            const uint8_t eot = 0x04, ackEnq[2] = {0x06, 0x05};
            while (!done.load()) {
                uint8_t request[4];
                if (!pty.take(1))
                    continue;
                pty.send(&eot, 1);
                if (!pty.take(4, request))
                    continue;
                pty.send(ackEnq, 2);
                if (!pty.take(1))
                    continue;
                uint8_t reply[15] = {11, request[1], 0xD2, 0, 0, 0, 0, 0x56, 0x34, 0x12, 2, 0, 0, 0};
                unsigned sum = 0;
                for (int i = 0; i < 14; ++i)
                    sum += reply[i];
                // The last byte brings the sum of all 15 bytes to a multiple of 256: a sum of
                // 0x1C3 has low byte 0xC3, so 0x100 − 0xC3 = 0x3D is added.
                reply[14] = static_cast<uint8_t>(0x100 - (sum & 0xFF));
                pty.send(reply, sizeof reply);
                pty.take(1);
            }
        });
        std::vector<double> us;
        int failures = 0;
        for (auto _ : state) {
            int32_t single = 0, multi = 0;
            const auto t0 = std::chrono::steady_clock::now();
            // A failed read is counted, but its time is still recorded.
            if (!runner.Encoder().ServoReadAbsolute(1, 0, &single, &multi))
                ++failures;
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        // The thread can sit in a 3 s poll before it sees done, so the join may wait that long.
        done = true;
        amplifier.join();
        std::sort(us.begin(), us.end());
        if (!us.empty()) {
            state.counters["median_us"] = us[us.size() / 2];
            // With only 50 samples, the maximum is reported instead of a p99.
            state.counters["max_us"] = us.back();
        }
        state.counters["failures"] = failures;
    }
    ::dlclose(dev);
}
BENCHMARK(BM_ServoExchangeOverPty)->Iterations(50)->Unit(benchmark::kMicrosecond);

} // namespace
