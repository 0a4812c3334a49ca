// The speed graph: its plot widget, the sampler stepped on the simulated
// devices' virtual clock, and the window's lists, ranges and thread.
#include "QuenGraph.h"
#include "SpeedGraphForm.h"
#include "StatusFixture.h"

#include <QCheckBox>
#include <QComboBox>

#include <chrono>
#include <thread>

namespace {
using namespace statustest;

// Collects one plot's x coordinates in stored order, for comparison with one expected vector.
std::vector<double> xs(const TQuenGraph* g, int plot) {
    std::vector<double> v;
    for (const auto& p : g->points(plot))
        v.push_back(p.x);
    return v;
}

TEST(QuenGraphTest, KeepsTheNewestPointsAndScrollsOn) {
    TQuenGraph g(nullptr);
    g.SetXAxisRange(0, 0.0, 1000.0, 1);
    // Point i sits at x = 2i; past MaxPoints the oldest points go, so of MaxPoints + 10 points x 0
    // to 18 are dropped and the front is x 20.
    for (int i = 0; i < int(TQuenGraph::MaxPoints) + 10; ++i) {
        const double x = i * 2.0;
        const double y = i % 7;
        g.PlotChart(0, &x, &y, 1);
    }
    EXPECT_EQ(g.points(0).size(), TQuenGraph::MaxPoints);
    EXPECT_EQ(g.points(0).front().x, 20.0);
    // The x range scrolls with the newest point, keeping the width of 1000 set above.
    EXPECT_EQ(g.XAxisRangeMax(), (TQuenGraph::MaxPoints + 9) * 2.0);
    EXPECT_EQ(g.XAxisRangeMax() - g.XAxisRangeMin(), 1000.0);
    g.setYAxisRangeMax(11000);
    g.setYAxisRangeMin(-g.YAxisRangeMax());
    EXPECT_EQ(g.YAxisRangeMin(), -11000.0);
    // DeletePlot with -1 empties plot 0 too.
    g.DeletePlot(-1);
    EXPECT_TRUE(g.points(0).empty());
    // Indices below zero, equal to Plots or far above give an empty list.
    for (int none : {-1, TQuenGraph::Plots, 1000})
        EXPECT_TRUE(g.points(none).empty()) << none;
    int clicks = 0;
    // The widget calls this callback once per left double click.
    g.onDblClick = [&] { ++clicks; };
    QTest::mouseDClick(&g, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(QuenGraphTest, ARenderWithPointsDiffersFromAnEmptyOne) {
    TQuenGraph g(nullptr);
    g.resize(370, 270);
    g.SetXAxisRange(0, 0.0, 100.0, 1);
    const QImage empty = g.grab().toImage();
    for (int i = 0; i < 60; ++i) {
        // From i = 31 on, x drops by 10: i = 30 plots at 60, i = 31 at 52, so the series goes back
        // in x.
        const double x = i * 2.0 - (i > 30 ? 10 : 0);  // runs back once
        const double y = (i % 5) * 200.0;
        g.PlotChart(1, &x, &y, 1);
    }
    EXPECT_NE(g.grab().toImage(), empty);
}

// Binds four simulated PCI axes before each test; make turns the sampling thread off so each pass
// is driven by hand.
class SpeedTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        bindPci(4);
    }
    void make() {
        form = std::make_unique<TSpeedGraphForm>(nullptr);
        form->RunSamplingThread = false;
    }
    // Only channel 0 on, its axis 0.
    void onlyChannel0() {
        for (int c = 1; c < 4; ++c)
            form->ChkEnableCh[c]->setChecked(false);
    }
    // Each round samples once, then moves the PCI clock on by 1 ms so the next pass sees a new
    // device state; TakeSamples hands everything sampled to the graphs at once.
    void pass(int n = 1) {
        for (int i = 0; i < n; ++i) {
            form->Sampler.SamplePass();
            pmxsimAdvance(0.001);
        }
        form->TakeSamples();
    }
    TQuenGraph* graph(int c) { return form->QuenGraph[c]; }
    std::unique_ptr<TSpeedGraphForm> form;
};

TEST_F(SpeedTest, MovingAxisPlotsThenTrailsAndPullsBack) {
    make();
    form->show();
    onlyChannel0();
    pass(3);
    EXPECT_TRUE(graph(0)->points(0).empty());  // idle: nothing
    CKrxLibBase::cmGnServoOn_Set(0, 1);
    ASSERT_EQ(CKrxLibBase::cmSxVMoveStart(0, 1), 0);
    // A hundred moving passes plot x 0 to 198, a step of 2 per pass.
    pass(100);
    CKrxLibBase::cmSxStopEmg(0);
    // After the stop, ten trail passes plot x 200 to 218 and the eleventh adds none, giving 110
    // points.
    pass(11);
    std::vector<double> expected;
    for (int i = 0; i < 110; ++i)
        expected.push_back(i * 2.0);
    EXPECT_EQ(xs(graph(0), 0), expected);
    EXPECT_EQ(xs(graph(0), 1), expected);
    // ChannelX, the next x to plot, stands at 210, below the last plotted 218, and the restarted
    // move below plots there.
    EXPECT_EQ(form->Sampler.ChannelX(0), 210u);
    pass(2);
    EXPECT_EQ(graph(0)->points(0).size(), 110u);
    ASSERT_EQ(CKrxLibBase::cmSxVMoveStart(0, 1), 0);
    pass(1);
    EXPECT_EQ(graph(0)->points(0).back().x, 210.0);
}

TEST_F(SpeedTest, FlowPlotsEveryPass) {
    make();
    form->show();
    onlyChannel0();
    // With Flow (ChkContCh) the channel plots on every pass even while its axis stands.
    form->ChkContCh[0]->setChecked(true);
    pass(5);
    EXPECT_EQ(xs(graph(0), 0), (std::vector<double>{0, 2, 4, 6, 8}));
    // A channel whose axis does not exist plots 0 with Flow.
    form->ChkEnableCh[3]->setChecked(true);
    form->ChkContCh[3]->setChecked(true);
    // No combo selection and axis 40, beyond the four bound axes, still plot under Flow, with y 0.
    form->CmbCh[3]->setCurrentIndex(-1);
    form->Sampler.ChannelAxis[3].store(40);
    pass(2);
    ASSERT_EQ(graph(3)->points(0).size(), 2u);
    EXPECT_EQ(graph(3)->points(0).back().y, 0.0);
}

TEST_F(SpeedTest, NegativeDirectionOnPciAndAsReadOnRtex) {
    make();
    form->show();
    onlyChannel0();
    CKrxLibBase::cmGnServoOn_Set(0, 1);
    ASSERT_EQ(CKrxLibBase::cmSxVMoveStart(0, 0), 0);  // 0: towards minus
    pass(50);
    ASSERT_FALSE(graph(0)->points(0).empty());
    EXPECT_LT(graph(0)->points(0).back().y, 0);
    EXPECT_LT(graph(1 - 1)->points(1).back().y, 0);
    form->close();

    // The next show picks up the RTEX bind made while the form was closed.
    bindRtex();
    form->show();
    onlyChannel0();
    CCxLib::xGnSetServoOn(0, 1);
    ASSERT_EQ(CCxLib::xSxVMoveStart(0, 0), 0);
    // The RTEX board has its own clock, stepped 10 ms per pass, so pass() is not used here.
    for (int i = 0; i < 20; ++i) {
        form->Sampler.SamplePass();
        axSimBoardAdvance(0, 0.01);
    }
    // A last pass without a clock step samples the same board state that xStGetSpeed reads next,
    // which the exact equality needs.
    form->Sampler.SamplePass();
    form->TakeSamples();
    double read = 0;
    CCxLib::xStGetSpeed(0, 0, &read);
    ASSERT_FALSE(graph(0)->points(0).empty());
    EXPECT_EQ(graph(0)->points(0).back().y, read);
}

// The networked SDK's feedback speed (source 1) reads 0.0: the feedback plot
// shows what the library reports, beside the command speed.
TEST_F(SpeedTest, NetworkedFeedbackPlotsWhatTheLibraryReports) {
    bindNwio(4);
    nwdoubleSetCallOutput("nwmStSpeed_Get(0,0,ptr)", 0, 1234.0);
    nwdoubleSetCallOutput("nwmStSpeed_Get(0,1,ptr)", 0, 0.0);
    make();
    form->show();
    onlyChannel0();
    form->ChkContCh[0]->setChecked(true);
    pass(2);
    ASSERT_EQ(graph(0)->points(0).size(), 2u);
    ASSERT_EQ(graph(0)->points(1).size(), 2u);
    EXPECT_EQ(graph(0)->points(0).back().y, 1234.0);
    EXPECT_EQ(graph(0)->points(1).back().y, 0.0);
}

TEST_F(SpeedTest, DoubleClickFitsTheWorkSpeed) {
    make();
    // With 10000 in the speed pattern, FitY gives plus and minus 11000.
    ASSERT_EQ(CKrxLibBase::cmCfgSpeedPattern_Set(0, 0, 10000, 50000, 50000), 0);
    form->show();
    form->FitY(0);
    EXPECT_EQ(graph(0)->YAxisRangeMax(), 11000.0);
    EXPECT_EQ(graph(0)->YAxisRangeMin(), -11000.0);
    ASSERT_EQ(CKrxLibBase::cmCfgSpeedPattern_Set(0, 0, 500, 50000, 50000), 0);
    // With the pattern read failing, the double click keeps 11000 rather than fitting 500.
    pmxsimFailNext("pmxCfgGetSpeedPattern", -1);
    graph(0)->onDblClick();
    EXPECT_EQ(graph(0)->YAxisRangeMax(), 11000.0);
}

TEST_F(SpeedTest, ResetKeepsTheWidthAndStartsAtZero) {
    make();
    form->show();
    onlyChannel0();
    form->ChkContCh[0]->setChecked(true);
    pass(3);
    graph(0)->SetXAxisRange(0, 4000, 5000, 1);
    // Reset starts the range at 0 with the same width of 1000 it had at 4000..5000.
    form->BtnRstClick(0);
    EXPECT_EQ(graph(0)->XAxisRangeMin(), 0.0);
    EXPECT_EQ(graph(0)->XAxisRangeMax(), 1000.0);
    EXPECT_TRUE(graph(0)->points(0).empty());
    pass(1);
    EXPECT_EQ(xs(graph(0), 0), (std::vector<double>{0}));
}

TEST_F(SpeedTest, ResetAtTheEndOfTheTrailDoesNotWrap) {
    make();
    form->show();
    onlyChannel0();
    CKrxLibBase::cmGnServoOn_Set(0, 1);
    ASSERT_EQ(CKrxLibBase::cmSxVMoveStart(0, 1), 0);
    pass(3);
    CKrxLibBase::cmSxStopEmg(0);
    pass(10);
    // Three moving and ten stopped passes leave the channel at the end of its ten-pass trail.
    EXPECT_EQ(form->Sampler.TrailCount(0), 10);
    form->BtnRstClick(0);
    pass(1);
    EXPECT_EQ(form->Sampler.ChannelX(0), 0u);
    EXPECT_EQ(form->Sampler.SampleState(0), 0);
}

TEST_F(SpeedTest, CreationSelectsByAxisCount) {
    struct Case {
        int axes;
        std::array<int, 4> items;
        std::array<bool, 4> enabled;
    } cases[] = {{3, {0, 1, 2, -1}, {true, true, true, false}},
                 {2, {0, 1, -1, -1}, {true, true, false, false}},
                 {1, {-1, -1, -1, -1}, {true, true, true, true}},
                 {8, {0, 1, 2, 3}, {true, true, true, true}}};
    for (const Case& c : cases) {
        // Stored before make, since creation fills the combos from it.
        AxisCount.store(c.axes);
        make();
        for (int ch = 0; ch < 4; ++ch) {
            EXPECT_EQ(form->CmbCh[ch]->currentIndex(), c.items[ch]) << c.axes << " " << ch;
            EXPECT_EQ(form->ChkEnableCh[ch]->isChecked(), c.enabled[ch]) << c.axes << " " << ch;
            EXPECT_EQ(form->CmbSrcCh[ch]->currentText().toStdString(), "Command");
            EXPECT_EQ(form->CmbCh[ch]->count(), c.axes);
        }
    }
}

TEST_F(SpeedTest, ShowFollowsALaterBind) {
    GetSelLib()->Clear();
    DevicePlatform.store(PlatformNwio);
    AxisCount.store(0);
    make();
    EXPECT_FALSE(form->Sampler.SamplingEnabled.load());
    EXPECT_EQ(form->CmbCh[0]->count(), 0);
    // Binding eight PCI axes before show refills the combos and turns sampling on.
    bindPci(8);
    form->show();
    EXPECT_TRUE(form->Sampler.SamplingEnabled.load());
    ASSERT_EQ(form->CmbCh[2]->count(), 8);
    EXPECT_EQ(form->CmbCh[2]->itemText(7).toStdString(), "Axis 7");
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(form->CmbCh[c]->currentIndex(), c);
        EXPECT_EQ(form->CmbSrcCh[c]->currentText().toStdString(), "All");
        EXPECT_EQ(graph(c)->XAxisRangeMax(), 1000.0);
    }
    form->ChkContCh[1]->setChecked(true);
    pass(1);
    EXPECT_EQ(graph(1)->points(0).size(), 1u);
    // A later show clears the graphs and selects the channel's own axis again.
    form->CmbCh[1]->setCurrentIndex(5);
    // Channel 1 is moved to axis 5 and source index 0 so the later show has a choice to undo.
    form->CmbChChange(1);
    form->CmbSrcCh[1]->setCurrentIndex(0);
    form->CmbSrcChange(1);
    form->close();
    // With two axes the show gives channel 3 no axis and channel 1 axis 1 with source value 2.
    bindPci(2);
    form->show();
    EXPECT_TRUE(graph(1)->points(0).empty());
    EXPECT_EQ(form->CmbCh[1]->currentIndex(), 1);
    EXPECT_EQ(form->CmbCh[3]->currentIndex(), -1);
    EXPECT_EQ(form->Sampler.ChannelAxis[1].load(), 1);
    EXPECT_EQ(form->Sampler.ChannelSource[1].load(), 2);
}

TEST_F(SpeedTest, CloseAndDestructionJoinTheThread) {
    make();
    form->RunSamplingThread = true;
    form->show();
    ASSERT_TRUE(form->Sampler.Running());
    // Waits up to 400 times 5 ms for three passes of the real thread.
    for (int i = 0; i < 400 && form->Sampler.Passes() < 3; ++i)
        QTest::qWait(5);
    EXPECT_GE(form->Sampler.Passes(), 3u);
    form->close();
    EXPECT_FALSE(form->Sampler.Running());
    const unsigned long passes = form->Sampler.Passes();
    // A closed form's pass count must hold still over 5 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(form->Sampler.Passes(), passes);
    // Showing again restarts the thread, so the reset below destroys the form with it running.
    form->show();
    ASSERT_TRUE(form->Sampler.Running());
    form.reset();  // joins
}

} // namespace
