/*
 * Builds the frame's pages and windows through factories held in one function-local static
 * registry. Each Make function returns null when no factory is set or the index is out of range,
 * so the parts must register before the frame asks for them. The reset and default-config hooks
 * run the same way and report whether one ran. FreeWorkPage fixes the order in which a page ends.
 */
#include "WorkPageRegistry.h"

#include "ToolWindowPlacement.h"

#include <QWidget>

WorkPageRegistry& PageRegistry() {
    static WorkPageRegistry registry;
    return registry;
}

namespace {
// An empty factory yields null instead of being called.
template <class T>
std::unique_ptr<T> make(const WorkPageRegistry::Factory<T>& f, QWidget* owner) {
    return f ? f(owner) : nullptr;
}
} // namespace

std::unique_ptr<WorkPage> MakeWorkPage(int pageIndex, QWidget* owner) {
    // IsWorkPage keeps the index within the pages array.
    if (!IsWorkPage(pageIndex))
        return nullptr;
    return make(PageRegistry().pages[static_cast<std::size_t>(pageIndex)], owner);
}

std::unique_ptr<StatusStripWindow> MakeStatusStrip(QWidget* owner) {
    return make(PageRegistry().statusStrip, owner);
}

std::unique_ptr<DeviceListWindow> MakeDeviceList(QWidget* owner) {
    return make(PageRegistry().deviceList, owner);
}

std::unique_ptr<MonitorContainerWindow> MakeMonitorContainer(QWidget* owner) {
    return make(PageRegistry().monitorContainer, owner);
}

std::unique_ptr<MonitorWindow> MakeMonitor(int index, QWidget* owner) {
    if (index < 0 || index >= MonitorContainerWindow::MonitorCount)
        return nullptr;
    return make(PageRegistry().monitors[static_cast<std::size_t>(index)], owner);
}

std::unique_ptr<WorkMenuWindow> MakeWorkMenu(QWidget* owner) {
    return make(PageRegistry().workMenu, owner);
}

// Kinds past the array give null without a factory call.
std::unique_ptr<QWidget> MakeToolWindow(ToolWindow kind, QWidget* owner) {
    const auto i = static_cast<std::size_t>(kind);
    if (i >= PageRegistry().tools.size())
        return nullptr;
    auto window = make(PageRegistry().tools[i], owner);
    // Every tool window opens over the main window and closes on Escape.
    ManageToolWindow(window.get());
    return window;
}

bool RunPageReset(int pageIndex) {
    if (pageIndex < 0 || pageIndex >= PageSheetCount)
        return false;
    const auto& hook = PageRegistry().pageReset[static_cast<std::size_t>(pageIndex)];
    if (!hook)
        return false;
    hook();
    return true;
}

// Platforms 0..3 match the four slots of defaultConfig; a null image is refused.
bool RunDefaultConfig(int platform, uint8_t* image, std::size_t size) {
    if (platform < 0 || platform > 3 || !image)
        return false;
    const auto& hook = PageRegistry().defaultConfig[static_cast<std::size_t>(platform)];
    if (!hook)
        return false;
    hook(image, size);
    return true;
}

// The close handler runs first, so the page can stop its workers. The wait follows, so no worker
// is left running when the page is deleted.
void FreeWorkPage(std::unique_ptr<WorkPage>& page) {
    if (!page)
        return;
    page->OnClose();
    page->WaitUntilIdle();
    page.reset();
}
