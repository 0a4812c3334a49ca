#pragma once
// The home-return page (PageIndex 4): the home search of the axes listed in
// its selector, with each axis's home configuration, home speed pattern and
// ERC settings, on every platform. A start writes the stored settings of the
// listed axes, starts their searches and locks the page; a worker thread
// made for the run polls the axes until every search has ended and hands
// the unlock back to the GUI thread.
#include "ByteView.h"
#include "MotionPageBase.h"
#include "WorkDataImage.h"

#include <QTimer>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollBar;
class TAxesSelForm;
class TQUENSpinEdit;

// The page's sections: bytes +8 .. +107 of every axis record and 28 bytes
// of page commons.
namespace homedata {
inline constexpr size_t RecordOffset = workdata::axisrec::HomeReturn;  // 8
inline constexpr size_t RecordSize = 100;
inline constexpr size_t Commons = workdata::common::HomeReturn;  // 0
inline constexpr size_t CommonsSize = 28;

// Offsets inside the record view (the axis record's offset less 8).
inline constexpr size_t Mode = 0;
inline constexpr size_t PosClrMode = 4;
inline constexpr size_t Direction = 8;
inline constexpr size_t OrgLogic = 12;
inline constexpr size_t EzLogic = 16;
inline constexpr size_t EzCount = 20;
inline constexpr size_t EscDist = 24;
inline constexpr size_t Offset = 32;
inline constexpr size_t SpeedMode = 40;
inline constexpr size_t Vel = 48;
inline constexpr size_t Acc = 56;
inline constexpr size_t Dec = 64;
inline constexpr size_t RevVel = 72;
inline constexpr size_t SpdSync = 80;
inline constexpr size_t ErcLogic = 88;
inline constexpr size_t ErcOnTime = 92;
inline constexpr size_t ErcOut = 96;

inline constexpr size_t SelectedLo = 0;
inline constexpr size_t CurrentLo = 4;
inline constexpr size_t SelectedHi = 8;
inline constexpr size_t CurrentHi = 12;
inline constexpr size_t CurrentAxis = 16;
inline constexpr size_t ParamMode = 20;
inline constexpr size_t ButtonMode = 24;

static_assert(RecordOffset + ErcOut + 4 == 108);
static_assert(RecordOffset + RecordSize <= workdata::axisrec::PointToPoint);
static_assert(Commons + CommonsSize <= workdata::common::PointToPoint);

ByteView Record(int platform, int axis);
ByteView CommonsOf(int platform);
} // namespace homedata

// Writes the home defaults into the 64 records and the commons of the
// current platform's block.
void ResetHomeReturnWorkData();

class TReturnToHomeForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit TReturnToHomeForm(QWidget* owner = nullptr);
    ~TReturnToHomeForm() override;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;

    // WorkPage.
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override;
    void LoadWorkData() override;
    void SaveWorkData() override;
    void OnMoveAxisSelectClick() override { OnMoveAxisSelectClickFrom(false); }
    // Tells a running worker to end and joins it.
    void WaitUntilIdle() override;

    // Page operations.
    void InitAxesSelector(int axisCount);
    void StartMove(int) override { StartHomeReturn(); }
    void StopMove(int stopKind) override { StopHomeReturn(stopKind); }
    void StartHomeReturn();
    // 0 decelerating stop, 1 emergency stop (also the stop without a sender).
    void StopHomeReturn(int stopKind);
    void UpdateControls(int what, int arg);
    void RepaintMoveButton() { RepaintMoveButtons(); }
    void OnMoveAxisSelectClickFrom(bool sender);
    void chkHome_ConfigSetAllClick();

    // Settings handlers (Tag of the changed control).
    void cmbHome_ConfigurationSettings(QObject* sender);
    void cmbHome_SpeedSettings(QObject* sender);
    void Home_WorkDataModified();
    void ApplyHomeSetting(int tag);
    void btnHome_HomeConfigSetClick();
    void ApplyHomeSpeedPatterns(const std::vector<int>& axes);

    // Page state.
    int CurrentAxis = -1;
    int LanguageCode = 1;
    std::atomic<int> HomeRunEnded{0};
    std::atomic<int> WorkerRunning{0};
    std::atomic<int> PageClosing{0};

    // Controls.
    QWidget* pnlAxesSelect;
    TAxesSelForm* Sel = nullptr;
    QLabel* Label6;
    QLabel* Label5;
    QLabel* Label2;
    QLabel* Label8;
    QLabel* lblHome_MoveAxesSelInfo;
    QLabel* lblHome_MoveAxisCfgInfo;
    QLabel* lblHome_MoveModeInfo;
    PageImage* imgMoveAxisSelect;
    QLabel* lblMoveAxisSelect;
    QTabWidget* pgcHomeSettings;
    QWidget* tabHome_ConfigSet;
    QWidget* tabHome_SpeedSet;
    QWidget* tabHome_ExtConfigSet;
    QLabel* lblHome_OpMode;
    QLabel* lblHome_PosClrMode;
    QLabel* lblHome_Dir;
    QLabel* lblHome_OrgLogic;
    QLabel* lblHome_EZLogic;
    QLabel* lblHome_EZCount;
    QLabel* lblHome_EscDist;
    QLabel* lblHome_Offset;
    QComboBox* cmbHome_Mode;
    QComboBox* cmbHome_PosClrMode;
    QComboBox* cmbHome_OrgLogic;
    QComboBox* cmbHome_EzLogic;
    QComboBox* cmbHome_Direction;
    QComboBox* cmbHome_EzCount;
    TQUENSpinEdit* csedtHome_EscDist;
    TQUENSpinEdit* csedtHome_Offset;
    QLabel* lblHome_SpdMode;
    QLabel* lblHome_Vel;
    QLabel* lblHome_Acc;
    QLabel* lblHome_Dec;
    QLabel* lblHome_RevVel;
    QComboBox* cmbHome_SpdMode;
    TQUENSpinEdit* csedtHome_Vel;
    TQUENSpinEdit* csedtHome_Acc;
    TQUENSpinEdit* csedtHome_Dec;
    TQUENSpinEdit* csedtHome_RevVel;
    QCheckBox* chkHome_SpdSync;
    QGroupBox* GroupBox3;
    QLabel* Label3;
    QLabel* Label4;
    QComboBox* cmbHome_ErcLogic;
    QComboBox* cmbHome_ErcOnTime;
    QCheckBox* chkHome_ErcOut;
    QCheckBox* chkHome_ConfigSetAll;
    QPushButton* btnHome_ConfigSet;
    QPushButton* btnHome_SpeedSet;
    QScrollBar* sbHome_OpScrollBar;

    // The axes of the run the worker watches (empty when none runs).
    const std::vector<int>& RunAxes() const { return runAxes_; }

protected:
    void StoreMoveMode(int which, int value) override;
    void MoveModeChanged() override;

private:
    struct Run {
        int platform = 0;
        int id = 0;
        std::vector<int> axes;
    };
    void buildControls();
    void HomeReturnThread(Run run);
    void PollHomeBusy(const Run& run);
    void endWorker();
    void makeSelector();
    bool validAxis(int axis) const;
    std::vector<int> selectedAxes() const;
    ByteView rec(int axis) const;
    ByteView commons() const;
    void storeSelectorState() const;
    void showSelectedInfo();
    void showCfgInfo();
    void forEachTarget(const std::function<void(int axis)>& f) const;
    void writeConfig(int axis, ByteView from);
    void writeSpeedPattern(int axis, ByteView from);

    bool loading_ = false;
    bool runActive_ = false;
    int runId_ = 0;
    std::vector<int> runAxes_;
    std::thread worker_;
    ManualResetEvent pause_;  // set by a stop or close: ends the worker's pause at once
};

std::unique_ptr<WorkPage> MakeHomeReturnPage(QWidget* owner);
