#pragma once
// The diagnostic log: every export line passes through one CLog, which drops
// lines above its level and sends the rest to its sinks (debug output,
// console, file, or the log server alone). One mutex inside keeps the sinks
// consistent while hot keys switch them from another thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace quen {

// Sink flags (GnSetLogMode / GnGetLogMode).
constexpr int kLogDebugger = 1;
constexpr int kLogFile = 2;
constexpr int kLogConsole = 4;
constexpr int kLogServer = 8;

// Log-server filter bits of the records the server sink receives.
constexpr uint32_t kServerFilterTrace = 0x100;
constexpr uint32_t kServerFilterInOut = 0x400;

// Longest text a line keeps, and the longest stamped file line.
constexpr size_t kLogTextMax = 1023;
constexpr size_t kLogFileLineMax = 255;

// Where the log-server sink delivers its records. The log client plugs in here.
class ILogServerSink {
public:
    virtual ~ILogServerSink() = default;
    virtual void Trace(uint32_t filter, const char* file, int line, const char* text) = 0;
};

class CLog {
public:
    CLog();
    virtual ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Cheap test before formatting a line.
    bool Passes(int level) const { return level <= level_.load(std::memory_order_relaxed); }

    void Write(int level, const char* text);
    void SetFlags(int flags);
    int GetFlags() const;
    void SetLevel(int level) { level_.store(level, std::memory_order_relaxed); }
    int GetLevel() const { return level_.load(std::memory_order_relaxed); }
    void SetFileName(const std::string& name, bool append);
    void OpenFile();
    void CloseFile();
    void SetServerSink(ILogServerSink* sink);

    // State for tests and the hot keys.
    bool DebuggerOutput() const;
    bool FileOpen() const;
    bool ConsoleAllocated() const;
    std::string FileName() const;

private:
    void writeLocked(int level, std::string text);
    void openFileLocked();
    void closeFileLocked();

    mutable std::mutex mutex_;
    std::atomic<int> level_{0};
    int flags_ = kLogDebugger;
    bool debugger_ = true;
    bool fileOpen_ = false;
    bool console_ = false;
    bool server_ = false;
    int fd_ = -1;
    std::string name_;
    bool append_ = false;
    ILogServerSink* sink_ = nullptr;
};

// Formats one line (cut at kLogTextMax) and writes it when its level passes.
void LogPrintf(CLog& log, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The low 32 bits of an address, as the pointer fields of the log lines show it.
inline uint32_t Low32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

} // namespace quen
