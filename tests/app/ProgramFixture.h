#pragma once
// The whole program as main() starts it, on the simulated PCI SDK in
// English, with no status poller (the states stand still): the fixture of
// the tests that drive the program as a user does. A fixture that needs more
// at start (the program's host, a daemon) adds it around these steps.
#include "AppForms.h"
#include "MainForm.h"
#include "PinnedPciSdk.h"
#include "PlatformLibraryCalls.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "ProgramParts.h"
#include "SettingsForm.h"
#include "TempDirs.h"
#include "WorkDataImage.h"
#include "WorkPageRegistry.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <memory>

namespace axtest {

class ProgramTest : public TempDirsTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(pinPciSdk());
        std::memset(&WorkDataImage, 0, sizeof WorkDataImage);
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
        forms_.reset();
        SetPlatformCalls(nullptr);
        PageRegistry() = WorkPageRegistry{};
        TSettingsForm::PageFactories() = {};
        ExpertMode = 0;
        LanguageKOR = LanguageJPN = LanguageCHN = 0;
        LanguageENG = 1;
    }
    // What a fixture adds after the program's parts are registered and
    // before the main unit starts.
    virtual void beforeStart() {}

    TMainForm& main() { return *forms_->mainForm(); }
    TSettingsForm* editor() { return dynamic_cast<TSettingsForm*>(main().Page(PageSettings)); }

    std::unique_ptr<AppForms> forms_;
};

} // namespace axtest
