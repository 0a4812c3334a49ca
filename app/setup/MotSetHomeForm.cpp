/*
 * Builds the home-return setup page as rows described by kRows, each a list, a number edit or a
 * check box. Each row maps to an axis-record field through one of three per-platform field tables.
 * LoadConfig reads each row's stored field for the selected axis into its control while Loading is
 * set. changed() writes a row back through storeField and recolours it against readDevice, which
 * queries the bound platform's SDK. The two Apply buttons push the ORG or EZ logic to the device
 * for the applied axes, then store the same value through changed().
 */
#include "MotSetHomeForm.h"

#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <cmath>

using motioncfg::ChannelConfig;
using motioncfg::Field;
using motioncfg::PciAxisRecord;
using motioncfg::RtexAxisRecord;

namespace {

// Platform numbers as platform() returns them.
constexpr int kPci = 0, kNwio = 1, kRtex = 2;

// Fields in row order. The empty Field{} sits at the direction row; fieldOf also returns null for
// that row on these platforms.
const Field kPciFields[TMotSetHomeForm::RowCount] = {
    PciAxisRecord::HomeModeField,      PciAxisRecord::HomePosClrModeField, Field{},
    PciAxisRecord::OrgLogicField,      PciAxisRecord::EzLogicField,        PciAxisRecord::HomeEzCountField,
    PciAxisRecord::HomeEscDistField,   PciAxisRecord::HomeOffsetField,     PciAxisRecord::ErcOutAtHomeField,
    PciAxisRecord::HomeSpeedModeField, PciAxisRecord::HomeVelocityField,   PciAxisRecord::HomeAccelField,
    PciAxisRecord::HomeDecelField,     PciAxisRecord::HomeRevVelocityField};
const Field kRtexFields[TMotSetHomeForm::RowCount] = {
    RtexAxisRecord::HomeModeField,      RtexAxisRecord::HomePosClrModeField, Field{},
    RtexAxisRecord::OrgLogicField,      RtexAxisRecord::EzLogicField,        RtexAxisRecord::HomeEzCountField,
    RtexAxisRecord::HomeEscDistField,   RtexAxisRecord::HomeOffsetField,     RtexAxisRecord::ErcOutAtHomeField,
    RtexAxisRecord::HomeSpeedModeField, RtexAxisRecord::HomeVelocityField,   RtexAxisRecord::HomeAccelField,
    RtexAxisRecord::HomeDecelField,     RtexAxisRecord::HomeRevVelocityField};
// Only this table holds a direction field.
const Field kNwioFields[TMotSetHomeForm::RowCount] = {
    ChannelConfig::HomeModeField,      ChannelConfig::HomePosClrModeField, ChannelConfig::HomeDirectionField,
    ChannelConfig::OrgLogicField,      ChannelConfig::EzLogicField,        ChannelConfig::HomeEzCountField,
    ChannelConfig::HomeEscDistField,   ChannelConfig::HomeOffsetField,     ChannelConfig::ErcOutAtHomeField,
    ChannelConfig::HomeSpeedModeField, ChannelConfig::HomeVelocityField,   ChannelConfig::HomeAccelField,
    ChannelConfig::HomeDecelField,     ChannelConfig::HomeRevVelocityField};

// A null label means the control shows its own caption, and colourElement then colours the
// control. Non-empty items make a list, and initial is the start value of a number edit.
struct RowSpec {
    const char* control;
    const char* label;
    const char* caption;
    std::initializer_list<const char*> items;
    double initial;  // number fields
};

// Must stay in row order, since the array index is the row. A list item's position is the value
// stored for it.
const RowSpec kRows[TMotSetHomeForm::RowCount] = {
    {"cmbMotHome_HomeMode", "lblMotHome_HomeModeLabel", "Home Mode",
     {" 0 : ORG ON > Stop", " 1 : ORG ON > Stop > Back (Vr) > ORG OFF > Foward(Vr) > ORG ON > Stop",
      " 2 : ORG ON > Slow down (Vini) > Stop on EZ Count", " 3 : ORG ON > Stop on EZ Count",
      " 4 : ORG ON > Stop > Back (Vr) > Stop on EZ Count", " 5 : ORG ON > Stop > Back (Vwork) > Stop on EZ Count",
      " 6 : EL ON > Stop > Back (Vr) > EL OFF > Stop", " 7 : EL ON > Stop > Back (Vr) > Stop on EZ count",
      " 8 : EL ON > Stop > Back (Vwork) > Stop on EZ count", " 9 : MODE0 > Operate till dev. counter 0",
      "10 : MODE3 > Operate till dev. counter 0", "11 : MODE5 > Operate till dev. counter 0",
      "12 : MODE8 > Operate till dev. counter 0"},
     0},
    {"cmbMotHome_HPCM", "lblMotHome_HPCMLabel", "Home Position Clear Mode",
     {" 0 : Clears both positions(C&F) at the moent ORG(/El/EZ) signal works.",
      " 1 : Clears both positions(C&F) after home completes.", " 2 : Set command same as feedback after home completes.",
      "-1 : Disable HomePosClearMode."},
     0},
    {"cmbMotHome_Direction", "lblMotHome_DirectionLabel", "Home Direction", {" 0: (-) Direction", " 1: (+) Direction"}, 0},
    {"cmbMotHome_OrgLogic", "lblMotHome_OrgLogicLabel", "ORG Input Logic", {" 0: Normal Open (A)", " 1: Normal Close (B)"}, 0},
    {"cmbMotHome_EzLogic", "lblMotHome_EzLogicLabel", "EZ Input Logic", {" 0: Normal Open (A)", " 1: Normal Close (B)"}, 0},
    {"cmbMotHome_EzCount", "lblMotHome_EzCountLabel", "EZ Count",
     {" 0: Count 1", " 1: Count 2", " 2: Count 3", " 3: Count 4", " 4: Count 5", " 5: Count 6", " 6: Count 7", " 7: Count 8",
      " 8: Count 9", " 9: Count 10", " 10: Count 11", " 11: Count 12", " 12: Count 13", " 13: Count 14", " 14: Count 15",
      " 15: Count 16"},
     0},
    {"csedtMotHome_EscDist", "lblMotHome_EscDistLabel", "Escape Distance", {}, 0},
    {"csedtMotHome_Offset", "lblMotHome_OffsetLabel", "Offset distance", {}, 0},
    {"chkMotHome_ErcOut", nullptr, "Output ERC signal at completion", {}, 0},
    {"cmbMotHome_VelocityMode", "lblMotHome_VelocityModeLabel", "Speed Mode", {" 0: CONSTANT", " 1: TRAPEZOIDAL", " 2: S-CURVE"}, 0},
    {"csedtMotHome_Velocity", "lblMotHome_VelocityLabel", "Work Speed", {}, 10000},
    {"csedtMotHome_Acceleration", "lblMotHome_AccelerationLabel", "Acceleration", {}, 100000},
    {"csedtMotHome_Deceleration", "lblMotHome_DecelerationLabel", "Deceleration", {}, 100000},
    {"csedtMotHome_RevVel", "lblMotHome_RevVelLabel", "Reverse Speed", {}, 1000},
};

// The number rows are the two distances and every row from Velocity to the end. VelocityMode lies
// before Velocity and has items, so it is built as a list.
bool isNumber(int r) {
    return r == TMotSetHomeForm::EscDist || r == TMotSetHomeForm::Offset || r >= TMotSetHomeForm::Velocity;
}

} // namespace

// Creates each row's label and control in its parent, then lays them out. HomeMode to Direction go
// on the page, OrgLogic to ErcOut in Panel1, and the speed rows in the speed group. The platform
// is read once here, so the layout follows the platform bound at construction.
TMotSetHomeForm::TMotSetHomeForm(TSettingsForm* settings, QWidget* parent) : SetupPage(settings, parent) {
    setObjectName(QStringLiteral("MotSetHomeForm"));
    const bool nw = platform() == kNwio;
    auto* page = new QGroupBox(QStringLiteral("Motion Config - HomeReturn"), this);
    page->setGeometry(0, 0, PageWidth, 560);
    Panel1 = new QWidget(page);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    grpMotHome_Speed = new QGroupBox(QStringLiteral("Home Speed Setup"), page);
    grpMotHome_Speed->setObjectName(QStringLiteral("grpMotHome_Speed"));
    for (int r = 0; r < RowCount; ++r) {
        const RowSpec& s = kRows[r];
        QWidget* parentOf = r <= Direction ? page : (r < VelocityMode ? Panel1 : grpMotHome_Speed);
        QWidget* control = nullptr;
        if (s.label) {
            Labels[size_t(r)] = new QLabel(QString::fromLatin1(s.caption), parentOf);
            Labels[size_t(r)]->setObjectName(QString::fromLatin1(s.label));
        }
        if (s.items.size() > 0) {
            auto* c = new QComboBox(parentOf);
            for (const char* i : s.items) c->addItem(QString::fromLatin1(i));
            if (r == EzCount) c->setMaxVisibleItems(16);
            c->resize(240, 22);
            // Each control reports its row index to changed(). toggled also fires on LoadConfig's
            // setChecked; the Loading guard in changed() catches it.
            connect(c, &QComboBox::activated, this, [this, r] { changed(r); });
            control = c;
        } else if (isNumber(r)) {
            // Range, gauge, precision and start value are set inside SetLoading before OnChange is
            // assigned.
            auto* e = new TQUENSpinEdit(parentOf);
            e->SetLoading(true);
            e->SetMinValue(-1);
            e->SetMaxValue(-1);
            e->SetGaugeMaxValue(99999999);
            e->SetPrecision(2);
            e->SetValue(s.initial);
            e->SetLoading(false);
            e->resize(150, 22);
            AttachNumberField(e);
            e->OnChange = [this, r](TQUENSpinEdit*) { changed(r); };
            control = e;
        } else {
            auto* c = new QCheckBox(QString::fromLatin1(s.caption), parentOf);
            c->resize(c->sizeHint().width(), 22);
            connect(c, &QCheckBox::toggled, this, [this, r] { changed(r); });
            control = c;
        }
        control->setObjectName(QString::fromLatin1(s.control));
        Controls[size_t(r)] = control;
    }
    // The speed mode starts at item 2, S-CURVE.
    list(VelocityMode)->setCurrentIndex(2);
    if (!nw) {
        // The direction row is hidden off platform 1 but still exists. The row loops visit it, and
        // fieldOf's null keeps it from being stored.
        Labels[Direction]->hide();
        Controls[Direction]->hide();
    }
    // The check box shows one ampersand.
    chkMotHome_AccDecSync = new QCheckBox(QStringLiteral("Synchronous Change for Accel && Decel"), grpMotHome_Speed);
    chkMotHome_AccDecSync->setObjectName(QStringLiteral("chkMotHome_AccDecSync"));
    chkMotHome_AccDecSync->setChecked(true);
    btnMotHome_OrgLogicApply = new QPushButton(QStringLiteral("Apply"), Panel1);
    btnMotHome_OrgLogicApply->setObjectName(QStringLiteral("btnMotHome_OrgLogicApply"));
    btnMotHome_EzLogicApply = new QPushButton(QStringLiteral("Apply"), Panel1);
    btnMotHome_EzLogicApply->setObjectName(QStringLiteral("btnMotHome_EzLogicApply"));

    // The mode and clear-mode lists hold the longest items: each takes a row
    // of its own under its caption. The other rows put their control right
    // of the widest caption; the panel and the speed group keep their tops.
    const int inner = PageWidth - 16;
    // Example: HomeMode's caption sits at y 20 and its list at 40, Hpcm's at 66 and 86, which
    // leaves y at 112 for the direction row.
    int y = 20;
    for (Row r : {HomeMode, Hpcm}) {
        Labels[r]->setGeometry(8, y, inner, 20);
        Controls[r]->setGeometry(8, y + 20, inner, 22);
        y += 46;
    }
    // Controls start 8 pixels right of the widest caption measured on the page.
    const int controlLeft = 8 + CaptionWidth(page, {"Home Direction", "ORG Input Logic", "EZ Input Logic", "EZ Count",
                                                    "Escape Distance", "Offset distance", "Speed Mode", "Work Speed",
                                                    "Acceleration", "Deceleration", "Reverse Speed"});
    // Places the label at the left and the control at controlLeft, or at 8 for a row without a
    // label (ErcOut). It advances by the control's row height plus 3.
    auto row = [&](Row r, int& at) {
        const int h = RowHeight(Controls[r]);
        if (Labels[r]) Labels[r]->setGeometry(8, at, controlLeft - 8, std::min(h, 22));
        Controls[r]->move(Labels[r] ? controlLeft : 8, at);
        at += h + 3;
    };
    row(Direction, y);
    // Panel1 sits 10 pixels lower on platform 1, where the direction row is shown above it.
    Panel1->setGeometry(4, nw ? 134 : 124, PageWidth - 8, 170);
    int at = 4;
    for (Row r : {OrgLogic, EzLogic, EzCount, EscDist, Offset, ErcOut}) row(r, at);
    // The logic lists shrink to 200 pixels so their Apply buttons fit at controlLeft + 208.
    for (Row r : {OrgLogic, EzLogic}) Controls[r]->resize(200, 22);
    btnMotHome_OrgLogicApply->setGeometry(controlLeft + 208, Controls[OrgLogic]->y(), 70, 22);
    btnMotHome_EzLogicApply->setGeometry(controlLeft + 208, Controls[EzLogic]->y(), 70, 22);
    grpMotHome_Speed->setGeometry(4, nw ? 304 : 299, PageWidth - 8, 210);
    at = 22;
    for (Row r : {VelocityMode, Velocity, Acceleration, Deceleration, RevVel}) row(r, at);
    chkMotHome_AccDecSync->setGeometry(8, at, chkMotHome_AccDecSync->sizeHint().width(), 22);
    // The RTEX device has no EZ-logic property to write.
    btnMotHome_EzLogicApply->setEnabled(platform() != kRtex);
    connect(btnMotHome_OrgLogicApply, &QPushButton::clicked, this, &TMotSetHomeForm::btnMotHome_OrgLogicApplyClick);
    connect(btnMotHome_EzLogicApply, &QPushButton::clicked, this, &TMotSetHomeForm::btnMotHome_EzLogicApplyClick);
}

// qobject_cast returns null for a row holding another kind of control. LoadConfig and changed()
// use that to tell the rows apart.
QComboBox* TMotSetHomeForm::list(Row row) const {
    return qobject_cast<QComboBox*>(Controls[size_t(row)]);
}
TQUENSpinEdit* TMotSetHomeForm::number(Row row) const {
    return qobject_cast<TQUENSpinEdit*>(Controls[size_t(row)]);
}
QWidget* TMotSetHomeForm::colourElement(Row row) const {
    return Labels[size_t(row)] ? static_cast<QWidget*>(Labels[size_t(row)]) : Controls[size_t(row)];
}

// Returns null when the page edits a platform other than the bound one, the platform is unknown,
// or the row is Direction off platform 1. Example: platform 2 with row OrgLogic gives
// &kRtexFields[OrgLogic].
const Field* TMotSetHomeForm::fieldOf(Row row) const {
    if (!editsBoundPlatform()) return nullptr;
    const Field* f = nullptr;
    switch (platform()) {
    case kPci: f = &kPciFields[row]; break;
    case kRtex: f = &kRtexFields[row]; break;
    case kNwio: f = &kNwioFields[row]; break;
    default: return nullptr;
    }
    return (row == Direction && platform() != kNwio) ? nullptr : f;
}

// Fills one value per row from the platform's SDK and marks in read which rows were asked;
// unmarked rows keep 0 and colourRow skips them. RTEX leaves EzLogic, ErcOut and Direction unread.
// The other platforms read them all, except that Direction counts as read only on platform 1.
TMotSetHomeForm::Device TMotSetHomeForm::readDevice(int axis) const {
    Device d;
    int mode = 0, dir = 0, ez = 0, clr = 0, sm = 0;
    double esc = 0, off = 0, v[4] = {};
    if (platform() == kRtex) {
        int escInt = 0, org = 0;
        CCxLib::xHomeGetConfig(axis, &mode, &ez, &escInt, &off);
        // The RTEX call gives the escape distance as an int, which is widened here for the
        // comparison.
        esc = escInt;
        CCxLib::xHomeGetPosClrMode(axis, &clr);
        CCxLib::xCfgGetMioProperty(axis, 2, &org);
        CCxLib::xHomeGetSpeedPattern(axis, &sm, &v[0], &v[1], &v[2], &v[3]);
        d.v[OrgLogic] = org;
        d.read[OrgLogic] = true;
    } else {
        int org = 0, ezLogic = 0, erc = 0;
        CKrxLibBase::cmHomeConfig_Get(axis, &mode, &dir, &ez, &esc, &off);
        CKrxLibBase::cmHomePosClrMode_Get(axis, &clr);
        CKrxLibBase::cmCfgMioProperty_Get(axis, 13, &org);
        CKrxLibBase::cmCfgMioProperty_Get(axis, 8, &ezLogic);
        CKrxLibBase::cmCfgMioProperty_Get(axis, 7, &erc);
        CKrxLibBase::cmHomeSpeedPattern_Get(axis, &sm, &v[0], &v[1], &v[2], &v[3]);
        d.v[OrgLogic] = org;
        d.v[EzLogic] = ezLogic;
        d.v[ErcOut] = erc;
        d.v[Direction] = dir;
        d.read[OrgLogic] = d.read[EzLogic] = d.read[ErcOut] = true;
        d.read[Direction] = platform() == kNwio;
    }
    d.v[HomeMode] = mode;
    d.v[Hpcm] = clr;
    d.v[EzCount] = ez;
    d.v[EscDist] = esc;
    d.v[Offset] = off;
    d.v[VelocityMode] = sm;
    // The four speed-pattern values go to Velocity, Acceleration, Deceleration and RevVel in that
    // order, which relies on those rows being consecutive.
    for (int k = 0; k < 4; ++k) d.v[size_t(Velocity + k)] = v[k];
    for (Row r : {HomeMode, Hpcm, EzCount, EscDist, Offset, VelocityMode, Velocity, Acceleration, Deceleration, RevVel})
        d.read[r] = true;
    return d;
}

// A row whose stored field cannot be read counts as equal.
bool TMotSetHomeForm::equal(Row row, int axis, const Device& d) const {
    double stored = 0;
    if (!readField(axis, fieldOf(row), &stored)) return true;
    const double device = d.v[size_t(row)];
    // Networked distances compare with the device's double truncated toward zero.
    if (platform() == kNwio && (row == EscDist || row == Offset)) return stored == std::trunc(device);
    // On the other platforms the device value must match exactly. On platform 1, for example, a
    // device distance of 12.7 matches a stored 12.
    return stored == device;
}

// Does nothing without a selected axis.
void TMotSetHomeForm::colourRow(Row row, const Device& d) {
    const int axis = selectedAxis();
    if (axis < 0) return;
    if (!d.read[size_t(row)]) {
        // Not read on this platform: black (RTEX EZ logic and ERC output).
        if (platform() == kRtex && (row == EzLogic || row == ErcOut)) SetColour(colourElement(row), ColourEqual);
        return;
    }
    SetColour(colourElement(row), equal(row, axis, d) ? ColourEqual : ColourDiffer);
}

// Blanks every control, colouring each row's label, or the control itself where the row has no
// label.
void TMotSetHomeForm::ShowNothing() {
    blankRows(Controls, [this](int r) { return colourElement(Row(r)); });
}

// Shows nothing without a selected axis or when another platform is edited. Otherwise each row is
// filled from its stored field or blanked when that field cannot be read, and the colours are then
// refreshed while Loading is still set.
void TMotSetHomeForm::LoadConfig() {
    const int axis = selectedAxis();
    if (axis < 0 || !editsBoundPlatform()) {
        ShowNothing();
        return;
    }
    Loading = 1;
    for (int r = 0; r < RowCount; ++r) {
        double v = 0;
        if (!readField(axis, fieldOf(Row(r)), &v)) {
            blank(Controls[size_t(r)]);
        } else if (QComboBox* c = list(Row(r))) {
            // A stored value outside the list, such as 16 for EzCount, clears the selection.
            // changed() stores nothing for a cleared list.
            c->setCurrentIndex(v >= 0 && v < c->count() ? int(v) : -1);
        } else if (TQUENSpinEdit* e = number(Row(r))) {
            e->SetValue(v);
        } else if (auto* b = qobject_cast<QCheckBox*>(Controls[size_t(r)])) {
            b->setChecked(v != 0);
        }
    }
    RefreshColours();
    Loading = 0;
}

// Skips when AxisCount is below 1. One device read colours all rows.
void TMotSetHomeForm::RefreshColours() {
    if (AxisCount.load() < 1 || selectedAxis() < 0 || !editsBoundPlatform()) return;
    const Device d = readDevice(selectedAxis());
    for (int r = 0; r < RowCount; ++r) colourRow(Row(r), d);
}

// Empty number text returns even before the Loading check, so a blank edit never stores.
void TMotSetHomeForm::changed(int r) {
    const Row row = Row(r);
    TQUENSpinEdit* edit = number(row);
    if (edit && edit->text().isEmpty()) return;
    if (Loading || selectedAxis() < 0) return;
    const Field* f = fieldOf(row);
    if (!f) return;  // the direction acts on the networked platform only
    double value = 0;
    if (QComboBox* c = list(row)) {
        if (c->currentIndex() < 0) return;
        value = c->currentIndex();  // "-1 : Disable" is position 3
    } else if (edit) {
        value = edit->GetValue();  // integer fields truncate toward zero
    } else {
        value = static_cast<QCheckBox*>(Controls[size_t(r)])->isChecked() ? 1 : 0;
    }
    // Stores the value, then recolours the row from a fresh device read of the selected axis.
    storeField(*f, value);
    colourRow(row, readDevice(selectedAxis()));
    // One change of a rate stores both rates once: setting a field to the
    // value it holds raises nothing.
    if (chkMotHome_AccDecSync->isChecked()) {
        // Example: with sync checked, an acceleration of 5000 sets the deceleration to 5000. Its
        // OnChange stores it and sets acceleration back to 5000, which already holds that value.
        if (row == Acceleration) number(Deceleration)->SetValue(value);
        if (row == Deceleration) number(Acceleration)->SetValue(value);
    }
}

// Writes the chosen logic to the device for each axis, then lets changed() store the same value
// and recolour against the new device state. On RTEX the loop over applyAxes stops at the first
// nonzero return; the other platforms go through applyLoop.
void TMotSetHomeForm::btnMotHome_OrgLogicApplyClick() {
    const int v = list(OrgLogic)->currentIndex();
    if (v < 0 || selectedAxis() < 0) return;
    if (platform() == kRtex) {
        for (int axis : applyAxes())
            if (CCxLib::xCfgSetMioProperty(axis, 2, v) != 0) break;
    } else {
        applyLoop([&](int axis) { return CKrxLibBase::cmCfgMioProperty_Set(axis, 13, v); });
    }
    changed(OrgLogic);
}

void TMotSetHomeForm::btnMotHome_EzLogicApplyClick() {
    const int v = list(EzLogic)->currentIndex();
    if (v < 0 || selectedAxis() < 0) return;
    // On RTEX only the stored value changes, and the button is disabled there.
    if (platform() != kRtex) applyLoop([&](int axis) { return CKrxLibBase::cmCfgMioProperty_Set(axis, 8, v); });
    changed(EzLogic);
}
