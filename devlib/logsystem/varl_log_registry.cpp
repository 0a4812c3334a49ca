/*
 * Keeps an in-memory copy of the ini store plus a queue of changes. Reads are served from the
 * copy, and setString updates both the copy and the queue. save takes an exclusive lock on a
 * sibling ".lock" file, re-reads the store, replays the queue in order and writes the result. Only
 * after that write succeeds does it adopt the result and clear the queue. Values that other
 * processes wrote since this object loaded survive, unless they have the same names as queued
 * ones.
 */
#include "varl_log_registry.h"

#include "AxioraHost.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace varllog {
namespace {

// The size cap handed to the loader.
constexpr uint64_t MaxStoreBytes = 1u << 24; // no settings file is this large

bool hasLineBreak(const std::string& s) {
    // The explicit length keeps the NUL in the set; a plain literal would end before it.
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// Lines it cannot read are skipped, and kept in place when it is saved.
ini::Document loadFile(const std::string& file) {
    if (file.empty())
        return {};
    return ini::Document::load(file, MaxStoreBytes);
}

// Holds an exclusive lock on the store's lock file for as long as it lives.
class StoreLock {
public:
    explicit StoreLock(const std::string& file) {
        fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            // Only a wait interrupted by a signal is retried.
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~StoreLock() {
        if (fd_ >= 0)
            ::close(fd_); // releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    int fd_ = -1;
};

// Names that an ini line holds and reads back as they are.
bool validName(const std::string& name) {
    // Rejects '=', '[' and ']', which read as value or section syntax, a leading ';' or '#', which
    // read as a comment, and surrounding blanks that trim would drop on reload.
    return !name.empty() && !hasLineBreak(name) && name.find_first_of("=[]") == std::string::npos &&
           name.front() != ';' && name.front() != '#' && ini::trim(name).size() == name.size();
}

} // namespace

RegistryStore::RegistryStore() : doc_(loadFile(path())) {}

std::string RegistryStore::path() {
    const std::string dir = axhost::configDir();
    return dir.empty() ? std::string() : dir + "/registry.ini";
}

bool RegistryStore::getString(const std::string& section, const std::string& name, std::string* out) const {
    const auto v = doc_.value(section, name);
    if (!v)
        return false;
    *out = std::string(*v);
    return true;
}

bool RegistryStore::getDword(const std::string& section, const std::string& name, uint32_t* out) const {
    std::string text;
    // At most 10 digits, so the 64-bit sum cannot overflow. "4294967296" has 10 digits and is then
    // refused by the range check.
    if (!getString(section, name, &text) || text.empty() || text.size() > 10)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFull)
        return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

bool RegistryStore::setString(const std::string& section, const std::string& name, const std::string& value) {
    if (!validName(section) || !validName(name) || hasLineBreak(value))
        return false;
    doc_.set(section, name, value);
    // Every set is queued in order, so a name set twice replays both times at save and the last
    // value wins.
    pending_.emplace_back(section, Value{name, value});
    return true;
}

bool RegistryStore::setDword(const std::string& section, const std::string& name, uint32_t value) {
    return setString(section, name, std::to_string(value));
}

bool RegistryStore::save() {
    // With nothing queued the file is not touched, even when no config folder exists.
    if (pending_.empty())
        return true;
    const std::string file = path();
    if (file.empty())
        return false;
    StoreLock lock(file);
    // Re-reading inside the lock picks up what other writers saved meanwhile.
    ini::Document current = loadFile(file);
    for (const auto& [section, value] : pending_)
        current.set(section, value.name, value.value);
    if (!current.save(file, nullptr, 0600))
        return false;
    // The copy is replaced only after the write succeeds; on failure the queue stays for a later
    // save.
    doc_ = std::move(current);
    pending_.clear();
    return true;
}

} // namespace varllog
