#pragma once
// The status windows on the simulated devices: the PCI SDK's journal, a main
// window for the strip's labels and the container, and the snapshot written
// by hand in place of the poller.
#include "AxisStatusSnapshot.h"
#include "MainForm.h"
#include "PinnedPciSdk.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "RegisterPlaceholders.h"
#include "RegisterStatusWindows.h"
#include "SelLib.h"
#include "StatusSkin.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"
#include "NwSdkDouble.h"
#include "SimBoardTest.h"
#include "pmxsim.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QLabel>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace statustest {

inline std::vector<std::string> pmxJournal() {
    std::vector<std::string> lines;
    char buf[512];
    for (int i = 0; i < pmxsimJournalCount(); ++i)
        if (pmxsimJournalLine(i, buf, sizeof buf) >= 0)
            lines.emplace_back(buf);
    return lines;
}

inline int pmxCount(const char* prefix) { return pmxsimJournalCountOf(prefix); }

// The colour at the middle of what was painted into a skinned control.
inline QRgb paintedColour(const QLabel* target) {
    const QImage img = target->pixmap().toImage();
    if (img.isNull())
        return 0;
    return img.pixel(img.width() / 2, img.height() / 2);
}

// The colour of frame k of a strip drawn for that control size.
inline QRgb frameColour(const char* strip, QSize size, int frames, int k) {
    const QImage img = StatusSkinStrip(strip, size, frames).toImage();
    return img.pixel(k * size.width() + size.width() / 2, size.height() / 2);
}

inline void clearSnapshot() {
    for (int a = 0; a < MaxAxes; ++a) {
        AxisStatusSnapshot.ServoOn[a].store(0);
        AxisStatusSnapshot.MotionState[a].store(0);
        AxisStatusSnapshot.MioStatus[a].store(0);
        AxisStatusSnapshot.CmdPos[a].store(0);
        AxisStatusSnapshot.FeedPos[a].store(0);
        AxisStatusSnapshot.CmdSpeed[a].store(0);
        AxisStatusSnapshot.FeedSpeed[a].store(0);
    }
}

class StatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(axtest::pinPciSdk());
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
        clearSnapshot();
        RegisterPlaceholders();
        RegisterStatusWindows();
        pmxsimReset();
        pmxsimUseVirtualClock(0);
        pmxsimJournalEnable(1);
        main = std::make_unique<TMainForm>();
        LibraryLoaded.store(1);
    }
    void TearDown() override {
        main.reset();
        GetSelLib()->Clear();
        if (rtexBound)
            axSimBoardReset(0);
        if (mechBound)
            axSimBoardReset(1);
        nwdoubleReset();
        pmxsimReset();
        PageRegistry() = WorkPageRegistry{};
        AxisCount.store(0);
        DevicePlatform.store(0);
        LibraryLoaded.store(0);
    }
    // Binds the simulated PCI SDK with that many axes (0: none bound).
    void bindPci(int axes) {
        GetSelLib()->Clear();
        DevicePlatform.store(PlatformPci);
        if (axes > 0) {
            pmxsimSetAxisCount(axes);
            ASSERT_EQ(GetSelLib()->Create(1), 1);
        }
        AxisCount.store(axes);
        pmxsimJournalClear();
    }
    // Binds the RTEX device library on the simulated board (32 axes), its
    // clock standing still and its journal on.
    void bindRtex() {
        GetSelLib()->Clear();
        axSimBoardReset(0);
        axSimBoardUseVirtualClock(0, 0);
        axSimBoardSetJournal(0, 1);
        DevicePlatform.store(PlatformRtex);
        ASSERT_EQ(GetSelLib()->Create(2), 1);
        int servos = 0;
        CCxLib::xGnLoadDevice(0, &servos);
        AxisCount.store(32);
        rtexBound = true;
    }
    // Binds the MECHATROLINK-III device library on its simulated board.
    void bindMech() {
        GetSelLib()->Clear();
        axSimBoardReset(1);
        axSimBoardUseVirtualClock(1, 0);
        axSimBoardSetJournal(1, 1);
        DevicePlatform.store(PlatformMechatrolink);
        ASSERT_EQ(GetSelLib()->Create(3), 1);
        int servos = 0;
        CCcLib::cGnLoadDevice(0, &servos);
        AxisCount.store(32);
        mechBound = true;
    }
    // Binds the networked SDK's recording stand-in.
    void bindNwio(int axes) {
        GetSelLib()->Clear();
        nwdoubleReset();
        DevicePlatform.store(PlatformNwio);
        ASSERT_EQ(GetSelLib()->Create(0), 1);
        AxisCount.store(axes);
    }
    static std::vector<std::string> nwJournal(const char* prefix) {
        std::vector<std::string> out;
        for (int i = 0; i < nwdoubleJournalCount(); ++i) {
            const std::string line = nwdoubleJournalLine(i);
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        }
        return out;
    }
    static std::vector<AxSimBoardRequest> boardCalls(int kind, uint32_t code) {
        std::vector<AxSimBoardRequest> out;
        AxSimBoardRequest r{};
        for (int i = 0; i < axSimBoardJournalCount(kind); ++i)
            if (axSimBoardJournalEntry(kind, i, &r) && r.code == code)
                out.push_back(r);
        return out;
    }
    // Servo on and a velocity move started: the axis accelerates (mode 4).
    void startRtexMove(int axis) {
        CCxLib::xGnSetServoOn(axis, 1);
        ASSERT_EQ(CCxLib::xSxVMoveStart(axis, 1), 0);
    }
    void failRtexRead(uint32_t code, int axis) {
        const int64_t words[1] = {axis};
        axSimBoardFailNextOf(0, code, words, 1, 87);  // a reported error, not a crash
    }
    MonitorContainerWindow* makeContainer() {
        main->DockedMotionStatusForm = MakeMonitorContainer(main->pnlMotStatus);
        return main->DockedMotionStatusForm.get();
    }

    std::unique_ptr<TMainForm> main;
    bool rtexBound = false;
    bool mechBound = false;
};

} // namespace statustest
