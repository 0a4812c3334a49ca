#pragma once
// The manual-pulse-generator page (PageIndex 10): one axis handed to the
// board's PA/PB pulse input, its input decoding, gain, filter and speeds,
// and pulse-generator moves (home, unlimited, relative, absolute) with an
// immediate stop. No lock, no move flags: the frame never stops its moves.
#include "MotionPageBase.h"
#include "ProcessValues.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TQUENSpinEdit;

// The page's one stored value: the axis last chosen (PCI and NWIO).
namespace pulsardata {
inline constexpr size_t PulsarAxis = 1072;  // workdata::common::ManualPulser
}

class TManualPulsarForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit TManualPulsarForm(QWidget* owner = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

    // WorkPage: no save, load, reset or frame stop.
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override { (void)withAxes, InitAxisList(axisCount); }
    void LoadWorkData() override {}
    void SaveWorkData() override {}
    void Stop(StopKind) override {}
    void WaitUntilIdle() override {}
    void SetExpertMode(int expert) override;
    void StartMove(int) override { btnPulsar_MoveClick(); }
    void StopMove(int) override { btnPulsar_EStopClick(); }

    void InitAxisList(int axisCount);
    void cmbPulsar_AxisSelectChange();
    void cmbPulsar_MoveModeChange(bool sender);
    void cmbPulsar_HomeTypeChange();
    void csedtPulsar_PositionChange(bool sender);
    void cmbPulsar_SpdModeChange(bool sender);
    void cmbPulsar_NoiseFilterABChange();
    void csedtPulsar_SpeedCfgChange(TQUENSpinEdit* sender);
    void Pulsar_WorkDataModified();
    void onCfgBtnClickEvent(int tag);
    void btnPulsar_SpdSetClick();
    void btnPulsar_MoveClick();
    void btnPulsar_EStopClick();
    void ShowPulsarInputState(int axis);
    void ReadAxisSettings(int axis);
    void UpdateControls(int kind);

    // Page state.
    std::array<int, 64> MoveModes;
    int CurrentAxis = 0;
    int PulsarActive = 0;
    int HomeType = 0;
    double MoveValue = 1000.0;
    int InputMode = 4;
    int IsInverse = 0;
    int GainFactor = 1;
    int DivFactor = 2048;
    int SpdMode = 2;
    double MaxPps = 655350.0;
    double MinPps = 10.0;
    double IniSpeed = 0.0;
    double WorkSpeed = 10000.0;
    double Accel = 100000.0;
    double Decel = 100000.0;
    int NoiseFilterAB = 0;
    int ZeroEntered = 0;

    // Controls.
    QLabel* Label1;
    QLabel* Label25;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* lblPulsar_AxisSelect;
    QComboBox* cmbPulsar_AxisSelect;
    QLabel* lblPulsar_IsActive;
    QLabel* lblPulsar_IsActiveResult;
    QTabWidget* pgcPulsar_Settings;
    QWidget* tabPulsar_ConfigSet;
    QWidget* tabPulsar_SpeedSet;
    QWidget* tabPulsar_ExConfigSet;
    QLabel* lblPulsar_MoveMode;
    QComboBox* cmbPulsar_MoveMode;
    QLabel* lblPulsar_Position;
    QComboBox* cmbPulsar_HomeType;
    TQUENSpinEdit* csedtPulsar_Position;
    QLabel* lblPulsar_MaxVel;
    TQUENSpinEdit* csedtPulsar_MaxSpeed;
    QGroupBox* grpPulsar_InMode;
    QLabel* lblPulsar_InputMode;
    QComboBox* cmbPulsar_InputMode;
    QCheckBox* chkPulsar_IsInverse;
    QGroupBox* grpPulsar_GainSet;
    QLabel* lblPulsar_GainFactor;
    QLabel* lblPulsar_DivFactor;
    TQUENSpinEdit* csedtPulsar_GainFactor;
    TQUENSpinEdit* csedtPulsar_DivFactor;
    QLabel* lblPulsar_SpdMode;
    QComboBox* cmbPulsar_SpdMode;
    QLabel* lblPulsar_MaxPPS;
    TQUENSpinEdit* csedtPulsar_MaxPPS;
    QLabel* lblPulsar_MinPPS;
    QLineEdit* edtPulsar_MinPPS;
    QLabel* lblPulsar_IniSpd;
    TQUENSpinEdit* csedtPulsar_IniSpd;
    QLabel* lblPulsar_Vel;
    TQUENSpinEdit* csedtPulsar_Vel;
    QLabel* lblPulsar_Acc;
    TQUENSpinEdit* csedtPulsar_Acc;
    QLabel* lblPulsar_Dec;
    TQUENSpinEdit* csedtPulsar_Dec;
    QCheckBox* chkPulsar_SpdSync;
    QPushButton* btnPulsar_SpdSet;
    QGroupBox* grpPulsar_NoiseFilterAB;
    QLabel* lblPulsar_NoiseFilterAB;
    QComboBox* cmbPulsar_NoiseFilterAB;
    PageImage* imgCfgBtn[3] = {};
    QLabel* lblCfgBtn[3] = {};

private:
    void buildControls();
    bool axisChosen() const { return CurrentAxis >= 0 && CurrentAxis < 64 && CurrentAxis < AxisCount.load(); }
    // The home type and the position share one place: the one in front is
    // shown, the other hidden.
    void frontPositionField(bool edit);
    bool showingRead_ = false;
    TQUENSpinEdit* zeroEdit_ = nullptr;
};

std::unique_ptr<WorkPage> MakeManualPulsarPage(QWidget* owner);
