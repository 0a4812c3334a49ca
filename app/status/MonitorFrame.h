#pragma once
// The part every monitor shares: its title bar and frame for the floating
// window (drag, minimise, stay on top, close back into the container) and
// its refresh timer.
#include "MonitorWindow.h"
#include "StatusSkin.h"
#include "WindowDrag.h"

#include <QTimer>
#include <QWidget>

class TMonitorFrame : public QWidget, public MonitorWindow {
public:
    // index: the monitor's number in the container; timerName: its refresh timer.
    TMonitorFrame(int index, const char* form, const char* timerName, const QString& caption, QWidget* owner);

    QWidget* widget() override { return this; }
    void SetTimerEnabled(bool on) override;
    bool TimerEnabled() const override { return timer_->isActive(); }
    void ShowFloatingFrame(bool shown) override;
    void SysMenu_CloseClick() override;

    void SysMenu_MiniClick();
    void SysMenu_TopClick();
    void SysMenu_TopUpClick();
    bool StaysOnTop() const { return onTop_; }

    QTimer* refreshTimer() const { return timer_; }
    int monitorIndex() const { return index_; }

    QWidget* pnlTitle;
    QLabel* Title_Logo;
    QLabel* Title_Bar;
    QLabel* Label1;
    SkinLabel* SysMenu_Mini;
    SkinLabel* SysMenu_TopUp;
    SkinLabel* SysMenu_Top;
    SkinLabel* SysMenu_Close;
    QLabel* Layout_LeftBar;
    QLabel* Layout_RightBar;
    QLabel* Layout_BottomBar;

protected:
    // The timer's tick.
    virtual void refresh() = 0;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placeFrame();

    int index_;
    QTimer* timer_;
    WindowDrag drag_;
    bool onTop_ = false;
};
