// The status windows on 64 idle simulated PCI axes, offscreen: (a) one 55 ms
// refresh of the status strip and the motion information monitor with
// nothing changed, as a share of the period (target at most 0.02, no LED
// painted); (b) GUI-thread CPU time over wall time while both timers run for
// 2 s in a shown main window (target at most 0.03). Medians.
#include "AxesStatusPannelForm.h"
#include "AppForms.h"
#include "MainForm.h"
#include "MotStatusMotionInfo.h"
#include "MotionStatusForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "RegisterPlaceholders.h"
#include "RegisterStatusWindows.h"
#include "SelLib.h"
#include "WorkPageRegistry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

constexpr double PeriodNs = 55e6;

double threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

struct Windows {
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TAxesStatusPannelForm> strip;
    TMotStatus_MotionInfo* info = nullptr;

    bool make() {
        RegisterPlaceholders();
        RegisterStatusWindows();
        main = std::make_unique<TMainForm>();
        setenv("AXIORA_SIM_PCI_AXES", "64", 1);
        DevicePlatform = 0;
        LibraryLoaded = RecreateDeviceLib(1);
        if (!LibraryLoaded)
            return false;
        int axes = 0;
        CPmxLib::mmAdvGetNumAvailAxes(&axes);
        AxisCount = axes;
        main->DockedMotionStatusForm = MakeMonitorContainer(main->pnlMotStatus);
        strip = std::make_unique<TAxesStatusPannelForm>(nullptr);
        AxesStatusPannelForm = strip.get();
        main->DockStatusPanels();
        strip->InitPlatform();
        main->DockedMotionStatusForm->InitPlatform();
        info = static_cast<TMotStatus_MotionInfo*>(main->DockedMotionStatusForm->Monitor(2));
        AxesPresent = 1;
        main->show();
        main->tmrInit->stop();  // no start-up prompt: the platform is bound here
        return AxisCount.load() == 64;
    }
    ~Windows() {
        AxesStatusPannelForm = nullptr;
        strip.reset();
        main.reset();
        main.reset();
        AxisCount = 0;
        ReleaseDeviceLibs();
        PageRegistry() = WorkPageRegistry{};
    }
};

void BM_IdleRefresh(benchmark::State& state) {
    Windows w;
    if (!w.make()) {
        state.SkipWithError("64 simulated PCI axes are not available");
        return;
    }
    w.strip->RefreshAxesStatus();
    w.info->RefreshStatus();
    const long paints = SkinPaintCount();
    for (auto _ : state) {
        w.strip->RefreshAxesStatus();
        w.info->RefreshStatus();
    }
    state.counters["led_paints"] = double(SkinPaintCount() - paints);
    state.counters["refresh_per_period"] =
        benchmark::Counter(double(state.iterations()) * PeriodNs * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GuiLoad(benchmark::State& state) {
    Windows w;
    if (!w.make()) {
        state.SkipWithError("64 simulated PCI axes are not available");
        return;
    }
    double share = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        const double cpu0 = threadCpuNs();
        wall.start();
        loop.exec();
        share = (threadCpuNs() - cpu0) / double(wall.nsecsElapsed());
    }
    state.counters["gui_cpu_share"] = share;
}

} // namespace

BENCHMARK(BM_IdleRefresh);
BENCHMARK(BM_GuiLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
