#pragma once
// nwSDKDLL's log: one process-wide object that drops lines above its level,
// stamps the rest with time, process and thread, and sends each whole line
// to the debug output, standard output and a file, as its mode bits say.
// The named mutex "NWSDK_LOG_MUTEX" keeps lines whole between threads and
// between processes that share a file.
#include "NwOs.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace nwsdk {

constexpr int kLogModeDebugger = 1;
constexpr int kLogModeFile = 2;
constexpr int kLogModeConsole = 4;

// A message is cut at 1023 characters, a stamped line at 2047.
constexpr std::size_t kLogTextMax = 1023;
constexpr std::size_t kLogLineMax = 2047;
// Longest log file name; a longer folder is refused.
constexpr std::size_t kLogFileNameMax = 4095;

class Log {
public:
    Log(int mode, int level, const char* fileName, const char* mutexName);
    virtual ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Cheap test before any formatting.
    bool Passes(int level) const { return level <= level_.load(std::memory_order_relaxed); }

    void Write(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void Output(const std::string& line);

    void SetMode(int mode);
    int GetMode() const { return mode_.load(std::memory_order_relaxed); }
    void SetLevel(int level) { level_.store(level, std::memory_order_relaxed); }
    int GetLevel() const { return level_.load(std::memory_order_relaxed); }
    void SetFileName(const std::string& name);
    void OpenFile();
    void CloseFile();

    bool FileOn() const;
    bool DebuggerOn() const;
    bool ConsoleOn() const;
    std::string FileName() const;

private:
    void lockLine();
    void unlockLine();

    mutable std::recursive_mutex state_;
    bool fileOn_ = false;
    bool debuggerOn_ = false;
    bool consoleOn_ = false;
    std::atomic<int> level_{0};
    std::atomic<int> mode_{0};
    int fd_ = -1;
    std::string fileName_;
    std::string mutexName_;
    std::once_flag mutexOnce_;
    nwos::NamedMutex mutex_;
};

// The library's one log: mode 0 (silent), level 1.
extern Log g_Log;

// Trace levels of the export families.
constexpr int kTraceGeneral = 4;
constexpr int kTraceMotion = 5;
constexpr int kTraceIo = 6;
constexpr int kTraceUtility = 8;
constexpr int kTraceNodeActive = 9;

// The argument list of an export's trace lines: inputs as "Name = %08d",
// outputs as "*Name = %08d" with the value the pointer addresses at that
// moment (0 for a null pointer), doubles "%08f", texts "%08s".
class TraceArgs {
public:
    TraceArgs& In(const char* name, int32_t v);
    TraceArgs& In(const char* name, uint32_t v) { return In(name, int32_t(v)); }
    TraceArgs& In(const char* name, double v);
    TraceArgs& InText(const char* name, const char* text);
    TraceArgs& InPointer(const char* name, const void* p);
    TraceArgs& Out(const char* name, const int32_t* p);
    TraceArgs& Out(const char* name, const uint32_t* p);
    TraceArgs& Out(const char* name, const double* p);
    TraceArgs& OutText(const char* name, const char* text);
    // An output without its asterisk, as some families show it.
    TraceArgs& OutPlain(const char* name, const int32_t* p);
    TraceArgs& OutPlain(const char* name, const uint32_t* p);
    TraceArgs& OutPlain(const char* name, const double* p);
    // A list by its first element, "*Name = ...".
    TraceArgs& List(const char* name, const int32_t* p);
    TraceArgs& List(const char* name, const double* p);
    TraceArgs& Raw(const std::string& item);
    const std::string& Text() const { return list_; }
    bool Empty() const { return list_.empty(); }

private:
    void add(const std::string& item);
    std::string list_;
};

// "[%20s],[args] ++", or "[%20s] ++" without arguments.
std::string TraceEntry(const char* name, const TraceArgs& args);
// Early exit: "..., ReturnValue = %08d] --"; after a reply: "..., Data.ReturnValue = %08d] --".
std::string TraceExit(const char* name, const TraceArgs& args, int result, bool afterReply);
// Writes the line when the level passes (the caller builds args only then).
void TraceLine(int level, const std::string& line);

// Creates every folder of the path ("/" and "\" both separate), owner-only;
// 1 when the whole path is a folder afterwards.
int CreateLogPath(const std::string& path);

// The base name of this process's executable, "" when it cannot be read.
std::string ExecutableName();

} // namespace nwsdk
