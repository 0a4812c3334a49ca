// The device families x and c, driven member by member from their table
// against the recording stand-in of the device library.
#include "LibraryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <atomic>
#include <functional>
#include <thread>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using krxtest::LibraryFolder;
using krxtest::StubHandle;

namespace {

// Void members give nothing to compare, so callWithZeros returns this marker for them, and the
// tests expect it wherever a member with a result would give 0 or -2.
constexpr int kNoResult = 0x5a5a5a5a;  // what a call of a member without a result gives here

// Calls an export with every argument zero or null.
template <typename R, typename... A>
int callWithZeros(R (*fn)(A...)) {
    // if constexpr drops the unused branch, so a void export is never used as a value; A{}
    // value-initialises each parameter, making ints 0, doubles 0.0 and pointers null.
    if constexpr (std::is_void_v<R>) {
        fn(A{}...);
        return kNoResult;
    } else {
        return fn(A{}...);
    }
}

// One row of the x/c table: the stem, its two flags, and two callers that reach the x- and
// c-prefixed exports of that stem through a folder's bound library.
struct Member {
    std::string stem;
    bool neverCalled;
    // True when XC_HAS_NO_RESULT(Stem) is 0, so this flag reads the opposite way to its macro.
    bool hasResult;
    std::function<int(const LibraryFolder&)> x;
    std::function<int(const LibraryFolder&)> c;
};

// Expands XC_STEMS once per stem and keeps only the stems XC_IF_EXPORTED lets through, in table
// order; for the stem SxMove the two lambdas call xSxMove and cSxMove with all-zero arguments. The
// tests compare the journal's order against this order.
std::vector<Member> exportedMembers() {
    std::vector<Member> rows;
#define ROW_(R, Stem, Params, Args) \
    XC_IF_EXPORTED(Stem)(rows.push_back({#Stem, XC_NEVER_CALLED(Stem) == 1, XC_HAS_NO_RESULT(Stem) == 0, \
                                         [](const LibraryFolder& f) { return callWithZeros(KRX(f, x##Stem)); }, \
                                         [](const LibraryFolder& f) { return callWithZeros(KRX(f, c##Stem)); }});)
    XC_STEMS(ROW_)
#undef ROW_
    return rows;
}

// Cuts each journal line at its first '(', so a line starting SxMove( gives SxMove; a line with no
// '(' is kept whole, because find gives npos.
std::vector<std::string> stemsOf(const std::vector<std::string>& journal) {
    std::vector<std::string> stems;
    for (const auto& line : journal)
        stems.push_back(line.substr(0, line.find('(')));
    return stems;
}

class DeviceFamily : public ::testing::TestWithParam<int> {
protected:
    struct Kind {
        int kind;
        const char* file;
    };
    // Kind 2 loads libQuenRTEXDll.so and any other kind loads libQuenMECH.so; the instantiation
    // uses only 2 and 3.
    static Kind param() { return {GetParam(), GetParam() == 2 ? "libQuenRTEXDll.so" : "libQuenMECH.so"}; }
    // Picks x when the parameter's family and own agree: for kind 3 with own true, (3 == 2) ==
    // true is false, so m.c runs; with own false the same kind reaches m.x.
    int call(const Member& m, const LibraryFolder& f, bool own) const {
        const bool x = (GetParam() == 2) == own;
        return x ? m.x(f) : m.c(f);
    }
};

TEST_P(DeviceFamily, EveryMemberReachesItsOwnFunctionOnce) {
    LibraryFolder krx({{krxtest::kDeviceStub, param().file}});
    ASSERT_EQ(KRX(krx, LoadDll)(param().kind), 0);
    StubHandle stub(krx.dir() / param().file);
    ASSERT_TRUE(stub.loaded());

    const auto members = exportedMembers();
    // 131 rows, of which the loop below must find 4 never called, leaving 127 that each add
    // exactly one journal line in table order.
    ASSERT_EQ(members.size(), 131u);
    std::vector<std::string> reached;
    for (const auto& m : members) {
        const int result = call(m, krx, true);
        if (m.neverCalled) {
            EXPECT_EQ(result, -2) << m.stem;
        } else {
            EXPECT_EQ(result, m.hasResult ? 0 : kNoResult) << m.stem;
            reached.push_back(m.stem);
        }
    }
    EXPECT_EQ(reached.size(), 127u);
    EXPECT_EQ(stemsOf(stub.journal()), reached);
}

TEST_P(DeviceFamily, TheOtherFamilyFailsAndCallsNothing) {
    LibraryFolder krx({{krxtest::kDeviceStub, param().file}});
    ASSERT_EQ(KRX(krx, LoadDll)(param().kind), 0);
    StubHandle stub(krx.dir() / param().file);
    for (const auto& m : exportedMembers())
        EXPECT_EQ(call(m, krx, false), m.hasResult ? -2 : kNoResult) << m.stem;
    EXPECT_TRUE(stub.journal().empty());
}

TEST_P(DeviceFamily, ResultsComeBackUnchanged) {
    LibraryFolder krx({{krxtest::kDeviceStub, param().file}});
    ASSERT_EQ(KRX(krx, LoadDll)(param().kind), 0);
    StubHandle stub(krx.dir() / param().file);
    const int values[] = {-87, -1168, 1, 42, 0x10000000, std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::max()};
    const auto members = exportedMembers();
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto& m = members[i];
        if (m.neverCalled || !m.hasResult)
            continue;
        // The seven values cycle by row index, so neighbouring members get different results, and
        // both int limits are among them.
        const int v = values[i % std::size(values)];
        // The stub keys its results by the recorded name, which is the stem without its x or c
        // prefix.
        stub.setResult(m.stem.c_str(), v);
        EXPECT_EQ(call(m, krx, true), v) << m.stem;
    }
}

TEST_P(DeviceFamily, UnboundAfterUnloadEveryMemberFails) {
    LibraryFolder krx({{krxtest::kDeviceStub, param().file}});
    ASSERT_EQ(KRX(krx, LoadDll)(param().kind), 0);
    // UnLoadDll gives 1 here; after it neither family is bound, so every member fails the same way
    // through both prefixes.
    ASSERT_EQ(KRX(krx, UnLoadDll)(), 1);
    for (const auto& m : exportedMembers()) {
        EXPECT_EQ(call(m, krx, true), m.hasResult ? -2 : kNoResult) << m.stem;
        EXPECT_EQ(call(m, krx, false), m.hasResult ? -2 : kNoResult) << m.stem;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeviceFamily,
                         ::testing::Values(2, 3), [](const auto& info) { return info.param == 2 ? "x" : "c"; });

// Formats a double the same way the stub's journal does; %a keeps every bit, so -0.0, the denormal
// and NaN compare exactly as text.
std::string hex(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%a", v);
    return b;
}

std::string ptr(const void* p) {
    char b[32];
    std::snprintf(b, sizeof b, "%p", p);
    return b;
}

TEST(DeviceArguments, TravelUnchangedAndInOrder) {
    LibraryFolder rtex({{krxtest::kDeviceStub, "libQuenRTEXDll.so"}});
    ASSERT_EQ(KRX(rtex, LoadDll)(2), 0);
    StubHandle stub(rtex.dir() / "libQuenRTEXDll.so");

    const double tiny = std::numeric_limits<double>::denorm_min();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int axes[] = {3, 1, 2};
    const double dists[] = {1.5, -2.5, 0.0};
    int out = 0;
    double outD = 0;

    KRX(rtex, xSxMove)(0, 1.0, 1);
    KRX(rtex, xCfgSetSpeedPattern)(5, 2, 0.1, -0.0, tiny, 1e300, -12345.678);
    KRX(rtex, xIxArcP)(15, 1.25, -3.5, 7.0, nan, -1, 0);
    KRX(rtex, xMxMove)(3, axes, dists, 1);
    // Unsigned arguments appear in decimal, so 0xFFFFFFFF reads 4294967295 in the journal.
    KRX(rtex, xGetResources)(0xFFFFFFFFu, 0, 1, 2, 0x80000000u);
    // Output pointers travel as addresses; ptr formats them with the stub's %p so the journal text
    // matches.
    KRX(rtex, xIxGetMapIndex)(63, &out);
    KRX(rtex, xLmxGetRunItemStaPos)(2, 7, &outD);
    KRX(rtex, xIxSetSpeedPattern)(1, 1, 2, 10.0, 20.0, 30.0, 40.0, 50.0);
    KRX(rtex, xHomeSetSpeedPattern)(4, 1, 100.0, 200.0, 300.0, 4.5);

    const std::vector<std::string> expected = {
        "SxMove(0," + hex(1.0) + ",1)",
        "CfgSetSpeedPattern(5,2," + hex(0.1) + "," + hex(-0.0) + "," + hex(tiny) + "," + hex(1e300) + "," +
            hex(-12345.678) + ")",
        "IxArcP(15," + hex(1.25) + "," + hex(-3.5) + "," + hex(7.0) + "," + hex(nan) + ",-1,0)",
        "MxMove(3,{3,1,2},{" + hex(1.5) + "," + hex(-2.5) + "," + hex(0.0) + "},1)",
        "GetResources(4294967295,0,1,2,2147483648)",
        "IxGetMapIndex(63," + ptr(&out) + ")",
        "LmxGetRunItemStaPos(2,7," + ptr(&outD) + ")",
        "IxSetSpeedPattern(1,1,2," + hex(10.0) + "," + hex(20.0) + "," + hex(30.0) + "," + hex(40.0) + "," +
            hex(50.0) + ")",
        "HomeSetSpeedPattern(4,1," + hex(100.0) + "," + hex(200.0) + "," + hex(300.0) + "," + hex(4.5) + ")",
    };
    EXPECT_EQ(stub.journal(), expected);
}

TEST(DeviceArguments, UnexportedStemsCallNothingEvenWithALibraryBound) {
    LibraryFolder mech({{krxtest::kDeviceStub, "libQuenMECH.so"}});
    ASSERT_EQ(KRX(mech, LoadDll)(3), 0);
    StubHandle stub(mech.dir() / "libQuenMECH.so");
    const int coords[3] = {1, 2, 3};
    const double points[4] = {};
    int interval = 9;
    // These stems are not in the exported table, so even with libQuenMECH.so bound, each gives -2
    // without writing its output or adding a journal line.
    EXPECT_EQ(KRX(mech, cGnSetStatusUpdateInterval)(2), -2);
    EXPECT_EQ(KRX(mech, cGnGetStatusUpdateInterval)(&interval), -2);
    EXPECT_EQ(KRX(mech, cIxHelOnceStart)(2, coords, 90), -2);
    EXPECT_EQ(KRX(mech, cIxSplineStart)(3, points, 2, 10), -2);
    EXPECT_EQ(interval, 9);
    EXPECT_TRUE(stub.journal().empty());
}

} // namespace

namespace {

TEST(DeviceConcurrency, CallsFromManyThreadsEachReachTheLibrary) {
    LibraryFolder rtex({{krxtest::kDeviceStub, "libQuenRTEXDll.so"}});
    ASSERT_EQ(KRX(rtex, LoadDll)(2), 0);
    StubHandle stub(rtex.dir() / "libQuenRTEXDll.so");
    auto position = KRX(rtex, xStGetPosition);
    auto other = KRX(rtex, cStGetPosition);
    constexpr int kThreads = 4, kCalls = 200;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            double p = 0;
            for (int i = 0; i < kCalls; ++i) {
                if (position(t, 0, &p) != 0 || other(t, 0, &p) != -2)
                    ++failures;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    // Four threads times 200 calls makes 800 lines: one per x call and none from the c calls, so
    // any lost or extra call changes the count.
    EXPECT_EQ(stub.journal().size(), static_cast<std::size_t>(kThreads * kCalls));
}

} // namespace
