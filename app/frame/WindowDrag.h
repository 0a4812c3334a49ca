#pragma once
// Moves a frameless window when the user drags a part of it: through the
// window system's own move where it offers one, else by following the
// pointer (the offscreen platform has none). A press alone moves nothing:
// the move starts once the pointer has travelled the platform's drag
// distance with the button held, so a click never leaves the window stuck
// to the pointer under a window manager that moves from its own grab.
#include <QPoint>

class QEvent;
class QWidget;
class QWindow;

class WindowDrag {
public:
    // Feed every mouse event of the drag handle; true when the event was used.
    bool handle(QWidget* window, QEvent* event);

    // How a drag hands the window to the window system's move (true when it
    // took it); tests put an observer here.
    using SystemMoveFn = bool (*)(QWindow*);
    static SystemMoveFn& SystemMove();

private:
    enum class State { Idle, Pressed, Following };
    State state_ = State::Idle;
    QPoint press_;   // global pointer at the press
    QPoint offset_;  // pointer from the window's corner at the press
};
