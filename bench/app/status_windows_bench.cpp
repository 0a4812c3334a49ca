// The status windows on 64 idle simulated PCI axes, offscreen: (a) one 55 ms
// refresh of the status strip and the motion information monitor with
// nothing changed, as a share of the period (target at most 0.02, no LED
// painted); (b) GUI-thread CPU time over wall time while both timers run for
// 2 s in a shown main window (target at most 0.03). Position grid: (c) one
// refresh with every cell changed, the repaint of the visible rows included
// (target at most 0.05 of 55 ms); (d) one refresh with nothing changed
// (at most 0.005, no repaint). Motion I/O: (e) a refresh with unchanged
// words paints no LED. 3D view: (f) one 16 ms UpdateView with 2000 path
// points, the scene's repaint included (target at most 0.25 of 16 ms).
// Medians.
#include "AxesStatusPannelForm.h"
#include "AppForms.h"
#include "MainForm.h"
#include "MotStatus3D.h"
#include "MotStatusMotionIO.h"
#include "ORBVIEW.h"
#include "MotStatusMotionInfo.h"
#include "MotStatusWholePosVel.h"
#include "MotionStatusForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "RegisterStatusWindows.h"
#include "SelLib.h"
#include "AxisStatusSnapshot.h"
#include "WorkMenuForm.h"
#include "WorkPageRegistry.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// The refresh period the status windows are measured against, 55 ms in nanoseconds; the rate
// counters below divide by it to report a share of one period.
constexpr double PeriodNs = 55e6;

// Reads the CPU time of the calling thread only, so when BM_GuiLoad calls it on the GUI thread,
// work done by any other thread is left out.
double threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Owns the main window and the status strip for one benchmark, bound to 64 simulated PCI axes; the
// destructor unbinds the platform and empties the page registry so each benchmark starts from the
// same empty state.
struct Windows {
    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TAxesStatusPannelForm> strip;
    TMotStatus_MotionInfo* info = nullptr;

    // The simulated axis count is put in the environment before RecreateDeviceLib, and AxisCount
    // is set before the panels are docked and initialised, so they are built for 64 axes. On the
    // early false return, strip and info stay empty.
    bool make() {
        RegisterWorkMenu();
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
        // static_cast does no runtime check, so this relies on slot 2 of the container holding the
        // motion information monitor.
        info = static_cast<TMotStatus_MotionInfo*>(main->DockedMotionStatusForm->Monitor(2));
        AxesPresent = 1;
        main->show();
        main->tmrInit->stop();  // no start-up prompt: the platform is bound here
        return AxisCount.load() == 64;
    }
    // The global strip pointer is cleared before the strip it points to is destroyed, then the
    // platform is released and the registry filled by make() is replaced with an empty one.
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
    // One untimed refresh first, so the changes from the initial state are applied before the
    // paint count is taken; led_paints then counts only paints caused by unchanged refreshes,
    // expected to be zero.
    w.strip->RefreshAxesStatus();
    w.info->RefreshStatus();
    const long paints = SkinPaintCount();
    for (auto _ : state) {
        w.strip->RefreshAxesStatus();
        w.info->RefreshStatus();
    }
    state.counters["led_paints"] = double(SkinPaintCount() - paints);
    // kIsRate divides by the elapsed seconds and kInvert flips the result, giving elapsed /
    // (iterations × 55 ms): at 1.1 ms per refresh this reads 0.02.
    state.counters["refresh_per_period"] =
        benchmark::Counter(double(state.iterations()) * PeriodNs * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Lets the shown window's own timers run inside a nested event loop for 2 s and divides the GUI
// thread's CPU time by the wall time; 60 ms of CPU over 2 s reads 0.03.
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

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    // Incremented for each paint event reaching the watched widget; the benchmark zeroes it after
    // its warm-up.
    long paints = 0;

protected:
    // Returns false so the paint event still reaches the widget; the filter only counts.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void gridBench(benchmark::State& state, bool changing) {
    Windows w;
    if (!w.make()) {
        state.SkipWithError("64 simulated PCI axes are not available");
        return;
    }
    // The grid's own timer is stopped so only the explicit RefreshStatus calls below change it.
    w.main->DockedMotionStatusForm->SwitchMonitor(3);
    auto* grid = static_cast<TMotStatusWholePosVelForm*>(w.main->DockedMotionStatusForm->Monitor(3));
    grid->SetTimerEnabled(false);
    QWidget* viewport = grid->sgPosVelMonitoring->viewport();
    PaintCounter counter;
    viewport->installEventFilter(&counter);
    // The first refresh and its processed paint are taken before the counter is zeroed, so
    // viewport_paints holds only the timed repaints.
    grid->RefreshStatus();
    QApplication::processEvents();
    counter.paints = 0;
    double step = 0;
    for (auto _ : state) {
        if (changing) {
            step += 1.0;
            for (int a = 0; a < 64; ++a) {
                // At step s, axis a gets commanded position s+a, feedback s−a, commanded speed 2s
                // and feedback speed −s; s rises by 1 each pass, so every cell differs from the
                // last pass. For axis 3 at step 5 these are 8, 2, 10 and −5.
                AxisStatusSnapshot.CmdPos[a].store(step + a);
                AxisStatusSnapshot.FeedPos[a].store(step - a);
                AxisStatusSnapshot.CmdSpeed[a].store(step * 2);
                AxisStatusSnapshot.FeedSpeed[a].store(-step);
            }
        }
        grid->RefreshStatus();
        QApplication::processEvents();  // the repaint of what changed
    }
    state.counters["viewport_paints"] = double(counter.paints);
    state.counters["refresh_per_period"] =
        benchmark::Counter(double(state.iterations()) * PeriodNs * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GridAllChanged(benchmark::State& state) { gridBench(state, true); }
void BM_GridUnchanged(benchmark::State& state) { gridBench(state, false); }

void BM_MotionIoUnchanged(benchmark::State& state) {
    Windows w;
    if (!w.make()) {
        state.SkipWithError("64 simulated PCI axes are not available");
        return;
    }
    // Slot 1 of the container is taken to be the motion I/O monitor.
    auto* io = static_cast<TMotStatus_MotionIO*>(w.main->DockedMotionStatusForm->Monitor(1));
    io->RefreshStatus();
    const long paints = SkinPaintCount();
    for (auto _ : state)
        io->RefreshStatus();
    state.counters["led_paints"] = double(SkinPaintCount() - paints);
    state.counters["refresh_per_period"] =
        benchmark::Counter(double(state.iterations()) * PeriodNs * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_View3DUpdate(benchmark::State& state) {
    Windows w;
    if (!w.make()) {
        state.SkipWithError("64 simulated PCI axes are not available");
        return;
    }
    w.main->DockedMotionStatusForm->SwitchMonitor(0);
    auto* view = static_cast<TMotStatus3DForm*>(w.main->DockedMotionStatusForm->Monitor(0));
    view->SetTimerEnabled(false);
    // Handles the events left by the monitor switch before the path is set up.
    QApplication::processEvents();
    // The path holds 2000 points; the 2000 untimed steps below fill it, so each timed update works
    // on a full path.
    SetMaxElem(2000);
    view->mnTaceViewMenuClick(0);  // path on
    double t = 0;
    // Each step advances t by 0.01 and moves axes 0–2 along a helix: a circle of radius 10000 in
    // the first two, and the third rising 1000 per unit of t, 10 per step.
    auto step = [&] {
        t += 0.01;
        AxisStatusSnapshot.CmdPos[0].store(10000 * std::cos(t));
        AxisStatusSnapshot.CmdPos[1].store(10000 * std::sin(t));
        AxisStatusSnapshot.CmdPos[2].store(1000 * t);
        view->UpdateView();
    };
    for (int i = 0; i < 2000; ++i)
        step();
    for (auto _ : state) {
        step();
        // repaint() paints synchronously, so drawing the scene counts inside the timed region.
        view->pnl3DEmulator->repaint();
    }
    state.counters["update_per_period"] = benchmark::Counter(double(state.iterations()) * 16e-3,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_IdleRefresh);
BENCHMARK(BM_View3DUpdate);
BENCHMARK(BM_GridAllChanged);
BENCHMARK(BM_GridUnchanged);
BENCHMARK(BM_MotionIoUnchanged);
// Runs exactly once: its single iteration is the whole 2 s measurement.
BENCHMARK(BM_GuiLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Set before QApplication is constructed so Qt picks the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
