/*
 * Tab navigation here skips hidden and disabled tabs. NextShownTab finds the next usable tab;
 * ShownTabBar uses it for arrow keys and wheel notches without wrapping, and ShownTabWidget uses
 * it for Ctrl+Tab with wrapping. The first ShownTabWidget installs one program-wide TabKeyRoute
 * filter, which turns Ctrl+Tab away from any widget inside a ShownTabWidget so the key climbs to
 * the tab widget's keyPressEvent.
 */
#include "ShownTabs.h"

#include "ProgramFilter.h"

#include <QApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QStyle>
#include <QWheelEvent>

namespace {

bool ctrlTab(const QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    return (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && (k->modifiers() & Qt::ControlModifier);
}

bool insideShownTabs(const QWidget* w) {
    // The walk starts at the parent, not at the widget itself, and stops at the window.
    for (const QWidget* p = w; !p->isWindow() && (p = p->parentWidget());)
        if (dynamic_cast<const ShownTabWidget*>(p))
            return true;
    return false;
}

// Ctrl+Tab and Ctrl+Shift+Tab pass every control on their way up to the tab
// control around it: a list takes the key's tab character for a search of
// its items and would end the key there. One filter for the program.
class TabKeyRoute : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The tab widget itself is let through, so its keyPressEvent can act on the key.
        if (!ctrlTab(e) || !watched->isWidgetType() || dynamic_cast<ShownTabWidget*>(watched) ||
            !insideShownTabs(static_cast<QWidget*>(watched)))
            return false;
        // Left unaccepted, the key goes on to the parent.
        e->ignore();
        return true;
    }
};

} // namespace

int NextShownTab(const QTabBar* bar, int from, int step, bool wrap) {
    const int n = bar->count();
    // The search tries at most count - 1 other tabs and returns -1 when none qualifies. With wrap,
    // the index is taken modulo count, so 5 tabs, from 4, step 1 gives 0; without wrap, the search
    // stops at the first end.
    for (int k = 1; k < n; ++k) {
        int i = from + k * step;
        if (wrap)
            i = (i % n + n) % n;
        else if (i < 0 || i >= n)
            return -1;
        if (bar->isTabVisible(i) && bar->isTabEnabled(i))
            return i;
    }
    return -1;
}

void ShownTabBar::keyPressEvent(QKeyEvent* e) {
    if (e->key() != Qt::Key_Left && e->key() != Qt::Key_Right) {
        e->ignore();
        return;
    }
    // Left means back in left-to-right layouts and Right means back in right-to-left ones; other
    // keys are ignored so they go to the parent.
    const bool back = e->key() == (isRightToLeft() ? Qt::Key_Right : Qt::Key_Left);
    const int next = NextShownTab(this, currentIndex(), back ? -1 : 1, false);
    if (next >= 0)
        setCurrentIndex(next);
}

void ShownTabBar::wheelEvent(QWheelEvent* e) {
    // A touchpad's pixel scroll only scrolls the row; a wheel notch steps a tab.
    const QInputDevice* device = e->device();
    if (!style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, this) ||
        (device && device->capabilities().testFlag(QInputDevice::Capability::PixelScroll))) {
        QTabBar::wheelEvent(e);
        return;
    }
    // Angle deltas add up until a whole notch of 120 is reached on either axis. A positive notch
    // steps back one tab and a negative one steps forward.
    turned_ += e->angleDelta();
    const int x = turned_.x() / QWheelEvent::DefaultDeltasPerStep;
    const int y = turned_.y() / QWheelEvent::DefaultDeltasPerStep;
    int step = 0;
    if (x > 0 || y > 0)
        step = -1;
    else if (x < 0 || y < 0)
        step = 1;
    if (step != 0) {
        turned_ = QPoint();
        const int next = NextShownTab(this, currentIndex(), step, false);
        if (next >= 0) {
            setCurrentIndex(next);
            e->accept();
            return;
        }
    }
    // With no tab to step to, QWidget's handler leaves the event ignored, so it passes to the
    // parent.
    QWidget::wheelEvent(e);
}

ShownTabWidget::ShownTabWidget(QWidget* parent) : QTabWidget(parent) { InstallProgramFilter<TabKeyRoute>(); }

void ShownTabWidget::keyPressEvent(QKeyEvent* e) {
    const bool tab = e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab;
    if (!tab || !(e->modifiers() & Qt::ControlModifier)) {
        e->ignore();
        return;
    }
    const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
    // Shift with Tab counts as going back. The search wraps, so Ctrl+Tab on the last usable tab
    // goes to the first.
    const int next = NextShownTab(tabBar(), currentIndex(), back ? -1 : 1, true);
    if (next < 0) {
        e->ignore();
        return;
    }
    setCurrentIndex(next);
    // If the page change left no widget focused, the tab bar takes the focus so further Ctrl+Tab
    // keys still arrive.
    if (!QApplication::focusWidget())
        tabBar()->setFocus();
}
