/*
 * Builds and runs the helical interpolation page: three or four axes of one board move along a
 * helix set by centre distances, a height, an arc angle and, on PCI, a count of circles. The
 * settings live in one common section (none on Mechatrolink). Each edit or list stores into it at
 * once through storeSetting, and LoadWorkData reads it back with loading_ set so nothing is
 * written back. Choosing a device fills the axis lists, and changing X or Y refills the next list
 * from the same board or module. StartMove maps the axes, writes the speed and then either runs
 * once on the GUI thread or hands a snapshot to the repeating worker started in FormShow.
 */
#include "HelicalInterpolationForm.h"

#include "AxisStatusSnapshot.h"
#include "GuiWaits.h"
#include "MoveFlags.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "WorkDataFields.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace heldata;
using namespace pagecontrols;

// Mechatrolink has no section; LoadWorkData, storeSetting and the reset test for the resulting
// empty view and do nothing.
ByteView heldata::SectionOf(int platform) {
    if (platform == PlatformMechatrolink)
        return {};
    return pagesections::CommonSection(platform, Section, SectionSize);
}

// Reads the map as little-endian 16-bit words: the board count at 0, capped at 16, then one
// 20-byte record per board from offset 4. For example, board 2 starts at 4 + 2*20 = 44 and its
// four words are read at 44, 46, 50 and 52; the rest of each record is not read.
std::vector<HelicalBoard> ReadHelicalDeviceMap(const uint8_t (&map)[HelicalDeviceMapSize]) {
    auto u16 = [&map](size_t at) { return int(uint16_t(map[at] | (map[at + 1] << 8))); };
    std::vector<HelicalBoard> boards;
    const int count = std::min(u16(0), 16);
    for (int i = 0; i < count; ++i) {
        const size_t r = 4 + size_t(i) * 20;
        static_assert(4 + 16 * 20 == HelicalDeviceMapSize);
        boards.push_back({u16(r), u16(r + 2), u16(r + 6), u16(r + 8)});
    }
    return boards;
}

// List entries for one board: none for 0xB210; one for 0xB220 and 0xB224; two halves, -0 and -1,
// for 0xB240 and for an 0xB260 with 8 axes; one -0 entry for other 0xB260s; and one empty entry
// for any other id, which still takes a row in the list and in the entry table.
QStringList HelicalBoardEntries(const HelicalBoard& b) {
    const QString n = QString::number(b.boardNumber);
    switch (b.deviceId) {
    case 0xB210: return {};
    case 0xB220: return {QStringLiteral("QUEN-QX220(%1)").arg(n)};
    case 0xB224: return {QStringLiteral("QUEN-QX220a(%1)").arg(n)};
    case 0xB240: return {QStringLiteral("QUEN-QX240(%1-0)").arg(n), QStringLiteral("QUEN-QX240(%1-1)").arg(n)};
    case 0xB260:
        if (b.axes == 8)
            return {QStringLiteral("QUEN-QX260(%1-0)").arg(n), QStringLiteral("QUEN-QX260(%1-1)").arg(n)};
        return {QStringLiteral("QUEN-QX260(%1-0)").arg(n)};
    default: return {QString()};
    }
}

void ResetHelicalInterpolationWorkData() {
    const int platform = DevicePlatform.load();
    const ByteView s = SectionOf(platform);
    if (s.size() == 0)
        return;
    // RTEX gets axes number 0 and -1 in the fourth first-set item; on RTEX, LoadWorkData reads
    // only the first three items.
    const bool rtex = platform == PlatformRtex;
    s.setI32(Device, 1);
    s.setI32(AxesNum, rtex ? 0 : 1);
    for (int i = 0; i < 4; ++i) {
        s.setI32(AxisItem1 + 4 * size_t(i), rtex && i == 3 ? -1 : i);
        s.setI32(AxisItem2 + 4 * size_t(i), i);
    }
    s.setI32(SpeedMaster, 0);
    s.setI32(SpeedMode, 2);
    s.setF64(Vel, 50000.0);
    s.setF64(Acc, 200000.0);
    s.setF64(Dec, 200000.0);
    // Both copies get the same defaults: 100000 for each of the three coordinates, U direction 1
    // (shown as the (-) item), one circle and 360 degrees.
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 3; ++i)
            s.setF64(Copy(c) + Coord + 8 * size_t(i), 100000.0);
        s.setI32(Copy(c) + UDirection, 1);
        s.setI32(Copy(c) + Circles, 1);
        s.setF64(Copy(c) + ArcAngle, 360.0);
    }
    s.setI32(Repeat, 0);
    s.setF64(Interval, 1.0);
    s.setI32(ButtonMode, 0);
}

namespace {

// The axis an item shows: " Axis " and its number.
int axisOfText(const QString& text) { return text.mid(6).trimmed().toInt(); }

// An empty selection gives axis 0, the same as " Axis 0".
int axisOf(const QComboBox* list) { return list->currentIndex() < 0 ? 0 : axisOfText(list->currentText()); }

// Signals are blocked so a programmatic change runs no handler; an index out of range clears the
// selection to -1.
void setIndex(QComboBox* c, int index) {
    c->blockSignals(true);
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    c->blockSignals(false);
}

// A stored position beyond the list's end leaves the list as it is.
void setKnownIndex(QComboBox* c, int index) {
    if (index >= 0 && index < c->count())
        setIndex(c, index);
}

} // namespace

// --- construction --------------------------------------------------------------

THelicalInterpolationForm::THelicalInterpolationForm(QWidget* owner) : TMotionPageBase(PageHelical, owner) {
    setObjectName(QStringLiteral("THelicalInterpolationForm"));
    // RunMove's RTEX path calls the start through this member.
    HelOnceStart = [](int map, const int* coords, int angle) { return CCxLib::xIxHelOnceStart(map, coords, angle); };
    buildControls();
}

// Closes the repeat worker, whose task calls RunMove on this page, as the page is destroyed.
THelicalInterpolationForm::~THelicalInterpolationForm() { Worker.Close(); }

std::unique_ptr<WorkPage> MakeHelicalInterpolationPage(QWidget* owner) {
    return MakeWorkPage<THelicalInterpolationForm>(owner);
}

void THelicalInterpolationForm::buildControls() {
    // The page fits its sheet beside the docked monitors; the designed tops
    // of the axis lists, the height and the arc angle are kept (see
    // UpdateDeviceList), the rest is laid out around them.
    setFixedSize(388, 614);
    Label1 = title(this, "Label1", "IxHelical");
    BuildMoveModeMenu(this, {354, 4}, false);
    lblSubTitle0 = subTitle(this, 0, "lblSubTitle0", "Select Axis", {6, 28, 376, 21});
    lblHel_SelDevice = label(this, "lblHel_SelDevice", "Device", {10, 52, 60, 22});
    cmbHel_SelDevice = combo(this, "cmbHel_SelDevice", {72, 52, 150, 22});
    cmbHel_SelDevice->addItems({"QUEN-QX220", "QUEN-QX240", "QUEN-QX220A", "QUEN-QX260"});
    cmbHel_SelDevice->setCurrentIndex(1);
    lblHel_SelAxesNum = label(this, "lblHel_SelAxesNum", "NumAxes", {232, 52, 70, 22});
    cmbHel_SelAxesNum = combo(this, "cmbHel_SelAxesNum", {304, 52, 76, 22});
    cmbHel_SelAxesNum->addItems({QString::fromUtf8("3축"), QString::fromUtf8("4축")});
    cmbHel_SelAxesNum->setCurrentIndex(1);
    cmbHel_SelAxesNum->setEnabled(false);
    // Two axes a row: X and Y, then Z and U.
    static const char* const axisCaptions[4] = {"X - Axis", "Y - Axis", "Z - Axis", "U - Axis"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray ln = "lblHel_SelAxis" + QByteArray::number(i);
        const QByteArray cn = "cmbHel_SelAxis" + QByteArray::number(i);
        // Even items (X, Z) go in the left column at 10 and odd ones (Y, U) at 196; the second
        // row's lists start at 114.
        const int left = i % 2 ? 196 : 10;
        const int top = i < 2 ? 87 : 114;
        lblHel_SelAxis[size_t(i)] = label(this, ln.constData(), axisCaptions[i], {left, top + 3, 60, 20});
        cmbHel_SelAxis[size_t(i)] = combo(this, cn.constData(), {left + 62, top, 110, 22});
    }
    connect(cmbHel_SelDevice, &QComboBox::activated, this, [this] { cmbHel_SelDeviceChange(); });
    connect(cmbHel_SelAxis[0], &QComboBox::activated, this, [this] { cmbHel_SelAxis0Change(true); });
    connect(cmbHel_SelAxis[1], &QComboBox::activated, this, [this] { cmbHel_SelAxis1Change(true); });
    connect(cmbHel_SelAxis[2], &QComboBox::activated, this, [this] { cmbHel_SelAxis2Change(true); });

    lblSubTitle1 = subTitle(this, 1, "lblSubTitle1", "Configuration", {6, 138, 376, 21});
    pgcIxArcSettings = BuildSettingsTabs(
        "pgcIxArcSettings", {6, 160, 376, 368}, false,
        {{&tabIxArc_WorkDistSet, "tabIxArc_WorkDistSet", "IxHelical Position Setting (Relative Position)"}});
    QWidget* t = tabIxArc_WorkDistSet;
    lblHel_SpeedMasterLabel = label(t, "lblHel_SpeedMasterLabel", "Apply Speed Target", {10, 5, 118, 22});
    cmbHelical_SpeedMaster = combo(t, "cmbHelical_SpeedMaster", {130, 5, 234, 22});
    cmbHelical_SpeedMaster->addItems({QString::fromUtf8(" 0: 원호와 직선이송의 벡터 속도"),
                                      QString::fromUtf8(" 1: 원호 이송 속도"), QString::fromUtf8(" 2: 직선 이송 속도")});
    cmbHelical_SpeedMaster->setCurrentIndex(1);
    lblHel_SpdModeLabel = label(t, "lblHel_SpdModeLabel", "Speed Mode", {10, 30, 118, 22});
    cmbHelical_SpdMode = combo(t, "cmbHelical_SpdMode", {130, 30, 234, 22});
    cmbHelical_SpdMode->addItems({QString::fromUtf8(" 0: 가감속 없음"), QString::fromUtf8(" 1: 사다리꼴"),
                                  QString::fromUtf8(" 2: S-곡선")});
    cmbHelical_SpdMode->setCurrentIndex(2);
    label(t, "lblIxArc_Vel", "Helical Working Speed", {10, 57, 140, 22});
    csedtHelical_Vel = spinEdit(t, "csedtHelical_Vel", {152, 57, 112, 22}, 0, 0, 3, 10000);
    label(t, "lblIxArc_VelUnit", "( Pulses/sec )", {268, 57, 96, 22});
    label(t, "lblIxArc_Acc", "Helical Acceleration", {10, 82, 140, 22});
    csedtHelical_Acc = spinEdit(t, "csedtHelical_Acc", {152, 82, 112, 22}, 0, 0, 3, 100000);
    label(t, "lblIxArc_AccUnit", "( Pulses/sec\u00b2 )", {268, 82, 96, 22});
    label(t, "lblIxArc_Dec", "Helical Deceleration", {10, 107, 140, 22});
    csedtHelical_Dec = spinEdit(t, "csedtHelical_Dec", {152, 107, 112, 22}, 0, 0, 3, 100000);
    label(t, "lblIxArc_DecUnit", "( Pulses/sec\u00b2 )", {268, 107, 96, 22});
    static const char* const coordCaptions[4] = {"Axis-X Center Distance", "Axis-Y Center Distance",
                                                 "Axis-Z Height Distance", "Axis-U Direction"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray ln = "lblHelical_CoordListLabel" + QByteArray::number(i);
        // The four captions are stacked 26 pixels apart from 137; the U caption is moved down to
        // 289 after the loop, beside its list.
        lblHelical_CoordListLabel[size_t(i)] = label(t, ln.constData(), coordCaptions[i], {10, 137 + 26 * i, 140, 22});
    }
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = "csedtHelical_CoordList" + QByteArray::number(i);
        csedtHelical_CoordList[size_t(i)] =
            spinEdit(t, n.constData(), {152, 137 + 26 * i, 112, 22}, 0, 0, i < 2 ? 3 : 0, 10000);
    }
    cmbHelical_CoordList3 = combo(t, "cmbHelical_CoordList3", {152, 289, 130, 22});
    cmbHelical_CoordList3->addItems({" (-) Direction", " (+) Direction"});
    cmbHelical_CoordList3->setCurrentIndex(1);
    lblHelical_CoordListLabel[3]->move(10, 289);
    lblHelical_ArcAngle = label(t, "lblHelical_ArcAngle", "Arc Angle", {10, 245, 140, 39});
    csedtHelical_ArcAngle = spinEdit(t, "csedtHelical_ArcAngle", {152, 262, 112, 22}, 0, 0, 0, 360);
    lblHelical_CirclesLabel = label(t, "lblHelical_CirclesLabel", "Circles", {10, 314, 140, 22});
    csedtHelical_Circles = spinEdit(t, "csedtHelical_Circles", {152, 314, 112, 22}, 1, 999999999, 0, 2);
    // The height and the arc angle stand under their captions' tops; their
    // captions keep those tops and end level with the edits.
    for (QLabel* l : {lblHelical_CoordListLabel[2], lblHelical_ArcAngle})
        l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

    chkHelical_AutoRestart = check(this, "chkHelical_AutoRestart", "Repeat transfer", {10, 530, 150, 20});
    lblHeicall_AutoRestartInterval =
        label(this, "lblHeicall_AutoRestartInterval", "Repeat Cycle (sec)", {170, 530, 116, 20});
    csedtHel_AutoRestartInterval = spinEdit(this, "csedtHel_AutoRestartInterval", {288, 529, 90, 22}, 0.1, 100, 1, 1);
    subTitleBar(this, 2, {6, 553, 376, 21}, true);
    lblSubTitle2 = label(this, "lblSubTitle2", "Move : ", {24, 553, 50, 21});
    lbl_MoveModeInfo = label(this, "lbl_MoveModeInfo", "Jog Button", {74, 553, 280, 21});
    barCaption(lblSubTitle2);
    barCaption(lbl_MoveModeInfo);
    BuildMoveButtons(this, 2, {10, 575}, {88, 575}, {230, 575}, {308, 575});
    BuildOpScrollBar("sbHelical_OpScrollBar");
    WorkBackground = LoadStrip("BMP_WORK_BG");
    layoutFor(false);

    for (TQUENSpinEdit* e : {csedtHelical_Vel, csedtHelical_Acc, csedtHelical_Dec, csedtHelical_CoordList[0],
                             csedtHelical_CoordList[1], csedtHelical_CoordList[2], csedtHelical_ArcAngle,
                             csedtHelical_Circles})
        WireSpinEdit(e);
    // The interval takes the key filter only.
    csedtHel_AutoRestartInterval->OnKeyPress = &TMotionPageBase::cesedtChkKeyValue;
    // What the user sets is stored at once (both copies where there are two),
    // so the reload at each tab activation shows it.
    auto store = [this](size_t at, TQUENSpinEdit* e, bool twice, bool asInt) {
        // Each OnChange reads the edit's value and writes it at 'at' through storeSetting, into
        // the first copy only or into both; asInt converts with TruncToInt32 before writing.
        e->OnChange = [this, at, e, twice, asInt](TQUENSpinEdit*) {
            const double v = e->GetValue();
            storeSetting([&](const ByteView& s) {
                for (int c = 0; c < (twice ? 2 : 1); ++c)
                    asInt ? s.setI32(at + Copy(c), TruncToInt32(v)) : s.setF64(at + Copy(c), v);
            });
        };
    };
    store(Vel, csedtHelical_Vel, false, false);
    store(Acc, csedtHelical_Acc, false, false);
    store(Dec, csedtHelical_Dec, false, false);
    for (int i = 0; i < 3; ++i)
        store(Coord + 8 * size_t(i), csedtHelical_CoordList[size_t(i)], true, false);
    store(ArcAngle, csedtHelical_ArcAngle, true, false);
    // The circle count is stored as an integer in both copies; the interval is stored once.
    store(Circles, csedtHelical_Circles, true, true);
    store(Interval, csedtHel_AutoRestartInterval, false, false);
    connect(cmbHelical_SpeedMaster, &QComboBox::activated, this,
            [this](int i) { storeSetting([i](const ByteView& s) { s.setI32(SpeedMaster, i); }); });
    connect(cmbHelical_SpdMode, &QComboBox::activated, this,
            [this](int i) { storeSetting([i](const ByteView& s) { s.setI32(SpeedMode, i); }); });
    connect(cmbHelical_CoordList3, &QComboBox::activated, this, [this](int i) {
        storeSetting([i](const ByteView& s) {
            // List item 1, (+) Direction, stores 0 and item 0 stores 1, in both copies;
            // LoadWorkData maps 0 back to item 1.
            s.setI32(UDirection, i == 1 ? 0 : 1);
            s.setI32(UDirection + Copy(1), i == 1 ? 0 : 1);
        });
    });
    connect(chkHelical_AutoRestart, &QCheckBox::clicked, this,
            [this](bool on) { storeSetting([on](const ByteView& s) { s.setI32(Repeat, on ? 1 : 0); }); });
    smnBtnMode0->setChecked(true);
}

// Every setting write goes through here. Nothing is written while LoadWorkData fills the controls
// or when the platform has no section, and each write that happens marks the work data modified.
void THelicalInterpolationForm::storeSetting(const std::function<void(const ByteView&)>& write) {
    if (loading_)
        return;
    const ByteView s = SectionOf(DevicePlatform.load());
    if (s.size() == 0)
        return;
    write(s);
    WorkDataModified = 1;
}

void THelicalInterpolationForm::MoveModeChanged() {
    // ButtonMode 1 is shown as default-button moves; any other value is shown as jog.
    lbl_MoveModeInfo->setText(ButtonMode == 1 ? QStringLiteral("Default Button") : QStringLiteral("Jog Button"));
}

void THelicalInterpolationForm::FormShow() {
    UpdateDeviceList();
    pgcIxArcSettings->setCurrentIndex(0);
    // The worker is started once and only when the library is loaded. Its task reruns the latest
    // snapshot in the direction kept in MoveIndex (1 forward, otherwise -1) and passes any refusal
    // to MoveRefused. Its interval function returns intervalMs_, which TakeSnapshot sets.
    if (LibraryLoaded.load() && !Worker.Started())
        Worker.Start({[this] {
                          const MoveSnapshot s = snapshot_.Get();
                          MoveRefused(RunMove(s, Worker.MoveIndex.load() ? 1 : -1, true), true);
                      },
                      [this] { return intervalMs_.load(); }});
    RefillCombo(cmbHel_SelAxesNum, {"3 Axis", "4 Axis"});
    RefillCombo(cmbHelical_SpeedMaster,
                {"0: Vector Speed among 3Axes", "1: Circular Interporlation Speed", "2: Linear Move Speed"});
    RefillCombo(cmbHelical_SpdMode, {"0: Constant", "1: Trapezoidal", "2: S-Curve"});
}

void THelicalInterpolationForm::InitPlatformAxes(int axisCount, bool withAxes) {
    (void)axisCount, (void)withAxes;
    UpdateDeviceList();
}

void THelicalInterpolationForm::SetLanguage(int languageCode) {
    (void)languageCode;
    LoadWorkData();
}

void THelicalInterpolationForm::LoadWorkData() {
    const int platform = DevicePlatform.load();
    const ByteView s = SectionOf(platform);
    if (s.size() == 0)
        return;
    // While this is set, storeSetting drops any write the change handlers would make as values are
    // set.
    loading_ = true;
    const bool rtex = platform == PlatformRtex;
    setKnownIndex(cmbHel_SelDevice, s.i32(Device));
    setIndex(cmbHel_SelAxesNum, s.i32(AxesNum));
    // RTEX fills only X, Y and Z.
    for (int i = 0; i < (rtex ? 3 : 4); ++i)
        setKnownIndex(cmbHel_SelAxis[size_t(i)], s.i32(AxisItem1 + 4 * size_t(i)));
    setIndex(cmbHelical_SpeedMaster, s.i32(SpeedMaster));
    setIndex(cmbHelical_SpdMode, s.i32(SpeedMode));
    csedtHelical_Vel->SetValue(s.f64(Vel));
    csedtHelical_Acc->SetValue(s.f64(Acc));
    csedtHelical_Dec->SetValue(s.f64(Dec));
    // Both copies are applied in turn, so the controls end up showing the second copy's values.
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 3; ++i)
            csedtHelical_CoordList[size_t(i)]->SetValue(s.f64(Copy(c) + Coord + 8 * size_t(i)));
        setIndex(cmbHelical_CoordList3, s.i32(Copy(c) + UDirection) == 0 ? 1 : 0);
        csedtHelical_Circles->SetValue(s.i32(Copy(c) + Circles));
        csedtHelical_ArcAngle->SetValue(s.f64(Copy(c) + ArcAngle));
    }
    chkHelical_AutoRestart->setChecked(s.i32(Repeat) != 0);
    csedtHel_AutoRestartInterval->SetValue(s.f64(Interval));
    (s.i32(ButtonMode) == 0 ? smnBtnMode0 : smnBtnMode1)->setChecked(true);
    // The second axis set, written by cmbHel_SelAxis2Change, is applied last, so it overrides the
    // first wherever its positions exist in the lists.
    for (int i = 0; i < (rtex ? 3 : 4); ++i)
        setKnownIndex(cmbHel_SelAxis[size_t(i)], s.i32(AxisItem2 + 4 * size_t(i)));
    loading_ = false;
}

// --- device and axis lists ----------------------------------------------------------

void THelicalInterpolationForm::fillAxisList(QComboBox* list, const std::vector<int>& axes) {
    // Items read " Axis n", the form axisOfText parses; signals stay blocked while the list is
    // rebuilt.
    list->blockSignals(true);
    list->clear();
    for (int a : axes)
        list->addItem(QStringLiteral(" Axis ") + QString::number(a));
    list->blockSignals(false);
}

// On RTEX this hides the device, axes-number, U axis, circles and U direction controls, lifts the
// axis lists by 18 pixels (87 to 69, 114 to 96) and puts the height and arc angle edits side by
// side under their captions.
void THelicalInterpolationForm::layoutFor(bool rtex) {
    for (QWidget* w : std::initializer_list<QWidget*>{lblHel_SelAxesNum, cmbHel_SelAxesNum, lblHel_SelDevice,
                                                      cmbHel_SelDevice, lblHel_SelAxis[3], cmbHel_SelAxis[3],
                                                      lblHelical_CirclesLabel, csedtHelical_Circles,
                                                      lblHelical_CoordListLabel[3], cmbHelical_CoordList3})
        w->setVisible(!rtex);
    // The designed tops: X and Y (then Z and U below them); the height and
    // the arc angle, which RTEX shows side by side under their captions.
    for (int i = 0; i < 4; ++i) {
        const int listTop = i < 2 ? (rtex ? 69 : 87) : (rtex ? 96 : 114);
        // X and Y captions get fixed tops (90, or 75 on RTEX); Z and U captions sit 3 pixels below
        // their lists.
        lblHel_SelAxis[size_t(i)]->move(lblHel_SelAxis[size_t(i)]->x(), i < 2 ? (rtex ? 75 : 90) : listTop + 3);
        cmbHel_SelAxis[size_t(i)]->move(cmbHel_SelAxis[size_t(i)]->x(), listTop);
    }
    QLabel* height = lblHelical_CoordListLabel[2];
    if (rtex) {
        height->setGeometry(10, 226, 170, 15);
        lblHelical_ArcAngle->setGeometry(190, 226, 170, 15);
        csedtHelical_CoordList[2]->move(10, 241);
        csedtHelical_ArcAngle->move(190, 241);
    } else {
        height->setGeometry(10, 206, 140, 36);
        lblHelical_ArcAngle->setGeometry(10, 245, 140, 39);
        csedtHelical_CoordList[2]->move(152, 220);
        csedtHelical_ArcAngle->move(152, 262);
    }
}

void THelicalInterpolationForm::UpdateDeviceList() {
    const int platform = DevicePlatform.load();
    const bool rtex = platform == PlatformRtex;
    cmbHel_SelDevice->blockSignals(true);
    cmbHel_SelDevice->clear();
    layoutFor(rtex);
    Boards.clear();
    BoardEntryTable.clear();
    // With no axes the device list stays empty and no axis list is refilled.
    if (AxisCount.load() < 1) {
        cmbHel_SelDevice->blockSignals(false);
        return;
    }
    if (rtex) {
        cmbHel_SelDevice->addItem(QStringLiteral("QUEN-QX610(1)"));
        BoardEntryTable.push_back(0);
        // RTEX has a single entry, pointing at board 0.
        Boards.push_back({0, 1, 3, 0});
    } else {
        uint8_t map[HelicalDeviceMapSize] = {};
        // On any other platform the map stays all zero, so ReadHelicalDeviceMap reads a count of 0
        // and the list stays empty.
        if (platform == PlatformPci)
            CPmxLib::mmAdvGetMotDevMap(reinterpret_cast<PmxDeviceList*>(map));
        Boards = ReadHelicalDeviceMap(map);
        for (size_t b = 0; b < Boards.size(); ++b)
            for (const QString& entry : HelicalBoardEntries(Boards[b])) {
                cmbHel_SelDevice->addItem(entry);
                // BoardEntryTable maps each list row to its board, so a board with two halves has
                // two rows pointing at the same index.
                BoardEntryTable.push_back(int(b));
            }
    }
    cmbHel_SelDevice->setCurrentIndex(cmbHel_SelDevice->count() > 0 ? 0 : -1);
    cmbHel_SelDevice->blockSignals(false);
    // Called directly, because signals were blocked and a programmatic index change does not emit
    // activated.
    cmbHel_SelDeviceChange();
}

void THelicalInterpolationForm::cmbHel_SelDeviceChange() {
    DeviceIndex = cmbHel_SelDevice->currentIndex();
    HalfFlag = 0;
    // Without an entry no board is read and the lists keep their items.
    if (DeviceIndex < 0 || size_t(DeviceIndex) >= BoardEntryTable.size())
        return;
    const int platform = DevicePlatform.load();
    const bool rtex = platform == PlatformRtex;
    const HelicalBoard& board = Boards[size_t(BoardEntryTable[size_t(DeviceIndex)])];
    const QString text = cmbHel_SelDevice->currentText();
    const bool halves = board.deviceId == 0xB240 || board.deviceId == 0xB260;
    int first = rtex ? 0 : board.firstAxis;
    // For a board split into halves, an entry whose second-last character is not '0' (the -1 half)
    // starts four axes further on and sets HalfFlag. For example, firstAxis 8 with a -1 entry
    // gives axes 12 to 15.
    if (!rtex && halves && text.size() >= 2 && text.at(text.size() - 2) != QLatin1Char('0')) {
        first += 4;
        HalfFlag = 1;
    }
    std::vector<int> axes;
    for (int j = 0; j < (rtex ? 3 : 4); ++j)
        axes.push_back(first + j);
    // Every list gets the same 3 or 4 axes and selects its own position, so X, Y, Z and U start on
    // consecutive axes.
    for (int i = 0; i < (rtex ? 3 : 4); ++i) {
        fillAxisList(cmbHel_SelAxis[size_t(i)], axes);
        setIndex(cmbHel_SelAxis[size_t(i)], i);
    }
    FirstAxis = first;
}

// Returns the axes of the PCI board that holds 'axis', read from the live board map. An 0xB240 is
// limited to the half holding the axis, and fromSecond drops the board's first axis. For example,
// with firstAxis 8, 8 axes and id 0xB240, axis 9 gives 8 to 11, or 9 to 11 with fromSecond, while
// axis 13 gives 12 to 15 either way. An axis on no board gives an empty range.
std::vector<int> THelicalInterpolationForm::pciRange(int axis, int fromSecond) {
    uint8_t map[HelicalDeviceMapSize] = {};
    CPmxLib::mmAdvGetMotDevMap(reinterpret_cast<PmxDeviceList*>(map));
    for (const HelicalBoard& b : ReadHelicalDeviceMap(map)) {
        if (axis < b.firstAxis || axis >= b.firstAxis + b.axes)
            continue;
        int lo = b.firstAxis, hi = b.firstAxis + b.axes - 1;
        if (b.deviceId == 0xB240) {
            if (axis < b.firstAxis + 4)
                hi = std::min(hi, b.firstAxis + 3);
            else
                lo = b.firstAxis + 4;
        }
        if (fromSecond && lo == b.firstAxis)
            lo += 1;
        std::vector<int> range;
        for (int a = lo; a <= hi; ++a)
            range.push_back(a);
        return range;
    }
    return {};
}

// Global axes of the NWIO module holding 'axis', reading at most 64 channels.
std::vector<int> THelicalInterpolationForm::nwioModule(int axis) {
    int address = 0, node = 0, channel = 0, module = 0, inModule = 0;
    CNwLib::eGnLocalAxis_Get(axis, &address, &node, &channel, &module, &inModule);
    int count = 0;
    CNwLib::eGnChannelCount_Motion(node, module, &count);
    std::vector<int> axes;
    for (int k = 0; k < std::min(count, 64); ++k) {
        int global = 0;
        if (CNwLib::eGnGlobalAxis_Get(node, module, k, &global) == 0 || global >= 0)
            axes.push_back(global);
    }
    return axes;
}

// Moves list 'which' forward, wrapping, until its axis differs from the axis of every list before
// it, and gives up after one full round; an empty selection is left alone.
void THelicalInterpolationForm::keepApart(int which) {
    QComboBox* list = cmbHel_SelAxis[size_t(which)];
    const int n = list->count();
    auto clashes = [this, which, list] {
        const int a = axisOf(list);
        for (int i = 0; i < which; ++i)
            if (axisOf(cmbHel_SelAxis[size_t(i)]) == a)
                return true;
        return false;
    };
    // Steps forward, wrapping, at most once round the list.
    for (int step = 0; step < n && list->currentIndex() >= 0 && clashes(); ++step)
        setIndex(list, (list->currentIndex() + 1) % n);
}

void THelicalInterpolationForm::cmbHel_SelAxis0Change(bool sender) {
    // At least 3 axes are needed. On PCI, a Y already on X's board is kept and Y's handler runs as
    // a user change; otherwise Y is refilled from X's board, module or all axes, its first item is
    // selected, and the chain goes on without a further modified mark.
    if (AxisCount.load() < 3)
        return;
    if (sender)
        WorkDataModified = 1;
    const int platform = DevicePlatform.load();
    const int x = axisOf(cmbHel_SelAxis[0]);
    QComboBox* y = cmbHel_SelAxis[1];
    if (platform == PlatformPci) {
        const std::vector<int> range = pciRange(x, 0);
        if (y->count() > 0 && std::find(range.begin(), range.end(), axisOf(y)) != range.end()) {
            cmbHel_SelAxis1Change(true);
            return;
        }
        // An empty range, meaning X is on no board, leaves Y's items as they were.
        if (!range.empty())
            fillAxisList(y, range);
    } else if (platform == PlatformNwio) {
        fillAxisList(y, nwioModule(x));
    } else if (platform == PlatformRtex) {
        std::vector<int> all;
        // RTEX lists every axis below both AxisCount and MaxAxes.
        for (int a = 0; a < AxisCount.load() && a < MaxAxes; ++a)
            all.push_back(a);
        fillAxisList(y, all);
    }
    setIndex(y, 0);
    cmbHel_SelAxis1Change(false);
}

void THelicalInterpolationForm::cmbHel_SelAxis1Change(bool sender) {
    if (AxisCount.load() < 3)
        return;
    if (sender)
        WorkDataModified = 1;
    // keepApart runs first, so Z's range follows a Y that differs from X.
    keepApart(1);
    const int platform = DevicePlatform.load();
    const int y = axisOf(cmbHel_SelAxis[1]);
    QComboBox* z = cmbHel_SelAxis[2];
    if (platform == PlatformPci) {
        // With fromSecond set, Z's range leaves out the board's first axis.
        const std::vector<int> range = pciRange(y, 1);
        if (z->count() > 0 && std::find(range.begin(), range.end(), axisOf(z)) != range.end()) {
            cmbHel_SelAxis2Change(true);
            return;
        }
        if (!range.empty())
            fillAxisList(z, range);
    } else if (platform == PlatformNwio) {
        fillAxisList(z, nwioModule(y));
    } else if (platform == PlatformRtex) {
        std::vector<int> all;
        for (int a = 0; a < AxisCount.load() && a < MaxAxes; ++a)
            all.push_back(a);
        fillAxisList(z, all);
    }
    setIndex(z, 0);
    cmbHel_SelAxis2Change(false);
}

void THelicalInterpolationForm::cmbHel_SelAxis2Change(bool sender) {
    if (AxisCount.load() < 3)
        return;
    if (sender)
        WorkDataModified = 1;
    keepApart(2);
    const ByteView s = SectionOf(DevicePlatform.load());
    // Saves the X, Y and Z list positions as the second axis set, which LoadWorkData applies last;
    // this write is made directly rather than through storeSetting.
    for (int i = 0; i < 3; ++i)
        s.setI32(AxisItem2 + 4 * size_t(i), cmbHel_SelAxis[size_t(i)]->currentIndex());
}

// Axis number of item 'item' in the Y list; a negative item reads item 0, and with no axes the
// result is 0.
int THelicalInterpolationForm::AxisOfYItem(int item) const {
    if (AxisCount.load() <= 0)
        return 0;
    return axisOfText(cmbHel_SelAxis[1]->itemText(std::max(0, item)));
}

int THelicalInterpolationForm::AxisOfZItem(int item) const {
    if (AxisCount.load() <= 0)
        return 0;
    return axisOfText(cmbHel_SelAxis[2]->itemText(std::max(0, item)));
}

// --- moves -----------------------------------------------------------------------------

std::array<int, 4> THelicalInterpolationForm::listedAxes() const {
    std::array<int, 4> axes{};
    // RTEX reads only X, Y and Z, and U stays 0.
    const int n = DevicePlatform.load() == PlatformRtex ? 3 : 4;
    for (int i = 0; i < n; ++i)
        axes[size_t(i)] = axisOf(cmbHel_SelAxis[size_t(i)]);
    return axes;
}

THelicalInterpolationForm::MoveSnapshot THelicalInterpolationForm::TakeSnapshot() {
    MoveSnapshot s;
    s.platform = DevicePlatform.load();
    // The circle count applies only on PCI; other platforms always run one circle.
    s.circles = s.platform == PlatformPci ? TruncToInt32(csedtHelical_Circles->GetValue()) : 1;
    s.axes = listedAxes();
    s.speedMaster = cmbHelical_SpeedMaster->currentIndex();
    s.speedMode = cmbHelical_SpdMode->currentIndex();
    s.vel = csedtHelical_Vel->GetValue();
    s.acc = csedtHelical_Acc->GetValue();
    s.dec = csedtHelical_Dec->GetValue();
    s.cx = csedtHelical_CoordList[0]->GetValue();
    s.cy = csedtHelical_CoordList[1]->GetValue();
    s.z = csedtHelical_CoordList[2]->GetValue();
    s.angle = csedtHelical_ArcAngle->GetValue();
    s.uDirection = cmbHelical_CoordList3->currentIndex();
    s.firstAxis = FirstAxis;
    s.repeat = chkHelical_AutoRestart->isChecked();
    // Converts seconds to milliseconds for the worker; for example, 1.5 gives 1500.
    intervalMs_.store(TruncToInt32(csedtHel_AutoRestartInterval->GetValue() * 1000.0));
    return s;
}

// On NWIO and RTEX this first frees interpolation maps held by other pages. Then, on RTEX only, it
// maps X, Y and Z as map 2 once all three are ready.
void THelicalInterpolationForm::mapHelicalAxes() {
    const int platform = DevicePlatform.load();
    if (platform == PlatformNwio || platform == PlatformRtex) {
        // A foreign map is released only when it does not run and its page
        // marks no move.
        static const int columns[4] = {MoveLinear, MoveCircular, MoveHelical, MoveSpline};
        int rows = 0;
        MoveFlagRow* table = MoveFlagsTable(platform, &rows);
        auto release = [&](int map) {
            // Map 2 is this page's own map and is always released.
            if (map != 2) {
                bool marked = false;
                for (int row = 0; table && row < rows && !marked; ++row)
                    marked = table[row][columns[map]].load() != 0;
                if (marked)
                    return;
                int done = 0;
                const int r = platform == PlatformRtex ? CCxLib::xIxIsDone(map, &done)
                                                       : CKrxLibBase::cmIxIsDone(map, &done);
                // A map whose done query succeeds and reports anything but 1 is still running and
                // is kept; a failed query lets the map be released.
                if (r == 0 && done != 1)
                    return;
            }
            platform == PlatformRtex ? (void)CCxLib::xIxUnMapAxes(map) : (void)CNwLib::emIxUnMap(map);
        };
        // NWIO releases only map 1; RTEX goes through maps 1, 0, 2 and 3 in that order.
        if (platform == PlatformNwio)
            release(1);
        else
            for (int map : {1, 0, 2, 3})
                release(map);
    }
    const std::array<int, 4> a = listedAxes();
    uint32_t lo = 0;
    for (int i = 0; i < 3; ++i) {
        const int axis = a[size_t(i)];
        // If any of X, Y or Z is out of range or not ready, the method returns here with nothing
        // mapped.
        if (axis < 0 || axis >= MaxAxes || AxisStatusSnapshot.Ready[axis].load(std::memory_order_relaxed) == 0)
            return;
        // Only axes below 32 fit the mask; for example, axes 0, 1 and 2 give 0b111 = 7.
        if (axis < 32)
            lo |= 1u << axis;
    }
    if (platform == PlatformRtex)
        CCxLib::xIxMapAxes(2, int(lo), 2);
}

// Writes the page's speed settings: into map 2's pattern on RTEX, otherwise as the helical speed
// of index 0.
void THelicalInterpolationForm::writeSpeed() {
    const int master = cmbHelical_SpeedMaster->currentIndex(), mode = cmbHelical_SpdMode->currentIndex();
    const double vel = csedtHelical_Vel->GetValue(), acc = csedtHelical_Acc->GetValue(),
                 dec = csedtHelical_Dec->GetValue();
    if (DevicePlatform.load() == PlatformRtex)
        CCxLib::xIxSetSpeedPattern(2, master, mode, 0.0, 0.0, vel, acc, dec);
    else
        CPmxLib::mmIxxHelOnceSetSpeed(0, master, mode, vel, acc, dec);
}

void THelicalInterpolationForm::lock(bool locked) {
    if (locked) {
        const std::array<int, 4> a = listedAxes();
        // Keeps the locked X, Y and Z, so lock(false) releases the same axes even if the lists
        // change in between.
        lockedAxes_.assign(a.begin(), a.begin() + 3);
        SetMoveLock(true, lockedAxes_);
    } else {
        SetMoveLock(false, lockedAxes_);
        lockedAxes_.clear();
    }
}

void THelicalInterpolationForm::StartMove(int moveIndex) {
    // Move index 0 runs backward (-1) and any other index forward (1); the direction is recorded
    // even when fewer than 2 axes skip the move.
    MoveDirection = moveIndex != 0 ? 1 : -1;
    if (AxisCount.load() < 2)
        return;
    mapHelicalAxes();
    writeSpeed();
    const bool repeat = chkHelical_AutoRestart->isChecked();
    Worker.SingleShot.store(repeat ? 0 : 1);
    // Axes are locked only for a default-button move with the controls enabled and axes present.
    if (ControlsEnabled.load() && AxesPresent.load() && ButtonMode == 1)
        lock(true);
    MoveSnapshot s = TakeSnapshot();
    // snapshot_ holds the values the worker's task reruns.
    snapshot_.Set(s);
    if (!repeat) {
        // A single run unlocks after it whatever its result; only a repeat
        // that the library refuses is ended (the worker's MoveRefused).
        RunMove(s, MoveDirection, false);
        lock(false);
        return;
    }
    Worker.MoveIndex.store(moveIndex != 0 ? 1 : 0);
    Worker.RequestRepeat();
}

TMotionPageBase::Refusal THelicalInterpolationForm::RunMove(const MoveSnapshot& s, int d, bool onWorker) {
    const std::optional<GuiWaitScope> wait = GuiMoveWait(onWorker);
    Worker.MoveRunning.store(1);
    // stopAxes later stops the axes of the last run.
    HelAxisList = s.axes;
    HelAxisListSet = true;
    int result = 0;
    if (s.platform == PlatformRtex) {
        // RTEX takes integer coordinates, and the direction reverses only the height and the arc
        // angle; for example, height 100000 and angle 360 with d = -1 become -100000 and -360.
        const int list[3] = {TruncToInt32(s.cx), TruncToInt32(s.cy), TruncToInt32(s.z * d)};
        result = HelOnceStart(2, list, TruncToInt32(s.angle * d));
    } else {
        // On the other platforms all three distances are scaled by d, the fourth value is the U
        // direction index, and the angle passed is always 360.
        const double list[4] = {s.cx * d, s.cy * d, s.z * d, double(s.uDirection)};
        if (s.circles < 2) {
            CPmxLib::mmIxxHelOnceSetSpeed(0, s.speedMaster, s.speedMode, s.vel, s.acc, s.dec);
            result = CPmxLib::mmIxxHelOnce(0, 4, HelAxisList.data(), list, 360.0, &HelScratch, 0);
        } else {
            // Mask of the four axes from firstAxis across two 32-bit words; for example, firstAxis
            // 30 sets bits 30 and 31 in lo and bits 0 and 1 in hi.
            uint32_t lo = 0, hi = 0;
            for (int a = s.firstAxis; a < s.firstAxis + 4; ++a) {
                if (a >= 0 && a < 32)
                    lo |= 1u << a;
                else if (a >= 32 && a < 64)
                    hi |= 1u << (a - 32);
            }
            CPmxLib::mmLmMapAxes(0, int(lo), int(hi));
            CPmxLib::mmLmBeginList(0);
            // The first circle the list refuses (a full list) ends the
            // recording and is the move's result: up to 999999999 circles
            // would otherwise keep the page calling for hours.
            for (int k = 0; k < s.circles && result == 0; ++k) {
                // Acceleration is given only for the first circle, and deceleration only for the
                // last of two or more; for example, 3 circles get (acc, 0), (0, 0), (0, dec).
                const double acc = k == 0 ? s.acc : 0.0;
                const double dec = k == s.circles - 1 && k > 0 ? s.dec : 0.0;
                CPmxLib::mmIxxHelOnceSetSpeed(0, s.speedMaster, s.speedMode, s.vel, acc, dec);
                result = CPmxLib::mmIxxHelOnce(0, 4, HelAxisList.data(), list, 360.0, &HelScratch, 0);
            }
            CPmxLib::mmLmEndList(0);
            if (result == 0)
                result = CPmxLib::mmLmStartMotion(0);
            if (result == 0)
                CPmxLib::mmLmWaitDone(0, 0);
        }
    }
    const Refusal refused{result};
    // Only a repeat run that was not refused waits: it settles first and then polls until the run
    // is done, before the worker's next run.
    if (s.repeat && !refused) {
        Worker.Settle(50);
        if (s.platform == PlatformRtex) {
            Worker.PollUntilDone([](int* done) { return CCxLib::xIxIsDone(2, done); });
        } else if (s.platform == PlatformPci) {
            // The helix runs on its four axes, not on a map.
            const std::array<int, 4> axes = s.axes;
            // PCI counts the move as done only when all four axes report 1; any failing query ends
            // the poll with its code.
            Worker.PollUntilDone([axes](int* done) {
                *done = 1;
                for (int a : axes) {
                    int one = 0;
                    const int r = CKrxLibBase::cmSxIsDone(a, &one);
                    if (r != 0)
                        return r;
                    if (one != 1)
                        *done = 0;
                }
                return 0;
            });
        } else {
            Worker.PollUntilDone([](int* done) { return CKrxLibBase::cmIxIsDone(2, done); });
        }
    }
    Worker.MoveRunning.store(0);
    return refused;
}

// Kind 1 is an emergency stop and 0 a decelerating one; if no run has set the axis list yet, the
// listed axes are used.
void THelicalInterpolationForm::stopAxes(int kind) {
    if (DevicePlatform.load() == PlatformRtex) {
        kind ? CCxLib::xIxStopEmg(2) : CCxLib::xIxStop(2, 0, 0);
        return;
    }
    if (!HelAxisListSet) {
        HelAxisList = listedAxes();
        HelAxisListSet = true;
    }
    kind ? CPmxLib::mmMxStopEmg(4, HelAxisList.data()) : CPmxLib::mmMxStop(4, HelAxisList.data(), 0, 0);
}

void THelicalInterpolationForm::StopMove(int stopKind) {
    // The repeat request is cleared and the worker stopped before the axes stop, so the worker is
    // not asked for another run.
    Worker.RepeatRequested.store(0);
    Worker.Stop();
    Worker.SingleShot.store(1);
    stopAxes(stopKind ? 1 : 0);
    Worker.MoveRunning.store(0);
    // While a GUI wait is in progress the unlock is left out here; a single run started by
    // StartMove unlocks itself after RunMove returns.
    if (!lockedAxes_.empty() && GuiWaitDepth() == 0)
        lock(false);
}

void THelicalInterpolationForm::Stop(StopKind kind) {
    // Decelerating and emergency stops go through StopMove; AsOnClose ends the repeat and stops
    // the axes by emergency, but keeps any lock.
    if (kind != StopKind::AsOnClose) {
        StopMove(kind == StopKind::Emergency ? 1 : 0);
        return;
    }
    // The close's stop, with the page kept: the repeat ends and the axes stop.
    Worker.RepeatRequested.store(0);
    Worker.SingleShot.store(1);
    Worker.Stop();
    closeStop();
}

void THelicalInterpolationForm::closeStop() {
    // PCI helices run on their four axes; RTEX maps them as map 2.
    const int platform = DevicePlatform.load();
    // Non-PCI, non-RTEX platforms stop map 2 by emergency.
    if (platform == PlatformPci || platform == PlatformRtex)
        stopAxes(1);
    else
        CKrxLibBase::cmIxStopEmg(2);
}

void THelicalInterpolationForm::FormClose() {
    // The worker is marked as closing before the axes stop; after that it is closed and any lock
    // is released.
    Worker.MarkClosing();
    closeStop();
    Worker.Close();
    if (!lockedAxes_.empty())
        lock(false);
}
