#pragma once
// A motion page on simulated hardware: the frame's values reset, one
// platform bound for real through the common library (the simulated PCI SDK
// and RTEX board on their virtual clocks, or the networked SDK's stand-in),
// every axis ready, the page made as the main window makes it and shown.
#include "FrameFixture.h"
#include "KeypadBinding.h"
#include "MotionPageBase.h"
#include "MsgBox.h"
#include "NwSdkDouble.h"
#include "ProgramHost.h"
#include "SelLib.h"
#include "SimBoardTest.h"
#include "pmxsim.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace axtest {

// Closes a page as the frame does, lets its worker finish and frees it.
template <typename Page>
void ClosePage(std::unique_ptr<Page>& page) {
    if (!page)
        return;
    page->OnClose();
    page->WaitUntilIdle();
    page.reset();
}

class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetFrameGlobals();
        LanguageENG = 1;
        CreateMsgBox();
        pmxsimReset();
        pmxsimUseVirtualClock(0);
        pmxsimSetAxisCount(8);
        pmxsimJournalEnable(1);
        for (int kind : {0, 1}) {
            axSimBoardReset(kind);
            axSimBoardUseVirtualClock(kind, 0.001);
            axSimBoardSetJournal(kind, 1);
        }
        nwdoubleReset();
        // The libraries' waits pump the GUI thread's events, as in the program.
        InstallProgramHost(*qApp);
    }
    void TearDown() override {
        TMotionPageBase::FileDialog() = nullptr;
        RemoveProgramHost(*qApp);
        // The board keeps a handle per open.
        if (DevicePlatform.load() == 2)
            ::xGnUnloadDevice();
        else if (DevicePlatform.load() == 3)
            ::cGnUnloadDevice();
        ReleaseDeviceLibs();
        pmxsimReset();
        axSimBoardReset(0);
        axSimBoardReset(1);
        DeleteMsgBox();
    }
    // Answers the pages' file dialogs with this path, recording what was asked.
    void answerFileDialogs(const QString& path) {
        TMotionPageBase::FileDialog() = [this, path](QWidget*, const QString& caption, const QString&,
                                                     const QString&, bool save) {
            fileDialogs.push_back((save ? "save: " : "open: ") + caption.toStdString());
            return path;
        };
    }
    std::vector<std::string> fileDialogs;

    // Binds a platform (0 PCI, 1 NWIO, 2 RTEX, 3 MECHATROLINK-III) with that many axes, all
    // ready.
    void bind(int platform, int axes) {
        static const int kinds[] = {1, 0, 2, 3};
        ASSERT_EQ(CreateDeviceLib(kinds[platform]), 1);
        DevicePlatform.store(platform);
        int servos = 0;
        if (platform == 2)
            ::xGnLoadDevice(0, &servos);
        else if (platform == 3)
            CCcLib::cGnLoadDevice(0, &servos);
        AxisCount.store(axes);
        LibraryLoaded.store(1);
        AxesPresent.store(1);
        for (int a = 0; a < axes; ++a) {
            AxisStatusSnapshot.Ready[a].store(1);
            if (platform == 2)
                CCxLib::xGnSetServoOn(a, 1);
            else if (platform == 3)
                CCcLib::cGnSetServoOn(a, 1);
            else if (platform == 0)
                CKrxLibBase::cmGnServoOn_Set(a, 1);
        }
    }
    // The PCI SDK's journal lines that start with one of the prefixes.
    static std::vector<std::string> pciCalls(std::initializer_list<const char*> prefixes) {
        std::vector<std::string> out;
        char line[256];
        for (int i = 0; i < pmxsimJournalCount(); ++i) {
            pmxsimJournalLine(i, line, sizeof line);
            for (const char* p : prefixes)
                if (std::string(line).rfind(p, 0) == 0)
                    out.push_back(line);
        }
        return out;
    }
    static std::vector<std::string> nwCalls(std::initializer_list<const char*> prefixes) {
        std::vector<std::string> out;
        for (int i = 0; i < nwdoubleJournalCount(); ++i) {
            const std::string line = nwdoubleJournalLine(i);
            for (const char* p : prefixes)
                if (line.rfind(p, 0) == 0)
                    out.push_back(line);
        }
        return out;
    }
    // The requests of one code that a board (0 RTEX, 1 MECHATROLINK-III) received.
    static std::vector<AxSimBoardRequest> boardCalls(uint32_t code, int kind = 0) {
        std::vector<AxSimBoardRequest> out;
        AxSimBoardRequest r{};
        for (int i = 0; i < axSimBoardJournalCount(kind); ++i)
            if (axSimBoardJournalEntry(kind, i, &r) && r.code == code)
                out.push_back(r);
        return out;
    }
};

} // namespace axtest
