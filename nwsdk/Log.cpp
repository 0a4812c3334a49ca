/*
 * Runs the process-wide log. Write drops lines above the level, formats the message, and stamps it
 * with local time to the millisecond, the process id and the kernel thread id. It then hands the
 * whole line to Output, which sends it to the host debug output, standard output and the open
 * file, as the flags set by SetMode say. A recursive state mutex guards the flags, descriptor and
 * name, so OpenFile can call Write and Write can call Output while the mutex is already held. The
 * TraceArgs helpers build the fixed-width argument lists of the export trace lines.
 */
#include "Log.h"

#include "AxioraHost.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace nwsdk {

// Starts with no sink on and the file name only stored. The file is not opened, because fileOn_ is
// still false when SetFileName runs.
Log g_Log(0, 1, "NOLOG.LOG", "NWSDK_LOG_MUTEX");

namespace {

// Loops because write may take fewer bytes than asked. It retries on EINTR and gives up silently
// on any other error or a zero-byte write, so a line can end up partly written.
void writeAll(int fd, const std::string& s) {
    const char* p = s.data();
    std::size_t left = s.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= std::size_t(n);
    }
}

// The attribute lets the compiler check the arguments against the format.
std::string format8(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format8(const char* format, ...) {
    // vsnprintf always terminates the buffer, so any result is cut to kLogTextMax (1023)
    // characters.
    char buf[kLogTextMax + 1];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

} // namespace

// The name is stored first, while fileOn_ is still false, so nothing opens yet. SetMode then opens
// the file only if the mode has the file bit, using the name already set.
Log::Log(int mode, int level, const char* fileName, const char* mutexName) : mutexName_(mutexName) {
    SetFileName(fileName);
    SetMode(mode);
    SetLevel(level);
}

Log::~Log() {
    mutex_.Close();
    CloseFile();
}

// Write takes state_ before calling this, so the order is always state_ first, then the named
// mutex.
void Log::lockLine() {
    // The named mutex is opened with the first line written, so that its
    // name takes the IPC suffix the process runs with.
    std::call_once(mutexOnce_, [this] { mutex_.Open(nwos::IpcName(mutexName_)); });
    mutex_.Lock(); // a failed wait does not stop the line
}

void Log::unlockLine() { mutex_.Unlock(); }

// The level test comes before any formatting or locking. state_ stays held across the formatting
// and Output, which takes it again.
void Log::Write(int level, const char* format, ...) {
    if (!Passes(level)) return;
    std::lock_guard state(state_);
    lockLine();
    char text[kLogTextMax + 1];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);

    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Milliseconds within the current second, 0..999, printed with %04d, so 42 shows as 0042.
    const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm {};
    localtime_r(&t, &tm);
    char line[kLogLineMax + 1];
    // snprintf returns the length it would have written, which can exceed what the buffer kept.
    const int n = std::snprintf(line, sizeof line, "[%02d/%02d|%02d:%02d:%02d:%04d] (P[%08d],T(%08d]) {%s}\r\n",
                                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms, int(getpid()),
                                int(syscall(SYS_gettid)), text);
    std::string out(line);
    // For a 2100-character line the buffer keeps 2047 characters and loses the ending. Resizing to
    // 2045 and adding "\r\n" gives 2047 characters that still end a line.
    if (n > int(kLogLineMax)) {
        // Cut, but still one line.
        out.resize(kLogLineMax - 2);
        out += "\r\n";
    }
    // The line goes out while both the state mutex and the named mutex are held.
    Output(out);
    unlockLine();
}

// Each sink is tested on its own, so a line can reach any mix of them. The file is written only
// while a descriptor is open.
void Log::Output(const std::string& line) {
    std::lock_guard state(state_);
    if (debuggerOn_) axHostDebugOutput(line.c_str());
    if (consoleOn_) writeAll(STDOUT_FILENO, line);
    if (fileOn_ && fd_ >= 0) writeAll(fd_, line);
}

// mode_ keeps the raw value for GetMode. A mode that keeps the file bit while the file is already
// on leaves the current file open and untruncated. Clearing the bit closes it.
void Log::SetMode(int mode) {
    std::lock_guard state(state_);
    mode_.store(mode, std::memory_order_relaxed);
    debuggerOn_ = (mode & kLogModeDebugger) != 0;
    if (mode & kLogModeFile) {
        if (!fileOn_) OpenFile();
    } else {
        CloseFile();
        fileOn_ = false;
    }
    // No console to allocate here: standard output is the console.
    consoleOn_ = (mode & kLogModeConsole) != 0;
}

// Closes the current file even when file logging is off. It reopens under the new name only if the
// file was on, and O_TRUNC starts that file empty.
void Log::SetFileName(const std::string& name) {
    std::lock_guard state(state_);
    CloseFile();
    fileName_ = name;
    if (fileOn_) OpenFile();
}

// On an empty name or a failed open, logging falls back to the debug output and the file is marked
// off. The error is then reported through Write at level 0, which passes whenever the level is 0
// or more.
void Log::OpenFile() {
    std::lock_guard state(state_);
    if (fileName_.empty()) {
        debuggerOn_ = true;
        fileOn_ = false;
        Write(0, "Error opening log file\n");
        return;
    }
    fileOn_ = true;
    // O_NOFOLLOW refuses a symbolic link as the last component. O_CLOEXEC keeps the descriptor out
    // of exec'd children. Mode 0600 gives owner-only access.
    fd_ = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        debuggerOn_ = true;
        fileOn_ = false;
        Write(0, "Error opening log file %s\n", fileName_.c_str());
    }
}

// A failed close is reported straight to the host debug output with errno, not through Write. fd_
// is reset to -1 either way, so the same descriptor is never closed twice.
void Log::CloseFile() {
    std::lock_guard state(state_);
    if (fd_ >= 0 && ::close(fd_) != 0) {
        char b[128];
        std::snprintf(b, sizeof b, "nwSDKDLL.DLL [%20s], LastError = %d\n", "Log::CloseFile", errno);
        axHostDebugOutput(b);
    }
    fd_ = -1;
}

// Reports file logging only when the flag is set and a descriptor is open.
bool Log::FileOn() const { std::lock_guard s(state_); return fileOn_ && fd_ >= 0; }
bool Log::DebuggerOn() const { std::lock_guard s(state_); return debuggerOn_; }
bool Log::ConsoleOn() const { std::lock_guard s(state_); return consoleOn_; }
std::string Log::FileName() const { std::lock_guard s(state_); return fileName_; }

// Items are joined with ", " in the order the calls were made.
void TraceArgs::add(const std::string& item) {
    if (!list_.empty()) list_ += ", ";
    list_ += item;
}

// Zero-padded to 8 columns: 42 gives "00000042" and -5 gives "-0000005".
TraceArgs& TraceArgs::In(const char* name, int32_t v) { add(format8("%s = %08d", name, v)); return *this; }
// Six decimals by default, so 1.5 gives "1.500000", which already fills the 8 columns.
TraceArgs& TraceArgs::In(const char* name, double v) { add(format8("%s = %08f", name, v)); return *this; }
TraceArgs& TraceArgs::InText(const char* name, const char* text) {
    // %8s right-aligns in 8 columns and never cuts a longer text.
    add(format8("%s = %8s", name, text ? text : "(null)"));
    return *this;
}
TraceArgs& TraceArgs::InPointer(const char* name, const void* p) {
    // The pointer is shown as its low 32 bits, read as a signed decimal.
    add(format8("%s = %08d", name, int32_t(uint32_t(reinterpret_cast<uintptr_t>(p)))));
    return *this;
}
// Reads the pointee at the moment the list is built. The same item therefore shows the old value
// in an entry line and the new one in an exit line.
TraceArgs& TraceArgs::Out(const char* name, const int32_t* p) { add(format8("*%s = %08d", name, p ? *p : 0)); return *this; }
TraceArgs& TraceArgs::Out(const char* name, const uint32_t* p) {
    add(format8("*%s = %08d", name, p ? int32_t(*p) : 0));
    return *this;
}
TraceArgs& TraceArgs::Out(const char* name, const double* p) { add(format8("*%s = %08f", name, p ? *p : 0.0)); return *this; }
TraceArgs& TraceArgs::OutText(const char* name, const char* text) {
    add(format8("*%s = %8s", name, text ? text : ""));
    return *this;
}
TraceArgs& TraceArgs::OutPlain(const char* name, const int32_t* p) { add(format8("%s = %08d", name, p ? *p : 0)); return *this; }
TraceArgs& TraceArgs::OutPlain(const char* name, const uint32_t* p) {
    add(format8("%s = %08d", name, p ? int32_t(*p) : 0));
    return *this;
}
TraceArgs& TraceArgs::OutPlain(const char* name, const double* p) { add(format8("%s = %08f", name, p ? *p : 0.0)); return *this; }
// Only the first element is shown, or 0 for a null list.
TraceArgs& TraceArgs::List(const char* name, const int32_t* p) { add(format8("*%s = %08d", name, p ? p[0] : 0)); return *this; }
TraceArgs& TraceArgs::List(const char* name, const double* p) { add(format8("*%s = %08f", name, p ? p[0] : 0.0)); return *this; }
TraceArgs& TraceArgs::Raw(const std::string& item) { add(item); return *this; }

// %20s right-aligns the export name in 20 columns.
std::string TraceEntry(const char* name, const TraceArgs& args) {
    if (args.Empty()) return format8("[%20s] ++", name);
    return format8("[%20s],[%s] ++", name, args.Text().c_str());
}

std::string TraceExit(const char* name, const TraceArgs& args, int result, bool afterReply) {
    const char* label = afterReply ? "Data.ReturnValue" : "ReturnValue";
    if (args.Empty()) return format8("[%20s],[%s = %08d] --", name, label, result);
    return format8("[%20s],[%s, %s = %08d] --", name, args.Text().c_str(), label, result);
}

// The line is passed as the argument to "%s", so percent signs inside it are not read as format.
// Write still cuts it at 1023 characters.
void TraceLine(int level, const std::string& line) { g_Log.Write(level, "%s", line.c_str()); }

// Each "/" from index 1 on marks a prefix to create, and starting at 1 skips the empty prefix of
// an absolute path. "logs\a/b" becomes "logs/a/b", which creates "logs", then "logs/a", then the
// whole path. Success means the final mkdir worked or hit EEXIST, and stat then finds a directory.
int CreateLogPath(const std::string& path) {
    // Both separators name folders here; a backslash never ends up in a name.
    std::string whole = path;
    for (char& c : whole)
        if (c == '\\') c = '/';
    for (std::size_t i = 1; i < whole.size(); ++i) {
        if (whole[i] == '/') ::mkdir(whole.substr(0, i).c_str(), 0700); // failures here are harmless
    }
    int err = 0;
    if (::mkdir(whole.c_str(), 0700) != 0) err = errno;
    struct stat st {};
    if ((err == 0 || err == EEXIST) && ::stat(whole.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return 1;
    char b[160];
    // Reports mkdir's errno. ENOTDIR stands in when mkdir succeeded but stat then failed or found
    // no directory.
    std::snprintf(b, sizeof b,
                  "[QUENZAR nwSDK Alert!] CreateLogPath has been failed. GetLastError() Windows SDK = [%08d]",
                  err ? err : ENOTDIR);
    axHostDebugOutput(b);
    return 0;
}

// readlink does not terminate its result, so one byte is kept for the terminator. A link longer
// than 4095 bytes comes back cut.
std::string ExecutableName() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    std::string path(buf);
    const auto slash = path.rfind('/');
    // Without a slash the whole path is the name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace nwsdk
