/*
 * Runs the master/slave page: it builds the controls, reads a slave axis's master, the master's
 * output mode and the registration state from the platform library, registers or releases the
 * slave there, and pushes the master's speed settings. Per-axis values live in byte records of the
 * work data, on PCI and NWIO only, reached through Record and SlaveAxisField. SaveWorkData writes
 * the controls into the records of the current SlaveAxis and MasterAxis, and LoadWorkData reads
 * them back, so a slave change saves under the old axes before switching and loads afterwards.
 * Member fields such as SlaveMaxSpeed and MasterWorkSpeed mirror the controls, and the library
 * calls send those fields.
 */
#include "MasterSlaveForm.h"

#include "AppForms.h"
#include "PageControls.h"
#include "PageIndex.h"
#include "PageSections.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace msdata {

// The per-axis slice starts at RecordOffset and is RecordSize bytes long. Every other platform
// gets an empty view.
ByteView Record(int platform, int axis) {
    if (platform != PlatformPci && platform != PlatformNwio)
        return {};
    return pagesections::AxisSection(platform, axis, RecordOffset, RecordSize);
}

// Four bytes in the commons, read and written as one int32 at offset 0, that hold the slave axis
// last chosen.
ByteView SlaveAxisField(int platform) {
    if (platform != PlatformPci && platform != PlatformNwio)
        return {};
    return pagesections::CommonSection(platform, SlaveAxis, 4);
}

} // namespace msdata

// Runs for every axis record. It writes a slave maximum speed of 655350 and no inversion, then
// hands the record's speed field offsets to WriteSpeedDefaults. Afterwards it stores axis 1 as the
// chosen slave, which matches the index FormShow picks when there is more than one axis.
void ResetMasterSlaveWorkData() {
    using namespace msdata;
    const int platform = DevicePlatform.load();
    if (platform != PlatformPci && platform != PlatformNwio)
        return;
    for (int axis = 0; axis < workdata::AxisRecordCount; ++axis) {
        const ByteView r = Record(platform, axis);
        r.setF64(SlaveMaxSpeed, 655350.0);
        r.setI32(SlaveInverse, 0);
        pagesections::WriteSpeedDefaults(
            r, {SpeedMode, MaxPps, IniSpeed, pagesections::NoField, WorkSpeed, Accel, Decel, SpdSync}, false);
    }
    SlaveAxisField(platform).setI32(0, 1);
}

using namespace pagecontrols;

namespace {

using namespace msdata;

// The tag given here is the value that csedtMS_SpeedCfgChange switches on. The speed edits use 10
// to 14, and the slave maximum-speed edit uses 0, which that switch ignores.
TQUENSpinEdit* spin(QWidget* parent, const char* name, int tag, QRect r, double hi, double value) {
    return tagged(spinEdit(parent, name, r, -1, hi, 3, value), tag);
}

} // namespace

// Every control is built here in the constructor, so each control pointer is set before any
// handler or FormShow can run.
TMasterSlaveForm::TMasterSlaveForm(QWidget* owner) : TMotionPageBase(PageMasterSlave, owner) {
    setObjectName(QStringLiteral("TMasterSlaveForm"));
    buildControls();
}

void TMasterSlaveForm::buildControls() {
    Label1 = title(this, "Label1", "Master & Slave");
    Label2 = subTitle(this, 0, "Label2", "슬레이브 축 선택 및 설정", {6, 28, 376, 21});
    lblMS_SlaveAxisSelect = label(this, "lblMS_SlaveAxisSelect", "축 선택", {10, 56, 120, 18});
    cmbMS_SlaveAxisSelect = combo(this, "cmbMS_SlaveAxisSelect", {140, 54, 150, 22});
    lblMS_SlaveMaxSpd = label(this, "lblMS_SlaveMaxSpd", "최대 속도", {10, 84, 120, 18});
    csedtMS_SlaveMaxSpd = spin(this, "csedtMS_SlaveMaxSpd", 0, {140, 82, 150, 22}, 99999999, 655350);
    chkMS_SlaveInverse = check(this, "chkMS_SlaveInverse", "역방향 구동", {10, 110, 200, 20});
    lblMS_SlaveState = label(this, "lblMS_SlaveState", "슬레이브 축 등록 상태", {10, 136, 160, 18});
    lblMS_ChkSlaveState = label(this, "lblMS_ChkSlaveState", "미등록", {180, 136, 200, 18});
    Label3 = subTitle(this, 1, "Label3", "이송 축 설정", {6, 160, 376, 21});

    // BuildSettingsTabs creates both sheet widgets and writes them into tabMS_ConfigSet and
    // tabMS_SpeedSet in list order, so index 0 is the config sheet and index 1 is the speed sheet.
    PageTabWidget* tabs = BuildSettingsTabs("pgcMSSettings", {6, 186, 376, 330}, true,
                                            {{&tabMS_ConfigSet, "tabMS_ConfigSet", "마스터 축 환경 설정"},
                                             {&tabMS_SpeedSet, "tabMS_SpeedSet", "이송 속도 설정"}});
    // With a null picture, PageTabBar::paintEvent fills the current tab with the ActiveTab colour
    // instead of drawing a picture.
    tabs->Bar->ActivePicture = QPixmap();  // every tab in the same colour
    pgcMSSettings = tabs;

    QWidget* t0 = tabMS_ConfigSet;
    lblMS_MasterAxis = label(t0, "lblMS_MasterAxis", "마스터 축", {8, 8, 130, 18});
    lblMS_ChkMasterAxis = label(t0, "lblMS_ChkMasterAxis", "Axis 0", {150, 8, 130, 18});
    lblP2P_SpdModeR = label(t0, "lblP2P_SpdModeR", "마스터 출력 모드", {8, 36, 130, 18});
    cmbMS_MasterCmdMode = combo(t0, "cmbMS_MasterCmdMode", {150, 34, 200, 22});
    cmbMS_MasterCmdMode->addItems({QStringLiteral(" 0: Pulse & Dir 1"), QStringLiteral(" 1: Pulse & Dir 2"),
                                   QStringLiteral(" 2: Pulse & Dir 3"), QStringLiteral(" 3: Pulse & Dir 4"),
                                   QStringLiteral(" 4: CW & CCW 1"), QStringLiteral(" 5: CW & CCW 2")});
    // Index 4 only holds until cmbMS_SlaveAxisSelectChange reads the master's real output mode
    // from the library.
    cmbMS_MasterCmdMode->setCurrentIndex(4);
    Image1 = pushImage(t0, "Image1", 0, "BMP_MS_PICTURE", {358, 196}, {8, 66});

    QWidget* t1 = tabMS_SpeedSet;
    lblMS_MaxPPS = label(t1, "lblMS_MaxPPS", "모션 최대 속도", {8, 8, 120, 18});
    csedtMS_MaxPPS = spin(t1, "csedtMS_MaxPPS", 10, {128, 6, 140, 22}, -1, 655350);
    lblMS_MinPPS = label(t1, "lblMS_MinPPS", "모션 최저 속도", {8, 36, 120, 18});
    edtMS_MinPPS = readOnlyEdit(t1, "edtMS_MinPPS", "10", {128, 34, 140, 22});
    lblMS_IniSpd = label(t1, "lblMS_IniSpd", "초기 속도", {8, 64, 120, 18});
    csedtMS_IniSpd = spin(t1, "csedtMS_IniSpd", 11, {128, 62, 140, 22}, -1, 0);
    lblMS_SpdMode = label(t1, "lblMS_SpdMode", "속도 모드", {8, 92, 120, 18});
    cmbMS_SpdMode = combo(t1, "cmbMS_SpdMode", {128, 90, 140, 22});
    cmbMS_SpdMode->addItems({QString::fromUtf8("가감속 없음"), QString::fromUtf8("사다리꼴"),
                             QString::fromUtf8("S-곡선"), QString::fromUtf8("속도 모드 유지")});
    // SetLanguage later replaces these four items with the three from SpeedModeItems. RefillCombo
    // keeps index 2 but turns an index of 3 into -1.
    cmbMS_SpdMode->setCurrentIndex(2);
    lblMS_Vel = label(t1, "lblMS_Vel", "작업 속도", {8, 120, 120, 18});
    csedtMS_Vel = spin(t1, "csedtMS_Vel", 12, {128, 118, 140, 22}, -1, 10000);
    lblMS_Acc = label(t1, "lblMS_Acc", "가속도", {8, 148, 120, 18});
    csedtMS_Acc = spin(t1, "csedtMS_Acc", 13, {128, 146, 140, 22}, -1, 100000);
    lblMS_Dec = label(t1, "lblMS_Dec", "감속도", {8, 176, 120, 18});
    csedtMS_Dec = spin(t1, "csedtMS_Dec", 14, {128, 174, 140, 22}, -1, 100000);
    const char* units[] = {"lblMS_MaxPPSUnit", "lblMS_MinSpdUnit", "lblMS_IniUnit", "lblMS_VelUnit",
                           "lblMS_AccUnit", "lblMS_DecUnit"};
    // Rows match the y positions of the six edits. The first four get speed units and the last two
    // (accel and decel) get acceleration units.
    const int unitRows[] = {8, 36, 64, 120, 148, 176};
    for (int i = 0; i < 6; ++i)
        label(t1, units[i], i < 4 ? "( Pulses/sec )" : "( Pulses/sec² )", {274, unitRows[i], 90, 18});
    chkMS_SpdSync = check(t1, "chkMS_SpdSync", "가감속도 동시 변경", {8, 204, 300, 20});
    chkMS_SpdSync->setChecked(true);
    imgCfgBtn0 = pushImage(t1, "imgCfgBtn0", 0, "BMP_BTN_7025", {70, 25}, {280, 232});
    // The caption sits over the image and ignores the mouse, so a click on it reaches the image's
    // OnClick.
    lblCfgBtn0 = label(t1, "lblCfgBtn0", "적용", {280, 232, 70, 25});
    lblCfgBtn0->setAlignment(Qt::AlignCenter);
    lblCfgBtn0->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgCfgBtn0->OnClick = [this] { btnMS_SpdSetClick(); };

    Label4 = subTitle(this, 2, "Label4", "이송 수행", {6, 520, 376, 21});
    // These buttons are built with pushImage directly rather than BuildMoveButtons, so ButtonMode
    // and ControlsEnabled play no part. A click registers the slave and the stop image releases
    // it.
    imgMoveBtn[0] = pushImage(this, "imgMoveBtn0", 0, "BMP_MOVE_NO", {73, 39}, {10, 548});
    imgMoveBtn[0]->OnClick = [this] { btnMS_RegisterSlaveClick(); };
    imgStopBtn[0] = pushImage(this, "imgStopBtn0", 0, "BMP_STOP_BTN0", {73, 39}, {308, 548});
    imgStopBtn[0]->OnClick = [this] { btnMS_UnregisterSlaveClick(); };

    // Combos: user changes only; code sets indexes and runs what it needs.
    connect(cmbMS_SlaveAxisSelect, &QComboBox::activated, this, [this] { cmbMS_SlaveAxisSelectChange(); });
    connect(cmbMS_MasterCmdMode, &QComboBox::activated, this, [this] { MS_WorkDataModified(); });
    connect(cmbMS_SpdMode, &QComboBox::activated, this, [this] { cmbMS_SpdModeChange(); });
    connect(chkMS_SlaveInverse, &QCheckBox::clicked, this, [this] { chkMS_SlaveInverseClick(); });
    connect(chkMS_SpdSync, &QCheckBox::clicked, this, [this] { MS_WorkDataModified(); });
    csedtMS_SlaveMaxSpd->OnChange = [this](TQUENSpinEdit*) { csedtMS_SlaveMaxSpdChange(); };
    for (TQUENSpinEdit* e : {csedtMS_MaxPPS, csedtMS_IniSpd, csedtMS_Vel, csedtMS_Acc, csedtMS_Dec})
        e->OnChange = [this](TQUENSpinEdit* s) { csedtMS_SpeedCfgChange(s); };
    // Gives all six edits the page's numeric key filter and the on-screen keypad.
    for (TQUENSpinEdit* e : {csedtMS_SlaveMaxSpd, csedtMS_MaxPPS, csedtMS_IniSpd, csedtMS_Vel, csedtMS_Acc, csedtMS_Dec})
        WireSpinEdit(e);
}

std::unique_ptr<WorkPage> MakeMasterSlavePage(QWidget* owner) { return MakeWorkPage<TMasterSlaveForm>(owner); }

// Only PCI and NWIO keep page data. Everywhere else SaveWorkData and LoadWorkData do nothing, and
// a maximum-speed edit leaves SlaveMaxSpeed as it was.
bool TMasterSlaveForm::storesData() const {
    const int platform = DevicePlatform.load();
    return platform == PlatformPci || platform == PlatformNwio;
}

void TMasterSlaveForm::FormShow() {
    fillAxisItems(cmbMS_SlaveAxisSelect, AxisCount.load(), " NULL");
    // Axis 1, or axis 0 when it is the only one.
    cmbMS_SlaveAxisSelect->setCurrentIndex(cmbMS_SlaveAxisSelect->count() > 1 ? 1 : 0);
    // State 5 matches no case in showState, so the label keeps its text. The real state arrives
    // from RefreshSlaveState inside the next call.
    ShowSlaveState(5);
    cmbMS_SlaveAxisSelectChange();
    SetExpertMode(ExpertMode);
    pgcMSSettings->setCurrentIndex(0);
}

// The master speed sheet, tab index 1, is shown only when expert is 1.
void TMasterSlaveForm::SetExpertMode(int expert) { pgcMSSettings->setTabVisible(1, expert == 1); }

// Restores the stored slave axis when it is inside the list. Otherwise it falls back to axis 1, or
// to axis 0 when that is the only one. Example: 4 axes with 7 stored gives index 1. Off PCI and
// NWIO the index is -1, so the following selection change saves and then returns early.
void TMasterSlaveForm::InitAxisList(int axisCount) {
    (void)axisCount;  // the list follows AxisCount
    fillAxisItems(cmbMS_SlaveAxisSelect, AxisCount.load(), " NULL");
    const int count = AxisCount.load();
    if (count <= 0) {
        cmbMS_SlaveAxisSelect->setCurrentIndex(0);
    } else if (storesData()) {
        const int stored = SlaveAxisField(DevicePlatform.load()).i32(0);
        cmbMS_SlaveAxisSelect->setCurrentIndex(stored >= 0 && stored < count ? stored : (count > 1 ? 1 : 0));
    } else {
        cmbMS_SlaveAxisSelect->setCurrentIndex(-1);
    }
    ShowSlaveState(5);
    cmbMS_SlaveAxisSelectChange();
}

// --- slave axis and state ------------------------------------------------------------

void TMasterSlaveForm::cmbMS_SlaveAxisSelectChange() {
    // This save must come before SlaveAxis changes, because SaveWorkData writes the controls into
    // the records of the current SlaveAxis and MasterAxis. Saving afterwards would file the old
    // axis's values under the new one.
    SaveWorkData();
    SlaveAxis = cmbMS_SlaveAxisSelect->currentIndex();
    if (SlaveAxis < 0)
        return;  // no slave chosen: nothing to read or show
    RefreshSlaveState();
    // MasterAxis changes only when the library call returns 0. Otherwise the previous master is
    // kept.
    int master = MasterAxis;
    if (CKrxLibBase::cmMsMasterAxis_Get(SlaveAxis, &master) == 0)
        MasterAxis = master;
    lblMS_ChkMasterAxis->setText(QStringLiteral("Axis %1").arg(MasterAxis));
    // mode starts at 4, so a call that leaves it unwritten selects index 4. A value outside the
    // list clears the selection.
    int mode = 4;
    CKrxLibBase::cmCfgOutMode_Get(MasterAxis, &mode);
    cmbMS_MasterCmdMode->setCurrentIndex(mode >= 0 && mode < cmbMS_MasterCmdMode->count() ? mode : -1);
    // The load comes last, after MasterAxis is updated, so the speed controls show the new
    // master's record.
    LoadWorkData();
}

// A failed query keeps the last known SlaveState, and that state is shown again.
void TMasterSlaveForm::RefreshSlaveState() {
    int state = SlaveState;
    if (CKrxLibBase::cmMsCheckSlaveState(SlaveAxis, &state) == 0)
        SlaveState = state;
    ShowSlaveState(SlaveState);
}

void TMasterSlaveForm::ShowSlaveState(int state) {
    // Maps the global language flags onto LangOf's codes: Korean 0, Japanese 2, and everything
    // else 1, which falls to LangOf's English default.
    showState(state, LanguageKOR ? 0 : (LanguageJPN ? 2 : 1));
}

// Handles state 0 (not registered), 1 (registered) and -1 (registered with a motion error). Any
// other value leaves the label unchanged.
void TMasterSlaveForm::showState(int state, int languageCode) {
    switch (state) {
    case 0: lblMS_ChkSlaveState->setText(LangOf(languageCode, "미등록", "Unregistered", "未登錄")); break;
    case 1: lblMS_ChkSlaveState->setText(LangOf(languageCode, "등록", "Registration", "登錄")); break;
    case -1:
        lblMS_ChkSlaveState->setText(
            LangOf(languageCode, "등록, 모션 에러", "Registration, Motion Error", "登錄, モ-ション エラ-"));
        break;
    default: break;
    }
}

void TMasterSlaveForm::chkMS_SlaveInverseClick() {
    WorkDataModified = 1;
    SlaveInverse = chkMS_SlaveInverse->isChecked() ? 1 : 0;
}

void TMasterSlaveForm::btnMS_RegisterSlaveClick() {
    if (SlaveAxis < 0)
        return;
    // The master's output mode is pushed from the combo before registering, so the slave follows
    // the mode shown. A negative result shows the library's last error over this window, and the
    // state is re-read either way.
    CKrxLibBase::cmCfgOutMode_Set(MasterAxis, cmbMS_MasterCmdMode->currentIndex());
    if (CKrxLibBase::cmMsRegisterSlave(SlaveAxis, SlaveMaxSpeed, SlaveInverse) < 0)
        CPmxLib::mmErrShowLast(static_cast<void*>(window()));
    RefreshSlaveState();
}

void TMasterSlaveForm::btnMS_UnregisterSlaveClick() {
    if (SlaveAxis < 0)
        return;
    CKrxLibBase::cmMsUnregisterSlave(SlaveAxis);
    // What the library holds now, not what was asked for.
    RefreshSlaveState();
}

// Ignores an empty edit and a missing slave. The label turns red when SlaveMaxSpeed differs from
// the upper limit the library reports and black when it matches. Example: a limit of 655350 with
// 500000 entered gives red. If the range query writes nothing, hi stays 0, so any non-zero value
// shows red.
void TMasterSlaveForm::csedtMS_SlaveMaxSpdChange() {
    if (csedtMS_SlaveMaxSpd->text().isEmpty() || SlaveAxis < 0)
        return;
    double lo = 0, hi = 0;
    CKrxLibBase::cmCfgSpeedRange_Get(SlaveAxis, &lo, &hi);
    if (storesData()) {
        SlaveMaxSpeed = csedtMS_SlaveMaxSpd->GetValue();
        QPalette p = lblMS_SlaveMaxSpd->palette();
        p.setColor(QPalette::WindowText, SlaveMaxSpeed == hi ? Qt::black : Qt::red);
        lblMS_SlaveMaxSpd->setPalette(p);
    }
    // This flag is set on every platform, even where SlaveMaxSpeed is left alone.
    WorkDataModified = 1;
}

void TMasterSlaveForm::MS_WorkDataModified() { WorkDataModified = 1; }

// --- speed settings -------------------------------------------------------------------

void TMasterSlaveForm::cmbMS_SpdModeChange() {
    WorkDataModified = 1;
    // The index is kept only in MasterSpeedMode. It reaches the library when btnMS_SpdSetClick
    // runs.
    MasterSpeedMode = cmbMS_SpdMode->currentIndex();
}

void TMasterSlaveForm::csedtMS_SpeedCfgChange(TQUENSpinEdit* sender) {
    if (!sender)
        return;
    const double v = sender->GetValue();
    // A zero reading is dropped entirely: no member changes and the page is not marked modified.
    if (v == 0)
        return;
    WorkDataModified = 1;
    switch (sender->property("Tag").toInt()) {
    case 10:
        MasterMaxPPS = v;
        // The minimum-speed display is the maximum divided by 65535 with two decimals. Example:
        // 655350 shows "10.00".
        edtMS_MinPPS->setText(QString::asprintf("%0.2f", v / 65535.0));
        break;
    case 11: MasterIniSpeed = v; break;
    case 12: MasterWorkSpeed = v; break;
    case 13:
        MasterAccel = v;
        // Hands the value and the sync box to followWhenSynced, so accel and decel can be changed
        // together (case 14 mirrors this).
        followWhenSynced(chkMS_SpdSync, csedtMS_Dec, v);
        break;
    case 14:
        MasterDecel = v;
        followWhenSynced(chkMS_SpdSync, csedtMS_Acc, v);
        break;
    default: break;
    }
}

void TMasterSlaveForm::btnMS_SpdSetClick() {
    if (AxisCount.load() < 1)
        return;
    const int m = MasterAxis;
    // The maximum is set first and the range is then read back. The minimum shown, and the
    // MasterMaxPPS kept, are whatever the library now reports. Up to 15 significant digits are
    // shown.
    CKrxLibBase::cmCfgSpeedRange_Set(m, MasterMaxPPS);
    double lo = MasterMinPPS, hi = MasterMaxPPS;
    if (CKrxLibBase::cmCfgSpeedRange_Get(m, &lo, &hi) == 0)
        MasterMinPPS = lo, MasterMaxPPS = hi;
    edtMS_MinPPS->setText(QString::number(MasterMinPPS, 'g', 15));
    CKrxLibBase::cmSxOptIniSpeed_Set(m, MasterIniSpeed);
    // The pattern and the ratios are sent with MasterSpeedMode, the index last chosen or loaded.
    CKrxLibBase::cmCfgSpeedPattern_Set(m, MasterSpeedMode, MasterWorkSpeed, MasterAccel, MasterDecel);
    CKrxLibBase::cmSxSpeedRatio_Set(m, MasterSpeedMode, VelRatio, AccRatio, DecRatio);
}

// --- work data ------------------------------------------------------------------------

void TMasterSlaveForm::SaveWorkData() {
    if (!storesData())
        return;
    const int platform = DevicePlatform.load();
    // The stored slave axis is written only once a platform-select form exists and reports
    // PlatformReady.
    if (PlatformSelectForm && PlatformSelectForm->PlatformReady && SlaveAxis >= 0)
        SlaveAxisField(platform).setI32(0, SlaveAxis);
    // If SlaveAxis equals MasterAxis, both blocks write the same record at separate offsets, 0 and
    // 8 for the slave against 16 to 64 for the master, so neither overwrites the other.
    if (validAxis(SlaveAxis)) {
        const ByteView s = Record(platform, SlaveAxis);
        s.setF64(msdata::SlaveMaxSpeed, csedtMS_SlaveMaxSpd->GetValue());
        s.setI32(msdata::SlaveInverse, chkMS_SlaveInverse->isChecked() ? 1 : 0);
    }
    if (validAxis(MasterAxis)) {
        const ByteView m = Record(platform, MasterAxis);
        m.setF64(MaxPps, csedtMS_MaxPPS->GetValue());
        m.setF64(msdata::IniSpeed, csedtMS_IniSpd->GetValue());
        // With no speed mode selected (-1), the stored mode is left as it was.
        if (cmbMS_SpdMode->currentIndex() >= 0)
            m.setI32(msdata::SpeedMode, cmbMS_SpdMode->currentIndex());
        m.setF64(msdata::WorkSpeed, csedtMS_Vel->GetValue());
        m.setF64(msdata::Accel, csedtMS_Acc->GetValue());
        m.setF64(msdata::Decel, csedtMS_Dec->GetValue());
        m.setI32(SpdSync, chkMS_SpdSync->isChecked() ? 1 : 0);
    }
}

void TMasterSlaveForm::LoadWorkData() {
    if (!storesData())
        return;
    const int platform = DevicePlatform.load();
    // Loading also stores the combo's current index as the chosen slave, so the commons follow the
    // new selection.
    if (PlatformSelectForm && PlatformSelectForm->PlatformReady && cmbMS_SlaveAxisSelect->currentIndex() >= 0)
        SlaveAxisField(platform).setI32(0, cmbMS_SlaveAxisSelect->currentIndex());
    if (validAxis(SlaveAxis)) {
        const ByteView s = Record(platform, SlaveAxis);
        csedtMS_SlaveMaxSpd->SetValue(s.f64(msdata::SlaveMaxSpeed));
        // The members are read back from the controls rather than from the record, so they match
        // what the controls actually hold.
        SlaveMaxSpeed = csedtMS_SlaveMaxSpd->GetValue();
        chkMS_SlaveInverse->setChecked(s.i32(msdata::SlaveInverse) != 0);
        SlaveInverse = chkMS_SlaveInverse->isChecked() ? 1 : 0;
    }
    if (validAxis(MasterAxis)) {
        const ByteView m = Record(platform, MasterAxis);
        csedtMS_MaxPPS->SetValue(m.f64(MaxPps));
        csedtMS_IniSpd->SetValue(m.f64(msdata::IniSpeed));
        const int mode = m.i32(msdata::SpeedMode);
        // A stored mode outside the list clears the combo but leaves MasterSpeedMode unchanged.
        cmbMS_SpdMode->setCurrentIndex(mode >= 0 && mode < cmbMS_SpdMode->count() ? mode : -1);
        if (mode >= 0 && mode < cmbMS_SpdMode->count())
            MasterSpeedMode = mode;
        csedtMS_Vel->SetValue(m.f64(msdata::WorkSpeed));
        csedtMS_Acc->SetValue(m.f64(msdata::Accel));
        csedtMS_Dec->SetValue(m.f64(msdata::Decel));
        chkMS_SpdSync->setChecked(m.i32(SpdSync) != 0);
    }
}

// --- captions ------------------------------------------------------------------------

void TMasterSlaveForm::SetLanguage(int languageCode) {
    // Only codes 0 to 3 retitle the page, and Label1 stays English in every language.
    if (languageCode >= 0 && languageCode <= 3) {
        const LangPicker t = LangIn(languageCode);
        Label1->setText(QStringLiteral("Master & Slave"));
        Label2->setText(t("슬레이브 축 선택 및 설정", "Slave Select & Config", "スレ-ブ 軸 選擇と 設定"));
        lblMS_SlaveAxisSelect->setText(t("축 선택", "Select Axis", "軸 選擇"));
        lblMS_SlaveMaxSpd->setText(t("최대 속도", "Max Speed", "最大 速度"));
        chkMS_SlaveInverse->setText(t("역방향 구동", "Inverse Move", "逆方向 驅動"));
        lblMS_SlaveState->setText(t("슬레이브 축 등록 상태", "Slave Regist State", "スレ-ブ 軸 登錄 狀態"));
        Label3->setText(t("이송 축 설정", "Configuration", "移送 軸 設定"));
        pgcMSSettings->setTabText(0, t("마스터 축 환경 설정", "Master Axis Config", "マスタ- 軸 環境 設定"));
        lblMS_MasterAxis->setText(t("마스터 축", "Master Axis", "マスタ- 軸"));
        lblP2P_SpdModeR->setText(t("마스터 출력 모드", "Output Mode", "マスタ- 出力 モ-ド"));
        pgcMSSettings->setTabText(1, t("이송 속도 설정", "Speed Config", "移送 速度 設定"));
        lblMS_MaxPPS->setText(t("모션 최대 속도", "Motion Max Speed", "最大 速度"));
        lblMS_MinPPS->setText(t("모션 최저 속도", "Motion Min Speed", "最低 速度"));
        lblMS_IniSpd->setText(t("초기 속도", "Initial Speed", "初期 速度"));
        lblMS_SpdMode->setText(t("속도 모드", "Speed Mode", "速度 モ-ド"));
        RefillCombo(cmbMS_SpdMode, SpeedModeItems(languageCode));
        lblMS_Vel->setText(t("작업 속도", "Working Velocity", "作業 速度"));
        lblMS_Acc->setText(t("가속도", "Acceleration", "加速度"));
        lblMS_Dec->setText(t("감속도", "Deceleration", "減速度"));
        chkMS_SpdSync->setText(
            t("가감속도 동시 변경", "Synchronous change for Accel && Decel", "加減速度 同時 變更"));
        lblCfgBtn0->setText(t("적용", "Apply", "適用"));
        Label4->setText(t("이송 수행", "Transfer", "移送 遂行"));
        // The state last read, in the new language.
        showState(SlaveState, languageCode);
    }
    LoadWorkData();
}
