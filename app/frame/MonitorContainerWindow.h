#pragma once
// What the frame uses of the monitor container (TMotionStatusForm) and its
// four monitors: 0 3D view, 1 motion I/O, 2 motion info, 3 positions and
// speeds.
class MonitorWindow;
class QWidget;

class MonitorContainerWindow {
public:
    static constexpr int MonitorCount = 4;
    virtual ~MonitorContainerWindow() = default;
    virtual QWidget* widget() = 0;
    // After a bind: the four monitors for the new platform.
    virtual void InitPlatform() = 0;
    // Shows the monitor of that number in the container (with a library loaded).
    virtual void SwitchMonitor(int monitor) = 0;
    // True while the monitor floats outside the container (its menu item is
    // disabled then).
    virtual bool MonitorFloats(int monitor) const = 0;
    // Closes a floating monitor as the shut-down does: the 3D view is first
    // moved to left 800, the others hidden, then its close handler runs.
    virtual void CloseFloatingMonitor(int monitor) = 0;
    // Docks the monitor back and makes it the current one (its floating
    // window was closed).
    virtual void ShowMonitor(int monitor) = 0;
    // The monitor of that number, null outside 0..3 or before it exists.
    virtual MonitorWindow* Monitor(int monitor) = 0;
};
