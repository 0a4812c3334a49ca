// The page and window registry with the placeholders registered.
#include "PageIndex.h"
#include "PlaceholderLog.h"
#include "PlaceholderPage.h"
#include "PlaceholderWindows.h"
#include "RegisterPlaceholders.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

class PageRegistryTest : public ::testing::Test {
protected:
    // The placeholders are registered into the global registry and the call log is emptied, so
    // each test reads only its own calls.
    void SetUp() override {
        RegisterPlaceholders();
        ClearPlaceholderCalls();
    }
    // Assigning a default WorkPageRegistry drops every registration, including hooks and classes a
    // test adds, so none leaks into the next test.
    void TearDown() override { PageRegistry() = WorkPageRegistry{}; }
};

TEST_F(PageRegistryTest, EveryWorkPageHasAPlaceholderNamedAfterItsForm) {
    // The range is inclusive. Each page must report its own index and carry the form name of its
    // PageSheets entry as its widget's object name.
    for (int i = FirstWorkPage; i <= LastWorkPage; ++i) {
        auto page = MakeWorkPage(i, nullptr);
        ASSERT_NE(page, nullptr) << i;
        EXPECT_EQ(page->pageIndex(), i);
        EXPECT_EQ(page->widget()->objectName().toStdString(), PageSheets[static_cast<size_t>(i)].form);
    }
    // Startup, the work menu, device info, the sheet count and indices outside the table all yield
    // no page.
    for (int i : std::initializer_list<int>{-1, PageStartup, PageWorkMenu, PageDeviceInfo, PageSheetCount, 99})
        EXPECT_EQ(MakeWorkPage(i, nullptr), nullptr) << i;
}

TEST_F(PageRegistryTest, EachPageChoosesItsFrameStopKind) {
    // The stop kind the frame uses for each page. P2P's Emergency is logged as Stop(1) in the next
    // test.
    const struct {
        int page;
        StopKind kind;
    } cases[] = {
        {PageHomeReturn, StopKind::Emergency}, {PageP2P, StopKind::Emergency},
        {PageLinear, StopKind::Emergency},     {PageCircular, StopKind::Decelerate},
        {PageHelical, StopKind::AsOnClose},    {PageSpline, StopKind::AsOnClose},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeWorkPage(c.page, nullptr)->frameStopKind(), c.kind) << c.page;
}

TEST_F(PageRegistryTest, CallsAreRecordedAndFreeingRunsTheCloseHandlerFirst) {
    // Creating the page logs Create(). FreeWorkPage takes the pointer by reference, runs OnClose
    // and then WaitUntilIdle before Free(), and leaves the pointer null.
    auto page = MakeWorkPage(PageP2P, nullptr);
    page->SetLanguage(1);
    page->InitPlatformAxes(32, true);
    page->Stop(page->frameStopKind());
    FreeWorkPage(page);
    EXPECT_EQ(page, nullptr);
    // The expected log, in exact order. Booleans are logged as 1.
    const std::vector<std::string> want{
        "TP2PForm.Create()",          "TP2PForm.SetLanguage(1)", "TP2PForm.InitPlatformAxes(32, 1)",
        "TP2PForm.Stop(1)",           "TP2PForm.OnClose()",      "TP2PForm.WaitUntilIdle()",
        "TP2PForm.Free()"};
    EXPECT_EQ(PlaceholderCalls(), want);
}

TEST_F(PageRegistryTest, OnlyThePositionComparePagePolls) {
    auto cmp = MakeWorkPage(PagePositionCompare, nullptr);
    auto p2p = MakeWorkPage(PageP2P, nullptr);
    // Both pages are asked to poll, but only the position compare page's widget takes the request.
    cmp->SetPolling(true);
    p2p->SetPolling(true);
    EXPECT_TRUE(static_cast<PlaceholderPage*>(cmp->widget())->polling());
    EXPECT_FALSE(static_cast<PlaceholderPage*>(p2p->widget())->polling());
}

TEST_F(PageRegistryTest, WindowsHaveTheMembersTheFrameWrites) {
    auto strip = MakeStatusStrip(nullptr);
    ASSERT_NE(strip, nullptr);
    strip->lblPlatform()->setText(QStringLiteral("Platform > PCI Motion : None"));
    strip->lblPlatformInfo()->hide();
    // ShownAxes returns a reference, so the frame can assign the whole list to it.
    strip->ShownAxes() = {4, 5, 6, 7};
    EXPECT_EQ(strip->ShownAxes()[3], 7);
    EXPECT_EQ(strip->pnlAxesLed()->objectName(), QStringLiteral("pnlAxesLed"));
    EXPECT_EQ(strip->pnlEmg()->objectName(), QStringLiteral("pnlEmg"));
    strip->InitPlatform();
    strip->ToggleEmergencyStop();

    auto list = MakeDeviceList(nullptr);
    list->ShowDeviceList();
    auto menu = MakeWorkMenu(nullptr);
    menu->EnableWorkMenuItems();
    EXPECT_EQ(menu->widget()->objectName(), QStringLiteral("TWorkMenuForm"));

    auto container = MakeMonitorContainer(nullptr);
    auto* placeholder = static_cast<PlaceholderMonitorContainer*>(container->widget());
    // Marks monitor 0 as floating on the placeholder itself. MonitorFloats reads that mark;
    // monitors never marked report false.
    placeholder->setFloating(0, true);
    EXPECT_TRUE(container->MonitorFloats(0));
    EXPECT_FALSE(container->MonitorFloats(1));
    EXPECT_FALSE(container->MonitorFloats(7));
    // Closing the floating monitor clears its mark and moves it to x = 800.
    container->CloseFloatingMonitor(0);
    EXPECT_EQ(placeholder->monitor(0)->x(), 800);
    EXPECT_FALSE(container->MonitorFloats(0));
    container->SwitchMonitor(2);

    // Every ToolWindow below Count yields a window, and Count itself yields none.
    for (int k = 0; k < static_cast<int>(ToolWindow::Count); ++k)
        EXPECT_NE(MakeToolWindow(static_cast<ToolWindow>(k), nullptr), nullptr) << k;
    EXPECT_EQ(MakeToolWindow(ToolWindow::Count, nullptr), nullptr);

    // Searches for each call rather than comparing the whole log, because the test does not fix
    // the order or number of the other recorded calls.
    const auto calls = PlaceholderCalls();
    for (const char* want : {"TAxesStatusPannelForm.InitPlatform()",
                             "TAxesStatusPannelForm.ToggleEmergencyStop()",
                             "TMonitoringForm.ShowDeviceList()",
                             "TMotionStatusForm.CloseFloatingMonitor(0)",
                             "TMotionStatusForm.SwitchMonitor(2)", "TSpeedGraphForm.Create()"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), want), calls.end()) << want;
}

TEST_F(PageRegistryTest, ResetAndDefaultConfigHooksRunWhenRegistered) {
    uint8_t image[16] = {};
    // With no hook registered, both runners return false.
    EXPECT_FALSE(RunPageReset(PageP2P));
    EXPECT_FALSE(RunDefaultConfig(0, image, sizeof image));
    int resets = 0;
    PageRegistry().pageReset[PageP2P] = [&] { ++resets; };
    // The hook writes the last byte, so image[15] == 7 shows that the full size, 16, was passed.
    PageRegistry().defaultConfig[2] = [](uint8_t* img, size_t size) { img[size - 1] = 7; };
    EXPECT_TRUE(RunPageReset(PageP2P));
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(RunDefaultConfig(2, image, sizeof image));
    EXPECT_EQ(image[15], 7);
    // Indices -1 and 4 fall outside the default config table. A null image is rejected too, as is
    // a reset for PageSheetCount.
    for (int bad : {-1, 4})
        EXPECT_FALSE(RunDefaultConfig(bad, image, sizeof image));
    EXPECT_FALSE(RunDefaultConfig(2, nullptr, 0));
    EXPECT_FALSE(RunPageReset(PageSheetCount));
}

TEST_F(PageRegistryTest, ARealClassRegisteredLaterReplacesThePlaceholder) {
    // A minimal real page. Replacing the factory in pages makes MakeWorkPage build it instead of
    // the placeholder, and no placeholder call is logged.
    struct Real : QWidget, WorkPage {
        Real(QWidget* owner) : QWidget(owner) {}
        QWidget* widget() override { return this; }
        int pageIndex() const override { return PageLinear; }
        void SetLanguage(int) override {}
        void InitPlatformAxes(int, bool) override {}
        void LoadWorkData() override {}
        void SaveWorkData() override {}
        StopKind frameStopKind() const override { return StopKind::Emergency; }
        void Stop(StopKind) override {}
        void WaitUntilIdle() override {}
        void OnClose() override {}
    };
    PageRegistry().pages[PageLinear] = [](QWidget* owner) { return std::make_unique<Real>(owner); };
    auto page = MakeWorkPage(PageLinear, nullptr);
    EXPECT_NE(dynamic_cast<Real*>(page.get()), nullptr);
    EXPECT_TRUE(PlaceholderCalls().empty());
}

} // namespace
