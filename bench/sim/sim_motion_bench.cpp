// Cost of moving simulated time: advance() with every axis of a full engine in motion.
#include "MotionEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace axiora::sim;

namespace {

// 64 axes jogging (each advance is one 1 ms step).
void BM_Advance64Jogging(benchmark::State& state) {
  MotionEngine e(64);
  for (int ax = 0; ax < 64; ++ax) {
    e.setProfile(ax, SpeedProfile{ax % 2 ? ProfileShape::SCurve : ProfileShape::Trapezoidal, 0,
                                  1000.0 + ax, 0, 10000, 10000});
    e.moveVelocity(ax, ax % 3 ? Direction::Plus : Direction::Minus);
  }
  for (auto _ : state) {
    e.advance(0.001);
    benchmark::DoNotOptimize(e.commandPosition(63));
  }
}
BENCHMARK(BM_Advance64Jogging);

// 16 maps of 4 axes on circular arcs (the costliest path).
void BM_Advance64InArcs(benchmark::State& state) {
  MotionEngine e(64, EngineOptions{.maps = 16});
  for (int m = 0; m < 16; ++m) {
    e.mapAxes(m, std::uint64_t{0xF} << (4 * m));
    e.setMapProfile(m, SpeedProfile{ProfileShape::Trapezoidal, 0, 1000, 0, 10000, 10000});
    e.setPosition(4 * m, 100000);
    e.helical(m, ArcPlane{4 * m, 4 * m + 1}, Point2{0, 0}, 1e6, 4 * m + 2, 1000000);
  }
  for (auto _ : state) {
    e.advance(0.001);
    benchmark::DoNotOptimize(e.commandPosition(63));
  }
}
BENCHMARK(BM_Advance64InArcs);

}  // namespace
