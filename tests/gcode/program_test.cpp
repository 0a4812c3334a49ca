// The compiled program file, the code reader, the program variables and the
// expression evaluator, on programs written by the test-side writer.
#include "Evaluator.h"
#include "ProgramFile.h"
#include "ProgramFileWriter.h"
#include "RunClock.h"
#include "Runner.h"
#include "TempDirs.h"
#include "Variables.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using axtest::BlockBuilder;
using axtest::Operand;
using axtest::ProgramBuilder;
using axtest::ProgramFileWriter;
using axtest::ProgramKind;
using kadrun::Runner;

// Counts the entries of /proc/self/fd, skipping names that begin with a dot, and gives 0 if the
// directory cannot be opened. The directory stream's own descriptor is counted on every call, so
// only the difference between two calls means anything.
int openDescriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (dirent* e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

class ProgramTest : public axtest::TempDirsTest {
protected:
    // The platform number is written into Sys_Task.ini, while the device library and testPlatform
    // are chosen apart from it: 0 gets the SDK library and test platform 0, and any other number
    // gets the stub device and test platform 2. So makeRunner(1) writes PLATFORM=1 on top of test
    // platform 2, which LoadChecks expects to refuse a start with -100005.
    std::unique_ptr<Runner> makeRunner(int platform = 2) {
        fs::create_directories(dirs.data() / "SysConfig");
        std::ofstream(dirs.data() / "SysConfig" / "Sys_Task.ini")
            << "[GENERAL]\nPLATFORM=" << platform << "\n";
        Runner::Options o;
        o.startThread = false;
        o.bindDevices = false;
        o.testDeviceFile = platform == 0 ? AXIORA_OUT_DIR "/libPmxSDK.so" : KRX_STUB_DIR "/libkrx_stub_device.so";
        o.testPlatform = platform == 0 ? 0 : 2;
        return std::make_unique<Runner>(o);
    }
    std::string path() const { return (dirs.data() / "g_code.bin").string(); }
    // Writes and starts the program; the last error.
    int start(const ProgramFileWriter& w, int64_t limit = -1) {
        EXPECT_TRUE(w.write(path(), limit));
        runner->SetRunSts(1, 0);
        return runner->GetLastError();
    }

    // Back to idle: a running program ends at the next pass.
    void stop() {
        // Command 0 on its own only records the stop for a running program; the pass that follows
        // is what ends the run and closes the file, so the next start begins from idle.
        runner->SetRunSts(0, 0);
        runner->ExecutorPass();
    }

    // Every test gets a fresh runner on platform 2, with no executor thread and no device binding.
    std::unique_ptr<Runner> runner = makeRunner();
};

// One task, number 1. A file with no task at all is refused with -1055.
ProgramFileWriter oneTask(std::vector<BlockBuilder> blocks = {}) {
    ProgramFileWriter w;
    w.add(ProgramKind::Task, 1, blocks);
    return w;
}

TEST_F(ProgramTest, LoadChecks) {
    struct Case {
        const char* name;
        ProgramFileWriter w;
        int64_t limit;
        int expected;
    };
    // Case holds its writer by value, so each push_back copies the writer as it is at that moment.
    // Later changes to w, such as the 201st sub-program or the larger code size, do not reach
    // cases already stored.
    std::vector<Case> cases;
    {
        ProgramFileWriter w;
        cases.push_back({"no task", w, -1, -1055});
    }
    {
        ProgramFileWriter w = oneTask();
        // 200 sub-programs are the most a file may hold; adding number 200 as the 201st gives
        // -1060.
        for (int i = 0; i < 200; ++i)
            w.add(ProgramKind::SubProgram, i, {});
        cases.push_back({"200 sub-programs", w, -1, 0});
        w.add(ProgramKind::SubProgram, 200, {});
        cases.push_back({"201 sub-programs", w, -1, -1060});
    }
    {
        ProgramFileWriter w = oneTask();
        // 409600000 bytes is the largest code size accepted; one byte more gives -1050.
        w.setCodeSize(409600000);
        cases.push_back({"largest code", w, -1, 0});
        w.setCodeSize(409600001);
        cases.push_back({"code too big", w, -1, -1050});
    }
    {
        ProgramFileWriter w = oneTask({BlockBuilder(1).g(1)});
        w.label(1, ProgramKind::Task, 5, 0);
        w.label(1, ProgramKind::Task, 6, 0);
        // The cut points count from the file's full length: 3 bytes short gives -1040, and 17
        // bytes short gives -1030. A 527-byte prefix counts as a short header, -1020.
        const int64_t full = static_cast<int64_t>(w.bytes().size());
        cases.push_back({"cut in labels", w, full - 3, -1040});
        cases.push_back({"short header", w, 527, -1020});
        cases.push_back({"cut in tasks", w, full - 16 - 1, -1030});
    }
    {
        ProgramFileWriter w = oneTask();
        // A macro entry at offset 0 with length 8 cannot fit in a code area of zero bytes, so the
        // load fails with -1032.
        w.entry(ProgramKind::Macro, 1, 0, 8);  // runs past an empty code area
        cases.push_back({"macro beyond code", w, -1, -1032});
    }
    cases.push_back({"empty tables", oneTask(), -1, 0});
    // stop() before each case makes every start begin from idle. A refused load must leave the
    // status at 0, no program descriptor and the same number of open descriptors as before the
    // start, which shows the file is closed on each failure path.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        const int fds = openDescriptors();
        EXPECT_EQ(start(c.w, c.limit), c.expected);
        if (c.expected != 0) {
            EXPECT_EQ(runner->GetRunSts(), 0);
            EXPECT_EQ(runner->ProgramFd(), -1);
            EXPECT_EQ(openDescriptors(), fds);
        } else {
            EXPECT_EQ(runner->GetRunSts(), 1);
        }
    }
    auto noPlatform = makeRunner(1);
    oneTask().write(path());
    noPlatform->SetRunSts(1, 0);
    EXPECT_EQ(noPlatform->GetLastError(), -100005);
}

// Every cut of a small valid file: a clear code, the file closed, no crash.
TEST_F(ProgramTest, CutAtEveryByte) {
    // Two task blocks, one sub-program and one label, so the cuts fall inside each part of the
    // file.
    ProgramFileWriter w = oneTask({BlockBuilder(10).g(1).real('X', 1.5f), BlockBuilder(20).m(2)});
    w.add(ProgramKind::SubProgram, 3, {BlockBuilder(30).m(99)});
    w.label(1, ProgramKind::Task, 1, 0);
    const int64_t size = static_cast<int64_t>(w.bytes().size());
    // Each prefix from 0 bytes up to one byte short of the full file must give a nonzero code and
    // a closed file. ASSERT stops at the first cut that breaks this, and streaming cut names that
    // cut in the failure message.
    for (int64_t cut = 0; cut < size; ++cut) {
        stop();
        const int code = start(w, cut);
        ASSERT_NE(code, 0) << cut;
        ASSERT_EQ(runner->ProgramFd(), -1) << cut;
    }
    // The whole file still loads after all the refusals, so no failed load leaves state behind.
    EXPECT_EQ(start(w), 0);
}

TEST_F(ProgramTest, WordsReadBack) {
    BlockBuilder b(123456);
    b.word('A', Operand::I16, 0xFFFE)
        .word('B', Operand::U16, 0xFFFE)
        .word('C', Operand::I32, 0xFFFFFFF0u)
        .word('D', Operand::I32b, 7)
        .real('E', 2.5f)
        .word('F', Operand::Zero, 99)
        .word('H', static_cast<Operand>(1), 99)
        .word('I', static_cast<Operand>(7), 99);
    // The first block carries one word of each operand kind, and blocks 2 to 4 check the block
    // lengths that follow it.
    ASSERT_EQ(start(oneTask({b, BlockBuilder(2), BlockBuilder(3).integer('X', 4), BlockBuilder(4).g(1)})), 0);
    Runner& r = *runner;
    uint32_t header = 0;
    // ReadBlockHeader returns the offset just past the header. The block's words must end exactly
    // at that offset plus BlockLength.
    uint32_t at = kadrun::ReadBlockHeader(r, 0, &header);
    EXPECT_EQ(kadrun::BlockLine(header), 123456u);
    const uint32_t end = at + kadrun::BlockLength(header);
    struct Expect {
        char letter;
        bool isFloat;
        double value;
        uint32_t size;
    } expected[] = {{'A', false, -2, 4}, {'B', false, 65534, 4}, {'C', false, -16, 6}, {'D', false, 7, 6},
                    {'E', true, 2.5, 6},  {'F', false, 0, 6},     {'H', false, 0, 6},  {'I', false, 0, 6}};
    for (const Expect& e : expected) {
        kadrun::CodeWord w;
        const uint32_t next = kadrun::ReadWord(r, at, &w);
        EXPECT_EQ(w.Letter(), e.letter);
        EXPECT_EQ(next - at, e.size) << e.letter;
        // f is preset to the opposite of the expected answer, so the check proves WordValue writes
        // it.
        bool f = !e.isFloat;
        kadrun::WordValue(r, w, &f);
        EXPECT_EQ(f, e.isFloat) << e.letter;
        EXPECT_EQ(kadrun::WordValueReal(r, w), e.value) << e.letter;
        at = next;
    }
    EXPECT_EQ(at, end);
    // An empty BlockBuilder(2) has length 0, and a block holding a single integer word has length
    // 6, the width of one 6-byte word.
    at = kadrun::ReadBlockHeader(r, end, &header);
    EXPECT_EQ(kadrun::BlockLength(header), 0u);
    at = kadrun::ReadBlockHeader(r, at, &header);
    EXPECT_EQ(kadrun::BlockLength(header), 6u);
    EXPECT_EQ(r.GetRunError(), 0);
    // Beyond the code area: -1020 and zeros.
    EXPECT_EQ(kadrun::ReadCodeU32(r, 100000), 0u);
    EXPECT_EQ(r.GetRunError(), -1020);
}

TEST_F(ProgramTest, IndirectWords) {
    // The fourth argument true marks a word as indirect, so its operand names a variable instead
    // of being the value.
    ASSERT_EQ(start(oneTask({BlockBuilder(1)
                                 .word('X', Operand::U16, 100, true)
                                 .word('Y', Operand::I16, 2001, true)
                                 .word('Z', Operand::I16, 100, true)})),
              0);
    kadrun::ExecContext ctx;
    // Variables need a current context; without one a write to #2000 is dropped, as shown in
    // VariablesWithoutAContext. The pointer is cleared before ctx, a local object, goes out of
    // scope.
    runner->SetCurrentContext(&ctx);
    // #100 holds 2001.4 stored as a float, and #2001 holds 77 stored as an integer.
    kadrun::SetVar(*runner, 100, kadrun::FloatToBits(2001.4f), true);
    kadrun::SetVar(*runner, 2001, 77, false);
    kadrun::CodeWord w;
    // The first word starts at offset 4, just past the first block's header.
    uint32_t at = kadrun::ReadWord(*runner, 4, &w);
    bool f = true;
    // Traced: X reaches 77, the value in #2001, starting from the 2001.4 held in #100. Y names
    // #2001 directly and also gives 77. Z, an I16 operand naming #100, gives the float 2001.4
    // itself with f set.
    EXPECT_EQ(static_cast<int32_t>(kadrun::WordValue(*runner, w, &f)), 77);
    EXPECT_FALSE(f);
    at = kadrun::ReadWord(*runner, at, &w);
    EXPECT_EQ(kadrun::WordValueInt(*runner, w), 77);
    kadrun::ReadWord(*runner, at, &w);
    kadrun::WordValue(*runner, w, &f);
    EXPECT_TRUE(f);
    EXPECT_FLOAT_EQ(static_cast<float>(kadrun::WordValueReal(*runner, w)), 2001.4f);
    runner->SetCurrentContext(nullptr);
}

TEST_F(ProgramTest, ScanNextLineBlock) {
    ASSERT_EQ(start(oneTask(ProgramBuilder{"G00 X1", "G01 F100", "G01 X5 Y2 x9"}.blocks())), 0);
    double out[8] = {};
    // Asked with 3, the scan returns 3 and writes 5 and 2, the X and Y of "G01 X5 Y2 x9", into
    // out[0] and out[1]. Asked with 2, it returns 0.
    EXPECT_EQ(kadrun::ScanNextLineBlock(*runner, 0, 3, out), 3u);
    EXPECT_EQ(out[0], 5.0);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(kadrun::ScanNextLineBlock(*runner, 0, 2, out), 0u);
}

// The assembler writes a line as the block built word by word; lines it
// cannot read are refused.
TEST(ProgramWriter, AssemblerLines) {
    struct Case {
        const char* line;
        BlockBuilder block;
    } cases[] = {
        {"N10 G01 X10 Y2.5 z#100", BlockBuilder(10).g(1).integer('X', 10).real('Y', 2.5f).word('z', Operand::U16, 100, true)},
        {"N11 #5=#5+1", BlockBuilder(11).m(522).integer('#', 5).text("#5+1")},
        {"N12 Y3 = 1", BlockBuilder(12).m(522).integer('Y', 3).text("1")},
        {"N13 M98 P-4 S+7", BlockBuilder(13).m(98).integer('P', -4).integer('S', 7)},
        {"N14 FOR #5 S1 E3 D-1", BlockBuilder(14).m(504).u32(0).integer('#', 5).integer('S', 1).integer('E', 3).integer('D', -1)},
        {"N15 GOTO 7", BlockBuilder(15).m(510).word('L', Operand::U16, 7)},
        {"N16", BlockBuilder(16)},
        {"G04P.5T3", BlockBuilder(1).g(4).real('P', 0.5f).t(3)},
        {"if #1>2", BlockBuilder(1).m(500).u32(0).u32(0).text("#1>2")},
    };
    for (const Case& c : cases) {
        const auto blocks = ProgramBuilder{c.line}.blocks();
        ASSERT_EQ(blocks.size(), 1u) << c.line;
        EXPECT_EQ(blocks[0].encoded(), c.block.encoded()) << c.line;
    }
    // These lines are refused as soon as the builder is made. "JUMP nowhere" is refused only when
    // blocks() runs.
    for (const char* bad : {"G", "X1.2.3", "GOTO", "GOTO x", "ELSE 3", "JUMP", "G1 @", "X-"})
        EXPECT_THROW(ProgramBuilder{bad}, std::invalid_argument) << bad;
    EXPECT_THROW(ProgramBuilder{"JUMP nowhere"}.blocks(), std::invalid_argument);
}

// Structured instructions get the code offsets of the blocks they name.
TEST(ProgramWriter, StructuredTargets) {
    // There are 15 lines but only 13 blocks, because LABEL and MARK make no block of their own;
    // both point at the next block, the JUMP at index 12.
    const ProgramBuilder p{"IF #1>2",   "#5=1", "ELIF #1>1", "#5=2",     "ELSE",    "#5=3",     "ENDIF", "FOR #6 S1 E3",
                           "WHILE #7<2", "#7=#7+1", "ENDWHILE", "NEXT", "LABEL 4", "MARK end", "JUMP end"};
    const auto blocks = p.blocks();
    ASSERT_EQ(blocks.size(), 13u);
    // at[i] is the code offset where block i starts, built as a running sum of the encoded sizes,
    // so at[0] is 0.
    std::vector<uint32_t> at{0};
    for (const auto& b : blocks)
        at.push_back(at.back() + static_cast<uint32_t>(b.encoded().size()));
    auto operand = [&](size_t block, int n) {
        uint32_t v = 0;
        // Operand n is the 32-bit value at byte 4 + 4n of the block, copied as a native-endian
        // word.
        std::memcpy(&v, blocks[block].bytes().data() + 4 + 4 * n, 4);
        return v;
    };
    struct Target {
        size_t block;
        int operand;
        uint32_t offset;
    } targets[] = {{0, 0, at[2]},  {0, 1, at[6]},  {2, 0, at[4]}, {7, 0, at[12]},
                   {8, 0, at[11]}, {10, 0, at[8]}, {11, 0, at[7]}, {12, 0, at[12]}};
    for (const Target& t : targets)
        EXPECT_EQ(operand(t.block, t.operand), t.offset) << t.block;
    EXPECT_EQ(p.labels(), (std::vector<std::pair<int, uint32_t>>{{4, at[12]}}));
}

TEST_F(ProgramTest, VariablesWithAContext) {
    ASSERT_EQ(start(oneTask()), 0);
    std::filesystem::create_directories(dirs.data() / "SysConfig");
    kadrun::ExecContext ctx;
    runner->SetCurrentContext(&ctx);
    // The same kind of conversion ends differently by variable number. Traced: #30 = 2.5 reads as
    // 3 and #31 = -2.5 reads as -2, so halves go up, while #5 = 2.7 reads as 2.
    runner->SetVar_f(30, 2.5f);
    EXPECT_EQ(runner->GetVar_i(30), 3);
    runner->SetVar_f(31, -2.5f);
    EXPECT_EQ(runner->GetVar_i(31), -2);
    runner->SetVar_f(5, 2.7f);
    EXPECT_EQ(runner->GetVar_i(5), 2);
    runner->SetVar_i(2000, 5);
    EXPECT_EQ(runner->GetVar_i(2000), 5);
    // A bad float index reads 0, sets -1090 and halts the running program, which is run status 2.
    EXPECT_EQ(runner->GetVar_f(60), 0.0);
    EXPECT_EQ(runner->GetLastError(), -1090);
    EXPECT_EQ(runner->GetRunSts(), 2);
    char text[64];
    EXPECT_STREQ(runner->ErrCodeToStr(runner->GetLastError(), text, sizeof text), "invalid float variable index!");
    // The error is cleared so the next checks can show that #5009 and #5039 read 0 without setting
    // one.
    runner->SetLastError_(0);
    EXPECT_EQ(runner->GetVar_i(5009), 0);
    EXPECT_EQ(runner->GetVar_i(5039), 0);
    EXPECT_EQ(runner->GetLastError(), 0);

    runner->Tables().ToolTable.Tools[2].NomLength = 50.0f;
    // Writing tool 3 to #6400 puts it in pocket 0 and makes CurrentTool 2, the index of tool 3 in
    // Tools. #6100 then reads that tool's NomLength, 50.
    runner->SetVar_i(6400, 3);
    EXPECT_EQ(runner->Tables().PocketTable[0].ToolNo, 3);
    EXPECT_EQ(runner->Tables().CurrentTool, 2);
    EXPECT_EQ(runner->GetVar_f(6100), 50.0);
    // #7000 = 1 also sets the tool-length compensation status bit.
    runner->SetVar_i(7000, 1);
    EXPECT_EQ(runner->GetVar_i(7000), 1);
    EXPECT_TRUE(runner->HasStatusBits(kadrun::status::kToolLengthComp));
    // #9998 follows the clock in milliseconds. A virtual clock makes the 100 ms step exact, and
    // the real clock is put back afterwards.
    kadrun::testclock::UseVirtual(1000);
    const int before = runner->GetVar_i(9998);
    kadrun::testclock::Advance(100);
    EXPECT_EQ(runner->GetVar_i(9998) - before, 100);
    kadrun::testclock::UseReal();
    // #9999 reads the last error, and writing -1050 to it as a float sets the last error.
    runner->SetLastError_(-1210);
    EXPECT_EQ(runner->GetVar_i(9999), -1210);
    runner->SetVar_f(9999, -1050.0f);
    EXPECT_EQ(runner->GetLastError(), -1050);
    runner->SetCurrentContext(nullptr);
}

TEST_F(ProgramTest, VariablesWithoutAContext) {
    // With no context, #2000 drops the write and reads 0, while the 5000 range still reaches the
    // runner's tables.
    runner->SetVar_i(2000, 5);
    EXPECT_EQ(runner->GetVar_i(2000), 0);
    runner->SetVar_i(5000, 3);
    EXPECT_EQ(runner->Tables().TaskAxisMap[0][0], 3);
    // Speed keeps only the whole part, so 2500.7 is stored as 2500, while Accel keeps 12.5 as
    // given.
    runner->SetVar_f(5010, 2500.7f);
    EXPECT_EQ(runner->Tables().AxisSettings[0].Speed, 2500.0f);
    runner->SetVar_f(5020, 12.5f);
    EXPECT_EQ(runner->Tables().AxisSettings[0].Accel, 12.5f);
    runner->SetVar_f(5018, 1.0f);  // no record for axis 8
    // Every number: a value or its error, nothing outside a table.
    for (int n = 0; n <= 70000; n += 7) {
        runner->GetVar_f(n);
        runner->SetVar_i(n, 1);
    }
}

double eval(Runner& r, const std::string& text, int* flag = nullptr) {
    // The length is passed along with the text, so Evaluate is given the text's length and does
    // not look for a terminating NUL, and embedded NULs in ExpressionJunk stay inside the text.
    return kadrun::Evaluate(r, text.data(), static_cast<int>(text.size()), flag);
}

TEST_F(ProgramTest, Expressions) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"1+2*3", 7},   {"(1+2)*3", 9}, {"-3*-2", 6},    {"2^3^2", 512},     {"10-3-2", 9},     {"8/4/2", 4},
        {"7%3", 1},     {"-7%3", -1},   {"7.9%3", 1},    {"1<2", 1},         {"1=<2", 1},       {"2=>3", 0},
        {"3!=3", 0},    {"5!!3", 6},    {"6&3", 2},      {"6|1", 7},         {"~0", -1},        {"!0.4", 1},
        {"!0.5", 0},    {"1<<4", 16},   {"-16>>2", -4},  {"1<<33", 2},       {"0&&1", 0},       {"2||0", 1},
        {"0.4||0", 0},  {"sin 0", 0},   {"SQRT 16", 4},  {"log10 100", 2},   {"Log(1)", 0},     {"log 1", 0},
        {"1 2", 12},    {"(1) 2", 1},   {"(1+2", 3},     {"2 Q 3", 2},       {"", 0},           {"1\t+2", 1},
        {"3==3", 1},    {".5+.25", 0.75}, {"2*(3+4)", 14}, {"acos 1", 0},    {"s in 0", 0},     {"si", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(eval(*runner, c.text), c.value) << c.text;
    // flag is preset to 1: unknown text clears it, and good text leaves it at 1.
    int flag = 1;
    eval(*runner, "2 Q 3", &flag);
    EXPECT_EQ(flag, 0);
    flag = 1;
    eval(*runner, "1+2", &flag);
    EXPECT_EQ(flag, 1);
    // Dividing by zero is not caught here: % by 0 gives NaN and / by 0 gives infinity.
    EXPECT_TRUE(std::isnan(eval(*runner, "7%0")));
    EXPECT_TRUE(std::isinf(eval(*runner, "1/0")));
}

TEST_F(ProgramTest, ExpressionVariables) {
    ASSERT_EQ(start(oneTask()), 0);
    kadrun::ExecContext ctx;
    runner->SetCurrentContext(&ctx);
    runner->SetVar_i(5, 3);
    runner->SetVar_f(3, 2.5f);
    // Traced: #3 holds 2.5, so #3*2 is 5. ##5 reads #5 = 3 and then #3 = 2.5.
    EXPECT_EQ(eval(*runner, "#3*2"), 5.0);
    EXPECT_EQ(eval(*runner, "##5"), 2.5);
    EXPECT_EQ(eval(*runner, "#2000<100000"), 1.0);
    runner->SetCurrentContext(nullptr);
}

TEST_F(ProgramTest, ExpressionInputsAndOutputs) {
    // Platform 0 runs on the simulated card, so output 3 can be set through the binding. The
    // journal is switched on for the run and off again at the end, together with output 3, so
    // later tests start clean.
    auto pci = makeRunner(0);
    pmxsimJournalEnable(1);
    ASSERT_EQ(pci->Binding().Pci().DoPutOne(3, 1), 0);
    // After only output 3 is set, both X3 and Y3 read 1, while Y4 reads 0.
    EXPECT_EQ(eval(*pci, "X3"), 1.0);
    EXPECT_EQ(eval(*pci, "Y3"), 1.0);
    EXPECT_EQ(eval(*pci, "Y4"), 0.0);
    pci->Binding().Pci().DoPutOne(3, 0);
    pmxsimJournalEnable(0);
}

TEST_F(ProgramTest, ExpressionJunk) {
    std::mt19937 rng(7);
    // 1024 unclosed brackets give 0 and return normally.
    std::string text(1024, '(');
    EXPECT_EQ(eval(*runner, text), 0.0);
    // 2000 random strings of up to 63 bytes, NUL included. The fixed seed 7 makes a failing string
    // repeat on every run.
    for (int i = 0; i < 2000; ++i) {
        std::string junk(static_cast<size_t>(rng() % 64), '\0');
        for (char& c : junk)
            c = static_cast<char>(rng() % 256);
        eval(*runner, junk);
    }
    // A null text with a nonzero length gives 0.
    EXPECT_EQ(kadrun::Evaluate(*runner, nullptr, 5, nullptr), 0.0);
}

} // namespace
