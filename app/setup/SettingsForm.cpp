/*
 * Builds and runs the motion set-up work page: a left menu (one tree for board platforms, or a
 * node tree plus a shorter menu for the networked platform), a docked area for the setting pages,
 * and buttons that reset, import or export the config image. Each show reads DevicePlatform, and
 * that value decides which menu is visible and which pages are created. A change of platform tears
 * every page down through FormClose before new ones are built. A menu selection hides all pages
 * and shows the one for that category and item, filling the axis list first for per-axis pages.
 * Picking an axis reloads the visible per-axis pages from the work-data image. Pages are built by
 * factories that RegisterSettingsPage fills, and initialising_ stops selection changes made by the
 * code from running the handlers again.
 */
#include "SettingsForm.h"

#include "DataPaths.h"
#include "MotDevMapForm.h"
#include "MotSetAdvForm.h"
#include "MotSetBasicForm.h"
#include "MotSetEventForm.h"
#include "MotSetGenForm.h"
#include "MotSetHomeForm.h"
#include "MotSetSpeedForm.h"
#include "MotionConfig.h"
#include "MotionConfigFile.h"
#include "MainForm.h"
#include "MsgBox.h"
#include "NodeTables.h"
#include "ORBVIEW.h"
#include "PageIndex.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"
#include "SetupPage.h"
#include "SkinResources.h"
#include "TitleMotForm.h"
#include "WorkDataFiles.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

// Value 1 means the next CreateSetupPages must fill the axis list and pages from the image once;
// CreateSetupPages clears it and WorkDataLoaded sets it again. On a board platform that still
// reports no axes it stays 1, so a later show tries again.
int FirstSetupLoad = 1;

namespace {

// Platform codes as DevicePlatform holds them. kMech gets no menu and no pages here. platformIndex
// folds the others into the three MenuCategory/MenuItem slots.
constexpr int kPci = 0, kNwio = 1, kRtex = 2, kMech = 3;

// Menu item of category 2 (networked: category 0) to the page's slot.
constexpr SetupSlot kMotionItemSlot[6] = {SetupSlot::General, SetupSlot::Basic, SetupSlot::Advanced,
                                          SetupSlot::Home,    SetupSlot::Speed, SetupSlot::Event};
// Indexed by the same item number as kMotionItems and kMotionItemSlot, so the three arrays must
// stay in step. The networked menu lists only the first five items, so item 5 only ever comes from
// the board menu.
const char* const kMotionHelp[6] = {"MotSetup_General.html", "MotSetup_Basic.html", "MotSetup_Advanced.html",
                                    "MotSetup_Home.html",    "MotSetup_Speed.html", "MotSetup_Event.html"};
// The leading spaces are part of the shown text and set the items in from their category caption.
const char* const kMotionItems[6] = {"   General",     "   Basic I/O Setup", "   Advanced I/O Setup",
                                     "   Home Setup",  "   Speed Setup",     "   Event Interrupt Mask"};

// Captions on the page picture's dark top band and on the sub-title bars.
const QColor kBarText(230, 233, 237);

// Sets both WindowText and ButtonText so the same helper works for labels and for flat buttons on
// the dark band.
void lightText(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, kBarText);
    p.setColor(QPalette::ButtonText, kBarText);
    w->setPalette(p);
}

// Every top-band button is 80 by 24 px at the given position, with the caption taken as Latin-1
// and the light bar colour.
QPushButton* flatButton(QWidget* parent, const char* name, const char* caption, int x, int y) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    b->setGeometry(x, y, 80, 24);
    lightText(b);
    return b;
}

// A sub-title bar's caption, clear of the bar's end arrows.
QLabel* barTitle(QWidget* parent, const char* text, int y, int width) {
    // Insets the caption 16 px on each side; the bar's end pieces drawn in the constructor are
    // each 15 px wide.
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setGeometry(16, y, width - 32, 20);
    lightText(l);
    return l;
}

// Menus are one unlabelled column. Categories are top-level items and entries are their children,
// and the selection handlers depend on that shape: the parent's index is the category and the
// child's index is the item.
QTreeWidget* menuTree(QWidget* parent, const char* name) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    t->setRootIsDecorated(true);
    return t;
}

// Appends at the end, so the order of calls fixes the category numbers. In the board menu, Device
// Mappings is 0, Title Definition is 1 and Motion Setup is 2, which showMenuPage and ShowSetupHelp
// test for.
void addCategory(QTreeWidget* menu, const char* caption, std::initializer_list<const char*> items) {
    auto* cat = new QTreeWidgetItem(menu, QStringList{QString::fromLatin1(caption)});
    for (const char* i : items) new QTreeWidgetItem(cat, QStringList{QString::fromLatin1(i)});
}

// A zero-margin vertical layout that the docked pages are added to.
QWidget* dockPanel(QWidget* parent, const char* name, const QRect& r) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

// Reparents the page into the panel's layout and starts it hidden. showMenuPage alone decides
// which docked page is visible, and a hidden widget takes no room in a Qt layout.
void dockInto(QWidget* panel, QWidget* page) {
    page->setParent(panel);
    panel->layout()->addWidget(page);
    page->hide();
}

// "TPX File (Ver 2)|*.tpx2" as a Qt filter.
QString qtFilter(const char* filter) {
    const QString f = QString::fromLatin1(filter);
    // Turns the text after the bar into a bracketed pattern, e.g. "TPX File (Ver 2)|*.tpx2"
    // becomes "TPX File (Ver 2) (*.tpx2)". Text without a bar is returned unchanged.
    const int bar = f.indexOf(QLatin1Char('|'));
    return bar < 0 ? f : f.left(bar) + QStringLiteral(" (") + f.mid(bar + 1) + QLatin1Char(')');
}

// Passes the three language texts to LanguageText and decodes the chosen one as UTF-8, so
// non-Latin captions show correctly.
QString tr3(const char* kor, const char* eng, const char* jpn) {
    return QString::fromUtf8(LanguageText(kor, eng, jpn));
}

// Gives a likely reason for a failed open from the file's status. The error_code overload does not
// throw, and a failed lookup reads as not existing. Any existing path that is not a directory is
// reported as a permission problem.
QString reasonFor(const std::string& path) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(st)) return QStringLiteral("No such file or directory");
    if (std::filesystem::is_directory(st)) return QStringLiteral("Is a directory");
    return QStringLiteral("Permission denied");
}

} // namespace

// One factory per SetupSlot, held in a function-local static shared by every form.
// RegisterSettingsPage fills it, and CreateSetupPages skips empty entries, so a slot with no
// factory simply gets no page.
std::array<TSettingsForm::SetupPageFactory, static_cast<size_t>(SetupSlot::Count)>& TSettingsForm::PageFactories() {
    static std::array<SetupPageFactory, static_cast<size_t>(SetupSlot::Count)> factories;
    return factories;
}

// Optional file-dialog override. When it is empty, Import and Export fall back to QFileDialog. Its
// last argument is true for saving and false for opening.
TSettingsForm::FileDialogFn& TSettingsForm::FileDialog() {
    static FileDialogFn fn;
    return fn;
}

// When set, buildNodeTree takes its nodes from this function instead of reading NodeChannelMap.
std::function<std::vector<NodeTreeNode>()>& TSettingsForm::NodeTreeSource() {
    static std::function<std::vector<NodeTreeNode>()> fn;
    return fn;
}

// When set, a double-click on a module row calls this function instead of MainForm->ManagerClick.
std::function<void()>& TSettingsForm::ManagerClick() {
    static std::function<void()> fn;
    return fn;
}

// Builds every fixed widget for a 966 by 614 form. No setting page is made here: pages come on the
// first show through InitPlatform.
TSettingsForm::TSettingsForm(QWidget* owner) : QWidget(owner), Lib(GetSelLib()) {
    setObjectName(QStringLiteral("SettingsForm"));
    resize(966, 614);

    Label1 = new QLabel(QStringLiteral("Property Config"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(12, 6, 200, 20);
    lightText(Label1);
    btnSettings_FileDefault = flatButton(this, "btnSettings_FileDefault", "Default", 560, 4);
    btnSettings_FileImport = flatButton(this, "btnSettings_FileImport", "From File", 660, 4);
    btnSettings_FileExport = flatButton(this, "btnSettings_FileExport", "To File", 760, 4);
    btnSettings_ApplyAll = flatButton(this, "btnSettings_ApplyAll", "Apply All", 860, 4);
    btnSettings_FromDev = flatButton(this, "btnSettings_FromDev", "From Dev", 460, 4);
    btnSettings_BeginSerialize = flatButton(this, "btnSettings_BeginSerialize", "B-Serialize", 360, 4);
    btnSettings_EndSerialize = flatButton(this, "btnSettings_EndSerialize", "E-Serialize", 260, 4);
    // The three extra buttons start hidden, and ShowPlatformMenus hides the serialize pair again
    // on every platform set-up.
    for (QPushButton* b : {btnSettings_FromDev, btnSettings_BeginSerialize, btnSettings_EndSerialize}) b->hide();

    pnlPciNodeInfo = new QWidget(this);
    pnlPciNodeInfo->setObjectName(QStringLiteral("pnlPciNodeInfo"));
    // The menus' panel is as wide as their longest item ("Event Interrupt Mask").
    pnlPciNodeInfo->setGeometry(8, 32, MenuWidth, 574);
    // Every sub-title bar is 21 px tall, so each tree starts at y 22, just below its bar.
    barTitle(pnlPciNodeInfo, "Motion Preferences", 0, MenuWidth);
    cbtnSettings_MotSetMenu = menuTree(pnlPciNodeInfo, "cbtnSettings_MotSetMenu");
    cbtnSettings_MotSetMenu->setGeometry(0, 22, MenuWidth, 552);
    // Categories 0 and 1 hold one entry each, which is why showMenuPage reacts only to item 0 in
    // them.
    addCategory(cbtnSettings_MotSetMenu, "Device Mappings", {"   Motion Device Map"});
    addCategory(cbtnSettings_MotSetMenu, "Title Definition", {"   Motion Title"});
    addCategory(cbtnSettings_MotSetMenu, "Motion Setup",
                {kMotionItems[0], kMotionItems[1], kMotionItems[2], kMotionItems[3], kMotionItems[4], kMotionItems[5]});

    pnlNwioNodeInfo = new QWidget(this);
    pnlNwioNodeInfo->setObjectName(QStringLiteral("pnlNwioNodeInfo"));
    // Shares the board panel's place. ShowPlatformMenus makes exactly one of the two panels
    // visible, or neither on kMech.
    pnlNwioNodeInfo->setGeometry(pnlPciNodeInfo->geometry());
    barTitle(pnlNwioNodeInfo, "Searched Node Info.", 0, MenuWidth);
    tvNodeInfo = menuTree(pnlNwioNodeInfo, "tvNodeInfo");
    // The node tree takes the top 300 px. The second bar sits at 326 (the matching barTop entry
    // below), and the menu under it runs from 348 for 226 px, ending at 574 like the board menu.
    tvNodeInfo->setGeometry(0, 22, MenuWidth, 300);
    barTitle(pnlNwioNodeInfo, "Motion Preferences", 326, MenuWidth);
    cbtnSettings_MotSetMenu_NWIO = menuTree(pnlNwioNodeInfo, "cbtnSettings_MotSetMenu_NWIO");
    cbtnSettings_MotSetMenu_NWIO->setGeometry(0, 348, MenuWidth, 226);
    // Only five entries: the networked platform has no Event page, and
    // lstvSettings_AxisSelectionSelectItem and CreateSetupPages skip that slot for it.
    addCategory(cbtnSettings_MotSetMenu_NWIO, "Motion Setup",
                {kMotionItems[0], kMotionItems[1], kMotionItems[2], kMotionItems[3], kMotionItems[4]});
    pnlNwioNodeInfo->hide();

    // The width given here is provisional; placePanels sets the real width from the form's width.
    pnlSettings_SettingPage = dockPanel(this, "pnlSettings_SettingPage", QRect(SettingLeft, 32, 560, 574));
    pnlSettings_AxisSelection = new QWidget(pnlSettings_SettingPage);
    pnlSettings_AxisSelection->setObjectName(QStringLiteral("pnlSettings_AxisSelection"));
    // The axis column is 140 px wide, and the motion pages start at x 144. placePanels relies on
    // the same 144.
    pnlSettings_AxisSelection->setGeometry(0, 0, 140, 574);
    lblSettings_AxisSelection = new QLabel(QStringLiteral("Axis Selection"), pnlSettings_AxisSelection);
    lblSettings_AxisSelection->setGeometry(0, 0, 140, 20);
    lstvSettings_AxisSelection = new QTreeWidget(pnlSettings_AxisSelection);
    lstvSettings_AxisSelection->setObjectName(QStringLiteral("lstvSettings_AxisSelection"));
    lstvSettings_AxisSelection->setGeometry(0, 22, 140, 520);
    lstvSettings_AxisSelection->setHeaderLabels({QStringLiteral("No"), QStringLiteral("Axis Name")});
    lstvSettings_AxisSelection->setColumnWidth(0, 40);
    lstvSettings_AxisSelection->setColumnWidth(1, 83);
    lstvSettings_AxisSelection->setRootIsDecorated(false);
    // Read-only rows with whole-row single selection, so SelectedAxis sees at most one selected
    // row.
    lstvSettings_AxisSelection->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstvSettings_AxisSelection->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstvSettings_AxisSelection->setSelectionMode(QAbstractItemView::SingleSelection);
    chkSettings_ApplyToAll = new QCheckBox(QStringLiteral("To All"), pnlSettings_AxisSelection);
    chkSettings_ApplyToAll->setObjectName(QStringLiteral("chkSettings_ApplyToAll"));
    chkSettings_ApplyToAll->setGeometry(0, 548, 140, 22);
    // Stays hidden until showMenuPage opens a per-axis item (Motion Setup items 1 to 5).
    pnlSettings_AxisSelection->hide();
    pnlSettings_MotSettingPage = dockPanel(pnlSettings_SettingPage, "pnlSettings_MotSettingPage", QRect(144, 0, 416, 574));
    pnlSettings_MotSettingPage->hide();
    // The panels above float over the setting page area; its layout holds
    // only the pages docked into it.
    pnlSettings_AxisSelection->raise();

    // No description page ships with the program, so the guide pane would
    // stay blank: it is not shown, and the setting pages take its room.
    pnlWebBrowser = new QWidget(this);
    pnlWebBrowser->setObjectName(QStringLiteral("pnlWebBrowser"));
    // Built and sized but kept hidden; ShowSetupHelp only records a path for it.
    pnlWebBrowser->setGeometry(760, 32, 198, 574);
    barTitle(pnlWebBrowser, "Settings Guide", 0, 198);
    wbSettings_MotSetDesc = new QTextBrowser(pnlWebBrowser);
    wbSettings_MotSetDesc->setObjectName(QStringLiteral("wbSettings_MotSetDesc"));
    wbSettings_MotSetDesc->setGeometry(0, 22, 198, 552);
    pnlWebBrowser->hide();
    // Sizes the setting area to the current width; resizeEvent calls this again on every resize.
    placePanels();

    // Shown only when the form is too short, as decided in resizeEvent.
    sbSettings_OpScrollBar = new QScrollBar(Qt::Vertical, this);
    sbSettings_OpScrollBar->setObjectName(QStringLiteral("sbSettings_OpScrollBar"));
    sbSettings_OpScrollBar->hide();

    // The four subtitle bars: left, middle and right pieces, found by name.
    const QPixmap pieces[3] = {LoadSkinPicture(QStringLiteral("BMP_SUBTITLE_L")),
                               LoadSkinPicture(QStringLiteral("BMP_SUBTITLE_M")),
                               LoadSkinPicture(QStringLiteral("BMP_SUBTITLE_R"))};
    // Four bars in all: one on the board panel, two on the networked panel (top and above its
    // menu), and one on the guide pane. barTop gives each bar's y.
    QWidget* const bars[4] = {pnlPciNodeInfo, pnlNwioNodeInfo, pnlNwioNodeInfo, pnlWebBrowser};
    const int barTop[4] = {0, 0, 326, 0};
    const char* const kinds[3] = {"L", "M", "R"};
    for (int k = 0; k < 4; ++k) {
        const int w = bars[k]->width();
        for (int part = 0; part < 3; ++part) {
            auto* img = new QLabel(bars[k]);
            img->setObjectName(QStringLiteral("imgSubTitle_%1%2").arg(QLatin1String(kinds[part])).arg(k));
            img->setPixmap(pieces[part]);
            img->setScaledContents(true);
            // Left piece at 0 and right piece at w - 15, both 15 px wide, with the middle
            // stretched between them. For a 200-px panel the middle covers 15 to 185 and the right
            // piece 185 to 200.
            const int x = part == 0 ? 0 : (part == 1 ? 15 : w - 15);
            img->setGeometry(x, barTop[k], part == 1 ? w - 30 : 15, 21);
            // The pieces are created after the captions and trees, so lower() moves them behind
            // those widgets instead of over them.
            img->lower();
        }
    }

    // Code that changes a selection itself (selectMenu, FillAxisList, FormClose) sets
    // initialising_, so these handlers run only for the user's own changes.
    connect(cbtnSettings_MotSetMenu, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!initialising_) cbtnSettings_MotSetMenuSelectedItemChange();
    });
    connect(cbtnSettings_MotSetMenu_NWIO, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!initialising_) cbtnSettings_MotSetMenu_NWIOSelectedItemChange();
    });
    // A row selected loads its axis; no row left selected leaves the pages
    // showing nothing rather than an axis their edits no longer reach.
    connect(lstvSettings_AxisSelection, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!initialising_) lstvSettings_AxisSelectionSelectItem();
    });
    connect(tvNodeInfo, &QTreeWidget::itemDoubleClicked, this, [this] { tvNodeInfoDblClick(); });
    connect(btnSettings_FileDefault, &QPushButton::clicked, this, [this] { btnSettings_FileDefaultClick(btnSettings_FileDefault); });
    connect(btnSettings_FileImport, &QPushButton::clicked, this, [this] { btnSettings_FileImportClick(btnSettings_FileImport); });
    connect(btnSettings_FileExport, &QPushButton::clicked, this, [this] { btnSettings_FileExportClick(btnSettings_FileExport); });
    connect(btnSettings_ApplyAll, &QPushButton::clicked, this, [this] { btnSettings_ApplyAllClick(btnSettings_ApplyAll); });
}

// The pages go first, while they can still reach the container.
TSettingsForm::~TSettingsForm() {
    FormClose();
}

// The key this page is registered under in PageRegistry (see RegisterSettingsPage).
int TSettingsForm::pageIndex() const {
    return PageSettings;
}

// Maps a platform to its slot in MenuCategory/MenuItem: kNwio to 1, kRtex to 2, and everything
// else, kPci and kMech included, to 0.
int TSettingsForm::platformIndex(int platform) {
    return platform == kNwio ? 1 : (platform == kRtex ? 2 : 0);
}

// Passes mode through to the message box and returns its result. This file uses 1 for the Default
// confirmation, checked against kResultOk, and 0 for error notices.
int TSettingsForm::ask(const QString& text, int mode) {
    // Without a message box (after shut-down) a question counts as refused.
    if (!MsgBox) return TfrmMsg::kResultClosed;
    MsgBox->SetMessage(text, mode);
    return MsgBox->ShowModal();
}

// Each show re-reads the platform, so a platform changed elsewhere takes effect the next time the
// page appears.
void TSettingsForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    InitPlatform();
}

void TSettingsForm::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap work = LoadSkinPicture(QStringLiteral("BMP_WORK_BG"));
    // The background is painted in two pictures: the work picture from x 0 and the motion picture
    // from x 388, both the full 614-px height. A picture that fails to load is skipped, and that
    // part stays unpainted.
    if (!work.isNull()) OBVDrawImageFromHBITMAP(&work, &painter, 0, 0, 388, 614, 0, 0, 0, 0, -1, -1);
    const QPixmap mot = LoadSkinPicture(QStringLiteral("BMP_MOT_BG"));
    if (!mot.isNull()) OBVDrawImageFromHBITMAP(&mot, &painter, 388, 0, 943, 614, 0, 0, 0, 0, -1, -1);
}

void TSettingsForm::placePanels() {
    // The setting pages take the width right of the menus; the pages beside
    // the axis list get what the axis list leaves.
    const int w = std::max(SetupPage::PageWidth + 144, width() - SettingLeft - 4);
    pnlSettings_SettingPage->setGeometry(SettingLeft, 32, w, 574);
    pnlSettings_MotSettingPage->setGeometry(144, 0, w - 144, 574);
}

void TSettingsForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placePanels();
    // Above 608 px the whole layout fits, so the bar is reset and hidden. Otherwise the range
    // grows as the form shrinks: at a height of 500 the maximum is 109.
    if (height() > 608) {
        sbSettings_OpScrollBar->setValue(0);
        sbSettings_OpScrollBar->hide();
    } else {
        sbSettings_OpScrollBar->resize(sbSettings_OpScrollBar->width(), height());
        sbSettings_OpScrollBar->show();
        sbSettings_OpScrollBar->setMaximum(609 - height());
        sbSettings_OpScrollBar->setValue(sbSettings_OpScrollBar->value());
    }
}

// A different platform first destroys the old platform's pages. With the same platform the
// existing pages stay, and CreateSetupPages only adds the missing ones. The menus are switched
// before the pages are built.
void TSettingsForm::InitPlatform() {
    const int p = DevicePlatform.load();
    if (p != setUpPlatform_) FormClose();
    setUpPlatform_ = p;
    ShowPlatformMenus();
    CreateSetupPages();
}

void TSettingsForm::InitPlatformAxes(int, bool) {
    // Checked before InitPlatform, because that call may delete the device map (platform changed)
    // or create a new one that enumerates the boards itself. Only a map that already existed for
    // the same platform gets ReadInstalled. Both parameters are ignored.
    const bool boardsRead = MotDevMapForm != nullptr && setUpPlatform_ == DevicePlatform.load();
    InitPlatform();
    // A device map made by this set-up has just read the boards.
    if (boardsRead) MotDevMapForm->ReadInstalled();
}

void TSettingsForm::ShowPlatformMenus() {
    const int p = DevicePlatform.load();
    btnSettings_BeginSerialize->hide();
    btnSettings_EndSerialize->hide();
    if (p == kMech) {
        // No menu: MECHATROLINK-III has no page.
        pnlPciNodeInfo->hide();
        pnlNwioNodeInfo->hide();
        return;
    }
    // Switches the trees as well as their panels, so each menu's own visibility matches its
    // platform.
    const bool nw = p == kNwio;
    cbtnSettings_MotSetMenu->setVisible(!nw);
    cbtnSettings_MotSetMenu_NWIO->setVisible(nw);
    pnlPciNodeInfo->setVisible(!nw);
    pnlNwioNodeInfo->setVisible(nw);
}

void TSettingsForm::CreateSetupPages() {
    const int p = DevicePlatform.load();
    if (p == kMech) return;
    // Only kPci and kRtex get the device map page, the title page and the Event page.
    const bool boards = p == kPci || p == kRtex;
    if (boards) {
        if (!MotDevMapForm) {
            MotDevMapForm = new TMotDevMapForm(this, pnlSettings_SettingPage);
            dockInto(pnlSettings_SettingPage, MotDevMapForm);
            // The boards of the platform just bound, for Renew and Apply All.
            MotDevMapForm->EnumInstalled();
        }
        if (!TitleMotForm) {
            TitleMotForm = new TTitleMotForm(this, pnlSettings_SettingPage);
            dockInto(pnlSettings_SettingPage, TitleMotForm);
        }
    }
    for (size_t s = 0; s < SetupPages.size(); ++s) {
        const auto slot = static_cast<SetupSlot>(s);
        // Skips pages that already exist, the Event slot on the networked platform, and slots
        // without a factory. General docks across the whole setting area; the others dock in the
        // motion area beside the axis list.
        if (SetupPages[s] || (slot == SetupSlot::Event && !boards) || !PageFactories()[s]) continue;
        QWidget* panel = slot == SetupSlot::General ? pnlSettings_SettingPage : pnlSettings_MotSettingPage;
        SetupPages[s] = PageFactories()[s](this, panel);
        if (SetupPages[s]) dockInto(panel, SetupPages[s]);
    }

    // The first load waits until a board platform reports axes; the networked platform does not
    // wait.
    if (FirstSetupLoad == 1 && (!boards || AxisCount.load() > 0)) {
        FirstSetupLoad = 0;
        // Runs RenewDefinedList before refreshAfterImage, so the ShowDefinedList that follows
        // shows the renewed list.
        if (boards && MotDevMapForm) MotDevMapForm->RenewDefinedList();
        refreshAfterImage(boards);
    }

    // Restores the platform's last menu position from MenuCategory/MenuItem. The handler is then
    // called directly, because selectMenu blocks the selection signal through initialising_.
    if (p == kNwio) {
        buildNodeTree();
        selectMenu(cbtnSettings_MotSetMenu_NWIO, MenuCategory[1], MenuItem[1]);
        cbtnSettings_MotSetMenu_NWIOSelectedItemChange();
    } else {
        // Expands the Device Mappings and Title Definition categories and draws their captions in
        // black.
        for (int c : {0, 1})
            if (QTreeWidgetItem* cat = cbtnSettings_MotSetMenu->topLevelItem(c)) {
                cat->setExpanded(true);
                cat->setForeground(0, Qt::black);
            }
        const int i = platformIndex(p);
        selectMenu(cbtnSettings_MotSetMenu, MenuCategory[i], MenuItem[i]);
        cbtnSettings_MotSetMenuSelectedItemChange();
    }
    sbSettings_OpScrollBar->move(sbSettings_OpScrollBar->x(), 0);
}

// A category or item out of range leaves nothing selected. The handler called afterwards then
// finds no selected entry and shows no page.
void TSettingsForm::selectMenu(QTreeWidget* menu, int category, int item) {
    initialising_ = true;
    menu->expandAll();
    QTreeWidgetItem* cat = menu->topLevelItem(category);
    QTreeWidgetItem* it = cat ? cat->child(item) : nullptr;
    menu->clearSelection();
    if (it) {
        menu->setCurrentItem(it);
        it->setSelected(true);
    }
    initialising_ = false;
}

void TSettingsForm::buildNodeTree() {
    tvNodeInfo->clear();
    std::vector<NodeTreeNode> nodes;
    if (NodeTreeSource()) {
        nodes = NodeTreeSource()();
    } else {
        // Bounds NodeCount to 0–254 and each ModuleCount to ModuleEntriesPerNode, so out-of-range
        // counts read no further than those limits.
        const int count = std::clamp(NodeChannelMap.NodeCount, 0, 254);
        for (int n = 0; n < count; ++n) {
            const NodeChannelRecord& r = NodeChannelMap.Nodes[n];
            NodeTreeNode node{r.NodeId, {}};
            for (int k = 0; k < std::clamp(r.ModuleCount, 0, ModuleEntriesPerNode); ++k) {
                const ModuleEntry& e = r.Entries[k];
                node.Modules.push_back({e.ModuleIndex, e.ModuleType, e.ChannelCount, e.FirstChannel, e.LastChannel});
            }
            nodes.push_back(std::move(node));
        }
    }
    // position numbers the rows in the order shown; it does not depend on NodeId.
    int position = 0;
    for (const NodeTreeNode& n : nodes) {
        auto* root = new QTreeWidgetItem(
            tvNodeInfo, QStringList{QStringLiteral("Node%1 : 192.168.1.%2").arg(position++).arg(n.NodeId)});
        int shown = 0;
        for (const NodeTreeModule& m : n.Modules) {
            // Shows at most nine modules per node and ignores the rest.
            if (shown++ >= 9) break;
            QString model;
            // Type 2 is named by channel count (2, or anything else), and type 5 by slot (slot 0
            // is the hub). tvNodeInfoDblClick compares against these exact strings, so the two
            // must change together.
            switch (m.Type) {
            case 0: model = QStringLiteral("nwIN32"); break;
            case 1: model = QStringLiteral("nwOUT32"); break;
            case 2: model = m.Channels == 2 ? QStringLiteral("nwAX2") : QStringLiteral("nwAX4"); break;
            case 3: model = QStringLiteral("nwAIN8"); break;
            case 4: model = QStringLiteral("nwAOUT2"); break;
            case 5: model = m.Slot != 0 ? QStringLiteral("nwMX16") : QStringLiteral("nwHUB-T"); break;
            case 7: model = QStringLiteral("nwQC8"); break;
            default: model = QStringLiteral("Unkonown"); break;
            }
            // The row text has the form "[slot] model (first~last)", e.g. "[3] nwAIN8 (0~7)", and
            // tvNodeInfoDblClick splits it back apart.
            new QTreeWidgetItem(root, QStringList{QStringLiteral("[%1] %2 (%3~%4)")
                                                      .arg(m.Slot)
                                                      .arg(model)
                                                      .arg(m.FirstChannel)
                                                      .arg(m.LastChannel)});
        }
    }
    tvNodeInfo->expandAll();
}

// Also hides the axis panel and the motion area; showMenuPage shows them again only for per-axis
// items.
void TSettingsForm::hideAllPages() {
    if (MotDevMapForm) MotDevMapForm->hide();
    if (TitleMotForm) TitleMotForm->hide();
    for (SetupPage* page : SetupPages)
        if (page) page->hide();
    pnlSettings_AxisSelection->hide();
    pnlSettings_MotSettingPage->hide();
}

// Category 0 or 1 shows its single page for item 0. In category 2, item 0 (General) fills the
// whole area, and items 1 to 5 need the axis list, which gets its first row selected, with the
// signal blocked, if nothing is selected yet.
void TSettingsForm::showMenuPage(int category, int item) {
    if (category == 0) {
        if (item == 0 && MotDevMapForm) MotDevMapForm->show();
        return;
    }
    if (category == 1) {
        if (item == 0 && TitleMotForm) TitleMotForm->show();
        return;
    }
    // Rejects item numbers outside 0 to 5 before they index kMotionItemSlot.
    if (item < 0 || item > 5) return;
    if (item > 0) {
        pnlSettings_AxisSelection->show();
        pnlSettings_AxisSelection->raise();
        pnlSettings_MotSettingPage->show();
        FillAxisList();
        if (lstvSettings_AxisSelection->topLevelItemCount() > 0 && lstvSettings_AxisSelection->selectedItems().isEmpty()) {
            initialising_ = true;
            lstvSettings_AxisSelection->topLevelItem(0)->setSelected(true);
            lstvSettings_AxisSelection->setCurrentItem(lstvSettings_AxisSelection->topLevelItem(0));
            initialising_ = false;
        }
    }
    // The slot may hold no page: no factory was registered, or it is Event on the networked
    // platform.
    if (SetupPage* page = SetupPages[static_cast<size_t>(kMotionItemSlot[item])]) page->show();
}

void TSettingsForm::cbtnSettings_MotSetMenuSelectedItemChange() {
    const int p = DevicePlatform.load();
    if (p != kPci && p != kRtex) return;
    QTreeWidgetItem* it = cbtnSettings_MotSetMenu->currentItem();
    if (!it || !it->parent() || !it->isSelected()) return;
    const int category = cbtnSettings_MotSetMenu->indexOfTopLevelItem(it->parent());
    const int item = it->parent()->indexOfChild(it);
    const int i = platformIndex(p);
    MenuCategory[i] = category;
    MenuItem[i] = item;
    // On kRtex the Event Interrupt Mask entry (category 2, item 5) is recorded in
    // MenuCategory[2]/MenuItem[2] but leaves the pages as they were.
    if (p == kRtex && category == 2 && item == 5) return;
    hideAllPages();
    ShowSetupHelp(category, item);
    showMenuPage(category, item);
}

// The networked menu has a single category, whose tree index is 0. That index is stored in
// MenuCategory[1], but the page and help are chosen as category 2, so item numbers line up with
// the board menu.
void TSettingsForm::cbtnSettings_MotSetMenu_NWIOSelectedItemChange() {
    if (DevicePlatform.load() != kNwio) return;
    QTreeWidgetItem* it = cbtnSettings_MotSetMenu_NWIO->currentItem();
    if (!it || !it->parent() || !it->isSelected()) return;
    const int item = it->parent()->indexOfChild(it);
    MenuCategory[1] = cbtnSettings_MotSetMenu_NWIO->indexOfTopLevelItem(it->parent());
    MenuItem[1] = item;
    hideAllPages();
    ShowSetupHelp(2, item);
    showMenuPage(2, item);
}

// Only records a path for the hidden guide pane. A category and item pair with no page keeps the
// previous path.
void TSettingsForm::ShowSetupHelp(int category, int item) {
    QString page;
    if (category == 0 && item == 0) page = QStringLiteral("MotionDeviceMap.html");
    if (category == 1 && item == 0) page = QStringLiteral("MotionTitle.html");
    if (category == 2 && item >= 0 && item < 6) page = QString::fromLatin1(kMotionHelp[item]);
    if (page.isEmpty()) return;
    // The pane stays blank: no description page ships with the program.
    SetupHelpPath = QString::fromStdString(datapaths::dataFolder()) + QStringLiteral("/Menu Description/") + page;
}

// Returns -1 for an empty list or no selection. Otherwise it returns the row index, which is the
// axis number because FillAxisList adds rows in axis order.
int TSettingsForm::SelectedAxis() const {
    if (lstvSettings_AxisSelection->topLevelItemCount() == 0) return -1;
    const QList<QTreeWidgetItem*> sel = lstvSettings_AxisSelection->selectedItems();
    return sel.isEmpty() ? -1 : lstvSettings_AxisSelection->indexOfTopLevelItem(sel.first());
}

// Board platforms read the axis count from the config image inside the work data; the networked
// platform uses AxisCount as limited by LimitAxisCount; kMech gets 0.
int TSettingsForm::ConfigAxisCount() const {
    const int p = DevicePlatform.load();
    const ByteView image = WorkDataBlock(p).sub(workdata::configImageOffset(p), workdata::configImageSize(p));
    switch (p) {
    case kPci: return motioncfg::PciConfigImage(image).configAxisCount();
    case kRtex: return motioncfg::RtexConfigImage(image).configAxisCount();
    case kNwio: return LimitAxisCount(AxisCount.load());
    default: return 0;
    }
}

bool TSettingsForm::IsApplyToAll() const {
    return chkSettings_ApplyToAll->isChecked();
}

// Rebuilds the list and keeps the previous row if it still exists, otherwise row 0. With no
// earlier selection, nothing is selected. Example: row 5 selected and only 4 rows now gives row 0.
// The guard stops a page reload for each rebuilt row.
void TSettingsForm::FillAxisList() {
    const int r = SelectedAxis();
    initialising_ = true;
    lstvSettings_AxisSelection->clear();
    const int p = DevicePlatform.load();
    const ByteView image = WorkDataBlock(p).sub(workdata::configImageOffset(p), workdata::configImageSize(p));
    const int n = ConfigAxisCount();
    for (int i = 0; i < n; ++i) {
        std::string name;
        if (p == kPci) name = motioncfg::PciConfigImage(image).record(i).AxisName();
        if (p == kRtex) name = motioncfg::RtexConfigImage(image).record(i).AxisName();
        // An empty name shows as "Axis i". On the networked platform the name is never read, so
        // every row uses that form.
        const QString shown = name.empty() ? QStringLiteral("Axis %1").arg(i) : TTitleMotForm::DecodeText(name);
        new QTreeWidgetItem(lstvSettings_AxisSelection, QStringList{QString::number(i), shown});
    }
    const int rows = lstvSettings_AxisSelection->topLevelItemCount();
    const int pick = r < 0 ? -1 : (rows >= r + 1 ? r : (rows > 0 ? 0 : -1));
    if (pick >= 0) {
        lstvSettings_AxisSelection->topLevelItem(pick)->setSelected(true);
        lstvSettings_AxisSelection->setCurrentItem(lstvSettings_AxisSelection->topLevelItem(pick));
    }
    initialising_ = false;
}

// Reloads only the per-axis pages that are visible; General is not per-axis, and Event is skipped
// on the networked platform.
void TSettingsForm::lstvSettings_AxisSelectionSelectItem() {
    const bool boards = DevicePlatform.load() != kNwio;
    for (SetupSlot s : {SetupSlot::Basic, SetupSlot::Advanced, SetupSlot::Home, SetupSlot::Speed, SetupSlot::Event}) {
        if (s == SetupSlot::Event && !boards) continue;
        if (SetupPage* page = this->page(s); page && page->isVisible()) page->LoadConfig();
    }
}

void TSettingsForm::tvNodeInfoDblClick() {
    QTreeWidgetItem* it = tvNodeInfo->currentItem();
    if (!it) return;
    const QString text = it->text(0);
    const int open = text.indexOf(QLatin1Char(']'));
    const int paren = text.lastIndexOf(QStringLiteral(" ("));
    // Takes the text between "] " and the last " (". For "[3] nwAIN8 (0~7)", the ']' is at 2 and "
    // (" at 10, which gives "nwAIN8". Node rows do not start with '[' and match no model, so
    // ManagerKind keeps its old value and the manager call is still reached.
    const QString model = (text.startsWith(QLatin1Char('[')) && open > 0 && paren > open)
                              ? text.mid(open + 2, paren - open - 2)
                              : text;
    // Axis modules open nothing from the node tree.
    if (model == QStringLiteral("nwAX2") || model == QStringLiteral("nwAX4")) return;
    if (model == QStringLiteral("nwHUB-T") || model == QStringLiteral("nwIN32") || model == QStringLiteral("nwOUT32") ||
        model == QStringLiteral("nwMX16"))
        ManagerKind = 0;
    else if (model == QStringLiteral("nwAIN8"))
        ManagerKind = 1;
    else if (model == QStringLiteral("nwAOUT2"))
        ManagerKind = 2;
    else if (model == QStringLiteral("nwQC8"))
        ManagerKind = 3;
    if (ManagerClick())
        ManagerClick()();
    else if (MainForm)
        MainForm->ManagerClick();
}

// Loads General, Basic, Home, Speed, Event and Advanced in that order. Event is loaded only when
// withEvent is true, that is on a board platform.
void TSettingsForm::loadSetupPages(bool withEvent) {
    for (SetupSlot s : {SetupSlot::General, SetupSlot::Basic, SetupSlot::Home, SetupSlot::Speed, SetupSlot::Event,
                        SetupSlot::Advanced}) {
        if (s == SetupSlot::Event && !withEvent) continue;
        if (SetupPage* p = page(s)) p->LoadConfig();
    }
}

// After a new image (first set-up, Default, Import): the axis list, the
// device map, the titles and every page.
void TSettingsForm::refreshAfterImage(bool boards) {
    FillAxisList();
    // FillAxisList keeps only an earlier selection, so after a new image the first axis is
    // selected here, with the signal blocked, whenever there are rows.
    if (lstvSettings_AxisSelection->topLevelItemCount() > 0 && SelectedAxis() < 0) {
        initialising_ = true;
        lstvSettings_AxisSelection->topLevelItem(0)->setSelected(true);
        lstvSettings_AxisSelection->setCurrentItem(lstvSettings_AxisSelection->topLevelItem(0));
        initialising_ = false;
    }
    if (boards) {
        // Only board platforms have a device map and titles to redraw.
        if (MotDevMapForm) MotDevMapForm->ShowDefinedList();
        if (TitleMotForm) TitleMotForm->ShowTitles();
    }
    loadSetupPages(boards);
}

// A work-data file holds the defined devices it was saved with, none in the
// files a first start writes. Read back by Load Motion Parameter, its image
// is set up as the one read at start is: the installed boards become the
// defined list and every page shows the image, now when the editor is on
// show, else at its next show.
void TSettingsForm::WorkDataLoaded() {
    // Re-arms the first-load path. When the page is on show no showEvent will come, so
    // InitPlatform is called here; otherwise the next show runs it.
    FirstSetupLoad = 1;
    if (isVisible()) InitPlatform();
}

// Refreshes the list and pages from the image without re-arming FirstSetupLoad or renewing the
// device map's defined list.
void TSettingsForm::LoadWorkData() {
    const int p = DevicePlatform.load();
    if (p == kMech) return;
    refreshAfterImage(p != kNwio);
}

void TSettingsForm::btnSettings_FileDefaultClick(QObject*) {
    // MECHATROLINK-III has no configuration here to reset.
    if (DevicePlatform.load() == kMech) return;
    if (ask(tr3("모션 설정 데이터를 초기화합니다. 계속하시겠습니까?", "It will initialize Motion config Data. Are you sure?",
                "モーション設定データを初期化します。よろしいですか?"),
            1) != TfrmMsg::kResultOk)
        return;
    const int p = DevicePlatform.load();
    // The view points into the work data, so DefaultConfig and DefaultNwioConfig reset the image
    // where it lies. The config is marked modified only after one of those cases has run.
    const ByteView image = WorkDataBlock(p).sub(workdata::configImageOffset(p), workdata::configImageSize(p));
    switch (p) {
    case kPci:
    case kRtex:
        motioncfg::DefaultConfig(p, image);
        if (MotDevMapForm) MotDevMapForm->RenewDefinedList();
        refreshAfterImage(true);
        break;
    case kNwio:
        motioncfg::DefaultNwioConfig(image);
        refreshAfterImage(false);
        break;
    default: return;
    }
    SetConfigModified();
}

void TSettingsForm::btnSettings_FileImportClick(QObject*) {
    const int p = DevicePlatform.load();
    if (p == kMech) return;
    const QString title = p == kPci ? QStringLiteral("Import TPX2 File")
                                    : (p == kRtex ? QStringLiteral("Import DWZ2 File") : QStringLiteral("Import Jnq File"));
    // Title, filter and default suffix all follow the platform. The suffix comes from
    // MotionConfigFile's kind for that platform.
    const char* filter = p == kPci ? "TPX File (Ver 2)|*.tpx2" : (p == kRtex ? "DWZ File (Ver 2)|*.dwz2" : "JNQ File |*.jnq");
    const QString suffix = QString::fromLatin1(MotionConfigFile::kindOf(p).extension);
    QString path;
    if (FileDialog())
        path = FileDialog()(this, title, qtFilter(filter), suffix, false);
    else
        path = QFileDialog::getOpenFileName(this, title, QString(), qtFilter(filter));
    if (path.isEmpty()) return;

    const std::string file = path.toStdString();
    const MotionConfigFile::Result r = MotionConfigFile::Import(p, file);
    // The message shows the path and the likely reason that reasonFor gives.
    if (r == MotionConfigFile::Result::CannotOpen) {
        ask(tr3("파일을 열 수 없습니다: ", "Cannot open the file: ", "ファイルを開けません: ") + path + QStringLiteral("\n") +
                reasonFor(file),
            0);
        return;
    }
    // A size or version mismatch shows the file's actual size against the expected one; 0 is shown
    // when the size cannot be read. Any other non-Done result returns without a message.
    if (r == MotionConfigFile::Result::WrongSize || r == MotionConfigFile::Result::WrongVersion) {
        QString text = p == kPci ? tr3("잘못된 tpx2 파일입니다.", "Invalid tpx2 file.", "無効な tpx2 ファイルです。")
                                 : (p == kRtex ? tr3("잘못된 dwz2 파일입니다.", "Invalid dwz2 file.", "無効な dwz2 ファイルです。")
                                               : tr3("잘못된 jnq 파일입니다.", "Invalid jnq file.", "無効な jnq ファイルです。"));
        std::error_code ec;
        const auto size = std::filesystem::file_size(file, ec);
        text += QStringLiteral("\n%1: %2 bytes, %3 expected")
                    .arg(path)
                    .arg(ec ? 0 : qulonglong(size))
                    .arg(qulonglong(MotionConfigFile::kindOf(p).size));
        ask(text, 0);
        return;
    }
    if (r != MotionConfigFile::Result::Done) return;
    // Only a completed import refreshes the pages and marks the config modified.
    refreshAfterImage(p != kNwio);
    SetConfigModified();
}

void TSettingsForm::btnSettings_FileExportClick(QObject*) {
    const int p = DevicePlatform.load();
    if (p == kMech) return;
    const QString title = p == kPci ? QStringLiteral("Export TPX2 File")
                                    : (p == kRtex ? QStringLiteral("Export DWZ2 File") : QStringLiteral("Export JNQ File"));
    const char* filter = p == kPci ? "TPX File (Ver 2)|*.tpx2" : (p == kRtex ? "DWZ File (Ver 2)|*.dwz2" : "JNQ File|*.jnq");
    const QString suffix = QString::fromLatin1(MotionConfigFile::kindOf(p).extension);
    QString path;
    if (FileDialog()) {
        path = FileDialog()(this, title, qtFilter(filter), suffix, true);
    } else {
        QFileDialog dialog(this, title, QString(), qtFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        // Save mode with a default suffix, so a name typed without an extension gets the
        // platform's one. A cancelled dialog or one with no file leaves path empty.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
    }
    if (path.isEmpty()) return;

    // Writes the on-screen titles and General controls back into the image first, so the exported
    // file holds the current edits.
    if (p != kNwio && TitleMotForm) TitleMotForm->SaveTitles();
    if (SetupPage* gen = page(SetupSlot::General)) gen->SaveControls();
    std::string reason;
    if (MotionConfigFile::Export(p, path.toStdString(), &reason) != MotionConfigFile::Result::Done)
        ask(tr3("파일을 저장할 수 없습니다: ", "Cannot write the file: ", "ファイルを保存できません: ") + path +
                QStringLiteral("\n") + QString::fromStdString(reason),
            0);
}

void TSettingsForm::FormClose() {
    // Deletes each page and nulls its pointer, so hideAllPages and the handlers see no page and
    // CreateSetupPages builds fresh ones. Deleting a null pointer does nothing.
    delete MotDevMapForm;
    MotDevMapForm = nullptr;
    delete TitleMotForm;
    TitleMotForm = nullptr;
    for (SetupPage*& page : SetupPages) {
        delete page;
        page = nullptr;
    }
    // The axis list, its selection and the node tree were the platform's too.
    initialising_ = true;
    lstvSettings_AxisSelection->clear();
    initialising_ = false;
    tvNodeInfo->clear();
    pnlSettings_AxisSelection->hide();
    pnlSettings_MotSettingPage->hide();
    SetupHelpPath.clear();
    // -1 matches no platform code, so the next InitPlatform treats the platform as new.
    setUpPlatform_ = -1;
}

// Fills all six page factories and registers this form's constructor in PageRegistry under
// PageSettings. A slot filled after a form already exists gets its page on that form's next show,
// because CreateSetupPages adds missing pages.
void RegisterSettingsPage() {
    TSettingsForm::PageFactories()[static_cast<size_t>(SetupSlot::Speed)] = [](TSettingsForm* s, QWidget* parent) {
        return new TMotSetSpeedForm(s, parent);
    };
    TSettingsForm::PageFactories()[static_cast<size_t>(SetupSlot::Home)] = [](TSettingsForm* s, QWidget* parent) {
        return new TMotSetHomeForm(s, parent);
    };
    TSettingsForm::PageFactories()[static_cast<size_t>(SetupSlot::Advanced)] = [](TSettingsForm* s, QWidget* parent) {
        return new TMotSetAdvForm(s, parent);
    };
    TSettingsForm::PageFactories()[static_cast<size_t>(SetupSlot::Basic)] = [](TSettingsForm* s, QWidget* parent) {
        return new TMotSetBasicForm(s, parent);
    };
    TSettingsForm::PageFactories()[static_cast<size_t>(SetupSlot::Event)] = [](TSettingsForm* s, QWidget* parent) {
        return new TMotSetEventForm(s, parent);
    };
    TSettingsForm::PageFactories()[static_cast<size_t>(SetupSlot::General)] = [](TSettingsForm* s, QWidget* parent) {
        return new TMotSetGenForm(s, parent);
    };
    // The registered function returns the new form as a unique_ptr owned by the caller.
    PageRegistry().pages[PageSettings] = [](QWidget* owner) -> std::unique_ptr<WorkPage> {
        return std::make_unique<TSettingsForm>(owner);
    };
}
