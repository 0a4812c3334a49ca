#pragma once
// The program as host of the libraries: their message boxes, the message
// pump of their waits and the log hot keys (Alt+F11, Alt+F12) go through
// the host hooks to the GUI; an exception out of any handler is shown and
// the program goes on.
#include <QApplication>

class AxioraApplication : public QApplication {
public:
    AxioraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Sets the host hooks for the GUI thread (call on it, after the application exists).
void InstallProgramHost(QApplication& app);
// Removes them again.
void RemoveProgramHost(QApplication& app);

// The key flags of the host's key hook for a key event: bit 29 Alt held,
// bit 30 key was down before, bit 31 key going up.
long KeyFlagsFor(bool altHeld, bool wasDown, bool goingUp);
