#pragma once
// What a user sees of a shown window, checked control by control: a control
// hidden under a sibling (a plain widget counts by what it paints itself), a
// text wider or taller than its room (labels, buttons, group titles, tabs,
// list items, line edits), a control partly outside its parent, a control
// reaching into its group box's title band (its title and frame line), a scroll
// area or tab row that needs scrolling, and a text with less than 3:1
// contrast to what is painted under it (the window is rendered once; the
// text colour is the control's palette colour), also on the panel an
// auto-raise or flat button raises under the pointer and in the box of each
// tool tip a control shows.
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace layoutaudit {

struct Fault {
    QString window;   // the window holding the control: "page:P2P", "main", ...
    QString kind;     // overlap, cut, outside, title, scrolls, contrast
    QString control;  // Class#objectName "text"
    QString detail;   // the other control, the parent; part of the fault's identity
    QString note;     // measures, for the reader only
};

// A control drawn over another by design. Patterns (with * and ?) match the
// window and the "Class#objectName" of the control underneath and on top.
struct DesignedOverlap {
    const char* window;
    const char* lower;
    const char* upper;
    const char* reason;
};

// A fault of one kind (outside, title, scrolls, cut) that a control shows by
// design. Patterns as above.
struct DesignedFault {
    const char* window;
    const char* control;
    const char* kind;
    const char* reason;
};

struct Rules {
    std::vector<DesignedOverlap> overlaps;
    std::vector<DesignedFault> faults;
};

// Names the window a widget belongs to.
using WindowOf = std::function<QString(const QWidget*)>;

// Which windows of a shown top-level window are checked, and the part of it
// (in its coordinates) that holds them; unset: all of it.
struct Focus {
    std::function<bool(const QString& window)> windows;
    QRect area;
};

// Audits the shown top-level window top and appends its faults.
void Audit(QWidget* top, const WindowOf& windowOf, const Rules& rules, std::vector<Fault>& out,
           const Focus& focus = {});

// "Class#objectName" (for an unnamed control: its named ancestor's name, "/"
// and its class).
QString NameOf(const QWidget* w);
// NameOf followed by the shown text in quotes, when there is one.
QString Describe(const QWidget* w);
// The text a control shows: mnemonics resolved, one line.
QString ShownText(const QWidget* w);

// WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(unsigned rgbA, unsigned rgbB);

// * and ? wildcards; the whole text must match.
bool Matches(const QString& pattern, const QString& text);

} // namespace layoutaudit
