// The circular interpolation page's sections: where they lie and the
// defaults per platform.
#include "CircularInterpolationForm.h"
#include "PageFixture.h"
#include "WorkPageRegistry.h"

using axtest::PageTest;

namespace {

// One platform's expected layout and defaults. The offsets are checked first, so the sentinel
// bytes written below land at known places.
struct CircularResetCase {
    const char* name;
    int platform;
    size_t commons;  // offset of the commons in the platform's block
    size_t axis1;    // offset of axis 1's speed record
    double endAngle0, x1Rec0, endAngle2, y1Rec2, velRatio, work, accel;
};

class CircularResetTest : public PageTest, public ::testing::WithParamInterface<CircularResetCase> {};

TEST_P(CircularResetTest, WritesTheDefaultsAndLeavesReservedBytes) {
    const CircularResetCase c = GetParam();
    // DevicePlatform selects the block the reset writes and the views the checks read.
    DevicePlatform.store(c.platform);
    const ByteView block = WorkDataBlock(c.platform);
    ASSERT_EQ(workdata::pageCommonOffset(c.platform) + circdata::Commons, c.commons);
    ASSERT_EQ(workdata::axisRecordOffset(c.platform, 1) + circdata::SpeedRecord, c.axis1);
    // Reserved bytes and, on PCI and NWIO, the end speed keep what they held.
    block.setF64(c.commons + 16, 7.25);
    block.setI32(c.commons + 244, 99);
    block.setF64(c.axis1 + circdata::EndSpeed, 9.5);
    block.setI32(c.axis1 + 4, 42);
    ResetCircularInterpolationWorkData();
    const ByteView cm = circdata::CommonsOf(c.platform);
    EXPECT_EQ(cm.f64(circdata::Rec0EndAngle), c.endAngle0);
    EXPECT_EQ(cm.f64(circdata::Rec0X1), c.x1Rec0);
    EXPECT_EQ(cm.f64(circdata::Rec2EndAngle), c.endAngle2);
    EXPECT_EQ(cm.f64(circdata::Rec2Y1), c.y1Rec2);
    EXPECT_EQ(cm.f64(circdata::VelRatio), c.velRatio);
    EXPECT_EQ(cm.i32(circdata::MapSpeedMode), 2);
    EXPECT_EQ(cm.i32(circdata::ArcAxisX), 0);
    EXPECT_EQ(cm.i32(circdata::ArcAxisYItem), 1);
    EXPECT_EQ(block.f64(c.commons + 16), 7.25);
    EXPECT_EQ(block.i32(c.commons + 244), 99);
    // Platforms 2 and 3 reset the end speed to 0. Platforms 0 and 1 keep the 9.5 written above.
    const bool board = c.platform >= 2;
    // Spot-checks the first, second and last axis records; every record gets the same speeds.
    for (int a : {0, 1, 63}) {
        const ByteView r = circdata::SpeedOf(c.platform, a);
        EXPECT_EQ(r.i32(circdata::SpeedMode), 2);
        EXPECT_EQ(r.f64(circdata::MaxPps), 655350.0);
        EXPECT_EQ(r.f64(circdata::IniSpeed), 0.0);
        EXPECT_EQ(r.f64(circdata::WorkSpeed), c.work);
        EXPECT_EQ(r.f64(circdata::Accel), c.accel);
        EXPECT_EQ(r.f64(circdata::Decel), c.accel);
        EXPECT_EQ(r.i32(circdata::SpeedSync), 1);
    }
    EXPECT_EQ(block.f64(c.axis1 + circdata::EndSpeed), board ? 0.0 : 9.5);
    EXPECT_EQ(block.i32(c.axis1 + 4), 42);
}

// RTEX and Mechatrolink share a layout and defaults. The name generator labels each case by
// platform.
INSTANTIATE_TEST_SUITE_P(
    Platforms, CircularResetTest,
    ::testing::Values(CircularResetCase{"Pci", 0, 229712, 89472 + 2192, 360, 1000, 90, 300, 50, 10000, 100000},
                      CircularResetCase{"Nwio", 1, 1103072, 962832 + 2192, 90, 1000, 90, 300, 50, 10000, 100000},
                      CircularResetCase{"Rtex", 2, 230224, 89984 + 2192, 180, 20000, 180, 0, 100, 400000, 800000},
                      CircularResetCase{"Mechatrolink", 3, 230224, 89984 + 2192, 180, 20000, 180, 0, 100, 400000,
                                        800000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "Prompts.h"
#include "QUENSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <numbers>

namespace {

class CircularTest : public PageTest {
protected:
    // The work data is reset before the page is made, so the page loads the defaults. The
    // simulator journals are cleared only after the page is shown, so the calls a test checks are
    // its own.
    void open(int platform, int axes) {
        ASSERT_NO_FATAL_FAILURE(bind(platform, axes));
        ResetCircularInterpolationWorkData();
        // The factory's pointer is released and recast to the form type; page then owns the form.
        page.reset(static_cast<TCircularInterpolationForm*>(MakeCircularInterpolationPage(nullptr).release()));
        page->show();
        pmxsimJournalClear();
        nwdoubleReset();
        axSimBoardJournalClear(0);
    }
    void TearDown() override {
        // The page is closed before the base teardown runs.
        axtest::ClosePage(page);
        PageTest::TearDown();
    }
    // arcMode and opMode set the combo box and then call its change handler directly, so the page
    // updates without relying on a signal.
    void arcMode(int mode) {
        page->cmbIxArc_MoveMode->setCurrentIndex(mode);
        page->cmbIxArc_MoveModeChange(true);
    }
    void opMode(int mode) {
        page->cmbIxArc_OpMode->setCurrentIndex(mode);
        page->cmbIxArc_OpModeChange(true);
    }
    // Tag 1 runs the arc forward and tag 0 reverses it, as the -90 angle in the first test shows.
    void press(int tag) { QTest::mousePress(page->imgMoveBtn[tag], Qt::LeftButton); }
    void release(int tag) { QTest::mouseRelease(page->imgMoveBtn[tag], Qt::LeftButton); }
    std::vector<std::string> yItems() {
        std::vector<std::string> out;
        for (int i = 0; i < page->cmbIxArc_AxisSelHigh->count(); ++i)
            out.push_back(page->cmbIxArc_AxisSelHigh->itemText(i).toStdString());
        return out;
    }
    std::unique_ptr<TCircularInterpolationForm> page;
};

TEST_F(CircularTest, PciArcAngleByImageTruncatedAngle) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    arcMode(0);
    page->csedtIxArc_ParamX1->SetValue(1000);
    page->csedtIxArc_ParamY1->SetValue(1000);
    page->csedtIxArc_EndAngle->SetValue(90);
    press(1);
    release(1);
    press(0);
    release(0);
    page->csedtIxArc_EndAngle->SetValue(89.9);
    press(1);
    release(1);
    // 90 degrees goes out as 90, the reverse button sends -90, and 89.9 is truncated to 89.
    EXPECT_EQ(pciCalls({"pmxIxArcA"}),
              (std::vector<std::string>{"pmxIxArcA(1,1000,1000,90,0)", "pmxIxArcA(1,1000,1000,-90,0)",
                                        "pmxIxArcA(1,1000,1000,89,0)"}));
    // Jog releases make the decelerating stop of map 1; the page never locks.
    EXPECT_EQ(pciCalls({"pmxIxStop("}).size(), 3u);
    // The first stop is the one for map 1. Because the page never locks, controls stay enabled and
    // no circular move flag is set.
    EXPECT_EQ(pciCalls({"pmxIxStop("})[0], "pmxIxStop(1,1,0)");
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    EXPECT_EQ(MoveFlag(0, 0, MoveCircular), 0);
}

TEST_F(CircularTest, PciSpeedPatternFromTheMasterRatios) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    press(1);
    release(1);
    // The speed pattern the default master ratios produce, and the map of X and Y, each sent once.
    EXPECT_EQ(pciCalls({"pmxIxSetSpeedPattern"}), (std::vector<std::string>{"pmxIxSetSpeedPattern(1,0,2,50,100,100)"}));
    EXPECT_EQ(pciCalls({"pmxIxMapAxes"}), (std::vector<std::string>{"pmxIxMapAxes(1,3,0)"}));
}

TEST_F(CircularTest, PciBoardHalvesGiveTheYList) {
    const int ids[] = {0xB220, 0xB240};
    const int counts[] = {8, 8};
    // Two simulated boards of 8 axes each.
    pmxsimSetBoards(ids, counts, 2);
    ASSERT_NO_FATAL_FAILURE(open(0, 16));
    page->cmbIxArc_AxisSelLow->setCurrentIndex(9);
    page->cmbIxArc_AxisSelLowChange(true);
    // For X = 9 on the second board, the Y list is the group of four holding X, axes 8 to 11.
    EXPECT_EQ(yItems(), (std::vector<std::string>{" Axis 8", " Axis 9", " Axis 10", " Axis 11"}));
    page->cmbIxArc_AxisSelHigh->setCurrentIndex(3);
    page->cmbIxArc_AxisSelHighChange(true);
    page->cmbIxArc_AxisSelLow->setCurrentIndex(10);
    page->cmbIxArc_AxisSelLowChange(true);
    // Moving X within the same group keeps the chosen Y, axis 11.
    EXPECT_EQ(page->GetYAxis(page->cmbIxArc_AxisSelHigh->currentIndex()), 11);
    page->cmbIxArc_AxisSelLow->setCurrentIndex(13);
    page->cmbIxArc_AxisSelLowChange(true);
    EXPECT_EQ(yItems(), (std::vector<std::string>{" Axis 12", " Axis 13", " Axis 14", " Axis 15"}));
    page->cmbIxArc_AxisSelLow->setCurrentIndex(2);
    page->cmbIxArc_AxisSelLowChange(true);
    // An X on the first board gives an eight-entry list, and the chosen Y falls to axis 0.
    EXPECT_EQ(yItems().size(), 8u);
    EXPECT_EQ(page->GetYAxis(page->cmbIxArc_AxisSelHigh->currentIndex()), 0);
}

TEST_F(CircularTest, RtexYListMovesOffXAndStoresThePair) {
    ASSERT_NO_FATAL_FAILURE(open(2, 32));
    // On RTEX the list offers all 32 axes. With X on axis 0, the Y choice moves to index 1.
    ASSERT_EQ(page->cmbIxArc_AxisSelHigh->count(), 32);
    EXPECT_EQ(page->cmbIxArc_AxisSelHigh->itemText(31), " Axis 31");
    EXPECT_EQ(page->cmbIxArc_AxisSelHigh->currentIndex(), 1);
    // The stored X and Y pair in RTEX's commons, at offsets 260 and 264 from 230224: 0 and 1.
    EXPECT_EQ(WorkDataBlock(2).i32(230224 + 260), 0);
    EXPECT_EQ(WorkDataBlock(2).i32(230224 + 264), 1);
}

TEST_F(CircularTest, RtexMasterRatiosScaleTheAxisSpeedsAndVectorPassesThemAsTheyAre) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    page->csedtIxArc_VelR->SetValue(50);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
    auto pattern = boardCalls(0x602);
    ASSERT_EQ(pattern.size(), 1u);
    // Map 1, with 0 for the non-vector ratio mode. After vector mode is clicked, the same word
    // reads 1.
    EXPECT_EQ(pattern[0].words[0], 1);
    EXPECT_EQ(pattern[0].words[1], 0);
    // A board default-button run holds the lock on X and Y until map 1 is done.
    EXPECT_EQ(page->ControlsEnabled.load(), 0);
    EXPECT_EQ(MoveFlag(2, 0, MoveCircular), 1);
    EXPECT_EQ(MoveFlag(2, 1, MoveCircular), 1);
    // Stopping map 1 releases the lock and clears the move flags.
    page->StopMove(1);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    EXPECT_EQ(MoveFlag(2, 1, MoveCircular), 0);
    page->chkIxArc_IsVectorMode->click();
    axSimBoardJournalClear(0);
    QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
    pattern = boardCalls(0x602);
    ASSERT_EQ(pattern.size(), 1u);
    EXPECT_EQ(pattern[0].words[1], 1);
    page->StopMove(1);
}

TEST_F(CircularTest, RepeatInPointModeAlternatesTheDirection) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    arcMode(1);
    page->csedtIxArc_ParamX1->SetValue(100);
    page->csedtIxArc_ParamY1->SetValue(0);
    page->csedtIxArc_ParamX2->SetValue(200);
    page->csedtIxArc_ParamY2->SetValue(0);
    // Auto restart with a 0.1-second interval. The loop waits up to 4000 waits of 2 ms for three
    // arcs.
    page->chkIxArc_AutoRestart->setChecked(true);
    page->csedtIxArc_AutoRestartInterval->SetValue(0.1);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
    for (int i = 0; i < 4000 && pciCalls({"pmxIxArcP("}).size() < 3; ++i)
        QTest::qWait(2);
    page->StopMove(0);
    page->WaitUntilIdle();
    const auto arcs = pciCalls({"pmxIxArcP("});
    ASSERT_GE(arcs.size(), 3u);
    // The second-to-last argument alternates 1, 0, 1, so each restart reverses the direction.
    EXPECT_EQ(arcs[0], "pmxIxArcP(1,100,0,200,0,1,0)");
    EXPECT_EQ(arcs[1], "pmxIxArcP(1,100,0,200,0,0,0)");
    EXPECT_EQ(arcs[2], "pmxIxArcP(1,100,0,200,0,1,0)");
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
}

TEST_F(CircularTest, ATypedValueSurvivesALanguageChange) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    arcMode(0);
    page->csedtIxArc_ParamX1->SetValue(1234);
    // Changing the language rebuilds the captions but keeps the typed value, which is also stored
    // in the work data.
    page->SetLanguage(1);
    EXPECT_EQ(page->csedtIxArc_ParamX1->GetValue(), 1234.0);
    EXPECT_EQ(circdata::CommonsOf(0).f64(circdata::Rec0X1), 1234.0);
}

TEST_F(CircularTest, CaptionsByArcModeAndLanguage) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    arcMode(2);
    opMode(1);
    page->SetLanguage(1);
    // In arc mode 2 the four position fields are captioned as the 2nd and 3rd positions.
    EXPECT_EQ(page->lblIxArc_ParamX1->text(), "Axis-X 2nd Position");
    EXPECT_EQ(page->lblIxArc_ParamY1->text(), "Axis-Y 2nd Position");
    EXPECT_EQ(page->lblIxArc_ParamX2->text(), "Axis-X 3rd Position");
    EXPECT_EQ(page->lblIxArc_ParamY2->text(), "Axis-Y 3rd Position");
    ASSERT_EQ(page->cmbIxArc_OpMode->count(), 3);
    // With English off and Japanese on, SetLanguage(2) selects the Japanese captions.
    LanguageENG = 0;
    LanguageJPN = 1;
    page->SetLanguage(2);
    const QString label = page->lblIxArc_VelR->text();
    ASSERT_FALSE(label.isEmpty());
    EXPECT_EQ(label.back().unicode(), 0xF961);
    // The vector mode check box switches the speed caption between its two Japanese texts, and the
    // ratio value of 50 is kept.
    page->chkIxArc_IsVectorMode->click();
    EXPECT_EQ(page->lblIxArc_VelR->text(), QString::fromUtf8("ベクタ- 作業 速度"));
    page->chkIxArc_IsVectorMode->click();
    EXPECT_EQ(page->lblIxArc_VelR->text(), QString::fromUtf8("作業 速度 割合"));
    EXPECT_EQ(page->csedtIxArc_VelR->GetValue(), 50.0);
}

TEST_F(CircularTest, CloseStopsMapOneOnTheBoard) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    page->OnMoveModeSetClick(page->smnBtnMode1);
    QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
    axSimBoardJournalClear(0);
    // Closing sends exactly one stop, for map 1, and re-enables the controls.
    page->OnClose();
    const auto stops = boardCalls(0x613);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].words[0], 1);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
}

} // namespace

namespace {

TEST_F(CircularTest, RtexStartLeavesAMovingLinearMapAndSkipsTheMapForAnAxisNotReady) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    // Map 0 runs a line on axes 2 and 3.
    CCxLib::xIxMapAxes(0, 0xC, 0);
    CCxLib::xIxSetSpeedPattern(0, 1, 1, 0, 0, 1000, 10000, 10000);
    const double line[2] = {100000, 100000};
    CCxLib::xIxLineStart(0, line);
    // Marks X, axis 0, as not ready.
    AxisStatusSnapshot.Ready[0].store(0);
    axSimBoardJournalClear(0);
    press(1);
    release(1);
    std::vector<int64_t> released;
    // Collects the first word of each such request, in journal order.
    for (const auto& r : boardCalls(0x601))
        released.push_back(r.words[0]);
    EXPECT_EQ(released, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_TRUE(boardCalls(0x600).empty());  // X not ready: map 1 is not made again
    EXPECT_NE(page->LastResult.load(), 0);  // the arc is still issued and reports the missing map
    int done = 1;
    // Map 0 still reports not done, so the arc start left the running line alone.
    EXPECT_EQ(CCxLib::xIxIsDone(0, &done), 0);
    EXPECT_EQ(done, 0);
}

} // namespace

namespace {

// NWIO: the Y list is X's module, its global axes in channel order; the map
// names X's node and the node channels of X and Y.
TEST_F(CircularTest, NwioYListIsTheModuleOfXAndTheMapMasksTheirChannels) {
    ASSERT_NO_FATAL_FAILURE(open(1, 8));
    // The arguments set the outputs for node 5 and module 1; the channel count is set to 4.
    nwdoubleSetOutput("nwGnLocalAxis_Get", 4, 1, 5);  // node id
    nwdoubleSetOutput("nwGnLocalAxis_Get", 4, 3, 1);  // module index
    nwdoubleSetOutput("nwGnChannelCount_Motion", 5, 0, 4);
    const int globals[] = {6, 4, 7, 5};
    // Channel k of node 5, module 1 reports global axis globals[k]. Axis 4 is therefore on channel
    // 1, and axis 7 on channel 2.
    for (int k = 0; k < 4; ++k)
        nwdoubleSetCallOutput(("nwGnGlobalAxis_Get(5,1," + std::to_string(k) + ",ptr)").c_str(), 0, globals[k]);
    AxisNodeMap[4] = {5, 1, 1};
    AxisNodeMap[7] = {5, 2, 1};
    page->cmbIxArc_AxisSelLow->setCurrentIndex(4);
    page->cmbIxArc_AxisSelLowChange(true);
    EXPECT_EQ(yItems(), (std::vector<std::string>{" Axis 6", " Axis 4", " Axis 7", " Axis 5"}));
    page->cmbIxArc_AxisSelHigh->setCurrentIndex(1);  // X itself: moves on to axis 7
    page->cmbIxArc_AxisSelHighChange(true);
    // The Y choice skips X, axis 4, and moves on to axis 7.
    EXPECT_EQ(page->GetYAxis(page->cmbIxArc_AxisSelHigh->currentIndex()), 7);
    press(1);
    release(1);
    // X on channel 1 and Y on channel 2 give the channel mask (1 << 1) | (1 << 2) = 6, on node 5.
    EXPECT_EQ(nwCalls({"nwmIxUnMap", "nwmIxMapAxes"}),
              (std::vector<std::string>{"nwmIxUnMap(1)", "nwmIxMapAxes(1,5,6,0)"}));
    // A module call that fails leaves the list as the earlier calls made it.
    nwdoubleSetResult("nwGnChannelCount_Motion", -1);
    page->cmbIxArc_AxisSelLowChange(true);
    EXPECT_TRUE(yItems().empty());
}

// The two boards run the arc alike: map 1 of X and Y in mode 1, its speed
// pattern, the arc, the marks of a default-button run, the close's stop.
class CircularBoardTest : public CircularTest, public ::testing::WithParamInterface<int> {
protected:
    // Board kind 0 is RTEX (platform 2) and kind 1 is Mechatrolink (platform 3). The board's
    // journal is cleared after the page opens.
    void openBoard(int platform) {
        ASSERT_NO_FATAL_FAILURE(open(platform, 4));
        axSimBoardJournalClear(platform - 2);
    }
    std::vector<AxSimBoardRequest> calls(uint32_t code) { return boardCalls(code, GetParam() - 2); }
};

TEST_P(CircularBoardTest, DefaultButtonArcMapsMapOneHoldsTheMarksAndTheCloseStopsIt) {
    const int platform = GetParam();
    ASSERT_NO_FATAL_FAILURE(openBoard(platform));
    ASSERT_EQ(page->cmbIxArc_AxisSelHigh->count(), 4);
    arcMode(2);
    opMode(1);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
    // Exactly one map request, for map 1, with X and Y in mode 1.
    const auto maps = calls(0x600);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].words[0], 1);
    EXPECT_EQ(maps[0].words[1], 0x3);
    EXPECT_EQ(maps[0].words[2], 1);
    const auto pattern = calls(0x602);
    ASSERT_EQ(pattern.size(), 1u);
    EXPECT_EQ(pattern[0].words[0], 1);
    // The three-point arc: the device library answers 1 and nothing moves.
    EXPECT_EQ(page->LastResult.load(), 1);
    page->StopMove(1);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    // A centre-and-angle arc does move, and it sets the move flags on X and Y until the close
    // stops map 1.
    arcMode(0);
    QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
    EXPECT_EQ(MoveFlag(platform, 0, MoveCircular), 1);
    EXPECT_EQ(MoveFlag(platform, 1, MoveCircular), 1);
    axSimBoardJournalClear(platform - 2);
    // Closing sends one stop for map 1 and clears the move flags.
    page->OnClose();
    const auto stops = calls(0x613);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].words[0], 1);
    EXPECT_EQ(MoveFlag(platform, 0, MoveCircular), 0);
}

// At the page's defaults (master speed mode, the work data's half circle) the
// arc a start click runs is no faster than the X axis's configured speeds:
// the board takes the page's ratio times its speed fields as a percentage of
// them, and runs at most at 100 %.
TEST_P(CircularBoardTest, DefaultMasterSpeedArcRunsAtMostAtTheConfiguredSpeeds) {
    const int platform = GetParam();
    const int kind = platform - 2;
    ASSERT_NO_FATAL_FAILURE(openBoard(platform));
    page->LoadWorkData();
    ASSERT_FALSE(page->chkIxArc_IsVectorMode->isChecked());
    ASSERT_EQ(page->cmbIxArc_MoveMode->currentIndex(), 0);
    // The arc length is |end angle| * pi / 180 * radius, with the radius taken from the X1 and Y1
    // fields.
    const double radius = std::hypot(page->csedtIxArc_ParamX1->GetValue(), page->csedtIxArc_ParamY1->GetValue());
    const double length = std::fabs(page->csedtIxArc_EndAngle->GetValue()) * std::numbers::pi / 180 * radius;
    ASSERT_GT(length, 0);
    int mode = 0;
    double work = 0, acc = 0, dec = 0, ini = 0, end = 0;
    // Reads X's configured work speed, acceleration and deceleration from the platform's library.
    if (platform == 2)
        CCxLib::xCfgGetSpeedPattern(0, &mode, &work, &acc, &dec, &ini, &end);
    else
        CCcLib::cCfgGetSpeedPattern(0, &mode, &work, &acc, &dec, &ini, &end);
    ASSERT_GT(work, 0);
    ASSERT_GT(acc, 0);
    ASSERT_GT(dec, 0);
    page->smnBtnMode1->trigger();
    // The time is read from the board's simulated clock, which advances only by the steps taken in
    // the loop below.
    const double start = axSimBoardTime(kind);
    QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
    int done = 0;
    // Steps the board 0.01 seconds at a time, up to 1000 simulated seconds, until map 1 is done.
    for (int i = 0; i < 100000 && !done; ++i) {
        axSimBoardAdvance(kind, 0.01);
        if (platform == 2)
            CCxLib::xIxIsDone(1, &done);
        else
            CCcLib::cIxIsDone(1, &done);
    }
    ASSERT_EQ(done, 1);
    const double seconds = axSimBoardTime(kind) - start;
    // The arc cannot finish faster than its length at X's work speed.
    EXPECT_GE(seconds, length / work);
    // S-curve ramps take at most 1.5 times the trapezoid's.
    EXPECT_LE(seconds, length / work + 1.5 * (work / acc + work / dec) + 0.05);
}

INSTANTIATE_TEST_SUITE_P(Boards, CircularBoardTest, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "Rtex" : "Mechatrolink"; });

} // namespace

namespace {

// A board map that claims more than 16 entries, and an entry reaching past
// the axes present: only the 16 records are read and the list stops at the
// last axis.
TEST_F(CircularTest, PciBoardMapIsReadToSixteenEntriesAndTheAxesPresent) {
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    PmxDeviceList list{};
    // The count claims 200 entries, but only the 16 records are read.
    list.Count = 200;
    for (int i = 0; i < 15; ++i)
        list.Devices[i] = PmxDeviceRecord{0xB220, uint16_t(i), 0, 0, 60, {}, 0};
    list.Devices[15] = PmxDeviceRecord{0xB220, 15, 0, 8, 4, {}, 0};
    pmxsimSetRawDeviceList(&list);
    // With X on axis 5, the list is axes 4 to 7; it stops at the last axis of the 8 present.
    page->cmbIxArc_AxisSelLow->setCurrentIndex(5);
    page->cmbIxArc_AxisSelLowChange(true);
    EXPECT_EQ(yItems(), (std::vector<std::string>{" Axis 4", " Axis 5", " Axis 6", " Axis 7"}));
    // An axis on no board leaves the list as it was.
    page->cmbIxArc_AxisSelLow->setCurrentIndex(1);
    page->cmbIxArc_AxisSelLowChange(true);
    EXPECT_EQ(yItems().size(), 4u);
    // Restores the simulator's own device list for later tests.
    pmxsimSetRawDeviceList(nullptr);
}

} // namespace

#include "RegisterPages.h"
#include "SplineInterpolationForm.h"

using axtest::FrameTest;

namespace {

// In the main window on RTEX: a three-point arc shows the device library's
// answer 1, a spline start the failure of its call.
TEST_F(FrameTest, RtexArcAndSplineResultsShowInTheStatusLabel) {
    RegisterPages();
    // Opens the frame with English captions.
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    axSimBoardReset(0);
    // Runs board 0 on a virtual clock, so the moves do not wait on real time.
    axSimBoardUseVirtualClock(0, 0.001);
    ASSERT_EQ(CreateDeviceLib(2), 1);
    int servos = 0;
    ::xGnLoadDevice(0, &servos);
    DevicePlatform.store(2);
    AxisCount.store(4);
    // Servo on and ready on all four axes, so the start is not refused for an axis.
    for (int a = 0; a < 4; ++a) {
        CCxLib::xGnSetServoOn(a, 1);
        AxisStatusSnapshot.Ready[a].store(1);
    }
    // Both pages start from their default work data.
    ResetCircularInterpolationWorkData();
    ResetSplineInterpolationWorkData();
    m.OpenWorkPage(PageCircular);
    auto* arc = dynamic_cast<TCircularInterpolationForm*>(m.Page(PageCircular));
    ASSERT_NE(arc, nullptr);
    arc->InitPlatformAxes(4, true);
    // The three-point arc mode, whose start the device library answers with 1.
    arc->cmbIxArc_MoveMode->setCurrentIndex(2);
    arc->cmbIxArc_MoveModeChange(true);
    m.lblAppState->clear();
    arc->StartMove(1);
    EXPECT_EQ(m.lblAppState->text(), "1");
    arc->StopMove(1);

    m.OpenWorkPage(PageSpline);
    auto* spline = dynamic_cast<TSplineInterpolationForm*>(m.Page(PageSpline));
    ASSERT_NE(spline, nullptr);
    spline->InitPlatformAxes(4, true);
    spline->csedtIxSpline_ParamX->SetValue(10);
    // Registers one spline point at X = 10; the library rejects that start with -2.
    spline->BtnRegisterPositionClick();
    m.lblAppState->clear();
    spline->StartSplineMove(1);
    EXPECT_EQ(m.lblAppState->text(), "-2");
    spline->StopMove(1);
    // The frames are freed before the device is unloaded, so the pages close while the library is
    // still loaded.
    forms.reset();
    ::xGnUnloadDevice();
    ReleaseDeviceLibs();
    axSimBoardReset(0);
}

} // namespace
