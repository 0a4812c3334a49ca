// The settings container on the simulated PCI SDK: menus, axis list, the
// device map and titles pages, Default, From File and To File, and the
// setup-page protocol on a page of the test's own.
#include "AppForms.h"
#include "AxioraHost.h"
#include "AxisStatusSnapshot.h"
#include "MainForm.h"
#include "MotDevMapForm.h"
#include "MotSetAdvForm.h"
#include "MotSetBasicForm.h"
#include "MotSetEventForm.h"
#include "MotSetGenForm.h"
#include "MotSetHomeForm.h"
#include "MotSetSpeedForm.h"
#include "MotionConfig.h"
#include "MoveFlags.h"
#include "MsgBox.h"
#include "NodeTables.h"
#include "NwSdkDouble.h"
#include "PinnedPciSdk.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SettingsForm.h"
#include "SetupPage.h"
#include "SimBoardTest.h"
#include "TempDirs.h"
#include "TitleMotForm.h"
#include "WorkDataImage.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QLineEdit>
#include <QLabel>
#include <QScrollBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace motioncfg;

namespace {

// Drives the motion settings window and its setup pages against simulated SDKs, checking what each
// control stores into the static WorkDataImage and what it sends to a device; imageOf gives a view
// on one platform's configuration image inside that work data. Each test resets the simulators,
// zeroes the work data, writes default configurations for platforms 0 to 3, then binds a platform
// and axis count, which rebuilds the form. Pages compare stored values with values read back from
// the device, giving a colour of 255 where they differ and 0 where they agree. Fixtures chain by
// inheritance, each adding openers for one page, and the last group checks Apply All through a
// main form holding recording pages.
ByteView imageOf(int platform) {
    return WorkDataBlock(platform).sub(workdata::configImageOffset(platform), workdata::configImageSize(platform));
}

// A page of the test's own on the protocol: one list-like field (ElLogic)
// compared with machine-I/O property 4, and its Apply.
class ProbePage : public SetupPage {
public:
    using SetupPage::SetupPage;
    // Counts LoadConfig calls that got past the selected-axis check.
    int loads = 0;
    // Returns before touching Loading when no axis is selected, so a page with nothing to show
    // loads nothing; otherwise Loading stays 1 across the refresh, which makes change() ignore any
    // handler fired while controls are being filled.
    void LoadConfig() override {
        if (selectedAxis() < 0) return;
        Loading = 1;
        ++loads;
        RefreshColours();
        Loading = 0;
    }
    void RefreshColours() override {}
    void ShowNothing() override {}
    // Stores through the protocol's storeField, which the protocol test shows writing only the
    // selected axis, or every configured axis once To All is checked; it does nothing while
    // Loading is set or when no axis is selected.
    void change(int value) {
        if (Loading || selectedAxis() < 0) return;
        storeField(PciAxisRecord::ElLogicField, value);
    }
    // Runs the SDK call through applyLoop and returns its count, then stores the same value
    // through change(); with the call for axis 3 failing, the protocol test expects 4, and no call
    // for axis 4.
    int apply(int value) {
        if (selectedAxis() < 0) return 0;
        const int n = applyLoop([value](int axis) { return CKrxLibBase::cmCfgMioProperty_Set(axis, 4, value); });
        change(value);
        return n;
    }
};

// Fixture shared by every test below; derived fixtures add page openers on top of its SetUp and
// TearDown.
class SettingsTest : public axtest::TempDirsTest {
protected:
    void SetUp() override {
        // ASSERT_NO_FATAL_FAILURE makes SetUp itself return if pinning the simulated SDK failed,
        // so no test body runs on an unpinned SDK.
        ASSERT_NO_FATAL_FAILURE(axtest::pinPciSdk());
        pmxsimReset();
        nwdoubleReset();
        // Zeroing the whole image first means every platform starts from the same bytes before
        // DefaultConfig fills it, so the whole-image comparisons in later tests see only the
        // writes made by that test.
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        // All four platforms get defaults because several tests bind more than one platform in
        // turn.
        for (int p = 0; p < 4; ++p) DefaultConfig(p, imageOf(p));
        // English is the only language flag set, so every prompt text compared below is the
        // English one; the Default test sets the Korean flag to see the other text.
        LanguageKOR = LanguageJPN = LanguageCHN = 0;
        LanguageENG = 1;
        FirstSetupLoad = 1;
        KeypadMode.store(0);
        CreateMsgBox();
        // Each call appends title|filter|suffix|save-or-open to dialogs and returns dialogAnswer;
        // an empty answer is how the tests cancel a dialog.
        TSettingsForm::FileDialog() = [this](QWidget*, const QString& title, const QString& filter,
                                              const QString& suffix, bool save) {
            dialogs.push_back(title + "|" + filter + "|" + suffix + (save ? "|save" : "|open"));
            return dialogAnswer;
        };
        // The Basic slot gets the ProbePage instead of the real basic page, so the setup-page
        // protocol can be tested on a page whose every line is in this file; probe() casts on that
        // basis.
        TSettingsForm::PageFactories()[static_cast<size_t>(SetupSlot::Basic)] = [](TSettingsForm* s, QWidget* parent) {
            return new ProbePage(s, parent);
        };
    }
    void TearDown() override {
        // The form goes first, while the selection library and the SDK are still loaded; the
        // static hooks are cleared afterwards so that no lambda capturing this fixture outlives
        // it.
        form.reset();
        pmxsimClearFaults();  // the SDK's unload must not fail
        GetSelLib()->Clear();
        TSettingsForm::FileDialog() = nullptr;
        TSettingsForm::PageFactories() = {};
        TSettingsForm::NodeTreeSource() = nullptr;
        TSettingsForm::ManagerClick() = nullptr;
        DevicePlatform.store(0);
        AxisCount.store(0);
        LanguageKOR = 0;
        pmxsimReset();
    }
    // Rebinds the window: the old form is destroyed before the library is cleared and recreated,
    // and AxisCount is stored before the new form is constructed, so the new form is built with
    // that count; processEvents lets show-time layout and selection settle before the test reads
    // widgets.
    void bind(int platform, int axes) {
        DevicePlatform.store(platform);
        // Maps the platform index to the kind passed to Create: platform 0 to 1, 1 to 0, 2 to 2
        // and 3 to 3; Create must return 1 or the test stops.
        const int kinds[4] = {1, 0, 2, 3};
        form.reset();
        GetSelLib()->Clear();
        ASSERT_EQ(GetSelLib()->Create(kinds[platform]), 1);
        AxisCount.store(axes);
        form = std::make_unique<TSettingsForm>();
        form->show();
        QApplication::processEvents();
    }
    // Flattens a two-level menu in display order, each top-level text followed by its children's
    // texts, which keep their three-space indent in the comparisons.
    QStringList menuTexts(QTreeWidget* menu) {
        QStringList out;
        for (int c = 0; c < menu->topLevelItemCount(); ++c) {
            out << menu->topLevelItem(c)->text(0);
            for (int i = 0; i < menu->topLevelItem(c)->childCount(); ++i) out << menu->topLevelItem(c)->child(i)->text(0);
        }
        return out;
    }
    // Sets the child both as current item and as selected, then processes events so that any page
    // switch it triggers is done before the caller checks visibility.
    void choose(QTreeWidget* menu, int category, int item) {
        QTreeWidgetItem* it = menu->topLevelItem(category)->child(item);
        menu->setCurrentItem(it);
        it->setSelected(true);
        QApplication::processEvents();
    }
    // Valid only while the Basic slot holds the ProbePage installed in SetUp; static_cast checks
    // nothing.
    ProbePage* probe() { return static_cast<ProbePage*>(form->page(SetupSlot::Basic)); }

    std::unique_ptr<TSettingsForm> form;
    std::vector<QString> dialogs;
    QString dialogAnswer;
};

// Platform 0 fills two menus, the full one with device map and titles first and the shorter
// motion-only one second; only the PCI node panel is visible and the serialize button is hidden.
TEST_F(SettingsTest, MenusOfEachPlatform) {
    bind(0, 8);
    EXPECT_EQ(menuTexts(form->cbtnSettings_MotSetMenu),
              (QStringList{"Device Mappings", "   Motion Device Map", "Title Definition", "   Motion Title", "Motion Setup",
                           "   General", "   Basic I/O Setup", "   Advanced I/O Setup", "   Home Setup", "   Speed Setup",
                           "   Event Interrupt Mask"}));
    EXPECT_EQ(menuTexts(form->cbtnSettings_MotSetMenu_NWIO),
              (QStringList{"Motion Setup", "   General", "   Basic I/O Setup", "   Advanced I/O Setup", "   Home Setup",
                           "   Speed Setup"}));
    EXPECT_TRUE(form->pnlPciNodeInfo->isVisible());
    EXPECT_FALSE(form->pnlNwioNodeInfo->isVisible());
    EXPECT_FALSE(form->btnSettings_BeginSerialize->isVisible());
}

// Two installed boards of 4 and 8 axes give 12 configured axes; the first bind must define both in
// the image, the second starting at axis 4, right after the four axes of the first.
TEST_F(SettingsTest, FirstSetUpDefinesTheInstalledBoardsAndListsTheirAxes) {
    const int ids[] = {0xB210, 0xB240};
    const int axes[] = {4, 8};
    pmxsimSetBoards(ids, axes, 2);
    // Axis 3 gets an empty name, so the list is expected to show a generated "Axis 3" with a
    // space, while named axes show their stored "AxisN".
    PciConfigImage(imageOf(0)).record(3).setAxisName("");
    bind(0, 12);
    const PciConfigImage image(imageOf(0));
    EXPECT_EQ(image.DefinedDeviceCount(), 2);
    EXPECT_EQ(image.device(0).DeviceId(), 0xB210);
    EXPECT_EQ(image.device(1).BoardAxisCount(), 8);
    EXPECT_EQ(image.device(1).FirstAxis(), 4);
    EXPECT_EQ(form->ConfigAxisCount(), 12);
    // Category 2, item 1 is the basic setup page: it shows the axis list with axis 0 selected and
    // points the help path at that page's description.
    choose(form->cbtnSettings_MotSetMenu, 2, 1);
    QTreeWidget* list = form->lstvSettings_AxisSelection;
    ASSERT_EQ(list->topLevelItemCount(), 12);
    EXPECT_EQ(list->topLevelItem(11)->text(1), "Axis11");
    EXPECT_EQ(list->topLevelItem(0)->text(0), "0");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Axis0");
    EXPECT_EQ(list->topLevelItem(3)->text(1), "Axis 3");
    EXPECT_EQ(form->SelectedAxis(), 0);
    EXPECT_TRUE(form->pnlSettings_AxisSelection->isVisible());
    EXPECT_TRUE(form->SetupHelpPath.endsWith("Menu Description/MotSetup_Basic.html"));

    // General hides the axis list.
    choose(form->cbtnSettings_MotSetMenu, 2, 0);
    EXPECT_FALSE(form->pnlSettings_AxisSelection->isVisible());
    // MenuCategory and MenuItem are indexed by platform, so index 0 holds platform 0's last
    // choice; the event test below reads index 2.
    EXPECT_EQ(form->MenuCategory[0], 2);
    EXPECT_EQ(form->MenuItem[0], 0);
}

// On platform 2, menu item 5 does not switch pages: the basic page chosen before stays visible,
// while the choice is still recorded under index 2.
TEST_F(SettingsTest, RtexEventItemLeavesTheShownPage) {
    bind(2, 0);
    choose(form->cbtnSettings_MotSetMenu, 2, 1);
    ASSERT_TRUE(probe()->isVisible());
    choose(form->cbtnSettings_MotSetMenu, 2, 5);
    EXPECT_TRUE(probe()->isVisible());
    EXPECT_EQ(form->MenuCategory[2], 2);
    EXPECT_EQ(form->MenuItem[2], 5);
}

TEST_F(SettingsTest, NodeTreeAndManagerKinds) {
    // The source returns two nodes with their module rows; only the tree labels built from them
    // and the manager kind picked on double-click are checked.
    TSettingsForm::NodeTreeSource() = [] {
        return std::vector<NodeTreeNode>{
            {1, {{0, 5, 16, 0, 15}, {1, 3, 8, 0, 7}, {2, 2, 4, 0, 3}}},
            {2, {{0, 7, 8, 0, 7}, {1, 9, 1, 0, 0}}},
        };
    };
    int managerCalls = 0;
    // Counts how many times the double-click handler reached the manager hook.
    TSettingsForm::ManagerClick() = [&] { ++managerCalls; };
    bind(1, 0);
    QTreeWidget* tree = form->tvNodeInfo;
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Node0 : 192.168.1.1");
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(0), "[0] nwHUB-T (0~15)");
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "[1] nwAIN8 (0~7)");
    EXPECT_EQ(tree->topLevelItem(1)->child(1)->text(0), "[1] Unkonown (0~0)");
    struct Case {
        QTreeWidgetItem* item;
        int kind;
        int calls;
    };
    // calls is the running total, so the second case, which keeps it at 1, expects no manager
    // call, while each of the others adds exactly one and leaves the given kind.
    for (const Case& c : {Case{tree->topLevelItem(0)->child(1), 1, 1}, Case{tree->topLevelItem(0)->child(2), 1, 1},
                          Case{tree->topLevelItem(1)->child(0), 3, 2}, Case{tree->topLevelItem(1), 3, 3},
                          Case{tree->topLevelItem(0)->child(0), 0, 4}}) {
        tree->setCurrentItem(c.item);
        form->tvNodeInfoDblClick();
        EXPECT_EQ(form->ManagerKind, c.kind) << c.item->text(0).toStdString();
        EXPECT_EQ(managerCalls, c.calls) << c.item->text(0).toStdString();
    }
}

TEST_F(SettingsTest, DefaultAsksAndRebuildsOnlyOnOk) {
    bind(0, 8);
    // MaxPPS of axis 2 is changed before the snapshot, so a reset is visible later as the default
    // 655350.
    PciConfigImage(imageOf(0)).record(2).setMaxPPS(1234.0);
    const std::vector<uint8_t> before(imageOf(0).data(), imageOf(0).data() + imageOf(0).size());
    {
        Prompts p({"Cancel"});
        // With Cancel answered, the click must ask exactly once and leave every byte of the image
        // as it was.
        form->btnSettings_FileDefaultClick(nullptr);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "It will initialize Motion config Data. Are you sure?");
    }
    EXPECT_EQ(0, std::memcmp(before.data(), imageOf(0).data(), before.size()));
    {
        Prompts p({"OK"});
        // Called this time with the button as sender instead of null; both reach the same
        // question, and OK lets the reset go ahead.
        form->btnSettings_FileDefaultClick(form->btnSettings_FileDefault);
    }
    // After OK the image is rebuilt: MaxPPS back to 655350, one defined board and 8 configured
    // axes, from the simulator's board list when none was set.
    EXPECT_EQ(PciConfigImage(imageOf(0)).record(2).MaxPPS(), 655350.0);
    EXPECT_EQ(PciConfigImage(imageOf(0)).DefinedDeviceCount(), 1);
    EXPECT_EQ(form->ConfigAxisCount(), 8);
    // With the Korean flag set, ResetConfigDefaults, reached directly, shows the same question in
    // Korean.
    LanguageKOR = 1;
    Prompts p({"Cancel"});
    form->ResetConfigDefaults();
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0], "모션 설정 데이터를 초기화합니다. 계속하시겠습니까?");
}

TEST_F(SettingsTest, ProtocolStoresIntoSelectedOrEveryConfigurableAxis) {
    bind(0, 8);
    choose(form->cbtnSettings_MotSetMenu, 2, 1);
    ProbePage* page = probe();
    ASSERT_NE(page, nullptr);
    const std::vector<uint8_t> before(imageOf(0).data(), imageOf(0).data() + imageOf(0).size());
    // LoadConfig must not store: the whole image is compared before and after.
    page->LoadConfig();
    EXPECT_EQ(0, std::memcmp(before.data(), imageOf(0).data(), before.size()));

    const PciConfigImage image(imageOf(0));
    // Selecting row 2 alone stores ElLogic on axis 2 only; records 8 and 9 are checked too because
    // they exist in the image beyond the 8 configured axes.
    form->lstvSettings_AxisSelection->setCurrentItem(form->lstvSettings_AxisSelection->topLevelItem(2));
    page->change(1);
    for (int a = 0; a < 10; ++a) EXPECT_EQ(image.record(a).ElLogic(), a == 2 ? 1 : 0) << a;
    // With To All checked the same change reaches axes 0 to 7 and stops at the configured count,
    // so records 8 and 9 stay 0.
    form->chkSettings_ApplyToAll->setChecked(true);
    page->change(1);
    for (int a = 0; a < 10; ++a) EXPECT_EQ(image.record(a).ElLogic(), a < 8 ? 1 : 0) << a;

    // Apply: the first failure shows the SDK's error and ends the loop.
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    // The fourth call, for axis 3, fails with -2203: apply reports 4, axis 4 is never called and
    // the SDK's error display runs once.
    pmxsimFailCall("pmxCfgSetMioProperty", 3, -2203);
    EXPECT_EQ(page->apply(0), 4);
    EXPECT_EQ(pmxsimJournalCountOf("pmxCfgSetMioProperty(4,"), 0);
    EXPECT_EQ(pmxsimJournalCountOf("pmxErrShowLast"), 1);

    // No selected axis: nothing.
    form->lstvSettings_AxisSelection->clear();
    EXPECT_EQ(form->SelectedAxis(), -1);
    page->change(0);
    EXPECT_EQ(image.record(0).ElLogic(), 0);  // the failed Apply still stored its value
    EXPECT_EQ(image.record(7).ElLogic(), 0);
    EXPECT_EQ(page->apply(1), 0);
}

// The filter is static, takes the key by reference and is called with no edit; judged by the cases
// it leaves digits, the point, the minus and backspace (code 8) unchanged and alters any other
// key.
TEST_F(SettingsTest, KeyFilterPassesNumbersOnly) {
    struct Case {
        QChar key;
        bool passes;
    };
    for (const Case& c : {Case{'0', true}, Case{'9', true}, Case{'.', true}, Case{'-', true}, Case{QChar(8), true},
                          Case{'a', false}, Case{',', false}, Case{' ', false}}) {
        QChar k = c.key;
        SetupPage::cesedtChkKeyValue(nullptr, k);
        EXPECT_EQ(k == c.key, c.passes) << int(c.key.unicode());
    }
}

TEST_F(SettingsTest, DeviceMapMarksUnknownBoardsAndReorders) {
    bind(0, 8);
    const PciConfigImage image(imageOf(0));
    // Three devices are declared but only devices 1 and 2 are written here; device 0 keeps what
    // bind defined.
    image.setDefinedDeviceCount(3);
    auto define = [&](int i, int id, int instance, int axes) {
        image.device(i).setDeviceId(id);
        image.device(i).setDeviceInstance(instance);
        image.device(i).setBoardAxisCount(axes);
    };
    define(1, 0xB210, 0, 4);
    define(2, 0xB240, 1, 8);
    TMotDevMapForm* map = form->MotDevMapForm;
    ASSERT_NE(map, nullptr);
    // First axes are recomputed before listing, so the ranges below follow the current board
    // order.
    map->RenumberFirstAxes();
    map->ShowDefinedList();
    QTreeWidget* list = map->lstvDevMap_DefinedDevMap;
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Row 2, id 0xB240 with instance 1, is expected to be marked Invalid, tagged 1 in its user
    // data and given slot -1, while its name column still shows the name for its id.
    EXPECT_EQ(list->topLevelItem(2)->text(3), "Invalid");
    EXPECT_EQ(list->topLevelItem(2)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(list->topLevelItem(2)->text(1), "QUEN-QX240");
    EXPECT_EQ(image.device(2).DeviceSlot(), -1);
    // The range column reads "axes : #first ~ #last": row 1's 4 axes come after the 8 of device 0,
    // so #8 ~ #11.
    EXPECT_EQ(list->topLevelItem(1)->text(4), "4 : #8 ~ #11");

    list->topLevelItem(1)->setSelected(true);
    // Up swaps rows 1 and 0 in the image, renumbers and reselects the moved row: the 4-axis board
    // now starts at 0 and the 8-axis board at 4, ending at #11.
    map->btnDevMap_DefinedDevUpClick();
    EXPECT_EQ(image.device(0).DeviceId(), 0xB210);
    EXPECT_EQ(image.device(0).FirstAxis(), 0);
    EXPECT_EQ(image.device(1).FirstAxis(), 4);
    EXPECT_EQ(list->topLevelItem(1)->text(4), "8 : #4 ~ #11");
    EXPECT_EQ(map->lstvDevMap_DefinedDevMap->selectedItems().value(0), list->topLevelItem(0));
    map->btnDevMap_DefinedDevUpClick();  // row 0: nothing
    EXPECT_EQ(image.device(0).DeviceId(), 0xB210);

    // DOWN on row 0 of boards of 4 and 8 axes.
    image.setDefinedDeviceCount(2);
    map->ShowDefinedList();
    list->setCurrentItem(list->topLevelItem(0));
    // Down on row 0 swaps the two boards back: the 8-axis board covers #0 ~ #7 and the 4-axis
    // board starts at 8.
    map->btnDevMap_DefinedDevDownClick();
    EXPECT_EQ(image.device(0).BoardAxisCount(), 8);
    EXPECT_EQ(image.device(0).FirstAxis(), 0);
    EXPECT_EQ(image.device(1).FirstAxis(), 8);
    EXPECT_EQ(list->topLevelItem(0)->text(4), "8 : #0 ~ #7");
    map->btnDevMap_DefinedDevDownClick();  // last row: nothing
    EXPECT_EQ(image.device(1).DeviceId(), 0xB210);
    // The count goes back to 3 so the renew below has something to reduce: Cancel keeps 3, OK
    // rebuilds from the installed boards, leaving 1.
    image.setDefinedDeviceCount(3);
    {
        Prompts p({"Cancel"});
        map->btnDevMap_DefinedDevRenewClick();
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Will you renew device-map with currently installed devices?");
    }
    EXPECT_EQ(image.DefinedDeviceCount(), 3);
    Prompts p({"OK"});
    map->btnDevMap_DefinedDevRenewClick();
    EXPECT_EQ(image.DefinedDeviceCount(), 1);
}

TEST_F(SettingsTest, TitlesStoreEditsCutBetweenCharacters) {
    bind(0, 8);
    choose(form->cbtnSettings_MotSetMenu, 1, 0);
    QTableWidget* grid = form->TitleMotForm->sgTitleMot_TitleList;
    // Nine rows: a header row and one per configured axis, so row r shows axis r-1; column 1 holds
    // names and column 2 speed units.
    ASSERT_EQ(grid->rowCount(), 9);
    EXPECT_EQ(grid->item(0, 1)->text(), "Axis Name");
    EXPECT_EQ(grid->item(2, 1)->text(), "Axis1");
    EXPECT_EQ(grid->item(2, 2)->text(), "Pulses");
    // An old CP949 name that is not edited keeps its bytes.
    PciConfigImage(imageOf(0)).record(4).setSpeedUnit("\xB0\xA1");
    form->TitleMotForm->ShowTitles();
    // Row 1 is axis 0 and row 2 axis 1: 40 ASCII characters are cut to 30 bytes, and eleven Korean
    // characters of three UTF-8 bytes each, 33 bytes, are cut to 30, ten whole characters, never
    // inside one.
    grid->item(1, 1)->setText(QString(40, 'n'));
    grid->item(2, 1)->setText(QString::fromUtf8("축축축축축축축축축축축"));
    choose(form->cbtnSettings_MotSetMenu, 0, 0);  // hides the titles
    // Checked after the titles page is hidden; axis 4's untouched unit must still hold its two
    // original bytes.
    const PciConfigImage image(imageOf(0));
    EXPECT_EQ(image.record(0).AxisName(), std::string(30, 'n'));
    EXPECT_EQ(image.record(1).AxisName().size(), 30u);
    EXPECT_EQ(image.record(4).SpeedUnit(), "\xB0\xA1");

    // With no defined board the grid keeps two rows and is disabled.
    image.setDefinedDeviceCount(0);
    form->TitleMotForm->ShowTitles();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_FALSE(grid->isEnabled());
}

TEST_F(SettingsTest, FilesThroughTheDialogs) {
    bind(0, 8);
    const fs::path bad = dirs.root() / "short.tpx2";
    // 1000 bytes is far short of the 88460 an image file must have, so import refuses it with both
    // sizes in the notice and leaves the image unchanged.
    std::ofstream(bad, std::ios::binary) << std::string(1000, '\2');
    const std::vector<uint8_t> before(imageOf(0).data(), imageOf(0).data() + imageOf(0).size());
    dialogAnswer = QString::fromStdString(bad.string());
    {
        Prompts p({"OK"});
        form->btnSettings_FileImportClick(nullptr);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0], "Invalid tpx2 file.\n" + bad.string() + ": 1000 bytes, 88460 expected");
    }
    // The recorded dialog shows the import title, filter and suffix, opened rather than saved.
    EXPECT_EQ(dialogs.back(), "Import TPX2 File|TPX File (Ver 2) (*.tpx2)|tpx2|open");
    EXPECT_EQ(0, std::memcmp(before.data(), imageOf(0).data(), before.size()));

    const fs::path out = dirs.root() / "out.tpx2";
    dialogAnswer = QString::fromStdString(out.string());
    form->btnSettings_FileExportClick(nullptr);
    EXPECT_EQ(dialogs.back(), "Export TPX2 File|TPX File (Ver 2) (*.tpx2)|tpx2|save");
    // Export writes the whole image, 88460 bytes, the size import demands.
    EXPECT_EQ(fs::file_size(out), 88460u);

    // Into a folder that cannot be written: a notice, the old file stays.
    fs::create_directory(dirs.root() / "ro");
    const fs::path keep = dirs.root() / "ro" / "keep.tpx2";
    std::ofstream(keep) << "old";
    // The folder is made read-only so the export's write fails; the checks are skipped for root,
    // whom the permission does not stop.
    fs::permissions(dirs.root() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    dialogAnswer = QString::fromStdString(keep.string());
    {
        Prompts p({"OK"});
        form->btnSettings_FileExportClick(nullptr);
        if (::geteuid() != 0) {
            ASSERT_EQ(p.texts.size(), 1u);
            // rfind at position 0 checks that the notice starts with this text; whatever follows
            // it is not compared.
            EXPECT_EQ(p.texts[0].rfind("Cannot write the file: " + keep.string(), 0), 0u);
        }
    }
    // Write access is restored before anything else is checked, so the folder's contents stay
    // readable and removable.
    fs::permissions(dirs.root() / "ro", fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_EQ(axtest::readFile(keep), "old");
    }

    // The exported file reads back.
    PciConfigImage(imageOf(0)).record(1).setMaxPPS(5.0);
    dialogAnswer = QString::fromStdString(out.string());
    // Axis 1's MaxPPS was changed after the export, so reading the file back must restore the
    // exported 655350.
    form->btnSettings_FileImportClick(nullptr);
    EXPECT_EQ(PciConfigImage(imageOf(0)).record(1).MaxPPS(), 655350.0);

    // Cancelled dialog: nothing.
    dialogAnswer.clear();
    // Both handlers get an empty path and are expected to return without writing or prompting.
    form->btnSettings_FileImportClick(nullptr);
    form->btnSettings_FileExportClick(nullptr);
}

TEST_F(SettingsTest, NetworkedFilesRoundTripAndMechDoesNothing) {
    bind(1, 0);
    const ByteView nw = imageOf(1);
    // Every 97th byte gets the low byte of its offset, a pattern the zero fill below destroys and
    // only a faithful round trip restores.
    for (size_t i = 0; i < nw.size(); i += 97) nw.data()[i] = uint8_t(i);
    const std::vector<uint8_t> saved(nw.data(), nw.data() + nw.size());
    const fs::path file = dirs.root() / "n.jnq";
    dialogAnswer = QString::fromStdString(file.string());
    form->btnSettings_FileExportClick(nullptr);
    EXPECT_EQ(dialogs.back(), "Export JNQ File|JNQ File (*.jnq)|jnq|save");
    // The image is zeroed between export and import, so equality afterwards shows the file carried
    // every byte.
    nw.fill(0);
    form->btnSettings_FileImportClick(nullptr);
    // The import dialog's texts differ from the export's in case and filter spacing and are
    // compared as they are.
    EXPECT_EQ(dialogs.back(), "Import Jnq File|JNQ File  (*.jnq)|jnq|open");
    EXPECT_EQ(0, std::memcmp(saved.data(), nw.data(), saved.size()));

    form.reset();
    dialogs.clear();
    // Platform 3 is bound directly rather than through bind, so no selection library is created
    // for it.
    DevicePlatform.store(3);
    form = std::make_unique<TSettingsForm>();
    form->show();
    const std::vector<uint8_t> mech(imageOf(3).data(), imageOf(3).data() + imageOf(3).size());
    PciConfigImage(imageOf(3).sub(0, PciImageSize));
    {
        Prompts p({"OK"});
        form->btnSettings_FileDefaultClick(nullptr);
        EXPECT_TRUE(p.texts.empty());  // no question: nothing to reset here
    }
    // On platform 3 neither import nor export opens a dialog, and the image keeps every byte.
    form->btnSettings_FileImportClick(nullptr);
    form->btnSettings_FileExportClick(nullptr);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(0, std::memcmp(mech.data(), imageOf(3).data(), mech.size()));
}

TEST_F(SettingsTest, SkinPiecesAndScrollBar) {
    bind(0, 8);
    // Three of the title images must be found by object name and carry a pixmap.
    for (const char* name : {"imgSubTitle_L0", "imgSubTitle_M2", "imgSubTitle_R3"}) {
        auto* img = form->findChild<QLabel*>(name);
        ASSERT_NE(img, nullptr) << name;
        EXPECT_FALSE(img->pixmap().isNull()) << name;
    }
    // At 500 pixels high the options area overflows, so the scroll bar shows with maximum 109; at
    // 614 it fits and the bar hides.
    form->resize(966, 500);
    QApplication::processEvents();
    EXPECT_TRUE(form->sbSettings_OpScrollBar->isVisible());
    EXPECT_EQ(form->sbSettings_OpScrollBar->maximum(), 109);
    form->resize(966, 614);
    QApplication::processEvents();
    EXPECT_FALSE(form->sbSettings_OpScrollBar->isVisible());
    form->repaint();  // both backgrounds drawn
}

TEST_F(SettingsTest, SaveClearsTheModifiedFlag) {
    bind(0, 8);
    // A freshly bound form starts unmodified; Default answered OK sets the flag.
    EXPECT_FALSE(form->ConfigModified);
    Prompts p({"OK"});
    form->btnSettings_FileDefaultClick(nullptr);
    EXPECT_TRUE(form->ConfigModified);
    // ClearConfigModified is called through the WorkPage base, as a main form would call it on a
    // work page.
    WorkPage* page = form.get();
    page->ClearConfigModified();
    EXPECT_FALSE(form->ConfigModified);
}

// The general page.
class GeneralPageTest : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // Runs after the base SetUp, once the probe factory is installed, and before any form is
        // built by bind.
        RegisterSettingsPage();
    }
    TMotSetGenForm* gen() { return static_cast<TMotSetGenForm*>(form->page(SetupSlot::General)); }
    QStringList levels() {
        QStringList out;
        // Item texts of the log-level list, in list order.
        for (int i = 0; i < gen()->cmbMotGen_DebugLogLevel->count(); ++i) out << gen()->cmbMotGen_DebugLogLevel->itemText(i);
        return out;
    }
};

TEST_F(GeneralPageTest, LevelListsAndEnablingPerPlatform) {
    bind(0, 8);
    // On platform 0 General lists five log levels and enables the error checkbox and the log path
    // field.
    choose(form->cbtnSettings_MotSetMenu, 2, 0);
    ASSERT_TRUE(gen()->isVisible());
    EXPECT_EQ(levels(), (QStringList{" Level 0: Disable debug logging", " Level 1: Log only when error occurs",
                                     " Level 2: Log command functions only",
                                     " Level 3: Log all except some functions (IsDone, GetPostion...)",
                                     " Level 4: Log all functions"}));
    EXPECT_TRUE(gen()->chkMotGen_SdkShowErrorAuto->isEnabled());
    EXPECT_TRUE(gen()->edtMotGen_DebugLogFilePath->isEnabled());
    EXPECT_EQ(gen()->edtMotGen_DebugLogFilePath->text(), "C:\\QuenMotion.log");
    form.reset();
    GetSelLib()->Clear();

    // Snapshot of platform 1 taken before binding it, so the comparison after showing General
    // covers the bind as well.
    const std::vector<uint8_t> before(imageOf(1).data(), imageOf(1).data() + imageOf(1).size());
    bind(1, 0);
    // Platform 1 uses the second menu, whose category 0 item 0 is General: three levels, with the
    // error checkbox and the path disabled.
    choose(form->cbtnSettings_MotSetMenu_NWIO, 0, 0);
    ASSERT_TRUE(gen()->isVisible());
    EXPECT_EQ(levels(), (QStringList{" Level 0: DEBUG OUT WINDOW", " Level 1: DEBUG_OUT_LOCALFILE", " Level 2: DEBUG_OUT_CONSOLE"}));
    EXPECT_FALSE(gen()->chkMotGen_SdkShowErrorAuto->isEnabled());
    EXPECT_FALSE(gen()->edtMotGen_DebugLogFilePath->isEnabled());
    EXPECT_EQ(0, std::memcmp(before.data(), imageOf(1).data(), before.size()));  // showing writes nothing
    // Level 1 chosen through the change handler stores 1 in the platform's common record and
    // enables the path field.
    gen()->cmbMotGen_DebugLogLevel->setCurrentIndex(1);
    gen()->cmbMotGen_DebugLogLevelChange();
    EXPECT_TRUE(gen()->edtMotGen_DebugLogFilePath->isEnabled());
    EXPECT_EQ(NwioConfigImage(imageOf(1)).common().DebugLogLevel(), 1);
    form.reset();

    // Platform 2 keeps the five levels but disables the error, speed-check and path controls,
    // leaving only the level list enabled.
    bind(2, 0);
    choose(form->cbtnSettings_MotSetMenu, 2, 0);
    EXPECT_EQ(levels().size(), 5);
    EXPECT_FALSE(gen()->chkMotGen_SdkShowErrorAuto->isEnabled());
    EXPECT_FALSE(gen()->chkMotGen_ActualSpdChkEnable->isEnabled());
    EXPECT_FALSE(gen()->csedtMotGen_ActualSpdChkInterval->isEnabled());
    EXPECT_FALSE(gen()->edtMotGen_DebugLogFilePath->isEnabled());
    EXPECT_TRUE(gen()->cmbMotGen_DebugLogLevel->isEnabled());
}

TEST_F(GeneralPageTest, PciStoresComparesAndSavesOnHide) {
    bind(0, 8);
    choose(form->cbtnSettings_MotSetMenu, 2, 0);
    TMotSetGenForm* g = gen();
    const ByteView pci = imageOf(0);
    // Checking the box stores 1 at offset 87384 and shows 255 while the device holds another
    // value; handing the image to the SDK makes them agree, so the refresh shows 0.
    g->chkMotGen_SdkShowErrorAuto->setChecked(true);
    EXPECT_EQ(pci.i32(87384), 1);
    EXPECT_EQ(SetupPage::Colour(g->chkMotGen_SdkShowErrorAuto), 255);
    ASSERT_EQ(CPmxLib::mmAdvInitFromTpxBuffer(pci.data()), 0);
    g->RefreshColours();
    EXPECT_EQ(SetupPage::Colour(g->chkMotGen_SdkShowErrorAuto), 0);

    // 75.9 is stored as the integer 75, truncated, and the label shows 255 against the device.
    g->csedtMotGen_ActualSpdChkInterval->SetValue(75.9);
    EXPECT_EQ(pci.i32(87380), 75);
    EXPECT_EQ(SetupPage::Colour(g->lblMotGen_ActualSpdChkInterval), 255);

    // The SDK writes its log there, so it goes in the test's own folder.
    const std::string logPath = (dirs.root() / "axis.log").string();
    dialogAnswer = QString::fromStdString(logPath);
    // Browse opens the recorded dialog in save mode with the log suffix, shows the chosen path and
    // copies it as a NUL-terminated string at offset 87390.
    g->bbtnMotGen_DebugLogBrowseClick();
    EXPECT_EQ(g->edtMotGen_DebugLogFilePath->text().toStdString(), logPath);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pci.data() + 87390)), logPath);
    EXPECT_EQ(SetupPage::Colour(g->lblMotGen_DebugLogFilePath), 255);
    EXPECT_TRUE(dialogs.back().endsWith("|log|save"));
    // Setting the SDK's log path to the same value makes the label agree again.
    CPmxLib::mmDlogSetup(1, logPath.c_str());
    g->RefreshColours();
    EXPECT_EQ(SetupPage::Colour(g->lblMotGen_DebugLogFilePath), 0);

    // Hidden: every control lands in the image.
    pci.setI32(87376, 0);
    // With Loading set, the two controls change without storing, so only saving on hide can put
    // their values into the image; offset 87376 was zeroed first to show that.
    g->Loading = 1;
    g->chkMotGen_ActualSpdChkEnable->setChecked(true);
    g->cmbMotGen_DebugLogLevel->setCurrentIndex(3);
    g->Loading = 0;
    // Choosing the titles item hides the general page, which writes 1 for the checkbox and level 3
    // as a 16-bit value.
    choose(form->cbtnSettings_MotSetMenu, 1, 0);
    EXPECT_FALSE(g->isVisible());
    EXPECT_EQ(pci.i32(87376), 1);
    EXPECT_EQ(pci.i16(87388), 3);
    // A path longer than the SDK's buffer is kept to 259 bytes.
    g->edtMotGen_DebugLogFilePath->setText(QString(400, 'p'));
    EXPECT_EQ(PciConfigImage(pci).common().DebugLogFilePath().size(), 259u);
}

// The event page.
class EventPageTest : public GeneralPageTest {
protected:
    void bind12() {
        // Boards of 8 and 4 axes give 12 configured axes; the event page is item 5 of the motion
        // setup category and must be visible.
        const int ids[] = {0xB240, 0xB220};
        const int axes[] = {8, 4};
        pmxsimSetBoards(ids, axes, 2);
        bind(0, 12);
        choose(form->cbtnSettings_MotSetMenu, 2, 5);
        ASSERT_NE(ev(), nullptr);
        ASSERT_TRUE(ev()->isVisible());
    }
    TMotSetEventForm* ev() { return static_cast<TMotSetEventForm*>(form->page(SetupSlot::Event)); }
};

TEST_F(EventPageTest, SelectAllWithToAllSetsTheFifteenBitsOnEveryAxis) {
    bind12();
    const PciConfigImage image(imageOf(0));
    // Axes 0 to 12 get bits 2, 3, 8 and 9, which the fifteen box bits leave out; axis 12 lies
    // beyond the 12 configured axes and stays untouched.
    for (int a = 0; a < 13; ++a) image.record(a).setEventMask(0x30C);  // bits 2, 3, 8, 9
    EXPECT_EQ(ev()->findChild<QCheckBox*>("chkMotEvent_Mask0")->text(), "Normal stop");
    EXPECT_EQ(ev()->findChild<QCheckBox*>("chkMotEvent_Mask1")->text(), "Successive start of the next operation");
    EXPECT_EQ(ev()->findChild<QCheckBox*>("chkMotEvent_Mask11")->text(), "Origine(ORG) input signal turned ON");
    EXPECT_EQ(ev()->findChild<QCheckBox*>("chkMotEvent_Mask14")->text(), "STA input signal turned ON");
    ev()->LoadConfig();
    form->chkSettings_ApplyToAll->setChecked(true);
    // Select All with To All ORs the fifteen box bits, 0x7FCF3 (bits 0, 1, 4 to 7 and 10 to 18),
    // into axes 0 to 11, keeping their 0x30C; axis 12 keeps 0x30C alone.
    ev()->btnMotEvent_MaskSelectAll->click();
    for (int a = 0; a < 12; ++a) EXPECT_EQ(image.record(a).EventMask(), 0x7FCF3 | 0x30C) << a;
    EXPECT_EQ(image.record(12).EventMask(), 0x30C);
    // Select All again: every box already checked still runs its handler.
    image.record(5).setEventMask(0);
    ev()->btnMotEvent_MaskSelectAll->click();
    EXPECT_EQ(image.record(5).EventMask(), 0x7FCF3);
    // Unselect All clears only those fifteen bits: the other axes fall back to 0x30C, and axis 5,
    // which had none of the other bits, to 0.
    ev()->btnMotEvent_MaskUnselectAll->click();
    for (int a = 0; a < 12; ++a) EXPECT_EQ(image.record(a).EventMask(), a == 5 ? 0 : 0x30C) << a;
}

TEST_F(EventPageTest, ApplyWithToAllStopsAtTheFirstFailure) {
    bind12();
    form->chkSettings_ApplyToAll->setChecked(true);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    pmxsimFailCall("pmxIntSetMask", 3, -2203);
    // With To All and the call for axis 3 failing, axes 0 to 3 are each written once, axes 4 to 11
    // never, and one error display follows.
    ev()->bbtnMotEvent_MaskApply->click();
    for (int a = 0; a < 12; ++a)
        EXPECT_EQ(pmxsimJournalCountOf(("pmxIntSetMask(" + std::to_string(a) + ",").c_str()), a <= 3 ? 1 : 0) << a;
    EXPECT_EQ(pmxsimJournalCountOf("pmxErrShowLast"), 1);
}

TEST_F(EventPageTest, OnlyTheBoxThatDiffersFromTheDeviceIsRed) {
    bind12();
    const PciConfigImage image(imageOf(0));
    // Mask 0x13, bits 0, 1 and 4, is set in both the record and the device, so every box starts
    // with colour 0.
    image.record(0).setEventMask(0x13);
    ASSERT_EQ(CPmxLib::mmIntSetMask(0, 0x13), 0);
    ev()->LoadConfig();
    for (QCheckBox* b : ev()->Boxes) EXPECT_EQ(SetupPage::Colour(b), 0);
    // Unchecking box 1 clears bit 1, giving 0x11, and only that box differs from the device; axis
    // 1's record stays 0.
    ev()->Boxes[1]->setChecked(false);
    for (int i = 0; i < TMotSetEventForm::BoxCount; ++i)
        EXPECT_EQ(SetupPage::Colour(ev()->Boxes[size_t(i)]), i == 1 ? 255 : 0) << i;
    EXPECT_EQ(image.record(0).EventMask(), 0x11);
    EXPECT_EQ(image.record(1).EventMask(), 0);
}

// The basic page.
class BasicPageTest : public GeneralPageTest {
protected:
    void TearDown() override {
        // Undoes the node maps bindNode wrote and unloads the platform 2 device bindRtex loaded,
        // before the base teardown destroys the form.
        for (int a = 0; a < nodeAxes; ++a) AxisNodeMap[a] = {0, 0, 0};
        NodeChannelMap = {};
        if (DevicePlatform.load() == 2) ::xGnUnloadDevice();
        GeneralPageTest::TearDown();
    }
    // The RTEX library loaded as the program loads it and the window opened
    // over its servos.
    void bindRtex() {
        // Bound without bind: library kind 2 is created directly and the axis count is the servo
        // count xGnLoadDevice reports, so the form is built for the simulated device's own axes.
        DevicePlatform.store(2);
        ASSERT_EQ(GetSelLib()->Create(2), 1);
        int servos = 0;
        CCxLib::xGnLoadDevice(0, &servos);
        AxisCount.store(servos);
        form = std::make_unique<TSettingsForm>();
        form->show();
    }
    // Node 5 as the networked image's one node, as a search leaves it,
    // axes 0.. on the given channels of it, and the window bound to those
    // axes.
    NwioConfigImage bindNode(std::initializer_list<int> channels) {
        // Node 5 is written into both the image and NodeChannelMap, then axes 0 upward are mapped
        // in order to the given channels; nodeAxes keeps the count so TearDown can clear them.
        const NwioConfigImage nw(imageOf(1));
        nw.setNodeCount(1);
        nw.node(0).setNodeId(5);
        NodeChannelMap = {};
        NodeChannelMap.NodeCount = 1;
        NodeChannelMap.Nodes[0].NodeId = 5;
        nodeAxes = 0;
        for (int c : channels) AxisNodeMap[nodeAxes++] = {5, c, 0};
        bind(1, nodeAxes);
        return nw;
    }
    // Installs the (id, axes) boards, resets the static Qx220aAxis flag, which otherwise persists
    // between tests, binds to the total axis count and opens the basic page.
    void bindBoards(std::vector<std::pair<int, int>> boards) {
        std::vector<int> ids, axes;
        int total = 0;
        for (auto& b : boards) {
            ids.push_back(b.first);
            axes.push_back(b.second);
            total += b.second;
        }
        pmxsimSetBoards(ids.data(), axes.data(), int(ids.size()));
        TMotSetBasicForm::Qx220aAxis = false;
        bind(0, total);
        choose(form->cbtnSettings_MotSetMenu, 2, 1);
        ASSERT_NE(basic(), nullptr);
        ASSERT_TRUE(basic()->isVisible());
    }
    TMotSetBasicForm* basic() { return static_cast<TMotSetBasicForm*>(form->page(SetupSlot::Basic)); }
    void select(int axis) {
        // The current item change is what reloads the page for that axis; processEvents lets that
        // finish.
        form->lstvSettings_AxisSelection->setCurrentItem(form->lstvSettings_AxisSelection->topLevelItem(axis));
        QApplication::processEvents();
    }
    void chooseItem(QComboBox* c, int pos) {
        // activated is emitted by hand because setCurrentIndex alone does not emit it, and the
        // pages handle activated as a user's choice.
        c->setCurrentIndex(pos);
        emit c->activated(pos);
    }
    QStringList outputItems() {
        QStringList out;
        for (int i = 0; i < basic()->cmbMotBasic_OutputMode->count(); ++i) out << basic()->cmbMotBasic_OutputMode->itemText(i);
        return out;
    }

    int nodeAxes = 0;
};

TEST_F(BasicPageTest, OutputModesFollowTheBoardOfTheAxis) {
    bindBoards({{0xB220, 2}, {0xB224, 2}});
    TMotSetBasicForm* b = basic();
    // Axis 0 is on board 0xB220: 8 output modes, and the manual EL group disabled.
    select(0);
    ASSERT_EQ(outputItems().size(), 8);
    EXPECT_EQ(outputItems()[6], " 8: A/B Phase 1");
    EXPECT_FALSE(b->grpMotBasic_ManualEL->isEnabled());
    // Position 7 stores mode 9, and position 6 reads " 8: A/B Phase 1", so stored modes differ
    // from positions.
    chooseItem(b->cmbMotBasic_OutputMode, 7);
    EXPECT_EQ(PciConfigImage(imageOf(0)).record(0).OutputMode(), 9);
    // Axis 2 is on board 0xB224: 10 output modes, and the manual EL group enabled.
    select(2);
    EXPECT_EQ(outputItems().size(), 10);
    EXPECT_TRUE(b->grpMotBasic_ManualEL->isEnabled());

    // "To All" with position 6 on a non-QX220a axis stores mode 8 everywhere.
    select(0);
    form->chkSettings_ApplyToAll->setChecked(true);
    chooseItem(b->cmbMotBasic_OutputMode, 6);
    // Axes 0 to 3 get mode 8; records 4 and 5 lie beyond the 4 configured axes and keep their 4.
    for (int a = 0; a < 6; ++a) EXPECT_EQ(PciConfigImage(imageOf(0)).record(a).OutputMode(), a < 4 ? 8 : 4) << a;
}

TEST_F(BasicPageTest, LoadingNeverWritesTheRecordAndShowsTheDevice) {
    bindBoards({{0xB220, 2}, {0xB224, 2}});
    PciConfigImage(imageOf(0)).record(0).setOutputMode(6);
    const std::vector<uint8_t> before(imageOf(0).data(), imageOf(0).data() + imageOf(0).size());
    // Selecting axis 1 then 0 forces a reload of axis 0 that must leave the image untouched, so
    // the list shows the device's value rather than the record's 6 and the label shows 255 for the
    // difference.
    select(1);
    select(0);
    EXPECT_EQ(0, std::memcmp(before.data(), imageOf(0).data(), before.size()));
    EXPECT_EQ(PciConfigImage(imageOf(0)).record(0).OutputMode(), 6);
    EXPECT_EQ(basic()->cmbMotBasic_OutputMode->currentIndex(), 4);  // the device's mode 4
    EXPECT_EQ(SetupPage::Colour(basic()->lblMotBasic_OutputModeLabel), 255);
}

TEST_F(BasicPageTest, EveryCallFailingShowsZerosAndRedLabels) {
    bindBoards({{0xB240, 4}});
    // Every SDK call fails with -2203, so each value the page reads from the device is a failed
    // read.
    pmxsimFailCall(nullptr, -1, -2203);
    select(1);
    select(0);
    TMotSetBasicForm* b = basic();
    // The lists fall to position 0, the box unchecks and the number fields show 0.01.
    EXPECT_EQ(b->cmbMotBasic_OutputMode->currentIndex(), 0);
    EXPECT_EQ(b->cmbMotBasic_InputMode->currentIndex(), 0);
    EXPECT_FALSE(b->chkMotBasic_EncoderFilter->isChecked());
    EXPECT_EQ(b->csedtMotBasic_UnitDistance->text(), "0.01");
    EXPECT_EQ(b->csedtMotBasic_InOutRatio->text(), "0.01");
    struct Case {
        TMotSetBasicForm::Row row;
        int colour;
    };
    // Rows compared against a failed read show 255, except InputMode and the ALM and EL logic
    // rows, which stay 0.
    for (const Case& c : {Case{TMotSetBasicForm::OutputMode, 255}, Case{TMotSetBasicForm::UnitDistance, 255},
                          Case{TMotSetBasicForm::InputMode, 0}, Case{TMotSetBasicForm::EncoderFilter, 255},
                          Case{TMotSetBasicForm::InOutRatio, 255}, Case{TMotSetBasicForm::AlmLogic, 0},
                          Case{TMotSetBasicForm::ElLogic, 0}})
        EXPECT_EQ(SetupPage::Colour(b->colourElement(c.row)), c.colour) << c.row;
}

TEST_F(BasicPageTest, AlmApplyWithToAllStopsAtTheFailingAxisAndStillStores) {
    bindBoards({{0xB240, 8}, {0xB220, 4}});
    form->chkSettings_ApplyToAll->setChecked(true);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    pmxsimFailCall("pmxCfgSetMioProperty", 3, -2203);
    // ALM logic 1 goes to property 0 of each axis; after axis 3 fails no later axis is written,
    // yet all 12 records store 1.
    basic()->cmbMotBasic_AlmLogic->setCurrentIndex(1);
    basic()->btnMotBasic_AlmApplyClick();
    for (int a = 0; a < 12; ++a) {
        EXPECT_EQ(pmxsimJournalCountOf(("pmxCfgSetMioProperty(" + std::to_string(a) + ",0,1)").c_str()), a <= 3 ? 1 : 0) << a;
        EXPECT_EQ(PciConfigImage(imageOf(0)).record(a).AlmLogic(), 1) << a;
    }
    EXPECT_EQ(pmxsimJournalCountOf("pmxErrShowLast"), 1);
}

TEST_F(BasicPageTest, ManualElApplySkipsAxesWithoutTheCapability) {
    bindBoards({{0xB224, 2}, {0xB220, 2}});
    form->chkSettings_ApplyToAll->setChecked(true);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    // Axes 0 and 1 are on board 0xB224 and 2 and 3 on 0xB220; with To All the ELn-off apply makes
    // its two calls for axes 0 and 1 only, and shows no error.
    basic()->chkMotBasic_ElnOFF->setChecked(true);
    basic()->btnMotBasic_ManualELApplyClick();
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(pmxsimJournalCountOf(("pmxCfgSetManExtLimit(" + std::to_string(a) + ",0,1,0)").c_str()), a < 2 ? 1 : 0);
        EXPECT_EQ(pmxsimJournalCountOf(("pmxCfgSetManExtLimit(" + std::to_string(a) + ",1,0,0)").c_str()), a < 2 ? 1 : 0);
    }
    EXPECT_EQ(pmxsimJournalCountOf("pmxErrShowLast"), 0);
}

TEST_F(BasicPageTest, RtexElLogicGoesToBothBitsAndBothProperties) {
    ASSERT_NO_FATAL_FAILURE(bindRtex());
    choose(form->cbtnSettings_MotSetMenu, 2, 1);
    ASSERT_NE(basic(), nullptr);
    TMotSetBasicForm* b = basic();
    // On platform 2 the output list is disabled and the manual EL group hidden.
    EXPECT_FALSE(b->cmbMotBasic_OutputMode->isEnabled());
    EXPECT_FALSE(b->grpMotBasic_ManualEL->isVisible());
    const RtexConfigImage image(imageOf(2));
    image.record(0).setElLogic(0);
    image.record(0).setElLogic2(0);
    select(0);
    // EL logic 1 sets both bits 0x30 of byte 96 in the record, and Apply writes 1 to device
    // properties 0 and 1.
    chooseItem(b->cmbMotBasic_ElLogic, 1);
    EXPECT_EQ(image.record(0).bytes().u8(96) & 0x30, 0x30);
    b->btnMotBasic_ElApplyClick();
    int p0 = -1, p1 = -1;
    CCxLib::xCfgGetMioProperty(0, 0, &p0);
    CCxLib::xCfgGetMioProperty(0, 1, &p1);
    EXPECT_EQ(p0, 1);
    EXPECT_EQ(p1, 1);
    b->RefreshColours();
    EXPECT_EQ(SetupPage::Colour(b->lblMotBasic_ElLogicLabel), 0);
    // Writing 0 to property 0 makes the device disagree, and the label goes to 255.
    ASSERT_EQ(CCxLib::xCfgSetMioProperty(0, 0, 0), 0);
    b->RefreshColours();
    EXPECT_EQ(SetupPage::Colour(b->lblMotBasic_ElLogicLabel), 255);
    // The ALM lists store on RTEX and stay black.
    chooseItem(b->cmbMotBasic_AlmStopMode, 1);
    EXPECT_EQ(image.record(0).AlmStopMode(), 1);
    EXPECT_EQ(SetupPage::Colour(b->lblMotBasic_AlmStopModeLabel), 0);
}

TEST_F(BasicPageTest, NetworkedUnitsGoToTheChannelScale) {
    const NwioConfigImage nw = bindNode({2, 3});
    // The basic page on platform 1 is item 1 of the second menu: six output modes and no manual EL
    // group.
    choose(form->cbtnSettings_MotSetMenu_NWIO, 0, 1);
    ASSERT_NE(basic(), nullptr);
    EXPECT_EQ(outputItems().size(), 6);
    EXPECT_FALSE(basic()->grpMotBasic_ManualEL->isVisible());
    select(0);
    // Unit distance 2.5 of axis 0 goes to channel 2 of node 5, while channel 3, axis 1's, keeps
    // 1.0.
    basic()->csedtMotBasic_UnitDistance->SetValue(2.5);
    EXPECT_EQ(nw.channelScale(5, 2).UnitDistance(), 2.5);
    EXPECT_EQ(nw.channelScale(5, 3).UnitDistance(), 1.0);
}

// The advanced page.
class AdvancedPageTest : public BasicPageTest {
protected:
    void open(std::vector<std::pair<int, int>> boards) {
        bindBoards(boards);
        // Item 2 of the motion setup category is the advanced page.
        choose(form->cbtnSettings_MotSetMenu, 2, 2);
        ASSERT_NE(adv(), nullptr);
        ASSERT_TRUE(adv()->isVisible());
    }
    TMotSetAdvForm* adv() { return static_cast<TMotSetAdvForm*>(form->page(SetupSlot::Advanced)); }
    // A fresh view on platform 0's record on every call, so later writes are always seen.
    PciAxisRecord rec(int axis) { return PciConfigImage(imageOf(0)).record(axis); }
};

TEST_F(AdvancedPageTest, PulseWidthShownByRangesAndStoredCoded) {
    open({{0xB240, 8}});
    QComboBox* width = adv()->list(TMotSetAdvForm::CmpWidth);
    struct Case {
        int stored, position;
    };
    // Stored widths map to list positions by range: 0 at 0, 5 at 1, 650 at 6 and 4000 at 7; each
    // is loaded by selecting axis 0 then 1.
    for (const Case& c : {Case{0, 0}, Case{5, 1}, Case{650, 6}, Case{4000, 7}}) {
        rec(1).setCmpWidth(c.stored);
        select(0);
        select(1);
        EXPECT_EQ(width->currentIndex(), c.position) << c.stored;
    }
    EXPECT_EQ(width->itemText(0), " 0: Same as command pulse");
    // Choosing position 4 stores the coded width 100.
    chooseItem(width, 4);
    EXPECT_EQ(rec(1).CmpWidth(), 100);
    // Property 23 reading 3: black for a stored 20 and for a stored 25.
    ASSERT_EQ(CKrxLibBase::cmCfgMioProperty_Set(1, 23, 3), 0);
    for (int stored : {20, 25}) {
        rec(1).setCmpWidth(stored);
        adv()->RefreshColours();
        EXPECT_EQ(SetupPage::Colour(adv()->colourElement(TMotSetAdvForm::CmpWidth)), 0) << stored;
    }
}

TEST_F(AdvancedPageTest, CounterBoxesColourBitByBit) {
    open({{0xB240, 8}});
    // Stored 5 has bits 0 and 2 while property 21 reads 7, bits 0 to 2, so only bit 1 differs.
    rec(0).setClrCounters(5);
    ASSERT_EQ(CKrxLibBase::cmCfgMioProperty_Set(0, 21, 7), 0);
    // Bringing tab 1 forward runs the comparison; only box 1, Feedback Counter, shows 255.
    adv()->tsMotAdv_SetupMenu->setCurrentIndex(1);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(SetupPage::Colour(adv()->ClrCounterBoxes[size_t(b)]), b == 1 ? 255 : 0) << b;
    EXPECT_EQ(adv()->ClrCounterBoxes[1]->text(), "Feedback Counter");
}

TEST_F(AdvancedPageTest, LtcApplyWithToAllStopsAtTheFailureAndStoresEverywhere) {
    open({{0xB240, 8}});
    form->chkSettings_ApplyToAll->setChecked(true);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    pmxsimFailCall("pmxCfgSetMioProperty", 3, -2203);
    // LTC logic 1 goes to property 11; after axis 3 fails no later axis is written, yet all 8
    // records store 1.
    adv()->list(TMotSetAdvForm::LtcLogic)->setCurrentIndex(1);
    adv()->bbtnMotAdv_LtcLogicApplyClick();
    for (int a = 0; a < 8; ++a) {
        EXPECT_EQ(pmxsimJournalCountOf(("pmxCfgSetMioProperty(" + std::to_string(a) + ",11,1)").c_str()), a <= 3 ? 1 : 0) << a;
        EXPECT_EQ(rec(a).LtcLogic(), 1) << a;
    }
    EXPECT_EQ(pmxsimJournalCountOf("pmxErrShowLast"), 1);
}

TEST_F(AdvancedPageTest, ErcTestWithToAllEndsAtTheFailingReset) {
    open({{0xB240, 8}});
    form->chkSettings_ApplyToAll->setChecked(true);
    adv()->list(TMotSetAdvForm::ErcLogic)->setCurrentIndex(1);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    pmxsimFailCall("pmxAdvErcReset", 3, -2203);
    // Each axis gets property 6, property 24 with value 6, a reset and then an output of 0; the
    // reset failing on axis 3 leaves that axis without its output and ends the loop, while
    // ErcLogic 1 is stored on all 8.
    adv()->bbtnMotAdv_ErcOutputTestClick();
    for (int a = 0; a < 8; ++a) {
        const std::string ax = std::to_string(a);
        EXPECT_EQ(pmxsimJournalCountOf(("pmxCfgSetMioProperty(" + ax + ",6,1)").c_str()), a <= 3 ? 1 : 0) << a;
        EXPECT_EQ(pmxsimJournalCountOf(("pmxCfgSetMioProperty(" + ax + ",24,6)").c_str()), a <= 3 ? 1 : 0) << a;
        EXPECT_EQ(pmxsimJournalCountOf(("pmxAdvErcReset(" + ax + ")").c_str()), a <= 3 ? 1 : 0) << a;
        EXPECT_EQ(pmxsimJournalCountOf(("pmxAdvErcOut(" + ax + ",0)").c_str()), a <= 2 ? 1 : 0) << a;
        EXPECT_EQ(rec(a).ErcLogic(), 1) << a;
    }
    EXPECT_EQ(pmxsimJournalCountOf("pmxErrShowLast"), 1);
}

TEST_F(AdvancedPageTest, TabChangeRecoloursTheSubPageBroughtForward) {
    open({{0xB240, 8}});
    rec(0).setDrLogic(1);
    rec(0).setSdMode(1);
    // LoadConfig alone leaves DrLogic at 0: the sub-page of tab 2 is compared only when that tab
    // is brought forward, which also switches the stack to page 2.
    adv()->LoadConfig();
    EXPECT_EQ(SetupPage::Colour(adv()->colourElement(TMotSetAdvForm::DrLogic)), 0);  // not compared yet
    adv()->tsMotAdv_SetupMenu->setCurrentIndex(2);
    EXPECT_EQ(adv()->pnlMotAdv_SubPages->currentIndex(), 2);
    // Then DrLogic and SdMode, stored as 1, differ from the device while SdLogic agrees.
    EXPECT_EQ(SetupPage::Colour(adv()->colourElement(TMotSetAdvForm::DrLogic)), 255);
    EXPECT_EQ(SetupPage::Colour(adv()->colourElement(TMotSetAdvForm::SdMode)), 255);
    EXPECT_EQ(SetupPage::Colour(adv()->colourElement(TMotSetAdvForm::SdLogic)), 0);
}

TEST_F(AdvancedPageTest, NetworkedLimitStoresTheTruncatedInteger) {
    const NwioConfigImage nw = bindNode({1});
    choose(form->cbtnSettings_MotSetMenu_NWIO, 0, 2);
    ASSERT_NE(adv(), nullptr);
    select(0);
    nwdoubleSetOutput("nwmCfgSoftLimit_Get", 0, 1, -1000.0);
    adv()->tsMotAdv_SetupMenu->setCurrentIndex(4);
    // -1000.75 is stored as the integer -1000, which matches the device's -1000, so the row shows
    // 0.
    adv()->number(TMotSetAdvForm::SwLimitNeg)->SetValue(-1000.75);
    EXPECT_EQ(nw.channelConfig(5, 1).SoftLimitNeg(), -1000);
    EXPECT_EQ(imageOf(1).i32(8 + 592 + 112 + 72), -1000);
    EXPECT_EQ(SetupPage::Colour(adv()->colourElement(TMotSetAdvForm::SwLimitNeg)), 0);
    // The ERC test makes all four calls without checking them.
    nwdoubleSetResult("nwmAdvErcReset", -5);
    // The journal count before the click marks where this click's calls begin.
    const int before = nwdoubleJournalCount();
    adv()->bbtnMotAdv_ErcOutputTestClick();
    std::vector<std::string> calls;
    for (int i = before; i < nwdoubleJournalCount(); ++i) calls.push_back(nwdoubleJournalLine(i));
    // rfind at position 0 matches a line that starts with the prefix.
    auto has = [&](const std::string& prefix) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("nwmCfgMioProperty_Set(0,6,"));
    EXPECT_TRUE(has("nwmCfgMioProperty_Set(0,24,"));
    EXPECT_TRUE(has("nwmAdvErcReset(0)"));
    EXPECT_TRUE(has("nwmAdvErcOut(0)"));
}

TEST_F(AdvancedPageTest, RtexSetsOnlyTheSoftLimits) {
    ASSERT_NO_FATAL_FAILURE(bindRtex());
    choose(form->cbtnSettings_MotSetMenu, 2, 2);
    ASSERT_NE(adv(), nullptr);
    // On platform 2 every listed row's control is disabled.
    for (auto row : {TMotSetAdvForm::LtcLogic, TMotSetAdvForm::CmpWidth, TMotSetAdvForm::ClrSignalType,
                     TMotSetAdvForm::ErcLogic, TMotSetAdvForm::DrLogic, TMotSetAdvForm::SdEnable, TMotSetAdvForm::SdLogic,
                     TMotSetAdvForm::StaMode, TMotSetAdvForm::StpMode, TMotSetAdvForm::SvonLogic, TMotSetAdvForm::PlsrFilter})
        EXPECT_FALSE(adv()->Controls[size_t(row)]->isEnabled()) << row;
    EXPECT_TRUE(adv()->number(TMotSetAdvForm::SwLimitNeg)->isEnabled());
    select(0);
    // Positive limit 5000 stored as a double differs from the device until the device's limit is
    // set to match.
    adv()->number(TMotSetAdvForm::SwLimitPos)->SetValue(5000);
    EXPECT_EQ(RtexConfigImage(imageOf(2)).record(0).SoftLimitPos(), 5000.0);
    EXPECT_EQ(SetupPage::Colour(adv()->colourElement(TMotSetAdvForm::SwLimitPos)), 255);
    ASSERT_EQ(::xCfgSetSoftLimit(0, 0, -99999999.0, 5000.0), 0);
    adv()->RefreshColours();  // tab 0 in front: limits keep their colour
    EXPECT_EQ(SetupPage::Colour(adv()->colourElement(TMotSetAdvForm::SwLimitPos)), 255);
    // Bringing tab 4 forward compares the limits, and the now matching row shows 0.
    adv()->tsMotAdv_SetupMenu->setCurrentIndex(4);
    EXPECT_EQ(SetupPage::Colour(adv()->colourElement(TMotSetAdvForm::SwLimitPos)), 0);
}

// The home page.
class HomePageTest : public AdvancedPageTest {
protected:
    void openHome(std::vector<std::pair<int, int>> boards) {
        bindBoards(boards);
        // Item 3 of the motion setup category is the home page.
        choose(form->cbtnSettings_MotSetMenu, 2, 3);
        ASSERT_NE(home(), nullptr);
        ASSERT_TRUE(home()->isVisible());
    }
    TMotSetHomeForm* home() { return static_cast<TMotSetHomeForm*>(form->page(SetupSlot::Home)); }
};

TEST_F(HomePageTest, ModesClearModeAndLayoutOnPci) {
    openHome({{0xB240, 8}});
    QComboBox* modes = home()->list(TMotSetHomeForm::HomeMode);
    // Thirteen home modes are listed.
    ASSERT_EQ(modes->count(), 13);
    EXPECT_EQ(modes->itemText(0), " 0 : ORG ON > Stop");
    EXPECT_EQ(modes->itemText(12), "12 : MODE8 > Operate till dev. counter 0");
    // HPCM at position 3 stores 3 at offset 848+328 of the image.
    chooseItem(home()->list(TMotSetHomeForm::Hpcm), 3);
    EXPECT_EQ(imageOf(0).i32(848 + 328), 3);
    // On PCI the direction control is hidden and the panels sit at y 124 and 299.
    EXPECT_FALSE(home()->Controls[TMotSetHomeForm::Direction]->isVisible());
    EXPECT_EQ(home()->Panel1->y(), 124);
    EXPECT_EQ(home()->grpMotHome_Speed->y(), 299);
}

TEST_F(HomePageTest, SynchronousRatesStoreBothOnce) {
    openHome({{0xB240, 8}});
    TMotSetHomeForm* h = home();
    form->chkSettings_ApplyToAll->setChecked(true);
    // With the synchronous box checked, acceleration set with To All goes into both rates on all 8
    // axes, and both labels show 255.
    h->number(TMotSetHomeForm::Acceleration)->SetValue(50000);
    for (int a = 0; a < 8; ++a) {
        EXPECT_EQ(rec(a).HomeAccel(), 50000.0) << a;
        EXPECT_EQ(rec(a).HomeDecel(), 50000.0) << a;
    }
    EXPECT_EQ(SetupPage::Colour(h->colourElement(TMotSetHomeForm::Acceleration)), 255);
    EXPECT_EQ(SetupPage::Colour(h->colourElement(TMotSetHomeForm::Deceleration)), 255);
    form->chkSettings_ApplyToAll->setChecked(false);
    h->chkMotHome_AccDecSync->setChecked(false);
    // Unchecked and without To All, only axis 0's acceleration changes, and its deceleration keeps
    // 50000.
    h->number(TMotSetHomeForm::Acceleration)->SetValue(70000);
    EXPECT_EQ(rec(0).HomeAccel(), 70000.0);
    EXPECT_EQ(rec(0).HomeDecel(), 50000.0);
}

TEST_F(HomePageTest, OrgApplyWithToAllStopsAtTheFailure) {
    openHome({{0xB240, 8}});
    form->chkSettings_ApplyToAll->setChecked(true);
    pmxsimJournalEnable(1);
    pmxsimJournalClear();
    pmxsimFailCall("pmxCfgSetMioProperty", 3, -2203);
    // ORG logic 1 goes to property 13; after axis 3 fails, axis 7 is never written to the device
    // but still stores 1.
    home()->list(TMotSetHomeForm::OrgLogic)->setCurrentIndex(1);
    home()->btnMotHome_OrgLogicApplyClick();
    for (int a = 0; a < 8; ++a)
        EXPECT_EQ(pmxsimJournalCountOf(("pmxCfgSetMioProperty(" + std::to_string(a) + ",13,1)").c_str()), a <= 3 ? 1 : 0) << a;
    EXPECT_EQ(pmxsimJournalCountOf("pmxErrShowLast"), 1);
    EXPECT_EQ(rec(7).OrgLogic(), 1);
}

TEST_F(HomePageTest, NetworkedIntegersAndLayout) {
    const NwioConfigImage nw = bindNode({0});
    choose(form->cbtnSettings_MotSetMenu_NWIO, 0, 3);
    ASSERT_NE(home(), nullptr);
    select(0);
    // On platform 1 the direction control shows and the panels move to y 134 and 304.
    EXPECT_TRUE(home()->Controls[TMotSetHomeForm::Direction]->isVisible());
    EXPECT_EQ(home()->Panel1->y(), 134);
    EXPECT_EQ(home()->grpMotHome_Speed->y(), 304);
    // Escape distance 12.7 is stored as 12 and offset -3.5 as -3, both truncated toward zero.
    home()->number(TMotSetHomeForm::EscDist)->SetValue(12.7);
    home()->number(TMotSetHomeForm::Offset)->SetValue(-3.5);
    EXPECT_EQ(imageOf(1).u32(8 + 592 + 20), 12u);
    // Device values 12.0 and 12.99 agree with the stored 12 and 13.0 does not, so the comparison
    // also drops the fraction.
    for (double device : {12.0, 12.99, 13.0}) {
        nwdoubleSetOutput("nwmHomeConfig_Get", 0, 3, device);
        home()->RefreshColours();
        EXPECT_EQ(SetupPage::Colour(home()->colourElement(TMotSetHomeForm::EscDist)), device < 13 ? 0 : 255) << device;
    }
    EXPECT_EQ(imageOf(1).i32(8 + 592 + 24), -3);
    chooseItem(home()->list(TMotSetHomeForm::Hpcm), 3);
    EXPECT_EQ(nw.channelConfig(5, 0).HomePosClrMode(), 3);
}

TEST_F(HomePageTest, RtexDistancesAndOrgApply) {
    ASSERT_NO_FATAL_FAILURE(bindRtex());
    choose(form->cbtnSettings_MotSetMenu, 2, 3);
    ASSERT_NE(home(), nullptr);
    select(0);
    TMotSetHomeForm* h = home();
    // On platform 2 the escape distance is stored as the integer 12 while the offset keeps 12.7 as
    // a double.
    h->number(TMotSetHomeForm::EscDist)->SetValue(12.7);
    h->number(TMotSetHomeForm::Offset)->SetValue(12.7);
    EXPECT_EQ(imageOf(2).i32(848 + 232), 12);
    EXPECT_EQ(imageOf(2).f64(848 + 240), 12.7);
    // HPCM lands at 848+336 here, not at PCI's 848+328.
    chooseItem(h->list(TMotSetHomeForm::Hpcm), 3);
    EXPECT_EQ(imageOf(2).i32(848 + 336), 3);
    // EZ logic changed in the record still shows 0 and its Apply is disabled.
    RtexConfigImage(imageOf(2)).record(0).setEzLogic(1);
    h->RefreshColours();
    EXPECT_EQ(SetupPage::Colour(h->colourElement(TMotSetHomeForm::EzLogic)), 0);
    EXPECT_EQ(SetupPage::Colour(h->colourElement(TMotSetHomeForm::ErcOut)), 0);
    EXPECT_FALSE(h->btnMotHome_EzLogicApply->isEnabled());
    // ORG apply writes property 2 of the device, and the row then shows 0.
    h->list(TMotSetHomeForm::OrgLogic)->setCurrentIndex(1);
    h->btnMotHome_OrgLogicApplyClick();
    int org = -1;
    CCxLib::xCfgGetMioProperty(0, 2, &org);
    EXPECT_EQ(org, 1);
    EXPECT_EQ(SetupPage::Colour(h->colourElement(TMotSetHomeForm::OrgLogic)), 0);
}

// The speed page.
class SpeedPageTest : public HomePageTest {
protected:
    void openSpeed(std::vector<std::pair<int, int>> boards) {
        bindBoards(boards);
        // Item 4 of the motion setup category is the speed page.
        choose(form->cbtnSettings_MotSetMenu, 2, 4);
        ASSERT_NE(speed(), nullptr);
        ASSERT_TRUE(speed()->isVisible());
    }
    TMotSetSpeedForm* speed() { return static_cast<TMotSetSpeedForm*>(form->page(SetupSlot::Speed)); }
    // Chooses a position in the unit list with that tag and emits activated as a user would;
    // position 1 brings the time fields forward and position 0 the rates.
    void unit(int tag, int pos) {
        QComboBox* c = speed()->UnitLists[size_t(tag)];
        c->setCurrentIndex(pos);
        emit c->activated(pos);
    }
};

TEST_F(SpeedPageTest, MinimumSpeedFollowsALoad) {
    openSpeed({{0xB240, 8}});
    struct Case {
        double max;
        const char* min;
    };
    // Each expected minimum equals the maximum over 65535 at two decimals: 655350 gives 10.00,
    // 6553.5 gives 0.10, and 100 gives 0.0015, shown as 0.00.
    for (const Case& c : {Case{655350, "10.00"}, Case{6553.5, "0.10"}, Case{100, "0.00"}}) {
        rec(1).setMaxPPS(c.max);
        select(0);
        select(1);
        EXPECT_EQ(speed()->edtMotSpd_MinPPS->text(), c.min) << c.max;
    }
}

TEST_F(SpeedPageTest, RatesAndTimesOnPci) {
    openSpeed({{0xB240, 8}});
    TMotSetSpeedForm* s = speed();
    select(0);
    ASSERT_EQ(rec(0).Velocity(), 10000.0);
    ASSERT_EQ(rec(0).Accel(), 100000.0);
    // Velocity 10000 over acceleration 100000 gives 100 ms, and with the synchronous box checked
    // the second unit list follows the first.
    unit(0, 1);
    EXPECT_TRUE(s->TimesInFront());
    EXPECT_EQ(s->TimeFields[0]->text(), "100");
    EXPECT_EQ(s->UnitLists[1]->currentIndex(), 1);
    // 250 ms gives 10000 / 0.25 s = 40000, stored for both rates.
    s->TimeFields[0]->SetValue(250);
    EXPECT_EQ(s->TimeFields[1]->text(), "250");
    EXPECT_EQ(imageOf(0).f64(848 + 312), 40000.0);
    EXPECT_EQ(imageOf(0).f64(848 + 320), 40000.0);

    // Back to rates with times 100 and 200, the synchronous box cleared.
    s->chkMotSpd_AccDecSync->setChecked(false);
    s->TimeFields[0]->SetValue(100);
    s->TimeFields[1]->SetValue(200);
    // Back to rates: 100 ms gives 100000 and 200 ms gives 50000.
    unit(1, 0);
    EXPECT_FALSE(s->TimesInFront());
    EXPECT_EQ(rec(0).Accel(), 100000.0);
    EXPECT_EQ(rec(0).Decel(), 50000.0);

    // Values pass through the fields' text: 333 ms from 30000.
    s->chkMotSpd_AccDecSync->setChecked(true);
    s->number(TMotSetSpeedForm::Acceleration)->SetValue(30000);
    // 30000 gives 333.33 ms, shown as 333; converting back reads that text, so 10000 / 0.333 s =
    // 30030.03 for both rates, and axis 0 keeps unit mode 1.
    unit(0, 1);
    EXPECT_EQ(s->TimeFields[0]->text(), "333");
    EXPECT_EQ(rec(0).Accel(), 30030.03);
    EXPECT_EQ(rec(0).Decel(), 30030.03);
    EXPECT_EQ(s->AccDecUnitMode[0], 1);
}

TEST_F(SpeedPageTest, LoadingTimesLeavesTheRecord) {
    openSpeed({{0xB240, 8}});
    TMotSetSpeedForm* s = speed();
    rec(2).setAccel(50000);
    // Unit mode 1 for axis 2 makes selecting it show times: 50000 gives 200 ms and the default
    // deceleration 100000 gives 100, with the image untouched.
    s->AccDecUnitMode[2] = 1;
    const std::vector<uint8_t> before(imageOf(0).data(), imageOf(0).data() + imageOf(0).size());
    select(2);
    EXPECT_EQ(0, std::memcmp(before.data(), imageOf(0).data(), before.size()));
    EXPECT_TRUE(s->TimesInFront());
    EXPECT_EQ(s->TimeFields[0]->text(), "200");
    EXPECT_EQ(s->TimeFields[1]->text(), "100");
}

TEST_F(SpeedPageTest, ZeroDivisorsGiveZero) {
    // Zero divisors return 0 instead of dividing, and so does 1e308 over 1e-10, whose quotient
    // would overflow; 10000 over 100000 gives 100 ms.
    EXPECT_EQ(TMotSetSpeedForm::TimeFromRate(10000, 0), 0.0);
    EXPECT_EQ(TMotSetSpeedForm::RateFromTime(10000, 0), 0.0);
    EXPECT_EQ(TMotSetSpeedForm::RateFromTime(1e308, 1e-10), 0.0);
    EXPECT_EQ(TMotSetSpeedForm::TimeFromRate(10000, 100000), 100.0);
}

TEST_F(SpeedPageTest, NetworkedVelocityTruncatesAndTimesHide) {
    bindNode({0});
    choose(form->cbtnSettings_MotSetMenu_NWIO, 0, 4);
    ASSERT_NE(speed(), nullptr);
    select(0);
    // On platform 1 the time fields stay hidden, and choosing the time unit below leaves the rates
    // in front.
    EXPECT_FALSE(speed()->TimeFields[0]->isVisible());
    // 1234.9 is stored as 1234; device values 1234.0 and 1234.7 agree and 1235.0 differs.
    speed()->number(TMotSetSpeedForm::Velocity)->SetValue(1234.9);
    EXPECT_EQ(imageOf(1).u32(8 + 592 + 4), 1234u);
    for (double device : {1234.0, 1234.7, 1235.0}) {
        nwdoubleSetOutput("nwmCfgSpeedPattern_Get", 0, 1, device);
        speed()->RefreshColours();
        EXPECT_EQ(SetupPage::Colour(speed()->Labels[TMotSetSpeedForm::Velocity]), device < 1235 ? 0 : 255) << device;
    }
    unit(0, 1);
    EXPECT_FALSE(speed()->TimesInFront());
}

TEST_F(SpeedPageTest, RtexComparesWithItsSpeedPattern) {
    ASSERT_NO_FATAL_FAILURE(bindRtex());
    choose(form->cbtnSettings_MotSetMenu, 2, 4);
    ASSERT_NE(speed(), nullptr);
    select(0);
    const RtexAxisRecord r = RtexConfigImage(imageOf(2)).record(0);
    // The device pattern is set from the record's own values, so every speed label shows 0.
    ASSERT_EQ(::xCfgSetSpeedPattern(0, r.SpeedMode(), r.Velocity(), r.Accel(), r.Decel(), r.InitialSpeed(), 0), 0);
    speed()->RefreshColours();
    for (auto row : {TMotSetSpeedForm::VelocityMode, TMotSetSpeedForm::Velocity, TMotSetSpeedForm::Acceleration,
                     TMotSetSpeedForm::Deceleration, TMotSetSpeedForm::InitialSpeed, TMotSetSpeedForm::MaxPps})
        EXPECT_EQ(SetupPage::Colour(speed()->Labels[size_t(row)]), 0) << row;
    // With the device velocity one higher, only the Velocity label shows 255.
    ASSERT_EQ(::xCfgSetSpeedPattern(0, r.SpeedMode(), r.Velocity() + 1, r.Accel(), r.Decel(), r.InitialSpeed(), 0), 0);
    speed()->RefreshColours();
    for (auto row : {TMotSetSpeedForm::VelocityMode, TMotSetSpeedForm::Velocity, TMotSetSpeedForm::Acceleration})
        EXPECT_EQ(SetupPage::Colour(speed()->Labels[size_t(row)]), row == TMotSetSpeedForm::Velocity ? 255 : 0) << row;
}

// Every setup page with nothing to show: no axis selected, or another
// platform bound under a page made for PCI. Each shows no value, and every
// one of its controls worked stores nothing and writes nothing to a device.
class NothingToShowTest : public SpeedPageTest {
protected:
    // The menu items of the six pages and the slot each shows.
    static constexpr std::pair<int, SetupSlot> kPages[6] = {
        {0, SetupSlot::General}, {1, SetupSlot::Basic}, {2, SetupSlot::Advanced},
        {3, SetupSlot::Home},    {4, SetupSlot::Speed}, {5, SetupSlot::Event}};

    // AccDecSync boxes are exempt from the unchecked check; every child widget, labels included,
    // must carry ColourEqual.
    static void expectBlank(QWidget* page, const std::string& at) {
        for (auto* e : page->findChildren<QLineEdit*>())
            EXPECT_TRUE(e->text().isEmpty()) << at << " " << e->objectName().toStdString();
        for (auto* c : page->findChildren<QComboBox*>())
            EXPECT_EQ(c->currentIndex(), -1) << at << " " << c->objectName().toStdString();
        for (auto* c : page->findChildren<QCheckBox*>()) {
            if (!c->objectName().endsWith(QLatin1String("AccDecSync"))) {
                EXPECT_FALSE(c->isChecked()) << at << " " << c->objectName().toStdString();
            }
        }
        for (auto* w : page->findChildren<QWidget*>())
            EXPECT_EQ(SetupPage::Colour(w), SetupPage::ColourEqual) << at << " " << w->objectName().toStdString();
    }
    // Every list, box, field, tab and button of the page, worked once.
    static void workEveryControl(QWidget* page) {
        // Every tab is brought forward, lists go to their last item with activated emitted, fields
        // take "77" and every button is clicked, so handlers that store, apply or prompt all run.
        for (auto* t : page->findChildren<QTabBar*>())
            for (int i = 0; i < t->count(); ++i) t->setCurrentIndex(i);
        for (auto* c : page->findChildren<QComboBox*>()) {
            c->setCurrentIndex(c->count() - 1);
            emit c->activated(c->count() - 1);
        }
        for (auto* e : page->findChildren<QLineEdit*>()) e->setText(QStringLiteral("77"));
        for (auto* b : page->findChildren<QAbstractButton*>()) b->click();
    }
    // The work data of every platform.
    static std::vector<uint8_t> imageBytes() {
        // Copies the whole static work data, all platforms, so a write to any of them shows in the
        // comparison.
        const auto* b = reinterpret_cast<const uint8_t*>(&WorkDataImage);
        return std::vector<uint8_t>(b, b + sizeof WorkDataImage);
    }
    // The PCI SDK's journal lines that write to the device.
    static int deviceWrites() {
        // A line counts when its function name, the text before the first parenthesis, contains
        // Set, Erc or InitFrom; reads are not counted.
        int n = 0;
        char line[256];
        for (int i = 0; i < pmxsimJournalCount(); ++i) {
            pmxsimJournalLine(i, line, sizeof line);
            const std::string name(line, strcspn(line, "("));
            n += name.find("Set") != std::string::npos || name.find("Erc") != std::string::npos ||
                 name.find("InitFrom") != std::string::npos;
        }
        return n;
    }
    void workEveryPage(const std::string& where) {
        const std::vector<uint8_t> before = imageBytes();
        const int writes = deviceWrites();
        // Prompts with no answers: any question or notice would land in texts and fail the last
        // check.
        Prompts none({});
        for (const auto& [item, slot] : kPages) {
            const std::string at = where + " page " + std::to_string(item);
            SetupPage* page = form->page(slot);
            ASSERT_NE(page, nullptr) << at;
            // Each page is loaded, must be blank, is worked, refreshed and saved; afterwards the
            // image and the device write count must equal their snapshots.
            page->LoadConfig();
            expectBlank(page, at);
            workEveryControl(page);
            page->RefreshColours();
            page->SaveControls();
        }
        EXPECT_TRUE(before == imageBytes()) << where;
        EXPECT_EQ(deviceWrites(), writes) << where;
        EXPECT_TRUE(none.texts.empty()) << where;
    }
};

TEST_F(NothingToShowTest, NoAxisSelectedOrAnotherPlatformBound) {
    openSpeed({{0xB240, 8}});
    pmxsimJournalEnable(1);
    // The selected row deselected: the page no longer shows axis 0.
    ASSERT_FALSE(speed()->number(TMotSetSpeedForm::Velocity)->text().isEmpty());
    // Clearing the selection alone must blank the page; reselecting axis 0 shows values again.
    form->lstvSettings_AxisSelection->clearSelection();
    expectBlank(speed(), "row deselected");
    select(0);
    ASSERT_FALSE(speed()->number(TMotSetSpeedForm::Velocity)->text().isEmpty());
    // Rates shown again, the times behind them still blank: choosing the
    // rate unit converts no blank time.
    const double accel = rec(0).Accel();
    unit(0, 0);
    EXPECT_EQ(rec(0).Accel(), accel);
    // Work data without a defined board: the axis list empties.
    PciConfigImage(imageOf(0)).setDefinedDeviceCount(0);
    // With zero defined boards LoadWorkData empties the axis list; every page except General is
    // then shown, must be blank, and working them must store and write nothing.
    form->LoadWorkData();
    ASSERT_EQ(form->lstvSettings_AxisSelection->topLevelItemCount(), 0);
    for (const auto& [item, slot] : kPages) {
        if (item == 0) continue;  // the general page shows the platform's own settings
        choose(form->cbtnSettings_MotSetMenu, 2, item);
        ASSERT_TRUE(form->page(slot)->isVisible()) << item;
        expectBlank(form->page(slot), "shown with no axis, page " + std::to_string(item));
    }
    const std::vector<uint8_t> before = imageBytes();
    const int writes = deviceWrites();
    for (const auto& [item, slot] : kPages) {
        if (item == 0) continue;
        workEveryControl(form->page(slot));
    }
    EXPECT_TRUE(before == imageBytes());
    EXPECT_EQ(deviceWrites(), writes);

    // The pages made for PCI while RTEX and then MECHATROLINK-III is bound.
    form->MotDevMapForm->RenewDefinedList();
    form->FillAxisList();
    choose(form->cbtnSettings_MotSetMenu, 2, 1);
    ASSERT_EQ(form->SelectedAxis(), 0);
    for (int other : {2, 3}) {
        // Only DevicePlatform changes; the pages were built for platform 0 and must do nothing
        // with 2 or 3 bound.
        DevicePlatform.store(other);
        workEveryPage(other == 2 ? "RTEX bound" : "MECHATROLINK-III bound");
    }
    // Back to 0 so TearDown, which unloads a device when the platform is 2, does not unload one
    // that was never loaded here.
    DevicePlatform.store(0);
}

} // namespace

// Apply All: the question, the page stops, the point-to-point labels, the
// apply per platform and the refresh.
namespace {

// Shared ordered log of device-list and page calls, cleared in ApplyAllTest's SetUp.
std::vector<std::string> applyCalls;

// Device list that logs each call by name and has no widget.
class RecordingDeviceList final : public DeviceListWindow {
public:
    QWidget* widget() override { return nullptr; }
    void ShowDeviceList() override { applyCalls.push_back("ShowDeviceList"); }
    void ListPciDevices() override { applyCalls.push_back("ListPciDevices"); }
    void ListRtexDevices() override { applyCalls.push_back("ListRtexDevices"); }
};

// A work page that records its stops; the point-to-point one carries the
// named ratio spin edits and speed labels.
class RecordingPage final : public QWidget, public WorkPage {
public:
    // Only the point-to-point page gets the three ratio spin edits, set to 50, and the three "(%)"
    // labels that Apply All rewrites.
    RecordingPage(int index, StopKind kind) : index_(index), kind_(kind) {
        if (index != PageP2P) return;
        for (const char* n : {"csedtP2P_VelR", "csedtP2P_AccR", "csedtP2P_DecR"}) {
            auto* e = new TQUENSpinEdit(this);
            e->setObjectName(QString::fromLatin1(n));
            e->SetValue(50);
        }
        for (const char* n : {"lblP2P_VelReal", "lblP2P_AccReal", "lblP2P_DecReal"})
            (new QLabel(QStringLiteral("(%)"), this))->setObjectName(QString::fromLatin1(n));
    }
    QWidget* widget() override { return this; }
    int pageIndex() const override { return index_; }
    void SetLanguage(int) override {}
    void InitPlatformAxes(int, bool) override {}
    void LoadWorkData() override {}
    void SaveWorkData() override {}
    StopKind frameStopKind() const override { return kind_; }
    // Logs page index and stop kind as integers, as in "5.Stop(1)".
    void Stop(StopKind kind) override {
        applyCalls.push_back(std::to_string(index_) + ".Stop(" + std::to_string(int(kind)) + ")");
    }
    void WaitUntilIdle() override {}
    void OnClose() override {}
    void UpdateDeviceList() override { applyCalls.push_back(std::to_string(index_) + ".UpdateDeviceList"); }
    // Assumes the named label exists, which holds only on the point-to-point page.
    std::string label(const char* name) const { return findChild<QLabel*>(QLatin1String(name))->text().toStdString(); }

private:
    int index_;
    StopKind kind_;
};

std::vector<std::string> hostMessages;
// Host message hook: keeps each text, an empty string for null, and returns 1.
int captureMessage(void*, const char* text, const char*, unsigned) {
    hostMessages.emplace_back(text ? text : "");
    return 1;
}

// Tail of the running-axes question; the axis list goes in front of it, as in "Axis 0, 3".
const char* const kRunning =
    " Running. Would you Stop the running axes and initializing from motion config file's information?.";

class ApplyAllTest : public SpeedPageTest {
protected:
    // A main form is built and MonitoringForm points at the fixture's own device list; TearDown
    // clears both hooks before the list member is destroyed.
    void SetUp() override {
        SpeedPageTest::SetUp();
        applyCalls.clear();
        hostMessages.clear();
        main = std::make_unique<TMainForm>();
        MonitoringForm = &list;
        axHostSetMessageHook(&captureMessage, nullptr);
    }
    void TearDown() override {
        axHostSetMessageHook(nullptr, nullptr);
        MonitoringForm = nullptr;
        // Motion states and the move flags of platforms 0 and 2 are statics shared across tests,
        // so every one is reset here.
        for (int a = 0; a < MaxAxes; ++a) AxisStatusSnapshot.MotionState[a].store(0);
        for (int p : {0, 2})
            for (int a = 0; a < AxisMoveFlagRows; ++a)
                for (int c = 0; c < MoveFlagColumns; ++c) SetMoveFlag(p, a, c, 0);
        form.reset();
        main.reset();
        SpeedPageTest::TearDown();
    }
    // The page goes into main's work-page array at index minus FirstWorkPage; main owns it, and
    // the raw pointer is valid while main lives.
    RecordingPage* addPage(int index, StopKind kind) {
        auto page = std::make_unique<RecordingPage>(index, kind);
        RecordingPage* raw = page.get();
        main->WorkPages[size_t(index - FirstWorkPage)] = std::move(page);
        return raw;
    }
    // Runs Apply All with the given button answers and returns the text of every prompt shown.
    std::vector<std::string> apply(std::vector<std::string> answers) {
        Prompts p(std::move(answers));
        form->btnSettings_ApplyAllClick(nullptr);
        return p.texts;
    }
    // Colour of the speed page's velocity label, 255 while it differs from the device.
    int speedColour() { return SetupPage::Colour(speed()->findChild<QLabel*>(QStringLiteral("lblMotSpd_VelocityLabel"))); }

    std::unique_ptr<TMainForm> main;
    RecordingDeviceList list;
};

TEST_F(ApplyAllTest, CancelAtTheQuestionStopsAndWritesNothing) {
    openSpeed({{0xB240, 8}});
    addPage(PageP2P, StopKind::Emergency);
    // Axes 0 and 3 have non-zero motion states, so the question names both.
    AxisStatusSnapshot.MotionState[0].store(1);
    AxisStatusSnapshot.MotionState[3].store(4);
    SetMoveFlag(0, 0, MovePointToPoint, 1);
    pmxsimJournalEnable(1);
    // Cancel ends Apply All before any page stop, device-list call or image hand-over.
    EXPECT_EQ(apply({"Cancel"}), std::vector<std::string>{std::string("Axis 0, 3") + kRunning});
    EXPECT_TRUE(applyCalls.empty());
    EXPECT_EQ(pmxsimJournalCountOf("pmxAdvInitFromTpxBuffer("), 0);
}

TEST_F(ApplyAllTest, PciStopsFlaggedPagesSetsLabelsAndHandsOverTheImage) {
    openSpeed({{0xB210, 4}, {0xB240, 8}});
    RecordingPage* p2p = addPage(PageP2P, StopKind::Emergency);
    addPage(PageHelical, StopKind::AsOnClose);
    // Flags on axes 2 and 4 stop the point-to-point and helical pages with their own stop kinds
    // even though no axis moves, before the device list is shown and refreshed.
    SetMoveFlag(0, 2, MovePointToPoint, 1);
    SetMoveFlag(0, 4, MoveHelical, 1);
    const PciConfigImage image(imageOf(0));
    // A velocity that differs from the device shows 255 until Apply All hands the image over.
    image.record(0).setVelocity(12345);
    speed()->LoadConfig();
    EXPECT_EQ(speedColour(), 255);
    pmxsimJournalEnable(1);
    // No axis moves: no question, only the success text.
    EXPECT_EQ(apply({"OK"}), std::vector<std::string>{"All TPX properties are applied successfully!"});
    EXPECT_EQ(applyCalls, (std::vector<std::string>{"5.Stop(1)", "13.Stop(2)", "ShowDeviceList", "13.UpdateDeviceList",
                                                    "ListPciDevices"}));
    EXPECT_EQ(pmxsimJournalCountOf("pmxAdvInitFromTpxBuffer("), 1);
    EXPECT_EQ(speedColour(), 0);  // the device took the image
    // The labels give 50% of the record's values: 12345 becomes 6172.5 PPS and 100000 becomes
    // 50000 PPS².
    EXPECT_EQ(p2p->label("lblP2P_VelReal"), "(%) (6172.5 PPS)");
    EXPECT_EQ(p2p->label("lblP2P_AccReal"), "(%) (50000 PPS²)");
    EXPECT_EQ(p2p->label("lblP2P_DecReal"), "(%) (50000 PPS²)");
    // Velocity 10000 set on the speed page gives 5000 PPS after the next Apply All.
    speed()->findChild<TQUENSpinEdit*>(QStringLiteral("csedtMotSpd_Velocity"))->SetValue(10000);
    apply({"OK"});
    EXPECT_EQ(p2p->label("lblP2P_VelReal"), "(%) (5000 PPS)");
}

TEST_F(ApplyAllTest, PciMismatchOrRefusalWritesNothingMore) {
    openSpeed({{0xB240, 8}});
    pmxsimJournalEnable(1);
    const PciConfigImage image(imageOf(0));
    // Slot -1 stops Apply All with the mismatch notice and no hand-over, though ListPciDevices
    // still runs.
    image.device(0).setDeviceSlot(-1);  // a defined board shown "Invalid"
    EXPECT_EQ(apply({"OK"}), std::vector<std::string>{"Initialize motion config from 'tpx2 file' is Not going because "
                                                      "equipped device is different from defined device."});
    EXPECT_EQ(pmxsimJournalCountOf("pmxAdvInitFromTpxBuffer("), 0);
    EXPECT_EQ(applyCalls, std::vector<std::string>{"ListPciDevices"});  // the refresh still runs

    // The SDK refuses the image: its own text, nothing else.
    image.device(0).setDeviceSlot(0);
    applyCalls.clear();
    // A refused hand-over shows only the SDK's error display and one host message: no success text
    // and no refresh.
    pmxsimFailNext("pmxAdvInitFromTpxBuffer", -5);
    EXPECT_TRUE(apply({"OK"}).empty());
    EXPECT_EQ(pmxsimJournalCountOf("pmxErrShowLast("), 1);
    EXPECT_EQ(hostMessages.size(), 1u);
    EXPECT_TRUE(applyCalls.empty());
}

TEST_F(ApplyAllTest, RtexWritesEachAxisCheckedAndStopsAtTheFirstFailure) {
    ASSERT_NO_FATAL_FAILURE(bindRtex());
    ASSERT_GE(AxisCount.load(), 3);
    QApplication::processEvents();
    const RtexConfigImage image(imageOf(2));
    image.record(1).setInpEnable(1);
    image.record(1).setOrgLogic(1);
    axSimBoardSetJournal(0, 1);
    axSimBoardJournalClear(0);
    EXPECT_EQ(apply({"OK"}), std::vector<std::string>{"All DWZ properties are applied successfully!"});
    // Per axis: properties 0 to 3 to the board, the limits, in that order.
    std::vector<std::pair<uint32_t, int64_t>> seen;
    AxSimBoardRequest r{};
    for (int i = 0; i < axSimBoardJournalCount(0); ++i)
        if (axSimBoardJournalEntry(0, i, &r) && (r.code == 0x300 || r.code == 0x304) && r.words[0] == 1)
            seen.emplace_back(r.code, r.code == 0x300 ? r.words[1] : -1);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, int64_t>>{{0x300, 0}, {0x300, 1}, {0x300, 2}, {0x300, 3}, {0x304, -1}}));
    int inp = -1;
    CCxLib::xCfgGetMioProperty(1, 4, &inp);
    EXPECT_EQ(inp, 1);
    EXPECT_EQ(applyCalls, (std::vector<std::string>{"ShowDeviceList", "ListRtexDevices"}));

    // The board refuses property 2 of axis 1.
    axSimBoardJournalClear(0);
    const int64_t words[2] = {1, 2};
    // The board fails entry {1, 2} with 6, reported as -6 on axis 1; the loop ends there, so axis
    // 2 gets no entry.
    axSimBoardFailNextOf(0, 0x300, words, 2, 6);
    EXPECT_EQ(apply({"OK"}), std::vector<std::string>{"Applying DWZ properties failed on axis 1 (-6)."});
    int axis2 = 0;
    for (int i = 0; i < axSimBoardJournalCount(0); ++i)
        if (axSimBoardJournalEntry(0, i, &r) && (r.code == 0x300 || r.code == 0x304) && r.words[0] == 2) ++axis2;
    EXPECT_EQ(axis2, 0);
}

TEST_F(ApplyAllTest, NetworkedRunsTheElevenApplyButtonsQuietly) {
    bindNode({2, 3});
    // With To All on, Apply All on platform 1 shows no prompt and runs no refresh.
    form->chkSettings_ApplyToAll->setChecked(true);
    auto journal = [](int from) {
        std::vector<std::string> out;
        for (int i = from; i < nwdoubleJournalCount(); ++i) out.emplace_back(nwdoubleJournalLine(i));
        return out;
    };
    int start = nwdoubleJournalCount();
    EXPECT_TRUE(apply({}).empty());
    const std::vector<std::string> byApplyAll = journal(start);
    EXPECT_TRUE(applyCalls.empty());  // no refresh follows on this platform

    // The same writes as the pages' own Apply buttons in that order.
    auto* b = static_cast<TMotSetBasicForm*>(form->page(SetupSlot::Basic));
    auto* h = static_cast<TMotSetHomeForm*>(form->page(SetupSlot::Home));
    auto* a = static_cast<TMotSetAdvForm*>(form->page(SetupSlot::Advanced));
    ASSERT_TRUE(b && h && a);
    start = nwdoubleJournalCount();
    b->btnMotBasic_AlmApplyClick();
    b->btnMotBasic_ElApplyClick();
    b->btnMotBasic_InpLogicApplyClick();
    h->btnMotHome_EzLogicApplyClick();
    h->btnMotHome_OrgLogicApplyClick();
    a->btnMotAdv_ClrSignalTypeApplyClick();
    a->btnMotAdv_StaSignalTypeApplyClick();
    a->bbtnMotAdv_DrLogicApplyClick();
    a->bbtnMotAdv_LtcLogicApplyClick();
    a->bbtnMotAdv_SdLogicApplyClick();
    a->bbtnMotAdv_SvonLogicApplyClick();
    // Its SDK journal must equal that of the eleven page Apply buttons clicked one by one in the
    // order listed.
    EXPECT_EQ(byApplyAll, journal(start));
    EXPECT_GE(byApplyAll.size(), 11u);
}

TEST_F(ApplyAllTest, MechatrolinkAsksNothingAndAppliesNothing) {
    DevicePlatform.store(3);
    AxisCount.store(4);
    form = std::make_unique<TSettingsForm>();
    addPage(PageP2P, StopKind::Emergency);
    addPage(PageHelical, StopKind::AsOnClose);
    // Axis 1 is flagged and moving on platform 3, yet Apply All prompts nothing, stops no page and
    // makes no PCI SDK call.
    SetMoveFlag(3, 1, MovePointToPoint, 1);
    AxisStatusSnapshot.MotionState[1].store(1);
    pmxsimJournalEnable(1);
    EXPECT_TRUE(apply({"OK"}).empty());
    EXPECT_TRUE(applyCalls.empty());  // no stop, no device list
    EXPECT_EQ(pmxsimJournalCount(), 0);
    // Cleared by hand because TearDown resets the move flags of platforms 0 and 2 only.
    SetMoveFlag(3, 1, MovePointToPoint, 0);
}

} // namespace
