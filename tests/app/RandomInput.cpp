#include "RandomInput.h"

#include "WheelInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTreeView>
#include <QWindow>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace randominput {

namespace {

// --- Names -------------------------------------------------------------------

// The widget's own class, also where it declares no meta-object of its own.
QString classOf(const QWidget* w) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    const QString out = status == 0 ? QString::fromLatin1(name) : QString::fromLatin1(w->metaObject()->className());
    std::free(name);
    return out;
}

QString segment(const QWidget* w) {
    const QString cls = classOf(w);
    if (!w->objectName().isEmpty())
        return cls + QLatin1Char('#') + w->objectName();
    int index = 0;
    if (const QObject* parent = w->parent())
        for (const QObject* o : parent->children()) {
            if (o == w)
                break;
            if (typeid(*o) == typeid(*w))
                ++index;
        }
    return cls + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

QString quoted(QString text) {
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    if (text.size() > 40)
        text = text.left(39) + QChar(0x2026);
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString shownText(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    return w->property("text").toString();
}

QString describe(const QWidget* w) {
    const QString text = shownText(w);
    return text.trimmed().isEmpty() ? PathOf(w) : PathOf(w) + QLatin1Char(' ') + quoted(text);
}

QString actionName(const QAction* a) {
    QString name = a->objectName();
    if (name.isEmpty())
        name = QStringLiteral("(unnamed)");
    return name + QLatin1Char(' ') + quoted(a->text().remove(QLatin1Char('&')));
}

// --- Input events ------------------------------------------------------------
//
// Clicks and keys arrive as the window system delivers them: at the control's
// top-level window, through Qt's own handling of such input, which drops what
// a modal window blocks, closes a pop-up on a click beside it, gives the focus
// by the clicked control's policy, makes a double click of two quick presses
// and a context menu of the right button, and offers a key to the shortcut
// map (after the focused control's override) before the control has it.
// QTest's functions for a window take the same way but then turn the event
// loop, whose timer would run the next action inside this one.

// Actions planned so far: an input sequence that sees it change knows that a
// modal loop it opened ran other actions, in which the hand had gone on.
unsigned plannedActions = 0;

// The window system's clock of input events, in ms: the presses of separate
// clicks lie far apart, those of a double click close together.
int inputTime = 0;
constexpr int ApartMs = 5000;
constexpr int QuickMs = 20;

// What the event loop delivers between two events of a hand (posted events,
// the window system's own, such as the press a closing pop-up hands on),
// without the timers.
void settle() {
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers);
}

// The window the keyboard types into, as a click-to-focus window manager
// keeps it: the one last clicked or typed into.
QPointer<QWidget> focusedWindow;

// The window manager activates the window a hand goes to, unless a pop-up
// holds the input or a modal window blocks it.
void activate(QWidget* top) {
    if (QApplication::activePopupWidget() || !top->isVisible())
        return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != top)
        return;
    focusedWindow = top;
    if (QApplication::activeWindow() != top)
        QApplication::setActiveWindow(top);
}

// Where keys go now: a pop-up or a modal window takes them, else the window
// last activated (none when it is gone).
QWidget* keyboardWindow() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return focusedWindow && focusedWindow->isVisible() ? focusedWindow.data() : nullptr;
}

// One pointer event at the window, afterMs on the input clock.
void pointer(QWindow* window, QPointF at, QEvent::Type type, Qt::MouseButtons held, Qt::MouseButton button,
             int afterMs) {
    inputTime += afterMs;
    qt_handleMouseEvent(window, at, window->mapToGlobal(at), held, button, type, Qt::NoModifier, inputTime);
}

enum class Click { Left, Double, Right };

// The last click given while no pop-up was open, so that the menu it opened
// can be opened by it again.
struct SeenClick {
    QPointer<QWidget> control;
    QPoint at;
    Click how = Click::Left;
    unsigned action = 0;
} lastClick;

// A click at pos of w: the pointer moves there, the button goes down and up
// (twice for a double click). When the press opened a modal loop that ran
// other actions, the release came during it and is not sent again.
void clickAt(QWidget* w, QPoint pos, Click how) {
    QWidget* top = w->window();
    QPointer<QWindow> window = top->windowHandle();
    if (!window)
        return;
    const QPointF at = w->mapTo(top, QPointF(pos));
    activate(top);
    lastClick = QApplication::activePopupWidget() ? SeenClick{} : SeenClick{w, pos, how, plannedActions};
    const Qt::MouseButton button = how == Click::Right ? Qt::RightButton : Qt::LeftButton;
    const unsigned mark = plannedActions;
    auto going = [&] { return window && plannedActions == mark; };
    pointer(window, at, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, ApartMs);
    for (int i = 0; i < (how == Click::Double ? 2 : 1) && going(); ++i) {
        pointer(window, at, QEvent::MouseButtonPress, button, button, QuickMs);
        if (going())
            settle();
        if (going())
            pointer(window, at, QEvent::MouseButtonRelease, Qt::NoButton, button, QuickMs);
        if (going())
            settle();
    }
}

// Whether the shown modal window blocks the input to top.
bool blockedByModal(const QWidget* top) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (const QWidget* w = top; w; w = w->parentWidget())
        if (w == modal)
            return false;  // the modal window or one of its own
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    for (const QWidget* p = modal->parentWidget(); p; p = p->parentWidget())
        if (p == top)
            return true;  // a window-modal one blocks the windows it belongs to
    return false;
}

// The window manager's close request: a spontaneous close event at the
// window, which Qt hands to the window's close handler; Qt drops it while a
// modal window blocks the window.
void requestClose(QWidget* top) {
    QWindow* window = top->windowHandle();
    if (!window || blockedByModal(top))
        return;
    QCloseEvent e;
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(window, &e);
}

// A move of the pointer to pos of w, with no button held.
void moveTo(QWidget* w, QPoint pos) {
    QWidget* top = w->window();
    if (QWindow* window = top->windowHandle())
        pointer(window, w->mapTo(top, QPointF(pos)), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QuickMs);
}

// A key pressed and released at top's window, inside the presses of its
// modifier keys. As with a click, a modal loop that ran other actions ends it.
void pressKey(QWidget* top, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    static const struct {
        Qt::KeyboardModifier mod;
        int key;
    } modifiers[] = {{Qt::ShiftModifier, Qt::Key_Shift}, {Qt::ControlModifier, Qt::Key_Control},
                     {Qt::AltModifier, Qt::Key_Alt}};
    QPointer<QWindow> window = top->windowHandle();
    const unsigned mark = plannedActions;
    auto going = [&] { return window && plannedActions == mark; };
    Qt::KeyboardModifiers held;
    for (const auto& m : modifiers)
        if ((mods & m.mod) && going()) {
            qt_handleKeyEvent(window, QEvent::KeyPress, m.key, held);
            held |= m.mod;
        }
    if (going())
        qt_handleKeyEvent(window, QEvent::KeyPress, key, mods, text);
    if (going())
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, mods, text);
    for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m)
        if ((mods & m->mod) && going()) {
            qt_handleKeyEvent(window, QEvent::KeyRelease, m->key, held);
            held &= ~m->mod;
        }
}

// Qt's key codes of printable ASCII are the characters' codes (letters in
// upper case); anything else goes as text alone.
int keyOf(QChar c) {
    const char16_t u = c.toUpper().unicode();
    return u >= 0x20 && u < 0x7f ? int(u) : int(Qt::Key_unknown);
}

// The keyboard's focus given to w as a user gives it: by Tab where it takes
// the focus so (the presses of Tab between are left out), else by a click.
// False when it did not take the focus.
bool focusByHand(QWidget* w) {
    QPointer<QWidget> target = w;
    activate(w->window());
    if (w->focusPolicy() & Qt::TabFocus)
        w->setFocus(Qt::TabFocusReason);
    else if (w->focusPolicy() & Qt::ClickFocus)
        clickAt(w, w->rect().center(), Click::Left);
    if (!target)
        return false;
    const QWidget* f = target->window()->focusWidget();
    return f && (f == target || target->isAncestorOf(f));
}

// --- Menus -------------------------------------------------------------------

bool reachable(const QAction* a) { return a->isVisible() && a->isEnabled() && !a->isSeparator(); }

// A click on an item of a shown menu, the pointer resting on it first, so
// that a submenu opens without its delay's timer.
void clickItem(QMenu* menu, QAction* item) {
    menu->setActiveAction(item);
    clickAt(menu, menu->actionGeometry(item).center(), Click::Left);
}

// A click that opens menu, then a click on each item of path in the pop-up
// shown, a submenu's item opening the next. It stops where the pop-up is not
// the one the next item needs, or a modal loop ran other actions. True when
// the last item was clicked.
bool clickDown(QWidget* opener, QPoint at, Click how, QMenu* menu, const std::vector<QPointer<QAction>>& path) {
    const unsigned mark = plannedActions;
    clickAt(opener, at, how);
    QPointer<QMenu> shown = menu;
    for (const QPointer<QAction>& item : path) {
        if (plannedActions != mark || !item || !shown || QApplication::activePopupWidget() != shown ||
            !shown->actions().contains(item) || !reachable(item) || shown->actionGeometry(item).isEmpty())
            return false;
        QMenu* next = item->menu();
        clickItem(shown, item);
        shown = next;
    }
    return plannedActions == mark;
}

// --- Values ------------------------------------------------------------------

const char* const EdgeValues[] = {
    "0", "-0", "1", "-1", "0.5", "-0.001", "0.0000001", "2147483647", "-2147483648", "2147483648",
    "4294967295", "4294967296", "9223372036854775807", "-9223372036854775809", "1e308", "-1e308", "1e-308",
    "1e309", "nan", "inf", "-inf", "", " ", "abc", "1,5", "1.2.3", "--1", "+5", "0x1F", "32767", "-32768",
    "65535", "65536", "999999999.999999", "12abc", "-", ".", "e", "가나다", "%s%n", "\\", "'\"<>&",
};

QString randomValue(Rng& r) {
    switch (r.below(6)) {
    case 0:
    case 1:
        return QString::fromUtf8(EdgeValues[r.below(std::size(EdgeValues))]);
    case 2:
        return QString::number(int(r.below(2001)) - 1000);
    case 3:
        return QString::number(int64_t(r.below(uint64_t(1) << 33)) - (int64_t(1) << 32));
    case 4: {
        QString s = QString::number(int(r.below(200001)) - 100000) + QLatin1Char('.');
        for (size_t i = 0, n = 1 + r.below(6); i < n; ++i)
            s += QChar(u'0' + char16_t(r.below(10)));
        return s;
    }
    default:
        return QString(int(1 + r.below(300)), QLatin1Char('9'));
    }
}

// --- What is shown -----------------------------------------------------------

bool internal(const QWidget* w) { return w->objectName().startsWith(QLatin1String("qt_")); }

// One of the program's classes (they handle the mouse themselves), not one of Qt's.
bool customClass(const QWidget* w) { return !classOf(w).startsWith(QLatin1Char('Q')); }

// The shown top-level windows, in the order of their names.
std::vector<QWidget*> shownWindows() {
    std::vector<std::pair<QString, QWidget*>> named;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        const QRect g = w->geometry();
        named.push_back({WindowName(w) + QStringLiteral(" %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()), w});
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> out;
    for (const auto& n : named)
        out.push_back(n.second);
    return out;
}

// The controls of the windows in scope, by kind.
struct Controls {
    std::vector<QWidget*> buttons;   // buttons and the program's own controls
    std::vector<QWidget*> others;    // any other shown control (labels and panels with handlers)
    std::vector<QWidget*> edits;
    std::vector<QComboBox*> combos;
    std::vector<QTabBar*> tabs;
    std::vector<QAbstractItemView*> views;
    std::vector<QAbstractSlider*> sliders;
    std::vector<QMenu*> menus;       // menus not inside another menu
};

class Walker {
public:
    Walker(const Options& o, Controls& c) : o_(o), c_(c) {}

    void window(QWidget* w) {
        children(w);
        for (QMenu* m : w->findChildren<QMenu*>()) {
            bool sub = false;
            for (QObject* o : m->menuAction()->associatedObjects())
                sub = sub || qobject_cast<QMenu*>(o);
            const QList<QAction*> actions = m->actions();
            if (!sub && !skipped(m) &&
                std::any_of(actions.begin(), actions.end(), [this](QAction* a) { return usable(a); }))
                c_.menus.push_back(m);
        }
    }

    bool usable(const QAction* a) const { return reachable(a) && !(o_.skipAction && o_.skipAction(a)); }

private:
    bool skipped(const QWidget* w) const { return o_.skipWidget && o_.skipWidget(w); }

    void children(QWidget* parent) {
        for (QObject* o : parent->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || !w->isVisible() || !w->isEnabled() || w->width() <= 0 || w->height() <= 0 ||
                skipped(w))
                continue;
            control(w);
        }
    }

    void control(QWidget* w) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            c_.buttons.push_back(b);
            return;
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->count() > 0)
                c_.combos.push_back(c);
            if (c->isEditable() && c->lineEdit())
                c_.edits.push_back(c->lineEdit());
            return;
        }
        const bool line = qobject_cast<QLineEdit*>(w);
        if (line || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QPlainTextEdit*>(w)) {
            if (!w->property("readOnly").toBool())
                c_.edits.push_back(w);
            if (line)
                c_.others.push_back(w);  // a click too (the program's keypad answers some)
            return;
        }
        if (auto* t = qobject_cast<QTabBar*>(w)) {
            if (t->count() > 0)
                c_.tabs.push_back(t);
            return;
        }
        if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            if (v->model() && v->model()->rowCount(v->rootIndex()) > 0)
                c_.views.push_back(v);
            return;
        }
        if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
            c_.sliders.push_back(s);
            return;
        }
        bool leaf = true;
        for (QObject* o : w->children())
            if (auto* c = qobject_cast<QWidget*>(o); c && !c->isWindow() && c->isVisible() &&
                                                     !c->testAttribute(Qt::WA_TransparentForMouseEvents))
                leaf = false;
        if (leaf && !internal(w))
            (customClass(w) ? c_.buttons : c_.others).push_back(w);
        children(w);
    }

    const Options& o_;
    Controls& c_;
};

// The form a control belongs to: its nearest ancestor of the program's own
// classes (the window when none).
const QWidget* formOf(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget())
        if (customClass(p) || p->isWindow())
            return p;
    return w->window();
}

// A control of the list: first a form among those holding one, then a
// control of that form, so that the frame's many controls do not crowd out a
// page's or a dialog's few.
template <typename T>
T* pickSpread(Rng& rng, const std::vector<T*>& from) {
    std::vector<const QWidget*> forms;
    for (T* w : from)
        if (std::find(forms.begin(), forms.end(), formOf(w)) == forms.end())
            forms.push_back(formOf(w));
    const QWidget* form = rng.pick(forms);
    std::vector<T*> held;
    for (T* w : from)
        if (formOf(w) == form)
            held.push_back(w);
    return rng.pick(held);
}

// The control a click at pos of w reaches, and the point in its coordinates.
std::pair<QWidget*, QPoint> receiverAt(QWidget* w, QPoint pos) {
    QWidget* win = w->window();
    const QPoint at = w->mapTo(win, pos);
    QWidget* r = win->childAt(at);
    if (!r)
        r = win;
    return {r, r->mapFrom(win, at)};
}

// Indexes of a view a user can see by scrolling: top rows, and the rows
// under expanded items of a tree; at most 256.
std::vector<QModelIndex> indexesOf(QAbstractItemView* v) {
    std::vector<QModelIndex> out;
    QAbstractItemModel* m = v->model();
    auto* tree = qobject_cast<QTreeView*>(v);
    std::function<void(const QModelIndex&)> rows = [&](const QModelIndex& parent) {
        for (int r = 0; r < m->rowCount(parent) && out.size() < 256; ++r) {
            for (int c = 0; c < m->columnCount(parent) && out.size() < 256; ++c) {
                const QModelIndex i = m->index(r, c, parent);
                if (tree && tree->isColumnHidden(c))
                    continue;
                if (tree && tree->isRowHidden(r, parent))
                    break;
                out.push_back(i);
            }
            const QModelIndex first = m->index(r, 0, parent);
            if (tree && tree->isExpanded(first))
                rows(first);
        }
    };
    rows(v->rootIndex());
    return out;
}

}  // namespace

void LeftClick(QWidget* w, QPoint pos) { clickAt(w, pos, Click::Left); }

bool PickMenuCommand(QWidget* title, QAction* command) {
    // Up from the command to the menu the title opens.
    auto menuOf = [](const QAction* a) -> QMenu* {
        for (QObject* o : a->associatedObjects())
            if (auto* m = qobject_cast<QMenu*>(o))
                return m;
        return nullptr;
    };
    std::vector<QPointer<QAction>> path{command};
    QMenu* menu = menuOf(command);
    while (QMenu* up = menu ? menuOf(menu->menuAction()) : nullptr) {
        path.insert(path.begin(), menu->menuAction());
        menu = up;
    }
    return menu && clickDown(title, title->rect().center(), Click::Left, menu, path);
}

void RequestClose(QWidget* window) { requestClose(window); }

void PressKey(QWidget* window, int key, Qt::KeyboardModifiers mods, const QString& text) {
    activate(window);
    pressKey(window, key, mods, text);
}

QString PathOf(const QWidget* w) {
    QStringList parts;
    for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
        parts.prepend(segment(p));
    return parts.join(QLatin1Char('/'));
}

QString WindowName(const QWidget* window) {
    QString name = segment(window);
    if (!window->windowTitle().isEmpty())
        name += QLatin1Char(' ') + quoted(window->windowTitle());
    return name;
}

Chooser::Chooser(uint64_t seed, Options options) : options_(std::move(options)), rng_(seed) {}

namespace {

struct Kind {
    const char* name;
    int weight;
    std::function<Planned()> plan;
};

Planned choose(Rng& rng, std::vector<Kind> kinds) {
    // Each kind once at most, drawn by weight until one plans an action.
    while (!kinds.empty()) {
        int total = 0;
        for (const Kind& k : kinds)
            total += k.weight;
        int at = int(rng.below(size_t(total)));
        size_t i = 0;
        while (at >= kinds[i].weight)
            at -= kinds[i++].weight;
        if (Planned p = kinds[i].plan())
            return p;
        kinds.erase(kinds.begin() + long(i));
    }
    return {};
}

Planned pause() {
    return {QStringLiteral("pause"), [] {}};
}

// A key pressed while top has the keyboard; the log names the control with
// the window's focus, which gets the key unless a shortcut takes it.
Planned key(QWidget* top, int key, Qt::KeyboardModifiers mods, const QString& name) {
    QPointer<QWidget> target = top;
    const QWidget* focus = top->focusWidget();
    return {QStringLiteral("key | ") + WindowName(top) + QStringLiteral(" | focus ") +
                (focus ? PathOf(focus) : QStringLiteral("(none)")) + QStringLiteral(" | ") + name,
            [target, key, mods] {
                if (!target)
                    return;
                activate(target);
                pressKey(target, key, mods);
            }};
}

Planned closeWindow(QWidget* w) {
    QPointer<QWidget> target = w;
    return {QStringLiteral("close | ") + WindowName(w), [target] {
                if (target)
                    requestClose(target);
            }};
}

const char* clickName(Click how) {
    return how == Click::Right ? "right click" : how == Click::Double ? "double click" : "click";
}

// A click seen to open a menu (the control, the point, the button), to be
// given again; in the order seen.
struct Opener {
    QPointer<QWidget> control;
    QPoint at;
    Click how = Click::Left;
    QPointer<QMenu> menu;  // gone when the control makes its menu anew each time
};
std::vector<Opener> seenOpeners;

// How a menu opens now: a click on its title, or a click seen to open it.
struct Offer {
    QWidget* control;
    QPoint at;
    Click how;
    QMenu* menu;  // null for one made anew
};

// A menu first, so that each is opened as often however many controls open
// it (those made anew count as one), then a way to open it.
const Offer& pickOpener(Rng& rng, const std::vector<Offer>& from) {
    std::vector<const QMenu*> menus;
    for (const Offer& m : from)
        if (std::find(menus.begin(), menus.end(), m.menu) == menus.end())
            menus.push_back(m.menu);
    const QMenu* menu = rng.pick(menus);
    std::vector<const Offer*> ways;
    for (const Offer& m : from)
        if (m.menu == menu)
            ways.push_back(&m);
    return *rng.pick(ways);
}

// Notes the click of the last action that opened the menu shown now, unless
// the menu has a title to open it by.
void noteOpener(const Options& o) {
    seenOpeners.erase(std::remove_if(seenOpeners.begin(), seenOpeners.end(), [](const Opener& s) { return !s.control; }),
                      seenOpeners.end());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !lastClick.control || lastClick.action != plannedActions || (o.menuTitle && o.menuTitle(menu)))
        return;
    for (Opener& s : seenOpeners)
        if (s.control == lastClick.control && s.how == lastClick.how) {
            s.menu = menu;
            return;
        }
    seenOpeners.push_back({lastClick.control, lastClick.at, lastClick.how, menu});
}

// A pop-up closed as a user closes it: Escape, or a click beside it on the
// window it came from, which Qt hands on to the control there as well.
Planned dismiss(QWidget* popup, Rng& rng, const Options& o) {
    QWidget* below = popup->parentWidget() ? popup->parentWidget()->window() : nullptr;
    if (!below || !below->isVisible() || rng.percent(50))
        return key(popup, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("Escape"));
    const QPoint pos(int(rng.below(size_t(below->width()))), int(rng.below(size_t(below->height()))));
    if (popup->geometry().contains(below->mapToGlobal(pos)))
        return key(popup, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("Escape"));
    auto [r, at] = receiverAt(below, pos);
    for (QWidget* p = r; p; p = p->parentWidget())
        if (o.skipWidget && o.skipWidget(p))
            return key(popup, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("Escape"));
    // Beside a submenu lies the menu it came from, whose item there the click picks.
    if (auto* menu = qobject_cast<QMenu*>(r))
        if (const QAction* a = menu->actionAt(at); a && o.skipAction && o.skipAction(a))
            return key(popup, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("Escape"));
    QPointer<QWidget> target = r;
    return {QStringLiteral("click beside | ") + WindowName(popup) + QStringLiteral(" | on ") + PathOf(r) +
                QStringLiteral(" at %1,%2").arg(at.x()).arg(at.y()),
            [target, at] {
                if (target)
                    clickAt(target, at, Click::Left);
            }};
}

// A click on an item of a view a user can scroll to (a double click now
// and then when double is set).
Planned itemClick(QAbstractItemView* v, Rng& rng, bool doubles) {
    const std::vector<QModelIndex> all = indexesOf(v);
    if (all.empty())
        return {};
    const QPersistentModelIndex index = rng.pick(all);
    const Click how = doubles && rng.percent(15) ? Click::Double : Click::Left;
    QPointer<QAbstractItemView> view = v;
    return {QStringLiteral("%1 | ").arg(how == Click::Double ? "double click item" : "item") + PathOf(v) +
                QStringLiteral(" | row %1 col %2 ").arg(index.row()).arg(index.column()) +
                quoted(index.data().toString()),
            [view, index, how] {
                if (!view || !index.isValid())
                    return;
                view->scrollTo(index);
                const QRect r = view->visualRect(index);
                if (view && r.isValid())
                    clickAt(view->viewport(), r.center(), how);
            }};
}

Planned fileDialog(QFileDialog* d, Rng& rng, const QString& folder) {
    QPointer<QFileDialog> dialog = d;
    if (folder.isEmpty() || rng.percent(40))
        return {QStringLiteral("file dialog | ") + WindowName(d) + QStringLiteral(" | cancel"), [dialog] {
                    if (dialog)
                        dialog->reject();
                }};
    // An existing file of the folder, or a new name in it.
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    QString name;
    if (!files.isEmpty() && rng.percent(60))
        name = files[qsizetype(rng.below(size_t(files.size())))];
    else
        name = QStringLiteral("random-input-%1.txt").arg(rng.below(3));
    const QString path = QDir(folder).filePath(name);
    return {QStringLiteral("file dialog | ") + WindowName(d) + QStringLiteral(" | ") + quoted(name) +
                QStringLiteral(" in the data folder"),
            [dialog, folder, path] {
                if (!dialog)
                    return;
                dialog->setDirectory(folder);
                dialog->selectFile(path);
                static_cast<QDialog*>(dialog.data())->accept();
            }};
}

}  // namespace

Planned Chooser::next() {
    Options& o = options_;
    noteOpener(o);
    ++plannedActions;
    Rng& rng = rng_;
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = QApplication::activeModalWidget();
    if (popup) {
        if (auto* menu = qobject_cast<QMenu*>(popup)) {
            std::vector<QAction*> items;
            for (QAction* a : menu->actions())
                if (reachable(a) && !(o.skipAction && o.skipAction(a)) && !menu->actionGeometry(a).isEmpty())
                    items.push_back(a);
            if (items.empty() || rng.percent(15))
                return dismiss(menu, rng, o);
            QAction* a = rng.pick(items);
            QPointer<QMenu> m = menu;
            QPointer<QAction> item = a;
            return {QStringLiteral("menu item | ") + WindowName(menu) + QStringLiteral(" | ") + actionName(a),
                    [m, item] {
                        if (m && item)
                            clickItem(m, item);
                    }};
        }
        // A combo box's list: mostly a choice.
        if (auto* view = popup->findChild<QAbstractItemView*>(); view && view->isVisible() && !rng.percent(15))
            if (Planned p = itemClick(view, rng, false))
                return p;
        if (rng.percent(50))
            return dismiss(popup, rng, o);
    } else if (auto* d = qobject_cast<QFileDialog*>(modal)) {
        return fileDialog(d, rng, o.fileFolder);
    }

    const std::vector<QWidget*> windows = popup ? std::vector<QWidget*>{popup}
                                          : modal ? std::vector<QWidget*>{modal}
                                                  : shownWindows();
    if (windows.empty())
        return pause();
    Controls c;
    Walker walk(o, c);
    for (QWidget* w : windows)
        walk.window(w);

    auto click = [&](const std::vector<QWidget*>& from, Click how, bool anywhere, const char* label) -> Planned {
        if (from.empty())
            return {};
        QWidget* w = pickSpread(rng, from);
        const QPoint pos = anywhere ? QPoint(int(rng.below(size_t(w->width()))), int(rng.below(size_t(w->height()))))
                                    : w->rect().center();
        auto [r, at] = receiverAt(w, pos);
        for (QWidget* p = r; p; p = p->parentWidget())
            if (o.skipWidget && o.skipWidget(p))
                return {};
        QString text = QString::fromLatin1(label) + QStringLiteral(" | ") + describe(w);
        if (anywhere)
            text += QStringLiteral(" at %1,%2").arg(pos.x()).arg(pos.y());
        if (r != w)
            text += QStringLiteral(" | reaches ") + PathOf(r);
        QPointer<QWidget> target = r;
        return {text, [target, at, how] {
                    if (target)
                        clickAt(target, at, how);
                }};
    };

    std::vector<QWidget*> allClickable = c.buttons;
    allClickable.insert(allClickable.end(), c.others.begin(), c.others.end());
    // Where keys go: to a window that has none the window manager gives the
    // keyboard first (the one kept open, else the first).
    QWidget* keyWindow = keyboardWindow();
    if (!keyWindow) {
        auto kept = std::find_if(windows.begin(), windows.end(),
                                 [&o](QWidget* w) { return o.keepOpen && o.keepOpen(w); });
        keyWindow = kept != windows.end() ? *kept : windows.front();
    }

    std::vector<Kind> kinds = {
        {"click", modal ? 50 : 30, [&] { return click(c.buttons, Click::Left, false, "click"); }},
        {"click other", 8, [&] { return click(c.others, Click::Left, true, "click"); }},
        {"double click", 2, [&] { return click(allClickable, Click::Double, true, "double click"); }},
        {"right click", 2, [&] { return click(allClickable, Click::Right, true, "right click"); }},
        {"type", 14, [&]() -> Planned {
             if (c.edits.empty())
                 return {};
             QPointer<QWidget> edit = pickSpread(rng, c.edits);
             const QString value = randomValue(rng);
             static const struct {
                 const char* name;
                 int key;
                 Qt::KeyboardModifiers mods;
             } ends[] = {{"Return", Qt::Key_Return, {}},  {"Return", Qt::Key_Return, {}}, {"Tab", Qt::Key_Tab, {}},
                         {"Escape", Qt::Key_Escape, {}},  {"(nothing)", 0, {}},
                         {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier}};
             const auto& end = ends[rng.below(std::size(ends))];
             return {QStringLiteral("type | ") + describe(edit) + QStringLiteral(" | ") + quoted(value) +
                         QStringLiteral(" then ") + QString::fromLatin1(end.name),
                     [edit, value, key = end.key, mods = end.mods] {
                         if (!edit)
                             return;
                         // Select all, the text, the closing key, all at the
                         // field's window; a modal loop that ran other
                         // actions on the way ends the typing.
                         const unsigned mark = plannedActions;
                         if (!focusByHand(edit) || plannedActions != mark)
                             return;
                         QPointer<QWidget> window = edit->window();
                         auto going = [&] { return window && plannedActions == mark; };
                         pressKey(window, Qt::Key_A, Qt::ControlModifier);
                         for (QChar ch : value)
                             if (going())
                                 pressKey(window, keyOf(ch), Qt::NoModifier, QString(ch));
                         if (key && going())
                             pressKey(window, key, mods);
                     }};
         }},
        {"pick", 7, [&]() -> Planned {
             if (c.combos.empty())
                 return {};
             // On the arrow (the whole box when it is not editable), then
             // the pointer goes on into the list, as a hand goes to an item,
             // after which Qt takes a click there as the choice.
             QPointer<QComboBox> combo = pickSpread(rng, c.combos);
             const QPoint at(std::max(0, combo->width() - combo->height() / 2), combo->height() / 2);
             return {QStringLiteral("pick | ") + describe(combo) + QStringLiteral(" | open its list"),
                     [combo, at] {
                         if (!combo)
                             return;
                         const unsigned mark = plannedActions;
                         clickAt(combo, at, Click::Left);
                         if (!combo || plannedActions != mark || !combo->view()->isVisible())
                             return;
                         QWidget* list = combo->view()->viewport();
                         const QPoint from = combo->mapToGlobal(at);
                         const QRect r = list->rect();
                         for (QPoint p : {r.center(), r.topLeft() + QPoint(2, 2), r.bottomRight() - QPoint(2, 2)})
                             if ((list->mapToGlobal(p) - from).manhattanLength() > 12) {
                                 moveTo(list, p);
                                 break;
                             }
                     }};
         }},
        {"tab", 6, [&]() -> Planned {
             if (c.tabs.empty())
                 return {};
             QTabBar* bar = pickSpread(rng, c.tabs);
             std::vector<int> tabs;
             for (int i = 0; i < bar->count(); ++i)
                 if (bar->isTabVisible(i) && bar->isTabEnabled(i))
                     tabs.push_back(i);
             if (tabs.empty())
                 return {};
             const int i = rng.pick(tabs);
             const Click how = rng.percent(10) ? Click::Right : Click::Left;
             QPointer<QTabBar> target = bar;
             const QPoint at = bar->tabRect(i).center();
             return {QStringLiteral("%1 | ").arg(how == Click::Right ? "right click tab" : "tab") + PathOf(bar) +
                         QStringLiteral(" | tab %1 ").arg(i) + quoted(bar->tabText(i)),
                     [target, at, how] {
                         if (target)
                             clickAt(target, at, how);
                     }};
         }},
        {"item", 7, [&]() -> Planned {
             if (c.views.empty())
                 return {};
             return itemClick(pickSpread(rng, c.views), rng, true);
         }},
        {"slide", 2, [&]() -> Planned {
             if (c.sliders.empty())
                 return {};
             // A click on it (the focus by its policy), then a key.
             static const struct {
                 int key;
                 const char* name;
             } keys[] = {{Qt::Key_Home, "Home"}, {Qt::Key_End, "End"}, {Qt::Key_PageUp, "PageUp"},
                         {Qt::Key_PageDown, "PageDown"}, {Qt::Key_Up, "Up"}, {Qt::Key_Down, "Down"}};
             QAbstractSlider* s = pickSpread(rng, c.sliders);
             const QPoint pos(int(rng.below(size_t(s->width()))), int(rng.below(size_t(s->height()))));
             const auto& k = keys[rng.below(std::size(keys))];
             QPointer<QAbstractSlider> slider = s;
             return {QStringLiteral("slide | ") + PathOf(s) + QStringLiteral(" at %1,%2 then ").arg(pos.x()).arg(pos.y()) +
                         QString::fromLatin1(k.name),
                     [slider, pos, key = k.key] {
                         if (!slider)
                             return;
                         const unsigned mark = plannedActions;
                         clickAt(slider, pos, Click::Left);
                         if (QWidget* window = keyboardWindow(); window && plannedActions == mark)
                             pressKey(window, key);
                     }};
         }},
        {"wheel", 4, [&]() -> Planned {
             // Notches over any control, to its window as the window system
             // sends them, so the focus follows the wheel as on a desktop.
             std::vector<QWidget*> over = allClickable;
             over.insert(over.end(), c.edits.begin(), c.edits.end());
             over.insert(over.end(), c.combos.begin(), c.combos.end());
             over.insert(over.end(), c.tabs.begin(), c.tabs.end());
             over.insert(over.end(), c.views.begin(), c.views.end());
             over.insert(over.end(), c.sliders.begin(), c.sliders.end());
             if (over.empty())
                 return {};
             QWidget* w = pickSpread(rng, over);
             const QPoint pos(int(rng.below(size_t(w->width()))), int(rng.below(size_t(w->height()))));
             auto [r, at] = receiverAt(w, pos);
             for (QWidget* p = r; p; p = p->parentWidget())
                 if (o.skipWidget && o.skipWidget(p))
                     return {};
             const int notches = 1 + int(rng.below(3));
             const int angle = rng.percent(50) ? 120 : -120;
             QString text = QStringLiteral("wheel | ") + describe(w) +
                            QStringLiteral(" at %1,%2 | %3 %4").arg(pos.x()).arg(pos.y()).arg(notches).arg(
                                angle > 0 ? "up" : "down");
             if (r != w)
                 text += QStringLiteral(" | reaches ") + PathOf(r);
             QPointer<QWidget> target = w;
             return {text, [target, pos, notches, angle] {
                         for (int i = 0; i < notches && target; ++i)
                             axtest::TurnWheel(target, pos, angle);
                     }};
         }},
        {"key", 3, [&]() -> Planned {
             // To whichever control has the focus of the keyboard's window.
             static const struct {
                 int key;
                 Qt::KeyboardModifiers mods;
                 const char* name;
             } keys[] = {{Qt::Key_Escape, {}, "Escape"},
                         {Qt::Key_Return, {}, "Return"},
                         {Qt::Key_Tab, {}, "Tab"},
                         {Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"},
                         {Qt::Key_Tab, Qt::ControlModifier, "Ctrl+Tab"},
                         {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+Tab"},
                         {Qt::Key_Space, {}, "Space"},
                         {Qt::Key_Up, {}, "Up"},
                         {Qt::Key_Down, {}, "Down"},
                         {Qt::Key_Left, {}, "Left"},
                         {Qt::Key_Right, {}, "Right"},
                         {Qt::Key_Delete, {}, "Delete"},
                         {Qt::Key_Backspace, {}, "Backspace"}};
             const auto& k = keys[rng.below(std::size(keys))];
             return key(keyWindow, k.key, k.mods, QString::fromLatin1(k.name));
         }},
        {"shortcut", popup ? 0 : 2, [&]() -> Planned {
             // A key of one of the window's commands, which Qt's shortcut
             // map finds unless the focused control overrides it.
             std::vector<QAction*> commands;
             for (QAction* a : keyWindow->findChildren<QAction*>())
                 if (!a->shortcut().isEmpty() && a->isEnabled() && !(o.skipAction && o.skipAction(a)))
                     commands.push_back(a);
             if (commands.empty())
                 return {};
             const QAction* a = rng.pick(commands);
             const QKeyCombination keys = a->shortcut()[0];
             return key(keyWindow, int(keys.key()), keys.keyboardModifiers(),
                        a->shortcut().toString() + QStringLiteral(" (") + a->objectName() + QLatin1Char(')'));
         }},
        {"click behind", modal ? 2 : 0, [&]() -> Planned {
             // On a window the modal one blocks: Qt drops it.
             Controls behind;
             Walker under(o, behind);
             for (QWidget* w : shownWindows())
                 if (w != modal)
                     under.window(w);
             return click(behind.buttons, Click::Left, false, "click behind");
         }},
        {"close", popup ? 0 : modal ? 12 : 3, [&]() -> Planned {
             std::vector<QWidget*> closable;
             for (QWidget* w : windows)
                 if (!(o.keepOpen && o.keepOpen(w)))
                     closable.push_back(w);
             if (closable.empty())
                 return {};
             return closeWindow(rng.pick(closable));
         }},
    };
    // How menus open in the windows in scope.
    std::vector<Offer> openers;
    auto inScope = [&windows](const QWidget* w) {
        return w->isVisible() && w->isEnabled() && std::find(windows.begin(), windows.end(), w->window()) != windows.end();
    };
    if (o.menuTitle)
        for (QMenu* m : c.menus)
            if (QWidget* title = o.menuTitle(m); title && inScope(title))
                openers.push_back({title, title->rect().center(), Click::Left, m});
    for (const Opener& s : seenOpeners)
        if (inScope(s.control))
            openers.push_back({s.control, s.at, s.how, s.menu});
    auto byHand = [](const Offer& m) {
        return QStringLiteral(" | ") + QString::fromLatin1(clickName(m.how)) + QStringLiteral(" on ") + PathOf(m.control);
    };
    if (!popup) {
        kinds.push_back({"menu", modal ? 1 : 6, [&]() -> Planned {
                             if (openers.empty())
                                 return {};
                             const Offer& m = pickOpener(rng, openers);
                             QPointer<QWidget> control = m.control;
                             return {QStringLiteral("open menu | ") +
                                         (m.menu ? WindowName(m.menu) : QStringLiteral("(a menu made anew)")) + byHand(m),
                                     [control, at = m.at, how = m.how] {
                                         if (control)
                                             clickAt(control, at, how);
                                     }};
                         }});
        kinds.push_back({"menu command", modal ? 0 : 4, [&]() -> Planned {
                             std::vector<Offer> kept;
                             for (const Offer& m : openers)
                                 if (m.menu)
                                     kept.push_back(m);
                             if (kept.empty())
                                 return {};
                             // Down the menus to a command, then each item clicked.
                             const Offer& m = pickOpener(rng, kept);
                             QMenu* menu = m.menu;
                             QString path = WindowName(menu);
                             std::vector<QPointer<QAction>> items;
                             for (int depth = 0; depth < 8; ++depth) {
                                 std::vector<QAction*> usable;
                                 for (QAction* a : menu->actions())
                                     if (walk.usable(a))
                                         usable.push_back(a);
                                 if (usable.empty())
                                     return {};
                                 QAction* a = rng.pick(usable);
                                 path += QStringLiteral(" > ") + actionName(a);
                                 items.push_back(a);
                                 if (QMenu* sub = a->menu()) {
                                     menu = sub;
                                     continue;
                                 }
                                 QPointer<QWidget> control = m.control;
                                 QPointer<QMenu> top = m.menu;
                                 return {QStringLiteral("menu command | ") + path + byHand(m),
                                         [control, at = m.at, how = m.how, top, items] {
                                             if (control && top)
                                                 clickDown(control, at, how, top, items);
                                         }};
                             }
                             return {};
                         }});
        if (!modal)
            for (const Extra& e : o.extras)
                kinds.push_back({e.kind, e.weight, [&rng, &e] { return e.plan(rng); }});
    }
    kinds.erase(std::remove_if(kinds.begin(), kinds.end(), [](const Kind& k) { return k.weight <= 0; }), kinds.end());
    if (Planned p = choose(rng, std::move(kinds)))
        return p;
    return pause();
}

Planned Chooser::closeTop() {
    ++plannedActions;
    if (QWidget* popup = QApplication::activePopupWidget())
        return dismiss(popup, rng_, options_);
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return {};
    if (auto* d = qobject_cast<QDialog*>(modal)) {
        QPointer<QDialog> dialog = d;
        return {QStringLiteral("reject | ") + WindowName(d), [dialog] {
                    if (dialog)
                        dialog->reject();
                }};
    }
    return closeWindow(modal);
}

}  // namespace randominput
