// The override family of every build, over the simulated board.
#include "FamilyTest.h"

#include <functional>
#include <limits>

namespace {

// Runs against each build through the shared family fixture.
class OverrideFamily : public devtest::FamilyTest {};

// With nothing running, OverrideMoveTo returns 0 with *IsIgnored set to 1. Mid-move, a single
// 0x803 carries the axis and the target. The board writes 0 into the third pointed-to word, and
// that value reaches *IsIgnored.
TEST_P(OverrideFamily, NewTargetOfARunningMoveAndAnIdleAxisIgnored) {
    load();
    servoOn({4});
    int ignored = -1;
    EXPECT_EQ(lib.OverrideMoveTo(4, 100.0, &ignored), 0);
    EXPECT_EQ(ignored, 1); // nothing runs
    const int axis[] = {4};
    const double to[] = {1000.0};
    ASSERT_EQ(lib.MxMoveToStart(1, axis, to), 0);
    axSimBoardAdvance(kind, 0.05);
    axSimBoardJournalClear(kind);
    // Position 0 is a valid target.
    EXPECT_EQ(lib.OverrideMoveTo(4, 0.0, &ignored), 0);
    EXPECT_EQ(ignored, 0);
    const auto j = journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].code, 0x803u);
    EXPECT_EQ(j[0].words[0], 4);
    EXPECT_EQ(j[0].words[1], 0);
    EXPECT_EQ(j[0].pointee[2], 0);
    int done = 0;
    // The blocking wait lets the move finish, which ends at the overridden target 0 rather than
    // 1000.
    ASSERT_EQ(lib.MxWaitDone(1, axis, 1), 0);
    EXPECT_EQ(lib.MxIsDone(1, axis, &done), 0);
    EXPECT_EQ(axSimBoardPosition(kind, 4), 0);
}

// OverrideMove truncates -12.7 to -12 pulses in word 1 of 0x802. OverrideSpeedSet sends 0x801 with
// the channel as its only word.
TEST_P(OverrideFamily, DistanceAndSpeedAreSentAsGiven) {
    load();
    int ignored = -1;
    EXPECT_EQ(lib.OverrideMove(2, -12.7, &ignored), 0);
    EXPECT_EQ(lib.OverrideSpeedSet(2), 0);
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].code, 0x802u);
    EXPECT_EQ(j[0].words[1], -12);
    EXPECT_EQ(j[1].code, 0x801u);
    EXPECT_EQ(j[1].wordCount, 1);
    EXPECT_EQ(j[1].words[0], 2);
    // No last-error read: 0 even with an error pending.
    axSimBoardSetLastError(kind, 2, 5);
    EXPECT_EQ(lib.OverrideSpeedSet(2), 0);
}

// The entry line shows *IsIgnored as passed in (7), and the exit line shows the value the board
// wrote (1).
TEST_P(OverrideFamily, LogLinesShowWhatIsIgnoredPointsAt) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    int ignored = 7;
    EXPECT_EQ(lib.OverrideMove(3, 2.0, &ignored), 0);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0], "OverrideMove(Channel:[00000003],NewDistance:[2.000000],*IsIgnored:[00000007]) ++\n\n");
    EXPECT_EQ(debug[1], "OverrideMove(Channel:[00000003],NewDistance:[2.000000],*IsIgnored:[00000001]) --\n\n");
}

// Each case returns -87, sets host last error 87 and sends nothing. A null IsIgnored is refused
// before the entry line is written. Channel, NaN, infinity and distances that truncate to zero
// pulses (0.0, -0.9) are refused after it.
TEST_P(OverrideFamily, BadInputSendsNothing) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int i = 0;
    struct Case {
        const char* what;
        std::function<int()> call;
        bool entryLine;
    };
    const Case cases[] = {
        {"Move null", [&] { return lib.OverrideMove(0, 5.0, nullptr); }, false},
        {"MoveTo null", [&] { return lib.OverrideMoveTo(0, 5.0, nullptr); }, false},
        {"Move channel 32", [&] { return lib.OverrideMove(32, 5.0, &i); }, true},
        {"MoveTo channel -1", [&] { return lib.OverrideMoveTo(-1, 5.0, &i); }, true},
        {"SpeedSet channel 32", [&] { return lib.OverrideSpeedSet(32); }, true},
        {"Move zero", [&] { return lib.OverrideMove(0, 0.0, &i); }, true},
        {"Move below one pulse", [&] { return lib.OverrideMove(0, -0.9, &i); }, true},
        {"Move nan", [&] { return lib.OverrideMove(0, nan, &i); }, true},
        {"MoveTo inf", [&] { return lib.OverrideMoveTo(0, -inf, &i); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        debug.clear();
        axSimBoardJournalClear(kind);
        axHostSetLastError(0);
        EXPECT_EQ(c.call(), -87);
        EXPECT_EQ(axHostGetLastError(), 87u);
        EXPECT_TRUE(journal().empty());
        // A refused call never writes the exit line, so at most the entry line is present.
        EXPECT_EQ(debug.size(), c.entryLine ? 1u : 0u);
    }
}

// Each case runs once per build in kBuilds, with names from PrintBuild.
INSTANTIATE_TEST_SUITE_P(Builds, OverrideFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
