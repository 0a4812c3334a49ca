#pragma once
// Group moves, interpolation maps, home search, override and firmware
// registers of the simulated board: what the board keeps for them beside the
// engine, and one handler per family (one file each). The handlers run with
// the board's lock held.
#include "BoardAxisWords.h"
#include "BoardListWords.h"
#include "MotionEngine.h"

#include <cstdint>
#include <vector>

namespace simboard {

// The board's answer to a command it does not know (ERROR_INVALID_FUNCTION).
inline constexpr uint32_t kErrorInvalidFunction = 1;

constexpr int kBoardMaps = 16;

// Positive board-side last errors of refused group, map and home requests:
// the engine's reason added to this base (servo off and absent axes report
// kBoardErrorNotReady, as single moves do).
constexpr int32_t kBoardErrorMotionBase = 0x100;

struct FirmwareState {
    int32_t systemState = 0;
    int32_t fwuBits[2] = {};
    int32_t bootFlag = 0;
    int32_t updateMode = 0;
    int32_t resets = 0;
    int32_t lastResetArg = 0;
    int32_t frames = 0;
    int32_t lastFrameArg = 0;
    std::vector<uint8_t> lastFrame; // bytes of the last frame, read during its request
};

// Home words as the caller gave them (read back unchanged).
struct HomeWords {
    int32_t config[4] = {0, 0, 0, 0}; // mode, EZ count, escape distance, offset
    int32_t posClr = 0;
    int32_t speed[5] = {1, 5000, 50000, 50000, 500}; // mode, vel, accel, decel, reverse vel
    // Test hook: the next `forcedPolls` home polls answer `forcedReply`.
    int32_t forcedReply = 0;
    int32_t forcedPolls = 0;
};

struct BoardFamilyState {
    FirmwareState fw;
    HomeWords home[32];
    int32_t mapSpeed[kBoardMaps][7] = {};
    bool mapMasterSpeed[kBoardMaps] = {}; // the map's pattern is in master speed mode
    AxisWords axis[32];
    ListWords lists[kBoardLists];
};

struct FamilyContext {
    axiora::sim::MotionEngine& engine;
    BoardFamilyState& state;
};

int32_t BoardErrorOf(axiora::sim::MotionError e);

// The axis's last error says what became of the last command for it: the
// refusal, or 0 when the board took it (or the error a test made the board
// report with it). Reads and polls leave it alone.
void ReportAxis(FamilyContext& c, int axis, axiora::sim::MotionError e);
// The same for every axis of a mask.
void ReportAxes(FamilyContext& c, uint32_t mask, axiora::sim::MotionError e);

// Generic requests of each family; return the request status (0 or a
// Windows error), board-side refusals go to the axis's or map's last error.
uint32_t RunGroupMove(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
uint32_t RunMap(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
// Axis status requests (0xA00..0xA04, 0xA07); the rest of 0xA.. goes on to
// the map status.
uint32_t RunAxisStatus(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
// Map motion state (0xA05) and map last error (0xA09).
uint32_t RunMapStatus(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
uint32_t RunHome(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
uint32_t RunOverride(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
uint32_t RunFirmware(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
// Configuration (0x300..0x305) and single-axis (0x400..0x409) requests.
uint32_t RunConfig(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
uint32_t RunSingleAxis(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
uint32_t RunConfigTyped(FamilyContext& c, uint32_t code, const int32_t* req, int32_t* reply);
uint32_t RunSingleAxisTyped(FamilyContext& c, uint32_t code, const int32_t* req, int32_t* reply);
// Motion lists (0x901..0x907); listed items go through SimBoard::executeListed.
uint32_t RunLists(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p);
// The engine a board runs: its list queues hold kBoardListCapacity items.
axiora::sim::EngineOptions BoardEngineOptions();
// Typed requests (home reads, firmware system state).
uint32_t RunHomeTyped(FamilyContext& c, uint32_t code, const int32_t* req, int32_t* reply);
uint32_t RunFirmwareTyped(FamilyContext& c, uint32_t code, const int32_t* req, int32_t* reply);

// For the journal: the words behind the array pointers of a request (group
// pulses, map pulses), flattened; returns how many were written.
int32_t FamilyRequestData(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p, int32_t* data,
                          int32_t max);

// The i-th lowest axis of a mask, -1 past its end.
int NthAxisOf(uint32_t mask, int i);

} // namespace simboard
