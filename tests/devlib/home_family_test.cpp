// The home search family of every build, over the simulated board.
#include "../sim/HomeCases.h"
#include "FamilyTest.h"

#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr uint32_t kMioPlusLimit = 1u << 17;  // DevMioStatus +EL
constexpr uint32_t kMioIndex = 1u << 9;       // DevMioStatus EZ: on an index pulse

class HomeFamily : public devtest::FamilyTest {
protected:
    // The shared home tables' setting on axis 1: the page's home speeds, the initial speed
    // (Vini) in the axis's speed pattern, the end limits.
    void setUpHomeTables() {
        load();
        axSimBoardUseVirtualClock(kind, 0);
        servoOn({1});
        const int travel = std::atoi(simtest::kHomeTravel);
        axSimBoardSetEndLimits(kind, 1, 1, -travel, 1, travel);
        ASSERT_EQ(lib.CfgSetSpeedPattern(1, 1, 10000, 100000, 100000, simtest::kHomeIniSpeed, 0), 0);
        const simtest::HomeSpeeds& s = simtest::kPageHomeSpeeds;
        ASSERT_EQ(lib.HomeSetSpeedPattern(1, s.mode, s.vel, s.acc, s.dec, s.rev), 0);
    }
};

TEST_P(HomeFamily, ConfigIsSentInPulsesAndReadsBack) {
    load();
    setUnitDist(0, 100.0);
    EXPECT_EQ(lib.HomeSetConfig(0, 1, -3, 123456, 2.5), 0); // EzCount, EscDist: any value
    const auto j = journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].code, 0x700u);
    const int64_t want[] = {0, 1, -3, 123456, 250};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(j[0].words[i], want[i]) << i;
    int mode = -1, ez = 0, esc = 0;
    double offset = 0;
    EXPECT_EQ(lib.HomeGetConfig(0, &mode, &ez, &esc, &offset), 0);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(ez, -3);
    EXPECT_EQ(esc, 123456);
    EXPECT_EQ(offset, 2.5);
    // A factor of 0 reads back as 0.0, as every other read-back does.
    setUnitDist(0, 0.0);
    EXPECT_EQ(lib.HomeGetConfig(0, &mode, &ez, &esc, &offset), 0);
    EXPECT_EQ(offset, 0.0);
}

TEST_P(HomeFamily, SpeedPatternIsCheckedAfterConversionAndReadsBack) {
    load();
    EXPECT_EQ(lib.HomeSetSpeedPattern(3, 2, 1000.9, 0.0, 300.0, 40.0), 0); // Accel 0 is sent
    auto j = journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].code, 0x704u);
    const int64_t want[] = {3, 2, 1000, 0, 300, 40};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(j[0].words[i], want[i]) << i;
    int mode = -1;
    double v = 0, a = -1, d = 0, r = 0;
    EXPECT_EQ(lib.HomeGetSpeedPattern(3, &mode, &v, &a, &d, &r), 0);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(v, 1000.0);
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(d, 300.0);
    EXPECT_EQ(r, 40.0);
    setUnitSpeed(3, 0.0);
    EXPECT_EQ(lib.HomeGetSpeedPattern(3, &mode, &v, &a, &d, &r), 0);
    EXPECT_EQ(v, 0.0);
    EXPECT_EQ(r, 0.0);
    // Set and read back with a factor: up to the truncation.
    setUnitSpeed(3, 10.0);
    EXPECT_EQ(lib.HomeSetSpeedPattern(3, 1, 12.34, 5.0, 5.0, 0.0), 0);
    EXPECT_EQ(journal().back().words[2], 123);
    EXPECT_EQ(lib.HomeGetSpeedPattern(3, &mode, &v, &a, &d, &r), 0);
    EXPECT_EQ(v, 12.3);
    EXPECT_EQ(a, 5.0);
}

TEST_P(HomeFamily, ModeAndSuccessFlagPassUnconverted) {
    load();
    EXPECT_EQ(lib.HomeSetPosClrMode(2, 3), 0);
    int clr = -1, ok = -1;
    EXPECT_EQ(lib.HomeGetPosClrMode(2, &clr), 0);
    EXPECT_EQ(clr, 3);
    EXPECT_EQ(lib.HomeSetSuccess(2, 1), 0);
    EXPECT_EQ(lib.HomeGetSuccess(2, &ok), 0);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(lib.HomeSetSuccess(2, 0), 0);
    EXPECT_EQ(lib.HomeGetSuccess(2, &ok), 0);
    EXPECT_EQ(ok, 0);
    // No last-error read: 0 even with an error pending for the axis.
    axSimBoardSetLastError(kind, 2, 7);
    EXPECT_EQ(lib.HomeSetPosClrMode(2, 0), 0);
    EXPECT_TRUE(withCode(0xA08u).empty());
}

// Direction 0 searches towards minus, 1 towards plus. From +600 the origin lies
// towards minus; the other way the search meets the + end limit and ends there,
// failed, and the blocking call returns.
TEST_P(HomeFamily, SearchEndsAtTheOriginOrFailedAtTheEndLimit) {
    struct Case {
        const char* what;
        int direction;
        bool blocking;
    };
    const Case cases[] = {{"minus, blocking", 0, true},
                          {"minus, start and poll", 0, false},
                          {"plus, blocking", 1, true},
                          {"plus, start and poll", 1, false}};
    load();
    // 10 ms a call: the blocking waits, which yield between polls, need few of them.
    axSimBoardUseVirtualClock(kind, 0.01);
    servoOn({1});
    axSimBoardSetEndLimits(kind, 1, 1, -3000, 1, 3000);
    EXPECT_EQ(lib.HomeSetConfig(1, 0, 0, 0, 0.0), 0);
    EXPECT_EQ(lib.HomeSetPosClrMode(1, 1), 0); // both cleared once it is over
    EXPECT_EQ(lib.HomeSetSpeedPattern(1, 1, 20000, 200000, 200000, 2000), 0);
    const int axis[] = {1};
    const double to[] = {600};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(lib.MxMoveTo(1, axis, to, 1), 0);
        ASSERT_EQ(axSimBoardPosition(kind, 1), 600);
        axSimBoardJournalClear(kind);
        int busy = 0;
        if (c.blocking) {
            EXPECT_EQ(lib.HomeMove(1, c.direction, 1), 0);
        } else {
            EXPECT_EQ(lib.HomeMoveStart(1, c.direction), 0);
            for (int i = 0; i < 1000 && busy != 1; ++i) {
                axSimBoardAdvance(kind, 0.01);
                ASSERT_EQ(lib.HomeIsBusy(1, &busy), 0);
            }
        }
        const auto polls = withCode(0x708u);
        ASSERT_GE(polls.size(), 1u);
        EXPECT_EQ(polls.back().pointee[1], 1);
        int ok = -1;
        EXPECT_EQ(lib.HomeGetSuccess(1, &ok), 0);
        const uint32_t mio = axSimBoardMioStatus(kind, 1);
        if (c.direction == 0) {
            EXPECT_EQ(axSimBoardPosition(kind, 1), 0);
            EXPECT_EQ(ok, 1);
            EXPECT_FALSE(mio & kMioPlusLimit);
        } else {
            EXPECT_EQ(axSimBoardPosition(kind, 1), 3000);
            EXPECT_EQ(ok, 0);
            EXPECT_TRUE(mio & kMioPlusLimit);
        }
    }
}

// Home modes 0 to 4 as the home-return page's items read them, towards the origin from
// +20000 and from -20000, with the page's home speeds, EZ count 2, an initial speed (Vini) of
// 500 and the counters kept: where each search ends, how fast it comes onto its end, and the
// EZ bit lighting at each index pulse (every 1000 pulses) it passes.
TEST_P(HomeFamily, BoardModesRunAsThePageItemsRead) {
    struct Case {
        const char* what;
        int mode;
        int32_t from;
        int32_t end;
        std::vector<int32_t> lastLit; // index pulses lit after those on the way to the origin
        int arrival;                  // speed as it last passed 10 pulses off its end (0: not checked)
    };
    const Case cases[] = {
        {"0 ORG ON > Stop: braked past the origin", 0, 20000, -185, {}, 0},
        {"1 back (Vr) off the origin, forward (Vr) onto it", 1, 20000, 2, {0}, 1000},
        {"2 slow down (Vini), 2nd EZ", 2, 20000, -1000, {-1000}, 500},
        {"3 2nd EZ", 3, 20000, -1000, {-1000}, 5000},
        {"4 stop, back (Vr), 2nd EZ", 4, 20000, 1000, {0, 1000}, 1000},
        {"0 from minus", 0, -20000, 185, {}, 0},
        {"1 from minus", 1, -20000, -2, {0}, 1000},
        {"2 from minus", 2, -20000, 1000, {1000}, 500},
        {"3 from minus", 3, -20000, 1000, {1000}, 5000},
        {"4 from minus", 4, -20000, -1000, {0, -1000}, 1000},
    };
    load();
    axSimBoardUseVirtualClock(kind, 0);
    servoOn({1});
    ASSERT_EQ(lib.CfgSetSpeedPattern(1, 1, 10000, 100000, 100000, 500, 0), 0);
    ASSERT_EQ(lib.HomeSetPosClrMode(1, 3), 0);
    ASSERT_EQ(lib.HomeSetSpeedPattern(1, 2, 5000, 100000, 100000, 1000), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(lib.StSetPosition(1, 0, c.from), 0);
        ASSERT_EQ(lib.StSetPosition(1, 1, c.from), 0);
        ASSERT_EQ(lib.HomeSetConfig(1, c.mode, 1, 10, 0.0), 0);
        ASSERT_EQ(lib.HomeMoveStart(1, c.from > 0 ? 0 : 1), 0);
        std::vector<int32_t> lit; // where the EZ bit came on
        bool was = true;          // on an index pulse at the start
        double arrival = 0;
        int done = 0;
        int32_t at = c.from;
        for (int i = 0; i < 100000 && done == 0; ++i) {
            // Near an index pulse or the end, steps of under a pulse, so the axis stands on
            // every pulse it passes; elsewhere at most 5 pulses (5000 pulses/s).
            const int32_t pitchOff = (at % 1000 + 1000) % 1000;
            const bool near = pitchOff < 10 || pitchOff > 990 || std::abs(at - c.end) < 20;
            axSimBoardAdvance(kind, near ? 0.00015 : 0.001);
            at = axSimBoardPosition(kind, 1);
            const bool on = axSimBoardMioStatus(kind, 1) & kMioIndex;
            if (on && !was)
                lit.push_back(at);
            was = on;
            if (std::abs(at - c.end) == 10) { // the last time counts
                ASSERT_EQ(lib.StGetSpeed(1, 0, &arrival), 0);
            }
            if (i % 16 == 0) {
                ASSERT_EQ(lib.HomeIsBusy(1, &done), 0);
            }
        }
        ASSERT_EQ(done, 1);
        EXPECT_EQ(axSimBoardPosition(kind, 1), c.end);
        // Every index pulse on the way, the one at the origin included, then the mode's own.
        const int32_t pitch = c.from > 0 ? -1000 : 1000;
        std::vector<int32_t> want;
        for (int32_t p = c.from + pitch; p != pitch; p += pitch)
            want.push_back(p);
        want.insert(want.end(), c.lastLit.begin(), c.lastLit.end());
        EXPECT_EQ(lit, want);
        if (c.arrival != 0) {
            EXPECT_EQ(arrival, c.arrival);
        }
        int ok = 0;
        EXPECT_EQ(lib.HomeGetSuccess(1, &ok), 0);
        EXPECT_EQ(ok, 1);
    }
}

// Axis 1 of the board as the shared home tables drive it, through the library.
class BoardHomeAxis : public simtest::HomeAxis {
public:
    BoardHomeAxis(const devtest::DevLib& lib, int kind) : lib_(lib), kind_(kind) {}
    bool offers(int mode) const override { return mode >= 0 && mode <= 4; }
    void step() override { axSimBoardAdvance(kind_, simtest::kHomeStep); }
    bool searching() override {
        int reply = 0;
        EXPECT_EQ(lib_.HomeIsBusy(1, &reply), 0);
        return reply != 1; // the board's reply: 1 once it is over
    }
    bool onIndex() override { return axSimBoardMioStatus(kind_, 1) & kMioIndex; }

private:
    // The board's escape distance is whole pulses, not converted by the unit distance.
    int writeConfig(int mode, double escape, int offset, int) override {
        return lib_.HomeSetConfig(1, mode, 0, static_cast<int>(escape), offset);
    }
    int writeClearItem(int item) override { return lib_.HomeSetPosClrMode(1, item); }
    int writeUnitDistance(double unitDist) override { return lib_.CfgSetUnitDist(1, unitDist); }
    int writeCounter(int target, double value) override { return lib_.StSetPosition(1, target, value); }
    int startSearch(int dir) override { return lib_.HomeMoveStart(1, dir); }
    int readCounter(int source, double* value) override { return lib_.StGetPosition(1, source, value); }
    int readSuccess(int* ok) override { return lib_.HomeGetSuccess(1, ok); }
    const devtest::DevLib& lib_;
    int kind_;
};

// The shared tables of position-clear items and escape distances, as every simulated
// device runs them.
TEST_P(HomeFamily, PositionClearItemsAsTheSharedTableReads) {
    ASSERT_NO_FATAL_FAILURE(setUpHomeTables());
    BoardHomeAxis axis(lib, kind);
    simtest::checkPosClearItems(axis);
}

TEST_P(HomeFamily, SearchStartingOnTheOriginLeavesItByTheEscapeDistanceFirst) {
    ASSERT_NO_FATAL_FAILURE(setUpHomeTables());
    BoardHomeAxis axis(lib, kind);
    simtest::checkEscapes(axis);
    // The library passes a negative escape distance on unchecked: the board takes it as none
    // and the rest of the configuration as given.
    axis.configure(3, -5000, 0, 0);
    const simtest::HomeRun r = simtest::runHomeSearch(axis, 0);
    EXPECT_EQ(r.highest, 0);
    EXPECT_EQ(axis.command(), -1000);
}

// The single-axis waits end on exactly 1; the group wait on anything but 0.
TEST_P(HomeFamily, WaitsDifferInWhatCountsAsDone) {
    load();
    axSimBoardForceHomeReply(kind, 4, 2, 3);
    EXPECT_EQ(lib.HomeMove(4, 0, 1), 0);
    EXPECT_EQ(withCode(0x708u).size(), 4u); // 2, 2, 2, then 1
    axSimBoardJournalClear(kind);
    axSimBoardForceHomeReply(kind, 4, 2, 2);
    EXPECT_EQ(lib.HomeWaitDone(4, 1), 0);
    EXPECT_EQ(withCode(0x708u).size(), 3u);
    EXPECT_TRUE(withCode(0x706u).empty()); // the wait starts nothing

    axSimBoardJournalClear(kind);
    axSimBoardForceHomeReply(kind, 4, 2, 5);
    const int axes[] = {4};
    const int dirs[] = {0};
    EXPECT_EQ(lib.HomeMoveAll(1, axes, dirs, 1), 0);
    EXPECT_EQ(withCode(0x708u).size(), 1u); // one sweep: 2 is done for the group
    int busy = 0;
    EXPECT_EQ(lib.HomeIsBusy(4, &busy), 0);
    EXPECT_EQ(busy, 2); // passed on unchanged
}

// The group wait dispatches messages at every channel of a sweep, in the
// mask or not, and polls only the channels of the mask.
TEST_P(HomeFamily, GroupWaitPumpsOncePerChannelPerSweep) {
    load();
    const int axes[] = {1, 4};
    const int dirs[] = {0, 1};
    axSimBoardForceHomeReply(kind, 4, 0, 1);
    countPumps();
    EXPECT_EQ(lib.HomeMoveAll(2, axes, dirs, 0), 0);
    EXPECT_EQ(pumps, 64); // two sweeps
    const auto polls = withCode(0x708u);
    ASSERT_EQ(polls.size(), 4u);
    EXPECT_EQ(polls[0].words[0], 1);
    EXPECT_EQ(polls[1].words[0], 4);
    countPumps();
    EXPECT_EQ(lib.HomeMoveAll(2, axes, dirs, 1), 0);
    EXPECT_EQ(pumps, 0);
    // The single-axis wait pumps before each poll.
    axSimBoardJournalClear(kind);
    axSimBoardForceHomeReply(kind, 4, 0, 2);
    countPumps();
    EXPECT_EQ(lib.HomeWaitDone(4, 0), 0);
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(withCode(0x708u).size(), 3u);
}

TEST_P(HomeFamily, GroupStartSendsTheMasksAndOneLinePerEntry) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    const int axes[] = {4, 1};
    const int dirs[] = {0, 1};
    EXPECT_EQ(lib.HomeMoveAll(2, axes, dirs, 1), 0);
    const auto starts = withCode(0x707u);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].words[0], 2);
    EXPECT_EQ(starts[0].words[1], 0x12);
    EXPECT_EQ(starts[0].words[2], 2);
    const std::vector<std::string> want = {
        "HomeMoveAll(NumAxes:[00000002],IsBlocking:[00000001]) ++\n\n",
        "\tChannel[00000004],Dir[00000000]\n\n",
        "\tChannel[00000001],Dir[00000001]\n\n",
        "HomeMoveAll(NumAxes:[00000002],IsBlocking:[00000001]) --\n\n",
    };
    EXPECT_EQ(debug, want);
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.HomeMoveAllStart(2, axes, dirs), 0);
    EXPECT_EQ(codes(), std::vector<uint32_t>{0x707u});
}

TEST_P(HomeFamily, NullOutputsAreRefusedBeforeTheEntryLine) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    int i = 0;
    double d = 0;
    const std::function<int()> calls[] = {
        [&] { return lib.HomeGetConfig(0, nullptr, &i, &i, &d); },
        [&] { return lib.HomeGetConfig(0, &i, nullptr, &i, &d); },
        [&] { return lib.HomeGetConfig(0, &i, &i, nullptr, &d); },
        [&] { return lib.HomeGetConfig(0, &i, &i, &i, nullptr); },
        [&] { return lib.HomeGetPosClrMode(0, nullptr); },
        [&] { return lib.HomeGetSpeedPattern(0, nullptr, &d, &d, &d, &d); },
        [&] { return lib.HomeGetSpeedPattern(0, &i, nullptr, &d, &d, &d); },
        [&] { return lib.HomeGetSpeedPattern(0, &i, &d, nullptr, &d, &d); },
        [&] { return lib.HomeGetSpeedPattern(0, &i, &d, &d, nullptr, &d); },
        [&] { return lib.HomeGetSpeedPattern(0, &i, &d, &d, &d, nullptr); },
        [&] { return lib.HomeIsBusy(0, nullptr); },
        [&] { return lib.HomeGetSuccess(0, nullptr); },
    };
    debug.clear();
    for (const auto& call : calls) {
        axHostSetLastError(0);
        EXPECT_EQ(call(), -87);
        EXPECT_EQ(axHostGetLastError(), 87u);
    }
    EXPECT_TRUE(debug.empty());
    EXPECT_TRUE(journal().empty());
}

// Every other check comes after the entry line; nothing is sent.
TEST_P(HomeFamily, BadArgumentsAreRefusedAfterTheEntryLine) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int i = 0;
    double d = 0;
    const int two[] = {0, 1};
    const int hi[] = {0, 32};
    const int dirs[] = {0, 1};
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"SetConfig channel -1", [&] { return lib.HomeSetConfig(-1, 0, 0, 0, 0.0); }},
        {"SetConfig mode 5", [&] { return lib.HomeSetConfig(0, 5, 0, 0, 0.0); }},
        {"SetConfig mode -1", [&] { return lib.HomeSetConfig(0, -1, 0, 0, 0.0); }},
        {"SetConfig offset nan", [&] { return lib.HomeSetConfig(0, 0, 0, 0, nan); }},
        {"GetConfig channel 32", [&] { return lib.HomeGetConfig(32, &i, &i, &i, &d); }},
        {"SetPosClrMode 4", [&] { return lib.HomeSetPosClrMode(0, 4); }},
        {"SetPosClrMode channel 32", [&] { return lib.HomeSetPosClrMode(32, 0); }},
        {"GetPosClrMode channel -1", [&] { return lib.HomeGetPosClrMode(-1, &i); }},
        {"SetSpeedPattern mode 3", [&] { return lib.HomeSetSpeedPattern(0, 3, 10, 1, 1, 1); }},
        {"SetSpeedPattern vel 0", [&] { return lib.HomeSetSpeedPattern(0, 1, 0.0, 1, 1, 1); }},
        {"SetSpeedPattern vel 0.5", [&] { return lib.HomeSetSpeedPattern(0, 1, 0.5, 1, 1, 1); }},
        {"SetSpeedPattern accel -1", [&] { return lib.HomeSetSpeedPattern(0, 1, 10, -1, 1, 1); }},
        {"SetSpeedPattern decel -1", [&] { return lib.HomeSetSpeedPattern(0, 1, 10, 1, -1, 1); }},
        {"SetSpeedPattern revvel -1", [&] { return lib.HomeSetSpeedPattern(0, 1, 10, 1, 1, -1); }},
        {"SetSpeedPattern vel inf", [&] { return lib.HomeSetSpeedPattern(0, 1, inf, 1, 1, 1); }},
        {"SetSpeedPattern decel nan", [&] { return lib.HomeSetSpeedPattern(0, 1, 10, 1, nan, 1); }},
        {"GetSpeedPattern channel 32", [&] { return lib.HomeGetSpeedPattern(32, &i, &d, &d, &d, &d); }},
        {"Move direction 2", [&] { return lib.HomeMove(0, 2, 1); }},
        {"Move blocking 2", [&] { return lib.HomeMove(0, 0, 2); }},
        {"Move channel 32", [&] { return lib.HomeMove(32, 0, 1); }},
        {"MoveStart direction -1", [&] { return lib.HomeMoveStart(0, -1); }},
        {"MoveStart channel -1", [&] { return lib.HomeMoveStart(-1, 0); }},
        {"MoveAll 0", [&] { return lib.HomeMoveAll(0, two, dirs, 1); }},
        {"MoveAll 33", [&] { return lib.HomeMoveAll(33, two, dirs, 1); }},
        {"MoveAll null axes", [&] { return lib.HomeMoveAll(2, nullptr, dirs, 1); }},
        {"MoveAll null dirs", [&] { return lib.HomeMoveAll(2, two, nullptr, 1); }},
        {"MoveAll blocking 5", [&] { return lib.HomeMoveAll(2, two, dirs, 5); }},
        {"MoveAll 32", [&] { return lib.HomeMoveAll(2, hi, dirs, 1); }},
        {"MoveAllStart 0", [&] { return lib.HomeMoveAllStart(0, two, dirs); }},
        {"MoveAllStart null dirs", [&] { return lib.HomeMoveAllStart(2, two, nullptr); }},
        {"MoveAllStart 32", [&] { return lib.HomeMoveAllStart(2, hi, dirs); }},
        {"IsBusy channel 32", [&] { return lib.HomeIsBusy(32, &i); }},
        {"WaitDone blocking -1", [&] { return lib.HomeWaitDone(0, -1); }},
        {"WaitDone channel 32", [&] { return lib.HomeWaitDone(32, 1); }},
        {"SetSuccess 2", [&] { return lib.HomeSetSuccess(0, 2); }},
        {"SetSuccess channel -1", [&] { return lib.HomeSetSuccess(-1, 1); }},
        {"GetSuccess channel 32", [&] { return lib.HomeGetSuccess(32, &i); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        debug.clear();
        axSimBoardJournalClear(kind);
        EXPECT_EQ(c.call(), -87);
        EXPECT_TRUE(journal().empty());
        ASSERT_FALSE(debug.empty());
        EXPECT_NE(debug[0].find(" ++"), std::string::npos);
        EXPECT_EQ(debug.back().find(" --"), std::string::npos);
    }
}

// A failure inside a wait ends the wait and the call with its code.
TEST_P(HomeFamily, ChannelFailureEndsTheWait) {
    load();
    axSimBoardForceHomeReply(kind, 2, 0, 1000000);
    axSimBoardFailNext(kind, 22, 0);
    EXPECT_EQ(lib.HomeWaitDone(2, 1), -22);
    axSimBoardForceHomeReply(kind, 2, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, HomeFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
