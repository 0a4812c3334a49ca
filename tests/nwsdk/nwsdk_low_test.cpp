// The networked SDK's low layer: the status area as mapped and as read, the
// payload stream and its pool, the time-out.
#include "NwSDKDLLApp.h"
#include "NwTestIpc.h"
#include "PacketStream.h"
#include "SharedStatus.h"
#include "Timeout.h"

#include "AxioraHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace nwsdk;

namespace {

// Base of the shared-memory name. nwtest::unlinkIpc takes it bare, while shm_open needs the full
// name that statusName builds.
const std::string kStatusBase = "_QNSDK_SHARED_MEMORY_";

// The full name is a leading slash, the base, then the run's suffix from nwtest::ipcSuffix. The
// library's refusal message is checked to contain this same name.
std::string statusName() { return "/" + kStatusBase + nwtest::ipcSuffix(); }

// Unmapping and unlinking both before and after each test means every test starts with no mapping
// and no object by that name. It also leaves none behind for the next test.
class SharedStatusMap : public ::testing::Test {
protected:
    void SetUp() override {
        theApp.UnmapSharedStatus();
        nwtest::unlinkIpc(kStatusBase);
    }
    void TearDown() override {
        theApp.UnmapSharedStatus();
        nwtest::unlinkIpc(kStatusBase);
    }
};

// The first MapSharedStatus creates the area and returns 1. A second call while mapped returns 0
// and keeps the mapping, and UnmapSharedStatus returns 1 and nulls g_pSharedStatus.
TEST_F(SharedStatusMap, CreatesAZeroFilledOwnerOnlyAreaOnce) {
    EXPECT_EQ(theApp.MapSharedStatus(), 1);
    ASSERT_EQ(theApp.SharedStatusMapped, 1);
    ASSERT_NE(g_pSharedStatus, nullptr);

    const int fd = shm_open(statusName().c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(std::size_t(st.st_size), kSharedStatusSize);
    const auto* bytes = reinterpret_cast<const unsigned char*>(g_pSharedStatus);
    EXPECT_EQ(std::count(bytes, bytes + kSharedStatusSize, 0), std::ptrdiff_t(kSharedStatusSize));

    EXPECT_EQ(theApp.MapSharedStatus(), 0);
    EXPECT_EQ(theApp.SharedStatusMapped, 1);
    EXPECT_EQ(theApp.UnmapSharedStatus(), 1);
    EXPECT_EQ(theApp.SharedStatusMapped, 0);
    EXPECT_EQ(g_pSharedStatus, nullptr);
}

// Only the fixture unlinks the object, so after the unmap the second map opens the existing area
// instead of creating a new one. It must then see the string written through the first mapping.
TEST_F(SharedStatusMap, OpensTheDaemonsAreaAndSeesItsWrites) {
    ASSERT_EQ(theApp.MapSharedStatus(), 1);
    std::strcpy(g_pSharedStatus->DaemonVersion, "03.00.00.00");
    theApp.UnmapSharedStatus();
    ASSERT_EQ(theApp.MapSharedStatus(), 1);
    ASSERT_EQ(theApp.SharedStatusMapped, 1);
    EXPECT_STREQ(g_pSharedStatus->DaemonVersion, "03.00.00.00");
}

// One area made ahead of the library: its permission bits, its length, and whether it is handed to
// another owner.
struct ForeignCase {
    const char* what;
    mode_t mode;
    off_t size;
    bool otherOwner;
};

// A refused area still makes MapSharedStatus return 1. The refusal shows only in
// SharedStatusMapped staying 0, the null pointer, and a last debug line naming the area and
// containing "mode".
TEST_F(SharedStatusMap, RefusesAnAreaThatIsNotOursAlone) {
    const ForeignCase cases[] = {
        {"readable by others", 0644, off_t(kSharedStatusSize), false},
        {"wrong size", 0600, 4096, false},
        {"another owner", 0600, off_t(kSharedStatusSize), true},
    };
    std::vector<std::string> debug;
    // The captureless lambda reaches the vector through the user pointer, and capture is switched
    // off again after the loop.
    axHostSetDebugCapture([](void* u, const char* t) { static_cast<std::vector<std::string>*>(u)->push_back(t); },
                          &debug);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Handing the object to another owner needs root, so that case is skipped for any other
        // effective user.
        if (c.otherOwner && geteuid() != 0) {
            std::printf("skipped: another owner needs root\n");
            continue;
        }
        nwtest::unlinkIpc(kStatusBase);
        // O_EXCL right after the unlink makes sure this object is a new one, carrying exactly the
        // case's mode, size and owner.
        const int fd = shm_open(statusName().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchmod(fd, c.mode), 0);
        ASSERT_EQ(ftruncate(fd, c.size), 0);
        if (c.otherOwner) {
            // Uid and gid 65534 differ from root's 0, which owns the object otherwise in this
            // case.
            ASSERT_EQ(fchown(fd, 65534, 65534), 0);
        }
        close(fd);
        debug.clear();
        EXPECT_EQ(theApp.MapSharedStatus(), 1);
        EXPECT_EQ(theApp.SharedStatusMapped, 0);
        EXPECT_EQ(g_pSharedStatus, nullptr);
        ASSERT_FALSE(debug.empty());
        EXPECT_NE(debug.back().find(statusName()), std::string::npos) << debug.back();
        EXPECT_NE(debug.back().find("mode"), std::string::npos) << debug.back();
    }
    axHostSetDebugCapture(nullptr, nullptr);
}

// A block on the heap, aligned as a mapping is.
std::unique_ptr<_SHARED_STATUS> newStatus() {
    // The memset zeroes every byte of the block, as a freshly created area reads all zero.
    auto s = std::make_unique<_SHARED_STATUS>();
    std::memset(s.get(), 0, sizeof(_SHARED_STATUS));
    return s;
}

// Channel n is bit n%32 of word n/32, so channel 31 is the top bit of word 0 and 32 the low bit of
// word 1. A run fills its result low channel first: DioRun(30, 4) takes channels 30 and 31 from
// word 0 and 32 and 33 from word 1, all set, giving 0xF. DioRun(44, 8) reads four set then four
// clear channels, giving 0x0F.
TEST(SharedStatusReading, DigitalChannelsAndRuns) {
    auto s = newStatus();
    s->DioWords[0] = 0xFFFF0000u;
    s->DioWords[1] = 0x0000FFFFu;
    SharedStatusReader r(s.get());
    EXPECT_EQ(r.DioBit(31), 1);
    EXPECT_EQ(r.DioBit(32), 1);
    EXPECT_EQ(r.DioBit(48), 0);
    EXPECT_EQ(r.DioBit(15), 0);
    EXPECT_EQ(r.DioRun(16, 32), 0xFFFFFFFFu);
    EXPECT_EQ(r.DioRun(0, 32), 0xFFFF0000u);
    EXPECT_EQ(r.DioRun(30, 4), 0xFu);
    EXPECT_EQ(r.DioRun(44, 8), 0x0Fu);
    EXPECT_EQ(r.DioRun(31, 1), 1u);
    EXPECT_EQ(r.DioRun(32, 0), 0u);
    // The last word alone: nothing past the area is read.
    const int last = kDioWordCount * 32 - 1;
    s->DioWords[kDioWordCount - 1] = 0x80000001u;
    EXPECT_EQ(r.DioRun(last, 1), 1u);
    EXPECT_EQ(r.DioRun(last - 31, 32), 0x80000001u);
    // Channel last-32 is the top bit of the word before the last, clear here, and last-31 is bit 0
    // of the last word, which is set. The two therefore read as 0x2.
    EXPECT_EQ(r.DioRun(last - 32, 2), 0x2u);
}

TEST(SharedStatusReading, MotionStatePositionAndSpeed) {
    auto s = newStatus();
    SharedStatusReader r(s.get());
    // Of these MotionState values, -1 and 0 read as done, and only 16 reads as homing.
    struct { int16_t state; bool done; bool homing; } states[] = {
        {-1, true, false}, {0, true, false}, {1, false, false}, {16, false, true}, {13, false, false}};
    for (const auto& c : states) {
        s->AxisStatus[7].MotionState = c.state;
        EXPECT_EQ(r.IsDone(7), c.done) << c.state;
        EXPECT_EQ(r.IsHomeBusy(7), c.homing) << c.state;
    }
    s->AxisStatus[7].CommandCount = 1000;
    s->AxisStatus[7].FeedbackCount = 400;
    s->AxisStatus[7].Speed = 50;
    s->AxisStatus[7].Count5 = -9;
    s->AxisStatus[7].HomeFlags = 1;
    s->UnitDist[7] = 10.0;
    s->UnitSpeed[7] = 2.0;
    // Counts are divided by UnitDist and speed by UnitSpeed. Source 0 is the command count,
    // 1000/10 = 100; source 1 is the feedback, 400/10 = 40; source 2 is their difference, 600/10 =
    // 60. Speed is 50/2 = 25. RawCount source 2 gives the undivided 600, and source 3 gives the
    // Count5 field.
    EXPECT_DOUBLE_EQ(r.Position(7, 0), 100.0);
    EXPECT_DOUBLE_EQ(r.Position(7, 1), 40.0);
    EXPECT_DOUBLE_EQ(r.Position(7, 2), 60.0);
    EXPECT_DOUBLE_EQ(r.Speed(7), 25.0);
    EXPECT_EQ(r.RawCount(7, 2), 600);
    EXPECT_EQ(r.RawCount(7, 3), -9);
    EXPECT_TRUE(r.HomeSucceeded(7));
    // A factor of 0 or not finite reads 0.0, never an infinity or NaN.
    for (double bad : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        s->UnitDist[7] = bad;
        s->UnitSpeed[7] = bad;
        EXPECT_EQ(r.Position(7, 0), 0.0) << bad;
        EXPECT_EQ(r.Speed(7), 0.0) << bad;
    }
}

TEST(SharedStatusReading, NodeSyncWaitsForTheWrapFrom255) {
    auto s = newStatus();
    SharedStatusReader r(s.get());
    s->NodeSyncCount[3] = 255;
    s->NodeSyncTarget[3] = 1;
    // The wait starts with the count at 255, above the target 1, so it must see the counter wrap.
    // A repeated 255 is not reached; only the wrapped 1 is.
    NodeSyncWait wait(r, 3);
    EXPECT_FALSE(wait.Reached());
    s->NodeSyncCount[3] = 255;
    EXPECT_FALSE(wait.Reached());
    s->NodeSyncCount[3] = 1;
    EXPECT_TRUE(wait.Reached());

    s->NodeSyncCount[4] = 5;
    s->NodeSyncTarget[4] = 7;
    // Here the count 5 starts below the target 7, so reaching 7 is enough.
    NodeSyncWait plain(r, 4);
    EXPECT_FALSE(plain.Reached());
    s->NodeSyncCount[4] = 7;
    EXPECT_TRUE(plain.Reached());
    s->NodeActive[4] = 2;
    EXPECT_EQ(r.NodeActive(4), 2);
}

// The length is 4 + 8 + 32 × 8 = 268 bytes, and it survives SetBuffer(nullptr), which returns 0.
// -5 is 0xFFFFFFFB, so its first byte is 0xFB and its fourth is 0xFF.
TEST(PacketStream, WritesAndReadsValuesByteWise) {
    alignas(8) unsigned char buf[1024] = {};
    CPacketStream w;
    EXPECT_EQ(w.SetBuffer(nullptr), 0);
    ASSERT_EQ(w.SetBuffer(buf + 1), 1); // odd address: no alignment needed
    double list[32];
    for (int i = 0; i < 32; ++i) list[i] = i * 0.5;
    w.WriteInt32(-5);
    w.WriteDouble(2.25);
    w.WriteDoubleArray(list, 32);
    EXPECT_EQ(w.GetLength(), 268);
    EXPECT_EQ(w.SetBuffer(nullptr), 0);
    EXPECT_EQ(w.GetLength(), 268);
    EXPECT_EQ(buf[1], 0xFB); // little-endian
    EXPECT_EQ(buf[4], 0xFF);

    CPacketStream r;
    // Rewind returns 0 with no buffer set. With one set, it returns 1 and puts the length back to
    // 0.
    EXPECT_EQ(r.Rewind(), 0);
    r.SetBuffer(buf + 1);
    int32_t i32 = 0;
    double d = 0, back[32] = {};
    r.ReadInt32(&i32);
    r.ReadDouble(&d);
    r.ReadDoubleArray(back, 32);
    EXPECT_EQ(i32, -5);
    EXPECT_EQ(d, 2.25);
    EXPECT_EQ(back[31], 15.5);
    EXPECT_EQ(r.GetLength(), 268);
    EXPECT_EQ(r.Rewind(), 1);
    EXPECT_EQ(r.GetLength(), 0);
}

// A block holds 50 cells, so the 51st needs a second block. Freed cells are reused last-freed
// first, and blocks are kept after their cells are freed. Only cells of sizeof(CPacketStream) are
// served; any other size gives null. CPacketStreamPtr takes a cell for a new, empty stream and
// gives it back at scope end without adding a block.
TEST(StreamPool, TakesASecondBlockForThe51stCellAndReusesTheLastFreed) {
    CStreamPool pool;
    EXPECT_EQ(pool.BlockCount(), 0);
    std::vector<void*> cells;
    for (int i = 0; i < 50; ++i) cells.push_back(pool.Alloc(sizeof(CPacketStream)));
    EXPECT_EQ(pool.BlockCount(), 1);
    cells.push_back(pool.Alloc(sizeof(CPacketStream)));
    EXPECT_EQ(pool.BlockCount(), 2);
    for (void* c : cells) pool.Free(c);
    EXPECT_EQ(pool.Alloc(sizeof(CPacketStream)), cells.back());
    EXPECT_EQ(pool.BlockCount(), 2);
    EXPECT_EQ(pool.Alloc(8), nullptr);
    {
        CPacketStreamPtr p(pool);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetLength(), 0);
    }
    EXPECT_EQ(pool.BlockCount(), 2);
}

TEST(Timeout, ExpiryAndElapsedTime) {
    // Before any Start, IsExpired returns the value given to the constructor, here 7, and
    // IsStarted returns 0.
    CTimeout fresh(7);
    EXPECT_EQ(fresh.IsExpired(), 7);
    EXPECT_EQ(fresh.IsStarted(), 0);
    CTimeout t;
    // A zero time-out is expired at once; 60000 is not, and Elapsed is still below it. Clear makes
    // the time-out unstarted and not expired.
    t.Start(0);
    EXPECT_EQ(t.IsStarted(), 1);
    EXPECT_EQ(t.IsExpired(), 1);
    t.Start(60000);
    EXPECT_EQ(t.IsExpired(), 0);
    EXPECT_LT(t.Elapsed(), 60000u);
    t.Clear();
    EXPECT_EQ(t.IsExpired(), 0);
    EXPECT_EQ(t.IsStarted(), 0);
}

} // namespace
