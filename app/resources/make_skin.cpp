// Draws the skin pictures of the program. Run by hand when a picture changes
// (cmake --build build --target axiora_make_skin && build/out/axiora_make_skin app/resources);
// the PNGs it writes are committed, so the normal build needs nothing of it.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QString>

#include <cstdio>

namespace {

const QColor kSlate(58, 65, 74);
const QColor kSlateLight(84, 94, 107);
const QColor kAccent(0, 153, 204);

QImage blank(int w, int h, QColor fill = Qt::transparent) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

bool save(const QImage& img, const QString& dir, const char* name) {
    const QString path = dir + "/" + name + ".png";
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage startBackground() {
    QImage img = blank(940, 611);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 611);
    g.setColorAt(0, kSlateLight);
    g.setColorAt(1, QColor(24, 28, 33));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(kAccent, 3));
    p.drawLine(80, 330, 860, 330);
    QFont f("Sans", 54, QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(230, 233, 237));
    p.drawText(QRect(0, 200, 940, 120), Qt::AlignCenter, "Axiora v3");
    p.setFont(QFont("Sans", 16));
    p.setPen(QColor(170, 178, 188));
    p.drawText(QRect(0, 345, 940, 40), Qt::AlignCenter, "Motion Control Suite");
    return img;
}

QImage titleLogo() {
    QImage img = blank(80, 20, kSlate);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(kAccent);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(5, 5, 10, 10));
    p.setPen(QColor(220, 224, 229));
    p.setFont(QFont("Sans", 7, QFont::Bold));
    p.drawText(QRect(19, 0, 61, 20), Qt::AlignVCenter | Qt::AlignLeft, "AXIORA");
    return img;
}

QImage titleBar() {
    QImage img = blank(246, 20);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 20);
    g.setColorAt(0, kSlateLight);
    g.setColorAt(1, kSlate);
    p.fillRect(img.rect(), g);
    return img;
}

QImage frameBar() { return blank(3, 3, kSlate); }

QImage messageBackground() {
    QImage img = blank(321, 109);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 109);
    g.setColorAt(0, QColor(241, 243, 245));
    g.setColorAt(1, QColor(220, 224, 229));
    p.fillRect(img.rect(), g);
    return img;
}

QImage arrow(bool down) {
    QImage img = down ? blank(9, 6) : blank(6, 9);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (down)
        p.drawPolygon(QPolygon({QPoint(0, 1), QPoint(9, 1), QPoint(4, 6)}));
    else
        p.drawPolygon(QPolygon({QPoint(5, 0), QPoint(5, 9), QPoint(0, 4)}));
    return img;
}

// The axis selector's button: six 78 x 33 frames side by side (plain,
// selected ready, selected busy, then the same three current or pressed).
QImage moveAxisSelect() {
    const int w = 78, h = 33;
    QImage img = blank(6 * w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor faces[3] = {QColor(236, 238, 241), QColor(120, 200, 120), QColor(235, 170, 70)};
    for (int f = 0; f < 6; ++f) {
        const QRectF r(f * w + 1.5, 1.5, w - 3, h - 3);
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, faces[f % 3].lighter(115));
        g.setColorAt(1, faces[f % 3].darker(105));
        p.setBrush(g);
        p.setPen(QPen(f >= 3 ? kAccent : kSlateLight, f >= 3 ? 2 : 1));
        p.drawRoundedRect(r, 4, 4);
    }
    return img;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    bool ok = save(startBackground(), dir, "BMP_START_BG") && save(titleLogo(), dir, "MSG_TITLE_LOGO")
        && save(titleBar(), dir, "MSG_TITLE_BAR") && save(frameBar(), dir, "MSG_FRAME")
        && save(messageBackground(), dir, "MSG_BG") && save(arrow(true), dir, "DropDown")
        && save(arrow(false), dir, "DropLeft") && save(moveAxisSelect(), dir, "BMP_MOVEAXIS_SELECT");
    return ok ? 0 : 1;
}
