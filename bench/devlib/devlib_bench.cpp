// One board command through the device library's channel against a bare
// in-process call that locks one mutex and reads the same servo word.
#include "QuenRTEXWdmMgr.h"
#include "SimBoardTest.h"

#include "MotionEngine.h"

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

// state.range(0): 1 virtual clock standing still, 0 the board following real time.
void ChannelServoWord(benchmark::State& state) {
    axSimBoardReset(AX_BOARD_KIND_RTEX);
    if (state.range(0))
        axSimBoardUseVirtualClock(AX_BOARD_KIND_RTEX, 0);
    quen::CQuenRTEXWdmMgr channel(AX_BOARD_KIND_RTEX);
    uint32_t err = 0;
    channel.Open(0, &err);
    int32_t on = 0;
    for (auto _ : state) {
        channel.Send(0x203, 0, &on);
        benchmark::DoNotOptimize(on);
    }
    channel.Close();
}
BENCHMARK(ChannelServoWord)->ArgName("virtual")->Arg(1)->Arg(0);

void BareServoWord(benchmark::State& state) {
    std::mutex lock;
    axiora::sim::MotionEngine engine(32);
    int32_t on = 0;
    for (auto _ : state) {
        {
            std::lock_guard g(lock);
            on = engine.status(0).servoOn ? 1 : 0;
        }
        benchmark::DoNotOptimize(on);
    }
}
BENCHMARK(BareServoWord);

} // namespace
