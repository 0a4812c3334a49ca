/*
 * Implements the two manual-reset events and the worker thread's loop. Each event is a flag under
 * a mutex with a condition variable. The loop parks on StartEvent while no repeat is requested,
 * runs one pass, flips MoveIndex, and may wait on IntervalEvent before the next pass. Stop and
 * Close take effect in two ways: they set the events, and they bump the stops_ counter and notify
 * wake_. A poll running inside a pass compares that counter against the value it took at its
 * start, so it ends promptly.
 */
#include "RepeatWorker.h"

// The flag stays set until Reset, so every current waiter and every later Wait or WaitFor passes
// straight through. The notify happens after the lock is released.
void ManualResetEvent::Set() {
    {
        std::lock_guard g(m_);
        set_ = true;
    }
    cv_.notify_all();
}

void ManualResetEvent::Reset() {
    std::lock_guard g(m_);
    set_ = false;
}

void ManualResetEvent::Wait() {
    std::unique_lock g(m_);
    cv_.wait(g, [this] { return set_; });
}

// Returns the predicate's value, so the result is true when the event was set even if the time-out
// had just run out.
bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock g(m_);
    return cv_.wait_for(g, timeout, [this] { return set_; });
}

bool ManualResetEvent::IsSet() {
    std::lock_guard g(m_);
    return set_;
}

RepeatWorker::~RepeatWorker() { Close(); }

void RepeatWorker::Start(Hooks hooks) {
    // Only one thread is ever started, and never again once Close has begun.
    if (thread_.joinable() || closing_.load())
        return;
    hooks_ = std::move(hooks);
    thread_ = std::thread([this] { loop(); });
}

void RepeatWorker::RequestRun() {
    // RepeatRequested is stored before the event is set. The loop's recheck after StartEvent.Reset
    // therefore sees the request even when the Set lands before that Reset.
    MoveRunning.store(0);
    RepeatRequested.store(1);
    StartEvent.Set();
}

void RepeatWorker::RequestRepeat() {
    RepeatRequested.store(1);
    MoveRunning.store(0);
    // Before Start the flags alone are set, and the loop picks them up on its first test once the
    // thread exists.
    if (Started())
        RequestRun();
}

void RepeatWorker::MarkClosing() {
    SingleShot.store(1);
    PageClosing.store(1);
    RepeatRequested.store(0);
}

void RepeatWorker::Stop() {
    RepeatRequested.store(0);
    SingleShot.store(1);
    // Every PollUntilDone begun before this call sees a different count and returns 0 at its next
    // check.
    stops_.fetch_add(1);
    IntervalEvent.Set();
    {
        // Taking and dropping wakeLock_ before notifying means a poller that has checked
        // cancelled() under that lock is already waiting, so the wake-up cannot fall between its
        // check and its wait.
        std::lock_guard g(wakeLock_);
    }
    wake_.notify_all();
}

void RepeatWorker::Close() {
    MarkClosing();
    closing_.store(true);
    IntervalEvent.Set();
    StartEvent.Set();
    {
        std::lock_guard g(wakeLock_);
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void RepeatWorker::WaitUntilParked() {
    // Polls every 1 ms and also returns when no thread was started or Close has begun.
    while (thread_.joinable() && !parked_.load() && !closing_.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int RepeatWorker::PollUntilDone(const std::function<int(int* done)>& query) {
    // The baseline that cancelled() compares against, so only a Stop issued after this point ends
    // the poll.
    const int stopsAtStart = stops_.load();
    for (;;) {
        if (cancelled(stopsAtStart))
            return 0;
        int done = 0;
        const int result = query(&done);
        if (result != 0)
            return result;
        if (done == 1)
            return 0;
        std::unique_lock g(wakeLock_);
        wake_.wait_for(g, std::chrono::milliseconds(2), [&] { return cancelled(stopsAtStart); });
    }
}

void RepeatWorker::Settle(int polls) {
    int ticks = 0;
    // Example: with polls 3, the query reports done on its third call, so two 2 ms waits pass,
    // about 4 ms. With polls 1 or less it returns at once.
    PollUntilDone([&ticks, polls](int* done) {
        *done = ++ticks >= polls ? 1 : 0;
        return 0;
    });
}

void RepeatWorker::loop() {
    WorkerRunning.store(1);
    while (!closing_.load()) {
        if (RepeatRequested.load() == 0) {
            // A fresh, unsignalled start event; a run requested meanwhile is
            // seen by the second test or has set the event again.
            StartEvent.Reset();
            if (RepeatRequested.load() == 0 && !closing_.load()) {
                // parked_ is raised only around the blocking wait, which is the state
                // WaitUntilParked looks for.
                parked_.store(1);
                StartEvent.Wait();
                parked_.store(0);
            }
            // A Set from Close with no request pending lands here, and the while test then ends
            // the loop.
            if (RepeatRequested.load() == 0)
                continue;
        }
        if (closing_.load())
            break;
        parked_.store(0);
        if (hooks_.runPass)
            hooks_.runPass();
        // Toggles between 0 and 1; any other stored value becomes 1.
        MoveIndex.store(MoveIndex.load() == 1 ? 0 : 1);
        // With SingleShot set no interval is waited. The loop goes back to the top at once and
        // parks only if RepeatRequested has been cleared.
        if (SingleShot.load() == 0) {
            // Reset before the interval is read. A Stop or Close after this point sets the event
            // again and cuts the wait short.
            IntervalEvent.Reset();
            const int ms = hooks_.intervalMs ? hooks_.intervalMs() : 0;
            // SingleShot is tested again, so a Stop landing between the two tests skips the wait
            // entirely.
            if (SingleShot.load() == 0 && !closing_.load() && ms > 0)
                IntervalEvent.WaitFor(std::chrono::milliseconds(ms));
        }
    }
    WorkerRunning.store(0);
    // Marked parked after leaving, so WaitUntilParked cannot spin on a finished thread.
    parked_.store(1);
}
