/*
 * Fills the shared page registry with factories for the status windows. Each slot gets a lambda
 * that builds its form under the given owner and returns it as a unique pointer, so no window is
 * constructed here; a form is built only when whoever holds the registry calls that slot. The
 * monitors occupy slots 0 to 3, and the tool windows are keyed by their ToolWindow value cast to
 * an index. Each slot is written once, so the order of the assignments does not matter.
 */
#include "RegisterStatusWindows.h"

#include "AxesStatusPannelForm.h"
#include "DebugCenterForm.h"
#include "Emul3DConfig.h"
#include "InterruptMonitorForm.h"
#include "MonitoringForm.h"
#include "MotStatus3D.h"
#include "MotStatusMotionIO.h"
#include "MotStatusMotionInfo.h"
#include "MotStatusWholePosVel.h"
#include "MotionStatusForm.h"
#include "SpeedGraphForm.h"
#include "WorkPageRegistry.h"

void RegisterStatusWindows() {
    WorkPageRegistry& r = PageRegistry();
    r.statusStrip = [](QWidget* owner) { return std::make_unique<TAxesStatusPannelForm>(owner); };
    r.monitorContainer = [](QWidget* owner) { return std::make_unique<TMotionStatusForm>(owner); };
    r.monitors[0] = [](QWidget* owner) { return std::make_unique<TMotStatus3DForm>(owner); };
    // The tool lambdas spell out std::unique_ptr<QWidget> as their return type, so the pointer to
    // the derived form is converted to the base type before it is returned.
    r.tools[static_cast<size_t>(ToolWindow::Emulator3DConfig)] = [](QWidget* owner) -> std::unique_ptr<QWidget> {
        return std::make_unique<Tfrm3dEmulatorConfig>(owner);
    };
    r.tools[static_cast<size_t>(ToolWindow::InterruptMonitor)] = [](QWidget* owner) -> std::unique_ptr<QWidget> {
        return std::make_unique<TInterruptMonitorForm>(owner);
    };
    r.tools[static_cast<size_t>(ToolWindow::DebugCenter)] = [](QWidget* owner) -> std::unique_ptr<QWidget> {
        return std::make_unique<TDebugCenterForm>(owner);
    };
    r.monitors[1] = [](QWidget* owner) { return std::make_unique<TMotStatus_MotionIO>(owner); };
    r.monitors[3] = [](QWidget* owner) { return std::make_unique<TMotStatusWholePosVelForm>(owner); };
    r.tools[static_cast<size_t>(ToolWindow::SpeedGraph)] = [](QWidget* owner) -> std::unique_ptr<QWidget> {
        return std::make_unique<TSpeedGraphForm>(owner);
    };
    r.monitors[2] = [](QWidget* owner) { return std::make_unique<TMotStatus_MotionInfo>(owner); };
    r.deviceList = [](QWidget* owner) { return std::make_unique<TMonitoringForm>(owner); };
}
