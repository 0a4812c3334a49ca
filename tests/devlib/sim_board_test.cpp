// The simulated board behind the driver facade.
#include "BoardDriver.h"
#include "SimBoardTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every test starts from a reset MLINK3-kind board with a virtual clock of 0.5 and the journal on.
// TearDown closes any handle that was opened and resets the board again.
class SimBoard : public ::testing::Test {
protected:
    void SetUp() override {
        axSimBoardReset(kind);
        // With this step, the first request is stamped 0.5 and the second 1.0, as checked below.
        axSimBoardUseVirtualClock(kind, 0.5);
        axSimBoardSetJournal(kind, 1);
    }
    void TearDown() override {
        if (handle > 0)
            axBoardClose(handle, nullptr);
        axSimBoardReset(kind);
    }

    // Enumerates the kind's interfaces and copies the path of the given index into a 128-byte
    // buffer. It then frees the set, opens the path and keeps the handle for TearDown.
    intptr_t open(int index = 0) {
        uint32_t err = 0;
        const int set = axBoardGetInterfaces(kind, &err);
        EXPECT_GE(set, 0);
        char path[128];
        size_t need = 0;
        EXPECT_EQ(axBoardInterfacePath(set, index, path, sizeof path, &need, &err), 1);
        axBoardDestroyInterfaces(set);
        handle = axBoardOpen(path, &err);
        return handle;
    }

    int send(AxBoardCommandPacket& pk, uint32_t* err) {
        uint32_t out = 0, ret = 0;
        // The whole packet is the input buffer and a 4-byte word is the output buffer; the
        // returned byte count is not checked.
        return axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, &pk, sizeof pk, &out, 4, &ret, nullptr, err);
    }

    const int kind = AX_BOARD_KIND_MLINK3;
    intptr_t handle = -1;
};

TEST_F(SimBoard, InterfacesReportSizeThenPath) {
    // Two interfaces are enumerable: index 1 answers 1 and index 2 answers 0.
    axSimBoardSetInterfaces(kind, 2, 0x2, 0);
    uint32_t err = 0;
    const int set = axBoardGetInterfaces(kind, &err);
    ASSERT_GE(set, 0);
    EXPECT_EQ(axBoardEnumInterface(set, 1), 1);
    EXPECT_EQ(axBoardEnumInterface(set, 2), 0);
    size_t need = 0;
    // Asking with no buffer fails with 122 and reports the size needed in need; asking for the
    // path of index 1 fails with 2.
    EXPECT_EQ(axBoardInterfacePath(set, 0, nullptr, 0, &need, &err), 0);
    EXPECT_EQ(err, 122u);
    EXPECT_GT(need, 1u);
    EXPECT_EQ(axBoardInterfacePath(set, 1, nullptr, 0, &need, &err), 0);
    EXPECT_EQ(err, 2u);
    axBoardDestroyInterfaces(set);
    // After destroy the set answers 0, and the board counts one enumeration.
    EXPECT_EQ(axBoardEnumInterface(set, 0), 0);
    EXPECT_EQ(axSimBoardEnumerations(kind), 1);
}

TEST_F(SimBoard, OpenFailureAndBadHandles) {
    uint32_t err = 0;
    // A path the board does not know fails with 2. An open error set on the board (5) makes the
    // open of a real path fail too.
    EXPECT_EQ(axBoardOpen("/dev/null", &err), -1);
    EXPECT_EQ(err, 2u);
    axSimBoardSetOpenError(kind, 5);
    EXPECT_EQ(open(), -1);
    AxBoardCommandPacket pk{};
    uint32_t out = 0;
    // Handle -1 fails with 6, and closing a handle that was never opened returns 0.
    EXPECT_EQ(axBoardDeviceIoControl(-1, AX_IOCTL_BOARD_COMMAND, &pk, sizeof pk, &out, 4, nullptr, nullptr, &err), 0);
    EXPECT_EQ(err, 6u);
    EXPECT_EQ(axBoardClose(12345, &err), 0);
}

TEST_F(SimBoard, JournalDecodesWordsAndOutputs) {
    ASSERT_GT(open(), 0);
    int32_t status = -1;
    AxBoardCommandPacket pk{};
    pk.code = 0xA06;
    pk.words[0] = 3;
    // Word 1 carries the address of status, so the board writes through it and the journal sets
    // bit 1 of pointerMask.
    pk.words[1] = reinterpret_cast<intptr_t>(&status);
    uint32_t err = 0;
    ASSERT_EQ(send(pk, &err), 1);
    EXPECT_EQ(status, (1 << 9) | (1 << 14) | (1 << 18)); // on an index pulse, ready, at the origin
    pk.code = 0x202;
    pk.words[0] = -1; // sign-extended value word
    pk.words[1] = 1;
    ASSERT_EQ(send(pk, &err), 1);

    AxSimBoardRequest r{};
    ASSERT_EQ(axSimBoardJournalCount(kind), 2);
    ASSERT_EQ(axSimBoardJournalEntry(kind, 0, &r), 1);
    EXPECT_EQ(r.code, 0xA06u);
    EXPECT_EQ(r.wordCount, 2);
    EXPECT_EQ(r.pointerMask, 0x2u);
    // The journal keeps the pointee as it was written, the request time 0.5, and the negative
    // value word as -1.
    EXPECT_EQ(r.pointee[1], status);
    EXPECT_DOUBLE_EQ(r.time, 0.5);
    ASSERT_EQ(axSimBoardJournalEntry(kind, 1, &r), 1);
    EXPECT_EQ(r.words[0], -1);
    EXPECT_DOUBLE_EQ(r.time, 1.0);
    // Only two requests were made, so index 2 is refused.
    EXPECT_EQ(axSimBoardJournalEntry(kind, 2, &r), 0);
}

TEST_F(SimBoard, NullOutputPointerIsRefused) {
    ASSERT_GT(open(), 0);
    AxBoardCommandPacket pk{};
    pk.code = 0xA08;
    uint32_t err = 0;
    // Code 0xA08 with its pointer word left 0 is refused with 87.
    EXPECT_EQ(send(pk, &err), 0);
    EXPECT_EQ(err, 87u);
}

TEST_F(SimBoard, TypedRequestNeedsItsExactSizes) {
    ASSERT_GT(open(), 0);
    const int32_t req[2] = {0x208, 0};
    int32_t reply[2] = {9, 9};
    uint32_t err = 0, ret = 0;
    // The typed request needs a reply of exactly 8 bytes: 4 bytes is refused with 87. An unknown
    // control code fails with 1.
    EXPECT_EQ(axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, req, 8, reply, 4, &ret, nullptr, &err), 0);
    EXPECT_EQ(err, 87u);
    EXPECT_EQ(axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, req, 8, reply, 8, &ret, nullptr, &err), 1);
    EXPECT_EQ(reply[0], 0);
    EXPECT_EQ(axBoardDeviceIoControl(handle, 0x80002004, req, 8, reply, 8, &ret, nullptr, &err), 0);
    EXPECT_EQ(err, 1u);
}

TEST_F(SimBoard, PendingNeedsACompletionAndReportsItsStatus) {
    ASSERT_GT(open(), 0);
    struct Done : AxBoardOverlapped {
        int calls = 0;
        uint32_t status = 99;
    } done;
    done.complete = [](AxBoardOverlapped* o, uint32_t st, uint32_t) {
        auto* d = static_cast<Done*>(o);
        ++d->calls;
        d->status = st;
    };
    AxBoardCommandPacket pk{};
    pk.code = 0x209;
    uint32_t out = 0, err = 0;
    // With a completion passed, a request forced to fail returns 0 with 997. It still calls the
    // completion once, with the forced status 6.
    axSimBoardFailNext(kind, 6, 1);
    EXPECT_EQ(axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, &pk, sizeof pk, &out, 4, nullptr, &done, &err), 0);
    EXPECT_EQ(err, 997u);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.status, 6u);
    // In hold mode the request stays uncompleted until released. Release counts 1 and completes it
    // with status 0.
    axSimBoardSetPendingMode(kind, AX_SIM_PENDING_HOLD);
    EXPECT_EQ(axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, &pk, sizeof pk, &out, 4, nullptr, &done, &err), 0);
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(axSimBoardHeldRequests(kind), 1);
    EXPECT_EQ(axSimBoardReleasePending(kind), 1);
    EXPECT_EQ(done.calls, 2);
    EXPECT_EQ(done.status, 0u);
}

TEST_F(SimBoard, ClockAdvancesOnlyWhenTold) {
    // After reset the clock reads 0, and only Advance moves it.
    EXPECT_DOUBLE_EQ(axSimBoardTime(kind), 0.0);
    axSimBoardAdvance(kind, 2.0);
    EXPECT_DOUBLE_EQ(axSimBoardTime(kind), 2.0);
}

TEST(SimBoardEnvironment, BoardCountAndOpenFailureComeFromTheEnvironment) {
    ::setenv("AXIORA_SIM_BOARDS", "3", 1);
    ::setenv("AXIORA_SIM_OPEN_FAIL", "1", 1);
    // Set before the reset, the two variables take effect: three boards make index 2 enumerable,
    // and the open-fail variable makes its open fail with 5. They are unset and the board is reset
    // again, so later tests see neither.
    axSimBoardReset(AX_BOARD_KIND_RTEX);
    uint32_t err = 0;
    const int set = axBoardGetInterfaces(AX_BOARD_KIND_RTEX, &err);
    EXPECT_EQ(axBoardEnumInterface(set, 2), 1);
    char path[128];
    size_t need = 0;
    ASSERT_EQ(axBoardInterfacePath(set, 2, path, sizeof path, &need, &err), 1);
    axBoardDestroyInterfaces(set);
    EXPECT_EQ(axBoardOpen(path, &err), -1);
    EXPECT_EQ(err, 5u);
    ::unsetenv("AXIORA_SIM_BOARDS");
    ::unsetenv("AXIORA_SIM_OPEN_FAIL");
    axSimBoardReset(AX_BOARD_KIND_RTEX);
}

} // namespace
