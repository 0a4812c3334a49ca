#pragma once
// The factories through which the frame makes its pages and windows, and the
// hooks through which the work-data reset reaches the pages' defaults. Each
// page and window registers its own factory at start, so the frame never
// names a page class.
#include "DeviceListWindow.h"
#include "MonitorContainerWindow.h"
#include "MonitorWindow.h"
#include "PageIndex.h"
#include "StatusStripWindow.h"
#include "ToolWindow.h"
#include "WorkMenuWindow.h"
#include "WorkPage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

struct WorkPageRegistry {
    template <class T>
    using Factory = std::function<std::unique_ptr<T>(QWidget* owner)>;

    // By PageIndex; only 3 to 14 are used.
    std::array<Factory<WorkPage>, PageSheetCount> pages;
    Factory<StatusStripWindow> statusStrip;
    Factory<DeviceListWindow> deviceList;
    Factory<MonitorContainerWindow> monitorContainer;
    // The container's monitors by number (0 3D view .. 3 position grid).
    std::array<Factory<MonitorWindow>, MonitorContainerWindow::MonitorCount> monitors;
    Factory<WorkMenuWindow> workMenu;
    std::array<Factory<QWidget>, static_cast<std::size_t>(ToolWindow::Count)> tools;

    // The free functions that write a page's defaults into the block of the
    // current platform (ResetP2PWorkData and its like), by PageIndex.
    std::array<std::function<void()>, PageSheetCount> pageReset;
    // Default*Config: the default motion configuration written into the
    // configuration image of a platform (0 PCI, 1 NWIO, 2 RTEX, 3 MECH).
    std::array<std::function<void(uint8_t* image, std::size_t size)>, 4> defaultConfig;
};

// The process's registry (GUI thread).
WorkPageRegistry& PageRegistry();

// Each returns null when nothing is registered for that index or kind.
std::unique_ptr<WorkPage> MakeWorkPage(int pageIndex, QWidget* owner);
std::unique_ptr<StatusStripWindow> MakeStatusStrip(QWidget* owner);
std::unique_ptr<DeviceListWindow> MakeDeviceList(QWidget* owner);
std::unique_ptr<MonitorContainerWindow> MakeMonitorContainer(QWidget* owner);
std::unique_ptr<MonitorWindow> MakeMonitor(int index, QWidget* owner);
std::unique_ptr<WorkMenuWindow> MakeWorkMenu(QWidget* owner);
std::unique_ptr<QWidget> MakeToolWindow(ToolWindow kind, QWidget* owner);

// Runs a registered hook; false when there is none (or the index is out of range).
bool RunPageReset(int pageIndex);
bool RunDefaultConfig(int platform, uint8_t* image, std::size_t size);

// Frees a page as the shut-down does: its close handler runs, then the
// frame waits until no worker of the page runs, then it is deleted.
void FreeWorkPage(std::unique_ptr<WorkPage>& page);
