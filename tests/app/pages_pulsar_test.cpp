// The manual-pulse-generator page on the simulated PCI SDK: axis choice and
// its reads, moves and the stop with the activity label, the speed edits'
// zero rule, the Apply images, the stored axis and captions; the simulated
// pulser itself.
#include "LanguageFiles.h"
#include "ManualPulsarForm.h"
#include "PageFixture.h"
#include "PageSections.h"
#include "PlatformSelectForm.h"
#include "AppForms.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <string>

using axtest::PageTest;

namespace {

// Fixture for the manual pulsar page; every helper below uses page, so a test must call open
// first.
class PulsarTest : public PageTest {
protected:
    // On platform 0 the simulated axis count is set before bind so the binding sees that many
    // axes. Both journals are cleared after the show, so later assertions see only the calls the
    // test itself causes, not the reads made while the page builds and shows.
    void open(int platform, int axes) {
        if (platform == 0)
            pmxsimSetAxisCount(axes);
        ASSERT_NO_FATAL_FAILURE(bind(platform, axes));
        page.reset(static_cast<TManualPulsarForm*>(MakeManualPulsarPage(nullptr).release()));
        page->InitAxisList(axes);
        page->show();
        pmxsimJournalClear();
        nwdoubleReset();
    }
    // OnClose runs before the page is destroyed. The caption table is cleared so one test's
    // caption override cannot reach the next test.
    void TearDown() override {
        if (page) {
            page->OnClose();
            page.reset();
        }
        LanguageFileCaptions.clear();
        PageTest::TearDown();
    }
    // Sets the combo and then runs the page's change handler, as a user's pick would.
    void choose(int axis) {
        page->cmbPulsar_AxisSelect->setCurrentIndex(axis);
        page->cmbPulsar_AxisSelectChange();
    }
    void mode(int m) {
        page->cmbPulsar_MoveMode->setCurrentIndex(m);
        page->cmbPulsar_MoveModeChange(true);
    }
    void click(PageImage* img) { QTest::mouseClick(img, Qt::LeftButton); }
    std::unique_ptr<TManualPulsarForm> page;
};

// For each of the four move modes, the move image on axis 2 sends that mode's start call followed
// by one IsActive read, and the label turns Active. The stop image sends an emergency stop, and
// the label returns to Inactive. The home start passes home type 0, and the relative and absolute
// starts pass the page's opening position of 1000.
TEST_F(PulsarTest, MoveByModeThenActiveUntilTheStop) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    choose(2);
    const char* starts[] = {"pmxPlsrHomeMoveStart(2,0)", "pmxPlsrVMoveStart(2)", "pmxPlsrMoveStart(2,1000)",
                            "pmxPlsrMoveToStart(2,1000)"};
    for (int m = 0; m < 4; ++m) {
        mode(m);
        // Cleared on each pass so the journal holds only this click's calls and not the mode
        // change's.
        pmxsimJournalClear();
        click(page->imgMoveBtn[0]);
        EXPECT_EQ(pciCalls({"pmxPlsr"}), (std::vector<std::string>{starts[m], "pmxPlsrIsActive(2,ptr)"}));
        EXPECT_EQ(page->lblPulsar_IsActiveResult->text(), QStringLiteral("Active")) << m;
        click(page->imgStopBtn[0]);
        EXPECT_EQ(pciCalls({"pmxSxStop"}), (std::vector<std::string>{"pmxSxStopEmg(2)"}));
        EXPECT_EQ(page->lblPulsar_IsActiveResult->text(), QStringLiteral("Inactive"));
    }
}

// A running selected axis blocks the move with a prompt in the current language, and no SDK call
// is made (journal count 0).
TEST_F(PulsarTest, RunningAxisPromptInEveryLanguage) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    // A nonzero motion state on axis 0 marks as running the axis the show selected.
    AxisStatusSnapshot.MotionState[0].store(11);
    struct Case {
        int kor, eng, jpn;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, 0, "Can't run Manual Pulsar Action because selected axes(axis) are(is) running now."},
        {1, 0, 0, "선택된 축은 구동중이므로 Manual Pulsar 작업을 수행할 수 없습니다."},
        {0, 0, 1, "選擇された 軸は 驅動中なので マニュアル パルス 作業を 遂行することが できません."}};
    for (const Case& c : cases) {
        // The comma operator sets all three language flags. Exactly one is 1 in each case.
        LanguageKOR = c.kor, LanguageENG = c.eng, LanguageJPN = c.jpn;
        // Answers each prompt with OK and records its text, so p.texts holds what the click
        // showed.
        Prompts p({"OK"});
        click(page->imgMoveBtn[0]);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], c.text);
    }
    EXPECT_EQ(pmxsimJournalCount(), 0);
}

// Choosing an axis reads its state in a fixed order. The move mode is kept per axis: axis 0 keeps
// mode 3 while axis 1 shows its own mode 1.
TEST_F(PulsarTest, AxisChangeReadsInOrderAndEachAxisKeepsItsMode) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    mode(3);
    pmxsimJournalClear();
    choose(1);
    std::vector<std::string> calls;
    char line[256];
    for (int i = 0; i < pmxsimJournalCount(); ++i) {
        pmxsimJournalLine(i, line, sizeof line);
        // Keeps only the function name. A line without '(' makes find return npos, and substr then
        // keeps the whole line.
        calls.push_back(std::string(line).substr(0, std::string(line).find('(')));
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"pmxPlsrIsActive", "pmxPlsrGetInMode", "pmxPlsrGetGain",
                                               "pmxCfgGetSpeedPattern", "pmxCfgGetSpeedRange",
                                               "pmxSxOptGetIniSpeed", "pmxCfgGetFilterAB"}));
    // The filter read for axis 1 passes 1 as its second argument.
    EXPECT_EQ(pciCalls({"pmxCfgGetFilterAB"}), (std::vector<std::string>{"pmxCfgGetFilterAB(1,1,ptr)"}));
    EXPECT_EQ(page->cmbPulsar_MoveMode->currentIndex(), 1);
    EXPECT_FALSE(page->csedtPulsar_Position->isEnabled());
    choose(0);
    EXPECT_EQ(page->cmbPulsar_MoveMode->currentIndex(), 3);
    EXPECT_TRUE(page->csedtPulsar_Position->isEnabled());
    EXPECT_EQ(page->lblPulsar_Position->text(), QStringLiteral("Position"));
    // The position and the home type share one place: only the one in front shows.
    QWidget* sheet = page->tabPulsar_ConfigSet;
    // isVisibleTo checks against the tab sheet, so the result does not depend on which tab is
    // current.
    EXPECT_TRUE(page->csedtPulsar_Position->isVisibleTo(sheet));
    EXPECT_FALSE(page->cmbPulsar_HomeType->isVisibleTo(sheet));
    // Mode 0 (home move) swaps in the home-type combo and the label text at the same place.
    mode(0);
    EXPECT_TRUE(page->cmbPulsar_HomeType->isEnabled());
    EXPECT_EQ(page->lblPulsar_Position->text(), QStringLiteral("Home Return Mode"));
    EXPECT_TRUE(page->cmbPulsar_HomeType->isVisibleTo(sheet));
    EXPECT_FALSE(page->csedtPulsar_Position->isVisibleTo(sheet));
}

// Under a German locale, where the decimal separator is a comma, the min-speed text still uses a
// point.
TEST_F(PulsarTest, SpeedEditsZeroRuleMinimumAndSync) {
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    TQUENSpinEdit* vel = page->csedtPulsar_Vel;
    // Zero is rejected as a speed: WorkSpeed keeps its opening 10000.
    vel->SetValue(0);
    EXPECT_EQ(page->WorkSpeed, 10000.0);  // 0 is not stored
    vel->setFocus();
    vel->setCursorPosition(0);
    // Typing 5 in front of the shown zero gives 5 and not 50, so the zero is not kept as a digit.
    QTest::keyClick(vel, Qt::Key_5);
    EXPECT_EQ(page->WorkSpeed, 5.0);
    EXPECT_EQ(vel->GetValue(), 5.0);
    page->csedtPulsar_MaxPPS->SetValue(655350);
    page->csedtPulsar_MaxPPS->SetValue(1000);
    // The derived minimum shows two decimals: 0.02 for a maximum of 1000, and 10.00 for 655350.
    EXPECT_EQ(page->edtPulsar_MinPPS->text(), QStringLiteral("0.02"));
    page->csedtPulsar_MaxPPS->SetValue(655350);
    EXPECT_EQ(page->edtPulsar_MinPPS->text(), QStringLiteral("10.00"));
    // With speed sync on, which is the default, an acceleration edit copies into the deceleration
    // field and into Decel.
    ASSERT_TRUE(page->chkPulsar_SpdSync->isChecked());
    page->csedtPulsar_Acc->SetValue(5000);
    EXPECT_EQ(page->csedtPulsar_Dec->GetValue(), 5000.0);
    EXPECT_EQ(page->Decel, 5000.0);
    // The read minimum shows in its shortest form.
    ASSERT_EQ(CKrxLibBase::cmCfgSpeedRange_Set(1, 655350), 0);
    choose(1);
    double lo = 0, hi = 0;
    ASSERT_EQ(CKrxLibBase::cmCfgSpeedRange_Get(1, &lo, &hi), 0);
    EXPECT_EQ(page->edtPulsar_MinPPS->text(), QString::number(lo, 'g', 15));
    std::setlocale(LC_ALL, "C");
}

// A speed emptied with Backspace and typed anew in the active page: the
// field keeps the digits typed, and they are the speed stored.
TEST_F(PulsarTest, SpeedEmptiedAndTypedAnewIsTheDigitsTyped) {
    // The window must be active for the focus and key events below to reach the edit.
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    TQUENSpinEdit* vel = page->csedtPulsar_Vel;
    for (const char* typed : {"5", "250"}) {
        SCOPED_TRACE(typed);
        vel->setFocus(Qt::TabFocusReason);
        // Tab focus selects the whole text, so one Backspace empties the field.
        ASSERT_EQ(vel->selectedText(), vel->text());
        QTest::keyClick(vel, Qt::Key_Backspace);
        QTest::keyClicks(vel, QString::fromLatin1(typed));
        EXPECT_EQ(vel->text().toStdString(), typed);
        EXPECT_EQ(page->WorkSpeed, std::stod(typed));
        // Moving focus away ends this edit, so the next pass's tab focus selects all of the text
        // again.
        page->csedtPulsar_Acc->setFocus(Qt::TabFocusReason);
    }
}

// The three Apply images each write one setting to axis 3: input mode with inversion, gain with
// divider, and the A/B noise filter. Expert mode is turned on before opening and off at the end.
TEST_F(PulsarTest, ApplyImagesWriteInputModeGainAndFilter) {
    ExpertMode = 1;
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    choose(3);
    page->cmbPulsar_InputMode->setCurrentIndex(2);
    page->chkPulsar_IsInverse->setChecked(true);
    click(page->imgCfgBtn[0]);
    page->csedtPulsar_GainFactor->SetValue(40);
    // The gain edit turns 40 into 32, and 32 is the value written.
    EXPECT_EQ(page->csedtPulsar_GainFactor->GetValue(), 32.0);
    page->csedtPulsar_DivFactor->SetValue(2048);
    click(page->imgCfgBtn[1]);
    page->cmbPulsar_NoiseFilterAB->setCurrentIndex(1);
    page->cmbPulsar_NoiseFilterABChange();
    click(page->imgCfgBtn[2]);
    EXPECT_EQ(pciCalls({"pmxPlsrSet", "pmxCfgSetFilterAB"}),
              (std::vector<std::string>{"pmxPlsrSetInMode(3,2,1)", "pmxPlsrSetGain(3,32,2048)",
                                        "pmxCfgSetFilterAB(3,1,1)"}));
    // Read back on the next choice of the axis.
    choose(0);
    // Choosing away and back reloads axis 3 from the SDK, which shows the writes took effect.
    choose(3);
    EXPECT_EQ(page->cmbPulsar_InputMode->currentIndex(), 2);
    EXPECT_TRUE(page->chkPulsar_IsInverse->isChecked());
    EXPECT_EQ(page->csedtPulsar_GainFactor->GetValue(), 32.0);
    ExpertMode = 0;
}

// The pulsar axis is stored as a 4-byte int in platform 0's common section. The absolute offset
// 230232 is asserted so a layout change fails here first.
TEST_F(PulsarTest, StoredAxisAfterABindAndOnShow) {
    const ByteView field = pagesections::CommonSection(0, pulsardata::PulsarAxis, 4);
    ASSERT_EQ(workdata::pageCommonOffset(0) + pulsardata::PulsarAxis, 230232u);
    field.setI32(0, 5);
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    // The show ignores the stored 5. Only InitAxisList reads it, setting both the combo and
    // CurrentAxis to 5.
    EXPECT_EQ(page->cmbPulsar_AxisSelect->currentIndex(), 0);  // the show picks axis 0
    page->InitAxisList(8);
    EXPECT_EQ(page->cmbPulsar_AxisSelect->currentIndex(), 5);
    EXPECT_EQ(page->CurrentAxis, 5);
    field.setI32(0, 9);
    // A stored 9 is out of range for 8 axes, so the list falls back to index 0.
    page->InitAxisList(8);
    EXPECT_EQ(page->cmbPulsar_AxisSelect->currentIndex(), 0);
    // While the platform is ready, a show stores axis 0 and leaves the data unmodified.
    field.setI32(0, 5);
    page->InitAxisList(8);
    TPlatformSelectForm select;
    // Swaps in a local platform form and restores the global pointer at the end.
    TPlatformSelectForm* const before = PlatformSelectForm;
    PlatformSelectForm = &select;
    select.PlatformReady = 1;
    WorkDataModified = 0;
    page->hide();
    page->show();
    // A show while the platform is ready writes 0 to the stored axis but leaves WorkDataModified
    // at 0.
    EXPECT_EQ(field.i32(0), 0);
    EXPECT_EQ(WorkDataModified, 0);
    PlatformSelectForm = before;
}

// On platform 2 (boards), the axis list has no selection (-1), and the move, stop and apply images
// call neither the board nor the PCI simulation.
TEST_F(PulsarTest, BoardPlatformLeavesNoAxisChosenAndCallsNothing) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    page->InitAxisList(4);
    EXPECT_EQ(page->cmbPulsar_AxisSelect->currentIndex(), -1);
    axSimBoardJournalClear(0);
    pmxsimJournalClear();
    click(page->imgMoveBtn[0]);
    click(page->imgStopBtn[0]);
    click(page->imgCfgBtn[0]);
    EXPECT_EQ(axSimBoardJournalCount(0), 0);
    EXPECT_EQ(pmxsimJournalCount(), 0);
}

// The caption table overrides only the Chinese title (language 3). Korean captions rebuild the
// combos' texts, and the move mode index survives both language changes.
TEST_F(PulsarTest, CaptionsKeepCombosAndTheChineseTitle) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    LanguageFileCaptions.assign({{"Op1ManualPulsar", QStringLiteral("ZH-MPG")}});
    mode(2);
    page->SetLanguage(0);
    EXPECT_EQ(page->cmbPulsar_MoveMode->currentText(), QString::fromUtf8("2: 상대좌표 이송"));
    EXPECT_EQ(page->lblPulsar_Position->text(), QString::fromUtf8("이송 좌표"));
    // The input-mode item text carries its leading and trailing spaces.
    EXPECT_EQ(page->cmbPulsar_InputMode->itemText(0), QStringLiteral(" 0: 1X A/B "));
    page->SetLanguage(3);
    EXPECT_EQ(page->Label1->text(), QStringLiteral("ZH-MPG"));
    EXPECT_EQ(page->lblPulsar_MinPPS->text(), QStringLiteral("Motino Min Speed"));
    EXPECT_EQ(page->cmbPulsar_MoveMode->currentIndex(), 2);
}

// With gain 2 over 1, feeding 5000 pulses moves 5000 × 2 = 10000. After the emergency stop the
// pulser is inactive and further pulses move nothing.
TEST_F(PageTest, SimulatedPulserFollowsFedPulsesAndEndsAtItsDistance) {
    pmxsimSetAxisCount(4);
    ASSERT_NO_FATAL_FAILURE(bind(0, 4));
    CKrxLibBase::cmGnServoOn_Set(0, 1);
    ASSERT_EQ(CKrxLibBase::cmPlsrGain_Set(0, 2, 1), 0);
    ASSERT_EQ(CKrxLibBase::cmPlsrVMoveStart(0), 0);
    ASSERT_EQ(pmxsimPulserFeed(0, 5000), 0);
    double pos = 0;
    CKrxLibBase::cmStPosition_Get(0, 0, &pos);
    EXPECT_EQ(pos, 10000.0);
    CKrxLibBase::cmSxStopEmg(0);
    int active = -1;
    ASSERT_EQ(CPmxLib::mmPlsrIsActive(0, &active), 0);
    EXPECT_EQ(active, 0);
    ASSERT_EQ(pmxsimPulserFeed(0, 5000), 0);  // stopped: nothing moves
    CKrxLibBase::cmStPosition_Get(0, 0, &pos);
    EXPECT_EQ(pos, 10000.0);

    // Inverted input with a -1000 distance: 300 pulses at gain 2 move the position down 600, to
    // 9400. The next 5000 pulses stop at the distance, 10000 − 1000 = 9000, and the pulser goes
    // inactive.
    ASSERT_EQ(CKrxLibBase::cmPlsrInMode_Set(0, 2, 1), 0);  // inverted
    ASSERT_EQ(CKrxLibBase::cmPlsrMoveStart(0, -1000), 0);
    ASSERT_EQ(pmxsimPulserFeed(0, 300), 0);
    CKrxLibBase::cmStPosition_Get(0, 0, &pos);
    EXPECT_EQ(pos, 9400.0);
    ASSERT_EQ(pmxsimPulserFeed(0, 5000), 0);
    CKrxLibBase::cmStPosition_Get(0, 0, &pos);
    EXPECT_EQ(pos, 9000.0);
    ASSERT_EQ(CPmxLib::mmPlsrIsActive(0, &active), 0);
    EXPECT_EQ(active, 0);
}

// In the simulation, axis 3's master is axis 2. Registered with inversion, the slave mirrors the
// master's 500 as -500 over 100 steps of 0.05. Releasing returns the state to 0, and registering
// with a speed of 0 fails.
TEST_F(PageTest, SimulatedSlaveFollowsItsMasterInverted) {
    pmxsimSetAxisCount(4);
    ASSERT_NO_FATAL_FAILURE(bind(0, 4));
    for (int a = 0; a < 4; ++a)
        CKrxLibBase::cmGnServoOn_Set(a, 1);
    int master = -1, state = -1;
    ASSERT_EQ(CKrxLibBase::cmMsMasterAxis_Get(3, &master), 0);
    EXPECT_EQ(master, 2);
    ASSERT_EQ(CKrxLibBase::cmMsRegisterSlave(3, 655350, 1), 0);
    ASSERT_EQ(CKrxLibBase::cmMsCheckSlaveState(3, &state), 0);
    EXPECT_EQ(state, 1);
    ASSERT_EQ(CKrxLibBase::cmSxMoveStart(2, 500), 0);
    for (int i = 0; i < 100; ++i)
        pmxsimAdvance(0.05);
    double pos = 0;
    CKrxLibBase::cmStPosition_Get(2, 0, &pos);
    EXPECT_EQ(pos, 500.0);
    CKrxLibBase::cmStPosition_Get(3, 0, &pos);
    EXPECT_EQ(pos, -500.0);
    ASSERT_EQ(CKrxLibBase::cmMsUnregisterSlave(3), 0);
    ASSERT_EQ(CKrxLibBase::cmMsCheckSlaveState(3, &state), 0);
    EXPECT_EQ(state, 0);
    EXPECT_NE(CKrxLibBase::cmMsRegisterSlave(3, 0.0, 0), 0);  // no speed to follow at
}

} // namespace

// The master/slave page.
#include "MasterSlaveForm.h"
#include "AxioraHost.h"

namespace {

// Fixture for the master/slave page. Its records are reset before the page is built, so each test
// starts from defaults.
class MasterSlaveTest : public PageTest {
protected:
    void open(int platform, int axes) {
        if (platform == 0)
            pmxsimSetAxisCount(axes);
        ASSERT_NO_FATAL_FAILURE(bind(platform, axes));
        ResetMasterSlaveWorkData();
        page.reset(static_cast<TMasterSlaveForm*>(MakeMasterSlavePage(nullptr).release()));
        page->InitAxisList(axes);
        page->show();
        pmxsimJournalClear();
        nwdoubleReset();
    }
    void TearDown() override {
        page.reset();
        // The hook's user pointer is a test's local vector, so the hook is cleared before that
        // vector goes away.
        axHostSetMessageHook(nullptr, nullptr);
        PageTest::TearDown();
    }
    void choose(int axis) {
        page->cmbMS_SlaveAxisSelect->setCurrentIndex(axis);
        page->cmbMS_SlaveAxisSelectChange();
    }
    void click(PageImage* img) { QTest::mouseClick(img, Qt::LeftButton); }
    std::unique_ptr<TMasterSlaveForm> page;
};

// On platform 0 the reset writes one 2192-byte record per axis for 64 axes, starting at 89576, and
// sets the stored slave axis at 230064 to 1. The bytes at +12 and +20 lie between the written
// fields and keep their values.
TEST_F(PageTest, MasterSlaveResetWritesPciRecordsAndTheSlaveAxis) {
    DevicePlatform.store(0);
    const ByteView block = WorkDataBlock(0);
    block.setI32(89576 + 12, 0x55);
    block.setI32(89576 + 2192 * 63 + 20, 0x66);
    ResetMasterSlaveWorkData();
    for (int a : {0, 31, 63}) {
        const size_t at = 89576 + 2192 * size_t(a);
        EXPECT_EQ(block.f64(at), 655350.0);
        EXPECT_EQ(block.i32(at + 8), 0);
        EXPECT_EQ(block.i32(at + 16), 2);
        EXPECT_EQ(block.f64(at + 24), 655350.0);
        EXPECT_EQ(block.f64(at + 32), 0.0);
        EXPECT_EQ(block.f64(at + 40), 10000.0);
        EXPECT_EQ(block.f64(at + 48), 100000.0);
        EXPECT_EQ(block.f64(at + 56), 100000.0);
        EXPECT_EQ(block.i32(at + 64), 1);
    }
    EXPECT_EQ(block.i32(89576 + 12), 0x55);
    EXPECT_EQ(block.i32(89576 + 2192 * 63 + 20), 0x66);
    EXPECT_EQ(block.i32(230064), 1);
    // Nothing of this page on the boards' blocks.
    DevicePlatform.store(2);
    // Snapshot of the board block to prove the reset leaves it byte for byte.
    const std::vector<uint8_t> before(WorkDataBlock(2).data(), WorkDataBlock(2).data() + WorkDataBlock(2).size());
    ResetMasterSlaveWorkData();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), WorkDataBlock(2).data()));
}

// The show selects slave 1, whose master is axis 0. Registration first sets the master's output
// mode to the chosen command mode, then registers the slave with its speed and inversion flag.
TEST_F(MasterSlaveTest, RegisterReleaseAndRefusals) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    EXPECT_EQ(page->cmbMS_SlaveAxisSelect->currentIndex(), 1);
    EXPECT_EQ(page->lblMS_ChkMasterAxis->text(), QStringLiteral("Axis 0"));
    page->cmbMS_MasterCmdMode->setCurrentIndex(2);
    page->chkMS_SlaveInverse->setChecked(true);
    page->chkMS_SlaveInverseClick();
    click(page->imgMoveBtn[0]);
    EXPECT_EQ(pciCalls({"pmxCfgSetOutMode", "pmxMsRegisterSlave"}),
              (std::vector<std::string>{"pmxCfgSetOutMode(0,2)", "pmxMsRegisterSlave(1,655350,1)"}));
    EXPECT_EQ(page->lblMS_ChkSlaveState->text(), QStringLiteral("Registration"));
    page->SetLanguage(0);
    EXPECT_EQ(page->lblMS_ChkSlaveState->text(), QString::fromUtf8("등록"));
    page->SetLanguage(1);

    // A refused release leaves the registration shown.
    pmxsimFailNext("pmxMsUnregisterSlave", -5);
    click(page->imgStopBtn[0]);
    EXPECT_EQ(page->lblMS_ChkSlaveState->text(), QStringLiteral("Registration"));
    click(page->imgStopBtn[0]);
    EXPECT_EQ(page->lblMS_ChkSlaveState->text(), QStringLiteral("Unregistered"));

    // A refused registration: the SDK shows its last error.
    std::vector<std::string> boxes;
    // Records each message box's text instead of showing it.
    axHostSetMessageHook(
        [](void* u, const char* text, const char*, unsigned) {
            static_cast<std::vector<std::string>*>(u)->push_back(text);
            return 1;
        },
        &boxes);
    pmxsimJournalClear();
    // A refused registration calls the SDK's show-last-error exactly once, which produces one box,
    // and the label stays Unregistered.
    pmxsimFailNext("pmxMsRegisterSlave", -5);
    click(page->imgMoveBtn[0]);
    EXPECT_EQ(pciCalls({"pmxErrShowLast"}).size(), 1u);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(page->lblMS_ChkSlaveState->text(), QStringLiteral("Unregistered"));
}

// On platform 1 the refused registration is still attempted once but shows no box.
TEST_F(MasterSlaveTest, NwioRefusedRegistrationShowsNothing) {
    ASSERT_NO_FATAL_FAILURE(open(1, 4));
    nwdoubleSetResult("nwmMsRegisterSlave", -3);
    std::vector<std::string> boxes;
    axHostSetMessageHook(
        [](void* u, const char* text, const char*, unsigned) {
            static_cast<std::vector<std::string>*>(u)->push_back(text);
            return 1;
        },
        &boxes);
    click(page->imgMoveBtn[0]);
    EXPECT_EQ(nwCalls({"nwmMsRegisterSlave"}).size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

// Choosing slave 3 makes axis 2 the master. Apply writes the master's speeds in this order: range,
// a read-back of the range, initial speed 0, the pattern with the synced deceleration, then the
// speed ratio.
TEST_F(MasterSlaveTest, ApplyWritesTheMasterSpeedsInOrder) {
    ExpertMode = 1;
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    choose(3);
    ASSERT_EQ(page->MasterAxis, 2);
    page->csedtMS_MaxPPS->SetValue(1000);
    EXPECT_EQ(page->edtMS_MinPPS->text(), QStringLiteral("0.02"));
    page->csedtMS_MaxPPS->SetValue(655350);
    EXPECT_EQ(page->edtMS_MinPPS->text(), QStringLiteral("10.00"));
    page->csedtMS_Vel->SetValue(20000);
    page->csedtMS_Acc->SetValue(5000);
    EXPECT_EQ(page->csedtMS_Dec->GetValue(), 5000.0);
    EXPECT_EQ(page->MasterDecel, 5000.0);
    page->cmbMS_SpdMode->setCurrentIndex(1);
    page->cmbMS_SpdModeChange();
    pmxsimJournalClear();
    click(page->imgCfgBtn0);
    std::vector<std::string> names;
    char line[256];
    for (int i = 0; i < pmxsimJournalCount(); ++i) {
        pmxsimJournalLine(i, line, sizeof line);
        names.push_back(line);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"pmxCfgSetSpeedRange(2,655350)", "pmxCfgGetSpeedRange(2,ptr,ptr)",
                                               "pmxSxOptSetIniSpeed(2,0)",
                                               "pmxCfgSetSpeedPattern(2,1,20000,5000,5000)",
                                               "pmxSxSetSpeedRatio(2,1,0,0,0)"}));
    int mode = 0;
    double vel = 0, acc = 0, dec = 0;
    ASSERT_EQ(CKrxLibBase::cmCfgSpeedPattern_Get(2, &mode, &vel, &acc, &dec), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(vel, 20000.0);
    EXPECT_EQ(acc, 5000.0);
    ExpertMode = 0;
}

// Each show selects axis 1. The max-speed label is black when the edit equals the range's maximum
// and red below it.
TEST_F(MasterSlaveTest, ShowSelectsAxisOneAndTheMaxSpeedColourFollowsTheRange) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->hide();
    page->show();
    EXPECT_EQ(page->cmbMS_SlaveAxisSelect->count(), 4);
    EXPECT_EQ(page->cmbMS_SlaveAxisSelect->currentIndex(), 1);
    double lo = 0, hi = 0;
    ASSERT_EQ(CKrxLibBase::cmCfgSpeedRange_Get(1, &lo, &hi), 0);
    page->csedtMS_SlaveMaxSpd->SetValue(hi);
    EXPECT_EQ(page->lblMS_SlaveMaxSpd->palette().color(QPalette::WindowText), QColor(Qt::black));
    page->csedtMS_SlaveMaxSpd->SetValue(hi - 1);
    EXPECT_EQ(page->lblMS_SlaveMaxSpd->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The slave's settings follow it.
    choose(2);
    // Choosing another slave saves axis 1's edited value to its record and loads axis 2's own
    // value.
    EXPECT_EQ(msdata::Record(0, 1).f64(msdata::SlaveMaxSpeed), hi - 1);
    EXPECT_EQ(page->csedtMS_SlaveMaxSpd->GetValue(), 655350.0);
    // An unknown language code changes no caption but reloads.
    page->SetLanguage(1);
    msdata::Record(0, 2).setF64(msdata::SlaveMaxSpeed, 1234);
    // Code 7 changes no caption, but the page still reloads the edits from the record.
    page->SetLanguage(7);
    EXPECT_EQ(page->csedtMS_SlaveMaxSpd->GetValue(), 1234.0);
    EXPECT_EQ(page->Label2->text(), QStringLiteral("Slave Select & Config"));
}

// With one axis the list selects axis 0.
TEST_F(MasterSlaveTest, OneAxisSelectsAxisZeroAndBoardsTouchNoData) {
    ASSERT_NO_FATAL_FAILURE(open(0, 1));
    EXPECT_EQ(page->cmbMS_SlaveAxisSelect->currentIndex(), 0);
    EXPECT_EQ(page->SlaveAxis, 0);
    // The base fixture is restarted mid-test so platform 2 can be bound afresh. The page is
    // dropped first so it does not outlive the first binding.
    page.reset();
    PageTest::TearDown();
    PageTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    EXPECT_EQ(page->cmbMS_SlaveAxisSelect->currentIndex(), 1);  // the show picks axis 1
    page->InitAxisList(4);
    // On boards, InitAxisList clears the show's pick to -1. The choice, the save and the edit that
    // follow leave the board block unchanged.
    EXPECT_EQ(page->cmbMS_SlaveAxisSelect->currentIndex(), -1);
    const std::vector<uint8_t> before(WorkDataBlock(2).data(), WorkDataBlock(2).data() + WorkDataBlock(2).size());
    choose(2);
    page->SaveWorkData();
    page->csedtMS_SlaveMaxSpd->SetValue(77);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), WorkDataBlock(2).data()));
}

} // namespace
