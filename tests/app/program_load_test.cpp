// Load Motion Parameter in the program on the four platforms' simulated
// hardware (the networked one on its daemon stand-in), after a platform
// switch that was not saved: the project file still names the platform last
// saved, and the load keeps the platform bound, reads that platform's own
// work data, and leaves the configuration editor showing its boards, axes
// and menus. On PCI, a damaged work-data file that the load refuses leaves
// the pages and the work data as they were, for the next save to write.
#include "AppForms.h"
#include "DataPaths.h"
#include "MainForm.h"
#include "MotDevMapForm.h"
#include "MsgBox.h"
#include "NwDaemonFixture.h"
#include "P2PForm.h"
#include "PageSections.h"
#include "PlatformSelectForm.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "ProgramFixture.h"
#include "Prompts.h"
#include "SelLib.h"
#include "SettingsForm.h"
#include "SkinImage.h"
#include "SplineInterpolationForm.h"
#include "StatusStripWindow.h"
#include "QUENSpinEdit.h"
#include "TitleMotForm.h"
#include "WorkDataImage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* const PlatformNames[4] = {"PCI", "NWIO", "RTEX", "MECHATROLINK-III"};

// A byte of the block that no owner uses: what the load must replace by the
// file's.
constexpr size_t UnusedByte = 100;

// A list's rows, one a line, its columns joined by " | ".
std::string treeTexts(QTreeWidget* tree) {
    std::string out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QStringList row;
        for (int c = 0; c < tree->columnCount(); ++c)
            row << (*it)->text(c);
        out += row.join(QStringLiteral(" | ")).toStdString() + "\n";
    }
    return out;
}

std::string gridTexts(const QTableWidget* grid) {
    std::string out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        out += row.join(QStringLiteral(" | ")).toStdString() + "\n";
    }
    return out;
}

int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// The node ids of the networked block's node table, in search order.
std::vector<int> nodeTableIds() {
    const ByteView nw = WorkDataBlock(PlatformNwio);
    std::vector<int> ids;
    for (int p = 0; p < nw.i32(workdata::NodeCountOffset) && p < 253; ++p)
        ids.push_back(nw.i32(workdata::NodeTableOffset + workdata::NodeTableRecordSize * size_t(p)));
    return ids;
}

// What the configuration editor shows of the platform it was set up for.
struct EditorView {
    bool boardMenu = false, nodeMenu = false;
    std::string defined, installed, titles, nodes;
};

struct LoadCase {
    int bound;
    int saved;  // the platform the project file names
};

class ProgramLoadTest : public axtest::PlatformSwitchTest, public ::testing::WithParamInterface<LoadCase> {
protected:

    // A window shortcut as the user types it, the message boxes it raises
    // answered in turn.
    std::vector<std::string> keys(Qt::Key key, std::vector<std::string> answers) {
        EXPECT_TRUE(activateMain());
        Prompts p(std::move(answers));
        QTest::keyClick(&main(), key, Qt::ControlModifier | Qt::AltModifier);
        QApplication::processEvents();
        return p.texts;
    }
    // Main > Select Platform (Ctrl+Alt+P), the platform's tile, OK to the
    // change, and the save question answered; on NWIO the node search.
    void switchTo(int platform, bool save) {
        if (platform == PlatformNwio) {
            ASSERT_NO_FATAL_FAILURE(startDaemon());
        }
        keys(Qt::Key_P, {});
        ASSERT_TRUE(PlatformSelectForm->isVisible());
        {
            Prompts p({"OK", save ? "OK" : "Cancel"});
            QTest::mouseClick(PlatformSelectForm->imgPlatfDev[platform], Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(p.texts.size(), 2u) << PlatformNames[platform];
            EXPECT_EQ(p.texts[1], "Changing platform.\n Save worked config data in this platform?");
        }
        if (platform == PlatformNwio) {
            // Main > Search Device, by the mouse.
            Prompts p({"OK"});
            ASSERT_NO_FATAL_FAILURE(clickMenuItem(0, "mn_ResearchDevice"));
            ASSERT_EQ(p.texts, std::vector<std::string>{"Would you like to search the remote node?"});
        }
        ASSERT_EQ(DevicePlatform.load(), platform);
        ASSERT_EQ(LibraryLoaded.load(), 1) << PlatformNames[platform];
        ASSERT_GT(AxisCount.load(), 0) << PlatformNames[platform];
    }
    void clickToolbar(int page) {
        QTest::mouseClick(main().imgToolBar[page], Qt::LeftButton);
        QApplication::processEvents();
    }
    // The editor opened again by side button C after the home-return page,
    // with its device map and its titles grid shown in turn.
    EditorView editorView() {
        clickToolbar(PageHomeReturn);
        EXPECT_EQ(main().activeIndex(), PageHomeReturn);
        clickToolbar(PageSettings);
        EditorView v;
        TSettingsForm* s = editor();
        if (!s || !s->isVisible())
            return v;
        v.boardMenu = s->cbtnSettings_MotSetMenu->isVisible();
        v.nodeMenu = s->cbtnSettings_MotSetMenu_NWIO->isVisible();
        if (v.nodeMenu)
            v.nodes = treeTexts(s->tvNodeInfo);
        if (v.boardMenu) {
            choose(0, 0);
            if (s->MotDevMapForm && s->MotDevMapForm->isVisible()) {
                v.defined = treeTexts(s->MotDevMapForm->lstvDevMap_DefinedDevMap);
                v.installed = treeTexts(s->MotDevMapForm->lstvDevMap_InstalledDevMap);
            }
            choose(1, 0);
            if (s->TitleMotForm && s->TitleMotForm->isVisible())
                v.titles = gridTexts(s->TitleMotForm->sgTitleMot_TitleList);
        }
        return v;
    }
    void choose(int category, int item) {
        QTreeWidget* m = editor()->cbtnSettings_MotSetMenu;
        QTreeWidgetItem* it = m->topLevelItem(category)->child(item);
        QTest::mouseClick(m->viewport(), Qt::LeftButton, {}, m->visualItemRect(it).center());
        QApplication::processEvents();
    }
};

// What the main window offers: the page tabs shown, the page and work-data
// menu items enabled, and the platform the status strip names.
std::string frameView(TMainForm& m) {
    std::string out;
    for (int i = FirstWorkPage; i <= LastWorkPage; ++i)
        out += m.sheetVisible(i) ? "1" : "0";
    out += "\n";
    for (QMenu* menu : {m.pmMain, m.pmOperations})
        for (QAction* a : menu->findChildren<QAction*>())
            if (!a->objectName().isEmpty())
                out += a->objectName().toStdString() + (a->isEnabled() && a->isVisible() ? " on\n" : " off\n");
    return out + AxesStatusPannelForm->lblPlatform()->text().toStdString() + "\n";
}

// The platform bound by a switch whose save question was answered Cancel,
// while the project file names another platform, the editor opened (side
// button C); then Main > Load Motion Parameter (Ctrl+Alt+L), OK. The
// platform stays, its own work data are read, the editor keeps the bound
// board in both device lists and its axes in the titles grid (or its node
// tree, or no page at all), and the main window keeps the platform's pages.
TEST_P(ProgramLoadTest, LoadAfterAnUnsavedSwitchKeepsTheBoundPlatform) {
    const LoadCase c = GetParam();
    if (c.saved != PlatformPci) {
        ASSERT_NO_FATAL_FAILURE(switchTo(c.saved, false));
        ASSERT_EQ(keys(Qt::Key_S, {"OK"}), std::vector<std::string>{"It will save the work Data. Are you Sure?"});
    }
    ASSERT_NO_FATAL_FAILURE(switchTo(c.bound, false));
    const EditorView before = editorView();
    const std::string frame = frameView(main());
    const int axes = AxisCount.load();
    if (c.bound == PlatformPci || c.bound == PlatformRtex) {
        ASSERT_GT(lines(before.installed), 0);
    }
    const std::vector<int> nodes = nodeTableIds();
    // Work not saved: the load replaces it by the platform's own file.
    const ByteView block = WorkDataBlock(c.bound);
    const uint8_t saved = block.u8(UnusedByte);
    block.setU8(UnusedByte, uint8_t(saved + 1));

    EXPECT_EQ(keys(Qt::Key_L, {"OK"}), std::vector<std::string>{"It will load the saved work Data. Are you Sure?"});
    EXPECT_EQ(DevicePlatform.load(), c.bound);
    EXPECT_EQ(AxisCount.load(), axes);
    EXPECT_EQ(block.u8(UnusedByte), saved);

    const EditorView after = editorView();
    EXPECT_EQ(frameView(main()), frame);
    EXPECT_EQ(after.boardMenu, c.bound == PlatformPci || c.bound == PlatformRtex);
    EXPECT_EQ(after.nodeMenu, c.bound == PlatformNwio);
    EXPECT_EQ(after.installed, before.installed);
    EXPECT_EQ(after.defined, after.installed);
    EXPECT_EQ(lines(after.titles), after.boardMenu ? axes + 1 : 0) << after.titles;
    EXPECT_EQ(after.nodes, before.nodes);
    if (c.bound == PlatformNwio) {
        EXPECT_GT(lines(after.nodes), 0);
        // The nodes searched are the ones present, whatever the file holds:
        // Main > Emergency Stop All (Ctrl+Alt+Down) still reaches each one.
        ASSERT_EQ(nodes.size(), 2u);
        EXPECT_EQ(nodeTableIds(), nodes);
        keys(Qt::Key_Down, {});
        for (int id : nodes) {
            int state = -1;
            CNwLib::eGnEmergency_Get(id, &state);
            EXPECT_EQ(state, 1) << "node " << id;
        }
    }
    if (c.bound == PlatformMechatrolink) {
        EXPECT_EQ(editor()->MotDevMapForm, nullptr);
        EXPECT_EQ(editor()->TitleMotForm, nullptr);
    }
}

std::string caseName(const ::testing::TestParamInfo<LoadCase>& info) {
    static const char* const names[4] = {"Pci", "Nwio", "Rtex", "Mechatrolink"};
    return names[info.param.bound];
}

INSTANTIATE_TEST_SUITE_P(Platforms, ProgramLoadTest,
                         ::testing::Values(LoadCase{PlatformPci, PlatformRtex}, LoadCase{PlatformNwio, PlatformPci},
                                           LoadCase{PlatformRtex, PlatformPci},
                                           LoadCase{PlatformMechatrolink, PlatformPci}),
                         caseName);

// A damaged work-data file refused by Main > Load Motion Parameter.
enum class Damage { CutShort, WrongHeader, OtherPlatformsFile };

struct DamageCase {
    const char* name;
    Damage damage;
};

std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

// A list's rows, one a line.
std::string listed(const QListWidget* list) {
    std::string rows;
    for (int i = 0; i < list->count(); ++i)
        rows += list->item(i)->text().toStdString() + "\n";
    return rows;
}

// What the message box showed of a notice, taken while it was on the screen.
struct ShownBox {
    QString text;
    QRect box, label, ok;
    QFont font;
};

class DamagedLoadTest : public axtest::ProgramTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // A number typed over a field's text, then Enter.
    static void type(TQUENSpinEdit* field, const char* number) {
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(field->hasFocus()) << field->objectName().toStdString();
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
        ASSERT_EQ(field->selectedText(), field->text());
        QTest::keyClicks(field, QString::fromLatin1(number));
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Where a view of the PCI block starts in the work-data file.
    static size_t fileOffset(const ByteView& v) {
        return workdatafile::HeaderSize + size_t(v.data() - WorkDataBlock(PlatformPci).data());
    }
    static double f64At(const std::string& file, size_t offset) {
        double v = 0;
        std::memcpy(&v, file.data() + offset, sizeof v);
        return v;
    }
    static int32_t i32At(const std::string& file, size_t offset) {
        int32_t v = 0;
        std::memcpy(&v, file.data() + offset, sizeof v);
        return v;
    }
};

// On PCI a Distance typed into the point-to-point page and two spline points
// entered as a user enters them; the PCI work-data file damaged; then Main >
// Load Motion Parameter, OK. The file is refused and set aside, the notice
// shows its whole text, the set-aside name included, and nothing in memory
// changes: both pages keep what they show and the block stays as it was. Main
// > Save Motion Parameter then writes the typed values into the file.
TEST_P(DamagedLoadTest, RefusedFileChangesNothingAndTheNextSaveKeepsTheWork) {
    ASSERT_TRUE(activateMain());
    ASSERT_NO_FATAL_FAILURE(clickMenuItem(2, "mn_P2P"));
    auto* p2p = dynamic_cast<TP2PForm*>(main().Page(PageP2P));
    ASSERT_TRUE(p2p && p2p->isVisible());
    ASSERT_EQ(p2p->cmbP2P_OpMode->currentIndex(), 0);
    ASSERT_EQ(p2p->lblP2P_Pos1->text(), QStringLiteral("Distance"));
    ASSERT_NO_FATAL_FAILURE(type(p2p->csedtP2P_Pos1, "4321"));
    ASSERT_EQ(p2p->csedtP2P_Pos1->GetValue(), 4321.0);
    const std::string distance = p2p->csedtP2P_Pos1->text().toStdString();

    ASSERT_NO_FATAL_FAILURE(clickMenuItem(2, "mn_IxSpline"));
    auto* spline = dynamic_cast<TSplineInterpolationForm*>(main().Page(PageSpline));
    ASSERT_TRUE(spline && spline->isVisible());
    const double points[2][2] = {{12.5, -7}, {30, 40}};
    for (const auto& pt : points) {
        ASSERT_NO_FATAL_FAILURE(type(spline->csedtIxSpline_ParamX, QByteArray::number(pt[0]).constData()));
        ASSERT_NO_FATAL_FAILURE(type(spline->csedtIxSpline_ParamY, QByteArray::number(pt[1]).constData()));
        QTest::mouseClick(spline->BtnRegisterPosition, Qt::LeftButton);
    }
    const std::string rows = listed(spline->lstIxSpline);
    ASSERT_EQ(spline->lstIxSpline->count(), 2) << rows;

    const std::filesystem::path file = dirs.data() / "WorkData" / "PCI.wkx";
    ASSERT_EQ(file.string(), datapaths::workDataFilePath(PlatformPci));
    std::string bytes = bytesOf(file);
    const size_t size = workdatafile::HeaderSize + WorkDataBlock(PlatformPci).size();
    ASSERT_EQ(bytes.size(), size);
    switch (GetParam().damage) {
    case Damage::CutShort: bytes.resize(size / 2); break;
    case Damage::WrongHeader: bytes[2] = 2; break;
    case Damage::OtherPlatformsFile: bytes = bytesOf(datapaths::workDataFilePath(PlatformRtex)); break;
    }
    ASSERT_NE(bytes.size(), 0u);
    writeBytes(file, bytes);
    const ByteView block = WorkDataBlock(PlatformPci);
    const std::vector<uint8_t> before(block.data(), block.data() + block.size());

    std::vector<ShownBox> shown;
    std::vector<std::string> texts;
    {
        Prompts p({"OK", "OK"}, [&shown] {
            shown.push_back({MsgBox->lblMsg->text(), MsgBox->rect(), MsgBox->lblMsg->geometry(),
                             MsgBox->btnOK->geometry(), MsgBox->lblMsg->font()});
        });
        ASSERT_NO_FATAL_FAILURE(clickMenuItem(0, "mn_LoadWorks"));
        texts = p.texts;
    }
    const std::string aside = file.string() + ".damaged";
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "It will load the saved work Data. Are you Sure?");
    EXPECT_EQ(texts[1], "The file " + file.string() + " is damaged: " + std::to_string(bytes.size()) + " bytes, " +
                            std::to_string(size) + " expected. It was not loaded and has been renamed to " + aside +
                            ".");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(bytesOf(aside), bytes);
    // The notice whole in the box: its lines as wrapped at the label's width
    // fit into the label, the label into the box above its OK button.
    ASSERT_EQ(shown.size(), 2u);
    const ShownBox& notice = shown[1];
    EXPECT_NE(notice.text.indexOf(QString::fromStdString(aside)), -1);
    const QRect needed = QFontMetrics(notice.font).boundingRect(QRect(0, 0, notice.label.width(), 100000),
                                                                Qt::TextWordWrap, notice.text);
    EXPECT_LE(needed.width(), notice.label.width());
    EXPECT_LE(needed.height(), notice.label.height()) << notice.text.toStdString();
    EXPECT_TRUE(notice.box.contains(notice.label)) << notice.text.toStdString();
    EXPECT_LT(notice.label.bottom(), notice.ok.top());

    EXPECT_EQ(p2p->csedtP2P_Pos1->text().toStdString(), distance);
    EXPECT_EQ(listed(spline->lstIxSpline), rows);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), block.data())) << "the PCI block changed";

    {
        Prompts p({"OK"});
        ASSERT_NO_FATAL_FAILURE(clickMenuItem(0, "mn_SaveWorks"));
        EXPECT_EQ(p.texts, std::vector<std::string>{"It will save the work Data. Are you Sure?"});
    }
    const std::string saved = bytesOf(file);
    ASSERT_EQ(saved.size(), size);
    const ByteView record = p2pdata::Record(PlatformPci, p2p->CurrentAxis, p2p->MultiAxisMode);
    EXPECT_EQ(f64At(saved, fileOffset(record) + p2pdata::Distance), 4321.0);
    const size_t commons = fileOffset(splinedata::CommonsOf(PlatformPci));
    EXPECT_EQ(i32At(saved, commons + splinedata::Points), 2);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(f64At(saved, commons + splinedata::XTable + 8 * i), points[i][0]) << "point " << i;
        EXPECT_EQ(f64At(saved, commons + splinedata::YTable + 8 * i), points[i][1]) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedLoadTest,
                         ::testing::Values(DamageCase{"CutShort", Damage::CutShort},
                                           DamageCase{"WrongHeader", Damage::WrongHeader},
                                           DamageCase{"OtherPlatformsFile", Damage::OtherPlatformsFile}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

} // namespace
