#pragma once
// Moves a frameless window when the user drags a part of it: through the
// window system's own move where it offers one, else by following the
// pointer (the offscreen platform has none).
#include <QPoint>

class QEvent;
class QWidget;

class WindowDrag {
public:
    // Feed every mouse event of the drag handle; true when the event was used.
    bool handle(QWidget* window, QEvent* event);

private:
    bool dragging_ = false;
    QPoint offset_;
};
