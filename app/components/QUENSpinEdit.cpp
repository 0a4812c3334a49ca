/*
 * Implements the spin edit and its helpers. The up/down pair turns clicks into UpDownClick steps,
 * and the gauge and the drop button's pop-up turn pointer positions into values; all of these end
 * in SetValue, which writes the text. The text is the only store of the value, and Change,
 * connected to textChanged, repaints the gauge and raises OnChange for every edit. The drop button
 * is watched through this edit's eventFilter: a press places and shows the pop-up, moves map the
 * pointer onto the track bar's channel, and the release hides it. The key, mouse, menu and drag
 * handlers keep cut and paste off unless ClipboardEditAllowed holds.
 */
#include "QUENSpinEdit.h"

#include "SkinResources.h"
#include "SpinNumber.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kFrame = 2;    // the edit's border; children sit in its client area
// These are the widths of the up/down pair and of the drop button inside ButtonPanel; LayoutParts
// adds them, plus 3 pixels, to size the panel.
constexpr int kUpDownWidth = 13;
constexpr int kDropWidth = 13;

// round() of the pixel maths: half away from zero, kept within int range.
int roundAway(double v, double lo, double hi) {
    // A NaN would pass std::clamp unchanged, and its int conversion is undefined, so it reads as
    // lo.
    if (std::isnan(v))
        return int(lo);
    // For example, roundAway(2.5, -1, 9) gives 3, and roundAway(-2.5, -1, 9) rounds to -3 and is
    // then clamped to -1.
    return int(std::clamp(std::round(v), lo, hi));
}

// A step of zero or less means no snapping. Otherwise v goes to the nearest multiple: snapTo(7.3,
// 0.5) gives 7.5, as 7.3 / 0.5 = 14.6 rounds to 15.
double snapTo(double v, double step) { return step > 0 ? std::round(v / step) * step : v; }

// This reads the live button state, not an event's, so SelectAllIfAuto skips selecting while the
// left button is still held.
bool leftButtonDown() { return QGuiApplication::mouseButtons() & Qt::LeftButton; }

} // namespace

// ---------------------------------------------------------------- up/down

TQUENUpDown::TQUENUpDown(QWidget* parent) : QWidget(parent) {
    setObjectName("UpDown");
    UpButton = new QToolButton(this);
    DownButton = new QToolButton(this);
    UpButton->setObjectName("UpButton");
    DownButton->setObjectName("DownButton");
    UpButton->setArrowType(Qt::UpArrow);
    DownButton->setArrowType(Qt::DownArrow);
    // Neither button takes the focus, so clicking leaves the focus in the edit; auto-repeat turns
    // a held button into a stream of clicked signals.
    for (QToolButton* b : {UpButton, DownButton}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setIconSize(QSize(5, 5));
    }
    // Up emits clicked(true) and down emits clicked(false); the spin edit connects this signal to
    // UpDownClick.
    connect(UpButton, &QToolButton::clicked, this, [this] { emit clicked(true); });
    connect(DownButton, &QToolButton::clicked, this, [this] { emit clicked(false); });
}

void TQUENUpDown::resizeEvent(QResizeEvent*) {
    // Up gets the top half and down gets the rest, so an odd height of 11 gives up 5 rows and down
    // 6.
    const int half = height() / 2;
    UpButton->setGeometry(0, 0, width(), half);
    DownButton->setGeometry(0, half, width(), height() - half);
}

// ---------------------------------------------------------------- track bar

TQUENTrackBar::TQUENTrackBar(QWidget* parent) : QSlider(parent) {}

// Both rects come from the current style for the slider's own option, in the slider's coordinates;
// OnFormShow and SpeedButtonMouseMove use them to place the pop-up and read the pointer.
QRect TQUENTrackBar::ThumbRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
}

QRect TQUENTrackBar::ChannelRect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
}

// The pop-up is parented to the edit but shown as its own tool window, so it floats over other
// widgets and is destroyed with the edit.
TQUENPopupForm::TQUENPopupForm(TQUENSpinEdit* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      owner_(owner) {
    setObjectName("Popup");
    // With WindowDoesNotAcceptFocus and NoFocus, showing the pop-up leaves the focus in the edit,
    // which UpdateFormView sets just before show.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    TrackBar = new TQUENTrackBar(this);
    TrackBar->setObjectName("TrackBar");
    // The bar works in steps of 0..1000 whatever MinValue..MaxValue are, and UpdateFormView scales
    // the value into that span. A tick every 50 steps gives 20 intervals.
    TrackBar->setRange(0, 1000);
    TrackBar->setTickInterval(50);
    TrackBar->setTickPosition(QSlider::TicksAbove);
    TrackBar->setFocusPolicy(Qt::NoFocus);
}

void TQUENPopupForm::resizeEvent(QResizeEvent*) {
    // The slider fills the pop-up inside a kBorder margin on each side; a pop-up under 8 pixels
    // leaves it zero-sized, never negative.
    TrackBar->setGeometry(kBorder, kBorder, std::max(0, width() - 2 * kBorder), std::max(0, height() - 2 * kBorder));
}

void TQUENPopupForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // This runs after UpdateFormView has set the slider's value and size, so the thumb rect that
    // OnFormShow reads matches the shown value.
    owner_->OnFormShow();
}

// ---------------------------------------------------------------- gauge

TQUENSpinEdit::TAGauge::TAGauge(TQUENSpinEdit* owner) : QWidget(owner), owner_(owner) {
    setObjectName("Gauge");
    // paintEvent fills every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The begin colour is taken from the owner's palette once, here; a later palette change does
    // not update it.
    GaugeBeginColor = owner->palette().color(QPalette::Highlight);
}

TQUENSpinEdit::TAGauge::Picture TQUENSpinEdit::TAGauge::Compute(
    double lo, double hi, double value, double centre, int w, QColor begin, QColor end) {
    Picture pic;
    // A range of zero, a negative range or NaN counts as 100, so the divisions below stay finite.
    double range = hi - lo;
    if (!(range > 0))
        range = 100;
    const int W = w - 1;
    // pos maps lo to column 1 and hi to column w-1, cut by min(W, ...); values below lo reach no
    // further left than -1. For example, with lo 0, hi 100 and w 101, a value of 50 gives
    // round(50*100/100 + 1) = 51.
    auto pos = [&](double v) { return std::min(W, roundAway((v - lo) * W / range + 1, -1, W)); };
    double k;
    // A centre strictly inside the range draws the bar between the centre's column and the
    // value's, with a mark line at the centre. A centre at or beyond a limit (such as the default
    // 0 with lo 0) falls to the plain bar from the left edge.
    if (centre > lo && centre < hi) {
        const int a = pos(value), b = pos(centre);
        // A value equal to the centre draws no bar, only the mark.
        pic.bar = value != centre;
        pic.barLeft = std::min(a, b);
        pic.barRight = std::max(a, b);
        pic.mark = true;
        pic.markX = b;
        // k measures the distance from the centre against the half of the range on the value's
        // side, scaled to 256. For example, lo -100, hi 100, centre 0 and value 50 give 50*256/100
        // + 1 = 129, and each half reaches 257 at its own limit.
        k = value > centre ? (value - centre) * 256 / (hi - centre) + 1 : (centre - value) * 256 / (centre - lo) + 1;
    } else {
        const int x = pos(value);
        // Values far enough below lo map to column 0 or -1 and draw no bar; at lo the bar is the
        // single column 0, which the frame line covers.
        pic.bar = x > 0;
        pic.barLeft = 0;
        pic.barRight = x;
        // Without a centre, k runs from 1 at lo to 257 at hi; for example, 50 in 0..100 gives 129.
        k = (value - lo) * 256 / range + 1;
    }
    // k is rounded and kept within ±1e9, so the 64-bit products in channel stay in range.
    pic.k = roundAway(k, -1e9, 1e9);
    // Each channel moves from begin toward end by k/256 of the gap and keeps the low 8 bits. For
    // example, begin red 0, end red 255 and k 129 give 255*129/256 = 128.
    auto channel = [&](int b, int e) { return int((b + std::int64_t(e - b) * pic.k / 256) & 0xFF); };
    pic.colour = QColor(channel(begin.red(), end.red()), channel(begin.green(), end.green()),
        channel(begin.blue(), end.blue()));
    return pic;
}

std::optional<double> TQUENSpinEdit::TAGauge::ValueAt(double lo, double hi, int x, int gaugeWidth, double snap) {
    // The result is none for an empty or inverted range, or for a gauge 2 pixels wide or less;
    // setFromPointer then leaves the value alone.
    if (!(hi - lo > 0) || gaugeWidth - 2 <= 0)
        return std::nullopt;
    if (x <= 0)
        return lo;
    // x = gaugeWidth - 2 gives hi. For example, lo 0, hi 100, width 102 and x 50 give 100*50/100 =
    // 50 before snapping. A larger x goes past hi, and SetValue then limits it to
    // MinValue..MaxValue when those differ.
    return snapTo(lo + (hi - lo) * x / (gaugeWidth - 2), snap);
}

void TQUENSpinEdit::TAGauge::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    if (w <= 0 || h <= 0)
        return;
    double lo = owner_->gaugeMin_, hi = owner_->gaugeMax_;
    // Gauge limits of 0 and 0 mean none are set, so the gauge then spans MinValue..MaxValue.
    if (lo == 0 && hi == 0) {
        lo = owner_->minValue_;
        hi = owner_->maxValue_;
    }
    // PeekValue is used rather than GetValue, so painting never rewrites the text, which would
    // raise textChanged and OnChange from inside a paint.
    const Picture pic = Compute(lo, hi, owner_->PeekValue(), GaugeAroundCenter, w, GaugeBeginColor, GaugeEndColor);

    // The gauge is drawn into a pixmap and copied onto the widget in one drawPixmap.
    QPixmap buffer(size());
    QPainter p(&buffer);
    p.fillRect(0, 0, w, h, owner_->palette().color(QPalette::Base));
    if (pic.bar && pic.barRight > pic.barLeft)
        p.fillRect(QRect(pic.barLeft, 0, pic.barRight - pic.barLeft, h + 1), pic.colour);
    if (pic.mark) {
        p.setPen(owner_->palette().color(QPalette::WindowText));
        p.drawLine(pic.markX, 0, pic.markX, h);
    }
    // The frame, drawn last, covers the outermost rows and columns of the bar.
    p.setPen(owner_->palette().color(QPalette::Button));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
    p.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}

void TQUENSpinEdit::TAGauge::setFromPointer(int x) {
    // These are the same limits that paintEvent picks, including the fallback to
    // MinValue..MaxValue.
    double lo = owner_->gaugeMin_, hi = owner_->gaugeMax_;
    if (lo == 0 && hi == 0) {
        lo = owner_->minValue_;
        hi = owner_->maxValue_;
    }
    // A none result leaves the value as it is.
    if (auto v = ValueAt(lo, hi, x, width(), IncrementGauge))
        owner_->SetValue(*v);
}

void TQUENSpinEdit::TAGauge::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    // captured_ makes moves count only while a left press that began on the gauge lasts; Qt keeps
    // sending those moves here even outside the gauge.
    captured_ = true;
    setFromPointer(int(e->position().x()));
    // The edit takes the keyboard focus but drops any selection while dragging; the release
    // selects all again when AutoSelect is on.
    owner_->setFocus(Qt::MouseFocusReason);
    owner_->deselect();
}

void TQUENSpinEdit::TAGauge::mouseMoveEvent(QMouseEvent* e) {
    if (captured_)
        setFromPointer(int(e->position().x()));
}

void TQUENSpinEdit::TAGauge::mouseReleaseEvent(QMouseEvent* e) {
    if (!captured_ || e->button() != Qt::LeftButton)
        return;
    // The release position is applied once more before the capture ends.
    setFromPointer(int(e->position().x()));
    captured_ = false;
    owner_->SelectAllIfAuto();
}

// ---------------------------------------------------------------- spin edit

TQUENSpinEdit::TQUENSpinEdit(QWidget* parent) : QLineEdit(parent) {
    setCursor(Qt::ArrowCursor);
    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName("ButtonPanel");
    ButtonPanel->setAutoFillBackground(true);
    ButtonPanel->setBackgroundRole(QPalette::Button);
    ButtonPanel->setCursor(Qt::ArrowCursor);
    UpDown = new TQUENUpDown(ButtonPanel);
    connect(UpDown, &TQUENUpDown::clicked, this, &TQUENSpinEdit::UpDownClick);
    DropButton = new QToolButton(ButtonPanel);
    DropButton->setObjectName("DropButton");
    DropButton->setFocusPolicy(Qt::NoFocus);
    // The edit's eventFilter watches DropButton, turning its press, move and release into the
    // pop-up's drag.
    DropButton->installEventFilter(this);
    Gauge = new TAGauge(this);
    Popup = new TQUENPopupForm(this);
    // SetButtonHandle touches DropButton and Popup, so it must follow their creation.
    SetButtonHandle();
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
    // This first text passes through Change while OnChange is still empty, so no page hook sees
    // it.
    setText("0");
    LayoutParts();
}

// OnChange is cleared before the base class and children are destroyed, so no change from this
// point on reaches the page.
TQUENSpinEdit::~TQUENSpinEdit() { OnChange = nullptr; }

double TQUENSpinEdit::GetValue() {
    // While the user is in the field the text stands as typed: "-" is on its
    // way to "-12", "." to ".5", and a page reads the value at every keystroke.
    if (hasFocus())
        return PeekValue();
    // Without the focus, a text that is no number is rewritten first, so GetValue can change the
    // text and raise OnChange.
    return MendedValue();
}

// The value, with a text that is no number written over by what it reads as.
double TQUENSpinEdit::MendedValue() {
    const QString t = text();
    if (const auto v = ParseDecimal(t))
        return *v;
    // A partial number such as "-" becomes "0". Anything else unreadable becomes the minimum,
    // written by FormatGeneral rather than with Precision decimals.
    if (IsPartialDecimal(t)) {
        setText("0");
        return 0;
    }
    setText(FormatGeneral(minValue_));
    return minValue_;
}

// The value as GetValue reads it, without mending the text (for painting).
// A text on its way to a number reads 0, as a page writes what it reads at
// each keystroke and the minimum is no value the user typed; any other text
// that is no number reads the minimum.
double TQUENSpinEdit::PeekValue() const {
    const QString t = text();
    if (const auto v = ParseDecimal(t))
        return *v;
    return IsPartialDecimal(t) ? 0 : minValue_;
}

double TQUENSpinEdit::CheckValue(double x) const {
    // Equal limits mean no limits; otherwise x is clamped, so with 0..100, 120 gives 100 and -5
    // gives 0. A NaN fails both comparisons and passes through.
    if (minValue_ == maxValue_)
        return x;
    if (x < minValue_)
        return minValue_;
    if (x > maxValue_)
        return maxValue_;
    return x;
}

void TQUENSpinEdit::SetValue(double x) {
    // The comparison uses the mended current value, so an unreadable text is rewritten (raising
    // OnChange) even when x then matches it.
    if (MendedValue() == x)
        return;
    setText(FormatFixed(CheckValue(x), precision_));
    Gauge->update();
    // A visible pop-up is brought back into line, so its thumb follows values set by a drag or by
    // code.
    if (Popup->isVisible())
        UpdateFormView();
    // This call runs whenever x differed from the old value, even if the clamped text equals the
    // old one.
    if (!loading_ && OnChange)
        OnChange(this);
}

void TQUENSpinEdit::Change() {
    // Change runs for every textChanged, whether typed or set by code.
    Gauge->update();
    if (!loading_ && OnChange)
        OnChange(this);
}

void TQUENSpinEdit::SetMaxValue(double v) {
    if (v == maxValue_)
        return;
    maxValue_ = v;
    // A value past the new limit is pulled in: with 0..100, SetMaxValue(50) turns 80 into 50 at
    // Precision decimals. The limits are not checked against each other, and equal limits then
    // mean none.
    if (GetValue() > v)
        SetValue(v);
    Gauge->update();
}

void TQUENSpinEdit::SetMinValue(double v) {
    if (v == minValue_)
        return;
    minValue_ = v;
    // Likewise, a value below the new minimum is raised to it.
    if (GetValue() < v)
        SetValue(v);
    Gauge->update();
}

void TQUENSpinEdit::SetGaugeMaxValue(double v) {
    if (v == gaugeMax_)
        return;
    gaugeMax_ = v;
    // Gauge limits change only the drawing and gauge clicks, never the value's own limits.
    Gauge->update();
}

void TQUENSpinEdit::SetGaugeMinValue(double v) {
    if (v == gaugeMin_)
        return;
    gaugeMin_ = v;
    Gauge->update();
}

void TQUENSpinEdit::SetGaugeAroundCenter(double v) {
    if (v == Gauge->GaugeAroundCenter)
        return;
    Gauge->GaugeAroundCenter = v;
    Gauge->update();
}

// This is the snap step for gauge clicks and track-bar drags, where 0 means no snapping. It needs
// no repaint, as it changes no drawing.
void TQUENSpinEdit::SetIncrementGauge(double v) { Gauge->IncrementGauge = v; }

void TQUENSpinEdit::SetGaugeBeginColor(const QColor& c) {
    Gauge->GaugeBeginColor = c;
    Gauge->update();
}

void TQUENSpinEdit::SetGaugeEndColor(const QColor& c) {
    Gauge->GaugeEndColor = c;
    Gauge->update();
}

void TQUENSpinEdit::SetPrecision(int p) {
    // Precision is kept within 0..6 decimals.
    p = std::clamp(p, 0, 6);
    if (p == precision_)
        return;
    precision_ = p;
    // With fewer decimals the shown text is shorter, and from then on the value is whatever that
    // text reads.
    setText(FormatFixed(GetValue(), p));
}

void TQUENSpinEdit::SetGaugeHeight(int h) {
    if (h == gaugeHeight_)
        return;
    gaugeHeight_ = h;
    LayoutParts();
}

void TQUENSpinEdit::SetTrackBarEnabled(bool b) {
    if (b == trackBarEnabled_)
        return;
    trackBarEnabled_ = b;
    // Hiding the button also stops eventFilter acting on it, and LayoutParts narrows the panel by
    // kDropWidth.
    DropButton->setVisible(b);
    LayoutParts();
    update();
}

void TQUENSpinEdit::SetTrackBarOrientation(Qt::Orientation o) {
    // Unlike the other setters, this one applies even when the orientation is unchanged.
    orientation_ = o;
    SetButtonHandle();
}

// The width is kept within 50..300 pixels, and the pop-up picks it up at its next resize in
// SetButtonHandle or UpdateFormView.
void TQUENSpinEdit::SetTrackBarWidth(int w) { trackBarWidth_ = std::clamp(w, 50, 300); }

// This only gates cut, paste, middle-click paste and drops through ClipboardEditAllowed; plain
// typing is not affected.
void TQUENSpinEdit::SetEditorEnabled(bool b) { editorEnabled_ = b; }

void TQUENSpinEdit::SetButtonHandle() {
    const bool horizontal = orientation_ == Qt::Horizontal;
    DropButton->setIcon(QIcon(LoadSkinPicture(horizontal ? "DropDown" : "DropLeft")));
    DropButton->setIconSize(horizontal ? QSize(9, 6) : QSize(6, 9));
    Popup->TrackBar->setOrientation(orientation_);
    // Low values at the left, or at the top of a vertical bar.
    Popup->TrackBar->setInvertedAppearance(!horizontal);
    // The pop-up is trackBarWidth_ long along its orientation and PopupThickness across it.
    if (horizontal)
        Popup->resize(trackBarWidth_, PopupThickness);
    else
        Popup->resize(PopupThickness, trackBarWidth_);
}

int TQUENSpinEdit::GetMinHeight() const {
    const int textHeight = fontMetrics().height();
    const int systemHeight = QFontMetrics(QApplication::font()).height();
    // The height is four border pixels, the text line, a quarter of the smaller of the edit's and
    // the application's font heights, the gauge, and 3 more. For example, font height 16 both ways
    // and gauge 5 give 4 + 16 + 4 + 5 + 3 = 32.
    return 4 * 1 + textHeight + std::min(textHeight, systemHeight) / 4 + gaugeHeight_ + 3;
}

void TQUENSpinEdit::LayoutParts() {
    const int w = width(), h = height();
    const int dropWidth = trackBarEnabled_ ? kDropWidth : 0;
    // The panel is 13 + 13 + 3 = 29 pixels wide with the drop button and 16 without.
    const int panelWidth = kUpDownWidth + dropWidth + 3;
    const int panelHeight = std::max(0, h - gaugeHeight_ - 4);
    // The panel sits at the right inside the frame. For example, w 100 with the drop button puts
    // it at x = 2 + 100 - 26 - 7 = 69, spanning 69..97.
    ButtonPanel->setGeometry(kFrame + w - kUpDownWidth - dropWidth - 7, kFrame, panelWidth, panelHeight);
    UpDown->setGeometry(1, 1, kUpDownWidth, std::max(0, panelHeight - 2));
    // DropButton starts at x 15, just after the up/down pair's 1 + 13 pixels.
    DropButton->setGeometry(15, 1, kDropWidth, std::max(0, panelHeight - 2));
    // The gauge sits at the bottom. For example, h 32 and gauge 5 put it at y = 2 + 32 - 5 - 5 =
    // 24, 7 rows high.
    Gauge->setGeometry(kFrame, kFrame + h - gaugeHeight_ - 5, std::max(0, w - 4), std::max(0, gaugeHeight_ + 2));
    // The text margins keep typed text clear of the panel on the right and of the gauge below.
    setTextMargins(0, 0, panelWidth, std::max(0, gaugeHeight_ + 2));
    // The minimum height follows the font and the gauge height, so a font change or SetGaugeHeight
    // can make the edit taller.
    setMinimumHeight(std::max(0, GetMinHeight()));
}

void TQUENSpinEdit::resizeEvent(QResizeEvent* e) {
    QLineEdit::resizeEvent(e);
    LayoutParts();
}

void TQUENSpinEdit::changeEvent(QEvent* e) {
    QLineEdit::changeEvent(e);
    // A font change alters GetMinHeight, so the layout and the minimum height are redone.
    if (e->type() == QEvent::FontChange)
        LayoutParts();
}

void TQUENSpinEdit::UpDownClick(bool up) {
    // Taking the focus first makes GetValue read the text as typed, without mending it.
    setFocus(Qt::OtherFocusReason);
    const double v = GetValue();
    double next;
    // With equal limits the value steps freely. Otherwise a step that would pass a limit lands on
    // it exactly: with 0..10 and step 3, up from 9 gives 10, not 12.
    if (minValue_ == maxValue_)
        next = up ? v + increment_ : v - increment_;
    else if (up)
        next = v < maxValue_ - increment_ ? v + increment_ : maxValue_;
    else
        next = v > minValue_ + increment_ ? v - increment_ : minValue_;
    SetValue(next);
    // The select-all and gauge update wait until control returns to the event loop, after the
    // click or key handling has finished.
    QMetaObject::invokeMethod(this, [this] { WMUpdateMe(); }, Qt::QueuedConnection);
}

void TQUENSpinEdit::WMUpdateMe() {
    SelectAllIfAuto();
    Gauge->update();
}

void TQUENSpinEdit::SelectAllIfAuto() {
    // This selects all only with AutoSelect on and no left button held, so a press still in
    // progress is not overridden.
    if (autoSelect_ && !leftButtonDown())
        selectAll();
}

bool TQUENSpinEdit::ClipboardEditAllowed() const { return editorEnabled_ && !isReadOnly(); }

void TQUENSpinEdit::keyPressEvent(QKeyEvent* e) {
    int key = e->key();
    // A Tab that reaches the field (Ctrl+Tab, Ctrl+Shift+Tab) is the tab
    // control's around it, never a character for the key filter to refuse.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        e->ignore();
        return;
    }
    // Up and Down step the value, still reach OnKeyDown, and are accepted here whatever the hook
    // does.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        UpDownClick(key == Qt::Key_Up);
        if (OnKeyDown)
            OnKeyDown(this, key, e->modifiers());
        e->accept();
        return;
    }
    // OnKeyDown may set key to 0 to swallow the key; the Delete test below reads the key as the
    // hook left it.
    if (OnKeyDown) {
        OnKeyDown(this, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    // With editing off, the cut and paste shortcuts are swallowed before any key filter sees them.
    if (!ClipboardEditAllowed() && (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Paste))) {
        e->accept();
        return;
    }
    // Delete brings no character (its text is DEL only on some window
    // systems): it edits, and no key filter sees it.
    const QString typed = key == Qt::Key_Delete ? QString() : e->text();
    // OnKeyPress sees single characters only. Setting ch to 0 drops the key; another character,
    // such as ',' mapped to '.', is typed in its place through a new event with no key code.
    if (OnKeyPress && typed.size() == 1) {
        QChar ch = typed[0];
        OnKeyPress(this, ch);
        if (ch.isNull()) {
            e->accept();
            return;
        }
        if (ch != typed[0]) {
            QKeyEvent replaced(e->type(), Qt::Key_unknown, e->modifiers(), QString(ch));
            // The replacement goes straight to QLineEdit's handler, so it does not pass through
            // these checks again.
            QLineEdit::keyPressEvent(&replaced);
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TQUENSpinEdit::mousePressEvent(QMouseEvent* e) {
    // The base press runs first, so OnMouseDown sees the caret already placed, with x and y in the
    // edit's pixels.
    QLineEdit::mousePressEvent(e);
    if (OnMouseDown) {
        const QPoint at = e->position().toPoint();
        OnMouseDown(this, e->button(), e->modifiers(), at.x(), at.y());
    }
}

void TQUENSpinEdit::mouseReleaseEvent(QMouseEvent* e) {
    // A middle click pastes the selection on X11.
    if (e->button() == Qt::MiddleButton && !ClipboardEditAllowed()) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TQUENSpinEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    SelectAllIfAuto();
}

void TQUENSpinEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // A context menu over the field does not leave it.
    if (e->reason() == Qt::PopupFocusReason)
        return;
    // On leaving, an unreadable text is mended and a value outside the limits is pulled in; with
    // 0..100, a typed 150 becomes 100 at Precision decimals.
    const double v = MendedValue();
    const double c = CheckValue(v);
    if (c != v)
        SetValue(c);
}

QMenu* TQUENSpinEdit::CreateContextMenu() {
    // The menu is built fresh on each call, and the caller owns it.
    QMenu* menu = createStandardContextMenu();
    if (ClipboardEditAllowed())
        return menu;
    // The standard menu names its entries by these captions (with the shortcut after a tab).
    const QString cut = QCoreApplication::translate("QLineEdit", "Cu&t");
    const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* a : menu->actions()) {
        const QString caption = a->text().section('\t', 0, 0);
        if (caption == cut || caption == paste)
            a->setEnabled(false);
    }
    return menu;
}

void TQUENSpinEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = CreateContextMenu();
    // The menu frees itself when closed, and popup returns at once without blocking.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TQUENSpinEdit::dragEnterEvent(QDragEnterEvent* e) {
    // With editing off, a drag is refused on entry, so no drop reaches the text.
    if (!ClipboardEditAllowed()) {
        e->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(e);
}

void TQUENSpinEdit::dropEvent(QDropEvent* e) {
    // The same check is made again at the drop itself.
    if (!ClipboardEditAllowed()) {
        e->ignore();
        return;
    }
    QLineEdit::dropEvent(e);
}

// ---------------------------------------------------------------- pop-up

std::optional<double> TQUENSpinEdit::TrackValue(int c, int d, double minValue, double maxValue, double snap) {
    // The result is none for a channel of no length. c is clamped to 0..d, so the value stays
    // within minValue..maxValue before snapping; for example, d 100, c 25 and 0..200 give
    // 25*200/100 = 50.
    if (d <= 0)
        return std::nullopt;
    c = std::clamp(c, 0, d);
    return snapTo(double(c) * (maxValue - minValue) / d + minValue, snap);
}

void TQUENSpinEdit::UpdateFormView() {
    double range = maxValue_ - minValue_;
    if (!(range > 0))
        range = 100;
    // The value is scaled to the bar's 0..1000, so 25 in 0..100 gives 250.
    const double pd = (GetValue() - minValue_) * 1000 / range;
    // A pd of 1000 or more, or NaN, gives 1000. Below -1e9 it is held at -1e9 so the int
    // conversion is defined; otherwise it is truncated toward zero.
    const int p = !(pd < 1000) ? 1000 : pd < -1e9 ? -1000000000 : int(std::trunc(pd));
    if (orientation_ == Qt::Horizontal) {
        Popup->TrackBar->setValue(p);
        Popup->resize(trackBarWidth_, PopupThickness);
    } else {
        // The vertical bar counts from the other end, so 250 becomes 750; values below -1000 count
        // as -1000 first.
        Popup->TrackBar->setValue(1000 - std::max(p, -1000));
        Popup->resize(PopupThickness, trackBarWidth_);
    }
    setFocus(Qt::OtherFocusReason);
    deselect();
    // Showing the pop-up runs showEvent, which calls OnFormShow to slide it into place.
    Popup->show();
}

void TQUENSpinEdit::OnFormShow() {
    const QRect thumb = Popup->TrackBar->ThumbRect();
    // The pop-up moves along its bar so the thumb's centre sits under Press. For example, thumb
    // left 40 and width 10 give x = Press.x - 40 - 5 - 4.
    if (orientation_ == Qt::Horizontal)
        Popup->move(Press.x() - thumb.left() - thumb.width() / 2 - TQUENPopupForm::kBorder, Popup->y());
    else
        Popup->move(Popup->x(), Press.y() - thumb.top() - thumb.height() / 2 - TQUENPopupForm::kBorder);
    // The drop button stays drawn as pressed until SpeedButtonMouseUp.
    DropButton->setDown(true);
}

void TQUENSpinEdit::SpeedButtonMouseDown(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    dropHeld_ = true;
    // Press is kept for OnFormShow. The pop-up first goes one pixel below the button's lower-left
    // corner (lower-right when vertical), and OnFormShow then slides it along its axis.
    Press = e->globalPosition().toPoint();
    const QPoint corner = orientation_ == Qt::Horizontal ? DropButton->rect().bottomLeft() + QPoint(0, 1)
                                                         : DropButton->rect().bottomRight() + QPoint(1, 1);
    Popup->move(DropButton->mapToGlobal(corner));
    UpdateFormView();
}

void TQUENSpinEdit::SpeedButtonMouseMove(QMouseEvent* e) {
    if (!dropHeld_ || !Popup->isVisible())
        return;
    const QPoint pointer = e->globalPosition().toPoint();
    TQUENTrackBar* bar = Popup->TrackBar;
    const QRect channel = bar->ChannelRect();
    const QRect thumb = bar->ThumbRect();
    const QPoint start = bar->mapToGlobal(channel.topLeft());
    const QPoint end = bar->mapToGlobal(channel.bottomRight() + QPoint(1, 1));
    int c, d;
    // Horizontally, c counts from the channel's start plus one thumb width; vertically, c grows as
    // the pointer moves up from the channel's bottom end.
    if (orientation_ == Qt::Horizontal) {
        c = pointer.x() - start.x() - thumb.width();
        d = end.x() - start.x() - thumb.width();
    } else {
        c = end.y() - pointer.y();
        d = end.y() - start.y() - thumb.height();
    }
    // The value comes from the pointer, not from the slider; while the pop-up is visible, SetValue
    // then brings the slider back into line through UpdateFormView.
    if (auto v = TrackValue(c, d, minValue_, maxValue_, Gauge->IncrementGauge))
        SetValue(*v);
}

void TQUENSpinEdit::SpeedButtonMouseUp(QMouseEvent* e) {
    // Only the left release of a press that began on the drop button closes the pop-up.
    if (e->button() != Qt::LeftButton || !dropHeld_)
        return;
    dropHeld_ = false;
    Popup->hide();
    DropButton->setDown(false);
    SelectAllIfAuto();
}

bool TQUENSpinEdit::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse events on a visible drop button are acted on; the filter's result is still left
    // to the base class.
    if (watched == DropButton && DropButton->isVisible()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            SpeedButtonMouseDown(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseMove:
            SpeedButtonMouseMove(static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            SpeedButtonMouseUp(static_cast<QMouseEvent*>(event));
            break;
        default:
            break;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}
