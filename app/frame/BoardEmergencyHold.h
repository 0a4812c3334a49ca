#pragma once
// The emergency stop of a network controller board, held by the program.
// The boards latch no emergency stop: while the status strip shows one on,
// the program refuses every move start of the board itself, with the code
// of a start the device is not ready for.
//
// Starts come from every thread (a page's repeat worker among them), so the
// hold has no gap: a start that passed the check just before the hold went
// on may still be on its way to the board when the group stop goes out. Such
// a start stops the board again as soon as it has landed, and the strip
// waits for it after its stop, so that no start stands on the board once the
// stop shows on. The hold itself never delays the stop.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

inline constexpr int BoardEmergencyRefusal = -21;

class BoardEmergencyHold {
public:
    // Halts every axis of the board; callable from any thread.
    using GroupStop = void (*)();

    // Puts the hold on (again): every start from here on is refused, and a
    // start already past the check calls groupStop once it has landed.
    void Engage(GroupStop groupStop);
    // Waits, at most `bound`, until no start that passed the check before the
    // hold is still on its way; true when none is left.
    bool SettleStartsUnderWay(std::chrono::milliseconds bound);
    void Release();
    bool Held() const { return (word_.load(std::memory_order_acquire) & 1u) != 0; }

    // One move start through the hold.
    template <class Start>
    int Run(Start&& start) {
        if (Held())
            return BoardEmergencyRefusal;
        // Counted before the second look: Engage then either sees this start
        // under way or this start sees the hold (both sides sequentially
        // consistent).
        underWay_.fetch_add(1);
        const uint32_t seen = word_.load();
        int result = BoardEmergencyRefusal;
        if ((seen & 1u) == 0) {
            result = start();
            // A hold went on while this start was on its way: it may have
            // landed after the group stop.
            if (word_.load() != seen)
                if (const GroupStop stop = groupStop_.load())
                    stop();
        }
        leave();
        return result;
    }

private:
    void leave();

    std::atomic<uint32_t> word_{0};  // bit 0: held; above it, the holds engaged so far
    std::atomic<int> underWay_{0};
    std::atomic<GroupStop> groupStop_{nullptr};
    std::mutex lock_;
    std::condition_variable settled_;
};

// The one hold, of the board bound at the time.
extern BoardEmergencyHold BoardHold;
