// The frame exports: binding object life, language mode, string table.
#include "LibraryFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using krxtest::DebugCapture;
using krxtest::LibraryFolder;

namespace {

// Parameterised over kinds that the other tests never load (they use 0 to 3): just above, just
// below, far above, and the most negative int, written as -2147483647 - 1 so that the expression
// stays an int.
class UnknownKind : public ::testing::TestWithParam<int> {};

TEST_P(UnknownKind, MakesNoObjectAndReportsNotLoaded) {
    LibraryFolder krx({{krxtest::kDeviceStub, "libQuenRTEXDll.so"}});
    DebugCapture debug;
    // An unknown kind fails with 1 and sends no debug text. Family calls then return -2, as when
    // nothing is bound, and UnLoadDll returns 0 because no object was made.
    EXPECT_EQ(KRX(krx, LoadDll)(GetParam()), 1);
    EXPECT_EQ(KRX(krx, xSxMove)(0, 1.0, 1), -2);
    EXPECT_EQ(KRX(krx, UnLoadDll)(), 0);
    EXPECT_TRUE(debug.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnknownKind, ::testing::Values(4, -1, 5, 1 << 30, -2147483647 - 1));

// Only the first UnLoadDll after a successful load returns 1. A family call between the two
// already returns -2, and by then the library must be unmapped.
TEST(Frame, UnLoadDllTwiceReportsOnceAndFamiliesFailBetween) {
    LibraryFolder krx({{krxtest::kDeviceStub, "libQuenRTEXDll.so"}});
    ASSERT_EQ(KRX(krx, LoadDll)(2), 0);
    EXPECT_EQ(KRX(krx, UnLoadDll)(), 1);
    EXPECT_EQ(KRX(krx, xSxMove)(0, 1.0, 1), -2);
    EXPECT_FALSE(krxtest::isLoaded(krx.dir() / "libQuenRTEXDll.so"));
    EXPECT_EQ(KRX(krx, UnLoadDll)(), 0);
}

TEST(Frame, FamilyCallsBeforeAnyLoadFail) {
    LibraryFolder krx({{krxtest::kDeviceStub, "libQuenRTEXDll.so"}});
    int servos = 7;
    // No LoadDll has run, so both device families return -2 and must leave the output untouched,
    // which seeding it with 7 shows.
    EXPECT_EQ(KRX(krx, xGnLoadDevice)(0, &servos), -2);
    EXPECT_EQ(KRX(krx, cGnLoadDevice)(0, &servos), -2);
    EXPECT_EQ(servos, 7);
    KRX(krx, xGnUnloadDevice)();  // nothing bound: no effect
    KRX(krx, cWriteMemPortDW)(1, 2, 3);
    unsigned int value = 0;
    // The read also returns -2 before any load. Its value argument is not checked here.
    EXPECT_EQ(KRX(krx, xReadMemPortDW)(1, 2, &value), -2);
    EXPECT_EQ(KRX(krx, UnLoadDll)(), 0);
}

TEST(Frame, LoadOverAnObjectDestroysIt) {
    LibraryFolder krx({{krxtest::kDeviceStub, "libQuenRTEXDll.so"}});
    ASSERT_EQ(KRX(krx, LoadDll)(2), 0);
    // The second successful load must destroy the object of the first. Otherwise that object's
    // reference keeps the library mapped, and UnLoadDll would not be the last release.
    ASSERT_EQ(KRX(krx, LoadDll)(2), 0);
    EXPECT_EQ(KRX(krx, UnLoadDll)(), 1);
    // Had the first object survived, its reference would keep the library loaded.
    EXPECT_FALSE(krxtest::isLoaded(krx.dir() / "libQuenRTEXDll.so"));
    EXPECT_EQ(KRX(krx, UnLoadDll)(), 0);
}

TEST(Frame, LoadOverAFailedLoadThenUnloadLeavesNothing) {
    LibraryFolder krx;  // no platform library at all
    // Every load fails with 1 here, kind 9 included. The run ends on kind 3, and UnLoadDll then
    // returns 1, so a failed load of that kind still leaves an object. Each later load must
    // destroy the object left by the one before.
    EXPECT_EQ(KRX(krx, LoadDll)(3), 1);
    EXPECT_EQ(KRX(krx, LoadDll)(2), 1);
    EXPECT_EQ(KRX(krx, LoadDll)(9), 1);
    EXPECT_EQ(KRX(krx, LoadDll)(3), 1);
    EXPECT_EQ(KRX(krx, UnLoadDll)(), 1);
    EXPECT_EQ(KRX(krx, UnLoadDll)(), 0);
    // LeakSanitizer checks the rest when the process ends.
}

TEST(Frame, LanguageModeTakesZeroOrOne) {
    LibraryFolder krx;
    auto set = KRX(krx, SetLanguageMode);
    auto get = KRX(krx, GetLanguageMode);
    EXPECT_EQ(get(), 0);
    const struct {
        int mode, expected;
    } cases[] = {{1, 1}, {2, 0}, {1, 1}, {-1, 0}, {0, 0}, {1, 1}, {100, 0}};
    for (const auto& c : cases) {
        set(c.mode);
        EXPECT_EQ(get(), c.expected) << "mode " << c.mode;
    }
}

TEST(Frame, StringLoadOfTheProgramsIdGivesEmptyTextInEitherMode) {
    LibraryFolder krx;
    for (int mode : {0, 1}) {
        KRX(krx, SetLanguageMode)(mode);
        char buf[255];
        std::memset(buf, 'x', sizeof buf);
        // Id 0 gives length 0 and writes only the terminator; buf[1] staying 'x' shows that no
        // padding follows.
        EXPECT_EQ(KRX(krx, StringLoad)(0, buf, 255), 0) << "mode " << mode;
        EXPECT_EQ(buf[0], '\0');
        EXPECT_EQ(buf[1], 'x');
    }
}

TEST(Frame, StringLoadWithNoRoomWritesNothing) {
    LibraryFolder krx;
    // A size of zero or below returns 0 and writes no byte, not even a terminator.
    for (int size : {0, -1, -255}) {
        char buf[4] = {'a', 'b', 'c', 'd'};
        EXPECT_EQ(KRX(krx, StringLoad)(0, buf, size), 0);
        EXPECT_EQ(std::memcmp(buf, "abcd", 4), 0) << "size " << size;
    }
    // A null buffer with room claimed is also answered with 0.
    EXPECT_EQ(KRX(krx, StringLoad)(0, nullptr, 10), 0);
}

TEST(Frame, StringLoadCutsTheOwnTextToTheBuffer) {
    // Text 101 is the one text of the table; mode 0 adds 10000 to the id.
    LibraryFolder krx;
    const std::string text = "Windows 소켓 초기화에 실패하였습니다.";
    // n counts UTF-8 bytes, not characters, and every call returns it whatever the buffer size.
    const int n = static_cast<int>(text.size());
    char buf[64];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(KRX(krx, StringLoad)(101 - 10000, buf, sizeof buf), n);
    EXPECT_EQ(std::string(buf), text);

    std::memset(buf, 'x', sizeof buf);
    // With size 5, four bytes ("Wind") and a terminator are written, and buf[5] stays 'x'.
    EXPECT_EQ(KRX(krx, StringLoad)(101 - 10000, buf, 5), n);
    EXPECT_EQ(std::string(buf), text.substr(0, 4));
    EXPECT_EQ(buf[5], 'x');

    std::memset(buf, 'x', sizeof buf);
    // Size 1 leaves room for the terminator only, yet the full length is still returned.
    EXPECT_EQ(KRX(krx, StringLoad)(101 - 10000, buf, 1), n);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');

    KRX(krx, SetLanguageMode)(1);
    // In mode 1 the offset is 20000, so only 101 - 20000 reaches text 101, and the mode-0 id now
    // misses.
    EXPECT_EQ(KRX(krx, StringLoad)(101 - 20000, buf, sizeof buf), n);
    EXPECT_EQ(KRX(krx, StringLoad)(101 - 10000, buf, sizeof buf), 0);
    // The largest int id must also give 0, whatever the offset does to it.
    EXPECT_EQ(KRX(krx, StringLoad)(2147483647, buf, sizeof buf), 0);
}

} // namespace
