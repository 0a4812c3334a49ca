// The position-compare page on the simulated PCI SDK: restore of axis,
// counter and mode, starts and stops by mode, the arbitrary table and its
// point files, the extra settings and captions; the simulated comparator.
#include "LanguageFiles.h"
#include "PageFixture.h"
#include "PositionCompareForm.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

using axtest::PageTest;

namespace {

// Fixture for the position-compare page. Each test opens the page on a chosen number of simulated
// axes. TearDown runs the page's OnClose before destroying it, then clears the language-file
// captions so a caption set in one test does not reach the next.
class CompareTest : public PageTest {
protected:
    // Binds platform 0 with the given axis count and turns servo on for each axis. It then builds
    // and shows the page and clears the call journal, so assertions see only calls made after the
    // page's own start-up.
    void open(int axes) {
        pmxsimSetAxisCount(axes);
        ASSERT_NO_FATAL_FAILURE(bind(0, axes));
        for (int a = 0; a < axes; ++a)
            CKrxLibBase::cmGnServoOn_Set(a, 1);
        // The factory returns a generic page. release() hands ownership to the typed unique_ptr,
        // and the static_cast assumes the factory built a TPositionCompareForm.
        page.reset(static_cast<TPositionCompareForm*>(MakePositionComparePage(nullptr).release()));
        page->show();
        pmxsimJournalClear();
    }
    void TearDown() override {
        if (page) {
            // OnClose runs before reset() while the simulator is still bound. The test at the end
            // of the start test shows that OnClose stops a table compare.
            page->OnClose();
            page.reset();
        }
        LanguageFileCaptions.clear();
        PageTest::TearDown();
    }
    // Sets the combo index and then calls the change handler directly, so the page acts on the new
    // axis without waiting on a signal.
    void chooseAxis(int axis) {
        page->cmbCMP_SelectAxis->setCurrentIndex(axis);
        page->cmbCMP_SelectAxisChange();
    }
    void click(PageImage* img) { QTest::mouseClick(img, Qt::LeftButton); }
    // Keeps only the journal entries that match pmxCmpTrg, the comparator calls.
    std::vector<std::string> cmpCalls() { return pciCalls({"pmxCmpTrg"}); }
    // Always writes to the same points.txt in the temporary dir, so each call replaces the
    // previous contents. A failed open is recorded as a non-fatal failure and the path is still
    // returned. The file is closed when f leaves scope, so the bytes are on disk before a dialog
    // answer hands out the path.
    QString writeFile(const QByteArray& bytes) {
        const QString path = dir.path() + QStringLiteral("/points.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Returns the texts of the arbitrary-point list in row order, which is how the tests compare
    // list contents.
    QStringList listed() {
        QStringList out;
        for (int i = 0; i < page->lstCMP_VoluntaryPointData->count(); ++i)
            out << page->lstCMP_VoluntaryPointData->item(i)->text();
        return out;
    }
    // The temporary directory and its point file are removed together with the fixture.
    QTemporaryDir dir;
    std::unique_ptr<TPositionCompareForm> page;
};

// The cases show the rules of ParsePointLine. Digits are kept, and spaces, commas and letters are
// dropped. Only a leading minus counts ("5-3" gives 53), and only the first dot counts ("1.2.3"
// gives 1.23). Empty or letter-only lines give 0 with ok true. Magnitudes outside the signed
// 64-bit range give ok false.
TEST(PointFileTest, LinesParseAsSignedDecimals) {
    struct Case {
        const char* line;
        bool ok;
        double value;
        const char* text;
    };
    // Range edges: 9223372036854775807 and -9223372036854775808 are accepted, and one step beyond
    // either end is rejected. A huge value with a fraction keeps its value but gets the short
    // exponent text "-9.22337203685478e+18". "2.000" is shown as "2".
    const Case cases[] = {{"100", true, 100, "100"},          {"200.5", true, 200.5, "200.5"},
                          {"-300", true, -300, "-300"},        {"12 34", true, 1234, "1234"},
                          {"", true, 0, "0"},                  {"1,000", true, 1000, "1000"},
                          {"  -1.25", true, -1.25, "-1.25"},   {"abc", true, 0, "0"},
                          {"5-3", true, 53, "53"},             {"1.2.3", true, 1.23, "1.23"},
                          {"2.000", true, 2, "2"},             {"9223372036854775807", true, 9223372036854775807.0, "9223372036854775807"},
                          {"12345678901234567890", false, 0, ""}, {"9223372036854775808", false, 0, ""},
                          {"-9223372036854775808", true, -9223372036854775808.0, "-9223372036854775808"},
                          {" -9223372036854775807.5", true, -9223372036854775807.5, "-9.22337203685478e+18"},
                          {"-9223372036854775809", false, 0, ""}, {"-18446744073709551616", false, 0, ""}};
    for (const Case& c : cases) {
        const ComparePoint p = ParsePointLine(c.line);
        EXPECT_EQ(p.ok, c.ok) << c.line;
        // The value and text of a rejected line are not checked; only the ok flag matters for it.
        if (!c.ok)
            continue;
        EXPECT_EQ(p.value, c.value) << c.line;
        EXPECT_EQ(p.text, QString::fromLatin1(c.text)) << c.line;
    }
    // Lines end at CRLF, at LF or at a lone CR. A final terminator adds no empty line, but a blank
    // line between two terminators is kept ("a\r\n\r\n" gives "a" and ""). A leading UTF-8
    // byte-order mark is dropped, and empty input gives no lines.
    EXPECT_EQ(PointFileLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(PointFileLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(PointFileLines("\xEF\xBB\xBF" "7\n"), (std::vector<std::string>{"7"}));
    EXPECT_TRUE(PointFileLines("").empty());
    // Any bytes: never a crash.
    std::string noise;
    // 131 is odd and so shares no factor with 256. The 4096 bytes therefore hold each of the 256
    // byte values exactly 16 times, which feeds every byte value through the splitter and the
    // parser.
    for (int i = 0; i < 4096; ++i)
        noise += char((i * 131) % 256);
    for (const std::string& l : PointFileLines(noise))
        (void)ParsePointLine(l);
}

// With fresh work data the page opens on axis 0, comparator source 0, the first settings tab and
// one-point mode.
TEST_F(CompareTest, FreshBlockShowsAxisZeroCommandCounterAndOnePoint) {
    ASSERT_NO_FATAL_FAILURE(open(8));
    EXPECT_EQ(page->cmbCMP_SelectAxis->currentIndex(), 0);
    EXPECT_EQ(page->cmbCMP_CmpSource->currentIndex(), 0);
    EXPECT_EQ(page->pgcCMP_Settings->currentIndex(), 0);
    EXPECT_TRUE(page->rdoCMP_OnePoint->isChecked());
}

TEST_F(CompareTest, StartsByModeAndTheSimulatedOutputs) {
    ASSERT_NO_FATAL_FAILURE(open(8));
    chooseAxis(1);
    // One-point start on axis 1 writes the config twice, first (1,0,0) then (1,0,1), and then the
    // single point 1000. Nothing is stopped first.
    click(page->imgMoveBtn[0]);
    EXPECT_EQ(cmpCalls(), (std::vector<std::string>{"pmxCmpTrgSetConfig(1,0,0)", "pmxCmpTrgSetConfig(1,0,1)",
                                                    "pmxCmpTrgSetOneData(1,1000)"}));
    // Checking the radio alone is not enough; the click handler is called with mode 1 so the page
    // switches to regular points.
    page->rdoCMP_RegularPoint->setChecked(true);
    page->rdoCMP_OutputModeClick(1);
    pmxsimJournalClear();
    click(page->imgMoveBtn[0]);
    // A regular start first stops any running table, then writes the config and builds a 50-entry
    // table that starts at 1000 with a step of 1000, then starts it.
    EXPECT_EQ(cmpCalls(), (std::vector<std::string>{"pmxCmpTrgContStop(1)", "pmxCmpTrgSetConfig(1,0,1)",
                                                    "pmxCmpTrgContBuildTable(1,1000,1000,50)",
                                                    "pmxCmpTrgContStart(1)"}));
    // Moves axis 1 towards 60000 and advances simulated time in 0.05 s steps, at most 400 steps or
    // 20 s, until 50 outputs are recorded. A null buffer of size 0 only asks for the count.
    ASSERT_EQ(CKrxLibBase::cmSxMoveStart(1, 60000), 0);
    for (int i = 0; i < 400 && pmxsimCompareOutputs(1, nullptr, 0) < 50; ++i)
        pmxsimAdvance(0.05);
    std::vector<double> where(64);
    // The table gives outputs at 1000, 2000 and so on. The 50th is at 1000 + 49 × 1000 = 50000,
    // short of the 60000 target, so all 50 fire.
    EXPECT_EQ(pmxsimCompareOutputs(1, where.data(), 64), 50);
    EXPECT_EQ(where[0], 1000.0);
    EXPECT_EQ(where[49], 50000.0);

    page->rdoCMP_VoluntaryPoint->setChecked(true);
    page->rdoCMP_OutputModeClick(2);
    // Each value set in the field and added with imgCfgBtn[1] becomes one entry with three
    // decimals. Entries loaded from a file keep their own text instead.
    for (double v : {1000.0, 2500.0, -300.0}) {
        page->csedtCMP_VoluntaryPointData->SetValue(v);
        click(page->imgCfgBtn[1]);
    }
    EXPECT_EQ(listed(), (QStringList{"1000.000", "2500.000", "-300.000"}));
    pmxsimJournalClear();
    click(page->imgMoveBtn[0]);
    // The arbitrary table is registered in list order with its count, negative values included,
    // between the same stop and start calls as a regular table.
    EXPECT_EQ(cmpCalls(), (std::vector<std::string>{"pmxCmpTrgContStop(1)", "pmxCmpTrgSetConfig(1,0,1)",
                                                    "pmxCmpTrgContRegTable(1,{1000,2500,-300},3)",
                                                    "pmxCmpTrgContStart(1)"}));
    // A double click removes the selected item.
    page->lstCMP_VoluntaryPointData->setCurrentRow(1);
    // The double-click handler removes row 1 (2500.000) and keeps the order of the rest.
    page->lstCMP_VoluntaryPointDataDblClick();
    EXPECT_EQ(listed(), (QStringList{"1000.000", "-300.000"}));
    // The page's close stops the axis comparing along its table.
    pmxsimJournalClear();
    // The first OnClose, called here directly, issues the stop; TearDown calls OnClose again
    // afterwards.
    page->OnClose();
    EXPECT_EQ(cmpCalls(), (std::vector<std::string>{"pmxCmpTrgContStop(1)"}));
}

TEST_F(CompareTest, PointFilesAppendAndStopAtABadLine) {
    ASSERT_NO_FATAL_FAILURE(open(4));
    // Language 1 gives the English captions, among them the dialog title checked below.
    page->SetLanguage(1);
    // Queues the path that the next file dialog returns, in place of a user choice.
    answerFileDialogs(writeFile("100\r\n200.5\n-300\r12 34\r\n\r\n"));
    page->csedtCMP_VoluntaryPointData->SetValue(7);
    click(page->imgCfgBtn[1]);
    // imgCfgBtn[0] loads the file. Its lines are added after the 7.000 entry that is already
    // listed. "12 34" becomes 1234 and the blank line becomes 0, following the parser rules above.
    click(page->imgCfgBtn[0]);
    EXPECT_EQ(listed(), (QStringList{"7.000", "100", "200.5", "-300", "1234", "0"}));
    EXPECT_EQ(fileDialogs, (std::vector<std::string>{"open: Load Continuous Compare Position"}));
    page->lstCMP_VoluntaryPointData->clear();
    const QString text = QStringLiteral("100\r\n200.5\n-300\r12 34\r\n\r\n");
    // The same text as UTF-16LE behind its FF FE byte-order mark loads to the same five entries,
    // so the loader decodes that form as well.
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    answerFileDialogs(writeFile(utf16));
    click(page->imgCfgBtn[0]);
    EXPECT_EQ(listed(), (QStringList{"100", "200.5", "-300", "1234", "0"}));

    page->lstCMP_VoluntaryPointData->clear();
    // The third line is beyond the 64-bit range. Loading stops at it: the two lines before it stay
    // in the list, and the line after it is never read.
    const QString bad = writeFile("1\n2\n12345678901234567890\n4\n");
    answerFileDialogs(bad);
    {
        // Answers the message box with OK and records its text. The block scope ends this recorder
        // before the next one starts.
        Prompts p({"OK"});
        click(page->imgCfgBtn[0]);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(QString::fromStdString(p.texts[0]), bad + QStringLiteral(" : bad format file"));
    }
    EXPECT_EQ(listed(), (QStringList{"1", "2"}));
    // For a file that does not exist, only the start of the prompt is pinned: the path followed by
    // " : ".
    answerFileDialogs(dir.path() + QStringLiteral("/missing.txt"));
    Prompts p({"OK"});
    click(page->imgCfgBtn[0]);
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].rfind((dir.path() + QStringLiteral("/missing.txt : ")).toStdString(), 0), 0u);
}

TEST_F(CompareTest, RegularTabClickStoresTheModeButTheRadioDoesNot) {
    ASSERT_NO_FATAL_FAILURE(open(8));
    chooseAxis(2);
    // The chosen axis index is kept in the work block at offset 230148.
    EXPECT_EQ(WorkDataBlock(0).i32(230148), 2);
    page->rdoCMP_VoluntaryPoint->setChecked(true);
    page->rdoCMP_OutputModeClick(2);
    // After the radio click for mode 2 on axis 2, the int at 89692 + 2192 × 2 = 94076 still reads
    // 0.
    EXPECT_EQ(WorkDataBlock(0).i32(89692 + 2192 * 2), 0);
    page->pgcCMP_Settings->setCurrentIndex(1);
    // The tab-change handler does store: the same offset 94076 now holds 1, and the regular-point
    // radio follows the tab.
    page->pgcCMP_SettingsChange();
    EXPECT_EQ(WorkDataBlock(0).i32(94076), 1);
    EXPECT_TRUE(page->rdoCMP_RegularPoint->isChecked());
    // While the page is hidden, the radio and the tab are moved away and the modified flag is
    // cleared, so the show below must restore both from the work data.
    page->hide();
    page->rdoCMP_OnePoint->setChecked(true);
    page->pgcCMP_Settings->setCurrentIndex(0);
    WorkDataModified = 0;
    page->show();
    EXPECT_EQ(page->cmbCMP_SelectAxis->currentIndex(), 2);
    EXPECT_EQ(page->pgcCMP_Settings->currentIndex(), 1);
    EXPECT_TRUE(page->rdoCMP_RegularPoint->isChecked());
    EXPECT_EQ(WorkDataModified, 1);  // a show marks the work data modified
}

// The tabs moved by the arrow keys set the mode as a left click does, and
// Start then runs the tab's compare; a right click changes neither tab nor mode.
TEST_F(CompareTest, TabsByKeysAndLeftClickSetTheModeARightClickNothing) {
    ASSERT_NO_FATAL_FAILURE(open(8));
    QTabBar* bar = page->pgcCMP_Settings->tabBar();
    bar->setFocus();
    // The Right key on the focused tab bar moves to tab 1. It checks the regular radio and stores
    // mode 1 at offset 89692 for axis 0, just as the tab handler does.
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(page->pgcCMP_Settings->currentIndex(), 1);
    EXPECT_TRUE(page->rdoCMP_RegularPoint->isChecked());
    EXPECT_EQ(WorkDataBlock(0).i32(89692), 1);
    click(page->imgMoveBtn[0]);
    EXPECT_EQ(cmpCalls(), (std::vector<std::string>{"pmxCmpTrgContStop(0)", "pmxCmpTrgSetConfig(0,0,1)",
                                                    "pmxCmpTrgContBuildTable(0,1000,1000,50)",
                                                    "pmxCmpTrgContStart(0)"}));

    // A right click on tab 2 leaves the tab, the radio and the stored mode unchanged.
    QTest::mouseClick(bar, Qt::RightButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(page->pgcCMP_Settings->currentIndex(), 1);
    EXPECT_TRUE(page->rdoCMP_RegularPoint->isChecked());
    EXPECT_EQ(WorkDataBlock(0).i32(89692), 1);

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(page->pgcCMP_Settings->currentIndex(), 2);
    EXPECT_TRUE(page->rdoCMP_VoluntaryPoint->isChecked());
    EXPECT_EQ(WorkDataBlock(0).i32(89692), 2);
    // Two Left presses go from tab 2 back to tab 0. The next start then gives the one-point
    // sequence, which has no table stop.
    QTest::keyClick(bar, Qt::Key_Left);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(page->pgcCMP_Settings->currentIndex(), 0);
    EXPECT_TRUE(page->rdoCMP_OnePoint->isChecked());
    EXPECT_EQ(WorkDataBlock(0).i32(89692), 0);
    pmxsimJournalClear();
    click(page->imgMoveBtn[0]);
    EXPECT_EQ(cmpCalls(), (std::vector<std::string>{"pmxCmpTrgSetConfig(0,0,0)", "pmxCmpTrgSetConfig(0,0,1)",
                                                    "pmxCmpTrgSetOneData(0,1000)"}));
}

TEST_F(CompareTest, ExtraApplyWritesEdgeThenWidthAndRecolours) {
    ExpertMode = 1;
    ASSERT_NO_FATAL_FAILURE(open(4));
    // Sets MIO property 2 of axis 0 to 0 directly, so that picking edge index 1 differs from the
    // device value.
    ASSERT_EQ(CKrxLibBase::cmCfgMioProperty_Set(0, 2, 0), 0);
    page->cmbCMP_OutputEdge->setCurrentIndex(1);
    page->cmbCMP_OutputEdgeChange();
    page->cmbCMP_PulseWidth->setCurrentIndex(3);
    page->cmbCMP_PulseWidthChange();
    // Changed settings that are not yet applied show their labels in red.
    EXPECT_EQ(page->lblCMP_OutputEdge->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(page->lblCMP_PulseWidth->palette().color(QPalette::WindowText), QColor(Qt::red));
    pmxsimJournalClear();
    // The apply image writes the edge (property 2) and then the pulse width (property 23), in that
    // order, and turns both labels black again.
    click(page->imgCfgBtn[2]);
    EXPECT_EQ(pciCalls({"pmxCfgSetMioProperty"}),
              (std::vector<std::string>{"pmxCfgSetMioProperty(0,2,1)", "pmxCfgSetMioProperty(0,23,3)"}));
    EXPECT_EQ(page->lblCMP_OutputEdge->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(page->lblCMP_PulseWidth->palette().color(QPalette::WindowText), QColor(Qt::black));
    ExpertMode = 0;
}

TEST_F(CompareTest, StoredAxisBeyondTheAxesAndCaptions) {
    // A stored axis of 9 on an 8-axis bind is out of range. The page falls back to axis 0 and
    // source 0 and stores 0 at offset 89688.
    WorkDataBlock(0).setI32(230148, 9);
    ASSERT_NO_FATAL_FAILURE(open(8));
    EXPECT_EQ(page->cmbCMP_SelectAxis->currentIndex(), 0);
    EXPECT_EQ(page->cmbCMP_CmpSource->currentIndex(), 0);
    EXPECT_EQ(WorkDataBlock(0).i32(89688), 0);
    page->cmbCMP_CmpSource->setCurrentIndex(3);
    // Switching language and back rebuilds the source captions but keeps the selected index 3.
    page->SetLanguage(0);
    page->SetLanguage(1);
    EXPECT_EQ(page->cmbCMP_CmpSource->currentIndex(), 3);
    EXPECT_EQ(page->cmbCMP_CmpSource->currentText(), QStringLiteral("3: General Counter"));
    page->SetLanguage(2);
    EXPECT_EQ(page->cmbCMP_CmpSource->currentText(), QString::fromUtf8("3:  汎 用  カウンタ? ( General Counter )"));
    // The caption override is keyed by name and applies under language 3. Label2 takes it, while
    // Label1, which has no entry, keeps the English text.
    LanguageFileCaptions.assign({{"Op1PosCompare", QStringLiteral("ZH-CMP")}});
    page->SetLanguage(3);
    EXPECT_EQ(page->Label2->text(), QStringLiteral("ZH-CMP"));
    EXPECT_EQ(page->Label1->text(), QStringLiteral("   ( DBL_Click : Remove Selected Item )"));
}

} // namespace

// The external-switch page.
#include "ExternalSwitchForm.h"

namespace {

// Fixture for the external-switch page. Unlike the compare fixture, TearDown destroys the page
// without calling OnClose.
class ExSwitchTest : public PageTest {
protected:
    void open(int axes) {
        // With 0 axes asked for, the simulator still gets one axis while the bind uses 0.
        pmxsimSetAxisCount(axes > 0 ? axes : 1);
        ASSERT_NO_FATAL_FAILURE(bind(0, axes));
        for (int a = 0; a < axes; ++a)
            CKrxLibBase::cmGnServoOn_Set(a, 1);
        page.reset(static_cast<TExternalSwitchForm*>(MakeExternalSwitchPage(nullptr).release()));
        page->show();
        pmxsimJournalClear();
    }
    void TearDown() override {
        page.reset();
        LanguageFileCaptions.clear();
        PageTest::TearDown();
    }
    void chooseAxis(int axis) {
        page->cmbExSwitch_AxisSelect->setCurrentIndex(axis);
        page->cmbExSwitch_AxisSelectChange();
    }
    // Sets the move-mode combo and calls its change handler with true.
    void mode(int m) {
        page->cmbExSwitch_MoveMode->setCurrentIndex(m);
        page->cmbExSwitch_MoveModeChange(true);
    }
    void click(PageImage* img) { QTest::mouseClick(img, Qt::LeftButton); }
    std::unique_ptr<TExternalSwitchForm> page;
};

TEST_F(ExSwitchTest, StartsByModeWaitForTheDrInputAndStops) {
    ASSERT_NO_FATAL_FAILURE(open(4));
    // The start call expected for each move-mode index 0, 1 and 2.
    const char* starts[] = {"pmxExMoveStart(0,10000)", "pmxExMoveToStart(0,10000)", "pmxExVMoveStart(0)"};
    for (int m = 0; m < 3; ++m) {
        mode(m);
        pmxsimJournalClear();
        click(page->imgMoveBtn[0]);
        EXPECT_EQ(pciCalls({"pmxEx"}), (std::vector<std::string>{starts[m]}));
        // Starting at -1 shows whether the reads below wrote a value.
        int state = -1, done = -1;
        CKrxLibBase::cmStReadMotionState(0, &state);
        CKrxLibBase::cmSxIsDone(0, &done);
        EXPECT_EQ(state, 1);  // Wait DR
        EXPECT_EQ(done, 0);
        // The first stop image issues the decelerating stop and the second the emergency stop. The
        // wait state afterwards reads 0.
        click(page->imgStopBtn[0]);
        click(page->imgStopBtn[1]);
        EXPECT_EQ(pciCalls({"pmxSxStop"}), (std::vector<std::string>{"pmxSxStop(0,0,0)", "pmxSxStopEmg(0)"}));
        CKrxLibBase::cmStReadMotionState(0, &state);
        EXPECT_EQ(state, 0);  // the stop ended the wait
    }
    // Once the input rises, the axis moves.
    mode(0);
    click(page->imgMoveBtn[0]);
    // Half a second with the DR input low leaves the axis at 0.
    pmxsimAdvance(0.5);
    double pos = 0;
    CKrxLibBase::cmStPosition_Get(0, 0, &pos);
    EXPECT_EQ(pos, 0.0);
    ASSERT_EQ(pmxsimSetDrInput(0, 1), 0);
    // 400 steps of 0.05 s are 20 s of simulated time, enough to reach 10000.
    for (int i = 0; i < 400; ++i)
        pmxsimAdvance(0.05);
    CKrxLibBase::cmStPosition_Get(0, 0, &pos);
    EXPECT_EQ(pos, 10000.0);
    // Running axis: the prompt, no start.
    AxisStatusSnapshot.MotionState[0].store(11);
    pmxsimJournalClear();
    // Motion state 11 stored in the snapshot for axis 0 makes the page refuse the start.
    Prompts p({"OK"});
    click(page->imgMoveBtn[0]);
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0], "Can't run External Switch Move because the selected axis is running.");
    EXPECT_TRUE(pciCalls({"pmxEx"}).empty());
}

TEST_F(ExSwitchTest, AxisModeStoredAndSetImagesWriteOnlyTheDevice) {
    ExpertMode = 1;
    ASSERT_NO_FATAL_FAILURE(open(4));
    chooseAxis(3);
    EXPECT_EQ(WorkDataBlock(0).i32(230316), 3);
    mode(1);
    EXPECT_EQ(WorkDataBlock(0).i32(96528), 1);
    // Copies the whole work block, so the check after the set images proves they changed no work
    // data.
    const std::vector<uint8_t> before(WorkDataBlock(0).data(), WorkDataBlock(0).data() + WorkDataBlock(0).size());
    page->csedtExSwitch_UnitDist->SetValue(2.5);
    page->cmbExSwitch_DrLogic->setCurrentIndex(1);
    page->cmbExSwitch_NoiseFilter->setCurrentIndex(1);
    pmxsimJournalClear();
    // Each set image writes one device setting for axis 3: the unit distance, MIO property 3, and
    // the filter.
    for (int tag = 0; tag < 3; ++tag)
        click(page->imgCfgSetBtn[tag]);
    EXPECT_EQ(pciCalls({"pmxCfgSet"}), (std::vector<std::string>{"pmxCfgSetUnitDist(3,2.5)",
                                                                "pmxCfgSetMioProperty(3,3,1)",
                                                                "pmxCfgSetFilter(3,1)"}));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), WorkDataBlock(0).data()));
    // Only the saved axis's mode comes back.
    page->hide();
    // Every MoveModes entry is overwritten with 2 while the page is hidden. The show brings back
    // axis 3 and its stored mode 1 from offset 96528.
    page->MoveModes.fill(2);
    page->show();
    EXPECT_EQ(page->cmbExSwitch_AxisSelect->currentIndex(), 3);
    EXPECT_EQ(page->cmbExSwitch_MoveMode->currentIndex(), 1);
    ExpertMode = 0;
}

TEST_F(ExSwitchTest, LanguageDisablesThePositionFieldUntilAChange) {
    ASSERT_NO_FATAL_FAILURE(open(4));
    mode(0);
    EXPECT_TRUE(page->csedtExSwitch_Position->isEnabled());
    // SetLanguage disables the position field even in mode 0. A mode change enables it again.
    page->SetLanguage(2);
    EXPECT_FALSE(page->csedtExSwitch_Position->isEnabled());
    mode(1);
    EXPECT_TRUE(page->csedtExSwitch_Position->isEnabled());
    EXPECT_EQ(page->lblExSwitch_Position->text(), QStringLiteral("Position"));
    LanguageFileCaptions.assign({{"Op1ExtSwitch", QStringLiteral("ZH-EXT")}});
    page->SetLanguage(3);
    EXPECT_EQ(page->Label1->text(), QStringLiteral("ZH-EXT"));
    EXPECT_EQ(page->pgcPulsar_Settings->tabText(1), QStringLiteral("Extra Cofig"));
    EXPECT_FALSE(page->csedtExSwitch_Position->isEnabled());
    // The switch-state label is read by SetLanguage.
    mode(2);
    click(page->imgMoveBtn[0]);
    page->SetLanguage(1);
    EXPECT_EQ(page->lblExSwitch_IsActiveResult->text(), QStringLiteral("Active"));
}

TEST_F(ExSwitchTest, NoAxesShowsNullAndCallsNothing) {
    ASSERT_NO_FATAL_FAILURE(open(0));
    // With no axes the axis combo holds a single "NULL" item.
    ASSERT_EQ(page->cmbExSwitch_AxisSelect->count(), 1);
    EXPECT_EQ(page->cmbExSwitch_AxisSelect->itemText(0), QStringLiteral("NULL"));
    pmxsimJournalClear();
    click(page->imgMoveBtn[0]);
    click(page->imgStopBtn[0]);
    click(page->imgStopBtn[1]);
    // onCfgSetBtnClickEvent is called directly for tags 0 to 2. Together with the start and stop
    // clicks, none of it reaches the simulator.
    for (int tag = 0; tag < 3; ++tag)
        page->onCfgSetBtnClickEvent(tag);
    EXPECT_EQ(pmxsimJournalCount(), 0);
}

} // namespace
