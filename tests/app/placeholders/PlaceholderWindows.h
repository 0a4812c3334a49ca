/*
 * Declares doubles for the status strip, device list, monitor container, single monitors and tool
 * windows. Each is a QWidget that also implements one of the frame's window interfaces and returns
 * itself from widget(). Getters give the frame the double's own labels, panels and shown-axes
 * array to write into, while operations only log. The container keeps a child widget and a
 * floating flag for each monitor, which tests set and the frame reads through MonitorFloats. A
 * monitor stores its timer switch but runs no timer.
 */
#pragma once
// Doubles of the status and menu windows: empty forms with the members the
// frame writes, whose operations only record their calls.
#include "DeviceListWindow.h"
#include "MonitorContainerWindow.h"
#include "MonitorWindow.h"
#include "StatusStripWindow.h"
#include "WorkMenuWindow.h"

#include <QWidget>

#include <array>

// A forward declaration is enough because only QLabel pointers are held.
class QLabel;

class PlaceholderStatusStrip final : public QWidget, public StatusStripWindow {
public:
    explicit PlaceholderStatusStrip(QWidget* owner);
    QWidget* widget() override { return this; }
    QWidget* pnlAxesLed() override { return axesLed_; }
    QWidget* pnlEmg() override { return emg_; }
    QLabel* lblPlatform() override { return platform_; }
    QLabel* lblPlatformInfo() override { return platformInfo_; }
    // Returned by reference so the frame can change which axes are shown; it starts as axes 0 to
    // 3.
    std::array<int, 4>& ShownAxes() override { return shown_; }
    void InitPlatform() override;
    void ToggleEmergencyStop() override;

private:
    QWidget* axesLed_;
    QWidget* emg_;
    QLabel* platform_;
    QLabel* platformInfo_;
    std::array<int, 4> shown_{0, 1, 2, 3};
};

class PlaceholderDeviceList final : public QWidget, public DeviceListWindow {
public:
    explicit PlaceholderDeviceList(QWidget* owner);
    QWidget* widget() override { return this; }
    void ShowDeviceList() override;
    void ListPciDevices() override;
    void ListRtexDevices() override;
};

class PlaceholderMonitorContainer final : public QWidget, public MonitorContainerWindow {
public:
    explicit PlaceholderMonitorContainer(QWidget* owner);
    ~PlaceholderMonitorContainer() override;
    QWidget* widget() override { return this; }
    void InitPlatform() override;
    void SwitchMonitor(int monitor) override;
    bool MonitorFloats(int monitor) const override;
    void CloseFloatingMonitor(int monitor) override;
    void ShowMonitor(int monitor) override;
    // Returns nullptr for any index, so callers get no monitor from this double.
    MonitorWindow* Monitor(int) override { return nullptr; }

    // Tests float a monitor with this.
    void setFloating(int monitor, bool floats);
    // Returns monitor n's child widget, or nullptr when n is out of range.
    QWidget* monitor(int n) const;

private:
    std::array<QWidget*, MonitorCount> monitors_{};
    // Value-initialised, so every monitor starts docked.
    std::array<bool, MonitorCount> floating_{};
};

// A monitor double: an empty form whose operations record their calls.
class PlaceholderMonitor final : public QWidget, public MonitorWindow {
public:
    PlaceholderMonitor(int index, QWidget* owner);
    QWidget* widget() override { return this; }
    void InitAxes() override;
    void SetAxesWindow(bool flag, int first, int last) override;
    // Only stores the switch for TimerEnabled to report.
    void SetTimerEnabled(bool on) override { timer_ = on; }
    bool TimerEnabled() const override { return timer_; }
    // The floating frame request is ignored.
    void ShowFloatingFrame(bool) override {}
    void SysMenu_CloseClick() override;

private:
    int index_;
    bool timer_ = false;
};

// Debug center, interrupt monitor, speed graph and the 3D view's range dialog.
class PlaceholderToolWindow final : public QWidget {
public:
    PlaceholderToolWindow(const char* form, const char* caption, QWidget* owner);
    ~PlaceholderToolWindow() override;
};
