// The program's start-up and platform switches on the simulated hardware,
// through the library selector and the status poller.
#include "AppForms.h"
#include "MainForm.h"
#include "NwDaemonFixture.h"
#include "PinnedPciSdk.h"
#include "PlatformLibraryCalls.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "PollHoldOff.h"
#include "ProcessValues.h"
#include "Prompts.h"
#include "RegisterPlaceholders.h"
#include "SelectorPlatformCalls.h"
#include "TempDirs.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <cstring>

// Both cases pass their checks, but LeakSanitizer reports allocations left
// inside the simulated PCI SDK once it is unloaded (RecreateDeviceLib, and the
// selector's release at the end); they stay off until that library frees them.
namespace {

class ProgramTest : public axtest::TempDirsTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(axtest::pinPciSdk());
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        DevicePlatform.store(0);
        RegisterPlaceholders();
        InstallSelectorAndPoller();
        InitMainUnit();
        forms = std::make_unique<AppForms>();
        forms->mainForm()->show();
    }
    void TearDown() override {
        PlatformCalls().StopStatusPoller();
        forms.reset();
        SetPlatformCalls(nullptr);  // stops the poller and empties the selector
        AppForms::MakeBasePage = nullptr;
        PageRegistry() = WorkPageRegistry{};
    }
    std::unique_ptr<AppForms> forms;
};

// Waits until the poller, on its own thread, has made another pass.
bool pollerPasses() {
    const unsigned before = PollPassCount.load();
    for (int i = 0; i < 200 && PollPassCount.load() == before; ++i)
        QTest::qWait(5);
    return PollPassCount.load() != before;
}

TEST_F(ProgramTest, FirstRunBindsTheSimulatedPciBoardAndPolls) {
    EXPECT_EQ(DevicePlatform.load(), 0);
    EXPECT_EQ(LibraryLoaded.load(), 1);
    EXPECT_GT(AxisCount.load(), 0);
    EXPECT_EQ(forms->mainForm()->activeIndex(), PageDeviceInfo);
    EXPECT_TRUE(pollerPasses());
}

TEST_F(ProgramTest, TwentySwitchesBetweenPciAndRtexWhileThePollerRuns) {
    ASSERT_EQ(LibraryLoaded.load(), 1);
    for (int i = 0; i < 20; ++i) {
        const int target = i % 2 == 0 ? 2 : 0;
        Prompts p({"OK", "Cancel"});
        PlatformSelectForm->PlatformSelect(target);
        ASSERT_EQ(DevicePlatform.load(), target) << i;
        EXPECT_EQ(LibraryLoaded.load(), 1) << i;
        if (target == 2) {
            EXPECT_EQ(AxisCount.load(), 32);
        }
        EXPECT_TRUE(pollerPasses()) << i;
    }
}

// The networked platform on the daemon stand-in: the library loads, searches
// and counts the axes of the stand-in's two nodes.
class NwioProgramTest : public ProgramTest {
protected:
    void TearDown() override {
        ProgramTest::TearDown();  // the library lets the daemon go before it stops
        daemon.Stop();
    }
    axtest::NwDaemonProcess daemon;
};

TEST_F(NwioProgramTest, NodeSearchOnTheDaemonBindsTwoNodesAndEightAxes) {
    ASSERT_TRUE(daemon.Start({"--virtual-clock"})) << daemon.Output();
    {
        Prompts p({"OK", "Cancel"});
        PlatformSelectForm->PlatformSelect(1);
    }
    EXPECT_EQ(AxisCount.load(), 0);  // nothing is searched before the user asks
    {
        Prompts p({"OK"});
        forms->mainForm()->smnu_ResearchDeviceClick();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Would you like to search the remote node?");
    }
    EXPECT_EQ(DevicePlatform.load(), 1);
    EXPECT_EQ(LibraryLoaded.load(), 1);
    EXPECT_EQ(NwioLoadResult, 0);
    EXPECT_EQ(WorkDataBlock(1).i32(workdata::NodeCountOffset), 2);
    EXPECT_EQ(AxisCount.load(), 8);
    EXPECT_EQ(AxesPresent.load(), 1);
    // The load, the search and the axis set-up each read all 255 node records.
    const auto journal = daemon.Journal();
    const auto records = std::count_if(journal.begin(), journal.end(), [](const std::string& line) {
        return line.find("id=0x1000159 ") != std::string::npos;
    });
    EXPECT_EQ(records, 3 * 255);
    Prompts connected({"OK", "OK"});  // the node watchdog reports both nodes
    EXPECT_TRUE(pollerPasses());
}

} // namespace
