#pragma once
// The frame as the program makes it, against a recording stand-in of the
// library calls: every process-wide value the frame keeps is reset, the
// placeholders registered, and the forms made on request.
#include "AppForms.h"
#include "AxisStatusSnapshot.h"
#include "FakePlatformCalls.h"
#include "MainForm.h"
#include "MoveFlags.h"
#include "PlaceholderLog.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "RegisterPlaceholders.h"
#include "TempDirs.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace axtest {

inline bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
inline long indexOf(const std::vector<std::string>& v, const std::string& s) {
    auto it = std::find(v.begin(), v.end(), s);
    return it == v.end() ? -1 : it - v.begin();
}

// Resets the process-wide values of the frame and the pages.
inline void ResetFrameGlobals() {
    std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
    DevicePlatform.store(0);
    AxisCount.store(0);
    AxesPresent.store(0);
    LibraryLoaded.store(0);
    LanguageKOR = LanguageENG = LanguageJPN = LanguageCHN = 0;
    PlatformChanged = WorkDataModified = 0;
    ExpertMode = 0;
    KeypadMode.store(0);
    NodeSearchCount = 254;
    NodeSearchTimeout = 1000;
    for (auto& e : AxisNodeMap)
        e = {0, 0, 0};
    for (auto& a : AxisInUse)
        a.store(0);
    for (int i = 0; i < MaxAxes; ++i) {
        AxisStatusSnapshot.MotionState[i].store(0);
        AxisStatusSnapshot.Ready[i].store(0);
        AxisStatusSnapshot.Alarm[i].store(0);
    }
    ClearMoveFlags();
    for (auto* t : {AxisMoveFlagsRtex, AxisMoveFlagsMech})
        for (int r = 0; r < AxisMoveFlagRows; ++r)
            for (auto& c : t[r])
                c.store(0);
}

class FrameTest : public TempDirsTest {
protected:
    void SetUp() override {
        ResetFrameGlobals();
        RegisterPlaceholders();
        ClearPlaceholderCalls();
        auto f = std::make_unique<FakePlatformCalls>(&calls);
        fake = f.get();
        SetPlatformCalls(std::move(f));
    }
    void TearDown() override {
        forms.reset();
        SetPlatformCalls(nullptr);
        PageRegistry() = WorkPageRegistry{};
    }

    void writeIni(const std::string& text) {
        std::ofstream(dirs.data() / "krx.ini") << text;
    }

    // Makes the forms as the program does, and shows the main window.
    TMainForm& start(bool show = true) {
        InitMainUnit();
        forms = std::make_unique<AppForms>();
        if (show)
            main().show();
        return main();
    }
    TMainForm& main() { return *forms->mainForm(); }

    std::vector<std::string> calls;
    FakePlatformCalls* fake = nullptr;
    std::unique_ptr<AppForms> forms;
};

} // namespace axtest
