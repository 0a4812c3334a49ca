// The general family (Gn) and the memory-port exports.
#include "DevApiExports.h"
#include "DevMioStatus.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "QuenRTEXDll.h"

#include "AxioraHost.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace quen;

namespace {

// GetResources and WriteMemPortDW return this when the board call throws; it is positive, so it
// never reads as a negative error code.
constexpr int32_t kMemPortFailed = 0x10000000;
// ReadMemPortDW returns this without any board call when Value is null.
constexpr int32_t kMemPortNoOutput = 0x20000000;

// "<data folder>/log/SDK-(tid)[year-month-day-hour-minute-second-ms].log", local time.
std::string DatedLogFileName() {
    // An empty data folder gives an empty name, which is passed to TheLog().SetFileName unchanged.
    std::string dir = axhost::dataDir();
    if (dir.empty())
        return {};
    dir += "/log";
    // mkdir also fails when the folder already exists, so failure only counts when stat finds
    // nothing there or finds something that is not a folder.
    if (::mkdir(dir.c_str(), 0700) != 0) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return {};
    }
    // One clock reading feeds both the seconds and the milliseconds, so both parts come from the
    // same instant.
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // The milliseconds are the remainder of the epoch count, 0 to 999, printed in four digits, so
    // 7 ms appears as 0007.
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm t{};
    ::localtime_r(&secs, &t);
    char name[96];
    // The thread id is padded to five digits, for example 812 as (00812); the name starts with a
    // slash because it is appended to the folder path.
    std::snprintf(name, sizeof name, "/SDK-(%05d)[%02d-%02d-%02d-%02d-%02d-%02d-%04d].log", static_cast<int>(::gettid()),
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, ms);
    return dir + name;
}

} // namespace

extern "C" {

// Returns 0 on success; no last error is read after loading.
int GnLoadDevice(int IsResetDevice, int* NumServos) noexcept {
    return RunExport("GnLoadDevice", [&](int32_t&) {
        LogPrintf(TheLog(), 2, "GnLoadDevice(IsResetDevice:[%08d],NumServos:[%08x]) ++\n", IsResetDevice,
                  Low32(NumServos));
        uint32_t openError = 0;
        // A failed open raises kErrorOpenFailed before the servo count is asked for, so NumServos
        // is left untouched.
        if (!TheChannel().Open(0, &openError))
            Raise(kErrorOpenFailed);
        int32_t count = 0;
        // The count is read into a local so that a null NumServos is allowed; both log lines print
        // the pointer's low 32 bits.
        TheChannel().Send(0x206, 0, &count);
        if (NumServos)
            *NumServos = count;
        LogPrintf(TheLog(), 2, "GnLoadDevice(IsResetDevice:[%08d],NumServos:[%08x]) --\n", IsResetDevice,
                  Low32(NumServos));
    });
}

int GnUnloadDevice() noexcept {
    return RunExport("GnUnloadDevice", [&](int32_t&) {
        // Close reporting failure is turned into kErrorDevNotExist.
        if (!TheChannel().Close())
            Raise(kErrorDevNotExist);
    });
}

// Modes 0 to 4 are accepted; the range is checked before the log file changes, so a rejected mode
// leaves the old file and level in place.
int GnSetLogMode(int LogMode) noexcept {
    return RunExport("GnSetLogMode", [&](int32_t&) {
        if (LogMode < 0 || LogMode > 4)
            Raise(kErrorInvalidParameter);
        // Each call starts a new dated file and resets the level to 10 before storing the mode, so
        // a level chosen earlier with GnSetLogLevel is lost; set the level after the mode.
        TheLog().SetFileName(DatedLogFileName(), true);
        TheLog().SetLevel(10);
        TheLog().SetFlags(LogMode);
    });
}

int GnGetLogMode(int* LogMode) noexcept {
    return RunExport("GnGetLogMode", [&](int32_t&) {
        CheckPointer(LogMode);
        *LogMode = TheLog().GetFlags();
    });
}

int GnSetLogLevel(int LogLevel) noexcept {
    return RunExport("GnSetLogLevel", [&](int32_t&) {
        // Levels 0 to 10 are accepted, and 10 is the value GnSetLogMode puts in place.
        if (LogLevel < 0 || LogLevel > 10)
            Raise(kErrorInvalidParameter);
        TheLog().SetLevel(LogLevel);
    });
}

int GnGetLogLevel(int* LogLevel) noexcept {
    return RunExport("GnGetLogLevel", [&](int32_t&) {
        CheckPointer(LogLevel);
        *LogLevel = TheLog().GetLevel();
    });
}

// The memory-port exports handle their own failures: never a negative
// result, never the end of the process.
int GetResources(unsigned int Word0, unsigned int Word1, unsigned int Word2, unsigned int Word3,
                 unsigned int Word4) noexcept {
    // The result is the board call's own return value, passed through unchanged.
    try {
        return TheChannel().Send(0x100, Word0, Word1, Word2, Word3, Word4);
    } catch (...) {
        return kMemPortFailed;
    }
}

int WriteMemPortDW(unsigned int Word0, unsigned int Word1, unsigned int Word2) noexcept {
    // This follows the same pattern as GetResources: three words go in, and the board's return
    // value comes out.
    try {
        return TheChannel().Send(0x101, Word0, Word1, Word2);
    } catch (...) {
        return kMemPortFailed;
    }
}

int ReadMemPortDW(unsigned int Word0, unsigned int Word1, unsigned int* Value) noexcept {
    // Checked before the try block, so a null output never reaches the board.
    if (!Value)
        return kMemPortNoOutput;
    try {
        // The word read goes straight into Value; a throwing call returns 0 here rather than
        // kMemPortFailed.
        return TheChannel().Send(0x102, Word0, Word1, Value);
    } catch (...) {
        return 0;
    }
}

int GnSetCommStates(int Axis, int cmStsId, int CommStsVal) noexcept {
    return RunExport("GnSetCommStates", [&](int32_t& result) {
        LogPrintf(TheLog(), 2, "GnSetCommStates(Axis:[%08d],cmStsId:[%08d],CommStsVal:[%08d]) ++", Axis, cmStsId,
                  CommStsVal);
        CheckAxis(Axis);
        if (cmStsId < 0 || cmStsId > 3)
            Raise(kErrorInvalidParameter);
        TheChannel().Send(0x200, Axis, cmStsId, CommStsVal);
        LogPrintf(TheLog(), 2, "GnSetCommStates(Axis:[%08d],cmStsId:[%08d],CommStsVal:[%08d]) --", Axis, cmStsId,
                  CommStsVal);
        // Success is reported as 1 instead of through the last-error read the axis exports use;
        // raised checks still give the negated code.
        result = 1;
    });
}

int GnGetCommStates(int Axis, int cmStsId, int* CommStsVal) noexcept {
    return RunExport("GnGetCommStates", [&](int32_t& result) {
        CheckAxis(Axis);
        if (cmStsId < 0 || cmStsId > 3)
            Raise(kErrorInvalidParameter);
        CheckPointer(CommStsVal);
        LogPrintf(TheLog(), 2, "GnGetCommStates(Axis:[%08d],cmStsId:[%08d],CommStsVal:[%08x]) ++", Axis, cmStsId,
                  static_cast<uint32_t>(*CommStsVal));
        TheChannel().Send(0x201, Axis, cmStsId, CommStsVal);
        LogPrintf(TheLog(), 2, "GnGetCommStates(Axis:[%08d],cmStsId:[%08d],CommStsVal:[%08x]) --", Axis, cmStsId,
                  static_cast<uint32_t>(*CommStsVal));
        result = 1;
    });
}

int GnSetServoOn(int Axis, int dwIsOn) noexcept {
    return RunExport("GnSetServoOn", [&](int32_t& result) {
        LogPrintf(TheLog(), 2, "GnSetServoOn(Axis:[%08d],dwIsOn:[%08d]) ++", Axis, dwIsOn);
        CheckAxis(Axis);
        CheckFlag(dwIsOn);
        int32_t status = 0;
        // The status is read first with 0xA06, the machine-I/O status word whose bits
        // DevMioStatus.h names.
        TheChannel().Send(0xA06, Axis, &status);
        // Switching off always goes through, so no axis is left switched on.
        if (dwIsOn == 1 && !(static_cast<uint32_t>(status) & kMioReady))
            Raise(kErrorNotReady);
        // Reached for any switch-off, and for a switch-on only when the ready bit was set.
        TheChannel().Send(0x202, Axis, dwIsOn);
        LogPrintf(TheLog(), 2, "GnSetServoOn(Axis:[%08d],dwIsOn:[%08d]) --", Axis, dwIsOn);
        ReadLastErrorInto(Axis, &result);
    });
}

int GnGetServoOn(int Axis, int* dwIsOn) noexcept {
    return RunExport("GnGetServoOn", [&](int32_t& result) {
        CheckAxis(Axis);
        CheckPointer(dwIsOn);
        // Logged at level 3, while the other servo and alarm exports log at level 2.
        LogPrintf(TheLog(), 3, "GnGetServoOn(Axis:[%08d],dwIsOn:[%08d]) ++", Axis, *dwIsOn);
        // The reply of 0x203 is written straight into dwIsOn; the entry line shows the caller's
        // value.
        TheChannel().Send(0x203, Axis, dwIsOn);
        LogPrintf(TheLog(), 3, "GnGetServoOn(Axis:[%08d],dwIsOn:[%08d]) --", Axis, *dwIsOn);
        ReadLastErrorInto(Axis, &result);
    });
}

int GnSetAlarmRes(int Axis, int dwIsOn) noexcept {
    return RunExport("GnSetAlarmRes", [&](int32_t& result) {
        LogPrintf(TheLog(), 2, "GnSetAlarmRes(Axis:[%08d],dwIsOn:[%08d]) ++", Axis, dwIsOn);
        CheckAxis(Axis);
        CheckFlag(dwIsOn);
        int32_t status = 0;
        // Read before the reset, so the check uses the alarm state at the moment of the call.
        TheChannel().Send(0xA06, Axis, &status);
        // A reset is refused with kErrorBadCommand unless the alarm bit is set, whatever value
        // dwIsOn has.
        if (!(static_cast<uint32_t>(status) & kMioAlarm))
            Raise(kErrorBadCommand);
        TheChannel().Send(0x204, Axis, dwIsOn);
        LogPrintf(TheLog(), 2, "GnSetAlarmRes(Axis:[%08d],dwIsOn:[%08d]) --", Axis, dwIsOn);
        ReadLastErrorInto(Axis, &result);
    });
}

int GnGetAlarmRes(int Axis, int* dwIsOn) noexcept {
    return RunExport("GnGetAlarmRes", [&](int32_t& result) {
        CheckAxis(Axis);
        CheckPointer(dwIsOn);
        LogPrintf(TheLog(), 2, "GnGetAlarmRes(Axis:[%08d],dwIsOn:[%08d]) ++", Axis, *dwIsOn);
        int32_t status = 0;
        // The output is the inverse of the alarm bit: 0 while the bit is set, 1 when it is clear;
        // nothing is sent beyond the status read.
        TheChannel().Send(0xA06, Axis, &status);
        *dwIsOn = (static_cast<uint32_t>(status) & kMioAlarm) ? 0 : 1;
        LogPrintf(TheLog(), 2, "GnGetAlarmRes(Axis:[%08d],dwIsOn:[%08d]) --", Axis, *dwIsOn);
        ReadLastErrorInto(Axis, &result);
    });
}

int GnSetSimulMode(int Axis, int SimulMode) noexcept {
    return RunExport("GnSetSimulMode", [&](int32_t& result) {
        LogPrintf(TheLog(), 2, "GnSetSimulMode(Axis:[%08d],SimulMode:[%08d]) ++\n", Axis, SimulMode);
        TheChannel().Send(0x207, Axis, SimulMode);
        LogPrintf(TheLog(), 2, "GnSetSimulMode(Axis:[%08d],SimulMode:[%08d]) --\n", Axis, SimulMode);
        ReadLastErrorInto(Axis, &result);
    });
}

int GnGetSimulMode(int Axis, int* SimulMode) noexcept {
    return RunExport("GnGetSimulMode", [&](int32_t& result) {
        CheckAxis(Axis);
        CheckPointer(SimulMode);
        LogPrintf(TheLog(), 2, "GnGetSimulMode(Axis:[%08d],*SimulMode:[%08d]) ++\n", Axis, *SimulMode);
        // The mode comes from ReadSimulMode rather than a numbered command, and it is written
        // directly into the caller's variable.
        TheChannel().ReadSimulMode(Axis, SimulMode);
        LogPrintf(TheLog(), 2, "GnGetSimulMode(Axis:[%08d],*SimulMode:[%08d]) --\n", Axis, *SimulMode);
        ReadLastErrorInto(Axis, &result);
    });
}

int GnSetEmergency(int Axis, int IsDecStop, int IsEnable) noexcept {
    return RunExport("GnSetEmergency", [&](int32_t& result) {
        LogPrintf(TheLog(), 2, "GnSetEmergency(Axis:[%08d],IsDecStop:[%08d],IsEnable:[%08d]) ++\n", Axis, IsDecStop,
                  IsEnable);
        CheckAxis(Axis);
        CheckFlag(IsDecStop);
        CheckFlag(IsEnable);
        LogPrintf(TheLog(), 2, "GnSetEmergency(Axis:[%08d],IsDecStop:[%08d],IsEnable:[%08d]) --\n", Axis, IsDecStop,
                  IsEnable);
        ReadLastErrorInto(Axis, &result);
    });
}

int GnGetEmergency(int Axis, int* IsDecStopped, int* IsEnabled) noexcept {
    return RunExport("GnGetEmergency", [&](int32_t& result) {
        CheckAxis(Axis);
        CheckPointer(IsDecStopped);
        CheckPointer(IsEnabled);
        // The outputs are left as the caller filled them.
        LogPrintf(TheLog(), 2, "%s(Axis:[%08d],IsDecStopped:[%08d],IsEnabled:[%08d]) ++\n", "GnGetEmergency", Axis,
                  *IsDecStopped, *IsEnabled);
        LogPrintf(TheLog(), 2, "%s(Axis:[%08d],IsDecStopped:[%08d],IsEnabled:[%08d]) --\n", "GnGetEmergency", Axis,
                  *IsDecStopped, *IsEnabled);
        ReadLastErrorInto(Axis, &result);
    });
}

int GnSetEmergencyAll(int IsDecStop, int IsEnable) noexcept {
    return RunExport("GnSetEmergencyAll", [&](int32_t&) {
        LogPrintf(TheLog(), 2, "GnSetEmergencyAll(IsDecStop:[%08d],IsEnable:[%08d]]) ++\n", IsDecStop, IsEnable);
        CheckFlag(IsDecStop);
        CheckFlag(IsEnable);
        LogPrintf(TheLog(), 2, "GnSetEmergencyAll(IsDecStop:[%08d],IsEnable:[%08d]]) --\n", IsDecStop, IsEnable);
    });
}

int GnGetEmergencyAll(int* IsDecStopped, int* IsEnabled) noexcept {
    return RunExport("GnGetEmergencyAll", [&](int32_t&) {
        CheckPointer(IsDecStopped);
        CheckPointer(IsEnabled);
        LogPrintf(TheLog(), 2, "GnGetEmergencyAll(IsDecStopped:[%08d],IsEnabled:[%08d]]) ++\n", *IsDecStopped,
                  *IsEnabled);
        LogPrintf(TheLog(), 2, "GnGetEmergencyAll(IsDecStopped:[%08d],IsEnabled:[%08d]]) --\n", *IsDecStopped,
                  *IsEnabled);
    });
}

int GnResetDevice(int ResetMask) noexcept {
    return RunExport("GnResetDevice", [&](int32_t&) {
        LogPrintf(TheLog(), 2, "GnResetDevice(ResetMask:[%08d]) ++\n", ResetMask);
        TheChannel().Send(0x209, ResetMask);
        LogPrintf(TheLog(), 2, "GnResetDevice(ResetMask:[%08d]) --\n", ResetMask);
    });
}

} // extern "C"
