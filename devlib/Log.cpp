/*
 * Formats and routes log lines under one mutex. Each public call locks it, and the private Locked
 * helpers do the work, so they can call each other without locking again. A line is cut to
 * kLogTextMax, then goes either to the server sink alone or to the debugger, console and file
 * sinks in that order. SetFlags, SetFileName and OpenFile decide whether a descriptor is held, and
 * a failed open turns debugger output on.
 */
#include "Log.h"

#include "AxioraHost.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quen {

CLog::CLog() = default;

CLog::~CLog() {
    std::lock_guard g(mutex_);
    closeFileLocked();
}

// No level filtering happens here, since callers test Passes first; a null text is logged as an
// empty line.
void CLog::Write(int level, const char* text) {
    std::lock_guard g(mutex_);
    writeLocked(level, text ? text : "");
}

void CLog::writeLocked(int level, std::string text) {
    if (text.size() > kLogTextMax)
        text.resize(kLogTextMax);
    // Server mode replaces the other sinks: level 2 goes out as in/out records, level 3 as trace
    // records, and other levels or a missing sink drop the line.
    if (server_) {
        if (sink_ && level == 2)
            sink_->Trace(kServerFilterInOut, __FILE__, __LINE__, text.c_str());
        else if (sink_ && level == 3)
            sink_->Trace(kServerFilterTrace, __FILE__, __LINE__, text.c_str());
        return;
    }
    // Each of the first two sinks appends its line feed to the same text, and
    // the file takes the text as it then stands.
    if (debugger_) {
        text += '\n';
        axHostDebugOutput(text.c_str());
    }
    if (console_) {
        text += '\n';
        for (size_t done = 0; done < text.size();) {
            // Loops because write may take only part of the buffer; a failed or zero-byte write
            // abandons the rest.
            const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    }
    if (fileOpen_ && fd_ >= 0) {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        ::gmtime_r(&now, &t);
        char line[kLogFileLineMax + 1];
        int n = std::snprintf(line, sizeof line, "[%02d/%02d/%02d|%02d:%02d:%02d] %s", t.tm_year + 1900,
                              t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, text.c_str());
        // snprintf returns the length the whole line would need, so n is clamped to what was
        // stored. For example, a 300-character text plus the 22-character stamp gives 322, cut to
        // 255.
        if (n > static_cast<int>(kLogFileLineMax))
            n = static_cast<int>(kLogFileLineMax);
        if (n > 0 && ::write(fd_, line, static_cast<size_t>(n)) < 0) {
            // A failing sink loses its line; logging goes on.
        }
    }
}

void CLog::SetFlags(int flags) {
    std::lock_guard g(mutex_);
    flags_ = flags;
    // Set before the file is opened because a failed open forces it back on, and setting it
    // afterwards would hide that.
    debugger_ = (flags & kLogDebugger) != 0;
    // Clearing the flag closes the file. Setting it opens only when no file is marked open, so
    // repeating the same flags keeps the current file.
    if (!(flags & kLogFile)) {
        closeFileLocked();
        fileOpen_ = false;
    } else if (!fileOpen_) {
        openFileLocked();
    }
    // The console is the process's standard output: allocating marks it in use.
    console_ = (flags & kLogConsole) != 0;
    server_ = (flags & kLogServer) != 0;
}

int CLog::GetFlags() const {
    std::lock_guard g(mutex_);
    return flags_;
}

void CLog::SetFileName(const std::string& name, bool append) {
    std::lock_guard g(mutex_);
    // fileOpen_ survives this close, so while file logging is on the new name opens at once;
    // otherwise it waits for SetFlags or OpenFile.
    closeFileLocked();
    name_ = name;
    append_ = append;
    if (fileOpen_)
        openFileLocked();
}

void CLog::OpenFile() {
    std::lock_guard g(mutex_);
    openFileLocked();
}

void CLog::openFileLocked() {
    if (name_.empty()) {
        debugger_ = true;
        fileOpen_ = false;
        if (Passes(0))
            writeLocked(0, "Error opening log file\n");
        return;
    }
    fileOpen_ = true;
    // Without append, the previous file becomes name.bak, replacing any older backup; failures of
    // either call are ignored.
    if (!append_) {
        const std::string bak = name_ + ".bak";
        ::unlink(bak.c_str());
        ::rename(name_.c_str(), bak.c_str());
    }
    closeFileLocked();
    fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        debugger_ = true;
        fileOpen_ = false;
        if (Passes(0))
            writeLocked(0, "Error opening log file " + name_ + "\n");
        return;
    }
    // Append seeks to the end once, at open; otherwise the file is emptied in case the rename left
    // the old contents in place.
    if (append_) {
        ::lseek(fd_, 0, SEEK_END);
    } else if (::ftruncate(fd_, 0) != 0) {
        // Nothing to rotate into: the file keeps what it had.
    }
}

void CLog::CloseFile() {
    std::lock_guard g(mutex_);
    closeFileLocked();
}

void CLog::closeFileLocked() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void CLog::SetServerSink(ILogServerSink* sink) {
    std::lock_guard g(mutex_);
    sink_ = sink;
}

bool CLog::DebuggerOutput() const {
    std::lock_guard g(mutex_);
    return debugger_;
}

bool CLog::FileOpen() const {
    std::lock_guard g(mutex_);
    return fileOpen_ && fd_ >= 0;
}

bool CLog::ConsoleAllocated() const {
    std::lock_guard g(mutex_);
    return console_;
}

std::string CLog::FileName() const {
    std::lock_guard g(mutex_);
    return name_;
}

// Checks the level before formatting, so filtered lines cost no vsnprintf.
void LogPrintf(CLog& log, int level, const char* format, ...) {
    if (!log.Passes(level))
        return;
    char buf[kLogTextMax + 1];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    log.Write(level, buf);
}

} // namespace quen
