// The device API of the network controller boards: one row per exported
// function, in binding order. The device library generates its exports and
// version script from these rows; the motion library generates its x and c
// families, their dispatch methods, slot casts and word-count checks.
//
// Row: X(Result, Name, (typed parameters), (argument names))
//
// Every device API function returns a 32-bit int. (The motion library's x/c
// members of GnUnloadDevice, GetResources and WriteMemPortDW drop that result;
// that is the motion library's business, not the device API's.)
//
// Board-defined words with no meaning the library knows of (resources, memory
// port, placeholders that read nothing) are named Word0, Word1, ...
#pragma once

// General: device load, log, memory ports, servo, alarm, simulation,
// emergency, reset. GnSetEmergencyAll sits between GnGetEmergency and
// GnGetEmergencyAll, as the binding table has it.
#define DEVAPI_GN(X) \
  X(int, GnLoadDevice, (int IsResetDevice, int* NumServos), (IsResetDevice, NumServos)) \
  X(int, GnUnloadDevice, (), ()) \
  X(int, GnSetLogMode, (int LogMode), (LogMode)) \
  X(int, GnGetLogMode, (int* LogMode), (LogMode)) \
  X(int, GnSetLogLevel, (int LogLevel), (LogLevel)) \
  X(int, GnGetLogLevel, (int* LogLevel), (LogLevel)) \
  X(int, GetResources, (unsigned int Word0, unsigned int Word1, unsigned int Word2, unsigned int Word3, unsigned int Word4), (Word0, Word1, Word2, Word3, Word4)) \
  X(int, WriteMemPortDW, (unsigned int Word0, unsigned int Word1, unsigned int Word2), (Word0, Word1, Word2)) \
  X(int, ReadMemPortDW, (unsigned int Word0, unsigned int Word1, unsigned int* Value), (Word0, Word1, Value)) \
  X(int, GnSetCommStates, (int Axis, int cmStsId, int CommStsVal), (Axis, cmStsId, CommStsVal)) \
  X(int, GnGetCommStates, (int Axis, int cmStsId, int* CommStsVal), (Axis, cmStsId, CommStsVal)) \
  X(int, GnSetServoOn, (int Axis, int dwIsOn), (Axis, dwIsOn)) \
  X(int, GnGetServoOn, (int Axis, int* dwIsOn), (Axis, dwIsOn)) \
  X(int, GnSetAlarmRes, (int Axis, int dwIsOn), (Axis, dwIsOn)) \
  X(int, GnGetAlarmRes, (int Axis, int* dwIsOn), (Axis, dwIsOn)) \
  X(int, GnSetSimulMode, (int Axis, int SimulMode), (Axis, SimulMode)) \
  X(int, GnGetSimulMode, (int Axis, int* SimulMode), (Axis, SimulMode)) \
  X(int, GnSetEmergency, (int Axis, int IsDecStop, int IsEnable), (Axis, IsDecStop, IsEnable)) \
  X(int, GnGetEmergency, (int Axis, int* IsDecStopped, int* IsEnabled), (Axis, IsDecStopped, IsEnabled)) \
  X(int, GnSetEmergencyAll, (int IsDecStop, int IsEnable), (IsDecStop, IsEnable)) \
  X(int, GnGetEmergencyAll, (int* IsDecStopped, int* IsEnabled), (IsDecStopped, IsEnabled)) \
  X(int, GnResetDevice, (int ResetMask), (ResetMask))

// Configuration.
#define DEVAPI_CFG(X) \
  X(int, CfgSetMioProperty, (int Axis, int PropId, int PropVal), (Axis, PropId, PropVal)) \
  X(int, CfgGetMioProperty, (int Axis, int PropId, int* PropVal), (Axis, PropId, PropVal)) \
  X(int, CfgSetUnitDist, (int Axis, double UnitDist), (Axis, UnitDist)) \
  X(int, CfgGetUnitDist, (int Axis, double* UnitDist), (Axis, UnitDist)) \
  X(int, CfgSetUnitSpeed, (int Axis, double UnitSpeed), (Axis, UnitSpeed)) \
  X(int, CfgGetUnitSpeed, (int Axis, double* UnitSpeed), (Axis, UnitSpeed)) \
  X(int, CfgSetSpeedPattern, (int Axis, int SpeedMode, double Work, double Acc, double Dec, double Ini, double End), (Axis, SpeedMode, Work, Acc, Dec, Ini, End)) \
  X(int, CfgGetSpeedPattern, (int Axis, int* SpeedMode, double* Work, double* Acc, double* Dec, double* Ini, double* End), (Axis, SpeedMode, Work, Acc, Dec, Ini, End)) \
  X(int, CfgSetSoftLimit, (int Axis, int IsEnable, double LimitN, double LimitP), (Axis, IsEnable, LimitN, LimitP)) \
  X(int, CfgGetSoftLimit, (int Axis, int* IsEnable, double* LimitN, double* LimitP), (Axis, IsEnable, LimitN, LimitP))

// Single axis.
#define DEVAPI_SX(X) \
  X(int, SxMove, (int Axis, double Distance, int IsBlocking), (Axis, Distance, IsBlocking)) \
  X(int, SxMoveStart, (int Axis, double Distance), (Axis, Distance)) \
  X(int, SxMoveTo, (int Axis, double Position, int IsBlocking), (Axis, Position, IsBlocking)) \
  X(int, SxMoveToStart, (int Axis, double Position), (Axis, Position)) \
  X(int, SxVMoveStart, (int Axis, int Direction), (Axis, Direction)) \
  X(int, SxStop, (int Axis), (Axis)) \
  X(int, SxStopEmg, (int Axis), (Axis)) \
  X(int, SxIsDone, (int Axis, int* pdwIsDone), (Axis, pdwIsDone)) \
  X(int, SxWaitDone, (int Axis, int IsBlocking), (Axis, IsBlocking)) \
  X(int, SxSetCorrection, (int Axis, int CorrMode, double CorrAmount, double CorrVel, int CntrMask), (Axis, CorrMode, CorrAmount, CorrVel, CntrMask)) \
  X(int, SxGetCorrection, (int Axis, int* CorrMode, double* CorrAmount, double* CorrVel, int* CntrMask), (Axis, CorrMode, CorrAmount, CorrVel, CntrMask))

// Multiple axes: AxisList and the value lists hold NumAxes entries.
#define DEVAPI_MX(X) \
  X(int, MxMove, (int NumAxes, const int* AxisList, const double* DistList, int IsBlocking), (NumAxes, AxisList, DistList, IsBlocking)) \
  X(int, MxMoveStart, (int NumAxes, const int* AxisList, const double* DistList), (NumAxes, AxisList, DistList)) \
  X(int, MxMoveTo, (int NumAxes, const int* AxisList, const double* PosList, int IsBlocking), (NumAxes, AxisList, PosList, IsBlocking)) \
  X(int, MxMoveToStart, (int NumAxes, const int* AxisList, const double* PosList), (NumAxes, AxisList, PosList)) \
  X(int, MxVMoveStart, (int NumAxes, const int* AxisList, const int* DirList), (NumAxes, AxisList, DirList)) \
  X(int, MxStop, (int NumAxes, const int* AxisList), (NumAxes, AxisList)) \
  X(int, MxStopEmg, (int NumAxes, const int* AxisList), (NumAxes, AxisList)) \
  X(int, MxIsDone, (int NumAxes, const int* AxisList, int* IsDone), (NumAxes, AxisList, IsDone)) \
  X(int, MxWaitDone, (int NumAxes, const int* AxisList, int IsBlocking), (NumAxes, AxisList, IsBlocking))

// Home search.
#define DEVAPI_HOME(X) \
  X(int, HomeSetConfig, (int Channel, int HomeMode, int EzCount, int EscDist, double Offset), (Channel, HomeMode, EzCount, EscDist, Offset)) \
  X(int, HomeGetConfig, (int Channel, int* HomeMode, int* EzCount, int* EscDist, double* Offset), (Channel, HomeMode, EzCount, EscDist, Offset)) \
  X(int, HomeSetPosClrMode, (int Channel, int PosClrMode), (Channel, PosClrMode)) \
  X(int, HomeGetPosClrMode, (int Channel, int* PosClrMode), (Channel, PosClrMode)) \
  X(int, HomeSetSpeedPattern, (int Channel, int SpeedMode, double Vel, double Accel, double Decel, double RevVel), (Channel, SpeedMode, Vel, Accel, Decel, RevVel)) \
  X(int, HomeGetSpeedPattern, (int Channel, int* SpeedMode, double* Vel, double* Accel, double* Decel, double* RevVel), (Channel, SpeedMode, Vel, Accel, Decel, RevVel)) \
  X(int, HomeMove, (int Channel, int Direction, int IsBlocking), (Channel, Direction, IsBlocking)) \
  X(int, HomeMoveStart, (int Channel, int Direction), (Channel, Direction)) \
  X(int, HomeMoveAll, (int NumAxes, const int* AxisList, const int* DirList, int IsBlocking), (NumAxes, AxisList, DirList, IsBlocking)) \
  X(int, HomeMoveAllStart, (int NumAxes, const int* AxisList, const int* DirList), (NumAxes, AxisList, DirList)) \
  X(int, HomeIsBusy, (int Channel, int* IsBusy), (Channel, IsBusy)) \
  X(int, HomeWaitDone, (int Channel, int IsBlocking), (Channel, IsBlocking)) \
  X(int, HomeSetSuccess, (int Channel, int IsSuccess), (Channel, IsSuccess)) \
  X(int, HomeGetSuccess, (int Channel, int* IsSuccess), (Channel, IsSuccess))

// Override.
#define DEVAPI_OVERRIDE(X) \
  X(int, OverrideSpeedSet, (int Channel), (Channel)) \
  X(int, OverrideMove, (int Channel, double NewDistance, int* IsIgnored), (Channel, NewDistance, IsIgnored)) \
  X(int, OverrideMoveTo, (int Channel, double NewPosition, int* IsIgnored), (Channel, NewPosition, IsIgnored))

// Interpolation: DistList and PosList hold one entry per axis of the map.
// IxArc3P and IxArc3PStart are placeholders that read none of their words.
#define DEVAPI_IX(X) \
  X(int, IxMapAxes, (int MapIndex, int MapMask, int IxMode), (MapIndex, MapMask, IxMode)) \
  X(int, IxUnMapAxes, (int MapIndex), (MapIndex)) \
  X(int, IxSetSpeedPattern, (int MapIndex, int IsVectorSpeed, int SpeedMode, double IniRatio, double EndRatio, double VelRatio, double AccRatio, double DecRatio), (MapIndex, IsVectorSpeed, SpeedMode, IniRatio, EndRatio, VelRatio, AccRatio, DecRatio)) \
  X(int, IxGetSpeedPattern, (int MapIndex, int* IsVectorSpeed, int* SpeedMode, double* IniRatio, double* EndRatio, double* VelRatio, double* AccRatio, double* DecRatio), (MapIndex, IsVectorSpeed, SpeedMode, IniRatio, EndRatio, VelRatio, AccRatio, DecRatio)) \
  X(int, IxLine, (int MapIndex, const double* DistList, int IsBlocking), (MapIndex, DistList, IsBlocking)) \
  X(int, IxLineStart, (int MapIndex, const double* DistList), (MapIndex, DistList)) \
  X(int, IxLineTo, (int MapIndex, const double* PosList, int IsBlocking), (MapIndex, PosList, IsBlocking)) \
  X(int, IxLineToStart, (int MapIndex, const double* PosList), (MapIndex, PosList)) \
  X(int, IxArcA, (int MapIndex, double XCentOffset, double YCentOffset, double EndAngle, int IsBlocking), (MapIndex, XCentOffset, YCentOffset, EndAngle, IsBlocking)) \
  X(int, IxArcAStart, (int MapIndex, double XCentOffset, double YCentOffset, double EndAngle), (MapIndex, XCentOffset, YCentOffset, EndAngle)) \
  X(int, IxArcATo, (int MapIndex, double XCent, double YCent, double EndAngle, int IsBlocking), (MapIndex, XCent, YCent, EndAngle, IsBlocking)) \
  X(int, IxArcAToStart, (int MapIndex, double XCent, double YCent, double EndAngle), (MapIndex, XCent, YCent, EndAngle)) \
  X(int, IxArcP, (int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction, int IsBlocking), (MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction, IsBlocking)) \
  X(int, IxArcPStart, (int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction), (MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction)) \
  X(int, IxArcPTo, (int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction, int IsBlocking), (MapIndex, XCent, YCent, XEndPos, YEndPos, Direction, IsBlocking)) \
  X(int, IxArcPToStart, (int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction), (MapIndex, XCent, YCent, XEndPos, YEndPos, Direction)) \
  X(int, IxArc3P, (int Word0, int Word1, int Word2, int Word3, int Word4, int Word5), (Word0, Word1, Word2, Word3, Word4, Word5)) \
  X(int, IxArc3PStart, (int Word0, int Word1, int Word2, int Word3, int Word4), (Word0, Word1, Word2, Word3, Word4)) \
  X(int, IxIsDone, (int MapIndex, int* IsDone), (MapIndex, IsDone)) \
  X(int, IxWaitDone, (int MapIndex, int IsBlocking), (MapIndex, IsBlocking)) \
  X(int, IxStop, (int MapIndex, int IsWaitComplete, int IsBlocking), (MapIndex, IsWaitComplete, IsBlocking)) \
  X(int, IxStopEmg, (int MapIndex), (MapIndex)) \
  X(int, IxGetMapIndex, (int Axis, int* MapIndex), (Axis, MapIndex))

// List motion. LmxSetSeqMode and LmxGetSeqMode are placeholders that read
// none of their words.
#define DEVAPI_LMX(X) \
  X(int, LmxStart, (int LmIdx, int LmStartMode, int AxisMask), (LmIdx, LmStartMode, AxisMask)) \
  X(int, LmxSuspend, (int LmIdx, int SuspendMode), (LmIdx, SuspendMode)) \
  X(int, LmxResume, (int LmIdx, int ResumeMode), (LmIdx, ResumeMode)) \
  X(int, LmxEnd, (int LmIdx), (LmIdx)) \
  X(int, LmxGetStates, (int LmIdx, int LmStsId, int* LmxStsVal), (LmIdx, LmStsId, LmxStsVal)) \
  X(int, LmxSetSeqMode, (int Word0, int Word1), (Word0, Word1)) \
  X(int, LmxGetSeqMode, (int Word0, int Word1), (Word0, Word1)) \
  X(int, LmxSetNextItemId, (int LmIdx, int SeqId), (LmIdx, SeqId)) \
  X(int, LmxGetNextItemId, (int LmIdx, int* SeqId), (LmIdx, SeqId)) \
  X(int, LmxSetNextItemParam, (int LmIdx, int ParamIdx, int ParamData), (LmIdx, ParamIdx, ParamData)) \
  X(int, LmxGetNextItemParam, (int LmIdx, int ParamIdx, int* ParamData), (LmIdx, ParamIdx, ParamData)) \
  X(int, LmxGetRunItemParam, (int LmIdx, int ParamIdx, int* ParamData), (LmIdx, ParamIdx, ParamData)) \
  X(int, LmxGetRunItemStaPos, (int LmIdx, int Axis, double* Position), (LmIdx, Axis, Position)) \
  X(int, LmxGetRunItemTargPos, (int LmIdx, int Axis, double* Position), (LmIdx, Axis, Position)) \
  X(int, LmxSetSeqId, (int LmIdx, int SeqId), (LmIdx, SeqId)) \
  X(int, LmxGetSeqId, (int LmIdx, int* SeqId), (LmIdx, SeqId))

// Status.
#define DEVAPI_ST(X) \
  X(int, StSetCount, (int Channel, int Target, int Count), (Channel, Target, Count)) \
  X(int, StGetCount, (int Channel, int Source, int* pdwCount), (Channel, Source, pdwCount)) \
  X(int, StSetPosition, (int Channel, int Target, double Position), (Channel, Target, Position)) \
  X(int, StGetPosition, (int Channel, int Target, double* Position), (Channel, Target, Position)) \
  X(int, StGetSpeed, (int Channel, int Source, double* Speed), (Channel, Source, Speed)) \
  X(int, StGetTorque, (int Channel, int* Torque), (Channel, Torque)) \
  X(int, StSxReadMotionState, (int Channel, int* MotStates), (Channel, MotStates)) \
  X(int, StIxReadMotionState, (int MapIndex, int* MotStates), (MapIndex, MotStates)) \
  X(int, StReadMioStatuses, (int Channel, int* MioStates), (Channel, MioStates)) \
  X(int, StGetMotionMode, (int Channel, int* Mode), (Channel, Mode)) \
  X(int, StSxGetLastError, (int Axis, int* LastError), (Axis, LastError)) \
  X(int, StIxGetLastError, (int MapIndex, int* LastError), (MapIndex, LastError))

// Advanced and firmware. The board reads Frame during the call.
#define DEVAPI_ADV(X) \
  X(int, AdvFwGetSystemState, (int* SystemState), (SystemState)) \
  X(int, AdvFwDnFrame, (int FrameArg, const unsigned char* Frame, int Length), (FrameArg, Frame, Length)) \
  X(int, AdvFwSystemReset, (int ResetArg), (ResetArg)) \
  X(int, AdvFwSetFwuBit, (int FwuBitIdx, int FwuBitVal), (FwuBitIdx, FwuBitVal)) \
  X(int, AdvFwGetFwuBit, (int FwuBitIdx, int* FwuBitVal), (FwuBitIdx, FwuBitVal)) \
  X(int, AdvFwSetBootFlag, (int BootFlag), (BootFlag)) \
  X(int, AdvFwGetBootFlag, (int* BootFlag), (BootFlag)) \
  X(int, AdvFwUpdateMode, (int UpdateMode), (UpdateMode))

// All 128 functions in binding order.
#define DEVAPI_ALL(X) \
  DEVAPI_GN(X) \
  DEVAPI_CFG(X) \
  DEVAPI_SX(X) \
  DEVAPI_MX(X) \
  DEVAPI_HOME(X) \
  DEVAPI_OVERRIDE(X) \
  DEVAPI_IX(X) \
  DEVAPI_LMX(X) \
  DEVAPI_ST(X) \
  DEVAPI_ADV(X)

// 32-bit argument words of each function as the original callers push them
// (int, unsigned and pointer one word, double two), in binding order. The
// forwarders of the motion library are checked against these.
#define DEVAPI_WORDS(X) \
  X(GnLoadDevice, 2) X(GnUnloadDevice, 0) X(GnSetLogMode, 1) X(GnGetLogMode, 1) \
  X(GnSetLogLevel, 1) X(GnGetLogLevel, 1) X(GetResources, 5) X(WriteMemPortDW, 3) \
  X(ReadMemPortDW, 3) X(GnSetCommStates, 3) X(GnGetCommStates, 3) X(GnSetServoOn, 2) \
  X(GnGetServoOn, 2) X(GnSetAlarmRes, 2) X(GnGetAlarmRes, 2) X(GnSetSimulMode, 2) \
  X(GnGetSimulMode, 2) X(GnSetEmergency, 3) X(GnGetEmergency, 3) X(GnSetEmergencyAll, 2) \
  X(GnGetEmergencyAll, 2) X(GnResetDevice, 1) \
  X(CfgSetMioProperty, 3) X(CfgGetMioProperty, 3) X(CfgSetUnitDist, 3) X(CfgGetUnitDist, 2) \
  X(CfgSetUnitSpeed, 3) X(CfgGetUnitSpeed, 2) X(CfgSetSpeedPattern, 12) X(CfgGetSpeedPattern, 7) \
  X(CfgSetSoftLimit, 6) X(CfgGetSoftLimit, 4) \
  X(SxMove, 4) X(SxMoveStart, 3) X(SxMoveTo, 4) X(SxMoveToStart, 3) X(SxVMoveStart, 2) \
  X(SxStop, 1) X(SxStopEmg, 1) X(SxIsDone, 2) X(SxWaitDone, 2) X(SxSetCorrection, 7) \
  X(SxGetCorrection, 5) \
  X(MxMove, 4) X(MxMoveStart, 3) X(MxMoveTo, 4) X(MxMoveToStart, 3) X(MxVMoveStart, 3) \
  X(MxStop, 2) X(MxStopEmg, 2) X(MxIsDone, 3) X(MxWaitDone, 3) \
  X(HomeSetConfig, 6) X(HomeGetConfig, 5) X(HomeSetPosClrMode, 2) X(HomeGetPosClrMode, 2) \
  X(HomeSetSpeedPattern, 10) X(HomeGetSpeedPattern, 6) X(HomeMove, 3) X(HomeMoveStart, 2) \
  X(HomeMoveAll, 4) X(HomeMoveAllStart, 3) X(HomeIsBusy, 2) X(HomeWaitDone, 2) \
  X(HomeSetSuccess, 2) X(HomeGetSuccess, 2) \
  X(OverrideSpeedSet, 1) X(OverrideMove, 4) X(OverrideMoveTo, 4) \
  X(IxMapAxes, 3) X(IxUnMapAxes, 1) X(IxSetSpeedPattern, 13) X(IxGetSpeedPattern, 8) \
  X(IxLine, 3) X(IxLineStart, 2) X(IxLineTo, 3) X(IxLineToStart, 2) X(IxArcA, 8) \
  X(IxArcAStart, 7) X(IxArcATo, 8) X(IxArcAToStart, 7) X(IxArcP, 11) X(IxArcPStart, 10) \
  X(IxArcPTo, 11) X(IxArcPToStart, 10) X(IxArc3P, 6) X(IxArc3PStart, 5) X(IxIsDone, 2) \
  X(IxWaitDone, 2) X(IxStop, 3) X(IxStopEmg, 1) X(IxGetMapIndex, 2) \
  X(LmxStart, 3) X(LmxSuspend, 2) X(LmxResume, 2) X(LmxEnd, 1) X(LmxGetStates, 3) \
  X(LmxSetSeqMode, 2) X(LmxGetSeqMode, 2) X(LmxSetNextItemId, 2) X(LmxGetNextItemId, 2) \
  X(LmxSetNextItemParam, 3) X(LmxGetNextItemParam, 3) X(LmxGetRunItemParam, 3) \
  X(LmxGetRunItemStaPos, 3) X(LmxGetRunItemTargPos, 3) X(LmxSetSeqId, 2) X(LmxGetSeqId, 2) \
  X(StSetCount, 3) X(StGetCount, 3) X(StSetPosition, 4) X(StGetPosition, 3) X(StGetSpeed, 3) \
  X(StGetTorque, 2) X(StSxReadMotionState, 2) X(StIxReadMotionState, 2) \
  X(StReadMioStatuses, 2) X(StGetMotionMode, 2) X(StSxGetLastError, 2) X(StIxGetLastError, 2) \
  X(AdvFwGetSystemState, 1) X(AdvFwDnFrame, 3) X(AdvFwSystemReset, 1) X(AdvFwSetFwuBit, 2) \
  X(AdvFwGetFwuBit, 2) X(AdvFwSetBootFlag, 1) X(AdvFwGetBootFlag, 1) X(AdvFwUpdateMode, 1)

#ifdef __cplusplus

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace devapi {

// Words one argument of type T takes on the original 32-bit stack.
template <typename T>
constexpr int ArgWords() {
  // Counts the argument words on a 32-bit stack: a double takes 2 words and everything else takes
  // 1. A pointer counts as 1 word even when the host's pointers are 64-bit, because the count
  // models the 32-bit stack and not the host.
  if constexpr (std::is_same_v<T, double>) {
    return 2;
  } else {
    // This check sits in the discarded branch when T is double, so it only runs for other types.
    // It rejects at compile time any parameter that is not a pointer or a 4-byte integer, such as
    // float, char, bool or long long, so a row cannot be given a type the word counts cannot
    // describe.
    static_assert(std::is_pointer_v<T> || (std::is_integral_v<T> && sizeof(T) == 4),
                  "device API arguments are 32-bit integers, doubles or pointers");
    return 1;
  }
}

// The primary template is declared but never defined. Asking for the word count of anything that
// is not a plain function type therefore fails to compile, because the type is incomplete.
template <typename F>
struct WordCountOf;

template <typename R, typename... Args>
struct WordCountOf<R(Args...)> {
  // The fold starts at 0, so a row with no parameters such as GnUnloadDevice gives 0. The return
  // type R is not counted. For example, SxMove, int(int, double, int), gives 0 + 1 + 2 + 1 = 4,
  // and CfgSetSpeedPattern, with two ints and five doubles, gives 2 + 10 = 12.
  static constexpr int value = (0 + ... + ArgWords<Args>());
};

// This is a shorthand so the checks below can write WordCount<sig::Name> instead of naming the
// value member.
template <typename F>
inline constexpr int WordCount = WordCountOf<F>::value;

// Function type of each row, e.g. devapi::sig::SxMove = int(int, double, int).
namespace sig {
// Each row becomes a function-type alias with the parameter names kept. The names are ignored by
// the type, so sig::SxMove is int(int, double, int). The fourth column, the argument names, is not
// used here.
#define DEVAPI_SIG_(R, Name, Params, Args) using Name = R Params;
DEVAPI_ALL(DEVAPI_SIG_)
#undef DEVAPI_SIG_
}  // namespace sig

// The macro is variadic, so it swallows both four-column rows of DEVAPI_ALL and two-column rows of
// DEVAPI_WORDS. Each row becomes "+1", and the count expands to "0 +1 +1 ...".
#define DEVAPI_ONE_(...) +1
// This is the number of rows in the function table. It is pinned to 128 further down.
inline constexpr int kFunctionCount = 0 DEVAPI_ALL(DEVAPI_ONE_);
// This is the number of rows in the word-count table. It must equal kFunctionCount.
inline constexpr int kWordRowCount = 0 DEVAPI_WORDS(DEVAPI_ONE_);
#undef DEVAPI_ONE_

// Each row contributes its stringized name and a trailing comma, which braced initialization
// allows. The array length is deduced from the rows, and the order is the binding order.
#define DEVAPI_NAME_(R, Name, Params, Args) std::string_view(#Name),
inline constexpr std::string_view kFunctionNames[] = {DEVAPI_ALL(DEVAPI_NAME_)};
#undef DEVAPI_NAME_

#define DEVAPI_WNAME_(Name, Words) std::string_view(#Name),
// This lists the names of the word-count rows in their own order, so they can be compared position
// by position with kFunctionNames.
inline constexpr std::string_view kWordRowNames[] = {DEVAPI_WORDS(DEVAPI_WNAME_)};
#undef DEVAPI_WNAME_

// Compares every pair once at compile time, which for 128 names is 128 * 127 / 2 = 8128
// comparisons. It returns false at the first repeated name, so the generated exports, version
// script and dispatch methods never see a name twice.
constexpr bool NamesUnique() {
  for (std::size_t i = 0; i < std::size(kFunctionNames); ++i)
    for (std::size_t j = i + 1; j < std::size(kFunctionNames); ++j)
      if (kFunctionNames[i] == kFunctionNames[j]) return false;
  return true;
}

// Checks position i of both name arrays against each other. The per-name word checks below would
// pass even if a word row sat in the wrong place, so this is what holds the word table to binding
// order. If the word table were shorter, the read past its end would make the call non-constant
// and compilation would fail anyway; the count check just above gives the clearer message.
constexpr bool WordRowsInTableOrder() {
  for (std::size_t i = 0; i < std::size(kFunctionNames); ++i)
    if (kFunctionNames[i] != kWordRowNames[i]) return false;
  return true;
}

// Pins the table size. Adding or removing a row means changing this number, the count named in the
// DEVAPI_ALL comment and the matching DEVAPI_WORDS row.
static_assert(kFunctionCount == 128, "the device API has 128 functions");
// Every function needs exactly one word row. A row missing from or extra in DEVAPI_WORDS fails
// here.
static_assert(kWordRowCount == kFunctionCount, "one word count per function");
// A duplicated row, or a name reused across two families, fails here even when both rows have the
// same signature.
static_assert(NamesUnique(), "function names are unique");
// A word row that is present but out of place fails here, even though its count may be right.
static_assert(WordRowsInTableOrder(), "word counts follow the table's order");

// The count computed from the row's typed parameters must equal the hand-written count. For
// example, changing SxMove's Distance to int would give 3 instead of 4 and fail with "SxMove:
// argument words", the name joined to the message by string-literal concatenation.
#define DEVAPI_CHECK_WORDS_(Name, Words) \
  static_assert(WordCount<sig::Name> == (Words), #Name ": argument words");
// Runs the check for every row of DEVAPI_WORDS. Because the checks go through sig::Name, a word
// row whose name is not in the function table fails to compile.
DEVAPI_WORDS(DEVAPI_CHECK_WORDS_)
#undef DEVAPI_CHECK_WORDS_

}  // namespace devapi

#endif  // __cplusplus
