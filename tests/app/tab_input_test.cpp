// The program's tab controls under the keys and the wheel as a user's
// arrive: Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown, Ctrl+PageUp, the arrow
// keys on a focused tab bar and the wheel over it move only among the tabs
// shown, so no page a platform does not offer, no page the user has not
// opened and no settings tab the program hides comes into view; a saved
// list of open pages reopens only the pages the bound platform offers.
#include "LinearInterpolationForm.h"
#include "MotionPageBase.h"
#include "MainForm.h"
#include "NwDaemonFixture.h"
#include "P2PForm.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "ProgramFixture.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"
#include "ShownTabs.h"
#include "WheelInput.h"
#include "WorkDataImage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const PlatformNames[4] = {"PCI", "NWIO", "RTEX", "MECHATROLINK-III"};

enum class Move { CtrlTab, CtrlShiftTab, CtrlPageDown, CtrlPageUp, Right, Left, WheelDown, WheelUp };

struct MoveCase {
    const char* name;
    Move move;
    bool goesAround;  // visits every tab shown, wrapping at the ends
};

const MoveCase BarMoves[] = {
    {"Ctrl+Tab", Move::CtrlTab, true},          {"Ctrl+Shift+Tab", Move::CtrlShiftTab, true},
    {"Ctrl+PageDown", Move::CtrlPageDown, false}, {"Ctrl+PageUp", Move::CtrlPageUp, false},
    {"Right", Move::Right, false},              {"Left", Move::Left, false},
    {"wheel down", Move::WheelDown, false},     {"wheel up", Move::WheelUp, false},
};

// Wheel notches over a widget, delivered as the window system delivers them.
void wheelNotch(QWidget* w, QPoint at, int notches) {
    ASSERT_TRUE(axtest::TurnWheel(w, at, notches * QWheelEvent::DefaultDeltasPerStep));
    QApplication::processEvents();
}

// The move by the keys on the focused widget, or the wheel over the bar at `at`.
void apply(Move m, QTabBar* bar, QPoint at) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus || m == Move::WheelDown || m == Move::WheelUp);
    switch (m) {
    case Move::CtrlTab: QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier); break;
    case Move::CtrlShiftTab: QTest::keyClick(focus, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); break;
    case Move::CtrlPageDown: QTest::keyClick(focus, Qt::Key_PageDown, Qt::ControlModifier); break;
    case Move::CtrlPageUp: QTest::keyClick(focus, Qt::Key_PageUp, Qt::ControlModifier); break;
    case Move::Right: QTest::keyClick(focus, Qt::Key_Right); break;
    case Move::Left: QTest::keyClick(focus, Qt::Key_Left); break;
    case Move::WheelDown: wheelNotch(bar, at, -1); break;
    case Move::WheelUp: wheelNotch(bar, at, 1); break;
    }
    QApplication::processEvents();
}

class TabInputTest : public axtest::PlatformSwitchTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlatformSwitchTest::SetUp());
        ASSERT_TRUE(activateMain());
    }
    void switchTo(int platform, bool searchNodes = true, bool save = false) {
        switchPlatform(platform, searchNodes, save);
    }
    // The item clicked down the menus, the message boxes it raises answered in turn.
    void menu(const char* item, std::vector<std::string> answers = {}) {
        Prompts p(std::move(answers));
        clickMenuItem(item);
    }
    QTabBar* mainBar() { return main().pgcMainContainer->tabBar(); }
    void clickTab(QTabBar* bar, int index) {
        ASSERT_TRUE(bar->isTabVisible(index));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QApplication::processEvents();
        ASSERT_EQ(bar->currentIndex(), index);
    }
    // The main control shows only the sheets of `shown`, one of them current,
    // and makes no page beyond them.
    void expectMainShows(const std::set<int>& shown, const std::string& where) {
        const int current = main().activeIndex();
        EXPECT_TRUE(shown.count(current)) << where << ": sheet " << current << " is current";
        for (int i = 0; i < PageSheetCount; ++i) {
            EXPECT_EQ(main().sheetVisible(i), shown.count(i) == 1) << where << ": sheet " << i;
            if (IsWorkPage(i) && !shown.count(i)) {
                EXPECT_EQ(main().Page(i), nullptr) << where << ": page " << i << " made";
            }
        }
    }
    std::filesystem::path workDataFile(const char* name) { return dirs.data() / "WorkData" / name; }
};

// From Device Info around the whole main control: only the start, menu and
// device sheets and the pages the user opened show, on PCI as on RTEX and
// MECHATROLINK-III, where position compare, external switch and listed
// motion are not offered.
TEST_F(TabInputTest, MainControlKeysAndWheelReachOnlyThePagesOpened) {
    for (int platform : {PlatformPci, PlatformRtex, PlatformMechatrolink}) {
        ASSERT_NO_FATAL_FAILURE(switchTo(platform));
        menu("mn_P2P");
        menu("mn_IxLinear");
        const std::set<int> shown = {PageStartup, PageWorkMenu, PageDeviceInfo, PageP2P, PageLinear};
        for (const MoveCase& m : BarMoves) {
            const std::string where = std::string(PlatformNames[platform]) + ", " + m.name;
            ASSERT_NO_FATAL_FAILURE(clickTab(mainBar(), PageDeviceInfo));
            mainBar()->setFocus();
            const QPoint at = mainBar()->tabRect(PageDeviceInfo).center();
            std::set<int> visited;
            for (int k = 0; k < 2 * PageSheetCount; ++k) {
                ASSERT_NO_FATAL_FAILURE(apply(m.move, mainBar(), at));
                visited.insert(main().activeIndex());
                ASSERT_NO_FATAL_FAILURE(expectMainShows(shown, where + " #" + std::to_string(k)));
            }
            if (m.goesAround) {
                EXPECT_EQ(visited, shown) << where;
            }
        }
    }
}

// On NWIO before a node search the wheel over the main tab bar opens
// nothing, not even a page made on the platform before.
TEST_F(TabInputTest, WheelOverTheMainTabsOpensNothingOnNwioBeforeANodeSearch) {
    menu("mn_P2P");
    ASSERT_NE(main().Page(PageP2P), nullptr);
    ASSERT_NO_FATAL_FAILURE(switchTo(PlatformNwio, false));
    ASSERT_EQ(AxisCount.load(), 0);
    ASSERT_NO_FATAL_FAILURE(clickTab(mainBar(), PageDeviceInfo));
    const QPoint at = mainBar()->tabRect(PageDeviceInfo).center();
    const std::set<int> shown = {PageStartup, PageWorkMenu, PageDeviceInfo};
    for (int notches : {-1, 1})
        for (int k = 0; k < PageSheetCount; ++k) {
            wheelNotch(mainBar(), at, notches);
            const int current = main().activeIndex();
            EXPECT_TRUE(shown.count(current)) << "notch " << notches << " #" << k << ": sheet " << current;
            for (int i = FirstWorkPage; i <= LastWorkPage; ++i)
                ASSERT_FALSE(main().sheetVisible(i)) << "notch " << notches << " #" << k << ": sheet " << i;
        }
}

// A page's settings tabs by its field and its tab bar: Ctrl+Tab and
// Ctrl+Shift+Tab from the field move alike to the other tab shown, and no
// key or wheel shows a tab the mode hides (point to point's and linear's
// "Speed Config" in beginner mode, linear's third tab ever).
TEST_F(TabInputTest, SettingsTabsMoveOnlyAmongTheTabsTheModeShows) {
    struct Case {
        int page;
        const char* item;
        int expert;
        std::set<int> shown;
    };
    const Case cases[] = {
        {PageP2P, "mn_P2P", 0, {0}},
        {PageLinear, "mn_IxLinear", 0, {0}},
        {PageP2P, "mn_P2P", 1, {0, 1}},
        {PageLinear, "mn_IxLinear", 1, {0, 1}},
    };
    for (const Case& c : cases) {
        menu(c.expert ? "mn_OpExpertMode" : "mn_OpBeginnerMode", {"OK"});
        ASSERT_EQ(ExpertMode, c.expert);
        menu(c.item);
        QTabWidget* tabs = nullptr;
        TQUENSpinEdit* field = nullptr;
        if (auto* p2p = dynamic_cast<TP2PForm*>(main().Page(c.page))) {
            tabs = p2p->pgcP2PSettings;
            field = p2p->csedtP2P_Pos1;
        } else if (auto* linear = dynamic_cast<TLinearInterpolationForm*>(main().Page(c.page))) {
            tabs = linear->pgcIxLinearSettings;
            field = linear->csedtIxLinear_Pos1;
        }
        ASSERT_TRUE(tabs && field);
        QTabBar* bar = tabs->tabBar();
        const std::string name = std::string(c.item) + (c.expert ? ", expert" : ", beginner");
        for (int i = 0; i < tabs->count(); ++i)
            ASSERT_EQ(bar->isTabVisible(i), c.shown.count(i) == 1) << name << ": tab " << i;
        // With one tab shown the keys go on to the main control, which may
        // leave the page: it is opened again before each move.
        auto reopen = [&](QWidget* focus, bool firstTab) {
            menu(c.item);
            main().activateWindow();  // back from the mode's question
            ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
            ASSERT_EQ(main().activeIndex(), c.page);
            if (firstTab) {
                ASSERT_NO_FATAL_FAILURE(clickTab(bar, 0));
            }
            focus->setFocus();
            ASSERT_EQ(QApplication::focusWidget(), focus);
        };

        // From the field in the first tab, each key to the other tab shown.
        for (Move key : {Move::CtrlTab, Move::CtrlShiftTab}) {
            const std::string where = name + (key == Move::CtrlTab ? ", field Ctrl+Tab" : ", field Ctrl+Shift+Tab");
            ASSERT_NO_FATAL_FAILURE(reopen(field, true)) << where;
            ASSERT_NO_FATAL_FAILURE(apply(key, bar, {}));
            EXPECT_EQ(tabs->currentIndex(), c.shown.size() > 1 ? 1 : 0) << where;
        }

        // From the tab bar, each move a few times over.
        for (const MoveCase& m : BarMoves) {
            const std::string where = name + ", bar " + m.name;
            ASSERT_NO_FATAL_FAILURE(reopen(bar, true)) << where;
            std::set<int> visited;
            for (int k = 0; k < 2 * tabs->count(); ++k) {
                if (main().activeIndex() != c.page) {
                    ASSERT_NO_FATAL_FAILURE(reopen(bar, false)) << where;
                }
                ASSERT_NO_FATAL_FAILURE(apply(m.move, bar, bar->tabRect(0).center()));
                if (c.shown.size() > 1) {
                    ASSERT_EQ(main().activeIndex(), c.page) << where;
                }
                visited.insert(tabs->currentIndex());
                EXPECT_TRUE(c.shown.count(tabs->currentIndex())) << where << " #" << k;
            }
            if (m.goesAround) {
                EXPECT_EQ(visited, c.shown) << where;
            }
        }
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab from every control that takes the focus in
// the first settings tab of a page move the tabs alike, one shown tab on
// and back; among them RTEX linear's Moving Mode and PCI home's Homing
// Direction lists.
TEST_F(TabInputTest, CtrlTabFromAnyControlOfAPageMovesItsSettingsTabs) {
    struct Case {
        int platform;
        int page;
        const char* item;
        const char* mustMeet;  // a control the walk comes by
    };
    const Case cases[] = {
        {PlatformRtex, PageLinear, "mn_IxLinear", "cmbIxLinear_OpMode"},
        {PlatformPci, PageHomeReturn, "mn_Home", "cmbHome_Direction"},
        {PlatformPci, PageP2P, "mn_P2P", "csedtP2P_Pos1"},
    };
    menu("mn_OpExpertMode", {"OK"});
    ASSERT_EQ(ExpertMode, 1);
    for (const Case& c : cases) {
        if (DevicePlatform.load() != c.platform) {
            ASSERT_NO_FATAL_FAILURE(switchTo(c.platform));
        }
        menu(c.item);
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
        ASSERT_EQ(main().activeIndex(), c.page) << c.item;
        QWidget* page = main().Page(c.page)->widget();
        auto* tabs = page->findChild<PageTabWidget*>();
        ASSERT_TRUE(tabs) << c.item;
        tabs->setCurrentIndex(0);
        QApplication::processEvents();
        const int forward = NextShownTab(tabs->tabBar(), 0, 1, true);
        const int back = NextShownTab(tabs->tabBar(), 0, -1, true);
        ASSERT_GT(forward, 0) << c.item;
        std::vector<QWidget*> controls;
        for (QWidget* w : tabs->widget(0)->findChildren<QWidget*>())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
                controls.push_back(w);
        ASSERT_FALSE(controls.empty()) << c.item;
        bool met = false;
        for (QWidget* w : controls) {
            met = met || w->objectName() == QLatin1String(c.mustMeet);
            for (Move key : {Move::CtrlTab, Move::CtrlShiftTab}) {
                const std::string where = std::string(PlatformNames[c.platform]) + " " + c.item + ", " +
                                          w->metaObject()->className() + "#" + w->objectName().toStdString() +
                                          (key == Move::CtrlTab ? ", Ctrl+Tab" : ", Ctrl+Shift+Tab");
                tabs->setCurrentIndex(0);
                w->setFocus();
                ASSERT_EQ(QApplication::focusWidget(), w) << where;
                ASSERT_NO_FATAL_FAILURE(apply(key, tabs->tabBar(), {}));
                EXPECT_EQ(tabs->currentIndex(), key == Move::CtrlTab ? forward : back) << where;
                EXPECT_EQ(main().activeIndex(), c.page) << where;
            }
        }
        EXPECT_TRUE(met) << c.item << ": " << c.mustMeet << " not met";
    }
}

// RTEX's saved page list names position compare, external switch and
// listed motion beside point to point, position compare active: the switch
// opens point to point alone and makes it the active page, and the list
// saved on leaving RTEX names only it.
TEST_F(TabInputTest, SavedPageListOpensOnlyThePagesRtexOffers) {
    const std::filesystem::path file = workDataFile("RTEX.wkx");
    std::vector<char> bytes;
    {
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t header = 408, size = WorkDataBlock(PlatformRtex).size();
    ASSERT_EQ(bytes.size(), header + size);
    auto put = [&](size_t offset, int32_t v) { std::memcpy(bytes.data() + header + offset, &v, sizeof v); };
    auto get = [&](size_t offset) {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + header + offset, sizeof v);
        return v;
    };
    put(workdata::openPagesMaskOffset(size),
        (1 << PageP2P) | (1 << PagePositionCompare) | (1 << PageExternalSwitch) | (1 << PageListedMotion));
    put(workdata::activePageOffset(size), PagePositionCompare);
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));

    ASSERT_NO_FATAL_FAILURE(switchTo(PlatformRtex));
    expectMainShows({PageStartup, PageWorkMenu, PageDeviceInfo, PageP2P}, "after the switch");
    EXPECT_EQ(main().activeIndex(), PageP2P);

    ASSERT_NO_FATAL_FAILURE(switchTo(PlatformPci, true, true));
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), header + size);
    EXPECT_EQ(get(workdata::openPagesMaskOffset(size)), 1 << PageP2P);
}

} // namespace
