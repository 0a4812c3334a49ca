/*
 * Exercises PMXTimer's periodic events: SetEvent returns a nonzero id, or 0 when it refuses, and
 * KillEvent returns 0 or kInvalidParam. Callbacks get the id and a user word, which each test sets
 * to the address of a local probe and reads back through a cast. Tests wait on a condition
 * variable or poll with a 30 s limit, so a stalled timer fails the test rather than hanging it.
 */
#include "PMXTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Counts calls and lets the test wait for a number of them.
struct Probe {
    std::mutex m;
    std::condition_variable cv;
    int calls = 0;
    unsigned lastId = 0;
    std::uintptr_t lastUser = 0;
    std::thread::id thread;
    // Returns false if n calls have not come within 30 s, so the ASSERT around it fails instead of
    // blocking forever.
    bool waitFor(int n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(30), [&] { return calls >= n; });
    }
};

// Records under the probe's mutex and notifies, so waitFor rechecks its count on every call.
void countCall(unsigned id, unsigned, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
    auto* p = reinterpret_cast<Probe*>(user);
    std::lock_guard<std::mutex> lock(p->m);
    ++p->calls;
    p->lastId = id;
    p->lastUser = user;
    p->thread = std::this_thread::get_id();
    p->cv.notify_all();
}

TEST(PMXTimer, StartsPeriodicTimersWithFreshIds) {
    PMXTimer timer;
    Probe a, b;
    const unsigned idA = timer.SetEvent(1, 1, reinterpret_cast<std::uintptr_t>(&a), countCall);
    const unsigned idB = timer.SetEvent(2, 1, reinterpret_cast<std::uintptr_t>(&b), countCall);
    ASSERT_GT(idA, 0u);
    ASSERT_GT(idB, 0u);
    EXPECT_NE(idA, idB);
    ASSERT_TRUE(a.waitFor(3));
    ASSERT_TRUE(b.waitFor(2));
    EXPECT_EQ(timer.KillEvent(idA), 0);
    EXPECT_EQ(timer.KillEvent(idB), 0);
    {
        std::lock_guard<std::mutex> lock(a.m);
        EXPECT_EQ(a.lastId, idA);
        EXPECT_EQ(a.lastUser, reinterpret_cast<std::uintptr_t>(&a));
        // The callbacks must run off the test thread, and the two timers on different threads.
        EXPECT_NE(a.thread, std::this_thread::get_id());
        EXPECT_NE(a.thread, b.thread);
    }
    // After KillEvent no call comes any more.
    int calls;
    {
        std::lock_guard<std::mutex> lock(a.m);
        calls = a.calls;
    }
    // Any call that came after KillEvent would raise the count during this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
        // Released before the next timer starts: its callback takes this lock
        // while KillEvent waits for the callback.
        std::lock_guard<std::mutex> lock(a.m);
        EXPECT_EQ(a.calls, calls);
    }

    // Ids are not reused.
    const unsigned idC = timer.SetEvent(5, 1, reinterpret_cast<std::uintptr_t>(&a), countCall);
    // A larger id shows that ids keep rising rather than reusing freed ones.
    EXPECT_GT(idC, idB);
    EXPECT_EQ(timer.KillEvent(idC), 0);
}

TEST(PMXTimer, RefusesBadArguments) {
    PMXTimer timer;
    Probe p;
    const auto user = reinterpret_cast<std::uintptr_t>(&p);
    // A zero period, a period above MaximumPeriod and a null callback are each refused with id 0.
    EXPECT_EQ(timer.SetEvent(0, 1, user, countCall), 0u);
    EXPECT_EQ(timer.SetEvent(PMXTimer::MaximumPeriod() + 1, 1, user, countCall), 0u);
    EXPECT_EQ(timer.SetEvent(10, 1, user, nullptr), 0u);
    EXPECT_EQ(PMXTimer::MinimumPeriod(), 1u);
    for (unsigned id : {0u, 12345678u})
        EXPECT_EQ(timer.KillEvent(id), PMXTimer::kInvalidParam);
    const unsigned id = timer.SetEvent(50, 1, user, countCall);
    EXPECT_EQ(timer.KillEvent(id), 0);
    // A killed id is gone, so a second kill finds nothing.
    EXPECT_EQ(timer.KillEvent(id), PMXTimer::kInvalidParam) << "killed twice";
}

struct SelfKill {
    PMXTimer* timer;
    std::atomic<unsigned> id{0};
    std::atomic<int> calls{0};
    // A value of -1 means the callback has not yet stored KillEvent's result; atomics let the test
    // thread read values the timer thread writes.
    std::atomic<int> result{-1};
    std::mutex m;
    std::condition_variable cv;
};

void killSelf(unsigned id, unsigned, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
    auto* s = reinterpret_cast<SelfKill*>(user);
    s->calls.fetch_add(1);
    // Uses the id parameter rather than s->id, which the test thread stores only after SetEvent
    // returns. If KillEvent waited here for its own callback to finish, result would stay -1 and
    // the test's 30 s wait would fail.
    const int r = s->timer->KillEvent(id);
    std::lock_guard<std::mutex> lock(s->m);
    s->result = r;
    s->cv.notify_all();
}

TEST(PMXTimer, KillInsideItsOwnCallbackReturnsAtOnce) {
    PMXTimer timer;
    SelfKill s;
    s.timer = &timer;
    s.id = timer.SetEvent(1, 1, reinterpret_cast<std::uintptr_t>(&s), killSelf);
    ASSERT_GT(s.id.load(), 0u);
    {
        std::unique_lock<std::mutex> lock(s.m);
        ASSERT_TRUE(s.cv.wait_for(lock, std::chrono::seconds(30), [&] { return s.result != -1; }));
    }
    EXPECT_EQ(s.result, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // One call only: the kill inside the first callback stopped the rest.
    EXPECT_EQ(s.calls.load(), 1);
    EXPECT_EQ(timer.KillEvent(s.id), PMXTimer::kInvalidParam);
}

// The probe outlives the timer, so the check shows that destruction alone ended the callbacks.
TEST(PMXTimer, DestructorStopsRunningTimers) {
    Probe p;
    {
        PMXTimer timer;
        ASSERT_GT(timer.SetEvent(1, 1, reinterpret_cast<std::uintptr_t>(&p), countCall), 0u);
        ASSERT_TRUE(p.waitFor(1));
    }
    int calls;
    {
        std::lock_guard<std::mutex> lock(p.m);
        calls = p.calls;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(p.m);
    EXPECT_EQ(p.calls, calls);
}

TEST(PMXTimer, ScheduleRule) {
    const struct {
        std::int64_t deadline, period, now, next;
        bool overrun;
    } cases[] = {
        {1000, 100, 1010, 1100, false}, // on time: next period
        {1000, 100, 1100, 1100, false}, // ended exactly at the next deadline
        {1000, 100, 1101, 1101, true},  // overran: next call at once, schedule from then
        {1000, 100, 1750, 1750, true},  // overran by many periods: one call, no burst
    };
    for (const auto& c : cases) {
        // Starts from the opposite of the expected flag, so the check proves NextDeadline writes
        // it. Worked case: deadline 1000 plus period 100 gives 1100; a now of 1101 is past that,
        // so 1101 is returned and the flag is set.
        bool overrun = !c.overrun;
        EXPECT_EQ(PMXTimer::NextDeadline(c.deadline, c.period, c.now, overrun), c.next);
        EXPECT_EQ(overrun, c.overrun);
    }
}

struct Slow {
    std::atomic<int> calls{0};
};

void slowOnce(unsigned, unsigned, std::uintptr_t user, std::uintptr_t, std::uintptr_t) {
    auto* s = reinterpret_cast<Slow*>(user);
    // Only the first call is slow, so its deadline passes and an overrun is counted, while later
    // calls return at once and reach the count of 3.
    if (s->calls.fetch_add(1) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
}

TEST(PMXTimer, CountsOverruns) {
    PMXTimer timer;
    Slow s;
    const unsigned id = timer.SetEvent(2, 1, reinterpret_cast<std::uintptr_t>(&s), slowOnce);
    ASSERT_GT(id, 0u);
    // Generous: a loaded machine may not run the timer thread for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s.calls.load() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(s.calls.load(), 3);
    EXPECT_GE(timer.OverrunCount(id), 1u);
    EXPECT_EQ(timer.KillEvent(id), 0);
    // Once the event is killed, its id reports no overruns.
    EXPECT_EQ(timer.OverrunCount(id), 0u);
}

} // namespace
