// The override family: a new speed, distance or target for a move in
// progress. The board answers through IsIgnored; the library neither checks
// that the axis moves nor reads the answer. Results are 0 on success (no
// last-error read), and there is no listed form.
#include "DevApiExports.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "QuenRTEXDll.h"
#include "UnitConversion.h"

using namespace quen;

namespace {

// Pointer check before the entry line (it shows *IsIgnored), axis check
// after it, then the value in pulses.
void SendOverride(const char* format, uint32_t code, int channel, double value, int* isIgnored, bool refuseZero) {
    CheckPointer(isIgnored);
    LogPrintf(TheLog(), 2, format, channel, value, *isIgnored, "++");
    CheckAxis(channel);
    const int32_t pulses = ToPulses(value, TheEnv().UnitDist(channel));
    if (refuseZero && pulses == 0)
        Raise(kErrorInvalidParameter);
    TheChannel().Send(code, channel, pulses, isIgnored);
    LogPrintf(TheLog(), 2, format, channel, value, *isIgnored, "--");
}

} // namespace

extern "C" {

int OverrideSpeedSet(int Channel) noexcept {
    return RunExport("OverrideSpeedSet", [&](int32_t&) {
        const char* f = "OverrideSpeedSet(Channel:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, "++");
        CheckAxis(Channel);
        TheChannel().Send(0x801, Channel);
        LogPrintf(TheLog(), 2, f, Channel, "--");
    });
}

// A distance below one pulse would change nothing: refused.
int OverrideMove(int Channel, double NewDistance, int* IsIgnored) noexcept {
    return RunExport("OverrideMove", [&](int32_t&) {
        SendOverride("OverrideMove(Channel:[%08d],NewDistance:[%08f],*IsIgnored:[%08d]) %s\n", 0x802, Channel,
                     NewDistance, IsIgnored, true);
    });
}

// Position 0 is a target like any other.
int OverrideMoveTo(int Channel, double NewPosition, int* IsIgnored) noexcept {
    return RunExport("OverrideMoveTo", [&](int32_t&) {
        SendOverride("OverrideMoveTo(Channel:[%08d],NewPosition:[%08f],*IsIgnored:[%08d]) %s\n", 0x803, Channel,
                     NewPosition, IsIgnored, false);
    });
}

} // extern "C"
