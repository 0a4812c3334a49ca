#pragma once
// One running program: a task, or a called sub-program, macro, M-code or
// T-code program. The executor drives it; the variables and handlers read it.
#include "SysConfig.h"

#include <cstdint>
#include <vector>

namespace kadrun {

struct AxisMapEntry {
    int16_t PhysAxis = 0;
    float AxisSpeed = 0, AxisAccel = 0, AxisDecel = 0;
    float MoveStartPos = 0;
};

struct ModalRecord {
    float RapidSpeed = 0, RapidAccel = 0, RapidDecel = 0;
    uint32_t RapidSpeedAbsolute = 0;
    float VectorSpeed = 0, VectorAccel = 0, VectorDecel = 0;
    float AxisSpeedSet = 0, AxisAccelSet = 0, AxisDecelSet = 0;
    uint16_t Plane = 0;
    AxisMapEntry AxisMap[kProgramAxes];
    uint32_t ModeBits = 0;
};

namespace ctxflag {
constexpr uint32_t kRepeat = 1u << 0;
constexpr uint32_t kSuspended = 1u << 1;
constexpr uint32_t kHoldPc = 1u << 2;
constexpr uint32_t kEnded = 1u << 3;
constexpr uint32_t kForNext = 1u << 4;
constexpr uint32_t kContinueBlock = 1u << 6;
} // namespace ctxflag

// An entry of a context's block stack (If and Elif).
struct BlockRecord {
    uint32_t Word = 0; // bits 0-15 id, bit 16 continuation, bits 17-18 branch state
    uint32_t NextTarget = 0;
    uint32_t EndTarget = 0;
    uint16_t Id() const { return static_cast<uint16_t>(Word); }
    uint32_t State() const { return (Word >> 17) & 3; }
    void SetState(uint32_t s) { Word = (Word & ~(3u << 17)) | (s & 3) << 17; }
};

constexpr uint32_t kWaitingBit = 1u << 8;

struct ExecContext {
    uint16_t ProgramNumber = 0;
    uint16_t ProgramKind = 0;
    ExecContext* Caller = nullptr;
    uint32_t CodeBase = 0;
    uint32_t Pc = 0;
    uint32_t SavedBlockEnd = 0;
    uint32_t ResumePc = 0;
    uint32_t CodeEnd = 0;
    uint32_t CurrentLine = 0;
    uint16_t CurrentCode = 0;
    uint16_t CornerStep = 0;
    double F = 0, E = 0, D = 0;
    int32_t S = 0;
    float LocalFloat[30] = {};
    int32_t LocalInt[20] = {};
    double WorkOffset[kProgramAxes] = {};
    uint32_t SavedBlockHeader = 0;
    ModalRecord Modal;
    uint32_t ContextFlags = 0;
    std::vector<BlockRecord> BlockStack; // the newest entry is BlockTop
    uint32_t WaitState = 0;
    int32_t WaitArg = 0;
    uint32_t WaitStart = 0;
    int CallDepth = 0; // callers above this context
    uint8_t SpeedMode[kProgramAxes] = {2, 2, 2, 2, 2, 2, 2, 2, 2};
    // An incremental G01 corner: the block end of the corner in progress,
    // and how far its last corner point lies beyond the programmed corner
    // (the next increment starts from the programmed corner).
    uint32_t CornerBlockEnd = 0;
    double CornerCarry[kProgramAxes] = {};

    bool Has(uint32_t flag) const { return ContextFlags & flag; }
    void Set(uint32_t flag, bool on) { ContextFlags = on ? ContextFlags | flag : ContextFlags & ~flag; }
    bool Waiting() const { return WaitState & kWaitingBit; }
};

} // namespace kadrun
