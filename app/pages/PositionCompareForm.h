#pragma once
// The position-compare page (PageIndex 9, PCI): the CMP output of one axis
// fired at one position, at a regular interval or along a table of
// arbitrary positions (typed, or appended from a compare point file), its
// stop, and in expert mode the output edge and pulse width.
#include "MotionPageBase.h"
#include "ProcessValues.h"
#include "WorkDataImage.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class TQUENSpinEdit;

namespace cmpdata {
inline constexpr size_t CompareAxis = workdata::common::PositionCompare;  // 988
inline constexpr size_t Source = workdata::axisrec::PositionCompare;      // 816
inline constexpr size_t Mode = Source + 4;
} // namespace cmpdata

// One line of a compare point file: a "-" as the first non-blank character
// negates, the first "." starts the fraction, other characters are dropped
// ("12 34" is 1234, "1,000" is 1000, no digit at all is 0). ok is false
// when the whole part leaves the signed 64-bit range.
struct ComparePoint {
    bool ok = true;
    double value = 0;
    QString text;  // whole values as integers ("-300"), others in 15-digit form
};
ComparePoint ParsePointLine(std::string_view line);
// The lines of a point file's bytes: a UTF-8 or UTF-16 byte-order mark
// selects that decoding, else UTF-8; breaks CR LF, LF or CR; a final break
// ends the last line.
std::vector<std::string> PointFileLines(std::string_view bytes);

class TPositionCompareForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit TPositionCompareForm(QWidget* owner = nullptr);

    void FormCreate() override {}
    void FormShow() override;
    void FormClose() override {}
    // At shut-down: every axis still comparing along a table of the page
    // stops before the tables go.
    void OnClose() override;

    // WorkPage: no save, load, reset or frame stop.
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int axisCount, bool withAxes) override { (void)withAxes, InitAxisList(axisCount); }
    void LoadWorkData() override {}
    void SaveWorkData() override {}
    void Stop(StopKind) override {}
    void WaitUntilIdle() override {}
    void SetExpertMode(int expert) override;
    void StartMove(int) override { btnCMP_StartClick(); }
    void StopMove(int) override { btnCMP_StopClick(); }

    void InitAxisList(int axisCount);
    void cmbCMP_SelectAxisChange();
    void cmbCMP_CmpSourceChange();
    void rdoCMP_OutputModeClick(int tag);
    void pgcCMP_SettingsChange();
    void cmbCMP_CmpMethodChange(int tag);
    void csedtCMP_OnePointDataChange();
    void lstCMP_VoluntaryPointDataDblClick();
    void cmbCMP_OutputEdgeChange();
    void cmbCMP_PulseWidthChange();
    void onCfgBtnClickEvent(int tag);
    void btnCMP_VoluntaryPointDataFileOpenClick();
    void btnCMP_VoluntaryPointDataAddClick();
    void lblCMP_ExConfigApplyClick();
    void btnCMP_StartClick();
    void btnCMP_StopClick();
    void RefreshExConfigLabels();

    // Page state.
    int CompareAxis = 0;
    int CompareSource = 0;
    int TriggerMode = 0;
    int OnePointMethod = 0, RegularMethod = 0, VoluntaryMethod = 0;
    double OnePointData = 0, RegularStart = 0, RegularInterval = 0;
    int RegularCount = 0;
    int VoluntaryCount = 0;
    int OutputEdge = 0, PulseWidth = 0;
    // The table handed to the board, one per axis: the SDK keeps the pointer
    // until the axis's next stop.
    std::array<std::vector<double>, 64> VoluntaryPoints;

    // Controls.
    QLabel* Label2;
    QLabel* Label19;
    QLabel* Label18;
    QLabel* Label17;
    QLabel* Label1;
    QLabel* lblCMP_SelectAxis;
    QComboBox* cmbCMP_SelectAxis;
    QLabel* lblCMP_CmpSource;
    QComboBox* cmbCMP_CmpSource;
    QLabel* lblCMP_OutputMode;
    QRadioButton* rdoCMP_OnePoint;
    QRadioButton* rdoCMP_RegularPoint;
    QRadioButton* rdoCMP_VoluntaryPoint;
    PageTabWidget* pgcCMP_Settings;
    QWidget* tabCMP_OnePoint;
    QWidget* tabCMP_RegularPoint;
    QWidget* tabCMP_VoluntaryPoint;
    QWidget* tabCMP_ExConfig;
    QLabel* lblCMP_OnePointMethod;
    QComboBox* cmbCMP_OnePointMethod;
    QLabel* lblCMP_OnePointData;
    TQUENSpinEdit* csedtCMP_OnePointData;
    QLabel* lblCMP_RegularPointMethod;
    QComboBox* cmbCMP_RegularPointMethod;
    QLabel* lblCMP_RegularPointStartData;
    TQUENSpinEdit* csedtCMP_RegularPointStartData;
    QLabel* lblCMP_RegularPointInterval;
    TQUENSpinEdit* csedtCMP_RegularPointInterval;
    QLabel* lblCMP_RegularPointNumData;
    TQUENSpinEdit* csedtCMP_RegularPointNumData;
    QLabel* lblCMP_VoluntaryPointMethod;
    QComboBox* cmbCMP_VoluntaryPointMethod;
    QLabel* lblCMP_VoluntaryPointData;
    TQUENSpinEdit* csedtCMP_VoluntaryPointData;
    QListWidget* lstCMP_VoluntaryPointData;
    QLabel* lblCMP_OutputEdge;
    QComboBox* cmbCMP_OutputEdge;
    QLabel* lblCMP_PulseWidth;
    QComboBox* cmbCMP_PulseWidth;
    PageImage* imgCfgBtn[3] = {};
    QLabel* lblCfgBtn[3] = {};
    QString OpenCmpFileDialogTitle;

private:
    void buildControls();
    ByteView axisField(int axis, size_t offset) const;
    ByteView axisChoiceField() const;
    void setLabelColour(QLabel* label, bool same);
    void stopAxis(int axis, int mode);
    bool tableHeld(int axis) const;
    std::array<bool, 64> tableLive_{};  // the board may still read the axis's table
};

std::unique_ptr<WorkPage> MakePositionComparePage(QWidget* owner);
