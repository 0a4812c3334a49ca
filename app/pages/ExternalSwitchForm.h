#pragma once
// The external-switch page (PageIndex 11, PCI): one axis started on an
// external-switch move (relative, absolute or velocity) that the board runs
// once the axis's DR input rises, its stops, the switch-input state, and in
// expert mode the unit distance, DR logic and noise filter of the axis.
#include "MotionPageBase.h"
#include "ProcessValues.h"
#include "WorkDataImage.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QTabWidget;
class TQUENSpinEdit;

namespace exswitchdata {
inline constexpr size_t MoveMode = workdata::axisrec::ExternalSwitch;  // 1080
inline constexpr size_t Axis = workdata::common::ExternalSwitch;       // 1156
} // namespace exswitchdata

class TExternalSwitchForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit TExternalSwitchForm(QWidget* owner = nullptr);

    void FormCreate() override { MoveModes.fill(2); }
    void FormShow() override;
    void FormClose() override {}

    // WorkPage: no save, load, reset or frame stop.
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override { (void)withAxes, InitAxisList(axisCount); }
    void LoadWorkData() override {}
    void SaveWorkData() override {}
    void Stop(StopKind) override {}
    void WaitUntilIdle() override {}
    void SetExpertMode(int expert) override;
    void StartMove(int) override { btnExSwitch_MoveExClick(); }
    void StopMove(int kind) override { kind ? btnExSwitch_EStopClick() : btnExSwitch_StopClick(); }

    void InitAxisList(int axisCount);
    void cmbExSwitch_AxisSelectChange();
    void cmbExSwitch_MoveModeChange(bool sender);
    void UpdatePositionField(int code);
    void btnExSwitch_MoveExClick();
    void btnExSwitch_StopClick();
    void btnExSwitch_EStopClick();
    void onCfgSetBtnClickEvent(int tag);
    void ExSwitch_WorkDataModified();
    void ShowSwitchInputState(int axis);

    // Page state.
    std::array<int, 64> MoveModes;
    int CurrentAxis = 0;
    int SwitchState = 0;
    double MoveValue = 0.0;
    double UnitDistValue = 1.0;
    int DrLogic = 0;
    int NoiseFilter = 1;

    // Controls.
    QLabel* Label1;
    QLabel* Label25;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* lblExSwitch_AxisSelect;
    QComboBox* cmbExSwitch_AxisSelect;
    QLabel* lblExSwitch_IsActive;
    QLabel* lblExSwitch_IsActiveResult;
    QTabWidget* pgcPulsar_Settings;
    QWidget* tabExSwitch_ConfigSet;
    QWidget* tabExSwitch_ExConfigSet;
    QLabel* lblExSwitch_MoveMode;
    QComboBox* cmbExSwitch_MoveMode;
    QLabel* lblExSwitch_Position;
    TQUENSpinEdit* csedtExSwitch_Position;
    // The fixed picture of the move: the DR input starting it.
    QLabel* Image1;
    QGroupBox* grpExSwitch_UnitDist;
    QLabel* lblExSwitch_UnitDist;
    TQUENSpinEdit* csedtExSwitch_UnitDist;
    QGroupBox* grpExSwitch_DrLogic;
    QLabel* lblExSwitch_DrLogic;
    QComboBox* cmbExSwitch_DrLogic;
    QGroupBox* grpExSwitch_NoiseFilterApplySet;
    QLabel* lblExSwitch_NoiseFilter;
    QComboBox* cmbExSwitch_NoiseFilter;
    PageImage* imgCfgSetBtn[3] = {};

private:
    void buildControls();
    bool axisChosen() const { return CurrentAxis >= 0 && CurrentAxis < 64 && CurrentAxis < AxisCount.load(); }
};

std::unique_ptr<WorkPage> MakeExternalSwitchPage(QWidget* owner);
