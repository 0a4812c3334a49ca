// The library selector, the library classes and the status poller on the
// real common motion library. This program finds KRXMOLIB in a folder of its
// own beside recording stand-ins of the RTEX and MECHATROLINK-III device
// libraries and of the networked SDK; the PCI SDK is missing there.
#include "AxisStatusSnapshot.h"
#include "PlatformBaseForm.h"
#include "ProcessValues.h"
#include "SelLib.h"
#include "StatusPoller.h"

#include "AxioraHost.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <string>
#include <thread>

namespace {

// The test API of a loaded device stand-in, found by its file name.
struct Stub {
    void* h = nullptr;
    explicit Stub(const char* file) {
        std::string path = std::string(SELLIB_DIR) + "/" + file;
        h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    }
    ~Stub() {
        if (h) dlclose(h);
    }
    std::string journal() const {
        auto f = reinterpret_cast<int (*)(char*, int)>(dlsym(h, "stubJournal"));
        if (!f) return "<no journal>";
        std::string s(static_cast<size_t>(f(nullptr, 0)) + 1, '\0');
        f(s.data(), static_cast<int>(s.size()));
        s.resize(s.size() - 1);
        return s;
    }
    void setResult(const char* name, int v) const {
        reinterpret_cast<void (*)(const char*, int)>(dlsym(h, "stubSetResult"))(name, v);
    }
    void reset() const { reinterpret_cast<void (*)()>(dlsym(h, "stubReset"))(); }
};

bool isLoaded(const char* file) {
    std::string path = std::string(SELLIB_DIR) + "/" + file;
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

class SelLibTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReleaseDeviceLibs();
        AxisCount = 0;
        DevicePlatform = 0;
    }
    void TearDown() override {
        ReleaseDeviceLibs();
        axHostSetSleepHook(nullptr, nullptr);
        AxisCount = 0;
    }
};

TEST_F(SelLibTest, UnknownKindMakesNothing) {
    EXPECT_EQ(CreateDeviceLib(5), 0);
    EXPECT_EQ(CreateDeviceLib(-1), 0);
    CSelLib* s = GetSelLib();
    EXPECT_EQ(s->GetLib(), nullptr);
    EXPECT_EQ(s->GetNwLib(), nullptr);
    EXPECT_EQ(s->GetPmxLib(), nullptr);
    EXPECT_EQ(s->GetCxLib(), nullptr);
    EXPECT_EQ(s->GetCcLib(), nullptr);
}

TEST_F(SelLibTest, MissingPciSdkLeavesAnUnboundObject) {
    EXPECT_EQ(CreateDeviceLib(1), 0);
    CSelLib* s = GetSelLib();
    ASSERT_NE(s->GetPmxLib(), nullptr);
    EXPECT_EQ(s->GetLib(), s->GetPmxLib());
    EXPECT_EQ(s->GetPmxLib()->DeviceCount, 0);
    EXPECT_EQ(s->GetPmxLib()->Kind, 1);
    EXPECT_EQ(LibLoadFailed, 1);
    // The failed object stays; another kind is refused while it is there.
    EXPECT_EQ(CreateDeviceLib(2), 0);
    EXPECT_EQ(s->GetCxLib(), nullptr);
    EXPECT_EQ(s->GetLib(), s->GetPmxLib());
    // Deleting it unloads nothing: the binding object of the failed load stays current.
    ReleaseDeviceLibs();
    EXPECT_EQ(s->GetPmxLib(), nullptr);
    EXPECT_EQ(UnLoadDll(), 1);
}

TEST_F(SelLibTest, RtexObjectBindsAndUnbinds) {
    EXPECT_EQ(CreateDeviceLib(2), 1);
    CSelLib* s = GetSelLib();
    ASSERT_NE(s->GetCxLib(), nullptr);
    EXPECT_EQ(s->GetLib(), s->GetCxLib());
    EXPECT_TRUE(isLoaded("libQuenRTEXDll.so"));
    // RecreateDeviceLib unloads the old library before the new one is bound.
    EXPECT_EQ(RecreateDeviceLib(3), 1);
    EXPECT_FALSE(isLoaded("libQuenRTEXDll.so"));
    EXPECT_TRUE(isLoaded("libQuenMECH.so"));
    EXPECT_EQ(s->GetCxLib(), nullptr);
    ASSERT_NE(s->GetCcLib(), nullptr);
    EXPECT_EQ(s->GetLib(), s->GetCcLib());
    ReleaseDeviceLibs();
    EXPECT_FALSE(isLoaded("libQuenMECH.so"));
}

TEST_F(SelLibTest, LoadDeviceForwardersAnswerOneWhateverTheDevice) {
    ASSERT_EQ(CreateDeviceLib(2), 1);
    Stub rtex("libQuenRTEXDll.so");
    ASSERT_NE(rtex.h, nullptr);
    rtex.setResult("GnLoadDevice", -110);
    int servos = -1;
    EXPECT_EQ(CCxLib::xGnLoadDevice(0, &servos), 1);
    EXPECT_NE(rtex.journal().find("GnLoadDevice(0,"), std::string::npos) << rtex.journal();
    // Other members pass the result on unchanged.
    rtex.setResult("SxMoveStart", -87);
    EXPECT_EQ(CCxLib::xSxMoveStart(1, 2.0), -87);
#if SELLIB_HAS_CM
    // The cm family is not served by the device libraries.
    EXPECT_EQ(CKrxLibBase::cmSxMove(0, 1.0, 1), -1);
    EXPECT_EQ(GetSelLib()->GetCxLib()->cmSxMove(0, 1.0, 1), -1);
#endif
    // The c family fails while the MECHATROLINK-III library is not bound.
    EXPECT_EQ(CCcLib::cGnLoadDevice(0, &servos), 1);
    EXPECT_EQ(CCcLib::cSxMoveStart(0, 1.0), -2);
}

// While a board's emergency stop is held, every move start of the x and c
// families is refused before it reaches the device library; stops, reads and
// settings pass as ever, and the release lets the starts through again.
TEST_F(SelLibTest, BoardMoveStartsAreRefusedWhileTheEmergencyStopIsHeld) {
    const int axes[2] = {0, 1};
    const double values[32] = {100.0, 200.0};
    const int ints[4] = {};
    const struct {
        const char* name;
        int (*start)(const int*, const double*, const int*);
    } starts[] = {
        {"SxMoveStart", [](const int*, const double* v, const int*) { return CCxLib::xSxMoveStart(0, v[0]); }},
        {"SxMoveToStart", [](const int*, const double* v, const int*) { return CCxLib::xSxMoveToStart(0, v[0]); }},
        {"SxVMoveStart", [](const int*, const double*, const int*) { return CCxLib::xSxVMoveStart(0, 1); }},
        {"MxMoveStart", [](const int* a, const double* v, const int*) { return CCxLib::xMxMoveStart(2, a, v); }},
        {"MxMoveToStart", [](const int* a, const double* v, const int*) { return CCxLib::xMxMoveToStart(2, a, v); }},
        {"MxVMoveStart", [](const int* a, const double*, const int* d) { return CCxLib::xMxVMoveStart(2, a, d); }},
        {"IxLineStart", [](const int*, const double* v, const int*) { return CCxLib::xIxLineStart(0, v); }},
        {"IxLineToStart", [](const int*, const double* v, const int*) { return CCxLib::xIxLineToStart(0, v); }},
        {"IxArcAStart", [](const int*, const double*, const int*) { return CCxLib::xIxArcAStart(0, 1.0, 1.0, 90.0); }},
        {"IxArcAToStart", [](const int*, const double*, const int*) { return CCxLib::xIxArcAToStart(0, 1.0, 1.0, 90.0); }},
        {"IxArcPStart",
         [](const int*, const double*, const int*) { return CCxLib::xIxArcPStart(0, 1.0, 1.0, 2.0, 0.0, 0); }},
        {"IxArcPToStart",
         [](const int*, const double*, const int*) { return CCxLib::xIxArcPToStart(0, 1.0, 1.0, 2.0, 0.0, 0); }},
        {"HomeMoveStart", [](const int*, const double*, const int*) { return CCxLib::xHomeMoveStart(0, 1); }},
        {"SxMoveStart", [](const int*, const double* v, const int*) { return CCcLib::cSxMoveStart(0, v[0]); }},
        {"MxVMoveStart", [](const int* a, const double*, const int* d) { return CCcLib::cMxVMoveStart(2, a, d); }},
        {"IxArcAStart", [](const int*, const double*, const int*) { return CCcLib::cIxArcAStart(0, 1.0, 1.0, 90.0); }},
        {"HomeMoveStart", [](const int*, const double*, const int*) { return CCcLib::cHomeMoveStart(0, 1); }},
    };
    for (const int kind : {2, 3}) {
        ASSERT_EQ(RecreateDeviceLib(kind), 1);
        Stub lib(kind == 2 ? "libQuenRTEXDll.so" : "libQuenMECH.so");
        ASSERT_NE(lib.h, nullptr);
        const bool rtex = kind == 2;
        const size_t first = rtex ? 0 : 13, last = rtex ? 13 : std::size(starts);
        BoardEmergencyHeld = 1;
        lib.reset();
        for (size_t i = first; i < last; ++i)
            EXPECT_EQ(starts[i].start(axes, values, ints), BoardEmergencyRefusal) << starts[i].name;
        EXPECT_EQ(lib.journal(), "");
        // Stops and reads pass while the stop is held.
        EXPECT_EQ(rtex ? CCxLib::xMxStopEmg(2, axes) : CCcLib::cMxStopEmg(2, axes), 0);
        EXPECT_NE(lib.journal().find("MxStopEmg("), std::string::npos) << lib.journal();

        BoardEmergencyHeld = 0;
        lib.reset();
        for (size_t i = first; i < last; ++i) {
            EXPECT_EQ(starts[i].start(axes, values, ints), 0) << starts[i].name;
            EXPECT_NE(lib.journal().find(std::string(starts[i].name) + "("), std::string::npos)
                << starts[i].name << ": " << lib.journal();
        }
    }
    ReleaseDeviceLibs();
}

TEST_F(SelLibTest, ForwardersAnswerWithoutAnyObject) {
    int v = 0;
    EXPECT_EQ(CCxLib::xSxStop(0), -2);
    EXPECT_EQ(CCcLib::cStGetMotionMode(0, &v), -2);
#if SELLIB_HAS_CM
    EXPECT_EQ(CKrxLibBase::cmSxMove(0, 1.0, 1), -1);
#endif
}

// A family counts as present exactly when KRXMOLIB exports it.
TEST_F(SelLibTest, FamiliesPresentAsKrxmolibExportsThem) {
    EXPECT_EQ(SELLIB_HAS_CM, dlsym(RTLD_DEFAULT, "cmSxMove") != nullptr);
    EXPECT_EQ(SELLIB_HAS_MM, dlsym(RTLD_DEFAULT, "mmGnDeviceLoad") != nullptr);
    EXPECT_EQ(SELLIB_HAS_E, dlsym(RTLD_DEFAULT, "eGnLoad") != nullptr);
    EXPECT_NE(dlsym(RTLD_DEFAULT, "xSxMoveStart"), nullptr);
}

TEST_F(SelLibTest, DeletingABoundNetworkObjectWaitsBeforeUnloading) {
    ASSERT_EQ(CreateDeviceLib(0), 1);
    ASSERT_TRUE(isLoaded("libnwSDKDLL.so"));
    struct Seen {
        unsigned ms = 0;
        bool loadedDuringWait = false;
    } seen;
    axHostSetSleepHook(
        [](void* user, unsigned ms) {
            auto* s = static_cast<Seen*>(user);
            s->ms += ms;
            s->loadedDuringWait = isLoaded("libnwSDKDLL.so");
        },
        &seen);
    ReleaseDeviceLibs();
    EXPECT_EQ(seen.ms, 100u);
    EXPECT_TRUE(seen.loadedDuringWait);
    EXPECT_FALSE(isLoaded("libnwSDKDLL.so"));
}

class PollerOnLibraryTest : public SelLibTest {};

TEST_F(PollerOnLibraryTest, PassOnTheRtexStandIn) {
    ASSERT_EQ(CreateDeviceLib(2), 1);
    Stub rtex("libQuenRTEXDll.so");
    rtex.reset();
    DevicePlatform = 2;
    AxisCount = 0;
    TPlatformBaseForm::PollAxisStatus();
    EXPECT_EQ(rtex.journal(), "");
    AxisCount = 2;
    AxisStatusSnapshot.MotionState[1] = 13;
    TPlatformBaseForm::PollAxisStatus();
    const std::string j = rtex.journal();
    // The stand-in writes no outputs: the mode stays -1, the state is "Stop".
    EXPECT_NE(j.find("StGetMotionMode(1,"), std::string::npos) << j;
    EXPECT_NE(j.find("StReadMioStatuses(1,"), std::string::npos) << j;
    EXPECT_NE(j.find("StGetPosition(1,1,"), std::string::npos) << j;
    EXPECT_NE(j.find("GnGetServoOn(1,"), std::string::npos) << j;
    EXPECT_EQ(j.find("StSxReadMotionState"), std::string::npos) << j;
    EXPECT_EQ(AxisStatusSnapshot.MotionState[1].load(), 0);
}

TEST_F(PollerOnLibraryTest, PollerRunsOffTheGuiThreadAndStopsCleanly) {
    DevicePlatform = 2;
    AxisCount = 8;
    ASSERT_EQ(StatusPollerStarted.load(), 0);
    {
        TPlatformBaseForm hidden(nullptr, true);
        EXPECT_TRUE(hidden.tmrActive->isActive());
        hidden.FormCreate();
        ASSERT_GT(hidden.PollTimerId, 0);
        EXPECT_EQ(StatusPollerStarted.load(), 1);
        // A page's FormCreate does not start a second poller.
        TPlatformBaseForm page;
        EXPECT_FALSE(page.tmrActive->isActive());
        page.FormCreate();
        EXPECT_EQ(page.PollTimerId, 0);

        // Passes go on while this (GUI) thread does not run its loop.
        const unsigned start = PollPassCount.load();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (PollPassCount.load() < start + 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(PollPassCount.load(), start + 3);

        // Held off: no pass reaches the library, and no pass is inside it.
        HoldStatusPoller();
        EXPECT_EQ(PollBusy.load(), 0);
        const unsigned held = PollPassCount.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(PollPassCount.load(), held);
        ReleaseStatusPoller();
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (PollPassCount.load() == held && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GT(PollPassCount.load(), held);

        StopPollerOfHolder();
        EXPECT_EQ(hidden.PollTimerId, 0);
        EXPECT_EQ(StatusPollerStarted.load(), 0);
        EXPECT_EQ(PollBusy.load(), 0);
        const unsigned stopped = PollPassCount.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(PollPassCount.load(), stopped);
    }
    StopPollerOfHolder();  // none left: nothing happens
}

} // namespace
