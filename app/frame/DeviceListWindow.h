#pragma once
// What the frame uses of the device list page (TMonitoringForm), docked into
// the Device Info sheet.
class QWidget;

class DeviceListWindow {
public:
    virtual ~DeviceListWindow() = default;
    virtual QWidget* widget() = 0;
    // Title, columns and rows for DevicePlatform.
    virtual void ShowDeviceList() = 0;
    // The rows of the PCI boards (with the boards' axis records) and of the
    // RTEX board, as Apply All refreshes them.
    virtual void ListPciDevices() = 0;
    virtual void ListRtexDevices() = 0;
};
