#pragma once
// A millisecond time-out on the steady clock's 32-bit tick count.
#include <cstdint>

namespace nwsdk {

class CTimeout {
public:
    explicit CTimeout(int expired = 0) : Expired(expired) {}
    virtual ~CTimeout() = default;

    void Clear();
    void Start(uint32_t timeoutMs, int unused = 0);
    int IsExpired();
    int IsStarted() const { return Started; }
    uint32_t Elapsed() const;

    static uint32_t Now();

private:
    uint32_t Timeout = 0;
    int Started = 0;
    int Expired;
    uint32_t StartTick = 0;
};

} // namespace nwsdk
