/*
 * Holds the PlatformLibraryCalls the program calls through, in one function-local static.
 * PlatformCalls creates a NoLibraryCalls on first use and whenever the slot is empty.
 * SetPlatformCalls swaps in a new object and gives back the old one. After a null is passed, the
 * next PlatformCalls fills the slot with NoLibraryCalls again.
 */
#include "PlatformLibraryCalls.h"

#include "PollHoldOff.h"

namespace {

// Until a selector is installed nothing loads; the poller's hold-off is real.
class NoLibraryCalls final : public PlatformLibraryCalls {
public:
    // Loading and searching calls report failure. The output-pointer calls write nothing, so
    // callers keep their starting values; BindPlatform's count, for example, stays 0.
    int CreateDeviceLib(int) override { return 0; }
    int RecreateDeviceLib(int) override { return 0; }
    void mmAdvGetNumAvailAxes(int*) override {}
    void mmCfgSetActSpdCheck(int, int) override {}
    int eGnLoad() override { return -2; }
    void eGnIsSearchedDevice(int*) override {}
    int eGnSearchDevice(int, int, int, int*) override { return -2; }
    int eGnReSearchDevice(int, int, int, int*) override { return -2; }
    void eGnTotalMotionChannel(int*) override {}
    void emAdvGetAllNodeInformation(void*) override {}
    void eGnLocalAxis_Get(int, int*, int*, int*, int*, int*) override {}
    void eGnNodeIsActive(int, int*) override {}
    void xGnLoadDevice(int, int*) override {}
    void cGnLoadDevice(int, int*) override {}
    // Hold and release still reach the real poller, so PlatformSelect's hold and the later release
    // stay paired even here. StopStatusPoller does nothing.
    void HoldStatusPoller() override { ::HoldStatusPoller(); }
    void ReleaseStatusPoller() override { ::ReleaseStatusPoller(); }
    void StopStatusPoller() override {}
};

// The slot is a function-local static, so it is built on first use and does not depend on the
// order in which globals are initialised.
std::unique_ptr<PlatformLibraryCalls>& current() {
    static std::unique_ptr<PlatformLibraryCalls> calls;
    return calls;
}

} // namespace

PlatformLibraryCalls& PlatformCalls() {
    auto& c = current();
    if (!c)
        c = std::make_unique<NoLibraryCalls>();
    return *c;
}

std::unique_ptr<PlatformLibraryCalls> SetPlatformCalls(std::unique_ptr<PlatformLibraryCalls> calls) {
    // The old object is moved out before the new one goes in, so the caller owns it and it
    // outlives the swap.
    auto previous = std::move(current());
    current() = std::move(calls);
    return previous;
}
