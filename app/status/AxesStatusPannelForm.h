#pragma once
// The status strip (TAxesStatusPannelForm): the bound platform and its
// devices, a window of four axes with servo LEDs and motion states, the
// window's shift buttons and the emergency-stop button.
#include "KrxMmFamily.h"
#include "StatusSkin.h"
#include "StatusStripWindow.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class CSelLib;
class QTimer;

// The board list of the PCI SDK: u16 count, then up to 16 records of 20 bytes.
using InstalledDeviceList = PmxDeviceList;
using InstalledDeviceRecord = PmxDeviceRecord;
static_assert(sizeof(InstalledDeviceRecord) == 20);
static_assert(sizeof(InstalledDeviceList) == 4 + 16 * 20);

class TAxesStatusPannelForm final : public QWidget, public StatusStripWindow {
public:
    explicit TAxesStatusPannelForm(QWidget* owner);
    ~TAxesStatusPannelForm() override;

    QWidget* widget() override { return this; }
    QWidget* pnlAxesLed() override { return pnlAxesLed_; }
    QWidget* pnlEmg() override { return pnlEmg_; }
    QLabel* lblPlatform() override { return lblPlatform_; }
    QLabel* lblPlatformInfo() override { return lblPlatformInfo_; }
    std::array<int, 4>& ShownAxes() override { return WindowAxes; }
    void InitPlatform() override;
    void ToggleEmergencyStop() override;

    void ShiftAxesWindow(int mode, int start);
    void UpdateAxisLabels();
    void UpdatePlatformLabel();
    void RefreshAxesStatus();
    void PaintServoLed(int slot, int frame);
    void tmrAxesStatusTimer();
    void tmrEmgStopTimer();
    void ServoON_Click(int slot);
    void onAxesShiftClickEvent(int tag);
    void onEmgStopClickEvent();
    void FormClose();

    static QString PciModelName(uint16_t deviceId);
    static QString RtexModelName(uint16_t deviceId);
    static QString MechModelName(uint16_t deviceId);
    // The device summary of a board list on that platform (0 PCI, 2 RTEX, 3
    // MECHATROLINK-III): model(count) for each model in table order, "None"
    // when no board is known.
    static QString DeviceSummary(int platform, const InstalledDeviceList& list);

    int WindowFirst = 0;
    int WindowSize = 4;
    std::array<int, 4> WindowAxes{0, 1, 2, 3};
    std::array<int, 4> LedFrame{};
    int EmgState = 0;
    InstalledDeviceList StripDeviceList{};

    QLabel* lblPlatform_;
    QLabel* lblPlatformInfo_;
    QWidget* pnlPlatformInfo;
    std::array<SkinLabel*, 4> imgAxesShift{};
    QLabel* imgAxesShiftBg;
    QLabel* imgAxedLedBg;
    std::array<SkinLabel*, 4> imgServoLed{};
    std::array<SkinLabel*, 4> AxisIdx{};
    SkinLabel* imgEmgStop0;
    SkinLabel* imgEmgStop1;
    QTimer* tmrAxesStatus;
    QTimer* tmrEmgStop;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // An alarm of a shown axis: the emergency stop goes on when it is off;
    // on a board every rising alarm also halts every axis.
    void SetEmergencyOnAlarm();
    // RTEX and MECHATROLINK-III: the pages' moves end and every axis of the
    // board stops at once.
    void StopEveryBoardAxis();
    void showEmgImage(int state);
    // RTEX and MECHATROLINK-III: the stop shown on or off, and held as shown.
    void showBoardEmergency(int state);
    // The emergency button's two looks fill its panel, whatever size the
    // main window docks it at.
    void fitEmergencyButton();
    QLabel* stateLabel(int slot) const;
    QLabel* axisLabel(int slot) const;

    CSelLib* lib_;
    QWidget* pnlAxesLed_;
    QWidget* pnlEmg_;
    QPixmap servoLed_;
    QPixmap background_;
    QPixmap btnEmg_;
    std::array<QPixmap, 4> axesShift_;
};
