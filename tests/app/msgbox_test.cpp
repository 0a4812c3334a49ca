/*
 * Tests a frameless, always-on-top modal message box through the global MsgBox, which the fixture
 * creates before each test and deletes after it. Each test either sets a message and checks widget
 * geometry and state, or goes through ask, which installs a ModalAnswer callback that receives the
 * shown window, acts on it and ends the modal run. The tests cover button placement and return
 * codes for modes 0 and 1, keys that must not close the box, plain-text wrapping with height
 * growth, dragging by the title strip, and CJK glyph coverage.
 */
#include "MsgBox.h"

#include "ModalAnswer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

using axtest::ModalAnswer;

namespace {

class MsgBoxTest : public ::testing::Test {
protected:
    // Every test starts from a freshly created box, so layout changes made by one SetMessage call
    // never carry over into the next test.
    void SetUp() override { CreateMsgBox(); }
    void TearDown() override { DeleteMsgBox(); }

    // Shows the box with the answer and returns ShowModal's result.
    int ask(const QString& text, int mode, ModalAnswer::Answer answer) {
        // The message is set before ShowModal so that the callback sees the final text and the
        // final button layout.
        MsgBox->SetMessage(text, mode);
        ModalAnswer a(std::move(answer));
        const int r = MsgBox->ShowModal();
        // A callback that never runs would mean that ShowModal returned without showing the box.
        EXPECT_TRUE(a.answered());
        // The text the callback read while the box was open is kept here so callers can check it
        // after the modal run ends.
        lastText_ = a.text();
        return r;
    }
    QString lastText_;
};

TEST_F(MsgBoxTest, LayoutOfTheTwoModes) {
    EXPECT_EQ(MsgBox->size(), QSize(326, 131));
    EXPECT_EQ(MsgBox->Label1->text(), "Axiora v3 Message");
    EXPECT_EQ(MsgBox->lblMsg->text(), "MSG");
    EXPECT_TRUE(MsgBox->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(MsgBox->windowFlags() & Qt::WindowStaysOnTopHint);

    MsgBox->SetMessage("x", 1);
    // Mode 1 shows two buttons side by side at y 96, while mode 0 hides Cancel and moves OK to x
    // 126.
    EXPECT_EQ(MsgBox->btnOK->pos(), QPoint(78, 96));
    EXPECT_EQ(MsgBox->btnCancel->pos(), QPoint(163, 96));
    EXPECT_FALSE(MsgBox->btnCancel->isHidden());

    MsgBox->SetMessage("x", 0);
    EXPECT_EQ(MsgBox->btnOK->pos(), QPoint(126, 96));
    EXPECT_TRUE(MsgBox->btnCancel->isHidden());

    // Switching back to mode 1 after mode 0 must show Cancel again and restore OK's two-button
    // position.
    MsgBox->SetMessage("y", 1);
    EXPECT_FALSE(MsgBox->btnCancel->isHidden());
    EXPECT_EQ(MsgBox->btnOK->pos(), QPoint(78, 96));
    EXPECT_EQ(MsgBox->Mode(), 1);
}

// The result depends on the mode as well as the button, because OK returns 6 in mode 1 but 2 in
// mode 0. Closing the window returns 2 in either mode.
TEST_F(MsgBoxTest, AnswersByModeAndButton) {
    const struct {
        int mode;
        const char* action; // button name, or "close"
        int result;
    } cases[] = {
        {1, "btnOK", 6}, {1, "btnCancel", 7}, {1, "close", 2}, {0, "btnOK", 2}, {0, "close", 2},
    };
    for (const auto& c : cases) {
        const QString action = c.action;
        const int r = ask("Question?", c.mode, [action](QWidget* w) {
            if (action == "close")
                axtest::CloseWindow(w);
            else
                EXPECT_TRUE(axtest::PressButton(w, action));
        });
        EXPECT_EQ(r, c.result) << c.mode << " " << c.action;
        EXPECT_EQ(lastText_, "Question?");
        EXPECT_FALSE(MsgBox->isVisible());
    }
}

TEST_F(MsgBoxTest, EnterAndEscapeLeaveTheBoxOpen) {
    bool stillOpen = false;
    const int r = ask("Sure?", 1, [&](QWidget* w) {
        // Each key goes both to the window and to btnOK, so neither the dialog nor a focused
        // default button may act on it.
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            axtest::SendKey(w, key);
            axtest::SendKey(MsgBox->btnOK, key);
        }
        // Events are flushed so that any close the keys might trigger has happened before
        // visibility is read.
        QApplication::processEvents();
        stillOpen = w->isVisible();
        // Cancel ends the modal run, which is why the expected result is 7.
        axtest::PressButton(w, "btnCancel");
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(r, 7);
    EXPECT_FALSE(MsgBox->btnOK->isDefault());
    EXPECT_FALSE(MsgBox->btnOK->autoDefault());
    EXPECT_FALSE(MsgBox->btnCancel->autoDefault());
}

TEST_F(MsgBoxTest, TextIsPlainWrappedAndShownWhole) {
    const QString rich = "<b>bold</b> & more";
    MsgBox->SetMessage(rich, 0);
    EXPECT_EQ(MsgBox->lblMsg->text(), rich);
    EXPECT_EQ(MsgBox->lblMsg->textFormat(), Qt::PlainText);
    EXPECT_TRUE(MsgBox->lblMsg->wordWrap());

    // A text longer than the message area makes the box taller by what it
    // needs beyond it; the buttons stay below it. The height needed is that
    // of the text wrapped between words, or anywhere in a word wider than
    // the line.
    const QString path = "/" + QString("folder/").repeated(30) + "PCI.wkx.damaged";
    const struct {
        const char* name;
        QString text;
        int flags;
    } cases[] = {
        {"words", QString("word ").repeated(200) + "\nnext line", Qt::TextWordWrap},
        {"a path", "The file has been renamed to " + path + ".", Qt::TextWordWrap},
        {"one long word", QString("x").repeated(300), Qt::TextWrapAnywhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBox->SetMessage(c.text, 1);
        const QRect label = MsgBox->lblMsg->geometry();
        // The label is 282 wide, so the needed height is measured within that width using the
        // case's wrap flag.
        const QRect needed =
            QFontMetrics(MsgBox->lblMsg->font()).boundingRect(QRect(0, 0, 282, 100000), c.flags, c.text);
        EXPECT_LE(needed.width(), 282);
        EXPECT_GT(needed.height(), 40);
        EXPECT_EQ(label, QRect(23, 36, 282, needed.height()));
        // The box grows by the excess over the designed 40-pixel message area. For example, a
        // needed height of 100 makes the box 131+60=191, puts OK at y 156 and makes Image1 169
        // tall.
        EXPECT_EQ(MsgBox->size(), QSize(326, 131 + needed.height() - 40));
        EXPECT_EQ(MsgBox->btnOK->pos(), QPoint(78, MsgBox->height() - 35));
        EXPECT_LT(label.bottom(), MsgBox->btnOK->y());
        EXPECT_EQ(MsgBox->Image1->geometry(), QRect(2, 20, 321, MsgBox->height() - 22));
    }

    // Never taller than the screen.
    MsgBox->SetMessage(QString("word ").repeated(20000), 0);
    EXPECT_LE(MsgBox->height(), MsgBox->screen()->availableGeometry().height());
    EXPECT_LT(MsgBox->lblMsg->geometry().bottom(), MsgBox->btnOK->y());

    // A text that fits has the box as designed again.
    MsgBox->SetMessage("Sure?", 0);
    EXPECT_EQ(MsgBox->size(), QSize(326, 131));
    EXPECT_EQ(MsgBox->lblMsg->geometry(), QRect(23, 36, 282, 40));
    EXPECT_EQ(MsgBox->btnOK->pos(), QPoint(126, 96));
}

// Move events carry no triggering button, so only presses and releases report LeftButton, while
// buttons gives the held state.
void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(MsgBoxTest, TitleStripDragsTheBox) {
    QPoint before, afterTitle, afterMessage;
    ask("drag me", 0, [&](QWidget* w) {
        before = w->pos();
        // Each of the three grips moves the box by (10,7), so the expected total is (30,21).
        for (QWidget* grip : {static_cast<QWidget*>(MsgBox->Title_Bar), static_cast<QWidget*>(MsgBox->Label1),
                 static_cast<QWidget*>(MsgBox->Title_Logo)}) {
            const QPoint start(5, 5);
            const QPoint startGlobal = grip->mapToGlobal(start);
            sendMouse(grip, QEvent::MouseButtonPress, start, Qt::LeftButton);
            QMouseEvent move(QEvent::MouseMove, QPointF(start), QPointF(startGlobal + QPoint(10, 7)), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grip, &move);
            QMouseEvent up(QEvent::MouseButtonRelease, QPointF(start), QPointF(startGlobal + QPoint(10, 7)),
                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grip, &up);
        }
        afterTitle = w->pos();
        // Dragging on the message label must not move the box.
        sendMouse(MsgBox->lblMsg, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        sendMouse(MsgBox->lblMsg, QEvent::MouseMove, QPoint(30, 30), Qt::LeftButton);
        sendMouse(MsgBox->lblMsg, QEvent::MouseButtonRelease, QPoint(30, 30), Qt::NoButton);
        afterMessage = w->pos();
        axtest::PressButton(w, "btnOK");
    });
    EXPECT_EQ(afterTitle - before, QPoint(30, 21));
    EXPECT_EQ(afterMessage, afterTitle);
}

} // namespace

namespace {

// Korean and Japanese prompts need a CJK font; the requested names fall back through fontconfig.
TEST(MsgBoxFonts, KoreanAndJapaneseTextsHaveGlyphs) {
    // This test constructs the box directly instead of using the fixture's MsgBox, so it checks
    // only fonts and text without a modal run.
    TfrmMsg box;
    const QFontMetrics title(box.Label1->font());
    const QFontMetrics body(box.lblMsg->font());
    for (char32_t c : {U'\uD55C', U'\uC120', U'\u8EF8', U'\u3059'}) { // 한 선 軸 す
        EXPECT_TRUE(title.inFontUcs4(c)) << std::hex << unsigned(c);
        EXPECT_TRUE(body.inFontUcs4(c)) << std::hex << unsigned(c);
    }
    const QString korean = QStringLiteral("선택된 축이 없습니다.");
    box.SetMessage(korean, 0);
    EXPECT_EQ(box.lblMsg->text(), korean);
}

} // namespace
