#pragma once
// What the monitor container and the status strip use of each of the four
// monitors (0 3D view, 1 motion I/O, 2 motion information, 3 position grid):
// the axis window, the refresh timer, the floating frame and the close that
// docks a floating monitor back.
class QWidget;

class MonitorWindow {
public:
    virtual ~MonitorWindow() = default;
    virtual QWidget* widget() = 0;
    // After every platform bind.
    virtual void InitAxes() = 0;
    // The strip moved its window: flag (shift modes 2 and up), first and last axis.
    virtual void SetAxesWindow(bool flag, int first, int last) = 0;
    // The monitor's refresh timer.
    virtual void SetTimerEnabled(bool on) = 0;
    virtual bool TimerEnabled() const = 0;
    // Title bar and the three frame bars of the floating window.
    virtual void ShowFloatingFrame(bool shown) = 0;
    // The floating window's close: hides the monitor and its frame, then the
    // container docks it back.
    virtual void SysMenu_CloseClick() = 0;
};
