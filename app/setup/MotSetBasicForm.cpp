/*
 * Builds the basic motion page: command pulse, encoder feedback, INP, ALM, EL and the EL
 * always-off group, placed by one row-stacking lambda. The Row enum indexes controls_, the three
 * field tables and kCmProperty, so all of them follow enum order. LoadConfig first shows the
 * stored record fields, then overwrites the same controls with what the device library reports,
 * and RefreshColours compares the two per row. changed writes a control's value back to the
 * record, and the Apply buttons write logic properties to the device first. RTEX edits only some
 * rows and keeps EL logic in two fields.
 */
#include "MotSetBasicForm.h"

#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SettingsForm.h"
#include "WorkDataImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <vector>

using motioncfg::ChannelConfig;
using motioncfg::ChannelScale;
using motioncfg::Field;
using motioncfg::PciAxisRecord;
using motioncfg::RtexAxisRecord;

// Static, so shared by every page instance. LoadConfig sets it only when a defined PCI device
// covers the selected axis; otherwise it keeps its last value.
bool TMotSetBasicForm::Qx220aAxis = false;

namespace {

constexpr int kPci = 0, kNwio = 1, kRtex = 2;

// Indexed by output-mode value, not list position; outputModes_ maps list positions to these
// values.
const char* const kOutputModes[10] = {" 0: Pulse & Dir 1", " 1: Pulse & Dir 2", " 2: Pulse & Dir 3", " 3: Pulse & Dir 4",
                                      " 4: CW & CCW 1",    " 5: CW & CCW 2",    " 6: CCW & CW 1",    " 7: CCW & CW 2",
                                      " 8: A/B Phase 1",   " 9: A/B Phase 2"};

// Machine-I/O property each row reads on PCI and NWIO (-1: another getter).
constexpr int kCmProperty[TMotSetBasicForm::RowCount] = {-1, -1, -1, -1, -1, -1, -1, 9, 10, 0, 1, 4, 5, -1, -1};

// The fields of each row per layout.
const Field kPciFields[TMotSetBasicForm::RowCount] = {
    PciAxisRecord::OutputModeField,    PciAxisRecord::UnitDistanceField,    PciAxisRecord::UnitSpeedField,
    PciAxisRecord::InputModeField,     PciAxisRecord::InverseDirectionField, PciAxisRecord::EncoderFilterField,
    PciAxisRecord::InOutRatioField,    PciAxisRecord::InpEnableField,       PciAxisRecord::InpLogicField,
    PciAxisRecord::AlmLogicField,      PciAxisRecord::AlmStopModeField,     PciAxisRecord::ElLogicField,
    PciAxisRecord::ElStopModeField,    PciAxisRecord::ElnAlwaysOffField,    PciAxisRecord::ElpAlwaysOffField};
const Field kRtexFields[TMotSetBasicForm::RowCount] = {
    RtexAxisRecord::OutputModeField,   RtexAxisRecord::UnitDistanceField,    RtexAxisRecord::UnitSpeedField,
    RtexAxisRecord::InputModeField,    RtexAxisRecord::InverseDirectionField, RtexAxisRecord::EncoderFilterField,
    RtexAxisRecord::InOutRatioField,   RtexAxisRecord::InpEnableField,       RtexAxisRecord::InpLogicField,
    RtexAxisRecord::AlmLogicField,     RtexAxisRecord::AlmStopModeField,     RtexAxisRecord::ElLogicField,
    RtexAxisRecord::ElStopModeField,   RtexAxisRecord::ElnAlwaysOffField,    RtexAxisRecord::ElpAlwaysOffField};
// NWIO puts the three scaling rows in ChannelScale, the part partOf returns. It has no always-off
// fields, and fieldOf turns those rows into null before the empty Field entries are used.
const Field kNwioFields[TMotSetBasicForm::RowCount] = {
    ChannelConfig::OutputModeField,    ChannelScale::UnitDistanceField,      ChannelScale::UnitSpeedField,
    ChannelConfig::InputModeField,     ChannelConfig::InverseDirectionField, ChannelConfig::EncoderFilterField,
    ChannelScale::InOutRatioField,     ChannelConfig::InpEnableField,        ChannelConfig::InpLogicField,
    ChannelConfig::AlmLogicField,      ChannelConfig::AlmStopModeField,      ChannelConfig::ElLogicField,
    ChannelConfig::ElStopModeField,    Field{},                              Field{}};

// A null name leaves the object name unset. The 0,0 positions given by the constructor are
// replaced by the group layout.
QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, int w = 150) {
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, 20);
    return l;
}

QComboBox* list(QWidget* parent, const char* name, std::initializer_list<const char*> items, int x, int y) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (const char* i : items) c->addItem(QString::fromLatin1(i));
    c->setGeometry(x, y, 200, 22);
    return c;
}

QCheckBox* check(QWidget* parent, const char* name, const char* text, int x, int y) {
    auto* c = new QCheckBox(QString::fromLatin1(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(x, y, 200, 22);
    return c;
}

// Number fields take 0.01 up to max with two decimals, and show 1.0 until a configuration is
// loaded.
TQUENSpinEdit* number(QWidget* parent, const char* name, double max, int x, int y) {
    auto* e = new TQUENSpinEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetLoading(true);
    e->SetMinValue(0.01);
    e->SetMaxValue(max);
    e->SetPrecision(2);
    e->SetValue(1.0);
    e->SetLoading(false);
    e->setGeometry(x, y, 140, 22);
    return e;
}

QPushButton* apply(QWidget* parent, const char* name, int x, int y) {
    auto* b = new QPushButton(QStringLiteral("Apply"), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 60, 22);
    return b;
}

} // namespace

TMotSetBasicForm::TMotSetBasicForm(TSettingsForm* settings, QWidget* parent) : SetupPage(settings, parent) {
    setObjectName(QStringLiteral("MotSetBasicForm"));
    auto* page = new QGroupBox(QStringLiteral("Motion Config - Basic"), this);
    page->setGeometry(0, 0, PageWidth, 570);
    auto* pulse = new QGroupBox(QStringLiteral("Command Pulse"), page);
    // Every widget is made at 0,0 and placed later by the group lambda.
    lblMotBasic_OutputModeLabel = label(pulse, "lblMotBasic_OutputModeLabel", "Output Mode", 0, 0);
    cmbMotBasic_OutputMode = list(pulse, "cmbMotBasic_OutputMode", {}, 0, 0);
    lblMotBasic_UnitDistanceLabel = label(pulse, "lblMotBasic_UnitDistanceLabel", "Unit distance", 0, 0);
    csedtMotBasic_UnitDistance = number(pulse, "csedtMotBasic_UnitDistance", 99999999, 0, 0);
    QLabel* pulsesUnit = label(pulse, nullptr, "( Pulses )", 0, 0);
    lblMotBasic_UnitSpeedLabel = label(pulse, "lblMotBasic_UnitSpeedLabel", "Unit speed", 0, 0);
    csedtMotBasic_UnitSpeed = number(pulse, "csedtMotBasic_UnitSpeed", 99999999, 0, 0);
    QLabel* ppsUnit = label(pulse, nullptr, "( PPS )", 0, 0);

    auto* enc = new QGroupBox(QStringLiteral("Encoder Feedback"), page);
    lblMotBasic_InputModeLabel = label(enc, "lblMotBasic_InputModeLabel", "Input Mode", 0, 0);
    cmbMotBasic_InputMode = list(enc, "cmbMotBasic_InputMode",
                                 {" 0 : 1x A/B Phase", " 1 : 2x A/B Phase", " 2 : 4x A/B Phase", " 3 : CW/CCW", " 4 :STEP MODE"},
                                 0, 0);
    chkMotBasic_InverseDirection = check(enc, "chkMotBasic_InverseDirection", "Inverse direction", 0, 0);
    chkMotBasic_EncoderFilter = check(enc, "chkMotBasic_EncoderFilter", "Apply filter to EA/EB", 0, 0);
    lblMotBasic_FilterNote = label(enc, "lblMotBasic_FilterNote", "Filter will ignore pulse inputs less than 150ns (3.3MHz)", 0, 0);
    lblMotBasic_FilterNote->setStyleSheet(QStringLiteral("color: blue"));
    lblMotBasic_InOutRatioLabel = label(enc, "lblMotBasic_InOutRatioLabel", "Input/Output Resolution ratio Settings", 0, 0);
    csedtMotBasic_InOutRatio = number(enc, "csedtMotBasic_InOutRatio", 1000, 0, 0);
    QLabel* percentUnit = label(enc, nullptr, "( % )", 0, 0);

    auto* inp = new QGroupBox(QStringLiteral("Inposition (INP)"), page);
    chkMotBasic_EnableINP = check(inp, "chkMotBasic_EnableINP", "Enable INP", 0, 0);
    lblMotBasic_InpLogicLabel = label(inp, "lblMotBasic_InpLogicLabel", "INP Input Logic", 0, 0);
    cmbMotBasic_InpLogic = list(inp, "cmbMotBasic_InpLogic", {" 0 : Normal Open (A)", " 1 : Normal Close (B)"}, 0, 0);
    btnMotBasic_InpLogicApply = apply(inp, "btnMotBasic_InpLogicApply", 0, 0);

    auto* alm = new QGroupBox(QStringLiteral("Alarm (ALM)"), page);
    lblMotBasic_AlmLogicLabel = label(alm, "lblMotBasic_AlmLogicLabel", "ALM Input Logic", 0, 0);
    cmbMotBasic_AlmLogic = list(alm, "cmbMotBasic_AlmLogic", {" 0 : Normal Open (A)", " 1 : Normal Close (B)"}, 0, 0);
    btnMotBasic_AlmApply = apply(alm, "btnMotBasic_AlmApply", 0, 0);
    lblMotBasic_AlmStopModeLabel = label(alm, "lblMotBasic_AlmStopModeLabel", "Stop Mode", 0, 0);
    cmbMotBasic_AlmStopMode = list(alm, "cmbMotBasic_AlmStopMode", {" 0 : Immediately", " 1 : After deceleration"}, 0, 0);

    auto* el = new QGroupBox(QStringLiteral("External Limit (-EL, +EL)"), page);
    lblMotBasic_ElLogicLabel = label(el, "lblMotBasic_ElLogicLabel", "\u00B1EL Input Logic", 0, 0);
    // label() decodes its text as Latin-1, so the caption is set again from UTF-8 to show the ±
    // sign.
    lblMotBasic_ElLogicLabel->setText(QString::fromUtf8("\xC2\xB1" "EL Input Logic"));
    cmbMotBasic_ElLogic = list(el, "cmbMotBasic_ElLogic", {" 0 : Normal Open (A)", " 1 : Normal Close (B)"}, 0, 0);
    btnMotBasic_ElApply = apply(el, "btnMotBasic_ElApply", 0, 0);
    lblMotBasic_ElStopModeLabel = label(el, "lblMotBasic_ElStopModeLabel", "Stop Mode", 0, 0);
    cmbMotBasic_ElStopMode = list(el, "cmbMotBasic_ElStopMode", {" 0 : Immediately", " 1 : After deceleration"}, 0, 0);

    grpMotBasic_ManualEL = new QGroupBox(QStringLiteral("External Limit Always OFF - QX220a Support"), page);
    grpMotBasic_ManualEL->setObjectName(QStringLiteral("grpMotBasic_ManualEL"));
    QLabel* alwaysOff = label(grpMotBasic_ManualEL, nullptr, "\u00B1EL Always OFF", 0, 0);
    alwaysOff->setText(QString::fromUtf8("\xC2\xB1" "EL Always OFF"));
    chkMotBasic_ElnOFF = check(grpMotBasic_ManualEL, "chkMotBasic_ElnOFF", "-EL", 0, 0);
    chkMotBasic_ElpOFF = check(grpMotBasic_ManualEL, "chkMotBasic_ElpOFF", "+EL", 0, 0);
    btnMotBasic_ManualELApply = apply(grpMotBasic_ManualEL, "btnMotBasic_ManualELApply", 0, 0);

    // Rows one under another, each as tall as its tallest part (number
    // fields carry a gauge strip); the fields stand right of the widest
    // caption, units and Apply buttons right of the fields.
    const int controlLeft = 8 + CaptionWidth(page, {"Output Mode", "Unit distance", "Unit speed", "Input Mode",
                                                    "INP Input Logic", "ALM Input Logic", "Stop Mode",
                                                    "\xC2\xB1" "EL Input Logic", "\xC2\xB1" "EL Always OFF"});
    const int groupWidth = PageWidth - 12;
    // Apply buttons stand 208 px right of the field column: the 200-wide lists plus an 8 px gap.
    const int applyLeft = controlLeft + 208;
    int groupTop = 18;
    // Places the rows of group g one under another, starting at groupTop. It then sizes g to fit
    // them and moves groupTop below it, so the groups must be laid out in page order.
    auto group = [&](QGroupBox* g, std::initializer_list<std::vector<QWidget*>> rows) {
        g->setGeometry(6, groupTop, groupWidth, 100);
        int y = g->contentsRect().top() + 2;
        for (const std::vector<QWidget*>& parts : rows) {
            int h = 0;
            for (QWidget* w : parts) h = std::max(h, RowHeight(w));
            int x = 8;
            for (size_t i = 0; i < parts.size(); ++i) {
                QWidget* w = parts[i];
                // A leading label fills the caption column, except the ratio caption, which keeps
                // its own width and pushes its field to the right.
                if (i == 0 && parts.size() > 1 && qobject_cast<QLabel*>(w) && w != lblMotBasic_InOutRatioLabel) {
                    w->setGeometry(8, y, controlLeft - 8, 22);  // a caption in the caption column
                    x = controlLeft;
                } else if (qobject_cast<QPushButton*>(w)) {
                    w->setGeometry(applyLeft, y, 70, 22);
                } else {
                    w->move(x, y);
                    // Later parts follow 9 px right of the previous part's right edge, so the
                    // widths must be final before group runs.
                    x = w->geometry().right() + 9;
                }
            }
            // If RowHeight gives 22 for a label and 30 for a number field, a row holding both
            // moves y down by 33.
            y += h + 3;
        }
        g->resize(groupWidth, y + 3);
        groupTop += g->height() + 3;
    };
    // The lists share one width; units, notes and check boxes take their
    // own; the long ratio caption pushes its field right of it.
    for (QWidget* w : std::initializer_list<QWidget*>{cmbMotBasic_OutputMode, csedtMotBasic_UnitDistance,
                                                      csedtMotBasic_UnitSpeed, cmbMotBasic_InputMode, cmbMotBasic_InpLogic,
                                                      cmbMotBasic_AlmLogic, cmbMotBasic_AlmStopMode, cmbMotBasic_ElLogic,
                                                      cmbMotBasic_ElStopMode})
        w->resize(200, w->height());
    // Units, notes and check boxes take their text's width, so the parts after them are placed
    // right beside them.
    for (QLabel* unit : {pulsesUnit, ppsUnit, percentUnit}) unit->resize(unit->sizeHint().width(), 22);
    lblMotBasic_InOutRatioLabel->resize(lblMotBasic_InOutRatioLabel->sizeHint().width(), 22);
    lblMotBasic_FilterNote->resize(lblMotBasic_FilterNote->sizeHint().width(), 22);
    for (QCheckBox* c : {chkMotBasic_InverseDirection, chkMotBasic_EncoderFilter, chkMotBasic_EnableINP, chkMotBasic_ElnOFF,
                         chkMotBasic_ElpOFF})
        c->resize(c->sizeHint().width(), 22);
    group(pulse, {{lblMotBasic_OutputModeLabel, cmbMotBasic_OutputMode},
                  {lblMotBasic_UnitDistanceLabel, csedtMotBasic_UnitDistance, pulsesUnit},
                  {lblMotBasic_UnitSpeedLabel, csedtMotBasic_UnitSpeed, ppsUnit}});
    group(enc, {{lblMotBasic_InputModeLabel, cmbMotBasic_InputMode},
                {chkMotBasic_InverseDirection, chkMotBasic_EncoderFilter},
                {lblMotBasic_FilterNote},
                {lblMotBasic_InOutRatioLabel, csedtMotBasic_InOutRatio, percentUnit}});
    group(inp, {{chkMotBasic_EnableINP}, {lblMotBasic_InpLogicLabel, cmbMotBasic_InpLogic, btnMotBasic_InpLogicApply}});
    group(alm, {{lblMotBasic_AlmLogicLabel, cmbMotBasic_AlmLogic, btnMotBasic_AlmApply},
                {lblMotBasic_AlmStopModeLabel, cmbMotBasic_AlmStopMode}});
    group(el, {{lblMotBasic_ElLogicLabel, cmbMotBasic_ElLogic, btnMotBasic_ElApply},
               {lblMotBasic_ElStopModeLabel, cmbMotBasic_ElStopMode}});
    group(grpMotBasic_ManualEL, {{alwaysOff, chkMotBasic_ElnOFF, chkMotBasic_ElpOFF, btnMotBasic_ManualELApply}});

    // Must follow Row enum order, since controlValue, showValue and colourElement index it by row.
    controls_ = {cmbMotBasic_OutputMode, csedtMotBasic_UnitDistance, csedtMotBasic_UnitSpeed, cmbMotBasic_InputMode,
                 chkMotBasic_InverseDirection, chkMotBasic_EncoderFilter, csedtMotBasic_InOutRatio,
                 chkMotBasic_EnableINP, cmbMotBasic_InpLogic, cmbMotBasic_AlmLogic, cmbMotBasic_AlmStopMode,
                 cmbMotBasic_ElLogic, cmbMotBasic_ElStopMode, chkMotBasic_ElnOFF, chkMotBasic_ElpOFF};
    for (int r = 0; r < RowCount; ++r) {
        QWidget* c = controls_[size_t(r)];
        if (auto* combo = qobject_cast<QComboBox*>(c)) {
            // A list's change runs on a user choice only.
            connect(combo, &QComboBox::activated, this, [this, r] { changed(r); });
        } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
            // A check box's click runs also when code changes it.
            connect(box, &QCheckBox::toggled, this, [this, r] { changed(r); });
        } else if (auto* edit = qobject_cast<TQUENSpinEdit*>(c)) {
            AttachNumberField(edit);
            edit->OnChange = [this, r](TQUENSpinEdit*) { changed(r); };
        }
    }
    connect(btnMotBasic_InpLogicApply, &QPushButton::clicked, this, &TMotSetBasicForm::btnMotBasic_InpLogicApplyClick);
    connect(btnMotBasic_AlmApply, &QPushButton::clicked, this, &TMotSetBasicForm::btnMotBasic_AlmApplyClick);
    connect(btnMotBasic_ElApply, &QPushButton::clicked, this, &TMotSetBasicForm::btnMotBasic_ElApplyClick);
    connect(btnMotBasic_ManualELApply, &QPushButton::clicked, this, &TMotSetBasicForm::btnMotBasic_ManualELApplyClick);
}

// Returns the widget that a row's colour is painted on: the caption label where there is one,
// otherwise the control itself.
QWidget* TMotSetBasicForm::colourElement(Row row) const {
    switch (row) {
    case OutputMode: return lblMotBasic_OutputModeLabel;
    case UnitDistance: return lblMotBasic_UnitDistanceLabel;
    case UnitSpeed: return lblMotBasic_UnitSpeedLabel;
    case InputMode: return lblMotBasic_InputModeLabel;
    case InOutRatio: return lblMotBasic_InOutRatioLabel;
    case InpLogic: return lblMotBasic_InpLogicLabel;
    case AlmLogic: return lblMotBasic_AlmLogicLabel;
    case AlmStopMode: return lblMotBasic_AlmStopModeLabel;
    case ElLogic: return lblMotBasic_ElLogicLabel;
    case ElStopMode: return lblMotBasic_ElStopModeLabel;
    default: return controls_[size_t(row)];  // the check boxes colour themselves
    }
}

const Field* TMotSetBasicForm::fieldOf(Row row) const {
    // A null field makes changed store nothing and compare report nothing read.
    if (!editsBoundPlatform()) return nullptr;
    switch (platform()) {
    case kPci: return &kPciFields[row];
    case kRtex: return &kRtexFields[row];
    // NWIO has no always-off fields.
    case kNwio: return (row == ElnOff || row == ElpOff) ? nullptr : &kNwioFields[row];
    default: return nullptr;
    }
}

// The three scaling rows map to the Scale part, the rows kNwioFields takes from ChannelScale.
NwioPart TMotSetBasicForm::partOf(Row row) const {
    return (row == UnitDistance || row == UnitSpeed || row == InOutRatio) ? NwioPart::Scale : NwioPart::Config;
}

// The device's value of a row (outputs preset to 0, results not checked);
// false when the platform reads nothing for it.
bool TMotSetBasicForm::deviceValue(Row row, int axis, double* v) const {
    *v = 0;
    int i = 0, j = 0;
    double d = 0;
    // RTEX reports only five rows here, and with its own property numbers: 4 for INP enable, 1 for
    // EL logic and 3 for EL stop mode.
    if (platform() == kRtex) {
        switch (row) {
        case UnitDistance: CCxLib::xCfgGetUnitDist(axis, &d); break;
        case UnitSpeed: CCxLib::xCfgGetUnitSpeed(axis, &d); break;
        case EnableInp: CCxLib::xCfgGetMioProperty(axis, 4, &i); d = i; break;
        case ElLogic: CCxLib::xCfgGetMioProperty(axis, 1, &i); d = i; break;
        case ElStopMode: CCxLib::xCfgGetMioProperty(axis, 3, &i); d = i; break;
        default: return false;
        }
        *v = d;
        return true;
    }
    switch (row) {
    case OutputMode: CKrxLibBase::cmCfgOutMode_Get(axis, &i); d = i; break;
    case UnitDistance: CKrxLibBase::cmCfgUnitDist_Get(axis, &d); break;
    case UnitSpeed: CKrxLibBase::cmCfgUnitSpeed_Get(axis, &d); break;
    // One call returns both the input mode (i) and the inverse-direction flag (j); each row keeps
    // its half.
    case InputMode: CKrxLibBase::cmCfgInMode_Get(axis, &i, &j); d = i; break;
    case InverseDirection: CKrxLibBase::cmCfgInMode_Get(axis, &i, &j); d = j; break;
    case EncoderFilter: CKrxLibBase::cmCfgFilterAB_Get(axis, 0, &i); d = i; break;
    case InOutRatio: CKrxLibBase::cmCfgInOutRatio_Get(axis, &d); break;
    case ElnOff:
    case ElpOff:
        // Only PCI reads the always-off inputs; the selector is 0 for -EL and 1 for +EL.
        if (platform() != kPci) return false;
        CPmxLib::mmCfgGetManExtLimit(axis, row == ElnOff ? 0 : 1, &i, &j);
        d = i;
        break;
    // The remaining rows read their kCmProperty number.
    default: CKrxLibBase::cmCfgMioProperty_Get(axis, kCmProperty[row], &i); d = i; break;
    }
    *v = d;
    return true;
}

// Returns unread when the row has no field, the platform reads no device value for it, or the
// record field cannot be read. Otherwise it reports whether the record and the device agree.
TMotSetBasicForm::Reading TMotSetBasicForm::compare(Row row, int axis) const {
    Reading r;
    const Field* f = fieldOf(row);
    if (!f) return r;
    double device = 0;
    if (!deviceValue(row, axis, &device)) return r;
    double stored = 0;
    if (!readField(axis, f, &stored, partOf(row))) return r;
    r.read = true;
    // RTEX EL logic is written to properties 0 and 1, so both halves must match. ElLogicField is
    // compared with property 0 and ElLogic2Field with property 1. With stored 1, property 0 = 1,
    // second field 0 and property 1 = 1, the row shows as differing.
    if (platform() == kRtex && row == ElLogic) {
        // Written as properties 0 and 1: both must agree.
        int first = 0;
        double second = 0;
        CCxLib::xCfgGetMioProperty(axis, 0, &first);
        readField(axis, &RtexAxisRecord::ElLogic2Field, &second);
        r.equal = stored == first && second == device;
    } else {
        r.equal = stored == device;
    }
    return r;
}

void TMotSetBasicForm::colourRow(Row row) {
    const int axis = selectedAxis();
    if (axis < 0) return;
    const Reading r = compare(row, axis);
    if (r.read)
        SetColour(colourElement(row), r.equal ? ColourEqual : ColourDiffer);
    else if (platform() == kRtex && (row == InpLogic || row == AlmLogic || row == AlmStopMode))
        SetColour(colourElement(row), ColourEqual);
}

// Returns the value a row's control holds and sets empty when the control has no selection or no
// text.
double TMotSetBasicForm::controlValue(Row row, bool* empty) const {
    *empty = false;
    QWidget* c = controls_[size_t(row)];
    if (auto* combo = qobject_cast<QComboBox*>(c)) {
        const int pos = combo->currentIndex();
        if (pos < 0) {
            *empty = true;
            return 0;
        }
        // The list position maps to a mode value. On a PCI axis without the extra modes, the list
        // is 0..5, 8, 9, so position 6 gives mode 8.
        if (row == OutputMode) return pos < int(outputModes_.size()) ? outputModes_[size_t(pos)] : pos;
        return pos;
    }
    if (auto* box = qobject_cast<QCheckBox*>(c)) return box->isChecked() ? 1 : 0;
    // Rows that are neither list nor box are number fields.
    auto* edit = static_cast<TQUENSpinEdit*>(c);
    if (edit->text().isEmpty()) {
        *empty = true;
        return 0;
    }
    return edit->GetValue();
}

void TMotSetBasicForm::showValue(Row row, double v) {
    QWidget* c = controls_[size_t(row)];
    if (auto* combo = qobject_cast<QComboBox*>(c)) {
        int pos = -1;
        // Finds the position holding the mode; a mode missing from the list, such as 6 on a list
        // without 6 and 7, shows no item.
        if (row == OutputMode) {
            for (size_t k = 0; k < outputModes_.size(); ++k)
                if (outputModes_[k] == int(v)) pos = int(k);
        } else if (v >= 0 && v < combo->count()) {
            pos = int(v);
        }
        combo->setCurrentIndex(pos);
    } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
        box->setChecked(v != 0);
    } else {
        static_cast<TQUENSpinEdit*>(c)->SetValue(v);
    }
}

void TMotSetBasicForm::showEvent(QShowEvent* e) {
    const int p = platform();
    // PCI enables the pulse and encoder rows; RTEX disables them, and it hides the filter note and
    // the always-off group.
    if (p == kPci || p == kRtex) {
        const bool pci = p == kPci;
        for (QWidget* w : std::initializer_list<QWidget*>{lblMotBasic_OutputModeLabel, cmbMotBasic_OutputMode,
                                                          lblMotBasic_InputModeLabel, cmbMotBasic_InputMode,
                                                          chkMotBasic_InverseDirection, chkMotBasic_EncoderFilter,
                                                          lblMotBasic_InOutRatioLabel, csedtMotBasic_InOutRatio})
            w->setEnabled(pci);
        lblMotBasic_FilterNote->setVisible(pci);
        grpMotBasic_ManualEL->setVisible(pci);
    } else if (p == kNwio) {
        // The always-off inputs exist on PCI only.
        grpMotBasic_ManualEL->setVisible(false);
    }
    SetupPage::showEvent(e);
}

void TMotSetBasicForm::ShowNothing() {
    blankRows(controls_, [this](int r) { return colourElement(Row(r)); });
}

void TMotSetBasicForm::LoadConfig() {
    const int axis = selectedAxis();
    if (axis < 0 || !editsBoundPlatform()) {
        ShowNothing();
        return;
    }
    const int p = platform();
    Loading = 1;
    // Rebuilt on each load, because the modes offered depend on the board that covers the axis.
    outputModes_ = {0, 1, 2, 3, 4, 5};
    if (p == kPci) {
        const ByteView image = WorkDataBlock(p).sub(workdata::configImageOffset(p), workdata::configImageSize(p));
        const motioncfg::PciConfigImage img(image);
        for (int i = 0; i < img.definedCount(); ++i) {
            const motioncfg::DefinedDevice d = img.device(i);
            // A device covers FirstAxis up to FirstAxis + BoardAxisCount - 1; with FirstAxis 4 and
            // 4 axes, that is axes 4 to 7.
            if (axis >= d.FirstAxis() && axis < d.FirstAxis() + d.BoardAxisCount()) {
                Qx220aAxis = d.DeviceId() == 0xB224;
                break;
            }
        }
        // Modes 6 and 7 go in before 8 and 9, so the list positions stay in ascending mode order.
        if (Qx220aAxis) outputModes_.insert(outputModes_.end(), {6, 7});
        outputModes_.insert(outputModes_.end(), {8, 9});
    }
    cmbMotBasic_OutputMode->clear();
    for (int m : outputModes_) cmbMotBasic_OutputMode->addItem(QString::fromLatin1(kOutputModes[m]));

    // The record first.
    for (int r = 0; r < RowCount; ++r) {
        const Row row = static_cast<Row>(r);
        const Field* f = fieldOf(row);
        double v = 0;
        // On RTEX the EL logic control shows the second of its two fields.
        if (readField(axis, (f && p == kRtex && row == ElLogic) ? &RtexAxisRecord::ElLogic2Field : f, &v, partOf(row)))
            showValue(row, v);
        else
            blank(controls_[size_t(r)]);
    }
    // The always-off group is enabled only on a PCI axis whose board sets Qx220aAxis, and never on
    // RTEX.
    if (p == kPci) {
        grpMotBasic_ManualEL->setEnabled(Qx220aAxis);
        chkMotBasic_ElnOFF->setEnabled(Qx220aAxis);
        chkMotBasic_ElpOFF->setEnabled(Qx220aAxis);
    } else if (p == kRtex) {
        grpMotBasic_ManualEL->setEnabled(false);
        chkMotBasic_ElnOFF->setEnabled(false);
        chkMotBasic_ElpOFF->setEnabled(false);
    }

    // Then what the device holds, in the same controls.
    if (p == kRtex) {
        int first = 0;
        for (Row row : {UnitDistance, UnitSpeed, EnableInp}) {
            double v = 0;
            deviceValue(row, axis, &v);
            showValue(row, v);
        }
        CCxLib::xCfgGetMioProperty(axis, 0, &first);
        for (Row row : {ElLogic, ElStopMode}) {
            double v = 0;
            deviceValue(row, axis, &v);
            showValue(row, v);
        }
    } else {
        // OutputMode through ElStopMode, so the always-off rows keep their record values.
        for (int r = OutputMode; r <= ElStopMode; ++r) {
            double v = 0;
            deviceValue(static_cast<Row>(r), axis, &v);
            showValue(static_cast<Row>(r), v);
        }
    }
    // Colours are refreshed before Loading is cleared.
    RefreshColours();
    Loading = 0;
}

void TMotSetBasicForm::RefreshColours() {
    if (AxisCount.load() < 1 || selectedAxis() < 0 || !editsBoundPlatform()) return;
    const int p = platform();
    if (p == kRtex) {
        // These are the five rows for which RTEX reports a device value.
        for (Row row : {UnitDistance, UnitSpeed, EnableInp, ElLogic, ElStopMode}) colourRow(row);
        return;
    }
    for (int r = OutputMode; r <= ElStopMode; ++r) colourRow(static_cast<Row>(r));
    // The always-off rows are coloured only while their boxes are enabled, that is on a PCI axis
    // with Qx220aAxis set.
    if (p == kPci && chkMotBasic_ElnOFF->isEnabled()) {
        colourRow(ElnOff);
        colourRow(ElpOff);
    }
}

void TMotSetBasicForm::changed(int r) {
    const Row row = static_cast<Row>(r);
    if (Loading || selectedAxis() < 0) return;
    const int p = platform();
    // Non-PCI layouts have no always-off fields.
    if ((row == ElnOff || row == ElpOff) && p != kPci) return;
    // Controls RTEX cannot set are disabled there.
    if (p == kRtex && (row == OutputMode || row == InputMode || row == InverseDirection || row == EncoderFilter ||
                       row == InOutRatio))
        return;
    bool empty = false;
    const double value = controlValue(row, &empty);
    if (empty) return;
    const Field* f = fieldOf(row);
    if (!f) return;
    storeField(*f, value, partOf(row));
    // RTEX EL logic writes the same value into both of its fields.
    if (p == kRtex && row == ElLogic) storeField(RtexAxisRecord::ElLogic2Field, value);
    colourRow(row);
}

// Writes the list index as a machine-I/O property to the axes being applied, then stores it
// through changed unless that is ruled out below.
void TMotSetBasicForm::applyLogic(Row row, int property) {
    const int v = static_cast<QComboBox*>(controls_[size_t(row)])->currentIndex();
    if (v < 0 || selectedAxis() < 0) return;
    const int p = platform();
    bool runHandler = true;
    if (p == kRtex) {
        // Only EL logic is written to an RTEX device; the other logic rows are just stored.
        if (row != ElLogic) {
            changed(row);
            return;
        }
        const bool toAll = Settings && Settings->IsApplyToAll();
        for (int axis : applyAxes()) {
            const int a = CCxLib::xCfgSetMioProperty(axis, 0, v);
            const int b = CCxLib::xCfgSetMioProperty(axis, 1, v);
            // The loop stops only when both property writes on an axis fail.
            if (a != 0 && b != 0) break;
        }
        // On RTEX the record is updated only in apply-to-all mode.
        runHandler = toAll;
    } else {
        bool failed = false;
        applyLoop([&](int axis) { return CKrxLibBase::cmCfgMioProperty_Set(axis, property, v); }, &failed);
        // A failed single-axis EL write on PCI leaves the label as it was.
        if (p == kPci && row == ElLogic && failed && !(Settings && Settings->IsApplyToAll())) runHandler = false;
    }
    if (runHandler) changed(row);
}

// Each handler passes the same property number that kCmProperty holds for its row.
void TMotSetBasicForm::btnMotBasic_InpLogicApplyClick() {
    applyLogic(InpLogic, 10);
}

void TMotSetBasicForm::btnMotBasic_AlmApplyClick() {
    applyLogic(AlmLogic, 0);
}

void TMotSetBasicForm::btnMotBasic_ElApplyClick() {
    applyLogic(ElLogic, 4);
}

// Writes the two always-off flags to every axis in applyAxes that reports capability 1, skipping
// the rest. Apply-to-all stops at the first failure after showing the error; a single axis tries
// both writes and shows each failure.
void TMotSetBasicForm::btnMotBasic_ManualELApplyClick() {
    if (selectedAxis() < 0) return;
    const int eln = chkMotBasic_ElnOFF->isChecked() ? 1 : 0;
    const int elp = chkMotBasic_ElpOFF->isChecked() ? 1 : 0;
    if (platform() == kPci) {
        void* window = static_cast<void*>(this->window());
        const bool toAll = Settings && Settings->IsApplyToAll();
        for (int axis : applyAxes()) {
            int capable = 0;
            CPmxLib::mmAdvGetAxisCapability(axis, 1, &capable);
            if (!capable) continue;
            if (toAll) {
                int rc = CPmxLib::mmCfgSetManExtLimit(axis, 0, eln, 0);
                if (rc == 0) rc = CPmxLib::mmCfgSetManExtLimit(axis, 1, elp, 0);
                if (rc != 0) {
                    CPmxLib::mmErrShowLast(window);
                    break;
                }
            } else {
                if (CPmxLib::mmCfgSetManExtLimit(axis, 0, eln, 0) != 0) CPmxLib::mmErrShowLast(window);
                if (CPmxLib::mmCfgSetManExtLimit(axis, 1, elp, 0) != 0) CPmxLib::mmErrShowLast(window);
            }
        }
    }
    // Stores both rows; changed returns early on platforms other than PCI.
    changed(ElnOff);
    changed(ElpOff);
}
