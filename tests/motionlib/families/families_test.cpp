/*
 * Tests the cm, mm and e export families of libKRXMOLIB against two doubles: the simulated PCI
 * SDK, which journals calls such as "pmxIxStop(2,1,1)", and the networked SDK double, which
 * journals "nw…" lines. Binding sets up each test by unloading any earlier binding, resetting both
 * doubles and, unless given -1, calling LoadDll with a kind. Tests then call a member and compare
 * the journal lines it left. Kind 1 routes cm calls to the PCI side and kind 0 to the networked
 * side. The every-member tests expand the CM_MEMBERS, MM_ROWS, E_ROWS and NWSDK_ALL tables and
 * call each export with all-zero arguments.
 */
#include "KRXMOLIB.h"
#include "NwSdkDouble.h"
#include "PmxApi.h"
#include "pmxsim.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// ---- Names as the families give them ----------------------------------------------

const char* const kCmExports[] = {
    "cmGnAlarmReset", "cmGnServoOn_Set", "cmGnServoOn_Get", "cmCfgMioProperty_Set",
    "cmCfgMioProperty_Get", "cmCfgFilter_Set", "cmCfgFilter_Get", "cmCfgFilterAB_Set",
    "cmCfgFilterAB_Get", "cmCfgInMode_Set", "cmCfgInMode_Get", "cmCfgOutMode_Set",
    "cmCfgOutMode_Get", "cmCfgCtrlMode_Set", "cmCfgCtrlMode_Get", "cmCfgInOutRatio_Set",
    "cmCfgInOutRatio_Get", "cmCfgUnitDist_Set", "cmCfgUnitDist_Get", "cmCfgUnitSpeed_Set",
    "cmCfgUnitSpeed_Get", "cmCfgSpeedRange_Set", "cmCfgSpeedRange_Get", "cmCfgSpeedPattern_Set",
    "cmCfgSpeedPattern_Get", "cmCfgSoftLimit_Set", "cmCfgSoftLimit_Get", "cmCfgRingCntr_Set",
    "cmCfgRingCntr_Get", "cmCfgSeqMode_Set", "cmCfgSeqMode_Get", "cmHomeConfig_Set",
    "cmHomeConfig_Get", "cmHomePosClrMode_Set", "cmHomePosClrMode_Get", "cmHomeSpeedPattern_Set",
    "cmHomeSpeedPattern_Get", "cmHomeMoveStart", "cmHomeMove", "cmHomeIsBusy",
    "cmHomeWaitDone", "cmHomeSuccess_Get", "cmHomeSuccess_Set", "cmSxSpeedRatio_Set",
    "cmSxSpeedRatio_Get", "cmSxMoveStart", "cmSxMove", "cmSxMoveToStart",
    "cmSxMoveTo", "cmSxVMoveStart", "cmSxStop", "cmSxStopEmg",
    "cmSxIsDone", "cmSxWaitDone", "cmSxOptIniSpeed_Set", "cmSxOptIniSpeed_Get",
    "cmSxCorrection_Set", "cmSxCorrection_Get", "cmIxMapAxes", "cmIxSpeedPattern_Set",
    "cmIxSpeedPattern_Get", "cmIxLine", "cmIxLineStart", "cmIxLineTo",
    "cmIxLineToStart", "cmIxArcA", "cmIxArcAStart", "cmIxArcATo",
    "cmIxArcAToStart", "cmIxArcP", "cmIxArcPStart", "cmIxArcPTo",
    "cmIxArcPToStart", "cmIxArc3P", "cmIxArc3PStart", "cmIxArc3PTo",
    "cmIxArc3PToStart", "cmIxStop", "cmIxStopEmg", "cmIxIsDone",
    "cmIxWaitDone", "cmMsRegisterSlave", "cmMsUnregisterSlave", "cmMsCheckSlaveState",
    "cmMsMasterAxis_Get", "cmPlsrInMode_Set", "cmPlsrInMode_Get", "cmPlsrGain_Set",
    "cmPlsrGain_Get", "cmPlsrHomeMoveStart", "cmPlsrVMoveStart", "cmPlsrMove",
    "cmPlsrMoveStart", "cmPlsrMoveTo", "cmPlsrMoveToStart", "cmOverrideSpeedSet",
    "cmOverrideMove", "cmOverrideMoveTo", "cmStCount_Set", "cmStCount_Get",
    "cmStPosition_Set", "cmStPosition_Get", "cmStSpeed_Get", "cmStReadMotionState",
    "cmStReadMioStatuses", "cmStGetMstString", "cmLtcIsLatched", "cmLtcReadLatch",
    "cmAdvErcOut", "cmAdvErcReset",
};
// 147 mm names, checked one by one against the library's exports in ExportsOfTheLibrary.
const char* const kMmExports[] = {
    "mmGnDeviceLoad", "mmGnDeviceUnload", "mmGnDeviceIsLoaded", "mmGnDeviceReset",
    "mmGnInitFromFile", "mmGnInitFromFile_MapOnly", "mmGnGetAlarmRes", "mmGnPulseAlarmRes",
    "mmGnSetSimulMode", "mmGnGetSimulMode", "mmGnPutInternalSTA", "mmGnSetEmergency",
    "mmGnGetEmergency", "mmCfgSetSpeedPattern_T", "mmCfgGetSpeedPattern_T", "mmCfgSetMinAccTime",
    "mmCfgGetMinAccTime", "mmCfgSetVelCorrRatio", "mmCfgGetVelCorrRatio", "mmCfgSetMinCorrVel",
    "mmCfgGetMinCorrVel", "mmCfgSetActSpdCheck", "mmCfgGetActSpdCheck", "mmCfgSetManExtLimit",
    "mmCfgGetManExtLimit", "mmHomeMoveAll", "mmHomeMoveAllStart", "mmSxOptSetSyncMode",
    "mmSxOptGetSyncMode", "mmSxOptSetSyncOut", "mmSxOptGetSyncOut", "mmSxOptSetRdpOffset",
    "mmSxOptGetRdpOffset", "mmMxMove", "mmMxMoveStart", "mmMxMoveTo",
    "mmMxMoveToStart", "mmMxVMoveStart", "mmMxStop", "mmMxStopEmg",
    "mmMxIsDone", "mmMxWaitDone", "mmIxxHelOnceSetSpeed", "mmIxxHelOnceGetSpeed",
    "mmIxxHelOnce", "mmIxxHelOnceStart", "mmIxxSplineBuild", "mmExVMoveStart",
    "mmExMoveStart", "mmExMoveToStart", "mmPlsrIsActive", "mmLmMapAxes",
    "mmLmBeginList", "mmLmEndList", "mmLmIsDone", "mmLmWaitDone",
    "mmLmStartMotion", "mmLmAbortMotion", "mmLmCurSequence", "mmLmImmediacySet",
    "mmLmDoPutOne", "mmLmDoPutMulti", "mmLmDoPulseOne", "mmLmDoPulseMulti",
    "mmIntSetMask", "mmIntGetMask", "mmIntHandlerSetup", "mmIntHandlerEnable",
    "mmIntReadFlag", "mmIntReadErrorStatus", "mmIntReadEventStatus", "mmCmpErrSetConfig",
    "mmCmpErrGetConfig", "mmCmpGenSetConfig", "mmCmpGenGetConfig", "mmCmpTrgSetConfig",
    "mmCmpTrgGetConfig", "mmCmpTrgSetOneData", "mmCmpTrgGetCurData", "mmCmpTrgContRegTable",
    "mmCmpTrgContBuildTable", "mmCmpTrgContStart", "mmCmpTrgContStop", "mmCmpTrgContIsActive",
    "mmCmpTrgHigh_WriteData", "mmCmpTrgHigh_ReadData", "mmCmpTrgHigh_Start", "mmCmpTrgHigh_Stop",
    "mmCmpTrgHigh_Check", "mmDiSetInputLogic", "mmDiGetInputLogic", "mmDiGetOne",
    "mmDiGetMulti", "mmDiGetOneF", "mmDiGetMultiF", "mmDoSetOutputLogic",
    "mmDoGetOutputLogic", "mmDoPutOne", "mmDoGetOne", "mmDoPulseOne",
    "mmDoPutMulti", "mmDoGetMulti", "mmDoPulseMulti", "mmAdvGetNumAvailAxes",
    "mmAdvGetNumDefinedAxes", "mmAdvGetNumAvailDioChan", "mmAdvGetNumDefinedDioChan", "mmAdvGetMotDeviceId",
    "mmAdvGetMotDevInstance", "mmAdvGetDioDeviceId", "mmAdvGetDioDevInstance", "mmAdvGetDeviceHandle",
    "mmAdvWriteMainSpace", "mmAdvReadMainSpace", "mmAdvWriteRegister", "mmAdvReadRegister",
    "mmAdvGetMioCfg1Dword", "mmAdvSetMioCfg1Dword", "mmAdvSetToolboxMode", "mmAdvGetString",
    "mmAdvSetExtOptions", "mmAdvEnumMotDevices", "mmAdvGetMotDevMap", "mmAdvEnumDioDevices",
    "mmAdvGetDioDevMap", "mmAdvInitFromTpxBuffer", "mmAdvInitFromTpxBuffer_MapOnly", "mmAdvGetLatestTpxFile",
    "mmAdvGetAxisCapability", "mmDlogSetup", "mmDlogAddComment", "mmDlogGetCurLevel",
    "mmDlogGetCurFilePath", "mmErrGetLastCode", "mmErrParseAxis", "mmErrParseReason",
    "mmErrGetString", "mmErrShowLast", "mmErrSetSkipShowMessage", "mmErrGetSkipShowMessage",
    "mmErrSetEnableAutoMessage", "mmErrGetEnableAutoMessage", "mmUtlProcessWndMsgS", "mmUtlProcessWndMsgM",
    "mmUtlDelayMicroSec", "mmUtlReadUserTable", "mmUtlWriteUserTable",
};
// Pairs an e-family export with the networked function it must reach.
struct ERow {
  const char* exportName;
  const char* target;  // null: no function behind it
};
// 58 rows, of which 57 have a target; eGnDebugMode alone has none and always answers -2.
const ERow kERows[] = {
    {"eGnLoad", "nwGnLoad"},
    {"eGnUnload", "nwGnUnload"},
    {"eGnReSearchDevice", "nwGnReSearchDevice"},
    {"eGnIsSearchedDevice", "nwGnIsSearchedDevice"},
    {"eGnSearchDevice", "nwGnSearchDevice"},
    {"eGnUnSearchDevice", "nwGnUnSearchDevice"},
    {"eGnTotalNode", "nwGnTotalNode"},
    {"eGnTotalMotionChannel", "nwGnTotalMotionChannel"},
    {"eGnTotalDIOChannel", "nwGnTotalDIOChannel"},
    {"eGnModuleCount_Motion", "nwGnModuleCount_Motion"},
    {"eGnModuleCount_Dio", "nwGnModuleCount_Dio"},
    {"eGnChannelCount_Motion", "nwGnChannelCount_Motion"},
    {"eGnChannelCount_Dio", "nwGnChannelCount_Dio"},
    {"eGnEmergency_Set", "nwGnEmergency_Set"},
    {"eGnEmergency_Get", "nwGnEmergency_Get"},
    {"eGnDebugMode", nullptr},
    {"eGnResetNode", "nwGnResetNode"},
    {"eGnCtrlBoost_Set", "nwGnCtrlBoost_Set"},
    {"eGnCtrlBoost_Get", "nwGnCtrlBoost_Get"},
    {"eGnNodeIsActive", "nwGnNodeIsActive"},
    {"eGnBeginSerialize", "nwGnBeginSerialize"},
    {"eGnEndSerialize", "nwGnEndSerialize"},
    {"eGnLocalAxis_Get", "nwGnLocalAxis_Get"},
    {"eGnLocalDIO_Get", "nwGnLocalDIO_Get"},
    {"eGnGlobalAxis_Get", "nwGnGlobalAxis_Get"},
    {"eGnGlobalDIO_Get", "nwGnGlobalDIO_Get"},
    {"emSxMoveStart2V", "nwmSxMoveStart2V"},
    {"emSxMoveToStart2V", "nwmSxMoveToStart2V"},
    {"emIxVelCorrMode_Set", "nwmIxVelCorrMode_Set"},
    {"emIxVelCorrMode_Get", "nwmIxVelCorrMode_Get"},
    {"emIxUnMap", "nwmIxUnMap"},
    {"emStReadIOMessageCount", "nwmStReadIOMessageCount"},
    {"emAdvGetNodeInformation", "nwmAdvGetNodeInformation"},
    {"emAdvGetAllNodeInformation", "nwmAdvGetAllNodeInformation"},
    {"emdiOne_Get", "nwmDiOne_Get"},
    {"emdiMulti_Get", "nwmDiMulti_Get"},
    {"emdoOne_Put", "nwmDoOne_Put"},
    {"emdoOne_Get", "nwmDoOne_Get"},
    {"emdoMulti_Put", "nwmDoMulti_Put"},
    {"emdoMulti_Get", "nwmDoMulti_Get"},
    {"edioMode_Set", "nwdioMode_Set"},
    {"edioMode_Get", "nwdioMode_Get"},
    {"edioModeMulti_Set", "nwdioModeMulti_Set"},
    {"edioModeMulti_Get", "nwdioModeMulti_Get"},
    {"edioLogicOne_Set", "nwdioLogicOne_Set"},
    {"edioLogicOne_Get", "nwdioLogicOne_Get"},
    {"edioLogicMulti_Set", "nwdioLogicMulti_Set"},
    {"edioLogicMulti_Get", "nwdioLogicMulti_Get"},
    {"edioOne_Get", "nwdioOne_Get"},
    {"edioOne_Put", "nwdioOne_Put"},
    {"edioMulti_Get", "nwdioMulti_Get"},
    {"edioMulti_Put", "nwdioMulti_Put"},
    {"edioOneF_Get", "nwdioOneF_Get"},
    {"edioMultiF_Get", "nwdioMultiF_Get"},
    {"edioPulseOne", "nwdioPulseOne"},
    {"edioPulseMulti", "nwdioPulseMulti"},
    {"eutlNodeVersion_Get", "nwutlNodeVersion_Get"},
    {"eutlLibVersion_Get", "nwutlLibVersion_Get"},
};
// mm members that fail with -1 rather than -2.
const std::set<std::string> kMmMinusOne = {
    "mmCfgSetActSpdCheck", "mmCfgGetActSpdCheck", "mmCfgSetVelCorrRatio", "mmCfgGetVelCorrRatio",
    "mmMxMove", "mmMxVMoveStart", "mmMxMoveStart", "mmMxMoveTo", "mmMxMoveToStart", "mmMxStop",
    "mmMxStopEmg", "mmMxIsDone", "mmMxWaitDone"};

// ---- Helpers --------------------------------------------------------------------------

std::vector<std::string> pmxJournal() {
  std::vector<std::string> lines;
  char buf[512];
  // Each line is fetched by index into a 512-byte buffer.
  for (int i = 0; i < pmxsimJournalCount(); ++i) {
    pmxsimJournalLine(i, buf, sizeof buf);
    lines.emplace_back(buf);
  }
  return lines;
}

std::vector<std::string> nwJournal() {
  std::vector<std::string> lines;
  for (int i = 0; i < nwdoubleJournalCount(); ++i) lines.emplace_back(nwdoubleJournalLine(i));
  return lines;
}

// nwdoubleReset is what empties the networked journal here, as it does between targets in
// EveryCmMemberReachesBothLibraries.
void clearJournals() {
  pmxsimJournalClear();
  nwdoubleReset();
}

// Calls fn with every argument zero (null pointers).
template <typename R, typename... A>
R callZero(R (*fn)(A...)) {
  // std::tuple<A...>{} value-initializes every element, so ints are 0, doubles 0.0 and pointers
  // null; for cmIxStop(int,int,int) this calls cmIxStop(0,0,0).
  return std::apply(fn, std::tuple<A...>{});
}

template <typename F>
F* exported(const char* name) {
  // RTLD_DEFAULT searches the process's global scope, so this finds the export the test binary is
  // linked against; an absent name gives null.
  return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

// Binds a kind for one test (or nothing for -1) with both journals empty.
class Binding {
 public:
  explicit Binding(int kind) {
    // Any earlier binding is dropped first, so each Binding starts unbound whatever the previous
    // test left.
    UnLoadDll();
    pmxsimReset();
    pmxsimJournalEnable(1);
    pmxsimUseVirtualClock(0);
    nwdoubleReset();
    // result stays -1 when kind is -1, because LoadDll is not called then.
    if (kind >= 0) result = LoadDll(kind);
    // The journals are cleared after LoadDll, so calls made while loading never show up in a
    // test's expected lines.
    clearJournals();
  }
  ~Binding() {
    UnLoadDll();
    pmxsimReset();
    // Removes the axis-count override set by AxesErrorsAndDeviceLoad so it cannot reach later
    // tests.
    unsetenv("AXIORA_SIM_PCI_AXES");
  }
  int result = -1;
};

// ---- Acceptance cases ---------------------------------------------------------------

TEST(CmFamily, EachKindGetsItsArguments) {
  struct Case {
    int kind;
    const char* what;
    int (*call)();
    const char* line;
  };
  // static so the captureless lambdas below can take its address, since they cannot capture a
  // local.
  static int applied = 0;
  // The expected lines show each kind getting its own argument list:
  // cmHomeConfig_Set(2,1,1,3,1.5,2.25) reaches the PCI SDK as pmxHomeSetConfig(2,1,3,1.5,2.25)
  // without its third argument, but reaches the networked double with all six; pointers are
  // journaled as "ptr".
  const Case cases[] = {
      {1, "home start, PCI", [] { return cmHomeMoveStart(3, 1); }, "pmxHomeMoveStart(3,1)"},
      {0, "home start, networked", [] { return cmHomeMoveStart(3, 1); }, "nwmHomeMoveStart(3)"},
      {0, "home move, networked", [] { return cmHomeMove(3, 1, 0); }, "nwmHomeMove(3,0)"},
      {1, "home config, PCI", [] { return cmHomeConfig_Set(2, 1, 1, 3, 1.5, 2.25); }, "pmxHomeSetConfig(2,1,3,1.5,2.25)"},
      {0, "home config, networked", [] { return cmHomeConfig_Set(2, 1, 1, 3, 1.5, 2.25); }, "nwmHomeConfig_Set(2,1,1,3,1.5,2.25)"},
      {0, "interpolation stop, networked", [] { return cmIxStop(2, 1, 1); }, "nwmIxStop(2)"},
      {1, "interpolation stop, PCI", [] { return cmIxStop(2, 1, 1); }, "pmxIxStop(2,1,1)"},
      {1, "map axes, PCI", [] { return cmIxMapAxes(1, 5, 0x3, 0); }, "pmxIxMapAxes(1,3,0)"},
      {0, "map axes, networked", [] { return cmIxMapAxes(1, 5, 0x3, 0); }, "nwmIxMapAxes(1,5,3,0)"},
      {1, "override, PCI", [] { return cmOverrideMove(0, 2.5, 1, &applied); }, "pmxOverrideMove(0,2.5,ptr)"},
      {0, "override, networked", [] { return cmOverrideMoveTo(0, 2.5, 1, &applied); }, "nwmOverrideMoveTo(0,2.5,1,ptr)"},
      {0, "ERC out, networked", [] { return cmAdvErcOut(4, 0); }, "nwmAdvErcOut(4)"},
      {1, "ERC out, PCI", [] { return cmAdvErcOut(4, 0); }, "pmxAdvErcOut(4,0)"},
      {1, "alarm reset, PCI", [] { return cmGnAlarmReset(1, 1); }, "pmxGnSetAlarmRes(1,1)"},
  };
  for (const auto& c : cases) {
    // A fresh Binding per case means each journal holds only that case's call.
    Binding b(c.kind);
    ASSERT_EQ(b.result, 0) << c.what;
    c.call();
    const auto lines = c.kind == 1 ? pmxJournal() : nwJournal();
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0], c.line) << c.what;
    // The double of the other kind must stay silent.
    EXPECT_TRUE((c.kind == 1 ? nwJournal() : pmxJournal()).empty()) << c.what;
  }
}

TEST(CmFamily, OtherKindsFailAndCallNothing) {
  Binding b(2);
  // Under kind 2 a cm member fails with -1 and reaches neither double.
  EXPECT_EQ(cmSxMove(0, 1.0, 1), -1);
  EXPECT_TRUE(pmxJournal().empty());
  EXPECT_TRUE(nwJournal().empty());
}

TEST(CmFamily, NetworkedResultPassesUnchanged) {
  Binding b(0);
  // Set before the call so the double returns -20003, which cm must hand back unchanged.
  nwdoubleSetResult("nwmCfgSoftLimit_Set", -20003);
  EXPECT_EQ(cmCfgSoftLimit_Set(3, 1, -12.5, 99.75), -20003);
  EXPECT_EQ(nwJournal(), std::vector<std::string>{"nwmCfgSoftLimit_Set(3,1,-12.5,99.75)"});
}

TEST(CmFamily, CorrectionHasNoNetworkedFunction) {
  Binding b(0);
  int mode = 5, mask = 5;
  double amount = 5, vel = 5;
  // Both correction calls fail with -1 under the networked binding and leave every output at its
  // starting 5.
  EXPECT_EQ(cmSxCorrection_Get(0, &mode, &amount, &vel, &mask), -1);
  EXPECT_EQ(cmSxCorrection_Set(0, 1, 1.0, 1.0, 0), -1);
  EXPECT_EQ(mode, 5);
  EXPECT_EQ(amount, 5);
  EXPECT_TRUE(nwJournal().empty());
}

TEST(MmFamily, FailureValues) {
  {
    Binding b(0);
    // mmMxMove is in kMmMinusOne and so fails with -1, while mmDoPutOne fails with -2.
    EXPECT_EQ(mmMxMove(0, nullptr, nullptr, 0), -1);
    EXPECT_EQ(mmDoPutOne(0, 1), -2);
    EXPECT_TRUE(nwJournal().empty());
  }
  {
    Binding none(-1);
    // mmErrParseAxis returns int16_t; with nothing bound it gives -2.
    const int16_t axis = mmErrParseAxis(-1603);
    EXPECT_EQ(axis, int16_t{-2});
    EXPECT_EQ(mmIntHandlerSetup(2, nullptr, 0x8001, nullptr), -2);
    EXPECT_TRUE(pmxJournal().empty());
  }
}

TEST(MmFamily, SdkResultsPassUnchanged) {
  Binding b(1);
  // Only the next pmxMxWaitDone returns -777; mm must pass it on and the call must be journaled
  // exactly once.
  pmxsimFailNext("pmxMxWaitDone", -777);
  const int axes[] = {0};
  EXPECT_EQ(mmMxWaitDone(1, axes, 1), -777);
  EXPECT_EQ(pmxsimJournalCountOf("pmxMxWaitDone("), 1);
  int n = 0;
  ASSERT_EQ(mmGnDeviceLoad(0, &n), 0);
  const int rc = mmLmStartMotion(0);
  // Only a negative result is required from the SDK here, not a particular code.
  EXPECT_LT(rc, 0);
  EXPECT_EQ(pmxsimJournalCountOf("pmxLmStartMotion(0)"), 1);
  // Bound to the PCI SDK, the same code parses to axis 3 and reason 16, where with nothing bound
  // the axis was -2.
  EXPECT_EQ(mmErrParseAxis(-1603), 3);
  EXPECT_EQ(mmErrParseReason(-1603), 16);
  // A null file reaches the SDK, which journals it as "null", and its -1399 comes back unchanged.
  EXPECT_EQ(mmGnInitFromFile(nullptr), -1399);
  EXPECT_EQ(pmxsimJournalCountOf("pmxGnInitFromFile(null)"), 1);
  EXPECT_EQ(mmGnInitFromFile_MapOnly(nullptr, 1), -1399);
  EXPECT_EQ(pmxsimJournalCountOf("pmxGnInitFromFile_MapOnly(null,1)"), 1);
}

TEST(EFamily, ServesOnlyTheNetworkedSdk) {
  {
    Binding b(1);
    // Under the PCI binding every e member fails with -2 and nothing reaches the networked double.
    EXPECT_EQ(eGnLoad(), -2);
    EXPECT_EQ(eGnDebugMode(1, 2), -2);
    EXPECT_TRUE(nwJournal().empty());
  }
  Binding b(0);
  // eGnDebugMode has no target, so it fails with -2 even under the networked binding.
  EXPECT_EQ(eGnDebugMode(1, 2), -2);
  EXPECT_TRUE(nwJournal().empty());
  nwdoubleSetResult("nwGnLoad", -20006);
  EXPECT_EQ(eGnLoad(), -20006);
  EXPECT_EQ(emdoOne_Put(3, 1), 0);
  EXPECT_EQ(emSxMoveStart2V(1, 2.5, 7.25), 0);
  EXPECT_EQ(eGnSearchDevice(5, 1000, 0, nullptr), 0);
  // The journal keeps call order, so the expected lines follow the four calls above.
  const std::vector<std::string> expected = {"nwGnLoad()", "nwmDoOne_Put(3,1)",
                                             "nwmSxMoveStart2V(1,2.5,7.25)",
                                             "nwGnSearchDevice(5,1000,0,null)"};
  EXPECT_EQ(nwJournal(), expected);
}

TEST(SimulatedSdk, AxesErrorsAndDeviceLoad) {
  {
    Binding b(1);
    ASSERT_EQ(b.result, 0);
    int n = 0;
    // The default simulated SDK reports one device and 8 axes.
    EXPECT_EQ(mmGnDeviceLoad(0, &n), 0);
    EXPECT_EQ(n, 1);
    int a = 0;
    EXPECT_EQ(mmAdvGetNumAvailAxes(&a), 0);
    EXPECT_EQ(a, 8);
    char buf[260];
    // An unknown code still returns 0 and fills the buffer with "Unknown error".
    EXPECT_EQ(mmErrGetString(-99999, buf, 260), 0);
    EXPECT_STREQ(buf, "Unknown error");
  }
  // Set before the second Binding so the SDK it loads reports 16 axes; Binding's destructor unsets
  // it.
  setenv("AXIORA_SIM_PCI_AXES", "16", 1);
  Binding b(1);
  int n = 0, a = 0;
  ASSERT_EQ(mmGnDeviceLoad(0, &n), 0);
  EXPECT_EQ(mmAdvGetNumAvailAxes(&a), 0);
  EXPECT_EQ(a, 16);
}

TEST(SimulatedSdk, MoveStatesThroughTheCommonFamily) {
  Binding b(1);
  int n = 0;
  ASSERT_EQ(mmGnDeviceLoad(0, &n), 0);
  ASSERT_EQ(cmGnServoOn_Set(0, 1), 0);
  ASSERT_EQ(cmSxMoveStart(0, 1000), 0);
  std::set<int> seen;
  int done = 0;
  // Advances the simulated clock 10 ms a step for at most 10000 steps, recording the motion state
  // each step until SxIsDone reports done.
  for (int i = 0; i < 10000 && !done; ++i) {
    pmxsimAdvance(0.01);
    int s = -1;
    ASSERT_EQ(cmStReadMotionState(0, &s), 0);
    seen.insert(s);
    ASSERT_EQ(cmSxIsDone(0, &done), 0);
  }
  ASSERT_EQ(done, 1);
  int s = -1;
  EXPECT_EQ(cmStReadMotionState(0, &s), 0);
  EXPECT_EQ(s, 0);
  // State 0 is the finished state; every other state seen while moving must be 11, 12 or 13, and
  // at least one must appear.
  seen.erase(0);
  EXPECT_FALSE(seen.empty());
  for (int v : seen) EXPECT_TRUE(v == 11 || v == 12 || v == 13) << v;
  double pos = 0;
  EXPECT_EQ(cmStPosition_Get(0, 0, &pos), 0);
  // A 1000-unit move from 0 ends at position 1000.
  EXPECT_DOUBLE_EQ(pos, 1000);
}

// State shared between the interrupt handler's thread and the test; m guards every field, and cv
// wakes the waiting test.
struct Calls {
  std::mutex m;
  std::condition_variable cv;
  int count = 0;
  void* data = nullptr;
  std::thread::id thread;
};

// Records the call count, the user pointer it got and the calling thread, then notifies under the
// lock.
void onInterrupt(void* data) {
  auto* c = static_cast<Calls*>(data);
  std::lock_guard lk(c->m);
  ++c->count;
  c->data = data;
  c->thread = std::this_thread::get_id();
  c->cv.notify_all();
}

TEST(SimulatedSdk, InterruptsThroughThePciFamily) {
  Calls calls;
  // Starts a 100-unit move on axis 0 and steps the clock until it is done.
  auto finishMove = [] {
    ASSERT_EQ(cmSxMoveStart(0, 100), 0);
    int done = 0;
    for (int i = 0; i < 10000 && !done; ++i) {
      pmxsimAdvance(0.01);
      ASSERT_EQ(cmSxIsDone(0, &done), 0);
    }
    ASSERT_EQ(done, 1);
  };
  auto count = [&] {
    std::lock_guard lk(calls.m);
    return calls.count;
  };
  Binding b(1);
  int n = 0;
  ASSERT_EQ(mmGnDeviceLoad(0, &n), 0);
  ASSERT_EQ(cmGnServoOn_Set(0, 1), 0);
  // The mask is set before the handler is installed with &calls as its user data, and both come
  // before enabling.
  ASSERT_EQ(mmIntSetMask(0, 1), 0);
  ASSERT_EQ(mmIntHandlerSetup(2, onInterrupt, 0x8001, &calls), 0);
  ASSERT_EQ(mmIntHandlerEnable(1), 0);
  finishMove();
  {
    std::unique_lock lk(calls.m);
    // Waits up to 10 real seconds for the first callback, which must carry &calls and run on a
    // thread other than the test's.
    ASSERT_TRUE(calls.cv.wait_for(lk, std::chrono::seconds(10), [&] { return calls.count >= 1; }));
    EXPECT_EQ(calls.data, &calls);
    EXPECT_NE(calls.thread, std::this_thread::get_id());
  }
  ASSERT_EQ(mmIntHandlerEnable(0), 0);
  // With the handler disabled, a second finished move must not raise the count.
  const int afterDisable = count();
  finishMove();
  EXPECT_EQ(count(), afterDisable);

  // Re-enabled with a move in flight, unloading returns 1; afterwards pmxsimAdvance returns -1 and
  // the count stays put, so no callback arrives after unload.
  ASSERT_EQ(mmIntHandlerEnable(1), 0);
  ASSERT_EQ(cmSxMoveStart(0, 100), 0);
  EXPECT_EQ(UnLoadDll(), 1);
  EXPECT_EQ(pmxsimAdvance(10.0), -1);  // the SDK is gone with its thread
  EXPECT_EQ(count(), afterDisable);
}

// ---- Every member ---------------------------------------------------------------------

TEST(Families, ExportsOfTheLibrary) {
  // Lists defined dynamic symbols with nm and keeps the third field of every line that has three;
  // lines with fewer fields are skipped.
  const std::string cmd = std::string("nm -D --defined-only ") + AXIORA_OUT_DIR + "/libKRXMOLIB.so";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    char addr[64], type[8], name[400];
    if (std::sscanf(line, "%63s %7s %399s", addr, type, name) == 3) exported.insert(name);
  }
  pclose(p);
  // 110 cm + 147 mm + 58 e names plus the 267 frame and x/c exports gives 582.
  EXPECT_EQ(exported.size(), 582u);
  for (const char* n : kCmExports) EXPECT_EQ(exported.count(n), 1u) << n;
  for (const char* n : kMmExports) EXPECT_EQ(exported.count(n), 1u) << n;
  for (const auto& r : kERows) EXPECT_EQ(exported.count(r.exportName), 1u) << r.exportName;
  EXPECT_EQ(std::size(kCmExports), 110u);
  EXPECT_EQ(std::size(kMmExports), 147u);
  EXPECT_EQ(std::size(kERows), 58u);
}

TEST(Families, PciLoadFillsEverySlot) {
  // The library the loader binds yields every name of the PCI table.
  void* h = dlopen((std::string(AXIORA_OUT_DIR) + "/libPmxSDK.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(h, nullptr);
  pmxtest::PmxApi api;
  // bind must return 0 for the PCI library the loader binds.
  EXPECT_EQ(api.bind(h), 0);
  dlclose(h);
}

TEST(Families, EveryMemberFailsWithNothingBound) {
  // Covers both an unbound state (-1) and kind 2, which binds no family target.
  for (int kind : {-1, 2}) {
    Binding b(kind);
// Every cm member, called with zeros, fails with -1.
#define CM_ZERO_(Stem, Params, Args, PmxStem, PmxArgs, NwArgs) EXPECT_EQ(callZero(&::cm##Stem), -1) << "cm" #Stem;
    CM_MEMBERS(CM_ZERO_)
#undef CM_ZERO_
#define MM_ZERO_(R, Stem, Params, Args)                                                   \
  KRX_WHEN(MM_IS_EXPORT(Stem))(EXPECT_EQ(static_cast<int>(callZero(&::mm##Stem)),         \
                                         kMmMinusOne.count("mm" #Stem) ? -1 : -2) << "mm" #Stem;)
    MM_ROWS(MM_ZERO_)
#undef MM_ZERO_
#define E_ZERO_(R, Name, Params, Args) \
  KRX_WHEN(E_IS_MEMBER(Name))(EXPECT_EQ(callZero(&::E_NAME(Name)), -2) << #Name;)
    E_ROWS(E_ZERO_)
#undef E_ZERO_
    EXPECT_EQ(eGnDebugMode(0, 0), -2);
    EXPECT_TRUE(pmxJournal().empty());
    EXPECT_TRUE(nwJournal().empty());
  }
}

TEST(Families, EveryCmMemberReachesBothLibraries) {
  struct Target {
    const char* exportName;
    const char* nw;
    const char* pmx;
    int (*call)();
  };
  // One entry per CM_MEMBERS row, with the prefix each double must journal; the PCI stem can
  // differ from the cm one, as cmGnAlarmReset reaches pmxGnSetAlarmRes.
  const Target targets[] = {
#define CM_TARGET_(Stem, Params, Args, PmxStem, PmxArgs, NwArgs) \
  {"cm" #Stem, "nwm" #Stem "(", "pmx" #PmxStem "(", [] { return callZero(&::cm##Stem); }},
      CM_MEMBERS(CM_TARGET_)
#undef CM_TARGET_
  };
  {
    Binding b(0);
    for (const auto& t : targets) {
      // Reset per target so each call's journal stands alone.
      nwdoubleReset();
      const int rc = t.call();
      const auto lines = nwJournal();
      // Only the correction members have no networked function: -1 and no line.
      if (std::string(t.exportName).rfind("cmSxCorrection", 0) == 0) {
        EXPECT_EQ(rc, -1) << t.exportName;
        EXPECT_TRUE(lines.empty()) << t.exportName;
        continue;
      }
      EXPECT_EQ(rc, 0) << t.exportName;
      ASSERT_EQ(lines.size(), 1u) << t.exportName;
      // rfind(prefix, 0) == 0 tests that the line starts with the prefix.
      EXPECT_EQ(lines[0].rfind(t.nw, 0), 0u) << t.exportName << " reached " << lines[0];
    }
  }
  // Under the PCI binding every target, corrections included, must leave exactly one line; the
  // result is not checked.
  Binding b(1);
  for (const auto& t : targets) {
    pmxsimJournalClear();
    t.call();
    const auto lines = pmxJournal();
    ASSERT_EQ(lines.size(), 1u) << t.exportName;
    EXPECT_EQ(lines[0].rfind(t.pmx, 0), 0u) << t.exportName << " reached " << lines[0];
  }
}

TEST(Families, EveryMmMemberReachesItsSdkFunction) {
  Binding b(1);
// For each exported mm row the SDK function has the same stem, and the call must be the only
// journal line.
#define MM_REACH_(R, Stem, Params, Args)                                      \
  KRX_WHEN(MM_IS_EXPORT(Stem))(pmxsimJournalClear(); callZero(&::mm##Stem);   \
                               EXPECT_EQ(pmxsimJournalCountOf("pmx" #Stem "("), 1) << "mm" #Stem; \
                               EXPECT_EQ(pmxsimJournalCount(), 1) << "mm" #Stem;)
  MM_ROWS(MM_REACH_)
#undef MM_REACH_
}

TEST(Families, EveryEMemberReachesItsNetworkedFunction) {
  Binding b(0);
  int reached = 0;
  // Rows without a target are skipped, so only the 57 targeted ones count.
  for (const auto& r : kERows) {
    if (r.target == nullptr) continue;
    bool called = false;
// Expands over every NWSDK_ALL row and acts only on the one whose name equals the target, calling
// the export through that function's own signature.
#define E_REACH_(R, Name, Params, Args)                                                   \
  if (std::string(#Name) == r.target) {                                                   \
    auto* fn = exported<nwsdk::sig::Name>(r.exportName);                                  \
    ASSERT_NE(fn, nullptr) << r.exportName;                                               \
    nwdoubleReset();                                                                      \
    EXPECT_EQ(callZero(fn), 0) << r.exportName;                                           \
    const auto lines = nwJournal();                                                       \
    ASSERT_EQ(lines.size(), 1u) << r.exportName;                                          \
    EXPECT_EQ(lines[0].rfind(std::string(#Name) + "(", 0), 0u) << r.exportName;           \
    called = true;                                                                        \
  }
    NWSDK_ALL(E_REACH_)
#undef E_REACH_
    EXPECT_TRUE(called) << r.exportName;
    reached += called;
  }
  // 58 rows minus eGnDebugMode leaves 57.
  EXPECT_EQ(reached, 57);
}

}  // namespace
