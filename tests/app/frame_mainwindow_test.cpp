// The main window's languages and caption files, its menu bar, status label
// and commands, against a recording stand-in of the library calls.
#include "DataPaths.h"
#include "FrameFixture.h"
#include "LanguageFiles.h"
#include "KeypadBinding.h"
#include "MainForm.h"
#include "ModalAnswer.h"
#include "MoveFlags.h"
#include "MsgBox.h"
#include "PlaceholderLog.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "QUENSpinEdit.h"
#include "ProcessValues.h"
#include "Prompts.h"
#include "RegisterPlaceholders.h"
#include "SkinImage.h"
#include "SkinResources.h"
#include "SkinTabWidget.h"
#include "WindowDrag.h"
#include "WorkMenuForm.h"
#include "UpdateInterval.h"
#include "TempDirs.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"
#include "AxisStatusSnapshot.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QMouseEvent>
#include <QLocale>
#include <QPointer>
#include <QTime>
#include <QEnterEvent>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using axtest::contains;

// Reads a built-in caption file from the :/lang/ resources; an absent resource gives an empty
// QString, so a comparison fails instead of the test stopping.
QString resourceText(const char* file) {
    QFile f(QStringLiteral(":/lang/") + QString::fromLatin1(file));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// LanguageFileCaptions is global, so it is cleared to keep one case's captions out of the next.
class MainWindowTest : public axtest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        LanguageFileCaptions.clear();
    }
    // The settings file as text; cases search it for the keys a command should have written.
    std::string iniText() { return axtest::readFile(dirs.data() / "krx.ini"); }
    // The tab caption as ShownCaption gives it, not the raw tab text.
    QString tab(int index) { return ShownCaption(main().pgcMainContainer->tabText(index)); }
};

// --- Caption files -------------------------------------------------------

TEST(CaptionFiles, BuiltInFilesHoldEveryKeyInOrderWithinTheLimit) {
    InitSkinResources();
    for (const char* file : {"AX3KoKR.ini", "AX3EnUS.ini", "AX3jaJP.ini", "AX3ChCN.ini"}) {
        // Every built-in file must be the [MainForm] line followed by exactly CaptionKeyCount
        // key=value lines in CaptionKeys order (blank lines skipped), each value non-empty and
        // within CaptionByteLimit as codePageBytes counts it.
        const QStringList lines = resourceText(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1 + languagefiles::CaptionKeyCount) << file;
        EXPECT_EQ(lines[0], QStringLiteral("[MainForm]")) << file;
        for (int i = 0; i < languagefiles::CaptionKeyCount; ++i) {
            // The key is the text before the first '='; the value is everything after it, so a
            // value may itself contain '='.
            const QString key = lines[i + 1].section(QLatin1Char('='), 0, 0);
            const QString value = lines[i + 1].section(QLatin1Char('='), 1);
            EXPECT_EQ(key, QString::fromLatin1(languagefiles::CaptionKeys[size_t(i)].key)) << file;
            EXPECT_FALSE(value.isEmpty()) << file << " " << key.toStdString();
            EXPECT_LE(languagefiles::codePageBytes(value), languagefiles::CaptionByteLimit)
                << file << " " << key.toStdString();
        }
    }
}

// A caption and the part of it cutCaption keeps.
struct CutCase {
    const char* text;
    const char* kept;
};

// Bytes are counted in the code page, where each Hangul syllable takes two. "ab" plus 14 syllables
// is 2 + 28 = 30 bytes: dropping one byte would split the last syllable, so the whole syllable
// goes and 26 + 2 = 28 bytes remain.
TEST(CaptionFiles, ValuesAreCutTo29BytesBetweenCharacters) {
    const CutCase cases[] = {
        {"12345678901234567890123456789", "12345678901234567890123456789"},   // 29: whole
        {"123456789012345678901234567890", "12345678901234567890123456789"},  // 30: last byte goes
        {"가나다라마바사아자차카타파하거", "가나다라마바사아자차카타파하"},    // 30 -> 28, no half character
        {"a가나다라마바사아자차카타파하", "a가나다라마바사아자차카타파하"},    // 29 whole
        {"ab가나다라마바사아자차카타파하", "ab가나다라마바사아자차카타파"},    // the last character would be half
        {"", ""},
    };
    for (const CutCase& c : cases)
        EXPECT_EQ(languagefiles::cutCaption(QString::fromUtf8(c.text)).toStdString(), c.kept) << c.text;
}

// readCaptionFile always returns one entry per caption key: values are trimmed ("  Help me  "
// becomes "Help me"), keys absent from the file map to empty strings, and a file that does not
// exist gives every key empty.
TEST_F(MainWindowTest, CaptionFileReadsUtf8OrCp949AndMissingKeysAreEmpty) {
    const fs::path utf8 = dirs.root() / "utf8.ini";
    std::ofstream(utf8) << "[MainForm]\nMainMenu=메인\nHelp=  Help me  \n";
    auto v = languagefiles::readCaptionFile(utf8.string());
    EXPECT_EQ(v.size(), size_t(languagefiles::CaptionKeyCount));
    EXPECT_EQ(v["MainMenu"], QString::fromUtf8("메인"));
    EXPECT_EQ(v["Help"], QStringLiteral("Help me"));
    EXPECT_EQ(v["View"], QString());

    // "한국어" in the Korean code page.
    const fs::path cp949 = dirs.root() / "cp949.ini";
    // Written in binary mode so the bytes reach the file unchanged; the reader must notice they
    // are not UTF-8 and decode them in the Korean code page.
    std::ofstream(cp949, std::ios::binary) << "[MainForm]\nMainMenu=\xC7\xD1\xB1\xB9\xBE\xEE\n";
    v = languagefiles::readCaptionFile(cp949.string());
    EXPECT_EQ(v["MainMenu"], QString::fromUtf8("한국어"));

    v = languagefiles::readCaptionFile((dirs.root() / "none.ini").string());
    EXPECT_EQ(v.size(), size_t(languagefiles::CaptionKeyCount));
    for (const auto& [key, value] : v)
        EXPECT_TRUE(value.isEmpty()) << key;
}

// At start a built-in caption file is copied into the data folder only where none is there; a
// user's own file is kept byte for byte.
TEST_F(MainWindowTest, MissingCaptionFilesAreCopiedIntoTheDataFolderAndOthersKept) {
    fs::create_directories(dirs.data());
    std::ofstream(dirs.data() / "AX3KoKR.ini") << "[MainForm]\nMainMenu=mine\n";
    start(false);
    EXPECT_EQ(axtest::readFile(dirs.data() / "AX3KoKR.ini"), "[MainForm]\nMainMenu=mine\n");
    for (const char* file : {"AX3EnUS.ini", "AX3jaJP.ini", "AX3ChCN.ini"})
        EXPECT_EQ(QString::fromStdString(axtest::readFile(dirs.data() / file)), resourceText(file)) << file;
}

// With Chinese chosen, tabs, menu labels, menu items and LanguageFileCaptions come from the
// Chinese file, while LangText, given Korean, English and Japanese texts, returns the English one.
TEST_F(MainWindowTest, ChineseTakesTabsFromItsFileAndPromptsAreEnglish) {
    writeIni("[KRX]\nLANGUAGE=CHN\n");
    TMainForm& m = start();
    EXPECT_EQ(LanguageCHN, 1);
    EXPECT_EQ(tab(PageHomeReturn), QString::fromUtf8("原點復歸"));
    EXPECT_EQ(tab(PageP2P), QString::fromUtf8("單軸/多軸移動"));
    EXPECT_EQ(tab(PageSpline), QString::fromUtf8("樣條插補"));
    EXPECT_EQ(LanguageFileCaptions["Op1PosCompare"], QString::fromUtf8("位置比較輸出"));
    EXPECT_EQ(m.lblMenu[0]->text(), QString::fromUtf8("主選單(M)"));
    EXPECT_EQ(m.menuItem("mn_SelPlatform")->text(), QString::fromUtf8("選擇平台(&P)"));
    EXPECT_EQ(m.LangText("한", "English", "日"), QStringLiteral("English"));
}

// Compiled-in captions serve English. After the Japanese file is removed, LocaliseMainWindow(2)
// still translates the tabs, which are compiled in, while the menu label, the menu item and the
// file captions, which come only from the file, are empty.
TEST_F(MainWindowTest, CompiledInTabsAndAFileMissingLeavesCaptionsEmpty) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    EXPECT_EQ(tab(PageMasterSlave), QStringLiteral("Master&Slave Move"));
    EXPECT_EQ(m.lblMenu[2]->text(), QStringLiteral("Operations"));
    EXPECT_EQ(m.menuItem("mn_ServoAllOnOff")->text(), QStringLiteral("Servo ON / OFF"));
    fs::remove(dirs.data() / "AX3jaJP.ini");
    m.LocaliseMainWindow(2);
    EXPECT_EQ(tab(PageP2P), QString::fromUtf8("單/多軸 移送"));
    EXPECT_EQ(m.lblMenu[0]->text(), QString());
    EXPECT_EQ(m.menuItem("mn_SelPlatform")->text(), QString());
    EXPECT_EQ(LanguageFileCaptions["Op1Point2Point"], QString());
}

// With no language named (krx.ini naming another, or no krx.ini and a system
// language other than the four) the program is English through and through:
// the English flag is set, so the work pages' tabs are captioned at the start
// and again after a platform switch, as with a language chosen.
struct NoLanguageCase {
    const char* name;
    const char* ini;  // null: no krx.ini
};

// One run per NoLanguageCase: no settings file at all, or a file naming an unsupported language.
class NoLanguageTest : public MainWindowTest, public ::testing::WithParamInterface<NoLanguageCase> {};

TEST_P(NoLanguageTest, EnglishIsSetAndTheTabsFollowIt) {
    const NoLanguageCase& c = GetParam();
    if (c.ini) {
        writeIni(c.ini);
    } else {
        // With no settings file the system locale decides, so the case is skipped where that
        // locale names a supported language and English would not be expected.
        const QLocale::Language system = QLocale::system().language();
        if (system == QLocale::Korean || system == QLocale::Japanese || system == QLocale::Chinese)
            GTEST_SKIP() << "the system language names one of the four";
    }
    TMainForm& m = start();
    EXPECT_EQ(LanguageENG, 1);
    EXPECT_EQ(LanguageKOR + LanguageJPN + LanguageCHN, 0);
    // The mirror's slots run Korean, English, Japanese, Chinese, as the other cases' arrays show;
    // LanguageCode 1 is English.
    EXPECT_EQ(m.LanguageMirror, (std::array<int, 4>{0, 1, 0, 0}));
    EXPECT_EQ(m.LanguageCode(), 1);
    EXPECT_EQ(tab(PageHomeReturn), QStringLiteral("Home Return"));
    // The platform switch may ask questions; Prompts answers them in order, and the tabs must come
    // back in English afterwards.
    Prompts p({"OK", "Cancel"});
    PlatformSelectForm->PlatformSelect(2);
    EXPECT_EQ(tab(PageHomeReturn), QStringLiteral("Home Return"));
    EXPECT_EQ(tab(PageP2P), QStringLiteral("Point to Point"));
    EXPECT_EQ(tab(PageSpline), QStringLiteral("Spline Interporlation"));
}

// Names each instance after its param.name, giving readable test names such as .../NoSettingsFile.
INSTANTIATE_TEST_SUITE_P(Start, NoLanguageTest,
                         ::testing::Values(NoLanguageCase{"NoSettingsFile", nullptr},
                                           NoLanguageCase{"AnotherLanguage", "[KRX]\nLANGUAGE=DEU\n"}),
                         [](const ::testing::TestParamInfo<NoLanguageCase>& i) { return std::string(i.param.name); });

// --- Status label, start tab, menu bar -------------------------------------

TEST_F(MainWindowTest, LibraryResultShowsTheCodeOrTheBoardText) {
    // On platform 2 only the number is shown. On platform 0 the text is asked of the library with
    // a 260-character buffer; with the second argument 0 the code and text are joined with " : ",
    // and with the default argument only the library's text is shown.
    TMainForm& m = start(false);
    DevicePlatform.store(2);
    m.ShowLibraryResult(-5);
    EXPECT_EQ(m.lblAppState->text(), QStringLiteral("-5"));
    DevicePlatform.store(0);
    m.ShowLibraryResult(-5, 0);
    EXPECT_EQ(m.lblAppState->text(), QStringLiteral("-5 : Unknown error"));
    EXPECT_TRUE(contains(calls, "mmErrGetString(-5, 260)"));
    fake->errorText = "Invalid axis";
    m.ShowLibraryResult(-3);
    EXPECT_EQ(m.lblAppState->text(), QStringLiteral("Invalid axis"));
}

// Settings command 5 sets the library's language mode to 1, loads string 0 with a 255-character
// buffer and shows the loaded text as the start tab's caption.
TEST_F(MainWindowTest, ResourceLanguageSetsTheLibraryModeAndTheStartTab) {
    TMainForm& m = start(false);
    fake->startText = "Start";
    Prompts p({"OK"});
    m.Files.SettingsMenuCommand(5);
    EXPECT_TRUE(contains(calls, "SetLanguageMode(1)"));
    EXPECT_TRUE(contains(calls, "StringLoad(0, 255)"));
    EXPECT_EQ(tab(PageStartup), QStringLiteral("Start"));
}

// Each of the six menu-bar images opens its menu at the label's bottom-left, 20 pixels down (the
// label's height); tag 6 has no menu, and clicking tag 7 must open nothing and not fail.
TEST_F(MainWindowTest, MenuBarImagePopsItsMenuUnderTheLabel) {
    TMainForm& m = start();
    for (int k = 0; k < 6; ++k) {
        QTest::mouseClick(m.imgMenu[k], Qt::LeftButton);
        QMenu* menu = m.menuOfTag(k);
        ASSERT_TRUE(menu);
        EXPECT_TRUE(menu->isVisible()) << k;
        EXPECT_EQ(menu->pos(), m.lblMenu[k]->mapToGlobal(QPoint(0, 20))) << k;
        menu->hide();
    }
    EXPECT_EQ(m.menuOfTag(6), nullptr);
    m.sbtnMainMenu0Click(7);  // nothing opens
}


// --- Commands -------------------------------------------------------------

// A page carrying the controls the expert layout moves, and a recorder of
// the frame's calls on it.
class LayoutPage final : public QWidget, public WorkPage {
public:
    // Builds a Work tab and a speed tab named tabP2PSettings_WorkSpeed, with four named controls
    // at y 50 on the Work tab. The expert layout finds controls by object name, so these names
    // must match exactly; the counters record the frame's calls on the page.
    explicit LayoutPage(int index) : index_(index) {
        tabs = new QTabWidget(this);
        tabs->addTab(new QWidget, QStringLiteral("Work"));
        auto* speed = new QWidget;
        speed->setObjectName(QStringLiteral("tabP2PSettings_WorkSpeed"));
        tabs->addTab(speed, QStringLiteral("Speed"));
        for (const char* name : {"csedtP2P_Pos1", "lblP2P_Pos1", "lblP2P_AccR", "csedtP2P_DecR"}) {
            auto* w = new QWidget(tabs->widget(0));
            w->setObjectName(QString::fromLatin1(name));
            w->setGeometry(10, 50, 80, 20);
        }
    }
    QWidget* widget() override { return this; }
    int pageIndex() const override { return index_; }
    void SetLanguage(int) override {}
    void InitPlatformAxes(int, bool) override {}
    // Counted so a case can tell whether Load From Device reloaded an open page.
    void LoadWorkData() override { ++loads; }
    void SaveWorkData() override {}
    StopKind frameStopKind() const override { return StopKind::Decelerate; }
    void Stop(StopKind) override {}
    void WaitUntilIdle() override {}
    void OnClose() override {}
    void SetExpertMode(int e) override { expert = e; }
    // Counted so a case can tell whether the configuration page was redrawn from the work data
    // image.
    void ShowConfigFromImage() override { ++reshown; }
    // ManagerClick reads this when given no sender; -1 until a case sets it.
    int SelectedModuleKind() const override { return moduleKind; }
    QWidget* control(const char* name) { return findChild<QWidget*>(QString::fromLatin1(name)); }

    QTabWidget* tabs;
    int index_;
    // expert stays -1 until SetExpertMode is called.
    int loads = 0, reshown = 0, expert = -1, moduleKind = -1;
};

class CommandTest : public MainWindowTest {
protected:
    QAction* item(const char* name) { return main().menuItem(name); }
    std::vector<std::string> since(size_t from) {
        return std::vector<std::string>(calls.begin() + static_cast<long>(from), calls.end());
    }
};

struct ServoCase {
    int platform;
    int tag;
    // Stored into both axis 5 and axis 2, the axes shown in the cells that tags 0 and 3 pick.
    int servoOn;  // ServoOn of the shown axis
    std::vector<std::string> sent;
};

// Tags 0 to 3 pick the shown cell and toggle that axis to the opposite of its ServoOn; cell 1 is
// -1 (empty) and cell 2 holds axis 70, beyond AxisCount 3, so both send nothing. Tags 4 and 5
// switch every axis 0 to AxisCount-1 on or off. Platforms 0 and 1 use the cm calls, 2 the x calls,
// 3 the c calls.
TEST_F(CommandTest, ServoTogglesTheShownAxisAndSwitchesAll) {
    start(false);
    AxisCount.store(3);
    AxesStatusPannelForm->ShownAxes() = {5, -1, 70, 2};
    const ServoCase cases[] = {
        {0, 0, 1, {"cmGnServoOn_Set(5, 0)"}},
        {0, 0, 0, {"cmGnServoOn_Set(5, 1)"}},
        {1, 3, 1, {"cmGnServoOn_Set(2, 0)"}},
        {2, 0, 0, {"xGnSetServoOn(5, 1)"}},
        {3, 0, 1, {"cGnSetServoOn(5, 0)"}},
        {0, 1, 0, {}},  // an empty cell
        {0, 2, 0, {}},  // a cell outside the axes
        {2, 4, 0, {"xGnSetServoOn(0, 1)", "xGnSetServoOn(1, 1)", "xGnSetServoOn(2, 1)"}},
        {3, 5, 0, {"cGnSetServoOn(0, 0)", "cGnSetServoOn(1, 0)", "cGnSetServoOn(2, 0)"}},
    };
    for (const ServoCase& c : cases) {
        DevicePlatform.store(c.platform);
        AxisStatusSnapshot.ServoOn[5].store(c.servoOn);
        AxisStatusSnapshot.ServoOn[2].store(c.servoOn);
        // Cleared before each case so only that case's calls are compared.
        calls.clear();
        main().smnu_ServoControlClick(c.tag);
        EXPECT_EQ(calls, c.sent) << c.platform << " tag " << c.tag;
    }
}

// Reset2ndaxis1 resets the axis in cell 1 (axis 6): it sets the output, starts a 1000 ms timer,
// and only the second tick releases the output and stops the timer.
TEST_F(CommandTest, AlarmResetPulseReleasesEveryOutputItSet) {
    start(false);
    TMainForm& m = main();
    AxesStatusPannelForm->ShownAxes() = {4, 6, -1, 3};
    calls.clear();
    item("Reset2ndaxis1")->trigger();
    EXPECT_EQ(calls, std::vector<std::string>{"cmGnAlarmReset(6, 1)"});
    EXPECT_TRUE(m.tmrAlarmReset->isActive());
    EXPECT_EQ(m.tmrAlarmReset->interval(), 1000);
    m.tmrAlarmResetTimer();  // first tick: only the pending flag
    EXPECT_EQ(calls.size(), 1u);
    m.tmrAlarmResetTimer();
    EXPECT_EQ(calls.back(), "cmGnAlarmReset(6, 0)");
    EXPECT_FALSE(m.tmrAlarmReset->isActive());

    // A second command during the pulse: both outputs are off after the tick that ends it.
    calls.clear();
    // Trace: axis 4 is set, one tick passes, axis 3 is set during the pulse, and a tick later
    // still only the two set calls exist; the next tick releases both axes. AlarmResetAxis keeps
    // the last axis commanded, 3.
    m.AlarmResetClick(0);
    m.tmrAlarmResetTimer();
    m.AlarmResetClick(3);
    m.tmrAlarmResetTimer();
    EXPECT_EQ(calls.size(), 2u);
    m.tmrAlarmResetTimer();
    EXPECT_EQ(calls, (std::vector<std::string>{"cmGnAlarmReset(4, 1)", "cmGnAlarmReset(3, 1)",
                                               "cmGnAlarmReset(4, 0)", "cmGnAlarmReset(3, 0)"}));
    EXPECT_EQ(m.AlarmResetAxis, 3);

    // Every axis on RTEX; an empty cell sets nothing.
    DevicePlatform.store(2);
    AxisCount.store(2);
    calls.clear();
    m.AlarmResetClick(4);
    m.AlarmResetClick(2);
    m.tmrAlarmResetTimer();
    m.tmrAlarmResetTimer();
    EXPECT_EQ(calls, (std::vector<std::string>{"xGnSetAlarmRes(0, 1)", "xGnSetAlarmRes(1, 1)",
                                               "xGnSetAlarmRes(0, 0)", "xGnSetAlarmRes(1, 0)"}));
}

// The emergency stop goes straight to the status strip's toggle, with no question shown.
TEST_F(CommandTest, EmergencyStopTogglesTheStripWithoutAQuestion) {
    start(false);
    ClearPlaceholderCalls();
    item("mn_EMGStopAll")->trigger();
    EXPECT_TRUE(contains(PlaceholderCalls(), "TAxesStatusPannelForm.ToggleEmergencyStop()"));
}

// With no axes, Load From Device shows a notice with OK only. Reset Device asks first: Cancel
// sends nothing, OK sends the reset. On RTEX and MECHATROLINK the comm and device resets send at
// once with no question; on platform 0 they send nothing.
TEST_F(CommandTest, DeviceCommandsAskWhereTheyShould) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start(false);
    AxisCount.store(0);
    {
        Prompts p({"OK"});
        item("mn_LoadFromDevice")->trigger();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "There's not Loaded device information.");
        EXPECT_FALSE(MsgBox->btnCancel->isVisibleTo(MsgBox));
    }
    calls.clear();
    {
        Prompts p({"Cancel", "OK"});
        m.smnu_ResetDeviceClick();
        EXPECT_TRUE(calls.empty());
        m.smnu_ResetDeviceClick();
        ASSERT_EQ(p.texts.size(), 2u);
        EXPECT_EQ(p.texts[1], "Do you want to Reset the Device?");
        EXPECT_EQ(calls, std::vector<std::string>{"mmGnDeviceReset()"});
    }
    struct Case {
        int platform;
        const char* item;
        const char* sent;
    };
    const Case cases[] = {{2, "mn_CommReset", "xGnSetCommStates(0, 0, 0)"},
                          {3, "mn_CommReset", "cGnSetCommStates(0, 0, 0)"},
                          {2, "mn_DevReset", "xGnResetDevice(127)"},
                          {3, "mn_DevReset", "cGnResetDevice(127)"}};
    for (const Case& c : cases) {
        DevicePlatform.store(c.platform);
        calls.clear();
        // Given no answers, so any question shown would have no reply; the case then checks that
        // none was asked.
        Prompts p({});
        item(c.item)->trigger();
        EXPECT_TRUE(p.texts.empty()) << c.item;
        EXPECT_EQ(calls, std::vector<std::string>{c.sent});
    }
    DevicePlatform.store(0);
    calls.clear();
    m.mn_CommResetClick();
    m.mn_DevResetClick();
    EXPECT_TRUE(calls.empty());
}

// Cancel leaves the open page's load count unchanged; OK reloads the open page once, and a page
// never opened is not created. Once the configuration page is open, Load From Device redraws it
// from the image.
TEST_F(CommandTest, LoadFromDeviceReshowsTheOpenPagesAfterTheQuestion) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    LayoutPage* config = nullptr;
    LayoutPage* home = nullptr;
    // The factories record the page they make so the case can inspect the pages the frame creates.
    PageRegistry().pages[PageSettings] = [&](QWidget*) {
        auto p = std::make_unique<LayoutPage>(PageSettings);
        config = p.get();
        return p;
    };
    PageRegistry().pages[PageHomeReturn] = [&](QWidget*) {
        auto p = std::make_unique<LayoutPage>(PageHomeReturn);
        home = p.get();
        return p;
    };
    TMainForm& m = start(false);
    AxisCount.store(4);
    m.OpenWorkPage(PageHomeReturn);
    ASSERT_TRUE(home);
    const int loads = home->loads;
    {
        Prompts p({"Cancel", "OK"});
        m.mn_LoadFromDeviceClick();
        EXPECT_EQ(home->loads, loads);
        m.mn_LoadFromDeviceClick();
        ASSERT_EQ(p.texts.size(), 2u);
        EXPECT_EQ(p.texts[0], "It will Update config information as device's setting.\nAre you Sure?");
    }
    EXPECT_EQ(home->loads, loads + 1);
    EXPECT_EQ(config, nullptr);  // never opened: nothing made
    m.OpenWorkPage(PageSettings);
    ASSERT_TRUE(config);
    {
        Prompts p({"OK"});
        m.mn_LoadFromDeviceClick();
    }
    EXPECT_EQ(config->reshown, 1);
}

// OK sends simulation mode 1 and checks the item; Cancel sends 0 and clears it. Either way the
// device is then loaded, AxesPresent becomes 1 and AxisCount takes the fake's axis count for that
// platform.
TEST_F(CommandTest, SimulationModeOnRtexAndMechatrolink) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start(false);
    struct Case {
        int platform;
        const char* answer;
        const char* sent;
        const char* load;
        bool checked;
    };
    const Case cases[] = {{2, "OK", "xGnSetSimulMode(0, 1)", "xGnLoadDevice", true},
                          {2, "Cancel", "xGnSetSimulMode(0, 0)", "xGnLoadDevice", false},
                          {3, "OK", "cGnSetSimulMode(0, 1)", "cGnLoadDevice", true}};
    for (const Case& c : cases) {
        DevicePlatform.store(c.platform);
        AxesPresent.store(0);
        calls.clear();
        Prompts p({c.answer});
        m.mn_SimulModeClick();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Do you want to apply the Simulation mode?");
        EXPECT_EQ(calls.at(0), c.sent);
        EXPECT_EQ(calls.at(1), c.load);
        EXPECT_EQ(m.menuItem("mn_SimulMode")->isChecked(), c.checked);
        EXPECT_EQ(AxesPresent.load(), 1);
        EXPECT_EQ(AxisCount.load(), c.platform == 2 ? fake->rtexAxes : fake->mechAxes);
    }
    // The Chinese question is its own.
    LanguageENG = 0;
    LanguageCHN = 1;
    m.LanguageMirror = {0, 0, 0, 1};
    Prompts p({"Cancel"});
    m.mn_SimulModeClick();
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0], "要切換到?眞模式?");
}

// Cancel keeps Beginner checked and writes no EXPERT key. OK checks Expert, sets ExpertMode,
// writes EXPERT=ON, moves the Pos1 pair to y 209, shows AccR and the speed tab, and passes 1 to
// each open page; triggering the checked item again asks nothing. Beginner moves them back to 132
// and 139 and hides AccR, DecR and the speed tab.
TEST_F(CommandTest, ExpertModeAsksWritesAndLaysOutThePages) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    LayoutPage* p2p = nullptr;
    PageRegistry().pages[PageP2P] = [&](QWidget*) {
        auto p = std::make_unique<LayoutPage>(PageP2P);
        p2p = p.get();
        return p;
    };
    TMainForm& m = start();
    m.OpenWorkPage(PageP2P);
    ASSERT_TRUE(p2p);
    {
        Prompts p({"Cancel"});
        item("mn_OpExpertMode")->trigger();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Would yoou change to Expert Mode?");
    }
    EXPECT_TRUE(item("mn_OpBeginnerMode")->isChecked());
    EXPECT_FALSE(item("mn_OpExpertMode")->isChecked());
    EXPECT_EQ(iniText().find("EXPERT"), std::string::npos);
    {
        Prompts p({"OK"});
        item("mn_OpExpertMode")->trigger();
        EXPECT_EQ(p.texts.size(), 1u);
    }
    EXPECT_TRUE(item("mn_OpExpertMode")->isChecked());
    EXPECT_EQ(ExpertMode, 1);
    EXPECT_NE(iniText().find("EXPERT=ON"), std::string::npos);
    EXPECT_EQ(p2p->control("csedtP2P_Pos1")->y(), 209);
    EXPECT_EQ(p2p->control("lblP2P_Pos1")->y(), 209);
    EXPECT_TRUE(p2p->control("lblP2P_AccR")->isVisibleTo(p2p));
    EXPECT_TRUE(p2p->tabs->isTabVisible(1));
    EXPECT_EQ(p2p->expert, 1);
    {
        Prompts p({});
        item("mn_OpExpertMode")->trigger();  // already checked: no question
        EXPECT_TRUE(p.texts.empty());
    }
    EXPECT_TRUE(item("mn_OpExpertMode")->isChecked());
    {
        Prompts p({"OK"});
        item("mn_OpBeginnerMode")->trigger();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Would you change to Beginner Mode?");
    }
    EXPECT_EQ(ExpertMode, 0);
    EXPECT_NE(iniText().find("EXPERT=OFF"), std::string::npos);
    EXPECT_EQ(p2p->control("csedtP2P_Pos1")->y(), 132);
    EXPECT_EQ(p2p->control("lblP2P_Pos1")->y(), 139);
    EXPECT_FALSE(p2p->control("lblP2P_AccR")->isVisibleTo(p2p));
    EXPECT_FALSE(p2p->control("csedtP2P_DecR")->isVisibleTo(p2p));
    EXPECT_FALSE(p2p->tabs->isTabVisible(1));
}

// The active language's item asks nothing, and Cancel changes nothing. OK asks, then confirms in
// the new language; the flags, the mirror, the checked and default items, krx.ini, the tabs and
// the menu labels all follow, and later questions are in Japanese.
TEST_F(CommandTest, LanguageCommandAsksRecaptionsAndWrites) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    {
        Prompts p({});
        item("mn_SelectLanguageENG")->trigger();  // the active language asks nothing
        EXPECT_TRUE(p.texts.empty());
    }
    {
        Prompts p({"Cancel"});
        item("mn_SelectLanguageJPN")->trigger();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Do you want to convert the language?");
    }
    EXPECT_EQ(LanguageENG, 1);
    EXPECT_EQ(LanguageJPN, 0);
    EXPECT_TRUE(item("mn_SelectLanguageENG")->isChecked());
    EXPECT_NE(iniText().find("LANGUAGE=ENG"), std::string::npos);
    {
        Prompts p({"OK", "OK"});
        item("mn_SelectLanguageJPN")->trigger();
        ASSERT_EQ(p.texts.size(), 2u);
        EXPECT_EQ(p.texts[1], "言語が '日本語'に 選擇されました.");
    }
    EXPECT_EQ(LanguageJPN, 1);
    EXPECT_EQ(LanguageENG, 0);
    EXPECT_EQ(m.LanguageMirror, (std::array<int, 4>{0, 0, 1, 0}));
    EXPECT_TRUE(item("mn_SelectLanguageJPN")->isChecked());
    EXPECT_EQ(item("mn_SelectLanguage")->menu()->defaultAction(), item("mn_SelectLanguageJPN"));
    EXPECT_NE(iniText().find("LANGUAGE=JPN"), std::string::npos);
    EXPECT_EQ(tab(PageP2P), QString::fromUtf8("單/多軸 移送"));
    EXPECT_EQ(m.lblMenu[0]->text(), QString::fromUtf8("メイン(M)"));
    // Japanese prompts from now on.
    Prompts p({"Cancel"});
    item("mn_SelectLanguageKOR")->trigger();
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0], "言語を 變換しますか?");
}

TEST_F(CommandTest, AnUnwritableSettingsFileDoesNotStopTheCommand) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    fs::remove(dirs.data() / "krx.ini");
    // A folder where krx.ini should be makes the write fail; the language still switches, and the
    // last prompt reports that the setting was not saved.
    fs::create_directory(dirs.data() / "krx.ini");  // a folder cannot be written as the file
    Prompts p({"OK", "OK", "OK"});
    item("mn_SelectLanguageKOR")->trigger();
    ASSERT_EQ(p.texts.size(), 3u);
    EXPECT_EQ(p.texts[2].rfind("The setting could not be saved.", 0), 0u);
    EXPECT_EQ(LanguageKOR, 1);
    EXPECT_EQ(m.LanguageCode(), 0);
}

// The table implies platform 0 reads [PCI_MANAGER], 1 [nWIO_MANAGER], 2 [RTEX_MANAGER] and 3
// [MECH_MANAGER]. A count of "lots" gives no items, 100000 is held to 64, and the Applications
// item is hidden when there are none. An item's text is its name and its tool tip its path,
// relative to the data folder.
TEST_F(CommandTest, ManagerMenuFollowsThePlatformsSection) {
    const fs::path tool = dirs.data() / "my tools" / "dio manager.sh";
    fs::create_directories(tool.parent_path());
    const fs::path marker = dirs.data() / "started";
    // The script creates the marker when run; owner_all makes it executable.
    std::ofstream(tool) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    fs::permissions(tool, fs::perms::owner_all);
    writeIni("[KRX]\nLANGUAGE=ENG\n[RTEX_MANAGER]\nMANAGER_CNT=2\nRTEX_PATH_MANAGER0=my tools\\dio manager.sh\n"
             "RTEX_MANAGER0=DIO\nRTEX_PATH_MANAGER1=missing.sh\nRTEX_MANAGER1=Gone\n"
             "[PCI_MANAGER]\nMANAGER_CNT=0\n[MECH_MANAGER]\nMANAGER_CNT=lots\n"
             "[nWIO_MANAGER]\nMANAGER_CNT=100000\n");
    TMainForm& m = start(false);
    QAction* apps = item("mn_BasicApplication");
    struct Case {
        int platform;
        int items;
    };
    for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{1, 64}, Case{2, 2}}) {
        DevicePlatform.store(c.platform);
        m.BuildManagerMenu();
        EXPECT_EQ(apps->isVisible(), c.items > 0) << c.platform;
        EXPECT_EQ(apps->menu()->actions().size(), c.items) << c.platform;
    }
    EXPECT_EQ(apps->menu()->actions()[0]->text(), QStringLiteral("DIO"));
    EXPECT_EQ(apps->menu()->actions()[1]->toolTip(), QStringLiteral("missing.sh"));
    // A path naming nothing starts nothing, and neither do a sender index of 5 or a sender-less
    // click with no configuration page open.
    apps->menu()->actions()[1]->trigger();  // a path naming nothing starts nothing
    m.ManagerClick(5);
    m.ManagerClick();  // no configuration page: no module kind
    EXPECT_FALSE(fs::exists(marker));
    // Without a sender, the configuration page's selected module kind.
    LayoutPage* config = nullptr;
    PageRegistry().pages[PageSettings] = [&](QWidget*) {
        auto p = std::make_unique<LayoutPage>(PageSettings);
        config = p.get();
        return p;
    };
    AxisCount.store(4);
    m.OpenWorkPage(PageSettings);
    ASSERT_TRUE(config);
    config->moduleKind = 1;
    m.ManagerClick();
    EXPECT_FALSE(fs::exists(marker));
    config->moduleKind = 0;
    m.ManagerClick();
    // The selected module kind picks the item: kind 1 runs nothing, kind 0 runs item 0's script.
    // The process runs apart from the test, so the marker is awaited for up to 10000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(marker); }, 10000));
}

// With the window active and no menu open, Ctrl+Alt+K switches the keypad and writes the opposite
// KEYPAD value, and Ctrl+Alt+D shows the 3D view configuration window.
TEST_F(CommandTest, WindowShortcutsActWithNoMenuOpen) {
    writeIni("[KRX]\nLANGUAGE=ENG\nKEYPAD=ON\n");
    TMainForm& m = start();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    const bool keypad = item("mn_KeyPadOn")->isChecked();
    QTest::keyClick(&m, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_NE(item("mn_KeyPadOn")->isChecked(), keypad);
    EXPECT_NE(iniText().find(keypad ? "KEYPAD=OFF" : "KEYPAD=ON"), std::string::npos);
    QTest::keyClick(&m, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    bool shown = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == QStringLiteral("3D View Configuration"))
            shown = true;
    EXPECT_TRUE(shown);
    // Closed afterwards so that no later case finds the configuration window still open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == QStringLiteral("3D View Configuration"))
            w->close();
}

// Settings > KeyPad ON as the user clicks it: each click switches the
// keypad once (check, krx.ini and whether a field's press opens it), and so
// does Ctrl+Alt+K.
TEST_F(CommandTest, KeypadItemSwitchesOncePerClick) {
    writeIni("[KRX]\nLANGUAGE=ENG\nKEYPAD=ON\n");
    TMainForm& m = start();
    // The keypad library as beside the program, which enables the item.
    ASSERT_EQ(LoadKeypadLibraryFrom(QStringLiteral(AXIORA_OUT_DIR "/libPadentry.so")), 1);
    QAction* keypad = nullptr;
    for (QAction* a : m.pmSettings->actions())
        if (a->text() == QStringLiteral("&KeyPad ON"))
            keypad = a;
    ASSERT_TRUE(keypad);
    keypad->setEnabled(true);
    ASSERT_TRUE(keypad->isChecked());
    ASSERT_EQ(KeypadMode.load(), 1);

    QWidget form;
    auto* edit = new TQUENSpinEdit(&form);
    AttachKeypad(edit);
    form.show();
    // Whether a press on the field opens the keypad (cancelled when it does).
    auto keypadOpens = [edit] {
        axtest::ModalAnswer answer([](QWidget* pad) { axtest::PressButton(pad, QStringLiteral("key_Cancel")); }, 200);
        QTest::mouseClick(edit, Qt::LeftButton);
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
        return answer.answered();
    };
    ASSERT_TRUE(keypadOpens());

    keypad->trigger();
    EXPECT_FALSE(keypad->isChecked());
    EXPECT_EQ(KeypadMode.load(), 0);
    EXPECT_NE(iniText().find("KEYPAD=OFF"), std::string::npos) << iniText();
    EXPECT_FALSE(keypadOpens());

    keypad->trigger();
    EXPECT_TRUE(keypad->isChecked());
    EXPECT_EQ(KeypadMode.load(), 1);
    EXPECT_NE(iniText().find("KEYPAD=ON"), std::string::npos) << iniText();
    EXPECT_TRUE(keypadOpens());

    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    QTest::keyClick(&m, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(keypad->isChecked());
    EXPECT_EQ(KeypadMode.load(), 0);
    EXPECT_NE(iniText().find("KEYPAD=OFF"), std::string::npos) << iniText();
    EXPECT_FALSE(keypadOpens());
    FreeKeypadLibrary();
}

// With the main menu open, Ctrl+Alt+D and Ctrl+Alt+Down go to the menu, not to the window's
// shortcuts. With AxisCount 0, Load From Device would have shown its notice, so an empty prompt
// list shows neither command ran.
TEST_F(CommandTest, AnOpenMenuDoesNotActOnShortcuts) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    AxisCount.store(0);
    m.sbtnMainMenu0Click(0);
    ASSERT_TRUE(m.pmMain->isVisible());
    Prompts p({});
    QTest::keyClick(m.pmMain, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(m.pmMain, Qt::Key_Down, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(p.texts.empty());  // Load From Device would have shown its notice
    m.pmMain->hide();
}

// Tool window 0 is the interrupt monitor and 2 the speed graph; 7 leaves the debug centre hidden.
// The clock uses the system's long time format and is compared with the time read before and after
// the tick, in case a second passes between them. The update interval dialog, opened on RTEX, is
// made once and reused.
TEST_F(CommandTest, ToolWindowsClockAndUpdateInterval) {
    TMainForm& m = start();
    m.ShowToolWindow(0);
    EXPECT_TRUE(InterruptMonitorForm->isVisible());
    m.ShowToolWindow(2);
    EXPECT_TRUE(SpeedGraphForm->isVisible());
    m.ShowToolWindow(7);
    EXPECT_FALSE(DebugCenterForm->isVisible());
    const QString before = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    m.tmrCurrTimeTimer();
    const QString after = QLocale::system().toString(QTime::currentTime(), QLocale::LongFormat);
    EXPECT_TRUE(m.lblCurrTime->text() == before || m.lblCurrTime->text() == after);
    DevicePlatform.store(2);
    m.mn_UpdateIntervalClick();
    QPointer<TUpdateInterval> first = UpdateIntervalDlg;
    ASSERT_TRUE(first);
    m.mn_UpdateIntervalClick();
    EXPECT_EQ(UpdateIntervalDlg, first);
    delete first.data();
}

// Each item carries its Tag property and shortcut. The Chinese language item and mn_LanguageSelect
// are hidden, and Expert and Beginner share one action group.
TEST_F(CommandTest, MenusCarryTheirItemsTagsAndShortcuts) {
    TMainForm& m = start(false);
    struct Case {
        const char* name;
        int tag;
        const char* shortcut;
    };
    const Case cases[] = {{"mn_SelPlatform", 0, "Ctrl+Alt+P"}, {"mn_LoadFromDevice", 0, "Ctrl+Alt+D"},
                          {"mn_EMGStopAll", 0, "Ctrl+Alt+Down"}, {"mn_ServoAllOff", 5, "Ctrl+Alt+0"},
                          {"Resetallaxes1", 4, "Ctrl+Shift+A"}, {"mn_3DEmulatorConfig", 3, "Ctrl+Alt+D"},
                          {"mn_KeyPadOn", 4, "Ctrl+Alt+K"}, {"mn_IxSpline", 14, ""},
                          {"mn_MotEnvConfig", 3, "Ctrl+Alt+C"}, {"Trazor1", 3, ""}};
    for (const Case& c : cases) {
        QAction* a = m.menuItem(c.name);
        ASSERT_TRUE(a) << c.name;
        EXPECT_EQ(a->property("Tag").toInt(), c.tag) << c.name;
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(c.shortcut)) << c.name;
    }
    EXPECT_TRUE(m.menuItem("mn_ServoAllOnOff")->menu());
    EXPECT_TRUE(m.menuItem("mn_AlarmReset")->menu());
    EXPECT_FALSE(m.menuItem("mn_SelectLanguageCHN")->isVisible());
    EXPECT_FALSE(m.menuItem("mn_LanguageSelect")->isVisible());
    EXPECT_EQ(m.menuItem("mn_OpExpertMode")->actionGroup(), m.menuItem("mn_OpBeginnerMode")->actionGroup());
    EXPECT_EQ(m.menuItem("mn_BasicApplication")->menu()->actions().size(), 4);
}


// --- Skin -------------------------------------------------------------------

QImage pixels(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The picture a state of a strip shows in an image of size.
QImage statePiece(const char* resource, int state, QSize size) {
    // The strip holds its states side by side, state k starting at x = k × width: a 128-wide
    // toolbar image's state 2 begins at x 256.
    return pixels(LoadSkinPicture(QString::fromLatin1(resource)).copy(state * size.width(), 0, size.width(), size.height()));
}

bool shows(SkinImage* img, const char* resource, int state) {
    // Both sides are converted to one pixel format, so only the pixels decide equality.
    return pixels(img->picture()) == statePiece(resource, state, img->size());
}

// Sent straight to the control, bypassing the window system, at local point (2, 2).
void enter(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &e);
}
void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Each picture must load; where a size is given it must match, and an empty size skips the check.
// The toolbar list leaves out tags 1 and 2.
TEST(Skin, EveryPictureIsBuiltInAtItsSize) {
    struct Picture {
        QString name;
        QSize size;
    };
    std::vector<Picture> pictures{
        {"BMP_MAIN_LAYOUT", {1020, 750}},  {"BMP_TAB_ACT", {93, 20}},         {"BMP_MMENU_SIZE0", {200, 20}},
        {"BMP_MMENU_SIZE1", {280, 20}},    {"BMP_MMENU_SIZE2", {336, 20}},    {"BMP_WORKMENU_LEFT", {155, 596}},
        {"BMP_WORKMENU_BODYPATTERN", {1, 1}}, {"BMP_BAS_OP", {432, 92}},       {"BMP_ADV_OP", {432, 92}},
        {"BMP_APP_OP", {432, 92}},         {"BMP_TOOLBTNSBAS_NOR", {264, 44}}, {"BMP_TOOLBTNSADV_NOR", {264, 44}},
        {"BMP_TOOLBTNSBAS_ACT", {264, 44}}, {"BMP_TOOLBTNSADV_ACT", {264, 44}}, {"BMP_SEL_PLATF", {550, 425}},
        {"BMP_START_BG", {940, 611}},
    };
    for (int b = 0; b < 3; ++b)
        pictures.push_back({QStringLiteral("BMP_SYS_BTN%1").arg(b), {64, 16}});
    for (int t : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        pictures.push_back({QStringLiteral("BMP_MAIN_TB%1").arg(t), {128, 38}});
    for (int t = 0; t < 5; ++t)
        pictures.push_back({QStringLiteral("BMP_PLATF_DEV%1").arg(t), {339, 113}});
    for (const char* other : {"MSG_TITLE_LOGO", "MSG_TITLE_BAR", "MSG_FRAME", "MSG_BG", "DropDown", "DropLeft",
                              "BMP_MOVEAXIS_SELECT"})
        pictures.push_back({QString::fromLatin1(other), {}});
    for (const Picture& p : pictures) {
        const QPixmap pm = LoadSkinPicture(p.name);
        ASSERT_FALSE(pm.isNull()) << p.name.toStdString();
        if (p.size.isValid()) {
            EXPECT_EQ(pm.size(), p.size) << p.name.toStdString();
        }
    }
}

// With no axes present the work button ignores hover and shows state 2 once left, while the
// platform button (tag 0) lights and returns. With axes present the table gives, per platform and
// tag, the state on hover and after leaving: tag 9 lights on platform 0 but stays at 2 on platform
// 1. A disabled image still follows hover and leave.
TEST_F(CommandTest, ToolbarLooksFollowAxesAndPlatform) {
    TMainForm& m = start();
    m.AxesPresentMirror = 0;
    m.imgToolBar[5]->drawState(LoadSkinPicture("BMP_MAIN_TB5"), 0);
    enter(m.imgToolBar[5]);
    EXPECT_TRUE(shows(m.imgToolBar[5], "BMP_MAIN_TB5", 0));  // hover changes nothing
    leave(m.imgToolBar[5]);
    EXPECT_TRUE(shows(m.imgToolBar[5], "BMP_MAIN_TB5", 2));
    enter(m.imgToolBar[0]);
    EXPECT_TRUE(shows(m.imgToolBar[0], "BMP_MAIN_TB0", 1));  // the platform button reacts
    leave(m.imgToolBar[0]);
    EXPECT_TRUE(shows(m.imgToolBar[0], "BMP_MAIN_TB0", 0));
    // A press without axes opens nothing.
    QTest::mouseClick(m.imgToolBar[5], Qt::LeftButton);
    EXPECT_FALSE(m.sheetVisible(PageP2P));

    struct Case {
        int platform;
        int tag;
        int hover, left;
    };
    m.AxesPresentMirror = 1;
    const Case cases[] = {{0, 9, 1, 0}, {1, 9, 2, 2}, {1, 11, 2, 2}, {1, 12, 2, 2}, {1, 8, 1, 0},
                          {2, 8, 2, 2}, {3, 10, 2, 2}, {2, 12, 2, 2}, {3, 5, 1, 0}};
    for (const Case& c : cases) {
        DevicePlatform.store(c.platform);
        const std::string res = "BMP_MAIN_TB" + std::to_string(c.tag);
        m.onToolBarMouseHover(c.tag);
        EXPECT_TRUE(shows(m.imgToolBar[c.tag], res.c_str(), c.hover)) << c.platform << " " << c.tag;
        m.onToolBarMouseLeave(c.tag);
        EXPECT_TRUE(shows(m.imgToolBar[c.tag], res.c_str(), c.left)) << c.platform << " " << c.tag;
    }
    // An image the platform disables still paints hover and leave.
    DevicePlatform.store(0);
    m.imgToolBar[9]->setEnabled(false);
    enter(m.imgToolBar[9]);
    EXPECT_TRUE(shows(m.imgToolBar[9], "BMP_MAIN_TB9", 1));
    leave(m.imgToolBar[9]);
    EXPECT_TRUE(shows(m.imgToolBar[9], "BMP_MAIN_TB9", 0));
}

// A press opens the button's page and shows its mark; the next press hides the old mark and
// records its tag in PreviousToolMark. Pressing the active page's button calls nothing, and the
// mark comes before its button among the panel's children, so it is painted underneath.
TEST_F(CommandTest, ToolbarPressOpensItsPageOnceAndRemembersTheMark) {
    TMainForm& m = start();
    ASSERT_EQ(m.AxesPresentMirror, 1);
    QTest::mouseClick(m.imgToolBar[4], Qt::LeftButton);
    EXPECT_EQ(m.activeIndex(), PageHomeReturn);
    EXPECT_TRUE(m.activeMark(4)->isVisible());
    QTest::mouseClick(m.imgToolBar[5], Qt::LeftButton);
    EXPECT_EQ(m.activeIndex(), PageP2P);
    EXPECT_EQ(m.PreviousToolMark, 4);
    EXPECT_FALSE(m.activeMark(4)->isVisible());
    // The active page's own button does nothing.
    ClearPlaceholderCalls();
    QTest::mouseClick(m.imgToolBar[5], Qt::LeftButton);
    EXPECT_TRUE(PlaceholderCalls().empty());
    // The mark lies behind its button.
    const QObjectList& kids = m.pnlLeftC_ToolBarCenter->children();
    EXPECT_LT(kids.indexOf(m.activeMark(5)), kids.indexOf(m.imgToolBar[5]));
}

// A menu-bar image shows state 1 on hover, 2 when selected and 0 once left; tag 5 uses the SIZE0
// face. The stay-on-top button toggles on each click and keeps state 2 after leaving while on;
// system button 1 minimises the window.
TEST_F(CommandTest, MenuLabelAndSystemButtonLooks) {
    TMainForm& m = start();
    struct Case {
        int tag;
        const char* face;
    };
    for (const Case& c : {Case{0, "BMP_MMENU_SIZE0"}, Case{1, "BMP_MMENU_SIZE1"}, Case{2, "BMP_MMENU_SIZE2"},
                          Case{5, "BMP_MMENU_SIZE0"}}) {
        enter(m.imgMenu[c.tag]);
        EXPECT_TRUE(shows(m.imgMenu[c.tag], c.face, 1)) << c.tag;
        m.onMainMenuMouseSelect(c.tag);
        EXPECT_TRUE(shows(m.imgMenu[c.tag], c.face, 2)) << c.tag;
        leave(m.imgMenu[c.tag]);
        EXPECT_TRUE(shows(m.imgMenu[c.tag], c.face, 0)) << c.tag;
    }
    SkinImage* top = m.imgSysBtn[2];
    enter(top);
    EXPECT_TRUE(shows(top, "BMP_SYS_BTN2", 1));
    QTest::mouseClick(top, Qt::LeftButton);
    EXPECT_TRUE(m.StayOnTop());
    leave(top);
    EXPECT_TRUE(shows(top, "BMP_SYS_BTN2", 2));  // keeps its pressed look
    QTest::mouseClick(top, Qt::LeftButton);
    EXPECT_FALSE(m.StayOnTop());
    leave(top);
    EXPECT_TRUE(shows(top, "BMP_SYS_BTN2", 0));
    EXPECT_TRUE(m.isVisible());
    QTest::mouseClick(m.imgSysBtn[1], Qt::LeftButton);
    EXPECT_TRUE(m.isMinimized());
}

TEST_F(CommandTest, FrameImagesShowTheLayoutUnderTheirPanels) {
    TMainForm& m = start();
    const QPixmap layout = LoadSkinPicture("BMP_MAIN_LAYOUT");
    for (const char* name : {"imgEmg", "imgTopC_MenuBar", "imgBottomContainer", "imgTopC__Left", "imgLeftC_Bar"}) {
        auto* img = m.findChild<SkinImage*>(QString::fromLatin1(name));
        ASSERT_TRUE(img) << name;
        // A nested image is assumed to sit at its parent's origin, so the parent's position within
        // the main window picks the part of the layout to compare.
        const QPoint at = img->parentWidget() == &m ? img->pos() : img->parentWidget()->mapTo(&m, QPoint(0, 0));
        EXPECT_EQ(pixels(img->picture()), pixels(layout.copy(QRect(at, img->size())))) << name;
    }
    EXPECT_EQ(m.findChild<SkinImage*>("imgEmg")->size(), QSize(50, 50));
}

// The window system's move as the drag asks for it: counted, and taken or
// not as the case says, while the observer is installed.
int systemMoves = 0;
// Read by countSystemMove as its answer: true means the window system took the move.
bool systemMoveTaken = false;
bool countSystemMove(QWindow*) {
    ++systemMoves;
    return systemMoveTaken;
}
// Swaps in the counter for the life of the object and restores the kept function on destruction,
// so later cases use the real system move.
struct SystemMoveObserved {
    WindowDrag::SystemMoveFn kept = WindowDrag::SystemMove();
    SystemMoveObserved() { WindowDrag::SystemMove() = countSystemMove; }
    ~SystemMoveObserved() { WindowDrag::SystemMove() = kept; }
};

// A press on the title and its corners, a pointer travel with the button
// held, a release, as the window system delivers them: a click or a travel
// short of the drag distance starts no move of the window system's and
// moves nothing; a drag starts one, or where the window system offers none
// the window follows the pointer.
TEST_F(CommandTest, TheTitleAndItsCornersDragTheWindowOnlyPastTheDragDistance) {
    TMainForm& m = start();
    const int distance = QApplication::startDragDistance();
    ASSERT_GT(distance, 1);
    struct Case {
        const char* gesture;
        QPoint travel;
        bool taken;    // the window system moves windows
        int moves;     // moves of the window system's asked for
        bool follows;  // the window follows the pointer itself
    };
    const Case cases[] = {
        {"click", {0, 0}, true, 0, false},
        {"short travel", {distance - 1, 0}, true, 0, false},
        {"drag", {30, 20}, true, 1, false},
        {"click, no system move", {0, 0}, false, 0, false},
        {"short travel, no system move", {0, distance - 1}, false, 0, false},
        {"drag, no system move", {30, 20}, false, 1, true},
    };
    SystemMoveObserved observed;
    for (const char* name : {"imgTopC__Left", "pnlTopC__Right", "pnlTopC_TitleBarCenter", "lblKrxTitle"}) {
        auto* part = m.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(part) << name;
        for (const Case& c : cases) {
            systemMoves = 0;
            systemMoveTaken = c.taken;
            const QPoint from = m.pos();
            const QPoint press(5, 5);
            // Press at (5, 5); no system move may start before the pointer travels.
            QTest::mousePress(part, Qt::LeftButton, {}, press);
            EXPECT_EQ(systemMoves, 0) << name << ", " << c.gesture << ": at the press";
            // The travel in four steps, as a hand moves; the window may
            // move under the pointer meanwhile.
            const QPoint pressed = part->mapToGlobal(press);
            // The travel comes in quarters (travel × k / 4), and each target is mapped from screen
            // coordinates, since the window may move under the pointer.
            for (int k = 1; k <= 4 && !c.travel.isNull(); ++k)
                QTest::mouseMove(part, part->mapFromGlobal(pressed + c.travel * k / 4));
            QTest::mouseRelease(part, Qt::LeftButton, {}, part->mapFromGlobal(pressed + c.travel));
            EXPECT_EQ(systemMoves, c.moves) << name << ", " << c.gesture;
            EXPECT_EQ(m.pos(), c.follows ? from + c.travel : from) << name << ", " << c.gesture;
            // Moved back so each case starts from the same place.
            m.move(from);
        }
    }
}

// Centred means within two pixels of the main window's centre. A second window of the same size
// opens 24 pixels right and down of the first; Escape hides it, and shown again it goes back to
// that place. The 3D settings window is deleted once closed; a message box is centred on the main
// window even while another window is active.
TEST_F(CommandTest, ToolWindowsOpenOverTheMainWindowCascadedAndCloseOnEscape) {
    TMainForm& m = start();
    const QRect mainArea = m.frameGeometry();
    const QPoint corner = m.screen()->availableGeometry().topLeft();
    // Centred to the pixel (halves round either way).
    auto centred = [&](const QWidget* w) { return (w->geometry().center() - mainArea.center()).manhattanLength() <= 2; };
    m.ShowToolWindow(0);
    QWidget* first = InterruptMonitorForm;
    ASSERT_TRUE(first->isVisible());
    EXPECT_TRUE(centred(first));
    EXPECT_NE(first->pos(), corner);
    // A second window of the same size opens cascaded from the first.
    m.ShowToolWindow(1);
    QWidget* second = DebugCenterForm;
    ASSERT_TRUE(second->isVisible());
    EXPECT_EQ(second->pos(), first->pos() + QPoint(24, 24));
    EXPECT_TRUE(mainArea.contains(second->geometry().center()));
    // Escape closes a tool window; shown again it takes its place again.
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_FALSE(second->isVisible());
    second->move(corner);
    m.ShowToolWindow(1);
    EXPECT_EQ(second->pos(), first->pos() + QPoint(24, 24));
    QTest::keyClick(first, Qt::Key_Escape);
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_FALSE(first->isVisible());
    m.ShowToolWindow(2);
    EXPECT_TRUE(centred(SpeedGraphForm));
    // The 3D view's settings window, made on demand, too.
    m.Files.SettingsMenuCommand(3);
    ASSERT_TRUE(Emulator3DConfigForm);
    EXPECT_TRUE(mainArea.contains(Emulator3DConfigForm->geometry().center()));
    EXPECT_NE(Emulator3DConfigForm->pos(), SpeedGraphForm->pos());
    QTest::keyClick(Emulator3DConfigForm.data(), Qt::Key_Escape);
    // Runs the queued deletion so the QPointer can be checked as cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(Emulator3DConfigForm);
    // A message box is centred on the main window whichever window is active.
    SpeedGraphForm->activateWindow();
    QPoint boxCentre;
    // The callback runs while the box is open, so its geometry is taken then.
    Prompts p({"OK"}, [&] { boxCentre = MsgBox->geometry().center(); });
    m.Ask(QStringLiteral("Where am I?"), 0);
    EXPECT_LE((boxCentre - mainArea.center()).manhattanLength(), 2);
    SpeedGraphForm->close();
}

// x = left + (w - tw)/2 and y = top + (h - th)/2 + 1, plus one more when inactive: (93 - 40)/2 =
// 26 gives 36, (21 - 13)/2 = 4 gives 5 or 6. In the third case (20 - 25)/2 = -2, halving toward
// zero.
TEST(Skin, TabCaptionsAreCentredOnTheirRow) {
    // dx and dy are integer halves; the active caption sits one pixel higher.
    EXPECT_EQ(SkinTabBar::captionOrigin(QRect(10, 0, 93, 21), QSize(40, 13), true), QPoint(36, 5));
    EXPECT_EQ(SkinTabBar::captionOrigin(QRect(10, 0, 93, 21), QSize(40, 13), false), QPoint(36, 6));
    EXPECT_EQ(SkinTabBar::captionOrigin(QRect(0, 2, 20, 20), QSize(25, 13), false), QPoint(-2, 7));
}

// The '&' stays in the caption as written, and the active tab's top middle pixel must match the
// top middle of the tab face.
TEST_F(CommandTest, TabsAreOwnerDrawnWithTheirTextAsWritten) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    auto* bar = qobject_cast<SkinTabBar*>(m.pgcMainContainer->tabBar());
    ASSERT_TRUE(bar);
    m.OpenWorkPage(PageMasterSlave);
    EXPECT_EQ(bar->caption(PageMasterSlave), QStringLiteral("Master&Slave Move"));
    // The active tab carries the tab face.
    const QImage shot = bar->grab().toImage();
    const QRect r = bar->tabRect(PageMasterSlave);
    const QImage face = LoadSkinPicture("BMP_TAB_ACT").toImage();
    EXPECT_EQ(shot.pixelColor(r.left() + r.width() / 2, r.top()), face.pixelColor(face.width() / 2, 0));
}

// With every page open, each visible tab is RowHeight high and the last ends inside the container.
// A click selects its tab without moving any, so the same point still hits it. A cut caption ends
// in an ellipsis and is whole in its tool tip; with few pages open the caption is whole and the
// tool tip empty.
TEST_F(CommandTest, EveryOpenTabStaysInTheRowWhereTheUserClickedIt) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    auto* bar = qobject_cast<SkinTabBar*>(m.pgcMainContainer->tabBar());
    ASSERT_TRUE(bar);
    for (int page = FirstWorkPage; page <= LastWorkPage; ++page)
        m.OpenWorkPage(page);
    // The tabs share the row: none reaches past it, each is 22 pixels high.
    int right = 0;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i)) {
            EXPECT_EQ(bar->tabRect(i).height(), SkinTabBar::RowHeight) << i;
            right = std::max(right, bar->tabRect(i).right());
        }
    EXPECT_LT(right, m.pgcMainContainer->width());
    // A click on any tab selects it and moves no tab: a second click at the
    // same point lands on the same tab.
    for (int i : {int(LastWorkPage), int(PageDeviceInfo), int(PageHelical), int(PageWorkMenu)}) {
        const QRect before = bar->tabRect(i);
        QTest::mouseClick(bar, Qt::LeftButton, {}, before.center());
        EXPECT_EQ(m.activeIndex(), i);
        EXPECT_EQ(bar->tabRect(i), before) << i;
        EXPECT_EQ(bar->tabAt(before.center()), i);
    }
    // With every page open the row is full: a caption is shortened, and is whole in the tab's tool tip.
    const QString caption = bar->caption(PageCircular);
    const QString shown = bar->shownCaption(PageCircular);
    EXPECT_TRUE(shown.size() < caption.size() && shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(bar->tabToolTip(PageCircular), caption);
    // With few pages open every caption is whole.
    m.mnCloseAllOtherPagesClick();
    m.OpenWorkPage(PageCircular);
    EXPECT_EQ(bar->shownCaption(PageCircular), QStringLiteral("Circular Interporlation"));
    EXPECT_EQ(bar->tabToolTip(PageCircular), QString());
}

// English keeps the designed x and widths. For codes 2 and 3 each label grows to fit its text,
// never below its designed width, with its image matching and each starting one pixel right of the
// previous; code 1 restores the design.
TEST_F(CommandTest, MenuBarFacesWidenForCaptionsThatDoNotFitThem) {
    writeIni("[KRX]\nLANGUAGE=ENG\n");
    TMainForm& m = start();
    // English fits the designed faces.
    const int designed[6][2] = {{16, 50}, {66, 70}, {136, 84}, {220, 50}, {270, 50}, {320, 50}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(m.imgMenu[k]->geometry(), QRect(designed[k][0], 0, designed[k][1], 20)) << k;
        EXPECT_EQ(m.lblMenu[k]->geometry(), m.imgMenu[k]->geometry()) << k;
    }
    // Japanese and Chinese captions keep every glyph; the faces stay side by side.
    for (int code : {2, 3}) {
        m.LocaliseMainWindow(code);
        for (int k = 0; k < 6; ++k) {
            QLabel* l = m.lblMenu[k];
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << code << " " << k;
            EXPECT_GE(l->width(), designed[k][1]);
            EXPECT_EQ(m.imgMenu[k]->geometry(), l->geometry());
            if (k > 0) {
                EXPECT_EQ(l->x(), m.lblMenu[k - 1]->geometry().right() + 1) << code << " " << k;
            }
        }
    }
    m.LocaliseMainWindow(1);
    EXPECT_EQ(m.lblMenu[5]->geometry(), QRect(320, 0, 50, 20));
}

TEST_F(CommandTest, AxisStatesLieInTheBottomBarOffThePageArea) {
    TMainForm& m = start();
    m.OpenWorkPage(PageP2P);
    ASSERT_TRUE(m.pnlWorkBgBottom->isVisible());
    // The page area in main-window coordinates; none of the bottom-bar axis labels may overlap it,
    // the status label or the clock.
    const QRect pages(m.pnlMainContainer->mapTo(&m, QPoint(0, 0)), m.pnlMainContainer->size());
    for (int i = 0; i < 4; ++i)
        for (QLabel* l : {m.lblButtomAxisLable[i], m.lblButtomAxis[i]}) {
            const QRect r(l->mapTo(&m, QPoint(0, 0)), l->size());
            EXPECT_FALSE(r.intersects(pages)) << i;
            EXPECT_FALSE(r.intersects(QRect(m.lblAppState->mapTo(&m, QPoint(0, 0)), m.lblAppState->size())));
            EXPECT_FALSE(r.intersects(QRect(m.lblCurrTime->mapTo(&m, QPoint(0, 0)), m.lblCurrTime->size())));
        }
}

// --- Work menu ----------------------------------------------------------------

TEST(WorkMenu, TagsOpenTheirPages) {
    // The table implies three ranges: 3000 to 3004 give pages 3 to 7, 3010 to 3014 give 8 to 12,
    // and 3020 and 3021 give 13 and 14; the tags next to them give -1.
    const std::pair<int, int> cases[] = {{3000, 3}, {3002, 5}, {3004, 7}, {3005, -1}, {3010, 8}, {3014, 12},
                                         {3015, -1}, {3020, 13}, {3021, 14}, {3022, -1}, {2999, -1}};
    for (auto [tag, page] : cases)
        EXPECT_EQ(TWorkMenuForm::PageOfTag(tag), page) << tag;
}

// The work menu lies on its own sheet. Bas5 opens no page, Bas2 opens P2P; the cursor shows
// whether a tile works on the current platform, and on RTEX Adv0 is forbidden yet still opens
// Master/Slave when clicked. On platform 1 the forbidden tiles open nothing, and with no axes Bas0
// opens nothing either.
TEST_F(CommandTest, WorkMenuTilesOpenPagesByPlatform) {
    TMainForm& m = start();
    auto* menu = static_cast<TWorkMenuForm*>(WorkMenuForm->widget());
    ASSERT_EQ(menu->parentWidget(), m.sheet(PageWorkMenu));
    QTest::mouseClick(menu->tile("imgWorkMenuBas5"), Qt::LeftButton);
    EXPECT_FALSE(m.sheetVisible(PageP2P));
    QTest::mouseClick(menu->tile("imgWorkMenuBas2"), Qt::LeftButton);
    EXPECT_TRUE(m.sheetVisible(PageP2P));
    EXPECT_EQ(m.activeIndex(), PageP2P);
    EXPECT_EQ(menu->tile("imgWorkMenuAdv0")->cursor().shape(), Qt::PointingHandCursor);

    DevicePlatform.store(2);
    menu->EnableWorkMenuItems();
    EXPECT_EQ(menu->tile("imgWorkMenuAdv0")->cursor().shape(), Qt::ForbiddenCursor);
    EXPECT_EQ(menu->tile("imgWorkMenuApp0")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(menu->label("lblWorkMenuAdvLabel1")->isEnabled());
    EXPECT_TRUE(menu->label("lblWorkMenuAdvLabel0")->isEnabled());
    QTest::mouseClick(menu->tile("imgWorkMenuAdv0"), Qt::LeftButton);
    EXPECT_EQ(m.activeIndex(), PageMasterSlave);

    DevicePlatform.store(1);
    menu->EnableWorkMenuItems();
    EXPECT_EQ(menu->tile("imgWorkMenuAdv2")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(menu->tile("imgWorkMenuAdv3")->cursor().shape(), Qt::ForbiddenCursor);
    for (const char* none : {"imgWorkMenuAdv1", "imgWorkMenuAdv3", "imgWorkMenuAdv4", "imgWorkMenuApp1"}) {
        menu->WorkMenuClick(menu->tile(none));
        EXPECT_NE(m.activeIndex(), TWorkMenuForm::PageOfTag(menu->tile(none)->tag())) << none;
    }
    menu->WorkMenuClick(menu->tile("imgWorkMenuApp0"));
    EXPECT_EQ(m.activeIndex(), PageHelical);

    AxisCount.store(0);
    menu->WorkMenuClick(menu->tile("imgWorkMenuBas0"));
    EXPECT_NE(m.activeIndex(), PageSettings);
}

// The hover face is state 1 of the face strip with the lit icon, the second 44-pixel cell of the
// active icon strip, drawn at (50, 10); leaving restores the normal picture exactly, and hovering
// App3 changes nothing.
TEST_F(CommandTest, WorkMenuTileLooks) {
    start();
    auto* menu = static_cast<TWorkMenuForm*>(WorkMenuForm->widget());
    menu->FormPaint();
    SkinImage* bas1 = menu->tile("imgWorkMenuBas1");
    const QImage normal = pixels(bas1->picture());
    enter(bas1);
    const QImage hover = pixels(bas1->picture());
    EXPECT_NE(hover, normal);
    // The hover face with the lit icon in the middle of the tile.
    const QImage face = statePiece("BMP_BAS_OP", 1, bas1->size());
    EXPECT_EQ(hover.pixel(3, 50), face.pixel(3, 50));
    const QImage icon = pixels(LoadSkinPicture("BMP_TOOLBTNSBAS_ACT").copy(44, 0, 44, 44));
    EXPECT_EQ(hover.copy(50, 10, 44, 44).pixel(22, 22), icon.pixel(22, 22));
    leave(bas1);
    EXPECT_EQ(pixels(bas1->picture()), normal);
    SkinImage* app3 = menu->tile("imgWorkMenuApp3");
    const QImage before = pixels(app3->picture());
    enter(app3);
    EXPECT_EQ(pixels(app3->picture()), before);
}

} // namespace
