// The home-return page of the program on NWIO, on the networked SDK and its
// daemon stand-in, driven as a user drives it: the platform chosen and its
// nodes searched, the servos switched on by their keys, a home mode and the
// position-clear item picked from their lists, and the move button held.
#include "AxesSelForm.h"
#include "GuiWait.h"
#include "ProgramFixture.h"
#include "ReturnToHomeForm.h"
#include "StatusPoller.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kTravel = 30000;

class NwioHomeTest : public axtest::NwioProgramTest {
protected:
    // The list opened by a click, the arrow keys down or up to the item and Enter.
    static void pick(QComboBox* list, int item) {
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView* view = list->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        for (int at = list->currentIndex(); at != item; at += at < item ? 1 : -1)
            QTest::keyClick(view, at < item ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(list->currentIndex(), item);
    }
};

// From +20000 towards minus with the position kept: mode 2 slows down on
// the origin and stops on the first index pulse past it, at 0; mode 7 goes
// on to the end limit, backs off it at the reverse speed and stops on the
// first index pulse, at -29000.
TEST_F(NwioHomeTest, TheModesChosenOnThePageSearchAsTheirItemsRead) {
    ASSERT_NO_FATAL_FAILURE(bindNwio(kTravel));
    ASSERT_TRUE(activateMain());
    QTest::keyClick(&main(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);  // every servo on
    PollAxisStatus();
    ASSERT_EQ(AxisStatusSnapshot.ServoOn[0].load(), 1);
    ASSERT_NO_FATAL_FAILURE(clickMenuItem("mn_Home"));
    auto* page = dynamic_cast<TReturnToHomeForm*>(main().Page(PageHomeReturn));
    ASSERT_TRUE(page && page->isVisible());
    ASSERT_EQ(page->Sel->GetSelectedCount(), 1);
    ASSERT_EQ(page->CurrentAxis, 0);
    ASSERT_NO_FATAL_FAILURE(pick(page->cmbHome_PosClrMode, 3));

    struct Case {
        int mode;
        double end;
        double deepest;  // the search's farthest point towards minus, read every 50 ms
    };
    const Case cases[] = {{2, 0, 0}, {7, -29000, -kTravel}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        ASSERT_NO_FATAL_FAILURE(pick(page->cmbHome_Mode, c.mode));
        ASSERT_EQ(CKrxLibBase::cmStPosition_Set(0, 0, 20000), 0);
        ASSERT_EQ(CKrxLibBase::cmStPosition_Set(0, 1, 20000), 0);
        PollAxisStatus();
        // The page's default jog button held while the daemon's clock goes on in 50 ms steps
        // and the page's worker watches, until the page unlocks.
        QTest::mousePress(page->imgMoveBtn[0], Qt::LeftButton);
        const bool locked = page->ControlsEnabled.load() == 0;
        double lowest = 20000;
        int ms = 0;
        axtest::runClocked(
            "the home search",
            [&] {
                if (!daemon_.Advance(50))
                    return false;
                ms += 50;
                lowest = std::min(lowest, position(0));
                return true;
            },
            {}, [page] { return page->ControlsEnabled.load() == 0; });
        QTest::mouseRelease(page->imgMoveBtn[0], Qt::LeftButton);
        ASSERT_TRUE(locked);
        ASSERT_EQ(page->ControlsEnabled.load(), 1) << "still searching after " << ms << " ms";
        EXPECT_EQ(position(0), c.end);
        EXPECT_NEAR(lowest, c.deepest, 100);
    }
}

} // namespace
