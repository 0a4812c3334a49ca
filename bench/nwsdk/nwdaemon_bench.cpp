// The daemon's status publishing: the per-tick store of every axis record and
// the sync bytes against a plain copy of the same bytes, and a whole tick with
// 64 moving axes against the 1 ms tick.
#include "NwDaemon.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// 254 nodes holding all 4554 axes (17 or 18 each).
nwdaemon::Topology fullTopology() {
    nwdaemon::Topology t;
    int left = nwsdk::kMaxGlobalAxes;
    for (int id = 1; id <= 254; ++id) {
        const int axes = left / (255 - id) + (left % (255 - id) ? 1 : 0);
        nwdaemon::NodeSpec n{id, {}};
        for (int a = axes; a > 0; a -= 2) n.modules.push_back({nwdaemon::Kind::Motion, 2, std::min(a, 2)});
        left -= axes;
        t.nodes.push_back(n);
    }
    return t;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_StatusStoreVersusCopy(benchmark::State& state) {
    auto status = std::make_unique<nwsdk::_SHARED_STATUS>();
    nwdaemon::NodeSystem system(fullTopology(), status.get(), 0, "");
    system.InitStatus();
    if (system.AxisCount() != nwsdk::kMaxGlobalAxes) state.SkipWithError("topology does not hold 4554 axes");
    std::vector<unsigned char> from(sizeof status->AxisStatus, 1), to(sizeof status->AxisStatus);
    std::vector<double> store, copy;
    for (auto _ : state) {
        auto t0 = Clock::now();
        system.PublishTick();
        auto t1 = Clock::now();
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        store.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        copy.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
        from[store.size() % from.size()]++;
    }
    const double s = median(store), c = median(copy);
    state.counters["store_us"] = s;
    state.counters["memcpy_us"] = c;
    state.counters["ratio"] = c > 0 ? s / c : 0; // target: at most 4
}
BENCHMARK(BM_StatusStoreVersusCopy)->Iterations(2000);

void BM_TickWith64MovingAxes(benchmark::State& state) {
    auto status = std::make_unique<nwsdk::_SHARED_STATUS>();
    nwdaemon::Topology t;
    nwdaemon::NodeSpec n{1, {}};
    for (int i = 0; i < 8; ++i) n.modules.push_back({nwdaemon::Kind::Motion, 2, 8});
    t.nodes.push_back(n);
    nwdaemon::NodeSystem system(t, status.get(), 0, "");
    system.InitStatus();
    // Servo on and a long velocity move on every axis.
    for (int a = 0; a < 64; ++a) {
        uint8_t payload[8], reply[1024];
        const int32_t servo[2] = {a, 1};
        std::memcpy(payload, servo, 8);
        nwdaemon::ReplyWait wait;
        system.Handle(0x1000061, payload, 8, reply, &wait, nullptr);
        system.Handle(0x10000C9, payload, 8, reply, &wait, nullptr);
    }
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

} // namespace
