/*
 * Implements the listed-motion page. The user picks a library function from a combo that mixes
 * headers, blanks and functions, fills that function's parameter panel, and adds rows to a list of
 * at most MaxRows entries. Rows can be reordered, deleted, saved to and loaded from .lst files.
 * Every row lives twice: as a Row in ListedMotionRows and as a text item in
 * lstListedMot_FunctionList at the same position. Each list edit changes both in step, and the
 * widget's count decides how many rows are valid. Start maps all axes to the list, replays each
 * row as a library call between begin-list and end-list calls, then starts the list motion.
 */
#include "ListedMotionForm.h"

#include "ByteView.h"
#include "DataPaths.h"
#include "FileBytes.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include <climits>
#include <cmath>
#include <cstring>

namespace listedmotion {

using namespace pagecontrols;

namespace {

// Headers sit at 0, 3, 6, 10, 13 and 16, blanks at 2 and 9; every other index is a callable
// function.
enum Kind { Header, Blank, Function };
Kind kindOf(int index) {
    switch (index) {
    case 0: case 3: case 6: case 10: case 13: case 16: return Header;
    case 2: case 9: return Blank;
    default: return Function;
    }
}

} // namespace

// Range-checked, so a negative index or one past the table is never a function, and a header such
// as 3 is not one either.
bool IsFunction(int index) { return index >= 0 && index < FunctionCount && kindOf(index) == Function; }

// Gives how many parameters the row text shows. For 14 and 15 it returns -1, which makes rowText
// print only the map and then "DistList". Headers and blanks show none.
int ShownCount(int index) {
    switch (index) {
    case 1: case 4: return 5;
    case 5: case 7: case 8: return 2;
    case 11: return 3;
    case 14: case 15: return -1;
    case 17: case 18: return 4;
    case 12: case 19: case 20: case 21: case 22: return 6;
    default: return 0;
    }
}

// Gives how many parameters a row stores. It differs from ShownCount only for 14 and 15, which
// store the map plus four distances, five values, while their text shows just one. For every
// function it equals the number of fields in that function's panel in panelDefs, which
// registration relies on when it indexes ParamControls.
int ParamCount(int index) {
    switch (index) {
    case 14: case 15: return 5;
    default: return ShownCount(index);
    }
}

// The file is a 4-byte row count followed by one record per row. A record holds six parameter
// doubles at 0 to 40 and the function index as a double at 48. For example, 2 rows take 4 + 2 *
// RecordSize bytes.
std::vector<uint8_t> EncodeFile(const std::vector<Row>& rows) {
    std::vector<uint8_t> bytes(4 + RecordSize * rows.size());
    const ByteView v(bytes.data(), bytes.size());
    v.setI32(0, static_cast<int32_t>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t at = 4 + RecordSize * i;
        for (int k = 0; k < 6; ++k)
            v.setF64(at + 8 * size_t(k), rows[i].p[k]);
        v.setF64(at + 48, rows[i].function);
    }
    return bytes;
}

// Clears rows first, so rows is empty on every failure path. A file is rejected when it is under 4
// bytes, when its count is outside 1..MaxRows, or when its length does not match the count
// exactly. A file with no rows is rejected, and Save never writes one.
bool DecodeFile(const std::vector<uint8_t>& bytes, std::vector<Row>& rows) {
    rows.clear();
    if (bytes.size() < 4)
        return false;
    // ByteView takes a mutable pointer; this view is only read from.
    const ByteView v(const_cast<uint8_t*>(bytes.data()), bytes.size());
    const int32_t count = v.i32(0);
    if (count < 1 || count > MaxRows || bytes.size() != 4 + RecordSize * size_t(count))
        return false;
    std::vector<Row> out(static_cast<size_t>(count));
    for (size_t i = 0; i < out.size(); ++i) {
        const size_t at = 4 + RecordSize * i;
        for (int k = 0; k < 6; ++k)
            out[i].p[k] = v.f64(at + 8 * size_t(k));
        const double f = v.f64(at + 48);
        // A NaN function fails both comparisons and is rejected. So is a fraction such as 4.5,
        // because it differs from its truncation. A header index such as 0 still passes.
        if (!(f >= 0 && f <= FunctionCount - 1) || f != std::trunc(f))
            return false;
        out[i].function = f;
    }
    rows = std::move(out);
    return true;
}

// Fifteen significant digits with 'g' formatting drop trailing zeros, so 10000.0 prints as "10000"
// and 0.5 as "0.5".
QString FormatValue(double v) { return QString::number(v, 'g', 15); }

// Converts a stored double to an int argument. NaN becomes 0. Values past the int range clamp, so
// 3e9 gives INT_MAX. The rest truncate toward zero, so -2.7 gives -2.
int ToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(std::trunc(v));
}

} // namespace listedmotion

using namespace listedmotion;

namespace {

// The nullptr slots are the header positions and get their text from headers_ in FillFunctionList;
// the empty strings are the blanks. The two leading spaces indent the function names under their
// headers.
const char* const FunctionNames[FunctionCount] = {
    nullptr, "  pmxCfgSetSpeedPattern", "", nullptr, "  pmxSxSetSpeedRatio", "  pmxSxOptSetIniSpeed", nullptr,
    "  pmxSxMove", "  pmxSxMoveTo", "", nullptr, "  pmxIxMapAxes", "  pmxIxSetSpeedPattern", nullptr,
    "  pmxIxLine", "  pmxIxLineTo", nullptr, "  pmxIxArcA", "  pmxIxArcATo", "  pmxIxArcP", "  pmxIxArcPTo",
    "  pmxIxArc3P", "  pmxIxArc3PTo"};

// Must list the same indexes as kindOf's header case, in the order of HeaderTexts' rows.
const int HeaderIndexes[6] = {0, 3, 6, 10, 13, 16};
// Korean, English, Japanese.
const char* const HeaderTexts[6][3] = {
    {"[ 환경 설정 함수 ]", "[ Config Function ]", "[ 環境 設定 函數 ]"},
    {"[ 단축 구동 환경 설정 함수 ]", "[ SxMove Config Function ]", "[ 單軸 驅動 環境 設定 函數 ]"},
    {"[ 단축 구동 함수 ]", "[ SxMove Function ]", "[ 單軸 驅動 函數 ]"},
    {"[ 보간 구동 환경 설정 함수 ]", "[ IxMove Config Function ]", "[ 補間 驅動 環境 設定 函數 ]"},
    {"[ 직선 보간 구동 함수 ]", "[ Linear Interporlation ]", "[ 直線 補間 驅動 函數 ]"},
    {"[ 원호 보간 구동 함수 ]", "[ Circular Interporlation ]", "[ 圓弧 補間 驅動 函數 ]"}};

// One parameter control of a panel. Kinds: a axis, m map, s speed mode,
// v master/vector flag, d direction, e spin edit.
struct Field {
    const char* name;
    char kind;
    // The start value of a spin edit, or the first selected index of a combo.
    double value;
    double lo, hi;  // equal: no limits
    int precision;
    const char* labelName;
    const char* label;
};

struct PanelDef {
    int index;
    std::vector<Field> fields;
};

constexpr double NL = -1;  // no limits (MinValue = MaxValue = -1)

// Built once on first use. Each panel's index is its function index, and the field order is the
// parameter order p[0], p[1] and so on in a row. For example, in panel 21 the end angle is p[1],
// which issueRow passes last.
const std::vector<PanelDef>& panelDefs() {
    static const std::vector<PanelDef> defs = {
        {1, {{"cmbAxisSel1", 'a', 0, NL, NL, 0, "Label5", "Select Axis"},
             {"cmbSpdModeSel1", 's', 2, NL, NL, 0, "Label6", "Speed Mode"},
             {"csedtVelSet1", 'e', 100000, NL, NL, 2, "Label7", "Working Velocoty"},
             {"csedtAccSet1", 'e', 100000, NL, NL, 2, "Label8", "Acceleration"},
             {"csedtDecSet1", 'e', 100000, NL, NL, 2, "Label9", "Deceleration"}}},
        {4, {{"cmbAxisSel4", 'a', 0, NL, NL, 0, "Label10", "Select Axis"},
             {"cmbSpdModeSel4", 's', 2, NL, NL, 0, "Label11", "SpeedMode"},
             {"csedtVelRSet4", 'e', 100, 0.1, 100, 1, "Label12", "Working Speed Ratio (%)"},
             {"csedtAccRSet4", 'e', 100, 0.1, 100, 1, "Label13", "Accel Speed Ratio (%)"},
             {"csedtDecRSet4", 'e', 100, 0.1, 100, 1, "Label14", "Decel Speed Ratio (%)"}}},
        {5, {{"cmbAxisSel5", 'a', 0, NL, NL, 0, "Label15", "Select Axis"},
             {"csedtInitSpdSet5", 'e', 0, NL, NL, 2, "Label16", "Initial Speed"}}},
        {7, {{"cmbAxisSel7", 'a', 0, NL, NL, 0, "Label17", "Select Axis"},
             {"csedtDistSet7", 'e', 10000, NL, NL, 2, "Label18", "Move Distance"}}},
        {8, {{"cmbAxisSel8", 'a', 0, NL, NL, 0, "Label1", "Select Axis"},
             {"csedtPosSet8", 'e', 10000, NL, NL, 2, "Label2", "Move Position"}}},
        {11, {{"cmbIxMapSel11", 'm', 0, NL, NL, 0, "Label19", "IxMapAxis"},
              {"csedtIxMapMaskL11", 'e', 0, 0, 256, 0, "Label20", "MapMask1 (0~31)"},
              {"csedtIxMapMaskH11", 'e', 0, 0, 256, 0, "Label21", "MapMask2 (32~63)"}}},
        {12, {{"cmbIxMapSel12", 'm', 0, NL, NL, 0, "Label22", "IxMapAxis"},
              {"cmbIxSpdModeSel12", 'v', 1, NL, NL, 0, "Label23", "Master/Vector SpdMode"},
              {"cmbSpdModeSel12", 's', 2, NL, NL, 0, "Label24", "SpeedMode"},
              {"csedtIxVelSet12", 'e', 10000, NL, NL, 2, "Label27", "Working Velocity"},
              {"csedtIxAccSet12", 'e', 100000, NL, NL, 2, "Label28", "Acceleration"},
              {"csedtIxDecSet12", 'e', 100000, NL, NL, 2, "Label29", "Deceleration"}}},
        {14, {{"cmbIxMapSel14", 'm', 0, NL, NL, 0, "Label32", "IxMapAxis"},
              {"csedtIxLineDistX14", 'e', 10000, NL, NL, 2, "Label37", "Axis-X Distance"},
              {"csedtIxLineDistY14", 'e', 10000, NL, NL, 2, "Label38", "Axis-Y Distance"},
              {"csedtIxLineDistZ14", 'e', 10000, NL, NL, 2, "Label39", "Axis-Z Distance"},
              {"csedtIxLineDistU14", 'e', 10000, NL, NL, 2, "Label40", "Axis-U Distance"}}},
        {15, {{"cmbIxMapSel15", 'm', 0, NL, NL, 0, "Label36", "IxMapAxis"},
              {"csedtIxLinePosX15", 'e', 10000, NL, NL, 2, "Label41", "Axis-X Position"},
              {"csedtIxLinePosY15", 'e', 10000, NL, NL, 2, "Label42", "Axis-Y Position"},
              {"csedtIxLinePosZ15", 'e', 10000, NL, NL, 2, "Label43", "Axis-Z Position"},
              {"csedtIxLinePosU15", 'e', 10000, NL, NL, 2, "Label44", "Axis-U Position"}}},
        {17, {{"cmbIxMapSel17", 'm', 0, NL, NL, 0, "Label33", "IxMapAxis"},
              {"csedtCentOffsetX17", 'e', 10000, NL, NL, 2, "Label35", "Axis-X Center Offset"},
              {"csedtCentOffsetY17", 'e', 10000, NL, NL, 2, "Label30", "Axis-Y Center Offset"},
              {"csedtEndAngle17", 'e', 90, -360, 360, 0, "Label34", "End Angle"}}},
        {18, {{"cmbIxMapSel18", 'm', 0, NL, NL, 0, "Label31", "IxMapAxis"},
              {"csedtCentPosX18", 'e', 10000, NL, NL, 2, "Label46", "Axis-X Center Position"},
              {"csedtCentPosY18", 'e', 10000, NL, NL, 2, "Label47", "Axis-Y Center Position"},
              {"csedtEndAngle18", 'e', 90, -360, 360, 0, "Label45", "End Angle"}}},
        {19, {{"cmbIxMapSel19", 'm', 0, NL, NL, 0, "Label48", "IxMapAxis"},
              {"csedtCentOffsetX19", 'e', 10000, NL, NL, 2, "Label50", "Axis-X Center Offset"},
              {"csedtCentOffsetY19", 'e', 10000, NL, NL, 2, "Label51", "Axis-Y Center Offset"},
              {"csedtEndOffsetX19", 'e', 20000, NL, NL, 2, "Label52", "Axis-X End Offset"},
              {"csedtEndOffsetY19", 'e', 20000, NL, NL, 2, "Label53", "Axis-Y End Offset"},
              {"cmbDir19", 'd', 0, NL, NL, 0, "Label49", "Direction"}}},
        {20, {{"cmbIxMapSel20", 'm', 0, NL, NL, 0, "Label54", "IxMapAxis"},
              {"csedtCentPosX20", 'e', 20000, NL, NL, 2, "Label56", "Axis-X Center Position"},
              {"csedtCentPosY20", 'e', 20000, NL, NL, 2, "Label57", "Axis-Y Center Position"},
              {"csedtEndPosX20", 'e', 20000, NL, NL, 2, "Label58", "Axis-X End Position"},
              {"csedtEndPosY20", 'e', 20000, NL, NL, 2, "Label59", "Axis-Y End Position"},
              {"cmbDir20", 'd', 0, NL, NL, 0, "Label55", "Direction"}}},
        {21, {{"cmbIxMapSel21", 'm', 0, NL, NL, 0, "Label60", "IxMapAxis"},
              {"csedtEndAngle21", 'e', 90, -360, 360, 2, "Label61", "End Angle"},
              {"csedtDist2ndX21", 'e', 10000, NL, NL, 2, "Label62", "Axis-X 2nd Distance"},
              {"csedtDist2ndY21", 'e', 10000, NL, NL, 2, "Label63", "Axis-Y 2nd Distance"},
              {"csedtDist3rdX21", 'e', 20000, NL, NL, 2, "Label64", "Axis-X 3rd Distance"},
              {"csedtDist3rdY21", 'e', 20000, NL, NL, 2, "Label65", "Axis-Y 3rd Distance"}}},
        {22, {{"cmbIxMapSel22", 'm', 0, NL, NL, 0, "Label66", "IxMapAxis"},
              {"csedtEndAngle22", 'e', 90, -360, 360, 2, "Label71", "End Angle"},
              {"csedtPos2ndX22", 'e', 10000, NL, NL, 2, "Label67", "Axis-X 2nd Position"},
              {"csedtPos2ndY22", 'e', 10000, NL, NL, 2, "Label68", "Axis-Y 2nd Position"},
              {"csedtPos3rdX22", 'e', 20000, NL, NL, 2, "Label69", "Axis-X 3rd Position"},
              {"csedtPos3rdY22", 'e', 20000, NL, NL, 2, "Label70", "Axis-Y 3rd Position"}}},
    };
    return defs;
}

// Converts the name to Latin-1 for the pagecontrols helper, which takes a C string.
TQUENSpinEdit* spinEdit(QWidget* parent, const QString& name, QRect r, double lo, double hi, int precision,
                        double value) {
    return pagecontrols::spinEdit(parent, name.toLatin1().constData(), r, lo, hi, precision, value);
}

// The tag stored on the button is unrelated to the click handlers, which are bound in
// buildControls.
QToolButton* speedButton(QWidget* parent, const char* name, const char* text, int tag, QRect r) {
    auto* b = tagged(new QToolButton(parent), tag);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(text));
    b->setGeometry(r);
    return b;
}

// Item texts for the master/vector combo in the given language; the order of the two items matches
// their index values 0 and 1.
QStringList vectorModeItems(int code) {
    return {TMotionPageBase::LangOf(code, "0: 마스터 속도 모드", "0: Master Speed Mode", "0: マスタ- 速度 モ-ド"),
            TMotionPageBase::LangOf(code, "1: 벡터 속도 모드", "1: Vector Speed Mode", "1: ベクタ- 速度 モ-ド")};
}

} // namespace

// Headers and dialog titles start in Korean and change only when FillFunctionList or SetLanguage
// runs.
TListedMotionForm::TListedMotionForm(QWidget* owner) : TMotionPageBase(PageListedMotion, owner) {
    setObjectName(QStringLiteral("TListedMotionForm"));
    setWindowTitle(QStringLiteral("Listed Motion Form"));
    for (int i = 0; i < 6; ++i)
        headers_[i] = QString::fromUtf8(HeaderTexts[i][0]);
    OpenDialogTitle = QString::fromUtf8("리스트 모션 데이터 파일 읽기");
    SaveDialogTitle = QString::fromUtf8("리스트 모션 데이터 파일 저장");
    buildControls();
}

std::unique_ptr<WorkPage> MakeListedMotionPage(QWidget* owner) { return MakeWorkPage<TListedMotionForm>(owner); }

void TListedMotionForm::buildControls() {
    Label3 = title(this, "Label3", "리스트 모션");
    Panel1 = panel(this, "Panel1", {6, 28, 376, 22});
    Label25 = subTitle(Panel1, 0, "Label25", "함수 등록 및 파라메터 설정", {0, 0, 376, 22});

    GroupBox1 = group(this, "GroupBox1", "리스트 모션 함수 등록", {6, 54, 376, 110});
    lblListedMot_FunctionSelect = label(GroupBox1, "lblListedMot_FunctionSelect", "함수 선택", {8, 22, 92, 18});
    cmbListedMot_FunctionSelect = pagecontrols::combo(GroupBox1, "cmbListedMot_FunctionSelect", {102, 20, 188, 22});
    sbtnListedMot_FuncLstOpen = speedButton(GroupBox1, "sbtnListedMot_FuncLstOpen", "Open", 0, {293, 20, 37, 22});
    sbtnListedMot_FuncLstSave = speedButton(GroupBox1, "sbtnListedMot_FuncLstSave", "Save", 0, {333, 20, 37, 22});
    lblListedMot_DeviceSelect = label(GroupBox1, "lblListedMot_DeviceSelect", "제품 선택", {8, 50, 92, 18});
    cmbListedMot_DeviceSelect = pagecontrols::combo(GroupBox1, "cmbListedMot_DeviceSelect", {102, 48, 188, 22});
    // The four list buttons are tagged 0 to 3, and onListMotBtnClickEvent dispatches on the same
    // numbers; 2 and 3 are created in buildMapPanel.
    imgListMotBtn[0] = pushImage(GroupBox1, "imgListMotBtn0", 0, "BMP_BTN_11330", {113, 30}, {8, 76});
    lblListMotBtn[0] = label(GroupBox1, "lblListMotBtn0", "함수 등록", {8, 76, 113, 30});
    imgListMotBtn[1] = pushImage(GroupBox1, "imgListMotBtn1", 1, "BMP_BTN_11330", {113, 30}, {128, 76});
    lblListMotBtn[1] = label(GroupBox1, "lblListMotBtn1", "Show Map Pannel", {128, 76, 113, 30});

    grpFuncLst = group(this, "grpFuncLst", "리스트 모션 함수 파라메터 설정", {6, 168, 376, 176});
    buildPanels();

    Panel2 = panel(this, "Panel2", {6, 348, 376, 22});
    Label26 = subTitle(Panel2, 1, "Label26", "리스트 모션 등록", {0, 0, 376, 22});
    lstListedMot_FunctionList = new QListWidget(this);
    lstListedMot_FunctionList->setObjectName(QStringLiteral("lstListedMot_FunctionList"));
    lstListedMot_FunctionList->setGeometry(6, 374, 376, 120);
    sbtnListedMot_FuncLstUp = speedButton(this, "sbtnListedMot_FuncLstUp", "▲", 0, {6, 498, 40, 22});
    sbtnListedMot_FuncLstDn = speedButton(this, "sbtnListedMot_FuncLstDn", "▼", 1, {50, 498, 40, 22});
    sbtnListedMot_FuncLstDelOnce = speedButton(this, "sbtnListedMot_FuncLstDelOnce", "Del", 0, {298, 498, 40, 22});
    sbtnListedMot_FuncLstDelAll = speedButton(this, "sbtnListedMot_FuncLstDelAll", "All", 1, {342, 498, 40, 22});

    Panel3 = panel(this, "Panel3", {6, 524, 376, 22});
    Label4 = subTitle(Panel3, 2, "Label4", "이송 수행", {0, 0, 376, 22});
    imgMoveBtn[0] = pushImage(this, "imgMoveBtn0", 0, "BMP_MOVE_NO", {73, 39}, {10, 550});
    // A click starts the list only while the base class reports moves enabled.
    imgMoveBtn[0]->OnClick = [this] {
        if (MoveEnabled)
            btnListedMot_StartClick();
    };
    imgStopBtn[0] = pushImage(this, "imgStopBtn0", 0, "BMP_STOP_BTN0", {73, 39}, {308, 550});
    imgStopBtn[0]->OnClick = [this] { onStopBtnClickEvent(); };

    // Must come before the loop below, which touches imgListMotBtn and lblListMotBtn 2 and 3 that
    // buildMapPanel creates.
    buildMapPanel();
    for (int i = 0; i < 4; ++i) {
        lblListMotBtn[i]->setAlignment(Qt::AlignCenter);
        // The caption label lies over its image button, so it lets mouse events through to the
        // button.
        lblListMotBtn[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        imgListMotBtn[i]->OnClick = [this, i] { onListMotBtnClickEvent(i); };
    }
    BuildOpScrollBar("sbListedMot_OpScrollBar");

    // Combos: user changes only; code sets indexes and runs what it needs.
    connect(cmbListedMot_FunctionSelect, &QComboBox::activated, this, [this] { cmbListedMot_FunctionSelectChange(); });
    // A device change only re-runs the panel selection for the current function.
    connect(cmbListedMot_DeviceSelect, &QComboBox::activated, this, [this] { cmbListedMot_FunctionSelectChange(); });
    connect(sbtnListedMot_FuncLstOpen, &QToolButton::clicked, this, [this] { sbtnListedMot_FuncLstOpenClick(); });
    connect(sbtnListedMot_FuncLstSave, &QToolButton::clicked, this, [this] { sbtnListedMot_FuncLstSaveClick(); });
    connect(sbtnListedMot_FuncLstUp, &QToolButton::clicked, this, [this] { sbtnListedMot_FuncLstUpDnClick(0); });
    connect(sbtnListedMot_FuncLstDn, &QToolButton::clicked, this, [this] { sbtnListedMot_FuncLstUpDnClick(1); });
    connect(sbtnListedMot_FuncLstDelOnce, &QToolButton::clicked, this,
            [this] { sbtnListedMot_FuncLstDeleteClick(0); });
    connect(sbtnListedMot_FuncLstDelAll, &QToolButton::clicked, this,
            [this] { sbtnListedMot_FuncLstDeleteClick(1); });
}

// Every panel shares one geometry and is stacked in the same place, with rows 25 px apart; only
// the selected one is shown. ParamControls[index] receives the controls in field order, so entry i
// produces p[i].
void TListedMotionForm::buildPanels() {
    for (const PanelDef& d : panelDefs()) {
        auto* p = new QWidget(grpFuncLst);
        p->setObjectName(QStringLiteral("pnlFuncParam%1").arg(d.index));
        p->setGeometry(6, 20, 362, 150);  // under the group's title
        pnlFuncParam[d.index] = p;
        int row = 0;
        for (const Field& f : d.fields) {
            const QRect lr(4, 2 + 25 * row, 170, 22), cr(180, 2 + 25 * row, 170, 22);
            label(p, f.labelName, f.label, lr);
            QWidget* control = nullptr;
            if (f.kind == 'e') {
                auto* e = spinEdit(p, QString::fromLatin1(f.name), cr, f.lo, f.hi, f.precision, f.value);
                WireSpinEdit(e);
                control = e;
            } else {
                auto* c = new QComboBox(p);
                c->setObjectName(QString::fromLatin1(f.name));
                c->setGeometry(cr);
                switch (f.kind) {
                case 'm':
                    for (int m = 0; m < 8; ++m)
                        c->addItem(QStringLiteral(" %1").arg(m));
                    break;
                case 's':
                    c->addItems({QString::fromUtf8(" 0: 가감속 없음"), QString::fromUtf8(" 1: 사다리꼴"),
                                 QString::fromUtf8(" 2: S-곡선")});
                    break;
                case 'v':
                    c->addItems({QString::fromUtf8(" 0 : 마스터 속도 모드"), QString::fromUtf8(" 1 : 벡터 속도 모드")});
                    break;
                case 'd':
                    c->addItems({QStringLiteral(" 0 : (-) Direction"), QStringLiteral(" 1 : (+) Direction")});
                    break;
                default: break;  // axis combos are filled at FormCreate
                }
                // The axis combos are still empty here, so this leaves them with no selection
                // until FormCreate fills them.
                c->setCurrentIndex(static_cast<int>(f.value));
                // Only axis and map combos react. The handler then acts just for functions 1, 4
                // and 5.
                if (f.kind == 'a' || f.kind == 'm')
                    connect(c, &QComboBox::activated, this, [this] { cmbListedMot_Parameter0Change(); });
                control = c;
            }
            ParamControls[d.index].push_back(control);
            ++row;
        }
    }
    // Carriers of loaded rows, and controls that take no part in any operation.
    for (int i = 0; i < 6; ++i) {
        csedtListedMot_Parameter[i] =
            spinEdit(grpFuncLst, QStringLiteral("csedtListedMot_Parameter%1").arg(i), {0, 0, 80, 22}, -1, -1, 2, 0);
        csedtListedMot_Parameter[i]->hide();
        auto* l = new QLabel(QStringLiteral("Parameter%1").arg(i), grpFuncLst);
        l->setObjectName(QStringLiteral("lblListedMot_Parameter%1").arg(i));
        l->hide();
        auto* c = new QComboBox(grpFuncLst);
        c->setObjectName(QStringLiteral("cmbListedMot_Parameter%1").arg(i));
        c->hide();
    }
    for (const char* n : {"QUENSpinEdit1", "QUENSpinEdit2"})
        spinEdit(grpFuncLst, QString::fromLatin1(n), {0, 0, 80, 22}, -1, -1, 2, 0)->hide();
    for (const char* n : {"ComboBox1", "ComboBox2"}) {
        auto* c = new QComboBox(grpFuncLst);
        c->setObjectName(QString::fromLatin1(n));
        c->hide();
    }
    speedButton(grpFuncLst, "sbtnListedMot_MapMaskSet", "", 0, {0, 0, 22, 22})->hide();
    for (int i = 0; i < 3; ++i)
        label(grpFuncLst, QStringLiteral("lblRatio%1").arg(i).toLatin1().constData(), "1000 (PPS)", {0, 0, 80, 18})
            ->hide();
}

// Builds the map panel, hidden until Show Map Pannel. The scrollbar's value shifts the inner panel
// up by that many pixels.
void TListedMotionForm::buildMapPanel() {
    pnlListedMot_IxMapSet = panel(this, "pnlListedMot_IxMapSet", {110, 250, 260, 200});
    pnlListedMot_IxMapSet->setAutoFillBackground(true);
    GroupBox3 = group(pnlListedMot_IxMapSet, "GroupBox3", "Interpolation Map Settings", {0, 0, 260, 200});
    fpnlListedMot_IxMapSet = panel(GroupBox3, "fpnlListedMot_IxMapSet", {8, 20, 220, 110});
    ScrollBar1 = new QScrollBar(Qt::Vertical, GroupBox3);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setGeometry(232, 20, 18, 110);
    connect(ScrollBar1, &QScrollBar::valueChanged, this,
            [this](int v) { fpnlListedMot_IxMapSet->move(fpnlListedMot_IxMapSet->x(), -v); });
    chkIxMapAxesToAll = check(GroupBox3, "chkIxMapAxesToAll", "Select All", {8, 140, 100, 20});
    imgListMotBtn[2] = pushImage(GroupBox3, "imgListMotBtn2", 2, "BMP_BTN_7025", {70, 25}, {100, 166});
    lblListMotBtn[2] = label(GroupBox3, "lblListMotBtn2", "Apply", {100, 166, 70, 25});
    imgListMotBtn[3] = pushImage(GroupBox3, "imgListMotBtn3", 3, "BMP_BTN_7025", {70, 25}, {180, 166});
    lblListMotBtn[3] = label(GroupBox3, "lblListMotBtn3", "Close", {180, 166, 70, 25});
    pnlListedMot_IxMapSet->hide();
}

// Fills each axis combo with up to 64 entries, or leaves it with no selection when there are no
// axes. It hides every panel; the function selection decides later which one appears.
void TListedMotionForm::FormCreate() {
    const int count = std::min(AxisCount.load(), 64);
    for (const char* name : {"cmbAxisSel1", "cmbAxisSel4", "cmbAxisSel5", "cmbAxisSel7", "cmbAxisSel8"}) {
        QComboBox* c = combo(QString::fromLatin1(name));
        c->clear();
        for (int a = 0; a < count; ++a)
            c->addItem(QStringLiteral(" Axis%1").arg(a));
        c->setCurrentIndex(count > 0 ? 0 : -1);
    }
    for (QWidget* p : pnlFuncParam)
        if (p)
            p->hide();
}

// Rebuilds the function combo in Korean when the flag is 0, so a panel is in front, then empties
// the device combo.
void TListedMotionForm::FormShow() {
    FillFunctionList(0);
    cmbListedMot_FunctionSelectChange();
    cmbListedMot_DeviceSelect->clear();
    FormResize();
}

// Looks up a control by object name under the parameter group; returns null when no child of that
// type has that name.
QComboBox* TListedMotionForm::combo(const QString& name) const { return grpFuncLst->findChild<QComboBox*>(name); }
TQUENSpinEdit* TListedMotionForm::spin(const QString& name) const {
    return grpFuncLst->findChild<TQUENSpinEdit*>(name);
}

// The list widget's count is the number of valid rows. Entries of ListedMotionRows past it are
// ignored by Start, Save and rowText callers.
int TListedMotionForm::RowCount() const { return lstListedMot_FunctionList->count(); }

// --- function list and panels ------------------------------------------------------------

void TListedMotionForm::FillFunctionList(int flag) {
    // Any nonzero flag leaves the combo and headers as they are. SetLanguage passes
    // DevicePlatform, so it refills only for platform 0.
    if (flag != 0)
        return;
    // Korean maps to column 0, English and Chinese to the English column 1, Japanese to 2. With no
    // flag set, the headers keep their previous text.
    const int lang = LanguageKOR ? 0 : (LanguageENG || LanguageCHN) ? 1 : LanguageJPN ? 2 : -1;
    if (lang >= 0)
        for (int i = 0; i < 6; ++i)
            headers_[i] = QString::fromUtf8(HeaderTexts[i][lang]);
    // Blocked, so that clearing and refilling the combo does not count as a selection change.
    QSignalBlocker block(cmbListedMot_FunctionSelect);
    cmbListedMot_FunctionSelect->clear();
    for (int i = 0; i < FunctionCount; ++i) {
        functionTexts_[i] = FunctionNames[i] ? QString::fromLatin1(FunctionNames[i]) : QString();
        for (int h = 0; h < 6; ++h)
            if (HeaderIndexes[h] == i)
                functionTexts_[i] = headers_[h];
        cmbListedMot_FunctionSelect->addItem(functionTexts_[i]);
    }
    cmbListedMot_FunctionSelect->setMaxVisibleItems(FunctionCount);
    // Index 1 is the first function under the first header. The change handler is called directly
    // because signals were blocked.
    cmbListedMot_FunctionSelect->setCurrentIndex(1);
    // The panel in front follows the selection.
    cmbListedMot_FunctionSelectChange();
}

// Selecting a header or blank snaps forward to the next function. Blanks skip the blank and the
// following header, so 2 goes to 4 and 9 goes to 11. Headers move one step: 0 to 1, 3 to 4, 6 to
// 7, 10 to 11, 13 to 14, 16 to 17. Only the panel of the resulting function stays visible.
void TListedMotionForm::cmbListedMot_FunctionSelectChange() {
    int index = cmbListedMot_FunctionSelect->currentIndex();
    if (index < 0 || index >= FunctionCount)
        return;
    const int before = index;
    if (index == 2 || index == 9)
        index += 2;
    else if (!IsFunction(index))
        index += 1;
    if (index != before) {
        // Blocked so the snap does not re-enter through a change signal.
        QSignalBlocker block(cmbListedMot_FunctionSelect);
        cmbListedMot_FunctionSelect->setCurrentIndex(index);
    }
    for (int i = 0; i < FunctionCount; ++i)
        if (pnlFuncParam[i])
            pnlFuncParam[i]->setVisible(i == index);
    if (pnlFuncParam[index])
        pnlFuncParam[index]->raise();
}

// An axis or map chosen in a panel: the axis's settings read into the
// hidden fields (they do not reach the panel).
void TListedMotionForm::cmbListedMot_Parameter0Change() {
    const int function = cmbListedMot_FunctionSelect->currentIndex();
    if (function != 1 && function != 4 && function != 5)
        return;
    const int axis = static_cast<QComboBox*>(ParamControls[function][0])->currentIndex();
    if (axis < 0)
        return;
    TQUENSpinEdit** h = csedtListedMot_Parameter;
    // Sets the range 0..hi and the decimals before a value is stored, so the value is accepted
    // within these limits.
    auto limits = [](TQUENSpinEdit* e, double hi, int precision) {
        e->SetMinValue(0);
        e->SetMaxValue(hi);
        e->SetPrecision(precision);
    };
    // Function 1 reads the speed pattern into fields 2 to 4, range 0..99999999 with one decimal.
    // Function 4 reads the speed ratios, range 0..100 with no decimals. Function 5 reads the
    // initial speed into field 1.
    if (function == 1) {
        int mode = 0;
        double vel = 0, acc = 0, dec = 0;
        CKrxLibBase::cmCfgSpeedPattern_Get(axis, &mode, &vel, &acc, &dec);
        for (int i = 2; i <= 4; ++i)
            limits(h[i], 99999999, 1);
        h[2]->SetValue(vel), h[3]->SetValue(acc), h[4]->SetValue(dec);
    } else if (function == 4) {
        int mode = 0;
        double vel = 0, acc = 0, dec = 0;
        CKrxLibBase::cmSxSpeedRatio_Get(axis, &mode, &vel, &acc, &dec);
        for (int i = 2; i <= 4; ++i)
            limits(h[i], 100, 0);
        h[2]->SetValue(vel), h[3]->SetValue(acc), h[4]->SetValue(dec);
    } else {
        double ini = 0;
        CKrxLibBase::cmSxOptIniSpeed_Get(axis, &ini);
        limits(h[1], 99999999, 1);
        h[1]->SetValue(ini);
    }
}

// --- rows -------------------------------------------------------------------------------

QString TListedMotionForm::rowText(const Row& row) const {
    const int f = static_cast<int>(row.function);
    const QString name = f >= 0 && f < FunctionCount ? functionTexts_[f] : QString();
    const int shown = ShownCount(f);
    if (!IsFunction(f))
        return name;
    QString text = name + QStringLiteral(" ( ") + FormatValue(row.p[0]);
    if (shown < 0)
        return text + QStringLiteral(", DistList )");
    for (int i = 1; i < shown; ++i)
        text += QStringLiteral(", ") + FormatValue(row.p[i]);
    return text + QStringLiteral(" )");
}

// Inserts the current function as a new row after the selected row, or at the end when none is
// selected. It returns false when the list is full or the combo has no valid function.
bool TListedMotionForm::btnListedMot_FunctionRegClick(bool fromPanel) {
    const int count = RowCount();
    if (count >= MaxRows) {
        ShowNotice(Lang("리스트에는 최대 999개의 행만 등록할 수 있습니다.", "The list holds at most 999 rows.",
                        "リストには 最大 999 行まで 登錄できます."));
        return false;
    }
    const int f = cmbListedMot_FunctionSelect->currentIndex();
    if (f < 0 || f >= FunctionCount)
        return false;
    const int selected = lstListedMot_FunctionList->currentRow();
    // Example: with 3 rows and row 0 selected, q is 1; rows 1 and 2 move to 2 and 3, and the new
    // row takes slot 1.
    const int q = selected >= 0 ? selected + 1 : count;
    for (int i = count - 1; i >= q; --i)
        ListedMotionRows[size_t(i) + 1] = ListedMotionRows[size_t(i)];
    Row& row = ListedMotionRows[size_t(q)];
    row.function = f;
    const int n = ParamCount(f);
    for (int i = 0; i < n; ++i) {
        if (fromPanel) {
            QWidget* c = ParamControls[f][size_t(i)];
            // A combo's stored value is its item index; a spin edit's is its value.
            if (auto* cb = qobject_cast<QComboBox*>(c))
                row.p[i] = cb->currentIndex();
            else
                row.p[i] = static_cast<TQUENSpinEdit*>(c)->GetValue();
        } else {
            // When not reading the panel, it takes the hidden fields, or the raw value for a
            // parameter a spin edit could not hold.
            row.p[i] = useRaw_[i] ? rawHidden_[i] : csedtListedMot_Parameter[i]->GetValue();
        }
    }
    lstListedMot_FunctionList->insertItem(q, rowText(row));
    // The new row becomes current. During a load this makes the next row go in right after it, so
    // loaded rows keep their file order.
    lstListedMot_FunctionList->setCurrentRow(q);
    return true;
}

// Tag 0 moves the selected row up, tag 1 moves it down; the first row cannot go up and the last
// cannot go down.
void TListedMotionForm::sbtnListedMot_FuncLstUpDnClick(int tag) {
    const int selected = lstListedMot_FunctionList->currentRow();
    const int count = RowCount();
    if (selected < 0 || selected >= count || (tag == 0 && selected == 0) || (tag == 1 && selected == count - 1))
        return;
    // Example: moving row 3 up gives a = 2, b = 3. Taking item 2 and inserting it at 3 swaps the
    // pair, as the swap does for the Row entries.
    const int a = selected + tag - 1, b = selected + tag;
    std::swap(ListedMotionRows[size_t(a)], ListedMotionRows[size_t(b)]);
    QListWidgetItem* item = lstListedMot_FunctionList->takeItem(a);
    lstListedMot_FunctionList->insertItem(b, item);
    lstListedMot_FunctionList->setCurrentRow(tag == 0 ? selected - 1 : selected + 1);
}

void TListedMotionForm::sbtnListedMot_FuncLstDeleteClick(int tag) {
    // Clearing the widget alone empties the list. The stale ListedMotionRows entries no longer
    // count once RowCount is 0.
    if (tag == 1) {
        lstListedMot_FunctionList->clear();
        return;
    }
    const int count = RowCount();
    if (count == 0)
        return;
    int at = lstListedMot_FunctionList->currentRow();
    // With no valid selection, the last row is deleted.
    if (at < 0 || at >= count)
        at = count - 1;
    for (int i = at; i < count - 1; ++i)
        ListedMotionRows[size_t(i)] = ListedMotionRows[size_t(i) + 1];
    delete lstListedMot_FunctionList->takeItem(at);
    const int left = RowCount();
    // The selection stays at the same position, or moves to the new last row; an empty list has
    // none.
    lstListedMot_FunctionList->setCurrentRow(left == 0 ? -1 : std::min(at, left - 1));
}

void TListedMotionForm::onListMotBtnClickEvent(int tag) {
    switch (tag) {
    case 0: btnListedMot_FunctionRegClick(true); break;
    case 1: btnListedMot_ShowIxMapSetClick(); break;
    // Tags 2 and 3 come from the map panel's Apply and Close buttons.
    case 2: break;  // the map panel's Apply offers nothing yet
    case 3: btnListedMot_IxMapCloseClick(); break;
    default: break;
    }
}

void TListedMotionForm::btnListedMot_ShowIxMapSetClick() {
    pnlListedMot_IxMapSet->move(110, 250);
    pnlListedMot_IxMapSet->show();
    pnlListedMot_IxMapSet->raise();
}

void TListedMotionForm::btnListedMot_IxMapCloseClick() { pnlListedMot_IxMapSet->hide(); }

// --- run and abort -----------------------------------------------------------------------

void TListedMotionForm::issueRow(const Row& row) {
    const double* p = row.p;
    const int f = ToInt(row.function);
    switch (f) {
    case 1: CKrxLibBase::cmCfgSpeedPattern_Set(ToInt(p[0]), ToInt(p[1]), p[2], p[3], p[4]); break;
    case 4: CKrxLibBase::cmSxSpeedRatio_Set(ToInt(p[0]), ToInt(p[1]), p[2], p[3], p[4]); break;
    case 5: CKrxLibBase::cmSxOptIniSpeed_Set(ToInt(p[0]), p[1]); break;
    case 7: CKrxLibBase::cmSxMove(ToInt(p[0]), p[1], 0); break;
    case 8: CKrxLibBase::cmSxMoveTo(ToInt(p[0]), p[1], 0); break;
    case 11: CKrxLibBase::cmIxMapAxes(ToInt(p[0]), 0, ToInt(p[1]), ToInt(p[2])); break;
    case 12: CKrxLibBase::cmIxSpeedPattern_Set(ToInt(p[0]), ToInt(p[1]), ToInt(p[2]), p[3], p[4], p[5]); break;
    case 14:
    case 15:
        for (int i = 0; i < 4; ++i)
            ListedMotionDistList[i] = p[i + 1];
        if (f == 14)
            CKrxLibBase::cmIxLine(ToInt(p[0]), ListedMotionDistList, 0);
        else
            CKrxLibBase::cmIxLineTo(ToInt(p[0]), ListedMotionDistList, 0);
        break;
    case 17: CKrxLibBase::cmIxArcA(ToInt(p[0]), p[1], p[2], p[3], 0); break;
    case 18: CKrxLibBase::cmIxArcATo(ToInt(p[0]), p[1], p[2], p[3], 0); break;
    case 19: CKrxLibBase::cmIxArcP(ToInt(p[0]), p[1], p[2], p[3], p[4], ToInt(p[5]), 0); break;
    case 20: CKrxLibBase::cmIxArcPTo(ToInt(p[0]), p[1], p[2], p[3], p[4], ToInt(p[5]), 0); break;
    // The end angle is kept in P1 and passed last.
    case 21: CKrxLibBase::cmIxArc3P(ToInt(p[0]), p[2], p[3], p[4], p[5], p[1], 0); break;
    case 22: CKrxLibBase::cmIxArc3PTo(ToInt(p[0]), p[2], p[3], p[4], p[5], p[1], 0); break;
    default: break;  // headers and blanks issue nothing
    }
}

// Builds a mask of every axis, up to 64, split into two 32-bit words. For example, 40 axes set all
// bits of lo and the low 8 bits of hi. It maps those axes to the list, records every valid row
// between the begin and end calls, and returns the start call's result.
int TListedMotionForm::btnListedMot_StartClick() {
    uint32_t lo = 0, hi = 0;
    const int axes = std::min(AxisCount.load(), 64);
    for (int a = 0; a < axes; ++a) {
        if (a < 32)
            lo |= 1u << a;
        else
            hi |= 1u << (a - 32);
    }
    CPmxLib::mmLmMapAxes(ListIndex, static_cast<int>(lo), static_cast<int>(hi));
    CPmxLib::mmLmBeginList(ListIndex);
    const int count = RowCount();
    for (int i = 0; i < count; ++i)
        issueRow(ListedMotionRows[size_t(i)]);
    CPmxLib::mmLmEndList(ListIndex);
    return CPmxLib::mmLmStartMotion(ListIndex);
}

// Aborts the same list index that Start uses.
void TListedMotionForm::onStopBtnClickEvent() { CPmxLib::mmLmAbortMotion(ListIndex); }

// --- list files ----------------------------------------------------------------------------

QString TListedMotionForm::UserDataFolder() {
    const std::string data = datapaths::dataFolder();
    if (data.empty())
        return {};
    const QString folder = QString::fromStdString(data) + QStringLiteral("/User Data");
    QDir().mkpath(folder);
    return folder;
}

QString TListedMotionForm::askListFile(bool save) {
    const QString folder = UserDataFolder();
    const QString filter = QStringLiteral("Listed Motion Data File ( *.lst ) (*.lst)");
    const QString title = save ? SaveDialogTitle : OpenDialogTitle;
    QString path;
    // An installed FileDialog hook replaces the Qt dialog. The Qt dialog does not ask before
    // overwriting, and saving asks for a file that may not exist yet.
    if (FileDialog()) {
        path = FileDialog()(this, title, folder, filter, save);
    } else {
        QFileDialog d(this, title, folder, filter);
        d.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        d.setDefaultSuffix(QStringLiteral("lst"));
        if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty())
            path = d.selectedFiles().first();
    }
    // A saved name typed without a suffix gets .lst added, also when the hook chose the path.
    if (save && !path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".lst");
    return path;
}

// Does nothing for an empty list, in line with DecodeFile rejecting a file of zero rows. It writes
// only the valid rows and shows the writer's error text when saving fails.
void TListedMotionForm::sbtnListedMot_FuncLstSaveClick() {
    const int count = RowCount();
    if (count == 0)
        return;
    const QString path = askListFile(true);
    if (path.isEmpty())
        return;
    const std::vector<Row> rows(ListedMotionRows.begin(), ListedMotionRows.begin() + count);
    const std::vector<uint8_t> bytes = EncodeFile(rows);
    std::string error;
    if (!filebytes::writeFileReplacing(path.toStdString(), bytes.data(), bytes.size(), &error)) {
        const QString reason = QString::fromStdString(error);
        ShowNotice(path + Lang(" : 파일을 저장할 수 없습니다. (", " : the file could not be saved (",
                               " : ファイルを 保存することが できません. (") +
                   reason + QStringLiteral(")"));
    }
}

// Loaded values go through fields with no limits and two decimals, whatever
// an axis read did to them.
void TListedMotionForm::resetHiddenFields() {
    for (TQUENSpinEdit* e : csedtListedMot_Parameter) {
        e->SetLoading(true);
        e->SetMinValue(-1);
        e->SetMaxValue(-1);
        e->SetPrecision(2);
        e->SetLoading(false);
    }
}

// A load appends to the current list; it does not replace it. A missing file and a bad or
// unreadable one show different notices. A file whose rows would push the list past MaxRows is
// refused whole.
void TListedMotionForm::sbtnListedMot_FuncLstOpenClick() {
    const QString path = askListFile(false);
    if (path.isEmpty())
        return;
    const filebytes::ReadResult read = filebytes::readFile(path.toStdString(), MaxFileSize);
    std::vector<Row> rows;
    if (read.status == filebytes::ReadStatus::Missing) {
        ShowNotice(path + Lang(" : 파일을 열 수 없습니다. (", " : the file could not be opened (",
                               " : ファイルを 開くことが できません. (") +
                   QString::fromStdString(read.error) + QStringLiteral(")"));
    } else if (read.status != filebytes::ReadStatus::Ok || !DecodeFile(read.bytes, rows)) {
        ShowNotice(path + Lang(" : 올바른 형식이 아닙니다.", " : bad format file", " : 正しい 形式では ないです."));
    } else if (RowCount() + int(rows.size()) > MaxRows) {
        ShowNotice(Lang("리스트에는 최대 999개의 행만 등록할 수 있습니다.", "The list holds at most 999 rows.",
                        "リストには 最大 999 行まで 登錄できます."));
    } else {
        // Clears the limits that an axis read may have put on the hidden fields, so loaded values
        // are stored unchanged.
        resetHiddenFields();
        for (const Row& r : rows) {
            {
                // Sets the row's function without running the panel snap; header rows stay headers
                // and register with no parameters.
                QSignalBlocker block(cmbListedMot_FunctionSelect);
                cmbListedMot_FunctionSelect->setCurrentIndex(static_cast<int>(r.function));
            }
            for (int i = 0; i < 6; ++i) {
                // NaN or infinite values bypass the spin edit and are kept raw, so they reach the
                // row exactly as read.
                useRaw_[i] = !std::isfinite(r.p[i]);
                rawHidden_[i] = r.p[i];
                if (!useRaw_[i])
                    csedtListedMot_Parameter[i]->SetValue(r.p[i]);
            }
            btnListedMot_FunctionRegClick(false);
        }
        // Cleared so a later registration never reuses raw values from this load.
        for (bool& u : useRaw_)
            u = false;
    }
    // Brings the combo and panel back in line with the selection, snapping forward if the last
    // loaded row was a header.
    cmbListedMot_FunctionSelectChange();
}

// --- captions -----------------------------------------------------------------------------

void TListedMotionForm::SetLanguage(int languageCode) {
    // Codes 0 to 3 relabel the page; code 3 takes the page title from ChineseTitle. The speed mode
    // and vector mode combos are refilled in the chosen language.
    if (languageCode >= 0 && languageCode <= 3) {
        const LangPicker t = LangIn(languageCode);
        Label3->setText(languageCode == 3 ? ChineseTitle("Op1ListedMotion")
                                          : t("리스트 모션", "Listed Motion", "リスト モ-ション"));
        Label25->setText(t("함수 등록 및 파라메터 설정", "Registration & Setup Param", "陷數 登錄と パラメタ 設定"));
        GroupBox1->setTitle(t("리스트 모션 함수 등록", "Registration", "リスト モ-ション 陷數 登錄"));
        lblListedMot_FunctionSelect->setText(t("함수 선택", "Select Function", "陷數 選擇"));
        OpenDialogTitle = t("리스트 모션 데이터 파일 읽기", "Load Listed Motion Data File",
                            "ロ-ド リスト モ-ション デ-タ ファイル");
        SaveDialogTitle = t("리스트 모션 데이터 파일 저장", "Save Listed Motion Data File",
                            "セ-ブ リスト モ-ション デ-タ ファイル");
        lblListMotBtn[0]->setText(t("함수 등록", "Add to List", "陷數 登錄"));
        grpFuncLst->setTitle(t("리스트 모션 함수 파라메터 설정", "Setup Function Parameter", "陷數 パラメタ 設定"));
        Label26->setText(t("리스트 모션 등록", "Registered Function", "リスト モ-ション 登錄"));
        Label4->setText(t("이송 수행", "Transfer", "移送 遂行"));
        for (const char* n : {"cmbSpdModeSel1", "cmbSpdModeSel4", "cmbSpdModeSel12"})
            RefillCombo(combo(QString::fromLatin1(n)), SpeedModeItems(languageCode));
        RefillCombo(combo(QStringLiteral("cmbIxSpdModeSel12")), vectorModeItems(languageCode));
    }
    // Also runs for codes outside 0..3. The header texts follow the Language flags, not
    // languageCode.
    FillFunctionList(DevicePlatform.load());
}
