#include "PlatformSkin.h"

#include "SkinResources.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

const QColor kSlate(58, 65, 74);
const QColor kAccent(0, 153, 204);

QPixmap orDrawn(const QString& name, QSize size, void (*draw)(QPainter&, QSize, int), int arg) {
    QPixmap skin = LoadSkinPicture(name);
    if (!skin.isNull() && skin.size() == size)
        return skin;
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size, arg);
    return pm;
}

void drawBackground(QPainter& p, QSize s, int) {
    p.fillRect(QRect(0, 0, s.width(), 28), kSlate);
    p.setPen(QColor(230, 233, 237));
    p.setFont(QFont(QStringLiteral("Sans"), 9, QFont::Bold));
    p.drawText(QRect(12, 0, 300, 28), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Platform Select"));
    QLinearGradient g(0, 28, 0, s.height());
    g.setColorAt(0, QColor(245, 247, 250));
    g.setColorAt(1, QColor(214, 220, 228));
    p.fillRect(QRect(0, 28, s.width(), s.height() - 28), g);
    p.setPen(QPen(kAccent, 2));
    p.drawEllipse(QPointF(275, 226), 150, 120);
}

void drawTiles(QPainter& p, QSize s, int tag) {
    static const char* const names[5] = {"PCI", "NWIO", "RTEX", "MECHATROLINK-III", "Reserved"};
    static const QColor faces[3] = {QColor(230, 234, 240), QColor(170, 190, 210), QColor(120, 200, 235)};
    const int w = s.height();
    for (int frame = 0; frame < 3; ++frame) {
        const QRectF r(frame * w + 4, 4, w - 8, w - 8);
        p.setPen(QPen(kSlate, 2));
        p.setBrush(tag == 4 ? QColor(200, 200, 200) : faces[frame]);
        p.drawRoundedRect(r, 12, 12);
        p.setPen(kSlate);
        p.setFont(QFont(QStringLiteral("Sans"), tag == 3 ? 7 : 11, QFont::Bold));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, QString::fromLatin1(names[tag]));
    }
}

void drawClose(QPainter& p, QSize s, int) {
    for (int frame = 0; frame < 3; ++frame) {
        const QRect r(frame * 16, 0, 16, s.height());
        p.fillRect(r, frame == 0 ? kSlate : frame == 1 ? QColor(30, 34, 40) : kAccent);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(r.left() + 4, 4, r.left() + 11, 11);
        p.drawLine(r.left() + 11, 4, r.left() + 4, 11);
    }
}

} // namespace

QPixmap PlatformChooserPicture() {
    return orDrawn(QStringLiteral("BMP_SEL_PLATF"), QSize(550, 425), drawBackground, 0);
}

QPixmap PlatformTileStrip(int tag) {
    if (tag < 0 || tag > 4)
        tag = 4;
    return orDrawn(QStringLiteral("BMP_PLATF_DEV%1").arg(tag), QSize(3 * 113, 113), drawTiles, tag);
}

QPixmap ChooserCloseButtonStrip() {
    return orDrawn(QStringLiteral("BMP_SYS_BTN0"), QSize(48, 16), drawClose, 0);
}
