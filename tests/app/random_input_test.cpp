// Random input over the whole program (random_input_driver.cpp): Axiora v3
// on the simulated hardware of the four platforms (the networked I/O daemon
// started for NWIO), driven for a bounded time in a child process by a fixed
// seed. A crash, a sanitizer report, a hang of the GUI thread or an exception
// fails the test with the seed and the last 50 actions; the same seed gives
// the same actions on the same windows.
//
//   AXIORA_RANDOM_INPUT_SEED=N      another seed (default 67)
//   AXIORA_RANDOM_INPUT_SECONDS=S   input for S seconds (default 40)
#include "ChildProcess.h"
#include "NwDaemonFixture.h"
#include "TempDirs.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr uint64_t DefaultSeed = 67;
constexpr int DefaultSeconds = 40;
// Start-up, the end of the run and shut-down of a sanitized program on a
// busy machine, beyond the input's own time.
constexpr int SlackSeconds = 300;

uint64_t envNumber(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v, &end, 10);
    return *end ? fallback : n;
}

// The last n lines of a file.
std::string tail(const std::string& path, size_t n) {
    std::ifstream in(path);
    std::deque<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        lines.push_back(l);
        if (lines.size() > n)
            lines.pop_front();
    }
    std::string out;
    for (const std::string& l : lines)
        out += "  " + l + "\n";
    return out;
}

std::string lastLine(const std::string& path) {
    std::ifstream in(path);
    std::string last;
    for (std::string l; std::getline(in, l);)
        last = l;
    return last;
}

// One run of the driver in a child process, the daemon stand-in beside it.
struct DriverRun {
    std::string failure;  // empty when the run went through
    std::string last;     // the log's last line
};

DriverRun runDriver(uint64_t seed, int seconds, const std::vector<std::string>& extra = {}) {
    axtest::TempDirs dirs;
    axtest::NwDaemonProcess daemon;
    if (!daemon.Start({"--virtual-clock"}))
        return {"the daemon stand-in did not start: " + daemon.Output(), {}};
    const std::string log = (dirs.root() / "actions.log").string();
    const std::string output = (dirs.root() / "output.txt").string();
    const std::string program = AXIORA_TEST_BIN_DIR "/random-input/random_input_driver";
    std::vector<std::string> argv = {program,     "--seed", std::to_string(seed),
                                     "--seconds", std::to_string(seconds), "--log",
                                     log,         "--daemon-control", daemon.ControlPath()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    const pid_t pid = axtest::spawnProgram(program, argv, output);
    if (pid <= 0)
        return {"cannot start " + program, {}};

    int status = 0;
    const bool ended = axtest::waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                         std::chrono::seconds(seconds + SlackSeconds));
    std::string how;
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        how = "did not end within " + std::to_string(seconds + SlackSeconds) + " s";
    } else if (WIFSIGNALED(status)) {
        how = "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    } else if (WEXITSTATUS(status) != 0) {
        how = "exited with " + std::to_string(WEXITSTATUS(status));
    }
    DriverRun run{{}, lastLine(log)};
    if (how.empty() && run.last.rfind("done |", 0) != 0)
        how = "ended without finishing its run";
    if (!how.empty())
        run.failure = "random input, seed " + std::to_string(seed) + ": the program " + how +
                      "; last log line: " + run.last + "\nagain with: AXIORA_RANDOM_INPUT_SEED=" +
                      std::to_string(seed) + " AXIORA_RANDOM_INPUT_SECONDS=" + std::to_string(seconds) +
                      " app_random_input_test\nthe last 50 actions:\n" + tail(log, 51) +
                      "the program's output (last 150 lines):\n" + tail(output, 150);
    return run;
}

TEST(RandomInput, ProgramOutlastsRandomInputOnEveryPlatform) {
    const uint64_t seed = envNumber("AXIORA_RANDOM_INPUT_SEED", DefaultSeed);
    const int seconds = int(envNumber("AXIORA_RANDOM_INPUT_SECONDS", DefaultSeconds));
    ASSERT_GT(seconds, 0);
    const DriverRun run = runDriver(seed, seconds);
    EXPECT_TRUE(run.failure.empty()) << run.failure;
    std::cout << "random input, seed " << seed << ", " << seconds << " s: " << run.last << "\n";
}

// A failure of each kind is reported with the seed and the actions before it.
TEST(RandomInput, FailureNamesTheSeedAndTheLastActions) {
    const struct {
        const char* fault;
        const char* line;  // in the log's last line
    } cases[] = {
        {"crash", "] fault | crash"},
        {"exception", "exception | a fault of the run's own"},
        {"hang", "hang | the GUI thread has not come back"},
    };
    for (const auto& c : cases) {
        const DriverRun run = runDriver(3, 60, {"--fault", c.fault, "--fault-after", "30"});
        EXPECT_NE(run.last.find(c.line), std::string::npos) << c.fault << ": " << run.last;
        EXPECT_EQ(run.failure.rfind("random input, seed 3: the program ", 0), 0u) << c.fault << ": " << run.failure;
        // The 50 actions before it, the first of them in full.
        EXPECT_NE(run.failure.find("\n  #21 ["), std::string::npos) << c.fault << ": " << run.failure;
    }
}

} // namespace
