/*
 * Tests the CLog logger and its hot-key handler, with the host's debugger output captured into a
 * vector for each test. Each test builds its own CLog and sets it up through SetFileName, SetLevel
 * and SetFlags before writing with LogPrintf. It then checks the captured debugger lines and the
 * files under the temporary root. The cases cover level filtering, rotation to a .bak file, append
 * mode, falling back to the debugger when the file will not open, length limits, the server sink,
 * and switching sinks while another thread writes.
 */
#include "Log.h"
#include "LogHotKeys.h"

#include "AxioraHost.h"
#include "TempDirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Host debug hook target: self is the Captured passed at install time, and each text is copied
// into lines in arrival order.
struct Captured {
    std::vector<std::string> lines;
    static void hook(void* self, const char* text) { static_cast<Captured*>(self)->lines.push_back(text); }
};

class LogTest : public axtest::TempDirsTest {
protected:
    void SetUp() override { axHostSetDebugCapture(&Captured::hook, &debug); }
    // The hook points into this fixture's debug member, so it is removed before the fixture is
    // destroyed.
    void TearDown() override { axHostSetDebugCapture(nullptr, nullptr); }
    std::string path(const char* name) const { return (dirs.root() / name).string(); }
    Captured debug;
};

TEST_F(LogTest, StartsWithTheDebuggerSinkAtLevelZero) {
    quen::CLog log;
    EXPECT_EQ(log.GetFlags(), 1);
    EXPECT_EQ(log.GetLevel(), 0);
    quen::LogPrintf(log, 1, "dropped %d", 1);
    // Level 0 drops the level-1 line; the kept line gains the debugger sink's line feed.
    quen::LogPrintf(log, 0, "kept %d", 2);
    EXPECT_EQ(debug.lines, (std::vector<std::string>{"kept 2\n"}));
}

TEST_F(LogTest, TurningTheFileOnWithoutAppendRotatesIt) {
    const std::string name = path("sdk.log");
    { std::ofstream(name) << "old contents"; }
    quen::CLog log;
    log.SetFileName(name, false);
    log.SetLevel(2);
    log.SetFlags(quen::kLogFile);
    EXPECT_TRUE(log.FileOpen());
    EXPECT_EQ(axtest::readFile(name + ".bak"), "old contents");
    EXPECT_EQ(axtest::readFile(name), "");
    quen::LogPrintf(log, 2, "line %d\n", 1);
    const std::string text = axtest::readFile(name);
    // A stamp in brackets is 21 characters, plus one space, so the text starts at offset 22; the
    // reference string supplies only the expected length.
    ASSERT_EQ(text.size(), std::string("[2026/01/01|00:00:00] line 1\n").size()) << text;
    EXPECT_EQ(text.substr(22), "line 1\n");
    EXPECT_EQ(text[0], '[');
    EXPECT_EQ(text[11], '|');
    EXPECT_TRUE(debug.lines.empty());
}

TEST_F(LogTest, AppendModeKeepsTheFile) {
    const std::string name = path("keep.log");
    { std::ofstream(name) << "old\n"; }
    quen::CLog log;
    log.SetFileName(name, true);
    log.SetFlags(quen::kLogFile | quen::kLogDebugger);
    quen::LogPrintf(log, 0, "new");
    EXPECT_FALSE(std::filesystem::exists(name + ".bak"));
    const std::string text = axtest::readFile(name);
    EXPECT_EQ(text.substr(0, 4), "old\n");
    EXPECT_EQ(text.substr(text.size() - 4), "new\n"); // the debugger sink's line feed
}

TEST_F(LogTest, FileProblemsFallBackToTheDebugger) {
    quen::CLog log;
    log.SetFlags(quen::kLogFile);
    EXPECT_FALSE(log.FileOpen());
    EXPECT_TRUE(log.DebuggerOutput());
    log.SetFileName(path("missing/dir/x.log"), true);
    log.SetFlags(quen::kLogFile);
    // The first error comes from turning the file on with no name set, the second from the
    // unreachable path; each ends in the message's own line feed plus the sink's.
    EXPECT_EQ(debug.lines, (std::vector<std::string>{"Error opening log file\n\n",
                                                     "Error opening log file " + path("missing/dir/x.log") +
                                                         "\n\n"}));
}

TEST_F(LogTest, LongLinesAreCut) {
    const std::string name = path("long.log");
    quen::CLog log;
    log.SetFileName(name, true);
    log.SetLevel(10);
    log.SetFlags(quen::kLogFile | quen::kLogDebugger);
    const std::string big(5000, 'x');
    quen::LogPrintf(log, 1, "%s", big.c_str());
    quen::LogPrintf(log, 1, "%08f", 1e300);
    ASSERT_EQ(debug.lines.size(), 2u);
    // The 5000 characters are cut to kLogTextMax, and the debugger sink adds one line feed.
    EXPECT_EQ(debug.lines[0].size(), quen::kLogTextMax + 1);
    EXPECT_GT(debug.lines[1].size(), 300u);
    const std::string text = axtest::readFile(name);
    // Each file line is capped at kLogFileLineMax, and both lines reach the cap.
    EXPECT_EQ(text.size(), 2 * quen::kLogFileLineMax);
}

TEST_F(LogTest, ServerSinkTakesLevelsTwoAndThreeOnly) {
    struct Sink : quen::ILogServerSink {
        std::vector<std::pair<uint32_t, std::string>> got;
        void Trace(uint32_t filter, const char*, int, const char* text) override { got.emplace_back(filter, text); }
    } sink;
    quen::CLog log;
    log.SetServerSink(&sink);
    log.SetLevel(3);
    log.SetFlags(quen::kLogServer | quen::kLogDebugger);
    quen::LogPrintf(log, 1, "one");
    quen::LogPrintf(log, 2, "two");
    quen::LogPrintf(log, 3, "three");
    // Level 1 reaches no sink; level 2 arrives with filter 0x400 and level 3 with 0x100.
    EXPECT_EQ(sink.got, (std::vector<std::pair<uint32_t, std::string>>{{0x400, "two"}, {0x100, "three"}}));
    EXPECT_TRUE(debug.lines.empty()); // the server sink is the only one while on
}

TEST_F(LogTest, SinksCanBeSwitchedWhileOtherThreadsWrite) {
    const std::string name = path("busy.log");
    quen::CLog log;
    log.SetFileName(name, true);
    log.SetLevel(10);
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            quen::LogPrintf(log, 2, "line %d\n", i);
    });
    // The file sink is flipped on and off 200 times while the writer runs; passing means neither
    // thread crashed nor hung.
    for (int i = 0; i < 200; ++i)
        log.SetFlags(i % 2 ? quen::kLogFile : 0);
    writer.join();
    log.SetFlags(0);
    SUCCEED();
}

TEST_F(LogTest, HotKeysNeedAltAndTheKeyRelease) {
    quen::CLog log;
    quen::HotKeyState state;
    const intptr_t altRelease = quen::kKeyAltDown | quen::kKeyWasDown;
    // Each of these three calls misses one condition: the release without Alt, a code other than
    // HC_ACTION, and a key other than F11. The flags stay at 1.
    quen::HandleLogHotKey(log, state, quen::HC_ACTION, quen::VK_F11, quen::kKeyWasDown);
    quen::HandleLogHotKey(log, state, 1, quen::VK_F11, altRelease);
    quen::HandleLogHotKey(log, state, quen::HC_ACTION, 0x41, altRelease);
    EXPECT_EQ(log.GetFlags(), 1);
    // Only F11 released with Alt held switches the log to the console and records the hot key as
    // on.
    quen::HandleLogHotKey(log, state, quen::HC_ACTION, quen::VK_F11, altRelease);
    EXPECT_EQ(log.GetFlags(), quen::kLogConsole);
    EXPECT_TRUE(log.ConsoleAllocated());
    EXPECT_EQ(state.consoleHotKeyOn.load(), 1);
}

} // namespace
