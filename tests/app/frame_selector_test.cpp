// The pages' 64-axis selector: layout, masks, clicks by mode, the run check
// and the calls it makes on the pages.
#include "AxesSelForm.h"
#include "FrameFixture.h"

#include <QScrollBar>
#include <QTest>
#include <QTimer>

using axtest::FrameTest;

namespace {

// Each case gets freshly reset frame globals, English texts and a new selector sized 342 by 213.
// At that size the selector's button panel is 316 pixels wide, and the first case asserts this
// before relying on it.
class SelectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        axtest::ResetFrameGlobals();
        LanguageENG = 1;
        sel = std::make_unique<TAxesSelForm>();
        sel->resize(342, 213);  // a 316-pixel button panel
        sel->show();
    }
    // Stores the count in the global AxisCount before building, so that any later range check
    // against AxisCount agrees with the buttons just made.
    void build(int count, int mode) {
        AxisCount.store(count);
        sel->CreateAxisButtons(count, mode);
    }
    int frame(int axis) const { return sel->btnAxis[axis]->Frame; }
    // Clicks go to the label rather than the button image. Each label has the same geometry as its
    // button, so it is the widget that receives the mouse.
    void click(int axis) { QTest::mouseClick(sel->lblAxis[axis], Qt::LeftButton); }
    std::unique_ptr<TAxesSelForm> sel;
};

TEST_F(SelectorTest, TenAxesOnA316PixelPanelMakeFourColumnsAndOneScrollStep) {
    ASSERT_EQ(sel->pnlSelAxesList->width(), 316);
    build(10, TAxesSelForm::ModeMulti);
    EXPECT_EQ(sel->ButtonCount, 10);
    for (int i = 0; i < 10; ++i) {
        // Buttons are 78 by 33 and step 82 across and 35 down, starting at (9, 1), in four
        // columns. For example, axis 5 has column 5 % 4 = 1 and row 5 / 4 = 1, so it sits at (91,
        // 36).
        EXPECT_EQ(sel->btnAxis[i]->geometry(), QRect(9 + 82 * (i % 4), 1 + 35 * (i / 4), 78, 33)) << i;
        EXPECT_EQ(sel->lblAxis[i]->geometry(), sel->btnAxis[i]->geometry());
        EXPECT_EQ(sel->lblAxis[i]->text(), QStringLiteral("Axis %1").arg(i));
        EXPECT_EQ(sel->btnAxis[i]->objectName(), QStringLiteral("btnAxis%1").arg(i));
        EXPECT_EQ(frame(i), 0);
    }
    // Ten axes in four columns need ceil(10 / 4) = 3 rows. The panel is 3 × 35 + 1 = 106 pixels
    // high, which is the 71 + 35 below.
    EXPECT_EQ(sel->Rows, 3);
    EXPECT_EQ(sel->pnlSelAxesList->height(), 71 + 35);
    EXPECT_EQ(sel->ButtonRect, QRect(0, 0, 78, 33));
    EXPECT_TRUE(sel->sbAxesScroll->isEnabled());
    // One scroll step moves the panel by one whole 35-pixel row, so value 1 puts its top at -35.
    EXPECT_EQ(sel->sbAxesScroll->maximum(), 1);
    sel->sbAxesScroll->setValue(1);
    EXPECT_EQ(sel->pnlSelAxesList->y(), -35);
    EXPECT_EQ(sel->CurrentAxis, 0);
    // The run check starts with the buttons and ticks every 55 ms.
    EXPECT_TRUE(sel->tmrSelAxesRunChk->isActive());
    EXPECT_EQ(sel->tmrSelAxesRunChk->interval(), 55);
}

// Eight axes fill exactly two rows and need no scrolling. The maximum still reads 1 while the bar
// is disabled.
TEST_F(SelectorTest, FewNoneAndTooManyAxes) {
    build(8, TAxesSelForm::ModeMulti);
    EXPECT_EQ(sel->Rows, 2);
    EXPECT_FALSE(sel->sbAxesScroll->isEnabled());
    EXPECT_EQ(sel->sbAxesScroll->maximum(), 1);

    auto none = std::make_unique<TAxesSelForm>();
    AxisCount.store(0);
    // With no axes the panel shows a message, keeps one row of height and leaves no current axis
    // (-1). The run check timer is not started.
    none->CreateAxisButtons(0, TAxesSelForm::ModeMulti);
    EXPECT_EQ(none->pnlSelAxesList->text(), QStringLiteral("No Axis Loaded."));
    EXPECT_EQ(none->CurrentAxis, -1);
    EXPECT_FALSE(none->tmrSelAxesRunChk->isActive());
    EXPECT_EQ(none->pnlSelAxesList->height(), 35);

    auto many = std::make_unique<TAxesSelForm>();
    // Seventy requested axes are capped at 64 buttons, indexes 0 to 63.
    many->CreateAxisButtons(70, TAxesSelForm::ModeMulti);
    EXPECT_EQ(many->ButtonCount, 64);
    EXPECT_NE(many->btnAxis[63], nullptr);
    // The selector's own 340-pixel panel holds four columns too.
    EXPECT_EQ(many->btnAxis[4]->geometry().topLeft(), QPoint(9, 36));
}

// At 445 pixels wide the panel holds five columns, so eight axes make two grid rows. At 62 pixels
// high the host shows only one full row.
TEST_F(SelectorTest, AHostLowerThanTheButtonsScrollsTheRowsItHidesAndShowsNoHalfRow) {
    // Eight axes in five columns on a host one row and a half high.
    sel->resize(445, 62);
    build(8, TAxesSelForm::ModeToggle);
    ASSERT_EQ(sel->GridRows, 2);
    EXPECT_EQ(sel->Rows, 2);
    EXPECT_TRUE(sel->sbAxesScroll->isEnabled());
    EXPECT_EQ(sel->sbAxesScroll->maximum(), 1);
    // Only whole rows show: the second row is hidden until scrolled to.
    EXPECT_EQ(sel->pnlSelAxesList->mask().boundingRect(), QRect(0, 0, sel->pnlSelAxesList->width(), 35));
    sel->sbAxesScroll->setValue(1);
    EXPECT_EQ(sel->pnlSelAxesList->y(), -35);
    EXPECT_EQ(sel->pnlSelAxesList->mask().boundingRect(), QRect(0, 35, sel->pnlSelAxesList->width(), 35));
    EXPECT_TRUE(sel->pnlSelAxesList->mask().contains(sel->btnAxis[5]->geometry()));
    // Made higher, the host shows both rows and needs no scrolling.
    sel->resize(445, 80);
    EXPECT_FALSE(sel->sbAxesScroll->isEnabled());
    EXPECT_EQ(sel->pnlSelAxesList->y(), 0);
    EXPECT_TRUE(sel->pnlSelAxesList->mask().contains(sel->btnAxis[7]->geometry()));
}

// The current axis is kept as one bit across two 32-bit words. Axis 5 sets bit 5 of CurrentLo.
// Axis 40 sets bit 40 - 32 = 8 of CurrentHi (0x100) and clears CurrentLo.
TEST_F(SelectorTest, CurrentAxisIsOneBitOverBothWords) {
    build(64, TAxesSelForm::ModeMulti);
    sel->SetCurrentAxis(5, PageStartup);
    EXPECT_EQ(sel->CurrentLo, 1u << 5);
    sel->SetCurrentAxis(40, PageStartup);
    EXPECT_EQ(sel->CurrentLo, 0u);
    EXPECT_EQ(sel->CurrentHi, 0x100u);
    EXPECT_EQ(sel->CurrentAxis, 40);
    EXPECT_EQ(sel->GetCurrentCount(), 1);
    int list[64] = {};
    sel->GetCurrentAxes(list);
    EXPECT_EQ(list[0], 40);
    // The previous current axis shows the plain look again.
    EXPECT_EQ(frame(5), 0);

    // With AxisCount at 41, the values 41, -1, 64 and 1000 are all out of range. Each call is
    // ignored, and axis 40 stays current.
    AxisCount.store(41);
    for (int bad : {41, -1, 64, 1000})
        sel->SetCurrentAxis(bad, PageStartup);
    EXPECT_EQ(sel->CurrentAxis, 40);
    EXPECT_EQ(sel->CurrentHi, 0x100u);
}

TEST_F(SelectorTest, SelectionListsAscendingAndPaintsByReadiness) {
    build(64, TAxesSelForm::ModeMulti);
    // Selected axes take frame 4 when ready and frame 5 when not. Here axis 3 is ready and axis 40
    // is not.
    AxisStatusSnapshot.Ready[3].store(1);
    for (int a : {40, 3, 33})
        sel->SetAxisSelected(a, 1);
    EXPECT_EQ(frame(3), 4);
    EXPECT_EQ(frame(40), 5);
    EXPECT_EQ(sel->pnlSelAxesList->text(), QString());
    ASSERT_EQ(sel->GetSelectedCount(), 3);
    EXPECT_EQ(sel->SelectedCount, 3);
    int list[3] = {};
    sel->GetSelectedAxes(list);
    // Selected axes are listed in ascending order whatever the order they were set in. Axis 33
    // lands on bit 1 and axis 40 on bit 8 of SelectedHi.
    EXPECT_EQ(std::vector<int>(list, list + 3), (std::vector<int>{3, 33, 40}));
    EXPECT_EQ(sel->SelectedLo, 1u << 3);
    EXPECT_EQ(sel->SelectedHi, (1u << 1) | (1u << 8));

    sel->SetAxisSelected(33, 0);
    EXPECT_EQ(frame(33), 3);
    // Axis 64 is past the last button. The request selects nothing and shows this text on the
    // panel.
    sel->SetAxisSelected(64, 1);
    EXPECT_EQ(sel->pnlSelAxesList->text(), QStringLiteral("No Loaded Axis."));

    // After select-all, ready axis 3 shows frame 1 and not-ready axis 4 shows frame 2. After
    // deselect-all, both selection words are 0 and the buttons show frame 0 again.
    sel->SelectAllAxes();
    EXPECT_EQ(sel->GetSelectedCount(), 64);
    EXPECT_EQ(frame(3), 1);
    EXPECT_EQ(frame(4), 2);
    sel->DeselectAllAxes();
    EXPECT_EQ(sel->SelectedLo | sel->SelectedHi, 0u);
    EXPECT_EQ(frame(3), 0);
}

TEST_F(SelectorTest, ClicksByMode) {
    // Multi: the clicked axis becomes current, the selection stays.
    build(8, TAxesSelForm::ModeMulti);
    sel->SetAxisSelected(1, 1);
    const uint32_t before = sel->SelectedLo;
    click(6);
    EXPECT_EQ(sel->SelectedLo, before);
    EXPECT_EQ(sel->CurrentAxis, 6);
    EXPECT_EQ(sel->CurrentLo, 1u << 6);
    EXPECT_EQ(frame(6), 3);
    EXPECT_TRUE(sel->btnAxis[6]->Outlined);  // the button-up draws the outline again

    // Single: the clicked axis is the only selected and the current one.
    sel->CreateAxisButtons(8, TAxesSelForm::ModeSingle);
    sel->SetAxisSelected(2, 1);
    click(5);
    EXPECT_EQ(sel->SelectedLo, 1u << 5);
    EXPECT_EQ(sel->CurrentLo, 1u << 5);
    EXPECT_EQ(frame(2), 0);

    // Toggle: frames 4 and 0 whatever the axis's state.
    sel->CreateAxisButtons(8, TAxesSelForm::ModeToggle);
    sel->ClearSelection(8);
    AxisStatusSnapshot.Ready[4].store(0);
    click(4);
    EXPECT_EQ(frame(4), 4);
    EXPECT_EQ(sel->SelectedLo, 1u << 4);
    EXPECT_TRUE(sel->btnAxis[4]->Outlined);
    click(4);
    EXPECT_EQ(frame(4), 0);
    EXPECT_EQ(sel->SelectedLo, 0u);
}

TEST_F(SelectorTest, HoverPressAndLeavePaintTheLook) {
    build(4, TAxesSelForm::ModeMulti);
    // Hovering outlines the button and paints its border in (255, 169, 83), at (1, 1) and (76, 31)
    // inside the 78×33 canvas. Pressing gives frame 3. Leaving restores frame 0 and removes the
    // outline.
    sel->onAxisBtnMouseHover(2);
    AxisButtonImage* img = sel->btnAxis[2];
    EXPECT_TRUE(img->Outlined);
    const QImage canvas = img->Canvas.toImage();
    EXPECT_EQ(canvas.pixelColor(1, 1), QColor(255, 169, 83));
    EXPECT_EQ(canvas.pixelColor(76, 31), QColor(255, 169, 83));
    sel->onAxisBtnMouseDown(2);
    EXPECT_EQ(img->Frame, 3);
    sel->onAxisBtnMouseLeave(2);
    EXPECT_EQ(img->Frame, 0);
    EXPECT_FALSE(img->Outlined);
}

// Each case is one set of platform, alarm and motion state fed to the run check for axis 2, with
// the hint text and whether it should pop up.
struct HintCase {
    int platform, alarm, state;
    const char* hint;
    bool shown;
};

// FramePaints counts repaints. Three timer ticks with an unchanged status must add only one, so
// the check repaints on a change of state, not on every tick.
TEST_F(SelectorTest, RunCheckRepaintsOnceAndNamesStateAlarmOrError) {
    build(4, TAxesSelForm::ModeMulti);
    sel->SetAxisSelected(1, 1);
    AxisStatusSnapshot.Ready[1].store(1);
    sel->tmrSelAxesRunChkTimer();
    EXPECT_EQ(frame(1), 1);
    const int paints = sel->btnAxis[1]->FramePaints;

    // Starts to move: one repaint in the busy look, its state as the hint.
    AxisStatusSnapshot.Ready[1].store(0);
    AxisStatusSnapshot.MotionState[1].store(12);
    for (int k = 0; k < 3; ++k)
        sel->tmrSelAxesRunChkTimer();
    EXPECT_EQ(frame(1), 2);
    EXPECT_EQ(sel->btnAxis[1]->FramePaints, paints + 1);
    EXPECT_EQ(sel->lblAxis[1]->Hint, QStringLiteral("In Workspeed"));
    // A motion state gives a hint text but does not show it, so the tooltip stays empty.
    EXPECT_FALSE(sel->lblAxis[1]->ShowHint);
    EXPECT_EQ(sel->lblAxis[1]->toolTip(), QString());

    // Ready again: one repaint, the hint off.
    AxisStatusSnapshot.Ready[1].store(1);
    AxisStatusSnapshot.MotionState[1].store(0);
    for (int k = 0; k < 3; ++k)
        sel->tmrSelAxesRunChkTimer();
    EXPECT_EQ(frame(1), 1);
    EXPECT_EQ(sel->btnAxis[1]->FramePaints, paints + 2);

    // The same alarm bits read differently by platform. Alarm 4 is "-EL" on platform 1 but "+EL"
    // on platform 0. Alarm 10 is "ALM, -EL" on 0 and "ALM, +EL" on 1, and 12 is "±EL". A negative
    // state gives an error-code text. Alarm 1 with state 13 only names the state and stays hidden.
    const HintCase cases[] = {
        {0, 2, 0, "ALM", true},        {1, 4, 0, "-EL", true},      {0, 4, 0, "+EL", true},
        {0, 10, 0, "ALM, -EL", true},  {1, 10, 0, "ALM, +EL", true}, {0, 12, 0, "±EL", true},
        {0, 2, -5, "Err Code : -5", true}, {0, 1, 13, "In Deceleration", false},
    };
    for (const auto& c : cases) {
        DevicePlatform.store(c.platform);
        // Hides the hint before each case so that ShowHint reflects only that case.
        sel->lblAxis[2]->SetShowHint(false);
        AxisStatusSnapshot.Ready[2].store(0);
        AxisStatusSnapshot.Alarm[2].store(c.alarm);
        AxisStatusSnapshot.MotionState[2].store(c.state);
        sel->tmrSelAxesRunChkTimer();
        EXPECT_EQ(sel->lblAxis[2]->Hint, QString::fromUtf8(c.hint)) << c.alarm << " " << c.state;
        EXPECT_EQ(sel->lblAxis[2]->ShowHint, c.shown) << c.alarm;
        EXPECT_EQ(sel->lblAxis[2]->toolTip(), c.shown ? QString::fromUtf8(c.hint) : QString());
    }
}

// The calls the selector makes on the pages with a selector.
TEST_F(FrameTest, SelectorCallsItsPage) {
    // Starts the main window with eight axes and opens the P2P page, so that the selector's calls
    // reach a live page.
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    ASSERT_EQ(AxisCount.load(), 8);
    m.OpenWorkPage(PageP2P);
    TAxesSelForm sel;
    sel.CreateAxisButtons(8, TAxesSelForm::ModeSingle);
    ClearPlaceholderCalls();
    // In single mode, making an axis current on the P2P page loads that page's work data and then
    // calls its axis-select handler.
    sel.SetCurrentAxis(2, PageP2P);
    EXPECT_EQ(PlaceholderCalls(),
              (std::vector<std::string>{"TP2PForm.LoadWorkData()", "TP2PForm.OnMoveAxisSelectClick()"}));
    ClearPlaceholderCalls();
    // The circular page has no selector, so setting the current axis there calls nothing.
    sel.SetCurrentAxis(3, PageCircular);  // no selector there: nothing is called
    EXPECT_TRUE(PlaceholderCalls().empty());
    // Selecting a single axis saves, then loads, the P2P page's work data and leaves only bit 4
    // selected.
    sel.SelectSingleAxis(4);
    EXPECT_EQ(PlaceholderCalls(), (std::vector<std::string>{"TP2PForm.SaveWorkData()", "TP2PForm.LoadWorkData()"}));
    EXPECT_EQ(sel.SelectedLo, 1u << 4);
    // A multi-mode click asks the active page.
    ClearPlaceholderCalls();
    sel.CreateAxisButtons(8, TAxesSelForm::ModeMulti);
    ASSERT_EQ(m.activeIndex(), PageP2P);
    // A multi-mode click goes to the active page, which must be P2P. It saves and loads work data,
    // then runs the axis-select handler.
    sel.onAxisBtnClickEvent(6);
    EXPECT_EQ(PlaceholderCalls(), (std::vector<std::string>{"TP2PForm.SaveWorkData()", "TP2PForm.LoadWorkData()",
                                                            "TP2PForm.OnMoveAxisSelectClick()"}));
}

} // namespace
