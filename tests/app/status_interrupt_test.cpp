// The interrupt monitor on the simulated PCI SDK and its interrupt thread.
#include "InterruptMonitorForm.h"
#include "StatusFixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTreeWidget>

namespace {
using namespace statustest;

// Each test starts with four simulated PCI axes bound and a new monitor form with no parent.
// TearDown undoes SetUp in reverse order: the form is destroyed first, then the base fixture tears
// down.
class InterruptTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        bindPci(4);
        form = std::make_unique<TInterruptMonitorForm>(nullptr);
    }
    void TearDown() override {
        form.reset();
        StatusTest::TearDown();
    }
    QTreeWidget* log() const { return form->lstvInt_InterruptMonitoring; }
    // Monitors axes 0 and 2 with every event enabled.
    void monitorAxes0And2() {
        form->show();
        form->chkInt_AxesSelectAll->setChecked(true);
        form->onInterruptBtnClickEvent(1);  // every box: every axis's mask
        form->chkInt_AxesSelectAll->setChecked(false);
        // Unchecking select-all makes the selection come from the check states, here axes 0 and 2.
        // The mask setup must run before monitoring is switched on, because the monitoring box
        // stays disabled until a mask has been set up (see ShowListsAxesAndReadsTheirMasks and
        // SettingTheMaskWritesCheckedAxesAndColumns).
        form->lstvInt_SelectAxes->topLevelItem(0)->setCheckState(0, Qt::Checked);
        form->lstvInt_SelectAxes->topLevelItem(2)->setCheckState(0, Qt::Checked);
        form->btnInt_InterruptMaskSetupClick();
        form->chkInt_MonitoringEnable->setChecked(true);
    }
    // Waits (bounded) until the log holds that many rows.
    bool rows(int n) {
        // Rows arrive asynchronously, so this polls up to 400 times with 2 ms waits, about 0.8 s
        // plus event processing. It needs exactly n rows, so an overshoot also fails.
        for (int i = 0; i < 400 && log()->topLevelItemCount() < n; ++i)
            QTest::qWait(2);
        return log()->topLevelItemCount() == n;
    }
    std::string cell(int row, int col) const { return log()->topLevelItem(row)->text(col).toStdString(); }
    std::unique_ptr<TInterruptMonitorForm> form;
};

// Showing the form adds one list item per bound axis, each labelled with a leading space. It reads
// every axis's mask once, selects the first axis and keeps monitoring disabled. Box 0 mirrors bit
// 0 of axis 0's mask.
TEST_F(InterruptTest, ShowListsAxesAndReadsTheirMasks) {
    form->show();
    ASSERT_EQ(form->lstvInt_SelectAxes->topLevelItemCount(), 4);
    EXPECT_EQ(form->lstvInt_SelectAxes->topLevelItem(3)->text(1).toStdString(), " Axis 3");
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(pmxCount(("pmxIntGetMask(" + std::to_string(a) + ",ptr)").c_str()), 1);
    EXPECT_EQ(form->lstvInt_SelectAxes->currentItem(), form->lstvInt_SelectAxes->topLevelItem(0));
    EXPECT_FALSE(form->chkInt_MonitoringEnable->isEnabled());
    EXPECT_EQ(form->chkInt_Mask[0]->isChecked(), (AxisInterruptMask[0] & 1) != 0);
}

// With select-all on, a box change writes to every axis: checking box 0 turns each zeroed mask
// into 1. With select-all off, only the current axis changes. Clear (button 0) therefore unchecks
// every box and zeroes axis 1, while axes 0 and 3 keep 1.
TEST_F(InterruptTest, MaskBoxesChangeOneOrEveryAxis) {
    form->show();
    for (int a = 0; a < 4; ++a)
        AxisInterruptMask[a] = 0;
    form->ShowAxisMask();
    form->chkInt_AxesSelectAll->setChecked(true);
    form->chkInt_Mask[0]->setChecked(true);  // "Normal Stop"
    for (int a = 0; a < 4; ++a)
        EXPECT_EQ(AxisInterruptMask[a], 1) << a;
    form->chkInt_AxesSelectAll->setChecked(false);
    form->lstvInt_SelectAxes->setCurrentItem(form->lstvInt_SelectAxes->topLevelItem(1));
    form->chkInt_Mask[14]->setChecked(true);  // bit 18
    form->onInterruptBtnClickEvent(0);        // Clear
    for (QCheckBox* box : form->chkInt_Mask)
        EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(AxisInterruptMask[1], 0);
    EXPECT_EQ(AxisInterruptMask[0], 1);
    EXPECT_EQ(AxisInterruptMask[3], 1);
}

TEST_F(InterruptTest, SettingTheMaskWritesCheckedAxesAndColumns) {
    form->show();
    for (int a = 0; a < 4; ++a)
        AxisInterruptMask[a] = 0x11 << a;
    form->lstvInt_SelectAxes->topLevelItem(0)->setCheckState(0, Qt::Checked);
    form->lstvInt_SelectAxes->topLevelItem(2)->setCheckState(0, Qt::Checked);
    pmxsimJournalClear();
    form->btnInt_InterruptMaskSetupClick();
    // Setup writes all four axes in order and sends 0 for the unchecked ones. It then rebuilds the
    // log with a time column plus one column per checked axis.
    EXPECT_EQ(pmxJournal(), (std::vector<std::string>{"pmxIntSetMask(0,17)", "pmxIntSetMask(1,0)",
                                                      "pmxIntSetMask(2,68)", "pmxIntSetMask(3,0)"}));
    ASSERT_EQ(log()->columnCount(), 3);
    EXPECT_EQ(log()->headerItem()->text(1).toStdString(), "Axis 0");
    EXPECT_EQ(log()->headerItem()->text(2).toStdString(), "Axis 2");
    EXPECT_EQ(log()->columnWidth(2), 150);
    EXPECT_TRUE(form->chkInt_MonitoringEnable->isEnabled());
}

TEST_F(InterruptTest, InterruptsAreLoggedInTableOrder) {
    monitorAxes0And2();
    EXPECT_FALSE(form->grpInt_SetMask->isEnabled());
    // Bits 0 and 1 on axis 0, with no error, give two rows. "Succesive start" comes before "Normal
    // Stop", so the order does not follow the bit numbers. Only the first row of an event carries
    // the 12-character time (':' at index 2, '.' at index 8), and axis 2's column shows "-".
    ASSERT_EQ(pmxsimRaiseInterrupt(0, 0b11, 0), 0);
    ASSERT_TRUE(rows(2));
    const std::string stamp = cell(0, 0);
    ASSERT_EQ(stamp.size(), 12u);
    EXPECT_EQ(stamp[2], ':');
    EXPECT_EQ(stamp[8], '.');
    EXPECT_EQ(cell(0, 1), "Succesive start");
    EXPECT_EQ(cell(0, 2), "-");
    EXPECT_EQ(cell(1, 0), "");
    EXPECT_EQ(cell(1, 1), "Normal Stop");
    EXPECT_EQ(cell(1, 2), "-");
    // An error status: its text is the axis's first line.
    ASSERT_EQ(pmxsimRaiseInterrupt(0, 1, -1700), 0);
    ASSERT_TRUE(rows(4));
    EXPECT_EQ(cell(2, 1), "Servo alarm");
    EXPECT_EQ(cell(3, 1), "Normal Stop");
}

TEST_F(InterruptTest, FifteenLinesAndAtMostThreeHundredRows) {
    monitorAxes0And2();
    // All 19 low bits set on axis 2 yield 15 rows for one event, and the unaffected axis 0 column
    // shows "-".
    ASSERT_EQ(pmxsimRaiseInterrupt(2, 0x7FFFF, 0), 0);
    ASSERT_TRUE(rows(15));
    EXPECT_EQ(cell(14, 2), "-DR input changes");
    EXPECT_EQ(cell(5, 2), "Normal Stop");
    EXPECT_EQ(cell(3, 1), "-");
    // Each further event adds 15 rows, so 19 more events reach 300.
    for (int n = 30; n <= 300; n += 15) {
        ASSERT_EQ(pmxsimRaiseInterrupt(2, 0x7FFFF, 0), 0);
        ASSERT_TRUE(rows(n));
    }
    // Marking the oldest row shows whether it is dropped. After three more rows the count must
    // stay at 300, so the wait watches row 297 rather than the count.
    log()->topLevelItem(0)->setText(1, QStringLiteral("oldest"));
    ASSERT_EQ(pmxsimRaiseInterrupt(0, 0b10011, 0), 0);  // three rows
    for (int i = 0; i < 400 && cell(297, 1) != "Succesive start"; ++i)
        QTest::qWait(2);
    EXPECT_EQ(log()->topLevelItemCount(), 300);
    EXPECT_NE(cell(0, 1), "oldest");
    EXPECT_EQ(cell(297, 1), "Succesive start");
    EXPECT_EQ(cell(298, 1), "Start of acceleration");
    EXPECT_EQ(cell(299, 1), "Normal Stop");
}

TEST_F(InterruptTest, SwitchingOffOrClosingAddsNothingAfterwards) {
    monitorAxes0And2();
    ASSERT_EQ(pmxsimRaiseInterrupt(0, 1, 0), 0);
    form->chkInt_MonitoringEnable->setChecked(false);  // returns once no handler runs
    EXPECT_EQ(form->CallbackBusy.load(), 0);
    EXPECT_TRUE(form->grpInt_SetMask->isEnabled());
    // After switching off, neither an interrupt already raised nor a new one adds rows, and the
    // mask group is usable again.
    const int before = log()->topLevelItemCount();
    QTest::qWait(20);
    EXPECT_EQ(log()->topLevelItemCount(), before);
    ASSERT_EQ(pmxsimRaiseInterrupt(0, 1, 0), 0);
    QTest::qWait(20);
    EXPECT_EQ(log()->topLevelItemCount(), before);

    form->chkInt_MonitoringEnable->setChecked(true);
    ASSERT_EQ(pmxsimRaiseInterrupt(2, 1, 0), 0);
    // Closing the form unchecks monitoring, so an interrupt raised just before the close adds no
    // rows afterwards.
    form->close();
    EXPECT_FALSE(form->chkInt_MonitoringEnable->isChecked());
    const int closed = log()->topLevelItemCount();
    QTest::qWait(20);
    EXPECT_EQ(log()->topLevelItemCount(), closed);
}

TEST_F(InterruptTest, ViewsOfTheWindow) {
    // View item 1 sets height 360 and hides the status group, and 3 collapses the form to height
    // 25. Item 2 makes the window sizable at 658x689 without the mask group. Item 0 returns to a
    // fixed size at height 689.
    form->show();
    form->mnView_InterruptMonitorClick(1);
    EXPECT_EQ(form->height(), 360);
    EXPECT_FALSE(form->grpInt_Statues->isVisibleTo(form.get()));
    form->mnView_InterruptMonitorClick(3);
    EXPECT_EQ(form->height(), 25);
    form->mnView_InterruptMonitorClick(2);
    EXPECT_TRUE(form->SizableView);
    EXPECT_EQ(form->size(), QSize(658, 689));
    EXPECT_FALSE(form->grpInt_SetMask->isVisibleTo(form.get()));
    form->mnView_InterruptMonitorClick(0);
    EXPECT_FALSE(form->SizableView);
    EXPECT_EQ(form->height(), 689);
}

} // namespace
