#pragma once
// Waits on the GUI thread, events turning, until a condition holds. Unlike
// Qt's QTRY macros, which return silently from a GoogleTest body when they
// time out, a false result here is checked by the caller and fails the test.
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace axtest {

inline bool waitForGui(const std::function<bool()>& pred, int limitMs = 30000) {
    QDeadlineTimer deadline(limitMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QTest::qWait(5);
    }
    return true;
}

// A test's virtual clock moved on by `step` at every turn of the GUI thread's
// events while `user` runs (a press or click whose handler may wait for what
// the clock moves, pumping events as it waits) and then while `pending`
// holds. What is waited for may need real time besides ticks (a page's 10 ms
// poll, the networked library's wait for an axis still for 100 ms), which a
// fast build spends in few steps: so no count of steps or span of the clock
// stops it, only the real time of `limitMs`. Then the test fails, naming
// `what`, and the first of `waysOut` runs (what a user does to end it: a
// release, a stop click), the clock going on for it to be seen; at each
// further limit the next. With none left, or when a step fails, the clock
// stops and the result is false; true once nothing is pending.
inline bool runClocked(const std::string& what, const std::function<bool()>& step, const std::function<void()>& user,
                       const std::function<bool()>& pending, std::vector<std::function<void()>> waysOut = {},
                       int limitMs = 30000) {
    QTimer clock;
    clock.setInterval(0);
    QDeadlineTimer deadline(limitMs);
    std::size_t tried = 0;
    long steps = 0;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << what << " still pending after " << (tried + 1) * limitMs / 1000 << " s, " << steps
                          << " steps of the clock"
                          << (tried < waysOut.size() ? "; way out " + std::to_string(tried + 1) + " taken" : "");
            if (tried == waysOut.size()) {
                clock.stop();
                return;
            }
            deadline.setRemainingTime(limitMs);
            waysOut[tried++]();
        }
        if (!step()) {
            ADD_FAILURE() << "the clock did not move on after " << steps << " steps, " << what << " pending";
            clock.stop();
            return;
        }
        ++steps;
    });
    clock.start();
    if (user)
        user();
    const auto waiting = [&] { return pending && pending(); };
    while (clock.isActive() && waiting())
        QTest::qWait(1);
    clock.stop();
    return tried == 0 && !waiting();
}

} // namespace axtest
