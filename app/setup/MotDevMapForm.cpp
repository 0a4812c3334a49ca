/*
 * Builds the motion device map page: one list of the devices defined in the bound platform's
 * configuration image in the work data, and one of the boards reported by the platform's SDK.
 * Installed boards are enumerated into Installed once, guarded by EnumDone, and count only while
 * the platform bound now equals Platform, the one taken at construction. The defined list is read
 * and edited through definedImage: Renew copies the installed records into it, while Up and Down
 * swap two entries and renumber the first axes. Each of these then redraws the list and marks the
 * settings modified. Drawing a defined row also writes its looked-up slot back into the image.
 */
#include "MotDevMapForm.h"

#include "MotionConfig.h"
#include "MsgBox.h"
#include "ProcessValues.h"
#include "SelLib.h"
#include "SettingsForm.h"
#include "WorkDataFiles.h"
#include "WorkDataImage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

namespace {

// The defined list of a platform's image while that platform is bound (PCI
// and RTEX share the layout up to the records).
motioncfg::PciConfigImage definedImage(int p) {
    // Only platforms 0 and 2 have this list, and only while still bound; otherwise a default image
    // comes back, which RenewDefinedList turns away through valid().
    if ((p != 0 && p != 2) || p != DevicePlatform.load()) return motioncfg::PciConfigImage();
    // Only the list in front of the records is used, which both layouts share.
    const ByteView image = WorkDataBlock(p).sub(workdata::configImageOffset(p), motioncfg::PciImageSize);
    return motioncfg::PciConfigImage(image);
}

QTreeWidget* deviceList(QWidget* parent, const char* name, int y) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setRootIsDecorated(false);
    t->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Model"), QStringLiteral("Instance"),
                        QStringLiteral("Slot"), QStringLiteral("Number of Axes")});
    // The model column holds the longest model name whole (the state image
    // stands beside the number in the first column).
    int widths[] = {40, 85, 80, 60, 240};
    // The model column grows to fit the longest model name plus 16 px when the font needs more
    // than 85 px.
    widths[1] = std::max(widths[1], t->fontMetrics().horizontalAdvance(QStringLiteral("QUEN-QX220a")) + 16);
    // The total is the five widths plus a margin of 4, e.g. 4 + 40 + 85 + 80 + 60 + 240 = 509 when
    // the name fits in 85 px; the list and the buttons beside it are placed by this width.
    int total = 4;
    for (int c = 0; c < 5; ++c) {
        t->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    // The whole row shows without scrolling sideways.
    t->setGeometry(10, y, total, 150);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

QString axesText(int count, int first) {
    // For example, count 4 and first 8 give "4 : #8 ~ #11".
    return QStringLiteral("%1 : #%2 ~ #%3").arg(count).arg(first).arg(first + count - 1);
}

} // namespace

TMotDevMapForm::TMotDevMapForm(TSettingsForm* settings, QWidget* parent)
    : QWidget(parent), Platform(DevicePlatform.load()), Settings(settings) {
    setObjectName(QStringLiteral("MotDevMapForm"));
    grpDevMap_MapSet = new QGroupBox(QStringLiteral("Motion Device Map"), this);
    grpDevMap_MapSet->setGeometry(0, 0, 680, 420);
    lblDevMap_DeffiendMap = new QLabel(QStringLiteral("Current Defined Map"), grpDevMap_MapSet);
    lblDevMap_DeffiendMap->setGeometry(10, 20, 200, 18);
    lstvDevMap_DefinedDevMap = deviceList(grpDevMap_MapSet, "lstvDevMap_DefinedDevMap", 40);
    lblDevMap_InstalledMap = new QLabel(QStringLiteral("Current Installed Devices"), grpDevMap_MapSet);
    lblDevMap_InstalledMap->setGeometry(10, 200, 200, 18);
    lstvDevMap_InstalledDevMap = deviceList(grpDevMap_MapSet, "lstvDevMap_InstalledDevMap", 220);
    auto button = [this](const char* name, const char* caption, int y) {
        auto* b = new QPushButton(QString::fromLatin1(caption), grpDevMap_MapSet);
        b->setObjectName(QString::fromLatin1(name));
        // The buttons stand 10 px to the right of the defined list, 30 px apart from y 40
        // downwards.
        b->setGeometry(lstvDevMap_DefinedDevMap->geometry().right() + 10, y, 100, 24);
        return b;
    };
    btnDevMap_DefinedDevRenew = button("btnDevMap_DefinedDevRenew", "Renew", 40);
    btnDevMap_DefinedDevUp = button("btnDevMap_DefinedDevUp", "UP", 70);
    btnDevMap_DefinedDevDown = button("btnDevMap_DefinedDevDown", "DOWN", 100);
    btnDevMap_DefinedDevAdd = button("btnDevMap_DefinedDevAdd", "Add...", 130);
    btnDevMap_DefinedDevDelete = button("btnDevMap_DefinedDevDelete", "Delete", 160);
    btnDevMap_DefinedDevAdd->hide();
    btnDevMap_DefinedDevDelete->hide();
    connect(btnDevMap_DefinedDevRenew, &QPushButton::clicked, this, &TMotDevMapForm::btnDevMap_DefinedDevRenewClick);
    connect(btnDevMap_DefinedDevUp, &QPushButton::clicked, this, &TMotDevMapForm::btnDevMap_DefinedDevUpClick);
    connect(btnDevMap_DefinedDevDown, &QPushButton::clicked, this, &TMotDevMapForm::btnDevMap_DefinedDevDownClick);
}

QString TMotDevMapForm::ModelName(int deviceId, int row) {
    // On platform 2 every row shows the same model whatever its id; on other platforms an unknown
    // id shows the row number in place of a name.
    if (DevicePlatform.load() == 2) return QStringLiteral("QUEN-QX610");
    switch (deviceId) {
    case 0xB210: return QStringLiteral("QUEN-QX210");
    case 0xB220: return QStringLiteral("QUEN-QX220");
    case 0xB240: return QStringLiteral("QUEN-QX240");
    case 0xB260: return QStringLiteral("QUEN-QX260");
    case 0xB224: return QStringLiteral("QUEN-QX220a");
    default: return QString::number(row);
    }
}

bool TMotDevMapForm::KnowsBoards() const {
    // The installed list counts only after a successful enumeration and while the platform has not
    // changed since the form was built.
    return EnumDone && DevicePlatform.load() == Platform;
}

void TMotDevMapForm::EnumInstalled() {
    // Once EnumDone is set, Installed is kept until ReadInstalled clears the flag.
    if (EnumDone) return;
    // Installed is cleared first, so a platform mismatch or a failed SDK call leaves an empty list
    // with EnumDone still 0, and the next call tries again.
    std::memset(&Installed, 0, sizeof Installed);
    const int p = DevicePlatform.load();
    if (p != Platform) return;
    if (p == 0) {
        if (CPmxLib::mmAdvEnumMotDevices(&Installed) == 0) {
            EnumDone = 1;
        } else {
            std::memset(&Installed, 0, sizeof Installed);
        }
    } else if (p == 2) {
        // Platform 2 gets one record built from the servo count that xGnLoadDevice reports,
        // clamped to 0–64 to fit the 16-bit axis count.
        int servos = 0;
        CCxLib::xGnLoadDevice(0, &servos);
        EnumDone = 1;
        std::memset(&Installed, 0, sizeof Installed);
        Installed.Count = 1;
        Installed.Devices[0].DeviceId = 0xB610;
        Installed.Devices[0].BoardAxisCount = static_cast<uint16_t>(std::clamp(servos, 0, 64));
    }
    // The SDK's count is taken within the list's 16 entries.
    Installed.Count = std::min<uint16_t>(Installed.Count, 16);
}

void TMotDevMapForm::ReadInstalled() {
    // Clearing the flag forces a new enumeration; a hidden page gets its list drawn by showEvent
    // instead.
    EnumDone = 0;
    EnumInstalled();
    if (isVisible()) ShowInstalledList();
}

int TMotDevMapForm::FindInstalledSlot(int deviceId, int instance) {
    // On platform 0 the boards are enumerated on first need; −1 comes back for another platform, a
    // failed enumeration, or no record matching both id and instance.
    if (DevicePlatform.load() == 0 && !EnumDone) EnumInstalled();
    if (!KnowsBoards()) return -1;
    for (int i = 0; i < Installed.Count; ++i)
        if (Installed.Devices[i].DeviceId == deviceId && Installed.Devices[i].DeviceInstance == instance)
            return Installed.Devices[i].DeviceSlot;
    return -1;
}

void TMotDevMapForm::RenewDefinedList() {
    // Each installed record's id, instance, axis count, first axis and info word go into the same
    // index of the defined list; the slot is not copied, since ShowDefinedList looks it up.
    EnumInstalled();
    const motioncfg::PciConfigImage image = definedImage(Platform);
    if (!image.valid()) return;
    image.setDefinedDeviceCount(Installed.Count);
    for (int i = 0; i < Installed.Count; ++i) {
        const motioncfg::DefinedDevice d = image.device(i);
        const PmxDeviceRecord& r = Installed.Devices[i];
        d.setDeviceId(r.DeviceId);
        d.setDeviceInstance(r.DeviceInstance);
        d.setBoardAxisCount(r.BoardAxisCount);
        d.setFirstAxis(r.FirstAxis);
        d.setDeviceInfoWord(r.DeviceInfoWord);
    }
}

void TMotDevMapForm::ShowDefinedList() {
    lstvDevMap_DefinedDevMap->clear();
    const motioncfg::PciConfigImage image = definedImage(Platform);
    for (int i = 0; i < image.definedCount(); ++i) {
        const motioncfg::DefinedDevice d = image.device(i);
        // The slot found is stored into the image even when it is −1, so the image follows the
        // boards present at the time it is shown.
        const int slot = FindInstalledSlot(d.DeviceId(), d.DeviceInstance());
        d.setDeviceSlot(static_cast<int16_t>(slot));
        auto* row = new QTreeWidgetItem(lstvDevMap_DefinedDevMap);
        row->setText(0, QString::number(i));
        row->setText(1, ModelName(d.DeviceId(), i));
        row->setText(2, QString::number(d.DeviceInstance()));
        row->setText(3, slot < 0 ? QStringLiteral("Invalid") : QString::number(slot));
        row->setData(0, Qt::UserRole, slot < 0 ? 1 : 0);  // state image: 0 valid, 1 invalid
        // A device with no axes shows "0", because axesText would print a range ending before it
        // starts.
        row->setText(4, d.BoardAxisCount() == 0 ? QStringLiteral("0") : axesText(d.BoardAxisCount(), d.FirstAxis()));
    }
}

void TMotDevMapForm::RenumberFirstAxes() {
    const motioncfg::PciConfigImage image = definedImage(Platform);
    // The first axes become running sums of the axis counts, e.g. counts 4, 8, 2 give first axes
    // 0, 4, 12, each capped at 0xFFFF.
    int first = 0;
    for (int i = 0; i < image.definedCount(); ++i) {
        image.device(i).setFirstAxis(static_cast<uint16_t>(std::min(first, 0xFFFF)));
        first += image.device(i).BoardAxisCount();
    }
}

void TMotDevMapForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The lists are rebuilt on each show, so a board or platform change made while the page was
    // hidden shows up.
    EnumInstalled();
    ShowInstalledList();
    ShowDefinedList();
}

void TMotDevMapForm::ShowInstalledList() {
    lstvDevMap_InstalledDevMap->clear();
    if (KnowsBoards()) {
        for (int p = 0; p < Installed.Count; ++p) {
            const PmxDeviceRecord& r = Installed.Devices[p];
            auto* row = new QTreeWidgetItem(lstvDevMap_InstalledDevMap);
            row->setData(0, Qt::UserRole, 0);
            row->setText(0, QString::number(p));
            row->setText(1, ModelName(r.DeviceId, p));
            row->setText(2, QString::number(r.DeviceInstance));
            row->setText(3, QString::number(r.DeviceSlot));
            row->setText(4, axesText(r.BoardAxisCount, r.FirstAxis));
        }
    }
}

int TMotDevMapForm::definedRow() const {
    const QList<QTreeWidgetItem*> sel = lstvDevMap_DefinedDevMap->selectedItems();
    // Returns −1 when nothing is selected.
    return sel.isEmpty() ? -1 : lstvDevMap_DefinedDevMap->indexOfTopLevelItem(sel.first());
}

void TMotDevMapForm::selectDefinedRow(int row) {
    if (QTreeWidgetItem* it = lstvDevMap_DefinedDevMap->topLevelItem(row)) {
        lstvDevMap_DefinedDevMap->setCurrentItem(it);
        it->setSelected(true);
    }
}

void TMotDevMapForm::swapEntries(int a, int b) {
    const motioncfg::PciConfigImage image = definedImage(Platform);
    const ByteView x = image.device(a).bytes(), y = image.device(b).bytes();
    // An empty view means that entry is not in the image, and nothing is swapped.
    if (!x.size() || !y.size()) return;
    // The whole fixed-size record moves, so every field of the device, slot included, goes with
    // it.
    uint8_t tmp[motioncfg::DefinedDevice::Size];
    std::memcpy(tmp, x.data(), sizeof tmp);
    std::memcpy(x.data(), y.data(), sizeof tmp);
    std::memcpy(y.data(), tmp, sizeof tmp);
}

void TMotDevMapForm::btnDevMap_DefinedDevRenewClick() {
    // Without a message box nothing happens, and only the OK result renews the list.
    if (!MsgBox) return;
    MsgBox->SetMessage(QString::fromUtf8(LanguageText("현재 설치된 장치로 장치 맵을 갱신하시겠습니까?",
                                                      "Will you renew device-map with currently installed devices?",
                                                      "現在インストールされているデバイスでデバイスマップを更新しますか?")),
                       1);
    if (MsgBox->ShowModal() != TfrmMsg::kResultOk) return;
    RenewDefinedList();
    ShowDefinedList();
    selectDefinedRow(0);
    if (Settings) Settings->SetConfigModified();
}

void TMotDevMapForm::btnDevMap_DefinedDevUpClick() {
    const int i = definedRow();
    // With nothing selected or the top row selected there is nothing to move up.
    if (i <= 0) return;
    swapEntries(i - 1, i);
    RenumberFirstAxes();
    ShowDefinedList();
    selectDefinedRow(i - 1);
    if (Settings) Settings->SetConfigModified();
}

void TMotDevMapForm::btnDevMap_DefinedDevDownClick() {
    const int i = definedRow();
    // The last row, or no selection, is left as it is; the count is read from the image, not from
    // the tree.
    if (i < 0 || i >= definedImage(Platform).definedCount() - 1) return;
    swapEntries(i, i + 1);
    RenumberFirstAxes();
    ShowDefinedList();
    selectDefinedRow(i + 1);
    if (Settings) Settings->SetConfigModified();
}
