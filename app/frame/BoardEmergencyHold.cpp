/*
 * The hold word, the wait on starts under way, and the leave that each start through Run reports
 * back to.
 */
#include "BoardEmergencyHold.h"

BoardEmergencyHold BoardHold;

void BoardEmergencyHold::Engage(GroupStop groupStop) {
    groupStop_.store(groupStop);
    uint32_t word = word_.load();
    // Sets bit 0 and adds one to the engage count in a single swap; for example, word 4 becomes 7.
    while (!word_.compare_exchange_weak(word, (((word >> 1) + 1) << 1) | 1u)) {
    }
}

bool BoardEmergencyHold::SettleStartsUnderWay(std::chrono::milliseconds bound) {
    std::unique_lock g(lock_);
    return settled_.wait_for(g, bound, [this] { return underWay_.load() == 0; });
}

void BoardEmergencyHold::Release() {
    word_.fetch_and(~1u);
}

void BoardEmergencyHold::leave() {
    // Only the last start out notifies, and it does so under the lock so the waiter cannot miss
    // it.
    if (underWay_.fetch_sub(1) == 1) {
        std::lock_guard g(lock_);
        settled_.notify_all();
    }
}
