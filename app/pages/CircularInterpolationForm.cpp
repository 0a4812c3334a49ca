/*
 * The circular-interpolation page edits the arc settings kept in the platform's commons section
 * and in per-axis speed records. It starts arc moves on interpolation map 1 through the active
 * platform's library. A user edit goes straight into the section through storeNow. refreshSnapshot
 * then copies what a move needs into snapshot_, which the repeat worker reads instead of the
 * widgets. A move runs MapArcAxes, writeSpeedPattern and then RunArcMove, either at once or
 * repeatedly on the worker. loading_ is raised around programmatic updates of the widgets.
 */
#include "CircularInterpolationForm.h"

#include "AxisStatusSnapshot.h"
#include "GuiPost.h"
#include "GuiWaits.h"
#include "MainForm.h"
#include "MoveFlags.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PlatformCalls.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "WorkDataFields.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace circdata;
using namespace pagecontrols;

ByteView circdata::SpeedOf(int platform, int axis) {
    return pagesections::AxisSection(platform, axis, SpeedRecord, SpeedRecordSize);
}

ByteView circdata::CommonsOf(int platform) { return pagesections::CommonSection(platform, Commons, CommonsSize); }

// Resets the current platform's commons section and every axis's speed record to defaults. Board
// platforms (Rtex or Mechatrolink) get larger distances and speeds. Record 0's end angle is 180 on
// boards, 360 on PCI and 90 elsewhere.
void ResetCircularInterpolationWorkData() {
    const int platform = DevicePlatform.load();
    const bool board = platform == PlatformRtex || platform == PlatformMechatrolink;
    const bool pci = platform == PlatformPci;
    const ByteView c = CommonsOf(platform);
    c.setI32(ArcMode, 0);
    c.setI32(OpMode, 0);
    c.setF64(Rec0EndAngle, board ? 180.0 : (pci ? 360.0 : 90.0));
    c.setF64(Rec0X1, board ? 20000.0 : 1000.0);
    c.setF64(Rec0Y1, board ? 20000.0 : 1000.0);
    c.setF64(Rec1X1, board ? 20000.0 : 1000.0);
    c.setF64(Rec1X2, board ? 40000.0 : 2000.0);
    c.setF64(Rec1Y1, board ? 20000.0 : 1000.0);
    c.setF64(Rec1Y2, board ? 40000.0 : 2000.0);
    c.setF64(Rec2EndAngle, board ? 180.0 : 90.0);
    c.setF64(Rec2X1, board ? 40000.0 : 200.0);
    c.setF64(Rec2X2, board ? 40000.0 : 600.0);
    c.setF64(Rec2Y1, board ? 0.0 : 300.0);
    c.setF64(Rec2Y2, board ? 40000.0 : 700.0);
    c.setI32(MapSpeedMode, 2);
    c.setI32(VectorMode, 0);
    c.setF64(VelRatio, board ? 100.0 : 50.0);
    c.setF64(AccRatio, 100.0);
    c.setF64(DecRatio, 100.0);
    c.setF64(VectorVel, board ? 400000.0 : 10000.0);
    c.setF64(VectorAcc, board ? 800000.0 : 100000.0);
    c.setF64(VectorDec, board ? 800000.0 : 100000.0);
    c.setI32(Repeat, 0);
    c.setF64(Interval, 1.0);
    c.setI32(ArcAxisX, 0);
    // The Y choice is stored as an item index in the Y list, not as an axis number; item 1 is the
    // second axis offered.
    c.setI32(ArcAxisYItem, 1);
    for (int axis = 0; axis < AxisTableSize; ++axis)
        pagesections::WriteSpeedDefaults(
            SpeedOf(platform, axis), {SpeedMode, MaxPps, IniSpeed, EndSpeed, WorkSpeed, Accel, Decel, SpeedSync},
            board);
}

namespace {

// Truncated toward zero, saturating.
int truncAngle(double v) {
    // v == v is false only for NaN, which maps to 0 instead of an undefined conversion.
    if (!(v == v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    // The conversion truncates toward zero: 89.9 gives 89 and -89.9 gives -89.
    return int(v);
}

const char* const kArcModes[3][3] = {
    {"중심 좌표와 각도 이송", "Arc-Angle Interporlation", "圓心 座標と 角度 移送"},
    {"중심 좌표와 종점 좌표 이송", "Arc-Point Interporlation", "圓心 座標と 目標 座標 移送"},
    {"경유 좌표와 종점 좌표 이송", "3-Point Interporlation", "經つ 座標と 目標 座標 移送"}};
const char* const kOpModes[3][3] = {{"0: 상대 좌표 이송", "0: Relative Move", "0: 相對 座標 移送"},
                                    {"1: 절대 좌표 이송", "1: Absolute Move", "1: 絶對 座標 移送"},
                                    {"2: 속도 이송", "2: Velocity Move", "2: 速度 移送"}};
// Coordinate captions: [centre or three points][relative or absolute][X1, Y1, X2, Y2][language].
const char* const kParamCaptions[2][2][4][3] = {
    {{{"X-축 중심점 거리", "Axis-X Center Offset", "X-軸 圓心 通り"},
      {"Y-축 중심점 거리", "Axis-Y Center Offset", "Y-軸 圓心 通り"},
      {"X-축 목표점 거리", "Axis-X End Distance", "X-軸 目標点 通り"},
      {"Y-축 목표점 거리", "Axis-Y End Distance", "Y-軸 目標点 通り"}},
     {{"X-축 중심점 좌표", "Axis-X Center Position", "X-軸 圓心 座標"},
      {"Y-축 중심점 좌표", "Axis-Y Center Position", "Y-軸 圓心 座標"},
      {"X-축 목표점 좌표", "Axis-X End Position", "X-軸 目標点 座標"},
      {"Y-축 목표점 좌표", "Axis-Y End Position", "Y-軸 目標点 座標"}}},
    {{{"X-축 2번째 점 거리", "Axis-X 2nd Distance", "X-軸 2番 点 通り"},
      {"Y-축 2번째 점 거리", "Axis-Y 2nd Distance", "Y-軸 2番 点 通り"},
      {"X-축 3번째 점 거리", "Axis-X 3rd Distance", "X-軸 3番 点 通り"},
      {"Y-축 3번째 점 거리", "Axis-Y 3rd Distance", "Y-軸 3番 点 通り"}},
     {{"X-축 2번째 점 좌표", "Axis-X 2nd Position", "X-軸 2番 点 座標"},
      {"Y-축 2번째 점 좌표", "Axis-Y 2nd Position", "Y-軸 2番 点 座標"},
      {"X-축 3번째 점 좌표", "Axis-X 3rd Position", "X-軸 3番 点 座標"},
      {"Y-축 3번째 점 좌표", "Axis-Y 3rd Position", "Y-軸 3番 点 座標"}}}};

// The language of the flags: 0 Korean, 1 English (also Chinese), 2 Japanese, -1 none.
int flagLanguage() {
    // When several flags are set, Korean wins over Japanese, and both win over English or Chinese.
    if (LanguageKOR)
        return 0;
    if (LanguageJPN)
        return 2;
    if (LanguageENG || LanguageCHN)
        return 1;
    return -1;
}

// language must be 0..2; every caller rules out flagLanguage's -1 before calling.
QString pick(const char* const texts[3], int language) { return QString::fromUtf8(texts[language]); }

// Fields of a parameter record: end angle (or 0 for none), X1, X2, Y1, Y2 (0 for none).
struct RecordFields {
    size_t angle, x1, x2, y1, y2;
};
// Record 1 (centre and end point) has no end-angle field, and record 0 (centre and angle) has no
// second point. Callers test a zero offset as "field absent".
const RecordFields kRecords[3] = {{Rec0EndAngle, Rec0X1, 0, Rec0Y1, 0},
                                  {0, Rec1X1, Rec1X2, Rec1Y1, Rec1Y2},
                                  {Rec2EndAngle, Rec2X1, Rec2X2, Rec2Y1, Rec2Y2}};

} // namespace

// --- construction --------------------------------------------------------------

TCircularInterpolationForm::TCircularInterpolationForm(QWidget* owner) : TMotionPageBase(PageCircular, owner) {
    setObjectName(QStringLiteral("TCircularInterpolationForm"));
    ButtonMode = 0;
    buildControls();
    // The timer runs checkMoveDone after a board arc has started, to release the axis lock once
    // map 1 reports done.
    tmrMoveDone = BuildMoveDoneTimer([this] { checkMoveDone(); });
}

// The worker's tasks capture this page, so the worker is closed as the page is destroyed.
TCircularInterpolationForm::~TCircularInterpolationForm() { Worker.Close(); }

void TCircularInterpolationForm::buildControls() {
    Label1 = title(this, "Label1", "IxCircular");
    BuildMoveModeMenu(this, {354, 4}, false);
    pmMoveMode->setObjectName(QStringLiteral("pmIxArc_MoveModeSelect"));
    Label34 = subTitle(this, 0, "Label34", "Select Axis", {6, 28, 376, 21});
    lblIxArc_MoveMode = label(this, "lblIxArc_MoveMode", "Interporlation Mode", {8, 52, 140, 22});
    cmbIxArc_MoveMode = combo(this, "cmbIxArc_MoveMode", {150, 52, 226, 22});
    lblIxArc_AxisSelLow = label(this, "lblIxArc_AxisSelLow", "Axis X ", {8, 76, 140, 22});
    cmbIxArc_AxisSelLow = combo(this, "cmbIxArc_AxisSelLow", {150, 76, 226, 22});
    lblIxArc_AxisSelHigh = label(this, "lblIxArc_AxisSelHigh", "Axis Y ", {8, 100, 140, 22});
    cmbIxArc_AxisSelHigh = combo(this, "cmbIxArc_AxisSelHigh", {150, 100, 226, 22});
    Label3 = subTitle(this, 1, "Label3", "Configuration", {6, 126, 376, 21});

    // Tab 1 (speed settings) is visible only in expert mode; SetExpertMode toggles it.
    pgcIxArcSettings = BuildSettingsTabs("pgcIxArcSettings", {6, 148, 376, 356}, true,
                                         {{&tabIxArc_WorkDistSet, "tabIxArc_WorkDistSet", "IxCircular Config"},
                                          {&tabIxArc_WorkSpeedSet, "tabIxArc_WorkSpeedSet", "Speed Config"}});

    QWidget* t0 = tabIxArc_WorkDistSet;
    Label4 = subTitle(t0, 2, "Label4", "Common Config", {4, 4, 360, 21});
    lblIxArc_OpMode = label(t0, "lblIxArc_OpMode", "Moving Mode", {8, 28, 130, 18});
    cmbIxArc_OpMode = combo(t0, "cmbIxArc_OpMode", {150, 26, 200, 22});
    GroupBox1 = panel(t0, "GroupBox1", {4, 52, 360, 115});
    // The speed mode and the speed-mode box share the first row, so that the
    // work-speed row fits the group's beginner height; the ratio edits are
    // 31 high with their gauge.
    lblIxArc_SpdModeR = label(GroupBox1, "lblIxArc_SpdModeR", "Speed Mode", {4, 0, 76, 22});
    cmbIxArc_SpdModeR = combo(GroupBox1, "cmbIxArc_SpdModeR", {82, 0, 118, 22});
    chkIxArc_IsVectorMode = check(GroupBox1, "chkIxArc_IsVectorMode", "Master Speed Mode", {206, 1, 152, 20});
    lblIxArc_VelR = label(GroupBox1, "lblIxArc_VelR", "WorkSpeed Ratio", {4, 24, 140, 20});
    // The number after the object name is the tag tagOf returns in the change handlers: 0..4 are
    // the arc fields, 10..14 the per-axis speeds and 15..17 the ratios. The end-speed edit has -1
    // and so matches no case.
    csedtIxArc_VelR = spin(GroupBox1, "csedtIxArc_VelR", 15, {146, 22, 100, 31}, 0.1, 100, 1, 100);
    lblIxArc_VelRUnit = label(GroupBox1, "lblIxArc_VelRUnit", "(%)", {250, 24, 106, 20});
    lblIxArc_AccR = label(GroupBox1, "lblIxArc_AccR", "Accel Speed Ratio", {4, 55, 140, 20});
    csedtIxArc_AccR = spin(GroupBox1, "csedtIxArc_AccR", 16, {146, 53, 100, 31}, 0.1, 100, 1, 100);
    lblIxArc_AccRUnit = label(GroupBox1, "lblIxArc_AccRUnit", "(%)", {250, 55, 106, 20});
    lblIxArc_DecR = label(GroupBox1, "lblIxArc_DecR", "Decel Speed Ratio", {4, 86, 140, 20});
    csedtIxArc_DecR = spin(GroupBox1, "csedtIxArc_DecR", 17, {146, 84, 100, 31}, 0.1, 100, 1, 100);
    lblIxArc_DecRUnit = label(GroupBox1, "lblIxArc_DecRUnit", "(%)", {250, 86, 106, 20});
    for (TQUENSpinEdit* e : {csedtIxArc_VelR, csedtIxArc_AccR, csedtIxArc_DecR}) {
        e->SetGaugeMinValue(0.1);
        e->SetGaugeMaxValue(100);
        e->SetGaugeHeight(7);
    }
    subTitleBar(t0, 3, {4, 181, 360, 18}, true);
    Label5 = label(t0, "Label5", "Individual Config", {22, 182, 320, 17});
    barCaption(Label5);
    lblIxArc_ParamX1 = label(t0, "lblIxArc_ParamX1", "Axis-X Center Offset", {8, 205, 140, 22});
    csedtIxArc_ParamX1 = spin(t0, "csedtIxArc_ParamX1", 0, {150, 205, 150, 22}, -1, -1, 3, 10000);
    lblIxArc_ParamY1 = label(t0, "lblIxArc_ParamY1", "Axis-Y Center Offset", {8, 229, 140, 22});
    csedtIxArc_ParamY1 = spin(t0, "csedtIxArc_ParamY1", 1, {150, 229, 150, 22}, -1, -1, 3, 10000);
    lblIxArc_ParamX2 = label(t0, "lblIxArc_ParamX2", "Axis-X End Distance", {8, 253, 140, 22});
    csedtIxArc_ParamX2 = spin(t0, "csedtIxArc_ParamX2", 2, {150, 253, 150, 22}, -1, -1, 3, 40000);
    lblIxArc_ParamY2 = label(t0, "lblIxArc_ParamY2", "Axis-Y End Distance", {8, 277, 140, 22});
    csedtIxArc_ParamY2 = spin(t0, "csedtIxArc_ParamY2", 3, {150, 277, 150, 22}, -1, -1, 3, 40000);
    lblIxArc_EndAngle = label(t0, "lblIxArc_EndAngle", "End Angle", {8, 301, 140, 22});
    csedtIxArc_EndAngle = spin(t0, "csedtIxArc_EndAngle", 4, {150, 301, 150, 22}, -360, 360, 3, 90);
    for (TQUENSpinEdit* e : {csedtIxArc_ParamX1, csedtIxArc_ParamY1, csedtIxArc_ParamX2, csedtIxArc_ParamY2}) {
        e->SetGaugeMinValue(-99999999);
        e->SetGaugeMaxValue(99999999);
    }

    QWidget* t1 = tabIxArc_WorkSpeedSet;
    lblIxArc_MaxPPS = label(t1, "lblIxArc_MaxPPS", "Motion Max Speed", {8, 10, 140, 18});
    csedtIxArc_MaxPPS = spin(t1, "csedtIxArc_MaxPPS", 10, {150, 8, 150, 22}, -1, -1, 3, 655350);
    lblIxArc_MinPPS = label(t1, "lblIxArc_MinPPS", "Motion Min Speed", {8, 36, 140, 18});
    // Min PPS is not edited directly. csedtIxArc_VelocityChange writes MaxPPS / 65535 into it.
    edtIxArc_MinPPS = readOnlyEdit(t1, "edtIxArc_MinPPS", "10", {150, 34, 150, 22});
    lblIxArc_IniSpd = label(t1, "lblIxArc_IniSpd", "Initial Velocity", {8, 62, 140, 18});
    csedtIxArc_IniSpd = spin(t1, "csedtIxArc_IniSpd", 11, {150, 60, 150, 22}, -1, -1, 3, 0);
    lblIxArc_EndSpd = label(t1, "lblIxArc_EndSpd", "End Velocity", {8, 88, 140, 18});
    csedtIxArc_EndSpd = spin(t1, "csedtIxArc_EndSpd", -1, {150, 86, 150, 22}, -1, -1, 3, 0);
    lblIxArc_SpdMode = label(t1, "lblIxArc_SpdMode", "Speed Mode", {8, 114, 140, 18});
    cmbIxArc_SpdMode = combo(t1, "cmbIxArc_SpdMode", {150, 112, 150, 22});
    lblIxArc_Vel = label(t1, "lblIxArc_Vel", "Working Velocity", {8, 140, 140, 18});
    csedtIxArc_Vel = spin(t1, "csedtIxArc_Vel", 12, {150, 138, 150, 22}, -1, -1, 3, 10000);
    lblIxArc_Acc = label(t1, "lblIxArc_Acc", "Acceleration", {8, 166, 140, 18});
    csedtIxArc_Acc = spin(t1, "csedtIxArc_Acc", 13, {150, 164, 150, 22}, -1, -1, 3, 100000);
    lblIxArc_Dec = label(t1, "lblIxArc_Dec", "Deceleration", {8, 192, 140, 18});
    csedtIxArc_Dec = spin(t1, "csedtIxArc_Dec", 14, {150, 190, 150, 22}, -1, -1, 3, 100000);
    chkIxArc_SpdSync = check(t1, "chkIxArc_SpdSync", "Synchronous Change for Accel && Decel", {8, 216, 268, 20});

    chkIxLinear_ConfigSelectAll = check(this, "chkIxLinear_ConfigSelectAll", "Apply changes to all", {10, 508, 180, 20});
    chkIxArc_AutoRestart = check(this, "chkIxArc_AutoRestart", "Repeat transfer", {200, 508, 180, 20});
    lblIxArc_AutoRestartInterval = label(this, "lblIxArc_AutoRestartInterval", "Repeat cycle(sec)", {200, 530, 110, 20});
    csedtIxArc_AutoRestartInterval = spin(this, "csedtIxArc_AutoRestartInterval", 0, {310, 529, 70, 22}, 0.1, 100, 1, 1.0);

    BuildMoveButtons(this, 2, {10, 555}, {88, 555}, {230, 555}, {308, 555});
    // A jog release makes the decelerating stop of map 1.
    for (PageImage* img : imgMoveBtn)
        img->OnUp = [this] {
            if (ControlsEnabled && ButtonMode == 0)
                btnIxArc_MoveStopKind(0);
        };
    BuildOpScrollBar("sbIxArc_OpScrollBar");
    Label8 = label(this, "Label8", "Moving : ", {10, 596, 70, 18});
    lblIxArc_MoveModeInfo = label(this, "lblIxArc_MoveModeInfo", "Jog Button", {80, 596, 300, 18});

    for (const auto& m : kArcModes)
        cmbIxArc_MoveMode->addItem(QString::fromUtf8(m[1]));
    // The combos start with the English texts (column 1 of each table) and the second arc mode
    // selected. SetLanguage refills them in the chosen language.
    cmbIxArc_MoveMode->setCurrentIndex(1);
    // Only the relative and absolute modes are listed at first. SetLanguage refills this list with
    // all three, adding velocity move.
    cmbIxArc_OpMode->addItems({QString::fromUtf8(kOpModes[0][1]), QString::fromUtf8(kOpModes[1][1])});
    cmbIxArc_OpMode->setCurrentIndex(0);
    cmbIxArc_SpdModeR->addItems(SpeedModeItems(1));
    cmbIxArc_SpdMode->addItems(SpeedModeItems(1));
    cmbIxArc_SpdModeR->setCurrentIndex(2);
    cmbIxArc_SpdMode->setCurrentIndex(2);

    // activated fires only on a user choice, so these handlers run with sender true. Code that
    // changes an index itself calls them with false, so no edit is marked or stored.
    connect(cmbIxArc_MoveMode, &QComboBox::activated, this, [this] { cmbIxArc_MoveModeChange(true); });
    connect(cmbIxArc_OpMode, &QComboBox::activated, this, [this] { cmbIxArc_OpModeChange(true); });
    connect(cmbIxArc_AxisSelLow, &QComboBox::activated, this, [this] { cmbIxArc_AxisSelLowChange(true); });
    connect(cmbIxArc_AxisSelHigh, &QComboBox::activated, this, [this] { cmbIxArc_AxisSelHighChange(true); });
    connect(chkIxArc_IsVectorMode, &QCheckBox::clicked, this, [this] { chkIxArc_IsVectorModeClick(); });
    for (QComboBox* c : {cmbIxArc_SpdModeR, cmbIxArc_SpdMode})
        connect(c, &QComboBox::activated, this, [this] { IxArc_WorkDataModified(); });
    for (QCheckBox* c : {chkIxArc_SpdSync, chkIxArc_AutoRestart})
        connect(c, &QCheckBox::clicked, this, [this] { IxArc_WorkDataModified(); });
    for (TQUENSpinEdit* e :
         {csedtIxArc_ParamX1, csedtIxArc_ParamY1, csedtIxArc_ParamX2, csedtIxArc_ParamY2, csedtIxArc_EndAngle})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtIxArc_ParameterChange(s); };
    for (TQUENSpinEdit* e : {csedtIxArc_VelR, csedtIxArc_AccR, csedtIxArc_DecR})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtIxArc_VelocityRChange(s); };
    for (TQUENSpinEdit* e : {csedtIxArc_MaxPPS, csedtIxArc_Vel, csedtIxArc_Acc, csedtIxArc_Dec})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtIxArc_VelocityChange(s); };
    csedtIxArc_IniSpd->OnChange = [this](TQUENSpinEdit*) { IxArc_WorkDataModified(); };
    csedtIxArc_AutoRestartInterval->OnChange = [this](TQUENSpinEdit*) {
        // The interval is kept in milliseconds for the worker's interval callback: 1.5 s becomes
        // 1500.
        intervalMs_.store(TruncToInt32(csedtIxArc_AutoRestartInterval->GetValue() * 1000.0));
        IxArc_WorkDataModified();
    };
    for (TQUENSpinEdit* e : {csedtIxArc_ParamX1, csedtIxArc_ParamY1, csedtIxArc_ParamX2, csedtIxArc_ParamY2,
                             csedtIxArc_EndAngle, csedtIxArc_VelR, csedtIxArc_AccR, csedtIxArc_DecR,
                             csedtIxArc_MaxPPS, csedtIxArc_IniSpd, csedtIxArc_Vel, csedtIxArc_Acc, csedtIxArc_Dec,
                             csedtIxArc_AutoRestartInterval})
        WireSpinEdit(e);
    smnBtnMode0->setChecked(true);
    // The cached arc values start from the edits here and in FormShow. After that,
    // csedtIxArc_ParameterChange keeps them current, and TakeSnapshot reads them.
    ArcX1 = csedtIxArc_ParamX1->GetValue();
    ArcY1 = csedtIxArc_ParamY1->GetValue();
    ArcX2 = csedtIxArc_ParamX2->GetValue();
    ArcY2 = csedtIxArc_ParamY2->GetValue();
    ArcMode = 0;
}

std::unique_ptr<WorkPage> MakeCircularInterpolationPage(QWidget* owner) {
    return MakeWorkPage<TCircularInterpolationForm>(owner);
}

ByteView TCircularInterpolationForm::commons() const { return CommonsOf(DevicePlatform.load()); }

void TCircularInterpolationForm::FormShow() {
    InitAxisList(AxisCount.load());
    ArcX1 = csedtIxArc_ParamX1->GetValue();
    ArcY1 = csedtIxArc_ParamY1->GetValue();
    ArcX2 = csedtIxArc_ParamX2->GetValue();
    ArcY2 = csedtIxArc_ParamY2->GetValue();
    // The end angle is cached as a truncated int, so 90.7 in the edit is snapshotted as 90.
    EndAngleDeg = truncAngle(csedtIxArc_EndAngle->GetValue());
    for (TQUENSpinEdit* e : {csedtIxArc_VelR, csedtIxArc_AccR, csedtIxArc_DecR})
        csedtIxArc_VelocityRChange(e);
    SetExpertMode(ExpertMode);
    pgcIxArcSettings->setCurrentIndex(0);
    refreshSnapshot();
    // The worker is started once, and only after the library has loaded. Each pass takes the
    // latest snapshot and runs with the direction in Worker.MoveIndex, on the worker thread.
    if (!Worker.Started() && LibraryLoaded.load())
        Worker.Start({[this] {
                          const ArcSnapshot s = snapshot_.Get();
                          // A refused pass ends the repeat; its result is in the status label.
                          MoveRefused(RunArcMove(s, Worker.MoveIndex.load(), true), true);
                      },
                      [this] { return intervalMs_.load(); }});
}

void TCircularInterpolationForm::SetExpertMode(int expert) {
    const bool on = expert == 1;
    pgcIxArcSettings->setTabVisible(1, on);
    for (QWidget* w : std::initializer_list<QWidget*>{lblIxArc_AccR, csedtIxArc_AccR, lblIxArc_AccRUnit, lblIxArc_DecR,
                                                      csedtIxArc_DecR, lblIxArc_DecRUnit})
        w->setVisible(on);
    // The beginner height of 55 fits only the speed-mode row and the work-speed row (22 + 31
    // high). The expert height of 115 also fits the acceleration and deceleration rows.
    GroupBox1->resize(GroupBox1->width(), on ? 115 : 55);
    Label5->move(Label5->x(), on ? 182 : 125);
    moveSubTitleBar(tabIxArc_WorkDistSet, 3, Label5->y() - 1);
    // The coordinate rows follow their sub-title.
    const std::pair<QLabel*, TQUENSpinEdit*> rows[] = {{lblIxArc_ParamX1, csedtIxArc_ParamX1},
                                                       {lblIxArc_ParamY1, csedtIxArc_ParamY1},
                                                       {lblIxArc_ParamX2, csedtIxArc_ParamX2},
                                                       {lblIxArc_ParamY2, csedtIxArc_ParamY2},
                                                       {lblIxArc_EndAngle, csedtIxArc_EndAngle}};
    // Rows start 23 below the sub-title and step by 24. In expert mode, 182 gives 205, 229, 253,
    // 277 and 301, matching buildControls; in beginner mode, 125 gives 148 to 244.
    int top = Label5->y() + 23;
    for (const auto& [caption, edit] : rows) {
        caption->move(caption->x(), top);
        edit->move(edit->x(), top);
        top += 24;
    }
}

void TCircularInterpolationForm::MoveModeChanged() {
    const int language = flagLanguage();
    // With no language flag set, the info text is emptied.
    MoveModeInfoText = language < 0 ? QString()
                                    : (ButtonMode == 1 ? LangOf(language, "기본 버튼", "Default Button", "基本 ボタン")
                                                       : LangOf(language, "조그 버튼", "Jog Button", "ゾ-グ ボタン"));
    lblIxArc_MoveModeInfo->setText(MoveModeInfoText);
}

void TCircularInterpolationForm::IxArc_WorkDataModified() {
    WorkDataModified = 1;
    storeNow();
}

// A setting the user changes goes into the section at once, so a reload
// (every language change reloads) shows it.
void TCircularInterpolationForm::storeNow() {
    if (storing())
        SaveWorkData();
    refreshSnapshot();
}

// --- axis lists -------------------------------------------------------------------

int TCircularInterpolationForm::GetYAxis(int item) const {
    // Gives 0 when there are no axes or no Y items. An item index out of range, including -1,
    // falls back to the first item.
    if (AxisCount.load() < 1 || cmbIxArc_AxisSelHigh->count() == 0)
        return 0;
    if (item < 0 || item >= cmbIxArc_AxisSelHigh->count())
        item = 0;
    // The axis number is read after the first six characters of the item text, so a text of six
    // characters or fewer yields axis 0.
    const QByteArray text = cmbIxArc_AxisSelHigh->itemText(item).toLatin1();
    if (text.size() <= 6)
        return 0;
    return int(std::strtol(text.constData() + 6, nullptr, 10));
}

void TCircularInterpolationForm::InitAxisList(int axisCount) {
    ++loading_;
    cmbIxArc_AxisSelLow->clear();
    cmbIxArc_AxisSelHigh->clear();
    if (axisCount < 1) {
        // With no axes, both lists hold one placeholder item and the saved work data is not
        // loaded.
        cmbIxArc_AxisSelLow->addItem(QStringLiteral(" NULL"));
        cmbIxArc_AxisSelHigh->addItem(QStringLiteral(" NULL"));
        cmbIxArc_AxisSelLow->setCurrentIndex(0);
        cmbIxArc_AxisSelHigh->setCurrentIndex(0);
    } else {
        for (int a = 0; a < axisCount && a < AxisTableSize; ++a)
            cmbIxArc_AxisSelLow->addItem(axisItem(a));
        // Reading the saved X as unsigned turns a negative stored value into a large one, so it
        // also fails the range test and selects item 0.
        const uint32_t saved = commons().u32(ArcAxisX);
        cmbIxArc_AxisSelLow->setCurrentIndex(saved < uint32_t(cmbIxArc_AxisSelLow->count()) ? int(saved) : 0);
        cmbIxArc_AxisSelLowChange(false);
        // A load must not count as an edit, so the modified flag is saved and restored around
        // LoadWorkData.
        const int modified = WorkDataModified;
        LoadWorkData();
        WorkDataModified = modified;
    }
    --loading_;
    const int modified = WorkDataModified;
    // These run after loading_ is lowered, so they re-show the parameters of the loaded mode and
    // refresh the snapshot.
    cmbIxArc_MoveModeChange(false);
    cmbIxArc_OpModeChange(false);
    WorkDataModified = modified;
}

void TCircularInterpolationForm::RestoreAxisSelection() {
    ++loading_;
    const ByteView c = commons();
    const int x = c.i32(ArcAxisX);
    cmbIxArc_AxisSelLow->setCurrentIndex(x >= 0 && x < cmbIxArc_AxisSelLow->count() ? x : 0);
    cmbIxArc_AxisSelLowChange(false);
    const int y = c.i32(ArcAxisYItem);
    // A stored Y item out of range leaves no Y selected (-1) rather than item 0. GetYAxis then
    // treats -1 as the first item.
    cmbIxArc_AxisSelHigh->setCurrentIndex(y >= 0 && y < cmbIxArc_AxisSelHigh->count() ? y : -1);
    --loading_;
    refreshSnapshot();
}

void TCircularInterpolationForm::InitPlatformAxes(int axisCount, bool withAxes) {
    (void)withAxes;
    InitAxisList(axisCount);
    RestoreAxisSelection();
}

void TCircularInterpolationForm::cmbIxArc_AxisSelLowChange(bool sender) {
    if (AxisCount.load() < 1)
        return;
    if (sender)
        WorkDataModified = 1;
    const int x = cmbIxArc_AxisSelLow->currentIndex();
    const int platform = DevicePlatform.load();
    QComboBox* ylist = cmbIxArc_AxisSelHigh;
    auto fill = [ylist](const std::vector<int>& axes) {
        ylist->clear();
        for (int a : axes)
            ylist->addItem(axisItem(a));
    };
    // On PCI, the Y list is limited to the axes of the device that holds X; on a QX240 it is one
    // half of that device.
    if (platform == PlatformPci) {
        PmxDeviceList map{};
        CPmxLib::mmAdvGetMotDevMap(&map);
        // At most 16 device records are scanned, whatever count the device map reports.
        const int count = std::min<int>(map.Count, 16);
        bool found = false;
        int lo = 0, hi = -1;
        for (int i = 0; i < count && !found; ++i) {
            const PmxDeviceRecord& d = map.Devices[i];
            const int first = d.FirstAxis, n = d.BoardAxisCount;
            if (x < first || x >= first + n)
                continue;
            found = true;
            lo = first;
            hi = first + n - 1;
            if (d.DeviceId == 0xB240) {
                // A QX240 interpolates within either half of its axes.
                if (x < first + n - 4)
                    hi = first + 3;
                else
                    lo = first + 4;
            }
        }
        // An X on no listed device leaves the Y list as it was.
        if (!found)
            return;
        const int current = ylist->currentIndex();
        if (ylist->count() > 0 && current >= 0) {
            // If the current Y still lies on X's device, the list is kept. The re-check against X
            // then runs as a user change, so it marks and stores the data.
            const int y = GetYAxis(current);
            if (y >= lo && y <= hi) {
                cmbIxArc_AxisSelHighChange(true);
                return;
            }
        }
        std::vector<int> axes;
        // The range is also capped at AxisCount, so axes the device reports beyond it are not
        // offered.
        for (int a = lo; a <= hi && a < AxisCount.load(); ++a)
            axes.push_back(a);
        fill(axes);
    } else if (platform == PlatformNwio) {
        int address = 0, channel = 0, module = 0, inModule = 0;
        LocalAxisNodeId = 0;
        // For NWIO, X's node and module are looked up, and the Y list offers every motion channel
        // of that module as a global axis number. X itself is included; the high-change handler
        // below moves Y off it.
        CNwLib::eGnLocalAxis_Get(x, &address, &LocalAxisNodeId, &channel, &module, &inModule);
        const int node = LocalAxisNodeId;
        int count = 0;
        CNwLib::eGnChannelCount_Motion(node, module, &count);
        std::vector<int> axes;
        for (int k = 0; k < count && k < AxisTableSize; ++k) {
            int axis = 0;
            CNwLib::eGnGlobalAxis_Get(node, module, k, &axis);
            axes.push_back(axis);
        }
        fill(axes);
    } else {
        std::vector<int> axes;
        for (int a = 0; a < AxisCount.load() && a < AxisTableSize; ++a)
            axes.push_back(a);
        fill(axes);
    }
    // The first item is selected; cmbIxArc_AxisSelHighChange then bumps it if it is X itself.
    ylist->setCurrentIndex(ylist->count() > 0 ? 0 : -1);
    cmbIxArc_AxisSelHighChange(false);
}

void TCircularInterpolationForm::cmbIxArc_AxisSelHighChange(bool sender) {
    if (AxisCount.load() < 1)
        return;
    if (sender)
        WorkDataModified = 1;
    QComboBox* ylist = cmbIxArc_AxisSelHigh;
    const int x = cmbIxArc_AxisSelLow->currentIndex();
    const int item = ylist->currentIndex();
    // A Y equal to X moves to the next item, wrapping to item 0, and the pair is written to the
    // section at once. With axes 0..3 listed and X = 0, item 0 becomes item 1.
    if (ylist->count() > 0 && item >= 0 && GetYAxis(item) == x) {
        ylist->setCurrentIndex(item + 1 < ylist->count() ? item + 1 : 0);
        const ByteView c = commons();
        c.setI32(ArcAxisX, x);
        c.setI32(ArcAxisYItem, ylist->currentIndex());
    }
    if (sender)
        storeNow();
    else
        refreshSnapshot();
}

// --- arc parameters -------------------------------------------------------------------

void TCircularInterpolationForm::paramCaptions(int language) {
    if (language < 0 || ArcMode < 0 || ArcMode > 2)
        return;
    // Three-point mode uses the second caption set. Op mode 0 uses the relative captions; modes 1
    // and 2 both use the absolute ones.
    const int set = ArcMode == 2 ? 1 : 0;
    const int abs = ArcOpMode != 0 ? 1 : 0;
    lblIxArc_ParamX1->setText(pick(kParamCaptions[set][abs][0], language));
    lblIxArc_ParamY1->setText(pick(kParamCaptions[set][abs][1], language));
    // In centre-and-angle mode the X2 and Y2 rows are disabled, so their captions are left
    // unchanged.
    if (ArcMode == 0) {
        lblIxArc_EndAngle->setText(LangOf(language, "완료 각도", "End Angle", "完了角度"));
        return;
    }
    lblIxArc_ParamX2->setText(pick(kParamCaptions[set][abs][2], language));
    lblIxArc_ParamY2->setText(pick(kParamCaptions[set][abs][3], language));
}

void TCircularInterpolationForm::ShowArcParameters(int mode) {
    if (mode < 0 || mode > 2)
        return;
    // The end angle is used by modes 0 and 2, and the second point by modes 1 and 2.
    const bool angle = mode != 1, second = mode != 0;
    lblIxArc_EndAngle->setEnabled(angle);
    csedtIxArc_EndAngle->setEnabled(angle);
    for (QWidget* w : std::initializer_list<QWidget*>{lblIxArc_ParamX2, csedtIxArc_ParamX2, lblIxArc_ParamY2,
                                                      csedtIxArc_ParamY2})
        w->setEnabled(second);
    paramCaptions(flagLanguage());
    const RecordFields& f = kRecords[mode];
    const ByteView c = commons();
    ++loading_;
    // Values come from the chosen mode's record. Edits for fields that record lacks keep whatever
    // they showed.
    if (f.angle)
        csedtIxArc_EndAngle->SetValue(c.f64(f.angle));
    csedtIxArc_ParamX1->SetValue(c.f64(f.x1));
    csedtIxArc_ParamY1->SetValue(c.f64(f.y1));
    if (f.x2) {
        csedtIxArc_ParamX2->SetValue(c.f64(f.x2));
        csedtIxArc_ParamY2->SetValue(c.f64(f.y2));
    }
    --loading_;
    refreshSnapshot();
}

void TCircularInterpolationForm::cmbIxArc_MoveModeChange(bool sender) {
    if (sender)
        WorkDataModified = 1;
    // The edits still hold the mode being left, so they are saved into its record first. Otherwise
    // ShowArcParameters would overwrite them with the new mode's record and lose them.
    if (sender && ArcMode >= 0 && ArcMode <= 2 && storing()) {
        const RecordFields& f = kRecords[ArcMode];
        const ByteView c = commons();
        if (f.angle)
            c.setF64(f.angle, csedtIxArc_EndAngle->GetValue());
        c.setF64(f.x1, csedtIxArc_ParamX1->GetValue());
        c.setF64(f.y1, csedtIxArc_ParamY1->GetValue());
        if (f.x2) {
            c.setF64(f.x2, csedtIxArc_ParamX2->GetValue());
            c.setF64(f.y2, csedtIxArc_ParamY2->GetValue());
        }
    }
    ArcMode = cmbIxArc_MoveMode->currentIndex();
    ShowArcParameters(ArcMode);
    if (sender)
        storeNow();
}

void TCircularInterpolationForm::cmbIxArc_OpModeChange(bool sender) {
    if (sender)
        WorkDataModified = 1;
    ArcOpMode = cmbIxArc_OpMode->currentIndex();
    ShowArcParameters(ArcMode);
    if (sender)
        storeNow();
}

void TCircularInterpolationForm::csedtIxArc_ParameterChange(TQUENSpinEdit* sender) {
    if (!sender)
        return;
    WorkDataModified = 1;
    const double v = sender->GetValue();
    // Tags 0..4 are set in buildControls; the end angle is truncated and saturated like every
    // other cached angle.
    switch (tagOf(sender)) {
    case 0: ArcX1 = v; break;
    case 1: ArcY1 = v; break;
    case 2: ArcX2 = v; break;
    case 3: ArcY2 = v; break;
    case 4: EndAngleDeg = truncAngle(v); break;
    default: break;
    }
    storeNow();
}

// --- speed settings ------------------------------------------------------------------------

void TCircularInterpolationForm::setSpeedCaptions(bool fromSwitch, int language) {
    if (language < 0)
        return;
    // In vector mode, the ratio edits hold absolute vector values, so their captions drop the word
    // "ratio".
    if (chkIxArc_IsVectorMode->isChecked()) {
        chkIxArc_IsVectorMode->setText(LangOf(language, "벡터 속도 모드", "Vector Speed Mode", "ベクタ- 速度 モ-ド"));
        lblIxArc_VelR->setText(LangOf(language, "벡터 작업 속도", "Vector WorkSpeed", "ベクタ- 作業 速度"));
        lblIxArc_AccR->setText(LangOf(language, "벡터 가속도", "Vector Acceleration", "ベクタ- 加速度"));
        lblIxArc_DecR->setText(LangOf(language, "벡터 감속도", "Vector Deceleration", "ベクタ- 減速度"));
        return;
    }
    chkIxArc_IsVectorMode->setText(LangOf(language, "마스터 속도 모드", "Master Speed Mode", "マスタ- 速度 モ-ド"));
    // Both branches give the same Korean and English captions; only the Japanese wording differs.
    if (fromSwitch) {
        lblIxArc_VelR->setText(LangOf(language, "작업 속도 비율", "WorkSpeed Ratio", "作業 速度 割合"));
        lblIxArc_AccR->setText(LangOf(language, "가속도 비율", "Accel Speed Ratio", "加速度の割合"));
        lblIxArc_DecR->setText(LangOf(language, "감속도 비율", "Decel Speed Ratio", "減速度の割合"));
    } else {
        // These Japanese labels end in the compatibility ideograph U+F961.
        lblIxArc_VelR->setText(LangOf(language, "작업 속도 비율", "WorkSpeed Ratio", "作業 速度 比\uF961"));
        lblIxArc_AccR->setText(LangOf(language, "가속도 비율", "Accel Speed Ratio", "加速度 比\uF961"));
        lblIxArc_DecR->setText(LangOf(language, "감속도 비율", "Decel Speed Ratio", "減速度 比\uF961"));
    }
}

void TCircularInterpolationForm::applyVectorMode() {
    const bool vector = chkIxArc_IsVectorMode->isChecked();
    const ByteView c = commons();
    ++loading_;
    // Vector mode widens the range to 0..99999999 and hides the gauge (height -1), with the edit
    // 24 high. Ratio mode restores 0.1..100 %, the 7-pixel gauge and the 31-high edit built in
    // buildControls.
    for (TQUENSpinEdit* e : {csedtIxArc_VelR, csedtIxArc_AccR, csedtIxArc_DecR}) {
        // Limits before values, so no value is clamped on the way.
        if (vector) {
            e->SetMaxValue(99999999);
            e->SetMinValue(0);
            e->SetGaugeMaxValue(99999999);
            e->SetGaugeMinValue(0);
            e->SetGaugeHeight(-1);
            e->resize(e->width(), 24);
        } else {
            e->SetMaxValue(100);
            e->SetMinValue(0.1);
            e->SetGaugeMaxValue(100);
            e->SetGaugeMinValue(0.1);
            e->resize(e->width(), 31);
            e->SetGaugeHeight(7);
        }
    }
    for (TQUENSpinEdit* e : {csedtIxArc_Vel, csedtIxArc_Acc, csedtIxArc_Dec}) {
        // In vector mode, the per-axis speed edits are disabled and show two decimals.
        e->SetPrecision(vector ? 2 : 0);
        e->setEnabled(!vector);
    }
    lblIxArc_VelRUnit->setText(vector ? QStringLiteral("( Pulses/sec )") : QStringLiteral("(%)"));
    lblIxArc_AccRUnit->setText(vector ? QString::fromUtf8("( Pulses/sec² )") : QStringLiteral("(%)"));
    lblIxArc_DecRUnit->setText(vector ? QString::fromUtf8("( Pulses/sec² )") : QStringLiteral("(%)"));
    // Each mode has its own fields in the section, so switching modes shows that mode's stored
    // values, not the previous mode's numbers.
    csedtIxArc_VelR->SetValue(c.f64(vector ? VectorVel : VelRatio));
    csedtIxArc_AccR->SetValue(c.f64(vector ? VectorAcc : AccRatio));
    csedtIxArc_DecR->SetValue(c.f64(vector ? VectorDec : DecRatio));
    --loading_;
    // Re-applied so the visibility and row positions match the expert setting after the edits were
    // resized.
    SetExpertMode(ExpertMode);
}

void TCircularInterpolationForm::chkIxArc_IsVectorModeClick() {
    WorkDataModified = 1;
    const bool vector = chkIxArc_IsVectorMode->isChecked();
    const ByteView c = commons();
    // The edits still show the other mode's set.
    c.setF64(vector ? VelRatio : VectorVel, csedtIxArc_VelR->GetValue());
    c.setF64(vector ? AccRatio : VectorAcc, csedtIxArc_AccR->GetValue());
    c.setF64(vector ? DecRatio : VectorDec, csedtIxArc_DecR->GetValue());
    setSpeedCaptions(true, flagLanguage());
    applyVectorMode();
    storeNow();
}

void TCircularInterpolationForm::csedtIxArc_VelocityRChange(TQUENSpinEdit* sender) {
    // A value of 0 is neither marked nor stored.
    if (!sender || sender->GetValue() == 0)
        return;
    WorkDataModified = 1;
    storeNow();
}

void TCircularInterpolationForm::csedtIxArc_VelocityChange(TQUENSpinEdit* sender) {
    if (!sender)
        return;
    WorkDataModified = 1;
    const double v = sender->GetValue();
    // A zero is not stored, although the data is already marked modified.
    if (v == 0)
        return;
    switch (tagOf(sender)) {
    case 10: {
        char text[64];
        // A max of 655350 gives "10.00", the value the min field starts with.
        std::snprintf(text, sizeof text, "%0.2f", v * (1.0 / 65535.0));
        edtIxArc_MinPPS->setText(QString::fromLatin1(text));
        break;
    }
    case 13:
        // An acceleration change goes to followWhenSynced for the deceleration edit, and a
        // deceleration change for the acceleration edit, under the sync box.
        followWhenSynced(chkIxArc_SpdSync, csedtIxArc_Dec, v);
        break;
    case 14:
        followWhenSynced(chkIxArc_SpdSync, csedtIxArc_Acc, v);
        break;
    default: break;
    }
    storeNow();
}

void TCircularInterpolationForm::writeSpeedPattern() {
    const int vec = chkIxArc_IsVectorMode->isChecked() ? 1 : 0;
    const int mode = cmbIxArc_SpdModeR->currentIndex();
    double vel = csedtIxArc_VelR->GetValue(), acc = csedtIxArc_AccR->GetValue(), dec = csedtIxArc_DecR->GetValue();
    const int platform = DevicePlatform.load();
    // Non-board platforms take the ratio edits (or vector values) as shown, with no start or end
    // speed.
    if (!deviceBoard(platform)) {
        CKrxLibBase::cmIxSpeedPattern_Set(1, vec, mode, vel, acc, dec);
        return;
    }
    if (!vec) {
        // On boards, ratios are turned into absolute values: 50 % of a work speed of 10000 gives
        // 5000.
        vel = vel * csedtIxArc_Vel->GetValue() * 0.01;
        acc = acc * csedtIxArc_Acc->GetValue() * 0.01;
        dec = dec * csedtIxArc_Dec->GetValue() * 0.01;
    }
    const double ini = csedtIxArc_IniSpd->GetValue(), end = csedtIxArc_EndSpd->GetValue();
    // Only the board calls take the initial and end speeds.
    if (platform == PlatformRtex)
        CCxLib::xIxSetSpeedPattern(1, vec, mode, ini, end, vel, acc, dec);
    else
        CCcLib::cIxSetSpeedPattern(1, vec, mode, ini, end, vel, acc, dec);
}

// --- work data ------------------------------------------------------------------------------

void TCircularInterpolationForm::SaveWorkData() {
    const int platform = DevicePlatform.load();
    const ByteView c = commons();
    ArcMode = cmbIxArc_MoveMode->currentIndex();
    // Qualified because the member ArcMode hides the field constant of the same name.
    c.setI32(circdata::ArcMode, ArcMode);
    c.setI32(OpMode, cmbIxArc_OpMode->currentIndex());
    const bool vector = chkIxArc_IsVectorMode->isChecked();
    c.setI32(VectorMode, vector ? 1 : 0);
    c.setI32(MapSpeedMode, cmbIxArc_SpdModeR->currentIndex());
    // Only the set the box selects is written; the other mode's set keeps its stored values.
    c.setF64(vector ? VectorVel : VelRatio, csedtIxArc_VelR->GetValue());
    c.setF64(vector ? VectorAcc : AccRatio, csedtIxArc_AccR->GetValue());
    c.setF64(vector ? VectorDec : DecRatio, csedtIxArc_DecR->GetValue());
    c.setI32(Repeat, chkIxArc_AutoRestart->isChecked() ? 1 : 0);
    c.setF64(Interval, csedtIxArc_AutoRestartInterval->GetValue());
    if (ArcMode >= 0 && ArcMode <= 2) {
        const RecordFields& f = kRecords[ArcMode];
        if (f.angle)
            c.setF64(f.angle, csedtIxArc_EndAngle->GetValue());
        c.setF64(f.x1, csedtIxArc_ParamX1->GetValue());
        c.setF64(f.y1, csedtIxArc_ParamY1->GetValue());
        if (f.x2) {
            c.setF64(f.x2, csedtIxArc_ParamX2->GetValue());
            c.setF64(f.y2, csedtIxArc_ParamY2->GetValue());
        }
    }
    const int x = cmbIxArc_AxisSelLow->currentIndex();
    c.setI32(ArcAxisX, x);
    c.setI32(ArcAxisYItem, cmbIxArc_AxisSelHigh->currentIndex());
    // The speed record is kept per X axis only, and no X selection (-1) skips it.
    if (x < 0 || x >= AxisTableSize)
        return;
    const ByteView r = SpeedOf(platform, x);
    r.setI32(SpeedMode, cmbIxArc_SpdMode->currentIndex());
    r.setF64(MaxPps, csedtIxArc_MaxPPS->GetValue());
    r.setF64(IniSpeed, csedtIxArc_IniSpd->GetValue());
    // The end speed is stored only on boards, matching writeSpeedPattern.
    if (deviceBoard(platform))
        r.setF64(EndSpeed, csedtIxArc_EndSpd->GetValue());
    r.setF64(WorkSpeed, csedtIxArc_Vel->GetValue());
    r.setF64(Accel, csedtIxArc_Acc->GetValue());
    r.setF64(Decel, csedtIxArc_Dec->GetValue());
    r.setI32(SpeedSync, chkIxArc_SpdSync->isChecked() ? 1 : 0);
}

void TCircularInterpolationForm::LoadWorkData() {
    ++loading_;
    const int platform = DevicePlatform.load();
    const ByteView c = commons();
    const int mode = c.i32(circdata::ArcMode);
    // An out-of-range mode clears the selection, while the member keeps the raw value. The range
    // checks below and in SaveWorkData then skip every parameter record.
    cmbIxArc_MoveMode->setCurrentIndex(mode >= 0 && mode <= 2 ? mode : -1);
    ArcMode = mode;
    const int op = c.i32(OpMode);
    cmbIxArc_OpMode->setCurrentIndex(op >= 0 && op < cmbIxArc_OpMode->count() ? op : 0);
    ArcOpMode = cmbIxArc_OpMode->currentIndex();
    const bool vector = c.i32(VectorMode) != 0;
    // The captions are redone only when the box actually changes state.
    if (chkIxArc_IsVectorMode->isChecked() != vector) {
        chkIxArc_IsVectorMode->setChecked(vector);
        setSpeedCaptions(true, flagLanguage());
    }
    // Always run, so the ratio edits get limits and values for the loaded mode before anything
    // else reads them.
    applyVectorMode();
    const int sm = c.i32(MapSpeedMode);
    cmbIxArc_SpdModeR->setCurrentIndex(sm >= 0 && sm <= 2 ? sm : 0);
    chkIxArc_AutoRestart->setChecked(c.i32(Repeat) != 0);
    csedtIxArc_AutoRestartInterval->SetValue(c.f64(Interval));
    if (mode >= 0 && mode <= 2) {
        const RecordFields& f = kRecords[mode];
        if (f.angle)
            csedtIxArc_EndAngle->SetValue(c.f64(f.angle));
        csedtIxArc_ParamX1->SetValue(c.f64(f.x1));
        csedtIxArc_ParamY1->SetValue(c.f64(f.y1));
        if (f.x2) {
            csedtIxArc_ParamX2->SetValue(c.f64(f.x2));
            csedtIxArc_ParamY2->SetValue(c.f64(f.y2));
        }
    }
    const int x = c.i32(ArcAxisX);
    cmbIxArc_AxisSelLow->setCurrentIndex(x >= 0 && x < cmbIxArc_AxisSelLow->count() ? x : 0);
    const int y = c.i32(ArcAxisYItem);
    cmbIxArc_AxisSelHigh->setCurrentIndex(y >= 0 && y < cmbIxArc_AxisSelHigh->count() ? y : -1);
    const int ax = cmbIxArc_AxisSelLow->currentIndex();
    if (ax >= 0 && ax < AxisTableSize) {
        const ByteView r = SpeedOf(platform, ax);
        const int spd = r.i32(SpeedMode);
        cmbIxArc_SpdMode->setCurrentIndex(spd >= 0 && spd <= 2 ? spd : 0);
        const double acc = r.f64(Accel), dec = r.f64(Decel);
        chkIxArc_SpdSync->setChecked(false);  // each edit shows its own stored value
        csedtIxArc_MaxPPS->SetValue(r.f64(MaxPps));
        csedtIxArc_IniSpd->SetValue(r.f64(IniSpeed));
        if (deviceBoard(platform))
            csedtIxArc_EndSpd->SetValue(r.f64(EndSpeed));
        csedtIxArc_Vel->SetValue(r.f64(WorkSpeed));
        csedtIxArc_Acc->SetValue(acc);
        csedtIxArc_Dec->SetValue(dec);
        chkIxArc_SpdSync->setChecked(r.i32(SpeedSync) != 0);
    }
    --loading_;
    refreshSnapshot();
}

// --- moves ------------------------------------------------------------------------------------

void TCircularInterpolationForm::showResult(int code) {
    if (MainForm)
        MainForm->ShowLibraryResult(code);
}

void TCircularInterpolationForm::refreshSnapshot() {
    ArcSnapshot s = TakeSnapshot();
    snapshot_.Set(s);
}

TCircularInterpolationForm::ArcSnapshot TCircularInterpolationForm::TakeSnapshot() {
    ArcSnapshot s;
    s.platform = DevicePlatform.load();
    s.arcMode = ArcMode;
    s.opMode = ArcOpMode;
    // No X selection is snapshotted as axis 0.
    s.x = std::max(0, cmbIxArc_AxisSelLow->currentIndex());
    s.y = GetYAxis(cmbIxArc_AxisSelHigh->currentIndex());
    s.x1 = ArcX1;
    s.y1 = ArcY1;
    s.x2 = ArcX2;
    s.y2 = ArcY2;
    s.angle = EndAngleDeg;
    s.repeat = chkIxArc_AutoRestart->isChecked();
    // Also refreshes the worker's interval, so a snapshot and its repeat period stay in step.
    intervalMs_.store(TruncToInt32(csedtIxArc_AutoRestartInterval->GetValue() * 1000.0));
    return s;
}

int TCircularInterpolationForm::MapArcAxes() {
    const int platform = DevicePlatform.load();
    // Map 1 is cleared before mapping. NWIO unmaps map 1 only; boards may also free the maps of
    // other pages.
    if (platform == PlatformNwio) {
        CNwLib::emIxUnMap(1);
    } else if (deviceBoard(platform)) {
        auto unmap = [platform](int map) {
            return platform == PlatformRtex ? CCxLib::xIxUnMapAxes(map) : CCcLib::cIxUnMapAxes(map);
        };
        // Maps 0, 2 and 3 belong to the linear, helical and spline pages: one
        // that runs or whose page marks a move is left alone.
        static const int columns[4] = {MoveLinear, MoveCircular, MoveHelical, MoveSpline};
        int rows = 0;
        MoveFlagRow* table = MoveFlagsTable(platform, &rows);
        // Map 1 is always unmapped. Maps 0, 2 and 3 are unmapped only when no table row marks a
        // move in their column, and their done query either fails or reports done (1).
        for (int map : {1, 0, 2, 3}) {
            if (map != 1) {
                bool marked = false;
                for (int row = 0; table && row < rows && !marked; ++row)
                    marked = table[row][columns[map]].load() != 0;
                int done = 0;
                if (marked || (MapDoneQuery(platform, map, &done) == 0 && done != 1))
                    continue;
            }
            unmap(map);
        }
    }
    const int x = std::max(0, cmbIxArc_AxisSelLow->currentIndex());
    // Returns 1 in every case. The library's answer goes only to LastResult and the status
    // display.
    if (cmbIxArc_AxisSelHigh->count() == 0)
        return 1;  // a module without motion channels: no Y axis
    const int y = GetYAxis(cmbIxArc_AxisSelHigh->currentIndex());
    auto ready = [](int a) {
        return a >= 0 && a < MaxAxes && AxisStatusSnapshot.Ready[a].load(std::memory_order_relaxed) != 0;
    };
    // Both axes must be ready in the status snapshot; otherwise nothing is mapped and no result is
    // shown.
    if (!ready(x) || !ready(y))
        return 1;
    int bx = x, by = y;
    if (platform == PlatformNwio && x < AxisTableSize && y < AxisTableSize) {
        // For NWIO, the mask bits are module channels rather than global axis numbers.
        bx = AxisNodeMap[x].Channel;
        by = AxisNodeMap[y].Channel;
    }
    uint32_t w[2] = {0, 0};
    // Each axis sets one bit of a 64-bit mask split over two words: 35 sets bit 3 of w[1]. Numbers
    // outside 0..63 set no bit.
    for (int b : {bx, by})
        if (b >= 0 && b < 64)
            w[b / 32] |= 1u << (b % 32);
    int result;
    switch (platform) {
    // The board calls receive only the low word, so only axes 0..31 can be mapped there.
    case PlatformRtex: result = CCxLib::xIxMapAxes(1, int(w[0]), 1); break;
    case PlatformMechatrolink: result = CCcLib::cIxMapAxes(1, int(w[0]), 1); break;
    default:
        // PCI, NWIO and any other platform take this call, with X's node id when X is within the
        // node table, else 0.
        result = CKrxLibBase::cmIxMapAxes(1, x < AxisTableSize ? AxisNodeMap[x].NodeId : 0, int(w[0]), int(w[1]));
        break;
    }
    LastResult.store(result);
    showResult(result);
    return 1;
}

void TCircularInterpolationForm::lock(bool locked) {
    if (locked) {
        const ArcSnapshot s = TakeSnapshot();
        // The locked pair is remembered, so unlocking releases the same axes even if the selection
        // changes while the arc runs.
        lockedAxes_ = {s.x, s.y};
        SetMoveLock(true, lockedAxes_);
    } else {
        SetMoveLock(false, lockedAxes_);
        lockedAxes_.clear();
    }
}

void TCircularInterpolationForm::StartArcMove(int tag) {
    if (AxisCount.load() < 1)
        return;
    // The order matters: map 1 is built first, then its speed pattern is set, and only then is the
    // arc started.
    MapArcAxes();
    writeSpeedPattern();
    Worker.MoveIndex.store(tag);
    EndAngleDeg = truncAngle(csedtIxArc_EndAngle->GetValue());
    // Tag 0 reverses the direction of the angle: 90 becomes -90. INT_MIN cannot be negated, so it
    // becomes INT_MAX.
    if (tag == 0)
        EndAngleDeg = EndAngleDeg == INT_MIN ? INT_MAX : -EndAngleDeg;
    const bool repeat = chkIxArc_AutoRestart->isChecked();
    Worker.SingleShot.store(repeat ? 0 : 1);
    // Only default-button mode locks the axes.
    if (ButtonMode == 1)
        lock(true);
    refreshSnapshot();
    // A single move runs here on the GUI thread; a repeat is handed to the worker.
    if (!repeat) {
        const ArcSnapshot s = snapshot_.Get();
        RunArcMove(s, tag, false);
        return;
    }
    Worker.RequestRepeat();
}

TMotionPageBase::Refusal TCircularInterpolationForm::RunArcMove(const ArcSnapshot& s, int direction,
                                                                 bool onWorker) {
    const std::optional<GuiWaitScope> wait = GuiMoveWait(onWorker);
    Worker.MoveRunning.store(1);
    const double angle = double(s.angle);
    // Op mode 0 uses the relative calls; modes 1 and 2 both use the absolute ("To") calls.
    const bool rel = s.opMode == 0;
    int result = 0;
    switch (s.platform) {
    case PlatformRtex:
    case PlatformMechatrolink: {
        const bool rtex = s.platform == PlatformRtex;
        if (s.arcMode == 0) {
            result = rtex ? (rel ? CCxLib::xIxArcAStart(1, s.x1, s.y1, angle)
                                 : CCxLib::xIxArcAToStart(1, s.x1, s.y1, angle))
                          : (rel ? CCcLib::cIxArcAStart(1, s.x1, s.y1, angle)
                                 : CCcLib::cIxArcAToStart(1, s.x1, s.y1, angle));
        } else if (s.arcMode == 1) {
            result = rtex ? (rel ? CCxLib::xIxArcPStart(1, s.x1, s.y1, s.x2, s.y2, direction)
                                 : CCxLib::xIxArcPToStart(1, s.x1, s.y1, s.x2, s.y2, direction))
                          : (rel ? CCcLib::cIxArcPStart(1, s.x1, s.y1, s.x2, s.y2, direction)
                                 : CCcLib::cIxArcPToStart(1, s.x1, s.y1, s.x2, s.y2, direction));
        } else if (s.arcMode == 2) {
            // The device libraries take the two points as word arguments and
            // answer every three-point arc with 1 without moving.
            const double p2[2] = {s.x1, s.y1}, p3[2] = {s.x2, s.y2};
            const int w2 = int(reinterpret_cast<std::uintptr_t>(p2) & 0x7FFFFFFF);
            const int w3 = int(reinterpret_cast<std::uintptr_t>(p3) & 0x7FFFFFFF);
            result = rtex ? CCxLib::xIxArc3PStart(1, w2, w3, s.angle, 0) : CCcLib::cIxArc3PStart(1, w2, w3, s.angle, 0);
        }
        break;
    }
    case PlatformNwio:
        if (s.arcMode == 0)
            result = rel ? CKrxLibBase::cmIxArcAStart(1, s.x1, s.y1, angle)
                         : CKrxLibBase::cmIxArcAToStart(1, s.x1, s.y1, angle);
        else if (s.arcMode == 1)
            result = rel ? CKrxLibBase::cmIxArcPStart(1, s.x1, s.y1, s.x2, s.y2, direction)
                         : CKrxLibBase::cmIxArcPToStart(1, s.x1, s.y1, s.x2, s.y2, direction);
        else if (s.arcMode == 2)
            result = rel ? CKrxLibBase::cmIxArc3PStart(1, s.x1, s.y1, s.x2, s.y2, angle)
                         : CKrxLibBase::cmIxArc3PToStart(1, s.x1, s.y1, s.x2, s.y2, angle);
        CKrxLibBase::cmSxWaitDone(s.x, 0);
        CKrxLibBase::cmSxWaitDone(s.y, 0);
        break;
    // PCI and any unlisted platform use the blocking-style calls that take a trailing 0.
    default:
        if (s.arcMode == 0)
            result = rel ? CKrxLibBase::cmIxArcA(1, s.x1, s.y1, angle, 0)
                         : CKrxLibBase::cmIxArcATo(1, s.x1, s.y1, angle, 0);
        else if (s.arcMode == 1)
            result = rel ? CKrxLibBase::cmIxArcP(1, s.x1, s.y1, s.x2, s.y2, direction, 0)
                         : CKrxLibBase::cmIxArcPTo(1, s.x1, s.y1, s.x2, s.y2, direction, 0);
        else if (s.arcMode == 2)
            result = rel ? CKrxLibBase::cmIxArc3P(1, s.x1, s.y1, s.x2, s.y2, angle, 0)
                         : CKrxLibBase::cmIxArc3PTo(1, s.x1, s.y1, s.x2, s.y2, angle, 0);
        break;
    }
    LastResult.store(result);
    const Refusal refused{result};
    // In repeat mode, a start the library accepts is followed by Settle(50) and by polling map 1's
    // done state. The pass ends only when the arc is reported done, so the next pass does not
    // start over a running arc.
    if (s.repeat && !refused) {
        Worker.Settle(50);
        Worker.PollUntilDone([&s](int* done) {
            *done = 0;
            return MapDoneQuery(s.platform, 1, done);
        });
    }
    Worker.MoveRunning.store(0);
    if (onWorker) {
        // On the worker thread, the result is shown through PostToGui, and the lock is left to the
        // stop path.
        PostToGui(this, [this, result] { showResult(result); });
        return refused;
    }
    showResult(result);
    // After a single move, a held lock is released at once, except for a board arc in modes 0 or
    // 1, which hands release to the move-done timer.
    if (!s.repeat && !lockedAxes_.empty()) {
        // A board arc runs on after its start: the lock stays until map 1 is done.
        if (deviceBoard(s.platform) && s.arcMode != 2)
            tmrMoveDone->start();
        else
            lock(false);
    }
    return refused;
}

void TCircularInterpolationForm::checkMoveDone() {
    int done = 0;
    // A failed query also ends the wait; only a successful query that reports not done keeps the
    // timer running.
    if (MapDoneQuery(DevicePlatform.load(), 1, &done) == 0 && done != 1)
        return;
    tmrMoveDone->stop();
    lock(false);
}

void TCircularInterpolationForm::btnIxArc_MoveStopKind(int kind) {
    Worker.Stop();
    tmrMoveDone->stop();
    if (AxisCount.load() >= 1) {
        const int platform = DevicePlatform.load();
        std::optional<GuiWaitScope> wait;
        // Kind 0 makes the decelerating stop inside a GUI wait scope, and kind 1 calls MapStop
        // with true. Any other kind only stops the worker and unlocks.
        if (kind == 0) {
            wait.emplace();
            MapStop(platform, 1, false);
        } else if (kind == 1) {
            MapStop(platform, 1, true);
        }
    }
    Worker.MoveRunning.store(0);
    lock(false);
}

void TCircularInterpolationForm::FormClose() {
    Worker.MarkClosing();
    tmrMoveDone->stop();
    // Closing calls MapStop on map 1 with true whatever is running, then closes the worker, then
    // drops any held lock.
    MapStop(DevicePlatform.load(), 1, true);
    Worker.Close();
    if (!lockedAxes_.empty())
        lock(false);
}

// --- captions -----------------------------------------------------------------------------------

void TCircularInterpolationForm::SetLanguage(int languageCode) {
    LanguageCode = languageCode;
    if (languageCode >= 0 && languageCode <= 3) {
        // Code 3 (Chinese) takes the English texts, except for the title set below.
        const int lang = languageCode == 3 ? 1 : languageCode;
        const LangPicker t = LangIn(lang);
        Label1->setText(t("원호 보간", "IxCircular", "圓弧 補間"));
        Label34->setText(t("이송축 선택", "Select Axis", "移送 軸 選擇"));
        Label3->setText(t("이송축 설정", "Configuration", "移送 軸 設定"));
        lblIxArc_MoveMode->setText(t("원호 보간 모드", "Interporlation Mode", "圓弧 補間 モ-ド"));
        QStringList arcModes, opModes;
        for (const auto& m : kArcModes)
            arcModes << pick(m, lang);
        for (const auto& m : kOpModes)
            opModes << pick(m, lang);
        const QStringList speedModes = SpeedModeItems(lang);
        // The combos are refilled in the new language; LoadWorkData at the end puts their
        // selections back from the section.
        RefillCombo(cmbIxArc_MoveMode, arcModes);
        RefillCombo(cmbIxArc_OpMode, opModes);
        RefillCombo(cmbIxArc_SpdModeR, speedModes);
        RefillCombo(cmbIxArc_SpdMode, speedModes);
        lblIxArc_AxisSelLow->setText(t("X 축 선택", "Axis X ", "X 軸 選擇"));
        lblIxArc_AxisSelHigh->setText(t("Y 축 선택", "Axis Y ", "Y 軸 選擇"));
        pgcIxArcSettings->setTabText(0, t("원호 보간 환경 설정", "IxCircular Config", "圓弧 補間 環境 設定"));
        pgcIxArcSettings->setTabText(1, t("이송 속도 설정", "Speed Config", "移送 環境 設定"));
        Label4->setText(t("축 공통 설정", "Common Config", "軸 共通 設定"));
        lblIxArc_OpMode->setText(t("이송 모드", "Moving Mode", "移送 モ-ド"));
        lblIxArc_SpdModeR->setText(t("속도 모드", "Speed Mode", "速度 モ-ド"));
        setSpeedCaptions(false, lang);
        Label5->setText(t("축 개별 설정", "Individual Config", "軸 個別 設定"));
        lblIxArc_EndAngle->setText(t("완료 각도", "End Angle", "完了角度"));
        paramCaptions(lang);
        lblIxArc_MaxPPS->setText(t("모션 최대 속도", "Motion Max Speed", "最大 速度"));
        lblIxArc_MinPPS->setText(t("모션 최저 속도", "Motion Min Speed", "最低 速度"));
        lblIxArc_IniSpd->setText(t("초기 속도", "Initial Velocity", "初期 速度"));
        lblIxArc_EndSpd->setText(t("종료 속도", "End Velocity", "終了 速度"));
        lblIxArc_SpdMode->setText(t("속도 모드", "Speed Mode", "速度 モ-ド"));
        lblIxArc_Vel->setText(t("작업 속도", "Working Velocity", "作業 速度"));
        lblIxArc_Acc->setText(t("가속도", "Acceleration", "加速度"));
        lblIxArc_Dec->setText(t("감속도", "Deceleration", "減速度"));
        chkIxArc_SpdSync->setText(t("가감속도 동시 변경", "Synchronous Change for Accel && Decel", "加減速度 同時 變更"));
        chkIxLinear_ConfigSelectAll->setText(t("전 축에 적용", "Apply changes to all", "すべての 軸に 適用"));
        Label8->setText(t("이송 작업 : ", "Moving : ", "移送 作業 : "));
        MoveModeInfoText = ButtonMode == 1 ? t("기본 버튼", "Default Button", "基本 ボタン")
                                           : t("조그 버튼", "Jog Button", "ゾ-グ ボタン");
        lblIxArc_MoveModeInfo->setText(MoveModeInfoText);
        (ButtonMode == 1 ? smnBtnMode1 : smnBtnMode0)->setChecked(true);
        for (QAction* a : pmMoveMode->actions()) {
            if (a->objectName() == QLatin1String("N1"))
                a->setText(t("[이송 작업 설정]", "[Move Config]", "[移送 作業 設定]"));
            else if (a->objectName() == QLatin1String("N3"))
                a->setText(t("이송 버튼 모드", "Move Button Mode", "移送 ボタン モ-ド"));
        }
        smnBtnMode0->setText(t("조그 버튼", "Jog Button", "ゾ-グ ボタン"));
        smnBtnMode1->setText(t("기본 버튼", "Default Button", "基本 ボタン"));
        chkIxArc_AutoRestart->setText(t("반복 이송 적용", "Repeat transfer", "反復 移送 適用"));
        lblIxArc_AutoRestartInterval->setText(t("반복 주기(초)", "Repeat cycle(sec)", "反復 週期(秒)"));
        if (languageCode == 3)
            Label1->setText(ChineseTitle("Op1CircularIntp"));
    }
    // The page is reloaded after the captions change, so parameters, selections and speed captions
    // match the section again.
    ShowArcParameters(ArcMode);
    LoadWorkData();
}
