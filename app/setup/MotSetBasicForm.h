#pragma once
// The basic setup page: command-pulse output, user units, encoder input,
// INP, ALM and EL settings, shown from the device after the record, with
// the four Apply buttons. Each setting is one row of a field table: its
// control, its field per platform, its device reading and the element it
// colours; the handlers work on rows.
#include "SetupPage.h"

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TQUENSpinEdit;

class TMotSetBasicForm : public SetupPage {
    Q_OBJECT
public:
    TMotSetBasicForm(TSettingsForm* settings, QWidget* parent);

    void LoadConfig() override;
    void RefreshColours() override;
    void ShowNothing() override;

    // Whether the PCI axis loaded last sits on a QX220a board (process-wide).
    static bool Qx220aAxis;

    enum Row : int {
        OutputMode,
        UnitDistance,
        UnitSpeed,
        InputMode,
        InverseDirection,
        EncoderFilter,
        InOutRatio,
        EnableInp,
        InpLogic,
        AlmLogic,
        AlmStopMode,
        ElLogic,
        ElStopMode,
        ElnOff,
        ElpOff,
        RowCount
    };

    QComboBox* cmbMotBasic_OutputMode;
    TQUENSpinEdit* csedtMotBasic_UnitDistance;
    TQUENSpinEdit* csedtMotBasic_UnitSpeed;
    QComboBox* cmbMotBasic_InputMode;
    QCheckBox* chkMotBasic_InverseDirection;
    QCheckBox* chkMotBasic_EncoderFilter;
    QLabel* lblMotBasic_FilterNote;
    TQUENSpinEdit* csedtMotBasic_InOutRatio;
    QCheckBox* chkMotBasic_EnableINP;
    QComboBox* cmbMotBasic_InpLogic;
    QComboBox* cmbMotBasic_AlmLogic;
    QComboBox* cmbMotBasic_AlmStopMode;
    QComboBox* cmbMotBasic_ElLogic;
    QComboBox* cmbMotBasic_ElStopMode;
    QGroupBox* grpMotBasic_ManualEL;
    QCheckBox* chkMotBasic_ElnOFF;
    QCheckBox* chkMotBasic_ElpOFF;
    QPushButton* btnMotBasic_InpLogicApply;
    QPushButton* btnMotBasic_AlmApply;
    QPushButton* btnMotBasic_ElApply;
    QPushButton* btnMotBasic_ManualELApply;
    QLabel* lblMotBasic_OutputModeLabel;
    QLabel* lblMotBasic_UnitDistanceLabel;
    QLabel* lblMotBasic_UnitSpeedLabel;
    QLabel* lblMotBasic_InputModeLabel;
    QLabel* lblMotBasic_InOutRatioLabel;
    QLabel* lblMotBasic_InpLogicLabel;
    QLabel* lblMotBasic_AlmLogicLabel;
    QLabel* lblMotBasic_AlmStopModeLabel;
    QLabel* lblMotBasic_ElLogicLabel;
    QLabel* lblMotBasic_ElStopModeLabel;

    // The element a row colours (its label, or the check box itself).
    QWidget* colourElement(Row row) const;
    // The output mode of each list position, as the list stands.
    const std::vector<int>& OutputModes() const { return outputModes_; }

public slots:
    void changed(int row);  // every change handler
    void btnMotBasic_InpLogicApplyClick();
    void btnMotBasic_AlmApplyClick();
    void btnMotBasic_ElApplyClick();
    void btnMotBasic_ManualELApplyClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Reading {
        bool read = false;  // false: the platform reads nothing for it
        bool equal = true;
    };
    // Device value(s) of a row for the selected axis against its stored field.
    Reading compare(Row row, int axis) const;
    double controlValue(Row row, bool* empty) const;
    void showValue(Row row, double v);
    void colourRow(Row row);
    void applyLogic(Row row, int property);
    bool deviceValue(Row row, int axis, double* v) const;
    const motioncfg::Field* fieldOf(Row row) const;
    NwioPart partOf(Row row) const;

    std::vector<int> outputModes_;
    std::array<QWidget*, RowCount> controls_{};
};
