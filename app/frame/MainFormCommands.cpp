// The main window's menus and action list, and the commands behind them:
// servo and alarm-reset outputs, emergency stop, device commands of the
// board platforms, operation mode and the pages' expert layout, languages,
// tool windows and the programs started from the menus.
#include "MainForm.h"

#include "AppForms.h"
#include "AxisStatusSnapshot.h"
#include "DataPaths.h"
#include "FileHelpers.h"
#include "KrxSettings.h"
#include "MsgBox.h"
#include "PlatformBaseForm.h"
#include "PlatformLibraryCalls.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "UpdateInterval.h"
#include "WorkPageRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTabWidget>
#include <QTime>
#include <QTimer>

#include <filesystem>

namespace {

// Most manager programs a platform's menu takes.
constexpr int MaxManagerItems = 64;

// Object names of the four language items in the View menu, indexed by language code: 0 Korean, 1
// English, 2 Japanese, 3 Chinese. The same index picks LanguageKeys, the LanguageMirror slot and
// the language flag in SelectLanguage.
const char* const LanguageItems[4] = {"mn_SelectLanguageKOR", "mn_SelectLanguageENG", "mn_SelectLanguageJPN",
                                      "mn_SelectLanguageCHN"};
// The values writeLanguage stores in the settings, in the same code order as LanguageItems.
const char* const LanguageKeys[4] = {"KOR", "ENG", "JPN", "CHN"};

// A program path from krx.ini as this system runs it: "\" becomes "/", a
// relative path is taken from the data folder; a drive path names nothing here.
QString programPath(const QString& stored) {
    QString path = stored.trimmed();
    // Example: a stored "tools\dio" becomes "tools/dio", and since it does not start with "/" the
    // data folder is put in front of it, giving "<data folder>/tools/dio".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A stored "C:\x" becomes "C:/x". Its second character is ':', so the result is empty and
    // startProgram then starts nothing. A blank entry gives the same result.
    if (path.isEmpty() || (path.size() >= 2 && path[1] == QLatin1Char(':')))
        return {};
    // A path that already starts with "/" is used as it stands.
    if (!path.startsWith(QLatin1Char('/')))
        path = QString::fromStdString(datapaths::dataFolder()) + QLatin1Char('/') + path;
    return path;
}

// Starts the program itself, with no arguments and no shell; a path that
// names no file starts nothing.
void startProgram(const QString& path) {
    // The path is converted to the local 8-bit encoding for the existence check, so the check sees
    // the same bytes the file system does.
    if (path.isEmpty() || !IsFileFound(path.toLocal8Bit().constData()))
        return;
    // A folder is never started, even if the existence check accepts it.
    if (std::filesystem::is_directory(path.toStdString()))
        return;
    // The child runs on its own and is not waited for. The result of startDetached is not checked,
    // so a program that fails to start gives no message.
    QProcess::startDetached(path, {});
}

// Expert and beginner layout of one control: shown or hidden, its top, its height.
struct LayoutRow {
    // Object name of the control. SetExpertMode looks it up among all children of the page's
    // widget, and a name with no match is skipped.
    const char* name;
    int expertTop, beginnerTop;  // -1: top unchanged
    int expertHeight, beginnerHeight;  // -1: height unchanged
    // When true, the control is visible only while ExpertMode is nonzero. When false, its
    // visibility is never touched.
    bool hiddenForBeginner;
};

// One work page's two layouts. expertSheets are shown only while the Expert Mode item is checked,
// rows move, resize or hide single controls, and alwaysHiddenSheets are hidden in both modes.
struct PageLayout {
    // Page number handed to Page(); a page that Page() does not return is skipped.
    int page;
    std::vector<const char*> expertSheets;
    std::vector<LayoutRow> rows;
    std::vector<const char*> alwaysHiddenSheets;
};

// Built once, on the first call, as a function-local static. Example on PageP2P: lblP2P_Pos1 moves
// to top 209 in expert mode and to 139 in beginner mode. lblP2P_VelR moves to 104 in expert mode
// only, so on a return to beginner mode it keeps its top of 104.
const std::vector<PageLayout>& ExpertLayouts() {
    static const std::vector<PageLayout> layouts{
        {PageP2P,
         {"tabP2PSettings_WorkSpeed"},
         {{"lblP2P_VelR", 104, -1, -1, -1, false},
          {"csedtP2P_VelR", 97, -1, -1, -1, false},
          {"lblP2P_VelReal", 104, -1, -1, -1, false},
          {"lblP2P_AccR", -1, -1, -1, -1, true},
          {"csedtP2P_AccR", -1, -1, -1, -1, true},
          {"lblP2P_AccReal", -1, -1, -1, -1, true},
          {"lblP2P_DecR", -1, -1, -1, -1, true},
          {"csedtP2P_DecR", -1, -1, -1, -1, true},
          {"lblP2P_DecReal", -1, -1, -1, -1, true},
          {"lblP2P_Pos1", 209, 139, -1, -1, false},
          {"lblP2P_Pos2", 236, 166, -1, -1, false},
          {"csedtP2P_Pos1", 209, 132, -1, -1, false},
          {"csedtP2P_Pos2", 232, 160, -1, -1, false}},
         {}},
        {PageLinear,
         {"tabIxLinear_SpeedSet"},
         {{"lblIxLinear_AccR", -1, -1, -1, -1, true},
          {"csedtIxLinear_AccR", -1, -1, -1, -1, true},
          {"lblIxLinear_AccRUnit", -1, -1, -1, -1, true},
          {"lblIxLinear_DecR", -1, -1, -1, -1, true},
          {"csedtIxLinear_DecR", -1, -1, -1, -1, true},
          {"lblIxLinear_DecRUnit", -1, -1, -1, -1, true},
          {"GroupBox1", -1, -1, 122, 57, false},
          {"Label5", 199, 130, -1, -1, false},
          {"Shape5", 203, 134, -1, -1, false},
          {"lblIxLinear_Pos1", 219, 159, -1, -1, false},
          {"csedtIxLinear_Pos1", 216, 156, -1, -1, false},
          {"lblIxLinear_Pos2", 245, 185, -1, -1, false},
          {"csedtIxLinear_Pos2", 242, 182, -1, -1, false}},
         {"tabIxLinear_ExtConfigSet"}},
        {PageCircular,
         {"tabIxArc_WorkSpeedSet"},
         {{"lblIxArc_AccR", -1, -1, -1, -1, true},
          {"csedtIxArc_AccR", -1, -1, -1, -1, true},
          {"lblIxArc_AccRUnit", -1, -1, -1, -1, true},
          {"lblIxArc_DecR", -1, -1, -1, -1, true},
          {"csedtIxArc_DecR", -1, -1, -1, -1, true},
          {"lblIxArc_DecRUnit", -1, -1, -1, -1, true},
          {"GroupBox1", -1, -1, 115, 55, false},
          {"Label5", 182, 125, -1, -1, false},
          {"Shape5", 186, 129, -1, -1, false}},
         {}},
        {PageMasterSlave, {"tabMS_SpeedSet"}, {}, {}},
        {PagePositionCompare, {"tabCMP_ExConfig"}, {}, {}},
        {PageManualPulsar, {"tabPulsar_SpeedSet", "tabPulsar_ExConfigSet"}, {}, {}},
        {PageExternalSwitch, {"tabExSwitch_ExConfigSet"}, {}, {}},
        {PageSpline, {"tabIxSpline_WorkSpeedSet"}, {}, {}},
    };
    return layouts;
}

// Shows or hides a tab sheet of a page: its tab in the tab widget holding it.
void setSheetShown(QWidget* page, const char* name, bool shown) {
    // findChild searches all descendants by object name; a page without the sheet is left as it
    // is.
    auto* sheet = page->findChild<QWidget*>(QString::fromLatin1(name));
    if (!sheet)
        return;
    // Walks up to the nearest QTabWidget ancestor. A QTabWidget holds its pages in an inner
    // stacked widget, so the sheet's direct parent is not the tab widget itself.
    for (QWidget* w = sheet->parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            const int index = tabs->indexOf(sheet);
            // indexOf gives -1 when the sheet is not itself a page of that tab widget. In that
            // case nothing changes, and the function still returns.
            if (index >= 0)
                tabs->setTabVisible(index, shown);
            return;
        }
    // With no tab widget above it, the sheet widget itself is shown or hidden.
    sheet->setVisible(shown);
}

} // namespace

// --- Menus and actions ------------------------------------------------------

QAction* TMainForm::addItem(QMenu* menu, const char* name, const QString& caption, int tag,
                            const std::function<void()>& handler, const char* shortcut) {
    // The action is owned by the menu, and its caption may carry '&' mnemonics.
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // The tag is kept as a dynamic "Tag" property; the handlers get their number from the lambda's
    // capture.
    a->setProperty("Tag", tag);
    if (shortcut) {
        // Shown in the menu; while no menu is open the action list has the keys.
        a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        // With WidgetShortcut the key only works while the menu itself has focus. The form-wide
        // copies of these keys come from buildActions.
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setProperty("ShortcutShownOnly", true);
        // The form's eventFilter receives this action's events, along with the "ShortcutShownOnly"
        // mark.
        a->installEventFilter(this);
    }
    // A null handler leaves the item unconnected, as for the keypad item (connected separately)
    // and About.
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    return a;
}

// Name and tag go on the submenu's menu action, so menuItem() can find a submenu by name and
// ->menu() gives the QMenu back.
QMenu* TMainForm::addSubMenu(QMenu* menu, const char* name, const QString& caption, int tag) {
    QMenu* sub = menu->addMenu(caption);
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    sub->menuAction()->setProperty("Tag", tag);
    return sub;
}

// Builds the six popup menus, all owned by the form, fills them in menu order and finishes with
// buildActions.
void TMainForm::buildMenus() {
    auto menu = [this](const char* name, const QString& title) {
        auto* m = new QMenu(title, this);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    pmMain = menu("pmMain", QStringLiteral("&Main"));
    pmSettings = menu("pmSettings", QStringLiteral("&Settings"));
    pmOperations = menu("pmOperations", QStringLiteral("&Operations"));
    pmTools = menu("pmTools", QStringLiteral("&Tools"));
    pmView = menu("pmView", QStringLiteral("&View"));
    pmHelp = menu("pmHelp", QStringLiteral("&Help"));

    addItem(pmMain, "mn_SelPlatform", QStringLiteral("Select &Platform"), 0, [this] { OpenWorkPage(0); },
            "Ctrl+Alt+P");
    pmMain->addSeparator();
    addItem(pmMain, "mn_DefaultWorks", QStringLiteral("Motion Default Parameter"), 0,
            [this] { Files.smnu_DefaultWorksClick(this); });
    addItem(pmMain, "mn_LoadWorks", QStringLiteral("&Load Motion Parameter"), 0,
            [this] { Files.smnu_LoadWorksClick(this); }, "Ctrl+Alt+L");
    addItem(pmMain, "mn_SaveWorks", QStringLiteral("&Save Motion Parameter"), 0,
            [this] { Files.smnu_SaveWorksClick(this); }, "Ctrl+Alt+S");
    pmMain->addSeparator();
    addItem(pmMain, "mn_LoadFromDevice", QStringLiteral("Load From &Device"), 0,
            [this] { mn_LoadFromDeviceClick(); }, "Ctrl+Alt+D");
    addItem(pmMain, "mn_ResetDevice", QStringLiteral("Reset Device"), 0, [this] { smnu_ResetDeviceClick(); });
    addItem(pmMain, "mn_ResearchDevice", QStringLiteral("Search Device"), 0, [this] { smnu_ResearchDeviceClick(); });
    pmMain->addSeparator();
    addItem(pmMain, "mn_EMGStopAll", QStringLiteral("Emergency Stop All"), 0, [this] { smnu_EMGStopAllClick(); },
            "Ctrl+Alt+Down");
    QMenu* servo = addSubMenu(pmMain, "mn_ServoAllOnOff", QStringLiteral("Servo ON / OFF"));
    // Name, caption and shortcut of one servo or alarm item; the item's array index becomes its
    // tag.
    struct Item {
        const char* name;
        const char* caption;
        const char* shortcut;
    };
    // Tags 0 to 3 are status-strip cells, not fixed axes; tag 4 is all on and tag 5 is all off, as
    // smnu_ServoControlClick reads them.
    static const Item servoItems[6] = {
        {"mn_ServoAxisX", "Axis - &X  ON / OFF", "Ctrl+Alt+X"}, {"mn_ServoAxisY", "Axis - &Y  ON / OFF", "Ctrl+Alt+Y"},
        {"mn_ServoAxisZ", "Axis - &Z  ON / OFF", "Ctrl+Alt+Z"}, {"mn_ServoAxisU", "Axis - &U  ON / OFF", "Ctrl+Alt+U"},
        {"mn_ServoAllOn", "Servo All ON", "Ctrl+Alt+1"},        {"mn_ServoAllOff", "Servo All OFF", "Ctrl+Alt+0"},
    };
    for (int t = 0; t < 6; ++t) {
        // The separator falls before index 4, parting the per-cell items from the all-axes items.
        if (t == 4)
            servo->addSeparator();
        addItem(servo, servoItems[t].name, QString::fromLatin1(servoItems[t].caption), t,
                [this, t] { smnu_ServoControlClick(t); }, servoItems[t].shortcut);
    }
    QMenu* alarm = addSubMenu(pmMain, "mn_AlarmReset", QStringLiteral("Alarm Reset"));
    // Tags 0 to 3 are status-strip cells and tag 4 is every axis, as SetAlarmResetOutput reads
    // them.
    static const Item alarmItems[5] = {
        {"Reset1staxis1", "Reset &1st axis", "Ctrl+Shift+1"}, {"Reset2ndaxis1", "Reset &2nd axis", "Ctrl+Shift+2"},
        {"Reset3rdaxis1", "Reset &3rd axis", "Ctrl+Shift+3"}, {"Reset4thaxis1", "Reset &4th axis", "Ctrl+Shift+4"},
        {"Resetallaxes1", "Reset &all axes", "Ctrl+Shift+A"},
    };
    for (int t = 0; t < 5; ++t) {
        if (t == 4)
            alarm->addSeparator();
        addItem(alarm, alarmItems[t].name, QString::fromLatin1(alarmItems[t].caption), t,
                [this, t] { AlarmResetClick(t); }, alarmItems[t].shortcut);
    }
    pmMain->addSeparator();
    addItem(pmMain, "mn_ExitProgram", QStringLiteral("Exit Program"), 0, [this] { smnu_ExitProgramClick(); });

    // The tag 3 is both stored on the item and passed as the settings command number.
    addItem(pmSettings, "mn_3DEmulatorConfig", QStringLiteral("3&D Emulator Config"), 3,
            [this] { Files.SettingsMenuCommand(3); }, "Ctrl+Alt+D");
    addItem(pmSettings, "mnNodeSearchConfig", QStringLiteral("Node Search Config"), 0,
            [this] { mnNodeSearchConfigClick(); });
    pmSettings->addSeparator();
    QMenu* mode = addSubMenu(pmSettings, "mn_ModeChange1", QStringLiteral("Operation Mode Change"));
    // A QActionGroup is exclusive by default, so checking one mode unchecks the other.
    auto* modeGroup = new QActionGroup(this);
    modeGroup->setObjectName(QStringLiteral("grpOperationMode"));
    QAction* beginner = addItem(mode, "mn_OpBeginnerMode", QStringLiteral("Beginner Mode"), 0,
                                [this] { mn_OperationModeClick(0); });
    QAction* expert = addItem(mode, "mn_OpExpertMode", QStringLiteral("Expert Mode"), 1,
                              [this] { mn_OperationModeClick(1); });
    for (QAction* a : {beginner, expert}) {
        a->setCheckable(true);
        modeGroup->addAction(a);
    }
    // The app starts in beginner mode. Later, restoreRadioChecks resets the checks from
    // checkedMode_.
    beginner->setChecked(true);
    QMenu* lang = addSubMenu(pmSettings, "mn_LanguageSelect", QStringLiteral("Language Select"));
    // This submenu stays hidden; the language is chosen from the View menu's item set.
    lang->menuAction()->setVisible(false);
    addItem(lang, "mn_Korean", QStringLiteral("Korean"), 5, [this] { Files.SettingsMenuCommand(5); });
    addItem(lang, "mn_English", QStringLiteral("English"), 6, [this] { Files.SettingsMenuCommand(6); });
    // No handler goes to addItem, since the keypad command needs the check fixed first.
    QAction* keypad = addItem(pmSettings, "mn_KeyPadOn", QStringLiteral("&KeyPad ON"), 4, nullptr, "Ctrl+Alt+K");
    keypad->setCheckable(true);
    keypad->setChecked(true);
    // Qt has flipped the check by the time the item triggers; the command
    // flips it itself (as for Ctrl+Alt+K), so it starts from the check the user saw.
    connect(keypad, &QAction::triggered, this, [this, keypad](bool checked) {
        keypad->setChecked(!checked);
        // Command 4 is the same one the form-wide Ctrl+Alt+K action runs.
        Files.SettingsMenuCommand(4);
    });
    pmSettings->addSeparator();
    addItem(pmSettings, "mn_SimulMode", QStringLiteral("Simulation Mode"), 0, [this] { mn_SimulModeClick(); })
        ->setCheckable(true);
    addItem(pmSettings, "mn_UpdateInterval", QStringLiteral("Config Update Interval"), 0,
            [this] { mn_UpdateIntervalClick(); });
    addItem(pmSettings, "mn_CommReset", QStringLiteral("Comm Reset"), 0, [this] { mn_CommResetClick(); });
    addItem(pmSettings, "mn_DevReset", QStringLiteral("Device Reset"), 0, [this] { mn_DevResetClick(); });
    // These four device items are built but hidden; their handlers stay connected.
    for (const char* name : {"mn_SimulMode", "mn_UpdateInterval", "mn_CommReset", "mn_DevReset"})
        menuItem(name)->setVisible(false);

    // Returns a handler that captures the page number by value, so each item opens its own page;
    // the tags below equal those page numbers.
    auto open = [this](int page) { return [this, page] { OpenWorkPage(page); }; };
    addItem(pmOperations, "mn_MotEnvConfig", QStringLiteral("Motion Environment &Config"), 3, open(3), "Ctrl+Alt+C");
    pmOperations->addSeparator();
    QMenu* basic = addSubMenu(pmOperations, "mn_BasicOpContainer", QStringLiteral("Basic Operation"));
    addItem(basic, "mn_Home", QStringLiteral("Return to &Home"), 4, open(4));
    addItem(basic, "mn_P2P", QStringLiteral("&Point to Point"), 5, open(5));
    addItem(basic, "mn_IxLinear", QStringLiteral("Linear Interpolation"), 6, open(6));
    addItem(basic, "mn_IxArc", QStringLiteral("Circular Interpolation"), 7, open(7));
    QMenu* adv = addSubMenu(pmOperations, "mn_AdvOpContainer", QStringLiteral("Advanced Operation"));
    addItem(adv, "mn_MasterSlave", QStringLiteral("Master && Slave"), 8, open(8));
    addItem(adv, "mn_PosCmp", QStringLiteral("Position Compare (CMP)"), 9, open(9));
    addItem(adv, "mn_MPG", QStringLiteral("Manual Pulsar (PA/PB)"), 10, open(10));
    addItem(adv, "mn_ExtSw", QStringLiteral("External Switch"), 11, open(11));
    addItem(adv, "mn_LstMot", QStringLiteral("Listed Motion"), 12, open(12));
    adv->addSeparator();
    addItem(adv, "mn_IxHelical", QStringLiteral("Helical Interpolation"), 13, open(13));
    addItem(adv, "mn_IxSpline", QStringLiteral("Spline Interpolation"), 14, open(14));
    pmOperations->addSeparator();
    QMenu* apps = addSubMenu(pmOperations, "mn_BasicApplication", QStringLiteral("Basic Application"));
    // These four items have empty object names, so menuItem() cannot find them. Their tags 0 to 3
    // reach ManagerClick, which does nothing while ManagerPaths is empty. BuildManagerMenu later
    // removes and replaces them.
    static const char* const formManagers[4] = {"DIO Manager", "A/D Manager", "D/A Manager", "Counter Manager"};
    for (int k = 0; k < 4; ++k)
        addItem(apps, "", QString::fromLatin1(formManagers[k]), k, [this, k] { ManagerClick(k); });

    addItem(pmTools, "mn_Interrupt", QStringLiteral("Interrupt Monitor"), 0, [this] { ShowToolWindow(0); });
    addItem(pmTools, "mn_DebugCenter", QStringLiteral("Debug Center"), 1, [this] { ShowToolWindow(1); });
    addItem(pmTools, "mn_SpeedGraph", QStringLiteral("Velocity Monitor"), 2, [this] { ShowToolWindow(2); });
    pmTools->addSeparator();
    addItem(pmTools, "Trazor1", QStringLiteral("Trazor"), 3, [this] { Trazor1Click(); });

    // The caption is UTF-8 Korean text; each item's tag is its language code.
    QMenu* select = addSubMenu(pmView, "mn_SelectLanguage", QStringLiteral("언어 선택"));
    auto* languageGroup = new QActionGroup(this);
    languageGroup->setObjectName(QStringLiteral("grpLanguage"));
    static const char* const languageCaptions[4] = {"한국어", "영어", "일본어", "중국어"};
    for (int c = 0; c < 4; ++c) {
        QAction* a = addItem(select, LanguageItems[c], QString::fromUtf8(languageCaptions[c]), c,
                             [this, c] { SelectLanguage(c); });
        a->setCheckable(true);
        languageGroup->addAction(a);
    }
    // English starts checked and is the submenu's default action. This matches checkedLanguage_
    // only if that field starts at 1.
    menuItem("mn_SelectLanguageENG")->setChecked(true);
    select->setDefaultAction(menuItem("mn_SelectLanguageENG"));
    // Chinese is hidden but still built, and SelectLanguage still accepts code 3.
    menuItem("mn_SelectLanguageCHN")->setVisible(false);
    // About has no handler, so triggering it does nothing.
    addItem(pmHelp, "mn_AboutKRX", QStringLiteral("About Axiora v3"), 0);

    buildActions();
}

// Form-wide actions with no menu entry. Each key here works anywhere in the window, which the menu
// items' WidgetShortcut keys do not. ac_AlmResetX has no key and runs only when triggered from
// code.
void TMainForm::buildActions() {
    struct Action {
        const char* name;
        int tag;
        const char* shortcut;
        std::function<void()> handler;
    };
    // Each entry's std::function is handed to connect as the slot.
    const Action actions[] = {
        {"ac_SelPlatform", 0, "Ctrl+Alt+P", [this] { OpenWorkPage(0); }},
        {"ac_LoadWorks", 0, "Ctrl+Alt+L", [this] { Files.smnu_LoadWorksClick(this); }},
        {"ac_SaveWorks", 0, "Ctrl+Alt+S", [this] { Files.smnu_SaveWorksClick(this); }},
        {"ac_EmgStopAll", 0, "Ctrl+Alt+Down", [this] { smnu_EMGStopAllClick(); }},
        {"ac_ServoAxisX", 0, "Ctrl+Alt+X", [this] { smnu_ServoControlClick(0); }},
        {"ac_ServoAxisY", 1, "Ctrl+Alt+Y", [this] { smnu_ServoControlClick(1); }},
        {"ac_ServoAxisZ", 2, "Ctrl+Alt+Z", [this] { smnu_ServoControlClick(2); }},
        {"ac_ServoAxisU", 3, "Ctrl+Alt+U", [this] { smnu_ServoControlClick(3); }},
        {"ac_ServoOnAll", 4, "Ctrl+Alt+1", [this] { smnu_ServoControlClick(4); }},
        {"ac_ServoAllOff", 5, "Ctrl+Alt+0", [this] { smnu_ServoControlClick(5); }},
        // Tags 0 and 2 have no settings command: the keys do nothing.
        {"ac_ProgramConfig", 0, "Ctrl+Alt+G", [this] { Files.SettingsMenuCommand(0); }},
        {"ac_IntMonConfig", 2, "Ctrl+Alt+I", [this] { Files.SettingsMenuCommand(2); }},
        {"ac_3DEmulatorConfig", 3, "Ctrl+Alt+D", [this] { Files.SettingsMenuCommand(3); }},
        {"ac_KeyPadOn", 4, "Ctrl+Alt+K", [this] { Files.SettingsMenuCommand(4); }},
        {"ac_MotEnvConfig", 0, "Ctrl+Alt+C", [this] { OpenWorkPage(3); }},
        {"ac_AlmResetX", 0, nullptr, [this] { AlarmResetClick(0); }},
    };
    for (const Action& a : actions) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(a.name));
        action->setProperty("Tag", a.tag);
        if (a.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(a.shortcut)));
            // WindowShortcut makes the key work while any widget in this window has focus.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        connect(action, &QAction::triggered, this, a.handler);
        // A QAction's shortcut is only active once the action is added to a widget; here that
        // widget is the form.
        addAction(action);
    }
}

// Chinese text comes back only when Chinese is the only language set in LanguageMirror. Example:
// {0,0,0,1} gives chn, while {0,1,0,0} goes to LangText with the three other texts.
QString TMainForm::LangText4(const char* kor, const char* eng, const char* jpn, const char* chn) const {
    if (LanguageMirror[3] && !LanguageMirror[0] && !LanguageMirror[1] && !LanguageMirror[2])
        return QString::fromUtf8(chn);
    return LangText(kor, eng, jpn);
}

// A failed write only shows a notice with the ini file path and the error. The caller's change of
// mode or language still takes effect.
void TMainForm::reportSettingWrite(bool written, const std::string& error) {
    if (!written)
        Ask(QStringLiteral("The setting could not be saved.\n") + QString::fromStdString(Files.IniFilePath) +
                QStringLiteral(": ") + QString::fromStdString(error),
            0);
}

// By the time a group item's handler runs, Qt has already moved the check to the clicked item.
// This puts the check back from checkedMode_ and checkedLanguage_. Any mode but 1 checks beginner,
// and a language outside 0 to 3 leaves the language checks alone.
void TMainForm::restoreRadioChecks() {
    menuItem(checkedMode_ == 1 ? "mn_OpExpertMode" : "mn_OpBeginnerMode")->setChecked(true);
    if (checkedLanguage_ >= 0 && checkedLanguage_ < 4)
        menuItem(LanguageItems[checkedLanguage_])->setChecked(true);
}

// --- Servo, alarm reset, emergency stop ----------------------------------

namespace {
// Sends the servo level (1 on, 0 off, as the callers use it) through the call set of the current
// platform. PCI and NWIO share one call, and any other platform sends nothing.
void setServo(int axis, int level) {
    PlatformLibraryCalls& calls = PlatformCalls();
    switch (DevicePlatform.load()) {
    case PlatformRtex: calls.xGnSetServoOn(axis, level); break;
    case PlatformMechatrolink: calls.cGnSetServoOn(axis, level); break;
    case PlatformPci:
    case PlatformNwio: calls.cmGnServoOn_Set(axis, level); break;
    default: break;
    }
}

// Same dispatch as setServo, for the alarm-reset output.
void setAlarmReset(int axis, int level) {
    PlatformLibraryCalls& calls = PlatformCalls();
    switch (DevicePlatform.load()) {
    case PlatformRtex: calls.xGnSetAlarmRes(axis, level); break;
    case PlatformMechatrolink: calls.cGnSetAlarmRes(axis, level); break;
    case PlatformPci:
    case PlatformNwio: calls.cmGnAlarmReset(axis, level); break;
    default: break;
    }
}

// The axis of a status-strip cell; -1 for an empty cell or no strip.
int shownAxis(int cell) {
    // Example: a cell of 4 or -1, or no status strip, gives -1, and the caller then does nothing.
    if (!AxesStatusPannelForm || cell < 0 || cell > 3)
        return -1;
    const int axis = AxesStatusPannelForm->ShownAxes()[static_cast<size_t>(cell)];
    // An entry outside 0 to MaxAxes-1, such as an empty cell, also gives -1.
    return axis >= 0 && axis < MaxAxes ? axis : -1;
}
} // namespace

// Tags 0 to 3 toggle the servo of the axis shown in that status-strip cell. Tag 4 switches every
// axis on, and tag 5 switches every axis off.
void TMainForm::smnu_ServoControlClick(int tag) {
    if (tag >= 0 && tag <= 3) {
        const int axis = shownAxis(tag);
        if (axis < 0)
            return;
        // Toggles from the snapshot: if ServoOn is nonzero, 0 is sent, otherwise 1.
        setServo(axis, AxisStatusSnapshot.ServoOn[axis].load() != 0 ? 0 : 1);
        return;
    }
    const int level = tag == 4 ? 1 : 0;
    // Axes 0 to AxisCount-1 are switched; with a count of 0 nothing is sent.
    const int count = AxisCount.load();
    for (int axis = 0; axis < count; ++axis)
        setServo(axis, level);
}

// Tag 4 drives every axis from 0 to AxisCount-1. Tags 0 to 3 drive the axis shown in that cell,
// and any other tag drives nothing.
void TMainForm::SetAlarmResetOutput(int tag, int level) {
    if (tag == 4) {
        const int count = AxisCount.load();
        for (int axis = 0; axis < count; ++axis)
            setAlarmReset(axis, level);
        return;
    }
    const int axis = shownAxis(tag);
    if (axis >= 0)
        setAlarmReset(axis, level);
}

// Starts an alarm-reset pulse: the output goes to 1 now, and tmrAlarmResetTimer later returns it
// to 0. The tag is recorded so that the timer turns off every output this pulse raised.
void TMainForm::AlarmResetClick(int tag) {
    SetAlarmResetOutput(tag, 1);
    alarmResetHeld_.push_back(tag);
    // Makes the next tick skip the switch-off. A fresh pulse therefore stays on for two timer
    // intervals, and a click during a running pulse extends it to between one and two more
    // intervals.
    AlarmResetPending = 1;
    AlarmResetAxis = tag;
    // A click while the timer runs does not restart it, so the pending tick keeps its time.
    if (!tmrAlarmReset->isActive())
        tmrAlarmReset->start();
}

void TMainForm::tmrAlarmResetTimer() {
    // First tick after a click: clear the flag and leave the outputs on.
    if (AlarmResetPending == 1) {
        AlarmResetPending = 0;
        return;
    }
    // Every output of this pulse goes off, not only the newest one.
    std::vector<int> held;
    // The swap empties alarmResetHeld_ for the next pulse.
    held.swap(alarmResetHeld_);
    if (held.empty())
        held.push_back(AlarmResetAxis);
    std::vector<int> done;
    for (int tag : held) {
        // Each tag goes off once. Example: held {0, 4, 0} switches off tag 0, then tag 4.
        if (std::find(done.begin(), done.end(), tag) != done.end())
            continue;
        done.push_back(tag);
        SetAlarmResetOutput(tag, 0);
    }
    // Stopping the timer lets the next click start it again.
    tmrAlarmReset->stop();
}

void TMainForm::smnu_EMGStopAllClick() {
    // With no status strip, nothing happens.
    if (AxesStatusPannelForm)
        AxesStatusPannelForm->ToggleEmergencyStop();
}

// --- Device commands -------------------------------------------------------

void TMainForm::smnu_ResetDeviceClick() {
    // After confirmation, the reset goes out through the common mm call with no platform check,
    // unlike mn_DevResetClick.
    if (Ask(LangText("디바이스를 리셋 하시겠습니까?", "Do you want to Reset the Device?",
                     "デバイスを リセットなさいますか?"),
            1) == TfrmMsg::kResultOk)
        PlatformCalls().mmGnDeviceReset();
}

void TMainForm::mn_LoadFromDeviceClick() {
    // No axes are loaded, so there is nothing to read back; the user only sees a notice.
    if (AxisCount.load() <= 0) {
        Ask(LangText("로드된 디바이스 정보가 없습니다.", "There's not Loaded device information.",
                     "ロ-ドされた デバイスの 情報が ないです."),
            0);
        return;
    }
    if (Ask(LangText("환경 설정 정보를 디바이스에 설정된 정보로 업데이트 합니다.\n디바이스에 설정된 정보로 "
                     "업데이트 하시겠습니까?",
                     "It will Update config information as device's setting.\nAre you Sure?",
                     "環境設定 情報を デバイスに 設定された 情報で アップデ-トします.\nデバイスに 設定された "
                     "情報で アップデ-トなさいますか?"),
            1) != TfrmMsg::kResultOk)
        return;
    // The configuration is read from the device before either page refreshes, so both pages
    // refresh after it is loaded.
    if (PlatformBaseForm)
        PlatformBaseForm->LoadAxisConfigFromDevice();
    if (WorkPage* config = Page(PageSettings))
        config->ShowConfigFromImage();
    if (WorkPage* home = Page(PageHomeReturn))
        home->LoadWorkData();
}

void TMainForm::mn_SimulModeClick() {
    // Only RTEX and Mechatrolink have a simulation mode; other platforms leave the item untouched.
    const int platform = DevicePlatform.load();
    if (platform != PlatformRtex && platform != PlatformMechatrolink)
        return;
    // Declining still sends level 0, so a "No" turns simulation off and reloads the device as
    // well.
    const int level = Ask(LangText4("시뮬레이션 모드를 적용하시겠습니까?", "Do you want to apply the Simulation mode?",
                                    "シミュレ-ション モ-ドを 適用しますか?", "要切換到?眞模式?"),
                          1) == TfrmMsg::kResultOk
                          ? 1
                          : 0;
    PlatformLibraryCalls& calls = PlatformCalls();
    int count = 0;
    if (platform == PlatformRtex) {
        calls.xGnSetSimulMode(0, level);
        menuItem("mn_SimulMode")->setChecked(level == 1);
        calls.xGnLoadDevice(0, &count);
    } else {
        calls.cGnSetSimulMode(0, level);
        menuItem("mn_SimulMode")->setChecked(level == 1);
        calls.cGnLoadDevice(0, &count);
    }
    // The count from the device load is clamped by LimitAxisCount before the rest of the app sees
    // it.
    AxisCount.store(LimitAxisCount(count));
    AxesPresent.store(1);
    // The platform form rebuilds its axis view for the new count.
    if (PlatformSelectForm)
        PlatformSelectForm->InitPlatformAxes();
}

void TMainForm::mn_DevResetClick() {
    switch (DevicePlatform.load()) {
    // Only RTEX and Mechatrolink have this reset call.
    case PlatformRtex: PlatformCalls().xGnResetDevice(127); break;
    case PlatformMechatrolink: PlatformCalls().cGnResetDevice(127); break;
    default: break;
    }
}

void TMainForm::mn_CommResetClick() {
    switch (DevicePlatform.load()) {
    // Only RTEX and Mechatrolink have this call; every other platform ignores the item.
    case PlatformRtex: PlatformCalls().xGnSetCommStates(0, 0, 0); break;
    case PlatformMechatrolink: PlatformCalls().cGnSetCommStates(0, 0, 0); break;
    default: break;
    }
}

void TMainForm::mn_UpdateIntervalClick() {
    // While the dialog is open, a second click opens no second one.
    if (!UpdateIntervalDlg)
        OpenUpdateIntervalDialog(nullptr);
}

// --- Operation mode and the pages' layout -----------------------------------

void TMainForm::mn_OperationModeClick(int tag) {
    // Tag 0 is beginner and 1 is expert; other tags are ignored.
    if (tag != 0 && tag != 1)
        return;
    // Puts the check back on the current mode, so it stays there if the user declines or clicks
    // the current mode.
    restoreRadioChecks();
    if (tag == checkedMode_)
        return;
    const QString question =
        tag == 1 ? LangText("Expert Mode로 변경하시겠습니까?", "Would yoou change to Expert Mode?",
                            "エキスパ-ト モ-ドに 變更しますか?")
                 : LangText("Beginner Mode로 변경하시겠습니까?", "Would you change to Beginner Mode?",
                            "ビギナ- モ-ドに 變更しますか?");
    if (Ask(question, 1) != TfrmMsg::kResultOk)
        return;
    checkedMode_ = tag;
    // The check now moves to the confirmed mode. Both this check and ExpertMode come from
    // checkedMode_, which SetExpertMode reads.
    restoreRadioChecks();
    std::string error;
    // The setting is written after the mode is changed; a failed write is reported but not undone.
    const bool written = krxsettings::writeExpert(tag == 1, &error);
    reportSettingWrite(written, error);
    ExpertMode = menuItem("mn_OpExpertMode")->isChecked() ? 1 : 0;
    SetExpertMode();
}

// Shows or hides tab sheets from the Expert Mode check, and places rows from ExpertMode. After
// mn_OperationModeClick the two agree. Example in beginner mode on PageLinear: the AccR and DecR
// controls are hidden, GroupBox1 is resized to height 57, Label5 moves to top 130, and
// ExtConfigSet is hidden in both modes.
void TMainForm::SetExpertMode() {
    const bool sheets = menuItem("mn_OpExpertMode")->isChecked();
    const bool expert = ExpertMode != 0;
    for (const PageLayout& layout : ExpertLayouts()) {
        WorkPage* page = Page(layout.page);
        if (!page)
            continue;
        QWidget* form = page->widget();
        for (const char* sheet : layout.expertSheets)
            setSheetShown(form, sheet, sheets);
        for (const char* sheet : layout.alwaysHiddenSheets)
            setSheetShown(form, sheet, false);
        for (const LayoutRow& row : layout.rows) {
            auto* w = form->findChild<QWidget*>(QString::fromLatin1(row.name));
            if (!w)
                continue;
            if (row.hiddenForBeginner)
                w->setVisible(expert);
            const int top = expert ? row.expertTop : row.beginnerTop;
            if (top >= 0)
                w->move(w->x(), top);
            const int height = expert ? row.expertHeight : row.beginnerHeight;
            if (height >= 0)
                w->resize(w->width(), height);
        }
        // Each page is also told the mode, after its layout is set.
        page->SetExpertMode(ExpertMode);
    }
}

// --- Languages ------------------------------------------------------------

int TMainForm::ConfirmLanguageChange() {
    // With no language set the question is English.
    QString text = QStringLiteral("Do you want to convert the language?");
    // Korean wins over Japanese. Only the current flags are read, so the question comes in the
    // language being left; Chinese and English both get English.
    if (LanguageKOR)
        text = QString::fromUtf8("언어를 변환하시겠습니까?");
    else if (LanguageJPN)
        text = QString::fromUtf8("言語を 變換しますか?");
    return Ask(text, 1) == TfrmMsg::kResultOk ? 1 : 0;
}

void TMainForm::SelectLanguage(int code) {
    if (code < 0 || code > 3)
        return;
    // Puts the check back on the current language before anything is asked.
    restoreRadioChecks();
    // Choosing the language already in use changes nothing.
    if (LanguageMirror[static_cast<size_t>(code)])
        return;
    if (!ConfirmLanguageChange())
        return;
    checkedLanguage_ = code;
    restoreRadioChecks();
    // The chosen item also becomes the View submenu's default action.
    menuItem("mn_SelectLanguage")->menu()->setDefaultAction(menuItem(LanguageItems[code]));
    // Exactly one slot in LanguageMirror and one flag end up set. Example: code 2 gives mirror
    // {false, false, true, false} and LanguageJPN 1, with the others 0.
    int* flags[4] = {&LanguageKOR, &LanguageENG, &LanguageJPN, &LanguageCHN};
    for (int i = 0; i < 4; ++i) {
        LanguageMirror[static_cast<size_t>(i)] = i == code;
        *flags[i] = i == code;
    }
    LocaliseMainWindow(code);
    const int active = activeIndex();
    // Only the page showing now, and only one from PageHomeReturn to PageSpline, is told the
    // language here.
    if (active >= PageHomeReturn && active <= PageSpline)
        if (WorkPage* page = Page(active))
            page->SetLanguage(code);
    static const char* const notices[4] = {"언어가 '한국어'로 선택되었습니다.", "Language:'English' was selected.",
                                           "言語が '日本語'に 選擇されました.", "Language:'Chinese' was selected."};
    // The notice is in the new language and appears before the setting is written; a failed write
    // is reported after it.
    Ask(QString::fromUtf8(notices[code]), 0);
    std::string error;
    // The key stored is "KOR", "ENG", "JPN" or "CHN", by the code.
    const bool written = krxsettings::writeLanguage(LanguageKeys[code], &error);
    reportSettingWrite(written, error);
}

// --- Tools and programs ----------------------------------------------------

void TMainForm::ShowToolWindow(int tag) {
    // Tags 0 to 2 pick a tool form; any other tag, or a form that is not created, shows nothing.
    QWidget* w = tag == 0 ? InterruptMonitorForm : tag == 1 ? DebugCenterForm : tag == 2 ? SpeedGraphForm : nullptr;
    if (w) {
        w->show();
        // raise brings an already open window in front of the others.
        w->raise();
    }
}

void TMainForm::Trazor1Click() {
    // Runs the program named Trazor in the executable's own folder; if it is not there, nothing
    // starts.
    startProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/Trazor"));
}

void TMainForm::BuildManagerMenu() {
    // ManagerPaths and ManagerCaptions are rebuilt together, and index k in each is item k's tag.
    ManagerPaths.clear();
    ManagerCaptions.clear();
    QMenu* apps = menuItem("mn_BasicApplication")->menu();
    for (QAction* a : apps->actions()) {
        apps->removeAction(a);
        // deleteLater leaves the deleting to the event loop, so an action still in the middle of
        // its own triggered signal is not destroyed inside it.
        a->deleteLater();
    }
    const int platform = DevicePlatform.load();
    int n = krxsettings::managerCount(platform);
    // A platform with no manager programs hides the submenu.
    if (n < 1) {
        menuItem("mn_BasicApplication")->setVisible(false);
        return;
    }
    // Example: 70 configured programs give 64 items.
    n = std::min(n, MaxManagerItems);
    menuItem("mn_BasicApplication")->setVisible(true);
    for (int k = 0; k < n; ++k) {
        ManagerPaths.push_back(QString::fromStdString(krxsettings::managerPath(platform, k)));
        ManagerCaptions.push_back(QString::fromStdString(krxsettings::managerCaption(platform, k)));
        QAction* item = addItem(apps, "", ManagerCaptions.back(), k, [this, k] { ManagerClick(k); });
        // Only NWIO items get no tooltip with the program path.
        if (platform != PlatformNwio)
            item->setToolTip(ManagerPaths.back());
    }
}

void TMainForm::ManagerClick(int k) {
    // A negative k takes the module kind selected on the settings page as the index; with no
    // settings page it stays -1 and nothing starts. Example: k -1 with kind 2 selected starts
    // ManagerPaths[2].
    if (k < 0) {
        WorkPage* config = Page(PageSettings);
        k = config ? config->SelectedModuleKind() : -1;
    }
    if (k < 0 || k >= static_cast<int>(ManagerPaths.size()))
        return;
    // The stored path goes through programPath, so a drive path or a missing file starts nothing.
    startProgram(programPath(ManagerPaths[static_cast<size_t>(k)]));
}

void TMainForm::tmrCurrTimeTimer() {
    // Shows the current time in the system locale's long format, refreshed on each tick.
    lblCurrTime->setText(QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat));
}
