/*
 * Builds and drives a linear-interpolation motion page. It lays out the controls and keeps the
 * page's work data in per-platform byte sections: one common block plus one record per axis.
 * Control handlers write edits into those sections, and SaveWorkData and LoadWorkData move whole
 * sets of values between controls and sections. A move takes a MoveSnapshot of the listed axes and
 * their targets, maps those axes onto map 0, sets the map's speed pattern and starts one line
 * motion through the selected platform's library. Repeat runs go to a worker that replays the
 * latest snapshot, while UpdateControls(7, …) locks and unlocks the moving axes as a remembered
 * set.
 */
#include "LinearInterpolationForm.h"

#include "AxesSelForm.h"
#include "AxisStatusSnapshot.h"
#include "GuiPost.h"
#include "GuiWaits.h"
#include "MoveFlags.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PlatformSelectForm.h"
#include "PlatformCalls.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "AppForms.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "WorkDataFields.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace lindata;
using namespace pagecontrols;

// Each call is given the platform explicitly, so the view points into that platform's section; the
// form's rec and commons pass the current DevicePlatform on every call.
ByteView lindata::AxisOf(int platform, int axis) {
    return pagesections::AxisSection(platform, axis, AxisFields, AxisFieldsSize);
}

ByteView lindata::CommonsOf(int platform) { return pagesections::CommonSection(platform, Commons, CommonsSize); }

// Writes defaults for whichever platform is current, with board platforms getting larger defaults.
// For example, on a board VelRatio is 100 and Distance and Position2 are 1000000, while elsewhere
// they are 50 and 1000.
void ResetLinearInterpolationWorkData() {
    const int platform = DevicePlatform.load();
    const bool board = deviceBoard(platform);
    const ByteView c = CommonsOf(platform);
    c.setI32(OpMode, 0);
    c.setI32(MapSpeedMode, 2);
    c.setI32(VectorMode, 0);
    c.setF64(VelRatio, board ? 100.0 : 50.0);
    c.setF64(AccRatio, 100.0);
    c.setF64(DecRatio, 100.0);
    c.setF64(VectorVel, 10000.0);
    c.setF64(VectorAcc, 100000.0);
    c.setF64(VectorDec, 100000.0);
    c.setI32(VelCorrOpt1, 2);
    c.setI32(VelCorrOpt2, 1);
    c.setI32(Repeat, 0);
    c.setF64(Interval, 1.0);
    // Loops to AxisTableSize rather than the live axis count, so every record slot is reset,
    // including slots for axes that are not present.
    for (int axis = 0; axis < AxisTableSize; ++axis) {
        const ByteView r = AxisOf(platform, axis);
        r.setF64(Distance, board ? 1000000.0 : 1000.0);
        r.setF64(Position1, 0.0);
        r.setF64(Position2, board ? 1000000.0 : 1000.0);
        // The speed fields are named in this order for WriteSpeedDefaults, together with the board
        // flag.
        pagesections::WriteSpeedDefaults(
            r, {SpeedMode, MaxPps, IniSpeed, EndSpeed, WorkSpeed, Accel, Decel, AccDecSync}, board);
    }
}

// --- construction --------------------------------------------------------------

TLinearInterpolationForm::TLinearInterpolationForm(QWidget* owner) : TMotionPageBase(PageLinear, owner) {
    setObjectName(QStringLiteral("TLinearInterpolationForm"));
    // ParamMode 2 is the individual-settings mode and ButtonMode 0 the jog-button mode, as
    // SetLanguage reads them; buildControls checks smnParamMode0 and smnBtnMode0 to match.
    ParamMode = 2;
    ButtonMode = 0;
    buildControls();
    // The timer's callback is checkMoveDone. RunLinearMove starts it only after a single board run
    // in default-button mode that locked axes.
    tmrMoveDone = BuildMoveDoneTimer([this] { checkMoveDone(); });
}

// The worker's pass captures this and posts to it, so Close is called before the form's members
// are destroyed.
TLinearInterpolationForm::~TLinearInterpolationForm() { Worker.Close(); }

void TLinearInterpolationForm::buildControls() {
    Label1 = title(this, "Label1", "IxLinear");
    BuildMoveModeMenu(this, {354, 4}, true);
    pnlAxesSelect = panel(this, "pnlAxesSelect", {10, 28, 367, 144});

    Label2 = label(this, "Label2", "Selected Axis : ", {10, 174, 95, 20});
    Panel3 = panel(this, "Panel3", {122, 174, 150, 21});
    lblIxLine_MoveAxesSelInfo = label(Panel3, "lblIxLine_MoveAxesSelInfo", "NONE", {0, 0, 150, 21});
    barCaption(lblIxLine_MoveAxesSelInfo);
    BuildAxesShift(this, lblIxLine_MoveAxesSelInfo, {105, 174}, {273, 174});
    subTitleBar(this, 0, {120, 174, 153, 21}, false);
    Label3 = label(this, "Label3", "Configuration : ", {10, 194, 110, 20});
    lblIxLine_MoveAxisCfgInfo = label(this, "lblIxLine_MoveAxisCfgInfo", "", {122, 194, 150, 20});
    // The predicate decides the button's selected state: the current axis must be valid and
    // already in the selection. The click toggles that axis through
    // OnMoveAxisSelectClickFrom(true).
    BuildAxisSelectButton(
        imgMoveAxisSelect, lblMoveAxisSelect, {290, 184}, "Add Axis",
        [this] { return Sel && validAxis(CurrentAxis) && Sel->IsSelected(CurrentAxis); }, {},
        [this] { OnMoveAxisSelectClickFrom(true); });

    pgcIxLinearSettings = BuildSettingsTabs("pgcIxLinearSettings", {6, 214, 376, 294}, true,
                                            {{&tabIxLinear_ConfigSet, "tabIxLinear_ConfigSet", "IxLinear Config"},
                                             {&tabIxLinear_SpeedSet, "tabIxLinear_SpeedSet", "Speed Config"},
                                             {&tabIxLinear_ExtConfigSet, "tabIxLinear_ExtConfigSet", "Extra Config"}});
    // Tab 2 holds only the disabled velocity-correction group; FormShow hides it again on every
    // show.
    pgcIxLinearSettings->setTabVisible(2, false);
    // Switching tabs re-runs the ratio handler when tab 0 comes back into view.
    pgcIxLinearSettings->OnChange = [this](int) { pgcIxLinearSettingsChange(); };

    QWidget* t0 = tabIxLinear_ConfigSet;
    Label4 = subTitle(t0, 1, "Label4", "Common Config", {4, 4, 360, 21});
    lblIxLinear_OpMode = label(t0, "lblIxLinear_OpMode", "Moving Mode", {8, 28, 130, 18});
    cmbIxLinear_OpMode = combo(t0, "cmbIxLinear_OpMode", 0, {150, 26, 200, 22});
    GroupBox1 = panel(t0, "GroupBox1", {4, 52, 360, 122});
    // The speed mode and the speed-mode box share the first row, so that the
    // work-speed row fits the group's beginner height; the ratio edits are
    // 31 high with their gauge.
    lblIxLinear_SpdModeR = label(GroupBox1, "lblIxLinear_SpdModeR", "Speed Mode", {4, 2, 76, 22});
    cmbIxLinear_SpdModeR = combo(GroupBox1, "cmbIxLinear_SpdModeR", 0, {82, 1, 118, 22});
    chkIxLinear_VectorMode = check(GroupBox1, "chkIxLinear_VectorMode", "Master Speed Mode", {206, 2, 152, 20});
    lblIxLinear_VelR = label(GroupBox1, "lblIxLinear_VelR", "WorkSpeed Ratio", {4, 30, 140, 20});
    // The third argument is the tag that csedtIxLinear_VelRChange switches on (15, 16, 17).
    // csedtIxLinear_Dec also uses tag 15, but it routes to a different handler, so a tag only has
    // to be unique within one handler.
    csedtIxLinear_VelR = spin(GroupBox1, "csedtIxLinear_VelR", 15, {146, 26, 100, 31}, 0.1, 100, 1);
    lblIxLinear_VelRUnit = label(GroupBox1, "lblIxLinear_VelRUnit", "(%)", {250, 30, 106, 20});
    lblIxLinear_AccR = label(GroupBox1, "lblIxLinear_AccR", "Accel Speed Ratio", {4, 61, 140, 20});
    csedtIxLinear_AccR = spin(GroupBox1, "csedtIxLinear_AccR", 16, {146, 57, 100, 31}, 0.1, 100, 1);
    lblIxLinear_AccRUnit = label(GroupBox1, "lblIxLinear_AccRUnit", "(%)", {250, 61, 106, 20});
    lblIxLinear_DecR = label(GroupBox1, "lblIxLinear_DecR", "Decel Speed Ratio", {4, 92, 140, 20});
    csedtIxLinear_DecR = spin(GroupBox1, "csedtIxLinear_DecR", 17, {146, 88, 100, 31}, 0.1, 100, 1);
    lblIxLinear_DecRUnit = label(GroupBox1, "lblIxLinear_DecRUnit", "(%)", {250, 92, 106, 20});
    // All three ratio edits start at 100 % on a 0 to 100 gauge; applyVectorMode later changes
    // these limits per mode.
    for (TQUENSpinEdit* e : {csedtIxLinear_VelR, csedtIxLinear_AccR, csedtIxLinear_DecR}) {
        e->SetGaugeMinValue(0);
        e->SetGaugeMaxValue(100);
        e->SetGaugeHeight(7);
        e->SetValue(100);
    }
    subTitleBar(t0, 2, {4, 198, 360, 18}, true);
    Label5 = label(t0, "Label5", "Individual Config", {22, 199, 320, 17});
    barCaption(Label5);
    lblIxLinear_Pos1 = label(t0, "lblIxLinear_Pos1", "Position 1", {8, 219, 130, 18});
    // Tag 0 for Position 1 and tag 1 for Position 2; csedtIxLinear_DistanceChange picks the record
    // field from this tag.
    csedtIxLinear_Pos1 = spin(t0, "csedtIxLinear_Pos1", 0, {150, 216, 150, 22}, -1, -1, 3);
    lblIxLinear_Pos2 = label(t0, "lblIxLinear_Pos2", "Position 2", {8, 245, 130, 18});
    csedtIxLinear_Pos2 = spin(t0, "csedtIxLinear_Pos2", 1, {150, 242, 150, 22}, -1, -1, 3);
    // Starts at 1000000, the same value ResetLinearInterpolationWorkData gives Position2 on a
    // board.
    csedtIxLinear_Pos2->SetValue(1000000);

    QWidget* t1 = tabIxLinear_SpeedSet;
    lblIxLinear_MaxPPS = label(t1, "lblIxLinear_MaxPPS", "Motion Max Speed", {8, 10, 140, 18});
    // Tag 10. The read-only minimum below shows this value divided by 65535, so 655350 shows as
    // "10.00" once csedtIxLinear_VelocityChange has run; until then it reads "10".
    csedtIxLinear_MaxPPS = spin(t1, "csedtIxLinear_MaxPPS", 10, {150, 8, 150, 22}, -1, -1, 3);
    csedtIxLinear_MaxPPS->SetValue(655350);
    lblIxLinear_MinPPS = label(t1, "lblIxLinear_MinPPS", "Motion Min Speed", {8, 36, 140, 18});
    edtIxLinear_MinPPS = readOnlyEdit(t1, "edtIxLinear_MinPPS", "10", {150, 34, 150, 22});
    lblIxLinear_IniSpd = label(t1, "lblIxLinear_IniSpd", "Initial Velocity", {8, 62, 140, 18});
    csedtIxLinear_IniSpd = spin(t1, "csedtIxLinear_IniSpd", 11, {150, 60, 150, 22}, -1, -1, 3);
    lblIxLinear_EndSpd = label(t1, "lblIxLinear_EndSpd", "End Velocity", {8, 88, 140, 18});
    csedtIxLinear_EndSpd = spin(t1, "csedtIxLinear_EndSpd", 12, {150, 86, 150, 22}, -1, -1, 3);
    lblIxLinear_SpdMode = label(t1, "lblIxLinear_SpdMode", "Speed Mode", {8, 114, 140, 18});
    // This is the per-axis speed mode; cmbIxLinear_SpdModeR in the ratio group is the map-level
    // one.
    cmbIxLinear_SpdMode = combo(t1, "cmbIxLinear_SpdMode", 2, {150, 112, 150, 22});
    lblIxLinear_Vel = label(t1, "lblIxLinear_Vel", "Working Velocity", {8, 140, 140, 18});
    csedtIxLinear_Vel = spin(t1, "csedtIxLinear_Vel", 13, {150, 138, 150, 22}, -1, -1, 3);
    lblIxLinear_Acc = label(t1, "lblIxLinear_Acc", "Acceleration", {8, 166, 140, 18});
    csedtIxLinear_Acc = spin(t1, "csedtIxLinear_Acc", 14, {150, 164, 150, 22}, -1, -1, 3);
    lblIxLinear_Dec = label(t1, "lblIxLinear_Dec", "Deceleration", {8, 192, 140, 18});
    csedtIxLinear_Dec = spin(t1, "csedtIxLinear_Dec", 15, {150, 190, 150, 22}, -1, -1, 3);
    csedtIxLinear_Vel->SetValue(10000);
    csedtIxLinear_Acc->SetValue(100000);
    csedtIxLinear_Dec->SetValue(100000);
    chkIxLinear_AccDecSync =
        check(t1, "chkIxLinear_AccDecSync", "Synchronous Change for Accel && Decel", {8, 216, 268, 20});
    // The sync box's own tag is 3; csedtIxLinear_VelocityChange reads it through followWhenSynced
    // when accel or decel changes.
    chkIxLinear_AccDecSync->setProperty("Tag", 3);
    Apply = button(t1, "Apply", "Apply", {282, 226, 80, 24});

    // The velocity-correction options live on a tab that is never shown.
    auto* grp = new QWidget(tabIxLinear_ExtConfigSet);
    // The group is disabled, so its combos only carry stored values through LoadWorkData and
    // SaveWorkData.
    grp->setObjectName(QStringLiteral("grpIxLinear_VelCorrMode"));
    grp->setEnabled(false);
    cmbIxLinear_VelCorrOpt1 = combo(grp, "cmbIxLinear_VelCorrOpt1", 0, {8, 8, 150, 22});
    cmbIxLinear_VelCorrOpt2 = combo(grp, "cmbIxLinear_VelCorrOpt2", 1, {8, 36, 150, 22});
    for (QComboBox* c : {cmbIxLinear_VelCorrOpt1, cmbIxLinear_VelCorrOpt2})
        c->addItems({QStringLiteral(" 0: Mode 0"), QStringLiteral(" 1: Mode 1"), QStringLiteral(" 2: Mode 2")});
    // Indexes 2 and 1 match the VelCorrOpt1 and VelCorrOpt2 defaults in
    // ResetLinearInterpolationWorkData.
    cmbIxLinear_VelCorrOpt1->setCurrentIndex(2);
    cmbIxLinear_VelCorrOpt2->setCurrentIndex(1);

    // When checked, distance edits and Apply write to every axis, and the configuration label
    // reads "All Axes".
    chkIxLinear_ConfigSelectAll = check(this, "chkIxLinear_ConfigSelectAll", "Apply changes to all", {10, 508, 180, 20});
    chkIxLinear_AutoRestart = check(this, "chkIxLinear_AutoRestart", "Repeat transfer", {200, 508, 180, 20});
    lblIxLinear_AutoRestartInterval =
        label(this, "lblIxLinear_AutoRestartInterval", "Repeat cycle(sec)", {200, 530, 110, 20});
    // The repeat interval is in seconds, from 0.1 to 100; the worker receives it as milliseconds
    // through intervalMs_.
    csedtIxLinear_AutoRestartInterval =
        spin(this, "csedtIxLinear_AutoRestartInterval", 0, {310, 529, 70, 22}, 0.1, 100, 1);
    csedtIxLinear_AutoRestartInterval->SetGaugeMinValue(0.1);
    csedtIxLinear_AutoRestartInterval->SetGaugeMaxValue(100);
    csedtIxLinear_AutoRestartInterval->SetValue(1.0);

    BuildMoveButtons(this, 2, {10, 555}, {88, 555}, {230, 555}, {308, 555});
    // A jog release makes the emergency stop of map 0.
    for (PageImage* img : imgMoveBtn)
        img->OnUp = [this, img] {
            // Repaints the frame as 1 when controls are enabled and 3 when they are not. Only jog
            // mode (ButtonMode 0) stops the move on release, so a default-button run keeps going.
            img->PaintFrame(ControlsEnabled ? 1 : 3);
            if (ControlsEnabled && ButtonMode == 0)
                btnIxLinearMoveStopKind(1);
        };
    BuildOpScrollBar("sbIxLinear_OpScrollBar");
    Label8 = label(this, "Label8", "Moving : ", {10, 596, 70, 18});
    lblIxLine_MoveModeInfo = label(this, "lblIxLine_MoveModeInfo", "", {80, 596, 300, 18});


    // Only two entries at first. SetLanguage refills the combo with a third, "Velocity Move"; for
    // that index RunLinearMove issues no motion and the distance handler ignores edits.
    cmbIxLinear_OpMode->addItems({QStringLiteral("0: Relative Move"), QStringLiteral("1: Absolute Move")});
    cmbIxLinear_OpMode->setCurrentIndex(0);
    // Both speed-mode combos share one item list. Index 2 matches the MapSpeedMode default.
    const QStringList speedModes = SpeedModeItems(0);
    cmbIxLinear_SpdModeR->addItems(speedModes);
    cmbIxLinear_SpdMode->addItems(speedModes);
    cmbIxLinear_SpdModeR->setCurrentIndex(2);
    cmbIxLinear_SpdMode->setCurrentIndex(2);

    // User actions run the handlers; a combo set by code runs nothing, a spin
    // edit set by code its change handler.
    connect(cmbIxLinear_OpMode, &QComboBox::activated, this, [this] { cmbIxLinear_OpModeChange(true); });
    connect(cmbIxLinear_SpdModeR, &QComboBox::activated, this,
            [this] { IxLinear_SpdModeChange(cmbIxLinear_SpdModeR, true); });
    connect(cmbIxLinear_SpdMode, &QComboBox::activated, this,
            [this] { IxLinear_SpdModeChange(cmbIxLinear_SpdMode, true); });
    connect(chkIxLinear_VectorMode, &QCheckBox::clicked, this, [this] { chkIxLinear_VectorModeClick(); });
    connect(chkIxLinear_ConfigSelectAll, &QCheckBox::clicked, this, [this] { chkIxLinear_ConfigSelectAllClick(); });
    connect(chkIxLinear_AccDecSync, &QCheckBox::clicked, this, [this] { IxLinear_WorkDataModified(); });
    // The repeat box only re-takes the snapshot, which carries the repeat flag. It does not set
    // WorkDataModified.
    connect(chkIxLinear_AutoRestart, &QCheckBox::clicked, this, [this] { refreshSnapshot(); });
    connect(Apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    // The three ratio edits share one handler, which tells them apart by tag.
    for (TQUENSpinEdit* e : {csedtIxLinear_VelR, csedtIxLinear_AccR, csedtIxLinear_DecR})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtIxLinear_VelRChange(s); };
    for (TQUENSpinEdit* e : {csedtIxLinear_MaxPPS, csedtIxLinear_IniSpd, csedtIxLinear_EndSpd, csedtIxLinear_Vel,
                             csedtIxLinear_Acc, csedtIxLinear_Dec})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtIxLinear_VelocityChange(s); };
    for (TQUENSpinEdit* e : {csedtIxLinear_Pos1, csedtIxLinear_Pos2})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtIxLinear_DistanceChange(s); };
    // The interval is truncated to whole milliseconds, so 1.25 s becomes 1250. The value is stored
    // atomically because the worker's interval callback reads it from its own thread.
    csedtIxLinear_AutoRestartInterval->OnChange = [this](TQUENSpinEdit*) {
        intervalMs_.store(TruncToInt32(csedtIxLinear_AutoRestartInterval->GetValue() * 1000.0));
        IxLinear_WorkDataModified();
    };
    for (TQUENSpinEdit* e : {csedtIxLinear_VelR, csedtIxLinear_AccR, csedtIxLinear_DecR, csedtIxLinear_Pos1,
                             csedtIxLinear_Pos2, csedtIxLinear_MaxPPS, csedtIxLinear_IniSpd, csedtIxLinear_Vel,
                             csedtIxLinear_Acc, csedtIxLinear_Dec, csedtIxLinear_AutoRestartInterval})
        WireSpinEdit(e);
    // The initial move-mode text is built here; SetLanguage rebuilds it later from ParamMode and
    // ButtonMode.
    MoveModeInfoText = BuildMoveModeText(false);
    lblIxLine_MoveModeInfo->setText(MoveModeInfoText);
    smnParamMode0->setChecked(true);
    smnBtnMode0->setChecked(true);
    // Puts the ratio edits into ratio-mode labels and limits without writing anything back,
    // because store is false.
    applyVectorMode(false);
}

std::unique_ptr<WorkPage> MakeLinearInterpolationPage(QWidget* owner) {
    return MakeWorkPage<TLinearInterpolationForm>(owner);
}

// Can run more than once; it creates the selector only if none exists and starts the worker only
// once. The worker starts only after the library is loaded and at least one axis exists.
void TLinearInterpolationForm::FormCreate() {
    if (!Sel)
        InitAxesSelector(AxisCount.load());
    if (!Worker.Started() && LibraryLoaded.load() && AxisCount.load() > 0)
        Worker.Start({[this] {
                          // The save reads controls: the GUI thread makes it and
                          // refreshes the snapshot; this pass does not wait for it.
                          PostToGui(this, [this] { SaveWorkData(); refreshSnapshot(); });
                          // Reads the snapshot as it is at this moment. The refresh posted just
                          // above serves a later pass, so each pass moves with the values from the
                          // previous refresh.
                          const MoveSnapshot s = snapshot_.Get();
                          // MoveIndex is the direction StartLinearMove stored; true tells
                          // RunLinearMove and MoveRefused that this call comes from the worker.
                          MoveRefused(RunLinearMove(s, Worker.MoveIndex.load(), true), true);
                      },
                      [this] { return intervalMs_.load(); }});
    imgMoveAxisSelect->OnLeave();
}

void TLinearInterpolationForm::InitAxesSelector(int axisCount) {
    // Replaces any previous selector; deleting a null pointer does nothing, so the first call is
    // fine.
    delete Sel;
    Sel = new TAxesSelForm(pnlAxesSelect);
    Sel->setGeometry(pnlAxesSelect->rect());
    Sel->show();
    // Multi mode lets several axes be selected at once; after the buttons exist, the stored
    // bitmasks are restored so the selection survives the selector being recreated.
    Sel->CreateAxisButtons(axisCount, TAxesSelForm::ModeMulti);
    restoreSelectorState();
}

void TLinearInterpolationForm::InitPlatformAxes(int axisCount, bool withAxes) {
    (void)withAxes;
    InitAxesSelector(axisCount);
    // FormCreate is reached here only while the worker has not started; it skips the selector
    // because one was just built.
    if (!Worker.Started())
        FormCreate();
    LoadWorkData();
}

// --- sections --------------------------------------------------------------------

bool TLinearInterpolationForm::validAxis(int axis) const {
    // Checks both the record table and the live axis count. With 4 axes, axis 5 is rejected even
    // if the table has room for it.
    return axis >= 0 && axis < AxisTableSize && axis < AxisCount.load();
}

ByteView TLinearInterpolationForm::rec(int axis) const { return AxisOf(DevicePlatform.load(), axis); }

ByteView TLinearInterpolationForm::commons() const { return CommonsOf(DevicePlatform.load()); }

// Does nothing without a selector. The lindata:: prefix names the field index, not the form's
// CurrentAxis member.
void TLinearInterpolationForm::storeSelectorState() const {
    if (!Sel)
        return;
    const ByteView c = commons();
    c.setU32(SelectedLo, Sel->SelectedLo);
    c.setU32(CurrentLo, Sel->CurrentLo);
    c.setU32(SelectedHi, Sel->SelectedHi);
    c.setU32(CurrentHi, Sel->CurrentHi);
    c.setI32(lindata::CurrentAxis, Sel->CurrentAxis);
}

void TLinearInterpolationForm::restoreSelectorState() const {
    if (!Sel)
        return;
    const ByteView c = commons();
    // Bits beyond the axes present are kept but never listed.
    Sel->SelectedLo = c.u32(SelectedLo);
    Sel->SelectedHi = c.u32(SelectedHi);
    Sel->CurrentLo = c.u32(CurrentLo);
    Sel->CurrentHi = c.u32(CurrentHi);
    Sel->CurrentAxis = c.i32(lindata::CurrentAxis);
}

std::vector<int> TLinearInterpolationForm::listedAxes() const {
    std::vector<int> axes;
    if (!Sel)
        return axes;
    // Sized from the selector's count, clamped at zero, so a negative count gives an empty list
    // and GetSelectedAxes is not called.
    axes.resize(size_t(std::max(0, Sel->GetSelectedCount())));
    if (!axes.empty())
        Sel->GetSelectedAxes(axes.data());
    // Stored bits beyond the axes present never reach a device.
    axes.erase(std::remove_if(axes.begin(), axes.end(), [this](int a) { return !validAxis(a); }), axes.end());
    return axes;
}

// --- show, modes, lock ---------------------------------------------------------------

void TLinearInterpolationForm::FormShow() {
    // LoadWorkData first sets the op-mode index. UpdateControls(5, …) then sets the distance
    // layout without loading a value, and cmbIxLinear_OpModeChange(false) applies the real mode
    // without marking the data modified.
    LoadWorkData();
    UpdateControls(5, 0);
    cmbIxLinear_OpModeChange(false);
    pgcIxLinearSettings->setTabVisible(2, false);
    SetExpertMode(ExpertMode);
    // The tab change is made with signals blocked, so pgcIxLinearSettingsChange does not run.
    pgcIxLinearSettings->blockSignals(true);
    pgcIxLinearSettings->setCurrentIndex(0);
    pgcIxLinearSettings->blockSignals(false);
    // With nothing selected, axis 0 is selected by setting bit 0 of SelectedLo and made current.
    if (Sel && Sel->SelectedLo == 0 && Sel->SelectedHi == 0 && AxisCount.load() > 0) {
        Sel->SelectedLo = 1;
        Sel->SetCurrentAxis(0, PageLinear);
        if (CurrentAxis != 0)
            LoadWorkData();  // a page not registered with the frame
    }
}

void TLinearInterpolationForm::SetExpertMode(int expert) {
    // The Speed Config tab and the accel and decel ratio rows appear only when expert is exactly
    // 1.
    pgcIxLinearSettings->setTabVisible(1, expert == 1);
    const bool on = expert == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{lblIxLinear_AccR, csedtIxLinear_AccR, lblIxLinear_AccRUnit,
                                                      lblIxLinear_DecR, csedtIxLinear_DecR, lblIxLinear_DecRUnit})
        w->setVisible(on);
    // 57 is the bottom of the work-speed row: that edit starts at 26 and is 31 high. The beginner
    // layout therefore shows only the speed-mode and work-speed rows.
    GroupBox1->resize(GroupBox1->width(), on ? 122 : 57);
    Label5->move(Label5->x(), on ? 199 : 130);
    // The subtitle bar follows Label5 and sits one pixel above it, as in buildControls (198
    // against 199).
    moveSubTitleBar(tabIxLinear_ConfigSet, 2, Label5->y() - 1);
    lblIxLinear_Pos1->move(lblIxLinear_Pos1->x(), on ? 219 : 159);
    csedtIxLinear_Pos1->move(csedtIxLinear_Pos1->x(), on ? 216 : 156);
    lblIxLinear_Pos2->move(lblIxLinear_Pos2->x(), on ? 245 : 185);
    csedtIxLinear_Pos2->move(csedtIxLinear_Pos2->x(), on ? 242 : 182);
}

void TLinearInterpolationForm::MoveModeChanged() { lblIxLine_MoveModeInfo->setText(MoveModeInfoText); }

// sender is true only for a user activation; only then is the data marked modified and OpMode
// written. Index 0 selects the distance layout and 1 the two-position layout. Any other index
// leaves the controls as they are, and the snapshot is re-taken because it carries the op mode.
void TLinearInterpolationForm::cmbIxLinear_OpModeChange(bool sender) {
    LinearOpMode = cmbIxLinear_OpMode->currentIndex();
    if (sender) {
        WorkDataModified = 1;
        commons().setI32(OpMode, LinearOpMode);
    }
    if (LinearOpMode == 0)
        UpdateControls(0, 0);
    else if (LinearOpMode == 1)
        UpdateControls(1, 1);
    refreshSnapshot();
}

// Codes 0 and 5 give the relative layout, 5 without loading a value. Code 1 gives the absolute
// layout with both positions. Code 7 locks the listed axes (arg 0) or unlocks them (arg non-zero).
void TLinearInterpolationForm::UpdateControls(int code, int arg) {
    switch (code) {
    case 0:
    case 5:
        lblIxLinear_Pos1->setText(Lang("이송 거리", "Distance", "移送 距離"));
        csedtIxLinear_Pos2->setEnabled(false);
        lblIxLinear_Pos2->setEnabled(false);
        if (code == 0 && validAxis(CurrentAxis))
            csedtIxLinear_Pos1->SetValue(rec(CurrentAxis).f64(Distance));
        break;
    case 1:
        lblIxLinear_Pos1->setText(Lang("이송 좌표1", "Position1", "移送 座標1"));
        csedtIxLinear_Pos2->setEnabled(true);
        lblIxLinear_Pos2->setEnabled(true);
        if (validAxis(CurrentAxis)) {
            const ByteView r = rec(CurrentAxis);
            const double p2 = r.f64(Position2);
            // SetValue runs csedtIxLinear_DistanceChange, which writes the shown value back into
            // the record, or into every axis while "apply to all" is checked.
            csedtIxLinear_Pos1->SetValue(r.f64(Position1));
            csedtIxLinear_Pos2->SetValue(p2);
        }
        lblIxLinear_Pos2->setText(Lang("이송 좌표2", "Position2", "移送 座標2"));
        break;
    case 7:
        if (arg) {
            // Unlocks the remembered set rather than the current list, so the unlock matches the
            // earlier lock even if the selection changed in between.
            SetMoveLock(false, lockedAxes_);
            lockedAxes_.clear();
        } else {
            // The set is remembered so that FormClose and the unlock path can release exactly
            // these axes.
            lockedAxes_ = listedAxes();
            SetMoveLock(true, lockedAxes_);
        }
        break;
    default: break;
    }
}

void TLinearInterpolationForm::EnableSettingControls(bool enable) {
    tabIxLinear_ConfigSet->setEnabled(enable);
    tabIxLinear_SpeedSet->setEnabled(enable);
    chkIxLinear_AutoRestart->setEnabled(enable);
    chkIxLinear_ConfigSelectAll->setEnabled(enable);
    csedtIxLinear_AutoRestartInterval->setEnabled(enable);
    imgMoveAxisSelect->setEnabled(enable);
    // The selector's list is disabled too, so the selection cannot change while settings are
    // locked.
    if (Sel)
        Sel->pnlSelAxesList->setEnabled(enable);
}

// setChecked does not emit QCheckBox::clicked, so the handler a click would run is called by hand
// for the vector and sync boxes. Other boxes only change state, and an unchanged state returns at
// once.
void TLinearInterpolationForm::setCheck(QCheckBox* box, bool on) {
    if (box->isChecked() == on)
        return;
    box->setChecked(on);
    if (box == chkIxLinear_VectorMode)
        chkIxLinear_VectorModeClick();
    else if (box == chkIxLinear_AccDecSync)
        IxLinear_WorkDataModified();
}

void TLinearInterpolationForm::IxLinear_WorkDataModified() { WorkDataModified = 1; }

// --- selection -----------------------------------------------------------------------

void TLinearInterpolationForm::showSelection() {
    const std::vector<int> axes = listedAxes();
    // The label widens to fit the joined axis list but never shrinks below 150.
    lblIxLine_MoveAxesSelInfo->setText(axes.empty() ? Lang("없음", "NONE", "なし") : joinAxes(axes));
    lblIxLine_MoveAxesSelInfo->resize(std::max(150, lblIxLine_MoveAxesSelInfo->sizeHint().width()), 21);
    const bool selected = Sel && validAxis(CurrentAxis) && Sel->IsSelected(CurrentAxis);
    lblMoveAxisSelect->setText(selected ? Lang("이송축 제거", "Delete Axis", "移送軸 除去")
                                        : Lang("이송축 추가", "Add Axis", "移送軸 追加"));
    imgMoveAxisSelect->OnLeave();
}

// With sender false, only the captions are refreshed; SetLanguage uses that path. With sender
// true, the current axis is toggled in or out of the selection and the masks are stored.
void TLinearInterpolationForm::OnMoveAxisSelectClickFrom(bool sender) {
    if (!Sel)
        return;
    if (sender && validAxis(CurrentAxis)) {
        Sel->SetAxisSelected(CurrentAxis, Sel->IsSelected(CurrentAxis) ? 0 : 1);
        storeSelectorState();
    }
    showSelection();
}

void TLinearInterpolationForm::chkIxLinear_ConfigSelectAllClick() {
    // Saving and reloading at once re-reads the values and updates the configuration label to "All
    // Axes" or "Axis N".
    SaveWorkData();
    LoadWorkData();
}

// --- work data -------------------------------------------------------------------------

void TLinearInterpolationForm::SaveWorkData() {
    // The selector is stored only once the platform select form reports ready.
    if (PlatformSelectForm && PlatformSelectForm->PlatformReady)
        storeSelectorState();
    const int platform = DevicePlatform.load();
    const ByteView c = commons();
    c.setI32(OpMode, cmbIxLinear_OpMode->currentIndex());
    c.setI32(MapSpeedMode, cmbIxLinear_SpdModeR->currentIndex());
    const bool vector = chkIxLinear_VectorMode->isChecked();
    c.setI32(VectorMode, vector ? 1 : 0);
    // The three edits go to the vector fields or the ratio fields, depending on which mode the box
    // shows.
    c.setF64(vector ? VectorVel : VelRatio, csedtIxLinear_VelR->GetValue());
    c.setF64(vector ? VectorAcc : AccRatio, csedtIxLinear_AccR->GetValue());
    c.setF64(vector ? VectorDec : DecRatio, csedtIxLinear_DecR->GetValue());
    c.setI32(Repeat, chkIxLinear_AutoRestart->isChecked() ? 1 : 0);
    c.setF64(Interval, csedtIxLinear_AutoRestartInterval->GetValue());
    c.setI32(VelCorrOpt1, cmbIxLinear_VelCorrOpt1->currentIndex());
    c.setI32(VelCorrOpt2, cmbIxLinear_VelCorrOpt2->currentIndex());
    // Without a valid current axis, only the common block is saved.
    if (!validAxis(CurrentAxis))
        return;
    const ByteView r = rec(CurrentAxis);
    // Relative mode saves Distance; any other index, including 2, saves both positions.
    if (cmbIxLinear_OpMode->currentIndex() == 0) {
        r.setF64(Distance, csedtIxLinear_Pos1->GetValue());
    } else {
        r.setF64(Position1, csedtIxLinear_Pos1->GetValue());
        r.setF64(Position2, csedtIxLinear_Pos2->GetValue());
    }
    r.setF64(MaxPps, csedtIxLinear_MaxPPS->GetValue());
    r.setF64(IniSpeed, csedtIxLinear_IniSpd->GetValue());
    // EndSpeed is kept only on board platforms, matching LoadWorkData.
    if (deviceBoard(platform))
        r.setF64(EndSpeed, csedtIxLinear_EndSpd->GetValue());
    r.setI32(lindata::SpeedMode, cmbIxLinear_SpdMode->currentIndex());
    r.setF64(WorkSpeed, csedtIxLinear_Vel->GetValue());
    r.setF64(Accel, csedtIxLinear_Acc->GetValue());
    r.setF64(Decel, csedtIxLinear_Dec->GetValue());
    r.setI32(AccDecSync, chkIxLinear_AccDecSync->isChecked() ? 1 : 0);
}

void TLinearInterpolationForm::LoadWorkData() {
    // Takes the current axis from the selector, and -1 without one; with no current axis the
    // controls are left untouched.
    CurrentAxis = Sel ? Sel->CurrentAxis : -1;
    if (CurrentAxis < 0)
        return;
    if (PlatformSelectForm && PlatformSelectForm->PlatformReady)
        storeSelectorState();
    const int platform = DevicePlatform.load();
    const ByteView c = commons();
    // Out-of-range stored indexes fall back to 0. For example, a stored OpMode of 5 with two
    // entries shows entry 0.
    auto index = [](int v, int count) { return v >= 0 && v < count ? v : 0; };
    cmbIxLinear_OpMode->setCurrentIndex(index(c.i32(OpMode), cmbIxLinear_OpMode->count()));
    LinearOpMode = cmbIxLinear_OpMode->currentIndex();
    cmbIxLinear_SpdModeR->setCurrentIndex(index(c.i32(MapSpeedMode), 3));
    // A change here runs chkIxLinear_VectorModeClick. That first stores the edits under the
    // previous mode's fields and sets WorkDataModified, and only then are the new mode's values
    // loaded just below.
    setCheck(chkIxLinear_VectorMode, c.i32(VectorMode) != 0);
    VectorSpeedMode = chkIxLinear_VectorMode->isChecked() ? 1 : 0;
    // switching_ keeps csedtIxLinear_VelRChange from writing while the ratio edits are refilled.
    switching_ = true;
    csedtIxLinear_VelR->SetValue(c.f64(VectorSpeedMode ? VectorVel : VelRatio));
    csedtIxLinear_AccR->SetValue(c.f64(VectorSpeedMode ? VectorAcc : AccRatio));
    csedtIxLinear_DecR->SetValue(c.f64(VectorSpeedMode ? VectorDec : DecRatio));
    switching_ = false;
    setCheck(chkIxLinear_AutoRestart, c.i32(Repeat) != 0);
    csedtIxLinear_AutoRestartInterval->SetValue(c.f64(Interval));
    if (validAxis(CurrentAxis)) {
        const ByteView r = rec(CurrentAxis);
        if (LinearOpMode == 0) {
            csedtIxLinear_Pos1->SetValue(r.f64(Distance));
        } else {
            const double p2 = r.f64(Position2);
            csedtIxLinear_Pos1->SetValue(r.f64(Position1));
            csedtIxLinear_Pos2->SetValue(p2);
        }
        const bool sync = r.i32(AccDecSync) != 0;
        setCheck(chkIxLinear_AccDecSync, false);  // each edit shows its own stored value
        // All values are read before any SetValue, because each SetValue runs
        // csedtIxLinear_VelocityChange, which writes into this same record.
        const double ini = r.f64(IniSpeed), end = r.f64(EndSpeed), vel = r.f64(WorkSpeed), acc = r.f64(Accel),
                     dec = r.f64(Decel);
        csedtIxLinear_MaxPPS->SetValue(r.f64(MaxPps));
        csedtIxLinear_IniSpd->SetValue(ini);
        if (deviceBoard(platform))
            csedtIxLinear_EndSpd->SetValue(end);
        cmbIxLinear_SpdMode->setCurrentIndex(index(r.i32(lindata::SpeedMode), 3));
        csedtIxLinear_Vel->SetValue(vel);
        csedtIxLinear_Acc->SetValue(acc);
        csedtIxLinear_Dec->SetValue(dec);
        setCheck(chkIxLinear_AccDecSync, sync);
    }
    // Both correction options are clamped to the three entries each combo holds.
    cmbIxLinear_VelCorrOpt1->setCurrentIndex(index(c.i32(VelCorrOpt1), 3));
    cmbIxLinear_VelCorrOpt2->setCurrentIndex(index(c.i32(VelCorrOpt2), 3));
    lblIxLine_MoveAxisCfgInfo->setText(chkIxLinear_ConfigSelectAll->isChecked()
                                           ? Lang("모든 축", "All Axes", "すべての 軸")
                                           : QStringLiteral("Axis %1").arg(CurrentAxis));
    showSelection();
    // Re-running the handler copies the shown ratios into the common ratio fields; it does nothing
    // in vector mode or for zero values.
    for (TQUENSpinEdit* e : {csedtIxLinear_VelR, csedtIxLinear_AccR, csedtIxLinear_DecR})
        csedtIxLinear_VelRChange(e);
    // Refreshed last, so the snapshot reflects the axis and values just loaded.
    refreshSnapshot();
}

// Edits are ignored for op-mode indexes above 1 and when no axis is current. Tag 1 writes
// Position2; otherwise relative mode writes Distance and absolute mode writes Position1.
void TLinearInterpolationForm::csedtIxLinear_DistanceChange(TQUENSpinEdit* sender) {
    if (!sender || !validAxis(CurrentAxis) || LinearOpMode > 1)
        return;
    const double v = sender->GetValue();
    const size_t field = tagOf(sender) == 1 ? Position2 : (LinearOpMode == 0 ? Distance : Position1);
    // With 4 axes, "apply to all" in relative mode and 500 entered, Distance becomes 500 on axes 0
    // to 3.
    if (chkIxLinear_ConfigSelectAll->isChecked()) {
        for (int a = 0; a < AxisCount.load() && a < AxisTableSize; ++a)
            rec(a).setF64(field, v);
    } else {
        rec(CurrentAxis).setF64(field, v);
    }
    WorkDataModified = 1;
    refreshSnapshot();
}

// --- speed settings ---------------------------------------------------------------------

void TLinearInterpolationForm::applyVectorMode(bool store) {
    const bool vector = chkIxLinear_VectorMode->isChecked();
    const ByteView c = commons();
    if (store) {
        // The edits still show the old mode's values.
        c.setF64(vector ? VelRatio : VectorVel, csedtIxLinear_VelR->GetValue());
        c.setF64(vector ? AccRatio : VectorAcc, csedtIxLinear_AccR->GetValue());
        c.setF64(vector ? DecRatio : VectorDec, csedtIxLinear_DecR->GetValue());
    }
    // switching_ keeps the ratio handler from storing values while limits and values change below.
    switching_ = true;
    if (vector) {
        chkIxLinear_VectorMode->setText(Lang("벡터 속도 모드", "Vector Speed Mode", "ベクタ- 速度 モ-ド"));
        lblIxLinear_VelR->setText(Lang("벡터 작업 속도", "Vector WorkSpeed", "ベクタ- 作業 速度"));
        lblIxLinear_AccR->setText(Lang("벡터 가속도", "Vector Acceleration", "ベクタ- 加速度"));
        lblIxLinear_DecR->setText(Lang("벡터 감속도", "Vector Deceleration", "ベクタ- 減速度"));
        lblIxLinear_VelRUnit->setText(QStringLiteral("( Pulses/sec )"));
        lblIxLinear_AccRUnit->setText(QString::fromUtf8("( Pulses/sec² )"));
        lblIxLinear_DecRUnit->setText(QString::fromUtf8("( Pulses/sec² )"));
        for (TQUENSpinEdit* e : {csedtIxLinear_VelR, csedtIxLinear_AccR, csedtIxLinear_DecR}) {
            // Limits before values, so no value is clamped on the way.
            e->SetMaxValue(99999999.0);
            e->SetGaugeMaxValue(99999999.0);
            e->SetMinValue(0);
            e->SetGaugeMinValue(0);
            // In vector mode the gauge is hidden and the edit shrinks to 24 high; the per-axis
            // work, accel and decel edits are disabled with two decimals.
            e->SetGaugeHeight(-1);
            e->resize(e->width(), 24);
        }
        for (TQUENSpinEdit* e : {csedtIxLinear_Vel, csedtIxLinear_Acc, csedtIxLinear_Dec}) {
            e->SetPrecision(2);
            e->setEnabled(false);
        }
        csedtIxLinear_VelR->SetValue(c.f64(VectorVel));
        csedtIxLinear_AccR->SetValue(c.f64(VectorAcc));
        csedtIxLinear_DecR->SetValue(c.f64(VectorDec));
    } else {
        chkIxLinear_VectorMode->setText(Lang("마스터 속도 모드", "Master Speed Mode", "マスタ- 速度 モ-ド"));
        lblIxLinear_VelR->setText(Lang("작업 속도 비율", "WorkSpeed Ratio", "作業 速度 割合"));
        lblIxLinear_AccR->setText(Lang("가속도 비율", "Accel Speed Ratio", "加速度の割合"));
        lblIxLinear_DecR->setText(Lang("감속도 비율", "Decel Speed Ratio", "減速度の割合"));
        for (QLabel* l : {lblIxLinear_VelRUnit, lblIxLinear_AccRUnit, lblIxLinear_DecRUnit})
            l->setText(QStringLiteral("(%)"));
        // Ratio mode restores the 0.1 to 100 range and the 31-high gauged edits, and re-enables
        // the per-axis speed edits as whole numbers.
        for (TQUENSpinEdit* e : {csedtIxLinear_VelR, csedtIxLinear_AccR, csedtIxLinear_DecR}) {
            e->SetMaxValue(100.0);
            e->SetGaugeMaxValue(100.0);
            e->SetMinValue(0.1);
            e->SetGaugeMinValue(0.1);
            e->resize(e->width(), 31);
            e->SetGaugeHeight(7);
        }
        for (TQUENSpinEdit* e : {csedtIxLinear_Vel, csedtIxLinear_Acc, csedtIxLinear_Dec}) {
            e->SetPrecision(0);
            e->setEnabled(true);
        }
        // When called from buildControls (store false) with no current axis, the edits keep their
        // constructed 100 %.
        if (store || CurrentAxis >= 0) {
            csedtIxLinear_VelR->SetValue(c.f64(VelRatio));
            csedtIxLinear_AccR->SetValue(c.f64(AccRatio));
            csedtIxLinear_DecR->SetValue(c.f64(DecRatio));
        }
    }
    switching_ = false;
    // Visibility is set again from ExpertMode, the same rule SetExpertMode applies.
    const bool expert = ExpertMode == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{lblIxLinear_AccR, csedtIxLinear_AccR, lblIxLinear_AccRUnit,
                                                      lblIxLinear_DecR, csedtIxLinear_DecR, lblIxLinear_DecRUnit})
        w->setVisible(expert);
}

void TLinearInterpolationForm::chkIxLinear_VectorModeClick() {
    WorkDataModified = 1;
    // VectorSpeedMode follows the box before applyVectorMode runs, so the ratio handler sees the
    // new mode.
    VectorSpeedMode = chkIxLinear_VectorMode->isChecked() ? 1 : 0;
    applyVectorMode(true);
}

// Zero values and values set while switching_ is on are ignored. The data is marked modified in
// both modes, but only ratio mode writes here, by tag 15, 16 or 17. Vector values reach the common
// block only through SaveWorkData or applyVectorMode.
void TLinearInterpolationForm::csedtIxLinear_VelRChange(TQUENSpinEdit* sender) {
    if (!sender || switching_)
        return;
    const double v = sender->GetValue();
    if (v == 0)
        return;
    WorkDataModified = 1;
    if (VectorSpeedMode)
        return;
    const int tag = tagOf(sender);
    const ByteView c = commons();
    if (tag == 15)
        c.setF64(VelRatio, v);
    else if (tag == 16)
        c.setF64(AccRatio, v);
    else if (tag == 17)
        c.setF64(DecRatio, v);
}

// A red label marks a value that differs from the device; the "Red" property records the same
// state for other readers.
void TLinearInterpolationForm::setColour(QLabel* label, bool same) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, same ? Qt::black : QColor(255, 0, 0));
    label->setPalette(pal);
    label->setProperty("Red", !same);
}

// Each speed edit is stored into the current record and then compared with the device's value,
// turning its label red on a mismatch. Zero values are ignored, and the tag picks the field.
void TLinearInterpolationForm::csedtIxLinear_VelocityChange(TQUENSpinEdit* sender) {
    if (!sender)
        return;
    double v = sender->GetValue();
    if (v == 0)
        return;
    WorkDataModified = 1;
    if (!validAxis(CurrentAxis))
        return;
    const int platform = DevicePlatform.load();
    const bool board = deviceBoard(platform);
    const ByteView r = rec(CurrentAxis);
    // The device's values: the axis's pattern, on the boards map 0's.
    int vec = 0, mode = 0;
    double ini = 0, end = 0, vel = 0, acc = 0, dec = 0;
    auto readDevice = [&] {
        switch (platform) {
        case PlatformRtex: CCxLib::xIxGetSpeedPattern(0, &vec, &mode, &ini, &end, &vel, &acc, &dec); break;
        case PlatformMechatrolink: CCcLib::cIxGetSpeedPattern(0, &vec, &mode, &ini, &end, &vel, &acc, &dec); break;
        default: CKrxLibBase::cmCfgSpeedPattern_Get(CurrentAxis, &mode, &vel, &acc, &dec); break;
        }
    };
    switch (tagOf(sender)) {
    case 10: {
        if (v < 0) {
            // A negative maximum is replaced with 6553.5.
            v = 6553.5;
            sender->SetValue(v);
            return;  // the set ran this handler with the new value
        }
        r.setF64(MaxPps, v);
        char text[64];
        // The minimum is the maximum divided by 65535 to two decimals: 655350 gives "10.00" and
        // 6553.5 gives "0.10". The comparison below parses this text, so it is made at that
        // rounding.
        std::snprintf(text, sizeof text, "%0.2f", v / 65535.0);
        edtIxLinear_MinPPS->setText(QString::fromLatin1(text));
        double minSpeed = 0, maxSpeed = 0;
        CKrxLibBase::cmCfgSpeedRange_Get(CurrentAxis, &minSpeed, &maxSpeed);
        // The boards serve no speed range: nothing to compare with.
        setColour(lblIxLinear_MaxPPS, board || r.f64(MaxPps) == maxSpeed);
        setColour(lblIxLinear_MinPPS, board || std::strtod(text, nullptr) == minSpeed);
        break;
    }
    case 11:
        r.setF64(IniSpeed, v);
        if (board)
            readDevice();
        else
            CKrxLibBase::cmSxOptIniSpeed_Get(CurrentAxis, &ini);
        setColour(lblIxLinear_IniSpd, r.f64(IniSpeed) == ini);
        break;
    case 12:
        r.setF64(EndSpeed, v);
        // Off the boards the end speed is stored, but its label is not coloured.
        if (board) {
            readDevice();
            setColour(lblIxLinear_EndSpd, r.f64(EndSpeed) == end);
        }
        break;
    case 13:
        r.setF64(WorkSpeed, v);
        readDevice();
        setColour(lblIxLinear_Vel, r.f64(WorkSpeed) == vel);
        break;
    case 14:
        r.setF64(Accel, v);
        readDevice();
        setColour(lblIxLinear_Acc, r.f64(Accel) == acc);
        // The sync box and the new value are handed to followWhenSynced for the decel edit; the
        // decel case does the same for accel.
        followWhenSynced(chkIxLinear_AccDecSync, csedtIxLinear_Dec, v);
        break;
    case 15:
        r.setF64(Decel, v);
        readDevice();
        setColour(lblIxLinear_Dec, r.f64(Decel) == dec);
        followWhenSynced(chkIxLinear_AccDecSync, csedtIxLinear_Acc, v);
        break;
    default: break;
    }
}

// The correction combos only mark the data modified, and only for a user change.
void TLinearInterpolationForm::IxLinear_SpdModeChange(QComboBox* sender, bool user) {
    if (!sender)
        return;
    if (sender == cmbIxLinear_VelCorrOpt1 || sender == cmbIxLinear_VelCorrOpt2) {
        if (user)
            WorkDataModified = 1;
        return;
    }
    const int platform = DevicePlatform.load();
    int mode = 0;
    double vel = 0, acc = 0, dec = 0, ini = 0, end = 0;
    if (validAxis(CurrentAxis)) {
        switch (platform) {
        // Board platforms return the axis's configured pattern including ini and end; other
        // platforms return only mode and the three rates.
        case PlatformRtex: CCxLib::xCfgGetSpeedPattern(CurrentAxis, &mode, &vel, &acc, &dec, &ini, &end); break;
        case PlatformMechatrolink:
            CCcLib::cCfgGetSpeedPattern(CurrentAxis, &mode, &vel, &acc, &dec, &ini, &end);
            break;
        default: CKrxLibBase::cmCfgSpeedPattern_Get(CurrentAxis, &mode, &vel, &acc, &dec); break;
        }
        const int stored = sender->currentIndex();
        // The sender's index is written to the current axis's SpeedMode field, and the label turns
        // red if the device's mode differs.
        rec(CurrentAxis).setI32(lindata::SpeedMode, stored);
        setColour(lblIxLinear_SpdMode, mode == stored);
    }
    if (user)
        WorkDataModified = 1;
}

// Needs at least two listed axes and a valid current axis. Every device write uses the current
// axis's record.
void TLinearInterpolationForm::ApplyClick() {
    const std::vector<int> axes = listedAxes();
    if (axes.size() < 2 || !validAxis(CurrentAxis))
        return;
    const int platform = DevicePlatform.load();
    const ByteView cur = rec(CurrentAxis);
    auto write = [&] {
        const int mode = cur.i32(lindata::SpeedMode);
        switch (platform) {
        case PlatformRtex:
            CCxLib::xIxSetSpeedPattern(0, 0, mode, cur.f64(IniSpeed), cur.f64(EndSpeed), cur.f64(WorkSpeed),
                                       cur.f64(Accel), cur.f64(Decel));
            break;
        case PlatformMechatrolink:
            CCcLib::cIxSetSpeedPattern(0, 0, mode, cur.f64(IniSpeed), cur.f64(EndSpeed), cur.f64(WorkSpeed),
                                       cur.f64(Accel), cur.f64(Decel));
            break;
        default:
            // Off the boards, the current axis also gets its speed range and initial speed before
            // the map-0 pattern, which carries VectorSpeedMode.
            CKrxLibBase::cmCfgSpeedRange_Set(CurrentAxis, cur.f64(MaxPps));
            CKrxLibBase::cmSxOptIniSpeed_Set(CurrentAxis, cur.f64(IniSpeed));
            CKrxLibBase::cmIxSpeedPattern_Set(0, VectorSpeedMode, mode, cur.f64(WorkSpeed), cur.f64(Accel),
                                              cur.f64(Decel));
            break;
        }
    };
    // With "apply to all", the same device write is repeated once per listed axis, and each listed
    // axis's record takes the edits' speed values.
    if (chkIxLinear_ConfigSelectAll->isChecked()) {
        for (int axis : axes) {
            write();
            const ByteView r = rec(axis);
            r.setF64(MaxPps, csedtIxLinear_MaxPPS->GetValue());
            r.setF64(IniSpeed, csedtIxLinear_IniSpd->GetValue());
            r.setF64(EndSpeed, csedtIxLinear_EndSpd->GetValue());
            r.setF64(WorkSpeed, csedtIxLinear_Vel->GetValue());
            r.setF64(Accel, csedtIxLinear_Acc->GetValue());
            r.setF64(Decel, csedtIxLinear_Dec->GetValue());
        }
    } else {
        write();
    }
    // Every label except the end speed is reset to black after the write.
    for (QLabel* l : {lblIxLinear_MaxPPS, lblIxLinear_IniSpd, lblIxLinear_SpdMode, lblIxLinear_Vel, lblIxLinear_Acc,
                      lblIxLinear_Dec})
        setColour(l, true);
}

void TLinearInterpolationForm::pgcIxLinearSettingsChange() {
    // Only a switch to tab 0 acts; it copies the shown ratios into the common block again.
    if (pgcIxLinearSettings->currentIndex() != 0)
        return;
    for (TQUENSpinEdit* e : {csedtIxLinear_VelR, csedtIxLinear_AccR, csedtIxLinear_DecR})
        csedtIxLinear_VelRChange(e);
}

// --- moves -----------------------------------------------------------------------------

void TLinearInterpolationForm::refreshSnapshot() {
    MoveSnapshot s = TakeSnapshot();
    snapshot_.Set(std::move(s));
}

// In individual mode (ParamMode 2) each axis contributes its own record. In common mode every axis
// takes the current axis's values. For example, axes {0, 2} with current axis 1 both get record
// 1's distance and positions.
TLinearInterpolationForm::MoveSnapshot TLinearInterpolationForm::TakeSnapshot() {
    MoveSnapshot s;
    s.platform = DevicePlatform.load();
    s.opMode = LinearOpMode;
    s.repeat = chkIxLinear_AutoRestart->isChecked();
    s.axes = listedAxes();
    const bool common = ParamMode != 2;
    if (common && !validAxis(CurrentAxis)) {
        // With an empty axis list, RunLinearMove returns at once without moving.
        s.axes.clear();  // no record to take the common values from
        return s;
    }
    for (int axis : s.axes) {
        const ByteView r = rec(common ? CurrentAxis : axis);
        s.distance.push_back(r.f64(Distance));
        s.position1.push_back(r.f64(Position1));
        s.position2.push_back(r.f64(Position2));
    }
    // The repeat interval is also refreshed here, so the worker's delay follows every snapshot.
    intervalMs_.store(TruncToInt32(csedtIxLinear_AutoRestartInterval->GetValue() * 1000.0));
    return s;
}

// Called only for board platforms. Any platform other than Rtex unmaps through the Mechatrolink
// library.
void TLinearInterpolationForm::releaseOtherMaps() {
    const int platform = DevicePlatform.load();
    auto unmap = [platform](int map) {
        return platform == PlatformRtex ? CCxLib::xIxUnMapAxes(map) : CCcLib::cIxUnMapAxes(map);
    };
    // Maps 1 to 3 belong to the circular, helical and spline pages: one that
    // runs or whose page marks a move is left alone.
    static const int columns[4] = {MoveLinear, MoveCircular, MoveHelical, MoveSpline};
    int rows = 0;
    MoveFlagRow* table = MoveFlagsTable(platform, &rows);
    for (int map = 1; map <= 3; ++map) {
        bool marked = false;
        // The inner loop stops at the first row that flags the map's column.
        for (int row = 0; table && row < rows && !marked; ++row)
            marked = table[row][columns[map]].load() != 0;
        if (marked)
            continue;
        int done = 0;
        // A successful query that reports "not done" keeps the map. A failed query, or one that
        // reports done, lets it be unmapped.
        if (MapDoneQuery(platform, map, &done) == 0 && done != 1)
            continue;
        unmap(map);
    }
    // Map 0 is always released before the linear page maps it again.
    unmap(0);
}

bool TLinearInterpolationForm::MapLinearAxes(const std::vector<int>& axes) {
    const int platform = DevicePlatform.load();
    // Axis 3 sets bit 3 of lo (0x8) and axis 33 sets bit 1 of hi; the board calls below pass only
    // lo.
    uint32_t lo = 0, hi = 0;
    for (int a : axes) {
        if (a < 32)
            lo |= 1u << a;
        else
            hi |= 1u << (a - 32);
    }
    switch (platform) {
    case PlatformRtex: CCxLib::xIxMapAxes(0, int(lo), 0); return true;
    case PlatformMechatrolink: CCcLib::cIxMapAxes(0, int(lo), 0); return true;
    // On this platform map 0 is unmapped first, and every axis must sit on the same node as the
    // first one; otherwise a notice is shown and false stops the move.
    case PlatformNwio: {
        CNwLib::emIxUnMap(0);
        int reference = -1;
        uint32_t channels = 0;
        for (size_t i = 0; i < axes.size(); ++i) {
            int address = 0, channel = 0, module = 0, inModule = 0;
            // Reset before each query, so a query that writes nothing leaves node 0.
            LocalAxisNodeId = 0;
            CNwLib::eGnLocalAxis_Get(axes[i], &address, &LocalAxisNodeId, &channel, &module, &inModule);
            const int node = LocalAxisNodeId;
            if (i == 0)
                reference = node;
            else if (node != reference) {
                ShowNotice(Lang("노드 간 직선 보간 이송은 지원되지 않습니다.",
                                "It's not support Linear interpolation between Different Nodes.",
                                "ノ-ドの間 直線 補間 移送は 支援されないです."));
                return false;
            }
            // Channel bits are taken modulo 32 to fit one mask.
            channels |= uint32_t(1) << (uint32_t(channel) % 32u);
        }
        // The map is built on the shared node with the collected channel mask.
        CKrxLibBase::cmIxMapAxes(0, reference, int(channels), 0);
        return true;
    }
    default: CKrxLibBase::cmIxMapAxes(0, 0, int(lo), int(hi)); return true;
    }
}

// Uses the map-level ratio or vector edits and the map speed mode. The board calls also pass the
// per-axis initial and end speed edits.
void TLinearInterpolationForm::SetLinearSpeedPattern() {
    const int vec = chkIxLinear_VectorMode->isChecked() ? 1 : 0;
    const int mode = cmbIxLinear_SpdModeR->currentIndex();
    const double vel = csedtIxLinear_VelR->GetValue(), acc = csedtIxLinear_AccR->GetValue(),
                 dec = csedtIxLinear_DecR->GetValue();
    switch (DevicePlatform.load()) {
    case PlatformRtex:
        CCxLib::xIxSetSpeedPattern(0, vec, mode, csedtIxLinear_IniSpd->GetValue(), csedtIxLinear_EndSpd->GetValue(),
                                   vel, acc, dec);
        break;
    case PlatformMechatrolink:
        CCcLib::cIxSetSpeedPattern(0, vec, mode, csedtIxLinear_IniSpd->GetValue(), csedtIxLinear_EndSpd->GetValue(),
                                   vel, acc, dec);
        break;
    default: CKrxLibBase::cmIxSpeedPattern_Set(0, vec, mode, vel, acc, dec); break;
    }
}

void TLinearInterpolationForm::StartLinearMove(int moveIndex) {
    const std::vector<int> axes = listedAxes();
    // Interpolation needs at least two axes; zero and one axis get different notices.
    if (axes.size() < 2) {
        if (axes.empty())
            ShowNotice(Lang("선택된 축이 없습니다.\n'이송축 추가' 버튼을 통해 이송축 리스트에 등록하여 주시기 바랍니다.",
                            "No Axis is on list.\nPlease list axes up by 'Add axis' button.",
                            "選擇された 軸が ないです.\n'移送軸 追加' ボタンを 通じて 移送 軸 リストに 登錄してください."));
        else
            ShowNotice(Lang("보간 제어는 2축 이상의 축을 선택하여야 합니다.",
                            "Must select 2 or more axes in Interpolation control.",
                            "補間制御は 2軸 以上の 軸を 選擇しなければなりません."));
        return;
    }
    // If any listed axis reports not ready, the call returns without a notice.
    for (int axis : axes)
        if (AxisStatusSnapshot.Ready[axis].load(std::memory_order_relaxed) == 0)
            return;
    const int platform = DevicePlatform.load();
    // Board maps held by other pages are released before map 0 is remapped.
    if (deviceBoard(platform))
        releaseOtherMaps();
    if (!MapLinearAxes(axes))
        return;
    SetLinearSpeedPattern();
    // MoveIndex and SingleShot are stored atomically for the worker.
    Worker.MoveIndex.store(moveIndex);
    const bool repeat = chkIxLinear_AutoRestart->isChecked();
    Worker.SingleShot.store(repeat ? 0 : 1);
    // Only default-button mode locks the axes for the run.
    if (ButtonMode == 1)
        UpdateControls(7, 0);
    // Saving and re-taking the snapshot makes the move use exactly what the controls show.
    SaveWorkData();
    refreshSnapshot();
    if (!repeat) {
        const MoveSnapshot s = snapshot_.Get();
        MoveRefused(RunLinearMove(s, moveIndex, false), false);
        return;
    }
    // Repeat runs are left to the worker, which replays the snapshot at intervalMs_.
    Worker.RequestRepeat();
}

TMotionPageBase::Refusal TLinearInterpolationForm::RunLinearMove(const MoveSnapshot& s, int moveIndex,
                                                                  bool onWorker) {
    // An empty list, such as from common mode without a current axis, returns an empty refusal.
    if (s.axes.empty())
        return {};
    // onWorker selects the kind of wait scope, if any, kept for the whole run.
    const std::optional<GuiWaitScope> wait = GuiMoveWait(onWorker);
    Worker.MoveRunning.store(1);
    // The networked SDK reads a list of 32 entries.
    std::array<double, 32> list{};
    const size_t count = std::min(s.axes.size(), list.size());
    bool moved = false;
    if (s.opMode == 0 || s.opMode == 1) {
        for (size_t i = 0; i < count; ++i)
            list[i] = s.opMode == 0 ? (moveIndex == 0 ? -s.distance[i] : s.distance[i])
                                    : (moveIndex == 1 ? s.position2[i] : s.position1[i]);
        const bool rel = s.opMode == 0;
        int result = 0;
        switch (s.platform) {
        case PlatformRtex:
            result = rel ? CCxLib::xIxLineStart(0, list.data()) : CCxLib::xIxLineToStart(0, list.data());
            break;
        case PlatformMechatrolink:
            result = rel ? CCcLib::cIxLineStart(0, list.data()) : CCcLib::cIxLineToStart(0, list.data());
            break;
        case PlatformNwio:
            result = rel ? CKrxLibBase::cmIxLineStart(0, list.data()) : CKrxLibBase::cmIxLineToStart(0, list.data());
            // On this platform the call returns after each axis's done-wait, and only after a
            // successful start.
            if (result == 0)
                for (size_t i = 0; i < count; ++i)
                    CKrxLibBase::cmSxWaitDone(s.axes[i], 0);
            break;
        default:
            result = rel ? CKrxLibBase::cmIxLine(0, list.data(), 0) : CKrxLibBase::cmIxLineTo(0, list.data(), 0);
            break;
        }
        // On failure, MoveRunning is cleared and the library's code is returned for MoveRefused.
        if (result != 0) {
            Worker.MoveRunning.store(0);
            return {result};
        }
        moved = true;
    }
    Worker.MoveRunning.store(0);
    // For other op-mode indexes no motion is issued and moved stays false, so the single-run path
    // unlocks at once.
    if (!s.repeat) {
        // A board run goes on after its start: a default-button lock stays
        // until map 0 is done.
        if (moved && deviceBoard(s.platform) && ButtonMode == 1 && !onWorker && !lockedAxes_.empty())
            tmrMoveDone->start();
        else if (onWorker)
            PostToGui(this, [this] { UpdateControls(7, 1); });
        else
            UpdateControls(7, 1);
        return {};
    }
    // Repeat passes settle for 50 and then poll map 0 until it reports done before the worker's
    // next cycle.
    Worker.Settle(50);
    Worker.PollUntilDone([&s](int* done) { return MapDoneQuery(s.platform, 0, done); });
    return {};
}

void TLinearInterpolationForm::checkMoveDone() {
    int done = 0;
    // Keeps polling while the query succeeds and reports not done; a done answer or a failed query
    // ends the lock.
    if (MapDoneQuery(DevicePlatform.load(), 0, &done) == 0 && done != 1)
        return;
    tmrMoveDone->stop();
    UpdateControls(7, 1);
}

void TLinearInterpolationForm::btnIxLinearMoveStopKind(int kind) {
    // The worker and the done timer are stopped before the device stop.
    Worker.Stop();
    tmrMoveDone->stop();
    // Only kinds 0 and 1 reach the device. Kind 0 waits under a GUI wait scope and passes false,
    // while kind 1, from a jog release, passes true. Every kind clears MoveRunning and unlocks.
    if (AxisCount.load() > 0 && (kind == 0 || kind == 1)) {
        std::optional<GuiWaitScope> wait;
        if (kind == 0)
            wait.emplace();
        MapStop(DevicePlatform.load(), 0, kind != 0);
    }
    Worker.MoveRunning.store(0);
    UpdateControls(7, 1);
}

void TLinearInterpolationForm::FormClose() {
    // The worker is marked closing before the map stop, and closed before the lock is released and
    // the selector deleted.
    Worker.MarkClosing();
    tmrMoveDone->stop();
    MapStop(DevicePlatform.load(), 0, true);
    Worker.Close();
    if (!lockedAxes_.empty()) {
        SetMoveLock(false, lockedAxes_);
        lockedAxes_.clear();
    }
    delete Sel;
    // Nulled so that later calls take their !Sel paths and InitAxesSelector builds a new one.
    Sel = nullptr;
}

// --- captions ----------------------------------------------------------------------------

void TLinearInterpolationForm::SetLanguage(int languageCode) {
    LanguageCode = languageCode;
    // Captions change only for codes 0 to 3; any code still stores LanguageCode and refreshes the
    // selection and values at the end.
    if (languageCode >= 0 && languageCode <= 3) {
        const LangPicker t = LangIn(languageCode);
        Label1->setText(t("직선 보간", "IxLinear", "直線 補間"));
        Label2->setText(t("이송축 선택 : ", "Selected Axis : ", "移送 軸 選擇 : "));
        Label3->setText(t("이송축 설정 : ", "Configuration : ", "移送 軸 設定 : "));
        lblMoveAxisSelect->setText(t("이송축 추가", "Add Axis", "移送 軸 追加"));
        pgcIxLinearSettings->setTabText(0, t("직선 보간 환경 설정", "IxLinear Config", "直線 補間 環境 設定"));
        pgcIxLinearSettings->setTabText(1, t("이송 속도 설정", "Speed Config", "移送 環境 設定"));
        pgcIxLinearSettings->setTabText(2, t("기타 환경 설정", "Extra Config", "その他 環境設定"));
        Label4->setText(t("축 공통 설정", "Common Config", "軸 共通 設定"));
        lblIxLinear_OpMode->setText(t("이송 모드", "Moving Mode", "移送 モ-ド"));
        // Here the op-mode combo gets its third entry, "Velocity Move".
        RefillCombo(cmbIxLinear_OpMode, {t("0: 상대 좌표 이송", "0: Relative Move", "0: 相對 座標 移送"),
                                         t("1: 절대 좌표 이송", "1: Absolute Move", "1: 絶對 座標 移送"),
                                         t("2: 속도 이송", "2: Velocity Move", "2: 速度 移送")});
        lblIxLinear_SpdModeR->setText(t("속도 모드", "Speed Mode", "速度 モ-ド"));
        const QStringList speedModes = SpeedModeItems(languageCode);
        RefillCombo(cmbIxLinear_SpdModeR, speedModes);
        if (chkIxLinear_VectorMode->isChecked()) {
            chkIxLinear_VectorMode->setText(t("벡터 속도 모드", "Vector Speed Mode", "ベクタ- 速度 モ-ド"));
            lblIxLinear_VelR->setText(t("벡터 작업 속도", "Vector WorkSpeed", "ベクタ- 作業 速度"));
            lblIxLinear_AccR->setText(t("벡터 가속도", "Vector Acceleration", "ベクタ- 加速度"));
            lblIxLinear_DecR->setText(t("벡터 감속도", "Vector Deceleration", "ベクタ- 減速度"));
        } else {
            // These Japanese labels end in the compatibility ideograph U+F961.
            chkIxLinear_VectorMode->setText(t("마스터 속도 모드", "Master Speed Mode", "マスタ- 速度 モ-ド"));
            lblIxLinear_VelR->setText(t("작업 속도 비율", "WorkSpeed Ratio", "作業 速度 比\uF961"));
            lblIxLinear_AccR->setText(t("가속도 비율", "Accel Speed Ratio", "加速度 比\uF961"));
            lblIxLinear_DecR->setText(t("감속도 비율", "Decel Speed Ratio", "減速度 比\uF961"));
        }
        Label5->setText(t("축 개별 설정", "Individual Config", "軸 個別 設定"));
        lblIxLinear_Pos1->setText(t("이송 좌표 1", "Position 1", "移送 座標 1"));
        lblIxLinear_Pos2->setText(t("이송 좌표 2", "Position 2", "移送 座標 2"));
        lblIxLinear_MaxPPS->setText(t("모션 최대 속도", "Motion Max Speed", "最大 速度"));
        lblIxLinear_MinPPS->setText(t("모션 최저 속도", "Motion Min Speed", "最低 速度"));
        lblIxLinear_IniSpd->setText(t("초기 속도", "Initial Velocity", "初期 速度"));
        lblIxLinear_EndSpd->setText(t("종료 속도", "End Velocity", "終了 速度"));
        lblIxLinear_SpdMode->setText(t("속도 모드", "Speed Mode", "速度 モ-ド"));
        RefillCombo(cmbIxLinear_SpdMode, speedModes);
        lblIxLinear_Vel->setText(t("작업 속도", "Working Velocity", "作業 速度"));
        lblIxLinear_Acc->setText(t("가속도", "Acceleration", "加速度"));
        lblIxLinear_Dec->setText(t("감속도", "Deceleration", "減速度"));
        chkIxLinear_AccDecSync->setText(
            t("가감속도 동시 변경", "Synchronous Change for Accel && Decel", "加減速度 同時 變更"));
        Apply->setText(t("적용", "Apply", "適用"));
        chkIxLinear_ConfigSelectAll->setText(t("전 축에 적용", "Apply changes to all", "すべての 軸に 適用"));
        Label8->setText(t("이송 작업 : ", "Moving : ", "移送 作業 : "));
        // The move-mode text is rebuilt from ParamMode (2 means individual) and ButtonMode (1
        // means default button).
        QString text = ParamMode == 2 ? t("개별 설정 / ", "Individual settings / ", "個別 設定 / ")
                                      : t("공통 설정 / ", "Common Settings / ", "共通 設定 / ");
        text += ButtonMode == 1 ? t("기본 버튼", "Default Button", "基本 ボタン")
                                : t("조그 버튼", "Jog Button", "ゾ-グ ボタン");
        // Action 0 is the menu's header; the two group actions are found by their object names N2
        // and N3.
        pmMoveMode->actions().value(0)->setText(t("[이송 작업 설정]", "[Move Config]", "[移送 作業 設定]"));
        for (QAction* a : pmMoveMode->actions()) {
            if (a->objectName() == QLatin1String("N2"))
                a->setText(t("파라미터 적용 모드", "Parameter Setting Mode", "パラメ-タ- 適用 モ-ド"));
            else if (a->objectName() == QLatin1String("N3"))
                a->setText(t("이송 버튼 모드", "Move Button Mode", "移送 ボタン モ-ド"));
        }
        smnParamMode0->setText(t("개별 설정", "Individual Settings", "個別 設定"));
        smnParamMode1->setText(t("공통 설정", "Common Settings", "共通 設定"));
        smnBtnMode0->setText(t("조그 버튼", "Jog Button", "ゾ-グ ボタン"));
        smnBtnMode1->setText(t("기본 버튼", "Default Button", "基本 ボタン"));
        (ParamMode == 2 ? smnParamMode0 : smnParamMode1)->setChecked(true);
        (ButtonMode == 1 ? smnBtnMode1 : smnBtnMode0)->setChecked(true);
        MoveModeInfoText = text;
        lblIxLine_MoveModeInfo->setText(text);
        chkIxLinear_AutoRestart->setText(t("반복 이송 적용", "Repeat transfer", "反復 移送 適用"));
        lblIxLinear_AutoRestartInterval->setText(t("반복 주기(초)", "Repeat cycle(sec)", "反復 週期(秒)"));
        // Code 3 replaces the title with the text from ChineseTitle.
        if (languageCode == 3)
            Label1->setText(ChineseTitle("Op1LinearIntp"));
    }
    // Re-captions the axis button and selection label, and LoadWorkData re-reads every value after
    // the combos are refilled.
    OnMoveAxisSelectClickFrom(false);
    LoadWorkData();
}
