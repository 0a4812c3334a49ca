/*
 * Paints the tab row itself and sizes the tabs so that they never scroll. tabSizeHint caps each
 * natural width at widthCap and fixes the height at RowHeight. The minimum hint is the same size,
 * so Qt cannot squeeze the tabs further. shownCaption elides each caption to its tab, and
 * tabLayoutChange gives the full caption as a tool tip only where it was cut.
 */
#include "SkinTabWidget.h"

#include "LanguageFiles.h"
#include "ORBVIEW.h"
#include "SkinResources.h"

#include <QPainter>

#include <algorithm>
#include <limits>
#include <vector>

namespace {
const QColor ActiveTextBack(247, 247, 252);
const QColor OtherTextBack(225, 225, 225);
} // namespace

SkinTabBar::SkinTabBar(QWidget* parent) : ShownTabBar(parent) {
    setDrawBase(false);
    setUsesScrollButtons(false);
    setExpanding(false);
    setElideMode(Qt::ElideRight);
}

int SkinTabBar::widthCap() const {
    const int room = parentWidget() ? parentWidget()->width() : width();
    std::vector<int> widths;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            widths.push_back(QTabBar::tabSizeHint(i).width());
    int total = 0;
    for (int w : widths)
        total += w;
    // When everything fits, or no tab is visible, the cap is the largest int, so min() keeps the
    // natural widths.
    if (total <= room || widths.empty())
        return std::numeric_limits<int>::max();
    // The narrow tabs keep their widths; the others share what is left.
    std::sort(widths.begin(), widths.end());
    int left = room;
    // For example, room 300 and widths 200, 50, 120 sort to 50, 120, 200. The shares are 100, then
    // 250/2 = 125, then 130/1 = 130. Since 200 > 130, the cap is 130, and 50 + 120 + 130 = 300.
    for (size_t i = 0; i < widths.size(); ++i) {
        const int share = left / int(widths.size() - i);
        if (widths[i] > share)
            return std::max(1, share);
        left -= widths[i];
    }
    return std::numeric_limits<int>::max();
}

QSize SkinTabBar::tabSizeHint(int index) const {
    const QSize natural = QTabBar::tabSizeHint(index);
    return {std::min(natural.width(), widthCap()), RowHeight};
}

QSize SkinTabBar::minimumTabSizeHint(int index) const { return tabSizeHint(index); }

QString SkinTabBar::shownCaption(int index) const {
    const QString text = caption(index);
    // The 6 pixels are a margin, so the text does not touch the tab's edges.
    const int room = tabRect(index).width() - 6;
    const QFontMetrics fm(font());
    return fm.horizontalAdvance(text) <= room ? text : fm.elidedText(text, Qt::ElideRight, room);
}

void SkinTabBar::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    for (int i = 0; i < count(); ++i)
        setTabToolTip(i, shownCaption(i) == caption(i) ? QString() : caption(i));
}

QString SkinTabBar::caption(int index) const { return ShownCaption(tabText(index)); }

QPoint SkinTabBar::captionOrigin(const QRect& tab, QSize text, bool active) {
    // For example, a 100×22 tab with 40×13 text gives dx 30 and dy 4, so the caption starts at
    // left+30 and top+5 when active, or top+6 otherwise.
    const int dx = (tab.width() - text.width()) / 2;
    const int dy = (tab.height() - text.height()) / 2;
    return {tab.left() + dx, tab.top() + dy + (active ? 1 : 2)};
}

void SkinTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap face = LoadSkinPicture(QStringLiteral("BMP_TAB_ACT"));
    const QFontMetrics fm(font());
    p.setPen(Qt::black);
    // Opaque mode fills the text's own rectangle with the background colour set below, so each
    // caption sits on its colour box.
    p.setBackgroundMode(Qt::OpaqueMode);
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        const QRect r = tabRect(i);
        const bool active = i == currentIndex();
        // The face bitmap is stretched over the whole tab. The +1 turns QRect's inclusive right
        // and bottom into exclusive ends.
        if (active && !face.isNull())
            OBVDrawImageFromHBITMAP(&face, &p, r.left(), r.top(), r.right() + 1, r.bottom() + 1, 0, 0, 0, 0,
                                    face.width(), face.height());
        p.setBackground(active ? ActiveTextBack : OtherTextBack);
        const QString text = shownCaption(i);
        const QSize size(fm.horizontalAdvance(text), fm.height());
        const QPoint origin = captionOrigin(r, size, active);
        p.drawText(QRect(origin, size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
}

SkinTabWidget::SkinTabWidget(QWidget* parent) : ShownTabWidget(parent), bar_(new SkinTabBar) {
    setTabBar(bar_);
}

void SkinTabWidget::paintEvent(QPaintEvent* e) {
    QTabWidget::paintEvent(e);
    QPainter p(this);
    const int w = width(), h = height();
    p.setPen(QPen(palette().brush(backgroundRole()).color(), 2));
    // y = 22 matches RowHeight, so the 2-pixel line in the widget's own colour covers the frame
    // just below the tab row and around the page.
    p.drawPolyline(QPolygon({QPoint(1, 22), QPoint(w - 1, 22), QPoint(w - 1, h - 1), QPoint(1, h - 1), QPoint(1, 22)}));
}
