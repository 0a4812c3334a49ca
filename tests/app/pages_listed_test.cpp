// The listed-motion page on the simulated PCI SDK: function choice, rows
// from the panels, editing, list files (good, bad, too many rows), the run as
// motion list 7 and its abort, captions.
#include "ByteView.h"
#include "LanguageFiles.h"
#include "ListedMotionForm.h"
#include "PageFixture.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include <QDir>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <fstream>

using axtest::PageTest;
using listedmotion::Row;

namespace {

// Fixture for the listed-motion page. open binds platform 0 and builds the page. The helpers pick
// a function, register a row from panel values, read the list back and load the per-process list
// file through an answered file dialog. TearDown closes the page, deletes the file and clears the
// caption table so nothing carries into the next test.
class ListedTest : public PageTest {
protected:
    // The simulator's axis count is set before bind, so the binding and the page both see it; the
    // default is 8 axes.
    void open(int axes = 8) {
        pmxsimSetAxisCount(axes);
        ASSERT_NO_FATAL_FAILURE(bind(0, axes));
        // The factory's owner is released and re-owned as the concrete form, so the test can reach
        // its widgets and handlers.
        page.reset(static_cast<TListedMotionForm*>(MakeListedMotionPage(nullptr).release()));
        page->show();
        // Cleared after show, so pciCalls later sees only the calls the test itself causes.
        pmxsimJournalClear();
        // The process id in the name keeps test processes that run at the same time from sharing
        // one list file.
        file = (QDir::tempPath() + QStringLiteral("/listed_%1.lst").arg(::getpid())).toStdString();
    }
    void TearDown() override {
        if (page) {
            // OnClose runs before the form is destroyed; if open never ran, page is null and this
            // is skipped.
            page->OnClose();
            page.reset();
        }
        // file stays empty when open never ran, so nothing is removed then.
        if (!file.empty())
            std::remove(file.c_str());
        LanguageFileCaptions.clear();
        PageTest::TearDown();
    }
    void choose(int function) {
        // Setting the index alone does not run the page's handler, so it is called here. The
        // handler may move the index on from a header or blank entry, as the first test shows.
        page->cmbListedMot_FunctionSelect->setCurrentIndex(function);
        page->cmbListedMot_FunctionSelectChange();
    }
    // Values fill that function's panel controls by position. A combo takes the value as an index;
    // any other control is taken as a spin edit. Controls past the given values keep their current
    // values. The function must be a selectable one, because its index is used for ParamControls
    // as given. Registration must succeed or the test stops.
    void add(int function, std::initializer_list<double> values = {}) {
        choose(function);
        int i = 0;
        for (double v : values) {
            QWidget* c = page->ParamControls[function][size_t(i++)];
            if (auto* cb = qobject_cast<QComboBox*>(c))
                cb->setCurrentIndex(int(v));
            else
                static_cast<TQUENSpinEdit*>(c)->SetValue(v);
        }
        ASSERT_TRUE(page->btnListedMot_FunctionRegClick(true));
    }
    // Item texts of the list widget in row order.
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int i = 0; i < page->lstListedMot_FunctionList->count(); ++i)
            out.push_back(page->lstListedMot_FunctionList->item(i)->text().toStdString());
        return out;
    }
    // -1 when no row is selected.
    int selected() const { return page->lstListedMot_FunctionList->currentRow(); }
    void writeBytes(const std::vector<uint8_t>& b) {
        // The temporary stream truncates the file and is flushed and closed at the end of the
        // statement.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    std::vector<uint8_t> readBytes() const {
        std::ifstream in(file, std::ios::binary);
        // The whole file as bytes; empty when the file cannot be opened.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Answers the next file dialog with the list file and any message with OK. The returned texts
    // are the messages the load showed, so an empty result means it loaded without a word.
    std::vector<std::string> load() {
        answerFileDialogs(QString::fromStdString(file));
        Prompts p({"OK"});
        page->sbtnListedMot_FuncLstOpenClick();
        return p.texts;
    }
    std::unique_ptr<TListedMotionForm> page;
    std::string file;
};

TEST_F(ListedTest, HeadersAndBlanksSelectTheNextFunction) {
    ASSERT_NO_FATAL_FAILURE(open());
    struct Case {
        int chosen, selected;
    };
    // Each header or blank moves the choice down to the next function. For example, 6 goes to 7, 2
    // skips two entries to 4, and 0 goes to 1. Entry 21 is already a function and stays.
    for (const Case c : {Case{6, 7}, Case{2, 4}, Case{9, 11}, Case{0, 1}, Case{16, 17}, Case{21, 21}}) {
        choose(c.chosen);
        EXPECT_EQ(page->cmbListedMot_FunctionSelect->currentIndex(), c.selected) << c.chosen;
        EXPECT_TRUE(page->pnlFuncParam[c.selected]->isVisible()) << c.chosen;
    }
    // Function entries carry a two-space indent in the combo text.
    choose(6);
    EXPECT_EQ(page->cmbListedMot_FunctionSelect->currentText(), QStringLiteral("  pmxSxMove"));
    // The loop ended on 21; choosing 6 afterwards hides panel 21 again.
    EXPECT_FALSE(page->pnlFuncParam[21]->isVisible());
    EXPECT_EQ(page->pnlFuncParam[7]->geometry(), QRect(6, 20, 362, 150));
}

TEST_F(ListedTest, RowTextsFromThePanels) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Rows registered without values take their panel defaults, as in the expected first text.
    ASSERT_NO_FATAL_FAILURE(add(1));
    ASSERT_NO_FATAL_FAILURE(add(7, {3, -2500}));
    // The line row shows DistList in place of its distance values.
    ASSERT_NO_FATAL_FAILURE(add(14));
    ASSERT_NO_FATAL_FAILURE(add(12));
    ASSERT_NO_FATAL_FAILURE(add(21));
    ASSERT_NO_FATAL_FAILURE(add(11, {2, 15, 0}));
    ASSERT_NO_FATAL_FAILURE(add(5, {1, 0.5}));
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "  pmxCfgSetSpeedPattern ( 0, 2, 100000, 100000, 100000 )",
                           "  pmxSxMove ( 3, -2500 )",
                           "  pmxIxLine ( 0, DistList )",
                           "  pmxIxSetSpeedPattern ( 0, 1, 2, 10000, 100000, 100000 )",
                           "  pmxIxArc3P ( 0, 90, 10000, 10000, 20000, 20000 )",
                           "  pmxIxMapAxes ( 2, 15, 0 )",
                           "  pmxSxOptSetIniSpeed ( 1, 0.5 )",
                       }));
    // ListedMotionRows runs parallel to the list items and holds each row's function index and its
    // parameters p.
    EXPECT_EQ(page->ListedMotionRows[1].function, 7);
    EXPECT_EQ(page->ListedMotionRows[1].p[1], -2500);
}

TEST_F(ListedTest, RegisterMoveAndDelete) {
    ASSERT_NO_FATAL_FAILURE(open());
    for (int i = 0; i < 5; ++i)
        ASSERT_NO_FATAL_FAILURE(add(7, {double(i), 100.0 * i}));
    // Each registration selects the row it added, so after five adds the last row, 4, is selected.
    EXPECT_EQ(selected(), 4);
    page->lstListedMot_FunctionList->setCurrentRow(2);
    // A new row goes in right after the selected one. With row 2 selected it lands at 3, old rows
    // 3 and 4 move to 4 and 5, and the row data shifts with them.
    ASSERT_NO_FATAL_FAILURE(add(8, {7, 1}));
    EXPECT_EQ(selected(), 3);
    EXPECT_EQ(texts()[3], "  pmxSxMoveTo ( 7, 1 )");
    EXPECT_EQ(texts()[4], "  pmxSxMove ( 3, 300 )");
    EXPECT_EQ(page->ListedMotionRows[5].p[0], 4);

    page->lstListedMot_FunctionList->setCurrentRow(0);
    const auto before = texts();
    // Up on the first row and down on the last row change nothing, so the texts still match
    // before.
    page->sbtnListedMot_FuncLstUpDnClick(0);
    page->lstListedMot_FunctionList->setCurrentRow(5);
    page->sbtnListedMot_FuncLstUpDnClick(1);
    EXPECT_EQ(texts(), before);
    page->lstListedMot_FunctionList->setCurrentRow(1);
    // Moving row 1 up swaps it with row 0 in both the list and the row data, and the selection
    // follows it.
    page->sbtnListedMot_FuncLstUpDnClick(0);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(texts()[0], "  pmxSxMove ( 1, 100 )");
    EXPECT_EQ(page->ListedMotionRows[0].p[0], 1);
    EXPECT_EQ(page->ListedMotionRows[1].p[0], 0);

    page->lstListedMot_FunctionList->setCurrentRow(-1);
    // Delete with 0 and nothing selected removes the last row and selects the new last one; delete
    // with 1 clears the whole list.
    page->sbtnListedMot_FuncLstDeleteClick(0);
    EXPECT_EQ(texts().size(), 5u);
    EXPECT_EQ(texts().back(), "  pmxSxMove ( 3, 300 )");
    EXPECT_EQ(selected(), 4);
    page->sbtnListedMot_FuncLstDeleteClick(1);
    EXPECT_TRUE(texts().empty());
    // On an empty list the new row goes to row 0.
    ASSERT_NO_FATAL_FAILURE(add(7, {2, 5}));
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(page->ListedMotionRows[0].p[0], 2);
}

TEST_F(ListedTest, SaveAndLoadBackAfterTheSelectedRow) {
    ASSERT_NO_FATAL_FAILURE(open());
    answerFileDialogs(QString::fromStdString(file));
    page->sbtnListedMot_FuncLstSaveClick();
    EXPECT_TRUE(fileDialogs.empty());  // nothing to save: no dialog

    ASSERT_NO_FATAL_FAILURE(add(7, {1, 1.237}));
    ASSERT_NO_FATAL_FAILURE(add(8, {2, 10000}));
    ASSERT_NO_FATAL_FAILURE(add(1));
    // Set directly, so the saved file holds the full 1.237 that the panel would not keep.
    page->ListedMotionRows[0].p[1] = 1.237;  // the panel's field keeps two decimals
    page->sbtnListedMot_FuncLstSaveClick();
    const std::vector<uint8_t> b = readBytes();
    // A list file is a 32-bit count followed by one 56-byte record per row. Each record holds six
    // doubles p[0]..p[5] at offsets 0 to 40 and the function index as a double at 48. Three rows
    // give 4 + 3 * 56 = 172 bytes.
    ASSERT_EQ(b.size(), 172u);
    const ByteView v(const_cast<uint8_t*>(b.data()), b.size());
    EXPECT_EQ(v.i32(0), 3);
    EXPECT_EQ(v.f64(4 + 8), 1.237);
    EXPECT_EQ(v.f64(4 + 48), 7);
    // Row 1 starts at 4 + 56; its p[1] is 10000.
    EXPECT_EQ(v.f64(4 + 56 + 8), 10000);
    EXPECT_EQ(v.f64(4 + 112 + 48), 1);
    // Row 2 was registered with defaults and carries 100000 in p[2], at 4 + 112 + 16.
    EXPECT_EQ(v.f64(4 + 112 + 16), 100000);

    page->sbtnListedMot_FuncLstDeleteClick(1);
    // After clearing, the load brings the three rows back, with 1.237 rounded to 1.24.
    EXPECT_TRUE(load().empty());
    const std::vector<std::string> three = {"  pmxSxMove ( 1, 1.24 )", "  pmxSxMoveTo ( 2, 10000 )",
                                            "  pmxCfgSetSpeedPattern ( 0, 2, 100000, 100000, 100000 )"};
    EXPECT_EQ(texts(), three);
    EXPECT_EQ(page->ListedMotionRows[0].p[1], 1.24);
    page->lstListedMot_FunctionList->setCurrentRow(1);
    // With row 1 selected, the loaded rows are inserted right after it, and the last inserted row,
    // 4, ends up selected.
    load();
    EXPECT_EQ(texts(), (std::vector<std::string>{three[0], three[1], three[0], three[1], three[2], three[2]}));
    EXPECT_EQ(selected(), 4);
    // The combo left on a function, its panel in front.
    EXPECT_TRUE(listedmotion::IsFunction(page->cmbListedMot_FunctionSelect->currentIndex()));

    // A save that fails names the file and the reason; the old file stays.
    const std::string blocked = file + ".d/list.lst";
    // The directory file.d does not exist, so the save cannot create the file.
    answerFileDialogs(QString::fromStdString(blocked));
    Prompts p({"OK"});
    page->sbtnListedMot_FuncLstSaveClick();
    ASSERT_EQ(p.texts.size(), 1u);
    // The message starts with the path and gives the cause in brackets; rfind at 0 checks only the
    // prefix.
    EXPECT_EQ(p.texts[0].rfind(blocked + " : the file could not be saved (", 0), 0u) << p.texts[0];
    // The earlier 172-byte file is untouched.
    EXPECT_EQ(readBytes().size(), 172u);
}

TEST_F(ListedTest, BadFilesAreRefusedWholeInEveryLanguage) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(add(7, {1, 5}));
    // Builds a file with the given count in the header and the given number of 56-byte records,
    // each with only its function field set.
    auto file1 = [](int32_t count, size_t records, double function) {
        std::vector<uint8_t> b(4 + 56 * records);
        const ByteView v(b.data(), b.size());
        v.setI32(0, count);
        for (size_t i = 0; i < records; ++i)
            v.setF64(4 + 56 * i + 48, function);
        return b;
    };
    // Claims three rows but holds two, and is then cut to 100 bytes, inside the second record.
    std::vector<uint8_t> shortRecord = file1(3, 2, 7);
    shortRecord.resize(100);
    // Refused cases, in order: count 1000, count 0, a negative count, a cut record, function 23, a
    // fractional function, a negative function, a NaN function, a 2-byte file without a full
    // count, and count 2 with a third record left over.
    const std::vector<std::vector<uint8_t>> bad = {
        file1(1000, 1000, 7), file1(0, 0, 7),  file1(-1, 1, 7),        shortRecord, file1(1, 1, 23),
        file1(1, 1, 4.5),     file1(1, 1, -1), file1(1, 1, std::nan("")), {1, 0},    file1(2, 3, 7)};
    const std::string path = file;
    for (size_t i = 0; i < bad.size(); ++i) {
        writeBytes(bad[i]);
        // Each file is refused whole: one message, and the table keeps its single row.
        EXPECT_EQ(load(), std::vector<std::string>{path + " : bad format file"}) << i;
        EXPECT_EQ(texts().size(), 1u) << i;
    }
    struct Lang {
        int kor, jpn;
        const char* text;
    };
    for (const Lang l : {Lang{1, 0, " : 올바른 형식이 아닙니다."}, Lang{0, 1, " : 正しい 形式では ないです."}}) {
        // The Korean and Japanese flags each give their own text for the last bad file, which is
        // still on disk.
        LanguageKOR = l.kor, LanguageENG = 0, LanguageJPN = l.jpn;
        EXPECT_EQ(load(), std::vector<std::string>{path + l.text});
    }
    // Back to English, then a missing file. The open error carries the system's reason, and the
    // table is unchanged.
    LanguageKOR = LanguageJPN = 0, LanguageENG = 1;
    std::remove(file.c_str());
    const auto missing = load();
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], path + " : the file could not be opened (No such file or directory)");
    EXPECT_EQ(texts().size(), 1u);
}

TEST_F(ListedTest, TheTableHoldsAtMost999Rows) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Row takes the parameters first and the function index second.
    std::vector<Row> rows(999);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = Row{{1, double(i)}, 7};
    writeBytes(listedmotion::EncodeFile(rows));
    // A full 999-row file loads without a message.
    EXPECT_TRUE(load().empty());
    ASSERT_EQ(texts().size(), 999u);
    EXPECT_EQ(texts()[998], "  pmxSxMove ( 1, 998 )");
    {
        Prompts p({"OK"});
        choose(7);
        // In a full table, registration returns false and shows the limit.
        EXPECT_FALSE(page->btnListedMot_FunctionRegClick(true));
        EXPECT_EQ(p.texts, std::vector<std::string>{"The list holds at most 999 rows."});
    }
    writeBytes(listedmotion::EncodeFile({Row{{0, 1}, 7}}));
    // Loading even one row into a full table shows the same limit and adds nothing.
    EXPECT_EQ(load(), std::vector<std::string>{"The list holds at most 999 rows."});
    EXPECT_EQ(texts().size(), 999u);
    // Saved and read back whole.
    page->sbtnListedMot_FuncLstSaveClick();
    // 4 + 56 * 999 bytes, so every row was saved.
    EXPECT_EQ(readBytes().size(), 4u + 56u * 999u);
}

TEST_F(ListedTest, RunRecordsListSevenAndTheAxesMoveAfterTheStart) {
    // With 40 axes, the list's axis map needs both mask words.
    ASSERT_NO_FATAL_FAILURE(open(40));
    ASSERT_NO_FATAL_FAILURE(add(1, {1, 0, 100000, 1000000, 1000000}));
    ASSERT_NO_FATAL_FAILURE(add(7, {1, 500}));
    pmxsimJournalClear();
    page->btnListedMot_StartClick();
    // A start maps the axes to list 7, records the rows between BeginList and EndList, then starts
    // list 7. The masks cover the axis count: 40 axes give -1 (all 32 bits) and 255 (8 more). A
    // move row gains a trailing 0.
    EXPECT_EQ(pciCalls({"pmxLm", "pmxSx", "pmxCfg"}),
              (std::vector<std::string>{"pmxLmMapAxes(7,-1,255)", "pmxLmBeginList(7)",
                                        "pmxCfgSetSpeedPattern(1,0,100000,1000000,1000000)", "pmxSxMove(1,500,0)",
                                        "pmxLmEndList(7)", "pmxLmStartMotion(7)"}));
    // 200 steps of 0.01 give the simulator 2 s to finish the move.
    for (int i = 0; i < 200; ++i)
        pmxsimAdvance(0.01);
    double pos = 0;
    CKrxLibBase::cmStPosition_Get(1, 0, &pos);
    EXPECT_EQ(pos, 500);

    // A second run of the finished list is recorded again.
    pmxsimJournalClear();
    // The relative move of 500 runs again from 500, so axis 1 ends at 1000.
    page->btnListedMot_StartClick();
    for (int i = 0; i < 200; ++i)
        pmxsimAdvance(0.01);
    CKrxLibBase::cmStPosition_Get(1, 0, &pos);
    EXPECT_EQ(pos, 1000);

    // Stop button 0 aborts list 7.
    page->imgStopBtn[0]->OnClick();
    EXPECT_EQ(pciCalls({"pmxLmAbort"}), std::vector<std::string>{"pmxLmAbortMotion(7)"});
}

TEST_F(ListedTest, RowCallsTakeTheirArgumentsInTheLibraryOrder) {
    ASSERT_NO_FATAL_FAILURE(open(4));
    struct Case {
        Row row;
        const char* call;
    };
    // The stored parameter order differs from the call order. For Arc3P, the second stored value
    // moves after the four coordinates. 3.9 truncates to axis 3, and a NaN axis becomes 0. For the
    // line row only the prefix is checked. Index 6 is not a function and records no call.
    const Case cases[] = {
        {{{0, 90, 10000, 10000, 20000, 20000}, 21}, "pmxIxArc3P(0,10000,10000,20000,20000,90,0)"},
        {{{1, 2, 3, 4, 5, 1}, 20}, "pmxIxArcPTo(1,2,3,4,5,1,0)"},
        {{{2, 1, 0, 0, 0, 0}, 11}, "pmxIxMapAxes(2,1,0)"},
        {{{3.9, 1, 7, 5}, 4}, "pmxSxSetSpeedRatio(3,1,7,5,0)"},
        {{{std::nan(""), 9}, 7}, "pmxSxMove(0,9,0)"},
        {{{0, 1, 2, 3, 4}, 14}, "pmxIxLine(0,"},
        {{{5, 5}, 6}, nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty table, puts its row straight into the row data and adds
        // one item, so the list has exactly one row.
        page->sbtnListedMot_FuncLstDeleteClick(1);
        page->ListedMotionRows[0] = c.row;
        page->lstListedMot_FunctionList->addItem(QStringLiteral("row"));
        pmxsimJournalClear();
        page->btnListedMot_StartClick();
        const auto calls = pciCalls({"pmxIx", "pmxSx"});
        if (!c.call) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.call;
        EXPECT_EQ(calls[0].rfind(c.call, 0), 0u) << calls[0];
        // Ends the run before the next case.
        page->onStopBtnClickEvent();
    }
    // The journal was cleared for the last case, so this is that case's map: 4 axes give mask 15
    // and 0.
    EXPECT_EQ(pciCalls({"pmxLmMapAxes"}), std::vector<std::string>{"pmxLmMapAxes(7,15,0)"});
}

TEST_F(ListedTest, LoadingIgnoresTheLimitsAnAxisReadSet) {
    ASSERT_NO_FATAL_FAILURE(open());
    choose(5);
    // Choosing axis 2 on panel 5 makes the page read that axis's initial speed from the library.
    auto* axis = page->combo(QStringLiteral("cmbAxisSel5"));
    axis->setCurrentIndex(2);
    page->cmbListedMot_Parameter0Change();
    EXPECT_EQ(pciCalls({"pmxSxOptGetIniSpeed"}), std::vector<std::string>{"pmxSxOptGetIniSpeed(2,ptr)"});
    // Loaded values are kept as stored. -2500 and a NaN speed are not clipped to what the axis
    // read set, and NaN shows as nan.
    writeBytes(listedmotion::EncodeFile({Row{{1, -2500}, 7}, Row{{0, std::nan("")}, 7}}));
    EXPECT_TRUE(load().empty());
    EXPECT_EQ(page->ListedMotionRows[0].p[1], -2500);
    EXPECT_TRUE(std::isnan(page->ListedMotionRows[1].p[1]));
    EXPECT_EQ(texts()[1], "  pmxSxMove ( 0, nan )");
}

TEST_F(ListedTest, CaptionsHeadersAndTheChineseTitle) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Here only the Op1ListedMotion caption comes from the caption file.
    LanguageFileCaptions.assign({{"Op1ListedMotion", QStringLiteral("ZH-LIST")}});
    auto* mode = page->combo(QStringLiteral("cmbSpdModeSel1"));
    mode->setCurrentIndex(1);
    LanguageENG = 0, LanguageKOR = 1;
    // SetLanguage(0) with the Korean flag retranslates the combos and keeps the mode combo on
    // index 1.
    page->SetLanguage(0);
    EXPECT_EQ(page->cmbListedMot_FunctionSelect->itemText(0), QString::fromUtf8("[ 환경 설정 함수 ]"));
    EXPECT_EQ(mode->currentIndex(), 1);
    EXPECT_EQ(mode->currentText(), QString::fromUtf8("1: 사다리꼴"));
    LanguageKOR = 0, LanguageENG = 1;
    page->SetLanguage(1);
    EXPECT_EQ(page->Label25->text(), QStringLiteral("Registration & Setup Param"));
    EXPECT_EQ(page->cmbListedMot_FunctionSelect->itemText(13), QStringLiteral("[ Linear Interporlation ]"));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("Working Velocoty"));
    EXPECT_EQ(page->lblListMotBtn[1]->text(), QStringLiteral("Show Map Pannel"));
    page->SetLanguage(3);
    // SetLanguage(3) takes the title from the caption file, while the other captions stay English.
    EXPECT_EQ(page->Label3->text(), QStringLiteral("ZH-LIST"));
    EXPECT_EQ(page->grpFuncLst->title(), QStringLiteral("Setup Function Parameter"));
    answerFileDialogs(QString());
    // An empty answer cancels the dialog; the open dialog's title is still recorded.
    page->sbtnListedMot_FuncLstOpenClick();
    EXPECT_EQ(fileDialogs, std::vector<std::string>{"open: Load Listed Motion Data File"});
    // Another platform bound: the function list stays.
    DevicePlatform.store(2);
    LanguageENG = 0, LanguageJPN = 1;
    page->SetLanguage(2);
    EXPECT_EQ(page->cmbListedMot_FunctionSelect->itemText(0), QStringLiteral("[ Config Function ]"));
    // Platform 0 is restored for the teardown and later tests.
    DevicePlatform.store(0);
}

} // namespace
