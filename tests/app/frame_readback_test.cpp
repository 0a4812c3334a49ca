// Load From Device on the simulated PCI SDK, the simulated RTEX board and the
// networked SDK's stand-in, bound for real through the common library.
#include "FrameFixture.h"
#include "NodeTables.h"
#include "NwSdkDouble.h"
#include "PlatformBaseForm.h"
#include "SelLib.h"
#include "SimBoardTest.h"
#include "StatusPoller.h"
#include "WorkDataFields.h"
#include "pmxsim.h"

#include <unistd.h>

#include <cstdio>
#include <climits>

#include <fstream>
#include <vector>

namespace {

constexpr size_t pciAxis(int axis) { return 1664 + 1352 * size_t(axis); }
constexpr size_t devAxis(int axis) { return 1664 + 1360 * size_t(axis); }

class ReadBackTest : public ::testing::Test {
protected:
    void SetUp() override {
        axtest::ResetFrameGlobals();
        pmxsimReset();
        pmxsimUseVirtualClock(0);
        pmxsimSetAxisCount(8);
        axSimBoardReset(0);
        axSimBoardUseVirtualClock(0, 0.001);
        nwdoubleReset();
        NodeChannelMap = {};
    }
    void TearDown() override {
        if (DevicePlatform.load() == 2)
            ::xGnUnloadDevice();  // the board keeps a handle per open
        ReleaseDeviceLibs();
        pmxsimReset();
        axSimBoardReset(0);
    }
    void bind(int platform, int sdkKind, int axes) {
        ASSERT_EQ(CreateDeviceLib(sdkKind), 1);
        DevicePlatform.store(platform);
        AxisCount.store(axes);
        int servos = 0;
        if (platform == 2)
            CCxLib::xGnLoadDevice(0, &servos);
    }
    TPlatformBaseForm base;
};

TEST_F(ReadBackTest, PciFillsTheAxisRecordTheHomeSectionAndTheGeneralSection) {
    bind(0, 1, 8);
    ASSERT_EQ(CKrxLibBase::cmCfgUnitDist_Set(3, 2.5), 0);
    ASSERT_EQ(CKrxLibBase::cmHomePosClrMode_Set(3, 2), 0);
    ByteView pci = WorkDataBlock(0);
    pci.setU8(pciAxis(3) + 97, 0xFF);  // bits the device reports are replaced, the rest kept
    base.LoadAxisConfigFromDevice();
    EXPECT_EQ(pci.f64(pciAxis(3) + 120), 2.5);
    EXPECT_EQ(pci.i32(pciAxis(3) + 328), 2);
    const size_t page = workdata::axisRecordOffset(0, 3);
    EXPECT_EQ(pci.i32(page + 12), 2);
    EXPECT_EQ(pci.f64(page + 56), pci.f64(pciAxis(3) + 256));
    EXPECT_EQ(pci.i32(page + 16), 0);  // the direction is not kept on PCI
    int logic = -1;
    CKrxLibBase::cmCfgMioProperty_Get(3, 13, &logic);
    EXPECT_EQ(BitField(pci, pciAxis(3) + 97, 5, 1), uint32_t(logic & 1));
    EXPECT_EQ(pci.i32(page + 20), logic & 1);
    int enable = -1, interval = -1;
    CPmxLib::mmCfgGetActSpdCheck(&enable, &interval);
    EXPECT_EQ(pci.i32(88192 + 0), enable);
    EXPECT_EQ(pci.i32(88192 + 4), interval);
}

TEST_F(ReadBackTest, PciPulseWidthPositionIsStoredCoded) {
    bind(0, 1, 8);
    ASSERT_EQ(CKrxLibBase::cmCfgMioProperty_Set(2, 23, 4), 0);
    ASSERT_EQ(CKrxLibBase::cmCfgMioProperty_Set(2, 20, 2), 0);
    base.LoadAxisConfigFromDevice();
    ByteView pci = WorkDataBlock(0);
    EXPECT_EQ(pci.i32(pciAxis(2) + 104), 100);  // position 4 is 150 us, kept as 100
    EXPECT_EQ(BitField(pci, pciAxis(2) + 98, 6, 2), 2u);
}

TEST_F(ReadBackTest, NoAxesReadsAndWritesNothing) {
    bind(0, 1, 0);
    std::vector<uint8_t> before(WorkDataImage.Pci, WorkDataImage.Pci + sizeof WorkDataImage.Pci);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    base.LoadAxisConfigFromDevice();
    EXPECT_EQ(pmxsimJournalCount(), 0);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), WorkDataImage.Pci));
}

TEST_F(ReadBackTest, RtexReadsHomeAndSpeedAndWritesNothingToTheDevice) {
    bind(2, 2, 2);
    ASSERT_EQ(CCxLib::xHomeSetPosClrMode(0, 2), 0);
    ASSERT_EQ(CCxLib::xCfgSetMioProperty(0, 2, 1), 0);  // the device's origin logic
    ByteView rtex = WorkDataBlock(2);
    // The origin logic comes from the device; the EZ logic and the ERC
    // output at home end, which it cannot serve, keep their values.
    rtex.setU8(devAxis(0) + 97, 0x01);
    rtex.setU8(devAxis(0) + 96, 0x80);
    rtex.setF64(devAxis(0) + 120, 9.25);  // no basic settings on this platform
    axSimBoardSetJournal(0, 1);
    axSimBoardJournalClear(0);
    base.LoadAxisConfigFromDevice();
    EXPECT_EQ(rtex.i32(devAxis(0) + 336), 2);
    EXPECT_EQ(rtex.i32(workdata::axisRecordOffset(2, 0) + 12), 2);
    EXPECT_EQ(rtex.u8(devAxis(0) + 97), 0x21);
    EXPECT_EQ(rtex.u8(devAxis(0) + 96), 0x80);
    EXPECT_EQ(rtex.f64(devAxis(0) + 120), 9.25);
    EXPECT_EQ(rtex.i32(workdata::axisRecordOffset(2, 0) + 20), 1);
    EXPECT_EQ(rtex.i32(workdata::axisRecordOffset(2, 0) + 24), 1);
    EXPECT_EQ(rtex.i32(workdata::axisRecordOffset(2, 0) + 104), 1);
    AxSimBoardRequest r{};
    for (int i = 0; i < axSimBoardJournalCount(0); ++i) {
        ASSERT_TRUE(axSimBoardJournalEntry(0, i, &r));
        EXPECT_NE(r.code, 0x300u) << "a machine-I/O property was written";
    }
}

TEST_F(ReadBackTest, NetworkedChannelsLandInTheRecordOfTheirNode) {
    bind(1, 0, 3);
    ByteView nw = WorkDataBlock(1);
    nw.setI32(workdata::NodeCountOffset, 2);
    NodeTableRecord(nw, 0).setI32(nodetable::NodeId, 3);
    NodeTableRecord(nw, 1).setI32(nodetable::NodeId, 5);
    NodeChannelMap.NodeCount = 2;  // the search's numbering of the two nodes
    NodeChannelMap.Nodes[0].NodeId = 3;
    NodeChannelMap.Nodes[1].NodeId = 5;
    AxisNodeMap[0] = {5, 0, 1};
    AxisNodeMap[1] = {5, 1, 1};
    AxisNodeMap[2] = {9, 0, 1};  // no record for node 9: skipped
    nwdoubleSetOutput("nwmCfgUnitDist_Get", 1, 0, 2.5);
    std::vector<uint8_t> before(WorkDataImage.Nwio, WorkDataImage.Nwio + sizeof WorkDataImage.Nwio);
    base.LoadAxisConfigFromDevice();
    ByteView node5 = NodeTableRecord(nw, 1);
    EXPECT_EQ(node5.f64(16 + 32), 2.5);  // axis 1 is channel 1
    for (int ch : {0, 1}) {
        EXPECT_EQ(node5.f64(16 + 32 * size_t(ch) + 8), 7.5) << ch;  // unit speed as the stand-in answers
        EXPECT_EQ(node5.i32(592 + 112 * size_t(ch) + 0), 7) << ch;  // MaxPPS truncated
        EXPECT_EQ(BitField(node5, 592 + 112 * size_t(ch) + 64, 2, 4), 7u) << ch;
    }
    // Node 3's record, the other channels, the node list and axis 2's page record stay.
    const size_t node3 = workdata::NodeTableOffset;
    EXPECT_TRUE(std::equal(before.begin() + node3, before.begin() + node3 + 3024, WorkDataImage.Nwio + node3));
    const size_t list = workdata::NodeInfoListOffset;
    EXPECT_TRUE(std::equal(before.begin() + list, before.begin() + list + 4000, WorkDataImage.Nwio + list));
    EXPECT_EQ(nw.i32(workdata::axisRecordOffset(1, 2) + 8), 0);
    EXPECT_EQ(nw.f64(workdata::axisRecordOffset(1, 1) + 56), 7.0);

    // A Default clears the node count and ids of the table: the channels
    // are still found by their node's position in the search.
    nw.setI32(workdata::NodeCountOffset, 0);
    NodeTableRecord(nw, 1).setI32(nodetable::NodeId, 0);
    nwdoubleSetOutput("nwmCfgUnitDist_Get", 1, 0, 4.5);
    base.LoadAxisConfigFromDevice();
    EXPECT_EQ(node5.f64(16 + 32), 4.5);
}

} // namespace

// The status poller's pass on 64 PCI axes, the way the running program polls:
// nothing it calls may keep what it was asked (no journal unless a test turns
// it on), so the resident memory stays where it was after the first passes.
long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(ReadBackTest, StatusPollerOn64PciAxesKeepsItsMemory) {
    pmxsimSetAxisCount(64);
    bind(0, 1, 64);
    for (int i = 0; i < 1000; ++i)
        PollAxisStatus();
    const long after1000 = residentKb();
    for (int i = 1000; i < 10000; ++i)
        PollAxisStatus();
    EXPECT_LE(residentKb() - after1000, 2048);
    EXPECT_EQ(pmxsimJournalCount(), 0);
}

// ---- The node search and the watchdog end to end, on the networked SDK's stand-in ----

#include "AppForms.h"
#include "MainForm.h"
#include "Prompts.h"
#include "RegisterPlaceholders.h"
#include "SelectorPlatformCalls.h"
#include "TempDirs.h"
#include "WorkPageRegistry.h"

namespace {

class NwioEndToEnd : public axtest::TempDirsTest {
protected:
    void SetUp() override {
        axtest::ResetFrameGlobals();
        nwdoubleReset();
        RegisterPlaceholders();
        SetPlatformCalls(MakeSelectorPlatformCalls());
        std::ofstream(dirs.data() / "krx.ini") << "[KRX]\nLANGUAGE=ENG\n";
    }
    void TearDown() override {
        base.reset();
        forms.reset();
        SetPlatformCalls(nullptr);
        PageRegistry() = WorkPageRegistry{};
        nwdoubleReset();
    }
    // Two nodes, 3 and 5, each with one two-axis motion module (index 0).
    static std::vector<uint8_t> nodeTable() {
        std::vector<uint8_t> t(NodeInfoTableBytes, 0);
        ByteView v(t.data(), t.size());
        v.setI32(0, 2);
        const int ids[] = {3, 5};
        for (int k = 0; k < 2; ++k) {
            const size_t r = 4 + NodeInfoRecordBytes * size_t(k);
            v.setI32(r + nodeinfo::NodeId, ids[k]);
            v.setI32(r + nodeinfo::moduleCount(nodeinfo::Motion), 1);
            v.setI32(r + nodeinfo::slot(nodeinfo::Motion, 0) + nodeinfo::ChannelCount, 2);
            v.setI32(r + nodeinfo::slot(nodeinfo::Motion, 0) + nodeinfo::ModuleType, 0x31);
        }
        return t;
    }
    std::unique_ptr<AppForms> forms;
    std::unique_ptr<TPlatformBaseForm> base;
};

TEST_F(NwioEndToEnd, SearchNumbersTheNodesAndTheWatchdogReadsThem) {
    InitMainUnit();
    DevicePlatform.store(1);
    forms = std::make_unique<AppForms>();
    TMainForm& m = *forms->mainForm();
    base = std::make_unique<TPlatformBaseForm>(nullptr, true);
    base->tmrActive->stop();

    const auto table = nodeTable();
    nwdoubleSetNodeTable(table.data(), int(table.size()));
    nwdoubleSetOutput("nwGnIsSearchedDevice", LLONG_MIN, 0, 0);
    nwdoubleSetOutput("nwGnTotalMotionChannel", LLONG_MIN, 0, 4);
    for (int axis = 0; axis < 4; ++axis) {
        nwdoubleSetOutput("nwGnLocalAxis_Get", axis, 1, axis < 2 ? 3 : 5);  // node id
        nwdoubleSetOutput("nwGnLocalAxis_Get", axis, 2, axis % 2);          // channel in the node
    }
    nwdoubleSetOutput("nwGnNodeIsActive", LLONG_MIN, 0, 1);
    {
        Prompts p({"OK"});
        m.smnu_ResearchDeviceClick();
        ASSERT_EQ(p.texts.size(), 1u);
    }
    EXPECT_EQ(AxisCount.load(), 4);
    EXPECT_EQ(AxisNodeMap[2].NodeId, 5);
    EXPECT_EQ(AxisNodeMap[3].Channel, 1);
    EXPECT_EQ(NodeChannelMap.NodeCount, 2);
    EXPECT_EQ(NodeChannelMap.Totals[ChMotion], 4);
    EXPECT_EQ(NodeChannelMap.Nodes[1].Entries[0].FirstChannel, 2);
    bool searched = false;
    for (int i = 0; i < nwdoubleJournalCount(); ++i)
        searched |= std::string(nwdoubleJournalLine(i)) == "nwGnSearchDevice(254,1000,0,ptr)";
    EXPECT_TRUE(searched);

    // Nodes never read active are reported once they answer; then node 5 goes silent.
    base->ResetNodeFlags();
    {
        Prompts p({"OK", "OK"});
        base->tmrActiveTimer();
        EXPECT_EQ(p.texts, (std::vector<std::string>{"Communication connected on node No.3",
                                                     "Communication connected on node No.5"}));
    }
    nwdoubleSetOutput("nwGnNodeIsActive", 5, 0, 0);
    base->tmrActiveTimer();
    EXPECT_TRUE(base->tmrNodeInfoMsg->isActive());
    Prompts p({"Cancel"});
    base->tmrNodeInfoMsgTimer();
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0], "Communication error occured on node  No. 5");
}

} // namespace
