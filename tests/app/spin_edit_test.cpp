/*
 * Google Test suite that drives a TQUENSpinEdit numeric field placed in a parent QWidget next to a
 * QLineEdit, which serves as somewhere to move focus. The fixture builds the form, counts OnChange
 * calls, sets range, step and precision through limits(), and feeds characters as key events
 * through type(). The tests cover how text that is no number is read and mended, stepping,
 * clamping, precision and width bounds, change events, the key, mouse and clipboard rules, the
 * gauge and track-bar maths, and how the layout follows the gauge height. Tests that depend on
 * focus or resize events show the form, and activate it where focus must land.
 */
#include "QUENSpinEdit.h"

#include "ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a fresh form. Both child widgets take the form as their Qt parent, so destroying
// the unique_ptr deletes them too.
class SpinEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<QWidget>();
        form->resize(300, 200);
        edit = new TQUENSpinEdit(form.get());
        edit->setGeometry(10, 10, 120, 24);
        other = new QLineEdit(form.get());
        other->setGeometry(10, 60, 100, 20);
        // Every OnChange call increments changes. Tests compare this count to see which operations
        // raise a change.
        edit->OnChange = [this](TQUENSpinEdit*) { ++changes; };
    }
    // Brackets the four setters in SetLoading(true/false) and then zeroes changes, so each test
    // counts only the changes it causes itself.
    void limits(double lo, double hi, double inc, int precision) {
        edit->SetLoading(true);
        edit->SetMinValue(lo);
        edit->SetMaxValue(hi);
        edit->SetIncrement(inc);
        edit->SetPrecision(precision);
        edit->SetLoading(false);
        changes = 0;
    }
    // Sends one KeyPress per character, with Key_unknown and the character as the event text and
    // no key release. This reaches the character path and the OnKeyPress hook the way typed text
    // does.
    void type(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }
    std::unique_ptr<QWidget> form;
    TQUENSpinEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    int changes = 0;
};

// A text on its way to a number (typing on could still make one) reads 0,
// any other text that is no number the minimum. In the field the text
// stands as it is; read from outside it, it is mended to what it read.
TEST_F(SpinEditTest, ReadingMendsTextThatIsNoNumber) {
    // Each row gives the limits, the text, the value GetValue should read and the text expected
    // afterwards. Equal limits such as -1,-1 impose no clamp. For example, "nan" under 0.5..9
    // reads the minimum 0.5; "1e999" reads the minimum -1; "1e2" under 0..100 reads 100 and keeps
    // its text; "2.5e-" reads 0 because more typing could still complete it.
    const struct {
        double lo, hi;
        const char* text;
        double value;
        const char* after;
    } cases[] = {
        {0, 100, "", 0, "0"},       {0, 100, "-", 0, "0"},        {-1, -1, "abc", -1, "-1"},
        {-1, -1, "1,5", -1, "-1"},  {-1, -1, "1e999", -1, "-1"},  {-1, -1, "--2", -1, "-1"},
        {0.5, 9, "nan", 0.5, "0.5"}, {0, 100, " 42.5 ", 42.5, " 42.5 "}, {0, 100, "1e2", 100, "1e2"},
        {-1, -1, "", 0, "0"},       {-1, -1, "-", 0, "0"},        {-1, -1, ".", 0, "0"},
        {-1, -1, "-.", 0, "0"},     {-1, -1, "+", 0, "0"},        {-1, -1, "+.", 0, "0"},
        {-1, -1, " ", 0, "0"},      {-1, -1, "2.5e-", 0, "0"},    {-1, -1, "- ", -1, "-1"},
        {-1, -1, "e", -1, "-1"},    {-1, -1, ".-", -1, "-1"},     {-1, -1, "-.e", -1, "-1"},
    };
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        // Focus sits on the other widget, so this first pass reads the field from outside, where
        // GetValue also rewrites the text to what it read.
        other->setFocus();
        edit->SetMinValue(c.lo);
        edit->SetMaxValue(c.hi);
        edit->setText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(edit->GetValue(), c.value);
        EXPECT_EQ(edit->text().toStdString(), c.after);
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
        // The same text again, but with the field focused. The value reads the same while the text
        // must stay exactly as typed.
        edit->setText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(edit->GetValue(), c.value) << "in the field";
        EXPECT_EQ(edit->text().toStdString(), c.text) << "in the field";
    }
}

// Precision 3 formats -12.345 unchanged. Each step moves by the increment of 1, and the equal
// limits of -1 let the value go below -1.
TEST_F(SpinEditTest, SetValueFormatsAndSteps) {
    limits(-1, -1, 1, 3);
    edit->SetValue(-12.345);
    EXPECT_EQ(edit->text(), "-12.345");
    edit->UpDownClick(true);
    EXPECT_EQ(edit->text(), "-11.345");
    edit->UpDownClick(false);
    edit->UpDownClick(false);
    EXPECT_EQ(edit->text(), "-13.345");
}

TEST_F(SpinEditTest, StepsStopAtTheLimits) {
    limits(0, 100, 1, 2);
    const struct {
        double start;
        bool up;
        const char* after;
    } cases[] = {
        {99.5, true, "100.00"}, {100, true, "100.00"}, {0.5, false, "0.00"}, {0, false, "0.00"},
        {50, true, "51.00"},    {50, false, "49.00"},  {98.9, true, "99.90"},
    };
    for (const auto& c : cases) {
        edit->SetValue(c.start);
        edit->UpDownClick(c.up);
        EXPECT_EQ(edit->text().toStdString(), c.after) << c.start << (c.up ? " up" : " down");
    }
    // The buttons and the arrow keys step alike.
    edit->SetValue(10);
    edit->UpDown->UpButton->click();
    EXPECT_EQ(edit->text(), "11.00");
    edit->UpDown->DownButton->click();
    edit->UpDown->DownButton->click();
    EXPECT_EQ(edit->text(), "9.00");
    // axtest::SendKey comes from the included helpers. Arrow keys give the same one-increment
    // steps as the buttons.
    axtest::SendKey(edit, Qt::Key_Up);
    EXPECT_EQ(edit->text(), "10.00");
    axtest::SendKey(edit, Qt::Key_Down);
    axtest::SendKey(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "8.00");
}

TEST_F(SpinEditTest, StepSelectsTheTextAfterwards) {
    limits(0, 100, 1, 0);
    edit->SetValue(5);
    edit->deselect();
    edit->UpDownClick(true);
    // Right after the step nothing is selected yet. The selection appears only once processEvents
    // runs the queued call.
    EXPECT_FALSE(edit->hasSelectedText()) << "selection comes through a queued call";
    QApplication::processEvents();
    EXPECT_EQ(edit->selectedText(), "6");
}

TEST_F(SpinEditTest, LimitsPrecisionAndWidthRules) {
    // Distinct limits clamp 254 down to 100. Equal limits 7,7 leave 254 as it is.
    limits(0, 100, 1, 2);
    edit->SetValue(254);
    EXPECT_EQ(edit->text(), "100.00");

    limits(7, 7, 1, 2);
    edit->SetValue(254);
    EXPECT_EQ(edit->text(), "254.00");
    edit->SetPrecision(3);
    EXPECT_EQ(edit->text(), "254.000");
    edit->SetPrecision(0);
    EXPECT_EQ(edit->text(), "254");
    const struct {
        int set, stored;
    } precisions[] = {{9, 6}, {-2, 0}, {4, 4}};
    for (const auto& p : precisions) {
        edit->SetPrecision(p.set);
        EXPECT_EQ(edit->Precision(), p.stored);
    }
    const struct {
        int set, stored;
    } widths[] = {{20, 50}, {400, 300}, {150, 150}, {50, 50}, {300, 300}};
    for (const auto& w : widths) {
        edit->SetTrackBarWidth(w.set);
        EXPECT_EQ(edit->TrackBarWidth(), w.stored);
    }
}

TEST_F(SpinEditTest, LoweringALimitMovesTheValue) {
    limits(0, 100, 1, 0);
    edit->SetValue(50);
    changes = 0;
    // Lowering the maximum below the value of 50 pulls the value down to 10 and raises at least
    // one change. Raising the minimum above 3 lifts the value to 4 in the same way.
    edit->SetMaxValue(10);
    EXPECT_EQ(edit->text(), "10");
    EXPECT_GT(changes, 0);
    edit->SetMaxValue(100);
    edit->SetValue(3);
    edit->SetMinValue(4);
    EXPECT_EQ(edit->text(), "4");
    changes = 0;
    edit->SetMaxValue(30); // the value lies inside: nothing moves
    EXPECT_EQ(edit->text(), "4");
    EXPECT_EQ(changes, 0);
}

TEST_F(SpinEditTest, ChangeEvents) {
    limits(0, 100, 1, 2);
    edit->SetValue(5);
    changes = 0;
    // Setting the value it already holds raises nothing. A real change raises two OnChange calls.
    edit->SetValue(5);
    EXPECT_EQ(changes, 0) << "the same value raises nothing";
    edit->SetValue(6);
    EXPECT_EQ(changes, 2) << "text change and SetValue's own";
    changes = 0;
    edit->setFocus();
    edit->selectAll();
    type("7");
    EXPECT_EQ(changes, 1) << "typing";
    changes = 0;
    edit->setText("8");
    EXPECT_EQ(changes, 1) << "text set by code";

    changes = 0;
    // During loading, neither SetValue, setText nor a limit change counts a change. The limit
    // still takes effect, so the text ends as 5.00 at precision 2.
    edit->SetLoading(true);
    edit->SetValue(9);
    edit->setText("10");
    edit->SetMaxValue(5);
    edit->SetLoading(false);
    EXPECT_EQ(changes, 0) << "loading";
    EXPECT_EQ(edit->text(), "5.00");
}

TEST_F(SpinEditTest, KeyPressHookFiltersTypedCharacters) {
    limits(-1, -1, 1, 2);
    // The hook receives the character by reference. Setting it to QChar(0) drops it, and any other
    // value replaces it. Traced over "1a2,5.x3": a, the comma and x are dropped and 5 becomes 6,
    // leaving "126.3".
    edit->OnKeyPress = [](TQUENSpinEdit*, QChar& key) {
        if (!key.isDigit() && key != '.' && key != '-' && key != QChar(8))
            key = QChar(0);
        if (key == '5')
            key = '6';
    };
    edit->setFocus();
    edit->clear();
    type("1a2,5.x3");
    EXPECT_EQ(edit->text(), "126.3");
}

// Delete as the window system delivers it: with the DEL character as its text.
void keyDelete(QWidget* w) {
    // Uses a click, that is, press plus release.
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
}

// A field wired as the pages wire theirs (their key filter, a change handler
// that reads the value at every change), in an active window, typed into by
// keys as the window system delivers them.
class TypedSpinEditTest : public SpinEditTest {
protected:
    // Range -1,-1 gives no clamp and precision 3. The start value is 2000. The handler records
    // GetValue at every change, so the reads also show what reading does mid-typing. A failed
    // ASSERT in SetUp ends the test before its body runs.
    void SetUp() override {
        SpinEditTest::SetUp();
        limits(-1, -1, 1, 3);
        edit->SetValue(2000);
        edit->OnKeyPress = [](TQUENSpinEdit*, QChar& key) {
            if (!key.isDigit() && key != '.' && key != '-' && key != QChar(8))
                key = QChar(0);
        };
        edit->OnChange = [this](TQUENSpinEdit* s) { read.push_back(s->GetValue()); };
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Into the field by Tab: its whole text selected.
    void tabIn() {
        // The Tab key pressed on the other widget must move focus to the field. Entering by Tab
        // selects the whole text, so the first typed key replaces it.
        other->setFocus(Qt::TabFocusReason);
        QTest::keyClick(other, Qt::Key_Tab);
        ASSERT_TRUE(edit->hasFocus());
        ASSERT_EQ(edit->selectedText(), edit->text());
    }
    std::vector<double> read;
};

// The text typed stands while the user is in the field, whatever the page
// reads at each key (a text on its way to a number reads 0, never the
// minimum); leaving the field mends a text that is no number. Delete deletes
// as in any edit field.
TEST_F(TypedSpinEditTest, TypedTextStandsUntilTheFieldIsLeft) {
    // Each row lists the keys, the text shown afterwards, one read per key and the text after
    // leaving the field. Traced for "-1234.5": "-" reads 0, then -1, -12, -123 and -1234, "-1234."
    // still reads -1234, and the final 5 reads -1234.5.
    const struct {
        const char* name;
        std::function<void(QWidget*)> keys;
        const char* shown;
        std::vector<double> reads;  // by the change handler, one a key
        const char* left;
    } cases[] = {
        {"-1234.5", [](QWidget* w) { QTest::keyClicks(w, "-1234.5"); }, "-1234.5",
         {0, -1, -12, -123, -1234, -1234, -1234.5}, "-1234.5"},
        {"- alone", [](QWidget* w) { QTest::keyClicks(w, "-"); }, "-", {0}, "0"},
        {"-.5", [](QWidget* w) { QTest::keyClicks(w, "-.5"); }, "-.5", {0, 0, -0.5}, "-.5"},
        {".5", [](QWidget* w) { QTest::keyClicks(w, ".5"); }, ".5", {0, 0.5}, ".5"},
        {". alone", [](QWidget* w) { QTest::keyClicks(w, "."); }, ".", {0}, "0"},
        {"-. alone", [](QWidget* w) { QTest::keyClicks(w, "-."); }, "-.", {0, 0}, "0"},
        {"Delete over the selection", [](QWidget* w) { keyDelete(w); }, "", {0}, "0"},
        {"Delete after Home",
         [](QWidget* w) {
             QTest::keyClicks(w, "-12");
             QTest::keyClick(w, Qt::Key_Home);
             keyDelete(w);
         },
         "12", {0, -1, -12, 12}, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting to 2000 gives every case the same selected starting text.
        edit->SetValue(2000);
        ASSERT_NO_FATAL_FAILURE(tabIn());
        read.clear();
        c.keys(edit);
        EXPECT_EQ(edit->text().toStdString(), c.shown);
        EXPECT_EQ(read, c.reads) << "what the page read";
        // Reading again while focused returns the last value and leaves the text untouched.
        EXPECT_DOUBLE_EQ(edit->GetValue(), c.reads.back());
        EXPECT_EQ(edit->text().toStdString(), c.shown) << "reading leaves the text";
        // Tabbing out is what mends the text: "-", "." and "-." become "0", while real numbers
        // such as "-.5" stay as typed.
        QTest::keyClick(edit, Qt::Key_Tab);
        ASSERT_FALSE(edit->hasFocus());
        EXPECT_EQ(edit->text().toStdString(), c.left);
        EXPECT_DOUBLE_EQ(edit->GetValue(), c.reads.back());
    }
}

TEST_F(SpinEditTest, MouseDownHookAndFocusClamp) {
    limits(0, 10, 1, 1);
    int downs = 0;
    QPoint at;
    // The hook receives the field itself, the button, the modifiers and the press point in widget
    // coordinates.
    edit->OnMouseDown = [&](TQUENSpinEdit* s, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        EXPECT_EQ(s, edit);
        EXPECT_EQ(b, Qt::LeftButton);
        ++downs;
        at = QPoint(x, y);
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 5), edit->mapToGlobal(QPointF(7, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(at, QPoint(7, 5));

    // Leaving the field brings a typed value back inside the limits.
    form->show();
    // The window must be active for the focus change to deliver a focus-out. processEvents lets
    // the clamp, from 55 to the maximum 10 shown as 10.0, run before the check.
    QApplication::setActiveWindow(form.get());
    edit->setFocus();
    edit->setText("55");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "10.0");
}

TEST_F(SpinEditTest, CutAndPasteOnlyWithTheEditor) {
    limits(-1, -1, 1, 2);
    QApplication::clipboard()->setText("999");
    edit->setText("12");
    edit->setFocus();
    edit->selectAll();
    // Until the editor is enabled, Ctrl+V, Shift+Insert and Ctrl+X all leave "12" unchanged.
    axtest::SendKey(edit, Qt::Key_V, Qt::ControlModifier);
    axtest::SendKey(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), "12");
    axtest::SendKey(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "12");

    // The test owns the returned menu and deletes it. Actions are matched by their text including
    // the mnemonic ampersand, and both Cut and Paste must be disabled.
    std::unique_ptr<QMenu> menu(edit->CreateContextMenu());
    int refused = 0;
    for (QAction* a : menu->actions())
        if ((a->text().startsWith("Cu&t") || a->text().startsWith("&Paste")) && !a->isEnabled())
            ++refused;
    EXPECT_EQ(refused, 2);

    QMimeData mime;
    mime.setText("777");
    // A text drag is refused as well, so the event comes back unaccepted.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    EXPECT_FALSE(enter.isAccepted());

    // Once the editor is enabled, Ctrl+V over the selection pastes the clipboard's "999".
    edit->SetEditorEnabled(true);
    edit->selectAll();
    axtest::SendKey(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "999");
}

TEST(SpinGauge, PictureByThePixelMaths) {
    const QColor begin(0, 0, 255), end(255, 0, 0);
    using G = TQUENSpinEdit::TAGauge;
    // Centre 50 in 0..100, value 75: bar between 50 and 75, mark at 50.
    G::Picture p = G::Compute(0, 100, 75, 50, 101, begin, end);
    EXPECT_TRUE(p.bar);
    EXPECT_EQ(p.k, 129);
    EXPECT_TRUE(p.mark);
    EXPECT_EQ(p.markX, 51);
    EXPECT_EQ(p.barLeft, 51);
    EXPECT_EQ(p.barRight, 76);
    // Each channel moves from begin toward end by k/256 and is masked to a byte. With k 129, red
    // is 255*129/256 = 128 and blue is 255-128 = 127.
    EXPECT_EQ(p.colour, QColor((0 + 255 * 129 / 256) & 0xFF, 0, (255 - 255 * 129 / 256) & 0xFF));

    const struct {
        double lo, hi, value, centre;
        int w;
        bool bar;
        int right, k;
        bool mark;
    } cases[] = {
        {0, 100, 50, 0, 101, true, 51, 129, false},   // no centre: 0 .. position
        {0, 100, 0, 0, 101, true, 1, 1, false},       // the +1 shows a sliver at the minimum
        {0, 100, -5, 0, 101, false, -1, -12, false},  // below the range: no bar
        {0, 100, 200, 0, 101, true, 100, 513, false}, // capped at W
        {5, 5, 50, 0, 101, true, 46, 116, false},     // equal limits: range 100
        {0, 100, 50, 50, 101, false, 51, 1, true},    // value on the centre: no bar
        {0, 100, 25, 50, 101, true, 51, 129, true},   // below the centre
        {0, 100, 1e300, 0, 101, true, 100, 1000000000, false},
    };
    for (const auto& c : cases) {
        const G::Picture q = G::Compute(c.lo, c.hi, c.value, c.centre, c.w, begin, end);
        EXPECT_EQ(q.bar, c.bar) << c.value;
        // barRight is compared only when a bar is drawn. k and mark are checked for every row.
        if (c.bar) {
            EXPECT_EQ(q.barRight, c.right) << c.value;
        }
        EXPECT_EQ(q.k, c.k) << c.value;
        EXPECT_EQ(q.mark, c.mark) << c.value;
    }
}

TEST(SpinGauge, PointerValue) {
    using G = TQUENSpinEdit::TAGauge;
    const struct {
        double lo, hi;
        int x, width;
        double snap;
        bool sets;
        double value;
    } cases[] = {
        {0, 100, 51, 102, 0, true, 51},  {0, 100, 0, 102, 0, true, 0},   {0, 100, -30, 102, 0, true, 0},
        {0, 100, 33, 102, 10, true, 30}, {0, 100, 35, 102, 10, true, 40}, {10, 10, 5, 102, 0, false, 0},
        {20, 10, 5, 102, 0, false, 0},   {0, 100, 5, 2, 0, false, 0},    {0, 100, 5, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        const auto v = G::ValueAt(c.lo, c.hi, c.x, c.width, c.snap);
        EXPECT_EQ(v.has_value(), c.sets) << c.x;
        if (v && c.sets) {
            EXPECT_DOUBLE_EQ(*v, c.value) << c.x;
        }
    }
}

TEST_F(SpinEditTest, GaugeDragSetsTheValue) {
    limits(0, 100, 1, 0);
    // A positive gauge height is set before the gauge width is read, and the test needs that width
    // to be above 2.
    edit->SetGaugeHeight(5);
    const int w = edit->Gauge->width();
    ASSERT_GT(w, 2);
    auto send = [&](QEvent::Type t, int x) {
        QMouseEvent e(t, QPointF(x, 1), edit->Gauge->mapToGlobal(QPointF(x, 1)), Qt::LeftButton,
            t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit->Gauge, &e);
    };
    // By the width-minus-2 rule, the press at (w-2)/2 gives 50. A move to 0 gives 0. The release
    // beyond the right edge clamps to 100 and leaves the text selected.
    send(QEvent::MouseButtonPress, (w - 2) / 2);
    EXPECT_EQ(edit->text(), "50");
    send(QEvent::MouseMove, 0);
    EXPECT_EQ(edit->text(), "0");
    send(QEvent::MouseButtonRelease, w + 50);
    EXPECT_EQ(edit->text(), "100");
    EXPECT_TRUE(edit->hasSelectedText());
    // After the release, moves no longer set the value.
    send(QEvent::MouseMove, 10); // released: moves set nothing
    EXPECT_EQ(edit->text(), "100");
}

TEST(SpinTrackBar, ValueFromTheChannel) {
    const struct {
        int c, d;
        double lo, hi, snap;
        bool sets;
        double value;
    } cases[] = {
        {50, 100, 0, 10, 0, true, 5},  {-5, 100, 0, 10, 0, true, 0}, {150, 100, 0, 10, 0, true, 10},
        {33, 100, 0, 10, 1, true, 3},  {10, 0, 0, 10, 0, false, 0},  {10, -4, 0, 10, 0, false, 0},
    };
    for (const auto& c : cases) {
        const auto v = TQUENSpinEdit::TrackValue(c.c, c.d, c.lo, c.hi, c.snap);
        EXPECT_EQ(v.has_value(), c.sets) << c.c << "/" << c.d;
        if (v && c.sets) {
            EXPECT_DOUBLE_EQ(*v, c.value);
        }
    }
}

TEST_F(SpinEditTest, DropButtonShowsAndDragsTheTrackBar) {
    limits(0, 1000, 1, 0);
    form->show();
    edit->SetValue(250);
    QToolButton* drop = edit->DropButton;
    ASSERT_TRUE(drop->isVisible());
    const QPoint local(3, 3);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), drop->mapToGlobal(QPointF(local)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // Pressing the drop button opens the popup with the track bar at the current value. The popup
    // is 150 wide and does not take focus, and the button stays down.
    QApplication::sendEvent(drop, &press);
    ASSERT_TRUE(edit->Popup->isVisible());
    EXPECT_EQ(edit->Popup->TrackBar->value(), 250);
    EXPECT_EQ(edit->Popup->width(), 150);
    EXPECT_TRUE(edit->Popup->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(drop->isDown());
    // The thumb's centre lies under the press point.
    const QRect thumb = edit->Popup->TrackBar->ThumbRect();
    const QPoint thumbCentre = edit->Popup->TrackBar->mapToGlobal(thumb.topLeft() + QPoint(thumb.width() / 2, 0));
    EXPECT_EQ(thumbCentre.x(), drop->mapToGlobal(local).x());

    // Far right and far left of the channel give the limits.
    for (const auto& [dx, expect] : {std::pair{2000, "1000"}, std::pair{-2000, "0"}}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(local), drop->mapToGlobal(QPointF(local)) + QPointF(dx, 0),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(drop, &move);
        EXPECT_EQ(edit->text(), expect);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), drop->mapToGlobal(QPointF(local)), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    // Releasing closes the popup and raises the button. After SetTrackBarEnabled(false) the button
    // is hidden, and a press no longer opens the popup.
    QApplication::sendEvent(drop, &release);
    EXPECT_FALSE(edit->Popup->isVisible());
    EXPECT_FALSE(drop->isDown());

    edit->SetTrackBarEnabled(false);
    EXPECT_FALSE(drop->isVisible());
    QApplication::sendEvent(drop, &press);
    EXPECT_FALSE(edit->Popup->isVisible());
}

TEST_F(SpinEditTest, LayoutFollowsTheGaugeHeight) {
    form->show(); // a hidden widget gets its resize events only when shown
    // At a 120x30 size, a gauge height of -1 gives a 1-pixel gauge 116 wide. The button panel is
    // 30-(-1)-4 = 27 high and 29 wide, or 16 wide once the track bar is off.
    edit->SetGaugeHeight(-1);
    edit->resize(120, 30);
    EXPECT_EQ(edit->Gauge->height(), 1);
    EXPECT_EQ(edit->Gauge->width(), 116) << edit->height() << " " << edit->GetMinHeight() << " " << edit->maximumHeight();
    EXPECT_EQ(edit->ButtonPanel->height(), 30 - (-1) - 4) << edit->height() << " min " << edit->GetMinHeight();
    EXPECT_EQ(edit->ButtonPanel->width(), 13 + 13 + 3);
    edit->SetTrackBarEnabled(false);
    EXPECT_EQ(edit->ButtonPanel->width(), 13 + 3);
    // A gauge height of 5 gives a 7-pixel gauge. The minimum height then stops a resize to 2 from
    // going below GetMinHeight.
    edit->SetGaugeHeight(5);
    EXPECT_EQ(edit->Gauge->height(), 7);
    EXPECT_GE(edit->minimumHeight(), edit->GetMinHeight());
    edit->resize(120, 2);
    EXPECT_GE(edit->height(), edit->GetMinHeight());
}

} // namespace
