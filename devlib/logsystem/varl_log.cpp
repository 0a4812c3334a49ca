/*
 * Implements the logging client. Each public call takes the recursive lock. Settings calls store
 * their values in the settings store under section() and, in server mode, also send a control
 * record. Write formats a message and hands it to writeRecord, which filters and formats the
 * record. It then either passes the text to sendToServer, which connects once per record and
 * starts the server the first time none answers, or appends message records to file_. The lock is
 * recursive because sendToServer calls the setters again after starting a server, and the setters
 * call writeRecord again.
 */
#include "varl_log.h"

#include "AxioraHost.h"
#include "varl_log_filter.h"
#include "varl_log_launcher.h"
#include "varl_log_registry.h"
#include "varl_log_socket.h"

#include <chrono>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace {

// Longest name or key kept by cut; longer text is cut to this many characters.
constexpr size_t kMaxName = 259;
constexpr char kSettingsRoot[] = "Software\\";
constexpr char kKeyTail[] = "QUENZAR_Log";
// A stored limit of this value, which is what an int of -1 becomes as uint32_t, means no limit and
// is held as -1 in sizeLimitKB_.
constexpr uint32_t kNoLimitKB = 0xFFFFFFFFu;
constexpr int64_t kBytesPerKB = 1020;
constexpr unsigned kMbIconError = 0x10;

constexpr char kStartFailedText[] =
    "Could not start the Varnel_Log_Server.exe application... does it reside in the system path?  "
    "(This message appears in debug builds only.  In release builds, we simply continue quietly "
    "without writing to a log server)";

// Copies at most kMaxName characters of text, stopping at a NUL. Null gives an empty string, so
// the setters accept null.
std::string cut(const char* text) {
    if (!text)
        return {};
    return std::string(text, strnlen(text, kMaxName));
}

// Local time of the call, formatted for a record. localtime_r fills its own tm, not a buffer
// shared between logging threads.
std::string nowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return varllog::formatRecordTime(local);
}

} // namespace

// Starts from the default filter, server name and registry key, loads the settings under the
// default key, then takes serverName (null gives an empty name).
Varl_Log::Varl_Log(const char* serverName)
    : filter_(varllog::kDefaultFilter), serverName_(kDefaultServerName), registryKey_(kDefaultRegistryKey) {
    ReadSettings();
    SetServerName(serverName);
}

// Delegates to the default constructor, so settings under the default key are read first. mode_ is
// set before the setters because each of them sends a record only in server mode. SetRegistryKey
// then rereads settings from the new key, and the destination and size limit given here override
// what it read and are stored back.
Varl_Log::Varl_Log(const char* serverName, const char* registryKey, const char* destinationName, int sizeLimitKB,
                   int mode)
    : Varl_Log(kDefaultServerName) {
    mode_ = mode == VARLLOG_FILE_MODE ? VARLLOG_FILE_MODE : VARLLOG_SERVER_MODE;
    SetServerName(serverName);
    SetRegistryKey(registryKey);
    SetDestinationName(destinationName);
    SetSizeLimit(sizeLimitKB);
}

// Copies the other object's settings under its lock. file_ gets its path resolved again and the
// same byte limit, and opens its own handle on first use. serverState_ and started_ keep their
// defaults, so the copy sends its own start record.
Varl_Log::Varl_Log(const Varl_Log& other) : Varl_Log(kDefaultServerName) {
    std::scoped_lock g(other.lock_);
    SetFilter(other.filter_);
    serverName_ = other.serverName_;
    destinationName_ = other.destinationName_;
    mode_ = other.mode_;
    sizeLimitKB_ = other.sizeLimitKB_;
    file_.setPath(varllog::resolveLogPath(destinationName_));
    file_.setLimit(other.file_.limit());
}

// Sends the stop record only when a start record was sent in server mode, then closes the
// destination file.
Varl_Log::~Varl_Log() {
    try {
        std::scoped_lock g(lock_);
        if (mode_ == VARLLOG_SERVER_MODE && started_) {
            writeRecord(varllog::kRecordStop, "", 0, 0, "");
            started_ = 0;
        }
        file_.close();
    } catch (...) {
        // a destructor reports nothing
    }
}

std::string Varl_Log::section() const { return kSettingsRoot + registryKey_; }

// Returns the previous filter. Groups with no bit in mask keep their current bits: with filter_
// 0x10D, SetFilter(kFilterRelease) replaces only the build group and gives 0x10E.
uint32_t Varl_Log::SetFilter(uint32_t mask) {
    std::scoped_lock g(lock_);
    const uint32_t previous = filter_;
    filter_ = varllog::mergeFilter(mask, filter_);
    return previous;
}

void Varl_Log::SetServerName(const char* name) {
    std::scoped_lock g(lock_);
    serverName_ = cut(name);
}

int Varl_Log::SetDestinationName(const char* name) {
    const std::string value = cut(name); // name may point into our own text
    std::scoped_lock g(lock_);
    destinationName_ = value;
    // file_ closes any open file here and opens the new path on the next append.
    file_.setPath(varllog::resolveLogPath(value));
    varllog::RegistryStore store;
    if (store.setString(section(), "DestinationName", value))
        store.save();
    if (mode_ != VARLLOG_SERVER_MODE)
        return 0;
    // In server mode the server is told the new name too and the result of that send is returned;
    // file mode returns 0.
    return writeRecord(varllog::kRecordDestination, "", 0, 0, value.c_str());
}

int Varl_Log::SetSizeLimit(int kb) {
    std::scoped_lock g(lock_);
    // The cast keeps the bit pattern, so kb -1 becomes kNoLimitKB and gives sizeLimitKB_ -1 and no
    // file limit. A kb of 100 gives a file limit of 100 * 1020 = 102000 bytes.
    const uint32_t stored = static_cast<uint32_t>(kb);
    sizeLimitKB_ = stored == kNoLimitKB ? -1 : static_cast<int64_t>(stored);
    file_.setLimit(sizeLimitKB_ < 0 ? -1 : sizeLimitKB_ * kBytesPerKB);
    varllog::RegistryStore store;
    if (store.setDword(section(), "OutputSizeLimitKB", stored))
        store.save();
    if (mode_ != VARLLOG_SERVER_MODE)
        return 0;
    return writeRecord(varllog::kRecordSizeLimit, "", 0, 0, std::to_string(sizeLimitKB_).c_str());
}

int Varl_Log::SetRegistryKey(const char* key) {
    const std::string chosen = cut(key);
    std::scoped_lock g(lock_);
    // The stored key is the caller's key with kKeyTail appended: "App" becomes "App\QUENZAR_Log",
    // so section() is "Software\App\QUENZAR_Log".
    registryKey_ = cut((chosen + "\\" + kKeyTail).c_str());
    // Reloads the disabled flag, destination and size limit from the new section, creating missing
    // values there.
    ReadSettings();
    int result = 0;
    if (mode_ == VARLLOG_SERVER_MODE)
        result = writeRecord(varllog::kRecordRegistryKey, "", 0, 0, registryKey_.c_str());
    varllog::RegistryStore store;
    // The caller's key, without the tail, is remembered under the default section whatever key is
    // now in use.
    if (store.setString(kSettingsRoot + std::string(kDefaultRegistryKey), "MostRecentRegKey", chosen))
        store.save();
    return result;
}

void Varl_Log::ReadSettings() {
    std::scoped_lock g(lock_);
    varllog::RegistryStore store;
    const std::string sec = section();
    uint32_t value = 0;
    // Missing values are created with their defaults. A missing destination or size limit leaves
    // the member value as it is; only the stored value is written.
    if (store.getDword(sec, "LoggingDisabled", &value))
        loggingDisabled_ = value != 0;
    else
        store.setDword(sec, "LoggingDisabled", 0);

    std::string name;
    if (store.getString(sec, "DestinationName", &name)) {
        destinationName_ = cut(name.c_str());
        file_.setPath(varllog::resolveLogPath(destinationName_));
    } else {
        store.setString(sec, "DestinationName", kDefaultDestination);
    }

    if (store.getDword(sec, "OutputSizeLimitKB", &value)) {
        sizeLimitKB_ = value == kNoLimitKB ? -1 : static_cast<int64_t>(value);
        file_.setLimit(sizeLimitKB_ < 0 ? -1 : sizeLimitKB_ * kBytesPerKB);
    } else {
        store.setDword(sec, "OutputSizeLimitKB", 0);
    }
    store.save();
}

// Server mode asks the server to erase its file. File mode deletes the local file and returns
// VARLLOG_NOTHING when that fails or the file is missing.
int Varl_Log::EraseLog() {
    std::scoped_lock g(lock_);
    if (mode_ == VARLLOG_SERVER_MODE)
        return writeRecord(varllog::kRecordErase, "", 0, 0, "");
    return file_.erase() ? 0 : VARLLOG_NOTHING;
}

int Varl_Log::WriteFiltersToRegistry(uint32_t mask) {
    std::scoped_lock g(lock_);
    varllog::RegistryStore store;
    const std::string sec = section() + "\\Filters";
    bool ok = true;
    for (const auto& f : varllog::kFilterNames)
        ok = store.setDword(sec, f.longName, (mask & f.bit) ? 1 : 0) && ok;
    ok = store.save() && ok;
    if (mode_ == VARLLOG_SERVER_MODE)
        writeRecord(varllog::kRecordFiltersChanged, "", 0, 0, "");
    return ok ? 1 : 0;
}

uint32_t Varl_Log::ReadFiltersFromRegistry() {
    std::scoped_lock g(lock_);
    varllog::RegistryStore store;
    const std::string sec = section() + "\\Filters";
    uint32_t mask = 0;
    bool missing = false;
    for (const auto& f : varllog::kFilterNames) {
        uint32_t value = 0;
        // A missing value counts as set and is written as 1, so with nothing stored the mask is
        // 0xFFF, every filter on.
        if (!store.getDword(sec, f.longName, &value)) {
            store.setDword(sec, f.longName, 1);
            value = 1;
            missing = true;
        }
        if (value != 0)
            mask |= f.bit;
    }
    if (missing)
        store.save();
    if (mode_ == VARLLOG_SERVER_MODE)
        writeRecord(varllog::kRecordFiltersChanged, "", 0, 0, "");
    return mask;
}

int Varl_Log::Write(int type, const char* file, int line, uint32_t filter, const char* format, va_list* args) {
    try {
        std::scoped_lock g(lock_);
        if (loggingDisabled_)
            return VARLLOG_NOTHING;
        if (!args)
            return writeRecord(type, file, line, filter, format);
        if (!format)
            return VARLLOG_NOTHING;
        // vsnprintf cuts longer output to VARLLOG_MAX_MESSAGE_LENGTH - 1 characters. n is the
        // untruncated length, so only an error or empty output is dropped.
        char message[VARLLOG_MAX_MESSAGE_LENGTH];
        va_list copy;
        // Formats from a copy so the caller's list stays usable after the call.
        va_copy(copy, *args);
        const int n = std::vsnprintf(message, sizeof message, format, copy);
        va_end(copy);
        if (n <= 0)
            return VARLLOG_NOTHING;
        return writeRecord(type, file, line, filter, message);
    } catch (...) {
        // Any exception thrown while writing becomes VARLLOG_NOTHING, so logging does not throw to
        // the caller.
        return VARLLOG_NOTHING;
    }
}

// Steps 3 to 5 of a write, with the message ready. Called with the lock held.
int Varl_Log::writeRecord(int type, const char* file, int line, uint32_t filter, const char* message) {
    // Checked again because the setters and sendToServer reach this without going through Write.
    if (loggingDisabled_)
        return VARLLOG_NOTHING;
    // Groups the record leaves empty come from filter_, and only records with the debug build bit
    // pass. With filter_ 0x10D, a record filter 0x40 merges to 0x4D and passes; 0x2 keeps its own
    // build group, has no debug bit and is dropped.
    const uint32_t merged = varllog::mergeFilter(filter, filter_);
    if ((merged & varllog::kFilterDebug) == 0)
        return VARLLOG_NOTHING;
    const std::string text = varllog::formatRecord(type, nowText(), file, line, merged, message);
    if (mode_ == VARLLOG_SERVER_MODE)
        return sendToServer(text);
    // File mode writes only message records; control records have no effect there.
    if (type != varllog::kRecordMessage)
        return VARLLOG_NOTHING;
    // The formatted text is parsed back into fields, so the file line is built from the same
    // record text; a text that does not parse is dropped.
    varllog::RecordFields fields;
    std::string why;
    if (!varllog::parseRecord(text, &fields, &why))
        return VARLLOG_NOTHING;
    return file_.append(fields) ? VARLLOG_OK : VARLLOG_NOTHING;
}

// True when a server answers at the socket path or one could be started. The test connection
// carries no record and is closed at once.
bool Varl_Log::findOrStartServer() {
    if (mode_ != VARLLOG_SERVER_MODE)
        return false;
    int fd = -1;
    if (varllog::connectToServer(varllog::socketPath(serverName_), &fd) == varllog::ConnectResult::Connected) {
        ::close(fd);
        return true;
    }
    return varllog::startServer(serverName_);
}

int Varl_Log::sendToServer(const std::string& text) {
    // Once a start failed, every later record fails at once without trying again.
    if (serverState_ == 2)
        return VARLLOG_NO_SERVER;
    // The first record is preceded by a start record. started_ is set first so that the nested
    // call does not send another.
    if (!started_) {
        started_ = 1;
        sendToServer(varllog::formatRecord(varllog::kRecordStart, nowText(), "", 0, filter_, ""));
        if (serverState_ == 2)
            return VARLLOG_NO_SERVER; // the start record found no server: this one shares its fate
    }

    const std::string path = varllog::socketPath(serverName_);
    int fd = -1;
    // An empty socket path is handled like a foreign socket: nothing is connected and the result
    // is VARLLOG_NO_PIPE.
    varllog::ConnectResult r = path.empty() ? varllog::ConnectResult::Foreign : varllog::connectToServer(path, &fd);
    if (r == varllog::ConnectResult::Connected) {
        serverState_ = 1;
    } else if (r == varllog::ConnectResult::Absent && serverState_ == 0) {
        if (findOrStartServer()) {
            serverState_ = 1;
            // Copied before the calls because SetDestinationName and SetSizeLimit send them to the
            // new server through writeRecord. That sends them back through here with serverState_
            // 1 and the lock taken again.
            const std::string destination = destinationName_;
            const int64_t kb = sizeLimitKB_;
            SetDestinationName(destination.c_str());
            SetSizeLimit(static_cast<int>(kb));
        } else {
            // A failed start is final: state 2 makes this and every later send return
            // VARLLOG_NO_SERVER.
            serverState_ = 2;
            axHostMessageBox(kStartFailedText, "Error", kMbIconError);
            lastResult_ = VARLLOG_NO_SERVER;
            return lastResult_;
        }
    }
    // Also runs right after a start, since r is still Absent then. It retries every 5 ms until
    // connectMs passes; a Foreign result is never retried.
    if (r == varllog::ConnectResult::Absent && serverState_ == 1) {
        // Bounded, unlike a pipe wait: every logging thread waits behind this lock.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(varllog::serverWaits().connectMs);
        while ((r = varllog::connectToServer(path, &fd)) == varllog::ConnectResult::Absent &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    int result = VARLLOG_NO_PIPE;
    if (fd >= 0) {
        // Sends the text with its terminating NUL, which ends the record for the server. A connect
        // that still failed leaves fd -1 and gives VARLLOG_NO_PIPE.
        result = varllog::sendAll(fd, text.c_str(), text.size() + 1) ? VARLLOG_OK : VARLLOG_WRITE_FAIL;
        ::close(fd);
    }
    // Replaces whatever the nested sends above stored.
    lastResult_ = result;
    return result;
}

void Varl_Log::SetInstanceHandle(Varl_LogStringLoader loader) {
    std::scoped_lock g(lock_);
    strings_ = loader;
}

Varl_LogStringLoader Varl_Log::GetInstanceHandle() const {
    std::scoped_lock g(lock_);
    return strings_;
}

uint32_t Varl_Log::GetFilter() const {
    std::scoped_lock g(lock_);
    return filter_;
}
std::string Varl_Log::GetServerName() const {
    std::scoped_lock g(lock_);
    return serverName_;
}
std::string Varl_Log::GetDestinationName() const {
    std::scoped_lock g(lock_);
    return destinationName_;
}
std::string Varl_Log::GetRegistryKey() const {
    std::scoped_lock g(lock_);
    return registryKey_;
}
int64_t Varl_Log::GetSizeLimit() const {
    std::scoped_lock g(lock_);
    // Returns bytes, not kilobytes, using the same factor as the file limit.
    return sizeLimitKB_ < 0 ? -1 : sizeLimitKB_ * kBytesPerKB;
}
int Varl_Log::GetServerState() const {
    std::scoped_lock g(lock_);
    return serverState_;
}
int Varl_Log::IsStarted() const {
    std::scoped_lock g(lock_);
    return started_;
}
int Varl_Log::GetLastResult() const {
    std::scoped_lock g(lock_);
    return lastResult_;
}
int Varl_Log::GetMode() const {
    std::scoped_lock g(lock_);
    return mode_;
}
int Varl_Log::IsLoggingDisabled() const {
    std::scoped_lock g(lock_);
    return loggingDisabled_;
}

namespace varllog {

// A null client returns VARLLOG_NOTHING; otherwise the list is passed to Write, which formats from
// a copy of it.
int writef(Varl_Log* client, int type, const char* file, int line, uint32_t filter, const char* format, ...) {
    if (!client)
        return VARLLOG_NOTHING;
    va_list args;
    va_start(args, format);
    const int result = client->Write(type, file, line, filter, format, &args);
    va_end(args);
    return result;
}

} // namespace varllog
