// The work-data commands through the real message box.
#include "MsgBox.h"
#include "ProcessValues.h"
#include "WorkDataFiles.h"
#include "WorkDataImage.h"

#include "ModalAnswer.h"
#include "TempDirs.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using axtest::ModalAnswer;

namespace {

// SetUp creates the message box, zeros the work-data image, and selects platform 0 with English
// text. It then loads the startup settings so the file paths are set. TearDown deletes the box
// again.
class WorkDataGuiTest : public axtest::TempDirsTest {
protected:
    WorkDataFiles files;
    void SetUp() override {
        CreateMsgBox();
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        DevicePlatform = 0;
        LanguageKOR = LanguageJPN = LanguageCHN = 0;
        LanguageENG = 1;
        files.LoadStartupSettings();
    }
    void TearDown() override { DeleteMsgBox(); }
};

// A 1084-byte project file is written with a few bytes set. Pressing Cancel on the question leaves
// DevicePlatform at 0, so nothing is loaded.
TEST_F(WorkDataGuiTest, LoadQuestionCancelledLoadsNothing) {
    std::string b(1084, '\0');
    b[0] = b[2] = 1;
    b[404] = 3;
    std::ofstream(files.ProjectFilePath, std::ios::binary) << b;
    // Presses the named button once the modal box shows, and keeps its text for the checks below.
    ModalAnswer a([](QWidget* w) { axtest::PressButton(w, "btnCancel"); });
    files.smnu_LoadWorksClick(nullptr);
    EXPECT_TRUE(a.answered());
    EXPECT_EQ(a.text(), "It will load the saved work Data. Are you Sure?");
    EXPECT_EQ(DevicePlatform.load(), 0);
}

// When the project file is absent, an OK-only notice is shown and the box mode returns to 0.
TEST_F(WorkDataGuiTest, LoadOfAMissingProjectShowsTheNotice) {
    ModalAnswer ok([](QWidget* w) { axtest::PressButton(w, "btnOK"); });
    files.LoadProjectFile(files.ProjectFilePath);
    EXPECT_TRUE(ok.answered());
    EXPECT_EQ(ok.text(), "WorkData file does not exist.");
    EXPECT_EQ(MsgBox->Mode(), 0);
}

// Pressing OK on the save question clears both flags and writes PCI.wkx under the data directory
// for platform 0.
TEST_F(WorkDataGuiTest, SaveQuestionAnsweredOkWritesTheFiles) {
    PlatformChanged = 1;
    WorkDataModified = 1;
    QPushButton sender;
    ModalAnswer ok([](QWidget* w) { axtest::PressButton(w, "btnOK"); });
    files.smnu_SaveWorksClick(&sender);
    EXPECT_TRUE(ok.answered());
    EXPECT_EQ(ok.text(), "It will save the work Data. Are you Sure?");
    EXPECT_EQ(PlatformChanged, 0);
    EXPECT_EQ(WorkDataModified, 0);
    EXPECT_TRUE(std::filesystem::exists(dirs.data() / "WorkData" / "PCI.wkx"));
}

} // namespace
