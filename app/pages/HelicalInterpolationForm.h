#pragma once
// The helical interpolation page (PageIndex 13): X and Y turn around a
// centre given relative to the start while Z travels; on PCI boards a fourth
// axis U takes part and several full circles run as one motion list that
// accelerates once and decelerates once.
#include "ByteView.h"
#include "MotionPageBase.h"
#include "WorkDataImage.h"

#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class TQUENSpinEdit;

namespace heldata {
inline constexpr size_t Section = workdata::common::Helical;  // 7136
inline constexpr size_t SectionSize = 180;

inline constexpr size_t Device = 0;
inline constexpr size_t AxesNum = 4;
inline constexpr size_t AxisItem1 = 8;  // X, Y, Z, U: 8, 12, 16, 20
inline constexpr size_t SpeedMaster = 24;
inline constexpr size_t SpeedMode = 32;
inline constexpr size_t Vel = 40;
inline constexpr size_t Acc = 48;
inline constexpr size_t Dec = 56;
// Two copies of the distances, U direction, circles and angle.
inline constexpr size_t Copy(int second) { return second ? 40 : 0; }
inline constexpr size_t Coord = 64;  // X, Y, Z: 64, 72, 80
inline constexpr size_t UDirection = 88;
inline constexpr size_t Circles = 92;
inline constexpr size_t ArcAngle = 96;
inline constexpr size_t Repeat = 144;
inline constexpr size_t Interval = 152;
inline constexpr size_t ButtonMode = 160;
inline constexpr size_t AxisItem2 = 164;  // X, Y, Z, U: 164 .. 176

static_assert(Copy(1) + ArcAngle == 136);
static_assert(AxisItem2 + 16 == SectionSize);

// The section of a platform; empty on MECHATROLINK-III, which keeps none.
ByteView SectionOf(int platform);
} // namespace heldata

// The PCI device map as the board SDK fills it: a count, then up to 16
// records of 20 bytes.
struct HelicalBoard {
    int deviceId = 0;
    int boardNumber = 0;
    int axes = 0;
    int firstAxis = 0;
};
inline constexpr size_t HelicalDeviceMapSize = 324;
// Reads the records a map holds (a count above 16 reads 16).
std::vector<HelicalBoard> ReadHelicalDeviceMap(const uint8_t (&map)[HelicalDeviceMapSize]);
// The device-list entries of one board.
QStringList HelicalBoardEntries(const HelicalBoard& board);

// Writes the page's defaults into the bound platform's section.
void ResetHelicalInterpolationWorkData();

class THelicalInterpolationForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit THelicalInterpolationForm(QWidget* owner = nullptr);
    ~THelicalInterpolationForm() override;

    void FormCreate() override {}
    void FormShow() override;
    void FormClose() override;

    // WorkPage.
    StopKind frameStopKind() const override { return StopKind::AsOnClose; }
    void Stop(StopKind kind) override;
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override;
    void LoadWorkData() override;
    void SaveWorkData() override {}

    void UpdateDeviceList() override;
    void StartMove(int moveIndex) override;
    void StopMove(int stopKind) override;

    void cmbHel_SelDeviceChange();
    void cmbHel_SelAxis0Change(bool sender);
    void cmbHel_SelAxis1Change(bool sender);
    void cmbHel_SelAxis2Change(bool sender);
    int AxisOfYItem(int item) const;
    int AxisOfZItem(int item) const;

    // The RTEX helix start; tests record through it.
    using HelStartFn = std::function<int(int map, const int* coords, int angle)>;
    HelStartFn HelOnceStart;

    // Page state.
    int MoveDirection = 1;
    std::array<int, 4> HelAxisList{};
    bool HelAxisListSet = false;
    int DeviceIndex = 0;
    int FirstAxis = 0;
    int HalfFlag = 0;
    std::vector<HelicalBoard> Boards;
    std::vector<int> BoardEntryTable;
    double HelScratch = 0.0;

    // Controls.
    QLabel* Label1;
    QLabel* lblSubTitle0;
    QLabel* lblSubTitle1;
    QLabel* lblSubTitle2;
    QLabel* lbl_MoveModeInfo;
    QLabel* lblHel_SelDevice;
    QComboBox* cmbHel_SelDevice;
    QLabel* lblHel_SelAxesNum;
    QComboBox* cmbHel_SelAxesNum;
    std::array<QLabel*, 4> lblHel_SelAxis;
    std::array<QComboBox*, 4> cmbHel_SelAxis;
    PageTabWidget* pgcIxArcSettings;
    QWidget* tabIxArc_WorkDistSet;
    QLabel* lblHel_SpeedMasterLabel;
    QComboBox* cmbHelical_SpeedMaster;
    QLabel* lblHel_SpdModeLabel;
    QComboBox* cmbHelical_SpdMode;
    TQUENSpinEdit* csedtHelical_Vel;
    TQUENSpinEdit* csedtHelical_Acc;
    TQUENSpinEdit* csedtHelical_Dec;
    std::array<QLabel*, 4> lblHelical_CoordListLabel;
    std::array<TQUENSpinEdit*, 3> csedtHelical_CoordList;
    QComboBox* cmbHelical_CoordList3;
    QLabel* lblHelical_ArcAngle;
    TQUENSpinEdit* csedtHelical_ArcAngle;
    QLabel* lblHelical_CirclesLabel;
    TQUENSpinEdit* csedtHelical_Circles;
    QCheckBox* chkHelical_AutoRestart;
    QLabel* lblHeicall_AutoRestartInterval;
    TQUENSpinEdit* csedtHel_AutoRestartInterval;

    // What a pass needs, taken on the GUI thread.
    struct MoveSnapshot {
        int platform = 0;
        int circles = 1;
        std::array<int, 4> axes{};
        int speedMaster = 0, speedMode = 0;
        double vel = 0, acc = 0, dec = 0;
        double cx = 0, cy = 0, z = 0, angle = 360.0;
        int uDirection = 1;
        int firstAxis = 0;
        bool repeat = false;
    };
    MoveSnapshot TakeSnapshot();
    Refusal RunMove(const MoveSnapshot& s, int direction, bool onWorker);

protected:
    void MoveModeChanged() override;

private:
    void buildControls();
    // Shows the controls of the platform and places them at their designed tops.
    void layoutFor(bool rtex);
    void fillAxisList(QComboBox* list, const std::vector<int>& axes);
    void keepApart(int which);
    std::vector<int> pciRange(int axis, int fromSecond);
    std::vector<int> nwioModule(int axis);
    std::array<int, 4> listedAxes() const;
    void storeSetting(const std::function<void(const ByteView&)>& write);
    void mapHelicalAxes();
    void writeSpeed();
    void lock(bool locked);
    void stopAxes(int kind);
    void closeStop();

    std::vector<int> lockedAxes_;
    std::atomic<int> intervalMs_{1000};
    SnapshotSlot<MoveSnapshot> snapshot_;
    bool loading_ = false;
};

std::unique_ptr<WorkPage> MakeHelicalInterpolationPage(QWidget* owner);
