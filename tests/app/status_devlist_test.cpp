// The device list page: rows per platform, the boards' axis records, the
// information path of the selection, and lists out of range.
#include "DataPaths.h"
#include "MonitoringForm.h"
#include "NodeTables.h"
#include "StatusFixture.h"

#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

using namespace statustest;

namespace {

// NodeChannelMap is a global table that the networked test fills. Zeroing it before and after
// keeps its entries from reaching other tests.
class DeviceListTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        std::memset(&NodeChannelMap, 0, sizeof NodeChannelMap);
        form = std::make_unique<TMonitoringForm>(nullptr);
    }
    void TearDown() override {
        form.reset();
        std::memset(&NodeChannelMap, 0, sizeof NodeChannelMap);
        StatusTest::TearDown();
    }
    // Returns the five column texts of top-level row r, or an empty vector when there is no such
    // row.
    std::vector<std::string> row(int r) const {
        std::vector<std::string> out;
        if (QTreeWidgetItem* it = form->lstvMonitor_DeviceList->topLevelItem(r))
            for (int c = 0; c < 5; ++c) out.push_back(it->text(c).toStdString());
        return out;
    }
    std::vector<std::string> captions() const {
        std::vector<std::string> out;
        for (int c = 0; c < 5; ++c) out.push_back(form->lstvMonitor_DeviceList->headerItem()->text(c).toStdString());
        return out;
    }
    int rows() const { return form->lstvMonitor_DeviceList->topLevelItemCount(); }
    // Pixels of a cell as the list paints it that stand 3:1 or more against
    // the cell's most common colour: the text the user can read there.
    int legiblePixels(int r, int column) const {
        QTreeWidget* list = form->lstvMonitor_DeviceList;
        // The 2-pixel inset keeps the cell's edges out of the count, so mainly the fill and the
        // text are measured.
        const QRect cell = list->visualRect(list->model()->index(r, column)).adjusted(2, 2, -2, -2);
        const QImage img = list->viewport()->grab(cell).toImage();
        QHash<QRgb, int> counts;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ++counts[img.pixel(x, y)];
        // The most frequent colour is taken as the background. Ties keep whichever colour the hash
        // yields first.
        QRgb background = 0;
        int most = -1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                background = it.key();
            }
        // Relative luminance with sRGB linearisation. Pure white gives 1.0 and pure black 0.0.
        auto luminance = [](QRgb c) {
            auto lin = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
        };
        const double lb = luminance(background);
        int legible = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            const double l = luminance(it.key());
            // Contrast ratio (lighter + 0.05) / (darker + 0.05). Black on white gives 1.05 / 0.05
            // = 21, and the background against itself gives 1, so it is never counted.
            if ((std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05) >= 3.0) legible += it.value();
        }
        return legible;
    }
    int selectedRow() const {
        const auto sel = form->lstvMonitor_DeviceList->selectedItems();
        return sel.isEmpty() ? -1 : form->lstvMonitor_DeviceList->indexOfTopLevelItem(sel.first());
    }
    std::string info(const char* page) const {
        return datapaths::dataFolder() + "/Device Info/" + page;
    }
    // Reads the two 32-bit values at an axis's record in the platform's work data block. The PCI
    // test expects the device id and then the board index.
    static std::pair<int, int> axisRecord(int platform, int axis) {
        const size_t rec = workdata::axisRecordOffset(platform, axis);
        return {WorkDataBlock(platform).i32(rec), WorkDataBlock(platform).i32(rec + 4)};
    }
    std::unique_ptr<TMonitoringForm> form;
};

TEST_F(DeviceListTest, RegisteredOverItsPlaceholder) {
    std::unique_ptr<DeviceListWindow> made = MakeDeviceList(nullptr);
    EXPECT_NE(dynamic_cast<TMonitoringForm*>(made.get()), nullptr);
}

// Two boards with 4 and 8 axes number their axes consecutively, so the second board covers #4 ~
// #11. Each of the 12 axis records gets its board's id and index. The first row is selected, and
// the info path follows the selected model, changing from QX210.html to QX240.html when the
// selection moves.
TEST_F(DeviceListTest, PciBoardsWithTheirAxisRecords) {
    const int ids[] = {0xB210, 0xB240};
    const int axes[] = {4, 8};
    pmxsimSetBoards(ids, axes, 2);
    bindPci(12);
    form->lblDeviceListLabel->setText(QStringLiteral("x"));
    form->ShowDeviceList();
    EXPECT_EQ(form->lblDeviceListLabel->text().toStdString(), "Installed Device");
    EXPECT_EQ(captions(), (std::vector<std::string>{"No.", "Model", "Instance", "Slot", "Number of Axes"}));
    EXPECT_EQ(form->lstvMonitor_DeviceList->columnWidth(4), 110);
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(row(0), (std::vector<std::string>{"0", "QUEN-QX210", "0", "0", "4 : #0 ~ #3"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"1", "QUEN-QX240", "0", "1", "8 : #4 ~ #11"}));
    EXPECT_EQ(form->lstvMonitor_DeviceList->topLevelItem(0)->textAlignment(4) & Qt::AlignHorizontal_Mask,
              int(Qt::AlignLeft));
    for (int a = 0; a < 12; ++a)
        EXPECT_EQ(axisRecord(0, a), std::make_pair(a < 4 ? 0xB210 : 0xB240, a < 4 ? 0 : 1)) << a;
    EXPECT_EQ(WorkDataBlock(0).i32(99832), 0xB240);
    EXPECT_EQ(WorkDataBlock(0).i32(99836), 1);
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(form->DeviceInfoPath.toStdString(), info("QX210.html"));
    form->lstvMonitor_DeviceList->setCurrentItem(form->lstvMonitor_DeviceList->topLevelItem(1));
    EXPECT_EQ(form->DeviceInfoPath.toStdString(), info("QX240.html"));

    // A board outside the model table.
    const int odd[] = {0xB999};
    const int two[] = {2};
    pmxsimSetBoards(odd, two, 1);
    bindPci(2);
    form->ShowDeviceList();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0), (std::vector<std::string>{"0", "Unknown", "0", "0", "2 : #0 ~ #1"}));
    EXPECT_EQ(axisRecord(0, 1), std::make_pair(0xB999, 0));
    EXPECT_EQ(form->DeviceInfoPath.toStdString(), datapaths::dataFolder());

    // No axes: no rows, nothing selected, the placeholder page's path.
    bindPci(0);
    form->ShowDeviceList();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(form->DeviceInfoPath.toStdString(), info("None_PCI.html"));
}

// The raw list claims 40 devices, but only 16 rows appear. The last board starts at axis 60 with
// 200 axes, so its text reads #60 ~ #259 (60 + 200 - 1). Records stop at axis 63, which gets board
// 15. The values 77 and 78 placed at axis 64's offset must survive.
TEST_F(DeviceListTest, PciListsOutOfRangeWriteNoRecordOutsideTheTable) {
    bindPci(8);
    PmxDeviceList raw{};
    raw.Count = 40;  // more than the list holds
    for (int i = 0; i < 16; ++i) {
        raw.Devices[i].DeviceId = 0xB220;
        raw.Devices[i].BoardAxisCount = 4;
        raw.Devices[i].FirstAxis = static_cast<uint16_t>(4 * i);
    }
    raw.Devices[15].FirstAxis = 60;
    raw.Devices[15].BoardAxisCount = 200;  // runs past axis 63
    pmxsimSetRawDeviceList(&raw);
    const size_t after = workdata::axisRecordOffset(0, 64);
    WorkDataBlock(0).setI32(after, 77);
    WorkDataBlock(0).setI32(after + 4, 78);
    form->ShowDeviceList();
    EXPECT_EQ(rows(), 16);
    EXPECT_EQ(row(15)[4], "200 : #60 ~ #259");
    EXPECT_EQ(axisRecord(0, 63), std::make_pair(0xB220, 15));
    EXPECT_EQ(WorkDataBlock(0).i32(after), 77);
    EXPECT_EQ(WorkDataBlock(0).i32(after + 4), 78);
    pmxsimSetRawDeviceList(nullptr);
}

// Each entry gives a slot, a model code, a channel count and the first and last channels, shown as
// "[slot] model" and "count : #first ~ #last". Node 7's count of 99 is capped at
// ModuleEntriesPerNode, so 3 + ModuleEntriesPerNode rows appear. Model code 9 shows the form's
// "Unkonown". Column 4 is squeezed to width 1.
TEST_F(DeviceListTest, NetworkedModulesOfEveryNode) {
    DevicePlatform.store(PlatformNwio);
    AxisCount.store(6);
    NodeChannelMap.NodeCount = 2;
    NodeChannelMap.Nodes[0].NodeId = 3;
    NodeChannelMap.Nodes[0].ModuleCount = 3;
    NodeChannelMap.Nodes[0].Entries[0] = {0, 5, 16, 0, 15};
    NodeChannelMap.Nodes[0].Entries[1] = {1, 0, 32, 16, 47};
    NodeChannelMap.Nodes[0].Entries[2] = {2, 2, 2, 0, 1};
    NodeChannelMap.Nodes[1].NodeId = 7;
    NodeChannelMap.Nodes[1].ModuleCount = 99;  // beyond the entries of a node
    NodeChannelMap.Nodes[1].Entries[0] = {10, 2, 4, 2, 5};
    NodeChannelMap.Nodes[1].Entries[1] = {11, 9, 1, 0, 0};
    form->ShowDeviceList();
    EXPECT_EQ(form->lblDeviceListLabel->text().toStdString(), "Searched Device");
    EXPECT_EQ(captions(), (std::vector<std::string>{"No.", "NodeID", "Model", "Number of Channel", ""}));
    EXPECT_EQ(form->lstvMonitor_DeviceList->columnWidth(4), 1);
    ASSERT_EQ(rows(), 3 + ModuleEntriesPerNode);
    EXPECT_EQ(row(0), (std::vector<std::string>{"0", "3", "[0] nwHUB-T", "16 : #0 ~ #15", ""}));
    EXPECT_EQ(row(1)[2], "[1] nwIN32");
    EXPECT_EQ(row(2)[2], "[2] nwAX2");
    EXPECT_EQ(row(3), (std::vector<std::string>{"3", "7", "[10] nwAX4", "4 : #2 ~ #5", ""}));
    EXPECT_EQ(row(4)[2], "[11] Unkonown");
    EXPECT_EQ(form->DeviceInfoPath.toStdString(), info("nwHUB-T.html"));
    // The bracketed slot and its blank go, whatever the slot's digits.
    form->lstvMonitor_DeviceList->setCurrentItem(form->lstvMonitor_DeviceList->topLevelItem(3));
    EXPECT_EQ(form->DeviceInfoPath.toStdString(), info("nwAX4.html"));

    // The zeroed nodes past the two filled ones add no rows, so the count stays 3 +
    // ModuleEntriesPerNode. With no axes the list empties and the None_nWIO page is chosen.
    NodeChannelMap.NodeCount = 100000;  // a count beyond the table reads within it
    form->ShowDeviceList();
    EXPECT_EQ(rows(), 3 + ModuleEntriesPerNode);
    AxisCount.store(0);
    form->ShowDeviceList();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(form->DeviceInfoPath.toStdString(), info("None_nWIO.html"));
}

// RTEX and Mechatrolink always show one board row with a fixed model. With 0 axes the row reads "0
// : #0 ~ #0", is not selected, and the None_* page is chosen. Axis 0's record, set to 9/9
// beforehand, must read 0/0 after each rebuild.
TEST_F(DeviceListTest, RtexAndMechShowTheirOneBoard) {
    struct Case {
        int platform, axes;
        std::vector<std::string> row;
        const char* page;
    } cases[] = {
        {PlatformRtex, 32, {"0", "QUEN-QX610", "0", "0", "32 : #0 ~ #31"}, "QX610.html"},
        {PlatformRtex, 0, {"0", "QUEN-QX610", "0", "0", "0 : #0 ~ #0"}, "None_RTEX.html"},
        {PlatformMechatrolink, 16, {"0", "QUEN-QX640", "0", "0", "16 : #0 ~ #15"}, "QX640.html"},
        {PlatformMechatrolink, 0, {"0", "QUEN-QX640", "0", "0", "0 : #0 ~ #0"}, "None_MECH.html"},
    };
    for (const Case& c : cases) {
        DevicePlatform.store(c.platform);
        AxisCount.store(c.axes);
        const size_t rec = workdata::axisRecordOffset(c.platform, 0);
        WorkDataBlock(c.platform).setI32(rec, 9);
        WorkDataBlock(c.platform).setI32(rec + 4, 9);
        form->ShowDeviceList();
        ASSERT_EQ(rows(), 1);
        EXPECT_EQ(row(0), c.row);
        EXPECT_EQ(selectedRow(), c.axes > 0 ? 0 : -1);
        EXPECT_EQ(axisRecord(c.platform, 0), std::make_pair(0, 0));
        EXPECT_EQ(form->DeviceInfoPath.toStdString(), info(c.page));
    }
    // Without a loaded library the title stays as it was.
    LibraryLoaded.store(0);
    form->lblDeviceListLabel->setText(QStringLiteral("earlier"));
    form->ShowDeviceList();
    EXPECT_EQ(form->lblDeviceListLabel->text().toStdString(), "earlier");
}

// The board's row is selected after every rebuild; its cells show their
// text whole, as the unselected rows do, focused or not.
TEST_F(DeviceListTest, TheShownRowsReadOnEveryPlatform) {
    const int ids[] = {0xB210, 0xB240};
    const int axes[] = {4, 8};
    pmxsimSetBoards(ids, axes, 2);
    form->show();
    for (int platform : {PlatformPci, PlatformRtex, PlatformMechatrolink}) {
        if (platform == PlatformPci)
            bindPci(12);
        DevicePlatform.store(platform);
        AxisCount.store(12);
        form->ShowDeviceList();
        QCoreApplication::processEvents();
        ASSERT_EQ(selectedRow(), 0);
        // Each cell's text plus 8 pixels of padding must fit its column. Each cell must also hold
        // more than 2 pixels at 3:1 contrast, including the selected row.
        const QFontMetrics fm(form->lstvMonitor_DeviceList->font());
        for (int r = 0; r < rows(); ++r)
            for (int c = 0; c < 5; ++c) {
                // Whole, not shortened to fit a designed width.
                EXPECT_LE(fm.horizontalAdvance(form->lstvMonitor_DeviceList->topLevelItem(r)->text(c)) + 8,
                          form->lstvMonitor_DeviceList->columnWidth(c));
                EXPECT_GT(legiblePixels(r, c), 2) << platform << " row " << r << " column " << c << " "
                                                   << form->lstvMonitor_DeviceList->topLevelItem(r)->text(c).toStdString();
            }
    }
}

// At a height of 400 the operation scroll bar is shown with a maximum of 209. At 614 it is hidden,
// and the sub-title image label still exists.
TEST_F(DeviceListTest, ScrollBarOnlyWhileTheFormIsShort) {
    form->show();
    form->resize(397, 400);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->sbMonitor_OpScrollBar->isHidden());
    EXPECT_EQ(form->sbMonitor_OpScrollBar->maximum(), 209);
    form->resize(397, 614);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->sbMonitor_OpScrollBar->isHidden());
    EXPECT_NE(form->findChild<QLabel*>(QStringLiteral("imgSubTitle_M1")), nullptr);
}

} // namespace
