#pragma once
// The speed setup page: maximum and initial speed, the derived minimum
// speed, speed mode, working velocity, acceleration and deceleration with
// their coupling, and on PCI the rate/time units per axis. It writes
// nothing to the device.
#include "SetupPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TQUENSpinEdit;

class TMotSetSpeedForm : public SetupPage {
    Q_OBJECT
public:
    TMotSetSpeedForm(TSettingsForm* settings, QWidget* parent);

    void LoadConfig() override;
    void RefreshColours() override;
    void ShowNothing() override;

    enum Row : int { MaxPps, InitialSpeed, VelocityMode, Velocity, Acceleration, Deceleration, RowCount };

    // 0 rates, 1 times, per axis; not part of the image.
    std::array<int, 64> AccDecUnitMode{};

    std::array<QWidget*, RowCount> Controls{};
    std::array<QLabel*, RowCount> Labels{};
    QLineEdit* edtMotSpd_MinPPS;
    QCheckBox* chkMotSpd_AccDecSync;
    std::array<QComboBox*, 2> UnitLists{};  // Tag 0 acceleration, 1 deceleration
    std::array<TQUENSpinEdit*, 2> TimeFields{};

    TQUENSpinEdit* number(Row row) const;
    QComboBox* speedModeList() const;
    // Whether the time fields lie in front of the rate fields.
    bool TimesInFront() const { return timesInFront_; }

    // ms to reach the velocity at a rate, and the rate from such a time;
    // a zero divisor gives 0.
    static double TimeFromRate(double velocity, double rate);
    static double RateFromTime(double velocity, double ms);

public slots:
    void changed(int row);
    void cmbMotSpd_AccDecUnitChange(int tag);
    void csedtMotSpd_AccDecTimeChange(int tag);

protected:
    void showEvent(QShowEvent* e) override;

private:
    const motioncfg::Field* fieldOf(Row row) const;
    // The device's values in row order; false in read where nothing is read.
    void readDevice(int axis, std::array<double, RowCount>& v, std::array<bool, RowCount>& read) const;
    void colour(Row row, const std::array<double, RowCount>& v, const std::array<bool, RowCount>& read);
    void setTimesInFront(bool front);
    double value(Row row) const;

    bool timesInFront_ = false;
};
