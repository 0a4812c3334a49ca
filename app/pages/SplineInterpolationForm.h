#pragma once
// The spline interpolation page's sections (PageIndex 14): a block of the page
// commons per platform and a speed record in every axis's page record. The
// work-data file holds them raw, so the offsets are a file format.
#include "ByteView.h"
#include "WorkDataImage.h"

#include <cstddef>

namespace splinedata {
inline constexpr size_t SpeedRecord = workdata::axisrec::Spline;  // 1688
inline constexpr size_t SpeedRecordSize = 60;
// The eight bytes before the page's own fields belong to no field of it.
inline constexpr size_t Commons = workdata::common::Spline + 8;  // 7400
inline constexpr size_t CommonsSize = 420;
inline constexpr int MaxPoints = 20;

inline constexpr size_t XTable = 0;    // double[20]
inline constexpr size_t YTable = 160;  // double[20]
inline constexpr size_t InCount = 320;
inline constexpr size_t OutCount = 324;
inline constexpr size_t Points = 328;
inline constexpr size_t ResetMode = 336;
inline constexpr size_t ResetFlag = 340;
inline constexpr size_t ResetSpeeds = 344;  // double[6]
inline constexpr size_t Repeat = 392;
inline constexpr size_t Interval = 400;
inline constexpr size_t AxisX = 412;
inline constexpr size_t AxisYItem = 416;
static_assert(AxisYItem + 4 == CommonsSize);
static_assert(YTable == XTable + 8 * MaxPoints && InCount == YTable + 8 * MaxPoints);

inline constexpr size_t SpeedMode = 0;
inline constexpr size_t MaxPps = 8;
inline constexpr size_t IniSpeed = 16;
inline constexpr size_t WorkSpeed = 32;
inline constexpr size_t Accel = 40;
inline constexpr size_t Decel = 48;
inline constexpr size_t SpeedSync = 56;
static_assert(SpeedSync + 4 == SpeedRecordSize);

ByteView SpeedOf(int platform, int axis);
ByteView CommonsOf(int platform);
} // namespace splinedata

// Writes the page's defaults into the current platform's block (PCI, NWIO and
// RTEX; none on MECHATROLINK-III): the commons and all 64 speed records.
void ResetSplineInterpolationWorkData();

#include "MotionPageBase.h"

#include <QTimer>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TQUENSpinEdit;

// The spline interpolation page (PageIndex 14): X and a Y that can
// interpolate with it run a spline through up to 20 recorded points on map 3.
class TSplineInterpolationForm : public TMotionPageBase {
    Q_OBJECT
public:
    using SplineCall = int (*)(int map, const double* points, int inCount, int outCount);

    explicit TSplineInterpolationForm(QWidget* owner = nullptr);
    ~TSplineInterpolationForm() override;

    void FormCreate() override {}
    void FormShow() override;
    void FormClose() override;

    StopKind frameStopKind() const override { return StopKind::AsOnClose; }
    // The frame's stop is the page's emergency stop of map 3.
    void Stop(StopKind kind) override { StopMove(kind == StopKind::Decelerate ? 0 : 1); }
    void SetLanguage(int) override {}
    void InitPlatformAxes(int axisCount, bool withAxes) override;
    void LoadWorkData() override;
    void SaveWorkData() override;
    void SetExpertMode(int expert) override;

    void InitAxisList(int axisCount);
    void RestoreAxisSelection();
    int GetYAxis(int item) const;
    int MapSplineAxes();

    void StartMove(int moveIndex) override { StartSplineMove(moveIndex); }
    void StopMove(int stopKind) override { btnIxSpline_MoveStopKind(stopKind); }
    void StartSplineMove(int tag);
    Refusal RunSplineMove(bool onWorker);
    void btnIxSpline_MoveStopKind(int kind);

    void cmbIxSpline_AxisSelLowChange(bool sender);
    void cmbIxSpline_AxisSelHighChange(bool sender);
    void BtnRegisterPositionClick();
    void BtnDeletePositionClick();
    void BtnShiftPreviousClick();
    void BtnShiftLaterClick();
    void csedtIxSpline_VelocityChange(TQUENSpinEdit* sender);
    void IxSpline_WorkDataModified();

    // The device library's spline call; tests record it.
    SplineCall SplineStart;

    std::atomic<int> LastResult{0};
    int SplineInCount = 0;
    int SplineOutCount = 0;
    int PointCount = 0;
    std::array<double, 20> PointX{};
    std::array<double, 20> PointY{};

    QLabel* Label1;
    QLabel* Label34;
    QLabel* lblIxSpline_AxisSelLow;
    QComboBox* cmbIxSpline_AxisSelLow;
    QLabel* lblIxSpline_AxisSelHigh;
    QComboBox* cmbIxSpline_AxisSelHigh;
    QLabel* Label3;
    PageTabWidget* pgcIxSplineSettings;
    QWidget* tabIxSpline_WorkDistSet;
    QWidget* tabIxSpline_WorkSpeedSet;
    QLabel* Label4;
    QListWidget* lstIxSpline;
    QLabel* lblIxSpline_ParamX;
    TQUENSpinEdit* csedtIxSpline_ParamX;
    QLabel* lblIxSpline_ParamY;
    TQUENSpinEdit* csedtIxSpline_ParamY;
    QPushButton* BtnShiftPrevious;
    QPushButton* BtnShiftLater;
    QPushButton* BtnRegisterPosition;
    QPushButton* BtnDeletePosition;
    QLabel* Label6;
    QLabel* Label5;
    TQUENSpinEdit* csedtIxSpline_InArrayCount;
    QLabel* Label2;
    TQUENSpinEdit* csedtIxSpline_OutArrayCount;
    QLabel* lblIxSpline_MaxPPS;
    TQUENSpinEdit* csedtIxSpline_MaxPPS;
    QLabel* lblIxSpline_MinPPS;
    QLineEdit* edtIxSpline_MinPPS;
    QLabel* lblIxSpline_IniSpd;
    TQUENSpinEdit* csedtIxSpline_IniSpd;
    QLabel* lblIxSpline_EndSpd;
    TQUENSpinEdit* csedtIxSpline_EndSpd;
    QLabel* lblIxSpline_SpdMode;
    QComboBox* cmbIxSpline_SpdMode;
    QLabel* lblIxSpline_Vel;
    TQUENSpinEdit* csedtIxSpline_Vel;
    QLabel* lblIxSpline_Acc;
    TQUENSpinEdit* csedtIxSpline_Acc;
    QLabel* lblIxSpline_Dec;
    TQUENSpinEdit* csedtIxSpline_Dec;
    QCheckBox* chkIxSpline_SpdSync;
    QCheckBox* chkIxSpline_AutoRestart;
    QLabel* lblIxSpline_AutoRestartInterval;
    TQUENSpinEdit* csedtIxSpline_AutoRestartInterval;
    QLabel* Label8;
    QLabel* lblIxSpline_MoveModeInfo;
    QTimer* tmrMoveDone;  // a default-button run held until map 3 is done

protected:
    void MoveModeChanged() override;

private:
    void buildControls();
    ByteView commons() const;
    void lock(bool locked);
    void showResult(int code);
    void addItem(double x, double y);
    void checkMoveDone();

    int loading_ = 0;
    std::vector<int> lockedAxes_;
    std::atomic<int> intervalMs_{1000};
    std::atomic<bool> repeat_{false};
    std::atomic<int> platform_{0};
    // Every field a pass reads on the worker (the points, their count, the in
    // and out counts) is written under it.
    std::mutex runLock_;
    std::array<double, 40> buffer_{};
};

std::unique_ptr<WorkPage> MakeSplineInterpolationPage(QWidget* owner);
