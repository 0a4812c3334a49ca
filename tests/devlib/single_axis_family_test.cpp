// The single-axis family of every build, over the simulated board.
#include "DevLibFixture.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using devtest::DevLibTest;

class SingleAxisFamily : public DevLibTest {
protected:
    bool isRtex() const { return std::strcmp(GetParam().file, "libQuenRTEXDll.so") == 0; }
};

// The debugger sink adds a line end of its own to every line.
TEST_P(SingleAxisFamily, EmptyMoveRefusedAfterItsEntryLine) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    axHostSetLastError(0);
    EXPECT_EQ(lib.SxMove(0, 0.4, 1), -87);
    EXPECT_EQ(axHostGetLastError(), 87u);
    EXPECT_TRUE(journal().empty());
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "SxMove(Axis:[00000000],Distance:[0.400000],IsBlocking:[00000001]) ++\n\n");

    debug.clear();
    EXPECT_EQ(lib.SxMove(0, 1, 2), -87);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "SxMove(Axis:[00000000],Distance:[1.000000],IsBlocking:[00000002]) ++\n\n");
    EXPECT_TRUE(journal().empty());
}

TEST_P(SingleAxisFamily, MoveToZeroIsSent) {
    load();
    EXPECT_EQ(lib.SxMoveToStart(0, 0.0), 0);
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].code, 0x403u);
    EXPECT_EQ(j[0].words[0], 0);
    EXPECT_EQ(j[0].words[1], 0);
    EXPECT_EQ(j[1].code, 0xA08u);
    EXPECT_EQ(j[1].words[0], 0);
}

// Truncation toward zero with the axis's factors; the starts never wait.
TEST_P(SingleAxisFamily, StartsSendTruncatedPulses) {
    load();
    EXPECT_EQ(lib.SxMoveStart(3, -2.9), 0);
    EXPECT_EQ(lib.SxMoveToStart(4, 7.99), 0);
    EXPECT_EQ(lib.SxVMoveStart(5, 1), 0);
    EXPECT_EQ(lib.SxStopEmg(6), 0);
    const auto j = journal();
    ASSERT_EQ(j.size(), 8u);
    const struct {
        uint32_t code;
        int64_t w0, w1;
    } want[] = {{0x401, 3, -2}, {0x403, 4, 7}, {0x404, 5, 1}, {0x406, 6, 0}};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(j[2 * i].code, want[i].code);
        EXPECT_EQ(j[2 * i].words[0], want[i].w0);
        if (want[i].code != 0x406) {
            EXPECT_EQ(j[2 * i].words[1], want[i].w1);
        }
        EXPECT_EQ(j[2 * i + 1].code, 0xA08u);
        EXPECT_EQ(j[2 * i + 1].words[0], want[i].w0);
    }
}

TEST_P(SingleAxisFamily, StopReturnsTheAxisLastError) {
    load();
    axSimBoardSetLastError(kind, 0, 3);
    EXPECT_EQ(lib.SxStop(0), 3);
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].code, 0x405u);
    EXPECT_EQ(j[0].words[0], 0);
    EXPECT_EQ(j[1].code, 0xA08u);
    EXPECT_EQ(j[1].pointee[1], 3);
}

TEST_P(SingleAxisFamily, LinesOfTheStartsAndStops) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    EXPECT_EQ(lib.SxMoveStart(1, 2.5), 0);
    EXPECT_EQ(lib.SxStop(1), 0);
    ASSERT_EQ(debug.size(), 4u);
    // No line end of its own: only the debugger sink's.
    EXPECT_EQ(debug[0], "SxMoveStart(Axis:[00000001],Distance:[2.500000]) ++\n");
    EXPECT_EQ(debug[1], "SxMoveStart(Axis:[00000001],Distance:[2.500000]) --\n");
    EXPECT_EQ(debug[2], "SxStop(Axis:[00000001]) ++\n\n");
    EXPECT_EQ(debug[3], "SxStop(Axis:[00000001]) --\n\n");
}

TEST_P(SingleAxisFamily, CorrectionSetterDiffersByBuild) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    debug.clear();
    if (isRtex()) {
        EXPECT_EQ(lib.SxSetCorrection(40, 9, 0, 0, 0), 0);
        EXPECT_EQ(lib.SxSetCorrection(0, 1, 2.0, 3.0, 4), 0);
        EXPECT_TRUE(journal().empty());
    } else {
        EXPECT_EQ(lib.SxSetCorrection(40, 9, 0, 0, 0), -87);
        EXPECT_TRUE(journal().empty());
        EXPECT_EQ(lib.SxSetCorrection(0, 1, 2.9, 30.5, 4), 0);
        const auto j = journal();
        ASSERT_EQ(j.size(), 2u);
        EXPECT_EQ(j[0].code, 0x408u);
        const int64_t want[] = {0, 1, 2, 30, 4};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(j[0].words[i], want[i]) << i;
        ASSERT_EQ(debug.size(), 2u);
        EXPECT_EQ(debug[0], "SxSetCorrection(Axis:[00000000],CorrMode:[00000001],CorrAmount:[2.900000],"
                            "CorrVel:[30.500000],CntrMask:[00000004]) ++\n\n");
        debug.clear();
    }
    EXPECT_TRUE(debug.empty());
}

// Every refused call: -87, nothing sent, last error 87.
TEST_P(SingleAxisFamily, BadInputSendsNothing) {
    load();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    int i = 0;
    double d = 0;
    const std::function<int()> calls[] = {
        [&] { return lib.SxMove(32, 1, 1); },
        [&] { return lib.SxMove(-1, 1, 1); },
        [&] { return lib.SxMove(0, nan, 1); },
        [&] { return lib.SxMove(0, -0.9, 0); },
        [&] { return lib.SxMove(0, 1, -1); },
        [&] { return lib.SxMoveStart(32, 1); },
        [&] { return lib.SxMoveStart(0, 0.99); },
        [&] { return lib.SxMoveStart(0, inf); },
        [&] { return lib.SxMoveTo(32, 1, 1); },
        [&] { return lib.SxMoveTo(0, 1, 2); },
        [&] { return lib.SxMoveTo(0, -inf, 1); },
        [&] { return lib.SxMoveToStart(-1, 1); },
        [&] { return lib.SxMoveToStart(0, nan); },
        [&] { return lib.SxVMoveStart(32, 0); },
        [&] { return lib.SxVMoveStart(0, 2); },
        [&] { return lib.SxStop(32); },
        [&] { return lib.SxStopEmg(-1); },
        [&] { return lib.SxIsDone(32, &i); },
        [&] { return lib.SxIsDone(0, nullptr); },
        [&] { return lib.SxWaitDone(-1, 1); },
        [&] { return lib.SxWaitDone(0, 2); },
        [&] { return lib.SxGetCorrection(32, &i, &d, &d, &i); },
        [&] { return lib.SxGetCorrection(0, nullptr, &d, &d, &i); },
        [&] { return lib.SxGetCorrection(0, &i, nullptr, &d, &i); },
        [&] { return lib.SxGetCorrection(0, &i, &d, nullptr, &i); },
        [&] { return lib.SxGetCorrection(0, &i, &d, &d, nullptr); },
    };
    for (size_t n = 0; n < std::size(calls); ++n) {
        SCOPED_TRACE(n);
        axHostSetLastError(0);
        EXPECT_EQ(calls[n](), -87);
        EXPECT_EQ(axHostGetLastError(), 87u);
    }
    if (!isRtex()) {
        const std::function<int()> corrections[] = {
            [&] { return lib.SxSetCorrection(32, 0, 0, 0, 0); },
            [&] { return lib.SxSetCorrection(-1, 0, 0, 0, 0); },
            [&] { return lib.SxSetCorrection(0, 3, 0, 0, 0); },
            [&] { return lib.SxSetCorrection(0, -1, 0, 0, 0); },
            [&] { return lib.SxSetCorrection(0, 1, nan, 0, 0); },
            [&] { return lib.SxSetCorrection(0, 1, 0, inf, 0); },
        };
        for (size_t n = 0; n < std::size(corrections); ++n) {
            SCOPED_TRACE(n);
            axHostSetLastError(0);
            EXPECT_EQ(corrections[n](), -87);
            EXPECT_EQ(axHostGetLastError(), 87u);
        }
    }
    EXPECT_TRUE(journal().empty());
}

// The exports that check first leave no line for a refused call.
TEST_P(SingleAxisFamily, CheckedFirstExportsWriteNoLineWhenRefused) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(10), 0);
    debug.clear();
    int i = 0;
    EXPECT_EQ(lib.SxVMoveStart(0, 2), -87);
    EXPECT_EQ(lib.SxStop(32), -87);
    EXPECT_EQ(lib.SxIsDone(0, nullptr), -87);
    EXPECT_EQ(lib.SxWaitDone(0, 2), -87);
    EXPECT_EQ(lib.SxGetCorrection(0, &i, nullptr, nullptr, &i), -87);
    if (!isRtex()) {
        EXPECT_EQ(lib.SxSetCorrection(0, 3, 0, 0, 0), -87);
    }
    EXPECT_TRUE(debug.empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, SingleAxisFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
