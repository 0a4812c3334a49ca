// The sanitizer settings of the build (cmake/SanitizerOptions.cpp) as the
// runtime of each program took them: this test program and the programs the
// tests start, asked to list their flags.
#include "ChildProcess.h"
#include "TempDirs.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

#if defined(__SANITIZE_THREAD__)
constexpr const char* OptionsVariable = "TSAN_OPTIONS";
#else
constexpr const char* OptionsVariable = "ASAN_OPTIONS";
#endif

// The value a flag took, from the runtime's help=1 listing:
// "\t<flag>\n\t\t- <text> (Current Value: <value>)"; empty when not listed.
std::string currentValue(const std::string& listing, const std::string& flag) {
    std::smatch m;
    const std::regex line("\t" + flag + "\n\t\t- [^\n]*\\(Current Value[^:]*: ([^)\n]*)\\)\n");
    return std::regex_search(listing, m, line) ? m[1].str() : std::string();
}

// Runs program with help=1 added to the sanitizer options the tests run
// with, until it has listed its flags (it is stopped then if still running).
std::string flagListing(const std::string& program, const std::vector<std::string>& argv,
                        const std::filesystem::path& output) {
    const char* inherited = std::getenv(OptionsVariable);
    const std::string saved = inherited ? inherited : "";
    ::setenv(OptionsVariable, (saved.empty() ? "" : saved + ":").append("help=1").c_str(), 1);
    const pid_t pid = axtest::spawnProgram(program, argv, output.string());
    if (inherited)
        ::setenv(OptionsVariable, saved.c_str(), 1);
    else
        ::unsetenv(OptionsVariable);
    if (pid < 0)
        return {};
    bool ended = false;
    axtest::waitUntil([&] {
        int status = 0;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        return ended || !currentValue(axtest::readFile(output), "intercept_tls_get_addr").empty();
    });
    if (!ended)
        axtest::stopProcess(pid);
    return axtest::readFile(output);
}

struct Program {
    const char* name;
    std::string path;
    std::vector<std::string> args;  // so that it ends soon by itself where it can
};

class SanitizerOptionsTest : public axtest::TempDirsTest {};

TEST_F(SanitizerOptionsTest, EveryProgramTheTestsRunTakesTheBuildsOptions) {
    const std::vector<Program> programs = {
        {"this test program", "/proc/self/exe", {"--gtest_list_tests"}},
        {"the daemon", AXIORA_OUT_DIR "/nwSDKDaemon", {"--port", "none"}},
        {"the log server", AXIORA_OUT_DIR "/Varnel_Log_Server", {}},
        {"the scripted daemon", AXIORA_TEST_BIN_DIR "/nwfake/nwSDKDaemon",
         {"--ipc-suffix", "_sanitizer_options_" + std::to_string(::getpid()), "--no-listen"}},
        {"the G-code runner's host", AXIORA_TEST_BIN_DIR "/kadrun_test_host", {}},
    };
    for (const Program& p : programs) {
        std::vector<std::string> argv = {p.path};
        argv.insert(argv.end(), p.args.begin(), p.args.end());
        const std::string listing = flagListing(p.path, argv, dirs.root() / "flags.txt");
        const std::string tls = currentValue(listing, "intercept_tls_get_addr");
        EXPECT_EQ(tls, "false") << p.name << (tls.empty() ? "\n" + listing : std::string());
#if defined(__SANITIZE_THREAD__)
        EXPECT_EQ(currentValue(listing, "suppressions"), AXIORA_TSAN_SUPPRESSIONS) << p.name;
#else
        EXPECT_EQ(currentValue(listing, "detect_leaks"), "true") << p.name;
        EXPECT_EQ(currentValue(listing, "strict_string_checks"), "true") << p.name;
#endif
    }
}

#if !defined(__SANITIZE_THREAD__)
// A leak check while a thread's dynamic TLS block lies where the runtime's
// __tls_get_addr interceptor misreads its range: with the interception on,
// LeakSanitizer faults scanning that range ("Tracer caught signal 11").
TEST_F(SanitizerOptionsTest, ALeakCheckSurvivesADynamicTlsBlockOnTheOffsetTheRuntimeMisreads) {
    const std::string child = AXIORA_TEST_BIN_DIR "/tls_probe_child";
    const auto output = dirs.root() / "probe.txt";
    const pid_t pid =
        axtest::spawnProgram(child, {child, AXIORA_TEST_BIN_DIR "/libaxiora_tls_probe.so"}, output.string());
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const std::string text = axtest::readFile(output);
    ASSERT_NE(text.find("a block landed 16 bytes past a 4 KiB boundary"), std::string::npos) << text;
    EXPECT_EQ(text.find("LeakSanitizer has encountered a fatal error"), std::string::npos) << text;
    EXPECT_NE(text.find("leak check: none"), std::string::npos) << text;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
}
#endif

} // namespace
