/*
 * Polls pred every 2 ms until it holds or the limit passes.
 */
#include "WaitUntil.h"

#include <thread>

namespace axtest {

bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        // pred runs at least once, even with a zero limit.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace axtest
