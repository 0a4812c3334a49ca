#pragma once
// The log server: serves "<socket folder>/<server name>", reads one
// NUL-terminated record per connection from peers of our own user, prints
// each record as one line and writes message records to its destination file.
#include "varl_log_file.h"
#include "varl_log_record.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

namespace varllog {

class LogServer {
public:
    LogServer(std::string serverName, std::FILE* out);
    ~LogServer();
    LogServer(const LogServer&) = delete;
    LogServer& operator=(const LogServer&) = delete;

    // Serves until *stop turns non-zero (set from a signal handler while
    // SIGTERM and SIGINT are blocked outside the wait). Returns the exit code.
    int run(const volatile std::sig_atomic_t* stop, const sigset_t* waitMask);

private:
    bool listen();
    void serveConnection(int fd);
    void handle(const RecordFields& record, const std::string& text);
    bool passes(uint32_t filter) const;
    void loadSettings();
    void loadFilters();
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::string name_;
    std::FILE* out_;
    std::string socketPath_;
    int listenFd_ = -1;
    int lockFd_ = -1;
    std::string key_;
    uint32_t filters_;
    LogDestinationFile file_;
};

} // namespace varllog
