/*
 * Runs the spline interpolation page: an X axis, a Y axis taken from a platform-dependent list, up
 * to MaxPoints stopover points, in/out array counts and a speed pattern, stored in the page
 * commons and in the X axis's speed record. A start saves the work data, maps the two axes onto
 * interpolation map 3 and sets its speed pattern. It then runs one pass on the GUI thread or asks
 * Worker to repeat passes every intervalMs_. On Rtex a pass copies PointX/PointY and the in/out
 * counts, which the GUI and the worker share under runLock_, into buffer_ for SplineStart. In
 * default-button mode lock() marks the two axes; a single run keeps them marked until tmrMoveDone
 * sees map 3 done, and on Mechatrolink save, load and reset write nothing.
 */
#include "SplineInterpolationForm.h"

#include "AxisStatusSnapshot.h"
#include "GuiPost.h"
#include "GuiWaits.h"
#include "MainForm.h"
#include "MoveFlags.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "WorkDataFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <optional>
#include <sstream>

using namespace splinedata;
using namespace pagecontrols;

// The page's slice of one axis record: SpeedRecordSize bytes from SpeedRecord.
ByteView splinedata::SpeedOf(int platform, int axis) {
    return pagesections::AxisSection(platform, axis, SpeedRecord, SpeedRecordSize);
}

// The page's commons slice of the given platform's block.
ByteView splinedata::CommonsOf(int platform) { return pagesections::CommonSection(platform, Commons, CommonsSize); }

// Returns without writing on Mechatrolink. Otherwise it clears both point tables and the counts,
// sets the six reset speeds, turns repeat off with a 1-second interval, makes item 0 the X axis
// and item 1 the Y axis, and writes speed defaults into every axis record up to AxisTableSize.
void ResetSplineInterpolationWorkData() {
    const int platform = DevicePlatform.load();
    if (platform == PlatformMechatrolink)
        return;
    const ByteView c = CommonsOf(platform);
    for (int i = 0; i < MaxPoints; ++i) {
        c.setF64(XTable + 8 * size_t(i), 0.0);
        c.setF64(YTable + 8 * size_t(i), 0.0);
    }
    c.setI32(InCount, 0);
    c.setI32(OutCount, 0);
    c.setI32(Points, 0);
    c.setI32(ResetMode, 2);
    c.setI32(ResetFlag, 0);
    const double speeds[6] = {100.0, 100.0, 100.0, 10000.0, 100000.0, 100000.0};
    for (int i = 0; i < 6; ++i)
        c.setF64(ResetSpeeds + 8 * size_t(i), speeds[i]);
    c.setI32(Repeat, 0);
    c.setF64(Interval, 1.0);
    c.setI32(AxisX, 0);
    c.setI32(AxisYItem, 1);
    // The fourth slot is NoField: the record has no field there, and SaveWorkData likewise stores
    // no end speed.
    for (int axis = 0; axis < AxisTableSize; ++axis)
        pagesections::WriteSpeedDefaults(SpeedOf(platform, axis),
                                         {SpeedMode, MaxPps, IniSpeed, pagesections::NoField, WorkSpeed, Accel,
                                          Decel, SpeedSync},
                                         false);
}

namespace {

// Asks map 3's done state from the board library on Rtex and from the KRX library elsewhere,
// writing it through done and returning the call's result. Callers treat a result of 0 with done
// != 1 as still moving, so a failed query counts as done.
int mapDone(int platform, int* done) {
    return platform == PlatformRtex ? CCxLib::xIxIsDone(3, done) : CKrxLibBase::cmIxIsDone(3, done);
}

// The language of the flags: 0 Korean, 1 English (also Chinese), 2 Japanese.
int flagLanguage() {
    // Korean is tested before Japanese, so with both flags set the result is 0.
    if (LanguageKOR)
        return 0;
    if (LanguageJPN)
        return 2;
    return 1;
}

// "%6.2f" in the C locale, whatever locale the program runs in.
QString pointText(double x, double y) {
    // Example: (1.5, -20) gives "(   1.50 , -20.00 )". Width 6 is only a minimum, so larger
    // numbers are not cut.
    std::ostringstream s;
    s.imbue(std::locale::classic());
    char a[64], b[64];
    auto fmt = [&s](char* out, double v) {
        // The buffer is emptied before each number. Width is set again on every call because the
        // stream resets it after each output.
        s.str({});
        s << std::fixed;
        s.precision(2);
        s.width(6);
        s << v;
        std::snprintf(out, 64, "%s", s.str().c_str());
    };
    fmt(a, x);
    fmt(b, y);
    return QStringLiteral("( %1 , %2 )").arg(QString::fromLatin1(a), QString::fromLatin1(b));
}

// Reads the leading number in the C locale, skipping leading spaces and ignoring trailing text.
// Text with no number gives 0, so "abc" yields 0.0.
double parseC(const std::string& text) {
    std::istringstream s(text);
    s.imbue(std::locale::classic());
    double v = 0.0;
    s >> v;
    return s.fail() ? 0.0 : v;
}

// The item is cut at its first ","; X is the part before it without its "(",
// Y the rest up to the next ")".
void parsePoint(const QString& item, double* x, double* y) {
    // Trace for "(   1.50 , -20.00 )": the comma is at index 9. X comes from "   1.50 " and gives
    // 1.5; Y comes from " -20.00 " and gives -20. A text with no comma gets Y 0, and a left part
    // of one character or less gets X 0.
    const std::string t = item.toStdString();
    const size_t comma = t.find(',');
    const std::string left = t.substr(0, comma);
    *x = parseC(left.size() > 1 ? left.substr(1) : std::string());
    if (comma == std::string::npos) {
        *y = 0.0;
        return;
    }
    const std::string rest = t.substr(comma + 1);
    *y = parseC(rest.substr(0, rest.find(')')));
}

int truncCount(double v) { return TruncToInt32(v); }

} // namespace

// SplineStart begins as the board library's spline start, and the page starts in jog mode
// (ButtonMode 0). The done timer calls checkMoveDone.
TSplineInterpolationForm::TSplineInterpolationForm(QWidget* owner)
    : TMotionPageBase(PageSpline, owner), SplineStart(&CCxLib::xIxSplineStart) {
    setObjectName(QStringLiteral("TSplineInterpolationForm"));
    ButtonMode = 0;
    buildControls();
    tmrMoveDone = BuildMoveDoneTimer([this] { checkMoveDone(); });
}

// Closes Worker, whose passes call RunSplineMove on this page.
TSplineInterpolationForm::~TSplineInterpolationForm() { Worker.Close(); }

void TSplineInterpolationForm::buildControls() {
    Label1 = title(this, "Label1", "IxSpline");
    BuildMoveModeMenu(this, {354, 4}, false);
    pmMoveMode->setObjectName(QStringLiteral("pmIxSpline_MoveModeSelect"));
    Label34 = subTitle(this, 0, "Label34", "Select Axis", {6, 28, 376, 21});
    lblIxSpline_AxisSelLow = label(this, "lblIxSpline_AxisSelLow", "X - Axis", {8, 54, 140, 18});
    cmbIxSpline_AxisSelLow = combo(this, "cmbIxSpline_AxisSelLow", {150, 52, 226, 22});
    lblIxSpline_AxisSelHigh = label(this, "lblIxSpline_AxisSelHigh", "Y - Axis", {8, 80, 140, 18});
    cmbIxSpline_AxisSelHigh = combo(this, "cmbIxSpline_AxisSelHigh", {150, 78, 226, 22});
    Label3 = subTitle(this, 1, "Label3", "Configuration", {6, 106, 376, 21});

    pgcIxSplineSettings = BuildSettingsTabs("pgcIxSplineSettings", {6, 130, 376, 368}, true,
                                            {{&tabIxSpline_WorkDistSet, "tabIxSpline_WorkDistSet", "Spline Move Config"},
                                             {&tabIxSpline_WorkSpeedSet, "tabIxSpline_WorkSpeedSet", "Speed Config"}});

    QWidget* t0 = tabIxSpline_WorkDistSet;
    Label4 = subTitle(t0, 2, "Label4", "Setup Stopover", {4, 4, 364, 21});
    lstIxSpline = new QListWidget(t0);
    lstIxSpline->setObjectName(QStringLiteral("lstIxSpline"));
    lstIxSpline->setGeometry(8, 28, 170, 200);
    lstIxSpline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblIxSpline_ParamX = label(t0, "lblIxSpline_ParamX", "Axis-X Position", {186, 28, 170, 18});
    csedtIxSpline_ParamX = spin(t0, "csedtIxSpline_ParamX", 0, {186, 48, 170, 22}, -1, -1, 0, 10000);
    lblIxSpline_ParamY = label(t0, "lblIxSpline_ParamY", "Axis-Y Position", {186, 74, 170, 18});
    csedtIxSpline_ParamY = spin(t0, "csedtIxSpline_ParamY", 1, {186, 94, 170, 22}, -1, -1, 0, 10000);
    // The position edits accept up to ±99999999 on their gauges.
    for (TQUENSpinEdit* e : {csedtIxSpline_ParamX, csedtIxSpline_ParamY}) {
        e->SetGaugeMinValue(-99999999);
        e->SetGaugeMaxValue(99999999);
    }
    BtnShiftPrevious = button(t0, "BtnShiftPrevious", "Up", {186, 124, 80, 24});
    BtnShiftLater = button(t0, "BtnShiftLater", "Down", {276, 124, 80, 24});
    BtnRegisterPosition = button(t0, "BtnRegisterPosition", "Register", {186, 154, 80, 24});
    BtnDeletePosition = button(t0, "BtnDeletePosition", "Delete", {276, 154, 80, 24});
    Label6 = subTitle(t0, 3, "Label6", "In/Out Config", {4, 232, 364, 21});
    Label5 = label(t0, "Label5", "InArray Count", {8, 258, 140, 18});
    csedtIxSpline_InArrayCount = spin(t0, "csedtIxSpline_InArrayCount", 0, {150, 256, 150, 22}, 1, 20, 0, 20);
    Label2 = label(t0, "Label2", "OutArray Count", {8, 284, 140, 18});
    csedtIxSpline_OutArrayCount = spin(t0, "csedtIxSpline_OutArrayCount", 1, {150, 282, 150, 22}, 0, 99999999, 0,
                                       10000);

    QWidget* t1 = tabIxSpline_WorkSpeedSet;
    lblIxSpline_MaxPPS = label(t1, "lblIxSpline_MaxPPS", "Motion Max Speed", {8, 10, 120, 18});
    // The third spin argument is the tag that csedtIxSpline_VelocityChange switches on: 10 here,
    // 13 and 14 for acceleration and deceleration.
    csedtIxSpline_MaxPPS = spin(t1, "csedtIxSpline_MaxPPS", 10, {128, 8, 140, 22}, -1, -1, 3, 655350);
    // With the 65535 divisor of csedtIxSpline_VelocityChange, these gauge ends show minimum speeds
    // of 0.10 and 100.00.
    csedtIxSpline_MaxPPS->SetGaugeMinValue(6553.5);
    csedtIxSpline_MaxPPS->SetGaugeMaxValue(6553500);
    lblIxSpline_MinPPS = label(t1, "lblIxSpline_MinPPS", "Motion Min Speed", {8, 36, 120, 18});
    // Read-only. It shows the maximum speed divided by 65535 after each maximum-speed change.
    edtIxSpline_MinPPS = readOnlyEdit(t1, "edtIxSpline_MinPPS", "10", {128, 34, 140, 22});
    lblIxSpline_IniSpd = label(t1, "lblIxSpline_IniSpd", "Initial Speed", {8, 62, 120, 18});
    csedtIxSpline_IniSpd = spin(t1, "csedtIxSpline_IniSpd", -1, {128, 60, 140, 22}, -1, -1, 3, 0);
    lblIxSpline_EndSpd = label(t1, "lblIxSpline_EndSpd", "End Speed", {8, 88, 120, 18});
    // The end speed has no OnChange handler and is not stored in the work data. StartSplineMove
    // reads it only for the Rtex speed pattern.
    csedtIxSpline_EndSpd = spin(t1, "csedtIxSpline_EndSpd", -1, {128, 86, 140, 22}, -1, -1, 3, 0);
    lblIxSpline_SpdMode = label(t1, "lblIxSpline_SpdMode", "Speed Mode", {8, 114, 120, 18});
    cmbIxSpline_SpdMode = combo(t1, "cmbIxSpline_SpdMode", {128, 112, 140, 22});
    lblIxSpline_Vel = label(t1, "lblIxSpline_Vel", "Working Velocity", {8, 140, 120, 18});
    csedtIxSpline_Vel = spin(t1, "csedtIxSpline_Vel", 12, {128, 138, 140, 22}, -1, -1, 3, 10000);
    lblIxSpline_Acc = label(t1, "lblIxSpline_Acc", "Acceleration", {8, 166, 120, 18});
    csedtIxSpline_Acc = spin(t1, "csedtIxSpline_Acc", 13, {128, 164, 140, 22}, -1, -1, 3, 100000);
    lblIxSpline_Dec = label(t1, "lblIxSpline_Dec", "Deceleration", {8, 192, 120, 18});
    csedtIxSpline_Dec = spin(t1, "csedtIxSpline_Dec", 14, {128, 190, 140, 22}, -1, -1, 3, 100000);
    chkIxSpline_SpdSync = check(t1, "chkIxSpline_SpdSync", "Synchronous Change for Accel && Decel", {8, 216, 268, 20});
    // A unit beside each speed and rate.
    const char* units[] = {"lblIxSpline_MaxPPSUnit", "lblIxSpline_MinPPSUnit", "lblIxSpline_IniUnit",
                           "lblIxSpline_EndUnit",    "lblIxSpline_VelUnit",    "lblIxSpline_AccUnit",
                           "lblIxSpline_DecUnit"};
    // Each unit label sits on its control's row. Indices 0–4 (max, min, initial, end and working
    // speed) get pulses/sec; acceleration and deceleration get pulses/sec².
    const int unitRows[] = {10, 36, 62, 88, 140, 166, 192};
    for (int i = 0; i < 7; ++i)
        label(t1, units[i], i < 5 ? "( Pulses/sec )" : "( Pulses/sec² )", {274, unitRows[i], 90, 18});

    chkIxSpline_AutoRestart = check(this, "chkIxSpline_AutoRestart", "반복 이송 적용", {200, 502, 180, 20});
    lblIxSpline_AutoRestartInterval =
        label(this, "lblIxSpline_AutoRestartInterval", "반복 주기 (초)", {200, 526, 110, 18});
    // The interval is edited in seconds; intervalMs_ keeps it in milliseconds.
    csedtIxSpline_AutoRestartInterval =
        spin(this, "csedtIxSpline_AutoRestartInterval", 0, {310, 524, 70, 22}, 0.1, 100, 1, 1.0);

    BuildMoveButtons(this, 2, {10, 550}, {88, 550}, {230, 550}, {308, 550});
    // A jog release makes the decelerating stop of map 3.
    for (PageImage* img : imgMoveBtn) {
        // A press saves first; a click reloads the work data after its start.
        auto down = img->OnDown;
        // A press saves the page before the base press handler runs.
        img->OnDown = [this, down] {
            SaveWorkData();
            down();
        };
        auto click = img->OnClick;
        // After the base click handler, the page reloads so it shows what the work data now holds.
        img->OnClick = [this, click] {
            click();
            LoadWorkData();
        };
        // OnUp is replaced, not wrapped. In jog mode with enabled controls, a release sends the
        // decelerating stop; in default-button mode a release does nothing.
        img->OnUp = [this] {
            if (ControlsEnabled && ButtonMode == 0)
                btnIxSpline_MoveStopKind(0);
        };
    }
    BuildOpScrollBar("sbIxSpline_OpScrollBar");
    Label8 = label(this, "Label8", "Moving : ", {10, 594, 70, 18});
    lblIxSpline_MoveModeInfo = label(this, "lblIxSpline_MoveModeInfo", "Jog Button", {80, 594, 300, 18});

    // An item's index is the stored SpeedMode value; the default is 2.
    cmbIxSpline_SpdMode->addItems({QStringLiteral("0: Constant"), QStringLiteral("1: Trapezoidal"),
                                   QStringLiteral("2: S-Curve")});
    cmbIxSpline_SpdMode->setCurrentIndex(2);

    // activated fires only on user choice, so these handlers pass sender true and mark the data
    // modified. Programmatic changes call them with false.
    connect(cmbIxSpline_AxisSelLow, &QComboBox::activated, this, [this] { cmbIxSpline_AxisSelLowChange(true); });
    connect(cmbIxSpline_AxisSelHigh, &QComboBox::activated, this, [this] { cmbIxSpline_AxisSelHighChange(true); });
    connect(BtnRegisterPosition, &QPushButton::clicked, this, [this] { BtnRegisterPositionClick(); });
    connect(BtnDeletePosition, &QPushButton::clicked, this, [this] { BtnDeletePositionClick(); });
    connect(BtnShiftPrevious, &QPushButton::clicked, this, [this] { BtnShiftPreviousClick(); });
    connect(BtnShiftLater, &QPushButton::clicked, this, [this] { BtnShiftLaterClick(); });
    connect(cmbIxSpline_SpdMode, &QComboBox::activated, this, [this] { IxSpline_WorkDataModified(); });
    // Both boxes refresh repeat_, the atomic copy that RunSplineMove reads on the worker thread.
    for (QCheckBox* c : {chkIxSpline_SpdSync, chkIxSpline_AutoRestart})
        connect(c, &QCheckBox::clicked, this, [this] {
            repeat_.store(chkIxSpline_AutoRestart->isChecked());
            IxSpline_WorkDataModified();
        });
    // These edits only mark the work data modified.
    for (TQUENSpinEdit* e : {csedtIxSpline_ParamX, csedtIxSpline_ParamY, csedtIxSpline_InArrayCount,
                             csedtIxSpline_OutArrayCount, csedtIxSpline_IniSpd})
        e->OnChange = [this](TQUENSpinEdit*) { IxSpline_WorkDataModified(); };
    // The speed and rate edits also update the minimum speed or the synced rate.
    for (TQUENSpinEdit* e : {csedtIxSpline_MaxPPS, csedtIxSpline_Vel, csedtIxSpline_Acc, csedtIxSpline_Dec})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtIxSpline_VelocityChange(s); };
    csedtIxSpline_AutoRestartInterval->OnChange = [this](TQUENSpinEdit*) {
        // Seconds are truncated to milliseconds: 0.1 gives 100 and 2.5 gives 2500.
        intervalMs_.store(TruncToInt32(csedtIxSpline_AutoRestartInterval->GetValue() * 1000.0));
        IxSpline_WorkDataModified();
    };
    for (TQUENSpinEdit* e : {csedtIxSpline_ParamX, csedtIxSpline_ParamY, csedtIxSpline_InArrayCount,
                             csedtIxSpline_OutArrayCount, csedtIxSpline_MaxPPS, csedtIxSpline_IniSpd,
                             csedtIxSpline_Vel, csedtIxSpline_Acc, csedtIxSpline_Dec,
                             csedtIxSpline_AutoRestartInterval})
        WireSpinEdit(e);
    // Checks the jog item, matching ButtonMode 0 set in the constructor.
    smnBtnMode0->setChecked(true);
}

std::unique_ptr<WorkPage> MakeSplineInterpolationPage(QWidget* owner) {
    return MakeWorkPage<TSplineInterpolationForm>(owner);
}

ByteView TSplineInterpolationForm::commons() const { return CommonsOf(DevicePlatform.load()); }

// Refreshes the axis lists and the expert tab. It copies the interval, repeat flag and platform
// into the atomics the worker reads before the worker can start.
void TSplineInterpolationForm::FormShow() {
    InitAxisList(AxisCount.load());
    SetExpertMode(ExpertMode);
    pgcIxSplineSettings->setCurrentIndex(0);
    intervalMs_.store(TruncToInt32(csedtIxSpline_AutoRestartInterval->GetValue() * 1000.0));
    repeat_.store(chkIxSpline_AutoRestart->isChecked());
    // platform_ lets a worker pass read the platform without touching the GUI.
    platform_.store(DevicePlatform.load());
    if (!Worker.Started() && LibraryLoaded.load())
        // A refused pass ends the repeat; its result is in the status label.
        Worker.Start({[this] { MoveRefused(RunSplineMove(true), true); },
                      [this] { return intervalMs_.load(); }});
    // A show maps nothing and asks nothing: the running-axis message belongs to a start.
    // It unlocks a page that no run holds; a running repeat or default-button
    // run keeps its lock and the marks of its axes until it ends or is stopped.
    if (Worker.RepeatRequested.load() == 0 && Worker.MoveRunning.load() == 0 && !tmrMoveDone->isActive())
        lock(false);
}

// The speed tab (index 1) is visible only when expert is 1.
void TSplineInterpolationForm::SetExpertMode(int expert) { pgcIxSplineSettings->setTabVisible(1, expert == 1); }

// Only sets the flag; nothing is written until SaveWorkData.
void TSplineInterpolationForm::IxSpline_WorkDataModified() { WorkDataModified = 1; }

void TSplineInterpolationForm::MoveModeChanged() {
    // ButtonMode 1 is the default-button mode; any other value is shown as jog.
    MoveModeInfoText = ButtonMode == 1 ? QStringLiteral("Default Button") : QStringLiteral("Jog Button");
    lblIxSpline_MoveModeInfo->setText(MoveModeInfoText);
}

// --- axis lists -------------------------------------------------------------------

int TSplineInterpolationForm::GetYAxis(int item) const {
    // Reads the axis number from the Y item's text past its first six characters. An out-of-range
    // item falls back to item 0. No axes, an empty list or a text of six characters or fewer gives
    // 0, and strtol stops at the first non-digit.
    if (AxisCount.load() < 1 || cmbIxSpline_AxisSelHigh->count() == 0)
        return 0;
    if (item < 0 || item >= cmbIxSpline_AxisSelHigh->count())
        item = 0;
    const QByteArray text = cmbIxSpline_AxisSelHigh->itemText(item).toLatin1();
    if (text.size() <= 6)
        return 0;
    return int(std::strtol(text.constData() + 6, nullptr, 10));
}

void TSplineInterpolationForm::InitAxisList(int axisCount) {
    // loading_ is raised for the whole refill. LoadWorkData raises it again, so it stays above
    // zero until this outer call ends.
    ++loading_;
    cmbIxSpline_AxisSelLow->clear();
    cmbIxSpline_AxisSelHigh->clear();
    // With no axes, each list holds a single " NULL" item.
    if (axisCount < 1) {
        cmbIxSpline_AxisSelLow->addItem(QStringLiteral(" NULL"));
        cmbIxSpline_AxisSelHigh->addItem(QStringLiteral(" NULL"));
        cmbIxSpline_AxisSelLow->setCurrentIndex(0);
        cmbIxSpline_AxisSelHigh->setCurrentIndex(0);
    } else {
        for (int a = 0; a < axisCount && a < AxisTableSize; ++a)
            cmbIxSpline_AxisSelLow->addItem(axisItem(a));
        const int platform = DevicePlatform.load();
        // Mechatrolink has no commons, so X starts at item 0. The unsigned compare also sends a
        // negative stored index to item 0.
        const uint32_t saved = platform == PlatformMechatrolink ? 0 : commons().u32(AxisX);
        cmbIxSpline_AxisSelLow->setCurrentIndex(saved < uint32_t(cmbIxSpline_AxisSelLow->count()) ? int(saved) : 0);
        // Rebuilds the Y list for the chosen X without marking the data modified.
        cmbIxSpline_AxisSelLowChange(false);
        // LoadWorkData's SetValue calls fire OnChange, which sets WorkDataModified. Saving and
        // restoring the flag keeps a refill from counting as a user edit.
        const int modified = WorkDataModified;
        LoadWorkData();
        WorkDataModified = modified;
    }
    --loading_;
}

void TSplineInterpolationForm::RestoreAxisSelection() {
    if (DevicePlatform.load() == PlatformMechatrolink)
        return;
    const ByteView c = commons();
    const int x = c.i32(AxisX);
    // An out-of-range stored X falls back to item 0. The stored Y item is applied only if the
    // rebuilt Y list has that many items.
    cmbIxSpline_AxisSelLow->setCurrentIndex(x >= 0 && x < cmbIxSpline_AxisSelLow->count() ? x : 0);
    cmbIxSpline_AxisSelLowChange(false);
    const int y = c.i32(AxisYItem);
    if (y >= 0 && y < cmbIxSpline_AxisSelHigh->count())
        cmbIxSpline_AxisSelHigh->setCurrentIndex(y);
}

void TSplineInterpolationForm::InitPlatformAxes(int axisCount, bool) {
    // The second argument is not used.
    InitAxisList(axisCount);
    RestoreAxisSelection();
}

// Rebuilds the Y list with the axes that can interpolate with the chosen X. On any platform other
// than the three below, the Y list is not rebuilt here.
void TSplineInterpolationForm::cmbIxSpline_AxisSelLowChange(bool sender) {
    if (AxisCount.load() < 1)
        return;
    if (sender)
        WorkDataModified = 1;
    const int x = cmbIxSpline_AxisSelLow->currentIndex();
    const int platform = DevicePlatform.load();
    QComboBox* ylist = cmbIxSpline_AxisSelHigh;
    auto fill = [ylist](const std::vector<int>& axes) {
        ylist->clear();
        for (int a : axes)
            ylist->addItem(axisItem(a));
    };
    if (platform == PlatformPci) {
        PmxDeviceList map{};
        CPmxLib::mmAdvGetMotDevMap(&map);
        // At most 16 devices are read. Only a device whose range [first, first + n) holds X fills
        // the list.
        const int count = std::clamp<int>(map.Count, 0, 16);
        for (int i = 0; i < count; ++i) {
            const PmxDeviceRecord& d = map.Devices[i];
            const int first = d.FirstAxis;
            int n = d.BoardAxisCount, end = first + n, skip = 0;
            if (x < first || x >= end)
                continue;
            if (d.DeviceId == 0xB240) {
                // A QX240 interpolates within either half of its axes.
                if (x < end - 4) {
                    n = 4;
                    end = first + 4;
                } else {
                    skip = 4;
                }
            }
            const int current = ylist->currentIndex();
            // If the current Y already lies in the range, the list and its selection are kept and
            // only the Y check runs.
            if (ylist->count() > 0 && current >= 0) {
                const int y = GetYAxis(current);
                if (y >= first + skip && y < end) {
                    cmbIxSpline_AxisSelHighChange(true);
                    return;
                }
            }
            std::vector<int> axes;
            for (int j = skip; j < n && j < AxisTableSize; ++j)
                axes.push_back(first + j);
            fill(axes);
        }
    } else if (platform == PlatformNwio) {
        // Lists, as global axes, every motion channel of X's node and module. The library results
        // are not checked, so a failed count leaves the list empty.
        int address = 0, node = 0, channel = 0, module = 0, inModule = 0;
        CNwLib::eGnLocalAxis_Get(x, &address, &node, &channel, &module, &inModule);
        int count = 0;
        CNwLib::eGnChannelCount_Motion(node, module, &count);
        std::vector<int> axes;
        for (int k = 0; k < count && k < AxisTableSize; ++k) {
            int axis = 0;
            CNwLib::eGnGlobalAxis_Get(node, module, k, &axis);
            axes.push_back(axis);
        }
        fill(axes);
    } else if (platform == PlatformRtex) {
        std::vector<int> axes;
        for (int a = 0; a < AxisCount.load() && a < AxisTableSize; ++a)
            axes.push_back(a);
        fill(axes);
    }
    // Selects the first Y, or none when the list is empty, and then runs the Y check.
    ylist->setCurrentIndex(ylist->count() > 0 ? 0 : -1);
    cmbIxSpline_AxisSelHighChange(false);
}

void TSplineInterpolationForm::cmbIxSpline_AxisSelHighChange(bool sender) {
    if (AxisCount.load() < 1)
        return;
    if (sender)
        WorkDataModified = 1;
    QComboBox* ylist = cmbIxSpline_AxisSelHigh;
    const int x = cmbIxSpline_AxisSelLow->currentIndex();
    const int item = ylist->currentIndex();
    // X items are axes 0..n-1, so the X index is compared with the Y axis number. On a collision Y
    // moves to the next item, wrapping to 0, and both choices are stored. Example: X 3 with Y
    // items 0–3 on item 3 moves Y to item 0; a one-item list that holds X stays on it.
    if (ylist->count() > 0 && item >= 0 && GetYAxis(item) == x) {
        ylist->setCurrentIndex(item + 1 < ylist->count() ? item + 1 : 0);
        if (DevicePlatform.load() != PlatformMechatrolink) {
            const ByteView c = commons();
            c.setI32(AxisX, x);
            c.setI32(AxisYItem, ylist->currentIndex());
        }
    }
}

// --- points and speeds ----------------------------------------------------------------

void TSplineInterpolationForm::addItem(double x, double y) { lstIxSpline->addItem(pointText(x, y)); }

void TSplineInterpolationForm::BtnRegisterPositionClick() {
    // The list holds at most MaxPoints points; the notice names 20.
    if (lstIxSpline->count() >= MaxPoints) {
        ShowNotice(LangOf(flagLanguage(), "최대 20개의 경유 좌표만 기록할 수 있습니다!",
                          "You can record up to 20 via the coordinates!",
                          "最大 20個の 經由 座標だけ 記錄することが できます!"));
        return;
    }
    // The slot is the point count before this add, kept within the table. Example: with 3 points
    // the new point goes to slot 3 and PointCount becomes 4.
    const int i = std::clamp(PointCount, 0, MaxPoints - 1);
    const double x = csedtIxSpline_ParamX->GetValue(), y = csedtIxSpline_ParamY->GetValue();
    addItem(x, y);
    const int count = lstIxSpline->count();
    // PointX, PointY and PointCount are read by worker passes, so they change only under runLock_.
    std::lock_guard g(runLock_);
    PointX[size_t(i)] = x;
    PointY[size_t(i)] = y;
    PointCount = count;
}

void TSplineInterpolationForm::BtnDeletePositionClick() {
    // Only the list and PointCount change; the PointX/PointY slots are not compacted here.
    for (QListWidgetItem* item : lstIxSpline->selectedItems())
        delete item;
    const int count = lstIxSpline->count();
    std::lock_guard g(runLock_);
    PointCount = count;
}

void TSplineInterpolationForm::BtnShiftPreviousClick() {
    const int i = lstIxSpline->currentRow();
    // Does nothing on the first row or with no current row (-1). Only the texts swap;
    // PointX/PointY follow the new order once SaveWorkData rereads the list on Rtex, which
    // StartSplineMove does first.
    if (i < 1 || i >= lstIxSpline->count())
        return;
    const QString t = lstIxSpline->item(i)->text();
    lstIxSpline->item(i)->setText(lstIxSpline->item(i - 1)->text());
    lstIxSpline->item(i - 1)->setText(t);
}

void TSplineInterpolationForm::BtnShiftLaterClick() {
    const int i = lstIxSpline->currentRow();
    // Does nothing on the last row or with no current row.
    if (i < 0 || i + 1 >= lstIxSpline->count())
        return;
    const QString t = lstIxSpline->item(i)->text();
    lstIxSpline->item(i)->setText(lstIxSpline->item(i + 1)->text());
    lstIxSpline->item(i + 1)->setText(t);
}

void TSplineInterpolationForm::csedtIxSpline_VelocityChange(TQUENSpinEdit* sender) {
    if (!sender)
        return;
    WorkDataModified = 1;
    const double v = sender->GetValue();
    // A zero value only marks the data modified.
    if (v == 0)
        return;
    switch (tagOf(sender)) {
    case 10: {
        char text[64];
        // Example: a maximum of 655350 shows a minimum of "10.00".
        std::snprintf(text, sizeof text, "%0.2f", v / 65535.0);
        edtIxSpline_MinPPS->setText(QString::fromLatin1(text));
        break;
    }
    case 13:
        // Acceleration passes its value to the deceleration edit through followWhenSynced and the
        // sync box; tag 12, the working velocity, only marks the data modified.
        followWhenSynced(chkIxSpline_SpdSync, csedtIxSpline_Dec, v);
        break;
    case 14:
        followWhenSynced(chkIxSpline_SpdSync, csedtIxSpline_Acc, v);
        break;
    default: break;
    }
}

// --- work data --------------------------------------------------------------------------

void TSplineInterpolationForm::SaveWorkData() {
    // The tables are cleared in full and then refilled from the list texts, so stored points carry
    // the two decimals shown. On Rtex PointX/PointY are refreshed from them too. Example: a point
    // registered as 1.234 is listed as "  1.23" and saved as 1.23.
    const int platform = DevicePlatform.load();
    if (platform == PlatformMechatrolink)
        return;
    const ByteView c = commons();
    for (int i = 0; i < MaxPoints; ++i) {
        c.setF64(XTable + 8 * size_t(i), 0.0);
        c.setF64(YTable + 8 * size_t(i), 0.0);
    }
    const int count = std::min(lstIxSpline->count(), MaxPoints);
    for (int i = 0; i < count; ++i) {
        double x = 0, y = 0;
        parsePoint(lstIxSpline->item(i)->text(), &x, &y);
        c.setF64(XTable + 8 * size_t(i), x);
        c.setF64(YTable + 8 * size_t(i), y);
        if (platform == PlatformRtex) {
            std::lock_guard g(runLock_);
            PointX[size_t(i)] = x;
            PointY[size_t(i)] = y;
        }
    }
    // The slot after the last point keeps the position edits' current values, which LoadWorkData
    // puts back into the edits.
    if (count < MaxPoints) {
        c.setF64(XTable + 8 * size_t(count), csedtIxSpline_ParamX->GetValue());
        c.setF64(YTable + 8 * size_t(count), csedtIxSpline_ParamY->GetValue());
    }
    c.setI32(Repeat, chkIxSpline_AutoRestart->isChecked() ? 1 : 0);
    // The interval is stored in seconds.
    c.setF64(Interval, csedtIxSpline_AutoRestartInterval->GetValue());
    c.setI32(InCount, truncCount(csedtIxSpline_InArrayCount->GetValue()));
    c.setI32(OutCount, truncCount(csedtIxSpline_OutArrayCount->GetValue()));
    c.setI32(Points, count);
    const int x = cmbIxSpline_AxisSelLow->currentIndex();
    c.setI32(AxisX, x);
    c.setI32(AxisYItem, cmbIxSpline_AxisSelHigh->currentIndex());
    // The speed fields go only into the chosen X axis's record.
    if (x >= 0 && x < AxisTableSize) {
        const ByteView r = SpeedOf(platform, x);
        r.setI32(SpeedMode, cmbIxSpline_SpdMode->currentIndex());
        r.setF64(MaxPps, csedtIxSpline_MaxPPS->GetValue());
        r.setF64(IniSpeed, csedtIxSpline_IniSpd->GetValue());
        r.setF64(WorkSpeed, csedtIxSpline_Vel->GetValue());
        r.setF64(Accel, csedtIxSpline_Acc->GetValue());
        r.setF64(Decel, csedtIxSpline_Dec->GetValue());
        r.setI32(SpeedSync, chkIxSpline_SpdSync->isChecked() ? 1 : 0);
    }
}

void TSplineInterpolationForm::LoadWorkData() {
    const int platform = DevicePlatform.load();
    if (platform == PlatformMechatrolink)
        return;
    ++loading_;
    const ByteView c = commons();
    lstIxSpline->clear();
    // A damaged file may hold any count: at most the table's 20 points are listed.
    const int count = std::clamp(c.i32(Points), 0, MaxPoints);
    for (int i = 0; i < count; ++i)
        addItem(c.f64(XTable + 8 * size_t(i)), c.f64(YTable + 8 * size_t(i)));
    {
        std::lock_guard g(runLock_);
        PointCount = count;
    }
    // setCurrentIndex fires no activated signal, so the Y list is not rebuilt for the loaded X
    // here.
    const int x = c.i32(AxisX);
    if (x >= 0 && x < cmbIxSpline_AxisSelLow->count())
        cmbIxSpline_AxisSelLow->setCurrentIndex(x);
    const int y = c.i32(AxisYItem);
    if (y >= 0 && y < cmbIxSpline_AxisSelHigh->count())
        cmbIxSpline_AxisSelHigh->setCurrentIndex(y);
    chkIxSpline_AutoRestart->setChecked(c.i32(Repeat) != 0);
    csedtIxSpline_AutoRestartInterval->SetValue(c.f64(Interval));
    if (count < MaxPoints) {
        csedtIxSpline_ParamX->SetValue(c.f64(XTable + 8 * size_t(count)));
        csedtIxSpline_ParamY->SetValue(c.f64(YTable + 8 * size_t(count)));
    }
    // The in-count is shown as at least 1, so a stored 0 appears as 1.
    csedtIxSpline_InArrayCount->SetValue(std::max(1, c.i32(InCount)));
    csedtIxSpline_OutArrayCount->SetValue(c.i32(OutCount));
    const int ax = cmbIxSpline_AxisSelLow->currentIndex();
    if (ax >= 0 && ax < AxisTableSize) {
        const ByteView r = SpeedOf(platform, ax);
        const int spd = r.i32(SpeedMode);
        // A stored mode outside 0–2 is shown as 0.
        cmbIxSpline_SpdMode->setCurrentIndex(spd >= 0 && spd <= 2 ? spd : 0);
        const double acc = r.f64(Accel), dec = r.f64(Decel);
        chkIxSpline_SpdSync->setChecked(false);  // each edit shows its own stored value
        csedtIxSpline_MaxPPS->SetValue(r.f64(MaxPps));
        csedtIxSpline_IniSpd->SetValue(r.f64(IniSpeed));
        csedtIxSpline_Vel->SetValue(r.f64(WorkSpeed));
        csedtIxSpline_Acc->SetValue(acc);
        csedtIxSpline_Dec->SetValue(dec);
        chkIxSpline_SpdSync->setChecked(r.i32(SpeedSync) != 0);
    }
    // Refreshes the atomic copies the worker reads from the loaded values.
    repeat_.store(chkIxSpline_AutoRestart->isChecked());
    intervalMs_.store(TruncToInt32(csedtIxSpline_AutoRestartInterval->GetValue() * 1000.0));
    --loading_;
}

// --- moves ------------------------------------------------------------------------------

void TSplineInterpolationForm::showResult(int code) {
    // Shows a result only when MainForm exists.
    if (MainForm)
        MainForm->ShowLibraryResult(code);
}

// Returns 0 only when a chosen axis is running, after telling the user; otherwise it returns 1. A
// chosen axis that is not ready off Mechatrolink returns 1 without mapping.
int TSplineInterpolationForm::MapSplineAxes() {
    const int platform = DevicePlatform.load();
    if (platform == PlatformNwio) {
        CNwLib::emIxUnMap(3);
    } else if (platform == PlatformRtex) {
        // Maps 0, 1 and 2 belong to the linear, circular and helical pages: one
        // that runs or whose page marks a move is left alone.
        static const int columns[4] = {MoveLinear, MoveCircular, MoveHelical, MoveSpline};
        int rows = 0;
        MoveFlagRow* table = MoveFlagsTable(platform, &rows);
        // A map from 0 to 2 is unmapped only when no row marks its page's move and its done query
        // fails or reports 1. Map 3 is unmapped every time.
        for (int map : {1, 0, 2, 3}) {
            if (map != 3) {
                bool marked = false;
                for (int row = 0; table && row < rows && !marked; ++row)
                    marked = table[row][columns[map]].load() != 0;
                int done = 0;
                if (marked || (CCxLib::xIxIsDone(map, &done) == 0 && done != 1))
                    continue;
            }
            CCxLib::xIxUnMapAxes(map);
        }
    }
    // X is the X list index, at least 0; Y is the axis number read from the Y item.
    const int x = std::max(0, cmbIxSpline_AxisSelLow->currentIndex());
    const int y = GetYAxis(cmbIxSpline_AxisSelHigh->currentIndex());
    auto running = [](int a) {
        // An axis outside 0..MaxAxes-1 counts as neither running nor ready.
        return a >= 0 && a < MaxAxes && AxisStatusSnapshot.MotionState[a].load(std::memory_order_relaxed) != 0;
    };
    if (running(x) || running(y)) {
        const QString text = LangOf(
            flagLanguage(), "선택된 축은 구동중이므로 스플라인 보간 이송 작업을 수행할 수 없습니다. ",
            "Can't run Spline Interporlation because selected axes(axis) are(is) running now. ",
            "選擇された 軸は 驅動中なので  スプライン 補間 移送 作業を 遂行することが できません. ");
        QMessageBox::information(this, QString(), text);
        return 0;
    }
    auto ready = [](int a) {
        return a >= 0 && a < MaxAxes && AxisStatusSnapshot.Ready[a].load(std::memory_order_relaxed) != 0;
    };
    if (platform != PlatformMechatrolink && (!ready(x) || !ready(y)))
        return 1;
    int bx = x, by = y;
    // On Nwio the mask bits use the channel numbers of the two axes.
    if (platform == PlatformNwio && x < AxisTableSize && y < AxisTableSize) {
        bx = AxisNodeMap[x].Channel;
        by = AxisNodeMap[y].Channel;
    }
    uint32_t w[2] = {0, 0};
    // Example: bits 3 and 35 give w[0] = 8 and w[1] = 8. Rtex is passed only w[0].
    for (int b : {bx, by})
        if (b >= 0 && b < 64)
            w[b / 32] |= 1u << (b % 32);
    int result;
    if (platform == PlatformRtex)
        result = CCxLib::xIxMapAxes(3, int(w[0]), 3);
    else
        result = CKrxLibBase::cmIxMapAxes(3, x < AxisTableSize ? AxisNodeMap[x].NodeId : 0, int(w[0]), int(w[1]));
    // Kept for RunSplineMove, which reports it off Rtex.
    LastResult.store(result);
    showResult(result);
    return 1;
}

void TSplineInterpolationForm::lock(bool locked) {
    if (locked) {
        // The locked pair is remembered so that an unlock releases the same axes even if the
        // selection has changed.
        lockedAxes_ = {std::max(0, cmbIxSpline_AxisSelLow->currentIndex()),
                       GetYAxis(cmbIxSpline_AxisSelHigh->currentIndex())};
        SetMoveLock(true, lockedAxes_);
    } else {
        SetMoveLock(false, lockedAxes_);
        lockedAxes_.clear();
    }
}

void TSplineInterpolationForm::StartSplineMove(int tag) {
    // Order: save, map (return with no axes or a running axis), map 3's speed pattern, the counts
    // under runLock_, repeat settings, the default-button lock, then one pass here or a repeat
    // request to Worker.
    SaveWorkData();
    if (AxisCount.load() < 1 || MapSplineAxes() == 0)
        return;
    const int platform = DevicePlatform.load();
    platform_.store(platform);
    const int mode = cmbIxSpline_SpdMode->currentIndex();
    const double vel = csedtIxSpline_Vel->GetValue(), acc = csedtIxSpline_Acc->GetValue(),
                 dec = csedtIxSpline_Dec->GetValue();
    if (platform == PlatformRtex)
        CCxLib::xIxSetSpeedPattern(3, 0, mode, csedtIxSpline_IniSpd->GetValue(), csedtIxSpline_EndSpd->GetValue(),
                                   vel, acc, dec);
    else
        CKrxLibBase::cmIxSpeedPattern_Set(3, 0, mode, vel, acc, dec);
    Worker.MoveIndex.store(tag);
    {
        std::lock_guard g(runLock_);
        SplineInCount = truncCount(csedtIxSpline_InArrayCount->GetValue());
        SplineOutCount = truncCount(csedtIxSpline_OutArrayCount->GetValue());
    }
    const bool repeat = chkIxSpline_AutoRestart->isChecked();
    repeat_.store(repeat);
    intervalMs_.store(TruncToInt32(csedtIxSpline_AutoRestartInterval->GetValue() * 1000.0));
    // SingleShot is 1 only for a run without repeat.
    Worker.SingleShot.store(repeat ? 0 : 1);
    if (ButtonMode == 1)
        lock(true);
    if (!repeat) {
        RunSplineMove(false);
        // The marks of a default-button run stay until map 3 is done.
        if (!lockedAxes_.empty())
            tmrMoveDone->start();
        return;
    }
    Worker.RequestRepeat();
}

TMotionPageBase::Refusal TSplineInterpolationForm::RunSplineMove(bool onWorker) {
    // A pass marks MoveRunning for its whole length.
    const std::optional<GuiWaitScope> wait = GuiMoveWait(onWorker);
    Worker.MoveRunning.store(1);
    const int platform = platform_.load();
    int result = LastResult.load();
    if (platform == PlatformRtex) {
        int in = 0, out = 0;
        {
            std::lock_guard g(runLock_);
            const int count = std::clamp(PointCount, 0, MaxPoints);
            // Unused slots are zeroed. Points go in pairs: (1,2) and (3,4) fill 1, 2, 3, 4, 0, …
            buffer_.fill(0.0);
            for (int i = 0; i < count; ++i) {
                buffer_[size_t(2 * i)] = PointX[size_t(i)];
                buffer_[size_t(2 * i + 1)] = PointY[size_t(i)];
            }
            in = SplineInCount;
            out = SplineOutCount;
        }
        // Without a start function the result is -1.
        result = SplineStart ? SplineStart(3, buffer_.data(), in, out) : -1;
        LastResult.store(result);
    }
    // Only the board's spline start is a start; elsewhere the result is the map's.
    const Refusal refused = platform == PlatformRtex && result != 0 ? Refusal{result} : Refusal{};
    // In a repeating pass, the first poll reports done on its tenth call, and the second waits for
    // map 3 to be done.
    if (repeat_.load() && !refused) {
        int ticks = 0;
        Worker.PollUntilDone([&ticks](int* done) {
            *done = ++ticks >= 10 ? 1 : 0;
            return 0;
        });
        Worker.PollUntilDone([platform](int* done) {
            *done = 0;
            return mapDone(platform, done);
        });
    }
    Worker.MoveRunning.store(0);
    if (onWorker) {
        // On the worker the result is shown on the GUI thread.
        PostToGui(this, [this, result] { showResult(result); });
        return refused;
    }
    showResult(result);
    return refused;
}

// Called by the done timer. A failed query counts as done, which stops the timer and unlocks the
// page.
void TSplineInterpolationForm::checkMoveDone() {
    int done = 0;
    if (mapDone(DevicePlatform.load(), &done) == 0 && done != 1)
        return;
    tmrMoveDone->stop();
    lock(false);
}

void TSplineInterpolationForm::btnIxSpline_MoveStopKind(int kind) {
    // Ends any repeat and the done timer first, so neither a later pass nor a timer tick runs
    // after this stop.
    Worker.Stop();
    tmrMoveDone->stop();
    if (AxisCount.load() >= 1) {
        const int platform = DevicePlatform.load();
        std::optional<GuiWaitScope> wait;
        // Kind 0 sends the decelerating stop inside a wait scope, and kind 1 sends the emergency
        // stop. Any other kind sends no stop but still unlocks.
        if (kind == 0) {
            wait.emplace();
            if (platform == PlatformRtex)
                CCxLib::xIxStop(3, 1, 0);
            else
                CKrxLibBase::cmIxStop(3, 1, 0);
        } else if (kind == 1) {
            if (platform == PlatformRtex)
                CCxLib::xIxStopEmg(3);
            else
                CKrxLibBase::cmIxStopEmg(3);
        }
    }
    // With no axes the page still unlocks, so a locked page never stays locked.
    Worker.MoveRunning.store(0);
    lock(false);
}

void TSplineInterpolationForm::FormClose() {
    // Marks the worker closing before the emergency stop and the close, and unlocks only a page
    // that holds locked axes.
    Worker.MarkClosing();
    tmrMoveDone->stop();
    if (DevicePlatform.load() == PlatformRtex)
        CCxLib::xIxStopEmg(3);
    else
        CKrxLibBase::cmIxStopEmg(3);
    Worker.Close();
    if (!lockedAxes_.empty())
        lock(false);
}
