// Main > Emergency Stop All on RTEX and MECHATROLINK-III, given as a user
// gives it: the menu item clicked, Ctrl+Alt+Down typed, the status strip's
// red button clicked. A long point-to-point move of axis 0, once or
// repeating, stands where the command found it, the page unlocks, the strip
// shows the stop on. While it shows on, the program holds it: a page's move
// button moves nothing, and every alarm of a shown axis halts the board
// again; the second use shows it off, and the next move runs.
#include "AppForms.h"
#include "AxesStatusPannelForm.h"
#include "GuiWait.h"
#include "P2PForm.h"
#include "PlatformCalls.h"
#include "ProgramFixture.h"
#include "QUENSpinEdit.h"
#include "SimBoardFamiliesTest.h"
#include "SimBoardTest.h"
#include "StatusPoller.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iostream>
#include <iterator>
#include <thread>

namespace {

enum class Way { Menu, Keys, StripButton };

const struct {
    Way way;
    bool repeat;  // the page repeats the move until stopped
    const char* name;
} Ways[] = {{Way::Menu, false, "Main > Emergency Stop All"},
            {Way::Keys, true, "Ctrl+Alt+Down, repeating move"},
            {Way::StripButton, false, "strip button"}};

class EmergencyStopTest : public axtest::PlatformSwitchTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlatformSwitchTest::SetUp());
        ASSERT_TRUE(activateMain());
    }
    void TearDown() override {
        PlatformSwitchTest::TearDown();
        axSimBoardReset(kind());
    }
    int kind() const { return GetParam() - 2; }
    TAxesStatusPannelForm* strip() { return dynamic_cast<TAxesStatusPannelForm*>(AxesStatusPannelForm); }
    // The command, as the window system delivers the user's input.
    void give(Way way) {
        switch (way) {
        case Way::Menu: {
            ASSERT_NO_FATAL_FAILURE(clickMenuItem(0, "mn_EMGStopAll"));
            ASSERT_FALSE(main().pmMain->isVisible());
            // A window system gives the main window its activation back once
            // the menu has closed; the offscreen platform leaves it with the menu.
            main().windowHandle()->requestActivate();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == main().windowHandle(); }));
            break;
        }
        case Way::Keys: {
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &main();
            ASSERT_EQ(focus->window(), &main());
            QTest::keyClick(focus, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
            break;
        }
        case Way::StripButton: {
            QWidget* button = strip()->pnlEmg();
            ASSERT_TRUE(button->isVisible());
            QTest::mouseClick(button->childAt(button->rect().center()), Qt::LeftButton);
            break;
        }
        }
        QApplication::processEvents();
    }
    // The strip shows the stop on (the blinking picture in front) or off.
    void expectShown(bool on) {
        QWidget* button = strip()->pnlEmg();
        EXPECT_EQ(button->childAt(button->rect().center()), on ? strip()->imgEmgStop1 : strip()->imgEmgStop0);
        EXPECT_EQ(strip()->tmrEmgStop->isActive(), on);
    }

    // The board on its virtual clock, every servo on, the point-to-point
    // page shown with a long move of axis 0 set up.
    void openMovePage() {
        ASSERT_NO_FATAL_FAILURE(switchPlatform(GetParam()));
        axSimBoardUseVirtualClock(kind(), 0);  // the board moves only as the test advances its clock
        QTest::keyClick(&main(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);  // every servo on
        ASSERT_EQ(axSimBoardServoOn(kind(), 0), 1);
        ASSERT_NO_FATAL_FAILURE(clickMenuItem("mn_P2P"));
        page = dynamic_cast<TP2PForm*>(main().Page(PageP2P));
        ASSERT_TRUE(page && page->isVisible());
        page->OnMoveModeSetClick(page->smnBtnMode1);  // the page stays locked until the move is done
        ASSERT_EQ(page->csedtP2P_Pos1->GetValue(), 1000000.0);
        ASSERT_NO_FATAL_FAILURE(expectShown(false));
    }
    bool axisDone(int axis) {
        int done = 1;
        return AxisDoneQuery(GetParam(), axis, &done) == 0 && done != 0;
    }

    // Move pressed once on the page: how far axis 0 went in the next 5 s.
    int32_t moveOnce() {
        PollAxisStatus();
        const int32_t before = axSimBoardPosition(kind(), 0);
        QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
        EXPECT_TRUE(axtest::waitForGui([&] { return page->ControlsEnabled.load() == 1 || !axisDone(0); }, 5000));
        axSimBoardAdvance(kind(), 5.0);
        EXPECT_TRUE(axtest::waitForGui([&] { return page->ControlsEnabled.load() == 1; }, 5000));
        return axSimBoardPosition(kind(), 0) - before;
    }

    TP2PForm* page = nullptr;
};

TEST_P(EmergencyStopTest, EveryWayStopsALongMoveAtOnceAndUnlocksThePage) {
    ASSERT_NO_FATAL_FAILURE(openMovePage());

    for (const auto& w : Ways) {
        SCOPED_TRACE(w.name);
        if (page->chkP2P_AutoRestart->isChecked() != w.repeat)
            QTest::mouseClick(page->chkP2P_AutoRestart, Qt::LeftButton, {},
                              QPoint(6, page->chkP2P_AutoRestart->height() / 2));
        ASSERT_EQ(page->chkP2P_AutoRestart->isChecked(), w.repeat);
        PollAxisStatus();
        const int32_t start = axSimBoardPosition(kind(), 0);
        QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);  // +1,000,000 pulses at 400,000 pps
        ASSERT_EQ(page->ControlsEnabled.load(), 0);
        // A repeating move starts on the page's worker.
        ASSERT_TRUE(axtest::waitForGui([&] { return !axisDone(0); }));
        axSimBoardAdvance(kind(), 1.0);
        const int32_t found = axSimBoardPosition(kind(), 0);
        ASSERT_GT(found, start);
        ASSERT_NO_FATAL_FAILURE(give(w.way));
        // Unlocked while the board's clock stands, so not by the move's end.
        EXPECT_TRUE(axtest::waitForGui([&] { return page->ControlsEnabled.load() == 1; }, 5000));
        axSimBoardAdvance(kind(), 5.0);  // more than the rest of the move would take
        const int32_t stood = axSimBoardPosition(kind(), 0);
        std::cout << "    " << w.name << ": " << found << " at the command, " << stood << " 5 s later (target "
                  << start + 1000000 << ")\n";
        EXPECT_EQ(stood, found);  // an emergency stop halts without braking
        expectShown(true);

        // The second use releases: the strip shows the stop off.
        ASSERT_NO_FATAL_FAILURE(give(w.way));
        expectShown(false);
    }
}

// The board latches nothing, so the program holds the stop it shows: the
// page's move button starts nothing until the stop is released, and an alarm
// of a shown axis halts the board again while the stop shows on.
TEST_P(EmergencyStopTest, TheStopShownHoldsThePagesMovesUntilReleased) {
    ASSERT_NO_FATAL_FAILURE(openMovePage());
    for (Way way : {Way::Menu, Way::StripButton}) {
        SCOPED_TRACE(way == Way::Menu ? "Main > Emergency Stop All" : "strip button");
        ASSERT_NO_FATAL_FAILURE(give(way));
        expectShown(true);
        const int32_t held = moveOnce();
        expectShown(true);

        ASSERT_NO_FATAL_FAILURE(give(way));
        expectShown(false);
        const int32_t released = moveOnce();
        std::cout << "    " << (way == Way::Menu ? "menu" : "strip button") << ": Move while shown on moved "
                  << held << " pulses, after the release " << released << "\n";
        EXPECT_EQ(held, 0);
        EXPECT_EQ(released, 1000000);
    }

    // An alarm of a shown axis while the stop shows on: a move the pages did
    // not start (axis 1, through the library's own export) halts with it.
    ASSERT_NO_FATAL_FAILURE(give(Way::StripButton));
    expectShown(true);
    const int moveStarted = kind() == 0 ? ::xSxMoveStart(1, 1000000.0) : ::cSxMoveStart(1, 1000000.0);
    ASSERT_EQ(moveStarted, 0);
    axSimBoardAdvance(kind(), 1.0);
    ASSERT_FALSE(axisDone(1));
    axSimBoardSetAlarm(kind(), 0, 1);
    PollAxisStatus();
    EXPECT_TRUE(axtest::waitForGui([&] { return axisDone(1); }, 5000));
    const int32_t atAlarm = axSimBoardPosition(kind(), 1);
    axSimBoardAdvance(kind(), 5.0);
    std::cout << "    alarm while shown on: axis 1 at " << atAlarm << ", 5 s later " << axSimBoardPosition(kind(), 1)
              << "\n";
    EXPECT_EQ(axSimBoardPosition(kind(), 1), atAlarm);
    EXPECT_LT(atAlarm, 1000000);
    expectShown(true);
}

// The status words the poller last read on PCI mean other things on a board
// (PCI's in-position bit is a board's alarm bit): after the switch the strip
// shows no stop before the board's first poll, and the page's move runs.
TEST_P(EmergencyStopTest, ASwitchFromPciLeavesTheBoardReleased) {
    QTest::keyClick(&main(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);  // every servo on
    PollAxisStatus();
    ASSERT_NE(AxisStatusSnapshot.MioStatus[0].load() & (1 << 13), 0);  // PCI: in position
    ASSERT_NO_FATAL_FAILURE(openMovePage());
    // The strip refreshes a few times with no poll in between.
    QTest::qWait(4 * strip()->tmrAxesStatus->interval());
    expectShown(false);
    EXPECT_EQ(moveOnce(), 1000000);
}

// The board's move-start requests (single-axis, group, map and home).
bool IsMoveStart(uint32_t code) {
    static const uint32_t starts[] = {0x401, 0x403, 0x404, 0x501, 0x503, 0x504, 0x605,
                                      0x607, 0x609, 0x60B, 0x60D, 0x60F, 0x706, 0x707};
    return std::find(std::begin(starts), std::end(starts), code) != std::end(starts);
}
constexpr uint32_t GroupEmergencyStop = 0x506;

// What the board took since its journal was cleared.
struct Round {
    int stops = 0;
    int startsBeforeFirstStop = 0;
    int startsAfterFirstStop = 0;  // landed after the stop went out
    int startsAfterLastStop = 0;   // standing on the board
};
Round ReadRound(int kind) {
    Round round;
    AxSimBoardRequest r{};
    for (int i = 0; i < axSimBoardJournalCount(kind); ++i) {
        if (!axSimBoardJournalEntry(kind, i, &r) || r.status != 0)
            continue;
        if (r.code == GroupEmergencyStop) {
            ++round.stops;
            round.startsAfterLastStop = 0;
        } else if (IsMoveStart(r.code)) {
            ++(round.stops == 0 ? round.startsBeforeFirstStop : round.startsAfterFirstStop);
            if (round.stops > 0)
                ++round.startsAfterLastStop;
        }
    }
    return round;
}

// A thread that starts axis 5 again and again, as a page's repeat worker
// does, through the program's forwarders: single-axis velocity and
// relative moves and a group velocity move in turn.
class Starter {
public:
    explicit Starter(int platform)
        : thread_([this, platform] {
              const int axes[1] = {5};
              const int dirs[1] = {1};
              for (unsigned n = 0; !done_.load(); ++n) {
                  const bool rtex = platform == PlatformRtex;
                  int result = 0;
                  switch (n % 3) {
                  case 0: result = rtex ? CCxLib::xSxVMoveStart(5, 1) : CCcLib::cSxVMoveStart(5, 1); break;
                  case 1: result = rtex ? CCxLib::xSxMoveStart(5, 5000.0) : CCcLib::cSxMoveStart(5, 5000.0); break;
                  default: result = rtex ? CCxLib::xMxVMoveStart(1, axes, dirs) : CCcLib::cMxVMoveStart(1, axes, dirs);
                  }
                  ++(result == BoardEmergencyRefusal ? refused : passed);
              }
          }) {}
    ~Starter() {
        done_.store(true);
        thread_.join();
    }
    std::atomic<long> passed{0}, refused{0};

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// The strip's button pressed on and off 1000 times while another thread
// starts axis 5 without pause: every start either came before the round's
// stop or was refused, and one that landed after the stop was stopped again
// before the click's handler returned. Axis 5 stands each time the stop
// shows on. Ctrl+Alt+Down, the menu and an alarm of a shown axis then put
// the stop on in the same race.
TEST_P(EmergencyStopTest, NoStartFromAnotherThreadStandsOnTheBoardAfterTheStop) {
    ASSERT_NO_FATAL_FAILURE(switchPlatform(GetParam()));
    axSimBoardUseVirtualClock(kind(), 0);
    QTest::keyClick(&main(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);  // every servo on
    ASSERT_EQ(axSimBoardServoOn(kind(), 5), 1);
    axSimBoardSetJournal(kind(), 1);

    int rounds = 0, raced = 0, late = 0, faults = 0;
    Starter starter(GetParam());
    // One round: the stop put on by `on`, checked, released by the button.
    const auto round = [&](const char* way, const std::function<void()>& on) {
        axSimBoardJournalClear(kind());
        on();
        expectShown(true);
        const Round r = ReadRound(kind());
        ++rounds;
        raced += r.startsBeforeFirstStop > 0;
        late += r.startsAfterFirstStop > 0;
        if (r.stops == 0 || r.startsAfterLastStop != 0 || !axisDone(5)) {
            ADD_FAILURE() << way << ", round " << rounds << ": " << r.stops << " group stops, "
                          << r.startsAfterLastStop << " starts after the last, axis 5 "
                          << (axisDone(5) ? "stands" : "moves");
            ++faults;
        }
        give(Way::StripButton);
        expectShown(false);
    };
    for (int i = 0; i < 1000 && faults < 5; ++i)
        round("strip button", [&] { give(Way::StripButton); });
    for (int i = 0; i < 20 && faults < 5; ++i)
        round("Ctrl+Alt+Down", [&] { give(Way::Keys); });
    for (int i = 0; i < 20 && faults < 5; ++i)
        round("Main > Emergency Stop All", [&] { give(Way::Menu); });
    for (int i = 0; i < 20 && faults < 5; ++i) {
        round("alarm of axis 0", [&] {
            axSimBoardSetAlarm(kind(), 0, 1);
            PollAxisStatus();
            EXPECT_TRUE(axtest::waitForGui([&] { return strip()->tmrEmgStop->isActive(); }, 5000));
        });
        axSimBoardSetAlarm(kind(), 0, 0);
        PollAxisStatus();
        ASSERT_TRUE(axtest::waitForGui([&] { return strip()->LedFrame[0] != 3; }, 5000));
    }
    std::cout << "    " << rounds << " rounds: a start reached the board before the stop in " << raced
              << ", one landed after it and was stopped again in " << late << "; starts passed "
              << starter.passed.load() << ", refused " << starter.refused.load() << "\n";
    EXPECT_GT(raced, 0);
    EXPECT_GT(starter.refused.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, EmergencyStopTest, ::testing::Values(PlatformRtex, PlatformMechatrolink),
                         [](const auto& info) { return info.param == PlatformRtex ? "Rtex" : "Mechatrolink"; });

} // namespace
