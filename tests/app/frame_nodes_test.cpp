// The networked platform's nodes in the frame: channel numbering, the node
// watchdog, the node search command with its settings and progress windows.
#include "GuiWait.h"
#include "FrameFixture.h"
#include "MsgBox.h"
#include "NodeSearchDialogs.h"
#include "NodeTables.h"
#include "PlatformBaseForm.h"
#include "PlatformSelectForm.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <utility>

using axtest::contains;
using axtest::FrameTest;
using axtest::indexOf;

namespace {

// --- channel numbering -------------------------------------------------------

struct Slot {
    int kind, channels, type, index;
};

// Every test here writes node records and the node count into this block, and the channel map and
// the watchdog read them back from it.
ByteView nwBlock() { return WorkDataBlock(1); }

// writeNode clears record p (760 bytes at NodeInfoListOffset + p * NodeInfoRecordSize), writes the
// id, then puts each module into the next free slot of its kind. A non-empty counts replaces the
// per-kind module counts, so a record can claim more or fewer modules than its slots hold; it must
// then have KindCount values.
void writeNode(int p, int id, const std::vector<Slot>& modules, const std::vector<int>& counts = {}) {
    ByteView rec = nwBlock().sub(workdata::NodeInfoListOffset + workdata::NodeInfoRecordSize * size_t(p), 760);
    rec.fill(0);
    rec.setI32(nodeinfo::NodeId, id);
    // used[k] is the next free slot of kind k; the post-increment puts the first module of a kind
    // in slot 0 and a second one in slot 1.
    int used[nodeinfo::KindCount] = {};
    for (const Slot& s : modules) {
        const size_t at = nodeinfo::slot(s.kind, used[s.kind]++);
        rec.setI32(at + nodeinfo::ChannelCount, s.channels);
        rec.setI32(at + nodeinfo::ModuleType, s.type);
        rec.setI32(at + nodeinfo::ModuleIndex, s.index);
    }
    for (int k = 0; k < nodeinfo::KindCount; ++k)
        rec.setI32(nodeinfo::moduleCount(k), counts.empty() ? used[k] : counts[size_t(k)]);
}

class ChannelMapTest : public ::testing::Test {
protected:
    // Filling the map with 0xEE bytes makes any field that BuildNodeChannelMap leaves unwritten
    // show up as a wrong value instead of a harmless zero.
    void SetUp() override {
        axtest::ResetFrameGlobals();
        std::memset(&NodeChannelMap, 0xEE, sizeof NodeChannelMap);
    }
    // The node count written here, not the number of records written, decides how many records the
    // build reads.
    void build(int nodes) {
        nwBlock().setI32(workdata::NodeCountOffset, nodes);
        BuildNodeChannelMap(nwBlock(), NodeChannelMap);
    }
    // entry packs one module entry as {index, type, channel count, first channel, last channel} to
    // match the expectations below.
    static std::vector<int> entry(int node, int e) {
        const ModuleEntry& m = NodeChannelMap.Nodes[node].Entries[e];
        return {m.ModuleIndex, m.ModuleType, m.ChannelCount, m.FirstChannel, m.LastChannel};
    }
};

// Channel numbers run on per kind: node 0's DIO takes 0..31 and node 1's takes 32..63, while
// motion takes 0..1, then 2..3. The first two totals are the motion sum 2 + 2 = 4 and the DIO sum
// 32 + 32 = 64.
TEST_F(ChannelMapTest, ChannelsRunOnPerKindFromNodeToNode) {
    using namespace nodeinfo;
    writeNode(0, 3, {{Dio, 32, 0x21, 0}, {Motion, 2, 0x31, 1}});
    writeNode(1, 5, {{Dio, 32, 0x21, 0}, {Motion, 2, 0x31, 1}});
    build(2);
    EXPECT_EQ(NodeChannelMap.NodeCount, 2);
    EXPECT_EQ(NodeChannelMap.Nodes[1].NodeId, 5);
    EXPECT_EQ(NodeChannelMap.Nodes[1].ModuleCount, 2);
    EXPECT_EQ(entry(0, 0), (std::vector<int>{0, 0x21, 32, 0, 31}));
    EXPECT_EQ(entry(0, 1), (std::vector<int>{1, 0x31, 2, 0, 1}));
    EXPECT_EQ(entry(1, 0), (std::vector<int>{0, 0x21, 32, 32, 63}));
    EXPECT_EQ(entry(1, 1), (std::vector<int>{1, 0x31, 2, 2, 3}));
    EXPECT_EQ(std::vector<int>(NodeChannelMap.Totals, NodeChannelMap.Totals + 5), (std::vector<int>{4, 64, 0, 0, 0}));
}

// Each kind numbers its own channels from 0 (AO 0..7, counter 0..3), and the zero-channel AI gives
// a last channel of 0 + 0 - 1 = -1.
TEST_F(ChannelMapTest, GapsOrderAndEmptyModules) {
    using namespace nodeinfo;
    // Indices 0, 2 and 5 give three entries in index order; a module of no
    // channels ends one before it starts. Motion-module I/O is not counted.
    writeNode(0, 7, {{Counter, 4, 0x51, 5}, {Ai, 0, 0x41, 2}, {Ao, 8, 0x42, 0}, {MotionDio, 16, 0x61, 1}});
    build(1);
    EXPECT_EQ(NodeChannelMap.Nodes[0].ModuleCount, 3);
    EXPECT_EQ(entry(0, 0), (std::vector<int>{0, 0x42, 8, 0, 7}));
    EXPECT_EQ(entry(0, 1), (std::vector<int>{2, 0x41, 0, 0, -1}));
    EXPECT_EQ(entry(0, 2), (std::vector<int>{5, 0x51, 4, 0, 3}));
    EXPECT_EQ(NodeChannelMap.Totals[ChCounter], 4);
}

// Kinds cycle through i % 5, and every fifth module is mapped to Counter, so all twelve modules
// spread over the five kinds with indices 0..11.
TEST_F(ChannelMapTest, BadCountsAndIndicesStayInBounds) {
    using namespace nodeinfo;
    // Twelve modules of the five kinds: the first nine entries, then the end.
    std::vector<Slot> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back({i % 5 == 4 ? Counter : i % 5, 1, 0x10 + i, i});
    writeNode(0, 1, twelve);
    // Repeated index across kinds and a missing one; counts beyond ten.
    writeNode(1, 2, {{Dio, 8, 1, 0}, {Motion, 4, 2, 0}, {Ai, 2, 3, 3}}, {1, 1, 1, 0, 0, 0});
    // Counts of 99 and -4 must still leave node 2 with a bounded number of entries.
    writeNode(2, 3, {{Dio, 1, 1, 0}}, {99, -4, 0, 0, 0, 0});
    build(3);
    EXPECT_EQ(NodeChannelMap.Nodes[0].ModuleCount, 12);
    for (int e = 0; e < 9; ++e)
        EXPECT_EQ(NodeChannelMap.Nodes[0].Entries[e].ModuleIndex, e);
    // Node 2: index 0 from DIO only (motion never entered), then index 3.
    EXPECT_EQ(entry(1, 0), (std::vector<int>{0, 1, 8, 2, 9}));  // node 1 entered two DIO channels
    // Index 3 follows the shared index 0 directly, so the repeated index produced a single entry.
    EXPECT_EQ(entry(1, 1)[0], 3);
    // With a claimed 99 modules, node 2's entry count is held to ten.
    EXPECT_EQ(NodeChannelMap.Nodes[2].ModuleCount, 10);

    // The map is filled again so that the zero counts and totals checked below can only come from
    // the builds that follow.
    std::memset(&NodeChannelMap, 0xEE, sizeof NodeChannelMap);
    // A zero and a negative node count must both leave an empty map with every total at zero.
    for (int nodes : {0, -3})
        build(nodes);
    EXPECT_EQ(NodeChannelMap.NodeCount, 0);
    for (int t : NodeChannelMap.Totals)
        EXPECT_EQ(t, 0);
    build(300);  // at most 253 nodes are read
    EXPECT_EQ(NodeChannelMap.NodeCount, 253);
}

// --- node watchdog -------------------------------------------------------------

class WatchdogTest : public FrameTest {
protected:
    // The watchdog runs only on the networked platform (DevicePlatform 1) after a confirmed
    // search. Nodes 3 and 5 are set active in both the node table and the fake before
    // ResetNodeFlags, which reads them. Placeholder calls are cleared so each test sees only the
    // calls it causes.
    void SetUp() override {
        FrameTest::SetUp();
        writeIni("[KRX]\nLANGUAGE=ENG\n");
        start();
        main().OpenWorkPage(PageP2P);
        main().OpenWorkPage(PageHomeReturn);
        DevicePlatform.store(1);
        main().NodeSearchRequested = 1;
        AxisCount.store(4);
        setNodes({3, 5});
        base = std::make_unique<TPlatformBaseForm>(nullptr, true);
        base->tmrActive->stop();  // ticks are driven by the test
        fake->nodeActive = {{3, 1}, {5, 1}};
        base->ResetNodeFlags();
        ClearPlaceholderCalls();
    }
    void TearDown() override {
        base.reset();
        FrameTest::TearDown();
    }
    // setNodes writes the count and marks each id active in node-table record p; ResetNodeFlags
    // must run afterwards to pick the ids up.
    void setNodes(const std::vector<int>& ids) {
        nwBlock().setI32(workdata::NodeCountOffset, int(ids.size()));
        for (size_t p = 0; p < ids.size(); ++p) {
            ByteView rec = NodeTableRecord(nwBlock(), int(p));
            rec.setI32(nodetable::NodeId, ids[p]);
            rec.setI32(nodetable::Active, 1);
        }
    }
    std::unique_ptr<TPlatformBaseForm> base;
};

// A silent tick clears node 5's Active field and arms tmrNodeInfoMsg, and the question is asked
// only when that timer fires. OK stores 1 in NodeStopAnswer[5], and because of that stored answer,
// node 5's return stops the point-to-point page.
TEST_F(WatchdogTest, LostNodeAsksOnceAndItsReturnStopsTheMarkedPage) {
    SetMoveFlag(1, 5, MovePointToPoint, 1);
    fake->nodeActive[5] = 0;
    base->tmrActiveTimer();
    EXPECT_TRUE(base->tmrNodeInfoMsg->isActive());
    EXPECT_EQ(NodeTableRecord(nwBlock(), 1).i32(nodetable::Active), 0);
    {
        Prompts p({"OK"});
        base->tmrNodeInfoMsgTimer();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Communication error occured on node  No. 5\nWould you stop the move command?");
    }
    EXPECT_FALSE(base->tmrNodeInfoMsg->isActive());
    EXPECT_EQ(base->NodeStopAnswer[5], 1);
    // The lost node is remembered, so a second silent tick neither re-arms the question nor calls
    // anything.
    base->tmrActiveTimer();  // still silent: nothing more
    EXPECT_FALSE(base->tmrNodeInfoMsg->isActive());
    EXPECT_TRUE(PlaceholderCalls().empty());

    fake->nodeActive[5] = 1;
    int mode = -1;
    {
        Prompts p({"OK"}, [&] { mode = MsgBox->Mode(); });
        base->tmrActiveTimer();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Communication connected on node No.5");
    }
    // The return notice is shown in mode 0, while the question in the next test shows in mode 1.
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(PlaceholderCalls(), (std::vector<std::string>{"TP2PForm.Stop(1)"}));
    // The setup stopped tmrActive, so this checks that the return path leaves the poll timer
    // running.
    EXPECT_TRUE(base->tmrActive->isActive());
}

// Without a watched move, the question has no stop line, and a Cancel answer stores 0, so node 5's
// return calls nothing.
TEST_F(WatchdogTest, WithoutAMoveTheQuestionHasNoStopLineAndTheAnswerIsKept) {
    SetMoveFlag(1, 5, MoveHelical, 1);  // helical moves are not watched
    fake->nodeActive[3] = 0;
    fake->nodeActive[5] = 0;
    base->tmrActiveTimer();
    int mode = -1;
    {
        Prompts p({"Cancel"}, [&] { mode = MsgBox->Mode(); });
        base->tmrNodeInfoMsgTimer();
        ASSERT_EQ(p.texts.size(), 1u);
        // Both lost in one tick share the message; the answer is the last one's.
        EXPECT_EQ(p.texts[0], "Communication error occured on node  No. 3 No. 5");
    }
    EXPECT_EQ(mode, 1);
    // MsgNodeIndex 1 is the table position of node 5, the last node lost in that tick.
    EXPECT_EQ(base->MsgNodeIndex, 1);
    EXPECT_EQ(base->NodeStopAnswer[5], 0);
    fake->nodeActive[5] = 1;
    Prompts p({"OK"});
    base->tmrActiveTimer();
    EXPECT_TRUE(PlaceholderCalls().empty());
}

// The prompt callback runs while the exit box is open: the tick arms the question, but the message
// timer leaves the box's text alone and stays armed. The next call after the box closes asks about
// node 5.
TEST_F(WatchdogTest, AnOpenPromptKeepsItsTextAndTheLostNodeIsAskedAfter) {
    fake->nodeActive[5] = 0;
    std::string during;
    bool once = false;
    Prompts p({"Cancel", "OK"}, [&] {
        if (once)
            return;
        once = true;
        base->tmrActiveTimer();
        base->tmrNodeInfoMsgTimer();  // the box is open: it waits
        during = MsgBox->lblMsg->text().toStdString();
    });
    MsgBox->SetMessage(QStringLiteral("Do you want to Exit?"), 1);
    EXPECT_EQ(MsgBox->ShowModal(), TfrmMsg::kResultCancel);
    EXPECT_EQ(during, "Do you want to Exit?");
    EXPECT_TRUE(base->tmrNodeInfoMsg->isActive());
    base->tmrNodeInfoMsgTimer();
    ASSERT_EQ(p.texts.size(), 2u);
    EXPECT_EQ(p.texts[1], "Communication error occured on node  No. 5");
    EXPECT_EQ(base->NodeStopAnswer[5], 1);
}

// Two nodes silent at the search answer on the tick that falls due while a
// prompt is closing (hidden, its modal loop not yet returned): their notices
// wait for that loop to end, and the next tick shows each once.
TEST_F(WatchdogTest, ReturnsDueWhileAPromptClosesAreEachShownOnceAfterIt) {
    // Both table records start inactive while the fake reports both nodes alive, so the first tick
    // sees two returns at once.
    for (int p : {0, 1})
        NodeTableRecord(nwBlock(), p).setI32(nodetable::Active, 0);
    base->ResetNodeFlags();
    fake->nodeActive = {{3, 1}, {5, 1}};
    bool ticked = false;
    // std::exchange lets only the first finished signal tick; it fires while the box is hidden but
    // its modal loop has not yet returned.
    const QMetaObject::Connection closing = QObject::connect(MsgBox, &QDialog::finished, [&] {
        if (std::exchange(ticked, true))
            return;
        EXPECT_FALSE(MsgBox->isVisible());
        base->tmrActiveTimer();
    });
    Prompts p({"Cancel", "OK", "OK", "OK"});
    MsgBox->SetMessage(QStringLiteral("Do you want to Exit?"), 1);
    EXPECT_EQ(MsgBox->ShowModal(), TfrmMsg::kResultCancel);
    QObject::disconnect(closing);
    ASSERT_TRUE(ticked);
    base->tmrActiveTimer();
    base->tmrActiveTimer();
    // Each return notice appears exactly once and in node order; neither is lost nor doubled by
    // the tick that fell due during closing.
    EXPECT_EQ(p.texts, (std::vector<std::string>{"Do you want to Exit?", "Communication connected on node No.3",
                                                 "Communication connected on node No.5"}));
}

// Ids 254, 300 and -1 are written; reset clears the old node 3 flag, watches 254, and skips the
// other two, so only 254's silence arms the question.
TEST_F(WatchdogTest, ResetWatchesIdsUpTo254AndSkipsOthers) {
    setNodes({254, 300, -1});
    NodeTableRecord(nwBlock(), 0).setI32(nodetable::Active, 1);
    fake->nodeActive = {{254, 0}, {300, 0}};
    base->NodeActive[3] = 1;
    base->ResetNodeFlags();
    EXPECT_EQ(base->NodeActive[3], 0);
    EXPECT_EQ(base->NodeActive[254], 1);
    base->tmrActiveTimer();
    EXPECT_EQ(base->NodeActive[254], 0);
    EXPECT_TRUE(base->tmrNodeInfoMsg->isActive());
    // Without axes the poller stays held.
    const int releases = fake->releases;
    AxisCount.store(0);
    base->ResetNodeFlags();
    // With zero axes, reset leaves the release count unchanged, so the poller is not released.
    EXPECT_EQ(fake->releases, releases);
    // Only on the networked platform and after a confirmed search.
    fake->nodeActive[254] = 1;
    main().NodeSearchRequested = 0;
    base->tmrActiveTimer();
    // Once NodeSearchRequested is 0, a tick no longer updates node 254 even though the fake
    // reports it alive.
    EXPECT_EQ(base->NodeActive[254], 0);
}

// --- node search -------------------------------------------------------------------

TEST_F(FrameTest, SearchDeviceAsksHoldsThePollerAndBindsWithASearch) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    DevicePlatform.store(1);
    AxesPresent.store(0);
    fake->axisNodes = {{3, 0}, {3, 1}, {5, 0}};
    fake->nwAxes = 3;
    {
        Prompts p({"Cancel"});
        calls.clear();
        m.smnu_ResearchDeviceClick();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Would you like to search the remote node?");
    }
    EXPECT_EQ(m.NodeSearchRequested, 0);
    EXPECT_TRUE(calls.empty());
    {
        Prompts p({"OK"});
        m.smnu_ResearchDeviceClick();
    }
    EXPECT_EQ(m.NodeSearchRequested, 1);
    EXPECT_EQ(fake->searchCount, 254);
    EXPECT_EQ(fake->searchTimeout, 1000);
    const long hold = indexOf(calls, "HoldStatusPoller");
    ASSERT_GE(hold, 0);
    EXPECT_LT(hold, indexOf(calls, "RecreateDeviceLib(0)"));
    EXPECT_EQ(AxisCount.load(), 3);
    EXPECT_EQ(AxisNodeMap[1].NodeId, 3);
    EXPECT_EQ(AxisNodeMap[1].Channel, 1);
    EXPECT_EQ(AxisNodeMap[2].NodeId, 5);
    EXPECT_EQ(m.AxesPresentMirror, 1);
    EXPECT_TRUE(contains(calls, "ReleaseStatusPoller"));

    Prompts p({"Cancel"});
    m.smnu_ResearchDeviceClick();
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0], "Re-search remote nodes. But Re-search information, the existing nodes can be Flea. Are You Sure?");
}

// The timeout box filters keys: the typed 'a' is dropped while '-' and '.' are kept. Applying a
// timeout of 0 leaves 1000 in place, Cancel discards 99, and the applied 10 and 500 are what the
// next search uses.
TEST_F(FrameTest, SearchSettingsFilterKeysKeepZeroAndFeedTheNextSearch) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    {
        TfrmNwioSearchConfig dlg(&m);
        dlg.show();
        EXPECT_EQ(dlg.csedtRealNode->text(), QStringLiteral("254"));
        EXPECT_EQ(dlg.csedtSearchTimeOut->text(), QStringLiteral("1000"));
        dlg.csedtSearchTimeOut->setFocus();
        dlg.csedtSearchTimeOut->clear();
        QTest::keyClicks(dlg.csedtSearchTimeOut, "a-.");
        EXPECT_EQ(dlg.csedtSearchTimeOut->text(), QStringLiteral("-."));
        dlg.csedtSearchTimeOut->setText(QStringLiteral("0"));
        dlg.btnApply->click();
        EXPECT_EQ(NodeSearchTimeout, 1000);
        EXPECT_EQ(NodeSearchCount, 254);
    }
    {
        TfrmNwioSearchConfig dlg(&m);
        dlg.show();
        dlg.csedtRealNode->setText(QStringLiteral("10"));
        dlg.csedtSearchTimeOut->setText(QStringLiteral("500"));
        dlg.btnApply->click();
    }
    {
        TfrmNwioSearchConfig dlg(&m);
        dlg.show();
        dlg.csedtRealNode->setText(QStringLiteral("99"));
        dlg.btnCancel->click();
    }
    EXPECT_EQ(NodeSearchCount, 10);
    EXPECT_EQ(NodeSearchTimeout, 500);
    DevicePlatform.store(1);
    Prompts p({"OK"});
    m.smnu_ResearchDeviceClick();
    EXPECT_EQ(fake->searchCount, 10);
    EXPECT_EQ(fake->searchTimeout, 500);
}

// --- progress window (also run under ThreadSanitizer) ---------------------------------

class ProgressTest : public ::testing::Test {};

// Showing the window starts Timer1, and its first tick swaps to Timer2 and starts the worker (Busy
// 1), which fills the bar from its own thread. Timer2 copies the bar's value to the label. The
// worker keeps running at 100 until Done is set.
TEST_F(ProgressTest, WorkerFillsTheBarAndTheWindowWaitsForIt) {
    auto w = std::make_unique<TfrmProgressBar>();
    w->show();
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->ProgressBar1->value(), 0);
    w->Timer1Timer();
    EXPECT_FALSE(w->Timer1->isActive());
    EXPECT_TRUE(w->Timer2->isActive());
    EXPECT_EQ(w->Busy.load(), 1);
    ASSERT_TRUE(axtest::waitForGui([&] { return w->ProgressBar1->value() == 100; }));
    w->Timer2Timer();
    EXPECT_EQ(w->lblProgress->text(), QStringLiteral("100"));
    QTest::qWait(30);
    EXPECT_EQ(w->ProgressBar1->value(), 100);  // stays full
    EXPECT_EQ(w->Busy.load(), 1);
    w->Done.store(1);
    // The destructor joins the worker, so destroying the window returns only after the worker
    // thread has ended.
    w.reset();  // returns once the worker has ended
}

TEST_F(ProgressTest, ASearchEndingBeforeTheFirstTickStartsNoWorker) {
    auto w = std::make_unique<TfrmProgressBar>();
    w->show();
    // Done is set before Timer1 ever fires, so no worker starts and destruction has nothing to
    // wait for.
    w->Done.store(1);
    EXPECT_EQ(w->Busy.load(), 0);
    w.reset();
    // A worker that ends by itself closes its window.
    auto v = std::make_unique<TfrmProgressBar>();
    v->show();
    v->Timer1Timer();
    v->Done.store(1);
    // Here a worker is started first; once Done ends it, the window hides itself, clears Busy and
    // stops Timer2.
    ASSERT_TRUE(axtest::waitForGui([&] { return !v->isVisible(); }));
    EXPECT_EQ(v->Busy.load(), 0);
    EXPECT_FALSE(v->Timer2->isActive());
}

} // namespace
