// Draws the skin pictures of the program and the resource list naming them.
// The build runs it (offscreen) into the build tree; nothing it draws is
// committed. Usage: axiora_make_skin <folder>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Shared palette: kSlate is the dark base of bars and frames, kSlateLight its lighter partner for
// gradient tops and thin borders, kAccent the highlight for rules, current frames and hovered
// faces.
const QColor kSlate(58, 65, 74);
const QColor kSlateLight(84, 94, 107);
const QColor kAccent(0, 153, 204);

// Every picture starts here as a 32-bit ARGB image, so its alpha is kept in the PNG; the default
// fill leaves it fully transparent, and passing a colour gives an opaque base instead.
QImage blank(int w, int h, QColor fill = Qt::transparent) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(fill);
    return img;
}

// Writes dir/name.png; on failure it prints the path to stderr and returns false, which makes main
// stop with exit code 1 before skin.qrc is written.
bool save(const QImage& img, const QString& dir, const char* name) {
    const QString path = dir + "/" + name + ".png";
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The 940 x 611 start picture: a top-to-bottom gradient, the title centred in the band y 200–320,
// an accent rule at y 330, and the subtitle in the band y 345–385 just under the rule.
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
    // An 80 x 20 logo on opaque slate: a 10 px accent dot at x 5–15, then the text left-aligned
    // from x 19 and centred vertically.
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
    // A 246 x 20 strip holding only a vertical gradient from kSlateLight at the top to kSlate at
    // the bottom.
    QImage img = blank(246, 20);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 20);
    g.setColorAt(0, kSlateLight);
    g.setColorAt(1, kSlate);
    p.fillRect(img.rect(), g);
    return img;
}

// A 3 x 3 square of plain slate with no gradient or edge, so every pixel of it is the same colour.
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
    // down picks a 9 x 6 picture with the triangle's point at the bottom (4, 6); otherwise a 6 x 9
    // picture whose point is at the left (0, 4), the one main stores as DropLeft.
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
    // The picture is 6 * 78 = 468 x 33; frame f starts at x = f * 78.
    const int w = 78, h = 33;
    QImage img = blank(6 * w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Frames f and f + 3 share a face through f % 3, e.g. frame 4 is the green face of frame 1;
    // frames 3–5 differ only by a 2 px accent border instead of a 1 px slate-light one.
    const QColor faces[3] = {QColor(236, 238, 241), QColor(120, 200, 120), QColor(235, 170, 70)};
    for (int f = 0; f < 6; ++f) {
        // Insetting by 1.5 and shrinking by 3 keeps a pen of up to 2 px inside its own 78 px
        // frame, so neighbouring frames do not bleed into each other.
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


// --- Main window -----------------------------------------------------------

const QColor kWindow(225, 225, 225);
// The colour of the menu row in the main layout and of every menu-bar label face.
const QColor kMenuRow(72, 81, 93);

// A gradient running down from a at y top to b at y bottom; colours beyond those rows are padded
// with the end colours.
QLinearGradient vertical(int top, int bottom, QColor a, QColor b) {
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// The whole window: each frame image shows the piece under its panel.
QImage mainLayout() {
    // A 1020 x 750 picture on the window grey: title band y 0–25, menu row 25–46, toolbar 46–79,
    // slate side columns x 0–10 and 1010–1020 from y 46 to 718, a side strip x 10–57 from y 79 to
    // 718, and the status band y 718–750.
    QImage img = blank(1020, 750, kWindow);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 1020, 25), vertical(0, 25, kSlateLight, kSlate));
    p.fillRect(QRect(0, 25, 1020, 21), vertical(25, 46, kMenuRow, kSlate));
    // The accent stripe is painted over the last two rows of the menu band (y 44–45), so it has to
    // come after that band.
    p.fillRect(QRect(0, 44, 1020, 2), kAccent);
    p.fillRect(QRect(0, 46, 1020, 33), vertical(46, 79, QColor(240, 242, 245), QColor(212, 218, 226)));
    // 46 + 672 = 718, so each side column reaches exactly to the top of the status band.
    p.fillRect(QRect(0, 46, 10, 672), kSlate);
    p.fillRect(QRect(1010, 46, 10, 672), kSlate);
    // This gradient runs across, from kSlate at x 10 to kSlateLight at x 57, matching the 47 px
    // strip it fills.
    QLinearGradient side(10, 0, 57, 0);
    side.setColorAt(0, kSlate);
    side.setColorAt(1, kSlateLight);
    p.fillRect(QRect(10, 79, 47, 639), side);
    p.fillRect(QRect(0, 718, 1020, 32), vertical(718, 750, kSlateLight, QColor(34, 39, 45)));
    return img;
}

QImage activeTab() {
    // A 93 x 20 tab: a near-white gradient, a 2 px accent line along the top, and grey edges at x
    // 0 and x 92.
    QImage img = blank(93, 20);
    QPainter p(&img);
    p.fillRect(img.rect(), vertical(0, 20, Qt::white, QColor(247, 247, 252)));
    p.fillRect(QRect(0, 0, 93, 2), kAccent);
    p.setPen(QColor(180, 186, 194));
    p.drawLine(0, 0, 0, 19);
    p.drawLine(92, 0, 92, 19);
    return img;
}

// Menu-bar label faces: normal, hovered, pressed, unused.
QImage menuFaces(int w) {
    // Four faces of width w side by side, e.g. w = 50 gives a 200 x 20 picture; every face first
    // gets the menu-row gradient.
    QImage img = blank(4 * w, 20);
    QPainter p(&img);
    for (int s = 0; s < 4; ++s) {
        const QRect r(s * w, 0, w, 20);
        p.fillRect(r, vertical(0, 20, kMenuRow, kSlate));
        if (s == 1) {
            p.fillRect(r.adjusted(2, 2, -2, -2), QColor(96, 108, 122));
            // The hovered face also gets a 2 px accent underline at y 17–18, inset 4 px from each
            // side of the face.
            p.fillRect(QRect(r.left() + 4, 17, w - 8, 2), kAccent);
        } else if (s == 2) {
            p.fillRect(r.adjusted(2, 2, -2, -2), kAccent.darker(120));
        } else if (s == 3) {
            // The fourth face is overwritten with flat grey, hiding the gradient under it.
            p.fillRect(r, QColor(110, 110, 110));
        }
    }
    return img;
}

// Toolbar button faces, four 32 x 38 states: normal, hovered, greyed, unused.
QImage toolbarFaces(int page) {
    // marks is indexed by page, so page must lie in 0–12; main passes 0 and 3 through 12.
    static const char* const marks[13] = {"P", "", "", "C", "H", "PtP", "Lin", "Arc", "M/S", "CMP", "MPG", "Sw", "List"};
    // Four states of 32 x 38 make the 128 x 38 picture; each rounded face is 29 x 35, inset 1.5 px
    // inside its 32 px slot.
    QImage img = blank(128, 38);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < 4; ++s) {
        const QRectF r(s * 32 + 1.5, 1.5, 29, 35);
        // States 2 and 3 both take the grey colours; state 1 takes the accent pen and a blue face,
        // and state 0 the light blue-grey face.
        const bool grey = s >= 2;
        p.setPen(QPen(grey ? QColor(120, 120, 120) : s == 1 ? kAccent : QColor(150, 160, 172), 1.5));
        p.setBrush(vertical(0, 38, grey ? QColor(150, 150, 150) : s == 1 ? QColor(110, 190, 225) : QColor(236, 239, 243),
                            grey ? QColor(120, 120, 120) : s == 1 ? kAccent : QColor(200, 207, 216)));
        p.drawRoundedRect(r, 5, 5);
        p.setPen(grey ? QColor(200, 200, 200) : kSlate);
        p.setFont(QFont("Sans", 6, QFont::Bold));
        p.drawText(r, Qt::AlignCenter, marks[page]);
    }
    return img;
}

// System buttons, four 16 x 16 states: close, minimise, stay on top.
QImage systemButton(int kind) {
    // Four 16 x 16 states make 64 x 16; state 1 is near-black, state 2 accent, states 0 and 3
    // slate.
    QImage img = blank(64, 16);
    QPainter p(&img);
    for (int s = 0; s < 4; ++s) {
        const QRect r(s * 16, 0, 16, 16);
        p.fillRect(r, s == 1 ? QColor(30, 34, 40) : s == 2 ? kAccent : kSlate);
        p.setPen(QPen(Qt::white, 2));
        // kind 0 draws an X, 1 a single low bar, and any other value a T from a top bar and a
        // stem; the same white mark goes on each of the four backgrounds.
        if (kind == 0) {
            p.drawLine(r.left() + 4, 4, r.left() + 11, 11);
            p.drawLine(r.left() + 11, 4, r.left() + 4, 11);
        } else if (kind == 1) {
            p.drawLine(r.left() + 4, 11, r.left() + 11, 11);
        } else {
            p.drawLine(r.left() + 4, 5, r.left() + 11, 5);
            p.drawLine(r.left() + 8, 5, r.left() + 8, 12);
        }
    }
    return img;
}

// --- Work menu ---------------------------------------------------------------

QImage workMenuLeft() {
    // A 155 x 596 column: the three headings sit in bands starting at y 20, 225 and 430, and the
    // accent separators at y 200 and 405 lie 25 px above the second and third of them.
    QImage img = blank(155, 596);
    QPainter p(&img);
    p.fillRect(img.rect(), vertical(0, 596, kSlateLight, kSlate));
    p.setPen(QColor(230, 233, 237));
    p.setFont(QFont("Sans", 11, QFont::Bold));
    p.drawText(QRect(0, 20, 155, 60), Qt::AlignCenter, "Basic");
    p.drawText(QRect(0, 225, 155, 60), Qt::AlignCenter, "Advanced");
    p.drawText(QRect(0, 430, 155, 60), Qt::AlignCenter, "Application");
    p.fillRect(QRect(0, 200, 155, 2), kAccent);
    p.fillRect(QRect(0, 405, 155, 2), kAccent);
    return img;
}

// Tile faces: normal, hovered, selected, 144 x 92 each.
QImage tileFaces(QColor tint) {
    // Three 144 x 92 faces make 432 x 92; the normal face has a grey 1.5 px border and a
    // white-to-tint gradient, hovered and selected ones an accent border, and the selected one a 3
    // px border and the darkest tint.
    QImage img = blank(432, 92);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < 3; ++s) {
        const QRectF r(s * 144 + 2, 2, 140, 88);
        p.setPen(QPen(s == 0 ? QColor(190, 196, 204) : kAccent, s == 2 ? 3 : 1.5));
        p.setBrush(vertical(0, 92, s == 0 ? Qt::white : tint.lighter(160), s == 2 ? tint : tint.lighter(130)));
        p.drawRoundedRect(r, 8, 8);
    }
    return img;
}

// Six 44 x 44 icons; the sixth is the one for tiles without a page.
QImage tileIcons(bool advanced, bool lit) {
    // Six 44 x 44 slots make 264 x 44; slots 0–4 hold labels taken from adv or basic by advanced.
    static const char* const basic[5] = {"CFG", "HOME", "PtP", "LIN", "ARC"};
    static const char* const adv[5] = {"M/S", "CMP", "MPG", "SW", "LIST"};
    QImage img = blank(264, 44);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 6; ++i) {
        const QRectF r(i * 44 + 3, 3, 38, 38);
        // Slot 5 is a grey ring with no fill and no label; the others use kAccent when lit, with
        // white text, otherwise kSlateLight with slate text.
        const QColor c = i == 5 ? QColor(200, 200, 200) : lit ? kAccent : kSlateLight;
        p.setPen(QPen(c, 2));
        p.setBrush(i == 5 ? Qt::NoBrush : QBrush(c.lighter(lit ? 150 : 190)));
        p.drawEllipse(r);
        if (i < 5) {
            p.setPen(lit ? Qt::white : kSlate);
            p.setFont(QFont("Sans", 6, QFont::Bold));
            p.drawText(r, Qt::AlignCenter, advanced ? adv[i] : basic[i]);
        }
    }
    return img;
}

// --- Platform chooser --------------------------------------------------------

QImage chooserBackground() {
    // A 550 x 425 chooser on white: a 28 px slate header with its caption, a light gradient below
    // it, and an accent ellipse centred at (275, 226) with radii 150 x 120.
    QImage img = blank(550, 425, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 550, 28), kSlate);
    p.setPen(QColor(230, 233, 237));
    p.setFont(QFont("Sans", 9, QFont::Bold));
    p.drawText(QRect(12, 0, 300, 28), Qt::AlignVCenter | Qt::AlignLeft, "Platform Select");
    p.fillRect(QRect(0, 28, 550, 397), vertical(28, 425, QColor(245, 247, 250), QColor(214, 220, 228)));
    p.setPen(QPen(kAccent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(275, 226), 150, 120);
    return img;
}

// Three 113 x 113 frames: normal, pressed, lit.
QImage platformTiles(int tag) {
    // names is indexed by tag, so tag must lie in 0–4; tag 4 is painted grey in all three frames
    // instead of the per-frame face.
    static const char* const names[5] = {"PCI", "NWIO", "RTEX", "MECHATROLINK-III", "Reserved"};
    const QColor faces[3] = {QColor(230, 234, 240), QColor(170, 190, 210), QColor(120, 200, 235)};
    QImage img = blank(3 * 113, 113, Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int frame = 0; frame < 3; ++frame) {
        const QRectF r(frame * 113 + 4, 4, 105, 105);
        p.setPen(QPen(kSlate, 2));
        p.setBrush(tag == 4 ? QColor(200, 200, 200) : faces[frame]);
        p.drawRoundedRect(r, 12, 12);
        p.setPen(kSlate);
        // tag 3 uses a 7 pt font instead of 11 pt, and TextWordWrap lets its longer name break
        // over lines inside the 105 px face.
        p.setFont(QFont("Sans", tag == 3 ? 7 : 11, QFont::Bold));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, names[tag]);
    }
    return img;
}

// A strip of frames of one button: normal, hover, pressed, disabled.
QImage buttonStrip(int frames, int w, int h, QColor face, const char* glyph) {
    // frames sets the picture's width as frames * w; frames 1 gives only the normal face, while a
    // fifth frame (f = 4) falls through to the plain face again.
    QImage img = blank(frames * w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int f = 0; f < frames; ++f) {
        // Frame 1 is lightened by 20 %, frame 2 darkened, frame 3 flat grey with grey text; each
        // face is then a gradient from a lighter tint of c down to c.
        QColor c = f == 1 ? face.lighter(120) : f == 2 ? face.darker(130) : f == 3 ? QColor(170, 170, 170) : face;
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, c.lighter(125));
        g.setColorAt(1, c);
        p.setBrush(g);
        p.setPen(QPen(kSlate, 1));
        p.drawRoundedRect(QRectF(f * w + 1.5, 1.5, w - 3, h - 3), 5, 5);
        p.setPen(f == 3 ? QColor(120, 120, 120) : Qt::white);
        // The font scales with the height, e.g. h = 39 gives 13 pt and h = 25 gives 8 pt; an empty
        // glyph still draws the face with no text.
        p.setFont(QFont("Sans", h / 3, QFont::Bold));
        p.drawText(QRect(f * w, 0, w, h), Qt::AlignCenter, QString::fromUtf8(glyph));
    }
    return img;
}

QImage workBackground() {
    // A 388 x 614 pale gradient topped by a 30 px slate header band.
    QImage img = blank(388, 614);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 614);
    g.setColorAt(0, QColor(247, 247, 252));
    g.setColorAt(1, QColor(228, 231, 237));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, 0, 388, 30), kSlate);
    return img;
}

// The right part of the configuration page, beside the work background.
QImage motBackground() {
    // 555 x 614, with the same 30 px slate header as the work background, so the two heads line up
    // side by side.
    QImage img = blank(555, 614);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 614);
    g.setColorAt(0, QColor(250, 250, 253));
    g.setColorAt(1, QColor(232, 235, 240));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(0, 0, 555, 30), kSlate);
    return img;
}

// The external-switch page's picture: a -/+ DR switch wired to the board's
// DR input, the board's pulses to the motor, and below it the timing: the
// axis waits ("Wait DR") until the DR input rises, then runs its move.
QImage externalSwitchPicture() {
    // Left to right the top row places the switch at x 14–86, the wire to x 133, the board at x
    // 134–222, the pulses from x 224 and the motor at x 270–342; the timing diagram fills the part
    // below y 100.
    const int w = 358, h = 196;
    const QColor ink = kSlate;
    const QColor signal = kAccent;
    const QColor motion(230, 140, 40);
    QImage img = blank(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(vertical(0, h, QColor(250, 250, 253), QColor(228, 231, 237)));
    p.setPen(QPen(QColor(180, 186, 194), 1));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);

    QFont bold("Sans", 7, QFont::Bold);
    QFont small("Sans", 6);
    // caption sets the font and pen itself on each call, because arrowHead leaves the pen at
    // NoPen.
    auto caption = [&](QRect r, const char* text, const QFont& f, QColor c) {
        p.setFont(f);
        p.setPen(c);
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(text));
    };
    // A filled triangle whose tip points right at tip, with its back corners 7 px to the left and
    // 4 px above and below; it leaves pen NoPen and brush c for whatever comes next.
    auto arrowHead = [&](QPointF tip, QColor c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygonF({tip, tip + QPointF(-7, -4), tip + QPointF(-7, 4)}));
    };

    // The switch: a push button between two contacts.
    const QRectF sw(14, 18, 72, 62);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sw, 5, 5);
    p.setPen(QPen(ink, 2));
    // Two contact lines at y 58 end in terminals at x 40 and 60; the bar at y 48 with its stem up
    // to y 36 and the accent cap at y 28–36 form the push button above them.
    p.drawLine(QPointF(26, 58), QPointF(38, 58));
    p.drawLine(QPointF(62, 58), QPointF(74, 58));
    p.drawEllipse(QPointF(40, 58), 2.5, 2.5);
    p.drawEllipse(QPointF(60, 58), 2.5, 2.5);
    p.drawLine(QPointF(38, 48), QPointF(62, 48));
    p.drawLine(QPointF(50, 48), QPointF(50, 36));
    p.setBrush(signal);
    p.setPen(QPen(signal.darker(130), 1));
    p.drawRoundedRect(QRectF(42, 28, 16, 8), 2, 2);
    caption(QRect(14, 62, 72, 16), "-/+ DR", bold, ink);

    // Wire to the board's DR input.
    p.setPen(QPen(signal, 2));
    // The wire runs from the switch's right edge at x 86 to 126, and the arrow's tip at x 133
    // touches the board's left edge at x 134.
    p.drawLine(QPointF(86, 49), QPointF(126, 49));
    arrowHead(QPointF(133, 49), signal);

    // The board.
    const QRectF board(134, 18, 88, 62);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(vertical(18, 80, QColor(84, 94, 107), QColor(58, 65, 74)));
    p.drawRoundedRect(board, 5, 5);
    p.setPen(QPen(QColor(200, 170, 90), 2));
    // Five gold pins at x 146, 160, 174, 188 and 202 hang from the board's bottom edge at y 80
    // down to y 85.
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(146 + i * 14, 80), QPointF(146 + i * 14, 85));
    caption(QRect(134, 22, 88, 18), "Motion", bold, QColor(230, 233, 237));
    p.setBrush(signal);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(138, 42, 30, 14), 3, 3);
    caption(QRect(138, 42, 30, 14), "DR", bold, Qt::white);

    // Pulses to the motor.
    p.setPen(QPen(motion, 1.5));
    QPolygonF pulses;
    // Each pulse is 7 px wide: up from y 53 to 45 at x, high for 3.5 px, down, then low for 3.5
    // px; five pulses take x from 224 to 259, and the arrow's tip follows at 268.
    double x = 224;
    pulses << QPointF(x, 53);
    for (int i = 0; i < 5; ++i) {
        pulses << QPointF(x, 53) << QPointF(x, 45) << QPointF(x + 3.5, 45) << QPointF(x + 3.5, 53)
               << QPointF(x + 7, 53);
        x += 7;
    }
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pulses);
    arrowHead(QPointF(268, 49), motion);

    // The motor: body, flange and shaft, turning.
    p.setPen(QPen(ink, 1.5));
    p.setBrush(vertical(24, 74, QColor(236, 239, 243), QColor(190, 197, 206)));
    // Body x 270–316, flange 316–324 and shaft 324–342; the arc inside the body uses Qt's
    // sixteenths of a degree, starting at 30° and sweeping 280°, with an arrowhead at its end.
    p.drawRoundedRect(QRectF(270, 26, 46, 46), 4, 4);
    p.setBrush(QColor(160, 168, 178));
    p.drawRect(QRectF(316, 34, 8, 30));
    p.setBrush(ink);
    p.drawRect(QRectF(324, 45, 18, 8));
    p.setPen(QPen(motion, 2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(281, 37, 24, 24), 30 * 16, 280 * 16);
    arrowHead(QPointF(303, 43), motion);

    // Timing: the DR input and the axis's speed.
    const int left = 44, right = w - 14;
    // Smaller y is higher in the picture, so the DR line steps up from y 122 to 108 and the speed
    // rises from y 182 to 144.
    const int drLow = 122, drHigh = 108;
    const int vLow = 182, vHigh = 144;
    // x 132 is the moment DR rises; the dashed line marks it through both traces, and right works
    // out to 358 − 14 = 344.
    const int edge = 132;
    p.setPen(QPen(QColor(200, 205, 212), 1, Qt::DashLine));
    p.drawLine(QPointF(edge, 100), QPointF(edge, 186));
    caption(QRect(10, drHigh - 2, 30, 18), "DR", bold, ink);
    caption(QRect(10, vHigh + 12, 30, 18), "V", bold, ink);
    p.setPen(QPen(signal, 2));
    p.drawPolyline(QPolygonF({QPointF(left, drLow), QPointF(edge, drLow), QPointF(edge, drHigh),
                              QPointF(right, drHigh)}));
    p.setPen(QPen(motion, 2));
    p.setBrush(QColor(230, 140, 40, 60));
    // The speed stays at zero until the edge, ramps up until x 172, holds until x 294 and ramps
    // down to zero at x 334; the fill uses alpha 60 so the outline shows above it.
    p.drawPolygon(QPolygonF({QPointF(left, vLow), QPointF(edge, vLow), QPointF(edge + 40, vHigh),
                             QPointF(right - 50, vHigh), QPointF(right - 10, vLow)}));
    p.setPen(QPen(ink, 1));
    p.drawLine(QPointF(left, vLow), QPointF(right, vLow));
    // "Wait DR" fills the span before the edge, x 44–132; "Move" spans the plateau from x 172, 294
    // − 172 = 122 px wide.
    caption(QRect(left, vLow - 22, edge - left, 16), "Wait DR", small, ink);
    caption(QRect(edge + 40, vHigh + 8, right - 50 - edge - 40, 16), "Move", bold, ink);
    return img;
}

QImage subtitle(int part) {
    // 15 x 21 pieces on slate-light: part 1 stays plain, part 0 gets a triangle pointing left, and
    // any other part one pointing right.
    QImage img = blank(15, 21, kSlateLight);
    QPainter p(&img);
    if (part != 1) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 233, 237));
        if (part == 0)
            p.drawPolygon(QPolygon({QPoint(10, 5), QPoint(10, 16), QPoint(4, 10)}));
        else
            p.drawPolygon(QPolygon({QPoint(5, 5), QPoint(5, 16), QPoint(11, 10)}));
    }
    return img;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The output folder is argv[1], or the working directory when no argument is given.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(".");
    // Each name becomes both the PNG's file name and its alias in the resource list; the list
    // keeps this order.
    std::vector<std::pair<QString, QImage>> pictures{
        {"BMP_START_BG", startBackground()},
        {"MSG_TITLE_LOGO", titleLogo()},
        {"MSG_TITLE_BAR", titleBar()},
        {"MSG_FRAME", frameBar()},
        {"MSG_BG", messageBackground()},
        {"DropDown", arrow(true)},
        {"DropLeft", arrow(false)},
        {"BMP_MOVEAXIS_SELECT", moveAxisSelect()},
        {"BMP_MAIN_LAYOUT", mainLayout()},
        {"BMP_TAB_ACT", activeTab()},
        {"BMP_MMENU_SIZE0", menuFaces(50)},
        {"BMP_MMENU_SIZE1", menuFaces(70)},
        {"BMP_MMENU_SIZE2", menuFaces(84)},
        {"BMP_SYS_BTN0", systemButton(0)},
        {"BMP_SYS_BTN1", systemButton(1)},
        {"BMP_SYS_BTN2", systemButton(2)},
        {"BMP_WORKMENU_LEFT", workMenuLeft()},
        {"BMP_WORKMENU_BODYPATTERN", blank(1, 1, Qt::white)},
        {"BMP_BAS_OP", tileFaces(QColor(0, 153, 204))},
        {"BMP_ADV_OP", tileFaces(QColor(230, 140, 40))},
        {"BMP_APP_OP", tileFaces(QColor(110, 170, 80))},
        {"BMP_TOOLBTNSBAS_NOR", tileIcons(false, false)},
        {"BMP_TOOLBTNSADV_NOR", tileIcons(true, false)},
        {"BMP_TOOLBTNSBAS_ACT", tileIcons(false, true)},
        {"BMP_TOOLBTNSADV_ACT", tileIcons(true, true)},
        {"BMP_SEL_PLATF", chooserBackground()},
        {"BMP_MOVE_BTN0", buttonStrip(4, 73, 39, QColor(0, 130, 180), "◀")},
        {"BMP_MOVE_BTN1", buttonStrip(4, 73, 39, QColor(0, 130, 180), "▶")},
        {"BMP_MOVE_HOME", buttonStrip(4, 73, 39, QColor(0, 130, 180), "⌂")},
        {"BMP_MOVE_NO", buttonStrip(4, 73, 39, QColor(0, 130, 180), "▶")},
        {"BMP_BTN_7025", buttonStrip(4, 70, 25, QColor(90, 110, 130), "")},
        {"BMP_BTN_18030", buttonStrip(4, 180, 30, QColor(90, 110, 130), "")},
        {"BMP_BTN_11330", buttonStrip(4, 113, 30, QColor(90, 110, 130), "")},
        {"BMP_MS_PICTURE", buttonStrip(1, 358, 196, QColor(225, 230, 236), "M ⇒ S")},
        {"BMP_EXSW_PICTURE", externalSwitchPicture()},
        {"BMP_STOP_BTN0", buttonStrip(4, 73, 39, QColor(200, 120, 40), "■")},
        {"BMP_STOP_BTN1", buttonStrip(4, 73, 39, QColor(190, 40, 40), "■")},
        {"BMP_MOVEAXIS_SEL", buttonStrip(5, 97, 25, QColor(90, 110, 130), "")},
        {"BMP_MOVEMODE_SEL", buttonStrip(2, 24, 24, QColor(90, 110, 130), "≡")},
        {"BMP_WORK_BG", workBackground()},
        {"BMP_MOT_BG", motBackground()},
        {"BMP_SUBTITLE_L", subtitle(0)},
        {"BMP_SUBTITLE_M", subtitle(1)},
        {"BMP_SUBTITLE_R", subtitle(2)},
    };
    // Makes BMP_MAIN_TB0 and BMP_MAIN_TB3 to BMP_MAIN_TB12; these values are exactly the ones
    // marks has entries for.
    for (int page : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        pictures.emplace_back(QString("BMP_MAIN_TB%1").arg(page), toolbarFaces(page));
    // BMP_PLATF_DEV0 to BMP_PLATF_DEV4, one per entry of the platform names.
    for (int tag = 0; tag < 5; ++tag)
        pictures.emplace_back(QString("BMP_PLATF_DEV%1").arg(tag), platformTiles(tag));

    // The prefix /skin together with an alias equal to the name gives each picture the path
    // ":/skin/<name>" that LoadSkinPicture builds.
    QString list = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/skin\">\n";
    for (const auto& [name, image] : pictures) {
        // The first picture that cannot be saved ends the run with exit code 1; PNGs already
        // written stay, and no skin.qrc is written.
        if (!save(image, dir, name.toLatin1().constData()))
            return 1;
        // The file path is relative, so skin.qrc has to sit in the same folder as the PNGs, which
        // it does since both go to dir.
        list += QString("    <file alias=\"%1\">%1.png</file>\n").arg(name);
    }
    list += "  </qresource>\n</RCC>\n";
    QFile qrc(dir + "/skin.qrc");
    // QFile::write returns −1 on error, which is what the < 0 test catches.
    if (!qrc.open(QIODevice::WriteOnly) || qrc.write(list.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(qrc.fileName()));
        return 1;
    }
    return 0;
}
