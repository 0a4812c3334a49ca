// The device binding, the device access layer and the SysConfig loaders on
// the recording device, the simulated PCI SDK and the simulated board.
#include "AxioraHost.h"
#include "DeviceBinding.h"
#include "Runner.h"
#include "TempDirs.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using kadrun::Runner;

// The recording stub serves as the default device file for runners, and the test also opens it
// directly for its journal and control API.
constexpr const char* kStub = KRX_STUB_DIR "/libkrx_stub_device.so";

// "%a" prints the exact hexadecimal form of a double, so expected journal text matches the
// recorded arguments bit for bit.
std::string hex(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%a", v);
    return b;
}

// The recording device's test API.
struct Recording {
    // dlopen of an already loaded path returns the same copy, so when the runner loads the stub by
    // this path both see one shared journal and state.
    void* h = ::dlopen(kStub, RTLD_NOW);
    ~Recording() {
        if (h)
            ::dlclose(h);
    }
    // Each call looks the symbol up by name and casts it to F, so F must match the stub export's
    // real signature.
    template <typename F>
    F* fn(const char* name) const {
        return reinterpret_cast<F*>(::dlsym(h, name));
    }
    std::vector<std::string> journal() const {
        // Two passes: with a null buffer the export returns the needed length. One extra byte
        // leaves room for the terminator, which pop_back then drops.
        auto get = fn<int(char*, int)>("stubJournal");
        std::string text(static_cast<size_t>(get(nullptr, 0)) + 1, '\0');
        get(text.data(), static_cast<int>(text.size()));
        text.pop_back();
        // getline splits on "\n", and a trailing line feed yields no empty last line.
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // rfind(prefix, 0) == 0 is a starts-with test, so "St" matches StGetPosition, StSetPosition
    // and so on.
    std::vector<std::string> calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : journal())
            if (l.rfind(prefix, 0) == 0)
                out.push_back(l);
        return out;
    }
    // Each helper forwards to one stub export. Tests re-apply stub settings after reset (see the
    // second pattern call in SpeedPatternChangesOnTheDeviceLibrary).
    void reset() const { fn<void()>("stubReset")(); }
    void result(const char* name, int v) const { fn<void(const char*, int)>("stubSetResult")(name, v); }
    void servoCount(int n) const { fn<void(int)>("stubSetServoCount")(n); }
    void done(int axis, int d) const { fn<void(int, int)>("stubSetDone")(axis, d); }
    void listState(int id, int v) const { fn<void(int, int)>("stubSetListState")(id, v); }
    void position(int axis, int src, double v) const { fn<void(int, int, double)>("stubSetPosition")(axis, src, v); }
    void pattern(int axis, int mode, double w, double a, double d, double i, double e) const {
        fn<void(int, int, double, double, double, double, double)>("stubSetSpeedPattern")(axis, mode, w, a, d, i, e);
    }
};

// The hook stores this as its user pointer and returns 1 for every box. The object must therefore
// outlive any box shown and stay at one address, and the destructor removes the hook.
struct MessageCapture {
    std::vector<std::string> texts, captions;
    MessageCapture() {
        axHostSetMessageHook(
            [](void* user, const char* text, const char* caption, unsigned) {
                auto* self = static_cast<MessageCapture*>(user);
                self->texts.push_back(text);
                self->captions.push_back(caption);
                return 1;
            },
            this);
    }
    ~MessageCapture() { axHostSetMessageHook(nullptr, nullptr); }
};

class DeviceTest : public axtest::TempDirsTest {
protected:
    // Each test starts with a cleared stub and an empty SysConfig directory under the temporary
    // data dir.
    void SetUp() override {
        stub.reset();
        fs::create_directories(dirs.data() / "SysConfig");
    }
    void config(const char* file, const std::string& text) {
        // Binary mode keeps the "\n" line ends exactly as written.
        std::ofstream(dirs.data() / "SysConfig" / file, std::ios::binary) << text;
    }
    // A runner without its thread, binding only what the test names.
    std::unique_ptr<Runner> make(const char* file = kStub, int platform = 2) {
        // The file defaults to the stub and the platform to 2. Passing nullptr leaves the runner
        // with no test device file.
        Runner::Options o;
        o.startThread = false;
        o.bindDevices = false;
        o.testDeviceFile = file;
        o.testPlatform = platform;
        return std::make_unique<Runner>(o);
    }
    Recording stub;
};

// These are the four lines each axis gets per load, in order: soft limit, MIO property 1 and then
// 0 with the same value, then correction.
std::vector<std::string> axisSettingCalls(const char* soft, int a, const char* mio1, const char* corr) {
    return {std::string("CfgSetSoftLimit(") + std::to_string(a) + "," + soft + ")",
            "CfgSetMioProperty(" + std::to_string(a) + ",1," + mio1 + ")",
            "CfgSetMioProperty(" + std::to_string(a) + ",0," + mio1 + ")",
            "SxSetCorrection(" + std::to_string(a) + "," + corr + ")"};
}

// The PCI table lists some names twice (entries 4 and 5), which is why its distinct count is
// checked rather than its length. The device table likewise repeats IxGetMapIndex at 78 and 79.
TEST(DeviceBindingTables, NamesInTableOrder) {
    const char* const* pci = kadrun::PciTableNames();
    std::set<std::string> distinct(pci, pci + kadrun::kPciTableEntries);
    EXPECT_EQ(distinct.size(), 277u);
    EXPECT_STREQ(pci[4], "pmxGnInitFromFile");
    EXPECT_STREQ(pci[5], "pmxGnInitFromFile");
    EXPECT_STREQ(pci[kadrun::kPciTableEntries - 1], "pmxLmxGetSts");
    EXPECT_FALSE(distinct.count("pmxLmAbortMotionEx"));
    const char* const* dev = kadrun::DeviceTableNames();
    EXPECT_STREQ(dev[22], "GnSetStatusUpdateInterval");
    EXPECT_STREQ(dev[78], "IxGetMapIndex");
    EXPECT_STREQ(dev[79], "IxGetMapIndex");
    EXPECT_STREQ(dev[kadrun::kDeviceTableEntries - 1], "AdvFwUpdateMode");
}

// Binding still succeeds although four names are missing, and each missing name leaves one debug
// line. The capture is removed before the checks because it points at a local vector. A failed
// bind of platform 3 leaves it unbound.
TEST_F(DeviceTest, RecordingDeviceBindsWithFourMissingNames) {
    std::vector<std::string> debug;
    axHostSetDebugCapture([](void* u, const char* t) { static_cast<std::vector<std::string>*>(u)->push_back(t); },
                          &debug);
    kadrun::DeviceBinding b;
    ASSERT_TRUE(b.BindFileForTest(2, kStub));
    axHostSetDebugCapture(nullptr, nullptr);
    ASSERT_EQ(debug.size(), 4u);
    EXPECT_EQ(debug[0], "\n[GnSetStatusUpdateInterval] function failed to load. QX610 Software Development Kit is "
                        "incorrectly configured.");
    EXPECT_NE(debug[2].find("[IxHelOnceStart]"), std::string::npos);
    EXPECT_NE(debug[3].find("[IxSplineStart]"), std::string::npos);
    EXPECT_EQ(b.IsLibraryBound(2), 1);
    EXPECT_EQ(b.IsLibraryBound(3), 0);
    EXPECT_NE(b.Device(2).SxIsDone, nullptr);
    EXPECT_EQ(b.Device(3).SxIsDone, nullptr);
    EXPECT_FALSE(b.BindFileForTest(3, "/nonexistent/libnothing.so"));
    EXPECT_EQ(b.IsLibraryBound(3), 0);
}

TEST_F(DeviceTest, LibraryLackingAName) {
    std::vector<std::string> debug;
    axHostSetDebugCapture([](void* u, const char* t) { static_cast<std::vector<std::string>*>(u)->push_back(t); },
                          &debug);
    config("Sys_Task.ini", "[GENERAL]\nPLATFORM=2\n");
    auto r = make(GCODE_DEVICE_LACKING, 2);
    axHostSetDebugCapture(nullptr, nullptr);
    // SxIsDone is reported exactly once. With it unbound, AxisDone falls back to reporting done.
    EXPECT_EQ(std::count_if(debug.begin(), debug.end(),
                            [](const std::string& t) { return t.find("[SxIsDone] function failed") != std::string::npos; }),
              1);
    EXPECT_EQ(r->Binding().IsLibraryBound(2), 1);
    EXPECT_EQ(r->Binding().Device(2).SxIsDone, nullptr);
    EXPECT_TRUE(r->Device().AxisDone(0, 0));
}

// Both init entries resolve to one symbol. MapOnly and LmAbortMotionEx stay null.
TEST_F(DeviceTest, PciSdkBindsBothInitEntries) {
    kadrun::DeviceBinding b;
    ASSERT_TRUE(b.BindFileForTest(0, AXIORA_OUT_DIR "/libPmxSDK.so"));
    EXPECT_NE(b.Pci().GnInitFromFile, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(b.Pci().GnInitFromFile), reinterpret_cast<void*>(b.Pci().GnInitFromFileAgain));
    EXPECT_EQ(b.Pci().GnInitFromFile_MapOnly, nullptr);
    EXPECT_EQ(b.Pci().LmAbortMotionEx, nullptr);
}

// With 4 servos, GnLoadDevice runs once, with first argument 0. Settings still go to axes 0 to 7:
// 8 × 4 = 32 lines. Defaults: limits ±999999 with the enable flag 0, correction "0,0,100,0".
TEST_F(DeviceTest, DeviceOpensOnceAndAxisSettingsApplyEachLoad) {
    config("Sys_Task.ini", "[GENERAL]\nPLATFORM=2\n");
    stub.servoCount(4);
    auto r = make();
    kadrun::LoadSystemConfig(*r);
    EXPECT_EQ(stub.calls("GnLoadDevice(").size(), 1u);
    EXPECT_EQ(stub.calls("GnLoadDevice(0,").size(), 1u);
    EXPECT_EQ(r->Device().GetAxisCount(), 4);
    const auto j = stub.journal();
    // The last 32 calls of each load: the axis settings of axes 0 to 7.
    std::vector<std::string> expected;
    for (int a = 0; a < 8; ++a)
        for (auto& c : axisSettingCalls((std::string("0,") + hex(-999999.0) + "," + hex(999999.0)).c_str(), a, "0",
                                        ("0," + hex(0.0) + "," + hex(100.0) + ",0").c_str()))
            expected.push_back(c);
    ASSERT_GE(j.size(), 64u);
    // The last 64 lines are two identical blocks of 32 back to back.
    EXPECT_EQ(std::vector<std::string>(j.end() - 32, j.end()), expected);
    EXPECT_EQ(std::vector<std::string>(j.end() - 64, j.end() - 32), expected);
}

TEST_F(DeviceTest, PlatformWithoutLibrary) {
    MessageCapture boxes;
    config("Sys_Task.ini", "[GENERAL]\nPLATFORM=2\n");
    // The runner has no device file, and only the PCI SDK is bound, by hand, on platform 0.
    // Loading with PLATFORM=2 then raises two boxes, and the device layer stays unbound.
    auto r = make(nullptr);
    r->Binding().BindFileForTest(0, AXIORA_OUT_DIR "/libPmxSDK.so");
    kadrun::LoadSystemConfig(*r);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[1], "QuenRTEXDll.dll load fail");
    EXPECT_EQ(boxes.captions[1], "Error");
    EXPECT_EQ(r->Device().GetAxisCount(), 0);
    EXPECT_FALSE(r->Device().IsPlatformBound());
    // Unbound, the layer answers with neutral values: position 0, done true, and StopAxis false
    // because the axis count is 0.
    EXPECT_EQ(r->Device().DevicePosition(0, 0), 0.0);
    EXPECT_TRUE(r->Device().AxisDone(0, 0));
    EXPECT_TRUE(r->Device().StopAxis(0) == false);  // out of range: count 0
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    // Digital outputs still go to the bound PCI SDK.
    r->Device().SetDigitalOutput(7, 1);
    EXPECT_EQ(pmxsimJournalCountOf("pmxDoPutOne"), 1);
    pmxsimJournalEnable(0);

    // This creates g_code.bin so SetRunSts has a program file. The start still fails with -100005,
    // and the run status stays 0.
    std::ofstream(dirs.data() / "g_code.bin") << "x";
    r->SetRunSts(1, 0);
    EXPECT_EQ(r->GetLastError(), -100005);
    EXPECT_EQ(r->GetRunSts(), 0);

    // PLATFORM=1 reloads without any box and leaves the layer unbound.
    config("Sys_Task.ini", "[GENERAL]\nPLATFORM=1\n");
    boxes.texts.clear();
    EXPECT_TRUE(kadrun::LoadSystemConfig(*r));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(r->Device().IsPlatformBound());
}

TEST_F(DeviceTest, BlockSearchKeepsOutputsInTheImage) {
    // With a block-search line set, output writes land only in the image read by LoadOutputImage
    // (8 pmxDoGetMulti reads). Output 300 is ignored. Inputs are still read from the board.
    auto r = make(AXIORA_OUT_DIR "/libPmxSDK.so", 0);
    kadrun::DeviceLayer& d = r->Device();
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    d.LoadOutputImage();
    EXPECT_EQ(pmxsimJournalCountOf("pmxDoGetMulti"), 8);
    r->SetBlockSearchLine(2);
    pmxsimJournalClear();
    d.SetDigitalOutput(5, 1);
    EXPECT_TRUE(d.GetDigitalOutput(5));
    d.SetDigitalOutput(300, 1);
    EXPECT_FALSE(d.GetDigitalOutput(300));
    d.SetDigitalOutput(40, 1);
    EXPECT_EQ(d.GetDigitalOutputs(40, 8), 1u << 8);
    EXPECT_EQ(pmxsimJournalCountOf("pmxDoPutOne"), 0);
    d.GetDigitalInput(3);
    EXPECT_EQ(pmxsimJournalCountOf("pmxDiGetOne"), 1);
    r->SetBlockSearchLine(0);
    EXPECT_FALSE(d.GetDigitalOutput(5));  // the hardware never saw it
    pmxsimJournalEnable(0);
}

TEST_F(DeviceTest, PciErrorsBecomeRunnerCodes) {
    auto r = make(AXIORA_OUT_DIR "/libPmxSDK.so", 0);
    // PCI codes map to runner codes: -1603 to -107984 and -1299 to -99988. ReportDeviceError
    // stores the mapped code as the last error. On the device library, -87 passes through
    // unchanged.
    EXPECT_EQ(r->Device().MapDeviceError(-1603), -107984);
    EXPECT_EQ(r->Device().MapDeviceError(-1299), -99988);
    r->Device().ReportDeviceError(-1603);
    EXPECT_EQ(r->GetLastError(), -107984);
    auto dev = make();
    EXPECT_EQ(dev->Device().MapDeviceError(-87), -87);
}

TEST_F(DeviceTest, SpeedPatternChangesOnTheDeviceLibrary) {
    // The pattern is set again after reset, so the journal holds only this test's calls.
    // SetSpeedValue(1, 1, 55) reads the pattern once and writes it back with the second speed
    // value (20) replaced by 55 and the mode sent as 2. SetSpeedRatio adds no CfgSetSpeedPattern.
    config("Sys_Task.ini", "[GENERAL]\nPLATFORM=2\n");
    stub.servoCount(4);
    stub.pattern(1, 0, 10.0, 20.0, 30.0, 1.0, 2.0);
    auto r = make();
    stub.reset();
    stub.pattern(1, 0, 10.0, 20.0, 30.0, 1.0, 2.0);
    EXPECT_TRUE(r->Device().SetSpeedValue(1, 1, 55.0));
    EXPECT_TRUE(r->Device().SetSpeedRatio(1, 0, 50.0f));
    const auto set = stub.calls("CfgSetSpeedPattern(");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0], "CfgSetSpeedPattern(1,2," + hex(10.0) + "," + hex(55.0) + "," + hex(30.0) + "," + hex(1.0) +
                          "," + hex(2.0) + ")");
    EXPECT_EQ(stub.calls("CfgGetSpeedPattern(1,").size(), 1u);
    // With 4 servos, axis 4 is out of range, giving false and -100010.
    EXPECT_FALSE(r->Device().SetSpeedValue(4, 0, 1.0));
    EXPECT_EQ(r->GetLastError(), -100010);
}

TEST_F(DeviceTest, ListTaggingOnTheDeviceLibrary) {
    config("Sys_Task.ini", "[GENERAL]\nPLATFORM=2\n");
    auto r = make();
    stub.reset();
    // Tagging sends three list calls on list 0: the item id 30, then param 0 = 1234 and param 1 =
    // 0.
    EXPECT_TRUE(r->Device().TagNextListItem(30, 1234));
    EXPECT_EQ(stub.calls("Lmx"), (std::vector<std::string>{"LmxSetNextItemId(0,30)", "LmxSetNextItemParam(0,0,1234)",
                                                           "LmxSetNextItemParam(0,1,0)"}));
    // Once the param call returns -87, tagging fails. The device library never reports a PCI list
    // as active, and the stub's list state 2 = 77 is what GetListItemId(1) returns.
    stub.result("LmxSetNextItemParam", -87);
    EXPECT_FALSE(r->Device().TagNextListItem(31, 1));
    EXPECT_FALSE(r->Device().IsPciListActive());
    stub.listState(2, 77);
    EXPECT_EQ(r->Device().GetListItemId(1), 77);
}

TEST_F(DeviceTest, AxisConfigCases) {
    struct Case {
        const char* axisIni;
        std::string soft, corr;
        bool alarm;
    };
    // The soft limit line is enable flag, low limit, high limit. Only both limits together set the
    // flag (case 1 gives 0, case 2 gives 1). BACKLASH_DIST=0 yields correction "1,0,500,0". With
    // APPLY_SIG_LOGIC=1, ALM_LOGIC 3 and -1 set the alarm flag and 2 clears it.
    const Case cases[] = {
        {"[AXIS-2]\nN_SOFT_LIMIT=-50\n", "0," + hex(-50.0) + "," + hex(999999.0), "0," + hex(0.0) + "," + hex(100.0) + ",0",
         false},
        {"[AXIS-2]\nN_SOFT_LIMIT=-50\nP_SOFT_LIMIT=50\n", "1," + hex(-50.0) + "," + hex(50.0),
         "0," + hex(0.0) + "," + hex(100.0) + ",0", false},
        {"[AXIS-2]\nBACKLASH_DIST=0\n", "0," + hex(-999999.0) + "," + hex(999999.0), "1," + hex(0.0) + "," + hex(500.0) + ",0",
         false},
        {"[COMMON]\nAPPLY_SIG_LOGIC=1\n[AXIS-2]\nALM_LOGIC=3\n", "0," + hex(-999999.0) + "," + hex(999999.0),
         "0," + hex(0.0) + "," + hex(100.0) + ",0", true},
        {"[COMMON]\nAPPLY_SIG_LOGIC=1\n[AXIS-2]\nALM_LOGIC=2\n", "0," + hex(-999999.0) + "," + hex(999999.0),
         "0," + hex(0.0) + "," + hex(100.0) + ",0", false},
        {"[COMMON]\nAPPLY_SIG_LOGIC=1\n[AXIS-2]\nALM_LOGIC=-1\n", "0," + hex(-999999.0) + "," + hex(999999.0),
         "0," + hex(0.0) + "," + hex(100.0) + ",0", true},
        // Without APPLY_SIG_LOGIC the logic bits keep their values.
        {"[AXIS-2]\nP_SOFT_LIMIT=nan\nN_SOFT_LIMIT=1e999\nSPEED=inf\n", "1," + hex(-999999.0) + "," + hex(999999.0),
         "0," + hex(0.0) + "," + hex(100.0) + ",0", true},
    };
    config("Sys_Task.ini", "[GENERAL]\nPLATFORM=2\n");
    stub.servoCount(8);
    auto r = make();
    // Cases run in order on one runner. The last case relies on the previous one (ALM_LOGIC=-1)
    // having left the alarm flag set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axisIni);
        config("Sys_Axis.ini", c.axisIni);
        stub.reset();
        kadrun::LoadSystemConfig(*r);
        EXPECT_EQ(stub.calls("CfgSetSoftLimit(2,").back(), "CfgSetSoftLimit(2," + c.soft + ")");
        EXPECT_EQ(stub.calls("SxSetCorrection(2,").back(), "SxSetCorrection(2," + c.corr + ")");
        EXPECT_EQ((r->Tables().AxisSettings[2].AxisFlags & kadrun::axisflag::kAlarmLogic) != 0, c.alarm);
        // Speed stays at 100 in every case, SPEED=inf included.
        EXPECT_EQ(r->Tables().AxisSettings[2].Speed, 100.0f);
    }
    // APPLY_LOGIC_UNIT=2 sends no unit calls. With 1, each of 8 axes gets a dist and a speed call,
    // so axis 3 sits at index 3 × 2 = 6, with the speed unit defaulting to 1.0.
    config("Sys_Axis.ini", "[COMMON]\nAPPLY_LOGIC_UNIT=2\n");
    stub.reset();
    kadrun::LoadSystemConfig(*r);
    EXPECT_TRUE(stub.calls("CfgSetUnit").empty());
    config("Sys_Axis.ini", "[COMMON]\nAPPLY_LOGIC_UNIT=1\n[AXIS-3]\nUNIT_DIST=2.5\n");
    stub.reset();
    kadrun::LoadSystemConfig(*r);
    const auto units = stub.calls("CfgSetUnit");
    ASSERT_EQ(units.size(), 16u);
    EXPECT_EQ(units[6], "CfgSetUnitDist(3," + hex(2.5) + ")");
    EXPECT_EQ(units[7], "CfgSetUnitSpeed(3," + hex(1.0) + ")");
}

TEST_F(DeviceTest, TablesWithoutFilesAndWithLists) {
    auto r = make();
    const kadrun::MachineTables& t = r->Tables();
    // With no files the task-axis map is the identity.
    for (int task = 0; task < kadrun::kTasks; ++task)
        for (int k = 0; k < kadrun::kProgramAxes; ++k)
            ASSERT_EQ(t.TaskAxisMap[task][k], k);
    // Reads past the writable settings give a default entry (speed 100, flags 0), while
    // AxisForWrite(8) returns null.
    EXPECT_EQ(t.AxisSettings[0].Speed, 100.0f);
    EXPECT_EQ(t.Axis(8).Speed, 100.0f);
    EXPECT_EQ(t.Axis(70000).AxisFlags, 0u);
    EXPECT_EQ(r->Tables().AxisForWrite(8), nullptr);
    EXPECT_EQ(t.CurrentTool, -1);
    EXPECT_EQ(t.FeedOverride, 1.0f);
    EXPECT_EQ(r->GetEnableM01(), 0);

    // W05 fills row 4. Values are truncated (10.7 becomes 10), and 99999999999 clamps to
    // 2147483647. An unreadable pocket field ("x") gives 0, while fields beyond the list keep
    // their old values (Position[5] stays 7).
    config("Sys_WCoord.ini", "[WORK_COORD]\nW05=10.7,-3\nW06=99999999999,x\n");
    config("Sys_Pocket.ini", "[POCKET-0]\nToolNo=3\nPosition=1.5, 2,x\n");
    config("Sys_Task.ini", "[GENERAL]\nVEL_SCALE=0.5\nM01_ENABLE=3\n[TASK-2]\nAXIS_Y=70000\nAXIS_Z=-1\n");
    config("Sys_Tool.ini", "[TOOL-3]\nMEAS_LENGTH=50.5\nNOM_LENGTH=50.0\n");
    r->Tables().PocketTable[0].Position[5] = 7.0f;
    kadrun::LoadSystemConfig(*r);
    const double set5[9] = {10, -3, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(t.WorkCoordTable[4][k], set5[k]);
    EXPECT_EQ(t.WorkCoordTable[5][0], 2147483647.0);
    EXPECT_EQ(t.PocketTable[0].Position[0], 1.5f);
    EXPECT_EQ(t.PocketTable[0].Position[1], 2.0f);
    EXPECT_EQ(t.PocketTable[0].Position[2], 0.0f);
    EXPECT_EQ(t.PocketTable[0].Position[5], 7.0f);
    // CurrentTool is pocket 0's ToolNo minus 1: 3 gives 2. Feed rate is VEL_SCALE × 100 = 50, and
    // M01_ENABLE=3 reads back as 1.
    EXPECT_EQ(t.CurrentTool, 2);
    EXPECT_EQ(t.FeedOverride, 0.5f);
    EXPECT_EQ(r->GetFeedRate(), 50.0);
    EXPECT_EQ(r->GetEnableM01(), 1);
    // AXIS_Y=70000 is stored through an int16_t cast. TASK-2 lands in row 1 and TOOL-3 in
    // Tools[2].
    EXPECT_EQ(t.TaskAxisMap[1][1], static_cast<int16_t>(70000));
    EXPECT_EQ(t.TaskAxisMap[1][2], -1);
    EXPECT_EQ(t.ToolTable.Tools[2].MeasLength, 50.5f);

    // Both stores write to the config files, so the reload picks them up: pocket tool 4 gives
    // CurrentTool 3.
    EXPECT_TRUE(kadrun::StoreToolMeasLength(2, 49.25f));
    EXPECT_TRUE(kadrun::StorePocketTool(0, 4));
    kadrun::LoadSystemConfig(*r);
    EXPECT_EQ(t.ToolTable.Tools[2].MeasLength, 49.25f);
    EXPECT_EQ(t.CurrentTool, 3);
}

TEST_F(DeviceTest, AxisWrappersOnTheRecordingDevice) {
    // On platform 3 with 4 servos, axes 0 to 3 are valid.
    config("Sys_Task.ini", "[GENERAL]\nPLATFORM=3\n");
    stub.servoCount(4);
    auto r = make(kStub, 3);
    kadrun::DeviceLayer& d = r->Device();
    stub.reset();
    stub.position(1, 0, 12.5);
    stub.done(2, 0);
    EXPECT_EQ(d.DevicePosition(1, 0), 12.5);
    d.SetDevicePosition(1, 0, 3.0);
    d.SetDeviceCount(1, 1, 77);
    EXPECT_FALSE(d.AxisDone(2, 0));
    stub.done(2, 1);
    EXPECT_TRUE(d.AxisDone(2, 0));
    // Axis -1 sets done for every axis. The mask check then polls SxIsDone once per axis (4
    // calls), on top of the 2 AxisDone polls. MultiAxisDone(0, nullptr) adds no poll.
    stub.done(-1, 1);
    EXPECT_TRUE(d.AxisMaskDone(0xFFFFFFFFu, 0));
    EXPECT_TRUE(d.MultiAxisDone(0, nullptr));
    d.SetServo(0, 1);
    EXPECT_TRUE(d.StopAxis(3));
    EXPECT_FALSE(d.StopAxis(4));
    EXPECT_FALSE(d.MoveAxisTo(4, 1.0, 1));
    EXPECT_EQ(r->GetLastError(), -100010);
    // With the commanded position at 5, mode 0 sends 5 + 2 = 7 while mode 1 sends 2. A failing
    // SxMoveToStart leaves its -87 as the last error.
    r->SetCommandedPosition(0, 5.0);
    EXPECT_TRUE(d.MoveAxisTo(0, 2.0, 0));
    stub.result("SxMoveToStart", -87);
    EXPECT_FALSE(d.MoveAxisTo(0, 2.0, 1));
    EXPECT_EQ(r->GetLastError(), -87);
    // The only St calls are the one position read, the position set and the count set.
    EXPECT_EQ(stub.calls("St"), (std::vector<std::string>{stub.calls("StGetPosition(1,0,")[0],
                                                         "StSetPosition(1,0," + hex(3.0) + ")", "StSetCount(1,1,77)"}));
    EXPECT_EQ(stub.calls("SxIsDone(").size(), 2u + 4u);
    EXPECT_EQ(stub.calls("GnSetServoOn"), std::vector<std::string>{"GnSetServoOn(0,1)"});
    EXPECT_EQ(stub.calls("SxStop"), std::vector<std::string>{"SxStop(3)"});
    EXPECT_EQ(stub.calls("SxMoveToStart"),
              (std::vector<std::string>{"SxMoveToStart(0," + hex(7.0) + ")", "SxMoveToStart(0," + hex(2.0) + ")"}));
    // Axis 9 is out of range and gives -100010.
    d.SetDevicePosition(9, 0, 1.0);
    EXPECT_EQ(r->GetLastError(), -100010);
}

// The RTEX device library on the simulated board: the board's servos are the axis count.
TEST_F(DeviceTest, RealDeviceLibraryOnTheSimulatedBoard) {
    config("Sys_Task.ini", "[GENERAL]\nPLATFORM=2\n");
    // The board reports 32 servos, so axis 32 is already out of range.
    auto r = make(AXIORA_OUT_DIR "/libQuenRTEXDll.so", 2);
    kadrun::DeviceLayer& d = r->Device();
    EXPECT_EQ(d.GetAxisCount(), 32);
    d.SetDevicePosition(0, 0, 5.0);
    EXPECT_EQ(d.DevicePosition(0, 0), 5.0);
    d.SetServo(0, 1);
    EXPECT_TRUE(d.GetServo(0));
    d.SetServo(32, 1);
    EXPECT_EQ(r->GetLastError(), -100010);
}

// The search runs from the newest journal line back and returns the first line starting with
// prefix, or an empty string when none does.
std::string journalLineStarting(const char* prefix) {
    char buf[256];
    for (int i = pmxsimJournalCount() - 1; i >= 0; --i)
        if (pmxsimJournalLine(i, buf, sizeof buf) >= 0 && std::string(buf).rfind(prefix, 0) == 0)
            return buf;
    return {};
}

TEST_F(DeviceTest, SimulatedPciSdk) {
    // The first runner sees the default 8 axes. Its unload lets the second runner bind afresh
    // after the count is changed to 16.
    pmxsimReset();
    {
        auto r = make(AXIORA_OUT_DIR "/libPmxSDK.so", 0);
        EXPECT_EQ(r->Device().GetAxisCount(), 8);
        EXPECT_TRUE(r->Device().IsPlatformBound());
        r->Binding().Pci().GnDeviceUnload();
    }
    pmxsimSetAxisCount(16);
    // On a virtual clock starting at 0, motion advances only through pmxsimAdvance.
    pmxsimUseVirtualClock(0.0);
    auto r = make(AXIORA_OUT_DIR "/libPmxSDK.so", 0);
    kadrun::DeviceLayer& d = r->Device();
    const kadrun::PciSdkFns& pci = r->Binding().Pci();
    EXPECT_EQ(d.GetAxisCount(), 16);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();

    // Speed changes keep the axis's mode (-1) and the other values.
    int mode0 = -5, mode1 = -5;
    double work = 0, acc = 0, dec = 0;
    // mode0 is captured before the change, and null outputs skip values not needed.
    pci.CfgGetSpeedPattern(2, &mode0, nullptr, &acc, nullptr);
    EXPECT_TRUE(d.SetSpeedValue(2, 0, 300.0));
    EXPECT_EQ(journalLineStarting("pmxCfgSetSpeedPattern").rfind("pmxCfgSetSpeedPattern(2,-1,300,", 0), 0u);
    EXPECT_EQ(pci.CfgGetSpeedPattern(2, &mode1, &work, &acc, &dec), 0);
    EXPECT_EQ(mode1, mode0);
    EXPECT_EQ(work, 300.0);
    EXPECT_TRUE(d.SetSpeedRatio(2, 1, 50.0f));
    // The ratio is sent with mode -1 as well and reads back as 50.
    EXPECT_EQ(journalLineStarting("pmxSxSetSpeedRatio").rfind("pmxSxSetSpeedRatio(2,-1,", 0), 0u);
    EXPECT_EQ(d.GetSpeedRatio(2, 1), 50.0);
    EXPECT_EQ(r->GetLastError(), 0);

    // Done through the main-space word: busy while the axis moves.
    d.SetServo(3, 1);
    // Axis 3 stays busy until the clock is advanced by 1000. Axis 2 never moved and reads done.
    ASSERT_EQ(pci.SxMoveStart(3, 1000.0), 0);
    EXPECT_FALSE(d.AxisDone(3, 1));
    EXPECT_FALSE(d.AxisDone(3, 0));
    EXPECT_TRUE(d.AxisDone(2, 1));
    pmxsimAdvance(1000.0);
    EXPECT_TRUE(d.AxisDone(3, 1));
    EXPECT_TRUE(d.AxisDone(3, 0));
    pmxsimJournalEnable(0);
    // The steady clock and a reset restore the simulator for the tests that follow.
    pmxsimUseSteadyClock();
    pci.GnDeviceUnload();
    pmxsimReset();
}

} // namespace
