#pragma once
// The forms the program makes at start, in the order of old, each kept in
// its process-wide variable; and the unit start-up that runs before them.
#include "DeviceListWindow.h"
#include "StatusStripWindow.h"
#include "WorkMenuWindow.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TMainForm;
class TPlatformSelectForm;

extern TPlatformSelectForm* PlatformSelectForm;
extern DeviceListWindow* MonitoringForm;
extern StatusStripWindow* AxesStatusPannelForm;
extern WorkMenuWindow* WorkMenuForm;
extern QWidget* StartupForm;
extern QWidget* DebugCenterForm;
extern QWidget* InterruptMonitorForm;
extern QWidget* SpeedGraphForm;
// The 3D view's range dialog: made on demand by the view's "Configuration"
// and by the settings command, null until then and after its Close.
extern QPointer<QWidget> Emulator3DConfigForm;

// Before any form: the message box, the motion-state texts, the move flags.
void InitMainUnit();

// Creates the forms in order: main window (constructed, then its OnCreate),
// hidden base page, platform chooser, device list, status strip, work menu,
// start-up picture, debug center, interrupt monitor, speed graph. The
// message box of old, the 3D range dialog, the update-interval dialog and
// the spare spline page are made when first needed. Freed in reverse order.
class AppForms {
public:
    AppForms();
    ~AppForms();
    AppForms(const AppForms&) = delete;
    AppForms& operator=(const AppForms&) = delete;

    TMainForm* mainForm() const { return main_.get(); }

    // The hidden base page (it starts the status poller), set by the
    // program before the forms are made.
    static std::function<std::unique_ptr<QWidget>()> MakeBasePage;

private:
    std::unique_ptr<TMainForm> main_;
    std::unique_ptr<QWidget> base_;
    std::unique_ptr<TPlatformSelectForm> select_;
    std::unique_ptr<DeviceListWindow> deviceList_;
    std::unique_ptr<StatusStripWindow> strip_;
    std::unique_ptr<WorkMenuWindow> workMenu_;
    std::vector<std::unique_ptr<QWidget>> others_;
};
