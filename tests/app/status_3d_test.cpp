// The 3D view and its configuration dialog on the view library.
#include "AppForms.h"
#include "Emul3DConfig.h"
#include "MotStatus3D.h"
#include "MotionStatusForm.h"
#include "ORBVIEW.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"
#include "StatusFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QToolButton>

namespace {
using namespace statustest;

// Fixture for the 3D status view. It binds the simulated PCI library with 8 axes and creates the
// message box. It then shows the motion status container and main window, and takes monitor 0 of
// the container as the view under test. The container must exist before Monitor(0) is read.
class View3DTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        bindPci(8);
        CreateMsgBox();
        container = static_cast<TMotionStatusForm*>(makeContainer());
        container->show();
        main->show();
        main->tmrInit->stop();  // no start-up prompt here
        view = static_cast<TMotStatus3DForm*>(container->Monitor(0));
        container->onMonTitleMouseSelect(0);
    }
    void TearDown() override {
        // Emulator3DConfigForm is shared across tests and reused when it already exists. Deleting
        // it here makes each test's openDialog build a new dialog.
        if (Emulator3DConfigForm)
            delete Emulator3DConfigForm.data();
        StatusTest::TearDown();
        DeleteMsgBox();
    }
    // Builds a mouse event in pnl3DEmulator's own coordinates and delivers it synchronously. A
    // release carries no held buttons. A move names no acting button but keeps the pressed one in
    // the held set, so the view sees a drag in progress.
    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods = {}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), QPointF(view->pnl3DEmulator->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        QApplication::sendEvent(view->pnl3DEmulator, &e);
    }
    // Runs the view's configuration menu command and returns the shared dialog. The result is null
    // if the shared dialog is not a Tfrm3dEmulatorConfig.
    Tfrm3dEmulatorConfig* openDialog() {
        view->mn3dConfigurationClick(0);
        return dynamic_cast<Tfrm3dEmulatorConfig*>(Emulator3DConfigForm.data());
    }
    TMotionStatusForm* container = nullptr;
    TMotStatus3DForm* view = nullptr;
};

// Each preset sets fixed angles, scale and shifts. Index 7 has no preset, so ViewPreset stays 2
// and the angles keep preset 2's values.
TEST_F(View3DTest, PresetsSetAnglesScaleAndShifts) {
    EXPECT_TRUE(view->GlReady);
    view->ApplyViewPreset(0);
    EXPECT_EQ(GetAngle(0), -60.0);
    EXPECT_EQ(GetAngle(1), 0.0);
    EXPECT_EQ(GetAngle(2), -136.0);
    EXPECT_EQ(GetScale(), 0.85);
    EXPECT_EQ(GetTranslate(2), -0.45);
    view->ApplyViewPreset(2);
    EXPECT_EQ(GetAngle(0), -90.0);
    EXPECT_EQ(GetScale(), 1.2);
    EXPECT_EQ(GetTranslate(0), -0.5);
    EXPECT_EQ(GetTranslate(1), 0.0);
    EXPECT_EQ(GetTranslate(2), -0.75);
    view->ApplyViewPreset(7);
    EXPECT_EQ(view->ViewPreset, 2);
    EXPECT_EQ(GetAngle(0), -90.0);
}

// A left drag rotates: moving 20 pixels down from y=100 to y=120 raises angle 0 from -60 to -50,
// half a degree per pixel. Ctrl+left zooms (mode 3), and even a 9000-pixel move is clamped to the
// range 0.1 to 10. A middle press starts no drag, a right press starts the shift mode 2, and any
// button release ends it.
TEST_F(View3DTest, DragsRotateZoomAndEnd) {
    view->ApplyViewPreset(0);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
    EXPECT_EQ(TMotStatus3DForm::DragMode, 1);
    mouse(QEvent::MouseMove, Qt::LeftButton, {100, 120});
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {100, 120});
    EXPECT_EQ(GetAngle(0), -50.0);
    EXPECT_EQ(TMotStatus3DForm::DragMode, 0);

    mouse(QEvent::MouseButtonPress, Qt::LeftButton, {10, 100}, Qt::ControlModifier);
    EXPECT_EQ(TMotStatus3DForm::DragMode, 3);
    mouse(QEvent::MouseMove, Qt::LeftButton, {9000, 100});
    EXPECT_EQ(GetScale(), 10.0);
    mouse(QEvent::MouseMove, Qt::LeftButton, {-9000, 100});
    EXPECT_EQ(GetScale(), 0.1);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {0, 0});

    mouse(QEvent::MouseButtonPress, Qt::MiddleButton, {10, 10});
    EXPECT_EQ(TMotStatus3DForm::DragMode, 0);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
    EXPECT_EQ(TMotStatus3DForm::DragMode, 2);
    mouse(QEvent::MouseButtonRelease, Qt::MiddleButton, {10, 10});
    EXPECT_EQ(TMotStatus3DForm::DragMode, 0);
    // A horizontal shift drag moves along X.
    view->ApplyViewPreset(1);
    // A move of ViewWidth/2 pixels adds (ViewWidth/2)/ViewWidth*2 to the X shift, about 1.0 for an
    // even width. A drag across the whole panel therefore shifts by 2.
    const double before = GetTranslate(0);
    mouse(QEvent::MouseButtonPress, Qt::RightButton, {100, 100});
    mouse(QEvent::MouseMove, Qt::RightButton, {100 + TMotStatus3DForm::ViewWidth / 2, 100});
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, {0, 0});
    EXPECT_NEAR(GetTranslate(0), before + double(TMotStatus3DForm::ViewWidth / 2) / TMotStatus3DForm::ViewWidth * 2, 1e-9);
}

// With six axes, each forward call moves the four-axis window one step, from {1..4} to {2..5} to
// {3..6}. Once the window reaches the last axis it stays at {3..6}. The window's last column then
// holds axis 6, past the six axes, so each of the four value groups shows "-" there.
TEST_F(View3DTest, WindowStepsWithSixAxes) {
    AxisCount.store(6);
    view->InitAxes();
    view->SetAxesWindow(true, 1, 4);
    EXPECT_EQ(view->ViewAxes, (std::array<int, 4>{1, 2, 3, 4}));
    view->SetAxesWindow(true, 2, 5);
    EXPECT_EQ(view->ViewAxes, (std::array<int, 4>{2, 3, 4, 5}));
    view->SetAxesWindow(true, 2, 5);
    EXPECT_EQ(view->ViewAxes, (std::array<int, 4>{3, 4, 5, 6}));
    view->UpdateView();
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(view->ValueLabels[g * 4 + 3]->text().toStdString(), "-");
    view->SetAxesWindow(true, 2, 5);
    EXPECT_EQ(view->ViewAxes, (std::array<int, 4>{3, 4, 5, 6}));
    // Backwards from the end.
    view->SetAxesWindow(false, 1, 4);
    EXPECT_EQ(view->ViewAxes, (std::array<int, 4>{1, 2, 3, 4}));
}

// Label index = group * 4 + column. [0] and [1] are command positions, [4] is the first feedback
// position, and [10] is the third command speed. Values are truncated toward zero: 12.9 gives
// "12", -12.9 gives "-12", -99.99 gives "-99". Menu command 3 switches PositionSource to 1 and
// checks the feedback item, and the command row still shows its value.
TEST_F(View3DTest, ValuesAreTruncatedAndTheSourceChosen) {
    AxisStatusSnapshot.CmdPos[0].store(12.9);
    AxisStatusSnapshot.CmdPos[1].store(-12.9);
    AxisStatusSnapshot.FeedPos[0].store(5.5);
    AxisStatusSnapshot.CmdSpeed[2].store(-99.99);
    view->UpdateView();
    EXPECT_EQ(view->ValueLabels[0]->text().toStdString(), "12");
    EXPECT_EQ(view->ValueLabels[1]->text().toStdString(), "-12");
    EXPECT_EQ(view->ValueLabels[4]->text().toStdString(), "5");
    EXPECT_EQ(view->ValueLabels[10]->text().toStdString(), "-99");
    view->mnTaceViewMenuClick(3);
    EXPECT_EQ(view->PositionSource, 1);
    EXPECT_TRUE(view->mnFeedbackCount->isChecked());
    view->UpdateView();
    EXPECT_EQ(view->ValueLabels[0]->text().toStdString(), "12");  // both still shown
}

// With no axes bound, UpdateView leaves the labels as they were and a reset makes no library call.
// With 8 axes and the window {4,5,6,7}, the second reset action zeroes both positions of the
// window's second axis, 5: two pmxStSetPosition calls, with selectors 0 and 1.
TEST_F(View3DTest, NoAxesAndResets) {
    bindPci(0);
    view->ValueLabels[0]->setText(QStringLiteral("keep"));
    view->UpdateView();
    EXPECT_EQ(view->ValueLabels[0]->text().toStdString(), "keep");
    pmxsimJournalClear();
    view->mnResetPositionClick(3);
    EXPECT_EQ(pmxsimJournalCount(), 0);
    bindPci(8);
    view->ViewAxes = {4, 5, 6, 7};
    pmxsimJournalClear();
    view->pmRstPos->findChild<QAction*>(QStringLiteral("mnReset2nd"))->trigger();
    EXPECT_EQ(pmxJournal(), (std::vector<std::string>{"pmxStSetPosition(5,0,0)", "pmxStSetPosition(5,1,0)"}));
}

// Turning the trace on keeps the element limit, hides the cube and swaps the button glyph. Menu
// command 0 turns it off again and restores both the cube and the glyph.
TEST_F(View3DTest, TraceOnAndOff) {
    const int elems = GetMaxElem();
    view->sbtn3dMenuClick(0);
    EXPECT_TRUE(view->TraceOn);
    EXPECT_TRUE(view->mnTraceView->isChecked());
    EXPECT_EQ(GetMaxElem(), elems);
    EXPECT_EQ(GetEnableCubeDisp(), 0);
    EXPECT_EQ(view->sbtn3dTrace->property("Glyph").toString().toStdString(), "BMP_3D_Tracing");
    view->mnTaceViewMenuClick(0);
    EXPECT_EQ(GetEnableCubeDisp(), 1);
    EXPECT_EQ(view->sbtn3dTrace->property("Glyph").toString().toStdString(), "BMP_3D_TRACE");
}

// Grabs the panel with the trace cleared and the path on, then feeds 40 positions along a line: X
// runs 0..15600 in steps of 400 and Y runs -6000..5700 in steps of 300. processEvents lets the
// panel repaint before each grab. The two pictures must differ. Clearing and toggling at the end
// leaves no path behind.
TEST_F(View3DTest, PathIsDrawnOffscreen) {
    view->resize(572, 576);
    view->mnTaceViewMenuClick(1);  // clear trace
    view->mnTaceViewMenuClick(0);  // path on
    view->UpdateView();
    QApplication::processEvents();
    const QImage empty = view->pnl3DEmulator->grab().toImage();
    for (int i = 0; i < 40; ++i) {
        AxisStatusSnapshot.CmdPos[0].store(i * 400.0);
        AxisStatusSnapshot.CmdPos[1].store(i * 300.0 - 6000);
        view->UpdateView();
    }
    QApplication::processEvents();
    EXPECT_NE(view->pnl3DEmulator->grab().toImage(), empty);
    view->mnTaceViewMenuClick(1);
    view->mnTaceViewMenuClick(0);
}

// After the view is floated, a drag starting 5 pixels inside the bottom-right corner grows both
// sides by the move. A drag starting inside the right edge grows only the width: the move (10,40)
// adds 10 to the width and nothing to the height, ending at start+(40,20).
TEST_F(View3DTest, FloatingViewResizesFromItsEdges) {
    container->mnFloatinMenuClick(0);
    ASSERT_TRUE(view->isWindow());
    const QSize start = view->size();
    const QPoint corner(view->width() - 5, view->height() - 5);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, corner);
    mouse(QEvent::MouseMove, Qt::LeftButton, corner + QPoint(30, 20));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, corner + QPoint(30, 20));
    EXPECT_EQ(view->size(), start + QSize(30, 20));
    const QPoint right(view->width() - 5, 100);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, right);
    mouse(QEvent::MouseMove, Qt::LeftButton, right + QPoint(10, 40));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, right + QPoint(10, 40));
    EXPECT_EQ(view->size(), start + QSize(40, 20));
    EXPECT_EQ(TMotStatus3DForm::DragMode, 0);
    view->SysMenu_CloseClick();
}

// A limit of 0 is raised to 1, both in the library and in the spin edit. The defaults restore the
// command source and its checked menu item, the cube, 2000 elements and a trace performance of 16.
// They also restore ±20000 ranges for the axes in the current window, 4 to 7.
TEST_F(View3DTest, DialogAppliesAndDefaults) {
    Tfrm3dEmulatorConfig* d = openDialog();
    ASSERT_NE(d, nullptr);
    d->QUENSpinEditMaxDataNum->SetValue(0);
    EXPECT_TRUE(d->BtnApplyClick());
    EXPECT_EQ(GetMaxElem(), 1);
    EXPECT_EQ(d->QUENSpinEditMaxDataNum->GetValue(), 1.0);
    d->Cmb3DTargetPosition->setCurrentIndex(1);
    d->TrackBarTracePerformance->setValue(40);
    d->ChkViewCube->setChecked(false);
    d->BtnApplyClick();
    EXPECT_EQ(view->PositionSource, 1);
    EXPECT_EQ(view->TracePerformance, 40);
    EXPECT_EQ(GetEnableCubeDisp(), 0);
    view->ViewAxes = {4, 5, 6, 7};
    d->BtnDefaultClick();
    EXPECT_EQ(view->PositionSource, 0);
    EXPECT_TRUE(view->mnCommandCount->isChecked());
    EXPECT_EQ(GetEnableCubeDisp(), 1);
    EXPECT_EQ(GetMaxElem(), 2000);
    EXPECT_EQ(view->TracePerformance, 16);
    for (int axis : {4, 5, 6, 7}) {
        double min = 0, max = 0;
        GetAxisRange(axis, &min, &max);
        EXPECT_EQ(min, -20000.0) << axis;
        EXPECT_EQ(max, 20000.0) << axis;
    }
}

// With set-max-all checked, typing in max field [5] copies the text to the other max fields [4],
// [6] and [7]. Text that does not parse, such as "150e", is not copied, and no prompt appears
// while typing. An unparsable "abc" makes Apply show one OK prompt quoting it and return false,
// leaving every other pending setting unapplied.
TEST_F(View3DTest, DialogCopiesRowsQuietlyAndRefusesBadRanges) {
    Tfrm3dEmulatorConfig* d = openDialog();
    ASSERT_NE(d, nullptr);
    d->ChkSetMaxAll->setChecked(true);
    QLineEdit* yMax = d->Edits[5];
    yMax->clear();
    QTest::keyClicks(yMax, QStringLiteral("150"));
    for (int t : {4, 6, 7})
        EXPECT_EQ(d->Edits[t]->text().toStdString(), "150");
    {
        // No answers are queued, so any prompt shown in this scope would be recorded in texts. The
        // empty check proves that typing raised none.
        Prompts none({});
        QLineEdit* xMin = d->Edits[0];
        xMin->clear();
        QTest::keyClicks(xMin, QStringLiteral("-5"));
        QTest::keyClicks(yMax, QStringLiteral("e"));
        EXPECT_TRUE(none.texts.empty());
    }
    EXPECT_EQ(d->Edits[4]->text().toStdString(), "150");  // "150e" is not copied
    // A bad range applies nothing.
    d->BtnDefaultClick();
    const int elems = GetMaxElem();
    d->QUENSpinEditMaxDataNum->SetValue(77);
    d->ChkViewCube->setChecked(false);
    d->Cmb3DTargetPosition->setCurrentIndex(1);
    d->Edits[2]->setText(QStringLiteral("abc"));
    d->Edits[3]->setText(QStringLiteral("5"));
    Prompts ok({"OK"});
    EXPECT_FALSE(d->BtnApplyClick());
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_NE(ok.texts[0].find("'abc' is not a valid floating point value"), std::string::npos);
    EXPECT_EQ(GetMaxElem(), elems);
    EXPECT_EQ(GetEnableCubeDisp(), 1);
    EXPECT_EQ(view->PositionSource, 0);
    double min = 0, max = 0;
    GetAxisRange(3, &min, &max);
    EXPECT_EQ(min, -20000.0);
}

// While open, the dialog follows the view: menu command 3 moves its source combo to index 1.
// Reopening after hide reuses the same dialog and reloads the ranges, so -12.5 and 300 appear.
// Closing clears the shared pointer. Deferred deletions are flushed before the settings command
// runs, so the next command builds a new dialog.
TEST_F(View3DTest, DialogFollowsTheViewAndIsMadeOnce) {
    Tfrm3dEmulatorConfig* d = openDialog();
    ASSERT_NE(d, nullptr);
    view->mnTaceViewMenuClick(3);
    EXPECT_EQ(d->Cmb3DTargetPosition->currentIndex(), 1);
    SetAxisRange(0, -12.5, 300);
    d->hide();
    view->mn3dConfigurationClick(0);
    EXPECT_EQ(Emulator3DConfigForm.data(), d);
    EXPECT_EQ(d->Edits[0]->text().toStdString(), "-12.5");
    EXPECT_EQ(d->Edits[4]->text().toStdString(), "300");
    // The settings command shows the same dialog.
    main->Files.SettingsMenuCommand(3);
    EXPECT_EQ(Emulator3DConfigForm.data(), d);
    d->BtnCloseClick();
    EXPECT_TRUE(Emulator3DConfigForm.isNull());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->Files.SettingsMenuCommand(3);
    ASSERT_FALSE(Emulator3DConfigForm.isNull());
    EXPECT_NE(dynamic_cast<Tfrm3dEmulatorConfig*>(Emulator3DConfigForm.data()), nullptr);
}

} // namespace
