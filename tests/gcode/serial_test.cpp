// The serial port over a pseudo-terminal and the spindle controller link.
#include "RunClock.h"
#include "Runner.h"
#include "SerialPort.h"
#include "SpindleLink.h"
#include "TempDirs.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kadrun::SerialPort;
using kadrun::SpindleLink;

// A pseudo-terminal whose slave is COM port n; the test plays the peer on the master.
struct Pty {
    int master = -1, slave = -1;
    std::string var;
    explicit Pty(int port) {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        var = "AXIORA_COM" + std::to_string(port);
        ::setenv(var.c_str(), name, 1);
    }
    ~Pty() {
        ::unsetenv(var.c_str());
        ::close(master);
        ::close(slave);
    }
    // Reads exactly n bytes the runner sent (bounded).
    std::vector<uint8_t> take(size_t n, int ms = 3000) {
        std::vector<uint8_t> out;
        while (out.size() < n) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                break;
            uint8_t b[64];
            const ssize_t k = ::read(master, b, std::min(sizeof b, n - out.size()));
            if (k <= 0)
                break;
            out.insert(out.end(), b, b + k);
        }
        return out;
    }
    void answer(uint8_t b) { (void)!::write(master, &b, 1); }
};

TEST(SpindleFrames, Bytes) {
    EXPECT_EQ(kadrun::SpindleCommandFrame(29, 1), (std::vector<uint8_t>{0x06, 0x1D, 0x6B, 0x01, 0x66, 0x01, 0x0A}));
    EXPECT_EQ(kadrun::SpindleSpeedFrame(29, 12345),
              (std::vector<uint8_t>{0x08, 0x1D, 0x6B, 0x01, 0x66, 0x10, 0x04, 0xD2, 0x23}));
    const auto nine = kadrun::SpindleSpeedFrame(29, 9);
    EXPECT_EQ(nine[6], 0);
    EXPECT_EQ(nine[7], 0);
}

TEST(SerialPortTest, OpenRefusals) {
    SerialPort p;
    EXPECT_FALSE(p.Open(0, 19200, 8, 0));
    EXPECT_FALSE(p.Open(10, 19200, 8, 0));
    axtest::TempDirs dirs;
    const auto file = dirs.root() / "plain";
    std::ofstream(file) << "x";
    ::setenv("AXIORA_COM3", file.c_str(), 1);
    EXPECT_FALSE(p.Open(3, 19200, 8, 0));
    ::unsetenv("AXIORA_COM3");
    Pty pty(5);
    EXPECT_TRUE(p.Open(5, 19200, 8, 0));
    SerialPort second;
    EXPECT_FALSE(second.Open(5, 19200, 8, 0));
    EXPECT_EQ(p.Close(), 1);
    EXPECT_EQ(p.Write("x", 1), 0);
    uint8_t b;
    EXPECT_EQ(p.Read(&b, 1, 5), 0);
}

TEST(SerialPortTest, HangUpEndsAWait) {
    auto pty = std::make_unique<Pty>(5);
    SerialPort p;
    ASSERT_TRUE(p.Open(5, 19200, 8, 0));
    ::close(pty->master);
    pty->master = ::open("/dev/null", O_RDONLY);
    const auto t0 = std::chrono::steady_clock::now();
    uint8_t buf[8];
    int got = 0;
    EXPECT_FALSE(p.ReadUntil(0x04, buf, 8, &got, 2000));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
}

TEST(SpindleLinkTest, FramesAndAnswers) {
    Pty pty(5);
    SpindleLink link;
    ASSERT_TRUE(link.Port().Open(5, 19200, 8, 0));
    std::thread peer([&] {
        pty.take(7);
        pty.answer(0x06);
        pty.take(7);
        pty.answer(0x15);
        pty.take(9);
        pty.answer(0x33);
    });
    EXPECT_TRUE(link.SpindleSendCommand(29, 1));
    EXPECT_FALSE(link.SpindleSendCommand(29, 3));
    EXPECT_TRUE(link.SpindleSendSpeed(29, 12345));
    peer.join();
}

TEST(SpindleLinkTest, MailboxLimitsOnTheTestClock) {
    Pty pty(5);
    kadrun::testclock::UseVirtual(100000);
    SpindleLink link;
    link.OpenSpindleLink();
    std::thread advance([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kadrun::testclock::Advance(5001);
    });
    EXPECT_EQ(link.PostSpindleCommand(2), 0);  // not served: it stays
    advance.join();
    EXPECT_EQ(link.MailboxCommand(), 2);
    link.CloseSpindleLink();
    kadrun::testclock::UseReal();
}

TEST(SpindleLinkTest, TwoPostersInTurn) {
    Pty pty(5);
    SpindleLink link;
    link.OpenSpindleLink();
    std::thread peer([&] {
        for (int i = 0; i < 2; ++i) {
            const auto frame = pty.take(7);
            if (frame.size() == 7)
                pty.answer(0x06);
        }
    });
    int r1 = -1, r3 = -1;
    std::thread a([&] { r1 = link.PostSpindleCommand(1); });
    std::thread b([&] { r3 = link.PostSpindleCommand(3); });
    a.join();
    b.join();
    peer.join();
    EXPECT_EQ(r1, 1);
    EXPECT_EQ(r3, 1);
    link.CloseSpindleLink();
}

TEST(SpindleLinkTest, EnableSpindleSwitchesOutputSix) {
    axtest::TempDirs dirs;
    std::filesystem::create_directories(dirs.data() / "SysConfig");
    Pty pty(5);
    kadrun::Runner::Options o;
    o.startThread = false;
    o.bindDevices = false;
    o.testDeviceFile = AXIORA_OUT_DIR "/libPmxSDK.so";
    o.testPlatform = 0;
    kadrun::Runner runner(o);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    EXPECT_EQ(runner.EnableSpindle(1), 1);
    EXPECT_EQ(pmxsimJournalCountOf("pmxDoPutOne(6,1)"), 1);
    EXPECT_TRUE(pty.take(1, 50).empty());
    runner.EnableSpindle(0);
    pmxsimJournalEnable(0);
}

} // namespace
