/*
 * Runs the home-return page. Each axis has a fixed-size record of home settings in the current
 * platform's work data, and the page as a whole has common fields for the selector masks, the
 * current axis and the two move modes. Setting controls write straight into the current axis's
 * record, or into every present axis's record, and most settings are also pushed to the board at
 * once through the library of the active platform. A start writes configuration and speed
 * patterns, starts the home search on each selected axis, and launches a thread that polls busy
 * status until every axis is done. When it finishes, that thread queues re-enabling to the GUI
 * thread. Stop, close and the destructor end that thread through HomeRunEnded, pause_ and a join.
 */
#include "ReturnToHomeForm.h"

#include "AppForms.h"
#include "AxesSelForm.h"
#include "AxisStatusSnapshot.h"
#include "GuiPost.h"
#include "MoveFlags.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PlatformSelectForm.h"
#include "PlatformCalls.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "WorkDataFields.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace homedata {

// Writes through the returned view land in the given platform's work data. ResetHomeReturnWorkData
// relies on this, since it never copies a record back.
ByteView Record(int platform, int axis) {
    return pagesections::AxisSection(platform, axis, RecordOffset, RecordSize);
}

// The page-wide fields: selected and current axis masks, current axis, parameter mode and button
// mode.
ByteView CommonsOf(int platform) { return pagesections::CommonSection(platform, Commons, CommonsSize); }

} // namespace homedata

// Resets every axis record in the table, not only the axes present, and then makes axis 0 the only
// selected and current axis. ParamMode 2 and ButtonMode 0 are the values the rest of the page
// reads as individual settings and jog button.
void ResetHomeReturnWorkData() {
    using namespace homedata;
    const int platform = DevicePlatform.load();
    for (int axis = 0; axis < workdata::AxisRecordCount; ++axis) {
        const ByteView r = Record(platform, axis);
        // Zero is the first item of each of these combos: mode 0, clear mode 0, (-) direction,
        // normal open logic, and EZ index 0, which shows as Count 1.
        for (size_t f : {Mode, PosClrMode, Direction, OrgLogic, EzLogic, EzCount})
            r.setI32(f, 0);
        r.setF64(EscDist, 10.0);
        r.setF64(Offset, 0.0);
        // Speed mode 2 is the S-Curve item, and ErcOnTime 6 is the "104 msec" item of the
        // pulse-width combo.
        r.setI32(SpeedMode, 2);
        r.setF64(Vel, 5000.0);
        r.setF64(Acc, 100000.0);
        r.setF64(Dec, 100000.0);
        r.setF64(RevVel, 1000.0);
        r.setI32(SpdSync, 1);
        r.setI32(ErcLogic, 0);
        r.setI32(ErcOnTime, 6);
        r.setI32(ErcOut, 0);
    }
    const ByteView c = CommonsOf(platform);
    // Only the low words are written, so SelectedHi and CurrentHi keep whatever they held; bit 0
    // of the low word is axis 0.
    c.setU32(SelectedLo, 1);
    c.setU32(CurrentLo, 1);
    c.setI32(homedata::CurrentAxis, 0);
    c.setI32(homedata::ParamMode, 2);
    c.setI32(homedata::ButtonMode, 0);
}

using namespace pagecontrols;

namespace {

using namespace homedata;

// The tag is what the settings handlers switch on to choose the record field, so it must match
// their case labels.
QComboBox* combo(QWidget* parent, const char* name, int tag, QRect r, const QStringList& items) {
    return tagged(pagecontrols::combo(parent, name, r, items), tag);
}

// Tagged the same way, for the spin edits whose OnChange runs the settings handlers.
TQUENSpinEdit* spin(QWidget* parent, const char* name, int tag, QRect r, double value) {
    return tagged(spinEdit(parent, name, r, -1, -1, 3, value), tag);
}

QCheckBox* check(QWidget* parent, const char* name, const char* text, int tag, QRect r) {
    return tagged(pagecontrols::check(parent, name, text, r), tag);
}

// The integer escape distance of the board libraries: truncated toward
// zero, saturating at the int32 range.
int32_t escInt(double v) {
    // The range tests run on the double, so an out-of-range value never reaches the cast.
    // Examples: 10.9 gives 10, -2.5 gives -2, 3e9 gives INT32_MAX, NaN gives 0.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

const QStringList& logicItems() {
    // One shared list for the ORG, EZ and ERC logic combos; each combo copies its items from it.
    static const QStringList items = {QStringLiteral(" 0: Normal Open (A)"), QStringLiteral(" 1: Normal Close (B)")};
    return items;
}

QStringList homeModeItems() {
    // Item index equals the mode number, so the combo index is stored as the mode.
    return {QStringLiteral(" 0 : ORG ON > Stop"),
            QStringLiteral(" 1 : ORG ON > Stop > Back (Vr) > ORG OFF > Foward(Vr) > ORG ON > Stop"),
            QStringLiteral(" 2 : ORG ON > Slow down (Vini) > Stop on EZ Count"),
            QStringLiteral(" 3 : ORG ON > Stop on EZ Count"),
            QStringLiteral(" 4 : ORG ON > Stop > Back (Vr) > Stop on EZ Count"),
            QStringLiteral(" 5 : ORG ON > Stop > Back (Vwork) > Stop on EZ Count"),
            QStringLiteral(" 6 : EL ON > Stop > Back (Vr) > EL OFF > Stop"),
            QStringLiteral(" 7 : EL ON > Stop > Back (Vr) > Stop on EZ count"),
            QStringLiteral(" 8 : EL ON > Stop > Back (Vwork) > Stop on EZ count"),
            QStringLiteral(" 9 : MODE0 > Operate till dev. counter 0"),
            QStringLiteral("10 : MODE3 > Operate till dev. counter 0"),
            QStringLiteral("11 : MODE5 > Operate till dev. counter 0"),
            QStringLiteral("12 : MODE8 > Operate till dev. counter 0")};
}

QStringList ezCountItems() {
    QStringList items;
    // Index n shows "Count n+1", so a stored 0 appears as Count 1 and 15 as Count 16.
    for (int n = 0; n < 16; ++n)
        items << QStringLiteral(" %1: Count %2").arg(n).arg(n + 1);
    return items;
}

// A combo shows a stored index only when it names one of its items.
void showIndex(QComboBox* c, int index) { c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1); }

// A combo's index is stored only while it shows an item.
void storeIndex(ByteView r, size_t field, const QComboBox* c) {
    // A blank combo (index -1) leaves the stored field as it was.
    if (c->currentIndex() >= 0)
        r.setI32(field, c->currentIndex());
}

// The page's busy value: 1 while the axis's home search runs, 0 once it has ended. The
// device libraries hand on the board's home reply, which says "done" (0 while searching,
// nonzero after), so the page turns it round.
int busyQuery(int platform, int axis, int* busy) {
    // Example: on the two device platforms a reply of 0 gives busy 1 and any other reply gives
    // busy 0. The default library writes busy itself and its result is returned unchanged. The
    // return value is always the library's result code, and non-zero means the query failed.
    int reply = 0;
    int rc = 0;
    switch (platform) {
    case PlatformRtex: rc = CCxLib::xHomeIsBusy(axis, &reply); break;
    case PlatformMechatrolink: rc = CCcLib::cHomeIsBusy(axis, &reply); break;
    default: return CKrxLibBase::cmHomeIsBusy(axis, busy);
    }
    *busy = reply == 0 ? 1 : 0;
    return rc;
}

} // namespace

// --- construction -----------------------------------------------------------------

TReturnToHomeForm::TReturnToHomeForm(QWidget* owner) : TMotionPageBase(PageHomeReturn, owner) {
    setObjectName(QStringLiteral("TReturnToHomeForm"));
    // Fixed size, because every control below is placed at absolute coordinates.
    setFixedSize(403, 614);
    buildControls();
}

// The worker thread captures this, so it is joined before any member it uses is destroyed.
TReturnToHomeForm::~TReturnToHomeForm() { endWorker(); }

void TReturnToHomeForm::buildControls() {
    Label6 = title(this, "Label6", "원점 복귀 작업");
    BuildMoveModeMenu(this, {354, 4}, true);
    pnlAxesSelect = panel(this, "pnlAxesSelect", {10, 30, 367, 158});

    Label5 = label(this, "Label5", "이송축 선택 : ", {10, 191, 95, 20});
    auto* holder = panel(this, "Panel3", {122, 191, 150, 21});
    lblHome_MoveAxesSelInfo = label(holder, "lblHome_MoveAxesSelInfo", "NONE", {0, 0, 150, 21});
    barCaption(lblHome_MoveAxesSelInfo);
    BuildAxesShift(this, lblHome_MoveAxesSelInfo, {105, 191}, {273, 191});
    subTitleBar(this, 0, {120, 191, 153, 21}, false);
    Label2 = label(this, "Label2", "이송축 설정 : ", {10, 212, 110, 20});
    lblHome_MoveAxisCfgInfo = label(this, "lblHome_MoveAxisCfgInfo", "NONE", {120, 212, 150, 20});
    // The first lambda gives the button's selected state, and a click toggles the current axis in
    // or out of the move list.
    BuildAxisSelectButton(
        imgMoveAxisSelect, lblMoveAxisSelect, {290, 200}, "이송축 추가",
        [this] { return Sel && validAxis(CurrentAxis) && Sel->IsSelected(CurrentAxis); }, {},
        [this] { OnMoveAxisSelectClickFrom(true); });

    pgcHomeSettings = BuildSettingsTabs("pgcHomeSettings", {6, 232, 380, 270}, false,
                                        {{&tabHome_ConfigSet, "tabHome_ConfigSet", "원점 복귀 환경 설정"},
                                         {&tabHome_SpeedSet, "tabHome_SpeedSet", "원점 복귀 속도 설정"},
                                         {&tabHome_ExtConfigSet, "tabHome_ExtConfigSet", "기타 환경 설정"}});

    QWidget* t0 = tabHome_ConfigSet;
    // The home and clear modes read as sentences longer than the page is
    // wide: a smaller face, each long item on two lines.
    lblHome_OpMode = label(t0, "lblHome_OpMode", "원점 복귀 모드", {8, 7, 130, 22});
    // The tags follow the field switch of cmbHome_ConfigurationSettings rather than screen order.
    // Direction sits third on the tab but has tag 4, and the logic combos have tags 2 and 3.
    cmbHome_Mode = combo(t0, "cmbHome_Mode", 0, {140, 2, 232, 22}, homeModeItems());
    lblHome_PosClrMode = label(t0, "lblHome_PosClrMode", "위치 소거 모드", {8, 43, 130, 22});
    cmbHome_PosClrMode =
        combo(t0, "cmbHome_PosClrMode", 1, {140, 38, 232, 22},
              {QStringLiteral(" 0 : Clears both positions(C&F) at the moent ORG(/El/EZ) signal works."),
               QStringLiteral(" 1 : Clears both positions(C&F) after home completes."),
               QStringLiteral(" 2 : Set command same as feedback after home completes."),
               QStringLiteral("-1 : Disable HomePosClearMode.")});
    for (QComboBox* c : {cmbHome_Mode, cmbHome_PosClrMode}) {
        QFont small = c->font();
        small.setPixelSize(10);
        c->setFont(small);
        twoLineItems(c);
    }
    lblHome_Dir = label(t0, "lblHome_Dir", "원점 복귀 방향", {8, 74, 130, 22});
    cmbHome_Direction = combo(t0, "cmbHome_Direction", 4, {140, 74, 232, 22},
                              {QStringLiteral(" 0: (-) Direction"), QStringLiteral(" 1: (+) Direction")});
    lblHome_OrgLogic = label(t0, "lblHome_OrgLogic", "ORG 입력 로직", {8, 100, 130, 22});
    cmbHome_OrgLogic = combo(t0, "cmbHome_OrgLogic", 2, {140, 100, 232, 22}, logicItems());
    lblHome_EZLogic = label(t0, "lblHome_EZLogic", "EZ 입력 로직", {8, 126, 130, 22});
    cmbHome_EzLogic = combo(t0, "cmbHome_EzLogic", 3, {140, 126, 232, 22}, logicItems());
    lblHome_EZCount = label(t0, "lblHome_EZCount", "EZ 카운트", {8, 152, 130, 22});
    cmbHome_EzCount = combo(t0, "cmbHome_EzCount", 5, {140, 152, 232, 22}, ezCountItems());
    lblHome_EscDist = label(t0, "lblHome_EscDist", "원점 탈출 거리", {8, 178, 130, 22});
    csedtHome_EscDist = spin(t0, "csedtHome_EscDist", 6, {140, 178, 150, 22}, 10);
    lblHome_Offset = label(t0, "lblHome_Offset", "Offset 거리", {8, 204, 130, 22});
    csedtHome_Offset = spin(t0, "csedtHome_Offset", 7, {140, 204, 150, 22}, 0);
    // Offset gets its own gauge ceiling; the other spin edits keep the limits given at creation.
    csedtHome_Offset->SetGaugeMaxValue(99999999);
    // The long items need wide lists; set before the list first opens.
    cmbHome_Mode->view()->setMinimumWidth(380);
    cmbHome_PosClrMode->view()->setMinimumWidth(350);

    QWidget* t1 = tabHome_SpeedSet;
    lblHome_SpdMode = label(t1, "lblHome_SpdMode", "속도 모드", {8, 8, 130, 18});
    // The speed tab numbers its tags separately, 0 to 4, for cmbHome_SpeedSettings.
    cmbHome_SpdMode = combo(t1, "cmbHome_SpdMode", 0, {140, 6, 140, 22},
                            {QStringLiteral("0: Constant"), QStringLiteral("1: Trapezoidal"),
                             QStringLiteral("2: S-Curve")});
    // S-Curve is shown until LoadWorkData puts the axis's stored speed mode in place.
    cmbHome_SpdMode->setCurrentIndex(2);
    lblHome_Vel = label(t1, "lblHome_Vel", "작업 속도", {8, 36, 130, 18});
    csedtHome_Vel = spin(t1, "csedtHome_Vel", 1, {140, 34, 140, 22}, 10000);
    label(t1, "lblHome_VelUnit", "( Pulses/sec )", {284, 36, 88, 18});
    lblHome_Acc = label(t1, "lblHome_Acc", "가속도", {8, 64, 130, 18});
    csedtHome_Acc = spin(t1, "csedtHome_Acc", 2, {140, 62, 140, 22}, 10000);
    label(t1, "lblHome_AccUnit", "( Pulses/sec² )", {284, 64, 88, 18});
    lblHome_Dec = label(t1, "lblHome_Dec", "감속도", {8, 92, 130, 18});
    csedtHome_Dec = spin(t1, "csedtHome_Dec", 3, {140, 90, 140, 22}, 10000);
    label(t1, "lblHome_DecUnit", "( Pulses/sec² )", {284, 92, 88, 18});
    lblHome_RevVel = label(t1, "lblHome_RevVel", "역방향 속도", {8, 120, 130, 18});
    csedtHome_RevVel = spin(t1, "csedtHome_RevVel", 4, {140, 118, 140, 22}, 1000);
    label(t1, "lblHome_RevVelUnit", "( Pulses/sec )", {284, 120, 88, 18});
    // Its tag is 0 but it is not routed through a settings handler. Its click only marks the work
    // data modified, and cmbHome_SpeedSettings reads its state when copying acceleration and
    // deceleration.
    chkHome_SpdSync = check(t1, "chkHome_SpdSync", "가감속도 동시 변경", 0, {8, 150, 300, 20});

    // The rows start below the group's title (taller in the CJK fonts) and its frame line.
    GroupBox3 = group(tabHome_ExtConfigSet, "GroupBox3", "ERC 환경 설정", {4, 4, 366, 120});
    Label3 = label(GroupBox3, "Label3", "ERC 출력 로직", {8, 26, 130, 18});
    cmbHome_ErcLogic = combo(GroupBox3, "cmbHome_ErcLogic", 8, {160, 24, 196, 22}, logicItems());
    Label4 = label(GroupBox3, "Label4", "ERC 출력 펄스 폭", {8, 54, 150, 18});
    cmbHome_ErcOnTime = combo(GroupBox3, "cmbHome_ErcOnTime", 9, {160, 52, 196, 22},
                              {QStringLiteral(" 0 : 12 usec"), QStringLiteral(" 1 : 102 usec"),
                               QStringLiteral(" 2 : 409 usec"), QStringLiteral(" 3 : 1.6 msec"),
                               QStringLiteral(" 4 : 13 msec"), QStringLiteral(" 5 : 52 msec"),
                               QStringLiteral(" 6 : 104 msec"), QStringLiteral(" 7 : Logic Level Out")});
    cmbHome_ErcOnTime->setCurrentIndex(6);
    // Tag 10 is stored in the work data but has no board call in ApplyHomeSetting.
    chkHome_ErcOut = check(GroupBox3, "chkHome_ErcOut", "완료 시 ERC 신호 출력", 10, {8, 82, 300, 20});

    // The two hidden APPLY buttons are still connected, and both run btnHome_HomeConfigSetClick,
    // which writes configuration only and no speed pattern.
    btnHome_ConfigSet = new QPushButton(QStringLiteral("APPLY"), t0);
    btnHome_ConfigSet->setObjectName(QStringLiteral("btnHome_ConfigSet"));
    btnHome_ConfigSet->setProperty("Tag", 0);
    btnHome_ConfigSet->hide();
    btnHome_SpeedSet = new QPushButton(QStringLiteral("APPLY"), t1);
    btnHome_SpeedSet->setObjectName(QStringLiteral("btnHome_SpeedSet"));
    btnHome_SpeedSet->setProperty("Tag", 1);
    btnHome_SpeedSet->hide();

    // Switches the settings handlers from the current axis to every present axis, and the caption
    // follows through showCfgInfo.
    chkHome_ConfigSetAll = check(this, "chkHome_ConfigSetAll", "전 축에 적용", 0, {10, 508, 200, 20});

    // Only stop images from the pattern: the home image has its own strip and handlers.
    BuildMoveButtons(this, 0, {}, {}, {230, 540}, {308, 540});
    // In button mode 0 a press starts the run and the release stops it with stop kind 0. In mode 1
    // a click starts it, and releasing does not stop it. Frame 3 is painted while controls are
    // disabled.
    auto* move = new PageImage(this, "imgMoveBtn0", 0, LoadStrip("BMP_MOVE_HOME"), {73, 39});
    move->move(10, 540);
    move->OnHover = [this, move] { move->PaintFrame(ControlsEnabled ? 1 : 3); };
    move->OnLeave = [this, move] { move->PaintFrame(ControlsEnabled ? 0 : 3); };
    move->OnDown = [this, move] {
        move->PaintFrame(ControlsEnabled ? 2 : 3);
        if (ButtonMode == 0)
            StartHomeReturn();
    };
    move->OnUp = [this] {
        if (ButtonMode == 0)
            StopHomeReturn(0);
    };
    move->OnClick = [this] {
        if (ButtonMode == 1)
            StartHomeReturn();
    };
    move->PaintFrame(0);
    imgMoveBtn[0] = move;

    Label8 = label(this, "Label8", "이송 작업 : ", {10, 588, 70, 18});
    lblHome_MoveModeInfo = label(this, "lblHome_MoveModeInfo", "", {80, 588, 300, 18});
    sbHome_OpScrollBar = new QScrollBar(Qt::Vertical, this);
    sbHome_OpScrollBar->setObjectName(QStringLiteral("sbHome_OpScrollBar"));
    // Hidden; FormShow still moves it to the right edge.
    sbHome_OpScrollBar->hide();

    // Handlers: every change of a setting control, set by the user or by
    // code; the load shows values without running them.
    for (QComboBox* c : {cmbHome_Mode, cmbHome_PosClrMode, cmbHome_OrgLogic, cmbHome_EzLogic, cmbHome_Direction,
                         cmbHome_EzCount, cmbHome_ErcLogic, cmbHome_ErcOnTime})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { cmbHome_ConfigurationSettings(c); });
    // clicked is emitted for user clicks but not for setChecked, so LoadWorkData can check the box
    // without running the handler. The combos and spin edits rely on loading_ instead.
    connect(chkHome_ErcOut, &QCheckBox::clicked, this, [this] { cmbHome_ConfigurationSettings(chkHome_ErcOut); });
    for (TQUENSpinEdit* e : {csedtHome_EscDist, csedtHome_Offset})
        e->OnChange = [this](TQUENSpinEdit* s) { cmbHome_ConfigurationSettings(s); };
    connect(cmbHome_SpdMode, &QComboBox::currentIndexChanged, this,
            [this] { cmbHome_SpeedSettings(cmbHome_SpdMode); });
    for (TQUENSpinEdit* e : {csedtHome_Vel, csedtHome_Acc, csedtHome_Dec, csedtHome_RevVel})
        e->OnChange = [this](TQUENSpinEdit* s) { cmbHome_SpeedSettings(s); };
    for (TQUENSpinEdit* e :
         {csedtHome_EscDist, csedtHome_Offset, csedtHome_Vel, csedtHome_Acc, csedtHome_Dec, csedtHome_RevVel})
        WireSpinEdit(e);
    connect(chkHome_SpdSync, &QCheckBox::clicked, this, [this] { Home_WorkDataModified(); });
    connect(chkHome_ConfigSetAll, &QCheckBox::clicked, this, [this] { chkHome_ConfigSetAllClick(); });
    connect(btnHome_ConfigSet, &QPushButton::clicked, this, [this] { btnHome_HomeConfigSetClick(); });
    connect(btnHome_SpeedSet, &QPushButton::clicked, this, [this] { btnHome_HomeConfigSetClick(); });
    // Starts in individual settings and jog button mode; InitAxesSelector later restores both from
    // the common fields.
    smnParamMode0->setChecked(true);
    smnBtnMode0->setChecked(true);
    MoveModeInfoText = BuildMoveModeText(false);
    lblHome_MoveModeInfo->setText(MoveModeInfoText);
}

std::unique_ptr<WorkPage> MakeHomeReturnPage(QWidget* owner) { return MakeWorkPage<TReturnToHomeForm>(owner); }

void TReturnToHomeForm::makeSelector() {
    // Creates the axis buttons from AxisCount at call time, so a change in axis count needs a new
    // selector, as InitAxesSelector builds.
    Sel = new TAxesSelForm(pnlAxesSelect);
    Sel->setGeometry(pnlAxesSelect->rect());
    Sel->show();
    Sel->CreateAxisButtons(AxisCount.load(), TAxesSelForm::ModeMulti);
}

void TReturnToHomeForm::FormCreate() {
    // The selector is built only once here; InitAxesSelector replaces it later.
    if (!Sel)
        makeSelector();
    imgMoveAxisSelect->OnLeave();
}

// --- sections -------------------------------------------------------------------------

bool TReturnToHomeForm::validAxis(int axis) const {
    // -1, which is the page's marker for no current axis, fails the first test.
    return axis >= 0 && axis < AxisTableSize && axis < AxisCount.load();
}

ByteView TReturnToHomeForm::rec(int axis) const { return Record(DevicePlatform.load(), axis); }

ByteView TReturnToHomeForm::commons() const { return CommonsOf(DevicePlatform.load()); }

std::vector<int> TReturnToHomeForm::selectedAxes() const {
    std::vector<int> axes;
    if (!Sel)
        return axes;
    // The buffer is sized from GetSelectedCount before GetSelectedAxes fills it, so both must
    // describe the same selection.
    axes.resize(size_t(Sel->GetSelectedCount()));
    Sel->GetSelectedAxes(axes.data());
    return axes;
}

void TReturnToHomeForm::storeSelectorState() const {
    if (!Sel)
        return;
    const ByteView c = commons();
    // Mirrors the selector into the common fields, which are what InitAxesSelector restores it
    // from.
    c.setU32(SelectedLo, Sel->SelectedLo);
    c.setU32(SelectedHi, Sel->SelectedHi);
    c.setU32(CurrentLo, Sel->CurrentLo);
    c.setU32(CurrentHi, Sel->CurrentHi);
    c.setI32(homedata::CurrentAxis, Sel->CurrentAxis);
}

void TReturnToHomeForm::forEachTarget(const std::function<void(int axis)>& f) const {
    // With "all" checked, every present axis below AxisTableSize is visited. Otherwise only the
    // current axis is visited, and no axis at all when there is no valid current axis.
    if (chkHome_ConfigSetAll->isChecked()) {
        for (int a = 0; a < AxisCount.load() && a < AxisTableSize; ++a)
            f(a);
    } else if (validAxis(CurrentAxis)) {
        f(CurrentAxis);
    }
}

// --- show, work data, selection ----------------------------------------------------

void TReturnToHomeForm::FormShow() {
    // The first load picks up the selector's current axis.
    LoadWorkData();
    sbHome_OpScrollBar->move(width() - 5, 0);
    pgcHomeSettings->setCurrentIndex(0);
    // With axes present but nothing selected, axis 0 is selected and made current. The second load
    // then shows that axis's record.
    if (Sel && AxisCount.load() > 0 && Sel->GetSelectedCount() == 0) {
        Sel->SelectedLo = 1;
        Sel->SelectedHi = 0;
        Sel->SetCurrentAxis(0, PageHomeReturn);
        LoadWorkData();
    }
    showSelectedInfo();
}

void TReturnToHomeForm::SaveWorkData() {
    // Saves only the current axis; storeIndex skips blank combos, while spin values and checkboxes
    // are always written.
    if (!validAxis(CurrentAxis))
        return;
    const ByteView r = rec(CurrentAxis);
    storeIndex(r, Mode, cmbHome_Mode);
    storeIndex(r, PosClrMode, cmbHome_PosClrMode);
    storeIndex(r, Direction, cmbHome_Direction);
    storeIndex(r, OrgLogic, cmbHome_OrgLogic);
    storeIndex(r, EzLogic, cmbHome_EzLogic);
    storeIndex(r, EzCount, cmbHome_EzCount);
    r.setF64(EscDist, csedtHome_EscDist->GetValue());
    r.setF64(Offset, csedtHome_Offset->GetValue());
    storeIndex(r, homedata::SpeedMode, cmbHome_SpdMode);
    r.setF64(Vel, csedtHome_Vel->GetValue());
    r.setF64(Acc, csedtHome_Acc->GetValue());
    r.setF64(Dec, csedtHome_Dec->GetValue());
    r.setF64(RevVel, csedtHome_RevVel->GetValue());
    r.setI32(SpdSync, chkHome_SpdSync->isChecked() ? 1 : 0);
    storeIndex(r, ErcLogic, cmbHome_ErcLogic);
    storeIndex(r, ErcOnTime, cmbHome_ErcOnTime);
    r.setI32(ErcOut, chkHome_ErcOut->isChecked() ? 1 : 0);
}

void TReturnToHomeForm::LoadWorkData() {
    // Taken from the selector on every load, so the selector stays the single source of the
    // current axis.
    CurrentAxis = Sel ? Sel->CurrentAxis : -1;
    if (!validAxis(CurrentAxis)) {
        // No current axis among the axes present: nothing to show or store.
        CurrentAxis = -1;
        return;
    }
    // The selector state is written back only once the platform is marked ready.
    if (PlatformSelectForm && PlatformSelectForm->PlatformReady)
        storeSelectorState();
    const ByteView r = rec(CurrentAxis);
    // While loading_ is set, the combo and spin handlers return early. Without it, each value
    // shown would be written back to the targets and pushed to the board.
    loading_ = true;
    showIndex(cmbHome_Mode, r.i32(Mode));
    showIndex(cmbHome_PosClrMode, r.i32(PosClrMode));
    showIndex(cmbHome_Direction, r.i32(Direction));
    showIndex(cmbHome_OrgLogic, r.i32(OrgLogic));
    showIndex(cmbHome_EzLogic, r.i32(EzLogic));
    showIndex(cmbHome_EzCount, r.i32(EzCount));
    csedtHome_EscDist->SetValue(r.f64(EscDist));
    csedtHome_Offset->SetValue(r.f64(Offset));
    showIndex(cmbHome_SpdMode, r.i32(homedata::SpeedMode));
    csedtHome_Vel->SetValue(r.f64(Vel));
    csedtHome_Acc->SetValue(r.f64(Acc));
    csedtHome_Dec->SetValue(r.f64(Dec));
    csedtHome_RevVel->SetValue(r.f64(RevVel));
    chkHome_SpdSync->setChecked(r.i32(SpdSync) != 0);
    showIndex(cmbHome_ErcLogic, r.i32(ErcLogic));
    showIndex(cmbHome_ErcOnTime, r.i32(ErcOnTime));
    chkHome_ErcOut->setChecked(r.i32(ErcOut) != 0);
    loading_ = false;
    showCfgInfo();
    // Sel is non-null here, since a missing selector made CurrentAxis -1 above and returned.
    const bool selected = Sel->IsSelected(CurrentAxis);
    lblMoveAxisSelect->setText(selected ? Lang("이송축 제거", "Delete Axis", "移送軸 除去")
                                        : Lang("이송축 추가", "Add Axis", "移送軸 追加"));
    imgMoveAxisSelect->OnLeave();
}

void TReturnToHomeForm::showCfgInfo() {
    lblHome_MoveAxisCfgInfo->setText(chkHome_ConfigSetAll->isChecked()
                                         ? Lang("모든 축", "All Axes", "すべての 軸")
                                         : QStringLiteral("Axis %1").arg(CurrentAxis));
}

void TReturnToHomeForm::showSelectedInfo() {
    const std::vector<int> axes = selectedAxes();
    lblHome_MoveAxesSelInfo->setText(axes.empty() ? Lang("없음", "NONE", "なし") : joinAxes(axes));
    lblHome_MoveAxesSelInfo->resize(std::max(150, lblHome_MoveAxesSelInfo->sizeHint().width()), 21);
}

// When sender is true this is a user toggle and the new state is stored. When false it only
// reapplies the current state to the caption and selector.
void TReturnToHomeForm::OnMoveAxisSelectClickFrom(bool sender) {
    if (Sel && validAxis(CurrentAxis)) {
        bool selected = Sel->IsSelected(CurrentAxis);
        if (sender)
            selected = !selected;
        lblMoveAxisSelect->setText(selected ? Lang("이송축 제거", "Delete Axis", "移送軸 除去")
                                            : Lang("이송축 추가", "Add Axis", "移送軸 追加"));
        Sel->SetAxisSelected(CurrentAxis, selected ? 1 : 0);
        if (sender)
            storeSelectorState();
    }
    showSelectedInfo();
}

void TReturnToHomeForm::chkHome_ConfigSetAllClick() {
    // The current record is saved first, so edits on screen are not lost when the target set
    // changes.
    SaveWorkData();
    LoadWorkData();
    showCfgInfo();
}

void TReturnToHomeForm::InitAxesSelector(int axisCount) {
    (void)axisCount;  // the buttons follow AxisCount
    // No worker may outlive the selector it was started from.
    endWorker();
    delete Sel;
    Sel = nullptr;
    makeSelector();
    const ByteView c = commons();
    // Restores the masks and the current axis from the common fields, then the two move modes
    // through their menu items.
    Sel->SelectedLo = c.u32(SelectedLo);
    Sel->SelectedHi = c.u32(SelectedHi);
    Sel->CurrentLo = c.u32(CurrentLo);
    Sel->CurrentHi = c.u32(CurrentHi);
    Sel->CurrentAxis = c.i32(homedata::CurrentAxis);
    // ButtonMode 0 maps to the jog item, and ParamMode 2 to the individual-settings item.
    OnMoveModeSetClick(c.i32(homedata::ButtonMode) == 0 ? smnBtnMode0 : smnBtnMode1);
    OnMoveModeSetClick(c.i32(homedata::ParamMode) == 2 ? smnParamMode0 : smnParamMode1);
    // A stored current axis beyond the present axes becomes -1.
    CurrentAxis = validAxis(Sel->CurrentAxis) ? Sel->CurrentAxis : -1;
    // Same default as FormShow: with axes present and none selected, axis 0 is selected and
    // current before loading.
    if (AxisCount.load() > 0 && Sel->GetSelectedCount() == 0) {
        Sel->SelectedLo = 1;
        Sel->SelectedHi = 0;
        Sel->SetCurrentAxis(0, PageHomeReturn);
    }
    LoadWorkData();
    showSelectedInfo();
}

void TReturnToHomeForm::InitPlatformAxes(int axisCount, bool withAxes) {
    (void)withAxes;
    InitAxesSelector(axisCount);
}

void TReturnToHomeForm::StoreMoveMode(int which, int value) {
    // which 0 is the button mode and any other value the parameter mode.
    commons().setI32(which == 0 ? homedata::ButtonMode : homedata::ParamMode, value);
}

void TReturnToHomeForm::MoveModeChanged() { lblHome_MoveModeInfo->setText(MoveModeInfoText); }

// --- settings ------------------------------------------------------------------------

void TReturnToHomeForm::Home_WorkDataModified() { WorkDataModified = 1; }

void TReturnToHomeForm::cmbHome_ConfigurationSettings(QObject* sender) {
    // Returns during a load, and when there is no valid current axis.
    if (loading_ || !validAxis(CurrentAxis))
        return;
    const int tag = tagOf(sender);
    int ivalue = 0;
    double dvalue = 0;
    size_t field = 0;
    bool isDouble = false;
    // Combos give their index, which is -1 when blank. Checkboxes give 0 or 1, and spin edits give
    // a double. Any other sender leaves ivalue 0.
    if (auto* c = qobject_cast<QComboBox*>(sender))
        ivalue = c->currentIndex();
    else if (auto* k = qobject_cast<QCheckBox*>(sender))
        ivalue = k->isChecked() ? 1 : 0;
    else if (auto* e = qobject_cast<TQUENSpinEdit*>(sender))
        dvalue = e->GetValue(), isDouble = true;
    switch (tag) {
    case 0: field = Mode; break;
    case 1: field = PosClrMode; break;
    case 2: field = OrgLogic; break;
    case 3: field = EzLogic; break;
    case 4: field = Direction; break;
    case 5: field = EzCount; break;
    case 6: field = EscDist; break;
    case 7: field = Offset; break;
    case 8: field = ErcLogic; break;
    case 9: field = ErcOnTime; break;
    case 10: field = ErcOut; break;
    default: return;
    }
    // A blank combo (ivalue -1) writes no record, but ApplyHomeSetting still runs with whatever
    // the records hold. Tags 8 to 10 are stored here, and ApplyHomeSetting does nothing for them.
    if (isDouble || ivalue >= 0)
        forEachTarget([&](int axis) {
            const ByteView r = rec(axis);
            if (isDouble)
                r.setF64(field, dvalue);
            else
                r.setI32(field, ivalue);
        });
    ApplyHomeSetting(tag);
    WorkDataModified = 1;
}

void TReturnToHomeForm::ApplyHomeSetting(int tag) {
    if (!validAxis(CurrentAxis))
        return;
    const int platform = DevicePlatform.load();
    // Each target axis gets its own record's value, which the handler above has just written.
    forEachTarget([&](int axis) {
        const ByteView r = rec(axis);
        switch (tag) {
        case 0:
        case 5:
        case 6:
        case 7:
        case 4: {
            if (tag == 4 && platform != PlatformNwio)
                return;  // the direction goes with the home start there
            int mode = 0, ez = 0;
            // On the two device platforms the board's configuration is read, one field is
            // replaced, and the whole is written back. The escape distance goes through escInt on
            // this path, and direction is not part of this configuration.
            if (deviceBoard(platform)) {
                int esc = 0;
                double offset = 0;
                if (platform == PlatformRtex)
                    CCxLib::xHomeGetConfig(axis, &mode, &ez, &esc, &offset);
                else
                    CCcLib::cHomeGetConfig(axis, &mode, &ez, &esc, &offset);
                if (tag == 0)
                    mode = r.i32(Mode);
                else if (tag == 5)
                    ez = r.i32(EzCount);
                else if (tag == 6)
                    esc = escInt(r.f64(EscDist));
                else
                    offset = r.f64(Offset);
                if (platform == PlatformRtex)
                    CCxLib::xHomeSetConfig(axis, mode, ez, esc, offset);
                else
                    CCcLib::cHomeSetConfig(axis, mode, ez, esc, offset);
                return;
            }
            int dir = 0;
            double esc = 0, offset = 0;
            // The default library's configuration carries direction and a double escape distance.
            // Tag 7 (offset) falls to the default case.
            CKrxLibBase::cmHomeConfig_Get(axis, &mode, &dir, &ez, &esc, &offset);
            switch (tag) {
            case 0: mode = r.i32(Mode); break;
            case 4: dir = r.i32(Direction); break;
            case 5: ez = r.i32(EzCount); break;
            case 6: esc = r.f64(EscDist); break;
            default: offset = r.f64(Offset); break;
            }
            CKrxLibBase::cmHomeConfig_Set(axis, mode, dir, ez, esc, offset);
            return;
        }
        case 1:
            switch (platform) {
            case PlatformRtex: CCxLib::xHomeSetPosClrMode(axis, r.i32(PosClrMode)); break;
            case PlatformMechatrolink: CCcLib::cHomeSetPosClrMode(axis, r.i32(PosClrMode)); break;
            default: CKrxLibBase::cmHomePosClrMode_Set(axis, r.i32(PosClrMode)); break;
            }
            return;
        case 2:
        case 3: {
            const int value = r.i32(tag == 2 ? OrgLogic : EzLogic);
            // The ORG and EZ property ids differ between the default library and the two device
            // libraries, so each call takes its own id.
            const int cmId = tag == 2 ? 13 : 8, devId = tag == 2 ? 2 : 8;
            switch (platform) {
            case PlatformRtex: CCxLib::xCfgSetMioProperty(axis, devId, value); break;
            case PlatformMechatrolink: CCcLib::cCfgSetMioProperty(axis, devId, value); break;
            default: CKrxLibBase::cmCfgMioProperty_Set(axis, cmId, value); break;
            }
            return;
        }
        default: return;  // ERC settings are kept in the work data only
        }
    });
}

void TReturnToHomeForm::cmbHome_SpeedSettings(QObject* sender) {
    // Returns during a load, and when there is no valid current axis.
    if (loading_ || !validAxis(CurrentAxis))
        return;
    const int tag = tagOf(sender);
    if (tag == 0) {
        // Tag 0 is the speed-mode combo; a blank combo stores nothing but still marks the data
        // modified.
        const int mode = cmbHome_SpdMode->currentIndex();
        if (mode >= 0)
            forEachTarget([&](int axis) { rec(axis).setI32(homedata::SpeedMode, mode); });
        WorkDataModified = 1;
        return;
    }
    auto* e = qobject_cast<TQUENSpinEdit*>(sender);
    if (!e)
        return;
    const double v = e->GetValue();
    // A zero value is not stored but still marks the data modified. With sync checked, a new
    // acceleration is copied into the deceleration edit and a new deceleration into the
    // acceleration edit.
    if (v != 0) {
        if (tag == 2 && chkHome_SpdSync->isChecked())
            csedtHome_Dec->SetValue(v);
        else if (tag == 3 && chkHome_SpdSync->isChecked())
            csedtHome_Acc->SetValue(v);
        // Tags outside 1 to 4 return before WorkDataModified is set.
        size_t field = Vel;
        switch (tag) {
        case 1: field = Vel; break;
        case 2: field = Acc; break;
        case 3: field = Dec; break;
        case 4: field = RevVel; break;
        default: return;
        }
        forEachTarget([&](int axis) { rec(axis).setF64(field, v); });
    }
    WorkDataModified = 1;
}

void TReturnToHomeForm::writeConfig(int axis, ByteView r) {
    // Sends the whole home configuration of one axis from record r. Direction is used only on the
    // default path, and the ORG and EZ logic go out with per-library property ids.
    const int mode = r.i32(Mode), dir = r.i32(Direction), ez = r.i32(EzCount);
    const double esc = r.f64(EscDist), offset = r.f64(Offset);
    switch (DevicePlatform.load()) {
    case PlatformRtex:
        CCxLib::xHomeSetConfig(axis, mode, ez, escInt(esc), offset);
        CCxLib::xHomeSetPosClrMode(axis, r.i32(PosClrMode));
        CCxLib::xCfgSetMioProperty(axis, 2, r.i32(OrgLogic));
        CCxLib::xCfgSetMioProperty(axis, 8, r.i32(EzLogic));
        break;
    case PlatformMechatrolink:
        CCcLib::cHomeSetConfig(axis, mode, ez, escInt(esc), offset);
        CCcLib::cHomeSetPosClrMode(axis, r.i32(PosClrMode));
        CCcLib::cCfgSetMioProperty(axis, 2, r.i32(OrgLogic));
        CCcLib::cCfgSetMioProperty(axis, 8, r.i32(EzLogic));
        break;
    default:
        CKrxLibBase::cmHomeConfig_Set(axis, mode, dir, ez, esc, offset);
        CKrxLibBase::cmHomePosClrMode_Set(axis, r.i32(PosClrMode));
        CKrxLibBase::cmCfgMioProperty_Set(axis, 13, r.i32(OrgLogic));
        CKrxLibBase::cmCfgMioProperty_Set(axis, 8, r.i32(EzLogic));
        break;
    }
}

void TReturnToHomeForm::writeSpeedPattern(int axis, ByteView r) {
    const int mode = r.i32(homedata::SpeedMode);
    const double vel = r.f64(Vel), acc = r.f64(Acc), dec = r.f64(Dec), rev = r.f64(RevVel);
    switch (DevicePlatform.load()) {
    case PlatformRtex: CCxLib::xHomeSetSpeedPattern(axis, mode, vel, acc, dec, rev); break;
    case PlatformMechatrolink: CCcLib::cHomeSetSpeedPattern(axis, mode, vel, acc, dec, rev); break;
    default: CKrxLibBase::cmHomeSpeedPattern_Set(axis, mode, vel, acc, dec, rev); break;
    }
}

void TReturnToHomeForm::btnHome_HomeConfigSetClick() {
    // When ParamMode is 3 and the current axis is valid, every selected axis gets the current
    // axis's record. Otherwise each selected axis gets its own record.
    for (int axis : selectedAxes())
        writeConfig(axis, rec(ParamMode == 3 && validAxis(CurrentAxis) ? CurrentAxis : axis));
}

void TReturnToHomeForm::ApplyHomeSpeedPatterns(const std::vector<int>& axes) {
    // Same record choice as the configuration write, applied to the speed patterns of the given
    // axes.
    for (int axis : axes)
        writeSpeedPattern(axis, rec(ParamMode == 3 && validAxis(CurrentAxis) ? CurrentAxis : axis));
}

// --- run -------------------------------------------------------------------------------

void TReturnToHomeForm::StartHomeReturn() {
    // With no axes present, the button is only repainted.
    if (!AxesPresent.load()) {
        RepaintMoveButton();
        return;
    }
    const std::vector<int> axes = selectedAxes();
    if (axes.empty()) {
        ShowNotice(Lang("선택된 축이 없습니다.\n'이송축 추가' 버튼을 통해 이송축 리스트에 등록하여 주시기 바랍니다.",
                        "No Axis is on list.\nPlease list axes up by 'Add axis' button.",
                        "選擇された 軸が ないです.\n'移送軸 追加' ボタンを通じて 移送軸 リストに 登錄してください."));
        return;
    }
    // If any selected axis is not ready, the start is dropped with no notice.
    for (int axis : axes)
        if (AxisStatusSnapshot.Ready[axis].load(std::memory_order_relaxed) == 0)
            return;
    QString list;
    for (int axis : axes)
        if (rec(axis).f64(EscDist) < 1.0 && (AxisStatusSnapshot.MioStatus[axis].load() & 0x10))
            list += QString::number(axis) + QStringLiteral(", ");
    if (!list.isEmpty()) {
        QString text = list;
        if (LanguageKOR)
            text = list.chopped(2) + QString::fromUtf8("번축 원점 탈출 거리 값을 확인하시기 바랍니다.");
        else if (LanguageENG || LanguageCHN)
            text = QStringLiteral("Please check escape distance value of Axis : ") + list.chopped(2);
        else if (LanguageJPN)
            text = list.chopped(2) + QString::fromUtf8("軸の 原点 脫出 距離 値段を 確認してください.");
        ShowNotice(text);
    }
    // The worker of an earlier run ends before this run begins.
    endWorker();
    // Move flags from a run still marked active are cleared before the new run sets its own.
    if (runActive_)
        for (int axis : runAxes_)
            if (const int row = MoveFlagRowOf(axis); row >= 0)
                SetMoveFlag(DevicePlatform.load(), row, PageHomeReturn, 0);
    // Cleared so the new worker's completion post is delivered.
    PageClosing.store(0);
    // The order matters. The current edits are saved, then the configuration and speed patterns
    // are written to the board, and only then is the home move started on each axis.
    SaveWorkData();
    btnHome_HomeConfigSetClick();
    ApplyHomeSpeedPatterns(axes);
    const int platform = DevicePlatform.load();
    for (int axis : axes) {
        // The direction test is ParamMode 2: for any other ParamMode with a valid current axis,
        // the current axis's direction is used for every axis.
        const int dir = rec(ParamMode == 2 || !validAxis(CurrentAxis) ? axis : CurrentAxis).i32(Direction);
        switch (platform) {
        case PlatformRtex: CCxLib::xHomeMoveStart(axis, dir); break;
        case PlatformMechatrolink: CCcLib::cHomeMoveStart(axis, dir); break;
        default: CKrxLibBase::cmHomeMoveStart(axis, dir); break;
        }
    }
    // runAxes_ is recorded before UpdateControls(7, 0), so the move flags are raised on this run's
    // axes.
    runAxes_ = axes;
    runActive_ = true;
    UpdateControls(7, 0);
    // Both are cleared before the thread starts. Otherwise a value left by an earlier stop would
    // end the poll at once or skip its 10 ms pauses.
    HomeRunEnded.store(0);
    pause_.Reset();
    Run run;
    run.platform = platform;
    // The id lets the queued completion tell this run from any later one.
    run.id = ++runId_;
    run.axes = axes;
    // run is captured by value, so the thread never reads runAxes_ or the selector.
    worker_ = std::thread([this, run] { HomeReturnThread(run); });
}

void TReturnToHomeForm::HomeReturnThread(Run run) {
    WorkerRunning.store(1);
    // PollHomeBusy returns only after setting or seeing HomeRunEnded, so a single call normally
    // ends this loop.
    do
        PollHomeBusy(run);
    while (HomeRunEnded.load() == 0);
    // A closing page gets no completion post; FormClose re-enables through StopHomeReturn instead.
    if (PageClosing.load() == 0) {
        const int id = run.id;
        // Queued to the page: dropped with the page, skipped once it closes
        // or another run has begun.
        PostToGui(this, [this, id] {
            // Rechecked on the GUI thread, because a stop or a new start may have come after the
            // post was queued.
            if (PageClosing.load() == 0 && runActive_ && id == runId_)
                UpdateControls(7, 1);
        });
    }
    WorkerRunning.store(0);
}

void TReturnToHomeForm::PollHomeBusy(const Run& run) {
    if (run.axes.empty()) {
        HomeRunEnded.store(1);
        return;
    }
    uint64_t homing = 0;
    // One bit per run axis; for example axes 0 and 2 give 0b101.
    for (int axis : run.axes)
        homing |= uint64_t(1) << axis;
    while (homing != 0) {
        for (int axis : run.axes) {
            if (HomeRunEnded.load() == 1)
                return;
            if (!(homing & (uint64_t(1) << axis)))
                continue;
            int busy = 0;
            // A query the library refuses counts as ended: the run must not poll for ever.
            if (busyQuery(run.platform, axis, &busy) != 0 || busy == 0)
                homing &= ~(uint64_t(1) << axis);
            if (homing == 0) {
                HomeRunEnded.store(1);
                return;
            }
            // A 10 ms pause after each axis queried. Stop, close and endWorker set pause_, which
            // wakes it at once, and it stays set, so later waits pass straight through until the
            // end flag is seen.
            pause_.WaitFor(std::chrono::milliseconds(10));
        }
    }
}

void TReturnToHomeForm::endWorker() {
    // Without a joinable thread nothing is touched, not even HomeRunEnded.
    if (!worker_.joinable())
        return;
    HomeRunEnded.store(1);
    pause_.Set();
    // HomeRunEnded stays 1 after the join, so StartHomeReturn must clear it before the next run.
    worker_.join();
}

void TReturnToHomeForm::WaitUntilIdle() { endWorker(); }

void TReturnToHomeForm::StopHomeReturn(int stopKind) {
    if (!AxesPresent.load())
        return;
    // The worker is told to end but is not joined here; its queued completion is skipped because
    // UpdateControls below ends the run.
    HomeRunEnded.store(1);
    pause_.Set();
    // The run's axes, whatever the selector shows now.
    const std::vector<int> axes = runActive_ ? runAxes_ : selectedAxes();
    // With no axes, the controls are left as they are.
    if (axes.empty())
        return;
    const int platform = DevicePlatform.load();
    // Kinds 0 and 1 stop each axis, passing true for kind 1. Any other kind stops no axis but
    // still re-enables the controls.
    for (int axis : axes)
        if (stopKind == 0 || stopKind == 1)
            AxisStop(platform, axis, stopKind == 1);
    UpdateControls(7, 1);
}

void TReturnToHomeForm::UpdateControls(int what, int arg) {
    // Only 7 is handled. Arg 0 disables the controls and raises the move flags of the run's axes;
    // any other arg enables them, lowers the flags and ends the run.
    if (what != 7)
        return;
    ControlsEnabled.store(arg);
    RepaintMoveButton();
    if (Sel)
        Sel->pnlSelAxesList->setEnabled(arg != 0);
    // The run's axes are used while a run is active, so flags are lowered on the axes that were
    // raised even if the selection changed.
    const std::vector<int> axes = runActive_ ? runAxes_ : selectedAxes();
    const int platform = DevicePlatform.load();
    for (int axis : axes)
        if (const int row = MoveFlagRowOf(axis); row >= 0)
            SetMoveFlag(platform, row, PageHomeReturn, arg ? 0 : 1);
    if (arg) {
        // Cleared after the flags are lowered, because that loop reads runAxes_.
        runActive_ = false;
        runAxes_.clear();
    }
}

void TReturnToHomeForm::FormClose() {
    // The order matters. The worker is marked ended and closing and woken first, so it posts
    // nothing. Then the axes are stopped with kind 1, the thread is joined, and only then is the
    // selector deleted.
    HomeRunEnded.store(1);
    PageClosing.store(1);
    pause_.Set();
    StopHomeReturn(1);
    endWorker();
    delete Sel;
    Sel = nullptr;
}

// --- captions ------------------------------------------------------------------------

void TReturnToHomeForm::SetLanguage(int languageCode) {
    // Codes 0 to 3 change the captions. Any other code only resyncs the axis button caption and
    // reloads.
    if (languageCode >= 0 && languageCode <= 3) {
        LanguageCode = languageCode;
        const LangPicker t = LangIn(languageCode);
        Label6->setText(t("원점 복귀 작업", "Home return", "ホ-ム リタ-ン"));
        Label5->setText(t("이송축 선택 : ", "Selected Axis : ", "移送 軸 選擇 : "));
        Label2->setText(t("이송축 설정 : ", "Configuration : ", "移送 軸 設定 : "));
        lblMoveAxisSelect->setText(t("이송축 추가", "Add Axis", "移送 軸 追加"));
        pgcHomeSettings->setTabText(0, t("원점 복귀 환경 설정", "Home Return Config", "環境設定"));
        pgcHomeSettings->setTabText(1, t("원점 복귀 속도 설정", "Home Return Speed Setting", "速度設定"));
        pgcHomeSettings->setTabText(2, t("기타 환경 설정", "Extra Config", "その他 環境設定"));
        lblHome_OpMode->setText(t("원점 복귀 모드", "Home Return Mode", "ホ-ム リタ-ン モ-ド"));
        lblHome_PosClrMode->setText(t("위치 소거 모드", "Position Clear Mode", "位置 消去 モ-ド"));
        lblHome_Dir->setText(t("원점 복귀 방향", "Homing Direction", "原点 復歸 方向"));
        lblHome_OrgLogic->setText(t("ORG 입력 로직", "ORG Input Logic", "ORG 入力 ロジッグ"));
        lblHome_EZLogic->setText(t("EZ 입력 로직", "EZ Input Logic", "EZ 入力 ロジッグ"));
        lblHome_EZCount->setText(t("EZ 카운트", "EZ Count", "EZ カウント"));
        lblHome_EscDist->setText(t("원점 탈출 거리", "Home Escape", "原点 脫出 距離"));
        lblHome_Offset->setText(t("Offset 거리", "Offset Distance", "オフセット"));
        lblHome_SpdMode->setText(t("속도 모드", "Speed Mode", "速度 モ-ド"));
        // RefillCombo changes the combo's index. With loading_ set, that change does not write a
        // speed mode, and the earlier value is restored afterwards in case this ran inside a load.
        const bool wasLoading = loading_;
        loading_ = true;
        RefillCombo(cmbHome_SpdMode, SpeedModeItems(languageCode));
        loading_ = wasLoading;
        lblHome_Vel->setText(t("작업 속도", "Working Velocity", "作業 速度"));
        lblHome_RevVel->setText(t("역방향 속도", "Reverse Velocity", "逆方向 速度"));
        lblHome_Acc->setText(t("가속도", "Accelleration", "加速度"));
        lblHome_Dec->setText(t("감속도", "Decelleration", "減速度"));
        chkHome_SpdSync->setText(t("가감속도 동시 변경", "Synchronous Change for Accel && Decel", "加減速度 同時 變更"));
        GroupBox3->setTitle(t("ERC 환경 설정", "ERC Configuration", "ERC 環境 設定"));
        Label3->setText(t("ERC 출력 로직", "ERC Output Logic", "ERC 出力 ロジッグ"));
        Label4->setText(t("ERC 출력 펄스 폭", "ERC Output Pulse Range", "ERC 出力 パルス 幅"));
        chkHome_ErcOut->setText(t("완료 시 ERC 신호 출력", "Output ERC signal at completion", "完了 時 ERC シグナル 出力"));
        chkHome_ConfigSetAll->setText(t("전 축에 적용", "Apply changes to all", "すべての 軸に 適用"));
        Label8->setText(t("이송 작업 : ", "Moving : ", "移送 作業 : "));
        pmMoveMode->actions().value(0)->setText(t("[이송 작업 설정]", "[Move Config]", "[移送 作業 設定]"));
        if (auto* n2 = pmMoveMode->findChild<QAction*>(QStringLiteral("N2")))
            n2->setText(t("파라미터 적용 모드", "Parameter Setting Mode", "パラメ-タ- 適用 モ-ド"));
        if (auto* n3 = pmMoveMode->findChild<QAction*>(QStringLiteral("N3")))
            n3->setText(t("이송 버튼 모드", "Move Button Mode", "移送 ボタン モ-ド"));
        smnParamMode0->setText(t("개별 설정", "Individual Settings", "個別 設定"));
        smnParamMode1->setText(t("공통 설정", "Common Settings", "共通 設定"));
        smnBtnMode0->setText(t("조그 버튼", "Jog Button", "ゾ-グ ボタン"));
        smnBtnMode1->setText(t("기본 버튼", "Default Button", "基本 ボタン"));
        (ParamMode == 2 ? smnParamMode0 : smnParamMode1)->setChecked(true);
        (ButtonMode == 1 ? smnBtnMode1 : smnBtnMode0)->setChecked(true);
        QString text = ParamMode == 2 ? t("개별 설정 / ", "Individual settings / ", "個別 設定 / ")
                                      : t("공통 설정 / ", "Common Settings / ", "共通 設定 / ");
        text += ButtonMode == 1 ? t("기본 버튼", "Default Button", "基本 ボタン")
                                : t("조그 버튼", "Jog Button", "ゾ-グ ボタン");
        MoveModeInfoText = text;
        lblHome_MoveModeInfo->setText(text);
        // Code 3 replaces the title with a stored text cut to 30 characters.
        if (languageCode == 3)
            Label6->setText(ChineseTitle("Op1HomeReturn").left(30));
    }
    // The caption written above is replaced by the current axis's add or delete state, and the
    // reload refreshes every control from its record.
    OnMoveAxisSelectClickFrom(false);
    LoadWorkData();
}
