// Exit chosen as a user chooses it (Main > Exit Program by the mouse, the
// questions answered by their buttons) while tool windows, monitors or
// dialogs of the program are open: the program's event loop ends by itself,
// no window of the program stays on the screen, and the work data are saved
// only when the user said so.
#include "DataPaths.h"
#include "ModalAnswer.h"
#include "MotionStatusForm.h"
#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the user opens before Exit: a menu-bar menu's item, or a monitor of
// the status container floated by its title's context menu.
struct Opener {
    int menuTag;      // the menu-bar Tag of the item's menu
    const char* item; // null: the monitor floats instead
    int monitor = -1;
};

struct ExitCase {
    const char* name;
    int platform;
    std::vector<Opener> opens;
    bool save;
};

constexpr Opener InterruptMonitor{3, "mn_Interrupt"};
constexpr Opener DebugCenter{3, "mn_DebugCenter"};
constexpr Opener VelocityMonitor{3, "mn_SpeedGraph"};
constexpr Opener Emulator3DConfig{1, "mn_3DEmulatorConfig"};
constexpr Opener UpdateInterval{1, "mn_UpdateInterval"};
constexpr Opener Floating3DView{-1, nullptr, 0};
constexpr Opener FloatingMotionInfo{-1, nullptr, 2};

const ExitCase ExitCases[] = {
    {"InterruptMonitor", PlatformPci, {InterruptMonitor}, false},
    {"DebugCenter", PlatformPci, {DebugCenter}, true},
    {"EveryOneAtOnce", PlatformPci,
     {InterruptMonitor, DebugCenter, VelocityMonitor, Emulator3DConfig, Floating3DView, FloatingMotionInfo}, true},
    {"RtexUpdateIntervalAndFloatingMonitor", PlatformRtex, {UpdateInterval, FloatingMotionInfo}, false},
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

// The program's windows on the screen, by name.
std::vector<std::string> shownWindows() {
    std::vector<std::string> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out.push_back(w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString());
    return out;
}

// The message boxes answered one after another by a click on the button of
// that caption, their texts kept in order.
class AnswersInTurn {
public:
    explicit AnswersInTurn(std::vector<QString> buttons) : buttons_(std::move(buttons)) { next(); }
    std::vector<std::string> texts;

private:
    void next() {
        if (answers_.size() == buttons_.size())
            return;
        const QString button = buttons_[answers_.size()];
        answers_.push_back(std::make_unique<axtest::ModalAnswer>([this, button](QWidget* box) {
            texts.push_back(axtest::ModalText(box).toStdString());
            for (auto* b : box->findChildren<QPushButton*>())
                if (b->text() == button && b->isVisible()) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    break;
                }
            next();
        }));
    }
    std::vector<QString> buttons_;
    std::vector<std::unique_ptr<axtest::ModalAnswer>> answers_;
};

class ProgramExitTest : public axtest::PlatformSwitchTest, public ::testing::WithParamInterface<ExitCase> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlatformSwitchTest::SetUp());
        ASSERT_TRUE(activateMain());
    }

    // A right click on the monitor's title tab, as the window system sends
    // it to the main window, then the floating menu's item by the mouse.
    void floatMonitor(int monitor) {
        auto* container = dynamic_cast<TMotionStatusForm*>(main().DockedMotionStatusForm.get());
        ASSERT_TRUE(container);
        QWidget* title = container->lblMonTitle[static_cast<size_t>(monitor)];
        ASSERT_TRUE(title->isVisible());
        QTest::mouseClick(main().windowHandle(), Qt::RightButton, {}, title->mapTo(&main(), title->rect().center()));
        QMenu* popup = container->PopupFloatingMenu;
        ASSERT_TRUE(popup->isVisible());
        QTest::mouseClick(popup, Qt::LeftButton, {},
                          popup->actionGeometry(container->mn_Floating3DEmulator->menuAction()).center());
        QMenu* items = container->mn_Floating3DEmulator;
        ASSERT_TRUE(QTest::qWaitFor([items] { return items->isVisible(); }));
        QTest::mouseClick(items, Qt::LeftButton, {},
                          items->actionGeometry(container->floatItems[static_cast<size_t>(monitor)]).center());
        QApplication::processEvents();
        ASSERT_TRUE(container->MonitorFloats(monitor));
    }
    void open(const Opener& o) {
        const size_t before = shownWindows().size();
        if (o.item) {
            ASSERT_NO_FATAL_FAILURE(clickMenuItem(o.menuTag, o.item));
        } else {
            ASSERT_NO_FATAL_FAILURE(floatMonitor(o.monitor));
        }
        ASSERT_EQ(shownWindows().size(), before + 1) << (o.item ? o.item : "monitor") << " " << o.monitor;
    }
    // Everything the user does, run inside the program's event loop.
    void steps(const ExitCase& c) {
        for (const Opener& o : c.opens)
            ASSERT_NO_FATAL_FAILURE(open(o));
        ASSERT_TRUE(activateMain());
        AnswersInTurn answers({"OK", c.save ? "OK" : "Cancel"});
        ASSERT_NO_FATAL_FAILURE(clickMenuItem(0, "mn_ExitProgram"));
        EXPECT_EQ(answers.texts, (std::vector<std::string>{
                                     "Do you want to Exit?",
                                     "Axiora v3 will Close.\nWould you save the worked Configuration?"}));
    }
};

TEST_P(ProgramExitTest, ExitEndsTheEventLoopWithEveryWindowAndSavesAsAnswered) {
    const ExitCase& c = GetParam();
    if (c.platform != PlatformPci) {
        ASSERT_NO_FATAL_FAILURE(switchPlatform(c.platform));
        ASSERT_TRUE(activateMain());
    }
    const std::filesystem::path workData = datapaths::workDataFilePath(c.platform);
    ASSERT_TRUE(std::filesystem::remove(workData));

    // The loop gets a short while to end after Exit, and long enough for the steps.
    QTimer grace;
    grace.setSingleShot(true);
    std::vector<std::string> leftShown;
    QObject::connect(&grace, &QTimer::timeout, [&] {
        leftShown = shownWindows();
        QCoreApplication::exit(1);
    });
    grace.start(60000);
    bool done = false;
    QTimer::singleShot(0, &main(), [&] {
        steps(c);
        done = !HasFatalFailure();
        if (!done)
            QCoreApplication::exit(2);
        else
            grace.start(5000);
    });
    const int result = QApplication::exec();
    grace.stop();
    ASSERT_TRUE(done);
    EXPECT_EQ(result, 0) << "the loop ran on with shown: " << ::testing::PrintToString(leftShown);
    EXPECT_EQ(shownWindows(), std::vector<std::string>{});
    EXPECT_EQ(std::filesystem::exists(workData), c.save);
}

INSTANTIATE_TEST_SUITE_P(ToolWindows, ProgramExitTest, ::testing::ValuesIn(ExitCases),
                         [](const ::testing::TestParamInfo<ExitCase>& i) { return std::string(i.param.name); });

} // namespace
