#pragma once
// The home setup page: home mode, clear mode, direction (networked), ORG
// and EZ logic, EZ count, escape and offset distances, ERC at completion
// and the home speed pattern, one row per setting; ORG and EZ Apply.
#include "SetupPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TQUENSpinEdit;

class TMotSetHomeForm : public SetupPage {
    Q_OBJECT
public:
    TMotSetHomeForm(TSettingsForm* settings, QWidget* parent);

    void LoadConfig() override;
    void RefreshColours() override;
    void ShowNothing() override;

    enum Row : int {
        HomeMode,
        Hpcm,
        Direction,
        OrgLogic,
        EzLogic,
        EzCount,
        EscDist,
        Offset,
        ErcOut,
        VelocityMode,
        Velocity,
        Acceleration,
        Deceleration,
        RevVel,
        RowCount
    };

    std::array<QWidget*, RowCount> Controls{};
    std::array<QLabel*, RowCount> Labels{};  // null where the control colours itself
    QWidget* Panel1;
    QGroupBox* grpMotHome_Speed;
    QCheckBox* chkMotHome_AccDecSync;
    QPushButton* btnMotHome_OrgLogicApply;
    QPushButton* btnMotHome_EzLogicApply;

    QComboBox* list(Row row) const;
    TQUENSpinEdit* number(Row row) const;
    QWidget* colourElement(Row row) const;

public slots:
    void changed(int row);
    void btnMotHome_OrgLogicApplyClick();
    void btnMotHome_EzLogicApplyClick();

private:
    // The device's values of every row for an axis (outputs preset to 0).
    struct Device {
        std::array<double, RowCount> v{};
        std::array<bool, RowCount> read{};
    };
    Device readDevice(int axis) const;
    const motioncfg::Field* fieldOf(Row row) const;
    bool equal(Row row, int axis, const Device& d) const;
    void colourRow(Row row, const Device& d);
};
