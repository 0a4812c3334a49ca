// What a user sees on each platform in each language: the program's forms on
// the simulated hardware, every work page, status window, tool window and
// dialog the menus reach opened in turn at the main window's size, and each
// checked by the layout audit (LayoutAudit.h). The texts that change at run
// time are shown at their widest, and the title bar is checked for gaps. Any
// fault found fails the test, named by window, platform, language, kind and
// control; so does a count of opened windows other than the expected one.
// A fixture window with one deliberate fault of each kind shows that the
// audit finds each.
//
//   AXIORA_LAYOUT_WINDOWS=page:P2P,status:*   audits only those windows
//   AXIORA_LAYOUT_PRINT=1                    prints every fault found, one per line
//                                            (=notes: with what was measured)
//   AXIORA_LAYOUT_SHOTS=/some/folder         saves each audited window as a picture
#include "AppForms.h"
#include "AxesSelForm.h"
#include "AxesStatusPannelForm.h"
#include "LayoutAudit.h"
#include "MainForm.h"
#include "ModalAnswer.h"
#include "MonitorWindow.h"
#include "MotDevMapForm.h"
#include "MotStatusMotionInfo.h"
#include "MotionConfigDefaults.h"
#include "MotionStateText.h"
#include "MotionStatusForm.h"
#include "MsgBox.h"
#include "NodeSearchDialogs.h"
#include "NwDaemonFixture.h"
#include "PinnedPciSdk.h"
#include "PlatformLibraryCalls.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "ProgramParts.h"
#include "Prompts.h"
#include "SelectorPlatformCalls.h"
#include "SettingsForm.h"
#include "SetupPage.h"
#include "TempDirs.h"
#include "TitleMotForm.h"
#include "UpdateInterval.h"
#include "WorkDataImage.h"
#include "WorkMenuForm.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QLocale>
#include <QTime>
#include <QTimer>
#include <QLabel>
#include <QComboBox>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

namespace {

using layoutaudit::Fault;

// Indexed by platform_ and language_ for shot names, fault keys and the count report. The order
// must match the platform and language codes that bind and selectLanguage use.
const char* const PlatformNames[4] = {"PCI", "NWIO", "RTEX", "MECH"};
const char* const LanguageNames[4] = {"KOR", "ENG", "JPN", "CHN"};

// Controls drawn over one another by design.
const std::vector<layoutaudit::DesignedOverlap> DesignedOverlaps = {
    {"main", "SkinImage#img*", "*", "the frame's skin pictures lie under the panels and captions"},
    {"*", "QLabel#img*Bg*", "*", "a panel's background picture: its LEDs, captions and views lie on it"},
    {"*", "QLabel#imgSubTitle_*", "*", "a sub-title bar's picture lies under its caption"},
    {"dialog:MsgBox", "QLabel#Image1", "*", "the box's body picture lies under its message and buttons"},
    {"dialog:MsgBox", "QLabel#Title_Bar", "*", "the title bar's picture lies under its caption"},
    {"status:monitors", "QLabel#imgMonTitle*", "QLabel#*MonTitle*", "a monitor tab's look and caption lie on its tab"},
    {"status:strip", "QLabel#imgEmgStop1", "QLabel#imgEmgStop0", "the emergency-stop button's two looks lie on one another"},
    {"monitor:PosVel", "QTableView#sgPosVelMonitoring", "*", "the axis panels and the reset button lie over the grid's first column"},
    {"setup:TMotSetSpeedForm", "TQUENSpinEdit#csedtMotSpd_*Time", "TQUENSpinEdit#csedtMotSpd_*eleration",
     "each time field lies over its rate field; the unit list brings the one the user edits to the front"},
    {"setup:TMotSetSpeedForm", "TQUENSpinEdit#csedtMotSpd_*eleration", "TQUENSpinEdit#csedtMotSpd_*Time",
     "each time field lies over its rate field; the unit list brings the one the user edits to the front"},
    {"monitor:*", "QLabel#Title_Bar", "*", "a floating monitor's title picture lies under its caption and buttons"},
    {"monitor:*", "QLabel#SysMenu_TopUp", "QLabel#SysMenu_Top", "the stay-on-top button's two looks lie on one another"},
    {"monitor:*", "QLabel#Layout_*Bar", "QLabel#Layout_*Bar", "a floating monitor's frame bars meet at its corners"},
    {"workmenu", "SkinImage#imgWorkMenuBody", "*", "the body picture lies under the tiles"},
    {"workmenu", "SkinImage#imgWorkMenu*", "QLabel#lblWorkMenu*", "a tile's caption lies on the tile"},
    {"component:AxesSel", "QWidget#btnAxis*", "QLabel#lblAxis*", "an axis button's caption lies on its button"},
    {"page:*", "QWidget#imgMoveAxisSelect", "QLabel#lblMoveAxisSelect", "the add/delete button's caption lies on it"},
    {"page:*", "QWidget#imgCfgBtn?", "QLabel#lblCfgBtn?", "a skinned button's caption lies on it"},
    {"page:*", "QWidget#imgListMotBtn?", "QLabel#lblListMotBtn?", "a skinned button's caption lies on it"},
    {"dialog:PlatformSelect", "QLabel#imgPlatfSelWndBody", "QWidget#imgPlatfDev?", "the platform tiles lie on the body picture"},
    {"dialog:PlatformSelect", "QLabel#imgPlatfSelWndCaption", "QWidget#imgSysBtn0", "the close button lies on the caption picture"},
    {"monitor:3D", "QWidget#OrbViewScene", "*", "the 3D scene fills the monitor: its tools, captions and frame lie on it"},
    {"status:strip", "QWidget#pnlPlatformInfo", "QLabel#lblPlatformInfo", "the device summary's light field lies under it"},
};

// Faults of one kind that a control shows by design.
const std::vector<layoutaudit::DesignedFault> DesignedFaults = {
    {"main", "*#pgcMainContainer/SkinTabBar*", "cut",
     "the open pages share the tab row; a crowded tab shortens its caption and shows it whole in its tool tip"},
    {"main", "SkinImage#imgAxesLed", "outside", "the frame picture is cut to the height of its panel"},
    {"main", "SkinImage#imgEmg", "outside", "the frame picture is cut to the height of its panel"},
    {"component:AxesSel", "QLabel#pnlSelAxesList", "outside", "the axis buttons' panel scrolls under the selector by whole rows"},
};

// How many windows, and states of a window, the audit opens on each platform
// (PCI, NWIO, RTEX, MECHATROLINK-III) in each language (KOR, ENG, JPN, CHN;
// the expert layout in ENG and JPN, the beginner's in the others): a menu
// that stops reaching a page, or a page or tab that stops opening, changes it.
const int ExpectedAudits[4][4] = {
    {67, 76, 76, 67},
    {37, 44, 44, 37},
    {39, 46, 46, 39},
    {31, 38, 38, 31},
};

// Ties a work page's index to the window name used in filters and fault keys, and to the menu
// action that opens it.
struct PageName {
    int page;
    const char* window;
    const char* action;
};
// Walked in this order by auditPages and nameWindows. A page whose action is not reachable on the
// current platform and mode is skipped, so the expected counts differ by platform and mode.
const PageName Pages[] = {
    {PageSettings, "page:Settings", "mn_MotEnvConfig"},
    {PageHomeReturn, "page:Home", "mn_Home"},
    {PageP2P, "page:P2P", "mn_P2P"},
    {PageLinear, "page:Linear", "mn_IxLinear"},
    {PageCircular, "page:Circular", "mn_IxArc"},
    {PageMasterSlave, "page:MasterSlave", "mn_MasterSlave"},
    {PagePositionCompare, "page:PosCompare", "mn_PosCmp"},
    {PageManualPulsar, "page:Pulsar", "mn_MPG"},
    {PageExternalSwitch, "page:ExtSwitch", "mn_ExtSw"},
    {PageListedMotion, "page:Listed", "mn_LstMot"},
    {PageHelical, "page:Helical", "mn_IxHelical"},
    {PageSpline, "page:Spline", "mn_IxSpline"},
};
// Indexed by monitor number. auditWidestStates and auditSheetsAndMonitors rely on index 2 being
// the motion information monitor.
const char* const MonitorNames[MonitorContainerWindow::MonitorCount] = {"monitor:3D", "monitor:MotionIO",
                                                                         "monitor:MotionInfo", "monitor:PosVel"};

// Splits a comma list, drops empty items and trims spaces. An unset variable gives an empty list,
// which wanted() reads as "audit everything".
std::vector<QString> envList(const char* name) {
    std::vector<QString> out;
    if (const char* v = std::getenv(name))
        for (const QString& s : QString::fromUtf8(v).split(QLatin1Char(','), Qt::SkipEmptyParts))
            out.push_back(s.trimmed());
    return out;
}
// On when the variable is set, not empty and not "0", so AXIORA_LAYOUT_PRINT=notes also counts as
// on.
bool envOn(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// The text of texts that takes the most room in w's font.
QString widest(const QWidget* w, const QStringList& texts) {
    // Compares by horizontalAdvance in w's own font, since a shorter string can draw wider. Ties
    // keep the first text, and an empty list gives a null string.
    const QFontMetrics fm = w->fontMetrics();
    QString out;
    for (const QString& t : texts)
        if (out.isNull() || fm.horizontalAdvance(t) > fm.horizontalAdvance(out))
            out = t;
    return out;
}

// Stops the timers that rewrite run-time texts while a text is shown at its
// widest, and starts again those that ran.
class TimersHeld {
public:
    // Only timers running at construction are stopped and remembered. The destructor restarts just
    // those, leaves stopped ones stopped, and skips null entries.
    explicit TimersHeld(std::initializer_list<QTimer*> timers) {
        for (QTimer* t : timers)
            if (t && t->isActive()) {
                t->stop();
                held_.push_back(t);
            }
    }
    // QPointer turns a timer deleted in the meantime into null, so it is skipped.
    ~TimersHeld() {
        for (QTimer* t : held_)
            if (t)
                t->start();
    }
    // A copy would restart the same timers twice.
    TimersHeld(const TimersHeld&) = delete;
    TimersHeld& operator=(const TimersHeld&) = delete;

private:
    std::vector<QPointer<QTimer>> held_;
};

// A menu item the user can reach: shown and enabled, and so is each menu above it.
bool reachable(QAction* a) {
    // A hidden or disabled action, or a null one, is unreachable. Otherwise the first QMenu
    // holding it decides: if that menu's own action sits somewhere, it must be reachable in turn.
    // An action in no QMenu counts as reachable.
    if (!a || !a->isVisible() || !a->isEnabled())
        return false;
    for (QObject* o : a->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            QAction* up = menu->menuAction();
            if (!up->associatedObjects().isEmpty())
                return reachable(up);
            return true;  // one of the menu bar's menus
        }
    return true;
}

// Each test rebuilds the whole program state. SetUp clears the work data, platform and language
// flags, registers the program's parts as main() does, makes the forms and shows the main window.
// TearDown stops the poller before dropping the forms, then clears the platform calls and the
// registry, and stops the daemon.
class LayoutAuditTest : public axtest::TempDirsTest {
protected:
    void SetUp() override {
        // Fatal failures in a helper only end the helper, so this wraps it to stop SetUp.
        ASSERT_NO_FATAL_FAILURE(axtest::pinPciSdk());
        filter_ = envList("AXIORA_LAYOUT_WINDOWS");
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        DevicePlatform.store(0);
        LanguageKOR = LanguageENG = LanguageJPN = LanguageCHN = 0;
        // The program's own windows, as main() registers them.
        WorkPageRegistry& r = PageRegistry();
        r = WorkPageRegistry{};
        RegisterProgramParts();
        AppForms::MakeBasePage = nullptr;  // no poller: the shown states stand still
        InitMainUnit();
        forms_ = std::make_unique<AppForms>();
        main().show();
        // The clock stands still at its widest time of day.
        main().tmrCurrTime->stop();
        main().lblCurrTime->setText(QLocale::system().toString(QTime(23, 59, 59), QLocale::LongFormat));
        QApplication::processEvents();
    }
    void TearDown() override {
        PlatformCalls().StopStatusPoller();
        forms_.reset();
        SetPlatformCalls(nullptr);
        PageRegistry() = WorkPageRegistry{};
        daemon_.Stop();
    }
    TMainForm& main() { return *forms_->mainForm(); }

    // With no filter, every window is wanted. Otherwise a window is wanted when any pattern
    // matches it, with patterns such as "status:*" tested by layoutaudit::Matches.
    bool wanted(const QString& window) const {
        if (filter_.empty())
            return true;
        return std::any_of(filter_.begin(), filter_.end(),
                           [&](const QString& p) { return layoutaudit::Matches(p, window); });
    }
    bool wantedAny(std::initializer_list<QString> windows) const {
        return std::any_of(windows.begin(), windows.end(), [&](const QString& w) { return wanted(w); });
    }

    // Brings the program up on one platform. NWIO needs the daemon running on a virtual clock and
    // then a device search. Every platform but PCI goes through platform selection with its
    // prompts answered. Afterwards the platform, a loaded library and at least one axis must be in
    // place.
    void bind(int platform) {
        platform_ = platform;
        if (platform == PlatformNwio) {
            ASSERT_TRUE(daemon_.Start({"--virtual-clock"})) << daemon_.Output();
        }
        if (platform != PlatformPci) {
            Prompts p({"OK", "Cancel"});
            PlatformSelectForm->PlatformSelect(platform);
        }
        if (platform == PlatformNwio) {
            Prompts p({"OK"});
            main().smnu_ResearchDeviceClick();
        }
        ASSERT_EQ(DevicePlatform.load(), platform);
        ASSERT_EQ(LibraryLoaded.load(), 1);
        ASSERT_GT(AxisCount.load(), 0);
        QApplication::processEvents();
    }

    // The window each control belongs to: the nearest form that is a window
    // of its own, or the frame.
    QString windowOf(const QWidget* w) const {
        // Climbs the parent chain and returns the name of the first widget registered in roots_.
        // Because nested windows are registered too, the nearest one wins, and a control under
        // none of them gives "?".
        for (const QWidget* p = w; p; p = p->parentWidget()) {
            auto it = roots_.find(p);
            if (it != roots_.end())
                return it.value();
        }
        return QStringLiteral("?");
    }
    void nameWindows() {
        // Rebuilt before each audit because the forms that exist and are shown change between
        // audits; each form is added only if it exists.
        roots_.clear();
        TMainForm& m = main();
        roots_.insert(&m, QStringLiteral("main"));
        for (const PageName& p : Pages)
            if (WorkPage* page = m.Page(p.page))
                roots_.insert(page->widget(), QString::fromLatin1(p.window));
        if (auto* settings = m.Page(PageSettings) ? dynamic_cast<TSettingsForm*>(m.Page(PageSettings)) : nullptr) {
            if (settings->MotDevMapForm)
                roots_.insert(settings->MotDevMapForm, QStringLiteral("setup:TMotDevMapForm"));
            if (settings->TitleMotForm)
                roots_.insert(settings->TitleMotForm, QStringLiteral("setup:TTitleMotForm"));
            // Setup pages are named by class, as in "setup:TMotSetSpeedForm", which the designed
            // overlaps match.
            for (SetupPage* s : settings->SetupPages)
                if (s)
                    roots_.insert(s, QStringLiteral("setup:") + QString::fromLatin1(s->metaObject()->className()));
        }
        if (AxesStatusPannelForm) {
            // The strip's widget and its two separate panels all map to one name, so faults in any
            // of them are filed together.
            roots_.insert(AxesStatusPannelForm->widget(), QStringLiteral("status:strip"));
            roots_.insert(AxesStatusPannelForm->pnlAxesLed(), QStringLiteral("status:strip"));
            roots_.insert(AxesStatusPannelForm->pnlEmg(), QStringLiteral("status:strip"));
        }
        if (m.DockedMotionStatusForm) {
            roots_.insert(m.DockedMotionStatusForm->widget(), QStringLiteral("status:monitors"));
            for (int i = 0; i < MonitorContainerWindow::MonitorCount; ++i)
                if (MonitorWindow* mon = m.DockedMotionStatusForm->Monitor(i))
                    roots_.insert(mon->widget(), QString::fromLatin1(MonitorNames[i]));
        }
        if (WorkMenuForm)
            roots_.insert(WorkMenuForm->widget(), QStringLiteral("workmenu"));
        if (MonitoringForm)
            roots_.insert(MonitoringForm->widget(), QStringLiteral("devicelist"));
        // Every axis selector, wherever it sits, is named component:AxesSel, so its faults are
        // filed under that name rather than under the page that holds it.
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<TAxesSelForm*>(w))
                roots_.insert(w, QStringLiteral("component:AxesSel"));
        auto tool = [this](QWidget* w, const char* name) {
            if (w)
                roots_.insert(w, QString::fromLatin1(name));
        };
        tool(InterruptMonitorForm, "tool:InterruptMonitor");
        tool(DebugCenterForm, "tool:DebugCenter");
        tool(SpeedGraphForm, "tool:SpeedGraph");
        tool(Emulator3DConfigForm.data(), "tool:3DConfig");
        tool(MsgBox, "dialog:MsgBox");
        tool(PlatformSelectForm, "dialog:PlatformSelect");
        tool(UpdateIntervalDlg.data(), "dialog:UpdateInterval");
    }

    // Audits one shown window: all of it, or only the windows in focus (the
    // others shown with them were checked in a state of their own). shot
    // names the state.
    void audit(QWidget* top, const QString& shot, const std::vector<QString>& focus = {}) {
        if (!top)
            return;
        // With a focus list, the state is skipped only when no focus window is wanted. Without
        // one, the shot name itself is filtered.
        if (focus.empty() ? !wanted(shot) : std::none_of(focus.begin(), focus.end(), [this](const QString& w) { return wanted(w); }))
            return;
        auditOnce(top, shot, focus);
        // Every other tab of the forms' own tab controls, as a user turns them.
        for (QTabWidget* tabs : top->findChildren<QTabWidget*>()) {
            const QString window = windowOf(tabs);
            // The main window's tab controls are left alone, as are tab controls outside the
            // focus.
            if (!tabs->isVisible() || window == QLatin1String("main") ||
                (!focus.empty() && std::find(focus.begin(), focus.end(), window) == focus.end()))
                continue;
            // Each other visible, enabled tab gets its own audit, named shot-<object name><index>.
            // The tab shown before is restored, so the next state starts unchanged.
            const int shown = tabs->currentIndex();
            for (int i = 0; i < tabs->count(); ++i) {
                if (i == shown || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
                    continue;
                tabs->setCurrentIndex(i);
                auditOnce(top, shot + QStringLiteral("-") + tabs->objectName() + QString::number(i), focus);
            }
            tabs->setCurrentIndex(shown);
        }
    }
    // Events are processed first so layouts settle, then windows are renamed. The top widget takes
    // the shot name only if nothing named it already.
    void auditOnce(QWidget* top, const QString& shot, const std::vector<QString>& focus) {
        QApplication::processEvents();
        nameWindows();
        if (!roots_.contains(top))
            roots_.insert(top, shot);
        layoutaudit::Focus only;
        // With a focus list, the audit is limited to the focus windows that are wanted. Its area
        // is the union of those windows' rectangles in top's coordinates; hidden windows, or
        // windows outside top, add nothing.
        if (!focus.empty()) {
            only.windows = [this, focus](const QString& w) {
                return std::find(focus.begin(), focus.end(), w) != focus.end() && wanted(w);
            };
            for (auto it = roots_.begin(); it != roots_.end(); ++it) {
                const QWidget* root = it.key();
                if (std::find(focus.begin(), focus.end(), it.value()) == focus.end() || !root->isVisible() ||
                    (root != top && !top->isAncestorOf(root)))
                    continue;
                only.area |= QRect(root->mapTo(top, QPoint(0, 0)), root->size());
            }
        }
        std::vector<Fault> found;
        layoutaudit::Audit(top, [this](const QWidget* w) { return windowOf(w); }, rules_, found, only);
        // For example, shot "page:P2P" on PCI in ENG is saved as PCI-ENG-page_P2P.png, with colons
        // turned into underscores.
        if (const char* shots = std::getenv("AXIORA_LAYOUT_SHOTS")) {
            QString name = QString::fromLatin1(PlatformNames[platform_]) + QLatin1Char('-') +
                           QString::fromLatin1(LanguageNames[language_]) + QLatin1Char('-') + shot;
            name.replace(QLatin1Char(':'), QLatin1Char('_'));
            top->grab().save(QString::fromLocal8Bit(shots) + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
        for (const Fault& f : found)
            record(f);
        // Counted once for each audited state in each language, whatever is found. run() compares
        // these counts with ExpectedAudits.
        ++audits_[static_cast<size_t>(language_)];
    }
    // The windows of the configuration page's setup pages now shown.
    std::vector<QString> shownSetupWindows() {
        nameWindows();
        std::vector<QString> out;
        for (auto it = roots_.begin(); it != roots_.end(); ++it)
            if (it.value().startsWith(QLatin1String("setup:")) && it.key()->isVisible())
                out.push_back(it.value());
        return out;
    }
    // The key keeps a %1 for the language, filled in by lines(). The same fault seen in several
    // languages shares one key and gathers their codes. emplace keeps only the first note for a
    // key.
    void record(const Fault& f) {
        if (!wanted(f.window))
            return;
        QString key = f.window + QStringLiteral(" | ") + QString::fromLatin1(PlatformNames[platform_]) +
                      QStringLiteral(" | %1 | ") + f.kind + QStringLiteral(" | ") + f.control;
        if (!f.detail.isEmpty())
            key += QStringLiteral(" | ") + f.detail;
        languages_[key].insert(language_);
        notes_.emplace(key, f.note);
    }

    // Changing the language shows message boxes. The callback handed to Prompts audits MsgBox and
    // its placement while it is up, so the box is checked in each language.
    void selectLanguage(int code) {
        language_ = code;
        Prompts p({"OK", "OK"}, [this] {
            audit(MsgBox, QStringLiteral("dialog:MsgBox"));
            checkPlacement(MsgBox, QStringLiteral("dialog:MsgBox"));
        });
        main().SelectLanguage(code);
        ASSERT_EQ(main().LanguageCode(), code);
        QApplication::processEvents();
    }

    void setExpertMode(bool expert) {
        Prompts p({"OK"});
        main().mn_OperationModeClick(expert ? 1 : 0);
        ASSERT_EQ(ExpertMode, expert ? 1 : 0);
        QApplication::processEvents();
    }

    void trigger(const char* action) {
        QAction* a = main().menuItem(action);
        ASSERT_TRUE(a) << action;
        a->trigger();
        QApplication::processEvents();
    }

    void auditPages() {
        TMainForm& m = main();
        for (const PageName& p : Pages) {
            const QString window = QString::fromLatin1(p.window);
            // A page whose menu item is hidden, disabled or in an unreachable menu is not opened
            // or counted.
            if (!reachable(m.menuItem(p.action)))
                continue;
            const bool settings = p.page == PageSettings;
            // The settings page is still opened when only setup windows are wanted, since the
            // setup pages are reached through it.
            if (!wanted(window) && !(settings && wanted(QStringLiteral("setup:*"))))
                continue;
            trigger(p.action);
            ASSERT_EQ(m.activeIndex(), p.page) << p.window;
            // The axis selector is in focus too, since it carries its own window name.
            audit(&m, window, {window, QStringLiteral("component:AxesSel")});
            if (settings)
                auditSetupPages();
            if (p.page == PageListedMotion)
                auditListedFunctions(window);
        }
    }

    // The listed-motion page shows the parameters of the function picked.
    void auditListedFunctions(const QString& window) {
        // setCurrentIndex does not emit activated, so it is emitted by hand, as a user's pick
        // would. The first pick is restored the same way.
        auto* functions = main().findChild<QComboBox*>(QStringLiteral("cmbListedMot_FunctionSelect"));
        ASSERT_TRUE(functions);
        const int shown = functions->currentIndex();
        for (int i = 0; i < functions->count(); ++i) {
            if (i == shown)
                continue;
            functions->setCurrentIndex(i);
            emit functions->activated(i);
            auditOnce(&main(), window + QStringLiteral("-function") + QString::number(i), {window});
        }
        functions->setCurrentIndex(shown);
        emit functions->activated(shown);
    }

    // Each item of the configuration page's category menu, in turn.
    void auditSetupPages() {
        auto* settings = dynamic_cast<TSettingsForm*>(main().Page(PageSettings));
        ASSERT_TRUE(settings);
        // The settings page shows one of two category trees. The one shown is walked, and nothing
        // if neither is shown.
        QTreeWidget* menu = settings->cbtnSettings_MotSetMenu->isVisible() ? settings->cbtnSettings_MotSetMenu
                                                                              : settings->cbtnSettings_MotSetMenu_NWIO;
        if (!menu->isVisible())
            return;
        for (int c = 0; c < menu->topLevelItemCount(); ++c) {
            QTreeWidgetItem* category = menu->topLevelItem(c);
            for (int i = 0; i < category->childCount(); ++i) {
                QTreeWidgetItem* item = category->child(i);
                if (item->isHidden())
                    continue;
                // Selecting the item and processing events brings its setup page up before the
                // windows are named.
                menu->setCurrentItem(item);
                item->setSelected(true);
                QApplication::processEvents();
                // Shot "setup:c.i", for example setup:1.3 for category 1's fourth item. The focus
                // is whichever setup windows are now visible.
                audit(&main(), QStringLiteral("setup:") + QString::number(c) + QLatin1Char('.') + QString::number(i),
                      shownSetupWindows());
            }
        }
    }

    void auditSheetsAndMonitors() {
        TMainForm& m = main();
        if (wanted(QStringLiteral("workmenu"))) {
            m.pgcMainContainer->setCurrentIndex(PageWorkMenu);
            audit(&m, QStringLiteral("workmenu"), {QStringLiteral("workmenu")});
        }
        // The device list is always brought up; audit() itself filters by the focus list.
        m.pgcMainContainer->setCurrentIndex(PageDeviceInfo);
        audit(&m, QStringLiteral("devicelist"),
              {QStringLiteral("devicelist"), QStringLiteral("status:strip"), QStringLiteral("main")});
        auto* container = m.DockedMotionStatusForm ? dynamic_cast<TMotionStatusForm*>(m.DockedMotionStatusForm.get())
                                                   : nullptr;
        if (!container)
            return;
        for (int t = 0; t < MonitorContainerWindow::MonitorCount; ++t) {
            const QString window = QString::fromLatin1(MonitorNames[t]);
            if (!wantedAny({window, QStringLiteral("status:monitors")}))
                continue;
            // Clicking a monitor's title label switches the docked monitor tab, as a user does.
            QTest::mouseClick(container->lblMonTitle[static_cast<size_t>(t)], Qt::LeftButton);
            audit(&m, window, {window, QStringLiteral("status:monitors")});
            if (t == 2)
                auditWidestStates(container);
        }
        // Each monitor floated from the tabs' menu, then docked again by its
        // own close.
        for (int t = 0; t < MonitorContainerWindow::MonitorCount; ++t) {
            const QString window = QString::fromLatin1(MonitorNames[t]);
            QAction* item = container->floatItems[static_cast<size_t>(t)];
            if (!wanted(window) || !item->isVisible() || !item->isEnabled())
                continue;
            item->trigger();
            QWidget* floating = container->Monitor(t)->widget();
            ASSERT_TRUE(floating->isWindow() && floating->isVisible()) << t;
            audit(floating, window + QStringLiteral("-floating"), {window});
            // Closing a floating monitor docks it again; MonitorFloats must read false afterwards.
            container->Monitor(t)->SysMenu_CloseClick();
            QApplication::processEvents();
            ASSERT_FALSE(container->MonitorFloats(t)) << t;
        }
        // Ends with the motion information monitor shown again.
        QTest::mouseClick(container->lblMonTitle[2], Qt::LeftButton);
    }

    // The motion information monitor's state cells showing the longest state
    // name they show on any platform.
    void auditWidestStates(TMotionStatusForm* container) {
        const QString window = QString::fromLatin1(MonitorNames[2]);
        if (!wanted(window))
            return;
        auto* info = dynamic_cast<TMotStatus_MotionInfo*>(container->Monitor(2));
        ASSERT_TRUE(info);
        QStringList names;
        for (const char* name : MotionStateText)
            names << QString::fromLatin1(name);
        // Device state texts for states -1 to 4 join the motion state names. Each cell shows the
        // widest of them in its own font.
        for (int state = -1; state <= 4; ++state)
            names << TMotStatus_MotionInfo::DeviceStateText(state);
        // Refresh is turned off so the cells keep the text set here, and its former setting is
        // restored afterwards.
        const bool refreshing = info->TimerEnabled();
        info->SetTimerEnabled(false);
        std::array<QString, 4> shown;
        for (size_t j = 0; j < shown.size(); ++j) {
            shown[j] = info->MST_String[j]->text();
            info->MST_String[j]->setText(widest(info->MST_String[j], names));
        }
        audit(&main(), window + QStringLiteral("-widest"), {window});
        for (size_t j = 0; j < shown.size(); ++j)
            info->MST_String[j]->setText(shown[j]);
        info->SetTimerEnabled(refreshing);
    }

    // The frame's texts that change at run time, each at its widest: the
    // status label with the longest text a library result gives on the
    // platform, the axis-state line with the longest state and axis number,
    // and the strip's platform caption before any axis is found.
    void auditRunTimeTexts() {
        TMainForm& m = main();
        auto* strip = dynamic_cast<TAxesStatusPannelForm*>(AxesStatusPannelForm);
        ASSERT_TRUE(strip);
        // The strip's timer is held for the whole function and restarted when held goes out of
        // scope, if it was running.
        TimersHeld held({strip->findChild<QTimer*>(QStringLiteral("tmrAxesStatus"))});
        if (wanted(QStringLiteral("main"))) {
            QHash<QString, int> codeOf;
            QStringList results;
            // Maps each distinct status text to the first code that gave it, so the widest text
            // can be shown again from its code.
            auto show = [&](int code) {
                m.ShowLibraryResult(code);
                const QString text = m.lblAppState->text();
                if (!codeOf.contains(text)) {
                    codeOf.insert(text, code);
                    results << text;
                }
            };
            // 0, both ends of int and every code from -1 to -9999 are tried.
            for (int code : {0, INT_MIN, INT_MAX})
                show(code);
            for (int code = -1; code >= -9999; --code)
                show(code);
            m.ShowLibraryResult(codeOf.value(widest(m.lblAppState, results)));
            QStringList states, numbers;
            for (const char* name : MotionStateText)
                states << QString::fromLatin1(name);
            // The text of INT_MIN, -2147483648, joins the state names as a candidate.
            states << QString::number(INT_MIN);
            for (int axis = 0; axis < 64; ++axis)
                numbers << QStringLiteral("Axis %1 :").arg(axis);
            // Slots 0 to 3 keep the state lines and slots 4 to 7 the axis captions, so both are
            // put back after the audit.
            std::array<QString, 8> shown;
            for (size_t i = 0; i < 4; ++i) {
                shown[i] = m.lblButtomAxis[i]->text();
                shown[i + 4] = m.lblButtomAxisLable[i]->text();
                m.lblButtomAxis[i]->setText(widest(m.lblButtomAxis[i], states));
                m.lblButtomAxisLable[i]->setText(widest(m.lblButtomAxisLable[i], numbers));
            }
            audit(&m, QStringLiteral("main-widest"), {QStringLiteral("main")});
            for (size_t i = 0; i < 4; ++i) {
                m.lblButtomAxis[i]->setText(shown[i]);
                m.lblButtomAxisLable[i]->setText(shown[i + 4]);
            }
            // The status label is left empty again after its widest text.
            m.lblAppState->clear();
        }
        if (wanted(QStringLiteral("status:strip"))) {
            const int axes = AxisCount.load();
            // With no axes, the strip shows its platform caption as before any axis is found. The
            // count is restored right after the audit.
            AxisCount.store(0);
            strip->UpdatePlatformLabel();
            audit(&m, QStringLiteral("status:strip-noaxes"), {QStringLiteral("status:strip")});
            AxisCount.store(axes);
            strip->UpdatePlatformLabel();
        }
    }

    // The title bar drawn whole: no pixel of the window's own colour between
    // its pictures (the rounded corners lie outside the window's region).
    void checkTitleBar() {
        if (!wanted(QStringLiteral("main")))
            return;
        TMainForm& m = main();
        // The top 25 pixel rows, scanned from 10 pixels in on each side. The first and last column
        // holding the exact window colour give the range; hits at x 300 and 340 report "at x 300
        // to 340".
        const QImage band = m.grab(QRect(0, 0, m.width(), 25)).toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb window = m.palette().color(QPalette::Window).rgb();
        int first = -1, last = -1;
        for (int x = 10; x < band.width() - 10; ++x)
            for (int y = 0; y < band.height(); ++y)
                if (band.pixel(x, y) == window) {
                    if (first < 0)
                        first = x;
                    last = x;
                    // One hit is enough to mark a column.
                    break;
                }
        if (first >= 0)
            record({QStringLiteral("main"), QStringLiteral("gap"), QStringLiteral("title bar"),
                    QStringLiteral("the window's colour at x %1 to %2").arg(first).arg(last), {}});
    }

    void auditTools() {
        static const struct {
            const char* action;
            const char* window;
            // A pointer to the global form, read after the trigger, which is what makes the form
            // shown.
            QWidget** form;
        } tools[] = {
            {"mn_Interrupt", "tool:InterruptMonitor", &InterruptMonitorForm},
            {"mn_DebugCenter", "tool:DebugCenter", &DebugCenterForm},
            {"mn_SpeedGraph", "tool:SpeedGraph", &SpeedGraphForm},
        };
        for (const auto& t : tools) {
            if (!reachable(main().menuItem(t.action)) || !wanted(QString::fromLatin1(t.window)))
                continue;
            trigger(t.action);
            QWidget* w = *t.form;
            ASSERT_TRUE(w && w->isVisible()) << t.window;
            audit(w, QString::fromLatin1(t.window));
            checkToolWindow(w, QString::fromLatin1(t.window));
        }
        if (reachable(main().menuItem("mn_3DEmulatorConfig")) && wanted(QStringLiteral("tool:3DConfig"))) {
            trigger("mn_3DEmulatorConfig");
            QPointer<QWidget> w = Emulator3DConfigForm.data();
            ASSERT_TRUE(w && w->isVisible());
            audit(w, QStringLiteral("tool:3DConfig"));
            checkToolWindow(w, QStringLiteral("tool:3DConfig"));
            QApplication::processEvents();
        }
    }

    // A window the frame opens: over the main window (not at the screen's
    // corner); a tool window also closes on Escape and, without the window
    // manager's frame, has a close control of its own.
    void checkPlacement(QWidget* w, const QString& window) {
        // The centre of w's frame must lie inside the main window's frame.
        if (!main().frameGeometry().contains(w->frameGeometry().center()))
            record({window, QStringLiteral("placement"), layoutaudit::Describe(w), QStringLiteral("not over the main window"), {}});
    }
    // Taken as a QPointer because Escape may delete the window; the later check then sees null and
    // does not touch freed memory.
    void checkToolWindow(QPointer<QWidget> w, const QString& window) {
        checkPlacement(w, window);
        // A frameless window needs a visible child whose name holds "Close", in any case.
        if (w->windowFlags().testFlag(Qt::FramelessWindowHint)) {
            bool closeControl = false;
            for (QWidget* c : w->findChildren<QWidget*>())
                closeControl = closeControl || (c->isVisible() && c->objectName().contains(QLatin1String("Close"), Qt::CaseInsensitive));
            if (!closeControl)
                record({window, QStringLiteral("placement"), layoutaudit::Describe(w), QStringLiteral("no close control"), {}});
        }
        QTest::keyClick(w, Qt::Key_Escape);
        QApplication::processEvents();
        if (w && w->isVisible()) {
            record({window, QStringLiteral("placement"), layoutaudit::Describe(w), QStringLiteral("Escape does not close it"), {}});
            w->close();
        }
    }

    void auditDialogs() {
        TMainForm& m = main();
        if (reachable(m.menuItem("mn_SelPlatform")) && wanted(QStringLiteral("dialog:PlatformSelect"))) {
            trigger("mn_SelPlatform");
            ASSERT_TRUE(PlatformSelectForm->isVisible());
            audit(PlatformSelectForm, QStringLiteral("dialog:PlatformSelect"));
            checkPlacement(PlatformSelectForm, QStringLiteral("dialog:PlatformSelect"));
            PlatformSelectForm->close();
            QApplication::processEvents();
            // The main window must be enabled again once the dialog is closed.
            ASSERT_TRUE(m.isEnabled());
        }
        if (reachable(m.menuItem("mnNodeSearchConfig")) && wanted(QStringLiteral("dialog:NodeSearchConfig"))) {
            // The trigger opens a modal dialog. The audit runs inside this answer while the dialog
            // is up, then closes it.
            axtest::ModalAnswer answer([this](QWidget* dialog) {
                audit(dialog, QStringLiteral("dialog:NodeSearchConfig"));
                checkPlacement(dialog, QStringLiteral("dialog:NodeSearchConfig"));
                dialog->close();
            });
            trigger("mnNodeSearchConfig");
            EXPECT_TRUE(answer.answered());
        }
        if (reachable(m.menuItem("mn_ResearchDevice")) && wanted(QStringLiteral("dialog:NodeSearchProgress"))) {
            // The window the search shows while it runs.
            TfrmProgressBar progress(&m);
            progress.show();
            audit(&progress, QStringLiteral("dialog:NodeSearchProgress"));
            checkPlacement(&progress, QStringLiteral("dialog:NodeSearchProgress"));
            progress.Done.store(1);
        }
        if (reachable(m.menuItem("mn_UpdateInterval")) && wanted(QStringLiteral("dialog:UpdateInterval"))) {
            trigger("mn_UpdateInterval");
            ASSERT_TRUE(UpdateIntervalDlg);
            audit(UpdateIntervalDlg.data(), QStringLiteral("dialog:UpdateInterval"));
            checkPlacement(UpdateIntervalDlg.data(), QStringLiteral("dialog:UpdateInterval"));
            UpdateIntervalDlg->close();
            QApplication::processEvents();
        }
    }

    // The faults as lines (with the key each came from): one per language,
    // or "*" for a fault every language shows.
    std::map<std::string, QString> lines() const {
        // A key seen in all four languages becomes one line with "*"; otherwise there is one line
        // per language. The map, ordered by final text, sorts the report and merges equal lines.
        std::map<std::string, QString> out;
        for (const auto& [key, langs] : languages_) {
            if (langs.size() == 4) {
                out.emplace(key.arg(QStringLiteral("*")).toStdString(), key);
                continue;
            }
            for (int l : langs)
                out.emplace(key.arg(QString::fromLatin1(LanguageNames[l])).toStdString(), key);
        }
        return out;
    }

    void reportFaults() {
        const std::map<std::string, QString> now = lines();
        std::ostringstream plain, noted;
        for (const auto& [l, key] : now) {
            plain << l << "\n";
            noted << "  " << l;
            if (auto it = notes_.find(key); it != notes_.end() && !it->second.isEmpty())
                noted << "   (" << it->second.toStdString() << ")";
            noted << "\n";
        }
        if (envOn("AXIORA_LAYOUT_PRINT"))
            std::cout << (std::string(std::getenv("AXIORA_LAYOUT_PRINT")) == "notes" ? noted.str() : plain.str());
        EXPECT_TRUE(now.empty()) << now.size() << " layout faults:\n" << noted.str();
    }

    void run(int platform) {
        // Korean, Japanese and Chinese must be drawn in a CJK font, or widths mean nothing.
        ASSERT_FALSE(QFontDatabase::families(QFontDatabase::Korean).isEmpty());
        ASSERT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty());
        ASSERT_FALSE(QFontDatabase::families(QFontDatabase::TraditionalChinese).isEmpty());
        rules_.overlaps = DesignedOverlaps;
        rules_.faults = DesignedFaults;
        bind(platform);
        // A fatal failure inside bind only ends bind, so the test stops here by checking for it.
        if (HasFatalFailure())
            return;
        for (int code : {0, 1, 2, 3}) {
            selectLanguage(code);
            // The expert layout (more tabs, rows moved) in one Latin and one
            // CJK language, the beginner's in the other two.
            setExpertMode(code == 1 || code == 2);
            if (HasFatalFailure())
                return;
            auditSheetsAndMonitors();
            auditPages();
            // The frame once more, its tab row crowded with every page open.
            audit(&main(), QStringLiteral("main"), {QStringLiteral("main")});
            checkTitleBar();
            auditRunTimeTexts();
            auditTools();
            auditDialogs();
            if (HasFatalFailure())
                return;
        }
        reportFaults();
        std::cout << "windows audited:";
        for (int l = 0; l < 4; ++l)
            std::cout << " " << LanguageNames[l] << " " << audits_[static_cast<size_t>(l)];
        std::cout << "\n";
        // Only the whole audit opens every window.
        if (!filter_.empty())
            return;
        // Only a full run, with no filter, compares the per-language counts with ExpectedAudits
        // for the platform.
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(audits_[static_cast<size_t>(l)], ExpectedAudits[platform][l])
                << PlatformNames[platform] << " " << LanguageNames[l];
    }

    std::unique_ptr<AppForms> forms_;
    axtest::NwDaemonProcess daemon_;
    std::vector<QString> filter_;
    layoutaudit::Rules rules_;
    // Maps each window's root widget to its name; rebuilt by nameWindows before each audit.
    QHash<const QWidget*, QString> roots_;
    int platform_ = 0;
    // Starts at 1, ENG, until selectLanguage sets it.
    int language_ = 1;
    std::array<int, 4> audits_{};  // by language
    // For each fault key, the languages that showed it.
    std::map<QString, std::set<int>> languages_;
    // The first note recorded for each fault key.
    std::map<QString, QString> notes_;
};

// A plain widget that paints a picture of its own, as the skinned images do.
class PaintedPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills itself with solid blue, so a control placed on it covers painted pixels rather than a
    // child with text.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 120, 200)); }
};

// Tabs narrower than their captions, as a crowded tab row draws them.
class NarrowTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Each tab is 40 by 22 pixels, whatever its caption.
    QSize tabSizeHint(int) const override { return {40, 22}; }
};

// A window with one deliberate fault of each kind the audit reports: each is
// found by the control's name and the fault's kind, and nothing else is.
TEST(LayoutAuditDetectors, FindEachFaultOfTheFixtureAndNoOther) {
    QWidget top;
    top.setObjectName(QStringLiteral("Fixture"));
    top.resize(480, 300);
    top.setAutoFillBackground(true);
    // A white window with black text gives a known background for the contrast faults.
    QPalette white = top.palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    top.setPalette(white);
    auto named = [](QWidget* w, const char* name, QRect r) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(r);
        return w;
    };

    // Texts wider than their room: a label, a line edit, a group title, a tab.
    named(new QLabel(QStringLiteral("A caption far wider than its room"), &top), "lblCut", {10, 10, 60, 18});
    named(new QLineEdit(QStringLiteral("In Initial Velocity"), &top), "edtCut", {10, 34, 60, 22});
    named(new QGroupBox(QStringLiteral("A group title wider than its box"), &top), "grpCut", {10, 64, 70, 50});
    auto* tabs = new NarrowTabBar(&top);
    // No eliding, no scroll buttons and no stretching, so "Settings" is drawn cut in its 40-pixel
    // tab.
    tabs->setElideMode(Qt::ElideNone);
    tabs->setUsesScrollButtons(false);
    tabs->setExpanding(false);
    tabs->addTab(QStringLiteral("Settings"));
    named(tabs, "tabCut", {10, 124, 120, 24});
    named(new QPushButton(QStringLiteral("A button caption too long"), &top), "btnCut", {10, 154, 60, 24});
    auto* items = new QComboBox(&top);
    items->addItems({QStringLiteral("Short"), QStringLiteral("An item far wider than the list")});
    named(items, "cmbCut", {10, 184, 90, 24});
    // A tab row too short for its tabs.
    auto* crowded = new QTabBar(&top);
    for (const char* t : {"First", "Second", "Third", "Fourth", "Fifth"})
        crowded->addTab(QString::fromLatin1(t));
    // Five tabs in 100 pixels cannot all show.
    named(crowded, "tabScroll", {10, 214, 100, 24});
    // A button over another, and one over a picture painted by hand.
    named(new QPushButton(QStringLiteral("Under"), &top), "btnUnder", {150, 10, 80, 24});
    // btnOver, at x 200 to 280 and y 16 to 40, covers btnUnder's x 200 to 230 and y 16 to 34.
    named(new QPushButton(QStringLiteral("Over"), &top), "btnOver", {200, 16, 80, 24});
    named(new PaintedPicture(&top), "imgPicture", {150, 50, 60, 30});
    // The button, at x 190 to 250 and y 60 to 84, covers the picture's x 190 to 210 and y 60 to
    // 80.
    named(new QPushButton(QStringLiteral("On"), &top), "btnOnPicture", {190, 60, 60, 24});
    // A label partly outside its panel.
    QWidget* holder = named(new QWidget(&top), "pnlHolder", {300, 10, 100, 60});
    // The label spans x 60 to 140 in a panel 100 pixels wide, so 40 pixels lie outside.
    named(new QLabel(QStringLiteral("Half out"), holder), "lblOutside", {60, 10, 80, 18});
    // Light grey text on white.
    auto* faint = named(new QLabel(QStringLiteral("Faint text here"), &top), "lblFaint", {300, 90, 120, 18});
    QPalette grey = faint->palette();
    grey.setColor(QPalette::WindowText, QColor(200, 200, 200));
    faint->setPalette(grey);
    // A label on its group's title, and one clear below it.
    auto* group = named(new QGroupBox(QStringLiteral("Group"), &top), "grpTitled", {150, 100, 130, 70});
    named(new QLabel(QStringLiteral("On title"), group), "lblInTitle", {8, 4, 90, 18});
    // One font height plus 8 pixels puts lblBelowTitle under the group's title.
    const int clear = group->fontMetrics().height() + 8;
    named(new QLabel(QStringLiteral("Below"), group), "lblBelowTitle", {8, clear, 90, 18});
    // A scroll area whose content needs scrolling.
    auto* area = named(new QScrollArea(&top), "scrLong", {300, 130, 120, 80});
    auto* content = new QWidget;
    // 400 pixels of content in an area 80 pixels high must scroll.
    content->resize(100, 400);
    static_cast<QScrollArea*>(area)->setWidget(content);

    // Light text on a dark panel, legible until the pointer raises the
    // button's light panel under it.
    auto* dark = named(new QWidget(&top), "pnlDark", {150, 180, 130, 44});
    dark->setAutoFillBackground(true);
    QPalette black = dark->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    black.setColor(QPalette::ButtonText, Qt::white);
    dark->setPalette(black);
    auto* raised = new QToolButton(dark);
    raised->setText(QStringLiteral("Raised"));
    // An auto-raised tool button draws its panel only under the pointer.
    raised->setAutoRaise(true);
    named(raised, "btnRaised", {4, 4, 70, 30});
    // A tool tip in white on white, and one as the program's tool tips are.
    auto* tipped = named(new QLabel(QStringLiteral("Faint tip"), &top), "lblFaintTip", {300, 220, 120, 18});
    tipped->setToolTip(QStringLiteral("White on white"));
    // Only this label's tool tips are white on white; lblPlainTip keeps the default tip look.
    tipped->setStyleSheet(QStringLiteral("QToolTip { color: white; background-color: white; }"));
    named(new QLabel(QStringLiteral("Plain tip"), &top), "lblPlainTip", {300, 250, 120, 18})
        ->setToolTip(QStringLiteral("Black on yellow"));

    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    std::vector<layoutaudit::Fault> found;
    // Every control is named "fixture" and no designed rules are given, so every fault found
    // counts.
    layoutaudit::Audit(&top, [](const QWidget*) { return QStringLiteral("fixture"); }, {}, found);

    // kind, the control's name, and for an overlap the control on top.
    std::set<std::string> got;
    for (const layoutaudit::Fault& f : found) {
        // The control's first word, such as QLabel#lblCut. For an overlap, the detail's third word
        // names the control on top.
        std::string line = f.kind.toStdString() + " " + f.control.section(QLatin1Char(' '), 0, 0).toStdString();
        if (f.kind == QLatin1String("overlap"))
            line += " under " + f.detail.section(QLatin1Char(' '), 2, 2).toStdString();
        got.insert(line);
    }
    // Controls not listed, such as lblBelowTitle, lblPlainTip and pnlDark, must give no fault.
    const std::set<std::string> expected = {
        "cut QLabel#lblCut",
        "cut QLineEdit#edtCut",
        "cut QGroupBox#grpCut",
        "cut QTabBar#tabCut",
        "cut QPushButton#btnCut",
        "cut QComboBox#cmbCut",
        "scrolls QTabBar#tabScroll",
        "overlap QPushButton#btnUnder under QPushButton#btnOver",
        "overlap QWidget#imgPicture under QPushButton#btnOnPicture",
        "outside QLabel#lblOutside",
        "title QLabel#lblInTitle",
        "contrast QLabel#lblFaint",
        "contrast QToolButton#btnRaised",
        "contrast QLabel#lblFaintTip",
        "scrolls QScrollArea#scrLong",
    };
    std::ostringstream all;
    for (const layoutaudit::Fault& f : found)
        all << "  " << f.kind.toStdString() << " | " << f.control.toStdString() << " | " << f.detail.toStdString()
            << " | " << f.note.toStdString() << "\n";
    EXPECT_EQ(got, expected) << all.str();
}

// Each platform is a test of its own, starting from a fresh SetUp.
TEST_F(LayoutAuditTest, Pci) { run(PlatformPci); }
TEST_F(LayoutAuditTest, Nwio) { run(PlatformNwio); }
TEST_F(LayoutAuditTest, Rtex) { run(PlatformRtex); }
TEST_F(LayoutAuditTest, Mechatrolink) { run(PlatformMechatrolink); }

} // namespace
