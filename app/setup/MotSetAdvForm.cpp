/*
 * Builds the advanced motion page from the kRows table, where each entry names a row's control,
 * caption, sub-page and machine-I/O property. The constructor stacks the rows top to bottom on
 * five sub-pages, and the tab bar switches between them. LoadConfig copies the selected axis's
 * record fields into the controls while Loading is set. Each control change reaches changed, which
 * writes the value back through fieldOf and storeField and then recolours the row. colourRow
 * compares the stored field with what the device library reports, and the Apply buttons write one
 * logic property to the device before storing it.
 */
#include "MotSetAdvForm.h"

#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SettingsForm.h"
#include "ShownTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

using motioncfg::ChannelConfig;
using motioncfg::Field;
using motioncfg::PciAxisRecord;

namespace {

// Platform codes as platform() returns them. fieldOf picks the ChannelConfig layout for kNwio and
// the board record layout for the other two.
constexpr int kPci = 0, kNwio = 1, kRtex = 2;

// One entry per Row value, in enum order. kRows is indexed by Row, so a row added to the enum must
// be added at the same position here.
struct RowSpec {
    const char* control;
    const char* label;  // null: the control colours itself
    const char* caption;
    // Index into SubPages and kTabs (0..4). Rows of one tab stack downwards in table order.
    int tab;
    // fieldOf uses it through mioPropertyFields and colourRow passes it to cmCfgMioProperty_Get.
    // Every -1 row needs its own case in both methods, as the software-limit rows and PlsrFilter
    // have.
    int property;  // machine-I/O property, -1 another getter
    // A non-empty list makes the row a combo box whose item index is the stored value (CmpWidth
    // goes through CmpWidthToIndex). An empty list makes a check box, or a number field for the
    // two limit values.
    std::initializer_list<const char*> items;
};

const char* const kOpenClose[] = {" 0: Normal Open (A)", " 1: Normal Close (B)"};

// Rows that share a caption on one tab, such as "Signal Type" or "Input Logic", differ only by the
// object names of their control and label.
const RowSpec kRows[TMotSetAdvForm::RowCount] = {
    {"cmbMotAdv_LtcLogic", "lblMotAdv_LtcLogicLabel", "LTC Input Logic", 0, 11, {kOpenClose[0], kOpenClose[1]}},
    {"cmbMotAdv_Ltc2Source", "lblMotAdv_Ltc2SourceLabel", "LTC2 Source Counter", 0, 12,
     {" 0: Deviation Counter", " 1: Command Speed"}},
    {"cmbMotAdv_CmpSignalType", "lblMotAdv_CmpSignalTypeLabel", "Signal Type", 0, 2, {" 0: Active Low", " 1: Active High"}},
    {"cmbMotAdv_CmpWidth", "lblMotAdv_CmpWidthLabel", "Pulse Width", 0, 23,
     {" 0: Same as command pulse", " 1: 1.5 us", " 2: 15 us", " 3: 30 us", " 4: 150 us", " 5: 450 us", " 6: 900 us",
      " 7: 1500 us"}},
    {"cmbMotAdv_ClrSignalType", "lblMotAdv_ClrSignalTypeLabel", "Signal Type", 1, 22,
     {" 0: Falling edge", " 1: Rising edge", " 2: Low level", " 3: High level"}},
    {"chkMotAdv_ClrCounter0", nullptr, "Command Counter", 1, 21, {}},
    {"cmbMotAdv_ErcLogic", "lblMotAdv_ErcLogicLabel", "Output Logic", 1, 6, {kOpenClose[0], kOpenClose[1]}},
    {"cmbMotAdv_ErcOnTime", "lblMotAdv_ErcOnTimeLabel", "On Time", 1, 24,
     {" 0: 12 us", " 1: 102 us", " 2: 409 us", " 3: 1.6 ms", " 4: 13 ms", " 5: 52 ms", " 6: 104 ms",
      " 7: Logic Level Output"}},
    {"cmbMotAdv_DrLogic", "lblMotAdv_DrLogicLabel", "Input Logic", 2, 3, {kOpenClose[0], kOpenClose[1]}},
    {"chkMotAdv_SdEnable", nullptr, "Enable SD Input", 2, 14, {}},
    {"cmbMotAdv_SdLogic", "lblMotAdv_SdLogicLabel", "Input Logic", 2, 15, {kOpenClose[0], kOpenClose[1]}},
    {"cmbMotAdv_SdMode", "lblMotAdv_SdModeLabel", "SD Mode", 2, 17, {" 0: Deceleration", " 1: Stop after decel."}},
    {"cmbMotAdv_SdLatch", "lblMotAdv_SdLatchLabel", "SD Latch", 2, 16, {" 0: No latch SD", " 1: Latch SD Signal"}},
    {"cmbMotAdv_StaMode", "lblMotAdv_StaModeLabel", "STA Mode", 3, 18, {" 0: SOFTWARE", " 1: HARDWARE"}},
    {"cmbMotAdv_StaSignalType", "lblMotAdv_StaSignalTypeLabel", "Signal Type", 3, 19,
     {" 0: Level (low)", " 1: Edge (falling)"}},
    {"cmbMotAdv_StpMode", "lblMotAdv_StpModeLabel", "STP Mode", 3, 20,
     {" 0: Ignore STP", " 1: Immediate stop", " 2: Stop after decel"}},
    {"chkMotAdv_SWLimitEnable", nullptr, "Enable Software Limit", 4, -1, {}},
    {"csedtMotAdv_SWLimitNegValue", "lblMotAdv_SWLimitNegValueLabel", "N-Limit Value", 4, -1, {}},
    {"csedtMotAdv_SWLimitPosValue", "lblMotAdv_SWLimitPosValueLabel", "P-Limit Value", 4, -1, {}},
    {"cmbMotAdv_SvonLogic", "lblMotAdv_SvonLogicLabel", "Output Logic", 4, 25, {kOpenClose[0], kOpenClose[1]}},
    {"chkMotAdv_PlsrFilter", nullptr, "Apply filter to PA/PB inputs", 4, -1, {}},
};

// Sub-page captions; their order is the tab number used in kRows.
const char* const kTabs[5] = {"LTC / CMP", "CLR / ERC", "DR / SD", "STA / STP", "SL/SVON"};
// Captions of the four ClrCounters boxes. Box b stands for bit b of the row's stored value, so
// Command Counter is bit 0.
const char* const kCounters[4] = {"Command Counter", "Feedback Counter", "Deviation Counter", "General Counter"};

// These three rows stay editable on RTEX, and colourRow compares them against readSoftLimit
// instead of a machine-I/O property.
bool isSoftLimit(TMotSetAdvForm::Row r) {
    return r == TMotSetAdvForm::SwLimitEnable || r == TMotSetAdvForm::SwLimitNeg || r == TMotSetAdvForm::SwLimitPos;
}

} // namespace

TMotSetAdvForm::TMotSetAdvForm(TSettingsForm* settings, QWidget* parent) : SetupPage(settings, parent) {
    setObjectName(QStringLiteral("MotSetAdvForm"));
    auto* page = new QGroupBox(QStringLiteral("Motion Config - Advanced"), this);
    page->setGeometry(0, 0, PageWidth, 560);
    tsMotAdv_SetupMenu = new ShownTabBar(page);
    tsMotAdv_SetupMenu->setObjectName(QStringLiteral("tsMotAdv_SetupMenu"));
    for (const char* t : kTabs) tsMotAdv_SetupMenu->addTab(QString::fromLatin1(t));
    tsMotAdv_SetupMenu->setGeometry(6, 18, PageWidth - 12, 26);
    pnlMotAdv_SubPages = new QStackedWidget(page);
    pnlMotAdv_SubPages->setObjectName(QStringLiteral("pnlMotAdv_SubPages"));
    pnlMotAdv_SubPages->setGeometry(6, 46, PageWidth - 12, 500);
    for (int i = 0; i < 5; ++i) {
        auto* sub = new QWidget(pnlMotAdv_SubPages);
        sub->setObjectName(QStringLiteral("pnlMotAdv_SubPage%1").arg(i));
        sub->setProperty("Tag", i);
        pnlMotAdv_SubPages->addWidget(sub);
        SubPages[size_t(i)] = sub;
    }
    // One running y per sub-page, so rows on different tabs stack independently, each starting at
    // 10.
    int y[5] = {10, 10, 10, 10, 10};
    for (int r = 0; r < RowCount; ++r) {
        const RowSpec& rowDef = kRows[r];
        QWidget* sub = SubPages[size_t(rowDef.tab)];
        int& at = y[rowDef.tab];
        QWidget* control = nullptr;
        // ClrCounters takes four stacked boxes instead of one control. Controls keeps box 0, so
        // the row still has a widget for geometry, enabling and blanking.
        if (r == ClrCounters) {
            for (int b = 0; b < 4; ++b) {
                auto* c = new QCheckBox(QString::fromLatin1(kCounters[b]), sub);
                c->setObjectName(QStringLiteral("chkMotAdv_ClrCounter%1").arg(b));
                c->setGeometry(10, at, 200, 22);
                at += 26;
                ClrCounterBoxes[size_t(b)] = c;
                connect(c, &QCheckBox::toggled, this, [this] { changed(ClrCounters); });
            }
            control = ClrCounterBoxes[0];
        } else if (rowDef.items.size() > 0) {
            Labels[size_t(r)] = new QLabel(QString::fromLatin1(rowDef.caption), sub);
            Labels[size_t(r)]->setObjectName(QString::fromLatin1(rowDef.label));
            Labels[size_t(r)]->setGeometry(10, at + 2, 150, 20);
            auto* c = new QComboBox(sub);
            for (const char* i : rowDef.items) c->addItem(QString::fromLatin1(i));
            // Wide enough for the longest item also beside an Apply button.
            c->setGeometry(160, at, 260, 22);
            // activated fires only on a user choice, so setCurrentIndex during LoadConfig does not
            // reach changed.
            connect(c, &QComboBox::activated, this, [this, r] { changed(r); });
            control = c;
            at += 30;
        } else if (r == SwLimitNeg || r == SwLimitPos) {
            Labels[size_t(r)] = new QLabel(QString::fromLatin1(rowDef.caption), sub);
            Labels[size_t(r)]->setObjectName(QString::fromLatin1(rowDef.label));
            Labels[size_t(r)]->setGeometry(10, at + 2, 150, 20);
            auto* e = new TQUENSpinEdit(sub);
            e->SetLoading(true);
            e->SetMinValue(-1);
            e->SetMaxValue(-1);  // equal limits: none
            e->SetPrecision(2);
            e->SetIncrement(1);
            // Widest defaults: ±99999999 until a configuration is loaded.
            e->SetValue(r == SwLimitNeg ? -99999999 : 99999999);
            e->SetLoading(false);
            e->setGeometry(160, at, 160, 22);
            AttachNumberField(e);
            e->OnChange = [this, r](TQUENSpinEdit*) { changed(r); };
            control = e;
            at += 30;
        } else {
            auto* c = new QCheckBox(QString::fromLatin1(rowDef.caption), sub);
            c->setGeometry(10, at, 300, 22);
            // toggled also fires on setChecked from code. changed returns early while Loading is
            // set, which keeps LoadConfig from writing back.
            connect(c, &QCheckBox::toggled, this, [this, r] { changed(r); });
            control = c;
            at += 28;
        }
        // The counter boxes named themselves in their loop, and the table's control name for
        // ClrCounters is box 0's name.
        if (r != ClrCounters) control->setObjectName(QString::fromLatin1(rowDef.control));
        Controls[size_t(r)] = control;
    }
    // Default on-time item shown before any load.
    list(ErcOnTime)->setCurrentIndex(6);
    // Puts a button at the right end of a row's control and narrows the control by 80 so the two
    // do not overlap. Example: a 260-wide combo at x 160 ends at 419, so the button goes to x 363
    // and the combo shrinks to 180 (x 160..339).
    auto button = [&](const char* name, const char* caption, Row next) {
        auto* b = new QPushButton(QString::fromLatin1(caption), Controls[size_t(next)]->parentWidget());
        b->setObjectName(QString::fromLatin1(name));
        const QRect g = Controls[size_t(next)]->geometry();
        b->setGeometry(g.right() - 56, g.top(), 70, 22);
        Controls[size_t(next)]->resize(g.width() - 80, g.height());
        return b;
    };
    bbtnMotAdv_LtcLogicApply = button("bbtnMotAdv_LtcLogicApply", "Apply", LtcLogic);
    btnMotAdv_ClrSignalTypeApply = button("btnMotAdv_ClrSignalTypeApply", "Apply", ClrSignalType);
    bbtnMotAdv_DrLogicApply = button("bbtnMotAdv_DrLogicApply", "Apply", DrLogic);
    bbtnMotAdv_SdLogicApply = button("bbtnMotAdv_SdLogicApply", "Apply", SdLogic);
    btnMotAdv_StaSignalTypeApply = button("btnMotAdv_StaSignalTypeApply", "Apply", StaSignalType);
    bbtnMotAdv_SvonLogicApply = button("bbtnMotAdv_SvonLogicApply", "Apply", SvonLogic);
    // The ERC test button sits beside the ERC logic list and sends both ERC lists.
    bbtnMotAdv_ErcOutputTest = button("bbtnMotAdv_ErcOutputTest", "Test", ErcLogic);
    connect(bbtnMotAdv_LtcLogicApply, &QPushButton::clicked, this, &TMotSetAdvForm::bbtnMotAdv_LtcLogicApplyClick);
    connect(btnMotAdv_ClrSignalTypeApply, &QPushButton::clicked, this, &TMotSetAdvForm::btnMotAdv_ClrSignalTypeApplyClick);
    connect(bbtnMotAdv_DrLogicApply, &QPushButton::clicked, this, &TMotSetAdvForm::bbtnMotAdv_DrLogicApplyClick);
    connect(bbtnMotAdv_SdLogicApply, &QPushButton::clicked, this, &TMotSetAdvForm::bbtnMotAdv_SdLogicApplyClick);
    connect(btnMotAdv_StaSignalTypeApply, &QPushButton::clicked, this, &TMotSetAdvForm::btnMotAdv_StaSignalTypeApplyClick);
    connect(bbtnMotAdv_SvonLogicApply, &QPushButton::clicked, this, &TMotSetAdvForm::bbtnMotAdv_SvonLogicApplyClick);
    connect(bbtnMotAdv_ErcOutputTest, &QPushButton::clicked, this, &TMotSetAdvForm::bbtnMotAdv_ErcOutputTestClick);
    connect(tsMotAdv_SetupMenu, &QTabBar::currentChanged, this, &TMotSetAdvForm::tsMotAdv_SetupMenuChange);
    // Starts on sub-page 0 to match the tab bar's first tab.
    pnlMotAdv_SubPages->setCurrentIndex(0);
}

// The three accessors return null when the row's control is of another kind. LoadConfig and
// changed branch on that to find the control's type.
QComboBox* TMotSetAdvForm::list(Row row) const {
    return qobject_cast<QComboBox*>(Controls[size_t(row)]);
}
TQUENSpinEdit* TMotSetAdvForm::number(Row row) const {
    return qobject_cast<TQUENSpinEdit*>(Controls[size_t(row)]);
}
QCheckBox* TMotSetAdvForm::box(Row row) const {
    return qobject_cast<QCheckBox*>(Controls[size_t(row)]);
}

// Returns the record field that stores a row, or null when the page is not editing the bound
// platform's layout. NWIO rows come from ChannelConfig; PCI and RTEX both use the PciAxisRecord
// fields and the board member of the property table.
const Field* TMotSetAdvForm::fieldOf(Row row) const {
    // The RTEX record keeps the EL stop mode where PCI keeps the ERC logic.
    if (!editsBoundPlatform() || (platform() == kRtex && row == ErcLogic)) return nullptr;
    const bool nw = platform() == kNwio;
    switch (row) {
    case SwLimitEnable: return nw ? &ChannelConfig::SoftLimitEnableField : &PciAxisRecord::SoftLimitEnableField;
    case SwLimitNeg: return nw ? &ChannelConfig::SoftLimitNegField : &PciAxisRecord::SoftLimitNegField;
    case SwLimitPos: return nw ? &ChannelConfig::SoftLimitPosField : &PciAxisRecord::SoftLimitPosField;
    case PlsrFilter: return nw ? &ChannelConfig::PlsrFilterField : &PciAxisRecord::PlsrFilterField;
    default: {
        // Rows without their own case look up their property number. An unknown property gives
        // null, and then changed stores nothing and colourRow leaves the colour as it is.
        const motioncfg::MioPropertyFields* f = motioncfg::mioPropertyFields(kRows[row].property);
        return f ? (nw ? &f->nwio : &f->board) : nullptr;
    }
    }
}

// Enable, negative and positive limit of the device.
void TMotSetAdvForm::readSoftLimit(int axis, double out[3]) const {
    // The zeros remain if a library call does not fill its outputs, because the return codes are
    // not checked.
    int enable = 0;
    double n = 0, p = 0;
    if (platform() == kRtex)
        CCxLib::xCfgGetSoftLimit(axis, &enable, &n, &p);
    else
        CKrxLibBase::cmCfgSoftLimit_Get(axis, &enable, &n, &p);
    out[0] = enable;
    out[1] = n;
    out[2] = p;
}

// softLimit lets RefreshColours share one limit read across the three limit rows; with null, the
// row reads the limits itself.
void TMotSetAdvForm::colourRow(Row row, const double* softLimit) {
    const int axis = selectedAxis();
    if (axis < 0) return;
    double s = 0;
    // On RTEX only the limit rows are compared. A row with no field, or whose field cannot be
    // read, keeps its current colour.
    if ((platform() == kRtex && !isSoftLimit(row)) || !readField(axis, fieldOf(row), &s)) return;
    if (isSoftLimit(row)) {
        double read[3];
        if (softLimit) {
            std::copy(softLimit, softLimit + 3, read);
        } else {
            readSoftLimit(axis, read);
        }
        // read is indexed by the row's distance from SwLimitEnable: enable 0, negative 1, positive
        // 2, the order readSoftLimit fills.
        SetColour(colourElement(row), s == read[row - SwLimitEnable] ? ColourEqual : ColourDiffer);
        return;
    }
    int v = 0;
    if (row == PlsrFilter)
        CKrxLibBase::cmCfgFilterAB_Get(axis, 1, &v);
    else
        CKrxLibBase::cmCfgMioProperty_Get(axis, kRows[row].property, &v);
    if (row == ClrCounters) {
        // Each box compares its own bit. With stored 5 (0101) and device 4 (0100), box 0 differs
        // and boxes 1 to 3 are equal.
        for (int b = 0; b < 4; ++b)
            SetColour(ClrCounterBoxes[size_t(b)],
                      ((int(s) >> b) & 1) == ((v >> b) & 1) ? ColourEqual : ColourDiffer);
        return;
    }
    // The record holds CmpWidth as a width, while the device property holds the list index. The
    // stored value is therefore converted before the comparison.
    const double compared = row == CmpWidth ? CmpWidthToIndex(int(s)) : s;
    SetColour(colourElement(row), compared == v ? ColourEqual : ColourDiffer);
}

void TMotSetAdvForm::showEvent(QShowEvent* e) {
    const int p = platform();
    // NWIO leaves every enabled state as it is.
    if (p == kPci || p == kRtex) {
        // RTEX sets only the software limits: everything else is disabled
        // there, the slow-down group included.
        for (int r = 0; r < RowCount; ++r) {
            // PCI enables every row; RTEX enables only the three limit rows, with their labels.
            const bool on = p == kPci || isSoftLimit(Row(r));
            Controls[size_t(r)]->setEnabled(on);
            if (Labels[size_t(r)]) Labels[size_t(r)]->setEnabled(on);
        }
        for (QCheckBox* c : ClrCounterBoxes) c->setEnabled(p == kPci);
        // The Apply and Test buttons write machine-I/O properties, so they are enabled on PCI
        // only.
        for (QPushButton* b : {bbtnMotAdv_LtcLogicApply, btnMotAdv_ClrSignalTypeApply, bbtnMotAdv_DrLogicApply,
                               bbtnMotAdv_SdLogicApply, btnMotAdv_StaSignalTypeApply, bbtnMotAdv_SvonLogicApply,
                               bbtnMotAdv_ErcOutputTest})
            b->setEnabled(p == kPci);
    }
    SetupPage::showEvent(e);
}

// Shown when no axis is selected or the bound platform is not the one being edited.
void TMotSetAdvForm::ShowNothing() {
    blankRows(Controls, [this](int r) { return colourElement(Row(r)); });
    blankRows(ClrCounterBoxes, [this](int b) { return ClrCounterBoxes[size_t(b)]; });
}

void TMotSetAdvForm::LoadConfig() {
    const int axis = selectedAxis();
    if (axis < 0 || !editsBoundPlatform()) {
        ShowNothing();
        return;
    }
    // Set before any control changes, so the signals raised by setChecked and SetValue are ignored
    // in changed.
    Loading = 1;
    for (int r = 0; r < RowCount; ++r) {
        const Row row = Row(r);
        double v = 0;
        if (!readField(axis, fieldOf(row), &v)) {
            // A row whose field cannot be read is blanked, counter boxes included, instead of
            // keeping the previous axis's value.
            blank(Controls[size_t(r)]);
            if (row == ClrCounters)
                for (QCheckBox* c : ClrCounterBoxes) blank(c);
        } else if (row == ClrCounters) {
            // Bit b of the stored value checks box b.
            for (int b = 0; b < 4; ++b) ClrCounterBoxes[size_t(b)]->setChecked((int(v) >> b) & 1);
        } else if (QComboBox* c = list(row)) {
            const int pos = row == CmpWidth ? CmpWidthToIndex(int(v)) : int(v);
            // A value outside the list clears the selection instead of picking an item; for
            // example, a stored 5 in a two-item list shows no item.
            c->setCurrentIndex(pos >= 0 && pos < c->count() ? pos : -1);
        } else if (QCheckBox* c = box(row)) {
            c->setChecked(v != 0);
        } else if (TQUENSpinEdit* e = number(row)) {
            e->SetValue(v);
        }
    }
    // Colours are refreshed while Loading is still 1.
    RefreshColours();
    Loading = 0;
}

// Colours only the rows on the visible tab. Other tabs are coloured when tsMotAdv_SetupMenuChange
// brings them forward.
void TMotSetAdvForm::RefreshColours() {
    if (AxisCount.load() < 1 || selectedAxis() < 0 || !editsBoundPlatform()) return;
    const int tab = tsMotAdv_SetupMenu->currentIndex();
    double limits[3] = {};
    bool limitsRead = false;
    for (int r = 0; r < RowCount; ++r) {
        const Row row = Row(r);
        if (kRows[r].tab != tab) continue;
        if (isSoftLimit(row)) {
            // One read for the three limit settings.
            if (!limitsRead) readSoftLimit(selectedAxis(), limits);
            limitsRead = true;
            colourRow(row, limits);
        } else {
            colourRow(row);
        }
    }
}

void TMotSetAdvForm::tsMotAdv_SetupMenuChange(int tab) {
    // currentChanged reports -1 when the bar has no current tab; such values are ignored.
    if (tab < 0 || tab >= 5) return;
    pnlMotAdv_SubPages->setCurrentIndex(tab);
    // The sub-page brought forward shows colours of now, not of its last
    // comparison.
    RefreshColours();
}

void TMotSetAdvForm::changed(int r) {
    const Row row = Row(r);
    // Ignores changes made during LoadConfig and changes made with no axis selected.
    if (Loading || selectedAxis() < 0) return;
    const int p = platform();
    // On RTEX only the software limits are stored; other rows are disabled there.
    if (p == kRtex && !isSoftLimit(row)) return;
    const Field* f = fieldOf(row);
    if (!f) return;
    double value = 0;
    if (row == ClrCounters) {
        int bits = 0;
        // Packs the four boxes into one value, box b as bit b: Command and Deviation checked give
        // 1 + 4 = 5.
        for (int b = 0; b < 4; ++b) bits |= ClrCounterBoxes[size_t(b)]->isChecked() ? (1 << b) : 0;
        value = bits;
    } else if (QComboBox* c = list(row)) {
        // An empty selection or an empty number field stores nothing.
        if (c->currentIndex() < 0) return;
        value = row == CmpWidth ? CmpIndexToWidth(c->currentIndex()) : c->currentIndex();
    } else if (QCheckBox* c = box(row)) {
        value = c->isChecked() ? 1 : 0;
    } else if (TQUENSpinEdit* e = number(row)) {
        if (e->text().isEmpty()) return;
        value = e->GetValue();  // networked integers: truncated by the field
    }
    storeField(*f, value);
    // Recolours at once, so the row shows whether the new record value matches the device.
    colourRow(row);
}

// Writes the list index as the property value to the axes applyLoop visits, then stores it through
// changed, which also recolours. On RTEX only changed runs, and it returns early for these rows.
void TMotSetAdvForm::applyLogic(Row row, int property) {
    if (selectedAxis() < 0) return;
    const int v = list(row)->currentIndex();
    if (v < 0) return;
    if (platform() != kRtex)
        applyLoop([&](int axis) { return CKrxLibBase::cmCfgMioProperty_Set(axis, property, v); });
    changed(row);
}

// Each Apply handler passes the same property number as its row's kRows entry.
void TMotSetAdvForm::bbtnMotAdv_LtcLogicApplyClick() {
    applyLogic(LtcLogic, 11);
}
void TMotSetAdvForm::btnMotAdv_ClrSignalTypeApplyClick() {
    applyLogic(ClrSignalType, 22);
}
void TMotSetAdvForm::bbtnMotAdv_DrLogicApplyClick() {
    applyLogic(DrLogic, 3);
}
void TMotSetAdvForm::bbtnMotAdv_SdLogicApplyClick() {
    applyLogic(SdLogic, 15);
}
void TMotSetAdvForm::btnMotAdv_StaSignalTypeApplyClick() {
    applyLogic(StaSignalType, 19);
}
void TMotSetAdvForm::bbtnMotAdv_SvonLogicApplyClick() {
    applyLogic(SvonLogic, 25);
}

// For each axis in applyAxes, writes the ERC logic (property 6) and on-time (24), then resets and
// outputs ERC. On PCI the first nonzero result shows the library's last error and ends that axis's
// sequence; NWIO results are ignored.
void TMotSetAdvForm::bbtnMotAdv_ErcOutputTestClick() {
    if (selectedAxis() < 0) return;
    const int logic = list(ErcLogic)->currentIndex();
    const int time = list(ErcOnTime)->currentIndex();
    const int p = platform();
    if (p == kPci || p == kNwio) {
        const bool toAll = Settings && Settings->IsApplyToAll();
        for (int axis : applyAxes()) {
            const std::function<int()> calls[4] = {
                [&] { return CKrxLibBase::cmCfgMioProperty_Set(axis, 6, logic); },
                [&] { return CKrxLibBase::cmCfgMioProperty_Set(axis, 24, time); },
                [&] { return CKrxLibBase::cmAdvErcReset(axis); },
                [&] { return CKrxLibBase::cmAdvErcOut(axis, 0); },
            };
            bool failed = false;
            for (const auto& call : calls) {
                if (call() != 0 && p == kPci) {
                    CPmxLib::mmErrShowLast(static_cast<void*>(window()));
                    failed = true;
                    break;
                }
            }
            if (failed) {
                // After a failure in single-axis mode nothing is stored. In apply-to-all mode the
                // loop stops, but the logic is still stored below.
                if (!toAll) return;
                break;
            }
        }
    }
    // Stores only the ERC logic row; the on-time row stores itself when chosen.
    changed(ErcLogic);
}
