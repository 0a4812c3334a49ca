#include "AxisStatusSnapshot.h"
#include "MotionStateText.h"
#include "MoveFlags.h"
#include "ProcessValues.h"
#include "StatusPoller.h"
#include "KRXMOLIB.h"
#include "NwDaemonFixture.h"
#include "SelLib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stand-ins for the library classes: every call is journalled, answers come
// from the tables below.
struct Call {
    // The name is the exact function name the fake answered for, so tests can count calls by
    // string.
    std::string name;
    // a is the axis or map index, and b is the position source or latch index, or 0 where the call
    // has none.
    int a, b;
};
// Shared by every fake and cleared in SetUp, so each test sees only the calls made by its own
// passes.
std::vector<Call> journal;
// A value of -1 makes the device mode read fail with -87 and leave its output untouched.
int motionMode[MaxAxes];
int sxState[MaxAxes];
// Indexed by map number rather than axis, and only four maps exist.
int ixState[4];
int mio[MaxAxes];
int servo[MaxAxes];

struct FakeCm {
    static int cmStReadMotionState(int axis, int* s) { journal.push_back({"cmStReadMotionState", axis, 0}); *s = sxState[axis]; return 0; }
    static int cmStReadMioStatuses(int axis, unsigned* s) { journal.push_back({"cmStReadMioStatuses", axis, 0}); *s = static_cast<unsigned>(mio[axis]); return 0; }
    // Answers axis*10+src, so axis 1 gives 10 for source 0 and 11 for source 1, as
    // PciAlarmAndLatchesAndPositions expects.
    static int cmStPosition_Get(int axis, int src, double* v) { journal.push_back({"cmStPosition_Get", axis, src}); *v = axis * 10 + src; return 0; }
    static int cmStSpeed_Get(int axis, int src, double* v) { journal.push_back({"cmStSpeed_Get", axis, src}); *v = axis * 100 + src; return 0; }
    static int cmGnServoOn_Get(int axis, int* v) { journal.push_back({"cmGnServoOn_Get", axis, 0}); *v = servo[axis]; return 0; }
    // Answers k+0.5, so latch 3 reads back as 3.5.
    static int cmLtcReadLatch(int axis, int k, double* v) { journal.push_back({"cmLtcReadLatch", axis, k}); *v = k + 0.5; return 0; }
};

// P prefixes each logged name, so "xStGetMotionMode" and "cStGetMotionMode" tell the two device
// fakes apart in the journal.
template <char P>
struct FakeDev {
    static std::string n(const char* s) { return std::string(1, P) + s; }
    // The output is written only on success, so a failed read leaves the poller's own value in
    // place.
    static int mode(int axis, int* m) { journal.push_back({n("StGetMotionMode"), axis, 0}); if (motionMode[axis] != -1) *m = motionMode[axis]; return motionMode[axis] == -1 ? -87 : 0; }
    static int sx(int axis, int* s) { journal.push_back({n("StSxReadMotionState"), axis, 0}); *s = sxState[axis]; return 0; }
    static int ix(int map, int* s) { journal.push_back({n("StIxReadMotionState"), map, 0}); *s = ixState[map]; return 0; }
    static int mios(int axis, int* s) { journal.push_back({n("StReadMioStatuses"), axis, 0}); *s = mio[axis]; return 0; }
    // Uses a formula different from FakeCm's, so a test can tell which library filled a value.
    static int pos(int axis, int src, double* v) { journal.push_back({n("StGetPosition"), axis, src}); *v = axis + src * 0.25; return 0; }
    static int speed(int axis, int src, double* v) { journal.push_back({n("StGetSpeed"), axis, src}); *v = axis * 2.0 + src; return 0; }
    static int servoOn(int axis, int* v) { journal.push_back({n("GnGetServoOn"), axis, 0}); *v = servo[axis]; return 0; }
};
struct FakeCx {
    using D = FakeDev<'x'>;
    // The constexpr references expose the shared template statics under the names the poller calls
    // on each device library.
    static constexpr auto& xStGetMotionMode = D::mode;
    static constexpr auto& xStSxReadMotionState = D::sx;
    static constexpr auto& xStIxReadMotionState = D::ix;
    static constexpr auto& xStReadMioStatuses = D::mios;
    static constexpr auto& xStGetPosition = D::pos;
    static constexpr auto& xStGetSpeed = D::speed;
    static constexpr auto& xGnGetServoOn = D::servoOn;
};
struct FakeCc {
    using D = FakeDev<'c'>;
    static constexpr auto& cStGetMotionMode = D::mode;
    static constexpr auto& cStSxReadMotionState = D::sx;
    static constexpr auto& cStIxReadMotionState = D::ix;
    static constexpr auto& cStReadMioStatuses = D::mios;
    static constexpr auto& cStGetPosition = D::pos;
    static constexpr auto& cStGetSpeed = D::speed;
    static constexpr auto& cGnGetServoOn = D::servoOn;
};

// Runs one poll pass with the fakes in place of the three library parameters.
void pass() { PollAxisStatusWith<FakeCm, FakeCx, FakeCc>(); }

class PollerTest : public ::testing::Test {
protected:
    // Mode 5 is the idle default; DeviceModeOutsideTheMapsGivesStop shows it is read as outside
    // every map.
    void SetUp() override {
        journal.clear();
        for (int i = 0; i < MaxAxes; ++i) {
            motionMode[i] = 5;
            sxState[i] = 0;
            mio[i] = 0;
            servo[i] = 0;
            AxisInUse[i] = 0;
            AxisStatusSnapshot.MotionState[i] = 0;
            AxisStatusSnapshot.MioStatus[i] = 0;
        }
        for (int& s : ixState) s = 0;
        PollStopRequest = 0;
        PollBusy = 0;
        AxisCount = 0;
        DevicePlatform = 0;
    }
    // Counts only exact name matches, so prefixed device names have to be spelled out in full.
    int calls(const std::string& name) const {
        int n = 0;
        for (const Call& c : journal) n += c.name == name;
        return n;
    }
};

// With AxisCount 0, no platform from 0 to 3 touches a library, and PollBusy ends at 0.
TEST_F(PollerTest, NoAxesNoCalls) {
    for (int p = 0; p < 4; ++p) {
        DevicePlatform = p;
        pass();
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(PollBusy.load(), 0);
}

// On platform 2 the x library is used. Axis 1 in mode 2 takes map 2's state 0xA05 instead of its
// own sx state 7. Axis 0 in mode 4 reads its sx state 3. Axis 2 stays at mode 5 and reads no
// state, so only one sx read appears.
TEST_F(PollerTest, RtexAxisInAMapTakesTheMapsState) {
    DevicePlatform = 2;
    AxisCount = 3;
    motionMode[1] = 2;
    ixState[2] = 0xA05;
    sxState[1] = 7;
    motionMode[0] = 4;
    sxState[0] = 3;
    pass();
    EXPECT_EQ(AxisStatusSnapshot.MotionState[1].load(), 0xA05);
    EXPECT_EQ(AxisStatusSnapshot.MotionState[0].load(), 3);
    bool mapRead = false;
    for (const Call& c : journal) mapRead |= c.name == "xStIxReadMotionState" && c.a == 2;
    EXPECT_TRUE(mapRead);
    EXPECT_EQ(calls("xStSxReadMotionState"), 1);  // axis 0 only
    EXPECT_EQ(calls("cStGetMotionMode"), 0);
}

// For platforms 2 and 3, either mode 5 or a failed mode read (-1 gives -87) overwrites the earlier
// state 12 with Stop (0). The axis stays Ready and no sx state is read.
TEST_F(PollerTest, DeviceModeOutsideTheMapsGivesStop) {
    struct Case {
        int platform, mode;
    } cases[] = {{2, 5}, {2, -1}, {3, 5}, {3, -1}};
    for (const Case& c : cases) {
        DevicePlatform = c.platform;
        AxisCount = 1;
        motionMode[0] = c.mode;
        sxState[0] = 9;
        AxisStatusSnapshot.MotionState[0] = 12;
        journal.clear();
        pass();
        EXPECT_EQ(AxisStatusSnapshot.MotionState[0].load(), 0) << c.platform << " " << c.mode;
        EXPECT_EQ(AxisStatusSnapshot.Ready[0].load(), 1);
        EXPECT_EQ(calls(c.platform == 2 ? "xStSxReadMotionState" : "cStSxReadMotionState"), 0);
    }
}

// On platform 0, mio 0x3 on axis 1 gives Alarm 2 and Ready 0. Positions and speeds come from
// sources 0 and 1. Eight latch reads over two axes means four per axis, and latch 3 reads 3.5.
TEST_F(PollerTest, PciAlarmAndLatchesAndPositions) {
    DevicePlatform = 0;
    AxisCount = 2;
    mio[1] = 0x3;
    servo[1] = 1;
    pass();
    EXPECT_EQ(AxisStatusSnapshot.Alarm[1].load(), 2);
    EXPECT_EQ(AxisStatusSnapshot.Ready[1].load(), 0);
    EXPECT_EQ(AxisStatusSnapshot.Ready[0].load(), 1);
    EXPECT_EQ(AxisStatusSnapshot.ServoOn[1].load(), 1);
    EXPECT_EQ(AxisStatusSnapshot.CmdPos[1].load(), 10.0);
    EXPECT_EQ(AxisStatusSnapshot.FeedPos[1].load(), 11.0);
    EXPECT_EQ(AxisStatusSnapshot.CmdSpeed[1].load(), 100.0);
    EXPECT_EQ(AxisStatusSnapshot.FeedSpeed[1].load(), 101.0);
    EXPECT_EQ(AxisStatusSnapshot.Latch[3][1].load(), 3.5);
    EXPECT_EQ(calls("cmLtcReadLatch"), 8);
}

// On platform 1, ServoOn comes from bit 16 of the mio word, not from cmGnServoOn_Get. mio 2 still
// gives Alarm 2, and no latches are read.
TEST_F(PollerTest, NetworkedServoFollowsBit16WithoutACall) {
    DevicePlatform = 1;
    AxisCount = 2;
    mio[0] = 1 << 16;
    mio[1] = 2;
    pass();
    EXPECT_EQ(AxisStatusSnapshot.ServoOn[0].load(), 1);
    EXPECT_EQ(AxisStatusSnapshot.ServoOn[1].load(), 0);
    EXPECT_EQ(AxisStatusSnapshot.Alarm[1].load(), 2);
    EXPECT_EQ(calls("cmGnServoOn_Get"), 0);
    EXPECT_EQ(calls("cmLtcReadLatch"), 0);
    // Both speeds are what the library reports for sources 0 and 1.
    EXPECT_EQ(AxisStatusSnapshot.CmdSpeed[1].load(), 100.0);
    EXPECT_EQ(AxisStatusSnapshot.FeedSpeed[1].load(), 101.0);
}

// On platform 3, even mio 0xFFFF leaves Alarm at 0, while the raw word is still stored. AxisInUse
// alone makes the axis not Ready.
TEST_F(PollerTest, DeviceAlarmIsAlwaysZeroAndAxisInUseIsNotReady) {
    DevicePlatform = 3;
    AxisCount = 2;
    mio[0] = 0xFFFF;
    AxisInUse[1] = 1;
    pass();
    EXPECT_EQ(AxisStatusSnapshot.Alarm[0].load(), 0);
    EXPECT_EQ(AxisStatusSnapshot.Ready[0].load(), 1);
    EXPECT_EQ(AxisStatusSnapshot.Ready[1].load(), 0);
    EXPECT_EQ(AxisStatusSnapshot.MioStatus[0].load(), 0xFFFF);
}

// AxisCount 1000 is clamped to 64 axes, so the last call is for axis 63.
TEST_F(PollerTest, MoreThan64AxesStopAtAxis63) {
    DevicePlatform = 2;
    AxisCount = 1000;
    pass();
    EXPECT_EQ(calls("xStGetMotionMode"), 64);
    EXPECT_EQ(journal.back().a, 63);
}

// A raised PollStopRequest makes the pass return before any library call, with PollBusy back at 0.
// After ReleaseStatusPoller, the next pass reaches the library again.
TEST_F(PollerTest, RaisedStopRequestKeepsThePassAwayFromTheLibrary) {
    DevicePlatform = 0;
    AxisCount = 4;
    PollStopRequest = 1;
    pass();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(PollBusy.load(), 0);
    ReleaseStatusPoller();
    pass();
    EXPECT_FALSE(journal.empty());
}

// The real pass on NWIO: the selector's networked object over the networked
// SDK and its daemon stand-in, on the daemon's virtual clock.
class PollerOnNwioTest : public axtest::NwDaemonTest {
protected:
    // Unloads the networked SDK and releases the device libraries before the daemon base tears
    // down, so the next test starts unloaded.
    void TearDown() override {
        eGnUnload();
        ReleaseDeviceLibs();
        AxisCount = 0;
        DevicePlatform = 0;
        axtest::NwDaemonTest::TearDown();
    }
};

// Axis 0 is moved to 5000. After 100 virtual ticks it is mid-move, with a nonzero state and a
// position between 0 and 5000. After 2000 more ticks it has stopped at 5000.
TEST_F(PollerOnNwioTest, APassFillsTheMovingAxisFromTheDaemon) {
    ASSERT_NE(RecreateDeviceLib(0), 0);
    // The daemon output is printed if loading fails.
    ASSERT_EQ(eGnLoad(), 0) << daemon.Output();
    DevicePlatform = 1;
    AxisCount = 8;
    PollStopRequest = 0;
    AxisInUse[0] = 0;
    // Servo on for every axis but the last, as Servo All ON does axis by axis.
    for (int a = 0; a < 7; ++a)
        ASSERT_EQ(cmGnServoOn_Set(a, 1), 0) << a;
    ASSERT_EQ(cmSxMoveStart(0, 5000.0), 0);
    ASSERT_TRUE(daemon.Advance(100));
    PollAxisStatus();
    const auto& s = AxisStatusSnapshot;
    EXPECT_GT(s.MotionState[0].load(), 0);
    EXPECT_GT(s.CmdPos[0].load(), 0.0);
    EXPECT_LT(s.CmdPos[0].load(), 5000.0);
    // The networked SDK's feedback speed reads 0.0, and that is what is kept.
    EXPECT_GT(s.CmdSpeed[0].load(), 0.0);
    EXPECT_EQ(s.FeedSpeed[0].load(), 0.0);
    for (int a = 0; a < 8; ++a)
        EXPECT_EQ(s.ServoOn[a].load(), a < 7 ? 1 : 0) << a;
    // Gives the move time to finish before the second pass.
    ASSERT_TRUE(daemon.Advance(2000));
    PollAxisStatus();
    EXPECT_EQ(s.MotionState[0].load(), 0);
    EXPECT_EQ(s.CmdPos[0].load(), 5000.0);
    EXPECT_EQ(s.FeedSpeed[0].load(), 0.0);
    EXPECT_EQ(s.ServoOn[0].load(), 1);
}

// Columns 13 and 14 hold the helical and spline flags. Setting them touches no other row, and a
// write outside a table is dropped while a read outside it gives 0. ClearMoveFlags clears the NWIO
// table but not the RTEX table.
TEST(MoveFlagsTest, HelicalAndSplineFlagsStayInTheirRow) {
    ClearMoveFlags();
    // Zeroed by hand because ClearMoveFlags leaves the RTEX table as it is.
    for (auto& row : AxisMoveFlagsRtex)
        for (auto& f : row) f = 0;
    SetMoveFlag(2, 5, MoveHelical, 1);
    SetMoveFlag(2, 5, MoveSpline, 1);
    EXPECT_EQ(MoveFlag(2, 5, 13), 1);
    EXPECT_EQ(MoveFlag(2, 5, 14), 1);
    for (int c = 0; c < MoveFlagColumns; ++c) {
        EXPECT_EQ(MoveFlag(2, 6, c), 0) << c;
        EXPECT_EQ(MoveFlag(2, 4, c), 0) << c;
        EXPECT_EQ(MoveFlag(0, 5, c), 0) << c;
    }
    // The NWIO table is indexed by node id up to 254.
    SetMoveFlag(1, 254, MovePointToPoint, 1);
    EXPECT_EQ(MoveFlag(1, 254, 5), 1);
    // Outside the tables nothing is read or written.
    SetMoveFlag(2, 64, 4, 1);
    SetMoveFlag(2, 0, 15, 1);
    SetMoveFlag(4, 0, 4, 1);
    EXPECT_EQ(MoveFlag(2, 64, 4), 0);
    EXPECT_EQ(MoveFlag(2, 0, 15), 0);
    EXPECT_EQ(MoveFlag(1, 255, 5), 0);
    ClearMoveFlags();
    EXPECT_EQ(MoveFlag(1, 254, 5), 0);
    EXPECT_EQ(MoveFlag(2, 5, 13), 1) << "the RTEX table is not cleared at start";
}

// MotionStateName gives nullptr for any index outside 0 to 16.
TEST(MotionStateTextTest, SeventeenNames) {
    EXPECT_STREQ(MotionStateText[0], "Stop");
    EXPECT_STREQ(MotionStateText[11], "In Acceleration");
    EXPECT_STREQ(MotionStateText[16], "In Homming");
    EXPECT_STREQ(MotionStateName(16), "In Homming");
    EXPECT_EQ(MotionStateName(17), nullptr);
    EXPECT_EQ(MotionStateName(-1), nullptr);
}

} // namespace
