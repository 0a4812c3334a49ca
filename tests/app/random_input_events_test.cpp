// The random-input run's clicks and keys arrive as the window system delivers
// them (RandomInput.h), so Qt's own steps run on them: a click gives the focus
// by the control's policy, reaches nothing in a window a modal dialog blocks
// and closes an open menu beside it; a key goes through the shortcut map,
// which the focused control may override, to the focused control, and
// reaches nothing in a blocked window either. A menu's command is picked by
// clicks on its title and in the pop-ups, and a window is closed by the
// window manager's request.
#include "RandomInput.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

using randominput::LeftClick;
using randominput::PickMenuCommand;
using randominput::PressKey;
using randominput::RequestClose;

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

TEST(RandomInputEvents, MenuCommandIsClickedThroughTheMenusItsTitleOpens) {
    const struct {
        const char* title;
        bool enabled;
        int runs;
    } cases[] = {
        {"enabled", true, 1},
        {"disabled", false, 0},  // its menu never opens
    };
    for (const auto& c : cases) {
        auto window = shownWindow();
        auto* title = new QPushButton(QStringLiteral("Main"), window.get());
        title->setGeometry(10, 10, 80, 24);
        title->setEnabled(c.enabled);
        title->show();
        auto* menu = new QMenu(window.get());
        menu->addAction(QStringLiteral("First"));
        QMenu* sub = menu->addMenu(QStringLiteral("More"));
        sub->addAction(QStringLiteral("Other"));
        QAction* command = sub->addAction(QStringLiteral("Go"));
        // As the main window's titles: the menu pops under the title on a click.
        QObject::connect(title, &QPushButton::clicked, [title, menu] {
            menu->popup(title->mapToGlobal(QPoint(0, title->height())));
        });
        int runs = 0, subShown = 0;
        QObject::connect(command, &QAction::triggered, [&runs] { ++runs; });
        QObject::connect(sub, &QMenu::aboutToShow, [&subShown] { ++subShown; });

        EXPECT_EQ(PickMenuCommand(title, command), c.runs == 1) << c.title;
        EXPECT_EQ(runs, c.runs) << c.title;
        EXPECT_EQ(subShown, c.runs) << c.title;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.title;
    }
}

TEST(RandomInputEvents, CloseRequestReachesTheWindowsCloseHandlerUnlessAModalDialogBlocks) {
    // Records how its close came and may refuse it.
    class Window : public QWidget {
    public:
        int closes = 0;
        bool spontaneous = false;
        bool refuse = false;

    protected:
        void closeEvent(QCloseEvent* e) override {
            ++closes;
            spontaneous = e->spontaneous();
            e->setAccepted(!refuse);
        }
    };
    const struct {
        const char* window;
        bool refuses;
        bool blocked;
        int closes;
        bool shown;
    } cases[] = {
        {"plain", false, false, 1, false},
        {"refusing", true, false, 1, true},
        {"blocked", false, true, 0, true},
    };
    for (const auto& c : cases) {
        Window window;
        window.refuse = c.refuses;
        window.setGeometry(100, 100, 400, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QDialog dialog;
        dialog.setModal(true);
        if (c.blocked)
            dialog.show();
        RequestClose(&window);
        EXPECT_EQ(window.closes, c.closes) << c.window;
        EXPECT_EQ(window.spontaneous, c.closes > 0) << c.window;
        EXPECT_EQ(window.isVisible(), c.shown) << c.window;
    }
}

} // namespace
