/*
 * Tracks a millisecond time-out against a 32-bit tick taken from the steady clock. Start records
 * the tick, IsExpired latches the result once the time is reached, and Clear zeroes every field.
 */
#include "Timeout.h"

#include <chrono>

namespace nwsdk {

uint32_t CTimeout::Now() {
    using namespace std::chrono;
    // Keeping only the low 32 bits makes the tick wrap about every 49.7 days.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CTimeout::Clear() {
    Timeout = 0;
    Started = 0;
    Expired = 0;
    StartTick = 0;
}

void CTimeout::Start(uint32_t timeoutMs, int) {
    Clear();
    Timeout = timeoutMs;
    StartTick = Now();
    Started = 1;
}

int CTimeout::IsExpired() {
    // The unsigned difference is right across a wrap of the tick count.
    if (Started && !Expired) Expired = uint32_t(Now() - StartTick) >= Timeout ? 1 : 0;
    return Expired;
}

uint32_t CTimeout::Elapsed() const {
    if (Started && !Expired) return uint32_t(Now() - StartTick);
    return StartTick;
}

} // namespace nwsdk
