// The networked SDK as the motion library calls it: one typed row per
// function that the cm and e families reach (kind-0 binding order). The
// networked SDK implements these rows; the motion library generates its
// kind-0 call casts and the e family from them.
//
// Row: X(Result, Name, (typed parameters), (argument names))
//
// Every function returns a 32-bit int: 0 or the reply's result, an ER_ code
// (-20003 while nwGnLoad has not connected the SDK), -100 for a bad pointer
// or range where the function checks one. A double takes two of the
// original 32-bit words; pointers are pointer-sized here.
#pragma once

// General: load, log settings, node search, node and channel counts, emergency, reset, boost,
// node and channel mapping. The reply-word pointer of the searches may be null.
#define NWSDK_GN(X) \
  X(int, nwGnLoad, (), ()) \
  X(int, nwGnUnload, (), ()) \
  X(int, nwGnLogLevel_Set, (int LogLevel), (LogLevel)) \
  X(int, nwGnLogLevel_Get, (int* LogLevel), (LogLevel)) \
  X(int, nwGnLogMode_Set, (int LogMode, const char* szLogDir), (LogMode, szLogDir)) \
  X(int, nwGnLogMode_Get, (int* LogMode), (LogMode)) \
  X(int, nwGnReSearchDevice, (int RealNode, int nTimeout, int IsBlocking, int* ReplyWord), (RealNode, nTimeout, IsBlocking, ReplyWord)) \
  X(int, nwGnIsSearchedDevice, (int* IsSearchedDevice), (IsSearchedDevice)) \
  X(int, nwGnSearchDevice, (int RealNode, int nTimeout, int IsBlocking, int* ReplyWord), (RealNode, nTimeout, IsBlocking, ReplyWord)) \
  X(int, nwGnUnSearchDevice, (), ()) \
  X(int, nwGnTotalNode, (int* NodeCount), (NodeCount)) \
  X(int, nwGnTotalMotionChannel, (int* AxisCount), (AxisCount)) \
  X(int, nwGnTotalDIOChannel, (int* ChannelCount), (ChannelCount)) \
  X(int, nwGnTotalAIChannel, (int* ChannelCount), (ChannelCount)) \
  X(int, nwGnTotalAOChannel, (int* ChannelCount), (ChannelCount)) \
  X(int, nwGnTotalMDIOChannel, (int* ChannelCount), (ChannelCount)) \
  X(int, nwGnTotalCNTChannel, (int* ChannelCount), (ChannelCount)) \
  X(int, nwGnModuleCount_Motion, (int NodeID, int* ModuleCount), (NodeID, ModuleCount)) \
  X(int, nwGnModuleCount_Dio, (int NodeID, int* ModuleCount), (NodeID, ModuleCount)) \
  X(int, nwGnModuleCount_Ai, (int NodeID, int* ModuleCount), (NodeID, ModuleCount)) \
  X(int, nwGnModuleCount_Ao, (int NodeID, int* ModuleCount), (NodeID, ModuleCount)) \
  X(int, nwGnModuleCount_Mdio, (int NodeID, int* ModuleCount), (NodeID, ModuleCount)) \
  X(int, nwGnModuleCount_Cnt, (int NodeID, int* ModuleCount), (NodeID, ModuleCount)) \
  X(int, nwGnChannelCount_Motion, (int NodeID, int ModuleIndex, int* ChannelCount), (NodeID, ModuleIndex, ChannelCount)) \
  X(int, nwGnChannelCount_Dio, (int NodeID, int ModuleIndex, int* ChannelCount), (NodeID, ModuleIndex, ChannelCount)) \
  X(int, nwGnChannelCount_Ai, (int NodeID, int ModuleIndex, int* ChannelCount), (NodeID, ModuleIndex, ChannelCount)) \
  X(int, nwGnChannelCount_Ao, (int NodeID, int ModuleIndex, int* ChannelCount), (NodeID, ModuleIndex, ChannelCount)) \
  X(int, nwGnChannelCount_Mdio, (int NodeID, int ModuleIndex, int* ChannelCount), (NodeID, ModuleIndex, ChannelCount)) \
  X(int, nwGnChannelCount_Cnt, (int NodeID, int ModuleIndex, int* ChannelCount), (NodeID, ModuleIndex, ChannelCount)) \
  X(int, nwGnEmergency_Set, (int NodeID, int State), (NodeID, State)) \
  X(int, nwGnEmergency_Get, (int NodeID, int* State), (NodeID, State)) \
  X(int, nwGnResetNode, (int Node, int ResetMode), (Node, ResetMode)) \
  X(int, nwGnCtrlBoost_Set, (int BoostLevel, int BoostMode), (BoostLevel, BoostMode)) \
  X(int, nwGnCtrlBoost_Get, (int* BoostLevel, int* BoostMode), (BoostLevel, BoostMode)) \
  X(int, nwGnNodeIsActive, (int NodeID, int* IsActive), (NodeID, IsActive)) \
  X(int, nwGnBeginSerialize, (int NodeID), (NodeID)) \
  X(int, nwGnEndSerialize, (int NodeID), (NodeID)) \
  X(int, nwGnLocalAxis_Get, (int GlobalAxis, int* NodeIpAddress, int* NodeID, int* NodeChannel, int* ModuleIndex, int* ModuleChannel), (GlobalAxis, NodeIpAddress, NodeID, NodeChannel, ModuleIndex, ModuleChannel)) \
  X(int, nwGnLocalDIO_Get, (int GlobalChannel, int* NodeIpAddress, int* NodeID, int* NodeChannel, int* ModuleIndex, int* ModuleChannel), (GlobalChannel, NodeIpAddress, NodeID, NodeChannel, ModuleIndex, ModuleChannel)) \
  X(int, nwGnLocalAI_Get, (int GlobalChannel, int* NodeIpAddress, int* NodeID, int* NodeChannel, int* ModuleIndex, int* ModuleChannel), (GlobalChannel, NodeIpAddress, NodeID, NodeChannel, ModuleIndex, ModuleChannel)) \
  X(int, nwGnLocalAO_Get, (int GlobalChannel, int* NodeIpAddress, int* NodeID, int* NodeChannel, int* ModuleIndex, int* ModuleChannel), (GlobalChannel, NodeIpAddress, NodeID, NodeChannel, ModuleIndex, ModuleChannel)) \
  X(int, nwGnLocalMDIO_Get, (int GlobalChannel, int* NodeIpAddress, int* NodeID, int* NodeChannel, int* ModuleIndex, int* ModuleChannel), (GlobalChannel, NodeIpAddress, NodeID, NodeChannel, ModuleIndex, ModuleChannel)) \
  X(int, nwGnLocalCNT_Get, (int GlobalChannel, int* NodeIpAddress, int* NodeID, int* NodeChannel, int* ModuleIndex, int* ModuleChannel), (GlobalChannel, NodeIpAddress, NodeID, NodeChannel, ModuleIndex, ModuleChannel)) \
  X(int, nwGnGlobalAxis_Get, (int NodeID, int ModuleIndex, int ModuleChannel, int* GlobalAxis), (NodeID, ModuleIndex, ModuleChannel, GlobalAxis)) \
  X(int, nwGnGlobalDIO_Get, (int NodeID, int ModuleIndex, int ModuleChannel, int* GlobalChannel), (NodeID, ModuleIndex, ModuleChannel, GlobalChannel)) \
  X(int, nwGnGlobalAI_Get, (int NodeID, int ModuleIndex, int ModuleChannel, int* GlobalChannel), (NodeID, ModuleIndex, ModuleChannel, GlobalChannel)) \
  X(int, nwGnGlobalAO_Get, (int NodeID, int ModuleIndex, int ModuleChannel, int* GlobalChannel), (NodeID, ModuleIndex, ModuleChannel, GlobalChannel)) \
  X(int, nwGnGlobalMDIO_Get, (int NodeID, int ModuleIndex, int ModuleChannel, int* GlobalChannel), (NodeID, ModuleIndex, ModuleChannel, GlobalChannel)) \
  X(int, nwGnGlobalCNT_Get, (int NodeID, int ModuleIndex, int ModuleChannel, int* GlobalChannel), (NodeID, ModuleIndex, ModuleChannel, GlobalChannel))

// Motion (nwm): servo, configuration, home, single axis, interpolation,
// master/slave, status, latch, pulser, override, node information, motion-module
// digital I/O. NodeRecord is one 760-byte node record, NodeTable a count and
// 255 such records.
#define NWSDK_MOTION(X) \
  X(int, nwmGnAlarmReset, (int Axis, int IsReset), (Axis, IsReset)) \
  X(int, nwmGnServoOn_Set, (int Axis, int Enable), (Axis, Enable)) \
  X(int, nwmGnServoOn_Get, (int Axis, int* IsEnabled), (Axis, IsEnabled)) \
  X(int, nwmCfgMioProperty_Set, (int Axis, int PropId, int PropVal), (Axis, PropId, PropVal)) \
  X(int, nwmCfgMioProperty_Get, (int Axis, int PropId, int* PropVal), (Axis, PropId, PropVal)) \
  X(int, nwmCfgFilter_Set, (int Axis, int IsEnable), (Axis, IsEnable)) \
  X(int, nwmCfgFilter_Get, (int Axis, int* IsEnable), (Axis, IsEnable)) \
  X(int, nwmCfgFilterAB_Set, (int Axis, int Target, int IsEnable), (Axis, Target, IsEnable)) \
  X(int, nwmCfgFilterAB_Get, (int Channel, int Target, int* IsEnabled), (Channel, Target, IsEnabled)) \
  X(int, nwmCfgInMode_Set, (int Axis, int InputMode, int IsReverse), (Axis, InputMode, IsReverse)) \
  X(int, nwmCfgInMode_Get, (int Axis, int* InputMode, int* IsReversed), (Axis, InputMode, IsReversed)) \
  X(int, nwmCfgOutMode_Set, (int Axis, int OutputMode), (Axis, OutputMode)) \
  X(int, nwmCfgOutMode_Get, (int Axis, int* OutputMode), (Axis, OutputMode)) \
  X(int, nwmCfgCtrlMode_Set, (int Axis, int CtrlMode), (Axis, CtrlMode)) \
  X(int, nwmCfgCtrlMode_Get, (int Axis, int* CtrlMode), (Axis, CtrlMode)) \
  X(int, nwmCfgInOutRatio_Set, (int Axis, double Ratio), (Axis, Ratio)) \
  X(int, nwmCfgInOutRatio_Get, (int Axis, double* Ratio), (Axis, Ratio)) \
  X(int, nwmCfgUnitDist_Set, (int Axis, double UnitDist), (Axis, UnitDist)) \
  X(int, nwmCfgUnitDist_Get, (int Axis, double* UnitDist), (Axis, UnitDist)) \
  X(int, nwmCfgUnitSpeed_Set, (int Axis, double UnitSpeed), (Axis, UnitSpeed)) \
  X(int, nwmCfgUnitSpeed_Get, (int Axis, double* UnitSpeed), (Axis, UnitSpeed)) \
  X(int, nwmCfgSpeedRange_Set, (int Axis, double MaxPPS), (Axis, MaxPPS)) \
  X(int, nwmCfgSpeedRange_Get, (int Axis, double* MinPPS, double* MaxPPS), (Axis, MinPPS, MaxPPS)) \
  X(int, nwmCfgSpeedPattern_Set, (int Axis, int SpeedMode, double WorkSpeed, double Accel, double Decel), (Axis, SpeedMode, WorkSpeed, Accel, Decel)) \
  X(int, nwmCfgSpeedPattern_Get, (int Axis, int* SpeedMode, double* WorkSpeed, double* Accel, double* Decel), (Axis, SpeedMode, WorkSpeed, Accel, Decel)) \
  X(int, nwmCfgSoftLimit_Set, (int Axis, int IsEnable, double LimitN, double LimitP), (Axis, IsEnable, LimitN, LimitP)) \
  X(int, nwmCfgSoftLimit_Get, (int Axis, int* IsEnable, double* LimitN, double* LimitP), (Axis, IsEnable, LimitN, LimitP)) \
  X(int, nwmCfgRingCntr_Set, (int Channel, int TargCntr, int IsEnable, double CntMax), (Channel, TargCntr, IsEnable, CntMax)) \
  X(int, nwmCfgRingCntr_Get, (int Channel, int TargCntr, int* IsEnable, double* CntMax), (Channel, TargCntr, IsEnable, CntMax)) \
  X(int, nwmCfgSeqMode_Set, (int SeqMode), (SeqMode)) \
  X(int, nwmCfgSeqMode_Get, (int* SeqMode), (SeqMode)) \
  X(int, nwmHomeConfig_Set, (int Axis, int HomeMode, int Dir, int EzCount, double EscDist, double Offset), (Axis, HomeMode, Dir, EzCount, EscDist, Offset)) \
  X(int, nwmHomeConfig_Get, (int Axis, int* HomeMode, int* Dir, int* EzCount, double* EscDist, double* Offset), (Axis, HomeMode, Dir, EzCount, EscDist, Offset)) \
  X(int, nwmHomePosClrMode_Set, (int Axis, int PosClrMode), (Axis, PosClrMode)) \
  X(int, nwmHomePosClrMode_Get, (int Axis, int* PosClrMode), (Axis, PosClrMode)) \
  X(int, nwmHomeSpeedPattern_Set, (int Axis, int SpeedMode, double Vel, double Accel, double Decel, double RevVel), (Axis, SpeedMode, Vel, Accel, Decel, RevVel)) \
  X(int, nwmHomeSpeedPattern_Get, (int Axis, int* SpeedMode, double* Vel, double* Accel, double* Decel, double* RevVel), (Axis, SpeedMode, Vel, Accel, Decel, RevVel)) \
  X(int, nwmHomeMoveStart, (int Axis), (Axis)) \
  X(int, nwmHomeMove, (int Axis, int IsBlocking), (Axis, IsBlocking)) \
  X(int, nwmHomeSuccess_Get, (int Axis, int* IsSuccess), (Axis, IsSuccess)) \
  X(int, nwmHomeSuccess_Set, (int Axis, int IsSuccess), (Axis, IsSuccess)) \
  X(int, nwmHomeIsBusy, (int Axis, int* IsBusy), (Axis, IsBusy)) \
  X(int, nwmHomeWaitDone, (int Axis, int IsBlocking), (Axis, IsBlocking)) \
  X(int, nwmSxSpeedRatio_Set, (int Axis, int SpeedMode, double VelRatio, double AccRatio, double DecRatio), (Axis, SpeedMode, VelRatio, AccRatio, DecRatio)) \
  X(int, nwmSxSpeedRatio_Get, (int Axis, int* SpeedMode, double* VelRatio, double* AccRatio, double* DecRatio), (Axis, SpeedMode, VelRatio, AccRatio, DecRatio)) \
  X(int, nwmSxMoveStart, (int Axis, double Distance), (Axis, Distance)) \
  X(int, nwmSxMove, (int Axis, double Distance, int IsBlocking), (Axis, Distance, IsBlocking)) \
  X(int, nwmSxMoveToStart, (int Axis, double Position), (Axis, Position)) \
  X(int, nwmSxMoveTo, (int Axis, double Position, int IsBlocking), (Axis, Position, IsBlocking)) \
  X(int, nwmSxVMoveStart, (int Axis, int Dir), (Axis, Dir)) \
  X(int, nwmSxStop, (int Axis, int IsWaitComplete, int IsBlocking), (Axis, IsWaitComplete, IsBlocking)) \
  X(int, nwmSxStopEmg, (int Axis), (Axis)) \
  X(int, nwmSxIsDone, (int Axis, int* IsDone), (Axis, IsDone)) \
  X(int, nwmSxWaitDone, (int Axis, int IsBlocking), (Axis, IsBlocking)) \
  X(int, nwmSxTargetPos_Get, (int Channel, double* Position), (Channel, Position)) \
  X(int, nwmSxOptIniSpeed_Set, (int Axis, double IniSpeed), (Axis, IniSpeed)) \
  X(int, nwmSxOptIniSpeed_Get, (int Axis, double* IniSpeed), (Axis, IniSpeed)) \
  X(int, nwmSxOptRdpOffset_Set, (int Axis, double OffsetDist), (Axis, OffsetDist)) \
  X(int, nwmSxOptRdpOffset_Get, (int Axis, double* OffsetDist), (Axis, OffsetDist)) \
  X(int, nwmSxMoveStart2V, (int Axis, double Distance, double Vel2), (Axis, Distance, Vel2)) \
  X(int, nwmSxMoveToStart2V, (int Axis, double Position, double Vel2), (Axis, Position, Vel2)) \
  X(int, nwmIxMapAxes, (int MapIndex, int NodeID, int MapMask1, int MapMask2), (MapIndex, NodeID, MapMask1, MapMask2)) \
  X(int, nwmIxVelCorrMode_Set, (int MapIndex, int VelCorrOpt1, int VelCorrOpt2), (MapIndex, VelCorrOpt1, VelCorrOpt2)) \
  X(int, nwmIxVelCorrMode_Get, (int MapIndex, int* VelCorrOpt1, int* VelCorrOpt2), (MapIndex, VelCorrOpt1, VelCorrOpt2)) \
  X(int, nwmIxUnMap, (int MapIndex), (MapIndex)) \
  X(int, nwmIxSpeedPattern_Set, (int MapIndex, int IsVectorSpeed, int SpeedMode, double Vel, double Acc, double Dec), (MapIndex, IsVectorSpeed, SpeedMode, Vel, Acc, Dec)) \
  X(int, nwmIxSpeedPattern_Get, (int MapIndex, int* IsVectorSpeed, int* SpeedMode, double* Vel, double* Acc, double* Dec), (MapIndex, IsVectorSpeed, SpeedMode, Vel, Acc, Dec)) \
  X(int, nwmIxLine, (int MapIndex, const double* DistList, int IsBlocking), (MapIndex, DistList, IsBlocking)) \
  X(int, nwmIxLineStart, (int MapIndex, const double* DistList), (MapIndex, DistList)) \
  X(int, nwmIxLineTo, (int MapIndex, const double* PosList, int IsBlocking), (MapIndex, PosList, IsBlocking)) \
  X(int, nwmIxLineToStart, (int MapIndex, const double* PosList), (MapIndex, PosList)) \
  X(int, nwmIxArcA, (int MapIndex, double XCentOffset, double YCentOffset, double EndAngle, int IsBlocking), (MapIndex, XCentOffset, YCentOffset, EndAngle, IsBlocking)) \
  X(int, nwmIxArcAStart, (int MapIndex, double XCentOffset, double YCentOffset, double EndAngle), (MapIndex, XCentOffset, YCentOffset, EndAngle)) \
  X(int, nwmIxArcATo, (int MapIndex, double XCent, double YCent, double EndAngle, int IsBlocking), (MapIndex, XCent, YCent, EndAngle, IsBlocking)) \
  X(int, nwmIxArcAToStart, (int MapIndex, double XCent, double YCent, double EndAngle), (MapIndex, XCent, YCent, EndAngle)) \
  X(int, nwmIxArcP, (int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction, int IsBlocking), (MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction, IsBlocking)) \
  X(int, nwmIxArcPStart, (int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction), (MapIndex, XCentOffset, YCentOffset, XEndPointDist, YEndPointDist, Direction)) \
  X(int, nwmIxArcPTo, (int MapIndex, double XCent, double YCent, double XEndPointDist, double YEndPointDist, int Direction, int IsBlocking), (MapIndex, XCent, YCent, XEndPointDist, YEndPointDist, Direction, IsBlocking)) \
  X(int, nwmIxArcPToStart, (int MapIndex, double XCent, double YCent, double XEndPointDist, double YEndPointDist, int Direction), (MapIndex, XCent, YCent, XEndPointDist, YEndPointDist, Direction)) \
  X(int, nwmIxArc3P, (int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking), (MapIndex, P2X, P2Y, P3X, P3Y, EndAngle, IsBlocking)) \
  X(int, nwmIxArc3PStart, (int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle), (MapIndex, P2X, P2Y, P3X, P3Y, EndAngle)) \
  X(int, nwmIxArc3PTo, (int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking), (MapIndex, P2X, P2Y, P3X, P3Y, EndAngle, IsBlocking)) \
  X(int, nwmIxArc3PToStart, (int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle), (MapIndex, P2X, P2Y, P3X, P3Y, EndAngle)) \
  X(int, nwmIxStop, (int MapIndex), (MapIndex)) \
  X(int, nwmIxStopEmg, (int MapIndex), (MapIndex)) \
  X(int, nwmIxIsDone, (int MapIndex, int* IsDone), (MapIndex, IsDone)) \
  X(int, nwmIxWaitDone, (int MapIndex, int IsBlocking), (MapIndex, IsBlocking)) \
  X(int, nwmMsRegisterSlave, (int Axis, double MaxSpeed, int IsInverse), (Axis, MaxSpeed, IsInverse)) \
  X(int, nwmMsUnregisterSlave, (int Axis), (Axis)) \
  X(int, nwmMsCheckSlaveState, (int SlaveAxis, int* SlaveState), (SlaveAxis, SlaveState)) \
  X(int, nwmMsMasterAxis_Get, (int SlaveAxis, int* MasterAxis), (SlaveAxis, MasterAxis)) \
  X(int, nwmStCount_Set, (int Axis, int Target, int Count), (Axis, Target, Count)) \
  X(int, nwmStCount_Get, (int Axis, int Source, int* Count), (Axis, Source, Count)) \
  X(int, nwmStPosition_Set, (int Axis, int Target, double Position), (Axis, Target, Position)) \
  X(int, nwmStPosition_Get, (int Axis, int Source, double* Position), (Axis, Source, Position)) \
  X(int, nwmStSpeed_Get, (int Axis, int Source, double* Speed), (Axis, Source, Speed)) \
  X(int, nwmStReadMotionState, (int Axis, int* MotStates), (Axis, MotStates)) \
  X(int, nwmStReadMioStatuses, (int Axis, int* MioStates), (Axis, MioStates)) \
  X(int, nwmStGetMstString, (int MstCode, char* Buffer, int BufferLen), (MstCode, Buffer, BufferLen)) \
  X(int, nwmStReadIOMessageCount, (unsigned int* IOMessageCount), (IOMessageCount)) \
  X(int, nwmLtcIsLatched, (int Axis, int* IsLatched), (Axis, IsLatched)) \
  X(int, nwmLtcReadLatch, (int Axis, int Counter, double* LatchedPos), (Axis, Counter, LatchedPos)) \
  X(int, nwmPlsrInMode_Set, (int Channel, int InputMode, int IsInverse), (Channel, InputMode, IsInverse)) \
  X(int, nwmPlsrInMode_Get, (int Channel, int* InputMode, int* IsInverse), (Channel, InputMode, IsInverse)) \
  X(int, nwmPlsrGain_Set, (int Channel, int GainFactor, int DivFactor), (Channel, GainFactor, DivFactor)) \
  X(int, nwmPlsrGain_Get, (int Channel, int* GainFactor, int* DivFactor), (Channel, GainFactor, DivFactor)) \
  X(int, nwmPlsrHomeMoveStart, (int Channel, int HomeType), (Channel, HomeType)) \
  X(int, nwmPlsrVMoveStart, (int Channel), (Channel)) \
  X(int, nwmPlsrMove, (int Channel, double Distance, int IsBlocking), (Channel, Distance, IsBlocking)) \
  X(int, nwmPlsrMoveStart, (int Channel, double Distance), (Channel, Distance)) \
  X(int, nwmPlsrMoveToStart, (int Channel, double Position), (Channel, Position)) \
  X(int, nwmPlsrMoveTo, (int Channel, double Position, int IsBlocking), (Channel, Position, IsBlocking)) \
  X(int, nwmOverrideSpeedSet, (int Axis), (Axis)) \
  X(int, nwmOverrideMove, (int Axis, double NewDistance, int IsHardApply, int* AppliedState), (Axis, NewDistance, IsHardApply, AppliedState)) \
  X(int, nwmOverrideMoveTo, (int Axis, double NewPosition, int IsHardApply, int* AppliedState), (Axis, NewPosition, IsHardApply, AppliedState)) \
  X(int, nwmAdvGetNodeInformation, (int NodeID, void* NodeRecord), (NodeID, NodeRecord)) \
  X(int, nwmAdvGetAllNodeInformation, (void* NodeTable), (NodeTable)) \
  X(int, nwmAdvErcOut, (int Axis), (Axis)) \
  X(int, nwmAdvErcReset, (int Axis), (Axis)) \
  X(int, nwmAdvManualPacket, (int NodeID, int CommandNo, const double* SendBuffer, int NumSendData, double* RecvBuffer, int NumRecvData, int SendFlag, int RecvFlag), (NodeID, CommandNo, SendBuffer, NumSendData, RecvBuffer, NumRecvData, SendFlag, RecvFlag)) \
  X(int, nwmDiOne_Get, (int Channel, int* State), (Channel, State)) \
  X(int, nwmDiMulti_Get, (int IniChannel, int NumChannels, int* InputState), (IniChannel, NumChannels, InputState)) \
  X(int, nwmDoOne_Put, (int Channel, int OutState), (Channel, OutState)) \
  X(int, nwmDoOne_Get, (int Channel, int* OutState), (Channel, OutState)) \
  X(int, nwmDoMulti_Put, (int IniChannel, int NumChannels, int OutStates), (IniChannel, NumChannels, OutStates)) \
  X(int, nwmDoMulti_Get, (int IniChannel, int NumChannels, int* OutStates), (IniChannel, NumChannels, OutStates))

// Interlock, counters, analog inputs and outputs.
#define NWSDK_IO(X) \
  X(int, nwil_Set, (int NodeID, int Interlock_Type, int bEnable), (NodeID, Interlock_Type, bEnable)) \
  X(int, nwil_Get, (int NodeID, int Interlock_Type, int* bIsEnabled), (NodeID, Interlock_Type, bIsEnabled)) \
  X(int, nwilDisconnectTimeout_Set, (int NodeID, int Interlock_Type, int dwTimeOut), (NodeID, Interlock_Type, dwTimeOut)) \
  X(int, nwilDisconnectTimeout_Get, (int NodeID, int Interlock_Type, int* pdwTimeOut), (NodeID, Interlock_Type, pdwTimeOut)) \
  X(int, nwilActionModeOne_Set, (int NodeID, int ModuleType, int Channel, int ActionMode), (NodeID, ModuleType, Channel, ActionMode)) \
  X(int, nwilActionModeOne_Get, (int NodeID, int ModuleType, int Channel, int* pdwActionMode), (NodeID, ModuleType, Channel, pdwActionMode)) \
  X(int, nwilActionModeMulti_Set, (int NodeID, int ModuleType, int IniChan, int NumChan, int ActionModes), (NodeID, ModuleType, IniChan, NumChan, ActionModes)) \
  X(int, nwilActionModeMulti_Get, (int NodeID, int ModuleType, int IniChan, int NumChan, int* pdwActionModes), (NodeID, ModuleType, IniChan, NumChan, pdwActionModes)) \
  X(int, nwcEdgeOne_Set, (int Channel, int EdgeMode), (Channel, EdgeMode)) \
  X(int, nwcEdgeOne_Get, (int Channel, int* EdgeMode), (Channel, EdgeMode)) \
  X(int, nwcEdgeMulti_Set, (int IniChannel, int NumChannels, int EdgeModeMask), (IniChannel, NumChannels, EdgeModeMask)) \
  X(int, nwcEdgeMulti_Get, (int IniChannel, int NumChannels, int* EdgeModeMask), (IniChannel, NumChannels, EdgeModeMask)) \
  X(int, nwcClearOne, (int Channel), (Channel)) \
  X(int, nwcClearMulti, (int IniChannel, int NumChannels), (IniChannel, NumChannels)) \
  X(int, nwcClearAll, (int NodeID), (NodeID)) \
  X(int, nwc_Get, (int Channel, int* Count), (Channel, Count)) \
  X(int, nwcEnableOne_Set, (int Channel, int Enable), (Channel, Enable)) \
  X(int, nwcEnableOne_Get, (int Channel, int* IsEnabled), (Channel, IsEnabled)) \
  X(int, nwcEnableMulti_Set, (int IniChannel, int NumChannels, int EnableMask), (IniChannel, NumChannels, EnableMask)) \
  X(int, nwcEnableMulti_Get, (int IniChannel, int NumChannels, int* EnabledMask), (IniChannel, NumChannels, EnabledMask)) \
  X(int, nwcOverflowFlagGetOne, (int Channel, int* OverflowStatus), (Channel, OverflowStatus)) \
  X(int, nwcOverflowFlagGetMulti, (int IniChannel, int NumChannels, int* OverflowStates), (IniChannel, NumChannels, OverflowStates)) \
  X(int, nwcOverflowFlagClearOne, (int Channel), (Channel)) \
  X(int, nwcOverflowFlagClearMulti, (int IniChannel, int NumChannels), (IniChannel, NumChannels)) \
  X(int, nwcOverflowFlagClearAll, (int NodeID), (NodeID)) \
  X(int, nwcFilterFreq_Set, (int Channel, int FilterFreq), (Channel, FilterFreq)) \
  X(int, nwcFilterFreq_Get, (int Channel, int* FilterFreq), (Channel, FilterFreq)) \
  X(int, nwaiVoltRangeMode_Set, (int Channel, int RangeMode), (Channel, RangeMode)) \
  X(int, nwaiVoltRangeMode_Get, (int Channel, int* RangeMode), (Channel, RangeMode)) \
  X(int, nwaiRangeDigit_Get, (int Channel, int* DigitMin, int* DigitMax), (Channel, DigitMin, DigitMax)) \
  X(int, nwaiDigit_Get, (int Channel, int* Digit), (Channel, Digit)) \
  X(int, nwaiVolt_Get, (int Channel, double* fVolt), (Channel, fVolt)) \
  X(int, nwaiCurrent_Get, (int Channel, double* fCurrent), (Channel, fCurrent)) \
  X(int, nwaoDigit_Out, (int Channel, int Digit), (Channel, Digit)) \
  X(int, nwaoVolt_Out, (int Channel, double fVolt), (Channel, fVolt)) \
  X(int, nwaoCurrent_Out, (int Channel, double fCurrent), (Channel, fCurrent))

// Digital I/O modules.
#define NWSDK_DIO(X) \
  X(int, nwdioMode_Set, (int Channel, int InOutMode), (Channel, InOutMode)) \
  X(int, nwdioMode_Get, (int Channel, int* InOutMode), (Channel, InOutMode)) \
  X(int, nwdioModeMulti_Set, (int IniChan, int NumChan, int InOutModeMask), (IniChan, NumChan, InOutModeMask)) \
  X(int, nwdioModeMulti_Get, (int IniChan, int NumChan, int* InOutModeMask), (IniChan, NumChan, InOutModeMask)) \
  X(int, nwdioLogicOne_Set, (int Channel, int Logic), (Channel, Logic)) \
  X(int, nwdioLogicOne_Get, (int Channel, int* Logic), (Channel, Logic)) \
  X(int, nwdioLogicMulti_Set, (int IniChan, int NumChan, int LogicMask), (IniChan, NumChan, LogicMask)) \
  X(int, nwdioLogicMulti_Get, (int IniChan, int NumChan, int* LogicMask), (IniChan, NumChan, LogicMask)) \
  X(int, nwdioOne_Get, (int Channel, int* State), (Channel, State)) \
  X(int, nwdioOne_Put, (int Channel, int State), (Channel, State)) \
  X(int, nwdioMulti_Get, (int IniChan, int NumChan, int* States), (IniChan, NumChan, States)) \
  X(int, nwdioMulti_Put, (int IniChan, int NumChan, int States), (IniChan, NumChan, States)) \
  X(int, nwdioOneF_Get, (int Channel, int CutoffTime_us, int* State), (Channel, CutoffTime_us, State)) \
  X(int, nwdioMultiF_Get, (int IniChan, int NumChan, int CutoffTime_us, int* States), (IniChan, NumChan, CutoffTime_us, States)) \
  X(int, nwdioPulseOne, (int Channel, int IsOnPulse, int Duration, int IsWaitPulseEnd), (Channel, IsOnPulse, Duration, IsWaitPulseEnd)) \
  X(int, nwdioPulseMulti, (int IniChan, int NumChan, int OutStates, int Duration, int IsWaitPulseEnd), (IniChan, NumChan, OutStates, Duration, IsWaitPulseEnd))

// Utility: user data and versions, message pumps, sync counters and waits.
#define NWSDK_UTL(X) \
  X(int, nwutlUserData_Set, (int NodeID, int NumByte, const char* szText), (NodeID, NumByte, szText)) \
  X(int, nwutlUserData_Get, (int NodeID, int* NumByte, char* szText), (NodeID, NumByte, szText)) \
  X(int, nwutlUserVersion_Set, (int NodeID, int Version), (NodeID, Version)) \
  X(int, nwutlUserVersion_Get, (int NodeID, int* pVersion), (NodeID, pVersion)) \
  X(int, nwutlNodeVersion_Get, (int NodeID, int* pVersion), (NodeID, pVersion)) \
  X(int, nwutlLibVersion_Get, (int* pVersionMS, int* pVersionLS), (pVersionMS, pVersionLS)) \
  X(int, nwutlPumpSingleMessage, (), ()) \
  X(int, nwutlPumpMultiMessage, (unsigned int nTimeout), (nTimeout)) \
  X(int, nwutlSyncCount_Get, (int NodeID, int* pSyncCount), (NodeID, pSyncCount)) \
  X(int, nwutlIOSyncCount_Get, (int NodeID, int* pSyncCount), (NodeID, pSyncCount)) \
  X(int, nwutlSyncWait, (int NodeID, int IsBlocking), (NodeID, IsBlocking)) \
  X(int, nwutlTimeStamp_Get, (int NodeID, int* pTimeStamp), (NodeID, pTimeStamp))

// Exported but not bound by the motion library: actual-speed check and
// velocity correction, the multi-axis family, input-only and output-only
// digital modules.
#define NWSDK_EXTRA(X) \
  X(int, nwmCfgActSpdCheck_Set, (int Axis, int IsEnable, int Interval), (Axis, IsEnable, Interval)) \
  X(int, nwmCfgActSpdCheck_Get, (int Axis, int* IsEnable, int* Interval), (Axis, IsEnable, Interval)) \
  X(int, nwmCfgVelCorrRatio_Set, (int Axis, double fCorrRatio), (Axis, fCorrRatio)) \
  X(int, nwmCfgVelCorrRatio_Get, (int Axis, double* fCorrRatio), (Axis, fCorrRatio)) \
  X(int, nwmMxVMoveStart, (int NumAxes, const int* AxisList, const int* DirList), (NumAxes, AxisList, DirList)) \
  X(int, nwmMxMoveStart, (int NumAxes, const int* AxisList, const double* DistList), (NumAxes, AxisList, DistList)) \
  X(int, nwmMxMoveTo, (int NumAxes, const int* AxisList, const double* PosList, int IsBlocking), (NumAxes, AxisList, PosList, IsBlocking)) \
  X(int, nwmMxMoveToStart, (int NumAxes, const int* AxisList, const double* PosList), (NumAxes, AxisList, PosList)) \
  X(int, nwmMxStop, (int NumAxes, const int* AxisList, int IsWaitComplete, int IsBlocking), (NumAxes, AxisList, IsWaitComplete, IsBlocking)) \
  X(int, nwmMxStopEmg, (int NumAxes, const int* AxisList), (NumAxes, AxisList)) \
  X(int, nwmMxIsDone, (int NumAxes, const int* AxisList, int* IsDone), (NumAxes, AxisList, IsDone)) \
  X(int, nwmMxWaitDone, (int NumAxes, const int* AxisList, int IsBlocking), (NumAxes, AxisList, IsBlocking)) \
  X(int, nwdiLogicOne_Set, (int Channel, int InputLogic), (Channel, InputLogic)) \
  X(int, nwdiLogicOne_Get, (int Channel, int* InputLogic), (Channel, InputLogic)) \
  X(int, nwdiLogicMulti_Set, (int IniChan, int NumChan, int LogicMask), (IniChan, NumChan, LogicMask)) \
  X(int, nwdiLogicMulti_Get, (int IniChan, int NumChan, int* LogicMask), (IniChan, NumChan, LogicMask)) \
  X(int, nwdiOne_Get, (int Channel, int* InputState), (Channel, InputState)) \
  X(int, nwdiMulti_Get, (int IniChan, int NumChan, int* InputStates), (IniChan, NumChan, InputStates)) \
  X(int, nwdiOneF_Get, (int Channel, int CutoffTime_us, int* InputState), (Channel, CutoffTime_us, InputState)) \
  X(int, nwdiMultiF_Get, (int IniChan, int NumChan, int CutoffTime_us, int* InputStates), (IniChan, NumChan, CutoffTime_us, InputStates)) \
  X(int, nwdoLogicOne_Set, (int Channel, int OutputLogic), (Channel, OutputLogic)) \
  X(int, nwdoLogicOne_Get, (int Channel, int* OutputLogic), (Channel, OutputLogic)) \
  X(int, nwdoLogicMulti_Set, (int IniChan, int NumChan, int LogicMask), (IniChan, NumChan, LogicMask)) \
  X(int, nwdoLogicMulti_Get, (int IniChan, int NumChan, int* LogicMask), (IniChan, NumChan, LogicMask)) \
  X(int, nwdoOne_Put, (int Channel, int OutState), (Channel, OutState)) \
  X(int, nwdoOne_Get, (int Channel, int* OutState), (Channel, OutState)) \
  X(int, nwdoMulti_Put, (int IniChan, int NumChan, int OutStates), (IniChan, NumChan, OutStates)) \
  X(int, nwdoMulti_Get, (int IniChan, int NumChan, int* OutStates), (IniChan, NumChan, OutStates)) \
  X(int, nwdoPulseOne, (int Channel, int IsOnPulse, int Duration, int IsWaitPulseEnd), (Channel, IsOnPulse, Duration, IsWaitPulseEnd)) \
  X(int, nwdoPulseMulti, (int IniChan, int NumChan, int OutStates, int Duration, int IsWaitPulseEnd), (IniChan, NumChan, OutStates, Duration, IsWaitPulseEnd)) \
  X(int, nwmMxMove, (int NumAxes, const int* AxisList, const double* DistList, int IsBlocking), (NumAxes, AxisList, DistList, IsBlocking)) \
  X(int, nwmIxWaitDone_Line, (int Word0, int Word1, int Word2, int Word3), (Word0, Word1, Word2, Word3))

// Named in the binding table but not exported by the networked SDK: their
// slots stay empty, and the cm members that need them fail.
#define NWSDK_UNEXPORTED(X) \
  X(int, nwmSxCorrection_Set, (int Axis, int CorrMode, double CorrAmount, double CorrVel, int CntrMask), (Axis, CorrMode, CorrAmount, CorrVel, CntrMask)) \
  X(int, nwmSxCorrection_Get, (int Axis, int* CorrMode, double* CorrAmount, double* CorrVel, int* CntrMask), (Axis, CorrMode, CorrAmount, CorrVel, CntrMask))

// Every exported row, in binding order.
#define NWSDK_ALL(X) \
  NWSDK_GN(X) \
  NWSDK_MOTION(X) \
  NWSDK_IO(X) \
  NWSDK_DIO(X) \
  NWSDK_UTL(X)

#ifdef __cplusplus

namespace nwsdk {

// Function type of each row: nwsdk::sig::nwmSxMove = int(int, double, int).
namespace sig {
// Each row's Params group is already a parenthesised, typed parameter list, so pasting it after
// the result type gives a function type; the Args group is ignored. For example, X(int, nwGnLoad,
// (), ()) becomes using nwGnLoad = int(); and nwmIxLine becomes int(int, const double*, int). The
// parameter names that stay inside the alias do not change the type. The alias is a function type,
// not a pointer, so a slot that stores one must be declared as sig::Name*.
#define NWSDK_SIG_(R, Name, Params, Args) using Name = R Params;
// The three expansions here cover the bound rows in binding order, then the exported-but-unbound
// rows, then the two rows that are named in the binding table but not exported. Because of that,
// nwmSxCorrection_Set and _Get still get a type that an empty slot can be declared with. Each row
// makes one alias in namespace sig, so these names do not clash with the C functions of the same
// names. The helper macro is undefined straight afterwards so that it cannot leak into other
// X-expansions.
NWSDK_ALL(NWSDK_SIG_)
NWSDK_EXTRA(NWSDK_SIG_)
NWSDK_UNEXPORTED(NWSDK_SIG_)
#undef NWSDK_SIG_
}  // namespace sig

}  // namespace nwsdk

#endif  // __cplusplus
