// The debug center on the simulated PCI SDK, in a private data folder.
#include "AxesSelForm.h"
#include "DebugCenterForm.h"
#include "ModalAnswer.h"
#include "MsgBox.h"
#include "Prompts.h"
#include "StatusFixture.h"
#include "TempDirs.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QMenu>
#include <QTimer>
#include <QLineEdit>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {
using namespace statustest;

// Fixture: private temporary data folders, 3 axes on the simulated PCI library, and the message
// box. OpenDump is replaced by a hook that records each path and reports success, so saves open
// nothing. TearDown destroys the form before the base teardown and removes the folders last, after
// everything that might write to them.
class DebugTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        dirs = std::make_unique<axtest::TempDirs>();
        bindPci(3);
        CreateMsgBox();
        opened.clear();
        TDebugCenterForm::OpenDump = [this](const QString& path) {
            opened.push_back(path.toStdString());
            return true;
        };
        form = std::make_unique<TDebugCenterForm>(nullptr);
        form->show();
    }
    void TearDown() override {
        form.reset();
        StatusTest::TearDown();
        DeleteMsgBox();
        dirs.reset();
    }
    // row is 1-based, matching the register rows, and column 0 holds the register name. A missing
    // item reads as an empty string.
    std::string cell(int column, int row) const {
        auto* item = form->sgDbg_RegMonitoring->item(row - 1, column);
        return item ? item->text().toStdString() : std::string();
    }
    void selectAxes0And2() {
        form->AxesSel->SetAxisSelected(0, 1);
        form->AxesSel->SetAxisSelected(2, 1);
    }
    std::unique_ptr<axtest::TempDirs> dirs;
    std::vector<std::string> opened;
    std::unique_ptr<TDebugCenterForm> form;
};

// Column = axis + 1. Starting with axes 0 and 2 selected runs the timer and narrows the unselected
// axis 1 to width 0. Register 16 of axis 2 set to 0x1A2B shows in row 2 as lowercase hex,
// right-aligned to 8 characters. A read failing with -1 shows "ffffffff", its 32-bit unsigned
// form. Command 3 stops the timer.
TEST_F(DebugTest, MonitoringShowsTheSelectedAxesRegisters) {
    EXPECT_EQ(form->sgDbg_RegMonitoring->horizontalHeaderItem(2)->text().toStdString(), "Axis 1");
    EXPECT_EQ(cell(0, 1), "MSTS");
    EXPECT_EQ(cell(0, 2), "RMV");
    EXPECT_EQ(cell(0, 3), "PRMV");
    EXPECT_EQ(cell(0, 56), "RIPS");
    ASSERT_EQ(pmxsimSetRegister(2, 16, 0x1A2B), 0);
    selectAxes0And2();
    form->btnDbg_RegMonitoringStartClick(2);
    EXPECT_TRUE(form->tmrDbg_RegMonitoring->isActive());
    EXPECT_EQ(form->sgDbg_RegMonitoring->columnWidth(2), 0);
    EXPECT_EQ(form->sgDbg_RegMonitoring->columnWidth(1), 64);
    EXPECT_EQ(form->sgDbg_RegMonitoring->columnWidth(3), 64);
    form->tmrDbg_RegMonitoringTimer();
    EXPECT_EQ(cell(3, 2), "    1a2b");
    EXPECT_EQ(cell(1, 2), "       0");
    pmxsimFailNext("pmxAdvReadRegister", -1);
    form->tmrDbg_RegMonitoringTimer();
    EXPECT_EQ(cell(1, 2), "ffffffff");
    form->btnDbg_RegMonitoringStartClick(3);
    EXPECT_FALSE(form->tmrDbg_RegMonitoring->isActive());
}

// With eight axes the selector shows its first two rows whole (axes 0 to 7)
// inside its group, over the grid's title row and the Save button.
TEST_F(DebugTest, TwoWholeRowsOfAxisButtons) {
    // Rebinding to 8 axes while hidden, then processing events, lets the selector lay out for
    // eight before the geometry is measured.
    form->hide();
    bindPci(8);
    form->show();
    QCoreApplication::processEvents();
    const QRect room = form->grpDbg_SelAxes->contentsRect();
    for (int i = 0; i < 8; ++i) {
        QWidget* button = form->AxesSel->lblAxis[i];
        ASSERT_NE(button, nullptr) << i;
        const QRect shown(button->mapTo(form->grpDbg_SelAxes, QPoint(0, 0)), button->size());
        EXPECT_TRUE(room.contains(shown)) << i << " at " << shown.y() << "+" << shown.height() << " in "
                                          << room.y() << "+" << room.height();
        // The visible region must equal the whole button, so no sibling widget covers any part of
        // it.
        EXPECT_TRUE(button->visibleRegion().boundingRect() == button->rect()) << i;
    }
    const QRect group = form->grpDbg_SelAxes->geometry();
    EXPECT_LE(group.bottom(), form->imgDbgBtn[4]->y());
    EXPECT_LE(form->imgDbgBtn[4]->geometry().bottom(), form->sgDbg_RegMonitoring->y());
}

// The saved file has 57 lines: a header plus 56 registers. Each selected axis takes two
// tab-separated columns, so the header ends "Axis 2\t\t" and each register line has 4 tabs. The
// file is Register.txt under Debug Center in the data folder, and the hook receives that path
// once.
TEST_F(DebugTest, SaveToFileWritesTheGridAndOpensIt) {
    selectAxes0And2();
    form->btnDbg_RegMonitoringStartClick(2);
    form->tmrDbg_RegMonitoringTimer();
    ASSERT_TRUE(form->btnDbg_RegFileSaveClick());
    const std::filesystem::path path = dirs->data() / "Debug Center" / "Register.txt";
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 57u);
    EXPECT_EQ(lines[0], "R.Name\tAxis 0\t\tAxis 2\t\t");
    EXPECT_EQ(lines[1].rfind("MSTS\t\t", 0), 0u);
    EXPECT_EQ(std::count(lines[1].begin(), lines[1].end(), '\t'), 4);
    EXPECT_EQ(opened, (std::vector<std::string>{path.string()}));
}

// The folder is made read and execute only. If the process can still write there, the test is
// skipped. Permissions are restored before the ASSERT, which could return early, so the temporary
// folder can always be removed.
TEST_F(DebugTest, AnUnwritableFolderShowsANoticeAndOpensNothing) {
    const std::filesystem::path folder = dirs->data() / "Debug Center";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access(folder.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    Prompts ok({"OK"});
    EXPECT_FALSE(form->btnDbg_RegFileSaveClick());
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ASSERT_EQ(ok.texts.size(), 1u);
    EXPECT_NE(ok.texts[0].find("Register.txt"), std::string::npos);
    EXPECT_TRUE(opened.empty());
}

// Level index 0 starts the log with pmxDlogSetup(1, path). This creates the Debug Center folder
// and fills the path edit with DebugLog.txt. Button index 1 sends the disable call.
TEST_F(DebugTest, LogStartsInTheDefaultPathAndStops) {
    pmxsimJournalClear();
    form->cmbDbg_DebugLevel->setCurrentIndex(0);
    form->btnDbg_DebugLogClick(0);
    const std::string path = (dirs->data() / "Debug Center" / "DebugLog.txt").string();
    EXPECT_TRUE(std::filesystem::is_directory(dirs->data() / "Debug Center"));
    EXPECT_EQ(form->edtDbg_DebugLogPath->text().toStdString(), path);
    EXPECT_EQ(pmxCount(("pmxDlogSetup(1,\"" + path + "\")").c_str()), 1);
    form->btnDbg_DebugLogClick(1);
    EXPECT_EQ(pmxCount("pmxDlogSetup(0,\"Disable\")"), 1);
    // Closing sends the stop even when nothing was started.
    pmxsimJournalClear();
    form->close();
    EXPECT_EQ(pmxCount("pmxDlogSetup(0,\"Disable\")"), 1);
}

// ModalAnswer rejects whatever dialog opens modally. A cancelled browse must leave both the path
// edit and LogFilePath unchanged.
TEST_F(DebugTest, ACancelledBrowseChangesNothing) {
    const QString before = form->edtDbg_DebugLogPath->text();
    axtest::ModalAnswer cancel([](QWidget* modal) {
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
    });
    form->Button1Click();
    EXPECT_TRUE(cancel.answered());
    EXPECT_EQ(form->edtDbg_DebugLogPath->text(), before);
    EXPECT_TRUE(form->LogFilePath.isEmpty());
}

// View commands set fixed heights: 1 gives 170, 2 gives 540 with the debug info group hidden, and
// 0 gives 689. The menu caption is compared exactly as the form spells it.
TEST_F(DebugTest, ViewsOfTheWindow) {
    form->mnView_DebugCenterClick(1);
    EXPECT_EQ(form->height(), 170);
    form->mnView_DebugCenterClick(2);
    EXPECT_EQ(form->height(), 540);
    EXPECT_FALSE(form->grpDbg_DebugInfo->isVisibleTo(form.get()));
    form->mnView_DebugCenterClick(0);
    EXPECT_EQ(form->height(), 689);
    EXPECT_EQ(form->pmViewSelect->actions()[0]->text().toStdString(), "Monitoring All Informaion");
}

} // namespace
