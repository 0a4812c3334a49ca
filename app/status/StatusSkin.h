#pragma once
// Skin pictures of the status windows and the one painter every skinned
// control of them goes through: a strip of equal frames, frame k copied from
// x = k times the control's width.
#include <QLabel>
#include <QPixmap>

#include <array>
#include <functional>

// The strip of that resource name, drawn for frames of the given size when
// the program's resources do not hold it. Cached per name and size.
QPixmap StatusSkinStrip(const char* name, QSize frame, int frames);
// A plain background picture of that resource name and size.
QPixmap StatusSkinBackground(const char* name, QSize size);

// Paints frame k of the strip into the control (0, 0 to its width and
// height) and counts the paint.
void PaintSkinFrame(QLabel* target, const QPixmap& strip, int frame);
// Paints made since the start (tests and benchmarks count them).
long SkinPaintCount();

// The monitors' and the strip's window after a bind: 2 axes {0, 1, -1, -1},
// 3 axes {0, 1, 2, -1}, any other count i modulo the count. Returns the
// number of slots served (2, 3 or 4); leaves the axes alone for no axes.
int MonitorWindowRule(int axisCount, std::array<int, 4>& axes);

// A picture label that reports the mouse: the skinned buttons, tabs and LEDs.
class SkinLabel : public QLabel {
public:
    explicit SkinLabel(QWidget* parent, const char* name, int tag = 0);
    int tag() const { return property("Tag").toInt(); }
    std::function<void()> onClick, onPress, onRelease, onEnter, onLeave;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

// Colours of the LED labels: bold white, and grey for a slot without a signal.
inline constexpr unsigned LedLabelWhite = 16711422;
inline constexpr unsigned LedLabelGrey = 12763842;
// The caption of a skinned push button in its grey disabled look.
inline constexpr unsigned ButtonOffTextColour = 0x3C3C3C;
// Captions on the dark title bands and sub-title bars of the skin.
inline constexpr unsigned BarTextColour = 0xEDE9E6;
void SetLabelColour(QLabel* label, unsigned colorRef);
