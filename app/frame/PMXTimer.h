#pragma once
// Periodic timers, each on a thread of its own, in place of the system's
// multimedia timer. Deadlines are absolute on the monotonic clock; callbacks
// of one timer run one after another on its thread, never on the GUI thread.
// A callback that overruns its period is counted and followed at once by the
// next call; the schedule then restarts from that moment (no catch-up burst).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// The multimedia timer's callback: timer id, message (0), user data, two reserved words (0).
using PMXTimerCallback = void (*)(unsigned id, unsigned msg, std::uintptr_t user, std::uintptr_t dw1, std::uintptr_t dw2);

class PMXTimer {
public:
    static constexpr int kNoError = 0;       // TIMERR_NOERROR
    static constexpr int kInvalidParam = 11; // MMSYSERR_INVALPARAM
    static constexpr unsigned kMinPeriodMs = 1;
    static constexpr unsigned kMaxPeriodMs = 1000000;

    PMXTimer() = default;
    // Stops and joins every timer of this object still running.
    virtual ~PMXTimer();
    PMXTimer(const PMXTimer&) = delete;
    PMXTimer& operator=(const PMXTimer&) = delete;

    // Starts a periodic timer whose first call comes delay ms from now. The
    // resolution is accepted and not needed. Returns the timer id (positive,
    // never reused in the process), or 0 for a delay outside the capabilities
    // or a null callback.
    unsigned SetEvent(unsigned delayMs, unsigned resolutionMs, std::uintptr_t user, PMXTimerCallback callback);

    // Stops the timer; returns once none of its callbacks runs any more.
    // Called inside that timer's own callback it returns at once and the
    // timer's thread ends after the callback. 0, or kInvalidParam for an
    // unknown id.
    int KillEvent(unsigned id);

    // How many callbacks of the running timer overran their period (0 for an unknown id).
    unsigned OverrunCount(unsigned id) const;

    // The timer capabilities: shortest and longest period in ms.
    static unsigned MinimumPeriod() { return kMinPeriodMs; }
    static unsigned MaximumPeriod() { return kMaxPeriodMs; }

    // The schedule rule, in ns of the monotonic clock: after a call that was
    // due at `deadline` and ended at `now`, when the next call is due.
    // Sets overrun when that moment had already passed.
    static std::int64_t NextDeadline(std::int64_t deadline, std::int64_t period, std::int64_t now, bool& overrun);

    struct Timer;

private:
    mutable std::mutex mutex_;
    std::map<unsigned, std::shared_ptr<Timer>> timers_;
};
