// The daemon link against a scripted daemon process: load and unload, the
// transaction's refusals, time-outs and repairs, the general and utility
// exports.
#include "CommandCodecs.h"
#include "DaemonLink.h"
#include "NwSDKDLLApp.h"
#include "NwSdkExports.h"
#include "NwSdkVersion.h"
#include "NwSocket.h"
#include "NwTestIpc.h"

#include "AxioraHost.h"
#include "TempDirs.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <semaphore.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <tuple>
#include <vector>

extern char** environ;

using namespace nwsdk;
using axtest::waitUntil;

namespace {

std::vector<std::string>* g_debug = nullptr;

class DaemonLinkTest : public ::testing::Test {
protected:
    // Each test starts from an unloaded library with the trace off at level 1 and a 2000 ms
    // response wait, so state left by an earlier test or by a failed load cannot leak in. Trace
    // lines reach the fixture's vector through the global pointer, because the capture callback is
    // a captureless lambda that converts to a plain function pointer.
    void SetUp() override {
        nwGnUnload();
        g_Log.SetMode(0);
        g_Log.SetLevel(1);
        ::setenv("AXIORA_NWSDK_RESPONSE_WAIT_MS", "2000", 1);
        g_debug = &debug;
        axHostSetDebugCapture([](void*, const char* t) { g_debug->push_back(t); }, nullptr);
        journalPath = (dirs.root() / "journal.txt").string();
    }
    // The unload comes before the daemon is stopped, so the link is closed by the library and not
    // found dead. Unlinking the shared memory and the ready semaphore lets the next test create
    // them afresh; a leftover event would change what a failed load reports.
    void TearDown() override {
        nwGnUnload();
        stop();
        axHostSetDebugCapture(nullptr, nullptr);
        g_debug = nullptr;
        g_Log.SetMode(0);
        g_Log.SetLevel(1);
        nwtest::unlinkIpc("_QNSDK_SHARED_MEMORY_");
        sem_unlink(("/DAEMON_ACTIVE_EVENT" + nwtest::ipcSuffix()).c_str());
    }

    // Starts the scripted daemon and waits for its ready line.
    void start(std::vector<std::string> extra = {}) {
        // The daemon writes its journal to the fixture's temporary directory and takes the test's
        // IPC suffix, so its shared names cannot clash with another run's.
        std::vector<std::string> args = {"nwSDKDaemon", "--ipc-suffix", nwtest::ipcSuffix(), "--journal", journalPath};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only the write end of the pipe becomes the child's stdout; the child closes its copy of
        // the read end. The parent closes its own write end after the spawn, so a daemon that
        // exits early gives end of file and not a wait forever.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        ASSERT_EQ(posix_spawn(&pid, NWSDK_FAKE_DAEMON, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char ch;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        ::fcntl(out[0], F_SETFL, O_NONBLOCK);
        while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (::read(out[0], &ch, 1) == 1)
                line += ch;
            else
                ::usleep(2000);
        }
        ::close(out[0]);
        ASSERT_NE(line.find("nwSDKDaemon ready 127.0.0.1:"), std::string::npos) << line;
        port = line.substr(line.rfind(':') + 1);
        port.pop_back();
        ::setenv("AXIORA_NWSDK_PORT", port.c_str(), 1);
    }

    // SIGTERM and then a blocking waitpid reap the daemon, so no zombie holds its port or journal.
    // Setting pid to -1 makes a second stop, such as the one in TearDown after a test's own stop,
    // do nothing.
    void stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        pid = -1;
    }

    // Journal lines "req <id> <seq> <len> <first>" and "open"/"close".
    std::vector<std::string> journal(const char* prefix = "req") {
        // The journal is reread from disk on every call, so each call sees every request logged so
        // far. A missing file gives an empty list.
        std::ifstream in(journalPath);
        std::vector<std::string> out;
        std::string l;
        while (std::getline(in, l))
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // The id must be written as "%#x" prints it, in lower-case hex such as "0x10000bd", because
    // journal lines are matched by text.
    std::size_t requestsOf(const char* id) {
        std::size_t n = 0;
        for (const auto& l : journal())
            if (l.find(std::string("req ") + id + " ") == 0) ++n;
        return n;
    }
    bool debugHas(const std::string& text) const {
        for (const auto& d : debug)
            if (d.find(text) != std::string::npos) return true;
        return false;
    }

    axtest::TempDirs dirs;
    std::string journalPath;
    std::string port;
    pid_t pid = -1;
    std::vector<std::string> debug;
};

// The 255 node requests of a load are checked one by one, and the unload is shown to unmap the
// status area. Exports after the unload are refused, and a second unload still succeeds.
TEST_F(DaemonLinkTest, LoadFetchesEveryNodeAndUnloadEndsTheLink) {
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    const auto lines = journal();
    ASSERT_EQ(lines.size(), 255u);
    for (int i = 0; i < 255; ++i) {
        char want[64];
        // Request i carries sequence i + 1 and a 4-byte payload whose first value is i, so the
        // load asks for node indices 0 to 254 in order.
        std::snprintf(want, sizeof want, "req %#x %d 4 %d", 0x1000159, i + 1, i);
        EXPECT_EQ(lines[std::size_t(i)], want);
    }
    int n = 0;
    EXPECT_EQ(nwGnTotalNode(&n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(nwGnTotalMotionChannel(&n), 0);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(theApp.SharedStatusMapped, 1);
    EXPECT_EQ(nwGnUnload(), 0);
    EXPECT_EQ(theApp.SharedStatusMapped, 0);
    int v = 5;
    // Once unloaded, an export returns -20003 and leaves its output at the caller's value, 5 here.
    EXPECT_EQ(nwutlNodeVersion_Get(1, &v), -20003);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(nwGnUnload(), 0);
}

TEST_F(DaemonLinkTest, LoadFailuresSayWhy) {
    // No daemon at all: no event.
    EXPECT_EQ(nwGnLoad(), -20006);
    EXPECT_TRUE(debugHas("Daemon Process wasn't ready for communication ::EVENT:: {ER_DAEMON_NOT_READY}"));
    EXPECT_TRUE(debugHas("[nwSDKDLL] (" ));
    // An event but no daemon process.
    const std::string ev = "/DAEMON_ACTIVE_EVENT" + nwtest::ipcSuffix();
    // O_EXCL makes the creation fail if an event of this name already exists, so the second load
    // finds the event that this test made and then fails at the process check.
    sem_t* s = sem_open(ev.c_str(), O_CREAT | O_EXCL, 0600, 1);
    ASSERT_NE(s, SEM_FAILED);
    debug.clear();
    EXPECT_EQ(nwGnLoad(), -20006);
    EXPECT_TRUE(debugHas("::PROCESS::"));
    sem_close(s);
    sem_unlink(ev.c_str());
    // Another version.
    start({"--version-text", "00.00.00.00"});
    // A daemon that reports a different version text makes the load fail with -20013. The unload
    // and stop clear the way for the next daemon on a fresh port.
    EXPECT_EQ(nwGnLoad(), -20013);
    nwGnUnload();
    stop();
    // Nobody listens: the status area stays mapped.
    start({"--no-listen"});
    EXPECT_EQ(nwGnLoad(), -20001);
    // The load fails with -20001 after the status area was mapped, and the area stays mapped.
    // Remote calls still return -20003.
    EXPECT_EQ(theApp.SharedStatusMapped, 1);
    int v = 0;
    EXPECT_EQ(nwGnEmergency_Get(1, &v), -20003);
}

TEST_F(DaemonLinkTest, ReadyEventThatNeverComesTimesOut) {
    start({"--hold-ready"});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(nwGnLoad(), -20007);
    // The load gives up only after waiting about 10 s for the ready event; the 9900 ms floor
    // leaves 100 ms for clock granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(9900));
    EXPECT_TRUE(debugHas("::SYNCTIME:: {ER_DAEMON_ACTIVE_ERROR}"));
}

TEST_F(DaemonLinkTest, DaemonFlagSendsTheLoadLinesToTheDebugger) {
    ::unsetenv("AXIORA_NWSDK_RESPONSE_WAIT_MS");
    start({"--flags", "4"});
    ASSERT_EQ(nwGnLoad(), 0);
    EXPECT_TRUE(debugHas("[            nwGnLoad] ++"));
    EXPECT_TRUE(debugHas("g_Config.IsGlobalBlocking = 0, g_Config.GlobalResponseWait = 10000"));
    EXPECT_EQ(g_Log.GetLevel(), 8);
    EXPECT_EQ(g_Log.GetMode(), 1);
}

TEST_F(DaemonLinkTest, GeneralExportsChecksAndNodeState) {
    int v = 9;
    // Before a load, the state reads return -20003 and the serialize pair returns -500000.
    EXPECT_EQ(nwGnEmergency_Get(1, &v), -20003);
    EXPECT_EQ(nwGnNodeIsActive(1, &v), -20003);
    EXPECT_EQ(nwGnBeginSerialize(1), -500000);
    EXPECT_EQ(nwGnEndSerialize(1), -500000);
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    g_Log.SetLevel(10);
    g_Log.SetMode(1);
    const std::size_t before = journal().size();
    debug.clear();
    // Node 255 is refused before anything is sent: the journal does not grow, and only the entry
    // line is traced.
    EXPECT_EQ(nwGnEmergency_Set(255, 1), -20008);
    EXPECT_EQ(journal().size(), before);
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_NE(debug[0].find("[   nwGnEmergency_Set],[NodeID = 00000255, State = 00000001] ++"), std::string::npos);
    // Node 0, node 255 and a null output are each refused with -100.
    EXPECT_EQ(nwGnNodeIsActive(0, &v), -100);
    EXPECT_EQ(nwGnNodeIsActive(255, &v), -100);
    EXPECT_EQ(nwGnNodeIsActive(1, nullptr), -100);
    v = 0;
    // Node 1 is reported active and node 3 inactive; the load reported two nodes.
    EXPECT_EQ(nwGnNodeIsActive(1, &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(nwGnNodeIsActive(3, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(nwGnEmergency_Get(1, nullptr), -100);
    EXPECT_EQ(nwGnEmergency_Get(1, &v), 0);
    int level = 3, mode = 3;
    EXPECT_EQ(nwGnCtrlBoost_Get(&level, &mode), 0);
    EXPECT_EQ(level + mode, 0);
    EXPECT_EQ(nwGnCtrlBoost_Get(nullptr, &mode), -100);
    EXPECT_EQ(nwGnCtrlBoost_Set(0x20, 1), 0);
    EXPECT_EQ(nwGnResetNode(1, 0), 0);
    EXPECT_EQ(nwGnUnSearchDevice(), 0);
    EXPECT_EQ(nwGnIsSearchedDevice(nullptr), 0);
}

TEST_F(DaemonLinkTest, SearchesRefreshTheNodeTableWhateverTheyAnswer) {
    start({"--return", "0x1000005=7"});
    ASSERT_EQ(nwGnLoad(), 0);
    int n = 0;
    // Each search refetches all 255 node records: 255 from the load plus 255 gives 510, and a
    // search with a null count makes 765.
    EXPECT_EQ(nwGnSearchDevice(254, 1000, 0, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(requestsOf("0x1000159"), 510u);
    EXPECT_EQ(nwGnSearchDevice(254, 1000, 0, nullptr), 0);
    EXPECT_EQ(requestsOf("0x1000159"), 765u);
    // The re-search returns the scripted result 7 and still refetches the table, reaching 1020 = 4
    // × 255 node requests, with the node count unchanged at 2.
    EXPECT_EQ(nwGnReSearchDevice(254, 1000, 0, &n), 7);
    EXPECT_EQ(requestsOf("0x1000159"), 1020u);
    EXPECT_EQ(nwGnTotalNode(&n), 0);
    EXPECT_EQ(n, 2);
}

TEST_F(DaemonLinkTest, UserTextAndVersions) {
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    EXPECT_EQ(nwutlUserData_Set(1, 5, "hello"), 0);
    const auto last = journal().back();
    EXPECT_EQ(last.rfind("req 0x1000163 ", 0), 0u) << last;
    // The set's request has 40 bytes, and its first value is the node, 1.
    EXPECT_NE(last.find(" 40 1"), std::string::npos) << last;
    int num = 0;
    char text[33];
    // Filling the buffer with 'x' first shows that the get writes its own terminator after
    // "hello".
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(nwutlUserData_Get(1, &num, text), 0);
    EXPECT_EQ(num, 5);
    EXPECT_STREQ(text, "hello");
    const std::string full(32, 'Q'); // 32 characters without a terminator in the request
    // A full 32-character text is sent without a terminator; the 33-byte buffer still gets one
    // back on the read.
    EXPECT_EQ(nwutlUserData_Set(2, 32, full.c_str()), 0);
    EXPECT_EQ(nwutlUserData_Get(2, &num, text), 0);
    EXPECT_EQ(std::string(text), full);
    int v = 4;
    // Node 0 is refused with -20008 and node 5 with -500000; neither call touches the output.
    EXPECT_EQ(nwutlTimeStamp_Get(0, &v), -20008);
    EXPECT_EQ(nwutlTimeStamp_Get(5, &v), -500000);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(nwutlUserData_Get(0, &num, text), -20008);
    EXPECT_EQ(nwutlNodeVersion_Get(1, nullptr), -100);
    EXPECT_EQ(nwutlNodeVersion_Get(1, &v), 0);
    // The node version 0x300 and the sync count 17 are the scripted daemon's fixed answers.
    EXPECT_EQ(v, 0x300);
    EXPECT_EQ(nwutlSyncCount_Get(1, &v), 0);
    EXPECT_EQ(v, 17);
    int ms = 1, ls = 1;
    EXPECT_EQ(nwutlLibVersion_Get(&ms, &ls), 0);
    EXPECT_EQ(nwutlPumpSingleMessage(), 0);
    EXPECT_EQ(nwutlPumpMultiMessage(5), 0);
}

TEST_F(DaemonLinkTest, FourBadRepliesGiveNoValidReply) {
    start({"--bad-length", "0x1000173=4"});
    ASSERT_EQ(nwGnLoad(), 0);
    g_Log.SetLevel(10);
    g_Log.SetMode(1);
    debug.clear();
    const auto t0 = std::chrono::steady_clock::now();
    // Four replies of bad length to one call end it with -20002. The 40 ms floor shows the
    // attempts took time and were not refused at once.
    EXPECT_EQ(nwutlSyncWait(1, 0), -20002);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(40));
    std::vector<unsigned> seqs;
    for (const auto& l : journal())
        if (l.rfind("req 0x1000173 ", 0) == 0) seqs.push_back(unsigned(std::stoul(l.substr(14))));
    ASSERT_EQ(seqs.size(), 4u);
    // Each of the four attempts carries a new sequence number, one above the last.
    for (int i = 1; i < 4; ++i) EXPECT_EQ(seqs[std::size_t(i)], seqs[0] + unsigned(i));
    // The failed call traces only its entry line, with no exit line.
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_NE(debug[0].find("++"), std::string::npos);
    EXPECT_EQ(nwutlSyncWait(1, 0), 0); // the fifth answer is good
}

TEST_F(DaemonLinkTest, SplitRepliesAreReadWhole) {
    start({"--split", "0x1000169"});
    ASSERT_EQ(nwGnLoad(), 0);
    int n = 0;
    // The motion channel count and the user version, both read from split replies, come back
    // whole.
    EXPECT_EQ(nwGnTotalMotionChannel(&n), 0);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(nwutlUserVersion_Set(1, 77), 0);
    int v = 0;
    EXPECT_EQ(nwutlUserVersion_Get(1, &v), 0);
    EXPECT_EQ(v, 77);
}

TEST_F(DaemonLinkTest, RepliesShorterThanTheirRecordAreRefused) {
    // The set's result comes with two of its four bytes; the get's reply ends
    // after its first ratio; the user-version read carries eight bytes more
    // than its record.
    start({"--return", "0x10000BD=-1234", "--reply-bytes", "0x10000BD=2", "--return", "0x10000BF=-77",
           "--reply-bytes", "0x10000BF=12", "--reply-bytes", "0x1000169=16"});
    ASSERT_EQ(nwGnLoad(), 0);
    // Both calls end with -20002 and not with the scripted daemon's -1234 or -77, because the
    // reply is shorter than the record. The get's outputs keep their 9s.
    EXPECT_EQ(nwmSxSpeedRatio_Set(1, 0, 50, 60, 70), -20002);
    int mode = 9;
    double vel = 9, acc = 9, dec = 9;
    EXPECT_EQ(nwmSxSpeedRatio_Get(1, &mode, &vel, &acc, &dec), -20002);
    EXPECT_EQ(std::make_tuple(mode, vel, acc, dec), std::make_tuple(9, 9.0, 9.0, 9.0));
    // Each was asked four times, as for a frame of bad length.
    EXPECT_EQ(requestsOf("0x10000bd"), 4u);
    EXPECT_EQ(requestsOf("0x10000bf"), 4u);
    // The link stays, and a longer reply is read as its record.
    ASSERT_EQ(nwutlUserVersion_Set(1, 77), 0);
    int v = 0;
    EXPECT_EQ(nwutlUserVersion_Get(1, &v), 0);
    EXPECT_EQ(v, 77);
}

struct LateCase {
    const char* name;
    std::vector<std::string> extra;
};

TEST_F(DaemonLinkTest, ALateReplyIsReadAwayBeforeTheNextAnswer) {
    // The held reply either echoes the request's sequence or uses the daemon's own sequence. In
    // both cases the late reply is read away, and the next call gets its own answer.
    for (const auto& c : {LateCase {"echoed", {}}, LateCase {"own sequence", {"--own-sequence"}}}) {
        SCOPED_TRACE(c.name);
        // The daemon keeps the reply back until the next request has come in;
        // the other replies have the fixture's whole response wait to arrive.
        std::vector<std::string> args = {"--hold", "0x1000169=1"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        start(args);
        ASSERT_EQ(nwGnLoad(), 0);
        ASSERT_EQ(nwutlUserVersion_Set(1, 77), 0);
        int v = -1;
        // The held user-version read times out with 10060 and leaves v at -1. The node version
        // that follows must get 0x300 and not the stale reply.
        EXPECT_EQ(nwutlUserVersion_Get(1, &v), 10060);
        EXPECT_EQ(v, -1);
        EXPECT_EQ(nwutlNodeVersion_Get(1, &v), 0);
        EXPECT_EQ(v, 0x300);
        nwGnUnload();
        stop();
    }
}

TEST_F(DaemonLinkTest, APausedDaemonCostsCallsTheirWaitNeverTheLink) {
    ::setenv("AXIORA_NWSDK_RESPONSE_WAIT_MS", "200", 1);
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    ASSERT_EQ(nwutlUserVersion_Set(1, 77), 0);
    // The daemon is stopped with SIGSTOP, so it reads nothing and answers nothing until it is
    // continued.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    struct Continue {
        pid_t pid;
        ~Continue() { ::kill(pid, SIGCONT); }
    } resume {pid};
    int v = -1;
    for (int call = 0; call < 5; ++call) {
        const auto t0 = std::chrono::steady_clock::now();
        // With a 200 ms response wait, each call ends with 10060 after at least 150 ms. The link
        // is not closed, so the calls keep waiting and keep sending.
        EXPECT_EQ(nwutlUserVersion_Get(1, &v), 10060) << call;
        // Each call waited for its answer.
        EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(150)) << call;
    }
    EXPECT_EQ(v, -1);
    // The guard later sends a second SIGCONT to a running process, which has no effect.
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    // The five late answers are read away; the next call gets its own.
    EXPECT_EQ(nwutlUserVersion_Get(1, &v), 0);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(nwutlNodeVersion_Get(1, &v), 0);
    EXPECT_EQ(v, 0x300);
}

TEST_F(DaemonLinkTest, ALateReplyThatCannotBeMatchedClosesTheLink) {
    ::setenv("AXIORA_NWSDK_RESPONSE_WAIT_MS", "300", 1);
    // The one answer to 0x1000169 is malformed and comes only with the next answer.
    for (const auto& c : {LateCase {"bad length", {"--bad-length", "0x1000169=1"}},
                          LateCase {"shorter than its record", {"--reply-bytes", "0x1000169=6"}}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--hold", "0x1000169=1"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        start(args);
        ASSERT_EQ(nwGnLoad(), 0);
        int v = 0;
        // The read times out with 10060. The next call then meets the malformed late reply and
        // fails with -20002, and the link closes.
        EXPECT_EQ(nwutlUserVersion_Get(1, &v), 10060);
        EXPECT_EQ(nwutlNodeVersion_Get(1, &v), -20002);
        const auto t0 = std::chrono::steady_clock::now();
        // Once the link is closed, a call fails with -20000 well before the 300 ms response wait.
        EXPECT_EQ(nwutlSyncCount_Get(1, &v), -20000);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));
        nwGnUnload();
        stop();
    }
}

TEST_F(DaemonLinkTest, ADroppedLinkFailsAtOnceUntilReloaded) {
    // The 255 load requests plus one sync read make 256, so the second sync read is the first
    // dropped request.
    start({"--drop-after", "256"});
    ASSERT_EQ(nwGnLoad(), 0);
    int v = 0;
    EXPECT_EQ(nwutlSyncCount_Get(1, &v), 0);
    const int r = nwutlSyncCount_Get(1, &v);
    // A dropped link may show as -20000 or as a code above 10000, depending on how the failure is
    // seen.
    EXPECT_TRUE(r == -20000 || r > 10000) << r;
    const int again = nwutlSyncCount_Get(1, &v);
    EXPECT_TRUE(again == -20000 || again > 10000) << again;
    // The scripted daemon drops every request after its 256th, so reload on a new one.
    nwGnUnload();
    stop();
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    EXPECT_EQ(nwutlSyncCount_Get(1, &v), 0);
    // A second load replaces the link: one connection stays open.
    ASSERT_EQ(nwGnLoad(), 0);
    EXPECT_TRUE(waitUntil([&] { return journal("open").size() == journal("close").size() + 1; }));
    EXPECT_EQ(nwutlSyncCount_Get(1, &v), 0);
}

TEST_F(DaemonLinkTest, AListenerOfAnotherUserIsRefused) {
    // Only root can drop a forked child to uid and gid 65534.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to drop a child to nobody";
    start();
    int ports[2];
    ASSERT_EQ(::pipe(ports), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child exits with status 2 if it cannot drop to the other user, so it never listens
        // as root.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        int fd = nwos::TcpSocket(true);
        nwos::BindLoopback(fd, 0);
        nwos::ListenOn(fd, 4);
        uint16_t p = 0;
        // The child's ephemeral port goes back to the parent through the pipe. pause keeps the
        // listener alive until the parent sends SIGKILL.
        nwos::LocalEnd(fd, nullptr, &p);
        [[maybe_unused]] ssize_t w = ::write(ports[1], &p, sizeof p);
        ::pause();
        ::_exit(0);
    }
    uint16_t foreign = 0;
    ASSERT_EQ(::read(ports[0], &foreign, sizeof foreign), ssize_t(sizeof foreign));
    ::setenv("AXIORA_NWSDK_PORT", std::to_string(foreign).c_str(), 1);
    g_Log.SetMode(1);
    g_Log.SetLevel(10);
    // The load refuses a listener owned by another user with -20001 and records the error in its
    // trace line.
    EXPECT_EQ(nwGnLoad(), -20001);
    EXPECT_TRUE(debugHas("Connect to nwSDKDaemon.exe was failed. WSAGetLastError=[00010013]"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ports[0]);
    ::close(ports[1]);
}

TEST_F(DaemonLinkTest, AHolderThatDiedDoesNotBlockTheNextRequest) {
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child takes the named request mutex and exits without releasing it.
        nwos::NamedMutex m;
        if (!m.Open(nwos::IpcName("_NWSDK_MUTEX_")) || !m.Lock()) ::_exit(2);
        ::_exit(0); // dies holding it
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    int v = 0;
    // The next request still goes through and gets the daemon's sync count 17, so a lock left by a
    // dead holder does not block.
    EXPECT_EQ(nwutlSyncCount_Get(1, &v), 0);
    EXPECT_EQ(v, 17);
}

// Argument values made from a row: ints 1 (a valid node and map), doubles
// 2.5, lists of 32, outputs into locals.
struct Args {
    // The lists hold 1..32 for ints and 0.5..31.5 for doubles. The scalar arguments come from the
    // ARGV_ macros and not from these arrays.
    int32_t ints[32];
    double doubles[32];
    int out = 5;
    unsigned int outU = 5;
    double outD = 5.5;
    _NODE_INFO node {};
    int32_t outList[32] = {};
    char text[64] = {};
    std::vector<uint8_t> table = std::vector<uint8_t>(sizeof(_NODE_INFO_TABLE));
    Args() {
        for (int i = 0; i < 32; ++i) {
            ints[i] = i + 1;
            doubles[i] = i + 0.5;
        }
    }
};

// Calls the export through its pointer with the arguments built by the row macros. The values are
// taken by copy, and their types are deduced from each expansion.
template <typename F, typename... V>
int invoke(F* f, V... v) {
    return f(v...);
}

// Each parameter maps to ARGV_<Dir>_<T>, and every expansion begins with a comma, so the arguments
// follow the function pointer in invoke's call.
#define ARGV_(Dir, T, N, F, S) ARGV_##Dir##_##T
#define ARGV_In_I32 , 1
#define ARGV_In_U32 , 1u
#define ARGV_In_F64 , 2.5
#define ARGV_List_I32A , static_cast<const int*>(a.ints)
#define ARGV_List_F64A , static_cast<const double*>(a.doubles)
#define ARGV_Out_I32 , &a.out
#define ARGV_Out_U32 , &a.outU
#define ARGV_Out_F64 , &a.outD
#define ARGV_Out_NODE , static_cast<void*>(&a.node)

// One entry per generated export: its name, its command id and a thunk that calls it with
// arguments from an Args.
struct GeneratedCall {
    const char* name;
    uint32_t id;
    int (*call)(Args&);
};

// Only rows marked NoHook become entries; Hook and Core rows expand to nothing, which leaves them
// out of the table.
#define GENERATED_Hook(Ex, Id)
#define GENERATED_Core(Ex, Id)
// a is marked unused because a row whose parameters are all fixed values never refers to it.
#define GENERATED_NoHook(Ex, Id) {#Ex, Id, []([[maybe_unused]] Args& a) { return invoke(&::Ex NWSDK_ARGS_##Ex(ARGV_)); }},
#define NWSDK_ROW(Kind, Id, Ex, Stem, Fam, Lvl, Chk, ChkArg, Shape, Hook, Waits, WaitsWhen, WS, WO, RS, RO, QB, PB, Params, \
                  Args)                                                                                                  \
    GENERATED_##Hook(Ex, Id)
const GeneratedCall kGenerated[] = {
#include "CommandTable.def"
};
#undef NWSDK_ROW

// These argument shapes are defined only after the generated table has been built, so only the
// local rows below can use them.
#define ARGV_Out_I32A , a.outList
#define ARGV_Out_TXT , a.text
#define ARGV_Out_TABLE , static_cast<void*>(a.table.data())

struct LocalCall {
    const char* name;
    TraceShape shape;
    int (*call)(Args&);
};

// Only rows of kind Local become entries; Remote and Composite rows expand to nothing.
#define LOCAL_Remote(Ex, Shape)
#define LOCAL_Composite(Ex, Shape)
#define LOCAL_Local(Ex, Shape) {#Ex, TraceShape::Shape, []([[maybe_unused]] Args& a) { return invoke(&::Ex NWSDK_ARGS_##Ex(ARGV_)); }},
#define NWSDK_ROW(Kind, Id, Ex, Stem, Fam, Lvl, Chk, ChkArg, Shape, Hook, Waits, WaitsWhen, WS, WO, RS, RO, QB, PB, Params, \
                  Args)                                                                                                  \
    LOCAL_##Kind(Ex, Shape)
const LocalCall kLocals[] = {
#include "CommandTable.def"
};
#undef NWSDK_ROW

// No daemon is started, so each local export runs unloaded, and its trace shape decides which
// lines it must write at level 8.
TEST_F(DaemonLinkTest, LocalExportsTraceAsTheirRowsSay) {
    EXPECT_EQ(std::size(kLocals), 19u);
    g_Log.SetLevel(8);
    g_Log.SetMode(1);
    for (const auto& l : kLocals) {
        SCOPED_TRACE(l.name);
        debug.clear();
        Args a;
        l.call(a);
        if (l.shape == TraceShape::None) {
            EXPECT_TRUE(debug.empty()) << debug.front();
            continue;
        }
        ASSERT_FALSE(debug.empty());
        // The name is right-aligned in 20 columns: "nwmIxUnMap" has 10 characters and gets 10
        // leading spaces.
        const std::string head = std::string(20 - std::min<std::size_t>(20, std::strlen(l.name)), ' ') + l.name;
        EXPECT_NE(debug[0].find("{[" + head + "],["), std::string::npos) << debug[0];
        EXPECT_NE(debug[0].find("] ++}"), std::string::npos) << debug[0];
        // A Short row writes exactly two lines, and its exit line gives only the unloaded return
        // value, -20003.
        if (l.shape == TraceShape::Short) {
            ASSERT_EQ(debug.size(), 2u);
            EXPECT_NE(debug[1].find("{[" + head + "],[ReturnValue = -0020003] --}"), std::string::npos) << debug[1];
        } else if (l.shape == TraceShape::Std && debug.size() > 1) {
            EXPECT_NE(debug[1].find(", ReturnValue = "), std::string::npos) << debug[1];
        }
    }
}

TEST_F(DaemonLinkTest, EveryGeneratedExportSendsItsCommand) {
    EXPECT_EQ(std::size(kGenerated), 176u);
    Args a;
    // Before the load, every generated export returns -20003.
    for (const auto& g : kGenerated) EXPECT_EQ(g.call(a), -20003) << g.name;
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    for (const auto& g : kGenerated) {
        SCOPED_TRACE(g.name);
        // After the load, each export must succeed, log its own id as the last request, and send a
        // payload of exactly the byte count that FindCommand gives for that id.
        EXPECT_EQ(g.call(a), 0);
        const auto last = journal().back();
        char want[64];
        std::snprintf(want, sizeof want, "req %#x ", g.id);
        EXPECT_EQ(last.rfind(want, 0), 0u) << last;
        // After "req <id> ", the first space ends the sequence field, and stoi then reads the
        // length up to the next space.
        const int bytes = std::stoi(last.substr(std::strlen(want)).substr(last.substr(std::strlen(want)).find(' ') + 1));
        EXPECT_EQ(bytes, FindCommand(g.id)->requestBytes) << last;
    }
    // Ids from the slave registration to the override run without a gap.
    std::vector<uint32_t> ids;
    for (const auto& g : kGenerated)
        if (g.id >= 0x1000123 && g.id <= 0x1000143) ids.push_back(g.id);
    // 0x1000143 - 0x1000123 = 0x20, which is 32, so 17 ids two apart cover the range with no gap.
    ASSERT_EQ(ids.size(), 17u);
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 2);
}

TEST_F(DaemonLinkTest, GeneratedFrameLinesChecksAndOutputs) {
    g_Log.SetLevel(5);
    g_Log.SetMode(1);
    // Unloaded, the call is still traced at level 5, with an entry line and an exit line that
    // carries -20003.
    EXPECT_EQ(nwmGnAlarmReset(3, 1), -20003);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[0].find("{[     nwmGnAlarmReset],[Axis = 00000003, IsReset = 00000001] ++}"), std::string::npos);
    EXPECT_NE(debug[1].find("{[     nwmGnAlarmReset],[Axis = 00000003, IsReset = 00000001, ReturnValue = -0020003] --}"),
              std::string::npos);
    double p = 0;
    debug.clear();
    // The latch read's exit line shows only the return value, with no arguments.
    EXPECT_EQ(nwmLtcReadLatch(0, 1, &p), -20003);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[1].find("{[     nwmLtcReadLatch],[ReturnValue = -0020003] --}"), std::string::npos);

    start({"--return", "0x1000081=1234", "--return", "0x1000097=-5", "--return", "0x1000141=3"});
    ASSERT_EQ(nwGnLoad(), 0);
    g_Log.SetLevel(8);
    // The scripted result 1234 is passed through as the export's return value.
    EXPECT_EQ(nwmCfgUnitDist_Set(7, 2.5), 1234);
    EXPECT_NE(journal().back().find("req 0x1000081 "), std::string::npos);
    int en = 9;
    double n = 9, pp = 9;
    // For the negative result -5, the outputs come back as zeros and not as the caller's 9s.
    EXPECT_EQ(nwmCfgSoftLimit_Get(0, &en, &n, &pp), -5);
    EXPECT_EQ(en, 0);
    EXPECT_EQ(n, 0.0);
    int seq = 9;
    // The sequence-mode read sends a request whose length and first value are both 0, and the
    // output comes back 0.
    EXPECT_EQ(nwmCfgSeqMode_Get(&seq), 0);
    EXPECT_EQ(seq, 0);
    EXPECT_NE(journal().back().find("req 0x10000a3 "), std::string::npos);
    EXPECT_NE(journal().back().find(" 0 0"), std::string::npos);
    int applied = 7;
    // A positive result, 3, still comes back with the output written, here 0.
    EXPECT_EQ(nwmOverrideMove(0, 1.0, 0, &applied), 3);
    EXPECT_EQ(applied, 0);

    const std::size_t sent = journal().size();
    int v = 4;
    // Node 0, node 255 and a null output are refused without a request: the journal size is
    // checked at the end.
    EXPECT_EQ(nwil_Get(0, 1, &v), -20008);
    EXPECT_EQ(nwil_Get(255, 1, &v), -20008);
    EXPECT_EQ(nwcClearAll(0), -20008);
    EXPECT_EQ(nwcOverflowFlagClearAll(255), -20008);
    EXPECT_EQ(nwmCfgFilter_Get(0, nullptr), -100);
    EXPECT_EQ(v, 4);
    debug.clear();
    // Map index 64 is out of range and gives -20009. The exit line gives the index and that code.
    EXPECT_EQ(nwmIxUnMap(64), -20009);
    EXPECT_EQ(journal().size(), sent);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[1].find("{[          nwmIxUnMap],[MapIndex = 00000064, ReturnValue = -0020009] --}"), std::string::npos);
    // Node 254 is accepted and sends its request.
    EXPECT_EQ(nwil_Get(254, 1, &v), 0);
    EXPECT_NE(journal().back().find("req 0x10001bb "), std::string::npos);

    // The node record is read without a line, even at the highest level.
    debug.clear();
    _NODE_INFO rec {};
    // The record comes back with NodeId 2 for node 2, and neither this call nor the null-pointer
    // refusal writes a trace line.
    EXPECT_EQ(nwmAdvGetNodeInformation(2, &rec), 0);
    EXPECT_EQ(rec.NodeId, 2);
    EXPECT_EQ(nwmAdvGetNodeInformation(2, nullptr), -100);
    EXPECT_TRUE(debug.empty());
    debug.clear();
    int gain = 0, div = 0;
    EXPECT_EQ(nwmPlsrGain_Get(1, &gain, &div), 0);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[1].find("[     nwmPlsrGain_Get],[Channel = 00000001, GainFactor = 00000000, DivFactor = 00000000, ReturnValue = 00000000] --"),
              std::string::npos)
        << debug[1];
    // Level filter: the I/O families need 6, the interlock 8.
    g_Log.SetLevel(5);
    debug.clear();
    nwmDoOne_Get(0, &v);
    nwdioMode_Set(0, 1);
    nwil_Set(1, 1, 1);
    EXPECT_EQ(debug.size(), 2u);
    g_Log.SetLevel(6);
    debug.clear();
    nwdioMode_Set(0, 1);
    nwil_Set(1, 1, 1);
    EXPECT_EQ(debug.size(), 2u);
    g_Log.SetLevel(8);
    debug.clear();
    nwdioMode_Set(0, 1);
    nwil_Set(1, 1, 1);
    EXPECT_EQ(debug.size(), 4u);
    // Five int32 inputs: a 20-byte payload.
    EXPECT_EQ(nwilActionModeMulti_Set(1, 2, 3, 4, 0x55), 0);
    const std::string last = journal().back();
    EXPECT_EQ(last.rfind("req 0x10001c5 ", 0), 0u) << last;
    EXPECT_NE(last.find(" 20 1"), std::string::npos) << last;
}

TEST_F(DaemonLinkTest, GeneratedFrameUnderReplyFaults) {
    start({"--bad-length", "0x1000097=4", "--return", "0x1000093=7", "--drop-after", "260"});
    ASSERT_EQ(nwGnLoad(), 0);
    g_Log.SetLevel(5);
    g_Log.SetMode(1);
    debug.clear();
    int on = 9;
    double lo = 9, hi = 9;
    // Four replies of bad length end the call with -20002. The outputs keep their 9s, and only the
    // entry line is traced.
    EXPECT_EQ(nwmCfgSoftLimit_Get(1, &on, &lo, &hi), -20002);
    EXPECT_EQ(std::make_tuple(on, lo, hi), std::make_tuple(9, 9.0, 9.0));
    ASSERT_EQ(debug.size(), 1u);
    EXPECT_NE(debug[0].find("nwmCfgSoftLimit_Get],[Axis = 00000001, *IsEnable = 00000009"), std::string::npos) << debug[0];
    EXPECT_NE(debug[0].find("] ++"), std::string::npos);
    std::vector<unsigned> seqs;
    for (const auto& l : journal())
        if (l.rfind("req 0x1000097 ", 0) == 0) seqs.push_back(unsigned(std::stoul(l.substr(14))));
    ASSERT_EQ(seqs.size(), 4u);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(seqs[std::size_t(i)], seqs[0] + unsigned(i));
    // A positive result comes back with the outputs already stored.
    int interval = 9;
    // The positive result 7 comes back with the outputs already stored as zeros.
    EXPECT_EQ(nwmCfgActSpdCheck_Get(1, &on, &interval), 7);
    EXPECT_EQ(std::make_tuple(on, interval), std::make_tuple(0, 0));
    // The daemon closes at its next request.
    on = 9;
    // 255 load requests, 4 soft-limit attempts and 1 check read make the daemon's 260, so this
    // request finds the link closed. The output is untouched.
    EXPECT_EQ(nwmCfgSoftLimit_Get(1, &on, &lo, &hi), -20000);
    EXPECT_EQ(on, 9);
}

TEST_F(DaemonLinkTest, StatusReadsFromTheSharedArea) {
    int done = 7;
    // Unloaded, nwmSxIsDone returns -20005, even with a bad axis and a null output, while the home
    // read returns -20003.
    EXPECT_EQ(nwmSxIsDone(0, &done), -20005);
    EXPECT_EQ(nwmSxIsDone(-1, nullptr), -20005);
    int ok = 9;
    EXPECT_EQ(nwmHomeSuccess_Get(0, &ok), -20003);
    EXPECT_EQ(ok, 9);
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    _SHARED_STATUS* s = g_pSharedStatus;
    ASSERT_NE(s, nullptr);
    // Axes run from 0 to 4553: -1 and 4554 give -20011, and a null output on a valid axis gives
    // -20012.
    EXPECT_EQ(nwmSxIsDone(-1, &done), -20011);
    EXPECT_EQ(nwmSxIsDone(4554, &done), -20011);
    EXPECT_EQ(nwmSxIsDone(4553, nullptr), -20012);
    // A MotionState of -1 reads as done and a state of 3 as not done.
    s->AxisStatus[4553].MotionState = -1;
    EXPECT_EQ(nwmSxIsDone(4553, &done), 0);
    EXPECT_EQ(done, 1);
    s->AxisStatus[4553].MotionState = 3;
    EXPECT_EQ(nwmSxIsDone(4553, &done), 0);
    EXPECT_EQ(done, 0);

    auto& a = s->AxisStatus[2];
    a.CommandCount = 100;
    a.FeedbackCount = 250;
    a.Count5 = 77;
    a.Speed = 40;
    // 0xFFFF stored as int16 is -1, which the motion-state read gives back.
    a.MotionState = int16_t(0xFFFF);
    a.MioStatus = 0x10001;
    s->UnitDist[2] = 4.0;
    s->UnitSpeed[2] = 8.0;
    const struct {
        int source;
        int result;
        int count;
    } counts[] = {{0, 0, 100}, {1, 0, 250}, {2, 0, -150}, {3, 0, 77}, {4, 0, 5}, {-1, 0, 5}};
    for (const auto& c : counts) {
        int count = 5;
        EXPECT_EQ(nwmStCount_Get(2, c.source, &count), c.result) << c.source;
        EXPECT_EQ(count, c.count) << c.source;
    }
    double p = 1.5;
    // The position is the count divided by the unit distance, 100 / 4.0 = 25.0. Source 3 leaves p
    // untouched.
    EXPECT_EQ(nwmStPosition_Get(2, 0, &p), 0);
    EXPECT_EQ(p, 25.0);
    p = 1.5;
    EXPECT_EQ(nwmStPosition_Get(2, 3, &p), 0);
    EXPECT_EQ(p, 1.5);
    double v = 1.5;
    // The speed is 40 / 8.0 = 5.0; source 1 gives 0.0.
    EXPECT_EQ(nwmStSpeed_Get(2, 0, &v), 0);
    EXPECT_EQ(v, 5.0);
    EXPECT_EQ(nwmStSpeed_Get(2, 1, &v), 0);
    EXPECT_EQ(v, 0.0);
    int state = 0, mio = 0;
    EXPECT_EQ(nwmStReadMotionState(2, &state), 0);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(nwmStReadMioStatuses(2, &mio), 0);
    EXPECT_EQ(mio, 0x10001);
    EXPECT_EQ(nwmStCount_Get(4554, 0, &state), -20011);
    // With a unit distance of 0 the position read gives 0.0 and still returns 0.
    s->UnitDist[2] = 0.0;
    EXPECT_EQ(nwmStPosition_Get(2, 0, &p), 0);
    EXPECT_EQ(p, 0.0);

    // With every home flag bit set, the home counts as a success; MotionState 16 reads as busy and
    // 0 as not.
    a.HomeFlags = int16_t(0xFFFF);
    EXPECT_EQ(nwmHomeSuccess_Get(2, &ok), 0);
    EXPECT_EQ(ok, 1);
    a.MotionState = 16;
    int busy = 0;
    EXPECT_EQ(nwmHomeIsBusy(2, &busy), 0);
    EXPECT_EQ(busy, 1);
    a.MotionState = 0;
    EXPECT_EQ(nwmHomeIsBusy(2, &busy), 0);
    EXPECT_EQ(busy, 0);
}

TEST_F(DaemonLinkTest, StateAndStopTexts) {
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    // Unloaded, the text read returns -20003 and writes nothing into the buffer.
    EXPECT_EQ(nwmStGetMstString(14, buf, 64), -20003);
    EXPECT_EQ(buf[0], 'x');
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    g_Log.SetLevel(5);
    g_Log.SetMode(1);
    const struct {
        int code;
        int len;
        const char* text;
    } cases[] = {{14, 64, "Wait INP"}, {16, 64, ""}, {100, 64, ""}, {-5007, 64, "Abnormally stopped by (+) external limit"},
                 {-5002, 10, "Abnormall"}, {-5001, 64, ""}, {-5000, 64, ""}, {-6000, 64, ""},
                 {-5015, 64, " An overflow occurred in the PA/PB input buffer"}};
    for (const auto& c : cases) {
        std::memset(buf, 'x', sizeof buf);
        debug.clear();
        EXPECT_EQ(nwmStGetMstString(c.code, buf, c.len), 0) << c.code;
        EXPECT_STREQ(buf, c.text) << c.code;
    }
    debug.clear();
    EXPECT_EQ(nwmStGetMstString(100, buf, 64), 0);
    ASSERT_FALSE(debug.empty());
    EXPECT_NE(debug.back().find("MstCode = 00000015"), std::string::npos) << debug.back();
    std::memset(buf, 'x', sizeof buf);
    // With length 41 the text is cut to 40 characters.
    EXPECT_EQ(nwmStGetMstString(-5002, buf, 41), 0);
    EXPECT_EQ(std::strlen(buf), 40u);
    std::memset(buf, 'x', sizeof buf);
    // A length of 0 is refused with -100, and the buffer is not touched.
    EXPECT_EQ(nwmStGetMstString(14, buf, 0), -100);
    EXPECT_EQ(buf[0], 'x');
}

TEST_F(DaemonLinkTest, TheSingleAxisWaitFollowsSyncAndStillness) {
    start({"--return", "0x10000C5=-7"});
    ASSERT_EQ(nwGnLoad(), 0);
    _SHARED_STATUS* s = g_pSharedStatus;
    // Axis 0 lies on node 1.
    s->NodeSyncCount[1] = 3;
    s->NodeSyncTarget[1] = 4;
    s->AxisStatus[0].CommandCount = 500;
    std::atomic<bool> ended {false};
    std::atomic<int> result {99};
    const auto t0 = std::chrono::steady_clock::now();
    std::thread waiter([&] {
        result = nwmSxWaitDone(0, 1);
        ended = true;
    });
    // The wait must still be running after 150 ms. The atomic_ref store makes the count's change
    // visible to the polling thread.
    EXPECT_FALSE(waitUntil([&] { return ended.load(); }, std::chrono::milliseconds(150)));
    std::atomic_ref<uint8_t>(s->NodeSyncCount[1]).store(4);
    ASSERT_TRUE(waitUntil([&] { return ended.load(); }));
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    // The whole wait took at least 250 ms, more than the 150 ms during which the count was held
    // below its target.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(250));

    // 255 with target 1 waits for the wrap; 255 with 2 goes on.
    s->NodeSyncCount[1] = 255;
    s->NodeSyncTarget[1] = 1;
    ended = false;
    std::thread wrap([&] {
        result = nwmSxWaitDone(0, 1);
        ended = true;
    });
    EXPECT_FALSE(waitUntil([&] { return ended.load(); }, std::chrono::milliseconds(150)));
    std::atomic_ref<uint8_t>(s->NodeSyncCount[1]).store(1);
    ASSERT_TRUE(waitUntil([&] { return ended.load(); }));
    wrap.join();
    // A count that comes round past 1 while the wait does not look ends it too.
    s->NodeSyncCount[1] = 255;
    ended = false;
    std::thread skipped([&] {
        result = nwmSxWaitDone(0, 1);
        ended = true;
    });
    EXPECT_FALSE(waitUntil([&] { return ended.load(); }, std::chrono::milliseconds(150)));
    std::atomic_ref<uint8_t>(s->NodeSyncCount[1]).store(7);
    ASSERT_TRUE(waitUntil([&] { return ended.load(); }));
    skipped.join();
    s->NodeSyncCount[1] = 255;
    s->NodeSyncTarget[1] = 2;
    EXPECT_EQ(nwmSxWaitDone(0, 1), 0);

    // A refused start is returned at once; an accepted one waits.
    EXPECT_EQ(nwmSxMoveTo(0, 10.0, 1), -7);
    EXPECT_EQ(nwmSxMove(0, 10.0, 1), 0);
    EXPECT_EQ(nwmSxWaitDone(4554, 1), -20011);
    // A stop that does not wait returns while the node's sync is not reached,
    // so any wait could not end.
    s->NodeSyncCount[1] = 3;
    s->NodeSyncTarget[1] = 4;
    std::atomic<bool> stopped {false};
    std::thread noWait([&] {
        result = nwmSxStop(0, 2, 0);
        stopped = true;
    });
    const bool returned = waitUntil([&] { return stopped.load(); }, std::chrono::seconds(30));
    std::atomic_ref<uint8_t>(s->NodeSyncCount[1]).store(4); // lets a wrong wait end too
    noWait.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(result.load(), 0);
    const auto s0 = std::chrono::steady_clock::now();
    // A stop that waits takes at least 100 ms even though the sync target is already met.
    EXPECT_EQ(nwmSxStop(0, 1, 1), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - s0, std::chrono::milliseconds(100));
}

TEST_F(DaemonLinkTest, AWaitEndsWhenTheDaemonVanishesOrTheLibraryUnloads) {
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    g_pSharedStatus->NodeSyncCount[1] = 3;
    g_pSharedStatus->NodeSyncTarget[1] = 4;
    std::atomic<bool> ended {false};
    std::atomic<int> result {99};
    std::thread waiter([&] {
        result = nwmSxWaitDone(0, 1);
        ended = true;
    });
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil([&] { return ended.load(); }, std::chrono::seconds(30)));
    waiter.join();
    EXPECT_EQ(result.load(), -20000);
    // Seen by the link's own check, well before a response wait could expire.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2000));
    nwGnUnload();

    start();
    ASSERT_EQ(nwGnLoad(), 0);
    g_pSharedStatus->NodeSyncCount[1] = 3;
    g_pSharedStatus->NodeSyncTarget[1] = 4;
    ended = false;
    std::thread second([&] {
        result = nwmSxWaitDone(0, 1);
        ended = true;
    });
    // The second wait must still be blocked after 50 ms. The unload then ends it with the unload's
    // own code, -20003.
    EXPECT_FALSE(waitUntil([&] { return ended.load(); }, std::chrono::milliseconds(50)));
    EXPECT_EQ(nwGnUnload(), 0);
    ASSERT_TRUE(waitUntil([&] { return ended.load(); }));
    second.join();
    EXPECT_EQ(result.load(), -20003);
}

TEST_F(DaemonLinkTest, AnUnloadEndsEveryWaitWithItsOwnCode) {
    start();
    for (int round = 0; round < 8; ++round) {
        ASSERT_EQ(nwGnLoad(), 0);
        g_pSharedStatus->NodeSyncCount[1] = 3;
        g_pSharedStatus->NodeSyncTarget[1] = 4;
        std::atomic<int> result {99};
        std::thread waiter([&] { result = nwmSxWaitDone(0, 1); });
        // The unload may come before, while or between the wait's looks.
        if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(round * 15));
        EXPECT_EQ(nwGnUnload(), 0);
        waiter.join();
        EXPECT_EQ(result.load(), -20003) << "round " << round;
    }
}

TEST_F(DaemonLinkTest, ALimitedCallEndsWithinItsWaitWhileAnUnlimitedOneHoldsTheLock) {
    ::setenv("AXIORA_NWSDK_RESPONSE_WAIT_MS", "300", 1);
    // The wait and slack a loaded two-core machine keeps; the stop holds the lock for 60 s.
    constexpr auto bound = std::chrono::milliseconds(300 + 2700);
    // The daemon delays its answer to the stop by 60 s, so the stop holds the request lock for the
    // whole test.
    start({"--delay", "0x10000CB=60000"});
    ASSERT_EQ(nwGnLoad(), 0);
    // A stop that waits for its axis: the daemon answers it only when it ends.
    std::atomic<int> stopped {99};
    std::thread stopper([&] { stopped = nwmSxStop(1, 1, 1); });
    // The speed read starts only once the stop's request has reached the daemon, so the lock is
    // surely held.
    ASSERT_TRUE(waitUntil([&] { return requestsOf("0x10000cb") == 1; }));
    int mode = 0;
    double vel = 0, acc = 0, dec = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // The limited call gives up with 10060 within the bound and sends nothing: the stop's request
    // count stays 1.
    EXPECT_EQ(nwmSxSpeedRatio_Get(1, &mode, &vel, &acc, &dec), 10060);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, bound);
    EXPECT_EQ(requestsOf("0x10000cb"), 1u);
    // The unload ends the unlimited one too, with the unload's code.
    EXPECT_EQ(nwGnUnload(), 0);
    stopper.join();
    // The unload ends the blocked stop with -20003. Calls after it are refused with the same code.
    EXPECT_EQ(stopped.load(), -20003);
    EXPECT_EQ(nwmSxSpeedRatio_Get(1, &mode, &vel, &acc, &dec), -20003);
}

TEST_F(DaemonLinkTest, ALockHeldByAnotherProcessCostsALimitedCallNoMoreThanItsWait) {
    ::setenv("AXIORA_NWSDK_RESPONSE_WAIT_MS", "300", 1);
    // The wait and slack a loaded two-core machine keeps; the child holds the lock for 20 s.
    constexpr auto bound = std::chrono::milliseconds(300 + 2700);
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child takes the request mutex, reports through the pipe, and holds the mutex until
    // SIGKILL or its 20 s alarm.
    const pid_t child = ::fork();
    if (child == 0) {
        nwos::NamedMutex m;
        if (!m.Open(nwos::IpcName("_NWSDK_MUTEX_")) || !m.Lock()) ::_exit(2);
        [[maybe_unused]] ssize_t w = ::write(ready[1], "x", 1);
        ::alarm(20); // holds it until killed, or for 20 s at most
        ::pause();
        ::_exit(0);
    }
    char x = 0;
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    int v = 0;
    const auto t0 = std::chrono::steady_clock::now();
    // With the lock held elsewhere, the limited call ends with 10060 within the bound.
    EXPECT_EQ(nwutlSyncCount_Get(1, &v), 10060);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, bound);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Once the holder is killed, the next call gets the lock and the daemon's answer, 17.
    EXPECT_EQ(nwutlSyncCount_Get(1, &v), 0);
    EXPECT_EQ(v, 17);
}

// Threads making remote calls, waits and status reads while one thread
// unloads, loads, and kills and restarts the daemon: no call crashes, hangs
// or answers anything but a reply, the unload's code or a dropped link.
// A lock-free status read keeps the area mapped until it ends: an unload
// meanwhile waits for it, and the read sees the daemon's area, not zeros.
TEST_F(DaemonLinkTest, AnUnloadWaitsForAStatusReadInProgress) {
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    std::atomic<int> stage {0}; // 1: the read has begun; 2: it may go on
    std::string version;
    std::thread reader([&] {
        // The StatusRead lives for the whole thread body, so the area stays mapped until the
        // thread ends.
        const StatusRead status;
        // Stage 1 tells the main thread the read has begun; the reader then spins until stage 2.
        stage = 1;
        while (stage != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (status.view()) version = status.view()->DaemonVersion;
    });
    ASSERT_TRUE(waitUntil([&] { return stage == 1; }));
    std::atomic<bool> unloaded {false};
    std::thread unloader([&] {
        nwGnUnload();
        unloaded = true;
    });
    // Nothing happens here to wait for: the unload must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(unloaded.load());
    stage = 2;
    reader.join();
    unloader.join();
    // The version was read from the daemon's live area and not from unmapped or zeroed memory.
    EXPECT_EQ(version, NWSDK_VERSION_TEXT);
    // A read after the unload finds no area.
    EXPECT_EQ(StatusRead().view(), nullptr);
}

// Three threads make remote reads, two poll waits and two read status, while the main thread
// unloads, reloads and restarts the daemon.
TEST_F(DaemonLinkTest, CallsSurviveUnloadsLoadsAndDaemonRestarts) {
    ::setenv("AXIORA_NWSDK_RESPONSE_WAIT_MS", "500", 1);
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    std::atomic<bool> done {false};
    std::atomic<int> replies {0}, cut {0}, strange {0};
    std::atomic<int> lastStrange {0};
    auto tally = [&](int r, bool wait) {
        // A wait also counts results 1 to 15 as replies. -20003 counts as cut, and -20000 or 10001
        // to 11099 as a dropped link or time-out. Anything else counts as strange.
        if (r == 0 || (wait && r > 0 && r < 16)) ++replies;
        else if (r == -20003) ++cut;
        else if (!(r == -20000 || (r > 10000 && r < 11100))) {
            ++strange;
            lastStrange = r;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            while (!done) {
                int mode = 0;
                double vel = 0, acc = 0, dec = 0;
                tally(nwmSxSpeedRatio_Get(1, &mode, &vel, &acc, &dec), false);
            }
        });
    // Waits and status reads poll the status area without a lock, as fast
    // as they can: an unload must not unmap it under them.
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            while (!done) tally(nwmSxWaitDone(0, 1), true);
        });
        threads.emplace_back([&] {
            while (!done) {
                int count = 0;
                tally(nwmStCount_Get(0, 0, &count), false);
            }
        });
    }
    for (int round = 0; round < 8; ++round) {
        // Rounds 3 and 7 kill the daemon and start a new one before the unload and reload.
        if (round % 4 == 3) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
            start();
        }
        EXPECT_EQ(nwGnUnload(), 0);
        EXPECT_EQ(nwGnLoad(), 0) << "round " << round;
    }
    // The final unload frees any thread blocked in a wait, so every join returns.
    done = true;
    EXPECT_EQ(nwGnUnload(), 0);
    for (auto& t : threads) t.join();
    EXPECT_EQ(strange.load(), 0) << lastStrange.load();
    EXPECT_GT(replies.load(), 0);
    // At least one call must get a reply and at least one must be cut by an unload.
    EXPECT_GT(cut.load(), 0);
}

TEST_F(DaemonLinkTest, MapTableDoneTestsAndComposites) {
    start({"--return", "0x10000F3=-3", "--return", "0x1000109=-4", "--return", "0x10000B1=-6"});
    ASSERT_EQ(nwGnLoad(), 0);
    g_Log.SetLevel(5);
    g_Log.SetMode(1);
    const std::size_t sent = journal().size();
    debug.clear();
    // Node 0 is refused with -20008 and only the entry line; index 64 is refused with -20009 and
    // both lines. No request is sent for either.
    EXPECT_EQ(nwmIxMapAxes(0, 0, 3, 1), -20008);
    EXPECT_EQ(debug.size(), 1u);
    debug.clear();
    EXPECT_EQ(nwmIxMapAxes(64, 1, 3, 1), -20009);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[1].find("MapIndex = 00000064, NodeID = 00000001, MapMask1 = 00000003, MapMask2 = 00000001, ReturnValue = -0020009] --"),
              std::string::npos);
    EXPECT_EQ(nwmIxMapAxes(64, 0, 3, 1), -20008);
    EXPECT_EQ(journal().size(), sent);

    int done = 9;
    EXPECT_EQ(nwmIxIsDone(5, &done), -100);
    EXPECT_EQ(done, 9);
    // The daemon's -3 is returned, yet map 5 is set up, and its done check reads the axis status
    // that the test sets.
    EXPECT_EQ(nwmIxMapAxes(5, 1, 0x3, 0x1), -3); // the table follows any valid reply
    _SHARED_STATUS* st = g_pSharedStatus;
    st->AxisStatus[32].MotionState = -1;
    EXPECT_EQ(nwmIxIsDone(5, &done), 0);
    EXPECT_EQ(done, 0);
    st->AxisStatus[32].MotionState = 0;
    EXPECT_EQ(nwmIxIsDone(5, &done), 0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(nwmIxUnMap(5), 0);
    st->AxisStatus[1].MotionState = 12;
    EXPECT_EQ(nwmIxIsDone(5, &done), 0);
    EXPECT_EQ(done, 0);
    st->AxisStatus[1].MotionState = 0;
    // A map with empty masks is waited on at once; an unmapped index 7 is refused with -100.
    EXPECT_EQ(nwmIxMapAxes(6, 1, 0, 0), -3);
    EXPECT_EQ(nwmIxWaitDone(6, 1), 0);
    EXPECT_EQ(nwmIxWaitDone(7, 1), -100);
    EXPECT_EQ(nwmIxWaitDone_Line(1, 2, 3, 4), 0);

    // Starts refused by the daemon come back at once.
    const double list[32] = {100, 50};
    // The scripted -4 refuses the arc at once. Later starts succeed, and the three-point arc
    // writes only its own two trace lines.
    EXPECT_EQ(nwmIxArcA(5, 1.0, 1.0, 90.0, 1), -4);
    EXPECT_EQ(nwmIxLine(5, list, 1), 0);
    EXPECT_EQ(nwmIxArcATo(5, 1.0, 1.0, 90.0, 1), 0);
    debug.clear();
    EXPECT_EQ(nwmIxArc3PTo(5, 1, 2, 3, 4, 5, 1), 0);
    EXPECT_EQ(debug.size(), 2u); // the start's own lines only
    // The scripted -6 refuses the home move. The home wait still returns 0, tracing its own entry
    // line.
    EXPECT_EQ(nwmHomeMove(0, 1), -6);
    debug.clear();
    EXPECT_EQ(nwmHomeWaitDone(0, 1), 0);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[0].find("[     nwmHomeWaitDone],[Axis = 00000000, IsBlocking = 00000001] ++"), std::string::npos);

    const int axes[2] = {0, 1};
    const double dists[2] = {100, 50};
    // The multi-axis move sends one request whose payload is 392 bytes and whose first value is 2,
    // the axis count.
    EXPECT_EQ(nwmMxMove(2, axes, dists, 0), 0);
    EXPECT_NE(journal().back().find("req 0x10000e1 "), std::string::npos);
    EXPECT_NE(journal().back().find(" 392 2"), std::string::npos) << journal().back();
    const std::size_t before = journal().size();
    // 33 axes is refused with -100 before anything is sent.
    EXPECT_EQ(nwmMxMove(33, axes, dists, 0), -100);
    EXPECT_EQ(journal().size(), before);
}

} // namespace

TEST_F(DaemonLinkTest, LocalIoReadsAndTheManualPacketWriteTheirLines) {
    start();
    ASSERT_EQ(nwGnLoad(), 0);
    g_Log.SetLevel(6);
    g_Log.SetMode(1);
    int count = 4;
    debug.clear();
    // Counter channel 18215 is the last one accepted; 18216 is refused with -100.
    EXPECT_EQ(nwc_Get(18215, &count), 0);
    EXPECT_EQ(nwc_Get(18216, &count), -100);
    EXPECT_EQ(debug.size(), 2u); // entry lines only
    int digit = 0;
    debug.clear();
    EXPECT_EQ(nwaiDigit_Get(0, &digit), 0);
    ASSERT_EQ(debug.size(), 2u);
    // The digit read's exit line gives its return value as Data.ReturnValue.
    EXPECT_NE(debug[1].find(", Data.ReturnValue = 00000000] --"), std::string::npos) << debug[1];
    int states = 0;
    debug.clear();
    EXPECT_EQ(nwdioMulti_Get(30, 4, &states), 0);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[1].find("[IniChan = 00000030, NumChan = 00000004, *States = 00000000, ReturnValue = 00000000] --"),
              std::string::npos)
        << debug[1];

    g_Log.SetLevel(5);
    double send[32] = {1.0, 2.0, 3.0};
    double recv[32] = {};
    const std::size_t before = journal().size();
    debug.clear();
    // A send count of 0 makes the manual packet return -1 with no request sent; both trace lines
    // are still written.
    EXPECT_EQ(nwmAdvManualPacket(1, 9, send, 0, recv, 3, 0, 0), -1);
    ASSERT_EQ(debug.size(), 2u);
    EXPECT_NE(debug[1].find(", ReturnValue = -0000001] --"), std::string::npos) << debug[1];
    EXPECT_EQ(journal().size(), before);
    // The mutex was let go: another thread's request goes through.
    std::thread other([] { EXPECT_EQ(nwGnUnSearchDevice(), 0); });
    other.join();
    // With three values to send, the packet goes out as a 280-byte request whose first value is
    // the node, 1.
    EXPECT_EQ(nwmAdvManualPacket(1, 9, send, 3, recv, 3, 0, 0), 0);
    const auto last = journal().back();
    EXPECT_EQ(last.rfind("req 0x1000161 ", 0), 0u) << last;
    EXPECT_NE(last.find(" 280 1"), std::string::npos) << last;
}
