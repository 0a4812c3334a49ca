/*
 * Fills the page registry with factories that build placeholder widgets for every work page, the
 * status strip, the device list, the monitor container, each monitor and four tool windows. Work
 * pages and monitors get their own index, and tool windows get a form name and caption. The work
 * menu is registered by RegisterWorkMenu instead, and the page reset and default config are left
 * empty.
 */
#include "RegisterPlaceholders.h"

#include "PlaceholderPage.h"
#include "PlaceholderWindows.h"
#include "WorkMenuForm.h"
#include "WorkPageRegistry.h"

namespace {
template <class T, class... A>
auto factory(A... extra) {
    // Copies the extra arguments into the lambda, so each call builds a fresh T from the same
    // arguments with the owner passed last.
    return [=](QWidget* owner) { return std::make_unique<T>(extra..., owner); };
}
} // namespace

void RegisterPlaceholders() {
    WorkPageRegistry& r = PageRegistry();
    for (int i = FirstWorkPage; i <= LastWorkPage; ++i)
        r.pages[static_cast<size_t>(i)] = factory<PlaceholderPage>(i);
    r.statusStrip = factory<PlaceholderStatusStrip>();
    r.deviceList = factory<PlaceholderDeviceList>();
    r.monitorContainer = factory<PlaceholderMonitorContainer>();
    RegisterWorkMenu();
    for (int i = 0; i < MonitorContainerWindow::MonitorCount; ++i)
        r.monitors[static_cast<size_t>(i)] = factory<PlaceholderMonitor>(i);
    struct Tool {
        ToolWindow kind;
        const char* form;
        const char* caption;
    };
    static const Tool tools[] = {
        {ToolWindow::DebugCenter, "TDebugCenterForm", "Debug Center"},
        {ToolWindow::InterruptMonitor, "TInterruptMonitorForm", "Interrupt Monitor"},
        {ToolWindow::SpeedGraph, "TSpeedGraphForm", "Speed Graph"},
        {ToolWindow::Emulator3DConfig, "Tfrm3dEmulatorConfig", "3D View Configuration"},
    };
    for (const Tool& t : tools)
        r.tools[static_cast<size_t>(t.kind)] = [t](QWidget* owner) -> std::unique_ptr<QWidget> {
            return std::make_unique<PlaceholderToolWindow>(t.form, t.caption, owner);
        };
    // No page defaults yet: their sections stay zero until the pages come.
    r.pageReset = {};
    r.defaultConfig = {};
}
