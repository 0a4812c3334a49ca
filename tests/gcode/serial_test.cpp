// The serial port over a pseudo-terminal and the spindle controller link.
#include "RunClock.h"
#include "Runner.h"
#include "EncoderLink.h"
#include "SerialPort.h"
#include "SpindleLink.h"
#include "TempDirs.h"
#include "WaitUntil.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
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
    // The test reads and writes on master. slave is the device end whose name goes into the
    // environment variable held in var.
    int master = -1, slave = -1;
    std::string var;
    explicit Pty(int port) {
        char name[256] = {};
        // openpty writes the slave's path into name, and setenv makes AXIORA_COM<port> point at
        // it, replacing any earlier value. The destructor removes the variable and closes both
        // ends.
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
        // Each poll waits up to ms. A timeout, error or end of file stops the loop early, so the
        // result may be shorter than n. Each read asks only for the bytes still missing, so
        // anything beyond n stays for the next take.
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
    // The (void)! discards write's result without a warning.
    void answer(uint8_t b) { (void)!::write(master, &b, 1); }
};

TEST(SpindleFrames, Bytes) {
    // The leading byte counts the bytes after it (6 here). The last byte makes the frame sum to
    // zero modulo 256: 0x06+0x1D+0x6B+0x01+0x66+0x01 = 0xF6, and 0xF6+0x0A = 0x100. Address 29 is
    // 0x1D.
    EXPECT_EQ(kadrun::SpindleCommandFrame(29, 1), (std::vector<uint8_t>{0x06, 0x1D, 0x6B, 0x01, 0x66, 0x01, 0x0A}));
    // The data bytes 0x04 0xD2 are 1234, which is 12345 / 10 in big-endian. The frame also sums to
    // 0x200, zero modulo 256.
    EXPECT_EQ(kadrun::SpindleSpeedFrame(29, 12345),
              (std::vector<uint8_t>{0x08, 0x1D, 0x6B, 0x01, 0x66, 0x10, 0x04, 0xD2, 0x23}));
    // With a speed of 9, the same division gives 0, so both data bytes are zero.
    const auto nine = kadrun::SpindleSpeedFrame(29, 9);
    EXPECT_EQ(nine[6], 0);
    EXPECT_EQ(nine[7], 0);
}

TEST(SerialPortTest, OpenRefusals) {
    SerialPort p;
    // Ports 0 and 10 are refused. So is port 3 when its variable names a plain file. Port 5 on a
    // pty opens, but a second open of it is refused while the first is open. After Close, Write
    // and Read give 0.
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
    // Although the wait allows 20000 ms, the hang-up must end it with false well within 10 s.
    EXPECT_FALSE(p.ReadUntil(0x04, buf, 8, &got, 20000));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
}

TEST(SpindleLinkTest, FramesAndAnswers) {
    Pty pty(5);
    SpindleLink link;
    ASSERT_TRUE(link.Port().Open(5, 19200, 8, 0));
    // The peer acknowledges the first command with 0x06, refuses the second with 0x15 and answers
    // the speed frame with 0x33. The expected results are true, false, true.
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

// With the refresh on, the speed goes out on the thread's first pass and
// again once 2000 ms of the test clock have passed, not earlier; after the
// refresh stops nothing more goes out.
TEST(SpindleLinkTest, RefreshOnTheTestClock) {
    Pty pty(5);
    // From here the link's time moves only when Advance is called.
    kadrun::testclock::UseVirtual(100000);
    SpindleLink link;
    // Refresh and speed are set before the link opens, so the first frame is expected as soon as
    // the thread starts.
    link.StartSpindleRefresh();
    link.SetSpindleSpeed(12345);
    const auto frame = kadrun::SpindleSpeedFrame(29, 12345);
    link.OpenSpindleLink();
    EXPECT_EQ(pty.take(9), frame);
    pty.answer(0x06);
    int advanced = 0, refreshedAt = -1;
    // A thread slow to wake on a loaded machine sends it at a later step: it is
    // still seen, and not before 2000 ms.
    while (refreshedAt < 0 && advanced < 20000) {
        kadrun::testclock::Advance(500);
        advanced += 500;
        // Before 2000 ms a frame would be early, so a short 50 ms look is enough. From 2000 ms on
        // the look is 200 ms, so a slow thread is still caught.
        const auto got = pty.take(9, advanced >= 2000 ? 200 : 50);
        if (!got.empty()) {
            EXPECT_EQ(got, frame);
            refreshedAt = advanced;
            pty.answer(0x06);
        }
    }
    EXPECT_GE(refreshedAt, 2000);
    link.StopSpindleRefresh();
    // 5000 ms more than the 2000 ms period passes after the stop, yet no byte may arrive.
    kadrun::testclock::Advance(5000);
    EXPECT_TRUE(pty.take(1, 100).empty());
    link.CloseSpindleLink();
    // Puts back the real clock so later tests are unaffected.
    kadrun::testclock::UseReal();
}

TEST(SpindleLinkTest, MailboxLimitsOnTheTestClock) {
    Pty pty(5);
    kadrun::testclock::UseVirtual(100000);
    SpindleLink link;
    link.OpenSpindleLink();
    // No peer answers, so the post can only end by its time limit. The limit is passed by
    // advancing the virtual clock once the post is seen waiting.
    std::thread advance([&] {
        // The command shows in the mailbox once the post waits on its limit.
        axtest::waitUntil([&] { return link.MailboxCommand() == 2; });
        // 5001 ms is just past a 5000 ms limit.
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
    // The peer acknowledges two 7-byte frames, one per poster. Both posts returning 1 shows they
    // are served one after the other and neither is lost.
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
    // The runner runs without its thread or bound devices, using the simulated Pmx library on
    // platform 0. The journal then records its calls.
    o.startThread = false;
    o.bindDevices = false;
    o.testDeviceFile = AXIORA_OUT_DIR "/libPmxSDK.so";
    o.testPlatform = 0;
    kadrun::Runner runner(o);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    // Enabling the spindle must make exactly one pmxDoPutOne(6,1) call and send no byte to the
    // serial port within 50 ms.
    EXPECT_EQ(runner.EnableSpindle(1), 1);
    EXPECT_EQ(pmxsimJournalCountOf("pmxDoPutOne(6,1)"), 1);
    EXPECT_TRUE(pty.take(1, 50).empty());
    runner.EnableSpindle(0);
    pmxsimJournalEnable(0);
}

// The amplifier's side of one exchange; returns the bytes the runner sent.
std::vector<uint8_t> amplifier(Pty& pty, uint8_t command, const std::vector<uint8_t>& data, int checksumOffset = 0) {
    std::vector<uint8_t> seen;
    auto take = [&](size_t n) {
        auto b = pty.take(n);
        seen.insert(seen.end(), b.begin(), b.end());
        return b.size() == n;
    };
    if (!take(1))
        return seen;
    pty.answer(0x04);
    if (!take(4))
        return seen;
    pty.answer(0x06);
    pty.answer(0x05);
    if (!take(1))
        return seen;
    // seen[2] is the third byte the runner sent (0x03 for axis 3 in the trace below), echoed back
    // in the reply.
    std::vector<uint8_t> reply{static_cast<uint8_t>(data.size()), seen[2], command};
    reply.insert(reply.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : reply)
        sum += b;
    // The checksum makes the reply sum to zero modulo 256. A sum whose low byte is 0 gives 0x100,
    // which casts to 0. checksumOffset 1 makes it wrong by one.
    reply.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF) + checksumOffset));
    for (uint8_t b : reply)
        pty.answer(b);
    take(1);
    return seen;
}

class EncoderTest : public axtest::TempDirsTest {
protected:
    EncoderTest() {
        std::filesystem::create_directories(dirs.data() / "SysConfig");
        // Writes PLATFORM=2 for this runner. The device library is reset and set to four servos
        // before the runner is built on it.
        std::ofstream(dirs.data() / "SysConfig" / "Sys_Task.ini") << "[GENERAL]\nPLATFORM=2\n";
        stub = ::dlopen(KRX_STUB_DIR "/libkrx_stub_device.so", RTLD_NOW);
        reinterpret_cast<void (*)()>(::dlsym(stub, "stubReset"))();
        reinterpret_cast<void (*)(int)>(::dlsym(stub, "stubSetServoCount"))(4);
        kadrun::Runner::Options o;
        o.startThread = false;
        o.bindDevices = false;
        o.testDeviceFile = KRX_STUB_DIR "/libkrx_stub_device.so";
        runner = std::make_unique<kadrun::Runner>(o);
    }
    ~EncoderTest() override {
        // The runner is destroyed before the test's own handle to the device library is closed.
        runner.reset();
        ::dlclose(stub);
    }
    std::vector<std::string> calls(const std::string& prefix) {
        auto get = reinterpret_cast<int (*)(char*, int)>(::dlsym(stub, "stubJournal"));
        // The first call, with no buffer, gives the journal's length. The second fills a buffer
        // one byte larger. Text after the last newline is not returned.
        std::string text(static_cast<size_t>(get(nullptr, 0)) + 1, '\0');
        get(text.data(), static_cast<int>(text.size()));
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            const size_t nl = text.find('\n', at);
            if (nl == std::string::npos)
                break;
            const std::string l = text.substr(at, nl - at);
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
            at = nl + 1;
        }
        return out;
    }
    void* stub = nullptr;
    std::unique_ptr<kadrun::Runner> runner;
};

// D2 reply data: status A at 2, single-turn at 4-6, multi-turn at 7-8, status B at 10.
std::vector<uint8_t> absolute(uint32_t single, uint16_t multi, uint8_t a = 0, uint8_t b = 0) {
    // The single-turn value is 24-bit little-endian and the multi-turn value 16-bit little-endian,
    // so 0x123456 becomes 0x56 0x34 0x12.
    return {0, 0, a, 0, static_cast<uint8_t>(single), static_cast<uint8_t>(single >> 8), static_cast<uint8_t>(single >> 16),
            static_cast<uint8_t>(multi), static_cast<uint8_t>(multi >> 8), 0, b};
}

TEST_F(EncoderTest, ReadAbsoluteOverThePty) {
    Pty pty(1);
    kadrun::EncoderLink& link = runner->Encoder();
    int32_t single = 0, multi = 0;
    std::vector<uint8_t> seen;
    std::thread peer([&] { seen = amplifier(pty, 0xD2, absolute(0x123456, 0xFFFF)); });
    EXPECT_TRUE(link.ServoReadAbsolute(1, 3, &single, &multi));
    peer.join();
    // Traced through amplifier: the runner sends 0x05, then 00 03 D2 2B (which sum to 0x100), then
    // 0x04 after the amplifier's 0x05, then 0x06 to accept the reply.
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x05, 0x00, 0x03, 0xD2, 0x2B, 0x04, 0x06}));
    EXPECT_EQ(single, 0x123456);
    // A multi-turn of 0xFFFF reads back as -1. After the exchange the port is closed again.
    EXPECT_EQ(multi, -1);
    EXPECT_FALSE(link.Port_ForTest().IsOpen());

    std::thread bad([&] { seen = amplifier(pty, 0xD2, absolute(1, 1), 1); });
    EXPECT_FALSE(link.ServoReadAbsolute(1, 3, &single, &multi));
    bad.join();
    // The reply with a bad checksum is refused with 0x15 and the read fails.
    EXPECT_EQ(seen.back(), 0x15);

    struct Case {
        uint8_t a, b;
        bool ok;
    } cases[] = {{0x04, 0, false}, {0, 0x80, false}, {0, 0, true}};
    for (const Case& c : cases) {
        std::thread t([&] { amplifier(pty, 0xD2, absolute(7, 2, c.a, c.b)); });
        EXPECT_EQ(link.ServoReadAbsolute(1, 0, &single, &multi), c.ok);
        t.join();
        EXPECT_EQ(single, 7);
        EXPECT_EQ(multi, 2);
    }
    int32_t v = 0;
    std::thread l([&] { amplifier(pty, 0x72, {1, 0, 0, 0, 0x80}); });
    // ServoReadLong with data {1,0,0,0,0x80} fails. ServoReadByte with data 0x81 succeeds and
    // gives -1.
    EXPECT_FALSE(link.ServoReadLong(1, 0, &v));
    l.join();
    std::thread b([&] { amplifier(pty, 0x09, {0x81}); });
    EXPECT_TRUE(link.ServoReadByte(1, 0, &v));
    b.join();
    EXPECT_EQ(v, -1);
}

TEST_F(EncoderTest, RestoreAndCapture) {
    Pty pty(1);
    kadrun::EncoderLink& link = runner->Encoder();
    link.ResetEncoderLink();
    EXPECT_TRUE(link.CaptureOrigin(4));  // axis 4 is at the count: no exchange
    // Capturing axis 0 takes two exchanges, a 0xB9 command and then a 0xD2 read. Two StSetPosition
    // calls for axis 0 follow, with second arguments 0 and 1.
    std::thread cap([&] { amplifier(pty, 0xB9, {}); amplifier(pty, 0xD2, absolute(0, 0)); });
    EXPECT_TRUE(link.CaptureOrigin(0));
    cap.join();
    EXPECT_TRUE(link.OriginOf(0).valid);
    ASSERT_EQ(calls("StSetPosition(0,").size(), 2u);
    EXPECT_EQ(calls("StSetPosition(0,")[0].rfind("StSetPosition(0,0,", 0), 0u);
    EXPECT_EQ(calls("StSetPosition(0,")[1].rfind("StSetPosition(0,1,", 0), 0u);
    // Half a revolution past the origin.
    std::thread half([&] { amplifier(pty, 0xD2, absolute(65536, 0)); });
    EXPECT_TRUE(link.RestorePosition(0, false));
    half.join();
    // A single-turn of 65536 from an origin of 0 gives a count of 50000, written to both counters
    // of axis 0.
    EXPECT_EQ(calls("StSetCount(0,"), (std::vector<std::string>{"StSetCount(0,0,50000)", "StSetCount(0,1,50000)"}));
    std::thread rev([&] { amplifier(pty, 0xD2, absolute(0, 1)); });
    // For axis 2, a multi-turn of 1 with the second argument true gives -100000.
    EXPECT_TRUE(link.RestorePosition(2, true));
    rev.join();
    EXPECT_EQ(calls("StSetCount(2,").front(), "StSetCount(2,0,-100000)");
}

TEST_F(EncoderTest, RequestsAndOriginsFile) {
    kadrun::EncoderLink& link = runner->Encoder();
    link.RequestOriginCapture(0x3);
    link.RequestOriginCapture(0x4);
    // A second capture request while one is pending leaves the mask at 0x3.
    EXPECT_EQ(link.CaptureMask(), 0x3u);
    link.RequestPositionRestore(0x4);
    EXPECT_EQ(link.RequestState(), 2);
    EXPECT_EQ(runner->SetOrigin(5), 5);
    link.LoadOrigins();
    // With no Sys_AbsEnc.ini, support reads as 1.
    EXPECT_EQ(link.AbsEncSupport(), 1);
    std::ofstream(dirs.data() / "SysConfig" / "Sys_AbsEnc.ini")
        << "[ORIGIN]\nX_SINGLE=1\nX_MULTI=2\nY_SINGLE=3\nY_MULTI=4\nZ_SINGLE=5\nZ_MULTI=6\nA_SINGLE=7\nA_MULTI=8\nB_SINGLE=9\nB_MULTI=junk\n";
    link.LoadOrigins();
    EXPECT_EQ(link.OriginOf(3).single, 7);
    EXPECT_EQ(link.OriginOf(4).single, 9);
    // B_MULTI=junk loads as 0 and is stored back as 0.
    EXPECT_EQ(link.OriginOf(4).multi, 0);
    link.StoreOrigins();
    const std::string text = axtest::readFile(dirs.data() / "SysConfig" / "Sys_AbsEnc.ini");
    EXPECT_NE(text.find("A_SINGLE=7"), std::string::npos);
    EXPECT_NE(text.find("B_MULTI=0"), std::string::npos);
    // Support 0: the thread ends at once and a stop returns.
    std::ofstream(dirs.data() / "SysConfig" / "Sys_AbsEnc.ini") << "[ORIGIN]\nABS_ENC_SUPPORT=0\n";
    link.LoadOrigins();
    link.StartEncoderThread();
    link.StopEncoderThread();
    EXPECT_FALSE(link.ThreadAlive());
}

// Peers that break the exchange: a false result and a closed port, each
// within its wait (the NAK is followed by silence, the longest case). The
// bounds leave room for a loaded machine; a wait that never ends still fails.
TEST_F(EncoderTest, BadPeersFailTheExchange) {
    struct Case {
        const char* what;
        std::function<void(Pty&)> peer;
        int maxMs;
    } cases[] = {
        {"junk instead of EOT",
         [](Pty& p) {
             p.take(1);
             const std::vector<uint8_t> junk(300, 0x41);
             (void)!::write(p.master, junk.data(), junk.size());
         },
         4000},
        {"NAK, then silence",
         [](Pty& p) {
             p.take(1);
             p.answer(0x04);
             p.take(4);
             p.answer(0x15);
         },
         6000},
        {"count 255, ten bytes, hang-up",
         [](Pty& p) {
             p.take(1);
             p.answer(0x04);
             p.take(4);
             p.answer(0x06);
             p.answer(0x05);
             p.take(1);
             p.answer(255);
             for (int i = 0; i < 10; ++i)
                 p.answer(0x11);
             ::close(p.master);
             p.master = ::open("/dev/null", O_RDONLY);
         },
         4000},
    };
    kadrun::EncoderLink& link = runner->Encoder();
    for (const Case& c : cases) {
        Pty pty(1);
        std::thread peer([&] { c.peer(pty); });
        int32_t single = 0, multi = 0;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(link.ServoReadAbsolute(1, 0, &single, &multi)) << c.what;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
        peer.join();
        EXPECT_LT(ms.count(), c.maxMs) << c.what;
        EXPECT_FALSE(link.Port_ForTest().IsOpen()) << c.what;
    }
}

// On a device library the alarm is bit 13: an axis restored before, whose
// alarm came and went, gets a restore once the alarm has stayed clear for
// more than 2000 ms of the test clock. Bit 1 (the PCI alarm) does nothing.
TEST_F(EncoderTest, AlarmRecoveryRestoresAfterTwoSeconds) {
    Pty pty(1);
    kadrun::EncoderLink& link = runner->Encoder();
    link.ResetEncoderLink();
    for (int a = 0; a < 4; ++a)
        link.SetRestored(a, true);
    auto mio = reinterpret_cast<void (*)(int, int)>(::dlsym(stub, "stubSetMio"));
    kadrun::testclock::UseVirtual(1000);
    // Bit 13 on axis 0 is the alarm, and the next watch clears that axis's restored flag.
    mio(0, 1 << 13);
    link.WatchAlarmRecovery();
    EXPECT_FALSE(link.Restored(0));
    mio(0, 0);
    link.WatchAlarmRecovery();  // clear: the wait starts
    // At exactly 2000 ms nothing is sent and the axis stays unrestored. One more millisecond
    // starts the full seven-byte restore exchange.
    kadrun::testclock::Advance(2000);
    link.WatchAlarmRecovery();
    EXPECT_TRUE(pty.take(1, 20).empty());
    EXPECT_FALSE(link.Restored(0));
    kadrun::testclock::Advance(1);
    std::vector<uint8_t> seen;
    std::thread peer([&] { seen = amplifier(pty, 0xD2, absolute(65536, 0)); });
    link.WatchAlarmRecovery();
    peer.join();
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_TRUE(link.Restored(0));
    EXPECT_EQ(calls("StSetCount(0,"), (std::vector<std::string>{"StSetCount(0,0,50000)", "StSetCount(0,1,50000)"}));
    // Only axis 0, whose alarm came and went, is restored.
    EXPECT_TRUE(calls("StSetCount(1,").empty());

    // Bit 1 alone, even 3000 ms later, sends nothing and leaves the count calls at 2.
    mio(0, 1 << 1);
    link.WatchAlarmRecovery();
    kadrun::testclock::Advance(3000);
    link.WatchAlarmRecovery();
    EXPECT_TRUE(link.Restored(0));
    EXPECT_TRUE(pty.take(1, 20).empty());
    EXPECT_EQ(calls("StSetCount(0,").size(), 2u);
    kadrun::testclock::UseReal();
}

// With Sys_AbsEnc.ini asking for it, the runner starts the link at load and
// serves gcdSetOrigin over the amplifier; the unload stops it.
TEST_F(EncoderTest, LoadStartsTheLinkAndServesACapture) {
    std::ofstream(dirs.data() / "SysConfig" / "Sys_AbsEnc.ini") << "[ORIGIN]\nABS_ENC_SUPPORT=1\n";
    Pty pty(1);
    kadrun::Runner::Options o;
    o.startThread = false;
    o.bindDevices = false;
    o.testDeviceFile = KRX_STUB_DIR "/libkrx_stub_device.so";
    // A second runner is built after the file asks for support; the fixture's runner was built
    // before that file existed.
    auto withLink = std::make_unique<kadrun::Runner>(o);
    ASSERT_TRUE(withLink->Encoder().ThreadAlive() || withLink->Encoder().AbsEncSupport() == 1);
    std::thread peer([&] {
        amplifier(pty, 0xB9, {});
        amplifier(pty, 0xD2, absolute(1234, 5));
    });
    EXPECT_EQ(withLink->SetOrigin(0x1), 1);
    // Polls every 5 ms, up to 2000 times (about 10 s), until the request is served and axis 0's
    // origin is valid.
    for (int i = 0; i < 2000 && (withLink->Encoder().RequestState() != 0 || !withLink->Encoder().OriginOf(0).valid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    peer.join();
    EXPECT_TRUE(withLink->Encoder().OriginOf(0).valid);
    EXPECT_EQ(withLink->Encoder().OriginOf(0).single, 1234);
    // Destroying the runner writes the captured origin to Sys_AbsEnc.ini, as the checks that
    // follow show.
    withLink.reset();
    const std::string text = axtest::readFile(dirs.data() / "SysConfig" / "Sys_AbsEnc.ini");
    EXPECT_NE(text.find("X_SINGLE=1234"), std::string::npos);
    EXPECT_NE(text.find("X_MULTI=5"), std::string::npos);
}

} // namespace
