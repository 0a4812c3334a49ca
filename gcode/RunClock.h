#pragma once
// The runner's one time base: 32-bit milliseconds that wrap. Tests replace
// it with a virtual clock that only moves when they advance it; waiters on
// the clock wake when it passes their deadline.
#include <cstdint>

namespace kadrun {

// Milliseconds of the runner's clock.
uint32_t NowMs();

// True once the clock has reached deadline (compared as a signed 32-bit
// difference, so the wrap does not matter).
inline bool ReachedMs(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}

// Sleeps for ms of the runner's clock. On the virtual clock it returns once
// the clock has been advanced far enough, or after a short real-time bound,
// so callers that need the deadline check it again and loop.
void SleepMs(uint32_t ms);

// Test side of the clock.
namespace testclock {
void UseVirtual(uint32_t startMs);
void Advance(uint32_t ms);
void UseReal();
bool IsVirtual();
} // namespace testclock

} // namespace kadrun
