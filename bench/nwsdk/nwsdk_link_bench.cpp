// One request and its reply over loopback: the networked SDK's
// nwutlSyncCount_Get on the daemon stand-in (a 16-byte request frame, a
// 20-byte reply frame), the remote exports nwmCfgSoftLimit_Get (16, 36) and
// nwmAdvGetNodeInformation (16, 776), beside a libmodbus client reading two
// holding registers from a libmodbus server process. Both servers run pinned to one
// CPU and both clients to another, with TCP_NODELAY on every socket; the
// library's log stays silent. Each run reports its request rate, p50 and p99;
// the SDK's run also its rate as a ratio to libmodbus's (goal: at least 1.5).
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
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <semaphore.h>
#include <sstream>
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

// Servers on the last CPU, clients on the first (one CPU: both on it).
int serverCpu() { return std::max(0, int(std::thread::hardware_concurrency()) - 1); }
void pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

void noDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

void stopChild(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

struct Percentiles {
    double p50 = 0, p99 = 0;
};
Percentiles percentiles(std::vector<double>& us) {
    if (us.empty()) return {};
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 99 / 100)]};
}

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

private:
    static void serve(int portPipe) {
        pinTo(serverCpu());
        modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
        modbus_mapping_t* map = modbus_mapping_new(0, 0, 16, 0);
        int listener = ctx && map ? modbus_tcp_listen(ctx, 1) : -1;
        sockaddr_in at{};
        socklen_t len = sizeof at;
        uint16_t port = 0;
        if (listener >= 0 && ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len) == 0) port = ntohs(at.sin_port);
        map->tab_registers[0] = 0x1234;
        map->tab_registers[1] = 0x5678;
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

// The daemon stand-in on a free port with an IPC suffix of its own, and the
// library loaded on it.
class DaemonPeer {
public:
    DaemonPeer() {
        suffix_ = "_benchlink" + std::to_string(::getpid());
        char tmpl[] = "/tmp/axiora-nwbench-XXXXXX";
        const int out = ::mkstemp(tmpl);
        if (out < 0) return;
        output_ = tmpl;
        pid_ = ::fork();
        if (pid_ == 0) {
            pinTo(serverCpu());
            ::dup2(out, 1);
            ::dup2(out, 2);
            const std::string program = std::string(AXIORA_OUT_DIR) + "/nwSDKDaemon";
            ::execl(program.c_str(), "nwSDKDaemon", "--port", "0", "--ipc-suffix", suffix_.c_str(), "--virtual-clock",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out);
        const std::string marker = "nwSDKDaemon ready 127.0.0.1:";
        for (int i = 0; i < 2000 && pid_ > 0; ++i) {
            std::ifstream f(output_);
            std::stringstream s;
            s << f.rdbuf();
            const std::string text = s.str();
            const auto at = text.find(marker);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
                const std::string port = std::to_string(std::strtoul(text.c_str() + at + marker.size(), nullptr, 10));
                ::setenv("AXIORA_NWSDK_PORT", port.c_str(), 1);
                ::setenv("AXIORA_NWSDK_IPC_SUFFIX", suffix_.c_str(), 1);
                loaded_ = nwGnLoad() == 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~DaemonPeer() {
        if (loaded_) nwGnUnload();
        stopChild(pid_);
        for (const char* base : {"_QNSDK_SHARED_MEMORY_", "_NWSDK_MUTEX_", "NWSDK_LOG_MUTEX"})
            nwos::UnlinkShm("/" + std::string(base) + suffix_);
        ::sem_unlink(("/DAEMON_ACTIVE_EVENT" + suffix_).c_str());
        if (!output_.empty()) ::unlink(output_.c_str());
    }
    bool loaded() const { return loaded_; }
    const std::string& suffix() const { return suffix_; }

private:
    pid_t pid_ = -1;
    std::string suffix_, output_;
    bool loaded_ = false;
};

double g_modbusRate = 0;

template <typename Call>
void measure(benchmark::State& state, Call call, double* rateOut) {
    pinTo(0);
    std::vector<double> us;
    us.reserve(1 << 20);
    const auto start = Clock::now();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!call()) {
            state.SkipWithError("a request failed");
            break;
        }
        if (us.size() < us.capacity()) us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = seconds > 0 ? double(state.iterations()) / seconds : 0;
    const Percentiles p = percentiles(us);
    state.counters["req_per_s"] = rate;
    state.counters["p50_us"] = p.p50;
    state.counters["p99_us"] = p.p99;
    if (rateOut) *rateOut = rate;
}

void BM_ModbusReadTwoRegisters(benchmark::State& state) {
#ifndef AXIORA_BENCH_MODBUS
    state.SkipWithError("built without libmodbus");
    return;
#else
    static ModbusPeer peer;
    if (!peer.client()) {
        state.SkipWithError("the libmodbus server did not start");
        return;
    }
    uint16_t regs[2] = {};
    measure(state, [&] { return modbus_read_registers(peer.client(), 0, 2, regs) == 2; }, &g_modbusRate);
#endif
}
BENCHMARK(BM_ModbusReadTwoRegisters)->MinTime(2.0)->UseRealTime();

// One daemon for every run of the SDK.
DaemonPeer& daemonPeer() {
    static DaemonPeer peer;
    return peer;
}

template <typename Call>
void measureSdk(benchmark::State& state, Call call) {
    if (!daemonPeer().loaded()) {
        state.SkipWithError("the daemon stand-in did not load");
        return;
    }
    double rate = 0;
    measure(state, call, &rate);
    if (g_modbusRate > 0) state.counters["ratio_to_modbus"] = rate / g_modbusRate;
}

void BM_NwSdkSyncCountGet(benchmark::State& state) {
    int count = 0;
    measureSdk(state, [&] { return nwutlSyncCount_Get(1, &count) == 0; });
}
BENCHMARK(BM_NwSdkSyncCountGet)->MinTime(2.0)->UseRealTime();

void BM_NwSdkSoftLimitGet(benchmark::State& state) {
    int on = 0;
    double lo = 0, hi = 0;
    measureSdk(state, [&] { return nwmCfgSoftLimit_Get(1, &on, &lo, &hi) == 0; });
}
BENCHMARK(BM_NwSdkSoftLimitGet)->MinTime(2.0)->UseRealTime();

void BM_NwSdkNodeInformation(benchmark::State& state) {
    alignas(8) static unsigned char record[1024];
    measureSdk(state, [&] { return nwmAdvGetNodeInformation(1, record) == 0; });
}
BENCHMARK(BM_NwSdkNodeInformation)->MinTime(2.0)->UseRealTime();

// ---- Local reads of the status area against a bare read of the same words ----------------
// nwdioMulti_Get across a word boundary and nwc_Get with the log silent, each beside the
// same words read straight from a mapping of the status area (goal: at most 2x).

const nwsdk::_SHARED_STATUS* mappedStatus() {
    static nwos::SharedMemory shm;
    static const bool open = [] {
        std::string why;
        return shm.OpenOrCreate("/_QNSDK_SHARED_MEMORY_" + daemonPeer().suffix(), nwsdk::kSharedStatusSize, &why) ==
               nwos::ShmOpen::Opened;
    }();
    return open ? static_cast<const nwsdk::_SHARED_STATUS*>(shm.Data()) : nullptr;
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
    if (!daemonPeer().loaded() || !mappedStatus()) {
        state.SkipWithError("the daemon stand-in did not load");
        return;
    }
    nwGnLogLevel_Set(0);
    pinTo(0);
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
    std::sort(libNs.begin(), libNs.end());
    std::sort(bareNs.begin(), bareNs.end());
    const double l = libNs[libNs.size() / 2], b = bareNs[bareNs.size() / 2];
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
