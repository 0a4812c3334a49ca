// The executor on programs from the test-side writer: contexts, passes,
// run control, single block, block search, and the flow-control and call
// instructions, on the recording device (platform 2) with the simulated PCI SDK.
#include "ExecContext.h"
#include "AxisMoves.h"
#include "Executor.h"
#include "Geometry.h"
#include "Planner.h"
#include "ProgramFileWriter.h"
#include "Runner.h"
#include "TempDirs.h"
#include "RunClock.h"
#include "BoardDriver.h"
#include "SimBoardTest.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using axtest::BlockBuilder;
using axtest::ProgramBuilder;
using axtest::ProgramFileWriter;
using axtest::ProgramKind;
using kadrun::Runner;

using Blocks = std::vector<BlockBuilder>;

// Builds an M522 block whose '#' word names a variable and whose text is the value; the tests read
// that variable back through var or Watch and see the text's value once the block has run.
BlockBuilder assign(uint32_t line, int var, const char* text) {
    return BlockBuilder(line).m(522).integer('#', var).text(text);
}
// Same M522 shape with a 'Y' word; SingleBlock and the block-search test show the channel's
// digital output set once the block runs live.
BlockBuilder output(uint32_t line, int channel, const char* text) {
    return BlockBuilder(line).m(522).integer('Y', channel).text(text);
}
// A task made of this M513 block alone ends the run with status 0 and no error, as
// NoActiveTaskAndEndlessTask checks.
BlockBuilder endTask(uint32_t line) { return BlockBuilder(line).m(513); }

// Each test gets its own temp directories, a Sys_Task.ini with PLATFORM=2, the recording library
// loaded and reset, and a runner over 12 servos; tests that need another servo count call make
// again.
class ExecutorTest : public axtest::TempDirsTest {
protected:
    ExecutorTest() {
        fs::create_directories(dirs.data() / "SysConfig");
        // Written before make() builds the runner; LinearMoveOnTheRecordingDevice rewrites the
        // same file and then calls make(4) for its own settings.
        std::ofstream(dirs.data() / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
        // The fixture keeps its own handle so the helpers below can look up the library's journal
        // and control functions by name with dlsym.
        stub = ::dlopen(KRX_STUB_DIR "/libkrx_stub_device.so", RTLD_NOW);
        // Clears whatever an earlier test left in the library, so journal counts in this test
        // start from nothing.
        reinterpret_cast<void (*)()>(::dlsym(stub, "stubReset"))();
        // Twelve servos: TwoTasksAlternate expects exactly twelve SxStop calls on stop, the last
        // on axis 11.
        make(12);
    }
    // A runner on a recording device with that many servos.
    void make(int servos) {
        // The old runner is destroyed first, before the servo count changes and a new runner is
        // built on the same library.
        runner.reset();
        // Set before the Runner is constructed; ModalAndSettingCodes relies on the count when it
        // expects -100010 for a servo word on axis 40.
        reinterpret_cast<void (*)(int)>(::dlsym(stub, "stubSetServoCount"))(servos);
        Runner::Options o;
        // No executor thread: every test drives the executor itself, one ExecutorPass call per
        // pass, so pass counts are exact.
        o.startThread = false;
        // Devices are not bound by the constructor; the binding is done by hand just below, slot 0
        // to the PCI SDK.
        o.bindDevices = false;
        o.testDeviceFile = KRX_STUB_DIR "/libkrx_stub_device.so";
        runner = std::make_unique<Runner>(o);
        runner->Binding().BindFileForTest(0, AXIORA_OUT_DIR "/libPmxSDK.so");
        // GnDeviceLoad writes the number of boards it found into the boards field.
        runner->Binding().Pci().GnDeviceLoad(0, &boards);
    }
    ~ExecutorTest() override {
        // The runner goes first, while the library the fixture opened is still mapped.
        runner.reset();
        ::dlclose(stub);
    }
    // Ends what runs, then starts the program from idle.
    int start(const ProgramFileWriter& w, int command = 1, int line = 0) {
        // A stop request; if the status is not yet idle, one more pass completes the stop, as
        // TwoTasksAlternate shows a stop taking a single pass.
        runner->SetRunSts(0, 0);
        if (runner->GetRunSts() != 0)
            runner->ExecutorPass();
        // The program is always written to g_code.bin in the data directory; no test hands the
        // runner a path, so this is the file the start command loads.
        EXPECT_TRUE(w.write((dirs.data() / "g_code.bin").string()));
        // Command 1 runs, 3 is the single-block start used in SingleBlock; a nonzero line starts a
        // block search that runs up to that line, as in start(w, 1, 50).
        runner->SetRunSts(command, line);
        // The error left by the start itself; callers assert it is 0 before passing.
        return runner->GetLastError();
    }
    // Passes until the run is no longer running, at most max.
    int runPasses(int max = 10000) {
        // Returns the passes made, so a result equal to max means the run was still going, as
        // NoActiveTaskAndEndlessTask checks with runPasses(100) returning 100.
        int n = 0;
        while (runner->GetRunSts() == 1 && n < max) {
            runner->ExecutorPass();
            ++n;
        }
        return n;
    }
    int var(int n) { return runner->GetVar_i(n); }
    std::vector<std::string> stubCalls(const std::string& prefix) {
        // The journal call is made twice: first with a null buffer to learn the text's length,
        // then with a buffer one byte longer for the terminator.
        auto get = reinterpret_cast<int (*)(char*, int)>(::dlsym(stub, "stubJournal"));
        std::string text(static_cast<size_t>(get(nullptr, 0)) + 1, '\0');
        get(text.data(), static_cast<int>(text.size()));
        std::vector<std::string> out;
        std::istringstream in(text);
        // Keeps only lines that begin with the prefix (rfind at position 0 is a starts-with test);
        // an empty prefix keeps every line, which is what stubAll relies on.
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }

    template <typename F>
    F* fn(const char* name) {
        return reinterpret_cast<F*>(::dlsym(stub, name));
    }
    void stubReset() { fn<void()>("stubReset")(); }
    // Tests pass axis -1 before runs, and a single axis when one axis must look busy or finished
    // while others do not.
    void done(int axis, int d) { fn<void(int, int)>("stubSetDone")(axis, d); }
    // The second argument of the library call is always 0 here; only the axis and the value vary.
    void position(int axis, double v) { fn<void(int, int, double)>("stubSetPosition")(axis, 0, v); }
    std::vector<std::string> stubAll() { return stubCalls(""); }

    void* stub = nullptr;
    // Filled in by GnDeviceLoad in make.
    int boards = 0;
    std::unique_ptr<Runner> runner;
};

// Globals are cleared at every load and read only with a context: keep one.
struct Watch {
    Runner& r;
    kadrun::ExecContext idle;
    // Borrows the idle context only when the runner has none, reads the variable, then puts back
    // exactly what was there before, null included, so the executor's own choice of context is
    // left as it was.
    int operator()(int n) {
        kadrun::ExecContext* saved = r.CurrentContext();
        if (!saved)
            r.SetCurrentContext(&idle);
        const int v = r.GetVar_i(n);
        r.SetCurrentContext(saved);
        return v;
    }
};

// Two tasks loop forever, each adding one to its own variable; after every pass the two counts
// differ by at most one, so passes alternate between tasks, and 50 passes leave 25 in each.
TEST_F(ExecutorTest, TwoTasksAlternate) {
    ProgramFileWriter w;
    w.program(ProgramKind::Task, 1, {"MARK top", "#2000=#2000+1", "JUMP top"});
    w.program(ProgramKind::Task, 2, {"MARK top", "#2001=#2001+1", "JUMP top"});
    ASSERT_EQ(start(w), 0);
    Watch watch{*runner, {}};
    for (int pass = 0; pass < 50; ++pass) {
        runner->ExecutorPass();
        ASSERT_LE(std::abs(watch(2000) - watch(2001)), 1);
    }
    EXPECT_EQ(watch(2000), 25);
    EXPECT_EQ(runner->GetRunSts(), 1);
    // Counted before the stop so the check below sees only the stops the stop command itself
    // issued.
    const size_t stops = stubCalls("SxStop(").size();
    runner->SetRunSts(0, 0);
    runner->ExecutorPass();
    EXPECT_EQ(runner->GetRunSts(), 0);
    // Every device axis stops, not only 0 to 7.
    EXPECT_EQ(stubCalls("SxStop(").size() - stops, 12u);
    EXPECT_EQ(stubCalls("SxStop(").back(), "SxStop(11)");
}

TEST_F(ExecutorTest, NoActiveTaskAndEndlessTask) {
    ProgramFileWriter w;
    // Both tasks go in with the last argument false; a single pass then ends the run with status 0
    // and no error.
    w.add(ProgramKind::Task, 1, {endTask(1)}, false);
    w.add(ProgramKind::Task, 2, {endTask(1)}, false);
    ASSERT_EQ(start(w), 0);
    runner->ExecutorPass();
    EXPECT_EQ(runner->GetRunSts(), 0);
    EXPECT_EQ(runner->GetLastError(), 0);

    ProgramFileWriter endless;
    // A lone G4 with no words: the run is still going after 100 passes and only a stop ends it.
    endless.add(ProgramKind::Task, 1, {BlockBuilder(1).g(4)});
    ASSERT_EQ(start(endless), 0);
    EXPECT_EQ(runPasses(100), 100);
    EXPECT_EQ(runner->GetRunSts(), 1);
    runner->SetRunSts(0, 0);
    runPasses();
    EXPECT_EQ(runner->GetRunSts(), 0);
}

TEST_F(ExecutorTest, ForLoopsAndWhile) {
    struct Case {
        int s, e, d;
        std::vector<int> values;
    } cases[] = {{1, 3, 1, {1, 2, 3}}, {3, 1, -1, {3, 2, 1}}, {5, 3, 1, {}}};
    for (const Case& c : cases) {
        ProgramFileWriter w;
        w.program(ProgramKind::Task, 1, ProgramBuilder().For(1, 30, c.s, c.e, c.d).text("#2000=#2000*10+#30").text("NEXT")
                                            .text("#2001=#2000").text("M513"));
        ASSERT_EQ(start(w), 0);
        Watch watch{*runner, {}};
        int expected = 0;
        for (int v : c.values)
            expected = expected * 10 + v;
        int seen = 0;
        // #2001 is only read while the run is still on, so the last value seen is the one copied
        // before M513 ends the run.
        while (runner->GetRunSts() == 1) {
            runner->ExecutorPass();
            if (runner->GetRunSts() == 1)
                seen = watch(2001);
        }
        EXPECT_EQ(seen, expected) << c.s << " " << c.e;
    }
    ProgramFileWriter w;
    // #2000 counts from 0 up to 10, the first value where the WHILE test fails; the copy after
    // ENDWHILE must be 10.
    w.program(ProgramKind::Task, 1, {"WHILE #2000<10", "#2000=#2000+1", "ENDWHILE", "#2001=#2000", "M02"});
    ASSERT_EQ(start(w), 0);
    runPasses();
    EXPECT_EQ(var(2001), 10);
}

TEST_F(ExecutorTest, IfElifElse) {
    struct Case {
        const char* ifText;
        const char* elifText;
        int expected;
    } cases[] = {{"-1", "0", 3}, {"0.5", "1", 1}, {"1", "1", 1}, {"0", "1", 2}};
    for (const Case& c : cases) {
        ProgramFileWriter w;
        w.program(ProgramKind::Task, 1, ProgramBuilder().If(1, c.ifText).text("#2000=1").Elif(3, c.elifText).text("#2000=2")
                                            .text("ELSE").text("#2000=3").text("ENDIF").text("M02"));
        ASSERT_EQ(start(w), 0);
        runPasses();
        EXPECT_EQ(var(2000), c.expected) << c.ifText;
        EXPECT_EQ(runner->GetLastError(), 0);
    }
    // If false without Elif or Else (next target 0): straight to the end target.
    ProgramFileWriter w;
    w.program(ProgramKind::Task, 1, {"IF 0", "#2000=1", "ENDIF", "M02"});
    ASSERT_EQ(start(w), 0);
    runPasses();
    EXPECT_EQ(var(2000), 0);
    // Nested: the inner Endif closes only its own If.
    ProgramFileWriter nested;
    nested.program(ProgramKind::Task, 1,
                   {"IF 1", "IF 0", "#2000=1", "ELSE", "#2000=2", "ENDIF", "#2001=5", "ELSE", "#2001=6", "ENDIF", "M02"});
    ASSERT_EQ(start(nested), 0);
    runPasses();
    EXPECT_EQ(var(2000), 2);
    EXPECT_EQ(var(2001), 5);
    EXPECT_EQ(runner->GetLastError(), 0);
}

// Goto jumps to the last label of that number in its own program; a label
// nobody defines lets the program go on.
TEST_F(ExecutorTest, GotoTakesTheLastLabelOfItsProgram) {
    ProgramFileWriter w;
    w.program(ProgramKind::Task, 1,
              {"GOTO 9", "#2002=1", "GOTO 5", "LABEL 5", "#2000=1", "LABEL 5", "#2001=1", "M98 P2", "M02"});
    w.program(ProgramKind::SubProgram, 2, {"GOTO 5", "#2003=1", "M99", "LABEL 5", "#2004=1", "M99"});
    ASSERT_EQ(start(w), 0);
    runPasses();
    EXPECT_EQ(runner->GetLastError(), 0);
    EXPECT_EQ(var(2002), 1);
    EXPECT_EQ(var(2000), 0);
    EXPECT_EQ(var(2001), 1);
    EXPECT_EQ(var(2003), 0);
    EXPECT_EQ(var(2004), 1);
}

// The stray ENDIF in program 7 halts the run with status 2 at N20, reported as both the line and
// the main line, and a restart clears the error to 0 only to reach the same block and the same
// error again.
TEST_F(ExecutorTest, ErrorsHaltAndRetry) {
    ProgramFileWriter w;
    w.program(ProgramKind::Task, 7, {"N10 #2000=1", "N20 ENDIF", "N30 M513"});
    ASSERT_EQ(start(w), 0);
    runPasses();
    EXPECT_EQ(runner->GetRunSts(), 2);
    kadrun::RunStatusEx s{};
    runner->GetRunStsEx(&s);
    EXPECT_EQ(s.LastError, -1130);
    EXPECT_EQ(s.Line, 20);
    EXPECT_EQ(s.MainLine, 20);
    EXPECT_EQ(s.ProgramNumber, 7);
    runner->SetRunSts(1, 0);
    EXPECT_EQ(runner->GetLastError(), 0);
    runPasses();
    EXPECT_EQ(runner->GetLastError(), -1130);

    ProgramFileWriter ret;
    // An M99 in a task, where no call was made, fails on the very first pass with -1200 and leaves
    // one context.
    ret.add(ProgramKind::Task, 1, {BlockBuilder(1).m(99)});
    ret.add(ProgramKind::Task, 2, {BlockBuilder(1).g(4)});
    ASSERT_EQ(start(ret), 0);
    runner->ExecutorPass();
    EXPECT_EQ(runner->GetLastError(), -1200);
    EXPECT_EQ(runner->Contexts().size(), 1u);
}

TEST_F(ExecutorTest, CallsAndReturns) {
    ProgramFileWriter w;
    // P9999 names no program and the run goes on; the F word sets the feed to 50 before the
    // sub-program call, and the sub-program's F75 is still the feed after it returns.
    w.program(ProgramKind::Task, 1, {"M98 P9999", "F50. E7.", "M98 P4", "G65 P10 A1.5 B2 L3", "M02", "M513"});
    w.program(ProgramKind::SubProgram, 4, {"#2000=#2000+1", "#2001=#9", "F75.", "M99"});
    // The macro's #1 gets A (1.5, so #2003 is 15) and #2 gets B (2); #2002 ends at 1 with L3 in
    // the calling block.
    w.program(ProgramKind::Macro, 10, {"#2002=#2002+1", "#2003=#1*10", "#2004=#2", "M99"});
    ASSERT_EQ(start(w), 0);
    runPasses();
    EXPECT_EQ(runner->GetRunSts(), 2);  // halted at M02
    EXPECT_EQ(var(2000), 1);
    EXPECT_EQ(var(2002), 1);
    EXPECT_EQ(var(2003), 15);
    EXPECT_EQ(var(2004), 2);
    EXPECT_EQ(runner->GetFeedSpeed(), 75.0);
    // E and D start at 0 in the sub-program: its locals too.
    EXPECT_EQ(var(2001), 0);
}

TEST_F(ExecutorTest, MacroMissingAndNesting) {
    ProgramFileWriter w;
    // P77 names no program: the call is passed over, the next block still sets #2000, and only one
    // context remains.
    w.add(ProgramKind::Task, 1, {BlockBuilder(1).g(65).integer('P', 77).real('A', 1), assign(2, 2000, "5"), BlockBuilder(3).m(2)});
    ASSERT_EQ(start(w), 0);
    runPasses();
    EXPECT_EQ(var(2000), 5);
    EXPECT_EQ(runner->Contexts().size(), 1u);

    ProgramFileWriter self;
    self.add(ProgramKind::Task, 1, {BlockBuilder(1).m(98).integer('P', 1), endTask(2)});
    // Sub-program 1 calls itself without end; the run stops with -1160 and the task's context plus
    // 1000 nested ones are still there.
    self.add(ProgramKind::SubProgram, 1, {BlockBuilder(1).m(98).integer('P', 1)});
    ASSERT_EQ(start(self), 0);
    runPasses(5000);
    EXPECT_EQ(runner->GetLastError(), -1160);
    EXPECT_EQ(runner->Contexts().size(), 1001u);
}

TEST_F(ExecutorTest, M30) {
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1, {BlockBuilder(1).m(30), assign(2, 2000, "1"), BlockBuilder(3).g(4)});
    // MCode program 30 consists of an M519 block; with M30 disabled the task runs on past M30,
    // sets #2000 and sits in the endless G4 until stopped.
    w.add(ProgramKind::MCode, 30, {BlockBuilder(1).m(519)});
    runner->SetEnableM30(0);
    ASSERT_EQ(start(w), 0);
    runPasses(10);
    EXPECT_EQ(var(2000), 1);
    runner->SetRunSts(0, 0);
    runPasses();

    runner->SetEnableM30(1);
    ASSERT_EQ(start(w), 0);
    int passes = 0;
    // With M30 enabled the flag stays 0 on every pass while running, the run ends with status 0
    // within ten passes, and the flag reads 1 afterwards; the next start puts it back to 0.
    while (runner->GetRunSts() == 1 && passes < 10) {
        EXPECT_EQ(runner->IsExitByM30(), 0);
        runner->ExecutorPass();
        ++passes;
    }
    EXPECT_EQ(runner->GetRunSts(), 0);
    EXPECT_EQ(runner->IsExitByM30(), 1);
    ASSERT_EQ(start(w), 0);
    EXPECT_EQ(runner->IsExitByM30(), 0);
}

TEST_F(ExecutorTest, SingleBlock) {
    auto& pci = runner->Binding().Pci();
    // Both output channels start at 0 and M01 is disabled before the run, so the first halt comes
    // from the single-block start.
    pci.DoPutOne(1, 0);
    pci.DoPutOne(2, 0);
    runner->SetEnableM01(0);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1, {output(1, 1, "1"), assign(2, 2000, "5"), BlockBuilder(3).m(1), output(4, 2, "1"), BlockBuilder(5).g(4)});
    EXPECT_TRUE(w.write((dirs.data() / "g_code.bin").string()));
    // Written and started directly with command 3, skipping start(), which would issue command 1.
    runner->SetRunSts(3, 0);
    runPasses();
    // The first single-block start halts with output 1 on and #2000 at 5 but output 2 still off;
    // the second start runs on through the block that sets output 2.
    EXPECT_EQ(runner->GetRunSts(), 2);
    EXPECT_TRUE(runner->Device().GetDigitalOutput(1));
    EXPECT_FALSE(runner->Device().GetDigitalOutput(2));
    EXPECT_EQ(var(2000), 5);
    runner->SetRunSts(3, 0);
    runPasses();
    EXPECT_EQ(runner->GetRunSts(), 2);
    EXPECT_TRUE(runner->Device().GetDigitalOutput(2));
    // Both channels are set back to 0 at the end.
    pci.DoPutOne(1, 0);
    pci.DoPutOne(2, 0);
}

TEST_F(ExecutorTest, BlockSearchWritesBackItsOutputs) {
    auto& pci = runner->Binding().Pci();
    pci.DoPutOne(1, 0);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1, {output(10, 1, "1"), output(50, 3, "1"), BlockBuilder(60).m(2)});
    ASSERT_EQ(start(w, 1, 50), 0);
    runner->ExecutorPass();  // line 10: into the image only
    int on = -1;
    pci.DoGetOne(1, &on);
    EXPECT_EQ(on, 0);
    runner->ExecutorPass();  // line 50 ends the search: the image goes out
    pci.DoGetOne(1, &on);
    EXPECT_EQ(on, 1);
    // Zero after the search target is reached: no search is pending any more.
    EXPECT_EQ(runner->BlockSearchLine(), 0);
    pci.DoGetOne(3, &on);
    EXPECT_EQ(on, 0);
    runner->ExecutorPass();  // line 50 runs live
    pci.DoGetOne(3, &on);
    EXPECT_EQ(on, 1);
    pci.DoPutOne(1, 0);
    pci.DoPutOne(3, 0);
}

TEST_F(ExecutorTest, OddCodes) {
    ProgramFileWriter w;
    // The G1005 block, with an MCode program 5 that sets #2000 to 3, leaves #2000 at 3, and the
    // M522 assign in the G150 block leaves #2001 at 0.
    w.add(ProgramKind::Task, 1, {BlockBuilder(1).g(1005), BlockBuilder(2).g(150).m(522).integer('#', 2001).text("9"), BlockBuilder(3).m(2)});
    w.add(ProgramKind::MCode, 5, {assign(1, 2000, "3"), BlockBuilder(2).m(519)});
    ASSERT_EQ(start(w), 0);
    runPasses();
    EXPECT_EQ(var(2000), 3);
    EXPECT_EQ(var(2001), 0);
}

TEST_F(ExecutorTest, TaskBeyondTheMapRows) {
    ProgramFileWriter w;
    // 61 tasks numbered 0 to 60, only the last added with the flag true; one pass leaves a single
    // context and variables 5000 to 5008 hold 0 to 8.
    for (int i = 0; i < 61; ++i)
        w.add(ProgramKind::Task, i, {BlockBuilder(1).g(4)}, i == 60);
    ASSERT_EQ(start(w), 0);
    runner->ExecutorPass();
    ASSERT_EQ(runner->Contexts().size(), 1u);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(var(5000 + k), k);
}

TEST_F(ExecutorTest, BadTargetsAndTexts) {
    ProgramFileWriter w;
    // An M522 block with a Q word instead of '#' or 'Y' halts with -1120.
    w.add(ProgramKind::Task, 1, {BlockBuilder(1).m(522).integer('Q', 1).text("1")});
    ASSERT_EQ(start(w), 0);
    runPasses();
    EXPECT_EQ(runner->GetLastError(), -1120);
    ProgramFileWriter jump;
    // An M507 whose 32-bit word points far past the program's end: the run neither errors nor
    // stops by itself.
    jump.add(ProgramKind::Task, 1, {BlockBuilder(1).m(507).u32(100000), BlockBuilder(2).m(510), BlockBuilder(3).m(500)});
    ASSERT_EQ(start(jump), 0);
    EXPECT_EQ(runPasses(100), 100);  // runs off its end and stays loaded
    runner->SetRunSts(0, 0);
    runPasses();
    ProgramFileWriter cut;
    cut.add(ProgramKind::Task, 1, {BlockBuilder(1).m(510), BlockBuilder(2).m(504), BlockBuilder(3).m(500), BlockBuilder(4).m(2)});
    ASSERT_EQ(start(cut), 0);
    runPasses(100);  // data cut at the block end: jumps where the words say, no crash
    runner->SetRunSts(0, 0);
    runPasses();
    EXPECT_EQ(runner->GetRunSts(), 0);
}

// Modal handlers act on the executing context; words they do not take go on.
TEST_F(ExecutorTest, ModalAndSettingCodes) {
    // The W02 row's nine values; G54 P2 loads them and the block's own X5 then replaces the first.
    std::ofstream(dirs.data() / "SysConfig" / "Sys_WCoord.ini") << "[WORK_COORD]\nW02=1,2,3,4,5,6,7,8,9\n";
    ProgramFileWriter w;
    // Sections are separated by M2 halts; each SetRunSts(1, 0) below resumes into the next
    // section, so the checks after it see only that section's effect on the same context.
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(1).g(54).integer('P', 2).real('X', 5).real('F', 33), BlockBuilder(2).m(2),
           BlockBuilder(3).g(54).integer('P', 81), BlockBuilder(4).m(2), BlockBuilder(5).g(54).integer('P', 0),
           BlockBuilder(6).m(2), BlockBuilder(7).g(18).g(91).g(94).g(97).g(59).integer('X', 3),
           BlockBuilder(8).g(101).real('Y', 250).g(102).real('Y', 12).g(103).real('Z', 7), BlockBuilder(9).m(2),
           BlockBuilder(10).g(110).integer('X', 1).integer('Y', 0), BlockBuilder(11).m(2),
           BlockBuilder(12).g(53).g(17).g(90).g(95).g(96), BlockBuilder(13).m(2)});
    ASSERT_EQ(start(w), 0);
    runPasses();
    const kadrun::ExecContext* c = runner->Contexts().front().get();
    EXPECT_EQ(c->WorkOffset[0], 5.0);
    EXPECT_EQ(c->WorkOffset[1], 2.0);
    EXPECT_EQ(c->WorkOffset[8], 9.0);
    // F33 in the same G54 block still sets the feed: words the modal handler does not take go on.
    EXPECT_EQ(c->F, 33.0);
    runner->SetRunSts(1, 0);
    runPasses();
    EXPECT_EQ(c->WorkOffset[1], 2.0);  // P81 ignored
    runner->SetRunSts(1, 0);
    runPasses();
    EXPECT_EQ(c->WorkOffset[0], 0.0);  // P0 clears
    runner->SetRunSts(1, 0);
    runPasses();
    // G18 leaves Plane 1, and G91, G94 and G97 together leave ModeBits at 7; G59 X3 maps program
    // axis X to device axis 3.
    EXPECT_EQ(c->Modal.Plane, 1);
    EXPECT_EQ(c->Modal.ModeBits, 7u);
    EXPECT_EQ(c->Modal.AxisMap[0].PhysAxis, 3);
    // G101, G102 and G103 set speed, acceleration and deceleration of the program axis their word
    // names: Y is entry 1, Z entry 2.
    EXPECT_EQ(c->Modal.AxisMap[1].AxisSpeed, 250.0f);
    EXPECT_EQ(c->Modal.AxisMap[1].AxisAccel, 12.0f);
    EXPECT_EQ(c->Modal.AxisMap[2].AxisDecel, 7.0f);
    runner->SetRunSts(1, 0);
    runPasses();
    // G110 X1 Y0 acts on the mapped device axes: X, mapped to 3 by G59, is switched on, and Y,
    // still on device axis 1, off.
    EXPECT_EQ(stubCalls("GnSetServoOn"), (std::vector<std::string>{"GnSetServoOn(3,1)", "GnSetServoOn(1,0)"}));
    runner->SetRunSts(1, 0);
    runPasses();
    // G53 clears the work offset, G17 puts Plane back to 0, and G90, G95 and G96 clear ModeBits.
    EXPECT_EQ(c->WorkOffset[1], 0.0);
    EXPECT_EQ(c->Modal.Plane, 0);
    EXPECT_EQ(c->Modal.ModeBits, 0u);
    EXPECT_EQ(runner->GetLastError(), 0);

    // A servo word on an axis at or beyond the count: -100010.
    ProgramFileWriter far;
    // Device axis 40 is past the twelve servos make(12) set up.
    far.add(ProgramKind::Task, 1, {BlockBuilder(1).g(59).integer('X', 40), BlockBuilder(2).g(110).integer('X', 1)});
    ASSERT_EQ(start(far), 0);
    runPasses();
    EXPECT_EQ(runner->GetLastError(), -100010);
}

// Dwells on the test clock: not done one millisecond early, done on time.
TEST_F(ExecutorTest, DwellsOnTheTestClock) {
    struct Case {
        BlockBuilder block;
        uint32_t ms;
    } cases[] = {{BlockBuilder(1).g(4).real('X', 1.5f), 2000},
                 {BlockBuilder(1).g(4).real('P', 2.7f), 3},
                 {BlockBuilder(1).g(4).integer('P', 500).integer('X', 1), 1000}};
    for (const Case& c : cases) {
        ProgramFileWriter w;
        w.add(ProgramKind::Task, 1, {c.block, BlockBuilder(2).m(2)});
        // Each case starts the virtual clock again at 5000, so the advances below are the only
        // time that passes.
        kadrun::testclock::UseVirtual(5000);
        ASSERT_EQ(start(w), 0);
        runner->ExecutorPass();  // the dwell starts
        kadrun::testclock::Advance(c.ms - 1);
        runner->ExecutorPass();
        EXPECT_TRUE(runner->Contexts().front()->Waiting()) << c.ms;
        kadrun::testclock::Advance(1);
        runner->ExecutorPass();
        EXPECT_FALSE(runner->Contexts().front()->Waiting()) << c.ms;
        runPasses();
        EXPECT_EQ(runner->GetRunSts(), 2);
    }
    // In a block search every wait ends at its first poll.
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1, {BlockBuilder(1).g(4).integer('P', 100000), BlockBuilder(2).g(37).real('F', 20),
                                 BlockBuilder(50).m(2)});
    ASSERT_EQ(start(w, 1, 50), 0);
    runPasses(10);
    EXPECT_EQ(runner->GetRunSts(), 2);
    EXPECT_EQ(runner->Contexts().front()->CurrentLine, 50u);
    // Back to the real clock for the tests that follow.
    kadrun::testclock::UseReal();
}

// The host's threads and the executor thread together: runs started, paused,
// resumed and stopped while another thread reads and sets state, and the
// encoder link's thread watches the axes beside them.
TEST_F(ExecutorTest, HostThreadsBesideTheExecutor) {
    ProgramFileWriter w;
    w.program(ProgramKind::Task, 1, {"MARK top", "#2000=#2000+1", "JUMP top"});
    ASSERT_TRUE(w.write((dirs.data() / "g_code.bin").string()));
    // Absolute encoder support is switched on in the settings, and the serial link is pointed at a
    // path under the test root that does not exist.
    std::ofstream(dirs.data() / "SysConfig" / "Sys_AbsEnc.ini") << "[ORIGIN]\nABS_ENC_SUPPORT=1\n";
    ::setenv("AXIORA_COM1", (dirs.root() / "no-amplifier").c_str(), 1);
    Runner::Options o;
    o.testDeviceFile = KRX_STUB_DIR "/libkrx_stub_device.so";
    // Default options here: the runner starts its own executor thread and binds its devices.
    Runner threaded(o);
    EXPECT_EQ(threaded.Encoder().AbsEncSupport(), 1);
    std::atomic<bool> done{false};
    std::atomic<int> lost{0};
    std::thread host([&] {
        // The host thread reads status, a variable and the feed, and writes M01 and M30 on
        // alternate rounds; M30 is read back right after its own write, so any difference counts
        // as lost.
        for (int i = 0; !done.load(); ++i) {
            kadrun::RunStatusEx s;
            threaded.GetRunStsEx(&s);
            threaded.GetVar_f(2000);
            threaded.GetFeedSpeed();
            const int flag = i & 1;
            // Every start reads M01 from the task settings again; M30 is the host's alone.
            threaded.SetEnableM01(flag);
            threaded.SetEnableM30(flag);
            if (threaded.GetEnableM30() != flag)
                ++lost;
        }
    });
    // Bounded: a pass of the executor thread over the running program.
    auto passOver = [&] {
        const uint64_t before = threaded.PassCount();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (threaded.PassCount() == before && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        return threaded.PassCount() != before;
    };
    // Every tenth round waits for passes, so blocks run between the commands.
    int passed = 0;
    for (int round = 0; round < 1000; ++round) {
        // Each tenth round waits twice, after the start and after the resume, so 100 rounds times
        // two waits give the 200 passes expected below.
        const bool wait = round % 10 == 0;
        // Start, pause, resume and stop in quick succession while the host thread keeps reading
        // and writing.
        threaded.SetRunSts(1, 0);
        passed += wait && passOver();
        threaded.SetRunSts(2, 0);
        threaded.SetRunSts(1, 0);
        passed += wait && passOver();
        threaded.SetRunSts(0, 0);
    }
    threaded.SetRunSts(0, 0);
    done = true;
    host.join();
    EXPECT_EQ(lost.load(), 0);
    EXPECT_EQ(passed, 200);
    threaded.StopExecutor();
    // The executor thread is stopped before the last error is read; -1020 must not be what is
    // left.
    EXPECT_NE(threaded.GetLastError(), -1020);
    ::unsetenv("AXIORA_COM1");
}

// %a gives the exact hexadecimal text of a double, so expected journal lines compare bit for bit
// instead of through a rounded decimal.
std::string hex(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%a", v);
    return b;
}

TEST_F(ExecutorTest, LinearMoveOnTheRecordingDevice) {
    // VEL_SCALE=0.5 and four servos; the speed pattern sent for F50 carries 25 beside two 50s.
    std::ofstream(dirs.data() / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\nVEL_SCALE=0.5\n";
    make(4);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1, {BlockBuilder(1).g(1).real('X', 10).real('Y', 0).real('F', 50), BlockBuilder(2).m(2)});
    ASSERT_EQ(start(w), 0);
    // Cleared after start so the journal holds only what the first pass sends.
    stubReset();
    done(-1, 1);
    runner->ExecutorPass();
    const auto all = stubAll();
    std::vector<std::string> moves;
    for (const auto& l : all)
        if (l.rfind("Ix", 0) == 0)
            moves.push_back(l);
    EXPECT_EQ(moves, (std::vector<std::string>{"IxMapAxes(0,3,0)",
                                               "IxSetSpeedPattern(0,0,2," + hex(0) + "," + hex(0) + "," + hex(25) + "," +
                                                   hex(50) + "," + hex(50) + ")",
                                               "IxLineToStart(0,{" + hex(10) + "," + hex(0) + "})"}));
    EXPECT_EQ(stubCalls("CfgSetSpeedPattern(").size(), 4u);  // the three values at once, axes 0 to 3
    // The second pass polls completion of the move on device axes 0 and 1, once.
    runner->ExecutorPass();
    EXPECT_EQ(stubCalls("MxIsDone(2,{0,1})").size(), 1u);
    runPasses();
    EXPECT_EQ(runner->GetRunSts(), 2);
}

TEST_F(ExecutorTest, IncrementalRapidIgnoresTheWorkOffset) {
    make(4);
    // Axis 0 reads 5 before the run, and G54 X5 sets a work offset of 5 too.
    position(0, 5.0);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(1).g(54).real('X', 5), BlockBuilder(2).g(91).g(0).real('X', 10), BlockBuilder(3).m(2)});
    ASSERT_EQ(start(w), 0);
    done(-1, 1);
    runPasses();
    // The incremental rapid sends a move of 10 with no offset added, and the commanded position is
    // 5 + 10 = 15.
    EXPECT_EQ(stubCalls("MxMoveStart("), std::vector<std::string>{"MxMoveStart(1,{0},{" + hex(10) + "})"});
    EXPECT_EQ(runner->CommandedPosition(0), 15.0f);
}

TEST_F(ExecutorTest, MappedAxesGoInDeviceOrder) {
    make(4);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(1).g(59).integer('X', 2).integer('Y', 0), BlockBuilder(2).g(1).real('X', 1).real('Y', 2),
           BlockBuilder(3).m(2)});
    ASSERT_EQ(start(w), 0);
    done(-1, 1);
    runPasses();
    EXPECT_EQ(stubCalls("IxMapAxes"), std::vector<std::string>{"IxMapAxes(0,5,0)"});
    // Values go in device order: device 0 (program Y, 2) before device 2 (program X, 1).
    EXPECT_EQ(stubCalls("IxLineToStart"), std::vector<std::string>{"IxLineToStart(0,{" + hex(2) + "," + hex(1) + "})"});
}

TEST_F(ExecutorTest, ResumedIncrementalLineGoesTheRest) {
    make(4);
    ProgramFileWriter w;
    // Incremental line of 10 on X; axis 0 reports done before the start and busy while waiting.
    w.add(ProgramKind::Task, 1, {BlockBuilder(1).g(91).g(1).real('X', 10), BlockBuilder(2).m(2)});
    ASSERT_EQ(start(w), 0);
    done(-1, 1);
    done(0, 1);
    runner->ExecutorPass();  // the move starts
    EXPECT_EQ(stubCalls("IxLineStart"), std::vector<std::string>{"IxLineStart(0,{" + hex(10) + "})"});
    done(0, 0);
    runner->ExecutorPass();  // waiting
    runner->SetRunSts(2, 0);
    runner->ExecutorPass();  // halted: the axes stop
    EXPECT_EQ(runner->GetRunSts(), 2);
    // The axis stopped at 4, so the resumed line goes the rest, 10 - 4 = 6, and the commanded
    // position is still the programmed 10.
    position(0, 4.0);
    done(0, 1);
    runner->SetRunSts(1, 0);
    runner->ExecutorPass();
    EXPECT_EQ(stubCalls("IxLineStart").back(), "IxLineStart(0,{" + hex(6) + "})");
    EXPECT_EQ(runner->CommandedPosition(0), 10.0f);
}

TEST_F(ExecutorTest, SearchFollowsEveryMoveWithoutMoving) {
    make(4);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(10).g(0).real('X', 3), BlockBuilder(20).g(1).real('Y', 4), BlockBuilder(30).g(1).real('X', 7),
           BlockBuilder(40).m(2)});
    ASSERT_EQ(start(w, 1, 30), 0);
    done(-1, 1);
    for (int pass = 0; pass < 4; ++pass)  // each move, then its wait's first poll
        runner->ExecutorPass();
    EXPECT_TRUE(stubCalls("Ix").empty());
    EXPECT_TRUE(stubCalls("Mx").empty() || stubCalls("MxMove").empty());
    EXPECT_EQ(runner->CommandedPosition(0), 3.0f);
    EXPECT_EQ(runner->CommandedPosition(1), 4.0f);
    runPasses();
    EXPECT_EQ(stubCalls("IxLineToStart"), std::vector<std::string>{"IxLineToStart(0,{" + hex(7) + "})"});
}

TEST(Geometry, CornersAndRamps) {
    // The angle is measured counterclockwise from the x axis into 0 to 2π: straight down gives
    // 3π/2.
    EXPECT_NEAR(kadrun::SegmentAngle({0, 0}, {0, -1}), 4.712388, 1e-6);
    kadrun::Point2 c;
    // A fillet of radius 2 in the corner at (10,0) between the x axis and the line up to (10,10)
    // has its centre at (8,2); the tangent points are the feet of the perpendiculars, (8,0) and
    // (10,2).
    ASSERT_TRUE(kadrun::FilletCentre({0, 0}, {10, 0}, {10, 10}, 2, &c));
    EXPECT_NEAR(c.x, 8, 1e-9);
    EXPECT_NEAR(c.y, 2, 1e-9);
    const kadrun::Point2 t1 = kadrun::FootOfPerpendicular({0, 0}, {10, 0}, c);
    const kadrun::Point2 t2 = kadrun::FootOfPerpendicular({10, 0}, {10, 10}, c);
    EXPECT_NEAR(t1.x, 8, 1e-9);
    EXPECT_NEAR(t1.y, 0, 1e-9);
    EXPECT_NEAR(t2.x, 10, 1e-9);
    EXPECT_NEAR(t2.y, 2, 1e-9);
    // Three collinear points give no fillet centre.
    EXPECT_FALSE(kadrun::FilletCentre({0, 0}, {5, 0}, {10, 0}, 2, &c));
    // (55² - 5²) / (2 · 50) = (3025 - 25) / 100 = 30.
    EXPECT_EQ(kadrun::RampDistance(5, 55, 50), 30.0);
    EXPECT_EQ(kadrun::PeakSpeed(1000, 5, 5, 60, 50, 50, 0, 0.95), 60.0);
}

TEST_F(ExecutorTest, ProgramAndDeviceCoordinates) {
    kadrun::ExecContext c;
    c.WorkOffset[2] = 5;
    // The work offset of 5 on axis 2 is added going to machine and taken off coming back.
    EXPECT_EQ(kadrun::ProgramToMachine(*runner, &c, 2, 10.0f), 15.0f);
    EXPECT_EQ(kadrun::MachineToProgram(*runner, &c, 2, 15.0f), 10.0f);
    c.WorkOffset[2] = 0;
    runner->Tables().ToolTable.Tools[2].MeasLength = 50.5f;
    runner->Tables().ToolTable.Tools[2].NomLength = 50.0f;
    runner->SetStatusBits(kadrun::status::kToolLengthComp, true);
    runner->SetUserToolOfs(0.1);
    // Tool 2 measures 0.5 longer than nominal, so with length compensation on axis 2 becomes 10 +
    // 0.5 - 0.1 user offset; tools -1 and 9 leave 10 as it is, and axis 0 stays at 10 for every
    // tool.
    for (int tool : {2, -1, 9}) {
        runner->Tables().CurrentTool = static_cast<int16_t>(tool);
        const float expected = tool == 2 ? (10.0f + 0.5f) - 0.1f : 10.0f;
        EXPECT_EQ(kadrun::ProgramToMachine(*runner, &c, 2, 10.0f), expected) << tool;
        EXPECT_EQ(kadrun::ProgramToMachine(*runner, &c, 0, 10.0f), 10.0f);
    }
}

TEST_F(ExecutorTest, ChamferAndRounding) {
    make(4);
    struct Case {
        char corner;
        std::vector<std::string> expected;
    } cases[] = {
        {'C', {"IxLineToStart(0,{" + hex(8) + "," + hex(0) + "})", "IxLineToStart(0,{" + hex(10) + "," + hex(2) + "})",
               "IxLineToStart(0,{" + hex(10) + "," + hex(10) + "})"}},
        {'R', {"IxLineToStart(0,{" + hex(8) + "," + hex(0) + "})",
               "IxArcPToStart(0," + hex(8) + "," + hex(2) + "," + hex(10) + "," + hex(2) + ",1)",
               "IxLineToStart(0,{" + hex(10) + "," + hex(10) + "})"}},
    };
    for (const Case& k : cases) {
        ProgramFileWriter w;
        w.add(ProgramKind::Task, 1,
              {BlockBuilder(1).g(1).real('X', 10).real('Y', 0).real(k.corner, 2), BlockBuilder(2).g(1).real('X', 10).real('Y', 10),
               BlockBuilder(3).m(2)});
        ASSERT_EQ(start(w), 0);
        stubReset();
        done(-1, 1);
        runPasses();
        std::vector<std::string> moves;
        for (const auto& l : stubAll())
            if (l.rfind("IxLineToStart", 0) == 0 || l.rfind("IxArcPToStart", 0) == 0)
                moves.push_back(l);
        EXPECT_EQ(moves, k.expected) << k.corner;
    }
    // Collinear with the next segment: one plain move.
    ProgramFileWriter w;
    // The next segment goes straight on from (10,0), so no corner is cut or rounded.
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(1).g(1).real('X', 10).real('Y', 0).real('R', 2), BlockBuilder(2).g(1).real('X', 20).real('Y', 0),
           BlockBuilder(3).m(2)});
    ASSERT_EQ(start(w), 0);
    stubReset();
    done(-1, 1);
    runPasses();
    EXPECT_EQ(stubCalls("IxLineToStart").front(), "IxLineToStart(0,{" + hex(10) + "," + hex(0) + "})");
    EXPECT_TRUE(stubCalls("IxArcPToStart").empty());
}

TEST_F(ExecutorTest, Arcs) {
    make(4);
    ProgramFileWriter bad;
    bad.add(ProgramKind::Task, 1, {BlockBuilder(1).g(17).g(2).real('X', 10).real('Y', 0).real('I', 5)});
    ASSERT_EQ(start(bad), 0);
    stubReset();
    runPasses();
    EXPECT_EQ(runner->GetLastError(), -1220);
    EXPECT_TRUE(stubCalls("Ix").empty());

    ProgramFileWriter w;
    // Two arcs about (5,0): G2 from (0,0) to (10,0), sent with 0 as the last value, then G3 back,
    // sent with 1.
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(1).g(2).real('X', 10).real('Y', 0).real('I', 5).real('J', 0),
           BlockBuilder(2).g(3).real('X', 0).real('Y', 0.002f).real('I', -5).real('J', 0), BlockBuilder(3).m(2)});
    ASSERT_EQ(start(w), 0);
    stubReset();
    done(-1, 1);
    runPasses();
    EXPECT_EQ(runner->GetLastError(), 0);
    const auto maps = stubCalls("IxMapAxes");
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps[0], "IxMapAxes(0,3,1)");
    EXPECT_EQ(stubCalls("IxSetSpeedPattern(0,0,2,").size(), 1u);  // the second arc's map and pattern are unchanged
    EXPECT_EQ(maps.size(), 1u);
    const auto arcs = stubCalls("IxArcPToStart");
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(arcs[0], "IxArcPToStart(0," + hex(5) + "," + hex(0) + "," + hex(10) + "," + hex(0) + ",0)");
    // 0.002 off the circle: moved onto it.
    EXPECT_EQ(arcs[1], "IxArcPToStart(0," + hex(5) + "," + hex(0) + "," + hex(0) + "," + hex(0) + ",1)");
}

// Single block over moves; a pause during a motion wait stops the axes and
// the next start sends the interrupted move again.
TEST_F(ExecutorTest, SingleBlockAndPauseOverMoves) {
    make(4);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(1).g(1).real('X', 10), assign(2, 1, "5"), BlockBuilder(3).g(1).real('X', 20), BlockBuilder(4).m(2)});
    EXPECT_TRUE(w.write((dirs.data() / "g_code.bin").string()));
    done(-1, 1);
    runner->SetRunSts(3, 0);
    runPasses();
    EXPECT_EQ(runner->GetRunSts(), 2);
    EXPECT_EQ(runner->Contexts().front()->CurrentLine, 3u);
    EXPECT_EQ(stubCalls("IxLineToStart").size(), 1u);

    ProgramFileWriter p;
    p.add(ProgramKind::Task, 1, {BlockBuilder(1).g(1).real('X', 10), BlockBuilder(2).m(2)});
    ASSERT_EQ(start(p), 0);
    stubReset();
    done(-1, 1);
    runner->ExecutorPass();  // the line starts
    done(0, 0);
    runner->ExecutorPass();  // waiting for it
    runner->SetRunSts(2, 0);
    runner->ExecutorPass();
    EXPECT_EQ(runner->GetRunSts(), 2);
    // The pause during the wait stops axis 0, and the resume sends the same line a second time.
    EXPECT_FALSE(stubCalls("SxStop(0)").empty());
    done(0, 1);
    runner->SetRunSts(1, 0);
    runner->ExecutorPass();
    EXPECT_EQ(stubCalls("IxLineToStart").size(), 2u);
}

// The real RTEX device library on the simulated board: one line to its end.
TEST_F(ExecutorTest, LineOnTheSimulatedBoard) {
    axSimBoardReset(AX_BOARD_KIND_RTEX);
    // The board's clock moves 0.005 with each request, so each pass moves time forward and 2000
    // passes are enough.
    axSimBoardUseVirtualClock(AX_BOARD_KIND_RTEX, 0.005);
    Runner::Options o;
    o.startThread = false;
    o.bindDevices = false;
    o.testDeviceFile = AXIORA_OUT_DIR "/libQuenRTEXDll.so";
    runner = std::make_unique<Runner>(o);
    ASSERT_EQ(runner->Device().GetAxisCount(), 32);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(1).g(110).integer('X', 1).integer('Y', 1), BlockBuilder(2).g(1).real('X', 10).real('Y', 5).real('F', 500),
           endTask(3)});
    ASSERT_EQ(start(w), 0);
    // Set once the reported X lies strictly between the start and the end, proving positions were
    // read during the move and not only at its ends.
    bool sawMidway = false;  // gcdGetPosition follows the move in program coordinates
    for (int pass = 0; pass < 2000 && runner->GetRunSts() == 1; ++pass) {
        runner->ExecutorPass();
        const double x = runner->GetPosition(0, 0, 1);
        sawMidway = sawMidway || (x > 0.01 && x < 9.99);
    }
    EXPECT_EQ(runner->GetLastError(), 0);
    EXPECT_EQ(runner->GetRunSts(), 0);
    EXPECT_TRUE(sawMidway);
    EXPECT_NEAR(runner->Device().DevicePosition(0, 0), 10.0, 1e-3);
    EXPECT_NEAR(runner->Device().DevicePosition(1, 0), 5.0, 1e-3);
    runner.reset();
    axSimBoardReset(AX_BOARD_KIND_RTEX);
}

// A square on the simulated board: every corner is reached in order and the
// run ends. The pass budget holds only on the board's virtual clock; on wall
// time the moves would need far more passes.
TEST_F(ExecutorTest, SquareOnTheSimulatedBoard) {
    axSimBoardReset(AX_BOARD_KIND_RTEX);
    axSimBoardUseVirtualClock(AX_BOARD_KIND_RTEX, 0.005);
    Runner::Options o;
    o.startThread = false;
    o.bindDevices = false;
    o.testDeviceFile = AXIORA_OUT_DIR "/libQuenRTEXDll.so";
    runner = std::make_unique<Runner>(o);
    const float corners[4][2] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
    std::vector<BlockBuilder> blocks{BlockBuilder(1).g(110).integer('X', 1).integer('Y', 1)};
    for (int i = 0; i < 4; ++i)
        blocks.push_back(BlockBuilder(2 + i).g(1).real('X', corners[i][0]).real('Y', corners[i][1]).real('F', 2000));
    blocks.push_back(endTask(6));
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1, blocks);
    ASSERT_EQ(start(w), 0);
    int reached = 0;
    for (int pass = 0; pass < 2000 && runner->GetRunSts() == 1; ++pass) {
        runner->ExecutorPass();
        // A corner counts only after all earlier ones, so reaching them out of order leaves the
        // count short of 4.
        if (reached < 4 && std::abs(runner->Device().DevicePosition(0, 0) - corners[reached][0]) < 1e-3 &&
            std::abs(runner->Device().DevicePosition(1, 0) - corners[reached][1]) < 1e-3)
            ++reached;
    }
    EXPECT_EQ(runner->GetLastError(), 0);
    EXPECT_EQ(runner->GetRunSts(), 0);
    EXPECT_EQ(reached, 4);
    runner.reset();
    axSimBoardReset(AX_BOARD_KIND_RTEX);
}


// Incremental corners: absolute moves to the corner points, and the next
// increment counts from the programmed corner, so the path ends where the
// program says.
TEST_F(ExecutorTest, IncrementalCorners) {
    make(4);
    // The second block's increment (0,10) counts from the programmed corner (10,0); from (10,2),
    // where the cut corner ends, that is a move of (0,8), ending at (10,10).
    const std::string next = "IxLineStart(0,{" + hex(0) + "," + hex(8) + "})";
    struct Case {
        char corner;
        std::vector<std::string> expected;
    } cases[] = {
        {'C', {"IxLineToStart(0,{" + hex(8) + "," + hex(0) + "})", "IxLineToStart(0,{" + hex(10) + "," + hex(2) + "})", next}},
        {'R', {"IxLineToStart(0,{" + hex(8) + "," + hex(0) + "})",
               "IxArcPToStart(0," + hex(8) + "," + hex(2) + "," + hex(10) + "," + hex(2) + ",1)", next}},
    };
    for (const Case& k : cases) {
        ProgramFileWriter w;
        w.add(ProgramKind::Task, 1,
              {BlockBuilder(1).g(91).g(1).real('X', 10).real('Y', 0).real(k.corner, 2),
               BlockBuilder(2).g(1).real('X', 0).real('Y', 10), BlockBuilder(3).m(2)});
        ASSERT_EQ(start(w), 0);
        stubReset();
        done(-1, 1);
        runPasses();
        std::vector<std::string> moves;
        for (const auto& l : stubAll())
            if (l.rfind("IxLine", 0) == 0 || l.rfind("IxArcPToStart", 0) == 0)
                moves.push_back(l);
        EXPECT_EQ(moves, k.expected) << k.corner;
        EXPECT_EQ(runner->CommandedPosition(0), 10.0f) << k.corner;
        EXPECT_EQ(runner->CommandedPosition(1), 10.0f) << k.corner;
    }
}

// G18 and G19 arcs run on the device axes of their plane.
TEST_F(ExecutorTest, ArcsInTheOtherPlanes) {
    make(4);
    struct Case {
        int plane;
        char first, second, firstCentre, secondCentre;
        const char* map;
    } cases[] = {{18, 'X', 'Z', 'I', 'K', "IxMapAxes(0,5,1)"}, {19, 'Y', 'Z', 'J', 'K', "IxMapAxes(0,6,1)"}};
    for (const Case& k : cases) {
        ProgramFileWriter w;
        w.add(ProgramKind::Task, 1,
              {BlockBuilder(1).g(k.plane).g(2).real(k.first, 10).real(k.second, 0).real(k.firstCentre, 5).real(k.secondCentre, 0),
               BlockBuilder(2).m(2)});
        ASSERT_EQ(start(w), 0);
        stubReset();
        done(-1, 1);
        runPasses();
        EXPECT_EQ(runner->GetLastError(), 0) << k.plane;
        EXPECT_EQ(stubCalls("IxMapAxes"), std::vector<std::string>{k.map}) << k.plane;
        EXPECT_EQ(stubCalls("IxArcPToStart"),
                  std::vector<std::string>{"IxArcPToStart(0," + hex(5) + "," + hex(0) + "," + hex(10) + "," + hex(0) + ",0)"})
            << k.plane;
    }
}

// The single program-axis move: through the work offset, or as an increment.
TEST_F(ExecutorTest, SingleProgramAxisMove) {
    make(4);
    kadrun::ExecContext c;
    for (int i = 0; i < kadrun::kProgramAxes; ++i)
        c.Modal.AxisMap[i].PhysAxis = static_cast<int16_t>(i);
    c.WorkOffset[1] = 1;
    stubReset();
    // Absolute 5 plus the work offset 1 goes to 6; then an increment of 2 from there goes to 8.
    EXPECT_TRUE(kadrun::MoveProgramAxis(*runner, &c, 1, 5, true));
    EXPECT_TRUE(kadrun::MoveProgramAxis(*runner, &c, 1, 2, false));
    EXPECT_EQ(stubCalls("SxMoveToStart"),
              (std::vector<std::string>{"SxMoveToStart(1," + hex(6) + ")", "SxMoveToStart(1," + hex(8) + ")"}));
    EXPECT_EQ(runner->CommandedPosition(1), 8.0f);
    // Without a context the move is refused.
    EXPECT_FALSE(kadrun::MoveProgramAxis(*runner, nullptr, 1, 5, true));
}

// A runner on the real RTEX device library over the simulated board, its
// clock stepping with each request (0: standing until advanced).
std::unique_ptr<Runner> boardRunner(double step) {
    axSimBoardReset(AX_BOARD_KIND_RTEX);
    axSimBoardUseVirtualClock(AX_BOARD_KIND_RTEX, step);
    Runner::Options o;
    o.startThread = false;
    o.bindDevices = false;
    o.testDeviceFile = AXIORA_OUT_DIR "/libQuenRTEXDll.so";
    return std::make_unique<Runner>(o);
}

// Program axis i on device axis i, for every program axis.
kadrun::ExecContext identityContext() {
    kadrun::ExecContext c;
    for (int i = 0; i < kadrun::kProgramAxes; ++i)
        c.Modal.AxisMap[i].PhysAxis = static_cast<int16_t>(i);
    return c;
}

// Ramps, the vector speed of a segment and the speeds of a planned segment
// (unit factor 1, axis speed 100: 100 pulses per second at most).
TEST_F(ExecutorTest, PlannerArithmetic) {
    // sqrt(5² + 2 · 50 · 0.75) = sqrt(100) = 10, and braking back gives sqrt(10² - 75) = 5.
    EXPECT_DOUBLE_EQ(kadrun::SpeedAfterAccel(5, 50, 0.75), 10.0);
    EXPECT_DOUBLE_EQ(kadrun::SpeedAfterDecel(10, 50, 0.75), 5.0);
    // 1² - 2 · 50 · 1 is negative, so the speed is clamped to 0.
    EXPECT_DOUBLE_EQ(kadrun::SpeedAfterDecel(1, 50, 1), 0.0);  // too short to brake: stops
    EXPECT_DOUBLE_EQ(kadrun::SpeedAfterAccel(7, 0, 3), 7.0);

    runner = boardRunner(0.005);
    kadrun::ExecContext c = identityContext();
    const double deltas[9] = {10};
    double length = 0;
    // A feed of 0 gives no vector speed and leaves run error -1210, cleared before the next cases.
    c.F = 0;
    EXPECT_FALSE(kadrun::SegmentVectorSpeed(*runner, c, deltas, &length));
    EXPECT_EQ(runner->GetRunError(), -1210);
    runner->SetRunError(0);
    struct Speed {
        double f, expected;
    } speeds[] = {{600, 10}, {60000, 100}};  // feed per minute; the axis speed caps it
    for (const Speed& k : speeds) {
        c.F = k.f;
        ASSERT_TRUE(kadrun::SegmentVectorSpeed(*runner, c, deltas, &length)) << k.f;
        EXPECT_DOUBLE_EQ(length, 10.0);
        EXPECT_FLOAT_EQ(c.Modal.VectorSpeed, static_cast<float>(k.expected)) << k.f;
        EXPECT_TRUE(kadrun::ComputeVectorSpeed(*runner, c, deltas, true));
        EXPECT_FLOAT_EQ(c.Modal.VectorSpeed, static_cast<float>(k.expected)) << k.f;
    }

    kadrun::PlannerRecord& p = runner->Planner();
    // Accelerating to 30 until 10 is covered, decelerating from 20; 5 covered at speed 5.
    p.AccelDistance = 10;
    p.DecelStart = 20;
    p.PeakSpeed = 30;
    p.CurrentSpeed = 5;
    p.Covered = 5;
    const double targets[9] = {20};
    kadrun::SegmentSpeedBlock b;
    // This segment of 20 takes the covered distance from 5 to 25, five units into the ramp down at
    // 50, so it ends at sqrt(30² - 2 · 50 · 5) = 20.
    ASSERT_TRUE(kadrun::SegmentSpeeds(*runner, c, targets, &b));
    EXPECT_FLOAT_EQ(b.Start, 5);  // accelerating, through the cruise, into the ramp down
    EXPECT_FLOAT_EQ(b.Top, 30);
    EXPECT_FLOAT_EQ(b.End, 20);
    EXPECT_FLOAT_EQ(b.Accel, 50);
    EXPECT_FLOAT_EQ(p.Covered, 25);
    ASSERT_TRUE(kadrun::SegmentSpeeds(*runner, c, targets, &b));
    EXPECT_FLOAT_EQ(b.Top, 20);  // past the ramp's start: slowing from where it was
    EXPECT_LT(b.End, 20);
    const double none[9] = {};
    // A segment with no movement on any axis is refused.
    EXPECT_FALSE(kadrun::SegmentSpeeds(*runner, c, none, &b));
    runner.reset();
    axSimBoardReset(AX_BOARD_KIND_RTEX);
}

// Started by hand (nothing in the runner starts it), the planner scans the
// run of G1 blocks at its first G01 and is ready again after the run's last
// block; loading a program leaves it idle, and the moves stay one by one.
TEST_F(ExecutorTest, PlannedRunOfLines) {
    runner = boardRunner(0.005);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(1).g(110).integer('X', 1).integer('Y', 1), BlockBuilder(2).g(1).real('X', 10).real('F', 600),
           BlockBuilder(3).g(1).real('X', 20), BlockBuilder(4).g(1).real('X', 30).real('Y', 1), endTask(5)});
    // Set to ready by hand; the check below shows that loading a program puts it back to idle, so
    // it is set again after start.
    runner->Planner().PlannerState = kadrun::kPlannerReady;
    ASSERT_EQ(start(w), 0);
    EXPECT_EQ(runner->Planner().PlannerState, kadrun::kPlannerIdle);
    runner->Planner().PlannerState = kadrun::kPlannerReady;
    runner->ExecutorPass();  // G110
    runner->ExecutorPass();  // the first G01 plans the run
    const kadrun::PlannerRecord& p = runner->Planner();
    EXPECT_EQ(p.PlannerState, kadrun::kPlannerPlanned);
    EXPECT_EQ(p.Segments, 3u);
    // Segments of 10, 10 and sqrt(10² + 1²) from (20,0) to (30,1).
    EXPECT_NEAR(p.TotalLength, 20 + std::sqrt(101.0), 1e-4);
    EXPECT_FLOAT_EQ(p.PeakSpeed, 10);  // F600 per minute, long enough to reach it
    EXPECT_FLOAT_EQ(p.AccelDistance, 0.75f);
    for (int pass = 0; pass < 2000 && runner->GetRunSts() == 1; ++pass)
        runner->ExecutorPass();
    EXPECT_EQ(runner->GetLastError(), 0);
    // Ready again after the run's last G1 block.
    EXPECT_EQ(p.PlannerState, kadrun::kPlannerReady);
    EXPECT_NEAR(runner->Device().DevicePosition(0, 0), 30.0, 1e-3);
    EXPECT_NEAR(runner->Device().DevicePosition(1, 0), 1.0, 1e-3);
    runner.reset();
    axSimBoardReset(AX_BOARD_KIND_RTEX);
}

// In axis speed mode the feed, acceleration and deceleration reach the board
// as percentages of the master axis's speeds (pulses per second at unit
// factor 1), up to 100 %: F5 and F60 of 10000 run at 500 and 6000, F500 at
// the axis's 10000. With the axis's acceleration of 100 a 10-unit move never
// leaves its ramps: F50 and F100 of 100 take the same time there.
TEST_F(ExecutorTest, FeedSetsTheSpeedOnTheSimulatedBoard) {
    // The line's program, started with the board's clock standing; a speed
    // of 0 keeps the axis's own speeds.
    auto startLine = [&](float x, float feed, float ramp, float speed) {
        // Clock step 0: the board stands still until axSimBoardAdvance moves it.
        runner = boardRunner(0);
        ProgramFileWriter w;
        std::vector<BlockBuilder> blocks = {BlockBuilder(1).g(110).integer('X', 1)};
        // G101 sets the axis speed to the given value, and G102/G103 give accelerations of 1e6, so
        // the ramps take almost no time and the measured speed is the cruise speed.
        if (speed > 0) {
            blocks.push_back(BlockBuilder(2).g(101).real('X', speed));
            blocks.push_back(BlockBuilder(3).g(102).real('X', 1e6f));
            blocks.push_back(BlockBuilder(4).g(103).real('X', 1e6f));
        }
        blocks.push_back(BlockBuilder(5).g(1).real('X', x).real('F', feed).real('E', ramp).real('D', ramp));
        blocks.push_back(endTask(6));
        w.add(ProgramKind::Task, 1, blocks);
        ASSERT_EQ(start(w), 0);
        // Eight passes bring the line to its motion wait before the clock moves.
        for (int pass = 0; pass < 8; ++pass)
            runner->ExecutorPass();
        ASSERT_TRUE(runner->Contexts().front()->Waiting()) << feed;
    };
    const struct {
        float feed;
        double speed;
    } lines[] = {{5.0f, 500.0}, {60.0f, 6000.0}, {500.0f, 10000.0}};
    for (const auto& line : lines) {
        startLine(5000, line.feed, 100, 10000);
        // After 0.2 s the axis is past its ramp; the speed is then measured over the next 0.1 s,
        // within 2 %.
        axSimBoardAdvance(AX_BOARD_KIND_RTEX, 0.2);
        const double x = runner->Device().DevicePosition(0, 0);
        axSimBoardAdvance(AX_BOARD_KIND_RTEX, 0.1);
        EXPECT_NEAR((runner->Device().DevicePosition(0, 0) - x) / 0.1, line.speed, line.speed * 0.02) << line.feed;
        runner.reset();
    }
    int steps[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Speed 0 keeps the axis's own speeds and its acceleration of 100 on a 10-unit move.
        startLine(10, i == 0 ? 50.0f : 100.0f, 100, 0);
        // Counts 0.05 s steps until the axis reaches 10, giving up at 100 steps.
        while (steps[i] < 100 && runner->Device().DevicePosition(0, 0) < 10) {
            axSimBoardAdvance(AX_BOARD_KIND_RTEX, 0.05);
            ++steps[i];
        }
        runner.reset();
    }
    EXPECT_EQ(steps[0], steps[1]);
    EXPECT_GT(steps[0], 10);  // over half a second for 10 units: never near either feed
    EXPECT_LT(steps[0], 100);
    axSimBoardReset(AX_BOARD_KIND_RTEX);
}


// Speed patterns and the map go to the device only when they change, and
// are sent again after a halt and resume (the host may have changed them).
TEST_F(ExecutorTest, UnchangedSettingsAreNotSentAgain) {
    make(4);
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1,
          {BlockBuilder(1).g(1).real('X', 1).real('F', 50), BlockBuilder(2).g(1).real('X', 2), BlockBuilder(3).g(0).real('X', 3),
           BlockBuilder(4).g(1).real('X', 4).real('F', 60), BlockBuilder(5).g(1).real('X', 5), BlockBuilder(6).m(2)});
    ASSERT_EQ(start(w), 0);
    stubReset();
    done(-1, 1);
    // Two lines with the same feed: four axis pattern calls, one map and one line pattern for
    // both.
    for (int pass = 0; pass < 4; ++pass)  // two lines, each with its wait
        runner->ExecutorPass();
    EXPECT_EQ(stubCalls("IxLineToStart").size(), 2u);
    EXPECT_EQ(stubCalls("CfgSetSpeedPattern(").size(), 4u);
    EXPECT_EQ(stubCalls("IxMapAxes").size(), 1u);
    EXPECT_EQ(stubCalls("IxSetSpeedPattern").size(), 1u);
    // Pass five starts the rapid; pass six waits for it, pass seven starts the F60 line.
    runner->ExecutorPass();  // the rapid move sets its axis's rapid speeds
    EXPECT_EQ(stubCalls("CfgSetSpeedPattern(").size(), 5u);
    runner->ExecutorPass();
    runner->ExecutorPass();  // a line again: that axis's speeds back, and a new feed
    EXPECT_EQ(stubCalls("CfgSetSpeedPattern(").size(), 6u);
    EXPECT_EQ(stubCalls("IxMapAxes").size(), 1u);
    EXPECT_EQ(stubCalls("IxSetSpeedPattern").size(), 2u);
    runner->SetRunSts(2, 0);
    runner->ExecutorPass();
    runner->SetRunSts(1, 0);
    runPasses();
    // Five lines: the first two, the F60 line before the pause, that line again after the resume,
    // and the last.
    EXPECT_EQ(stubCalls("IxLineToStart").size(), 5u);  // the interrupted line again, then the last
    // The resume sends all four axis patterns again (6 + 4), the map again, and the line pattern
    // again.
    EXPECT_EQ(stubCalls("CfgSetSpeedPattern(").size(), 10u);
    EXPECT_EQ(stubCalls("IxMapAxes").size(), 2u);
    EXPECT_EQ(stubCalls("IxSetSpeedPattern").size(), 3u);
}


// Bad words on the real device library: what it refuses halts the run with
// its error, the geometry takes what it is given, nothing crashes.
TEST_F(ExecutorTest, BadMoveWordsOnTheSimulatedBoard) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Blocks body;
        int error, state;
    } cases[] = {
        {"infinite target", {BlockBuilder(2).g(1).real('X', inf).real('F', 500)}, -87, 2},
        {"not a number", {BlockBuilder(2).g(0).real('X', std::nanf(""))}, -87, 2},
        {"huge target", {BlockBuilder(2).g(1).real('X', 1e30f).real('F', 500)}, -87, 2},
        {"arc of radius 0", {BlockBuilder(2).g(2).real('X', 0).real('Y', 0).real('I', 0).real('J', 0)}, 0, 0},
        {"arc without words", {BlockBuilder(2).g(2)}, -1220, 2},
        {"chamfer past the segment",
         {BlockBuilder(2).g(1).real('X', 1).real('Y', 0).real('C', 50).real('F', 500), BlockBuilder(3).g(1).real('X', 1).real('Y', 1)},
         0, 0},
        // The line leaves the axis out; the rapid move names no axis the device has.
        {"device axis 65535",
         {BlockBuilder(2).g(59).integer('X', 65535), BlockBuilder(3).g(1).real('X', 1), BlockBuilder(4).g(0).real('X', 2)},
         -87, 2},
    };
    for (const Case& k : cases) {
        // A fresh runner and a reset board for each case, so one case's halt cannot carry into the
        // next.
        runner = boardRunner(0.005);
        // Every case starts by switching on device axes 1 for X and Y, then runs its own blocks
        // and an M513 end.
        Blocks blocks{BlockBuilder(1).g(110).integer('X', 1).integer('Y', 1)};
        blocks.insert(blocks.end(), k.body.begin(), k.body.end());
        blocks.push_back(endTask(9));
        ProgramFileWriter w;
        w.add(ProgramKind::Task, 1, blocks);
        ASSERT_EQ(start(w), 0);
        for (int pass = 0; pass < 2000 && runner->GetRunSts() == 1; ++pass)
            runner->ExecutorPass();
        EXPECT_EQ(runner->GetLastError(), k.error) << k.name;
        EXPECT_EQ(runner->GetRunSts(), k.state) << k.name;
        runner.reset();
    }
    axSimBoardReset(AX_BOARD_KIND_RTEX);
}

} // namespace
