// The device library's log-server sink through its client: Alt+F12 sends the
// export lines as records to the server program found beside the library.
#include "AxioraHost.h"
#include "DevLibLoader.h"
#include "TempDirs.h"
#include "log_server_process.h"
#include "varl_log_socket.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {
// The key code and flags passed to axHostForwardKey; bits 29 and 30 are the Alt-held and
// key-was-down bits of a Windows key message.
constexpr uintptr_t kVkF12 = 0x7B;
constexpr intptr_t kAltRelease = (1 << 29) | (1 << 30);

// Keeps only output lines starting with a digit, the type field of an echoed record; the unsigned
// char cast keeps isdigit defined for bytes above 127.
std::vector<std::string> recordLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0])))
            lines.push_back(l);
    }
    return lines;
}
} // namespace

class VarlLogDevlib : public axtest::TempDirsTest {
protected:
    // Clears AXIORA_LOG_SERVER so the test does not depend on the caller's environment.
    void SetUp() override {
        ::unsetenv("AXIORA_LOG_SERVER");
        logtest::becomeSubreaper();
    }
};

TEST_F(VarlLogDevlib, AltF12SendsExportLinesToTheServerBesideTheLibrary) {
    const fs::path out = dirs.data() / "log" / "Varnel_Log_Server.out";
    const std::string sock = varllog::socketPath("Fast Log Server - QUENZAR");
    {
        // Scoped so the library is unloaded before the wait for the stop record.
        devtest::DevLib lib;
        ASSERT_TRUE(lib.load("libQuenRTEXDll.so")) << lib.error;
        EXPECT_THAT(axtest::readFile(dirs.config() / "axiorav3" / "registry.ini"),
                    HasSubstr("[Software\\QUENZAR_Log\\QUENZAR_Log]\nLoggingDisabled=0\n"));
        // The first Alt+F12 turns logging on, which GnGetLogMode then reports as mode 8.
        axHostForwardKey(kVkF12, kAltRelease);
        int mode = 0;
        ASSERT_EQ(lib.GnGetLogMode(&mode), 0);
        EXPECT_EQ(mode, 8);
        EXPECT_EQ(lib.GnSetServoOn(0, 1), -4319);
        // Polls the server's output until the traced call appears, printing the output if it never
        // does.
        ASSERT_TRUE(logtest::waitUntil([&] {
            return axtest::readFile(out).find("GnSetServoOn(Axis:[00000000],dwIsOn:[00000001]) ++") !=
                   std::string::npos;
        })) << axtest::readFile(out);
        axHostForwardKey(kVkF12, kAltRelease); // off again
    } // unloading sends the stop record
    ASSERT_TRUE(logtest::waitUntil([&] { return axtest::readFile(out).find("\n7\t") != std::string::npos; }));

    const auto lines = recordLines(axtest::readFile(out));
    ASSERT_GE(lines.size(), 5u);
    // The opening records are control records 2, 4 and 6, checked by their leading digit only.
    EXPECT_EQ(lines[0][0], '2');
    EXPECT_EQ(lines[1][0], '4');
    EXPECT_EQ(lines[2][0], '6');
    EXPECT_EQ(lines.back()[0], '7');
    bool entry = false;
    for (const auto& l : lines) {
        if (l.find("GnSetServoOn(Axis:[00000000],dwIsOn:[00000001]) ++") == std::string::npos)
            continue;
        entry = true;
        EXPECT_THAT(l, ::testing::StartsWith("0\t"));
        EXPECT_THAT(l, HasSubstr("Log.cpp\t"));
        // 1037 is 0x40D, the D/W/F/IN-OUT filter, written in decimal.
        EXPECT_THAT(l, HasSubstr("\t1037\tGnSetServoOn"));
    }
    EXPECT_TRUE(entry);

    // The server outlives the unload, so it is found through its socket and stopped here.
    const pid_t pid = logtest::serverPid(sock);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(logtest::stopProcess(pid), 0);
}
