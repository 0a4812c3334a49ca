// The simulated PCI board SDK: one device with a configurable number of axes
// on the shared motion engine. Unit factors and speed patterns live here,
// motion in the engine. One mutex guards everything; the interrupt handler
// runs on the SDK's own thread without it.
//
// Each method that a row of pmxsdk_api.h names is that function; rows
// without a method get the generic behaviour of Default (checks, then stored
// Set/Get pairs, else 0 with zeroed outputs).
#pragma once

#include "MotionConfig.h"
#include "MotionEngine.h"
#include "PmxErrors.h"
#include "PmxSimControl.h"
#include "SimClock.h"
#include "pmxsdk_api.h"

#include <array>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

namespace pmxsim {

inline constexpr int kMaps = 16;
inline constexpr int kLists = 8;
// Queued items per list: a list file carries up to 999 rows.
inline constexpr std::size_t kListCapacity = 1024;
// Motion digital channels: the monitor's channel a + a / 2 + m reaches 95 on 64 axes.
inline constexpr int kDioChannels = 128;
inline constexpr int kUserTable = 256;

// Machine-I/O status bits (PciMioStatus), as the motion I/O monitor reads them.
enum MioBit : int {
  kMioReady = 1 << 0,       // RDY: servo ready
  kMioAlarm = 1 << 1,       // ALM
  kMioPlusLimit = 1 << 2,   // +EL
  kMioMinusLimit = 1 << 3,  // -EL
  kMioOrigin = 1 << 4,      // ORG
  kMioDirMinus = 1 << 5,    // DIR: travelling towards minus
  kMioCompare = 1 << 7,     // PCS: position compare output
  kMioErc = 1 << 8,         // ERC: deviation counter clear output
  kMioIndex = 1 << 9,       // EZ: on an index pulse
  kMioClear = 1 << 10,      // CLR: counter clear input
  kMioLatch = 1 << 11,      // LTC: the latch input fired
  kMioSlowDown = 1 << 12,   // SD
  kMioInPosition = 1 << 13, // INP
  kMioPlusDrive = 1 << 14,  // +DR switch
  kMioMinusDrive = 1 << 15, // -DR switch
  kMioStart = 1 << 16,      // STA
  kMioStop = 1 << 17,       // STP
};

// Interrupt event bits the SDK raises by itself (the others come only
// from the test call).
enum EventBit : int {
  kEventNormalStop = 1 << 0,       // a motion ended as asked (target, stop, emergency stop)
  kEventSuccessiveStart = 1 << 1,  // a queued list move started as the one before ended
  kEventAccelStart = 1 << 4,
  kEventAccelEnd = 1 << 5,
  kEventDecelStart = 1 << 6,
  kEventDecelEnd = 1 << 7,
  kEventCompare = 1 << 12,  // a position-compare output fired
  kEventLatch = 1 << 14,    // the LTC input latched the counters
  kEventDrInput = 1 << 17,  // the DR switch input changed
};
inline constexpr int kPhaseEvents = kEventAccelStart | kEventAccelEnd | kEventDecelStart | kEventDecelEnd;
inline constexpr int kEventBits = 0x7FFFF;  // bits 0..18

// Acceleration and deceleration events of an axis whose phase went from
// `from` to `to` between two looks. `ended`: a motion ended normally in
// between, `halted`: it was cut short (no deceleration); `accel`/`decel`:
// whether its profile ramps at all, for phases passed unseen.
int phaseEvents(axiora::sim::MotionPhase from, axiora::sim::MotionPhase to, bool ended, bool halted,
                bool accel, bool decel);

class Sdk final : public Device {
 public:
  Sdk();
  ~Sdk() override;

  // Device (control library).
  int advance(double seconds) override;
  double time() override;
  void clockChanged() override;
  int setAlarm(int axis, bool on) override;
  int setLimit(int axis, bool plusSide, bool active) override;
  int latch(int axis) override;
  int forceInput(int channel, int state) override;
  int raiseInterrupt(int axis, int bits, int errorStatus) override;
  int setRegister(int axis, int reg, unsigned value) override;
  int pulserFeed(int axis, long long pulses) override;
  int compareOutputs(int axis, double* where, int max) override;
  int setDrInput(int axis, bool on) override;

  void noteResult(int code) {
    if (code < 0) lastCode_.store(code, std::memory_order_relaxed);
  }

  template <typename... A>
  int Default(const char* stem, const char* params, std::tuple<A...> args);

  // Axes mapped to the map, or -1 for a bad map (for the journal's lists).
  int mapAxisCount(int map) const;

  // General.
  int GnDeviceLoad(int IsResetDevice, int* NumDevices);
  int GnDeviceUnload();
  int GnDeviceIsLoaded(int* IsLoaded);
  int GnDeviceReset();
  int GnInitFromFile(const char* FilePath);
  int GnInitFromFile_MapOnly(const char* FilePath, int IsMapOnly);
  int GnSetServoOn(int Axis, int Enable);
  int GnGetServoOn(int Axis, int* IsEnabled);
  int GnSetAlarmRes(int Axis, int IsReset);
  int GnGetAlarmRes(int Axis, int* IsReset);
  int GnSetEmergency(int IsEnable, int IsDecStop);
  int GnGetEmergency(int* IsEnabled);

  // Configuration kept here and applied to the engine.
  int CfgSetUnitDist(int Axis, double UnitDist);
  int CfgGetUnitDist(int Axis, double* UnitDist);
  int CfgSetUnitSpeed(int Axis, double UnitSpeed);
  int CfgGetUnitSpeed(int Axis, double* UnitSpeed);
  int CfgSetSpeedRange(int Axis, double MaxPPS);
  int CfgGetSpeedRange(int Axis, double* MinPPS, double* MaxPPS);
  int CfgSetSpeedPattern(int Axis, int SpeedMode, double WorkSpeed, double Accel, double Decel);
  int CfgGetSpeedPattern(int Axis, int* SpeedMode, double* WorkSpeed, double* Accel, double* Decel);
  int CfgSetSoftLimit(int Axis, int IsEnable, double LimitN, double LimitP);
  int CfgGetSoftLimit(int Axis, int* IsEnable, double* LimitN, double* LimitP);
  // Further settings kept in the configuration image.
  int CfgSetMioProperty(int Axis, int PropId, int PropVal);
  int CfgGetMioProperty(int Axis, int PropId, int* PropVal);
  int CfgSetFilterAB(int Axis, int Target, int IsEnable);
  int CfgGetFilterAB(int Channel, int Target, int* IsEnabled);
  int CfgSetInMode(int Axis, int InputMode, int IsReverse);
  int CfgGetInMode(int Axis, int* InputMode, int* IsReversed);
  int CfgSetOutMode(int Axis, int OutputMode);
  int CfgGetOutMode(int Axis, int* OutputMode);
  int CfgSetInOutRatio(int Axis, double Ratio);
  int CfgGetInOutRatio(int Axis, double* Ratio);
  int CfgSetActSpdCheck(int IsEnable, int Interval);
  int CfgGetActSpdCheck(int* IsEnabled, int* Interval);
  int CfgSetManExtLimit(int Axis, int Side, int Value, int Reserved);
  int CfgGetManExtLimit(int Axis, int Side, int* Value, int* Reserved);

  // Home search.
  int HomeSetConfig(int Axis, int HomeMode, int EzCount, double EscDist, double Offset);
  int HomeGetConfig(int Axis, int* HomeMode, int* EzCount, double* EscDist, double* Offset);
  int HomeSetPosClrMode(int Axis, int PosClrMode);
  int HomeGetPosClrMode(int Axis, int* PosClrMode);
  int HomeSetSpeedPattern(int Axis, int SpeedMode, double Vel, double Accel, double Decel, double RevVel);
  int HomeGetSpeedPattern(int Axis, int* SpeedMode, double* Vel, double* Accel, double* Decel, double* RevVel);
  int HomeMoveStart(int Axis, int Direction);
  int HomeMove(int Axis, int Direction, int IsBlocking);
  int HomeMoveAll(int NumAxes, const int* AxisList, const int* DirList, int IsBlocking);
  int HomeMoveAllStart(int NumAxes, const int* AxisList, const int* DirList);
  int HomeGetSuccess(int Axis, int* IsSuccess);
  int HomeSetSuccess(int Axis, int IsSuccess);
  int HomeIsBusy(int Axis, int* IsBusy);
  int HomeWaitDone(int Axis, int IsBlocking);

  // Manual pulse generator and master/slave.
  int PlsrHomeMoveStart(int Channel, int HomeType);
  int PlsrVMoveStart(int Channel);
  int PlsrMoveStart(int Channel, double Distance);
  int PlsrMoveToStart(int Channel, double Position);
  int PlsrIsActive(int Channel, int* IsActive);
  int MsRegisterSlave(int Axis, double MaxSpeed, int IsInverse);
  int MsUnregisterSlave(int Axis);
  int MsCheckSlaveState(int SlaveAxis, int* SlaveState);
  int MsGetMasterAxis(int SlaveAxis, int* MasterAxis);

  // Position compare output.
  int CmpTrgSetConfig(int Axis, int CmpSource, int CmpMethod);
  int CmpTrgGetConfig(int Axis, int* CmpSource, int* CmpMethod);
  int CmpTrgSetOneData(int Axis, double CmpData);
  int CmpTrgGetCurData(int Axis, double* CmpData);
  int CmpTrgContRegTable(int Axis, const double* DataList, int NumData);
  int CmpTrgContBuildTable(int Axis, double StartData, double Interval, int NumData);
  int CmpTrgContStart(int Axis);
  int CmpTrgContStop(int Axis);
  int CmpTrgContIsActive(int Axis, int* IsActive);

  // External-switch moves: the axis waits for its DR input.
  int ExVMoveStart(int Axis);
  int ExMoveStart(int Axis, double Distance);
  int ExMoveToStart(int Axis, double Position);

  // Single axis.
  int SxSetSpeedRatio(int Axis, int SpeedMode, double VelRatio, double AccRatio, double DecRatio);
  int SxGetSpeedRatio(int Axis, int* SpeedMode, double* VelRatio, double* AccRatio, double* DecRatio);
  int SxMoveStart(int Axis, double Distance);
  int SxMove(int Axis, double Distance, int IsBlocking);
  int SxMoveToStart(int Axis, double Position);
  int SxMoveTo(int Axis, double Position, int IsBlocking);
  int SxVMoveStart(int Axis, int Dir);
  int SxStop(int Axis, int IsWaitComplete, int IsBlocking);
  int SxStopEmg(int Axis);
  int SxIsDone(int Axis, int* IsDone);
  int SxWaitDone(int Axis, int IsBlocking);
  int SxGetTargetPos(int Axis, double* Position);
  int SxOptSetIniSpeed(int Axis, double IniSpeed);
  int SxOptGetIniSpeed(int Axis, double* IniSpeed);

  // Multiple axes.
  int MxMove(int NumAxes, const int* AxisList, const double* DistList, int IsBlocking);
  int MxMoveStart(int NumAxes, const int* AxisList, const double* DistList);
  int MxMoveTo(int NumAxes, const int* AxisList, const double* PosList, int IsBlocking);
  int MxMoveToStart(int NumAxes, const int* AxisList, const double* PosList);
  int MxVMoveStart(int NumAxes, const int* AxisList, const int* DirList);
  int MxStop(int NumAxes, const int* AxisList, int IsWaitComplete, int IsBlocking);
  int MxStopEmg(int NumAxes, const int* AxisList);
  int MxIsDone(int NumAxes, const int* AxisList, int* IsDone);
  int MxWaitDone(int NumAxes, const int* AxisList, int IsBlocking);

  // Interpolation.
  int IxMapAxes(int MapIndex, int MapMask1, int MapMask2);
  int IxSetSpeedPattern(int MapIndex, int IsVectorSpeed, int SpeedMode, double Vel, double Acc, double Dec);
  int IxGetSpeedPattern(int MapIndex, int* IsVectorSpeed, int* SpeedMode, double* Vel, double* Acc, double* Dec);
  int IxLine(int MapIndex, const double* DistList, int IsBlocking);
  int IxLineStart(int MapIndex, const double* DistList);
  int IxLineTo(int MapIndex, const double* PosList, int IsBlocking);
  int IxLineToStart(int MapIndex, const double* PosList);
  int IxArcA(int MapIndex, double XCentOffset, double YCentOffset, double EndAngle, int IsBlocking);
  int IxArcAStart(int MapIndex, double XCentOffset, double YCentOffset, double EndAngle);
  int IxArcATo(int MapIndex, double XCent, double YCent, double EndAngle, int IsBlocking);
  int IxArcAToStart(int MapIndex, double XCent, double YCent, double EndAngle);
  int IxArcP(int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction, int IsBlocking);
  int IxArcPStart(int MapIndex, double XCentOffset, double YCentOffset, double XEndPointDist, double YEndPointDist, int Direction);
  int IxArcPTo(int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction, int IsBlocking);
  int IxArcPToStart(int MapIndex, double XCent, double YCent, double XEndPos, double YEndPos, int Direction);
  int IxArc3PStart(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle);
  int IxArc3P(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking);
  int IxArc3PToStart(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle);
  int IxArc3PTo(int MapIndex, double P2X, double P2Y, double P3X, double P3Y, double EndAngle, int IsBlocking);
  int IxIsDone(int MapIndex, int* IsDone);
  int IxWaitDone(int MapIndex, int IsBlocking);
  int IxxHelOnce(int MapIndex, int NumAxes, const int* AxisList, const double* CoordList, double ArcAngle, void* Reserved, int IsBlocking);
  int IxxHelOnceStart(int MapIndex, int NumAxes, const int* AxisList, const double* CoordList, double ArcAngle, void* Reserved);
  int IxxHelOnceSetSpeed(int MapIndex, int SpeedMaster, int SpeedMode, double Vel, double Acc, double Dec);
  int IxStop(int MapIndex, int IsWaitComplete, int IsBlocking);
  int IxStopEmg(int MapIndex);

  // Override.
  int OverrideSpeedSet(int Axis);
  int OverrideSpeedSetAll(int NumAxes, const int* AxisList);
  int OverrideMove(int Axis, double NewDistance, int* AppliedState);
  int OverrideMoveTo(int Axis, double NewPosition, int* AppliedState);

  // List motion.
  int LmMapAxes(int LmIndex, int MapMask1, int MapMask2);
  int LmBeginList(int LmIndex);
  int LmEndList(int LmIndex);
  int LmIsDone(int LmIndex, int* IsDone);
  int LmWaitDone(int LmIndex, int IsBlocking);
  int LmStartMotion(int LmIndex);
  int LmAbortMotion(int LmIndex);
  int LmCurSequence(int LmIndex, int* SeqIndex);
  int LmDoPutOne(int LmIndex, int Channel, int OutState, int Reserved);
  int LmDoPutMulti(int LmIndex, int IniChan, int NumChan, int OutStates, int Reserved);

  // Status.
  int StSetCount(int Axis, int Target, int Count);
  int StGetCount(int Axis, int Source, int* Count);
  int StSetPosition(int Axis, int Target, double Position);
  int StGetPosition(int Axis, int Source, double* Position);
  int StGetSpeed(int Axis, int Source, double* Speed);
  int StReadMotionState(int Axis, int* MotStates);
  int StReadMioStatuses(int Axis, int* MioStates);
  int StGetMstString(int MstCode, char* Buffer, int BufferLen);

  // Interrupts.
  int IntSetMask(int Axis, int Mask);
  int IntGetMask(int Axis, int* Mask);
  int IntHandlerSetup(int Mode, PmxIntHandler Handler, int Value, void* UserData);
  int IntHandlerEnable(int Enable);
  int IntReadFlag(unsigned int* FlagLow, unsigned int* FlagHigh);
  int IntReadErrorStatus(int Axis, int* Status);
  int IntReadEventStatus(int Axis, int* Status);

  // Latch.
  int LtcIsLatched(int Axis, int* IsLatched);
  int LtcReadLatch(int Axis, int Counter, double* LatchedPos);

  // Digital I/O: the outputs loop back to the inputs.
  int DiGetOne(int Channel, int* State);
  int DiGetMulti(int IniChan, int NumChan, int* States);
  int DiGetOneF(int Channel, int CutoffTime_us, int* State);
  int DiGetMultiF(int IniChan, int NumChan, int CutoffTime_us, int* States);
  int DoPutOne(int Channel, int OutState);
  int DoGetOne(int Channel, int* OutState);
  int DoPulseOne(int Channel, int IsOnPulse, int Duration, int IsWaitPulseEnd);
  int DoPutMulti(int IniChan, int NumChan, int OutStates);
  int DoGetMulti(int IniChan, int NumChan, int* OutStates);
  int DoPulseMulti(int IniChan, int NumChan, int OutStates, int Duration, int IsWaitPulseEnd);

  // Advanced.
  int AdvGetNumAvailAxes(int* NumAxes);
  int AdvGetNumDefinedAxes(int* NumAxes);
  int AdvGetNumAvailDioChan(int IsInput, int* NumChannels);
  int AdvGetNumDefinedDioChan(int IsInput, int* NumChannels);
  int AdvGetMotDeviceId(int DevIndex, int* DeviceId);
  int AdvGetMotDevInstance(int DevIndex, int* DevInstance);
  int AdvGetString(int StringId, char* Buffer, int BufferLen);
  int AdvEnumMotDevices(PmxDeviceList* DeviceList);
  int AdvGetMotDevMap(PmxDeviceList* DeviceList);
  int AdvEnumDioDevices(PmxDeviceList* DeviceList);
  int AdvGetDioDevMap(PmxDeviceList* DeviceList);
  int AdvInitFromTpxBuffer(const void* Image);
  int AdvInitFromTpxBuffer_MapOnly(const void* Image, int IsMapOnly);
  int AdvGetLatestTpxFile(char* Path);
  int AdvGetAxisCapability(int Axis, int Capability, int* Value);
  int AdvReadMainSpace(int Axis, int Offset, unsigned int* Value);
  int AdvReadRegister(int Axis, int RegNo, unsigned int* Value);

  // Debug log.
  int DlogSetup(int Level, const char* FilePath);
  int DlogAddComment(const char* Comment);
  int DlogGetCurLevel(int* Level);
  int DlogGetCurFilePath(char* Path);

  // Errors.
  int ErrGetLastCode(int* Code);
  int16_t ErrParseAxis(int ErrorCode);
  int16_t ErrParseReason(int ErrorCode);
  int ErrGetString(int ErrorCode, char* Buffer, int BufferLen);
  int ErrShowLast(void* Window);
  int ErrSetSkipShowMessage(int IsSkip);
  int ErrGetSkipShowMessage(int* IsSkip);
  int ErrSetEnableAutoMessage(int IsEnable);
  int ErrGetEnableAutoMessage(int* IsEnabled);

  // Utilities.
  int UtlProcessWndMsgS(void* Window, int IsPeekOnly);
  int UtlProcessWndMsgM(void* Window, int MaxMessages, int IsPeekOnly);
  int UtlDelayMicroSec(int MicroSeconds);
  int UtlReadUserTable(int Offset, int Count, int* Data);
  int UtlWriteUserTable(int Offset, int Count, const int* Data);

 private:
  struct AxisCfg;
  struct MapCfg;
  struct ListCfg;
  using Lock = std::unique_lock<std::mutex>;
  using Action = std::function<axiora::sim::MotionError(axiora::sim::MotionEngine&)>;

  Lock enter();  // lock and bring the engine up to the clock
  void sync();
  int checkAxis(int axis) const;
  int checkMap(int map) const;
  int checkList(int list) const;
  void endListsOn(uint64_t axes);  // a stop of an axis ends the started lists holding it
  template <typename T, typename Get>
  int readAxis(int axis, T* out, Get get);
  int motionCode(axiora::sim::MotionError e, int axis) const;
  int64_t toPulses(int axis, double value, bool& ok) const;
  axiora::sim::SpeedProfile axisProfile(int axis) const;
  int submit(uint64_t axes, int reportAxis, Action action);
  // Records a call in a list being recorded; a full list takes no more, as
  // it could not run more when started.
  int record(ListCfg& list, Action action);
  int startSingle(int Axis, double value, bool absolute);
  int startGroup(int NumAxes, const int* AxisList, const double* values, bool absolute);
  int mapPrepare(int map, int& xAxis, int& yAxis);
  // The map's speeds as the engine takes them, with the basis they measure.
  struct MapSpeed;
  MapSpeed mapSpeed(int map, int xAxis) const;
  int startLine(int map, const double* values, bool absolute);
  bool listFinished(int list);
  bool countOf(int axis, int source, int64_t& v) const;
  int startArc(int map, double cx, double cy, double a, double b, int dir, int form, bool relative);
  int waitFor(int IsBlocking, const std::function<int(bool&)>& probe);
  int axisListMask(int NumAxes, const int* AxisList, uint64_t& mask) const;
  int motionState(int axis) const;
  int startPulser(int axis, int mode, double target);
  void endPulser(int axis);
  int pulserRefusal(int axis) const;
  void endFaultedPulser(int axis);
  void followMasters(double dt);
  void checkComparators();
  int startSwitchWait(int axis, int mode, double value);
  int masterOf(int slave) const;
  int mioStatus(int axis) const;
  void onEvent(const axiora::sim::MotionEvent& e);
  // Interrupt events: raise marks the bits (inside the axis's mask) and
  // flushRaised makes one interrupt of everything marked since the last.
  void raise(int axis, int bits);
  void flushRaised();
  axiora::sim::MotionPhase axisPhase(int axis) const;
  void watchPhases();  // after a mask change: which axes report phase events
  void notePhases();   // raises the phase events since the last look
  void advanceEngine(double dt);
  void applyDebugLog();  // the log follows the image's level and path
  void resetDevice();
  void startIntThread(Lock& lk);
  void stopIntThread(Lock& lk);
  void joinRetired(Lock& lk);
  void waitCallbackIdle(Lock& lk);
  void intLoop(uint64_t generation);
  int ioRange(int iniChan, int numChan) const;

  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool loaded_ = false;
  int axes_ = 0;
  std::unique_ptr<axiora::sim::MotionEngine> eng_;
  axiora::sim::SimClock clock_;
  double pendingDt_ = 0;    // clock time not yet handed to the engine
  bool clockOwed_ = false;  // virtual clock: time was added since the last take
  bool virtual_ = false;
  std::vector<AxisCfg> axis_;
  std::vector<MapCfg> map_;
  std::vector<ListCfg> list_;
  std::bitset<kDioChannels> doState_;
  // Motion-chip registers, 64 words per axis (test-set).
  std::vector<std::array<unsigned, 64>> registers_;
  // Inputs follow the outputs except where a test forced them.
  std::bitset<kDioChannels> diForced_;
  std::bitset<kDioChannels> diForcedOn_;
  bool input(int ch) const { return diForced_[std::size_t(ch)] ? diForcedOn_[std::size_t(ch)] : doState_[std::size_t(ch)]; }
  struct Pulse {
    int channel;
    bool restore;
    double at;
  };
  std::vector<Pulse> pulses_;
  int emergency_ = 0;
  std::map<std::string, std::map<std::vector<int64_t>, std::vector<double>>> store_;
  int userTable_[kUserTable] = {};
  // The configuration: one PCI motion configuration image (its records,
  // common area and defined device list), and the installed boards.
  std::vector<uint8_t> image_;
  std::vector<Board> boards_;
  motioncfg::PciConfigImage image() const {
    return motioncfg::PciConfigImage(ByteView(const_cast<uint8_t*>(image_.data()), image_.size()));
  }
  motioncfg::PciAxisRecord record(int axis) const { return image().record(axis); }
  // The per-axis working values of the engine follow the image: run after
  // every change of an axis's record (and with -1 for all axes).
  void applyImage(int axis);
  std::atomic<int> lastCode_{0};
  int skipShow_ = 0;

  // Interrupts.
  PmxIntHandler handler_ = nullptr;
  void* handlerData_ = nullptr;
  int intMode_ = 0;
  int intValue_ = 0;
  bool intEnabled_ = false;
  std::thread intThread_;
  std::thread retiredThread_;  // stopped from inside its own handler, not yet joined
  uint64_t intGeneration_ = 0;
  uint64_t raised_ = 0;
  uint64_t delivered_ = 0;
  uint64_t flags_ = 0;
  bool callbackRunning_ = false;
  std::thread::id callbackThread_;
  bool raisePending_ = false;
  // Phase events: the axes whose mask asks for them, each axis's phase at
  // the last look, and the axes whose motion ended (or was cut short) since.
  uint64_t phaseWatch_ = 0;
  std::vector<axiora::sim::MotionPhase> phaseSeen_;
  uint64_t endedSince_ = 0;
  uint64_t haltedSince_ = 0;
};

Sdk& sdk();

// Leading parameters of a getter that pick the stored value (axis, channel,
// counter...): the arguments before the first pointer.
template <typename F>
struct LeadingValues;
template <typename R, typename... A>
struct LeadingValues<R(A...)> {
  static constexpr int count() {
    constexpr bool isPtr[] = {std::is_pointer_v<A>..., true};
    int n = 0;
    while (!isPtr[n]) ++n;
    return n;
  }
};

template <typename F>
struct ArgCount;
template <typename R, typename... A>
struct ArgCount<R(A...)> {
  static constexpr int value = sizeof...(A);
};

// "CfgSetFilter" with the Set or Get at pos as "?": "Cfg?Filter".
inline std::string pairName(const std::string& stem, std::size_t pos) {
  std::string pair;
  pair.append(stem, 0, pos);
  pair.push_back('?');
  pair.append(stem, pos + 3, std::string::npos);
  return pair;
}

// Key count of each stored Set/Get pair, by the pair's name ("Cfg?Filter").
int storedKeyCount(const std::string& pair);

}  // namespace pmxsim
