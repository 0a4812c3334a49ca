#include "LayoutAudit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace layoutaudit {

namespace {

// Two rectangles overlap when they share at least this many pixels each way.
constexpr int MinOverlap = 2;
constexpr double MinContrast = 3.0;

bool internal(const QWidget* w) { return w->objectName().startsWith(QLatin1String("qt_")); }

// Widgets whose children are their own business (an edit's buttons, a
// list's viewport): checked as one control.
bool closedControl(const QWidget* w) {
    if (qobject_cast<const QScrollArea*>(w))
        return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenu*>(w);
}

std::vector<QWidget*> shownChildren(const QWidget* w) {
    std::vector<QWidget*> out;
    if (closedControl(w))
        return out;
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (c && !c->isWindow() && c->isVisible() && c->width() > 0 && c->height() > 0)
            out.push_back(c);
    }
    return out;
}

// Whether the widget paints its whole rectangle itself.
bool fills(const QWidget* w) {
    if (w->autoFillBackground())
        return true;
    const QString sheet = w->styleSheet();
    return sheet.contains(QLatin1String("background"), Qt::CaseInsensitive);
}

bool customClass(const QWidget* w) { return !QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1Char('Q')); }

QString stripMnemonics(QString text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

QStyleOptionButton buttonOption(const QAbstractButton* b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (auto* p = qobject_cast<const QPushButton*>(b)) {
        if (p->isFlat())
            opt.features |= QStyleOptionButton::Flat;
        if (p->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
    }
    return opt;
}

// One text a control draws: where, in what room, and in which colour role.
struct TextPiece {
    QString text;
    QRect rect;  // where the text's lines are laid out (widget coordinates)
    QRect room;  // where it must stay to be whole
    QFont font;
    bool wrapped = false;
    QString part;  // which text of the control (an item, a tab), for the fault's name
};

// The ink of one line block laid out in rect: first line's glyph top to last
// line's glyph bottom.
QRect inkOf(const TextPiece& p) {
    const QFontMetrics fm(p.font);
    const QStringList lines = p.text.split(QLatin1Char('\n'));
    const QRect first = fm.tightBoundingRect(lines.first());
    const QRect last = fm.tightBoundingRect(lines.last());
    const int lineCount = p.wrapped ? std::max(1, p.rect.height() / std::max(1, fm.lineSpacing())) : int(lines.size());
    const int top = p.rect.top() + fm.ascent() + first.top();
    const int bottom = p.rect.top() + (lineCount - 1) * fm.lineSpacing() + fm.ascent() + last.bottom();
    return QRect(QPoint(p.rect.left(), top), QPoint(p.rect.right(), std::max(top, bottom)));
}

QSize textSize(const QFontMetrics& fm, const QString& text) { return fm.size(0, text); }

// Where the style draws a group box's title (its check box included).
QRect groupLabelRect(const QGroupBox* g) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    QRect r = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    if (g->isCheckable())
        r |= g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, g);
    return r;
}

std::vector<TextPiece> textsOf(const QWidget* w) {
    std::vector<TextPiece> out;
    const QFontMetrics fm = w->fontMetrics();
    QStyle* style = w->style();
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return out;
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        int indent = l->indent();
        if (indent < 0 && l->frameWidth() > 0)
            indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
        const Qt::Alignment align = QStyle::visualAlignment(l->layoutDirection(), l->alignment());
        if (indent > 0) {
            if (align & Qt::AlignLeft)
                room.setLeft(room.left() + indent);
            if (align & Qt::AlignRight)
                room.setRight(room.right() - indent);
            if (align & Qt::AlignTop)
                room.setTop(room.top() + indent);
            if (align & Qt::AlignBottom)
                room.setBottom(room.bottom() - indent);
        }
        TextPiece p;
        p.text = l->buddy() ? stripMnemonics(l->text()) : l->text();
        p.font = l->font();
        QSize size;
        if (l->wordWrap()) {
            size = fm.boundingRect(room, int(Qt::TextWordWrap | align), p.text).size();
            p.wrapped = true;
        } else {
            size = textSize(fm, p.text);
        }
        p.rect = QStyle::alignedRect(l->layoutDirection(), align, size, room);
        // A label paints over its frame too; what leaves its rectangle is cut.
        p.room = l->rect();
        out.push_back(p);
        return out;
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            return out;
        if (auto* t = qobject_cast<const QToolButton*>(w); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly &&
                                                            !t->icon().isNull())
            return out;
        const QStyleOptionButton opt = buttonOption(b);
        TextPiece p;
        p.text = stripMnemonics(b->text());
        p.font = b->font();
        const QSize size = textSize(fm, p.text);
        if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
            const bool radio = qobject_cast<const QRadioButton*>(w) != nullptr;
            QRect room = style->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                               &opt, w);
            room.setRight(w->rect().right());
            p.room = room;
            p.rect = QStyle::alignedRect(w->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, size, room);
        } else {
            QRect room = qobject_cast<const QPushButton*>(w)
                             ? style->subElementRect(QStyle::SE_PushButtonContents, &opt, w)
                             : w->rect().adjusted(2, 2, -2, -2);
            if (!b->icon().isNull())
                room.setLeft(room.left() + b->iconSize().width() + 4);
            p.room = room.united(QRect(room.left(), 0, room.width(), w->height()));
            p.rect = QStyle::alignedRect(w->layoutDirection(), Qt::AlignCenter, size, room);
        }
        out.push_back(p);
        return out;
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return out;
        TextPiece p;
        p.text = stripMnemonics(g->title());
        p.font = g->font();
        p.rect = groupLabelRect(g);
        p.rect.setWidth(fm.horizontalAdvance(p.text));
        p.room = g->rect();
        out.push_back(p);
        return out;
    }
    if (auto* bar = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
                continue;
            QStyleOptionTab opt;
            opt.initFrom(bar);
            opt.rect = bar->tabRect(i);
            opt.text = bar->tabText(i);
            opt.shape = bar->shape();
            TextPiece p;
            p.text = stripMnemonics(bar->tabText(i));
            p.font = bar->font();
            p.room = style->subElementRect(QStyle::SE_TabBarTabText, &opt, bar);
            if (!p.room.isValid())
                p.room = opt.rect;
            p.room.setTop(opt.rect.top());
            p.room.setBottom(opt.rect.bottom());
            p.rect = QStyle::alignedRect(bar->layoutDirection(), Qt::AlignCenter, textSize(fm, p.text), opt.rect);
            p.part = QStringLiteral("tab ") + QString::number(i);
            out.push_back(p);
        }
        return out;
    }
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        TextPiece p;
        p.text = e->displayText();
        if (p.text.isEmpty())
            return out;
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->contentsRect();
        opt.lineWidth = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        if (e->isReadOnly())
            opt.state |= QStyle::State_ReadOnly;
        // The edit keeps 2 pixels each side of its text; what does not fit
        // scrolls out of sight.
        QRect room = style->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
        room.adjust(2, 0, -2, 0);
        p.font = e->font();
        p.room = room.united(QRect(room.left(), 0, room.width(), e->height()));
        // Without a vertical alignment of its own the edit centres its line.
        Qt::Alignment align = QStyle::visualAlignment(e->layoutDirection(), e->alignment());
        if (!(align & (Qt::AlignTop | Qt::AlignBottom)))
            align |= Qt::AlignVCenter;
        p.rect = QStyle::alignedRect(e->layoutDirection(), align, textSize(fm, p.text), room);
        out.push_back(p);
        return out;
    }
    if (auto* c = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        opt.frame = c->hasFrame();
        opt.currentText = c->currentText();
        opt.subControls = QStyle::SC_All;
        const QRect room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        // The shown item first (its colour is checked), then every other item
        // as it would show once picked.
        std::vector<int> order;
        if (c->currentIndex() >= 0)
            order.push_back(c->currentIndex());
        for (int i = 0; i < c->count(); ++i)
            if (i != c->currentIndex())
                order.push_back(i);
        for (int i : order) {
            TextPiece p;
            p.text = c->itemText(i);
            if (p.text.isEmpty())
                continue;
            p.font = c->font();
            p.room = room.united(QRect(room.left(), 0, room.width(), c->height()));
            p.rect = QStyle::alignedRect(c->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, textSize(fm, p.text),
                                         room);
            p.part = i == c->currentIndex() ? QString() : QStringLiteral("item");
            out.push_back(p);
        }
        return out;
    }
    return out;
}

// A glyph may lose one row of pixels at its top or bottom edge and stay legible.
constexpr int RowTolerance = 1;

bool textCut(const TextPiece& p) {
    const QRect ink = inkOf(p);
    return p.rect.left() < p.room.left() || p.rect.right() > p.room.right() ||
           ink.top() < p.room.top() - RowTolerance || ink.bottom() > p.room.bottom() + RowTolerance;
}

// What a widget paints, in its own coordinates: ink is what a user must see
// (texts, pictures, fields), cover what it hides when it lies on top.
struct Paint {
    QRect ink;
    QRect cover;
};

// What a widget paints itself, without its background and its children:
// the bounds of the pixels it sets when rendered alone. Kept for the run of
// one audit (the same widget is asked once per sibling it meets).
QHash<const QWidget*, QRect> selfPaintedCache;

QRect selfPainted(const QWidget* w) {
    if (auto it = selfPaintedCache.constFind(w); it != selfPaintedCache.constEnd())
        return it.value();
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    const_cast<QWidget*>(w)->render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
    int left = img.width(), top = img.height(), right = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (!qAlpha(line[x]))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const QRect ink = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    selfPaintedCache.insert(w, ink);
    return ink;
}

Paint paintOf(const QWidget* w) {
    const QRect all = w->rect();
    if (closedControl(w) || qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w))
        return {all, all};
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        const auto* b = static_cast<const QAbstractButton*>(w);
        const QStyleOptionButton opt = buttonOption(b);
        const bool radio = qobject_cast<const QRadioButton*>(w) != nullptr;
        QRect ink = w->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                               &opt, w);
        for (const TextPiece& t : textsOf(w))
            ink = ink.united(t.rect);
        ink &= all;
        return {ink, fills(w) ? all : ink};
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        QRect ink;
        if (!l->pixmap().isNull())
            ink = l->hasScaledContents()
                      ? all
                      : QStyle::alignedRect(l->layoutDirection(), l->alignment(),
                                            l->pixmap().deviceIndependentSize().toSize(), l->contentsRect());
        for (const TextPiece& t : textsOf(w))
            ink = ink.united(t.rect);
        ink &= all;
        const bool framed = l->frameShape() != QFrame::NoFrame;
        return {ink, fills(w) || framed ? all : ink};
    }
    if (auto* g = qobject_cast<const QGroupBox*>(w)) {
        QRect title;
        for (const TextPiece& t : textsOf(w))
            title = t.rect & all;
        return {title, fills(g) ? all : title};
    }
    if (qobject_cast<const QTabWidget*>(w))
        return {{}, all};
    const bool hasChildren = !shownChildren(w).empty();
    if (customClass(w))
        return hasChildren ? Paint{{}, all} : Paint{all, all};
    if (!hasChildren && w->metaObject() == &QWidget::staticMetaObject) {
        // A plain widget may still paint a picture of its own.
        const QRect ink = selfPainted(w);
        if (!ink.isEmpty())
            return {ink, fills(w) ? all : ink};
    }
    return {{}, fills(w) ? all : QRect()};
}

struct Painter {
    const QWidget* w;
    QRect ink;    // in the common parent's coordinates, clipped
    QRect cover;
};

// Every painter of a subtree, parents before children, in the coordinates of
// the subtree root's parent; clip is the root's visible part there.
void collectPainters(const QWidget* w, QPoint offset, QRect clip, std::vector<Painter>& out) {
    const QRect box = QRect(offset, w->size()) & clip;
    if (box.isEmpty())
        return;
    const Paint p = paintOf(w);
    out.push_back({w, p.ink.translated(offset) & box, p.cover.translated(offset) & box});
    for (QWidget* c : shownChildren(w))
        collectPainters(c, offset + c->pos(), box, out);
}

QString windowOfSafe(const WindowOf& windowOf, const QWidget* w) {
    const QString name = windowOf ? windowOf(w) : QString();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool overlapDesigned(const Rules& rules, const QString& window, const QWidget* lower, const QWidget* upper) {
    const QString l = NameOf(lower), u = NameOf(upper);
    for (const DesignedOverlap& d : rules.overlaps)
        if (Matches(QString::fromUtf8(d.window), window) && Matches(QString::fromUtf8(d.lower), l) &&
            Matches(QString::fromUtf8(d.upper), u))
            return true;
    return false;
}

bool faultDesigned(const Rules& rules, const QString& window, const QWidget* w, const char* kind) {
    const QString n = NameOf(w);
    for (const DesignedFault& d : rules.faults)
        if (std::strcmp(d.kind, kind) == 0 && Matches(QString::fromUtf8(d.window), window) &&
            Matches(QString::fromUtf8(d.control), n))
            return true;
    return false;
}

// The colour under a text in the colour fg: what most pixels of the area
// show apart from the text's own colour (colours binned, so that a gradient
// counts as one), or fg itself when nearly every pixel has its colour.
QRgb backgroundOf(const QImage& img, QRect area, QRgb fg) {
    area &= img.rect();
    auto near = [fg](QRgb c) {
        return std::abs(qRed(c) - qRed(fg)) <= 24 && std::abs(qGreen(c) - qGreen(fg)) <= 24 &&
               std::abs(qBlue(c) - qBlue(fg)) <= 24;
    };
    struct Bin {
        int count = 0;
        long r = 0, g = 0, b = 0;
    };
    QHash<int, Bin> bins;
    int total = 0, others = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            ++total;
            const QRgb c = line[x];
            if (near(c))
                continue;
            ++others;
            Bin& bin = bins[(qRed(c) >> 4) << 8 | (qGreen(c) >> 4) << 4 | (qBlue(c) >> 4)];
            ++bin.count;
            bin.r += qRed(c);
            bin.g += qGreen(c);
            bin.b += qBlue(c);
        }
    }
    // Text covers well under half of its box; a box of the text's colour is
    // the text on itself.
    if (others * 4 < total || !others)
        return fg;
    // The hash's order changes from run to run: between equally common colours
    // take the one the text stands out from least, so a tie never decides a fault.
    auto mean = [](const Bin& b) { return qRgb(int(b.r / b.count), int(b.g / b.count), int(b.b / b.count)); };
    const Bin* best = nullptr;
    for (const Bin& b : bins)
        if (!best || b.count > best->count ||
            (b.count == best->count && ContrastRatio(fg, mean(b)) < ContrastRatio(fg, mean(*best))))
            best = &b;
    return mean(*best);
}

class Auditor {
public:
    Auditor(QWidget* top, const WindowOf& windowOf, const Rules& rules, const Focus& focus, std::vector<Fault>& out)
        : top_(top), windowOf_(windowOf), rules_(rules), focus_(focus), out_(out) {}

    void run() {
        // Only the part holding the checked windows is rendered.
        QRect area = focus_.area.isValid() ? focus_.area & top_->rect() : top_->rect();
        image_ = top_->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        imageOrigin_ = area.topLeft();
        visit(top_, top_->rect(), top_->rect());
    }

private:
    void add(const QWidget* w, const QString& kind, const QString& detail, const QString& note,
             const QString& part = {}) {
        QString control = Describe(w);
        if (!part.isEmpty())
            control += QLatin1Char(' ') + part;
        out_.push_back({windowOfSafe(windowOf_, w), kind, control, detail, note});
    }

    bool checked(const QString& window) const { return !focus_.windows || focus_.windows(window); }
    bool checked(const QWidget* w) const { return checked(windowOfSafe(windowOf_, w));
    }

    // The part of a widget it may paint (its mask's bounds, or all of it), in
    // the top window's coordinates.
    QRect paintedRect(const QWidget* w) const {
        QRect r(w->mapTo(top_, QPoint(0, 0)), w->size());
        if (!w->mask().isEmpty())
            r &= w->mask().boundingRect().translated(r.topLeft());
        return r;
    }

    // clip: the widget's visible part, in the top window's coordinates.
    // room: the part its children must keep to; a control found partly
    // outside its room is reported once, and its children are held to its
    // own rectangle instead.
    void visit(QWidget* w, QRect clip, QRect room) {
        if (w != top_ && checked(w))
            checkControl(w, clip);
        const std::vector<QWidget*> children = shownChildren(w);
        checkOverlaps(w, children);
        if (auto* group = qobject_cast<QGroupBox*>(w))
            checkTitleBand(group, children);
        for (QWidget* c : children) {
            const QRect full = paintedRect(c);
            const QRect r = full & clip;
            if (r.isEmpty())
                continue;  // wholly hidden: a way of hiding
            QRect childRoom = full & room;
            if (childRoom != full && !internal(c) && !w->objectName().startsWith(QLatin1String("qt_scrollarea"))) {
                // A form's place is its host's; a shared component's is the form's that holds it.
                QString window = windowOfSafe(windowOf_, c);
                if (window.startsWith(QLatin1String("component:")))
                    window = windowOfSafe(windowOf_, w);
                if (checked(window) && !faultDesigned(rules_, window, c, "outside")) {
                    const QWidget* named = w;
                    while (named->parentWidget() && internal(named))
                        named = named->parentWidget();
                    out_.push_back({window, QStringLiteral("outside"), Describe(c), QStringLiteral("in ") + NameOf(named),
                                    rectText(full) + QStringLiteral(" room ") + rectText(room)});
                    childRoom = full;
                }
            }
            visit(c, r, childRoom);
        }
    }

    // A group's title band runs across the group from its top to the bottom
    // of its title, where the frame line also runs: a child reaching into it
    // lies on the title or the line.
    void checkTitleBand(QGroupBox* group, const std::vector<QWidget*>& children) {
        if (group->title().isEmpty())
            return;
        const int bandBottom = groupLabelRect(group).bottom();
        for (QWidget* c : children) {
            const QRect r = c->geometry() & group->rect();
            if (internal(c) || r.isEmpty() || r.top() > bandBottom || !checked(c))
                continue;
            const QString window = windowOfSafe(windowOf_, c);
            if (faultDesigned(rules_, window, c, "title"))
                continue;
            add(c, QStringLiteral("title"), QStringLiteral("in ") + Describe(group),
                QStringLiteral("top %1, title band to %2").arg(r.top()).arg(bandBottom));
        }
    }

    void checkControl(QWidget* w, QRect clip) {
        const QString window = windowOfSafe(windowOf_, w);
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const bool scrolls = (area->horizontalScrollBar()->isVisible()) || (area->verticalScrollBar()->isVisible());
            if (scrolls && !faultDesigned(rules_, window, w, "scrolls"))
                add(w, QStringLiteral("scrolls"), {}, {});
        }
        if (auto* bar = qobject_cast<QTabBar*>(w)) {
            bool hidden = false;
            for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                hidden = hidden || b->isVisible();
            if (hidden && !faultDesigned(rules_, window, w, "scrolls"))
                add(w, QStringLiteral("scrolls"), {}, QStringLiteral("tabs do not fit"));
        }
        const std::vector<TextPiece> texts = textsOf(w);
        bool cutReported = faultDesigned(rules_, window, w, "cut");
        for (const TextPiece& t : texts) {
            if (!cutReported && textCut(t)) {
                // One cut per control; a combo names the item.
                cutReported = !qobject_cast<QTabBar*>(w);
                const QString part = t.part.isEmpty() ? QString() : t.part + QStringLiteral(" \"") + t.text + QLatin1Char('"');
                add(w, QStringLiteral("cut"), {}, QStringLiteral("text ") + rectText(inkOf(t)) + QStringLiteral(" room ") + rectText(t.room),
                    qobject_cast<QComboBox*>(w) || qobject_cast<QTabBar*>(w) ? part : QString());
            }
        }
        checkContrast(w, clip, texts);
        checkRaisedContrast(w, clip, texts);
        checkToolTips(w);
    }

    // A contrast fault when the text in fg over area of img stands out
    // less than it must.
    bool lowContrast(const QWidget* w, const QImage& img, QRect area, QRgb fg, const QString& part) {
        if (area.width() < 3 || area.height() < 3)
            return false;
        const QRgb bg = backgroundOf(img, area, fg);
        const double ratio = ContrastRatio(fg, bg);
        if (ratio >= MinContrast)
            return false;
        add(w, QStringLiteral("contrast"), {},
            QStringLiteral("%1 on %2, %3:1").arg(QColor(fg).name(), QColor(bg).name()).arg(ratio, 0, 'f', 2), part);
        return true;
    }

    // An auto-raise tool button or a flat push button may draw a panel of
    // its own under the pointer: its text is checked on what it then paints
    // over the window.
    void checkRaisedContrast(QWidget* w, QRect clip, const std::vector<TextPiece>& texts) {
        auto* tool = qobject_cast<QToolButton*>(w);
        auto* push = qobject_cast<QPushButton*>(w);
        if (!w->isEnabled() || texts.empty() || image_.isNull() ||
            !((tool && tool->autoRaise()) || (push && push->isFlat())))
            return;
        const QPoint at = w->mapTo(top_, QPoint(0, 0));
        QImage raised(w->size(), QImage::Format_RGB32);
        {
            QPainter p(&raised);
            p.drawImage(QPoint(0, 0), image_, QRect(at - imageOrigin_, w->size()));
            const bool under = w->testAttribute(Qt::WA_UnderMouse);
            w->setAttribute(Qt::WA_UnderMouse, true);
            w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
            w->setAttribute(Qt::WA_UnderMouse, under);
        }
        const QPalette::ColorGroup group = w->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        const QRgb fg = w->palette().color(group, w->foregroundRole()).rgb();
        // Only what the window's picture holds of the button.
        const QRect shown = (clip & QRect(imageOrigin_, image_.size())).translated(-at);
        for (const TextPiece& t : texts)
            if (lowContrast(w, raised, t.rect & t.room & w->rect() & shown, fg, QStringLiteral("under the pointer")))
                return;
    }

    // Each tool tip of the control (a tab row's per tab), shown as the
    // pointer resting on it shows it: its text on its box.
    void checkToolTips(QWidget* w) {
        std::vector<std::pair<QString, QPoint>> tips;
        if (!w->toolTip().isEmpty())
            tips.emplace_back(w->toolTip(), w->rect().center());
        if (auto* bar = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i) && !bar->tabToolTip(i).isEmpty())
                    tips.emplace_back(bar->tabToolTip(i), bar->tabRect(i).center());
        for (const auto& [text, at] : tips) {
            QToolTip::showText(w->mapToGlobal(at), text, w);
            QWidget* tip = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->windowType() == Qt::ToolTip && t->isVisible() && t->inherits("QTipLabel"))
                    tip = t;
            if (!tip) {
                add(w, QStringLiteral("contrast"), {}, QStringLiteral("its tool tip does not show"),
                    QStringLiteral("tool tip"));
                return;
            }
            const QImage img = tip->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb fg = tip->palette().color(QPalette::Inactive, tip->foregroundRole()).rgb();
            const qreal scale = img.devicePixelRatio();
            // Inside the tip's one-pixel frame.
            const QRect inside = tip->rect().adjusted(1, 1, -1, -1);
            const bool low = lowContrast(w, img, QRect(inside.topLeft() * scale, inside.size() * scale), fg,
                                         QStringLiteral("tool tip \"") + text + QLatin1Char('"'));
            tip->close();  // the next tip starts afresh, in the palette of its time
            if (low)
                return;
        }
    }

    void checkContrast(QWidget* w, QRect clip, const std::vector<TextPiece>& texts) {
        if (!w->isEnabled() || texts.empty() || image_.isNull())
            return;
        const QPalette::ColorGroup group = w->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
        QPalette::ColorRole role = w->foregroundRole();
        if (auto* c = qobject_cast<QComboBox*>(w))
            role = c->isEditable() ? QPalette::Text : QPalette::ButtonText;
        const QRgb fg = w->palette().color(group, role).rgb();
        const QPoint at = w->mapTo(top_, QPoint(0, 0));
        for (const TextPiece& t : texts) {
            if (!t.part.isEmpty() && qobject_cast<QComboBox*>(w))
                continue;  // items not shown now
            const QRect area = ((t.rect & t.room & w->rect()).translated(at) & clip).translated(-imageOrigin_) &
                               image_.rect();
            if (lowContrast(w, image_, area, fg,
                            t.part.isEmpty() ? QString() : t.part + QStringLiteral(" \"") + t.text + QLatin1Char('"')))
                return;
        }
    }

    void checkOverlaps(QWidget* parent, const std::vector<QWidget*>& children) {
        if (children.size() < 2)
            return;
        const QRect area = parent->rect();
        std::vector<QRect> bounds;
        for (QWidget* c : children)
            bounds.push_back(c->geometry() & area);
        std::vector<std::vector<Painter>> painters(children.size());
        std::vector<bool> collected(children.size(), false);
        auto paintersOf = [&](size_t i) -> const std::vector<Painter>& {
            if (!collected[i]) {
                collectPainters(children[i], children[i]->pos(), area, painters[i]);
                collected[i] = true;
            }
            return painters[i];
        };
        // children() runs from the bottom of the stack to its top.
        for (size_t i = 0; i < children.size(); ++i) {
            for (size_t j = i + 1; j < children.size(); ++j) {
                const QRect both = bounds[i] & bounds[j];
                if (both.width() < MinOverlap || both.height() < MinOverlap)
                    continue;
                const std::vector<Painter>& lower = paintersOf(i);
                const std::vector<Painter>& upper = paintersOf(j);
                for (const Painter& a : lower) {
                    if (a.ink.isEmpty() || !checked(a.w))
                        continue;
                    for (const Painter& b : upper) {
                        const QRect hit = a.ink & b.cover;
                        if (hit.width() < MinOverlap || hit.height() < MinOverlap)
                            continue;
                        const QString window = windowOfSafe(windowOf_, a.w);
                        if (overlapDesigned(rules_, window, a.w, b.w))
                            continue;
                        add(a.w, QStringLiteral("overlap"),
                            QStringLiteral("under [") + windowOfSafe(windowOf_, b.w) + QStringLiteral("] ") + Describe(b.w),
                            rectText(hit));
                        break;  // the first (outermost) control on top names it
                    }
                }
            }
        }
    }

    QWidget* top_;
    const WindowOf& windowOf_;
    const Rules& rules_;
    const Focus& focus_;
    std::vector<Fault>& out_;
    QImage image_;
    QPoint imageOrigin_;
};

double channel(int c) {
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double luminance(QRgb c) { return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c)); }

} // namespace

double ContrastRatio(unsigned a, unsigned b) {
    double la = luminance(a), lb = luminance(b);
    if (la < lb)
        std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

bool Matches(const QString& pattern, const QString& text) {
    // Iterative glob: the last star absorbs what the rest of the pattern cannot match.
    qsizetype p = 0, t = 0, star = -1, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == text[t])) {
            ++p, ++t;
        } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            star = p++;
            mark = t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

QString NameOf(const QWidget* w) {
    const QString cls = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty() && !internal(w))
        return cls + QLatin1Char('#') + w->objectName();
    const QWidget* parent = w->parentWidget();
    if (!parent)
        return cls;
    // An unnamed control goes by its named ancestor and its text (Describe).
    const QWidget* named = parent;
    while (named->parentWidget() && (named->objectName().isEmpty() || internal(named)))
        named = named->parentWidget();
    return NameOf(named) + QLatin1Char('/') + cls;
}

QString ShownText(const QWidget* w) {
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = stripMnemonics(b->text());
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = stripMnemonics(g->title());
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        text = e->displayText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    if (text.size() > 40)
        text = text.left(39) + QChar(0x2026);
    return text;
}

QString Describe(const QWidget* w) {
    const QString text = ShownText(w);
    if (text.trimmed().isEmpty())
        return NameOf(w);
    return NameOf(w) + QStringLiteral(" \"") + text + QLatin1Char('"');
}

void Audit(QWidget* top, const WindowOf& windowOf, const Rules& rules, std::vector<Fault>& out, const Focus& focus) {
    if (!top || !top->isVisible())
        return;
    selfPaintedCache.clear();
    Auditor(top, windowOf, rules, focus, out).run();
    selfPaintedCache.clear();
}

} // namespace layoutaudit
