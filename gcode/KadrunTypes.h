#pragma once
// Records the host hands across the export surface, with their fixed layouts.
#include <cstddef>
#include <cstdint>

namespace kadrun {

// Host-owned options: stored and handed back, read by nothing here.
struct RunOptions {
    int32_t Value[131];
};
static_assert(sizeof(RunOptions) == 524);

#pragma pack(push, 1)
struct RunStatusEx {
    int32_t MainLine;
    uint16_t ProgramNumber;
    uint16_t ProgramKind;
    int32_t Line;
    int32_t LastError;
};
#pragma pack(pop)
static_assert(sizeof(RunStatusEx) == 16);
static_assert(offsetof(RunStatusEx, ProgramNumber) == 4);
static_assert(offsetof(RunStatusEx, ProgramKind) == 6);
static_assert(offsetof(RunStatusEx, Line) == 8);
static_assert(offsetof(RunStatusEx, LastError) == 12);

// Bits of the run status word.
namespace status {
constexpr uint32_t kRunStateMask = 0x3;       // 0 idle, 1 running, 2 halted
constexpr uint32_t kRunCommandShift = 2;
constexpr uint32_t kRunCommandMask = 0x3u << kRunCommandShift; // 0 stop, 1 run, 2 pause, 3 single block
constexpr uint32_t kResumed = 1u << 4;
constexpr uint32_t kM01Enable = 1u << 5;
constexpr uint32_t kM30Enable = 1u << 6;
constexpr uint32_t kEndedByM30 = 1u << 7;
constexpr uint32_t kToolLengthComp = 1u << 8;
constexpr uint32_t kStepBlockDone = 1u << 9;
constexpr uint32_t kStepComplete = 1u << 10;
} // namespace status

enum RunStateValue : uint32_t { kIdle = 0, kRunning = 1, kHalted = 2 };
enum RunCommandValue : uint32_t { kCmdStop = 0, kCmdRun = 1, kCmdPause = 2, kCmdSingle = 3 };

} // namespace kadrun
