/*
 * Keeps the destination file. append opens it on demand, accepting only a regular file, trims it
 * to its second half once it reaches the limit, and writes one numbered line per record.
 * trimToSecondHalf builds the trimmed copy under a temporary name and renames it over the file.
 */
#include "varl_log_file.h"

#include "AxioraHost.h"
#include "FileBytes.h"
#include "varl_log_filter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varllog {
namespace {

constexpr size_t kBlock = 8192;

// Retries on EINTR. A write that returns 0 counts as failure, so the loop cannot spin.
bool writeAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

ssize_t readAt(int fd, char* buf, size_t size, off_t at) {
    ssize_t n;
    do {
        n = ::pread(fd, buf, size, at);
    } while (n < 0 && errno == EINTR);
    return n;
}

} // namespace

std::string resolveLogPath(const std::string& name) {
    // Empty names and names with an embedded NUL give "". A relative name such as "app.log"
    // becomes "<data folder>/log/app.log".
    if (name.empty() || name.find('\0') != std::string::npos)
        return {};
    if (name[0] == '/')
        return name;
    const std::string data = axhost::dataDir();
    if (data.empty())
        return {};
    const std::string dir = data + "/log";
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    return dir + "/" + name;
}

bool trimToSecondHalf(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO; the fstat check then refuses anything but
    // a regular file.
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // For a 10000-byte file whose first line feed after the middle sits at offset 5030, the copy
    // keeps bytes 5031 onward.
    off_t from = st.st_size / 2;
    char buf[kBlock];
    const ssize_t n = readAt(in, buf, sizeof buf, from);
    if (n < 0) {
        ::close(in);
        return false;
    }
    if (const void* lf = std::memchr(buf, '\n', static_cast<size_t>(n)))
        from += static_cast<const char*>(lf) - buf + 1;

    const std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    const int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    while (ok) {
        const ssize_t got = readAt(in, buf, sizeof buf, from);
        if (got < 0)
            ok = false;
        else if (got == 0)
            break;
        else {
            ok = writeAll(out, buf, static_cast<size_t>(got));
            from += got;
        }
    }
    // Data is flushed to disk before the rename so the renamed file is complete.
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (ok)
        ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Syncs the folder so that the rename itself is recorded.
    filebytes::syncFolder(filebytes::folderOf(path));
    return true;
}

LogDestinationFile::~LogDestinationFile() { close(); }

void LogDestinationFile::setPath(const std::string& path) {
    close();
    path_ = path;
}

void LogDestinationFile::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool LogDestinationFile::open() {
    if (fd_ >= 0)
        return true;
    if (path_.empty())
        return false;
    // The name comes from the settings store: only a regular file is written,
    // and a FIFO without a reader must not hold the server.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)))
        close();
    return fd_ >= 0;
}

void LogDestinationFile::trim() {
    if (limit_ < 0)
        return;
    struct stat st {};
    // Trims only once the file has reached the limit; an empty file is left alone even with limit
    // 0.
    if (::fstat(fd_, &st) != 0 || st.st_size == 0 || st.st_size < limit_)
        return;
    if (trimToSecondHalf(path_)) {
        close(); // the old handle names the file that was replaced
        open();
    }
}

bool LogDestinationFile::append(const RecordFields& r) {
    if (!open())
        return false;
    trim();
    if (fd_ < 0)
        return false;
    // counter_ starts at 0 for each object and counts every line attempted, also one whose write
    // fails.
    std::string line = std::to_string(counter_) + '\t' + r.middle() + '\t' + filterToText(r.filter) + '\t' +
                       r.message + '\n';
    ++counter_;
    return writeAll(fd_, line.data(), line.size());
}

bool LogDestinationFile::erase() {
    close();
    return !path_.empty() && ::unlink(path_.c_str()) == 0;
}

} // namespace varllog
