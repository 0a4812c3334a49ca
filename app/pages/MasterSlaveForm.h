#pragma once
// The master/slave page (PageIndex 8): a slave axis registered to, or
// released from, its master inside the platform library, with its maximum
// speed and direction, the master's output mode and (expert) the master's
// speed settings. GUI thread only; the registration lives in the library.
#include "ByteView.h"
#include "MotionPageBase.h"
#include "ProcessValues.h"
#include "WorkDataImage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TQUENSpinEdit;

// The page's section: one record per axis (PCI and NWIO) and the stored
// slave axis in the commons.
namespace msdata {
inline constexpr size_t RecordOffset = workdata::axisrec::MasterSlave;  // 704
inline constexpr size_t RecordSize = 68;
inline constexpr size_t SlaveAxis = workdata::common::MasterSlave;  // 904

inline constexpr size_t SlaveMaxSpeed = 0;
inline constexpr size_t SlaveInverse = 8;
inline constexpr size_t SpeedMode = 16;
inline constexpr size_t MaxPps = 24;
inline constexpr size_t IniSpeed = 32;
inline constexpr size_t WorkSpeed = 40;
inline constexpr size_t Accel = 48;
inline constexpr size_t Decel = 56;
inline constexpr size_t SpdSync = 64;
static_assert(RecordOffset + RecordSize <= workdata::axisrec::PositionCompare);

// Empty views off PCI and NWIO and for an axis outside 0..63.
ByteView Record(int platform, int axis);
ByteView SlaveAxisField(int platform);
} // namespace msdata

// Writes the page's defaults into the current platform's block (PCI and
// NWIO only).
void ResetMasterSlaveWorkData();

class TMasterSlaveForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit TMasterSlaveForm(QWidget* owner = nullptr);

    void FormCreate() override {}
    void FormShow() override;
    void FormClose() override {}

    // WorkPage: no frame stop.
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override { (void)withAxes, InitAxisList(axisCount); }
    void LoadWorkData() override;
    void SaveWorkData() override;
    void Stop(StopKind) override {}
    void WaitUntilIdle() override {}
    void SetExpertMode(int expert) override;
    void StartMove(int) override { btnMS_RegisterSlaveClick(); }
    void StopMove(int) override { btnMS_UnregisterSlaveClick(); }

    void InitAxisList(int axisCount);
    void RefreshSlaveState();
    void ShowSlaveState(int state);
    void cmbMS_SlaveAxisSelectChange();
    void chkMS_SlaveInverseClick();
    void btnMS_RegisterSlaveClick();
    void btnMS_UnregisterSlaveClick();
    void csedtMS_SlaveMaxSpdChange();
    void MS_WorkDataModified();
    void cmbMS_SpdModeChange();
    void csedtMS_SpeedCfgChange(TQUENSpinEdit* sender);
    void btnMS_SpdSetClick();

    // Page state.
    int SlaveAxis = 0;
    double SlaveMaxSpeed = 0;
    int SlaveInverse = 0;
    int SlaveState = 0;
    int MasterAxis = 0;
    int MasterSpeedMode = 0;
    double MasterMaxPPS = 0, MasterIniSpeed = 0, MasterWorkSpeed = 0, MasterAccel = 0, MasterDecel = 0;
    double MasterMinPPS = 0;
    double VelRatio = 0, AccRatio = 0, DecRatio = 0;

    // Controls.
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* lblMS_SlaveAxisSelect;
    QComboBox* cmbMS_SlaveAxisSelect;
    QLabel* lblMS_SlaveMaxSpd;
    TQUENSpinEdit* csedtMS_SlaveMaxSpd;
    QCheckBox* chkMS_SlaveInverse;
    QLabel* lblMS_SlaveState;
    QLabel* lblMS_ChkSlaveState;
    QTabWidget* pgcMSSettings;
    QWidget* tabMS_ConfigSet;
    QWidget* tabMS_SpeedSet;
    QLabel* lblMS_MasterAxis;
    QLabel* lblMS_ChkMasterAxis;
    QLabel* lblP2P_SpdModeR;
    QComboBox* cmbMS_MasterCmdMode;
    PageImage* Image1;
    QLabel* lblMS_MaxPPS;
    TQUENSpinEdit* csedtMS_MaxPPS;
    QLabel* lblMS_MinPPS;
    QLineEdit* edtMS_MinPPS;
    QLabel* lblMS_IniSpd;
    TQUENSpinEdit* csedtMS_IniSpd;
    QLabel* lblMS_SpdMode;
    QComboBox* cmbMS_SpdMode;
    QLabel* lblMS_Vel;
    TQUENSpinEdit* csedtMS_Vel;
    QLabel* lblMS_Acc;
    TQUENSpinEdit* csedtMS_Acc;
    QLabel* lblMS_Dec;
    TQUENSpinEdit* csedtMS_Dec;
    QCheckBox* chkMS_SpdSync;
    PageImage* imgCfgBtn0;
    QLabel* lblCfgBtn0;

private:
    void buildControls();
    void showState(int state, int languageCode);
    bool storesData() const;
    bool validAxis(int axis) const { return axis >= 0 && axis < 64 && axis < AxisCount.load(); }
};

std::unique_ptr<WorkPage> MakeMasterSlavePage(QWidget* owner);
