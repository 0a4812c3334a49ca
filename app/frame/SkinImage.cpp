/*
 * Holds a picture the size of the widget, starting transparent. drawPiece and drawWith paint into
 * it and request a repaint, and paintEvent only copies it to the screen. A resize keeps the old
 * content at the top left. A left press sets pressed_; the matching release fires onRelease, and
 * fires onClick only when it ends inside the widget.
 */
#include "SkinImage.h"

#include "ORBVIEW.h"

#include <QMouseEvent>
#include <QPainter>

SkinImage::SkinImage(QWidget* parent, const QString& name, QRect geometry, int tag)
    : QWidget(parent), tag_(tag) {
    setObjectName(name);
    setProperty("Tag", tag);
    setGeometry(geometry);
    picture_ = QPixmap(geometry.size());
    picture_.fill(Qt::transparent);
}

void SkinImage::drawPiece(const QPixmap& bitmap, int srcLeft, int srcTop) {
    // The piece replaces the picture: no trace of the last state stays
    // where the piece is transparent.
    picture_.fill(Qt::transparent);
    drawWith([&](QPainter& p) {
        OBVDrawImageFromHBITMAP(&bitmap, &p, 0, 0, width(), height(), srcLeft, srcTop, 0, 0, -1, -1);
    });
}

void SkinImage::drawWith(const std::function<void(QPainter&)>& draw) {
    // Unlike resizeEvent, a size mismatch here throws the old content away, since the caller is
    // about to draw afresh.
    if (picture_.size() != size()) {
        picture_ = QPixmap(size());
        picture_.fill(Qt::transparent);
    }
    {
        // The painter is closed before update(), so the pixmap is no longer being painted when it
        // is shown.
        QPainter p(&picture_);
        draw(p);
    }
    update();
}

void SkinImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
}

void SkinImage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (picture_.size() != size()) {
        QPixmap grown(size());
        grown.fill(Qt::transparent);
        QPainter(&grown).drawPixmap(0, 0, picture_);
        picture_ = grown;
    }
}

void SkinImage::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    if (onEnter)
        onEnter();
}

void SkinImage::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (onLeave)
        onLeave();
}

void SkinImage::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    if (onPress)
        onPress();
}

void SkinImage::mouseReleaseEvent(QMouseEvent* e) {
    // A release with no left press started here, for example a press that began on another widget,
    // fires nothing.
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (onRelease)
        onRelease();
    // Pressing, then dragging out and releasing gives onRelease but no onClick.
    if (rect().contains(e->position().toPoint()) && onClick)
        onClick();
}
