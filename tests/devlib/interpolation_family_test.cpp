// The interpolation family of every build, over the simulated board.
#include "../sim/MapSpeedCases.h"
#include "FamilyTest.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Test fixture shared by every case below; each instance runs against one build from
// devtest::kBuilds, and the helpers leave the board journal empty so each test sees only the
// commands of its own calls.
class IxFamily : public devtest::FamilyTest {
protected:
    // Opens the board and turns the servos of the axes in the mask on.
    void loadWithServos(uint32_t mask) {
        // Every servo loop below assumes the board is already open, so load() must come first.
        load();
        // The mask is read as 32 one-bit axis flags; 0x50, for example, turns on axes 4 and 6
        // only.
        for (int axis = 0; axis < 32; ++axis)
            if (mask & (1u << axis)) {
                ASSERT_EQ(lib.GnSetServoOn(axis, 1), 0) << axis;
            }
        // Clearing here keeps the servo-on commands out of the journal that the tests inspect.
        axSimBoardJournalClear(kind);
    }

    void map(int index, int mask) {
        // Mode 0 throughout these tests; the map is then recorded by the library and sent to the
        // board, and the clear drops that 0x600 command.
        ASSERT_EQ(lib.IxMapAxes(index, mask, 0), 0);
        axSimBoardJournalClear(kind);
    }

    // Builds the journal code of a command queued to a list: bit 28 marks it as queued, the list
    // number sits from bit 24 up, and the command code stays in the low bits, so Listed(2, 0x604)
    // is 0x12000604.
    static constexpr uint32_t Listed(int list, uint32_t code) { return 0x10000000u | uint32_t(list) << 24 | code; }

    // The one item journalled under the word, as {sequence id, words...}.
    std::vector<int32_t> item(uint32_t word) const {
        // A missing or repeated entry fails the expectation but not the test, and returns an empty
        // vector, so the caller's comparison fails as well.
        const auto items = withCode(word);
        EXPECT_EQ(items.size(), 1u) << std::hex << word;
        if (items.size() != 1)
            return {};
        return {items[0].data, items[0].data + items[0].dataCount};
    }
};

// Used only as bad input, to show that each parameter check rejects it before anything reaches the
// board.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_P(IxFamily, MapListKeepsOrderAndReplaces) {
    load();
    // The second call reuses index 0, so mask 0x30 (axes 4 and 5) replaces 0x3, and axis 0 is no
    // longer mapped.
    EXPECT_EQ(lib.IxMapAxes(0, 0x3, 0), 0);
    EXPECT_EQ(lib.IxMapAxes(0, 0x30, 1), 0);
    int m = -5;
    // An axis in no map yields -1168 and leaves the output untouched, which is why m keeps its
    // sentinel -5.
    EXPECT_EQ(lib.IxGetMapIndex(0, &m), -1168);
    EXPECT_EQ(m, -5);
    EXPECT_EQ(lib.IxGetMapIndex(4, &m), 0);
    EXPECT_EQ(m, 0);

    // List order decides, not the index.
    EXPECT_EQ(lib.IxMapAxes(2, 0x80, 0), 0);
    // Index 1 is recorded after index 2, and both contain axis 7; the lookup returns the earlier
    // entry in the list, 2.
    EXPECT_EQ(lib.IxMapAxes(1, 0x81, 0), 0);
    EXPECT_EQ(lib.IxGetMapIndex(7, &m), 0);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(lib.IxMapAxes(2, 0x180, 2), 0); // replaced: moves to the end
    EXPECT_EQ(lib.IxGetMapIndex(7, &m), 0);
    EXPECT_EQ(m, 1);

    const auto j = journal();
    // Five IxMapAxes calls give five 0x600 commands; the four IxGetMapIndex calls add nothing.
    ASSERT_EQ(j.size(), 5u); // the map list is answered without the board
    EXPECT_EQ(j[1].code, 0x600u);
    // j[1] is the second call, the one that replaced index 0, so its words are index 0, mask 0x30
    // and mode 1.
    EXPECT_EQ(j[1].words[0], 0);
    EXPECT_EQ(j[1].words[1], 0x30);
    EXPECT_EQ(j[1].words[2], 1);

    // Unmapping a map never recorded still tells the board.
    axSimBoardJournalClear(kind);
    // The return is -1168 because index 5 was never recorded, yet the 0x601 command below was
    // still sent.
    EXPECT_EQ(lib.IxUnMapAxes(5), -1168);
    auto u = journal();
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].code, 0x601u);
    EXPECT_EQ(u[0].words[0], 5);
    // Removing index 2 leaves index 1 as the only map holding axis 7.
    EXPECT_EQ(lib.IxUnMapAxes(2), 0);
    EXPECT_EQ(lib.IxGetMapIndex(7, &m), 0);
    EXPECT_EQ(m, 1);
    // Index 2 was removed just above, so the stop is refused with the same code as an unmapped
    // axis.
    EXPECT_EQ(lib.IxStopEmg(2), -1168);
}

TEST_P(IxFamily, LineSendsPulsesPerMapAxisAndWaits) {
    loadWithServos(0x50);
    // 10 ms a call: the blocking waits, which yield between polls, need few of them.
    axSimBoardUseVirtualClock(kind, 0.01);
    map(2, 0x50); // axes 4 and 6
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    const double dist[] = {15.9, -200.0};
    // Distances are truncated toward zero to whole pulses, so 15.9 becomes 15, while -200.0 stays
    // -200.
    EXPECT_EQ(lib.IxLine(2, dist, 1), 0);
    EXPECT_EQ(axSimBoardPosition(kind, 4), 15);
    EXPECT_EQ(axSimBoardPosition(kind, 6), -200);
    auto j = journal();
    ASSERT_GE(j.size(), 2u);
    EXPECT_EQ(j[0].code, 0x605u);
    EXPECT_EQ(j[0].words[0], 2);
    ASSERT_EQ(j[0].dataCount, 2);
    EXPECT_EQ(j[0].data[0], 15);
    EXPECT_EQ(j[0].data[1], -200);
    // After the single 0x605 move command, the blocking wait sends only 0x614 done polls.
    for (size_t i = 1; i < j.size(); ++i)
        EXPECT_EQ(j[i].code, 0x614u);
    // The wait ends at the first poll whose pointee[1] reports 1.
    EXPECT_EQ(j.back().pointee[1], 1);
    ASSERT_EQ(debug.size(), 4u);
    EXPECT_EQ(debug[0], "IxLine(MapIndex:[00000002],IsBlocking:[00000001]) ++\n\n");
    EXPECT_EQ(debug[1], "Axis[00000004] Dist[00000015]\n\n");
    // Negative values keep the sign in front and pad the rest to eight characters, as in -0000200.
    EXPECT_EQ(debug[2], "Axis[00000006] Dist[-0000200]\n\n");
    EXPECT_EQ(debug[3], "IxLine(MapIndex:[00000002],IsBlocking:[00000001]) --\n\n");

    // Absolute, start-only: one command, no poll.
    axSimBoardJournalClear(kind);
    debug.clear();
    const double pos[] = {40.0, 50.0};
    // IxLineToStart takes absolute positions, sends 0x607, and returns without polling, so
    // IxWaitDone is needed to see the final positions.
    EXPECT_EQ(lib.IxLineToStart(2, pos), 0);
    j = journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].code, 0x607u);
    ASSERT_EQ(j[0].dataCount, 2);
    EXPECT_EQ(j[0].data[0], 40);
    EXPECT_EQ(j[0].data[1], 50);
    ASSERT_EQ(debug.size(), 4u);
    EXPECT_EQ(debug[1], "\tAxis[00000004] Position[00000040]\n\n");
    EXPECT_EQ(lib.IxWaitDone(2, 1), 0);
    EXPECT_EQ(axSimBoardPosition(kind, 4), 40);
    EXPECT_EQ(axSimBoardPosition(kind, 6), 50);

    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.IxLineStart(2, dist), 0);
    EXPECT_EQ(codes(), std::vector<uint32_t>{0x605u});
    // With blocking 0 the wait still polls until done, though it pumps messages between polls (see
    // WaitPumpsMessagesOnlyWhenNotBlocking).
    EXPECT_EQ(lib.IxWaitDone(2, 0), 0);
    // The relative move starts from 40, so axis 4 ends at 40 + 15 = 55 (axis 6 at 50 - 200 =
    // -150).
    EXPECT_EQ(axSimBoardPosition(kind, 4), 55);
    // Going back to the absolute positions shows that IxLineTo ignores where the axes were left.
    EXPECT_EQ(lib.IxLineTo(2, pos, 1), 0);
    EXPECT_EQ(axSimBoardPosition(kind, 4), 40);
    EXPECT_EQ(axSimBoardPosition(kind, 6), 50);
}

TEST_P(IxFamily, ArcWordsAndPlane) {
    load();
    map(3, 0x2A); // axes 1, 3, 5: X is 1, Y is 5
    // One row per arc form: the command code and words expected, and whether the call should poll
    // after sending.
    struct Case {
        const char* name;
        std::function<int()> call;
        uint32_t code;
        std::vector<int64_t> words;
        bool polls;
    } cases[] = {
        {"ArcAStart", [&] { return lib.IxArcAStart(3, 10.9, -10.9, 89.9); }, 0x609, {3, 10, -10, 89}, false},
        {"ArcAToStart", [&] { return lib.IxArcAToStart(3, 1, 2, -45.5); }, 0x60B, {3, 1, 2, -45}, false},
        {"ArcPStart", [&] { return lib.IxArcPStart(3, 1, 1, 2, 2, 1); }, 0x60D, {3, 1, 1, 2, 2, 1}, false},
        {"ArcPToStart", [&] { return lib.IxArcPToStart(3, 1, 1, 2, 2, 0); }, 0x60F, {3, 1, 1, 2, 2, 0}, false},
        {"ArcA", [&] { return lib.IxArcA(3, 0, 0, 0, 1); }, 0x609, {3, 0, 0, 0}, true},
        {"ArcATo", [&] { return lib.IxArcATo(3, 0, 0, 0, 1); }, 0x60B, {3, 0, 0, 0}, true},
        {"ArcP", [&] { return lib.IxArcP(3, 0, 0, 0, 0, 0, 1); }, 0x60D, {3, 0, 0, 0, 0, 0}, true},
        {"ArcPTo", [&] { return lib.IxArcPTo(3, 0, 0, 0, 0, 1, 1); }, 0x60F, {3, 0, 0, 0, 0, 1}, true},
    };
    for (const auto& c : cases) {
        axSimBoardJournalClear(kind);
        EXPECT_EQ(c.call(), 0) << c.name;
        const auto j = journal();
        ASSERT_FALSE(j.empty()) << c.name;
        EXPECT_EQ(j[0].code, c.code) << c.name;
        // The word count must match exactly, so an extra word in any form fails here.
        ASSERT_EQ(j[0].wordCount, static_cast<int>(c.words.size())) << c.name;
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(j[0].words[i], c.words[i]) << c.name << " word " << i;
        // The forms without Start take a blocking flag and poll until done; the Start forms send
        // one command and return.
        if (c.polls) {
            EXPECT_GE(j.size(), 2u) << c.name;
            EXPECT_EQ(j.back().code, 0x614u) << c.name;
        } else {
            EXPECT_EQ(j.size(), 1u) << c.name;
        }
    }
}

TEST_P(IxFamily, EachMapAxisConvertsWithItsOwnFactor) {
    loadWithServos(0x50);
    // The distance factors are multiplied in before truncation, and each axis of the map uses its
    // own.
    setUnitDist(4, 10.0);
    setUnitDist(6, 100.0);
    map(2, 0x50);
    const double dist[] = {1.5, 2.0};
    EXPECT_EQ(lib.IxLine(2, dist, 1), 0);
    const auto j = journal();
    ASSERT_FALSE(j.empty());
    EXPECT_EQ(j[0].code, 0x605u);
    ASSERT_EQ(j[0].dataCount, 2);
    // 1.5 × 10 = 15 pulses for axis 4, and 2.0 × 100 = 200 for axis 6.
    EXPECT_EQ(j[0].data[0], 15);
    EXPECT_EQ(j[0].data[1], 200);
    EXPECT_EQ(axSimBoardPosition(kind, 4), 15);
    EXPECT_EQ(axSimBoardPosition(kind, 6), 200);

    // Arcs: X values with the lowest axis's factor, Y with the highest's.
    setUnitDist(1, 2.0);
    setUnitDist(3, 5.0);
    map(5, 0xA); // axes 1 and 3
    EXPECT_EQ(lib.IxArcAStart(5, 10, 10, 89.9), 0);
    EXPECT_EQ(lib.IxArcPToStart(5, 1, 1, 2, 2, 0), 0);
    const auto a = journal();
    ASSERT_EQ(a.size(), 2u);
    // With axis 1 (factor 2) as X and axis 3 (factor 5) as Y: 10 × 2 = 20, 10 × 5 = 50, and the
    // angle 89.9 is truncated to 89 without scaling.
    const int64_t angle[] = {5, 20, 50, 89};
    // Words are map index, start X 1 × 2, start Y 1 × 5, end X 2 × 2, end Y 2 × 5, and direction
    // 0.
    const int64_t point[] = {5, 2, 5, 4, 10, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[0].words[i], angle[i]) << i;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(a[1].words[i], point[i]) << i;
}

TEST_P(IxFamily, SpeedPatternTruncatesAndReadsBack) {
    load();
    map(1, 0x3);
    // The five doubles are truncated like distances: -0.5 to 0, 1.9 to 1, 3000.7 to 3000.
    EXPECT_EQ(lib.IxSetSpeedPattern(1, 1, 2, -0.5, 1.9, 3000.7, 40000.0, 50000.0), 0);
    auto j = journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].code, 0x602u);
    const int64_t want[] = {1, 1, 2, 0, 1, 3000, 40000, 50000};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(j[0].words[i], want[i]) << i;

    int vec = -1, mode = -1;
    double r[5] = {-1, -1, -1, -1, -1};
    // The values read back are the stored truncated ones, not the doubles that were passed in.
    EXPECT_EQ(lib.IxGetSpeedPattern(1, &vec, &mode, &r[0], &r[1], &r[2], &r[3], &r[4]), 0);
    EXPECT_EQ(vec, 1);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 1.0);
    EXPECT_EQ(r[2], 3000.0);
    EXPECT_EQ(r[4], 50000.0);
    // Null outputs are skipped.
    vec = mode = -1;
    EXPECT_EQ(lib.IxGetSpeedPattern(1, &vec, &mode, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(vec, 1);
    EXPECT_EQ(mode, 2);

    axSimBoardJournalClear(kind);
    // A negative value and a NaN are both rejected with -87, and an unmapped index with -1168,
    // before any command is sent.
    EXPECT_EQ(lib.IxSetSpeedPattern(1, 0, 0, 0, 0, -1.0, 0, 0), -87);
    EXPECT_EQ(lib.IxSetSpeedPattern(1, 0, 0, 0, 0, 0, 0, kNaN), -87);
    EXPECT_EQ(lib.IxSetSpeedPattern(7, 0, 0, 0, 0, 0, 0, 0), -1168);
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
}

TEST_P(IxFamily, BoardRunsTheMapSpeedModes) {
    loadWithServos(0x3);
    // A zero step presumably leaves time still unless the test advances it, which lets the loop
    // below measure elapsed time in 1 ms steps.
    axSimBoardUseVirtualClock(kind, 0);
    const simtest::AxisSpeeds cfg[] = {simtest::kMasterSpeeds, simtest::kOtherSpeeds};
    // Each axis gets its own configured speeds first; the loop below then overrides the master
    // axis case by case.
    for (int a = 0; a < 2; ++a)
        ASSERT_EQ(lib.CfgSetSpeedPattern(a, 1, cfg[a].work, cfg[a].acc, cfg[a].dec, 0, 0), 0);
    map(0, 0x3);
    for (const auto& c : simtest::kMapSpeedCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(lib.CfgSetSpeedPattern(0, 1, c.master.work, c.master.acc, c.master.dec, 0, 0), 0);
        ASSERT_EQ(lib.IxSetSpeedPattern(0, c.isVector, 1, 0, 0, c.vel, c.acc, c.dec), 0);
        const double dist[] = {c.dist0, c.dist1};
        ASSERT_EQ(lib.IxLineStart(0, dist), 0);
        double peak[2] = {};
        int done = 0, ms = 0;
        // ms counts steps including the one that reported done; the 100000 cap ends a case that
        // never finishes.
        for (; ms < 100000 && !done; ++ms) {
            axSimBoardAdvance(kind, 0.001);
            for (int a = 0; a < 2; ++a) {
                double v = 0;
                ASSERT_EQ(lib.StGetSpeed(a, 0, &v), 0);
                peak[a] = std::max(peak[a], std::fabs(v));
            }
            ASSERT_EQ(lib.IxIsDone(0, &done), 0);
        }
        // Peaks must be within 1% of the expected value, and the run time within 5 ms.
        EXPECT_NEAR(peak[0], c.peak0, c.peak0 * 0.01);
        EXPECT_NEAR(peak[1], c.peak1, c.peak1 * 0.01);
        EXPECT_NEAR(ms * 0.001, c.seconds, 0.005);
    }
    // An arc in master speed mode runs at the master's speed along its path,
    // taken when it starts.
    ASSERT_EQ(lib.IxSetSpeedPattern(0, 0, 1, 0, 0, 50, 100, 100), 0);
    ASSERT_EQ(lib.CfgSetSpeedPattern(0, 1, 8000, 100000, 100000, 0, 0), 0);
    ASSERT_EQ(lib.IxArcAStart(0, 1000, 0, 360), 0);
    axSimBoardAdvance(kind, 0.5);
    double v[2] = {};
    for (int a = 0; a < 2; ++a)
        ASSERT_EQ(lib.StGetSpeed(a, 0, &v[a]), 0);
    // On an arc the speed is split between X and Y, so the check uses their combined magnitude;
    // 4000 is half the master's 8000, alongside the 50 passed as speed.
    EXPECT_NEAR(std::hypot(v[0], v[1]), 4000, 5);
    // A speed ratio of 0 refuses the moves of the map, and nothing moves.
    ASSERT_EQ(lib.IxStopEmg(0), 0);
    // 0.5 truncates to 0, as the ratios did earlier, giving the zero ratio the comment above
    // describes.
    ASSERT_EQ(lib.IxSetSpeedPattern(0, 0, 1, 0, 0, 0.5, 100, 100), 0);
    const int32_t at = axSimBoardPosition(kind, 1);
    const double some[] = {100, 100};
    // The start call still returns 0; the refusal appears only as an unmoved axis and a positive
    // error read from the board.
    ASSERT_EQ(lib.IxLineStart(0, some), 0);
    axSimBoardAdvance(kind, 0.5);
    EXPECT_EQ(axSimBoardPosition(kind, 1), at);
    int32_t error = 0;
    ASSERT_EQ(lib.StIxGetLastError(0, &error), 0);
    EXPECT_GT(error, 0);
}

TEST_P(IxFamily, StopWaitAndDone) {
    loadWithServos(0x3);
    map(0, 0x3);
    const double dist[] = {100000.0, 100000.0};
    ASSERT_EQ(lib.IxLineStart(0, dist), 0);
    int done = -1;
    EXPECT_EQ(lib.IxIsDone(0, &done), 0);
    EXPECT_EQ(done, 0);

    // Without waiting: 0x612 and nothing after it.
    axSimBoardJournalClear(kind);
    // Arguments after the index are the wait flag and the blocking flag; with waiting off only the
    // stop command goes out.
    EXPECT_EQ(lib.IxStop(0, 0, 0), 0);
    EXPECT_EQ(codes(), std::vector<uint32_t>{0x612u});
    // Waiting: polls until the map is done.
    EXPECT_EQ(lib.IxStop(0, 1, 1), 0);
    EXPECT_EQ(lib.IxIsDone(0, &done), 0);
    EXPECT_EQ(done, 1);

    ASSERT_EQ(lib.IxLineStart(0, dist), 0);
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.IxStopEmg(0), 0);
    EXPECT_EQ(codes(), std::vector<uint32_t>{0x613u});
    EXPECT_EQ(lib.IxWaitDone(0, 1), 0);

    // The map check comes before the flag check.
    axSimBoardJournalClear(kind);
    // Index 9 is unmapped and the blocking value 5 is out of range; getting -1168 shows that the
    // map is checked first, and nothing is sent.
    EXPECT_EQ(lib.IxWaitDone(9, 5), -1168);
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
}

TEST_P(IxFamily, WaitPumpsMessagesOnlyWhenNotBlocking) {
    loadWithServos(0x3);
    map(0, 0x3);
    const double dist[] = {50.0, 50.0};
    countPumps();
    // A blocking wait pumps no messages at all.
    ASSERT_EQ(lib.IxLine(0, dist, 1), 0);
    EXPECT_EQ(pumps, 0);
    axSimBoardJournalClear(kind);
    ASSERT_EQ(lib.IxLine(0, dist, 0), 0);
    stopCountingPumps();
    // One pump before each done poll.
    int polls = 0;
    for (const auto& r : journal())
        polls += r.code == 0x614u;
    EXPECT_GT(polls, 0);
    // One pump per 0x614 poll, as counted from the journal.
    EXPECT_EQ(pumps, polls);
    // Two relative moves of 50 pulses each leave axis 0 at 100.
    EXPECT_EQ(axSimBoardPosition(kind, 0), 100);
}

// With an axis of the map in a started list, the map commands and the
// waiting moves are queued to that list and never waited for; the start
// forms and the rest still go to the board directly.
TEST_P(IxFamily, ListedMapCommandsAndMovesAreQueued) {
    // Axes 4 and 6 get factors 10 and 100, so the queued data below carry 15, 200 and 10, 100.
    loadWithServos(0x50);
    setUnitDist(4, 10.0);
    setUnitDist(6, 100.0);
    map(3, 0x50); // axes 4 and 6
    // Only axis 4 is in list 2, and one listed axis is enough to send the whole map there.
    ASSERT_TRUE(startList(2, 1 << 4));
    axSimBoardJournalClear(kind);

    const double dist[] = {1.5, 2.0};
    EXPECT_EQ(lib.IxLine(3, dist, 1), 0);
    // Queued items start with sequence id 0 and the map index, then the scaled pulses; the queued
    // line is 0x604 where the direct one is 0x605.
    EXPECT_EQ(item(Listed(2, 0x604)), (std::vector<int32_t>{0, 3, 15, 200}));
    // No direct move and no done poll were sent, since a queued move is never waited for.
    EXPECT_TRUE(withCode(0x605u).empty());
    EXPECT_TRUE(withCode(0x614u).empty());
    EXPECT_EQ(lib.IxLineTo(3, dist, 0), 0);
    EXPECT_EQ(item(Listed(2, 0x606)), (std::vector<int32_t>{0, 3, 15, 200}));
    EXPECT_EQ(lib.IxSetSpeedPattern(3, 1, 2, 10, 20, 3000, 40000, 50000), 0);
    EXPECT_EQ(item(Listed(2, 0x602)), (std::vector<int32_t>{0, 3, 1, 2, 10, 20, 3000, 40000, 50000}));
    EXPECT_EQ(lib.IxArcA(3, 1, 1, 45.5, 1), 0);
    // 1 × 10 and 1 × 100 as X and Y, and 45.5 truncated to 45.
    EXPECT_EQ(item(Listed(2, 0x608)), (std::vector<int32_t>{0, 3, 10, 100, 45}));
    EXPECT_EQ(lib.IxArcATo(3, 1, 1, 90, 1), 0);
    EXPECT_EQ(item(Listed(2, 0x60A)), (std::vector<int32_t>{0, 3, 10, 100, 90}));
    EXPECT_EQ(lib.IxArcP(3, 1, 1, 2, 2, 1, 1), 0);
    EXPECT_EQ(item(Listed(2, 0x60C)), (std::vector<int32_t>{0, 3, 10, 100, 20, 200, 1}));
    EXPECT_EQ(lib.IxArcPTo(3, 1, 1, 2, 2, 0, 1), 0);
    EXPECT_EQ(item(Listed(2, 0x60E)), (std::vector<int32_t>{0, 3, 10, 100, 20, 200, 0}));
    // The map commands decide on the mask given, then on the recorded one.
    EXPECT_EQ(lib.IxMapAxes(7, 0x30, 1), 0);
    EXPECT_EQ(item(Listed(2, 0x600)), (std::vector<int32_t>{0, 7, 0x30, 1}));
    EXPECT_EQ(lib.IxUnMapAxes(7), 0);
    EXPECT_EQ(item(Listed(2, 0x601)), (std::vector<int32_t>{0, 7}));
    // After the queued unmap, index 7 is no longer recorded, so the second call goes straight to
    // the board and returns -1168.
    EXPECT_EQ(lib.IxUnMapAxes(7), -1168); // no longer recorded: direct
    EXPECT_EQ(withCode(0x601u).size(), 1u);

    // Start forms, stops and the done test stay direct.
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.IxLineStart(3, dist), 0);
    EXPECT_EQ(lib.IxArcAStart(3, 1, 1, 90), 0);
    EXPECT_EQ(lib.IxStop(3, 0, 0), 0);
    int done = 0;
    EXPECT_EQ(lib.IxIsDone(3, &done), 0);
    const auto c = codes();
    // One of each direct code, since each call above sends exactly one command.
    EXPECT_EQ(std::count(c.begin(), c.end(), 0x605u), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), 0x609u), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), 0x612u), 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), 0x614u), 1);
    // No code has bit 28 set, so none of these went to a list.
    for (uint32_t code : c)
        EXPECT_EQ(code & 0x10000000u, 0u) << std::hex << code;
}

// The lowest axis of the map that is in a list decides, whatever list
// numbers the other axes are in.
TEST_P(IxFamily, LowestListedAxisDecidesTheList) {
    load();
    // Axes 0 and 6, placed below in lists 9 and 4.
    map(1, 0x41); // axes 0 and 6
    ASSERT_TRUE(startList(9, 1 << 6));
    ASSERT_TRUE(startList(4, 1 << 0));
    axSimBoardJournalClear(kind);
    const double dist[] = {1, 2};
    EXPECT_EQ(lib.IxLine(1, dist, 1), 0);
    // Axis 0 is the lowest axis and it is in list 4, so that list wins over list 9.
    EXPECT_EQ(withCode(Listed(4, 0x604)).size(), 1u);
    EXPECT_TRUE(withCode(Listed(9, 0x604)).empty());
}

TEST_P(IxFamily, ThreePointArcsArePlaceholders) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    debug.clear();
    // Both calls return 1 without checking arguments (index -1 is accepted), without writing a log
    // line even at level 10, and without sending anything.
    EXPECT_EQ(lib.IxArc3P(-1, 2, 3, 4, 5, 6), 1);
    EXPECT_EQ(lib.IxArc3PStart(0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(debug.empty());
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
}

TEST_P(IxFamily, LogLinesAndLevels) {
    load();
    map(0, 0x1);
    ASSERT_EQ(lib.GnSetLogLevel(1), 0);
    debug.clear();
    int done = 7, m = 3;
    EXPECT_EQ(lib.IxIsDone(0, &done), 0);
    // IxIsDone logs at level 1 and prints the output before and after the call, 7 then 1.
    EXPECT_EQ(lib.IxGetMapIndex(0, &m), 0); // level 2: not written
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0], "IxIsDone(MapIndex:[00000000],IsDone:[00000007]) ++\n\n");
    EXPECT_EQ(debug[1], "IxIsDone(MapIndex:[00000000],IsDone:[00000001]) --\n\n");
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    m = 3;
    EXPECT_EQ(lib.IxGetMapIndex(0, &m), 0);
    ASSERT_EQ(debug.size(), 2u);
    // Unlike IxIsDone's, these lines end with a single newline.
    EXPECT_EQ(debug[0], "IxGetMapIndex(Axis:[00000000],*MapIndex:[00000003]) ++\n");
    EXPECT_EQ(debug[1], "IxGetMapIndex(Axis:[00000000],*MapIndex:[00000000]) --\n");
    // A rejected call leaves its entry line only.
    debug.clear();
    // The null distances are caught after the entry line is written, so no exit line follows.
    EXPECT_EQ(lib.IxLine(0, nullptr, 1), -87);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "IxLine(MapIndex:[00000000],IsBlocking:[00000001]) ++\n\n");
}

TEST_P(IxFamily, BadInputSendsNothing) {
    load();
    // Index 1 holds a single axis, which the arc cases below use to trigger the two-axis check.
    map(0, 0x3); // two axes
    map(1, 0x4); // one axis
    const double two[] = {1.0, 2.0};
    const double bad[] = {1.0, kNaN};
    const double inf[] = {kInf, 0.0};
    int v = 0;
    double d = 0;
    const struct {
        const char* name;
        std::function<int()> call;
        int want;
    } cases[] = {
        {"MapAxes index 16", [&] { return lib.IxMapAxes(16, 1, 0); }, -87},
        {"MapAxes index -1", [&] { return lib.IxMapAxes(-1, 1, 0); }, -87},
        {"MapAxes mask 0", [&] { return lib.IxMapAxes(2, 0, 0); }, -87},
        {"MapAxes mode 4", [&] { return lib.IxMapAxes(2, 1, 4); }, -87},
        {"UnMapAxes 16", [&] { return lib.IxUnMapAxes(16); }, -87},
        {"SetSpeed vector 2", [&] { return lib.IxSetSpeedPattern(0, 2, 0, 0, 0, 0, 0, 0); }, -87},
        {"SetSpeed mode 3", [&] { return lib.IxSetSpeedPattern(0, 0, 3, 0, 0, 0, 0, 0); }, -87},
        {"SetSpeed ratio inf", [&] { return lib.IxSetSpeedPattern(0, 0, 0, kInf, 0, 0, 0, 0); }, -87},
        {"GetSpeed 16", [&] { return lib.IxGetSpeedPattern(16, &v, &v, &d, &d, &d, &d, &d); }, -87},
        {"GetSpeed unmapped", [&] { return lib.IxGetSpeedPattern(5, &v, &v, &d, &d, &d, &d, &d); }, -1168},
        {"Line null", [&] { return lib.IxLine(0, nullptr, 1); }, -87},
        {"Line blocking 2", [&] { return lib.IxLine(0, two, 2); }, -87},
        {"Line unmapped", [&] { return lib.IxLine(5, two, 1); }, -1168},
        {"Line NaN", [&] { return lib.IxLine(0, bad, 1); }, -87},
        {"LineStart inf", [&] { return lib.IxLineStart(0, inf); }, -87},
        {"LineStart null", [&] { return lib.IxLineStart(0, nullptr); }, -87},
        {"LineTo index 16", [&] { return lib.IxLineTo(16, two, 0); }, -87},
        {"LineToStart unmapped", [&] { return lib.IxLineToStart(15, two); }, -1168},
        {"ArcA one axis", [&] { return lib.IxArcA(1, 1, 1, 90, 1); }, -87},
        {"ArcA blocking -1", [&] { return lib.IxArcA(0, 1, 1, 90, -1); }, -87},
        {"ArcA NaN angle", [&] { return lib.IxArcA(0, 1, 1, kNaN, 1); }, -87},
        {"ArcAStart one axis", [&] { return lib.IxArcAStart(1, 1, 1, 90); }, -87},
        {"ArcATo unmapped", [&] { return lib.IxArcATo(4, 1, 1, 90, 1); }, -1168},
        {"ArcAToStart inf", [&] { return lib.IxArcAToStart(0, kInf, 1, 90); }, -87},
        {"ArcP direction 2", [&] { return lib.IxArcP(0, 1, 1, 2, 2, 2, 1); }, -87},
        {"ArcP one axis", [&] { return lib.IxArcP(1, 1, 1, 2, 2, 0, 1); }, -87},
        {"ArcPStart NaN", [&] { return lib.IxArcPStart(0, 1, 1, kNaN, 2, 0); }, -87},
        {"ArcPTo blocking 2", [&] { return lib.IxArcPTo(0, 1, 1, 2, 2, 0, 2); }, -87},
        {"ArcPToStart direction -1", [&] { return lib.IxArcPToStart(0, 1, 1, 2, 2, -1); }, -87},
        {"IsDone null", [&] { return lib.IxIsDone(0, nullptr); }, -87},
        {"IsDone 16", [&] { return lib.IxIsDone(16, &v); }, -87},
        {"IsDone unmapped", [&] { return lib.IxIsDone(3, &v); }, -1168},
        {"WaitDone blocking 2", [&] { return lib.IxWaitDone(0, 2); }, -87},
        {"Stop wait 2", [&] { return lib.IxStop(0, 2, 0); }, -87},
        {"Stop blocking 2", [&] { return lib.IxStop(0, 1, 2); }, -87},
        {"Stop unmapped", [&] { return lib.IxStop(3, 0, 0); }, -1168},
        {"StopEmg -1", [&] { return lib.IxStopEmg(-1); }, -87},
        {"GetMapIndex null", [&] { return lib.IxGetMapIndex(0, nullptr); }, -87},
        {"GetMapIndex axis 32", [&] { return lib.IxGetMapIndex(32, &v); }, -87},
        {"GetMapIndex unmapped axis", [&] { return lib.IxGetMapIndex(31, &v); }, -1168},
    };
    for (const auto& c : cases) {
        // Clearing first makes each case's last error its own; every case stores the negated
        // return value.
        axHostSetLastError(0);
        EXPECT_EQ(c.call(), c.want) << c.name;
        EXPECT_EQ(axHostGetLastError(), static_cast<unsigned>(-c.want)) << c.name;
    }
    // None of the rejected calls reached the board.
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
}

TEST_P(IxFamily, BeforeLoadNotConnected) {
    // Unloading leaves the library with no board, and board calls then return -4319.
    lib.GnUnloadDevice();
    EXPECT_EQ(lib.IxMapAxes(0, 0x3, 0), -4319);
    // The map is recorded all the same.
    int m = -1;
    // The map was recorded before the send failed, so axis 1 is still found under index 0.
    EXPECT_EQ(lib.IxGetMapIndex(1, &m), 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(lib.IxStop(0, 0, 0), -4319);
}

// A channel failure ends the call, inside the wait too; the motion already
// started is left running.
TEST_P(IxFamily, ChannelFailureEndsTheWait) {
    loadWithServos(0x3);
    map(0, 0x3);
    const double dist[] = {100000.0, 100000.0};
    ASSERT_EQ(lib.IxLineStart(0, dist), 0);
    // The next board exchange fails with 21, and the blocking wait returns it as -21 instead of
    // polling on.
    axSimBoardFailNext(kind, 21, 0);
    EXPECT_EQ(lib.IxWaitDone(0, 1), -21);
    axSimBoardFailNext(kind, 21, 1);
    EXPECT_EQ(lib.IxStop(0, 1, 1), -21); // the stop itself failed
    int done = -1;
    // The move started before the failures is still running, so done reads 0.
    EXPECT_EQ(lib.IxIsDone(0, &done), 0);
    EXPECT_EQ(done, 0);
    // The channel works again after the injected failures, and the emergency stop ends the long
    // move.
    EXPECT_EQ(lib.IxStopEmg(0), 0);
}

// The two mended outputs are refused before the entry line that would read
// through them.
TEST_P(IxFamily, NullOutputsWriteNoLine) {
    load();
    map(0, 0x1);
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    debug.clear();
    // Both are refused with -87 even at log level 10, so neither entry line reads through a null
    // output.
    EXPECT_EQ(lib.IxIsDone(0, nullptr), -87);
    EXPECT_EQ(lib.IxGetMapIndex(0, nullptr), -87);
    EXPECT_TRUE(debug.empty());
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
}

// Runs every test above once for each build in devtest::kBuilds, named by PrintBuild.
INSTANTIATE_TEST_SUITE_P(Builds, IxFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
