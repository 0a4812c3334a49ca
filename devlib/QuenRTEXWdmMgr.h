#pragma once
// The board command channel: finds the board through the driver's device
// interfaces, opens it, and sends every request with the one control code.
// Failures are raised as DeviceFault with the driver's Windows error code.
#include "BoardDriver.h"
#include "WinError.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace quen {

// The board family this build drives.
#if defined(QUEN_BUILD_MLINK3)
constexpr int kBoardKind = AX_BOARD_KIND_MLINK3;
#else
constexpr int kBoardKind = AX_BOARD_KIND_RTEX;
#endif

constexpr uint32_t IOCTL_BOARD_COMMAND = AX_IOCTL_BOARD_COMMAND;
using BoardCommandPacket = AxBoardCommandPacket;

// One argument word of a generic request: a 32-bit value (sign-extended) or
// a pointer into the caller's memory (full address).
struct BoardWord {
    int64_t value;
    BoardWord(int32_t v) : value(v) {}
    BoardWord(uint32_t v) : value(static_cast<int32_t>(v)) {}
    template <class T>
    BoardWord(T* p) : value(static_cast<int64_t>(reinterpret_cast<intptr_t>(p))) {}
};

class CQuenRTEXWdmMgr {
public:
    explicit CQuenRTEXWdmMgr(int boardKind = kBoardKind) : kind_(boardKind) {}
    virtual ~CQuenRTEXWdmMgr() = default; // the handle stays open, as the driver expects
    CQuenRTEXWdmMgr(const CQuenRTEXWdmMgr&) = delete;
    CQuenRTEXWdmMgr& operator=(const CQuenRTEXWdmMgr&) = delete;

    // 1 when the channel is open afterwards (also when it already was), 0
    // when no board interface was found. A failed open of the device leaves
    // the channel marked open with an invalid handle and its error in *error.
    int Open(int ignored, uint32_t* error);
    // 1 when the handle was closed; 0 when not open, invalid, or not closed.
    int Close();

    // The generic request: code and argument words. Returns 1; raises on failure.
    int SendBoardCommand(uint32_t code, std::initializer_list<BoardWord> words);
    template <class... W>
    int Send(uint32_t code, W... words) {
        static_assert(sizeof...(W) <= AX_BOARD_PACKET_WORDS, "a packet holds 24 argument words");
        return SendBoardCommand(code, {BoardWord(words)...});
    }

    // A typed request {code, args} of requestWords 32-bit words with a reply
    // record of replyBytes, zeroed first. Returns 1; raises on failure.
    int SendTyped(const int32_t* request, uint32_t requestWords, int32_t* reply, uint32_t replyBytes);

    // Typed readers: a short request, reply word n to output n.
    int ReadSimulMode(int32_t axis, int32_t* mode);
    int ReadMioProperty(int32_t axis, int32_t propId, int32_t* value);
    int ReadSoftLimit(int32_t axis, int32_t* enable, int32_t* negative, int32_t* positive);
    int ReadCorrection(int32_t axis, int32_t* mode, int32_t* amount, int32_t* velocity, int32_t* counterMask);
    int ReadIxSpeedPattern(int32_t map, int32_t* values /* 7 */);
    int ReadHomeConfig(int32_t axis, int32_t* mode, int32_t* ezCount, int32_t* escape, int32_t* offset);
    int ReadHomePosClrMode(int32_t axis, int32_t* mode);
    int ReadHomeSpeedPattern(int32_t axis, int32_t* speedMode, int32_t* velocity, int32_t* accel, int32_t* decel,
                             int32_t* reverseVelocity);
    int ReadHomeSuccess(int32_t axis, int32_t* success);
    // A request of the code alone, a one-word reply.
    int ReadFwSystemState(int32_t* state);
    // Outputs 1..6 take reply words 1, 4, 2, 3, 5, 6; word 0 is not read.
    int ReadSpeedPattern(int32_t axis, int32_t* out1, int32_t* out2, int32_t* out3, int32_t* out4, int32_t* out5,
                         int32_t* out6);

    bool opened() const { return opened_.load(std::memory_order_acquire) != 0; }
    intptr_t handle() const { return handle_.load(std::memory_order_acquire); }

private:
    int control(const void* in, uint32_t inSize, void* out, uint32_t outSize);

    const int kind_;
    std::atomic<intptr_t> handle_{-1};
    std::atomic<int32_t> opened_{0};
};

} // namespace quen
