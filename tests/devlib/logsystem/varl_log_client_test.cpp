/*
 * Tests the Varl_Log client against its store file, the server socket and the server program. Each
 * test captures message boxes through the host hook and points AXIORA_LOG_SERVER at a path that
 * does not exist, so no server starts unless the test sets a real program. It also makes the test
 * process a subreaper so that a detached server can be reaped. Where the records matter, a
 * RecordSink on the client's socket path stands in for the server: one connection is one record,
 * its leading number is its type, and parseRecord splits its fields.
 */
#include "AxioraHost.h"
#include "TempDirs.h"
#include "log_server_process.h"
#include "varl_log.h"
#include "varl_log_launcher.h"
#include "varl_log_message.h"
#include "varl_log_record.h"
#include "varl_log_registry.h"
#include "varl_log_scope.h"
#include "varl_log_socket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <regex>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

const std::string kName = Varl_Log::kDefaultServerName;
const std::string kSection = "Software\\QUENZAR_Log\\QUENZAR_Log";
const char kStartFailed[] =
    "Could not start the Varnel_Log_Server.exe application... does it reside in the system path?  "
    "(This message appears in debug builds only.  In release builds, we simply continue quietly "
    "without writing to a log server)";

struct Box {
    std::string text, caption;
    unsigned flags;
};

// atoi stops at the first non-digit, so this yields the record's leading type number.
int recordType(const std::string& record) { return std::atoi(record.c_str()); }

std::vector<int> types(const std::vector<std::string>& records) {
    std::vector<int> t;
    for (const auto& r : records)
        t.push_back(recordType(r));
    return t;
}

// The fields of a record as received (with its NUL).
varllog::RecordFields fields(const std::string& bytes) {
    varllog::RecordFields f;
    std::string why;
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\0');
    // The trailing NUL is stripped before parsing. A failed EXPECT marks the test but still
    // returns the partly filled fields.
    EXPECT_TRUE(varllog::parseRecord(std::string_view(bytes).substr(0, bytes.size() - 1), &f, &why)) << why;
    return f;
}

} // namespace

class VarlLogClient : public axtest::TempDirsTest {
protected:
    void SetUp() override {
        axHostSetMessageHook(&VarlLogClient::capture, this);
        ::setenv("AXIORA_LOG_SERVER", "/nonexistent/Varnel_Log_Server", 1);
        logtest::becomeSubreaper();
        // Resets the start and connect waits that some tests shorten, so a shortened wait does not
        // carry into the next test.
        varllog::serverWaits() = varllog::ServerWaits{};
    }
    void TearDown() override {
        axHostSetMessageHook(nullptr, nullptr);
        ::unsetenv("AXIORA_LOG_SERVER");
        // The process-wide client may point at a log that a test has already destroyed.
        Varl_LogSetProcessClient(nullptr);
    }
    static int capture(void* user, const char* text, const char* caption, unsigned flags) {
        static_cast<VarlLogClient*>(user)->boxes.push_back({text, caption, flags});
        // The value returned here becomes the result of the box call.
        return 1;
    }
    std::string ini() const { return axtest::readFile(dirs.config() / "axiorav3" / "registry.ini"); }
    std::string sock() const { return varllog::socketPath(kName); }
    void writeIni(const std::string& text) {
        fs::create_directories(dirs.config() / "axiorav3");
        FILE* f = std::fopen((dirs.config() / "axiorav3" / "registry.ini").c_str(), "wb");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }

    std::vector<Box> boxes;
};

TEST_F(VarlLogClient, EmptyStoreGetsItsDefaultsWrittenButNotUsedThisRun) {
    {
        Varl_Log log;
        EXPECT_EQ(ini(), "[" + kSection + "]\nLoggingDisabled=0\nDestinationName=QUENZAR_Log.log\n"
                                          "OutputSizeLimitKB=0\n");
        // The defaults are written to the store, but this instance keeps an empty name and -1,
        // which means no limit.
        EXPECT_EQ(log.GetDestinationName(), "");
        EXPECT_EQ(log.GetSizeLimit(), -1);
        EXPECT_EQ(log.GetFilter(), 0x10Du);
        EXPECT_EQ(log.GetServerName(), kName);
        EXPECT_EQ(log.GetRegistryKey(), "QUENZAR_Log\\QUENZAR_Log");
        EXPECT_EQ(log.GetServerState(), 0);
        EXPECT_EQ(log.IsStarted(), 0);
        EXPECT_FALSE(fs::exists(sock())); // nothing sent, nothing started
    }
    EXPECT_TRUE(boxes.empty());

    // A new instance reads the values that the first one wrote.
    Varl_Log next; // the written values count from now on
    EXPECT_EQ(next.GetDestinationName(), "QUENZAR_Log.log");
    EXPECT_EQ(next.GetSizeLimit(), 0);
}

// A line the store cannot read costs only that line, which stays in the file.
TEST_F(VarlLogClient, UnreadableStoreLineIsSkippedAndKept) {
    writeIni("[" + kSection + "]\nLoggingDisabled=1\nthis is no ini line\n");
    Varl_Log log;
    EXPECT_EQ(log.IsLoggingDisabled(), 1);
    EXPECT_THAT(ini(), HasSubstr("LoggingDisabled=1\nthis is no ini line\n"));
}

TEST_F(VarlLogClient, ReadFiltersOnEmptySubkeyWritesTwelveOnesAndSendsType9) {
    logtest::RecordSink sink(sock());
    Varl_Log log;
    // 0xFFF is twelve set bits, one for each filter name written below.
    EXPECT_EQ(log.ReadFiltersFromRegistry(), 0xFFFu);
    const std::string text = ini();
    const size_t at = text.find("[" + kSection + "\\Filters]\n");
    ASSERT_NE(at, std::string::npos);
    // The section header adds 11 characters to kSection: the opening bracket plus the 10
    // characters of the backslash, "Filters", the closing bracket and the line feed.
    EXPECT_EQ(text.substr(at + kSection.size() + 11),
              "Build Debug (D)=1\nBuild Release (R)=1\nLog to Window (W)=1\nLog to File (F)=1\n"
              "Log to NT Event Log (E)=1\nStatus Critical=1\nStatus Warning=1\nStatus Normal=1\n"
              "Status Trace=1\nStatus Trace Fail=1\nIn && Out=1\nExample=1\n");
    ASSERT_TRUE(sink.waitForCount(2));
    EXPECT_EQ(types(sink.records()), (std::vector<int>{6, 9}));

    // After 0x40D is written, Status Trace reads back as 0.
    EXPECT_EQ(log.WriteFiltersToRegistry(0x40D), 1);
    EXPECT_EQ(log.ReadFiltersFromRegistry(), 0x40Du);
    EXPECT_THAT(ini(), HasSubstr("Status Trace=0\n"));
}

TEST_F(VarlLogClient, RunningServerGetsStartThenMessageOnSeparateConnections) {
    logtest::RecordSink sink(sock());
    Varl_Log log;
    // VARLLOG_AT on the next line records the position that the message carries.
    const int line = __LINE__ + 1;
    VARLLOG_AT();
    EXPECT_EQ(Varl_LogText(&log, 0x400, "GnSetServoOn(0, 1)\n"), VARLLOG_OK);
    EXPECT_EQ(log.GetServerState(), 1);
    ASSERT_TRUE(sink.waitForCount(2));
    const auto records = sink.records();
    ASSERT_EQ(records.size(), 2u); // no destination, no size limit
    EXPECT_EQ(fields(records[0]).type, 6);
    EXPECT_EQ(fields(records[0]).message, "");
    EXPECT_EQ(fields(records[0]).line, 0);
    // Filter 1037 is 0x40D: the 0x400 given, plus the 0x0D kept from the default 0x10D, whose
    // 0x100 is replaced.
    const std::regex message("0\t\\d\\d:\\d\\d:\\d\\d, \\d\\d\\.\\d\\d\\.\\d{4}\t" + std::string(__FILE__) + "\t" +
                             std::to_string(line) + "\t1037\tGnSetServoOn\\(0, 1\\)\n");
    EXPECT_TRUE(std::regex_match(records[1].substr(0, records[1].size() - 1), message)) << records[1];
    EXPECT_EQ(records[1].back(), '\0');
}

TEST_F(VarlLogClient, StartsTheProgramAndPassesDestinationAndLimitFirst) {
    ::setenv("AXIORA_LOG_SERVER", logtest::serverProgramPath().c_str(), 1);
    const fs::path out = dirs.data() / "log" / "Varnel_Log_Server.out";
    {
        Varl_Log log;
        EXPECT_EQ(Varl_LogText(&log, 0x100, "first message"), VARLLOG_OK);
        EXPECT_EQ(log.GetServerState(), 1);
        EXPECT_TRUE(boxes.empty());
        ASSERT_TRUE(logtest::waitUntil([&] { return axtest::readFile(out).find("first message") != std::string::npos; }));
    }
    // The type-7 line appears only after the log above has been destroyed.
    ASSERT_TRUE(logtest::waitUntil([&] { return axtest::readFile(out).find("\n7\t") != std::string::npos; }));
    std::vector<int> received;
    std::istringstream lines(axtest::readFile(out));
    for (std::string l; std::getline(lines, l);) {
        if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0])))
            received.push_back(std::atoi(l.c_str()));
    }
    // The order is destination (2), size limit (4), start (6), the message (0), then stop (7).
    EXPECT_EQ(received, (std::vector<int>{2, 4, 6, 0, 7}));
    EXPECT_THAT(axtest::readFile(out), HasSubstr("\t269\t-1\n")); // no limit
    // With no destination of its own the server keeps its default file.
    EXPECT_THAT(axtest::readFile(dirs.data() / "log" / "QUENZAR_Log.log"), HasSubstr("\tD/W/F/TRACE\tfirst message\n"));

    const pid_t pid = logtest::serverPid(sock());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(logtest::stopProcess(pid), 0); // detached, yet reaped by us as the subreaper
    // The socket file is gone once the server has exited.
    EXPECT_FALSE(fs::exists(sock()));
}

TEST_F(VarlLogClient, MissingProgramShowsTheErrorOnceAndGivesUp) {
    Varl_Log log;
    EXPECT_EQ(Varl_LogText(&log, 0, "one"), VARLLOG_NO_SERVER);
    EXPECT_EQ(log.GetServerState(), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kStartFailed);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].flags, 0x10u);
    // After a failed start, later sends and settings fail at once without a second box.
    EXPECT_EQ(Varl_LogText(&log, 0, "two"), VARLLOG_NO_SERVER);
    EXPECT_EQ(log.SetDestinationName("x.log"), VARLLOG_NO_SERVER);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(log.GetLastResult(), VARLLOG_NO_SERVER);
}

TEST_F(VarlLogClient, ServerProgramOnlyByAbsolutePath) {
    ::setenv("AXIORA_LOG_SERVER", "Varnel_Log_Server", 1);
    // A bare program name is refused; only an absolute path is taken.
    EXPECT_EQ(varllog::serverProgram(), "");
    ::setenv("AXIORA_LOG_SERVER", logtest::serverProgramPath().c_str(), 1);
    EXPECT_EQ(varllog::serverProgram(), logtest::serverProgramPath());
    ::unsetenv("AXIORA_LOG_SERVER");
    EXPECT_EQ(varllog::serverProgram(), ""); // none beside the test program
}

TEST_F(VarlLogClient, ProgramThatNeverServesEndsTheStartAfterTheBoundedWait) {
    if (::access("/bin/true", X_OK) != 0)
        GTEST_SKIP() << "no /bin/true";
    ::setenv("AXIORA_LOG_SERVER", "/bin/true", 1);
    // /bin/true exits without serving, so the start runs out its full 200 ms bound.
    varllog::serverWaits().startMs = 200;
    Varl_Log log;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(Varl_LogText(&log, 0, "x"), VARLLOG_NO_SERVER);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
    EXPECT_EQ(log.GetServerState(), 2);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(VarlLogClient, GroupMergeAndBuildFilter) {
    logtest::RecordSink sink(sock());
    Varl_Log log;
    EXPECT_EQ(Varl_LogText(&log, 0x100, "trace"), VARLLOG_OK);
    // Only the start record and "trace" arrive, which is why two records are expected.
    EXPECT_EQ(Varl_LogText(&log, 0x2, "release only"), VARLLOG_NOTHING);
    ASSERT_TRUE(sink.waitForCount(2));
    const auto records = sink.records();
    ASSERT_EQ(records.size(), 2u);
    // 269 is 0x10D, the trace filter merged with the kept 0x0D groups.
    EXPECT_EQ(fields(records[1]).filter, 269u);
    EXPECT_EQ(fields(records[1]).message, "trace");

    // 0x10D with 0x100 replaced by 0x20 becomes 0x2D; the previous filter is returned.
    EXPECT_EQ(log.SetFilter(0x20), 0x10Du); // level replaced, the other groups kept
    EXPECT_EQ(log.GetFilter(), 0x2Du);
}

TEST_F(VarlLogClient, DisabledLoggingSendsNothingAndStartsNothing) {
    writeIni("[" + kSection + "]\nLoggingDisabled=1\n");
    Varl_Log log;
    // With logging disabled, sends and erase do nothing, and no start is tried.
    EXPECT_EQ(Varl_LogText(&log, 0, "x"), VARLLOG_NOTHING);
    EXPECT_EQ(log.EraseLog(), VARLLOG_NOTHING);
    EXPECT_EQ(log.GetServerState(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(VarlLogClient, ForeignPeerIsNotUsed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to serve as another user";
    // The child binds as root, switches to uid 65534 and listens, so the peer the client sees
    // belongs to another user.
    const std::string path = sock();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::setuid(65534) != 0 ||
            ::listen(s, 8) != 0)
            ::_exit(1);
        (void)!::write(ready[1], "r", 1);
        while (true)
            ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        Varl_Log log;
        // A peer owned by another user is refused with NO_PIPE, and no start is tried.
        EXPECT_EQ(Varl_LogText(&log, 0, "secret"), VARLLOG_NO_PIPE);
        EXPECT_EQ(log.GetServerState(), 0);
        EXPECT_TRUE(boxes.empty()); // no start attempt either
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(VarlLogClient, WiderSocketFolderIsNotUsed) {
    logtest::RecordSink sink(sock());
    // Giving the group access to the socket folder makes the client refuse it: NO_PIPE, no start,
    // and the sink receives nothing.
    ASSERT_EQ(::chmod((dirs.runtime() / "axiorav3-log").c_str(), 0750), 0);
    Varl_Log log;
    EXPECT_EQ(Varl_LogText(&log, 0, "x"), VARLLOG_NO_PIPE);
    EXPECT_EQ(log.GetServerState(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(VarlLogClient, NameTooLongForASocketPathGivesMinus3) {
    // A 200-character name cannot fit in sockaddr_un's path, and a slash in the name is refused as
    // well.
    Varl_Log log(std::string(200, 'n').c_str());
    EXPECT_EQ(Varl_LogText(&log, 0, "x"), VARLLOG_NO_PIPE);
    EXPECT_EQ(log.GetServerState(), 0);
    EXPECT_TRUE(boxes.empty());
    Varl_Log slash("a/b");
    EXPECT_EQ(Varl_LogText(&slash, 0, "x"), VARLLOG_NO_PIPE);
}

TEST_F(VarlLogClient, ServerGoneAfterStartGivesMinus3AfterBoundedRetries) {
    // Caps the reconnect retries, so the second send fails within about 50 ms.
    varllog::serverWaits().connectMs = 50;
    Varl_Log log;
    {
        logtest::RecordSink sink(sock());
        EXPECT_EQ(Varl_LogText(&log, 0, "x"), VARLLOG_OK);
    }
    EXPECT_EQ(Varl_LogText(&log, 0, "y"), VARLLOG_NO_PIPE);
    // The state stays 1 (started) even though the server has gone.
    EXPECT_EQ(log.GetServerState(), 1);
}

TEST_F(VarlLogClient, ScopeWritesEntryAndExitWithConsecutiveIds) {
    logtest::RecordSink sink(sock());
    Varl_Log log;
    Varl_LogSetProcessClient(&log);
    int first = 0, second = 0;
    {
        Varl_LogScope scope("unit.cpp", 12, &log, "GnLoadDevice");
        first = scope.Id();
    }
    {
        VARLLOG_SCOPE(scope); // the process-wide client
        second = scope.Id();
    }
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
    // Five records: the start, then an entry and exit pair for each scope.
    ASSERT_TRUE(sink.waitForCount(5));
    const auto r = sink.records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(fields(r[1]).message, "+++ Entering GnLoadDevice.  ID: " + std::to_string(first));
    EXPECT_EQ(fields(r[1]).file, "unit.cpp");
    EXPECT_EQ(fields(r[1]).line, 12);
    // Scope records carry 0x40D, the same filter as a 0x400 message.
    EXPECT_EQ(fields(r[1]).filter, 0x40Du);
    EXPECT_EQ(fields(r[2]).message, "------ Exiting GnLoadDevice.  ID: " + std::to_string(first));
    EXPECT_EQ(fields(r[3]).message, "+++ Entering " + std::string(__func__) + ".  ID: " + std::to_string(second));
    EXPECT_EQ(fields(r[4]).message, "------ Exiting " + std::string(__func__) + ".  ID: " + std::to_string(second));
}

TEST_F(VarlLogClient, StopRecordOnlyAfterStartRecord) {
    logtest::RecordSink sink(sock());
    { Varl_Log silent; }
    {
        Varl_Log talking;
        EXPECT_EQ(Varl_LogText(&talking, 0, "m"), VARLLOG_OK);
    }
    ASSERT_TRUE(sink.waitForCount(3));
    EXPECT_EQ(types(sink.records()), (std::vector<int>{6, 0, 7}));
}

TEST_F(VarlLogClient, MessageCallsFormatBoundedAndTakeThePosition) {
    logtest::RecordSink sink(sock());
    Varl_Log log;
    Varl_LogSetProcessClient(&log);
    VARLLOG_AT();
    const int line = __LINE__;
    EXPECT_EQ(Varl_LogPrintf(0x80, "axis %d at %s", 3, "home"), VARLLOG_OK);
    // An empty formatted message sends nothing.
    EXPECT_EQ(Varl_LogPrintfTo(&log, 0, "%s", ""), VARLLOG_NOTHING); // empty message
    // Text is sent as it stands, with no formatting, so %s arrives literally.
    EXPECT_EQ(Varl_LogText(&log, 0, "100%s as it stands"), VARLLOG_OK);
    log.SetInstanceHandle([](unsigned id, char* buf, int size) {
        // For id 7 the handler writes the format "resource %d", which the argument 42 then fills.
        // Any other id returns 0, and the call sends nothing.
        return id == 7 ? std::snprintf(buf, static_cast<size_t>(size), "resource %%d") : 0;
    });
    // A null log uses the process-wide client set above.
    EXPECT_EQ(Varl_LogPrintfId(nullptr, 0, 7, 42), VARLLOG_OK);
    EXPECT_EQ(Varl_LogPrintfId(&log, 0, 8), VARLLOG_NOTHING);
    const std::string big(5000, 'b');
    EXPECT_EQ(Varl_LogPrintfTo(&log, 0, "%s", big.c_str()), VARLLOG_OK);
    ASSERT_TRUE(sink.waitForCount(5));
    const auto r = sink.records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(fields(r[1]).message, "axis 3 at home");
    EXPECT_EQ(fields(r[1]).filter, 0x8Du);
    // The position was recorded by VARLLOG_AT on the line before line was taken.
    EXPECT_EQ(fields(r[1]).line, line - 1);
    EXPECT_EQ(fields(r[1]).file, __FILE__);
    EXPECT_EQ(fields(r[2]).message, "100%s as it stands");
    EXPECT_EQ(fields(r[3]).message, "resource 42");
    EXPECT_EQ(r[4].size(), 4096u); // cut to 4095 bytes and its NUL
    EXPECT_EQ(r[4].back(), '\0');
}

TEST_F(VarlLogClient, EightThreadsAtOnceEachRecordWhole) {
    logtest::RecordSink sink(sock());
    Varl_Log log;
    constexpr int kThreads = 8, kEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&log, t] {
            for (int i = 0; i < kEach; ++i) {
                VARLLOG_AT();
                EXPECT_EQ(Varl_LogPrintfTo(&log, 0x80, "thread %d record %d %s", t, i, std::string(300, 'x').c_str()),
                          VARLLOG_OK);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // One start record plus 8 × 25 = 200 messages.
    ASSERT_TRUE(sink.waitForCount(1 + kThreads * kEach));
    const auto r = sink.records();
    ASSERT_EQ(r.size(), 1u + kThreads * kEach);
    EXPECT_EQ(recordType(r[0]), 6);
    std::set<std::string> seen;
    for (size_t i = 1; i < r.size(); ++i) {
        const auto f = fields(r[i]);
        EXPECT_EQ(f.file, __FILE__);
        // Exactly one NUL per record shows that no two messages shared a connection.
        EXPECT_EQ(std::count(r[i].begin(), r[i].end(), '\0'), 1);
        seen.insert(f.message);
    }
    EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
}

TEST_F(VarlLogClient, SettingsCallsWriteTheStoreAndSendControlRecords) {
    logtest::RecordSink sink(sock());
    Varl_Log log;
    EXPECT_EQ(log.SetDestinationName("run.log"), VARLLOG_OK);
    EXPECT_EQ(log.SetSizeLimit(64), VARLLOG_OK);
    // A limit given in KB is reported as 64 × 1020 = 65280 bytes.
    EXPECT_EQ(log.GetSizeLimit(), 64 * 1020);
    EXPECT_EQ(log.SetSizeLimit(-1), VARLLOG_OK);
    EXPECT_EQ(log.GetSizeLimit(), -1);
    EXPECT_EQ(log.EraseLog(), VARLLOG_OK);
    EXPECT_EQ(log.SetRegistryKey("Bench"), VARLLOG_OK);
    EXPECT_EQ(log.GetRegistryKey(), "Bench\\QUENZAR_Log");
    ASSERT_TRUE(sink.waitForCount(6));
    const auto r = sink.records();
    // The types are start 6, destination 2, size limit 4 twice, erase 1, registry key 3.
    EXPECT_EQ(types(r), (std::vector<int>{6, 2, 4, 4, 1, 3}));
    EXPECT_EQ(fields(r[1]).message, "run.log");
    EXPECT_EQ(fields(r[2]).message, "64");
    EXPECT_EQ(fields(r[3]).message, "-1");
    EXPECT_EQ(fields(r[5]).message, "Bench\\QUENZAR_Log");
    const std::string text = ini();
    // The -1 limit is stored as 4294967295, its unsigned 32-bit form. A new key writes
    // MostRecentRegKey and creates its own section with the defaults.
    EXPECT_THAT(text, HasSubstr("[" + kSection + "]\nLoggingDisabled=0\nDestinationName=run.log\n"
                                                 "OutputSizeLimitKB=4294967295\nMostRecentRegKey=Bench\n"));
    EXPECT_THAT(text, HasSubstr("[Software\\Bench\\QUENZAR_Log]\nLoggingDisabled=0\n"
                                "DestinationName=QUENZAR_Log.log\nOutputSizeLimitKB=0\n"));

    // The copy takes over the settings but starts with server state 0.
    Varl_Log copy(log);
    EXPECT_EQ(copy.GetDestinationName(), "run.log");
    EXPECT_EQ(copy.GetSizeLimit(), -1);
    EXPECT_EQ(copy.GetFilter(), log.GetFilter());
    EXPECT_EQ(copy.GetServerState(), 0);
}

TEST_F(VarlLogClient, FileModeTrimsToTheSecondHalfAtALineBoundary) {
    Varl_Log log(kName.c_str(), "Files", "trim.log", 1, VARLLOG_FILE_MODE);
    EXPECT_EQ(log.GetMode(), VARLLOG_FILE_MODE);
    // A 1 KB limit in file mode is 1020 bytes.
    EXPECT_EQ(log.GetSizeLimit(), 1020);
    const fs::path file = dirs.data() / "log" / "trim.log";
    std::string before;
    int i = 0;
    // Writes until the file reaches the 1020-byte limit, so the next write triggers the trim.
    while (true) {
        VARLLOG_AT();
        ASSERT_EQ(Varl_LogPrintfTo(&log, 0x80, "record %03d padding the file along", i++), VARLLOG_OK);
        before = axtest::readFile(file);
        if (before.size() >= 1020)
            break;
    }
    const std::regex lineForm("\\d+\t\\d\\d:\\d\\d:\\d\\d, \\d\\d\\.\\d\\d\\.\\d{4}\t" + std::string(__FILE__) +
                              "\t\\d+\tD/W/F/NORMAL\trecord \\d{3} padding the file along\n");
    std::istringstream lines(before);
    int n = 0;
    for (std::string l; std::getline(lines, l); ++n)
        EXPECT_TRUE(std::regex_match(l + "\n", lineForm)) << l;
    EXPECT_THAT(before, StartsWith("0\t"));

    ASSERT_EQ(Varl_LogPrintfTo(&log, 0x80, "after the cut"), VARLLOG_OK);
    const std::string after = axtest::readFile(file);
    // The cut keeps everything after the first line feed at or past the file's midpoint; the new
    // line continues the numbering at n.
    const size_t keep = before.find('\n', before.size() / 2) + 1;
    EXPECT_EQ(after.substr(0, before.size() - keep), before.substr(keep));
    EXPECT_THAT(after.substr(before.size() - keep), StartsWith(std::to_string(n) + "\t"));
    EXPECT_THAT(after, ::testing::EndsWith("\tD/W/F/NORMAL\tafter the cut\n"));
    // No temporary file is left behind after the trim.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    // In file mode a destination record sends nothing.
    EXPECT_EQ(varllog::writef(&log, varllog::kRecordDestination, "", 0, 0, "%s", "x"), VARLLOG_NOTHING);
    EXPECT_EQ(log.EraseLog(), VARLLOG_OK);
    EXPECT_FALSE(fs::exists(file));
    // With the file already erased, a second erase has nothing to do.
    EXPECT_EQ(log.EraseLog(), VARLLOG_NOTHING);
    EXPECT_THAT(ini(), HasSubstr("[Software\\Files\\QUENZAR_Log]\nLoggingDisabled=0\nDestinationName=trim.log\n"
                                 "OutputSizeLimitKB=1\n"));
}
