// The motion pages' repeat workers, as CPU time over wall time across 2 s
// (medians of three runs):
// (a) the point-to-point page open, its worker waiting for a run: the
// process as a whole (cpu_per_wall) at most 0.01, the threads other than the
// GUI thread (off_gui_cpu_per_wall; the worker blocks on its start event)
// at most 0.01 too. Most of what an open page costs is the GUI thread waking
// for its two axis selectors' 55 ms run checks: (a0), a shown widget whose
// only activity is two 55 ms timers, is that floor. On a quiet 8-core VM the
// page read 0.004 to 0.005 and the floor 0.0015 to 0.003; at a load of 8 to
// 15 the wake-ups alone cost 0.005 to 0.015 and the page 0.006 to 0.020, so
// read this one on a quiet machine;
// (b) the worker polling a 1 s move on the simulated PCI SDK: target at most
// 0.05; (c) the linear interpolation page's repeat pass waiting for map 0 on
// the simulated PCI SDK: target at most 0.05; (d) the circular interpolation
// page's repeat pass waiting for map 1: target at most 0.05; (e) the helical
// page's repeat pass waiting for its four axes: target at most 0.05; (f) the
// spline page's repeat pass waiting for map 3: target at most 0.05.
#include "AxesSelForm.h"
#include "AxisStatusSnapshot.h"
#include "CircularInterpolationForm.h"
#include "HelicalInterpolationForm.h"
#include "LinearInterpolationForm.h"
#include "MsgBox.h"
#include "P2PForm.h"
#include "PageSections.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SplineInterpolationForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <ctime>
#include <memory>

namespace {

double cpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

bool bindPci() {
    if (!RecreateDeviceLib(1))
        return false;
    DevicePlatform.store(0);
    int axes = 0;
    CPmxLib::mmAdvGetNumAvailAxes(&axes);
    AxisCount.store(axes);
    LibraryLoaded.store(1);
    AxesPresent.store(1);
    for (int a = 0; a < axes; ++a) {
        AxisStatusSnapshot.Ready[a].store(1);
        CKrxLibBase::cmGnServoOn_Set(a, 1);
    }
    return true;
}

struct Shares {
    double process = 0;  // CPU of the whole process over wall
    double offGui = 0;   // of the threads other than the GUI thread
};

// CPU over wall while the GUI thread runs its event loop for two seconds.
Shares sharesOverTwoSeconds() {
    const double cpu0 = cpuSeconds();
    const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = double(wall.nsecsElapsed()) * 1e-9;
    const double cpu = cpuSeconds() - cpu0;
    const double gui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0;
    return {cpu / seconds, (cpu - gui) / seconds};
}

// Runs the state's measurements and reports the shares of the last.
void reportShares(benchmark::State& state) {
    Shares shares;
    for (auto _ : state)
        shares = sharesOverTwoSeconds();
    state.counters["cpu_per_wall"] = shares.process;
    state.counters["off_gui_cpu_per_wall"] = shares.offGui;
}

// Opens a page on the bound PCI SDK with its work data reset, lets start set
// it going (true when it started a move to stop afterwards) and measures it.
template <class Page, class Start>
void measurePage(benchmark::State& state, void (*resetWorkData)(), std::unique_ptr<WorkPage> (*make)(QWidget*),
                 Start start) {
    if (!bindPci()) {
        state.SkipWithError("the PCI SDK is not available");
        return;
    }
    resetWorkData();
    std::unique_ptr<Page> page(static_cast<Page*>(make(nullptr).release()));
    page->show();
    const bool moving = start(*page);
    reportShares(state);
    if (moving)
        page->StopMove(1);
    page->OnClose();
    page.reset();
    ReleaseDeviceLibs();
}

void BM_PageOpenWorkerWaiting(benchmark::State& state) {
    measurePage<TP2PForm>(state, ResetP2PWorkData, MakeP2PPage, [](TP2PForm&) { return false; });
}

// (a0): a shown widget whose only activity is two 55 ms timers started
// apart, as the open page's two axis selectors run their checks.
void BM_WidgetWithTwo55msTimers(benchmark::State& state) {
    QWidget widget;
    widget.resize(388, 614);
    widget.show();
    QTimer checks[2];
    for (QTimer& check : checks) {
        check.setInterval(55);
        QObject::connect(&check, &QTimer::timeout, [] {});
    }
    checks[0].start();
    QEventLoop apart;
    QTimer::singleShot(27, &apart, &QEventLoop::quit);
    apart.exec();
    checks[1].start();
    reportShares(state);
}

void BM_WorkerPollingAOneSecondMove(benchmark::State& state) {
    measurePage<TP2PForm>(state, ResetP2PWorkData, MakeP2PPage, [](TP2PForm& page) {
        // 5000 pulses at half of 10000 PPS: about a second per pass.
        page.csedtP2P_Pos1->SetValue(5000);
        page.chkP2P_AutoRestart->setChecked(true);
        page.csedtP2P_AutoRestartInterval->SetValue(0.1);
        page.OnMoveModeSetClick(page.smnBtnMode1);
        page.StartMove(1);
        return true;
    });
}

void BM_LinearRepeatPassWaitingForMapZero(benchmark::State& state) {
    measurePage<TLinearInterpolationForm>(
        state, ResetLinearInterpolationWorkData, MakeLinearInterpolationPage, [](TLinearInterpolationForm& page) {
            page.Sel->SetAxisSelected(0, 1);
            page.Sel->SetAxisSelected(1, 1);
            // 5000 pulses at half of 10000 PPS: about a second per pass, polled on the worker.
            page.csedtIxLinear_Pos1->SetValue(5000);
            page.chkIxLinear_AutoRestart->setChecked(true);
            page.csedtIxLinear_AutoRestartInterval->SetValue(0.1);
            page.OnMoveModeSetClick(page.smnBtnMode1);
            page.StartMove(1);
            return true;
        });
}

void BM_CircularRepeatPassWaitingForMapOne(benchmark::State& state) {
    measurePage<TCircularInterpolationForm>(
        state, ResetCircularInterpolationWorkData, MakeCircularInterpolationPage, [](TCircularInterpolationForm& page) {
            // A full circle of radius 1414 at half of 10000 PPS: about two seconds per pass.
            page.chkIxArc_AutoRestart->setChecked(true);
            page.csedtIxArc_AutoRestartInterval->SetValue(0.1);
            page.OnMoveModeSetClick(page.smnBtnMode1);
            page.StartMove(1);
            return true;
        });
}

void BM_HelicalRepeatPassWaitingForItsAxes(benchmark::State& state) {
    measurePage<THelicalInterpolationForm>(
        state, ResetHelicalInterpolationWorkData, MakeHelicalInterpolationPage, [](THelicalInterpolationForm& page) {
            page.SetLanguage(1);
            // One circle of radius 141421 at 50000 PPS: about eighteen seconds per pass.
            page.chkHelical_AutoRestart->setChecked(true);
            page.csedtHel_AutoRestartInterval->SetValue(0.1);
            page.OnMoveModeSetClick(page.smnBtnMode1);
            page.StartMove(1);
            return true;
        });
}

void BM_SplineRepeatPassWaitingForMapThree(benchmark::State& state) {
    measurePage<TSplineInterpolationForm>(
        state, ResetSplineInterpolationWorkData, MakeSplineInterpolationPage, [](TSplineInterpolationForm& page) {
            page.chkIxSpline_AutoRestart->setChecked(true);
            page.csedtIxSpline_AutoRestartInterval->SetValue(0.1);
            page.OnMoveModeSetClick(page.smnBtnMode1);
            page.StartSplineMove(1);
            // The PCI SDK runs no spline: a long line keeps the page's map 3 busy.
            // The start call returns at once; the line call would wait for its end.
            const double line[2] = {1e8, 1e8};
            CKrxLibBase::cmIxLineStart(3, line);
            return true;
        });
}

// Three runs of one two-second measurement each; their medians are the figures.
void twoSecondRuns(benchmark::internal::Benchmark* b) {
    b->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kSecond);
}

BENCHMARK(BM_PageOpenWorkerWaiting)->Apply(twoSecondRuns);
BENCHMARK(BM_WidgetWithTwo55msTimers)->Apply(twoSecondRuns);
BENCHMARK(BM_WorkerPollingAOneSecondMove)->Apply(twoSecondRuns);
BENCHMARK(BM_LinearRepeatPassWaitingForMapZero)->Apply(twoSecondRuns);
BENCHMARK(BM_CircularRepeatPassWaitingForMapOne)->Apply(twoSecondRuns);
BENCHMARK(BM_HelicalRepeatPassWaitingForItsAxes)->Apply(twoSecondRuns);
BENCHMARK(BM_SplineRepeatPassWaitingForMapThree)->Apply(twoSecondRuns);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CreateMsgBox();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DeleteMsgBox();
    return 0;
}
