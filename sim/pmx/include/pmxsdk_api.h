// The PCI board SDK: one typed row per function, in the order in which the
// motion library binds them (287 names). The simulated SDK generates its
// exports and version script from these rows; the motion library generates
// its kind-1 slots, the cm targets and the mm family; the G-code runner binds
// the same rows.
//
// Row: X(Result, Stem, (typed parameters), (argument names))
// The function's name is pmx followed by the stem (pmxSxMove for SxMove).
//
// Every function returns a 32-bit int (0 success, a negative SDK error code
// on failure), except ErrParseAxis and ErrParseReason, which return int16_t.
// Outputs are written only through pointers the caller passes. Lists
// (AxisList, DistList, ...) hold one entry per axis named by NumAxes or by
// the interpolation map; texts come with their buffer size where one is
// given, otherwise the buffer is the 260-character path buffer of the host.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Interrupt handler: called on the SDK's own thread with the data pointer
// given to pmxIntHandlerSetup.
typedef void (*PmxIntHandler)(void* data);

// One installed board as pmxAdvEnumMotDevices and pmxAdvGetMotDevMap give it.
#pragma pack(push, 1)
typedef struct PmxDeviceRecord {
  // Offset 0. The record is packed to byte alignment and pinned at 20 bytes by the static asserts
  // below, so each field sits at a fixed offset: DeviceId 0, DeviceInstance 2, DeviceSlot 4,
  // BoardAxisCount 6, FirstAxis 8, Reserved 10 to 15, DeviceInfoWord 16. Board ids in the control
  // library are 16-bit values, the width this field holds.
  uint16_t DeviceId;
  // Offset 2; unsigned 16-bit, like DeviceId.
  uint16_t DeviceInstance;
  // Offset 4. It is the only signed field of the record, so it can carry a negative value.
  int16_t DeviceSlot;
  // Offset 6. The control library's board lists hold 1 to 64 axes per board, well inside this
  // width.
  uint16_t BoardAxisCount;
  // Offset 8, checked by a static assert. Together with the six reserved bytes after it, this
  // field puts DeviceInfoWord at offset 16.
  uint16_t FirstAxis;
  // Holds no value of its own; its six bytes bring DeviceInfoWord to offset 16 and the record to
  // 20 bytes.
  uint8_t Reserved[6];
  // Offset 16, the record's only 32-bit field and its last, ending the record at 20 bytes. On this
  // layout it falls on a 4-byte boundary even under byte packing.
  uint32_t DeviceInfoWord;
} PmxDeviceRecord;

// The list that pmxAdvEnumMotDevices, pmxAdvGetMotDevMap and the two DIO calls fill through a
// caller's pointer: a 4-byte header, then sixteen 20-byte records, 324 bytes in all.
// pmxsimSetRawDeviceList copies exactly 4 + 16 * 20 bytes from its argument, so a raw list given
// there must be a full PmxDeviceList.
typedef struct PmxDeviceList {
  // How many of Devices are filled. Board lists built by the control library hold at most
  // kMaxBoards (16) boards, matching the array. A raw device list is handed out as given, so Count
  // there can be any value.
  uint16_t Count;
  // Pads the header to 4 bytes, so Devices starts at offset 4, as the static assert checks.
  uint16_t Reserved;
  // Fixed at 16 entries whatever Count says; entries past Count are still part of the 324 bytes
  // copied or filled.
  PmxDeviceRecord Devices[16];
} PmxDeviceList;
#pragma pack(pop)

#ifdef __cplusplus
}  // extern "C"
#endif

// General: device load, configuration from file, servo, alarm, simulation,
// internal STA, emergency. GnInitFromFile_MapOnly takes the path and the
// map-only flag (the second word the two-word slot passes).
#define PMXSDK_GN(X) \
  X(int, GnDeviceLoad, (int IsResetDevice, int* NumDevices), (IsResetDevice, NumDevices)) \
  X(int, GnDeviceUnload, (), ()) \
  X(int, GnDeviceIsLoaded, (int* IsLoaded), (IsLoaded)) \
  X(int, GnDeviceReset, (), ()) \
  X(int, GnInitFromFile, (const char* FilePath), (FilePath)) \
  X(int, GnInitFromFile_MapOnly, (const char* FilePath, int IsMapOnly), (FilePath, IsMapOnly)) \
  X(int, GnSetServoOn, (int Axis, int Enable), (Axis, Enable)) \
  X(int, GnGetServoOn, (int Axis, int* IsEnabled), (Axis, IsEnabled)) \
  X(int, GnSetAlarmRes, (int Axis, int IsReset), (Axis, IsReset)) \
  X(int, GnGetAlarmRes, (int Axis, int* IsReset), (Axis, IsReset)) \
  X(int, GnPulseAlarmRes, (int Axis, int IsOnPulse, int Duration, int IsWaitPulseEnd), (Axis, IsOnPulse, Duration, IsWaitPulseEnd)) \
  X(int, GnSetSimulMode, (int Axis, int SimulMode), (Axis, SimulMode)) \
  X(int, GnGetSimulMode, (int Axis, int* SimulMode), (Axis, SimulMode)) \
  X(int, GnPutInternalSTA, (int AxisMask), (AxisMask)) \
  X(int, GnSetEmergency, (int IsEnable, int IsDecStop), (IsEnable, IsDecStop)) \
  X(int, GnGetEmergency, (int* IsEnabled), (IsEnabled)) \
  X(int, GnBitShift, (int Value, int ShiftCount, int* Result), (Value, ShiftCount, Result))

// Configuration. The _T speed patterns take acceleration and deceleration
// times instead of rates.
#define PMXSDK_CFG(X) \
  X(int, CfgSetMioProperty, (int Axis, int PropId, int PropVal), (Axis, PropId, PropVal)) \
  X(int, CfgGetMioProperty, (int Axis, int PropId, int* PropVal), (Axis, PropId, PropVal)) \
  X(int, CfgSetFilter, (int Axis, int IsEnable), (Axis, IsEnable)) \
  X(int, CfgGetFilter, (int Axis, int* IsEnable), (Axis, IsEnable)) \
  X(int, CfgSetFilterAB, (int Axis, int Target, int IsEnable), (Axis, Target, IsEnable)) \
  X(int, CfgGetFilterAB, (int Channel, int Target, int* IsEnabled), (Channel, Target, IsEnabled)) \
  X(int, CfgSetInMode, (int Axis, int InputMode, int IsReverse), (Axis, InputMode, IsReverse)) \
  X(int, CfgGetInMode, (int Axis, int* InputMode, int* IsReversed), (Axis, InputMode, IsReversed)) \
  X(int, CfgSetOutMode, (int Axis, int OutputMode), (Axis, OutputMode)) \
  X(int, CfgGetOutMode, (int Axis, int* OutputMode), (Axis, OutputMode)) \
  X(int, CfgSetCtrlMode, (int Axis, int CtrlMode), (Axis, CtrlMode)) \
  X(int, CfgGetCtrlMode, (int Axis, int* CtrlMode), (Axis, CtrlMode)) \
  X(int, CfgSetInOutRatio, (int Axis, double Ratio), (Axis, Ratio)) \
  X(int, CfgGetInOutRatio, (int Axis, double* Ratio), (Axis, Ratio)) \
  X(int, CfgSetUnitDist, (int Axis, double UnitDist), (Axis, UnitDist)) \
  X(int, CfgGetUnitDist, (int Axis, double* UnitDist), (Axis, UnitDist)) \
  X(int, CfgSetUnitSpeed, (int Axis, double UnitSpeed), (Axis, UnitSpeed)) \
  X(int, CfgGetUnitSpeed, (int Axis, double* UnitSpeed), (Axis, UnitSpeed)) \
  X(int, CfgSetSpeedRange, (int Axis, double MaxPPS), (Axis, MaxPPS)) \
  X(int, CfgGetSpeedRange, (int Axis, double* MinPPS, double* MaxPPS), (Axis, MinPPS, MaxPPS)) \
  X(int, CfgSetSpeedPattern, (int Axis, int SpeedMode, double WorkSpeed, double Accel, double Decel), (Axis, SpeedMode, WorkSpeed, Accel, Decel)) \
  X(int, CfgGetSpeedPattern, (int Axis, int* SpeedMode, double* WorkSpeed, double* Accel, double* Decel), (Axis, SpeedMode, WorkSpeed, Accel, Decel)) \
  X(int, CfgSetSpeedPattern_T, (int Axis, int SpeedMode, double WorkSpeed, double AccelTime, double DecelTime), (Axis, SpeedMode, WorkSpeed, AccelTime, DecelTime)) \
  X(int, CfgGetSpeedPattern_T, (int Axis, int* SpeedMode, double* WorkSpeed, double* AccelTime, double* DecelTime), (Axis, SpeedMode, WorkSpeed, AccelTime, DecelTime)) \
  X(int, CfgSetMinAccTime, (int Axis, double MinAccTime, double MinDecTime), (Axis, MinAccTime, MinDecTime)) \
  X(int, CfgGetMinAccTime, (int Axis, double* MinAccTime, double* MinDecTime), (Axis, MinAccTime, MinDecTime)) \
  X(int, CfgSetVelCorrRatio, (int Axis, double CorrRatio), (Axis, CorrRatio)) \
  X(int, CfgGetVelCorrRatio, (int Axis, double* CorrRatio), (Axis, CorrRatio)) \
  X(int, CfgSetMinCorrVel, (int Axis, double MinCorrVel), (Axis, MinCorrVel)) \
  X(int, CfgGetMinCorrVel, (int Axis, double* MinCorrVel), (Axis, MinCorrVel)) \
  X(int, CfgSetActSpdCheck, (int IsEnable, int Interval), (IsEnable, Interval)) \
  X(int, CfgGetActSpdCheck, (int* IsEnabled, int* Interval), (IsEnabled, Interval)) \
  X(int, CfgSetSoftLimit, (int Axis, int IsEnable, double LimitN, double LimitP), (Axis, IsEnable, LimitN, LimitP)) \
  X(int, CfgGetSoftLimit, (int Axis, int* IsEnable, double* LimitN, double* LimitP), (Axis, IsEnable, LimitN, LimitP)) \
  X(int, CfgSetRingCntr, (int Channel, int TargCntr, int IsEnable, double CntMax), (Channel, TargCntr, IsEnable, CntMax)) \
  X(int, CfgGetRingCntr, (int Channel, int TargCntr, int* IsEnable, double* CntMax), (Channel, TargCntr, IsEnable, CntMax)) \
  X(int, CfgSetSeqMode, (int SeqMode), (SeqMode)) \
  X(int, CfgGetSeqMode, (int* SeqMode), (SeqMode)) \
  X(int, CfgSetManExtLimit, (int Axis, int Side, int Value, int Reserved), (Axis, Side, Value, Reserved)) \
  X(int, CfgGetManExtLimit, (int Axis, int Side, int* Value, int* Reserved), (Axis, Side, Value, Reserved))

// Home search. The direction is an argument of the move, not of the
// configuration: Direction 0 searches towards minus, 1 towards plus (the
// same per entry of DirList). A search for the origin or the index that meets
// the end limit first stops there and fails (IsSuccess 0).
#define PMXSDK_HOME(X) \
  X(int, HomeSetConfig, (int Axis, int HomeMode, int EzCount, double EscDist, double Offset), (Axis, HomeMode, EzCount, EscDist, Offset)) \
  X(int, HomeGetConfig, (int Axis, int* HomeMode, int* EzCount, double* EscDist, double* Offset), (Axis, HomeMode, EzCount, EscDist, Offset)) \
  X(int, HomeSetPosClrMode, (int Axis, int PosClrMode), (Axis, PosClrMode)) \
  X(int, HomeGetPosClrMode, (int Axis, int* PosClrMode), (Axis, PosClrMode)) \
  X(int, HomeSetSpeedPattern, (int Axis, int SpeedMode, double Vel, double Accel, double Decel, double RevVel), (Axis, SpeedMode, Vel, Accel, Decel, RevVel)) \
  X(int, HomeGetSpeedPattern, (int Axis, int* SpeedMode, double* Vel, double* Accel, double* Decel, double* RevVel), (Axis, SpeedMode, Vel, Accel, Decel, RevVel)) \
  X(int, HomeSetSpeedPattern_T, (int Axis, int SpeedMode, double Vel, double AccelTime, double DecelTime, double RevVel), (Axis, SpeedMode, Vel, AccelTime, DecelTime, RevVel)) \
  X(int, HomeGetSpeedPattern_T, (int Axis, int* SpeedMode, double* Vel, double* AccelTime, double* DecelTime, double* RevVel), (Axis, SpeedMode, Vel, AccelTime, DecelTime, RevVel)) \
  X(int, HomeMoveStart, (int Axis, int Direction), (Axis, Direction)) \
  X(int, HomeMove, (int Axis, int Direction, int IsBlocking), (Axis, Direction, IsBlocking)) \
  X(int, HomeMoveAll, (int NumAxes, const int* AxisList, const int* DirList, int IsBlocking), (NumAxes, AxisList, DirList, IsBlocking)) \
  X(int, HomeMoveAllStart, (int NumAxes, const int* AxisList, const int* DirList), (NumAxes, AxisList, DirList)) \
  X(int, HomeGetSuccess, (int Axis, int* IsSuccess), (Axis, IsSuccess)) \
  X(int, HomeSetSuccess, (int Axis, int IsSuccess), (Axis, IsSuccess)) \
  X(int, HomeIsBusy, (int Axis, int* IsBusy), (Axis, IsBusy)) \
  X(int, HomeWaitDone, (int Axis, int IsBlocking), (Axis, IsBlocking))

// Single axis. Dir 0 is minus, 1 plus; SxStop with IsWaitComplete waits for
// the stop.
#define PMXSDK_SX(X) \
  X(int, SxSetSpeedRatio, (int Axis, int SpeedMode, double VelRatio, double AccRatio, double DecRatio), (Axis, SpeedMode, VelRatio, AccRatio, DecRatio)) \
  X(int, SxGetSpeedRatio, (int Axis, int* SpeedMode, double* VelRatio, double* AccRatio, double* DecRatio), (Axis, SpeedMode, VelRatio, AccRatio, DecRatio)) \
  X(int, SxMoveStart, (int Axis, double Distance), (Axis, Distance)) \
  X(int, SxMove, (int Axis, double Distance, int IsBlocking), (Axis, Distance, IsBlocking)) \
  X(int, SxMoveToStart, (int Axis, double Position), (Axis, Position)) \
  X(int, SxMoveTo, (int Axis, double Position, int IsBlocking), (Axis, Position, IsBlocking)) \
  X(int, SxVMoveStart, (int Axis, int Dir), (Axis, Dir)) \
  X(int, SxStop, (int Axis, int IsWaitComplete, int IsBlocking), (Axis, IsWaitComplete, IsBlocking)) \
  X(int, SxStopEmg, (int Axis), (Axis)) \
  X(int, SxIsDone, (int Axis, int* IsDone), (Axis, IsDone)) \
  X(int, SxWaitDone, (int Axis, int IsBlocking), (Axis, IsBlocking)) \
  X(int, SxGetTargetPos, (int Axis, double* Position), (Axis, Position)) \
  X(int, SxOptSetIniSpeed, (int Axis, double IniSpeed), (Axis, IniSpeed)) \
  X(int, SxOptGetIniSpeed, (int Axis, double* IniSpeed), (Axis, IniSpeed)) \
  X(int, SxSetCorrection, (int Axis, int CorrMode, double CorrAmount, double CorrVel, int CntrMask), (Axis, CorrMode, CorrAmount, CorrVel, CntrMask)) \
  X(int, SxGetCorrection, (int Axis, int* CorrMode, double* CorrAmount, double* CorrVel, int* CntrMask), (Axis, CorrMode, CorrAmount, CorrVel, CntrMask)) \
  X(int, SxOptSetSyncMode, (int Axis, int SyncMode, int RefAxis, int Condition), (Axis, SyncMode, RefAxis, Condition)) \
  X(int, SxOptGetSyncMode, (int Axis, int* SyncMode, int* RefAxis, int* Condition), (Axis, SyncMode, RefAxis, Condition)) \
  X(int, SxOptSetSyncOut, (int Axis, int Mode, int DoChannel, int DoLogic), (Axis, Mode, DoChannel, DoLogic)) \
  X(int, SxOptGetSyncOut, (int Axis, int* Mode, int* DoChannel, int* DoLogic), (Axis, Mode, DoChannel, DoLogic)) \
  X(int, SxOptSetRdpOffset, (int Axis, double OffsetDist), (Axis, OffsetDist)) \
  X(int, SxOptGetRdpOffset, (int Axis, double* OffsetDist), (Axis, OffsetDist))

// Multiple axes: AxisList and the value lists hold NumAxes entries; a
// DirList entry 0 runs towards minus, 1 towards plus.
#define PMXSDK_MX(X) \
  X(int, MxMove, (int NumAxes, const int* AxisList, const double* DistList, int IsBlocking), (NumAxes, AxisList, DistList, IsBlocking)) \
  X(int, MxMoveStart, (int NumAxes, const int* AxisList, const double* DistList), (NumAxes, AxisList, DistList)) \
  X(int, MxMoveTo, (int NumAxes, const int* AxisList, const double* PosList, int IsBlocking), (NumAxes, AxisList, PosList, IsBlocking)) \
  X(int, MxMoveToStart, (int NumAxes, const int* AxisList, const double* PosList), (NumAxes, AxisList, PosList)) \
  X(int, MxVMoveStart, (int NumAxes, const int* AxisList, const int* DirList), (NumAxes, AxisList, DirList)) \
  X(int, MxStop, (int NumAxes, const int* AxisList, int IsWaitComplete, int IsBlocking), (NumAxes, AxisList, IsWaitComplete, IsBlocking)) \
  X(int, MxStopEmg, (int NumAxes, const int* AxisList), (NumAxes, AxisList)) \
  X(int, MxIsDone, (int NumAxes, const int* AxisList, int* IsDone), (NumAxes, AxisList, IsDone)) \
  X(int, MxWaitDone, (int NumAxes, const int* AxisList, int IsBlocking), (NumAxes, AxisList, IsBlocking))

// Interpolation: MapMask1 holds axes 0..31, MapMask2 axes 32..63; DistList
// and PosList one entry per map axis in ascending axis order. Arcs run in
// the plane of the map's lowest (X) and highest (Y) axis; Direction 0 is
// clockwise, 1 counter-clockwise; the three-point arcs end at P3.
#define PMXSDK_IX(X) \
  X(int, IxMapAxes, (int MapIndex, int MapMask1, int MapMask2), (MapIndex, MapMask1, MapMask2)) \
  X(int, IxSetSpeedPattern, (int MapIndex, int IsVectorSpeed, int SpeedMode, double Vel, double Acc, double Dec), (MapIndex, IsVectorSpeed, SpeedMode, Vel, Acc, Dec)) \
  X(int, IxGetSpeedPattern, (int MapIndex, int* IsVectorSpeed, int* SpeedMode, double* Vel, double* Acc, double* Dec), (MapIndex, IsVectorSpeed, SpeedMode, Vel, Acc, Dec)) \
  X(int, IxSetSpeedPattern_T, (int MapIndex, int SpeedMode, double Vel, double AccTime, double DecTime), (MapIndex, SpeedMode, Vel, AccTime, DecTime)) \
  X(int, IxGetSpeedPattern_T, (int MapIndex, int* SpeedMode, double* Vel, double* AccTime, double* DecTime), (MapIndex, SpeedMode, Vel, AccTime, DecTime)) \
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
  X(int, IxArc3PStart, (int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle), (MapIndex, P2X, P2Y, P3X, P3Y, EndAngle)) \
  X(int, IxArc3P, (int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking), (MapIndex, P2X, P2Y, P3X, P3Y, EndAngle, IsBlocking)) \
  X(int, IxArc3PToStart, (int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle), (MapIndex, P2X, P2Y, P3X, P3Y, EndAngle)) \
  X(int, IxArc3PTo, (int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking), (MapIndex, P2X, P2Y, P3X, P3Y, EndAngle, IsBlocking)) \
  X(int, IxIsDone, (int MapIndex, int* IsDone), (MapIndex, IsDone)) \
  X(int, IxWaitDone, (int MapIndex, int IsBlocking), (MapIndex, IsBlocking))

// Helical and spline interpolation. HelOnce: CoordList holds the end
// coordinates of the NumAxes axes of AxisList; Reserved is passed through and
// never written.
#define PMXSDK_IXX(X) \
  X(int, IxxHelOnceSetSpeed, (int MapIndex, int SpeedMaster, int SpeedMode, double Vel, double Acc, double Dec), (MapIndex, SpeedMaster, SpeedMode, Vel, Acc, Dec)) \
  X(int, IxxHelOnceGetSpeed, (int MapIndex, int* SpeedMaster, int* SpeedMode, double* Vel, double* Acc, double* Dec), (MapIndex, SpeedMaster, SpeedMode, Vel, Acc, Dec)) \
  X(int, IxxHelOnce, (int MapIndex, int NumAxes, const int* AxisList, const double* CoordList, double ArcAngle, void* Reserved, int IsBlocking), (MapIndex, NumAxes, AxisList, CoordList, ArcAngle, Reserved, IsBlocking)) \
  X(int, IxxHelOnceStart, (int MapIndex, int NumAxes, const int* AxisList, const double* CoordList, double ArcAngle, void* Reserved), (MapIndex, NumAxes, AxisList, CoordList, ArcAngle, Reserved)) \
  X(int, IxxSplineBuild, (int MapIndex, int NumPoints, const double* PointList, int IsClosed), (MapIndex, NumPoints, PointList, IsClosed))

// Interpolation stops.
#define PMXSDK_IXSTOP(X) \
  X(int, IxStop, (int MapIndex, int IsWaitComplete, int IsBlocking), (MapIndex, IsWaitComplete, IsBlocking)) \
  X(int, IxStopEmg, (int MapIndex), (MapIndex))

// External-switch moves.
#define PMXSDK_EX(X) \
  X(int, ExVMoveStart, (int Axis), (Axis)) \
  X(int, ExMoveStart, (int Axis, double Distance), (Axis, Distance)) \
  X(int, ExMoveToStart, (int Axis, double Position), (Axis, Position))

// Manual pulse generator.
#define PMXSDK_PLSR(X) \
  X(int, PlsrSetInMode, (int Channel, int InputMode, int IsInverse), (Channel, InputMode, IsInverse)) \
  X(int, PlsrGetInMode, (int Channel, int* InputMode, int* IsInverse), (Channel, InputMode, IsInverse)) \
  X(int, PlsrSetGain, (int Channel, int GainFactor, int DivFactor), (Channel, GainFactor, DivFactor)) \
  X(int, PlsrGetGain, (int Channel, int* GainFactor, int* DivFactor), (Channel, GainFactor, DivFactor)) \
  X(int, PlsrHomeMoveStart, (int Channel, int HomeType), (Channel, HomeType)) \
  X(int, PlsrMoveStart, (int Channel, double Distance), (Channel, Distance)) \
  X(int, PlsrMove, (int Channel, double Distance, int IsBlocking), (Channel, Distance, IsBlocking)) \
  X(int, PlsrMoveToStart, (int Channel, double Position), (Channel, Position)) \
  X(int, PlsrMoveTo, (int Channel, double Position, int IsBlocking), (Channel, Position, IsBlocking)) \
  X(int, PlsrVMoveStart, (int Channel), (Channel)) \
  X(int, PlsrIsActive, (int Channel, int* IsActive), (Channel, IsActive))

// Master/slave.
#define PMXSDK_MS(X) \
  X(int, MsRegisterSlave, (int Axis, double MaxSpeed, int IsInverse), (Axis, MaxSpeed, IsInverse)) \
  X(int, MsUnregisterSlave, (int Axis), (Axis)) \
  X(int, MsCheckSlaveState, (int SlaveAxis, int* SlaveState), (SlaveAxis, SlaveState)) \
  X(int, MsGetMasterAxis, (int SlaveAxis, int* MasterAxis), (SlaveAxis, MasterAxis))

// Override.
#define PMXSDK_OVERRIDE(X) \
  X(int, OverrideSpeedSet, (int Axis), (Axis)) \
  X(int, OverrideSpeedSetAll, (int NumAxes, const int* AxisList), (NumAxes, AxisList)) \
  X(int, OverrideMove, (int Axis, double NewDistance, int* AppliedState), (Axis, NewDistance, AppliedState)) \
  X(int, OverrideMoveTo, (int Axis, double NewPosition, int* AppliedState), (Axis, NewPosition, AppliedState))

// List motion with outputs: LmIndex 0..7; a list is mapped, begun, filled
// with motion calls, ended and started.
#define PMXSDK_LM(X) \
  X(int, LmMapAxes, (int LmIndex, int MapMask1, int MapMask2), (LmIndex, MapMask1, MapMask2)) \
  X(int, LmBeginList, (int LmIndex), (LmIndex)) \
  X(int, LmEndList, (int LmIndex), (LmIndex)) \
  X(int, LmIsDone, (int LmIndex, int* IsDone), (LmIndex, IsDone)) \
  X(int, LmWaitDone, (int LmIndex, int IsBlocking), (LmIndex, IsBlocking)) \
  X(int, LmStartMotion, (int LmIndex), (LmIndex)) \
  X(int, LmAbortMotion, (int LmIndex), (LmIndex)) \
  X(int, LmAbortMotionEx, (int LmIndex, int IsDecStop), (LmIndex, IsDecStop)) \
  X(int, LmCurSequence, (int LmIndex, int* SeqIndex), (LmIndex, SeqIndex)) \
  X(int, LmImmediacySet, (int LmIndex), (LmIndex)) \
  X(int, LmDoPutOne, (int LmIndex, int Channel, int OutState, int Reserved), (LmIndex, Channel, OutState, Reserved)) \
  X(int, LmDoPutMulti, (int LmIndex, int IniChan, int NumChan, int OutStates, int Reserved), (LmIndex, IniChan, NumChan, OutStates, Reserved)) \
  X(int, LmDoPulseOne, (int LmIndex, int Channel, int IsOnPulse, int Duration, int IsWaitPulseEnd), (LmIndex, Channel, IsOnPulse, Duration, IsWaitPulseEnd)) \
  X(int, LmDoPulseMulti, (int LmIndex, int IniChan, int NumChan, int OutStates, int Duration, int IsWaitPulseEnd), (LmIndex, IniChan, NumChan, OutStates, Duration, IsWaitPulseEnd))

// Status. MotStates receives a motion state 0..16, MioStates the machine-I/O
// status word: RDY 0, ALM 1, +EL 2, -EL 3, ORG 4, DIR 5, PCS 7, ERC 8, EZ 9,
// CLR 10, LTC 11, SD 12, INP 13, +DR 14, -DR 15, STA 16, STP 17.
#define PMXSDK_ST(X) \
  X(int, StSetCount, (int Axis, int Target, int Count), (Axis, Target, Count)) \
  X(int, StGetCount, (int Axis, int Source, int* Count), (Axis, Source, Count)) \
  X(int, StSetPosition, (int Axis, int Target, double Position), (Axis, Target, Position)) \
  X(int, StGetPosition, (int Axis, int Source, double* Position), (Axis, Source, Position)) \
  X(int, StGetSpeed, (int Axis, int Source, double* Speed), (Axis, Source, Speed)) \
  X(int, StReadMotionState, (int Axis, int* MotStates), (Axis, MotStates)) \
  X(int, StReadMioStatuses, (int Axis, int* MioStates), (Axis, MioStates)) \
  X(int, StGetMstString, (int MstCode, char* Buffer, int BufferLen), (MstCode, Buffer, BufferLen))

// Status scan of all axes.
#define PMXSDK_MST(X) \
  X(int, MstAll_SetCfg, (int CfgId, int CfgVal), (CfgId, CfgVal)) \
  X(int, MstAll_GetCfg, (int CfgId, int* CfgVal), (CfgId, CfgVal)) \
  X(int, MstAll_ManScan, (int* ScanCount), (ScanCount)) \
  X(int, MstAll_AutoStart, (int IntervalMs), (IntervalMs)) \
  X(int, MstAll_AutoStop, (), ()) \
  X(int, MstAll_AutoGetBuf, (int* NumRecords), (NumRecords)) \
  X(int, MstAll_AutoGetData, (int Record, int Axis, int* MotStates), (Record, Axis, MotStates)) \
  X(int, MstAll_AutoGetInfo, (int* IsRunning, int* NumRecords), (IsRunning, NumRecords))

// Interrupts: bit n of an axis's mask enables event n (0..18).
#define PMXSDK_INT(X) \
  X(int, IntSetMask, (int Axis, int Mask), (Axis, Mask)) \
  X(int, IntGetMask, (int Axis, int* Mask), (Axis, Mask)) \
  X(int, IntHandlerSetup, (int Mode, PmxIntHandler Handler, int Value, void* UserData), (Mode, Handler, Value, UserData)) \
  X(int, IntHandlerEnable, (int Enable), (Enable)) \
  X(int, IntReadFlag, (unsigned int* FlagLow, unsigned int* FlagHigh), (FlagLow, FlagHigh)) \
  X(int, IntReadErrorStatus, (int Axis, int* Status), (Axis, Status)) \
  X(int, IntReadEventStatus, (int Axis, int* Status), (Axis, Status))

// Latch.
#define PMXSDK_LTC(X) \
  X(int, LtcIsLatched, (int Axis, int* IsLatched), (Axis, IsLatched)) \
  X(int, LtcReadLatch, (int Axis, int Counter, double* LatchedPos), (Axis, Counter, LatchedPos))

// Position compare and trigger output.
#define PMXSDK_CMP(X) \
  X(int, CmpErrSetConfig, (int Axis, int IsEnable, double Tolerance), (Axis, IsEnable, Tolerance)) \
  X(int, CmpErrGetConfig, (int Axis, int* IsEnable, double* Tolerance), (Axis, IsEnable, Tolerance)) \
  X(int, CmpGenSetConfig, (int Axis, int CmpNo, int CmpSource, int CmpMethod, double CmpData), (Axis, CmpNo, CmpSource, CmpMethod, CmpData)) \
  X(int, CmpGenGetConfig, (int Axis, int CmpNo, int* CmpSource, int* CmpMethod, double* CmpData), (Axis, CmpNo, CmpSource, CmpMethod, CmpData)) \
  X(int, CmpTrgSetConfig, (int Axis, int CmpSource, int CmpMethod), (Axis, CmpSource, CmpMethod)) \
  X(int, CmpTrgGetConfig, (int Axis, int* CmpSource, int* CmpMethod), (Axis, CmpSource, CmpMethod)) \
  X(int, CmpTrgSetOneData, (int Axis, double CmpData), (Axis, CmpData)) \
  X(int, CmpTrgGetCurData, (int Axis, double* CmpData), (Axis, CmpData)) \
  X(int, CmpTrgContRegTable, (int Axis, const double* DataList, int NumData), (Axis, DataList, NumData)) \
  X(int, CmpTrgContBuildTable, (int Axis, double StartData, double Interval, int NumData), (Axis, StartData, Interval, NumData)) \
  X(int, CmpTrgContStart, (int Axis), (Axis)) \
  X(int, CmpTrgContStop, (int Axis), (Axis)) \
  X(int, CmpTrgContIsActive, (int Axis, int* IsActive), (Axis, IsActive)) \
  X(int, CmpTrgHigh_WriteData, (int Axis, double StartData, double Interval, int NumData), (Axis, StartData, Interval, NumData)) \
  X(int, CmpTrgHigh_ReadData, (int Axis, int Index, int* NumData, double* Data), (Axis, Index, NumData, Data)) \
  X(int, CmpTrgHigh_Start, (int Axis), (Axis)) \
  X(int, CmpTrgHigh_Stop, (int Axis), (Axis)) \
  X(int, CmpTrgHigh_Check, (int Axis, int* IsActive, int* NumOutput), (Axis, IsActive, NumOutput))

// Digital input.
#define PMXSDK_DI(X) \
  X(int, DiSetInputLogic, (int Channel, int Logic), (Channel, Logic)) \
  X(int, DiGetInputLogic, (int Channel, int* Logic), (Channel, Logic)) \
  X(int, DiGetOne, (int Channel, int* State), (Channel, State)) \
  X(int, DiGetMulti, (int IniChan, int NumChan, int* States), (IniChan, NumChan, States)) \
  X(int, DiGetOneF, (int Channel, int CutoffTime_us, int* State), (Channel, CutoffTime_us, State)) \
  X(int, DiGetMultiF, (int IniChan, int NumChan, int CutoffTime_us, int* States), (IniChan, NumChan, CutoffTime_us, States))

// Digital output.
#define PMXSDK_DO(X) \
  X(int, DoSetOutputLogic, (int Channel, int Logic), (Channel, Logic)) \
  X(int, DoGetOutputLogic, (int Channel, int* Logic), (Channel, Logic)) \
  X(int, DoPutOne, (int Channel, int OutState), (Channel, OutState)) \
  X(int, DoGetOne, (int Channel, int* OutState), (Channel, OutState)) \
  X(int, DoPulseOne, (int Channel, int IsOnPulse, int Duration, int IsWaitPulseEnd), (Channel, IsOnPulse, Duration, IsWaitPulseEnd)) \
  X(int, DoPutMulti, (int IniChan, int NumChan, int OutStates), (IniChan, NumChan, OutStates)) \
  X(int, DoGetMulti, (int IniChan, int NumChan, int* OutStates), (IniChan, NumChan, OutStates)) \
  X(int, DoPulseMulti, (int IniChan, int NumChan, int OutStates, int Duration, int IsWaitPulseEnd), (IniChan, NumChan, OutStates, Duration, IsWaitPulseEnd))

// Advanced: devices, identities, registers, configuration buffers. Image is
// a motion configuration image of 88,056 bytes; Path a 260-character buffer.
#define PMXSDK_ADV(X) \
  X(int, AdvGetNumAvailAxes, (int* NumAxes), (NumAxes)) \
  X(int, AdvGetNumDefinedAxes, (int* NumAxes), (NumAxes)) \
  X(int, AdvGetNumAvailDioChan, (int IsInput, int* NumChannels), (IsInput, NumChannels)) \
  X(int, AdvGetNumDefinedDioChan, (int IsInput, int* NumChannels), (IsInput, NumChannels)) \
  X(int, AdvGetMotDeviceId, (int DevIndex, int* DeviceId), (DevIndex, DeviceId)) \
  X(int, AdvGetMotDevInstance, (int DevIndex, int* DevInstance), (DevIndex, DevInstance)) \
  X(int, AdvGetDioDeviceId, (int IsInput, int DevIndex, int* DeviceId), (IsInput, DevIndex, DeviceId)) \
  X(int, AdvGetDioDevInstance, (int IsInput, int DevIndex, int* DevInstance), (IsInput, DevIndex, DevInstance)) \
  X(int, AdvGetDeviceHandle, (int IsDio, int DevIndex, intptr_t* Handle), (IsDio, DevIndex, Handle)) \
  X(int, AdvWriteMainSpace, (int Axis, int Offset, unsigned int Value), (Axis, Offset, Value)) \
  X(int, AdvReadMainSpace, (int Axis, int Offset, unsigned int* Value), (Axis, Offset, Value)) \
  X(int, AdvWriteRegister, (int Axis, int RegNo, unsigned int Value), (Axis, RegNo, Value)) \
  X(int, AdvReadRegister, (int Axis, int RegNo, unsigned int* Value), (Axis, RegNo, Value)) \
  X(int, AdvGetMioCfg1Dword, (int Axis, unsigned int* Value), (Axis, Value)) \
  X(int, AdvSetMioCfg1Dword, (int Axis, unsigned int Value), (Axis, Value)) \
  X(int, AdvSetToolboxMode, (int Mode), (Mode)) \
  X(int, AdvGetString, (int StringId, char* Buffer, int BufferLen), (StringId, Buffer, BufferLen)) \
  X(int, AdvErcOut, (int Axis, int Option), (Axis, Option)) \
  X(int, AdvErcReset, (int Axis), (Axis)) \
  X(int, AdvSetExtOptions, (int OptionId, int Axis, int Arg1, int Arg2, int Arg3, int Arg4, int Arg5), (OptionId, Axis, Arg1, Arg2, Arg3, Arg4, Arg5)) \
  X(int, AdvEnumMotDevices, (PmxDeviceList* DeviceList), (DeviceList)) \
  X(int, AdvGetMotDevMap, (PmxDeviceList* DeviceList), (DeviceList)) \
  X(int, AdvEnumDioDevices, (PmxDeviceList* DeviceList), (DeviceList)) \
  X(int, AdvGetDioDevMap, (PmxDeviceList* DeviceList), (DeviceList)) \
  X(int, AdvInitFromTpxBuffer, (const void* Image), (Image)) \
  X(int, AdvInitFromTpxBuffer_MapOnly, (const void* Image, int IsMapOnly), (Image, IsMapOnly)) \
  X(int, AdvGetLatestTpxFile, (char* Path), (Path)) \
  X(int, AdvGetAxisCapability, (int Axis, int Capability, int* Value), (Axis, Capability, Value))

// The SDK's debug log. Path: a 260-character buffer.
#define PMXSDK_DLOG(X) \
  X(int, DlogSetup, (int Level, const char* FilePath), (Level, FilePath)) \
  X(int, DlogAddComment, (const char* Comment), (Comment)) \
  X(int, DlogGetCurLevel, (int* Level), (Level)) \
  X(int, DlogGetCurFilePath, (char* Path), (Path))

// Errors and messages. Window is the owner window of a message box, or null.
#define PMXSDK_ERR(X) \
  X(int, ErrGetLastCode, (int* Code), (Code)) \
  X(int16_t, ErrParseAxis, (int ErrorCode), (ErrorCode)) \
  X(int16_t, ErrParseReason, (int ErrorCode), (ErrorCode)) \
  X(int, ErrGetString, (int ErrorCode, char* Buffer, int BufferLen), (ErrorCode, Buffer, BufferLen)) \
  X(int, ErrShowLast, (void* Window), (Window)) \
  X(int, ErrSetSkipShowMessage, (int IsSkip), (IsSkip)) \
  X(int, ErrGetSkipShowMessage, (int* IsSkip), (IsSkip)) \
  X(int, ErrSetEnableAutoMessage, (int IsEnable), (IsEnable)) \
  X(int, ErrGetEnableAutoMessage, (int* IsEnabled), (IsEnabled))

// Utilities. The user table holds 256 ints.
#define PMXSDK_UTL(X) \
  X(int, UtlProcessWndMsgS, (void* Window, int IsPeekOnly), (Window, IsPeekOnly)) \
  X(int, UtlProcessWndMsgM, (void* Window, int MaxMessages, int IsPeekOnly), (Window, MaxMessages, IsPeekOnly)) \
  X(int, UtlDelayMicroSec, (int MicroSeconds), (MicroSeconds)) \
  X(int, UtlReadUserTable, (int Offset, int Count, int* Data), (Offset, Count, Data)) \
  X(int, UtlWriteUserTable, (int Offset, int Count, const int* Data), (Offset, Count, Data))

// Listed motion of the G-code runner: LmIndex 0..7.
#define PMXSDK_LMX(X) \
  X(int, LmxStart, (int LmIndex, int LmStartMode, int AxisMask), (LmIndex, LmStartMode, AxisMask)) \
  X(int, LmxPause, (int LmIndex), (LmIndex)) \
  X(int, LmxResume, (int LmIndex, int ResumeMode), (LmIndex, ResumeMode)) \
  X(int, LmxEnd, (int LmIndex), (LmIndex)) \
  X(int, LmxSetSeqMode, (int LmIndex, int SeqMode), (LmIndex, SeqMode)) \
  X(int, LmxGetSeqMode, (int LmIndex, int* SeqMode), (LmIndex, SeqMode)) \
  X(int, LmxGetNextItemId, (int LmIndex, int* SeqId), (LmIndex, SeqId)) \
  X(int, LmxSetNextItemId, (int LmIndex, int SeqId), (LmIndex, SeqId)) \
  X(int, LmxSetNextItemParam, (int LmIndex, int ParamIdx, int ParamData), (LmIndex, ParamIdx, ParamData)) \
  X(int, LmxGetNextItemParam, (int LmIndex, int ParamIdx, int* ParamData), (LmIndex, ParamIdx, ParamData)) \
  X(int, LmxGetRunItemParam, (int LmIndex, int ParamIdx, int* ParamData), (LmIndex, ParamIdx, ParamData)) \
  X(int, LmxGetRunItemStaPos, (int LmIndex, int Axis, double* Position), (LmIndex, Axis, Position)) \
  X(int, LmxGetRunItemTargPos, (int LmIndex, int Axis, double* Position), (LmIndex, Axis, Position)) \
  X(int, LmxGetSts, (int LmIndex, int StsId, int* StsVal), (LmIndex, StsId, StsVal))

// All 287 functions in binding order.
#define PMXSDK_ALL(X) \
  PMXSDK_GN(X) \
  PMXSDK_CFG(X) \
  PMXSDK_HOME(X) \
  PMXSDK_SX(X) \
  PMXSDK_MX(X) \
  PMXSDK_IX(X) \
  PMXSDK_IXX(X) \
  PMXSDK_IXSTOP(X) \
  PMXSDK_EX(X) \
  PMXSDK_PLSR(X) \
  PMXSDK_MS(X) \
  PMXSDK_OVERRIDE(X) \
  PMXSDK_LM(X) \
  PMXSDK_ST(X) \
  PMXSDK_MST(X) \
  PMXSDK_INT(X) \
  PMXSDK_LTC(X) \
  PMXSDK_CMP(X) \
  PMXSDK_DI(X) \
  PMXSDK_DO(X) \
  PMXSDK_ADV(X) \
  PMXSDK_DLOG(X) \
  PMXSDK_ERR(X) \
  PMXSDK_UTL(X) \
  PMXSDK_LMX(X)

#ifdef __cplusplus

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// Plain declarations of every SDK function (for the SDK itself and for code
// that links it directly, such as benchmarks).
extern "C" {
// Each row becomes a C-linkage prototype: X(int, SxMove, (int Axis, double Distance, int
// IsBlocking), ...) expands to int pmxSxMove(int Axis, double Distance, int IsBlocking); the Args
// column is not used here. Because the block sits inside extern "C", each function's symbol is its
// plain name, the same string kFunctionNames holds for it.
#define PMXSDK_DECLARE_(R, Stem, Params, Args) R pmx##Stem Params;
// Expands to 287 declarations in binding order. Adding a row to any family macro adds a
// declaration here and changes the count checked below.
PMXSDK_ALL(PMXSDK_DECLARE_)
#undef PMXSDK_DECLARE_
}

namespace pmxsdk {

// Words one argument of type T takes on the original 32-bit stack.
template <typename T>
constexpr int ArgWords() {
  // A double counts as two 32-bit words and everything else as one. For example, pmxSxMove's
  // int(int, double, int) is 1 + 2 + 1 = 4 words, and GnInitFromFile_MapOnly's (const char*, int)
  // is 2, the two-word slot its row comment names.
  if constexpr (std::is_same_v<T, double>) {
    return 2;
  } else {
    // Stops the build if a row takes any other argument type, such as a 16-bit or 64-bit integer
    // or a struct by value. Function pointers like PmxIntHandler and pointers such as intptr_t*
    // pass as pointers. The int16_t used by two rows is their result, not an argument, so it never
    // reaches this check. The assert sits in the else branch of if constexpr and depends on T, so
    // it is evaluated only for types actually instantiated.
    static_assert(std::is_pointer_v<T> || (std::is_integral_v<T> && sizeof(T) == 4),
                  "SDK arguments are 32-bit integers, doubles or pointers");
    // Host pointer width plays no part: a pointer counts as one word even where it is 8 bytes.
    return 1;
  }
}

// The primary template is left undefined; only function types have a specialization, so WordCount
// of anything else fails to compile.
template <typename F>
struct WordCountOf;

// Matches a plain function type R(Args...), the form the sig aliases have; the result type R adds
// no words.
template <typename R, typename... Args>
struct WordCountOf<R(Args...)> {
  // A binary left fold that starts at 0, so a row with no parameters, such as GnDeviceUnload,
  // counts 0 words instead of being ill-formed. IxArcP's seven parameters (int, four doubles, int,
  // int) give 1 + 8 + 1 + 1 = 11.
  static constexpr int value = (0 + ... + ArgWords<Args>());
};

// For example, pmxsdk::WordCount<pmxsdk::sig::SxMove> is 4. Being constexpr, it is available to
// static_assert and to other compile-time constants.
template <typename F>
inline constexpr int WordCount = WordCountOf<F>::value;

// Function type of each row: pmxsdk::sig::SxMove = int(int, double, int).
namespace sig {
// Each row becomes an alias of its function type, with parameter names the type ignores: using
// SxMove = int (int Axis, double Distance, int IsBlocking). The stems carry no pmx prefix and live
// in sig, apart from the C functions and the rest of pmxsdk. An empty parameter list () gives
// int(), a function taking nothing.
#define PMXSDK_SIG_(R, Stem, Params, Args) using Stem = R Params;
// Expands to 287 aliases, in the same order as the declarations above.
PMXSDK_ALL(PMXSDK_SIG_)
#undef PMXSDK_SIG_
}  // namespace sig

// Ignores every row argument and yields +1 per row, so the expansion reads 0 +1 +1 ... and sums to
// the row count.
#define PMXSDK_ONE_(...) +1
// Counted from the rows themselves, so it follows any change to the table; the static assert below
// holds it at 287.
inline constexpr int kFunctionCount = 0 PMXSDK_ALL(PMXSDK_ONE_);
#undef PMXSDK_ONE_

// Full names in binding order ("pmxGnDeviceLoad", ...).
#define PMXSDK_NAME_(R, Stem, Params, Args) std::string_view("pmx" #Stem),
// The preprocessor stringizes the stem, and the compiler joins "pmx" "SxMove" into "pmxSxMove".
// The comma each row leaves behind, including after the last, is allowed in a braced initializer.
// The array's length equals kFunctionCount and its order is the binding order, so a name's index
// is its position in the table.
inline constexpr std::string_view kFunctionNames[] = {PMXSDK_ALL(PMXSDK_NAME_)};
#undef PMXSDK_NAME_

// Compares every pair once: 287 * 286 / 2 = 41,041 comparisons, all done at compile time, since
// its only caller is a static_assert.
constexpr bool NamesUnique() {
  // j starts after i, so no name is compared with itself and each pair is seen once; the first
  // equal pair ends the search with false.
  for (std::size_t i = 0; i < std::size(kFunctionNames); ++i)
    for (std::size_t j = i + 1; j < std::size(kFunctionNames); ++j)
      if (kFunctionNames[i] == kFunctionNames[j]) return false;
  // Reached only when no two names matched; an empty table would also return true.
  return true;
}

// Fails the build when a row is added to or removed from any family without this count being
// updated.
static_assert(kFunctionCount == 287, "the PCI board SDK has 287 bound names");
// Catches a stem listed twice. The declaration and alias blocks would accept such a repeat without
// error when both rows have the same signature, since that is only a redeclaration.
static_assert(NamesUnique(), "SDK names are unique");
// Pins the record at 20 bytes. With pack(1) there is no padding, so the size is the sum of the
// fields: 2 + 2 + 2 + 2 + 2 + 6 + 4 = 20.
static_assert(sizeof(PmxDeviceRecord) == 20, "device record layout");
// FirstAxis at 8 follows from the four 2-byte fields before it.
static_assert(offsetof(PmxDeviceRecord, FirstAxis) == 8, "device record layout");
// DeviceInfoWord at 16: FirstAxis ends at 10, and the six reserved bytes take offsets 10 through
// 15.
static_assert(offsetof(PmxDeviceRecord, DeviceInfoWord) == 16, "device record layout");
// 4 header bytes plus 16 records of 20 bytes give 324, the size pmxsimSetRawDeviceList copies.
static_assert(sizeof(PmxDeviceList) == 324, "device list layout");
// Devices begins right after Count and Reserved; with byte packing no gap can open before it.
static_assert(offsetof(PmxDeviceList, Devices) == 4, "device list layout");

}  // namespace pmxsdk

#endif  // __cplusplus
