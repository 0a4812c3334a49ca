// The status family (St): one board command each, no wait, no listed form.
// The status poller calls these for every axis on every cycle.
#include "DevApiExports.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "QuenRTEXDll.h"
#include "UnitConversion.h"

using namespace quen;

namespace {

// One command with the caller's output, entry and exit lines at level 3.
void ReadInto(const char* format, int32_t code, int arg, int* out) {
    // Dereferences out for the entry line, so callers check the pointer first.
    LogPrintf(TheLog(), 3, format, arg, *out, "++");
    // The board writes its value through out straight into the caller's variable.
    TheChannel().Send(code, arg, out);
    LogPrintf(TheLog(), 3, format, arg, *out, "--");
}

} // namespace

extern "C" {

int StSetCount(int Channel, int Target, int Count) noexcept {
    // No check and no log lines: Channel, Target and Count go to the board as given. The St
    // lambdas never touch result.
    return RunExport("StSetCount", [&](int32_t&) { TheChannel().Send(0xA00, Channel, Target, Count); });
}

int StGetCount(int Channel, int Source, int* pdwCount) noexcept {
    return RunExport("StGetCount", [&](int32_t&) {
        CheckPointer(pdwCount);
        const char* f = "StGetCount(Channel:[%08d],Source:[%08d],*pdwCount:[%08d]) %s";
        LogPrintf(TheLog(), 3, f, Channel, Source, *pdwCount, "++");
        // The count lands directly in the caller's variable; its old value appears on the entry
        // line.
        TheChannel().Send(0xA01, Channel, Source, pdwCount);
        LogPrintf(TheLog(), 3, f, Channel, Source, *pdwCount, "--");
    });
}

int StSetPosition(int Channel, int Target, double Position) noexcept {
    return RunExport("StSetPosition", [&](int32_t&) {
        const char* f = "StSetPosition(Channel:[%08d],Target:[%08d],Position:[%08f]) %s";
        LogPrintf(TheLog(), 3, f, Channel, Target, Position, "++");
        // Channel is checked as an axis because it picks the UnitDist factor; 2.5 with UnitDist
        // 1000 sends 2500 pulses under the same 0xA00 as StSetCount.
        CheckAxis(Channel);
        const int32_t pulses = ToPulses(Position, TheEnv().UnitDist(Channel));
        TheChannel().Send(0xA00, Channel, Target, pulses);
        LogPrintf(TheLog(), 3, f, Channel, Target, Position, "--");
    });
}

int StGetPosition(int Channel, int Target, double* Position) noexcept {
    return RunExport("StGetPosition", [&](int32_t&) {
        CheckPointer(Position);
        const char* f = "StGetPosition(Channel:[%08d],Target:[%08d],*Position:[%08f]) %s";
        LogPrintf(TheLog(), 3, f, Channel, Target, *Position, "++");
        CheckAxis(Channel);
        const double unitDist = TheEnv().UnitDist(Channel);
        int32_t pulses = 0;
        // The board writes into a local so that only the converted value reaches the caller.
        TheChannel().Send(0xA01, Channel, Target, &pulses);
        *Position = FromPulses(pulses, unitDist);
        LogPrintf(TheLog(), 3, f, Channel, Target, *Position, "--");
    });
}

// Pulses per second over UnitDist (not UnitSpeed): user distance per second.
int StGetSpeed(int Channel, int Source, double* Speed) noexcept {
    return RunExport("StGetSpeed", [&](int32_t&) {
        CheckPointer(Speed);
        const char* f = "StGetSpeed(Channel:[%08d],Source:[%08d],*Speed:[%08f]) %s";
        LogPrintf(TheLog(), 3, f, Channel, Source, *Speed, "++");
        CheckAxis(Channel);
        const double unitDist = TheEnv().UnitDist(Channel);
        int32_t value = 0;
        TheChannel().Send(0xA02, Channel, Source, &value);
        *Speed = FromPulses(value, unitDist);
        LogPrintf(TheLog(), 3, f, Channel, Source, *Speed, "--");
    });
}

int StGetTorque(int Channel, int* Torque) noexcept {
    return RunExport("StGetTorque", [&](int32_t&) {
        CheckPointer(Torque);
        ReadInto("StGetTorque(Channel:[%08d],*Torque:[%08d]) %s", 0xA03, Channel, Torque);
    });
}

int StSxReadMotionState(int Channel, int* MotStates) noexcept {
    return RunExport("StSxReadMotionState", [&](int32_t&) {
        CheckPointer(MotStates);
        ReadInto("StSxReadMotionState(Channel:[%08d],*MotStates:[%08d]) %s", 0xA04, Channel, MotStates);
    });
}

int StIxReadMotionState(int MapIndex, int* MotStates) noexcept {
    return RunExport("StIxReadMotionState", [&](int32_t&) {
        CheckPointer(MotStates);
        ReadInto("StIxReadMotionState(MapIndex:[%08d],*MotStates:[%08d]) %s", 0xA05, MapIndex, MotStates);
    });
}

int StReadMioStatuses(int Channel, int* MioStates) noexcept {
    return RunExport("StReadMioStatuses", [&](int32_t&) {
        CheckPointer(MioStates);
        ReadInto("StReadMioStatuses(Channel:[%08d],*MioStates:[%08d]) %s", 0xA06, Channel, MioStates);
    });
}

int StGetMotionMode(int Channel, int* Mode) noexcept {
    return RunExport("StGetMotionMode", [&](int32_t&) {
        CheckPointer(Mode);
        ReadInto("StGetMotionMode(Channel:[%08d],*Mode:[%08d]) %s", 0xA07, Channel, Mode);
    });
}

int StSxGetLastError(int Axis, int* LastError) noexcept {
    return RunExport("StSxGetLastError", [&](int32_t&) {
        CheckPointer(LastError);
        // Axis is not checked here and goes to the board as given.
        TheChannel().Send(0xA08, Axis, LastError);
    });
}

int StIxGetLastError(int MapIndex, int* LastError) noexcept {
    return RunExport("StIxGetLastError", [&](int32_t&) {
        CheckPointer(LastError);
        // The map counterpart of 0xA08, with MapIndex passed as given.
        TheChannel().Send(0xA09, MapIndex, LastError);
    });
}

} // extern "C"
