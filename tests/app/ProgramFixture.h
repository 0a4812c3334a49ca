#pragma once
// The whole program as main() starts it, on the simulated PCI SDK in
// English, with no status poller (the states stand still): the fixture of
// the tests that drive the program as a user does. A fixture that needs more
// at start (the program's host, a daemon) adds it around these steps.
#include "AppForms.h"
#include "AxisStatusSnapshot.h"
#include "MainForm.h"
#include "NwDaemonFixture.h"
#include "PinnedPciSdk.h"
#include "PlatformLibraryCalls.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "ProgramHost.h"
#include "ProgramParts.h"
#include "Prompts.h"
#include "SelLib.h"
#include "SettingsForm.h"
#include "SkinImage.h"
#include "TempDirs.h"
#include "UpdateInterval.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace axtest {

class ProgramTest : public TempDirsTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(pinPciSdk());
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        clearAxisStatus();
        DevicePlatform.store(PlatformPci);
        LanguageKOR = LanguageJPN = LanguageCHN = 0;
        LanguageENG = 1;
        FirstSetupLoad = 1;
        ExpertMode = 0;
        WorkDataModified = 0;
        // The program's own windows, as main() registers them.
        PageRegistry() = WorkPageRegistry{};
        RegisterProgramParts();
        AppForms::MakeBasePage = nullptr;
        beforeStart();
        InitMainUnit();
        forms_ = std::make_unique<AppForms>();
        main().show();
        QApplication::processEvents();
        ASSERT_EQ(DevicePlatform.load(), PlatformPci);
        ASSERT_GT(AxisCount.load(), 0);
    }
    void TearDown() override {
        PlatformCalls().StopStatusPoller();
        // The dialogs made on demand have no owner: they go before the forms,
        // also when a test left them open, so that no window of one test is
        // on the screen in the next.
        delete Emulator3DConfigForm.data();
        delete UpdateIntervalDlg.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms_.reset();
        SetPlatformCalls(nullptr);
        PageRegistry() = WorkPageRegistry{};
        TSettingsForm::PageFactories() = {};
        ExpertMode = 0;
        LanguageKOR = LanguageJPN = LanguageCHN = 0;
        LanguageENG = 1;
    }
    // Each program starts with the axis status of a new process: with no
    // poller running here, what an earlier test's status strip last read of
    // a board (an axis still decelerating) would stand for ever.
    static void clearAxisStatus() {
        AxisStatusArrays& s = AxisStatusSnapshot;
        for (int a = 0; a < MaxAxes; ++a) {
            for (std::atomic<int>* v : {&s.ServoOn[a], &s.MotionState[a], &s.MioStatus[a], &s.Alarm[a], &s.Ready[a]})
                v->store(0);
            for (std::atomic<double>* v : {&s.CmdPos[a], &s.FeedPos[a], &s.CmdSpeed[a], &s.FeedSpeed[a], &s.Latch[0][a],
                                           &s.Latch[1][a], &s.Latch[2][a], &s.Latch[3][a]})
                v->store(0.0);
            AxisInUse[a].store(0);
        }
    }
    // What a fixture adds after the program's parts are registered and
    // before the main unit starts.
    virtual void beforeStart() {}

    TMainForm& main() { return *forms_->mainForm(); }
    // The main window active, as under a user's hand; false when it never became so.
    bool activateMain() {
        main().activateWindow();
        return QTest::qWaitForWindowActive(&main());
    }
    TSettingsForm* editor() { return dynamic_cast<TSettingsForm*>(main().Page(PageSettings)); }
    // Opens the menu of a menu-bar Tag by a click on its title, clicks down
    // the submenus that lead to the item and clicks the item, as a user
    // picks a command.
    void clickMenuItem(int tag, const char* name) {
        QAction* item = main().menuItem(name);
        ASSERT_TRUE(item) << name;
        QMenu* menu = main().menuOfTag(tag);
        ASSERT_TRUE(menu) << name;
        std::vector<QMenu*> path;  // the submenus from the menu's down to the item's
        QMenu* own = menuHolding(item);
        for (; own && own != menu; own = menuHolding(own->menuAction()))
            path.insert(path.begin(), own);
        ASSERT_EQ(own, menu) << name << " is not in the menu of tag " << tag;
        QTest::mouseClick(main().imgMenu[tag], Qt::LeftButton);
        ASSERT_TRUE(menu->isVisible()) << name;
        for (QMenu* sub : path) {
            QAction* opener = sub->menuAction();
            ASSERT_TRUE(opener->isEnabled() && opener->isVisible()) << name;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(opener).center());
            ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); })) << name;
            menu = sub;
        }
        ASSERT_TRUE(item->isEnabled() && item->isVisible()) << name;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QApplication::processEvents();
    }
    // The same through the menu-bar menu that holds the item.
    void clickMenuItem(const char* name) {
        QAction* item = main().menuItem(name);
        ASSERT_TRUE(item) << name;
        QMenu* top = menuHolding(item);
        while (top && menuHolding(top->menuAction()))
            top = menuHolding(top->menuAction());
        for (int tag = 0; tag < int(std::size(main().imgMenu)); ++tag)
            if (top && main().menuOfTag(tag) == top) {
                clickMenuItem(tag, name);
                return;
            }
        FAIL() << name << " is in no menu of the menu bar";
    }
    // The menu an item or a submenu's opener stands in; null for none.
    static QMenu* menuHolding(QAction* action) {
        for (QObject* o : action->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o); m && m->actions().contains(action))
                return m;
        return nullptr;
    }

    std::unique_ptr<AppForms> forms_;
};

// The program switched between platforms by the chooser; NWIO runs on the
// daemon stand-in, started on its virtual clock at the first switch to it.
class PlatformSwitchTest : public ProgramTest {
protected:
    void TearDown() override {
        ProgramTest::TearDown();  // the library lets the daemon go before it stops
        daemon_.Stop();
    }
    void startDaemon() {
        if (!daemon_.Running()) {
            ASSERT_TRUE(daemon_.Start({"--virtual-clock"})) << daemon_.Output();
        }
    }
    // The chooser's switch: OK to the change, the save question answered; on
    // NWIO the node search unless told not to.
    void switchPlatform(int platform, bool searchNodes = true, bool save = false) {
        if (platform == PlatformNwio) {
            ASSERT_NO_FATAL_FAILURE(startDaemon());
        }
        std::string asked;
        {
            Prompts p({"OK", save ? "OK" : "Cancel"});
            PlatformSelectForm->PlatformSelect(platform);
            for (const std::string& t : p.texts)
                asked += "\n  " + t;
        }
        if (platform == PlatformNwio && searchNodes) {
            Prompts p({"OK"});
            main().smnu_ResearchDeviceClick();
        }
        QApplication::processEvents();
        ASSERT_EQ(DevicePlatform.load(), platform) << "the chooser asked:" << asked;
    }

    NwDaemonProcess daemon_;
};

// The program with its host (the pages' workers hand over to the GUI thread
// through it), bound to NWIO on the daemon stand-in by the chooser.
class NwioProgramTest : public PlatformSwitchTest {
protected:
    void beforeStart() override { InstallProgramHost(*qApp); }
    void TearDown() override {
        PlatformSwitchTest::TearDown();
        RemoveProgramHost(*qApp);
    }
    // With a travel, the daemon's end limits lie at minus and plus it.
    void bindNwio(int travel = 0) {
        if (travel > 0)
            ::setenv("AXIORA_SIM_TRAVEL", std::to_string(travel).c_str(), 1);
        switchPlatform(PlatformNwio);
        ::unsetenv("AXIORA_SIM_TRAVEL");
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GE(AxisCount.load(), 2);
    }
    static double position(int axis) {
        double v = 0;
        CKrxLibBase::cmStPosition_Get(axis, 0, &v);
        return v;
    }
};

} // namespace axtest
