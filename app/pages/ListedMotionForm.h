#pragma once
// The listed-motion page (PageIndex 12): a motion list composed of fifteen
// PCI board functions, edited row by row, kept in list files and run on the
// board as motion list 7. GUI thread only; the board runs the list.
#include "MotionPageBase.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QScrollBar;
class QToolButton;
class TQUENSpinEdit;

namespace listedmotion {

inline constexpr int FunctionCount = 23;
inline constexpr int MaxRows = 999;  // the most one list file carries
inline constexpr int ListIndex = 7;
inline constexpr size_t RecordSize = 56;
inline constexpr uint64_t MaxFileSize = 4 + RecordSize * MaxRows;

// P0 .. P5 and the function index.
struct Row {
    double p[6] = {};
    double function = 0;
};

// The file image of rows: int32 count, then seven doubles per row, all
// little-endian.
std::vector<uint8_t> EncodeFile(const std::vector<Row>& rows);
// Rows of a file image: false unless the size is exactly 4 + 56 x count, the
// count lies in 1..999 and every function field is a whole number in 0..22.
bool DecodeFile(const std::vector<uint8_t>& bytes, std::vector<Row>& rows);

// A row value as its text shows it: 15 significant digits, C locale.
QString FormatValue(double v);
// An integer argument: truncated toward zero, saturating, NaN as 0.
int ToInt(double v);

// Functions and their rows: is the index a function, how many parameters
// its panel supplies and how many its row text shows (-1: map and DistList).
bool IsFunction(int index);
int ParamCount(int index);
int ShownCount(int index);

} // namespace listedmotion

class TListedMotionForm : public TMotionPageBase {
    Q_OBJECT
public:
    explicit TListedMotionForm(QWidget* owner = nullptr);

    void FormCreate();
    void FormShow() override;
    void FormClose() override {}

    // WorkPage: only the captions do work.
    void SetLanguage(int languageCode) override;
    void InitPlatformAxes(int, bool) override {}
    void LoadWorkData() override {}
    void SaveWorkData() override {}
    void Stop(StopKind) override {}
    void WaitUntilIdle() override {}
    void StartMove(int) override { btnListedMot_StartClick(); }
    void StopMove(int) override { onStopBtnClickEvent(); }

    void FillFunctionList(int flag);
    void cmbListedMot_FunctionSelectChange();
    // fromPanel: the Register button (values of the panel); else the file
    // loader (values of the hidden fields). False when the table is full.
    bool btnListedMot_FunctionRegClick(bool fromPanel);
    void sbtnListedMot_FuncLstUpDnClick(int tag);
    void sbtnListedMot_FuncLstDeleteClick(int tag);
    void onListMotBtnClickEvent(int tag);
    void btnListedMot_ShowIxMapSetClick();
    void btnListedMot_IxMapCloseClick();
    void cmbListedMot_Parameter0Change();
    int btnListedMot_StartClick();
    void onStopBtnClickEvent();
    void sbtnListedMot_FuncLstOpenClick();
    void sbtnListedMot_FuncLstSaveClick();

    // The rows: row i is item i of the list box.
    std::array<listedmotion::Row, listedmotion::MaxRows> ListedMotionRows{};
    double ListedMotionDistList[4] = {};
    int RowCount() const;
    // The folder the list files are kept in ("" when it cannot be made).
    static QString UserDataFolder();

    // Controls.
    QLabel* Label3;
    QWidget* Panel1;
    QLabel* Label25;
    QGroupBox* GroupBox1;
    QLabel* lblListedMot_FunctionSelect;
    QComboBox* cmbListedMot_FunctionSelect;
    QToolButton* sbtnListedMot_FuncLstOpen;
    QToolButton* sbtnListedMot_FuncLstSave;
    QLabel* lblListedMot_DeviceSelect;
    QComboBox* cmbListedMot_DeviceSelect;
    PageImage* imgListMotBtn[4] = {};
    QLabel* lblListMotBtn[4] = {};
    QGroupBox* grpFuncLst;
    QWidget* pnlFuncParam[listedmotion::FunctionCount] = {};
    // The controls of each function's parameters, P0 first.
    std::vector<QWidget*> ParamControls[listedmotion::FunctionCount];
    TQUENSpinEdit* csedtListedMot_Parameter[6] = {};
    QWidget* Panel2;
    QLabel* Label26;
    QListWidget* lstListedMot_FunctionList;
    QToolButton* sbtnListedMot_FuncLstUp;
    QToolButton* sbtnListedMot_FuncLstDn;
    QToolButton* sbtnListedMot_FuncLstDelOnce;
    QToolButton* sbtnListedMot_FuncLstDelAll;
    QWidget* Panel3;
    QLabel* Label4;
    QWidget* pnlListedMot_IxMapSet;
    QGroupBox* GroupBox3;
    QCheckBox* chkIxMapAxesToAll;
    QScrollBar* ScrollBar1;
    QWidget* fpnlListedMot_IxMapSet;
    QString OpenDialogTitle, SaveDialogTitle;
    int MoveEnabled = 1;

    // A parameter control by name (nullptr when there is none).
    QComboBox* combo(const QString& name) const;
    TQUENSpinEdit* spin(const QString& name) const;

private:
    void buildControls();
    void buildPanels();
    void buildMapPanel();
    void issueRow(const listedmotion::Row& row);
    QString rowText(const listedmotion::Row& row) const;
    void resetHiddenFields();
    QString askListFile(bool save);
    QString headers_[6];
    QString functionTexts_[listedmotion::FunctionCount];
    // Values loaded that a field cannot carry (NaN, infinities), by field.
    double rawHidden_[6] = {};
    bool useRaw_[6] = {};
};

std::unique_ptr<WorkPage> MakeListedMotionPage(QWidget* owner);
