// The home-return page on simulated hardware: defaults, settings written to
// the devices, runs with their lock and worker, stops, close, selection and
// captions.
#include "GuiWait.h"
#include "AxesSelForm.h"
#include "LanguageFiles.h"
#include "MoveFlags.h"
#include "PageFixture.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"
#include "RegisterPages.h"
#include "SimBoardFamiliesTest.h"
#include "ReturnToHomeForm.h"
#include "WorkPageRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

using axtest::PageTest;

namespace {

using namespace homedata;

class HomeTest : public PageTest {
protected:
    // Sets up the page on one platform with the given number of axes. The axis count and servo-on
    // apply only to platform 0. The home work data is reset before the page is built, so the page
    // starts from the default records. The journals are cleared last, so each test sees only the
    // device calls it causes itself.
    void open(int platform, int axes) {
        if (platform == 0)
            pmxsimSetAxisCount(axes);
        // A fatal failure in bind ends open here, before any page is made.
        ASSERT_NO_FATAL_FAILURE(bind(platform, axes));
        if (platform == 0)
            for (int a = 0; a < axes; ++a)
                CKrxLibBase::cmGnServoOn_Set(a, 1);
        ResetHomeReturnWorkData();
        // The factory returns its page as a base-class pointer, which is released and cast to the
        // form type; TheHomePageIsRegisteredWithItsReset checks that type through MakeWorkPage.
        page.reset(static_cast<TReturnToHomeForm*>(MakeHomeReturnPage(nullptr).release()));
        page->InitAxesSelector(axes);
        page->show();
        // Clearing here keeps the servo-on and any writes the page makes on opening out of the
        // expected call lists.
        pmxsimJournalClear();
        nwdoubleReset();
        axSimBoardJournalClear(0);
    }
    // The page is closed before the captions and the base fixture are torn down, so the close
    // still runs against the page's state.
    void TearDown() override {
        axtest::ClosePage(page);
        LanguageFileCaptions.clear();
        PageTest::TearDown();
    }
    // Clears the selection over all AxisCount axes and then marks only the listed ones; an empty
    // list leaves no axis selected.
    void select(std::initializer_list<int> axes) {
        page->Sel->ClearSelection(AxisCount.load());
        for (int a : axes)
            page->Sel->SetAxisSelected(a, 1);
    }
    // LoadWorkData after the switch fills the controls from the new current axis's record, so
    // later edits write to that record.
    void makeCurrent(int axis) {
        page->Sel->SetCurrentAxis(axis, PageHomeReturn);
        page->LoadWorkData();
    }
    void click(PageImage* img) { QTest::mouseClick(img, Qt::LeftButton); }
    // Lets the simulated PCI searches run until every axis of the run has ended.
    void finishPciSearches() {
        // Each step advances the PCI simulator by 0.05 and reports progress. The last predicate
        // reads the page's run axes, which stay non-empty while any search of the run is still
        // counted.
        axtest::runClocked(
            "the PCI searches",
            [] {
                pmxsimAdvance(0.05);
                return true;
            },
            {}, [this] { return !page->RunAxes().empty(); });
    }
    // The work data record of one axis on one platform, read and written in place.
    ByteView rec(int platform, int axis) { return Record(platform, axis); }
    std::unique_ptr<TReturnToHomeForm> page;
};

// Resetting with platform 2 current writes defaults into platform 2's records and commons. It
// keeps the fields at +52 and +92 and commons +8 and +12, and leaves platform 0's block byte for
// byte.
TEST_F(PageTest, HomeResetWritesTheDefaultsOfTheCurrentPlatformOnly) {
    // Copies platform 0's bytes before the reset so they can be compared afterwards.
    const std::vector<uint8_t> pciBefore(WorkDataBlock(0).data(), WorkDataBlock(0).data() + WorkDataBlock(0).size());
    const ByteView block = WorkDataBlock(2);
    for (int n : {0, 63}) {
        // Marks the first and last record with 77 and 78 in fields the reset must not touch.
        block.setI32(89384 + 2192 * n + 52, 77);
        block.setI32(89384 + 2192 * n + 92, 78);
    }
    block.setU32(229672 + 8, 0xABCD);
    block.setU32(229672 + 12, 0x1234);
    DevicePlatform.store(2);
    ResetHomeReturnWorkData();
    for (int n : {0, 17, 63}) {
        // Each record starts 2192 bytes after the last; for n = 17 that is 89384 + 37264 = 126648.
        const size_t at = 89384 + 2192 * size_t(n);
        for (size_t f : {8, 12, 16, 20, 24, 28})
            EXPECT_EQ(block.i32(at + f), 0) << n << " +" << f;
        EXPECT_EQ(block.f64(at + 32), 10.0);
        EXPECT_EQ(block.f64(at + 40), 0.0);
        EXPECT_EQ(block.i32(at + 48), 2);
        EXPECT_EQ(block.f64(at + 56), 5000.0);
        EXPECT_EQ(block.f64(at + 64), 100000.0);
        EXPECT_EQ(block.f64(at + 72), 100000.0);
        EXPECT_EQ(block.f64(at + 80), 1000.0);
        EXPECT_EQ(block.i32(at + 88), 1);
        EXPECT_EQ(block.i32(at + 96), 0);
        EXPECT_EQ(block.i32(at + 100), 6);
        EXPECT_EQ(block.i32(at + 104), 0);
    }
    // The marks written before the reset survive.
    EXPECT_EQ(block.i32(89384 + 52), 77);
    EXPECT_EQ(block.i32(89384 + 2192 * 63 + 92), 78);
    // Commons +0 and +4 are set to 1 and +16 to +24 to 0, 2, 0, while the marked +8 and +12 keep
    // 0xABCD and 0x1234.
    EXPECT_EQ(block.u32(229672), 1u);
    EXPECT_EQ(block.u32(229672 + 4), 1u);
    EXPECT_EQ(block.u32(229672 + 8), 0xABCDu);
    EXPECT_EQ(block.u32(229672 + 12), 0x1234u);
    EXPECT_EQ(block.i32(229672 + 16), 0);
    EXPECT_EQ(block.i32(229672 + 20), 2);
    EXPECT_EQ(block.i32(229672 + 24), 0);
    // Platform 0 is not current, so its block must match the copy exactly.
    EXPECT_TRUE(std::equal(pciBefore.begin(), pciBefore.end(), WorkDataBlock(0).data()));
}

// Settings are written for each selected axis in turn: config, position-clear mode and two MIO
// properties. The speed patterns follow for all axes, and only then the starts, so no search
// begins before every axis is configured.
TEST_F(HomeTest, PciDefaultRunWritesSettingsStartsAndStaysLockedUntilBothSearchesEnd) {
    ASSERT_NO_FATAL_FAILURE(open(0, 64));
    page->OnMoveModeSetClick(page->smnBtnMode1);
    select({3, 40});
    // Off their origins, so the searches take time on the simulator.
    for (int a : {3, 40})
        ASSERT_EQ(CKrxLibBase::cmStPosition_Set(a, 0, 500.0), 0);
    // Cleared after the position writes, so the list below starts at the run's first call.
    pmxsimJournalClear();
    click(page->imgMoveBtn[0]);
    const auto calls = pciCalls({"pmxHome", "pmxCfgSetMioProperty"});
    const std::vector<std::string> expected = {
        "pmxHomeSetConfig(3,0,0,10,0)",      "pmxHomeSetPosClrMode(3,0)",
        "pmxCfgSetMioProperty(3,13,0)",      "pmxCfgSetMioProperty(3,8,0)",
        "pmxHomeSetConfig(40,0,0,10,0)",     "pmxHomeSetPosClrMode(40,0)",
        "pmxCfgSetMioProperty(40,13,0)",     "pmxCfgSetMioProperty(40,8,0)",
        "pmxHomeSetSpeedPattern(3,2,5000,100000,100000,1000)",
        "pmxHomeSetSpeedPattern(40,2,5000,100000,100000,1000)",
        "pmxHomeMoveStart(3,0)",             "pmxHomeMoveStart(40,0)"};
    // Calls after the starts may follow, for example further pmxHome calls, so only the first
    // twelve are compared.
    ASSERT_GE(calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(expected.size())), expected);
    // The move flag is raised only for the selected axes; axis 4 stays 0.
    EXPECT_EQ(MoveFlag(0, 3, MoveHomeReturn), 1);
    EXPECT_EQ(MoveFlag(0, 40, MoveHomeReturn), 1);
    EXPECT_EQ(MoveFlag(0, 4, MoveHomeReturn), 0);
    // While locked, the move button shows frame 3 and the axis list is disabled.
    EXPECT_EQ(page->imgMoveBtn[0]->Frame, 3);
    EXPECT_FALSE(page->Sel->pnlSelAxesList->isEnabled());
    EXPECT_EQ(AxisInUse[3].load(), 0);  // the page never marks axes in use
    QTest::qWait(40);
    EXPECT_EQ(page->ControlsEnabled.load(), 0);  // the clock stands: still searching
    finishPciSearches();
    // The unlock comes later than the search ends, so it is awaited rather than checked at once.
    ASSERT_TRUE(axtest::waitForGui([&] { return page->ControlsEnabled.load() == 1; }));
    // At the end of the run the flags drop, the button leaves frame 3 and the list is enabled
    // again.
    EXPECT_EQ(MoveFlag(0, 3, MoveHomeReturn), 0);
    EXPECT_EQ(MoveFlag(0, 40, MoveHomeReturn), 0);
    EXPECT_NE(page->imgMoveBtn[0]->Frame, 3);
    EXPECT_TRUE(page->Sel->pnlSelAxesList->isEnabled());
}

// Axis 3 sits on its origin with an escape distance of 0.5 and gets one warning in the chosen
// language. With no language flag set, only the axis number and ", " remain. The warning does not
// stop either search from starting.
TEST_F(HomeTest, EscapeDistanceWarningByLanguageThenTheSearchStarts) {
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    select({3, 5});
    rec(0, 3).setF64(EscDist, 0.5);
    rec(0, 5).setF64(EscDist, 0.5);
    AxisStatusSnapshot.MioStatus[3].store(0x10);  // on its ORG input
    AxisStatusSnapshot.MioStatus[5].store(0);
    struct Case {
        int kor, eng, jpn;
        const char* text;
    };
    // The last case sets no language flag.
    const Case cases[] = {{0, 1, 0, "Please check escape distance value of Axis : 3"},
                          {1, 0, 0, "3번축 원점 탈출 거리 값을 확인하시기 바랍니다."},
                          {0, 0, 1, "3軸の 原点 脫出 距離 値段を 確認してください."},
                          {0, 0, 0, "3, "}};
    for (const Case& c : cases) {
        LanguageKOR = c.kor, LanguageENG = c.eng, LanguageJPN = c.jpn;
        pmxsimJournalClear();
        // Collects the prompt texts shown while it lives, answered with OK.
        Prompts p({"OK"});
        QTest::mousePress(page->imgMoveBtn[0], Qt::LeftButton);
        // Exactly one prompt: axis 5, with MIO status 0, gets no warning.
        ASSERT_EQ(p.texts.size(), 1u) << c.text;
        EXPECT_EQ(p.texts[0], c.text);
        EXPECT_EQ(pciCalls({"pmxHomeMoveStart"}),
                  (std::vector<std::string>{"pmxHomeMoveStart(3,0)", "pmxHomeMoveStart(5,0)"}));
        // Without a button mode chosen, the release stops both axes with pmxSxStop and the page is
        // unlocked at once.
        QTest::mouseRelease(page->imgMoveBtn[0], Qt::LeftButton);
        EXPECT_EQ(pciCalls({"pmxSxStop("}), (std::vector<std::string>{"pmxSxStop(3,0,0)", "pmxSxStop(5,0,0)"}));
        EXPECT_EQ(page->ControlsEnabled.load(), 1);
    }
}

// Starting with no axis listed shows one prompt. A listed axis that is not ready, or no axes
// present, makes start and stop do nothing, without prompt or device call.
TEST_F(HomeTest, NoAxisPromptNotReadyAndNoAxesPresent) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    select({});
    {
        Prompts p({"OK"});
        page->StartHomeReturn();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "No Axis is on list.\nPlease list axes up by 'Add axis' button.");
    }
    select({1, 2});
    // Prompts with no answers: any prompt here would fail the check below.
    AxisStatusSnapshot.Ready[2].store(0);
    Prompts p({});
    page->StartHomeReturn();
    AxesPresent.store(0);
    page->StartHomeReturn();
    // A stop with nothing running sends no stop call either.
    page->StopHomeReturn(1);
    EXPECT_TRUE(p.texts.empty());
    EXPECT_EQ(pciCalls({"pmxHome", "pmxSx"}).size(), 0u);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
}

// On platform 2 a mode change reads the board's home config and writes it back with only the mode
// replaced. The offset goes to the board in whole pulses, and the direction is kept in the record
// but sent to no board.
TEST_F(HomeTest, BoardModeOffsetAndDirectionEditsReadAndWriteBack) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    // Board config before the edit: mode 1, then 3 and 7, and offset 2.0, in the order
    // xHomeGetConfig returns them.
    ASSERT_EQ(CCxLib::xHomeSetConfig(1, 1, 3, 7, 2.0), 0);
    makeCurrent(1);
    axSimBoardJournalClear(0);
    page->cmbHome_Mode->setCurrentIndex(4);
    EXPECT_EQ(rec(2, 1).i32(Mode), 4);
    // One journal entry of kind 0x701 and one of kind 0x700 follow the edit; the 0x700 words are
    // axis 1, the new mode 4 and the 3 read back.
    auto sets = boardCalls(0x700);
    ASSERT_EQ(boardCalls(0x701).size(), 1u);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].words[0], 1);
    EXPECT_EQ(sets[0].words[1], 4);
    EXPECT_EQ(sets[0].words[2], 3);
    EXPECT_EQ(sets[0].words[3], 7);  // the escape distance as read
    int mode = 0, ez = 0, esc = 0;
    double offset = 0;
    // 12.5 reaches the board as 12, and mode 4 and escape 7 are kept by this write.
    page->csedtHome_Offset->SetValue(12.5);
    ASSERT_EQ(CCxLib::xHomeGetConfig(1, &mode, &ez, &esc, &offset), 0);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(esc, 7);
    EXPECT_EQ(offset, 12.0);  // the board keeps whole pulses
    page->csedtHome_EscDist->SetValue(-3.9);  // truncated toward zero
    ASSERT_EQ(CCxLib::xHomeGetConfig(1, &mode, &ez, &esc, &offset), 0);
    // The record keeps the unrounded -3.9.
    EXPECT_EQ(rec(2, 1).f64(EscDist), -3.9);
    axSimBoardJournalClear(0);
    page->cmbHome_Direction->setCurrentIndex(1);
    EXPECT_EQ(rec(2, 1).i32(Direction), 1);
    // No board call at all follows a direction change on this platform.
    EXPECT_EQ(axSimBoardJournalCount(0), 0);
}

// On platform 1 a direction change reads node 0's home config and sets it again with 1 as the
// direction argument.
TEST_F(HomeTest, NwioDirectionTravelsInTheConfiguration) {
    ASSERT_NO_FATAL_FAILURE(open(1, 4));
    nwdoubleReset();
    page->cmbHome_Direction->setCurrentIndex(1);
    EXPECT_EQ(nwCalls({"nwmHome"}),
              (std::vector<std::string>{"nwmHomeConfig_Get(0,ptr,ptr,ptr,ptr,ptr)",
                                        "nwmHomeConfig_Set(0,7,1,7,7.5,7.5)"}));
}

// A position-clear edit goes to the record and device at once. With apply-to-all on, a mode edit
// reaches every present axis, each with its own config read and then write, in axis order.
TEST_F(HomeTest, PositionClearDisableAndApplyToAll) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->cmbHome_PosClrMode->setCurrentIndex(3);
    EXPECT_EQ(rec(0, 0).i32(PosClrMode), 3);
    EXPECT_EQ(pciCalls({"pmxHomeSetPosClrMode"}), (std::vector<std::string>{"pmxHomeSetPosClrMode(0,3)"}));
    pmxsimJournalClear();
    page->chkHome_ConfigSetAll->setChecked(true);
    // The handler is called directly after setChecked.
    page->chkHome_ConfigSetAllClick();
    EXPECT_EQ(page->lblHome_MoveAxisCfgInfo->text(), QStringLiteral("All Axes"));
    page->cmbHome_Mode->setCurrentIndex(2);
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(rec(0, a).i32(Mode), 2) << a;
    // Axis 4 lies beyond the four axes opened and keeps mode 0.
    EXPECT_EQ(rec(0, 4).i32(Mode), 0);
    EXPECT_EQ(pciCalls({"pmxHomeGetConfig", "pmxHomeSetConfig"}),
              (std::vector<std::string>{"pmxHomeGetConfig(0,ptr,ptr,ptr,ptr)", "pmxHomeSetConfig(0,2,0,10,0)",
                                        "pmxHomeGetConfig(1,ptr,ptr,ptr,ptr)", "pmxHomeSetConfig(1,2,0,10,0)",
                                        "pmxHomeGetConfig(2,ptr,ptr,ptr,ptr)", "pmxHomeSetConfig(2,2,0,10,0)",
                                        "pmxHomeGetConfig(3,ptr,ptr,ptr,ptr)", "pmxHomeSetConfig(3,2,0,10,0)"}));
}

// An offset of 0 is stored and written like any other value, while a velocity of 0 leaves the
// stored 5000. With speed sync on, an acceleration edit is copied to deceleration.
TEST_F(HomeTest, OffsetBackToZeroIsStoredAndWrittenSpeedZeroIsNot) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    // Set to 5.0 first, so that setting 0.0 is a real change.
    page->csedtHome_Offset->SetValue(5.0);
    EXPECT_EQ(rec(0, 0).f64(Offset), 5.0);
    pmxsimJournalClear();
    page->csedtHome_Offset->SetValue(0.0);
    EXPECT_EQ(rec(0, 0).f64(Offset), 0.0);
    const auto sets = pciCalls({"pmxHomeSetConfig"});
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(sets.back(), "pmxHomeSetConfig(0,0,0,10,0)");
    // Velocity 0 is not accepted, so the record keeps the default 5000.
    page->csedtHome_Vel->SetValue(0);
    EXPECT_EQ(rec(0, 0).f64(Vel), 5000.0);
    page->chkHome_SpdSync->setChecked(true);
    page->csedtHome_Acc->SetValue(20000);
    EXPECT_EQ(page->csedtHome_Dec->GetValue(), 20000.0);
    EXPECT_EQ(rec(0, 0).f64(Acc), 20000.0);
    EXPECT_EQ(rec(0, 0).f64(Dec), 20000.0);
}

// ".5" typed into the escape distance, whose minimum is -1: the "." on
// the way reads 0, so the device never gets the minimum, and gets 0.5 last.
TEST_F(HomeTest, EscapeDistanceTypedFromThePointNeverWritesTheMinimum) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    // The window must be active for the click to give the field keyboard focus.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    TQUENSpinEdit* escape = page->csedtHome_EscDist;
    ASSERT_EQ(escape->MinValue(), -1.0);
    // Into the field by a click, its text selected by End and Shift+Home.
    QTest::mouseClick(escape, Qt::LeftButton);
    ASSERT_TRUE(escape->hasFocus());
    QTest::keyClick(escape, Qt::Key_End);
    QTest::keyClick(escape, Qt::Key_Home, Qt::ShiftModifier);
    // All text is selected, so the typed ".5" replaces it instead of adding to it.
    ASSERT_EQ(escape->selectedText(), escape->text());
    pmxsimJournalClear();
    QTest::keyClicks(escape, ".5");
    EXPECT_EQ(escape->text(), QStringLiteral(".5"));
    // Two writes only: escape 0 while the text is ".", then 0.5; the minimum of -1 is never
    // written.
    EXPECT_EQ(pciCalls({"pmxHomeSetConfig"}),
              (std::vector<std::string>{"pmxHomeSetConfig(0,0,0,0,0)", "pmxHomeSetConfig(0,0,0,0.5,0)"}));
    EXPECT_EQ(rec(0, 0).f64(EscDist), 0.5);
}

// The frame stop kind, Emergency for this page, stops each run axis with pmxSxStopEmg and unlocks.
// A stop button press still stops the run's axes after the selection is emptied.
TEST_F(HomeTest, FrameStopDecelStopAndAnEmptiedSelectionStillStopTheRun) {
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    page->OnMoveModeSetClick(page->smnBtnMode1);
    select({1, 2});
    click(page->imgMoveBtn[0]);
    ASSERT_EQ(page->ControlsEnabled.load(), 0);
    page->Stop(page->frameStopKind());
    EXPECT_EQ(pciCalls({"pmxSxStopEmg"}), (std::vector<std::string>{"pmxSxStopEmg(1)", "pmxSxStopEmg(2)"}));
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    EXPECT_EQ(MoveFlag(0, 1, MoveHomeReturn), 0);

    click(page->imgMoveBtn[0]);
    // Emptied after the start: the stop must act on the axes of the run, not on the selection.
    page->Sel->ClearSelection(8);
    pmxsimJournalClear();
    click(page->imgStopBtn[0]);
    EXPECT_EQ(pciCalls({"pmxSxStop("}), (std::vector<std::string>{"pmxSxStop(1,0,0)", "pmxSxStop(2,0,0)"}));
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    EXPECT_EQ(MoveFlag(0, 2, MoveHomeReturn), 0);
    // After the wait the worker has ended.
    page->WaitUntilIdle();
    EXPECT_EQ(page->WorkerRunning.load(), 0);
}

// Axis 40 is current but not selected, so the button offers to add it. Adding it sets bit 40 - 32
// = 8 of the high selection word, 1 << 8 = 0x100, and lists the axes in order.
TEST_F(HomeTest, SelectingAxis40StoresTheHighWordAndLabels) {
    ASSERT_NO_FATAL_FAILURE(open(0, 64));
    select({0, 3});
    makeCurrent(40);
    EXPECT_EQ(page->lblMoveAxisSelect->text(), QStringLiteral("Add Axis"));
    click(page->imgMoveAxisSelect);
    EXPECT_EQ(CommonsOf(0).u32(SelectedHi), 0x100u);
    EXPECT_EQ(CommonsOf(0).i32(homedata::CurrentAxis), 40);
    EXPECT_EQ(page->lblHome_MoveAxesSelInfo->text(), QStringLiteral("0, 3, 40"));
    EXPECT_EQ(page->lblMoveAxisSelect->text(), QStringLiteral("Delete Axis"));
    // The button shows frame 2 once the current axis is selected.
    EXPECT_EQ(page->imgMoveAxisSelect->Frame, 2);
}

// Language 3 takes the title from the caption file and falls back to the English texts elsewhere.
// Without a caption the title is empty. Codes 0 and 1 give Korean and English, and an unknown code
// keeps the captions but reloads the controls from the record.
TEST_F(HomeTest, CaptionsByLanguageAndTheChineseTitle) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    LanguageFileCaptions.assign({{"Op1HomeReturn", QStringLiteral("ZH-HOME")}});
    // Speed mode 1 is chosen first, to show the combo keeps its index when its texts are replaced.
    page->cmbHome_SpdMode->setCurrentIndex(1);
    page->SetLanguage(3);
    EXPECT_EQ(page->Label6->text(), QStringLiteral("ZH-HOME"));
    EXPECT_EQ(page->pgcHomeSettings->tabText(0), QStringLiteral("Home Return Config"));
    EXPECT_EQ(page->lblHome_Acc->text(), QStringLiteral("Accelleration"));
    EXPECT_EQ(page->lblHome_Dec->text(), QStringLiteral("Decelleration"));
    EXPECT_EQ(page->cmbHome_SpdMode->currentText(), QStringLiteral("1: Trapezoidal"));
    LanguageFileCaptions.clear();
    page->SetLanguage(3);
    EXPECT_EQ(page->Label6->text(), QString());
    page->SetLanguage(0);
    EXPECT_EQ(page->Label6->text(), QString::fromUtf8("원점 복귀 작업"));
    EXPECT_EQ(page->cmbHome_SpdMode->currentText(), QString::fromUtf8("1: 사다리꼴"));
    // The mode combo's items are the same in Korean.
    EXPECT_EQ(page->cmbHome_Mode->itemText(0), QStringLiteral(" 0 : ORG ON > Stop"));
    page->OnMoveModeSetClick(page->smnParamMode1);
    page->SetLanguage(1);
    // The mode label follows the parameter and button modes chosen.
    EXPECT_EQ(page->lblHome_MoveModeInfo->text(), QStringLiteral("Common Settings / Jog Button"));
    // An unknown code changes no caption but shows the record again.
    rec(0, 0).setI32(Mode, 5);
    page->SetLanguage(7);
    EXPECT_EQ(page->Label6->text(), QStringLiteral("Home return"));
    // The record's mode 5, written just before, shows up in the combo.
    EXPECT_EQ(page->cmbHome_Mode->currentIndex(), 5);
}

// Closing mid-run stops each run axis with pmxSxStopEmg and ends the worker before OnClose
// returns. Nothing queued by the run unlocks the page afterwards.
TEST_F(HomeTest, ClosingDuringARunStopsJoinsAndLeavesNoLateUnlock) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->OnMoveModeSetClick(page->smnBtnMode1);
    select({0, 2});
    // Off their origins: with the clock standing the searches last until the close.
    for (int a : {0, 2})
        ASSERT_EQ(CKrxLibBase::cmStPosition_Set(a, 0, 500.0), 0);
    click(page->imgMoveBtn[0]);
    // Waits for the worker to start, so the close meets a live worker.
    ASSERT_TRUE(axtest::waitForGui([&] { return page->WorkerRunning.load() == 1; }));
    EXPECT_EQ(page->ControlsEnabled.load(), 0);
    page->OnClose();
    EXPECT_EQ(page->WorkerRunning.load(), 0);
    EXPECT_EQ(pciCalls({"pmxSxStopEmg"}), (std::vector<std::string>{"pmxSxStopEmg(0)", "pmxSxStopEmg(2)"}));
    // Forced to 0, so a late unlock would show up as 1 after the wait.
    page->ControlsEnabled.store(0);
    QTest::qWait(30);
    EXPECT_EQ(page->ControlsEnabled.load(), 0);
}

// On platform 1 each axis is mapped to a node entry. The move flag is raised on row 3 or 5 from
// the entry's first field, and the start goes to 0 or 1 from its second. A failing busy poll ends
// the run like a finished one.
TEST_F(HomeTest, NwioRunMarksNodeRowsAndAFailingPollEndsTheRun) {
    ASSERT_NO_FATAL_FAILURE(open(1, 4));
    AxisNodeMap[0] = {3, 0, 1};
    AxisNodeMap[1] = {5, 1, 1};
    page->OnMoveModeSetClick(page->smnBtnMode1);
    select({0, 1});
    click(page->imgMoveBtn[0]);
    EXPECT_EQ(MoveFlag(1, 3, MoveHomeReturn), 1);
    EXPECT_EQ(MoveFlag(1, 5, MoveHomeReturn), 1);
    EXPECT_EQ(nwCalls({"nwmHomeMoveStart"}),
              (std::vector<std::string>{"nwmHomeMoveStart(0)", "nwmHomeMoveStart(1)"}));
    QTest::qWait(30);
    EXPECT_EQ(page->ControlsEnabled.load(), 0);  // the stand-in answers busy
    // A busy poll that returns -1 ends the run, unlocks the page and clears both flags.
    nwdoubleSetResult("nwmHomeIsBusy", -1);
    ASSERT_TRUE(axtest::waitForGui([&] { return page->ControlsEnabled.load() == 1; }));
    EXPECT_EQ(MoveFlag(1, 3, MoveHomeReturn), 0);
    EXPECT_EQ(MoveFlag(1, 5, MoveHomeReturn), 0);
}

// Out-of-range stored values show no combo selection, and saving keeps them unchanged. A stored
// current axis beyond those present leaves the page with no current axis, so edits are written
// nowhere.
TEST_F(HomeTest, DamagedRecordShowsNoSelectionAndKeepsTheStoredValue) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    rec(0, 1).setI32(Mode, 40);
    rec(0, 1).setI32(ErcOnTime, -2);
    makeCurrent(1);
    EXPECT_EQ(page->cmbHome_Mode->currentIndex(), -1);
    EXPECT_EQ(page->cmbHome_ErcOnTime->currentIndex(), -1);
    page->SaveWorkData();
    EXPECT_EQ(rec(0, 1).i32(Mode), 40);
    EXPECT_EQ(rec(0, 1).i32(ErcOnTime), -2);
    // A stored current axis beyond the axes present is none: nothing stored.
    CommonsOf(0).setI32(homedata::CurrentAxis, 9);
    CommonsOf(0).setU32(CurrentLo, 0);
    page->InitAxesSelector(4);
    EXPECT_EQ(page->CurrentAxis, -1);
    // With no current axis, 777 lands in no record and all four keep 5000.
    page->csedtHome_Vel->SetValue(777);
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(rec(0, a).f64(Vel), 5000.0);
}

// With the common parameter mode on, the current axis's record supplies mode 3, direction 1 and
// velocity 7000 for every run axis, here axes 1 and 2, not each axis's own record.
TEST_F(HomeTest, CommonSettingsSendTheCurrentAxisRecordToEveryAxis) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    rec(0, 1).setI32(Mode, 3);
    rec(0, 1).setI32(Direction, 1);
    rec(0, 1).setF64(Vel, 7000);
    makeCurrent(1);
    page->OnMoveModeSetClick(page->smnParamMode1);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    // After the two mode clicks, the commons hold the parameter and button modes the page stored.
    EXPECT_EQ(CommonsOf(0).i32(homedata::ParamMode), 3);
    EXPECT_EQ(CommonsOf(0).i32(homedata::ButtonMode), 1);
    select({1, 2});
    click(page->imgMoveBtn[0]);
    EXPECT_EQ(pciCalls({"pmxHomeSetConfig", "pmxHomeSetSpeedPattern", "pmxHomeMoveStart"}),
              (std::vector<std::string>{"pmxHomeSetConfig(1,3,0,10,0)", "pmxHomeSetConfig(2,3,0,10,0)",
                                        "pmxHomeSetSpeedPattern(1,2,7000,100000,100000,1000)",
                                        "pmxHomeSetSpeedPattern(2,2,7000,100000,100000,1000)",
                                        "pmxHomeMoveStart(1,1)", "pmxHomeMoveStart(2,1)"}));
}

} // namespace

namespace {

// With the simulator's calls failing, the run still ends: the page unlocks and the move flag is
// cleared.
TEST_F(HomeTest, ALibraryFailingEveryCallNeverLeavesThePageLocked) {
    ASSERT_NO_FATAL_FAILURE(open(0, 4));
    page->OnMoveModeSetClick(page->smnBtnMode1);
    select({0, 1});
    pmxsimFailCall(nullptr, -1, -5);
    click(page->imgMoveBtn[0]);
    ASSERT_TRUE(axtest::waitForGui([&] { return page->ControlsEnabled.load() == 1; }));
    EXPECT_EQ(MoveFlag(0, 0, MoveHomeReturn), 0);
    pmxsimClearFaults();
}

// On RTEX and MECHATROLINK-III the board's home reply says "done": the page stays locked
// while the search runs, unlocks at the first poll that reads its end, and a search that
// ends at once leaves it unlocked.
class HomeBoardTest : public HomeTest, public ::testing::WithParamInterface<int> {
protected:
    // Home polls of axis 1 so far, and those that read the search ended (a nonzero reply).
    static int polls(int kind, bool endedOnly) {
        // Counts entries of kind 0x708 whose first word is axis 1. With endedOnly, it counts only
        // those whose second pointee is nonzero.
        int n = 0;
        for (const auto& r : boardCalls(0x708, kind))
            n += r.words[0] == 1 && (!endedOnly || r.pointee[1] != 0);
        return n;
    }
};

TEST_P(HomeBoardTest, LockedWhileTheSearchRunsAndUnlockedAtTheFirstPollThatReadsItsEnd) {
    // Platform 2 maps to board kind 0 and platform 3 to kind 1.
    const int platform = GetParam();
    const int kind = platform - 2;
    ASSERT_NO_FATAL_FAILURE(open(platform, 4));
    axSimBoardUseVirtualClock(kind, 0);  // the search moves only as the test advances the clock
    axSimBoardJournalClear(kind);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    select({1});
    const auto unlocked = [&] { return page->ControlsEnabled.load() == 1; };

    // On the origin sensor in mode 0, with an escape distance below a pulse, the search
    // ends at once.
    rec(platform, 1).setF64(EscDist, 0.5);
    // The first run ends at once, so exactly one poll reads the end.
    click(page->imgMoveBtn[0]);
    ASSERT_TRUE(axtest::waitForGui(unlocked, 5000));
    EXPECT_EQ(polls(kind, true), 1);

    // From +20000 towards minus at the page's 5000 pulses per second: about 4 s.
    page->WaitUntilIdle();
    // Each platform sets the position through its own board library.
    ASSERT_EQ(platform == 2 ? CCxLib::xStSetPosition(1, 0, 20000.0) : CCcLib::cStSetPosition(1, 0, 20000.0), 0);
    axSimBoardJournalClear(kind);
    click(page->imgMoveBtn[0]);
    // Six steps of 0.5 s give 3 s, short of the roughly 4 s the search needs. Each step waits for
    // two more polls, so the page has seen the new state before the lock and flag are checked.
    for (int step = 0; step < 6; ++step) {
        axSimBoardAdvance(kind, 0.5);
        const int seen = polls(kind, false);
        ASSERT_TRUE(axtest::waitForGui([&] { return polls(kind, false) >= seen + 2; }, 5000)) << step;
        EXPECT_EQ(page->ControlsEnabled.load(), 0) << step;
        EXPECT_EQ(MoveFlag(platform, 1, MoveHomeReturn), 1) << step;
    }
    // The axis is part way home: above 0 and below its 20000 start.
    const int32_t on = axSimBoardPosition(kind, 1);
    EXPECT_GT(on, 0);
    EXPECT_LT(on, 20000);
    EXPECT_EQ(polls(kind, true), 0);
    // Ten more seconds end the search; the journal, cleared before this run, then holds exactly
    // one ended poll.
    axSimBoardAdvance(kind, 10.0);
    ASSERT_TRUE(axtest::waitForGui(unlocked, 5000));
    EXPECT_EQ(polls(kind, true), 1);
    EXPECT_EQ(MoveFlag(platform, 1, MoveHomeReturn), 0);
}

// Names the instances after the platform parameter: 2 as Rtex, 3 as Mechatrolink.
INSTANTIATE_TEST_SUITE_P(Boards, HomeBoardTest, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "Rtex" : "Mechatrolink"; });

// After registration, the home page's reset writes the defaults, such as velocity 5000 for axis 5,
// and the factory builds the home form. Its frame stop is an emergency stop.
TEST_F(PageTest, TheHomePageIsRegisteredWithItsReset) {
    RegisterPages();
    DevicePlatform.store(0);
    ASSERT_TRUE(RunPageReset(PageHomeReturn));
    EXPECT_EQ(homedata::Record(0, 5).f64(homedata::Vel), 5000.0);
    std::unique_ptr<WorkPage> p = MakeWorkPage(PageHomeReturn, nullptr);
    ASSERT_TRUE(dynamic_cast<TReturnToHomeForm*>(p.get()));
    EXPECT_EQ(p->frameStopKind(), StopKind::Emergency);
    FreeWorkPage(p);
}

} // namespace
