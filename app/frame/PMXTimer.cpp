/*
 * Runs periodic callbacks, each timer on a thread of its own. SetEvent creates a Timer that is
 * shared by the map and by its thread. The thread sleeps in slices toward an absolute deadline,
 * calls the callback and then schedules the next deadline. KillEvent removes the entry, sets stop
 * and joins, or detaches when it is called from the timer's own callback. The destructor kills
 * every timer that is left.
 */
#include "PMXTimer.h"

#include "AxioraHost.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>
#include <vector>

namespace {

// Shared by all PMXTimer objects. Ids start at 1 because SetEvent adds 1 to the previous value.
std::atomic<unsigned> lastTimerId{0};

// The sleep toward a deadline is cut into slices so that a stop is seen soon.
constexpr std::int64_t kSliceNs = 20'000'000;

std::int64_t monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleepUntilNs(std::int64_t t) {
    timespec ts{time_t(t / 1'000'000'000), long(t % 1'000'000'000)};
    // The deadline is absolute, so retrying after EINTR with the same target does not drift.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

} // namespace

struct PMXTimer::Timer {
    unsigned id = 0;
    std::int64_t periodNs = 0;
    std::uintptr_t user = 0;
    PMXTimerCallback callback = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<unsigned> overruns{0};
    std::thread thread;

    void run(std::int64_t firstDeadline) {
        std::int64_t deadline = firstDeadline;
        for (;;) {
            for (std::int64_t now = monotonicNs(); now < deadline && !stop.load(); now = monotonicNs())
                sleepUntilNs(deadline - now > kSliceNs ? now + kSliceNs : deadline);
            if (stop.load())
                return;
            try {
                callback(id, 0, user, 0, 0);
            } catch (...) {
                axHostDebugOutput("PMXTimer: a timer callback threw; the exception was dropped");
            }
            // Returning here spares a stopped timer one more wait.
            if (stop.load())
                return;
            bool overrun = false;
            deadline = NextDeadline(deadline, periodNs, monotonicNs(), overrun);
            if (overrun)
                overruns.fetch_add(1);
        }
    }
};

namespace {
// The timer whose callback runs on this thread, if any.
thread_local PMXTimer::Timer* currentTimer = nullptr;
} // namespace

// Example with deadline 100 ms and period 10 ms: now = 105 gives 110 with no overrun, and now =
// 115 gives an overrun with a next deadline of 115.
std::int64_t PMXTimer::NextDeadline(std::int64_t deadline, std::int64_t period, std::int64_t now, bool& overrun) {
    const std::int64_t next = deadline + period;
    overrun = now > next;
    return overrun ? now : next;
}

unsigned PMXTimer::SetEvent(unsigned delayMs, unsigned /*resolutionMs*/, std::uintptr_t user, PMXTimerCallback callback) {
    // The delay must be within 1..1000000 ms.
    if (!callback || delayMs < kMinPeriodMs || delayMs > kMaxPeriodMs)
        return 0;
    auto t = std::make_shared<Timer>();
    t->id = lastTimerId.fetch_add(1) + 1;
    if (t->id == 0) // after 2^32 timers the ids would repeat: refuse instead
        return 0;
    t->periodNs = std::int64_t(delayMs) * 1'000'000;
    t->user = user;
    t->callback = callback;
    const std::int64_t first = monotonicNs() + t->periodNs;
    // Holding the lock until the insertion makes a callback's KillEvent on its own id wait until
    // the entry exists.
    std::lock_guard<std::mutex> lock(mutex_);
    try {
        Timer* raw = t.get();
        // The thread keeps its timer alive even when the object that started it is gone.
        t->thread = std::thread([raw, keep = t, first] {
            currentTimer = raw;
            raw->run(first);
        });
    } catch (...) {
        // If the thread cannot start, nothing is inserted.
        return 0;
    }
    timers_[t->id] = t;
    return t->id;
}

int PMXTimer::KillEvent(unsigned id) {
    std::shared_ptr<Timer> t;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = timers_.find(id);
        if (it == timers_.end())
            return kInvalidParam;
        t = it->second;
        timers_.erase(it);
    }
    // Stop is set and the thread joined outside the lock, so a callback that takes the lock itself
    // cannot deadlock the join.
    t->stop.store(true);
    // currentTimer is thread-local, so this holds only on the timer's own thread, which cannot
    // join itself.
    if (currentTimer == t.get()) {
        // Inside its own callback: the thread ends once the callback returns.
        t->thread.detach();
        return kNoError;
    }
    t->thread.join();
    return kNoError;
}

unsigned PMXTimer::OverrunCount(unsigned id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = timers_.find(id);
    // Returns 0 once KillEvent has removed the timer.
    return it == timers_.end() ? 0 : it->second->overruns.load();
}

PMXTimer::~PMXTimer() {
    // Ids are collected under the lock and killed after it is released, because KillEvent takes
    // the same non-recursive mutex.
    std::vector<unsigned> ids;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, t] : timers_)
            ids.push_back(id);
    }
    for (unsigned id : ids)
        KillEvent(id);
}
