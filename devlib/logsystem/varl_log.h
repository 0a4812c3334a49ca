#pragma once
// Varl_Log: the log-server client. In server mode each record goes to the log
// server program over its local socket (one connection per record), starting
// the program when nothing answers; in file mode the client writes the
// records to a destination file of its own. Settings live in the per-user
// settings store (varl_log_registry.h) under "Software\<registry key>".
#include "varl_log_file.h"
#include "varl_log_record.h"

#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>

constexpr int VARLLOG_FILE_MODE = 0;
constexpr int VARLLOG_SERVER_MODE = 1;

// Results of Varl_Log::Write and the calls that send a record.
constexpr int VARLLOG_OK = 0;
constexpr int VARLLOG_NO_SERVER = -2;  // the server could not be started, now or earlier
constexpr int VARLLOG_NO_PIPE = -3;    // no connection to the server
constexpr int VARLLOG_WRITE_FAIL = -4; // the record could not be written to it
constexpr int VARLLOG_NOTHING = -100;  // disabled, empty, filtered out, or nothing done

// Source of string resources for the message calls that take a string id:
// writes string id into buf (size bytes with the NUL) and returns its length,
// 0 when there is none.
typedef int (*Varl_LogStringLoader)(unsigned id, char* buf, int size);

class Varl_Log {
public:
    static constexpr const char* kDefaultServerName = "Fast Log Server - QUENZAR";
    static constexpr const char* kDefaultRegistryKey = "QUENZAR_Log\\QUENZAR_Log";
    static constexpr const char* kDefaultDestination = "QUENZAR_Log.log";

    explicit Varl_Log(const char* serverName = kDefaultServerName);
    Varl_Log(const char* serverName, const char* registryKey, const char* destinationName, int sizeLimitKB,
             int mode);
    Varl_Log(const Varl_Log& other);
    Varl_Log& operator=(const Varl_Log&) = delete;
    virtual ~Varl_Log();

    uint32_t SetFilter(uint32_t mask);
    void SetServerName(const char* name);
    int SetDestinationName(const char* name);
    int SetSizeLimit(int kb);
    int SetRegistryKey(const char* key);
    void ReadSettings();
    int EraseLog();
    int WriteFiltersToRegistry(uint32_t mask);
    uint32_t ReadFiltersFromRegistry();
    // args may be null: the format is then the message as it stands.
    int Write(int type, const char* file, int line, uint32_t filter, const char* format, va_list* args);
    void SetInstanceHandle(Varl_LogStringLoader loader);
    Varl_LogStringLoader GetInstanceHandle() const;

    uint32_t GetFilter() const;
    std::string GetServerName() const;
    std::string GetDestinationName() const;
    std::string GetRegistryKey() const;
    int64_t GetSizeLimit() const; // bytes, -1 for none
    int GetServerState() const;   // 0 not looked for, 1 found or started, 2 could not be started
    int IsStarted() const;
    int GetLastResult() const;
    int GetMode() const;
    int IsLoggingDisabled() const;

private:
    int sendToServer(const std::string& text);
    int writeRecord(int type, const char* file, int line, uint32_t filter, const char* message);
    bool findOrStartServer();
    std::string section() const;

    mutable std::recursive_mutex lock_;
    uint32_t filter_;
    std::string serverName_;
    std::string destinationName_;
    std::string registryKey_;
    int serverState_ = 0;
    Varl_LogStringLoader strings_ = nullptr;
    int started_ = 0;
    int lastResult_ = 0;
    int mode_ = VARLLOG_SERVER_MODE;
    varllog::LogDestinationFile file_;
    int64_t sizeLimitKB_ = -1; // as last set, -1 for none
    int loggingDisabled_ = 0;
};

namespace varllog {
// Write with a variable argument list.
int writef(Varl_Log* client, int type, const char* file, int line, uint32_t filter, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
} // namespace varllog
