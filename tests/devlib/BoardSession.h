#pragma once
// One open handle on a simulated board, sending requests through the driver
// facade as the device library does, with the journal on and a virtual clock.
#include "BoardDriver.h"
#include "SimBoardTest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace devtest {

class BoardSession {
protected:
    // Opens the first interface of the board kind and switches the servos of
    // axes 0..servoAxes-1 on. Call with ASSERT_NO_FATAL_FAILURE.
    void openBoard(int boardKind, double clockStep, int servoAxes) {
        kind = boardKind;
        axSimBoardReset(kind);
        axSimBoardUseVirtualClock(kind, clockStep);
        axSimBoardSetJournal(kind, 1);
        uint32_t err = 0;
        const int set = axBoardGetInterfaces(kind, &err);
        char path[128];
        size_t need = 0;
        ASSERT_EQ(axBoardInterfacePath(set, 0, path, sizeof path, &need, &err), 1);
        axBoardDestroyInterfaces(set);
        handle = axBoardOpen(path, &err);
        ASSERT_GT(handle, 0);
        for (int axis = 0; axis < servoAxes; ++axis)
            send(0x202, {axis, 1});
    }
    void closeBoard() {
        axBoardClose(handle, nullptr);
        axSimBoardReset(kind);
    }

    // A generic request: 0 or the error it failed with.
    uint32_t send(uint32_t code, std::initializer_list<int64_t> words) {
        AxBoardCommandPacket pk{};
        pk.code = code;
        int i = 0;
        for (int64_t w : words)
            pk.words[i++] = w;
        uint32_t out = 0, ret = 0, err = 0;
        return axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, &pk, sizeof pk, &out, 4, &ret, nullptr, &err)
                   ? 0
                   : err;
    }
    // A typed request; the reply words, or an empty vector when it failed.
    std::vector<int32_t> typed(std::initializer_list<int32_t> request, uint32_t replyBytes) {
        std::vector<int32_t> req(request), reply(replyBytes / 4, -7);
        uint32_t ret = 0, err = 0;
        if (!axBoardDeviceIoControl(handle, AX_IOCTL_BOARD_COMMAND, req.data(), uint32_t(req.size() * 4),
                                    reply.data(), replyBytes, &ret, nullptr, &err))
            return {};
        return reply;
    }
    static int64_t ptr(void* p) { return reinterpret_cast<intptr_t>(p); }
    // A request of (first[, second], pointer) reading one word.
    int32_t poll(uint32_t code, int64_t first, int64_t second = -1) {
        int32_t word = -7;
        if (second < 0)
            EXPECT_EQ(send(code, {first, ptr(&word)}), 0u);
        else
            EXPECT_EQ(send(code, {first, second, ptr(&word)}), 0u);
        return word;
    }
    AxSimBoardRequest last() {
        AxSimBoardRequest r{};
        EXPECT_TRUE(axSimBoardJournalEntry(kind, axSimBoardJournalCount(kind) - 1, &r));
        return r;
    }

    int kind = AX_BOARD_KIND_RTEX;
    intptr_t handle = -1;
};

} // namespace devtest
