// The speed graph, offscreen: (a) four graphs of 370 x 270 holding 8 traces
// of 10,000 points, one point appended to every trace and the four graphs
// rendered into an image per frame, as a share of the 33.3 ms of 30 frames
// per second (target at most 1.0), beside the same with the traces drawn
// undecimated; (b) one sampling pass over four channels on the simulated PCI
// SDK as a share of the sampler's 1 ms wait. Medians.
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QuenGraph.h"
#include "SelLib.h"
#include "SpeedSampler.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

void frames(benchmark::State& state, bool undecimated) {
    std::array<std::unique_ptr<TQuenGraph>, 4> graphs;
    std::array<double, 4> x{};
    for (auto& g : graphs) {
        g = std::make_unique<TQuenGraph>(nullptr);
        g->resize(370, 270);
        g->Undecimated = undecimated;
        g->SetXAxisRange(0, 0, 20000, 1);
        g->setYAxisRangeMax(11000);
        g->setYAxisRangeMin(-11000);
    }
    for (int i = 0; i < 10000; ++i)
        for (int k = 0; k < 4; ++k)
            for (int plot = 0; plot < 2; ++plot) {
                const double xv = i * 2.0;
                const double y = 10000 * std::sin(i * 0.01 + plot);
                graphs[k]->PlotChart(plot, &xv, &y, 1);
                x[k] = xv;
            }
    QImage image(370 * 2, 270 * 2, QImage::Format_RGB32);
    for (auto _ : state) {
        for (int k = 0; k < 4; ++k) {
            x[k] += 2;
            for (int plot = 0; plot < 2; ++plot) {
                const double y = 10000 * std::sin(x[k] * 0.005 + plot);
                graphs[k]->PlotChart(plot, &x[k], &y, 1);
            }
        }
        QPainter p(&image);
        for (int k = 0; k < 4; ++k)
            graphs[k]->render(&p, QPoint((k % 2) * 370, (k / 2) * 270));
    }
    state.counters["frame_per_budget"] = benchmark::Counter(double(state.iterations()) * (1.0 / 30),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FourGraphsDecimated(benchmark::State& state) { frames(state, false); }
void BM_FourGraphsUndecimated(benchmark::State& state) { frames(state, true); }

void BM_SamplePassPci(benchmark::State& state) {
    setenv("AXIORA_SIM_PCI_AXES", "8", 1);
    DevicePlatform = 0;
    if (!RecreateDeviceLib(1)) {
        state.SkipWithError("the simulated PCI SDK is not available");
        return;
    }
    AxisCount = 8;
    {
        SpeedSampler sampler;
        sampler.SamplingEnabled = true;
        for (int c = 0; c < 4; ++c) {
            sampler.Enabled[c] = true;
            sampler.Flow[c] = true;
        }
        std::vector<SpeedSampler::Point> points;
        for (auto _ : state) {
            sampler.SamplePass();
            if (state.iterations() % 64 == 0)
                for (int c = 0; c < 4; ++c)
                    sampler.TakePoints(c, points);
        }
        state.counters["pass_per_wait"] = benchmark::Counter(double(state.iterations()) * 1e-3,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    AxisCount = 0;
    ReleaseDeviceLibs();
}

} // namespace

BENCHMARK(BM_FourGraphsDecimated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FourGraphsUndecimated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SamplePassPci);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
