#pragma once
// An image control of the skinned forms: it keeps its own picture, which the
// form's handlers draw into (a state of a strip, a piece of the layout) and
// which a repaint of the window shows unchanged. Mouse enter, leave, press,
// release and click are passed to the form's handlers.
#include <QPixmap>
#include <QWidget>

#include <functional>

class SkinImage : public QWidget {
    Q_OBJECT
public:
    explicit SkinImage(QWidget* parent, const QString& name, QRect geometry, int tag = 0);

    int tag() const { return tag_; }
    // The picture shown; the size of the control.
    const QPixmap& picture() const { return picture_; }

    // Draws the piece of bitmap at (srcLeft, srcTop), the control's size,
    // over the whole picture and refreshes the control.
    void drawPiece(const QPixmap& bitmap, int srcLeft, int srcTop);
    // State k of a strip of states side by side, each the control's width.
    void drawState(const QPixmap& strip, int state) { drawPiece(strip, state * width(), 0); }
    // Draws through the painter the caller prepares, then refreshes.
    void drawWith(const std::function<void(QPainter&)>& draw);

    std::function<void()> onEnter, onLeave, onPress, onRelease, onClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPixmap picture_;
    int tag_;
    bool pressed_ = false;
};
