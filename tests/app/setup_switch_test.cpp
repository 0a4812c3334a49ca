// The configuration editor across platform switches, in the program as it
// runs: the four platforms on their simulated hardware (the networked one on
// its daemon stand-in), switched through the platform chooser with a setup
// page open and a value typed into it, then the editor and every page of the
// new platform opened. Nothing of the platform left may show on the one
// bound: no value, no axis list, no board.
#include "AppForms.h"
#include "MainForm.h"
#include "MotDevMapForm.h"
#include "MotSetAdvForm.h"
#include "MotSetBasicForm.h"
#include "MotSetHomeForm.h"
#include "MotSetSpeedForm.h"
#include "MotionConfig.h"
#include "MotionConfigDefaults.h"
#include "NwDaemonFixture.h"
#include "PinnedPciSdk.h"
#include "ProgramFixture.h"
#include "PlatformBaseForm.h"
#include "PlatformLibraryCalls.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "ProgramParts.h"
#include "Prompts.h"
#include "QUENSpinEdit.h"
#include "SelLib.h"
#include "SelectorPlatformCalls.h"
#include "SettingsForm.h"
#include "SetupPage.h"
#include "SkinImage.h"
#include "TempDirs.h"
#include "TitleMotForm.h"
#include "WorkDataFields.h"
#include "WorkDataImage.h"
#include "WorkMenuForm.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <set>
#include <vector>

namespace {

using motioncfg::PciConfigImage;

const char* const PlatformNames[4] = {"PCI", "NWIO", "RTEX", "MECHATROLINK-III"};

// What a value typed on the platform left shows as.
const char* const Marker = "4321";

// A menu item of the editor: category and item of the platform's menu.
struct MenuItem {
    int category;
    int item;
};

std::vector<MenuItem> menuOf(int platform) {
    switch (platform) {
    case PlatformPci: return {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}};
    case PlatformRtex: return {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}};
    case PlatformNwio: return {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
    default: return {};
    }
}

ByteView imageOf(int platform) {
    return WorkDataBlock(platform).sub(workdata::configImageOffset(platform), workdata::configImageSize(platform));
}

// Every text the editor shows: labels, fields, lists, grids and trees.
std::vector<QString> shownTexts(QWidget* root) {
    std::vector<QString> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            out.push_back(l->text());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            out.push_back(e->text());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            out.push_back(c->currentText());
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            for (QTreeWidgetItemIterator it(t); *it; ++it)
                for (int c = 0; c < t->columnCount(); ++c)
                    out.push_back((*it)->text(c));
        if (auto* g = qobject_cast<QTableWidget*>(w))
            for (int r = 0; r < g->rowCount(); ++r)
                for (int c = 0; c < g->columnCount(); ++c)
                    if (QTableWidgetItem* it = g->item(r, c))
                        out.push_back(it->text());
    }
    return out;
}

class EditorSwitchTest : public axtest::PlatformSwitchTest {
protected:
    void switchTo(int platform, bool save = false) {
        ASSERT_NO_FATAL_FAILURE(switchPlatform(platform, true, save));
        ASSERT_EQ(LibraryLoaded.load(), 1) << PlatformNames[platform];
        ASSERT_GT(AxisCount.load(), 0) << PlatformNames[platform];
    }
    // Side button C.
    void clickC() {
        QTest::mouseClick(main().imgToolBar[PageSettings], Qt::LeftButton);
        QApplication::processEvents();
    }
    QTreeWidget* menu() {
        TSettingsForm* s = editor();
        return DevicePlatform.load() == PlatformNwio ? s->cbtnSettings_MotSetMenu_NWIO : s->cbtnSettings_MotSetMenu;
    }
    void choose(MenuItem m) {
        QTreeWidgetItem* it = menu()->topLevelItem(m.category)->child(m.item);
        menu()->setCurrentItem(it);
        it->setSelected(true);
        QApplication::processEvents();
    }
    // The page the item shows.
    QWidget* pageOf(MenuItem m) {
        TSettingsForm* s = editor();
        const int item = DevicePlatform.load() == PlatformNwio ? m.item : (m.category == 2 ? m.item : -1);
        if (m.category == 0 && DevicePlatform.load() != PlatformNwio)
            return s->MotDevMapForm;
        if (m.category == 1)
            return s->TitleMotForm;
        static const SetupSlot kSlots[6] = {SetupSlot::General, SetupSlot::Basic, SetupSlot::Advanced,
                                            SetupSlot::Home,    SetupSlot::Speed, SetupSlot::Event};
        return item >= 0 && item < 6 ? s->page(kSlots[item]) : nullptr;
    }

    // Types the marker into the page's first number or text field (an event
    // mask box and the device map's order take no text: a box is ticked,
    // the map's first board moved down).
    void typeMarker(QWidget* page) {
        if (auto* titles = qobject_cast<TTitleMotForm*>(page)) {
            if (titles->sgTitleMot_TitleList->rowCount() > 1)
                titles->sgTitleMot_TitleList->setItem(1, 1, new QTableWidgetItem(QStringLiteral("Mk%1").arg(Marker)));
            return;
        }
        if (auto* map = qobject_cast<TMotDevMapForm*>(page)) {
            map->btnDevMap_DefinedDevDownClick();
            return;
        }
        if (auto* adv = qobject_cast<TMotSetAdvForm*>(page)) {
            adv->tsMotAdv_SetupMenu->setCurrentIndex(4);
            QApplication::processEvents();
        }
        for (auto* e : page->findChildren<QLineEdit*>()) {
            if (!e->isVisibleTo(page) || !e->isEnabled() || e->isReadOnly())
                continue;
            e->setText(qobject_cast<TQUENSpinEdit*>(e) ? QStringLiteral("%1.25").arg(Marker)
                                                       : QStringLiteral("/tmp/Mk%1.log").arg(Marker));
            return;
        }
        for (auto* b : page->findChildren<QAbstractButton*>())
            if (b->isCheckable() && b->isVisibleTo(page) && b->isEnabled()) {
                b->click();
                return;
            }
    }

    // Opens the editor and each page of the bound platform: the axis list is
    // the platform's, no text shows the marker, a page without a selected
    // axis shows no value, and the device map lists the platform's boards.
    void checkEditor(const std::string& where) {
        const int p = DevicePlatform.load();
        clickC();
        ASSERT_EQ(main().activeIndex(), PageSettings) << where;
        TSettingsForm* s = editor();
        ASSERT_TRUE(s) << where;
        if (p == PlatformMechatrolink) {
            checkMechatrolink(where);
            return;
        }
        EXPECT_TRUE(menu()->isVisible()) << where;
        for (MenuItem m : menuOf(p)) {
            const std::string at = where + " item " + std::to_string(m.category) + "." + std::to_string(m.item);
            choose(m);
            QWidget* page = pageOf(m);
            ASSERT_TRUE(page) << at;
            EXPECT_TRUE(page->isVisible()) << at;
            for (const QString& t : shownTexts(s))
                EXPECT_FALSE(t.contains(QLatin1String(Marker))) << at << ": " << t.toStdString();
            if (s->pnlSettings_AxisSelection->isVisible())
                checkAxisList(at);
            if (s->SelectedAxis() < 0 && qobject_cast<SetupPage*>(page) && m.item > 0)
                checkShowsNothing(page, at);
            if (page == s->MotDevMapForm)
                checkBoards(at);
        }
    }
    void checkAxisList(const std::string& at) {
        TSettingsForm* s = editor();
        const int p = DevicePlatform.load();
        QTreeWidget* list = s->lstvSettings_AxisSelection;
        const int n = s->ConfigAxisCount();
        ASSERT_EQ(list->topLevelItemCount(), n) << at;
        for (int i = 0; i < n; ++i) {
            std::string name;
            if (p == PlatformPci)
                name = motioncfg::PciConfigImage(imageOf(p)).record(i).AxisName();
            if (p == PlatformRtex)
                name = motioncfg::RtexConfigImage(imageOf(p)).record(i).AxisName();
            const QString expected = name.empty() ? QStringLiteral("Axis %1").arg(i) : QString::fromStdString(name);
            EXPECT_EQ(list->topLevelItem(i)->text(1), expected) << at << " row " << i;
        }
        if (n == 0) {
            EXPECT_EQ(s->SelectedAxis(), -1) << at;
        }
    }
    void checkShowsNothing(QWidget* page, const std::string& at) {
        for (auto* e : page->findChildren<TQUENSpinEdit*>()) {
            if (e->isVisibleTo(page)) {
                EXPECT_TRUE(e->text().isEmpty()) << at << ": " << e->objectName().toStdString() << " "
                                                 << e->text().toStdString();
            }
        }
        for (auto* c : page->findChildren<QComboBox*>()) {
            if (c->isVisibleTo(page) && c->objectName().size() && !c->objectName().contains(QLatin1String("Unit"))) {
                EXPECT_EQ(c->currentIndex(), -1) << at << ": " << c->objectName().toStdString();
            }
        }
        for (auto* l : page->findChildren<QWidget*>())
            EXPECT_EQ(SetupPage::Colour(l), SetupPage::ColourEqual) << at << ": " << l->objectName().toStdString();
    }
    // The installed list holds the bound platform's boards only, and Renew
    // makes them the defined list.
    void checkBoards(const std::string& at) {
        const int p = DevicePlatform.load();
        TMotDevMapForm* map = editor()->MotDevMapForm;
        QTreeWidget* installed = map->lstvDevMap_InstalledDevMap;
        // What the bound platform's library reports: the PCI SDK's boards,
        // or the RTEX board with its servos.
        PmxDeviceList boards{};
        if (p == PlatformPci) {
            ASSERT_EQ(CPmxLib::mmAdvEnumMotDevices(&boards), 0) << at;
        } else {
            int servos = 0;
            CCxLib::xGnLoadDevice(0, &servos);
            boards.Count = 1;
            boards.Devices[0] = {0xB610, 0, 0, uint16_t(servos), 0, {}, 0};
        }
        ASSERT_GT(boards.Count, 0) << at;
        ASSERT_EQ(installed->topLevelItemCount(), boards.Count) << at;
        for (int i = 0; i < boards.Count; ++i) {
            const PmxDeviceRecord& r = boards.Devices[i];
            EXPECT_EQ(installed->topLevelItem(i)->text(1), TMotDevMapForm::ModelName(r.DeviceId, i)) << at;
            EXPECT_EQ(installed->topLevelItem(i)->text(4),
                      QStringLiteral("%1 : #%2 ~ #%3").arg(r.BoardAxisCount).arg(r.FirstAxis).arg(r.FirstAxis + r.BoardAxisCount - 1))
                << at << " board " << i;
        }
        {
            Prompts answer({"OK"});
            map->btnDevMap_DefinedDevRenewClick();
            EXPECT_EQ(answer.texts.size(), 1u) << at;
        }
        const PciConfigImage image(imageOf(p).sub(0, motioncfg::PciImageSize));
        ASSERT_EQ(image.definedCount(), boards.Count) << at;
        for (int i = 0; i < boards.Count; ++i) {
            EXPECT_EQ(image.device(i).DeviceId(), boards.Devices[i].DeviceId) << at << " entry " << i;
            EXPECT_EQ(image.device(i).BoardAxisCount(), boards.Devices[i].BoardAxisCount) << at << " entry " << i;
        }
    }
    // No menu, no page; the top row asks nothing and changes nothing.
    void checkMechatrolink(const std::string& at) {
        TSettingsForm* s = editor();
        EXPECT_FALSE(s->cbtnSettings_MotSetMenu->isVisible()) << at;
        EXPECT_FALSE(s->cbtnSettings_MotSetMenu_NWIO->isVisible()) << at;
        EXPECT_FALSE(s->pnlSettings_AxisSelection->isVisible()) << at;
        EXPECT_EQ(s->lstvSettings_AxisSelection->topLevelItemCount(), 0) << at;
        EXPECT_EQ(s->MotDevMapForm, nullptr) << at;
        EXPECT_EQ(s->TitleMotForm, nullptr) << at;
        for (SetupPage* page : s->SetupPages)
            EXPECT_EQ(page, nullptr) << at;
        for (const QString& t : shownTexts(s))
            EXPECT_FALSE(t.contains(QLatin1String(Marker))) << at << ": " << t.toStdString();
        const std::vector<uint8_t> before(imageOf(PlatformMechatrolink).data(),
                                          imageOf(PlatformMechatrolink).data() + imageOf(PlatformMechatrolink).size());
        Prompts none({});
        for (QPushButton* b : {s->btnSettings_FileDefault, s->btnSettings_FileImport, s->btnSettings_FileExport,
                               s->btnSettings_ApplyAll})
            b->click();
        EXPECT_TRUE(none.texts.empty()) << at << ": " << (none.texts.empty() ? "" : none.texts.front());
        EXPECT_EQ(0, std::memcmp(before.data(), imageOf(PlatformMechatrolink).data(), before.size())) << at;
    }
};

// Side button C and "Speed Setup" on PCI; MECHATROLINK-III chosen, the save
// question answered Cancel; side button C again.
TEST_F(EditorSwitchTest, SpeedPageOfPciThenMechatrolinkAndSideButtonC) {
    clickC();
    choose({2, 4});
    ASSERT_TRUE(editor()->page(SetupSlot::Speed)->isVisible());
    ASSERT_EQ(editor()->SelectedAxis(), 0);
    switchTo(PlatformMechatrolink);
    if (HasFatalFailure())
        return;
    checkEditor("PCI speed page -> MECHATROLINK-III");
}

// The Motion Config tab left open on MECHATROLINK-III (and saved so) is
// opened again by the bind that returns there, while the speed page of PCI
// was the one shown.
TEST_F(EditorSwitchTest, TabLeftOpenOnMechatrolinkReopenedByTheBind) {
    switchTo(PlatformMechatrolink);
    if (HasFatalFailure())
        return;
    clickC();
    switchTo(PlatformPci, /*save=*/true);
    if (HasFatalFailure())
        return;
    clickC();
    choose({2, 4});
    ASSERT_TRUE(editor()->page(SetupSlot::Speed)->isVisible());
    switchTo(PlatformMechatrolink);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(main().sheetVisible(PageSettings));
    checkEditor("PCI speed page -> MECHATROLINK-III, tab reopened by the bind");
}

// Every ordered pair of platforms, and every page of each platform left
// open at some switch with a value typed into it. The walk takes each
// ordered pair once (its first twelve switches), then goes back and forth
// until each platform has left as often as it has pages; each departure
// leaves the next page of its platform open.
TEST_F(EditorSwitchTest, EveryOrderedPairWithEachPageOpenAtTheSwitch) {
    constexpr int P = PlatformPci, R = PlatformRtex, M = PlatformMechatrolink, N = PlatformNwio;
    const int walk[] = {P, R, M, N, P, M, R, N, R, P, N, M, P,  // each ordered pair
                        R, P, R, P, R, P, R, P, N, P, N, P};
    int nextPage[4] = {};
    std::set<std::pair<int, int>> pairs;
    std::set<std::pair<int, int>> pagesLeft;
    const auto start = std::chrono::steady_clock::now();
    for (size_t k = 0; k + 1 < std::size(walk); ++k) {
        const int from = walk[k], to = walk[k + 1];
        ASSERT_EQ(DevicePlatform.load(), from);
        std::string where = std::string(PlatformNames[from]) + " -> " + PlatformNames[to];
        clickC();
        const std::vector<MenuItem> items = menuOf(from);
        if (!items.empty()) {
            const int i = nextPage[from]++ % int(items.size());
            choose(items[size_t(i)]);
            QWidget* page = pageOf(items[size_t(i)]);
            ASSERT_TRUE(page && page->isVisible()) << where;
            typeMarker(page);
            pagesLeft.insert({from, i});
            where += " with item " + std::to_string(items[size_t(i)].category) + "." +
                     std::to_string(items[size_t(i)].item) + " open";
        }
        switchTo(to);
        if (HasFatalFailure())
            return;
        checkEditor(where);
        if (HasFatalFailure())
            return;
        pairs.insert({from, to});
    }
    EXPECT_EQ(pairs.size(), 12u);
    EXPECT_EQ(pagesLeft.size(), menuOf(P).size() + menuOf(R).size() + menuOf(N).size());
    std::cout << "switches: " << std::size(walk) - 1 << " in "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " ms\n";
}

// ---- The editor shows what the image and the device hold ----

// What a control shows as a number: a list's position, a box's state, a
// field's value; NaN when it shows nothing.
double shownValue(QWidget* w) {
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex() < 0 ? std::nan("") : c->currentIndex();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return b->isChecked() ? 1 : 0;
    if (auto* e = qobject_cast<TQUENSpinEdit*>(w))
        return e->text().isEmpty() ? std::nan("") : e->GetValue();
    return std::nan("");
}

class EditorShowsWhatIsTest : public EditorSwitchTest {
protected:
    void clickButton(QAbstractButton* b) {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
    TMotSetHomeForm* home() { return static_cast<TMotSetHomeForm*>(editor()->page(SetupSlot::Home)); }
};

// NWIO after the node search: Default and OK give every channel the design
// defaults, which the home and speed pages show (Default clears the node
// count and ids of the image's node table, not the search's numbering), and
// Apply All writes the home page's logic to the device.
TEST_F(EditorShowsWhatIsTest, NwioDefaultShowsTheDefaultsAndApplyAllWritesThem) {
    switchTo(PlatformNwio);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(CKrxLibBase::cmCfgMioProperty_Set(0, 13, 1), 0);  // ORG logic
    ASSERT_EQ(CKrxLibBase::cmCfgMioProperty_Set(0, 8, 1), 0);   // EZ logic
    clickC();
    choose({0, 3});
    ASSERT_TRUE(home() && home()->isVisible());
    ASSERT_EQ(editor()->SelectedAxis(), 0);
    {
        Prompts p({"OK"});
        clickButton(editor()->btnSettings_FileDefault);
        ASSERT_EQ(p.texts, std::vector<std::string>{"It will initialize Motion config Data. Are you sure?"});
    }
    ASSERT_EQ(motioncfg::NwioConfigImage(imageOf(PlatformNwio)).NodeCount(), 0);
    // Mode, clear mode, direction, ORG, EZ, EZ count, escape, offset, ERC,
    // speed mode, velocity, acceleration, deceleration, reverse velocity.
    const double homeDefaults[TMotSetHomeForm::RowCount] = {0, 0, 0, 0, 0, 0, 10, 0, 0, 2, 5000, 100000, 100000, 1000};
    for (int r = 0; r < TMotSetHomeForm::RowCount; ++r)
        EXPECT_EQ(shownValue(home()->Controls[size_t(r)]), homeDefaults[r]) << "home row " << r;
    choose({0, 4});
    auto* speed = static_cast<TMotSetSpeedForm*>(editor()->page(SetupSlot::Speed));
    ASSERT_TRUE(speed && speed->isVisible());
    // Maximum, initial speed, speed mode, velocity, acceleration, deceleration.
    const double speedDefaults[TMotSetSpeedForm::RowCount] = {655350, 0, 2, 10000, 100000, 100000};
    for (int r = 0; r < TMotSetSpeedForm::RowCount; ++r)
        EXPECT_EQ(shownValue(speed->Controls[size_t(r)]), speedDefaults[r]) << "speed row " << r;
    {
        Prompts none({});
        clickButton(editor()->btnSettings_ApplyAll);
        EXPECT_TRUE(none.texts.empty());
    }
    int org = -1, ez = -1;
    CKrxLibBase::cmCfgMioProperty_Get(0, 13, &org);
    CKrxLibBase::cmCfgMioProperty_Get(0, 8, &ez);
    EXPECT_EQ(org, 0);
    EXPECT_EQ(ez, 0);
}

// RTEX: the basic page shows what the device held (EL logic 0) while the
// defaults hold 1; after Apply All it shows what the device took, and its
// own Apply keeps it.
TEST_F(EditorShowsWhatIsTest, RtexApplyAllReloadsThePageOnShow) {
    switchTo(PlatformRtex);
    if (HasFatalFailure())
        return;
    clickC();
    {
        Prompts p({"OK"});
        clickButton(editor()->btnSettings_FileDefault);
        ASSERT_EQ(p.texts.size(), 1u);
    }
    ASSERT_EQ(motioncfg::RtexConfigImage(imageOf(PlatformRtex)).record(0).ElLogic(), 1);
    ASSERT_EQ(CCxLib::xCfgSetMioProperty(0, 0, 0), 0);
    ASSERT_EQ(CCxLib::xCfgSetMioProperty(0, 1, 0), 0);
    choose({2, 1});
    auto* basic = static_cast<TMotSetBasicForm*>(editor()->page(SetupSlot::Basic));
    ASSERT_TRUE(basic && basic->isVisible());
    ASSERT_EQ(editor()->SelectedAxis(), 0);
    ASSERT_EQ(basic->cmbMotBasic_ElLogic->currentIndex(), 0);  // the device's
    {
        Prompts p({"OK"});
        clickButton(editor()->btnSettings_ApplyAll);
        EXPECT_EQ(p.texts, std::vector<std::string>{"All DWZ properties are applied successfully!"});
    }
    int el0 = -1, el1 = -1;
    CCxLib::xCfgGetMioProperty(0, 0, &el0);
    CCxLib::xCfgGetMioProperty(0, 1, &el1);
    ASSERT_EQ(el0, 1);
    ASSERT_EQ(el1, 1);
    EXPECT_EQ(basic->cmbMotBasic_ElLogic->currentIndex(), 1);
    EXPECT_EQ(SetupPage::Colour(basic->lblMotBasic_ElLogicLabel), SetupPage::ColourEqual);
    clickButton(basic->btnMotBasic_ElApply);
    CCxLib::xCfgGetMioProperty(0, 0, &el0);
    CCxLib::xCfgGetMioProperty(0, 1, &el1);
    EXPECT_EQ(el0, 1);
    EXPECT_EQ(el1, 1);
}

// RTEX and MECHATROLINK-III: Load From Device reads the origin logic the
// device holds into the image and the home-return page's record, and the
// editor shows it in black; the EZ logic and the ERC output at home end,
// which the device library cannot read, keep their values.
TEST_F(EditorShowsWhatIsTest, LoadFromDeviceReadsTheOriginLogic) {
    // The program's hidden base page, which reads the device; its watchdog
    // and the poller stay off.
    TPlatformBaseForm base(nullptr, true);
    base.tmrActive->stop();
    for (int platform : {PlatformRtex, PlatformMechatrolink}) {
        const std::string at = PlatformNames[platform];
        switchTo(platform);
        if (HasFatalFailure())
            return;
        const int rc = platform == PlatformRtex ? CCxLib::xCfgSetMioProperty(0, 2, 1) : CCcLib::cCfgSetMioProperty(0, 2, 1);
        ASSERT_EQ(rc, 0) << at;
        const motioncfg::RtexAxisRecord rec = motioncfg::RtexConfigImage(imageOf(platform)).record(0);
        rec.setOrgLogic(0);
        rec.setEzLogic(1);
        rec.setErcOutAtHome(1);
        if (platform == PlatformRtex) {
            clickC();
            choose({2, 3});
            ASSERT_TRUE(home() && home()->isVisible()) << at;
            ASSERT_EQ(SetupPage::Colour(home()->colourElement(TMotSetHomeForm::OrgLogic)), SetupPage::ColourDiffer);
        }
        {
            Prompts p({"OK"});
            main().menuItem("mn_LoadFromDevice")->trigger();
            QApplication::processEvents();
            EXPECT_EQ(p.texts.size(), 1u) << at;
        }
        EXPECT_EQ(rec.OrgLogic(), 1) << at;
        EXPECT_EQ(rec.EzLogic(), 1) << at;
        EXPECT_EQ(rec.ErcOutAtHome(), 1) << at;
        const ByteView block = WorkDataBlock(platform);
        const size_t page = workdata::axisRecordOffset(platform, 0);
        EXPECT_EQ(block.i32(page + 20), 1) << at;   // ORG logic
        EXPECT_EQ(block.i32(page + 24), 1) << at;   // EZ logic
        EXPECT_EQ(block.i32(page + 104), 1) << at;  // ERC output at home end
        if (platform == PlatformRtex) {
            EXPECT_EQ(home()->list(TMotSetHomeForm::OrgLogic)->currentIndex(), 1) << at;
            EXPECT_EQ(SetupPage::Colour(home()->colourElement(TMotSetHomeForm::OrgLogic)), SetupPage::ColourEqual);
        }
    }
}

} // namespace
