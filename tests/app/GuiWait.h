#pragma once
// Waits on the GUI thread, events turning, until a condition holds. Unlike
// Qt's QTRY macros, which return silently from a GoogleTest body when they
// time out, a false result here is checked by the caller and fails the test.
#include <QDeadlineTimer>
#include <QTest>

#include <functional>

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

} // namespace axtest
