// The spline interpolation page on the simulated PCI SDK and RTEX board: the
// point list, its section of the work data, the axis pair and map 3.
#include "SplineInterpolationForm.h"
#include "ModalAnswer.h"
#include "PageFixture.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QLocale>

#include <chrono>
#include <clocale>

using axtest::PageTest;

namespace {

// Holds the arguments of the last spline call the page makes through SplineStart; the -1 fields
// and a zero count mean no call has been seen.
struct SplineCallRecord {
    int map = -1, in = -1, out = -1;
    std::vector<double> points;
    int calls = 0;
};
// recordSpline is a plain function with no captures, so its record lives in this global, which
// open() resets after the page is built.
SplineCallRecord gSpline;

// Stands in for the spline call. It stores the map, the counts and the first 40 doubles, so points
// must hold at least 40. It returns -2 so a test can check that the page keeps the call's result
// in LastResult.
int recordSpline(int map, const double* points, int in, int out) {
    gSpline.map = map;
    gSpline.in = in;
    gSpline.out = out;
    gSpline.points.assign(points, points + 40);
    ++gSpline.calls;
    return -2;
}

class SplineTest : public PageTest {
protected:
    // The order matters. Work data is reset before the page is made so the page loads defaults,
    // and SplineStart is swapped before show. Both journals are cleared after show, so tests see
    // only calls made after the page appeared.
    void open(int platform, int axes) {
        ASSERT_NO_FATAL_FAILURE(bind(platform, axes));
        ResetSplineInterpolationWorkData();
        // The factory hands the page over through a base pointer; the cast takes it as the spline
        // form so tests can reach its members.
        page.reset(static_cast<TSplineInterpolationForm*>(MakeSplineInterpolationPage(nullptr).release()));
        page->SplineStart = &recordSpline;
        gSpline = {};
        page->show();
        pmxsimJournalClear();
        axSimBoardJournalClear(0);
    }
    // Closes the page before the base teardown runs.
    void TearDown() override {
        axtest::ClosePage(page);
        PageTest::TearDown();
    }
    // Registers one point as a user would: the X and Y editors are set, then the register handler
    // appends the pair to the list.
    void point(double x, double y) {
        page->csedtIxSpline_ParamX->SetValue(x);
        page->csedtIxSpline_ParamY->SetValue(y);
        page->BtnRegisterPositionClick();
    }
    // Converts combo entries to std::string so they compare with vector literals.
    std::vector<std::string> items(QComboBox* c) {
        std::vector<std::string> out;
        for (int i = 0; i < c->count(); ++i)
            out.push_back(c->itemText(i).toStdString());
        return out;
    }
    // Sends separate press and release events to move button tag, so handlers bound to each run in
    // turn.
    void press(int tag) { QTest::mousePress(page->imgMoveBtn[tag], Qt::LeftButton); }
    void release(int tag) { QTest::mouseRelease(page->imgMoveBtn[tag], Qt::LeftButton); }
    std::unique_ptr<TSplineInterpolationForm> page;
};

// Both Qt's default locale and the C numeric locale switch to German, where the decimal separator
// is a comma; the expected text shows the list uses a point regardless.
TEST_F(SplineTest, RegisteredPointFormatsInTheCLocaleAndSurvivesSaveAndLoad) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char* had = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale may return null, in which case "C" is restored.
    const std::string keep = had ? had : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    point(100, -20);
    ASSERT_EQ(page->lstIxSpline->count(), 1);
    EXPECT_EQ(page->lstIxSpline->item(0)->text(), "( 100.00 , -20.00 )");
    page->SaveWorkData();
    const ByteView block = WorkDataBlock(0);
    // X values start at the section's first double and Y values 160 bytes later: 20 doubles of 8
    // bytes, the most the list takes.
    EXPECT_EQ(block.f64(236560 + 0), 100.0);
    EXPECT_EQ(block.f64(236560 + 160), -20.0);
    // Loading rebuilds the list from the saved block, so the same text proves the round trip.
    page->LoadWorkData();
    ASSERT_EQ(page->lstIxSpline->count(), 1);
    EXPECT_EQ(page->lstIxSpline->item(0)->text(), "( 100.00 , -20.00 )");
    // Locales are restored so later tests format as before.
    std::setlocale(LC_NUMERIC, keep.c_str());
    QLocale::setDefault(before);
}

TEST_F(SplineTest, TheTwentyFirstPointIsRefused) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    for (int i = 0; i < 20; ++i)
        point(i, i);
    // Created just before the 21st point so the only captured prompt is the refusal, which is
    // answered with "OK".
    Prompts prompts({"OK"});
    point(99, 99);
    EXPECT_EQ(prompts.texts, (std::vector<std::string>{"You can record up to 20 via the coordinates!"}));
    EXPECT_EQ(page->lstIxSpline->count(), 20);
}

TEST_F(SplineTest, ResetThenLoadShowsTheDefaults) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    const ByteView block = WorkDataBlock(2);
    // Pins the layout that the raw reads below rely on: on platform 2 the page's common section
    // starts at 237072.
    ASSERT_EQ(workdata::pageCommonOffset(2) + splinedata::Commons, 237072u);
    ASSERT_EQ(workdata::axisRecordOffset(2, 0) + splinedata::SpeedRecord, 91072u);
    // Offset +332 lies outside what the reset restores, so the 77 must survive it.
    block.setI32(237072 + 332, 77);  // not the page's: kept
    ResetSplineInterpolationWorkData();
    page->LoadWorkData();
    // After reset and load the editors show the defaults, and the block holds speed mode 2 at +336
    // and six speed doubles from +344, 8 bytes apart.
    EXPECT_EQ(page->lstIxSpline->count(), 0);
    EXPECT_EQ(page->csedtIxSpline_InArrayCount->GetValue(), 1.0);
    EXPECT_EQ(page->csedtIxSpline_OutArrayCount->GetValue(), 0.0);
    EXPECT_EQ(page->csedtIxSpline_AutoRestartInterval->GetValue(), 1.0);
    EXPECT_EQ(page->csedtIxSpline_MaxPPS->GetValue(), 655350.0);
    EXPECT_EQ(page->csedtIxSpline_IniSpd->GetValue(), 0.0);
    EXPECT_EQ(page->csedtIxSpline_Vel->GetValue(), 10000.0);
    EXPECT_EQ(page->csedtIxSpline_Acc->GetValue(), 100000.0);
    EXPECT_EQ(page->csedtIxSpline_Dec->GetValue(), 100000.0);
    EXPECT_EQ(page->cmbIxSpline_SpdMode->currentText(), "2: S-Curve");
    EXPECT_EQ(block.i32(237072 + 336), 2);
    const double speeds[6] = {100.0, 100.0, 100.0, 10000.0, 100000.0, 100000.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(block.f64(237072 + 344 + 8 * size_t(i)), speeds[i]);
    EXPECT_EQ(block.i32(237072 + 332), 77);
    // A damaged count lists no more than the table holds.
    block.setI32(237072 + 328, 5000);
    // The count sits at +328, so 237072 + 328 = 237400 is the address read in the map-three test;
    // a count of 5000 loads only the 20 slots.
    page->LoadWorkData();
    EXPECT_EQ(page->lstIxSpline->count(), 20);
}

TEST_F(SplineTest, RtexStartMapsMapThreeAndHandsTheListToTheSplineCall) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    point(1, 2);
    point(3, 4);
    point(5, 6);
    // Deleting the second point: the save and the next call follow the list.
    page->lstIxSpline->setCurrentRow(1);
    page->BtnDeletePositionClick();
    // The in and out counts reach the spline call unchanged, as the in and out arguments.
    page->csedtIxSpline_InArrayCount->SetValue(2);
    page->csedtIxSpline_OutArrayCount->SetValue(50);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    // The click saves first: the count becomes 2 and the second slot holds (5,6), at +8 for X and
    // at 160 + 8 = +168 for Y.
    QTest::mouseClick(page->imgMoveBtn[0], Qt::LeftButton);
    const ByteView block = WorkDataBlock(2);
    EXPECT_EQ(block.i32(237400), 2);
    EXPECT_EQ(block.f64(237072 + 8), 5.0);
    EXPECT_EQ(block.f64(237072 + 168), 6.0);
    // Board journal records are filtered by call code, and exactly one record of each code is
    // expected, each naming map 3.
    const auto maps = boardCalls(0x600);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].words[0], 3);
    EXPECT_EQ(maps[0].words[1], 0x3);
    EXPECT_EQ(maps[0].words[2], 3);
    const auto pattern = boardCalls(0x602);
    ASSERT_EQ(pattern.size(), 1u);
    EXPECT_EQ(pattern[0].words[0], 3);
    ASSERT_EQ(gSpline.calls, 1);
    EXPECT_EQ(gSpline.map, 3);
    EXPECT_EQ(gSpline.in, 2);
    EXPECT_EQ(gSpline.out, 50);
    // Values come in as X,Y pairs, and the deleted point (3,4) is gone from them.
    EXPECT_EQ((std::vector<double>(gSpline.points.begin(), gSpline.points.begin() + 4)),
              (std::vector<double>{1, 2, 5, 6}));
    EXPECT_EQ(page->LastResult.load(), -2);
    // Controls come back on another thread, so the test polls up to 2000 times with a 2 ms wait
    // each.
    for (int i = 0; i < 2000 && page->ControlsEnabled.load() == 0; ++i)
        QTest::qWait(2);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    EXPECT_EQ(page->lstIxSpline->count(), 2);  // the click reloaded the list
}

TEST_F(SplineTest, PciStartMapsAndSetsTheSpeedWithoutASplineCall) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    point(1, 1);
    // Pressing and releasing jogs: the release issues the stop checked below.
    press(0);
    release(0);
    EXPECT_EQ(pciCalls({"pmxIxMapAxes"}), (std::vector<std::string>{"pmxIxMapAxes(3,3,0)"}));
    EXPECT_EQ(pciCalls({"pmxIxSetSpeedPattern"}),
              (std::vector<std::string>{"pmxIxSetSpeedPattern(3,0,2,10000,100000,100000)"}));
    EXPECT_EQ(gSpline.calls, 0);
    // The "(" keeps pmxIxStopEmg out of this filter.
    EXPECT_EQ(pciCalls({"pmxIxStop("}), (std::vector<std::string>{"pmxIxStop(3,1,0)"}));
    // Cleared so only the calls made by OnClose are checked.
    pmxsimJournalClear();
    page->OnClose();
    EXPECT_EQ(pciCalls({"pmxIxStopEmg"}), (std::vector<std::string>{"pmxIxStopEmg(3)"}));
}

TEST_F(SplineTest, ARunningAxisStopsTheStartWithTheMessage) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    // Marks axis 0 as moving in the shared status snapshot that the page checks before a start.
    AxisStatusSnapshot.MotionState[0].store(1);
    page->hide();
    page->show();  // a show asks nothing
    pmxsimJournalClear();
    // Closes the modal warning as soon as it opens, so StartSplineMove can return.
    axtest::ModalAnswer answer([](QWidget* w) { axtest::CloseWindow(w); });
    page->StartSplineMove(0);
    EXPECT_TRUE(answer.answered());
    EXPECT_TRUE(answer.text().contains(
        "Can't run Spline Interporlation because selected axes(axis) are(is) running now. "));
    // The refusal comes before any map or speed call.
    EXPECT_TRUE(pciCalls({"pmxIxMapAxes", "pmxIxSetSpeedPattern"}).empty());
    // Restores the shared snapshot for later tests.
    AxisStatusSnapshot.MotionState[0].store(0);
}

TEST_F(SplineTest, TheNextPointIsHeldInTheSlotAfterTheList) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    point(1, 1);
    point(2, 2);
    point(3, 3);
    // Three points fill slots 0 to 2, so the editor's unregistered X goes to slot 3, at 3 × 8 =
    // +24.
    page->csedtIxSpline_ParamX->SetValue(500);
    page->SaveWorkData();
    EXPECT_EQ(WorkDataBlock(0).f64(236560 + 24), 500.0);
    page->csedtIxSpline_ParamX->SetValue(0);
    page->LoadWorkData();
    EXPECT_EQ(page->csedtIxSpline_ParamX->GetValue(), 500.0);
}

TEST_F(SplineTest, PciQx240HalvesGiveTheYList) {
    // One simulated board with this id and 8 axes, so the page sees 8 axes.
    const int ids[] = {0xB240};
    const int counts[] = {8};
    pmxsimSetBoards(ids, counts, 1);
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    // Picks X and rebuilds the Y list through the change handler; High is cleared first so the
    // handler fills it afresh.
    auto pick = [this](int x) {
        page->cmbIxSpline_AxisSelLow->setCurrentIndex(x);
        page->cmbIxSpline_AxisSelHigh->clear();
        page->cmbIxSpline_AxisSelLowChange(true);
    };
    // X = 2 lies in the lower half of 8 axes, so Y offers axes 0 to 3 and lands on axis 0.
    pick(2);
    EXPECT_EQ(items(page->cmbIxSpline_AxisSelHigh),
              (std::vector<std::string>{" Axis 0", " Axis 1", " Axis 2", " Axis 3"}));
    EXPECT_EQ(page->GetYAxis(page->cmbIxSpline_AxisSelHigh->currentIndex()), 0);
    // With X = 0, Y moves to axis 1, and the block stores X = 0 at +412 and Y = 1 at +416.
    pick(0);
    EXPECT_EQ(page->GetYAxis(page->cmbIxSpline_AxisSelHigh->currentIndex()), 1);
    EXPECT_EQ(WorkDataBlock(0).i32(236560 + 412), 0);
    EXPECT_EQ(WorkDataBlock(0).i32(236560 + 416), 1);
    // X = 5 lies in the upper half, so Y offers axes 4 to 7.
    pick(5);
    EXPECT_EQ(items(page->cmbIxSpline_AxisSelHigh),
              (std::vector<std::string>{" Axis 4", " Axis 5", " Axis 6", " Axis 7"}));
}

TEST_F(SplineTest, RtexJogStartsAndStopsMapThreeDefaultButtonMarksTheAxes) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    point(1, 1);
    // On the jog button the spline call is made on press, and the release stops map 3.
    press(1);
    EXPECT_EQ(gSpline.calls, 1);
    release(1);
    const auto stops = boardCalls(0x612);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].words[0], 3);
    // A default-button run marks X and Y in the spline column until map 3 is done.
    CCxLib::xIxMapAxes(3, 0x3, 3);
    CCxLib::xIxSetSpeedPattern(3, 0, 1, 0, 0, 1000, 10000, 10000);
    const double line[2] = {100000, 100000};
    CCxLib::xIxLineStart(3, line);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    page->StartSplineMove(0);
    // While map 3 is not done, the controls stay off and the spline flag is set for axes 0 and 1
    // on platform 2.
    EXPECT_EQ(page->ControlsEnabled.load(), 0);
    EXPECT_EQ(MoveFlag(2, 0, MoveSpline), 1);
    EXPECT_EQ(MoveFlag(2, 1, MoveSpline), 1);
    // Cleared so only the stop's calls are checked.
    axSimBoardJournalClear(0);
    page->Stop(StopKind::AsOnClose);  // the frame's stop: the emergency stop
    const auto emg = boardCalls(0x613);
    ASSERT_EQ(emg.size(), 1u);
    EXPECT_EQ(emg[0].words[0], 3);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    EXPECT_EQ(MoveFlag(2, 0, MoveSpline), 0);
}

TEST_F(SplineTest, RtexStartLeavesAMovingLinearMapMapped) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    // Map 0 is started on a line with its own axis mask and left moving.
    CCxLib::xIxMapAxes(0, 0xC, 0);
    CCxLib::xIxSetSpeedPattern(0, 1, 1, 0, 0, 1000, 10000, 10000);
    const double line[2] = {100000, 100000};
    CCxLib::xIxLineStart(0, line);
    page->hide();
    page->show();
    press(1);
    release(1);
    std::vector<int64_t> released;
    // Collects the map numbers the jog released; map 0 must not be among them.
    for (const auto& r : boardCalls(0x601))
        released.push_back(r.words[0]);
    EXPECT_EQ(released, (std::vector<int64_t>{1, 2, 3}));
    int done = 1;
    // Map 0 still reports not done, so its moving line was left alone.
    EXPECT_EQ(CCxLib::xIxIsDone(0, &done), 0);
    EXPECT_EQ(done, 0);
}

TEST_F(SplineTest, RepeatWithAFailingDoneCallWaitsTheIntervalAndTheCloseEndsTheWait) {
    // A platform no library serves: every call of the page fails.
    DevicePlatform.store(3);
    AxisCount.store(4);
    LibraryLoaded.store(1);
    AxesPresent.store(1);
    page.reset(static_cast<TSplineInterpolationForm*>(MakeSplineInterpolationPage(nullptr).release()));
    page->SplineStart = &recordSpline;
    gSpline = {};
    page->show();
    // With no library answering, the Y list stays empty.
    EXPECT_EQ(page->cmbIxSpline_AxisSelHigh->count(), 0);
    page->chkIxSpline_AutoRestart->setChecked(true);
    page->csedtIxSpline_AutoRestartInterval->SetValue(100);
    // Auto restart with an interval of 100 puts the page into its repeat loop.
    page->StartSplineMove(0);
    // The first pass ends once its done call fails; the worker flips the index.
    for (int i = 0; i < 4000 && page->Worker.MoveIndex.load() == 0; ++i)
        QTest::qWait(2);
    // The loop above polls up to 4000 times with a 2 ms wait each; the spline call count stays 0
    // because the failing pass never makes that call.
    EXPECT_EQ(page->Worker.MoveIndex.load(), 1);
    EXPECT_EQ(gSpline.calls, 0);
    // Times OnClose and WaitUntilIdle together; the close must end the interval wait well within
    // 20 seconds.
    const auto t0 = std::chrono::steady_clock::now();
    page->OnClose();
    page->WaitUntilIdle();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
    // The page is destroyed here, inside the test body.
    page.reset();
}

} // namespace

#include "GuiWait.h"
#include "MoveFlags.h"

namespace {

// NWIO: the Y list is X's module; a start maps map 3 on X's node with the
// node channels of X and Y and sets its speed, with no spline call; a
// default-button run marks the node's row until map 3 reports done.
TEST_F(SplineTest, NwioMapsTheNodeChannelsAndMarksTheNodeRowUntilMapThreeIsDone) {
    ASSERT_NO_FATAL_FAILURE(open(1, 8));
    // Scripts the network double: local axis 2 is node 6, module 0, which has two motion channels;
    // channels 0 and 1 are global axes 2 and 3, and map 3 reports not done.
    nwdoubleSetOutput("nwGnLocalAxis_Get", 2, 1, 6);  // node id
    nwdoubleSetOutput("nwGnLocalAxis_Get", 2, 3, 0);  // module index
    nwdoubleSetOutput("nwGnChannelCount_Motion", 6, 0, 2);
    nwdoubleSetCallOutput("nwGnGlobalAxis_Get(6,0,0,ptr)", 0, 2);
    nwdoubleSetCallOutput("nwGnGlobalAxis_Get(6,0,1,ptr)", 0, 3);
    nwdoubleSetOutput("nwmIxIsDone", 3, 0, 0);
    // The page's node map agrees with the script: axes 2 and 3 are channels 0 and 1 of node 6.
    AxisNodeMap[2] = {6, 0, 0};
    AxisNodeMap[3] = {6, 1, 0};
    page->cmbIxSpline_AxisSelLow->setCurrentIndex(2);
    page->cmbIxSpline_AxisSelLowChange(true);
    EXPECT_EQ(items(page->cmbIxSpline_AxisSelHigh), (std::vector<std::string>{" Axis 2", " Axis 3"}));
    EXPECT_EQ(page->GetYAxis(page->cmbIxSpline_AxisSelHigh->currentIndex()), 3);  // moved off X
    point(1, 1);
    // The journal position is taken before the start, so only lines written after it are read.
    const int before = nwdoubleJournalCount();
    page->OnMoveModeSetClick(page->smnBtnMode1);
    page->StartSplineMove(0);
    std::vector<std::string> calls;
    for (int i = before; i < nwdoubleJournalCount(); ++i) {
        const std::string line = nwdoubleJournalLine(i);
        // rfind(prefix, 0) == 0 tests for a prefix; done polls are dropped because their number
        // varies.
        if (line.rfind("nwmIx", 0) == 0 && line.rfind("nwmIxIsDone", 0) != 0)
            calls.push_back(line);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"nwmIxUnMap(3)", "nwmIxMapAxes(3,6,3,0)",
                                               "nwmIxSpeedPattern_Set(3,0,2,10000,100000,100000)"}));
    EXPECT_EQ(gSpline.calls, 0);
    // The flag sits on node 6's row.
    EXPECT_EQ(MoveFlag(1, 6, MoveSpline), 1);
    EXPECT_EQ(page->ControlsEnabled.load(), 0);
    // Once map 3 reports done, the GUI wait sees the flag cleared and the controls back on.
    nwdoubleSetOutput("nwmIxIsDone", 3, 0, 1);
    ASSERT_TRUE(axtest::waitForGui([&] { return MoveFlag(1, 6, MoveSpline) == 0; }));
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    page->Stop(StopKind::AsOnClose);
    // The filter matches both stop names, and only the emergency stop is expected.
    EXPECT_EQ(nwCalls({"nwmIxStop"}), std::vector<std::string>{"nwmIxStopEmg(3)"});
}

} // namespace

#include <QLineEdit>

namespace {

TEST_F(SplineTest, UpDownAtTheEndsMinimumSpeedAndTheExpertSpeedTab) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    point(1, 1);
    point(2, 2);
    point(3, 3);
    // Captures the list texts in order so moves can be compared.
    auto texts = [this] {
        std::vector<std::string> out;
        for (int i = 0; i < page->lstIxSpline->count(); ++i)
            out.push_back(page->lstIxSpline->item(i)->text().toStdString());
        return out;
    };
    const auto start = texts();
    // Moving the first item up, moving the last item down, and moving with no selection all leave
    // the order unchanged.
    page->lstIxSpline->setCurrentRow(0);
    page->BtnShiftPreviousClick();
    page->lstIxSpline->setCurrentRow(2);
    page->BtnShiftLaterClick();
    page->lstIxSpline->setCurrentRow(-1);
    page->BtnShiftPreviousClick();
    page->BtnShiftLaterClick();
    EXPECT_EQ(texts(), start);
    // Moving item 1 up swaps it with item 0.
    page->lstIxSpline->setCurrentRow(1);
    page->BtnShiftPreviousClick();
    EXPECT_EQ(texts(), (std::vector<std::string>{start[1], start[0], start[2]}));
    // A maximum of 131070 shows a minimum of 2.00.
    page->csedtIxSpline_MaxPPS->SetValue(131070);
    EXPECT_EQ(page->edtIxSpline_MinPPS->text(), "2.00");
    page->csedtIxSpline_MaxPPS->SetValue(0);  // no division by zero: the text stays
    EXPECT_EQ(page->edtIxSpline_MinPPS->text(), "2.00");
    // The speed tab shows in expert mode only.
    page->SetExpertMode(1);
    EXPECT_TRUE(page->pgcIxSplineSettings->isTabVisible(1));
    page->SetExpertMode(0);
    EXPECT_FALSE(page->pgcIxSplineSettings->isTabVisible(1));
}

} // namespace
