/*
 * Maps runner error codes to fixed texts and appends lines to a log file in the host's data
 * folder. Lookups scan one constant table. Every DebugLogWrite call opens the log, writes the
 * whole line and closes it again, so no file handle is kept between calls.
 */
#include "RunErrors.h"

#include "AxioraHost.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace kadrun {
namespace {

// Codes are unique, so the linear scan in ErrorText finds at most one row; a code missing here
// gets kUnknown.
constexpr ErrorTextRow kErrorTexts[] = {
    {0, "No error"},
    {-1010, "file open fail!"},
    {-1020, "invalid file!"},
    {-1030, "invalid 'TASK' information!"},
    {-1031, "invalid 'SUB PROGRAM' information!"},
    {-1032, "invalid 'MACRO' information!"},
    {-1033, "invalid 'M-CODE' information!"},
    {-1034, "invalid 'T-CODE' information!"},
    {-1040, "invalid 'LABEL' information!"},
    {-1050, "The code size in file header is too big!"},
    {-1055, "There's no 'TASK'!"},
    {-1060, "Too many sub-programs!"},
    {-1070, "Too many labels!"},
    {-1080, "invalid point variable index!"},
    {-1085, "invalid integer variable index!"},
    {-1090, "invalid float variable index!"},
    {-1100, "invalid byte variable index!"},
    {-1110, "too many text in a G-CODE line!"},
    {-1120, "there's no variable located in left side of '='!"},
    {-1130, "'Elif' or 'Endif' is used without preceding 'If'!"},
    {-1140, "'Endw' is used without preceding 'If'!"},
    {-1150, "Invalid TASK is called!"},
    {-1160, "Invalid SUBP is called!"},
    {-1170, "Invalid MACRO is called!"},
    {-1180, "Invalid MCODE is called!"},
    {-1190, "Invalid TCODE is called!"},
    {-1200, "Caller context is null at the end of sub-program!"},
    {-1210, "Feed speed setting is zero(0)!"},
    {-1220, "Some parameter is missed with with G02/G03 instruction!"},
    {-1230, "Over-travel occured while tool length measure operation!"},
    {-1240, "Measured tool length is out of range!"},
    {-1250, "Communication fail with spindle controller!"},
    {-100010, "invalid axis no.!"},
};

constexpr const char* kUnknown = "unknown error!";

// Opens (creating owner-only) the log file without following links.
int openLog() {
    // With no data folder there is nowhere to log, and the write reports -1.
    const std::string data = axhost::dataDir();
    if (data.empty())
        return -1;
    const std::string dir = data + "/log";
    // An existing log folder is reused; any other mkdir failure gives up without logging.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    // O_NOFOLLOW makes the open fail when log is a symbolic link, and O_DIRECTORY makes it fail
    // when log is not a folder.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd < 0)
        return -1;
    // The file is opened relative to the folder handle just checked, so the path cannot be swapped
    // between the check and the open. O_APPEND puts each write at the current end.
    const int fd = ::openat(dfd, "runner.log", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(dfd);
    return fd;
}

// write may take fewer bytes than asked, so the loop advances past each partial write and retries
// a write interrupted by a signal.
bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

// count may be null when the caller wants only the rows.
const ErrorTextRow* ErrorTextTable(int* count) {
    if (count)
        *count = static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0]);
    return kErrorTexts;
}

const char* ErrorText(int code) {
    for (const ErrorTextRow& row : kErrorTexts)
        if (row.Code == code)
            return row.Text;
    return kUnknown;
}

// A size above 0 keeps size - 1 from underflowing. For example, code 0 with size 5 clips "No
// error" to 4 bytes and gives "No e".
char* RunErrorText(int code, char* buffer, int size) {
    if (!buffer || size <= 0)
        return buffer;
    const char* text = ErrorText(code);
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(size) - 1)
        n = static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return buffer;
}

// Opening per call means a log removed or moved between calls is recreated on the next write.
int DebugLogWrite(const char* text, int withTime) {
    if (!text)
        return -1;
    const int fd = openLog();
    if (fd < 0)
        return -1;
    std::string line;
    if (withTime) {
        timeval tv{};
        ::gettimeofday(&tv, nullptr);
        tm local{};
        ::localtime_r(&tv.tv_sec, &local);
        char stamp[32];
        // tv_usec / 1000 gives milliseconds, so 09:05:03 with 7500 microseconds prints
        // "09:05:03:007  ".
        std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d:%03d  ", local.tm_hour, local.tm_min,
                      local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
        line = stamp;
    }
    line += text;
    // A write failure still closes the file before returning -1.
    const bool ok = writeAll(fd, line.data(), line.size());
    ::close(fd);
    return ok ? 0 : -1;
}

} // namespace kadrun
