#pragma once
// A wheel turned as the window system delivers it: a spontaneous event to the
// control's top-level window, which hands it on to the control under the
// pointer and, as on a desktop, first gives the focus by that control's focus
// policy and only then runs the program's event filters. A wheel sent to a
// control with sendEvent skips both steps.
#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace axtest {

// angle in eighths of a degree: 120 is one notch away from the user (up).
// False when the control's window has no window-system window to receive it.
inline bool TurnWheel(QWidget* w, QPoint pos, int angle) {
    QWidget* top = w->window();
    QWindow* window = top->windowHandle();
    if (!window)
        return false;
    QWheelEvent e(w->mapTo(top, QPointF(pos)), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, angle),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(window, &e);
    return true;
}

} // namespace axtest
