/*
 * Supplies the status windows' skin pictures and the code that paints them. StatusSkinStrip loads
 * a named strip from the skin resources; when the strip is missing or not exactly frames times the
 * frame size, it draws a substitute from fixed per-name colour tables. Results are cached by name
 * and frame size. PaintSkinFrame copies one frame into a label and counts the paint, SkinLabel
 * turns mouse events into optional callbacks, and MonitorWindowRule maps an axis count onto four
 * slots.
 */
#include "StatusSkin.h"

#include "ColorRef.h"
#include "ORBVIEW.h"
#include "SkinResources.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include <atomic>

namespace {
// The paint counter uses relaxed ordering: only its running total is read, and it orders no other
// memory.
std::atomic<long> paints{0};

struct Look {
    QColor fill;
    QColor rim;
};

// An LED without a signal: dark enough that its grey caption reads on it,
// told from an LED that is off by its light rim.
const QColor Disabled(84, 84, 84);
const QColor DisabledRim(128, 128, 128);

// Frame looks of the strips we draw ourselves.
Look frameLook(const QByteArray& name, int k) {
    // Each table wraps k modulo its size, so asking for more frames than a table holds repeats its
    // looks: frame 5 of the servo LED is frame 1, green.
    if (name == "BMP_SERVO_LED") {
        static const Look looks[] = {{{70, 70, 70}, {30, 30, 30}},
                                     {{0, 200, 0}, {0, 90, 0}},
                                     {{0, 140, 255}, {0, 60, 140}},
                                     {{255, 0, 0}, {120, 0, 0}}};
        return looks[k % 4];
    }
    if (name == "BMP_DI_LED" || name == "BMP_DO_LED") {
        static const Look looks[] = {{{48, 48, 48}, {20, 20, 20}},
                                     {{255, 170, 0}, {120, 80, 0}},
                                     {Disabled, DisabledRim}};
        return looks[k % 3];
    }
    if (name == "BMP_MIO_LED" || name == "BMP_IO_LED") {
        static const Look looks[] = {{{48, 48, 48}, {20, 20, 20}},
                                     {{0, 200, 0}, {0, 90, 0}},
                                     {{230, 0, 0}, {110, 0, 0}},
                                     {Disabled, DisabledRim}};
        return looks[k % 4];
    }
    if (name == "BMP_BTN_EMG") {
        static const Look looks[] = {{{200, 0, 0}, {90, 0, 0}},
                                     {{240, 40, 40}, {90, 0, 0}},
                                     {{140, 0, 0}, {60, 0, 0}},
                                     {{255, 0, 0}, {255, 255, 0}},
                                     {{90, 0, 0}, {40, 0, 0}}};
        return looks[k % 5];
    }
    // BMP_BTN_EMG has already returned above, so this branch takes every other BMP_BTN_ name.
    if (name.startsWith("BMP_BTN_") && name != "BMP_BTN_EMG") {
        // The skin's push buttons: normal, mouse over, pressed, disabled.
        static const Look looks[] = {{{90, 110, 130}, {58, 65, 74}},
                                     {{108, 132, 156}, {58, 65, 74}},
                                     {{69, 85, 100}, {58, 65, 74}},
                                     {{170, 170, 170}, {120, 120, 120}}};
        return looks[k % 4];
    }
    // Tabs and the shift buttons: normal, mouse over, pressed.
    static const Look looks[] = {{{58, 64, 74}, {30, 34, 40}},
                                 {{88, 98, 114}, {30, 34, 40}},
                                 {{34, 38, 46}, {20, 22, 26}}};
    return looks[k % 3];
}

QPixmap drawStrip(const QByteArray& name, QSize frame, int frames) {
    // Frames sit side by side: 3 frames of 40x20 make a 120x20 picture.
    QPixmap strip(frame.width() * frames, frame.height());
    strip.fill(Qt::black);
    QPainter p(&strip);
    for (int k = 0; k < frames; ++k) {
        const Look look = frameLook(name, k);
        const QRect r(k * frame.width(), 0, frame.width(), frame.height());
        // The rim colour fills the whole frame and the fill colour an area inset by 2 px, which
        // leaves a 2 px border.
        p.fillRect(r, look.rim);
        p.fillRect(r.adjusted(2, 2, -2, -2), look.fill);
        if (name.startsWith("BMP_AXES_SHIFT")) {
            // Arrows: << < > >>
            const int kind = name.right(1).toInt();
            p.setPen(QColor(230, 230, 230));
            static const char* const arrows[] = {"<<", "<", ">", ">>"};
            p.drawText(r, Qt::AlignCenter, QString::fromLatin1(arrows[kind % 4]));
        }
    }
    return strip;
}
} // namespace

QPixmap StatusSkinStrip(const char* name, QSize frame, int frames) {
    // The cache is a function-local static with no lock, shared by every caller and never emptied.
    static QHash<QString, QPixmap> cache;
    // Name and frame size form the key, e.g. BMP_DI_LED/16x16, so the same name at another size is
    // loaded or drawn separately.
    const QString key = QStringLiteral("%1/%2x%3").arg(QLatin1String(name)).arg(frame.width()).arg(frame.height());
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QPixmap strip = LoadSkinPicture(QString::fromLatin1(name));
    // A loaded picture is used only when its size matches exactly; otherwise the drawn substitute
    // is what gets cached under the key.
    if (strip.isNull() || strip.width() != frame.width() * frames || strip.height() != frame.height())
        strip = drawStrip(QByteArray(name), frame, frames);
    cache.insert(key, strip);
    return strip;
}

QPixmap StatusSkinBackground(const char* name, QSize size) {
    // Backgrounds are not cached, and a loaded picture is returned at its own size, whatever size
    // was asked for.
    QPixmap picture = LoadSkinPicture(QString::fromLatin1(name));
    if (!picture.isNull())
        return picture;
    QPixmap bg(size);
    QPainter p(&bg);
    // The substitute is a vertical gradient from a lighter grey-blue at the top to a darker one at
    // the bottom.
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(64, 70, 80));
    g.setColorAt(1, QColor(28, 30, 36));
    p.fillRect(bg.rect(), g);
    return bg;
}

void PaintSkinFrame(QLabel* target, const QPixmap& strip, int frame) {
    if (!target)
        return;
    // The label's own size is the frame size, so frame k starts at x = k times its width in the
    // strip.
    const int w = target->width();
    const int h = target->height();
    if (w <= 0 || h <= 0)
        return;
    QPixmap picture(w, h);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        OBVDrawImageFromHBITMAP(&strip, &p, 0, 0, w, h, frame * w, 0, 0, 0, -1, -1);
    }
    // A label with zero width or height returns early and is not counted.
    target->setPixmap(picture);
    target->update();
    paints.fetch_add(1, std::memory_order_relaxed);
}

long SkinPaintCount() { return paints.load(std::memory_order_relaxed); }

int MonitorWindowRule(int axisCount, std::array<int, 4>& axes) {
    if (axisCount < 1)
        return 0;
    if (axisCount == 2) {
        axes = {0, 1, -1, -1};
        return 2;
    }
    if (axisCount == 3) {
        axes = {0, 1, 2, -1};
        return 3;
    }
    // One axis, or four or more, takes the modulo rule: 1 axis gives {0,0,0,0} and 5 axes give
    // {0,1,2,3}; both return 4.
    for (int i = 0; i < 4; ++i)
        axes[static_cast<size_t>(i)] = i % axisCount;
    return 4;
}

SkinLabel::SkinLabel(QWidget* parent, const char* name, int tag) : QLabel(parent) {
    setObjectName(QString::fromLatin1(name));
    setProperty("Tag", tag);
}

void SkinLabel::mousePressEvent(QMouseEvent* e) {
    // Only the left button fires onPress, but the press is accepted for every button.
    if (e->button() == Qt::LeftButton && onPress)
        onPress();
    e->accept();
}

void SkinLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    if (onRelease)
        onRelease();
    // Releasing outside the label still runs onRelease but not onClick, so dragging off the label
    // cancels the click.
    if (rect().contains(e->position().toPoint()) && onClick)
        onClick();
    e->accept();
}

void SkinLabel::enterEvent(QEnterEvent*) {
    if (onEnter)
        onEnter();
}

void SkinLabel::leaveEvent(QEvent*) {
    if (onLeave)
        onLeave();
}

// The raw colour value is also stored as a ColorRef property on the label, alongside the palette
// change.
void SetLabelColour(QLabel* label, unsigned colorRef) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, FromColorRef(colorRef));
    label->setPalette(pal);
    label->setProperty("ColorRef", colorRef);
}
