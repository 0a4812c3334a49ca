/*
 * Shows the chosen axes as a moving point in the view library's scene, with their positions and
 * speeds as numbers beneath it. The form's refresh timer calls UpdateView through refresh().
 * UpdateView reads the shared axis snapshot for the four ViewAxes, fills the sixteen value labels
 * and hands the first three positions to DrawPoint, which renders. Mouse input on the black panel
 * reaches eventFilter, and mouseDown, mouseMove and mouseUp turn it into rotation, shift, zoom or
 * a window resize, using the static DragMode and lastX/lastY. FormShow must run first, because
 * UpdateView draws nothing until GlReady is set.
 */
#include "MotStatus3D.h"

#include "AppForms.h"
#include "AxisPositionReset.h"
#include "AxisStatusSnapshot.h"
#include "ORBVIEW.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"
#include "SkinResources.h"
#include "WorkPageRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>

// Drag state kept by mouseDown and read by mouseMove: 0 idle, 1 rotate (left button), 2 shift
// (right button), 3 zoom (Ctrl with left button).
int TMotStatus3DForm::DragMode = 0;
// Size used to scale drag distances into scene units; it starts at the form's design size and
// pnl3DEmulatorResize keeps it current.
int TMotStatus3DForm::ViewWidth = 572;
int TMotStatus3DForm::ViewHeight = 576;

namespace {
// Pointer position in panel coordinates at the last handled press or move; mouseMove takes its
// deltas from here.
int lastX = 0;
int lastY = 0;

// One camera setup: angle[i] and shift[i] go to the axis in ViewAxes[i], and scale is global.
struct Preset {
    double angle[3];
    double scale;
    double shift[3];
};
// Indexed by the view menu's tags: 0 for X-Y-Z, 1 for X-Y, 2 for X-Z and 3 for Y-Z.
constexpr Preset Presets[4] = {
    {{-60, 0, -136}, 0.85, {0, 0, -0.45}},
    {{0, 0, 0}, 1.2, {-0.5, -0.75, 0}},
    {{-90, 0, 0}, 1.2, {-0.5, 0, -0.75}},
    {{-90, 0, -90}, 1.2, {0, -0.5, -0.75}},
};

// Cuts towards zero before formatting, so -12.7 shows as "-12" and 3.9 as "3".
QString whole(double v) { return QString::number(static_cast<long long>(std::trunc(v))); }
} // namespace

TMotStatus3DForm::TMotStatus3DForm(QWidget* owner)
    : TMonitorFrame(0, "TMotStatus3DForm", "tmrMot3D", QStringLiteral("3D Emulator"), owner), lib_(GetSelLib()) {
    setWindowTitle(QStringLiteral("Motion Status 3D Form"));
    resize(572, 576);
    // At 16 ms the numbers and the point are redrawn about 60 times a second.
    refreshTimer()->setInterval(16);

    // The panel fills the form and is lowered so the buttons and Panel1 stay above it; its event
    // filter routes mouse input to the drag handlers.
    pnl3DEmulator = new QWidget(this);
    pnl3DEmulator->setObjectName(QStringLiteral("pnl3DEmulator"));
    pnl3DEmulator->setAutoFillBackground(true);
    QPalette black = pnl3DEmulator->palette();
    black.setColor(QPalette::Window, Qt::black);
    pnl3DEmulator->setPalette(black);
    pnl3DEmulator->setGeometry(rect());
    pnl3DEmulator->installEventFilter(this);
    pnl3DEmulator->lower();

    // Light captions on the black scene; the panel a menu button raises
    // under the pointer is dark too, or its light caption vanishes on it.
    QPalette white = pnl3DEmulator->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    white.setColor(QPalette::ButtonText, Qt::white);
    white.setColor(QPalette::Button, QColor(64, 64, 64));
    // The tag fixes both the button's slot and its handler. x = 4 + tag * 41, so the Reset button
    // (tag 2) sits at x 86.
    auto button = [this, white](const char* name, const char* text, int tag) {
        auto* b = new QToolButton(pnl3DEmulator);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(text));
        b->setAutoRaise(true);
        b->setPalette(white);
        b->setProperty("Tag", tag);
        b->setGeometry(4 + tag * 41, 28, 39, 30);
        connect(b, &QToolButton::clicked, this, [this, tag] { sbtn3dMenuClick(tag); });
        return b;
    };
    sbtn3dTrace = button("sbtn3dTrace", "Trace", 0);
    sbtn3dView = button("sbtn3dView", "View", 1);
    sbtn3dResetPos = button("sbtn3dResetPos", "Reset", 2);
    sbtn3dConfig = button("sbtn3dConfig", "Conf", 3);
    // Only the Trace button is filtered, so that its right-button release can open the trace menu
    // (sbtn3dTraceMouseUp).
    sbtn3dTrace->installEventFilter(this);

    // The numbers under the scene, laid out by placePanel for the form's size.
    Panel1 = new QWidget(pnl3DEmulator);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Value labels are named from these, e.g. group 2 and axis 1 give "LVelCommY" at ValueLabels
    // index 9.
    static const char* const names[4] = {"LPosComm", "LPosFeed", "LVelComm", "LVelFeed"};
    static const char* const axes[4] = {"X", "Y", "Z", "U"};
    auto caption = [&](const QString& text) {
        auto* l = new QLabel(text, Panel1);
        l->setPalette(white);
        PanelCaptions.push_back(l);
        return l;
    };
    // Caption order matters: placePanel addresses PanelCaptions 0-1 as group titles, 2-5 as axis
    // letters and 6-9 as column heads.
    caption(QStringLiteral("Position ["));
    caption(QStringLiteral("Velocity ["));
    for (const char* a : axes)
        caption(QString::fromLatin1(a));
    for (int g = 0; g < 4; ++g)
        caption(g % 2 == 0 ? QStringLiteral("Command") : QStringLiteral("Feedback"));
    // Group g, axis k lands at index g * 4 + k, the layout UpdateView and placePanel rely on.
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 4; ++k) {
            auto* l = new QLabel(QStringLiteral("000000"), Panel1);
            l->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(names[g])).arg(QLatin1String(axes[k])));
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setPalette(white);
            ValueLabels[static_cast<size_t>(g * 4 + k)] = l;
        }
    // Runs only after every caption and value label exists, since it positions all of them.
    placePanel();

    pmView = new QMenu(this);
    pmView->setObjectName(QStringLiteral("pmView"));
    const char* const views[4][2] = {{"mnViewAxesXYZ", "Axis X - Axis Y - Axis Z"},
                                     {"mnViewAxesXY", "Axis X - Axis Y"},
                                     {"mnViewAxesXZ", "Axis X - Axis Z"},
                                     {"mnViewAxesYZ", "Axis Y - Axis Z"}};
    for (int t = 0; t < 4; ++t) {
        QAction* a = pmView->addAction(QString::fromLatin1(views[t][1]));
        a->setObjectName(QString::fromLatin1(views[t][0]));
        a->setProperty("Tag", t);
        connect(a, &QAction::triggered, this, [this, t] { mnEmulatorAxesViewClick(t); });
    }
    pmRstPos = new QMenu(this);
    pmRstPos->setObjectName(QStringLiteral("pmRstPos"));
    // Tags 0-2 name a slot of ViewAxes and 3 means all axes; the menu shows "all" first, but the
    // tags, not the order, pick the action.
    auto resetItem = [this](const char* name, const char* text, int tag) {
        QAction* a = pmRstPos->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("Tag", tag);
        connect(a, &QAction::triggered, this, [this, tag] { mnResetPositionClick(tag); });
    };
    resetItem("mnResetAll", "Reset All Axes", 3);
    pmRstPos->addSeparator();
    resetItem("mnReset1st", "Reset 1st Axis", 0);
    resetItem("mnReset2nd", "Reset 2nd Axis", 1);
    resetItem("mnReset3rd", "Reset 3rd Axis", 2);
    pmConfig = new QMenu(this);
    pmConfig->setObjectName(QStringLiteral("pmConfig"));
    QAction* conf = pmConfig->addAction(QStringLiteral("Configuration"));
    conf->setObjectName(QStringLiteral("mn3dConfiguration"));
    connect(conf, &QAction::triggered, this, [this] { mn3dConfigurationClick(0); });
    mn3dHelp = pmConfig->addAction(QStringLiteral("View Help"));
    mn3dHelp->setObjectName(QStringLiteral("mn3dHelp"));
    mn3dHelp->setCheckable(true);
    connect(mn3dHelp, &QAction::triggered, this, [this] { mn3dConfigurationClick(1); });
    pmTrace = new QMenu(this);
    pmTrace->setObjectName(QStringLiteral("pmTrace"));
    mnTraceView = pmTrace->addAction(QStringLiteral("Trace View"));
    mnTraceView->setObjectName(QStringLiteral("mnTraceView"));
    mnTraceView->setCheckable(true);
    connect(mnTraceView, &QAction::triggered, this, [this] { mnTaceViewMenuClick(0); });
    QAction* clear = pmTrace->addAction(QStringLiteral("Clear Trace"));
    clear->setObjectName(QStringLiteral("mnClearTrace"));
    connect(clear, &QAction::triggered, this, [this] { mnTaceViewMenuClick(1); });
    pmTrace->addSeparator();
    QMenu* source = pmTrace->addMenu(QStringLiteral("Source Counter"));
    // The group makes the two source choices exclusive; Command starts checked to match
    // PositionSource 0.
    auto* group = new QActionGroup(this);
    mnCommandCount = source->addAction(QStringLiteral("Command Count"));
    mnCommandCount->setObjectName(QStringLiteral("mnCommandCount"));
    mnFeedbackCount = source->addAction(QStringLiteral("Feedback Count"));
    mnFeedbackCount->setObjectName(QStringLiteral("mnFeedbackCount"));
    for (QAction* a : {mnCommandCount, mnFeedbackCount}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    mnCommandCount->setChecked(true);
    connect(mnCommandCount, &QAction::triggered, this, [this] { mnTaceViewMenuClick(2); });
    connect(mnFeedbackCount, &QAction::triggered, this, [this] { mnTaceViewMenuClick(3); });
    // The Glyph property records which skin picture the button shows; SetTrace updates icon and
    // property together.
    sbtn3dTrace->setIcon(QIcon(LoadSkinPicture(QStringLiteral("BMP_3D_TRACE"))));
    sbtn3dTrace->setProperty("Glyph", QStringLiteral("BMP_3D_TRACE"));
}

// The timer stops first so that no refresh reaches UpdateView while the scene is being torn down.
// DragMode is static, so it is cleared here so that the next form starts idle.
TMotStatus3DForm::~TMotStatus3DForm() {
    // FormDestroy: the timer off, then the scene goes.
    SetTimerEnabled(false);
    if (DragMode != 0 && QWidget::mouseGrabber() == pnl3DEmulator)
        pnl3DEmulator->releaseMouse();
    DragMode = 0;
    QuenExitInstance();
}

// Spontaneous shows coming from the window system are skipped; only a show made by the program
// runs FormShow.
void TMotStatus3DForm::showEvent(QShowEvent* e) {
    TMonitorFrame::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

// Keeps the panel the size of the form and re-lays the numbers for the new width.
void TMotStatus3DForm::resizeEvent(QResizeEvent* e) {
    TMonitorFrame::resizeEvent(e);
    pnl3DEmulator->setGeometry(rect());
    placePanel();
}

// Worked example: a 16 px font gives row 16, rowsTop 2 + 2 * 18 = 38 and panelHeight 38 + 64 + 2 =
// 104. On a 572 px panel, width is 564; if 'W' is 12 px wide, letter is 16 and pitch (564 - 16) /
// 4 = 137, so column 2 starts at 16 + 274 = 290.
void TMotStatus3DForm::placePanel() {
    // Two groups (position, speed) of two columns (command, feedback) over
    // the four axis rows, across the width the form has.
    const int row = std::max(14, fontMetrics().height());
    const int rowsTop = 2 + 2 * (row + 2);
    const int panelHeight = rowsTop + 4 * row + 2;
    // Clamped at zero so a very small form cannot produce negative geometry.
    const int width = std::max(0, pnl3DEmulator->width() - 8);
    Panel1->setGeometry(4, std::max(0, pnl3DEmulator->height() - panelHeight - 4), width, panelHeight);
    const int letter = fontMetrics().horizontalAdvance(QLatin1Char('W')) + 4;
    const int pitch = std::max(0, (width - letter) / 4);
    auto columnLeft = [&](int g) { return letter + g * pitch; };
    // Captions in order: the two group titles, X Y Z U, the four column heads.
    PanelCaptions[0]->setGeometry(columnLeft(0), 2, 2 * pitch, row);
    PanelCaptions[1]->setGeometry(columnLeft(2), 2, 2 * pitch, row);
    for (int k = 0; k < 4; ++k)
        PanelCaptions[static_cast<size_t>(2 + k)]->setGeometry(0, rowsTop + k * row, letter, row);
    for (int g = 0; g < 4; ++g) {
        // Each head stands over the right-aligned numbers of its column.
        PanelCaptions[static_cast<size_t>(6 + g)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        PanelCaptions[static_cast<size_t>(6 + g)]->setGeometry(columnLeft(g), 4 + row, pitch - 6, row);
        for (int k = 0; k < 4; ++k)
            ValueLabels[static_cast<size_t>(g * 4 + k)]->setGeometry(columnLeft(g), rowsTop + k * row, pitch - 6, row);
    }
}

// GlReady records whether InitGL succeeded; UpdateView draws nothing while it is false.
void TMotStatus3DForm::FormShow() {
    pnl3DEmulator->setGeometry(rect());
    GlReady = InitGL(pnl3DEmulator, nullptr, pnl3DEmulator->width(), pnl3DEmulator->height()) != 0;
    // The scene's view is a child of the panel: the controls stay over it.
    for (QWidget* w : {static_cast<QWidget*>(sbtn3dTrace), static_cast<QWidget*>(sbtn3dView),
                       static_cast<QWidget*>(sbtn3dResetPos), static_cast<QWidget*>(sbtn3dConfig), Panel1})
        w->raise();
    // The new scene gets the current preset's angles, scale and shift for the shown axes.
    ApplyViewPreset(ViewPreset);
}

// With no axes bound, ViewAxes keeps whatever it held.
void TMotStatus3DForm::InitAxes() {
    if (AxisCount.load() > 0)
        ViewAxes = {0, 1, 2, 3};
}

// The incoming first is moved on by one in two cases: going back (direction false) when slot 3
// holds the last axis and the count is not 8, or going forward when slot 2 holds the
// second-to-last axis. Going forward when slot 2 already holds the last axis changes nothing. The
// last parameter is unused.
void TMotStatus3DForm::SetAxesWindow(bool direction, int first, int) {
    const int axes = AxisCount.load();
    if (!direction) {
        if (axes != 8 && ViewAxes[3] == axes - 1)
            ++first;
    } else if (ViewAxes[2] == axes - 2) {
        ++first;
    } else if (ViewAxes[2] == axes - 1) {
        return;
    }
    // The four slots always get consecutive axes. The preset is reapplied because angles and
    // shifts are set per axis number.
    for (int i = 0; i < 4; ++i)
        ViewAxes[static_cast<size_t>(i)] = first + i;
    ApplyViewPreset(ViewPreset);
}

void TMotStatus3DForm::UpdateView() {
    const int axes = AxisCount.load();
    if (axes < 1 || !GlReady)
        return;
    double pos[2][4] = {};
    for (int i = 0; i < 4; ++i) {
        const int a = ViewAxes[static_cast<size_t>(i)];
        // Slot 3 can point one past the last axis; its four numbers then show "-" and its position
        // stays zero, which is harmless because only slots 0-2 are drawn.
        if (i == 3 && a == axes) {
            for (int g = 0; g < 4; ++g)
                ValueLabels[static_cast<size_t>(g * 4 + 3)]->setText(QStringLiteral("-"));
            continue;
        }
        // An axis outside the snapshot leaves its position at zero and its labels untouched.
        if (a < 0 || a >= MaxAxes)
            continue;
        // Positions are truncated before drawing; speeds are truncated only in their text, by
        // whole().
        pos[0][i] = std::trunc(AxisStatusSnapshot.CmdPos[a].load(std::memory_order_relaxed));
        pos[1][i] = std::trunc(AxisStatusSnapshot.FeedPos[a].load(std::memory_order_relaxed));
        const double values[4] = {pos[0][i], pos[1][i], AxisStatusSnapshot.CmdSpeed[a].load(std::memory_order_relaxed),
                                  AxisStatusSnapshot.FeedSpeed[a].load(std::memory_order_relaxed)};
        for (int g = 0; g < 4; ++g) {
            const QString text = whole(values[g]);
            QLabel* l = ValueLabels[static_cast<size_t>(g * 4 + i)];
            // Text is set only when it changes, sparing a relayout on every 16 ms tick.
            if (l->text() != text)
                l->setText(text);
        }
    }
    // PositionSource 1 draws feedback positions; any other value draws command positions.
    const int s = PositionSource == 1 ? 1 : 0;
    DrawPoint(pos[s][0], pos[s][1], pos[s][2]);
}

void TMotStatus3DForm::DrawPoint(double x, double y, double z) {
    SetXYZValue(x, y, z);
    SetAxisName(ViewAxes[0], ViewAxes[1], ViewAxes[2]);
    Render(HelpShown, HelpShown);
}

// Out-of-range presets are ignored and ViewPreset keeps its old value. Angles and shifts are keyed
// by the axis numbers in ViewAxes, so callers reapply a preset after those change.
void TMotStatus3DForm::ApplyViewPreset(int preset) {
    if (preset < 0 || preset > 3)
        return;
    const Preset& p = Presets[preset];
    for (int i = 0; i < 3; ++i)
        SetAngle(ViewAxes[static_cast<size_t>(i)], p.angle[i]);
    SetScale(p.scale);
    for (int i = 0; i < 3; ++i)
        SetTranslate(ViewAxes[static_cast<size_t>(i)], p.shift[i]);
    ViewPreset = preset;
}

// Turning the trace on hides the cube and starts the path plot; turning it off stops the plot
// before bringing the cube back. Icon and Glyph follow the state.
void TMotStatus3DForm::SetTrace(bool on) {
    const QString glyph = on ? QStringLiteral("BMP_3D_Tracing") : QStringLiteral("BMP_3D_TRACE");
    if (on) {
        SetMaxElem(GetMaxElem());
        SetEnableCubeDisp(0);
        SetMotionPathEnablePlot(1);
    } else {
        SetMotionPathEnablePlot(0);
        SetEnableCubeDisp(1);
    }
    sbtn3dTrace->setIcon(QIcon(LoadSkinPicture(glyph)));
    sbtn3dTrace->setProperty("Glyph", glyph);
}

// Tag 0 toggles the trace directly; tags 1-3 pop their menu just below the button's bottom-left
// corner. Other tags do nothing.
void TMotStatus3DForm::sbtn3dMenuClick(int tag) {
    QMenu* menus[4] = {nullptr, pmView, pmRstPos, pmConfig};
    QToolButton* buttons[4] = {sbtn3dTrace, sbtn3dView, sbtn3dResetPos, sbtn3dConfig};
    if (tag == 0)
        mnTaceViewMenuClick(0);
    else if (tag >= 1 && tag <= 3)
        menus[tag]->popup(buttons[tag]->mapToGlobal(QPoint(0, buttons[tag]->height())));
}

// A right-button release that ends a drag only ends the drag; otherwise it opens the trace menu
// below the button.
void TMotStatus3DForm::sbtn3dTraceMouseUp() {
    if (DragMode != 0)
        mouseUp();
    else
        pmTrace->popup(sbtn3dTrace->mapToGlobal(QPoint(0, sbtn3dTrace->height())));
}

void TMotStatus3DForm::mnEmulatorAxesViewClick(int tag) { ApplyViewPreset(tag); }

void TMotStatus3DForm::mnResetPositionClick(int tag) {
    if (tag == 3)
        ResetAllAxisPositions();
    else if (tag >= 0 && tag <= 2)
        ResetAxisPosition(ViewAxes[static_cast<size_t>(tag)]);
}

// The configuration window is built only when Emulator3DConfigForm is empty, and the form takes it
// out of MakeToolWindow's result. Tag 1 toggles the help overlay, keeps the menu check in step and
// redraws at once.
void TMotStatus3DForm::mn3dConfigurationClick(int tag) {
    if (tag == 0) {
        if (!Emulator3DConfigForm)
            Emulator3DConfigForm = MakeToolWindow(ToolWindow::Emulator3DConfig, nullptr).release();
        if (QWidget* dialog = Emulator3DConfigForm.data()) {
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
            dialog->raise();
        }
    } else if (tag == 1) {
        HelpShown = !HelpShown;
        mn3dHelp->setChecked(HelpShown);
        Render(HelpShown, HelpShown);
    }
}

void TMotStatus3DForm::mnTaceViewMenuClick(int tag) {
    // Keeps the configuration window's "Cmb3DTargetPosition" box in step with the chosen source:
    // item 0 for command, 1 for feedback, matching PositionSource.
    auto dialogSource = [](int item) {
        if (QWidget* dialog = Emulator3DConfigForm.data())
            if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Cmb3DTargetPosition")))
                combo->setCurrentIndex(item);
    };
    switch (tag) {
    case 0:
        TraceOn = !TraceOn;
        mnTraceView->setChecked(TraceOn);
        SetTrace(TraceOn);
        break;
    case 1: ClearMotionPath(); break;
    case 2:
        PositionSource = 0;
        mnCommandCount->setChecked(true);
        dialogSource(0);
        break;
    case 3:
        PositionSource = 1;
        mnFeedbackCount->setChecked(true);
        dialogSource(1);
        break;
    default: break;
    }
}

// Takes the form's size, not the panel's. The drag scaling in mouseMove divides by these values.
void TMotStatus3DForm::pnl3DEmulatorResize() {
    ViewWidth = width();
    ViewHeight = height();
    OnOpenGLResize(ViewWidth, ViewHeight);
}

// Mouse events on the panel are consumed here. A panel resize is handled and then still passed to
// the base filter.
bool TMotStatus3DForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == pnl3DEmulator) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: mouseDown(static_cast<QMouseEvent*>(e)); return true;
        case QEvent::MouseMove: mouseMove(static_cast<QMouseEvent*>(e)); return true;
        case QEvent::MouseButtonRelease: mouseUp(); return true;
        case QEvent::Resize: pnl3DEmulatorResize(); break;
        default: break;
        }
    } else if (watched == sbtn3dTrace && e->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        sbtn3dTraceMouseUp();
        return true;
    }
    return TMonitorFrame::eventFilter(watched, e);
}

// Edges are tested in form coordinates. On a 572 px wide form, a press at x 565 is 7 px from the
// right, under 10, so bit 0 (right edge) is set.
void TMotStatus3DForm::mouseDown(QMouseEvent* e) {
    const QPoint at = pnl3DEmulator->mapTo(this, e->position().toPoint());
    // The borderless window resizes from its right and bottom 10 pixels.
    if (isWindow() && e->button() == Qt::LeftButton) {
        const int edges = (width() - at.x() < 10 ? 1 : 0) | (height() - at.y() < 10 ? 2 : 0);
        if (edges) {
            const Qt::Edges qtEdges = (edges & 1 ? Qt::RightEdge : Qt::Edges()) | (edges & 2 ? Qt::BottomEdge : Qt::Edges());
            // The system resize is tried first. If it is refused, the drag is tracked by hand via
            // resizeStart_, resizeSize_ and the mouse grab.
            if (windowHandle() && windowHandle()->startSystemResize(qtEdges))
                return;
            resizeEdges_ = edges;
            resizeStart_ = e->globalPosition().toPoint();
            resizeSize_ = size();
            pnl3DEmulator->grabMouse();
            return;
        }
    }
    lastX = e->position().toPoint().x();
    lastY = e->position().toPoint().y();
    if (e->button() == Qt::LeftButton) {
        // Ctrl counts whether it is seen in the live keyboard state or in the event's own
        // modifiers.
        const bool ctrl = ((QGuiApplication::queryKeyboardModifiers() | e->modifiers()) & Qt::ControlModifier) != 0;
        DragMode = ctrl ? 3 : 1;
        pnl3DEmulator->grabMouse();
    } else if (e->button() == Qt::RightButton) {
        DragMode = 2;
        pnl3DEmulator->grabMouse();
    }
}

// During a manual resize the size follows the pointer's global offset from the press, only on the
// grabbed edges.
void TMotStatus3DForm::mouseMove(QMouseEvent* e) {
    if (resizeEdges_) {
        const QPoint d = e->globalPosition().toPoint() - resizeStart_;
        resize(resizeSize_.width() + (resizeEdges_ & 1 ? d.x() : 0),
               resizeSize_.height() + (resizeEdges_ & 2 ? d.y() : 0));
        return;
    }
    const int x = e->position().toPoint().x();
    const int y = e->position().toPoint().y();
    const int dx = x - lastX;
    const int dy = y - lastY;
    const int X = ViewAxes[0], Y = ViewAxes[1], Z = ViewAxes[2];
    switch (DragMode) {
    // Rotation is half a degree per pixel: dragging 10 px right adds 5 degrees to the third shown
    // axis's angle, and 10 px down adds 5 to the first's.
    case 1:
        SetAngle(X, GetAngle(X) + dy / 2.0);
        SetAngle(Z, GetAngle(Z) + dx / 2.0);
        lastX = x;
        lastY = y;
        break;
    case 2: {
        // Shift is measured as a fraction of the view: a 286 px drag on a 572 px view gives u = 1.
        // The shift is turned by the third axis's angle before being applied to the first two
        // axes.
        const double u = double(dx) / ViewWidth * 2;
        const double v = double(dy) / ViewHeight * 2;
        const double a = DegToRad(GetAngle(Z));
        SetTranslate(X, GetTranslate(X) + std::cos(a - std::sin(a) * v) * u);
        SetTranslate(Y, GetTranslate(Y) - std::sin(a + std::cos(a) * v) * u);
        SetTranslate(Z, GetTranslate(Z) + std::sin(DegToRad(GetAngle(X))) * v);
        lastX = x;
        lastY = y;
        break;
    }
    case 3: {
        // Zoom adds dx / ViewWidth to the scale, so 57.2 px on a 572 px view takes 1.2 to 1.3. The
        // result is clamped to 0.1..10. Only lastX advances because dy is not used.
        double scale = GetScale() + double(dx) / ViewWidth;
        SetScale(scale);
        scale = GetScale();
        if (scale > 10)
            SetScale(10);
        else if (scale < 0.1)
            SetScale(0.1);
        lastX = x;
        break;
    }
    // With no drag in progress nothing is rendered.
    default: return;
    }
    Render(HelpShown, HelpShown);
}

// A manual resize is ended before a drag, since mouseDown starts only one of them at a time.
void TMotStatus3DForm::mouseUp() {
    if (resizeEdges_) {
        resizeEdges_ = 0;
        pnl3DEmulator->releaseMouse();
        return;
    }
    if (DragMode != 0) {
        DragMode = 0;
        pnl3DEmulator->releaseMouse();
    }
}
