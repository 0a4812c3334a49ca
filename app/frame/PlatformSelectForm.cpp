/*
 * Frameless platform chooser with five image tiles, four of them selectable. A click on a live
 * tile runs PlatformSelect. It confirms the switch, stops flagged page moves, holds the status
 * poller, offers to save, closes pages, waits for page workers and then calls BindPlatform.
 * BindPlatform recreates the device library for the new platform, reads its axis count and work
 * data file, and ends in InitPlatformAxes. InitPlatformAxes reopens the platform's saved pages and
 * re-initialises each page's axes. The form passes state through globals (DevicePlatform,
 * ChosenPlatform, AxisCount, AxesPresent, LibraryLoaded, CloseIsCancel), and closeEvent reads
 * CloseIsCancel to tell a finished switch from a cancel.
 */
#include "PlatformSelectForm.h"

#include "AppForms.h"
#include "AxisStatusSnapshot.h"
#include "DataPaths.h"
#include "GuiWaits.h"
#include "MainForm.h"
#include "MsgBox.h"
#include "NodeTables.h"
#include "ORBVIEW.h"
#include "PageMoveStops.h"
#include "PlatformBaseForm.h"
#include "PlatformLibraryCalls.h"
#include "PlatformSkin.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "WorkDataFiles.h"
#include "WorkDataImage.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <vector>

// --- tiles -----------------------------------------------------------------

ChooserImage::ChooserImage(QWidget* parent, const char* name, int tag, QPixmap strip, QSize size)
    : QWidget(parent), tag_(tag), strip_(std::move(strip)) {
    setObjectName(QString::fromLatin1(name));
    resize(size);
    setAttribute(Qt::WA_Hover);
}

// The frame picks a horizontal slice of the strip. The callers use 0 for rest, 1 for pressed and 2
// for hover or the bound platform.
void ChooserImage::setFrame(int frame) {
    frame_ = frame;
    update();
}

void ChooserImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The source x is frame times width: a 113-wide tile at frame 2 draws from x 226.
    OBVDrawImageFromHBITMAP(&strip_, &p, 0, 0, width(), height(), frame_ * width(), 0, 0, 0, -1, -1);
}

void ChooserImage::enterEvent(QEnterEvent*) {
    // With no live callback, or one that returns false, the mouse leaves the frame unchanged.
    if (live && live())
        setFrame(2);
}

void ChooserImage::leaveEvent(QEvent*) {
    if (live && live())
        setFrame(0);
}

void ChooserImage::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && live && live())
        setFrame(1);
}

void ChooserImage::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !live || !live())
        return;
    setFrame(0);
    // Fires only when the button is released inside the tile, so pressing and then dragging off it
    // cancels the click.
    if (rect().contains(e->position().toPoint()) && clicked)
        clicked();
}

// --- the chooser -----------------------------------------------------------

namespace {

struct TileSpec {
    int left, top;
};
// Top-left corners of tiles 0 to 4 inside the body panel, in tile order.
constexpr TileSpec Tiles[5] = {{220, 22}, {337, 107}, {301, 242}, {155, 242}, {100, 108}};

// Turns a 10-pixel rounded rectangle into a polygon region; it is used as the window mask so the
// frameless window has round corners.
QRegion rounded(int w, int h) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), 10, 10);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

// Maps a platform to the selector's SDK kind: PCI 0 gives 1 and NWIO 1 gives 0, while 2 and 3 keep
// their numbers. Any other platform gives -1.
int SdkKindOf(int platform) {
    switch (platform) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 2;
    case 3: return 3;
    default: return -1;
    }
}

TPlatformSelectForm::TPlatformSelectForm(QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("PlatformSelectForm"));
    setWindowTitle(QStringLiteral("Platform Select"));
    setFixedSize(550, 425);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    pnlPlatfSelWndCaption = new QWidget(this);
    pnlPlatfSelWndCaption->setObjectName(QStringLiteral("pnlPlatfSelWndCaption"));
    pnlPlatfSelWndCaption->setGeometry(0, 0, 550, 28);
    imgPlatfSelWndCaption = new QLabel(pnlPlatfSelWndCaption);
    imgPlatfSelWndCaption->setObjectName(QStringLiteral("imgPlatfSelWndCaption"));
    imgPlatfSelWndCaption->setGeometry(0, 0, 550, 28);
    pnlPlatfSelWndBody = new QWidget(this);
    pnlPlatfSelWndBody->setObjectName(QStringLiteral("pnlPlatfSelWndBody"));
    pnlPlatfSelWndBody->setGeometry(0, 28, 550, 397);
    imgPlatfSelWndBody = new QLabel(pnlPlatfSelWndBody);
    imgPlatfSelWndBody->setObjectName(QStringLiteral("imgPlatfSelWndBody"));
    imgPlatfSelWndBody->setGeometry(0, 0, 550, 397);
    // The background labels cover both panels, so filtering them lets the window be dragged from
    // anywhere that is not a tile.
    for (QLabel* bg : {imgPlatfSelWndCaption, imgPlatfSelWndBody})
        bg->installEventFilter(this);

    imgSysBtn0 = new ChooserImage(pnlPlatfSelWndCaption, "imgSysBtn0", 0, ChooserCloseButtonStrip(), {16, 16});
    imgSysBtn0->move(515, 7);
    // The close button is always live. close() leads to closeEvent, which sees CloseIsCancel and
    // treats this as a cancel unless a switch has just finished.
    imgSysBtn0->live = [] { return true; };
    imgSysBtn0->clicked = [this] { close(); };

    for (int t = 0; t < 5; ++t) {
        const QByteArray name = "imgPlatfDev" + QByteArray::number(t);
        auto* tile = new ChooserImage(pnlPlatfSelWndBody, name.constData(), t, PlatformTileStrip(t), {113, 113});
        tile->move(Tiles[t].left, Tiles[t].top);
        // Starting cursors only: ShowChooser sets tiles 0 to 3 again from the bound platform each
        // time the chooser is shown.
        tile->setCursor(t <= 1 ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        // A tile above 3 or of the bound platform ignores the mouse.
        tile->live = [t] { return t <= 3 && t != DevicePlatform.load(); };
        tile->clicked = [this, t] { PlatformSelect(t); };
        imgPlatfDev[t] = tile;
    }
    setMask(rounded(width(), height()));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Cuts one picture into the caption and body parts by each panel's own position. The caption takes
// the strip at y 0 and height 28, and the body the 397 rows from y 28.
void TPlatformSelectForm::FormPaint() {
    const QPixmap picture = PlatformChooserPicture();
    for (QLabel* img : {imgPlatfSelWndCaption, imgPlatfSelWndBody}) {
        QWidget* panel = img->parentWidget();
        QPixmap part(panel->size());
        part.fill(Qt::white);
        QPainter p(&part);
        OBVDrawImageFromHBITMAP(&picture, &p, 0, 0, panel->width(), panel->height(), panel->x(), panel->y(), 0,
                                0, -1, -1);
        p.end();
        img->setPixmap(part);
    }
}

void TPlatformSelectForm::ShowChooser() {
    const int bound = DevicePlatform.load();
    // Tile 4 is never touched here. The bound tile keeps its frame until it is set to 2 below,
    // after FormPaint.
    for (int t = 0; t <= 3; ++t) {
        if (t != bound)
            imgPlatfDev[t]->setFrame(0);
        imgPlatfDev[t]->setCursor(t == bound ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    }
    show();
    raise();
    activateWindow();
    FormPaint();
    if (bound >= 0 && bound <= 3)
        imgPlatfDev[bound]->setFrame(2);
}

bool TPlatformSelectForm::eventFilter(QObject* watched, QEvent* e) {
    // Dragged by its body and caption.
    if (watched == imgPlatfSelWndCaption || watched == imgPlatfSelWndBody) {
        // When the drag helper takes the event, it is consumed and does not reach the label.
        if (drag_.handle(this, e))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TPlatformSelectForm::PlatformSelect(int tile) {
    // Ignores tiles outside 0 to 3, the platform already bound, and a missing main window.
    if (tile < 0 || tile > 3 || tile == DevicePlatform.load() || !MainForm)
        return;
    // If DeferWhileGuiWait takes the call, it gets a lambda that repeats this selection, and
    // nothing more happens now.
    if (DeferWhileGuiWait([this, tile] { PlatformSelect(tile); }))
        return;
    TMainForm& main = *MainForm;
    ChosenPlatform = tile;
    // One row per platform, indexed by tile; the three columns are the language variants handed to
    // LangText.
    static const char* const change[4][3] = {
        {"PCI Platform 으로 변경하시겠습니까??", "Do you want to change as PCI Platform?",
         "PCI Platform に 變更しますか??"},
        {"NWIO Platform 으로 변경하시겠습니까??", "Change to NWIO Platform?", "NWIO Platform に 變更しますか??"},
        {"RTEX Platform 으로 변경하시겠습니까??", "Change to RTEX Platform?", "RTEX Platform に 變更しますか??"},
        {"Mechatrolink Platform 으로 변경하시겠습니까??", "Change to Mechatrolink Platform?",
         "Mechatrolink Platform に 變更しますか??"},
    };
    // The first prompt goes on only on OK; the moving-axes prompt below stops only on Cancel.
    if (main.Ask(main.LangText(change[tile][0], change[tile][1], change[tile][2]), 1) != TfrmMsg::kResultOk)
        return;
    // Records the open pages of the platform being left before mnCloseAllOtherPagesClick closes
    // them below.
    main.StoreOpenPages();
    const QString moving = MovingAxesText();
    if (!moving.isEmpty() &&
        main.Ask(moving + main.LangText(" 이 구동중입니다. 플랫폼 변경 시 구동중인 축이 정지합니다.",
                                        " is running. It will stop if the platform changes. Are you sure?",
                                        " が 驅動中です. プラットホ-ム 變更 時 驅動中の 軸が 停止します."),
                 1) == TfrmMsg::kResultCancel)
        return;

    // The library object the pages' workers call through is about to be
    // replaced: every flagged page stops, helical and spline included.
    StopFlaggedPageMoves(main, PageStopColumns::HomeToCircularAndFree);
    // From here the poller is kept off the library while the library is rebuilt. The only release
    // visible here is in ResetNodeFlags, which InitPlatformAxes reaches.
    PlatformCalls().HoldStatusPoller();
    ClearAxisReadyState();
    ClearAxisStatusWords();
    // The save offer, and hiding the chooser, happen only when a library is loaded.
    if (LibraryLoaded) {
        if (main.Ask(main.LangText("플랫폼을 변경합니다.\n현재 플랫폼 작업 환경을 저장하시겠습니까?",
                                   "Changing platform.\n Save worked config data in this platform?",
                                   "プラットホ-ムを 變更します.\n現在 プラットホ-ム 作業環境を 保存しますか?"),
                     1) == TfrmMsg::kResultOk)
            main.Files.smnu_SaveWorksClick(nullptr);
        hide();
    }
    main.pnlMotStatus->hide();
    main.pnlChgPlatfBg->show();
    main.pnlChgPlatfBg->raise();
    main.mnCloseAllOtherPagesClick();
    // The configuration editor's pages show the platform left: they close
    // with its sheet, and its next set-up makes them for the new one.
    if (WorkPage* config = main.Page(PageSettings))
        config->OnClose();
    main.setEnabled(true);
    main.activateWindow();
    // Waits for every page worker before BindPlatform, so no worker is still calling through the
    // library object that is about to be replaced.
    WaitPagesIdle(main);
    BindPlatform();
    // CloseIsCancel is cleared before close(), so closeEvent takes its finished-switch branch.
    CloseIsCancel = 0;
    close();
    PlatformChanged = 1;
}

// Uses ChosenPlatform, not the tile, so this function can be called without the chooser. AxisCount
// and AxesPresent are reset to 0 first, so anything reading them during the rebuild sees no axes
// until a case below sets them.
void TPlatformSelectForm::BindPlatform() {
    if (!MainForm)
        return;
    TMainForm& main = *MainForm;
    PlatformLibraryCalls& calls = PlatformCalls();
    const int platform = ChosenPlatform;
    DevicePlatform.store(platform);
    AxesPresent.store(0);
    AxisCount.store(0);
    main.Files.WorkDataFilePath = datapaths::workDataFilePath(platform);
    // Only tool windows that are both visible and enabled get closed.
    for (QWidget* w : {SpeedGraphForm, DebugCenterForm, InterruptMonitorForm})
        if (w && w->isVisible() && w->isEnabled())
            w->close();
    // LibraryLoaded comes from recreating the library with the platform's SDK kind, for example
    // PCI uses kind 1.
    LibraryLoaded.store(calls.RecreateDeviceLib(SdkKindOf(platform)) != 0);

    auto none = [](const char* text) {
        if (!AxesStatusPannelForm)
            return;
        AxesStatusPannelForm->lblPlatformInfo()->hide();
        AxesStatusPannelForm->lblPlatform()->setText(QString::fromLatin1(text));
    };
    // The simulation, update-interval and comm-reset menus are shown only for RTEX and
    // MECHATROLINK-III.
    auto deviceMenus = [&main](bool visible) {
        for (const char* name : {"mn_SimulMode", "mn_UpdateInterval", "mn_CommReset"})
            main.menuItem(name)->setVisible(visible);
    };
    int count = 0;
    switch (platform) {
    case 0:
        if (LibraryLoaded) {
            calls.mmAdvGetNumAvailAxes(&count);
            AxisCount.store(LimitAxisCount(count));
            AxesPresent.store(AxisCount.load() > 0);
            main.Files.ReadWorkDataFile(0);
            InitPlatformAxes();
            deviceMenus(false);
        } else {
            none("Platform > PCI Motion : None");
        }
        break;
    case 1:
        // NWIO loads and searches only when a node search was requested; a requested search with
        // no library ends the case without reading work data.
        if (main.NodeSearchRequested) {
            if (!LibraryLoaded)
                break;
            NwioLoadResult = calls.eGnLoad();
            hide();
            // A daemon that is not ready marks the library unloaded and skips the search, but the
            // work data file is still read below.
            if (NwioLoadResult == NwioDaemonNotReady) {
                LibraryLoaded.store(0);
            } else {
                // Starts at -1, so a call that writes nothing counts as already searched and goes
                // to the re-search.
                int searched = -1;
                calls.eGnIsSearchedDevice(&searched);
                int nodes = 0;
                NwioLoadResult = searched != 0
                                     ? calls.eGnReSearchDevice(NodeSearchCount, NodeSearchTimeout, 0, &nodes)
                                     : calls.eGnSearchDevice(NodeSearchCount, NodeSearchTimeout, 0, &nodes);
                // The node count is stored in block 1 even when the search failed.
                WorkDataBlock(1).setI32(workdata::NodeCountOffset, nodes);
                // A positive result marks the library unloaded, yet the axis count is still read.
                if (NwioLoadResult > 0)
                    LibraryLoaded.store(0);
                calls.eGnTotalMotionChannel(&count);
                AxisCount.store(LimitAxisCount(count));
                AxesPresent.store(AxisCount.load() > 0);
            }
            main.Files.ReadWorkDataFile(1);
            InitPlatformAxes();
            deviceMenus(false);
        } else {
            // Nothing is searched before the user asks for a node search.
            none("Platform > NWIO Motion : None");
            InitPlatformAxes();
            deviceMenus(false);
        }
        break;
    case 2:
        if (LibraryLoaded) {
            calls.xGnLoadDevice(0, &count);
            AxisCount.store(32);  // whatever the board reports
            AxesPresent.store(1);
            main.Files.ReadWorkDataFile(2);
            deviceMenus(true);
            InitPlatformAxes();
        } else {
            none("Platform > RTEX : None");
        }
        break;
    case 3:
        if (LibraryLoaded) {
            calls.cGnLoadDevice(0, &count);
            AxisCount.store(LimitAxisCount(count));
            AxesPresent.store(AxisCount.load() > 0);
            main.Files.ReadWorkDataFile(3);
            deviceMenus(true);
            InitPlatformAxes();
        } else {
            none("Platform > Mechatrolink : None");
        }
        break;
    default:
        break;
    }
    // Without a library or without axes, tmrInit is started.
    main.pnlChgPlatfBg->hide();
    main.AxesPresentMirror = AxesPresent.load();
    main.ResetToolbarImages();
    if (!LibraryLoaded || !AxesPresent)
        main.tmrInit->start();
}

// Copies the SDK's node table into work data block 1 and the axis-to-node map into AxisNodeMap.
// Each record's first int32 is stored as the node id of its node table record, and the channel
// numbering is then rebuilt.
void TPlatformSelectForm::nodeTableFromSdk() {
    std::vector<uint8_t> table(NodeInfoTableBytes, 0);
    PlatformCalls().emAdvGetAllNodeInformation(table.data());
    int32_t count = 0;
    std::memcpy(&count, table.data(), sizeof count);
    // A count outside 0 to 253 gives an empty table: 300 becomes 0.
    if (count < 0 || count > 253)
        count = 0;
    ByteView block = WorkDataBlock(1);
    block.setI32(workdata::NodeCountOffset, count);
    for (int k = 0; k < count; ++k) {
        const uint8_t* record = table.data() + 4 + NodeInfoRecordBytes * size_t(k);
        ByteView dst = NodeInfoRecord(block, k);
        // Copies as many bytes as the destination record holds; a record of size 0 is skipped, but
        // its node id is still set.
        if (dst.size())
            std::memcpy(dst.data(), record, dst.size());
        int32_t nodeId = 0;
        std::memcpy(&nodeId, record, sizeof nodeId);
        NodeTableRecord(block, k).setI32(nodetable::NodeId, nodeId);
    }
    for (int n = 0; n < AxisCount.load() && n < AxisTableSize; ++n) {
        int address = 0, node = 0, channel = 0, module = 0, inModule = 0;
        PlatformCalls().eGnLocalAxis_Get(n, &address, &node, &channel, &module, &inModule);
        AxisNodeMap[n] = {node, channel, module};
    }
    if (MainForm)
        MainForm->NumberNodeChannels();
}

// Precondition: MainForm is non-null, which is checked only by the caller, InitPlatformAxes. The
// position-compare and external-switch pages are re-initialised only on PCI, and the helical page
// only with axes.
void TPlatformSelectForm::reinitPages(bool withAxes) {
    TMainForm& main = *MainForm;
    const int platform = DevicePlatform.load();
    for (int i = FirstWorkPage; i <= LastWorkPage; ++i) {
        WorkPage* page = main.Page(i);
        if (!page)
            continue;
        if ((i == PagePositionCompare || i == PageExternalSwitch) && platform != 0)
            continue;  // PCI only
        if (i == PageHelical && !withAxes)
            continue;
        page->InitPlatformAxes(AxisCount.load(), withAxes);
    }
}

void TPlatformSelectForm::InitPlatformAxes() {
    if (!MainForm)
        return;
    TMainForm& main = *MainForm;
    const int platform = DevicePlatform.load();
    if (platform == 1 && main.NodeSearchRequested)
        nodeTableFromSdk();
    // The pages this platform had open, read before the docking re-captions
    // the window: the re-caption reopens the sheet still active from before
    // the bind, which would be recorded as this platform's active page.
    ByteView block = WorkDataBlock(platform);
    // Bit k of the mask is page k: 0x60 means pages 5 and 6. The active page is read only when the
    // mask is nonzero and otherwise defaults to Device Info.
    const int mask = block.i32(workdata::openPagesMaskOffset(block.size()));
    int active = mask != 0 ? block.i32(workdata::activePageOffset(block.size())) : PageDeviceInfo;

    main.DockStatusPanels();
    if (WorkMenuForm)
        WorkMenuForm->EnableWorkMenuItems();
    if (AxesStatusPannelForm)
        AxesStatusPannelForm->InitPlatform();
    if (MonitoringForm)
        MonitoringForm->ShowDeviceList();
    if (main.DockedMotionStatusForm)
        main.DockedMotionStatusForm->InitPlatform();
    ResetNodeFlags();

    if (AxisCount.load() > 0) {
        // PlatformReady is held at 0 while the pages reopen and re-initialise.
        PlatformReady = 0;
        main.EnableMenusForPlatform(1);
        // On NWIO pages 13 and 14 are not reopened, even when their bits are set.
        const int last = platform == 1 ? 12 : LastWorkPage;
        for (int k = FirstWorkPage; k <= last; ++k)
            if (mask & (1 << k))
                main.OpenWorkPage(k);
        // A saved page whose sheet is not open falls back to the next open one below it.
        if (active < 0 || active >= PageSheetCount)
            active = PageDeviceInfo;
        // For example, if saved page 9 and page 8 are hidden and page 7 is shown, page 7 becomes
        // active. The loop never goes below 0.
        while (active > 0 && !main.sheetVisible(active))
            --active;
        // Signals are blocked so this change of tab emits no currentChanged.
        main.pgcMainContainer->blockSignals(true);
        main.pgcMainContainer->setCurrentIndex(active);
        main.pgcMainContainer->blockSignals(false);
        // Motion status is disabled for the startup, work menu and settings sheets, left as it is
        // for spline, and enabled for the rest.
        if (active == PageStartup || active == PageWorkMenu || active == PageSettings)
            main.MotStatus_Disable(active);
        else if (active != PageSpline)
            main.MotStatus_Enable();
        main.ShowActiveMark(active);
        reinitPages(true);
        PlatformReady = 1;
    } else if (main.NodeSearchRequested && !AxesPresent) {
        main.EnableMenusForPlatform(0);
        PlatformReady = 0;
        reinitPages(false);
        PlatformReady = 1;
    }
    // On PCI the actual-speed check is switched on with ratio 50 after each bind.
    if (platform == 0)
        PlatformCalls().mmCfgSetActSpdCheck(1, 50);
    if (main.DockedMotionStatusForm) {
        // Moves the docked status widget into pnlMotStatus and fits it to the panel before
        // switching it to monitor 2.
        QWidget* w = main.DockedMotionStatusForm->widget();
        w->setParent(main.pnlMotStatus);
        w->setGeometry(main.pnlMotStatus->rect());
        main.DockedMotionStatusForm->SwitchMonitor(2);
    }
    main.BuildManagerMenu();
}

// The close is always accepted. With CloseIsCancel at 0 and a chosen platform it counts as a
// finished switch. Otherwise it is a cancel: CloseIsCancel becomes 1, ChosenPlatform goes back to
// 0, and the previous toolbar mark is shown again.
void TPlatformSelectForm::closeEvent(QCloseEvent* e) {
    e->accept();
    if (!MainForm)
        return;
    TMainForm& main = *MainForm;
    if (CloseIsCancel == 0 && ChosenPlatform >= 0) {
        main.setEnabled(true);
        main.activateWindow();
        main.imgActive[0]->hide();
        return;
    }
    CloseIsCancel = 1;
    ChosenPlatform = 0;
    main.setEnabled(true);
    main.activateWindow();
    if (QLabel* mark = main.activeMark(main.PreviousToolMark))
        mark->show();
    main.imgActive[0]->hide();
}

// With no hidden base page, the poller is released directly, but only when there are axes; with
// none it stays held.
void ResetNodeFlags() {
    if (PlatformBaseForm)
        PlatformBaseForm->ResetNodeFlags();
    else if (AxisCount.load() > 0)
        PlatformCalls().ReleaseStatusPoller();
}
