/*
 * Creates the widgets the motion pages lay out. Each builder makes a Qt child of the given parent,
 * and placed gives it its object name and fixed geometry. The tagged forms store an int in the
 * dynamic "Tag" property, and tagOf reads it back for handlers. Sub-title bars are made of lowered
 * picture labels named "imgSubTitle_L/M/R" plus the bar number. moveSubTitleBar later finds them
 * by exactly those names, so the two functions must agree on the naming.
 */
#include "PageControls.h"

#include "MotionPageBase.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <cstdlib>

namespace pagecontrols {

namespace {

// Returns the same pointer with its own type W, so a builder can name, place and return a new
// widget in one expression.
template <class W>
W* placed(W* w, const char* name, QRect r) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
    return w;
}

} // namespace

QWidget* panel(QWidget* parent, const char* name, QRect r) { return placed(new QWidget(parent), name, r); }

QLabel* label(QWidget* parent, const char* name, const char* text, QRect r) {
    return placed(new QLabel(QString::fromUtf8(text), parent), name, r);
}

QComboBox* combo(QWidget* parent, const char* name, QRect r) { return placed(new QComboBox(parent), name, r); }

QComboBox* combo(QWidget* parent, const char* name, QRect r, const QStringList& items) {
    QComboBox* c = combo(parent, name, r);
    c->addItems(items);
    return c;
}

// The tag is stored only after the combo has been named and placed.
QComboBox* combo(QWidget* parent, const char* name, int tag, QRect r) { return tagged(combo(parent, name, r), tag); }

QCheckBox* check(QWidget* parent, const char* name, const char* text, QRect r) {
    return placed(new QCheckBox(QString::fromUtf8(text), parent), name, r);
}

QGroupBox* group(QWidget* parent, const char* name, const char* title, QRect r) {
    return placed(new QGroupBox(QString::fromUtf8(title), parent), name, r);
}

QPushButton* button(QWidget* parent, const char* name, const char* text, QRect r) {
    return placed(new QPushButton(QString::fromUtf8(text), parent), name, r);
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name, const char* text, QRect r) {
    auto* e = placed(new QLineEdit(QString::fromUtf8(text), parent), name, r);
    e->setReadOnly(true);
    return e;
}

// The limits are set after the precision, and the geometry is set once more after the gauge and
// track bar are turned off.
TQUENSpinEdit* spinEdit(QWidget* parent, const char* name, QRect r, double lo, double hi, int precision) {
    auto* e = placed(new TQUENSpinEdit(parent), name, r);
    e->SetPrecision(precision);
    e->SetMinValue(lo);
    e->SetMaxValue(hi);
    e->SetGaugeHeight(-1);
    e->SetTrackBarEnabled(false);
    // Placed again: the edit made with its gauge was held at that taller height.
    e->setGeometry(r);
    return e;
}

TQUENSpinEdit* spinEdit(QWidget* parent, const char* name, QRect r, double lo, double hi, int precision,
                        double value) {
    TQUENSpinEdit* e = spinEdit(parent, name, r, lo, hi, precision);
    // Loading is cleared again right after the first value, so later changes made by the user
    // still report as changes.
    e->SetLoading(true);
    e->SetValue(value);
    e->SetLoading(false);
    return e;
}

TQUENSpinEdit* spin(QWidget* parent, const char* name, int tag, QRect r, double lo, double hi, int precision) {
    return tagged(spinEdit(parent, name, r, lo, hi, precision), tag);
}

TQUENSpinEdit* spin(QWidget* parent, const char* name, int tag, QRect r, double lo, double hi, int precision,
                    double value) {
    return tagged(spinEdit(parent, name, r, lo, hi, precision, value), tag);
}

PageImage* pushImage(QWidget* parent, const char* name, int tag, const char* strip, QSize size, QPoint at,
                     int upFrame) {
    auto* img = new PageImage(parent, name, tag, TMotionPageBase::LoadStrip(strip), size);
    img->move(at);
    // The callbacks capture the image itself. They are stored on that image, so they never outlive
    // it. Painting frame 0 at the end shows the rest frame before any mouse event arrives.
    img->OnHover = [img] { img->PaintFrame(1); };
    img->OnLeave = [img] { img->PaintFrame(0); };
    img->OnDown = [img] { img->PaintFrame(2); };
    img->OnUp = [img, upFrame] { img->PaintFrame(upFrame); };
    img->PaintFrame(0);
    return img;
}

void followWhenSynced(const QCheckBox* sync, TQUENSpinEdit* other, double v) {
    // An edit already showing v changes nothing.
    if (sync->isChecked())
        other->SetValue(v);
}

// A null object gives -1. An object that has no "Tag" property gives 0, because an invalid
// QVariant converts to 0.
int tagOf(const QObject* o) { return o ? o->property("Tag").toInt() : -1; }

void twoLineItems(QComboBox* c) {
    const QFontMetrics fm(c->font());
    // The text room is the combo's width minus 34 pixels. An item that fits within it is left
    // unchanged.
    const int room = c->width() - 34;  // the frame and the arrow
    for (int i = 0; i < c->count(); ++i) {
        const QString text = c->itemText(i);
        if (fm.horizontalAdvance(text) <= room)
            continue;
        // The space nearest the middle whose two halves both fit.
        int best = -1;
        // The search starts at index 1, so a leading space is never chosen as a break. indexOf
        // returns -1 after the last space, which ends the loop.
        for (int at = text.indexOf(QLatin1Char(' '), 1); at > 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
            if (fm.horizontalAdvance(text.left(at)) > room || fm.horizontalAdvance(text.mid(at + 1)) > room)
                continue;
            // Compares doubled distances from the middle, so no halving is needed. For a
            // 20-character text, a space at 9 scores |18-20| = 2 and a space at 12 scores 4, so 9
            // wins. On a tie, the earlier space is kept.
            if (best < 0 || std::abs(2 * at - int(text.size())) < std::abs(2 * best - int(text.size())))
                best = at;
        }
        // If no space leaves both halves within the room, the item stays on one line.
        if (best > 0)
            c->setItemText(i, text.left(best) + QLatin1Char('\n') + text.mid(best + 1));
    }
    // The list is always made two lines high, even when no item needed breaking.
    c->resize(c->width(), 2 * fm.lineSpacing() + 8);
}

void barCaption(QLabel* l, bool greyWhenDisabled) {
    const QColor light(0xE6, 0xE9, 0xED);
    QPalette pal = l->palette();
    // Only the Active and Inactive groups become light, so the Disabled group keeps its grey. The
    // other branch sets every colour group.
    if (greyWhenDisabled) {
        pal.setColor(QPalette::Active, QPalette::WindowText, light);
        pal.setColor(QPalette::Inactive, QPalette::WindowText, light);
    } else {
        pal.setColor(QPalette::WindowText, light);
    }
    l->setPalette(pal);
}

QLabel* title(QWidget* parent, const char* name, const char* text) {
    QLabel* l = label(parent, name, text, {10, 4, 330, 22});
    barCaption(l);
    return l;
}

void subTitleBar(QWidget* parent, int number, QRect r, bool ends) {
    const QPixmap left = TMotionPageBase::LoadStrip("BMP_SUBTITLE_L");
    const QPixmap middle = TMotionPageBase::LoadStrip("BMP_SUBTITLE_M");
    const QPixmap right = TMotionPageBase::LoadStrip("BMP_SUBTITLE_R");
    // A piece of zero or negative width is skipped. Each piece is lowered beneath its siblings, so
    // captions and controls draw over it.
    auto piece = [parent](const QString& name, const QPixmap& pic, QRect at) {
        if (at.width() <= 0)
            return;
        auto* l = new QLabel(parent);
        l->setObjectName(name);
        l->setGeometry(at);
        l->setPixmap(pic);
        l->setScaledContents(true);
        l->lower();
    };
    const QString n = QString::number(number);
    if (ends) {
        // Each end piece is 15 px wide. r.right() is the last pixel column, so the right piece
        // ends exactly at r's edge. For r at x 10 with width 200, the left piece covers 10 to 24,
        // the right covers 195 to 209, and the middle covers 25 to 194.
        piece(QStringLiteral("imgSubTitle_L") + n, left, {r.x(), r.y(), 15, r.height()});
        piece(QStringLiteral("imgSubTitle_R") + n, right, {r.right() - 14, r.y(), 15, r.height()});
        piece(QStringLiteral("imgSubTitle_M") + n, middle, r.adjusted(15, 0, -15, 0));
    } else {
        piece(QStringLiteral("imgSubTitle_M") + n, middle, r);
    }
}

void moveSubTitleBar(QWidget* parent, int number, int top) {
    // Only direct children are searched, and only their top changes. A bar drawn without ends has
    // just its middle piece, so the missing names are skipped.
    for (const char* piece : {"imgSubTitle_L", "imgSubTitle_M", "imgSubTitle_R"})
        if (auto* l = parent->findChild<QLabel*>(QString::fromLatin1(piece) + QString::number(number),
                                                 Qt::FindDirectChildrenOnly))
            l->move(l->x(), top);
}

QLabel* subTitle(QWidget* parent, int number, const char* name, const char* text, QRect r) {
    subTitleBar(parent, number, r, true);
    // The caption is inset 18 px on each side so that it sits inside the 15 px end pieces.
    QLabel* l = label(parent, name, text, r.adjusted(18, 0, -18, 0));
    barCaption(l);
    return l;
}

bool deviceBoard(int platform) { return platform == PlatformRtex || platform == PlatformMechatrolink; }

QString axisItem(int axis) { return QStringLiteral(" Axis ") + QString::number(axis); }

void fillAxisItems(QComboBox* list, int count, const char* none) {
    list->clear();
    // A count of zero or less gives one placeholder item instead of an empty list.
    if (count <= 0) {
        list->addItem(QString::fromLatin1(none));
        return;
    }
    // The list stops at 64 items, whatever the count.
    for (int n = 0; n < count && n < 64; ++n)
        list->addItem(axisItem(n));
}

QString joinAxes(const std::vector<int>& axes) {
    QStringList parts;
    for (int a : axes)
        parts << QString::number(a);
    return parts.join(QStringLiteral(", "));
}

} // namespace pagecontrols
