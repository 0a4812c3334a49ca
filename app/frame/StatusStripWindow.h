#pragma once
// What the frame uses of the status strip (TAxesStatusPannelForm): its
// panels docked into the main window, the platform labels, the four shown
// axes and its two operations.
#include <array>

class QLabel;
class QWidget;

class StatusStripWindow {
public:
    virtual ~StatusStripWindow() = default;
    virtual QWidget* widget() = 0;
    // Docked into the main window's panels of the same names.
    virtual QWidget* pnlAxesLed() = 0;
    virtual QWidget* pnlEmg() = 0;
    virtual QLabel* lblPlatform() = 0;
    virtual QLabel* lblPlatformInfo() = 0;
    // The axis number shown in each of the four axis cells.
    virtual std::array<int, 4>& ShownAxes() = 0;
    // After a bind: rebuilds the strip for DevicePlatform and AxisCount.
    virtual void InitPlatform() = 0;
    virtual void ToggleEmergencyStop() = 0;
};
