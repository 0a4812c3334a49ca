// Run: build/bench-bin/pmx_bench. The SDK runs on its virtual clock with the
// journal off, as a status poller would see it between motion steps.
#include "KRXMOLIB.h"
#include "MotionEngine.h"
#include "pmxsdk_api.h"
#include "pmxsim.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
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
    api.bind(handle);
    int n = 0;
    if (!getPosition || !readState || mmGnDeviceLoad(0, &n) != 0) std::abort();
    if (api.GnSetServoOn(0, 1) != 0 || api.CfgSetSpeedPattern(0, 1, 10000, 100000, 100000) != 0) std::abort();
  }
  struct {
    pmxsdk::sig::GnSetServoOn* GnSetServoOn = nullptr;
    pmxsdk::sig::CfgSetSpeedPattern* CfgSetSpeedPattern = nullptr;
    pmxsdk::sig::IntSetMask* IntSetMask = nullptr;
    pmxsdk::sig::IntReadEventStatus* IntReadEventStatus = nullptr;
    pmxsdk::sig::SxMoveStart* SxMoveStart = nullptr;
    pmxsdk::sig::DlogSetup* DlogSetup = nullptr;
    void bind(void* h) {
      GnSetServoOn = reinterpret_cast<pmxsdk::sig::GnSetServoOn*>(dlsym(h, "pmxGnSetServoOn"));
      CfgSetSpeedPattern = reinterpret_cast<pmxsdk::sig::CfgSetSpeedPattern*>(dlsym(h, "pmxCfgSetSpeedPattern"));
      IntSetMask = reinterpret_cast<pmxsdk::sig::IntSetMask*>(dlsym(h, "pmxIntSetMask"));
      IntReadEventStatus = reinterpret_cast<pmxsdk::sig::IntReadEventStatus*>(dlsym(h, "pmxIntReadEventStatus"));
      SxMoveStart = reinterpret_cast<pmxsdk::sig::SxMoveStart*>(dlsym(h, "pmxSxMoveStart"));
      DlogSetup = reinterpret_cast<pmxsdk::sig::DlogSetup*>(dlsym(h, "pmxDlogSetup"));
      if (!GnSetServoOn || !CfgSetSpeedPattern || !IntSetMask || !IntReadEventStatus || !SxMoveStart || !DlogSetup)
        std::abort();
    }
  } api;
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

// A status read while the debug log writes every call (level 4) to a file.
void BM_SdkStatusReadLogged(benchmark::State& state) {
  auto& d = sdk();
  const std::string file = (std::filesystem::temp_directory_path() / "pmx_bench_DebugLog.txt").string();
  if (d.api.DlogSetup(4, file.c_str()) != 0) {
    state.SkipWithError("no log file");
    return;
  }
  int s = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(d.readState(0, &s));
    benchmark::DoNotOptimize(s);
  }
  d.api.DlogSetup(0, "Disable");
  std::filesystem::remove(file);
  std::filesystem::remove(file + ".1");
}
BENCHMARK(BM_SdkStatusReadLogged);

// One move of about 0.3 s stepped by the clock at 10 ms with its events
// read after each step: arg 0 asks only for the normal stop, arg 1 also for
// the acceleration and deceleration events (the engine looked at after
// each of its 1 ms steps).
void BM_SdkMoveWithEvents(benchmark::State& state) {
  auto& d = sdk();
  d.api.IntSetMask(0, state.range(0) != 0 ? 0xF1 : 0x01);
  double dir = 1;
  int status = 0, events = 0;
  for (auto _ : state) {
    d.api.SxMoveStart(0, 2000 * dir);
    dir = -dir;
    for (int i = 0; i < 35; ++i) {
      pmxsimAdvance(0.01);
      d.api.IntReadEventStatus(0, &status);
      events += status != 0;
    }
  }
  state.counters["events/move"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
  d.api.IntSetMask(0, 0);
}
BENCHMARK(BM_SdkMoveWithEvents)->Arg(0)->Arg(1);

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
