/*
 * Builds the shared chrome of a monitor window: a black 24-pixel title strip holding a logo, a bar
 * picture, the caption and four glyph buttons, plus three 3-pixel frame pictures down both sides
 * and along the bottom. It also owns a 55 ms timer that calls the subclass's refresh. placeFrame
 * lays all of these out from the current size, and runs on every resize and each time the frame is
 * shown or hidden. The frame starts hidden, and dragging by the title works only while the widget
 * is a top-level window.
 */
#include "MonitorFrame.h"

#include "MainForm.h"
#include "SkinResources.h"

#include <QEvent>

namespace {
// The dark window colour shows wherever the skin picture is null or leaves the label uncovered.
QLabel* picture(QWidget* parent, const char* name, const char* resource) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setScaledContents(true);
    l->setPixmap(LoadSkinPicture(QString::fromLatin1(resource)));
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, QColor(40, 44, 52));
    l->setPalette(pal);
    return l;
}

// The x given here is replaced by placeFrame, which moves each glyph against the right edge.
SkinLabel* sysIcon(QWidget* parent, const char* name, const char* text, int x) {
    auto* b = new SkinLabel(parent, name);
    b->setText(QString::fromLatin1(text));
    b->setAlignment(Qt::AlignCenter);
    b->setGeometry(x, 4, 16, 16);
    QPalette pal = b->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    b->setPalette(pal);
    return b;
}
} // namespace

TMonitorFrame::TMonitorFrame(int index, const char* form, const char* timerName, const QString& caption,
                             QWidget* owner)
    : QWidget(owner), index_(index) {
    setObjectName(QString::fromLatin1(form));
    setProperty("Tag", index);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    timer_ = new QTimer(this);
    timer_->setObjectName(QString::fromLatin1(timerName));
    // The timer is not started here; SetTimerEnabled starts and stops it.
    timer_->setInterval(55);
    connect(timer_, &QTimer::timeout, this, [this] { refresh(); });

    pnlTitle = new QWidget(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setAutoFillBackground(true);
    QPalette black = pnlTitle->palette();
    black.setColor(QPalette::Window, Qt::black);
    pnlTitle->setPalette(black);
    Title_Logo = picture(pnlTitle, "Title_Logo", "MSG_TITLE_LOGO");
    Title_Logo->setGeometry(0, 0, 24, 24);
    Title_Bar = picture(pnlTitle, "Title_Bar", "MSG_TITLE_BAR");
    Label1 = new QLabel(caption, pnlTitle);
    Label1->setObjectName(QStringLiteral("Label1"));
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);
    SysMenu_Mini = sysIcon(pnlTitle, "SysMenu_Mini", "_", 0);
    SysMenu_TopUp = sysIcon(pnlTitle, "SysMenu_TopUp", "v", 0);
    SysMenu_Top = sysIcon(pnlTitle, "SysMenu_Top", "^", 0);
    SysMenu_Close = sysIcon(pnlTitle, "SysMenu_Close", "x", 0);
    // Top and TopUp sit on the same spot, so whichever was raised last is the one seen and
    // clicked. Raising Top first shows "^" while the window is not held on top.
    SysMenu_Top->raise();
    SysMenu_Mini->onClick = [this] { SysMenu_MiniClick(); };
    SysMenu_Top->onClick = [this] { SysMenu_TopClick(); };
    SysMenu_TopUp->onClick = [this] { SysMenu_TopUpClick(); };
    SysMenu_Close->onClick = [this] { SysMenu_CloseClick(); };
    // Only the logo, bar and caption are filtered, so presses on the glyph buttons still reach
    // their own click handlers.
    for (QWidget* w : {static_cast<QWidget*>(Title_Logo), static_cast<QWidget*>(Title_Bar),
                       static_cast<QWidget*>(Label1)})
        w->installEventFilter(this);

    Layout_LeftBar = picture(this, "Layout_LeftBar", "MSG_FRAME");
    Layout_RightBar = picture(this, "Layout_RightBar", "MSG_FRAME");
    Layout_BottomBar = picture(this, "Layout_BottomBar", "MSG_FRAME");
    // Also runs placeFrame once before the first resize, so the pieces have a geometry before
    // anything is shown.
    ShowFloatingFrame(false);
}

// Everything hangs off the right edge. For a width of 400: Mini sits at 336, Top and TopUp at 356,
// Close at 378, and the caption is 280 wide from x 30.
void TMonitorFrame::placeFrame() {
    const int w = width();
    const int h = height();
    pnlTitle->setGeometry(0, 0, w, 24);
    Title_Bar->setGeometry(24, 0, w - 24, 24);
    Label1->setGeometry(30, 4, w - 120, 16);
    SysMenu_Mini->move(w - 64, 4);
    SysMenu_TopUp->move(w - 44, 4);
    SysMenu_Top->move(w - 44, 4);
    SysMenu_Close->move(w - 22, 4);
    Layout_LeftBar->setGeometry(0, 24, 3, h - 24);
    Layout_RightBar->setGeometry(w - 3, 24, 3, h - 24);
    Layout_BottomBar->setGeometry(0, h - 3, w, 3);
}

void TMonitorFrame::resizeEvent(QResizeEvent*) { placeFrame(); }

void TMonitorFrame::SetTimerEnabled(bool on) {
    if (on)
        timer_->start();
    else
        timer_->stop();
}

void TMonitorFrame::ShowFloatingFrame(bool shown) {
    placeFrame();
    for (QWidget* w : {pnlTitle, static_cast<QWidget*>(Layout_LeftBar), static_cast<QWidget*>(Layout_RightBar),
                       static_cast<QWidget*>(Layout_BottomBar)}) {
        w->setVisible(shown);
        if (shown)
            w->raise();
    }
}

void TMonitorFrame::SysMenu_CloseClick() {
    hide();
    ShowFloatingFrame(false);
    // MainForm may be null, so the container is told to show this monitor's index only when both
    // it and the docked form exist.
    if (MainForm && MainForm->DockedMotionStatusForm)
        MainForm->DockedMotionStatusForm->ShowMonitor(index_);
}

void TMonitorFrame::SysMenu_MiniClick() { showMinimized(); }

void TMonitorFrame::SysMenu_TopClick() {
    // Raising TopUp swaps the visible glyph to "v", which undoes this choice when clicked.
    SysMenu_TopUp->raise();
    onTop_ = true;
    if (isWindow()) {
        // Changing window flags hides a visible top-level widget in Qt, so show() brings it back.
        // A docked frame only records the choice.
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        show();
    }
}

void TMonitorFrame::SysMenu_TopUpClick() {
    SysMenu_Top->raise();
    onTop_ = false;
    if (isWindow()) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
    }
}

bool TMonitorFrame::eventFilter(QObject* watched, QEvent* e) {
    // Returning true swallows the event once the drag helper has used it; docked frames never
    // drag.
    if (isWindow() && drag_.handle(this, e))
        return true;
    return QWidget::eventFilter(watched, e);
}
