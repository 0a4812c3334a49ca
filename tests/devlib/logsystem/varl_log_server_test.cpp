/*
 * Each test starts the log server program as a child process under a fixed name. It sends the
 * server raw records over its Unix socket and waits until the server's own output shows each was
 * handled. Control records steer the destination file, its size limit, erasure and the end of
 * serving, and filters come from RegistryStore. Malformed records, trickling peers and peers of
 * another user must be dropped with serving going on. A second server of the same name must step
 * back.
 */
#include "TempDirs.h"
#include "log_server_process.h"
#include "varl_log_record.h"
#include "varl_log_registry.h"
#include "varl_log_socket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstring>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kName = "Test Log Server";

// Builds a record as a client would send it: a fixed time, a source file and line only for type 0,
// filter 0x10D (D/W/F/TRACE) by default, and the closing NUL the server requires.
std::string record(int type, const std::string& message, uint32_t filter = 0x10D) {
    std::string text = varllog::formatRecord(type, "10:11:12, 13.12.2026", type == 0 ? "src.cpp" : "",
                                             type == 0 ? 77 : 0, filter, message.c_str());
    text.push_back('\0');
    return text;
}

} // namespace

class LogServerProgram : public axtest::TempDirsTest {
protected:
    void SetUp() override {
        server = std::make_unique<logtest::ServerProcess>(kName, dirs.root() / "server.out");
        ASSERT_TRUE(server->ready()) << server->output();
        path = varllog::socketPath(kName);
    }
    // Sends one connection's bytes and waits until the server has answered with needle.
    void send(const std::string& bytes, const std::string& needle) {
        // Waiting for the needle keeps each send handled before the next one is made.
        ASSERT_TRUE(logtest::sendRaw(path, bytes));
        ASSERT_TRUE(server->waitForOutput(needle)) << server->output();
    }
    fs::path logFile(const std::string& name) const { return dirs.data() / "log" / name; }

    std::unique_ptr<logtest::ServerProcess> server;
    std::string path;
};

TEST_F(LogServerProgram, ControlRecordsSteerTheDestinationFile) {
    send(record(0, "into the default"), "into the default");
    EXPECT_EQ(axtest::readFile(logFile("QUENZAR_Log.log")),
              "0\t10:11:12, 13.12.2026\tsrc.cpp\t77\tD/W/F/TRACE\tinto the default\n");

    // A relative destination is resolved under the data log folder; the line counter goes on from
    // the default file, hence the 1 that opens its line.
    send(record(2, "second.log"), "destination \"" + logFile("second.log").string() + "\"");
    send(record(0, "into the second", 0x40D), "into the second");
    EXPECT_EQ(axtest::readFile(logFile("second.log")),
              "1\t10:11:12, 13.12.2026\tsrc.cpp\t77\tD/W/F/IN-OUT\tinto the second\n");

    const fs::path absolute = dirs.root() / "absolute.log";
    send(record(2, absolute.string()), "destination \"" + absolute.string() + "\"");
    send(record(0, "absolute line"), "absolute line");
    EXPECT_TRUE(fs::exists(absolute));
    // Type 1 erases the current destination file; the needle matches the server's echo of that
    // record.
    send(record(1, ""), "\n1\t");
    EXPECT_FALSE(fs::exists(absolute));

    send(record(4, "1"), "\t1\n");
    // Forty lines of roughly 100 bytes each outgrow the limit set just before, so the file must
    // have been trimmed down to its latest lines.
    for (int i = 0; i < 40; ++i)
        send(record(0, "limited " + std::to_string(i) + std::string(40, '.')), "limited " + std::to_string(i));
    const std::string trimmed = axtest::readFile(absolute);
    EXPECT_LT(trimmed.size(), 1020u + 100u);
    EXPECT_THAT(trimmed, HasSubstr("limited 39"));
    EXPECT_THAT(trimmed, Not(HasSubstr("limited 0.")));
    // The first tab sits right before the time, so the trimmed file starts with a whole line.
    EXPECT_EQ(trimmed.find("\t10:11:12"), trimmed.find('\t')); // starts at a line boundary

    send(record(4, "-1"), "\t-1\n");
    send(record(6, ""), "\n6\t");
    send(record(7, ""), "\n7\t");
    EXPECT_EQ(server->stop(), 0);
    EXPECT_THAT(server->output(), HasSubstr("stopped"));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(LogServerProgram, FiltersFromTheStoreAfterType9AndType3) {
    varllog::RegistryStore store;
    store.setDword("Software\\QUENZAR_Log\\QUENZAR_Log\\Filters", "Status Trace", 0);
    store.setDword("Software\\Other\\QUENZAR_Log\\Filters", "In && Out", 0);
    ASSERT_TRUE(store.save());
    send(record(9, ""), "\n9\t");
    // A hidden record leaves no output, so the wait reuses a needle already there; the next shown
    // record's wait follows it.
    send(record(0, "trace hidden", 0x10D), "\n9\t");
    send(record(0, "normal shown", 0x8D), "normal shown");
    send(record(3, "Other\\QUENZAR_Log"), "\n3\t");
    send(record(0, "trace again", 0x10D), "trace again");
    send(record(0, "in-out hidden", 0x40D), "\n3\t");
    send(record(0, "end", 0x8D), "end");
    const std::string file = axtest::readFile(logFile("QUENZAR_Log.log"));
    EXPECT_THAT(file, Not(HasSubstr("trace hidden")));
    EXPECT_THAT(file, Not(HasSubstr("in-out hidden")));
    EXPECT_THAT(file, HasSubstr("normal shown"));
    EXPECT_THAT(file, HasSubstr("trace again"));
}

TEST_F(LogServerProgram, GarbageIsDroppedWithALineAndServingGoesOn) {
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"0\tno nul at all", "record without its NUL"},
        {std::string(5000, 'x') + '\0', "longer than 4096 bytes"},
        {record(0, "x") + "tail", "bytes after the record's NUL"},
        {std::string("zero\t1\t2\t3\t4\t5") + '\0', "type is not a number"},
        {std::string("0\tt\tf\tline\t4\tm") + '\0', "line is not a number"},
        {std::string("0\tt\tf\t1\t0x10D\tm") + '\0', "filter is not a number"},
        {std::string("0\tonly\tthree") + '\0', "too few fields"},
        {record(5, ""), "unknown record type 5"},
        {record(4, "lots"), "size limit is not a number"},
    };
    for (const auto& c : cases)
        send(c.bytes, c.reason);
    // record(0, "") counts its NUL, so this message gives a record text of exactly 4095 bytes,
    // 4096 with the NUL.
    send(record(0, std::string(4095 - record(0, "").size() + 1, 'm')), "mmmm"); // the largest record passes
    ASSERT_TRUE(logtest::sendRaw(path, "")); // an empty connection only checks that we answer
    send(record(0, "still serving"), "still serving");
    const std::string out = server->output();
    // find equal to rfind means the reason is printed once, for the one bad connection.
    EXPECT_EQ(out.find("record without its NUL"), out.rfind("record without its NUL"));
    // None of the garbage cases was dropped for taking too long.
    EXPECT_THAT(out, Not(HasSubstr("no whole record within")));
}

// A peer that trickles its record is dropped once the whole record is
// overdue, however often it sends, and the next peer is served.
TEST_F(LogServerProgram, TricklingPeerIsDroppedWithinTheRecordTime) {
    int slow = -1;
    ASSERT_EQ(varllog::connectToServer(path, &slow), varllog::ConnectResult::Connected);
    std::atomic<bool> done{false};
    // Sends one byte every 200 ms and checks done every 10 ms, so the thread ends soon after the
    // test is through; the roughly 55 bytes would take about 11 s.
    std::thread trickle([&] {
        const std::string bytes = record(0, "trickled");
        for (size_t i = 0; i < bytes.size() && !done; ++i) {
            // MSG_NOSIGNAL turns a send on a closed connection into an error rather than SIGPIPE,
            // which ends the loop.
            if (::send(slow, &bytes[i], 1, MSG_NOSIGNAL) != 1)
                break;
            for (int t = 0; t < 20 && !done; ++t)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(logtest::sendRaw(path, record(0, "meanwhile")));
    const bool served = server->waitForOutput("meanwhile");
    const auto waited = std::chrono::steady_clock::now() - start;
    done = true;
    trickle.join();
    ::close(slow);
    ASSERT_TRUE(served) << server->output();
    EXPECT_LT(waited, std::chrono::seconds(5));  // the trickled record alone would take longer
    EXPECT_THAT(server->output(), HasSubstr("no whole record within 2000 ms"));
    EXPECT_THAT(axtest::readFile(logFile("QUENZAR_Log.log")), Not(HasSubstr("trickled")));
}

TEST_F(LogServerProgram, PeerOfAnotherUserIsDropped) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    const std::string bytes = record(0, "from a stranger");
    const pid_t child = ::fork();
    // The child leaves through _exit with a distinct code for each failed step, so no
    // test-framework cleanup runs in the forked copy; 0 means the whole record was written and any
    // drop was the server's.
    if (child == 0) {
        // Another effective user (what the peer check sees) that may still
        // open our private folder through its file-system user.
        if (::setresuid(65534, 65534, 0) != 0)
            ::_exit(1);
        ::setfsuid(0);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            ::_exit(2);
        ::_exit(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(server->waitForOutput("dropped connection: peer of another user (uid 65534)")) << server->output();
    send(record(0, "own user"), "own user");
    // The stranger's record never reaches the output, while the own user's does.
    EXPECT_THAT(server->output(), Not(HasSubstr("from a stranger")));
}

TEST_F(LogServerProgram, SecondServerOfTheSameNameStepsBack) {
    logtest::ServerProcess second(kName, dirs.root() / "second.out");
    // Waits until the second server has printed something before asking it to stop.
    ASSERT_TRUE(logtest::waitUntil([&] { return !second.output().empty(); }));
    EXPECT_EQ(second.stop(), 1); // it has ended by itself already
    EXPECT_THAT(second.output(), HasSubstr("another server has it"));
    send(record(0, "first still serves"), "first still serves");
}
