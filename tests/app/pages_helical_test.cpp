// The helical interpolation page on simulated hardware: device and axis
// lists, the helix and the listed circles on PCI, the RTEX helix start, stops,
// repeat, close and the page's section.
#include "HelicalInterpolationForm.h"
#include "MoveFlags.h"
#include "PageFixture.h"
#include "PlatformValues.h"
#include "QUENSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <cstring>
#include <string>

using axtest::PageTest;

namespace {

// Fixture for the helical page. open() binds a platform, resets the helical section of the work
// data to its defaults, shows the page in language 1, and clears both the PCI journal and the
// journal of board 0.
class HelicalTest : public PageTest {
protected:
    void open(int platform, int axes) {
        ASSERT_NO_FATAL_FAILURE(bind(platform, axes));
        ResetHelicalInterpolationWorkData();
        page.reset(static_cast<THelicalInterpolationForm*>(MakeHelicalInterpolationPage(nullptr).release()));
        page->show();
        page->SetLanguage(1);
        pmxsimJournalClear();
        axSimBoardJournalClear(0);
    }
    void TearDown() override {
        if (page) {
            page->OnClose();
            page.reset();
        }
        PageTest::TearDown();
    }
    void click(PageImage* img) { QTest::mouseClick(img, Qt::LeftButton); }
    // Selects the smnBtnMode1 mode through its handler. Tests that expect a helix from a move
    // click call this first.
    void defaultButton() { page->OnMoveModeSetClick(page->smnBtnMode1); }
    QStringList items(QComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // Reads the axis position through index 0 of cmStPosition_Get.
    double position(int axis) {
        double pos = 0;
        CKrxLibBase::cmStPosition_Get(axis, 0, &pos);
        return pos;
    }
    // A view of the platform's helical section in the work block. Writes through the view change
    // the block, as the reload test relies on.
    ByteView section(int platform) { return heldata::SectionOf(platform); }
    std::unique_ptr<THelicalInterpolationForm> page;
};

TEST_F(HelicalTest, PciOneCircleSetsTheSpeedAndRunsTheHelixEachWay) {
    // On the 0.001 virtual clock the helix has finished when the click returns, so positions can
    // be checked right afterwards.
    pmxsimUseVirtualClock(0.001);
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    defaultButton();
    click(page->imgMoveBtn[1]);
    // One circle uses no list. The speed is set twice, then a single helix runs on axes 0 to 3
    // with offsets of 100000 and an angle of 360. Move image 1 goes the positive way.
    EXPECT_EQ(pciCalls({"pmxIxxHel", "pmxLm"}),
              (std::vector<std::string>{"pmxIxxHelOnceSetSpeed(0,0,2,50000,200000,200000)",
                                        "pmxIxxHelOnceSetSpeed(0,0,2,50000,200000,200000)",
                                        "pmxIxxHelOnce(0,4,{0,1,2,3},{100000,100000,100000,0},360,ptr,0)"}));
    EXPECT_NEAR(position(2), 100000, 1);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    pmxsimJournalClear();
    // Move image 0 runs the same helix with negated offsets, which brings Z from 100000 back to 0.
    click(page->imgMoveBtn[0]);
    const auto hel = pciCalls({"pmxIxxHelOnce("});
    ASSERT_EQ(hel.size(), 1u);
    EXPECT_EQ(hel[0], "pmxIxxHelOnce(0,4,{0,1,2,3},{-100000,-100000,-100000,0},360,ptr,0)");
    EXPECT_NEAR(position(2), 0, 1);
}

TEST_F(HelicalTest, PciThreeCirclesRunAsOneListThatRisesThreeHeights) {
    pmxsimUseVirtualClock(0.001);
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    page->csedtHelical_Circles->SetValue(3);
    page->csedtHelical_Vel->SetValue(2000000);
    defaultButton();
    click(page->imgMoveBtn[1]);
    // Three circles run as one list on axes mask 15 (1 + 2 + 4 + 8, axes 0 to 3). The first circle
    // carries only the acceleration, the middle one neither, and the last only the deceleration,
    // so speed is kept between circles.
    EXPECT_EQ(pciCalls({"pmxIxxHel", "pmxLm"}),
              (std::vector<std::string>{
                  "pmxIxxHelOnceSetSpeed(0,0,2,2000000,200000,200000)", "pmxLmMapAxes(0,15,0)", "pmxLmBeginList(0)",
                  "pmxIxxHelOnceSetSpeed(0,0,2,2000000,200000,0)",
                  "pmxIxxHelOnce(0,4,{0,1,2,3},{100000,100000,100000,0},360,ptr,0)",
                  "pmxIxxHelOnceSetSpeed(0,0,2,2000000,0,0)",
                  "pmxIxxHelOnce(0,4,{0,1,2,3},{100000,100000,100000,0},360,ptr,0)",
                  "pmxIxxHelOnceSetSpeed(0,0,2,2000000,0,200000)",
                  "pmxIxxHelOnce(0,4,{0,1,2,3},{100000,100000,100000,0},360,ptr,0)", "pmxLmEndList(0)",
                  "pmxLmStartMotion(0)", "pmxLmWaitDone(0,0)"}));
    // Z rises 3 × 100000 = 300000, while X, after full circles, ends at 0.
    EXPECT_NEAR(position(2), 300000, 1);
    EXPECT_NEAR(position(0), 0, 1);
}

// More circles than the list holds (1024): the first circle it refuses ends
// the recording, nothing starts, and the page does not go on calling for
// every circle asked (up to 999999999).
TEST_F(HelicalTest, PciCirclesBeyondTheListEndAtTheFirstRefusedOne) {
    pmxsimUseVirtualClock(0.001);
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    page->csedtHelical_Circles->SetValue(5000);
    defaultButton();
    click(page->imgMoveBtn[1]);
    // 1025 helix calls: the 1024 that fill the list plus the refused one. EndList still runs but
    // StartMotion never does, so Z stays at 0 and the controls come back.
    EXPECT_EQ(pciCalls({"pmxIxxHelOnce("}).size(), 1025u);
    EXPECT_EQ(pciCalls({"pmxLmEndList", "pmxLmStartMotion"}), std::vector<std::string>{"pmxLmEndList(0)"});
    EXPECT_NEAR(position(2), 0, 1);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
}

TEST_F(HelicalTest, StopsActOnTheFourAxesAndAStopBeforeAnyRunUsesTheLists) {
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    // Stop image 1 is the emergency stop and image 0 the decelerating stop; releasing a move image
    // also stops with a deceleration. All of them act on axes 0 to 3.
    click(page->imgStopBtn[1]);
    click(page->imgStopBtn[0]);
    // Jog mode: releasing a move image stops with a deceleration.
    page->imgMoveBtn[0]->OnUp();
    EXPECT_EQ(pciCalls({"pmxMxStop"}),
              (std::vector<std::string>{"pmxMxStopEmg(4,{0,1,2,3})", "pmxMxStop(4,{0,1,2,3},0,0)",
                                        "pmxMxStop(4,{0,1,2,3},0,0)"}));
    pmxsimJournalClear();
    // With no run started, OnClose issues only the emergency stop of the four axes and no
    // pmxIxStop.
    page->OnClose();
    EXPECT_EQ(pciCalls({"pmxMxStop", "pmxIxStop"}), std::vector<std::string>{"pmxMxStopEmg(4,{0,1,2,3})"});
}

TEST_F(HelicalTest, RepeatAlternatesDirectionAndEndsOnTheAxesDone) {
    pmxsimUseVirtualClock(0.001);
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    page->csedtHelical_Vel->SetValue(4000000);
    page->csedtHelical_Acc->SetValue(40000000);
    page->csedtHelical_Dec->SetValue(40000000);
    page->csedtHel_AutoRestartInterval->SetValue(0.1);
    page->chkHelical_AutoRestart->setChecked(true);
    defaultButton();
    click(page->imgMoveBtn[1]);
    // Waits in 2 ms GUI steps, at most 3000 of them, until three helixes have started, then stops
    // the repeat.
    for (int i = 0; i < 3000 && pciCalls({"pmxIxxHelOnce("}).size() < 3; ++i)
        QTest::qWait(2);
    click(page->imgStopBtn[1]);
    page->WaitUntilIdle();
    const auto hel = pciCalls({"pmxIxxHelOnce("});
    ASSERT_GE(hel.size(), 3u);
    // The signs of the offsets alternate +, −, +. No pmxIxIsDone call appears, and the helical
    // flag for axis 2 is cleared once the page is idle.
    EXPECT_NE(hel[0].find("{100000,"), std::string::npos);
    EXPECT_NE(hel[1].find("{-100000,"), std::string::npos);
    EXPECT_NE(hel[2].find("{100000,"), std::string::npos);
    EXPECT_TRUE(pciCalls({"pmxIxIsDone"}).empty());
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    EXPECT_EQ(MoveFlag(0, 2, MoveHelical), 0);
}

TEST_F(HelicalTest, DeviceEntriesFollowTheBoardMap) {
    struct Case {
        std::vector<int> ids, axes;
        QStringList entries;
    };
    // Each case gives board ids with their axis counts and the device entries expected. An id the
    // page has no name for yields an empty entry, as the last case and the map test at the end
    // show.
    const Case cases[] = {
        {{0xB240}, {8}, {"QUEN-QX240(0-0)", "QUEN-QX240(0-1)"}},
        {{0xB210, 0xB220}, {4, 4}, {"QUEN-QX220(0)"}},
        {{0xB260, 0xB260}, {4, 8}, {"QUEN-QX260(0-0)", "QUEN-QX260(1-0)", "QUEN-QX260(1-1)"}},
        {{0xB224, 0x9064}, {4, 4}, {"QUEN-QX220a(0)", ""}},
    };
    for (const Case& c : cases) {
        pmxsimSetBoards(c.ids.data(), c.axes.data(), int(c.ids.size()));
        ASSERT_NO_FATAL_FAILURE(open(0, 16));
        EXPECT_EQ(items(page->cmbHel_SelDevice), c.entries) << c.entries.join(",").toStdString();
        // Each case closes the page and releases the libraries before the next boards are set.
        page->OnClose();
        page.reset();
        ReleaseDeviceLibs();
    }
}

TEST_F(HelicalTest, SecondHalfOfABoardFillsTheListsAndMapsItsAxes) {
    pmxsimUseVirtualClock(0.001);
    const int ids[] = {0xB220, 0xB240}, axes[] = {8, 8};
    pmxsimSetBoards(ids, axes, 2);
    ASSERT_NO_FATAL_FAILURE(open(0, 16));
    const QStringList entries = items(page->cmbHel_SelDevice);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[1].startsWith("QUEN-QX240(") && entries[1].endsWith("-0)"));
    EXPECT_TRUE(entries[2].endsWith("-1)"));
    page->cmbHel_SelDevice->setCurrentIndex(2);
    page->cmbHel_SelDeviceChange();
    // The second half of the second board covers axes 12 to 15, and FirstAxis follows.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page->cmbHel_SelAxis[size_t(i)]->currentText(), QString(" Axis %1").arg(12 + i));
    EXPECT_EQ(page->FirstAxis, 12);
    page->csedtHelical_Circles->SetValue(3);
    page->csedtHelical_Vel->SetValue(4000000);
    defaultButton();
    click(page->imgMoveBtn[1]);
    // 61440 = 4096 + 8192 + 16384 + 32768, the bits for axes 12 to 15.
    EXPECT_EQ(pciCalls({"pmxLmMapAxes"}), std::vector<std::string>{"pmxLmMapAxes(0,61440,0)"});
}

TEST_F(HelicalTest, AxisChangesKeepXYZApartAndStoreTheirPositions) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    // RTEX: three lists of three items after the device change.
    EXPECT_EQ(page->cmbHel_SelAxis[0]->count(), 3);
    EXPECT_FALSE(page->cmbHel_SelDevice->isVisibleTo(page.get()));
    EXPECT_FALSE(page->csedtHelical_Circles->isVisibleTo(page.get()));
    // Fixed y positions of the RTEX layout, in which the device list and the circle count are
    // hidden.
    EXPECT_EQ(page->cmbHel_SelAxis[0]->y(), 69);
    EXPECT_EQ(page->lblHel_SelAxis[0]->y(), 75);
    EXPECT_EQ(page->lblHelical_ArcAngle->y(), 226);
    EXPECT_EQ(page->csedtHelical_ArcAngle->y(), 241);
    page->cmbHel_SelAxis[0]->setCurrentIndex(0);
    page->cmbHel_SelAxis0Change(true);  // Y: all axes, first item clashes with X
    EXPECT_EQ(page->cmbHel_SelAxis[1]->count(), 4);
    EXPECT_EQ(page->cmbHel_SelAxis[1]->currentText(), " Axis 1");
    EXPECT_EQ(page->cmbHel_SelAxis[2]->currentText(), " Axis 2");
    page->cmbHel_SelAxis[2]->setCurrentIndex(3);
    page->cmbHel_SelAxis2Change(true);
    // The list positions 0, 1 and 3 are stored as consecutive ints from AxisItem2, four bytes
    // apart.
    const ByteView s = section(2);
    EXPECT_EQ(s.i32(heldata::AxisItem2), 0);
    EXPECT_EQ(s.i32(heldata::AxisItem2 + 4), 1);
    EXPECT_EQ(s.i32(heldata::AxisItem2 + 8), 3);
    EXPECT_EQ(WorkDataModified, 1);
}

TEST_F(HelicalTest, RtexMapsMapTwoAndHandsTheHelixToItsCall) {
    ASSERT_NO_FATAL_FAILURE(open(2, 4));
    std::vector<std::vector<int>> starts;
    // Replaces the start hook to record the map, the three centre values and the angle, and
    // forwards them to the library call.
    page->HelOnceStart = [&starts](int map, const int* c, int angle) {
        starts.push_back({map, c[0], c[1], c[2], angle});
        return CCxLib::xIxHelOnceStart(map, c, angle);
    };
    defaultButton();
    click(page->imgMoveBtn[0]);
    ASSERT_EQ(starts.size(), 1u);
    // Move image 0 starts on map 2 with angle −360 and a negative third value.
    EXPECT_EQ(starts[0], (std::vector<int>{2, 100000, 100000, -100000, -360}));
    EXPECT_NE(CCxLib::xIxHelOnceStart(2, nullptr, 0), 0);
    // A single board call with command 0x600 is made, and its first three words are checked.
    const auto maps = boardCalls(0x600);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].words[0], 2);
    EXPECT_EQ(maps[0].words[1], 0x7);
    EXPECT_EQ(maps[0].words[2], 2);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
    // The close makes the emergency stop of map 2.
    axSimBoardJournalClear(0);
    page->OnClose();
    // OnClose makes one 0x613 board call for map 2, and the worker is no longer running
    // afterwards.
    const auto stops = boardCalls(0x613);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].words[0], 2);
    EXPECT_EQ(page->Worker.WorkerRunning.load(), 0);
}

TEST_F(HelicalTest, ResetWritesTheDefaultsPerPlatform) {
    ASSERT_NO_FATAL_FAILURE(bind(0, 8));
    ByteView s = section(0);
    // Fills the whole section with 0xAA, so every offset the reset leaves alone still shows the
    // fill afterwards.
    for (size_t at = 0; at < heldata::SectionSize; ++at)
        s.setU8(at, 0xAA);
    ResetHelicalInterpolationWorkData();
    const int ints[][2] = {{0, 1},  {4, 1},  {8, 0},   {12, 1},  {16, 2},  {20, 3},  {24, 0},  {32, 2},
                           {88, 1}, {92, 1}, {128, 1}, {132, 1}, {144, 0}, {160, 0}, {164, 0}, {168, 1},
                           {172, 2}, {176, 3}};
    for (const auto& [at, v] : ints)
        EXPECT_EQ(s.i32(size_t(at)), v) << at;
    const double reals[][2] = {{40, 50000},   {48, 200000},  {56, 200000},  {64, 100000}, {72, 100000},
                               {80, 100000},  {96, 360},     {104, 100000}, {112, 100000}, {120, 100000},
                               {136, 360},    {152, 1.0}};
    for (const auto& [at, v] : reals)
        EXPECT_EQ(s.f64(size_t(at)), v) << at;
    // Offsets 28, 36 and 148 keep the fill, so the reset does not write them.
    for (size_t at : {28u, 36u, 148u})
        EXPECT_EQ(s.u32(at), 0xAAAAAAAAu) << at;
    ReleaseDeviceLibs();
    ASSERT_NO_FATAL_FAILURE(bind(2, 4));
    ResetHelicalInterpolationWorkData();
    // Under RTEX the reset writes other defaults at offsets 4 and 20. Platform 3 has an empty
    // section.
    EXPECT_EQ(section(2).i32(4), 0);
    EXPECT_EQ(section(2).i32(20), -1);
    EXPECT_EQ(section(3).size(), 0u);
}

TEST_F(HelicalTest, TypedValuesAreStoredAndSurviveTheReload) {
    ASSERT_NO_FATAL_FAILURE(open(0, 8));
    page->csedtHelical_CoordList[0]->SetValue(5000);
    page->cmbHelical_CoordList3->setCurrentIndex(0);
    // Emitting activated stands in for a user pick. With index 0 the page stores 1 at offset 88.
    emit page->cmbHelical_CoordList3->activated(0);
    const ByteView s = section(0);
    // One typed coordinate is stored at both offset 64 and offset 104.
    EXPECT_EQ(s.f64(64), 5000.0);
    EXPECT_EQ(s.f64(104), 5000.0);
    EXPECT_EQ(s.i32(88), 1);
    EXPECT_EQ(WorkDataModified, 1);
    // Hide, show and a language change reload the typed values from the section.
    page->hide();
    page->show();
    page->SetLanguage(0);
    EXPECT_EQ(page->csedtHelical_CoordList[0]->GetValue(), 5000.0);
    EXPECT_EQ(page->cmbHelical_CoordList3->currentIndex(), 0);
    EXPECT_EQ(page->cmbHelical_SpeedMaster->itemText(1), "1: Circular Interporlation Speed");
    // A stored position beyond a list's end leaves the list's selection.
    s.setI32(heldata::AxisItem2, 99);
    s.setI32(heldata::AxisItem2 + 4, -5);
    page->SetLanguage(1);
    EXPECT_EQ(page->cmbHel_SelAxis[0]->currentText(), " Axis 0");
    EXPECT_EQ(page->cmbHel_SelAxis[1]->currentText(), " Axis 1");
}

TEST_F(HelicalTest, FewAxesAndOtherPlatformsMoveNothing) {
    // With one axis, neither a start nor an axis change makes any helix or list call.
    ASSERT_NO_FATAL_FAILURE(open(0, 1));
    click(page->imgMoveBtn[1]);
    page->cmbHel_SelAxis0Change(true);
    EXPECT_TRUE(pciCalls({"pmxIxxHel", "pmxLm"}).empty());
    page->OnClose();
    page.reset();
    ReleaseDeviceLibs();
    // On platform 1 with 4 axes, a start followed by a stop leaves the controls enabled.
    ASSERT_NO_FATAL_FAILURE(open(1, 4));
    defaultButton();
    click(page->imgMoveBtn[1]);
    click(page->imgStopBtn[1]);
    EXPECT_EQ(page->ControlsEnabled.load(), 1);
}

TEST(HelicalDeviceMap, ReadsAtMostSixteenRecords) {
    uint8_t map[HelicalDeviceMapSize] = {};
    // The header claims 40 records, but only 16 are read. Records are 20 bytes long and start at
    // offset 4.
    map[0] = 40;
    for (int i = 0; i < 16; ++i) {
        map[4 + 20 * i] = 0x40;
        map[5 + 20 * i] = 0xB2;
        map[4 + 20 * i + 6] = 8;
        // The id bytes 0x40, 0xB2 read as 0xB240, and the byte at +8 of record 15 gives 8 × 15 =
        // 120.
        map[4 + 20 * i + 8] = uint8_t(8 * i);
    }
    const auto boards = ReadHelicalDeviceMap(map);
    ASSERT_EQ(boards.size(), 16u);
    EXPECT_EQ(boards[15].firstAxis, 120);
    EXPECT_EQ(boards[15].deviceId, 0xB240);
    EXPECT_EQ(HelicalBoardEntries({0x1234, 0, 4, 0}), QStringList{QString()});
}

} // namespace

#include "GuiWait.h"
#include "GuiWaits.h"
#include "PlatformSelectForm.h"
#include "ProgramHost.h"
#include "Prompts.h"
#include "RegisterPages.h"

#include <QTimer>

using axtest::FrameTest;

namespace {

// Copies each journal line through a 256-byte buffer and keeps those that start with pmxMxStop or
// pmxIxStop; rfind at position 0 is a prefix test.
std::vector<std::string> pmxStops() {
    std::vector<std::string> out;
    char line[256];
    for (int i = 0; i < pmxsimJournalCount(); ++i) {
        pmxsimJournalLine(i, line, sizeof line);
        const std::string l(line);
        if (l.rfind("pmxMxStop", 0) == 0 || l.rfind("pmxIxStop", 0) == 0)
            out.push_back(l);
    }
    return out;
}

// A platform switch asked for while a default-button helix runs on PCI: the
// helix stops at once, the switch itself runs once the helix's wait is over.
TEST_F(FrameTest, APlatformSwitchDuringAHelixStopsItAtOnceAndBindsAfterItsWait) {
    RegisterPages();
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    pmxsimReset();
    pmxsimUseVirtualClock(0.001);
    pmxsimSetAxisCount(8);
    InstallProgramHost(*qApp);
    // Creates the PCI device library and sets 8 ready, servo-on axes before the page is opened.
    ASSERT_EQ(CreateDeviceLib(1), 1);
    DevicePlatform.store(0);
    AxisCount.store(8);
    for (int a = 0; a < 8; ++a) {
        AxisStatusSnapshot.Ready[a].store(1);
        CKrxLibBase::cmGnServoOn_Set(a, 1);
    }
    ResetHelicalInterpolationWorkData();
    m.OpenWorkPage(PageHelical);
    auto* page = dynamic_cast<THelicalInterpolationForm*>(m.Page(PageHelical));
    ASSERT_NE(page, nullptr);
    page->InitPlatformAxes(8, true);
    page->OnMoveModeSetClick(page->smnBtnMode1);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();

    // Inside the helix's wait: the marks, then the switch.
    int marked = -1, platformAfter = -1;
    std::vector<std::string> stops;
    // A zero-interval timer fires on every pass of the event loop. It acts only while a GUI wait
    // is running and the journal has entries, which is inside the helix's wait. It then stops
    // itself, reads the helical flag, asks for platform 2 and records the stops and the current
    // platform.
    QTimer inside;
    inside.setInterval(0);
    QObject::connect(&inside, &QTimer::timeout, [&] {
        if (GuiWaitDepth() == 0 || pmxsimJournalCount() == 0)
            return;
        inside.stop();
        marked = MoveFlag(0, 2, MoveHelical);
        PlatformSelectForm->PlatformSelect(2);
        stops = pmxStops();
        platformAfter = DevicePlatform.load();
    });
    inside.start();
    Prompts p({"OK"});
    // The click blocks in the helix's wait, and the timer fires there.
    QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(stops, std::vector<std::string>{"pmxMxStopEmg(4,{0,1,2,3})"});
    // The platform is still 0 right after the request and no prompt was shown, so the switch waits
    // until the helix's wait is over.
    EXPECT_EQ(platformAfter, 0);
    EXPECT_TRUE(p.texts.empty());
    double z = 0;
    CKrxLibBase::cmStPosition_Get(2, 0, &z);
    EXPECT_LT(z, 99000);  // stopped on the way
    EXPECT_EQ(MoveFlag(0, 2, MoveHelical), 0);

    // Once the wait has ended the switch runs: the platform becomes 2 after its confirmation
    // prompt was answered.
    ASSERT_TRUE(axtest::waitForGui([&] { return DevicePlatform.load() == 2; }));
    ASSERT_FALSE(p.texts.empty());
    EXPECT_EQ(p.texts[0], "Change to RTEX Platform?");
    // The forms are destroyed before the program host and the libraries are removed.
    forms.reset();
    RemoveProgramHost(*qApp);
    ReleaseDeviceLibs();
    pmxsimReset();
}

} // namespace
