/*
 * Tests the keypad library and the fields bound to it. Loading accepts only an absolute path to a
 * library exporting the entry. The raw entry point cuts text to the buffer's size and leaves the
 * buffer as it was on cancel. A spin edit attached to the keypad opens it on a mouse press when
 * KeypadMode is on, and takes the text OK hands back. The update-interval dialog reads keypad
 * entries and calls the device family picked by DevicePlatform. Each modal window is driven by a
 * ModalAnswer callback set up before the call that opens it.
 */
#include "KeypadBinding.h"

#include "ModalAnswer.h"
#include "MsgBox.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "UpdateInterval.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <functional>
#include <memory>

using axtest::ModalAnswer;

namespace {

// An absolute path in the build's output folder. The loader refuses bare names (see the
// search-path check below), so every load here uses this full path.
const QString kPadentry = QStringLiteral(AXIORA_OUT_DIR "/libPadentry.so");

// Types on the keypad by its buttons, then presses OK.
void enterOnKeypad(QWidget* pad, const QString& keys) {
    // CLR empties the display first, so the keys replace whatever the keypad opened with instead
    // of adding to it.
    EXPECT_TRUE(axtest::PressButton(pad, "key_CLR"));
    for (QChar k : keys)
        EXPECT_TRUE(axtest::PressButton(pad, "key_" + QString(k))) << QString(k).toStdString();
}

// Sends the press and release straight to the widget at (4,4), with no real pointer. sendEvent
// delivers at once, so a modal keypad opened by the press runs its whole loop, answer included,
// before this returns.
void press(QWidget* w) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// Each failed load must leave IsKeypadLoaded at 0. The host library shows that a load result of 1
// and the presence of a keypad are reported apart.
TEST(KeypadLibrary, LoadsOnlyByAbsolutePathAndNeedsTheEntry) {
    // The test program's own folder holds no keypad library.
    EXPECT_EQ(LoadKeypadLibrary(), 0);
    EXPECT_EQ(IsKeypadLoaded(), 0);
    EXPECT_EQ(LoadKeypadLibraryFrom("libPadentry.so"), 0) << "never through the search path";
    EXPECT_EQ(IsKeypadLoaded(), 0);
    EXPECT_EQ(LoadKeypadLibraryFrom(AXIORA_OUT_DIR "/libNoSuchPad.so"), 0);
    // A library without the entry loads but is no keypad.
    EXPECT_EQ(LoadKeypadLibraryFrom(AXIORA_OUT_DIR "/libAxioraHost.so"), 1);
    EXPECT_EQ(IsKeypadLoaded(), 0);
    EXPECT_EQ(LoadKeypadLibraryFrom(kPadentry), 1);
    EXPECT_EQ(IsKeypadLoaded(), 1);
    FreeKeypadLibrary();
    EXPECT_EQ(IsKeypadLoaded(), 0);
}

TEST(KeypadLibrary, EntryPointContract) {
    ASSERT_EQ(LoadKeypadLibraryFrom(kPadentry), 1);
    // A second dlopen of the same path gives a handle to the library LoadKeypadLibraryFrom already
    // loaded, so the entry can be called directly. The dlclose below drops only this reference.
    void* h = dlopen(kPadentry.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr);
    auto fn = reinterpret_cast<KeypadFunction>(dlsym(h, "_kpModalKeypad"));
    ASSERT_NE(fn, nullptr);
    // A null buffer, or a size of 0, returns 0 at once: no answer is armed for these two calls.
    EXPECT_EQ(fn(nullptr, 0, nullptr, 40), 0);
    // Four bytes hold at most three characters and the terminator.
    char small[4] = "1";
    EXPECT_EQ(fn(nullptr, 0, small, 0), 0);

    // The entry is cut to size - 1 bytes and NUL-terminated.
    {
        ModalAnswer a([](QWidget* w) {
            enterOnKeypad(w, "123456");
            axtest::PressButton(w, "key_OK");
        });
        // Typing 123456 into 4 bytes keeps 4 - 1 = 3 characters, "123", with byte 3 the NUL. The
        // keypad opened showing the buffer's "1".
        EXPECT_EQ(fn(nullptr, 0, small, int(sizeof small)), 1);
        EXPECT_STREQ(small, "123");
        EXPECT_EQ(a.text(), "1");
    }
    // Keys typed on the keyboard work as the buttons do; Escape cancels.
    {
        char buf[40] = "5";
        ModalAnswer a([](QWidget* w) {
            // Backspace removes the opening "5". The key events that follow carry only text and no
            // key code, so the keypad must accept characters by their text.
            axtest::SendKey(w, Qt::Key_Backspace);
            for (const char* k : {"-", "7", ".", "2"}) {
                QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, k);
                QApplication::sendEvent(w, &e);
            }
            EXPECT_EQ(axtest::ModalText(w), "-7.2");
            axtest::SendKey(w, Qt::Key_Escape);
        });
        // Escape returns 0 and writes nothing, so the 40-byte buffer still holds "5".
        EXPECT_EQ(fn(nullptr, 0, buf, 40), 0);
        EXPECT_STREQ(buf, "5") << "cancel leaves the text";
    }
    dlclose(h);
    FreeKeypadLibrary();
}

// Each test starts with the keypad library loaded, the shared message box created, keypad mode on,
// and one spin edit attached to the keypad showing 3 as "3.00". TearDown resets mode, box and
// library, so the next test starts with none of them.
class KeypadEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LoadKeypadLibraryFrom(kPadentry), 1);
        CreateMsgBox();
        KeypadMode = 1;
        form = std::make_unique<QWidget>();
        edit = new TQUENSpinEdit(form.get());
        edit->SetMinValue(-1);
        edit->SetMaxValue(-1);
        edit->SetValue(3);
        AttachKeypad(edit);
    }
    void TearDown() override {
        KeypadMode = 0;
        DeleteMsgBox();
        FreeKeypadLibrary();
    }
    std::unique_ptr<QWidget> form;
    TQUENSpinEdit* edit = nullptr;
};

TEST_F(KeypadEntryTest, KeypadModeZeroOpensNothing) {
    KeypadMode = 0;
    // A guard that would close any modal window. With mode 0 it must never run, which is checked
    // after the event passes below.
    ModalAnswer a([](QWidget* w) { axtest::CloseWindow(w); }, 100);
    press(edit);
    // Thirty passes give any queued opening of the keypad the chance to happen before answered()
    // is checked.
    for (int i = 0; i < 30; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(a.answered());
    EXPECT_EQ(edit->text(), "3.00");
}

TEST_F(KeypadEntryTest, OkSetsTheValueAndCancelKeepsIt) {
    {
        ModalAnswer a([](QWidget* w) {
            enterOnKeypad(w, "12.5");
            axtest::PressButton(w, "key_OK");
        });
        // The keypad's modal loop runs inside press, so by the time press returns the keypad is
        // closed and the value set.
        press(edit);
        EXPECT_TRUE(a.answered());
        // The keypad opened with the field's text as shown, with its two decimals.
        EXPECT_EQ(a.text(), "3.00");
    }
    // The 12.5 handed back is stored as a number and shown again with the field's two decimals.
    EXPECT_DOUBLE_EQ(edit->GetValue(), 12.5);
    EXPECT_EQ(edit->text(), "12.50");
    {
        ModalAnswer a([](QWidget* w) {
            enterOnKeypad(w, "99");
            axtest::PressButton(w, "key_Cancel");
        });
        press(edit);
        EXPECT_TRUE(a.answered());
    }
    // Cancel writes nothing back, so the value set by the earlier OK stays.
    EXPECT_EQ(edit->text(), "12.50");
}

// The keypad's buttons clicked with the mouse, by their captions ("BS", "CLR" by name).
void clickKeypad(QWidget* pad, std::initializer_list<const char*> keys) {
    // ASSERT_TRUE in this void helper returns only from the helper. The caller's test goes on,
    // with the failure recorded.
    for (const char* k : keys) {
        auto* b = pad->findChild<QPushButton*>(QStringLiteral("key_") + QLatin1String(k));
        ASSERT_TRUE(b) << k;
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

// Characters typed on the keyboard, as the window system hands them to the keypad's window.
void typeOnKeypad(QWidget* pad, const char* text) {
    // Each character goes to the keypad's window handle, so it reaches the keypad the way the
    // window system delivers keys, by way of the focus, not straight to pad.
    for (const char* c = text; *c; ++c)
        QTest::keyClick(pad->windowHandle(), *c);
}

// Delete as the window system hands it to the keypad's window: with the DEL character as its text.
void keyDelete(QWidget* pad) {
    // The key event carries DEL as its text. The keypad must act on the key code and not insert
    // that text, or "12 Home Delete" would not leave "2".
    QTest::sendKeyEvent(QTest::Click, pad->windowHandle(), Qt::Key_Delete, QStringLiteral("\x7f"), Qt::NoModifier);
}

// What the keypad shows and gives back: it opens with the field's text
// selected, so the first digit, point or minus replaces it; its BS and CLR
// and the keyboard's Backspace, Delete and Ctrl+A edit; OK hands back the
// text shown, which the field takes with its own decimals.
TEST_F(KeypadEntryTest, EntryReplacesTheSelectionAndOkGivesWhatIsShown) {
    // Three decimals and 2000000 give an opening text of 11 characters, all selected. Every case
    // below must therefore replace the selection, not add to it.
    form->show();
    edit->SetPrecision(3);
    edit->SetValue(2000000);
    ASSERT_EQ(edit->text(), "2000000.000");
    const auto key = [](QWidget* pad, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(pad->windowHandle(), Qt::Key(k), m);
    };
    // Each case gives how the input is made, whether OK comes by Enter or by the button, the
    // display text just before OK, and the field's text after it with three decimals.
    const struct {
        const char* name;
        std::function<void(QWidget*)> input;
        bool byKeys; // OK by the Enter key, else by the OK button
        const char* shown;
        const char* stored;
    } cases[] = {
        {"button 5", [](QWidget* p) { clickKeypad(p, {"5"}); }, false, "5", "5.000"},
        {"keys 3000", [](QWidget* p) { typeOnKeypad(p, "3000"); }, true, "3000", "3000.000"},
        {"buttons -1234.5", [](QWidget* p) { clickKeypad(p, {"-", "1", "2", "3", "4", ".", "5"}); }, false,
         "-1234.5", "-1234.500"},
        {"keys .5", [](QWidget* p) { typeOnKeypad(p, ".5"); }, true, ".5", "0.500"},
        {"buttons 12 BS", [](QWidget* p) { clickKeypad(p, {"1", "2", "BS"}); }, false, "1", "1.000"},
        {"button BS on the selection, 7", [](QWidget* p) { clickKeypad(p, {"BS", "7"}); }, false, "7", "7.000"},
        {"buttons CLR 9", [](QWidget* p) { clickKeypad(p, {"CLR", "9"}); }, false, "9", "9.000"},
        {"keys 123 Backspace",
         [&](QWidget* p) {
             typeOnKeypad(p, "123");
             key(p, Qt::Key_Backspace);
         },
         true, "12", "12.000"},
        {"key Delete on the selection, 8",
         [](QWidget* p) {
             keyDelete(p);
             typeOnKeypad(p, "8");
         },
         true, "8", "8.000"},
        {"keys 12 Home Delete",
         [&](QWidget* p) {
             typeOnKeypad(p, "12");
             key(p, Qt::Key_Home);
             keyDelete(p);
         },
         true, "2", "2.000"},
        {"keys 12 Ctrl+A 4",
         [&](QWidget* p) {
             typeOnKeypad(p, "12");
             key(p, Qt::Key_A, Qt::ControlModifier);
             typeOnKeypad(p, "4");
         },
         true, "4", "4.000"},
        {"letters refused", [](QWidget* p) { typeOnKeypad(p, "x5y"); }, true, "5", "5.000"},
        {"keys to the keypad itself",
         [](QWidget* p) {
             // Sent to the keypad widget itself rather than to its window handle, so keys
             // delivered this way must work too.
             QTest::keyClick(p, '6');
             QTest::keyClick(p, Qt::Key_Backspace);
             QTest::keyClick(p, '7');
         },
         true, "7", "7.000"},
    };
    // Each case resets the field to 2000000, so the keypad always opens showing and selecting
    // "2000000.000".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->SetValue(2000000);
        QString opened, selected, shown;
        std::unique_ptr<ModalAnswer> notice;
        // The callback records the display before and after the input. It arms an answer for a
        // notice box before OK, because a notice would be modal during OK. That answer must stay
        // unused, which shows the text converted.
        ModalAnswer a([&](QWidget* pad) {
            auto* display = pad->findChild<QLineEdit*>(QStringLiteral("display"));
            ASSERT_TRUE(display);
            opened = display->text();
            selected = display->selectedText();
            c.input(pad);
            shown = display->text();
            notice = std::make_unique<ModalAnswer>([](QWidget* box) { axtest::PressButton(box, "btnOK"); });
            if (c.byKeys)
                QTest::keyClick(pad->windowHandle(), Qt::Key_Return);
            else
                clickKeypad(pad, {"OK"});
        });
        // The click opens the keypad; its modal loop and the answer both run before mouseClick
        // returns.
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(a.answered());
        ASSERT_TRUE(notice);
        EXPECT_FALSE(notice->answered()) << "a notice: " << notice->text().toStdString();
        EXPECT_EQ(opened, "2000000.000");
        EXPECT_EQ(selected, "2000000.000");
        EXPECT_EQ(shown.toStdString(), c.shown);
        EXPECT_EQ(edit->text().toStdString(), c.stored);
    }
}

// Sixty characters are set, and the keypad is handed only the first 39. Cancel leaves the field's
// full sixty-character text.
TEST_F(KeypadEntryTest, LongTextHandsTheFirst39Characters) {
    const QString sixty = QString("1234567890").repeated(6);
    edit->setText(sixty);
    ModalAnswer a([](QWidget* w) { axtest::PressButton(w, "key_Cancel"); });
    press(edit);
    EXPECT_EQ(a.text(), sixty.left(39));
    EXPECT_EQ(edit->text(), sixty);
}

// Each of these texts fails to convert. KeypadEntry gives nullopt, a notice quotes the text in
// single quotes, and the field keeps "3.00".
TEST_F(KeypadEntryTest, TextThatDoesNotConvertGetsANotice) {
    for (const char* bad : {"1.2.3", "--2", "-", "."}) {
        std::unique_ptr<ModalAnswer> notice;
        ModalAnswer a([&](QWidget* w) {
            enterOnKeypad(w, bad);
            notice = std::make_unique<ModalAnswer>([](QWidget* box) { axtest::PressButton(box, "btnOK"); });
            axtest::PressButton(w, "key_OK");
        });
        // KeypadEntry opens the keypad itself, with no mouse press, and gives a value only when OK
        // hands back convertible text.
        EXPECT_EQ(KeypadEntry(edit), std::nullopt);
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->answered()) << bad;
        EXPECT_TRUE(notice->text().contains(QString("'%1'").arg(bad))) << notice->text().toStdString();
        EXPECT_EQ(edit->text(), "3.00") << bad;
    }
}

// The device families that the update-interval dialog calls, found by name.
int xCalls = 0, cCalls = 0, lastInterval = 0;
// Exported by name with C linkage and default visibility, as the dialog finds them. Each counts
// its calls, keeps the interval and returns -2.
extern "C" __attribute__((visibility("default"))) int xGnSetStatusUpdateInterval(int interval) {
    ++xCalls;
    lastInterval = interval;
    return -2;
}
extern "C" __attribute__((visibility("default"))) int cGnSetStatusUpdateInterval(int interval) {
    ++cCalls;
    lastInterval = interval;
    return -2;
}

// Adds the update-interval state to the keypad fixture. The counters start at zero in every test.
// TearDown deletes any dialog left open and resets the platform before the keypad teardown.
class UpdateIntervalTest : public KeypadEntryTest {
protected:
    void SetUp() override {
        KeypadEntryTest::SetUp();
        xCalls = cCalls = lastInterval = 0;
    }
    void TearDown() override {
        // UpdateIntervalDlg is a guarded pointer that becomes null when its dialog is deleted.
        // Deleting here keeps one test's dialog out of the next.
        if (UpdateIntervalDlg)
            delete UpdateIntervalDlg.data();
        DevicePlatform = 0;
        KeypadEntryTest::TearDown();
    }
};

TEST_F(UpdateIntervalTest, OpensWithTwoAndTakesKeypadEntries) {
    TUpdateInterval* dlg = OpenUpdateIntervalDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(UpdateIntervalDlg.data(), dlg);
    EXPECT_EQ(OpenUpdateIntervalDialog(), dlg) << "one dialog at a time";
    EXPECT_EQ(dlg->windowTitle(), "Set Update Interval");
    EXPECT_FALSE(dlg->isModal());
    EXPECT_EQ(dlg->size(), QSize(252, 115));
    // The interval field is read only through the keypad: its track bar and editor are off.
    EXPECT_EQ(dlg->csedtSetUpdateInterval->text(), "2");
    EXPECT_EQ(dlg->Interval, 2);
    EXPECT_FALSE(dlg->csedtSetUpdateInterval->TrackBarEnabled());
    EXPECT_FALSE(dlg->csedtSetUpdateInterval->EditorEnabled());

    {
        ModalAnswer a([](QWidget* w) {
            enterOnKeypad(w, "7");
            axtest::PressButton(w, "key_OK");
        });
        press(dlg->csedtSetUpdateInterval);
        EXPECT_TRUE(a.answered());
    }
    EXPECT_EQ(dlg->Interval, 7);
    EXPECT_EQ(dlg->csedtSetUpdateInterval->text(), "7");

    // Not an integer: a notice, and the interval stays.
    {
        std::unique_ptr<ModalAnswer> notice;
        ModalAnswer a([&](QWidget* w) {
            // A non-integer entry raises a notice quoting it; the earlier 7 is kept.
            enterOnKeypad(w, "7.5");
            notice = std::make_unique<ModalAnswer>([](QWidget* box) { axtest::PressButton(box, "btnOK"); });
            axtest::PressButton(w, "key_OK");
        });
        press(dlg->csedtSetUpdateInterval);
        ASSERT_TRUE(notice);
        EXPECT_TRUE(notice->text().contains("'7.5'"));
    }
    EXPECT_EQ(dlg->Interval, 7);
    EXPECT_EQ(dlg->csedtSetUpdateInterval->text(), "7");

    // Typing changes the interval too (truncated).
    dlg->csedtSetUpdateInterval->setText("9");
    EXPECT_EQ(dlg->Interval, 9);
}

// Platforms 0 and 1 call neither family, 2 calls the x family, and 3 calls the c family, each with
// the field's 5.
TEST_F(UpdateIntervalTest, ApplyCallsTheFamilyOfThePlatform) {
    const struct {
        int platform, x, c;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 1}};
    for (const auto& k : cases) {
        xCalls = cCalls = lastInterval = 0;
        DevicePlatform = k.platform;
        TUpdateInterval* dlg = OpenUpdateIntervalDialog();
        dlg->csedtSetUpdateInterval->SetValue(5);
        dlg->ButtonApply->click();
        EXPECT_EQ(xCalls, k.x) << k.platform;
        EXPECT_EQ(cCalls, k.c) << k.platform;
        if (k.x + k.c) {
            EXPECT_EQ(lastInterval, 5);
        }
        // Apply clears the global pointer at once. The deletion itself is deferred, so posted
        // DeferredDelete events are flushed before the next case opens a new dialog.
        EXPECT_TRUE(UpdateIntervalDlg.isNull()) << "Apply releases the dialog";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // -2 is the value both stubs return.
    EXPECT_EQ(SendStatusUpdateInterval(0, 1), -2);
}

// Closing the window and pressing Escape must each clear the global and delete the dialog on the
// deferred delete. The next open starts again at 2, not at the 11 set here.
TEST_F(UpdateIntervalTest, ClosingAndOpeningAgainGivesAFreshDialog) {
    for (const char* how : {"close", "escape"}) {
        QPointer<TUpdateInterval> first = OpenUpdateIntervalDialog();
        first->csedtSetUpdateInterval->SetValue(11);
        if (QString(how) == "close")
            axtest::CloseWindow(first);
        else
            axtest::SendKey(first, Qt::Key_Escape);
        EXPECT_TRUE(UpdateIntervalDlg.isNull()) << how;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull()) << how << ": deleted on close";
        TUpdateInterval* second = OpenUpdateIntervalDialog();
        EXPECT_EQ(second->csedtSetUpdateInterval->text(), "2");
        EXPECT_EQ(second->Interval, 2);
        // Deleting the dialog directly also clears the global pointer.
        delete second;
        EXPECT_TRUE(UpdateIntervalDlg.isNull());
    }
}

} // namespace
