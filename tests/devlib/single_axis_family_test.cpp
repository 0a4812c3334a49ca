// The single-axis family of every build, over the simulated board.
#include "DevLibFixture.h"
#include "SimBoardFamiliesTest.h"

#include <cstring>
#include <functional>
#include <limits>
#include <string>

namespace {

using devtest::DevLibTest;

// Parameterised over every build in devtest::kBuilds; lib, load, journal, codes, debug and kind
// come from DevLibTest. Tests call the library's exports, then check both the requests the board
// journalled and the debugger lines.
class SingleAxisFamily : public DevLibTest {
protected:
    // A list counts as started when LmxStart returns 0; the second argument is passed as 0.
    bool startList(int list, int mask) { return lib.LmxStart(list, 0, mask) == 0; }

    // Builds are told apart by their library file name; the RTEX build behaves differently in the
    // correction calls.
    bool isRtex() const { return std::strcmp(GetParam().file, "libQuenRTEXDll.so") == 0; }

    // Records, per pump, how many requests the board had seen by then; runs
    // `action` at pump number `at`.
    void countPumps(size_t at = 0, std::function<void()> action = {}) {
        // The hook is a captureless lambda given this as its context, so it can reach the fixture.
        // Each pump appends the journal count at that moment, and the action runs on the pump
        // whose 1-based number is at. The default at of 0 never matches, since the size is at
        // least 1 after the push.
        pumpAt = at;
        pumpAction = std::move(action);
        axHostSetPumpHook(
            [](void* self, int) {
                auto* t = static_cast<SingleAxisFamily*>(self);
                t->pumps.push_back(axSimBoardJournalCount(t->kind));
                if (t->pumps.size() == t->pumpAt && t->pumpAction)
                    t->pumpAction();
            },
            this);
    }

    // Clearing the journal after the servo command leaves only the requests of the call under
    // test.
    void servoOn(int axis) {
        ASSERT_EQ(lib.GnSetServoOn(axis, 1), 0);
        axSimBoardJournalClear(kind);
    }

    std::vector<int> pumps;
    size_t pumpAt = 0;
    std::function<void()> pumpAction;
};

// The debugger sink adds a line end of its own to every line.
TEST_P(SingleAxisFamily, EmptyMoveRefusedAfterItsEntryLine) {
    // Distance 0.4 truncates to 0 pulses, so the move is empty and refused with -87 and last error
    // 87. Only the entry line is written, ending in two line ends, and no request reaches the
    // board.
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
    // A blocking flag of 2 is likewise refused after its entry line.
    EXPECT_EQ(lib.SxMove(0, 1, 2), -87);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_EQ(debug[0], "SxMove(Axis:[00000000],Distance:[1.000000],IsBlocking:[00000002]) ++\n\n");
    EXPECT_TRUE(journal().empty());
}

TEST_P(SingleAxisFamily, MoveToZeroIsSent) {
    load();
    servoOn(0);
    // A move to 0 is not empty: it is sent as 0x403 with 0 pulses, and axis 0's last error is read
    // right after with 0xA08.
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
    // Worked: -2.9 becomes -2 and 7.99 becomes 7. Each of the four calls leaves two entries, the
    // command and then a 0xA08 read for the same axis, hence 8. The stop's second word is not
    // checked.
    load();
    for (int axis : {3, 4, 5})
        servoOn(axis);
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
    // The board's next last-error answer for axis 0 is 3. SxStop returns that value, which also
    // shows as the pointee of the 0xA08 read.
    axSimBoardReportNext(kind, 0, 3);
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
    servoOn(1);
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    EXPECT_EQ(lib.SxMoveStart(1, 2.5), 0);
    EXPECT_EQ(lib.SxStop(1), 0);
    // Each call writes an entry line and an exit line, four in all.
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
    // The RTEX build accepts any arguments, even axis 40, and sends nothing. The other builds
    // refuse axis 40 and send 0x408, with amount 2.9 and speed 30.5 truncated to 2 and 30.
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
        // At level 10 the setter writes two lines. They are cleared here so the check below holds
        // for both builds; for the RTEX build it shows the setter wrote no line at all.
        ASSERT_EQ(debug.size(), 2u);
        EXPECT_EQ(debug[0], "SxSetCorrection(Axis:[00000000],CorrMode:[00000001],CorrAmount:[2.900000],"
                            "CorrVel:[30.500000],CntrMask:[00000004]) ++\n\n");
        debug.clear();
    }
    EXPECT_TRUE(debug.empty());
}

// Every refused call: -87, nothing sent, last error 87.
TEST_P(SingleAxisFamily, BadInputSendsNothing) {
    // Covered: axes 32 and -1, NaN and infinite values, distances that truncate to 0 pulses (-0.9,
    // 0.99), flags outside 0 and 1, and null output pointers. Each call starts from last error 0,
    // so the 87 must come from that call.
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
    // Only the other builds check the correction setter, since the RTEX build accepts any
    // arguments to it.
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
    // SxMove writes its entry line before refusing an empty move. These calls instead refuse
    // before writing anything, even at level 10.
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

TEST_P(SingleAxisFamily, StartedMoveRunsThroughItsStatesToStop) {
    load();
    servoOn(0);
    // The loop reads mode and state until the state is 0, for at most 100000 rounds. Mode 4 must
    // show at least once, and each state before the end must lie in 1..4.
    EXPECT_EQ(lib.SxMoveStart(0, 1000.0), 0);
    bool sawAlone = false, sawMoving = false;
    int state = -1, mode = -1;
    for (int n = 0; n < 100000; ++n) {
        ASSERT_EQ(lib.StGetMotionMode(0, &mode), 0);
        ASSERT_EQ(lib.StSxReadMotionState(0, &state), 0);
        sawAlone = sawAlone || mode == 4;
        if (state == 0)
            break;
        EXPECT_GE(state, 1);
        EXPECT_LE(state, 4);
        sawMoving = true;
    }
    EXPECT_TRUE(sawAlone);
    EXPECT_TRUE(sawMoving);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(axSimBoardPosition(kind, 0), 1000);
}

// The move returns once a done poll answered 1, then reads the last error.
TEST_P(SingleAxisFamily, BlockingMoveWaitsForTheDoneWordWithoutPumping) {
    load();
    servoOn(0);
    // With no action, countPumps only records, so an empty pumps vector proves the blocking move
    // never pumped.
    countPumps();
    EXPECT_EQ(lib.SxMove(0, 100.0, 1), 0);
    EXPECT_TRUE(pumps.empty());
    EXPECT_EQ(axSimBoardPosition(kind, 0), 100);
    const auto j = journal();
    // Journal shape: 0x401 with 100 pulses, then done polls whose word is 0 except the last, which
    // is 1, then one 0xA08. For example, with five entries the polls are entries 1 to 3, and only
    // entry 3 answers 1.
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ(j[0].code, 0x401u);
    EXPECT_EQ(j[0].words[1], 100);
    for (size_t i = 1; i + 1 < j.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(j[i].code, 0x407u);
        EXPECT_EQ(j[i].pointee[1], i + 2 == j.size() ? 1 : 0);
    }
    EXPECT_EQ(j.back().code, 0xA08u);
}

TEST_P(SingleAxisFamily, NonBlockingWaitPumpsBeforeEveryPoll) {
    load();
    servoOn(0);
    countPumps();
    // A move to -50 with flag 0 waits by pumping.
    EXPECT_EQ(lib.SxMoveTo(0, -50.0, 0), 0);
    EXPECT_EQ(axSimBoardPosition(kind, 0), -50);
    std::vector<int> polls;
    // Each pump records the journal count, which equals the index the next request takes. Matching
    // those counts with the indices of the 0x407 polls shows one pump directly before each poll,
    // e.g. counts 1, 2, 3 for polls at indices 1, 2, 3.
    const auto j = journal();
    for (size_t i = 0; i < j.size(); ++i)
        if (j[i].code == 0x407)
            polls.push_back(static_cast<int>(i));
    EXPECT_GT(polls.size(), 1u);
    EXPECT_EQ(pumps, polls); // one pump right before each poll, none elsewhere
}

// Only a done word of exactly 1 ends a wait.
TEST_P(SingleAxisFamily, OnlyDoneWordOneMeansDone) {
    load();
    // Three forced reads of 2 on axis 2 come first; then the idle axis's own word ends the wait on
    // the fourth poll, followed by the last-error read.
    axSimBoardForceDoneWord(kind, 2, 2, 3);
    EXPECT_EQ(lib.SxWaitDone(2, 1), 0);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{0x407, 0x407, 0x407, 0x407, 0xA08}));

    const struct {
        int32_t word;
        int want;
    } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-1, 0}};
    // Each case forces a single read: only a word of 1 gives done 1, while 0, 2 and -1 give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        axSimBoardForceDoneWord(kind, 2, c.word, 1);
        axSimBoardJournalClear(kind);
        int done = 77;
        EXPECT_EQ(lib.SxIsDone(2, &done), 0);
        EXPECT_EQ(done, c.want);
        EXPECT_EQ(codes(), (std::vector<uint32_t>{0x407, 0xA08})); // in-position check off
    }
}

TEST_P(SingleAxisFamily, DoneTestLinesAtLevelOne) {
    load();
    ASSERT_EQ(lib.GnSetLogLevel(1), 0);
    debug.clear();
    // At level 1 the done test writes both lines: the entry line shows the caller's 5, and the
    // exit line the 1 written back for idle axis 3.
    int done = 5;
    EXPECT_EQ(lib.SxIsDone(3, &done), 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(debug, (std::vector<std::string>{"SxIsDone(Axis:[00000003],pdwIsDone:[00000005]) ++\n\n",
                                               "SxIsDone(Axis:[00000003],pdwIsDone:[00000001]) --\n\n"}));
}

// A move the board refuses (servo off) is not a failure: its last error comes back.
TEST_P(SingleAxisFamily, RefusedMoveReturnsTheBoardError) {
    load();
    // Axis 1 was never switched on, so the board refuses the start. The result is the positive
    // last error rather than -87, and axis 1 stays at 0.
    const int result = lib.SxMove(1, 10.0, 1);
    EXPECT_GT(result, 0);
    EXPECT_EQ(axSimBoardPosition(kind, 1), 0);
    EXPECT_EQ(codes().front(), 0x401u);
    EXPECT_EQ(codes().back(), 0xA08u);
}

// The last error says what became of the last command for the axis: after
// a refusal, the commands the board takes return 0 and the next start runs.
// Each kind of refusal, for a single and a group start, on an axis of its own.
TEST_P(SingleAxisFamily, AcceptedCommandsAfterARefusalLeaveNoError) {
    load();
    // Each case gives one refusal code, how to reach it, and the commands that clear it. Every
    // case runs once with a single start and once with a one-axis group start.
    struct Case {
        const char* name;
        int32_t refusal;                  // the board's last error of the refused start
        std::function<void(int)> enter;   // brings the axis to the refusal
        double distance;                  // of the refused start
        std::function<void(int)> accept;  // commands the board takes; each returns 0
    };
    const Case cases[] = {
        {"servoOff", 1, [](int) {}, 100, [&](int a) { EXPECT_EQ(lib.GnSetServoOn(a, 1), 0); }},
        {"alarm", 0x105,
         [&](int a) {
             ASSERT_EQ(lib.GnSetServoOn(a, 1), 0);
             // An alarm raised on a servo that is on gives 0x105; the alarm reset and a fresh
             // servo-on clear it.
             axSimBoardSetAlarm(kind, a, 1);
         },
         100,
         [&](int a) {
             EXPECT_EQ(lib.GnSetAlarmRes(a, 1), 0);
             EXPECT_EQ(lib.GnSetServoOn(a, 1), 0);
         }},
        {"busy", 0x107,
         [&](int a) {
             ASSERT_EQ(lib.GnSetServoOn(a, 1), 0);
             // A running jog keeps the axis busy, so the start of 100 is refused with 0x107; the
             // emergency stop ends the jog.
             ASSERT_EQ(lib.SxVMoveStart(a, 1), 0);
         },
         100, [&](int a) { EXPECT_EQ(lib.SxStopEmg(a), 0); }},
        {"limit", 0x108,
         [&](int a) {
             ASSERT_EQ(lib.GnSetServoOn(a, 1), 0);
             // With these limits the start of 100 is refused with 0x108. The start of -100 is
             // taken and given one second to run.
             axSimBoardSetEndLimits(kind, a, 0, 0, 1, 0);
         },
         100,
         [&](int a) {
             EXPECT_EQ(lib.SxMoveStart(a, -100), 0);
             axSimBoardAdvance(kind, 1.0);
         }},
    };
    // Each of the eight runs takes the next axis, 0 to 7, so no refusal state carries into another
    // run.
    int axis = 0;
    for (const Case& c : cases) {
        for (const bool group : {false, true}) {
            const int a = axis++;
            SCOPED_TRACE(std::string(c.name) + (group ? " group" : " single"));
            // The group form passes a one-axis group of a and its one distance.
            auto start = [&](double d) { return group ? lib.MxMoveStart(1, &a, &d) : lib.SxMoveStart(a, d); };
            ASSERT_NO_FATAL_FAILURE(c.enter(a));
            const int32_t before = axSimBoardPosition(kind, a);
            // The refused start returns the refusal code, and StSxGetLastError reads the same
            // value.
            EXPECT_EQ(start(c.distance), c.refusal);
            int32_t error = -1;
            EXPECT_EQ(lib.StSxGetLastError(a, &error), 0);
            EXPECT_EQ(error, c.refusal);
            // After the accepting commands, the last error reads 0.
            c.accept(a);
            EXPECT_EQ(lib.StSxGetLastError(a, &error), 0);
            EXPECT_EQ(error, 0);
            // The next start runs; polls in between keep the error as it is.
            int done = 0;
            // The done poll in between keeps the error at 0. The start of -50 then moves the axis
            // by exactly -50 within one second, to a position other than the one before the
            // refusal.
            EXPECT_EQ(lib.SxIsDone(a, &done), 0);
            const int32_t from = axSimBoardPosition(kind, a);
            EXPECT_EQ(start(-50), 0);
            axSimBoardAdvance(kind, 1.0);
            EXPECT_EQ(axSimBoardPosition(kind, a), from - 50);
            EXPECT_NE(from - 50, before);
        }
    }
}

TEST_P(SingleAxisFamily, CorrectionReadsBackInUserUnits) {
    load();
    // Set with 2.9 and 30.5 on axis 1. The other builds keep 2 and 30 after truncation; the RTEX
    // build keeps nothing.
    ASSERT_EQ(lib.SxSetCorrection(1, 1, 2.9, 30.5, 7), 0);
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    axSimBoardJournalClear(kind);
    int mode = -1, mask = -1;
    double amount = -1, velocity = -1;
    // The read goes out as typed request 0x409 followed by a 0xA08 read, and the entry line shows
    // the caller's -1 values.
    EXPECT_EQ(lib.SxGetCorrection(1, &mode, &amount, &velocity, &mask), 0);
    const auto j = journal();
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0].code, 0x409u);
    EXPECT_EQ(j[0].typed, 1);
    EXPECT_EQ(j[1].code, 0xA08u);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_EQ(debug[0], "SxGetCorrection(Axis:[00000001],CorrMode:[-0000001],CorrAmount:[-1.000000],"
                        "CorrVel:[-1.000000],CntrMask:[-0000001]) ++\n\n");
    // Only the other builds' exit line is checked; it shows the truncated values read back in user
    // units.
    if (isRtex()) { // nothing was set
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(amount, 0.0);
        EXPECT_EQ(velocity, 0.0);
        EXPECT_EQ(mask, 0);
    } else {
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(amount, 2.0);
        EXPECT_EQ(velocity, 30.0);
        EXPECT_EQ(mask, 7);
        EXPECT_EQ(debug[1], "SxGetCorrection(Axis:[00000001],CorrMode:[00000001],CorrAmount:[2.000000],"
                            "CorrVel:[30.000000],CntrMask:[00000007]) --\n\n");
    }
}

// Property 4 of 1 makes the in-position bit part of "done"; any other value
// leaves it out. The done test reads the bit whatever the done word.
TEST_P(SingleAxisFamily, InPositionCheckInTheDoneTest) {
    load();
    servoOn(2);
    // Bit 8 of the axis status read with 0xA06. With bits forced as (0, 1 << 8), that bit reads
    // clear, as the wait test below shows.
    const uint32_t inPosition = 1u << 8;
    axSimBoardForceMioBits(kind, 2, 0, inPosition);
    const struct {
        int property;
        int32_t doneWord;
        int want;
        std::vector<uint32_t> codes;
    } cases[] = {
        {1, 1, 0, {0x407, 0xA06, 0xA08}},
        {1, 0, 0, {0x407, 0xA06, 0xA08}},
        {2, 1, 1, {0x407, 0xA08}},
        {0, 1, 1, {0x407, 0xA08}},
    };
    // Property 4 set to 1 adds a 0xA06 read, and with the bit clear it gives done 0 even for a
    // done word of 1. Properties 2 and 0 skip that read, so done follows the done word alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        ASSERT_EQ(lib.CfgSetMioProperty(2, 4, c.property), 0);
        axSimBoardForceDoneWord(kind, 2, c.doneWord, 1);
        axSimBoardJournalClear(kind);
        int done = 77;
        EXPECT_EQ(lib.SxIsDone(2, &done), 0);
        EXPECT_EQ(done, c.want);
        EXPECT_EQ(codes(), c.codes);
    }
    // Once the forcing is lifted the bit shows again, and with the check on the idle axis reads
    // done 1.
    axSimBoardForceMioBits(kind, 2, 0, 0);
    ASSERT_EQ(lib.CfgSetMioProperty(2, 4, 1), 0);
    int done = 0;
    EXPECT_EQ(lib.SxIsDone(2, &done), 0);
    EXPECT_EQ(done, 1);
}

// With the check on, a done word of 1 is not enough: the wait polls on until
// the in-position bit shows (here after the fourth pump).
TEST_P(SingleAxisFamily, WaitKeepsPollingUntilInPosition) {
    load();
    servoOn(2);
    // With the check on and bit 8 forced clear, every done word of 1 is followed by a 0xA06 read.
    // Pump 4 lifts the forcing, so the fourth status read shows the bit: four pairs plus the final
    // 0xA08 make 9 entries.
    ASSERT_EQ(lib.CfgSetMioProperty(2, 4, 1), 0);
    axSimBoardForceMioBits(kind, 2, 0, 1u << 8);
    axSimBoardJournalClear(kind);
    countPumps(4, [this] { axSimBoardForceMioBits(kind, 2, 0, 0); });
    EXPECT_EQ(lib.SxWaitDone(2, 0), 0);
    EXPECT_EQ(pumps.size(), 4u);
    const auto j = journal();
    ASSERT_EQ(j.size(), 9u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(j[2 * i].code, 0x407u);
        EXPECT_EQ(j[2 * i].pointee[1], 1);
        EXPECT_EQ(j[2 * i + 1].code, 0xA06u);
        EXPECT_EQ((j[2 * i + 1].pointee[1] & 0x100) != 0, i == 3);
    }
    EXPECT_EQ(j[8].code, 0xA08u);
}

// Any factor is taken: 0 makes every distance empty (refused by the relative
// moves, sent by the absolute ones), a negative one turns the direction, and
// read-back with 0 gives 0.0 rather than inf or NaN.
TEST_P(SingleAxisFamily, UnusualFactors) {
    load();
    servoOn(3);
    // The correction 4.0 and 50.0 is set first; then both factors are set to 0.
    ASSERT_EQ(lib.SxSetCorrection(3, 1, 4.0, 50.0, 1), 0);
    ASSERT_EQ(lib.CfgSetUnitDist(3, 0.0), 0);
    ASSERT_EQ(lib.CfgSetUnitSpeed(3, 0.0), 0);
    axSimBoardJournalClear(kind);
    // With factor 0, a distance of 5 becomes 0 pulses: the relative moves refuse it before
    // sending, while the absolute start sends 0x403 with 0.
    EXPECT_EQ(lib.SxMove(3, 5, 1), -87);
    EXPECT_EQ(lib.SxMoveStart(3, 5), -87);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(lib.SxMoveToStart(3, 5), 0);
    ASSERT_FALSE(journal().empty());
    EXPECT_EQ(journal()[0].code, 0x403u);
    EXPECT_EQ(journal()[0].words[1], 0);

    int mode = -1, mask = -1;
    double amount = -1, velocity = -1;
    // Read back with zero factors, amount and speed come out 0.0.
    EXPECT_EQ(lib.SxGetCorrection(3, &mode, &amount, &velocity, &mask), 0);
    EXPECT_EQ(amount, 0.0);
    EXPECT_EQ(velocity, 0.0);

    // Factor -2 turns 5 into -10 pulses.
    ASSERT_EQ(lib.CfgSetUnitDist(3, -2.0), 0);
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.SxMoveStart(3, 5), 0);
    EXPECT_EQ(journal()[0].words[1], -10);
    ASSERT_EQ(lib.CfgSetUnitDist(3, 1.0), 0);
    axSimBoardJournalClear(kind);
    // With factor 1, 1e12 pulses is wider than 32 bits, and only its low 32 bits are sent, the
    // value the cast reproduces. 1e30 is refused with -87.
    EXPECT_GE(lib.SxMoveToStart(3, 1e12), 0); // sent; the board may refuse it
    EXPECT_EQ(journal()[0].words[1], static_cast<int32_t>(static_cast<uint32_t>(1000000000000LL))); // low 32 bits
    EXPECT_EQ(lib.SxMoveToStart(3, 1e30), -87);
}

// SxMove and SxMoveTo of a listed axis queue one item and never wait; their
// start forms stay direct.
TEST_P(SingleAxisFamily, ListedAxisQueuesItsMoves) {
    load();
    servoOn(0);
    servoOn(1);
    // List 3 takes axes 0 and 1 (mask 0x3), and the items queued below carry id 7.
    ASSERT_TRUE(startList(3, 0x3));
    ASSERT_EQ(lib.LmxSetNextItemId(3, 7), 0);
    axSimBoardForceListQueueCount(kind, 3, 999, -1); // room at once
    ASSERT_EQ(lib.GnSetLogLevel(2), 0);
    // Pumps are recorded to show that the listed moves never wait.
    countPumps();
    const struct {
        std::function<int()> call;
        uint32_t word;
        int32_t axis, pulses;
        std::string args;
    } cases[] = {
        {[&] { return lib.SxMove(0, 12.5, 1); }, 0x13000400, 0, 12,
         "SxMove(Axis:[00000000],Distance:[12.500000],IsBlocking:[00000001])"},
        {[&] { return lib.SxMoveTo(1, -4.0, 0); }, 0x13000402, 1, -4,
         "SxMoveTo(Axis:[00000001],Position:[-4.000000],IsBlocking[00000000])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        axSimBoardJournalClear(kind);
        debug.clear();
        EXPECT_GE(c.call(), 0);
        // Each call reads the list with 0x905, sends one listed item, Listed(3, 0x400) or
        // Listed(3, 0x402), and reads the axis's last error. The item data is the id, the axis and
        // the truncated pulses, 12.5 giving 12.
        EXPECT_EQ(codes(), (std::vector<uint32_t>{0x905, c.word, 0xA08}));
        const auto j = journal();
        ASSERT_EQ(j.size(), 3u);
        EXPECT_EQ(j[1].wordCount, 1);
        ASSERT_EQ(j[1].dataCount, 3);
        EXPECT_EQ(j[1].data[0], 7);
        EXPECT_EQ(j[1].data[1], c.axis);
        EXPECT_EQ(j[1].data[2], c.pulses);
        EXPECT_EQ(j[2].words[0], c.axis);
        // Three lines are written: the entry line, an exit line prefixed "[Listed Motion]", and
        // the plain exit line.
        EXPECT_EQ(debug, (std::vector<std::string>{c.args + " ++\n\n", "[Listed Motion] " + c.args + " --\n\n",
                                                   c.args + " --\n\n"}));
    }
    EXPECT_TRUE(pumps.empty()); // queued at once, nothing waited for

    axSimBoardJournalClear(kind);
    // The start forms send 0x401 and 0x403 directly, each followed by a 0xA08 read, four entries
    // in all.
    lib.SxMoveStart(0, 2.0);
    lib.SxMoveToStart(1, 3.0);
    const auto j = journal();
    ASSERT_EQ(j.size(), 4u);
    EXPECT_EQ(j[0].code, 0x401u);
    EXPECT_EQ(j[2].code, 0x403u);
}

// Runs every test above once per build, with PrintBuild naming each instance.
INSTANTIATE_TEST_SUITE_P(Builds, SingleAxisFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
