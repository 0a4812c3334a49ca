#pragma once
// The networked I/O daemon as a child of the test: started on a free
// loopback port with an IPC suffix of its own, its port read from the ready
// line, AXIORA_NWSDK_PORT and AXIORA_NWSDK_IPC_SUFFIX set for the library
// that the test loads afterwards; stopped with SIGTERM, reaped, and its IPC
// objects removed.
#include "NwDaemonControl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace axtest {

// The daemon program in the deliverables' folder.
std::string nwDaemonProgram();
// A suffix no other test process uses.
std::string uniqueIpcSuffix();

class NwDaemonProcess {
public:
    NwDaemonProcess() = default;
    ~NwDaemonProcess();
    NwDaemonProcess(const NwDaemonProcess&) = delete;
    NwDaemonProcess& operator=(const NwDaemonProcess&) = delete;

    // Starts the daemon with --port 0 --ipc-suffix <unique> and the extra
    // arguments; waits (bounded) for its ready line. With setEnvironment the
    // two AXIORA_NWSDK_ variables name it until Stop.
    bool Start(const std::vector<std::string>& extraArgs = {}, bool setEnvironment = true);
    // Starts it without waiting for readiness (for start-up refusals); Wait
    // then returns its exit code. Its objects stay unless RemoveIpcObjects.
    bool Launch(const std::vector<std::string>& args);
    int Wait();
    // SIGTERM, reaped; its exit code. After Start, removes the IPC objects of
    // the suffix.
    int Stop();
    // SIGTERM, reaped; its exit code; every object stays.
    int Terminate();
    // Removes the suffix's IPC objects (status area, mutexes, event).
    void RemoveIpcObjects();

    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    uint16_t Port() const { return port_; }
    const std::string& Suffix() const { return suffix_; }
    std::string Output() const;
    std::string ControlPath() const { return nwdaemon::ControlPath(suffix_); }
    // A control connection, made on first use.
    nwdaemon::ControlClient& Control();

    // Shorthands over the control connection.
    bool Advance(int ms) { return Control().Ok("advance " + std::to_string(ms)); }
    bool Fault(const std::string& args) { return Control().Ok("fault " + args); }
    std::vector<std::string> Journal();

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string suffix_;
    std::string output_;
    bool envSet_ = false;
    bool owns_ = false;
    std::unique_ptr<nwdaemon::ControlClient> control_;
};

// A raw TCP client of the daemon: whole frames out, frames back.
class NwRawClient {
public:
    NwRawClient() = default;
    ~NwRawClient();
    bool Connect(uint16_t port);
    void Close();
    bool Connected() const { return fd_ >= 0; }
    // One frame {12 + payload, sequence, id, payload} in one send.
    bool Send(uint32_t sequence, uint32_t id, const std::vector<uint8_t>& payload);
    bool SendBytes(const std::vector<uint8_t>& bytes);
    // The next whole frame (by its TotalLength, 12 to 1024), within timeoutMs;
    // empty on time-out, a closed connection or a frame length outside 12..1024
    // (then `raw` holds the bytes that came).
    std::vector<uint8_t> Receive(int timeoutMs = 5000, std::vector<uint8_t>* raw = nullptr);
    // What arrives in one read within timeoutMs (empty on time-out or close).
    std::vector<uint8_t> ReceiveAvailable(int timeoutMs = 5000);
    // True when the daemon closed the connection within timeoutMs.
    bool WaitClosed(int timeoutMs = 5000);
    // Send then Receive; returns the reply's payload, header in *header (3 words).
    std::vector<uint8_t> Call(uint32_t id, const std::vector<uint8_t>& payload, uint32_t* header = nullptr);

private:
    int fd_ = -1;
    uint32_t sequence_ = 0;
};

// Little-endian payload building and reading.
class Payload {
public:
    Payload& I32(int32_t v);
    Payload& F64(double v);
    Payload& Bytes(const void* p, std::size_t n);
    const std::vector<uint8_t>& bytes() const { return b_; }
    operator const std::vector<uint8_t>&() const { return b_; }

private:
    std::vector<uint8_t> b_;
};
int32_t readI32(const std::vector<uint8_t>& b, std::size_t at);
double readF64(const std::vector<uint8_t>& b, std::size_t at);

// Each test with a daemon of its own on the virtual clock.
class NwDaemonTest : public ::testing::Test {
protected:
    virtual std::vector<std::string> DaemonArgs() const { return {"--virtual-clock"}; }
    void SetUp() override;
    void TearDown() override;
    NwDaemonProcess daemon;
};

} // namespace axtest
