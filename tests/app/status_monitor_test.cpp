// The monitor container and the motion information monitor on the simulated
// PCI SDK.
#include "MotStatusMotionInfo.h"
#include "MotionStatusForm.h"
#include "PlaceholderLog.h"
#include "StatusFixture.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

namespace {
using namespace statustest;

constexpr QSize MioSize{90, 24};
// MIO LEDs use 90x24 frames. Frame 0 is off, 1 lit, 2 the alarm look and 3 disabled, as the tests
// compare them.
QRgb mioFrame(int k) { return frameColour("BMP_MIO_LED", MioSize, 4, k); }

// Each test binds four PCI axes, builds the container and shows it. docked() holds when the
// monitor widget's parent is the container and it is not a top-level window. info() is monitor 2,
// the motion information monitor.
class ContainerTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        bindPci(4);
        container = static_cast<TMotionStatusForm*>(makeContainer());
        container->show();
    }
    QWidget* monitor(int i) { return container->Monitor(i)->widget(); }
    bool docked(int i) { return monitor(i)->parentWidget() == container && !monitor(i)->isWindow(); }
    TMotStatus_MotionInfo* info() { return static_cast<TMotStatus_MotionInfo*>(container->Monitor(2)); }
    TMotionStatusForm* container = nullptr;
};

// The container opens on monitor 2 at (9,30) with its 55 ms timer running. Float item 4 is hidden,
// and only indexes 0 to 3 return a monitor.
TEST_F(ContainerTest, CreatedWithMotionInformationChosen) {
    EXPECT_EQ(container->CurrentMonitor, 2);
    EXPECT_TRUE(container->imgMonTitleActive[2]->isVisibleTo(container));
    EXPECT_FALSE(container->floatItems[4]->isVisible());
    EXPECT_NE(dynamic_cast<TMotStatus_MotionInfo*>(container->Monitor(2)), nullptr);
    EXPECT_EQ(monitor(2)->pos(), QPoint(9, 30));
    EXPECT_TRUE(info()->TimerEnabled());
    EXPECT_EQ(info()->refreshTimer()->objectName().toStdString(), "tmrMotionStatusInfo");
    EXPECT_EQ(info()->refreshTimer()->interval(), 55);
    EXPECT_EQ(container->Monitor(4), nullptr);
    EXPECT_EQ(container->Monitor(-1), nullptr);
}

// Choosing monitor 0 shows the 3D background and stops monitor 2's timer. Choosing another monitor
// then moves the 3D view to x = 800, where it stays visible, and hides the background.
TEST_F(ContainerTest, SwitchingTabsMovesTheViewAsideAndStopsTheOthers) {
    container->onMonTitleMouseSelect(0);
    EXPECT_TRUE(container->img3DBg->isVisibleTo(container));
    EXPECT_EQ(monitor(0)->pos(), QPoint(9, 30));
    EXPECT_FALSE(monitor(2)->isVisibleTo(container));
    EXPECT_FALSE(info()->TimerEnabled());
    container->onMonTitleMouseSelect(3);
    EXPECT_EQ(monitor(0)->x(), 800);
    EXPECT_TRUE(monitor(0)->isVisibleTo(container));  // the 3D view is never hidden
    EXPECT_FALSE(container->img3DBg->isVisibleTo(container));
    EXPECT_TRUE(monitor(3)->isVisibleTo(container));
    EXPECT_TRUE(container->Monitor(3)->TimerEnabled());
    // Without axes the monitor shows with its timer off.
    AxisCount.store(0);
    container->onMonTitleMouseSelect(2);
    EXPECT_TRUE(monitor(2)->isVisibleTo(container));
    EXPECT_FALSE(info()->TimerEnabled());
}

TEST_F(ContainerTest, FloatingAndClosingBack) {
    // A floating monitor becomes a 555x614 window with its own title panel and bottom bar, and its
    // timer keeps running. Its float item and tab are disabled, and the choice moves to the first
    // docked monitor: 0, then 1 after monitor 0 floats too.
    container->mnFloatinMenuClick(2);
    EXPECT_TRUE(monitor(2)->isWindow());
    EXPECT_EQ(monitor(2)->size(), QSize(555, 614));
    EXPECT_TRUE(info()->pnlTitle->isVisibleTo(monitor(2)));
    EXPECT_TRUE(info()->Layout_BottomBar->isVisibleTo(monitor(2)));
    EXPECT_TRUE(info()->TimerEnabled());
    EXPECT_FALSE(container->floatItems[2]->isEnabled());
    EXPECT_FALSE(container->imgMonTitle[2]->isEnabled());
    EXPECT_TRUE(container->MonitorFloats(2));
    EXPECT_EQ(container->CurrentMonitor, 0);  // the first docked one
    container->mnFloatinMenuClick(0);
    EXPECT_EQ(container->CurrentMonitor, 1);
    EXPECT_TRUE(container->mn_Floating3DEmulator->isEnabled());
    container->mnFloatinMenuClick(3);
    EXPECT_EQ(container->FloatCount, 3);
    EXPECT_FALSE(container->mn_Floating3DEmulator->isEnabled());

    // Closing the floating frame docks the monitor back at (9,30) with size 536x570 and hides its
    // title panel. The monitor becomes current again, its float item is re-enabled and the float
    // count drops by one.
    info()->SysMenu_CloseClick();
    EXPECT_TRUE(docked(2));
    EXPECT_EQ(monitor(2)->geometry(), QRect(9, 30, 536, 570));
    EXPECT_TRUE(monitor(2)->isVisibleTo(container));
    EXPECT_FALSE(info()->pnlTitle->isVisibleTo(monitor(2)));
    EXPECT_EQ(container->CurrentMonitor, 2);
    EXPECT_TRUE(container->imgMonTitleActive[2]->isVisibleTo(container));
    EXPECT_FALSE(container->imgMonTitleActive[1]->isVisibleTo(container));
    EXPECT_TRUE(container->mn_Floating3DEmulator->isEnabled());
    EXPECT_TRUE(container->floatItems[2]->isEnabled());
    EXPECT_EQ(container->FloatCount, 2);

    // The shut-down closes the rest: each docks back.
    for (int m = 0; m < 4; ++m)
        if (container->MonitorFloats(m))
            container->CloseFloatingMonitor(m);
    EXPECT_EQ(container->FloatCount, 0);
    EXPECT_TRUE(docked(0));
    EXPECT_TRUE(docked(3));
}

TEST_F(ContainerTest, VelocityGraphItemFloatsNothing) {
    // Item 4 floats no monitor and leaves the choice on monitor 2.
    container->floatItems[4]->trigger();
    EXPECT_EQ(container->FloatCount, 0);
    for (int m = 0; m < 4; ++m)
        EXPECT_FALSE(container->MonitorFloats(m));
    EXPECT_EQ(container->CurrentMonitor, 2);
}

TEST_F(ContainerTest, WithoutLibraryATabChangesOnlyTheActiveLook) {
    // With no library loaded, a tab click swaps only the active title images. Monitor 2 stays
    // shown with its timer running, and monitor 3 stays hidden.
    LibraryLoaded.store(0);
    container->onMonTitleMouseSelect(3);
    EXPECT_TRUE(container->imgMonTitleActive[3]->isVisibleTo(container));
    EXPECT_FALSE(container->imgMonTitleActive[2]->isVisibleTo(container));
    EXPECT_TRUE(monitor(2)->isVisibleTo(container));
    EXPECT_TRUE(info()->TimerEnabled());
    EXPECT_FALSE(monitor(3)->isVisibleTo(container));
}

TEST_F(ContainerTest, BindWhileMotionIoIsChosen) {
    container->onMonTitleMouseSelect(1);
    ASSERT_TRUE(container->Monitor(1)->TimerEnabled());
    // A rebind with monitor 1 chosen makes no placeholder calls. Afterwards monitors 1 and 2 are
    // both visible with monitor 2's timer on, until SwitchMonitor(2) hides monitor 1 and stops its
    // timer.
    ClearPlaceholderCalls();
    container->InitPlatform();
    const auto calls = PlaceholderCalls();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(monitor(2)->isVisibleTo(container));
    EXPECT_TRUE(info()->TimerEnabled());
    EXPECT_TRUE(monitor(1)->isVisibleTo(container));
    container->SwitchMonitor(2);
    EXPECT_FALSE(monitor(1)->isVisibleTo(container));
    EXPECT_FALSE(container->Monitor(1)->TimerEnabled());
    EXPECT_TRUE(info()->TimerEnabled());
}

// With one axis bound, each of the four slots shows axis 0. Values are rounded to two decimals, so
// 999.999 shows as "1000.00", and motion state 12 reads "In Workspeed".
TEST_F(ContainerTest, MotionInfoShowsOneAxisInEverySlot) {
    bindPci(1);
    info()->InitAxes();
    AxisStatusSnapshot.CmdPos[0].store(12.345);
    AxisStatusSnapshot.FeedPos[0].store(-3.0);
    AxisStatusSnapshot.CmdSpeed[0].store(1000);
    AxisStatusSnapshot.FeedSpeed[0].store(999.999);
    AxisStatusSnapshot.MotionState[0].store(12);
    info()->RefreshStatus();
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(info()->Values[0][j]->text().toStdString(), "12.35");  // rounded, C locale
        EXPECT_EQ(info()->Values[1][j]->text().toStdString(), "-3.00");
        EXPECT_EQ(info()->Values[2][j]->text().toStdString(), "1000.00");
        EXPECT_EQ(info()->Values[3][j]->text().toStdString(), "1000.00");
        EXPECT_EQ(info()->MST_String[j]->text().toStdString(), "In Workspeed");
    }
}

TEST_F(ContainerTest, MotionInfoLedsAndErrorTexts) {
    bindPci(4);
    info()->InitAxes();
    using K = TMotStatus_MotionInfo;
    // A word of 0 from the start paints nothing.
    const long before = SkinPaintCount();
    info()->RefreshStatus();
    EXPECT_EQ(SkinPaintCount(), before);
    // Axis 1's word and axis 2's error state together cause eight paints. The error text comes
    // from one pmxErrGetString call with a 260-character buffer, and an unchanged refresh repaints
    // nothing.
    AxisStatusSnapshot.MioStatus[1].store((1 << 1) | (1 << 0) | (1 << 13));
    AxisStatusSnapshot.MotionState[2].store(-1105);
    info()->RefreshStatus();
    EXPECT_EQ(SkinPaintCount() - before, 8);
    EXPECT_EQ(paintedColour(info()->LedImages[K::Alm][1]), mioFrame(2));
    EXPECT_EQ(paintedColour(info()->LedImages[K::Rdy][1]), mioFrame(1));
    EXPECT_EQ(paintedColour(info()->LedImages[K::Inp][1]), mioFrame(1));
    EXPECT_EQ(paintedColour(info()->LedImages[K::Elp][1]), mioFrame(0));
    EXPECT_EQ(info()->MST_String[2]->text().toStdString(), "Invalid axis");
    EXPECT_EQ(pmxCount("pmxErrGetString(-1105,ptr,260)"), 1);
    info()->RefreshStatus();
    EXPECT_EQ(SkinPaintCount() - before, 8);
    // On the networked platform no PCI library serves the text: it is empty.
    GetSelLib()->Clear();
    DevicePlatform.store(PlatformNwio);
    info()->RefreshStatus();
    EXPECT_EQ(info()->MST_String[2]->text().toStdString(), "");
    EXPECT_EQ(info()->LedLabels[K::Eln][0]->text().toStdString(), "-EL");
    EXPECT_EQ(info()->LedLabels[K::Eln][0]->objectName().toStdString(), "lblELN0");
}

TEST_F(ContainerTest, MotionInfoWindowAndReset) {
    bindPci(8);
    info()->InitAxes();
    info()->SetAxesWindow(true, 4, 7);
    // Action 4 follows the two fixed actions and axes 4 and 5, so it is axis 6. Triggering it
    // zeroes positions 0 and 1 of axis 6.
    QAction* third = info()->pmResetPos->actions()[4];
    EXPECT_EQ(third->text().toStdString(), "Axis 6");
    EXPECT_EQ(info()->lblAxis[10]->text().toStdString(), "Axis 6");
    pmxsimJournalClear();
    third->trigger();
    EXPECT_EQ(pmxJournal(), (std::vector<std::string>{"pmxStSetPosition(6,0,0)", "pmxStSetPosition(6,1,0)"}));
    // A window shorter than four greys the slots it lacks.
    info()->SetAxesWindow(false, 4, 5);
    EXPECT_FALSE(info()->lblAxis[2]->isEnabled());
    EXPECT_EQ(info()->LedLabels[0][3]->property("ColorRef").toUInt(), LedLabelGrey);
    EXPECT_EQ(paintedColour(info()->LedImages[0][3]), mioFrame(3));
    pmxsimJournalClear();
    // With eight axes bound, ResetPosClick(99) zeroes two positions of every axis, giving 16
    // calls.
    info()->ResetPosClick(99);
    EXPECT_EQ(pmxCount("pmxStSetPosition("), 16);
}

// With no axes, each slot shows "Stop" and zero values, and every LED is in frame 3 with a grey
// label. Resets and timer passes then change nothing.
TEST_F(ContainerTest, MotionInfoWithoutAxes) {
    bindPci(0);
    info()->InitAxes();
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(info()->MST_String[j]->text().toStdString(), "Stop");
        EXPECT_EQ(info()->Values[2][j]->text().toStdString(), "0.00");
        for (int k = 0; k < TMotStatus_MotionInfo::LedKinds; ++k) {
            EXPECT_EQ(paintedColour(info()->LedImages[k][j]), mioFrame(3));
            EXPECT_EQ(info()->LedLabels[k][j]->property("ColorRef").toUInt(), LedLabelGrey);
        }
    }
    EXPECT_EQ(info()->ShownAxes[0], -1);
    pmxsimJournalClear();
    info()->ResetPosClick(99);
    EXPECT_EQ(pmxsimJournalCount(), 0);
    // The timer's pass does nothing without axes.
    AxisStatusSnapshot.MotionState[0].store(12);
    // Invoking timeout directly runs one timer pass at once, without waiting for the interval.
    QMetaObject::invokeMethod(info()->refreshTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(info()->MST_String[0]->text().toStdString(), "Stop");
}

// InitAxes clears the remembered word, so the LEDs repaint as off and the next refresh lights Rdy
// again.
TEST_F(ContainerTest, BindResetsTheRememberedWords) {
    bindPci(4);
    info()->InitAxes();
    AxisStatusSnapshot.MioStatus[0].store(1);
    info()->RefreshStatus();
    ASSERT_EQ(paintedColour(info()->LedImages[TMotStatus_MotionInfo::Rdy][0]), mioFrame(1));
    info()->InitAxes();
    EXPECT_EQ(info()->LastMioStatus[0], 0);
    EXPECT_EQ(paintedColour(info()->LedImages[TMotStatus_MotionInfo::Rdy][0]), mioFrame(0));
    info()->RefreshStatus();
    EXPECT_EQ(paintedColour(info()->LedImages[TMotStatus_MotionInfo::Rdy][0]), mioFrame(1));
}

// Stay-on-top sets Qt::WindowStaysOnTopHint on the floating window and TopUp clears it. Closing
// still docks the monitor back.
TEST_F(ContainerTest, FloatingFrameStaysOnTopAndDrags) {
    container->mnFloatinMenuClick(2);
    info()->SysMenu_TopClick();
    EXPECT_TRUE(info()->StaysOnTop());
    EXPECT_TRUE(monitor(2)->windowFlags() & Qt::WindowStaysOnTopHint);
    info()->SysMenu_TopUpClick();
    EXPECT_FALSE(monitor(2)->windowFlags() & Qt::WindowStaysOnTopHint);
    info()->SysMenu_CloseClick();
    EXPECT_TRUE(docked(2));
}

// On RTEX the motion text comes from reading the device, so it follows the simulated move through
// its phases while the snapshot's motion state stays 0. A failed 0xA04 read gives "Unknown", and a
// failed 0xA07 read gives "Stop".
TEST_F(ContainerTest, MotionInfoReadsRtexStatesFromTheDevice) {
    bindRtex();
    info()->InitAxes();
    startRtexMove(1);
    info()->RefreshStatus();
    EXPECT_EQ(info()->MST_String[1]->text().toStdString(), "In Initial Velocity");
    axSimBoardAdvance(0, 0.01);
    info()->RefreshStatus();
    EXPECT_EQ(info()->MST_String[1]->text().toStdString(), "Acceleration");
    EXPECT_EQ(info()->MST_String[0]->text().toStdString(), "Stop");
    axSimBoardAdvance(0, 10.0);
    info()->RefreshStatus();
    EXPECT_EQ(info()->MST_String[1]->text().toStdString(), "Working Velocity");
    EXPECT_EQ(AxisStatusSnapshot.MotionState[1].load(), 0);  // not stored by the monitor
    failRtexRead(0xA04, 1);
    info()->RefreshStatus();
    EXPECT_EQ(info()->MST_String[1]->text().toStdString(), "Unknown");
    failRtexRead(0xA07, 1);
    info()->RefreshStatus();
    EXPECT_EQ(info()->MST_String[1]->text().toStdString(), "Stop");
    // RTEX LEDs: alarm on bit 13, EZ always off, DIR left as it was.
    using K = TMotStatus_MotionInfo;
    // Dir is saved first so the test can show that an RTEX refresh leaves it as painted before.
    const QRgb dirBefore = paintedColour(info()->LedImages[K::Dir][0]);
    AxisStatusSnapshot.MioStatus[0].store((1 << 13) | (1 << 14) | (1 << 5) | (1 << 9));
    info()->RefreshStatus();
    EXPECT_EQ(paintedColour(info()->LedImages[K::Alm][0]), mioFrame(2));
    EXPECT_EQ(paintedColour(info()->LedImages[K::Rdy][0]), mioFrame(1));
    EXPECT_EQ(paintedColour(info()->LedImages[K::Ez][0]), mioFrame(0));
    EXPECT_EQ(paintedColour(info()->LedImages[K::Dir][0]), dirBefore);
}

// A reset on RTEX sends at least two calls to board 0.
TEST_F(ContainerTest, MotionInfoResetsRtexCounters) {
    bindRtex();
    info()->InitAxes();
    axSimBoardJournalClear(0);
    info()->ResetPosClick(3);
    EXPECT_GE(axSimBoardJournalCount(0), 2);
}

} // namespace
