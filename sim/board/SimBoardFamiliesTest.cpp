// The test-only C API over the boards' firmware registers and home polls.
#include "SimBoardFamiliesTest.h"

#include "SimBoard.h"

#include <cstring>

using simboard::BoardFamilyState;
using simboard::boardOf;

extern "C" {

// When the kind is unknown or out is null, nothing is written and the caller's struct keeps its
// earlier contents. Otherwise every field is copied from one snapshot taken under the board lock.
void axSimBoardFirmware(int kind, AxSimBoardFirmware* out) {
    simboard::SimBoard* b = boardOf(kind);
    if (!b || !out)
        return;
    b->withFamilies([&](BoardFamilyState& s, axiora::sim::MotionEngine&) {
        const auto& fw = s.fw;
        out->systemState = fw.systemState;
        out->fwuBits[0] = fw.fwuBits[0];
        out->fwuBits[1] = fw.fwuBits[1];
        out->bootFlag = fw.bootFlag;
        out->updateMode = fw.updateMode;
        out->resets = fw.resets;
        out->lastResetArg = fw.lastResetArg;
        out->frames = fw.frames;
        out->lastFrameArg = fw.lastFrameArg;
        // Only the frame's byte count is reported here, narrowed to int32; axSimBoardLastFrame
        // copies the bytes themselves.
        out->lastFrameLength = static_cast<int32_t>(fw.lastFrame.size());
    });
}

void axSimBoardSetSystemState(int kind, int32_t state) {
    if (simboard::SimBoard* b = boardOf(kind))
        b->withFamilies([&](BoardFamilyState& s, axiora::sim::MotionEngine&) { s.fw.systemState = state; });
}

// The full frame length is always returned, even when fewer bytes fit. Example: a 40-byte frame
// with size 16 copies 16 bytes and returns 40, so the caller can compare the two to detect
// truncation. A null buf or a size of 0 or less copies nothing and only reports the length. An
// unknown kind returns 0.
int axSimBoardLastFrame(int kind, uint8_t* buf, int size) {
    simboard::SimBoard* b = boardOf(kind);
    int length = 0;
    if (b)
        b->withFamilies([&](BoardFamilyState& s, axiora::sim::MotionEngine&) {
            length = static_cast<int>(s.fw.lastFrame.size());
            if (buf && size > 0)
                std::memcpy(buf, s.fw.lastFrame.data(), static_cast<size_t>(size < length ? size : length));
        });
    return length;
}

// The literal 32 is the same range as AX_SIM_BOARD_AXES. The reply and poll count are set together
// under the lock.
void axSimBoardForceHomeReply(int kind, int axis, int32_t reply, int polls) {
    simboard::SimBoard* b = boardOf(kind);
    if (!b || axis < 0 || axis >= 32)
        return;
    b->withFamilies([&](BoardFamilyState& s, axiora::sim::MotionEngine&) {
        s.home[axis].forcedReply = reply;
        s.home[axis].forcedPolls = polls;
    });
}

} // extern "C"

// An unknown kind returns 0, which cannot be told apart from an axis standing at position 0. The
// engine's command position is narrowed to int32.
extern "C" int32_t axSimBoardPosition(int kind, int axis) {
    int32_t pos = 0;
    if (simboard::SimBoard* b = boardOf(kind))
        b->withFamilies([&](BoardFamilyState&, axiora::sim::MotionEngine& e) {
            pos = static_cast<int32_t>(e.commandPosition(axis));
        });
    return pos;
}

// Lists outside 0..kBoardLists-1, an unknown kind or a null out return 0 and leave out untouched.
extern "C" int axSimBoardList(int kind, int list, AxSimBoardList* out) {
    simboard::SimBoard* b = boardOf(kind);
    if (!b || !out || list < 0 || list >= simboard::kBoardLists)
        return 0;
    b->withFamilies([&](BoardFamilyState& s, axiora::sim::MotionEngine& e) {
        using axiora::sim::ListState;
        const ListState st = e.listState(list);
        // Started maps to 1 and Suspended to 2; every other engine state reports 0.
        out->state = st == ListState::Started ? 1 : (st == ListState::Suspended ? 2 : 0);
        out->axisMask = static_cast<uint32_t>(e.listAxes(list));
        out->waiting = static_cast<int32_t>(e.listQueued(list));
        out->running = e.listRunning(list) ? 1 : 0;
        out->runningSeqId = static_cast<int32_t>(e.listRunningSeqId(list));
        out->started = s.lists[list].started;
    });
    return 1;
}

namespace {
// The count flag selects which value/polls pair of the list is forced: the queue count pair or the
// running id pair. The other pair is left as it was.
void ForceList(int kind, int list, bool count, int32_t value, int polls) {
    simboard::SimBoard* b = boardOf(kind);
    if (!b || list < 0 || list >= simboard::kBoardLists)
        return;
    b->withFamilies([&](BoardFamilyState& s, axiora::sim::MotionEngine&) {
        simboard::ListWords& w = s.lists[list];
        (count ? w.forcedCount : w.forcedId) = value;
        (count ? w.forcedCountPolls : w.forcedIdPolls) = polls;
    });
}
} // namespace

extern "C" void axSimBoardForceListQueueCount(int kind, int list, int32_t value, int polls) {
    ForceList(kind, list, true, value, polls);
}
extern "C" void axSimBoardForceListRunningId(int kind, int list, int32_t value, int polls) {
    ForceList(kind, list, false, value, polls);
}
