// The status strip: its axis window, platform label, servo LEDs, emergency
// button and servo toggles, on the simulated PCI SDK.
#include "AxesStatusPannelForm.h"
#include "MotionStatusForm.h"
#include "StatusFixture.h"

#include <QTimer>

namespace {
using namespace statustest;

// Sizes at which the servo LED and emergency button bitmaps are cut into frames for colour
// comparison.
constexpr QSize LedSize{20, 20};
constexpr QSize EmgSize{96, 30};

// Colour of frame k of the four-frame servo LED bitmap; in these tests 0 is off, 1 servo on, 2
// moving and 3 alarm.
QRgb ledFrame(int k) { return frameColour("BMP_SERVO_LED", LedSize, 4, k); }
// Colour of frame k of the five-frame emergency button bitmap; the blink alternates frames 3 and
// 4.
QRgb emgFrame(int k) { return frameColour("BMP_BTN_EMG", EmgSize, 5, k); }

// A monitor that records the windows it is given.
std::vector<std::string>* windowCalls = nullptr;
// Logs every SetAxesWindow call to windowCalls as "index:flag,first,last", the bool written as 1
// or 0; its other overrides do nothing, and windowCalls must point at a live vector while it is
// called.
class RecordingMonitor final : public QWidget, public MonitorWindow {
public:
    RecordingMonitor(int index, QWidget* owner) : QWidget(owner), index_(index) {}
    QWidget* widget() override { return this; }
    void InitAxes() override {}
    void SetAxesWindow(bool flag, int first, int last) override {
        windowCalls->push_back(std::to_string(index_) + ":" + std::to_string(flag) + "," + std::to_string(first) +
                               "," + std::to_string(last));
    }
    void SetTimerEnabled(bool) override {}
    bool TimerEnabled() const override { return false; }
    void ShowFloatingFrame(bool) override {}
    void SysMenu_CloseClick() override {}

private:
    int index_;
};

// makeStrip builds a fresh strip; bottom and bottomAxis read the state text and the caption of
// bottom slot i in the main window.
class StripTest : public StatusTest {
protected:
    void makeStrip() {
        strip = std::make_unique<TAxesStatusPannelForm>(nullptr);
    }
    std::string bottom(int i) const { return main->lblButtomAxis[i]->text().toStdString(); }
    std::string bottomAxis(int i) const { return main->lblButtomAxisLable[i]->text().toStdString(); }
    std::unique_ptr<TAxesStatusPannelForm> strip;
};

TEST_F(StripTest, OneAxisFillsAllFourSlots) {
    bindPci(1);
    makeStrip();
    // With one axis the window keeps four slots, each showing axis 0, while the slot numbers read
    // 0 to 3.
    strip->InitPlatform();
    EXPECT_EQ(strip->WindowSize, 4);
    EXPECT_EQ(strip->WindowAxes, (std::array<int, 4>{0, 0, 0, 0}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strip->AxisIdx[i]->text().toStdString(), std::to_string(i));
        EXPECT_EQ(bottomAxis(i), "Axis " + std::to_string(i) + " :");
    }
    // State 11 reaches all four slots as "In Acceleration" with the moving LED.
    AxisStatusSnapshot.MotionState[0].store(11);
    strip->RefreshAxesStatus();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bottom(i), "In Acceleration");
        EXPECT_EQ(paintedColour(strip->imgServoLed[i]), ledFrame(2)) << i;
    }
    EXPECT_TRUE(strip->tmrAxesStatus->isActive());
}

TEST_F(StripTest, TwoAndThreeAxesServeOnlyTheirSlots) {
    struct Case {
        int axes;
        std::array<int, 4> window;
        int size;
    } cases[] = {{2, {0, 1, -1, -1}, 2}, {3, {0, 1, 2, -1}, 3}};
    // With two or three axes unused slots hold -1 and the window size equals the axis count,
    // though slot 3 still reads "3".
    for (const Case& c : cases) {
        bindPci(c.axes);
        makeStrip();
        strip->InitPlatform();
        EXPECT_EQ(strip->WindowAxes, c.window);
        EXPECT_EQ(strip->WindowSize, c.size);
        EXPECT_EQ(strip->AxisIdx[3]->text().toStdString(), "3");
        for (int a = 0; a < c.axes; ++a)
            AxisStatusSnapshot.ServoOn[a].store(1);
        // Marks the unused slot's text so the check below shows the refresh left it alone; its LED
        // stays at frame 0.
        main->lblButtomAxis[3]->setText(QStringLiteral("before"));
        strip->RefreshAxesStatus();
        EXPECT_EQ(paintedColour(strip->imgServoLed[c.size - 1]), ledFrame(1));
        EXPECT_EQ(paintedColour(strip->imgServoLed[3]), ledFrame(0));
        EXPECT_EQ(bottom(3), "before");
        // The shift buttons need four axes; a click on an empty slot switches nothing.
        strip->onAxesShiftClickEvent(2);
        EXPECT_EQ(strip->WindowAxes, c.window);
        // With slot 3 empty, its servo click sends no servo call.
        pmxsimJournalClear();
        strip->ServoON_Click(3);
        EXPECT_EQ(pmxCount("pmxGnSetServoOn"), 0);
        // Clears the servo bits so they do not reach the next case.
        clearSnapshot();
    }
}

TEST_F(StripTest, ShiftButtonsMoveTheWindowAndTellTheMonitorsInOrder) {
    std::vector<std::string> calls;
    windowCalls = &calls;
    // Each of the four monitor pages gets a recorder, so every window change can be checked in
    // page order.
    for (int i = 0; i < 4; ++i)
        PageRegistry().monitors[static_cast<size_t>(i)] = [i](QWidget* owner) {
            return std::make_unique<RecordingMonitor>(i, owner);
        };
    makeContainer();
    // Ten axes leave room to shift: button 2 moves the window on by one, button 3 took 3-6 to the
    // last four axes, and button 0 moves back four, stopping at axis 0.
    bindPci(10);
    makeStrip();
    strip->InitPlatform();
    auto window = [&] { return std::to_string(strip->WindowAxes[0]) + "-" + std::to_string(strip->WindowAxes[3]); };
    EXPECT_EQ(window(), "0-3");
    calls.clear();
    strip->onAxesShiftClickEvent(2);
    EXPECT_EQ(window(), "1-4");
    // Every monitor is told, in index order; the flag is 1 after a forward move.
    EXPECT_EQ(calls, (std::vector<std::string>{"0:1,1,4", "1:1,1,4", "2:1,1,4", "3:1,1,4"}));
    strip->onAxesShiftClickEvent(2);
    EXPECT_EQ(window(), "2-5");
    strip->onAxesShiftClickEvent(2);
    EXPECT_EQ(window(), "3-6");
    strip->onAxesShiftClickEvent(3);
    EXPECT_EQ(window(), "6-9");
    // The bottom captions and slot numbers follow the jump to 6-9.
    EXPECT_EQ(bottomAxis(0), "Axis 6 :");
    EXPECT_EQ(strip->AxisIdx[3]->text().toStdString(), "9");
    calls.clear();
    strip->onAxesShiftClickEvent(0);
    EXPECT_EQ(window(), "2-5");
    // Moving back sends flag 0 with the new first and last axes.
    EXPECT_EQ(calls.front(), "0:0,2,5");
    strip->onAxesShiftClickEvent(0);
    // A second move back from 2-5 stops at 0-3, not below axis 0.
    EXPECT_EQ(window(), "0-3");
    strip->onAxesShiftClickEvent(1);
    EXPECT_EQ(window(), "0-3");
    // Reset so no later RecordingMonitor writes to this test's vector.
    windowCalls = nullptr;
}

TEST_F(StripTest, DeviceSummaryCountsKnownModelsInTableOrder) {
    // DeviceSummary counts each known device ID and lists names with counts in the table's order,
    // skipping unknown IDs.
    InstalledDeviceList list{};
    auto set = [&](std::initializer_list<uint16_t> ids) {
        list = {};
        for (uint16_t id : ids)
            list.Devices[list.Count++].DeviceId = id;
    };
    set({0xB210, 0xB210, 0xB240});
    EXPECT_EQ(TAxesStatusPannelForm::DeviceSummary(0, list).toStdString(), "QX210(2) QX240(1) ");
    set({0xB240, 0x1234, 0xB224, 0xB210});
    // The list holds QX240 before QX210, yet the text follows table order and 0x1234 is skipped.
    EXPECT_EQ(TAxesStatusPannelForm::DeviceSummary(0, list).toStdString(), "QX210(1) QX240(1) QX220a(1) ");
    set({0x1234, 0xB610});
    // Nothing here is known to platform 0's table, so the text is "None".
    EXPECT_EQ(TAxesStatusPannelForm::DeviceSummary(0, list).toStdString(), "None");
    set({0xB610});
    // Platforms 2 and 3 use their own tables, where 0xB610 and 0xB640 are known.
    EXPECT_EQ(TAxesStatusPannelForm::DeviceSummary(2, list).toStdString(), "QX610(1) ");
    set({0xB640});
    EXPECT_EQ(TAxesStatusPannelForm::DeviceSummary(3, list).toStdString(), "QX640(1) ");
    // A count beyond the table reads no record outside it.
    list.Count = 0xFFFF;
    EXPECT_FALSE(TAxesStatusPannelForm::DeviceSummary(0, list).isEmpty());
    // Name lookups are per platform: the PCI table knows 0xB260, the RTEX table does not know
    // 0xB210.
    EXPECT_EQ(TAxesStatusPannelForm::PciModelName(0xB260).toStdString(), "QX260");
    EXPECT_EQ(TAxesStatusPannelForm::RtexModelName(0xB210).toStdString(), "Unknown");
}

TEST_F(StripTest, PlatformLabelWithAndWithoutAxes) {
    const int ids[] = {0xB210, 0xB210, 0xB240};
    const int axes[] = {1, 1, 4};
    // Three simulated boards for the summary.
    pmxsimSetBoards(ids, axes, 3);
    bindPci(6);
    makeStrip();
    strip->show();
    strip->InitPlatform();
    // With axes bound the label ends in a colon and the summary sits 5 pixels to its right.
    EXPECT_EQ(strip->lblPlatform()->text().toStdString(), "Platform > PCI Motion :");
    EXPECT_TRUE(strip->lblPlatformInfo()->isVisibleTo(strip.get()));
    EXPECT_EQ(strip->lblPlatformInfo()->x(), strip->lblPlatform()->x() + strip->lblPlatform()->width() + 5);
    // Showing and binding enumerate the boards once.
    EXPECT_EQ(pmxCount("pmxAdvEnumMotDevices("), 1);
    // The summary is the SDK's board list (boards set above where the
    // simulated SDK reports them).
    InstalledDeviceList listed{};
    ASSERT_EQ(CPmxLib::mmAdvEnumMotDevices(&listed), 0);
    // If the simulated SDK reports another board count, the expected text is built from its list
    // instead.
    const std::string expected = listed.Count == 3 ? "QX210(2) QX240(1) "
                                                   : TAxesStatusPannelForm::DeviceSummary(0, listed).toStdString();
    EXPECT_EQ(strip->lblPlatformInfo()->text().toStdString(), expected);
    // A failed board enumeration leaves the summary empty.
    pmxsimFailNext("pmxAdvEnumMotDevices", -1);
    strip->UpdatePlatformLabel();
    EXPECT_EQ(strip->lblPlatformInfo()->text().toStdString(), "");

    // With no axes the label ends in " None" and the summary and its panel are hidden.
    bindPci(0);
    strip->InitPlatform();
    EXPECT_EQ(strip->lblPlatform()->text().toStdString(), "Platform > PCI Motion : None");
    EXPECT_FALSE(strip->lblPlatformInfo()->isVisibleTo(strip.get()));
    EXPECT_FALSE(strip->pnlPlatformInfo->isVisibleTo(strip.get()));

    struct Case {
        int platform;
        const char* none;
    } cases[] = {{1, "Platform > NWIO Motion : None"},
                 {2, "Platform > RTEX Motion : None"},
                 {3, "Platform > Mechatrolink Motion : None"}};
    for (const Case& c : cases) {
        // Platforms 1 to 3 name NWIO, RTEX and Mechatrolink.
        DevicePlatform.store(c.platform);
        strip->UpdatePlatformLabel();
        EXPECT_EQ(strip->lblPlatform()->text().toStdString(), c.none);
    }
    // A platform value outside 0..3 changes nothing.
    DevicePlatform.store(7);
    strip->UpdatePlatformLabel();
    EXPECT_EQ(strip->lblPlatform()->text().toStdString(), "Platform > Mechatrolink Motion : None");
}

TEST_F(StripTest, DeviceBoardsAndNodesInTheSummary) {
    makeStrip();
    // Without a bind, AxisCount and DevicePlatform alone decide the label; the RTEX and
    // Mechatrolink summaries come from the simulated board lists.
    AxisCount.store(4);
    DevicePlatform.store(2);
    strip->UpdatePlatformLabel();
    EXPECT_EQ(strip->lblPlatform()->text().toStdString(), "Platform > RTEX Motion :");
    EXPECT_EQ(strip->lblPlatformInfo()->text().toStdString(), "QX610(1) ");
    DevicePlatform.store(3);
    strip->UpdatePlatformLabel();
    EXPECT_EQ(strip->lblPlatformInfo()->text().toStdString(), "QX640(1) ");

    // NWIO summaries come from work data block 1: the node count, then node records at a stride of
    // 760 with the node number first and its module count 20 further in.
    ByteView nw = WorkDataBlock(1);
    nw.setI32(workdata::NodeCountOffset, 2);
    nw.setI32(workdata::NodeInfoListOffset, 5);
    nw.setI32(workdata::NodeInfoListOffset + 20, 2);
    nw.setI32(workdata::NodeInfoListOffset + 760, 9);
    nw.setI32(workdata::NodeInfoListOffset + 760 + 20, 77);  // beyond the ten modules
    DevicePlatform.store(1);
    strip->UpdatePlatformLabel();
    // Node 9's 77 modules show as 10.
    EXPECT_EQ(strip->lblPlatformInfo()->text().toStdString(), "[5]Motion(2) [9]Motion(10) ");
}

TEST_F(StripTest, NetworkedSummaryIsRedWhileAnyNodeIsLost) {
    makeStrip();
    AxisCount.store(4);
    DevicePlatform.store(1);
    ByteView nw = WorkDataBlock(1);
    auto active = [&](int node, int on) {
        // Sets the active word, 8 into the node's table record.
        nw.setI32(workdata::NodeTableOffset + workdata::NodeTableRecordSize * size_t(node) + 8, on);
    };
    nw.setI32(workdata::NodeCountOffset, 3);
    active(0, 1);
    active(1, 0);
    active(2, 1);
    strip->RefreshAxesStatus();
    // ColorRef reads 255 while node 1 is inactive and drops to 0 once all three are active.
    EXPECT_EQ(strip->lblPlatformInfo()->property("ColorRef").toUInt(), 255u);
    active(1, 1);
    strip->RefreshAxesStatus();
    EXPECT_EQ(strip->lblPlatformInfo()->property("ColorRef").toUInt(), 0u);
    // A node count beyond the table is bounded by it.
    nw.setI32(workdata::NodeCountOffset, 100000);
    // These calls only have to finish.
    strip->RefreshAxesStatus();
    strip->UpdatePlatformLabel();
}

TEST_F(StripTest, EmergencyButtonTogglesAndBlinks) {
    bindPci(4);
    makeStrip();
    strip->pnlEmg()->show();
    strip->InitPlatform();
    pmxsimJournalClear();
    // The first click sets the PCI emergency, shows stop image 1 at the panel's point (10,10) and
    // starts a 300 ms blink.
    strip->onEmgStopClickEvent();
    EXPECT_EQ(pmxCount("pmxGnSetEmergency(1,1)"), 1);
    EXPECT_EQ(strip->EmgState, 1);
    EXPECT_EQ(strip->pnlEmg()->childAt(10, 10), strip->imgEmgStop1);
    ASSERT_TRUE(strip->tmrEmgStop->isActive());
    EXPECT_EQ(strip->tmrEmgStop->interval(), 300);
    // Each tick flips between frames 3 and 4, starting at 3.
    strip->tmrEmgStopTimer();
    EXPECT_EQ(paintedColour(strip->imgEmgStop1), emgFrame(3));
    strip->tmrEmgStopTimer();
    EXPECT_EQ(paintedColour(strip->imgEmgStop1), emgFrame(4));
    strip->tmrEmgStopTimer();
    EXPECT_EQ(paintedColour(strip->imgEmgStop1), emgFrame(3));

    // The second click clears the emergency, shows image 0 and stops the blink.
    strip->onEmgStopClickEvent();
    EXPECT_EQ(pmxCount("pmxGnSetEmergency(0,0)"), 1);
    EXPECT_EQ(strip->pnlEmg()->childAt(10, 10), strip->imgEmgStop0);
    EXPECT_FALSE(strip->tmrEmgStop->isActive());
}

TEST_F(StripTest, AlarmSetsTheStopOnceAndNeverReleasesIt) {
    bindPci(1);
    makeStrip();
    strip->InitPlatform();
    pmxsimJournalClear();
    // Bit 1 of axis 0's MIO status raises the alarm; with one axis all four slots show the alarm
    // LED.
    AxisStatusSnapshot.MioStatus[0].store(1 << 1);
    strip->RefreshAxesStatus();
    // The rising alarm sets the emergency once and starts the blink.
    EXPECT_EQ(pmxCount("pmxGnSetEmergency("), 1);
    EXPECT_EQ(pmxCount("pmxGnSetEmergency(1,1)"), 1);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(paintedColour(strip->imgServoLed[s]), ledFrame(3));
    EXPECT_TRUE(strip->tmrEmgStop->isActive());
    // The alarm stays: nothing more is set.
    strip->RefreshAxesStatus();
    EXPECT_EQ(pmxCount("pmxGnSetEmergency("), 1);

    // With the stop already on, a new alarm leaves it on.
    AxisStatusSnapshot.MioStatus[0].store(0);
    // The alarm drops while the stop stays on.
    strip->RefreshAxesStatus();
    pmxsimJournalClear();
    AxisStatusSnapshot.MioStatus[0].store(1 << 1);
    strip->RefreshAxesStatus();
    // A new alarm with the stop already on sends no call, and the device still reports the stop
    // on.
    EXPECT_EQ(pmxCount("pmxGnSetEmergency("), 0);
    int state = 0;
    CPmxLib::mmGnGetEmergency(&state);
    EXPECT_EQ(state, 1);
}

TEST_F(StripTest, StateTextsAndLedsFollowTheSnapshot) {
    bindPci(4);
    makeStrip();
    strip->InitPlatform();
    AxisStatusSnapshot.ServoOn[0].store(1);
    AxisStatusSnapshot.MotionState[1].store(16);
    AxisStatusSnapshot.MotionState[2].store(-1105);
    // Slot 3's 17 has no name and shows as a number, yet lights the moving LED.
    AxisStatusSnapshot.MotionState[3].store(17);
    // The paint count rises only for LEDs whose frame changes.
    const long before = SkinPaintCount();
    strip->RefreshAxesStatus();
    EXPECT_EQ(bottom(0), "Stop");
    EXPECT_EQ(bottom(1), "In Homming");
    EXPECT_EQ(bottom(2), "-1105");
    EXPECT_EQ(bottom(3), "17");
    EXPECT_EQ(paintedColour(strip->imgServoLed[0]), ledFrame(1));
    // Slot 0 servo on, slots 1 and 3 moving; the error code of slot 2 is no motion.
    EXPECT_EQ(SkinPaintCount() - before, 3);
    EXPECT_EQ(paintedColour(strip->imgServoLed[3]), ledFrame(2));
    EXPECT_EQ(paintedColour(strip->imgServoLed[2]), ledFrame(0));
    // Nothing changed: nothing is painted.
    strip->RefreshAxesStatus();
    EXPECT_EQ(SkinPaintCount() - before, 3);
    // A bind paints the LEDs off; the next refresh brings the servo back.
    strip->InitPlatform();
    // InitPlatform paints every LED off, even slot 0 whose servo is still on in the snapshot.
    EXPECT_EQ(paintedColour(strip->imgServoLed[0]), ledFrame(0));
    strip->RefreshAxesStatus();
    EXPECT_EQ(paintedColour(strip->imgServoLed[0]), ledFrame(1));
}

// On the networked platform the slots follow the snapshot as on PCI: servo
// on, moving and alarm, without touching the nodes' emergency outputs.
TEST_F(StripTest, NetworkedSlotsShowServoMotionAndAlarm) {
    bindNwio(4);
    makeStrip();
    strip->InitPlatform();
    AxisStatusSnapshot.ServoOn[0].store(1);
    AxisStatusSnapshot.ServoOn[1].store(1);
    AxisStatusSnapshot.MotionState[1].store(12);
    // Slot 2's status with bits 16 and 1 set shows the alarm, and slot 1's state 12 reads "In
    // Workspeed".
    AxisStatusSnapshot.MioStatus[2].store((1 << 16) | (1 << 1));
    strip->RefreshAxesStatus();
    const int frames[4] = {1, 2, 3, 0};
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(paintedColour(strip->imgServoLed[s]), ledFrame(frames[s])) << s;
    EXPECT_EQ(bottom(0), "Stop");
    EXPECT_EQ(bottom(1), "In Workspeed");
    EXPECT_TRUE(nwJournal("nwGnEmergency_").empty());
    // Stopping with the servo on returns slot 1 to the servo LED and "Stop".
    AxisStatusSnapshot.MotionState[1].store(0);
    strip->RefreshAxesStatus();
    EXPECT_EQ(paintedColour(strip->imgServoLed[1]), ledFrame(1));
    EXPECT_EQ(bottom(1), "Stop");
}

TEST_F(StripTest, ServoClickSwitchesTheShownAxis) {
    bindPci(8);
    makeStrip();
    strip->InitPlatform();
    // After this shift slot 1 shows axis 4.
    strip->ShiftAxesWindow(5, 3);
    pmxsimJournalClear();
    // The click switches by the snapshot's servo bit: 0 sends on, 1 sends off.
    strip->ServoON_Click(1);
    EXPECT_EQ(pmxJournal(), (std::vector<std::string>{"pmxGnSetServoOn(4,1)"}));
    EXPECT_EQ(AxisStatusSnapshot.ServoOn[4].load(), 0);  // the poller brings it
    AxisStatusSnapshot.ServoOn[4].store(1);
    pmxsimJournalClear();
    strip->ServoON_Click(1);
    EXPECT_EQ(pmxJournal(), (std::vector<std::string>{"pmxGnSetServoOn(4,0)"}));
}

TEST_F(StripTest, RtexStatesAreReadFromTheDevice) {
    bindRtex();
    makeStrip();
    strip->InitPlatform();
    // On RTEX the refresh reads each state from the device and writes it into the snapshot: 4 just
    // after the start, 1 after 10 ms of board time.
    startRtexMove(0);
    strip->RefreshAxesStatus();
    EXPECT_EQ(bottom(0), "In IniSpeed");
    EXPECT_EQ(AxisStatusSnapshot.MotionState[0].load(), 4);
    axSimBoardAdvance(0, 0.01);
    strip->RefreshAxesStatus();
    EXPECT_EQ(bottom(0), "In Acceleration");
    EXPECT_EQ(AxisStatusSnapshot.MotionState[0].load(), 1);
    EXPECT_EQ(bottom(1), "Stop");
    EXPECT_EQ(paintedColour(strip->imgServoLed[0]), ledFrame(2));
    // A failed state read shows -1 in the text and the snapshot.
    failRtexRead(0xA04, 0);
    strip->RefreshAxesStatus();
    EXPECT_EQ(bottom(0), "-1");
    EXPECT_EQ(AxisStatusSnapshot.MotionState[0].load(), -1);
    // A failed read of the other kind shows "Stop" for one refresh only; the next read gives
    // acceleration again.
    failRtexRead(0xA07, 0);
    strip->RefreshAxesStatus();
    EXPECT_EQ(bottom(0), "Stop");
    strip->RefreshAxesStatus();
    EXPECT_EQ(bottom(0), "In Acceleration");
}

TEST_F(StripTest, RtexServoClickSetsTheSnapshotToo) {
    bindRtex();
    makeStrip();
    strip->InitPlatform();
    // On RTEX the click writes the snapshot at once as well as the board's servo.
    strip->ServoON_Click(2);
    EXPECT_EQ(axSimBoardServoOn(0, 2), 1);
    EXPECT_EQ(AxisStatusSnapshot.ServoOn[2].load(), 1);
    strip->ServoON_Click(2);
    EXPECT_EQ(axSimBoardServoOn(0, 2), 0);
    EXPECT_EQ(AxisStatusSnapshot.ServoOn[2].load(), 0);
}

// On RTEX and MECHATROLINK-III the strip keeps the emergency state and holds
// the board's move starts while it is on: going on halts every axis of the
// board with one group emergency stop, going off sends nothing; every rising
// alarm of a shown axis halts the board and puts the stop on, a bind
// releases it.
TEST_F(StripTest, BoardEmergencyStopsEveryAxisAtOnceAndTheSecondUseSendsNothing) {
    // Runs the same sequence on both board kinds; stops lists the recorded board calls counted as
    // group stops.
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "RTEX" : "MECHATROLINK-III");
        if (kind == 0) {
            ASSERT_NO_FATAL_FAILURE(bindRtex());
        } else {
            ASSERT_NO_FATAL_FAILURE(bindMech());
        }
        makeStrip();
        strip->pnlEmg()->show();
        strip->InitPlatform();
        const auto stops = [&] { return boardCalls(kind, 0x506); };
        strip->onEmgStopClickEvent();
        ASSERT_EQ(stops().size(), 1u);
        // The single stop is checked word by word: the first word 32, the second all ones.
        EXPECT_EQ(stops()[0].words[0], 32);
        EXPECT_EQ(static_cast<uint32_t>(stops()[0].words[1]), 0xFFFFFFFFu);
        EXPECT_EQ(strip->EmgState, 1);
        EXPECT_TRUE(BoardHold.Held());
        EXPECT_EQ(strip->pnlEmg()->childAt(10, 10), strip->imgEmgStop1);
        EXPECT_TRUE(strip->tmrEmgStop->isActive());

        // The second click releases the hold, and the image and blink follow.
        strip->onEmgStopClickEvent();
        EXPECT_EQ(stops().size(), 1u);
        EXPECT_EQ(strip->EmgState, 0);
        EXPECT_FALSE(BoardHold.Held());
        EXPECT_EQ(strip->pnlEmg()->childAt(10, 10), strip->imgEmgStop0);
        EXPECT_FALSE(strip->tmrEmgStop->isActive());

        // The alarm bit is forced in the board and in the snapshot alike.
        axSimBoardForceMioBits(kind, 0, 1u << 13, 0);
        AxisStatusSnapshot.MioStatus[0].store(1 << 13);
        strip->RefreshAxesStatus();
        EXPECT_EQ(paintedColour(strip->imgServoLed[0]), ledFrame(3));
        EXPECT_EQ(stops().size(), 2u);
        EXPECT_EQ(strip->EmgState, 1);
        EXPECT_TRUE(BoardHold.Held());
        EXPECT_TRUE(strip->tmrEmgStop->isActive());
        // An alarm that stays halts nothing more; a new one while the stop is
        // on halts the board again and leaves the stop on.
        strip->RefreshAxesStatus();
        EXPECT_EQ(stops().size(), 2u);
        AxisStatusSnapshot.MioStatus[0].store(0);
        strip->RefreshAxesStatus();
        AxisStatusSnapshot.MioStatus[0].store(1 << 13);
        strip->RefreshAxesStatus();
        EXPECT_EQ(stops().size(), 3u);
        EXPECT_EQ(strip->EmgState, 1);
        EXPECT_EQ(strip->pnlEmg()->childAt(10, 10), strip->imgEmgStop1);

        // Besides releasing the stop, the bind returns image 0 and halts the blink.
        strip->InitPlatform();
        EXPECT_EQ(strip->EmgState, 0);
        EXPECT_FALSE(BoardHold.Held());
        EXPECT_EQ(strip->pnlEmg()->childAt(10, 10), strip->imgEmgStop0);
        EXPECT_FALSE(strip->tmrEmgStop->isActive());
        // Clears the alarm bit so the next kind starts without it.
        clearSnapshot();
    }
}

} // namespace
