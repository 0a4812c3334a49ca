// The device families over the two builds of the device library, loaded from
// the deliverables' folder, on the simulated board.
#include "AxioraHost.h"
#include "DevApiTable.h"
#include "KRXMOLIB.h"
#include "SimBoardTest.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One parameter row: the kind given to LoadDll, the simulated board of that build, the model named
// in load diagnostics, and the file in the deliverables' folder.
struct Build {
    int kind;  // SdkKind
    int board; // simulated board of that build
    const char* model;
    const char* file;
};

// gtest prints a failing parameter as its file name.
void PrintTo(const Build& b, std::ostream* os) { *os << b.file; }

// Whether the build in the deliverables' folder exports all these names yet.
bool exportsAll(const char* file, std::initializer_list<const char*> names) {
    // Returns false when the file will not open, and true only if every name resolves; an empty
    // list gives true.
    void* h = ::dlopen((std::string(AXIORA_OUT_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return false;
    bool all = true;
    for (const char* name : names)
        all = all && ::dlsym(h, name);
    ::dlclose(h);
    return all;
}

bool exportsDeviceApi(const char* file) {
    void* h = ::dlopen((std::string(AXIORA_OUT_DIR) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        return false;
    bool all = true;
#define CHECK_(R, Name, Params, Args) all = all && ::dlsym(h, #Name);
    // DEVAPI_ALL expands CHECK_ once per row of the device API table, so all stays true only if
    // every row's name is exported.
    DEVAPI_ALL(CHECK_)
#undef CHECK_
    ::dlclose(h);
    return all;
}

class RealDeviceLibrary : public ::testing::TestWithParam<Build> {
protected:
    // Each test starts with its own board reset, a 0.001 virtual clock, the request journal on,
    // and host debug texts collected into debug.
    void SetUp() override {
        board = GetParam().board;
        axSimBoardReset(board);
        axSimBoardUseVirtualClock(board, 0.001);
        axSimBoardSetJournal(board, 1);
        axHostSetDebugCapture(
            [](void* user, const char* text) { static_cast<std::vector<std::string>*>(user)->push_back(text); },
            &debug);
    }
    void TearDown() override {
        // Unloading comes before the capture is cleared and the board reset, so texts sent while
        // unloading still land in debug.
        UnLoadDll();
        axHostSetDebugCapture(nullptr, nullptr);
        axSimBoardReset(board);
    }

    std::vector<uint32_t> codes() const {
        std::vector<uint32_t> out;
        AxSimBoardRequest r{};
        // Reads journal entries from index 0 until axSimBoardJournalEntry returns false, keeping
        // only each request's code.
        for (int i = 0; axSimBoardJournalEntry(board, i, &r); ++i)
            out.push_back(r.code);
        return out;
    }

    // Kind 2 is the RTEX build; each wrapper calls that build's own family of the stem, and the
    // Other* wrappers call the opposite family, which these tests expect to fail.
    bool x() const { return GetParam().kind == 2; }
    int SxMove(int axis, double dist, int blocking) const {
        return x() ? xSxMove(axis, dist, blocking) : cSxMove(axis, dist, blocking);
    }
    int OtherSxMove(int axis, double dist, int blocking) const {
        return x() ? cSxMove(axis, dist, blocking) : xSxMove(axis, dist, blocking);
    }
    int GnLoadDevice(int reset, int* servos) const {
        return x() ? xGnLoadDevice(reset, servos) : cGnLoadDevice(reset, servos);
    }
    int OtherGnLoadDevice(int reset, int* servos) const {
        return x() ? cGnLoadDevice(reset, servos) : xGnLoadDevice(reset, servos);
    }
    int GnSetStatusUpdateInterval(int ms) const {
        return x() ? xGnSetStatusUpdateInterval(ms) : cGnSetStatusUpdateInterval(ms);
    }

    int board = 0;
    std::vector<std::string> debug;
};

TEST_P(RealDeviceLibrary, LoadReportsExactlyTheFourUnexportedNames) {
    if (!exportsDeviceApi(GetParam().file))
        GTEST_SKIP() << GetParam().file << " does not export the whole device API yet";
    ASSERT_EQ(LoadDll(GetParam().kind), 0);
    std::vector<std::string> expected;
    // Each expected text starts with a newline and names the model from the parameter row.
    for (const char* name :
         {"GnSetStatusUpdateInterval", "GnGetStatusUpdateInterval", "IxHelOnceStart", "IxSplineStart"})
        expected.push_back(std::string("\n[") + name + "] function failed to load. " + GetParam().model +
                           " Software Development Kit is incorrectly configured.");
    EXPECT_EQ(debug, expected);
}

TEST_P(RealDeviceLibrary, LoadDeviceReachesTheBoardOnlyThroughItsOwnFamily) {
    ASSERT_EQ(LoadDll(GetParam().kind), 0);
    int servos = -1;
    // The wrong family fails with -2, leaves servos at -1 and sends nothing to the board.
    EXPECT_EQ(OtherGnLoadDevice(0, &servos), -2);
    EXPECT_EQ(servos, -1);
    EXPECT_TRUE(codes().empty());

    ASSERT_EQ(GnLoadDevice(0, &servos), 0);
    EXPECT_FALSE(codes().empty());
    // Cleared so the next check sees only what the interval call sends.
    axSimBoardJournalClear(board);
    // This stem is one of the four names the first test expects load to report as missing, so it
    // fails with -2 and sends nothing.
    EXPECT_EQ(GnSetStatusUpdateInterval(2), -2);
    EXPECT_TRUE(codes().empty());
    // UnLoadDll returns 1 after a successful load.
    EXPECT_EQ(UnLoadDll(), 1);
}

TEST_P(RealDeviceLibrary, MoveSendsItsBoardCommand) {
    if (!exportsAll(GetParam().file, {"GnLoadDevice", "SxMove"}))
        GTEST_SKIP() << GetParam().file << " has no SxMove yet";
    ASSERT_EQ(LoadDll(GetParam().kind), 0);
    ASSERT_EQ(GnLoadDevice(0, nullptr), 0);
    axSimBoardJournalClear(board);
    EXPECT_EQ(OtherSxMove(0, 1.0, 1), -2);
    EXPECT_TRUE(codes().empty());
    SxMove(0, 1.0, 1);
    const auto sent = codes();
    // Only the presence of a 0x401 request is required, not the order or the number of requests.
    EXPECT_NE(std::find(sent.begin(), sent.end(), 0x401u), sent.end());
}

TEST_P(RealDeviceLibrary, DeviceFailuresComeBackUnchanged) {
    if (!exportsAll(GetParam().file, {"GnLoadDevice", "SxMove"}))
        GTEST_SKIP() << GetParam().file << " has no SxMove yet";
    ASSERT_EQ(LoadDll(GetParam().kind), 0);
    ASSERT_EQ(GnLoadDevice(0, nullptr), 0);
    // An axis the board does not have: the device library's own -87.
    EXPECT_EQ(SxMove(1000, 1.0, 1), -87);
}

// The lambda names the instantiations RTEX and MECH by kind.
INSTANTIATE_TEST_SUITE_P(Builds, RealDeviceLibrary,
                         ::testing::Values(Build{2, 0, "QX610", "libQuenRTEXDll.so"},
                                           Build{3, 1, "QX640", "libQuenMECH.so"}),
                         [](const auto& info) { return info.param.kind == 2 ? "RTEX" : "MECH"; });

TEST(RealDeviceBuilds, EachFamilyReachesItsOwnBuild) {
    // The whole test is skipped if either build lacks the names.
    for (const char* file : {"libQuenRTEXDll.so", "libQuenMECH.so"})
        if (!exportsAll(file, {"GnLoadDevice", "SxSetCorrection"}))
            GTEST_SKIP() << file << " has no SxSetCorrection yet";
    // The RTEX build takes any correction and does nothing; the other checks it.
    axSimBoardReset(0);
    // Both boards are reset because this test uses each build's board in turn without the fixture.
    axSimBoardReset(1);
    ASSERT_EQ(LoadDll(2), 0);
    ASSERT_EQ(xGnLoadDevice(0, nullptr), 0);
    EXPECT_EQ(xSxSetCorrection(40, 9, 0, 0, 0), 0);
    EXPECT_EQ(cSxSetCorrection(40, 9, 0, 0, 0), -2);
    // LoadDll(3) follows LoadDll(2) with no UnLoadDll in between, and after it the x family fails
    // with -2, so the second load replaces the binding.
    ASSERT_EQ(LoadDll(3), 0);
    ASSERT_EQ(cGnLoadDevice(0, nullptr), 0);
    EXPECT_EQ(cSxSetCorrection(40, 9, 0, 0, 0), -87);
    EXPECT_EQ(xSxSetCorrection(40, 9, 0, 0, 0), -2);
    EXPECT_EQ(UnLoadDll(), 1);
}

} // namespace
