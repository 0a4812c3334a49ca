// The point-to-point page on simulated hardware: defaults, moves and stops
// by platform and mode, repeat and close, speed settings, modes and captions.
#include "GuiWait.h"
#include "AxesSelForm.h"
#include "P2PForm.h"
#include "PageFixture.h"
#include "PageSections.h"
#include "ModalAnswer.h"
#include "MoveFlags.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"
#include "WaitUntil.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <clocale>
#include <thread>

using axtest::FrameTest;
using axtest::PageTest;

namespace {

// The P2P work-data record of one platform and axis. multi is 0 for the single-axis set and 1 for
// the multi-axis set; the tests read and write the page's settings through it.
ByteView record(int platform, int axis, int multi) { return p2pdata::Record(platform, axis, multi); }

// Fixture for the point-to-point page. open binds a platform and axis count and resets the P2P
// work data to its defaults before the page is made, so the page starts from them. It then clears
// the three call journals, so the checks see only the test's own calls.
class P2PTest : public PageTest {
protected:
    void open(int platform, int axes) {
        ASSERT_NO_FATAL_FAILURE(bind(platform, axes));
        ResetP2PWorkData();
        page.reset(static_cast<TP2PForm*>(MakeP2PPage(nullptr).release()));
        page->show();
        pmxsimJournalClear();
        nwdoubleReset();
        axSimBoardJournalClear(0);
    }
    void TearDown() override {
        axtest::ClosePage(page);
        PageTest::TearDown();
    }
    // Jog moves start on press and stop on release, so the tests press and release separately.
    void press(int tag) { QTest::mousePress(page->imgMoveBtn[tag], Qt::LeftButton); }
    void release(int tag) { QTest::mouseRelease(page->imgMoveBtn[tag], Qt::LeftButton); }
    void click(PageImage* img) { QTest::mouseClick(img, Qt::LeftButton); }
    // setChecked does not emit clicked, so the click handler is run by hand.
    void multiMode() {
        page->rdoP2P_MxMode->setChecked(true);
        page->rdoP2P_MoveModeClick(page->rdoP2P_MxMode);
    }
    // Runs the move-mode menu handler directly with the chosen action.
    void menu(QAction* item) { page->OnMoveModeSetClick(item); }
    std::unique_ptr<TP2PForm> page;
};

TEST_F(PageTest, ResetWritesTheDefaultsOfThePlatform) {
    DevicePlatform.store(2);
    ResetP2PWorkData();
    // Platform 2, axis 0, single-axis set.
    const ByteView r = record(2, 0, 0);
    // The first single record of platform 2 ends at byte 89536.
    ASSERT_EQ(workdata::axisRecordOffset(2, 0) + p2pdata::SingleRecord, 89536u);
    EXPECT_EQ(r.i32(0), 0);
    EXPECT_EQ(r.i32(4), 2);
    // Nine defaults at offsets 8 to 72.
    const double doubles[] = {100.0, 100.0, 100.0, 1000000.0, 0.0, 1000000.0, 655350.0, 0.0, 0.0};
    for (size_t k = 0; k < 9; ++k)
        EXPECT_EQ(r.f64(8 + 8 * k), doubles[k]) << k;
    EXPECT_EQ(r.i32(80), 2);
    EXPECT_EQ(r.f64(88), 400000.0);
    EXPECT_EQ(r.f64(96), 800000.0);
    EXPECT_EQ(r.f64(104), 800000.0);
    EXPECT_EQ(r.i32(112), 1);
    EXPECT_EQ(WorkDataBlock(2).u32(229904), 3u);  // the multi selector: axes 0 and 1

    DevicePlatform.store(0);
    // A marker in the field at 72 shows whether the reset writes that field on platform 0.
    record(0, 5, 0).setF64(72, 9.5);
    ResetP2PWorkData();
    // Axis 5's first default differs between its single set (50) and its multi set (100).
    EXPECT_EQ(record(0, 5, 0).f64(8), 50.0);
    EXPECT_EQ(record(0, 5, 1).f64(8), 100.0);
    EXPECT_EQ(record(0, 5, 0).f64(72), 9.5);  // no end velocity on PCI
    EXPECT_EQ(WorkDataBlock(0).u32(229272 + 120), 1u);
}

TEST_F(P2PTest, PciJogMoveWritesRatiosPatternThenMovesAndStopsOnRelease) {
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    // Button 0 moves in the negative direction, -1000 here.
    press(0);
    release(0);
    // The filter keeps only calls with these prefixes, in the order they were made.
    EXPECT_EQ(pciCalls({"pmxSxSetSpeedRatio", "pmxCfgSetSpeedPattern", "pmxSxMove", "pmxSxStop"}),
              (std::vector<std::string>{"pmxSxSetSpeedRatio(0,2,50,100,100)",
                                        "pmxCfgSetSpeedPattern(0,2,10000,100000,100000)", "pmxSxMove(0,-1000,0)",
                                        "pmxSxStop(0,0,0)"}));
}

TEST_F(P2PTest, RtexJogMoveStartsOnTheBoard) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    press(0);
    // Board request 0x401 carries the axis in word 0 and the distance in word 1.
    const auto moves = boardCalls(0x401);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].words[0], 0);
    EXPECT_EQ(moves[0].words[1], -1000000);
    release(0);
    EXPECT_EQ(boardCalls(0x405).size(), 1u);  // decelerating stop
}

// A start the library refuses (here: the servo is off) is not shown as a
// running move: a repeat ends and the page and the axis are free again,
// without a word (the page shows no device result); with the servo on the
// same start runs.
struct RefusalCase {
    // The platform to bind.
    int platform;
    // Whether auto restart is on for the start.
    bool repeat;
};

// Each RefusalCase runs the whole test once.
class P2PRefusalTest : public P2PTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(P2PRefusalTest, ARefusedStartLeavesThePageUsableAndSaysNothing) {
    const RefusalCase c = GetParam();
    open(c.platform, 4);
    // The servo is switched through the board library on platform 2 and through the PCI library
    // otherwise.
    auto servo = [&c](int on) { c.platform == 2 ? CCxLib::xGnSetServoOn(0, on) : CKrxLibBase::cmGnServoOn_Set(0, on); };
    servo(0);
    menu(page->smnBtnMode1);
    // Toggled by a click, so the page's handler sees the change.
    if (page->chkP2P_AutoRestart->isChecked() != c.repeat)
        page->chkP2P_AutoRestart->click();
    Prompts p({"OK"});
    click(page->imgMoveBtn[1]);
    // From the worker the end of the run comes to the GUI thread as a queued call.
    ASSERT_TRUE(axtest::waitForGui(
        [this] { return page->Worker.RepeatRequested.load() == 0 && page->ControlsEnabled.load() == 1; }));
    // The worker is parked, and queued calls get 10 ms before the checks.
    page->Worker.WaitUntilParked();
    QTest::qWait(10);
    EXPECT_TRUE(p.texts.empty()) << p.texts.front();
    EXPECT_EQ(AxisInUse[0].load(), 0);
    EXPECT_EQ(MoveFlag(c.platform, 0, MovePointToPoint), 0);
    // With the servo on, the same start runs. The controls lock and the axis is taken until
    // StopMove ends the move, still without a message.
    servo(1);
    click(page->imgMoveBtn[1]);
    EXPECT_EQ(page->ControlsEnabled.load(), 0);
    EXPECT_EQ(AxisInUse[0].load(), 1);
    page->StopMove(1);
    EXPECT_TRUE(p.texts.empty());
}

// PCI with and without repeat, and board platform 2 with repeat.
INSTANTIATE_TEST_SUITE_P(Starts, P2PRefusalTest,
                         ::testing::Values(RefusalCase{0, true}, RefusalCase{0, false}, RefusalCase{2, true}));

// On the boards the real-value label tells the speed the board moves at:
// the page's working velocity times the ratio, not what the board held
// before (a fresh board holds 1000 pulses/s).
TEST_F(P2PTest, RtexLabelTellsTheSpeedTheBoardMovesAt) {
    open(2, 4);
    // Platform 2's default working velocity, 400000, at 100 percent.
    EXPECT_EQ(page->lblP2P_VelReal->text(), QStringLiteral("(%) (400000 PPS)"));
    page->csedtP2P_VelR->SetValue(50);
    page->hide();
    page->show();
    // At 50 percent, the label read after the page is shown again gives 400000 * 0.5 = 200000.
    EXPECT_EQ(page->lblP2P_VelReal->text(), QStringLiteral("(%) (200000 PPS)"));
    page->csedtP2P_Pos1->SetValue(3000);
    menu(page->smnBtnMode1);
    axSimBoardJournalClear(0);
    click(page->imgMoveBtn[1]);
    const auto patterns = boardCalls(0x302);
    const auto moves = boardCalls(0x401);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_FALSE(patterns.empty());
    // The last pattern request reaches the board no later than the move request.
    EXPECT_LT(patterns.back().time, moves[0].time + 1e-9);
    EXPECT_EQ(patterns.back().words[2], 200000);  // work speed, pulses/s
    EXPECT_EQ(moves[0].words[1], 3000);
    int mode = 0;
    double work = 0, acc = 0, dec = 0, ini = 0, end = 0;
    // The board's own pattern now holds the page's speed.
    CCxLib::xCfgGetSpeedPattern(0, &mode, &work, &acc, &dec, &ini, &end);
    EXPECT_EQ(work, 200000.0);
    page->StopMove(1);
}

TEST_F(P2PTest, NwioMultiMoveStartsEveryAxisBeforeTheFirstWait) {
    ASSERT_NO_FATAL_FAILURE(open(1, 4));
    // Node map entries are given for axes 0 and 2, the two axes this multi move uses.
    AxisNodeMap[0] = {3, 0, 1};
    AxisNodeMap[2] = {3, 2, 1};
    multiMode();
    // Axis 0, the current axis, is already listed; axis 2 is added.
    page->SelMx->SetAxisSelected(2, 1);
    // Cleared after the selection, so the check sees only the press.
    nwdoubleReset();
    press(0);
    // Both starts come before either wait, so the axes run together.
    EXPECT_EQ(nwCalls({"nwmSxMoveStart", "nwmSxWaitDone"}),
              (std::vector<std::string>{"nwmSxMoveStart(0,-1000)", "nwmSxMoveStart(2,-1000)", "nwmSxWaitDone(0,0)",
                                        "nwmSxWaitDone(2,0)"}));
    release(0);
}

TEST_F(P2PTest, NoListedAxisOrAnAxisNotReady) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    multiMode();
    // Empties the multi-axis list.
    page->SelMx->ClearSelection(4);
    {
        Prompts p({"OK"});
        press(0);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "No Axis is on list.\nPlease list axes up by 'Add axis' button.");
    }
    // The same check in Korean, with button 1.
    LanguageENG = 0;
    LanguageKOR = 1;
    {
        Prompts p({"OK"});
        press(1);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0],
                  "선택된 축이 없습니다.\n'이송축 추가' 버튼을 통해 이송축 리스트에 등록하여 주시기 바랍니다.");
    }
    EXPECT_TRUE(pciCalls({"pmxSxMove", "pmxMxMove"}).empty());
    // Not ready: the ratios are written, nothing moves, nothing is asked.
    page->SelMx->SetAxisSelected(1, 1);
    AxisStatusSnapshot.Ready[1].store(0);
    // No answers are given, because the press is expected to show nothing.
    Prompts p({});
    press(0);
    EXPECT_TRUE(p.texts.empty());
    EXPECT_EQ(pciCalls({"pmxSxSetSpeedRatio"}).size(), 1u);
    // The bracket in "pmxSxMove(" keeps pmxSxMoveTo out of the filter.
    EXPECT_TRUE(pciCalls({"pmxMxMove", "pmxSxMove("}).empty());
}

TEST_F(P2PTest, DefaultButtonRepeatAlternatesPositionsUntilTheEmergencyStop) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    menu(page->smnBtnMode1);
    // Operation mode 1, with its handler run; in this mode button 1 alternates between the two
    // positions.
    page->cmbP2P_OpMode->setCurrentIndex(1);
    page->cmbP2P_OpModeChange(true);
    page->chkP2P_AutoRestart->setChecked(true);
    page->csedtP2P_AutoRestartInterval->SetValue(0.1);
    click(page->imgMoveBtn[1]);
    EXPECT_EQ(page->ControlsEnabled.load(), 0);
    // Button 0 shows frame 3 while the run holds the page.
    EXPECT_EQ(page->imgMoveBtn[0]->Frame, 3);
    EXPECT_EQ(AxisInUse[0].load(), 1);
    EXPECT_EQ(MoveFlag(0, 0, MovePointToPoint), 1);
    // Waits for three moves: 1000, 0, 1000, that is position 1, then position 2 (0 here), then
    // position 1 again.
    ASSERT_TRUE(axtest::waitForGui([&] { return pciCalls({"pmxSxMoveTo"}).size() >= 3; }));
    const auto moves = pciCalls({"pmxSxMoveTo"});
    EXPECT_EQ(moves[0], "pmxSxMoveTo(0,1000,0)");
    EXPECT_EQ(moves[1], "pmxSxMoveTo(0,0,0)");
    EXPECT_EQ(moves[2], "pmxSxMoveTo(0,1000,0)");
    // Stop button 1 sends the emergency stop for axis 0.
    click(page->imgStopBtn[1]);
    EXPECT_EQ(pciCalls({"pmxSxStopEmg"}), (std::vector<std::string>{"pmxSxStopEmg(0)"}));
    page->WaitUntilIdle();
    const size_t after = pciCalls({"pmxSxMoveTo"}).size();
    // No new move during 300 ms, three intervals of 0.1 s, shows that the repeat ended.
    QTest::qWait(300);
    EXPECT_EQ(pciCalls({"pmxSxMoveTo"}).size(), after);
    EXPECT_EQ(AxisInUse[0].load(), 0);
    EXPECT_EQ(MoveFlag(0, 0, MovePointToPoint), 0);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
}

TEST_F(P2PTest, ClosingDuringALongIntervalEndsAtOnceAndStopsEveryAxis) {
    ASSERT_NO_FATAL_FAILURE(open(0, 3));
    page->chkP2P_AutoRestart->setChecked(true);
    // A 100 s interval keeps the worker waiting long after the first move.
    page->csedtP2P_AutoRestartInterval->SetValue(100);
    menu(page->smnBtnMode1);
    click(page->imgMoveBtn[1]);
    // The first move is done and the worker is in its interval.
    ASSERT_TRUE(axtest::waitForGui([&] { return pciCalls({"pmxSxMove("}).size() == 1 && page->Worker.MoveRunning.load() == 0; }));
    QTest::qWait(20);
    QElapsedTimer t;
    t.start();
    // Closing must cut the interval short and emergency-stop each of the three axes.
    page->OnClose();
    page->WaitUntilIdle();
    EXPECT_LT(t.elapsed(), 10000);  // far inside the 100 s interval
    EXPECT_EQ(page->Worker.WorkerRunning.load(), 0);
    EXPECT_EQ(pciCalls({"pmxSxStopEmg"}),
              (std::vector<std::string>{"pmxSxStopEmg(0)", "pmxSxStopEmg(1)", "pmxSxStopEmg(2)"}));
    QTest::qWait(20);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);  // not locked by a late call either
}

TEST_F(P2PTest, RtexDefaultRunKeepsItsLockUntilTheAxisIsDone) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    menu(page->smnBtnMode1);
    click(page->imgMoveBtn[1]);
    // Button 1 shows frame 3 while the run holds the page.
    EXPECT_EQ(page->imgMoveBtn[1]->Frame, 3);
    EXPECT_EQ(AxisInUse[0].load(), 1);
    EXPECT_EQ(MoveFlag(2, 0, MovePointToPoint), 1);
    QTest::qWait(30);
    EXPECT_EQ(AxisInUse[0].load(), 1);  // the board still moves it
    // 60 s of board time lets the move finish; only then is the lock released.
    axSimBoardAdvance(0, 60.0);
    ASSERT_TRUE(axtest::waitForGui([&] { return AxisInUse[0].load() == 0; }));
    EXPECT_EQ(MoveFlag(2, 0, MovePointToPoint), 0);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    // The frame's stop of this page is the emergency stop.
    click(page->imgMoveBtn[1]);
    // Stop with frameStopKind sends board request 0x406 once and frees the axis.
    page->Stop(page->frameStopKind());
    EXPECT_EQ(boardCalls(0x406).size(), 1u);
    EXPECT_EQ(AxisInUse[0].load(), 0);
}

TEST_F(P2PTest, SpeedSettingsStoreAndShowInTheCLocale) {
    // A comma-decimal locale checks that values are stored and shown with a dot.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->csedtP2P_MaxPPS->SetValue(655350);
    // With a maximum of 655350, the minimum shows 10.00.
    EXPECT_EQ(page->edtP2P_MinPPS->text(), QStringLiteral("10.00"));
    // A negative maximum is not stored as given: -5 leaves 6553.5.
    page->csedtP2P_MaxPPS->SetValue(-5);
    EXPECT_EQ(record(0, 0, 0).f64(p2pdata::MaxPps), 6553.5);
    page->csedtP2P_MaxPPS->SetValue(0);
    EXPECT_EQ(record(0, 0, 0).f64(p2pdata::MaxPps), 6553.5);  // 0 is ignored
    // The PCI label uses the library's working speed. With 10000 set here, 50 percent reads 10000
    // * 0.5 = 5000 PPS.
    ASSERT_EQ(CKrxLibBase::cmCfgSpeedPattern_Set(0, 2, 10000, 100000, 100000), 0);
    page->csedtP2P_VelR->SetValue(20);
    page->csedtP2P_VelR->SetValue(50);
    EXPECT_EQ(page->lblP2P_VelReal->text(), QStringLiteral("(%) (5000 PPS)"));
    // With acceleration and deceleration tied, setting acceleration also sets and stores
    // deceleration.
    page->chkP2P_AccDecSync->setChecked(true);
    page->csedtP2P_Acc->SetValue(20000);
    EXPECT_EQ(page->csedtP2P_Dec->GetValue(), 20000.0);
    EXPECT_EQ(record(0, 0, 0).f64(p2pdata::Decel), 20000.0);
    // The C locale is restored for later tests.
    std::setlocale(LC_ALL, "C");
}

TEST_F(P2PTest, ModesComeBackPerModeAndAPlainShowChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    // Commons of platform 0. The single-axis mode's auto-restart flag, interval, parameter mode
    // and button mode sit at 20, 24, 32 and 36; the multi-axis mode's sit at 140, 144, 152 and
    // 156.
    const ByteView c = p2pdata::CommonsOf(0);
    c.setI32(20, 1);
    c.setF64(24, 2.5);
    c.setI32(32, 3);
    c.setI32(36, 1);
    c.setI32(140, 0);
    c.setF64(144, 7.5);
    c.setI32(152, 2);
    c.setI32(156, 0);
    // A mode click loads that mode's settings into the page.
    page->rdoP2P_MoveModeClick(page->rdoP2P_SxMode);
    EXPECT_TRUE(page->chkP2P_AutoRestart->isChecked());
    EXPECT_EQ(page->csedtP2P_AutoRestartInterval->GetValue(), 2.5);
    EXPECT_EQ(page->ParamMode, 3);
    EXPECT_EQ(page->ButtonMode, 1);
    multiMode();
    EXPECT_FALSE(page->chkP2P_AutoRestart->isChecked());
    EXPECT_EQ(page->csedtP2P_AutoRestartInterval->GetValue(), 7.5);
    EXPECT_EQ(page->ParamMode, 2);
    EXPECT_EQ(page->ButtonMode, 0);

    page->hide();
    // A show without changes leaves the modified flag at 0.
    WorkDataModified = 0;
    page->show();
    EXPECT_EQ(WorkDataModified, 0);
}

TEST_F(P2PTest, MoveModeTextAndCaptionsByLanguageKeepTheCombos) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->cmbP2P_OpMode->setCurrentIndex(2);
    page->cmbP2P_SpdMode->setCurrentIndex(1);
    // Parameter mode 1 and button mode 1 give the info text below.
    menu(page->smnParamMode1);
    menu(page->smnBtnMode1);
    EXPECT_EQ(page->lblP2P_MoveModeInfo->text(), QStringLiteral("Common settings / Default Button"));
    // SetLanguage(1) gives the English captions, which differ from the initial text in one capital
    // letter.
    page->SetLanguage(1);
    EXPECT_EQ(page->lblP2P_MoveModeInfo->text(), QStringLiteral("Common Settings / Default Button"));
    page->SetLanguage(0);
    EXPECT_EQ(page->lblP2P_MoveModeInfo->text(), QString::fromUtf8("공통 설정 / 기본 버튼"));
    EXPECT_EQ(page->Label1->text(), QString::fromUtf8("단축/다축 이송"));
    // Retranslation keeps the combo indices.
    EXPECT_EQ(page->cmbP2P_OpMode->currentIndex(), 2);
    EXPECT_EQ(page->cmbP2P_OpMode->currentText(), QString::fromUtf8("2: 속도 이송"));
    EXPECT_EQ(page->cmbP2P_SpdMode->currentIndex(), 1);
}

TEST_F(P2PTest, ExpertLayoutKeyFilterAndKeypad) {
    ExpertMode = 1;
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    // Expert-mode y positions.
    EXPECT_EQ(page->csedtP2P_Pos1->y(), 209);
    EXPECT_EQ(page->csedtP2P_Pos2->y(), 232);
    page->SetExpertMode(0);
    ExpertMode = 0;
    // The normal positions are checked only after ExpertMode is cleared and SetExpertMode is
    // called again.
    page->SetExpertMode(0);
    EXPECT_EQ(page->csedtP2P_Pos1->y(), 132);
    EXPECT_EQ(page->csedtP2P_Pos2->y(), 160);
    EXPECT_FALSE(page->csedtP2P_AccR->isVisibleTo(page.get()));
    EXPECT_FALSE(page->lblP2P_DecReal->isVisibleTo(page.get()));

    // With the keypad on, its answer becomes the value.
    ASSERT_EQ(LoadKeypadLibraryFrom(QStringLiteral(AXIORA_OUT_DIR "/libPadentry.so")), 1);
    KeypadMode.store(1);
    {
        // Runs once the keypad opens: clears it, types 12.5 and confirms.
        axtest::ModalAnswer answer([](QWidget* pad) {
            axtest::PressButton(pad, "key_CLR");
            for (const char* k : {"key_1", "key_2", "key_.", "key_5"})
                axtest::PressButton(pad, k);
            axtest::PressButton(pad, "key_OK");
        });
        // With the keypad on, a press on the spin edit opens the pad modally, and its answer is in
        // place when the press returns.
        QTest::mousePress(page->csedtP2P_Pos1, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_TRUE(answer.answered());
    }
    QTest::mouseRelease(page->csedtP2P_Pos1, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(page->csedtP2P_Pos1->GetValue(), 12.5);
    // The typed value is stored in axis 0's single record.
    EXPECT_EQ(record(0, 0, 0).f64(p2pdata::Distance), 12.5);
    KeypadMode.store(0);
    FreeKeypadLibrary();

    QChar a('a'), minus('-');
    // With a null sender, the key filter blanks a letter to 0 and keeps a minus.
    TMotionPageBase::cesedtChkKeyValue(nullptr, a);
    TMotionPageBase::cesedtChkKeyValue(nullptr, minus);
    EXPECT_EQ(a, QChar(0));
    EXPECT_EQ(minus, QChar('-'));
}

TEST_F(P2PTest, PositionTwoAtZeroIsStoredAndAllAxesFollowTheSwitch) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->cmbP2P_OpMode->setCurrentIndex(1);
    page->cmbP2P_OpModeChange(true);
    // Unlike a MaxPPS of 0, a 0 for position 2 is stored.
    page->csedtP2P_Pos2->SetValue(0);
    EXPECT_EQ(record(0, 0, 0).f64(p2pdata::Position2), 0.0);
    multiMode();
    page->chkP2P_ConfigSelectAll->setChecked(true);
    // The checked state is set first, then the handler reads it.
    page->chkP2P_ConfigSelectAllClick();
    EXPECT_EQ(page->lblP2P_MoveAxisCfgInfo->text(), QStringLiteral("All Axes"));
    // With all axes chosen, one edit writes the multi record of every axis.
    page->csedtP2P_Pos1->SetValue(42);
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(record(0, a, 1).f64(p2pdata::Distance), 42.0) << a;
    page->chkP2P_ConfigSelectAll->setChecked(false);
    page->chkP2P_ConfigSelectAllClick();
    EXPECT_EQ(page->lblP2P_MoveAxisCfgInfo->text(), QStringLiteral("Axis 0"));
}

} // namespace

namespace {

TEST(RepeatWorkerTest, DonePollEndsOnDoneFailureStopAndClose) {
    RepeatWorker w;
    int calls = 0;
    // Done on the third poll, so there are three calls and the result is 0.
    EXPECT_EQ(w.PollUntilDone([&](int* done) { *done = ++calls == 3; return 0; }), 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(w.PollUntilDone([](int*) { return -2; }), -2);  // the library stopped answering
    // A stop ends a poll that is under way (one from before the poll does not).
    std::atomic<int> polls{0};
    // Stops the worker only after the second poll, so the stop lands during the poll.
    std::thread stopper([&] {
        axtest::waitUntil([&] { return polls.load() > 1; });
        w.Stop();
    });
    // Ends with 0 even though done is never set.
    EXPECT_EQ(w.PollUntilDone([&](int* done) { ++polls; *done = 0; return 0; }), 0);
    stopper.join();
    // After Close, a poll returns at once with 0.
    w.Close();
    EXPECT_EQ(w.PollUntilDone([](int* done) { *done = 0; return 0; }), 0);
}

TEST(RepeatWorkerTest, RunsPassesFlippingTheIndexUntilStopped) {
    RepeatWorker w;
    std::atomic<int> passes{0};
    std::mutex m;
    std::vector<int> indexes;
    // Start takes the pass and a callable returning 1; each pass records the index it saw.
    w.Start({[&] {
                 std::lock_guard g(m);
                 indexes.push_back(w.MoveIndex.load());
                 ++passes;
             },
             [] { return 1; }});
    // MoveIndex starts at 1, and with single shot off the passes repeat.
    w.MoveIndex.store(1);
    w.SingleShot.store(0);
    w.RequestRun();
    while (passes.load() < 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    w.Stop();
    // After the worker is parked, 20 ms more add no pass.
    w.WaitUntilParked();
    const int after = passes.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(passes.load(), after);
    std::lock_guard g(m);
    // The index flips with each pass: 1, 0, 1.
    EXPECT_EQ(indexes[0], 1);
    EXPECT_EQ(indexes[1], 0);
    EXPECT_EQ(indexes[2], 1);
}

} // namespace

namespace {

TEST_F(P2PTest, TheAxesLabelScrollsOnlyWhenLong) {
    ASSERT_NO_FATAL_FAILURE(open(0, 40));
    multiMode();
    // A down and up with 0 on a short text leaves the label at x 0.
    page->ChkAxesListShiftMouseDown(0);
    page->ChkAxesListShiftMouseUp();
    EXPECT_EQ(page->lblP2P_MoveAxesSelInfo->x(), 0);  // "0" is narrower than 245 pixels
    // With all 40 axes listed, the text is at least 245 px wide, so it can shift.
    page->SelMx->SelectAllAxes();
    page->OnMoveAxisSelectClickFrom(false);
    ASSERT_GE(page->lblP2P_MoveAxesSelInfo->width(), 245);
    page->ChkAxesListShiftMouseDown(0);
    EXPECT_TRUE(page->tmrAxesShift->isActive());
    page->ChkAxesListShiftMouseUp();
    // After one down and up the label sits 10 px to the left.
    EXPECT_EQ(page->lblP2P_MoveAxesSelInfo->x(), -10);
    // Shift 1 moves back to 0, and a second press there does not go past 0; the release stops the
    // timer.
    page->ChkAxesListShiftMouseDown(1);
    page->ChkAxesListShiftMouseDown(1);  // at the left edge it stays
    page->ChkAxesListShiftMouseUp();
    EXPECT_EQ(page->lblP2P_MoveAxesSelInfo->x(), 0);
    EXPECT_FALSE(page->tmrAxesShift->isActive());
}

} // namespace

namespace {

TEST_F(P2PTest, AJogReleaseDuringTheWaitingMoveStopsIt) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->csedtP2P_Pos1->SetValue(100000);  // far longer than the test
    // The release arrives while the move waits on the GUI thread.
    QTimer::singleShot(0, page.get(), [this] { release(0); });
    press(0);
    // Move, then Stop; the axis stopped short of the target.
    const auto calls = pciCalls({"pmxSxMove(", "pmxSxStop("});
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "pmxSxMove(0,-100000,0)");
    EXPECT_EQ(calls[1], "pmxSxStop(0,0,0)");
    double pos = 0;
    CKrxLibBase::cmStPosition_Get(0, 0, &pos);
    EXPECT_GT(pos, -100000.0);
}

} // namespace

// The page in the main window: made by the registry, docked into its sheet,
// driven by its selectors through the frame, freed by the shut-down.
#include "AppForms.h"
#include "MainForm.h"
#include "PlatformSelectForm.h"
#include "RegisterPages.h"

namespace {

TEST_F(FrameTest, ThePointToPointPageLivesInTheMainWindow) {
    // Pages are registered before start, so OpenWorkPage can make this one.
    RegisterPages();
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    // The default start binds 8 axes.
    ASSERT_EQ(AxisCount.load(), 8);
    m.OpenWorkPage(PageP2P);
    auto* page = dynamic_cast<TP2PForm*>(m.Page(PageP2P));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), m.sheet(PageP2P));
    EXPECT_TRUE(page->isVisible());
    ASSERT_NE(page->SelSx, nullptr);
    EXPECT_EQ(page->SelSx->ButtonCount, 8);
    // A single-selector click saves the old axis's settings and shows the new one's.
    page->csedtP2P_Pos1->SetValue(123);
    // A click on the axis 3 label in the single selector.
    QTest::mouseClick(page->SelSx->lblAxis[3], Qt::LeftButton);
    EXPECT_EQ(page->CurrentAxis, 3);
    EXPECT_EQ(page->lblP2P_MoveAxisCfgInfo->text(), QStringLiteral("Axis 3"));
    // The old axis 0 record now holds 123.
    EXPECT_EQ(p2pdata::Record(0, 0, 0).f64(p2pdata::Distance), 123.0);
    EXPECT_EQ(page->lblP2P_MoveAxesSelInfo->text(), QStringLiteral("3"));
    // The frame's stop of column 5 is this page's emergency stop.
    EXPECT_EQ(page->frameStopKind(), StopKind::Emergency);
    // A reset of the work data reaches the page's defaults.
    p2pdata::Record(0, 5, 1).setF64(p2pdata::VelRatio, 1.0);
    EXPECT_TRUE(RunPageReset(PageP2P));
    EXPECT_EQ(p2pdata::Record(0, 5, 1).f64(p2pdata::VelRatio), 100.0);
}

} // namespace

namespace {

TEST_F(P2PTest, TheOperationScrollBarShowsOnlyOnAShortPage) {
    ASSERT_NO_FATAL_FAILURE(open(0, 2));
    EXPECT_FALSE(page->OpScrollBar->isVisible());
    // 500 px is shorter than the page's content, so the scroll bar appears at full height with
    // maximum 109.
    page->resize(388, 500);
    EXPECT_TRUE(page->OpScrollBar->isVisible());
    EXPECT_EQ(page->OpScrollBar->height(), 500);
    EXPECT_EQ(page->OpScrollBar->maximum(), 109);
    page->OpScrollBar->setValue(50);
    // At 614 px the bar hides and scrolls back to 0.
    page->resize(388, 614);
    EXPECT_FALSE(page->OpScrollBar->isVisible());
    EXPECT_EQ(page->OpScrollBar->value(), 0);
}

} // namespace

#include "LanguageFiles.h"

namespace {

TEST(PageCaptions, TheChineseTitleComesFromTheCaptionFile) {
    LanguageFileCaptions.assign({{"Op1LinearIntp", QString::fromUtf8("直線補間")}});
    EXPECT_EQ(TMotionPageBase::ChineseTitle("Op1LinearIntp"), QString::fromUtf8("直線補間"));
    // An unknown key gives an empty string.
    EXPECT_EQ(TMotionPageBase::ChineseTitle("Op1HomeReturn"), QString());
    LanguageFileCaptions.clear();
}

} // namespace

namespace {

// A platform switch while a default-button run holds RTEX axis 0: the frame
// stops the page with its emergency stop before the library is replaced.
TEST_F(FrameTest, APlatformSwitchStopsARunningPointToPointMove) {
    RegisterPages();
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    axSimBoardReset(0);
    // Board 0's simulator is reset and set on a virtual clock with step 0.001 before the device is
    // loaded.
    axSimBoardUseVirtualClock(0, 0.001);
    // The platform 2 library is made and its device loaded before the page opens.
    ASSERT_EQ(CreateDeviceLib(2), 1);
    int servos = 0;
    ::xGnLoadDevice(0, &servos);
    DevicePlatform.store(2);
    AxisCount.store(4);
    // Each of the 4 axes is servo on and ready, so the run can start.
    for (int a = 0; a < 4; ++a) {
        CCxLib::xGnSetServoOn(a, 1);
        AxisStatusSnapshot.Ready[a].store(1);
    }
    ResetP2PWorkData();
    m.OpenWorkPage(PageP2P);
    auto* page = dynamic_cast<TP2PForm*>(m.Page(PageP2P));
    ASSERT_NE(page, nullptr);
    // The page's axis setup is redone for 4 axes, since the platform was changed after the window
    // started.
    page->InitPlatformAxes(4, true);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
    ASSERT_EQ(AxisInUse[0].load(), 1);
    ASSERT_EQ(MoveFlag(2, 0, MovePointToPoint), 1);
    // The journal is on and empty, so the count below covers only the switch.
    axSimBoardSetJournal(0, 1);
    axSimBoardJournalClear(0);
    {
        // The switch's prompts are answered OK, OK, Cancel, in that order.
        Prompts p({"OK", "OK", "Cancel"});
        PlatformSelectForm->PlatformSelect(0);
    }
    int emergency = 0;
    AxSimBoardRequest r{};
    // Counts emergency stop requests, 0x406, whose word 0 is axis 0.
    for (int i = 0; i < axSimBoardJournalCount(0); ++i)
        if (axSimBoardJournalEntry(0, i, &r) && r.code == 0x406 && r.words[0] == 0)
            ++emergency;
    EXPECT_EQ(emergency, 1);
    EXPECT_EQ(MoveFlag(2, 0, MovePointToPoint), 0);
    // The forms are freed before the device is unloaded and the libraries are released.
    forms.reset();
    ::xGnUnloadDevice();
    ReleaseDeviceLibs();
    axSimBoardReset(0);
}

} // namespace

namespace {

TEST_F(P2PTest, FileDialogsOfThePagesGoThroughTheSeam) {
    ASSERT_NO_FATAL_FAILURE(open(0, 2));
    answerFileDialogs(QStringLiteral("/tmp/points.txt"));
    // false asks for an open dialog. The seam returns the answered name and records the kind and
    // title.
    EXPECT_EQ(page->AskFileName(QStringLiteral("Open Points"), {}, QStringLiteral("*.txt"), false),
              QStringLiteral("/tmp/points.txt"));
    EXPECT_EQ(fileDialogs, (std::vector<std::string>{"open: Open Points"}));
}

} // namespace

namespace {

// What an image control draws, and what it should: its picture, greyed as the
// style greys a disabled picture while the control is disabled.
QImage drawn(QWidget* w) {
    // Starts transparent. DrawChildren without DrawWindowBackground paints only what the control
    // itself draws.
    QImage out(w->size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    w->render(&out, {}, {}, QWidget::DrawChildren);  // without the window's background
    return out;
}

QImage look(const PageImage* img, bool enabled) {
    // The current frame's picture, greyed through the style when the control is disabled.
    QPixmap picture = img->Canvas;
    if (!enabled) {
        QStyleOption opt;
        opt.initFrom(img);
        picture = img->style()->generatedIconPixmap(QIcon::Disabled, picture, &opt);
    }
    // Converted to the same format as drawn, so the two images can be compared.
    return picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Disabled by a call on it or on its parent, an image is drawn disabled at
// once, whatever frame its handlers paint meanwhile, and enabled again it
// shows its frame.
TEST(PageImageTest, DrawnInTheStateItIsIn) {
    QWidget parent;
    auto* img = new PageImage(&parent, "imgMoveBtn0", 0, TMotionPageBase::LoadStrip("BMP_MOVE_BTN0"), {73, 39});
    img->PaintFrame(1);
    // The enabled and disabled looks must differ, or the checks below would prove nothing.
    ASSERT_NE(look(img, true), look(img, false));
    EXPECT_EQ(drawn(img), look(img, true));
    img->setEnabled(false);
    EXPECT_EQ(drawn(img), look(img, false));
    // A frame painted while disabled is still drawn greyed.
    img->PaintFrame(0);
    EXPECT_EQ(drawn(img), look(img, false));
    img->setEnabled(true);
    EXPECT_EQ(drawn(img), look(img, true));
    // Disabling the parent disables the image too.
    parent.setEnabled(false);
    EXPECT_EQ(drawn(img), look(img, false));
    parent.setEnabled(true);
    EXPECT_EQ(drawn(img), look(img, true));
}

// On the boards, Single Axis -> Multi Axis -> Single Axis by the arrow keys
// on the focused radio button and then by clicks: the add/remove-axis button
// is drawn enabled only in multi-axis mode, its "Delete Axis" caption light
// on the dark frame while enabled and grey as any disabled caption.
class P2PAxisSelectLookTest : public P2PTest, public ::testing::WithParamInterface<int> {};

TEST_P(P2PAxisSelectLookTest, FollowsTheModeByKeysAndByMouse) {
    ASSERT_NO_FATAL_FAILURE(open(GetParam(), 4));
    // An active window, so keys reach the focused radio button.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    PageImage* img = page->imgMoveAxisSelect;
    QLabel* caption = page->lblMoveAxisSelect;
    // The caption colour while enabled.
    const QColor light(0xE6, 0xE9, 0xED);
    const QColor grey = QPalette().color(QPalette::Disabled, QPalette::WindowText);
    auto expectMode = [&](bool multi, const char* how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(page->MultiAxisMode, multi ? 1 : 0);
        EXPECT_EQ(img->isEnabled(), multi);
        EXPECT_EQ(img->Frame, 2);  // axis 0, the current one, is listed
        EXPECT_EQ(drawn(img), look(img, multi));
        EXPECT_EQ(caption->text(), QStringLiteral("Delete Axis"));
        const QPalette::ColorGroup group = multi ? QPalette::Active : QPalette::Disabled;
        EXPECT_EQ(caption->palette().color(group, QPalette::WindowText), multi ? light : grey);
    };
    page->rdoP2P_SxMode->setFocus();
    ASSERT_TRUE(page->rdoP2P_SxMode->hasFocus());
    // Right on Single Axis moves to Multi Axis and switches the mode.
    QTest::keyClick(page->rdoP2P_SxMode, Qt::Key_Right);
    expectMode(true, "Right key");
    QTest::keyClick(page->rdoP2P_MxMode, Qt::Key_Left);
    expectMode(false, "Left key");
    QTest::mouseClick(page->rdoP2P_MxMode, Qt::LeftButton);
    expectMode(true, "click on Multi Axis");
    QTest::mouseClick(page->rdoP2P_SxMode, Qt::LeftButton);
    expectMode(false, "click on Single Axis");
}

INSTANTIATE_TEST_SUITE_P(Boards, P2PAxisSelectLookTest, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "Rtex" : "Mechatrolink"; });

} // namespace
