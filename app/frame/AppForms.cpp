/*
 * Builds the program's start-up forms in a fixed order and publishes each one in its process-wide
 * pointer. The destructor undoes this in reverse: each pointer is set to null before its form is
 * freed. The main window's FormDestroy runs only after every other form is gone, and the message
 * box is deleted last. InitMainUnit belongs before the constructor, since it makes the message
 * box.
 */
#include "AppForms.h"

#include "MainForm.h"
#include "MoveFlags.h"
#include "MsgBox.h"
#include "PlatformBaseForm.h"
#include "PlatformSelectForm.h"
#include "StartupForm.h"
#include "WorkPageRegistry.h"

TPlatformSelectForm* PlatformSelectForm = nullptr;
DeviceListWindow* MonitoringForm = nullptr;
StatusStripWindow* AxesStatusPannelForm = nullptr;
WorkMenuWindow* WorkMenuForm = nullptr;
QWidget* StartupForm = nullptr;
QWidget* DebugCenterForm = nullptr;
QWidget* InterruptMonitorForm = nullptr;
QWidget* SpeedGraphForm = nullptr;
QPointer<QWidget> Emulator3DConfigForm;

std::function<std::unique_ptr<QWidget>()> AppForms::MakeBasePage;

void InitMainUnit() {
    CreateMsgBox();
    ClearMoveFlags();
}

AppForms::AppForms() {
    main_ = std::make_unique<TMainForm>();
    main_->FormCreate();  // the library is bound before the poller's first pass

    base_ = MakeBasePage ? MakeBasePage() : nullptr;
    // qobject_cast yields null when MakeBasePage is unset or makes a widget of another type, so
    // PlatformBaseForm can stay null while base_ still owns the widget.
    PlatformBaseForm = qobject_cast<TPlatformBaseForm*>(base_.get());

    select_ = std::make_unique<TPlatformSelectForm>();
    PlatformSelectForm = select_.get();

    deviceList_ = MakeDeviceList(nullptr);
    MonitoringForm = deviceList_.get();
    strip_ = MakeStatusStrip(nullptr);
    AxesStatusPannelForm = strip_.get();
    workMenu_ = MakeWorkMenu(nullptr);
    WorkMenuForm = workMenu_.get();

    // A null form is not stored, but its raw pointer (null) is still returned, so a tool window
    // MakeToolWindow does not make leaves its variable null.
    auto keep = [this](std::unique_ptr<QWidget> w) {
        QWidget* raw = w.get();
        if (w)
            others_.push_back(std::move(w));
        return raw;
    };
    StartupForm = keep(std::make_unique<TStartupForm>());
    DebugCenterForm = keep(MakeToolWindow(ToolWindow::DebugCenter, nullptr));
    InterruptMonitorForm = keep(MakeToolWindow(ToolWindow::InterruptMonitor, nullptr));
    SpeedGraphForm = keep(MakeToolWindow(ToolWindow::SpeedGraph, nullptr));
}

AppForms::~AppForms() {
    // Reverse order of creation; the main window goes last, its pages first.
    SpeedGraphForm = InterruptMonitorForm = DebugCenterForm = StartupForm = nullptr;
    // Popping from the back frees the speed graph first and the start-up picture last.
    while (!others_.empty())
        others_.pop_back();
    WorkMenuForm = nullptr;
    workMenu_.reset();
    AxesStatusPannelForm = nullptr;
    strip_.reset();
    MonitoringForm = nullptr;
    deviceList_.reset();
    PlatformSelectForm = nullptr;
    select_.reset();
    PlatformBaseForm = nullptr;
    base_.reset();
    if (main_)
        main_->FormDestroy();
    main_.reset();
    DeleteMsgBox();
}
