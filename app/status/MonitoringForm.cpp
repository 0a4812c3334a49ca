/*
 * Shows the device information page. It lists the boards or network nodes found for the current
 * platform, writes each board's device id and board number into the work data's axis records, and
 * picks an HTML page under the data folder's Device Info folder for the selected row, storing its
 * path in DeviceInfoPath. ShowDeviceList is the entry point: it clears the list, sets the headers
 * for the platform, runs one of four listers, then selects the first row so the selection handler
 * chooses a page. Each lister ends with fitColumns, which widens columns to fit their texts but
 * never shrinks one below the width setColumns recorded.
 */
#include "MonitoringForm.h"

#include "DataPaths.h"
#include "NodeTables.h"
#include "ORBVIEW.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SkinResources.h"
#include "StatusSkin.h"
#include "WorkDataImage.h"

#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextBrowser>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>

namespace {

// Caps on what the SDK and the node table may report, so loops never run past the fixed arrays.
constexpr int kMaxBoards = 16;
constexpr int kMaxNodes = 254;

// For example, 4 axes starting at 8 give "4 : #8 ~ #11".
QString axesText(int count, int first) {
    return QStringLiteral("%1 : #%2 ~ #%3").arg(count).arg(first).arg(first + count - 1);
}

QString infoFolder() {
    return QString::fromStdString(datapaths::dataFolder()) + QStringLiteral("/Device Info/");
}

// An unknown id yields an empty name; the selection handler tests for that and falls back to the
// data folder itself.
const char* pciInfoPage(int deviceId) {
    switch (deviceId) {
    case 0xB210: return "QX210.html";
    case 0xB220: return "QX220.html";
    case 0xB240: return "QX240.html";
    case 0xB260: return "QX260.html";
    case 0xB224: return "QX220a.html";
    default: return "";
    }
}

} // namespace

// The page has a fixed design size. The list starts with the PCI headers until ShowDeviceList sets
// the headers for the real platform.
TMonitoringForm::TMonitoringForm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TMonitoringForm"));
    resize(397, 614);

    // The title lies on the dark band of the page picture, the two list
    // titles on their sub-title bars, clear of the bars' end arrows.
    Label1 = new QLabel(QStringLiteral("Device Info."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 4, 200, 20);
    SetLabelColour(Label1, BarTextColour);

    lblDeviceListLabel = new QLabel(QStringLiteral("Installed Device"), this);
    lblDeviceListLabel->setObjectName(QStringLiteral("lblDeviceListLabel"));
    lblDeviceListLabel->setGeometry(24, 32, 340, 21);
    SetLabelColour(lblDeviceListLabel, BarTextColour);

    lstvMonitor_DeviceList = new QTreeWidget(this);
    lstvMonitor_DeviceList->setObjectName(QStringLiteral("lstvMonitor_DeviceList"));
    lstvMonitor_DeviceList->setGeometry(8, 54, 372, 180);
    lstvMonitor_DeviceList->setRootIsDecorated(false);
    lstvMonitor_DeviceList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstvMonitor_DeviceList->setSelectionMode(QAbstractItemView::SingleSelection);
    lstvMonitor_DeviceList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstvMonitor_DeviceList->header()->setSectionsClickable(false);
    lstvMonitor_DeviceList->header()->setStretchLastSection(false);
    lstvMonitor_DeviceList->header()->setMinimumSectionSize(1);
    // Grid lines round every cell. A style sheet that styles the items
    // paints their selection itself: without the selected rule the chosen
    // row's text came out in the highlight colour on a blank cell. The
    // selection keeps its colour when the list loses focus.
    const QPalette pal = lstvMonitor_DeviceList->palette();
    lstvMonitor_DeviceList->setStyleSheet(
        QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; color: %1; }"
                       " QTreeView::item:selected { background: %2; color: %3; }")
            .arg(pal.color(QPalette::Active, QPalette::Text).name(),
                 pal.color(QPalette::Active, QPalette::Highlight).name(),
                 pal.color(QPalette::Active, QPalette::HighlightedText).name()));
    lstvMonitor_DeviceList->setColumnCount(5);
    setColumns(PlatformPci);

    lblDeviceInfoLabel = new QLabel(QStringLiteral("Selected Device"), this);
    lblDeviceInfoLabel->setObjectName(QStringLiteral("lblDeviceInfoLabel"));
    lblDeviceInfoLabel->setGeometry(24, 244, 340, 21);
    SetLabelColour(lblDeviceInfoLabel, BarTextColour);

    pnlWebBrowser = new QWidget(this);
    pnlWebBrowser->setObjectName(QStringLiteral("pnlWebBrowser"));
    pnlWebBrowser->setGeometry(8, 266, 372, 340);
    WebBrowser1 = new QTextBrowser(pnlWebBrowser);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(0, 0, 372, 340);
    WebBrowser1->setFrameShape(QFrame::NoFrame);

    sbMonitor_OpScrollBar = new QScrollBar(Qt::Vertical, this);
    sbMonitor_OpScrollBar->setObjectName(QStringLiteral("sbMonitor_OpScrollBar"));
    sbMonitor_OpScrollBar->setPageStep(10);
    sbMonitor_OpScrollBar->hide();

    // The two subtitle bars behind the titles: left, middle and right pieces.
    const QPixmap pieces[3] = {LoadSkinPicture(QStringLiteral("BMP_SUBTITLE_L")),
                               LoadSkinPicture(QStringLiteral("BMP_SUBTITLE_M")),
                               LoadSkinPicture(QStringLiteral("BMP_SUBTITLE_R"))};
    const int barTop[2] = {32, 244};
    const char* const kinds[3] = {"L", "M", "R"};
    for (int k = 0; k < 2; ++k)
        for (int part = 0; part < 3; ++part) {
            auto* img = new QLabel(this);
            img->setObjectName(QStringLiteral("imgSubTitle_%1%2").arg(QLatin1String(kinds[part])).arg(k));
            img->setPixmap(pieces[part]);
            img->setScaledContents(true);
            // Left and right pieces are 15 wide at x 8 and 365, with a 342-wide middle at x 23,
            // spanning x 8 to 380 like the list. lower() keeps them behind the title labels.
            const int x = part == 0 ? 8 : (part == 1 ? 23 : 365);
            img->setGeometry(x, barTop[k], part == 1 ? 342 : 15, 21);
            img->lower();
        }

    // The signal also fires when clear() empties the list, so the handler runs only while some row
    // is selected.
    connect(lstvMonitor_DeviceList, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!lstvMonitor_DeviceList->selectedItems().isEmpty()) lstvMonitor_DeviceListSelectItem();
    });
}

QString TMonitoringForm::PciModelName(int deviceId) {
    switch (deviceId) {
    case 0xB210: return QStringLiteral("QUEN-QX210");
    case 0xB220: return QStringLiteral("QUEN-QX220");
    case 0xB240: return QStringLiteral("QUEN-QX240");
    case 0xB260: return QStringLiteral("QUEN-QX260");
    case 0xB224: return QStringLiteral("QUEN-QX220a");
    default: return QStringLiteral("Unknown");
    }
}

// Type 2 is told apart by its channel count and type 5 by its slot; any other type, such as 6,
// falls to the default text.
QString TMonitoringForm::NwioModelName(int type, int slot, int channels) {
    switch (type) {
    case 0: return QStringLiteral("nwIN32");
    case 1: return QStringLiteral("nwOUT32");
    case 2: return channels == 2 ? QStringLiteral("nwAX2") : QStringLiteral("nwAX4");
    case 3: return QStringLiteral("nwAIN8");
    case 4: return QStringLiteral("nwAOUT2");
    case 5: return slot == 0 ? QStringLiteral("nwHUB-T") : QStringLiteral("nwMX16");
    case 7: return QStringLiteral("nwQC8");
    default: return QStringLiteral("Unkonown");  // the model text as the product spells it
    }
}

// The node layout has an empty fifth column one pixel wide, so only four columns show. Each width
// is also stored in columnWidths_ for fitColumns to use as a floor.
void TMonitoringForm::setColumns(int platform) {
    QTreeWidgetItem* header = lstvMonitor_DeviceList->headerItem();
    struct Column {
        const char* caption;
        int width;
    };
    static const Column boards[5] = {{"No.", 40}, {"Model", 85}, {"Instance", 55}, {"Slot", 60}, {"Number of Axes", 110}};
    static const Column nodes[5] = {{"No.", 40}, {"NodeID", 55}, {"Model", 120}, {"Number of Channel", 135}, {"", 1}};
    const Column* columns = platform == PlatformNwio ? nodes : boards;
    for (int c = 0; c < 5; ++c) {
        header->setText(c, QString::fromLatin1(columns[c].caption));
        header->setTextAlignment(c, Qt::AlignCenter);
        lstvMonitor_DeviceList->setColumnWidth(c, columns[c].width);
        columnWidths_[static_cast<size_t>(c)] = columns[c].width;
    }
    if (platform != PlatformNwio) header->setTextAlignment(4, Qt::AlignLeft | Qt::AlignVCenter);
}

void TMonitoringForm::fitColumns() {
    // A column keeps its designed width unless its texts need more.
    const QFontMetrics fm(lstvMonitor_DeviceList->font());
    // The cell's frame and the item's text margins on both sides.
    const int margins = 2 * (lstvMonitor_DeviceList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 4;
    for (int c = 0; c < 5; ++c) {
        const int designed = columnWidths_[static_cast<size_t>(c)];
        int needed = fm.horizontalAdvance(lstvMonitor_DeviceList->headerItem()->text(c)) + margins;
        for (int r = 0; r < lstvMonitor_DeviceList->topLevelItemCount(); ++r)
            needed = std::max(needed, fm.horizontalAdvance(lstvMonitor_DeviceList->topLevelItem(r)->text(c)) + margins);
        // A designed width of 1 stays 1, so the hidden node column never grows.
        lstvMonitor_DeviceList->setColumnWidth(c, designed > 1 ? std::max(designed, needed) : designed);
    }
}

void TMonitoringForm::addRow(const QString& c0, const QString& c1, const QString& c2, const QString& c3,
                             const QString& c4) {
    auto* row = new QTreeWidgetItem(lstvMonitor_DeviceList, QStringList{c0, c1, c2, c3, c4});
    // Alignment follows the current platform, so setColumns must already have been called for that
    // same platform.
    const bool boards = DevicePlatform.load() != PlatformNwio;
    for (int c = 0; c < 5; ++c)
        row->setTextAlignment(c, boards && c == 4 ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter);
}

void TMonitoringForm::ShowDeviceList() {
    const int platform = DevicePlatform.load();
    // The list title changes only once the library is loaded; otherwise it keeps its last text.
    if (LibraryLoaded.load() != 0)
        lblDeviceListLabel->setText(platform == PlatformNwio ? QStringLiteral("Searched Device")
                                                             : QStringLiteral("Installed Device"));
    lstvMonitor_DeviceList->clear();
    setColumns(platform);
    const int axes = AxisCount.load();
    // PCI boards and network nodes are listed only when there are axes. The RTEX and Mechatrolink
    // single-board rows are listed even with none.
    switch (platform) {
    case PlatformPci:
        if (axes > 0) ListPciDevices();
        break;
    case PlatformNwio:
        if (axes > 0) ListNwioNodes();
        break;
    case PlatformRtex: ListRtexDevices(); break;
    case PlatformMechatrolink: ListMechDevices(); break;
    default: break;
    }
    // With axes but an empty list, nothing is selected and DeviceInfoPath keeps its previous
    // value.
    if (axes > 0) {
        if (QTreeWidgetItem* first = lstvMonitor_DeviceList->topLevelItem(0)) {
            lstvMonitor_DeviceList->setCurrentItem(first);
            first->setSelected(true);
            lstvMonitor_DeviceListSelectItem();
        }
    } else {
        static const char* const none[4] = {"None_PCI.html", "None_nWIO.html", "None_RTEX.html", "None_MECH.html"};
        // The "None" page is picked by the platform value itself, so that value doubles as the
        // index into the four names.
        if (platform >= 0 && platform < 4) DeviceInfoPath = infoFolder() + QString::fromLatin1(none[platform]);
    }
}

void TMonitoringForm::ListPciDevices() {
    lstvMonitor_DeviceList->clear();
    // The list is zeroed before the SDK fills it, so any field the call leaves alone reads as
    // zero.
    std::memset(&PciDeviceList, 0, sizeof PciDeviceList);
    CPmxLib::mmAdvGetMotDevMap(&PciDeviceList);
    // The list holds 16 boards and the work data 64 axis records, whatever
    // the SDK reports.
    PciDeviceList.Count = static_cast<uint16_t>(std::min<int>(PciDeviceList.Count, kMaxBoards));
    ByteView block = WorkDataBlock(PlatformPci);
    for (int i = 0; i < PciDeviceList.Count; ++i) {
        const PmxDeviceRecord& d = PciDeviceList.Devices[i];
        addRow(QString::number(i), PciModelName(d.DeviceId), QString::number(d.DeviceInstance),
               QString::number(d.DeviceSlot), axesText(d.BoardAxisCount, d.FirstAxis));
        // Axes past the work data's last record are skipped. With 64 records, a board at axis 60
        // with 8 axes writes only axes 60 to 63.
        for (int a = d.FirstAxis; a < d.FirstAxis + d.BoardAxisCount && a < workdata::AxisRecordCount; ++a) {
            const size_t rec = workdata::axisRecordOffset(PlatformPci, a);
            block.setI32(rec + workdata::axisrec::DeviceId, d.DeviceId);
            block.setI32(rec + workdata::axisrec::BoardNumber, i);
        }
    }
    fitColumns();
}

void TMonitoringForm::ListNwioNodes() {
    // Rows are numbered across every module of every node, not per node; the fifth column stays
    // empty.
    int row = 0;
    const int nodes = std::clamp<int>(NodeChannelMap.NodeCount, 0, kMaxNodes);
    for (int n = 0; n < nodes; ++n) {
        const NodeChannelRecord& node = NodeChannelMap.Nodes[n];
        const int modules = std::clamp<int>(node.ModuleCount, 0, ModuleEntriesPerNode);
        for (int k = 0; k < modules; ++k) {
            const ModuleEntry& m = node.Entries[k];
            addRow(QString::number(row++), QString::number(static_cast<uint32_t>(node.NodeId)),
                   QStringLiteral("[%1] %2").arg(m.ModuleIndex).arg(NwioModelName(m.ModuleType, m.ModuleIndex, m.ChannelCount)),
                   QStringLiteral("%1 : #%2 ~ #%3").arg(m.ChannelCount).arg(m.FirstChannel).arg(m.LastChannel), QString());
        }
    }
    fitColumns();
}

void TMonitoringForm::listOneBoard(int platform, const char* model) {
    lstvMonitor_DeviceList->clear();
    const int axes = AxisCount.load();
    // With no axes the fixed text avoids axesText(0, 0), which would end in "#-1".
    addRow(QStringLiteral("0"), QString::fromLatin1(model), QStringLiteral("0"), QStringLiteral("0"),
           axes > 0 ? axesText(axes, 0) : QStringLiteral("0 : #0 ~ #0"));
    ByteView block = WorkDataBlock(platform);
    // Only axis 0's record receives the board's id and number.
    const size_t rec = workdata::axisRecordOffset(platform, 0);
    block.setI32(rec + workdata::axisrec::DeviceId, 0);
    block.setI32(rec + workdata::axisrec::BoardNumber, 0);
    fitColumns();
}

void TMonitoringForm::ListRtexDevices() { listOneBoard(PlatformRtex, "QUEN-QX610"); }

void TMonitoringForm::ListMechDevices() { listOneBoard(PlatformMechatrolink, "QUEN-QX640"); }

void TMonitoringForm::lstvMonitor_DeviceListSelectItem() {
    QTreeWidgetItem* current = lstvMonitor_DeviceList->currentItem();
    const int index = current ? lstvMonitor_DeviceList->indexOfTopLevelItem(current) : -1;
    if (index < 0) return;
    switch (DevicePlatform.load()) {
    case PlatformPci:
        // Rows line up with PciDeviceList entries because ListPciDevices adds exactly one row per
        // device, in order.
        if (index < PciDeviceList.Count) {
            const char* page = pciInfoPage(PciDeviceList.Devices[index].DeviceId);
            DeviceInfoPath = *page ? infoFolder() + QString::fromLatin1(page)
                                   : QString::fromStdString(datapaths::dataFolder());
        }
        break;
    case PlatformNwio: {
        // "[2] nwAX2" names the page nwAX2.html, whatever the slot's digits.
        QString model = current->text(2);
        const int blank = model.indexOf(QStringLiteral("] "));
        if (model.startsWith(QLatin1Char('[')) && blank >= 0) model = model.mid(blank + 2);
        DeviceInfoPath = infoFolder() + model + QStringLiteral(".html");
        break;
    }
    case PlatformRtex: DeviceInfoPath = infoFolder() + QStringLiteral("QX610.html"); break;
    case PlatformMechatrolink: DeviceInfoPath = infoFolder() + QStringLiteral("QX640.html"); break;
    default: break;
    }
}

void TMonitoringForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The scroll bar sits 5 pixels in from the right edge, at the top.
    sbMonitor_OpScrollBar->move(width() - 5, 0);
}

void TMonitoringForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The bar shows only when the page is at most 608 high, and its range covers the rest of the
    // design height. A height of 500 gives a maximum of 109.
    if (height() > 608) {
        sbMonitor_OpScrollBar->setValue(0);
        sbMonitor_OpScrollBar->hide();
    } else {
        sbMonitor_OpScrollBar->resize(sbMonitor_OpScrollBar->width(), height());
        sbMonitor_OpScrollBar->show();
        sbMonitor_OpScrollBar->setMaximum(609 - height());
        sbMonitor_OpScrollBar->setValue(sbMonitor_OpScrollBar->value());
    }
}

void TMonitoringForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap work = LoadSkinPicture(QStringLiteral("BMP_WORK_BG"));
    // The background is loaded on every paint and drawn at the design size of 388 by 614; a null
    // picture leaves the page unpainted.
    if (!work.isNull()) OBVDrawImageFromHBITMAP(&work, &painter, 0, 0, 388, 614, 0, 0, 0, 0, -1, -1);
}
