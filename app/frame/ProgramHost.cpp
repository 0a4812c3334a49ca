/*
 * Connects the library host hooks to Qt. InstallProgramHost sets the message, pump and timed-pump
 * hooks, plus an application-wide filter that passes Alt+F11 and Alt+F12 to the host's key hook.
 * RemoveProgramHost clears the hooks and deletes the filter. Message boxes appear only on the GUI
 * thread; from any other thread the text goes to stderr. AxioraApplication wraps every event
 * delivery, so an exception from a handler becomes an error box and the program goes on.
 */
#include "ProgramHost.h"

#include "AxioraHost.h"

#include <QKeyEvent>
#include <QMessageBox>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

constexpr unsigned VkF11 = 0x7A;
constexpr unsigned VkF12 = 0x7B;
constexpr unsigned MbOkCancel = 1;
constexpr unsigned MbYesNo = 4;

bool onGuiThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

int messageHook(void*, const char* text, const char* caption, unsigned flags) {
    const QString t = QString::fromUtf8(text ? text : "");
    const QString c = QString::fromUtf8(caption ? caption : "");
    // A widget may not be created off the GUI thread, so a worker's message is logged and answered
    // as OK.
    if (!onGuiThread()) {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        return 1;
    }
    // The low four bits of flags choose the buttons: 1 asks OK/Cancel, 4 asks Yes/No, and anything
    // else shows an information box. The answers use the host's codes 1 OK, 2 Cancel, 6 Yes and 7
    // No.
    const unsigned kind = flags & 0xF;
    if (kind == MbOkCancel)
        return QMessageBox::question(nullptr, c, t, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok ? 1 : 2;
    if (kind == MbYesNo)
        return QMessageBox::question(nullptr, c, t, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes ? 6 : 7;
    QMessageBox::information(nullptr, c, t);
    return 1;
}

void pumpHook(void*, int all) {
    // A nonzero all drains every pending event; zero processes events for at most 1 ms.
    if (all)
        QCoreApplication::processEvents();
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Pending events for at most maxMs; processEvents stops early once none is left.
void timedPumpHook(void*, unsigned maxMs) {
    // The cap at 2^30 keeps the unsigned wait inside int range before the cast.
    QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::min<unsigned>(maxMs, 1u << 30)));
}

class KeyForwarder : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            auto* ke = static_cast<QKeyEvent*>(e);
            const bool alt = ke->modifiers() & Qt::AltModifier;
            const int key = ke->key();
            if (alt && (key == Qt::Key_F11 || key == Qt::Key_F12) && watched->isWidgetType()) {
                // Both press and release are forwarded. Release sets the going-up flag, and
                // release or autorepeat sets the was-down flag. For example, releasing Alt+F12
                // sends VkF12 with flags 1 | 1<<29 | 1<<30 | 1<<31.
                const bool up = e->type() == QEvent::KeyRelease;
                axHostForwardKey(key == Qt::Key_F11 ? VkF11 : VkF12,
                                 KeyFlagsFor(true, ke->isAutoRepeat() || up, up));
            }
        }
        // The event is always passed on, so widgets still receive the key.
        return QObject::eventFilter(watched, e);
    }
};

KeyForwarder* forwarder = nullptr;

} // namespace

long KeyFlagsFor(bool altHeld, bool wasDown, bool goingUp) {
    // Bits 0..15 hold the repeat count, which is always 1 here; a first Alt+F11 press gives 1 |
    // 1<<29.
    long flags = 1;  // repeat count
    if (altHeld)
        flags |= 1L << 29;
    if (wasDown)
        flags |= 1L << 30;
    if (goingUp)
        flags |= 1L << 31;
    return flags;
}

AxioraApplication::AxioraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool AxioraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, applicationDisplayName(), QString::fromUtf8(e.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, applicationDisplayName(), QString());
    }
    // Reached only after an exception; false reports the event as unhandled.
    return false;
}

void InstallProgramHost(QApplication& app) {
    axHostSetMessageHook(messageHook, nullptr);
    axHostSetPumpHook(pumpHook, nullptr);
    axHostSetTimedPumpHook(timedPumpHook, nullptr);
    // The check keeps a second install from adding a second filter.
    if (!forwarder) {
        forwarder = new KeyForwarder(&app);
        app.installEventFilter(forwarder);
    }
}

void RemoveProgramHost(QApplication& app) {
    axHostSetMessageHook(nullptr, nullptr);
    axHostSetPumpHook(nullptr, nullptr);
    axHostSetTimedPumpHook(nullptr, nullptr);
    if (forwarder) {
        app.removeEventFilter(forwarder);
        // The filter was parented to app, but it is deleted here so a later install can make a
        // fresh one.
        delete forwarder;
        forwarder = nullptr;
    }
}
