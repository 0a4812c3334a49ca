#pragma once
// Test helpers around the log server socket: the real server program run as
// a child of the test, and an in-process sink that keeps the bytes of each
// connection.
#include "ChildProcess.h"
#include "WaitUntil.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace logtest {

std::string serverProgramPath();

using axtest::waitUntil;

// Sends bytes on one connection to the socket at path; false when no connection.
bool sendRaw(const std::string& path, const std::string& bytes);

using axtest::becomeSubreaper;
using axtest::stopProcess;

// The process serving a socket, through its peer credentials; 0 when none.
pid_t serverPid(const std::string& socketPath);

class ServerProcess {
public:
    ServerProcess(const std::string& serverName, const std::filesystem::path& output);
    ~ServerProcess();

    bool ready(); // its socket accepts
    int stop();   // SIGTERM, reaped; its exit code
    pid_t pid() const { return pid_; }
    std::string output() const;
    bool waitForOutput(const std::string& needle);

private:
    std::string name_;
    std::filesystem::path output_;
    pid_t pid_ = -1;
};

// Serves a socket path inside the test: each connection's bytes, in order.
class RecordSink {
public:
    explicit RecordSink(const std::string& socketPath);
    ~RecordSink();
    std::vector<std::string> records();
    bool waitForCount(size_t n);

private:
    void serve();
    std::string path_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> records_;
    std::thread thread_;
};

} // namespace logtest
