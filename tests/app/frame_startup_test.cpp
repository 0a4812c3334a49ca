// Start-up, page registry, platform chooser and shut-down of the main
// window, against a recording stand-in of the library calls.
#include "GuiWait.h"
#include "AppForms.h"
#include "AxisStatusSnapshot.h"
#include "DataPaths.h"
#include "FrameFixture.h"
#include "FakePlatformCalls.h"
#include "MainForm.h"
#include "MoveFlags.h"
#include "MsgBox.h"
#include "PlaceholderLog.h"
#include "PlaceholderPage.h"
#include "PlaceholderWindows.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "Prompts.h"
#include "RegisterPlaceholders.h"
#include "TempDirs.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

using axtest::FrameTest;
using axtest::contains;
using axtest::indexOf;

namespace {

// With no settings file, start-up writes the project file and one work-data file per platform, and
// binds platform 0 with CreateDeviceLib(1) as its first library call. It opens on the device-info
// page, with the init timer stopped and the clock timer running.
TEST_F(FrameTest, FirstRunWritesDefaultsAndBindsPci) {
    TMainForm& m = start();
    const fs::path wd = dirs.data() / "WorkData";
    for (const char* f : {"Default.wkp", "PCI.wkx", "NWIO.wkx", "RTEX.wkx", "MECH.wkx"})
        EXPECT_TRUE(fs::exists(wd / f)) << f;
    EXPECT_EQ(DevicePlatform.load(), 0);
    EXPECT_EQ(LibraryLoaded.load(), 1);
    EXPECT_EQ(AxisCount.load(), 8);
    EXPECT_EQ(AxesPresent.load(), 1);
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Axiora v3"));
    EXPECT_EQ(m.activeIndex(), PageDeviceInfo);
    EXPECT_FALSE(m.tmrInit->isActive());
    EXPECT_TRUE(m.tmrCurrTime->isActive());
    EXPECT_EQ(calls.front(), "CreateDeviceLib(1)");
    // The speed check is set through the library, and the status poller is released once axes are
    // present.
    EXPECT_TRUE(contains(calls, "mmCfgSetActSpdCheck(1, 50)"));
    EXPECT_TRUE(contains(calls, "ReleaseStatusPoller"));
    const auto log = PlaceholderCalls();
    for (const char* want : {"TAxesStatusPannelForm.InitPlatform()", "TMonitoringForm.ShowDeviceList()",
                             "TMotionStatusForm.InitPlatform()",
                             "TMotionStatusForm.SwitchMonitor(2)"})
        EXPECT_TRUE(contains(log, want)) << want;
    // Docked where the frame puts them.
    EXPECT_EQ(AxesStatusPannelForm->widget()->parentWidget(), m.pnlTopC_State);
    // The status LED panel is docked on its own, apart from the status form's main widget.
    EXPECT_EQ(AxesStatusPannelForm->pnlAxesLed()->parentWidget(), m.pnlAxesLed);
    EXPECT_EQ(MonitoringForm->widget()->parentWidget(), m.sheet(PageDeviceInfo));
    EXPECT_EQ(WorkMenuForm->widget()->parentWidget(), m.sheet(PageWorkMenu));
    EXPECT_EQ(m.DockedMotionStatusForm->widget()->parentWidget(), m.pnlMotStatus);
    // No work page is shown on a first run.
    for (int i = FirstWorkPage; i <= LastWorkPage; ++i)
        EXPECT_FALSE(m.sheetVisible(i)) << i;
    // The motion-status panel sits 392 right of and 24 below the main container's corner, at 555
    // by 614.
    EXPECT_EQ(m.pnlMotStatus->geometry(), QRect(m.pnlMainContainer->x() + 392, m.pnlMainContainer->y() + 24, 555, 614));
}

// Work-data files that already exist are not overwritten. A file of the wrong size is left
// untouched, and a valid PCI file is read in.
TEST_F(FrameTest, FirstRunKeepsWorkDataFilesThatExist) {
    const fs::path wd = dirs.data() / "WorkData";
    fs::create_directories(wd);
    // An RTEX file of another size stays as it is; PCI's is loaded.
    std::ofstream(wd / "RTEX.wkx") << "keep me";
    // The PCI file is 408 leading bytes followed by the block. The byte written at 408 + 100
    // therefore appears as Pci[100] of the loaded image.
    std::string pci(408 + workdata::PciBlockSize, '\0');
    pci[0] = 1;
    pci[2] = 1;
    pci[408 + 100] = 42;
    std::ofstream(wd / "PCI.wkx", std::ios::binary).write(pci.data(), std::streamsize(pci.size()));
    start(false);
    EXPECT_EQ(axtest::readFile(wd / "RTEX.wkx"), "keep me");
    EXPECT_EQ(fs::file_size(wd / "PCI.wkx"), pci.size());
    EXPECT_EQ(WorkDataImage.Pci[100], 42);
    EXPECT_TRUE(fs::exists(wd / "Default.wkp"));
    EXPECT_TRUE(fs::exists(wd / "MECH.wkx"));
}

// When the PCI library does not load, nothing is bound, and the init timer runs every 100 ms to
// ask about another platform.
TEST_F(FrameTest, MissingPciLibraryOffersAnotherPlatform) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    fake->loads[1] = false;
    TMainForm& m = start();
    EXPECT_EQ(LibraryLoaded.load(), 0);
    EXPECT_TRUE(m.tmrInit->isActive());
    EXPECT_EQ(m.tmrInit->interval(), 100);
    {
        // Cancel stops the timer and leaves the window usable without showing the chooser.
        Prompts p({"Cancel"});
        m.tmrInitTimer();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Fail to load PMXSDK Library(Pmxsdk.dll)!\nDo You want change to another platform?");
    }
    EXPECT_FALSE(m.tmrInit->isActive());
    EXPECT_TRUE(m.isEnabled());
    EXPECT_FALSE(PlatformSelectForm->isVisible());
    {
        // OK opens the 550×425 chooser and disables the main window. Of the marks checked, only
        // mark 0 is shown.
        Prompts p({"OK"});
        m.tmrInitTimer();
    }
    EXPECT_TRUE(PlatformSelectForm->isVisible());
    EXPECT_FALSE(m.isEnabled());
    for (int i : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(m.activeMark(i)->isVisibleTo(&m), i == 0) << i;
    EXPECT_EQ(PlatformSelectForm->size(), QSize(550, 425));
}

struct LoadFailure {
    int platform;
    int nwLoad;
    const char* first;
};

// Each platform's failure message is prefixed to the same question. For the networked platform a
// load result of -20006 gives the daemon message instead of the library message.
TEST_F(FrameTest, EachPlatformNamesItsLibraryWhenItDoesNotLoad) {
    const LoadFailure cases[] = {
        {1, -20006, "Daemon Not READY (Error Code : -2006)."},
        {1, 0, "Fail to load nwSDK Library(nwSDKDLL.dll)!"},
        {2, 0, "Fail to load QuenRV610SDK Library(QuenRTEXDLL.dll)!"},
        {3, 0, "Fail to load QuenRV640SDK Library(QuenMECH.dll)!"},
    };
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start(false);
    for (const auto& c : cases) {
        DevicePlatform.store(c.platform);
        LibraryLoaded.store(0);
        NwioLoadResult = c.nwLoad;
        ClearPlaceholderCalls();
        Prompts p({"Cancel"});
        m.tmrInitTimer();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], std::string(c.first) + "\nDo You want change to another platform?");
        // The networked platform releases the emergency stop first, unless the daemon is not ready.
        EXPECT_EQ(contains(PlaceholderCalls(), "TAxesStatusPannelForm.ToggleEmergencyStop()"),
                  c.platform == 1 && c.nwLoad != -20006);
    }
}

// A PCI library with zero axes gives AxesPresent 0 and one OK-only message, and opens no chooser.
TEST_F(FrameTest, PciWithoutAxesTellsSoAndOffersNothing) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    fake->pciAxes = 0;
    TMainForm& m = start(false);
    EXPECT_EQ(AxesPresent.load(), 0);
    Prompts p({"OK"});
    m.tmrInitTimer();
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0], "This product is not equipped with PCI Motion.");
    EXPECT_FALSE(PlatformSelectForm->isVisible());
}

// A project saved on RTEX restarts on RTEX. Board counts 0, 5 and 100 give 0, 5 and 64 axes, and
// AxesPresent is 1 even with zero axes.
TEST_F(FrameTest, StartOnRtexKeepsTheBoardCountAndCountsAsPresent) {
    start(false);
    DevicePlatform.store(2);
    main().Files.SaveProjectFile();
    forms.reset();
    for (int axes : {0, 5, 100}) {
        fake->rtexAxes = axes;
        start(false);
        EXPECT_EQ(DevicePlatform.load(), 2);
        EXPECT_EQ(AxisCount.load(), std::min(axes, 64)) << axes;
        EXPECT_EQ(AxesPresent.load(), 1);
        forms.reset();
    }
}

// Switching to RTEX asks to confirm, then asks to save, and binds 32 axes. RTEX's menu items
// become visible and the chooser closes.
TEST_F(FrameTest, SwitchingToRtexAsksTwiceAndBinds32Axes) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    calls.clear();
    Prompts p({"OK", "OK"});
    PlatformSelectForm->ChosenPlatform = -1;
    PlatformSelectForm->ShowChooser();
    PlatformSelectForm->PlatformSelect(2);
    ASSERT_EQ(p.texts.size(), 2u);
    EXPECT_EQ(p.texts[0], "Change to RTEX Platform?");
    EXPECT_EQ(p.texts[1], "Changing platform.\n Save worked config data in this platform?");
    EXPECT_EQ(DevicePlatform.load(), 2);
    EXPECT_EQ(AxisCount.load(), 32);
    EXPECT_EQ(AxesPresent.load(), 1);
    // PlatformChanged ends at 1 even though the save was accepted, because the save clears it and
    // the switch sets it afterwards.
    EXPECT_EQ(PlatformChanged, 1);  // the save clears it, the switch sets it after
    for (const char* item : {"mn_SimulMode", "mn_UpdateInterval", "mn_CommReset"})
        EXPECT_TRUE(m.menuItem(item)->isVisible()) << item;
    EXPECT_FALSE(PlatformSelectForm->isVisible());
    EXPECT_TRUE(m.isEnabled());
    EXPECT_FALSE(m.pnlChgPlatfBg->isVisible());
    // Held before the library was replaced, released once the new one has axes.
    const long hold = indexOf(calls, "HoldStatusPoller");
    const long recreate = indexOf(calls, "RecreateDeviceLib(2)");
    const long release = indexOf(calls, "ReleaseStatusPoller");
    EXPECT_TRUE(hold >= 0 && hold < recreate && recreate < release);
}

// Declining the save still marks the platform as changed.
TEST_F(FrameTest, TheSwitchSetsPlatformChangedWhenNotSaved) {
    TMainForm& m = start();
    Prompts p({"OK", "Cancel"});
    PlatformSelectForm->PlatformSelect(2);
    EXPECT_EQ(PlatformChanged, 1);
    (void)m;
}

// Tile 0 is the bound platform: it shows frame 2 with a forbidden cursor. Tile 4 stays at frame 0.
// Neither click prompts or makes a library call.
TEST_F(FrameTest, BoundTileReservedTileAndCloseButtonBindNothing) {
    TMainForm& m = start();
    m.OpenWorkPage(PageStartup);
    ASSERT_TRUE(PlatformSelectForm->isVisible());
    calls.clear();
    Prompts p({"OK", "OK"});
    for (int tile : {0, 4}) {
        QWidget* w = PlatformSelectForm->imgPlatfDev[tile];
        QTest::mouseClick(w, Qt::LeftButton);
        EXPECT_EQ(PlatformSelectForm->imgPlatfDev[tile]->frame(), tile == 0 ? 2 : 0);
    }
    EXPECT_TRUE(p.texts.empty());
    EXPECT_EQ(PlatformSelectForm->imgPlatfDev[0]->cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(PlatformSelectForm->imgPlatfDev[1]->cursor().shape(), Qt::PointingHandCursor);
    // The chooser's close button hides it, re-enables the window and hides mark 0, binding
    // nothing.
    QTest::mouseClick(PlatformSelectForm->imgSysBtn0, Qt::LeftButton);
    EXPECT_FALSE(PlatformSelectForm->isVisible());
    EXPECT_TRUE(m.isEnabled());
    EXPECT_FALSE(m.activeMark(0)->isVisibleTo(&m));
    EXPECT_EQ(DevicePlatform.load(), 0);
    EXPECT_FALSE(contains(calls, "RecreateDeviceLib(2)"));
    EXPECT_TRUE(calls.empty());
}

// A Cancel at the first question leaves platform 0 and never holds the poller.
TEST_F(FrameTest, ACancelledSwitchChangesNothing) {
    TMainForm& m = start();
    Prompts p({"Cancel"});
    PlatformSelectForm->PlatformSelect(3);
    EXPECT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(DevicePlatform.load(), 0);
    EXPECT_EQ(fake->holds, 0);
    (void)m;
}

// Six motion pages are open. AxisInUse[1] names axis 1 in the running-axis question, and the move
// flags decide which pages are stopped.
TEST_F(FrameTest, TheSwitchStopsEveryFlaggedPageAndWaitsForTheirWorkers) {
    TMainForm& m = start();
    for (int page : {PageHomeReturn, PageP2P, PageLinear, PageCircular, PageHelical, PageSpline})
        m.OpenWorkPage(page);
    AxisInUse[1].store(1);
    SetMoveFlag(0, 1, MoveCircular, 1);
    SetMoveFlag(0, 2, MoveHelical, 1);
    SetMoveFlag(0, 2, MoveSpline, 1);
    SetMoveFlag(0, 20, MovePointToPoint, 1);
    ClearPlaceholderCalls();
    Prompts p({"OK", "OK", "Cancel"});
    PlatformSelectForm->PlatformSelect(2);
    ASSERT_EQ(p.texts.size(), 3u);
    EXPECT_EQ(p.texts[1], "Axis 1 is running. It will stop if the platform changes. Are you sure?");
    const auto log = PlaceholderCalls();
    // The stops go circular, then helical, then spline, and the spline page's workers are waited
    // for after its stop.
    const long arc = indexOf(log, "TCircularInterpolationForm.Stop(0)");
    const long helical = indexOf(log, "THelicalInterpolationForm.Stop(2)");
    const long spline = indexOf(log, "TSplineInterpolationForm.Stop(2)");
    const long idle = indexOf(log, "TSplineInterpolationForm.WaitUntilIdle()");
    EXPECT_GE(arc, 0);
    EXPECT_GT(helical, arc);
    EXPECT_GT(spline, helical);
    EXPECT_GT(idle, spline);
    // The P2P flag is set at 20, past the eight axes, so no P2P stop is made.
    EXPECT_FALSE(contains(log, "TP2PForm.Stop(1)"));  // its flag lies past the axis count
}

// Closing asks three questions: exit, stop the driven axes, then save.
TEST_F(FrameTest, CloseAsksStopsPagesStopsThePollerThenOffersToSave) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    m.OpenWorkPage(PageP2P);
    m.OpenWorkPage(PageCircular);
    AxisInUse[0].store(1);
    AxisStatusSnapshot.MotionState[3].store(11);
    // Axes 0 and 3 are named in the driven-axis question: 0 by AxisInUse[0] and 3 by motion state
    // 11. AxisInUse[9] lies past the count and is not named.
    AxisInUse[9].store(1);  // at or above AxisCount: not looked at
    SetMoveFlag(0, 0, MovePointToPoint, 1);
    SetMoveFlag(0, 3, MoveCircular, 1);
    SetMoveFlag(0, 3, MoveHelical, 1);
    ClearPlaceholderCalls();
    std::vector<std::string> atSave;
    // The callback runs at the save question, so atSave shows that the pages were already stopped
    // by then.
    Prompts p({"OK", "OK", "Cancel"}, [&] { atSave = PlaceholderCalls(); });
    EXPECT_TRUE(m.FormClose());
    ASSERT_EQ(p.texts.size(), 3u);
    EXPECT_EQ(p.texts[0], "Do you want to Exit?");
    EXPECT_EQ(p.texts[1], "Axis 0, 3 is driven. Do you want to stop?");
    EXPECT_EQ(p.texts[2], "Axiora v3 will Close.\nWould you save the worked Configuration?");
    EXPECT_TRUE(contains(atSave, "TP2PForm.Stop(1)"));
    EXPECT_TRUE(contains(atSave, "TCircularInterpolationForm.Stop(0)"));
    // The fake records exactly one stop during the close.
    EXPECT_EQ(fake->stops, 1);
    const auto log = PlaceholderCalls();
    // Freed pages ran their close handler and waited for their workers first.
    EXPECT_LT(indexOf(log, "TP2PForm.OnClose()"), indexOf(log, "TP2PForm.WaitUntilIdle()"));
    EXPECT_LT(indexOf(log, "TP2PForm.WaitUntilIdle()"), indexOf(log, "TP2PForm.Free()"));
    EXPECT_TRUE(contains(log, "TMotionStatusForm.Free()"));
    EXPECT_EQ(m.Page(PageP2P), nullptr);
    EXPECT_EQ(MsgBox, nullptr);
}

// Cancel at the exit question, or at the stop question after OK, returns false. Nothing is called
// or stopped, the page stays, and PCI.wkx keeps its old time.
TEST_F(FrameTest, CancelAtEitherCloseQuestionStopsAndSavesNothing) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    m.OpenWorkPage(PageP2P);
    AxisInUse[0].store(1);
    SetMoveFlag(0, 0, MovePointToPoint, 1);
    const auto before = fs::last_write_time(dirs.data() / "WorkData" / "PCI.wkx");
    for (const auto& answers : {std::vector<std::string>{"Cancel"}, std::vector<std::string>{"OK", "Cancel"}}) {
        ClearPlaceholderCalls();
        Prompts p(answers);
        EXPECT_FALSE(m.FormClose());
        EXPECT_EQ(p.texts.size(), answers.size());
        EXPECT_TRUE(PlaceholderCalls().empty());
        EXPECT_EQ(fake->stops, 0);
        EXPECT_NE(m.Page(PageP2P), nullptr);
    }
    EXPECT_EQ(fs::last_write_time(dirs.data() / "WorkData" / "PCI.wkx"), before);
}

// Without a library only the exit question is asked. No page is stopped, but every page and the
// docked status form are still freed.
TEST_F(FrameTest, CloseWithoutALibraryStillFreesEverything) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    fake->loads[1] = false;
    TMainForm& m = start();
    m.OpenWorkPage(PageP2P);  // the pages open even without a library
    SetMoveFlag(0, 0, MovePointToPoint, 1);
    ClearPlaceholderCalls();
    Prompts p({"OK"});
    EXPECT_TRUE(m.FormClose());
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(fake->stops, 0);
    const auto log = PlaceholderCalls();
    EXPECT_FALSE(contains(log, "TP2PForm.Stop(1)"));
    EXPECT_TRUE(contains(log, "TP2PForm.Free()"));
    EXPECT_TRUE(contains(log, "TMotionStatusForm.Free()"));
    EXPECT_EQ(m.DockedMotionStatusForm, nullptr);
    EXPECT_EQ(MsgBox, nullptr);
}

// Closing the active page hides its sheet and returns to the page opened before it, while the form
// itself stays.
TEST_F(FrameTest, ClosingAPageReturnsToThePreviousAndStoresOnlyVisibleSheets) {
    TMainForm& m = start();
    m.OpenWorkPage(PageP2P);
    m.OpenWorkPage(PageLinear);
    EXPECT_EQ(m.activeIndex(), PageLinear);
    m.mnClosePageClick();
    EXPECT_EQ(m.activeIndex(), PageP2P);
    EXPECT_FALSE(m.sheetVisible(PageLinear));
    EXPECT_NE(m.Page(PageLinear), nullptr);  // the form stays
    // Only visible sheets are stored. The PCI block's mask holds just bit PageP2P, and its
    // active-page field holds PageP2P.
    m.StoreOpenPages();
    ByteView pci = WorkDataBlock(0);
    EXPECT_EQ(pci.i32(workdata::openPagesMaskOffset(pci.size())), 1 << PageP2P);
    EXPECT_EQ(pci.i32(workdata::activePageOffset(pci.size())), PageP2P);
    // Opening an open page only activates it and applies the language again.
    ClearPlaceholderCalls();
    // Reopening an open page only re-applies the language; the 1 passed is the English code.
    m.OpenWorkPage(PageP2P);
    EXPECT_EQ(PlaceholderCalls(), std::vector<std::string>{"TP2PForm.SetLanguage(1)"});
}

// The position-compare page polls only while it is the active page. Switching to settings stops
// its polling.
TEST_F(FrameTest, MarksFollowThePagesAndPositionComparePollsOnlyWhenActive) {
    TMainForm& m = start();
    m.OpenWorkPage(PagePositionCompare);
    auto* cmp = static_cast<PlaceholderPage*>(m.Page(PagePositionCompare)->widget());
    EXPECT_TRUE(cmp->polling());
    EXPECT_TRUE(m.activeMark(PagePositionCompare)->isVisibleTo(&m));
    m.OpenWorkPage(PageSettings);
    EXPECT_FALSE(cmp->polling());
    // The settings page has no mark, so none of marks 3 to 12 is shown.
    for (int i = 3; i <= 12; ++i)
        EXPECT_FALSE(m.activeMark(i)->isVisibleTo(&m)) << i;  // the configuration page has no mark
    m.OpenWorkPage(PageP2P);
    EXPECT_TRUE(m.activeMark(PageP2P)->isVisibleTo(&m));
    m.OpenWorkPage(PageSpline);
    for (int i = 3; i <= 12; ++i)
        EXPECT_FALSE(m.activeMark(i)->isVisibleTo(&m)) << i;
}

// On platform 1 the stored mask drops the helical and spline bits and keeps only P2P.
TEST_F(FrameTest, NwioNeverStoresHelicalOrSpline) {
    TMainForm& m = start();
    for (int page : {PageP2P, PageHelical, PageSpline})
        m.OpenWorkPage(page);
    DevicePlatform.store(1);
    m.StoreOpenPages();
    ByteView nwio = WorkDataBlock(1);
    EXPECT_EQ(nwio.i32(workdata::openPagesMaskOffset(nwio.size())), 1 << PageP2P);
    DevicePlatform.store(0);
}

// The RTEX block holds no open pages, so after the switch the device-info page is active and P2P
// is hidden.
TEST_F(FrameTest, ARtexBlockWithNoOpenPagesGivesTheDeviceInfoPage) {
    TMainForm& m = start();
    m.OpenWorkPage(PageP2P);
    Prompts p({"OK", "Cancel"});
    PlatformSelectForm->PlatformSelect(2);
    EXPECT_EQ(m.activeIndex(), PageDeviceInfo);
    EXPECT_FALSE(m.sheetVisible(PageP2P));
}

// The RTEX block is changed in memory. Deleting RTEX.wkx means the bind finds no file and keeps
// these values.
TEST_F(FrameTest, TheBindReopensThePagesOfTheNewPlatform) {
    // With a language the bind re-captions the window, which reopens the
    // sheet active before it; the new platform's saved active page still wins.
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    ByteView rtex = WorkDataBlock(2);
    rtex.setI32(workdata::openPagesMaskOffset(rtex.size()), (1 << PageHomeReturn) | (1 << PageLinear));
    rtex.setI32(workdata::activePageOffset(rtex.size()), PageHomeReturn);
    fs::remove(dirs.data() / "WorkData" / "RTEX.wkx");  // a missing file keeps the block
    ClearPlaceholderCalls();
    Prompts p({"OK", "Cancel"});
    PlatformSelectForm->PlatformSelect(2);
    EXPECT_TRUE(m.sheetVisible(PageHomeReturn));
    EXPECT_TRUE(m.sheetVisible(PageLinear));
    EXPECT_EQ(m.activeIndex(), PageHomeReturn);
    EXPECT_TRUE(m.activeMark(PageHomeReturn)->isVisibleTo(&m));
    EXPECT_FALSE(m.activeMark(PageLinear)->isVisibleTo(&m));
    const auto log = PlaceholderCalls();
    // Reopened pages are set up for RTEX's 32 axes.
    EXPECT_TRUE(contains(log, "TReturnToHomeForm.InitPlatformAxes(32, 1)"));
    EXPECT_TRUE(contains(log, "TLinearInterpolationForm.InitPlatformAxes(32, 1)"));
}

// Binding platform 1 without a node search loads the library but binds no axes. The label reads
// "None" and the init timer runs again.
TEST_F(FrameTest, NwioBindsNoAxesBeforeANodeSearch) {
    TMainForm& m = start();
    calls.clear();
    PlatformSelectForm->ChosenPlatform = 1;
    PlatformSelectForm->BindPlatform();
    EXPECT_EQ(LibraryLoaded.load(), 1);
    EXPECT_EQ(AxisCount.load(), 0);
    EXPECT_EQ(AxesPresent.load(), 0);
    EXPECT_EQ(AxesStatusPannelForm->lblPlatform()->text(), QStringLiteral("Platform > NWIO Motion : None"));
    EXPECT_FALSE(AxesStatusPannelForm->lblPlatformInfo()->isVisibleTo(AxesStatusPannelForm->widget()));
    EXPECT_FALSE(contains(calls, "eGnLoad"));
    EXPECT_TRUE(m.tmrInit->isActive());
}

// With 300 nodes reported, no node is stored, yet six axes are bound.
TEST_F(FrameTest, NwioNodeSearchWith300NodesKeepsNoNode) {
    TMainForm& m = start();
    m.NodeSearchRequested = 1;
    fake->nodeInfoCount = 300;
    PlatformSelectForm->ChosenPlatform = 1;
    PlatformSelectForm->BindPlatform();
    ByteView nwio = WorkDataBlock(1);
    EXPECT_EQ(nwio.i32(workdata::NodeCountOffset), 0);
    EXPECT_EQ(AxisCount.load(), 6);
    // With two nodes, both are stored. The second node record holds 11, and axis 3 maps to node
    // 11, channel 3.
    fake->nodeInfoCount = 2;
    PlatformSelectForm->BindPlatform();
    EXPECT_EQ(nwio.i32(workdata::NodeCountOffset), 2);
    EXPECT_EQ(nwio.i32(workdata::NodeTableOffset + workdata::NodeTableRecordSize), 11);
    EXPECT_EQ(AxisNodeMap[3].NodeId, 11);
    EXPECT_EQ(AxisNodeMap[3].Channel, 3);
}

// When the daemon is not ready the library counts as not loaded and no device search is made. The
// node information is still read while the axes are set up.
TEST_F(FrameTest, NwioDaemonNotReadyStillReadsTheWorkDataAndSetsUpAxes) {
    TMainForm& m = start();
    m.NodeSearchRequested = 1;
    fake->nwLoad = -20006;
    calls.clear();
    PlatformSelectForm->ChosenPlatform = 1;
    PlatformSelectForm->BindPlatform();
    EXPECT_EQ(LibraryLoaded.load(), 0);
    EXPECT_EQ(AxisCount.load(), 0);
    EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("eGnSearchDevice", 0) == 0; }));
    EXPECT_TRUE(contains(calls, "emAdvGetAllNodeInformation"));  // InitPlatformAxes ran
}

// A failed PCI bind shows "None", binds no axes and restarts the init timer.
TEST_F(FrameTest, AFailedPciBindSaysNoneAndOffersAnotherPlatform) {
    TMainForm& m = start();
    fake->loads[1] = false;
    PlatformSelectForm->ChosenPlatform = 0;
    PlatformSelectForm->BindPlatform();
    EXPECT_EQ(AxisCount.load(), 0);
    EXPECT_EQ(AxesStatusPannelForm->lblPlatform()->text(), QStringLiteral("Platform > PCI Motion : None"));
    EXPECT_TRUE(m.tmrInit->isActive());
}

// The settings file sets one of four language flags and a code. Korean is 0, English 1, Japanese 2
// and Chinese 3, and an unknown value falls back to English.
TEST_F(FrameTest, LanguageFromTheSettingsFileOrEnglish) {
    struct Case {
        const char* ini;
        std::array<int, 4> flags;
        int code;
        const char* exitText;
    };
    // Chinese keeps the English exit question in this table.
    const Case cases[] = {
        {"[KRX]\nLANGUAGE=KOR\n", {1, 0, 0, 0}, 0, "정말로 종료 하시겠습니까?"},
        {"[KRX]\nLANGUAGE=JPN\n", {0, 0, 1, 0}, 2, "本當に 終了しますか?"},
        {"[KRX]\nLANGUAGE=CHN\n", {0, 0, 0, 1}, 3, "Do you want to Exit?"},
        {"[KRX]\nLANGUAGE=XYZ\n", {0, 1, 0, 0}, 1, "Do you want to Exit?"},
    };
    for (const Case& c : cases) {
        writeIni(c.ini);
        TMainForm& m = start(false);
        EXPECT_EQ((std::array<int, 4>{LanguageKOR, LanguageENG, LanguageJPN, LanguageCHN}), c.flags) << c.ini;
        EXPECT_EQ(m.LanguageCode(), c.code) << c.ini;
        Prompts p({"Cancel"});
        m.FormClose();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], c.exitText);
        const bool anyChecked = m.menuItem("mn_SelectLanguageKOR")->isChecked() ||
                                m.menuItem("mn_SelectLanguageJPN")->isChecked() ||
                                m.menuItem("mn_SelectLanguageCHN")->isChecked();
        // A language menu item is checked only for Korean, Japanese or Chinese.
        EXPECT_EQ(anyChecked, c.flags[0] || c.flags[2] || c.flags[3]) << c.ini;
        forms.reset();
        // The language flags are globals, so each case clears them before the next start.
        LanguageKOR = LanguageENG = LanguageJPN = LanguageCHN = 0;
    }
}

TEST_F(FrameTest, RightClickSelectsTheTabBeforeThePopup) {
    TMainForm& m = start();
    m.OpenWorkPage(PageP2P);
    m.OpenWorkPage(PageLinear);
    QTabBar* bar = m.pgcMainContainer->tabBar();
    const QPoint p2p = bar->tabRect(PageP2P).center();
    // A mouse-down on a tab selects that tab before the popup opens. Close is enabled for a work
    // page but not for the device-info page.
    m.pgcMainContainerMouseDown(p2p);
    EXPECT_EQ(m.activeIndex(), PageP2P);
    m.PopupClosePopup();
    EXPECT_TRUE(m.mnClosePage->isEnabled());
    m.pgcMainContainerMouseDown(bar->tabRect(PageDeviceInfo).center());
    m.PopupClosePopup();
    EXPECT_FALSE(m.mnClosePage->isEnabled());
    // Closing all other pages from device-info hides every work page.
    m.mnCloseAllOtherPagesClick();
    EXPECT_EQ(m.activeIndex(), PageDeviceInfo);
    for (int i = FirstWorkPage; i <= LastWorkPage; ++i)
        EXPECT_FALSE(m.sheetVisible(i));
}

// A project file too short to read is renamed with ".damaged", and start-up falls back to platform
// 0 with its library loaded.
TEST_F(FrameTest, ADamagedProjectFileStartsOnPci) {
    const fs::path wd = dirs.data() / "WorkData";
    fs::create_directories(wd);
    std::ofstream(wd / "Default.wkp") << "short";
    Prompts p({"OK", "OK", "OK"});
    start(false);
    EXPECT_EQ(DevicePlatform.load(), 0);
    EXPECT_EQ(LibraryLoaded.load(), 1);
    EXPECT_TRUE(fs::exists(wd / "Default.wkp.damaged"));
}

} // namespace

#include "GuiWaits.h"

namespace {

// Inside a GUI-thread wait, a platform switch asks nothing and calls the wait's stop callback
// once. A close during the same wait does not call it again, and the window stays open.
TEST_F(FrameTest, ASwitchOrCloseAskedInsideAGuiThreadWaitStopsItsMoveAndRunsAfterIt) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    {
        Prompts none({});
        int stops = 0;
        GuiWaitScope wait([&stops] { ++stops; });
        PlatformSelectForm->PlatformSelect(2);
        EXPECT_EQ(stops, 1);
        m.close();
        QApplication::processEvents();
        EXPECT_EQ(stops, 1);  // once per wait
        EXPECT_TRUE(none.texts.empty());
        EXPECT_TRUE(m.isVisible());
    }
    // Once the wait ends, the deferred requests run in order: switch question, then exit question.
    // Both are cancelled, so the platform stays 0 and the window stays open.
    Prompts p({"Cancel", "Cancel"});
    ASSERT_TRUE(axtest::waitForGui([&] { return p.texts.size() == size_t(2); }));
    EXPECT_EQ(p.texts[0], "Change to RTEX Platform?");
    EXPECT_EQ(p.texts[1], "Do you want to Exit?");
    EXPECT_EQ(DevicePlatform.load(), 0);
    EXPECT_TRUE(m.isVisible());
}

} // namespace
