// Remote exports over the loopback against the daemon, beside a libmodbus
// TCP request/reply of about the same size on the same loopback: the server
// side (daemon or modbus server) on one CPU, the caller on another. The
// remote benchmarks report their request rate against the baseline's
// (target: at least 1.5), with p50 and p99 of a call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef AXIORA_BENCH_MODBUS
#include <modbus.h>
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The server side (the daemon process or the modbus server thread) goes on CPU 1 and the caller on
// CPU 0; on a one-CPU machine only the caller is pinned, because pinTo and the constructor skip a
// CPU the machine lacks.
constexpr int kServerCpu = 1;
constexpr int kCallerCpu = 0;

// Pins the calling thread when the machine has the CPU.
void pinTo(int cpu) {
    // hardware_concurrency may return 0, and then every pin is skipped and all threads run where
    // the scheduler puts them.
    if (cpu >= int(std::thread::hardware_concurrency())) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set);
}

// Written by the baseline benchmark and read by the remote ones, so vs_modbus appears only when
// the baseline has already run in this process and recorded a positive rate.
std::atomic<double> g_baselineRate{0};

// Times each call; rate, p50 and p99 as counters.
template <class Call>
void timedCalls(benchmark::State& state, Call call, bool baseline) {
    pinTo(kCallerCpu);
    std::vector<double> us;
    // Reserving all 20000 slots up front keeps vector growth out of the timed loop.
    us.reserve(std::size_t(state.max_iterations));
    // The rate divides completed calls by wall time that includes the timing around each call; for
    // example, 20000 calls in 0.5 s give 40000 requests per second.
    const auto start = Clock::now();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!call()) {
            state.SkipWithError("a call failed");
            break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    // A failure on the first call leaves no samples, so no counters are written.
    if (us.empty()) return;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = double(us.size()) / seconds;
    std::sort(us.begin(), us.end());
    state.counters["requests_per_s"] = rate;
    state.counters["p50_us"] = us[us.size() / 2];
    // size*99/100 is always below size for any non-empty vector; with 20000 samples it picks index
    // 19800.
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    if (baseline) g_baselineRate = rate;
    else if (g_baselineRate > 0) state.counters["vs_modbus"] = rate / g_baselineRate; // target: at least 1.5
}

// The daemon program as a child on its own CPU, and the SDK loaded against it.
class RemoteSdk {
public:
    // Each step below returns early on failure with error_ set, and the benchmarks skip with that
    // text. The pid suffix keeps this run's shared memory and semaphore names apart from those of
    // any other daemon.
    RemoteSdk() {
        suffix_ = "_bench" + std::to_string(::getpid());
        int out[2];
        if (::pipe(out) != 0) {
            error_ = "no pipe";
            return;
        }
        const std::string program = AXIORA_OUT_DIR "/nwSDKDaemon";
        std::vector<std::string> args{program, "--port", "0", "--ipc-suffix", suffix_};
        std::vector<char*> argv;
        // std::string::data() gives a writable char*, as argv needs; args must outlive the spawn
        // call.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's stdout becomes the pipe's write end, and it drops the read end so that
        // end-of-file reaches the parent once the daemon's stdout closes.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            pid_ = -1;
            ::close(out[0]);
            error_ = "the daemon did not start";
            return;
        }
        // The daemon is pinned only after it has been spawned, so its first instructions may run
        // on another CPU.
        if (kServerCpu < int(std::thread::hardware_concurrency())) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(kServerCpu, &set);
            ::sched_setaffinity(pid_, sizeof set, &set);
        }
        // Its ready line names the port; bounded by the poll below.
        std::string line;
        // Bytes are read one at a time, so reading stops at the first newline. Each poll waits 100
        // ms and the whole read gives up after 10 s. A hang-up with nothing to read also ends it.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            char c;
            if (::poll(&p, 1, 100) > 0 && ::read(out[0], &c, 1) == 1) line += c;
            else if (p.revents & POLLHUP) break;
        }
        ::close(out[0]);
        // The port is the text after the last colon, minus the final newline: for a line ending in
        // ':40123' and a newline, with the colon at index k, size is k+7 and the substring is the
        // 5 characters "40123".
        const auto colon = line.rfind(':');
        if (line.find("ready") == std::string::npos || colon == std::string::npos) {
            error_ = "the daemon did not get ready";
            return;
        }
        ::setenv("AXIORA_NWSDK_PORT", line.substr(colon + 1, line.size() - colon - 2).c_str(), 1);
        ::setenv("AXIORA_NWSDK_IPC_SUFFIX", suffix_.c_str(), 1);
        // RTLD_NOW binds every symbol at open time, so an unresolved dependency fails here rather
        // than in a timed call. The port and suffix are put into the environment before the
        // library is opened and loaded.
        lib_ = ::dlopen(AXIORA_OUT_DIR "/libnwSDKDLL.so", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) {
            error_ = ::dlerror();
            return;
        }
        auto load = reinterpret_cast<int (*)()>(::dlsym(lib_, "nwGnLoad"));
        softLimitGet = reinterpret_cast<int (*)(int, int*, double*, double*)>(::dlsym(lib_, "nwmCfgSoftLimit_Get"));
        nodeInfo = reinterpret_cast<int (*)(int, void*)>(::dlsym(lib_, "nwmAdvGetNodeInformation"));
        // nwGnLoad is called only when all three symbols resolved; a non-zero return is kept in
        // the error text.
        if (!load || !softLimitGet || !nodeInfo) error_ = "the SDK has no such export";
        else if (const int rc = load(); rc != 0) error_ = "the SDK did not load: " + std::to_string(rc);
    }
    // Teardown order: unload and close the library, then SIGTERM the daemon and reap it, then
    // unlink the named objects carrying this run's suffix. Unlinking a name that no longer exists
    // only fails quietly.
    ~RemoteSdk() {
        if (lib_) {
            if (auto unload = reinterpret_cast<int (*)()>(::dlsym(lib_, "nwGnUnload"))) unload();
            ::dlclose(lib_);
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        for (const char* base : {"/_QNSDK_SHARED_MEMORY_", "/_NWSDK_MUTEX_", "/NWSDK_LOG_MUTEX"})
            ::shm_unlink((base + suffix_).c_str());
        ::sem_unlink(("/DAEMON_ACTIVE_EVENT" + suffix_).c_str());
    }
    const std::string& error() const { return error_; }

    // These stay null unless the constructor resolved them; callers check error() before using
    // them.
    int (*softLimitGet)(int, int*, double*, double*) = nullptr;
    int (*nodeInfo)(int, void*) = nullptr;

private:
    std::string suffix_, error_;
    pid_t pid_ = -1;
    void* lib_ = nullptr;
};

// Created on the first remote benchmark and destroyed at exit, so both remote benchmarks share one
// daemon. Its start-up runs before their timing loops.
RemoteSdk& sdk() {
    static RemoteSdk s;
    return s;
}

#ifdef AXIORA_BENCH_MODBUS
// A modbus TCP server answering register reads until its client leaves.
class ModbusPair {
public:
    // The kernel picks the port (0) and getsockname reads it back. The server thread accepts a
    // single client and replies until modbus_receive reports an error.
    ModbusPair() {
        server_ = modbus_new_tcp("127.0.0.1", 0);
        listenFd_ = server_ ? modbus_tcp_listen(server_, 1) : -1;
        if (listenFd_ < 0) return;
        sockaddr_in a{};
        socklen_t n = sizeof a;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &n);
        thread_ = std::thread([this] {
            pinTo(kServerCpu);
            int fd = listenFd_;
            if (modbus_tcp_accept(server_, &fd) < 0) return;
            // 128 zeroed holding registers, so a 12-register read from address 0 stays in range.
            modbus_mapping_t* map = modbus_mapping_new(0, 0, 128, 0);
            uint8_t q[MODBUS_TCP_MAX_ADU_LENGTH];
            for (;;) {
                const int rc = modbus_receive(server_, q);
                if (rc > 0) modbus_reply(server_, q, rc, map);
                else if (rc < 0) break;
            }
            modbus_mapping_free(map);
        });
        client_ = modbus_new_tcp("127.0.0.1", ntohs(a.sin_port));
        if (client_ && modbus_connect(client_) != 0) {
            modbus_free(client_);
            client_ = nullptr;
        }
    }
    // Closing the client makes the server's receive fail, which ends the thread before the join.
    // Without a client, shutting down the listener wakes the blocked accept instead.
    ~ModbusPair() {
        if (client_) {
            modbus_close(client_);
            modbus_free(client_);
        }
        else if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR); // no client came: end the accept
        if (thread_.joinable()) thread_.join();
        if (server_) {
            modbus_close(server_);
            modbus_free(server_);
        }
        if (listenFd_ >= 0) ::close(listenFd_);
    }
    modbus_t* client() const { return client_; }

private:
    modbus_t* server_ = nullptr;
    modbus_t* client_ = nullptr;
    int listenFd_ = -1;
    std::thread thread_;
};
#endif

// 12 registers: a 12-byte request and a 33-byte reply, the size of a soft-limit read.
void BM_ModbusReadRegistersBaseline(benchmark::State& state) {
#ifdef AXIORA_BENCH_MODBUS
    ModbusPair pair;
    if (!pair.client()) {
        state.SkipWithError("no modbus connection");
        return;
    }
    // By the Modbus TCP framing, the request is a 7-byte header plus 5 PDU bytes (12 in all). The
    // reply is 7 + 1 + 1 + 24 = 33 bytes.
    uint16_t regs[12];
    timedCalls(state, [&] { return modbus_read_registers(pair.client(), 0, 12, regs) == 12; }, true);
#else
    state.SkipWithError("built without libmodbus");
#endif
}
// Real time is reported because the caller mostly waits on the other CPU rather than burning its
// own.
BENCHMARK(BM_ModbusReadRegistersBaseline)->Iterations(20000)->UseRealTime();

// 16-byte request frame, 36-byte reply frame.
void BM_RemoteSoftLimitGet(benchmark::State& state) {
    // The first use of sdk() here spawns the daemon, outside the timed loop.
    if (!sdk().error().empty()) {
        state.SkipWithError(sdk().error().c_str());
        return;
    }
    int on = 0;
    double lo = 0, hi = 0;
    timedCalls(state, [&] { return sdk().softLimitGet(1, &on, &lo, &hi) == 0; }, false);
}
BENCHMARK(BM_RemoteSoftLimitGet)->Iterations(20000)->UseRealTime();

// 16-byte request frame, 776-byte reply frame.
void BM_RemoteNodeInformation(benchmark::State& state) {
    if (!sdk().error().empty()) {
        state.SkipWithError(sdk().error().c_str());
        return;
    }
    // The 1024-byte buffer exceeds the node-information record the 776-byte reply frame carries.
    alignas(8) unsigned char record[1024];
    timedCalls(state, [&] { return sdk().nodeInfo(1, record) == 0; }, false);
}
BENCHMARK(BM_RemoteNodeInformation)->Iterations(20000)->UseRealTime();

} // namespace
