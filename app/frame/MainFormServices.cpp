// Services of the main window that the platform binding calls after every
// bind: docking of the status windows, the menus of the platform, the
// toolbar's marks, and the sheets' show handlers.
#include "MainForm.h"

#include "AppForms.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SkinImage.h"
#include "WorkPageRegistry.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QTabWidget>

namespace {
// Puts a window into a panel's layout, filling it, and shows it.
void dock(QWidget* window, QWidget* target) {
    // A null window or target does nothing. The window is reparented and added to the layout only
    // when its parent differs, so a second call does not add it twice. Its size and visibility are
    // set every time.
    if (!window || !target)
        return;
    if (window->parentWidget() != target) {
        window->setParent(target);
        target->layout()->addWidget(window);
    }
    window->setGeometry(target->rect());
    window->show();
}
} // namespace

void TMainForm::DockStatusPanels() {
    if (AxesStatusPannelForm) {
        dock(AxesStatusPannelForm->widget(), pnlTopC_State);
        dock(AxesStatusPannelForm->pnlAxesLed(), pnlAxesLed);
        dock(AxesStatusPannelForm->pnlEmg(), pnlEmg);
    }
    if (WorkMenuForm)
        dock(WorkMenuForm->widget(), sheet(PageWorkMenu));
    if (MonitoringForm)
        dock(MonitoringForm->widget(), sheet(PageDeviceInfo));
    // The motion-status container is made only once, fills pnlMotStatus and starts on monitor 0.
    if (!DockedMotionStatusForm) {
        DockedMotionStatusForm = MakeMonitorContainer(pnlMotStatus);
        if (DockedMotionStatusForm) {
            QWidget* w = DockedMotionStatusForm->widget();
            w->setParent(pnlMotStatus);
            w->setGeometry(pnlMotStatus->rect());
            w->show();
            DockedMotionStatusForm->SwitchMonitor(0);
        }
    }

    const int platform = DevicePlatform.load();
    // Reset device appears only on platform 0; research device and node search only on platform 1.
    menuItem("mn_ResetDevice")->setVisible(platform == 0);
    menuItem("mn_ResearchDevice")->setVisible(platform == 1);
    menuItem("mnNodeSearchConfig")->setVisible(platform == 1);
    menuItem("mn_PosCmp")->setEnabled(PlatformOffersPage(platform, PagePositionCompare));
    menuItem("mn_ExtSw")->setEnabled(PlatformOffersPage(platform, PageExternalSwitch));
    menuItem("mn_LstMot")->setEnabled(PlatformOffersPage(platform, PageListedMotion));
    for (const char* name : {"mn_Interrupt", "mn_DebugCenter"})
        menuItem(name)->setEnabled(platform == 0);
    menuItem("mn_SelectLanguage")->setEnabled(true);
    // Toolbar buttons 8 and 10 work only on platforms 0 and 1; buttons 9, 11 and 12 follow the
    // pages the platform offers.
    for (int t : {8, 10})
        imgToolBar[t]->setEnabled(platform == 0 || platform == 1);
    for (int t : {9, 11, 12})
        imgToolBar[t]->setEnabled(PlatformOffersPage(platform, t));
    // These four items are shown for platforms 2 and 3 but never hidden here.
    if (platform == 2 || platform == 3)
        for (const char* name : {"mn_SimulMode", "mn_UpdateInterval", "mn_CommReset", "mn_DevReset"})
            menuItem(name)->setVisible(true);
    // Drawing each button in its leave state gives the unavailable look to those that the platform
    // or missing axes rule out.
    for (int t : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        onToolBarMouseLeave(t);
    // The window is re-captioned only when one of the four language mirrors is set.
    if (LanguageMirror[0] || LanguageMirror[1] || LanguageMirror[2] || LanguageMirror[3])
        LocaliseMainWindow(LanguageCode());
}

// Any nonzero enable turns the listed items on and 0 turns them off; the visibility of reset
// device still follows the platform.
void TMainForm::EnableMenusForPlatform(int enable) {
    const int platform = DevicePlatform.load();
    menuItem("mn_ResetDevice")->setVisible(platform == 0);
    menuItem("mn_ResearchDevice")->setVisible(platform == 1);
    menuItem("mn_Interrupt")->setEnabled(platform == 0);
    menuItem("mn_DebugCenter")->setEnabled(platform == 0);
    for (const char* name : {"mn_DefaultWorks", "mn_LoadWorks", "mn_SaveWorks", "mn_LoadFromDevice",
                             "mn_ResetDevice", "mn_EMGStopAll", "mn_ServoAllOnOff", "mn_AlarmReset",
                             "mn_ModeChange1", "mn_LanguageSelect", "mn_BasicOpContainer",
                             "mn_AdvOpContainer", "mn_MotEnvConfig"})
        menuItem(name)->setEnabled(enable != 0);
}

void TMainForm::ResetToolbarImages() {
    for (int t : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        onToolBarMouseLeave(t);
    // With no axes present, no toolbar mark stays visible.
    if (AxesPresent.load() == 0)
        for (int i = 3; i <= 12; ++i)
            imgActive[i]->hide();
}

void TMainForm::MotStatus_Disable(int sheetIndex) {
    pnlMotStatus->hide();
    // The bottom background stays only under the settings sheet.
    pnlWorkBgBottom->setVisible(sheetIndex == PageSettings);
}

void TMainForm::MotStatus_Enable() {
    pnlMotStatus->show();
    pnlWorkBgBottom->show();
}
