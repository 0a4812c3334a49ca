// The linear interpolation page on simulated hardware: prompts, the map and
// the line per platform, settings, repeat, stops, close, speed modes, Apply,
// work data and captions.
#include "AxesSelForm.h"
#include "LanguageFiles.h"
#include "LinearInterpolationForm.h"
#include "MoveFlags.h"
#include "GuiWait.h"
#include "PageFixture.h"
#include "PlatformValues.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>
#include <string>

using axtest::PageTest;

namespace {

class LinearTest : public PageTest {
protected:
    // Binds the platform and axis count, then resets the linear work data before the page is
    // built, so the page loads the defaults. The PCI, nwdouble and board journals are cleared only
    // after the axes are selected, so each test sees only the calls its own actions cause.
    void open(int platform, int axes, std::initializer_list<int> selected = {0, 1}) {
        ASSERT_NO_FATAL_FAILURE(bind(platform, axes));
        ResetLinearInterpolationWorkData();
        // Relies on the factory returning a TLinearInterpolationForm; the pointer is moved out of
        // the WorkPage unique_ptr and cast.
        page.reset(static_cast<TLinearInterpolationForm*>(MakeLinearInterpolationPage(nullptr).release()));
        page->show();
        select(selected);
        pmxsimJournalClear();
        nwdoubleReset();
        axSimBoardJournalClear(0);
    }
    void select(std::initializer_list<int> axes) {
        // Clears every axis up to AxisCount before selecting, so an empty list leaves no axis
        // selected.
        page->Sel->ClearSelection(AxisCount.load());
        for (int a : axes)
            page->Sel->SetAxisSelected(a, 1);
    }
    void TearDown() override {
        axtest::ClosePage(page);
        PageTest::TearDown();
    }
    // Press and release are separate because a prompt can come on the press alone. Button 0 moves
    // toward negative distances and button 1 toward positive, as the PCI line cases show.
    void press(int tag) { QTest::mousePress(page->imgMoveBtn[tag], Qt::LeftButton); }
    void release(int tag) { QTest::mouseRelease(page->imgMoveBtn[tag], Qt::LeftButton); }
    void click(PageImage* img) { QTest::mouseClick(img, Qt::LeftButton); }
    // A byte view of axis a's record in the platform's linear work data.
    ByteView axis(int platform, int a) { return lindata::AxisOf(platform, a); }
    std::unique_ptr<TLinearInterpolationForm> page;
};

TEST_F(LinearTest, FewerThanTwoAxesPromptAndMapNothing) {
    // Only axis 1 is selected, one fewer than interpolation needs.
    ASSERT_NO_FATAL_FAILURE(open(0, 4, {1}));
    {
        Prompts p({"OK"});
        press(0);
        release(0);
        ASSERT_GE(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Must select 2 or more axes in Interpolation control.");
    }
    select({});
    {
        Prompts p({"OK"});
        press(0);
        ASSERT_GE(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "No Axis is on list.\nPlease list axes up by 'Add axis' button.");
    }
    // Only the flags are changed, without SetLanguage, so the prompt's language follows the flags
    // at the time it is shown.
    LanguageENG = 0;
    LanguageJPN = 1;
    {
        Prompts p({"OK"});
        press(1);
        ASSERT_GE(p.texts.size(), 1u);
        const QString text = QString::fromStdString(p.texts[0]);
        EXPECT_EQ(text.section('\n', 1), QString::fromUtf8("'移送軸 追加' ボタンを 通じて 移送 軸 リストに 登錄してください."));
    }
    // None of the three refused starts may reach the map or line calls.
    EXPECT_TRUE(pciCalls({"pmxIxMapAxes", "pmxIxLine"}).empty());
}

TEST_F(LinearTest, RtexStartMapsSetsThePatternAndStartsTheLine) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    page->OnMoveModeSetClick(page->smnBtnMode1);
    // Axis 0's distance comes through the page's edit, because it is the current axis, and axis
    // 1's comes straight from the work data.
    page->csedtIxLinear_Pos1->SetValue(1000);  // axis 0, the current one
    axis(2, 1).setF64(lindata::Distance, 1000);
    click(page->imgMoveBtn[0]);
    const auto maps = boardCalls(0x600);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].words[0], 0);
    // The selected axes 0 and 1 as bits 0 and 1: 1 + 2 = 3.
    EXPECT_EQ(maps[0].words[1], 0x3);
    EXPECT_EQ(maps[0].words[2], 0);
    const auto pattern = boardCalls(0x602);
    ASSERT_EQ(pattern.size(), 1u);
    const int64_t want[] = {0, 0, 2, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pattern[0].words[i], want[i]) << i;
    const auto line = boardCalls(0x605);
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(line[0].dataCount, 2);
    // Both axes move the same 1000 counts from button 0, so the two values are equal and negative.
    EXPECT_EQ(line[0].data[0], line[0].data[1]);
    EXPECT_LT(line[0].data[0], 0);
    // A board run goes on after its start: the page stays locked until map 0 is done.
    EXPECT_EQ(page->ControlsEnabled.load(), 0);
    EXPECT_EQ(MoveFlag(2, 0, MoveLinear), 1);
    axtest::runClocked(
        "the board's line",
        [] {
            axSimBoardAdvance(0, 0.5);
            return true;
        },
        {}, [&] { return page->ControlsEnabled.load() == 0; });
    // Once the board has finished map 0, the page unlocks and map 0's linear move flag is cleared.
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    EXPECT_EQ(MoveFlag(2, 0, MoveLinear), 0);
}

TEST_F(LinearTest, RtexStartLeavesARunningMapOfAnotherPage) {
    ASSERT_NO_FATAL_FAILURE(open(2, 6));
    // Map 1 runs a circular move on axes 4 and 5; map 2 is mapped and idle.
    CCxLib::xIxMapAxes(1, 0x30, 0);
    CCxLib::xIxSetSpeedPattern(1, 1, 1, 0, 0, 1000, 10000, 10000);
    CCxLib::xIxArcAStart(1, 1000, 0, 90);
    CCxLib::xIxMapAxes(2, 0xC, 0);
    axSimBoardJournalClear(0);
    press(1);
    release(1);
    const auto unmaps = boardCalls(0x601);
    std::vector<int64_t> maps;
    for (const auto& r : unmaps)
        maps.push_back(r.words[0]);
    // The start unmaps maps 2, 3 and 0 but leaves map 1, whose arc is still running.
    EXPECT_EQ(maps, (std::vector<int64_t>{2, 3, 0}));
    int done = 0;
    EXPECT_EQ(CCxLib::xIxIsDone(1, &done), 0);
    EXPECT_EQ(done, 0);
    // Steps the board in 0.05 increments, at most 2000 times, until the arc reports done.
    for (int i = 0; i < 2000 && done == 0; ++i) {
        axSimBoardAdvance(0, 0.05);
        CCxLib::xIxIsDone(1, &done);
    }
    EXPECT_EQ(done, 1);  // the arc ran to its end
}

TEST_F(LinearTest, NwioMapsOneNodeAndRefusesAxesOnTwo) {
    ASSERT_NO_FATAL_FAILURE(open(1, 4, {0, 1, 2}));
    // Axis 1 sits on node 4 and the others on node 3, so selecting axes 0, 1 and 2 spans two
    // nodes.
    const int nodes[] = {3, 4, 3, 3};
    const int channels[] = {1, 0, 2, 3};
    for (int a = 0; a < 4; ++a) {
        nwdoubleSetOutput("nwGnLocalAxis_Get", a, 1, nodes[a]);
        nwdoubleSetOutput("nwGnLocalAxis_Get", a, 2, channels[a]);
    }
    {
        Prompts p({"OK"});
        press(0);
        release(0);
        ASSERT_GE(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "It's not support Linear interpolation between Different Nodes.");
    }
    // Only map 0 is unmapped before the refusal; no mapping or line follows.
    EXPECT_EQ(nwCalls({"nwmIxUnMap"}), (std::vector<std::string>{"nwmIxUnMap(0)"}));
    EXPECT_TRUE(nwCalls({"nwmIxMapAxes", "nwmIxLine"}).empty());

    select({0, 2});
    for (int a = 0; a < 4; ++a) {
        nwdoubleSetOutput("nwGnLocalAxis_Get", a, 1, nodes[a]);
        nwdoubleSetOutput("nwGnLocalAxis_Get", a, 2, channels[a]);
    }
    axis(1, 2).setF64(lindata::Distance, 250);
    press(1);
    release(1);
    // Axes 0 and 2 are both on node 3, with channels 1 and 2, so the mask is bits 1 and 2: 2 + 4 =
    // 6.
    EXPECT_EQ(nwCalls({"nwmIxMapAxes"}), (std::vector<std::string>{"nwmIxMapAxes(0,3,6,0)"}));
    // The start passes a 32-entry list: the two selected axes' distances, 1000 and 250, then
    // zeros.
    std::string list = "[1000,250";
    for (int i = 2; i < 32; ++i)
        list += ",0";
    list += "]";
    EXPECT_EQ(nwCalls({"nwmIxLineStart"}), (std::vector<std::string>{"nwmIxLineStart(0,ptr)" + list}));
    // The start waits on each selected axis in turn.
    EXPECT_EQ(nwCalls({"nwmSxWaitDone"}), (std::vector<std::string>{"nwmSxWaitDone(0,0)", "nwmSxWaitDone(2,0)"}));
}

TEST_F(LinearTest, NwioDefaultButtonMarksTheNodeRows) {
    ASSERT_NO_FATAL_FAILURE(open(1, 4));
    AxisNodeMap[0] = {3, 1, 0};
    AxisNodeMap[1] = {3, 2, 0};
    page->OnMoveModeSetClick(page->smnBtnMode1);
    page->UpdateControls(7, 0);
    // Locking the page marks the linear move flag on node 3's row, where axes 0 and 1 sit, and
    // unlocking clears it.
    EXPECT_EQ(MoveFlag(1, 3, MoveLinear), 1);
    EXPECT_EQ(page->ControlsEnabled.load(), 0);
    page->UpdateControls(7, 1);
    EXPECT_EQ(MoveFlag(1, 3, MoveLinear), 0);
}

struct PciLineCase {
    const char* name;
    // Selects the parameter mode, 2 or 3, which the test maps to smnParamMode0 or smnParamMode1.
    int paramMode;  // 2 individual, 3 common
    int image;
    int current;
    const char* expected;
};

class PciLineTest : public LinearTest, public ::testing::WithParamInterface<PciLineCase> {};

// In individual mode each axis moves its own distance, giving {-100,-200} from button 0. In common
// mode the current axis, here axis 3 with 100, gives one distance to every axis, giving
// {-100,-100}.
TEST_P(PciLineTest, DistancesByImageAndSettings) {
    const PciLineCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    axis(0, 0).setF64(lindata::Distance, 100);
    axis(0, 1).setF64(lindata::Distance, 200);
    axis(0, 3).setF64(lindata::Distance, 100);
    page->Sel->SetCurrentAxis(c.current, PageLinear);
    page->LoadWorkData();
    page->OnMoveModeSetClick(c.paramMode == 2 ? page->smnParamMode0 : page->smnParamMode1);
    pmxsimJournalClear();
    press(c.image);
    release(c.image);
    const auto lines = pciCalls({"pmxIxLine"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PciLineTest,
                         ::testing::Values(PciLineCase{"negative", 2, 0, 0, "pmxIxLine(0,{-100,-200},0)"},
                                           PciLineCase{"positive", 2, 1, 0, "pmxIxLine(0,{100,200},0)"},
                                           PciLineCase{"commonNeg", 3, 0, 3, "pmxIxLine(0,{-100,-100},0)"},
                                           PciLineCase{"commonPos", 3, 1, 3, "pmxIxLine(0,{100,100},0)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinearTest, PciStartMapsAndSetsThePatternFromTheFirstTab) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4, {0, 1}));
    press(1);
    release(1);
    // Axes 0 and 1 give mask 3. The pattern's 50, 100 and 100 are the percentages the first tab
    // shows when the page opens.
    EXPECT_EQ(pciCalls({"pmxIxMapAxes", "pmxIxSetSpeedPattern", "pmxIxStopEmg"}),
              (std::vector<std::string>{"pmxIxMapAxes(0,3,0)", "pmxIxSetSpeedPattern(0,0,2,50,100,100)",
                                        "pmxIxStopEmg(0)"}));
    pmxsimJournalClear();
    click(page->imgStopBtn[0]);
    // Stop button 0 is the call checked here.
    EXPECT_EQ(pciCalls({"pmxIxStop"}), (std::vector<std::string>{"pmxIxStop(0,1,0)"}));
}

// Position1 holds 10 and 11 and Position2 holds 500 and 501. In absolute mode with repeat, button
// 1 goes first to Position2, then alternates: 500, 10, 500.
TEST_F(LinearTest, AbsoluteRepeatAlternatesFromThePressedPosition) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    for (int a : {0, 1}) {
        axis(0, a).setF64(lindata::Position1, 10 + a);
        axis(0, a).setF64(lindata::Position2, 500 + a);
    }
    page->cmbIxLinear_OpMode->setCurrentIndex(1);
    page->cmbIxLinear_OpModeChange(true);
    page->chkIxLinear_AutoRestart->setChecked(true);
    page->csedtIxLinear_AutoRestartInterval->SetValue(0.1);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    click(page->imgMoveBtn[1]);
    // Polls for up to about 8 seconds, in 2 ms waits, until three line calls are seen.
    for (int i = 0; i < 4000 && pciCalls({"pmxIxLineTo"}).size() < 3; ++i)
        QTest::qWait(2);
    page->StopMove(0);
    page->WaitUntilIdle();
    const auto lines = pciCalls({"pmxIxLineTo"});
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "pmxIxLineTo(0,{500,501},0)");
    EXPECT_EQ(lines[1], "pmxIxLineTo(0,{10,11},0)");
    EXPECT_EQ(lines[2], "pmxIxLineTo(0,{500,501},0)");
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
}

TEST_F(LinearTest, CloseStopsMapZeroEvenWhenIdle) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    // Closing an idle page still issues the emergency stop on map 0 and starts no worker.
    page->OnClose();
    EXPECT_EQ(pciCalls({"pmxIxStopEmg"}), (std::vector<std::string>{"pmxIxStopEmg(0)"}));
    EXPECT_FALSE(page->Worker.Started());
}

TEST_F(LinearTest, AStopWithoutAxesCallsNoDeviceButUnlocks) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    // Locks the page, then removes every axis, so StopMove has nothing to stop but must still
    // unlock.
    page->UpdateControls(7, 0);
    AxisCount.store(0);
    pmxsimJournalClear();
    page->StopMove(1);
    EXPECT_TRUE(pciCalls({"pmxIx"}).empty());
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    // The axis count is restored for the teardown.
    AxisCount.store(4);
}

TEST_F(LinearTest, VectorSwitchKeepsBothSetsAndSetsLimitsFirst) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    auto shown = [this] {
        return std::vector<double>{page->csedtIxLinear_VelR->GetValue(), page->csedtIxLinear_AccR->GetValue(),
                                   page->csedtIxLinear_DecR->GetValue()};
    };
    EXPECT_EQ(shown(), (std::vector<double>{50, 100, 100}));
    page->chkIxLinear_VectorMode->click();
    // Vector mode shows absolute speeds of 10000, 100000 and 100000. These exceed the ratio
    // maximum of 100, so the new limits must already hold them.
    EXPECT_EQ(shown(), (std::vector<double>{10000, 100000, 100000}));
    EXPECT_EQ(page->csedtIxLinear_VelR->MaxValue(), 99999999.0);
    EXPECT_EQ(page->csedtIxLinear_VelR->MinValue(), 0.0);
    EXPECT_EQ(page->csedtIxLinear_VelR->GaugeHeight(), -1);
    page->chkIxLinear_VectorMode->click();
    // Turning vector mode off restores the ratio values, so each mode keeps its own set.
    EXPECT_EQ(shown(), (std::vector<double>{50, 100, 100}));
    EXPECT_EQ(page->csedtIxLinear_VelR->MaxValue(), 100.0);
    EXPECT_EQ(page->csedtIxLinear_VelR->MinValue(), 0.1);
    EXPECT_EQ(page->csedtIxLinear_VelR->GaugeHeight(), 7);
}

TEST_F(PageTest, ResetWritesTheLinearDefaultsOfThePlatform) {
    DevicePlatform.store(2);
    const ByteView c = lindata::CommonsOf(2);
    c.setU32(lindata::SelectedLo, 0x5);
    c.setI32(lindata::CurrentAxis, 2);
    ResetLinearInterpolationWorkData();
    // The end of axis 0's record is pinned as an exact byte count, so any shift of the layout
    // fails here.
    ASSERT_EQ(workdata::axisRecordOffset(2, 0) + lindata::AxisFields, 89384u + 472u);
    for (int a : {0, 63}) {
        const ByteView r = lindata::AxisOf(2, a);
        const double want[] = {1000000.0, 0.0, 1000000.0};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(r.f64(8 * size_t(k)), want[k]);
        EXPECT_EQ(r.f64(48), 0.0);
        EXPECT_EQ(r.f64(56), 400000.0);
        EXPECT_EQ(r.f64(64), 800000.0);
        EXPECT_EQ(r.f64(72), 800000.0);
    }
    EXPECT_EQ(c.f64(16), 100.0);
    // The reset keeps the stored selection mask and current axis while it rewrites the speeds.
    EXPECT_EQ(c.u32(72), 0x5u);
    EXPECT_EQ(c.i32(88), 2);

    DevicePlatform.store(0);
    lindata::AxisOf(0, 7).setF64(lindata::EndSpeed, 9.5);
    ResetLinearInterpolationWorkData();
    const ByteView r = lindata::AxisOf(0, 7);
    EXPECT_EQ(r.f64(0), 1000.0);
    EXPECT_EQ(r.f64(16), 1000.0);
    EXPECT_EQ(r.f64(56), 10000.0);
    // On platform 0, the value at offset 48, written as EndSpeed, survives the reset, while
    // platform 2 writes 0 there.
    EXPECT_EQ(r.f64(48), 9.5);
    EXPECT_EQ(lindata::CommonsOf(0).f64(16), 50.0);
    EXPECT_EQ(workdata::axisRecordOffset(0, 1) + lindata::AxisFields, 88872u + 2192u + 472u);
}

TEST_F(LinearTest, EnglishAddsTheVelocityItemWhichMovesNothing) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->cmbIxLinear_OpMode->setCurrentIndex(1);
    page->cmbIxLinear_OpModeChange(true);
    // The English caption set has a third operation-mode item. The switch keeps the chosen index
    // 1.
    page->SetLanguage(1);
    ASSERT_EQ(page->cmbIxLinear_OpMode->count(), 3);
    EXPECT_EQ(page->cmbIxLinear_OpMode->itemText(2), "2: Velocity Move");
    EXPECT_EQ(page->cmbIxLinear_OpMode->currentIndex(), 1);
    page->cmbIxLinear_OpMode->setCurrentIndex(2);
    page->cmbIxLinear_OpModeChange(true);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    pmxsimJournalClear();
    click(page->imgMoveBtn[1]);
    EXPECT_EQ(pciCalls({"pmxIxMapAxes"}).size(), 1u);
    EXPECT_EQ(pciCalls({"pmxIxSetSpeedPattern"}).size(), 1u);
    // The third mode maps and sets the pattern but issues no line, and the page ends unlocked.
    EXPECT_TRUE(pciCalls({"pmxIxLine"}).empty());
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
}

TEST_F(LinearTest, JapaneseMasterLabelsDifferBySetter) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    LanguageENG = 0;
    LanguageJPN = 1;
    page->SetLanguage(2);
    const QString label = page->lblIxLinear_VelR->text();
    ASSERT_FALSE(label.isEmpty());
    // The label written by the language switch ends in code point 0xF961.
    EXPECT_EQ(label.back().unicode(), 0xF961);
    EXPECT_EQ(label, QString::fromUtf8("作業 速度 比") + QChar(0xF961));
    // Toggling vector mode twice rewrites the labels through the other setter, whose text lacks
    // that last character.
    page->chkIxLinear_VectorMode->click();
    page->chkIxLinear_VectorMode->click();
    EXPECT_EQ(page->lblIxLinear_VelR->text(), QString::fromUtf8("作業 速度 割合"));
    EXPECT_EQ(page->lblIxLinear_AccR->text(), QString::fromUtf8("加速度の割合"));
    EXPECT_EQ(page->lblIxLinear_DecR->text(), QString::fromUtf8("減速度の割合"));
    LanguageJPN = 0;
    LanguageCHN = 1;
    // The captions from the language file override the title in Chinese, while Label2 keeps its
    // English text. The captions are global, so they are cleared at the end.
    LanguageFileCaptions.assign({{"Op1LinearIntp", QStringLiteral("LinearTitle")}});
    page->SetLanguage(3);
    EXPECT_EQ(page->Label1->text(), "LinearTitle");
    EXPECT_EQ(page->Label2->text(), "Selected Axis : ");
    LanguageFileCaptions.clear();
}

TEST_F(LinearTest, ApplyToAllWritesOncePerAxisAndCopiesTheFields) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4, {0, 1, 2}));
    ExpertMode = 1;
    page->csedtIxLinear_MaxPPS->SetValue(131070);
    EXPECT_EQ(page->edtIxLinear_MinPPS->text(), "2.00");
    page->csedtIxLinear_Vel->SetValue(12345);
    page->chkIxLinear_ConfigSelectAll->setChecked(true);
    pmxsimJournalClear();
    page->Apply->click();
    const auto calls = pciCalls({"pmxCfgSetSpeedRange", "pmxSxOptSetIniSpeed", "pmxIxSetSpeedPattern"});
    // Three axes times three calls. Each axis's group of three must repeat the first, and the
    // pattern carries the work speed of 12345.
    ASSERT_EQ(calls.size(), 9u);
    for (int g = 1; g < 3; ++g)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(calls[size_t(3 * g + k)], calls[size_t(k)]);
    EXPECT_EQ(calls[2], "pmxIxSetSpeedPattern(0,0,2,12345,100000,100000)");
    for (int a : {0, 1, 2}) {
        EXPECT_EQ(axis(0, a).f64(lindata::MaxPps), 131070.0);
        EXPECT_EQ(axis(0, a).f64(lindata::WorkSpeed), 12345.0);
    }
    select({1});
    pmxsimJournalClear();
    page->Apply->click();
    // With only one axis selected, Apply writes nothing at all.
    EXPECT_EQ(pmxsimJournalCount(), 0);
    ExpertMode = 0;
}

TEST_F(LinearTest, BadStoredValuesStayInsideTheSection) {
    ASSERT_NO_FATAL_FAILURE(bind(0, 4));
    ResetLinearInterpolationWorkData();
    const ByteView c = lindata::CommonsOf(0);
    c.setU32(lindata::SelectedLo, 0xFFFFFFFFu);
    c.setU32(lindata::SelectedHi, 0xFFFFFFFFu);
    // Masks with every bit set, current axis 200 and mode 7 lie outside what 4 axes allow. The
    // page is built directly, without open, so it loads these values.
    c.setI32(lindata::CurrentAxis, 200);
    c.setI32(lindata::OpMode, 7);
    page.reset(static_cast<TLinearInterpolationForm*>(MakeLinearInterpolationPage(nullptr).release()));
    page->show();
    page->SaveWorkData();
    page->csedtIxLinear_Pos1->SetValue(5);
    page->csedtIxLinear_MaxPPS->SetValue(-1);
    pmxsimJournalClear();
    press(1);
    release(1);
    // Only the axes present are listed.
    EXPECT_EQ(pciCalls({"pmxIxMapAxes"}), (std::vector<std::string>{"pmxIxMapAxes(0,15,0)"}));
}

// At the page's defaults (master speed mode) a 1000-count line on two axes
// takes about the time the axes' configured speeds give: the percentages of
// the first tab scale axis 0's configured speeds.
class LinearSpeedTest : public LinearTest, public ::testing::WithParamInterface<int> {};

TEST_P(LinearSpeedTest, DefaultMasterSpeedRunsAtTheConfiguredSpeeds) {
    const int platform = GetParam();
    ASSERT_NO_FATAL_FAILURE(open(platform, 4));
    ASSERT_FALSE(page->chkIxLinear_VectorMode->isChecked());
    for (int a : {0, 1})
        axis(platform, a).setF64(lindata::Distance, 1000);
    page->LoadWorkData();
    // Individual mode, so each axis moves its own 1000 counts.
    page->OnMoveModeSetClick(page->smnParamMode0);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    int mode = 0;
    double work = 0, acc = 0, dec = 0, ini = 0, end = 0;
    if (platform == 2)
        CCxLib::xCfgGetSpeedPattern(0, &mode, &work, &acc, &dec, &ini, &end);
    else
        CKrxLibBase::cmCfgSpeedPattern_Get(0, &mode, &work, &acc, &dec);
    // The working speed is the configured speed scaled by the tab's percentage. For example, work
    // 1000 at 50 % gives vel 500, so 1000 counts take at least 2 time units. rise and fall are the
    // ramp times at the scaled accelerations.
    const double vel = work * page->csedtIxLinear_VelR->GetValue() / 100;
    const double rise = vel / (acc * page->csedtIxLinear_AccR->GetValue() / 100);
    const double fall = vel / (dec * page->csedtIxLinear_DecR->GetValue() / 100);
    ASSERT_GT(vel, 0);
    auto now = [platform] { return platform == 2 ? axSimBoardTime(0) : pmxsimTime(); };
    const double start = now();
    click(page->imgMoveBtn[1]);
    // The board's line runs on after its start; the PCI pass waits for its end.
    int done = 0;
    // Steps the board clock 0.001 per iteration, at most 100000 times, until map 0 reports done.
    for (int i = 0; i < 100000 && !done; ++i) {
        if (platform == 2)
            CCxLib::xIxIsDone(0, &done);
        else
            CKrxLibBase::cmIxIsDone(0, &done);
        axSimBoardAdvance(0, 0.001);
    }
    ASSERT_EQ(done, 1);
    const double seconds = now() - start;
    // At least the time at full speed over the whole distance, and at most that plus 1.5 times
    // both ramps with a 0.05 margin.
    EXPECT_GE(seconds, 1000 / vel);
    // S-curve ramps take at most 1.5 times the trapezoid's.
    EXPECT_LE(seconds, 1000 / vel + 1.5 * (rise + fall) + 0.05);
    double pos = 0;
    if (platform == 2)
        CCxLib::xStGetPosition(1, 0, &pos);
    else
        CKrxLibBase::cmStPosition_Get(1, 0, &pos);
    EXPECT_EQ(pos, 1000);
}

INSTANTIATE_TEST_SUITE_P(Platforms, LinearSpeedTest, ::testing::Values(0, 2),
                         [](const auto& info) { return info.param == 0 ? std::string("Pci") : std::string("Rtex"); });

} // namespace

namespace {

TEST_F(LinearTest, ALibraryThatFailsEveryCallEndsTheRepeatSilently) {
    ASSERT_NO_FATAL_FAILURE(open(1, 4));
    // Every NWIO call the move uses returns -1.
    for (const char* name : {"nwmIxMapAxes", "nwmIxSpeedPattern_Set", "nwmIxLineStart", "nwmSxWaitDone",
                             "nwmIxIsDone", "nwmIxStop", "nwmIxStopEmg", "nwmIxUnMap"})
        nwdoubleSetResult(name, -1);
    page->chkIxLinear_AutoRestart->setChecked(true);
    page->csedtIxLinear_AutoRestartInterval->SetValue(0.1);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    // The refused start ends the repeat: the page is free again and shows no result.
    Prompts p({"OK"});
    click(page->imgMoveBtn[0]);
    ASSERT_TRUE(axtest::waitForGui(
        [this] { return page->Worker.RepeatRequested.load() == 0 && page->ControlsEnabled.load() == 1; }));
    page->WaitUntilIdle();
    QTest::qWait(10);
    // A start that every call refuses ends with no prompt, no second start and the page unlocked.
    EXPECT_TRUE(p.texts.empty()) << p.texts.front();
    EXPECT_EQ(nwCalls({"nwmIxLineStart"}).size(), 1u);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
}

} // namespace
