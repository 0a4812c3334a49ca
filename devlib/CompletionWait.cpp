/*
 * Waits for one axis to finish by polling its done flag and, when in-position checking is on, the
 * machine-I/O in-position bit.
 */
#include "CompletionWait.h"

#include "DevMioStatus.h"
#include "QuenRTEXDll.h"

namespace quen {
namespace {

// One pass of the single-axis done poll.
bool AxisDone(int32_t axis) {
    int32_t done = 0;
    TheChannel().Send(0x407, axis, &done);
    if (done != 1)
        return false;
    // Without in-position checking, done alone ends the wait.
    if (TheEnv().InPositionCheck(axis) != 1)
        return true;
    int32_t mio = 0;
    TheChannel().Send(0xA06, axis, &mio);
    return (mio & kMioInPosition) != 0;
}

} // namespace

void WaitAxisDone(int32_t axis, int isBlocking) {
    WaitUntil(isBlocking, [&] { return AxisDone(axis); });
}

} // namespace quen
