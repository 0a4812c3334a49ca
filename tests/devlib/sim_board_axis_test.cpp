// Configuration and single-axis motion of the simulated board, sent through
// the driver facade as the device library sends them. Time moves only when a
// test advances it.
#include "BoardSession.h"
#include "SimBoardFamiliesTest.h"
#include "SimBoardTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <vector>

namespace {

constexpr uint32_t kMioInPosition = 1u << 8;
constexpr uint32_t kMioMinusLimit = 1u << 16;
constexpr uint32_t kMioPlusLimit = 1u << 17;
constexpr uint32_t kMioOrigin = 1u << 18;
constexpr int32_t kModeIdle = -1;

class SimBoardAxis : public ::testing::TestWithParam<int>, protected devtest::BoardSession {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openBoard(GetParam(), 0, 4)); }
    void TearDown() override { closeBoard(); }

    int32_t done(int axis) { return poll(0x407, axis); }
    int32_t state(int axis) { return poll(0xA04, axis); }
    int32_t mode(int axis) { return poll(0xA07, axis); }
    int32_t speed(int axis) { return poll(0xA02, axis, 0); }
    int32_t lastError(int axis) { return poll(0xA08, axis); }
    int32_t position(int axis) { return axSimBoardPosition(kind, axis); }
    // Steps of 1 ms until the axis is done; the seconds it took.
    double runToDone(int axis, double limit = 20.0) {
        double t = 0;
        while (done(axis) != 1 && t < limit) {
            axSimBoardAdvance(kind, 0.001);
            t += 0.001;
        }
        return t;
    }
};

struct MoveCase {
    uint32_t code;
    int32_t start;
    int32_t value;
    int32_t target;
};

TEST_P(SimBoardAxis, MovesReachTheirTarget) {
    const MoveCase cases[] = {
        {0x401, 0, 500, 500},    {0x401, 200, -450, -250}, {0x400, 100, 300, 400},
        {0x403, 0, -300, -300},  {0x403, 50, 1200, 1200},  {0x402, -20, 80, 80},
    };
    for (const MoveCase& m : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << m.code << std::dec << " " << m.value);
        ASSERT_EQ(send(0xA00, {1, 0, m.start}), 0u);
        ASSERT_EQ(send(0xA00, {1, 1, m.start}), 0u);
        ASSERT_EQ(send(m.code, {1, m.value}), 0u);
        EXPECT_EQ(done(1), 0);
        EXPECT_EQ(mode(1), 4);
        axSimBoardAdvance(kind, 0.01);
        EXPECT_GE(state(1), 1);
        EXPECT_LE(state(1), 4);
        runToDone(1);
        EXPECT_EQ(done(1), 1);
        EXPECT_EQ(position(1), m.target);
        EXPECT_EQ(poll(0xA01, 1, 1), m.target); // the feedback counter follows
        EXPECT_EQ(state(1), 0);
        EXPECT_EQ(mode(1), kModeIdle);
        EXPECT_EQ(speed(1), 0);
        EXPECT_EQ(lastError(1), 0);
    }
}

// Each shape on the same distance and rates: the constant pattern starts at
// full speed, the trapezoid ramps, the S-curve ramps longer.
TEST_P(SimBoardAxis, SpeedPatternShapesTheMove) {
    double took[3] = {};
    for (int shape = 0; shape < 3; ++shape) {
        SCOPED_TRACE(shape);
        ASSERT_EQ(send(0x302, {0, shape, 2000, 10000, 10000, 0, 0}), 0u);
        ASSERT_EQ(send(0xA00, {0, 0, 0}), 0u);
        ASSERT_EQ(send(0x401, {0, 2000}), 0u);
        axSimBoardAdvance(kind, 0.02);
        if (shape == 0) {
            EXPECT_EQ(state(0), 2);
            EXPECT_EQ(speed(0), 2000);
        } else {
            EXPECT_EQ(state(0), 1);
            EXPECT_GT(speed(0), 0);
            EXPECT_LT(speed(0), 2000);
        }
        took[shape] = 0.02 + runToDone(0);
        EXPECT_EQ(position(0), 2000);
    }
    // 2000 pulses at 2000 pps: 1 s cruising, plus 0.2 s (trapezoid) or 0.3 s
    // (S-curve) for the two ramps.
    EXPECT_NEAR(took[0], 1.0, 0.01);
    EXPECT_NEAR(took[1], 1.2, 0.01);
    EXPECT_NEAR(took[2], 1.3, 0.01);
}

TEST_P(SimBoardAxis, DecelerationPhaseAndStops) {
    ASSERT_EQ(send(0x302, {2, 1, 1000, 10000, 2000, 0, 0}), 0u);
    ASSERT_EQ(send(0x404, {2, 0}), 0u);  // direction 0: towards minus
    axSimBoardAdvance(kind, 0.5);
    EXPECT_EQ(state(2), 2);
    EXPECT_EQ(speed(2), 1000);
    EXPECT_LT(position(2), -300);
    ASSERT_EQ(send(0x405, {2}), 0u);
    axSimBoardAdvance(kind, 0.1);
    EXPECT_EQ(state(2), 3);
    EXPECT_EQ(done(2), 0);
    axSimBoardAdvance(kind, 0.5);
    EXPECT_EQ(done(2), 1);
    // Emergency stop ends a move at once.
    ASSERT_EQ(send(0x404, {2, 0}), 0u);
    axSimBoardAdvance(kind, 0.3);
    EXPECT_EQ(speed(2), 1000);
    ASSERT_EQ(send(0x406, {2}), 0u);
    EXPECT_EQ(done(2), 1);
    EXPECT_EQ(speed(2), 0);
    EXPECT_EQ(lastError(2), 0);
}

// A refused move starts nothing and leaves a positive last error.
TEST_P(SimBoardAxis, RefusedMoves) {
    enum Prepare { kNothing, kAlarm, kJog };
    struct Case {
        const char* what;
        int axis;
        Prepare prepare;
        int32_t error; // 0: any positive error
    };
    const Case cases[] = {
        {"servo off", 5, kNothing, 1},
        {"alarm", 3, kAlarm, 0},
        {"already moving", 1, kJog, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare == kAlarm) {
            axSimBoardSetAlarm(kind, c.axis, 1);
        } else if (c.prepare == kJog) {
            ASSERT_EQ(send(0x404, {c.axis, 0}), 0u);
        }
        const int32_t before = position(c.axis);
        ASSERT_EQ(send(0x401, {c.axis, 1000}), 0u);
        axSimBoardAdvance(kind, 0.1);
        if (c.error)
            EXPECT_EQ(lastError(c.axis), c.error);
        else
            EXPECT_GT(lastError(c.axis), 0);
        if (c.axis != 1) {
            EXPECT_EQ(done(c.axis), 1);
            EXPECT_EQ(position(c.axis), before);
        }
    }
    // An absent axis is done and moves nothing.
    EXPECT_EQ(done(40), 1);
    EXPECT_EQ(send(0x401, {40, 10}), 0u);
}

TEST_P(SimBoardAxis, ForcedDoneWords) {
    axSimBoardForceDoneWord(kind, 0, 2, 2);
    EXPECT_EQ(done(0), 2);
    EXPECT_EQ(done(0), 2);
    EXPECT_EQ(done(0), 1);
    axSimBoardForceDoneWord(kind, 0, 0, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(done(0), 0);
    axSimBoardForceDoneWord(kind, 0, 0, 0);
    EXPECT_EQ(done(0), 1);
    // The journal keeps the word the board wrote.
    AxSimBoardRequest r{};
    ASSERT_TRUE(axSimBoardJournalEntry(kind, axSimBoardJournalCount(kind) - 1, &r));
    EXPECT_EQ(r.code, 0x407u);
    EXPECT_EQ(r.pointerMask, 0x2u);
    EXPECT_EQ(r.pointee[1], 1);
}

TEST_P(SimBoardAxis, SoftLimitsStopAMoveAndReadBack) {
    ASSERT_EQ(send(0x304, {0, 1, -100, 400}), 0u);
    ASSERT_EQ(send(0x401, {0, 1000}), 0u);
    runToDone(0);
    EXPECT_EQ(position(0), 400);
    // Further on is refused; back in is allowed.
    ASSERT_EQ(send(0x401, {0, 10}), 0u);
    EXPECT_EQ(done(0), 1);
    EXPECT_GT(lastError(0), 0);
    ASSERT_EQ(send(0x403, {0, -500}), 0u);
    runToDone(0);
    EXPECT_EQ(position(0), -100);
    int32_t words[3] = {-7, -7, -7};
    ASSERT_EQ(send(0x305, {0, ptr(&words[0]), ptr(&words[1]), ptr(&words[2])}), 0u);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], -100);
    EXPECT_EQ(words[2], 400);
    EXPECT_EQ(typed({0x305, 0}, 16), (std::vector<int32_t>{1, -100, 400, 0}));
    // Disabled, the limits read back as sent and no longer hold the axis.
    ASSERT_EQ(send(0x304, {0, 0, 30, 20}), 0u);
    EXPECT_EQ(typed({0x305, 0}, 16), (std::vector<int32_t>{0, 30, 20, 0}));
    ASSERT_EQ(send(0x403, {0, -300}), 0u);
    runToDone(0);
    EXPECT_EQ(position(0), -300);
}

TEST_P(SimBoardAxis, WordsReadBackGenericAndTyped) {
    // Start values: a trapezoid at 1000 pps.
    EXPECT_EQ(typed({0x303, 3}, 28), (std::vector<int32_t>{3, 1, 10000, 10000, 1000, 0, 0}));
    ASSERT_EQ(send(0x302, {3, 2, 5000, 40000, 30000, 100, 50}), 0u);
    int32_t w[6];
    std::fill(std::begin(w), std::end(w), -7);
    ASSERT_EQ(send(0x303, {3, ptr(&w[0]), ptr(&w[1]), ptr(&w[2]), ptr(&w[3]), ptr(&w[4]), ptr(&w[5])}), 0u);
    EXPECT_EQ(std::vector<int32_t>(w, w + 6), (std::vector<int32_t>{2, 5000, 40000, 30000, 100, 50}));
    AxSimBoardRequest r{};
    ASSERT_TRUE(axSimBoardJournalEntry(kind, axSimBoardJournalCount(kind) - 1, &r));
    EXPECT_EQ(r.pointerMask, 0x7Eu);
    EXPECT_EQ(r.pointee[4], 30000);
    EXPECT_EQ(r.dataCount, 0);
    // Typed: word 0 the axis, then mode, acc, dec, work, ini, end.
    EXPECT_EQ(typed({0x303, 3}, 28), (std::vector<int32_t>{3, 2, 40000, 30000, 5000, 100, 50}));
    // A working speed of 0 is kept as words.
    ASSERT_EQ(send(0x302, {3, 1, 0, 0, 0, 0, 0}), 0u);
    EXPECT_EQ(typed({0x303, 3}, 28), (std::vector<int32_t>{3, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lastError(3), 0);

    ASSERT_EQ(send(0x300, {3, 2, 1}), 0u);
    ASSERT_EQ(send(0x300, {3, 3, -4}), 0u);
    ASSERT_EQ(send(0x300, {3, 4, 9}), 0u); // not a board property
    EXPECT_EQ(typed({0x301, 3, 2}, 8), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(typed({0x301, 3, 3}, 8), (std::vector<int32_t>{-4, 0}));
    EXPECT_EQ(typed({0x301, 3, 4}, 8), (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(typed({0x301, 2, 2}, 8), (std::vector<int32_t>{0, 0}));

    ASSERT_EQ(send(0x408, {3, 1, 25, 300, 0x3}), 0u);
    EXPECT_EQ(typed({0x409, 3}, 20), (std::vector<int32_t>{1, 25, 300, 3, 0}));
    EXPECT_EQ(typed({0x409, 40}, 20), (std::vector<int32_t>{0, 0, 0, 0, 0}));
    // Wrong sizes are refused.
    EXPECT_TRUE(typed({0x409, 3}, 16).empty());
    EXPECT_TRUE(typed({0x305, 3}, 12).empty());
}

TEST_P(SimBoardAxis, MachineIoBitsFollowTheMotion) {
    EXPECT_TRUE(axSimBoardMioStatus(kind, 0) & kMioInPosition);
    EXPECT_TRUE(axSimBoardMioStatus(kind, 0) & kMioOrigin);
    EXPECT_FALSE(axSimBoardMioStatus(kind, 9) & kMioInPosition); // servo off
    axSimBoardSetEndLimits(kind, 0, 1, -50, 1, 300);
    ASSERT_EQ(send(0x401, {0, 1000}), 0u);
    axSimBoardAdvance(kind, 0.05);
    EXPECT_FALSE(axSimBoardMioStatus(kind, 0) & kMioInPosition);
    runToDone(0);
    EXPECT_EQ(position(0), 300);
    EXPECT_EQ(axSimBoardMioStatus(kind, 0) & (kMioPlusLimit | kMioMinusLimit | kMioInPosition | kMioOrigin),
              kMioPlusLimit | kMioInPosition);
    ASSERT_EQ(send(0x404, {0, 0}), 0u);
    runToDone(0);
    EXPECT_EQ(position(0), -50);
    EXPECT_TRUE(axSimBoardMioStatus(kind, 0) & kMioMinusLimit);
}

// Velocity direction 0 runs towards minus and 1 towards plus, alone and in a group.
TEST_P(SimBoardAxis, VelocityDirectionZeroIsMinusOneIsPlus) {
    for (int dir : {0, 1}) {
        SCOPED_TRACE(dir);
        ASSERT_EQ(send(0xA00, {0, 0, 100}), 0u);
        ASSERT_EQ(send(0x404, {0, dir}), 0u);
        axSimBoardAdvance(kind, 0.2);
        const int32_t mid = position(0);
        axSimBoardAdvance(kind, 0.2);
        EXPECT_EQ(position(0) > mid, dir == 1);
        EXPECT_EQ(position(0) < mid, dir == 0);
        ASSERT_EQ(send(0x405, {0}), 0u);
        runToDone(0);
        EXPECT_EQ(position(0) > 100, dir == 1);
        EXPECT_EQ(position(0) < 100, dir == 0);
        // A group entry with its direction bit set runs towards plus.
        ASSERT_EQ(send(0xA00, {1, 0, 100}), 0u);
        ASSERT_EQ(send(0x504, {1, 0x2, dir}), 0u);
        axSimBoardAdvance(kind, 0.2);
        ASSERT_EQ(send(0x505, {1, 0x2}), 0u);
        runToDone(1);
        EXPECT_EQ(position(1) > 100, dir == 1);
        EXPECT_EQ(position(1) < 100, dir == 0);
    }
}

// End-limit sensors are fitted at AXIORA_SIM_TRAVEL either side of 0 (read when
// the board starts); a move that reaches one stops there with the limit bit set.
TEST_P(SimBoardAxis, EndLimitsAtTheTravelSetting) {
    struct Case {
        const char* value;
        int32_t stopsAt;
    };
    const Case cases[] = {{"5000", 5000}, {"junk", 10000}, {"-5000", 10000}, {"0", 10000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        setenv("AXIORA_SIM_TRAVEL", c.value, 1);
        closeBoard();
        ASSERT_NO_FATAL_FAILURE(openBoard(GetParam(), 0, 4));
        unsetenv("AXIORA_SIM_TRAVEL");
        ASSERT_EQ(send(0x302, {2, 1, 100000, 1000000, 1000000, 0, 0}), 0u);
        ASSERT_EQ(send(0x401, {2, 10000}), 0u);
        runToDone(2);
        EXPECT_EQ(position(2), c.stopsAt);
        EXPECT_EQ((axSimBoardMioStatus(kind, 2) & kMioPlusLimit) != 0, c.stopsAt == 5000);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SimBoardAxis, ::testing::Values(AX_BOARD_KIND_RTEX, AX_BOARD_KIND_MLINK3));

} // namespace
