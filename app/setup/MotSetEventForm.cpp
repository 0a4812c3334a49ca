/*
 * Shows an axis's event interrupt mask as one check box per bit in BoxBits, with Select All, Clear
 * and Apply buttons. LoadConfig ticks the boxes from the mask stored in the axis record and raises
 * Loading so the toggled handlers store nothing. Ticking a box sets or clears its bit in the
 * stored mask of each axis from changeAxes. Colours compare each stored bit with the device mask,
 * and Apply writes each stored mask to the device; only platform 0 reads or writes a mask.
 */
#include "MotSetEventForm.h"

#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"
#include "SettingsForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
// One caption per box, in box order; entry i labels the box whose bit is BoxBits[i], so the list
// must hold BoxCount entries.
const char* const kCaptions[TMotSetEventForm::BoxCount] = {
    "Normal stop",
    "Successive start of the next operation",
    "Start of acceleration",
    "End of acceleration",
    "Start of deceleration",
    "End of deceleration",
    "Position error comparator out",
    "General comparator out",
    "Position trigger comparator (CMP output triggered)",
    "Counter clear(CLR) input signal turned ON",
    "Latch (LTC) input signal turned ON",
    "Origine(ORG) input signal turned ON",
    "Slow-down(SD) input signal turned ON",
    "External-drive(DR) input signal turned ON",
    "STA input signal turned ON",
};
} // namespace

TMotSetEventForm::TMotSetEventForm(TSettingsForm* settings, QWidget* parent) : SetupPage(settings, parent) {
    setObjectName(QStringLiteral("MotSetEventForm"));
    auto* outer = new QGroupBox(QStringLiteral("Interrupt Mask"), this);
    outer->setGeometry(0, 0, 410, 560);
    grpMotEvent_InterruptMaskSelect = new QGroupBox(QStringLiteral("Select Mask"), outer);
    grpMotEvent_InterruptMaskSelect->setObjectName(QStringLiteral("grpMotEvent_InterruptMaskSelect"));
    grpMotEvent_InterruptMaskSelect->setGeometry(8, 20, 394, 480);
    for (int i = 0; i < BoxCount; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(kCaptions[i]), grpMotEvent_InterruptMaskSelect);
        box->setObjectName(QStringLiteral("chkMotEvent_Mask%1").arg(i));
        // The bit number rides on the box as its Tag property, which the click handler reads back.
        box->setProperty("Tag", BoxBits[size_t(i)]);
        // Boxes stack 30 pixels apart from y 22, so box 14 sits at y 442, inside the 480-high
        // group.
        box->setGeometry(10, 22 + 30 * i, 370, 24);
        // Runs also when code changes the box; Loading keeps a load from storing.
        connect(box, &QCheckBox::toggled, this, [this, box] { chkMotEvent_MaskClick(box); });
        Boxes[size_t(i)] = box;
    }
    auto button = [&](const char* name, const char* caption, int x, int tag) {
        auto* b = new QPushButton(QString::fromLatin1(caption), outer);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 510, 110, 28);
        b->setProperty("Tag", tag);
        return b;
    };
    btnMotEvent_MaskSelectAll = button("btnMotEvent_MaskSelectAll", "Select All", 10, 1);
    btnMotEvent_MaskUnselectAll = button("btnMotEvent_MaskUnselectAll", "Clear", 130, 0);
    bbtnMotEvent_MaskApply = button("bbtnMotEvent_MaskApply", "Apply", 290, 0);
    connect(btnMotEvent_MaskSelectAll, &QPushButton::clicked, this, [this] { btnMotEvent_MaskSelectAllClick(1); });
    connect(btnMotEvent_MaskUnselectAll, &QPushButton::clicked, this, [this] { btnMotEvent_MaskSelectAllClick(0); });
    connect(bbtnMotEvent_MaskApply, &QPushButton::clicked, this, &TMotSetEventForm::bbtnMotEvent_MaskApplyClick);
}

int TMotSetEventForm::storedMask(int axis) const {
    double mask = 0;
    // Other platforms read nothing, so their mask stays 0.
    if (platform() == 0) readField(axis, &motioncfg::PciAxisRecord::EventMaskField, &mask);
    return static_cast<int>(mask);
}

void TMotSetEventForm::ShowNothing() {
    blankRows(Boxes, [this](int i) { return Boxes[size_t(i)]; });
}

void TMotSetEventForm::LoadConfig() {
    const int axis = selectedAxis();
    // With no axis selected, or the page not editing the bound platform, the rows are blanked
    // instead of loaded.
    if (axis < 0 || !editsBoundPlatform()) {
        ShowNothing();
        return;
    }
    Loading = 1;
    const int mask = storedMask(axis);
    // Bit test: with mask 5 and BoxBits[i] 2, (5 >> 2) & 1 is 1, so the box is ticked.
    for (int i = 0; i < BoxCount; ++i) Boxes[size_t(i)]->setChecked((mask >> BoxBits[size_t(i)]) & 1);
    RefreshColours();
    Loading = 0;
}

void TMotSetEventForm::colourAgainstDevice() {
    const int axis = selectedAxis();
    int device = 0;
    if (platform() == 0) CPmxLib::mmIntGetMask(axis, &device);
    const int stored = storedMask(axis);
    for (int i = 0; i < BoxCount; ++i) {
        const int bit = BoxBits[size_t(i)];
        // Off platform 0 there is no device mask, so every box takes the equal colour.
        const bool equal = platform() != 0 || ((stored >> bit) & 1) == ((device >> bit) & 1);
        SetColour(Boxes[size_t(i)], equal ? ColourEqual : ColourDiffer);
    }
}

void TMotSetEventForm::RefreshColours() {
    if (AxisCount.load() < 1 || selectedAxis() < 0 || !editsBoundPlatform()) return;
    colourAgainstDevice();
}

void TMotSetEventForm::chkMotEvent_MaskClick(QCheckBox* box) {
    // Leaves the record alone while loading, off platform 0, or with no axis selected.
    if (Loading || platform() != 0 || !editsBoundPlatform() || selectedAxis() < 0) return;
    const int bit = box->property("Tag").toInt();
    const bool on = box->isChecked();
    for (int axis : changeAxes()) {
        const ByteView rec = axisBytes(axis);
        // Each axis's own mask is read, so its other bits survive even where axes differ; with
        // mask 3, clearing bit 0 writes 2.
        const int mask = static_cast<int>(motioncfg::readNumber(rec, motioncfg::PciAxisRecord::EventMaskField));
        motioncfg::writeNumber(rec, motioncfg::PciAxisRecord::EventMaskField,
                               on ? (mask | (1 << bit)) : (mask & ~(1 << bit)));
    }
    if (Settings) Settings->SetConfigModified();
    colourAgainstDevice();
}

void TMotSetEventForm::btnMotEvent_MaskSelectAllClick(int tag) {
    for (QCheckBox* box : Boxes) {
        if (box->isChecked() == (tag == 1)) {
            // Already in the new state: its handler still runs.
            chkMotEvent_MaskClick(box);
        } else {
            // setChecked emits toggled, which runs the click handler for this box.
            box->setChecked(tag == 1);
        }
    }
    RefreshColours();
}

void TMotSetEventForm::bbtnMotEvent_MaskApplyClick() {
    if (platform() != 0 || !editsBoundPlatform()) return;
    // applyLoop calls this with each axis number, and each axis gets the mask stored in its own
    // record.
    applyLoop([this](int axis) { return CPmxLib::mmIntSetMask(axis, storedMask(axis)); });
    RefreshColours();
}
