#pragma once
// Waits on the GUI thread that keep the event loop turning (a device call
// with IsBlocking 0 pumps every event while it waits for its axes). A
// platform switch or shut-down begun from inside such a wait would free the
// library and the page the wait is still in, so those commands are held back
// and run again from the event loop once the last wait has ended.
#include <functional>

// Marks one wait for its lifetime (GUI thread only).
class GuiWaitScope {
public:
    GuiWaitScope();
    ~GuiWaitScope();
    GuiWaitScope(const GuiWaitScope&) = delete;
    GuiWaitScope& operator=(const GuiWaitScope&) = delete;
};

// How many waits run now.
int GuiWaitDepth();

// When a wait runs: keeps resume to run from the event loop after the last
// wait has ended, and returns true (the caller stops). Otherwise false.
bool DeferWhileGuiWait(std::function<void()> resume);
