// The linear interpolation page of the program on NWIO, on the networked
// SDK and its daemon stand-in, driven as a user drives it: the platform
// chosen and its nodes searched, the servos switched on by their keys, two
// axes listed with their distances typed in, and the jog button held.
#include "AxesSelForm.h"
#include "GuiWait.h"
#include "LinearInterpolationForm.h"
#include "NwDaemonFixture.h"
#include "PlatformSelectForm.h"
#include "ProgramFixture.h"
#include "ProgramHost.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "StatusPoller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <iostream>

namespace {

class NwioLinearTest : public axtest::NwioProgramTest {
protected:
    static void typeInto(TQUENSpinEdit* edit, const QString& text) {
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(edit, text);
        ASSERT_EQ(edit->text(), text);
    }
};

// Master speed mode at 50 % on a 30000/40000 line: the axis with the longer
// travel runs at half the configured speed of the master, axis 0, and the
// other in proportion.
TEST_F(NwioLinearTest, MasterSpeedModeRunsAtHalfTheMastersConfiguredSpeed) {
    ASSERT_NO_FATAL_FAILURE(bindNwio());
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    QTest::keyClick(&main(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);  // every servo on
    PollAxisStatus();
    ASSERT_EQ(AxisStatusSnapshot.ServoOn[0].load(), 1);
    ASSERT_EQ(AxisStatusSnapshot.ServoOn[1].load(), 1);
    ASSERT_NO_FATAL_FAILURE(clickMenuItem("mn_IxLinear"));
    auto* page = dynamic_cast<TLinearInterpolationForm*>(main().Page(PageLinear));
    ASSERT_TRUE(page && page->isVisible());
    ASSERT_FALSE(page->chkIxLinear_VectorMode->isChecked());
    ASSERT_EQ(page->csedtIxLinear_VelR->GetValue(), 50.0);

    // Axis 1 made current and listed beside axis 0, each with its distance.
    QTest::mouseClick(page->Sel->lblAxis[1], Qt::LeftButton);
    QTest::mouseClick(page->imgMoveAxisSelect, Qt::LeftButton);
    ASSERT_EQ(page->Sel->GetSelectedCount(), 2);
    ASSERT_NO_FATAL_FAILURE(typeInto(page->csedtIxLinear_Pos1, QStringLiteral("40000")));
    QTest::mouseClick(page->Sel->lblAxis[0], Qt::LeftButton);
    ASSERT_EQ(page->Sel->CurrentAxis, 0);
    ASSERT_NO_FATAL_FAILURE(typeInto(page->csedtIxLinear_Pos1, QStringLiteral("30000")));

    int mode = 0;
    double work = 0, acc = 0, dec = 0;
    ASSERT_EQ(CKrxLibBase::cmCfgSpeedPattern_Get(0, &mode, &work, &acc, &dec), 0);
    ASSERT_GT(work, 0);

    // The button held for 3 s of the daemon's clock; the page's pass waits
    // for the axes, pumping events, which move the clock on.
    double at2[2] = {}, at3[2] = {};
    int ms = 0;
    bool released = false;
    PageImage* button = page->imgMoveBtn[1];
    const auto step = [&] {
        if (!daemon_.Advance(50))
            return false;
        ms += 50;
        if (ms == 2000)
            at2[0] = position(0), at2[1] = position(1);
        if (ms == 3000) {
            at3[0] = position(0), at3[1] = position(1);
            released = true;
            QTimer::singleShot(0, page, [button] { QTest::mouseRelease(button, Qt::LeftButton); });
        }
        return true;
    };
    // Ways out of a pass that does not end: the emergency stop button clicked, then the daemon gone.
    PageImage* stop = page->imgStopBtn[1];
    const bool ended = axtest::runClocked(
        "the linear pass", step, [button] { QTest::mousePress(button, Qt::LeftButton); }, {},
        {[stop] { QTest::mouseClick(stop, Qt::LeftButton); }, [this] { daemon_.Terminate(); }});
    if (!released)
        QTest::mouseRelease(button, Qt::LeftButton);
    ASSERT_TRUE(ended) << "after " << ms << " ms of the daemon's clock";
    ASSERT_TRUE(released) << "the pass ended after " << ms << " ms";
    EXPECT_EQ(page->ControlsEnabled.load(), 1);

    const double lead = at3[1] - at2[1], other = at3[0] - at2[0];
    const double path = std::hypot(lead, other);
    std::cout << "master's configured speed " << work << " pulses/s; path at 50 %: " << path
              << " pulses/s (axis 1 " << lead << ", axis 0 " << other << ")\n";
    EXPECT_NEAR(lead, work / 2, 1);
    EXPECT_NEAR(other, 0.75 * work / 2, 1);
    EXPECT_NEAR(path, 1.25 * work / 2, 2);
    EXPECT_LT(position(1), 40000);
}

} // namespace
