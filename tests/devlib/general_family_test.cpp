// The general family and the memory-port exports of every build, over the
// simulated board.
#include "DevLibFixture.h"

#include <functional>
#include <thread>

namespace {

using devtest::DevLib;
using devtest::DevLibTest;

// A bit forced through axSimBoardForceMioBits in the servo test; while it is given there,
// switching on fails with -21.
constexpr uint32_t kReady = 1u << 14;
// The alarm bit of the MIO status, which a successful alarm reset leaves clear.
constexpr uint32_t kAlarm = 1u << 13;
// A key-message flag word with bits 29 and 30 both set; the hot-key test acts on this combination
// and ignores bit 29 alone.
constexpr intptr_t kAltRelease = (intptr_t(1) << 29) | (intptr_t(1) << 30);

// Every TEST_P below runs once per build, using lib, kind, load(), journal(), codes() and debug
// from DevLibTest.
class GeneralFamily : public DevLibTest {};

TEST_P(GeneralFamily, CommandsBeforeLoadFailNotConnected) {
    int v = 0;
    const std::vector<std::function<int()>> calls = {
        [&] { return lib.GnSetServoOn(0, 1); },         [&] { return lib.GnGetServoOn(0, &v); },
        [&] { return lib.GnSetCommStates(0, 0, 0); },    [&] { return lib.GnSetSimulMode(0, 1); },
        [&] { return lib.GnGetSimulMode(0, &v); },       [&] { return lib.GnResetDevice(0); },
        [&] { return lib.GnSetEmergency(0, 0, 0); },     [&] { return lib.GnGetAlarmRes(0, &v); },
    };
    // Before any load, each command returns -4319 and sets the host's last error to 4319, and
    // nothing reaches the board journal.
    for (size_t i = 0; i < calls.size(); ++i) {
        axHostSetLastError(0);
        EXPECT_EQ(calls[i](), -4319) << "call " << i;
        EXPECT_EQ(axHostGetLastError(), 4319u) << "call " << i;
    }
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
}

TEST_P(GeneralFamily, LoadWithoutBoardInterfaceFailsOpen) {
    // With zero interfaces the load fails with -110, and so does a count of 1 whose interface set
    // cannot be built.
    axSimBoardSetInterfaces(kind, 0, 0, 0);
    EXPECT_EQ(lib.GnLoadDevice(0, nullptr), -110);
    EXPECT_EQ(axHostGetLastError(), 110u);
    axSimBoardSetInterfaces(kind, 1, 0, 13); // the interface set cannot be built
    EXPECT_EQ(lib.GnLoadDevice(0, nullptr), -110);
}

TEST_P(GeneralFamily, BoardThatCannotBeOpenedStaysBroken) {
    // Once opening fails, every later load and command returns -6 without a new enumeration, and
    // unload returns -55 as if nothing had been loaded.
    axSimBoardSetOpenError(kind, 5);
    EXPECT_EQ(lib.GnLoadDevice(0, nullptr), -6);
    EXPECT_EQ(lib.GnLoadDevice(0, nullptr), -6);
    EXPECT_EQ(axSimBoardEnumerations(kind), 1);
    EXPECT_EQ(lib.GnSetServoOn(0, 1), -6);
    EXPECT_EQ(lib.GnUnloadDevice(), -55);
    EXPECT_EQ(lib.GnUnloadDevice(), -55);
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
}

TEST_P(GeneralFamily, LoadUnloadCycle) {
    EXPECT_EQ(lib.GnUnloadDevice(), -55);
    int servos = -1;
    axSimBoardSetServoCount(kind, 12);
    EXPECT_EQ(lib.GnLoadDevice(1, &servos), 0);
    EXPECT_EQ(servos, 12);
    // A second load while already loaded succeeds without enumerating again and sends a second
    // 0x206 request.
    EXPECT_EQ(lib.GnLoadDevice(0, nullptr), 0);
    EXPECT_EQ(axSimBoardEnumerations(kind), 1);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{0x206, 0x206}));
    EXPECT_EQ(journal()[0].words[0], 0);
    EXPECT_EQ(lib.GnUnloadDevice(), 0);
    // After unload, commands fail as not connected again, and the next load enumerates and opens
    // the board a second time.
    EXPECT_EQ(lib.GnSetServoOn(0, 1), -4319);
    EXPECT_EQ(lib.GnUnloadDevice(), -55);
    EXPECT_EQ(lib.GnLoadDevice(0, nullptr), 0);
    EXPECT_EQ(axSimBoardEnumerations(kind), 2);
    EXPECT_EQ(axSimBoardOpens(kind), 2);
}

TEST_P(GeneralFamily, OpensTheLastReadableInterface) {
    // Mask bits mark interfaces that cannot be read: with three interfaces and bit 2 set, the load
    // opens interface 1, the highest one left.
    axSimBoardSetInterfaces(kind, 3, 1u << 2, 0);
    EXPECT_EQ(lib.GnLoadDevice(0, nullptr), 0);
    EXPECT_EQ(axSimBoardOpenedInterface(kind), 1);
}

TEST_P(GeneralFamily, NoReadableInterfaceIsABoardThatCannotBeOpened) {
    // Both of the two interfaces are masked, so the load fails with -6, and the failure is traced
    // to the debug sink with (2).
    axSimBoardSetInterfaces(kind, 2, 0x3, 0);
    EXPECT_EQ(lib.GnLoadDevice(0, nullptr), -6);
    bool traced = false;
    for (const auto& line : debug)
        traced = traced || line.find("Error: couldn't get interface detail, (2)") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST_P(GeneralFamily, ServoNeedsReadyToSwitchOnButAlwaysSwitchesOff) {
    load();
    // With kReady forced, switching on fails with -21 after a single 0xA06 status read. Switching
    // off also reads 0xA06, then still sends 0x202 with axis 0 and flag 0, followed by 0xA08.
    axSimBoardForceMioBits(kind, 0, 0, kReady);
    EXPECT_EQ(lib.GnSetServoOn(0, 1), -21);
    EXPECT_EQ(axHostGetLastError(), 21u);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{0xA06}));
    axSimBoardJournalClear(kind);
    EXPECT_EQ(lib.GnSetServoOn(0, 0), 0);
    const auto j = journal();
    ASSERT_EQ(codes(), (std::vector<uint32_t>{0xA06, 0x202, 0xA08}));
    EXPECT_EQ(j[1].words[0], 0);
    EXPECT_EQ(j[1].words[1], 0);

    axSimBoardForceMioBits(kind, 0, 0, 0);
    EXPECT_EQ(lib.GnSetServoOn(0, 1), 0);
    EXPECT_EQ(axSimBoardServoOn(kind, 0), 1);
    int on = 0;
    EXPECT_EQ(lib.GnGetServoOn(0, &on), 0);
    EXPECT_EQ(on, 1);
}

TEST_P(GeneralFamily, AlarmResetNeedsAnAlarm) {
    load();
    // With no alarm present the reset is refused with -22. GnGetAlarmRes reports 1 while there is
    // no alarm and 0 while there is one, and a successful reset clears kAlarm.
    EXPECT_EQ(lib.GnSetAlarmRes(0, 1), -22);
    int v = 7;
    EXPECT_EQ(lib.GnGetAlarmRes(0, &v), 0);
    EXPECT_EQ(v, 1);
    axSimBoardSetAlarm(kind, 0, 1);
    EXPECT_EQ(lib.GnGetAlarmRes(0, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(lib.GnSetAlarmRes(0, 1), 0);
    EXPECT_EQ(axSimBoardMioStatus(kind, 0) & kAlarm, 0u);
}

TEST_P(GeneralFamily, SimulationModeIsPassedUncheckedAndReadBackTyped) {
    load();
    // After axSimBoardReportNext(kind, 3, 9), both calls on axis 3 return 9, while axis 40 returns
    // 0. That axis is out of the range other calls enforce, yet it is still sent in word 0, and
    // each set request is followed by a 0xA08 read for the same axis.
    axSimBoardReportNext(kind, 3, 9);
    EXPECT_EQ(lib.GnSetSimulMode(40, 1), 0);
    EXPECT_EQ(lib.GnSetSimulMode(3, 2), 9);
    int mode = 0;
    EXPECT_EQ(lib.GnGetSimulMode(3, &mode), 9);
    EXPECT_EQ(mode, 2);
    const auto j = journal();
    ASSERT_EQ(codes(), (std::vector<uint32_t>{0x207, 0xA08, 0x207, 0xA08, 0x208, 0xA08}));
    EXPECT_EQ(j[0].words[0], 40);
    EXPECT_EQ(j[0].words[1], 1);
    EXPECT_EQ(j[1].words[0], 40);
    // The 0x208 read request is sent typed, with 8-byte input and output buffers.
    EXPECT_EQ(j[4].typed, 1);
    EXPECT_EQ(j[4].inSize, 8u);
    EXPECT_EQ(j[4].outSize, 8u);
}

TEST_P(GeneralFamily, CommunicationStatesReturnOne) {
    load();
    // Both comm-state calls return 1 on success rather than 0, and they send 0x200 and 0x201 with
    // no 0xA08 read after them.
    EXPECT_EQ(lib.GnSetCommStates(2, 3, 44), 1);
    int v = 0;
    EXPECT_EQ(lib.GnGetCommStates(2, 3, &v), 1);
    EXPECT_EQ(v, 44);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{0x200, 0x201}));
}

TEST_P(GeneralFamily, EmergencyExportsSendOnlyTheLastErrorRead) {
    load();
    // The per-axis emergency calls only read the axis's pending last error through 0xA08, return
    // it (5) and leave the outputs untouched; the all-axes calls return 0 and send nothing.
    axSimBoardSetLastError(kind, 3, 5);
    int p = 11, q = 12;
    EXPECT_EQ(lib.GnGetEmergency(3, &p, &q), 5);
    EXPECT_EQ(p, 11);
    EXPECT_EQ(q, 12);
    EXPECT_EQ(lib.GnSetEmergency(3, 1, 1), 5);
    EXPECT_EQ(lib.GnSetEmergencyAll(1, 0), 0);
    EXPECT_EQ(lib.GnGetEmergencyAll(&p, &q), 0);
    EXPECT_EQ(p, 11);
    EXPECT_EQ(codes(), (std::vector<uint32_t>{0xA08, 0xA08}));
    // GnResetDevice, by contrast, sends 0x209 with its argument in word 0.
    EXPECT_EQ(lib.GnResetDevice(0x55), 0);
    EXPECT_EQ(journal().back().code, 0x209u);
    EXPECT_EQ(journal().back().words[0], 0x55);
}

TEST_P(GeneralFamily, MemoryPortsNeverFailNegative) {
    unsigned v = 0;
    // Before load, the memory-port exports return fixed non-negative values: 0x20000000 for a null
    // output, 0x10000000 for the other calls, and 0 for a read with an output; nothing is sent.
    EXPECT_EQ(lib.ReadMemPortDW(1, 2, nullptr), 0x20000000);
    EXPECT_EQ(lib.GetResources(1, 2, 3, 4, 5), 0x10000000);
    EXPECT_EQ(lib.WriteMemPortDW(1, 2, 3), 0x10000000);
    EXPECT_EQ(lib.ReadMemPortDW(1, 2, &v), 0);
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
    load();
    // After load, a null output still returns 0x20000000 without a request; successful calls
    // return 1, and GetResources sends its five arguments as the words of a 0x100 request.
    EXPECT_EQ(lib.ReadMemPortDW(1, 2, nullptr), 0x20000000);
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
    EXPECT_EQ(lib.GetResources(1, 2, 3, 4, 5), 1);
    const auto r = journal().back();
    EXPECT_EQ(r.code, 0x100u);
    EXPECT_EQ(r.wordCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.words[i], i + 1);
    EXPECT_EQ(lib.WriteMemPortDW(7, 8, 0xDEADBEEF), 1);
    EXPECT_EQ(lib.ReadMemPortDW(7, 8, &v), 1);
    EXPECT_EQ(v, 0xDEADBEEFu);
    // Even a failure code that ends the process elsewhere only gives the failure value.
    axSimBoardFailNext(kind, 31, 0);
    // Failure code 31 gives GetResources 0x10000000 and ReadMemPortDW 0, and the process keeps
    // running.
    EXPECT_EQ(lib.GetResources(0, 0, 0, 0, 0), 0x10000000);
    axSimBoardFailNext(kind, 31, 1);
    EXPECT_EQ(lib.ReadMemPortDW(7, 8, &v), 0);
}

TEST_P(GeneralFamily, LogModeAndLevelControls) {
    // Mode 8 and level 11 are rejected with -87 even before load. The defaults read back as mode 1
    // and level 0, and levels 7 and 0 are both accepted.
    EXPECT_EQ(lib.GnSetLogMode(8), -87);
    EXPECT_EQ(lib.GnSetLogLevel(11), -87);
    EXPECT_EQ(axHostGetLastError(), 87u);
    int v = -1;
    EXPECT_EQ(lib.GnGetLogMode(&v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(lib.GnGetLogLevel(&v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(lib.GnSetLogLevel(7), 0);
    EXPECT_EQ(lib.GnGetLogLevel(&v), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(lib.GnSetLogLevel(0), 0);
    EXPECT_EQ(lib.GnGetLogLevel(&v), 0);
    EXPECT_EQ(v, 0);
}

TEST_P(GeneralFamily, LogModeThreeWritesADatedFileInTheDataFolder) {
    load();
    // Mode 3 raises the level to 10 and sends the next export's entry and exit lines to one file
    // under the data folder's log directory. The directory has owner-only permissions, and the
    // file name starts with SDK-( and ends in .log.
    EXPECT_EQ(lib.GnSetLogMode(3), 0);
    int level = 0;
    lib.GnGetLogLevel(&level);
    EXPECT_EQ(level, 10);
    EXPECT_EQ(lib.GnSetServoOn(0, 1), 0);
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dirs.data() / "log"))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ((std::filesystem::status(dirs.data() / "log").permissions() & std::filesystem::perms::all),
              std::filesystem::perms::owner_all);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind("SDK-(", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".log");
    const std::string text = axtest::readFile(files[0]);
    // The debugger sink appended its line feed before the file took the text.
    EXPECT_NE(text.find("] GnSetServoOn(Axis:[00000000],dwIsOn:[00000001]) ++\n["), std::string::npos) << text;
    EXPECT_NE(text.find("] GnSetServoOn(Axis:[00000000],dwIsOn:[00000001]) --\n"), std::string::npos) << text;
}

TEST_P(GeneralFamily, EntryAndExitLinesFollowTheLevel) {
    load();
    EXPECT_EQ(lib.GnSetLogLevel(2), 0);
    debug.clear();
    int v = 0;
    EXPECT_EQ(lib.GnSetSimulMode(1, 2), 0);
    EXPECT_EQ(lib.GnGetServoOn(1, &v), 0); // level 3: dropped
    EXPECT_EQ(lib.GnSetServoOn(1, 2), -87); // the entry line only
    EXPECT_EQ(lib.GnLoadDevice(4, nullptr), 0);
    // At level 2, GnGetServoOn logs nothing. The lines logged end in two line feeds, except the
    // entry line of the call refused with -87, which has one and is followed by no exit line. A
    // null NumServos is logged as 0.
    EXPECT_EQ(debug, (std::vector<std::string>{
                         "GnSetSimulMode(Axis:[00000001],SimulMode:[00000002]) ++\n\n",
                         "GnSetSimulMode(Axis:[00000001],SimulMode:[00000002]) --\n\n",
                         "GnSetServoOn(Axis:[00000001],dwIsOn:[00000002]) ++\n",
                         "GnLoadDevice(IsResetDevice:[00000004],NumServos:[00000000]) ++\n\n",
                         "GnLoadDevice(IsResetDevice:[00000004],NumServos:[00000000]) --\n\n",
                     }));
    // Level 0 silences every entry and exit line.
    EXPECT_EQ(lib.GnSetLogLevel(0), 0);
    debug.clear();
    EXPECT_EQ(lib.GnSetServoOn(1, 1), 0);
    EXPECT_TRUE(debug.empty());
}

TEST_P(GeneralFamily, BadArgumentsSendNothing) {
    load();
    int v = 0;
    // Each argument is one step out of range or null: axes 32 and -1, comm ids 4 and -1, flags 2
    // or -1, and log modes -1 and 5. Every call returns -87, sets the host error and sends
    // nothing.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"SetCommStates axis 32", [&] { return lib.GnSetCommStates(32, 0, 0); }},
        {"SetCommStates axis -1", [&] { return lib.GnSetCommStates(-1, 0, 0); }},
        {"SetCommStates id 4", [&] { return lib.GnSetCommStates(0, 4, 0); }},
        {"GetCommStates null", [&] { return lib.GnGetCommStates(0, 0, nullptr); }},
        {"GetCommStates id -1", [&] { return lib.GnGetCommStates(0, -1, &v); }},
        {"SetServoOn axis 32", [&] { return lib.GnSetServoOn(32, 1); }},
        {"SetServoOn flag 2", [&] { return lib.GnSetServoOn(0, 2); }},
        {"GetServoOn null", [&] { return lib.GnGetServoOn(0, nullptr); }},
        {"GetServoOn axis -1", [&] { return lib.GnGetServoOn(-1, &v); }},
        {"SetAlarmRes flag 2", [&] { return lib.GnSetAlarmRes(0, 2); }},
        {"GetAlarmRes null", [&] { return lib.GnGetAlarmRes(0, nullptr); }},
        {"GetSimulMode axis 32", [&] { return lib.GnGetSimulMode(32, &v); }},
        {"GetSimulMode null", [&] { return lib.GnGetSimulMode(0, nullptr); }},
        {"SetEmergency axis 32", [&] { return lib.GnSetEmergency(32, 0, 0); }},
        {"SetEmergency flag", [&] { return lib.GnSetEmergency(0, 2, 0); }},
        {"GetEmergency null", [&] { return lib.GnGetEmergency(0, nullptr, &v); }},
        {"GetEmergency null 2", [&] { return lib.GnGetEmergency(0, &v, nullptr); }},
        {"SetEmergencyAll flag", [&] { return lib.GnSetEmergencyAll(0, -1); }},
        {"GetEmergencyAll null", [&] { return lib.GnGetEmergencyAll(nullptr, &v); }},
        {"SetLogMode -1", [&] { return lib.GnSetLogMode(-1); }},
        {"SetLogMode 5", [&] { return lib.GnSetLogMode(5); }},
        {"SetLogLevel -1", [&] { return lib.GnSetLogLevel(-1); }},
        {"GetLogMode null", [&] { return lib.GnGetLogMode(nullptr); }},
        {"GetLogLevel null", [&] { return lib.GnGetLogLevel(nullptr); }},
    };
    for (const auto& [what, call] : calls) {
        axHostSetLastError(0);
        EXPECT_EQ(call(), -87) << what;
        EXPECT_EQ(axHostGetLastError(), 87u) << what;
    }
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
}

TEST_P(GeneralFamily, PendingRequestThatFailsIsAFailure) {
    load();
    // A request that fails with code 6 returns -6 and sets the last error. In AX_SIM_PENDING_NOW
    // mode the pending request completes at once, and the load reports 32 servos.
    axSimBoardFailNext(kind, 6, 1);
    EXPECT_EQ(lib.GnResetDevice(0), -6);
    EXPECT_EQ(axHostGetLastError(), 6u);
    axSimBoardSetPendingMode(kind, AX_SIM_PENDING_NOW);
    int servos = 0;
    EXPECT_EQ(lib.GnLoadDevice(0, &servos), 0);
    EXPECT_EQ(servos, 32);
}

TEST_P(GeneralFamily, HeldPendingRequestIsWaitedFor) {
    load();
    // In hold mode the load blocks on another thread until the test sees a held request and
    // releases it; the yield loop only waits for the caller to reach the board.
    axSimBoardSetPendingMode(kind, AX_SIM_PENDING_HOLD);
    int result = -1;
    int servos = 0;
    std::thread caller([&] { result = lib.GnLoadDevice(0, &servos); });
    while (axSimBoardHeldRequests(kind) == 0)
        std::this_thread::yield();
    EXPECT_EQ(axSimBoardReleasePending(kind), 1);
    caller.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(servos, 32);
}

TEST_P(GeneralFamily, DriverFailureWithAKnownCodeIsAResult) {
    load();
    // 87 is one of the known codes, so the driver failure becomes the result -87 rather than
    // ending the process.
    axSimBoardFailNext(kind, 87, 0);
    EXPECT_EQ(lib.GnResetDevice(0), -87);
}

TEST_P(GeneralFamily, UnknownDriverFailureEndsTheProcessWithAnError) {
    // The threadsafe style runs the death statement in a freshly started copy of the test binary;
    // code 31 is unknown, so the child exits with 70.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    load();
    EXPECT_EXIT(
        {
            axSimBoardFailNext(kind, 31, 0);
            lib.GnResetDevice(0);
        },
        ::testing::ExitedWithCode(70),
        "Unknown error in \\[.*devlib_general_test\\]: An unknown error \\[00000031\\] occurred after "
        "\\[GnResetDevice\\] function called");
}

// With kAltRelease, key 0x7A toggles the log mode between 0 and 4 (level 2), and 0x7B toggles it
// between 0 and 8. While one of them is on, the other key leaves the mode unchanged and beeps
// (5000, 10); each accepted key beeps with its own frequency and duration pair.
TEST_P(GeneralFamily, HotKeysToggleConsoleAndLockEachOtherOut) {
    std::vector<std::pair<unsigned, unsigned>> beeps;
    axHostSetBeepHook([](void* u, unsigned f, unsigned d) {
        static_cast<std::vector<std::pair<unsigned, unsigned>>*>(u)->emplace_back(f, d);
    }, &beeps);
    int mode = -1, level = -1;
    // Bit 29 alone is not the acted-on combination, so the key changes nothing and does not beep.
    axHostForwardKey(0x7A, intptr_t(1) << 29); // press, not release: nothing
    EXPECT_TRUE(beeps.empty());
    axHostForwardKey(0x7A, kAltRelease);
    lib.GnGetLogMode(&mode);
    lib.GnGetLogLevel(&level);
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(level, 2);
    axHostForwardKey(0x7B, kAltRelease);
    lib.GnGetLogMode(&mode);
    EXPECT_EQ(mode, 4);
    axHostForwardKey(0x7A, kAltRelease);
    lib.GnGetLogMode(&mode);
    EXPECT_EQ(mode, 0);
    axHostForwardKey(0x7B, kAltRelease);
    lib.GnGetLogMode(&mode);
    EXPECT_EQ(mode, 8);
    axHostForwardKey(0x7A, kAltRelease);
    axHostForwardKey(0x7B, kAltRelease);
    lib.GnGetLogMode(&mode);
    EXPECT_EQ(mode, 0);
    axHostSetBeepHook(nullptr, nullptr);
    EXPECT_EQ(beeps, (std::vector<std::pair<unsigned, unsigned>>{
                         {10000, 50}, {5000, 10}, {3000, 50}, {1000, 50}, {5000, 10}, {300, 50}}));
}

// Instantiates every GeneralFamily test once per entry of devtest::kBuilds, named by
// devtest::PrintBuild.
INSTANTIATE_TEST_SUITE_P(Builds, GeneralFamily, ::testing::ValuesIn(devtest::kBuilds), devtest::PrintBuild);

} // namespace
