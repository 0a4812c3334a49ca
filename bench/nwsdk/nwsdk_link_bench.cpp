// One request and its reply over loopback: the networked SDK's
// nwutlSyncCount_Get on the daemon stand-in (a 16-byte request frame, a
// 20-byte reply frame) beside a libmodbus client reading two holding
// registers (FC03) from a libmodbus server process, with TCP_NODELAY on every
// socket and the library's log silent. The two run in interleaved rounds, in
// three placements of client and server: both on one core, each on a core
// of its own, and unpinned with a busy loop on every core. Each placement
// reports both request rates and their ratio (goal: at least 1.5), both p99s
// (goal: the SDK's no worse), and the CPU time per request of client and
// server together (goal: the SDK's no more).
// Then the daemon stand-in's own cost: its CPU share with 64 nodes and
// nothing to do (goal: at most 0.5% of a core), and its p99 reply time at 64
// nodes against one node's (goal: within 1.2x); and the remote exports with
// longer replies (nwmCfgSoftLimit_Get, nwmAdvGetNodeInformation).
#include "BenchDaemon.h"
#include "NwOs.h"
#include "SharedStatus.h"

#include <benchmark/benchmark.h>
#ifdef AXIORA_BENCH_MODBUS
#include <modbus.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
int nwGnLoad();
int nwGnUnload();
int nwutlSyncCount_Get(int NodeID, int* pSyncCount);
int nwmCfgSoftLimit_Get(int Axis, int* IsEnable, double* LimitN, double* LimitP);
int nwmAdvGetNodeInformation(int NodeID, void* NodeInfo);
int nwGnLogLevel_Set(int LogLevel);
int nwdioMulti_Get(int IniChan, int NumChan, int* States);
int nwc_Get(int Channel, int* Count);
}

namespace {

using Clock = std::chrono::steady_clock;

int cpuCount() { return std::max(1, int(std::thread::hardware_concurrency())); }

// Pins a process (0: this thread) to one CPU, or lets it run on all (-1).
void pin(pid_t pid, int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (cpu < 0) {
        for (int c = 0; c < cpuCount(); ++c) CPU_SET(c, &set);
    } else {
        CPU_SET(cpu % cpuCount(), &set);
    }
    ::sched_setaffinity(pid, sizeof set, &set);
}

void noDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void stopChild(pid_t& pid, int signal = SIGTERM) {
    if (pid <= 0) return;
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

double seconds(clockid_t clock) {
    timespec t {};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU time of another process so far, in seconds.
double processCpu(pid_t pid) {
    clockid_t clock;
    return pid > 0 && ::clock_getcpuclockid(pid, &clock) == 0 ? seconds(clock) : 0;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(double(v.size()) * p))];
}

// A busy loop on every CPU while it lives.
class BusyLoops {
public:
    BusyLoops() {
        for (int c = 0; c < cpuCount(); ++c) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                pin(0, c);
                for (;;) asm volatile("" ::: "memory");
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyLoops() {
        for (pid_t& p : pids_) stopChild(p, SIGKILL);
    }

private:
    std::vector<pid_t> pids_;
};

#ifdef AXIORA_BENCH_MODBUS
// The libmodbus server: a child process answering one client.
class ModbusPeer {
public:
    ModbusPeer() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            serve(fds[1]);
            ::_exit(0);
        }
        ::close(fds[1]);
        uint16_t port = 0;
        if (pid_ > 0 && ::read(fds[0], &port, sizeof port) != ssize_t(sizeof port)) port = 0;
        ::close(fds[0]);
        if (!port) return;
        ctx_ = modbus_new_tcp("127.0.0.1", port);
        if (ctx_ && modbus_connect(ctx_) == 0) {
            noDelay(modbus_get_socket(ctx_));
        } else if (ctx_) {
            modbus_free(ctx_);
            ctx_ = nullptr;
        }
    }
    ~ModbusPeer() {
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
        stopChild(pid_);
    }
    modbus_t* client() const { return ctx_; }
    pid_t pid() const { return pid_; }

private:
    static void serve(int portPipe) {
        modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
        modbus_mapping_t* map = modbus_mapping_new(0, 0, 16, 0);
        int listener = ctx && map ? modbus_tcp_listen(ctx, 1) : -1;
        sockaddr_in at{};
        socklen_t len = sizeof at;
        uint16_t port = 0;
        if (listener >= 0 && ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len) == 0) port = ntohs(at.sin_port);
        if (map) {
            map->tab_registers[0] = 0x1234;
            map->tab_registers[1] = 0x5678;
        }
        if (::write(portPipe, &port, sizeof port) != ssize_t(sizeof port) || !port) return;
        ::close(portPipe);
        if (modbus_tcp_accept(ctx, &listener) < 0) return;
        noDelay(modbus_get_socket(ctx));
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            const int n = modbus_receive(ctx, query);
            if (n > 0)
                modbus_reply(ctx, query, n, map);
            else if (n < 0)
                break;
        }
    }
    pid_t pid_ = -1;
    modbus_t* ctx_ = nullptr;
};
#endif

// The daemon stand-in on its real clock, with the library loaded on it.
class SdkPeer {
public:
    SdkPeer() : daemon_("", -1, true) { loaded_ = daemon_.ok() && nwGnLoad() == 0; }
    ~SdkPeer() {
        if (loaded_) nwGnUnload();
    }
    bool loaded() const { return loaded_; }
    pid_t pid() const { return daemon_.pid(); }
    const BenchDaemon& daemon() const { return daemon_; }

private:
    BenchDaemon daemon_;
    bool loaded_ = false;
};

// One daemon for every run of the SDK.
SdkPeer& sdkPeer() {
    static SdkPeer peer;
    return peer;
}

// What one side measured over its rounds.
struct Side {
    std::vector<double> us;
    long requests = 0;
    double wall = 0, cpu = 0;
    bool failed = false;

    void run(const std::function<bool()>& call, pid_t server, std::chrono::milliseconds length) {
        const double cpu0 = seconds(CLOCK_THREAD_CPUTIME_ID) + processCpu(server);
        const auto start = Clock::now(), end = start + length;
        auto now = start;
        while (now < end) {
            if (!call()) {
                failed = true;
                return;
            }
            const auto after = Clock::now();
            us.push_back(std::chrono::duration<double, std::micro>(after - now).count());
            now = after;
            ++requests;
        }
        wall += std::chrono::duration<double>(now - start).count();
        cpu += seconds(CLOCK_THREAD_CPUTIME_ID) + processCpu(server) - cpu0;
    }
    double rate() const { return wall > 0 ? double(requests) / wall : 0; }
    double cpuPerRequestUs() const { return requests > 0 ? cpu / double(requests) * 1e6 : 0; }
};

enum class Placement { OneCore, TwoCores, BusyUnpinned };

// Interleaved rounds of libmodbus and the SDK in one placement.
void requestReply(benchmark::State& state, Placement placement) {
#ifndef AXIORA_BENCH_MODBUS
    state.SkipWithError("built without libmodbus");
    (void)placement;
#else
    ModbusPeer modbus;
    if (!modbus.client() || !sdkPeer().loaded()) {
        state.SkipWithError("a server did not start");
        return;
    }
    nwGnLogLevel_Set(0);
    const int clientCpu = placement == Placement::OneCore ? 1 : placement == Placement::TwoCores ? 2 : -1;
    const int serverCpu = placement == Placement::OneCore ? 1 : placement == Placement::TwoCores ? 3 : -1;
    pin(0, clientCpu);
    pin(modbus.pid(), serverCpu);
    pin(sdkPeer().pid(), serverCpu);
    std::unique_ptr<BusyLoops> busy;
    if (placement == Placement::BusyUnpinned) busy = std::make_unique<BusyLoops>();

    uint16_t regs[2] = {};
    int count = 0;
    const auto modbusCall = [&] { return modbus_read_registers(modbus.client(), 0, 2, regs) == 2; };
    const auto sdkCall = [&] { return nwutlSyncCount_Get(1, &count) == 0; };
    Side m, s;
    for (auto _ : state) {
        for (int round = 0; round < 24 && !m.failed && !s.failed; ++round) {
            const auto length = std::chrono::milliseconds(100);
            if (round % 2) {
                m.run(modbusCall, modbus.pid(), length);
                s.run(sdkCall, sdkPeer().pid(), length);
            } else {
                s.run(sdkCall, sdkPeer().pid(), length);
                m.run(modbusCall, modbus.pid(), length);
            }
        }
    }
    busy.reset();
    pin(0, -1);
    pin(sdkPeer().pid(), -1);
    if (m.failed || s.failed) {
        state.SkipWithError("a request failed");
        return;
    }
    state.counters["modbus_req_per_s"] = m.rate();
    state.counters["sdk_req_per_s"] = s.rate();
    state.counters["ratio"] = m.rate() > 0 ? s.rate() / m.rate() : 0; // goal: at least 1.5
    state.counters["modbus_p50_us"] = percentile(m.us, 0.5);
    state.counters["sdk_p50_us"] = percentile(s.us, 0.5);
    state.counters["modbus_p99_us"] = percentile(m.us, 0.99);
    state.counters["sdk_p99_us"] = percentile(s.us, 0.99); // goal: at most modbus_p99_us
    state.counters["modbus_cpu_us_per_req"] = m.cpuPerRequestUs();
    state.counters["sdk_cpu_us_per_req"] = s.cpuPerRequestUs(); // goal: at most modbus_cpu_us_per_req
#endif
}

void BM_RequestReplyBothOnOneCore(benchmark::State& state) { requestReply(state, Placement::OneCore); }
BENCHMARK(BM_RequestReplyBothOnOneCore)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RequestReplyOnTwoCores(benchmark::State& state) { requestReply(state, Placement::TwoCores); }
BENCHMARK(BM_RequestReplyOnTwoCores)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RequestReplyUnpinnedBesideBusyLoops(benchmark::State& state) {
    requestReply(state, Placement::BusyUnpinned);
}
BENCHMARK(BM_RequestReplyUnpinnedBesideBusyLoops)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- The daemon stand-in alone -----------------------------------------------------------

std::string nodesTopology(int nodes) {
    std::string t;
    for (int id = 1; id <= nodes; ++id) t += "node " + std::to_string(id) + " dio:0:32 motion:2:2\n";
    return t;
}

// 64 nodes, each with a 2-axis motion module standing still, and no client:
// the daemon's CPU time over 3 s. Then replies from it and from a one-node
// daemon, interleaved rounds on two cores.
void BM_DaemonIdleAndReplyTimeAt64Nodes(benchmark::State& state) {
    BenchDaemon many(nodesTopology(64), 3, true), one(nodesTopology(1), 3, true);
    if (!many.ok() || !one.ok()) {
        state.SkipWithError("the daemon stand-in did not start");
        return;
    }
    pin(0, 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // past its start-up
    const double cpu0 = processCpu(many.pid());
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double idle = (processCpu(many.pid()) - cpu0) / std::chrono::duration<double>(Clock::now() - t0).count();

    const int toMany = connectTo(many.port()), toOne = connectTo(one.port());
    Side m, o;
    for (auto _ : state) {
        for (int round = 0; round < 10 && toMany >= 0 && toOne >= 0 && !m.failed && !o.failed; ++round) {
            m.run([&] { return syncCountFrame(toMany); }, many.pid(), std::chrono::milliseconds(100));
            o.run([&] { return syncCountFrame(toOne); }, one.pid(), std::chrono::milliseconds(100));
        }
    }
    if (toMany >= 0) ::close(toMany);
    if (toOne >= 0) ::close(toOne);
    pin(0, -1);
    state.counters["idle_64_nodes_percent_of_core"] = idle * 100; // goal: at most 0.5
    state.counters["p99_64_nodes_us"] = percentile(m.us, 0.99);
    state.counters["p99_1_node_us"] = percentile(o.us, 0.99);
    const double p1 = percentile(o.us, 0.99);
    state.counters["p99_ratio"] = p1 > 0 ? percentile(m.us, 0.99) / p1 : 0; // goal: at most 1.2
}
BENCHMARK(BM_DaemonIdleAndReplyTimeAt64Nodes)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Remote exports with longer replies, unpinned ------------------------------------------

template <typename Call>
void remote(benchmark::State& state, Call call) {
    if (!sdkPeer().loaded()) {
        state.SkipWithError("the daemon stand-in did not load");
        return;
    }
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!call()) {
            state.SkipWithError("a request failed");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
}

void BM_NwSdkSoftLimitGet(benchmark::State& state) {
    int on = 0;
    double lo = 0, hi = 0;
    remote(state, [&] { return nwmCfgSoftLimit_Get(1, &on, &lo, &hi) == 0; });
}
BENCHMARK(BM_NwSdkSoftLimitGet)->Iterations(20000);

void BM_NwSdkNodeInformation(benchmark::State& state) {
    alignas(8) static unsigned char record[1024];
    remote(state, [&] { return nwmAdvGetNodeInformation(1, record) == 0; });
}
BENCHMARK(BM_NwSdkNodeInformation)->Iterations(20000);

// ---- Local reads of the status area against a bare read of the same words ----------------
// nwdioMulti_Get across a word boundary and nwc_Get with the log silent, each beside the
// same words read straight from a mapping of the status area (goal: at most 2x).

const nwsdk::_SHARED_STATUS* mappedStatus() {
    return sdkPeer().loaded() ? sdkPeer().daemon().status() : nullptr;
}

template <typename T>
T relaxed(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

// The bare reads, each an out-of-line call as the library's are.
__attribute__((noinline)) int bareDioMulti(const nwsdk::_SHARED_STATUS* s, int* states) {
    const uint32_t w0 = relaxed(s->DioWords[0]);
    const uint32_t w1 = relaxed(s->DioWords[1]);
    *states = int((w0 >> 30) | ((w1 & 3u) << 2));
    return 0;
}
__attribute__((noinline)) int bareCount(const nwsdk::_SHARED_STATUS* s, int* count) {
    *count = relaxed(s->CounterValues[7]);
    return 0;
}

// Batches of 1000 calls of each, interleaved; medians per call.
template <typename Lib, typename Bare>
void versusBare(benchmark::State& state, Lib lib, Bare bare) {
    if (!mappedStatus()) {
        state.SkipWithError("the daemon stand-in did not load");
        return;
    }
    nwGnLogLevel_Set(0);
    pin(0, 0);
    constexpr int kBatch = 1000;
    std::vector<double> libNs, bareNs;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) lib();
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) bare();
        auto t2 = Clock::now();
        libNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kBatch);
        bareNs.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kBatch);
    }
    pin(0, -1);
    const double l = percentile(libNs, 0.5), b = percentile(bareNs, 0.5);
    state.counters["lib_ns"] = l;
    state.counters["bare_ns"] = b;
    state.counters["ratio"] = b > 0 ? l / b : 0;
}

// Called through pointers as the exports are: callers bind both by address.
int (*volatile g_bareDioMulti)(const nwsdk::_SHARED_STATUS*, int*) = bareDioMulti;
int (*volatile g_bareCount)(const nwsdk::_SHARED_STATUS*, int*) = bareCount;

void BM_DioMultiAcrossWordsVersusBareRead(benchmark::State& state) {
    const nwsdk::_SHARED_STATUS* s = mappedStatus();
    versusBare(
        state,
        [] {
            int states = 0;
            nwdioMulti_Get(30, 4, &states);
            benchmark::DoNotOptimize(states);
        },
        [s] {
            int states = 0;
            g_bareDioMulti(s, &states);
            benchmark::DoNotOptimize(states);
        });
}
BENCHMARK(BM_DioMultiAcrossWordsVersusBareRead)->Iterations(2000);

void BM_CounterReadVersusBareRead(benchmark::State& state) {
    const nwsdk::_SHARED_STATUS* s = mappedStatus();
    versusBare(
        state,
        [] {
            int count = 0;
            nwc_Get(7, &count);
            benchmark::DoNotOptimize(count);
        },
        [s] {
            int count = 0;
            g_bareCount(s, &count);
            benchmark::DoNotOptimize(count);
        });
}
BENCHMARK(BM_CounterReadVersusBareRead)->Iterations(2000);

} // namespace
