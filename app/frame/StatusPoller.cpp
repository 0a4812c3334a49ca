#include "StatusPoller.h"

#include "PMXTimer.h"
#include "SelLib.h"

#include <chrono>
#include <thread>

std::atomic<int> StatusPollerStarted{0};

namespace {
// The frame's one multimedia timer object; the poller is its only user.
PMXTimer& pollerTimer() {
    static PMXTimer timer;
    return timer;
}
} // namespace

void PollAxisStatus() {
    PollAxisStatusWith<CKrxLibBase, CCxLib, CCcLib>();
}

void StatusPollerProc(unsigned, unsigned, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    PollAxisStatus();
    std::this_thread::sleep_for(std::chrono::milliseconds(PollPauseMs));
}

int StartStatusPoller(int delayMs, int resolutionMs, std::uintptr_t user) {
    if (delayMs < 1) delayMs = 1;
    if (resolutionMs < 0) resolutionMs = 0;
    return static_cast<int>(pollerTimer().SetEvent(static_cast<unsigned>(delayMs),
                                                   static_cast<unsigned>(resolutionMs), user, StatusPollerProc));
}

void StopStatusPoller(int timerId) {
    if (timerId <= 0) return;
    // Returns once the running pass, pause included, has ended.
    pollerTimer().KillEvent(static_cast<unsigned>(timerId));
    StatusPollerStarted.store(0, std::memory_order_relaxed);
}
