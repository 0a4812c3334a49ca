/*
 * Implements the base every setup page shares: label colours kept as a widget property, row and
 * caption measures, the number-field key filter and keypad hook, and the mapping from an axis to
 * its bytes in the work-data configuration image. Reads go through axisBytes for one axis, while
 * stores and device writes fan out over changeAxes, so "To All" and the platform check are decided
 * in one place. Each time a page is shown it calls LoadConfig, so a page redraws from the image
 * whenever it becomes visible.
 */
#include "SetupPage.h"

#include "KeypadBinding.h"
#include "NodeTables.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SettingsForm.h"
#include "WorkDataImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

using namespace motioncfg;

SetupPage::SetupPage(TSettingsForm* settings, QWidget* parent)
    : QWidget(parent), Platform(DevicePlatform.load()), Lib(GetSelLib()), Settings(settings) {}

void SetupPage::SetColour(QWidget* label, int colour) {
    if (!label) return;
    QPalette p = label->palette();
    // Stored as a Windows colour: blue-green-red.
    const QColor c(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::ButtonText, c);
    label->setPalette(p);
    // Kept on the widget so Colour reads back exactly the int set here; a label never coloured
    // reads as ColourEqual.
    label->setProperty("axColour", colour);
}

int SetupPage::Colour(const QWidget* label) {
    if (!label) return ColourEqual;
    const QVariant v = label->property("axColour");
    return v.isValid() ? v.toInt() : ColourEqual;
}

int SetupPage::RowHeight(const QWidget* control) {
    // A null control counts as 0; a control 20 high with a minimum of 30 counts as 30.
    return control ? std::max(control->height(), control->minimumHeight()) : 0;
}

int SetupPage::CaptionWidth(const QWidget* parent, std::initializer_list<const char*> captions) {
    const QFontMetrics fm(parent->font());
    int width = 0;
    for (const char* c : captions) width = std::max(width, fm.horizontalAdvance(QString::fromUtf8(c)));
    // The 6 pixels pad the widest caption: captions measuring 80 and 112 give 118.
    return width + 6;
}

void SetupPage::cesedtChkKeyValue(TQUENSpinEdit*, QChar& key) {
    // QChar(8) is backspace; turning the key into a null char is how the edit drops it.
    const bool pass = (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('.') ||
                      key == QLatin1Char('-') || key == QChar(8);
    if (!pass) key = QChar();
}

void SetupPage::KeyPadMouseDown(TQUENSpinEdit* edit) {
    // Unless keypad mode is 1 and the keypad is loaded, the mouse-down does nothing here.
    if (KeypadMode.load() != 1 || !IsKeypadLoaded()) return;
    KeypadEntry(edit);
}

void SetupPage::AttachNumberField(TQUENSpinEdit* edit) {
    edit->OnKeyPress = &SetupPage::cesedtChkKeyValue;
    AttachKeypad(edit);
}

void SetupPage::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    LoadConfig();
}

int SetupPage::platform() const {
    return DevicePlatform.load();
}

bool SetupPage::editsBoundPlatform() const {
    return Platform == platform() && (Platform == 0 || Platform == 1 || Platform == 2);
}

int SetupPage::selectedAxis() const {
    return Settings ? Settings->SelectedAxis() : -1;
}

ByteView SetupPage::axisBytes(int axis, NwioPart part) const {
    if (!editsBoundPlatform()) return ByteView();
    const int p = platform();
    // The configuration image is a slice of the platform's work-data block, at that platform's own
    // offset and size.
    const ByteView image =
        WorkDataBlock(p).sub(workdata::configImageOffset(p), workdata::configImageSize(p));
    switch (p) {
    case 0: return PciConfigImage(image).record(axis).bytes();
    case 2: return RtexConfigImage(image).record(axis).bytes();
    case 1: {
        // By the node's position, so the channels stay found after a Default
        // has cleared the node ids of the table.
        const NodeRecord node = NwioConfigImage(image).node(AxisNodePosition(axis));
        if (!node.valid()) return ByteView();
        // The node comes from the axis's node position, and the channel inside that node from
        // AxisNodeMap.
        const int channel = AxisNodeMap[axis].Channel;
        return part == NwioPart::Scale ? node.scale(channel).bytes() : node.config(channel).bytes();
    }
    default: return ByteView();
    }
}

std::vector<int> SetupPage::changeAxes() const {
    std::vector<int> axes;
    if (!Settings || !editsBoundPlatform()) return axes;
    const int selected = Settings->SelectedAxis();
    // With no axis selected the result is empty, even when "To All" is checked.
    if (selected < 0) return axes;
    if (Settings->IsApplyToAll()) {
        // On the networked platform the count is the axis count passed through LimitAxisCount;
        // elsewhere it is the form's configurable axis count.
        const int n = platform() == 1 ? LimitAxisCount(AxisCount.load()) : Settings->ConfigAxisCount();
        for (int a = 0; a < n; ++a) axes.push_back(a);
    } else {
        axes.push_back(selected);
    }
    return axes;
}

bool SetupPage::readField(int axis, const Field* f, double* value, NwioPart part) const {
    *value = 0;
    if (!f) return false;
    const ByteView bytes = axisBytes(axis, part);
    // The descriptor's offset and width must lie inside the record; an empty view from axisBytes
    // fails here too.
    if (!bytes.fits(f->offset, fieldBytes(*f))) return false;
    *value = readNumber(bytes, *f);
    return true;
}

void SetupPage::storeField(const Field& f, double value, NwioPart part) {
    for (int axis : changeAxes()) writeNumber(axisBytes(axis, part), f, value);
    // The configuration is marked modified after the loop, however many axes were reached.
    if (Settings) Settings->SetConfigModified();
}

void SetupPage::blank(QWidget* control) {
    // The previous Loading is restored rather than cleared, so blanking inside a LoadConfig that
    // already set Loading leaves it set.
    const int was = Loading;
    Loading = 1;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->clear();
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        list->setCurrentIndex(-1);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(false);
    }
    Loading = was;
}

int SetupPage::applyLoop(const std::function<int(int axis)>& write, bool* failed) {
    int written = 0;
    if (failed) *failed = false;
    for (int axis : applyAxes()) {
        const int rc = write(axis);
        // Counted before the check, so the failing axis is included: with four axes and a PCI
        // failure on the second, 2 is returned.
        ++written;
        if (rc != 0 && platform() == 0) {
            if (failed) *failed = true;
            // The page's top-level window is passed to the SDK call as an untyped pointer to own
            // the error display.
            CPmxLib::mmErrShowLast(static_cast<void*>(window()));
            break;
        }
    }
    return written;
}
