#pragma once
// Builders of the controls the motion pages lay out: each takes the name
// the page gives it and its fixed place on the parent. Texts are UTF-8.
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class PageImage;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TQUENSpinEdit;

namespace pagecontrols {

QWidget* panel(QWidget* parent, const char* name, QRect r);
QLabel* label(QWidget* parent, const char* name, const char* text, QRect r);
QComboBox* combo(QWidget* parent, const char* name, QRect r);
QComboBox* combo(QWidget* parent, const char* name, QRect r, const QStringList& items);
QCheckBox* check(QWidget* parent, const char* name, const char* text, QRect r);
QGroupBox* group(QWidget* parent, const char* name, const char* title, QRect r);
QPushButton* button(QWidget* parent, const char* name, const char* text, QRect r);
QLineEdit* readOnlyEdit(QWidget* parent, const char* name, const char* text, QRect r);

// A number edit without gauge or track bar; lo = hi = -1 sets no limits.
TQUENSpinEdit* spinEdit(QWidget* parent, const char* name, QRect r, double lo, double hi, int precision);
// The same with its first value, set without a change event.
TQUENSpinEdit* spinEdit(QWidget* parent, const char* name, QRect r, double lo, double hi, int precision,
                        double value);

// A skinned push image: frame 0 at rest, 1 under the mouse, 2 pressed;
// upFrame once released.
PageImage* pushImage(QWidget* parent, const char* name, int tag, const char* strip, QSize size, QPoint at,
                     int upFrame = 1);

// Items of a list wider than its room shown on two lines: each is broken at
// the space nearest its middle, and the list is made two lines high.
void twoLineItems(QComboBox* c);

// Captions on the skin's dark title band and sub-title bars are light; a
// caption of a control that can be disabled keeps the grey of a disabled
// caption.
void barCaption(QLabel* l, bool greyWhenDisabled = false);
// The page title on the title band.
QLabel* title(QWidget* parent, const char* name, const char* text);
// A sub-title bar at r: its left, middle (stretched) and right pictures
// (the middle one alone without ends), numbered as the page numbers its bars.
void subTitleBar(QWidget* parent, int number, QRect r, bool ends);
// Moves the pictures of a sub-title bar to a new top.
void moveSubTitleBar(QWidget* parent, int number, int top);
// A sub-title bar with its caption between the end arrows.
QLabel* subTitle(QWidget* parent, int number, const char* name, const char* text, QRect r);

// Sets the other of the acceleration and deceleration edits to v while
// their sync box is checked.
void followWhenSynced(const QCheckBox* sync, TQUENSpinEdit* other, double v);

// The "Tag" a handler tells its senders apart by; -1 for none.
template <class W>
W* tagged(W* w, int tag) {
    w->setProperty("Tag", tag);
    return w;
}
int tagOf(const QObject* o);

// Tagged forms of the builders above, as the pages' handlers take them.
QComboBox* combo(QWidget* parent, const char* name, int tag, QRect r);
TQUENSpinEdit* spin(QWidget* parent, const char* name, int tag, QRect r, double lo, double hi, int precision);
TQUENSpinEdit* spin(QWidget* parent, const char* name, int tag, QRect r, double lo, double hi, int precision,
                    double value);

// The device boards (RTEX and MECHATROLINK) as opposed to the SDK platforms.
bool deviceBoard(int platform);

// An axis as the pages' axis lists show it: " Axis 3".
QString axisItem(int axis);

// A list's items for count axes (64 at most), or its single `none` item
// when there are none.
void fillAxisItems(QComboBox* list, int count, const char* none);

// Axis numbers as a page lists them: "0, 3, 5".
QString joinAxes(const std::vector<int>& axes);

} // namespace pagecontrols
