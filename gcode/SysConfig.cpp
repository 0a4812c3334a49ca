/*
 * Fills the runner's MachineTables and device settings from five INI files in the runner's
 * SysConfig folder, with each missing or non-finite key falling back to a fixed default.
 * LoadSystemConfig reads task, axis, pocket, tool and work-coordinate files in that order, and
 * only then pushes the axis settings to the device, so the device sees the values just read. The
 * two Store functions write single values back, locating the folder from the data folder at call
 * time rather than through a runner.
 */
#include "SysConfig.h"

#include "AxioraHost.h"
#include "DeviceLayer.h"
#include "Ini.h"
#include "RunConvert.h"
#include "Runner.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace kadrun {
namespace {

// No data folder, no files: every key then reads its default.
std::string inFolder(const std::string& dir, const char* name) { return dir.empty() ? dir : dir + "/" + name; }
std::string filePath(const char* name) { return inFolder(SysConfigPath(), name); }
std::string filePath(Runner& r, const char* name) { return inFolder(r.SysConfigDir(), name); }

// A real key; a value that is not a finite number reads as the default.
double readFinite(IniFile& f, const char* section, const char* key, double def) {
    const double v = f.ReadReal(section, key, def);
    return std::isfinite(v) ? v : def;
}

// atoi with the result held inside int32.
int atoiSaturating(const std::string& text) {
    errno = 0;
    // strtoll stops at the first non-digit, so "12.7" reads 12 and text with no leading number
    // reads 0.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // "3000000000" is clamped to INT_MAX rather than wrapping.
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Key k of each TASK section names program axis k; its default mapping is k itself.
const char* const kAxisKeys[kProgramAxes] = {"AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_U", "AXIS_V",
                                             "AXIS_W", "AXIS_A", "AXIS_B", "AXIS_C"};

// What an axis without a record reads: the values of a missing file.
const AxisSetting kNoFileAxis = [] {
    // These differ from AxisSetting's own defaults; they match the defaults LoadAxisConfig uses
    // when a key is absent. Mode and BacklashDist keep the struct's values.
    AxisSetting s;
    s.Speed = s.Accel = s.Decel = 100.0f;
    s.SoftLimitNeg = -999999.0f;
    s.SoftLimitPos = 999999.0f;
    s.BacklashVel = 500.0f;
    s.AxisFlags = 0;
    return s;
}();

} // namespace

const AxisSetting& MachineTables::Axis(int axis) const {
    return axis >= 0 && axis < kSettingsAxes ? AxisSettings[axis] : kNoFileAxis;
}

AxisSetting* MachineTables::AxisForWrite(int axis) {
    return axis >= 0 && axis < kSettingsAxes ? &AxisSettings[axis] : nullptr;
}

std::string SysConfigPath() {
    const std::string data = axhost::dataDir();
    return data.empty() ? data : data + "/SysConfig";
}

bool LoadSystemConfig(Runner& r) {
    LoadTaskConfig(r);
    LoadAxisConfig(r);
    LoadPocketConfig(r);
    LoadToolConfig(r);
    LoadWorkCoordConfig(r);
    r.Device().ApplyAxisSettings();
    return true;
}

bool LoadTaskConfig(Runner& r) {
    IniFile f(filePath(r, "Sys_Task.ini").c_str());
    if (!r.Device().IsPlatformLocked())
        r.Device().SetPlatform(f.ReadInt("GENERAL", "PLATFORM", 0, 10), 0);
    MachineTables& t = r.Tables();
    t.FeedOverride = ToFloat(readFinite(f, "GENERAL", "VEL_SCALE", 1.0));
    // Only the lowest bit of M01_ENABLE counts: 3 enables, 2 does not.
    r.SetStatusBits(status::kM01Enable, f.ReadInt("GENERAL", "M01_ENABLE", 0, 10) & 1);
    char section[16];
    for (int task = 1; task <= kTasks; ++task) {
        std::snprintf(section, sizeof section, "TASK-%d", task);
        for (int k = 0; k < kProgramAxes; ++k)
            t.TaskAxisMap[task - 1][k] = static_cast<int16_t>(f.ReadInt(section, kAxisKeys[k], k, 10));
    }
    return true;
}

bool LoadAxisConfig(Runner& r) {
    IniFile f(filePath(r, "Sys_Axis.ini").c_str());
    const bool applyUnits = f.ReadInt("COMMON", "APPLY_LOGIC_UNIT", 0, 10) & 1;
    const bool applyLogic = f.ReadInt("COMMON", "APPLY_SIG_LOGIC", 0, 10) & 1;
    char section[16];
    for (int a = 0; a < kSettingsAxes; ++a) {
        std::snprintf(section, sizeof section, "AXIS-%d", a);
        AxisSetting& s = r.Tables().AxisSettings[a];
        // Without APPLY_LOGIC_UNIT set, the device keeps whatever units it already had.
        if (applyUnits) {
            r.Device().SetUnitDist(a, readFinite(f, section, "UNIT_DIST", 1.0));
            r.Device().SetUnitSpeed(a, readFinite(f, section, "UNIT_SPEED", 1.0));
        }
        s.Speed = ToFloat(readFinite(f, section, "SPEED", 100.0));
        s.Accel = ToFloat(readFinite(f, section, "ACCEL", 100.0));
        s.Decel = ToFloat(readFinite(f, section, "DECEL", 100.0));
        // Without APPLY_SIG_LOGIC set, the alarm and end-limit bits keep their earlier values;
        // with it, a value such as 1.9 truncates to 1 and sets the bit.
        if (applyLogic) {
            const int alarm = TruncToInt(readFinite(f, section, "ALM_LOGIC", 0.0));
            const int endLimit = TruncToInt(readFinite(f, section, "EL_LOGIC", 0.0));
            s.AxisFlags = (s.AxisFlags & ~(axisflag::kAlarmLogic | axisflag::kEndLimitLogic)) |
                          ((alarm & 1) ? axisflag::kAlarmLogic : 0) | ((endLimit & 1) ? axisflag::kEndLimitLogic : 0);
        }
        // Soft limits are enabled only when both keys exist, though the limit values are read
        // either way.
        const bool limits = f.HasKey(section, "N_SOFT_LIMIT") && f.HasKey(section, "P_SOFT_LIMIT");
        s.AxisFlags = limits ? s.AxisFlags | axisflag::kSoftLimits : s.AxisFlags & ~axisflag::kSoftLimits;
        s.SoftLimitNeg = ToFloat(readFinite(f, section, "N_SOFT_LIMIT", -999999.0));
        s.SoftLimitPos = ToFloat(readFinite(f, section, "P_SOFT_LIMIT", 999999.0));
        s.BacklashDist = ToFloat(readFinite(f, section, "BACKLASH_DIST", 0.0));
        s.BacklashVel = ToFloat(readFinite(f, section, "BACKLASH_VEL", 500.0));
        // Presence alone sets the backlash flag, so BACKLASH_DIST=0 still enables it.
        const bool backlash = f.HasKey(section, "BACKLASH_DIST");
        s.AxisFlags = backlash ? s.AxisFlags | axisflag::kBacklash : s.AxisFlags & ~axisflag::kBacklash;
    }
    return true;
}

bool LoadPocketConfig(Runner& r) {
    IniFile f(filePath(r, "Sys_Pocket.ini").c_str());
    MachineTables& t = r.Tables();
    char section[16];
    std::vector<std::string> items;
    for (int p = 0; p < kPockets; ++p) {
        std::snprintf(section, sizeof section, "POCKET-%d", p);
        // A pocket without a ToolNo key holds tool p.
        t.PocketTable[p].ToolNo = static_cast<int16_t>(f.ReadInt(section, "ToolNo", p, 10));
        f.ReadListToArray(section, "Position", items, ",");
        // Items past the ninth are ignored; missing items and non-finite numbers leave the earlier
        // position in place.
        for (size_t k = 0; k < static_cast<size_t>(kProgramAxes) && k < items.size(); ++k) {
            const double v = std::atof(items[k].c_str());
            if (std::isfinite(v))
                t.PocketTable[p].Position[k] = ToFloat(v);
        }
    }
    // With the default pocket 0 holding tool 0, CurrentTool becomes -1.
    t.CurrentTool = static_cast<int16_t>(t.PocketTable[0].ToolNo - 1);
    return true;
}

bool LoadToolConfig(Runner& r) {
    IniFile f(filePath(r, "Sys_Tool.ini").c_str());
    ToolTableRecord& t = r.Tables().ToolTable;
    // TOOL-0 holds the reference values; sections TOOL-1 to TOOL-9 fill Tools[0] to Tools[8].
    t.RefNomLength = ToFloat(readFinite(f, "TOOL-0", "NOM_LENGTH", 0.0));
    t.RefSensPos = ToFloat(readFinite(f, "TOOL-0", "SENS_POS", 0.0));
    char section[16];
    for (int i = 1; i <= kTools; ++i) {
        std::snprintf(section, sizeof section, "TOOL-%d", i);
        ToolEntry& e = t.Tools[i - 1];
        e.NomLength = ToFloat(readFinite(f, section, "NOM_LENGTH", 0.0));
        e.MeasLength = ToFloat(readFinite(f, section, "MEAS_LENGTH", 0.0));
        e.LengthLimitNeg = ToFloat(readFinite(f, section, "LENGTH_LIMIT_N", 0.0));
        e.LengthLimitPos = ToFloat(readFinite(f, section, "LENGTH_LIMIT_P", 0.0));
    }
    return true;
}

bool LoadWorkCoordConfig(Runner& r) {
    IniFile f(filePath(r, "Sys_WCoord.ini").c_str());
    char key[8];
    std::vector<std::string> items;
    for (int n = 1; n <= kWorkSets; ++n) {
        double* set = r.Tables().WorkCoordTable[n - 1];
        // Each set is zeroed first, so a missing key or short list leaves zeros.
        for (int k = 0; k < kProgramAxes; ++k)
            set[k] = 0.0;
        // Keys run W01 to W80.
        std::snprintf(key, sizeof key, "W%02d", n);
        f.ReadListToArray("WORK_COORD", key, items, ",");
        for (size_t k = 0; k < static_cast<size_t>(kProgramAxes) && k < items.size(); ++k)
            set[k] = atoiSaturating(items[k]);
    }
    return true;
}

bool StorePocketTool(int pocket, int toolNo) {
    // The folder comes from the process data folder, not from a runner, so this works with no
    // runner; with no data folder the path is empty.
    IniFile f(filePath("Sys_Pocket.ini").c_str());
    char section[24];
    std::snprintf(section, sizeof section, "POCKET-%d", pocket);
    f.WriteInt(section, "ToolNo", toolNo, 10);
    return true;
}

bool StoreToolMeasLength(int toolIndex, float length) {
    IniFile f(filePath("Sys_Tool.ini").c_str());
    char section[24];
    // toolIndex counts from 0, so index 0 writes section TOOL-1, the one LoadToolConfig reads into
    // Tools[0].
    std::snprintf(section, sizeof section, "TOOL-%d", toolIndex + 1);
    f.WriteReal(section, "MEAS_LENGTH", length, 3);
    return true;
}

} // namespace kadrun
