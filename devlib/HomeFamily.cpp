// The home search family (Home): configuration, position-clear mode and
// speed pattern of an axis's home search, single and group searches with
// their waits, and the board's home-success flag. These exports return 0 on
// success (no last-error read) and never take the listed form.
//
// A group search pairs its direction flags with the axes of the mask in
// ascending axis order on the board, so callers pass ascending lists.
#include "AxisMask.h"
#include "CompletionWait.h"
#include "DevApiExports.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "QuenRTEXDll.h"
#include "UnitConversion.h"

#include <thread>

using namespace quen;

namespace {

// Sets the sweep width of the group wait and the upper bound of a group's list length; CheckAxis
// allows the same 32 channels.
constexpr int kAxes = 32;

// The single-axis home wait: only a reply of exactly 1 ends it.
void WaitHomeDone(int channel, int isBlocking) {
    WaitUntil(isBlocking, [&] {
        // Zeroed on each poll, so a board call that leaves it unwritten counts as not done.
        int32_t reply = 0;
        TheChannel().Send(0x708, channel, &reply);
        return reply == 1;
    });
}

// The group wait sweeps channels 0..31 and dispatches messages at every
// channel, in the mask or not; any nonzero reply counts as done.
void WaitHomeGroupDone(uint32_t mask, int isBlocking) {
    // A pass reports done only if no channel in the mask replied 0; with mask 0b101, channels 0
    // and 2 are asked, and the wait ends once both reply nonzero in the same pass.
    for (;;) {
        bool done = true;
        for (int channel = 0; channel < kAxes; ++channel) {
            if (isBlocking == 0)
                axHostPumpMessages(1);
            if (!(mask >> channel & 1))
                continue;
            int32_t reply = 0;
            TheChannel().Send(0x708, channel, &reply);
            // A channel that replies 0 keeps the pass open, but the sweep still asks every later
            // channel in the mask.
            if (reply == 0)
                done = false;
        }
        if (done)
            return;
        // The yield comes after a full sweep, not between channels.
        std::this_thread::yield();
    }
}

void CheckGroupLists(int numAxes, const int* axisList, const int* dirList) {
    // Only the count and the two pointers are checked; entry values go to the mask builders as
    // given.
    CheckRange(numAxes, 1, kAxes);
    CheckPointer(axisList);
    CheckPointer(dirList);
}

// One line per entry, then 0x707 with the axis mask and the direction mask
// (bit i for list position i).
uint32_t StartGroupHome(int numAxes, const int* axisList, const int* dirList) {
    for (int i = 0; i < numAxes; ++i)
        LogPrintf(TheLog(), 2, "\tChannel[%08d],Dir[%08d]\n", axisList[i], dirList[i]);
    uint32_t mask = 0;
    AxisListToMask(numAxes, axisList, &mask);
    uint32_t dirMask = 0;
    // For the list {3, 1} with directions {1, 0}, dirMask gets bit 0 for axis 3's flag, while the
    // board pairs bit 0 with axis 1, the lower axis; hence the ascending-order rule above.
    FlagListToMask(numAxes, dirList, &dirMask);
    TheChannel().Send(0x707, numAxes, mask, dirMask);
    // Only the axis mask is returned, because the wait polls by channel and needs no directions.
    return mask;
}

} // namespace

extern "C" {

int HomeSetConfig(int Channel, int HomeMode, int EzCount, int EscDist, double Offset) noexcept {
    return RunExport("HomeSetConfig", [&](int32_t&) {
        const char* f = "HomeSetConfig(Channel:[%08d],HomeMode:[%08d],EzCount:[%08d],EscDist:[%08d],Offset:[%08f]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, HomeMode, EzCount, EscDist, Offset, "++");
        CheckAxis(Channel);
        CheckRange(HomeMode, 0, 4);
        // Offset is scaled with the distance factor; EzCount and EscDist are passed as given, and
        // HomeMode must lie in 0 to 4.
        const int32_t offset = ToPulses(Offset, TheEnv().UnitDist(Channel));
        TheChannel().Send(0x700, Channel, HomeMode, EzCount, EscDist, offset);
        LogPrintf(TheLog(), 2, f, Channel, HomeMode, EzCount, EscDist, Offset, "--");
    });
}

int HomeGetConfig(int Channel, int* HomeMode, int* EzCount, int* EscDist, double* Offset) noexcept {
    return RunExport("HomeGetConfig", [&](int32_t&) {
        // The four pointer checks come before the entry line, which dereferences them, while the
        // channel check follows it, so a bad channel still logs an entry line.
        CheckPointer(HomeMode);
        CheckPointer(EzCount);
        CheckPointer(EscDist);
        CheckPointer(Offset);
        const char* f =
            "HomeGetConfig(Channel:[%08d],*HomeMode:[%08d],*EzCount:[%08d],*EscDist:[%08d],*Offset:[%08f]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, *HomeMode, *EzCount, *EscDist, *Offset, "++");
        CheckAxis(Channel);
        int32_t offset = 0;
        // The offset comes back in pulses through a local and is converted with the channel's
        // distance factor; the three integers are written directly.
        TheChannel().ReadHomeConfig(Channel, HomeMode, EzCount, EscDist, &offset);
        *Offset = FromPulses(offset, TheEnv().UnitDist(Channel));
        LogPrintf(TheLog(), 2, f, Channel, *HomeMode, *EzCount, *EscDist, *Offset, "--");
    });
}

int HomeSetPosClrMode(int Channel, int PosClrMode) noexcept {
    return RunExport("HomeSetPosClrMode", [&](int32_t&) {
        const char* f = "HomeSetPosClrMode(Channel:[%08d],PosClrMode:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, PosClrMode, "++");
        CheckAxis(Channel);
        CheckRange(PosClrMode, 0, 3);
        TheChannel().Send(0x702, Channel, PosClrMode);
        LogPrintf(TheLog(), 2, f, Channel, PosClrMode, "--");
    });
}

int HomeGetPosClrMode(int Channel, int* PosClrMode) noexcept {
    return RunExport("HomeGetPosClrMode", [&](int32_t&) {
        CheckPointer(PosClrMode);
        const char* f = "HomeGetPosClrMode(Channel:[%08d],*PosClrMode:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, *PosClrMode, "++");
        CheckAxis(Channel);
        // As in the getter above, the channel is checked after the entry line, and
        // ReadHomePosClrMode fills the caller's variable directly.
        TheChannel().ReadHomePosClrMode(Channel, PosClrMode);
        LogPrintf(TheLog(), 2, f, Channel, *PosClrMode, "--");
    });
}

// The speeds are converted first and checked as the board will see them.
int HomeSetSpeedPattern(int Channel, int SpeedMode, double Vel, double Accel, double Decel, double RevVel) noexcept {
    return RunExport("HomeSetSpeedPattern", [&](int32_t&) {
        const char* f = "HomeSetSpeedPattern(Channel:[%08d],SpeedMode:[%08d],Vel:[%08f],Accel:[%08f],Decel:[%08f],"
                        "RevVel:[%08f]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, SpeedMode, Vel, Accel, Decel, RevVel, "++");
        CheckAxis(Channel);
        CheckRange(SpeedMode, 0, 2);
        const double unitSpeed = TheEnv().UnitSpeed(Channel);
        // All four speeds use the speed factor; Vel must convert to at least 1 while the other
        // three may be 0, so Vel 0 raises 87 and RevVel 0 is accepted.
        const int32_t vel = ToPulses(Vel, unitSpeed);
        const int32_t accel = ToPulses(Accel, unitSpeed);
        const int32_t decel = ToPulses(Decel, unitSpeed);
        const int32_t revVel = ToPulses(RevVel, unitSpeed);
        if (vel <= 0 || accel < 0 || decel < 0 || revVel < 0)
            Raise(kErrorInvalidParameter);
        TheChannel().Send(0x704, Channel, SpeedMode, vel, accel, decel, revVel);
        LogPrintf(TheLog(), 2, f, Channel, SpeedMode, Vel, Accel, Decel, RevVel, "--");
    });
}

int HomeGetSpeedPattern(int Channel, int* SpeedMode, double* Vel, double* Accel, double* Decel,
                        double* RevVel) noexcept {
    return RunExport("HomeGetSpeedPattern", [&](int32_t&) {
        CheckPointer(SpeedMode);
        CheckPointer(Vel);
        CheckPointer(Accel);
        CheckPointer(Decel);
        CheckPointer(RevVel);
        const char* f = "HomeGetSpeedPattern(Channel:[%08d],*SpeedMode:[%08d],*Vel:[%08f],*Accel:[%08f],*Decel:[%08f],"
                        "*RevVel:[%08f]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, *SpeedMode, *Vel, *Accel, *Decel, *RevVel, "++");
        CheckAxis(Channel);
        int32_t words[4] = {};
        // The word order is Vel, Accel, Decel, RevVel, matching the send in HomeSetSpeedPattern;
        // the mode is written straight into SpeedMode.
        TheChannel().ReadHomeSpeedPattern(Channel, SpeedMode, &words[0], &words[1], &words[2], &words[3]);
        const double unitSpeed = TheEnv().UnitSpeed(Channel);
        *Vel = FromPulses(words[0], unitSpeed);
        *Accel = FromPulses(words[1], unitSpeed);
        *Decel = FromPulses(words[2], unitSpeed);
        *RevVel = FromPulses(words[3], unitSpeed);
        LogPrintf(TheLog(), 2, f, Channel, *SpeedMode, *Vel, *Accel, *Decel, *RevVel, "--");
    });
}

// The wait always runs; IsBlocking only decides whether messages are
// dispatched while it does.
int HomeMove(int Channel, int Direction, int IsBlocking) noexcept {
    return RunExport("HomeMove", [&](int32_t&) {
        const char* f = "HomeMove(Channel:[%08d],Direction:[%08d],IsBlocking:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, Direction, IsBlocking, "++");
        CheckAxis(Channel);
        CheckFlag(Direction);
        CheckFlag(IsBlocking);
        // The search is started before the wait, which polls 0x708 on the same channel until it
        // answers 1 and has no time limit.
        TheChannel().Send(0x706, Channel, Direction);
        WaitHomeDone(Channel, IsBlocking);
        LogPrintf(TheLog(), 2, f, Channel, Direction, IsBlocking, "--");
    });
}

int HomeMoveStart(int Channel, int Direction) noexcept {
    return RunExport("HomeMoveStart", [&](int32_t&) {
        const char* f = "HomeMoveStart(Channel:[%08d],Direction:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, Direction, "++");
        CheckAxis(Channel);
        CheckFlag(Direction);
        // Returns once the start is sent; HomeWaitDone or HomeIsBusy follow the search afterwards.
        TheChannel().Send(0x706, Channel, Direction);
        LogPrintf(TheLog(), 2, f, Channel, Direction, "--");
    });
}

int HomeMoveAll(int NumAxes, const int* AxisList, const int* DirList, int IsBlocking) noexcept {
    return RunExport("HomeMoveAll", [&](int32_t&) {
        const char* f = "HomeMoveAll(NumAxes:[%08d],IsBlocking:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, NumAxes, IsBlocking, "++");
        CheckGroupLists(NumAxes, AxisList, DirList);
        // IsBlocking is limited to 0 or 1 here, while WaitUntil itself treats any nonzero value as
        // blocking.
        CheckFlag(IsBlocking);
        const uint32_t mask = StartGroupHome(NumAxes, AxisList, DirList);
        // The group wait counts any nonzero reply as done, unlike the single wait, which needs
        // exactly 1.
        WaitHomeGroupDone(mask, IsBlocking);
        LogPrintf(TheLog(), 2, f, NumAxes, IsBlocking, "--");
    });
}

int HomeMoveAllStart(int NumAxes, const int* AxisList, const int* DirList) noexcept {
    return RunExport("HomeMoveAllStart", [&](int32_t&) {
        const char* f = "HomeMoveAllStart(NumAxes:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, NumAxes, "++");
        CheckGroupLists(NumAxes, AxisList, DirList);
        // The mask is dropped, so progress is followed per channel with HomeIsBusy or
        // HomeWaitDone.
        StartGroupHome(NumAxes, AxisList, DirList);
        LogPrintf(TheLog(), 2, f, NumAxes, "--");
    });
}

int HomeIsBusy(int Channel, int* IsBusy) noexcept {
    return RunExport("HomeIsBusy", [&](int32_t&) {
        CheckPointer(IsBusy);
        const char* f = "HomeIsBusy(Channel:[%08d],*IsBusy:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, *IsBusy, "++");
        CheckAxis(Channel);
        // The raw reply of 0x708, the word both waits poll, goes straight into IsBusy; the single
        // wait treats 1 as finished.
        TheChannel().Send(0x708, Channel, IsBusy);
        LogPrintf(TheLog(), 2, f, Channel, *IsBusy, "--");
    });
}

int HomeWaitDone(int Channel, int IsBlocking) noexcept {
    return RunExport("HomeWaitDone", [&](int32_t&) {
        const char* f = "HomeWaitDone(Channel:[%08d],IsBlocking:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, IsBlocking, "++");
        CheckAxis(Channel);
        CheckFlag(IsBlocking);
        // Also usable after HomeMoveAllStart, one channel at a time, though it needs exactly 1
        // where the group wait accepts any nonzero reply.
        WaitHomeDone(Channel, IsBlocking);
        LogPrintf(TheLog(), 2, f, Channel, IsBlocking, "--");
    });
}

int HomeSetSuccess(int Channel, int IsSuccess) noexcept {
    return RunExport("HomeSetSuccess", [&](int32_t&) {
        const char* f = "HomeSetSuccess(Channel:[%08d],IsSuccess:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, IsSuccess, "++");
        CheckAxis(Channel);
        CheckFlag(IsSuccess);
        // IsSuccess is limited to 0 or 1 and sent with 0x709; HomeGetSuccess reads the flag back
        // through ReadHomeSuccess.
        TheChannel().Send(0x709, Channel, IsSuccess);
        LogPrintf(TheLog(), 2, f, Channel, IsSuccess, "--");
    });
}

int HomeGetSuccess(int Channel, int* IsSuccess) noexcept {
    return RunExport("HomeGetSuccess", [&](int32_t&) {
        CheckPointer(IsSuccess);
        const char* f = "HomeGetSuccess(Channel:[%08d],*IsSuccess:[%08d]) %s\n";
        LogPrintf(TheLog(), 2, f, Channel, *IsSuccess, "++");
        CheckAxis(Channel);
        // ReadHomeSuccess writes directly into the caller's variable; because the channel check
        // follows the entry line, a bad channel still logs it.
        TheChannel().ReadHomeSuccess(Channel, IsSuccess);
        LogPrintf(TheLog(), 2, f, Channel, *IsSuccess, "--");
    });
}

} // extern "C"
