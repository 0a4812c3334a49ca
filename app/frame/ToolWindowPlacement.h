#pragma once
// Where the frame's tool windows and dialogs open and how they close. A
// managed window opens over the main window, centred on it; one opened while
// another managed window already stands there is cascaded down and right.
// It never leaves its title off the screen. Escape closes it (a dialog
// already rejects on Escape).
class QWidget;

// Places the window over the main window now (before it is shown).
void PlaceOverMainWindow(QWidget* window);
// Places the window every time it is shown from hidden, and closes it on Escape.
void ManageToolWindow(QWidget* window);
// Closes every shown window of the program but that one, each through its
// own close handler; a window that refuses is hidden. Any window left on the
// screen would keep the program running once the main window has closed.
void CloseOtherWindows(const QWidget* except);
