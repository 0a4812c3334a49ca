// The home-return page's jog button in the program, on the simulated PCI SDK
// and the RTEX board: a search that starts on the origin with no escape
// distance first shows its notice, which takes the mouse while it is up.
// The button let go during the notice ends the search as a release after
// the start does; a button still held keeps it running until its release.
#include "AxesSelForm.h"
#include "MoveFlags.h"
#include "ProgramFixture.h"
#include "QUENSpinEdit.h"
#include "ReturnToHomeForm.h"
#include "SimBoardTest.h"
#include "StatusPoller.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <cmath>
#include <iostream>

namespace {

// Where the button is let go.
enum class Release {
    OverNotice,   // over the notice, which takes it
    OverPage,     // over the page, whose window the notice blocks
    AfterNotice,  // over the move image once the notice has closed
};

class HomeJogTest : public axtest::PlatformSwitchTest, public ::testing::WithParamInterface<int> {
protected:
    void beforeStart() override { InstallProgramHost(*qApp); }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlatformSwitchTest::SetUp());
        ASSERT_TRUE(activateMain());
        pmxsimUseVirtualClock(0);
        pmxsimJournalEnable(1);
    }
    void TearDown() override {
        PlatformSwitchTest::TearDown();
        RemoveProgramHost(*qApp);
        pmxsimUseSteadyClock();
        axSimBoardReset(0);
    }
    // The simulated device's clock moved on, the page's worker let run.
    void advance(double seconds) {
        for (double t = 0; t < seconds; t += 0.05) {
            if (GetParam() == PlatformRtex)
                axSimBoardAdvance(0, 0.05);
            else
                pmxsimAdvance(0.05);
            QTest::qWait(1);
        }
        PollAxisStatus();
    }
    static double position() { return AxisStatusSnapshot.CmdPos[0].load(); }
};

TEST_P(HomeJogTest, AReleaseTheNoticeTookEndsTheSearchAsAReleaseAfterTheStart) {
    if (GetParam() != PlatformPci) {
        ASSERT_NO_FATAL_FAILURE(switchPlatform(GetParam()));
        axSimBoardUseVirtualClock(0, 0);
    }
    ASSERT_TRUE(activateMain());
    QTest::keyClick(&main(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);  // every servo on
    ASSERT_NO_FATAL_FAILURE(clickMenuItem("mn_Home"));
    auto* page = dynamic_cast<TReturnToHomeForm*>(main().Page(PageHomeReturn));
    ASSERT_TRUE(page && page->isVisible());
    ASSERT_EQ(page->ButtonMode, 0);  // the jog button
    ASSERT_EQ(page->Sel->GetSelectedCount(), 1);
    ASSERT_EQ(page->CurrentAxis, 0);

    // PCI: on the origin, where home mode 7 searches on to the end limit. The
    // board's searches end at once on the origin: there mode 0 searches for
    // it from 20000 pulses away, the page reading an ORG input at bit 4 of
    // the status word (the board reports its origin sensor at bit 18).
    const bool board = GetParam() == PlatformRtex;
    const int homeMode = board ? 0 : 7;
    const double from = board ? 20000 : 0;
    if (board)
        axSimBoardForceMioBits(0, 0, 1u << 4, 0);
    QComboBox* mode = page->cmbHome_Mode;
    mode->setFocus(Qt::TabFocusReason);
    while (mode->currentIndex() != homeMode)
        QTest::keyClick(mode, mode->currentIndex() < homeMode ? Qt::Key_Down : Qt::Key_Up);
    // No escape distance: the field emptied and 0 typed.
    TQUENSpinEdit* escape = page->csedtHome_EscDist;
    QTest::mouseClick(escape, Qt::LeftButton);
    QTest::keyClick(escape, Qt::Key_End);
    while (!escape->text().isEmpty())
        QTest::keyClick(escape, Qt::Key_Backspace);
    QTest::keyClick(escape, Qt::Key_0);
    QTest::keyClick(escape, Qt::Key_Return);
    ASSERT_EQ(homedata::Record(GetParam(), 0).f64(homedata::EscDist), 0.0);

    const struct {
        Release release;
        const char* name;
    } cases[] = {{Release::OverNotice, "let go over the notice"},
                 {Release::OverPage, "let go over the page behind the notice"},
                 {Release::AfterNotice, "held until after the notice"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int counter : {0, 1})
            ASSERT_EQ(board ? CCxLib::xStSetPosition(0, counter, from) : CKrxLibBase::cmStPosition_Set(0, counter, from),
                      0);
        PollAxisStatus();
        ASSERT_EQ(AxisStatusSnapshot.Ready[0].load(), 1);
        ASSERT_TRUE(AxisStatusSnapshot.MioStatus[0].load() & 0x10);  // the ORG input the page reads
        const double start = position();
        PageImage* button = page->imgMoveBtn[0];
        Prompts notice({"OK"}, [&] {
            if (c.release == Release::OverNotice)
                QTest::mouseRelease(QApplication::activeModalWidget(), Qt::LeftButton);
            else if (c.release == Release::OverPage)
                QTest::mouseRelease(button->window()->windowHandle(), Qt::LeftButton, {},
                                    button->mapTo(button->window(), button->rect().center()));
        });
        pmxsimJournalClear();
        QTest::mousePress(button, Qt::LeftButton);
        ASSERT_EQ(notice.texts, std::vector<std::string>{"Please check escape distance value of Axis : 0"});
        double stopped = start;
        if (c.release == Release::AfterNotice) {
            advance(1.0);
            stopped = position();
            EXPECT_LT(stopped, start - 1000);  // searching towards minus while held
            EXPECT_EQ(page->ControlsEnabled.load(), 0);
            QTest::mouseRelease(button, Qt::LeftButton);
        }
        // Started, then the jog release's decelerating stop; unlocked by the
        // release alone, the device's clock standing.
        if (!board) {
            EXPECT_EQ(pmxsimJournalCountOf("pmxHomeMoveStart(0,0)"), 1);
            EXPECT_EQ(pmxsimJournalCountOf("pmxSxStop(0,0,0)"), 1);
        }
        EXPECT_EQ(page->ControlsEnabled.load(), 1);
        EXPECT_EQ(MoveFlag(GetParam(), 0, MoveHomeReturn), 0);
        advance(5.0);
        const double end = position();
        std::cout << "    " << c.name << ": from " << start << ", " << end << " 5 s after the release\n";
        EXPECT_LT(std::abs(end - stopped), 500.0);  // a decelerating stop, not a search to the limit
        EXPECT_EQ(AxisStatusSnapshot.MotionState[0].load(), 0);
        EXPECT_EQ(page->ControlsEnabled.load(), 1);
        EXPECT_EQ(QGuiApplication::mouseButtons(), Qt::NoButton);
    }
}

INSTANTIATE_TEST_SUITE_P(Platforms, HomeJogTest, ::testing::Values(PlatformPci, PlatformRtex),
                         [](const auto& info) { return info.param == PlatformRtex ? "Rtex" : "Pci"; });

} // namespace
