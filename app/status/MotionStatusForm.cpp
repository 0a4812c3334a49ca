/*
 * Builds the monitor container: a row of skinned title tabs, each with a hidden blue overlay
 * marking the active tab and a caption on top, and a docked area at (9,30) where one monitor is
 * shown at a time. Clicking a tab sets CurrentMonitor, marks the tab and calls SwitchMonitor,
 * which parks every docked monitor and shows the chosen one. A tab's context menu floats a monitor
 * into a frameless window of its own; Floating and FloatCount record that, and ShowMonitor docks
 * it back and undoes both. FormCreate makes the monitors, and the destructor destroys them in
 * index order.
 */
#include "MotionStatusForm.h"

#include "ORBVIEW.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "WorkPageRegistry.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>

namespace {
constexpr QSize TabSize{132, 24};
// The docked area runs from (9,30) to (545,600), so it is 536 by 570 pixels.
constexpr int DockedWidth = 545 - 9;
constexpr int DockedHeight = 600 - 30;

const char* const TabCaptions[] = {"3D Emulator", "Motion I/O", "Motion State", "Position/Velocity"};
const char* const ItemNames[] = {"mn3DEmulator", "mnMotionIO", "mnMotionInfo", "mnMotionPosVel", "mnVelocity"};
const char* const ItemCaptions[] = {"3D Emulator", "Motion I/O", "Motion State", "Position/Velocity",
                                    "Velocity Graph"};

// The strip holds two frames: leaving a tab paints frame 0 and hovering paints frame 1. t must be
// 0..3, which the callers check.
QPixmap tabStrip(int t) {
    static const char* const names[] = {"BMP_MON_T0", "BMP_MON_T1", "BMP_MON_T2", "BMP_MON_T3"};
    return StatusSkinStrip(names[t], TabSize, 2);
}
} // namespace

TMotionStatusForm::TMotionStatusForm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TMotionStatusForm"));
    resize(909, 614);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    img3DBg = new QLabel(this);
    img3DBg->setObjectName(QStringLiteral("img3DBg"));
    img3DBg->setGeometry(9, 30, DockedWidth, DockedHeight);
    img3DBg->setPixmap(StatusSkinBackground("BMP_3D_BG", img3DBg->size()));
    img3DBg->hide();

    PopupFloatingMenu = new QMenu(this);
    PopupFloatingMenu->setObjectName(QStringLiteral("PopupFloatingMenu"));
    mn_Floating3DEmulator = PopupFloatingMenu->addMenu(QStringLiteral("Select Floating MotState Window"));
    mn_Floating3DEmulator->setObjectName(QStringLiteral("mn_Floating3DEmulator"));
    // The loop runs to MonitorCount inclusive, so floatItems gets one more action than there are
    // monitors. The last one is hidden below, and choosing it does nothing because Monitor returns
    // null for that number.
    for (int t = 0; t <= MonitorCount; ++t) {
        QAction* a = mn_Floating3DEmulator->addAction(QString::fromLatin1(ItemCaptions[t]));
        a->setObjectName(QString::fromLatin1(ItemNames[t]));
        a->setProperty("Tag", t);
        connect(a, &QAction::triggered, this, [this, t] { mnFloatinMenuClick(t); });
        floatItems[static_cast<size_t>(t)] = a;
    }
    floatItems[MonitorCount]->setVisible(false);

    for (int t = 0; t < MonitorCount; ++t) {
        const QByteArray tab = "imgMonTitle" + QByteArray::number(t);
        const QByteArray cap = "lblMonTitle" + QByteArray::number(t);
        const QByteArray act = "imgMonTitleActive" + QByteArray::number(t);
        auto* img = new SkinLabel(this, tab.constData(), t);
        // The tabs sit side by side with a 2-pixel gap, so x is 9, 143, 277 and 411 for t = 0, 1,
        // 2 and 3.
        img->setGeometry(9 + t * (TabSize.width() + 2), 4, TabSize.width(), TabSize.height());
        auto* active = new QLabel(this);
        active->setObjectName(QString::fromLatin1(act));
        active->setProperty("Tag", t);
        active->resize(TabSize);
        QPixmap look(TabSize);
        look.fill(QColor(0, 84, 166));
        active->setPixmap(look);
        active->hide();
        auto* label = new SkinLabel(this, cap.constData(), t);
        label->setText(QString::fromLatin1(TabCaptions[t]));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(img->geometry());
        QPalette white = label->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(white);
        // The image and the caption both take clicks, hover and the context menu, because the
        // caption lies over the image with the same geometry.
        for (SkinLabel* s : {img, label}) {
            s->onClick = [this, t] { onMonTitleMouseSelect(t); };
            s->onEnter = [this, t] { onMonTitleMouseHover(t); };
            s->onLeave = [this, t] { onMonTitleMouseLeave(t); };
            s->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(s, &QWidget::customContextMenuRequested, this,
                    [this, s](const QPoint& p) { PopupFloatingMenu->popup(s->mapToGlobal(p)); });
        }
        imgMonTitle[static_cast<size_t>(t)] = img;
        lblMonTitle[static_cast<size_t>(t)] = label;
        imgMonTitleActive[static_cast<size_t>(t)] = active;
    }
    FormCreate();
}

TMotionStatusForm::~TMotionStatusForm() {
    // FormClose: the monitors go in their order (floating ones are windows of their own).
    for (auto& m : monitors_)
        m.reset();
}

void TMotionStatusForm::FormCreate() {
    // Only missing monitors are created, so a repeated call keeps the existing ones.
    for (int i = 0; i < MonitorCount; ++i)
        if (!monitors_[static_cast<size_t>(i)])
            monitors_[static_cast<size_t>(i)] = MakeMonitor(i, this);
    for (int i = 0; i < MonitorCount; ++i)
        if (MonitorWindow* m = Monitor(i)) {
            m->widget()->setParent(this);
            // Each monitor is placed one pixel inside the docked area. SwitchMonitor and dock
            // later move it to (9,30).
            m->widget()->setGeometry(10, 31, DockedWidth - 1, DockedHeight - 1);
            m->widget()->show();
        }
    for (int t = 0; t < MonitorCount; ++t) {
        imgMonTitleActive[static_cast<size_t>(t)]->move(imgMonTitle[static_cast<size_t>(t)]->pos());
        // Every tab gets its normal frame before any hover happens.
        onMonTitleMouseLeave(t);
    }
    // The captions and the active look lie over the tabs.
    for (int t = 0; t < MonitorCount; ++t) {
        imgMonTitleActive[static_cast<size_t>(t)]->raise();
        lblMonTitle[static_cast<size_t>(t)]->raise();
    }
    // The form starts on monitor 2, the Motion State tab.
    onMonTitleMouseSelect(2);
}

MonitorWindow* TMotionStatusForm::Monitor(int monitor) {
    // Out-of-range numbers give null, including MonitorCount itself, which the hidden menu item
    // uses.
    if (monitor < 0 || monitor >= MonitorCount)
        return nullptr;
    return monitors_[static_cast<size_t>(monitor)].get();
}

bool TMotionStatusForm::MonitorFloats(int monitor) const {
    return monitor >= 0 && monitor < MonitorCount && Floating[static_cast<size_t>(monitor)] != 0;
}

void TMotionStatusForm::InitPlatform() {
    for (int i = 0; i < MonitorCount; ++i)
        if (MonitorWindow* m = Monitor(i))
            m->InitAxes();
    ShowMonitor(2);
}

void TMotionStatusForm::SetActiveTitle(int index) {
    if (index < 0 || index >= MonitorCount)
        return;
    // If this tab is already active, the method returns without touching the other overlays.
    if (imgMonTitleActive[static_cast<size_t>(index)]->isVisibleTo(this))
        return;
    for (int t = 0; t < MonitorCount; ++t)
        imgMonTitleActive[static_cast<size_t>(t)]->setVisible(t == index);
}

// CurrentMonitor and the active tab change even when SwitchMonitor returns early because the
// library is not loaded.
void TMotionStatusForm::onMonTitleMouseSelect(int tag) {
    CurrentMonitor = tag;
    SetActiveTitle(tag);
    SwitchMonitor(tag);
}

void TMotionStatusForm::SwitchMonitor(int tag) {
    // While the library is not loaded, nothing is shown or hidden.
    if (!LibraryLoaded.load())
        return;
    for (int i = 0; i < MonitorCount; ++i) {
        MonitorWindow* m = Monitor(i);
        // Floating monitors keep running in their own windows; only docked ones are parked and
        // their timers stopped.
        if (!m || Floating[static_cast<size_t>(i)])
            continue;
        m->SetTimerEnabled(false);
        // The 3D view keeps its surface: it is moved aside, never hidden.
        if (i == 0)
            m->widget()->move(800, m->widget()->y());
        else
            m->widget()->hide();
    }
    img3DBg->hide();
    // An out-of-range or floating tag leaves the docked area empty.
    if (tag < 0 || tag >= MonitorCount || Floating[static_cast<size_t>(tag)])
        return;
    MonitorWindow* m = Monitor(tag);
    if (!m)
        return;
    if (tag == 0) {
        img3DBg->show();
        // The background goes under the 3D view, which is raised just after.
        img3DBg->lower();
    }
    m->widget()->show();
    m->widget()->move(9, 30);
    m->widget()->raise();
    // The timer runs only while the axis count is above zero.
    m->SetTimerEnabled(AxisCount.load() > 0);
}

void TMotionStatusForm::mnFloatinMenuClick(int t) {
    // Only the four monitors float; the hidden speed-graph item does nothing.
    MonitorWindow* m = Monitor(t);
    if (!m || Floating[static_cast<size_t>(t)])
        return;
    QWidget* w = m->widget();
    // The 3D view is not hidden here, which matches how SwitchMonitor and CloseFloatingMonitor
    // move it aside instead.
    if (t != 0)
        w->hide();
    // This global position is taken before reparenting and is used only when there is no primary
    // screen.
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    w->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
    w->resize(555, 614);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The window is centred on the available area. For 1920x1040 at the origin, the centre is
        // (959,519), so the window's corner goes to (682,212).
        w->move(area.center() - QPoint(555 / 2, 614 / 2));
    } else {
        w->move(at);
    }
    m->ShowFloatingFrame(true);
    w->show();
    floatItems[static_cast<size_t>(t)]->setEnabled(false);
    imgMonTitle[static_cast<size_t>(t)]->setEnabled(false);
    lblMonTitle[static_cast<size_t>(t)]->setEnabled(false);
    m->SetTimerEnabled(AxisCount.load() > 0);
    Floating[static_cast<size_t>(t)] = 1;
    ++FloatCount;
    // The third float disables the submenu, so at least one of the four monitors stays docked.
    if (FloatCount > 2)
        mn_Floating3DEmulator->setEnabled(false);
    // Floating the monitor being shown would leave the docked area empty, so the first other
    // docked monitor is selected.
    if (t == CurrentMonitor)
        for (int i = 0; i < MonitorCount; ++i)
            if (i != CurrentMonitor && !Floating[static_cast<size_t>(i)]) {
                onMonTitleMouseSelect(i);
                break;
            }
}

void TMotionStatusForm::dock(int index, int left, int top) {
    // There is no null check here: index must name an existing monitor, which ShowMonitor checks
    // before calling.
    QWidget* w = Monitor(index)->widget();
    // The widget is reparented only when it floats or belongs to another parent. Qt::Widget drops
    // the window flags that floating set.
    if (w->parentWidget() != this || w->isWindow())
        w->setParent(this, Qt::Widget);
    w->setGeometry(left, top, DockedWidth, DockedHeight);
    w->show();
    w->raise();
}

// This docks the monitor and shows it. Unlike SwitchMonitor, it starts the timer whatever the axis
// count, and it does not hide other docked monitors: the raise in dock only puts this one above
// them.
void TMotionStatusForm::ShowMonitor(int index) {
    CurrentMonitor = index;
    img3DBg->hide();
    MonitorWindow* m = Monitor(index);
    if (!m)
        return;
    if (index == 0) {
        img3DBg->show();
        img3DBg->lower();
    }
    SetActiveTitle(index);
    dock(index, 9, 30);
    floatItems[static_cast<size_t>(index)]->setEnabled(true);
    imgMonTitle[static_cast<size_t>(index)]->setEnabled(true);
    lblMonTitle[static_cast<size_t>(index)]->setEnabled(true);
    m->SetTimerEnabled(true);
    // The float bookkeeping is undone only if the monitor was floating, so docking an already
    // docked monitor leaves FloatCount unchanged.
    if (Floating[static_cast<size_t>(index)]) {
        --FloatCount;
        if (FloatCount < 3)
            mn_Floating3DEmulator->setEnabled(true);
    }
    Floating[static_cast<size_t>(index)] = 0;
}

void TMotionStatusForm::CloseFloatingMonitor(int monitor) {
    MonitorWindow* m = Monitor(monitor);
    if (!m)
        return;
    // The widget is parked the same way SwitchMonitor parks it, before the monitor's own close
    // handler runs.
    if (monitor == 0)
        m->widget()->move(800, m->widget()->y());
    else
        m->widget()->hide();
    m->SysMenu_CloseClick();
}

void TMotionStatusForm::onMonTitleMouseHover(int tag) {
    if (tag >= 0 && tag < MonitorCount)
        PaintSkinFrame(imgMonTitle[static_cast<size_t>(tag)], tabStrip(tag), 1);
}

void TMotionStatusForm::onMonTitleMouseLeave(int tag) {
    if (tag >= 0 && tag < MonitorCount)
        PaintSkinFrame(imgMonTitle[static_cast<size_t>(tag)], tabStrip(tag), 0);
}

void TMotionStatusForm::paintEvent(QPaintEvent*) {
    // The background is loaded once, on the first paint, and then reused for every paint after.
    static const QPixmap bg = StatusSkinBackground("BMP_MOT_BG", QSize(555, 614));
    QPainter p(this);
    OBVDrawImageFromHBITMAP(&bg, &p, 0, 0, 555, 614, 0, 0, 0, 0, -1, -1);
}
