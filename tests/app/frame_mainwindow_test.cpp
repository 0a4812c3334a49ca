// The main window's languages and caption files, its menu bar, status label
// and commands, against a recording stand-in of the library calls.
#include "DataPaths.h"
#include "FrameFixture.h"
#include "LanguageFiles.h"
#include "MainForm.h"
#include "MoveFlags.h"
#include "MsgBox.h"
#include "PlaceholderLog.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "Prompts.h"
#include "RegisterPlaceholders.h"
#include "SkinImage.h"
#include "SkinResources.h"
#include "TempDirs.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using axtest::contains;

QString resourceText(const char* file) {
    QFile f(QStringLiteral(":/lang/") + QString::fromLatin1(file));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class MainWindowTest : public axtest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        LanguageFileCaptions.clear();
    }
    std::string iniText() { return axtest::readFile(dirs.data() / "krx.ini"); }
    QString tab(int index) { return ShownCaption(main().pgcMainContainer->tabText(index)); }
};

// --- Caption files -------------------------------------------------------

TEST(CaptionFiles, BuiltInFilesHoldEveryKeyInOrderWithinTheLimit) {
    InitSkinResources();
    for (const char* file : {"AX3KoKR.ini", "AX3EnUS.ini", "AX3jaJP.ini", "AX3ChCN.ini"}) {
        const QStringList lines = resourceText(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1 + languagefiles::CaptionKeyCount) << file;
        EXPECT_EQ(lines[0], QStringLiteral("[MainForm]")) << file;
        for (int i = 0; i < languagefiles::CaptionKeyCount; ++i) {
            const QString key = lines[i + 1].section(QLatin1Char('='), 0, 0);
            const QString value = lines[i + 1].section(QLatin1Char('='), 1);
            EXPECT_EQ(key, QString::fromLatin1(languagefiles::CaptionKeys[size_t(i)].key)) << file;
            EXPECT_FALSE(value.isEmpty()) << file << " " << key.toStdString();
            EXPECT_LE(languagefiles::codePageBytes(value), languagefiles::CaptionByteLimit)
                << file << " " << key.toStdString();
        }
    }
}

struct CutCase {
    const char* text;
    const char* kept;
};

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
    std::ofstream(cp949, std::ios::binary) << "[MainForm]\nMainMenu=\xC7\xD1\xB1\xB9\xBE\xEE\n";
    v = languagefiles::readCaptionFile(cp949.string());
    EXPECT_EQ(v["MainMenu"], QString::fromUtf8("한국어"));

    v = languagefiles::readCaptionFile((dirs.root() / "none.ini").string());
    EXPECT_EQ(v.size(), size_t(languagefiles::CaptionKeyCount));
    for (const auto& [key, value] : v)
        EXPECT_TRUE(value.isEmpty()) << key;
}

TEST_F(MainWindowTest, MissingCaptionFilesAreCopiedIntoTheDataFolderAndOthersKept) {
    fs::create_directories(dirs.data());
    std::ofstream(dirs.data() / "AX3KoKR.ini") << "[MainForm]\nMainMenu=mine\n";
    start(false);
    EXPECT_EQ(axtest::readFile(dirs.data() / "AX3KoKR.ini"), "[MainForm]\nMainMenu=mine\n");
    for (const char* file : {"AX3EnUS.ini", "AX3jaJP.ini", "AX3ChCN.ini"})
        EXPECT_EQ(QString::fromStdString(axtest::readFile(dirs.data() / file)), resourceText(file)) << file;
}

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

// --- Status label, start tab, menu bar -------------------------------------

TEST_F(MainWindowTest, LibraryResultShowsTheCodeOrTheBoardText) {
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

TEST_F(MainWindowTest, ResourceLanguageSetsTheLibraryModeAndTheStartTab) {
    TMainForm& m = start(false);
    fake->startText = "Start";
    Prompts p({"OK"});
    m.Files.SettingsMenuCommand(5);
    EXPECT_TRUE(contains(calls, "SetLanguageMode(1)"));
    EXPECT_TRUE(contains(calls, "StringLoad(0, 255)"));
    EXPECT_EQ(tab(PageStartup), QStringLiteral("Start"));
}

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

} // namespace
