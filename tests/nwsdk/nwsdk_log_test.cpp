// The library's log: levels, sinks, the file and its folder, whole lines
// under threads, the four log exports and the library's export list.
#include "Log.h"
#include "NwSdkExports.h"
#include "NwTestIpc.h"

#include "AxioraHost.h"
#include "TempDirs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace nwsdk;
namespace fs = std::filesystem;

namespace {

// Captureless lambdas can be passed to axHostSetDebugCapture as plain function pointers, so the
// capture callback reaches the fixture's vector through this global; SetUp points it at `captured`
// and TearDown clears it.
std::vector<std::string>* g_captured = nullptr;

// g_Log is one global shared by every test, so the fixture puts it back to mode 0 and level 1 both
// before and after each test, keeping settings from leaking between tests.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Log.SetMode(0);
        g_Log.SetLevel(1);
        g_captured = &captured;
        axHostSetDebugCapture([](void*, const char* t) { g_captured->push_back(t); }, nullptr);
        // The message hook gets `this` as its user pointer, records each box's text and flags, and
        // returns 1 in place of a user's answer.
        axHostSetMessageHook(
            [](void* u, const char* text, const char* caption, unsigned flags) {
                auto* self = static_cast<LogTest*>(u);
                self->boxes.push_back(text);
                self->boxFlags = flags;
                (void)caption;
                return 1;
            },
            this);
    }
    void TearDown() override {
        g_Log.SetMode(0);
        g_Log.SetLevel(1);
        axHostSetDebugCapture(nullptr, nullptr);
        axHostSetMessageHook(nullptr, nullptr);
        g_captured = nullptr;
    }

    // The one file the log writes into under dir.
    static fs::path onlyLogFile(const fs::path& dir) {
        // The search is recursive because the log file sits inside a dated subfolder; when no file
        // is found it returns an empty path, so the test goes on with the EXPECT failure recorded.
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) files.push_back(e.path());
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files[0];
    }

    std::vector<std::string> captured;
    std::vector<std::string> boxes;
    // 99 is a value the hook never stores, so a later check for 0 shows that the hook really ran.
    unsigned boxFlags = 99;
    axtest::TempDirs dirs;
};

// Lines read with getline keep the '\r' of the log's "\r\n" ending, which is why the pattern ends
// in \r$.
const std::regex kStamp(R"(^\[\d\d/\d\d\|\d\d:\d\d:\d\d:\d{4}\] \(P\[\d{8}\],T\(\d{8}\]\) \{.*\}\r$)");

// Binary mode keeps each line's trailing '\r', as kStamp expects.
std::vector<std::string> lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l)) out.push_back(l);
    return out;
}

// Mode 0 writes nothing even at level 10; a null out-pointer or a null folder returns -100, leaves
// mode and level unchanged and shows no box.
TEST_F(LogTest, DefaultLogWritesNothingAndNullOutputsAreRefused) {
    EXPECT_EQ(nwGnLogLevel_Set(10), 0);
    g_Log.Write(4, "not shown");
    EXPECT_TRUE(captured.empty());
    int v = -1;
    EXPECT_EQ(nwGnLogLevel_Get(&v), 0);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(nwGnLogMode_Get(&v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(nwGnLogLevel_Get(nullptr), -100);
    EXPECT_EQ(nwGnLogMode_Get(nullptr), -100);
    EXPECT_EQ(nwGnLogMode_Set(1, nullptr), -100);
    EXPECT_EQ(g_Log.GetMode(), 0);
    EXPECT_EQ(g_Log.GetLevel(), 10);
    EXPECT_TRUE(boxes.empty());
}

// The time is read before the call so the expected folder and file names can be built. A
// successful nwGnLogMode_Set also raises the level from 1 to 10.
TEST_F(LogTest, ModeSetMakesTheHourFolderAndTheFileAndReopensItEmpty) {
    const fs::path dir = dirs.root() / "logs";
    fs::create_directories(dir);
    std::time_t t = std::time(nullptr);
    ASSERT_EQ(nwGnLogMode_Set(2, dir.c_str()), 0);
    EXPECT_EQ(g_Log.GetLevel(), 10);
    const fs::path file = onlyLogFile(dir);
    std::tm tm {};
    localtime_r(&t, &tm);
    char folder[64], name[128];
    std::snprintf(folder, sizeof folder, "[%04d-%02d-%02d(%02d)]", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour);
    // The process id is zero-padded to eight digits, so pid 1234 appears as 00001234.
    std::snprintf(name, sizeof name, "nwSDK-(%08d[%s])[%04d-%02d-%02d]=[00000000].LOG", int(getpid()),
                  ExecutableName().c_str(), tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    EXPECT_EQ(file.parent_path().filename().string(), folder);
    EXPECT_EQ(file.filename().string(), name);
    // The file is expected to be readable and writable by its owner only, and the folder to be
    // 0700.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // The first line of a new file is the exit trace of the nwGnLogMode_Set call that opened it,
    // with its mode, folder and return value 0.
    std::ifstream in(file, std::ios::binary);
    std::string first;
    std::getline(in, first, '\n');
    const std::regex exitLine(
        R"(^\[\d\d/\d\d\|\d\d:\d\d:\d\d:\d{4}\] \(P\[\d{8}\],T\(\d{8}\]\) \{\[     nwGnLogMode_Set\],\[LogMode = 00000002, \*szLogDir = .*, ReturnValue = 00000000\] --\}\r$)");
    EXPECT_TRUE(std::regex_match(first, exitLine)) << first;

    g_Log.Write(4, "more");
    EXPECT_EQ(lines(file).size(), 2u);
    // A second call within the hour empties and reopens the same name.
    ASSERT_EQ(nwGnLogMode_Set(2, dir.c_str()), 0);
    const fs::path again = onlyLogFile(dir);
    // The reopen check runs only while the folder name still matches the hour read above. The file
    // is then emptied and holds just the second call's exit line.
    if (again.parent_path().filename().string() == folder) {
        EXPECT_EQ(again, file);
        EXPECT_EQ(lines(file).size(), 1u);
    }
}

// Each bad folder gives -100 and exactly one box with flags 0, and mode and level stay as they
// were. The three cases are a path below a regular file, the regular file itself, and a path over
// 4100 characters. The level of 3 shows that a failed call does not reset it to 10.
TEST_F(LogTest, BadFoldersAreRefusedWithAMessageAndTheLogKept) {
    const fs::path plain = dirs.root() / "plain";
    std::ofstream(plain) << "x";
    g_Log.SetLevel(3);
    const std::string tooLong = (dirs.root() / std::string(4100, 'a')).string();
    for (const std::string& dir : {(plain / "sub").string(), plain.string(), tooLong}) {
        boxes.clear();
        EXPECT_EQ(nwGnLogMode_Set(2, dir.c_str()), -100) << dir.size();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], "[nwSDKDLL] Invalid Logging Directory Argument");
        EXPECT_EQ(boxFlags, 0u);
        EXPECT_EQ(g_Log.GetMode(), 0);
        EXPECT_EQ(g_Log.GetLevel(), 3);
    }
    EXPECT_FALSE(fs::exists(plain / "sub"));
}

// These checks show that mode 6 writes to standard output as well as to the file, while mode 2
// writes to the file only. A message is kept when its level is at or below the current level.
TEST_F(LogTest, LevelsAndSinks) {
    const fs::path dir = dirs.root() / "sinks";
    ASSERT_EQ(nwGnLogMode_Set(6, dir.c_str()), 0);
    const fs::path file = onlyLogFile(dir);
    g_Log.SetLevel(4);

    // Standard output goes to a file of ours while the lines are written.
    const fs::path outFile = dirs.root() / "stdout.txt";
    // Flushing before the redirect keeps earlier buffered output out of the file. The saved
    // descriptor restores fd 1 afterwards.
    fflush(stdout);
    const int saved = dup(1);
    const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    g_Log.Write(4, "level four %d", 4);
    g_Log.Write(5, "level five");
    g_Log.SetLevel(3);
    g_Log.Write(4, "dropped at three");
    g_Log.SetLevel(10);
    ASSERT_EQ(nwGnLogMode_Set(2, dir.c_str()), 0);
    g_Log.Write(4, "file only");
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(fd);

    const std::string out = axtest::readFile(outFile);
    EXPECT_NE(out.find("{level four 4}\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("level five"), std::string::npos);
    EXPECT_EQ(out.find("dropped"), std::string::npos);
    EXPECT_EQ(out.find("file only"), std::string::npos);
    const std::string logged = axtest::readFile(file);
    EXPECT_NE(logged.find("{file only}\r\n"), std::string::npos) << logged;

    // Mode 1 sends each line to the debug capture. The captured text carries one more character
    // after '\r', which is cut off before matching kStamp.
    captured.clear();
    g_Log.SetMode(1);
    g_Log.Write(0, "to the debugger");
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_TRUE(std::regex_match(captured[0].substr(0, captured[0].size() - 1), kStamp)) << captured[0];
    EXPECT_NE(captured[0].find("{to the debugger}"), std::string::npos);
}

// The 5000-character message comes out once, with its text cut to kLogTextMax characters between
// the braces.
TEST_F(LogTest, LongMessagesAreCutNeverDropped) {
    g_Log.SetLevel(10);
    g_Log.SetMode(1);
    const std::string huge(5000, 'x');
    g_Log.Write(1, "%s", huge.c_str());
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_NE(captured[0].find("{" + std::string(kLogTextMax, 'x') + "}\r\n"), std::string::npos);
}

// 8 threads write 1000 lines each, which with the opening exit line makes 8001 lines. Each line
// must match the whole pattern, which rules out interleaved writes, and the 8000 distinct bodies
// show that no line was lost or repeated.
TEST_F(LogTest, EightThreadsWriteWholeLines) {
    const fs::path dir = dirs.root() / "threads";
    ASSERT_EQ(nwGnLogMode_Set(2, dir.c_str()), 0);
    const fs::path file = onlyLogFile(dir);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 1000; ++i) g_Log.Write(5, "thread %d line %04d ends here", t, i);
        });
    for (auto& th : threads) th.join();
    const auto all = lines(file);
    ASSERT_EQ(all.size(), 8001u);
    const std::regex line(R"(^\[\d\d/\d\d\|\d\d:\d\d:\d\d:\d{4}\] \(P\[\d{8}\],T\(\d{8}\]\) \{thread \d line \d{4} ends here\}\r$)");
    std::set<std::string> seen;
    for (std::size_t i = 1; i < all.size(); ++i) {
        ASSERT_TRUE(std::regex_match(all[i], line)) << all[i];
        // Cutting from '{' drops the time and ids, so uniqueness rests on the thread and line
        // numbers.
        seen.insert(all[i].substr(all[i].find('{')));
    }
    EXPECT_EQ(seen.size(), 8000u);
}

// Names are right-aligned in 20 columns: "nwmSxMove" is 9 characters after 11 spaces. Integers
// take 8 characters with the sign counted, so -1 becomes -0000001. Pointer outputs get '*' and
// print the pointed-to value, or 00000000 for null. Doubles print six decimals and text is
// right-aligned in 8 columns. A true last argument to TraceExit writes "Data.ReturnValue".
TEST(TraceLines, EntryAndExitForms) {
    int out = 42;
    int* none = nullptr;
    double d = 1.5;
    TraceArgs args;
    args.In("Axis", 3).Out("State", &out).Out("Missing", none).Out("Pos", &d).InText("Text", "ab");
    EXPECT_EQ(TraceEntry("nwmSxMove", args),
              "[           nwmSxMove],[Axis = 00000003, *State = 00000042, *Missing = 00000000, *Pos = 1.500000, Text "
              "=       ab] ++");
    EXPECT_EQ(TraceExit("nwmSxMove", TraceArgs().In("Axis", -1), -20003, false),
              "[           nwmSxMove],[Axis = -0000001, ReturnValue = -0020003] --");
    EXPECT_EQ(TraceExit("nwmSxMove", TraceArgs().In("Axis", 1), 5, true),
              "[           nwmSxMove],[Axis = 00000001, Data.ReturnValue = 00000005] --");
    EXPECT_EQ(TraceEntry("nwGnUnSearchDevice", TraceArgs()), "[  nwGnUnSearchDevice] ++");
    EXPECT_EQ(TraceExit("nwGnUnSearchDevice", TraceArgs(), 0, true),
              "[  nwGnUnSearchDevice],[Data.ReturnValue = 00000000] --");
}

TEST(ExportList, TheLibraryExportsExactlyItsBuiltRows) {
    // BuiltExports.def, expanded through NWSDK_BUILT, lists the names that should exist. Each
    // NWSDK_ALL and NWSDK_EXTRA row must resolve exactly when it is in that list.
    void* lib = dlopen(AXIORA_OUT_DIR "/libnwSDKDLL.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const std::set<std::string> built = {
#define NWSDK_BUILT(Name) #Name,
#include "BuiltExports.def"
#undef NWSDK_BUILT
    };
    int found = 0;
#define ROW_(R, Name, Params, Args)                                                    \
    {                                                                                  \
        const bool has = dlsym(lib, #Name) != nullptr;                                 \
        EXPECT_EQ(has, built.count(#Name) == 1) << #Name;                              \
        found += has;                                                                  \
    }
    NWSDK_ALL(ROW_)
    NWSDK_EXTRA(ROW_)
#undef ROW_
    EXPECT_EQ(found, int(built.size()));
    // The mangled symbol of nwsdk::g_Log must not be exported.
    EXPECT_EQ(dlsym(lib, "_ZN6nwsdk5g_LogE"), nullptr);
    dlclose(lib);
}

// The functions a library exports by name, its test hooks (nwdouble...) left out.
std::set<std::string> exportedFunctions(const std::string& path) {
    std::set<std::string> names;
    // nm prints "address type name" for each defined dynamic symbol, and only type T (code) is
    // kept. If popen fails, the empty set makes the comparison fail.
    FILE* p = popen(("nm -D --defined-only " + path).c_str(), "r");
    if (!p) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
        char addr[64], type[8], name[900];
        // The field widths keep sscanf inside the buffers. rfind at position 0 tests for the
        // "nwdouble" prefix.
        if (std::sscanf(line, "%63s %7s %899s", addr, type, name) == 3 && std::string(type) == "T" &&
            std::string(name).rfind("nwdouble", 0) != 0)
            names.insert(name);
    }
    pclose(p);
    return names;
}

// The real library and the recording double must both export exactly the 271 built names, no more
// and no fewer.
TEST(ExportList, TheLibraryAndTheRecordingDoubleExportTheSame271Names) {
    const std::set<std::string> built = {
#define NWSDK_BUILT(Name) #Name,
#include "BuiltExports.def"
#undef NWSDK_BUILT
    };
    EXPECT_EQ(built.size(), 271u);
    EXPECT_EQ(exportedFunctions(AXIORA_OUT_DIR "/libnwSDKDLL.so"), built);
    EXPECT_EQ(exportedFunctions(AXIORA_TEST_BIN_DIR "/nwdouble/libnwSDKDLL.so"), built);
}

} // namespace
