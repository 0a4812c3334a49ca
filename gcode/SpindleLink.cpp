#include "SpindleLink.h"

#include "RunClock.h"

#include <algorithm>
#include <chrono>

namespace kadrun {
namespace {

constexpr uint8_t kNak = 0x15;
constexpr uint32_t kPostLimitMs = 5000;

void addChecksum(std::vector<uint8_t>& f) {
    unsigned sum = 0;
    for (uint8_t b : f)
        sum += b;
    f.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
}

// One slice of a wait for ms of the runner's clock. The test clock moves only
// when a test advances it, so there a slice is short and the caller looks again.
std::chrono::milliseconds sliceOf(uint32_t ms) {
    return std::chrono::milliseconds(std::min<uint32_t>(ms, testclock::IsVirtual() ? 20 : 1000));
}

} // namespace

std::vector<uint8_t> SpindleCommandFrame(uint8_t station, uint8_t code) {
    std::vector<uint8_t> f{0x06, station, 0x6B, 0x01, 0x66, code};
    addChecksum(f);
    return f;
}

std::vector<uint8_t> SpindleSpeedFrame(uint8_t station, int speed) {
    const uint16_t value = static_cast<uint16_t>(speed / 10);
    std::vector<uint8_t> f{0x08, station, 0x6B, 0x01, 0x66, 0x10, static_cast<uint8_t>(value >> 8),
                           static_cast<uint8_t>(value)};
    addChecksum(f);
    return f;
}

bool SpindleLink::SendFrame(const std::vector<uint8_t>& frame) {
    if (port_.Write(frame.data(), static_cast<int>(frame.size())) < static_cast<int>(frame.size()))
        return false;
    uint8_t answer = 0;
    return port_.Read(&answer, 1, 1000) == 1 && answer != kNak;
}

bool SpindleLink::SpindleSendCommand(uint8_t station, uint8_t code) { return SendFrame(SpindleCommandFrame(station, code)); }

bool SpindleLink::SpindleSendSpeed(uint8_t station, int speed) { return SendFrame(SpindleSpeedFrame(station, speed)); }

bool SpindleLink::SpindleQuery() {
    std::vector<uint8_t> f{0x06, 0x1D, 0x6B, 0x01, 0x66, 0x3F};
    addChecksum(f);
    if (port_.Write(f.data(), static_cast<int>(f.size())) < static_cast<int>(f.size()))
        return false;
    uint8_t b = 0;
    if (port_.Read(&b, 1, 1000) != 1 || b == kNak)
        return false;
    uint8_t n = 0;
    if (port_.Read(&n, 1, 1000) != 1)
        return false;
    uint8_t data[256];
    if (port_.Read(data, n, 1000) <= 0)
        return false;
    return port_.Read(&b, 1, 1000) == 1;
}

bool SpindleLink::OpenSpindleLink() {
    CloseSpindleLink();
    {
        std::lock_guard g(m_);
        command_ = 0;
        result_ = 0;
    }
    port_.Open(5, 19200, 8, 0);
    stop_ = false;
    thread_ = std::thread([this] { ThreadLoop(); });
    return true;
}

void SpindleLink::CloseSpindleLink() {
    if (thread_.joinable()) {
        {
            std::lock_guard g(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    port_.CloseIfOpen();
}

void SpindleLink::StartSpindleRefresh() {
    speed_ = 0;
    {
        std::lock_guard g(m_);
        refresh_ = true;
    }
    cv_.notify_all();
}

void SpindleLink::StopSpindleRefresh() {
    refresh_ = false;
    SetSpindleSpeed(0);
}

int SpindleLink::SetSpindleSpeed(int speed) {
    speed_ = speed;
    return 1;
}

int SpindleLink::MailboxCommand() {
    std::lock_guard g(m_);
    return command_;
}

int SpindleLink::PostSpindleCommand(int command) {
    std::unique_lock g(m_);
    // Posters are served one after the other; each wait is bounded on the
    // runner's clock and sleeps until the thread has moved the mailbox.
    uint32_t deadline = NowMs() + kPostLimitMs;
    while (command_ != 0) {
        const uint32_t now = NowMs();
        if (ReachedMs(now, deadline))
            return 0;
        cv_.wait_for(g, sliceOf(deadline - now));
    }
    command_ = command;
    cv_.notify_all();
    deadline = NowMs() + kPostLimitMs;
    while (command_ == command) {
        const uint32_t now = NowMs();
        if (ReachedMs(now, deadline))
            return 0;
        cv_.wait_for(g, sliceOf(deadline - now));
    }
    return result_;
}

// Serves the mailbox and the refresh. Between them it sleeps until a post,
// a stop or the next refresh is due, rather than waking every 10 ms.
void SpindleLink::ThreadLoop() {
    uint32_t lastSend = 0;
    while (!stop_) {
        int command = 0;
        {
            std::lock_guard g(m_);
            command = command_;
        }
        if (command == 1 || command == 3 || command == 5 || command == 8 || command == 16) {
            lastSend = NowMs();
            const bool ok = command == 16 ? SpindleSendSpeed(kSpindleStation, speed_)
                                          : SpindleSendCommand(kSpindleStation, static_cast<uint8_t>(command));
            {
                std::lock_guard g(m_);
                result_ = ok ? 1 : 0;
                command_ = 0;
            }
            cv_.notify_all();
            if (ok)
                lastSend = NowMs();
            command = 0;  // the mailbox is empty again: any post wakes the thread
        } else if (refresh_ && NowMs() - lastSend >= 2000) {
            SpindleSendSpeed(kSpindleStation, speed_);
            lastSend = NowMs();
        }
        std::unique_lock g(m_);
        const uint32_t refreshIn = 2000 - std::min<uint32_t>(NowMs() - lastSend, 2000);
        // A command the thread does not serve stays in the mailbox and wakes nothing.
        auto woken = [&] { return stop_.load() || (command_ != 0 && command_ != command); };
        if (!woken())
            cv_.wait_for(g, refresh_ ? sliceOf(std::max<uint32_t>(refreshIn, 1)) : sliceOf(1000), woken);
    }
}

} // namespace kadrun
