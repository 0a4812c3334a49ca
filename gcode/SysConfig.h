#pragma once
// The machine setup the runner reads from its SysConfig files, and the
// loaders that fill it. Changed only under the runner lock.
#include <cstdint>
#include <string>

namespace kadrun {

class Runner;

constexpr int kSettingsAxes = 8;
constexpr int kTasks = 50;
constexpr int kProgramAxes = 9;
constexpr int kPockets = 10;
constexpr int kTools = 9;
constexpr int kWorkSets = 80;

namespace axisflag {
constexpr uint32_t kBacklash = 1u << 0;
constexpr uint32_t kSoftLimits = 1u << 1;
constexpr uint32_t kAlarmLogic = 1u << 2;
constexpr uint32_t kEndLimitLogic = 1u << 3;
} // namespace axisflag

struct AxisSetting {
    uint32_t Mode = 2;
    float Speed = 10000.0f, Accel = 50000.0f, Decel = 50000.0f;
    float SoftLimitNeg = 0.0f, SoftLimitPos = 0.0f;
    float BacklashDist = 0.0f, BacklashVel = 0.0f;
    uint32_t AxisFlags = 0;
};

struct Pocket {
    int16_t ToolNo = 0;
    float Position[kProgramAxes] = {};
};

struct ToolEntry {
    float NomLength = 0, MeasLength = 0, LengthLimitNeg = 0, LengthLimitPos = 0;
};

struct ToolTableRecord {
    float RefNomLength = 0, RefSensPos = 0;
    ToolEntry Tools[kTools];
};

struct MachineTables {
    AxisSetting AxisSettings[kSettingsAxes];
    int16_t TaskAxisMap[kTasks][kProgramAxes] = {};
    float FeedOverride = 1.0f;
    Pocket PocketTable[kPockets];
    int16_t CurrentTool = 0;
    ToolTableRecord ToolTable;
    double WorkCoordTable[kWorkSets][kProgramAxes] = {};

    // Axes 8 and up have no record: they read the values a missing file
    // gives (speeds 100, no flags) and writes to them are dropped.
    const AxisSetting& Axis(int axis) const;
    AxisSetting* AxisForWrite(int axis);
};

// The folder of the SysConfig files: "<data folder>/SysConfig".
std::string SysConfigPath();

// Reads the five files, then applies the axis settings to the device.
bool LoadSystemConfig(Runner& r);
bool LoadTaskConfig(Runner& r);
bool LoadAxisConfig(Runner& r);
bool LoadPocketConfig(Runner& r);
bool LoadToolConfig(Runner& r);
bool LoadWorkCoordConfig(Runner& r);
bool StorePocketTool(int pocket, int toolNo);
bool StoreToolMeasLength(int toolIndex, float length);

} // namespace kadrun
