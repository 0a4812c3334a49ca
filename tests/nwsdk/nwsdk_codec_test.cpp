// The command table and its codecs, and the node table's counts and
// channel numbering.
#include "CommandCodecs.h"
#include "NodeTableQueries.h"
#include "NwSDKDLLApp.h"
#include "NwSdkExports.h"

#include "PlatformLibraryCalls.h"
#include "WorkDataImage.h"

#include <gtest/gtest.h>

#include <climits>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace nwsdk;

namespace {

// Ties the C structs to the byte counts of the command table and the work data image; a layout
// change fails compilation.
static_assert(sizeof(_NODE_INFO) == NodeInfoRecordBytes);
static_assert(sizeof(_NODE_INFO_TABLE) == NodeInfoTableBytes);
static_assert(sizeof(_NODE_INFO) == workdata::NodeInfoRecordSize);

// Sums the byte size of each field up to the End entry.
int layoutBytes(const FieldInfo* f) {
    int n = 0;
    for (; f->type != FieldType::End; ++f) n += FieldBytes(f->type);
    return n;
}

TEST(CommandTable, HoldsEveryOddIdOnceAndNothingElse) {
    std::set<uint32_t> ids;
    for (const auto& c : kCommands) {
        // Ids are odd and lie between 0x1000001 and 0x100020B, and FindCommand must return this
        // very row, so no two rows share an id.
        EXPECT_EQ(c.id % 2, 1u) << c.exportName;
        EXPECT_GE(c.id, 0x1000001u);
        EXPECT_LE(c.id, 0x100020Bu);
        ids.insert(c.id);
        EXPECT_EQ(FindCommand(c.id), &c);
    }
    EXPECT_EQ(ids.size(), 198u);
    int others = 0;
    for (uint32_t id = 0x1000000; id <= 0x100020C; ++id)
        if (!ids.count(id)) {
            EXPECT_EQ(FindCommand(id), nullptr) << std::hex << id;
            others += id % 2;
        }
    // That range holds 262 odd ids; with 198 in the table, 64 odd ids remain, and even ids add 0
    // here.
    EXPECT_EQ(others, 64);
    std::set<std::string> writers, readers;
    for (const auto& c : kCommands) {
        writers.insert(c.writerName);
        readers.insert(c.readerName);
    }
    // 198 rows but only 197 distinct writer and reader names: some rows share a codec, as the next
    // test's cases show.
    EXPECT_EQ(writers.size(), 197u);
    EXPECT_EQ(readers.size(), 197u);
}

TEST(CommandTable, OneRowForEveryExportOfTheFamilies) {
    std::set<std::string> names;
    int kinds[3] = {};
    std::size_t remote = 0;
    for (const auto& e : kExports) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(names.insert(e.name).second);
        ++kinds[int(e.kind)];
        if (e.kind == ExportKind::Remote) {
            // The remote rows are the command rows, in the same order.
            ASSERT_LT(remote, std::size(kCommands));
            EXPECT_EQ(e.id, kCommands[remote].id);
            EXPECT_STREQ(e.name, kCommands[remote].exportName);
            ++remote;
            // Only remote rows of the Gn and Utl families are core.
            const bool core = std::string(e.family) == "Gn" || std::string(e.family) == "Utl";
            EXPECT_EQ(e.core, core);
        } else {
            // Local and composite exports send nothing: their family step does the work.
            EXPECT_EQ(e.id, 0u);
            EXPECT_TRUE(e.hooked);
            EXPECT_FALSE(e.core);
        }
    }
    // 198 remote rows, one per command, plus 19 local and 11 composite exports: 228 in all.
    EXPECT_EQ(kinds[int(ExportKind::Remote)], 198);
    EXPECT_EQ(kinds[int(ExportKind::Local)], 19);
    EXPECT_EQ(kinds[int(ExportKind::Composite)], 11);
    // Every export of the motion and I/O families the library exports has its row.
    int families = 0;
#define FAMILY_EXPORT_(R, Name, Params, Args)                                                          \
    if (std::string(#Name).rfind("nwGn", 0) != 0 && std::string(#Name).rfind("nwutl", 0) != 0) {      \
        ++families;                                                                                     \
        EXPECT_TRUE(names.count(#Name)) << #Name;                                                       \
    }
    NWSDK_ALL(FAMILY_EXPORT_)
    NWSDK_EXTRA(FAMILY_EXPORT_)
#undef FAMILY_EXPORT_
    EXPECT_EQ(families, 210);
}

TEST(CommandTable, CodecNamesFollowTheStemRule) {
    const struct {
        uint32_t id;
        const char* writer;
        const char* reader;
    } cases[] = {
        {0x100000F, "WriteGnEmergencyGetRequest", "ReadGnEmergencyGetReply"},
        {0x1000083, "WriteMCfgUnitDistGetRequest", "ReadMCfgUnitDistGetReply"},
        {0x1000165, "WriteUtlUserDataGetRequest", "ReadUtlUserDataGetReply"},
        {0x10001C5, "WriteIlActionModeMultiSetRequest", "ReadIlActionModeMultiSetReply"},
        {0x10001E7, "WriteDioPulseMultiRequest", "ReadDioPulseMultiReply"},
        {0x100017F, "WriteInt32PairRequest", "ReadMDoMultiGetReply"},
        {0x1000173, "WriteInt32PairRequest", "ReadUtlSyncWaitReply"},
        {0x10000E9, "WriteMMxMoveToStartRequest", "ReadMMxMoveToReply"},
        {0x10000E7, "WriteMMxMoveToRequest", "ReadMMxMoveToReply"},
    };
    for (const auto& c : cases) {
        const CommandInfo* row = FindCommand(c.id);
        ASSERT_NE(row, nullptr) << std::hex << c.id;
        EXPECT_STREQ(row->writerName, c.writer);
        EXPECT_STREQ(row->readerName, c.reader);
    }
    // The generated functions exist under those names.
    uint8_t buf[1024] = {};
    // Each writer returns the bytes it wrote: one int32 gives 4, two give 8.
    EXPECT_EQ(WriteGnEmergencyGetRequest(buf, 3), 4);
    EXPECT_EQ(WriteInt32PairRequest(buf, 1, 2), 8);
}

// Every row: the writer writes exactly the request bytes, the reader takes
// exactly the reply bytes (its ReturnValue from the last four), and the
// daemon's mirror reproduces both payloads byte for byte.
TEST(CommandTable, EveryRowWritesAndReadsItsLayout) {
    int emptyRequests = 0;
    for (const auto& c : kCommands) {
        SCOPED_TRACE(c.exportName);
        EXPECT_EQ(layoutBytes(c.request), c.requestBytes);
        EXPECT_EQ(layoutBytes(c.reply), c.replyBytes);

        // Request: pattern bytes -> daemon's record -> library writer.
        std::vector<uint8_t> wire(1024), again(1024, 0xEE), record(c.requestRecordSize + 8);
        // Because 7 and 256 share no factor, the pattern i*7+1 gives distinct bytes within any 256
        // positions, so a shifted field shows up in the compare.
        for (std::size_t i = 0; i < wire.size(); ++i) wire[i] = uint8_t(i * 7 + 1);
        // Texts are zero-padded by the writer: keep the pattern's text terminated.
        c.readRequest(wire.data(), record.data());
        EXPECT_EQ(c.writeRequest(again.data(), record.data()), c.requestBytes);
        // The byte past the request must still be 0xEE, so the writer writes nothing beyond
        // requestBytes.
        EXPECT_EQ(again[std::size_t(c.requestBytes)], 0xEE);
        // The user-data set request is left out of the byte compare: its writer pads the text with
        // zeros after the terminator, so the pattern does not survive.
        if (c.id != 0x1000163) {
            EXPECT_EQ(std::memcmp(wire.data(), again.data(), std::size_t(c.requestBytes)), 0);
        }
        emptyRequests += c.requestBytes == 0;

        // Reply: pattern bytes with a marked ReturnValue -> reader -> mirror writer.
        std::vector<uint8_t> reply(1024), back(1024, 0xEE), rec(c.replyRecordSize);
        for (std::size_t i = 0; i < reply.size(); ++i) reply[i] = uint8_t(i * 13 + 5);
        const int32_t marker = int32_t(0x5A000000 | c.id);
        // The marker 0x5A000000 | id sits in the reply's last four bytes, and the reader must
        // place it at returnValueOffset in the record.
        std::memcpy(reply.data() + c.replyBytes - 4, &marker, 4);
        c.readReply(reply.data(), rec.data());
        int32_t rv = 0;
        std::memcpy(&rv, rec.data() + c.returnValueOffset, 4);
        EXPECT_EQ(rv, marker);
        EXPECT_EQ(c.writeReply(back.data(), rec.data()), c.replyBytes);
        EXPECT_EQ(std::memcmp(reply.data(), back.data(), std::size_t(c.replyBytes)), 0);
    }
    // Six commands send no request payload; the loop below names them.
    EXPECT_EQ(emptyRequests, 6);
    for (uint32_t id : {0x1000001u, 0x1000007u, 0x1000015u, 0x10000A3u, 0x1000153u, 0x100016Du})
        EXPECT_EQ(FindCommand(id)->requestBytes, 0) << std::hex << id;
}

// memcpy reads a value at any offset without an aligned access.
template <typename T>
T at(const uint8_t* p, int offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

TEST(CommandTable, ListAndDoubleOffsets) {
    uint8_t buf[1024];
    int32_t axes[32];
    double dists[32];
    for (int i = 0; i < 32; ++i) {
        axes[i] = 100 + i;
        dists[i] = 0.5 * i;
    }
    std::memset(buf, 0xEE, sizeof buf);
    // NumAxes takes 4 bytes, then all 32 axis ints (128) and all 32 doubles (256): 4+128+256 =
    // 388, whatever NumAxes says.
    EXPECT_EQ(WriteMMxMoveStartRequest(buf, 2, axes, dists), 388);
    EXPECT_EQ(at<int32_t>(buf, 0), 2);
    EXPECT_EQ(at<int32_t>(buf, 4 + 4 * 31), 131); // caller's elements beyond NumAxes travel unchanged
    // The doubles start at 132, so element 5 sits at 172 and holds 0.5*5 = 2.5.
    EXPECT_EQ(at<double>(buf, 132 + 8 * 5), 2.5);
    EXPECT_EQ(WriteMMxMoveRequest(buf, 2, axes, dists, 1), 392);
    EXPECT_EQ(at<int32_t>(buf, 388), 1);
    // 4 + 128 for the axes, then two int32s at 132 and 136: 140 bytes.
    EXPECT_EQ(WriteMMxStopRequest(buf, 2, axes, 7, 9), 140);
    EXPECT_EQ(at<int32_t>(buf, 132), 7);
    EXPECT_EQ(at<int32_t>(buf, 136), 9);
    // One int32 and four doubles fill 36 bytes, then the last int32 sits at 36: 40 bytes.
    EXPECT_EQ(WriteMIxArcPStartRequest(buf, 1, 1.0, 2.0, 3.0, 4.0, -1), 40);
    EXPECT_EQ(at<int32_t>(buf, 36), -1);
    EXPECT_EQ(WriteMIxArc3PStartRequest(buf, 1, 1, 2, 3, 4, 90.0), 44);
    EXPECT_EQ(at<double>(buf, 36), 90.0);
    // Fields are packed: the double follows the first int32 at offset 4, and the final int32 ends
    // at 16.
    EXPECT_EQ(WriteMMsRegisterSlaveRequest(buf, 3, 1.5, 1), 16);
    EXPECT_EQ(at<double>(buf, 4), 1.5);

    double send[32] = {1, 2, 3};
    // Two int32s (8) and 32 doubles (256) reach 264, then four int32s sit at 264..276: 280 bytes;
    // send[2] = 3.0 sits at 8 + 16.
    EXPECT_EQ(WriteMAdvManualPacketRequest(buf, 1, 2, send, 3, 4, 5, 6), 280);
    EXPECT_EQ(at<double>(buf, 8 + 16), 3.0);
    EXPECT_EQ(at<int32_t>(buf, 264), 3);
    EXPECT_EQ(at<int32_t>(buf, 268), 4);
    EXPECT_EQ(at<int32_t>(buf, 272), 5);
    EXPECT_EQ(at<int32_t>(buf, 276), 6);
    EXPECT_EQ(FindCommand(0x1000161)->replyBytes, 260);
    EXPECT_EQ(FindCommand(0x1000159)->replyBytes, 764);
    std::memset(buf, 0, sizeof buf);
    const int32_t rv = -77;
    // ReturnValue is the last four of the 764 reply bytes, at 760; NodeId is read from byte 0.
    std::memcpy(buf + 760, &rv, 4);
    buf[0] = 9;
    MAdvGetNodeInformationReply node {};
    ReadMAdvGetNodeInformationReply(buf, &node);
    EXPECT_EQ(node.NodeInfo.NodeId, 9);
    EXPECT_EQ(node.ReturnValue, -77);
    MAdvManualPacketReply manual {};
    // The 260-byte manual reply carries its ReturnValue at 256.
    std::memcpy(buf + 256, &rv, 4);
    ReadMAdvManualPacketReply(buf, &manual);
    EXPECT_EQ(manual.ReturnValue, -77);
}

TEST(CommandTable, ShortAndLongRepliesAndTheUserText) {
    uint8_t buf[1024] = {};
    const int32_t level = 42;
    std::memcpy(buf, &level, 4); // only four bytes arrived; the rest is the zeroed buffer
    GnCtrlBoostGetReply boost {-1, -1, -1};
    // Fields past the four arrived bytes take the buffer's zeros, overwriting the -1 start values.
    ReadGnCtrlBoostGetReply(buf, &boost);
    EXPECT_EQ(boost.BoostLevel, 42);
    EXPECT_EQ(boost.BoostMode, 0);
    EXPECT_EQ(boost.ReturnValue, 0);
    const int32_t twelve[3] = {-5, 6, 7};
    std::memcpy(buf, twelve, 12);
    GnCtrlBoostSetReply set {};
    ReadGnCtrlBoostSetReply(buf, &set);
    // This reply's ReturnValue comes from its first four bytes, so -5 is read and 6 and 7 are
    // ignored.
    EXPECT_EQ(set.ReturnValue, -5);

    // The user text: up to its terminator, then zeros, from a 6-byte buffer.
    std::memset(buf, 0xEE, sizeof buf);
    const char* hello = new char[6]{'h', 'e', 'l', 'l', 'o', 0};
    // 4 + 4 + 32 = 40 bytes; the writer takes the text up to its terminator, then writes zeros for
    // bytes 13..39.
    EXPECT_EQ(WriteUtlUserDataSetRequest(buf, 1, 5, hello), 40);
    delete[] hello;
    EXPECT_EQ(at<int32_t>(buf, 0), 1);
    EXPECT_EQ(at<int32_t>(buf, 4), 5);
    EXPECT_EQ(std::memcmp(buf + 8, "hello", 5), 0);
    for (int i = 13; i < 40; ++i) EXPECT_EQ(buf[i], 0) << i;
    EXPECT_EQ(buf[40], 0xEE);
}

// A table built in memory.
struct Module {
    // Rows are given as {type, channels, index}; put stores each into a slot in the order
    // {channels, type, index}.
    int type, channels, index;
};

class NodeTableTest : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&t, 0, sizeof t); }
    // Appends a node record at t.Count and advances the count.
    _NODE_INFO& add(int id) {
        _NODE_INFO& n = t.Nodes[t.Count++];
        n.NodeId = id;
        return n;
    }
    // Appends modules to one node's DIO, motion or MDIO list, bumping that list's count; any other
    // kind fails the test.
    static void put(_NODE_INFO& n, ChannelKind kind, std::initializer_list<Module> mods) {
        _MODULE_SLOT* s = nullptr;
        int32_t* count = nullptr;
        switch (kind) {
        case ChannelKind::Dio: s = n.DioModules; count = &n.DioModuleCount; break;
        case ChannelKind::Motion: s = n.MotionModules; count = &n.MotionModuleCount; break;
        case ChannelKind::Mdio: s = n.MdioModules; count = &n.MdioModuleCount; break;
        default: FAIL();
        }
        for (const auto& m : mods) s[(*count)++] = {m.channels, m.type, m.index};
    }
    _NODE_INFO_TABLE t;
};

TEST_F(NodeTableTest, DioOnOneNodeBothWays) {
    // Node 3 has a 32-channel module (index 0) and a 16-channel one (index 1): globals 0..31 and
    // 32..47, so global 40 is channel 8 of module 1.
    put(add(3), ChannelKind::Dio, {{0, 32, 0}, {5, 16, 1}});
    int ip = 0, node = 0, nodeCh = 0, modIdx = 0, modCh = 0;
    ASSERT_EQ(LocalOfGlobal(t, ChannelKind::Dio, 40, &ip, &node, &nodeCh, &modIdx, &modCh), 0);
    EXPECT_EQ(node, 3);
    EXPECT_EQ(uint32_t(ip), 0xC0A80103u);
    EXPECT_EQ(nodeCh, 40);
    EXPECT_EQ(modIdx, 1);
    EXPECT_EQ(modCh, 8);
    int g = -1;
    EXPECT_EQ(GlobalOfLocal(t, ChannelKind::Dio, 3, 1, 8, &g), 0);
    EXPECT_EQ(g, 40);
    g = -1;
    // Channel 32 of a 32-channel module, channel 16 of a 16-channel one and channel -1 are all
    // outside; a refusal leaves g as it was.
    EXPECT_EQ(GlobalOfLocal(t, ChannelKind::Dio, 3, 0, 32, &g), -100);
    EXPECT_EQ(GlobalOfLocal(t, ChannelKind::Dio, 3, 1, 16, &g), -100);
    EXPECT_EQ(GlobalOfLocal(t, ChannelKind::Dio, 3, 1, -1, &g), -100);
    EXPECT_EQ(g, -1);
    ip = node = nodeCh = modIdx = modCh = 99;
    // 48 is one past the last channel; a refused call, including one with a null output, writes
    // none of the five outputs, as the sum below checks.
    EXPECT_EQ(LocalOfGlobal(t, ChannelKind::Dio, 48, &ip, &node, &nodeCh, &modIdx, &modCh), -100);
    EXPECT_EQ(LocalOfGlobal(t, ChannelKind::Dio, -1, &ip, &node, &nodeCh, &modIdx, &modCh), -100);
    EXPECT_EQ(LocalOfGlobal(t, ChannelKind::Dio, 1, &ip, nullptr, &nodeCh, &modIdx, &modCh), -100);
    EXPECT_EQ(ip + node + nodeCh + modIdx + modCh, 5 * 99);
    EXPECT_EQ(TotalChannels(t, ChannelKind::Dio), 48);
    EXPECT_EQ(ModuleCount(t, ChannelKind::Dio, 3), 2);
    EXPECT_EQ(ChannelCount(t, ChannelKind::Dio, 3, 1), 16);
    EXPECT_EQ(ChannelCount(t, ChannelKind::Dio, 3, 7), 0);
    EXPECT_EQ(ModuleCount(t, ChannelKind::Dio, 4), 0);

    // One pointer for IpAddress and ModuleChannel receives ModuleChannel.
    int shared = 0;
    // The shared int ends up holding the module channel, 8, not the address.
    ASSERT_EQ(LocalOfGlobal(t, ChannelKind::Dio, 40, &shared, &node, &nodeCh, &modIdx, &shared), 0);
    EXPECT_EQ(shared, 8);
}

TEST_F(NodeTableTest, MotionOverTwoNodesAndMdioByType6) {
    // Node 1 has 2 motion channels (globals 0 and 1) and two MDIO modules of 3 channels each; node
    // 2 adds 2 motion channels and 3 MDIO channels.
    put(add(1), ChannelKind::Motion, {{2, 2, 0}});
    put(t.Nodes[0], ChannelKind::Mdio, {{6, 3, 0}, {6, 3, 1}});
    _NODE_INFO& two = add(2);
    put(two, ChannelKind::Motion, {{2, 2, 4}});
    put(two, ChannelKind::Mdio, {{6, 3, 5}});
    int ip, node, nodeCh, modIdx, modCh;
    // Global motion channel 2 lies past node 1's two channels, so it is node 2's first: module
    // channel 0.
    ASSERT_EQ(LocalOfGlobal(t, ChannelKind::Motion, 2, &ip, &node, &nodeCh, &modIdx, &modCh), 0);
    EXPECT_EQ(node, 2);
    EXPECT_EQ(modCh, 0);
    int g = 0;
    EXPECT_EQ(GlobalOfLocal(t, ChannelKind::Motion, 2, 4, 1, &g), 0);
    // Node 2's module 4, channel 1: 2 channels of node 1 come before it, plus 1, giving 3;
    // likewise MDIO module 5, channel 0 follows node 1's 6 channels, giving 6.
    EXPECT_EQ(g, 3);
    EXPECT_EQ(GlobalOfLocal(t, ChannelKind::Mdio, 2, 5, 0, &g), 0);
    EXPECT_EQ(g, 6);
    ASSERT_EQ(LocalOfGlobal(t, ChannelKind::Mdio, 6, &ip, &node, &nodeCh, &modIdx, &modCh), 0);
    EXPECT_EQ(node, 2);
    EXPECT_EQ(modCh, 0);
    // 6 + 3 = 9 MDIO channels in all.
    EXPECT_EQ(TotalChannels(t, ChannelKind::Mdio), 9);
}

TEST_F(NodeTableTest, DaemonCountsAreClampedAndBadRecordsSkipped) {
    _NODE_INFO& big = add(1);
    // Ten 40-channel slots and a count of 11: the count reads as 10 and each module as 32, so 10 ×
    // 32 = 320.
    for (int i = 0; i < 10; ++i) big.DioModules[i] = {40, 0, i}; // channel counts above 32 read as 32
    big.DioModuleCount = 11;
    _NODE_INFO& neg = add(2);
    neg.DioModuleCount = -1;
    neg.DioModules[0] = {32, 0, 0};
    _NODE_INFO& far = add(300);
    far.DioModuleCount = 1;
    far.DioModules[0] = {32, 0, 0};
    EXPECT_EQ(ModuleCount(t, ChannelKind::Dio, 1), 10);
    EXPECT_EQ(ModuleCount(t, ChannelKind::Dio, 2), 0);
    // The negative count and the node with id 300 add nothing to the DIO total, yet TotalNodes
    // still counts all three records.
    EXPECT_EQ(TotalChannels(t, ChannelKind::Dio), 320);
    EXPECT_EQ(TotalNodes(t), 3);
    t.Count = 1000;
    // The node count reads as at most 255 and at least 0.
    EXPECT_EQ(TotalNodes(t), 255);
    t.Count = -4;
    EXPECT_EQ(TotalNodes(t), 0);
}

TEST_F(NodeTableTest, AChannelOutsideItsModuleIsRefusedForAnyInt) {
    // Node 1 below, then node 3: a 32-channel type-0 module and a 16-channel
    // module of a type the DIO numbering does not name.
    put(add(1), ChannelKind::Dio, {{0, 32, 0}});
    // Node 1's 32 channels come first, so node 3's module 0 covers 32..63 and its type-2 module
    // covers 64..79.
    put(add(3), ChannelKind::Dio, {{0, 32, 0}, {2, 16, 1}});
    struct Case {
        int module, channel, result, global;
    } cases[] = {
        {0, 31, 0, 63},      {0, 32, -100, 0},      {0, INT_MAX, -100, 0},  {0, INT_MIN, -100, 0},
        {1, 15, 0, 79},      {1, 16, -100, 0},      {1, 1000, -100, 0},     {1, INT_MAX, -100, 0},
        {7, INT_MAX, 0, 64}, // a module the node lacks: the channels below it
    };
    // Each refused case must leave g at -7; each accepted case must give the listed global, and
    // module 7, which node 3 lacks, is accepted with 64 even for INT_MAX.
    for (const Case& c : cases) {
        int g = -7;
        EXPECT_EQ(GlobalOfLocal(t, ChannelKind::Dio, 3, c.module, c.channel, &g), c.result) << c.module << " " << c.channel;
        EXPECT_EQ(g, c.result == 0 ? c.global : -7) << c.module << " " << c.channel;
    }
}

TEST(NodeTableExports, EmptyTableAndBadArguments) {
    // Clears the library's global node table, so every query below runs against no nodes.
    std::memset(&g_NodeInfoTable, 0, sizeof g_NodeInfoTable);
    int n = 7;
    EXPECT_EQ(nwGnTotalNode(&n), 0);
    EXPECT_EQ(n, 0);
    using Total = int (*)(int*);
    for (Total f : {nwGnTotalMotionChannel, nwGnTotalDIOChannel, nwGnTotalAIChannel, nwGnTotalAOChannel,
                    nwGnTotalMDIOChannel, nwGnTotalCNTChannel}) {
        n = 7;
        EXPECT_EQ(f(&n), 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(f(nullptr), -100);
    }
    using Count = int (*)(int, int*);
    for (Count f : {nwGnModuleCount_Motion, nwGnModuleCount_Dio, nwGnModuleCount_Ai, nwGnModuleCount_Ao,
                    nwGnModuleCount_Mdio, nwGnModuleCount_Cnt}) {
        n = 7;
        // Node 5 is absent but in range, so it gives 0 modules; nodes 0 and 255 are refused with
        // -100, as is a null output.
        EXPECT_EQ(f(5, &n), 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(f(255, &n), -100);
        EXPECT_EQ(f(0, &n), -100);
        EXPECT_EQ(f(5, nullptr), -100);
    }
    using Channels = int (*)(int, int, int*);
    for (Channels f : {nwGnChannelCount_Motion, nwGnChannelCount_Dio, nwGnChannelCount_Ai, nwGnChannelCount_Ao,
                       nwGnChannelCount_Mdio, nwGnChannelCount_Cnt}) {
        n = 7;
        EXPECT_EQ(f(5, 0, &n), 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(f(255, 0, &n), -100);
    }
    using Local = int (*)(int, int*, int*, int*, int*, int*);
    for (Local f : {nwGnLocalAxis_Get, nwGnLocalDIO_Get, nwGnLocalAI_Get, nwGnLocalAO_Get, nwGnLocalMDIO_Get,
                    nwGnLocalCNT_Get}) {
        int a = 1, b = 1, c = 1, d = 1, e = 1;
        // With no nodes, global channel 1 does not exist: the call gives -100 and the five outputs
        // keep their 1s.
        EXPECT_EQ(f(1, &a, &b, &c, &d, &e), -100);
        EXPECT_EQ(a + b + c + d + e, 5);
    }
    using Global = int (*)(int, int, int, int*);
    for (Global f : {nwGnGlobalAxis_Get, nwGnGlobalDIO_Get, nwGnGlobalAI_Get, nwGnGlobalAO_Get, nwGnGlobalMDIO_Get,
                     nwGnGlobalCNT_Get}) {
        n = 7;
        // Unlike the local lookup, node 1's module 0, channel 0 resolves to global 0 on the empty
        // table; node 255 and a null output are refused.
        EXPECT_EQ(f(1, 0, 0, &n), 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(f(255, 0, 0, &n), -100);
        EXPECT_EQ(f(1, 0, 0, nullptr), -100);
    }
    EXPECT_EQ(nwGnTotalNode(nullptr), -100);
}

} // namespace
