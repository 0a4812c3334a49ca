/*
 * Supplies the runner's millisecond clock, which is either the steady clock cut to 32 bits or a
 * counter that tests set and advance. All functions share one lazily built ClockState. Sleepers on
 * the virtual clock wait on its condition variable, and UseVirtual, Advance and UseReal each
 * notify it after changing the state under the mutex.
 */
#include "RunClock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kadrun {
namespace {

struct ClockState {
    // When true, NowMs and SleepMs use virtualMs instead of the steady clock.
    std::atomic<bool> isVirtual{false};
    std::atomic<uint32_t> virtualMs{0};
    std::mutex m;
    std::condition_variable moved;
};

ClockState& state() {
    static ClockState s;
    return s;
}

uint32_t realMs() {
    using namespace std::chrono;
    // Cutting to 32 bits wraps the count after about 49.7 days, and ReachedMs compares across that
    // wrap.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

uint32_t NowMs() {
    ClockState& s = state();
    return s.isVirtual.load(std::memory_order_acquire) ? s.virtualMs.load(std::memory_order_acquire)
                                                       : realMs();
}

void SleepMs(uint32_t ms) {
    ClockState& s = state();
    if (!s.isVirtual.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // The deadline may wrap: with the clock at 4294967290 and ms 10 it becomes 4, and ReachedMs(4,
    // 4) sees the difference 0 as reached.
    const uint32_t deadline = s.virtualMs.load() + ms;
    std::unique_lock g(s.m);
    // A bounded wait: a test that switches back to the real clock (or never
    // advances) cannot strand a sleeper.
    s.moved.wait_for(g, std::chrono::milliseconds(50), [&] {
        // Wakes early if a test returns to the real clock, so the sleeper does not wait on a clock
        // that no longer moves.
        return !s.isVirtual.load() || ReachedMs(s.virtualMs.load(), deadline);
    });
}

namespace testclock {

void UseVirtual(uint32_t startMs) {
    ClockState& s = state();
    {
        // The store happens under the mutex, so a sleeper testing its predicate cannot miss the
        // notification that follows.
        std::lock_guard g(s.m);
        s.virtualMs.store(startMs);
        s.isVirtual.store(true, std::memory_order_release);
    }
    s.moved.notify_all();
}

void Advance(uint32_t ms) {
    ClockState& s = state();
    {
        std::lock_guard g(s.m);
        // Advancing past a sleeper's deadline wakes it through notify_all; several sleepers with
        // different deadlines each recheck their own.
        s.virtualMs.fetch_add(ms);
    }
    s.moved.notify_all();
}

void UseReal() {
    ClockState& s = state();
    {
        std::lock_guard g(s.m);
        s.isVirtual.store(false, std::memory_order_release);
    }
    s.moved.notify_all();
}

bool IsVirtual() { return state().isVirtual.load(); }

} // namespace testclock
} // namespace kadrun
