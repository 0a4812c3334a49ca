#pragma once
// The device list page (Device Info sheet): the devices of the bound
// platform above the information pane of the selected one.
#include "DeviceListWindow.h"
#include "SelLib.h"  // PmxDeviceList

#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QScrollBar;
class QTextBrowser;
class QTreeWidget;

class TMonitoringForm final : public QWidget, public DeviceListWindow {
    Q_OBJECT
public:
    explicit TMonitoringForm(QWidget* owner = nullptr);

    QWidget* widget() override { return this; }
    void ShowDeviceList() override;
    void ListPciDevices() override;
    void ListRtexDevices() override;
    void ListNwioNodes();
    void ListMechDevices();

    static QString PciModelName(int deviceId);
    static QString NwioModelName(int type, int slot, int channels);

    PmxDeviceList PciDeviceList{};
    // The information page last chosen; the pane stays blank, as no device
    // pages ship with the program.
    QString DeviceInfoPath;

    QLabel* Label1;
    QLabel* lblDeviceListLabel;
    QTreeWidget* lstvMonitor_DeviceList;
    QLabel* lblDeviceInfoLabel;
    QWidget* pnlWebBrowser;
    QTextBrowser* WebBrowser1;
    QScrollBar* sbMonitor_OpScrollBar;

public slots:
    void lstvMonitor_DeviceListSelectItem();

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void setColumns(int platform);
    void addRow(const QString& c0, const QString& c1, const QString& c2, const QString& c3, const QString& c4);
    void listOneBoard(int platform, const char* model);
    void fitColumns();

    std::array<int, 5> columnWidths_{};
};
