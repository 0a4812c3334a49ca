/*
 * Places and closes the frame's tool windows. ManageToolWindow records each window in a list of
 * QPointers, dropping entries whose window is gone. It then installs a Placement filter parented
 * to the window, which is deleted with it. The filter re-places the window on every Show the
 * program itself causes, and closes non-dialogs on an unmodified Escape. PlaceOverMainWindow
 * centres on the anchor, cascades past occupied spots and clamps to the screen. CloseOtherWindows
 * works from a snapshot of the visible top-level windows.
 */
#include "ToolWindowPlacement.h"

#include "MainForm.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace {

constexpr int CascadeStep = 24;
// What stays on the screen of a window pushed towards its edge: its title.
constexpr int KeptWidth = 100;
constexpr int KeptHeight = 50;

std::vector<QPointer<QWidget>>& managed() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

// The window the others open over: the main window once it shows, else the
// active window.
QWidget* anchor(const QWidget* window) {
    if (MainForm && MainForm->isVisible() && MainForm != window)
        return MainForm;
    QWidget* active = QApplication::activeWindow();
    return active && active != window && active->isVisible() ? active : nullptr;
}

bool spotTaken(const QWidget* window, QPoint spot) {
    for (const QPointer<QWidget>& w : managed())
        if (w && w != window && w->isVisible() && w->pos() == spot)
            return true;
    return false;
}

class Placement final : public QObject {
public:
    Placement(QWidget* window, bool closesOnEscape) : QObject(window), escape_(closesOnEscape) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* window = static_cast<QWidget*>(watched);
        // Spontaneous shows, such as the window system restoring a minimised window, keep the
        // window where the user left it.
        if (e->type() == QEvent::Show && !e->spontaneous())
            PlaceOverMainWindow(window);
        // An Escape no control of the window took (it reaches the window).
        if (escape_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
            window->close();
            // The Escape is consumed so that it goes no further once the window has closed.
            return true;
        }
        return false;
    }

private:
    bool escape_;
};

} // namespace

void PlaceOverMainWindow(QWidget* window) {
    if (!window)
        return;
    QWidget* over = anchor(window);
    QScreen* screen = over ? over->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The area is the anchor's frame, or the screen's free area when there is no anchor. With
    // neither, the window is not moved.
    const QRect area = over ? over->frameGeometry() : screen ? screen->availableGeometry() : QRect();
    if (!area.isValid())
        return;
    QPoint spot = area.center() - QPoint(window->width() / 2, window->height() / 2);
    // Each step moves down and right by 24 pixels, at most 16 times, so the furthest offset is 384
    // pixels from centre.
    for (int i = 0; i < 16 && spotTaken(window, spot); ++i)
        spot += QPoint(CascadeStep, CascadeStep);
    if (screen) {
        const QRect desk = screen->availableGeometry();
        // For example, on a desk from x 0 to 1919, a window 600 wide may start anywhere from -500
        // to 1819, so at least 100 pixels of its left or right stay visible.
        spot.setX(std::clamp(spot.x(), desk.left() - window->width() + KeptWidth, desk.right() - KeptWidth));
        // The max() keeps the range valid when the desk is shorter than 50 pixels.
        spot.setY(std::clamp(spot.y(), desk.top(), std::max(desk.top(), desk.bottom() - KeptHeight)));
    }
    window->move(spot);
}

void ManageToolWindow(QWidget* window) {
    if (!window)
        return;
    auto& windows = managed();
    windows.erase(std::remove_if(windows.begin(), windows.end(), [](const QPointer<QWidget>& w) { return !w; }),
                  windows.end());
    windows.emplace_back(window);
    // Dialogs are left to QDialog's own Escape handling, so only non-dialogs get the
    // close-on-Escape filter.
    window->installEventFilter(new Placement(window, !qobject_cast<QDialog*>(window)));
}

void CloseOtherWindows(const QWidget* except) {
    std::vector<QPointer<QWidget>> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != except && w->isVisible())
            shown.emplace_back(w);
    // A close handler may close or delete another of them.
    for (const QPointer<QWidget>& w : shown)
        if (w && w->isVisible() && !w->close() && w)
            w->hide();
}
