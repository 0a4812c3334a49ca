// Motion lists of the simulated board: listed items copied and journalled,
// queue count and running id, items run in order, suspend, resume and end.
#include "BoardSession.h"
#include "SimBoardFamiliesTest.h"
#include "SimBoardTest.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

using Item = AxListedItem;

// Sets bit 28 and puts the list number, masked to four bits, in bits 24 to 27 above the command
// code. For example, Listed(3, 0x400) is 0x13000400, and list 16 would wrap to list 0.
constexpr uint32_t Listed(int list, uint32_t code) { return 0x10000000u | uint32_t(list & 0xF) << 24 | code; }

class SimBoardLists : public ::testing::Test, protected devtest::BoardSession {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openBoard(AX_BOARD_KIND_RTEX, 0.001, 8)); }
    void TearDown() override { closeBoard(); }

    // Queues one item; the item is scribbled over once the request is done,
    // as the caller's frame would be.
    uint32_t queue(int list, uint32_t code, int32_t seqId, std::initializer_list<int32_t> words) {
        // Value-initialised, so item words not given, and any other fields, are 0.
        Item item{};
        item.SeqId = seqId;
        int i = 0;
        for (int32_t w : words)
            item.Words[i++] = w;
        // The request carries one word, the item's address. Its status is taken before the item is
        // overwritten.
        const uint32_t st = send(Listed(list, code), {ptr(&item)});
        std::memset(&item, 0x5A, sizeof item);
        return st;
    }
    // Reads one value of a list through 0x905. The tests use selector 0 for the run state, 1 for
    // the axis mask, 2 for the running flag, 3 for the last id run, 4 for the list error and 5 for
    // the waiting count. The starting -1 shows if nothing is written.
    int32_t state(int list, int id) {
        int32_t v = -1;
        EXPECT_EQ(send(0x905, {list, id, ptr(&v)}), 0u);
        return v;
    }
    // Reads the running item's id through 0x907; the starting -1 shows if nothing is written.
    int32_t runningId(int list) {
        int32_t v = -1;
        EXPECT_EQ(send(0x907, {list, ptr(&v)}), 0u);
        return v;
    }
    int32_t position(int axis) { return axSimBoardPosition(kind, axis); }
};

// One listed code with its queued words, and how many of those words the journal keeps after the
// id.
struct JournalCase {
    uint32_t code;
    std::vector<int32_t> words; // as queued
    int expectedWords;          // words the journal shows after the sequence id
};

TEST_F(SimBoardLists, ItemIsCopiedDuringTheRequestAndJournalled) {
    ASSERT_EQ(send(0x600, {3, 0x50, 0}), 0u); // map 3: axes 4 and 6
    const JournalCase cases[] = {
        {0x302, {1, 1, 5000, 20000, 20000, 10, 10}, 7},
        {0x400, {2, 250}, 2},
        {0x402, {2, -40}, 2},
        {0x500, {3, 0x0B, 10, 20, 30}, 5},
        {0x600, {5, 0x3, 0}, 3},
        {0x601, {5}, 1},
        {0x602, {3, 1, 1, 10, 10, 5000, 50000, 50000}, 8},
        {0x604, {3, 15, 200}, 3}, // one word per axis of map 3
        {0x608, {3, 100, 0, 90}, 4},
        {0x60E, {3, 1, 2, 3, 4, 1}, 6},
    };
    // Ids 41 to 50 go one to each case, so each journal entry can be matched to its case.
    int32_t seq = 40;
    for (const JournalCase& c : cases) {
        SCOPED_TRACE(c.code);
        Item item{};
        item.SeqId = ++seq;
        std::copy(c.words.begin(), c.words.end(), item.Words);
        // Every case goes to list 9, which is never started, so items only queue. Zeroing the item
        // after the send shows the journal holds a copy made during the request.
        ASSERT_EQ(send(Listed(9, c.code), {ptr(&item)}), 0u);
        std::memset(&item, 0, sizeof item);
        const AxSimBoardRequest r = last();
        EXPECT_EQ(r.code, Listed(9, c.code));
        // The request is a single pointer word (pointer mask bit 0) whose pointee is the id. The
        // data is the id followed by expectedWords item words; for example, 0x604 on two-axis map
        // 3 keeps 3 words: the map and one pulse word per axis.
        EXPECT_EQ(r.wordCount, 1);
        EXPECT_EQ(r.pointerMask, 1u);
        EXPECT_EQ(r.pointee[0], seq);
        ASSERT_EQ(r.dataCount, 1 + c.expectedWords);
        EXPECT_EQ(r.data[0], seq);
        for (int i = 0; i < c.expectedWords; ++i)
            EXPECT_EQ(r.data[1 + i], c.words[i]) << i;
    }
    // List 9 was never started: every item waits in its queue.
    EXPECT_EQ(state(9, 5), static_cast<int32_t>(std::size(cases)));
}

TEST_F(SimBoardLists, LineQueuedBehindItsMapItemCountsTheQueuedMap) {
    // Map 1 gets mask 0x7 (three axes) only through this queued item. The line item behind it is
    // still journalled with the map word and three pulse words, 1 + 4 counting the id.
    ASSERT_EQ(queue(2, 0x600, 0, {1, 0x7, 0}), 0u); // list not started: map 1 not set up yet
    ASSERT_EQ(queue(2, 0x604, 0, {1, 5, 6, 7}), 0u);
    EXPECT_EQ(last().dataCount, 1 + 4);
}

TEST_F(SimBoardLists, RefusedItems) {
    // No item: invalid parameter; a listed code the board does not know:
    // invalid function. Neither is queued.
    EXPECT_EQ(send(Listed(1, 0x400), {0}), 87u);
    Item item{};
    // An unknown listed code returns 1, yet it still leaves a journal entry with status 1 and no
    // data.
    EXPECT_EQ(send(Listed(1, 0x401), {ptr(&item)}), 1u);
    EXPECT_EQ(last().status, 1u);
    EXPECT_EQ(last().dataCount, 0);
    // The next request fails with 31, which queue returns, and the waiting count of list 1 stays
    // 0.
    axSimBoardFailNext(kind, 31, 0);
    EXPECT_EQ(queue(1, 0x400, 0, {0, 10}), 31u);
    EXPECT_EQ(state(1, 5), 0);
}

TEST_F(SimBoardLists, AFullQueueDropsTheItemAndSaysSo) {
    // List 6 is started on axis 2 (mask 0x4) and at once suspended with 0x902, so the 1024 items
    // below stay waiting.
    ASSERT_EQ(send(0x901, {6, 0, 0x4}), 0u);
    ASSERT_EQ(send(0x902, {6, 0}), 0u);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(queue(6, 0x400, i, {2, 1}), 0u);
    EXPECT_EQ(state(6, 4), 0);
    // The 1025th item still returns status 0, but the count stays at 1024 and a list error
    // appears. That error is the same value axis 2's last error reads through 0xA08.
    ASSERT_EQ(queue(6, 0x400, 1024, {2, 1}), 0u);
    EXPECT_EQ(state(6, 5), 1024);
    EXPECT_GT(state(6, 4), 0);
    int32_t err = 0;
    ASSERT_EQ(send(0xA08, {2, ptr(&err)}), 0u);
    EXPECT_EQ(err, state(6, 4));
}

TEST_F(SimBoardLists, QueueCountAndRunningIdCanBeForced) {
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(queue(4, 0x400, i, {0, 10}), 0u);
    EXPECT_EQ(state(4, 5), 3);
    // A forced count answers the given number of reads, then the real count returns: two reads of
    // 1000, then 3. A count of -1 keeps the value forced on every read, and forcing 0 reads drops
    // it.
    axSimBoardForceListQueueCount(kind, 4, 1000, 2);
    EXPECT_EQ(state(4, 5), 1000);
    EXPECT_EQ(state(4, 5), 1000);
    EXPECT_EQ(state(4, 5), 3);
    axSimBoardForceListQueueCount(kind, 4, 999, -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(state(4, 5), 999);
    EXPECT_EQ(state(3, 5), 0); // other lists keep their own count
    axSimBoardForceListQueueCount(kind, 4, 0, 0);
    EXPECT_EQ(state(4, 5), 3);

    EXPECT_EQ(runningId(4), 0);
    // 0x906 with -1 sets the running id that 0x907 reads back.
    ASSERT_EQ(send(0x906, {4, -1}), 0u);
    EXPECT_EQ(runningId(4), -1);
    // Running-id forcing follows the same counts: -1 keeps 10 on every read, and 1 shows 12 once
    // before the set -1 returns.
    axSimBoardForceListRunningId(kind, 4, 10, -1);
    EXPECT_EQ(runningId(4), 10);
    EXPECT_EQ(runningId(4), 10);
    axSimBoardForceListRunningId(kind, 4, 12, 1);
    EXPECT_EQ(runningId(4), 12);
    EXPECT_EQ(runningId(4), -1);
    // Lists outside 0..15 read 0.
    EXPECT_EQ(state(16, 5), 0);
    EXPECT_EQ(runningId(-1), 0);
}

TEST_F(SimBoardLists, ItemsRunInOrderOnTheVirtualClock) {
    // Starting list 1 with mask 0x3 makes selector 0 read 1 and selector 1 read the mask.
    ASSERT_EQ(send(0x901, {1, 0, 0x3}), 0u);
    EXPECT_EQ(state(1, 0), 1);
    EXPECT_EQ(state(1, 1), 0x3);
    ASSERT_EQ(queue(1, 0x500, 1, {2, 0x3, 100, 200}), 0u);
    ASSERT_EQ(queue(1, 0x500, 2, {2, 0x3, 300, -50}), 0u);
    ASSERT_EQ(queue(1, 0x502, 3, {2, 0x3, 390, 160}), 0u);
    // The first starts as it arrives, the others wait for it.
    EXPECT_EQ(runningId(1), 1);
    EXPECT_EQ(state(1, 2), 1);
    EXPECT_EQ(state(1, 5), 2);
    std::vector<int32_t> seen{1};
    // The loop advances 0.01 s per step, for at most 20 s, and stops once the running flag drops.
    // It records each new running id, which must come in queue order 1, 2, 3, ending at the third
    // item's targets (390, 160).
    for (int i = 0; i < 2000 && state(1, 2) == 1; ++i) {
        axSimBoardAdvance(kind, 0.01);
        if (runningId(1) != seen.back())
            seen.push_back(runningId(1));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(state(1, 5), 0);
    EXPECT_EQ(state(1, 3), 3);
    EXPECT_EQ(state(1, 4), 0);
    EXPECT_EQ(position(0), 390);
    EXPECT_EQ(position(1), 160);
}

TEST_F(SimBoardLists, SingleAxisItemsAndTheSpeedPatternRunAsTheirDirectCommands) {
    ASSERT_EQ(send(0x901, {3, 0, 0x3}), 0u);
    // Axis 0 moves by 100 and later by 25, ending at 125, and axis 1 goes to 50. The 0x302 item
    // only stores settings, which 0x303 reads back afterwards as mode 0 and 500.
    ASSERT_EQ(queue(3, 0x400, 1, {0, 100}), 0u);
    ASSERT_EQ(queue(3, 0x302, 2, {1, 0, 500, 0, 0, 0, 0}), 0u);
    ASSERT_EQ(queue(3, 0x402, 3, {1, 50}), 0u);
    ASSERT_EQ(queue(3, 0x400, 4, {0, 25}), 0u);
    std::vector<int32_t> seen{runningId(3)};
    // Runs while items wait or one is running, for at most 2000 steps of 0.01 s.
    for (int i = 0; i < 2000 && (state(3, 5) > 0 || state(3, 2) == 1); ++i) {
        axSimBoardAdvance(kind, 0.01);
        if (runningId(3) != seen.back())
            seen.push_back(runningId(3));
    }
    // A setting ends as it starts: item 2 never shows as running.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(state(3, 3), 4);
    EXPECT_EQ(position(0), 125);
    EXPECT_EQ(position(1), 50);
    int32_t mode = -1, work = -1, acc = -1, dec = -1, ini = -1, end = -1;
    ASSERT_EQ(send(0x303, {1, ptr(&mode), ptr(&work), ptr(&acc), ptr(&dec), ptr(&ini), ptr(&end)}), 0u);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(work, 500);
}

TEST_F(SimBoardLists, SuspendHoldsResumeGoesOnEndDropsTheRest) {
    ASSERT_EQ(send(0x901, {0, 0, 0x1}), 0u);
    ASSERT_EQ(queue(0, 0x500, 1, {1, 0x1, 100}), 0u);
    ASSERT_EQ(queue(0, 0x500, 2, {1, 0x1, 100}), 0u);
    ASSERT_EQ(queue(0, 0x500, 3, {1, 0x1, 100}), 0u);
    // 0x902 suspends the list (selector 0 reads 2). Item 1 is already running and still finishes
    // its 100 pulses.
    ASSERT_EQ(send(0x902, {0, 0}), 0u);
    EXPECT_EQ(state(0, 0), 2);
    axSimBoardAdvance(kind, 10.0);
    // The running item finished; the others wait.
    EXPECT_EQ(position(0), 100);
    EXPECT_EQ(state(0, 2), 0);
    EXPECT_EQ(state(0, 5), 2);
    // Resume starts the next waiting item at once.
    ASSERT_EQ(send(0x903, {0, 0}), 0u);
    EXPECT_EQ(state(0, 0), 1);
    EXPECT_EQ(runningId(0), 2);
    // Ending empties the queue but lets item 2 finish, so axis 0 reaches 200 and item 3 never
    // runs.
    ASSERT_EQ(send(0x904, {0}), 0u);
    EXPECT_EQ(state(0, 0), 0);
    EXPECT_EQ(state(0, 5), 0);
    axSimBoardAdvance(kind, 10.0);
    EXPECT_EQ(position(0), 200); // item 2 ran to its end, item 3 was dropped

    // After the end items wait for the next start, which may add axes.
    ASSERT_EQ(queue(0, 0x500, 4, {2, 0x3, 5, 7}), 0u);
    // The item queued after the end waits: 10 s later, axis 0 is still at 200.
    axSimBoardAdvance(kind, 10.0);
    EXPECT_EQ(position(0), 200);
    // The two starts add up their masks: 0x2 then 0x1 leave mask 0x3. Item 4 then moves axis 0 by
    // 5 to 205 and axis 1 to 7.
    ASSERT_EQ(send(0x901, {0, 0, 0x2}), 0u);
    ASSERT_EQ(send(0x901, {0, 0, 0x1}), 0u);
    EXPECT_EQ(state(0, 1), 0x3);
    EXPECT_EQ(runningId(0), 4);
    axSimBoardAdvance(kind, 10.0);
    EXPECT_EQ(position(0), 205);
    EXPECT_EQ(position(1), 7);
    // The snapshot agrees with the selectors: started, both axes, nothing waiting or running, and
    // item 4 the last seen. List 16 lies outside 0..15 and is refused with 0.
    AxSimBoardList l{};
    ASSERT_EQ(axSimBoardList(kind, 0, &l), 1);
    EXPECT_EQ(l.state, 1);
    EXPECT_EQ(l.axisMask, 0x3u);
    EXPECT_EQ(l.waiting, 0);
    EXPECT_EQ(l.running, 0);
    EXPECT_EQ(l.runningSeqId, 4);
    EXPECT_EQ(l.started, 1);
    EXPECT_EQ(axSimBoardList(kind, 16, &l), 0);
}

TEST_F(SimBoardLists, MapItemsSetUpTheMapAndMoveItsAxes) {
    // List 5 starts with axes 4 and 6 (mask 0x50). Its first items set up map 2 and its speeds
    // before the line items run.
    ASSERT_EQ(send(0x901, {5, 0, 0x50}), 0u);
    ASSERT_EQ(queue(5, 0x600, 1, {2, 0x50, 0}), 0u);
    ASSERT_EQ(queue(5, 0x602, 2, {2, 1, 1, 0, 0, 20000, 200000, 200000}), 0u);
    ASSERT_EQ(queue(5, 0x604, 3, {2, 15, 200}), 0u);
    ASSERT_EQ(queue(5, 0x606, 4, {2, 0, 0}), 0u);
    ASSERT_EQ(queue(5, 0x604, 5, {2, -30, 40}), 0u);
    std::vector<int32_t> sixAt;
    // Runs at most 200 steps of 0.01 s. Axis 6 is sampled the first time item 4 shows as running,
    // when it lies between 0 and item 3's 200.
    for (int i = 0; i < 200 && (state(5, 5) > 0 || state(5, 2) == 1); ++i) {
        axSimBoardAdvance(kind, 0.01);
        if (runningId(5) == 4 && sixAt.empty())
            sixAt.push_back(position(6));
    }
    ASSERT_EQ(sixAt.size(), 1u);
    EXPECT_GE(sixAt[0], 0);
    EXPECT_LE(sixAt[0], 200);
    // Item 5 is the last run, and the map axes end at (-30, 40).
    EXPECT_EQ(state(5, 3), 5);
    EXPECT_EQ(position(4), -30);
    EXPECT_EQ(position(6), 40);
}

} // namespace
