#include "PollHoldOff.h"

#include <chrono>
#include <thread>

std::atomic<int> PollStopRequest{0};
std::atomic<int> PollBusy{0};
std::atomic<unsigned> PollPassCount{0};

void HoldStatusPoller() {
    // Sequentially consistent with the pass's own store of busy and load of
    // the request: one of the two always sees the other.
    PollStopRequest.store(1, std::memory_order_seq_cst);
    while (PollBusy.load(std::memory_order_seq_cst)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void ReleaseStatusPoller() {
    PollStopRequest.store(0, std::memory_order_seq_cst);
}
