/*
 * Reads and replaces whole files through POSIX calls. readFile opens without blocking, accepts
 * only a regular file within a size limit, and keeps whatever it managed to read.
 * writeFileReplacing first has removeLeftovers sweep old temporaries; that sweep uses isTempOf for
 * the name and a non-blocking flock to spare saves still running. It then writes a locked mkostemp
 * file, fsyncs it, renames it over the path and syncs the folder with syncFolder. setAsideDamaged
 * renames a file only after realpath, lstat and owner checks.
 */
#include "FileBytes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filebytes {

namespace {

// Temporary files are ".<name>.axiora-save-XXXXXX" beside the file they replace.
constexpr char TempMark[] = ".axiora-save-";
// Six, to match the six 'X' characters that mkostemp replaces.
constexpr size_t TempRandom = 6;

// "a/b/c.cfg" gives "c.cfg"; a path without a slash is returned whole, and a trailing slash gives
// "".
std::string baseOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.axiora-save-" + 6 characters; with name empty, any name.
bool isTempOf(const std::string& entry, const std::string& name) {
    // sizeof counts the terminator, so markLen is 13; for name "p.cfg" an entry must be exactly 1
    // + 5 + 13 + 6 = 25 characters.
    constexpr size_t markLen = sizeof TempMark - 1;
    if (!name.empty())
        return entry.size() == 1 + name.size() + markLen + TempRandom && entry[0] == '.' &&
               entry.compare(1, name.size(), name) == 0 && entry.compare(1 + name.size(), markLen, TempMark) == 0;
    // mark >= 2 leaves at least one name character between the leading dot and the mark:
    // ".x.axiora-save-abc123" has mark 2 and size 2 + 13 + 6 = 21.
    const size_t mark = entry.rfind(TempMark);
    return entry.size() > 1 && entry[0] == '.' && mark != std::string::npos && mark >= 2 &&
           entry.size() == mark + markLen + TempRandom;
}

// Loops over partial writes and retries EINTR; on an error it stores errno in *err and returns
// false.
bool writeAll(int fd, const void* data, size_t size, int* err) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *err = errno;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// status stays Missing with error set on every early return except TooLarge.
ReadResult readFile(const std::string& path, uint64_t maxBytes) {
    ReadResult r;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        r.error = std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = std::strerror(errno);
        ::close(fd);
        return r;
    }
    // A folder gets the EISDIR text and anything else a fixed one; the descriptor is closed before
    // any read.
    if (!S_ISREG(st.st_mode)) {
        r.error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd);
        return r;
    }
    r.size = static_cast<uint64_t>(st.st_size);
    // TooLarge keeps the size from fstat but leaves bytes empty.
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
        // End of file or an error stops the loop; a short read is still reported as Ok.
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

// "/etc" gives "/", "a/b" gives "a", "x" gives "." and "a/b/" gives "a/b".
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int rc = ::fsync(fd);
    // Some file systems cannot sync a folder; their renames are as safe as they get.
    if (rc != 0 && (errno == EINVAL || errno == EROFS)) rc = 0;
    ::close(fd);
    return rc == 0;
}

// O_NOFOLLOW makes the open fail on a symlink that carries the temp name, so that entry is
// skipped.
void removeLeftovers(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (!isTempOf(entry, name)) continue;
        const int fd = ::openat(dfd, entry.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        // A save in progress holds its file locked; a killed one does not.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, entry.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// The lock comes before any data, so a sweep elsewhere fails its LOCK_NB. The fchmod sets the
// requested mode on the mkostemp file. The fsync comes before the rename, so the path never names
// unflushed bytes. On any error the temporary is unlinked and the path is left as it was.
bool writeFileReplacing(const std::string& path, const void* data, size_t size, std::string* error,
                        unsigned mode) {
    auto fail = [&](int err) {
        if (error) *error = std::strerror(err);
        return false;
    };
    const std::string folder = folderOf(path);
    const std::string name = baseOf(path);
    removeLeftovers(folder, name);
    std::string tmpl = folder + "/." + name + TempMark + std::string(TempRandom, 'X');
    // mkostemp fills in the X characters of tmpl in place, and the rename and unlink then use that
    // name.
    int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) return fail(errno);
    int err = 0;
    // Held until the rename, so that a cleaner in another process leaves it alone.
    if (::flock(fd, LOCK_EX) != 0) err = errno;
    if (!err) writeAll(fd, data, size, &err);
    if (!err && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) err = errno;
    if (!err && ::fsync(fd) != 0) err = errno;
    if (!err && ::rename(tmpl.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(tmpl.c_str());
        ::close(fd);
        return fail(err);
    }
    ::close(fd);
    if (!syncFolder(folder)) return fail(errno);
    return true;
}

// Both folders are resolved with realpath. The parent must equal folder or start with folder plus
// "/", so "/d/ax" does not count as inside "/d/a". lstat keeps a symlink from being renamed, and
// any refusal returns "".
std::string setAsideDamaged(const std::string& path, const std::string& folder) {
    char realFolder[PATH_MAX], realParent[PATH_MAX];
    if (folder.empty() || !::realpath(folder.c_str(), realFolder) ||
        !::realpath(folderOf(path).c_str(), realParent))
        return {};
    const std::string inside = realFolder, parent = realParent;
    if (parent != inside && parent.compare(0, inside.size() + 1, inside + "/") != 0) return {};
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return {};
    std::string to = path + ".damaged";
    if (::rename(path.c_str(), to.c_str()) != 0) return {};
    // The sync result is ignored because the rename has already happened.
    syncFolder(folderOf(path));
    return to;
}

} // namespace filebytes
