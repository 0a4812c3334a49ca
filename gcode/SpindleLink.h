#pragma once
// The spindle controller link on COM5: command and speed frames to station
// 29, a worker thread serving a one-slot mailbox and refreshing the speed
// every 2 s. Nothing in the library opens it.
#include "SerialPort.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace kadrun {

constexpr uint8_t kSpindleStation = 29;

std::vector<uint8_t> SpindleCommandFrame(uint8_t station, uint8_t code);
std::vector<uint8_t> SpindleSpeedFrame(uint8_t station, int speed);

class SpindleLink {
public:
    ~SpindleLink() { CloseSpindleLink(); }

    bool OpenSpindleLink();
    void CloseSpindleLink();
    void StartSpindleRefresh();
    void StopSpindleRefresh();
    int SetSpindleSpeed(int speed);
    int GetSpindleSpeed() const { return speed_.load(); }
    int PostSpindleCommand(int command);
    bool SpindleSendCommand(uint8_t station, uint8_t code);
    bool SpindleSendSpeed(uint8_t station, int speed);
    bool SpindleQuery();
    int SpindleNoOp1() { return 1; }
    int SpindleNoOp2() { return 1; }

    SerialPort& Port() { return port_; }
    // Mailbox state (tests).
    int MailboxCommand();

private:
    bool SendFrame(const std::vector<uint8_t>& frame);
    void ThreadLoop();

    SerialPort port_;
    std::mutex m_;
    std::condition_variable cv_;
    int command_ = 0;
    int result_ = 0;
    std::atomic<int> speed_{0};
    std::atomic<bool> refresh_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace kadrun
