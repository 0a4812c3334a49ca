// Run: build/bench-bin/pmx_bench. The SDK runs on its virtual clock with the
// journal off, as a status poller would see it between motion steps.
#include "KRXMOLIB.h"
#include "MotionEngine.h"
#include "pmxsdk_api.h"
#include "pmxsim.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace {

// libPmxSDK.so bound once through KRXMOLIB (kind 1) and once by the bench
// itself; both reach the same loaded library.
struct Sdk {
  Sdk() {
    pmxsimReset();
    pmxsimUseVirtualClock(0);
    pmxsimJournalEnable(0);
    if (LoadDll(1) != 0) std::abort();
    handle = dlopen((std::string(AXIORA_OUT_DIR) + "/libPmxSDK.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) std::abort();
    getPosition = reinterpret_cast<pmxsdk::sig::StGetPosition*>(dlsym(handle, "pmxStGetPosition"));
    readState = reinterpret_cast<pmxsdk::sig::StReadMotionState*>(dlsym(handle, "pmxStReadMotionState"));
    int n = 0;
    if (!getPosition || !readState || mmGnDeviceLoad(0, &n) != 0) std::abort();
  }
  void* handle = nullptr;
  pmxsdk::sig::StGetPosition* getPosition = nullptr;
  pmxsdk::sig::StReadMotionState* readState = nullptr;
};

Sdk& sdk() {
  static Sdk s;
  return s;
}

void BM_SdkGetPositionThroughPointer(benchmark::State& state) {
  auto* fn = sdk().getPosition;
  double p = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn(0, 0, &p));
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_SdkGetPositionThroughPointer);

void BM_CmGetPositionThroughKrxmolib(benchmark::State& state) {
  sdk();
  double p = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cmStPosition_Get(0, 0, &p));
    benchmark::DoNotOptimize(p);
  }
}
BENCHMARK(BM_CmGetPositionThroughKrxmolib);

void BM_SdkStatusRead(benchmark::State& state) {
  auto* fn = sdk().readState;
  int s = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(fn(0, &s));
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_SdkStatusRead);

// The yardstick: an in-process call that locks one mutex and reads a word.
struct Bare {
  std::mutex m;
  int state = 0;
};

__attribute__((noinline)) int bareRead(Bare& b, int axis, int* out) {
  std::lock_guard lk(b.m);
  if (axis < 0 || out == nullptr) return -1;
  *out = b.state;
  return 0;
}

void BM_BareMutexRead(benchmark::State& state) {
  Bare b;
  int s = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bareRead(b, 0, &s));
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_BareMutexRead);

// The same status read straight from an engine under one mutex: what the
// SDK adds is its checks, its export and its clock bookkeeping.
void BM_BareEngineStatusRead(benchmark::State& state) {
  axiora::sim::MotionEngine engine(8);
  std::mutex m;
  int s = 0;
  for (auto _ : state) {
    {
      std::lock_guard lk(m);
      const bool homing = engine.homeState(0) == axiora::sim::HomeState::Searching;
      const auto mode = engine.mode(0);
      const auto phase = mode.kind == axiora::sim::AxisModeKind::InMap ? engine.mapPhase(mode.map)
                                                                        : engine.phase(0);
      s = homing ? 16 : static_cast<int>(phase);
    }
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_BareEngineStatusRead);

}  // namespace
