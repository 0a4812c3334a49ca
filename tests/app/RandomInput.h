#pragma once
// Random user input over whatever the program shows: the windows are walked
// afresh before every action, so a new page, dialog or control is covered
// without naming it here. An action is planned first (its log line names the
// window, the control's path and the value) and then run, so that a crash
// inside it still leaves the line behind.
//
// Where the input goes: an open menu or other pop-up takes it alone, else the
// top modal window, else every shown window. Clicks and keys arrive as the
// window system delivers them, at the control's top-level window; keys go to
// the focused control of the window last clicked or typed into, as under a
// click-to-focus window manager. A menu opens by a click on what opens it
// (its title, or what a click or right click was seen to open it by), and
// its commands are clicked in the pop-ups; a window closes by the window
// manager's close request. Choices depend only on the seed and the shown
// widget tree (windows in the order of their names, controls in the order
// their parents hold them).
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace randominput {

class Rng {
public:
    explicit Rng(uint64_t seed) : gen_(seed) {}
    // 0 .. n-1; n > 0.
    size_t below(size_t n) { return size_t(gen_() % n); }
    bool percent(int p) { return below(100) < size_t(p); }
    template <typename T>
    const T& pick(const std::vector<T>& v) { return v[below(v.size())]; }

private:
    std::mt19937_64 gen_;
};

// One action: its log line, then what it does.
struct Planned {
    QString text;
    std::function<void()> run;
    explicit operator bool() const { return bool(run); }
};

// A program-level action offered beside the generic ones (a language or
// platform switch); plan returns an empty Planned when it cannot run now.
struct Extra {
    const char* kind;
    int weight;
    std::function<Planned(Rng&)> plan;
};

struct Options {
    // Controls and menu items never used (they would end the program or
    // start another one); a skipped widget's children are skipped too.
    std::function<bool(const QWidget*)> skipWidget;
    std::function<bool(const QAction*)> skipAction;
    // Windows never closed by the input (the main window).
    std::function<bool(const QWidget*)> keepOpen;
    // The control a left click on opens the menu (a menu bar's title), or
    // null; other menus open as a click was seen to open them.
    std::function<QWidget*(const QMenu*)> menuTitle;
    // File dialogs are answered, never browsed: cancelled, or given a file
    // in this folder.
    QString fileFolder;
    std::vector<Extra> extras;
};

class Chooser {
public:
    Chooser(uint64_t seed, Options options);

    // The next action for the windows shown now (always one: at worst a
    // pause).
    Planned next();
    // Only what closes the top pop-up or modal window (or nothing when none is
    // shown): for the end of a run.
    Planned closeTop();

    Rng& rng() { return rng_; }

private:
    Options options_;
    Rng rng_;
};

// Input as the window system delivers it, as the actions give it. A left
// click at pos of w (the pointer moves there, the button goes down and up),
// which activates w's window as a window manager does.
void LeftClick(QWidget* w, QPoint pos);
// A key pressed and released, inside the presses of its modifiers, at a
// window, which becomes the active one (unless a pop-up or modal window holds
// the input); it goes to the window's focused control unless a shortcut takes it.
void PressKey(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {});
// A menu's command picked by hand: a left click on title opens the menu, then
// a click on each item down to the command (a submenu's item opens it). True
// when the command's item was clicked and no modal loop ran other actions on
// the way.
bool PickMenuCommand(QWidget* title, QAction* command);
// The window manager's close request (Alt+F4, the frame's close button) at a
// top-level window; Qt drops it while a modal window blocks the window.
void RequestClose(QWidget* window);

// "Class#objectName" of each widget from the window down to w; an unnamed
// one is "Class[i]", its place among its parent's children of that class.
QString PathOf(const QWidget* w);
// The window's name in the log: "Class#objectName" and its title when it has one.
QString WindowName(const QWidget* window);

} // namespace randominput
