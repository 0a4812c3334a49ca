// The four log settings of the general family.
#include "Log.h"
#include "NwSdkExports.h"

#include "AxioraHost.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

using namespace nwsdk;

NWSDK_CHECK_SIGNATURE(nwGnLogLevel_Set);
NWSDK_CHECK_SIGNATURE(nwGnLogLevel_Get);
NWSDK_CHECK_SIGNATURE(nwGnLogMode_Set);
NWSDK_CHECK_SIGNATURE(nwGnLogMode_Get);

namespace {

// The one error code these four exports return.
constexpr int kInvalidArgument = -100;

std::string printf8(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Measures first with a copy of the va_list, since a va_list can be walked only once. It then
// formats into a string of exactly n characters; the size n + 1 covers the string's own
// terminator. Unlike format8 there is no length cap, and a failed measure yields an empty string.
std::string printf8(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list copy;
    va_copy(copy, ap);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string s(n > 0 ? std::size_t(n) : 0, '\0');
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, ap);
    va_end(ap);
    return s;
}

// The entry line goes through Write, which applies the level test itself. A null folder returns
// after that line, with no exit line.
int logModeSet(int LogMode, const char* szLogDir) {
    const char* name = "nwGnLogMode_Set";
    const char* shown = szLogDir ? szLogDir : "(null)";
    g_Log.Write(kTraceGeneral, "[%20s],[LogMode = %08d, *szLogDir = %8s] ++", name, LogMode, shown);
    if (szLogDir == nullptr) return kInvalidArgument;

    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    // One folder per hour under szLogDir, named "[YYYY-MM-DD(HH)]".
    const std::string folder =
        printf8("%s/[%04d-%02d-%02d(%02d)]", szLogDir, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour);
    const std::string exe = ExecutableName();
    // The file name carries the process id and, when it can be read, the executable's base name,
    // so processes sharing a folder get separate files.
    const std::string file =
        exe.empty() ? printf8("%s/nwSDK-(%08d)[%04d-%02d-%02d]=[00000000].LOG", folder.c_str(), int(getpid()),
                              tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday)
                    : printf8("%s/nwSDK-(%08d[%s])[%04d-%02d-%02d]=[00000000].LOG", folder.c_str(), int(getpid()),
                              exe.c_str(), tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    // A name the system cannot take is refused before any folder is made.
    if (file.size() > kLogFileNameMax || !CreateLogPath(folder)) {
        axHostMessageBox("[nwSDKDLL] Invalid Logging Directory Argument", "nwSDKDLL", 0);
        return kInvalidArgument;
    }
    // Order matters. The name is set first, so that if the file is already on it is closed and
    // reopened under the new name. SetMode then opens it if the file bit has just been turned on.
    // Level 10 passes every trace level declared, including kTraceNodeActive (9).
    g_Log.SetFileName(file);
    g_Log.SetLevel(10);
    g_Log.SetMode(LogMode);
    g_Log.Write(kTraceGeneral, "[%20s],[LogMode = %08d, *szLogDir = %8s, ReturnValue = %08d] --", name, LogMode,
                shown, 0);
    return 0;
}

} // namespace

extern "C" {

// The level changes between the two lines, so the exit line shows only if the new level still
// passes kTraceGeneral (4). Setting 3 can log an entry with no exit.
int nwGnLogLevel_Set(int LogLevel) {
    return RunExport([&] {
        const char* name = "nwGnLogLevel_Set";
        if (g_Log.Passes(kTraceGeneral))
            TraceLine(kTraceGeneral, TraceEntry(name, TraceArgs().In("LogLevel", LogLevel)));
        g_Log.SetLevel(LogLevel);
        if (g_Log.Passes(kTraceGeneral))
            TraceLine(kTraceGeneral, TraceExit(name, TraceArgs().In("LogLevel", LogLevel), 0, false));
        return 0;
    });
}

// The entry line shows the pointee before it is written and the exit line after. A null pointer
// returns after the entry line, with no exit line.
int nwGnLogLevel_Get(int* LogLevel) {
    return RunExport([&] {
        const char* name = "nwGnLogLevel_Get";
        if (g_Log.Passes(kTraceGeneral))
            TraceLine(kTraceGeneral, TraceEntry(name, TraceArgs().Out("LogLevel", LogLevel)));
        if (LogLevel == nullptr) return kInvalidArgument;
        *LogLevel = g_Log.GetLevel();
        if (g_Log.Passes(kTraceGeneral))
            TraceLine(kTraceGeneral, TraceExit(name, TraceArgs().Out("LogLevel", LogLevel), 0, false));
        return 0;
    });
}

int nwGnLogMode_Set(int LogMode, const char* szLogDir) {
    return RunExport([&] { return logModeSet(LogMode, szLogDir); });
}

// Same pattern as nwGnLogLevel_Get, reading the mode last stored by SetMode.
int nwGnLogMode_Get(int* LogMode) {
    return RunExport([&] {
        const char* name = "nwGnLogMode_Get";
        if (g_Log.Passes(kTraceGeneral))
            TraceLine(kTraceGeneral, TraceEntry(name, TraceArgs().Out("LogMode", LogMode)));
        if (LogMode == nullptr) return kInvalidArgument;
        *LogMode = g_Log.GetMode();
        if (g_Log.Passes(kTraceGeneral))
            TraceLine(kTraceGeneral, TraceExit(name, TraceArgs().Out("LogMode", LogMode), 0, false));
        return 0;
    });
}

} // extern "C"
