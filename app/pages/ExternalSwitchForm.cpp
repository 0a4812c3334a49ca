/*
 * Builds and drives the external-switch page: one selected axis, its move mode and value, and
 * three per-axis settings read from and written to the motion library. The move mode of each of up
 * to 64 axes lives in MoveModes. On PCI and NWIO only, the selected axis and its mode are also
 * mirrored into the work-data sections through modeField and axisField. InitAxisList fills the
 * axis list, restores the stored axis and mode, then runs cmbExSwitch_AxisSelectChange, which
 * shows the axis's mode and reads its unit distance, DR logic and noise filter back from the
 * library. The three set buttons write those settings, and the move and stop buttons act on
 * CurrentAxis only while axisChosen holds.
 */
#include "ExternalSwitchForm.h"

#include "AxisStatusSnapshot.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PlatformValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

using namespace pagecontrols;

namespace {

// Local overload of pagecontrols::combo that also selects an index; -1 leaves the list with no
// selection, as for the axis list before InitAxisList fills it.
QComboBox* combo(QWidget* parent, const char* name, QRect r, const QStringList& items, int index) {
    QComboBox* c = pagecontrols::combo(parent, name, r, items);
    c->setCurrentIndex(index);
    return c;
}

// Every edit on this page is made with the same spinEdit arguments; only the starting value
// differs.
TQUENSpinEdit* spin(QWidget* parent, const char* name, QRect r, double value) {
    return spinEdit(parent, name, r, -1, -1, 3, value);
}

// Only PCI and NWIO keep this page's work data; any other platform gets empty views from modeField
// and axisField.
bool keepsData(int platform) { return platform == PlatformPci || platform == PlatformNwio; }

// The 4-byte move-mode field in the axis's record for the current platform; DevicePlatform is
// loaded on each call, so a platform change is picked up.
ByteView modeField(int axis) {
    const int platform = DevicePlatform.load();
    if (!keepsData(platform))
        return {};
    return pagesections::AxisSection(platform, axis, exswitchdata::MoveMode, 4);
}

// The 4-byte field in the page's common section that holds the selected axis.
ByteView axisField() {
    const int platform = DevicePlatform.load();
    if (!keepsData(platform))
        return {};
    return pagesections::CommonSection(platform, exswitchdata::Axis, 4);
}

} // namespace

TExternalSwitchForm::TExternalSwitchForm(QWidget* owner) : TMotionPageBase(PageExternalSwitch, owner) {
    setObjectName(QStringLiteral("TExternalSwitchForm"));
    // Every axis starts in mode 2, the third move-mode item (velocity move), until a stored mode
    // or a user choice replaces it.
    MoveModes.fill(2);
    buildControls();
}

void TExternalSwitchForm::buildControls() {
    Label1 = title(this, "Label1", "외부 스위치 구동");
    Label25 = subTitle(this, 0, "Label25", "외부 스위치 구동 축 선택", {6, 28, 376, 21});
    lblExSwitch_AxisSelect = label(this, "lblExSwitch_AxisSelect", "축 선택", {10, 56, 120, 18});
    cmbExSwitch_AxisSelect = combo(this, "cmbExSwitch_AxisSelect", {140, 54, 150, 22}, {}, -1);
    lblExSwitch_IsActive = label(this, "lblExSwitch_IsActive", "외부 스위치 입력 상태 :", {10, 84, 170, 18});
    lblExSwitch_IsActiveResult = label(this, "lblExSwitch_IsActiveResult", "비활성", {190, 84, 120, 18});
    Label3 = subTitle(this, 1, "Label3", "이송축 설정", {6, 108, 376, 21});

    pgcPulsar_Settings = BuildSettingsTabs("pgcPulsar_Settings", {6, 134, 376, 380}, false,
                                           {{&tabExSwitch_ConfigSet, "tabExSwitch_ConfigSet", "외부 스위치 구동 축 환경 설정"},
                                            {&tabExSwitch_ExConfigSet, "tabExSwitch_ExConfigSet", "기타 환경 설정"}});

    QWidget* t0 = tabExSwitch_ConfigSet;
    lblExSwitch_MoveMode = label(t0, "lblExSwitch_MoveMode", "이송 모드", {8, 8, 130, 18});
    cmbExSwitch_MoveMode = combo(t0, "cmbExSwitch_MoveMode", {150, 6, 200, 22},
                                 {QString::fromUtf8("상대좌표 이송"), QString::fromUtf8("절대좌표 이송"),
                                  QString::fromUtf8("속도 이송")},
                                 2);
    lblExSwitch_Position = label(t0, "lblExSwitch_Position", "이송 좌표", {8, 36, 130, 18});
    csedtExSwitch_Position = spin(t0, "csedtExSwitch_Position", {150, 34, 200, 22}, 10000);
    // The position accepts values from -99999999 to 99999999, covering negative targets for
    // absolute moves.
    csedtExSwitch_Position->SetGaugeMinValue(-99999999);
    csedtExSwitch_Position->SetGaugeMaxValue(99999999);
    Image1 = new QLabel(t0);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 66, 358, 196);
    Image1->setPixmap(LoadStrip("BMP_EXSW_PICTURE"));

    QWidget* t1 = tabExSwitch_ExConfigSet;
    grpExSwitch_UnitDist = group(t1, "grpExSwitch_UnitDist", "단위 거리 설정", {4, 4, 364, 64});
    lblExSwitch_UnitDist = label(grpExSwitch_UnitDist, "lblExSwitch_UnitDist", "단위 거리 설정", {8, 26, 120, 18});
    csedtExSwitch_UnitDist = spin(grpExSwitch_UnitDist, "csedtExSwitch_UnitDist", {132, 24, 150, 22}, 1);
    csedtExSwitch_UnitDist->SetGaugeMaxValue(99999999);
    grpExSwitch_DrLogic = group(t1, "grpExSwitch_DrLogic", " -/+ DR 입력 로직", {4, 74, 364, 64});
    lblExSwitch_DrLogic = label(grpExSwitch_DrLogic, "lblExSwitch_DrLogic", "-/+ DR 입력 로직", {8, 26, 120, 18});
    cmbExSwitch_DrLogic = combo(grpExSwitch_DrLogic, "cmbExSwitch_DrLogic", {132, 24, 150, 22},
                                {QStringLiteral(" 0: Normal Open (A)"), QStringLiteral(" 1: Normal Close (B)")}, 0);
    grpExSwitch_NoiseFilterApplySet =
        group(t1, "grpExSwitch_NoiseFilterApplySet", "PA/PB 신호 노이즈 필터 기능", {4, 144, 364, 64});
    lblExSwitch_NoiseFilter =
        label(grpExSwitch_NoiseFilterApplySet, "lblExSwitch_NoiseFilter", "노이즈 필터", {8, 26, 120, 18});
    cmbExSwitch_NoiseFilter = combo(grpExSwitch_NoiseFilterApplySet, "cmbExSwitch_NoiseFilter", {132, 24, 150, 22},
                                    {QString::fromUtf8(" 0: 비활성"), QString::fromUtf8(" 1: 활성")}, 0);
    // The order of this array fixes each button's tag: 0 unit distance, 1 DR logic, 2 noise
    // filter, which are the cases onCfgSetBtnClickEvent switches on.
    QWidget* setParents[] = {grpExSwitch_UnitDist, grpExSwitch_DrLogic, grpExSwitch_NoiseFilterApplySet};
    for (int tag = 0; tag < 3; ++tag) {
        const QByteArray name = "imgCfgSetBtn" + QByteArray::number(tag);
        imgCfgSetBtn[tag] = pushImage(setParents[tag], name.constData(), tag, "BMP_BTN_7025", {70, 25}, {288, 22});
        imgCfgSetBtn[tag]->OnClick = [this, tag] { onCfgSetBtnClickEvent(tag); };
    }

    Label4 = subTitle(this, 2, "Label4", "이송 수행", {6, 518, 376, 21});
    imgMoveBtn[0] = pushImage(this, "imgMoveBtn0", 0, "BMP_MOVE_NO", {73, 39}, {10, 546});
    imgMoveBtn[0]->OnClick = [this] { btnExSwitch_MoveExClick(); };
    imgStopBtn[0] = pushImage(this, "imgStopBtn0", 0, "BMP_STOP_BTN0", {73, 39}, {230, 546});
    imgStopBtn[0]->OnClick = [this] { btnExSwitch_StopClick(); };
    imgStopBtn[1] = pushImage(this, "imgStopBtn1", 1, "BMP_STOP_BTN1", {73, 39}, {308, 546});
    imgStopBtn[1]->OnClick = [this] { btnExSwitch_EStopClick(); };

    connect(cmbExSwitch_AxisSelect, &QComboBox::activated, this, [this] { cmbExSwitch_AxisSelectChange(); });
    connect(cmbExSwitch_MoveMode, &QComboBox::activated, this, [this] { cmbExSwitch_MoveModeChange(true); });
    // Changing these lists or edits only marks the work data modified; nothing reaches the library
    // until a set button or the move button is pressed.
    for (QComboBox* c : {cmbExSwitch_DrLogic, cmbExSwitch_NoiseFilter})
        connect(c, &QComboBox::activated, this, [this] { ExSwitch_WorkDataModified(); });
    for (TQUENSpinEdit* e : {csedtExSwitch_Position, csedtExSwitch_UnitDist}) {
        e->OnChange = [this](TQUENSpinEdit*) { ExSwitch_WorkDataModified(); };
        WireSpinEdit(e);
    }
}

std::unique_ptr<WorkPage> MakeExternalSwitchPage(QWidget* owner) { return MakeWorkPage<TExternalSwitchForm>(owner); }

// The axis list is rebuilt on every show, so a changed axis count takes effect there.
void TExternalSwitchForm::FormShow() { InitAxisList(AxisCount.load()); }

// The second tab, holding unit distance, DR logic and noise filter, is shown only for an expert
// value of 1.
void TExternalSwitchForm::SetExpertMode(int expert) { pgcPulsar_Settings->setTabVisible(1, expert == 1); }

void TExternalSwitchForm::InitAxisList(int axisCount) {
    (void)axisCount;  // the list follows AxisCount
    const int count = AxisCount.load();
    fillAxisItems(cmbExSwitch_AxisSelect, count, "NULL");
    cmbExSwitch_AxisSelect->setCurrentIndex(0);
    if (keepsData(DevicePlatform.load())) {
        const int stored = axisField().i32(0);
        // A stored axis is used only inside 0..count-1 and below 64, the size of MoveModes; for
        // example, stored 5 with 4 axes keeps item 0 selected.
        if (stored >= 0 && stored < count && stored < 64) {
            CurrentAxis = stored;
            cmbExSwitch_AxisSelect->setCurrentIndex(stored);
            const int mode = modeField(stored).i32(0);
            // A stored mode outside 0..2 leaves the axis's current MoveModes entry as it is.
            if (mode >= 0 && mode <= 2)
                MoveModes[size_t(stored)] = mode;
            cmbExSwitch_MoveMode->setCurrentIndex(MoveModes[size_t(stored)]);
        }
    }
    // Called directly, because setCurrentIndex does not emit activated, the signal wired to this
    // handler.
    cmbExSwitch_AxisSelectChange();
    SetExpertMode(ExpertMode);
    pgcPulsar_Settings->setCurrentIndex(0);
}

void TExternalSwitchForm::cmbExSwitch_AxisSelectChange() {
    // With no axes CurrentAxis becomes -1, so axisChosen fails and the handler returns before
    // touching any table or library call.
    CurrentAxis = AxisCount.load() > 0 ? cmbExSwitch_AxisSelect->currentIndex() : -1;
    if (!axisChosen())
        return;  // "NULL": no axis, no table entry, no call
    cmbExSwitch_MoveMode->setCurrentIndex(MoveModes[size_t(CurrentAxis)]);
    // Writes the chosen axis back, so the next InitAxisList restores it.
    axisField().setI32(0, CurrentAxis);
    // Passing false means showing the stored mode does not mark the work data modified; it still
    // stores the mode and sets up the position field.
    cmbExSwitch_MoveModeChange(false);
    double unit = UnitDistValue;
    // Each Get result replaces its member only when the call returns 0; otherwise the last value
    // read or set stays, which on the first read is the member's start value (1.0, 0 or 1).
    if (CKrxLibBase::cmCfgUnitDist_Get(CurrentAxis, &unit) == 0)
        UnitDistValue = unit;
    csedtExSwitch_UnitDist->SetValue(UnitDistValue);
    int logic = DrLogic;
    if (CKrxLibBase::cmCfgMioProperty_Get(CurrentAxis, 3, &logic) == 0)
        DrLogic = logic;
    // A value outside 0..1 leaves the list with no selection.
    cmbExSwitch_DrLogic->setCurrentIndex(DrLogic >= 0 && DrLogic < 2 ? DrLogic : -1);
    int filter = NoiseFilter;
    if (CKrxLibBase::cmCfgFilter_Get(CurrentAxis, &filter) == 0)
        NoiseFilter = filter;
    cmbExSwitch_NoiseFilter->setCurrentIndex(NoiseFilter >= 0 && NoiseFilter < 2 ? NoiseFilter : -1);
}

void TExternalSwitchForm::cmbExSwitch_MoveModeChange(bool sender) {
    // The modified mark is set before the guards, so it is set even when no axis is chosen.
    if (sender)
        WorkDataModified = 1;
    if (!axisChosen())
        return;
    const int mode = cmbExSwitch_MoveMode->currentIndex();
    // -1 means no item is selected, and the stored mode is kept.
    if (mode < 0)
        return;
    MoveModes[size_t(CurrentAxis)] = mode;
    modeField(CurrentAxis).setI32(0, mode);
    UpdatePositionField(mode);
}

void TExternalSwitchForm::UpdatePositionField(int code) {
    // Codes 0 and 1, relative and absolute moves, need a value; 2 (velocity) and 5 disable the
    // value edit, and any other code leaves the field as it is.
    switch (code) {
    case 0:
    case 1:
        csedtExSwitch_Position->setEnabled(true);
        lblExSwitch_Position->setEnabled(true);
        // A relative move takes a distance, an absolute one a target position.
        lblExSwitch_Position->setText(code == 0 ? Lang("이송 거리", "Distance", "移送 距離")
                                                : Lang("이송 좌표", "Position", "移送 座標"));
        break;
    case 2:
    case 5:
        csedtExSwitch_Position->setEnabled(false);
        lblExSwitch_Position->setEnabled(false);
        break;
    default: break;
    }
}

void TExternalSwitchForm::btnExSwitch_MoveExClick() {
    if (!axisChosen())
        return;
    // The move is refused while the status snapshot shows any non-zero motion state for the axis.
    if (AxisStatusSnapshot.MotionState[CurrentAxis].load() != 0) {
        ShowNotice(Lang("선택된 축은 구동중이므로 외부 스위치 이송 작업을 수행할 수 없습니다.",
                        "Can't run External Switch Move because the selected axis is running.",
                        "選擇された 軸は 驅動中なので 外部スィッチ 移送 作業を 遂行する ことが できません."));
        return;
    }
    // MoveValue keeps the last value sent; a velocity move sends no value.
    switch (MoveModes[size_t(CurrentAxis)]) {
    case 0:
        MoveValue = csedtExSwitch_Position->GetValue();
        CPmxLib::mmExMoveStart(CurrentAxis, MoveValue);
        break;
    case 1:
        MoveValue = csedtExSwitch_Position->GetValue();
        CPmxLib::mmExMoveToStart(CurrentAxis, MoveValue);
        break;
    case 2: CPmxLib::mmExVMoveStart(CurrentAxis); break;
    default: break;
    }
}

void TExternalSwitchForm::btnExSwitch_StopClick() {
    if (axisChosen())
        CKrxLibBase::cmSxStop(CurrentAxis, 0, 0);
}

void TExternalSwitchForm::btnExSwitch_EStopClick() {
    if (axisChosen())
        CKrxLibBase::cmSxStopEmg(CurrentAxis);
}

void TExternalSwitchForm::onCfgSetBtnClickEvent(int tag) {
    if (!axisChosen())
        return;
    switch (tag) {
    case 0:
        UnitDistValue = csedtExSwitch_UnitDist->GetValue();
        CKrxLibBase::cmCfgUnitDist_Set(CurrentAxis, UnitDistValue);
        break;
    case 1:
        // DR logic is property 3 both here and in the Get in cmbExSwitch_AxisSelectChange.
        DrLogic = cmbExSwitch_DrLogic->currentIndex();
        CKrxLibBase::cmCfgMioProperty_Set(CurrentAxis, 3, DrLogic);
        break;
    case 2:
        NoiseFilter = cmbExSwitch_NoiseFilter->currentIndex();
        CKrxLibBase::cmCfgFilter_Set(CurrentAxis, NoiseFilter);
        break;
    default: break;
    }
}

void TExternalSwitchForm::ExSwitch_WorkDataModified() { WorkDataModified = 1; }

void TExternalSwitchForm::ShowSwitchInputState(int axis) {
    int state = SwitchState;
    // A failed read keeps the previous state; only state 1 is shown as active.
    if (CKrxLibBase::cmStReadMotionState(axis, &state) == 0)
        SwitchState = state;
    lblExSwitch_IsActiveResult->setText(SwitchState == 1 ? Lang("활성", "Active", "活性")
                                                         : Lang("비활성", "Inactive", "非活性"));
}

void TExternalSwitchForm::SetLanguage(int languageCode) {
    // Codes outside 0..3 change no captions, but the steps after this block still run.
    if (languageCode >= 0 && languageCode <= 3) {
        const LangPicker t = LangIn(languageCode);
        Label1->setText(t("외부 스위치 구동", "External Switch", "外部 スィッチ"));
        Label25->setText(t("외부 스위치 구동 축 선택", "Select ExSwitch Axis", "外部 スィッチ 驅動 軸 選擇"));
        lblExSwitch_AxisSelect->setText(t("축 선택", "Select Axis", "軸 選擇"));
        lblExSwitch_IsActive->setText(t("외부 스위치 입력 상태 :", "ExSwitch Input Status :", "外部 スィッチ 入力 狀態 :"));
        lblExSwitch_IsActiveResult->setText(t("비활성", "Inactive", "非活性"));
        Label3->setText(t("이송 축 설정", "Configuration", "移送 軸 設定"));
        pgcPulsar_Settings->setTabText(
            0, t("외부 스위치 구동 축 환경 설정", "ExSwitch Axis Config", "外部 スィッチ 驅動 軸 環境 設定"));
        lblExSwitch_MoveMode->setText(t("이송 모드", "Move Mode", "移送 モ-ド"));
        RefillCombo(cmbExSwitch_MoveMode, {t("상대좌표 이송", "Relative Move", "相對 座標 移送"),
                                           t("절대좌표 이송", "Absolute Move", "絶對 座標 移送"),
                                           t("속도 이송", "Velocity Move", "速度 移送")});
        lblExSwitch_Position->setText(t("이송 좌표", "Position", "移送 座標"));
        pgcPulsar_Settings->setTabText(1, t("기타 환경 설정", "Extra Cofig", "その他 環境 設定"));
        grpExSwitch_UnitDist->setTitle(t("단위 거리 설정", "Unit Distance", "單位 距離 設定"));
        lblExSwitch_UnitDist->setText(t("단위 거리 설정", "Unit Distance", "單位 距離 設定"));
        grpExSwitch_DrLogic->setTitle(t(" -/+ DR 입력 로직", " -/+ DR Input Logic", " -/+ DR ロジッグ"));
        lblExSwitch_DrLogic->setText(t(" -/+ DR 입력 로직", " -/+ DR Input Logic", " -/+ DR ロジッグ"));
        grpExSwitch_NoiseFilterApplySet->setTitle(
            t("PA/PB 신호 노이즈 필터 기능", "PA/PB Signal Noise Filter", "PA/PB 信號 ノイズ フィルタ- 機能"));
        lblExSwitch_NoiseFilter->setText(t("노이즈 필터", "Noise Filter", "ノイズ フィルタ-"));
        RefillCombo(cmbExSwitch_NoiseFilter,
                    {t("0: 비활성", "0: Inactive", "0: 非活性"), t("1: 활성", "1: Active", "1: 活性")});
        Label4->setText(t("이송 수행", "Transfer", "移送 遂行"));
        // For code 3 the generic title set above is replaced by ChineseTitle's text.
        if (languageCode == 3)
            Label1->setText(ChineseTitle("Op1ExtSwitch"));
    }
    // Code 5 disables the position edit and its label whatever the axis's mode; choosing mode 0 or
    // 1 enables them again.
    UpdatePositionField(5);
    // An empty list gives -1, so axisChosen fails and the switch state is not read.
    CurrentAxis = cmbExSwitch_AxisSelect->currentIndex();
    if (axisChosen())
        ShowSwitchInputState(CurrentAxis);
}
