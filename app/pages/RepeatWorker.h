#pragma once
// The repeat worker of a motion page: one thread from the page's creation to
// its close, woken by two manual-reset events (start and interval). It runs
// a page's move pass again and again, flipping the move index between
// passes, until a stop or the close. It touches no widget and no work data:
// the pass reads a snapshot the GUI thread keeps and hands results back as
// queued calls. A closing page is never unlocked by its worker.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class ManualResetEvent {
public:
    void Set();
    void Reset();
    // Waits until set; with a time-out, false when it ran out.
    void Wait();
    bool WaitFor(std::chrono::milliseconds timeout);
    bool IsSet();

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool set_ = false;
};

// What a page's move passes read: the GUI thread sets it, a pass takes a
// copy, both under the slot's lock.
template <class T>
class SnapshotSlot {
public:
    T Get() const {
        std::lock_guard g(lock_);
        return value_;
    }
    void Set(T value) {
        std::lock_guard g(lock_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex lock_;
    T value_;
};

class RepeatWorker {
public:
    struct Hooks {
        std::function<void()> runPass;     // one move pass (worker thread)
        std::function<int()> intervalMs;   // the repeat interval, from the snapshot
    };

    RepeatWorker() = default;
    ~RepeatWorker();  // as Close
    RepeatWorker(const RepeatWorker&) = delete;
    RepeatWorker& operator=(const RepeatWorker&) = delete;

    // Starts the thread (once); it waits for the first run.
    void Start(Hooks hooks);
    bool Started() const { return thread_.joinable(); }

    // A repeat run: the worker runs passes until Stop or Close.
    void RequestRun();
    // A repeat run a page asks for: the flags set at once, the run once
    // the thread is there.
    void RequestRepeat();
    // Marks the page closing: single shot, no repeat asked for.
    void MarkClosing();
    // Ends a running repeat: the pass in progress finishes (its done-poll
    // ends at once), no interval is waited, the worker waits for the next run.
    void Stop();
    // Ends the worker and returns once it has left its loop.
    void Close();

    // Waits, on the calling thread, until query reports done (1), the query
    // fails (its result is not 0), a stop or the close; 2 ms between queries.
    // Returns the failing result, else 0.
    int PollUntilDone(const std::function<int(int* done)>& query);
    // Lets `polls` poll intervals pass (a move settles before its done-poll);
    // ends early on a stop or the close.
    void Settle(int polls);

    // Page state shared with the GUI thread.
    std::atomic<int> RepeatRequested{0};
    std::atomic<int> SingleShot{1};
    std::atomic<int> MoveIndex{0};
    std::atomic<int> MoveRunning{0};
    std::atomic<int> WorkerRunning{0};
    std::atomic<int> PageClosing{0};

    // Returns once the worker is parked (waiting for a run) or gone.
    void WaitUntilParked();

private:
    void loop();
    bool cancelled(int stopsAtStart) const { return closing_.load() || stops_.load() != stopsAtStart; }

    Hooks hooks_;
    std::thread thread_;
    ManualResetEvent StartEvent;
    ManualResetEvent IntervalEvent;
    std::atomic<bool> closing_{false};
    std::atomic<int> stops_{0};
    std::atomic<int> parked_{1};
    std::mutex wakeLock_;
    std::condition_variable wake_;
};
