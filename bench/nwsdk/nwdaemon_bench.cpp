// The daemon's status publishing: the per-tick store of the axis records that
// changed (all of them) and the sync bytes against a plain copy of the same
// bytes, and a whole tick with 64 moving axes against the 1 ms tick. The daemon program serving one client
// while others connect and close at once.
#include "BenchDaemon.h"
#include "NwDaemon.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// 254 nodes holding all 4554 axes in 2-axis modules (16 or 18 each).
nwdaemon::Topology fullTopology() {
    nwdaemon::Topology t;
    int left = nwsdk::kMaxGlobalAxes / 2;
    for (int id = 1; id <= 254; ++id) {
        const int modules = left / (255 - id) + (left % (255 - id) ? 1 : 0);
        nwdaemon::NodeSpec n{id, {}};
        for (int m = 0; m < modules; ++m) n.modules.push_back({nwdaemon::Kind::Motion, 2, 2});
        left -= modules;
        t.nodes.push_back(n);
    }
    return t;
}

// Servo on and a long velocity move on axes 0 to n-1.
void startVelocityMoves(nwdaemon::NodeSystem& system, int n) {
    for (int a = 0; a < n; ++a) {
        uint8_t payload[8], reply[1024];
        const int32_t servo[2] = {a, 1};
        std::memcpy(payload, servo, 8);
        nwdaemon::ReplyWait wait;
        system.Handle(0x1000061, payload, 8, reply, &wait, nullptr);
        system.Handle(0x10000C9, payload, 8, reply, &wait, nullptr);
    }
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The store of a tick in which every one of the 4554 axes moved, so every
// record changed, against a plain copy of the same bytes (target: at most 4
// times); beside it the store of a tick in which nothing changed.
void BM_StatusStoreVersusCopy(benchmark::State& state) {
    auto status = std::make_unique<nwsdk::_SHARED_STATUS>();
    nwdaemon::NodeSystem system(fullTopology(), status.get(), 0, "");
    system.InitStatus();
    if (system.AxisCount() != nwsdk::kMaxGlobalAxes) state.SkipWithError("topology does not hold 4554 axes");
    startVelocityMoves(system, system.AxisCount());
    std::vector<unsigned char> from(sizeof status->AxisStatus, 1), to(sizeof status->AxisStatus);
    std::vector<double> store, copy, idle;
    for (auto _ : state) {
        system.Step(0.001);
        auto t0 = Clock::now();
        system.PublishTick();
        auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        system.PublishTick();
        auto t3 = Clock::now();
        store.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        copy.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        idle.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
        from[store.size() % from.size()]++;
    }
    const double s = median(store), c = median(copy);
    state.counters["store_us"] = s;
    state.counters["memcpy_us"] = c;
    state.counters["unchanged_store_us"] = median(idle);
    // Not 0: the last axis moved and its record was stored.
    state.counters["last_axis_count"] = status->AxisStatus[nwsdk::kMaxGlobalAxes - 1].CommandCount;
    state.counters["ratio"] = c > 0 ? s / c : 0; // target: at most 4
}
BENCHMARK(BM_StatusStoreVersusCopy)->Iterations(2000);

void BM_TickWith64MovingAxes(benchmark::State& state) {
    auto status = std::make_unique<nwsdk::_SHARED_STATUS>();
    // Four nodes of eight 2-axis modules.
    nwdaemon::Topology t;
    for (int id = 1; id <= 4; ++id) {
        nwdaemon::NodeSpec n{id, {}};
        for (int i = 0; i < 8; ++i) n.modules.push_back({nwdaemon::Kind::Motion, 2, 2});
        t.nodes.push_back(n);
    }
    nwdaemon::NodeSystem system(t, status.get(), 0, "");
    system.InitStatus();
    startVelocityMoves(system, 64);
    std::vector<double> us;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        system.Tick(0.001);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    int moving = 0;
    for (int a = 0; a < 64; ++a) moving += status->AxisStatus[a].MotionState > 0 ? 1 : 0;
    state.counters["moving_axes"] = moving;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
    state.counters["p50_share_of_tick"] = us[us.size() / 2] / 1000.0; // target: at most 0.1
}
BENCHMARK(BM_TickWith64MovingAxes)->Iterations(5000);

// ---- Connections coming and going beside a streaming client ------------------------

double p99(std::vector<double> us) {
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    return us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu % std::max(1, int(std::thread::hardware_concurrency())), &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

// A client streams requests, alone and while 1000 connections are opened
// and closed at once, on a host with some 800 other TCP sockets; ten
// rounds of each, interleaved. The daemon, the client and the connecting
// thread each run on a CPU of their own. Goal: the disturbed p99 within 2x
// of the undisturbed.
void BM_RepliesWhileClientsConnectAndClose(benchmark::State& state) {
    BenchDaemon daemon("", 1);
    const char* portText = std::getenv("AXIORA_NWSDK_PORT");
    const uint16_t port = portText ? uint16_t(std::atoi(portText)) : 0;
    const int client = daemon.ok() ? connectTo(port) : -1;
    if (client < 0) {
        state.SkipWithError("the daemon stand-in did not start");
        return;
    }
    pinTo(2);
    // Other sockets of the host: 400 loopback pairs.
    std::vector<int> others;
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        ::listen(listener, 512);
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        for (int i = 0; i < 400; ++i) {
            const int c = connectTo(ntohs(a.sin_port));
            if (c < 0) break;
            others.push_back(c);
            others.push_back(::accept(listener, nullptr, nullptr));
        }
        others.push_back(listener);
    }
    std::vector<double> quiet, busy, connects;
    bool failed = false;
    auto stream = [&](std::vector<double>& into, const std::function<bool()>& more) {
        while (more() && !failed) {
            const auto t0 = Clock::now();
            failed = !syncCountFrame(client);
            into.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    };
    for (auto _ : state) {
        for (int round = 0; round < 10 && !failed; ++round) {
            std::atomic<bool> churning{true};
            std::thread churn([&] {
                pinTo(3);
                for (int i = 0; i < 1000; ++i) {
                    const auto c0 = Clock::now();
                    const int fd = connectTo(port);
                    if (fd >= 0) ::close(fd);
                    connects.push_back(std::chrono::duration<double, std::micro>(Clock::now() - c0).count());
                }
                churning = false;
            });
            const auto busyStart = Clock::now();
            stream(busy, [&] { return churning.load(); });
            churn.join();
            // As long again undisturbed.
            const auto quietEnd = Clock::now() + (Clock::now() - busyStart);
            stream(quiet, [&] { return Clock::now() < quietEnd; });
        }
    }
    ::close(client);
    for (int fd : others) ::close(fd);
    if (failed) {
        state.SkipWithError("a request failed");
        return;
    }
    state.counters["undisturbed_p99_us"] = p99(quiet);
    state.counters["disturbed_p99_us"] = p99(busy);
    state.counters["p99_ratio"] = p99(quiet) > 0 ? p99(busy) / p99(quiet) : 0; // goal: at most 2
    state.counters["disturbed_requests"] = double(busy.size());
    state.counters["connect_close_p99_us"] = p99(connects);
}
BENCHMARK(BM_RepliesWhileClientsConnectAndClose)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
