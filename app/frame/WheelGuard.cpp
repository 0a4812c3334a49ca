#include "WheelGuard.h"

#include "ProgramFilter.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace {

// A scroll bar is the scrolled area's own: it takes the wheel without the focus.
bool guarded(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
           (qobject_cast<const QAbstractSlider*>(o) && !qobject_cast<const QScrollBar*>(o));
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Polish && guarded(watched)) {
            // Qt gives a wheel from the window system the focus by the
            // control's policy before any filter sees it: these take the
            // focus by a click or Tab only, so the focus the check below
            // finds is still the one the user left.
            auto* w = static_cast<QWidget*>(watched);
            if (w->focusPolicy() == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (e->type() != QEvent::Wheel || !guarded(watched))
            return false;
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (focus && (focus == w || w->isAncestorOf(focus)))
            return false;
        // Left unaccepted, the wheel goes on to the parents (a scrolled area).
        e->ignore();
        return true;
    }
};

} // namespace

void InstallWheelGuard() { InstallProgramFilter<WheelGuard>(); }
