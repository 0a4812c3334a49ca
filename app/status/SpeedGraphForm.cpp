/*
 * Builds the velocity monitor window: a 2 by 2 grid of channels, each with a graph and controls
 * for enable, flow, reset, source and axis. The controls write straight into the SpeedSampler's
 * atomics, the sampler's thread collects points, and a 30 ms GUI timer moves those points into the
 * graphs through TakeSamples. FormCreate fills the axis lists for the current AxisCount. Every
 * non-spontaneous show runs FormShow, which rebuilds the lists if AxisCount changed, resets every
 * channel and starts sampling. Closing stops the thread and the timer and then drains the last
 * points.
 */
#include "SpeedGraphForm.h"

#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <vector>

TSpeedGraphForm::TSpeedGraphForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("TSpeedGraphForm"));
    setWindowTitle(QStringLiteral("Velocity Monitor"));
    setFixedSize(784, 648);
    for (int c = 0; c < Channels; ++c) {
        // Columns are 386 px apart and rows 318 px apart: channel 3 sits at (398, 328), with its
        // graph 30 px lower, under the control row.
        const int x = 12 + (c % 2) * 386;
        const int y = 10 + (c / 2) * 318;
        auto* graph = new TQuenGraph(this);
        graph->setObjectName(QStringLiteral("QuenGraph%1").arg(c + 1));
        graph->setGeometry(x, y + 30, 370, 270);
        // Double-clicking a graph refits its Y range to the channel axis's work speed.
        graph->onDblClick = [this, c] { FitY(c); };
        QuenGraph[static_cast<size_t>(c)] = graph;

        auto* enable = new QCheckBox(QStringLiteral("Enable"), this);
        enable->setObjectName(QStringLiteral("ChkEnableCh%1").arg(c));
        enable->setGeometry(x, y, 64, 24);
        auto* flow = new QCheckBox(QStringLiteral("Flow"), this);
        flow->setObjectName(QStringLiteral("ChkContCh%1").arg(c));
        flow->setGeometry(x + 66, y, 54, 24);
        auto* reset = new QPushButton(QStringLiteral("Reset"), this);
        reset->setObjectName(QStringLiteral("BtnRstCh%1").arg(c));
        reset->setGeometry(x + 122, y, 56, 24);
        auto* source = new QComboBox(this);
        source->setObjectName(QStringLiteral("CmbSrcCh%1").arg(c));
        source->setGeometry(x + 182, y, 90, 24);
        auto* axis = new QComboBox(this);
        axis->setObjectName(QStringLiteral("CmbCh%1").arg(c));
        axis->setGeometry(x + 276, y, 94, 24);
        ChkEnableCh[static_cast<size_t>(c)] = enable;
        ChkContCh[static_cast<size_t>(c)] = flow;
        BtnRstCh[static_cast<size_t>(c)] = reset;
        CmbSrcCh[static_cast<size_t>(c)] = source;
        CmbCh[static_cast<size_t>(c)] = axis;
        // The sampler reads its switches as atomics on its own thread.
        connect(enable, &QCheckBox::toggled, this, [this, c](bool on) { Sampler.Enabled[c].store(on); });
        connect(flow, &QCheckBox::toggled, this, [this, c](bool on) { Sampler.Flow[c].store(on); });
        connect(reset, &QPushButton::clicked, this, [this, c] { BtnRstClick(c); });
        connect(source, &QComboBox::activated, this, [this, c] { CmbSrcChange(c); });
        connect(axis, &QComboBox::activated, this, [this, c] { CmbChChange(c); });
    }
    // The timer is only created here; FormShow is what starts it.
    tmrTakeSamples = new QTimer(this);
    tmrTakeSamples->setInterval(30);
    connect(tmrTakeSamples, &QTimer::timeout, this, [this] { TakeSamples(); });
    // FormCreate runs last because it reaches every channel's combos and checkboxes, which must
    // already exist.
    FormCreate();
}

TSpeedGraphForm::~TSpeedGraphForm() {
    tmrTakeSamples->stop();
    Sampler.Stop();
}

void TSpeedGraphForm::FormCreate() {
    // AxisCount is read once, so the whole rebuild uses one count. The count is also remembered,
    // so FormShow can tell when a bind has changed it.
    const int axes = AxisCount.load();
    listedAxes_ = axes;
    for (int c = 0; c < Channels; ++c) {
        QComboBox* source = CmbSrcCh[static_cast<size_t>(c)];
        // The source list is filled only the first time; later rebuilds keep it and clear only the
        // axis lists.
        if (source->count() == 0) {
            source->addItems({QStringLiteral("Command"), QStringLiteral("Feedback"), QStringLiteral("All")});
            source->setCurrentIndex(0);
        }
        CmbCh[static_cast<size_t>(c)]->clear();
    }
    // With no axes, sampling stays off and the axis lists stay empty, which also makes FitY return
    // without touching the graphs.
    Sampler.SamplingEnabled.store(axes > 0);
    if (axes <= 0)
        return;
    for (int c = 0; c < Channels; ++c) {
        QComboBox* axis = CmbCh[static_cast<size_t>(c)];
        // At most 64 entries are listed, whatever AxisCount says.
        for (int a = 0; a < axes && a < 64; ++a)
            axis->addItem(QStringLiteral("Axis %1").arg(a));
        ChkEnableCh[static_cast<size_t>(c)]->setChecked(true);
        Sampler.Enabled[c].store(true);
    }
    // With a single axis, no axis list shows a selection, even though every channel was just
    // enabled.
    if (axes == 1) {
        for (QComboBox* axis : CmbCh)
            axis->setCurrentIndex(-1);
        return;
    }
    // Otherwise channel c shows axis c. Channels past the count (channels 2 and 3 with 2 axes) get
    // no selection and are unchecked, and through the toggled connection that unchecking also
    // clears their Enabled switch.
    for (int c = 0; c < Channels; ++c) {
        const bool present = c < axes;
        CmbCh[static_cast<size_t>(c)]->setCurrentIndex(present ? c : -1);
        if (!present)
            ChkEnableCh[static_cast<size_t>(c)]->setChecked(false);
    }
}

void TSpeedGraphForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Spontaneous shows, such as restoring from minimised, come from the window system; only shows
    // caused by the program reset the channels.
    if (!e->spontaneous())
        FormShow();
}

void TSpeedGraphForm::FormShow() {
    // A bind since the last show may have changed the axes.
    if (AxisCount.load() != listedAxes_)
        FormCreate();
    const int axes = AxisCount.load();
    // The thread is stopped first, so the axes, sources and resets below are set while no pass is
    // running.
    Sampler.Stop();
    for (int c = 0; c < Channels; ++c) {
        Sampler.ChannelAxis[c].store(c);
        Sampler.ChannelSource[c].store(2);
        Sampler.ResetChannel(c);
        // setCurrentIndex does not emit activated, which is why the sampler's axis and source are
        // stored directly above.
        CmbCh[static_cast<size_t>(c)]->setCurrentIndex(c < axes ? c : -1);
        CmbSrcCh[static_cast<size_t>(c)]->setCurrentIndex(2);
        TQuenGraph* graph = QuenGraph[static_cast<size_t>(c)];
        graph->DeletePlot(-1);
        graph->SetXAxisRange(0, 0.0, 1000.0, 1);
        graph->SetChartPause(0);
    }
    // FitY runs only after every channel's axis has been stored, because it reads that axis.
    for (int c = 0; c < Channels; ++c)
        FitY(c);
    // When RunSamplingThread is false, no thread starts, but the timer still drains whatever
    // points the passes produce.
    if (RunSamplingThread)
        Sampler.Start();
    tmrTakeSamples->start();
}

void TSpeedGraphForm::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TSpeedGraphForm::FormClose() {
    Sampler.Stop();
    tmrTakeSamples->stop();
    // A final drain plots the points collected before the thread stopped.
    TakeSamples();
}

void TSpeedGraphForm::FitY(int c) {
    if (c < 0 || c >= Channels || !Sampler.SamplingEnabled.load())
        return;
    const int axis = Sampler.ChannelAxis[c].load();
    int mode = 0;
    double work = 0, acc = 0, dec = 0, ini = 0, end = 0;
    int rc = -1;
    // The speed pattern comes from the bound platform's library; any non-zero return leaves the
    // graph's range as it was.
    switch (DevicePlatform.load()) {
    case PlatformRtex: rc = CCxLib::xCfgGetSpeedPattern(axis, &mode, &work, &acc, &dec, &ini, &end); break;
    case PlatformMechatrolink: rc = CCcLib::cCfgGetSpeedPattern(axis, &mode, &work, &acc, &dec, &ini, &end); break;
    default: rc = CKrxLibBase::cmCfgSpeedPattern_Get(axis, &mode, &work, &acc, &dec); break;
    }
    if (rc != 0)
        return;
    TQuenGraph* graph = QuenGraph[static_cast<size_t>(c)];
    // Y spans plus and minus 110% of the work speed: a work speed of 5000 gives -5500 to 5500.
    graph->setYAxisRangeMax(work + work * 0.1);
    graph->setYAxisRangeMin(-graph->YAxisRangeMax());
    graph->SetChartPause(0);
}

void TSpeedGraphForm::BtnRstClick(int c) {
    if (c < 0 || c >= Channels)
        return;
    TQuenGraph* graph = QuenGraph[static_cast<size_t>(c)];
    graph->DeletePlot(-1);
    // The new range starts at 0 and is as wide as the current one, e.g. 200..1200 becomes 0..1000.
    graph->SetXAxisRange(0, 0.0, graph->XAxisRangeMax() - graph->XAxisRangeMin(), 1);
    graph->SetChartPause(0);
    // The sampler's reset bumps the generation, so the thread restarts this channel's abscissa at
    // 0 and discards points already waiting.
    Sampler.ResetChannel(c);
}

void TSpeedGraphForm::CmbSrcChange(int c) {
    if (c >= 0 && c < Channels)
        Sampler.ChannelSource[c].store(CmbSrcCh[static_cast<size_t>(c)]->currentIndex());
}

void TSpeedGraphForm::CmbChChange(int c) {
    if (c >= 0 && c < Channels)
        Sampler.ChannelAxis[c].store(CmbCh[static_cast<size_t>(c)]->currentIndex());
}

void TSpeedGraphForm::TakeSamples() {
    // One vector serves all four channels: TakePoints clears it and swaps in the channel's buffer,
    // so the sampler's lock is held only for the swap.
    std::vector<SpeedSampler::Point> points;
    for (int c = 0; c < Channels; ++c) {
        Sampler.TakePoints(c, points);
        if (points.empty())
            continue;
        TQuenGraph* graph = QuenGraph[static_cast<size_t>(c)];
        for (const SpeedSampler::Point& p : points)
            graph->PlotChart(p.plot, &p.x, &p.y, 1);
        graph->UpdatePlot();
    }
}
