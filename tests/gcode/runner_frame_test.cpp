// The runner object without its thread: run commands, the state table,
// errors and their texts, the host's stored values.
#include "RunClock.h"
#include "RunErrors.h"
#include "Runner.h"
#include "ProgramFileWriter.h"
#include "TempDirs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using kadrun::Runner;

// A runner without its thread on the recording device (platform 2).
class RunnerFrame : public axtest::TempDirsTest {
protected:
    std::unique_ptr<Runner> makeRunner() {
        std::filesystem::create_directories(dirs.data() / "SysConfig");
        // Unlike the program tests, this runner keeps bindDevices and testPlatform at their
        // defaults.
        std::ofstream(dirs.data() / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
        Runner::Options o;
        o.startThread = false;
        o.testDeviceFile = KRX_STUB_DIR "/libkrx_stub_device.so";
        return std::make_unique<Runner>(o);
    }
    std::unique_ptr<Runner> owned = makeRunner();
    // owned is declared first, so it is built before this reference is bound to it.
    Runner& runner = *owned;

    std::string programPath() const { return (dirs.data() / "g_code.bin").string(); }
    // One active task that ends at once.
    void makeProgramFile() {
        axtest::ProgramFileWriter w;
        w.add(axtest::ProgramKind::Task, 1, {axtest::BlockBuilder(1).m(513)});
        // A failing ASSERT here returns only from the helper, so the test goes on without the
        // file.
        ASSERT_TRUE(w.write(programPath()));
    }
};

TEST_F(RunnerFrame, StartsIdleWithDefaults) {
    EXPECT_EQ(runner.GetRunSts(), 0);
    EXPECT_EQ(runner.GetLastError(), 0);
    // An idle runner reports 100 for feed and spindle override and a progress of 1.0.
    EXPECT_EQ(runner.GetFeedRate(), 100.0);
    EXPECT_EQ(runner.GetSpindRate(), 100.0);
    EXPECT_EQ(runner.GetUserToolOfs(), 0.0);
    EXPECT_EQ(runner.GetRunProgress(), 1.0);
    char path[kadrun::kMaxPathBytes];
    // GetRunFilePath returns the buffer it was given, the default path being g_code.bin in the
    // data directory, and it returns null when the buffer is null.
    EXPECT_EQ(runner.GetRunFilePath(path), path);
    EXPECT_EQ(std::string(path), programPath());
    EXPECT_EQ(runner.GetRunFilePath(nullptr), nullptr);
}

TEST_F(RunnerFrame, StartWithoutFileStaysIdle) {
    // SetRunSts returns 1 even when the start fails; the failure shows only in the status and in
    // -1010.
    EXPECT_EQ(runner.SetRunSts(1, 0), 1);
    EXPECT_EQ(runner.GetRunSts(), 0);
    EXPECT_EQ(runner.GetLastError(), -1010);
}

TEST_F(RunnerFrame, SingleBlockWithoutFileRunsOnePass) {
    // Single block (command 3) reaches running even with no file, keeps -1010, and goes back to
    // idle after one pass.
    EXPECT_EQ(runner.SetRunSts(3, 0), 1);
    EXPECT_EQ(runner.GetRunSts(), 1);
    EXPECT_EQ(runner.RunCommand(), 3u);
    EXPECT_EQ(runner.GetLastError(), -1010);
    runner.ExecutorPass();
    EXPECT_EQ(runner.GetRunSts(), 0);
    EXPECT_EQ(runner.GetLastError(), -1010);
}

TEST_F(RunnerFrame, UnknownCommandChangesNothing) {
    runner.SetLastError_(-1110);
    const uint32_t before = runner.StatusWord();
    // Command 5 is not one of the known commands, so the status word and the error stay as they
    // were.
    EXPECT_EQ(runner.SetRunSts(5, 0), 1);
    EXPECT_EQ(runner.StatusWord(), before);
    EXPECT_EQ(runner.GetLastError(), -1110);
}

TEST_F(RunnerFrame, StartFromIdleLoadsAndRunsToTheEnd) {
    makeProgramFile();
    runner.SetEnableM30(1);
    runner.SetStatusBits(kadrun::status::kEndedByM30 | kadrun::status::kResumed, true);
    // The second argument is kept as the block-search line. The start clears the M30-ended and
    // resumed bits and opens the file, and one pass runs the M513 block to the end and closes it.
    EXPECT_EQ(runner.SetRunSts(1, 30), 1);
    EXPECT_EQ(runner.GetRunSts(), 1);
    EXPECT_EQ(runner.RunCommand(), 1u);
    EXPECT_EQ(runner.BlockSearchLine(), 30);
    EXPECT_GE(runner.ProgramFd(), 0);
    EXPECT_FALSE(runner.HasStatusBits(kadrun::status::kEndedByM30));
    EXPECT_FALSE(runner.HasStatusBits(kadrun::status::kResumed));
    EXPECT_EQ(runner.GetLastError(), 0);
    runner.ExecutorPass();
    EXPECT_EQ(runner.GetRunSts(), 0);
    EXPECT_EQ(runner.ProgramFd(), -1);
    EXPECT_EQ(runner.GetEnableM30(), 1);
}

TEST_F(RunnerFrame, ProgramPathMustBeARegularFile) {
    // The path exists but is not a regular file, so it is refused with -1010, the same code as a
    // missing file.
    ASSERT_EQ(::mkfifo(programPath().c_str(), 0600), 0);
    runner.SetRunSts(1, 0);  // would hang on a FIFO with a blocking open
    EXPECT_EQ(runner.GetRunSts(), 0);
    EXPECT_EQ(runner.GetLastError(), -1010);
}

// The state table over commands from each state; a halted run is made by an
// error raised while running.
TEST_F(RunnerFrame, StateTable) {
    makeProgramFile();
    struct Case {
        uint32_t fromState;
        int command;
        uint32_t state, runCommand;
    };
    // Each row reads: from state, command, state after, recorded command. Stop (0) and single
    // block (3) on a running program only record the command, and the state stays 1 until a pass
    // acts on it. From halted, start or single block runs again and stop goes to idle.
    const Case cases[] = {
        {0, 2, 0, 2}, {0, 0, 0, 0},
        {1, 1, 1, 1}, {1, 2, 1, 2}, {1, 0, 1, 0}, {1, 3, 1, 3},
        {2, 1, 1, 1}, {2, 2, 2, 2}, {2, 0, 0, 0}, {2, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.fromState << " command " << c.command);
        // Each row starts from idle, a start makes it running, and a run error on top of that
        // makes it halted.
        runner.SetRunSts(0, 0);
        if (c.fromState >= 1)
            runner.SetRunSts(1, 0);
        if (c.fromState == 2)
            runner.SetRunError(-1110);
        ASSERT_EQ(runner.RunState(), c.fromState);
        // Both step bits are set before the command so that command 3 can be seen clearing them.
        runner.SetStatusBits(kadrun::status::kStepBlockDone | kadrun::status::kStepComplete, true);
        runner.SetRunSts(c.command, 0);
        EXPECT_EQ(runner.RunState(), c.state);
        EXPECT_EQ(runner.RunCommand(), c.runCommand);
        if (c.command == 3) {
            EXPECT_FALSE(runner.HasStatusBits(kadrun::status::kStepBlockDone));
            EXPECT_FALSE(runner.HasStatusBits(kadrun::status::kStepComplete));
        }
        if (c.fromState == 2 && c.command == 1) {
            EXPECT_TRUE(runner.HasStatusBits(kadrun::status::kResumed));
        }
    }
}

TEST_F(RunnerFrame, ErrorsHaltARunningProgram) {
    makeProgramFile();
    // An error set while running halts the run with status 2, and a start from there resumes and
    // clears the error.
    runner.SetRunSts(1, 0);
    runner.SetLastError_(-1110);
    EXPECT_EQ(runner.GetRunSts(), 2);
    EXPECT_EQ(runner.GetLastError(), -1110);

    runner.SetRunSts(1, 0);  // resumes and clears the error
    EXPECT_EQ(runner.GetRunSts(), 1);
    EXPECT_EQ(runner.GetLastError(), 0);
    runner.SetLastError_(0);
    EXPECT_EQ(runner.GetRunSts(), 2);

    runner.SetRunSts(0, 0);
    // The same error on an idle runner leaves it idle.
    runner.SetLastError_(-1020);  // idle stays idle
    EXPECT_EQ(runner.GetRunSts(), 0);
}

TEST_F(RunnerFrame, StopWhileIdleClearsTheUserToolOffset) {
    runner.SetUserToolOfs(0.5);
    // A stop given while idle resets the user tool offset to 0.
    runner.SetRunSts(0, 0);
    EXPECT_EQ(runner.GetUserToolOfs(), 0.0);
}

TEST_F(RunnerFrame, HostValues) {
    // A nonzero M01 value is stored as 1. SetEnableM30(2) returns 0, and the M30 setting then
    // reads 0.
    EXPECT_EQ(runner.SetEnableM01(3), 32);
    EXPECT_EQ(runner.GetEnableM01(), 1);
    EXPECT_EQ(runner.SetEnableM30(1), 64);
    EXPECT_EQ(runner.SetEnableM30(2), 0);
    EXPECT_EQ(runner.GetEnableM30(), 0);
    runner.SetFeedRate(50.0);
    EXPECT_EQ(runner.GetFeedRate(), 50.0);
    runner.SetSpindRate(12.5);
    EXPECT_EQ(runner.GetSpindRate(), 12.5);
    runner.SetUserToolOfs(0.1);
    // 0.1 reads back as the float nearest 0.1 widened to double, so the offset is kept as a float.
    EXPECT_EQ(runner.GetUserToolOfs(), 0.10000000149011612);
    EXPECT_EQ(runner.SetOrigin(5), 5);
    EXPECT_EQ(runner.EnableSpindle(1), 1);
    EXPECT_EQ(runner.IsExitByM30(), 0);
    EXPECT_EQ(runner.GetFeedSpeed(), 0.0);
    EXPECT_EQ(runner.GetSpinSpeed(), 0.0);
    // An out-of-range variable number reads 0, and a negative one refuses the write with 0.
    EXPECT_EQ(runner.GetVar_i(0x12345), 0);
    EXPECT_EQ(runner.SetVar_f(-1, 1.0f), 0);
}

TEST_F(RunnerFrame, RunStatusRecord) {
    runner.SetLastError_(-1250);
    EXPECT_EQ(runner.GetRunStsEx(nullptr), 0);
    kadrun::RunStatusEx s;
    // Filling with 0x5A first proves that every checked field is written. With no program loaded
    // they are all 0, and LastError carries -1250.
    std::memset(&s, 0x5A, sizeof s);
    EXPECT_EQ(runner.GetRunStsEx(&s), 0);
    EXPECT_EQ(s.MainLine, 0);
    EXPECT_EQ(s.ProgramNumber, 0);
    EXPECT_EQ(s.ProgramKind, 0);
    EXPECT_EQ(s.Line, 0);
    EXPECT_EQ(s.LastError, -1250);
}

TEST_F(RunnerFrame, ProgramPathLimit) {
    // 4095 characters are accepted. 4096 characters and null are refused with 0, and the path
    // accepted earlier is kept.
    const std::string taken(4095, 'a');
    EXPECT_EQ(runner.SetRunFilePath(taken.c_str()), 1);
    EXPECT_EQ(runner.SetRunFilePath(std::string(4096, 'b').c_str()), 0);
    EXPECT_EQ(runner.SetRunFilePath(nullptr), 0);
    std::string out(kadrun::kMaxPathBytes, '\0');
    runner.GetRunFilePath(out.data());
    EXPECT_EQ(std::string(out.c_str()), taken);
}

TEST_F(RunnerFrame, RunOptionsRoundTrip) {
    kadrun::RunOptions in{};
    // All 131 values must come back byte for byte; a null output gives 0.
    for (int i = 0; i < 131; ++i)
        in.Value[i] = i;
    EXPECT_EQ(runner.SetRunOpts(in), 1);
    kadrun::RunOptions out{};
    EXPECT_EQ(runner.GetRunOpts(&out), 1);
    EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
    EXPECT_EQ(runner.GetRunOpts(nullptr), 0);
}

TEST(RunErrors, TextsAndCuts) {
    char buf[256];
    std::memset(buf, 'z', sizeof buf);
    // The text is cut to size - 1 characters plus a NUL, so size 5 gives "file" and buf[5] stays
    // untouched. Size 1 gives "".
    EXPECT_STREQ(kadrun::RunErrorText(-1010, buf, 5), "file");
    EXPECT_EQ(buf[5], 'z');
    EXPECT_STREQ(kadrun::RunErrorText(-100005, buf, 64), "unknown error!");
    EXPECT_STREQ(kadrun::RunErrorText(0, buf, 1), "");
    std::memset(buf, 'z', sizeof buf);
    // A size of 0 or less writes nothing, a null buffer returns null, and a code with no row gives
    // "unknown error!".
    kadrun::RunErrorText(-1220, buf, 0);
    kadrun::RunErrorText(-1220, buf, -3);
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(kadrun::RunErrorText(-1220, nullptr, 16), nullptr);
    EXPECT_STREQ(kadrun::RunErrorText(-1250, buf, 256), "Communication fail with spindle controller!");
    EXPECT_STREQ(kadrun::RunErrorText(-1220, buf, 256), "Some parameter is missed with with G02/G03 instruction!");
    EXPECT_STREQ(kadrun::RunErrorText(12345, buf, 256), "unknown error!");
}

TEST(RunErrors, EveryCodeHasItsText) {
    int count = 0;
    const kadrun::ErrorTextRow* rows = kadrun::ErrorTextTable(&count);
    // The table has 33 rows; each code must come back through RunErrorText with its own row's text
    // and never with the fallback.
    ASSERT_EQ(count, 33);
    char buf[256];
    for (int i = 0; i < count; ++i) {
        EXPECT_STREQ(kadrun::RunErrorText(rows[i].Code, buf, sizeof buf), rows[i].Text);
        EXPECT_STRNE(rows[i].Text, "unknown error!");
    }
    EXPECT_STREQ(kadrun::ErrorText(-1010), "file open fail!");
    EXPECT_STREQ(kadrun::ErrorText(-100010), "invalid axis no.!");
}

TEST_F(RunnerFrame, DebugLogAppendsOwnerOnly) {
    // The second argument changes how an entry is laid out: "two" ends the file with two spaces
    // before it. A null text returns -1.
    EXPECT_EQ(kadrun::DebugLogWrite("one", 0), 0);
    EXPECT_EQ(kadrun::DebugLogWrite("two", 1), 0);
    EXPECT_EQ(kadrun::DebugLogWrite(nullptr, 0), -1);
    const auto log = dirs.data() / "log" / "runner.log";
    const std::string text = axtest::readFile(log);
    ASSERT_GE(text.size(), 3u + 14u + 3u);
    EXPECT_EQ(text.substr(0, 3), "one");
    EXPECT_EQ(text.substr(text.size() - 5), "  two");
    EXPECT_EQ(text[5], ':');
    struct stat st {};
    ASSERT_EQ(::stat(log.c_str(), &st), 0);
    // The log is created owner-only, 0600 inside a 0700 directory.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(log.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RunnerFrame, DebugLogRefusesALink) {
    std::filesystem::create_directories(dirs.data() / "log");
    const auto target = dirs.root() / "elsewhere";
    // A symbolic link at the log path is refused with -1, and the file it points to is never
    // created.
    std::filesystem::create_symlink(target, dirs.data() / "log" / "runner.log");
    EXPECT_EQ(kadrun::DebugLogWrite("x", 0), -1);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(RunClock, VirtualClockWraps) {
    kadrun::testclock::UseVirtual(0xFFFFFFF0u);
    EXPECT_EQ(kadrun::NowMs(), 0xFFFFFFF0u);
    // The deadline wraps past zero to 0x10. ReachedMs still reports it as not reached before the
    // step and as reached after it, and SleepMs(0) returns under the virtual clock.
    const uint32_t deadline = kadrun::NowMs() + 0x20;
    EXPECT_FALSE(kadrun::ReachedMs(kadrun::NowMs(), deadline));
    kadrun::testclock::Advance(0x20);
    EXPECT_EQ(kadrun::NowMs(), 0x10u);
    EXPECT_TRUE(kadrun::ReachedMs(kadrun::NowMs(), deadline));
    kadrun::SleepMs(0);
    kadrun::testclock::UseReal();
    EXPECT_FALSE(kadrun::testclock::IsVirtual());
}

// With its thread, a start is served at once and the run ends by itself.
TEST_F(RunnerFrame, ExecutorThreadEndsARunWithoutContexts) {
    makeProgramFile();
    Runner::Options o;
    o.testDeviceFile = KRX_STUB_DIR "/libkrx_stub_device.so";
    // Default options start the executor thread, which serves the start and ends the run with no
    // pass driven by the test.
    Runner threaded(o);
    EXPECT_TRUE(threaded.ExecutorAlive());
    threaded.SetRunSts(1, 0);
    // The loop polls every millisecond and gives up after about 20 seconds.
    for (int i = 0; i < 20000 && threaded.GetRunSts() != 0; ++i)
        ::usleep(1000);
    EXPECT_EQ(threaded.GetRunSts(), 0);
    EXPECT_GE(threaded.PassCount(), 1u);
    // After StopExecutor the thread is no longer alive.
    threaded.StopExecutor();
    EXPECT_FALSE(threaded.ExecutorAlive());
}

} // namespace
