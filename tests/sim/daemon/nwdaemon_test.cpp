// nwSDKDaemon over its own sockets: start-up and the status area, frames and
// replies, command meanings on the virtual clock, the control socket with its
// faults, shut-down and refusals; the topology parser in-process.
#include "../HomeCases.h"
#include "../MapSpeedCases.h"
#include "ChildProcess.h"
#include "CommandCodecs.h"
#include "NwDaemon.h"
#include "NwDaemonFixture.h"
#include "NwOs.h"
#include "NwSdkVersion.h"
#include "SharedStatus.h"
#include "TempDirs.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <set>
#include <tuple>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace axtest;
using nwsdk::_SHARED_STATUS;

namespace {

// Id of the node-information request, used throughout as a harmless probe: a whole reply frame is
// 776 bytes (a 12-byte header plus a 764-byte record), and the record's first word echoes the node
// id when that node exists.
constexpr uint32_t kNodeInfo = 0x1000159;

// The daemon's status area, mapped as a reader would.
class StatusView {
public:
    // Opens the area a running daemon has already made. The expectation is Opened, not a fresh
    // creation, so a missing area fails the test instead of quietly mapping a new, zero-filled
    // one.
    explicit StatusView(const std::string& suffix) {
        std::string why;
        EXPECT_EQ(shm_.OpenOrCreate("/_QNSDK_SHARED_MEMORY_" + suffix, nwsdk::kSharedStatusSize, &why),
                  nwos::ShmOpen::Opened)
            << why;
    }
    // Both accessors read the live mapping. A reference taken from them shows the daemon's later
    // writes, which is why tests re-read fields after each Advance or tick instead of copying them
    // first.
    const _SHARED_STATUS& operator*() const { return *static_cast<const _SHARED_STATUS*>(shm_.Data()); }
    const _SHARED_STATUS* operator->() const { return static_cast<const _SHARED_STATUS*>(shm_.Data()); }

private:
    nwos::SharedMemory shm_;
};

// Fixture with a daemon (from NwDaemonTest), one raw TCP client and a view of its status area.
// Tests on it run on the virtual clock unless a subclass overrides DaemonArgs.
class Daemon : public NwDaemonTest {
protected:
    void SetUp() override {
        NwDaemonTest::SetUp();
        // The client connects before the status view opens. Both depend on the daemon that the
        // base SetUp has already started, so the base call must come first.
        ASSERT_TRUE(client.Connect(daemon.Port()));
        status = std::make_unique<StatusView>(daemon.Suffix());
    }
    // ReturnValue of a reply that is only ReturnValue or ends with it.
    int32_t call(uint32_t id, const std::vector<uint8_t>& payload, std::vector<uint8_t>* reply = nullptr) {
        // Every reply is expected to end in a 4-byte ReturnValue. For example, a 764-byte node
        // record yields the int at bytes 760..763. A reply under 4 bytes fails the expectation and
        // returns INT32_MIN, so no valid result can be mistaken for it.
        const auto r = client.Call(id, payload);
        if (reply) *reply = r;
        EXPECT_GE(r.size(), 4u) << std::hex << id;
        return r.size() >= 4 ? readI32(r, r.size() - 4) : INT32_MIN;
    }
    // Steps the daemon n ticks through its control socket; the call is true only when the daemon
    // answers ok.
    bool tick(int n = 1) { return daemon.Control().Ok("tick " + std::to_string(n)); }
    // Index a is a global axis number; no bounds check is made here, so callers keep to the
    // topology's axes.
    const nwsdk::_AXIS_STATUS& axis(int a) const { return (*status)->AxisStatus[a]; }

    NwRawClient client;
    std::unique_ptr<StatusView> status;
};

// Models a sync counter: it runs 1..255 and then wraps back to 1, so 0 is skipped after a wrap. A
// counter at 0 (never stepped) still moves on to 1.
uint8_t nextSync(uint8_t v) { return v == 255 ? 1 : uint8_t(v + 1); }

} // namespace

// ---- Start-up -----------------------------------------------------------------------

TEST_F(Daemon, StartsWithAnOwnerOnlyStatusAreaTheVersionAndAnEventForEveryLoader) {
    struct stat st {};
    // The area's backing file lives under /dev/shm on Linux. Both its size and its owner-only 0600
    // mode are checked, so a reader of another user cannot map it.
    ASSERT_EQ(::stat(("/dev/shm/_QNSDK_SHARED_MEMORY_" + daemon.Suffix()).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 652792);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_STREQ((*status)->DaemonVersion, NWSDK_VERSION_TEXT);
    EXPECT_STREQ(NWSDK_VERSION_TEXT, "03.00.00.00");
    // Each loader waits, then posts the event back for the next one.
    for (int loader = 0; loader < 2; ++loader) {
        nwos::NamedEvent event;
        std::string why;
        ASSERT_TRUE(event.Open("/DAEMON_ACTIVE_EVENT" + daemon.Suffix(), &why)) << why;
        EXPECT_EQ(event.Wait(5000), 1) << "loader " << loader;
        event.Post();
    }
    // A second client connecting shows that the listening socket still accepts after the first
    // connection is held.
    NwRawClient second;
    EXPECT_TRUE(second.Connect(daemon.Port()));
    // The fixture exports the suffix and port into this process's environment; the library loaded
    // in later tests finds the daemon through these variables.
    EXPECT_STREQ(std::getenv("AXIORA_NWSDK_IPC_SUFFIX"), daemon.Suffix().c_str());
    EXPECT_EQ(std::getenv("AXIORA_NWSDK_PORT"), std::to_string(daemon.Port()));
}

TEST_F(Daemon, BuiltInTopologyActivatesItsNodesWithUnitFactorsOfOne) {
    // The built-in topology activates nodes 1 and 2 and no other slot. Every slot must still carry
    // a non-zero sync count, including inactive ones.
    for (int n = 0; n < nwsdk::kNodeSlots; ++n) {
        EXPECT_EQ((*status)->NodeActive[n], (n == 1 || n == 2) ? 1 : 0) << n;
        EXPECT_NE((*status)->NodeSyncCount[n], 0) << n;
    }
    for (int a = 0; a < nwsdk::kMaxGlobalAxes; ++a) {
        ASSERT_EQ((*status)->UnitDist[a], 1.0) << a;
        ASSERT_EQ((*status)->UnitSpeed[a], 1.0) << a;
    }
    std::vector<uint8_t> r;
    // Asks the daemon to search for nodes; the first reply word is the count found, 2 for the
    // built-in topology.
    EXPECT_EQ(call(0x1000003, Payload().I32(0).I32(1000).I32(1), &r), 0);
    EXPECT_EQ(readI32(r, 0), 2); // FoundNodes
    // The word read by 0x1000001 is 1 before 0x1000007 is sent and 0 after it. This pins down that
    // one request changes what the other reports.
    EXPECT_EQ(call(0x1000001, {}, &r), 0);
    EXPECT_EQ(readI32(r, 0), 1);
    EXPECT_EQ(call(0x1000007, {}), 0);
    EXPECT_EQ(call(0x1000001, {}, &r), 0);
    EXPECT_EQ(readI32(r, 0), 0);
}

// ---- Frames -------------------------------------------------------------------------

TEST_F(Daemon, NodeInformationAnswersTheTopologyOrAnEmptyRecord) {
    ASSERT_TRUE(client.Send(1, kNodeInfo, Payload().I32(1)));
    const auto frame = client.Receive();
    // Frame layout: the length at byte 0 counts the whole frame including its own word; the
    // sequence is at byte 4 and the id at byte 8; the payload starts at byte 12. The payload p
    // below is indexed from that start.
    ASSERT_EQ(frame.size(), 776u);
    EXPECT_EQ(readI32(frame, 0), 776);
    EXPECT_EQ(readI32(frame, 4), 1);
    EXPECT_EQ(uint32_t(readI32(frame, 8)), kNodeInfo);
    const std::vector<uint8_t> p(frame.begin() + 12, frame.end());
    EXPECT_EQ(readI32(p, 0), 1);
    // DIO, motion, AI, AO, MDIO, CNT module counts.
    const int counts[6] = {3, 2, 1, 1, 2, 1};
    // The six module counts sit at payload bytes 16, 20, ..., 36, so k=5 (CNT) is read at 36.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(readI32(p, 16 + 4 * std::size_t(k)), counts[k]) << k;
    EXPECT_EQ(readI32(p, 40), 16);  // first DIO module: 16 channels
    EXPECT_EQ(readI32(p, 44), 5);   // of type 5
    EXPECT_EQ(readI32(p, 160), 2);  // first motion module: 2 axes
    EXPECT_EQ(readI32(p, 164), 2);  // of type 2
    EXPECT_EQ(readI32(p, 760), 0);

    // Ids with no node (0, 3, 254) still get a full 764-byte record whose node field is 0. The
    // result stays 0 rather than an error.
    for (int id : {0, 3, 254}) {
        std::vector<uint8_t> r;
        EXPECT_EQ(call(kNodeInfo, Payload().I32(id), &r), 0) << id;
        ASSERT_EQ(r.size(), 764u);
        EXPECT_EQ(readI32(r, 0), 0) << id;
    }
}

TEST_F(Daemon, EveryListedIdAnswersWithItsReplyLength) {
    for (const auto& c : nwsdk::kCommands) {
        // The id is used as the sequence as well, so an echoed sequence names the command that
        // produced it. The zero-filled payload has exactly the row's request size.
        ASSERT_TRUE(client.Send(c.id, c.id, std::vector<uint8_t>(std::size_t(c.requestBytes), 0)));
        const auto frame = client.Receive();
        // A reply frame is the row's reply bytes plus the 12-byte header. A short or padded reply
        // therefore fails with the export name in the message.
        ASSERT_EQ(frame.size(), std::size_t(c.replyBytes + 12)) << c.exportName;
        EXPECT_EQ(uint32_t(readI32(frame, 4)), c.id) << c.exportName; // Sequence echoed
        EXPECT_EQ(uint32_t(readI32(frame, 8)), c.id) << c.exportName;
    }
}

// Each case pins the result and the reply size. Refused requests still answer with the reply
// layout the table expects (4 or 8 bytes), not a bare error frame.
TEST_F(Daemon, UnknownIdsWrongPayloadsAndOutOfRangeArgumentsGetAClearResult) {
    struct Case {
        uint32_t id;
        std::vector<uint8_t> payload;
        int32_t result;
        std::size_t replyBytes;
    } cases[] = {
        {0x1000002, {}, -500000, 4},                              // even ids are never commands
        {0x1000009, {}, -500000, 4},                              // an odd id without a row
        {0x1000061, Payload().I32(0), -100, 4},                   // servo set with 4 of its 8 bytes
        {0x1000063, Payload().I32(0).I32(0), -100, 8},            // servo get with too many bytes
        {0x1000061, Payload().I32(8).I32(1), -20011, 4},          // the built-in system has 8 axes
        {0x1000061, Payload().I32(-1).I32(1), -20011, 4},
        {0x100000D, Payload().I32(3).I32(1), -20008, 4},          // node 3 is not there
        {0x100000D, Payload().I32(255).I32(1), -20008, 4},
        {0x10000F9, Payload().I32(64), -20009, 4},                // map index 0..63
        {0x1000163, Payload().I32(1).I32(33).Bytes("x", 1).Bytes(std::string(31, 0).data(), 31), -100, 4},
        {0x10000EF, Payload().I32(33).Bytes(std::vector<uint8_t>(128).data(), 128), -100, 8},
        {0x1000081, Payload().I32(0).F64(0.0), -100, 4},          // a factor of 0 divides by zero
        {0x1000081, Payload().I32(0).F64(NAN), -100, 4},
    };
    // Cases run in order on one connection, which shows that a refused request leaves the
    // connection usable for the next.
    for (const auto& c : cases) {
        std::vector<uint8_t> r;
        EXPECT_EQ(call(c.id, c.payload, &r), c.result) << std::hex << c.id;
        EXPECT_EQ(r.size(), c.replyBytes) << std::hex << c.id;
    }
}

TEST_F(Daemon, AFrameLengthNoFrameCanHaveClosesThatConnectionOnly) {
    NwRawClient other;
    ASSERT_TRUE(other.Connect(daemon.Port()));
    // 2000 is longer than any frame the daemon accepts, and 11 is shorter than the 12-byte header.
    // Both close only the garbled connection, while `other`, connected beforehand, keeps being
    // served.
    for (uint32_t bad : {2000u, 11u}) {
        NwRawClient garbled;
        ASSERT_TRUE(garbled.Connect(daemon.Port()));
        ASSERT_TRUE(garbled.SendBytes(Payload().I32(int32_t(bad)).I32(1).I32(int32_t(kNodeInfo)).I32(1)));
        EXPECT_TRUE(garbled.WaitClosed()) << bad;
    }
    std::vector<uint8_t> r = other.Call(kNodeInfo, Payload().I32(2));
    ASSERT_EQ(r.size(), 764u);
    EXPECT_EQ(readI32(r, 0), 2);
    // A frame that arrives in pieces is served once whole.
    ASSERT_TRUE(other.SendBytes(Payload().I32(16).I32(5)));
    ASSERT_TRUE(other.ReceiveAvailable(100).empty());
    // The remaining 8 bytes (id and node id 1) complete the frame, and the full 776-byte node
    // record follows.
    ASSERT_TRUE(other.SendBytes(Payload().I32(int32_t(kNodeInfo)).I32(1)));
    EXPECT_EQ(other.Receive().size(), 776u);
}

TEST_F(Daemon, TwoInterleavingClientsGetTheirOwnSequencesBackAndTheJournalKeepsEach) {
    NwRawClient other;
    ASSERT_TRUE(other.Connect(daemon.Port()));
    // Clearing first makes the journal hold exactly the six requests below, so their indices are
    // predictable.
    ASSERT_TRUE(daemon.Control().Ok("journal clear"));
    for (uint32_t i = 0; i < 3; ++i) {
        // Requests from the two clients alternate. The 20-byte and 16-byte replies, each with its
        // own sequence, show that replies go to the connection that asked, not to whichever is
        // ready.
        ASSERT_TRUE(client.Send(100 + i, 0x1000169, Payload().I32(1)));
        ASSERT_TRUE(other.Send(7 + i, 0x1000167, Payload().I32(2).I32(int32_t(40 + i))));
        const auto a = client.Receive();
        const auto b = other.Receive();
        ASSERT_EQ(a.size(), 20u);
        ASSERT_EQ(b.size(), 16u);
        EXPECT_EQ(uint32_t(readI32(a, 4)), 100 + i);
        EXPECT_EQ(uint32_t(readI32(b, 4)), 7 + i);
    }
    // The journal keeps arrival order: entry 0 is the client's seq 100, entry 1 the other's seq 7,
    // and entry 5 the other's third request, seq 9 with Version 42.
    const auto journal = daemon.Journal();
    ASSERT_EQ(journal.size(), 6u);
    EXPECT_EQ(journal[0], "entry id=0x1000169 seq=100 size=4 NodeID=1");
    EXPECT_EQ(journal[1], "entry id=0x1000167 seq=7 size=8 NodeID=2 Version=40");
    EXPECT_EQ(journal[5], "entry id=0x1000167 seq=9 size=8 NodeID=2 Version=42");
}

TEST(DaemonProgram, OwnSequenceCountsItsRepliesFromOne) {
    NwDaemonProcess d;
    // With --own-sequence the client's sequences (50, 57, 64) are ignored, and replies carry the
    // daemon's own count starting at 1.
    ASSERT_TRUE(d.Start({"--virtual-clock", "--own-sequence"})) << d.Output();
    NwRawClient c;
    ASSERT_TRUE(c.Connect(d.Port()));
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(c.Send(50 + 7 * i, kNodeInfo, Payload().I32(1)));
        const auto f = c.Receive();
        ASSERT_EQ(f.size(), 776u);
        EXPECT_EQ(uint32_t(readI32(f, 4)), i + 1);
    }
    EXPECT_EQ(d.Stop(), 0);
}

// ---- Meanings on the virtual clock ------------------------------------------------------

TEST_F(Daemon, AMoveRunsThroughItsProfileAndLeavesDirectionAndInPosition) {
    // Bit 16 of MioStatus follows the servo state, so a move before servo-on is refused with
    // -20101.
    EXPECT_EQ(axis(0).MioStatus & (1u << 16), 0u); // drives come up with the servo off
    EXPECT_EQ(call(0x10000C1, Payload().I32(0).F64(5000.0)), -20101);
    ASSERT_EQ(call(0x1000061, Payload().I32(0).I32(1)), 0);
    EXPECT_NE(axis(0).MioStatus & (1u << 16), 0u);
    std::vector<uint8_t> r;
    EXPECT_EQ(call(0x1000063, Payload().I32(0), &r), 0);
    EXPECT_EQ(readI32(r, 0), 1);

    ASSERT_EQ(call(0x10000C1, Payload().I32(0).F64(5000.0)), 0);
    std::vector<int> states;
    // Records each distinct MotionState in order, stepping 10 ms at a time for at most 2 s. The
    // loop stops as soon as the last recorded state is 0, meaning the axis stands.
    for (int i = 0; i < 200 && (states.empty() || states.back() != 0); ++i) {
        ASSERT_TRUE(daemon.Advance(10));
        const int s = axis(0).MotionState;
        if (states.empty() || states.back() != s) states.push_back(s);
    }
    EXPECT_EQ(states, (std::vector<int>{11, 12, 13, 0}));
    // At rest the commanded count equals the distance, speed is back to 0, INP is set and DIR
    // stays clear for a positive move.
    EXPECT_EQ(axis(0).CommandCount, 5000);
    EXPECT_EQ(axis(0).Speed, 0);
    EXPECT_NE(axis(0).MioStatus & (1u << 9), 0u);  // INP
    EXPECT_EQ(axis(0).MioStatus & (1u << 5), 0u);  // DIR

    // A -500 relative move from 5000 sets DIR within 20 ms. Speed stays positive while DIR gives
    // the sign; the move ends at 4500.
    ASSERT_EQ(call(0x10000C1, Payload().I32(0).F64(-500.0)), 0);
    ASSERT_TRUE(daemon.Advance(20));
    EXPECT_NE(axis(0).MioStatus & (1u << 5), 0u);
    EXPECT_GT(axis(0).Speed, 0);
    ASSERT_TRUE(daemon.Advance(1000));
    EXPECT_EQ(axis(0).CommandCount, 4500);
    EXPECT_NE(axis(0).MioStatus & (1u << 5), 0u); // the last direction stays
}

TEST_F(Daemon, UnitFactorsScaleMovesAndReachTheStatusArea) {
    // Unit distance 10 and unit speed 2 on axis 5 appear in the status area at once. A move to 30
    // units then ends at 30 x 10 = 300 counts.
    ASSERT_EQ(call(0x1000081, Payload().I32(5).F64(10.0)), 0);
    ASSERT_EQ(call(0x1000085, Payload().I32(5).F64(2.0)), 0);
    EXPECT_EQ((*status)->UnitDist[5], 10.0);
    EXPECT_EQ((*status)->UnitSpeed[5], 2.0);
    std::vector<uint8_t> r;
    EXPECT_EQ(call(0x1000083, Payload().I32(5), &r), 0);
    EXPECT_EQ(readF64(r, 0), 10.0);
    ASSERT_EQ(call(0x1000061, Payload().I32(5).I32(1)), 0);
    ASSERT_EQ(call(0x10000C5, Payload().I32(5).F64(30.0)), 0); // to position 30 units
    ASSERT_TRUE(daemon.Advance(2000));
    EXPECT_EQ(axis(5).CommandCount, 300);
}

// Each setting starts from the networked channel defaults, is kept per axis
// and comes back from its Get; refused values change nothing.
TEST_F(Daemon, ConfigurationIsKeptPerAxisAndGivenBackByItsGet) {
    // One row per Set command. Its Get is the Set id plus 2 (see get below). fresh is the Get's
    // reply on an untouched axis; after is its reply once setArgs were applied to axis 3.
    struct Row {
        uint32_t set;
        std::vector<uint8_t> setArgs; // after the axis or channel
        std::vector<uint8_t> select;  // the Get's selector after the axis
        std::vector<uint8_t> fresh, after;
    };
    const Row rows[] = {
        {0x1000065, Payload().I32(9).I32(1), Payload().I32(9), Payload().I32(0), Payload().I32(1)},
        {0x1000069, Payload().I32(1), {}, Payload().I32(0), Payload().I32(1)},
        {0x100006D, Payload().I32(1).I32(0), Payload().I32(1), Payload().I32(1), Payload().I32(0)},
        {0x1000071, Payload().I32(2).I32(1), {}, Payload().I32(0).I32(0), Payload().I32(2).I32(1)},
        {0x1000075, Payload().I32(6), {}, Payload().I32(4), Payload().I32(6)},
        {0x1000079, Payload().I32(1), {}, Payload().I32(0), Payload().I32(1)},
        {0x100007D, Payload().F64(2.5), {}, Payload().F64(1.0), Payload().F64(2.5)},
        {0x1000089, Payload().F64(5000.0), {}, Payload().F64(10.0).F64(655350.0),
         Payload().F64(5000.0 / 65535).F64(5000.0)},
        {0x100008D, Payload().I32(1).F64(5000).F64(20000).F64(30000), {},
         Payload().I32(2).F64(10000).F64(100000).F64(100000), Payload().I32(1).F64(5000).F64(20000).F64(30000)},
        {0x1000091, Payload().I32(1).I32(50), {}, Payload().I32(0).I32(0), Payload().I32(1).I32(50)},
        {0x1000095, Payload().I32(1).F64(-10.5).F64(20.25), {}, Payload().I32(0).F64(-99999999.0).F64(99999999.0),
         Payload().I32(1).F64(-10.5).F64(20.25)},
        {0x1000099, Payload().I32(1).I32(1).F64(1000.0), Payload().I32(1), Payload().I32(0).F64(0.0),
         Payload().I32(1).F64(1000.0)},
        {0x100009D, Payload().F64(0.5), {}, Payload().F64(0.0), Payload().F64(0.5)},
    };
    // Builds the Get request as the axis plus the row's selector, then strips the trailing 4-byte
    // ReturnValue. What remains compares byte for byte with fresh or after.
    auto get = [&](const Row& row, int axis) {
        std::vector<uint8_t> r, q = Payload().I32(axis);
        q.insert(q.end(), row.select.begin(), row.select.end());
        EXPECT_EQ(call(row.set + 2, q, &r), 0) << std::hex << row.set;
        r.resize(r.size() - 4);
        return r;
    };
    // Per row: axis 3 starts at the default, takes the new value, and axis 2 still reads the
    // default. This shows each setting is held per axis.
    for (const Row& row : rows) {
        EXPECT_EQ(get(row, 3), row.fresh) << std::hex << row.set;
        std::vector<uint8_t> q = Payload().I32(3);
        q.insert(q.end(), row.setArgs.begin(), row.setArgs.end());
        ASSERT_EQ(call(row.set, q), 0) << std::hex << row.set;
        EXPECT_EQ(get(row, 3), row.after) << std::hex << row.set;
        EXPECT_EQ(get(row, 2), row.fresh) << std::hex << row.set;
    }
    // The sequence mode is the daemon's, with no axis.
    std::vector<uint8_t> r;
    // The sequence mode Get and Set carry no axis: an empty payload reads 0, and after setting 1
    // it reads 1.
    EXPECT_EQ(call(0x10000A3, {}, &r), 0);
    EXPECT_EQ(readI32(r, 0), 0);
    ASSERT_EQ(call(0x10000A1, Payload().I32(1)), 0);
    EXPECT_EQ(call(0x10000A3, {}, &r), 0);
    EXPECT_EQ(readI32(r, 0), 1);

    struct Bad {
        uint32_t id;
        std::vector<uint8_t> payload;
        int32_t rv;
    };
    // Refusals split into -100 for values out of range (mode 26, a zero or negative factor, a low
    // limit above the high one, NaN) and -20011 for an axis outside the 8 built-in ones.
    const Bad bad[] = {
        {0x1000065, Payload().I32(3).I32(26).I32(1), -100},
        {0x100006D, Payload().I32(3).I32(2).I32(1), -100},
        {0x100006F, Payload().I32(8).I32(0), -20011},
        {0x1000075, Payload().I32(3).I32(10), -100},
        {0x100007D, Payload().I32(3).F64(0.0), -100},
        {0x1000089, Payload().I32(3).F64(-1.0), -100},
        {0x100008D, Payload().I32(3).I32(3).F64(1000).F64(0).F64(0), -100},
        {0x100008D, Payload().I32(3).I32(2).F64(0).F64(0).F64(0), -100},
        {0x1000095, Payload().I32(3).I32(1).F64(10.0).F64(9.0), -100},
        {0x1000095, Payload().I32(3).I32(1).F64(NAN).F64(9.0), -100},
        {0x1000099, Payload().I32(-1).I32(0).I32(1).F64(10.0), -20011},
        {0x1000099, Payload().I32(3).I32(5).I32(1).F64(10.0), -100},
        {0x1000095, Payload().I32(8).I32(1).F64(1.0).F64(9.0), -20011},
    };
    for (const Bad& b : bad) EXPECT_EQ(call(b.id, b.payload), b.rv) << std::hex << b.id;
    // Rows 8 and 10 were hit by refused Sets above; still reading their after values shows a
    // refusal leaves the stored setting unchanged.
    EXPECT_EQ(get(rows[8], 3), rows[8].after);
    EXPECT_EQ(get(rows[10], 3), rows[10].after);
}

TEST_F(Daemon, SpeedPatternRangeAndSoftLimitsActOnTheAxis) {
    ASSERT_EQ(call(0x1000061, Payload().I32(0).I32(1)), 0);
    // A constant speed without ramps: the speed word shows it at once.
    ASSERT_EQ(call(0x100008D, Payload().I32(0).I32(0).F64(1000.0).F64(0).F64(0)), 0);
    ASSERT_EQ(call(0x10000C1, Payload().I32(0).F64(500.0)), 0);
    ASSERT_TRUE(daemon.Advance(100));
    EXPECT_EQ(axis(0).Speed, 1000);
    EXPECT_EQ(axis(0).MotionState, 12);
    ASSERT_TRUE(daemon.Advance(300));
    EXPECT_NE(axis(0).MotionState, 0);
    ASSERT_TRUE(daemon.Advance(200));
    EXPECT_EQ(axis(0).MotionState, 0);
    EXPECT_EQ(axis(0).CommandCount, 500);
    // The speed range caps the work speed; the unit speed scales it.
    ASSERT_EQ(call(0x1000089, Payload().I32(0).F64(400.0)), 0);
    ASSERT_EQ(call(0x10000C1, Payload().I32(0).F64(500.0)), 0);
    ASSERT_TRUE(daemon.Advance(100));
    EXPECT_EQ(axis(0).Speed, 400);
    ASSERT_TRUE(daemon.Advance(2000));
    // The range is widened back to 655350, the row default seen above. The 1000 work speed times
    // unit speed 0.5 then shows as 500.
    ASSERT_EQ(call(0x1000089, Payload().I32(0).F64(655350.0)), 0);
    ASSERT_EQ(call(0x1000085, Payload().I32(0).F64(0.5)), 0);
    ASSERT_EQ(call(0x10000C1, Payload().I32(0).F64(500.0)), 0);
    ASSERT_TRUE(daemon.Advance(100));
    EXPECT_EQ(axis(0).Speed, 500);

    // Soft limits in user distances: 20 units at 10 counts a unit stop the axis at 200.
    ASSERT_EQ(call(0x1000061, Payload().I32(1).I32(1)), 0);
    ASSERT_EQ(call(0x1000081, Payload().I32(1).F64(10.0)), 0);
    ASSERT_EQ(call(0x1000095, Payload().I32(1).I32(1).F64(-5.0).F64(20.0)), 0);
    ASSERT_EQ(call(0x10000C1, Payload().I32(1).F64(50.0)), 0);
    ASSERT_TRUE(daemon.Advance(2000));
    EXPECT_EQ(axis(1).CommandCount, 200);
    EXPECT_EQ(call(0x10000C1, Payload().I32(1).F64(10.0)), -20106);
    // A new unit distance moves the limit with it.
    ASSERT_EQ(call(0x1000081, Payload().I32(1).F64(20.0)), 0);
    ASSERT_EQ(call(0x10000C1, Payload().I32(1).F64(50.0)), 0);
    ASSERT_TRUE(daemon.Advance(2000));
    EXPECT_EQ(axis(1).CommandCount, 400);
    ASSERT_EQ(call(0x1000095, Payload().I32(1).I32(0).F64(-5.0).F64(20.0)), 0);
    ASSERT_EQ(call(0x10000C1, Payload().I32(1).F64(10.0)), 0);
    ASSERT_TRUE(daemon.Advance(2000));
    EXPECT_EQ(axis(1).CommandCount, 600);
}

TEST_F(Daemon, SyncCountsRiseOncePerTickAndWrapPastZero) {
    // Only nodes 1 and 2 are active, so 300 ticks move their counters along nextSync's 1..255
    // cycle, crossing at least one wrap, while slot 3 keeps its start value.
    uint8_t expect1 = (*status)->NodeSyncCount[1], expect2 = (*status)->NodeSyncCount[2];
    const uint8_t idle = (*status)->NodeSyncCount[3];
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(tick());
        expect1 = nextSync(expect1);
        expect2 = nextSync(expect2);
        ASSERT_EQ((*status)->NodeSyncCount[1], expect1) << i;
        ASSERT_EQ((*status)->NodeSyncCount[2], expect2) << i;
    }
    EXPECT_EQ((*status)->NodeSyncCount[3], idle); // a node that is not active keeps its count
    std::vector<uint8_t> r;
    // 0x100016F reports node 1's current count, the same value the status area shows.
    EXPECT_EQ(call(0x100016F, Payload().I32(1), &r), 0);
    EXPECT_EQ(readI32(r, 0), expect1);

    ASSERT_EQ(call(0x1000061, Payload().I32(1).I32(1)), 0);
    ASSERT_EQ(call(0x10000C1, Payload().I32(1).F64(100.0)), 0);
    // A move request sets the node's sync target to the count one tick ahead, computed with the
    // same wrap as nextSync.
    EXPECT_EQ((*status)->NodeSyncTarget[1], nextSync((*status)->NodeSyncCount[1]));
}

// No reader sees the ticks of one advance one by one: like a skip, an advance
// never carries a counter past 255, so that a wait for the count after a
// request's sees it reached between two advances, whatever the count was.
TEST_F(Daemon, AnAdvanceNeverCarriesASyncCounterPast255) {
    // Ticks until node 1 reads 251, at most 255 ticks, which covers one full cycle from any start.
    for (int i = 0; i < 255 && (*status)->NodeSyncCount[1] != 251; ++i) ASSERT_TRUE(tick());
    ASSERT_EQ(int((*status)->NodeSyncCount[1]), 251);
    ASSERT_EQ(call(0x1000061, Payload().I32(1).I32(1)), 0); // servo on
    ASSERT_EQ(int((*status)->NodeSyncTarget[1]), 252);
    // Fifty 1 ms ticks from 251 would pass 255. The advance stops the counter at 255 instead, so a
    // reader waiting for target 252 sees a count at or above it.
    ASSERT_TRUE(daemon.Advance(50));
    EXPECT_EQ(int((*status)->NodeSyncCount[1]), 255);
    ASSERT_TRUE(daemon.Advance(50));
    // The next advance wraps to 1 and then counts one per tick: 1 + 49 = 50. tick(300) from 50
    // caps at 255 again, and a single tick then gives 1.
    EXPECT_EQ(int((*status)->NodeSyncCount[1]), 50); // 1 follows 255, then one a tick
    ASSERT_TRUE(tick(300));
    EXPECT_EQ(int((*status)->NodeSyncCount[1]), 255);
    ASSERT_TRUE(tick());
    EXPECT_EQ(int((*status)->NodeSyncCount[1]), 1);
}

TEST_F(Daemon, UserDataSyncWaitAndEmergency) {
    char text[32] = "hello";
    // Node 1's user data is 5 meaningful bytes in a 32-byte field. The Get reply is 40 bytes: a
    // 4-byte length, the 32 bytes, and the ReturnValue.
    ASSERT_EQ(call(0x1000163, Payload().I32(1).I32(5).Bytes(text, 32)), 0);
    std::vector<uint8_t> r;
    ASSERT_EQ(call(0x1000165, Payload().I32(1), &r), 0);
    ASSERT_EQ(r.size(), 40u);
    EXPECT_EQ(readI32(r, 0), 5);
    char back[32];
    std::memcpy(back, r.data() + 4, 32);
    EXPECT_EQ(std::memcmp(back, "hello\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32), 0);

    // The sync wait answers after the node's next tick, and only then.
    ASSERT_TRUE(client.Send(77, 0x1000173, Payload().I32(1).I32(0)));
    EXPECT_TRUE(client.Receive(200).empty());
    ASSERT_TRUE(tick());
    const auto frame = client.Receive();
    ASSERT_EQ(frame.size(), 16u);
    EXPECT_EQ(readI32(frame, 4), 77);
    EXPECT_EQ(readI32(frame, 12), 0);

    // Emergency stops the node's axes at once and shows STP.
    ASSERT_EQ(call(0x1000061, Payload().I32(2).I32(1)), 0);
    ASSERT_EQ(call(0x10000C9, Payload().I32(2).I32(1)), 0);
    ASSERT_TRUE(daemon.Advance(50));
    ASSERT_GT(axis(2).MotionState, 0);
    // Node 1's emergency stop halts axis 2, one of that node's axes, within the same request and
    // without an advance. STP (bit 13) stays set and moves are refused with -20103 until the
    // emergency is released.
    ASSERT_EQ(call(0x100000D, Payload().I32(1).I32(1)), 0);
    EXPECT_EQ(axis(2).MotionState, 0);
    EXPECT_NE(axis(2).MioStatus & (1u << 13), 0u);
    EXPECT_EQ(call(0x100000F, Payload().I32(1), &r), 0);
    EXPECT_EQ(readI32(r, 0), 1);
    EXPECT_EQ(call(0x10000C1, Payload().I32(2).F64(10.0)), -20103);
    ASSERT_EQ(call(0x100000D, Payload().I32(1).I32(0)), 0);
    EXPECT_EQ(axis(2).MioStatus & (1u << 13), 0u);
    EXPECT_EQ(call(0x10000C1, Payload().I32(2).F64(10.0)), 0);
}

TEST_F(Daemon, AlarmResetNodeResetStopAndWaitDone) {
    // The control line sets MioStatus bit 1 of axis 3. While it is set, moves are refused with
    // -20102, and 0x1000011 clears the bit.
    ASSERT_TRUE(daemon.Control().Ok("mio 3 1 1"));
    EXPECT_NE(axis(3).MioStatus & 2u, 0u);
    ASSERT_EQ(call(0x1000061, Payload().I32(3).I32(1)), 0);
    EXPECT_EQ(call(0x10000C1, Payload().I32(3).F64(10.0)), -20102);
    ASSERT_EQ(call(0x1000011, Payload().I32(3).I32(1)), 0);
    EXPECT_EQ(axis(3).MioStatus & 2u, 0u);

    // A decelerating stop that waits answers once the axis stands.
    ASSERT_EQ(call(0x10000C9, Payload().I32(3).I32(0)), 0);
    ASSERT_TRUE(daemon.Advance(200));
    // The stop with wait gets no reply during the first 150 ms while the axis decelerates. The
    // 16-byte reply arrives after the clock is advanced past the stop.
    ASSERT_TRUE(client.Send(9, 0x10000CB, Payload().I32(3).I32(1).I32(1)));
    EXPECT_TRUE(client.Receive(150).empty());
    ASSERT_TRUE(daemon.Advance(1000));
    EXPECT_EQ(client.Receive().size(), 16u);
    EXPECT_EQ(axis(3).MotionState, 0);
    EXPECT_LT(axis(3).CommandCount, 0); // direction 0 runs towards minus

    // Node reset stops the node's axes and clears its digital outputs.
    ASSERT_EQ(call(0x1000201, Payload().I32(20).I32(1)), 0);
    EXPECT_EQ((*status)->DioWords[0], 1u << 20);
    ASSERT_EQ(call(0x10000C9, Payload().I32(3).I32(1)), 0);
    ASSERT_TRUE(daemon.Advance(50));
    ASSERT_EQ(call(0x100000B, Payload().I32(1).I32(0)), 0);
    EXPECT_EQ((*status)->DioWords[0], 0u);
    EXPECT_EQ(axis(3).MotionState, 0);
}

// ---- Motion meanings on the virtual clock ---------------------------------------------

namespace {

// Both helpers pad to 32 entries, because the multi-axis and map requests carry fixed 32-slot
// arrays after the count. Callers pass the count separately as the first I32.
Payload& axisList(Payload& p, std::vector<int32_t> axes) {
    axes.resize(32, 0);
    for (int32_t a : axes) p.I32(a);
    return p;
}
Payload& valueList(Payload& p, std::vector<double> values) {
    values.resize(32, 0.0);
    for (double v : values) p.F64(v);
    return p;
}

} // namespace

// Default work speed 10000 at 50 % gives 5000. The move starts from initial speed 2000, so the
// first tick already shows at least 2000 and the ramp reaches 5000 within 500 ms.
TEST_F(Daemon, SpeedRatiosInitialSpeedTwoSpeedMovesAndTheTarget) {
    ASSERT_EQ(call(0x1000061, Payload().I32(0).I32(1)), 0);
    // Half the work speed, trapezoidal, from an initial speed.
    ASSERT_EQ(call(0x10000BD, Payload().I32(0).I32(1).F64(50.0).F64(100.0).F64(100.0)), 0);
    ASSERT_EQ(call(0x10000D5, Payload().I32(0).F64(2000.0)), 0);
    std::vector<uint8_t> r;
    EXPECT_EQ(call(0x10000BF, Payload().I32(0), &r), 0);
    EXPECT_EQ(readI32(r, 0), 1);
    EXPECT_EQ(readF64(r, 4), 50.0);
    EXPECT_EQ(call(0x10000D7, Payload().I32(0), &r), 0);
    EXPECT_EQ(readF64(r, 0), 2000.0);

    ASSERT_EQ(call(0x10000C1, Payload().I32(0).F64(20000.0)), 0);
    ASSERT_TRUE(tick());
    EXPECT_GE(axis(0).Speed, 2000);
    ASSERT_TRUE(daemon.Advance(500));
    EXPECT_EQ(axis(0).Speed, 5000);
    EXPECT_EQ(call(0x10000D3, Payload().I32(0), &r), 0);
    EXPECT_EQ(readF64(r, 0), 20000.0);
    ASSERT_TRUE(daemon.Advance(5000));
    ASSERT_EQ(axis(0).CommandCount, 20000);

    // A two-speed move covers its last RDP offset at its second speed.
    ASSERT_EQ(call(0x10000D9, Payload().I32(0).F64(1000.0)), 0);
    EXPECT_EQ(call(0x10000DB, Payload().I32(0), &r), 0);
    EXPECT_EQ(readF64(r, 0), 1000.0);
    ASSERT_EQ(call(0x10000DD, Payload().I32(0).F64(4000.0).F64(500.0)), 0);
    std::set<int> tailSpeeds;
    for (int i = 0; i < 100 && axis(0).MotionState != 0; ++i) {
        ASSERT_TRUE(daemon.Advance(100));
        if (axis(0).CommandCount > 23100 && axis(0).CommandCount < 23900) tailSpeeds.insert(axis(0).Speed);
    }
    EXPECT_EQ(tailSpeeds, (std::set<int>{500}));
    EXPECT_EQ(axis(0).CommandCount, 24000);
    // An absolute two-speed move to 0 from 24000 returns the axis to 0 within 10 s.
    EXPECT_EQ(call(0x10000DF, Payload().I32(0).F64(0.0).F64(500.0)), 0);
    ASSERT_TRUE(daemon.Advance(10000));
    EXPECT_EQ(axis(0).CommandCount, 0);

    struct Case {
        uint32_t id;
        std::vector<uint8_t> payload;
        int32_t result;
    } bad[] = {
        {0x10000BD, Payload().I32(0).I32(1).F64(0.0).F64(100.0).F64(100.0), -100},
        {0x10000BD, Payload().I32(0).I32(3).F64(10.0).F64(100.0).F64(100.0), -100},
        {0x10000D5, Payload().I32(0).F64(-1.0), -100},
        {0x10000DD, Payload().I32(0).F64(10.0).F64(-1.0), -100},
        {0x10000D3, Payload().I32(8), -20011},
    };
    for (const auto& c : bad) EXPECT_EQ(call(c.id, c.payload), c.result) << std::hex << c.id;
}

TEST_F(Daemon, HomeSearchFindsTheOriginAndKeepsTheSuccessFlag) {
    ASSERT_EQ(call(0x1000061, Payload().I32(1).I32(1)), 0);
    ASSERT_EQ(call(0x10000C5, Payload().I32(1).F64(3000.0)), 0);
    ASSERT_TRUE(daemon.Advance(2000));
    // The escape distance is the first double in the home configuration; the Get reply returns it
    // at byte 12, after three ints.
    ASSERT_EQ(call(0x10000A5, Payload().I32(1).I32(0).I32(0).I32(0).F64(10.0).F64(0.0)), 0);
    ASSERT_EQ(call(0x10000AD, Payload().I32(1).I32(1).F64(4000.0).F64(40000.0).F64(40000.0).F64(400.0)), 0);
    ASSERT_EQ(call(0x10000A9, Payload().I32(1).I32(1)), 0); // both cleared once it is over
    std::vector<uint8_t> r;
    EXPECT_EQ(call(0x10000A7, Payload().I32(1), &r), 0);
    EXPECT_EQ(readF64(r, 12), 10.0); // EscDist
    EXPECT_EQ(call(0x10000AF, Payload().I32(1), &r), 0);
    EXPECT_EQ(readF64(r, 4), 4000.0);

    // While the search runs, MotionState stays at 16 and the success flag stays clear. The loop
    // polls for at most 10 s.
    ASSERT_EQ(call(0x10000B1, Payload().I32(1)), 0);
    EXPECT_EQ(axis(1).MotionState, 16);
    EXPECT_EQ(axis(1).HomeFlags & 1, 0);
    for (int i = 0; i < 100 && axis(1).MotionState == 16; ++i) ASSERT_TRUE(daemon.Advance(100));
    EXPECT_EQ(axis(1).MotionState, 0);
    EXPECT_EQ(axis(1).CommandCount, 0);
    EXPECT_EQ(axis(1).HomeFlags & 1, 1);
    ASSERT_EQ(call(0x10000B5, Payload().I32(1).I32(0)), 0);
    EXPECT_EQ(axis(1).HomeFlags & 1, 0);

    // Refused as the PCI SDK refuses them: a home mode beyond the page's 13, an EZ count
    // beyond what the search counts, a negative escape distance, a fifth position-clear item.
    EXPECT_EQ(call(0x10000A5, Payload().I32(1).I32(12).I32(0).I32(1 << 20).F64(0.0).F64(-5.0)), 0);
    EXPECT_EQ(call(0x10000A5, Payload().I32(1).I32(13).I32(0).I32(0).F64(0.0).F64(0.0)), -100);
    EXPECT_EQ(call(0x10000A5, Payload().I32(1).I32(-1).I32(0).I32(0).F64(0.0).F64(0.0)), -100);
    EXPECT_EQ(call(0x10000A5, Payload().I32(1).I32(0).I32(0).I32((1 << 20) + 1).F64(0.0).F64(0.0)), -100);
    EXPECT_EQ(call(0x10000A5, Payload().I32(1).I32(0).I32(0).I32(0).F64(-1.0).F64(0.0)), -100);
    EXPECT_EQ(call(0x10000A7, Payload().I32(1), &r), 0);
    EXPECT_EQ(readI32(r, 0), 12); // the last one taken
    // Position-clear items run 0..3, so 4 is refused. A home speed pattern with a zero first speed
    // is refused too.
    EXPECT_EQ(call(0x10000A9, Payload().I32(1).I32(4)), -100);
    EXPECT_EQ(call(0x10000AD, Payload().I32(1).I32(1).F64(0.0).F64(1.0).F64(1.0).F64(1.0)), -100);
}

TEST_F(Daemon, CountersAndPositionsAreSetByTarget) {
    ASSERT_EQ(call(0x1000081, Payload().I32(2).F64(10.0)), 0);
    struct Case {
        uint32_t id;
        int32_t target;
        double value;
        int32_t result;
        int field; // 0 command, 1 feedback, 3 Count5
        int32_t expect;
    } cases[] = {
        {0x1000145, 0, 123, 0, 0, 123},   {0x1000145, 1, 77, 0, 1, 77},  {0x1000145, 3, 9, 0, 3, 9},
        {0x1000149, 0, 1.5, 0, 0, 15},    {0x1000145, 2, 5, -100, 0, 15},
    };
    for (const auto& c : cases) {
        Payload p;
        p.I32(2).I32(c.target);
        // 0x1000145 takes an integer count and 0x1000149 a double in user units. With unit
        // distance 10, the value 1.5 becomes 15 counts. Target 2 is refused with -100 and leaves
        // the command count at 15.
        c.id == 0x1000145 ? p.I32(int32_t(c.value)) : p.F64(c.value);
        EXPECT_EQ(call(c.id, p), c.result) << c.target;
        const auto& a = axis(2);
        EXPECT_EQ(c.field == 0 ? a.CommandCount : c.field == 1 ? a.FeedbackCount : a.Count5, c.expect) << c.target;
    }
}

TEST_F(Daemon, MultiAxisMovesStartTogetherAllOrNoneAndTheirWaitsHoldTheReply) {
    for (int a : {0, 1, 4}) ASSERT_EQ(call(0x1000061, Payload().I32(a).I32(1)), 0);
    Payload move;
    move.I32(3);
    // Count 3, then axes and distances, then a trailing 1 that holds the reply until all three
    // axes stand. No reply comes within 150 ms, and one arrives after the 1000 ms advance.
    valueList(axisList(move, {0, 1, 4}), {100.0, 50.0, 200.0}).I32(1);
    ASSERT_TRUE(client.Send(3, 0x10000E1, move));
    EXPECT_TRUE(client.Receive(150).empty());
    EXPECT_GT(axis(0).MotionState, 0);
    EXPECT_GT(axis(4).MotionState, 0); // another node, started in the same request
    ASSERT_TRUE(daemon.Advance(1000));
    const auto reply = client.Receive();
    ASSERT_EQ(reply.size(), 16u);
    EXPECT_EQ(readI32(reply, 12), 0);
    EXPECT_EQ(axis(0).CommandCount, 100);
    EXPECT_EQ(axis(1).CommandCount, 50);
    EXPECT_EQ(axis(4).CommandCount, 200);

    Payload to;
    to.I32(2);
    // Absolute targets of -5000 leave both axes moving after 50 ms, so the is-done query over axes
    // 0 and 1 answers 0.
    valueList(axisList(to, {0, 1}), {-5000.0, -5000.0});
    ASSERT_EQ(call(0x10000E9, to), 0);
    ASSERT_TRUE(daemon.Advance(50));
    Payload isDone;
    axisList(isDone.I32(2), {0, 1});
    std::vector<uint8_t> r;
    EXPECT_EQ(call(0x10000EF, isDone, &r), 0);
    EXPECT_EQ(readI32(r, 0), 0);
    // One axis busy refuses the whole start.
    Payload busy;
    busy.I32(2);
    // Axis 0 is still moving, so the whole start is refused with -20104. Axis 4, listed first,
    // must not move either; it stays at 200.
    valueList(axisList(busy, {4, 0}), {10.0, 10.0});
    EXPECT_EQ(call(0x10000E5, busy), -20104);
    Payload stop;
    // The stop list is followed by two ints, and the reply is held until both axes stand.
    axisList(stop.I32(2), {0, 1}).I32(1).I32(1);
    ASSERT_TRUE(client.Send(4, 0x10000EB, stop));
    EXPECT_TRUE(client.Receive(150).empty());
    ASSERT_TRUE(daemon.Advance(1000));
    EXPECT_EQ(client.Receive().size(), 16u);
    EXPECT_EQ(call(0x10000EF, isDone, &r), 0);
    EXPECT_EQ(readI32(r, 0), 1);
    EXPECT_EQ(axis(4).CommandCount, 200);

    Payload jog;
    jog.I32(2);
    // Directions are listed per axis: axis 0 runs with 1, and axis 4 with 0, counting down from
    // 200.
    axisList(axisList(jog, {0, 4}), {1, 0});
    ASSERT_EQ(call(0x10000E3, jog), 0);
    ASSERT_TRUE(daemon.Advance(100));
    const int32_t from0 = axis(0).CommandCount;
    ASSERT_TRUE(daemon.Advance(100));
    EXPECT_GT(axis(0).CommandCount, from0);
    EXPECT_LT(axis(4).CommandCount, 200);
    Payload emg;
    axisList(emg.I32(2), {0, 4});
    ASSERT_EQ(call(0x10000ED, emg), 0);
    EXPECT_EQ(axis(0).MotionState, 0);
    EXPECT_EQ(axis(4).MotionState, 0);

    Payload none, twice;
    // An empty axis list and an axis listed twice are both refused with -100 before anything
    // starts.
    valueList(axisList(none.I32(0), {}), {});
    valueList(axisList(twice.I32(2), {1, 1}), {5.0, 5.0});
    EXPECT_EQ(call(0x10000E5, none), -100);
    EXPECT_EQ(call(0x10000E5, twice), -100);
}

TEST_F(Daemon, MapsRunLinesAndArcsAtTheirVectorSpeed) {
    for (int a : {0, 1, 4}) ASSERT_EQ(call(0x1000061, Payload().I32(a).I32(1)), 0);
    // Mask 0x11 selects axes 0 and 4, which lie on different nodes, so the map is refused. Mask
    // 0x3 below selects axes 0 and 1 of one node.
    EXPECT_EQ(call(0x10000F3, Payload().I32(5).I32(1).I32(0x11).I32(0)), -100); // axes of two nodes
    Payload line;
    valueList(line.I32(5), {100.0, 50.0});
    EXPECT_EQ(call(0x1000101, line), -20009);
    ASSERT_EQ(call(0x10000F3, Payload().I32(5).I32(1).I32(0x3).I32(0)), 0);
    ASSERT_EQ(call(0x10000FB, Payload().I32(5).I32(1).I32(1).F64(1000.0).F64(10000.0).F64(10000.0)), 0);
    std::vector<uint8_t> r;
    EXPECT_EQ(call(0x10000FD, Payload().I32(5), &r), 0);
    EXPECT_EQ(readF64(r, 8), 1000.0);

    // A line of (100, 50) keeps axis 0 at twice axis 1, within 2 counts, at every 5 ms sample, and
    // both axes stop on the same tick.
    ASSERT_EQ(call(0x1000101, line), 0);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(daemon.Advance(5));
        ASSERT_NEAR(axis(0).CommandCount, 2 * axis(1).CommandCount, 2) << i;
        ASSERT_EQ(axis(0).MotionState == 0, axis(1).MotionState == 0) << i; // they arrive together
    }
    ASSERT_TRUE(daemon.Advance(1000));
    EXPECT_EQ(axis(0).CommandCount, 100);
    EXPECT_EQ(axis(1).CommandCount, 50);

    // Each arc from where the last one ended; centre (0, 50), radius 100.
    struct Arc {
        uint32_t id;
        std::vector<double> values;
        int dir; // -1: none
        int x, y;
    } arcs[] = {
        {0x1000109, {-100, 0, 90}, -1, 0, 150},          // centre offset, angle counter-clockwise
        {0x100010D, {0, 50, -90}, -1, 100, 50},          // absolute centre, back clockwise
        {0x1000111, {-100, 0, -200, 0}, 1, -100, 50},    // end point offset, counter-clockwise
        {0x1000115, {0, 50, 100, 50}, 0, 100, 50},       // absolute end point, clockwise
        {0x1000119, {-100, 100, -200, 0, 0}, -1, -100, 50}, // through two further points
        {0x100011D, {0, -50, 100, 50, 0}, -1, 100, 50},
    };
    // Each arc starts where the previous one ended, so an early failure shifts every later end
    // point. The first arc goes from (100, 50) around centre (0, 50), 90 degrees
    // counter-clockwise, to (0, 150).
    for (const Arc& a : arcs) {
        Payload p;
        p.I32(5);
        for (double v : a.values) p.F64(v);
        if (a.dir >= 0) p.I32(a.dir);
        ASSERT_EQ(call(a.id, p), 0) << std::hex << a.id;
        ASSERT_TRUE(daemon.Advance(1500));
        EXPECT_EQ(axis(0).MotionState, 0) << std::hex << a.id;
        EXPECT_NEAR(axis(0).CommandCount, a.x, 1) << std::hex << a.id;
        EXPECT_NEAR(axis(1).CommandCount, a.y, 1) << std::hex << a.id;
    }

    Payload far;
    valueList(far.I32(5), {100000.0, 100000.0});
    // A far line is still running after 100 ms. 0x100011F stops it short of 1000 counts, 0x10000F9
    // then releases map 5, and lines or other map requests on it are refused with -20009 until it
    // is mapped again.
    ASSERT_EQ(call(0x1000101, far), 0);
    ASSERT_TRUE(daemon.Advance(100));
    EXPECT_GT(axis(0).MotionState, 0);
    ASSERT_EQ(call(0x100011F, Payload().I32(5)), 0);
    ASSERT_TRUE(daemon.Advance(1000));
    EXPECT_EQ(axis(0).MotionState, 0);
    EXPECT_LT(axis(0).CommandCount, 1000);
    ASSERT_EQ(call(0x10000F9, Payload().I32(5)), 0);
    EXPECT_EQ(call(0x1000101, line), -20009);
    EXPECT_EQ(call(0x1000121, Payload().I32(5)), -20009);
}

// Vector mode, and master speed mode: percentages of the configured speeds
// of the map's lowest axis, in counts through its unit speed, taken when a
// move starts, at most 100 %.
TEST_F(Daemon, MapsRunTheMapSpeedModes) {
    // configure sets mode 1 with the three speeds. Master speed mode takes these when a move
    // starts, so each case sets the master's speeds before its line.
    auto configure = [&](int a, const simtest::AxisSpeeds& s) {
        return call(0x100008D, Payload().I32(a).I32(1).F64(s.work).F64(s.acc).F64(s.dec));
    };
    auto pattern = [&](int isVector, double vel, double acc, double dec) {
        return call(0x10000FB, Payload().I32(0).I32(isVector).I32(1).F64(vel).F64(acc).F64(dec));
    };
    const simtest::AxisSpeeds cfg[] = {simtest::kMasterSpeeds, simtest::kOtherSpeeds};
    for (int a = 0; a < 2; ++a) {
        ASSERT_EQ(call(0x1000061, Payload().I32(a).I32(1)), 0);
        ASSERT_EQ(configure(a, cfg[a]), 0);
    }
    ASSERT_EQ(call(0x10000F3, Payload().I32(0).I32(1).I32(0x3).I32(0)), 0);
    for (const auto& c : simtest::kMapSpeedCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(configure(0, c.master), 0);
        ASSERT_EQ(pattern(c.isVector, c.vel, c.acc, c.dec), 0);
        Payload line;
        valueList(line.I32(0), {c.dist0, c.dist1});
        ASSERT_EQ(call(0x1000101, line), 0);
        double peak[2] = {};
        bool done = false;
        int ms = 0;
        // Steps 1 ms at a time, for at most 100 s, until both axes stand. ms counts the steps, so
        // the run time is ms x 0.001 s, checked within 5 ms.
        for (; ms < 100000 && !done; ++ms) {
            ASSERT_TRUE(daemon.Advance(1));
            for (int a = 0; a < 2; ++a)
                peak[a] = std::max(peak[a], std::fabs(double(axis(a).Speed)));
            done = axis(0).MotionState == 0 && axis(1).MotionState == 0;
        }
        // Peaks are checked within 1 %. In masterFull, 100 % of 10000 with 100000 ramps covers
        // 3000 counts as 0.1 s up (500 counts), 0.2 s at 10000 (2000 counts) and 0.1 s down, 0.4 s
        // in all.
        EXPECT_NEAR(peak[0], c.peak0, c.peak0 * 0.01);
        EXPECT_NEAR(peak[1], c.peak1, c.peak1 * 0.01);
        EXPECT_NEAR(ms * 0.001, c.seconds, 0.005);
    }
    // An arc runs at them along its path; a unit speed of 2 doubles the
    // master's configured speeds in counts.
    ASSERT_EQ(configure(0, cfg[0]), 0);
    ASSERT_EQ(call(0x1000085, Payload().I32(0).F64(2.0)), 0);
    // 50 % of the master's 10000, doubled by unit speed 2, gives 10000 counts a second along the
    // circle. The two axis speeds therefore combine to 10000 within 5.
    ASSERT_EQ(pattern(0, 50, 100, 100), 0);
    ASSERT_EQ(call(0x1000109, Payload().I32(0).F64(1000).F64(0).F64(360)), 0);
    ASSERT_TRUE(daemon.Advance(500));
    EXPECT_NEAR(std::hypot(axis(0).Speed, axis(1).Speed), 10000, 5);
}

TEST_F(Daemon, ControlSetsChannelsAndFlags) {
    // Control lines write straight into the status area: an analog value, a counter, a node's
    // active flag, the daemon flags, and MioStatus bit 4 of axis 7.
    ASSERT_TRUE(daemon.Control().Ok("analog 7 -1234"));
    ASSERT_TRUE(daemon.Control().Ok("counter 2 99"));
    ASSERT_TRUE(daemon.Control().Ok("active 9 1"));
    ASSERT_TRUE(daemon.Control().Ok("flags 4"));
    ASSERT_TRUE(daemon.Control().Ok("mio 7 4 1"));
    EXPECT_EQ((*status)->AiValues[7], -1234);
    EXPECT_EQ((*status)->CounterValues[2], 99);
    EXPECT_EQ((*status)->NodeActive[9], 1);
    EXPECT_EQ((*status)->DaemonFlags, 4u);
    EXPECT_NE(axis(7).MioStatus & (1u << 4), 0u);
    // Malformed lines and channels beyond the topology are refused, the line named.
    for (const char* line : {"analog 8 1", "input 80 1", "mio 8 0 1", "counter x 1", "advance", "fault delay",
                             "frobnicate", "active 255 1"}) {
        const std::string s = daemon.Control().Status(line);
        EXPECT_EQ(s.rfind("error \"" + std::string(line) + "\"", 0), 0u) << s;
    }
}

// ---- Faults -------------------------------------------------------------------------

TEST_F(Daemon, RefusedAndScriptedReplies) {
    ASSERT_EQ(call(0x1000061, Payload().I32(0).I32(1)), 0);
    // The refusal applies to the next 0x10000C1 only. That one returns -7 and moves nothing; the
    // request after it moves normally.
    ASSERT_TRUE(daemon.Fault("refuse 0x10000C1 -7"));
    EXPECT_EQ(call(0x10000C1, Payload().I32(0).F64(100.0)), -7);
    ASSERT_TRUE(daemon.Advance(500));
    EXPECT_EQ(axis(0).CommandCount, 0); // nothing moved
    EXPECT_EQ(call(0x10000C1, Payload().I32(0).F64(100.0)), 0); // only the next one

    // The scripted reply is served for the next 2 requests of that id and then the daemon answers
    // normally again.
    ASSERT_TRUE(daemon.Fault("script 0x1000015 0500000006000000ffffffff 2"));
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> r;
        EXPECT_EQ(call(0x1000015, {}, &r), -1);
        EXPECT_EQ(readI32(r, 0), 5);
        EXPECT_EQ(readI32(r, 4), 6);
    }
    EXPECT_EQ(call(0x1000015, {}), 0);
}

TEST_F(Daemon, DelayedAndSplitReplies) {
    // A 50 ms delay makes the node-information call take at least 50 ms of real time.
    ASSERT_TRUE(daemon.Fault("delay 50"));
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(client.Call(kNodeInfo, Payload().I32(1)).size(), 764u);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));

    // With a split of 20 ms, the 776-byte frame arrives as a first half of 388 bytes and the rest
    // at least 15 ms later. The length word in the first half still reads 776.
    ASSERT_TRUE(daemon.Fault("split 20"));
    ASSERT_TRUE(client.Send(3, kNodeInfo, Payload().I32(1)));
    const auto first = client.ReceiveAvailable();
    t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(first.size(), 388u);
    std::vector<uint8_t> rest;
    while (first.size() + rest.size() < 776) {
        const auto more = client.ReceiveAvailable();
        ASSERT_FALSE(more.empty());
        rest.insert(rest.end(), more.begin(), more.end());
    }
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(15));
    EXPECT_EQ(readI32(first, 0), 776);
}

TEST_F(Daemon, BadLengthsLateSilentDropAndBadNodeRecords) {
    // Four replies with a bad length keep their 20 bytes, but the length word reads 0 or 1025
    // instead of 20. The fifth request is answered normally.
    ASSERT_TRUE(daemon.Fault("badlength 4"));
    std::set<int32_t> lengths;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(client.Send(uint32_t(i + 1), 0x1000169, Payload().I32(1)));
        const auto got = client.ReceiveAvailable();
        ASSERT_EQ(got.size(), 20u);
        lengths.insert(readI32(got, 0));
    }
    EXPECT_EQ(lengths, (std::set<int32_t>{0, 1025}));
    EXPECT_EQ(call(0x1000169, Payload().I32(1)), 0);

    // Late: held until the next request, then both answers in order.
    ASSERT_TRUE(daemon.Fault("late"));
    // The late reply for seq 20 is held until seq 21 arrives, and then both replies come in
    // request order.
    ASSERT_TRUE(client.Send(20, 0x1000169, Payload().I32(1)));
    EXPECT_TRUE(client.Receive(150).empty());
    ASSERT_TRUE(client.Send(21, 0x1000169, Payload().I32(1)));
    EXPECT_EQ(readI32(client.Receive(), 4), 20);
    EXPECT_EQ(readI32(client.Receive(), 4), 21);

    // Silent: no answer at all, the next request is served.
    ASSERT_TRUE(daemon.Fault("silent"));
    ASSERT_TRUE(client.Send(30, 0x1000169, Payload().I32(1)));
    EXPECT_TRUE(client.Receive(150).empty());
    ASSERT_TRUE(client.Send(31, 0x1000169, Payload().I32(1)));
    EXPECT_EQ(readI32(client.Receive(), 4), 31);

    // Bad node records alternate: the first reply has 11 at payload byte 16, where the DIO count
    // sits, and the next has the true 3.
    ASSERT_TRUE(daemon.Fault("badnodes"));
    std::vector<uint8_t> r;
    EXPECT_EQ(call(kNodeInfo, Payload().I32(1), &r), 0);
    EXPECT_EQ(readI32(r, 16), 11);
    EXPECT_EQ(call(kNodeInfo, Payload().I32(1), &r), 0);
    EXPECT_EQ(readI32(r, 16), 3);

    // Drop closes the connection without a reply. A new connection is served as usual.
    ASSERT_TRUE(daemon.Fault("drop"));
    ASSERT_TRUE(client.Send(40, 0x1000169, Payload().I32(1)));
    EXPECT_TRUE(client.WaitClosed());
    NwRawClient again;
    ASSERT_TRUE(again.Connect(daemon.Port()));
    EXPECT_EQ(again.Call(0x1000169, Payload().I32(1)).size(), 8u);
}

// ---- Connections ---------------------------------------------------------------------

class IdleLimitedDaemon : public Daemon {
protected:
    // The idle limit is 1000 ms on the virtual clock, so Advance, not wall time, makes a
    // connection idle.
    std::vector<std::string> DaemonArgs() const override { return {"--virtual-clock", "--idle-ms", "1000"}; }
};

TEST_F(IdleLimitedDaemon, IdleConnectionsGiveTheirSlotsToNewClientsOnceIdlePastTheLimit) {
    // With the fixture's client every one of the 64 slots is taken.
    std::vector<std::unique_ptr<NwRawClient>> idle;
    // 63 idle clients plus the fixture's client take every slot. The wait on stats makes sure all
    // 64 are accepted before the 65th connects.
    for (int i = 0; i < 63; ++i) {
        idle.push_back(std::make_unique<NwRawClient>());
        ASSERT_TRUE(idle.back()->Connect(daemon.Port()));
    }
    ASSERT_TRUE(waitUntil([&] { return daemon.Control().Status("stats").find("connections=64 ") != std::string::npos; }));
    // With every slot busy and none idle past the limit, the newcomer is closed and counted as
    // refused.
    NwRawClient early;
    ASSERT_TRUE(early.Connect(daemon.Port()));
    EXPECT_TRUE(early.WaitClosed());

    // After 1000 ms on the clock every connection is past the limit. The fixture's call makes its
    // connection active again, so only the idle clients can be evicted.
    ASSERT_TRUE(daemon.Advance(1000));
    EXPECT_EQ(call(0x1000169, Payload().I32(1)), 0); // the fixture's client stays busy
    // The late client is served because the longest-idle connection, idle.front(), gives up its
    // slot. stats then shows one refusal and one eviction.
    NwRawClient late;
    ASSERT_TRUE(late.Connect(daemon.Port()));
    EXPECT_EQ(readI32(late.Call(kNodeInfo, Payload().I32(2)), 0), 2);
    // The one idle longest gave its slot.
    EXPECT_TRUE(idle.front()->WaitClosed());
    const std::string stats = daemon.Control().Status("stats");
    EXPECT_NE(stats.find("refused=1 evicted=1 "), std::string::npos) << stats;
    EXPECT_EQ(call(0x1000169, Payload().I32(1)), 0);
}

// ---- Shut-down and refusals -------------------------------------------------------------

namespace {

// What one daemon and the libraries using it leave in /dev/shm: the status
// area, the library's two mutexes and the ready event.
std::vector<std::string> shmObjects(const std::string& suffix) {
    // On Linux a named semaphore's file carries the sem. prefix, which is why only the event path
    // has it.
    return {"/dev/shm/_QNSDK_SHARED_MEMORY_" + suffix, "/dev/shm/_NWSDK_MUTEX_" + suffix,
            "/dev/shm/NWSDK_LOG_MUTEX" + suffix, "/dev/shm/sem.DAEMON_ACTIVE_EVENT" + suffix};
}

// The mutexes a loaded library would have made.
void makeLibraryMutexes(const std::string& suffix, nwos::NamedMutex (&m)[2]) {
    // These mutexes are made as a loaded library would make them, so that shut-down must also
    // remove objects it did not create.
    ASSERT_TRUE(m[0].Open("/_NWSDK_MUTEX_" + suffix));
    ASSERT_TRUE(m[1].Open("/NWSDK_LOG_MUTEX" + suffix));
}

} // namespace

TEST(DaemonProgram, SigtermRemovesEveryObjectOfItsSuffix) {
    NwDaemonProcess d;
    ASSERT_TRUE(d.Start({})) << d.Output();
    nwos::NamedMutex mutexes[2];
    makeLibraryMutexes(d.Suffix(), mutexes);
    for (const auto& o : shmObjects(d.Suffix())) ASSERT_TRUE(std::filesystem::exists(o)) << o;
    ASSERT_TRUE(std::filesystem::exists(d.ControlPath()));
    // The real clock ticks by itself.
    {
        // Without --virtual-clock the sync counter moves on its own, and an advance over the
        // control socket is refused.
        StatusView status(d.Suffix());
        const uint8_t before = status->NodeSyncCount[1];
        EXPECT_TRUE(waitUntil([&] { return status->NodeSyncCount[1] != before; }));
    }
    EXPECT_EQ(d.Control().Status("advance 10").rfind("error", 0), 0u);

    // SIGTERM makes the daemon exit 0 after unlinking every object of its suffix and the control
    // socket.
    ASSERT_EQ(d.Terminate(), 0);
    for (const auto& o : shmObjects(d.Suffix())) EXPECT_FALSE(std::filesystem::exists(o)) << o;
    EXPECT_FALSE(std::filesystem::exists(d.ControlPath()));
}

TEST(DaemonProgram, AStartAfterAKillTakesOverWhatTheKilledOneLeft) {
    NwDaemonProcess first;
    ASSERT_TRUE(first.Start({}, false)) << first.Output();
    const std::string suffix = first.Suffix();
    nwos::NamedMutex mutexes[2];
    makeLibraryMutexes(suffix, mutexes);
    // SIGKILL leaves every object behind. A second daemon given the same suffix takes them over,
    // serves requests, rewrites the version and removes them all on SIGTERM.
    ASSERT_EQ(::kill(first.Pid(), SIGKILL), 0);
    first.Wait();
    for (const auto& o : shmObjects(suffix)) ASSERT_TRUE(std::filesystem::exists(o)) << o;

    NwDaemonProcess second;
    ASSERT_TRUE(second.Start({"--ipc-suffix", suffix}, false)) << second.Output();
    EXPECT_EQ(second.Suffix(), suffix);
    NwRawClient c;
    ASSERT_TRUE(c.Connect(second.Port()));
    EXPECT_EQ(readI32(c.Call(kNodeInfo, Payload().I32(1)), 0), 1);
    {
        StatusView status(suffix);
        EXPECT_EQ(std::string(status->DaemonVersion), NWSDK_VERSION_TEXT);
    }
    ASSERT_EQ(second.Terminate(), 0);
    for (const auto& o : shmObjects(suffix)) EXPECT_FALSE(std::filesystem::exists(o)) << o;
}

TEST(DaemonProgram, RefusesAForeignStatusAreaASecondDaemonAndBadArguments) {
    const std::string suffix = uniqueIpcSuffix();
    const std::string area = "/_QNSDK_SHARED_MEMORY_" + suffix;
    // A 4096-byte area made ahead of the daemon with O_EXCL cannot be a daemon's. The daemon exits
    // 1 naming it and leaves its size unchanged.
    const int fd = ::shm_open(area.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 4096), 0);
    ::close(fd);
    NwDaemonProcess wrong;
    ASSERT_TRUE(wrong.Launch({"--port", "0", "--ipc-suffix", suffix}));
    EXPECT_EQ(wrong.Wait(), 1);
    EXPECT_NE(wrong.Output().find(area), std::string::npos) << wrong.Output();
    struct stat st {};
    EXPECT_EQ(::stat(("/dev/shm" + area).c_str(), &st), 0); // left as it was
    EXPECT_EQ(st.st_size, 4096);
    ::shm_unlink(area.c_str());

    NwDaemonProcess first;
    ASSERT_TRUE(first.Start({}, false)) << first.Output();
    {
        NwDaemonProcess second;
        // A second daemon on a live suffix exits 1 with a message containing already runs, and the
        // first keeps running.
        ASSERT_TRUE(second.Launch({"--port", "0", "--ipc-suffix", first.Suffix()}));
        EXPECT_EQ(second.Wait(), 1);
        EXPECT_NE(second.Output().find("already runs"), std::string::npos) << second.Output();
    }
    EXPECT_EQ(first.Stop(), 0);

    // Each bad argument (a port above 65535, a suffix with a slash, a tick of 5 us, an unknown
    // flag, a missing topology file) makes the daemon exit non-zero. A fresh suffix is put in
    // front so these launches cannot collide with other tests.
    for (std::vector<std::string> args : {std::vector<std::string>{"--port", "70000"}, {"--ipc-suffix", "a/b"},
                                          {"--tick-us", "5"}, {"--bogus"}, {"--topology", "/nonexistent/topo"}}) {
        NwDaemonProcess bad;
        args.insert(args.begin(), {"--ipc-suffix", uniqueIpcSuffix()});
        ASSERT_TRUE(bad.Launch(args));
        EXPECT_NE(bad.Wait(), 0) << args.back();
    }
}

TEST(DaemonProgram, RefusesAControlClientOfAnotherUser) {
    // Switching to nobody needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as nobody";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // A folder and socket others may reach, so that only the peer check stands.
    std::string dir = (std::filesystem::temp_directory_path() / "axiora-nwctl-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    ::chmod(dir.c_str(), 0755);
    const std::string path = dir + "/control";
    NwDaemonProcess d;
    ASSERT_TRUE(d.Start({"--control", path}, false)) << d.Output();
    ::chmod(path.c_str(), 0666);
    const uint16_t port = d.Port();
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is dropped before the user, since once the uid is no longer root setgid would
        // fail. Each exit code 3..7 names the step that went wrong.
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(3);
        nwdaemon::ControlClient c;
        // Connect checks the daemon's uid too; talk to the socket directly.
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, path.c_str());
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ::_exit(4);
        (void)!::send(s, "stats\n", 6, MSG_NOSIGNAL); // the daemon may have closed already
        char b[64];
        // A read that returns data means the daemon answered a foreign user, reported as exit code
        // 5.
        const long n = ::read(s, b, sizeof b); // the daemon closes without an answer
        if (n > 0) ::_exit(5);
        // The TCP service closes on a client of another user too.
        NwRawClient tcp;
        // The TCP service checks the peer's user too, and closes the connection within 30 s
        // without serving the request.
        if (!tcp.Connect(port)) ::_exit(6);
        tcp.Send(1, 0x1000159, Payload().I32(1));
        ::_exit(tcp.WaitClosed(30000) ? 0 : 7);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    nwdaemon::ControlClient mine(path);
    const std::string stats = mine.Status("stats");
    // The control connection and the TCP connection from the child each count as one refusal.
    EXPECT_NE(stats.find("refused=2"), std::string::npos) << stats;
    EXPECT_EQ(d.Stop(), 0);
    std::filesystem::remove_all(dir);
}

// ---- Topology -------------------------------------------------------------------------

// ---- Ticks at rest, in-process --------------------------------------------------------

namespace {

std::unique_ptr<nwdaemon::NodeSystem> builtInSystem(_SHARED_STATUS* status) {
    // The system runs in-process on a caller-owned area, and InitStatus fills it before any tick.
    // Tests hold the area in a unique_ptr that outlives the system.
    auto system = std::make_unique<nwdaemon::NodeSystem>(nwdaemon::BuiltInTopology(), status, 0, "");
    system->InitStatus();
    return system;
}

int32_t handle(nwdaemon::NodeSystem& system, uint32_t id, const std::vector<uint8_t>& payload) {
    uint8_t reply[1024] = {};
    nwdaemon::ReplyWait wait;
    // Calls the request handler directly; the last 4 bytes of the reply are the ReturnValue, as on
    // the socket.
    const int length = system.Handle(id, payload.data(), uint32_t(payload.size()), reply, &wait, nullptr);
    int32_t rv = 0;
    std::memcpy(&rv, reply + length - 4, 4);
    return rv;
}

} // namespace

TEST(DaemonRest, StandingNodesAreNotSteppedAndAMoveAfterARestRunsOnExactTime) {
    // One system rests five seconds before its move, the other starts at once.
    auto restedArea = std::make_unique<_SHARED_STATUS>(), freshArea = std::make_unique<_SHARED_STATUS>();
    auto rested = builtInSystem(restedArea.get()), fresh = builtInSystem(freshArea.get());
    for (auto* system : {rested.get(), fresh.get()}) {
        // A first tick settles the fresh system into Quiet. The servo-on request clears Quiet, and
        // one tick restores it.
        system->Tick(0.001);
        EXPECT_TRUE(system->Quiet());
        ASSERT_EQ(handle(*system, 0x1000061, Payload().I32(1).I32(1)), 0); // servo on
        EXPECT_FALSE(system->Quiet()); // a request may have changed what a tick steps
        system->Tick(0.001);
        EXPECT_TRUE(system->Quiet());
    }
    // SkipTicks adds 5000 to the tick count without stepping the nodes. The read that follows
    // leaves the system quiet.
    rested->SkipTicks(5000, 0.001);
    EXPECT_EQ(rested->TickCount(), fresh->TickCount() + 5000);
    EXPECT_EQ(handle(*rested, 0x100016F, Payload().I32(1)), 0); // a read leaves it at rest
    EXPECT_TRUE(rested->Quiet());
    // Both systems start the same 100-count move. Tick by tick their count and state must match,
    // so the rest left no stale time in the profile, and both end at 100 after more than 10 ticks.
    for (auto* system : {rested.get(), fresh.get()}) ASSERT_EQ(handle(*system, 0x10000C1, Payload().I32(1).F64(100.0)), 0);
    int ticks = 0;
    do {
        rested->Tick(0.001);
        fresh->Tick(0.001);
        ++ticks;
        ASSERT_EQ(restedArea->AxisStatus[1].CommandCount, freshArea->AxisStatus[1].CommandCount) << ticks;
        ASSERT_EQ(restedArea->AxisStatus[1].MotionState, freshArea->AxisStatus[1].MotionState) << ticks;
    } while (!rested->Quiet() && ticks < 10000);
    EXPECT_TRUE(fresh->Quiet());
    EXPECT_GT(ticks, 10);
    EXPECT_EQ(restedArea->AxisStatus[1].CommandCount, 100);
}

TEST(DaemonRest, SkippedTicksMoveTheSyncCountersButNeverCarryThemPast255) {
    auto area = std::make_unique<_SHARED_STATUS>();
    auto system = builtInSystem(area.get());
    struct Case {
        uint8_t from;
        uint64_t ticks;
        uint8_t to;
    } cases[] = {{1, 1, 2},     {10, 100, 110}, {250, 3, 253}, {250, 10, 255},  {255, 10, 10},
                 {255, 1, 1},   {0, 1, 1},      {0, 5, 5},     {100, 765, 255}, {255, 255, 255}};
    for (const Case& c : cases) {
        area->NodeSyncCount[1] = c.from;
        area->NodeSyncCount[3] = c.from; // no node there: it keeps its count
        system->SkipTicks(c.ticks, 0.001);
        EXPECT_EQ(area->NodeSyncCount[1], c.to) << int(c.from) << " + " << c.ticks;
        EXPECT_EQ(area->NodeSyncCount[3], c.from);
    }
}

TEST(DaemonTopology, ParsesNodesAndRefusesBadLinesByName) {
    nwdaemon::Topology t;
    std::string error;
    // Comment lines, blank lines and trailing # comments are ignored. Modules keep their written
    // order, so node 7's first module is the 8-channel counter.
    ASSERT_TRUE(nwdaemon::ParseTopology("# two nodes\nnode 3 dio:0:32 motion:2:2\n\nnode 7 cnt:7:8 # counters\n", &t,
                                        &error))
        << error;
    ASSERT_EQ(t.nodes.size(), 2u);
    EXPECT_EQ(t.nodes[0].id, 3);
    EXPECT_EQ(t.nodes[0].modules.size(), 2u);
    EXPECT_EQ(t.nodes[1].modules[0].channels, 8);

    // Every refusal names its line, and what is wrong with it.
    struct Case {
        const char* text;
        const char* line;
        const char* named;
    } cases[] = {
        {"node 1 dio:0:32\nnodes 2\n", "line 2 \"nodes 2\"", "expected node"},
        {"node 0 dio:0:32\n", "line 1 ", "expected node"},
        {"node 255\n", "line 1 ", "expected node"},
        {"node 1 pump:0:1\n", "line 1 ", "pump:0:1"},
        {"node 1 dio:0\n", "line 1 ", "dio:0"},
        {"node 1 dio:0:x\n", "line 1 ", "dio:0:x"},
        {"node 2\n\n# back\nnode 1\n", "line 4 \"node 1\"", "ascending"},
        {"node 1\nnode 2 dio:0:32 dio:0:32 dio:0:32 dio:0:32 dio:0:32 dio:0:32 dio:0:32 dio:0:32 dio:0:32 dio:0:32 "
         "dio:0:32\n",
         "line 2 ", "more than 10"},
        // A module has its type's channels, and a type of its own kind.
        {"node 1 dio:5:16\nnode 3 motion:2:2 dio:0:8\n", "line 2 ", "\"dio:0:8\": a dio module is type 0 or 1 with 32"},
        {"node 1 dio:5:32\n", "line 1 ", "dio:5:32"},
        {"node 1 motion:2:3\n", "line 1 ", "a motion module is type 2 with 2 channels"},
        {"node 1 motion:3:0\n", "line 1 ", "motion:3:0"},
        {"node 1 ai:3:4\n", "line 1 ", "type 3 with 8 channels"},
        {"node 1 ao:4:1\n", "line 1 ", "type 4 with 2 channels"},
        {"node 1 mdio:6:2\n", "line 1 ", "type 6 with 3 channels"},
        {"node 1 mdio:5:3\n", "line 1 ", "type 6 with 3 channels"},
        {"node 1 cnt:7:16\n", "line 1 ", "type 7 with 8 channels"},
    };
    for (const auto& c : cases) {
        error.clear();
        EXPECT_FALSE(nwdaemon::ParseTopology(c.text, &t, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " -> " << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << c.text << " -> " << error;
    }
    // 228 nodes of 20 axes: more than the status area holds, passed at the 228th.
    std::string big;
    for (int n = 1; n <= 228; ++n) {
        big += "node " + std::to_string(n);
        for (int m = 0; m < 10; ++m) big += " motion:2:2";
        big += "\n";
    }
    EXPECT_FALSE(nwdaemon::ParseTopology(big, &t, &error));
    EXPECT_EQ(error.rfind("line 228 \"node 228 ", 0), 0u) << error;
    EXPECT_NE(error.find("4554"), std::string::npos) << error;
    // Every kind's types as the library counts them.
    ASSERT_TRUE(nwdaemon::ParseTopology("node 1 dio:0:32 dio:1:32 dio:5:16 motion:2:2 ai:3:8 ao:4:2 mdio:6:3 cnt:7:8\n",
                                        &t, &error))
        << error;
}

TEST(DaemonProgram, ServesATopologyFromAFile) {
    std::string dir = (std::filesystem::temp_directory_path() / "axiora-nwtopo-XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::string file = dir + "/topology";
    // Node 4 holds axes 0 and 1, and node 9's two motion modules hold axes 2 to 5. Axis 5 is
    // accepted and axis 6 is refused with -20011.
    std::ofstream(file) << "node 4 motion:2:2 dio:0:32\nnode 9 motion:2:2 motion:2:2 ai:3:8\n";
    NwDaemonProcess d;
    ASSERT_TRUE(d.Start({"--virtual-clock", "--topology", file})) << d.Output();
    StatusView status(d.Suffix());
    EXPECT_EQ(status->NodeActive[4], 1);
    EXPECT_EQ(status->NodeActive[9], 1);
    EXPECT_EQ(status->NodeActive[1], 0);
    NwRawClient c;
    ASSERT_TRUE(c.Connect(d.Port()));
    auto r = c.Call(kNodeInfo, Payload().I32(9));
    ASSERT_EQ(r.size(), 764u);
    // In a record without the frame header, byte 16 is the DIO count, 20 the motion count and 24
    // the AI count.
    EXPECT_EQ(readI32(r, 20), 2); // motion modules
    EXPECT_EQ(readI32(r, 24), 1); // AI modules
    // Node 9 holds axes 2 to 5; axis 6 is beyond.
    r = c.Call(0x1000061, Payload().I32(5).I32(1));
    EXPECT_EQ(readI32(r, 0), 0);
    r = c.Call(0x1000061, Payload().I32(6).I32(1));
    EXPECT_EQ(readI32(r, 0), -20011);
    EXPECT_EQ(d.Stop(), 0);
    std::filesystem::remove_all(dir);
}

// ---- The library against the daemon ---------------------------------------------------------

TEST_F(Daemon, TheNetworkedSdkLoadsAndTalksToIt) {
    // The library finds the daemon through the port and suffix variables set by the fixture.
    // RTLD_LOCAL keeps its symbols out of the global namespace, so they are looked up one by one.
    void* lib = ::dlopen((std::string(AXIORA_OUT_DIR) + "/libnwSDKDLL.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto fn = [&](const char* name) { return ::dlsym(lib, name); };
    auto load = reinterpret_cast<int (*)()>(fn("nwGnLoad"));
    auto unload = reinterpret_cast<int (*)()>(fn("nwGnUnload"));
    auto totalNode = reinterpret_cast<int (*)(int*)>(fn("nwGnTotalNode"));
    auto totalAxes = reinterpret_cast<int (*)(int*)>(fn("nwGnTotalMotionChannel"));
    auto setData = reinterpret_cast<int (*)(int, int, const char*)>(fn("nwutlUserData_Set"));
    auto getData = reinterpret_cast<int (*)(int, int*, char*)>(fn("nwutlUserData_Get"));
    ASSERT_TRUE(load && unload && totalNode && totalAxes && setData && getData);
    ASSERT_EQ(load(), 0) << daemon.Output();
    int n = 0;
    EXPECT_EQ(totalNode(&n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(totalAxes(&n), 0);
    EXPECT_EQ(n, 8);
    char text[32] = "axis";
    EXPECT_EQ(setData(2, 4, text), 0);
    char back[33] = {};
    int bytes = 0;
    EXPECT_EQ(getData(2, &bytes, back), 0);
    EXPECT_EQ(bytes, 4);
    EXPECT_STREQ(back, "axis");
    EXPECT_EQ(unload(), 0);
    ::dlclose(lib);
}

// The library loaded against the daemon, each export looked up by name.
class LoadedSdk : public Daemon {
protected:
    void SetUp() override {
        Daemon::SetUp();
        lib = ::dlopen((std::string(AXIORA_OUT_DIR) + "/libnwSDKDLL.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << ::dlerror();
    }
    // Unloads before dlclose so the library releases its connection and mapping even when a test
    // fails early. The daemon is torn down after the library.
    void TearDown() override {
        if (lib) {
            if (auto unload = fn<int()>("nwGnUnload")) unload();
            ::dlclose(lib);
        }
        Daemon::TearDown();
    }
    template <typename Sig>
    Sig* fn(const char* name) {
        // A missing export fails the test but returns null. Tests check every pointer before
        // calling through it.
        auto* f = reinterpret_cast<Sig*>(::dlsym(lib, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    void* lib = nullptr;
};

TEST_F(LoadedSdk, ASingleAxisMoveIsStartedRemotelyAndFollowedInTheStatusArea) {
    auto servo = fn<int(int, int)>("nwmGnServoOn_Set");
    auto start = fn<int(int, double)>("nwmSxMoveStart");
    auto isDone = fn<int(int, int*)>("nwmSxIsDone");
    auto count = fn<int(int, int, int*)>("nwmStCount_Get");
    auto position = fn<int(int, int, double*)>("nwmStPosition_Get");
    ASSERT_TRUE(servo && start && isDone && count && position);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();

    ASSERT_EQ(servo(1, 1), 0);
    ASSERT_EQ(start(1, 1000.0), 0);
    // After 10 ms the 1000-count move is still running. Polling every 10 ms for at most 1 s waits
    // until isDone reports 1.
    int done = -1;
    ASSERT_TRUE(daemon.Advance(10));
    EXPECT_EQ(isDone(1, &done), 0);
    EXPECT_EQ(done, 0);
    for (int i = 0; i < 100 && done != 1; ++i) {
        ASSERT_TRUE(daemon.Advance(10));
        ASSERT_EQ(isDone(1, &done), 0);
    }
    EXPECT_EQ(done, 1);
    int c = 0;
    EXPECT_EQ(count(1, 0, &c), 0);
    EXPECT_EQ(c, 1000);
    double p = 0;
    EXPECT_EQ(position(1, 0, &p), 0);
    EXPECT_DOUBLE_EQ(p, 1000.0);
    EXPECT_EQ(position(0, 0, &p), 0); // the other axis stayed
    EXPECT_DOUBLE_EQ(p, 0.0);

    // After unload, reads return -20005 and requests -20003, with no connection left to use.
    ASSERT_EQ(fn<int()>("nwGnUnload")(), 0);
    EXPECT_EQ(isDone(1, &done), -20005); // nothing is read once unloaded
    EXPECT_EQ(start(1, 10.0), -20003);
}

// A topology of three nodes mixing every kind, module indices running over
// the kinds: the library numbers every channel the same way both ways.
class CustomTopologySdk : public LoadedSdk {
protected:
    // The topology file is written in the constructor, which runs before SetUp starts the daemon
    // with DaemonArgs. dirs is built before the body, so its root already exists.
    CustomTopologySdk() {
        std::ofstream(topologyFile()) << "node 2 dio:5:16 motion:2:2 dio:0:32 ai:3:8 cnt:7:8 mdio:6:3\n"
                                         "node 5 motion:2:2 motion:2:2 ao:4:2 dio:1:32 mdio:6:3 motion:2:2 mdio:6:3\n"
                                         "node 9 ao:4:2 cnt:7:8 cnt:7:8 dio:5:16 ai:3:8 ai:3:8 motion:2:2\n";
    }
    std::vector<std::string> DaemonArgs() const override {
        return {"--virtual-clock", "--topology", topologyFile()};
    }
    std::string topologyFile() const { return (dirs.root() / "topology").string(); }
    axtest::TempDirs dirs;
};

TEST_F(CustomTopologySdk, GlobalAndLocalNumbersRoundTripForEveryChannel) {
    using Total = int(int*);
    using Local = int(int, int*, int*, int*, int*, int*);
    using Global = int(int, int, int, int*);
    using Count = int(int, int, int*);
    struct Kind {
        const char *total, *local, *global, *count;
        int channels; // in the topology
    };
    // Expected totals per kind from the three nodes: DIO 16+32+32+16, motion 2 + three modules on
    // node 5 + 2, AI 8+16, AO 2+2, MDIO 3+6, counters 8+16.
    const Kind kinds[] = {
        {"nwGnTotalDIOChannel", "nwGnLocalDIO_Get", "nwGnGlobalDIO_Get", "nwGnChannelCount_Dio", 16 + 32 + 32 + 16},
        {"nwGnTotalMotionChannel", "nwGnLocalAxis_Get", "nwGnGlobalAxis_Get", "nwGnChannelCount_Motion", 2 + 6 + 2},
        {"nwGnTotalAIChannel", "nwGnLocalAI_Get", "nwGnGlobalAI_Get", "nwGnChannelCount_Ai", 8 + 16},
        {"nwGnTotalAOChannel", "nwGnLocalAO_Get", "nwGnGlobalAO_Get", "nwGnChannelCount_Ao", 2 + 2},
        {"nwGnTotalMDIOChannel", "nwGnLocalMDIO_Get", "nwGnGlobalMDIO_Get", "nwGnChannelCount_Mdio", 3 + 6},
        {"nwGnTotalCNTChannel", "nwGnLocalCNT_Get", "nwGnGlobalCNT_Get", "nwGnChannelCount_Cnt", 8 + 16},
    };
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.local);
        auto total = fn<Total>(k.total);
        auto local = fn<Local>(k.local);
        auto global = fn<Global>(k.global);
        auto count = fn<Count>(k.count);
        ASSERT_TRUE(total && local && global && count);
        int n = -1;
        ASSERT_EQ(total(&n), 0);
        EXPECT_EQ(n, k.channels);
        // (node, module index) -> channels seen
        std::map<std::pair<int, int>, int> modules;
        // Each global number maps to a local (node, module, channel) and back to itself. Within a
        // module, channels come in order from 0, tracked in `modules`.
        for (int g = 0; g < n; ++g) {
            int ip = 0, node = 0, nodeChannel = 0, module = 0, channel = 0;
            ASSERT_EQ(local(g, &ip, &node, &nodeChannel, &module, &channel), 0) << g;
            int back = -1;
            ASSERT_EQ(global(node, module, channel, &back), 0) << g;
            EXPECT_EQ(back, g);
            int& seen = modules[{node, module}];
            EXPECT_EQ(channel, seen) << g; // a module's channels in order
            ++seen;
        }
        int ip = 0, node = 0, nodeChannel = 0, module = 0, channel = 0, back = 0;
        // The first number past the total has no local form and is refused with -100.
        EXPECT_EQ(local(n, &ip, &node, &nodeChannel, &module, &channel), -100);
        // A channel at or past its module's count has no number.
        for (const auto& [where, seen] : modules) {
            int c = -1;
            ASSERT_EQ(count(where.first, where.second, &c), 0);
            EXPECT_EQ(c, seen) << where.first << "/" << where.second;
            // A module's channel count matches the channels seen, and the first channel past it,
            // or 7 past that, is refused with -100.
            EXPECT_EQ(global(where.first, where.second, seen, &back), -100) << where.first << "/" << where.second;
            EXPECT_EQ(global(where.first, where.second, seen + 7, &back), -100) << where.first << "/" << where.second;
        }
    }
}

// The shared home tables through the networked SDK, on axis 0 of the daemon
// stand-in with its end limits at the tables' travel.
class HomeTablesSdk : public LoadedSdk, public simtest::HomeAxis {
protected:
    void SetUp() override {
        ::setenv("AXIORA_SIM_TRAVEL", simtest::kHomeTravel, 1);
        LoadedSdk::SetUp();
        ::unsetenv("AXIORA_SIM_TRAVEL");
        // A failed assert in the base SetUp only returns from it, so this check stops the lookups
        // from running on a broken fixture.
        if (HasFatalFailure()) return;
        configSet = fn<int(int, int, int, int, double, double)>("nwmHomeConfig_Set");
        clearSet = fn<int(int, int)>("nwmHomePosClrMode_Set");
        moveStart = fn<int(int)>("nwmHomeMoveStart");
        isBusy = fn<int(int, int*)>("nwmHomeIsBusy");
        success = fn<int(int, int*)>("nwmHomeSuccess_Get");
        positionSet = fn<int(int, int, double)>("nwmStPosition_Set");
        positionGet = fn<int(int, int, double*)>("nwmStPosition_Get");
        mio = fn<int(int, int*)>("nwmStReadMioStatuses");
        unitDistSet = fn<int(int, double)>("nwmCfgUnitDist_Set");
        ASSERT_TRUE(configSet && clearSet && moveStart && isBusy && success && positionSet && positionGet && mio &&
                    unitDistSet);
        ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();
        ASSERT_EQ(fn<int(int, int)>("nwmGnServoOn_Set")(0, 1), 0);
        const simtest::HomeSpeeds& s = simtest::kPageHomeSpeeds;
        ASSERT_EQ(fn<int(int, int, double, double, double, double)>("nwmHomeSpeedPattern_Set")(0, s.mode, s.vel, s.acc,
                                                                                              s.dec, s.rev),
                  0);
        ASSERT_EQ(fn<int(int, double)>("nwmSxOptIniSpeed_Set")(0, simtest::kHomeIniSpeed), 0);
    }
    // kHomeStep is in seconds, and Advance takes milliseconds.
    void step() override { EXPECT_TRUE(daemon.Advance(int(std::lround(simtest::kHomeStep * 1000)))); }
    bool searching() override {
        int busy = 0;
        EXPECT_EQ(isBusy(0, &busy), 0);
        return busy != 0;
    }
    bool onIndex() override {
        int bits = 0;
        EXPECT_EQ(mio(0, &bits), 0);
        return (bits & (1 << 6)) != 0; // EZ
    }
    // The direction travels in the configuration.
    int writeConfig(int mode, double escape, int offset, int dir) override {
        // The direction goes into the configuration's second slot and the EZ count is 0. The
        // escape and offset follow as doubles.
        return configSet(0, mode, dir, 0, escape, offset);
    }
    int writeClearItem(int item) override { return clearSet(0, item); }
    int writeUnitDistance(double unitDist) override { return unitDistSet(0, unitDist); }
    int writeCounter(int target, double value) override { return positionSet(0, target, value); }
    int startSearch(int) override { return moveStart(0); }
    int readCounter(int source, double* value) override { return positionGet(0, source, value); }
    int readSuccess(int* ok) override { return success(0, ok); }

    int (*configSet)(int, int, int, int, double, double) = nullptr;
    int (*clearSet)(int, int) = nullptr;
    int (*moveStart)(int) = nullptr;
    int (*isBusy)(int, int*) = nullptr;
    int (*success)(int, int*) = nullptr;
    int (*positionSet)(int, int, double) = nullptr;
    int (*positionGet)(int, int, double*) = nullptr;
    int (*mio)(int, int*) = nullptr;
    int (*unitDistSet)(int, double) = nullptr;
};

TEST_F(HomeTablesSdk, HomeModesFromEitherSideAsTheSharedTableReads) { simtest::checkHomeModes(*this); }

TEST_F(HomeTablesSdk, PositionClearItemsAsTheSharedTableReads) { simtest::checkPosClearItems(*this); }

TEST_F(HomeTablesSdk, SearchStartingOnItsSensorLeavesItByTheEscapeDistanceFirst) { simtest::checkEscapes(*this); }

TEST_F(HomeTablesSdk, NegativeEscapeDistanceRefusedAsGivenWhateverTheUnitDistance) {
    simtest::checkEscapeRefusals(*this, -100);
}

// The waits, composites and blocking replies against the daemon in real time.
class RealTimeSdk : public LoadedSdk {
protected:
    // No --virtual-clock: the daemon ticks in real time, so blocking calls return on their own.
    std::vector<std::string> DaemonArgs() const override { return {}; }
};

TEST_F(RealTimeSdk, CompositesAndBlockingRepliesEndWithTheAxesAtTheirTargets) {
    auto servo = fn<int(int, int)>("nwmGnServoOn_Set");
    auto move = fn<int(int, double, int)>("nwmSxMove");
    auto mxMove = fn<int(int, int*, double*, int)>("nwmMxMove");
    auto mapAxes = fn<int(int, int, int, int)>("nwmIxMapAxes");
    auto line = fn<int(int, double*, int)>("nwmIxLine");
    auto arcA = fn<int(int, double, double, double, int)>("nwmIxArcA");
    auto home = fn<int(int, int)>("nwmHomeMove");
    auto success = fn<int(int, int*)>("nwmHomeSuccess_Get");
    ASSERT_TRUE(servo && move && mxMove && mapAxes && line && arcA && home && success);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();
    for (int a : {0, 1}) ASSERT_EQ(servo(a, 1), 0);
    char logDir[] = "/tmp/nwdaemon-log-XXXXXX";
    ASSERT_NE(::mkdtemp(logDir), nullptr);
    // Log mode 2 writes into logDir; raising the level after the move makes the move's lines
    // readable before the directory is removed.
    ASSERT_EQ(fn<int(int, const char*)>("nwGnLogMode_Set")(2, logDir), 0);

    EXPECT_EQ(move(0, 1000.0, 1), 0);
    EXPECT_EQ(axis(0).CommandCount, 1000);
    // The composite's own lines around the start's pair.
    ASSERT_EQ(fn<int(int)>("nwGnLogLevel_Set")(1), 0);
    std::vector<std::string> lines;
    for (const auto& f : std::filesystem::recursive_directory_iterator(logDir)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path());
        for (std::string l; std::getline(in, l);)
            if (l.find("nwmSxMove") != std::string::npos) lines.push_back(l);
    }
    std::filesystem::remove_all(logDir);
    // Four lines: the composite's entry, the start's entry, the start's exit with its ReturnValue,
    // and the composite's exit.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("[           nwmSxMove],[Axis = 00000000, Distance = 1000.000000, IsBlocking = 00000001] ++"),
              std::string::npos);
    EXPECT_NE(lines[1].find("[      nwmSxMoveStart],[Axis = 00000000, Distance = 1000.000000] ++"), std::string::npos);
    EXPECT_NE(lines[2].find("nwmSxMoveStart],[Axis = 00000000, Distance = 1000.000000, Data.ReturnValue = 00000000] --"),
              std::string::npos);
    EXPECT_NE(lines[3].find("[           nwmSxMove],[Axis = 00000000, Distance = 1000.000000, IsBlocking = 00000001, "
                            "ReturnValue = 00000000] --"),
              std::string::npos);
    int axes[32] = {0, 1};
    double dist[32] = {100.0, 50.0};
    // Blocking moves return only once every axis stands, so the counts can be checked straight
    // after.
    EXPECT_EQ(mxMove(2, axes, dist, 1), 0); // the reply waits for both
    EXPECT_EQ(axis(0).CommandCount, 1100);
    EXPECT_EQ(axis(1).CommandCount, 50);
    EXPECT_EQ(axis(1).MotionState, 0);
    ASSERT_EQ(mapAxes(0, 1, 0x3, 0), 0);
    EXPECT_EQ(line(0, dist, 1), 0);
    EXPECT_EQ(axis(0).CommandCount, 1200);
    EXPECT_EQ(axis(1).CommandCount, 100);
    // From (1200, 100) with centre offset (-100, 0), the centre is (1100, 100). A 90-degree
    // counter-clockwise arc ends at (1100, 200), within 1 count.
    EXPECT_EQ(arcA(0, -100.0, 0.0, 90.0, 1), 0);
    EXPECT_NEAR(axis(0).CommandCount, 1100, 1);
    EXPECT_NEAR(axis(1).CommandCount, 200, 1);
    ASSERT_EQ(fn<int(int, int)>("nwmHomePosClrMode_Set")(0, 1), 0); // both cleared once it is over
    EXPECT_EQ(home(0, 1), 0);
    EXPECT_EQ(axis(0).CommandCount, 0);
    int ok = 0;
    EXPECT_EQ(success(0, &ok), 0);
    EXPECT_EQ(ok, 1);
}

TEST_F(Daemon, TheCommonMotionLibraryDrivesTheStandInThroughKindZero) {
    void* krx = ::dlopen((std::string(AXIORA_OUT_DIR) + "/libKRXMOLIB.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(krx, nullptr) << ::dlerror();
    auto sym = [&](const char* name) { return ::dlsym(krx, name); };
    auto loadDll = reinterpret_cast<int (*)(int)>(sym("LoadDll"));
    auto unloadDll = reinterpret_cast<int (*)()>(sym("UnLoadDll"));
    auto gnLoad = reinterpret_cast<int (*)()>(sym("eGnLoad"));
    auto gnUnload = reinterpret_cast<int (*)()>(sym("eGnUnload"));
    auto servo = reinterpret_cast<int (*)(int, int)>(sym("cmGnServoOn_Set"));
    auto start = reinterpret_cast<int (*)(int, double)>(sym("cmSxMoveStart"));
    auto position = reinterpret_cast<int (*)(int, int, double*)>(sym("cmStPosition_Get"));
    ASSERT_TRUE(loadDll && unloadDll && gnLoad && gnUnload && servo && start && position);
    // Kind 0 binds the common names to the networked SDK, so these calls reach the daemon.
    ASSERT_EQ(loadDll(0), 0);
    ASSERT_EQ(gnLoad(), 0) << daemon.Output();
    ASSERT_EQ(servo(0, 1), 0);
    ASSERT_EQ(start(0, 500.0), 0);
    // 30 ms into the 500-count move the position is between 0 and 500. After a further second it
    // is exactly 500.
    ASSERT_TRUE(daemon.Advance(30));
    double p = -1.0;
    EXPECT_EQ(position(0, 0, &p), 0);
    EXPECT_GT(p, 0.0);
    EXPECT_LT(p, 500.0);
    ASSERT_TRUE(daemon.Advance(1000));
    EXPECT_EQ(position(0, 0, &p), 0);
    EXPECT_DOUBLE_EQ(p, 500.0);
    EXPECT_EQ(gnUnload(), 0);
    EXPECT_EQ(unloadDll(), 1);
    ::dlclose(krx);
}

TEST_F(LoadedSdk, AnOverrideChangesARunningMoveAndLeavesAnIdleAxisAlone) {
    auto servo = fn<int(int, int)>("nwmGnServoOn_Set");
    auto start = fn<int(int, double)>("nwmSxMoveStart");
    auto over = fn<int(int, double, int, int*)>("nwmOverrideMove");
    auto overTo = fn<int(int, double, int, int*)>("nwmOverrideMoveTo");
    auto count = fn<int(int, int, int*)>("nwmStCount_Get");
    ASSERT_TRUE(servo && start && over && overTo && count);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();
    int applied = 9;
    // An override on idle axis 2 succeeds without applying, reporting 0.
    EXPECT_EQ(over(2, 100.0, 0, &applied), 0);
    EXPECT_EQ(applied, 0);

    struct Case {
        bool to;
        double value;
        int end;
    };
    // The first case overrides a 5000-count move from 0 to 2000, which ends at 2000. The second
    // starts at 2000 toward 7000, and an absolute override to 3500 ends at 3500. Both overrides
    // report applied 1.
    for (const Case k : {Case{false, 2000.0, 2000}, Case{true, 3500.0, 3500}}) {
        ASSERT_EQ(servo(2, 1), 0);
        ASSERT_EQ(start(2, 5000.0), 0);
        ASSERT_TRUE(daemon.Advance(10));
        applied = 9;
        EXPECT_EQ((k.to ? overTo : over)(2, k.value, 0, &applied), 0);
        EXPECT_EQ(applied, 1);
        ASSERT_TRUE(daemon.Advance(2000));
        int c = 0;
        EXPECT_EQ(count(2, 0, &c), 0);
        EXPECT_EQ(c, k.end) << k.to;
    }
}

TEST_F(LoadedSdk, AnLtcInputLatchesTheCounters) {
    auto servo = fn<int(int, int)>("nwmGnServoOn_Set");
    auto start = fn<int(int, double)>("nwmSxMoveStart");
    auto isLatched = fn<int(int, int*)>("nwmLtcIsLatched");
    auto read = fn<int(int, int, double*)>("nwmLtcReadLatch");
    ASSERT_TRUE(servo && start && isLatched && read);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();
    int v = 9;
    EXPECT_EQ(isLatched(0, &v), 0);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(servo(0, 1), 0);
    ASSERT_EQ(start(0, 300.0), 0);
    ASSERT_TRUE(daemon.Advance(1000));
    // latch 0 latches axis 0 standing at 300. Source 0 reads 300, source 4 is refused, and latch 8
    // is past the eight axes.
    ASSERT_TRUE(daemon.Control().Ok("latch 0"));
    EXPECT_EQ(isLatched(0, &v), 0);
    EXPECT_EQ(v, 1);
    double p = 0;
    EXPECT_EQ(read(0, 0, &p), 0);
    EXPECT_DOUBLE_EQ(p, 300.0);
    EXPECT_EQ(read(0, 4, &p), -100);
    EXPECT_FALSE(daemon.Control().Ok("latch 8"));
}

TEST_F(LoadedSdk, DigitalCounterAndAnalogReadsComeFromTheStatusArea) {
    auto dioOne = fn<int(int, int*)>("nwdioOne_Get");
    auto dioMulti = fn<int(int, int, int*)>("nwdioMulti_Get");
    auto doPut = fn<int(int, int)>("nwdoOne_Put");
    auto doGet = fn<int(int, int*)>("nwdoOne_Get");
    auto doMultiPut = fn<int(int, int, int)>("nwdoMulti_Put");
    auto cGet = fn<int(int, int*)>("nwc_Get");
    auto cClear = fn<int(int)>("nwcClearOne");
    auto cClearAll = fn<int(int)>("nwcClearAll");
    auto aiDigit = fn<int(int, int*)>("nwaiDigit_Get");
    ASSERT_TRUE(dioOne && dioMulti && doPut && doGet && doMultiPut && cGet && cClear && cClearAll && aiDigit);

    int v = 77;
    // Before the load, reads return -20003 and leave the output untouched.
    EXPECT_EQ(dioMulti(0, 4, &v), -20003); // before the load nothing is read
    EXPECT_EQ(cGet(0, &v), -20003);
    EXPECT_EQ(v, 77);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();

    // An output shows in the state words and reads back through the local read.
    ASSERT_EQ(doPut(33, 1), 0);
    EXPECT_EQ((*status)->DioWords[1], 2u);
    EXPECT_EQ(dioOne(33, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(doGet(33, &v), 0);
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(daemon.Control().Ok("input 31 1"));
    EXPECT_EQ(dioOne(31, &v), 0);
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(daemon.Control().Ok("input 30 1"));
    // Channels 30 and 31 come from the input lines, 32 is clear and 33 is the output above, so the
    // four bits read 0b1011.
    EXPECT_EQ(dioMulti(30, 4, &v), 0); // word 0 bits 30, 31 then word 1 bits 0, 1
    EXPECT_EQ(v, 0b1011);
    ASSERT_EQ(doMultiPut(64, 16, 0xA5A5), 0);
    EXPECT_EQ(dioMulti(64, 32, &v), 0);
    EXPECT_EQ(v, 0xA5A5);
    EXPECT_EQ(dioMulti(64, 0, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(doPut(80, 1), -100); // beyond the topology

    // Out-of-range channels and counts are refused with the output kept.
    struct Bad {
        int ini, num;
    };
    // The readable region runs from channel 0 to 2590719, and a run of 0..32 channels must fit
    // inside it. 2590689 + 32 goes one past the end, 33 is too many, and a negative start or count
    // is refused. A refusal leaves v at 55.
    for (const Bad b : {Bad{2590720, 1}, Bad{2590719, 2}, Bad{2590689, 32}, Bad{0, -1}, Bad{0, 33}, Bad{-1, 1},
                        Bad{-1, 32}, Bad{2590720, 0}}) {
        v = 55;
        EXPECT_EQ(dioMulti(b.ini, b.num, &v), -100) << b.ini << " " << b.num;
        EXPECT_EQ(v, 55);
    }
    EXPECT_EQ(dioMulti(0, 1, nullptr), -100);
    // Runs ending on the region's last channel read inside it.
    EXPECT_EQ(dioMulti(2590719, 1, &v), 0);
    EXPECT_EQ(dioMulti(2590688, 32, &v), 0);
    EXPECT_EQ(dioMulti(2590719, 0, &v), 0);
    EXPECT_EQ(v, 0);
    v = 55;
    EXPECT_EQ(dioOne(2590720, &v), -100);
    EXPECT_EQ(dioOne(-1, &v), -100);
    EXPECT_EQ(dioOne(0, nullptr), -100);
    EXPECT_EQ(v, 55);

    ASSERT_TRUE(daemon.Control().Ok("counter 3 5"));
    EXPECT_EQ(cGet(3, &v), 0);
    EXPECT_EQ(v, 5);
    ASSERT_EQ(cClear(3), 0);
    EXPECT_EQ(cGet(3, &v), 0);
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(daemon.Control().Ok("counter 7 9"));
    ASSERT_EQ(cClearAll(1), 0);
    EXPECT_EQ((*status)->CounterValues[7], 0);
    // Counter channels run 0..18215; 18216 and -1 are refused with the output kept.
    EXPECT_EQ(cGet(18215, &v), 0);
    for (int bad : {18216, -1}) {
        v = 66;
        EXPECT_EQ(cGet(bad, &v), -100);
        EXPECT_EQ(v, 66);
    }

    ASSERT_TRUE(daemon.Control().Ok("analog 2 1234"));
    EXPECT_EQ(aiDigit(2, &v), 0);
    EXPECT_EQ(v, 1234);
    EXPECT_EQ(aiDigit(18216, &v), -100);
    EXPECT_EQ(v, 1234);
}

TEST_F(LoadedSdk, InterlockIsKeptAndAManualPacketComesBackEchoed) {
    auto ilSet = fn<int(int, int, int)>("nwil_Set");
    auto ilGet = fn<int(int, int, int*)>("nwil_Get");
    auto packet = fn<int(int, int, const double*, int, double*, int, int, int)>("nwmAdvManualPacket");
    ASSERT_TRUE(ilSet && ilGet && packet);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();

    int v = -1;
    EXPECT_EQ(ilGet(1, 0, &v), 0);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(ilSet(1, 0, 1), 0);
    EXPECT_EQ(ilGet(1, 0, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(ilGet(2, 0, &v), 0); // kept per node
    EXPECT_EQ(v, 0);

    double send[32] = {1.5, -2.0, 3.25};
    double recv[32] = {};
    for (double& d : recv) d = 9.0;
    const std::size_t sentBefore = daemon.Journal().size();
    // Node 0 and node 255 are refused with -20008, no send data gives -1, and 33 values either way
    // give -100. All of these are refused before anything is sent, so the journal does not grow
    // and recv is untouched.
    EXPECT_EQ(packet(0, 1, send, 3, recv, 3, 0, 0), -20008);
    EXPECT_EQ(packet(255, 1, send, 3, recv, 3, 0, 0), -20008);
    EXPECT_EQ(packet(1, 1, send, 0, recv, 3, 0, 0), -1);
    EXPECT_EQ(packet(1, 1, send, 33, recv, 3, 0, 0), -100);
    EXPECT_EQ(packet(1, 1, send, 3, recv, 33, 0, 0), -100);
    EXPECT_EQ(daemon.Journal().size(), sentBefore); // none of them was sent
    EXPECT_EQ(recv[0], 9.0);

    // The daemon echoes the sent values, and only NumRecvData of them (2) are written; recv[2]
    // keeps 9.0.
    EXPECT_EQ(packet(1, 7, send, 3, recv, 2, 0, 0), 0);
    EXPECT_EQ(recv[0], 1.5);
    EXPECT_EQ(recv[1], -2.0);
    EXPECT_EQ(recv[2], 9.0); // only NumRecvData values are taken
    for (double& d : recv) d = 9.0;
    EXPECT_EQ(packet(1, 7, send, 3, recv, 0, 0, 0), 0);
    EXPECT_EQ(recv[0], 9.0);
    // The mutex is free again after every path: a plain request still goes through.
    EXPECT_EQ(ilGet(1, 0, &v), 0);
}

TEST_F(LoadedSdk, ConfigurationThroughTheLibraryAndTheMotionLibrary) {
    auto patSet = fn<int(int, int, double, double, double)>("nwmCfgSpeedPattern_Set");
    auto patGet = fn<int(int, int*, double*, double*, double*)>("nwmCfgSpeedPattern_Get");
    auto rangeSet = fn<int(int, double)>("nwmCfgSpeedRange_Set");
    auto rangeGet = fn<int(int, double*, double*)>("nwmCfgSpeedRange_Get");
    auto unitDist = fn<int(int, double)>("nwmCfgUnitDist_Set");
    auto softGet = fn<int(int, int*, double*, double*)>("nwmCfgSoftLimit_Get");
    auto ioCount = fn<int(unsigned int*)>("nwmStReadIOMessageCount");
    ASSERT_TRUE(patSet && patGet && rangeSet && rangeGet && unitDist && softGet && ioCount);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();

    int mode = 0;
    double work = 0, acc = 0, dec = 0;
    EXPECT_EQ(patGet(0, &mode, &work, &acc, &dec), 0);
    EXPECT_EQ(std::make_tuple(mode, work, acc, dec), std::make_tuple(2, 10000.0, 100000.0, 100000.0));
    ASSERT_EQ(patSet(1, 1, 5000, 20000, 30000), 0);
    EXPECT_EQ(patGet(1, &mode, &work, &acc, &dec), 0);
    EXPECT_EQ(std::make_tuple(mode, work, acc, dec), std::make_tuple(1, 5000.0, 20000.0, 30000.0));
    // Clearing the journal isolates the one request sent by the range Set: id 0x1000089 with a
    // 12-byte payload (an int axis and a double).
    ASSERT_TRUE(daemon.Control().Ok("journal clear"));
    ASSERT_EQ(rangeSet(1, 5000.0), 0);
    auto journal = daemon.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].rfind("entry id=0x1000089 ", 0), 0u) << journal[0];
    EXPECT_NE(journal[0].find(" size=12 "), std::string::npos) << journal[0];
    double lo = 0, hi = 0;
    EXPECT_EQ(rangeGet(1, &lo, &hi), 0);
    // The low end is always the high end over 65535: 5000 / 65535 here, and 655350 / 65535 = 10
    // for the defaults.
    EXPECT_DOUBLE_EQ(lo, 5000.0 / 65535);
    EXPECT_EQ(hi, 5000.0);
    ASSERT_EQ(unitDist(0, 100.0), 0);
    EXPECT_EQ((*status)->UnitDist[0], 100.0);

    // A scripted reply's count comes back whole, past the int range.
    ASSERT_TRUE(daemon.Fault("script 0x1000153 ffffffff00000000 1"));
    unsigned int count = 0;
    ASSERT_TRUE(daemon.Control().Ok("journal clear"));
    EXPECT_EQ(ioCount(&count), 0);
    EXPECT_EQ(count, 4294967295u);
    journal = daemon.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_NE(journal[0].find("id=0x1000153 seq=") , std::string::npos);
    EXPECT_NE(journal[0].find(" size=0 "), std::string::npos) << journal[0];

    // The motion library's networked kind reaches the daemon in one request.
    void* krx = ::dlopen((std::string(AXIORA_OUT_DIR) + "/libKRXMOLIB.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(krx, nullptr) << ::dlerror();
    auto loadDll = reinterpret_cast<int (*)(int)>(::dlsym(krx, "LoadDll"));
    auto unloadDll = reinterpret_cast<int (*)()>(::dlsym(krx, "UnLoadDll"));
    auto cmSoftSet = reinterpret_cast<int (*)(int, int, double, double)>(::dlsym(krx, "cmCfgSoftLimit_Set"));
    ASSERT_TRUE(loadDll && unloadDll && cmSoftSet);
    ASSERT_EQ(loadDll(0), 0);
    ASSERT_TRUE(daemon.Control().Ok("journal clear"));
    // cmCfgSoftLimit_Set through kind 0 becomes one 0x1000095 request with the same fields. The
    // library's own Get reads them back.
    EXPECT_EQ(cmSoftSet(2, 1, -3.0, 7.0), 0);
    journal = daemon.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].rfind("entry id=0x1000095 ", 0), 0u) << journal[0];
    EXPECT_NE(journal[0].find("Axis=2 IsEnable=1 LimitN=-3 LimitP=7"), std::string::npos) << journal[0];
    int on = 0;
    EXPECT_EQ(softGet(2, &on, &lo, &hi), 0);
    EXPECT_EQ(std::make_tuple(on, lo, hi), std::make_tuple(1, -3.0, 7.0));
    unloadDll();
    ::dlclose(krx);
}

TEST_F(LoadedSdk, ASlaveFollowsTheOtherAxisOfItsModuleAndPulsesDriveAnAxis) {
    auto servo = fn<int(int, int)>("nwmGnServoOn_Set");
    auto start = fn<int(int, double)>("nwmSxMoveStart");
    auto reg = fn<int(int, double, int)>("nwmMsRegisterSlave");
    auto unreg = fn<int(int)>("nwmMsUnregisterSlave");
    auto state = fn<int(int, int*)>("nwmMsCheckSlaveState");
    auto master = fn<int(int, int*)>("nwmMsMasterAxis_Get");
    auto gain = fn<int(int, int, int)>("nwmPlsrGain_Set");
    auto gainGet = fn<int(int, int*, int*)>("nwmPlsrGain_Get");
    auto vmove = fn<int(int)>("nwmPlsrVMoveStart");
    auto pmove = fn<int(int, double)>("nwmPlsrMoveStart");
    auto home = fn<int(int, int)>("nwmPlsrHomeMoveStart");
    auto stop = fn<int(int, int, int)>("nwmSxStop");
    auto count = fn<int(int, int, int*)>("nwmStCount_Get");
    ASSERT_TRUE(servo && start && reg && unreg && state && master && gain && gainGet && vmove && pmove && home &&
                stop && count);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();
    ASSERT_EQ(servo(0, 1), 0);
    ASSERT_EQ(servo(1, 1), 0);

    // The motion library's networked kind binds every name the library has: the
    // corrections it lacks answer -1, the others reach the daemon.
    void* krx = ::dlopen((std::string(AXIORA_OUT_DIR) + "/libKRXMOLIB.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(krx, nullptr) << ::dlerror();
    auto loadDll = reinterpret_cast<int (*)(int)>(::dlsym(krx, "LoadDll"));
    auto unloadDll = reinterpret_cast<int (*)()>(::dlsym(krx, "UnLoadDll"));
    auto cmCorrection = reinterpret_cast<int (*)(int, int, double, double, int)>(::dlsym(krx, "cmSxCorrection_Set"));
    auto cmMaster = reinterpret_cast<int (*)(int, int*)>(::dlsym(krx, "cmMsMasterAxis_Get"));
    ASSERT_TRUE(loadDll && unloadDll && cmCorrection && cmMaster);
    ASSERT_EQ(loadDll(0), 0);
    // The correction call has no networked form and answers -1 without a request. The master query
    // reaches the daemon and reports -1 for an axis that follows nobody.
    EXPECT_EQ(cmCorrection(0, 0, 1.0, 1.0, 0), -1);
    int none = 5;
    EXPECT_EQ(cmMaster(1, &none), 0);
    EXPECT_EQ(none, -1); // not a slave yet
    unloadDll();
    ::dlclose(krx);

    const auto at = [&](int axis) {
        int c = 0;
        EXPECT_EQ(count(axis, 0, &c), 0);
        return c;
    };

    struct Case {
        int inverse;
        double move;
        int slaveEnd;
    };
    // Axis 1 follows axis 0 of its module. The direct case moves it +1000 to 1000. The inverse
    // case moves the master a further 400 and the slave back to 1000 - 400 = 600. A negative ratio
    // is refused.
    for (const Case k : {Case{0, 1000.0, 1000}, Case{1, 400.0, 600}}) {
        ASSERT_EQ(reg(1, 5000.0, k.inverse), 0);
        int v = -1;
        EXPECT_EQ(master(1, &v), 0);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(state(1, &v), 0);
        EXPECT_EQ(v, 1);
        EXPECT_EQ(start(1, 10.0), -20104); // a slave moves only with its master
        ASSERT_EQ(start(0, k.move), 0);
        ASSERT_TRUE(daemon.Advance(2000));
        EXPECT_EQ(at(1), k.slaveEnd) << k.inverse;
        ASSERT_EQ(unreg(1), 0);
        EXPECT_EQ(state(1, &v), 0);
        EXPECT_EQ(v, 0);
    }
    EXPECT_EQ(reg(1, -1.0, 0), -100);

    // Pulser channel 0 drives axis 0: 100 pulses x 2 / 1.
    const int from = at(0);
    ASSERT_EQ(gain(0, 2, 1), 0);
    int g = 0, d = 0;
    EXPECT_EQ(gainGet(0, &g, &d), 0);
    // Packs gain and divisor into one number, so 2 over 1 reads 21.
    EXPECT_EQ(g * 10 + d, 21);
    ASSERT_EQ(vmove(0), 0);
    ASSERT_TRUE(daemon.Control().Ok("pulses 0 100"));
    ASSERT_TRUE(daemon.Advance(10));
    EXPECT_EQ(at(0), from + 200);
    ASSERT_EQ(stop(0, 0, 0), 0);
    ASSERT_EQ(pmove(0, 50.0), 0); // a relative pulser move ends at its distance
    ASSERT_TRUE(daemon.Control().Ok("pulses 0 100"));
    ASSERT_TRUE(daemon.Advance(10));
    EXPECT_EQ(at(0), from + 250);
    ASSERT_EQ(gain(0, 1, 1), 0);
    // Homing by pulser with gain 1 stops at 0 even though the 100000 pulses would pass it. A gain
    // of 0 is refused.
    ASSERT_EQ(home(0, 0), 0); // home: pulses bring it back to 0
    ASSERT_TRUE(daemon.Control().Ok("pulses 0 -100000"));
    ASSERT_TRUE(daemon.Advance(10));
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(gain(0, 0, 1), -100);
}

TEST_F(LoadedSdk, MotionModuleIoErcOverrideSpeedAndTheMessageCount) {
    auto diOne = fn<int(int, int*)>("nwmDiOne_Get");
    auto diMulti = fn<int(int, int, int*)>("nwmDiMulti_Get");
    auto doPut = fn<int(int, int)>("nwmDoOne_Put");
    auto doGet = fn<int(int, int*)>("nwmDoOne_Get");
    auto doMultiGet = fn<int(int, int, int*)>("nwmDoMulti_Get");
    auto ercOut = fn<int(int)>("nwmAdvErcOut");
    auto ercReset = fn<int(int)>("nwmAdvErcReset");
    auto messages = fn<int(unsigned*)>("nwmStReadIOMessageCount");
    auto servo = fn<int(int, int)>("nwmGnServoOn_Set");
    auto start = fn<int(int, double)>("nwmSxMoveStart");
    auto unitSpeed = fn<int(int, double)>("nwmCfgUnitSpeed_Set");
    auto overSpeed = fn<int(int)>("nwmOverrideSpeedSet");
    ASSERT_TRUE(diOne && diMulti && doPut && doGet && doMultiGet && ercOut && ercReset && messages && servo && start &&
                unitSpeed && overSpeed);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();

    // mdi 2 1 sets motion-module input 2, which shows as bit 2 of the four read from 0.
    ASSERT_TRUE(daemon.Control().Ok("mdi 2 1"));
    int v = -1;
    EXPECT_EQ(diOne(2, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(diMulti(0, 4, &v), 0);
    EXPECT_EQ(v, 0b0100);
    ASSERT_EQ(doPut(3, 1), 0);
    EXPECT_EQ(doGet(3, &v), 0);
    EXPECT_EQ(v, 1);
    // Channels 2, 3 and 4 with only output 3 set read 0b010. Channel 12 is past the built-in
    // topology's outputs.
    EXPECT_EQ(doMultiGet(2, 3, &v), 0);
    EXPECT_EQ(v, 0b010);
    EXPECT_EQ(doPut(12, 1), -100); // beyond the topology's twelve
    EXPECT_EQ(diOne(-1, &v), -100);

    // ERC output and reset are read back through the control line as ok 1 and ok 0.
    ASSERT_EQ(ercOut(3), 0);
    EXPECT_EQ(daemon.Control().Status("erc 3"), "ok 1");
    ASSERT_EQ(ercReset(3), 0);
    EXPECT_EQ(daemon.Control().Status("erc 3"), "ok 0");

    unsigned first = 0, second = 0;
    ASSERT_EQ(messages(&first), 0);
    ASSERT_EQ(messages(&second), 0);
    // Each read counts as one message, so two reads in a row differ by 1.
    EXPECT_EQ(second, first + 1);

    // A speed override gives the running move the speed a new move would take.
    ASSERT_EQ(servo(2, 1), 0);
    ASSERT_EQ(overSpeed(2), 0); // idle: nothing to change
    // The default work speed of 10000 is reached within 300 ms. After unit speed 2 the override
    // raises the running move to 20000, the speed a new move would take.
    ASSERT_EQ(start(2, 100000.0), 0);
    ASSERT_TRUE(daemon.Advance(300));
    EXPECT_EQ(axis(2).Speed, 10000);
    ASSERT_EQ(unitSpeed(2, 2.0), 0);
    ASSERT_EQ(overSpeed(2), 0);
    ASSERT_TRUE(daemon.Advance(500));
    EXPECT_EQ(axis(2).Speed, 20000);
}

TEST_F(LoadedSdk, AnalogRangesVoltsCurrentsAndOutputsLoopedBack) {
    auto rangeSet = fn<int(int, int)>("nwaiVoltRangeMode_Set");
    auto rangeGet = fn<int(int, int*)>("nwaiVoltRangeMode_Get");
    auto digits = fn<int(int, int*, int*)>("nwaiRangeDigit_Get");
    auto volt = fn<int(int, double*)>("nwaiVolt_Get");
    auto current = fn<int(int, double*)>("nwaiCurrent_Get");
    auto aoVolt = fn<int(int, double)>("nwaoVolt_Out");
    auto aoCurrent = fn<int(int, double)>("nwaoCurrent_Out");
    auto aoDigit = fn<int(int, int)>("nwaoDigit_Out");
    auto aiDigit = fn<int(int, int*)>("nwaiDigit_Get");
    ASSERT_TRUE(rangeSet && rangeGet && digits && volt && current && aoVolt && aoCurrent && aoDigit && aiDigit);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();

    struct Case {
        int range, digitMin, digitMax, digit;
        bool current;
        double value;
    };
    // The range sets the digit span; full scale maps to 10 V or 20 mA. Range 0 is bipolar, so
    // 16384 reads 5.0. A reading of the other kind on the same channel is refused with -100.
    for (const Case k : {Case{0, -32768, 32767, 16384, false, 5.0}, Case{1, 0, 65535, 65535, false, 10.0},
                         Case{3, 0, 65535, 0, false, 0.0}, Case{5, 0, 65535, 65535, true, 20.0}}) {
        ASSERT_EQ(rangeSet(0, k.range), 0);
        int mode = -1, lo = 1, hi = 1;
        EXPECT_EQ(rangeGet(0, &mode), 0);
        EXPECT_EQ(mode, k.range);
        EXPECT_EQ(digits(0, &lo, &hi), 0);
        EXPECT_EQ(lo, k.digitMin);
        EXPECT_EQ(hi, k.digitMax);
        ASSERT_TRUE(daemon.Control().Ok("analog 0 " + std::to_string(k.digit)));
        double x = -99;
        EXPECT_EQ((k.current ? current : volt)(0, &x), 0);
        EXPECT_NEAR(x, k.value, 0.001) << k.range;
        EXPECT_EQ((k.current ? volt : current)(0, &x), -100); // the other kind of reading
    }
    EXPECT_EQ(rangeSet(0, 6), -100);
    EXPECT_EQ(rangeSet(8, 0), -100);

    // An error reply still carries its reading.
    ASSERT_TRUE(daemon.Fault("script 0x10001AF 00000000000004409cffffff"));
    double x = 0;
    EXPECT_EQ(volt(0, &x), -100);
    EXPECT_EQ(x, 2.5);

    // aoloop 1 4 feeds AO channel 1 back into AI channel 4. 5.0 V reads 32768, 20 mA reads 65535,
    // and digit 100 reads 100.
    ASSERT_TRUE(daemon.Control().Ok("aoloop 1 4"));
    int d = 0;
    for (int i = 0; i < 3; ++i) {
        const int digit[] = {32768, 65535, 100};
        EXPECT_EQ(i == 0 ? aoVolt(1, 5.0) : i == 1 ? aoCurrent(1, 20.0) : aoDigit(1, 100), 0);
        EXPECT_EQ(aiDigit(4, &d), 0);
        EXPECT_EQ(d, digit[i]);
    }
    // Voltages outside 0..10 and AO channel 2, which lies past the topology, are refused.
    EXPECT_EQ(aoVolt(1, -1.0), -100);
    EXPECT_EQ(aoVolt(1, 10.5), -100);
    EXPECT_EQ(aoDigit(2, 0), -100);
}

TEST_F(LoadedSdk, DigitalLoopbackFilteredReadsPulsesAndCounterSettings) {
    auto doPut = fn<int(int, int)>("nwdoOne_Put");
    auto diOne = fn<int(int, int*)>("nwdiOne_Get");
    auto diMultiF = fn<int(int, int, int, int*)>("nwdiMultiF_Get");
    auto dioOneF = fn<int(int, int, int*)>("nwdioOneF_Get");
    auto pulse = fn<int(int, int, int, int)>("nwdoPulseOne");
    auto modeSet = fn<int(int, int)>("nwdioMode_Set");
    auto modeGet = fn<int(int, int*)>("nwdioMode_Get");
    auto logicMulti = fn<int(int, int, int)>("nwdoLogicMulti_Set");
    auto logicMultiGet = fn<int(int, int, int*)>("nwdoLogicMulti_Get");
    auto cGet = fn<int(int, int*)>("nwc_Get");
    auto cClear = fn<int(int)>("nwcClearOne");
    auto edge = fn<int(int, int)>("nwcEdgeOne_Set");
    auto enable = fn<int(int, int)>("nwcEnableOne_Set");
    auto enabledMask = fn<int(int, int, int*)>("nwcEnableMulti_Get");
    auto overflow = fn<int(int, int*)>("nwcOverflowFlagGetOne");
    auto overflowClear = fn<int(int)>("nwcOverflowFlagClearAll");
    auto filter = fn<int(int, int)>("nwcFilterFreq_Set");
    auto filterGet = fn<int(int, int*)>("nwcFilterFreq_Get");
    ASSERT_TRUE(doPut && diOne && diMultiF && dioOneF && pulse && modeSet && modeGet && logicMulti && logicMultiGet &&
                cGet && cClear && edge && enable && enabledMask && overflow && overflowClear && filter && filterGet);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();
    int v = -1;

    ASSERT_EQ(doPut(5, 1), 0);
    EXPECT_EQ(diOne(5, &v), 0);
    EXPECT_EQ(v, 0); // an output is no input
    // Output 5 reads as input only after the control line loops it back.
    ASSERT_TRUE(daemon.Control().Ok("loopback 5 1"));
    EXPECT_EQ(diOne(5, &v), 0);
    EXPECT_EQ(v, 1);

    // A filtered read sees a change once it has held for the cut-off time.
    ASSERT_TRUE(daemon.Control().Ok("input 6 1"));
    EXPECT_EQ(dioOneF(6, 10000, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(diMultiF(5, 2, 0, &v), 0);
    EXPECT_EQ(v, 0b11);
    ASSERT_TRUE(daemon.Advance(10));
    EXPECT_EQ(dioOneF(6, 10000, &v), 0);
    EXPECT_EQ(v, 1);

    // A pulse that does not wait lasts its duration from the next tick on.
    ASSERT_EQ(pulse(7, 1, 50, 0), 0);
    EXPECT_EQ((*status)->DioWords[0] >> 7 & 1u, 1u);
    ASSERT_TRUE(daemon.Advance(50));
    EXPECT_EQ((*status)->DioWords[0] >> 7 & 1u, 1u);
    ASSERT_TRUE(daemon.Advance(1));
    EXPECT_EQ((*status)->DioWords[0] >> 7 & 1u, 0u);
    EXPECT_EQ(pulse(7, 1, 0, 0), -100);

    ASSERT_EQ(modeSet(9, 1), 0);
    EXPECT_EQ(modeGet(9, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(modeSet(9, 2), -100);
    // Logic bits over channels 30..33 read back as written, 0b1001.
    ASSERT_EQ(logicMulti(30, 4, 0b1001), 0);
    EXPECT_EQ(logicMultiGet(30, 4, &v), 0);
    EXPECT_EQ(v, 0b1001);

    // Counters: edges injected through the control channel, by edge mode and enable.
    struct Case {
        int edgeMode, enabled, edges, count;
    };
    // Mode 0 counts 5 edges as 5, mode 1 counts them as 10, and a disabled counter stays 0.
    for (const Case k : {Case{0, 1, 5, 5}, Case{1, 1, 5, 10}, Case{0, 0, 5, 0}}) {
        ASSERT_EQ(cClear(3), 0);
        ASSERT_EQ(edge(3, k.edgeMode), 0);
        ASSERT_EQ(enable(3, k.enabled), 0);
        ASSERT_TRUE(daemon.Control().Ok("edges 3 " + std::to_string(k.edges)));
        EXPECT_EQ(cGet(3, &v), 0);
        EXPECT_EQ(v, k.count) << k.edgeMode << k.enabled;
    }
    // Counters 2, 3 and 4 give 0b101 because counter 3 was left disabled by the last case.
    EXPECT_EQ(enabledMask(2, 3, &v), 0);
    EXPECT_EQ(v, 0b101);
    ASSERT_EQ(enable(3, 1), 0);
    // One edge past INT32_MAX wraps to INT32_MIN and sets the overflow flag; clearing all flags
    // resets it.
    ASSERT_TRUE(daemon.Control().Ok("counter 3 2147483647"));
    ASSERT_TRUE(daemon.Control().Ok("edges 3 1"));
    EXPECT_EQ(cGet(3, &v), 0);
    EXPECT_EQ(v, INT32_MIN);
    EXPECT_EQ(overflow(3, &v), 0);
    EXPECT_EQ(v, 1);
    ASSERT_EQ(overflowClear(1), 0);
    EXPECT_EQ(overflow(3, &v), 0);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(filter(3, 2000), 0);
    EXPECT_EQ(filterGet(3, &v), 0);
    EXPECT_EQ(v, 2000);
    EXPECT_EQ(edge(8, 0), -100);
}

TEST_F(LoadedSdk, InterlockTimeoutsAndActionModesAreKeptPerNode) {
    auto timeoutSet = fn<int(int, int, int)>("nwilDisconnectTimeout_Set");
    auto timeoutGet = fn<int(int, int, int*)>("nwilDisconnectTimeout_Get");
    auto oneSet = fn<int(int, int, int, int)>("nwilActionModeOne_Set");
    auto oneGet = fn<int(int, int, int, int*)>("nwilActionModeOne_Get");
    auto multiSet = fn<int(int, int, int, int, int)>("nwilActionModeMulti_Set");
    auto multiGet = fn<int(int, int, int, int, int*)>("nwilActionModeMulti_Get");
    ASSERT_TRUE(timeoutSet && timeoutGet && oneSet && oneGet && multiSet && multiGet);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();
    int v = -1;
    ASSERT_EQ(timeoutSet(1, 2, 500), 0);
    EXPECT_EQ(timeoutGet(1, 2, &v), 0);
    EXPECT_EQ(v, 500);
    EXPECT_EQ(timeoutGet(2, 2, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(timeoutSet(1, 32, 500), -100); // interlock types 0..31
    EXPECT_EQ(timeoutSet(1, 2, -1), -100);

    ASSERT_TRUE(daemon.Control().Ok("journal clear"));
    // Two bits per channel, lowest first: 0b100111 gives 3 for channel 4, 1 for 5 and 2 for 6, and
    // the journal shows it as 39.
    ASSERT_EQ(multiSet(1, 0, 4, 3, 0b100111), 0); // modes 3, 1, 2 on digital channels 4..6
    const auto journal = daemon.Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_NE(journal[0].find("size=20 NodeID=1 ModuleType=0 IniChan=4 NumChan=3 ActionModes=39"), std::string::npos)
        << journal[0];
    EXPECT_EQ(multiGet(1, 0, 4, 3, &v), 0);
    EXPECT_EQ(v, 0b100111);
    EXPECT_EQ(oneGet(1, 0, 5, &v), 0);
    EXPECT_EQ(v, 1);
    // After channel 5 is set to 2, channels 4..5 read 3 then 2, or 0b1011. Mode 4 and 17 channels
    // are refused.
    ASSERT_EQ(oneSet(1, 0, 5, 2), 0);
    EXPECT_EQ(multiGet(1, 0, 4, 2, &v), 0);
    EXPECT_EQ(v, 0b1011);
    EXPECT_EQ(oneGet(2, 0, 5, &v), -100); // node 2 has no digital channels
    EXPECT_EQ(oneSet(1, 0, 5, 4), -100);
    EXPECT_EQ(multiSet(1, 0, 0, 17, 0), -100);
}

// A pulse whose caller waits for its end, on the real clock.
class LoadedSdkRealClock : public LoadedSdk {
protected:
    std::vector<std::string> DaemonArgs() const override { return {}; }
};

TEST_F(LoadedSdkRealClock, APulseThatWaitsAnswersWhenItEnds) {
    auto pulse = fn<int(int, int, int, int)>("nwdoPulseOne");
    auto dioOne = fn<int(int, int*)>("nwdioOne_Get");
    ASSERT_TRUE(pulse && dioOne);
    ASSERT_EQ(fn<int()>("nwGnLoad")(), 0) << daemon.Output();
    const auto t0 = std::chrono::steady_clock::now();
    // Waiting for the pulse holds the call at least 50 ms of real time, and the output reads 0
    // again afterwards.
    ASSERT_EQ(pulse(12, 1, 50, 1), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
    int v = -1;
    EXPECT_EQ(dioOne(12, &v), 0);
    EXPECT_EQ(v, 0);
}

TEST(DaemonProgram, HoldReadyNoListenVersionTextAndFlags) {
    NwDaemonProcess d;
    // With --no-listen the ready line shows port 0, so the ready message comes without a TCP
    // listener. RemoveIpcObjects cleans up after the stopped daemon.
    ASSERT_TRUE(d.Launch({"--port", "0", "--ipc-suffix", uniqueIpcSuffix(), "--hold-ready", "--no-listen",
                          "--version-text", "09.08.07.06", "--flags", "4"}));
    EXPECT_TRUE(waitUntil([&] { return d.Output().find("nwSDKDaemon ready 127.0.0.1:0\n") != std::string::npos; }))
        << d.Output();
    EXPECT_EQ(d.Stop(), 0);
    d.RemoveIpcObjects();

    NwDaemonProcess held;
    ASSERT_TRUE(held.Start({"--hold-ready", "--version-text", "09.08.07.06", "--flags", "4"})) << held.Output();
    StatusView status(held.Suffix());
    EXPECT_STREQ(status->DaemonVersion, "09.08.07.06");
    EXPECT_EQ(status->DaemonFlags, 4u);
    nwos::NamedEvent event;
    ASSERT_TRUE(event.Open("/DAEMON_ACTIVE_EVENT" + held.Suffix()));
    // With --hold-ready the event is not posted within 100 ms. Only the control line ready posts
    // it, and the version text and flags given on the command line are already in the area.
    EXPECT_EQ(event.Wait(100), 0);
    ASSERT_TRUE(held.Control().Ok("ready"));
    EXPECT_EQ(event.Wait(5000), 1);
    EXPECT_EQ(held.Stop(), 0);
}
