// The list-motion family of every build, over the simulated board.
#include "DevLibFixture.h"
#include "SimBoardFamiliesTest.h"

#include <functional>
#include <string>

namespace {

using devtest::DevLibTest;

class ListMotionFamily : public DevLibTest {
protected:
    static void countPumps(void* user, int all) {
        auto* t = static_cast<ListMotionFamily*>(user);
        ++t->pumps;
        t->pumpAll += all;
    }
    static void countSleeps(void* user, unsigned ms) {
        auto* t = static_cast<ListMotionFamily*>(user);
        t->sleeps.push_back(ms);
        axSimBoardAdvance(t->kind, ms / 1000.0);
    }
    void TearDown() override {
        axHostSetPumpHook(nullptr, nullptr);
        axHostSetSleepHook(nullptr, nullptr);
        DevLibTest::TearDown();
    }
    std::vector<AxSimBoardRequest> listed(uint32_t list, uint32_t code) const {
        std::vector<AxSimBoardRequest> out;
        for (const auto& r : journal())
            if (r.code == (0x10000000u | list << 24 | code))
                out.push_back(r);
        return out;
    }
    // Queue-count polls (0x905 state 5 of list 3) before the one item of
    // list 3; -1 when the item is not there or another request comes between.
    int countPolls() const {
        int polls = 0;
        for (const auto& r : journal()) {
            if (r.code == 0x13000400u)
                return polls;
            if (r.code != 0x905u || r.words[0] != 3 || r.words[1] != 5)
                return -1;
            ++polls;
        }
        return -1;
    }
    int pumps = 0;
    int pumpAll = 0;
    std::vector<unsigned> sleeps;

    // Log everything the family writes (its polled line is at level 3).
    void loadLogged() {
        load();
        ASSERT_EQ(lib.GnSetLogLevel(10), 0);
        debug.clear();
    }
};

TEST_P(ListMotionFamily, StartSuspendResumeEndSendTheirWords) {
    loadLogged();
    EXPECT_EQ(lib.LmxStart(2, 7, 0x30), 0);
    EXPECT_EQ(lib.LmxSuspend(2, 3), 0);
    EXPECT_EQ(lib.LmxResume(2, 4), 0);
    EXPECT_EQ(lib.LmxEnd(2), 0);
    EXPECT_EQ(lib.LmxSetSeqId(2, -1), 0); // any id goes to the board
    const auto j = journal();
    ASSERT_EQ(j.size(), 5u);
    const struct {
        uint32_t code;
        std::vector<int64_t> words;
    } expected[] = {
        {0x901, {2, 7, 0x30}}, {0x902, {2, 3}}, {0x903, {2, 4}}, {0x904, {2}}, {0x906, {2, -1}},
    };
    for (size_t i = 0; i < j.size(); ++i) {
        EXPECT_EQ(j[i].code, expected[i].code) << i;
        for (size_t w = 0; w < expected[i].words.size(); ++w)
            EXPECT_EQ(j[i].words[w], expected[i].words[w]) << i << " " << w;
    }
    ASSERT_EQ(debug.size(), 10u);
    EXPECT_EQ(debug[0], "LmxStart(LmIdx:[00000002],LmStartMode:[00000007],AxisMask:[00000030]) ++\n\n");
    EXPECT_EQ(debug[1], "LmxStart(LmIdx:[00000002],LmStartMode:[00000007],AxisMask:[00000030]) --\n\n");
    EXPECT_EQ(debug[6], "LmxEnd(LmIdx:[00000002]) ++\n\n");
    EXPECT_EQ(debug[9], "LmxSetSeqId(LmIdx:[00000002],SeqId:[-0000001]) --\n\n");
}

TEST_P(ListMotionFamily, StatesOnlyForStartedListsAndAfterEnd) {
    loadLogged();
    int v = 42;
    EXPECT_EQ(lib.LmxGetStates(7, 5, &v), -1168);
    EXPECT_EQ(axHostGetLastError(), 1168u);
    EXPECT_EQ(v, 42);
    ASSERT_EQ(debug.size(), 1u); // the entry line, no exit line
    EXPECT_EQ(debug[0], "LmxGetStates(LmIdx:[00000007],LmStsId:[00000005],*LmxStsVal:[00000042]) ++\n\n");
    EXPECT_EQ(lib.LmxGetStates(7, 6, &v), -87);
    EXPECT_TRUE(journal().empty());

    EXPECT_EQ(lib.LmxStart(7, 0, 0x1), 0);
    EXPECT_EQ(lib.LmxEnd(7), 0);
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.LmxGetStates(7, 5, &v), 0); // still started after the end
    const auto j = journal();
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0].code, 0x905u);
    EXPECT_EQ(j[0].words[0], 7);
    EXPECT_EQ(j[0].words[1], 5);
    EXPECT_EQ(j[0].words[2], static_cast<int64_t>(reinterpret_cast<intptr_t>(&v)));

    // The polled line is one level up.
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    EXPECT_EQ(lib.LmxGetStates(7, 0, &v), 0);
    EXPECT_TRUE(debug.empty());
}

// The axes are recorded before the board command, so a failed start still
// counts; the library's record even outlives a closed channel.
TEST_P(ListMotionFamily, StartRecordsTheListBeforeItsCommand) {
    int v = 0;
    EXPECT_EQ(lib.LmxStart(3, 0, 0x8), -4319); // channel not open yet
    load();
    EXPECT_EQ(lib.LmxGetStates(3, 0, &v), 0);
    axSimBoardFailNext(kind, 87, 0);
    EXPECT_EQ(lib.LmxStart(9, 0, 0x1), -87);
    EXPECT_EQ(lib.LmxGetStates(9, 0, &v), 0);
    EXPECT_EQ(lib.LmxGetStates(10, 0, &v), -1168);
}

// A record per sequence id, kept when the next id moves on.
TEST_P(ListMotionFamily, ParameterStoreThroughTheExports) {
    loadLogged();
    EXPECT_EQ(lib.LmxSetNextItemId(0, 5), 0);
    EXPECT_EQ(lib.LmxSetNextItemParam(0, 1, 77), 0);
    EXPECT_EQ(lib.LmxSetNextItemParam(0, 3, 9), 0);
    const int want5[4] = {0, 77, 0, 9};
    for (int p = 0; p < 4; ++p) {
        int v = -5;
        EXPECT_EQ(lib.LmxGetNextItemParam(0, p, &v), 0);
        EXPECT_EQ(v, want5[p]) << p;
    }
    int id = -1;
    EXPECT_EQ(lib.LmxSetNextItemId(0, 6), 0);
    EXPECT_EQ(lib.LmxGetNextItemId(0, &id), 0);
    EXPECT_EQ(id, 6);
    int v = -5;
    EXPECT_EQ(lib.LmxGetNextItemParam(0, 1, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(lib.LmxGetNextItemId(1, &id), 0); // lists keep their own ids
    EXPECT_EQ(id, 0);
    EXPECT_EQ(lib.LmxSetNextItemId(0, 5), 0);
    EXPECT_EQ(lib.LmxGetNextItemParam(0, 1, &v), 0);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(lib.LmxSetNextItemParam(0, 1, 78), 0); // updates the one record
    EXPECT_EQ(lib.LmxGetNextItemParam(0, 1, &v), 0);
    EXPECT_EQ(v, 78);
    EXPECT_EQ(lib.LmxGetNextItemParam(0, 3, &v), 0);
    EXPECT_EQ(v, 9);
    EXPECT_TRUE(journal().empty()); // the store is the library's alone

    EXPECT_EQ(lib.LmxSetNextItemId(0, 10), 0);
    debug.clear();
    EXPECT_EQ(lib.LmxSetNextItemParam(0, 2, 55), 0);
    EXPECT_EQ(lib.LmxGetNextItemParam(0, 2, &v), 0);
    ASSERT_EQ(debug.size(), 4u);
    EXPECT_EQ(debug[0], "LmxSetNextItemParam(LmIdx:[00000000],ParamIdx:[00000002],ParamData:[00000055]) ++\n\n");
    EXPECT_EQ(debug[2], "LmxGetNextItemParam(LmIdx:[00000000],ParamIdx:[00000002],*ParamData:[00000009]) ++\n\n");
    EXPECT_EQ(debug[3], "LmxGetNextItemParam(LmIdx:[00000000],ParamIdx:[00000002],*ParamData:[00000055]) --\n\n");
    EXPECT_EQ(lib.LmxSetNextItemId(0, 11), 0);
    EXPECT_EQ(lib.LmxGetNextItemParam(0, 2, &v), 0);
    EXPECT_EQ(v, 0);
}

// Listed moves go to the lowest list holding the axis, also after its end.
TEST_P(ListMotionFamily, ListedMovesGoToTheLowestListEvenAfterItsEnd) {
    load();
    EXPECT_EQ(lib.LmxStart(1, 0, 0x1), 0);
    EXPECT_EQ(lib.LmxStart(4, 0, 0x1), 0);
    EXPECT_EQ(lib.LmxStart(2, 0, 0x5), 0);
    EXPECT_EQ(lib.LmxSuspend(1, 0), 0);
    EXPECT_EQ(lib.LmxSetNextItemId(2, 7), 0);
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.SxMove(0, 5.0, 1), 0);
    EXPECT_EQ(listed(1, 0x400).size(), 1u);
    EXPECT_EQ(lib.LmxEnd(2), 0);
    EXPECT_EQ(lib.SxMove(2, 3.0, 0), 0);
    const auto items = listed(2, 0x400);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_GE(items[0].dataCount, 1);
    EXPECT_EQ(items[0].data[0], 7); // the list's next sequence id
    for (auto code : codes())
        EXPECT_NE(code, 0x401u); // nothing direct
}

// Room in the board queue: 999 waiting queues at once; 1000 waits in 16 ms
// steps, one message dispatched per round, until the count drops.
TEST_P(ListMotionFamily, ListedItemWaitsForRoomInTheQueue) {
    load();
    axHostSetPumpHook(&ListMotionFamily::countPumps, this);
    axHostSetSleepHook(&ListMotionFamily::countSleeps, this);
    EXPECT_EQ(lib.LmxStart(3, 0, 0x2), 0);
    EXPECT_EQ(lib.LmxSuspend(3, 0), 0);
    axSimBoardForceListQueueCount(kind, 3, 999, 1);
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.SxMove(1, 1.0, 1), 0);
    EXPECT_EQ(pumps, 0);
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(countPolls(), 1);

    axSimBoardForceListQueueCount(kind, 3, 1000, 3);
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.SxMove(1, 1.0, 1), 0); // IsBlocking 1 all the same
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(pumpAll, 0);
    EXPECT_EQ(sleeps, (std::vector<unsigned>{16, 16, 16}));
    EXPECT_EQ(countPolls(), 4);
}

// Three tagged moves on axes 0 and 1 run in order; the running id follows.
TEST_P(ListMotionFamily, TaggedMovesRunInOrderOnTheBoard) {
    load();
    ASSERT_EQ(lib.GnSetServoOn(0, 1), 0);
    ASSERT_EQ(lib.GnSetServoOn(1, 1), 0);
    ASSERT_EQ(lib.LmxStart(0, 0, 0x3), 0);
    const struct {
        int axis;
        double distance;
    } moves[] = {{0, 100.0}, {1, 200.0}, {0, 300.0}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(lib.LmxSetNextItemId(0, i + 1), 0);
        ASSERT_EQ(lib.SxMove(moves[i].axis, moves[i].distance, 1), 0);
    }
    std::vector<int> seen;
    for (int step = 0; step < 100000; ++step) {
        int id = 0;
        ASSERT_EQ(lib.LmxGetSeqId(0, &id), 0);
        if (seen.empty() || seen.back() != id)
            seen.push_back(id);
        AxSimBoardList l{};
        ASSERT_EQ(axSimBoardList(kind, 0, &l), 1);
        if (l.waiting == 0 && !l.running)
            break;
        axSimBoardAdvance(kind, 0.01);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    double p0 = 0, p1 = 0;
    EXPECT_EQ(lib.StGetPosition(0, 0, &p0), 0);
    EXPECT_EQ(lib.StGetPosition(1, 0, &p1), 0);
    EXPECT_EQ(p0, 400.0);
    EXPECT_EQ(p1, 200.0);
}

TEST_P(ListMotionFamily, RunningItemParameterFromTheBoardsId) {
    load();
    EXPECT_EQ(lib.LmxSetNextItemId(0, 10), 0);
    EXPECT_EQ(lib.LmxSetNextItemParam(0, 2, 55), 0);
    int v = 0;
    axSimBoardForceListRunningId(kind, 0, 10, 1);
    EXPECT_EQ(lib.LmxGetRunItemParam(0, 2, &v), 0);
    EXPECT_EQ(v, 55);
    axSimBoardForceListRunningId(kind, 0, 12, 2);
    EXPECT_EQ(lib.LmxGetRunItemParam(0, 2, &v), 0);
    EXPECT_EQ(v, -1);
    int seq = 0;
    EXPECT_EQ(lib.LmxGetSeqId(0, &seq), 0);
    EXPECT_EQ(seq, 12);
}

TEST_P(ListMotionFamily, RunningItemParameterAndSequenceId) {
    load();
    // The board runs id 0 in every list here: list 0 has a record for it,
    // list 1 none.
    EXPECT_EQ(lib.LmxSetNextItemParam(0, 2, 55), 0);
    int v = 0;
    EXPECT_EQ(lib.LmxGetRunItemParam(0, 2, &v), 0);
    EXPECT_EQ(v, 55);
    EXPECT_EQ(lib.LmxGetRunItemParam(1, 2, &v), 0);
    EXPECT_EQ(v, -1);
    int seq = -3;
    EXPECT_EQ(lib.LmxGetSeqId(4, &seq), 0);
    const auto j = journal();
    ASSERT_EQ(j.size(), 3u);
    EXPECT_EQ(j[0].code, 0x907u);
    EXPECT_EQ(j[0].words[0], 0);
    EXPECT_EQ(j[1].words[0], 1);
    EXPECT_EQ(j[2].code, 0x907u);
    EXPECT_EQ(j[2].words[0], 4);
    EXPECT_EQ(j[2].words[1], static_cast<int64_t>(reinterpret_cast<intptr_t>(&seq)));
}

TEST_P(ListMotionFamily, RunItemPositionsLeaveTheOutput) {
    loadLogged();
    double p = 1.25;
    EXPECT_EQ(lib.LmxGetRunItemStaPos(0, 3, &p), 0);
    EXPECT_EQ(p, 1.25);
    EXPECT_EQ(lib.LmxGetRunItemTargPos(15, 31, &p), 0);
    EXPECT_EQ(p, 1.25);
    EXPECT_TRUE(journal().empty());
    ASSERT_EQ(debug.size(), 4u);
    EXPECT_EQ(debug[0], "LmxGetRunItemStaPos(LmIdx:[00000000],Axis:[00000003],*Position:[1.250000]) ++\n\n");
    EXPECT_EQ(debug[3], "LmxGetRunItemTargPos(LmIdx:[00000015],Axis:[00000031],*Position:[1.250000]) --\n\n");
}

TEST_P(ListMotionFamily, SequenceModePlaceholders) {
    loadLogged();
    EXPECT_EQ(lib.LmxSetSeqMode(-1, 99), 1);
    EXPECT_EQ(lib.LmxGetSeqMode(0, 0), 1);
    EXPECT_TRUE(debug.empty());
    EXPECT_TRUE(journal().empty());
}

// Every rejected call: -87, last error 87, nothing sent, the entry line
// alone (an output that is null shows 0 there). The debugger sink adds its
// own line feed to every line.
TEST_P(ListMotionFamily, BadInputIsRefusedAfterTheEntryLine) {
    loadLogged();
    EXPECT_EQ(lib.LmxStart(0, 0, 0x1), 0);
    axSimBoardJournalClear(kind);
    int v = 0;
    double p = 0;
    const struct {
        const char* what;
        std::function<int()> call;
    } cases[] = {
        {"start mask 0", [&] { return lib.LmxStart(3, 0, 0); }},
        {"start list 16", [&] { return lib.LmxStart(16, 0, 1); }},
        {"start list -1", [&] { return lib.LmxStart(-1, 0, 1); }},
        {"suspend list 16", [&] { return lib.LmxSuspend(16, 0); }},
        {"resume list -1", [&] { return lib.LmxResume(-1, 0); }},
        {"end list 16", [&] { return lib.LmxEnd(16); }},
        {"states list -1", [&] { return lib.LmxGetStates(-1, 0, &v); }},
        {"states id -1", [&] { return lib.LmxGetStates(0, -1, &v); }},
        {"states id 6", [&] { return lib.LmxGetStates(0, 6, &v); }},
        {"states null", [&] { return lib.LmxGetStates(0, 5, nullptr); }},
        {"next id list 16", [&] { return lib.LmxSetNextItemId(16, 1); }},
        {"next id -1", [&] { return lib.LmxSetNextItemId(0, -1); }},
        {"get next id null", [&] { return lib.LmxGetNextItemId(0, nullptr); }},
        {"get next id list -1", [&] { return lib.LmxGetNextItemId(-1, &v); }},
        {"set param 4", [&] { return lib.LmxSetNextItemParam(0, 4, 1); }},
        {"set param -1", [&] { return lib.LmxSetNextItemParam(0, -1, 1); }},
        {"set param list 16", [&] { return lib.LmxSetNextItemParam(16, 0, 1); }},
        {"get param 4", [&] { return lib.LmxGetNextItemParam(0, 4, &v); }},
        {"get param null", [&] { return lib.LmxGetNextItemParam(0, 0, nullptr); }},
        {"run param 4", [&] { return lib.LmxGetRunItemParam(0, 4, &v); }},
        {"run param list 16", [&] { return lib.LmxGetRunItemParam(16, 0, &v); }},
        {"run param null", [&] { return lib.LmxGetRunItemParam(0, 0, nullptr); }},
        {"start pos axis 32", [&] { return lib.LmxGetRunItemStaPos(0, 32, &p); }},
        {"start pos list -1", [&] { return lib.LmxGetRunItemStaPos(-1, 0, &p); }},
        {"start pos null", [&] { return lib.LmxGetRunItemStaPos(0, 0, nullptr); }},
        {"target pos axis -1", [&] { return lib.LmxGetRunItemTargPos(0, -1, &p); }},
        {"target pos null", [&] { return lib.LmxGetRunItemTargPos(0, 0, nullptr); }},
        {"set seq list 16", [&] { return lib.LmxSetSeqId(16, 0); }},
        {"get seq null", [&] { return lib.LmxGetSeqId(0, nullptr); }},
        {"get seq list -1", [&] { return lib.LmxGetSeqId(-1, &v); }},
    };
    for (const auto& c : cases) {
        debug.clear();
        axHostSetLastError(0);
        EXPECT_EQ(c.call(), -87) << c.what;
        EXPECT_EQ(axHostGetLastError(), 87u) << c.what;
        ASSERT_EQ(debug.size(), 1u) << c.what;
        EXPECT_NE(debug[0].find(") ++\n"), std::string::npos) << c.what;
    }
    EXPECT_TRUE(journal().empty());
    debug.clear();
    EXPECT_EQ(lib.LmxGetNextItemId(0, nullptr), -87);
    EXPECT_EQ(debug.at(0), "LmxGetNextItemId(LmIdx:[00000000],*SeqId:[00000000]) ++\n\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, ListMotionFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
