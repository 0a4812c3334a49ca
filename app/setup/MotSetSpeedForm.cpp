/*
 * Builds the speed setup page and keeps its rows in step with the platform's configuration image
 * and with what the device reports. LoadConfig reads each row's stored field through fieldOf into
 * the controls while Loading is set, so the change handlers stay quiet. changed stores a user edit
 * with storeField and recolours that row against readDevice. Each time field lies over its rate
 * field, and setTimesInFront decides which of the two takes input. The unit lists and time
 * handlers convert between rate and time through Velocity, act only on PCI, and keep the choice
 * per axis in AccDecUnitMode.
 */
#include "MotSetSpeedForm.h"

#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <cstdio>

using motioncfg::ChannelConfig;
using motioncfg::Field;
using motioncfg::PciAxisRecord;
using motioncfg::RtexAxisRecord;

namespace {

// Values compared with platform(); fieldOf and readDevice choose their tables and library calls by
// them.
constexpr int kPci = 0, kNwio = 1, kRtex = 2;

// One field per Row, in Row order: fieldOf indexes these tables by Row, so reordering the enum or
// a table pairs rows with the wrong fields.
const Field kPciFields[TMotSetSpeedForm::RowCount] = {PciAxisRecord::MaxPPSField,    PciAxisRecord::InitialSpeedField,
                                                      PciAxisRecord::SpeedModeField, PciAxisRecord::VelocityField,
                                                      PciAxisRecord::AccelField,     PciAxisRecord::DecelField};
const Field kRtexFields[TMotSetSpeedForm::RowCount] = {RtexAxisRecord::MaxPPSField,    RtexAxisRecord::InitialSpeedField,
                                                       RtexAxisRecord::SpeedModeField, RtexAxisRecord::VelocityField,
                                                       RtexAxisRecord::AccelField,     RtexAxisRecord::DecelField};
const Field kNwioFields[TMotSetSpeedForm::RowCount] = {ChannelConfig::MaxPPSField,    ChannelConfig::InitialSpeedField,
                                                       ChannelConfig::SpeedModeField, ChannelConfig::VelocityField,
                                                       ChannelConfig::AccelField,     ChannelConfig::DecelField};

// initial is the starting value of a number field; the speed mode row ignores it, because its list
// sets index 2 itself.
struct RowSpec {
    const char* control;
    const char* label;
    const char* caption;
    double initial;
};
// Indexed by Row. The settings form's Apply All looks up the velocity, acceleration and
// deceleration fields by these object names, so renaming one breaks that lookup.
const RowSpec kRows[TMotSetSpeedForm::RowCount] = {
    {"csedtMotSpd_MaxPPS", "lblMotSpd_MaxPPSLabel", "Motion MaxSpeed", 655350},
    {"csedtMotSpd_InitialSpeed", "lblMotSpd_InitialSpeedLabel", "Initial Speed", 0},
    {"cmbMotSpd_VelocityMode", "lblMotSpd_VelocityModeLabel", "Speed Mode", 2},
    {"csedtMotSpd_Velocity", "lblMotSpd_VelocityLabel", "Working Velocity", 10000},
    {"csedtMotSpd_Acceleration", "lblMotSpd_AccelerationLabel", "Acceleration", 100000},
    {"csedtMotSpd_Deceleration", "lblMotSpd_DecelerationLabel", "Deceleration", 100000},
};

// Bounds, precision, step and starting value are all set between SetLoading(true) and
// SetLoading(false).
TQUENSpinEdit* spin(QWidget* parent, double min, double max, int precision, double value) {
    auto* e = new TQUENSpinEdit(parent);
    e->SetLoading(true);
    e->SetMinValue(min);
    e->SetMaxValue(max);
    e->SetPrecision(precision);
    e->SetIncrement(1);
    e->SetValue(value);
    e->SetLoading(false);
    return e;
}

} // namespace

// The time in ms to reach velocity at rate: velocity 10000 at rate 100000 gives 10000 / 100000 *
// 1000 = 100 ms. A zero rate, or a quotient that is not finite, gives 0 rather than an infinity or
// NaN.
double TMotSetSpeedForm::TimeFromRate(double velocity, double rate) {
    const double t = rate != 0 ? velocity / rate * 1000.0 : 0.0;
    return std::isfinite(t) ? t : 0.0;
}

// The inverse of TimeFromRate: velocity 10000 over 100 ms gives 10000 / 100 * 1000 = 100000. A
// zero time, or a result that is not finite, gives 0.
double TMotSetSpeedForm::RateFromTime(double velocity, double ms) {
    const double r = ms != 0 ? velocity / ms * 1000.0 : 0.0;
    return std::isfinite(r) ? r : 0.0;
}

TMotSetSpeedForm::TMotSetSpeedForm(TSettingsForm* settings, QWidget* parent) : SetupPage(settings, parent) {
    setObjectName(QStringLiteral("MotSetSpeedForm"));
    auto* page = new QGroupBox(QStringLiteral("Motion Config - Speed"), this);
    page->setGeometry(0, 0, 410, 420);
    // The title shows one ampersand.
    auto* range = new QGroupBox(QStringLiteral("Motion Speed Range && Initial Velocity"), page);
    auto* config = new QGroupBox(QStringLiteral("Motion Speed Config "), page);
    // Each row is as tall as its field (number fields carry a gauge strip);
    // the fields stand right of the widest caption.
    const int controlLeft = 8 + CaptionWidth(page, {"Motion MaxSpeed", "Motion MinSpeed", "Initial Speed", "Speed Mode",
                                                    "Working Velocity", "Acceleration", "Deceleration"});
    // Each group box keeps its own y cursor. MaxPps and InitialSpeed go into range and every other
    // row into config; y is a reference to the cursor of the row's box.
    int yRange = 20, yConfig = 20;
    for (int r = 0; r < RowCount; ++r) {
        QWidget* parentOf = (r == MaxPps || r == InitialSpeed) ? range : config;
        int& y = (r == MaxPps || r == InitialSpeed) ? yRange : yConfig;
        // The minimum speed line is read-only and is never stored; LoadConfig derives its text
        // from the maximum speed.
        if (r == InitialSpeed) {
            // The minimum speed sits between the maximum and the initial speed.
            auto* l = new QLabel(QStringLiteral("Motion MinSpeed"), range);
            l->setGeometry(8, y, controlLeft - 8, 22);
            edtMotSpd_MinPPS = new QLineEdit(QStringLiteral("10"), range);
            edtMotSpd_MinPPS->setObjectName(QStringLiteral("edtMotSpd_MinPPS"));
            edtMotSpd_MinPPS->setReadOnly(true);
            edtMotSpd_MinPPS->setGeometry(controlLeft, y, 140, 22);
            y += 25;
        }
        Labels[size_t(r)] = new QLabel(QString::fromLatin1(kRows[r].caption), parentOf);
        Labels[size_t(r)]->setObjectName(QString::fromLatin1(kRows[r].label));
        Labels[size_t(r)]->setGeometry(8, y, controlLeft - 8, 22);
        QWidget* control = nullptr;
        // QComboBox::activated fires only on a user's choice, so the setCurrentIndex calls in
        // LoadConfig and showEvent never reach changed.
        if (r == VelocityMode) {
            auto* c = new QComboBox(parentOf);
            c->addItems({QStringLiteral("0: Constant"), QStringLiteral("1: Trapezoidal"), QStringLiteral("2: S-Curve")});
            c->setCurrentIndex(2);
            connect(c, &QComboBox::activated, this, [this, r] { changed(r); });
            control = c;
        } else {
            // Only acceleration and deceleration get the 0 to 99999999 bounds.
            const bool rate = r == Acceleration || r == Deceleration;
            auto* e = spin(parentOf, rate ? 0 : -1, rate ? 99999999 : -1, 2, kRows[r].initial);
            AttachNumberField(e);
            e->OnChange = [this, r](TQUENSpinEdit*) { changed(r); };
            control = e;
        }
        control->setObjectName(QString::fromLatin1(kRows[r].control));
        control->setGeometry(controlLeft, y, 140, 22);
        Controls[size_t(r)] = control;
        y += RowHeight(control) + 3;
    }
    // Each box's height follows its cursor. The config box keeps 22 more pixels for the
    // synchronous check box, which is placed at yConfig.
    range->setGeometry(6, 20, 398, yRange + 6);
    config->setGeometry(6, range->geometry().bottom() + 8, 398, yConfig + 22 + 8);
    // Tag 0 is acceleration and 1 is deceleration. Each gets a unit list beside its rate field and
    // a whole-number time field that starts at 1000. The handlers use the same tag to index
    // UnitLists and TimeFields.
    for (int tag = 0; tag < 2; ++tag) {
        TQUENSpinEdit* rate = number(tag == 0 ? Acceleration : Deceleration);
        auto* unit = new QComboBox(config);
        unit->setObjectName(tag == 0 ? QStringLiteral("cmbMotSpd_AccelerationUnit") : QStringLiteral("cmbMotSpd_DecelerationUnit"));
        unit->addItems({QString::fromUtf8("Pulses/sec\xC2\xB2"), QStringLiteral("msec")});
        unit->setProperty("Tag", tag);
        unit->setGeometry(controlLeft + 146, rate->y(), 96, 22);
        connect(unit, &QComboBox::activated, this, [this, tag] { cmbMotSpd_AccDecUnitChange(tag); });
        UnitLists[size_t(tag)] = unit;
        // The time field lies exactly over its rate field.
        auto* time = spin(config, -1, -1, 0, 1000);
        time->setObjectName(tag == 0 ? QStringLiteral("csedtMotSpd_AccTime") : QStringLiteral("csedtMotSpd_DecTime"));
        time->setProperty("Tag", tag);
        time->setGeometry(rate->geometry());
        AttachNumberField(time);
        time->OnChange = [this, tag](TQUENSpinEdit*) { csedtMotSpd_AccDecTimeChange(tag); };
        TimeFields[size_t(tag)] = time;
    }
    chkMotSpd_AccDecSync = new QCheckBox(QStringLiteral("Synchronous Change for Accel && Decel"), config);
    chkMotSpd_AccDecSync->setObjectName(QStringLiteral("chkMotSpd_AccDecSync"));
    chkMotSpd_AccDecSync->setGeometry(8, yConfig, chkMotSpd_AccDecSync->sizeHint().width(), 22);
    chkMotSpd_AccDecSync->setChecked(true);
    // The page starts in rate mode: the rate fields are in front and enabled, and the time fields
    // sit behind them disabled.
    setTimesInFront(false);
}

// qobject_cast gives null for the VelocityMode row, which holds a combo box, so callers must pass
// only number rows.
TQUENSpinEdit* TMotSetSpeedForm::number(Row row) const {
    return qobject_cast<TQUENSpinEdit*>(Controls[size_t(row)]);
}

QComboBox* TMotSetSpeedForm::speedModeList() const {
    return qobject_cast<QComboBox*>(Controls[VelocityMode]);
}

// Both fields of a pair share one geometry, so the raise or lower call alone decides which one is
// seen.
void TMotSetSpeedForm::setTimesInFront(bool front) {
    timesInFront_ = front;
    for (int tag = 0; tag < 2; ++tag) {
        TQUENSpinEdit* time = TimeFields[size_t(tag)];
        TQUENSpinEdit* rate = number(tag == 0 ? Acceleration : Deceleration);
        if (front) {
            time->raise();
        } else {
            time->lower();
        }
        // Only the field in front takes input.
        time->setEnabled(front);
        rate->setEnabled(!front);
    }
}

// Null when the page does not edit the bound platform or the platform is none of the three.
// changed stops on null, and colour hands the field to readField.
const Field* TMotSetSpeedForm::fieldOf(Row row) const {
    if (!editsBoundPlatform()) return nullptr;
    switch (platform()) {
    case kPci: return &kPciFields[row];
    case kRtex: return &kRtexFields[row];
    case kNwio: return &kNwioFields[row];
    default: return nullptr;
    }
}

// The speed mode's value is its list index, so mode 2 stores 2.0.
double TMotSetSpeedForm::value(Row row) const {
    if (row == VelocityMode) return speedModeList()->currentIndex();
    return number(row)->GetValue();
}

// Every row starts at 0 and is marked read. Only RTEX marks a row unread, MaxPps, because it has
// no maximum-speed reader. The minimum speed and the RTEX end value are read and dropped.
void TMotSetSpeedForm::readDevice(int axis, std::array<double, RowCount>& v, std::array<bool, RowCount>& read) const {
    v.fill(0);
    read.fill(true);
    int mode = 0;
    if (platform() == kRtex) {
        // RTEX reads its speed pattern; it has no maximum-speed reader.
        double end = 0;
        CCxLib::xCfgGetSpeedPattern(axis, &mode, &v[Velocity], &v[Acceleration], &v[Deceleration], &v[InitialSpeed], &end);
        read[MaxPps] = false;
    } else {
        double min = 0;
        CKrxLibBase::cmCfgSpeedRange_Get(axis, &min, &v[MaxPps]);
        CKrxLibBase::cmSxOptIniSpeed_Get(axis, &v[InitialSpeed]);
        CKrxLibBase::cmCfgSpeedPattern_Get(axis, &mode, &v[Velocity], &v[Acceleration], &v[Deceleration]);
    }
    v[VelocityMode] = mode;
}

// Nothing changes when no axis is selected or the stored field cannot be read. A row the device
// did not report shows as equal.
void TMotSetSpeedForm::colour(Row row, const std::array<double, RowCount>& v, const std::array<bool, RowCount>& read) {
    const int axis = selectedAxis();
    double stored = 0;
    if (axis < 0 || !readField(axis, fieldOf(row), &stored)) return;
    if (!read[size_t(row)]) {
        SetColour(Labels[size_t(row)], ColourEqual);
        return;
    }
    // Networked: the device's double truncated toward zero.
    const double device = platform() == kNwio ? std::trunc(v[size_t(row)]) : v[size_t(row)];
    SetColour(Labels[size_t(row)], stored == device ? ColourEqual : ColourDiffer);
}

// The list is refilled with the same three items after loading, and the index is kept across the
// refill.
void TMotSetSpeedForm::showEvent(QShowEvent* e) {
    SetupPage::showEvent(e);  // LoadConfig
    QComboBox* modes = speedModeList();
    const int keep = modes->currentIndex();
    modes->clear();
    modes->addItems({QStringLiteral("0: Constant"), QStringLiteral("1: Trapezoidal"), QStringLiteral("2: S-Curve")});
    modes->setCurrentIndex(keep);
}

void TMotSetSpeedForm::ShowNothing() {
    blankRows(Controls, [this](int r) { return Labels[size_t(r)]; });
    for (QWidget* c : TimeFields) blank(c);
    for (QWidget* c : UnitLists) blank(c);
    edtMotSpd_MinPPS->clear();
}

// With no axis, or when the page does not edit the bound platform, every field is blanked instead
// of loaded.
void TMotSetSpeedForm::LoadConfig() {
    const int axis = selectedAxis();
    if (axis < 0 || !editsBoundPlatform()) {
        ShowNothing();
        return;
    }
    // While Loading is set, changed and csedtMotSpd_AccDecTimeChange return at once, so setting
    // the fields stores nothing back.
    Loading = 1;
    auto show = [&](Row row) {
        double v = 0;
        if (!readField(axis, fieldOf(row), &v)) {
            blank(Controls[size_t(row)]);
        } else if (row == VelocityMode) {
            // A stored mode outside 0 to 2 leaves the list with no selection, and changed then
            // refuses to store it.
            speedModeList()->setCurrentIndex(v >= 0 && v <= 2 ? int(v) : -1);
        } else {
            number(row)->SetValue(v);
        }
    };
    // The networked platform hides the time fields and leaves the unit lists and the front state
    // as they were.
    const bool nw = platform() == kNwio;
    for (TQUENSpinEdit* t : TimeFields) t->setVisible(!nw);
    show(MaxPps);
    char min[64];
    // Derived from the field just loaded: a maximum of 655350 gives 655350 / 65535 = 10.00.
    std::snprintf(min, sizeof min, "%0.2f", number(MaxPps)->GetValue() / 65535.0);
    edtMotSpd_MinPPS->setText(QString::fromLatin1(min));
    for (Row row : {InitialSpeed, VelocityMode, Velocity, Acceleration, Deceleration}) show(row);
    if (!nw) {
        // Axes beyond the 64 entries of AccDecUnitMode always load in rate mode. In time mode the
        // times come from the loaded rates, so Velocity must be loaded first.
        if (axis < int(AccDecUnitMode.size()) && AccDecUnitMode[size_t(axis)] == 1) {
            for (QComboBox* u : UnitLists) u->setCurrentIndex(1);
            const double vel = number(Velocity)->GetValue();
            TimeFields[0]->SetValue(TimeFromRate(vel, number(Acceleration)->GetValue()));
            TimeFields[1]->SetValue(TimeFromRate(vel, number(Deceleration)->GetValue()));
            setTimesInFront(true);
        } else {
            for (QComboBox* u : UnitLists) u->setCurrentIndex(0);
            setTimesInFront(false);
        }
    }
    RefreshColours();
    Loading = 0;
}

// The device is read once, and that one read colours all six rows.
void TMotSetSpeedForm::RefreshColours() {
    if (AxisCount.load() < 1 || selectedAxis() < 0 || !editsBoundPlatform()) return;
    std::array<double, RowCount> v{};
    std::array<bool, RowCount> read{};
    readDevice(selectedAxis(), v, read);
    for (int r = 0; r < RowCount; ++r) colour(Row(r), v, read);
}

void TMotSetSpeedForm::changed(int r) {
    const Row row = Row(r);
    if (Loading) return;
    // An empty field has been blanked by ShowNothing or a failed read, and nothing is stored from
    // it.
    if (row != VelocityMode && number(row)->text().isEmpty()) return;
    if (row == VelocityMode && speedModeList()->currentIndex() < 0) return;
    if (selectedAxis() < 0) return;
    const Field* f = fieldOf(row);
    if (!f) return;
    const double v = value(row);
    storeField(*f, v);  // networked integers truncate toward zero
    std::array<double, RowCount> device{};
    std::array<bool, RowCount> read{};
    readDevice(selectedAxis(), device, read);
    colour(row, device, read);
    // One change of a rate stores both once: an equal value raises nothing.
    if (chkMotSpd_AccDecSync->isChecked()) {
        if (row == Acceleration) number(Deceleration)->SetValue(v);
        if (row == Deceleration) number(Acceleration)->SetValue(v);
    }
}

// Switching the unit only moves values between the paired fields; only the rate fields are stored,
// through changed.
void TMotSetSpeedForm::cmbMotSpd_AccDecUnitChange(int tag) {
    if (platform() != kPci || !editsBoundPlatform()) return;
    const int axis = selectedAxis();
    if (axis < 0 || tag < 0 || tag > 1) return;
    const int pos = UnitLists[size_t(tag)]->currentIndex();
    if (pos < 0) return;
    if (axis < int(AccDecUnitMode.size())) AccDecUnitMode[size_t(axis)] = pos;
    const double vel = number(Velocity)->GetValue();
    // To times: the times are computed from the current rates, for example 100000 at velocity
    // 10000 gives 100 ms.
    if (pos == 1) {
        setTimesInFront(true);
        TimeFields[0]->SetValue(TimeFromRate(vel, number(Acceleration)->GetValue()));
        TimeFields[1]->SetValue(TimeFromRate(vel, number(Deceleration)->GetValue()));
    } else {
        setTimesInFront(false);
        // A blank time (no axis shown since) gives no rate.
        if (!TimeFields[0]->text().isEmpty())
            number(Acceleration)->SetValue(RateFromTime(vel, TimeFields[0]->GetValue()));
        if (!TimeFields[1]->text().isEmpty())
            number(Deceleration)->SetValue(RateFromTime(vel, TimeFields[1]->GetValue()));
    }
    // The other list follows, so both pairs always share one unit. setCurrentIndex does not emit
    // activated, so this handler is not entered again.
    UnitLists[size_t(1 - tag)]->setCurrentIndex(pos);
}

void TMotSetSpeedForm::csedtMotSpd_AccDecTimeChange(int tag) {
    if (platform() != kPci || !editsBoundPlatform() || Loading || selectedAxis() < 0 || tag < 0 || tag > 1) return;
    TQUENSpinEdit* own = TimeFields[size_t(tag)];
    if (own->text().isEmpty()) return;
    const double vel = number(Velocity)->GetValue();
    // Copying the time fires the other field's OnChange, which sets that field's own rate through
    // this handler with the other tag.
    if (chkMotSpd_AccDecSync->isChecked()) TimeFields[size_t(1 - tag)]->SetValue(own->GetValue());
    // Its own rate follows the time, with or without the synchronous box.
    number(tag == 0 ? Acceleration : Deceleration)->SetValue(RateFromTime(vel, own->GetValue()));
}
