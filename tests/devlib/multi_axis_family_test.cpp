// The multi-axis family of every build, over the simulated board.
#include "FamilyTest.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

class MultiAxisFamily : public devtest::FamilyTest {};

TEST_P(MultiAxisFamily, MoveConvertsEachAxisWithItsOwnFactorAndWaitsForTheGroup) {
    load();
    // 10 ms a call: the blocking waits, which yield between polls, need few of them.
    axSimBoardUseVirtualClock(kind, 0.01);
    setUnitDist(5, 1000.0);
    setUnitDist(7, 10.0);
    servoOn({5, 7});
    const int axes[] = {5, 7};
    const double dist[] = {1.5, 2.0};
    EXPECT_EQ(lib.MxMove(2, axes, dist, 1), 0);
    const auto j = journal();
    ASSERT_GE(j.size(), 3u);
    EXPECT_EQ(j[0].code, 0x501u);
    EXPECT_EQ(j[0].words[0], 2);
    EXPECT_EQ(j[0].words[1], 0xA0);
    ASSERT_GE(j[0].dataCount, 2);
    EXPECT_EQ(j[0].data[0], 1500);
    EXPECT_EQ(j[0].data[1], 20);
    // Polls until the group reports done, then one last-error read per axis.
    size_t last507 = 0;
    for (size_t i = 0; i < j.size(); ++i)
        if (j[i].code == 0x507u)
            last507 = i;
    ASSERT_GT(last507, 0u);
    EXPECT_EQ(j[last507].pointee[2], 1);
    for (size_t i = 1; i < last507; ++i)
        EXPECT_EQ(j[i].code, 0x507u);
    ASSERT_EQ(j.size(), last507 + 3);
    EXPECT_EQ(j[last507 + 1].code, 0xA08u);
    EXPECT_EQ(j[last507 + 1].words[0], 5);
    EXPECT_EQ(j[last507 + 2].words[0], 7);
    EXPECT_EQ(axSimBoardPosition(kind, 5), 1500);
    EXPECT_EQ(axSimBoardPosition(kind, 7), 20);
}

TEST_P(MultiAxisFamily, MoveToReachesTheTargetsAndZeroDistancesAreSent) {
    load();
    servoOn({1, 2});
    const int axes[] = {1, 2};
    const double to[] = {300.9, -40.9};
    EXPECT_EQ(lib.MxMoveTo(2, axes, to, 0), 0);
    EXPECT_EQ(axSimBoardPosition(kind, 1), 300);
    EXPECT_EQ(axSimBoardPosition(kind, 2), -40);
    EXPECT_EQ(withCode(0x503u).size(), 1u);
    axSimBoardJournalClear(kind);
    const double none[] = {0.0, 0.0};
    EXPECT_EQ(lib.MxMoveStart(2, axes, none), 0);
    const auto starts = withCode(0x501u);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].data[0], 0);
    EXPECT_TRUE(withCode(0x507u).empty()); // the start forms never wait
}

TEST_P(MultiAxisFamily, WaitPumpsMessagesOnlyWhenIsBlockingIsZero) {
    load();
    // 10 ms a call: the blocking waits, which yield between polls, need few of them.
    axSimBoardUseVirtualClock(kind, 0.01);
    servoOn({0});
    countPumps();
    const int axes[] = {0};
    const double dist[] = {500.0};
    EXPECT_EQ(lib.MxMove(1, axes, dist, 5), 0); // 5: a wait without dispatching
    EXPECT_EQ(pumps, 0);
    EXPECT_GT(withCode(0x507u).size(), 1u);
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.MxMove(1, axes, dist, 0), 0);
    EXPECT_EQ(static_cast<size_t>(pumps), withCode(0x507u).size()); // once before each poll
    stopCountingPumps();
    EXPECT_EQ(axSimBoardPosition(kind, 0), 1000);
}

TEST_P(MultiAxisFamily, VelocityStartSendsTheDirectionMaskByListPosition) {
    load();
    servoOn({0, 1, 2, 3, 6});
    const int axes[] = {6, 3};
    const int dirs[] = {1, 0};
    EXPECT_EQ(lib.MxVMoveStart(2, axes, dirs), 0);
    const auto j = journal();
    ASSERT_FALSE(j.empty());
    EXPECT_EQ(j[0].code, 0x504u);
    EXPECT_EQ(j[0].words[0], 2);
    EXPECT_EQ(j[0].words[1], 0x48);
    EXPECT_EQ(j[0].words[2], 1);
    // Only exactly 1 sets a bit.
    axSimBoardJournalClear(kind);
    const int three[] = {0, 1, 2};
    const int odd[] = {2, 1, -1};
    EXPECT_EQ(lib.MxVMoveStart(3, three, odd), 0);
    EXPECT_EQ(journal()[0].words[2], 2);
    const int both[] = {0, 1};
    EXPECT_EQ(lib.MxStopEmg(2, both), 0);
    EXPECT_EQ(lib.MxStop(2, both), 0);
    EXPECT_EQ(withCode(0x506u).size(), 1u);
    EXPECT_EQ(withCode(0x505u).size(), 1u);
    EXPECT_EQ(withCode(0x505u)[0].words[1], 0x3);
}

TEST_P(MultiAxisFamily, ResultIsTheFirstNonzeroLastErrorInListOrder) {
    load();
    const int fwd[] = {5, 7};
    const int rev[] = {7, 5};
    EXPECT_EQ(lib.MxStop(2, fwd), 0);
    // The board reports these errors with the next command it takes for the axes.
    auto report = [this] {
        axSimBoardReportNext(kind, 5, 3);
        axSimBoardReportNext(kind, 7, 12);
    };
    report();
    EXPECT_EQ(lib.MxStop(2, fwd), 3);
    report();
    EXPECT_EQ(lib.MxStop(2, rev), 12);
    int done = -1;
    EXPECT_EQ(lib.MxIsDone(2, rev, &done), 12);
    EXPECT_EQ(done, 1);
    // The read stops at the first nonzero error.
    axSimBoardJournalClear(kind);
    report();
    EXPECT_EQ(lib.MxStopEmg(2, fwd), 3);
    EXPECT_EQ(withCode(0xA08u).size(), 1u);
    // Only the moves refuse a negative entry; the mask takes its low five bits.
    axSimBoardJournalClear(kind);
    const int negative[] = {-1};
    EXPECT_EQ(lib.MxStop(1, negative), 0);
    ASSERT_FALSE(journal().empty());
    EXPECT_EQ(journal()[0].code, 0x505u);
    EXPECT_EQ(static_cast<uint32_t>(journal()[0].words[1]), 0x80000000u);
}

TEST_P(MultiAxisFamily, WaitDoneTurnsAnyLastErrorIntoInvalidParameter) {
    load();
    const int axes[] = {2, 4};
    EXPECT_EQ(lib.MxWaitDone(2, axes, 1), 0);
    axSimBoardSetLastError(kind, 4, 9);
    EXPECT_EQ(lib.MxWaitDone(2, axes, 1), -87);
    EXPECT_EQ(lib.MxWaitDone(2, axes, 2), -87); // IsBlocking is checked here
    EXPECT_EQ(lib.MxIsDone(2, axes, nullptr), -87);
    axSimBoardSetLastError(kind, 4, 0);
    // Waits for a running group, one whole MxIsDone per pass.
    servoOn({2, 4});
    const double dist[] = {200.0, 300.0};
    EXPECT_EQ(lib.MxMoveStart(2, axes, dist), 0);
    countPumps();
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.MxWaitDone(2, axes, 0), 0);
    stopCountingPumps();
    const size_t polls = withCode(0x507u).size();
    EXPECT_GT(polls, 1u);
    EXPECT_EQ(static_cast<size_t>(pumps), polls);
    EXPECT_EQ(axSimBoardPosition(kind, 4), 300);
}

TEST_P(MultiAxisFamily, LogLinesOfAMoveAndOfAWait) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    servoOn({0, 1});
    debug.clear();
    const int axes[] = {0, 1};
    const double dist[] = {1.5, -2.0};
    EXPECT_EQ(lib.MxMoveStart(2, axes, dist), 0);
    const std::vector<std::string> want = {
        "MxMoveStart(NumAxes:[00000002]) ++\n\n",          "\tAxis[00000000] AxisList[00000000]\n\n",
        "\tAxis[00000001] AxisList[00000001]\n\n",         "\tAxis[00000000] DistList[1.500000]\n\n",
        "\tAxis[00000001] DistList[-2.000000]\n\n",        "MxMoveStart(NumAxes:[00000002]) --\n\n",
    };
    EXPECT_EQ(debug, want);

    // MxIsDone logs at level 3 only; MxWaitDone's own lines are level 1.
    debug.clear();
    int done = 0;
    EXPECT_EQ(lib.MxIsDone(2, axes, &done), 0);
    EXPECT_TRUE(debug.empty());
    ASSERT_EQ(lib.GnSetLogLevel(1), 0);
    EXPECT_EQ(lib.MxWaitDone(2, axes, 1), 0);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0], "MxWaitDone(NumAxes:[00000002],IsBlocking:[00000001]) ++\n\n");
    EXPECT_EQ(debug[1], "MxWaitDone(NumAxes:[00000002],IsBlocking:[00000001]) --\n\n");
}

// Every rejected call returns -87 and sends nothing; the four moves write
// their entry line before the checks, the others check first.
TEST_P(MultiAxisFamily, BadInputIsRefusedBeforeAnythingIsSent) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const int ok[] = {0, 1};
    const int hi[] = {0, 32};
    const int neg[] = {-1, 0};
    const double d[] = {1.0, 2.0};
    const double dNan[] = {1.0, nan};
    const double dInf[] = {-inf, 1.0};
    const int dir[] = {0, 1};
    int done = 0;
    struct Case {
        const char* what;
        std::function<int()> call;
        bool entryLine;
    };
    const Case cases[] = {
        {"MxMove 0", [&] { return lib.MxMove(0, ok, d, 1); }, true},
        {"MxMove 33", [&] { return lib.MxMove(33, ok, d, 1); }, true},
        {"MxMove null list", [&] { return lib.MxMove(2, nullptr, d, 1); }, true},
        {"MxMove null dist", [&] { return lib.MxMove(2, ok, nullptr, 1); }, true},
        {"MxMove 32", [&] { return lib.MxMove(2, hi, d, 1); }, true},
        {"MxMove -1", [&] { return lib.MxMove(2, neg, d, 1); }, true},
        {"MxMove nan", [&] { return lib.MxMove(2, ok, dNan, 1); }, true},
        {"MxMoveStart 32", [&] { return lib.MxMoveStart(2, hi, d); }, true},
        {"MxMoveStart -1", [&] { return lib.MxMoveStart(2, neg, d); }, true},
        {"MxMoveStart inf", [&] { return lib.MxMoveStart(2, ok, dInf); }, true},
        {"MxMoveTo 33", [&] { return lib.MxMoveTo(33, ok, d, 0); }, true},
        {"MxMoveTo -1", [&] { return lib.MxMoveTo(2, neg, d, 0); }, true},
        {"MxMoveTo nan", [&] { return lib.MxMoveTo(2, ok, dNan, 0); }, true},
        {"MxMoveToStart 32", [&] { return lib.MxMoveToStart(2, hi, d); }, true},
        {"MxMoveToStart -1", [&] { return lib.MxMoveToStart(2, neg, d); }, true},
        {"MxMoveToStart inf", [&] { return lib.MxMoveToStart(2, ok, dInf); }, true},
        {"MxVMoveStart 0", [&] { return lib.MxVMoveStart(0, ok, dir); }, false},
        {"MxVMoveStart null dirs", [&] { return lib.MxVMoveStart(2, ok, nullptr); }, false},
        {"MxVMoveStart 32", [&] { return lib.MxVMoveStart(2, hi, dir); }, true},
        {"MxStop 0", [&] { return lib.MxStop(0, ok); }, false},
        {"MxStop 33", [&] { return lib.MxStop(33, ok); }, false},
        {"MxStop null", [&] { return lib.MxStop(2, nullptr); }, false},
        {"MxStop 32", [&] { return lib.MxStop(2, hi); }, true},
        {"MxStopEmg 33", [&] { return lib.MxStopEmg(33, ok); }, false},
        {"MxStopEmg 32", [&] { return lib.MxStopEmg(2, hi); }, true},
        {"MxIsDone 0", [&] { return lib.MxIsDone(0, ok, &done); }, false},
        {"MxIsDone null out", [&] { return lib.MxIsDone(2, ok, nullptr); }, false},
        {"MxIsDone 32", [&] { return lib.MxIsDone(2, hi, &done); }, true},
        {"MxWaitDone 33", [&] { return lib.MxWaitDone(33, ok, 1); }, false},
        {"MxWaitDone null", [&] { return lib.MxWaitDone(2, nullptr, 1); }, false},
        {"MxWaitDone blocking 2", [&] { return lib.MxWaitDone(2, ok, 2); }, false},
        {"MxWaitDone 32", [&] { return lib.MxWaitDone(2, hi, 1); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        debug.clear();
        axSimBoardJournalClear(kind);
        axHostSetLastError(0);
        EXPECT_EQ(c.call(), -87);
        EXPECT_EQ(axHostGetLastError(), 87u);
        EXPECT_TRUE(journal().empty());
        EXPECT_EQ(!debug.empty(), c.entryLine);
        for (const auto& line : debug)
            EXPECT_EQ(line.find(" --"), std::string::npos) << line;
    }
}

// A group with one listed axis is queued to that axis's list as one item.
TEST_P(MultiAxisFamily, ListedGroupIsQueuedAsOneItemWithThePulsesInline) {
    load();
    servoOn({2, 9}); // the direct start at the end moves them
    ASSERT_TRUE(startList(4, 1 << 2));
    // Suspended, the list keeps the item queued and axis 2 free for that start.
    ASSERT_EQ(lib.LmxSuspend(4, 0), 0);
    axSimBoardJournalClear(kind);
    const int axes[] = {2, 9};
    const double dist[] = {12.0, -7.0};
    EXPECT_EQ(lib.MxMove(2, axes, dist, 0), 0);
    const uint32_t word = 0x10000000u | 4u << 24 | 0x500u;
    const auto items = withCode(word);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(withCode(0x501u).empty());
    EXPECT_TRUE(withCode(0x507u).empty());
    // The journal shows the item as {sequence id, words...}.
    ASSERT_EQ(items[0].dataCount, 5);
    EXPECT_EQ(items[0].data[1], 2);
    EXPECT_EQ(items[0].data[2], (1 << 2) | (1 << 9));
    EXPECT_EQ(items[0].data[3], 12);
    EXPECT_EQ(items[0].data[4], -7);
    // The start forms never take the listed form (once the item has run,
    // the axes are free for it).
    axSimBoardAdvance(kind, 10.0);
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.MxMoveToStart(2, axes, dist), 0);
    EXPECT_EQ(withCode(0x503u).size(), 1u);
}

// A channel failure ends the call with its code; inside MxWaitDone it is a
// failed MxIsDone and so 87.
TEST_P(MultiAxisFamily, ChannelFailuresEndTheCall) {
    const int axes[] = {0, 1};
    const double dist[] = {1.0, 1.0};
    EXPECT_EQ(lib.MxMove(2, axes, dist, 1), -4319); // never loaded
    EXPECT_EQ(lib.MxStop(2, axes), -4319);
    EXPECT_EQ(lib.MxWaitDone(2, axes, 1), -87);
    load();
    axSimBoardFailNext(kind, 21, 0);
    EXPECT_EQ(lib.MxMoveStart(2, axes, dist), -21);
    EXPECT_TRUE(withCode(0xA08u).empty()); // no last error read after a failure
}

// The list of the last listed entry decides; entries in no list do not clear it.
TEST_P(MultiAxisFamily, LastListedEntryChoosesTheList) {
    load();
    servoOn({0, 5, 9}); // the board runs the items
    ASSERT_TRUE(startList(1, 1 << 0));
    ASSERT_TRUE(startList(3, 1 << 5));
    axSimBoardJournalClear(kind);
    const double to[] = {4.0, 6.0, 8.0};
    const int fwd[] = {0, 5, 9};
    const int rev[] = {5, 0, 9};
    EXPECT_EQ(lib.MxMoveTo(3, fwd, to, 1), 0);
    EXPECT_EQ(lib.MxMoveTo(3, rev, to, 1), 0);
    const auto j = journal();
    std::vector<uint32_t> items;
    for (const auto& r : j)
        if (r.code >> 28 == 1)
            items.push_back(r.code);
    const std::vector<uint32_t> want = {0x13000502u, 0x11000502u};
    EXPECT_EQ(items, want);
    EXPECT_TRUE(withCode(0x503u).empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, MultiAxisFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
