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
#include <cstddef>
#include <dlfcn.h>
#include <future>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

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

// Arguments any forwarder takes: ones for numbers (axis 1, one axis,
// direction 1), a zeroed list behind every pointer.
template <class T>
T AnyArgument() {
    if constexpr (std::is_pointer_v<T>) {
        alignas(std::max_align_t) static unsigned char zeros[1024] = {};
        return reinterpret_cast<T>(zeros);
    } else {
        return T(1);
    }
}
template <class... Args>
int CallWithAnyArguments(int (*f)(Args...)) {
    return f(AnyArgument<Args>()...);
}

// The board forwarders as the selector's name tables list them.
struct Forwarder {
    const char* name;
    bool held;
    int (*call)();    // held starts only: through the forwarder
    int (*direct)();  // and the common motion library's export itself
};
#define PLAIN_ROW(Name) {#Name, false, nullptr, nullptr},
#define HELD_X_ROW(Name) \
    {#Name, true, [] { return CallWithAnyArguments(CCxLib::Name); }, [] { return CallWithAnyArguments(::Name); }},
#define HELD_C_ROW(Name) \
    {#Name, true, [] { return CallWithAnyArguments(CCcLib::Name); }, [] { return CallWithAnyArguments(::Name); }},
const Forwarder RtexForwarders[] = {SELLIB_X_MEMBERS(PLAIN_ROW, HELD_X_ROW)};
const Forwarder MechForwarders[] = {SELLIB_C_MEMBERS(PLAIN_ROW, HELD_C_ROW)};
#undef PLAIN_ROW
#undef HELD_X_ROW
#undef HELD_C_ROW

const struct Board {
    int kind;
    const char* library;
    const Forwarder* begin;
    const Forwarder* end;
} Boards[] = {{2, "libQuenRTEXDll.so", std::begin(RtexForwarders), std::end(RtexForwarders)},
              {3, "libQuenMECH.so", std::begin(MechForwarders), std::end(MechForwarders)}};

// A forwarder named for a move, blocking or started: Sx/Mx moves, the
// interpolation family's lines, arcs, helix and spline, home searches, and
// anything else that ends in Start.
bool NamesAMove(const std::string& name) {
    static const std::regex move(R"(^[xc](([SM]xV?Move(To)?)|(Ix(Line|Arc(A|P|3P)|HelOnce|Spline)(To)?)|(HomeMove(All)?))(Start)?$|^[xc].*Start$)");
    return std::regex_match(name, move);
}

// Every forwarder that moves an axis is marked as a held start, and only those.
TEST_F(SelLibTest, EveryBoardForwarderThatMovesIsAHeldStart) {
    for (const Board& b : Boards) {
        int held = 0;
        for (const Forwarder* f = b.begin; f != b.end; ++f) {
            EXPECT_EQ(f->held, NamesAMove(f->name)) << f->name << (f->held ? " is held but names no move"
                                                                           : " names a move but is not held");
            held += f->held;
        }
        EXPECT_GT(held, 0) << b.library;
    }
    // The check itself tells moves from the rest.
    for (const char* name : {"xSxMoveStart", "cIxArc3PStart", "xIxHelOnceStart", "xSxMove", "cIxLineTo",
                             "xHomeMoveAllStart", "cMxVMoveStart"})
        EXPECT_TRUE(NamesAMove(name)) << name;
    for (const char* name : {"xSxStop", "cMxStopEmg", "xHomeIsBusy", "cIxIsDone", "xStGetSpeed", "xIxMapAxes",
                             "cHomeSetSpeedPattern"})
        EXPECT_FALSE(NamesAMove(name)) << name;
}

// While a board's emergency stop is held, every marked start of the x and c
// families is refused before it reaches the device library; stops, reads
// and settings pass as ever, and the release lets the starts through again.
TEST_F(SelLibTest, BoardMoveStartsAreRefusedWhileTheEmergencyStopIsHeld) {
    const int axes[2] = {0, 1};
    for (const Board& b : Boards) {
        SCOPED_TRACE(b.library);
        ASSERT_EQ(RecreateDeviceLib(b.kind), 1);
        Stub lib(b.library);
        ASSERT_NE(lib.h, nullptr);
        const bool rtex = b.kind == 2;
        BoardHold.Engage(nullptr);
        lib.reset();
        for (const Forwarder* f = b.begin; f != b.end; ++f) {
            if (f->held) {
                EXPECT_EQ(f->call(), BoardEmergencyRefusal) << f->name;
            }
        }
        EXPECT_EQ(lib.journal(), "");
        // Stops and reads pass while the stop is held.
        EXPECT_EQ(rtex ? CCxLib::xMxStopEmg(2, axes) : CCcLib::cMxStopEmg(2, axes), 0);
        EXPECT_NE(lib.journal().find("MxStopEmg("), std::string::npos) << lib.journal();

        // Released, a start is the export's own call: the same result, the
        // same calls on the device library (none where the library lacks
        // the function).
        BoardHold.Release();
        int reached = 0;
        for (const Forwarder* f = b.begin; f != b.end; ++f) {
            if (!f->held)
                continue;
            lib.reset();
            const int direct = f->direct();
            const std::string expected = lib.journal();
            lib.reset();
            EXPECT_EQ(f->call(), direct) << f->name;
            EXPECT_EQ(lib.journal(), expected) << f->name;
            reached += expected.find(std::string(f->name + 1) + "(") != std::string::npos;
        }
        EXPECT_GE(reached, 14);
    }
    ReleaseDeviceLibs();
}

// The hold on its own, with a start and a group stop that record what the
// board would receive.
class BoardHoldTest : public ::testing::Test {
protected:
    static inline std::mutex lock;
    static inline std::vector<std::string> board;
    static void received(const char* what) {
        std::lock_guard g(lock);
        board.emplace_back(what);
    }
    static void groupStop() { received("stop"); }
    static std::vector<std::string> seen() {
        std::lock_guard g(lock);
        return board;
    }
    void SetUp() override { board.clear(); }

    BoardEmergencyHold hold;
};

// A start on its way when the hold goes on: the stop goes out without
// waiting for it, the start lands after the stop, and stops the board again
// before the strip's wait returns. Later starts are refused unsent.
TEST_F(BoardHoldTest, AStartUnderWayWhenTheHoldGoesOnIsStoppedAgainOnceItLands) {
    for (const bool settleInTime : {true, false}) {
        SCOPED_TRACE(settleInTime ? "the start lands within the wait" : "the start lands after the wait");
        SetUp();
        std::promise<void> entered, land;
        std::thread starter([&] {
            EXPECT_EQ(hold.Run([&] {
                entered.set_value();
                land.get_future().wait();
                received("start");
                return 0;
            }),
                      0);
        });
        entered.get_future().wait();
        hold.Engage(&groupStop);
        groupStop();
        EXPECT_EQ(hold.Run([] {
            received("refused start");
            return 0;
        }),
                  BoardEmergencyRefusal);
        if (settleInTime) {
            land.set_value();
            EXPECT_TRUE(hold.SettleStartsUnderWay(std::chrono::seconds(30)));
            EXPECT_EQ(seen(), (std::vector<std::string>{"stop", "start", "stop"}));
        } else {
            // A start stuck in the device: the wait gives up, the start still stops the board when it lands.
            EXPECT_FALSE(hold.SettleStartsUnderWay(std::chrono::milliseconds(20)));
            hold.Release();
            land.set_value();
        }
        starter.join();
        EXPECT_EQ(seen(), (std::vector<std::string>{"stop", "start", "stop"}));
        hold.Release();
    }
}

// A start that landed before the hold needs no second stop; after the
// release starts pass again, and each new hold stops a start that was under
// way across it, even one released again meanwhile.
TEST_F(BoardHoldTest, OnlyAStartThatCrossedAHoldStopsTheBoardAgain) {
    EXPECT_EQ(hold.Run([] {
        received("start");
        return 7;
    }),
              7);
    hold.Engage(&groupStop);
    groupStop();
    EXPECT_TRUE(hold.Held());
    EXPECT_TRUE(hold.SettleStartsUnderWay(std::chrono::milliseconds(0)));
    hold.Release();
    EXPECT_FALSE(hold.Held());
    EXPECT_EQ(hold.Run([] {
        received("start");
        return 0;
    }),
              0);
    EXPECT_EQ(seen(), (std::vector<std::string>{"start", "stop", "start"}));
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
