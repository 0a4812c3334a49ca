#pragma once
// Tab controls whose keys and wheel reach only the tabs the user sees. Qt
// skips disabled tabs on Ctrl+Tab, the arrow keys and the wheel, but not
// hidden ones, so a page or settings tab the program hides (a page the
// platform does not offer, an expert tab in beginner mode) would show
// without its tab. Every tab control of the program is one of these.
#include <QPoint>
#include <QTabBar>
#include <QTabWidget>

// The tab shown next to `from` in the direction of `step` (+1 or -1),
// wrapping at the ends when asked; -1 when no other tab is shown.
int NextShownTab(const QTabBar* bar, int from, int step, bool wrap);

// The arrow keys on the focused bar and a wheel notch over it step to the
// neighbouring shown tab, without wrapping.
class ShownTabBar : public QTabBar {
public:
    explicit ShownTabBar(QWidget* parent = nullptr) : QTabBar(parent) {}

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    QPoint turned_;  // wheel angle not yet a whole notch
};

// Ctrl+Tab and Ctrl+Shift+Tab inside the control step through its shown
// tabs, wrapping, whichever control of it has the focus; with no other tab
// shown the key goes on to the control around it.
class ShownTabWidget : public QTabWidget {
public:
    explicit ShownTabWidget(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
