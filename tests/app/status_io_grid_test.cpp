// The motion I/O monitor and the all-axes position grid on the simulated
// devices.
#include "MotStatusMotionIO.h"
#include "MotStatusWholePosVel.h"
#include "MotionStatusForm.h"
#include "StatusFixture.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>

#include <climits>

namespace {
using namespace statustest;

// Frame sizes of the LED bitmaps: general I/O LEDs use 58x35 frames, digital input and output LEDs
// 58x22.
constexpr QSize IoSize{58, 35};
constexpr QSize MdioSize{58, 22};
// Each helper fixes the bitmap resource, frame size and count argument for one LED kind, so a test
// compares a painted colour with frame k of that bitmap.
QRgb ioFrame(int k) { return frameColour("BMP_IO_LED", IoSize, 4, k); }
QRgb diFrame(int k) { return frameColour("BMP_DI_LED", MdioSize, 3, k); }
QRgb doFrame(int k) { return frameColour("BMP_DO_LED", MdioSize, 3, k); }

// Writes the device id as a 32-bit value into the PCI axis records of board 0, for axes first
// through first + count - 1. This decides which board kind the I/O monitor assumes for each axis.
void setBoardOfAxes(int first, int count, int id) {
    ByteView pci = WorkDataBlock(0);
    for (int a = first; a < first + count; ++a)
        pci.setI32(workdata::axisRecordOffset(0, a) + workdata::axisrec::DeviceId, id);
}

// make() builds the monitor only after the test has bound a platform. mdi() and mdo() collect the
// texts of the input and output labels in slot order, three channels per slot.
class IoTest : public StatusTest {
protected:
    void make() { io = std::make_unique<TMotStatus_MotionIO>(nullptr); }
    std::vector<std::string> mdi() const {
        std::vector<std::string> v;
        for (auto* l : io->MdiLabels)
            v.push_back(l->text().toStdString());
        return v;
    }
    std::vector<std::string> mdo() const {
        std::vector<std::string> v;
        for (auto* l : io->MdoLabels)
            v.push_back(l->text().toStdString());
        return v;
    }
    std::unique_ptr<TMotStatus_MotionIO> io;
};

// With eight axes of one board id and the window set to axes 4..7, only even axes get digital
// channels, numbered 3 × (axis / 2). Axis 4 gets 6..8, axis 6 gets 9..11, and odd axes show "-"
// with their outputs disabled. MdoChannel[7] is slot 2's second output, channel 10.
TEST_F(IoTest, PciWindowGivesEvenAxesTheirChannels) {
    bindPci(8);
    setBoardOfAxes(0, 8, 0xB240);
    make();
    io->InitAxes();
    io->SetAxesWindow(true, 4, 7);
    EXPECT_EQ(mdi(), (std::vector<std::string>{"MDI 6", "MDI 7", "MDI 8", "-", "-", "-", "MDI 9", "MDI 10",
                                               "MDI 11", "-", "-", "-"}));
    EXPECT_EQ(mdo()[0], "MDO 6");
    EXPECT_EQ(mdo()[8], "MDO 11");
    EXPECT_EQ(io->MdoChannel[7], 10);
    EXPECT_FALSE(io->MdoLabels[3]->isEnabled());
    EXPECT_EQ(io->lblAxis[2]->text().toStdString(), "Axis 6");
    // A QX260 axis has no digital I/O of its own, even when even.
    setBoardOfAxes(4, 4, 0xB260);
    io->SetAxesWindow(true, 4, 7);
    // After the board id changes, every slot shows "-". Its input and output images paint frame 2
    // and its outputs stay disabled.
    for (int k : {0, 1, 2, 6, 7, 8}) {
        EXPECT_EQ(mdi()[k], "-") << k;
        EXPECT_EQ(paintedColour(io->MdiImages[k]), diFrame(2)) << k;
        EXPECT_EQ(paintedColour(io->MdoImages[k]), doFrame(2)) << k;
        EXPECT_FALSE(io->MdoLabels[k]->isEnabled());
    }
}

// With one axis, all four slots show axis 0, so slot s, channel m shows "MDI m" and drives output
// channel m.
TEST_F(IoTest, PciChannelsWithFewAndManyAxes) {
    bindPci(1);
    make();
    io->InitAxes();
    for (int s = 0; s < 4; ++s)
        for (int m = 0; m < 3; ++m) {
            EXPECT_EQ(mdi()[3 * s + m], "MDI " + std::to_string(m));
            EXPECT_EQ(io->MdoChannel[3 * s + m], m);
        }
    pmxsimJournalClear();
    io->MdoLabels[4]->setEnabled(true);
    // A click reads the current output and writes its inverse: the first click writes 1, the
    // second writes 0.
    io->MotionDOClickEvent(4);  // second output of slot 1
    EXPECT_EQ(pmxJournal(), (std::vector<std::string>{"pmxDoGetOne(1,ptr)", "pmxDoPutOne(1,1)"}));
    pmxsimJournalClear();
    io->MotionDOClickEvent(4);
    EXPECT_EQ(pmxJournal(), (std::vector<std::string>{"pmxDoGetOne(1,ptr)", "pmxDoPutOne(1,0)"}));

    // With two axes, slots 2 and 3 have no axis. Their labels show "-" and are disabled, and
    // clicks or alarm resets there reach no library call.
    bindPci(2);
    io->InitAxes();
    for (int k = 6; k < 12; ++k) {
        EXPECT_EQ(mdi()[k], "-");
        EXPECT_FALSE(io->MdiLabels[k]->isEnabled());
    }
    // An empty slot's output and alarm reset reach nothing.
    pmxsimJournalClear();
    io->MotionDOClickEvent(7);
    io->lblAMLRMouseDown(2);
    io->lblAMLRMouseUp(2);
    EXPECT_EQ(pmxsimJournalCount(), 0);

    // At 64 axes the window 60..63 maps axis 60 to channels 90..92 and axis 62 to 93..95.
    // MdiChannel[8] is therefore 95.
    bindPci(64);
    io->InitAxes();
    io->SetAxesWindow(true, 60, 63);
    EXPECT_EQ(io->MdiChannel[0], 90);
    EXPECT_EQ(io->MdiChannel[2], 92);
    EXPECT_EQ(io->MdiChannel[8], 95);
    // Input 94 is slot 2's second input (image 7), and output 91 is slot 0's second output (image
    // 1). Input 93 stays off, so image 6 paints frame 0.
    ASSERT_EQ(pmxsimForceInput(94, 1), 0);
    ASSERT_EQ(CPmxLib::mmDoPutOne(91, 1), 0);
    pmxsimJournalClear();
    io->RefreshStatus();
    // The refresh reads three inputs per even axis in one pmxDiGetMulti call starting at that
    // axis's first channel.
    EXPECT_EQ(pmxCount("pmxDiGetMulti(90,3,ptr)"), 1);
    EXPECT_EQ(pmxCount("pmxDiGetMulti(93,3,ptr)"), 1);
    EXPECT_EQ(paintedColour(io->MdiImages[7]), diFrame(1));
    EXPECT_EQ(paintedColour(io->MdoImages[1]), doFrame(1));
    EXPECT_EQ(paintedColour(io->MdiImages[6]), diFrame(0));
    // A lit input label gets ColorRef 0xFEFEFE and an unlit one 0xC2C2C2.
    EXPECT_EQ(io->MdiLabels[7]->property("ColorRef").toUInt(), 0xFEFEFEu);
    EXPECT_EQ(io->MdiLabels[6]->property("ColorRef").toUInt(), 0xC2C2C2u);
}

// The monitor remembers the last status word per axis and repaints only on a change. The first
// refresh, with the word still 0, paints nothing, and repeating a refresh with an unchanged word
// paints nothing either.
TEST_F(IoTest, LedFramesByPlatform) {
    bindPci(4);
    make();
    io->InitAxes();
    using L = TMotStatus_MotionIO;
    const long before = SkinPaintCount();
    io->RefreshStatus();  // the words start at 0: nothing to paint
    EXPECT_EQ(SkinPaintCount(), before);
    AxisStatusSnapshot.MioStatus[0].store((1 << 1) | (1 << 2) | (1 << 3) | (1 << 0) | (1 << 7) | (1 << 17));
    io->RefreshStatus();
    // With the word set, Alm, Elp and Eln paint frame 2, Rdy, Pcs and Stp paint frame 1, and Dir
    // stays at frame 0.
    for (int led : {L::Alm, L::Elp, L::Eln})
        EXPECT_EQ(paintedColour(io->LedImages[led][0]), ioFrame(2)) << led;
    for (int led : {L::Rdy, L::Pcs, L::Stp})
        EXPECT_EQ(paintedColour(io->LedImages[led][0]), ioFrame(1)) << led;
    EXPECT_EQ(paintedColour(io->LedImages[L::Dir][0]), ioFrame(0));
    const long painted = SkinPaintCount();
    io->RefreshStatus();
    EXPECT_EQ(SkinPaintCount(), painted);

    // Networked: ERC and CLR disabled, PCS not driven and disabled.
    bindNwio(4);
    io->InitAxes();
    for (int led : {L::Erc, L::Clr, L::Pcs})
        EXPECT_EQ(paintedColour(io->LedImages[led][1]), ioFrame(3)) << led;
    EXPECT_EQ(paintedColour(io->LedImages[L::Sd][1]), ioFrame(0));
}

// On RTEX, even a word with every bit set leaves the listed LEDs at frame 3 with grey labels. Only
// Alm (frame 2) and Rdy (frame 1) follow the word, and an output click sends nothing to board 0.
TEST_F(IoTest, RtexDrivesOnlyItsOwnLeds) {
    bindRtex();
    make();
    io->InitAxes();
    using L = TMotStatus_MotionIO;
    const int undriven[] = {L::Dir, L::Ez, L::Drn, L::Drp, L::Ltc, L::Sd, L::Sta, L::Stp, L::Erc, L::Clr, L::Pcs};
    AxisStatusSnapshot.MioStatus[0].store(-1);  // every bit set
    io->RefreshStatus();
    for (int led : undriven) {
        EXPECT_EQ(paintedColour(io->LedImages[led][0]), ioFrame(3)) << led;
        EXPECT_EQ(io->LedLabels[led][0]->property("ColorRef").toUInt(), 0xC2C2C2u);
    }
    EXPECT_EQ(paintedColour(io->LedImages[L::Alm][0]), ioFrame(2));
    EXPECT_EQ(paintedColour(io->LedImages[L::Rdy][0]), ioFrame(1));
    axSimBoardJournalClear(0);
    io->MdoLabels[0]->setEnabled(true);
    io->MotionDOClickEvent(0);
    EXPECT_EQ(axSimBoardJournalCount(0), 0);
}

// Pressing ALMR on slot 1 paints frame 1 and sends one 0x204 board call with words 5 and 1.
// Releasing it paints frame 0 and sends a second call whose word 1 is 0, so the reset lasts only
// while the button is held.
TEST_F(IoTest, MechatrolinkAlarmResetIsHeldWhilePressed) {
    bindMech();
    make();
    io->InitAxes();
    io->SetAxesWindow(true, 4, 7);
    axSimBoardForceMioBits(1, 5, 1u << 13, 0);
    axSimBoardJournalClear(1);
    io->lblAMLRMouseDown(1);
    EXPECT_EQ(paintedColour(io->LedImages[TMotStatus_MotionIO::Almr][1]), ioFrame(1));
    auto resets = boardCalls(1, 0x204);
    ASSERT_EQ(resets.size(), 1u);
    EXPECT_EQ(resets[0].words[0], 5);
    EXPECT_EQ(resets[0].words[1], 1);
    io->lblAMLRMouseUp(1);
    EXPECT_EQ(paintedColour(io->LedImages[TMotStatus_MotionIO::Almr][1]), ioFrame(0));
    resets = boardCalls(1, 0x204);
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[1].words[1], 0);
    // A slot without an axis sends nothing.
    AxisCount.store(2);
    io->InitAxes();
    axSimBoardJournalClear(1);
    io->lblAMLRMouseDown(3);
    io->lblAMLRMouseUp(3);
    EXPECT_EQ(axSimBoardJournalCount(1), 0);
}

// On the networked platform every axis has its own three channels, so the window 4..7 covers
// channels 12..23. The refresh reads all twelve inputs and all twelve outputs with one call each.
TEST_F(IoTest, NetworkedChannelsAndToggle) {
    bindNwio(8);
    make();
    io->InitAxes();
    io->SetAxesWindow(true, 4, 7);
    EXPECT_EQ(mdi().front(), "MDI 12");
    EXPECT_EQ(mdi().back(), "MDI 23");
    EXPECT_EQ(mdo().back(), "MDO 23");
    nwdoubleReset();
    io->RefreshStatus();
    EXPECT_EQ(nwJournal("nwmDiMulti_Get"), (std::vector<std::string>{"nwmDiMulti_Get(12,12,ptr)"}));
    EXPECT_EQ(nwJournal("nwmDoMulti_Get"), (std::vector<std::string>{"nwmDoMulti_Get(12,12,ptr)"}));
    // 7 from the stand-in: channels 12..14 on.
    EXPECT_EQ(paintedColour(io->MdiImages[2]), diFrame(1));
    EXPECT_EQ(paintedColour(io->MdiImages[3]), diFrame(0));
    // A failed read keeps the word shown.
    nwdoubleSetResult("nwmDiMulti_Get", -20003);
    io->RefreshStatus();
    EXPECT_EQ(paintedColour(io->MdiImages[2]), diFrame(1));

    // Output slot 5 is channel 12 + 5 = 17. The click reads that single channel and writes the
    // inverse of its bit 0.
    nwdoubleReset();
    io->MotionDOClickEvent(5);
    EXPECT_EQ(nwJournal("nwmDoMulti"), (std::vector<std::string>{"nwmDoMulti_Get(17,1,ptr)", "nwmDoMulti_Put(17,1,0)"}));
    nwdoubleReset();
    // LLONG_MIN has bit 0 clear, so the toggle writes 1.
    nwdoubleSetOutput("nwmDoMulti_Get", LLONG_MIN, 0, 0);
    io->MotionDOClickEvent(5);
    EXPECT_EQ(nwJournal("nwmDoMulti_Put"), (std::vector<std::string>{"nwmDoMulti_Put(17,1,1)"}));
}

// InitAxes clears the remembered word to 0 and repaints the LEDs as off. The next refresh
// therefore sees a change and lights Rdy again.
TEST_F(IoTest, BindPaintsTheLedsOffAgain) {
    bindPci(4);
    make();
    io->InitAxes();
    AxisStatusSnapshot.MioStatus[0].store(1 << 0);
    io->RefreshStatus();
    ASSERT_EQ(paintedColour(io->LedImages[TMotStatus_MotionIO::Rdy][0]), ioFrame(1));
    io->InitAxes();
    EXPECT_EQ(io->LastMioStatus[0], 0);
    EXPECT_EQ(paintedColour(io->LedImages[TMotStatus_MotionIO::Rdy][0]), ioFrame(0));
    io->RefreshStatus();
    EXPECT_EQ(paintedColour(io->LedImages[TMotStatus_MotionIO::Rdy][0]), ioFrame(1));
    // Without axes everything but ALMR is disabled.
    bindPci(0);
    io->InitAxes();
    EXPECT_EQ(paintedColour(io->LedImages[TMotStatus_MotionIO::Rdy][3]), ioFrame(3));
    EXPECT_EQ(paintedColour(io->LedImages[TMotStatus_MotionIO::Almr][3]), ioFrame(0));
    EXPECT_EQ(io->ShownAxes, (std::array<int, 4>{-1, -1, -1, -1}));
}

class GridTest : public StatusTest {
protected:
    // The grid is shown as soon as it is created, so its size, row heights and scroll position are
    // real when a test reads them.
    void make() {
        grid = std::make_unique<TMotStatusWholePosVelForm>(nullptr);
        grid->show();
    }
    std::string cell(int row, int col) const { return grid->model_->cell(row, col).toStdString(); }
    std::unique_ptr<TMotStatusWholePosVelForm> grid;
};

// The row count follows the axis count: 20 axes give 21 rows, 8 give 9. The reset menu holds two
// fixed actions ("All Axes" and a separator) plus one action per axis. The table width also
// depends on the bind, 498 at 20 axes and 480 at 8.
TEST_F(GridTest, RowsWidthAndMenuFollowTheBind) {
    bindPci(20);
    make();
    EXPECT_EQ(grid->RowCount(), 21);
    EXPECT_EQ(grid->sgPosVelMonitoring->width(), 498);
    EXPECT_EQ(grid->sgPosVelMonitoring->rowHeight(3), 21);
    EXPECT_EQ(grid->sgPosVelMonitoring->horizontalHeader()->height(), 20);
    EXPECT_EQ(grid->sgPosVelMonitoring->columnWidth(0), 60);
    EXPECT_EQ(grid->sgPosVelMonitoring->columnWidth(4), 104);
    EXPECT_EQ(grid->pmResetPos->actions().size(), 2 + 20);
    bindPci(8);
    grid->InitAxes();
    EXPECT_EQ(grid->RowCount(), 9);
    EXPECT_EQ(grid->sgPosVelMonitoring->width(), 480);
    std::vector<std::string> items;
    for (QAction* a : grid->pmResetPos->actions())
        if (!a->isSeparator())
            items.push_back(a->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"All Axes", "Axis 0", "Axis 1", "Axis 2", "Axis 3", "Axis 4",
                                               "Axis 5", "Axis 6", "Axis 7"}));
    EXPECT_EQ(grid->windowTitle().toStdString(), "");
    EXPECT_EQ(grid->Label1->text().toStdString(), "Position/Velocity  & Latch Count");
}

TEST_F(GridTest, OneAxisFillsTheLatchTable) {
    bindPci(1);
    make();
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(cell(0, 0), "Axis 0");
    EXPECT_EQ(cell(3, 1), "0.00");
    EXPECT_EQ(grid->ShownAxes, (std::array<int, 4>{0, 0, 0, 0}));
    AxisStatusSnapshot.Latch[2][0].store(3.14159);
    grid->RefreshStatus();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid->LatchEdits[2][i]->text().toStdString(), "3.14");
    EXPECT_EQ(grid->LatchEdits[0][0]->objectName().toStdString(), "PosCmd0");
    EXPECT_EQ(grid->LatchEdits[2][3]->objectName().toStdString(), "Deviation3");
}

TEST_F(GridTest, CellsAndRowMarkers) {
    bindPci(4);
    make();
    AxisStatusSnapshot.FeedSpeed[1].store(-123.456);
    AxisStatusSnapshot.CmdPos[1].store(7.005);
    grid->RefreshStatus();
    // The speed cell shows the magnitude with two decimals, "123.46" for -123.456, and the refresh
    // leaves the snapshot value unchanged.
    EXPECT_EQ(cell(1, 4), "123.46");
    EXPECT_EQ(AxisStatusSnapshot.FeedSpeed[1].load(), -123.456);
    struct Step {
        int mio, motion, servo;
        uint32_t colour;
    } steps[] = {{1 << 1, 0, 1, 0x0000FF}, {0, 0, 0, 0xFFFFFF}, {1 << 1, 0, 0, 0x0000FF},
                 {0, 12, 1, 0x00FF00}, {0, 0, 1, 0xFF0000}};
    for (const Step& s : steps) {
        AxisStatusSnapshot.MioStatus[2].store(s.mio);
        AxisStatusSnapshot.MotionState[2].store(s.motion);
        AxisStatusSnapshot.ServoOn[2].store(s.servo);
        grid->RefreshStatus();
        EXPECT_EQ(grid->RowColour[2], s.colour);
        EXPECT_EQ(grid->shpSgAxis[2]->property("ColorRef").toUInt(), s.colour);
    }
    // A cell is announced only when its text changes.
    int changes = 0;
    QObject::connect(grid->model_, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    grid->RefreshStatus();
    EXPECT_EQ(changes, 0);
    // 7.0049 and 7.005 both format to "7.00", so no cell changes. 8.0 changes exactly one cell and
    // emits one dataChanged.
    AxisStatusSnapshot.CmdPos[1].store(7.0049);  // same text
    grid->RefreshStatus();
    EXPECT_EQ(changes, 0);
    AxisStatusSnapshot.CmdPos[1].store(8.0);
    grid->RefreshStatus();
    EXPECT_EQ(changes, 1);
}

// Scrolling to row 10 relabels the row panels from axis 10 onward, so panel 13 shows axis 23. Axis
// 10 (servo on) is red, axis 11 (motion state 5) green, and axis 12 white.
TEST_F(GridTest, RowPanelsFollowTheScrolling) {
    bindPci(30);
    make();
    AxisStatusSnapshot.ServoOn[10].store(1);
    AxisStatusSnapshot.MotionState[11].store(5);
    grid->RefreshStatus();
    EXPECT_EQ(grid->lblSgAxis[0]->text().toStdString(), "Axis 0");
    grid->sgPosVelMonitoring->verticalScrollBar()->setValue(10);
    EXPECT_EQ(grid->TopRow(), 10);
    EXPECT_EQ(grid->lblSgAxis[0]->text().toStdString(), "Axis 10");
    EXPECT_EQ(grid->lblSgAxis[13]->text().toStdString(), "Axis 23");
    EXPECT_EQ(grid->shpSgAxis[0]->property("ColorRef").toUInt(), 0xFF0000u);
    EXPECT_EQ(grid->shpSgAxis[1]->property("ColorRef").toUInt(), 0x00FF00u);
    EXPECT_EQ(grid->shpSgAxis[2]->property("ColorRef").toUInt(), 0xFFFFFFu);
}

TEST_F(GridTest, ResetMenuAndLatchWindow) {
    bindPci(8);
    make();
    pmxsimJournalClear();
    // Action 2 + 5 is axis 5. It zeroes two positions, indexes 0 and 1, of that axis. "All Axes"
    // does the same for each of the 8 axes, giving 16 calls.
    grid->pmResetPos->actions()[2 + 5]->trigger();
    EXPECT_EQ(pmxJournal(), (std::vector<std::string>{"pmxStSetPosition(5,0,0)", "pmxStSetPosition(5,1,0)"}));
    pmxsimJournalClear();
    grid->pmResetPos->actions()[0]->trigger();
    EXPECT_EQ(pmxCount("pmxStSetPosition("), 16);
    grid->SetAxesWindow(true, 4, 7);
    EXPECT_EQ(grid->lblAxis[3]->text().toStdString(), "Axis 7");
    AxisStatusSnapshot.Latch[0][7].store(-1.5);
    grid->RefreshStatus();
    EXPECT_EQ(grid->LatchEdits[0][3]->text().toStdString(), "-1.50");
    // Row states survive a bind.
    AxisStatusSnapshot.ServoOn[1].store(1);
    grid->RefreshStatus();
    grid->InitAxes();
    EXPECT_EQ(grid->RowColour[1], 0xFF0000u);
    // Without axes the menu lists no axis.
    bindPci(0);
    grid->InitAxes();
    EXPECT_EQ(grid->pmResetPos->actions().size(), 2);
    pmxsimJournalClear();
    // With no axes, ResetPosClick(99) makes no library call.
    grid->ResetPosClick(99);
    EXPECT_EQ(pmxsimJournalCount(), 0);
}

// On RTEX, bit 13 alone turns row 3 blue, latches show "0.00", and a reset sends at least two
// calls to board 0.
TEST_F(GridTest, OtherPlatformsShowZeroLatches) {
    bindRtex();
    make();
    AxisStatusSnapshot.MioStatus[3].store(1 << 13);
    grid->RefreshStatus();
    EXPECT_EQ(grid->RowColour[3], 0x0000FFu);
    EXPECT_EQ(grid->LatchEdits[1][0]->text().toStdString(), "0.00");
    axSimBoardJournalClear(0);
    grid->ResetPosClick(3);
    EXPECT_GE(axSimBoardJournalCount(0), 2);
}

} // namespace
