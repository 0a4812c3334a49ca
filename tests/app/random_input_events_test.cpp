// The random-input run's clicks and keys arrive as the window system delivers
// them (RandomInput.h), so Qt's own steps run on them: a click gives the focus
// by the control's policy, reaches nothing in a window a modal dialog blocks
// and closes an open menu beside it; a key goes through the shortcut map,
// which the focused control may override, to the focused control, and
// reaches nothing in a blocked window either.
#include "RandomInput.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

using randominput::LeftClick;
using randominput::PressKey;

// A shown top-level window of 400 x 300.
std::unique_ptr<QWidget> shownWindow() {
    auto window = std::make_unique<QWidget>();
    window->setGeometry(100, 100, 400, 300);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

TEST(RandomInputEvents, ClickGivesTheFocusByTheControlsPolicy) {
    const struct {
        const char* policy;
        Qt::FocusPolicy value;
        bool takes;
    } cases[] = {
        {"strong", Qt::StrongFocus, true},
        {"click", Qt::ClickFocus, true},
        {"tab", Qt::TabFocus, false},
        {"none", Qt::NoFocus, false},
    };
    for (const auto& c : cases) {
        auto window = shownWindow();
        auto* before = new QLineEdit(window.get());
        auto* target = new QLineEdit(window.get());
        target->setGeometry(10, 100, 200, 30);
        target->setFocusPolicy(c.value);
        before->show();
        target->show();
        before->setFocus();
        LeftClick(target, target->rect().center());
        EXPECT_EQ(window->focusWidget() == target, c.takes) << c.policy;
    }
}

TEST(RandomInputEvents, ClickOnAWindowAModalDialogBlocksReachesNothing) {
    auto window = shownWindow();
    auto* button = new QPushButton(QStringLiteral("Go"), window.get());
    button->setGeometry(10, 10, 100, 30);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    LeftClick(button, button->rect().center());
    ASSERT_EQ(clicks, 1);

    QDialog dialog(window.get());
    dialog.setModal(true);
    dialog.show();
    LeftClick(button, button->rect().center());
    EXPECT_EQ(clicks, 1);
}

TEST(RandomInputEvents, ClickBesideAnOpenMenuClosesIt) {
    auto window = shownWindow();
    auto* button = new QPushButton(QStringLiteral("Go"), window.get());
    button->setGeometry(250, 200, 100, 30);
    button->show();
    QMenu menu(window.get());
    menu.addAction(QStringLiteral("One"));
    menu.popup(window->mapToGlobal(QPoint(5, 5)));
    ASSERT_TRUE(menu.isVisible());
    LeftClick(button, button->rect().center());
    EXPECT_FALSE(menu.isVisible());
}

TEST(RandomInputEvents, KeyGoesThroughTheShortcutMapToTheFocusedControlUnlessAModalDialogBlocks) {
    auto window = shownWindow();
    auto* edit = new QLineEdit(window.get());
    edit->setText(QStringLiteral("12"));
    edit->show();
    QAction save(window.get());
    save.setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    window->addAction(&save);
    // The edit overrides a window's shortcut of a key it edits with.
    QAction remove(window.get());
    remove.setShortcut(QKeySequence(Qt::Key_Delete));
    window->addAction(&remove);
    int saves = 0, removes = 0;
    QObject::connect(&save, &QAction::triggered, [&saves] { ++saves; });
    QObject::connect(&remove, &QAction::triggered, [&removes] { ++removes; });
    edit->setFocus();
    edit->setCursorPosition(0);

    PressKey(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    PressKey(window.get(), Qt::Key_Delete);
    EXPECT_EQ(removes, 0);
    PressKey(window.get(), Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    EXPECT_EQ(edit->text(), QStringLiteral("52"));

    QDialog dialog(window.get());
    dialog.setModal(true);
    dialog.show();
    PressKey(window.get(), Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    EXPECT_EQ(edit->text(), QStringLiteral("52"));
}

} // namespace
