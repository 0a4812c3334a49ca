// The main window's controls and its life cycle: construction, the binding
// of the start platform, the first show, the one-shot offer of another
// platform, and the close with its questions, stops and saving.
#include "MainForm.h"

#include "AppForms.h"
#include "AxisStatusSnapshot.h"
#include "DataPaths.h"
#include "FileHelpers.h"
#include "GuiWaits.h"
#include "KeypadBinding.h"
#include "LanguageFiles.h"
#include "MoveFlags.h"
#include "MsgBox.h"
#include "PageMoveStops.h"
#include "PlatformLibraryCalls.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "SkinImage.h"
#include "SkinTabWidget.h"
#include "ToolWindowPlacement.h"
#include "KrxSettings.h"
#include "ProcessValues.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <map>
#include <filesystem>

// The constructor sets this and the destructor clears it, but only while it still points to this
// form.
TMainForm* MainForm = nullptr;

namespace {

// The outer width as designed; setMaximumSize keeps the window at this width even though
// buildWindow and FormCreate ask for 8 more.
constexpr int WindowWidth = 1020;

// Menu-bar items as designed: left and width of each face (its label's room).
constexpr int MenuBarLeft[6] = {16, 66, 136, 220, 270, 320};
// Each face starts where the one before ends (16 + 50 = 66, 66 + 70 = 136, and so on);
// LayoutMenuBar keeps that chaining when a face widens.
constexpr int MenuBarWidth[6] = {50, 70, 84, 50, 50, 50};
// Room a caption keeps from its face's edges.
constexpr int MenuBarPadding = 4;
// The bottom bar's axis states: one "Axis n :" label and its state per cell.
constexpr int BottomAxisPitch = 160;
// Axis n's label starts at n * 160 and its state at n * 160 + 60, 94 wide (160 - 58 - 8).
constexpr int BottomAxisLabelWidth = 58;
// The bottom bar lies at 718 and is 32 high, so it ends at this height.
constexpr int WindowHeight = 750;

// Toolbar buttons: PageIndex and top in the toolbar column.
struct ToolButton {
    // Index into imgToolBar and imgActive; pages without a button keep null there.
    int page;
    int top;
    const char* hint;
};
// Pages 1 and 2 have no button; the hints are decoded from UTF-8 and shown as tooltips.
constexpr ToolButton ToolButtons[] = {
    {0, 27, "플랫폼 선택"},     {3, 91, "모션 환경 설정"}, {4, 155, "원점 복귀"},
    {5, 206, "단축/다축 이송"}, {6, 257, "직선 보간"},     {7, 308, "원호 보간"},
    {8, 373, "Master & Slave"}, {9, 423, "위치 비교 출력"}, {10, 474, "Manual Pulsar"},
    {11, 525, "외부 스위치 이송"}, {12, 574, "리스트 모션"},
};

// The window mask: a rectangle with 10-pixel rounded corners, flattened to a polygon because
// QRegion takes no curves.
QRegion roundedRegion(int w, int h) {
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), 10, 10);
    return QRegion(path.toFillPolygon().toPolygon());
}

} // namespace

// Builds the controls and menus, resets the global state (InitMainWindow) and gives Files its
// hooks before any settings are read; the platform library is bound later, in FormCreate.
TMainForm::TMainForm(QWidget* owner) : QWidget(owner) {
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Axiora v3"));
    setWindowFlag(Qt::FramelessWindowHint);
    buildWindow();
    buildMenus();
    InitMainWindow();
    wireFiles();

    // A false result is taken as a first start.
    if (!Files.LoadStartupSettings()) {
        // First start. Work-data files already on disk are kept; only the
        // missing ones are written with defaults.
        for (int platform : {3, 2, 1}) {
            DevicePlatform.store(platform);
            if (!std::filesystem::exists(datapaths::workDataFilePath(platform))) {
                Files.ResetWorkData();
                Files.SaveWorkDataFile();
            }
        }
        // Platform 0 ends as the current one: its file is read when present, otherwise its
        // defaults are kept and written after the project file is saved.
        DevicePlatform.store(0);
        Files.ResetWorkData();
        const bool pciFileExists = std::filesystem::exists(datapaths::workDataFilePath(0));
        if (pciFileExists)
            Files.ReadWorkDataFile(0);
        Files.SaveProjectFile();
        if (!pciFileExists)
            Files.SaveWorkDataFile();
    }
}

// freeForms also runs from FormClose, so on a normal close it is reached twice.
TMainForm::~TMainForm() {
    freeForms();
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::buildWindow() {
    // Asks for 1028 wide; the maximum size set two lines below shrinks it to 1020.
    resize(WindowWidth + 8, WindowHeight);
    setMinimumSize(442, 604);
    setMaximumSize(WindowWidth, WindowHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(225, 225, 225));
    setPalette(pal);

    // Makes a named child with fixed geometry; eventFilter matches pnlTopC__Right by this object
    // name, since no member holds it.
    auto panel = [this](QWidget* parent, const char* name, QRect r) {
        auto* w = new QWidget(parent);
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(r);
        return w;
    };

    // A frame image fills the bottom of its panel with the layout picture's
    // piece under it (FormPaint); the mouse goes through it to the panel.
    auto frameImage = [this](QWidget* parent, const char* name, QSize size) {
        auto* img = new SkinImage(parent, QString::fromLatin1(name), QRect(QPoint(0, 0), size));
        img->setAttribute(Qt::WA_TransparentForMouseEvents);
        // lower() puts the picture under every sibling, including ones made before it.
        img->lower();
        frameImages_.push_back(img);
        return img;
    };
    // The top-left corner lies on the window itself: it takes the drag.
    SkinImage* topLeft = frameImage(this, "imgTopC__Left", {25, 46});
    topLeft->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    pnlTopC_TitleBarLeft = panel(this, "pnlTopC_TitleBarLeft", {25, 0, 289, 25});
    frameImage(pnlTopC_TitleBarLeft, "imgTopC_TitleBarLeft", {289, 25});
    pnlTopC_TitleBarCenter = panel(this, "pnlTopC_TitleBarCenter", {314, 0, 435, 25});
    frameImage(pnlTopC_TitleBarCenter, "imgTopC_TitleBarCenter", {435, 25});
    pnlTopC_TitleBarRight = panel(this, "pnlTopC_TitleBarRight", {749, 0, 246, 25});
    frameImage(pnlTopC_TitleBarRight, "imgTopC_TitleBarRight", {246, 25});
    auto* topRight = panel(this, "pnlTopC__Right", {995, 0, 25, 46});
    frameImage(topRight, "imgTopC__Right", {25, 46});
    lblKrxTitle = new QLabel(QStringLiteral("Axiora v3"), this);
    lblKrxTitle->setObjectName(QStringLiteral("lblKrxTitle"));
    lblKrxTitle->setGeometry(464, 4, 140, 18);
    QFont bold = lblKrxTitle->font();
    bold.setBold(true);
    lblKrxTitle->setFont(bold);
    lblKrxTitle->setStyleSheet(QStringLiteral("color: rgb(230, 233, 237);"));
    // Each system button's left edge inside the right title panel: close at 230, minimise at 198,
    // stay-on-top at 214; b is passed on as the image's number and to every handler.
    static const char* const sysTips[3] = {"Close", "Minimise", "Stay on top"};
    static const int sysLeft[3] = {230, 198, 214};
    for (int b = 0; b < 3; ++b) {
        auto* btn = new SkinImage(pnlTopC_TitleBarRight, QStringLiteral("imgSysBtn%1").arg(b),
                                  QRect(sysLeft[b], 4, 16, 16), b);
        btn->setToolTip(QString::fromLatin1(sysTips[b]));
        btn->onEnter = [this, b] { onSysBtnMouseHover(b); };
        btn->onLeave = [this, b] { onSysBtnMouseLeave(b); };
        btn->onPress = [this, b] { onSysBtnMouseSelect(b); };
        btn->onClick = [this, b] { onSysBtnClickEvent(b); };
        imgSysBtn[b] = btn;
    }
    // These widgets get the window's event filter, which drags the window with them; topLeft is
    // matched there by its object name.
    for (QWidget* w : {pnlTopC_TitleBarLeft, pnlTopC_TitleBarCenter, pnlTopC_TitleBarRight, topRight,
                       static_cast<QWidget*>(topLeft), static_cast<QWidget*>(lblKrxTitle)})
        w->installEventFilter(this);

    pnlTopC_MenuBar = panel(this, "pnlTopC_MenuBar", {25, 25, 970, 21});
    frameImage(pnlTopC_MenuBar, "imgTopC_MenuBar", {970, 21});
    // Menu bar: an image per menu with its label on top; the label lets the
    // mouse through to the image, whose handlers serve both.
    static const char* const menuCaption[6] = {"&Main", "&Settings", "&Operations", "&Tools", "&View", "&Help"};
    QFont menuFont(QStringLiteral("Tahoma"));
    menuFont.setPixelSize(12);
    menuFont.setBold(true);
    for (int k = 0; k < 6; ++k) {
        // The face as designed; LayoutMenuBar may widen and move it once the captions are known.
        const QRect r(MenuBarLeft[k], 0, MenuBarWidth[k], 20);
        imgMenu[k] = new SkinImage(pnlTopC_MenuBar, QStringLiteral("imgMenu%1").arg(k), r, k);
        imgMenu[k]->setCursor(Qt::PointingHandCursor);
        lblMenu[k] = new QLabel(pnlTopC_MenuBar);
        lblMenu[k]->setObjectName(QStringLiteral("lblMenu%1").arg(k));
        // Tag carries the menu index on the label as a dynamic property.
        lblMenu[k]->setProperty("Tag", k);
        lblMenu[k]->setGeometry(r);
        lblMenu[k]->setFont(menuFont);
        lblMenu[k]->setAlignment(Qt::AlignCenter);
        lblMenu[k]->setStyleSheet(QStringLiteral("color: rgb(230, 233, 237);"));
        lblMenu[k]->setAttribute(Qt::WA_TransparentForMouseEvents);
        lblMenu[k]->setText(ShownCaption(QString::fromLatin1(menuCaption[k])));
        imgMenu[k]->onEnter = [this, k] { onMainMenuMouseHover(k); };
        imgMenu[k]->onLeave = [this, k] { onMainMenuMouseLeave(k); };
        imgMenu[k]->onPress = [this, k] { onMainMenuMouseSelect(k); };
        imgMenu[k]->onRelease = [this, k] { onMainMenuMouseUp(k); };
        imgMenu[k]->onClick = [this, k] { sbtnMainMenu0Click(k); };
    }

    frameImage(panel(this, "pnlTop_State_LeftBar", {0, 46, 10, 33}), "imgTop_State_LeftBar", {10, 33});
    frameImage(panel(this, "pnlTop_State_RightBar", {1010, 46, 10, 33}), "imgTop_State_RightBar", {10, 33});
    frameImage(panel(this, "pnlLeftC_Bar", {0, 79, 10, 639}), "imgLeftC_Bar", {10, 639});
    frameImage(panel(this, "pnlRightContainer", {1010, 79, 10, 639}), "imgRightContainer", {10, 639});
    auto* state = panel(this, "pnlTop_State", {10, 46, 1000, 33});
    // pnlTopC_State, pnlAxesLed and pnlEmg get a layout without margins, so whatever is put in
    // them later fills the panel.
    pnlTopC_State = panel(state, "pnlTopC_State", {0, 0, 640, 33});
    new QVBoxLayout(pnlTopC_State);
    pnlTopC_State->layout()->setContentsMargins(0, 0, 0, 0);
    pnlAxesLed = panel(state, "pnlAxesLed", {650, 0, 275, 33});
    new QVBoxLayout(pnlAxesLed);
    pnlAxesLed->layout()->setContentsMargins(0, 0, 0, 0);
    pnlEmg = panel(state, "pnlEmg", {940, 0, 50, 33});
    new QVBoxLayout(pnlEmg);
    pnlEmg->layout()->setContentsMargins(0, 0, 0, 0);
    // These pictures are 50 high in 33-high panels, so the panels clip their lower part.
    frameImage(pnlAxesLed, "imgAxesLed", {275, 50});
    frameImage(pnlEmg, "imgEmg", {50, 50});

    pnlLeftC_ToolBarCenter = panel(this, "pnlLeftC_ToolBarCenter", {10, 79, 47, 639});
    frameImage(pnlLeftC_ToolBarCenter, "imgLeftC_ToolBarCenter", {47, 639});
    // Cleared first, because below only pages that have a button get an entry.
    std::fill(std::begin(imgToolBar), std::end(imgToolBar), nullptr);
    std::fill(std::begin(imgActive), std::end(imgActive), nullptr);
    for (const ToolButton& t : ToolButtons) {
        auto* mark = new QLabel(pnlLeftC_ToolBarCenter);
        mark->setObjectName(QStringLiteral("imgActive%1").arg(t.page));
        // The mark starts 6 above its button and is 51 high: for page 0 it spans 21 to 72 around
        // the button at 27 to 65.
        mark->setGeometry(0, t.top - 6, 46, 51);
        mark->setStyleSheet(QStringLiteral("background: rgb(120, 160, 220); border-radius: 4px;"));
        mark->hide();
        imgActive[t.page] = mark;
        // The button lies on its mark.
        auto* btn = new SkinImage(pnlLeftC_ToolBarCenter, QStringLiteral("imgToolBar%1").arg(t.page),
                                  QRect(14, t.top, 32, 38), t.page);
        btn->setToolTip(QString::fromUtf8(t.hint));
        btn->setCursor(Qt::PointingHandCursor);
        const int page = t.page;
        btn->onEnter = [this, page] { onToolBarMouseHover(page); };
        btn->onLeave = [this, page] { onToolBarMouseLeave(page); };
        // A toolbar button acts on release, while the menu faces also take the press.
        btn->onRelease = [this, page] { onToolBarMouseSelect(page); };
        imgToolBar[t.page] = btn;
    }

    pnlMainContainer = panel(this, "pnlMainContainer", {57, 79, 953, 639});
    pgcMainContainer = new SkinTabWidget(pnlMainContainer);
    pgcMainContainer->setObjectName(QStringLiteral("pgcMainContainer"));
    pgcMainContainer->setGeometry(0, 0, 953, 639);
    // One tab per PageSheets entry; Tag holds its index, and the design captions are decoded as
    // UTF-8.
    for (int i = 0; i < PageSheetCount; ++i) {
        auto* tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(PageSheets[static_cast<size_t>(i)].sheet));
        tab->setProperty("Tag", i);
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        pgcMainContainer->addTab(tab, QString::fromUtf8(PageSheets[static_cast<size_t>(i)].designCaption));
        tab->installEventFilter(this);  // no context menus inside pages
    }
    // Lets eventFilter see right presses on the tab bar for the close menu.
    pgcMainContainer->tabBar()->installEventFilter(this);
    // currentChanged fires for the user's clicks and for code alike; the motion-status toggle runs
    // either way, PageSpline leaves it as it is, and changingPages_ keeps code-made changes away
    // from pgcMainContainerChange.
    connect(pgcMainContainer, &QTabWidget::currentChanged, this, [this](int index) {
        // The sheets' OnShow.
        if (index == PageStartup || index == PageWorkMenu || index == PageSettings)
            MotStatus_Disable(index);
        else if (index != PageSpline)
            MotStatus_Enable();
        // OnChange is the user's: code that changes the page calls what it needs itself.
        if (!changingPages_)
            pgcMainContainerChange();
    });

    // Placed for real in FormCreate, relative to the main container.
    pnlMotStatus = panel(this, "pnlMotStatus", {0, 0, 555, 614});
    // Sized in InitMainWindow to cover the tab widget, and hidden until needed.
    pnlChgPlatfBg = panel(this, "pnlChgPlatfBg", {0, 0, 10, 10});
    pnlChgPlatfBg->setAutoFillBackground(true);
    pnlChgPlatfBg->hide();
    // The bottom bar: the status label, the four axis states of the status
    // strip and the clock. The axis states live here, off the page area, so
    // that every page keeps its whole sheet.
    auto* bottom = panel(this, "pnlBottomContainer", {0, 718, WindowWidth, 32});
    frameImage(bottom, "imgBottomContainer", {WindowWidth, 32});
    // A library text longer than the label's width wraps onto a second line
    // within the bar.
    lblAppState = new QLabel(bottom);
    lblAppState->setObjectName(QStringLiteral("lblAppState"));
    lblAppState->setGeometry(20, 2, 204, 28);
    lblAppState->setWordWrap(true);
    // 640 wide: four cells of 160.
    pnlWorkBgBottom = panel(bottom, "pnlWorkBgBottom", {232, 6, 4 * BottomAxisPitch, 20});
    for (int i = 0; i < 4; ++i) {
        // The labels number the axes from 0.
        lblButtomAxisLable[i] = new QLabel(QStringLiteral("Axis %1 :").arg(i), pnlWorkBgBottom);
        lblButtomAxisLable[i]->setObjectName(QStringLiteral("lblButtomAxisLable%1").arg(i));
        lblButtomAxisLable[i]->setGeometry(i * BottomAxisPitch, 0, BottomAxisLabelWidth, 20);
        lblButtomAxis[i] = new QLabel(QStringLiteral("Stop"), pnlWorkBgBottom);
        lblButtomAxis[i]->setObjectName(QStringLiteral("lblButtomAxis%1").arg(i));
        lblButtomAxis[i]->setGeometry(i * BottomAxisPitch + BottomAxisLabelWidth + 2, 0,
                                      BottomAxisPitch - BottomAxisLabelWidth - 8, 20);
    }
    lblCurrTime = new QLabel(bottom);
    lblCurrTime->setObjectName(QStringLiteral("lblCurrTime"));
    lblCurrTime->setGeometry(880, 6, 120, 20);
    // Light on the bar's dark skin, as the title.
    for (QLabel* l : bottom->findChildren<QLabel*>())
        l->setStyleSheet(QStringLiteral("color: rgb(230, 233, 237);"));

    // The tab bar's right-click menu; PopupClosePopup runs just before it shows.
    PopupClose = new QMenu(this);
    PopupClose->setObjectName(QStringLiteral("PopupClose"));
    mnClosePage = PopupClose->addAction(QStringLiteral("&Close Page"));
    mnClosePage->setObjectName(QStringLiteral("mnClosePage"));
    mnCloseAllOtherPages = PopupClose->addAction(QStringLiteral("Close All &Work Pages"));
    mnCloseAllOtherPages->setObjectName(QStringLiteral("mnCloseAllOtherPages"));
    connect(mnClosePage, &QAction::triggered, this, [this] { mnClosePageClick(); });
    connect(mnCloseAllOtherPages, &QAction::triggered, this, [this] { mnCloseAllOtherPagesClick(); });
    connect(PopupClose, &QMenu::aboutToShow, this, [this] { PopupClosePopup(); });

    // Makes a named timer that is not yet running; FormShow starts tmrInit and tmrCurrTime.
    auto timer = [this](const char* name, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        return t;
    };
    // Ticks 100 ms after FormShow starts it.
    tmrInit = timer("tmrInit", 100);
    tmrCurrTime = timer("tmrCurrTime", 1000);
    tmrAlarmReset = timer("tmrAlarmReset", 1000);
    tmrNodeIsActiveInfo = timer("tmrNodeIsActiveInfo", 1000);
    connect(tmrInit, &QTimer::timeout, this, [this] { tmrInitTimer(); });
    connect(tmrCurrTime, &QTimer::timeout, this, [this] { tmrCurrTimeTimer(); });
    connect(tmrAlarmReset, &QTimer::timeout, this, [this] { tmrAlarmResetTimer(); });
}

// For example, a caption 80 wide in face 1 (designed 70) gives 80 + 8 = 88, so face 1 spans 66 to
// 154 and face 2 starts at 154 instead of 136. Only faces whose geometry changed are moved and
// redrawn (drawMenuLabel with 0); each keeps its image's height.
void TMainForm::LayoutMenuBar() {
    // A face keeps its designed width while its caption fits; a wider caption
    // (the bold Japanese and Chinese ones) widens it, and the faces after it
    // move right, so that no caption loses a glyph.
    int left = MenuBarLeft[0];
    for (int k = 0; k < 6; ++k) {
        const int text = lblMenu[k]->fontMetrics().horizontalAdvance(lblMenu[k]->text());
        const int width = std::max(MenuBarWidth[k], text + 2 * MenuBarPadding);
        const QRect r(left, 0, width, imgMenu[k]->height());
        if (imgMenu[k]->geometry() != r) {
            imgMenu[k]->setGeometry(r);
            lblMenu[k]->setGeometry(r);
            drawMenuLabel(k, 0);
        }
        left += width;
    }
}

// Searches all descendants by object name on every call and gives null for an unknown name; the
// callers here use the result directly, so each name they pass must belong to an action.
QAction* TMainForm::menuItem(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

// Gives Files its callbacks into this window: messages go through Ask, page saves and reloads
// through Page(), and menu check states through menuItem by name. The constructor runs this before
// Files reads any settings.
void TMainForm::wireFiles() {
    auto& h = Files.hooks;
    h.Message = [this](const std::string& text, int mode) { return Ask(QString::fromStdString(text), mode); };
    // Only work pages whose sheet is visible save their data.
    h.SaveVisiblePages = [this] {
        for (int i = FirstWorkPage; i <= LastWorkPage; ++i)
            if (WorkPage* p = Page(i); p && sheetVisible(i))
                p->SaveWorkData();
    };
    h.ReloadPage = [this](int pageIndex) {
        if (WorkPage* p = Page(pageIndex))
            p->LoadWorkData();
    };
    h.ClearConfigModified = [this] {
        if (WorkPage* p = Page(PageSettings))
            p->ClearConfigModified();
    };
    // NodeSearchRequested is read when the hook is called, not when it is wired.
    h.NodesSearched = [this] { return NodeSearchRequested == 1; };
    h.WorkDataLoaded = [this] {
        if (WorkPage* p = Page(PageSettings))
            p->WorkDataLoaded();
    };
    h.ConfigPageDefault = [this] {
        WorkPage* p = Page(PageSettings);
        if (p)
            p->ResetConfigDefaults();
        // True only when the settings page exists, so Files can tell whether the defaults were
        // applied.
        return p != nullptr;
    };
    // The dialog is made only while Emulator3DConfigForm is empty, is shown and raised on every
    // call, and deletes itself when closed.
    h.Show3dConfig = [this] {
        // One dialog with the 3D view's "Configuration".
        if (!Emulator3DConfigForm)
            Emulator3DConfigForm = MakeToolWindow(ToolWindow::Emulator3DConfig, nullptr).release();
        if (QWidget* dialog = Emulator3DConfigForm.data()) {
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
            dialog->raise();
        }
    };
    h.KeypadChecked = [this] { return menuItem("mn_KeyPadOn")->isChecked(); };
    h.SetKeypadChecked = [this](bool on) { menuItem("mn_KeyPadOn")->setChecked(on); };
    h.KoreanChecked = [this] { return menuItem("mn_Korean")->isChecked(); };
    h.EnglishChecked = [this] { return menuItem("mn_English")->isChecked(); };
    // Mode 1 checks the Korean item and any other value the English one; the mode then goes to the
    // library and the start tab is captioned again.
    h.SetResourceLanguage = [this](int mode) {
        menuItem("mn_Korean")->setChecked(mode == 1);
        menuItem("mn_English")->setChecked(mode != 1);
        PlatformCalls().SetLanguageMode(mode);
        LoadStartTabCaption();
    };
}

// Puts the program's global state back to its start values: no pages, work sheets hidden, keypad
// on, no library and no axes, no platform change or modified data, and no node search running or
// requested. NwioLoadResult keeps its start value until bindStartPlatform sets it from eGnLoad.
void TMainForm::InitMainWindow() {
    for (auto& p : WorkPages)
        p.reset();
    for (int i = FirstWorkPage; i <= LastWorkPage; ++i)
        setSheetVisible(i, false);
    KeypadMode.store(1);
    // pnlChgPlatfBg is a child of the window, so the tab widget's position is mapped from its
    // panel into window coordinates, (57, 79).
    pnlChgPlatfBg->setGeometry(QRect(pnlMainContainer->mapTo(this, pgcMainContainer->pos()),
                                     pgcMainContainer->size()));
    ClearAxisReadyState();
    PlatformChanged = 0;
    WorkDataModified = 0;
    AxisCount.store(0);
    AxesPresent.store(0);
    LibraryLoaded.store(0);
    NodeSearchCount = 254;
    NodeSearchTimeout = 1000;
    NwioLoadResult = 777;
    NodeSearchRunning = 0;
    NodeSearchRequested = 0;
}

// Creates the device library for DevicePlatform and reads the axis count: platform 0 passes 1 and
// platform 1 passes 0 to CreateDeviceLib, while 2 and 3 pass their own number. An unknown platform
// still creates with 1 but leaves LibraryLoaded at 0.
void TMainForm::bindStartPlatform() {
    PlatformLibraryCalls& calls = PlatformCalls();
    int count = 0;
    switch (DevicePlatform.load()) {
    case 0:
        LibraryLoaded.store(calls.CreateDeviceLib(1) != 0);
        if (LibraryLoaded) {
            calls.mmAdvGetNumAvailAxes(&count);
            // Counts go through LimitAxisCount before they are stored.
            AxisCount.store(LimitAxisCount(count));
            AxesPresent.store(AxisCount.load() > 0);
            AxesPresentMirror = AxesPresent;
        }
        break;
    case 1: {
        LibraryLoaded.store(calls.CreateDeviceLib(0) != 0);
        int searched = 0;
        if (LibraryLoaded) {
            NwioLoadResult = calls.eGnLoad();
            // A daemon-not-ready result takes back LibraryLoaded, and tmrInitTimer later reports
            // it with its own text; on nWIO, AxesPresent stays 0 from InitMainWindow.
            if (NwioLoadResult == NwioDaemonNotReady)
                LibraryLoaded.store(0);
            AxesPresentMirror = 0;
            calls.eGnIsSearchedDevice(&searched);
        }
        // The item's text follows whether a search was made; with no library, searched stays 0 and
        // it reads "Search Device".
        menuItem("mn_ResearchDevice")
            ->setText(searched ? QStringLiteral("Research Device") : QStringLiteral("Search Device"));
        break;
    }
    case 2:
    case 3:
        // The board's own count is kept; the device counts as present whatever it says.
        LibraryLoaded.store(calls.CreateDeviceLib(DevicePlatform.load()) != 0);
        if (LibraryLoaded) {
            if (DevicePlatform.load() == 2)
                calls.xGnLoadDevice(0, &count);
            else
                calls.cGnLoadDevice(0, &count);
            AxisCount.store(LimitAxisCount(count));
            AxesPresent.store(1);
            AxesPresentMirror = 1;
        }
        break;
    default:
        calls.CreateDeviceLib(1);
        LibraryLoaded.store(0);
        break;
    }
}

// Picks the start language from krx.ini's LANGUAGE when the file exists, else from the system
// locale; set() raises exactly one of the four flags and the matching LanguageMirror entry. Only a
// language named in the file also checks its menu item, records checkedLanguage_ and becomes the
// submenu's default. An unknown code in the file, or a locale outside the four, falls back to
// English without checking an item.
void TMainForm::applyStartLanguage() {
    auto set = [this](int which, bool checkItem) {
        int* flags[4] = {&LanguageKOR, &LanguageENG, &LanguageJPN, &LanguageCHN};
        static const char* const items[4] = {"mn_SelectLanguageKOR", "mn_SelectLanguageENG",
                                              "mn_SelectLanguageJPN", "mn_SelectLanguageCHN"};
        for (int i = 0; i < 4; ++i) {
            *flags[i] = i == which;
            LanguageMirror[static_cast<size_t>(i)] = i == which;
            if (checkItem)
                menuItem(items[i])->setChecked(i == which);
        }
        if (checkItem) {
            checkedLanguage_ = which;
            menuItem("mn_SelectLanguage")->menu()->setDefaultAction(menuItem(items[which]));
        }
    };
    // IniFileFound also decides, in FormShow, whether the keypad and expert settings are read.
    IniFileFound = krxsettings::exists();
    if (IniFileFound) {
        const std::string lang = krxsettings::language();
        static const char* const codes[4] = {"KOR", "ENG", "JPN", "CHN"};
        for (int i = 0; i < 4; ++i)
            if (lang == codes[i]) {
                set(i, true);
                return;
            }
    } else {
        switch (QLocale::system().language()) {
        case QLocale::Korean: set(0, false); return;
        case QLocale::English: set(1, false); return;
        case QLocale::Japanese: set(2, false); return;
        case QLocale::Chinese: set(3, false); return;
        default: break;
        }
    }
    // No language named: English, set as a language like any other, so that
    // the prompts, the pages and the re-captioning after a bind all follow it.
    set(1, false);
}

// Runs once. It binds the platform library, hides the status panels, places pnlMotStatus 392 right
// of and 24 below the main container, rounds the window and sets the language.
void TMainForm::FormCreate() {
    if (Created)
        return;
    Created = true;
    bindStartPlatform();
    resize(WindowWidth + 8, WindowHeight);  // the size limits keep the width at 1020
    pnlMotStatus->hide();
    pnlWorkBgBottom->hide();
    pnlMotStatus->setGeometry(pnlMainContainer->x() + 392, pnlMainContainer->y() + 24, 555, 614);
    pnlMotStatus->raise();
    // Without the library the item is disabled while KeypadMode may still be 1; KeypadEntry checks
    // IsKeypadLoaded itself.
    if (!LoadKeypadLibrary())
        menuItem("mn_KeyPadOn")->setEnabled(false);
    // The mask follows the size after the resize above, 1020 × 750.
    setMask(roundedRegion(width(), height()));
    Files.IniFilePath = datapaths::iniFilePath();
    // The caption files are installed before the language is applied.
    languagefiles::installMissingCaptionFiles();
    applyStartLanguage();
}

// Only a show asked for by the program starts FormShow, and only once; a spontaneous show from the
// window system does not.
void TMainForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!Shown && !e->spontaneous())
        FormShow();
}

void TMainForm::FormShow() {
    if (Shown)
        return;
    Shown = true;
    // Centred on the screen; a screen smaller than the window shows its top left.
    if (QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // For a 1920 × 1040 area at (0, 0): x = 960 - 510 = 450 and y = 520 - 375 = 145; std::max
        // keeps the top left on screen when the window is larger than the area.
        move(std::max(area.left(), area.center().x() - width() / 2), std::max(area.top(), area.center().y() - height() / 2));
    }
    // Centres the title panel: 510 - 435 / 2 = 510 - 217 = 293, with the title 150 to its right at
    // 443.
    pnlTopC_TitleBarCenter->move(width() / 2 - pnlTopC_TitleBarCenter->width() / 2,
                                 pnlTopC_TitleBarCenter->y());
    lblKrxTitle->move(pnlTopC_TitleBarCenter->x() + 150, lblKrxTitle->y());
    FormPaint();
    // Calling the leave handlers draws every menu face and system button in its resting state.
    for (int k = 0; k < 6; ++k)
        onMainMenuMouseLeave(k);
    for (int b = 0; b < 3; ++b)
        onSysBtnMouseLeave(b);
    setActiveIndex(PageDeviceInfo);
    // PlatformSelectForm gets the platform's axes only if it already exists.
    if (PlatformSelectForm)
        PlatformSelectForm->InitPlatformAxes();
    // tmrInit runs only when the library or the axes are missing; its single tick reports that and
    // stops.
    if (!LibraryLoaded || !AxesPresent)
        tmrInit->start();
    tmrCurrTime->start();
    ResetToolbarImages();
    // The keypad and expert settings are read only when FormCreate found krx.ini.
    if (IniFileFound)
        readKeypadAndExpert();
}

// A value other than "ON" or "OFF" leaves the current mode (KeypadMode is 1 from InitMainWindow);
// the check mark follows the result either way. EXPERT works the same way, and SetExpertMode then
// applies whatever ExpertMode holds.
void TMainForm::readKeypadAndExpert() {
    const std::string keypad = krxsettings::keypad();
    if (keypad == "ON")
        KeypadMode.store(1);
    else if (keypad == "OFF")
        KeypadMode.store(0);
    menuItem("mn_KeyPadOn")->setChecked(KeypadMode.load() != 0);
    const std::string expert = krxsettings::expert();
    if (expert == "ON") {
        ExpertMode = 1;
        menuItem("mn_OpExpertMode")->setChecked(true);
        menuItem("mn_OpBeginnerMode")->setChecked(false);
    } else if (expert == "OFF") {
        ExpertMode = 0;
        menuItem("mn_OpBeginnerMode")->setChecked(true);
        menuItem("mn_OpExpertMode")->setChecked(false);
    }
    // checkedMode_ records the mode the menu shows, so it follows ExpertMode even when neither
    // value matched.
    checkedMode_ = ExpertMode;
    SetExpertMode();
}

// Stops itself first, so the report runs only once even while the modal question below pumps
// events.
void TMainForm::tmrInitTimer() {
    tmrInit->stop();
    const int platform = DevicePlatform.load();
    if (!LibraryLoaded) {
        QString first;
        switch (platform) {
        case 0: first = QStringLiteral("Fail to load PMXSDK Library(Pmxsdk.dll)!"); break;
        case 1:
            first = NwioLoadResult == NwioDaemonNotReady
                        ? QStringLiteral("Daemon Not READY (Error Code : -2006).")
                        : QStringLiteral("Fail to load nwSDK Library(nwSDKDLL.dll)!");
            break;
        case 2: first = QStringLiteral("Fail to load QuenRV610SDK Library(QuenRTEXDLL.dll)!"); break;
        case 3: first = QStringLiteral("Fail to load QuenRV640SDK Library(QuenMECH.dll)!"); break;
        default: break;
        }
        // On nWIO, a load failure other than daemon-not-ready also toggles the emergency stop of
        // the axes status panel when that panel exists.
        if (platform == 1 && NwioLoadResult != NwioDaemonNotReady && AxesStatusPannelForm)
            AxesStatusPannelForm->ToggleEmergencyStop();
        const QString question = LangText("다른 플랫폼으로 변경하시겠습니까?",
                                          "Do You want change to another platform?",
                                          "他のプラットホ-ムに 變更しますか?");
        // OK opens the startup page, where another platform can be chosen.
        if (Ask(first + QLatin1Char('\n') + question, 1) == TfrmMsg::kResultOk)
            OpenWorkPage(PageStartup);
        return;
    }
    // Reached with the library loaded: only platform 0 with no axes is reported, and other
    // platforms say nothing.
    if (!AxesPresent && platform == 0)
        Ask(LangText("장착된 PCI Motion 제품이 없습니다.", "This product is not equipped with PCI Motion.",
                     "設置された PCI Motion 製品がないです."),
            0);
}

void TMainForm::smnu_ExitProgramClick() { close(); }

// Once FormClose has set closing_, any later close is accepted at once. Inside a GUI wait, the
// close is refused and run again from the event loop after the last wait ends. Otherwise FormClose
// decides.
void TMainForm::closeEvent(QCloseEvent* e) {
    if (closing_) {
        e->accept();
        return;
    }
    if (DeferWhileGuiWait([this] { close(); })) {
        e->ignore();
        return;
    }
    if (!FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
}

// Returns false when the user cancels either question, leaving everything running. Open pages are
// stored and the moving axes noted before any question; page moves and the status poller stop
// before the save question; the window hides before the pages and floating monitors close. Forms
// are freed and closing_ set only at the end, so a second close passes straight through
// closeEvent.
bool TMainForm::FormClose() {
    StoreOpenPages();
    // Taken before the first question; the stop question uses this text even if the move has ended
    // by then.
    const QString moving = MovingAxesText();
    if (Ask(LangText("정말로 종료 하시겠습니까?", "Do you want to Exit?", "本當に 終了しますか?"), 1) ==
        TfrmMsg::kResultCancel)
        return false;
    // Asked only when some axis moves; cancelling it cancels the exit too.
    if (!moving.isEmpty() &&
        Ask(moving + LangText(" 이 구동중입니다. 정지 하시겠습니까?", " is driven. Do you want to stop?",
                              " が 驅動中です. 停止しますか?"),
            1) == TfrmMsg::kResultCancel)
        return false;

    // Without a library there is nothing to stop or save, and only the windows close.
    if (LibraryLoaded) {
        StopFlaggedPageMoves(*this, PageStopColumns::HomeToCircular);
        PlatformCalls().StopStatusPoller();
        if (Ask(LangText("Axiora v3를 종료합니다.\n작업 환경을 저장하시겠습니까?",
                         "Axiora v3 will Close.\nWould you save the worked Configuration?",
                         "Axiora v3を 終了します.\n作業 環境を 保存しますか?"),
                1) == TfrmMsg::kResultOk)
            Files.smnu_SaveWorksClick(nullptr);
        if (SpeedGraphForm && SpeedGraphForm->isVisible() && SpeedGraphForm->isEnabled())
            SpeedGraphForm->close();
        hide();
        if (DockedMotionStatusForm) {
            DockedMotionStatusForm->widget()->hide();
            for (int m = 0; m < MonitorContainerWindow::MonitorCount; ++m)
                if (DockedMotionStatusForm->MonitorFloats(m))
                    DockedMotionStatusForm->CloseFloatingMonitor(m);
        }
        // Closes every work page through the popup menu's own handler.
        mnCloseAllOtherPagesClick();
    }
    // Tool windows, monitors and dialogs end with the program.
    CloseOtherWindows(this);
    freeForms();
    closing_ = true;
    return true;
}

void TMainForm::freeForms() {
    // Each page's close handler runs and its workers end before it goes.
    for (auto& p : WorkPages)
        FreeWorkPage(p);
    DockedMotionStatusForm.reset();
    DeleteMsgBox();
}

// Releases only the keypad binding; RTLD_NODELETE keeps the library mapped.
void TMainForm::FormDestroy() {
    FreeKeypadLibrary();
}

// Uses the shared box, made on first use, and returns ShowModal's result, which callers compare
// with TfrmMsg::kResultOk or kResultCancel; here mode 1 is used for questions and 0 for notices.
int TMainForm::Ask(const QString& text, int mode) {
    TfrmMsg* box = MsgBox ? MsgBox : CreateMsgBox();
    box->SetMessage(text, mode);
    return box->ShowModal();
}

// Korean when Korean is set, English for English and for Chinese (no Chinese text is given),
// Japanese for Japanese, and English when no flag is set; Korean wins when several are set.
QString TMainForm::LangText(const char* kor, const char* eng, const char* jpn) const {
    if (LanguageMirror[0])
        return QString::fromUtf8(kor);
    if (LanguageMirror[1] || LanguageMirror[3])
        return QString::fromUtf8(eng);
    if (LanguageMirror[2])
        return QString::fromUtf8(jpn);
    return QString::fromUtf8(eng);
}

// The first set flag in the order KOR 0, ENG 1, JPN 2, CHN 3, or 1 (English) when none is set.
int TMainForm::LanguageCode() const {
    if (LanguageMirror[0])
        return 0;
    if (LanguageMirror[1])
        return 1;
    if (LanguageMirror[2])
        return 2;
    if (LanguageMirror[3])
        return 3;
    return 1;
}

// One filter serves several kinds of watched widget; a branch that returns true swallows the
// event, and anything else goes on to QWidget::eventFilter.
bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
    // A menu item's shortcut is only shown; the action list has the keys.
    if (e->type() == QEvent::Shortcut && watched->property("ShortcutShownOnly").toBool())
        return true;
    // A right press on the tab bar first picks the page under the cursor
    // (pgcMainContainerMouseDown), then opens the close menu there; the press is swallowed so the
    // tab bar does not handle it as well.
    if (watched == pgcMainContainer->tabBar() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::RightButton) {
            pgcMainContainerMouseDown(me->position().toPoint());
            PopupClose->popup(me->globalPosition().toPoint());
            return true;
        }
    }
    if (e->type() == QEvent::ContextMenu) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A page tab's parent is the QTabWidget's internal stack, so its grandparent is the tab
        // widget.
        if (w && w->parentWidget() && w->parentWidget()->parentWidget() == pgcMainContainer)
            return true;  // no context menu inside a page
    }
    // Dragging by the title.
    if (watched == pnlTopC_TitleBarLeft || watched == pnlTopC_TitleBarCenter ||
        watched == pnlTopC_TitleBarRight || watched == lblKrxTitle ||
        watched->objectName() == QLatin1String("pnlTopC__Right") ||
        watched->objectName() == QLatin1String("imgTopC__Left")) {
        // Events the drag helper takes are swallowed; the rest fall through.
        if (drag_.handle(this, e))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}
