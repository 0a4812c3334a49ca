// One board command through the device library's channel against a bare
// in-process call that locks one mutex and reads the same servo word.
#include "DevApiExports.h"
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

// The status poller's read of one position through the export (log and
// journal off), against BareServoWord.
void StatusPosition(benchmark::State& state) {
    axSimBoardReset(AX_BOARD_KIND_RTEX);
    axSimBoardUseVirtualClock(AX_BOARD_KIND_RTEX, 0);
    GnLoadDevice(0, nullptr);
    GnSetLogLevel(0);
    double p = 0;
    for (auto _ : state) {
        StGetPosition(0, 0, &p);
        benchmark::DoNotOptimize(p);
    }
    GnUnloadDevice();
}
BENCHMARK(StatusPosition);

// One poller pass over 32 axes: mode, state, status word, two positions and
// two speeds per axis.
void StatusPass32(benchmark::State& state) {
    axSimBoardReset(AX_BOARD_KIND_RTEX);
    axSimBoardUseVirtualClock(AX_BOARD_KIND_RTEX, 0);
    GnLoadDevice(0, nullptr);
    GnSetLogLevel(0);
    for (auto _ : state) {
        for (int axis = 0; axis < 32; ++axis) {
            int mode = 0, motion = 0, mio = 0;
            double cmd = 0, fb = 0, cmdSpeed = 0, fbSpeed = 0;
            StGetMotionMode(axis, &mode);
            if (mode == 4)
                StSxReadMotionState(axis, &motion);
            else if (mode >= 0 && mode <= 3)
                StIxReadMotionState(mode, &motion);
            StReadMioStatuses(axis, &mio);
            StGetPosition(axis, 0, &cmd);
            StGetPosition(axis, 1, &fb);
            StGetSpeed(axis, 0, &cmdSpeed);
            StGetSpeed(axis, 1, &fbSpeed);
            benchmark::DoNotOptimize(fbSpeed);
        }
    }
    GnUnloadDevice();
}
BENCHMARK(StatusPass32);

} // namespace

namespace {

// One listed move (log and journal off): the queue-count poll, the item and
// the last-error read. Every 512 items the list is ended and started again
// outside the timing, which drops the queued items before the queue fills.
void ListedItem(benchmark::State& state) {
    axSimBoardReset(AX_BOARD_KIND_RTEX);
    axSimBoardUseVirtualClock(AX_BOARD_KIND_RTEX, 0);
    GnLoadDevice(0, nullptr);
    GnSetLogLevel(0);
    GnSetServoOn(1, 1);
    LmxStart(0, 0, 0x2);
    int queued = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SxMove(1, 1.0, 1));
        if (++queued == 512) {
            state.PauseTiming();
            LmxEnd(0);
            LmxStart(0, 0, 0x2);
            queued = 0;
            state.ResumeTiming();
        }
    }
    GnUnloadDevice();
}
BENCHMARK(ListedItem);

// The direct command beside it: one command and the last-error read.
void DirectCommand(benchmark::State& state) {
    axSimBoardReset(AX_BOARD_KIND_RTEX);
    axSimBoardUseVirtualClock(AX_BOARD_KIND_RTEX, 0);
    GnLoadDevice(0, nullptr);
    GnSetLogLevel(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(SxStop(1));
    GnUnloadDevice();
}
BENCHMARK(DirectCommand);

} // namespace
