#include "varl_log_registry.h"

#include "AxioraHost.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varllog {
namespace {

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool hasLineBreak(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

std::string readWhole(const std::string& file) {
    std::string text;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                text.clear();
            break;
        }
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > (1u << 24)) { // no settings file is this large
            text.clear();
            break;
        }
    }
    ::close(fd);
    return text;
}

std::vector<RegistryStore::Section> loadFile(const std::string& file) {
    std::vector<RegistryStore::Section> sections;
    if (file.empty() || !parseIni(readWhole(file), &sections))
        sections.clear();
    return sections;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Holds an exclusive lock on the store's lock file for as long as it lives.
class StoreLock {
public:
    explicit StoreLock(const std::string& file) {
        fd_ = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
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

void apply(std::vector<RegistryStore::Section>& sections, const std::string& section,
           const RegistryStore::Value& v) {
    RegistryStore::Section* sec = nullptr;
    for (auto& s : sections) {
        if (sameName(s.name, section)) {
            sec = &s;
            break;
        }
    }
    if (!sec) {
        sections.push_back({section, {}});
        sec = &sections.back();
    }
    for (auto& existing : sec->values) {
        if (sameName(existing.name, v.name)) {
            existing.value = v.value;
            return;
        }
    }
    sec->values.push_back(v);
}

bool validName(const std::string& name) {
    return !name.empty() && !hasLineBreak(name) && name.find_first_of("=[]") == std::string::npos &&
           name.front() != ';' && name.front() != '#' && name.front() != ' ';
}

} // namespace

bool parseIni(const std::string& text, std::vector<RegistryStore::Section>* out) {
    std::vector<RegistryStore::Section> sections;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find('\0') != std::string::npos)
            return false;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            if (line.size() < 3 || line.back() != ']')
                return false;
            sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0 || sections.empty())
            return false;
        sections.back().values.push_back({line.substr(0, eq), line.substr(eq + 1)});
    }
    *out = std::move(sections);
    return true;
}

std::string formatIni(const std::vector<RegistryStore::Section>& sections) {
    std::string text;
    for (const auto& s : sections) {
        if (!text.empty())
            text += '\n';
        text += '[' + s.name + "]\n";
        for (const auto& v : s.values)
            text += v.name + '=' + v.value + '\n';
    }
    return text;
}

RegistryStore::RegistryStore() : sections_(loadFile(path())) {}

std::string RegistryStore::path() {
    const std::string dir = axhost::configDir();
    return dir.empty() ? std::string() : dir + "/registry.ini";
}

bool RegistryStore::getString(const std::string& section, const std::string& name, std::string* out) const {
    for (const auto& s : sections_) {
        if (!sameName(s.name, section))
            continue;
        for (const auto& v : s.values) {
            if (sameName(v.name, name)) {
                *out = v.value;
                return true;
            }
        }
    }
    return false;
}

bool RegistryStore::getDword(const std::string& section, const std::string& name, uint32_t* out) const {
    std::string text;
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
    Value v{name, value};
    apply(sections_, section, v);
    pending_.emplace_back(section, std::move(v));
    return true;
}

bool RegistryStore::setDword(const std::string& section, const std::string& name, uint32_t value) {
    return setString(section, name, std::to_string(value));
}

bool RegistryStore::save() {
    if (pending_.empty())
        return true;
    const std::string file = path();
    if (file.empty())
        return false;
    StoreLock lock(file);
    std::vector<Section> current = loadFile(file);
    for (const auto& [section, value] : pending_)
        apply(current, section, value);

    std::string tmpl = file + ".XXXXXX";
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0 && writeAll(fd, formatIni(current)) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        ok = ::rename(tmpl.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return false;
    }
    sections_ = std::move(current);
    pending_.clear();
    return true;
}

} // namespace varllog
