/*
 * Runs the point-to-point page: the user picks one axis or a list of axes in one of two axis
 * selectors, edits the settings of a per-axis record (rec) and a shared commons record, and starts
 * or stops moves. Most edits write into the records at once, for the current axis or, with "Apply
 * changes to all", for every axis present. StartMove saves the page, writes speed ratios and
 * patterns to the device, and optionally locks the page. It then either runs the move once on the
 * GUI thread through RunMove, or hands a MoveSnapshot to the repeat worker, which calls RunMove
 * again every intervalMs_. StopMove and FormClose end the worker before stopping axes.
 */
#include "P2PForm.h"

#include "AxesSelForm.h"
#include "AxisStatusSnapshot.h"
#include "GuiPost.h"
#include "GuiWaits.h"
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

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

using namespace pagecontrols;

namespace {

using namespace p2pdata;

// FloatToStr: up to 15 significant digits, C locale.
QString floatText(double v) { return QString::number(v, 'g', 15); }

} // namespace

// --- construction --------------------------------------------------------------

TP2PForm::TP2PForm(QWidget* owner) : TMotionPageBase(PageP2P, owner) {
    // buildControls must run before the move-done timer is built, since checkMoveDone and the
    // handlers wired there read the controls it creates.
    setObjectName(QStringLiteral("TP2PForm"));
    buildControls();
    // The timer polls the axes that a default-button move locked and releases the lock once all of
    // them report done.
    tmrMoveDone = BuildMoveDoneTimer([this] { checkMoveDone(); });
}

// Closing the worker first ensures no run can reach RunMove, which reads this page's members,
// while the page is being destroyed.
TP2PForm::~TP2PForm() { Worker.Close(); }

void TP2PForm::buildControls() {
    Label1 = title(this, "Label1", "Point to Point");
    rdoP2P_SxMode = new QRadioButton(QStringLiteral("Single Axis"), this);
    rdoP2P_SxMode->setObjectName(QStringLiteral("rdoP2P_SxMode"));
    rdoP2P_SxMode->setGeometry(10, 30, 140, 20);
    rdoP2P_MxMode = new QRadioButton(QStringLiteral("Multiple Axes"), this);
    rdoP2P_MxMode->setObjectName(QStringLiteral("rdoP2P_MxMode"));
    // The multiple-axes button carries tag 1 and the single-axis button has none. The click
    // handler reads the checked state rather than the tag.
    rdoP2P_MxMode->setProperty("Tag", 1);
    rdoP2P_MxMode->setGeometry(160, 30, 140, 20);
    // Single-axis mode is the default, so MultiAxisMode starts at 0 until rdoP2P_MoveModeClick or
    // InitAxesSelectors reads the commons.
    rdoP2P_SxMode->setChecked(true);
    for (QRadioButton* r : {rdoP2P_SxMode, rdoP2P_MxMode})
        connect(r, &QRadioButton::clicked, this, [this, r] { rdoP2P_MoveModeClick(r); });
    // The menu includes the parameter modes (individual or common settings) as well as the button
    // modes.
    BuildMoveModeMenu(this, {354, 28}, true);

    // Both selector panels share one rectangle; rdoP2P_MoveModeClick shows exactly one of them,
    // according to MultiAxisMode.
    pnlP2P_SelAxesSx = panel(this, "pnlP2P_SelAxesSx", {10, 52, 367, 120});
    pnlP2P_SelAxesMx = panel(this, "pnlP2P_SelAxesMx", {10, 52, 367, 120});
    pnlP2P_SelAxesMx->hide();

    Label2 = label(this, "Label2", "Selected Axis : ", {10, 174, 95, 20});
    Panel3 = panel(this, "Panel3", {122, 174, 150, 21});
    // The caption is 150 pixels wide inside a 150-pixel panel. setSelectedText widens it for long
    // axis lists so the shift arrows can scroll it.
    lblP2P_MoveAxesSelInfo = label(Panel3, "lblP2P_MoveAxesSelInfo", "NONE", {0, 0, 150, 21});
    barCaption(lblP2P_MoveAxesSelInfo);
    BuildAxesShift(this, lblP2P_MoveAxesSelInfo, {105, 174}, {273, 174});
    subTitleBar(this, 0, {120, 174, 153, 21}, false);
    Label3 = label(this, "Label3", "Configuration : ", {10, 194, 110, 20});
    lblP2P_MoveAxisCfgInfo = label(this, "lblP2P_MoveAxisCfgInfo", "", {122, 194, 150, 20});
    // The button's frame shows whether the current axis is in the multi-axis list. It outlines on
    // hover only in multi-axis mode, and a click toggles the current axis in the list.
    BuildAxisSelectButton(
        imgMoveAxisSelect, lblMoveAxisSelect, {290, 184}, "Add Axis",
        [this] { return SelMx && validAxis(CurrentAxis) && SelMx->IsSelected(CurrentAxis); },
        [this] { return MultiAxisMode != 0; }, [this] { OnMoveAxisSelectClickFrom(true); });

    // OnChange runs only when the user changes the tab, so the programmatic index change in
    // FormShow refreshes nothing.
    pgcP2PSettings = BuildSettingsTabs("pgcP2PSettings", {6, 214, 376, 284}, false,
                                       {{&tabP2PSettings_WorkDist, "tabP2PSettings_WorkDist", "Move Config"},
                                        {&tabP2PSettings_WorkSpeed, "tabP2PSettings_WorkSpeed", "Speed Config"}});
    pgcP2PSettings->OnChange = [this](int) { pgcP2PSettingsChange(); };

    QWidget* t0 = tabP2PSettings_WorkDist;
    Label4 = subTitle(t0, 1, "Label4", "Common Config", {4, 4, 360, 21});
    lblP2P_OpMode = label(t0, "lblP2P_OpMode", "Moving Mode", {8, 28, 130, 18});
    cmbP2P_OpMode = combo(t0, "cmbP2P_OpMode", 0, {150, 26, 200, 22});
    Label5 = subTitle(t0, 2, "Label5", "Individual Config", {4, 50, 360, 21});
    lblP2P_SpdModeR = label(t0, "lblP2P_SpdModeR", "Speed Mode", {8, 74, 130, 18});
    // The number after each control's name is the tag the handlers branch on via tagOf. Here 0
    // selects the speed-mode branch of cmbP2P_SpeedRatioChange.
    cmbP2P_SpdModeR = combo(t0, "cmbP2P_SpdModeR", 0, {150, 72, 200, 22});
    lblP2P_VelR = label(t0, "lblP2P_VelR", "Workspeed Ratio", {8, 104, 130, 18});
    // The ratio edits carry tags 1 to 3, which cmbP2P_SpeedRatioChange maps to the velocity,
    // acceleration and deceleration ratios.
    csedtP2P_VelR = spin(t0, "csedtP2P_VelR", 1, {150, 97, 70, 22}, 0.1, 100, 1);
    lblP2P_VelReal = label(t0, "lblP2P_VelReal", "(%)", {224, 104, 140, 18});
    lblP2P_AccR = label(t0, "lblP2P_AccR", "Accel Ratio", {8, 134, 130, 18});
    csedtP2P_AccR = spin(t0, "csedtP2P_AccR", 2, {150, 127, 70, 22}, 0.1, 100, 1);
    lblP2P_AccReal = label(t0, "lblP2P_AccReal", "(%)", {224, 134, 140, 18});
    lblP2P_DecR = label(t0, "lblP2P_DecR", "Decel Ratio", {8, 164, 130, 18});
    csedtP2P_DecR = spin(t0, "csedtP2P_DecR", 3, {150, 157, 70, 22}, 0.1, 100, 1);
    lblP2P_DecReal = label(t0, "lblP2P_DecReal", "(%)", {224, 164, 140, 18});
    lblP2P_Pos1 = label(t0, "lblP2P_Pos1", "Position 1", {8, 209, 130, 18});
    // Position 1 has tag 0 and Position 2 has tag 1; csedtP2P_DistanceChange tells them apart only
    // by whether the tag is 0.
    csedtP2P_Pos1 = spin(t0, "csedtP2P_Pos1", 0, {150, 209, 150, 22}, 0, 0, 3);
    lblP2P_Pos2 = label(t0, "lblP2P_Pos2", "Position 2", {8, 236, 130, 18});
    csedtP2P_Pos2 = spin(t0, "csedtP2P_Pos2", 1, {150, 232, 150, 22}, 0, 0, 3);


    QWidget* t1 = tabP2PSettings_WorkSpeed;
    lblP2P_MaxPPS = label(t1, "lblP2P_MaxPPS", "Motion Max Speed", {8, 10, 140, 18});
    // Tags 10 to 14 select the cases of csedtP2P_SpeedCfgChange. End Velocity shares tag 12 with
    // Working Velocity but is given no change handler below.
    csedtP2P_MaxPPS = spin(t1, "csedtP2P_MaxPPS", 10, {150, 8, 150, 22}, 0, 0, 3);
    lblP2P_MinPPS = label(t1, "lblP2P_MinPPS", "Motion Min Speed", {8, 36, 140, 18});
    // The minimum speed has no edit of its own; csedtP2P_SpeedCfgChange derives it from the
    // maximum.
    edtP2P_MinPPS = readOnlyEdit(t1, "edtP2P_MinPPS", "", {150, 34, 150, 22});
    lblP2P_IniSpd = label(t1, "lblP2P_IniSpd", "Initial Velocity", {8, 62, 140, 18});
    csedtP2P_IniSpd = spin(t1, "csedtP2P_IniSpd", 11, {150, 60, 150, 22}, 0, 0, 3);
    lblP2P_EndSpd = label(t1, "lblP2P_EndSpd", "End Velocity", {8, 88, 140, 18});
    csedtP2P_EndSpd = spin(t1, "csedtP2P_EndSpd", 12, {150, 86, 150, 22}, 0, 0, 3);
    lblP2P_SpdMode = label(t1, "lblP2P_SpdMode", "Speed Mode", {8, 114, 140, 18});
    cmbP2P_SpdMode = combo(t1, "cmbP2P_SpdMode", 2, {150, 112, 150, 22});
    lblP2P_Vel = label(t1, "lblP2P_Vel", "Working Velocity", {8, 140, 140, 18});
    csedtP2P_Vel = spin(t1, "csedtP2P_Vel", 12, {150, 138, 150, 22}, 0, 0, 3);
    lblP2P_Acc = label(t1, "lblP2P_Acc", "Acceleration", {8, 166, 140, 18});
    csedtP2P_Acc = spin(t1, "csedtP2P_Acc", 13, {150, 164, 150, 22}, 0, 0, 3);
    lblP2P_Dec = label(t1, "lblP2P_Dec", "Deceleration", {8, 192, 140, 18});
    csedtP2P_Dec = spin(t1, "csedtP2P_Dec", 14, {150, 190, 150, 22}, 0, 0, 3);
    // A doubled ampersand shows as a single "&" in a Qt caption instead of marking a shortcut key.
    chkP2P_AccDecSync = check(t1, "chkP2P_AccDecSync", "Synchronous Change for Accel && Decel", {8, 216, 268, 20});
    btnP2P_SpdSet = button(t1, "btnP2P_SpdSet", "Apply", {282, 226, 80, 24});

    chkP2P_ConfigSelectAll = check(this, "chkP2P_ConfigSelectAll", "Apply changes to all", {10, 502, 180, 20});
    chkP2P_AutoRestart = check(this, "chkP2P_AutoRestart", "Repeat transfer", {200, 502, 180, 20});
    lblP2P_AutoRestartInterval = label(this, "lblP2P_AutoRestartInterval", "Repeat cycle(sec)", {200, 526, 110, 18});
    csedtP2P_AutoRestartInterval = spin(this, "csedtP2P_AutoRestartInterval", 0, {310, 524, 70, 22}, 0.1, 100, 1);
    // This value is set before the interval's OnChange is wired below, so it writes nothing to the
    // commons and leaves intervalMs_ unchanged.
    csedtP2P_AutoRestartInterval->SetValue(1.0);

    // The two move buttons give move indices 0 and 1. RunMove treats index 0 as the negative
    // direction, or Position 1 for an absolute move.
    BuildMoveButtons(this, 2, {10, 550}, {88, 550}, {230, 550}, {308, 550});
    BuildOpScrollBar("sbP2P_OpScrollBar");
    Label8 = label(this, "Label8", "Moving : ", {10, 594, 70, 18});
    lblP2P_MoveModeInfo = label(this, "lblP2P_MoveModeInfo", "", {80, 594, 300, 18});

    // The item order is the stored value: the operation mode and speed mode are saved and loaded
    // as combo indices 0 to 2.
    const QStringList speedModes = {QStringLiteral("0: Constant"), QStringLiteral("1: Trapezoidal"),
                                    QStringLiteral("2: S-Curve")};
    cmbP2P_OpMode->addItems({QStringLiteral("0: Relative Move"), QStringLiteral("1: Absolute Move"),
                             QStringLiteral("2: Velocity Move")});
    cmbP2P_SpdModeR->addItems(speedModes);
    cmbP2P_SpdMode->addItems(speedModes);
    cmbP2P_OpMode->setCurrentIndex(0);

    // Handlers: user actions on activated and clicked; a combo index set by
    // code runs nothing, a spin edit set by code its change handler.
    connect(cmbP2P_OpMode, &QComboBox::activated, this, [this] { cmbP2P_OpModeChange(true); });
    connect(cmbP2P_SpdModeR, &QComboBox::activated, this, [this] { cmbP2P_SpeedRatioChange(cmbP2P_SpdModeR); });
    connect(cmbP2P_SpdMode, &QComboBox::activated, this, [this] { cmbP2P_SpdModeChange(true); });
    // The ratio edits share the speed-mode combo's handler; the sender's tag tells which field is
    // written.
    for (TQUENSpinEdit* e : {csedtP2P_VelR, csedtP2P_AccR, csedtP2P_DecR})
        e->OnChange = [this](TQUENSpinEdit* s) { cmbP2P_SpeedRatioChange(s); };
    for (TQUENSpinEdit* e : {csedtP2P_MaxPPS, csedtP2P_IniSpd, csedtP2P_Vel, csedtP2P_Acc, csedtP2P_Dec})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtP2P_SpeedCfgChange(s); };
    for (TQUENSpinEdit* e : {csedtP2P_Pos1, csedtP2P_Pos2})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtP2P_DistanceChange(s); };
    csedtP2P_AutoRestartInterval->OnChange = [this](TQUENSpinEdit*) { csedtP2P_AutoRestartIntervalChange(); };
    // Every numeric edit gets the shared key filter and keypad hook, including those whose changes
    // are handled only by the Apply button.
    for (TQUENSpinEdit* e : {csedtP2P_VelR, csedtP2P_AccR, csedtP2P_DecR, csedtP2P_Pos1, csedtP2P_Pos2,
                             csedtP2P_MaxPPS, csedtP2P_IniSpd, csedtP2P_EndSpd, csedtP2P_Vel, csedtP2P_Acc,
                             csedtP2P_Dec, csedtP2P_AutoRestartInterval})
        WireSpinEdit(e);
    connect(chkP2P_AccDecSync, &QCheckBox::clicked, this, [this] { P2P_WorkDataModified(); });
    connect(chkP2P_ConfigSelectAll, &QCheckBox::clicked, this, [this] { chkP2P_ConfigSelectAllClick(); });
    connect(chkP2P_AutoRestart, &QCheckBox::clicked, this, [this] { chkP2P_AutoRestartClick(); });
    connect(btnP2P_SpdSet, &QPushButton::clicked, this, [this] { btnP2P_SpdSetClick(); });
    // The caption starts from the defaults ParamMode 2 and ButtonMode 0, matching the two menu
    // items checked next.
    MoveModeInfoText = BuildMoveModeText(false);
    lblP2P_MoveModeInfo->setText(MoveModeInfoText);
    smnParamMode0->setChecked(true);
    smnBtnMode0->setChecked(true);
}

std::unique_ptr<WorkPage> MakeP2PPage(QWidget* owner) { return MakeWorkPage<TP2PForm>(owner); }

// The selector fills its panel and is shown before its axis buttons are created for `count` axes
// in the given selection mode.
TAxesSelForm* TP2PForm::makeSelector(QWidget* panel, int count, int mode) {
    auto* sel = new TAxesSelForm(panel);
    sel->setGeometry(panel->rect());
    sel->show();
    sel->CreateAxisButtons(count, mode);
    return sel;
}

// Each call builds new selectors in both panels. InitAxesSelectors calls it again only when the
// worker has not started.
void TP2PForm::FormCreate() {
    const int count = AxisCount.load();
    SelSx = makeSelector(pnlP2P_SelAxesSx, count, TAxesSelForm::ModeSingle);
    SelMx = makeSelector(pnlP2P_SelAxesMx, count, TAxesSelForm::ModeMulti);
    // The worker exists only with a loaded library and at least one axis. Each of its runs copies
    // the latest snapshot and reads the interval from the atomic, so it never touches the widgets.
    if (LibraryLoaded.load() && count > 0)
        Worker.Start({[this] {
                          const MoveSnapshot s = snapshot_.Get();
                          MoveRefused(RunMove(s, Worker.MoveIndex.load(), true), true);
                      },
                      [this] { return intervalMs_.load(); }});
    // The add-axis button's leave handler runs once SelMx exists, since the button's frame depends
    // on that selector.
    imgMoveAxisSelect->OnLeave();
}

// --- sections ------------------------------------------------------------------

bool TP2PForm::validAxis(int axis) const {
    // Rejects -1, the value LoadWorkData uses for "no axis", as well as axes beyond the table or
    // the current axis count.
    return axis >= 0 && axis < AxisTableSize && axis < AxisCount.load();
}

// The record depends on the platform and on MultiAxisMode, so single- and multi-axis settings of
// the same axis are read and written separately.
ByteView TP2PForm::rec(int axis) const { return Record(DevicePlatform.load(), axis, MultiAxisMode); }

ByteView TP2PForm::commons() const { return CommonsOf(DevicePlatform.load()); }

// Stores the selector's selection and current-axis masks, each as two 32-bit halves, and its
// current axis into the commons set of the given mode. A missing selector stores nothing.
void TP2PForm::storeSelectorState(TAxesSelForm* sel, int multi) const {
    if (!sel)
        return;
    const ByteView c = commons();
    const size_t m = ModeSet(multi);
    c.setU32(m + SelectedLo, sel->SelectedLo);
    c.setU32(m + SelectedHi, sel->SelectedHi);
    c.setU32(m + CurrentLo, sel->CurrentLo);
    c.setU32(m + CurrentHi, sel->CurrentHi);
    c.setI32(m + p2pdata::CurrentAxis, sel->CurrentAxis);
}

// Reverses storeSelectorState. InitAxesSelectors uses it to carry a selection across a rebuild of
// the selectors.
void TP2PForm::restoreSelectorState(TAxesSelForm* sel, int multi) const {
    if (!sel)
        return;
    const ByteView c = commons();
    const size_t m = ModeSet(multi);
    // Masks beyond the axes present are kept but never listed.
    sel->SelectedLo = c.u32(m + SelectedLo);
    sel->SelectedHi = c.u32(m + SelectedHi);
    sel->CurrentLo = c.u32(m + CurrentLo);
    sel->CurrentHi = c.u32(m + CurrentHi);
    sel->CurrentAxis = c.i32(m + p2pdata::CurrentAxis);
}

// Returns the selector's selected axes in the order the selector lists them, or an empty list when
// there is no selector.
std::vector<int> TP2PForm::listedAxes() const {
    std::vector<int> axes;
    TAxesSelForm* sel = currentSelector();
    if (!sel)
        return axes;
    const int n = sel->GetSelectedCount();
    axes.resize(size_t(n));
    sel->GetSelectedAxes(axes.data());
    return axes;
}

// "Apply changes to all" covers every axis present, not only the listed ones. Otherwise only a
// valid current axis is touched, and with none nothing happens.
void TP2PForm::forEachTarget(const std::function<void(ByteView)>& f) {
    if (chkP2P_ConfigSelectAll->isChecked()) {
        for (int a = 0; a < AxisCount.load() && a < AxisTableSize; ++a)
            f(rec(a));
    } else if (validAxis(CurrentAxis)) {
        f(rec(CurrentAxis));
    }
}

// --- show, mode, work data -------------------------------------------------------

void TP2PForm::layoutRows() {
    // Outside expert mode the acceleration and deceleration ratio rows are hidden, and the two
    // position rows move up into their space.
    const bool expert = ExpertMode == 1;
    lblP2P_VelR->move(lblP2P_VelR->x(), 104);
    csedtP2P_VelR->move(csedtP2P_VelR->x(), 97);
    lblP2P_VelReal->move(lblP2P_VelReal->x(), 104);
    for (QWidget* w : std::initializer_list<QWidget*>{lblP2P_AccR, csedtP2P_AccR, lblP2P_AccReal, lblP2P_DecR,
                                                      csedtP2P_DecR, lblP2P_DecReal})
        w->setVisible(expert);
    lblP2P_Pos1->move(lblP2P_Pos1->x(), expert ? 209 : 139);
    lblP2P_Pos2->move(lblP2P_Pos2->x(), expert ? 236 : 166);
    csedtP2P_Pos1->move(csedtP2P_Pos1->x(), expert ? 209 : 132);
    csedtP2P_Pos2->move(csedtP2P_Pos2->x(), expert ? 232 : 160);
}

void TP2PForm::SetExpertMode(int expert) {
    // The speed settings tab is reachable only in expert mode.
    pgcP2PSettings->setTabVisible(1, expert == 1);
    layoutRows();
}

void TP2PForm::FormShow() {
    const int modified = WorkDataModified;
    // Replaying the mode click reloads the page from the records, but also sets WorkDataModified.
    // The saved flag restores 0 if the page was unmodified before.
    rdoP2P_MoveModeClick(rdoP2P_SxMode->isChecked() ? rdoP2P_SxMode : rdoP2P_MxMode);
    if (modified == 0)
        WorkDataModified = 0;
    applyOpModeStates();
    pgcP2PSettings->setTabVisible(1, ExpertMode == 1);
    refreshRealLabels();
    layoutRows();
    // Signals are blocked so selecting the first tab runs no change handler.
    pgcP2PSettings->blockSignals(true);
    pgcP2PSettings->setCurrentIndex(0);
    pgcP2PSettings->blockSignals(false);
    // "NONE" is shown until selectedInfo below replaces it, when a valid current axis exists.
    if (AxisCount.load() > 0)
        setSelectedText(Lang("없음", "NONE", "なし"));
    // An empty selection falls back to axis 0 in each selector, so a move always has an axis after
    // the first show.
    if (SelSx && SelSx->GetSelectedCount() == 0)
        SelSx->SelectSingleAxis(0);
    if (SelMx && SelMx->GetSelectedCount() == 0) {
        // Bit 0 of the low mask puts axis 0 in the list before it becomes the current axis.
        SelMx->SelectedLo = 1;
        SelMx->SetCurrentAxis(0, PageP2P);
    }
    // The selection shown is the selector's, also when it was already made.
    if (validAxis(CurrentAxis))
        selectedInfo();
    // The selection changes above can mark the data modified again, so the flag is restored a
    // second time.
    if (modified == 0)
        WorkDataModified = 0;
}

void TP2PForm::rdoP2P_MoveModeClick(QRadioButton* sender) {
    if (!sender)
        return;
    WorkDataModified = 1;
    // If neither button is checked, single-axis mode is forced, so MultiAxisMode is always 0 or 1.
    if (!rdoP2P_SxMode->isChecked() && !rdoP2P_MxMode->isChecked())
        rdoP2P_SxMode->setChecked(true);
    MultiAxisMode = rdoP2P_SxMode->isChecked() ? 0 : 1;
    // The commons are written only once the platform is ready; before that only the page's own
    // state changes.
    if (PlatformSelectForm && PlatformSelectForm->PlatformReady)
        commons().setI32(p2pdata::MultiAxisMode, MultiAxisMode);
    pnlP2P_SelAxesSx->setVisible(!MultiAxisMode);
    pnlP2P_SelAxesMx->setVisible(MultiAxisMode);
    for (QWidget* w : std::initializer_list<QWidget*>{lblMoveAxisSelect, imgMoveAxisSelect})
        w->setEnabled(MultiAxisMode);
    // "Apply changes to all" is enabled only in multi-axis mode and while no running move holds
    // the controls.
    chkP2P_ConfigSelectAll->setEnabled(MultiAxisMode && ControlsEnabled.load() != 0);
    layoutRows();
    const ByteView c = commons();
    const size_t m = ModeSet(MultiAxisMode);
    // Setting the check box and the interval runs their handlers, which copy the repeat flag, the
    // interval and intervalMs_ back into this mode's set.
    setCheck(chkP2P_AutoRestart, c.i32(m + Repeat) != 0);
    csedtP2P_AutoRestartInterval->SetValue(c.f64(m + Interval));
    OnMoveModeSetClick(c.i32(m + p2pdata::ButtonMode) != 0 ? smnBtnMode1 : smnBtnMode0);
    // A stored parameter mode of 2 selects individual settings; any other value selects common
    // settings.
    OnMoveModeSetClick(c.i32(m + p2pdata::ParamMode) == 2 ? smnParamMode0 : smnParamMode1);
    LoadWorkData();
}

void TP2PForm::StoreMoveMode(int which, int value) {
    // `which` 0 stores the button mode and 1 the parameter mode, in the set of the current axis
    // mode.
    commons().setI32(ModeSet(MultiAxisMode) + (which == 0 ? p2pdata::ButtonMode : p2pdata::ParamMode), value);
}

void TP2PForm::MoveModeChanged() { lblP2P_MoveModeInfo->setText(MoveModeInfoText); }

void TP2PForm::SaveWorkData() {
    TAxesSelForm* sel = currentSelector();
    // The selector state is written before the axis check, so the selection is kept even when no
    // current axis is valid.
    if (PlatformSelectForm && PlatformSelectForm->PlatformReady)
        storeSelectorState(sel, MultiAxisMode);
    if (!validAxis(CurrentAxis))
        return;
    const ByteView r = rec(CurrentAxis);
    const int op = cmbP2P_OpMode->currentIndex();
    r.setI32(p2pdata::OpMode, op);
    // Relative mode keeps Position 1's edit as the distance and absolute mode keeps both
    // positions; velocity mode stores neither, so the records keep their earlier values.
    if (op == 0)
        r.setF64(Distance, csedtP2P_Pos1->GetValue());
    else if (op == 1) {
        r.setF64(Position1, csedtP2P_Pos1->GetValue());
        r.setF64(Position2, csedtP2P_Pos2->GetValue());
    }
    r.setI32(RatioSpeedMode, cmbP2P_SpdModeR->currentIndex());
    r.setF64(VelRatio, csedtP2P_VelR->GetValue());
    r.setF64(AccRatio, csedtP2P_AccR->GetValue());
    r.setF64(DecRatio, csedtP2P_DecR->GetValue());
    r.setF64(MaxPps, csedtP2P_MaxPPS->GetValue());
    r.setF64(IniSpeed, csedtP2P_IniSpd->GetValue());
    // Only the board platforms use an end speed, so other platforms never overwrite it.
    if (deviceBoard(DevicePlatform.load()))
        r.setF64(EndSpeed, csedtP2P_EndSpd->GetValue());
    r.setI32(p2pdata::SpeedMode, cmbP2P_SpdMode->currentIndex());
    r.setF64(WorkSpeed, csedtP2P_Vel->GetValue());
    r.setF64(Accel, csedtP2P_Acc->GetValue());
    r.setF64(Decel, csedtP2P_Dec->GetValue());
    r.setI32(AccDecSync, chkP2P_AccDecSync->isChecked() ? 1 : 0);
}

void TP2PForm::LoadWorkData() {
    TAxesSelForm* sel = currentSelector();
    // The current axis always comes from the visible selector. Without a selector or with an
    // invalid axis it becomes -1, and both captions show "NONE".
    CurrentAxis = sel ? sel->CurrentAxis : -1;
    if (!validAxis(CurrentAxis)) {
        CurrentAxis = -1;
        const QString none = Lang("없음", "NONE", "なし");
        lblP2P_MoveAxisCfgInfo->setText(none);
        setSelectedText(none);
        return;
    }
    const std::vector<int> axes = listedAxes();
    // SingleModeAxis is the last listed axis; in single-axis mode the list holds just the selected
    // axis.
    if (!axes.empty())
        SingleModeAxis = axes.back();
    storeSelectorState(sel, MultiAxisMode);
    const ByteView r = rec(CurrentAxis);
    const int op = r.i32(p2pdata::OpMode);
    // Stored indices outside 0 to 2 fall back to the first item, as the speed-mode combos do
    // below.
    cmbP2P_OpMode->setCurrentIndex(op >= 0 && op <= 2 ? op : 0);
    // Called with false, so the loaded operation mode is not written back to other axes. It still
    // refills the position edits from the record.
    cmbP2P_OpModeChange(false);
    setCheck(chkP2P_AccDecSync, r.i32(AccDecSync) != 0);
    const int rm = r.i32(RatioSpeedMode);
    cmbP2P_SpdModeR->setCurrentIndex(rm >= 0 && rm <= 2 ? rm : 0);
    csedtP2P_VelR->SetValue(r.f64(VelRatio));
    csedtP2P_AccR->SetValue(r.f64(AccRatio));
    csedtP2P_DecR->SetValue(r.f64(DecRatio));
    csedtP2P_MaxPPS->SetValue(r.f64(MaxPps));
    csedtP2P_IniSpd->SetValue(r.f64(IniSpeed));
    if (deviceBoard(DevicePlatform.load()))
        csedtP2P_EndSpd->SetValue(r.f64(EndSpeed));
    const int sm = r.i32(p2pdata::SpeedMode);
    cmbP2P_SpdMode->setCurrentIndex(sm >= 0 && sm <= 2 ? sm : 0);
    csedtP2P_Vel->SetValue(r.f64(WorkSpeed));
    csedtP2P_Acc->SetValue(r.f64(Accel));
    csedtP2P_Dec->SetValue(r.f64(Decel));
    configurationInfo();
    selectedInfo();
    // Running the ratio handler for each ratio edit redraws the real-value labels with the new
    // axis's base speeds.
    for (TQUENSpinEdit* e : {csedtP2P_VelR, csedtP2P_AccR, csedtP2P_DecR})
        cmbP2P_SpeedRatioChange(e);
}

void TP2PForm::configurationInfo() {
    if (!validAxis(CurrentAxis))
        lblP2P_MoveAxisCfgInfo->setText(Lang("없음", "NONE", "なし"));
    else
        lblP2P_MoveAxisCfgInfo->setText(chkP2P_ConfigSelectAll->isChecked() ? Lang("모든 축", "All Axes", "すべての 軸")
                                                                            : QStringLiteral("Axis %1").arg(CurrentAxis));
}

void TP2PForm::setSelectedText(const QString& text) {
    lblP2P_MoveAxesSelInfo->setText(text);
    // The label is at least 150 pixels wide and grows with its text, for example to 240 for a long
    // axis list, which gives the shift timer something to scroll.
    lblP2P_MoveAxesSelInfo->resize(std::max(150, lblP2P_MoveAxesSelInfo->sizeHint().width()), 21);
}

// Multi-axis mode lists every selected axis and sets the add/delete caption for the current axis.
// Single-axis mode shows SingleModeAxis.
void TP2PForm::selectedInfo() {
    const std::vector<int> axes = listedAxes();
    const QString none = Lang("없음", "NONE", "なし");
    if (MultiAxisMode) {
        setSelectedText(axes.empty() ? none : joinAxes(axes));
        const bool selected = SelMx && SelMx->IsSelected(CurrentAxis);
        lblMoveAxisSelect->setText(selected ? Lang("이송축 제거", "Delete Axis", "移送軸 除去")
                                            : Lang("이송축 추가", "Add Axis", "移送軸 追加"));
        imgMoveAxisSelect->OnLeave();
    } else {
        setSelectedText(axes.empty() ? none : QString::number(SingleModeAxis));
    }
}

// With sender true (a click) the current axis's membership is toggled and stored. With false the
// present membership is reapplied and only the caption is refreshed.
void TP2PForm::OnMoveAxisSelectClickFrom(bool sender) {
    if (!MultiAxisMode) {
        // In single-axis mode the button only marks axis 0 selected in the single selector and
        // changes no caption.
        if (SelSx)
            SelSx->SetAxisSelected(0, 1);
        return;
    }
    if (!SelMx || !validAxis(CurrentAxis))
        return;
    const bool now = SelMx->IsSelected(CurrentAxis);
    const bool state = sender ? !now : now;
    lblMoveAxisSelect->setText(state ? Lang("이송축 제거", "Delete Axis", "移送軸 除去")
                                     : Lang("이송축 추가", "Add Axis", "移送軸 追加"));
    SelMx->SetAxisSelected(CurrentAxis, state ? 1 : 0);
    // Only a user's toggle is stored in the commons; a refresh leaves the stored masks untouched.
    if (sender)
        storeSelectorState(SelMx, 1);
    const std::vector<int> axes = listedAxes();
    // An empty list leaves the previous caption in place.
    if (!axes.empty())
        setSelectedText(joinAxes(axes));
}

// Rebuilds both selectors for a new axis count and restores their stored selections. It then
// reapplies the stored axis mode through the radio click, which also reloads the work data.
void TP2PForm::InitAxesSelectors(int axisCount) {
    delete SelSx;
    delete SelMx;
    SelSx = makeSelector(pnlP2P_SelAxesSx, axisCount, TAxesSelForm::ModeSingle);
    SelMx = makeSelector(pnlP2P_SelAxesMx, axisCount, TAxesSelForm::ModeMulti);
    restoreSelectorState(SelSx, 0);
    restoreSelectorState(SelMx, 1);
    const int multi = commons().i32(p2pdata::MultiAxisMode) != 0;
    QRadioButton* r = multi ? rdoP2P_MxMode : rdoP2P_SxMode;
    r->setChecked(true);
    rdoP2P_MoveModeClick(r);
    if (!Worker.Started() && LibraryLoaded.load() && axisCount > 0)
        FormCreate();  // a page made before any axis existed gets its worker now
}

void TP2PForm::SyncAxesSelectors() {
    if (!SelSx || !SelMx)
        return;
    const int count = AxisCount.load();
    const int sx = SelSx->CurrentAxis, mx = SelMx->CurrentAxis;
    // Both selectors' current axes must lie within the new count; otherwise nothing is reapplied
    // and the commons are left as they are.
    if (sx < 0 || sx >= count || mx < 0 || mx >= count)
        return;
    SelSx->SelectSingleAxis(sx);
    SelMx->SetCurrentAxis(mx, PageP2P);
    commons().setI32(p2pdata::MultiAxisMode, MultiAxisMode);
}

void TP2PForm::InitPlatformAxes(int axisCount, bool withAxes) {
    (void)withAxes;
    InitAxesSelectors(axisCount);
    SyncAxesSelectors();
}

// --- operation mode and position edits ---------------------------------------------

void TP2PForm::positionCaptions() {
    // Caption mode 0 (relative) names the first edit as a distance; mode 1 names it as Position 1.
    lblP2P_Pos1->setText(positionCaptionMode_ == 0 ? Lang("이송 거리", "Distance", "移送 距離")
                                                   : Lang("이송 좌표1", "Position1", "移送 座標1"));
    lblP2P_Pos2->setText(Lang("이송 좌표2", "Position2", "移送 座標2"));
}

void TP2PForm::applyOpModeStates() {
    const bool velocity = OpMode == 2;
    // A velocity move keeps the captions of the mode before it.
    if (!velocity)
        positionCaptionMode_ = OpMode == 1 ? 1 : 0;
    positionCaptions();
    csedtP2P_Pos1->setEnabled(!velocity);
    // Only an absolute move uses a second position.
    lblP2P_Pos2->setEnabled(OpMode == 1);
    csedtP2P_Pos2->setEnabled(OpMode == 1);
    // What a running move locked stays locked.
    const bool idle = ControlsEnabled.load() != 0;
    // Repeat applies only to distance and position moves; a velocity move never repeats, as
    // StartMove also enforces.
    chkP2P_AutoRestart->setEnabled(!velocity && idle);
    lblP2P_AutoRestartInterval->setEnabled(!velocity);
    csedtP2P_AutoRestartInterval->setEnabled(!velocity && idle);
    if (validAxis(CurrentAxis) && !velocity) {
        // Setting the edits runs csedtP2P_DistanceChange, which writes the same values back to the
        // target records.
        csedtP2P_Pos1->SetValue(rec(CurrentAxis).f64(OpMode == 0 ? Distance : Position1));
        if (OpMode == 1)
            csedtP2P_Pos2->SetValue(rec(CurrentAxis).f64(Position2));
    }
}

void TP2PForm::cmbP2P_OpModeChange(bool sender) {
    OpMode = cmbP2P_OpMode->currentIndex();
    if (sender) {
        WorkDataModified = 1;
        // Only a user's choice spreads the mode to the target records; a load from LoadWorkData
        // only changes OpMode.
        forEachTarget([this](ByteView r) { r.setI32(p2pdata::OpMode, OpMode); });
    }
    applyOpModeStates();
}

void TP2PForm::UpdateControls(int what, int enable) {
    // Codes 0 to 2 switch the operation mode, and 7 with enable 0 or 1 locks or unlocks the page.
    // Any other code does nothing.
    if (what >= 0 && what <= 2) {
        OpMode = what;
        applyOpModeStates();
        return;
    }
    if (what != 7)
        return;
    if (enable) {
        SetMoveLock(false, lockedAxes_);
        lockedAxes_.clear();
    } else {
        // The locked axes are remembered so that the matching unlock releases exactly the same
        // axes, even if the selection changes in between.
        lockedAxes_ = MultiAxisMode ? listedAxes() : std::vector<int>{SingleModeAxis};
        SetMoveLock(true, lockedAxes_);
    }
}

// A lock disables the whole position tab and the selector's axis list. The repeat box stays
// disabled in velocity mode even when enabled.
void TP2PForm::EnableSettingControls(bool enable) {
    chkP2P_AutoRestart->setEnabled(enable && OpMode != 2);
    chkP2P_ConfigSelectAll->setEnabled(enable && MultiAxisMode);
    tabP2PSettings_WorkDist->setEnabled(enable);
    csedtP2P_AutoRestartInterval->setEnabled(enable);
    if (TAxesSelForm* sel = currentSelector())
        sel->pnlSelAxesList->setEnabled(enable);
}

void TP2PForm::csedtP2P_DistanceChange(TQUENSpinEdit* sender) {
    if (!sender || !validAxis(CurrentAxis) || OpMode == 2)
        return;
    const double v = sender->GetValue();
    // Tag 0 is Position 1, which in relative mode is stored as the distance. For example, with
    // OpMode 0 and 25 typed, Distance becomes 25 on each target.
    if (tagOf(sender) == 0) {
        const size_t field = OpMode == 0 ? Distance : Position1;
        forEachTarget([&](ByteView r) { r.setF64(field, v); });
    } else {
        // Position 2 is stored whatever its value, 0 included.
        forEachTarget([&](ByteView r) { r.setF64(Position2, v); });
    }
    WorkDataModified = 1;
}

// Saving before loading keeps the current edits; the load then refreshes the configuration caption
// for the new choice.
void TP2PForm::chkP2P_ConfigSelectAllClick() {
    SaveWorkData();
    LoadWorkData();
}

void TP2PForm::chkP2P_AutoRestartClick() {
    // The repeat flag belongs to the current axis mode's set, so single- and multi-axis modes
    // remember it separately.
    commons().setI32(ModeSet(MultiAxisMode) + Repeat, chkP2P_AutoRestart->isChecked() ? 1 : 0);
}

void TP2PForm::csedtP2P_AutoRestartIntervalChange() {
    // An empty edit, as while its text is cleared, changes nothing.
    if (csedtP2P_AutoRestartInterval->text().isEmpty())
        return;
    const double v = csedtP2P_AutoRestartInterval->GetValue();
    commons().setF64(ModeSet(MultiAxisMode) + Interval, v);
    // The worker's interval is in milliseconds: 1.5 s gives 1500 and 0.1 s gives 100.
    intervalMs_.store(TruncToInt32(v * 1000.0));
    WorkDataModified = 1;
}

void TP2PForm::P2P_WorkDataModified() { WorkDataModified = 1; }

// Unlike setChecked alone, this runs the box's click handler, but only when its state actually
// changes.
void TP2PForm::setCheck(QCheckBox* box, bool on) {
    // A check box set by code runs its click handler when its state changes.
    if (box->isChecked() == on)
        return;
    box->setChecked(on);
    if (box == chkP2P_AutoRestart)
        chkP2P_AutoRestartClick();
    else if (box == chkP2P_AccDecSync)
        P2P_WorkDataModified();
}

// --- speed settings --------------------------------------------------------------------

void TP2PForm::readDevicePattern(int axis, int* mode, double* work, double* acc, double* dec, double* ini) {
    *mode = 0;
    *work = *acc = *dec = *ini = 0;
    // The end speed is read only because the board calls take it; the caller never receives it.
    double end = 0;
    // The outputs start at zero, so values a platform call does not set read as 0. The default
    // library reads the pattern and the initial speed with two separate calls.
    switch (DevicePlatform.load()) {
    case PlatformRtex: CCxLib::xCfgGetSpeedPattern(axis, mode, work, acc, dec, ini, &end); break;
    case PlatformMechatrolink: CCcLib::cCfgGetSpeedPattern(axis, mode, work, acc, dec, ini, &end); break;
    default:
        CKrxLibBase::cmCfgSpeedPattern_Get(axis, mode, work, acc, dec);
        CKrxLibBase::cmSxOptIniSpeed_Get(axis, ini);
        break;
    }
}

// The shown value is ratio × base / 100: a ratio of 50 on a base of 20000 shows "(%) (10000 PPS)".
// The acceleration and deceleration labels show PPS².
void TP2PForm::setRealLabel(QLabel* label, double ratio, double base, bool accel) {
    label->setText(QStringLiteral("(%) (") + floatText(ratio * base * 0.01) +
                   (accel ? QString::fromUtf8(" PPS²)") : QStringLiteral(" PPS)")));
}

// Red marks a page value that differs from the device's; the state is also kept in the "Red"
// property.
void TP2PForm::setColour(QLabel* label, bool same) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, same ? Qt::black : QColor(255, 0, 0));
    label->setPalette(pal);
    label->setProperty("Red", !same);
}

void TP2PForm::refreshRealLabels() {
    if (!validAxis(CurrentAxis))
        return;
    int mode;
    double work, acc, dec, ini;
    // The device pattern is read first, and on the board platforms work, accel and decel are then
    // replaced with the record's values.
    readDevicePattern(CurrentAxis, &mode, &work, &acc, &dec, &ini);
    // The boards move at the page's own speeds times the ratios (StartMove),
    // whatever pattern the board held before.
    if (deviceBoard(DevicePlatform.load())) {
        const ByteView r = rec(CurrentAxis);
        work = r.f64(WorkSpeed);
        acc = r.f64(Accel);
        dec = r.f64(Decel);
    }
    setRealLabel(lblP2P_VelReal, csedtP2P_VelR->GetValue(), work, false);
    setRealLabel(lblP2P_AccReal, csedtP2P_AccR->GetValue(), acc, true);
    setRealLabel(lblP2P_DecReal, csedtP2P_DecR->GetValue(), dec, true);
}

void TP2PForm::cmbP2P_SpeedRatioChange(QObject* sender) {
    if (!validAxis(CurrentAxis) || !sender)
        return;
    // Tag 0 is the ratio speed-mode combo and tags 1 to 3 are the ratio edits. Any other sender
    // only marks the data modified.
    const int tag = tagOf(sender);
    if (tag == 0) {
        const int index = cmbP2P_SpdModeR->currentIndex();
        forEachTarget([&](ByteView r) { r.setI32(RatioSpeedMode, index); });
    } else if (tag >= 1 && tag <= 3) {
        auto* edit = static_cast<TQUENSpinEdit*>(sender);
        const double v = edit->GetValue();
        // A ratio of 0 is neither stored nor shown; the data is still marked modified.
        if (v != 0) {
            const size_t field = tag == 1 ? VelRatio : tag == 2 ? AccRatio : DecRatio;
            forEachTarget([&](ByteView r) { r.setF64(field, v); });
            int mode;
            double work, acc, dec, ini;
            readDevicePattern(CurrentAxis, &mode, &work, &acc, &dec, &ini);
            const int platform = DevicePlatform.load();
            const ByteView r = rec(CurrentAxis);
            if (tag == 1)
                setRealLabel(lblP2P_VelReal, v, platform == PlatformPci ? work : r.f64(WorkSpeed), false);
            else if (tag == 2)
                setRealLabel(lblP2P_AccReal, v, deviceBoard(platform) ? r.f64(Accel) : acc, true);
            else
                setRealLabel(lblP2P_DecReal, v, deviceBoard(platform) ? r.f64(Decel) : dec, true);
        }
    }
    WorkDataModified = 1;
}

void TP2PForm::csedtP2P_SpeedCfgChange(TQUENSpinEdit* sender) {
    if (!sender)
        return;
    double v = sender->GetValue();
    // A zero value is ignored entirely, before the data is marked modified.
    if (v == 0)
        return;
    WorkDataModified = 1;
    if (!validAxis(CurrentAxis))
        return;
    const ByteView r = rec(CurrentAxis);
    const int platform = DevicePlatform.load();
    int mode;
    double work, acc, dec, ini;
    switch (tagOf(sender)) {
    case 10: {
        // A negative maximum is replaced by 6553.5 before it is stored.
        if (v < 0)
            v = 6553.5;
        r.setF64(MaxPps, v);
        char text[64];
        // The minimum is the maximum divided by 65535, to two decimals: a maximum of 65535 shows
        // "1.00".
        std::snprintf(text, sizeof text, "%0.2f", v / 65535.0);  // C locale
        edtP2P_MinPPS->setText(QString::fromLatin1(text));
        double minSpeed = 0, maxSpeed = 0;
        CKrxLibBase::cmCfgSpeedRange_Get(CurrentAxis, &minSpeed, &maxSpeed);
        // The board platforms serve no speed range: nothing to compare with.
        const bool board = deviceBoard(platform);
        setColour(lblP2P_MaxPPS, board || r.f64(MaxPps) == maxSpeed);
        // The comparison parses the two-decimal text back, so it matches the device's minimum only
        // to that rounding.
        setColour(lblP2P_MinPPS, board || std::strtod(text, nullptr) == minSpeed);
        break;
    }
    case 11:
        r.setF64(IniSpeed, v);
        // The end-speed edit has no handler of its own, so its value is stored here, on the board
        // platforms, whenever the initial speed changes.
        if (deviceBoard(platform))
            r.setF64(EndSpeed, csedtP2P_EndSpd->GetValue());
        readDevicePattern(CurrentAxis, &mode, &work, &acc, &dec, &ini);
        setColour(lblP2P_IniSpd, r.f64(IniSpeed) == ini);
        // Both labels are coloured by the initial speed's comparison with the device.
        setColour(lblP2P_EndSpd, r.f64(IniSpeed) == ini);
        break;
    case 12:
        r.setF64(WorkSpeed, v);
        readDevicePattern(CurrentAxis, &mode, &work, &acc, &dec, &ini);
        setColour(lblP2P_Vel, r.f64(WorkSpeed) == work);
        break;
    case 13:
        r.setF64(Accel, v);
        readDevicePattern(CurrentAxis, &mode, &work, &acc, &dec, &ini);
        setColour(lblP2P_Acc, r.f64(Accel) == acc);
        // The deceleration edit and the sync box are passed the new acceleration, and the
        // acceleration edit is passed the new deceleration below.
        followWhenSynced(chkP2P_AccDecSync, csedtP2P_Dec, v);
        break;
    case 14:
        r.setF64(Decel, v);
        readDevicePattern(CurrentAxis, &mode, &work, &acc, &dec, &ini);
        setColour(lblP2P_Dec, r.f64(Decel) == dec);
        followWhenSynced(chkP2P_AccDecSync, csedtP2P_Acc, v);
        break;
    default:
        break;
    }
}

void TP2PForm::cmbP2P_SpdModeChange(bool sender) {
    const int index = cmbP2P_SpdMode->currentIndex();
    // The ratio speed-mode combo follows this one without running its handler, and both record
    // fields take the same index.
    cmbP2P_SpdModeR->setCurrentIndex(index);
    if (validAxis(CurrentAxis)) {
        const ByteView r = rec(CurrentAxis);
        r.setI32(RatioSpeedMode, index);
        r.setI32(p2pdata::SpeedMode, index);
        int mode;
        double work, acc, dec, ini;
        readDevicePattern(CurrentAxis, &mode, &work, &acc, &dec, &ini);
        // The label turns red while the chosen mode differs from the device's current pattern
        // mode.
        setColour(lblP2P_SpdMode, index == mode);
    }
    if (sender)
        WorkDataModified = 1;
}

void TP2PForm::btnP2P_SpdSetClick() {
    if (!validAxis(CurrentAxis))
        return;
    const int platform = DevicePlatform.load();
    // Writes a record's speed settings to one axis. The default library takes the maximum speed,
    // the initial speed and the pattern as three separate calls.
    auto apply = [platform](int axis, ByteView r) {
        const int mode = r.i32(p2pdata::SpeedMode);
        switch (platform) {
        case PlatformRtex:
            CCxLib::xCfgSetSpeedPattern(axis, mode, r.f64(WorkSpeed), r.f64(Accel), r.f64(Decel), r.f64(IniSpeed),
                                        r.f64(EndSpeed));
            break;
        case PlatformMechatrolink:
            CCcLib::cCfgSetSpeedPattern(axis, mode, r.f64(WorkSpeed), r.f64(Accel), r.f64(Decel), r.f64(IniSpeed),
                                        r.f64(EndSpeed));
            break;
        default:
            CKrxLibBase::cmCfgSpeedRange_Set(axis, r.f64(MaxPps));
            CKrxLibBase::cmSxOptIniSpeed_Set(axis, r.f64(IniSpeed));
            CKrxLibBase::cmCfgSpeedPattern_Set(axis, mode, r.f64(WorkSpeed), r.f64(Accel), r.f64(Decel));
            break;
        }
    };
    // With "Apply changes to all" in multi-axis mode, the current axis's record is applied to
    // every listed axis, and each listed record then takes the values in the edits.
    if (MultiAxisMode && chkP2P_ConfigSelectAll->isChecked()) {
        const ByteView cur = rec(CurrentAxis);
        for (int axis : listedAxes()) {
            apply(axis, cur);
            const ByteView r = rec(axis);
            r.setF64(MaxPps, csedtP2P_MaxPPS->GetValue());
            r.setF64(IniSpeed, csedtP2P_IniSpd->GetValue());
            if (deviceBoard(platform))
                r.setF64(EndSpeed, csedtP2P_EndSpd->GetValue());
            r.setF64(WorkSpeed, csedtP2P_Vel->GetValue());
            r.setF64(Accel, csedtP2P_Acc->GetValue());
            r.setF64(Decel, csedtP2P_Dec->GetValue());
        }
    } else {
        apply(CurrentAxis, rec(CurrentAxis));
    }
    // After writing, the page and device are taken to agree, so every compared label turns black.
    for (QLabel* l : {lblP2P_MaxPPS, lblP2P_IniSpd, lblP2P_EndSpd, lblP2P_SpdMode, lblP2P_Vel, lblP2P_Acc, lblP2P_Dec})
        setColour(l, true);
    WorkDataModified = 1;
    // The final save also writes the current axis's other fields from the edits.
    SaveWorkData();
}

void TP2PForm::pgcP2PSettingsChange() {
    if (!validAxis(CurrentAxis))
        return;
    if (pgcP2PSettings->currentIndex() == 0) {
        // The ratio edits' tags (1 to 3) match no case of csedtP2P_SpeedCfgChange, so these calls
        // only mark the data modified when nonzero. refreshRealLabels then redraws the labels.
        for (TQUENSpinEdit* e : {csedtP2P_VelR, csedtP2P_AccR, csedtP2P_DecR})
            csedtP2P_SpeedCfgChange(e);
        refreshRealLabels();
        return;
    }
    int mode;
    double work, acc, dec, ini;
    readDevicePattern(CurrentAxis, &mode, &work, &acc, &dec, &ini);
    // The sync box is cleared while the edits load the device pattern, so acceleration and
    // deceleration each keep the device's own value. Its state is restored afterwards.
    const bool sync = chkP2P_AccDecSync->isChecked();
    setCheck(chkP2P_AccDecSync, false);
    csedtP2P_Vel->SetValue(work);
    csedtP2P_Acc->SetValue(acc);
    csedtP2P_Dec->SetValue(dec);
    setCheck(chkP2P_AccDecSync, sync);
}

// --- moves ----------------------------------------------------------------------------

void TP2PForm::writeSpeedRatio(int axis, ByteView from) {
    // On the boards the ratios scale the record's speeds before writing: a work speed of 10000 at
    // a 50 % ratio is written as 5000. The default library receives the ratios themselves.
    const int mode = from.i32(RatioSpeedMode);
    const double vr = from.f64(VelRatio), ar = from.f64(AccRatio), dr = from.f64(DecRatio);
    switch (DevicePlatform.load()) {
    case PlatformRtex:
        CCxLib::xCfgSetSpeedPattern(axis, mode, from.f64(WorkSpeed) * vr * 0.01, from.f64(Accel) * ar * 0.01,
                                    from.f64(Decel) * dr * 0.01, from.f64(IniSpeed), from.f64(EndSpeed));
        break;
    case PlatformMechatrolink:
        CCcLib::cCfgSetSpeedPattern(axis, mode, from.f64(WorkSpeed) * vr * 0.01, from.f64(Accel) * ar * 0.01,
                                    from.f64(Decel) * dr * 0.01, from.f64(IniSpeed), from.f64(EndSpeed));
        break;
    default: CKrxLibBase::cmSxSpeedRatio_Set(axis, mode, vr, ar, dr); break;
    }
}

void TP2PForm::writeSpeedPattern(int axis, ByteView from) {
    // Writes the record's unscaled pattern. StartMove calls this only on platforms that are not
    // boards.
    const int mode = from.i32(p2pdata::SpeedMode);
    switch (DevicePlatform.load()) {
    case PlatformRtex:
        CCxLib::xCfgSetSpeedPattern(axis, mode, from.f64(WorkSpeed), from.f64(Accel), from.f64(Decel),
                                    from.f64(IniSpeed), from.f64(EndSpeed));
        break;
    case PlatformMechatrolink:
        CCcLib::cCfgSetSpeedPattern(axis, mode, from.f64(WorkSpeed), from.f64(Accel), from.f64(Decel),
                                    from.f64(IniSpeed), from.f64(EndSpeed));
        break;
    default:
        CKrxLibBase::cmCfgSpeedPattern_Set(axis, mode, from.f64(WorkSpeed), from.f64(Accel), from.f64(Decel));
        break;
    }
}

// Copies everything a run needs, so the worker's RunMove never reads widgets. Single-axis moves
// use the edits' positions, and multi-axis moves use one entry per listed axis.
TP2PForm::MoveSnapshot TP2PForm::TakeSnapshot() {
    MoveSnapshot s;
    s.platform = DevicePlatform.load();
    s.multi = MultiAxisMode;
    s.opMode = OpMode;
    s.repeat = chkP2P_AutoRestart->isChecked();
    s.axes = listedAxes();
    s.pos1 = csedtP2P_Pos1->GetValue();
    s.pos2 = csedtP2P_Pos2->GetValue();
    if (s.multi)
        for (int axis : s.axes) {
            // With common settings (ParamMode 3) every axis takes its distance and positions from
            // SingleModeAxis's record.
            const ByteView r = rec(ParamMode == 3 ? SingleModeAxis : axis);
            s.distance.push_back(r.f64(Distance));
            s.position1.push_back(r.f64(Position1));
            s.position2.push_back(r.f64(Position2));
        }
    // The interval is refreshed on every start, so a repeat uses the edit's current value, for
    // example 2.0 s giving 2000 ms.
    intervalMs_.store(TruncToInt32(csedtP2P_AutoRestartInterval->GetValue() * 1000.0));
    return s;
}

void TP2PForm::StartMove(int moveIndex) {
    // Saving first means the speeds and snapshot below use the edits' values.
    SaveWorkData();
    const std::vector<int> axes = listedAxes();
    if (axes.empty()) {
        ShowNotice(MultiAxisMode
                       ? Lang("선택된 축이 없습니다.\n'이송축 추가' 버튼을 통해 이송축 리스트에 등록하여 주시기 바랍니다.",
                              "No Axis is on list.\nPlease list axes up by 'Add axis' button.",
                              "選擇された 軸が ないです.\n'移送軸 追加' ボタンを通じて 移送軸 リストに 登錄してください.")
                       : Lang("선택된 축이 없습니다.", "No Axis is on list.", "選擇された 軸が ないです."));
        return;
    }
    if (!validAxis(CurrentAxis))
        return;
    bool notReady = false;
    auto ready = [](int axis) {
        return axis >= 0 && axis < MaxAxes && AxisStatusSnapshot.Ready[axis].load(std::memory_order_relaxed) != 0;
    };
    // Ratios are written to every axis before readiness is judged, so a start refused because an
    // axis is not ready still changes the device's ratios. In common-settings mode each axis takes
    // the current axis's record.
    if (MultiAxisMode) {
        for (int axis : axes) {
            if (!ready(axis))
                notReady = true;
            writeSpeedRatio(axis, rec(ParamMode == 3 ? CurrentAxis : axis));
        }
    } else {
        if (!ready(CurrentAxis))
            notReady = true;
        writeSpeedRatio(CurrentAxis, rec(CurrentAxis));
    }
    // If any axis is not ready, the move does not start, with no notice and no lock.
    if (notReady)
        return;
    Worker.MoveIndex.store(moveIndex);
    // A repeat box left unchecked makes the run single-shot.
    Worker.SingleShot.store(chkP2P_AutoRestart->isChecked() ? 0 : 1);
    // On the boards the speeds are the pattern itself: the ratio-scaled one
    // written above is what the move runs at and what the real-value labels
    // show; the full pattern after it would undo the ratios.
    if (!deviceBoard(DevicePlatform.load())) {
        if (MultiAxisMode) {
            for (int axis : axes)
                writeSpeedPattern(axis, rec(ParamMode == 3 ? CurrentAxis : axis));
        } else {
            writeSpeedPattern(CurrentAxis, rec(CurrentAxis));
        }
    }
    // Default-button mode locks the page and the moved axes before the move starts; the lock is
    // released by the done timer, the worker's post, or StopMove.
    if (ButtonMode == 1)
        UpdateControls(7, 0);
    const MoveSnapshot s = TakeSnapshot();
    // Single-shot and velocity moves run on the GUI thread; velocity moves never repeat.
    if (Worker.SingleShot.load() == 1 || OpMode == 2) {
        if (const Refusal refused = RunMove(s, moveIndex, false)) {
            MoveRefused(refused, false);
            return;
        }
        // The done timer starts only when a lock was taken here and the run does not repeat.
        if (ButtonMode == 1 && !s.repeat)
            tmrMoveDone->start();  // the lock stays until the device reports the axes done
        return;
    }
    // Repeat moves hand the snapshot to the worker, which runs RunMove each interval until a stop.
    snapshot_.Set(s);
    Worker.RepeatRequested.store(1);
    if (Worker.Started())
        Worker.RequestRun();
}

TMotionPageBase::Refusal TP2PForm::RunMove(const MoveSnapshot& s, int moveIndex, bool onWorker) {
    Refusal refused;
    if (s.axes.empty())
        return refused;
    // A switch or close asked for inside this wait stops the move at once and runs after the wait.
    const std::optional<GuiWaitScope> wait = GuiMoveWait(onWorker);
    Worker.MoveRunning.store(1);
    const int first = s.axes.front();
    const int count = int(s.axes.size());
    const int* axes = s.axes.data();
    // Relative moves go negative for move index 0: a distance of 100 gives -100 for index 0 and
    // +100 for index 1.
    const double sign = moveIndex == 0 ? -1.0 : 1.0;
    // The first start the library refuses.
    auto note = [&refused](int result) {
        if (result != 0 && !refused)
            refused.result = result;
    };
    switch (s.opMode) {
    case 0: {
        if (!s.multi) {
            const double d = sign * s.pos1;
            switch (s.platform) {
            case PlatformRtex: note(CCxLib::xSxMoveStart(first, d)); break;
            case PlatformMechatrolink: note(CCcLib::cSxMoveStart(first, d)); break;
            default: note(CKrxLibBase::cmSxMove(first, d, 0)); break;
            }
            break;
        }
        std::vector<double> d;
        for (double v : s.distance)
            d.push_back(sign * v);
        switch (s.platform) {
        case PlatformPci: note(CPmxLib::mmMxMove(count, axes, d.data(), 0)); break;
        case PlatformRtex: note(CCxLib::xMxMoveStart(count, axes, d.data())); break;
        case PlatformMechatrolink: note(CCcLib::cMxMoveStart(count, axes, d.data())); break;
        // The default library starts each axis on its own and, if all starts succeed, waits for
        // each to finish before RunMove returns.
        default:
            for (int i = 0; i < count; ++i)
                note(CKrxLibBase::cmSxMoveStart(axes[i], d[size_t(i)]));
            if (!refused)
                for (int i = 0; i < count; ++i)
                    CKrxLibBase::cmSxWaitDone(axes[i], 0);
            break;
        }
        break;
    }
    case 1: {
        if (!s.multi) {
            // Absolute moves go to Position 1 for index 0 and to Position 2 for index 1; the
            // multi-axis case picks the matching per-axis list.
            const double p = moveIndex == 0 ? s.pos1 : s.pos2;
            switch (s.platform) {
            case PlatformRtex: note(CCxLib::xSxMoveToStart(first, p)); break;
            case PlatformMechatrolink: note(CCcLib::cSxMoveToStart(first, p)); break;
            default: note(CKrxLibBase::cmSxMoveTo(first, p, 0)); break;
            }
            break;
        }
        const std::vector<double>& p = moveIndex == 0 ? s.position1 : s.position2;
        switch (s.platform) {
        case PlatformPci: note(CPmxLib::mmMxMoveTo(count, axes, p.data(), 0)); break;
        case PlatformRtex: note(CCxLib::xMxMoveToStart(count, axes, p.data())); break;
        case PlatformMechatrolink: note(CCcLib::cMxMoveToStart(count, axes, p.data())); break;
        default:
            for (int i = 0; i < count; ++i)
                note(CKrxLibBase::cmSxMoveToStart(axes[i], p[size_t(i)]));
            if (!refused)
                for (int i = 0; i < count; ++i)
                    CKrxLibBase::cmSxWaitDone(axes[i], 0);
            break;
        }
        break;
    }
    default: {
        // In default-button mode a velocity move run from the GUI thread moves focus to the parent
        // widget.
        if (ButtonMode == 1 && !onWorker && parentWidget())
            parentWidget()->setFocus();
        if (!s.multi) {
            switch (s.platform) {
            case PlatformRtex: note(CCxLib::xSxVMoveStart(first, moveIndex)); break;
            case PlatformMechatrolink: note(CCcLib::cSxVMoveStart(first, moveIndex)); break;
            default: note(CKrxLibBase::cmSxVMoveStart(first, moveIndex)); break;
            }
            break;
        }
        // Every axis gets the move index as its direction, as the single-axis calls do.
        const std::vector<int> dirs(size_t(count), moveIndex);
        switch (s.platform) {
        case PlatformPci: note(CPmxLib::mmMxVMoveStart(count, axes, dirs.data())); break;
        case PlatformRtex: note(CCxLib::xMxVMoveStart(count, axes, dirs.data())); break;
        case PlatformMechatrolink: note(CCcLib::cMxVMoveStart(count, axes, dirs.data())); break;
        default:
            for (int i = 0; i < count; ++i)
                note(CKrxLibBase::cmSxVMoveStart(axes[i], moveIndex));
            break;
        }
        break;
    }
    }
    // A refusal clears the running flag and returns before any settle or done-poll.
    if (refused) {
        Worker.MoveRunning.store(0);
        return refused;
    }
    // Repeated distance and position moves wait here until the first listed axis reports done, so
    // the worker's next run starts after the move.
    if (s.repeat && s.opMode != 2) {
        // A short settle, then the done-poll; both end early on a stop or close.
        Worker.Settle(50);
        Worker.PollUntilDone([&s, first](int* done) { return AxisDoneQuery(s.platform, first, done); });
    }
    Worker.MoveRunning.store(0);
    // A single run on the worker releases the default-button lock through the GUI thread, since
    // the lock changes widgets.
    if (!s.repeat && ButtonMode == 1 && onWorker)
        PostToGui(this, [this] { UpdateControls(7, 1); });
    return refused;
}

void TP2PForm::checkMoveDone() {
    const int platform = DevicePlatform.load();
    // Every locked axis must report done (1) before the page unlocks; one still moving keeps the
    // timer polling.
    for (int axis : lockedAxes_) {
        int done = 0;
        if (AxisDoneQuery(platform, axis, &done) != 0)
            break;  // the library stopped answering: let the page go
        if (done != 1)
            return;
    }
    tmrMoveDone->stop();
    UpdateControls(7, 1);
}

void TP2PForm::stopAxes(const std::vector<int>& list, int multi, int kind) {
    if (list.empty())
        return;
    const int platform = DevicePlatform.load();
    const int count = int(list.size());
    const int* axes = list.data();
    const int first = list.front();
    // In single-axis mode only the list's first axis is stopped. A nonzero kind means an emergency
    // stop, otherwise a decelerating one.
    if (!multi) {
        AxisStop(platform, first, kind != 0);
        return;
    }
    switch (platform) {
    case PlatformPci: kind ? CPmxLib::mmMxStopEmg(count, axes) : CPmxLib::mmMxStop(count, axes, 0, 0); break;
    case PlatformRtex: kind ? CCxLib::xMxStopEmg(count, axes) : CCxLib::xMxStop(count, axes); break;
    case PlatformMechatrolink: kind ? CCcLib::cMxStopEmg(count, axes) : CCcLib::cMxStop(count, axes); break;
    default:
        for (int axis : list)
            kind ? CKrxLibBase::cmSxStopEmg(axis) : CKrxLibBase::cmSxStop(axis, 0, 0);
        break;
    }
}

void TP2PForm::StopMove(int stopKind) {
    // The worker is stopped first so no new run starts while the axes are being stopped.
    Worker.Stop();
    tmrMoveDone->stop();
    const std::vector<int> axes = listedAxes();
    if (!axes.empty())
        stopAxes(axes, MultiAxisMode, stopKind);
    Worker.MoveRunning.store(0);
    // The unlock runs even if no move held a lock; it releases whatever lockedAxes_ holds.
    UpdateControls(7, 1);
}

void TP2PForm::FormClose() {
    // Both selectors' states and the axis mode are stored before the selectors are deleted below.
    storeSelectorState(SelSx, 0);
    storeSelectorState(SelMx, 1);
    commons().setI32(p2pdata::MultiAxisMode, MultiAxisMode);
    // The worker is marked as closing before the emergency stops, so a run in progress can end its
    // settle or done-poll early.
    Worker.MarkClosing();
    tmrMoveDone->stop();
    const int platform = DevicePlatform.load();
    // Every axis present is stopped, not only the listed ones.
    for (int axis = 0; axis < AxisCount.load() && axis < AxisTableSize; ++axis)
        AxisStop(platform, axis, true);
    Worker.Close();
    // The lock and marks go with the page.
    if (!lockedAxes_.empty()) {
        // The in-use marks of the locked axes are cleared as well as the page lock.
        for (int axis : lockedAxes_)
            if (axis >= 0 && axis < MaxAxes)
                AxisInUse[axis].store(0);
        SetMoveLock(false, lockedAxes_);
        lockedAxes_.clear();
    }
    delete SelSx;
    delete SelMx;
    // Nulling the pointers makes the null checks in the selector helpers return at once after the
    // page closes.
    SelSx = SelMx = nullptr;
}

// --- captions ---------------------------------------------------------------------------

void TP2PForm::SetLanguage(int languageCode) {
    LanguageCode = languageCode;
    const LangPicker t = LangIn(languageCode);
    rdoP2P_SxMode->setText(t("단축 이송 모드", "Single Axis", "單軸 移送 モ-ド"));
    rdoP2P_MxMode->setText(t("다축 이송 모드", "Multiple Axes", "多軸 移送 モ-ド"));
    Label1->setText(t("단축/다축 이송", "Point to Point", "單/多軸 移送"));
    Label2->setText(t("이송축 선택 : ", "Selected Axis : ", "移送 軸 選擇 : "));
    Label3->setText(t("이송축 설정 : ", "Configuration : ", "移送 軸 設定 : "));
    lblMoveAxisSelect->setText(t("이송축 추가", "Add Axis", "移送 軸 追加"));
    // RefillCombo keeps each combo's index and runs no handler, so the stored modes stay as they
    // are.
    RefillCombo(cmbP2P_OpMode, {t("0: 상대 좌표 이송", "0: Relative Move", "0: 相對 座標 移送"),
                                t("1: 절대 좌표 이송", "1: Absolute Move", "1: 絶對 座標 移送"),
                                t("2: 속도 이송", "2: Velocity Move", "2: 速度 移送")});
    const QStringList speedModes = SpeedModeItems(languageCode);
    RefillCombo(cmbP2P_SpdModeR, speedModes);
    RefillCombo(cmbP2P_SpdMode, speedModes);
    chkP2P_ConfigSelectAll->setText(t("전 축에 적용", "Apply changes to all", "すべての 軸に 適用"));
    chkP2P_AutoRestart->setText(t("반복 이송 적용", "Repeat transfer", "反復 移送 適用"));
    lblP2P_AutoRestartInterval->setText(t("반복 주기(초)", "Repeat cycle(sec)", "反復 週期(秒)"));
    pgcP2PSettings->setTabText(0, t("이송 환경 설정", "Move Config", "移送 環境 設定"));
    pgcP2PSettings->setTabText(1, t("속도 설정", "Speed Config", "速度 設定"));
    lblP2P_MaxPPS->setText(t("모션 최대 속도", "Motion Max Speed", "最大 速度"));
    btnP2P_SpdSet->setText(t("적용", "Apply", "適用"));
    // The move-mode text as the language gives it.
    QString text;
    // The move-mode caption is built from ParamMode and ButtonMode in the new language, rather
    // than through BuildMoveModeText.
    if (ParamMode == 2)
        text = t("개별 설정 / ", "Individual settings / ", "個別 設定 / ");
    else
        text = t("공통 설정 / ", "Common Settings / ", "共通 設定 / ");
    text += ButtonMode == 1 ? t("기본 버튼", "Default Button", "基本 ボタン") : t("조그 버튼", "Jog Button", "ゾ-グ ボタン");
    MoveModeInfoText = text;
    lblP2P_MoveModeInfo->setText(text);
    // Captions that follow the page's state, in the new language.
    positionCaptions();
    configurationInfo();
    if (validAxis(CurrentAxis))
        selectedInfo();
    else
        setSelectedText(Lang("없음", "NONE", "なし"));
    // Called with false, this refreshes the add/delete caption set to "Add" above so it again
    // matches whether the current axis is listed.
    OnMoveAxisSelectClickFrom(false);
}
