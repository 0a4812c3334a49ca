/*
 * Declares the point-to-point page as a TMotionPageBase subclass that overrides its form handlers,
 * work-data load and save, and move start and stop. The page keeps one axis selector per mode, and
 * MultiAxisMode decides which one currentSelector returns. A move is split in two steps.
 * TakeSnapshot copies what a pass needs while it is on the GUI thread. RunMove then works only
 * from that copy, so it can also run on a worker. snapshot_ and the atomic intervalMs_ are the
 * state that both threads can reach.
 */
#pragma once
// The point-to-point page (PageIndex 5): moves one axis or a set of axes by
// a distance, to position 1 or 2, or at constant velocity, once or back and
// forth in repeat, on every platform.
#include "ByteView.h"
#include "MotionPageBase.h"

#include <QTimer>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TAxesSelForm;
class TQUENSpinEdit;

class TP2PForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit TP2PForm(QWidget* owner = nullptr);
    ~TP2PForm() override;

    // The form system's handlers.
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

    // WorkPage.
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override;
    void LoadWorkData() override;
    void SaveWorkData() override;
    // The base class's click is forwarded with sender false. OnMoveAxisSelectClickFrom takes the
    // flag so that other callers can pass true.
    void OnMoveAxisSelectClick() override { OnMoveAxisSelectClickFrom(false); }
    void SetExpertMode(int expert) override;

    // Page operations.
    void InitAxesSelectors(int axisCount);
    void SyncAxesSelectors();
    void StartMove(int moveIndex) override;
    void StopMove(int stopKind) override;
    void UpdateControls(int what, int enable);
    void OnMoveAxisSelectClickFrom(bool sender);

    // Handlers.
    void rdoP2P_MoveModeClick(QRadioButton* sender);
    void cmbP2P_OpModeChange(bool sender);
    void csedtP2P_DistanceChange(TQUENSpinEdit* sender);
    void cmbP2P_SpeedRatioChange(QObject* sender);
    void csedtP2P_SpeedCfgChange(TQUENSpinEdit* sender);
    void cmbP2P_SpdModeChange(bool sender);
    void btnP2P_SpdSetClick();
    void pgcP2PSettingsChange();
    void chkP2P_ConfigSelectAllClick();
    void chkP2P_AutoRestartClick();
    void csedtP2P_AutoRestartIntervalChange();
    void P2P_WorkDataModified();

    // Page state.
    int MultiAxisMode = 0;
    // Starts at -1 rather than 0, so no axis counts as current until one is set.
    int CurrentAxis = -1;
    int SingleModeAxis = 0;
    int OpMode = 0;
    int LanguageCode = 1;

    // Controls.
    QRadioButton* rdoP2P_SxMode;
    QRadioButton* rdoP2P_MxMode;
    QWidget* pnlP2P_SelAxesSx;
    QWidget* pnlP2P_SelAxesMx;
    TAxesSelForm* SelSx = nullptr;
    TAxesSelForm* SelMx = nullptr;
    QLabel* Label1;
    QLabel* Label2;
    QWidget* Panel3;
    QLabel* lblP2P_MoveAxesSelInfo;
    QLabel* Label3;
    QLabel* lblP2P_MoveAxisCfgInfo;
    PageImage* imgMoveAxisSelect;
    QLabel* lblMoveAxisSelect;
    PageTabWidget* pgcP2PSettings;
    QWidget* tabP2PSettings_WorkDist;
    QWidget* tabP2PSettings_WorkSpeed;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* lblP2P_OpMode;
    QComboBox* cmbP2P_OpMode;
    QLabel* lblP2P_SpdModeR;
    QComboBox* cmbP2P_SpdModeR;
    QLabel* lblP2P_VelR;
    QLabel* lblP2P_AccR;
    QLabel* lblP2P_DecR;
    TQUENSpinEdit* csedtP2P_VelR;
    TQUENSpinEdit* csedtP2P_AccR;
    TQUENSpinEdit* csedtP2P_DecR;
    QLabel* lblP2P_VelReal;
    QLabel* lblP2P_AccReal;
    QLabel* lblP2P_DecReal;
    QLabel* lblP2P_Pos1;
    QLabel* lblP2P_Pos2;
    TQUENSpinEdit* csedtP2P_Pos1;
    TQUENSpinEdit* csedtP2P_Pos2;
    QLabel* lblP2P_MaxPPS;
    TQUENSpinEdit* csedtP2P_MaxPPS;
    QLabel* lblP2P_MinPPS;
    QLineEdit* edtP2P_MinPPS;
    QLabel* lblP2P_IniSpd;
    TQUENSpinEdit* csedtP2P_IniSpd;
    QLabel* lblP2P_EndSpd;
    TQUENSpinEdit* csedtP2P_EndSpd;
    QLabel* lblP2P_SpdMode;
    QComboBox* cmbP2P_SpdMode;
    QLabel* lblP2P_Vel;
    TQUENSpinEdit* csedtP2P_Vel;
    QLabel* lblP2P_Acc;
    TQUENSpinEdit* csedtP2P_Acc;
    QLabel* lblP2P_Dec;
    TQUENSpinEdit* csedtP2P_Dec;
    QCheckBox* chkP2P_AccDecSync;
    QPushButton* btnP2P_SpdSet;
    QCheckBox* chkP2P_ConfigSelectAll;
    QCheckBox* chkP2P_AutoRestart;
    QLabel* lblP2P_AutoRestartInterval;
    TQUENSpinEdit* csedtP2P_AutoRestartInterval;
    QLabel* Label8;
    QLabel* lblP2P_MoveModeInfo;
    QTimer* tmrMoveDone;  // a default-button run that the device runs on

    // What a pass needs, taken on the GUI thread.
    struct MoveSnapshot {
        int platform = 0;
        int multi = 0;
        int opMode = 0;
        bool repeat = false;
        std::vector<int> axes;
        double pos1 = 0, pos2 = 0;
        std::vector<double> distance, position1, position2;  // multi mode, per listed axis
    };
    // Reads the page's controls, so it must run on the GUI thread and before the pass that uses
    // its result.
    MoveSnapshot TakeSnapshot();
    // One move pass with the snapshot (GUI thread or worker).
    Refusal RunMove(const MoveSnapshot& s, int moveIndex, bool onWorker);

protected:
    void StoreMoveMode(int which, int value) override;
    void MoveModeChanged() override;
    void EnableSettingControls(bool enable) override;

private:
    void buildControls();
    TAxesSelForm* makeSelector(QWidget* panel, int count, int mode);
    TAxesSelForm* currentSelector() const { return MultiAxisMode ? SelMx : SelSx; }
    std::vector<int> listedAxes() const;
    bool validAxis(int axis) const;
    ByteView rec(int axis) const;
    ByteView commons() const;
    void storeSelectorState(TAxesSelForm* sel, int multi) const;
    void restoreSelectorState(TAxesSelForm* sel, int multi) const;
    void layoutRows();
    void applyOpModeStates();
    void positionCaptions();
    void configurationInfo();
    void writeSpeedRatio(int axis, ByteView from);
    void writeSpeedPattern(int axis, ByteView from);
    void stopAxes(const std::vector<int>& axes, int multi, int kind);
    void readDevicePattern(int axis, int* mode, double* work, double* acc, double* dec, double* ini);
    void setRealLabel(QLabel* label, double ratio, double base, bool accel);
    void refreshRealLabels();
    void setColour(QLabel* label, bool same);
    void forEachTarget(const std::function<void(ByteView)>& f);
    void checkMoveDone();
    void selectedInfo();
    int positionCaptionMode_ = 0;  // the mode (0 relative, 1 absolute) whose captions the position edits show
    void setSelectedText(const QString& text);
    void setCheck(QCheckBox* box, bool on);

    std::vector<int> lockedAxes_;
    // Atomic so that a pass on a worker can read the repeat interval while the GUI thread changes
    // it. It starts at 1000 ms, before any work data is loaded.
    std::atomic<int> intervalMs_{1000};
    // The place where a MoveSnapshot is handed over between the GUI thread and a pass.
    SnapshotSlot<MoveSnapshot> snapshot_;
};

// Makes the page as the main window does: constructed, then its FormCreate.
std::unique_ptr<WorkPage> MakeP2PPage(QWidget* owner);
