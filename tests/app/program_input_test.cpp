// The program as it starts on the simulated PCI SDK, driven as a user
// drives it: text typed into the axis titles grid and left without Enter,
// the operation mode switched with a page's expert tab open, the wheel as
// the window system delivers it over lists and sliders that do not have the focus, over
// the page tabs and in a scrolled area, and the menu steps after which the
// editor's axis lists must still show the configured axes; and a negative
// number typed or entered on the keypad into the point-to-point page on PCI
// and RTEX, which the axis then moves to.
#include "AppForms.h"
#include "KeypadBinding.h"
#include "MainForm.h"
#include "ModalAnswer.h"
#include "LinearInterpolationForm.h"
#include "MotionConfig.h"
#include "P2PForm.h"
#include "PinnedPciSdk.h"
#include "ProgramFixture.h"
#include "PlatformLibraryCalls.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "ProgramParts.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SettingsForm.h"
#include "SetupPage.h"
#include "SimBoardTest.h"
#include "SkinImage.h"
#include "StatusPoller.h"
#include "TempDirs.h"
#include "TitleMotForm.h"
#include "WheelGuard.h"
#include "WheelInput.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

ByteView imageOf(int platform) {
    return WorkDataBlock(platform).sub(workdata::configImageOffset(platform), workdata::configImageSize(platform));
}

std::string journal() {
    std::string out;
    char line[256];
    for (int i = 0; i < pmxsimJournalCount(); ++i)
        if (pmxsimJournalLine(i, line, sizeof line) > 0)
            out += std::string(line) + "\n";
    return out;
}

class ProgramInputTest : public axtest::ProgramTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramTest::SetUp());
        ASSERT_TRUE(activateMain());
        pmxsimJournalEnable(1);
    }

    void clickToolbar(int page) {
        QTest::mouseClick(main().imgToolBar[page], Qt::LeftButton);
        QApplication::processEvents();
    }
    void clickPageTab(int page) {
        QTabBar* bar = main().pgcMainContainer->tabBar();
        ASSERT_TRUE(bar->isTabVisible(page));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        QApplication::processEvents();
    }
    // The item clicked down the menus, the message boxes it raises answered in turn.
    void menu(const char* item, std::vector<std::string> answers = {}) {
        Prompts p(std::move(answers));
        clickMenuItem(item);
        prompts = p.texts;
    }
    void choose(int category, int item) {
        QTreeWidget* m = editor()->cbtnSettings_MotSetMenu;
        QTreeWidgetItem* it = m->topLevelItem(category)->child(item);
        m->setCurrentItem(it);
        it->setSelected(true);
        QApplication::processEvents();
    }
    QTableWidget* titles() { return editor()->TitleMotForm->sgTitleMot_TitleList; }
    // Clicks a name cell, opens its editor (F2) and types over its text, without Enter.
    void typeName(int row, const QString& text) {
        QTableWidget* grid = titles();
        const QRect cell = grid->visualItemRect(grid->item(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(grid, Qt::Key_F2);
        auto* edit = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(row, 1)));
        ASSERT_TRUE(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        ASSERT_EQ(edit->text(), text);
        ASSERT_NE(grid->item(row, 1)->text(), text);  // still in the editor
    }

    std::vector<std::string> prompts;
};

// A name typed into the titles grid and not committed with Enter reaches
// the configuration when the user leaves by a side button or a page tab.
TEST_F(ProgramInputTest, TitleTypedWithoutEnterKeptWhenLeftBySideButtonOrPageTab) {
    clickToolbar(PageSettings);
    choose(1, 0);
    ASSERT_TRUE(editor()->TitleMotForm->isVisible());
    ASSERT_EQ(titles()->item(2, 1)->text(), QStringLiteral("Axis1"));
    ASSERT_NO_FATAL_FAILURE(typeName(2, QStringLiteral("Beta")));
    clickToolbar(PageHomeReturn);
    ASSERT_EQ(main().activeIndex(), PageHomeReturn);
    const motioncfg::PciConfigImage image(imageOf(PlatformPci));
    EXPECT_EQ(image.record(1).AxisName(), "Beta");
    clickToolbar(PageSettings);
    ASSERT_TRUE(editor()->TitleMotForm->isVisible());
    EXPECT_EQ(titles()->item(2, 1)->text(), QStringLiteral("Beta"));

    ASSERT_NO_FATAL_FAILURE(typeName(3, QStringLiteral("Gamma")));
    ASSERT_NO_FATAL_FAILURE(clickPageTab(PageHomeReturn));
    ASSERT_EQ(main().activeIndex(), PageHomeReturn);
    EXPECT_EQ(image.record(2).AxisName(), "Gamma");
    EXPECT_EQ(image.record(1).AxisName(), "Beta");
}

// Beginner mode chosen while the point-to-point and linear pages show
// their expert "Speed Config" tabs: the tabs go, the work data stay as saved.
TEST_F(ProgramInputTest, BeginnerModeWithTheSpeedTabsOpenLeavesTheWorkDataUnmodified) {
    menu("mn_OpExpertMode", {"OK"});
    ASSERT_EQ(ExpertMode, 1);
    menu("mn_IxLinear");
    auto* linear = dynamic_cast<TLinearInterpolationForm*>(main().Page(PageLinear));
    ASSERT_TRUE(linear && linear->isVisible());
    QTabBar* linearBar = linear->pgcIxLinearSettings->tabBar();
    QTest::mouseClick(linearBar, Qt::LeftButton, {}, linearBar->tabRect(1).center());
    ASSERT_EQ(linear->pgcIxLinearSettings->currentIndex(), 1);
    menu("mn_P2P");
    auto* page = dynamic_cast<TP2PForm*>(main().Page(PageP2P));
    ASSERT_TRUE(page && page->isVisible());
    QTabBar* bar = page->pgcP2PSettings->tabBar();
    pmxsimJournalClear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    ASSERT_EQ(page->pgcP2PSettings->currentIndex(), 1);
    EXPECT_EQ(pmxsimJournalCountOf("pmxCfgGetSpeedPattern"), 1) << journal();  // the tab shows the device's speeds
    menu("mn_SaveWorks", {"OK"});
    ASSERT_EQ(WorkDataModified, 0);
    pmxsimJournalClear();
    menu("mn_OpBeginnerMode", {"OK"});
    ASSERT_EQ(ExpertMode, 0);
    EXPECT_FALSE(page->pgcP2PSettings->isTabVisible(1));
    EXPECT_FALSE(linear->pgcIxLinearSettings->isTabVisible(1));
    EXPECT_EQ(WorkDataModified, 0);
    EXPECT_EQ(pmxsimJournalCountOf("pmxCfgGetSpeedPattern"), 0) << journal();
}

// A wheel notch over a list or a slider that does not have the focus, as
// the window system delivers it, picks nothing, moves nothing, writes
// nothing and takes no focus; with the focus the control takes the wheel as
// before.
TEST_F(ProgramInputTest, WheelOverAnUnfocusedListOrSliderChangesNothing) {
    const auto page = [this](const char* item) { return [this, item] { menu(item); }; };
    const std::function<void()> speedSetup = [this] {
        clickToolbar(PageSettings);
        choose(2, 4);
    };
    const std::function<void()> emulatorConfig = [this] {
        menu("mn_3DEmulatorConfig");
        ASSERT_TRUE(Emulator3DConfigForm && Emulator3DConfigForm->isVisible());
        Emulator3DConfigForm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Emulator3DConfigForm.data()));
    };
    const struct {
        std::function<void()> open;
        const char* control;
    } cases[] = {
        {page("mn_Home"), "cmbHome_EzLogic"},      {page("mn_Home"), "cmbHome_OrgLogic"},
        {page("mn_Home"), "cmbHome_Mode"},         {page("mn_Home"), "cmbHome_PosClrMode"},
        {page("mn_Home"), "cmbHome_Direction"},    {page("mn_Home"), "cmbHome_EzCount"},
        {page("mn_PosCmp"), "cmbCMP_CmpSource"},   {page("mn_P2P"), "cmbP2P_SpdModeR"},
        {page("mn_P2P"), "cmbP2P_OpMode"},         {page("mn_IxLinear"), "cmbIxLinear_SpdModeR"},
        {page("mn_IxLinear"), "cmbIxLinear_OpMode"}, {speedSetup, "cmbMotSpd_VelocityMode"},
        {emulatorConfig, "TrackBarTracePerformance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_NO_FATAL_FAILURE(c.open());
        QWidget* control = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (!control && top->isVisible())
                control = top->findChild<QWidget*>(QString::fromLatin1(c.control));
        ASSERT_TRUE(control && control->isVisible() && control->isEnabled());
        auto* combo = qobject_cast<QComboBox*>(control);
        auto* slider = qobject_cast<QSlider*>(control);
        ASSERT_TRUE(combo || slider);
        const auto value = [&] { return combo ? combo->currentIndex() : slider->value(); };
        // The focus in another field of the same view.
        QLineEdit* field = nullptr;
        for (QLineEdit* e : control->window()->findChildren<QLineEdit*>())
            if (!field && e->isVisible() && e->isEnabled() && !qobject_cast<QComboBox*>(e->parentWidget()))
                field = e;
        ASSERT_TRUE(field);
        field->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), field);
        const int before = value();
        // Toward an item or a value there is: up picks the item above and
        // moves a slider to its higher values.
        const int turn = combo ? (before > 0 ? 120 : -120) : (before < slider->maximum() ? 120 : -120);
        const int modified = WorkDataModified;
        pmxsimJournalClear();
        ASSERT_TRUE(axtest::TurnWheel(control, control->rect().center(), turn));
        QApplication::processEvents();
        EXPECT_EQ(value(), before);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(pmxsimJournalCount(), 0) << journal();
        EXPECT_EQ(WorkDataModified, modified);

        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus());
        ASSERT_TRUE(axtest::TurnWheel(control, control->rect().center(), turn));
        QApplication::processEvents();
        EXPECT_NE(value(), before);
    }
}

// A wheel over the page tabs, with the focus in a field of the page, still
// turns the pages.
TEST_F(ProgramInputTest, WheelOverThePageTabsTurnsThePage) {
    menu("mn_Home");
    menu("mn_P2P");
    ASSERT_EQ(main().activeIndex(), PageP2P);
    QTabBar* bar = main().pgcMainContainer->tabBar();
    QLineEdit* field = main().Page(PageP2P)->widget()->findChild<QLineEdit*>();
    ASSERT_TRUE(field && field->isVisible());
    field->setFocus(Qt::TabFocusReason);
    const int before = bar->currentIndex();
    ASSERT_TRUE(axtest::TurnWheel(bar, bar->tabRect(before).center(), 120));
    QApplication::processEvents();
    EXPECT_NE(bar->currentIndex(), before);
    EXPECT_TRUE(bar->isTabVisible(bar->currentIndex()));
}

// A wheel over a list, a spin box or a slider without the focus inside a
// scrolled area scrolls the area, as over any other part of it; with the
// focus the control takes the wheel.
TEST(WheelGuard, WheelOverAnUnfocusedListSpinBoxOrSliderScrollsTheAreaAroundIt) {
    InstallWheelGuard();
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* area = new QScrollArea(&window);
    field->setGeometry(10, 10, 100, 22);
    area->setGeometry(10, 40, 200, 150);
    auto* body = new QWidget;
    body->resize(180, 1000);
    auto* combo = new QComboBox(body);
    combo->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    combo->setGeometry(10, 10, 120, 22);
    auto* spin = new QSpinBox(body);
    spin->setGeometry(10, 50, 120, 22);
    spin->setValue(5);
    auto* slider = new QSlider(Qt::Horizontal, body);
    slider->setGeometry(10, 90, 120, 22);
    slider->setValue(50);
    area->setWidget(body);
    window.resize(220, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QScrollBar* scroll = area->verticalScrollBar();

    for (QWidget* control : std::initializer_list<QWidget*>{combo, spin, slider}) {
        SCOPED_TRACE(control->metaObject()->className());
        const auto value = [&] {
            return control == combo ? combo->currentIndex() : control == spin ? spin->value() : slider->value();
        };
        const int start = value();
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus());
        scroll->setValue(0);
        ASSERT_TRUE(axtest::TurnWheel(control, control->rect().center(), -120));
        QApplication::processEvents();
        EXPECT_EQ(value(), start);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_GT(scroll->value(), 0);

        scroll->setValue(0);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(axtest::TurnWheel(control, control->rect().center(), -120));
        QApplication::processEvents();
        EXPECT_NE(value(), start);
        EXPECT_EQ(scroll->value(), 0);
    }
}

// Load Motion Parameter, Korean and Expert mode, each from its menu item,
// with the editor on show and without: the titles grid and the event page's
// axis list show the installed boards' axes, as after the start.
TEST_F(ProgramInputTest, AxisListsKeepTheAxesAfterLoadKoreanAndExpert) {
    clickToolbar(PageSettings);
    QTreeWidget* axes = editor()->lstvSettings_AxisSelection;
    choose(1, 0);
    ASSERT_EQ(titles()->rowCount(), 9);
    choose(2, 5);
    ASSERT_TRUE(editor()->page(SetupSlot::Event)->isVisible());
    ASSERT_EQ(axes->topLevelItemCount(), 8);
    menu("mn_LoadWorks", {"OK"});
    ASSERT_EQ(prompts, std::vector<std::string>{"It will load the saved work Data. Are you Sure?"});
    EXPECT_EQ(editor()->ConfigAxisCount(), 8);
    menu("mn_SelectLanguageKOR", {"OK", "OK"});
    ASSERT_EQ(LanguageKOR, 1);
    menu("mn_OpExpertMode", {"OK"});
    ASSERT_EQ(ExpertMode, 1);
    clickToolbar(PageHomeReturn);
    clickToolbar(PageSettings);
    choose(2, 5);
    EXPECT_EQ(axes->topLevelItemCount(), 8);
    choose(1, 0);
    EXPECT_EQ(titles()->rowCount(), 9);
    EXPECT_EQ(titles()->item(1, 1)->text(), QStringLiteral("Axis0"));

    // Loaded while another page is on show.
    clickToolbar(PageHomeReturn);
    menu("mn_LoadWorks", {"OK"});
    clickToolbar(PageSettings);
    EXPECT_EQ(titles()->rowCount(), 9);
    choose(2, 5);
    EXPECT_EQ(axes->topLevelItemCount(), 8);
}

// The point-to-point page's position fields as a user fills them: typed
// over the text selected by Tab, then Enter, or entered on the keypad's
// buttons; then the move button, and the axis ends where the field says. The
// simulated PCI SDK and boards run on their virtual clocks.
class NumberEntryTest : public axtest::PlatformSwitchTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlatformSwitchTest::SetUp());
        ASSERT_TRUE(activateMain());
        pmxsimUseVirtualClock(0.001);
        pmxsimJournalEnable(1);
    }
    void TearDown() override {
        FreeKeypadLibrary();
        PlatformSwitchTest::TearDown();
        pmxsimUseSteadyClock();
        axSimBoardReset(0);
    }
    TP2PForm* openP2P(int opMode) {
        clickMenuItem(2, "mn_P2P");
        auto* page = dynamic_cast<TP2PForm*>(main().Page(PageP2P));
        if (!page || !page->isVisible())
            return nullptr;
        page->smnBtnMode1->trigger();
        QComboBox* mode = page->cmbP2P_OpMode;
        mode->setFocus(Qt::TabFocusReason);
        while (mode->currentIndex() != opMode)
            QTest::keyClick(mode, mode->currentIndex() < opMode ? Qt::Key_Down : Qt::Key_Up);
        return page;
    }
    static double position(int platform, int axis) {
        double v = 0;
        if (platform == PlatformRtex)
            CCxLib::xStGetPosition(axis, 0, &v);
        else if (platform == PlatformMechatrolink)
            CCcLib::cStGetPosition(axis, 0, &v);
        else
            CKrxLibBase::cmStPosition_Get(axis, 0, &v);
        return v;
    }
};

TEST_F(NumberEntryTest, NegativeNumberTypedOrOnTheKeypadIsWhereTheAxisMoves) {
    const struct {
        const char* name;
        int platform;
        int opMode;     // 0 relative (the distance field), 1 absolute (Position2)
        bool keypad;
        const char* entry;
        const char* shown;   // the field before the move
        const char* command; // the PCI SDK's call
        double moved;        // absolute: the end position; relative: the travel
    } cases[] = {
        // The simulated devices move whole pulses (a unit of 1), cut toward zero.
        {"PCI Position2 on the keypad", PlatformPci, 1, true, "-1234.5", "-1234.500", "pmxSxMoveTo(0,-1234.5,0)",
         -1234},
        {"PCI Position2 typed", PlatformPci, 1, false, "-250.5", "-250.5", "pmxSxMoveTo(0,-250.5,0)", -250},
        {"RTEX distance typed", PlatformRtex, 0, false, "-1234.5", "-1234.5", nullptr, -1234},
        {"RTEX distance on the keypad", PlatformRtex, 0, true, "-300", "-300.000", nullptr, -300},
        {"MECHATROLINK-III Position2 typed", PlatformMechatrolink, 1, false, "-1234.5", "-1234.5", nullptr, -1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (DevicePlatform.load() != c.platform) {
            ASSERT_NO_FATAL_FAILURE(switchPlatform(c.platform));
        }
        ASSERT_TRUE(activateMain());
        const bool board = c.platform == PlatformRtex || c.platform == PlatformMechatrolink;
        if (board)
            axSimBoardUseVirtualClock(0, 0.001);
        QTest::keyClick(&main(), Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);  // every servo on
        PollAxisStatus();
        ASSERT_EQ(AxisStatusSnapshot.Ready[0].load(), 1);
        TP2PForm* page = openP2P(c.opMode);
        ASSERT_TRUE(page);
        TQUENSpinEdit* field = c.opMode == 1 ? page->csedtP2P_Pos2 : page->csedtP2P_Pos1;
        TQUENSpinEdit* before = c.opMode == 1 ? page->csedtP2P_Pos1 : page->csedtP2P_VelR;
        ASSERT_TRUE(field->isEnabled());
        if (c.keypad) {
            ASSERT_EQ(LoadKeypadLibraryFrom(QStringLiteral(AXIORA_OUT_DIR "/libPadentry.so")), 1);
            const int mode = KeypadMode.exchange(1);
            std::unique_ptr<axtest::ModalAnswer> notice;
            axtest::ModalAnswer pad([&](QWidget* w) {
                for (const char* k = c.entry; *k; ++k)
                    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("key_") + QChar(*k)), Qt::LeftButton);
                notice = std::make_unique<axtest::ModalAnswer>([](QWidget* box) { axtest::PressButton(box, "btnOK"); });
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("key_OK")), Qt::LeftButton);
            });
            QTest::mouseClick(field, Qt::LeftButton);
            ASSERT_TRUE(pad.answered());
            ASSERT_TRUE(notice);
            EXPECT_FALSE(notice->answered()) << "a notice: " << notice->text().toStdString();
            KeypadMode = mode;
            FreeKeypadLibrary();
        } else {
            // Into the field by Tab from the one before it: its text selected.
            QTest::mouseClick(before, Qt::LeftButton);
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(field->hasFocus());
            ASSERT_EQ(field->selectedText(), field->text());
            QTest::keyClicks(field, QString::fromLatin1(c.entry));
            QTest::keyClick(field, Qt::Key_Return);
        }
        EXPECT_EQ(field->text().toStdString(), c.shown);
        const double start = position(c.platform, 0);
        pmxsimJournalClear();
        QTest::mouseClick(page->imgMoveBtn[1], Qt::LeftButton);
        if (c.command) {
            EXPECT_EQ(pmxsimJournalCountOf(c.command), 1) << journal();
        }
        if (board)
            axSimBoardAdvance(0, 5.0);
        // The page unlocks once the device reports the axis done.
        EXPECT_TRUE(QTest::qWaitFor([page] { return page->ControlsEnabled.load() == 1; }, 5000));
        const double end = position(c.platform, 0);
        EXPECT_DOUBLE_EQ(c.opMode == 1 ? end : end - start, c.moved) << "from " << start << " to " << end;
    }
}

} // namespace
