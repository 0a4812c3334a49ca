#include "GuiWaits.h"

#include <QCoreApplication>
#include <QTimer>

#include <vector>

namespace {
int depth = 0;
std::vector<std::function<void()>>& held() {
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

GuiWaitScope::GuiWaitScope() { ++depth; }

GuiWaitScope::~GuiWaitScope() {
    if (--depth > 0 || held().empty())
        return;
    auto list = std::move(held());
    held().clear();
    // From the event loop, outside whatever called the wait, one after the
    // other: each may ask a question, and the message box is one dialog that
    // cannot be opened again from inside its own modal loop.
    QTimer::singleShot(0, QCoreApplication::instance(), [list = std::move(list)]() mutable {
        for (auto& resume : list)
            resume();
    });
}

int GuiWaitDepth() { return depth; }

bool DeferWhileGuiWait(std::function<void()> resume) {
    if (depth == 0)
        return false;
    held().push_back(std::move(resume));
    return true;
}
