// The program as host of the libraries: key forwarding, message box and pump hooks.
#include "ProgramHost.h"

#include "AxioraHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <thread>
#include <vector>

namespace {

struct Key {
    uintptr_t vk;
    intptr_t flags;
};
// Filled by record in order of arrival and cleared in SetUp, so each test sees only its own keys.
std::vector<Key> keys;

intptr_t record(int, uintptr_t wParam, intptr_t lParam) {
    keys.push_back({wParam, lParam});
    return 0;
}

class ProgramHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        keys.clear();
        InstallProgramHost(*qApp);
        // Installed after the program host and removed before it in TearDown, so forwarded keys
        // reach record while the host is up.
        hook = axHostInstallKeyHook(record);
    }
    void TearDown() override {
        axHostRemoveKeyHook(hook);
        RemoveProgramHost(*qApp);
    }
    int hook = 0;
};

TEST_F(ProgramHostTest, AltF11AndAltF12ReachTheKeyHooks) {
    QWidget w;
    w.show();
    QTest::keyClick(&w, Qt::Key_F11, Qt::AltModifier);
    QTest::keyClick(&w, Qt::Key_F12, Qt::AltModifier);
    QTest::keyClick(&w, Qt::Key_F11);  // without Alt: not for the libraries
    // Each Alt click gives a press and a release, so the two Alt clicks make four entries and the
    // plain F11 adds none; keys[1] is the F11 release.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].vk, 0x7Au);
    EXPECT_EQ(keys[0].flags, KeyFlagsFor(true, false, false));
    EXPECT_EQ(keys[1].flags, KeyFlagsFor(true, true, true));
    EXPECT_EQ(keys[2].vk, 0x7Bu);
}

TEST(KeyFlags, BitsAsTheKeyHookReadsThem) {
    EXPECT_EQ(KeyFlagsFor(false, false, false), 1);
    // A repeat count of 1 sits in bit 0; each true argument adds one of bits 29, 30 and 31.
    EXPECT_EQ(KeyFlagsFor(true, false, false), 1 | (1L << 29));
    EXPECT_EQ(KeyFlagsFor(true, true, true), 1 | (1L << 29) | (1L << 30) | (1L << 31));
}

TEST_F(ProgramHostTest, AMessageFromAnotherThreadGoesToStderrWithoutBlocking) {
    int result = 0;
    std::thread t([&] { result = axHostMessageBox("text", "caption", 1); });
    t.join();
    EXPECT_EQ(result, 1);
}

TEST_F(ProgramHostTest, WaitsOfTheGuiThreadLetItsEventsRun) {
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    // Pumping runs the zero-delay timer queued just before, so ran is set without a QTest wait.
    axHostPumpMessages(1);
    EXPECT_TRUE(ran);
}

} // namespace
