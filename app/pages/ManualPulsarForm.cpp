/*
 * Drives pulsar-controlled motion for one axis at a time. Picking an axis reads its input mode,
 * gain, speed pattern, speed range, initial speed and A/B noise filter from the board library into
 * page fields, and UpdateControls(4) then shows those fields. User edits update the fields and
 * raise WorkDataModified, and the three Apply buttons and the speed setter write the fields back
 * to the board. The move button starts a home, velocity, relative or absolute pulsar move
 * according to the mode stored for that axis in MoveModes, and the stop button issues an emergency
 * stop. On PCI and NWIO platforms the chosen axis is also kept in a common section, so that
 * InitAxisList can restore it.
 */
#include "ManualPulsarForm.h"

#include "AppForms.h"
#include "AxisStatusSnapshot.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SpinNumber.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace pagecontrols;

namespace {

// The chosen pulsar axis as a 4-byte field of the common section. Only PCI and NWIO platforms have
// this field; every other platform gets an empty view.
ByteView pulsarAxisField(int platform) {
    if (platform != PlatformPci && platform != PlatformNwio)
        return {};
    return pagesections::CommonSection(platform, pulsardata::PulsarAxis, 4);
}

} // namespace

// Every axis starts in move mode 1 (velocity move) before the controls are built. This matches the
// index that buildControls selects in the mode combo.
TManualPulsarForm::TManualPulsarForm(QWidget* owner) : TMotionPageBase(PageManualPulsar, owner) {
    setObjectName(QStringLiteral("TManualPulsarForm"));
    setFixedSize(397, 614);
    MoveModes.fill(1);
    buildControls();
}

// The position spin and the home-type combo share one rectangle on the first tab.
// frontPositionField decides which of them is visible. The numbers 0 to 4 passed to the five speed
// edits match the Tag cases in csedtPulsar_SpeedCfgChange.
void TManualPulsarForm::buildControls() {
    Label1 = title(this, "Label1", "Manual Pulsar");
    Label25 = subTitle(this, 0, "Label25", "Pulsar 축 선택", {6, 28, 376, 21});
    lblPulsar_AxisSelect = label(this, "lblPulsar_AxisSelect", "Select Axis", {10, 56, 120, 18});
    cmbPulsar_AxisSelect = combo(this, "cmbPulsar_AxisSelect", {140, 54, 150, 22}, {});
    lblPulsar_IsActive = label(this, "lblPulsar_IsActive", "Pulsar 신호 입력 상태 :", {10, 84, 160, 18});
    lblPulsar_IsActiveResult = label(this, "lblPulsar_IsActiveResult", "비활성", {180, 84, 120, 18});
    Label3 = subTitle(this, 1, "Label3", "이송 축 설정", {6, 108, 376, 21});

    pgcPulsar_Settings = BuildSettingsTabs("pgcPulsar_Settings", {6, 134, 376, 380}, true,
                                           {{&tabPulsar_ConfigSet, "tabPulsar_ConfigSet", "Pulsar Axis Config"},
                                            {&tabPulsar_SpeedSet, "tabPulsar_SpeedSet", "Speed Config"},
                                            {&tabPulsar_ExConfigSet, "tabPulsar_ExConfigSet", "Extra Config"}});

    QWidget* t0 = tabPulsar_ConfigSet;
    lblPulsar_MoveMode = label(t0, "lblPulsar_MoveMode", "Pulsar Mode Select", {8, 8, 130, 18});
    cmbPulsar_MoveMode = combo(t0, "cmbPulsar_MoveMode", {150, 6, 200, 22},
                               {QStringLiteral("0: Home Return"), QStringLiteral("1: Velocity Move"),
                                QStringLiteral("2: Relative Move"), QStringLiteral("3: Absolute Move")});
    cmbPulsar_MoveMode->setCurrentIndex(1);
    lblPulsar_Position = label(t0, "lblPulsar_Position", "Position", {8, 36, 130, 18});
    csedtPulsar_Position = spin(t0, "csedtPulsar_Position", 0, {150, 34, 200, 22}, -1, -1, 3, 1000);
    // Placed exactly over csedtPulsar_Position. The call just below brings this combo to the front
    // first.
    cmbPulsar_HomeType = combo(t0, "cmbPulsar_HomeType", {150, 34, 200, 22},
                               {QStringLiteral("COMMAND Mode"), QStringLiteral("ORG Mode")});
    cmbPulsar_HomeType->setCurrentIndex(0);
    frontPositionField(false);
    lblPulsar_MaxVel = label(t0, "lblPulsar_MaxVel", "Max Speed", {8, 64, 130, 18});
    csedtPulsar_MaxSpeed = spin(t0, "csedtPulsar_MaxSpeed", 0, {150, 62, 200, 22}, -1, -1, 3, 10000);
    grpPulsar_InMode = group(t0, "grpPulsar_InMode", "Pulsar Input Mode", {4, 92, 364, 90});
    lblPulsar_InputMode = label(grpPulsar_InMode, "lblPulsar_InputMode", "Input Mode", {8, 24, 120, 18});
    cmbPulsar_InputMode =
        combo(grpPulsar_InMode, "cmbPulsar_InputMode", {140, 22, 140, 22},
              {QStringLiteral(" 0: 1X A/B "), QStringLiteral(" 1: 2X A/B "), QStringLiteral(" 2: 4X A/B "),
               QStringLiteral(" 3: CW/CCW ")});
    cmbPulsar_InputMode->view()->setMinimumWidth(240);  // before the list first opens
    chkPulsar_IsInverse = check(grpPulsar_InMode, "chkPulsar_IsInverse", "Inverse Move", {8, 54, 150, 20});
    grpPulsar_GainSet = group(t0, "grpPulsar_GainSet", "PA/PB In/Out Pulse Config", {4, 188, 364, 90});
    lblPulsar_GainFactor = label(grpPulsar_GainSet, "lblPulsar_GainFactor", "Gain Factor", {8, 24, 120, 18});
    csedtPulsar_GainFactor = spin(grpPulsar_GainSet, "csedtPulsar_GainFactor", 0, {140, 22, 120, 22}, 1, 32, 0, 1);
    lblPulsar_DivFactor = label(grpPulsar_GainSet, "lblPulsar_DivFactor", "Division Factor", {8, 54, 120, 18});
    csedtPulsar_DivFactor =
        spin(grpPulsar_GainSet, "csedtPulsar_DivFactor", 0, {140, 52, 120, 22}, 1, 2048, 0, 2048);
    // One button strip is loaded once and shared by all three Apply images. The third parent is
    // filled in only after the noise-filter group exists, which is why the loop that uses
    // cfgParents comes after that group is built.
    const QPixmap apply = LoadStrip("BMP_BTN_7025");
    QWidget* cfgParents[3] = {grpPulsar_InMode, grpPulsar_GainSet, nullptr};

    QWidget* t1 = tabPulsar_SpeedSet;
    lblPulsar_SpdMode = label(t1, "lblPulsar_SpdMode", "Speed Mode", {8, 8, 120, 18});
    cmbPulsar_SpdMode = combo(t1, "cmbPulsar_SpdMode", {128, 6, 140, 22},
                              {QStringLiteral("0: Constant"), QStringLiteral("1: Trapezoidal"),
                               QStringLiteral("2: S-Curve")});
    cmbPulsar_SpdMode->setCurrentIndex(2);
    lblPulsar_MaxPPS = label(t1, "lblPulsar_MaxPPS", "Motion Max Speed", {8, 36, 120, 18});
    csedtPulsar_MaxPPS = spin(t1, "csedtPulsar_MaxPPS", 0, {128, 34, 140, 22}, -1, -1, 3, 655350);
    csedtPulsar_MaxPPS->SetGaugeMinValue(6553.5);
    csedtPulsar_MaxPPS->SetGaugeMaxValue(6553500);
    lblPulsar_MinPPS = label(t1, "lblPulsar_MinPPS", "Motino Min Speed", {8, 64, 120, 18});
    edtPulsar_MinPPS = readOnlyEdit(t1, "edtPulsar_MinPPS", "10", {128, 62, 140, 22});
    lblPulsar_IniSpd = label(t1, "lblPulsar_IniSpd", "Initial Speed", {8, 92, 120, 18});
    csedtPulsar_IniSpd = spin(t1, "csedtPulsar_IniSpd", 1, {128, 90, 140, 22}, -1, -1, 3, 0);
    lblPulsar_Vel = label(t1, "lblPulsar_Vel", "Working Velocity", {8, 120, 120, 18});
    csedtPulsar_Vel = spin(t1, "csedtPulsar_Vel", 2, {128, 118, 140, 22}, -1, -1, 3, 10000);
    lblPulsar_Acc = label(t1, "lblPulsar_Acc", "Acceleration", {8, 148, 120, 18});
    csedtPulsar_Acc = spin(t1, "csedtPulsar_Acc", 3, {128, 146, 140, 22}, -1, -1, 3, 100000);
    lblPulsar_Dec = label(t1, "lblPulsar_Dec", "Deceleration", {8, 176, 120, 18});
    csedtPulsar_Dec = spin(t1, "csedtPulsar_Dec", 4, {128, 174, 140, 22}, -1, -1, 3, 100000);
    // A unit beside each speed and rate.
    const char* units[] = {"lblPulsar_MaxPPSUnit", "lblPulsar_MinPPSUnit", "lblPulsar_IniUnit",
                           "lblPulsar_VelUnit", "lblPulsar_AccUnit", "lblPulsar_DecUnit"};
    // Each unit label sits at y = 36 + 28 × i, level with its edit: i = 0 gives 36 (Max PPS) and i
    // = 5 gives 176 (Deceleration). The first four rows are speeds, so they get Pulses/sec; Accel
    // and Decel are rates, so they get Pulses/sec².
    for (int i = 0; i < 6; ++i)
        label(t1, units[i], i < 4 ? "( Pulses/sec )" : "( Pulses/sec² )", {274, 36 + 28 * i, 90, 18});
    chkPulsar_SpdSync = check(t1, "chkPulsar_SpdSync", "Synchronous Change for Accel && Decel", {8, 204, 300, 20});
    chkPulsar_SpdSync->setChecked(true);
    btnPulsar_SpdSet = button(t1, "btnPulsar_SpdSet", "APPLY", {270, 232, 80, 24});
    btnPulsar_SpdSet->hide();

    grpPulsar_NoiseFilterAB =
        group(tabPulsar_ExConfigSet, "grpPulsar_NoiseFilterAB", "PA/PB Signal Noise Filter", {4, 4, 364, 90});
    lblPulsar_NoiseFilterAB =
        label(grpPulsar_NoiseFilterAB, "lblPulsar_NoiseFilterAB", "Noise Filter", {8, 24, 120, 18});
    cmbPulsar_NoiseFilterAB = combo(grpPulsar_NoiseFilterAB, "cmbPulsar_NoiseFilterAB", {140, 22, 140, 22},
                                    {QStringLiteral("Inactive"), QStringLiteral("Active")});
    cmbPulsar_NoiseFilterAB->setCurrentIndex(1);
    // The noise-filter group now exists, so it can fill the slot the Apply loop reads for tag 2.
    cfgParents[2] = grpPulsar_NoiseFilterAB;

    // Three Apply images: tag 0 writes the input mode, tag 1 the gain and division, tag 2 the
    // noise filter. Each sits at the same spot inside its own group. Frame 0 is the resting state,
    // 1 is hover and release, and 2 is pressed.
    for (int tag = 0; tag < 3; ++tag) {
        const QByteArray name = "imgCfgBtn" + QByteArray::number(tag);
        auto* img = new PageImage(cfgParents[tag], name.constData(), tag, apply, {70, 25});
        img->move(290, 56);
        img->PaintFrame(0);
        img->OnHover = [img] { img->PaintFrame(1); };
        img->OnLeave = [img] { img->PaintFrame(0); };
        img->OnDown = [img] { img->PaintFrame(2); };
        img->OnUp = [img] { img->PaintFrame(1); };
        img->OnClick = [this, tag] { onCfgBtnClickEvent(tag); };
        imgCfgBtn[tag] = img;
        const QByteArray lname = "lblCfgBtn" + QByteArray::number(tag);
        lblCfgBtn[tag] = label(cfgParents[tag], lname.constData(), "Apply", {290, 56, 70, 25});
        lblCfgBtn[tag]->setAlignment(Qt::AlignCenter);
        // The caption label lies on top of the image. Without this attribute the label would take
        // the clicks and the Apply handler would never run.
        lblCfgBtn[tag]->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    Label4 = subTitle(this, 2, "Label4", "이송 수행", {6, 518, 376, 21});
    // The move and stop images use the same three-frame hover and press scheme as the Apply
    // buttons. Move calls btnPulsar_MoveClick and stop calls btnPulsar_EStopClick.
    auto* move = new PageImage(this, "imgMoveBtn0", 0, LoadStrip("BMP_MOVE_NO"), {73, 39});
    move->move(10, 546);
    move->OnHover = [move] { move->PaintFrame(1); };
    move->OnLeave = [move] { move->PaintFrame(0); };
    move->OnDown = [move] { move->PaintFrame(2); };
    move->OnUp = [move] { move->PaintFrame(1); };
    move->OnClick = [this] { btnPulsar_MoveClick(); };
    move->PaintFrame(0);
    imgMoveBtn[0] = move;
    auto* stop = new PageImage(this, "imgStopBtn0", 0, LoadStrip("BMP_STOP_BTN0"), {73, 39});
    stop->move(308, 546);
    stop->OnHover = [stop] { stop->PaintFrame(1); };
    stop->OnLeave = [stop] { stop->PaintFrame(0); };
    stop->OnDown = [stop] { stop->PaintFrame(2); };
    stop->OnUp = [stop] { stop->PaintFrame(1); };
    stop->OnClick = [this] { btnPulsar_EStopClick(); };
    stop->PaintFrame(0);
    imgStopBtn[0] = stop;

    // Combos: user changes only (code sets indexes and runs the handler itself).
    connect(cmbPulsar_AxisSelect, &QComboBox::activated, this, [this] { cmbPulsar_AxisSelectChange(); });
    // Passing true marks the page modified. The refresh calls in FormShow and the axis handler
    // pass false, so they leave the flag alone.
    connect(cmbPulsar_MoveMode, &QComboBox::activated, this, [this] { cmbPulsar_MoveModeChange(true); });
    connect(cmbPulsar_HomeType, &QComboBox::activated, this, [this] { cmbPulsar_HomeTypeChange(); });
    connect(cmbPulsar_SpdMode, &QComboBox::activated, this, [this] { cmbPulsar_SpdModeChange(true); });
    connect(cmbPulsar_NoiseFilterAB, &QComboBox::activated, this, [this] { cmbPulsar_NoiseFilterABChange(); });
    connect(cmbPulsar_InputMode, &QComboBox::activated, this, [this] { Pulsar_WorkDataModified(); });
    connect(chkPulsar_IsInverse, &QCheckBox::clicked, this, [this] { Pulsar_WorkDataModified(); });
    connect(chkPulsar_SpdSync, &QCheckBox::clicked, this, [this] { Pulsar_WorkDataModified(); });
    connect(btnPulsar_SpdSet, &QPushButton::clicked, this, [this] { btnPulsar_SpdSetClick(); });
    // Typed positions pass true, so they raise WorkDataModified. FormShow calls the same handler
    // with false just to copy the current value into MoveValue.
    csedtPulsar_Position->OnChange = [this](TQUENSpinEdit*) { csedtPulsar_PositionChange(true); };
    for (TQUENSpinEdit* e : {csedtPulsar_GainFactor, csedtPulsar_DivFactor, csedtPulsar_MaxSpeed})
        e->OnChange = [this](TQUENSpinEdit*) { Pulsar_WorkDataModified(); };
    // The five speed edits share one handler, which tells them apart by their Tag. Gain, division
    // and max speed only raise the modified flag.
    for (TQUENSpinEdit* e : {csedtPulsar_MaxPPS, csedtPulsar_IniSpd, csedtPulsar_Vel, csedtPulsar_Acc, csedtPulsar_Dec})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtPulsar_SpeedCfgChange(s); };
    for (TQUENSpinEdit* e : {csedtPulsar_GainFactor, csedtPulsar_DivFactor, csedtPulsar_Position,
                             csedtPulsar_MaxSpeed, csedtPulsar_MaxPPS, csedtPulsar_IniSpd, csedtPulsar_Vel,
                             csedtPulsar_Acc, csedtPulsar_Dec})
        WireSpinEdit(e);
    UpdateControls(1);
}

std::unique_ptr<WorkPage> MakeManualPulsarPage(QWidget* owner) { return MakeWorkPage<TManualPulsarForm>(owner); }

void TManualPulsarForm::FormCreate() {
    // One entry for every axis a platform can have, whatever the count now.
    MoveModes.fill(1);
}

void TManualPulsarForm::FormClose() {}

// WorkDataModified is saved before the refresh and reset afterwards if it was 0. Refilling the
// combos and re-running the handlers then does not leave a clean page marked as edited.
void TManualPulsarForm::FormShow() {
    const int modified = WorkDataModified;
    fillAxisItems(cmbPulsar_AxisSelect, AxisCount.load(), "NULL");
    cmbPulsar_AxisSelect->setCurrentIndex(0);
    cmbPulsar_AxisSelectChange();
    cmbPulsar_SpdModeChange(false);
    csedtPulsar_PositionChange(false);
    if (modified == 0)
        WorkDataModified = 0;
    // The Speed and Extra tabs are visible only when ExpertMode is 1. The page always opens on the
    // first tab.
    SetExpertMode(ExpertMode);
    pgcPulsar_Settings->setCurrentIndex(0);
}

void TManualPulsarForm::SetExpertMode(int expert) {
    pgcPulsar_Settings->setTabVisible(1, expert == 1);
    pgcPulsar_Settings->setTabVisible(2, expert == 1);
}

// The selection depends on the platform. With no axes, index 0 is chosen. On PCI or NWIO, the
// stored axis is used when it lies in 0..count-1, otherwise 0: for example, with 4 axes a stored 6
// falls back to 0. Any other platform gets -1, which leaves the combo with no current item.
void TManualPulsarForm::InitAxisList(int axisCount) {
    (void)axisCount;  // the list follows AxisCount
    const int modified = WorkDataModified;
    fillAxisItems(cmbPulsar_AxisSelect, AxisCount.load(), "NULL");
    const int count = AxisCount.load();
    const int platform = DevicePlatform.load();
    if (count <= 0) {
        cmbPulsar_AxisSelect->setCurrentIndex(0);
    } else if (platform == PlatformPci || platform == PlatformNwio) {
        const int stored = pulsarAxisField(platform).i32(0);
        cmbPulsar_AxisSelect->setCurrentIndex(stored >= 0 && stored < count ? stored : 0);
    } else {
        cmbPulsar_AxisSelect->setCurrentIndex(-1);
    }
    cmbPulsar_AxisSelectChange();
    if (modified == 0)
        WorkDataModified = 0;
}

// --- handlers ----------------------------------------------------------------------

void TManualPulsarForm::cmbPulsar_AxisSelectChange() {
    // With no axes the handler returns before touching CurrentAxis, so the previous value is kept.
    if (AxisCount.load() < 1)
        return;
    // This may be -1 when the combo has no current item. axisChosen decides below whether anything
    // is read.
    CurrentAxis = cmbPulsar_AxisSelect->currentIndex();
    if (!axisChosen())
        return;  // no axis chosen: nothing to read or show
    // The axis is stored only once the platform form reports ready. The stored value is what
    // InitAxisList restores on a later refresh.
    if (PlatformSelectForm && PlatformSelectForm->PlatformReady)
        pulsarAxisField(DevicePlatform.load()).setI32(0, CurrentAxis);
    // Order matters: the device values are read into the fields before UpdateControls(4) shows
    // them. That axis's saved move mode is then restored and applied with sender false, so the
    // page is not marked modified.
    ShowPulsarInputState(CurrentAxis);
    ReadAxisSettings(CurrentAxis);
    UpdateControls(4);
    cmbPulsar_MoveMode->setCurrentIndex(MoveModes[size_t(CurrentAxis)]);
    cmbPulsar_MoveModeChange(false);
}

// A failed query (nonzero return) keeps the last known PulsarActive. Any nonzero state is shown as
// active.
void TManualPulsarForm::ShowPulsarInputState(int axis) {
    int active = PulsarActive;
    if (CPmxLib::mmPlsrIsActive(axis, &active) == 0)
        PulsarActive = active;
    lblPulsar_IsActiveResult->setText(PulsarActive ? Lang("활성", "Active", "活性") : Lang("비활성", "Inactive", "非活性"));
}

// The same temporaries are reused for every getter. Each result is copied out right after its own
// call returns 0, so an earlier call's values never reach a later field.
void TManualPulsarForm::ReadAxisSettings(int axis) {
    // A failed read leaves the page's value as it was.
    int i1 = 0, i2 = 0;
    double d1 = 0, d2 = 0, d3 = 0;
    if (CKrxLibBase::cmPlsrInMode_Get(axis, &i1, &i2) == 0)
        InputMode = i1, IsInverse = i2;
    if (CKrxLibBase::cmPlsrGain_Get(axis, &i1, &i2) == 0)
        GainFactor = i1, DivFactor = i2;
    if (CKrxLibBase::cmCfgSpeedPattern_Get(axis, &i1, &d1, &d2, &d3) == 0)
        SpdMode = i1, WorkSpeed = d1, Accel = d2, Decel = d3;
    if (CKrxLibBase::cmCfgSpeedRange_Get(axis, &d1, &d2) == 0)
        MinPps = d1, MaxPps = d2;
    if (CKrxLibBase::cmSxOptIniSpeed_Get(axis, &d1) == 0)
        IniSpeed = d1;
    if (CKrxLibBase::cmCfgFilterAB_Get(axis, 1, &i1) == 0)
        NoiseFilterAB = i1;
}

// Kinds 0 to 3 are the move-mode indexes and switch the position controls. Kind 4 pushes the
// fields read from the device into every settings control. Any other kind, such as the -1 of an
// empty mode combo, does nothing.
void TManualPulsarForm::UpdateControls(int kind) {
    switch (kind) {
    case 0:
        lblPulsar_Position->setText(Lang("원점 복귀 모드", "Home Return Mode", "原点 復歸 モ-ド"));
        lblPulsar_Position->setEnabled(true);
        csedtPulsar_Position->setEnabled(false);
        cmbPulsar_HomeType->setEnabled(true);
        frontPositionField(false);
        // Home return reads the home-type combo back into HomeType at once, so a later move uses
        // what is on screen.
        cmbPulsar_HomeTypeChange();
        break;
    case 1:
        // Velocity move needs neither a target nor a home type. Both are disabled, but whichever
        // one is in front stays in front.
        lblPulsar_Position->setEnabled(false);
        csedtPulsar_Position->setEnabled(false);
        cmbPulsar_HomeType->setEnabled(false);
        break;
    case 2:
    case 3:
        // Kind 2 is a relative move, so the value is a distance. Kind 3 is absolute, so the value
        // is a target position.
        lblPulsar_Position->setText(kind == 2 ? Lang("이송 거리", "Distance", "移送 距離")
                                              : Lang("이송 좌표", "Position", "移送 座標"));
        lblPulsar_Position->setEnabled(true);
        csedtPulsar_Position->setEnabled(true);
        frontPositionField(true);
        cmbPulsar_HomeType->setEnabled(false);
        break;
    case 4: {
        // While showingRead_ is set, a zero pushed into a speed edit is not taken as a typed zero.
        // Clearing zeroEdit_ drops any pending typed zero from before.
        showingRead_ = true;
        zeroEdit_ = nullptr;
        // An index outside the combo becomes -1, which shows no item. For example, InputMode 5
        // with four items gives -1.
        cmbPulsar_InputMode->setCurrentIndex(InputMode >= 0 && InputMode < cmbPulsar_InputMode->count() ? InputMode
                                                                                                       : -1);
        chkPulsar_IsInverse->setChecked(IsInverse != 0);
        csedtPulsar_GainFactor->SetValue(GainFactor);
        csedtPulsar_DivFactor->SetValue(DivFactor);
        cmbPulsar_SpdMode->setCurrentIndex(SpdMode >= 0 && SpdMode < 3 ? SpdMode : -1);
        // The minimum text is written after MaxPPS's value. If the MaxPPS change handler runs and
        // writes its MaxPps / 65535 figure, the device's own minimum still ends up shown.
        const double minPps = MinPps;
        csedtPulsar_MaxPPS->SetValue(MaxPps);
        edtPulsar_MinPPS->setText(QString::number(minPps, 'g', 15));
        csedtPulsar_IniSpd->SetValue(IniSpeed);
        csedtPulsar_Vel->SetValue(WorkSpeed);
        csedtPulsar_Acc->SetValue(Accel);
        csedtPulsar_Dec->SetValue(Decel);
        cmbPulsar_NoiseFilterAB->setCurrentIndex(NoiseFilterAB >= 0 && NoiseFilterAB < 2 ? NoiseFilterAB : -1);
        showingRead_ = false;
        break;
    }
    default: break;
    }
}

// Both controls share one rectangle. The back one is hidden and the front one is shown and raised,
// so exactly one is visible.
void TManualPulsarForm::frontPositionField(bool edit) {
    QWidget* front = edit ? static_cast<QWidget*>(csedtPulsar_Position) : cmbPulsar_HomeType;
    QWidget* back = edit ? static_cast<QWidget*>(cmbPulsar_HomeType) : csedtPulsar_Position;
    back->hide();
    front->show();
    front->raise();
}

// The mode is stored for the current axis only when an axis is chosen and the combo has a
// selection. It comes back when that axis is selected again.
void TManualPulsarForm::cmbPulsar_MoveModeChange(bool sender) {
    if (sender)
        WorkDataModified = 1;
    const int mode = cmbPulsar_MoveMode->currentIndex();
    if (axisChosen() && mode >= 0)
        MoveModes[size_t(CurrentAxis)] = mode;
    UpdateControls(mode);
}

// Read by home-return moves (mode 0) as the home type argument.
void TManualPulsarForm::cmbPulsar_HomeTypeChange() { HomeType = cmbPulsar_HomeType->currentIndex(); }

void TManualPulsarForm::csedtPulsar_PositionChange(bool sender) {
    if (sender)
        WorkDataModified = 1;
    // MoveValue is the distance for relative moves and the target for absolute moves.
    MoveValue = csedtPulsar_Position->GetValue();
}

void TManualPulsarForm::cmbPulsar_SpdModeChange(bool sender) {
    if (sender)
        WorkDataModified = 1;
    // Stored only. The speed pattern reaches the board through btnPulsar_SpdSetClick.
    SpdMode = cmbPulsar_SpdMode->currentIndex();
}

// The new filter state reaches the board only when the tag-2 Apply button is clicked.
void TManualPulsarForm::cmbPulsar_NoiseFilterABChange() {
    WorkDataModified = 1;
    NoiseFilterAB = cmbPulsar_NoiseFilterAB->currentIndex();
}

void TManualPulsarForm::Pulsar_WorkDataModified() { WorkDataModified = 1; }

// Zero values are never stored in the fields; a typed zero only arms zeroEdit_. The next nonzero
// change in that same edit is treated as a digit typed in front of the zero and scaled back. Any
// other nonzero value is stored in the field chosen by the edit's Tag.
void TManualPulsarForm::csedtPulsar_SpeedCfgChange(TQUENSpinEdit* sender) {
    if (!sender)
        return;
    const double v = sender->GetValue();
    if (v == 0) {
        // A value shown from the device is not a typed zero; nor is a field
        // the user emptied or began with "-", which holds no zero for the
        // next digit to land before.
        if (!showingRead_ && ParseDecimal(sender->text()))
            zeroEdit_ = sender;
        return;
    }
    if (zeroEdit_ == sender) {
        // The digit typed into an edit showing 0 landed before its zero.
        zeroEdit_ = nullptr;
        // For example, typing 5 in front of a shown 0 gives 50; this sets it back to 5 and puts
        // the cursor after the 5. The return means this change itself is not stored here.
        sender->SetValue(v * 0.1);
        sender->setCursorPosition(1);
        return;
    }
    zeroEdit_ = nullptr;
    WorkDataModified = 1;
    switch (sender->property("Tag").toInt()) {
    case 0:
        MaxPps = v;
        // Only the displayed minimum follows the maximum; the MinPps field is not changed. For
        // example, 655350 shows "10.00".
        edtPulsar_MinPPS->setText(QString::asprintf("%0.2f", MaxPps / 65535.0));
        break;
    case 1: IniSpeed = v; break;
    case 2:
        WorkSpeed = v;
        // The working velocity is mirrored into the Max Speed field on the first tab. That edit's
        // own handler only raises the modified flag.
        csedtPulsar_MaxSpeed->SetValue(WorkSpeed);
        break;
    case 3:
        Accel = v;
        followWhenSynced(chkPulsar_SpdSync, csedtPulsar_Dec, Accel);
        break;
    case 4:
        Decel = v;
        followWhenSynced(chkPulsar_SpdSync, csedtPulsar_Acc, Decel);
        break;
    default: break;
    }
}

// Tag 0 reads the input-mode combo and checkbox at click time. Tag 1 truncates the gain and
// division spins to integers. Tag 2 writes NoiseFilterAB, which the combo handler already keeps
// current. A call does nothing unless an axis is chosen.
void TManualPulsarForm::onCfgBtnClickEvent(int tag) {
    if (!axisChosen())
        return;
    switch (tag) {
    case 0:
        InputMode = cmbPulsar_InputMode->currentIndex();
        IsInverse = chkPulsar_IsInverse->isChecked() ? 1 : 0;
        CKrxLibBase::cmPlsrInMode_Set(CurrentAxis, InputMode, IsInverse);
        break;
    case 1:
        GainFactor = static_cast<int>(csedtPulsar_GainFactor->GetValue());
        DivFactor = static_cast<int>(csedtPulsar_DivFactor->GetValue());
        CKrxLibBase::cmPlsrGain_Set(CurrentAxis, GainFactor, DivFactor);
        break;
    case 2: CKrxLibBase::cmCfgFilterAB_Set(CurrentAxis, 1, NoiseFilterAB); break;
    default: break;
    }
}

// Writes the page fields, which the speed edits keep current as they are typed. Only the maximum
// is passed to the range setter; MinPps is not sent.
void TManualPulsarForm::btnPulsar_SpdSetClick() {
    if (!axisChosen())
        return;
    CKrxLibBase::cmCfgSpeedPattern_Set(CurrentAxis, SpdMode, WorkSpeed, Accel, Decel);
    CKrxLibBase::cmCfgSpeedRange_Set(CurrentAxis, MaxPps);
    CKrxLibBase::cmSxOptIniSpeed_Set(CurrentAxis, IniSpeed);
}

void TManualPulsarForm::btnPulsar_MoveClick() {
    if (!axisChosen())
        return;
    // An axis whose snapshot MotionState is nonzero is refused with a notice. No move is started
    // for it.
    if (AxisStatusSnapshot.MotionState[CurrentAxis].load() != 0) {
        ShowNotice(Lang("선택된 축은 구동중이므로 Manual Pulsar 작업을 수행할 수 없습니다.",
                        "Can't run Manual Pulsar Action because selected axes(axis) are(is) running now.",
                        "選擇された 軸は 驅動中なので マニュアル パルス 作業を 遂行することが できません."));
        return;
    }
    // The mode saved for this axis chooses the move: 0 homes with HomeType, 1 is a velocity move,
    // 2 moves by MoveValue, 3 moves to MoveValue. Any other value starts nothing, and the input
    // state is refreshed afterwards in every case.
    switch (MoveModes[size_t(CurrentAxis)]) {
    case 0: CKrxLibBase::cmPlsrHomeMoveStart(CurrentAxis, HomeType); break;
    case 1: CKrxLibBase::cmPlsrVMoveStart(CurrentAxis); break;
    case 2: CKrxLibBase::cmPlsrMoveStart(CurrentAxis, MoveValue); break;
    case 3: CKrxLibBase::cmPlsrMoveToStart(CurrentAxis, MoveValue); break;
    default: break;
    }
    ShowPulsarInputState(CurrentAxis);
}

// Unlike the move button, this does not check whether the axis is running. The emergency stop goes
// to the chosen axis directly.
void TManualPulsarForm::btnPulsar_EStopClick() {
    if (!axisChosen())
        return;
    CKrxLibBase::cmSxStopEmg(CurrentAxis);
    ShowPulsarInputState(CurrentAxis);
}

// --- captions ----------------------------------------------------------------------

void TManualPulsarForm::SetLanguage(int languageCode) {
    // Codes 0 to 3 relabel every caption through the LangIn picker. Code 3 also replaces the title
    // with the ChineseTitle text.
    if (languageCode >= 0 && languageCode <= 3) {
        const LangPicker t = LangIn(languageCode);
        Label1->setText(QStringLiteral("Manual Pulsar"));
        Label25->setText(t("Pulsar 축 선택", "Pulsar Axis Select", "パルス 軸 選擇"));
        lblPulsar_AxisSelect->setText(QStringLiteral("Select Axis"));
        lblPulsar_IsActive->setText(t("Pulsar 신호 입력 상태 :", "Pulsar Input Status :", "パルス 信號 入力 狀態 :"));
        // This resets the status text to its inactive wording. The query at the end of the method
        // then puts back the real state.
        lblPulsar_IsActiveResult->setText(t("비활성", "Inactive", "非活性"));
        Label3->setText(t("이송 축 설정", "Configuration", "移送 軸 設定"));
        pgcPulsar_Settings->setTabText(0, QStringLiteral("Pulsar Axis Config"));
        lblPulsar_MoveMode->setText(QStringLiteral("Pulsar Mode Select"));
        RefillCombo(cmbPulsar_MoveMode, {t("0: 원점 복귀", "0: Home Return", "0: 原点 復歸"),
                                         t("1: 속도 이송", "1: Velocity Move", "1: 速度 移送"),
                                         t("2: 상대좌표 이송", "2: Relative Move", "2: 相對 座標 移送"),
                                         t("3: 절대좌표 이송", "3: Absolute Move", "3: 絶對 座標 移送")});
        lblPulsar_Position->setText(t("이송 좌표", "Position", "移送 座標"));
        lblPulsar_MaxVel->setText(t("최대 작업 속도", "Max Speed", "最大 作業 速度"));
        grpPulsar_InMode->setTitle(QStringLiteral("Pulsar Input Mode"));
        lblPulsar_InputMode->setText(QStringLiteral("Input Mode"));
        chkPulsar_IsInverse->setText(t("역방향 구동", "Inverse Move", "逆方向 驅動"));
        for (QLabel* l : lblCfgBtn)
            l->setText(t("적용", "Apply", "適用"));
        grpPulsar_GainSet->setTitle(
            t("PA/PB 입력 대비 출력 펄스 설정", "PA/PB In/Out Pulse Config", "PA/PB 入力 備え 出力 パルス 設定"));
        lblPulsar_GainFactor->setText(t("Gain Factor", "Gain Factor", "ゲ-ン ファクタ-"));
        lblPulsar_DivFactor->setText(t("Division Factor", "Division Factor", "ディビジョン"));
        pgcPulsar_Settings->setTabText(1, QStringLiteral("Speed Config"));
        lblPulsar_SpdMode->setText(QStringLiteral("Speed Mode"));
        RefillCombo(cmbPulsar_SpdMode, SpeedModeItems(languageCode));
        lblPulsar_MaxPPS->setText(t("모션 최대 속도", "Motion Max Speed", "最大 速度"));
        lblPulsar_MinPPS->setText(t("모션 최저 속도", "Motino Min Speed", "最低 速度"));
        lblPulsar_IniSpd->setText(QStringLiteral("Initial Speed"));
        lblPulsar_Vel->setText(QStringLiteral("Working Velocity"));
        lblPulsar_Acc->setText(QStringLiteral("Acceleration"));
        lblPulsar_Dec->setText(QStringLiteral("Deceleration"));
        chkPulsar_SpdSync->setText(
            t("가감속도 동시 변경", "Synchronous Change for Accel && Decel", "加減速度 同時 變更"));
        btnPulsar_SpdSet->setText(t("적용", "Apply", "適用"));
        pgcPulsar_Settings->setTabText(2, QStringLiteral("Extra Config"));
        grpPulsar_NoiseFilterAB->setTitle(QStringLiteral("PA/PB Signal Noise Filter"));
        lblPulsar_NoiseFilterAB->setText(QStringLiteral("Noise Filter"));
        RefillCombo(cmbPulsar_NoiseFilterAB, {t("비활성", "Inactive", "非活性"), t("활성", "Active", "活性")});
        Label4->setText(t("이송 수행", "Transfer", "移送 遂行"));
        if (languageCode == 3)
            Label1->setText(ChineseTitle("Op1ManualPulsar"));
    }
    // CurrentAxis is re-read from the combo for every language code. The pulsar state is queried
    // again only when an axis is chosen.
    CurrentAxis = cmbPulsar_AxisSelect->currentIndex();
    if (axisChosen())
        ShowPulsarInputState(CurrentAxis);
}
