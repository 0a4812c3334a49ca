/*
 * Drives the RTEX channel manager directly against the simulated board, covering open, close,
 * reopen and send failures. Each test starts from a reset board on a virtual clock with the
 * request journal on, and failures surface as DeviceFault codes that raised() returns.
 */
#include "QuenRTEXWdmMgr.h"

#include "AxioraHost.h"
#include "SimBoardTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class Channel : public ::testing::Test {
protected:
    void SetUp() override {
        axSimBoardReset(kind);
        axSimBoardUseVirtualClock(kind, 0.001);
        axSimBoardSetJournal(kind, 1);
    }
    void TearDown() override { axSimBoardReset(kind); }

    // Returns the code of a DeviceFault thrown by f, or 0 when f returns normally, so a test can
    // compare codes in one expression.
    uint32_t raised(const std::function<void()>& f) {
        try {
            f();
        } catch (const quen::DeviceFault& e) {
            return e.code;
        }
        return 0;
    }

    const int kind = AX_BOARD_KIND_RTEX;
    quen::CQuenRTEXWdmMgr channel{AX_BOARD_KIND_RTEX};
};

TEST_F(Channel, PacketIsCodePadAndPointerSizedWords) {
    static_assert(sizeof(quen::BoardCommandPacket) == 200);
    static_assert(quen::IOCTL_BOARD_COMMAND == 0x80002000u);
    EXPECT_EQ(quen::BoardWord(-5).value, -5);
    // An unsigned all-ones word is stored as -1.
    EXPECT_EQ(quen::BoardWord(0xFFFFFFFFu).value, -1);
    int x = 0;
    EXPECT_EQ(quen::BoardWord(&x).value, reinterpret_cast<intptr_t>(&x));
}

TEST_F(Channel, CommandsNeedAnOpenChannelWithAValidHandle) {
    EXPECT_EQ(raised([&] { channel.Send(0x209, 0); }), 4319u);
    // An open error of 5 still lets Open return 1 and report 5, but sends on that handle then
    // throw 6.
    axSimBoardSetOpenError(kind, 5);
    uint32_t err = 0;
    EXPECT_EQ(channel.Open(0, &err), 1);
    EXPECT_EQ(err, 5u);
    EXPECT_TRUE(channel.opened());
    EXPECT_EQ(raised([&] { channel.Send(0x209, 0); }), 6u);
    EXPECT_EQ(channel.Close(), 0);
    EXPECT_EQ(channel.Open(0, &err), 1); // a broken channel stays broken
    // The second Open after Close did not enumerate again, and nothing was sent on the broken
    // channel.
    EXPECT_EQ(axSimBoardEnumerations(kind), 1);
    EXPECT_EQ(axSimBoardJournalCount(kind), 0);
}

TEST_F(Channel, OpenCloseReopen) {
    uint32_t err = 0;
    ASSERT_EQ(channel.Open(0, &err), 1);
    EXPECT_EQ(channel.Send(0x209, 7), 1);
    EXPECT_EQ(channel.Close(), 1);
    EXPECT_EQ(channel.Close(), 0);
    EXPECT_EQ(raised([&] { channel.Send(0x209, 0); }), 4319u);
    ASSERT_EQ(channel.Open(0, &err), 1);
    // Each successful Open after a Close enumerates anew: two opens, two enumerations.
    EXPECT_EQ(axSimBoardEnumerations(kind), 2);
}

TEST_F(Channel, OpenTracesWhatItSkips) {
    std::vector<std::string> lines;
    axHostSetDebugCapture([](void* u, const char* t) { static_cast<std::vector<std::string>*>(u)->push_back(t); },
                          &lines);
    // The first setting makes Open fail and trace error 13; the second makes it skip one interface
    // whose detail cannot be read and open interface 1.
    axSimBoardSetInterfaces(kind, 1, 0, 13);
    uint32_t err = 0;
    EXPECT_EQ(channel.Open(0, &err), 0);
    axSimBoardSetInterfaces(kind, 3, 0x4, 0);
    EXPECT_EQ(channel.Open(0, &err), 1);
    EXPECT_EQ(axSimBoardOpenedInterface(kind), 1);
    axHostSetDebugCapture(nullptr, nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"SetupDiGetClassDevs failed, GetLastError() = 13\n",
                                                "Error: couldn't get interface detail, (2)\n"}));
}

TEST_F(Channel, FailuresCarryTheDriverCode) {
    uint32_t err = 0;
    ASSERT_EQ(channel.Open(0, &err), 1);
    struct Case {
        uint32_t code;
        int onCompletion;
    };
    // The fault carries the driver code whether it is raised when the request is issued or on its
    // completion.
    for (const Case c : {Case{31, 0}, Case{31, 1}, Case{6, 1}, Case{87, 0}}) {
        axSimBoardFailNext(kind, c.code, c.onCompletion);
        EXPECT_EQ(raised([&] { channel.Send(0x209, 0); }), c.code) << c.code << " " << c.onCompletion;
    }
    // After four failures the same channel still answers a simulation-mode read.
    axSimBoardSetPendingMode(kind, AX_SIM_PENDING_NOW);
    int32_t mode = -1;
    EXPECT_EQ(channel.ReadSimulMode(0, &mode), 1);
    EXPECT_EQ(mode, 0);
}

} // namespace
