/*
 * Lays out the circular interpolation page's raw work-data fields as byte offsets and declares the
 * page that edits and runs them. The first group of offsets counts from the start of a platform's
 * commons block, and the second from the start of one axis's speed record. CommonsOf and SpeedOf
 * return views of those blocks, so every offset here is applied to such a view. The static_asserts
 * tie each block's size to the end of its last 4-byte field, so adding or moving a field breaks
 * the build until the size agrees. A run works from an ArcSnapshot of plain values rather than
 * from the controls.
 */
#pragma once
// The circular interpolation page's sections (PageIndex 7): a block of the
// page commons per platform and a speed record in every axis's page record.
// The work-data file holds them raw, so the offsets are a file format.
#include "ByteView.h"
#include "WorkDataImage.h"

#include <cstddef>

namespace circdata {
// Start of each axis's speed record within its axis page record; at 60 bytes long, the record
// covers 600 up to 660.
inline constexpr size_t SpeedRecord = workdata::axisrec::Circular;  // 600
inline constexpr size_t SpeedRecordSize = 60;
// Start of the page's commons within a platform's block; at 268 bytes long, it covers 552 up to
// 820.
inline constexpr size_t Commons = workdata::common::Circular;  // 552
inline constexpr size_t CommonsSize = 268;

// Commons; the gaps between the fields are reserved and never touched.
inline constexpr size_t ArcMode = 0;
// ArcMode and OpMode take 4 bytes each, so the first Rec0 field starts at 8.
inline constexpr size_t OpMode = 4;
inline constexpr size_t Rec0EndAngle = 8;
// Rec0 keeps one coordinate pair; Rec1 below keeps two, its fields 8 bytes apart from 80 to 104.
inline constexpr size_t Rec0X1 = 32;
inline constexpr size_t Rec0Y1 = 40;
inline constexpr size_t Rec1X1 = 80;
inline constexpr size_t Rec1X2 = 88;
inline constexpr size_t Rec1Y1 = 96;
inline constexpr size_t Rec1Y2 = 104;
// Rec2 holds an end angle as well as both coordinate pairs; the bytes from 120 up to 152 are
// reserved.
inline constexpr size_t Rec2EndAngle = 112;
inline constexpr size_t Rec2X1 = 152;
inline constexpr size_t Rec2X2 = 160;
inline constexpr size_t Rec2Y1 = 168;
inline constexpr size_t Rec2Y2 = 176;
// MapSpeedMode and VectorMode are 4 bytes apart; the ratios, vector speeds, Repeat and Interval
// that follow are 8 bytes apart.
inline constexpr size_t MapSpeedMode = 184;
inline constexpr size_t VectorMode = 188;
inline constexpr size_t VelRatio = 192;
inline constexpr size_t AccRatio = 200;
inline constexpr size_t DecRatio = 208;
inline constexpr size_t VectorVel = 216;
inline constexpr size_t VectorAcc = 224;
inline constexpr size_t VectorDec = 232;
inline constexpr size_t Repeat = 240;
inline constexpr size_t Interval = 248;
// The 4 bytes from 256 to 260 between Interval and ArcAxisX are reserved.
inline constexpr size_t ArcAxisX = 260;
inline constexpr size_t ArcAxisYItem = 264;
// 264 + 4 = 268: ArcAxisYItem is the last field of the commons.
static_assert(ArcAxisYItem + 4 == CommonsSize);

// Speed record of an axis.
inline constexpr size_t SpeedMode = 0;
// MaxPps to Decel sit 8 bytes apart after the SpeedMode field at 0.
inline constexpr size_t MaxPps = 8;
inline constexpr size_t IniSpeed = 16;
inline constexpr size_t EndSpeed = 24;
inline constexpr size_t WorkSpeed = 32;
inline constexpr size_t Accel = 40;
inline constexpr size_t Decel = 48;
inline constexpr size_t SpeedSync = 56;
// 56 + 4 = 60: SpeedSync ends the speed record.
static_assert(SpeedSync + 4 == SpeedRecordSize);

// Views of one axis's speed record and of a platform's commons; all offsets above are relative to
// these views.
ByteView SpeedOf(int platform, int axis);
ByteView CommonsOf(int platform);
} // namespace circdata

// Writes the page's defaults into the current platform's block: the commons
// and the speed records of all 64 axes (PCI and NWIO keep the end speed).
void ResetCircularInterpolationWorkData();

#include "MotionPageBase.h"

#include <QTimer>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TQUENSpinEdit;

// The circular interpolation page (PageIndex 7): X and a Y that can
// interpolate with it move along an arc through map 1 (centre and angle,
// centre and end point, or three points), once or repeatedly.
class TCircularInterpolationForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit TCircularInterpolationForm(QWidget* owner = nullptr);
    ~TCircularInterpolationForm() override;

    void FormCreate() override {}
    void FormShow() override;
    void FormClose() override;

    // WorkPage.
    StopKind frameStopKind() const override { return StopKind::Decelerate; }
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override;
    void LoadWorkData() override;
    void SaveWorkData() override;
    void SetExpertMode(int expert) override;

    void InitAxisList(int axisCount);
    void RestoreAxisSelection();
    int GetYAxis(int item) const;
    void ShowArcParameters(int mode);

    // Both move entry points forward to the page's own handlers; the move index becomes
    // StartArcMove's tag.
    void StartMove(int moveIndex) override { StartArcMove(moveIndex); }
    void StopMove(int stopKind) override { btnIxArc_MoveStopKind(stopKind); }
    void StartArcMove(int tag);
    int MapArcAxes();
    void btnIxArc_MoveStopKind(int kind);

    // Handlers.
    void cmbIxArc_MoveModeChange(bool sender);
    void cmbIxArc_OpModeChange(bool sender);
    void csedtIxArc_ParameterChange(TQUENSpinEdit* sender);
    void cmbIxArc_AxisSelLowChange(bool sender);
    void cmbIxArc_AxisSelHighChange(bool sender);
    void chkIxArc_IsVectorModeClick();
    void csedtIxArc_VelocityRChange(TQUENSpinEdit* sender);
    void csedtIxArc_VelocityChange(TQUENSpinEdit* sender);
    void IxArc_WorkDataModified();

    // Page state.
    int ArcMode = 0;
    int ArcOpMode = 0;
    double ArcX1 = 0, ArcY1 = 0, ArcX2 = 0, ArcY2 = 0;
    int EndAngleDeg = 0;
    // Atomic, so it can be read and written from more than one thread without a data race.
    std::atomic<int> LastResult{0};
    int LanguageCode = 1;

    // Controls.
    QLabel* Label1;
    QLabel* Label34;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label8;
    QLabel* lblIxArc_MoveMode;
    QComboBox* cmbIxArc_MoveMode;
    QLabel* lblIxArc_AxisSelLow;
    QComboBox* cmbIxArc_AxisSelLow;
    QLabel* lblIxArc_AxisSelHigh;
    QComboBox* cmbIxArc_AxisSelHigh;
    PageTabWidget* pgcIxArcSettings;
    QWidget* tabIxArc_WorkDistSet;
    QWidget* tabIxArc_WorkSpeedSet;
    QLabel* lblIxArc_OpMode;
    QComboBox* cmbIxArc_OpMode;
    QWidget* GroupBox1;
    QLabel* lblIxArc_SpdModeR;
    QComboBox* cmbIxArc_SpdModeR;
    QCheckBox* chkIxArc_IsVectorMode;
    QLabel* lblIxArc_VelR;
    QLabel* lblIxArc_AccR;
    QLabel* lblIxArc_DecR;
    TQUENSpinEdit* csedtIxArc_VelR;
    TQUENSpinEdit* csedtIxArc_AccR;
    TQUENSpinEdit* csedtIxArc_DecR;
    QLabel* lblIxArc_VelRUnit;
    QLabel* lblIxArc_AccRUnit;
    QLabel* lblIxArc_DecRUnit;
    QLabel* lblIxArc_ParamX1;
    QLabel* lblIxArc_ParamY1;
    QLabel* lblIxArc_ParamX2;
    QLabel* lblIxArc_ParamY2;
    QLabel* lblIxArc_EndAngle;
    TQUENSpinEdit* csedtIxArc_ParamX1;
    TQUENSpinEdit* csedtIxArc_ParamY1;
    TQUENSpinEdit* csedtIxArc_ParamX2;
    TQUENSpinEdit* csedtIxArc_ParamY2;
    TQUENSpinEdit* csedtIxArc_EndAngle;
    QLabel* lblIxArc_MaxPPS;
    TQUENSpinEdit* csedtIxArc_MaxPPS;
    QLabel* lblIxArc_MinPPS;
    QLineEdit* edtIxArc_MinPPS;
    QLabel* lblIxArc_IniSpd;
    TQUENSpinEdit* csedtIxArc_IniSpd;
    QLabel* lblIxArc_EndSpd;
    TQUENSpinEdit* csedtIxArc_EndSpd;
    QLabel* lblIxArc_SpdMode;
    QComboBox* cmbIxArc_SpdMode;
    QLabel* lblIxArc_Vel;
    TQUENSpinEdit* csedtIxArc_Vel;
    QLabel* lblIxArc_Acc;
    TQUENSpinEdit* csedtIxArc_Acc;
    QLabel* lblIxArc_Dec;
    TQUENSpinEdit* csedtIxArc_Dec;
    QCheckBox* chkIxArc_SpdSync;
    QCheckBox* chkIxLinear_ConfigSelectAll;
    QCheckBox* chkIxArc_AutoRestart;
    QLabel* lblIxArc_AutoRestartInterval;
    TQUENSpinEdit* csedtIxArc_AutoRestartInterval;
    QLabel* lblIxArc_MoveModeInfo;
    QTimer* tmrMoveDone;  // a board default-button run held until map 1 is done

    // Holds only values and no control pointers, so RunArcMove can be handed a copy together with
    // the onWorker flag.
    struct ArcSnapshot {
        int platform = 0;
        int arcMode = 0;
        int opMode = 0;
        int x = 0, y = 0;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int angle = 0;
        bool repeat = false;
    };
    ArcSnapshot TakeSnapshot();
    Refusal RunArcMove(const ArcSnapshot& s, int direction, bool onWorker);

protected:
    void MoveModeChanged() override;

private:
    void buildControls();
    ByteView commons() const;
    // Writes happen only while loading_ is zero, that is, while no load is filling the controls.
    bool storing() const { return !loading_; }
    void storeNow();
    void applyVectorMode();
    void setSpeedCaptions(bool fromSwitch, int languageCode);
    void paramCaptions(int languageCode);
    void writeSpeedPattern();
    void lock(bool locked);
    void checkMoveDone();
    void refreshSnapshot();
    void showResult(int code);

    int loading_ = 0;
    std::vector<int> lockedAxes_;
    // Repeat interval in milliseconds, atomic like LastResult; it starts at 1000.
    std::atomic<int> intervalMs_{1000};
    SnapshotSlot<ArcSnapshot> snapshot_;
};

std::unique_ptr<WorkPage> MakeCircularInterpolationPage(QWidget* owner);
