// The status family of every build, over the simulated board.
#include "DevLibFixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

using devtest::DevLibTest;

// StatusFamily adds nothing to DevLibTest; it exists so the TEST_P cases below can be instantiated
// once per build at the end of the file.
class StatusFamily : public DevLibTest {};

// Positions are truncated toward zero, so 12.9 reaches the board as 12 and -3.7 as -3. The journal
// then holds two sets and two reads. Each set carries channel, target and pulses in words 0 to 2.
// The first read's pointee gives back the 12 that was stored.
TEST_P(StatusFamily, PositionTruncatesToPulsesAndReadsBack) {
    load();
    EXPECT_EQ(lib.StSetPosition(0, 0, 12.9), 0);
    EXPECT_EQ(lib.StSetPosition(0, 1, -3.7), 0);
    double cmd = 0, fb = 0;
    EXPECT_EQ(lib.StGetPosition(0, 0, &cmd), 0);
    EXPECT_EQ(lib.StGetPosition(0, 1, &fb), 0);
    EXPECT_EQ(cmd, 12.0);
    EXPECT_EQ(fb, -3.0);
    const auto j = journal();
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[0].code, 0xA00u);
    EXPECT_EQ(j[0].words[0], 0);
    EXPECT_EQ(j[0].words[1], 0);
    EXPECT_EQ(j[0].words[2], 12);
    EXPECT_EQ(j[1].words[2], -3);
    EXPECT_EQ(j[2].code, 0xA01u);
    EXPECT_EQ(j[2].pointee[2], 12);
}

// Channel 2 has never moved, so speed and motion state read 0. The last error is placed on the
// board directly and must come back unchanged through StSxGetLastError.
TEST_P(StatusFamily, CountsAndIdleAxisStatus) {
    load();
    EXPECT_EQ(lib.StSetCount(2, 0, 1250), 0);
    int count = 0, state = -1, mode = 0;
    EXPECT_EQ(lib.StGetCount(2, 0, &count), 0);
    EXPECT_EQ(count, 1250);
    double speed = -1;
    EXPECT_EQ(lib.StGetSpeed(2, 0, &speed), 0);
    EXPECT_EQ(speed, 0.0);
    EXPECT_EQ(lib.StSxReadMotionState(2, &state), 0);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(lib.StGetMotionMode(2, &mode), 0);
    EXPECT_TRUE(mode < 0 || mode > 4) << mode; // idle
    axSimBoardSetLastError(kind, 2, 3);
    int last = 0;
    EXPECT_EQ(lib.StSxGetLastError(2, &last), 0);
    EXPECT_EQ(last, 3);
}

// The lines carry no line end of their own; the debugger sink adds one.
TEST_P(StatusFamily, LinesAtLevelThree) {
    // At level 2 a valid call writes nothing. At level 3, channel 32 is refused with -87 after
    // only the entry line is written, and nothing is sent to the board.
    load();
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    double q = 0;
    EXPECT_EQ(lib.StGetPosition(0, 0, &q), 0);
    EXPECT_TRUE(debug.empty()); // below level 3: nothing
    ASSERT_EQ(lib.GnSetLogLevel(3), 0);
    axSimBoardJournalClear(kind);
    debug.clear();
    double p = 0;
    EXPECT_EQ(lib.StGetPosition(32, 0, &p), -87);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_NE(debug[0].find("StGetPosition(Channel:[00000032],Target:[00000000],*Position:["), std::string::npos);
    EXPECT_NE(debug[0].find(") ++"), std::string::npos); // exit line never written
    EXPECT_TRUE(journal().empty());

    // StGetTorque does not check its channel, so channel 32 goes to the board. It writes both an
    // entry ("++") and an exit ("--") line, each ending in the sink's "\n".
    debug.clear();
    int t = 0;
    EXPECT_EQ(lib.StGetTorque(32, &t), 0); // unchecked: the board decides
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0], "StGetTorque(Channel:[00000032],*Torque:[00000000]) ++\n");
    EXPECT_EQ(debug[1], "StGetTorque(Channel:[00000032],*Torque:[00000000]) --\n");
    ASSERT_EQ(journal().size(), 1u);
    EXPECT_EQ(journal()[0].code, 0xA03u);
    EXPECT_EQ(journal()[0].words[0], 32);

    debug.clear();
    int s = -1;
    // The map index is not checked either, so the read reaches the board with word 0 = 9.
    EXPECT_EQ(lib.StIxReadMotionState(9, &s), 0); // no map 9: sent all the same
    EXPECT_EQ(s, 0);
    EXPECT_EQ(journal().back().code, 0xA05u);
    EXPECT_EQ(journal().back().words[0], 9);
}

// A null output is refused first: nothing sent, no line, last error 87.
TEST_P(StatusFamily, NullOutputsAreRefusedBeforeAnything) {
    // Level 10 would show any line at all. The host last error is reset to 0 before each call, so
    // the 87 seen afterwards can only come from that call.
    load();
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    debug.clear();
    const std::function<int()> calls[] = {
        [&] { return lib.StGetCount(0, 0, nullptr); },
        [&] { return lib.StGetPosition(0, 0, nullptr); },
        [&] { return lib.StGetSpeed(0, 0, nullptr); },
        [&] { return lib.StGetTorque(0, nullptr); },
        [&] { return lib.StSxReadMotionState(0, nullptr); },
        [&] { return lib.StIxReadMotionState(0, nullptr); },
        [&] { return lib.StReadMioStatuses(0, nullptr); },
        [&] { return lib.StGetMotionMode(0, nullptr); },
        [&] { return lib.StSxGetLastError(0, nullptr); },
        [&] { return lib.StIxGetLastError(0, nullptr); },
    };
    for (const auto& call : calls) {
        axHostSetLastError(0);
        EXPECT_EQ(call(), -87);
        EXPECT_EQ(axHostGetLastError(), 87u);
    }
    EXPECT_TRUE(debug.empty());
    EXPECT_TRUE(journal().empty());
}

// Channels -1 and 32 are refused, and so are NaN and infinite positions. Every one returns -87 and
// leaves the journal empty.
TEST_P(StatusFamily, BadChannelsAndNonFinitePositionsSendNothing) {
    load();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    double v = 0;
    EXPECT_EQ(lib.StSetPosition(-1, 0, 1.0), -87);
    EXPECT_EQ(lib.StSetPosition(0, 0, nan), -87);
    EXPECT_EQ(lib.StSetPosition(0, 0, inf), -87);
    EXPECT_EQ(lib.StGetSpeed(32, 0, &v), -87);
    EXPECT_EQ(lib.StGetPosition(-1, 0, &v), -87);
    EXPECT_TRUE(journal().empty());
}

// Bit 0x40000 is forced on channel 1, and the read must return the board's raw word. It is
// compared as uint32_t so that a word with the top bit set still matches.
TEST_P(StatusFamily, MioStatusPassesThrough) {
    load();
    axSimBoardForceMioBits(kind, 1, 0x40000, 0);
    int mio = 0;
    EXPECT_EQ(lib.StReadMioStatuses(1, &mio), 0);
    EXPECT_EQ(static_cast<uint32_t>(mio), axSimBoardMioStatus(kind, 1));
    EXPECT_TRUE(mio & 0x40000);
}

// Each StatusFamily case runs once for every entry of devtest::kBuilds, named by PrintBuild.
INSTANTIATE_TEST_SUITE_P(Builds, StatusFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
