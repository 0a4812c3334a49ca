/*
 * Declares the linear interpolation page and the byte layout it uses in the shared work data. Each
 * axis record holds a group of per-axis fields, and each platform holds one block of commons;
 * AxisOf and CommonsOf return these as ByteViews, and the offsets below are relative to them. The
 * form keeps a little page state (current axis, op mode, vector speed mode), control handlers, and
 * the load/save hooks from its base. A move is split in two: TakeSnapshot gathers what a pass
 * needs on the GUI thread into a MoveSnapshot, and RunLinearMove takes that snapshot together with
 * a flag saying whether it runs on a worker.
 */
#pragma once
// The linear interpolation page (PageIndex 6): two or more selected axes move
// together along a line through interpolation map 0, relative or absolute,
// once or back and forth, at a vector speed or at ratios of the master
// axis's speeds.
#include "ByteView.h"
#include "MotionPageBase.h"
#include "WorkDataImage.h"

#include <QTimer>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAxesSelForm;
class TQUENSpinEdit;

// The page's sections: a group of fields in every axis's page record and a
// block of the page commons.
namespace lindata {
inline constexpr size_t AxisFields = workdata::axisrec::Linear;  // 472
// The per-axis fields sit 8 bytes apart. The assert below only requires the 4 bytes after
// AccDecSync (80) to end inside the 88-byte group.
inline constexpr size_t AxisFieldsSize = 88;
inline constexpr size_t Commons = workdata::common::Linear;  // 360
inline constexpr size_t CommonsSize = 104;

// Per-axis fields, from AxisFields.
inline constexpr size_t Distance = 0;
// Position1 and Position2 hold the two stored positions per axis, kept apart from the relative
// Distance at 0.
inline constexpr size_t Position1 = 8;
inline constexpr size_t Position2 = 16;
inline constexpr size_t SpeedMode = 24;
inline constexpr size_t MaxPps = 32;
inline constexpr size_t IniSpeed = 40;
inline constexpr size_t EndSpeed = 48;
inline constexpr size_t WorkSpeed = 56;
inline constexpr size_t Accel = 64;
inline constexpr size_t Decel = 72;
inline constexpr size_t AccDecSync = 80;

// Commons.
inline constexpr size_t OpMode = 0;
// From here the widths vary. MapSpeedMode and VectorMode take 4 bytes each. The ratio and vector
// values from 16 to 63 take 8 bytes each. The fields from 64 to 95 take 4 bytes each.
inline constexpr size_t MapSpeedMode = 8;
inline constexpr size_t VectorMode = 12;
inline constexpr size_t VelRatio = 16;
inline constexpr size_t AccRatio = 24;
inline constexpr size_t DecRatio = 32;
inline constexpr size_t VectorVel = 40;
inline constexpr size_t VectorAcc = 48;
inline constexpr size_t VectorDec = 56;
inline constexpr size_t VelCorrOpt1 = 64;
inline constexpr size_t VelCorrOpt2 = 68;
// The Lo/Hi pairs are interleaved: Selected is at 72 and 80, Current at 76 and 84.
inline constexpr size_t SelectedLo = 72;
inline constexpr size_t CurrentLo = 76;
inline constexpr size_t SelectedHi = 80;
inline constexpr size_t CurrentHi = 84;
inline constexpr size_t CurrentAxis = 88;
inline constexpr size_t Repeat = 92;
inline constexpr size_t Interval = 96;

// These compile-time checks keep each section's last field inside its section. Interval must end
// exactly at the commons' end: 96 + 8 = 104.
static_assert(AccDecSync + 4 <= AxisFieldsSize);
static_assert(Interval + 8 == CommonsSize);

// Views over one axis's field group and one platform's commons block for a platform index; the
// section offsets above index into these.
ByteView AxisOf(int platform, int axis);
ByteView CommonsOf(int platform);
} // namespace lindata

// Writes the page's defaults into the current platform's block (the stored
// selection stays).
void ResetLinearInterpolationWorkData();

class TLinearInterpolationForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit TLinearInterpolationForm(QWidget* owner = nullptr);
    ~TLinearInterpolationForm() override;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

    // WorkPage.
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override;
    void LoadWorkData() override;
    void SaveWorkData() override;
    // The base-class click is always forwarded with sender false.
    void OnMoveAxisSelectClick() override { OnMoveAxisSelectClickFrom(false); }
    void SetExpertMode(int expert) override;

    void InitAxesSelector(int axisCount);
    void OnMoveAxisSelectClickFrom(bool sender);
    // Takes a code and an argument from the caller; the codes it accepts are defined by its
    // implementation.
    void UpdateControls(int code, int arg);

    // Moves.
    void StartMove(int moveIndex) override { StartLinearMove(moveIndex); }
    void StopMove(int stopKind) override { btnIxLinearMoveStopKind(stopKind); }
    void StartLinearMove(int moveIndex);
    bool MapLinearAxes(const std::vector<int>& axes);
    void SetLinearSpeedPattern();
    void btnIxLinearMoveStopKind(int kind);

    // Handlers.
    void cmbIxLinear_OpModeChange(bool sender);
    void csedtIxLinear_DistanceChange(TQUENSpinEdit* sender);
    void chkIxLinear_ConfigSelectAllClick();
    void chkIxLinear_VectorModeClick();
    void csedtIxLinear_VelRChange(TQUENSpinEdit* sender);
    void csedtIxLinear_VelocityChange(TQUENSpinEdit* sender);
    void IxLinear_SpdModeChange(QComboBox* sender, bool user);
    void ApplyClick();
    void IxLinear_WorkDataModified();
    void pgcIxLinearSettingsChange();

    // Page state.
    int CurrentAxis = -1;
    int LinearOpMode = 0;
    int VectorSpeedMode = 0;
    // Starts at 1 until SetLanguage stores the code in use.
    int LanguageCode = 1;
    TAxesSelForm* Sel = nullptr;

    // Controls.
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label8;
    QWidget* pnlAxesSelect;
    QWidget* Panel3;
    QLabel* lblIxLine_MoveAxesSelInfo;
    QLabel* lblIxLine_MoveAxisCfgInfo;
    PageImage* imgMoveAxisSelect;
    QLabel* lblMoveAxisSelect;
    PageTabWidget* pgcIxLinearSettings;
    QWidget* tabIxLinear_ConfigSet;
    QWidget* tabIxLinear_SpeedSet;
    QWidget* tabIxLinear_ExtConfigSet;
    QWidget* GroupBox1;
    QLabel* lblIxLinear_OpMode;
    QComboBox* cmbIxLinear_OpMode;
    QLabel* lblIxLinear_SpdModeR;
    QComboBox* cmbIxLinear_SpdModeR;
    QCheckBox* chkIxLinear_VectorMode;
    QLabel* lblIxLinear_VelR;
    QLabel* lblIxLinear_AccR;
    QLabel* lblIxLinear_DecR;
    TQUENSpinEdit* csedtIxLinear_VelR;
    TQUENSpinEdit* csedtIxLinear_AccR;
    TQUENSpinEdit* csedtIxLinear_DecR;
    QLabel* lblIxLinear_VelRUnit;
    QLabel* lblIxLinear_AccRUnit;
    QLabel* lblIxLinear_DecRUnit;
    QLabel* lblIxLinear_Pos1;
    QLabel* lblIxLinear_Pos2;
    TQUENSpinEdit* csedtIxLinear_Pos1;
    TQUENSpinEdit* csedtIxLinear_Pos2;
    QLabel* lblIxLinear_MaxPPS;
    TQUENSpinEdit* csedtIxLinear_MaxPPS;
    QLabel* lblIxLinear_MinPPS;
    QLineEdit* edtIxLinear_MinPPS;
    QLabel* lblIxLinear_IniSpd;
    TQUENSpinEdit* csedtIxLinear_IniSpd;
    QLabel* lblIxLinear_EndSpd;
    TQUENSpinEdit* csedtIxLinear_EndSpd;
    QLabel* lblIxLinear_SpdMode;
    QComboBox* cmbIxLinear_SpdMode;
    QLabel* lblIxLinear_Vel;
    TQUENSpinEdit* csedtIxLinear_Vel;
    QLabel* lblIxLinear_Acc;
    TQUENSpinEdit* csedtIxLinear_Acc;
    QLabel* lblIxLinear_Dec;
    TQUENSpinEdit* csedtIxLinear_Dec;
    QCheckBox* chkIxLinear_AccDecSync;
    QPushButton* Apply;
    QComboBox* cmbIxLinear_VelCorrOpt1;
    QComboBox* cmbIxLinear_VelCorrOpt2;
    QCheckBox* chkIxLinear_ConfigSelectAll;
    QCheckBox* chkIxLinear_AutoRestart;
    QLabel* lblIxLinear_AutoRestartInterval;
    TQUENSpinEdit* csedtIxLinear_AutoRestartInterval;
    QLabel* lblIxLine_MoveModeInfo;
    QTimer* tmrMoveDone;  // a default-button run the board carries on with

    // What a pass needs, taken on the GUI thread.
    struct MoveSnapshot {
        int platform = 0;
        int opMode = 0;
        bool repeat = false;
        std::vector<int> axes;
        std::vector<double> distance, position1, position2;  // per listed axis
    };
    MoveSnapshot TakeSnapshot();
    // Returns a Refusal rather than a bool, so a caller learns why a pass did not run.
    Refusal RunLinearMove(const MoveSnapshot& s, int moveIndex, bool onWorker);

protected:
    // Overrides the base's hook for a change of move mode and its switch that enables or disables
    // the setting controls.
    void MoveModeChanged() override;
    void EnableSettingControls(bool enable) override;

private:
    void buildControls();
    std::vector<int> listedAxes() const;
    bool validAxis(int axis) const;
    ByteView rec(int axis) const;
    ByteView commons() const;
    void storeSelectorState() const;
    void restoreSelectorState() const;
    void applyVectorMode(bool store);
    void showSelection();
    void setColour(QLabel* label, bool same);
    void releaseOtherMaps();
    void refreshSnapshot();
    void checkMoveDone();
    void setCheck(QCheckBox* box, bool on);

    // Axes held by the page while it works; kept apart from the selector's stored state.
    std::vector<int> lockedAxes_;
    // Atomic, so the interval can be read by a pass that runs off the GUI thread while the page
    // changes it; 1000 until set.
    std::atomic<int> intervalMs_{1000};
    // Holds the latest MoveSnapshot for a pass to pick up.
    SnapshotSlot<MoveSnapshot> snapshot_;
    // True while the vector/master switch writes its own edits, so the change handlers can tell
    // those writes from user edits.
    bool switching_ = false;  // the vector/master switch sets its edits
};

std::unique_ptr<WorkPage> MakeLinearInterpolationPage(QWidget* owner);
