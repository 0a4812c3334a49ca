#pragma once
// The library selector and the device-library classes. The main program
// never calls the common motion library's families directly: it calls the
// member of the same name on the class of the platform (CCxLib::xSxMoveStart
// for xSxMoveStart). Constructing an object binds the platform's library,
// destroying it unloads the library again.
//
// Every forwarder is a static member bound to the export itself: same name,
// same typed parameters, same result, and it reads nothing of any object, so
// pages call it by class name even while the getter returns null (the export
// then answers with its family's failure value).
#include "BoardEmergencyHold.h"
#include "KRXMOLIB.h"

#include <atomic>

// The cm, mm and e families arrive with the PCI and networked SDK bindings;
// a family whose declarations are not there yet has no members here.
#if __has_include("KrxCmFamily.h")
#define SELLIB_HAS_CM 1
#else
#define SELLIB_HAS_CM 0
#endif
#if __has_include("KrxMmFamily.h")
#define SELLIB_HAS_MM 1
#else
#define SELLIB_HAS_MM 0
#endif
#if __has_include("KrxEFamily.h")
#define SELLIB_HAS_E 1
#else
#define SELLIB_HAS_E 0
#endif

// The result of the last LoadDll made by a library constructor: 0 bound,
// 1 not loaded.
extern int LibLoadFailed;

// CKrxLibBase: 83 forwarders.
#define SELLIB_CM_MEMBERS(X) \
  X(cmGnAlarmReset) \
  X(cmGnServoOn_Set) \
  X(cmGnServoOn_Get) \
  X(cmCfgMioProperty_Set) \
  X(cmCfgMioProperty_Get) \
  X(cmCfgFilter_Set) \
  X(cmCfgFilter_Get) \
  X(cmCfgFilterAB_Set) \
  X(cmCfgFilterAB_Get) \
  X(cmCfgInMode_Get) \
  X(cmCfgOutMode_Set) \
  X(cmCfgOutMode_Get) \
  X(cmCfgInOutRatio_Get) \
  X(cmCfgUnitDist_Set) \
  X(cmCfgUnitDist_Get) \
  X(cmCfgUnitSpeed_Get) \
  X(cmCfgSpeedRange_Set) \
  X(cmCfgSpeedRange_Get) \
  X(cmCfgSpeedPattern_Set) \
  X(cmCfgSpeedPattern_Get) \
  X(cmCfgSoftLimit_Get) \
  X(cmHomeConfig_Set) \
  X(cmHomeConfig_Get) \
  X(cmHomePosClrMode_Set) \
  X(cmHomePosClrMode_Get) \
  X(cmHomeSpeedPattern_Set) \
  X(cmHomeSpeedPattern_Get) \
  X(cmHomeMoveStart) \
  X(cmHomeIsBusy) \
  X(cmSxSpeedRatio_Set) \
  X(cmSxSpeedRatio_Get) \
  X(cmSxMoveStart) \
  X(cmSxMove) \
  X(cmSxMoveToStart) \
  X(cmSxMoveTo) \
  X(cmSxVMoveStart) \
  X(cmSxStop) \
  X(cmSxStopEmg) \
  X(cmSxIsDone) \
  X(cmSxWaitDone) \
  X(cmSxOptIniSpeed_Set) \
  X(cmSxOptIniSpeed_Get) \
  X(cmIxMapAxes) \
  X(cmIxSpeedPattern_Set) \
  X(cmIxLine) \
  X(cmIxLineStart) \
  X(cmIxLineTo) \
  X(cmIxLineToStart) \
  X(cmIxArcA) \
  X(cmIxArcAStart) \
  X(cmIxArcATo) \
  X(cmIxArcAToStart) \
  X(cmIxArcP) \
  X(cmIxArcPStart) \
  X(cmIxArcPTo) \
  X(cmIxArcPToStart) \
  X(cmIxArc3P) \
  X(cmIxArc3PStart) \
  X(cmIxArc3PTo) \
  X(cmIxArc3PToStart) \
  X(cmIxStop) \
  X(cmIxStopEmg) \
  X(cmIxIsDone) \
  X(cmMsRegisterSlave) \
  X(cmMsUnregisterSlave) \
  X(cmMsCheckSlaveState) \
  X(cmMsMasterAxis_Get) \
  X(cmPlsrInMode_Set) \
  X(cmPlsrInMode_Get) \
  X(cmPlsrGain_Set) \
  X(cmPlsrGain_Get) \
  X(cmPlsrHomeMoveStart) \
  X(cmPlsrVMoveStart) \
  X(cmPlsrMoveStart) \
  X(cmPlsrMoveToStart) \
  X(cmStPosition_Set) \
  X(cmStPosition_Get) \
  X(cmStSpeed_Get) \
  X(cmStReadMotionState) \
  X(cmStReadMioStatuses) \
  X(cmLtcReadLatch) \
  X(cmAdvErcOut) \
  X(cmAdvErcReset)

// CPmxLib: 58 forwarders.
#define SELLIB_MM_MEMBERS(X) \
  X(mmGnDeviceLoad) \
  X(mmGnDeviceUnload) \
  X(mmGnDeviceReset) \
  X(mmGnSetEmergency) \
  X(mmGnGetEmergency) \
  X(mmCfgSetActSpdCheck) \
  X(mmCfgGetActSpdCheck) \
  X(mmCfgSetManExtLimit) \
  X(mmCfgGetManExtLimit) \
  X(mmMxMove) \
  X(mmMxVMoveStart) \
  X(mmMxMoveTo) \
  X(mmMxStop) \
  X(mmMxStopEmg) \
  X(mmIxxHelOnceSetSpeed) \
  X(mmIxxHelOnce) \
  X(mmExVMoveStart) \
  X(mmExMoveStart) \
  X(mmExMoveToStart) \
  X(mmPlsrIsActive) \
  X(mmLmMapAxes) \
  X(mmLmBeginList) \
  X(mmLmEndList) \
  X(mmLmStartMotion) \
  X(mmLmAbortMotion) \
  X(mmLmWaitDone) \
  X(mmIntSetMask) \
  X(mmIntGetMask) \
  X(mmIntHandlerSetup) \
  X(mmIntHandlerEnable) \
  X(mmIntReadFlag) \
  X(mmIntReadErrorStatus) \
  X(mmIntReadEventStatus) \
  X(mmCmpTrgSetConfig) \
  X(mmCmpTrgSetOneData) \
  X(mmCmpTrgContRegTable) \
  X(mmCmpTrgContBuildTable) \
  X(mmCmpTrgContStart) \
  X(mmCmpTrgContStop) \
  X(mmCmpTrgContIsActive) \
  X(mmDiGetMulti) \
  X(mmDoPutOne) \
  X(mmDoGetOne) \
  X(mmDoGetMulti) \
  X(mmDlogSetup) \
  X(mmDlogGetCurLevel) \
  X(mmDlogGetCurFilePath) \
  X(mmErrGetString) \
  X(mmErrShowLast) \
  X(mmErrGetEnableAutoMessage) \
  X(mmAdvGetNumAvailAxes) \
  X(mmAdvReadMainSpace) \
  X(mmAdvReadRegister) \
  X(mmAdvEnumMotDevices) \
  X(mmAdvGetMotDevMap) \
  X(mmAdvEnumDioDevices) \
  X(mmAdvInitFromTpxBuffer) \
  X(mmAdvGetAxisCapability)

// CNwLib: 19 forwarders.
#define SELLIB_E_MEMBERS(X) \
  X(eGnEmergency_Set) \
  X(eGnEmergency_Get) \
  X(eGnLoad) \
  X(eGnUnload) \
  X(eGnIsSearchedDevice) \
  X(eGnSearchDevice) \
  X(eGnReSearchDevice) \
  X(eGnNodeIsActive) \
  X(eGnTotalMotionChannel) \
  X(eGnChannelCount_Motion) \
  X(eGnBeginSerialize) \
  X(eGnEndSerialize) \
  X(eGnLocalAxis_Get) \
  X(eGnGlobalAxis_Get) \
  X(emIxUnMap) \
  X(emAdvGetAllNodeInformation) \
  X(emdiMulti_Get) \
  X(emdoMulti_Put) \
  X(emdoMulti_Get)

// CCxLib: 59 forwarders (the load-device member is its own); S marks a move
// start, which a board's emergency stop holds.
#define SELLIB_X_MEMBERS(X, S) \
  X(xGnSetCommStates) \
  X(xGnSetServoOn) \
  X(xGnGetServoOn) \
  X(xGnSetAlarmRes) \
  X(xGnSetSimulMode) \
  X(xGnGetEmergencyAll) \
  X(xGnResetDevice) \
  X(xGnSetStatusUpdateInterval) \
  X(xCfgSetMioProperty) \
  X(xCfgGetMioProperty) \
  X(xCfgGetUnitDist) \
  X(xCfgGetUnitSpeed) \
  X(xCfgSetSpeedPattern) \
  X(xCfgGetSpeedPattern) \
  X(xCfgSetSoftLimit) \
  X(xCfgGetSoftLimit) \
  S(xSxMoveStart) \
  S(xSxMoveToStart) \
  S(xSxVMoveStart) \
  X(xSxStop) \
  X(xSxStopEmg) \
  X(xSxIsDone) \
  S(xMxMoveStart) \
  S(xMxMoveToStart) \
  S(xMxVMoveStart) \
  X(xMxStop) \
  X(xMxStopEmg) \
  X(xIxMapAxes) \
  X(xIxUnMapAxes) \
  X(xIxSetSpeedPattern) \
  X(xIxGetSpeedPattern) \
  S(xIxLineStart) \
  S(xIxLineToStart) \
  S(xIxArcAStart) \
  S(xIxArcAToStart) \
  S(xIxArcPStart) \
  S(xIxArcPToStart) \
  S(xIxArc3PStart) \
  X(xIxIsDone) \
  X(xIxStop) \
  X(xIxStopEmg) \
  S(xIxHelOnceStart) \
  S(xIxSplineStart) \
  X(xHomeSetConfig) \
  X(xHomeGetConfig) \
  X(xHomeSetPosClrMode) \
  X(xHomeGetPosClrMode) \
  X(xHomeSetSpeedPattern) \
  X(xHomeGetSpeedPattern) \
  S(xHomeMoveStart) \
  X(xHomeIsBusy) \
  X(xStSetPosition) \
  X(xStGetPosition) \
  X(xStGetSpeed) \
  X(xStSxReadMotionState) \
  X(xStIxReadMotionState) \
  X(xStReadMioStatuses) \
  X(xStGetMotionMode)

// CCcLib: 52 forwarders (the load-device member is its own); S as for CCxLib.
#define SELLIB_C_MEMBERS(X, S) \
  X(cGnSetCommStates) \
  X(cGnSetServoOn) \
  X(cGnGetServoOn) \
  X(cGnSetAlarmRes) \
  X(cGnSetSimulMode) \
  X(cGnResetDevice) \
  X(cGnSetStatusUpdateInterval) \
  X(cCfgSetMioProperty) \
  X(cCfgGetMioProperty) \
  X(cCfgSetSpeedPattern) \
  X(cCfgGetSpeedPattern) \
  S(cSxMoveStart) \
  S(cSxMoveToStart) \
  S(cSxVMoveStart) \
  X(cSxStop) \
  X(cSxStopEmg) \
  X(cSxIsDone) \
  S(cMxMoveStart) \
  S(cMxMoveToStart) \
  S(cMxVMoveStart) \
  X(cMxStop) \
  X(cMxStopEmg) \
  X(cIxMapAxes) \
  X(cIxUnMapAxes) \
  X(cIxSetSpeedPattern) \
  X(cIxGetSpeedPattern) \
  S(cIxLineStart) \
  S(cIxLineToStart) \
  S(cIxArcAStart) \
  S(cIxArcAToStart) \
  S(cIxArcPStart) \
  S(cIxArcPToStart) \
  S(cIxArc3PStart) \
  X(cIxIsDone) \
  X(cIxStop) \
  X(cIxStopEmg) \
  X(cHomeSetConfig) \
  X(cHomeGetConfig) \
  X(cHomeSetPosClrMode) \
  X(cHomeGetPosClrMode) \
  X(cHomeSetSpeedPattern) \
  X(cHomeGetSpeedPattern) \
  S(cHomeMoveStart) \
  X(cHomeIsBusy) \
  X(cStSetPosition) \
  X(cStGetPosition) \
  X(cStGetSpeed) \
  X(cStSxReadMotionState) \
  X(cStIxReadMotionState) \
  X(cStReadMioStatuses) \
  X(cStGetMotionMode)

#define SELLIB_FORWARDER_(Name) static constexpr auto& Name = ::Name;

// A board's move start goes through the program's hold of its emergency stop.
template <auto Start>
struct HeldStart;
template <typename... Args, int (*Start)(Args...)>
struct HeldStart<Start> {
    static int Call(Args... args) {
        return BoardHold.Run([&] { return Start(args...); });
    }
};

#define SELLIB_HELD_START_(Name) static constexpr auto& Name = HeldStart<&::Name>::Call;

class CKrxLibBase {
public:
    virtual ~CKrxLibBase() = default;
    CKrxLibBase(const CKrxLibBase&) = delete;
    CKrxLibBase& operator=(const CKrxLibBase&) = delete;

    int Kind;  // the SdkKind of the class

#if SELLIB_HAS_CM
    SELLIB_CM_MEMBERS(SELLIB_FORWARDER_)
#endif

protected:
    explicit CKrxLibBase(int kind) : Kind(kind) {}
};

// Networked SDK, kind 0. The SDK itself is loaded later by eGnLoad.
class CNwLib : public CKrxLibBase {
public:
    CNwLib();
    ~CNwLib() override;  // eGnUnload, 100 ms, UnLoadDll when bound

#if SELLIB_HAS_E
    SELLIB_E_MEMBERS(SELLIB_FORWARDER_)
#endif
};

// PCI board SDK, kind 1. Loads the PCI devices once the SDK is bound.
class CPmxLib : public CKrxLibBase {
public:
    CPmxLib();
    ~CPmxLib() override;  // mmGnDeviceUnload, UnLoadDll when bound

    int DeviceCount = 0;  // written by the device load

#if SELLIB_HAS_MM
    SELLIB_MM_MEMBERS(SELLIB_FORWARDER_)
#endif
};

// RTEX device library, kind 2. The device is loaded later by xGnLoadDevice.
class CCxLib : public CKrxLibBase {
public:
    CCxLib();
    ~CCxLib() override;  // UnLoadDll when bound

    int Reserved = 0;

    // The configuration editor takes any nonzero result as a present
    // device: the load's own result is not passed on.
    static int xGnLoadDevice(int IsResetDevice, int* NumServos) {
        ::xGnLoadDevice(IsResetDevice, NumServos);
        return 1;
    }
    SELLIB_X_MEMBERS(SELLIB_FORWARDER_, SELLIB_HELD_START_)
};

// MECHATROLINK-III device library, kind 3.
class CCcLib : public CKrxLibBase {
public:
    CCcLib();
    ~CCcLib() override;  // UnLoadDll when bound

    int Reserved = 0;

    static int cGnLoadDevice(int IsResetDevice, int* NumServos) {
        ::cGnLoadDevice(IsResetDevice, NumServos);
        return 1;
    }
    SELLIB_C_MEMBERS(SELLIB_FORWARDER_, SELLIB_HELD_START_)
};

#undef SELLIB_FORWARDER_
#undef SELLIB_HELD_START_

// The one selector: at most one library object at a time, and the current
// one. Getters are read from every thread; the objects change only on the
// GUI thread while the status poller is held off.
class CSelLib {
public:
    CSelLib() = default;
    ~CSelLib();
    CSelLib(const CSelLib&) = delete;
    CSelLib& operator=(const CSelLib&) = delete;

    CKrxLibBase* GetLib() const { return CurLib.load(std::memory_order_acquire); }
    CNwLib* GetNwLib() const { return NwLib.load(std::memory_order_acquire); }
    CPmxLib* GetPmxLib() const { return PmxLib.load(std::memory_order_acquire); }
    CCxLib* GetCxLib() const { return CxLib.load(std::memory_order_acquire); }
    CCcLib* GetCcLib() const { return CcLib.load(std::memory_order_acquire); }

    // Makes the object of the kind unless one exists; 1 when made and bound.
    int Create(int kind);
    // Deletes every object (NWIO, PCI, RTEX, MECHATROLINK-III), unloading
    // their libraries, and empties the selector.
    void Clear();

private:
    std::atomic<CNwLib*> NwLib{nullptr};
    std::atomic<CPmxLib*> PmxLib{nullptr};
    std::atomic<CCxLib*> CxLib{nullptr};
    std::atomic<CCcLib*> CcLib{nullptr};
    std::atomic<CKrxLibBase*> CurLib{nullptr};
};

// The address of the one selector.
CSelLib* GetSelLib();
// Creates the library object of an SdkKind: 1 when it made an object and its
// library was bound, 0 otherwise (also for an unknown kind or an object
// already present, which change nothing).
int CreateDeviceLib(int kind);
// Destroys every library object, then CreateDeviceLib.
int RecreateDeviceLib(int kind);
// Empties the selector, unloading its library; the program calls it after
// stopping the status poller and before main returns.
void ReleaseDeviceLibs();
