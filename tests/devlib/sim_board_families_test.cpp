// Group moves, maps, home search and override of the simulated board, sent
// through the driver facade as the device library sends them.
#include "BoardSession.h"
#include "SimBoardFamiliesTest.h"
#include "SimBoardTest.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Each test opens an RTEX-kind board through BoardSession in SetUp and closes it in TearDown. send
// and poll go through the driver facade, while position reads the board model directly.
class SimBoardFamilies : public ::testing::Test, protected devtest::BoardSession {
protected:
    // ASSERT_NO_FATAL_FAILURE carries a fatal failure inside openBoard out of SetUp, so the test
    // body is skipped instead of running against a board that never opened.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openBoard(AX_BOARD_KIND_RTEX, 0.001, 8)); }
    void TearDown() override { closeBoard(); }

    int32_t position(int axis) { return axSimBoardPosition(kind, axis); }
    // Polls code 0xA08 for the axis; in the tests below a positive value marks a start the board
    // refused.
    int32_t lastError(int axis) { return poll(0xA08, axis); }
};

// Mask 0x0C has bits 2 and 3 set, so the pointed-to entries pair with the set bits in ascending
// order: 300 goes to axis 2 and -200 to axis 3. The last journal entry shows both values copied
// through the pointer. The group poll 0x507 reads 0 until 5 s of board time have passed, then 1.
TEST_F(SimBoardFamilies, GroupMovePairsEntriesWithAscendingAxes) {
    int32_t pulses[2] = {300, -200};
    ASSERT_EQ(send(0x501, {2, 0x0C, ptr(pulses)}), 0u);
    AxSimBoardRequest r{};
    ASSERT_TRUE(axSimBoardJournalEntry(kind, axSimBoardJournalCount(kind) - 1, &r));
    EXPECT_EQ(r.code, 0x501u);
    ASSERT_EQ(r.dataCount, 2);
    EXPECT_EQ(r.data[0], 300);
    EXPECT_EQ(r.data[1], -200);
    EXPECT_EQ(poll(0x507, 2, 0x0C), 0);
    axSimBoardAdvance(kind, 5.0);
    EXPECT_EQ(poll(0x507, 2, 0x0C), 1);
    EXPECT_EQ(position(2), 300);
    EXPECT_EQ(position(3), -200);
    // This command takes absolute targets, not distances: axis 2 goes from 300 back to 0 and axis
    // 3 from -200 to 50, so each position equals its target.
    int32_t targets[2] = {0, 50};
    ASSERT_EQ(send(0x503, {2, 0x0C, ptr(targets)}), 0u);
    axSimBoardAdvance(kind, 5.0);
    EXPECT_EQ(position(2), 0);
    EXPECT_EQ(position(3), 50);
}

TEST_F(SimBoardFamilies, GroupJogStopAndRefusal) {
    // Direction bit i for the i-th axis: 0 towards minus, 1 towards plus.
    ASSERT_EQ(send(0x504, {2, 0x03, 0x2}), 0u);
    // Half a second of jog takes each axis away from zero in its own direction. 0x506 then stops
    // the mask 0x03 group, and its poll reads 1 within 0.01 s.
    axSimBoardAdvance(kind, 0.5);
    EXPECT_LT(position(0), 0);
    EXPECT_GT(position(1), 0);
    ASSERT_EQ(send(0x506, {2, 0x03}), 0u);
    axSimBoardAdvance(kind, 0.01);
    EXPECT_EQ(poll(0x507, 2, 0x03), 1);
    // A group with a servo off starts nothing and reports not ready on its axes.
    ASSERT_EQ(send(0x202, {9, 0}), 0u);
    // Mask (1 << 4) | (1 << 9) is 0x210, a group of axes 4 and 9. Because axis 9 is off, the group
    // poll reads 1 at once, with no clock advance.
    int32_t pulses[2] = {10, 10};
    ASSERT_EQ(send(0x501, {2, (1 << 4) | (1 << 9), ptr(pulses)}), 0u);
    EXPECT_EQ(poll(0x507, 2, (1 << 4) | (1 << 9)), 1);
    EXPECT_GT(lastError(9), 0);
}

TEST_F(SimBoardFamilies, HomeSearchFindsOriginAtZero) {
    // Axis 1 is set up with 0x700, 0x702 and 0x704 before the search. It is then driven to 5000
    // with mask 0x2, so the search has 5000 pulses to cover towards minus.
    ASSERT_EQ(send(0x700, {1, 0, 0, 0, 0}), 0u);
    ASSERT_EQ(send(0x702, {1, 1}), 0u);  // both counters cleared once it is over
    ASSERT_EQ(send(0x704, {1, 1, 20000, 200000, 200000, 2000}), 0u);
    int32_t to[1] = {5000};
    ASSERT_EQ(send(0x503, {1, 0x2, ptr(to)}), 0u);
    axSimBoardAdvance(kind, 10.0);
    ASSERT_EQ(position(1), 5000);
    ASSERT_EQ(send(0x706, {1, 0}), 0u);  // towards minus, where the origin lies
    // The search poll 0x708 reads 0 while the search runs and 1 once it has ended at position 0.
    EXPECT_EQ(poll(0x708, 1), 0);
    axSimBoardAdvance(kind, 10.0);
    EXPECT_EQ(poll(0x708, 1), 1);
    EXPECT_EQ(position(1), 0);
    // This is a typed request: the 8-byte input is two 32-bit words (code and axis) and the reply
    // is 8 bytes. The facade returns 1 on success, and reply[0] reads 1 after the search.
    int32_t req[2] = {0x70A, 1}, reply[2] = {};
    uint32_t ret = 0, err = 0;
    ASSERT_EQ(axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, req, 8, reply, 8, &ret, nullptr, &err), 1);
    EXPECT_EQ(reply[0], 1);
    // A group search: direction bit i for the i-th axis, 0 towards minus.
    axSimBoardSetEndLimits(kind, 1, 1, -3000, 1, 3000);
    ASSERT_EQ(send(0x700, {2, 0, 0, 0, 0}), 0u);
    ASSERT_EQ(send(0x702, {2, 1}), 0u);
    ASSERT_EQ(send(0x704, {2, 1, 20000, 200000, 200000, 2000}), 0u);
    int32_t both[2] = {600, 600};
    // Mask 0x6 holds axes 1 and 2; both start the group search from 600.
    ASSERT_EQ(send(0x503, {2, 0x6, ptr(both)}), 0u);
    axSimBoardAdvance(kind, 10.0);
    ASSERT_EQ(send(0x707, {2, 0x6, 0x1}), 0u);  // axis 1 towards plus, axis 2 towards minus
    axSimBoardAdvance(kind, 10.0);
    EXPECT_EQ(poll(0x708, 1), 1);
    EXPECT_EQ(poll(0x708, 2), 1);
    EXPECT_EQ(position(1), 3000);
    EXPECT_EQ(position(2), 0);
    // Forced replies for the wait tests.
    axSimBoardForceHomeReply(kind, 1, 2, 1);
    EXPECT_EQ(poll(0x708, 1), 2);
    EXPECT_EQ(poll(0x708, 1), 1);
}

TEST_F(SimBoardFamilies, HomeWordsReadBackAsGiven) {
    // Each setter's words come back through its paired read code as a typed request. The reply
    // sizes of 20 and 24 bytes hold 5 and 6 words, and the axis is not echoed: cfg[0] is the first
    // value after the axis.
    ASSERT_EQ(send(0x700, {3, 2, 7, -40, 250}), 0u);
    ASSERT_EQ(send(0x702, {3, 2}), 0u);
    ASSERT_EQ(send(0x704, {3, 2, 100, 200, 300, 40}), 0u);
    uint32_t ret = 0, err = 0;
    int32_t cfgReq[2] = {0x701, 3}, cfg[5] = {};
    ASSERT_EQ(axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, cfgReq, 8, cfg, 20, &ret, nullptr, &err), 1);
    EXPECT_EQ(cfg[0], 2);
    EXPECT_EQ(cfg[1], 7);
    EXPECT_EQ(cfg[2], -40);
    EXPECT_EQ(cfg[3], 250);
    int32_t spReq[2] = {0x705, 3}, sp[6] = {};
    ASSERT_EQ(axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, spReq, 8, sp, 24, &ret, nullptr, &err), 1);
    EXPECT_EQ(sp[0], 2);
    EXPECT_EQ(sp[1], 100);
    EXPECT_EQ(sp[4], 40);
    int32_t clrReq[2] = {0x703, 3}, clr[2] = {};
    ASSERT_EQ(axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, clrReq, 8, clr, 8, &ret, nullptr, &err), 1);
    EXPECT_EQ(clr[0], 2);
}

TEST_F(SimBoardFamilies, OverrideRetargetsARunningMoveAndIgnoresAnIdleAxis) {
    int32_t ignored = -1;
    // On idle axis 4 the override writes 1 through its pointer and moves nothing.
    ASSERT_EQ(send(0x803, {4, 100, ptr(&ignored)}), 0u);
    EXPECT_EQ(ignored, 1);
    int32_t to[1] = {1000};
    ASSERT_EQ(send(0x503, {1, 1 << 4, ptr(to)}), 0u);
    axSimBoardAdvance(kind, 0.05);
    // Sent 0.05 s into the move to 1000, the override writes 0, and the axis ends at 0 instead of
    // 1000.
    ASSERT_EQ(send(0x803, {4, 0, ptr(&ignored)}), 0u);
    EXPECT_EQ(ignored, 0);
    axSimBoardAdvance(kind, 10.0);
    EXPECT_EQ(position(4), 0);
}

TEST_F(SimBoardFamilies, MapLineMovesTheMapAxesTogether) {
    ASSERT_EQ(send(0x600, {2, 0x50, 0}), 0u); // axes 4 and 6
    // The seven words given for map 2 come back through the seven output pointers of 0x603;
    // words[4] is the fifth of them, 2000.
    ASSERT_EQ(send(0x602, {2, 1, 1, 0, 0, 2000, 20000, 20000}), 0u);
    int32_t words[7] = {};
    ASSERT_EQ(send(0x603, {2, ptr(&words[0]), ptr(&words[1]), ptr(&words[2]), ptr(&words[3]), ptr(&words[4]),
                           ptr(&words[5]), ptr(&words[6])}),
              0u);
    EXPECT_EQ(words[4], 2000);
    int32_t pulses[2] = {15, 200};
    // The journal shows two data words read through the pointer, one per map axis, with 200 for
    // axis 6.
    ASSERT_EQ(send(0x605, {2, ptr(pulses)}), 0u);
    AxSimBoardRequest r{};
    ASSERT_TRUE(axSimBoardJournalEntry(kind, axSimBoardJournalCount(kind) - 1, &r));
    ASSERT_EQ(r.dataCount, 2);
    EXPECT_EQ(r.data[1], 200);
    EXPECT_EQ(poll(0x614, 2), 0);
    // Right after the start, 0x614 reads 0 and 0xA05 reads 1. After 5 s they read 1 and 0, and
    // 0xA09 shows no error.
    EXPECT_EQ(poll(0xA05, 2), 1); // accelerating
    axSimBoardAdvance(kind, 5.0);
    EXPECT_EQ(poll(0x614, 2), 1);
    EXPECT_EQ(poll(0xA05, 2), 0);
    EXPECT_EQ(poll(0xA09, 2), 0);
    EXPECT_EQ(position(4), 15);
    EXPECT_EQ(position(6), 200);
    // A quarter arc around a centre 100 pulses along X from here.
    ASSERT_EQ(send(0x609, {2, 100, 0, 90}), 0u);
    axSimBoardAdvance(kind, 5.0);
    EXPECT_EQ(poll(0x614, 2), 1);
    EXPECT_EQ(position(4), 115);
    EXPECT_EQ(position(6), 100);
    // An arc on a one-axis map is refused into the map's last error.
    ASSERT_EQ(send(0x600, {3, 0x80, 0}), 0u);
    ASSERT_EQ(send(0x609, {3, 10, 10, 90}), 0u);
    EXPECT_GT(poll(0xA09, 3), 0);
    EXPECT_EQ(poll(0x614, 3), 1);
}

} // namespace
