// The advanced and firmware family (AdvFw): one board command each, no log
// line, no state; the caller owns the image and the order of the steps.
#include "DevApiExports.h"
#include "ExportChecks.h"
#include "ExportFrame.h"
#include "QuenRTEXDll.h"

using namespace quen;

extern "C" {

int AdvFwGetSystemState(int* SystemState) noexcept {
    return RunExport("AdvFwGetSystemState", [&](int32_t&) {
        CheckPointer(SystemState);
        TheChannel().ReadFwSystemState(SystemState);
    });
}

int AdvFwDnFrame(int FrameArg, const unsigned char* Frame, int Length) noexcept {
    return RunExport("AdvFwDnFrame", [&](int32_t&) {
        CheckPointer(Frame);
        if (Length <= 0)
            Raise(kErrorInvalidParameter);
        // The board reads the bytes through the pointer before the request completes.
        TheChannel().Send(0xE02, FrameArg, Frame, Length);
    });
}

int AdvFwSystemReset(int ResetArg) noexcept {
    return RunExport("AdvFwSystemReset", [&](int32_t&) { TheChannel().Send(0xE03, ResetArg); });
}

int AdvFwSetFwuBit(int FwuBitIdx, int FwuBitVal) noexcept {
    return RunExport("AdvFwSetFwuBit", [&](int32_t&) {
        CheckFlag(FwuBitIdx);
        CheckFlag(FwuBitVal);
        TheChannel().Send(0xE04, FwuBitIdx, FwuBitVal);
    });
}

int AdvFwGetFwuBit(int FwuBitIdx, int* FwuBitVal) noexcept {
    return RunExport("AdvFwGetFwuBit", [&](int32_t&) {
        CheckFlag(FwuBitIdx);
        CheckPointer(FwuBitVal);
        TheChannel().Send(0xE05, FwuBitIdx, FwuBitVal);
    });
}

int AdvFwSetBootFlag(int BootFlag) noexcept {
    return RunExport("AdvFwSetBootFlag", [&](int32_t&) {
        CheckFlag(BootFlag);
        TheChannel().Send(0xE06, BootFlag);
    });
}

int AdvFwGetBootFlag(int* BootFlag) noexcept {
    return RunExport("AdvFwGetBootFlag", [&](int32_t&) {
        CheckPointer(BootFlag);
        TheChannel().Send(0xE07, BootFlag);
    });
}

int AdvFwUpdateMode(int UpdateMode) noexcept {
    return RunExport("AdvFwUpdateMode", [&](int32_t&) {
        CheckFlag(UpdateMode);
        TheChannel().Send(0xE08, UpdateMode);
    });
}

} // extern "C"
