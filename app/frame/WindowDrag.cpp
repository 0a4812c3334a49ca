/*
 * Moves a window through a small press, move and release state machine. A left press records where
 * it happened, and moves shorter than the drag distance are swallowed. The first longer move
 * offers the window to the system move. Only if that is refused, or there is no window handle,
 * does each later move place the window at the pointer minus the press offset. The system-move
 * function is a replaceable static, so tests can observe or refuse it.
 */
#include "WindowDrag.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {
bool startSystemMove(QWindow* window) { return window->startSystemMove(); }
} // namespace

WindowDrag::SystemMoveFn& WindowDrag::SystemMove() {
    static SystemMoveFn fn = startSystemMove;
    return fn;
}

bool WindowDrag::handle(QWidget* window, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        state_ = State::Pressed;
        press_ = me->globalPosition().toPoint();
        // Example: a press at (500, 300) with the frame's corner at (400, 280) gives (100, 20); a
        // later move to (520, 330) puts the corner at (420, 310).
        offset_ = press_ - window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        if (state_ == State::Idle)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        if (!(me->buttons() & Qt::LeftButton)) {
            // The release went elsewhere (a grab of the window system's).
            state_ = State::Idle;
            return false;
        }
        const QPoint at = me->globalPosition().toPoint();
        if (state_ == State::Pressed) {
            if ((at - press_).manhattanLength() < QApplication::startDragDistance())
                return true;
            QWindow* handle = window->windowHandle();
            if (handle && SystemMove()(handle)) {
                // The window system moves the window until the release, which
                // it keeps to itself.
                state_ = State::Idle;
                return true;
            }
            state_ = State::Following;
        }
        window->move(at - offset_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (state_ == State::Idle || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        state_ = State::Idle;
        return true;
    default:
        return false;
    }
}
