#pragma once
// Waits on the GUI thread that keep the event loop turning (a device call
// with IsBlocking 0 pumps every event while it waits for its axes). A
// platform switch or shut-down begun from inside such a wait would free the
// library and the page the wait is still in, so those commands are held back
// and run again from the event loop once the last wait has ended. What the
// wait moves is stopped at once, though: the wait's own stop, when it has
// one, runs before the command is held back.
#include <functional>

// Marks one wait for its lifetime (GUI thread only).
class GuiWaitScope {
public:
    GuiWaitScope();
    // stop: ends what the wait waits for (the owning page's stop).
    explicit GuiWaitScope(std::function<void()> stop);
    ~GuiWaitScope();
    GuiWaitScope(const GuiWaitScope&) = delete;
    GuiWaitScope& operator=(const GuiWaitScope&) = delete;

private:
    friend void StopGuiWaits();
    std::function<void()> stop_;
    bool stopped_ = false;
};

// How many waits run now.
int GuiWaitDepth();

// Runs the stop of every wait that runs now, once per wait.
void StopGuiWaits();

// When a wait runs: stops what the waits move (StopGuiWaits), keeps resume
// to run from the event loop after the last wait has ended, and returns true
// (the caller stops). Otherwise false.
bool DeferWhileGuiWait(std::function<void()> resume);
