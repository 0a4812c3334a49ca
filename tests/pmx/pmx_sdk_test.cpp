/*
 * Tests the simulated motion SDK as a shared library. Each test opens it fresh with dlopen and
 * binds its exports into PmxApi. It loads the device, then moves the simulator's virtual clock in
 * explicit steps with pmxsimAdvance rather than waiting in real time. The pmxsim* calls reach past
 * the SDK to inject alarms, limits, inputs, latches, interrupts and failures, and to read the call
 * journal. Covered are the exported names, argument refusals and error texts, motion and I/O bits,
 * homing (directly and through the shared simtest tables), interpolation and lists, the debug log
 * file, interrupt handlers on the SDK's own thread, and concurrent callers. Environment settings
 * take effect only if set before the device is loaded, so tests that change them unload and load
 * again.
 */
#include "../sim/HomeCases.h"
#include "../sim/MapSpeedCases.h"
#include "PmxApi.h"
#include "TempDirs.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using pmxtest::PmxApi;

// The code that every call checked in CallsBeforeDeviceLoadFail returns before GnDeviceLoad has
// succeeded; DlogSetup returns it too.
constexpr int kNotLoaded = -1099;
// Returned for a null output or list pointer by several calls, though not all: StGetPosition and
// StReadMotionState give their own codes for a null output.
constexpr int kNullPointer = -1399;

// The SDK loaded fresh for each test on a virtual clock, its device loaded
// and axis 0 and 1 servos on.
class PmxSdkTest : public ::testing::Test {
 protected:
  // The simulator is reset and put on its virtual clock before the library is opened. The
  // axis-count variable is cleared so a value left by an earlier test cannot change the axis
  // count.
  void SetUp() override {
    pmxsimReset();
    pmxsimUseVirtualClock(0);
    unsetenv("AXIORA_SIM_PCI_AXES");
    load();
  }
  // The library is closed before the simulator is reset, and the axis-count variable is cleared
  // again for the next test.
  void TearDown() override {
    unload();
    unsetenv("AXIORA_SIM_PCI_AXES");
    pmxsimReset();
  }

  void load() {
    // RTLD_NOW resolves every symbol at open, so an unresolved one fails here rather than at a
    // later call. RTLD_LOCAL keeps the SDK's symbols out of the global namespace.
    handle_ = dlopen(pmxtest::sdkPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << dlerror();
    // A fatal assertion in a void helper returns only from the helper, so callers that must stop
    // check HasFatalFailure or wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(api.bind(handle_), 0);
  }
  void unload() {
    // Guarded and reset to null so a test may unload, and TearDown may then unload again without
    // closing the handle twice.
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
  }
  void loadDevice() {
    int n = 0;
    // The simulation reports exactly one device; the count is written through the pointer.
    ASSERT_EQ(api.GnDeviceLoad(0, &n), 0);
    ASSERT_EQ(n, 1);
  }
  // The SDK loaded again with its end limits at -travel and +travel, the
  // device loaded and axis 0's servo on.
  void reloadWithTravel(const char* travel) {
    unload();
    // The travel setting is set just for this load, then removed after loadDevice, so later loads
    // in the same test get the default end limits.
    setenv("AXIORA_SIM_TRAVEL", travel, 1);
    load();
    loadDevice();  // reads the travel
    unsetenv("AXIORA_SIM_TRAVEL");
    // Needed because the ASSERTs inside load and loadDevice return only from those helpers.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
  }
  int state(int axis) {
    // The -1 sentinel makes a failed read visible. EXPECT is used because gtest's fatal assertions
    // cannot be used in a function that returns a value.
    int s = -1;
    EXPECT_EQ(api.StReadMotionState(axis, &s), 0);
    return s;
  }
  double position(int axis) {
    double p = -1;
    EXPECT_EQ(api.StGetPosition(axis, 0, &p), 0);
    return p;
  }
  // Advances the virtual clock in steps until the axis is done.
  void runUntilDone(int axis, std::set<int>* states = nullptr) {
    // Bounded at 10000 steps of 0.01 s, which is 100 s of virtual time, so a move that never ends
    // fails the test instead of hanging it.
    for (int i = 0; i < 10000; ++i) {
      int done = 0;
      ASSERT_EQ(api.SxIsDone(axis, &done), 0);
      if (done) return;
      // States are sampled only while the axis is still busy, before each step of the clock, so
      // the final idle state is never added here.
      if (states) states->insert(state(axis));
      pmxsimAdvance(0.01);
    }
    FAIL() << "axis " << axis << " never stopped";
  }
  // The home tables' setting: the page's home speeds, the initial speed, the end limits.
  void setUpHomeTables() {
    // ASSERT_NO_FATAL_FAILURE carries a failed reload out of this helper. The caller then wraps
    // this helper in the same way.
    ASSERT_NO_FATAL_FAILURE(reloadWithTravel(simtest::kHomeTravel));
    const simtest::HomeSpeeds& s = simtest::kPageHomeSpeeds;
    ASSERT_EQ(api.HomeSetSpeedPattern(0, s.mode, s.vel, s.acc, s.dec, s.rev), 0);
    ASSERT_EQ(api.SxOptSetIniSpeed(0, simtest::kHomeIniSpeed), 0);
  }
  PmxApi api;
  void* handle_ = nullptr;
};

TEST_F(PmxSdkTest, ExportsExactlyTheTableNames) {
  // Runs nm on the library and collects every defined dynamic symbol. An extra export or a missing
  // one then makes the set comparison at the end fail.
  const std::string cmd = "nm -D --defined-only " + pmxtest::sdkPath();
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[400];
    // The field widths stay one below each buffer's size, so sscanf cannot overrun them. Lines
    // that do not split into three fields are skipped.
    if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3) exported.insert(name);
  }
  pclose(p);
  std::set<std::string> table(std::begin(pmxsdk::kFunctionNames), std::end(pmxsdk::kFunctionNames));
  EXPECT_EQ(exported, table);
}

TEST_F(PmxSdkTest, AxisCountFollowsTheSetting) {
  struct Case {
    const char* env;
    int axes;
  };
  // Unset gives 8 axes; 1, 16 and 64 are taken as given; 0, 65, a non-number and an empty value
  // all fall back to 8.
  const Case cases[] = {{nullptr, 8}, {"16", 16}, {"64", 64}, {"1", 1}, {"0", 8}, {"65", 8}, {"x", 8}, {"", 8}};
  for (const auto& c : cases) {
    // Each case reopens the library and reloads the device, so the variable is read afresh.
    unload();
    if (c.env)
      setenv("AXIORA_SIM_PCI_AXES", c.env, 1);
    else
      unsetenv("AXIORA_SIM_PCI_AXES");
    load();
    loadDevice();
    int a = -1;
    EXPECT_EQ(api.AdvGetNumAvailAxes(&a), 0);
    EXPECT_EQ(a, c.axes) << (c.env ? c.env : "unset");
  }
}

TEST_F(PmxSdkTest, CallsBeforeDeviceLoadFail) {
  int v = 7;
  double d = 7;
  // No device is loaded, so each call must fail with kNotLoaded. The outputs of v and d must keep
  // their 7s.
  EXPECT_EQ(api.AdvGetNumAvailAxes(&v), kNotLoaded);
  EXPECT_EQ(api.SxMoveStart(0, 10), kNotLoaded);
  EXPECT_EQ(api.StGetPosition(0, 0, &d), kNotLoaded);
  EXPECT_EQ(api.CfgGetFilter(0, &v), kNotLoaded);  // generic member
  EXPECT_EQ(api.MstAll_AutoStop(), kNotLoaded);
  EXPECT_EQ(api.GnDeviceUnload(), kNotLoaded);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(d, 7);
  // GnDeviceIsLoaded is the one call that works before the load; it reports 0.
  EXPECT_EQ(api.GnDeviceIsLoaded(&v), 0);
  EXPECT_EQ(v, 0);
}

TEST_F(PmxSdkTest, BadArgumentsGiveErrorCodesAndWriteNothing) {
  loadDevice();
  int v = 5;
  double d = 5;
  struct Case {
    const char* what;
    int result;
    int expected;
  };
  // Axis 9 lies past the 8 default axes, so the list call fails on its second entry with the axis
  // code.
  const int axes[] = {0, 9};
  // Every call runs once, in order, while the array is built. Only the stored results are compared
  // in the loop below.
  const Case cases[] = {
      {"null count", api.GnDeviceLoad(0, nullptr), kNullPointer},
      {"axis 8 of 8", api.SxMoveStart(8, 1), -1199},
      {"axis -1", api.StGetPosition(-1, 0, &d), -1199},
      {"null position", api.StGetPosition(0, 0, nullptr), -1300},
      {"null state", api.StReadMotionState(2, nullptr), -1302},
      {"generic axis", api.CfgGetFilter(8, &v), -1199},
      {"generic null", api.CfgGetFilter(0, nullptr), kNullPointer},
      {"list axis", api.MxMoveStart(2, axes, nullptr), -1199},
      {"null list", api.MxMoveStart(1, nullptr, &d), kNullPointer},
      {"map not set up", api.IxLineStart(0, &d), -1499},
      {"map index", api.IxIsDone(16, &v), -1499},
      {"list not set up", api.LmBeginList(0), -1599},
      {"list index", api.LmStartMotion(8), -1599},
      {"channel range", api.DoGetMulti(124, 8, &v), -1299},
      {"unit 0", api.CfgSetUnitDist(0, 0.0), -1200},
      {"text size 0", api.ErrGetString(0, reinterpret_cast<char*>(&v), 0), -2199},
      {"user table", api.UtlReadUserTable(250, 10, &v), -1299},
      {"EZ count past what the search counts", api.HomeSetConfig(0, 3, (1 << 20) + 1, 0, 0), -1200},
      {"position-clear mode 4", api.HomeSetPosClrMode(0, 4), -1200},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  // None of the refused calls wrote through v or d, though several of them were given those as
  // outputs.
  EXPECT_EQ(v, 5);
  EXPECT_EQ(d, 5);
  int mode = -1, ez = -1;
  double esc = -1, offset = -1;
  // The refused EZ count of (1 << 20) + 1 left the stored count at its 0. Exactly 1 << 20 is then
  // accepted, so that bound is inclusive.
  ASSERT_EQ(api.HomeGetConfig(0, &mode, &ez, &esc, &offset), 0);
  EXPECT_EQ(ez, 0);
  EXPECT_EQ(api.HomeSetConfig(0, 3, 1 << 20, 0, 0), 0);
}

TEST_F(PmxSdkTest, ErrorTexts) {
  loadDevice();
  char buf[260];
  // An unknown code still succeeds and yields the text "Unknown error".
  EXPECT_EQ(api.ErrGetString(-99999, buf, 260), 0);
  EXPECT_STREQ(buf, "Unknown error");
  EXPECT_EQ(api.ErrGetString(-1603, buf, 260), 0);
  EXPECT_STREQ(buf, "Servo off");
  // Worked example: -1603 parses to axis 3 and reason 16. -1099 and -99999 give -1 for the axis.
  EXPECT_EQ(api.ErrParseAxis(-1603), 3);
  EXPECT_EQ(api.ErrParseReason(-1603), 16);
  EXPECT_EQ(api.ErrParseAxis(-1099), -1);
  EXPECT_EQ(api.ErrParseAxis(-99999), -1);
  // Cut to the buffer, nothing past it.
  char small[8];
  std::memset(small, 'x', sizeof small);
  // A size of 4 leaves room for three characters and the terminator, so "Unk" is written and
  // small[4] keeps its 'x'.
  EXPECT_EQ(api.ErrGetString(-99999, small, 4), 0);
  EXPECT_STREQ(small, "Unk");
  EXPECT_EQ(small[4], 'x');
  // The last failure is kept.
  EXPECT_EQ(api.SxMoveStart(3, 10), -1603);
  int last = 0;
  EXPECT_EQ(api.ErrGetLastCode(&last), 0);
  EXPECT_EQ(last, -1603);
}

TEST_F(PmxSdkTest, MoveShowsMotionStatesThenStops) {
  loadDevice();
  ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
  ASSERT_EQ(api.SxMoveStart(0, 1000), 0);
  std::set<int> seen;
  runUntilDone(0, &seen);
  // State 0 is removed so only the states seen during motion are checked against 11, 12 and 13.
  seen.erase(0);
  EXPECT_FALSE(seen.empty());
  for (int s : seen) EXPECT_TRUE(s == 11 || s == 12 || s == 13) << s;
  EXPECT_EQ(state(0), 0);
  EXPECT_DOUBLE_EQ(position(0), 1000);
  int mio = 0;
  EXPECT_EQ(api.StReadMioStatuses(0, &mio), 0);
  // Bit 1 of the machine-I/O word is the alarm bit (see AlarmStopsAndShowsInStatus); it stays
  // clear after a normal move.
  EXPECT_EQ(mio & 2, 0);
}

TEST_F(PmxSdkTest, UnitFactorsScaleMoves) {
  loadDevice();
  ASSERT_EQ(api.GnSetServoOn(1, 1), 0);
  // With a unit distance of 10, positions are in units of 10 counts. The move to 25.5 therefore
  // ends at count 255, while position and target still read 25.5.
  ASSERT_EQ(api.CfgSetUnitDist(1, 10.0), 0);
  ASSERT_EQ(api.SxMoveToStart(1, 25.5), 0);
  runUntilDone(1);
  int count = 0;
  EXPECT_EQ(api.StGetCount(1, 0, &count), 0);
  EXPECT_EQ(count, 255);
  EXPECT_DOUBLE_EQ(position(1), 25.5);
  double target = 0;
  EXPECT_EQ(api.SxGetTargetPos(1, &target), 0);
  EXPECT_DOUBLE_EQ(target, 25.5);
}

TEST_F(PmxSdkTest, AlarmStopsAndShowsInStatus) {
  loadDevice();
  ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
  // Raising the alarm sets bit 1 (value 2) in the machine-I/O word, and a move start is refused
  // with -1700. GnSetAlarmRes clears the bit again.
  ASSERT_EQ(pmxsimSetAlarm(0, 1), 0);
  int mio = 0;
  EXPECT_EQ(api.StReadMioStatuses(0, &mio), 0);
  EXPECT_EQ(mio & 2, 2);
  EXPECT_EQ(api.SxMoveStart(0, 10), -1700);
  EXPECT_EQ(api.GnSetAlarmRes(0, 1), 0);
  EXPECT_EQ(api.StReadMioStatuses(0, &mio), 0);
  EXPECT_EQ(mio & 2, 0);
}

TEST_F(PmxSdkTest, StoredSettingsComeBack) {
  loadDevice();
  int v = 0, w = 0;
  double d = 0;
  EXPECT_EQ(api.CfgSetFilter(2, 1), 0);
  EXPECT_EQ(api.CfgGetFilter(2, &v), 0);
  EXPECT_EQ(v, 1);
  // Axis 3 was never set, so it reads the default 0: each axis keeps its own filter setting.
  EXPECT_EQ(api.CfgGetFilter(3, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(api.CfgSetRingCntr(1, 2, 1, 4096.5), 0);
  EXPECT_EQ(api.CfgGetRingCntr(1, 2, &v, &d), 0);
  EXPECT_EQ(v, 1);
  // The ring counter's double value keeps its fraction.
  EXPECT_DOUBLE_EQ(d, 4096.5);
  EXPECT_EQ(api.CfgSetActSpdCheck(1, 50), 0);
  // The actual-speed check takes no axis; the two values come back as set.
  EXPECT_EQ(api.CfgGetActSpdCheck(&v, &w), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(w, 50);
  EXPECT_EQ(api.CfgSetSpeedPattern(0, 2, 500, 2000, 3000), 0);
  int mode = 0;
  double work = 0, acc = 0, dec = 0;
  EXPECT_EQ(api.CfgGetSpeedPattern(0, &mode, &work, &acc, &dec), 0);
  EXPECT_EQ(mode, 2);
  EXPECT_DOUBLE_EQ(work, 500);
  EXPECT_DOUBLE_EQ(dec, 3000);
}

TEST_F(PmxSdkTest, DigitalOutputsLoopBackToInputs) {
  loadDevice();
  int v = 0;
  EXPECT_EQ(api.DoPutOne(3, 1), 0);
  EXPECT_EQ(api.DiGetOne(3, &v), 0);
  EXPECT_EQ(v, 1);
  // Bit i of the value is channel start + i. The four bits 0b1010 at start 8 switch on channels 9
  // and 11.
  EXPECT_EQ(api.DoPutMulti(8, 4, 0b1010), 0);
  EXPECT_EQ(api.DiGetMulti(8, 4, &v), 0);
  EXPECT_EQ(v, 0b1010);
  // Channels 0 to 3 read 0b1000: only channel 3, set by DoPutOne above, is on.
  EXPECT_EQ(api.DoGetMulti(0, 4, &v), 0);
  EXPECT_EQ(v, 0b1000);
  EXPECT_EQ(api.DoPulseOne(5, 1, 100, 0), 0);
  EXPECT_EQ(api.DoGetOne(5, &v), 0);
  EXPECT_EQ(v, 1);
  // After 0.2 s of virtual time the pulse started on channel 5 has ended, and the output reads 0.
  pmxsimAdvance(0.2);
  EXPECT_EQ(api.DoGetOne(5, &v), 0);
  EXPECT_EQ(v, 0);
}

TEST_F(PmxSdkTest, ForcedInputsAndChannelsUpTo127) {
  int v = 0;
  EXPECT_EQ(pmxsimForceInput(3, 1), -1);  // no device loaded
  loadDevice();
  // Channels 93 and 95 are switched on, and with no forcing the inputs echo the outputs.
  EXPECT_EQ(api.DoPutMulti(93, 3, 0b101), 0);
  EXPECT_EQ(api.DiGetMulti(93, 3, &v), 0);
  EXPECT_EQ(v, 0b101);
  EXPECT_EQ(pmxsimForceInput(94, 1), 0);
  EXPECT_EQ(pmxsimForceInput(93, 0), 0);
  EXPECT_EQ(api.DiGetMulti(93, 3, &v), 0);
  // Forcing 94 on and 93 off overrides the loopback: the inputs read 0b110 while the outputs keep
  // 0b101.
  EXPECT_EQ(v, 0b110);
  EXPECT_EQ(api.DoGetMulti(93, 3, &v), 0);  // the outputs stay as written
  EXPECT_EQ(v, 0b101);
  // A value of -1 releases the force, so input 93 follows its output again and reads 1.
  EXPECT_EQ(pmxsimForceInput(93, -1), 0);
  EXPECT_EQ(api.DiGetOne(93, &v), 0);
  EXPECT_EQ(v, 1);
  // Channel 127 is the last. 128 is refused by the SDK with -1299 and by the simulator with -1; a
  // force value of 2 is refused too.
  EXPECT_EQ(api.DoPutOne(127, 1), 0);
  EXPECT_EQ(api.DoPutOne(128, 1), -1299);
  EXPECT_EQ(pmxsimForceInput(128, 1), -1);
  EXPECT_EQ(pmxsimForceInput(5, 2), -1);
}

TEST_F(PmxSdkTest, RaisedInterruptsStayInsideTheMask) {
  EXPECT_EQ(pmxsimRaiseInterrupt(0, 1, 0), -1);  // no device loaded
  loadDevice();
  // Axis 8 lies outside the 8 axes, so the simulator refuses it.
  EXPECT_EQ(pmxsimRaiseInterrupt(8, 1, 0), -1);
  EXPECT_EQ(api.IntSetMask(1, 0b10011), 0);
  // Every event bit is raised on axis 1, but only the masked ones are kept. The flag word has bit
  // 1 set for axis 1, the event status reads exactly the mask 0b10011, and the error status keeps
  // -1700.
  EXPECT_EQ(pmxsimRaiseInterrupt(1, 0x7FFFF, -1700), 0);
  unsigned low = 0, high = 0;
  EXPECT_EQ(api.IntReadFlag(&low, &high), 0);
  EXPECT_EQ(low, 0b10u);
  int status = 0;
  EXPECT_EQ(api.IntReadErrorStatus(1, &status), 0);
  EXPECT_EQ(status, -1700);
  EXPECT_EQ(api.IntReadEventStatus(1, &status), 0);
  EXPECT_EQ(status, 0b10011);
  // Axis 2 has no mask set, so raising on it sets no flag, and the flag read shows none of the
  // earlier bits either.
  EXPECT_EQ(pmxsimRaiseInterrupt(2, 1, 0), 0);  // outside the mask: nothing raised
  EXPECT_EQ(api.IntReadFlag(&low, &high), 0);
  EXPECT_EQ(low, 0u);
}

// Off until a test turns it on; then bounded, keeping the newest lines.
TEST_F(PmxSdkTest, JournalIsOffByDefaultAndKeepsTheNewestLines) {
  loadDevice();
  int mio = 0;
  // With the journal off, 100000 calls leave it empty.
  for (int i = 0; i < 100000; ++i) api.StReadMioStatuses(i % 8, &mio);
  EXPECT_EQ(pmxsimJournalCount(), 0);
  pmxsimJournalEnable(1);
  for (int i = 0; i < 150000; ++i) api.StReadMioStatuses(i, &mio);
  ASSERT_EQ(pmxsimJournalCount(), 100000);
  EXPECT_EQ(pmxsimJournalDropped(), 50000);
  char line[128];
  pmxsimJournalLine(0, line, sizeof line);
  EXPECT_STREQ(line, "pmxStReadMioStatuses(50000,ptr)");
  pmxsimJournalLine(99999, line, sizeof line);
  EXPECT_STREQ(line, "pmxStReadMioStatuses(149999,ptr)");
  // Clearing also resets the dropped count.
  pmxsimJournalClear();
  EXPECT_EQ(pmxsimJournalDropped(), 0);
}

// ---- Debug log --------------------------------------------------------------------

std::vector<std::string> lines(const std::filesystem::path& file) {
  // A missing or unreadable file yields an empty vector, because the failed stream ends the loop
  // at once.
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

int countWith(const std::vector<std::string>& ls, const std::string& text) {
  int n = 0;
  // The bool result adds 0 or 1, counting lines that contain text anywhere.
  for (const auto& l : ls) n += l.find(text) != std::string::npos;
  return n;
}

// Level 1 only failed calls, 2 also commands, 3 also queries, 4 also the
// status polls; switching it off ends the file.
TEST_F(PmxSdkTest, DebugLogWritesTheCallsOfItsLevel) {
  axtest::TempDirs dirs;
  loadDevice();
  // The folder is made first, since a log path whose folder is missing is refused (see
  // DebugLogPathsCommentsAndRefusals).
  std::filesystem::create_directories(dirs.data() / "Debug Center");
  const char* calls[4] = {"pmxSxMoveStart(99,1) = -1199", "pmxGnSetServoOn(0,1) = 0",
                          "pmxCfgGetUnitDist(0,ptr) = 0", "pmxStGetPosition(0,0,ptr) = 0"};
  for (int level = 1; level <= 4; ++level) {
    SCOPED_TRACE(level);
    // The path is given with a backslash and relative, and it lands under the data directory as
    // "Debug Center/LevelN.txt".
    const std::string given = "Debug Center\\Level" + std::to_string(level) + ".txt";
    ASSERT_EQ(api.DlogSetup(level, given.c_str()), 0);
    int got = 0;
    EXPECT_EQ(api.DlogGetCurLevel(&got), 0);
    EXPECT_EQ(got, level);
    char path[260] = {};
    EXPECT_EQ(api.DlogGetCurFilePath(path), 0);
    EXPECT_EQ(std::string(path), given);  // kept as given
    double d = 0;
    // Two rounds make each logged call appear exactly twice, so 2 is expected for a call at or
    // below the level and 0 above it.
    for (int round = 0; round < 2; ++round) {
      api.SxMoveStart(99, 1);
      api.GnSetServoOn(0, 1);
      api.CfgGetUnitDist(0, &d);
      api.StGetPosition(0, 0, &d);
    }
    // Disabling closes the file, so the failed call made after it is not in the file even at level
    // 1.
    ASSERT_EQ(api.DlogSetup(0, "Disable"), 0);
    api.SxMoveStart(99, 1);
    const auto ls = lines(dirs.data() / "Debug Center" / ("Level" + std::to_string(level) + ".txt"));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(countWith(ls, calls[k]), k < level ? 2 : 0) << calls[k];
    // Besides: the setup itself from level 2, the two reads of it above from level 3.
    EXPECT_EQ(ls.size(), static_cast<std::size_t>(2 * level + (level >= 2 ? 1 : 0) + (level >= 3 ? 2 : 0)));
  }
}

TEST_F(PmxSdkTest, DebugLogPathsCommentsAndRefusals) {
  axtest::TempDirs dirs;
  char path[260] = {};
  // Before a device is loaded, the log cannot be set up.
  EXPECT_EQ(api.DlogSetup(1, "x.txt"), kNotLoaded);
  loadDevice();
  // Three path forms: a Windows-style absolute path keeps only its file name under the data
  // directory; a relative name goes under the data directory; a real absolute path is used as it
  // stands.
  const std::string absolute = (dirs.root() / "absolute.txt").string();
  const struct {
    std::string given;
    std::filesystem::path file;
  } cases[] = {
      {"C:\\Program Files\\Tool\\Drive.txt", dirs.data() / "Drive.txt"},
      {"relative.txt", dirs.data() / "relative.txt"},
      {absolute, absolute},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    ASSERT_EQ(api.DlogSetup(2, c.given.c_str()), 0);
    // The comment's newline becomes a space, and the line is written after "; ".
    ASSERT_EQ(api.DlogAddComment("homing\nnext"), 0);
    ASSERT_EQ(api.GnSetServoOn(1, 1), 0);
    const auto ls = lines(c.file);
    // Level 2 logs the setup call itself, then the comment, then the servo command, as three lines
    // in that order.
    ASSERT_EQ(ls.size(), 3u);
    EXPECT_NE(ls[0].find("pmxDlogSetup(2,\"" + c.given + "\") = 0"), std::string::npos) << ls[0];
    EXPECT_NE(ls[1].find("; homing next"), std::string::npos);
    EXPECT_NE(ls[2].find("pmxGnSetServoOn(1,1) = 0"), std::string::npos);
  }
  // A file that cannot be made changes nothing: the last log goes on.
  EXPECT_EQ(api.DlogSetup(3, "missing folder/x.txt"), -2399);
  EXPECT_EQ(api.DlogSetup(5, "x.txt"), -1299);
  EXPECT_EQ(api.DlogSetup(1, nullptr), kNullPointer);
  EXPECT_EQ(api.DlogGetCurFilePath(path), 0);
  EXPECT_EQ(std::string(path), absolute);
  ASSERT_EQ(api.GnSetServoOn(1, 0), 0);
  const auto ls = lines(absolute);
  // Worked count: 3 lines from the last case, 3 refusals (failed calls, logged at level 2) and the
  // servo-off command make 7.
  ASSERT_EQ(ls.size(), 7u);  // the refusals are failed calls
  EXPECT_NE(ls[3].find("pmxDlogSetup(3,\"missing folder/x.txt\") = -2399"), std::string::npos) << ls[3];
  EXPECT_NE(ls[6].find("pmxGnSetServoOn(1,0) = 0"), std::string::npos);
  // The missing folder is not created by the refused setup.
  EXPECT_FALSE(std::filesystem::exists(dirs.data() / "missing folder"));
  ASSERT_EQ(api.DlogSetup(0, "Disable"), 0);
}

// At its size limit the file moves aside to "<file>.1" and a new one starts.
TEST_F(PmxSdkTest, DebugLogStaysBounded) {
  axtest::TempDirs dirs;
  loadDevice();
  const auto file = dirs.data() / "DebugLog.txt";
  const auto aside = dirs.data() / "DebugLog.txt.1";
  // 4 MiB: the file is pre-filled 10 bytes short of it, so the first logged line carries it over
  // the limit.
  constexpr std::uintmax_t kLimit = 4u << 20;
  for (int round = 0; round < 2; ++round) {
    { std::ofstream(file, std::ios::trunc) << std::string(kLimit - 10, 'x'); }
    ASSERT_EQ(api.DlogSetup(2, file.c_str()), 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
    // The setup's line went into the file moved aside, so the new file holds just the three servo
    // commands.
    EXPECT_EQ(lines(file).size(), 3u);
    EXPECT_GE(std::filesystem::file_size(aside), kLimit);
    EXPECT_LT(std::filesystem::file_size(aside), kLimit + 200);
    ASSERT_EQ(api.DlogSetup(0, "Disable"), 0);
  }
}

TEST_F(PmxSdkTest, JournalAndInjectedFaults) {
  loadDevice();
  pmxsimJournalEnable(1);
  // Axis 0's servo is off, so the start fails with -1600. It is journalled anyway, without its
  // result.
  EXPECT_EQ(api.SxMoveStart(0, 1000), -1600);
  char line[128];
  ASSERT_EQ(pmxsimJournalCount(), 1);
  pmxsimJournalLine(0, line, sizeof line);
  EXPECT_STREQ(line, "pmxSxMoveStart(0,1000)");
  // The injected code is returned once. The next call gets the real refusal for a list never set
  // up, and both calls are journalled.
  pmxsimFailNext("pmxLmStartMotion", -4321);
  EXPECT_EQ(api.LmStartMotion(0), -4321);
  EXPECT_EQ(api.LmStartMotion(0), -1599);
  EXPECT_EQ(pmxsimJournalCountOf("pmxLmStartMotion("), 2);
}

// Lists print their entries (counted by the call or by its map's axes), texts
// as text; output pointers stay "ptr", null pointers "null".
TEST_F(PmxSdkTest, JournalShowsListsAndTexts) {
  loadDevice();
  pmxsimJournalEnable(1);
  const int axes[] = {0, 1};
  const double dist[] = {100.0, 200.0};
  const int dirs[] = {0, 1};
  std::vector<int> table(100);
  for (int i = 0; i < 100; ++i) table[static_cast<std::size_t>(i)] = i;
  const std::string longName = std::string(200, 'a') + ".log";
  int done = 0;
  // The mask 0x6 maps axes 1 and 2, so map 2's line call prints two entries. The journal is
  // cleared afterwards so the map call is not counted.
  ASSERT_EQ(api.IxMapAxes(2, 0x6, 0), 0);
  pmxsimJournalClear();
  api.MxMove(2, axes, dist, 1);
  api.DlogSetup(1, "sim.log");
  api.MxVMoveStart(2, axes, dirs);
  api.MxStopEmg(2, axes);
  api.MxIsDone(2, axes, &done);
  api.IxLineStart(2, dist);
  api.UtlWriteUserTable(0, 100, table.data());
  api.MxMove(2, nullptr, dist, 0);
  api.DlogSetup(1, longName.c_str());
  // A 100-entry table prints its first 64 values, then "...".
  std::string tableLine = "pmxUtlWriteUserTable(0,100,{0";
  for (int i = 1; i < 64; ++i) tableLine += "," + std::to_string(i);
  tableLine += ",...})";
  const std::vector<std::string> want = {
      "pmxMxMove(2,{0,1},{100,200},1)",
      "pmxDlogSetup(1,\"sim.log\")",
      "pmxMxVMoveStart(2,{0,1},{0,1})",
      "pmxMxStopEmg(2,{0,1})",
      "pmxMxIsDone(2,{0,1},ptr)",
      "pmxIxLineStart(2,{100,200})",
      tableLine,
      "pmxMxMove(2,null,{100,200},0)",
      "pmxDlogSetup(1,\"" + longName.substr(0, 128) + "\")",
  };
  ASSERT_EQ(pmxsimJournalCount(), static_cast<int>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    char line[1024];
    pmxsimJournalLine(static_cast<int>(i), line, sizeof line);
    EXPECT_EQ(std::string(line), want[i]);
  }
}

// The machine-I/O word uses the monitor's bit layout: INP 13 (never 7),
// ALM 1, -EL 3, DIR 5 while travelling towards minus.
TEST_F(PmxSdkTest, MachineIoBitsFollowTheMonitorsLayout) {
  loadDevice();
  ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
  ASSERT_EQ(api.SxMoveStart(0, 1234), 0);
  runUntilDone(0);
  int mio = 0;
  ASSERT_EQ(api.StReadMioStatuses(0, &mio), 0);
  // After the move ends, bits 13 and 0 are set and bit 7 is not. No bit above 17 is ever used.
  EXPECT_EQ(mio & (1 << 13), 1 << 13);
  EXPECT_EQ(mio & (1 << 7), 0);
  EXPECT_EQ(mio & 1, 1);
  EXPECT_EQ(mio & ~0x3FFFF, 0);
  // Direction 0 runs towards minus: while moving, bit 5 is set and bit 13 is clear.
  ASSERT_EQ(api.SxVMoveStart(0, 0), 0);
  pmxsimAdvance(0.05);
  ASSERT_EQ(api.StReadMioStatuses(0, &mio), 0);
  EXPECT_EQ(mio & (1 << 5), 1 << 5);
  EXPECT_EQ(mio & (1 << 13), 0);
  // The minus limit sets bit 3 and leaves bit 2 clear. The alarm then adds bit 1.
  ASSERT_EQ(pmxsimSetLimit(0, 0, 1), 0);
  pmxsimAdvance(0.01);
  ASSERT_EQ(api.StReadMioStatuses(0, &mio), 0);
  EXPECT_EQ(mio & (1 << 3), 1 << 3);
  EXPECT_EQ(mio & (1 << 2), 0);
  ASSERT_EQ(pmxsimSetAlarm(0, 1), 0);
  ASSERT_EQ(api.StReadMioStatuses(0, &mio), 0);
  EXPECT_EQ(mio & (1 << 1), 1 << 1);
  // A latch on axis 1 sets bits 11 and 9 on that axis.
  ASSERT_EQ(pmxsimLatch(1), 0);
  ASSERT_EQ(api.StReadMioStatuses(1, &mio), 0);
  EXPECT_EQ(mio & (1 << 11), 1 << 11);
  EXPECT_EQ(mio & (1 << 9), 1 << 9);  // at 0, on an index pulse
}

// Direction 0 runs towards minus, 1 towards plus, alone and per list entry.
TEST_F(PmxSdkTest, VelocityDirectionZeroIsMinusOneIsPlus) {
  loadDevice();
  for (int a = 0; a < 3; ++a) ASSERT_EQ(api.GnSetServoOn(a, 1), 0);
  for (int dir : {0, 1}) {
    SCOPED_TRACE(dir);
    for (int a = 0; a < 3; ++a) ASSERT_EQ(api.StSetPosition(a, 0, 100), 0);
    ASSERT_EQ(api.SxVMoveStart(0, dir), 0);
    const int axes[] = {1, 2};
    // Axis 2 runs opposite to the others, so each case checks both directions within one list.
    const int dirs[] = {dir, 1 - dir};
    ASSERT_EQ(api.MxVMoveStart(2, axes, dirs), 0);
    pmxsimAdvance(0.1);
    const double mid0 = position(0), mid1 = position(1), mid2 = position(2);
    pmxsimAdvance(0.1);
    // Only the change over the second 0.1 s is checked, so the direction is judged while the axes
    // are moving.
    EXPECT_EQ(position(0) > mid0, dir == 1);
    EXPECT_EQ(position(1) > mid1, dir == 1);
    EXPECT_EQ(position(2) > mid2, dir == 0);
    ASSERT_EQ(api.SxStop(0, 0, 0), 0);
    ASSERT_EQ(api.MxStop(2, axes, 0, 0), 0);
    for (int a = 0; a < 3; ++a) runUntilDone(a);
    EXPECT_EQ(position(0) > 100, dir == 1);
    EXPECT_EQ(position(0) < 100, dir == 0);
    EXPECT_EQ(position(1) > 100, dir == 1);
    EXPECT_EQ(position(2) > 100, dir == 0);
  }
}

// From +600 the origin lies towards minus: direction 0 finds it; direction 1
// meets the + end limit, stops there failed, and the blocking call returns.
TEST_F(PmxSdkTest, HomeSearchEndsAtTheOriginOrFailedAtTheEndLimit) {
  struct Case {
    const char* what;
    int direction;
    bool blocking;
  };
  const Case cases[] = {{"minus, blocking", 0, true},
                        {"minus, start and poll", 0, false},
                        {"plus, blocking", 1, true},
                        {"plus, start and poll", 1, false}};
  ASSERT_NO_FATAL_FAILURE(reloadWithTravel("3000"));
  ASSERT_EQ(api.HomeSetConfig(0, 0, 0, 0, 0), 0);
  // Both counters are cleared once the search ends, so a success leaves position 0.
  ASSERT_EQ(api.HomeSetPosClrMode(0, 1), 0);  // both cleared once it is over
  ASSERT_EQ(api.HomeSetSpeedPattern(0, 1, 20000, 200000, 200000, 2000), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Command (0) and feedback (1) counters both restart at 600 in each case, so every case
    // searches from the same place.
    ASSERT_EQ(api.StSetPosition(0, 0, 600), 0);
    ASSERT_EQ(api.StSetPosition(0, 1, 600), 0);
    if (c.blocking) {
      // The blocking search returns 0 even when the search fails; success is read separately
      // below.
      EXPECT_EQ(api.HomeMove(0, c.direction, 1), 0);
    } else {
      ASSERT_EQ(api.HomeMoveStart(0, c.direction), 0);
      int busy = 1;
      for (int i = 0; i < 10000 && busy; ++i) {
        pmxsimAdvance(0.01);
        ASSERT_EQ(api.HomeIsBusy(0, &busy), 0);
      }
      EXPECT_EQ(busy, 0);
    }
    int ok = -1, mio = 0;
    EXPECT_EQ(api.HomeGetSuccess(0, &ok), 0);
    ASSERT_EQ(api.StReadMioStatuses(0, &mio), 0);
    EXPECT_EQ(state(0), 0);
    if (c.direction == 0) {
      EXPECT_EQ(ok, 1);
      EXPECT_DOUBLE_EQ(position(0), 0);
      EXPECT_EQ(mio & (1 << 2), 0);
    } else {
      // The plus search fails: it stands at the +3000 limit with bit 2 set and reports success 0.
      EXPECT_EQ(ok, 0);
      EXPECT_DOUBLE_EQ(position(0), 3000);
      EXPECT_EQ(mio & (1 << 2), 1 << 2);
    }
  }
  // The group search takes each entry's direction the same way.
  ASSERT_EQ(api.GnSetServoOn(1, 1), 0);
  ASSERT_EQ(api.HomeSetConfig(1, 0, 0, 0, 0), 0);
  ASSERT_EQ(api.HomeSetPosClrMode(1, 1), 0);
  ASSERT_EQ(api.HomeSetSpeedPattern(1, 1, 20000, 200000, 200000, 2000), 0);
  for (int a = 0; a < 2; ++a) {
    ASSERT_EQ(api.StSetPosition(a, 0, 600), 0);
    ASSERT_EQ(api.StSetPosition(a, 1, 600), 0);
  }
  const int axes[] = {0, 1};
  const int dirs[] = {0, 1};
  // Axis 0 searches towards minus and succeeds at 0, while axis 1 searches towards plus and fails
  // at 3000.
  EXPECT_EQ(api.HomeMoveAll(2, axes, dirs, 1), 0);
  int ok0 = -1, ok1 = -1;
  EXPECT_EQ(api.HomeGetSuccess(0, &ok0), 0);
  EXPECT_EQ(api.HomeGetSuccess(1, &ok1), 0);
  EXPECT_EQ(ok0, 1);
  EXPECT_EQ(ok1, 0);
  EXPECT_DOUBLE_EQ(position(0), 0);
  EXPECT_DOUBLE_EQ(position(1), 3000);
}

// Every home mode of the board as its item text reads, searching towards minus from
// +2500: the origin is the window of +-2 pulses around 0, index pulses every 1000 pulses,
// the end limits at +-3000; EZ count 1 stops on the second index pulse met. The counters
// are not cleared, so the path stays readable; the feedback counter starts 77 pulses off.
TEST_F(PmxSdkTest, EveryHomeModeSearchesAsItsItemTextReads) {
  struct Leg {
    int dir;         // +1 or -1
    double maxSpeed;
  };
  struct Case {
    int mode;
    std::vector<int> legs;  // directions in order
    double from, to;        // where it ends
    bool slowBack;          // the last leg back at Vr, else at the search speed
    bool slowAtEnd;         // the search itself slowed down to Vini
    bool deviationCleared;
  };
  // Searching at 20000 the axis brakes over 500 pulses: it stands near -500 past the origin.
  const Case cases[] = {
      {0, {-1}, -520, -497, false, false, false},             // ORG ON > Stop
      {1, {-1, 1, -1}, 2, 2, true, false, false},              // > Back (Vr) > ORG OFF > Forward (Vr) > ORG ON
      {2, {-1}, -1000, -1000, false, true, false},            // > Slow down (Vini) > Stop on EZ count
      {3, {-1}, -1000, -1000, false, false, false},           // > Stop on EZ count
      {4, {-1, 1}, 1000, 1000, true, false, false},            // > Stop > Back (Vr) > Stop on EZ count
      {5, {-1, 1}, 1000, 1000, false, false, false},           // > Stop > Back (Vwork) > Stop on EZ count
      {6, {-1, 1}, -2999, -2999, true, false, false},          // EL ON > Stop > Back (Vr) > EL OFF > Stop
      {7, {-1, 1}, -1000, -1000, true, false, false},          // EL ON > Stop > Back (Vr) > Stop on EZ count
      {8, {-1, 1}, -1000, -1000, false, false, false},         // EL ON > Stop > Back (Vwork) > Stop on EZ count
      {9, {-1}, -520, -497, false, false, true},              // mode 0, then the deviation cleared
      {10, {-1}, -1000, -1000, false, false, true},           // mode 3
      {11, {-1, 1}, 1000, 1000, false, false, true},           // mode 5
      {12, {-1, 1}, -1000, -1000, false, false, true},         // mode 8
  };
  ASSERT_NO_FATAL_FAILURE(reloadWithTravel("3000"));
  ASSERT_EQ(api.HomeSetSpeedPattern(0, 1, 20000, 400000, 400000, 2000), 0);
  // Clear mode 3 clears nothing, so the end positions and the 77-pulse deviation stay readable.
  ASSERT_EQ(api.HomeSetPosClrMode(0, 3), 0);
  ASSERT_EQ(api.SxOptSetIniSpeed(0, 500), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    // The EZ count is 1, so the EZ-based modes stop on the second index pulse met. From +2500
    // towards minus that is -1000, or +1000 when the last leg runs back towards plus.
    ASSERT_EQ(api.HomeSetConfig(0, c.mode, 1, 0, 0), 0);
    int mode = -1, ez = -1;
    double esc = -1, offset = -1;
    ASSERT_EQ(api.HomeGetConfig(0, &mode, &ez, &esc, &offset), 0);
    EXPECT_EQ(mode, c.mode);
    ASSERT_EQ(api.StSetPosition(0, 0, 2500), 0);
    ASSERT_EQ(api.StSetPosition(0, 1, 2577), 0);
    ASSERT_EQ(api.HomeMoveStart(0, 0), 0);
    std::vector<Leg> legs;
    double last = 2500, lastSpeed = 0;
    int busy = 1;
    // 20000 steps of 1 ms give each search 20 s of virtual time.
    for (int i = 0; i < 20000 && busy; ++i) {
      pmxsimAdvance(0.001);
      const double at = position(0);
      double speed = 0;
      ASSERT_EQ(api.StGetSpeed(0, 0, &speed), 0);
      // A sample counts only when the position moved. A change of sign starts a new leg; lastSpeed
      // keeps the last nonzero speed, the one the axis had as it stopped.
      if (at != last) {
        const int dir = at > last ? 1 : -1;
        if (legs.empty() || legs.back().dir != dir) legs.push_back({dir, 0});
        legs.back().maxSpeed = std::max(legs.back().maxSpeed, std::fabs(speed));
        if (speed != 0) lastSpeed = std::fabs(speed);
      }
      last = at;
      ASSERT_EQ(api.HomeIsBusy(0, &busy), 0);
    }
    ASSERT_EQ(busy, 0);
    int ok = 0;
    EXPECT_EQ(api.HomeGetSuccess(0, &ok), 0);
    EXPECT_EQ(ok, 1);
    std::vector<int> dirs;
    for (const Leg& l : legs) dirs.push_back(l.dir);
    EXPECT_EQ(dirs, c.legs);
    EXPECT_GE(position(0), c.from);
    EXPECT_LE(position(0), c.to);
    ASSERT_FALSE(legs.empty());
    // The first leg reaches above 15000, showing that it ran at the work speed of 20000.
    EXPECT_GT(legs.front().maxSpeed, 15000);  // the search at Vwork
    if (legs.size() > 1) {
      if (c.slowBack) {
        // 2000 is the return speed set as the last value of the home speed pattern.
        EXPECT_LE(legs.back().maxSpeed, 2000);
      } else {
        EXPECT_GT(legs.back().maxSpeed, 4000);
      }
    }
    if (c.slowAtEnd) {
      // 500 is the initial speed set by SxOptSetIniSpeed above.
      EXPECT_NEAR(lastSpeed, 500, 1);
    }
    if (c.mode == 3 || c.mode == 10) {
      EXPECT_GT(lastSpeed, 15000);  // stopped at once on the pulse
    }
    double deviation = 0;
    ASSERT_EQ(api.StGetPosition(0, 1, &deviation), 0);
    deviation -= position(0);
    // Feedback minus command stays 77 unless the mode clears the deviation.
    EXPECT_EQ(deviation, c.deviationCleared ? 0 : 77);
  }
  // 13 and -1 are refused, so the modes run from 0 to 12.
  EXPECT_NE(api.HomeSetConfig(0, 13, 0, 0, 0), 0);
  EXPECT_NE(api.HomeSetConfig(0, -1, 0, 0, 0), 0);
}

// Every position-clear mode as its item text reads, on the searches of the test above
// (towards minus from +2500, the feedback counter 77 pulses ahead) with an offset of 100.
TEST_F(PmxSdkTest, EveryPositionClearModeSetsTheCountersAsItsItemTextReads) {
  struct Case {
    int homeMode, clearMode;
    double from, to;  // where the command counter ends
    double deviation; // feedback minus command at the end
  };
  const Case cases[] = {
      // 0: both cleared at the moment the sensor works; the offset counts from there.
      {3, 0, 100, 100, 0},    // the second EZ pulse, at -1000
      {1, 0, 100, 100, 0},    // ORG on again, at its edge
      {6, 0, 101, 101, 0},    // EL on at -3000, then backed off it by a pulse
      {0, 0, -420, -397, 0},  // ORG on at +2, then the brake (2 less than with nothing cleared)
      // 1: both cleared once it is over.
      {3, 1, 0, 0, 0},
      {6, 1, 0, 0, 0},
      // 2: the command takes the feedback's value once it is over.
      {3, 2, -823, -823, 0},
      {10, 2, -900, -900, 0},  // the feedback has caught up first
      // 3: nothing cleared.
      {3, 3, -900, -900, 77},
      {0, 3, -420, -397, 77},
  };
  ASSERT_NO_FATAL_FAILURE(reloadWithTravel("3000"));
  ASSERT_EQ(api.HomeSetSpeedPattern(0, 1, 20000, 400000, 400000, 2000), 0);
  double stopNoClear = 0, stopClearedOnOrigin = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("home mode " + std::to_string(c.homeMode) + ", position-clear mode " +
                 std::to_string(c.clearMode));
    // The last argument is the offset of 100 that every case applies.
    ASSERT_EQ(api.HomeSetConfig(0, c.homeMode, 1, 0, 100), 0);
    ASSERT_EQ(api.HomeSetPosClrMode(0, c.clearMode), 0);
    ASSERT_EQ(api.StSetPosition(0, 0, 2500), 0);
    ASSERT_EQ(api.StSetPosition(0, 1, 2577), 0);
    ASSERT_EQ(api.HomeMoveStart(0, 0), 0);
    int busy = 1;
    for (int i = 0; i < 20000 && busy; ++i) {
      pmxsimAdvance(0.001);
      ASSERT_EQ(api.HomeIsBusy(0, &busy), 0);
    }
    ASSERT_EQ(busy, 0);
    int ok = 0;
    EXPECT_EQ(api.HomeGetSuccess(0, &ok), 0);
    EXPECT_EQ(ok, 1);
    double fb = 0;
    ASSERT_EQ(api.StGetPosition(0, 1, &fb), 0);
    EXPECT_GE(position(0), c.from);
    EXPECT_LE(position(0), c.to);
    EXPECT_EQ(fb - position(0), c.deviation);
    // Records where mode 0 stops with clear mode 0 and with clear mode 3, for the comparison after
    // the loop.
    if (c.homeMode == 0) (c.clearMode == 0 ? stopClearedOnOrigin : stopNoClear) = position(0);
  }
  // Clearing at the ORG edge at +2 shifts the final command position down by exactly those 2
  // pulses.
  EXPECT_EQ(stopClearedOnOrigin, stopNoClear - 2);
}

// Axis 0 as the shared home tables drive it.
class PciHomeAxis : public simtest::HomeAxis {
 public:
  // Adapts axis 0 to the shared simtest::HomeAxis. Each override is a single SDK or simulator call
  // on axis 0, so the shared checks drive this SDK the same way as the other devices.
  explicit PciHomeAxis(PmxApi& api) : api_(api) {}
  // Each step of the shared tables is one kHomeStep of the virtual clock.
  void step() override { pmxsimAdvance(simtest::kHomeStep); }
  bool searching() override {
    int busy = 0;
    EXPECT_EQ(api_.HomeIsBusy(0, &busy), 0);
    return busy != 0;
  }
  bool onIndex() override {
    int mio = 0;
    EXPECT_EQ(api_.StReadMioStatuses(0, &mio), 0);
    // Bit 9 of the machine-I/O word is read as the EZ index-pulse input.
    return (mio & (1 << 9)) != 0;  // EZ
  }

 private:
  int writeConfig(int mode, double escape, int offset, int) override {
    // The EZ count is always written as 0, and the last argument of the shared interface is
    // ignored.
    return api_.HomeSetConfig(0, mode, 0, escape, offset);
  }
  int writeClearItem(int item) override { return api_.HomeSetPosClrMode(0, item); }
  int writeUnitDistance(double unitDist) override { return api_.CfgSetUnitDist(0, unitDist); }
  int writeCounter(int target, double value) override { return api_.StSetPosition(0, target, value); }
  int startSearch(int dir) override { return api_.HomeMoveStart(0, dir); }
  int readCounter(int source, double* value) override { return api_.StGetPosition(0, source, value); }
  int readSuccess(int* ok) override { return api_.HomeGetSuccess(0, ok); }
  PmxApi& api_;
};

// The shared tables of home modes, position-clear items and escape distances, as every
// simulated device runs them.
TEST_F(PmxSdkTest, HomeModesFromEitherSideAsTheSharedTableReads) {
  // ASSERT_NO_FATAL_FAILURE stops the test if the reload or the speed setup failed inside the
  // helper.
  ASSERT_NO_FATAL_FAILURE(setUpHomeTables());
  PciHomeAxis axis(api);
  simtest::checkHomeModes(axis);
}

TEST_F(PmxSdkTest, PositionClearItemsAsTheSharedTableReads) {
  ASSERT_NO_FATAL_FAILURE(setUpHomeTables());
  PciHomeAxis axis(api);
  simtest::checkPosClearItems(axis);
}

TEST_F(PmxSdkTest, SearchStartingOnItsSensorLeavesItByTheEscapeDistanceFirst) {
  ASSERT_NO_FATAL_FAILURE(setUpHomeTables());
  PciHomeAxis axis(api);
  simtest::checkEscapes(axis);
}

TEST_F(PmxSdkTest, NegativeEscapeDistanceRefusedAsGivenWhateverTheUnitDistance) {
  ASSERT_NO_FATAL_FAILURE(setUpHomeTables());
  PciHomeAxis axis(api);
  // -1200 is the code this SDK must return for a negative escape distance.
  simtest::checkEscapeRefusals(axis, -1200);
}

// End-limit sensors at AXIORA_SIM_TRAVEL either side of 0, read at device load.
TEST_F(PmxSdkTest, EndLimitsAtTheTravelSetting) {
  struct Case {
    const char* value;
    double stopsAt;
  };
  // Only "5000" puts the limits at ±5000. The fractional, negative and empty values fall back, and
  // the full 10000 move then completes.
  const Case cases[] = {{"5000", 5000}, {"5000.5", 10000}, {"-1", 10000}, {"", 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    unload();
    setenv("AXIORA_SIM_TRAVEL", c.value, 1);
    load();
    loadDevice();
    unsetenv("AXIORA_SIM_TRAVEL");
    ASSERT_EQ(api.GnSetServoOn(3, 1), 0);
    // A fast pattern keeps the 10000-pulse move well inside runUntilDone's 100 s bound.
    ASSERT_EQ(api.CfgSetSpeedPattern(3, 1, 100000, 1000000, 1000000), 0);
    ASSERT_EQ(api.SxMoveStart(3, 10000), 0);
    runUntilDone(3);
    EXPECT_DOUBLE_EQ(position(3), c.stopsAt);
    int mio = 0;
    ASSERT_EQ(api.StReadMioStatuses(3, &mio), 0);
    // Bit 2 (+EL) is set only when the move stopped on the 5000 limit.
    EXPECT_EQ((mio & (1 << 2)) != 0, c.stopsAt == 5000);
  }
}

TEST_F(PmxSdkTest, InterpolatedLineAndList) {
  loadDevice();
  for (int a = 0; a < 3; ++a) ASSERT_EQ(api.GnSetServoOn(a, 1), 0);
  // Map 0 drives axes 0 and 1 (mask 0x3), so the line reaches 300 and 400 on them.
  ASSERT_EQ(api.IxMapAxes(0, 0x3, 0), 0);
  const double dist[] = {300, 400};
  ASSERT_EQ(api.IxLineStart(0, dist), 0);
  int done = 0;
  for (int i = 0; i < 1000 && !done; ++i) {
    pmxsimAdvance(0.01);
    ASSERT_EQ(api.IxIsDone(0, &done), 0);
  }
  EXPECT_EQ(done, 1);
  EXPECT_DOUBLE_EQ(position(0), 300);
  EXPECT_DOUBLE_EQ(position(1), 400);

  // A list runs its recorded moves one after the other, and its output.
  ASSERT_EQ(api.LmMapAxes(1, 0x4, 0), 0);
  ASSERT_EQ(api.LmBeginList(1), 0);
  // While the list is recording, these starts are only recorded: axis 2 stays at 0 until
  // LmStartMotion.
  ASSERT_EQ(api.SxMoveStart(2, 100), 0);
  ASSERT_EQ(api.SxMoveStart(2, 50), 0);
  ASSERT_EQ(api.LmDoPutOne(1, 7, 1, 0), 0);
  ASSERT_EQ(api.LmEndList(1), 0);
  EXPECT_DOUBLE_EQ(position(2), 0);
  ASSERT_EQ(api.LmStartMotion(1), 0);
  done = 0;
  for (int i = 0; i < 1000 && !done; ++i) {
    pmxsimAdvance(0.01);
    ASSERT_EQ(api.LmIsDone(1, &done), 0);
  }
  EXPECT_EQ(done, 1);
  // The recorded moves are relative and run one after the other: 100 + 50 = 150. The recorded
  // output then sets channel 7.
  EXPECT_DOUBLE_EQ(position(2), 150);
  int out = 0;
  EXPECT_EQ(api.DoGetOne(7, &out), 0);
  EXPECT_EQ(out, 1);
}

TEST_F(PmxSdkTest, MapSpeedModesOnALine) {
  loadDevice();
  const simtest::AxisSpeeds cfg[] = {simtest::kMasterSpeeds, simtest::kOtherSpeeds};
  for (int a = 0; a < 2; ++a) {
    ASSERT_EQ(api.GnSetServoOn(a, 1), 0);
    ASSERT_EQ(api.CfgSetSpeedPattern(a, 1, cfg[a].work, cfg[a].acc, cfg[a].dec), 0);
  }
  ASSERT_EQ(api.IxMapAxes(0, 0x3, 0), 0);
  for (const auto& c : simtest::kMapSpeedCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(api.CfgSetSpeedPattern(0, 1, c.master.work, c.master.acc, c.master.dec), 0);
    ASSERT_EQ(api.IxSetSpeedPattern(0, c.isVector, 1, c.vel, c.acc, c.dec), 0);
    const double dist[] = {c.dist0, c.dist1};
    ASSERT_EQ(api.IxLineStart(0, dist), 0);
    double peak[2] = {};
    int done = 0, ms = 0;
    for (; ms < 100000 && !done; ++ms) {
      pmxsimAdvance(0.001);
      for (int a = 0; a < 2; ++a) {
        double v = 0;
        ASSERT_EQ(api.StGetSpeed(a, 0, &v), 0);
        peak[a] = std::max(peak[a], v);
      }
      ASSERT_EQ(api.IxIsDone(0, &done), 0);
    }
    // The peak axis speeds must be within 1 % of the table's values, and the run time within 5 ms.
    EXPECT_NEAR(peak[0], c.peak0, c.peak0 * 0.01);
    EXPECT_NEAR(peak[1], c.peak1, c.peak1 * 0.01);
    EXPECT_NEAR(ms * 0.001, c.seconds, 0.005);
  }
  // An arc in master speed mode runs at the master's speed along its path.
  ASSERT_EQ(api.CfgSetSpeedPattern(0, 1, cfg[0].work, cfg[0].acc, cfg[0].dec), 0);
  // Master speed mode (0): the map's own speed of 50 is not used. The path speed, computed as the
  // hypotenuse of the two axis speeds, must come out near 5000 after 0.5 s.
  ASSERT_EQ(api.IxSetSpeedPattern(0, 0, 1, 50, 100, 100), 0);
  ASSERT_EQ(api.IxArcAStart(0, 1000, 0, 360), 0);
  pmxsimAdvance(0.5);
  double v[2] = {};
  for (int a = 0; a < 2; ++a) ASSERT_EQ(api.StGetSpeed(a, 0, &v[a]), 0);
  EXPECT_NEAR(std::hypot(v[0], v[1]), 5000, 5);
}

// A finished list is ended by its own run, holds a long file's rows, and
// its recorded calls act when their items run.
TEST_F(PmxSdkTest, ListsRunAgainHoldManyItemsAndActWhenTheirItemsRun) {
  loadDevice();
  for (int a = 0; a < 3; ++a) {
    ASSERT_EQ(api.GnSetServoOn(a, 1), 0);
    ASSERT_EQ(api.CfgSetSpeedPattern(a, 0, 100000, 1000000, 1000000), 0);
  }
  // Maps axes 0 to 2 to list 7, records what the lambda calls, then ends and starts the list. The
  // list is not waited for here.
  auto runList = [&](const std::function<void()>& record) {
    ASSERT_EQ(api.LmMapAxes(7, 0x7, 0), 0);
    ASSERT_EQ(api.LmBeginList(7), 0);
    record();
    ASSERT_EQ(api.LmEndList(7), 0);
    ASSERT_EQ(api.LmStartMotion(7), 0);
  };
  runList([&] { ASSERT_EQ(api.SxMoveStart(1, 500), 0); });
  for (int i = 0; i < 100; ++i) pmxsimAdvance(0.01);
  EXPECT_DOUBLE_EQ(position(1), 500);
  // Run again without a done query: recorded, moved only after the start.
  ASSERT_EQ(api.LmMapAxes(7, 0x7, 0), 0);
  ASSERT_EQ(api.LmBeginList(7), 0);
  ASSERT_EQ(api.SxMoveStart(1, 500), 0);
  pmxsimAdvance(0.5);
  EXPECT_DOUBLE_EQ(position(1), 500);
  ASSERT_EQ(api.LmEndList(7), 0);
  ASSERT_EQ(api.LmStartMotion(7), 0);
  for (int i = 0; i < 100; ++i) pmxsimAdvance(0.01);
  EXPECT_DOUBLE_EQ(position(1), 1000);

  runList([&] {
    // 600 recorded moves of 10 each end at 6000.
    for (int i = 0; i < 600; ++i) ASSERT_EQ(api.SxMoveStart(2, 10), 0);
  });
  int done = 0;
  for (int i = 0; i < 100000 && !done; ++i) {
    pmxsimAdvance(0.01);
    ASSERT_EQ(api.LmIsDone(7, &done), 0);
  }
  EXPECT_DOUBLE_EQ(position(2), 6000);

  // The map and the arc's centre are taken when their items run: the centre
  // lies 1000 beyond where the X axis stands after its move.
  runList([&] {
    ASSERT_EQ(api.SxMoveStart(0, 1000), 0);
    ASSERT_EQ(api.IxMapAxes(0, 0x3, 0), 0);
    ASSERT_EQ(api.IxArcAStart(0, 1000, 0, 180), 0);
  });
  done = 0;
  for (int i = 0; i < 100000 && !done; ++i) {
    pmxsimAdvance(0.01);
    ASSERT_EQ(api.LmIsDone(7, &done), 0);
  }
  EXPECT_NEAR(position(0), 3000, 1);
  EXPECT_NEAR(position(1), 1000, 1);
}

// A list takes 1024 calls, whatever records them, refuses the next one
// instead of growing without end, and still runs what it holds.
TEST_F(PmxSdkTest, AFullListRefusesTheNextCall) {
  loadDevice();
  ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
  ASSERT_EQ(api.LmMapAxes(7, 0x1, 0), 0);
  ASSERT_EQ(api.LmBeginList(7), 0);
  // 1023 moves plus one output fill the 1024 places.
  for (int i = 0; i < 1023; ++i) ASSERT_EQ(api.SxMoveStart(0, 1), 0);
  ASSERT_EQ(api.LmDoPutOne(7, 0, 1, 0), 0);
  EXPECT_EQ(api.SxMoveStart(0, 1), -1599);
  EXPECT_EQ(api.LmDoPutOne(7, 0, 1, 0), -1599);
  // Once the list is full, even a map call is refused with the list code.
  EXPECT_EQ(api.IxMapAxes(0, 0x1, 0), -1599);
  ASSERT_EQ(api.LmEndList(7), 0);
  EXPECT_EQ(api.LmStartMotion(7), 0);
}

// A helix runs at its own speed; recorded helices rise from where the last
// one ended; a stop of one of its axes ends the list.
TEST_F(PmxSdkTest, HelixSpeedListedHelicesAndAStopThatEndsTheList) {
  loadDevice();
  for (int a = 0; a < 4; ++a) ASSERT_EQ(api.GnSetServoOn(a, 1), 0);
  const int axes[] = {0, 1, 2};
  const double coords[] = {1000, 0, 100};
  auto runFor = [](double seconds) {
    for (int i = 0; i < int(seconds * 100); ++i) pmxsimAdvance(0.01);
  };
  // Map 0's own pattern is slow (1000/s: a circle takes over 6 s).
  ASSERT_EQ(api.IxxHelOnceSetSpeed(0, 0, 0, 100000, 0, 0), 0);
  ASSERT_EQ(api.IxxHelOnceStart(0, 3, axes, coords, 360, nullptr), 0);
  runFor(0.5);
  int done = 0;
  ASSERT_EQ(api.IxIsDone(0, &done), 0);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(position(2), 100, 1);
  EXPECT_NEAR(position(0), 0, 1);

  auto listOfThree = [&] {
    ASSERT_EQ(api.LmMapAxes(0, 0xF, 0), 0);
    ASSERT_EQ(api.LmBeginList(0), 0);
    // Three recorded helices each rise 100 from where the last one ended, so axis 2 goes from 100
    // to 400.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(api.IxxHelOnceStart(0, 3, axes, coords, 360, nullptr), 0);
    ASSERT_EQ(api.LmEndList(0), 0);
    ASSERT_EQ(api.LmStartMotion(0), 0);
  };
  listOfThree();
  runFor(1);
  ASSERT_EQ(api.LmIsDone(0, &done), 0);
  EXPECT_EQ(done, 1);
  EXPECT_NEAR(position(2), 400, 1);

  // At speed 1000, the three helices cannot finish in the second of running before the stop.
  ASSERT_EQ(api.IxxHelOnceSetSpeed(0, 0, 0, 1000, 0, 0), 0);
  listOfThree();
  runFor(1);
  // An emergency stop of axis 0, one of the helix axes, ends the whole list. Axis 2 stays below
  // 500, the height three more full helices would reach.
  ASSERT_EQ(api.SxStopEmg(0), 0);
  runFor(20);
  ASSERT_EQ(api.LmIsDone(0, &done), 0);
  EXPECT_EQ(done, 1);
  EXPECT_LT(position(2), 500);
}

TEST_F(PmxSdkTest, HomeSearchShowsHomingState) {
  loadDevice();
  ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
  ASSERT_EQ(api.StSetPosition(0, 0, 500), 0);
  ASSERT_EQ(api.StSetPosition(0, 1, 500), 0);
  ASSERT_EQ(api.HomeMoveStart(0, 0), 0);
  // The state reads 16 at once after the start, before any time has passed.
  EXPECT_EQ(state(0), 16);
  int busy = 1;
  for (int i = 0; i < 10000 && busy; ++i) {
    pmxsimAdvance(0.01);
    ASSERT_EQ(api.HomeIsBusy(0, &busy), 0);
  }
  EXPECT_EQ(busy, 0);
  int ok = 0;
  EXPECT_EQ(api.HomeGetSuccess(0, &ok), 0);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(state(0), 0);
}

TEST_F(PmxSdkTest, BlockingWaitEndsOnTheVirtualClock) {
  loadDevice();
  ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
  // The blocking move returns with the axis at 200, though the test itself never advances the
  // clock.
  EXPECT_EQ(api.SxMove(0, 200, 1), 0);
  EXPECT_DOUBLE_EQ(position(0), 200);
}

// ---- Interrupts ------------------------------------------------------------------

struct Calls {
  // The mutex guards every field, because the handler writes them on the SDK's thread while the
  // test reads them. The condition variable wakes a waiting test.
  std::mutex m;
  std::condition_variable cv;
  int count = 0;
  void* data = nullptr;
  std::thread::id thread;
};

// Counts each call and records the data pointer and the calling thread, notifying under the lock
// so a waiter cannot miss it.
void onInterrupt(void* data) {
  auto* c = static_cast<Calls*>(data);
  std::lock_guard lk(c->m);
  ++c->count;
  c->data = data;
  c->thread = std::this_thread::get_id();
  c->cv.notify_all();
}

class PmxInterruptTest : public PmxSdkTest {
 protected:
  void SetUp() override {
    PmxSdkTest::SetUp();
    loadDevice();
    ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
    // Only bit 0 of axis 0's event mask is set for these tests.
    ASSERT_EQ(api.IntSetMask(0, 1), 0);
  }
  void moveAndFinish() {
    ASSERT_EQ(api.SxMoveStart(0, 100), 0);
    runUntilDone(0);
  }
  bool waitForCalls(int n) {
    std::unique_lock lk(calls.m);
    // The handler runs on a real thread, so the wait is bounded in real time (10 s), not on the
    // virtual clock.
    return calls.cv.wait_for(lk, std::chrono::seconds(10), [&] { return calls.count >= n; });
  }
  int count() {
    std::lock_guard lk(calls.m);
    return calls.count;
  }
  // Both outlive the test body: the SDK thread may still be inside a handler
  // until TearDown unloads the library.
  Calls calls;
  Calls other;
};

TEST_F(PmxInterruptTest, MotionEndCallsTheHandlerOnTheSdkThread) {
  ASSERT_EQ(api.IntHandlerSetup(2, onInterrupt, 0x8001, &calls), 0);
  ASSERT_EQ(api.IntHandlerEnable(1), 0);
  moveAndFinish();
  ASSERT_TRUE(waitForCalls(1));
  {
    std::lock_guard lk(calls.m);
    // The handler receives the pointer given at setup, on a thread other than the test's.
    EXPECT_EQ(calls.data, &calls);
    EXPECT_NE(calls.thread, std::this_thread::get_id());
  }
  unsigned lo = 0, hi = 0;
  EXPECT_EQ(api.IntReadFlag(&lo, &hi), 0);
  // Bit 0 of the low flag word is axis 0.
  EXPECT_EQ(lo, 1u);
  int status = 0;
  EXPECT_EQ(api.IntReadEventStatus(0, &status), 0);
  EXPECT_EQ(status & 1, 1);
  // Reading the event status clears it: the second read returns 0.
  EXPECT_EQ(api.IntReadEventStatus(0, &status), 0);
  EXPECT_EQ(status, 0);
}

TEST_F(PmxInterruptTest, NoCallAfterDisable) {
  ASSERT_EQ(api.IntHandlerSetup(2, onInterrupt, 0x8001, &calls), 0);
  ASSERT_EQ(api.IntHandlerEnable(1), 0);
  moveAndFinish();
  ASSERT_TRUE(waitForCalls(1));
  ASSERT_EQ(api.IntHandlerEnable(0), 0);
  const int before = count();
  // After disabling, a second move ends without another handler call.
  moveAndFinish();
  EXPECT_EQ(count(), before);
}

TEST_F(PmxInterruptTest, NoCallWithANullHandler) {
  ASSERT_EQ(api.IntHandlerSetup(2, onInterrupt, 0x8001, &calls), 0);
  ASSERT_EQ(api.IntHandlerEnable(1), 0);
  // A null handler replaces the live one, so the first move's event calls nothing.
  ASSERT_EQ(api.IntHandlerSetup(2, nullptr, 0x8001, nullptr), 0);
  moveAndFinish();
  // A second, live handler proves the thread ran past the first event.
  ASSERT_EQ(api.IntHandlerSetup(2, onInterrupt, 0x8001, &other), 0);
  moveAndFinish();
  std::unique_lock lk(other.m);
  ASSERT_TRUE(other.cv.wait_for(lk, std::chrono::seconds(10), [&] { return other.count >= 1; }));
  EXPECT_EQ(count(), 0);
}

TEST_F(PmxInterruptTest, NoCallAfterTheLibraryIsUnloaded) {
  ASSERT_EQ(api.IntHandlerSetup(2, onInterrupt, 0x8001, &calls), 0);
  ASSERT_EQ(api.IntHandlerEnable(1), 0);
  ASSERT_EQ(api.SxMoveStart(0, 100), 0);
  // Unloading with a move still pending leaves no device, so the simulator refuses to advance and
  // no handler call can occur.
  unload();
  EXPECT_EQ(pmxsimAdvance(10.0), -1);
  EXPECT_EQ(count(), 0);
}

// The SDK's own motion: each 10 ms read of axis 0's event status as a
// group, in the monitor's table order (S successive start, A+/A- and D+/D-
// acceleration and deceleration start and end, N normal stop).
class PmxMotionEventTest : public PmxInterruptTest {
 protected:
  void record(double seconds) {
    // Adding 0.5 before truncating keeps values such as 1.5 × 100 from losing a step to rounding.
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
      pmxsimAdvance(0.01);
      int status = 0;
      ASSERT_EQ(api.IntReadEventStatus(0, &status), 0);
      // Reading clears the status, so each nonzero read holds only the events of that 10 ms step.
      if (status == 0) continue;
      std::string group;
      // Names within one read are joined by spaces in this fixed order, and reads are joined by
      // "|". For example, "S N|N" is one read with both bits 1 and 0, then one read with bit 0
      // alone.
      for (auto [bit, name] : {std::pair{1, "S"}, {4, "A+"}, {5, "A-"}, {6, "D+"}, {7, "D-"}, {0, "N"}}) {
        if (!(status & (1 << bit))) continue;
        group += group.empty() ? "" : " ";
        group += name;
      }
      ASSERT_FALSE(group.empty()) << status;  // nothing outside the table
      log_ += (log_.empty() ? "" : "|") + group;
    }
  }
  std::string log_;
};

TEST_F(PmxMotionEventTest, OwnMotionRaisesItsEventsInOrder) {
  struct Case {
    const char* name;
    int mask;
    std::function<void()> run;
    const char* events;
    int errorStatus;
  };
  // A pulser move that the drive stops: it ends as an error stop without an
  // event, and while the fault stands no pulser start is taken (the code a
  // move start gets) and fed pulses move nothing.
  const auto pulserFault = [this](const char* name, std::function<int()> fault, int code) {
    // The mask 0xF3 allows bits 0, 1 and 4 to 7, yet no event is expected; only the error status
    // must hold the fault's code.
    return Case{name, 0xF3,
                [this, fault, code] {
                  const double from = position(0);
                  ASSERT_EQ(api.PlsrVMoveStart(0), 0);
                  ASSERT_EQ(pmxsimPulserFeed(0, 5000), 0);
                  // With the pulser active, 5000 fed pulses move axis 0 by 5000. After the fault
                  // the same feed moves nothing, and each kind of start returns the fault's code.
                  EXPECT_DOUBLE_EQ(position(0), from + 5000);
                  ASSERT_EQ(fault(), 0);
                  record(0.1);
                  int active = -1;
                  EXPECT_EQ(api.PlsrIsActive(0, &active), 0);
                  EXPECT_EQ(active, 0);
                  EXPECT_EQ(api.SxMoveStart(0, 1000), code);
                  EXPECT_EQ(api.PlsrHomeMoveStart(0, 0), code);
                  EXPECT_EQ(api.PlsrVMoveStart(0), code);
                  EXPECT_EQ(api.PlsrMoveStart(0, 1000), code);
                  EXPECT_EQ(api.PlsrMoveToStart(0, 1000), code);
                  ASSERT_EQ(pmxsimPulserFeed(0, 5000), 0);
                  EXPECT_DOUBLE_EQ(position(0), from + 5000);
                },
                "", code};
  };
  // Each case starts with a move of speed pattern 1, at 1000 with ramps of 10000.
  const std::vector<Case> cases = {
      {"a move", 0xF3, [this] { ASSERT_EQ(api.SxMoveStart(0, 1000), 0); record(1.5); },
       "A+|A-|D+|D- N", 0},
      {"a jog and its stop", 0xF3,
       [this] {
         ASSERT_EQ(api.SxVMoveStart(0, 1), 0);
         record(0.5);
         ASSERT_EQ(api.SxStop(0, 0, 0), 0);
         record(0.5);
       },
       "A+|A-|D+|D- N", 0},
      {"an emergency stop while accelerating", 0xF3,
       [this] {
         ASSERT_EQ(api.SxVMoveStart(0, 1), 0);
         record(0.05);
         ASSERT_EQ(api.SxStopEmg(0), 0);
         record(0.1);
       },
       "A+|A- N", 0},
      {"a limit reached while accelerating", 0xF3,
       [this] {
         ASSERT_EQ(api.SxVMoveStart(0, 1), 0);
         record(0.05);
         ASSERT_EQ(pmxsimSetLimit(0, 1, 1), 0);
         record(0.1);
       },
       "A+|A-", -2000},
      {"ramps shorter than a step of the clock", 0xF3,
       [this] {
         // Ramps of 1e7 finish within a single 10 ms step, so all five events arrive in one read.
         ASSERT_EQ(api.CfgSetSpeedPattern(0, 1, 1000, 1e7, 1e7), 0);
         ASSERT_EQ(api.SxMoveStart(0, 1), 0);
         record(0.1);
       },
       "A+ A- D+ D- N", 0},
      {"a constant speed pattern", 0xF3,
       [this] {
         // Pattern 0 has no ramps, so only the normal stop is raised.
         ASSERT_EQ(api.CfgSetSpeedPattern(0, 0, 1000, 10000, 10000), 0);
         ASSERT_EQ(api.SxMoveStart(0, 100), 0);
         record(0.5);
       },
       "N", 0},
      {"a list of two moves", 0x03,
       [this] {
         ASSERT_EQ(api.LmMapAxes(0, 1, 0), 0);
         ASSERT_EQ(api.LmBeginList(0), 0);
         ASSERT_EQ(api.SxMoveStart(0, 100), 0);
         ASSERT_EQ(api.SxMoveStart(0, 100), 0);
         ASSERT_EQ(api.LmEndList(0), 0);
         ASSERT_EQ(api.LmStartMotion(0), 0);
         record(1.0);
       },
       "S N|N", 0},
      pulserFault("a pulser move whose servo goes off", [this] { return api.GnSetServoOn(0, 0); }, -1600),
      pulserFault("a pulser move whose axis alarms", [] { return pmxsimSetAlarm(0, 1); }, -1700),
      pulserFault("a pulser move under the emergency stop", [this] { return api.GnSetEmergency(1, 1); }, -1800),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same state: no emergency, no alarm, servo on, limit off and the
    // error status reset to 0.
    ASSERT_EQ(api.GnSetEmergency(0, 0), 0);
    ASSERT_EQ(pmxsimSetAlarm(0, 0), 0);
    ASSERT_EQ(api.GnSetServoOn(0, 1), 0);
    ASSERT_EQ(api.IntSetMask(0, c.mask), 0);
    ASSERT_EQ(api.CfgSetSpeedPattern(0, 1, 1000, 10000, 10000), 0);
    ASSERT_EQ(pmxsimSetLimit(0, 1, 0), 0);
    ASSERT_EQ(pmxsimRaiseInterrupt(0, 0, 0), 0);  // error status back to 0
    log_.clear();
    c.run();
    EXPECT_EQ(log_, c.events);
    int status = 1;
    EXPECT_EQ(api.IntReadErrorStatus(0, &status), 0);
    EXPECT_EQ(status, c.errorStatus);
  }
}

// The inputs the simulation has: a compare output, the LTC input, the DR switch.
TEST_F(PmxMotionEventTest, InputsRaiseTheirEvents) {
  struct Case {
    const char* name;
    int bit;
    std::function<void()> act;
    bool raised;
  };
  // Each case masks only its own bit. The DR input raises the event on a change only: switching it
  // on a second time raises nothing.
  const std::vector<Case> cases = {
      {"compare output", 12,
       [this] {
         ASSERT_EQ(api.CmpTrgSetConfig(0, 0, 1), 0);
         ASSERT_EQ(api.CmpTrgSetOneData(0, 50), 0);
         ASSERT_EQ(api.SxMoveStart(0, 100), 0);
         runUntilDone(0);
       },
       true},
      {"latch", 14, [] { ASSERT_EQ(pmxsimLatch(0), 0); }, true},
      {"DR switch on", 17, [] { ASSERT_EQ(pmxsimSetDrInput(0, 1), 0); }, true},
      {"DR switch on again", 17, [] { ASSERT_EQ(pmxsimSetDrInput(0, 1), 0); }, false},
      {"DR switch off", 17, [] { ASSERT_EQ(pmxsimSetDrInput(0, 0), 0); }, true},
      {"latch outside the mask", 12, [] { ASSERT_EQ(pmxsimLatch(0), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(api.IntSetMask(0, 1 << c.bit), 0);
    c.act();
    int status = 0;
    EXPECT_EQ(api.IntReadEventStatus(0, &status), 0);
    EXPECT_EQ(status, c.raised ? 1 << c.bit : 0);
  }
}

TEST_F(PmxMotionEventTest, EachLookOfTheEngineIsOneInterrupt) {
  ASSERT_EQ(api.IntSetMask(0, 0xF3), 0);
  ASSERT_EQ(api.CfgSetSpeedPattern(0, 1, 1000, 10000, 10000), 0);
  ASSERT_EQ(api.IntHandlerSetup(2, onInterrupt, 0x8001, &calls), 0);
  ASSERT_EQ(api.IntHandlerEnable(1), 0);
  ASSERT_EQ(api.SxMoveStart(0, 1000), 0);
  pmxsimAdvance(0.05);
  ASSERT_TRUE(waitForCalls(1));  // start of acceleration
  // The remaining motion passes in one call to pmxsimAdvance, yet each event still makes its own
  // handler call.
  pmxsimAdvance(2.0);            // the rest in one stretch of the clock
  ASSERT_TRUE(waitForCalls(4));
  EXPECT_EQ(count(), 4);  // accelerating, at speed, decelerating, stopped
  unsigned lo = 0, hi = 0;
  EXPECT_EQ(api.IntReadFlag(&lo, &hi), 0);
  EXPECT_EQ(lo, 1u);
  int status = 0;
  EXPECT_EQ(api.IntReadEventStatus(0, &status), 0);
  // Worked number: mask 0xF3 minus the successive-start bit 1, which a single move never raises,
  // leaves bits 0 and 4 to 7, giving 0xF1.
  EXPECT_EQ(status, 0xF1);  // every event since the read is kept, the first included
}

// The handler reads the flags and statuses on the SDK's thread while the
// program moves, reads and logs on its own (a run for ThreadSanitizer too).
struct Reader {
  PmxApi* api = nullptr;
  // Atomics, because the handler updates these on the SDK's thread while the test reads them.
  std::atomic<int> calls{0};
  std::atomic<int> seen{0};
  std::mutex m;
  std::condition_variable cv;
};

void readOnInterrupt(void* data) {
  auto* r = static_cast<Reader*>(data);
  unsigned lo = 0, hi = 0;
  // Reads the statuses only when axis 0's flag bit is set, then reads a position too, so SDK calls
  // from both threads overlap.
  if (r->api->IntReadFlag(&lo, &hi) == 0 && (lo & 1u)) {
    int status = 0, error = 0;
    r->api->IntReadErrorStatus(0, &error);
    if (r->api->IntReadEventStatus(0, &status) == 0) r->seen |= status;
  }
  double p = 0;
  r->api->StGetPosition(0, 0, &p);
  std::lock_guard lk(r->m);
  // Incremented under the mutex before notifying, so a waiter checking under the same lock does
  // not miss the change.
  ++r->calls;
  r->cv.notify_all();
}

TEST_F(PmxMotionEventTest, HandlerReadsWhileTheProgramMoves) {
  axtest::TempDirs dirs;
  // Level 4 logs every call, including the handler's event-status reads, which the end of the test
  // looks for.
  ASSERT_EQ(api.DlogSetup(4, "DebugLog.txt"), 0);
  ASSERT_EQ(api.IntSetMask(0, 0xF3), 0);
  Reader reader;
  reader.api = &api;
  ASSERT_EQ(api.IntHandlerSetup(2, readOnInterrupt, 0x8001, &reader), 0);
  ASSERT_EQ(api.IntHandlerEnable(1), 0);
  for (int move = 0; move < 5; ++move) {
    // Moves alternate +200 and -200, so axis 0 keeps returning to 0.
    ASSERT_EQ(api.SxMoveStart(0, move % 2 ? -200 : 200), 0);
    runUntilDone(0);
  }
  {
    std::unique_lock lk(reader.m);
    // The wait's result is not asserted; the EXPECT after disabling reports a shortfall.
    reader.cv.wait_for(lk, std::chrono::seconds(10), [&] { return reader.seen == 0xF1; });
  }
  ASSERT_EQ(api.IntHandlerEnable(0), 0);
  EXPECT_EQ(reader.seen.load(), 0xF1);
  const int calls = reader.calls;
  EXPECT_GT(calls, 0);
  ASSERT_EQ(api.SxMoveStart(0, 200), 0);
  runUntilDone(0);
  // After disabling, one more full move adds no handler call.
  EXPECT_EQ(reader.calls.load(), calls);
  ASSERT_EQ(api.DlogSetup(0, "Disable"), 0);
  EXPECT_GT(countWith(lines(dirs.data() / "DebugLog.txt"), "pmxIntReadEventStatus(0,ptr) = 0"), 0);
}

// A handler that switches interrupts off from inside itself.
pmxsdk::sig::IntHandlerEnable* g_enable = nullptr;
// The handler gets only its data pointer, so the enable function is reached through a global set
// by the test.
void disableFromInside(void* data) {
  g_enable(0);
  onInterrupt(data);
}

TEST_F(PmxInterruptTest, DisableFromInsideTheHandlerThenUnload) {
  g_enable = api.IntHandlerEnable;
  ASSERT_EQ(api.IntHandlerSetup(2, disableFromInside, 0x8001, &calls), 0);
  ASSERT_EQ(api.IntHandlerEnable(1), 0);
  moveAndFinish();
  ASSERT_TRUE(waitForCalls(1));
  // The handler disabled interrupts on its first call, so this second move makes no call, and the
  // count stays 1.
  moveAndFinish();
  unload();  // joins the handler's thread, which has ended
  EXPECT_EQ(count(), 1);
}

// ---- Threads -----------------------------------------------------------------------

TEST_F(PmxSdkTest, FourThreadsMoveAndReadAtOnce) {
  // The clock is set up before loadDevice and every thread start, with 0.001 as its argument.
  pmxsimUseVirtualClock(0.001);
  loadDevice();
  // The journal is off so the threads' calls fill nothing up.
  pmxsimJournalEnable(0);
  for (int a = 0; a < 4; ++a) ASSERT_EQ(api.GnSetServoOn(a, 1), 0);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        // Each thread moves only its own axis, 5 blocking moves of 50, so each axis ends at 250.
        // Meanwhile, all four axes are read from every thread.
        if (api.SxMove(t, 50, 1) != 0) ++failures;
        double p = 0;
        int s = 0, mio = 0;
        for (int a = 0; a < 4; ++a) {
          if (api.StGetPosition(a, 0, &p) != 0) ++failures;
          // A state outside 0 to 16 counts as a failure too.
          if (api.StReadMotionState(a, &s) != 0 || s < 0 || s > 16) ++failures;
          if (api.StReadMioStatuses(a, &mio) != 0) ++failures;
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  for (int a = 0; a < 4; ++a) EXPECT_DOUBLE_EQ(position(a), 250);
}

}  // namespace
