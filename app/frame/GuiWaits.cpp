#include "GuiWaits.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {
std::vector<GuiWaitScope*>& running() {
    static std::vector<GuiWaitScope*> list;
    return list;
}
std::vector<std::function<void()>>& held() {
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

GuiWaitScope::GuiWaitScope() { running().push_back(this); }

GuiWaitScope::GuiWaitScope(std::function<void()> stop) : stop_(std::move(stop)) { running().push_back(this); }

GuiWaitScope::~GuiWaitScope() {
    auto& list = running();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    if (!list.empty() || held().empty())
        return;
    auto resume = std::move(held());
    held().clear();
    // From the event loop, outside whatever called the wait, one after the
    // other: each may ask a question, and the message box is one dialog that
    // cannot be opened again from inside its own modal loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [resume = std::move(resume)]() mutable {
        for (auto& r : resume)
            r();
    });
}

int GuiWaitDepth() { return int(running().size()); }

void StopGuiWaits() {
    // Innermost first; a stop may end a wait, so each is looked up again.
    for (;;) {
        auto& list = running();
        auto it = std::find_if(list.rbegin(), list.rend(),
                               [](const GuiWaitScope* w) { return w->stop_ && !w->stopped_; });
        if (it == list.rend())
            return;
        GuiWaitScope* w = *it;
        w->stopped_ = true;
        auto stop = w->stop_;
        stop();
    }
}

bool DeferWhileGuiWait(std::function<void()> resume) {
    if (running().empty())
        return false;
    StopGuiWaits();
    if (running().empty())
        return false;
    held().push_back(std::move(resume));
    return true;
}
