#include "FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filebytes {

ReadResult readFile(const std::string& path, uint64_t maxBytes) {
    ReadResult r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return r;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return r;
    }
    r.size = static_cast<uint64_t>(st.st_size);
    if (r.size > maxBytes) {
        ::close(fd);
        r.status = ReadStatus::TooLarge;
        return r;
    }
    r.bytes.resize(static_cast<size_t>(r.size));
    size_t got = 0;
    while (got < r.bytes.size()) {
        ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != r.bytes.size()) {
        // Changed under us or unreadable part: what was read is what it holds.
        r.bytes.resize(got);
        r.size = got;
    }
    r.status = ReadStatus::Ok;
    return r;
}

static std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool writeFileReplacing(const std::string& path, const void* data, size_t size, std::string* error,
                        unsigned mode) {
    auto fail = [&](int err) {
        if (error) *error = std::strerror(err);
        return false;
    };
    std::string tmpl = folderOf(path) + "/.axiora-save-XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return fail(errno);
    int err = 0;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (!err && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(tmpl.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmpl.c_str());
        return fail(err);
    }
    return true;
}

std::string setAsideDamaged(const std::string& path) {
    std::string to = path + ".damaged";
    return ::rename(path.c_str(), to.c_str()) == 0 ? to : std::string();
}

} // namespace filebytes
