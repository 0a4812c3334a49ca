// The configuration family (Cfg): machine-I/O properties, unit factors, speed
// pattern and soft limits of one axis. The factors and the in-position check
// live in the library only; everything else is kept by the board.
#include "DevApiExports.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "ListedCommand.h"
#include "QuenRTEXDll.h"
#include "UnitConversion.h"

#include <cmath>

using namespace quen;

namespace {

// A factor that is not finite would turn every later conversion and
// read-back of the axis into NaN or infinity.
void CheckFactor(double factor) {
    // Only NaN and the infinities are refused here; zero and negative factors pass this check.
    if (!std::isfinite(factor))
        Raise(kErrorInvalidParameter);
}

// The pointer fields of the log lines show the low 32 bits of the address.
int AddressWord(const void* p) { return static_cast<int>(Low32(p)); }

// The entry line and the plain exit line of CfgSetSpeedPattern share this text; the listed path
// writes its own exit text instead.
constexpr const char* kSpeedPatternLine =
    "CfgSetSpeedPattern(Axis:[%08d],SpeedMode:[%08d],Work:[%08f],Acc:[%08f],Dec:[%08f],Ini:[%08f],End:[%08f]) %s\n";

} // namespace

extern "C" {

int CfgSetMioProperty(int Axis, int PropId, int PropVal) noexcept {
    // The result is whatever ReadLastErrorInto reports for the axis after the call; a raised check
    // ends the body before that read, and the frame returns the negated code instead.
    return RunExport("CfgSetMioProperty", [&](int32_t& result) {
        const char* f = "CfgSetMioProperty(Axis:[%08d],PropId:[%08d],PropVal:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Axis, PropId, PropVal, "++");
        CheckAxis(Axis);
        // Ids run from 0 to kInPositionProperty inclusive; anything else raises 87 before the
        // board is touched.
        CheckRange(PropId, 0, CQuenRTEXEnvMgr::kInPositionProperty);
        TheEnv().SetMioProperty(TheChannel(), Axis, PropId, PropVal);
        LogPrintf(TheLog(), 2, f, Axis, PropId, PropVal, "--");
        ReadLastErrorInto(Axis, &result);
    });
}

int CfgGetMioProperty(int Axis, int PropId, int* PropVal) noexcept {
    return RunExport("CfgGetMioProperty", [&](int32_t& result) {
        const char* f = "CfgGetMioProperty(Axis:[%08d],PropId:[%08d],PropVal:[%08x]) %s\n";
        // The entry and exit lines print the low 32 bits of the output pointer, not the value
        // read.
        LogPrintf(TheLog(), 2, f, Axis, PropId, Low32(PropVal), "++");
        CheckAxis(Axis);
        CheckRange(PropId, 0, CQuenRTEXEnvMgr::kInPositionProperty);
        CheckPointer(PropVal);
        TheEnv().GetMioProperty(TheChannel(), Axis, PropId, PropVal);
        LogPrintf(TheLog(), 2, f, Axis, PropId, Low32(PropVal), "--");
        ReadLastErrorInto(Axis, &result);
    });
}

int CfgSetUnitDist(int Axis, double UnitDist) noexcept {
    // The factor is kept in the library only, so no board command is sent and no last error is
    // read; success leaves the result at 0.
    return RunExport("CfgSetUnitDist", [&](int32_t&) {
        const char* f = "CfgSetUnitDist(Axis:[%08d],UnitDist:[%08f]) %s\n";
        LogPrintf(TheLog(), 2, f, Axis, UnitDist, "++");
        CheckAxis(Axis);
        CheckFactor(UnitDist);
        TheEnv().SetUnitDist(Axis, UnitDist);
        LogPrintf(TheLog(), 2, f, Axis, UnitDist, "--");
    });
}

int CfgGetUnitDist(int Axis, double* UnitDist) noexcept {
    return RunExport("CfgGetUnitDist", [&](int32_t&) {
        // The checks come before the entry line because that line dereferences UnitDist; the entry
        // value shown is whatever the caller left there.
        CheckAxis(Axis);
        CheckPointer(UnitDist);
        const char* f = "CfgGetUnitDist(Axis:[%08d],UnitDist:[%08f]) %s\n";
        // This getter logs at level 3, while CfgGetUnitSpeed logs at level 2.
        LogPrintf(TheLog(), 3, f, Axis, *UnitDist, "++");
        TheEnv().GetUnitDist(Axis, UnitDist);
        LogPrintf(TheLog(), 3, f, Axis, *UnitDist, "--");
    });
}

int CfgSetUnitSpeed(int Axis, double UnitSpeed) noexcept {
    return RunExport("CfgSetUnitSpeed", [&](int32_t&) {
        // Unlike CfgSetUnitDist, the checks here run before the entry line, so a rejected call
        // writes no log line.
        CheckAxis(Axis);
        CheckFactor(UnitSpeed);
        const char* f = "CfgSetUnitSpeed(Axis:[%08d],UnitSpeed:[%08f]) %s\n";
        LogPrintf(TheLog(), 2, f, Axis, UnitSpeed, "++");
        TheEnv().SetUnitSpeed(Axis, UnitSpeed);
        LogPrintf(TheLog(), 2, f, Axis, UnitSpeed, "--");
    });
}

int CfgGetUnitSpeed(int Axis, double* UnitSpeed) noexcept {
    return RunExport("CfgGetUnitSpeed", [&](int32_t&) {
        CheckAxis(Axis);
        CheckPointer(UnitSpeed);
        const char* f = "CfgGetUnitSpeed(Axis:[%08d],UnitSpeed:[%08f]) %s\n";
        LogPrintf(TheLog(), 2, f, Axis, *UnitSpeed, "++");
        TheEnv().GetUnitSpeed(Axis, UnitSpeed);
        LogPrintf(TheLog(), 2, f, Axis, *UnitSpeed, "--");
    });
}

int CfgSetSpeedPattern(int Axis, int SpeedMode, double Work, double Acc, double Dec, double Ini,
                       double End) noexcept {
    return RunExport("CfgSetSpeedPattern", [&](int32_t& result) {
        LogPrintf(TheLog(), 2, kSpeedPatternLine, Axis, SpeedMode, Work, Acc, Dec, Ini, End, "++");
        CheckAxis(Axis);
        CheckRange(SpeedMode, 0, 2);
        // All five values, accelerations included, are scaled with the axis's single speed factor.
        const double factor = TheEnv().UnitSpeed(Axis);
        int32_t board[5];
        const double user[5] = {Work, Acc, Dec, Ini, End};
        for (int i = 0; i < 5; ++i)
            board[i] = ToPulses(user[i], factor);
        // Every converted value is checked before anything is queued or sent, so one negative
        // entry rejects the whole pattern with 87, and neither path below runs.
        for (int32_t v : board)
            if (v < 0)
                Raise(kErrorInvalidParameter);
        // When QueueIfListed reports true, it has taken the seven words under 0x302 and no direct
        // send happens; when it reports false, the same words are sent at once. Both paths end
        // with the last-error read.
        if (QueueIfListed(Axis, 0x302, {Axis, SpeedMode, board[0], board[1], board[2], board[3], board[4]})) {
            // A queued pattern: its own exit line in place of the plain one.
            LogPrintf(TheLog(), 2, "[Listed Motion] CfgSetSpeedPattern(Axis:[%08d],SpeedMode:[%08d],Work:[%08f],"
                                   "Acc:[%08f],Dec:[%08f],Ini:[%08f],End:[%08f]) --\n",
                      Axis, SpeedMode, Work, Acc, Dec, Ini, End);
        } else {
            TheChannel().Send(0x302, Axis, SpeedMode, board[0], board[1], board[2], board[3], board[4]);
            LogPrintf(TheLog(), 2, kSpeedPatternLine, Axis, SpeedMode, Work, Acc, Dec, Ini, End, "--");
        }
        ReadLastErrorInto(Axis, &result);
    });
}

int CfgGetSpeedPattern(int Axis, int* SpeedMode, double* Work, double* Acc, double* Dec, double* Ini,
                       double* End) noexcept {
    return RunExport("CfgGetSpeedPattern", [&](int32_t& result) {
        CheckAxis(Axis);
        double* const speeds[5] = {Work, Acc, Dec, Ini, End};
        static constexpr const char* kSpeedLines[5] = {
            "\tCfgGetSpeedPattern(Work:[%f] %s\n", "\tCfgGetSpeedPattern(Acc:[%f] %s\n",
            "\tCfgGetSpeedPattern(Dec:[%f] %s\n", "\tCfgGetSpeedPattern(Ini:[%f] %s\n",
            "\tCfgGetSpeedPattern(End:[%f] %s\n"};
        const char* modeLine = "\tCfgGetSpeedPattern(SpeedMode:[%08d] %s\n";
        // Null outputs are allowed: each line and store below skips them.
        auto lines = [&](const char* mark) {
            if (SpeedMode)
                LogPrintf(TheLog(), 2, modeLine, *SpeedMode, mark);
            for (int i = 0; i < 5; ++i)
                if (speeds[i])
                    LogPrintf(TheLog(), 2, kSpeedLines[i], *speeds[i], mark);
        };
        LogPrintf(TheLog(), 2, "CfgGetSpeedPattern(Axis:[%08d] ++\n", Axis);
        // The entry pass prints the caller's own values, since nothing has been read yet.
        lines("++");
        // Word 0 is the speed mode, and words 1 to 5 are the five speeds in the order of the
        // speeds array; all six go to the board even when outputs are null.
        int32_t board[6] = {};
        TheChannel().Send(0x303, Axis, &board[0], &board[1], &board[2], &board[3], &board[4], &board[5]);
        // The speeds are read back with the same speed factor the setter scales with, so changing
        // the factor between the two calls changes the values returned.
        const double factor = TheEnv().UnitSpeed(Axis);
        if (SpeedMode)
            *SpeedMode = board[0];
        for (int i = 0; i < 5; ++i)
            if (speeds[i])
                *speeds[i] = FromPulses(board[i + 1], factor);
        lines("--");
        LogPrintf(TheLog(), 2, "CfgGetSpeedPattern(Axis:[%08d] --\n", Axis);
        ReadLastErrorInto(Axis, &result);
    });
}

int CfgSetSoftLimit(int Axis, int IsEnable, double LimitN, double LimitP) noexcept {
    return RunExport("CfgSetSoftLimit", [&](int32_t& result) {
        CheckAxis(Axis);
        CheckFlag(IsEnable);
        // Both limits use the distance factor, and the order check is made on the converted pulse
        // values; equal limits pass.
        const double factor = TheEnv().UnitDist(Axis);
        const int32_t negative = ToPulses(LimitN, factor);
        const int32_t positive = ToPulses(LimitP, factor);
        // For example, a LimitN that converts above LimitP raises 87 before any log line or send.
        if (positive < negative)
            Raise(kErrorInvalidParameter);
        const char* f = "CfgSetSoftLimit(Axis:[%08d],IsEnable:[%08d],LimitN:[%08f],LimitP:[%08f]) %s\n";
        LogPrintf(TheLog(), 2, f, Axis, IsEnable, LimitN, LimitP, "++");
        TheChannel().Send(0x304, Axis, IsEnable, negative, positive);
        LogPrintf(TheLog(), 2, f, Axis, IsEnable, LimitN, LimitP, "--");
        ReadLastErrorInto(Axis, &result);
    });
}

int CfgGetSoftLimit(int Axis, int* IsEnable, double* LimitN, double* LimitP) noexcept {
    return RunExport("CfgGetSoftLimit", [&](int32_t& result) {
        CheckAxis(Axis);
        CheckPointer(IsEnable);
        CheckPointer(LimitN);
        CheckPointer(LimitP);
        const char* f = "CfgGetSoftLimit(Axis:[%08d],IsEnable:[%08d],LimitN:[%08f],LimitP:[%08f]) %s\n";
        // The IsEnable field shows the low 32 bits of the pointer, while the limit fields show the
        // caller's current values.
        LogPrintf(TheLog(), 2, f, Axis, AddressWord(IsEnable), *LimitN, *LimitP, "++");
        int32_t negative = 0;
        int32_t positive = 0;
#if defined(QUEN_BUILD_MLINK3)
        // This build reads the flag into a local and copies it out, so IsEnable is written only
        // after the whole read returns.
        int32_t enable = 0;
        TheChannel().ReadSoftLimit(Axis, &enable, &negative, &positive);
        *IsEnable = enable;
#else
        // The board writes the flag straight into the caller's variable.
        TheChannel().Send(0x305, Axis, IsEnable, &negative, &positive);
#endif
        // Both limits come back through the distance factor that CfgSetSoftLimit scaled them with.
        const double factor = TheEnv().UnitDist(Axis);
        *LimitN = FromPulses(negative, factor);
        *LimitP = FromPulses(positive, factor);
        LogPrintf(TheLog(), 2, f, Axis, AddressWord(IsEnable), *LimitN, *LimitP, "--");
        ReadLastErrorInto(Axis, &result);
    });
}

} // extern "C"
