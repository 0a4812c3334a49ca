/*
 * Shows a scrolling grid of axis buttons and tracks two masks, the selected axes and the one
 * current axis. Each button is an image painted from one frame of a picture strip, with a
 * transparent label on top that takes the mouse and forwards hover, press, release and click to
 * the form. ButtonMode picks what a click does: toggle a selection bit, select one axis alone, or
 * move the current axis. A change of current axis saves and loads the work data of the pages that
 * hold the selector. CreateAxisButtons sets ButtonCount, which nearly every other method checks,
 * and starts a 55 ms timer. On each tick the timer repaints selected buttons whose ready state
 * changed and sets hints from the motion state and alarm.
 */
#include "AxesSelForm.h"

#include "AxisStatusSnapshot.h"
#include "MainForm.h"
#include "MotionStateText.h"
#include "ORBVIEW.h"
#include "PageIndex.h"
#include "ProcessValues.h"
#include "SkinResources.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

// --- button picture and label ----------------------------------------------

AxisButtonImage::AxisButtonImage(QWidget* parent, int tag) : QWidget(parent), Tag(tag) {
    // Mouse events go through the image to the label, which is raised above it with the same
    // geometry.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Canvas holds the painted frame and any hover outline; paintEvent only copies it.
    Canvas = QPixmap(TAxesSelForm::ButtonWidth, TAxesSelForm::ButtonHeight);
    Canvas.fill(Qt::transparent);
}

void AxisButtonImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, Canvas);
}

AxisButtonLabel::AxisButtonLabel(QWidget* parent, TAxesSelForm* owner, int tag)
    : QLabel(parent), Tag(tag), owner_(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignCenter);
}

void AxisButtonLabel::SetHint(const QString& text) {
    Hint = text;
    applyTip();
}

void AxisButtonLabel::SetShowHint(bool on) {
    ShowHint = on;
    applyTip();
}

void AxisButtonLabel::applyTip() {
    // The tooltip is set only when it differs, because the run-check timer calls SetHint and
    // SetShowHint for not-ready axes on every tick.
    const QString tip = ShowHint ? Hint : QString();
    if (toolTip() != tip)
        setToolTip(tip);
}

void AxisButtonLabel::enterEvent(QEnterEvent*) { owner_->onAxisBtnMouseHover(Tag); }

void AxisButtonLabel::leaveEvent(QEvent*) { owner_->onAxisBtnMouseLeave(Tag); }

void AxisButtonLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    // pressed_ ties a release to a press on this same label; a release with no press before it is
    // ignored.
    pressed_ = true;
    owner_->onAxisBtnMouseDown(Tag);
}

void AxisButtonLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    // As the class library does: the click first, then the button-up.
    const int tag = Tag;
    // Tag, owner and MouseUpWired are read into locals before the click, so the button-up after it
    // reads no member of this label.
    TAxesSelForm* owner = owner_;
    const bool up = MouseUpWired;
    // The click counts only when the release is inside the label; the button-up still runs when it
    // is outside.
    if (rect().contains(e->position().toPoint()))
        owner->ClickButton(tag);
    if (up)
        owner->onAxisBtnMouseUp(tag);
}

// --- texts -----------------------------------------------------------------

namespace {

// Korean wins over Japanese when both flags are set; English when neither is.
QString byLanguage(const char* kor, const char* eng, const char* jpn) {
    if (LanguageKOR)
        return QString::fromUtf8(kor);
    if (LanguageJPN)
        return QString::fromUtf8(jpn);
    return QString::fromUtf8(eng);
}

WorkPage* pageOf(int pageIndex) {
    return MainForm ? MainForm->Page(pageIndex) : nullptr;
}

// These three pages get their work data saved and loaded when the current axis changes; other
// pages do not.
bool pageWithSelector(int pageIndex) {
    return pageIndex == PageHomeReturn || pageIndex == PageP2P || pageIndex == PageLinear;
}

} // namespace

QString NoAxisLoadedText() {
    return byLanguage("로드된 축(Axis) 이 없습니다.", "No Axis Loaded.", "ロ-ドされた 軸が ないです");
}

QString NoLoadedAxisText() {
    return byLanguage("로드된 축(Axis) 이 없습니다", "No Loaded Axis.", "ロ-ドされた 軸が ないです");
}

// Bit 2 is ALM, bit 4 one limit and bit 8 the other, e.g. 6 gives "ALM, +EL" (or "ALM, -EL" when
// networked) and 12 gives "ALM, ±EL". Odd values and values above 14 give empty text.
QString AlarmHintText(int alarm, bool networked) {
    // The networked platform names the two limit switches the other way round.
    const char* plus = networked ? "-EL" : "+EL";
    const char* minus = networked ? "+EL" : "-EL";
    switch (alarm) {
    case 2: return QStringLiteral("ALM");
    case 4: return QString::fromLatin1(plus);
    case 6: return QStringLiteral("ALM, ") + QString::fromLatin1(plus);
    case 8: return QString::fromLatin1(minus);
    case 10: return QStringLiteral("ALM, ") + QString::fromLatin1(minus);
    case 12: return QString::fromUtf8("±EL");
    case 14: return QString::fromUtf8("ALM, ±EL");
    default: return {};
    }
}

// --- the selector ----------------------------------------------------------

TAxesSelForm::TAxesSelForm(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("AxesSelForm"));
    resize(367, 213);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(247, 247, 252));  // 16578551
    setPalette(pal);
    setAutoFillBackground(true);

    pnlSelAxesList = new QLabel(this);
    pnlSelAxesList->setObjectName(QStringLiteral("pnlSelAxesList"));
    pnlSelAxesList->setGeometry(0, 0, 340, 209);
    pnlSelAxesList->setAlignment(Qt::AlignCenter);
    pnlSelAxesList->setAutoFillBackground(true);
    pnlSelAxesList->setPalette(pal);

    sbAxesScroll = new QScrollBar(Qt::Vertical, this);
    sbAxesScroll->setObjectName(QStringLiteral("sbAxesScroll"));
    sbAxesScroll->setPageStep(10);
    sbAxesScroll->setSingleStep(1);
    // A 26 px bar along the right edge, full height; FormResize places it again the same way.
    sbAxesScroll->setGeometry(width() - 26, 0, 26, height());
    connect(sbAxesScroll, &QScrollBar::valueChanged, this, [this] { sbAxesScrollChange(); });

    tmrSelAxesRunChk = new QTimer(this);
    tmrSelAxesRunChk->setObjectName(QStringLiteral("tmrSelAxesRunChk"));
    // The timer is started only once CreateAxisButtons has made at least one button.
    tmrSelAxesRunChk->setInterval(55);
    connect(tmrSelAxesRunChk, &QTimer::timeout, this, [this] { tmrSelAxesRunChkTimer(); });

    ButtonStrip = LoadSkinPicture(QStringLiteral("BMP_MOVEAXIS_SELECT"));
}

TAxesSelForm::~TAxesSelForm() { FormDestroy(); }

void TAxesSelForm::FormDestroy() {
    // The guard lets the destructor follow an explicit FormDestroy without repeating it.
    if (destroyed_)
        return;
    destroyed_ = true;
    tmrSelAxesRunChk->stop();
    ButtonStrip = QPixmap();
}

void TAxesSelForm::resizeEvent(QResizeEvent*) { FormResize(); }

void TAxesSelForm::FormResize() {
    sbAxesScroll->setGeometry(width() - 26, 0, 26, height());
    // The buttons are not laid out again.
    pnlSelAxesList->setGeometry(0, 0, width() - sbAxesScroll->width(), pnlSelAxesList->height());
    if (ButtonCount > 0)
        setUpScroll();
}

// The count of whole rows that fit in the height less one pixel, at least 1. With a pitch of 100,
// a height of 213 gives 212 / 100 = 2.
int TAxesSelForm::ShownRows() const { return std::max(1, (height() - 1) / RowPitch); }

void TAxesSelForm::setUpScroll() {
    // Four buttons a row, two rows shown, as the selector was drawn; a host
    // that shows fewer rows than its buttons take (a wider or lower one)
    // scrolls the rows it hides as well.
    sbAxesScroll->blockSignals(true);
    sbAxesScroll->setMinimum(0);
    // Rows counts rows of four. With 10 buttons Rows is 3 and the bar scrolls one row. Otherwise
    // the real grid rows are compared with the rows that fit.
    if (Rows > 2) {
        sbAxesScroll->setMaximum(Rows - 2);
        sbAxesScroll->setEnabled(true);
    } else if (GridRows > ShownRows()) {
        sbAxesScroll->setMaximum(GridRows - ShownRows());
        sbAxesScroll->setEnabled(true);
    } else {
        sbAxesScroll->setMaximum(1);
        sbAxesScroll->setEnabled(false);
        // A disabled bar no longer moves the panel in sbAxesScrollChange, so it is put back at the
        // top here.
        pnlSelAxesList->move(pnlSelAxesList->x(), 0);
    }
    sbAxesScroll->blockSignals(false);
    sbAxesScrollChange();
}

void TAxesSelForm::maskShownRows() {
    // A row the selector cannot show whole is not shown at all.
    if (ButtonCount < 1) {
        pnlSelAxesList->clearMask();
        return;
    }
    // The panel's negative offset gives the first row shown. At y = -2 * RowPitch the mask starts
    // at row 2 and covers ShownRows rows, so a row cut off at the bottom is hidden.
    const int first = -pnlSelAxesList->y() / RowPitch;
    pnlSelAxesList->setMask(QRegion(0, first * RowPitch, pnlSelAxesList->width(), ShownRows() * RowPitch));
}

void TAxesSelForm::sbAxesScrollChange() {
    if (sbAxesScroll->isEnabled())
        pnlSelAxesList->move(pnlSelAxesList->x(), -RowPitch * sbAxesScroll->value());
    maskShownRows();
}

bool TAxesSelForm::IsSelected(int axis) const {
    if (axis < 0 || axis >= MaxButtons)
        return false;
    // Axes 0 to 31 live in the low word and the rest in the high word; axis 35 is bit 3 of
    // SelectedHi.
    return ((axis < 32 ? SelectedLo : SelectedHi) >> (axis & 31)) & 1u;
}

bool TAxesSelForm::IsCurrent(int axis) const {
    if (axis < 0 || axis >= MaxButtons)
        return false;
    return ((axis < 32 ? CurrentLo : CurrentHi) >> (axis & 31)) & 1u;
}

void TAxesSelForm::SetSelectedBit(int axis, bool on) {
    if (axis < 0 || axis >= MaxButtons)
        return;
    uint32_t& word = axis < 32 ? SelectedLo : SelectedHi;
    const uint32_t bit = 1u << (axis & 31);
    word = on ? (word | bit) : (word & ~bit);
}

void TAxesSelForm::SetCurrentMask(int axis) {
    if (axis < 0 || axis >= MaxButtons)
        return;
    // The current mask holds exactly one bit, so setting a new axis clears the old one.
    CurrentLo = axis < 32 ? 1u << (axis & 31) : 0u;
    CurrentHi = axis < 32 ? 0u : 1u << (axis & 31);
}

bool TAxesSelForm::isReady(int axis) const {
    // The relaxed load reads only this flag, with no ordering against the snapshot's other fields.
    return axis >= 0 && axis < MaxAxes && AxisStatusSnapshot.Ready[axis].load(std::memory_order_relaxed) != 0;
}

// The frames are: 0 plain, 1 selected and ready, 2 selected not ready, 3 current, 4 current
// selected and ready, 5 current selected not ready.
int TAxesSelForm::LookFrame(int axis) const {
    const bool selected = IsSelected(axis);
    const bool ready = isReady(axis);
    if (IsCurrent(axis))
        return selected ? (ready ? 4 : 5) : 3;
    return selected ? (ready ? 1 : 2) : 0;
}

void TAxesSelForm::PaintButton(int axis, int frame) {
    if (axis < 0 || axis >= ButtonCount || !btnAxis[axis])
        return;
    AxisButtonImage* img = btnAxis[axis];
    img->Canvas.fill(Qt::transparent);
    QPainter p(&img->Canvas);
    // The source x is frame times the button width, so the strip holds its frames side by side in
    // that order.
    OBVDrawImageFromHBITMAP(&ButtonStrip, &p, 0, 0, img->width(), img->height(), frame * img->width(), 0, 0, 0,
                            -1, -1);
    p.end();
    img->Frame = frame;
    // A fresh frame wipes the outline, so Outlined is cleared.
    img->Outlined = false;
    ++img->FramePaints;
    img->update();
}

void TAxesSelForm::DrawHoverOutline(int axis) {
    if (axis < 0 || axis >= ButtonCount || !btnAxis[axis])
        return;
    AxisButtonImage* img = btnAxis[axis];
    const int w = img->width(), h = img->height();
    QPainter p(&img->Canvas);
    p.setPen(QPen(QColor::fromRgb(HoverColour), 1));
    // The outline sits one pixel in from the left, top and right edges and two from the bottom.
    const QPoint outline[] = {{1, 1}, {w - 1, 1}, {w - 1, h - 2}, {1, h - 2}, {1, 1}};
    p.drawPolyline(outline, 5);
    p.end();
    img->Outlined = true;
    img->update();
}

void TAxesSelForm::clearButtons() {
    for (int i = 0; i < MaxButtons; ++i) {
        // Deleting a null entry does nothing, so every slot up to MaxButtons is cleared whatever
        // the last count was.
        delete lblAxis[i];
        delete btnAxis[i];
        lblAxis[i] = nullptr;
        btnAxis[i] = nullptr;
    }
    ButtonCount = 0;
}

void TAxesSelForm::CreateAxisButtons(int count, int mode) {
    clearButtons();
    if (count < 0)
        count = 0;
    if (count > MaxButtons)
        count = MaxButtons;
    ButtonMode = mode;

    // columns is one more than the largest c below count with c * ColumnPitch < room. With room
    // 315 and a pitch of 80, 4 * 80 = 320 is too wide, so c = 3 and there are 4 columns.
    const int room = pnlSelAxesList->width() - 25;
    int c = count;
    while (c > 0 && c * ColumnPitch >= room)
        --c;
    const int columns = c + 1 < 1 ? 1 : c + 1;

    int lastTop = 0;
    for (int i = 0; i < count; ++i) {
        const int left = (i % columns) * ColumnPitch + 9;
        const int top = (i / columns) * RowPitch + 1;
        auto* img = new AxisButtonImage(pnlSelAxesList, i);
        img->setObjectName(QStringLiteral("btnAxis%1").arg(i));
        img->setGeometry(left, top, ButtonWidth, ButtonHeight);
        auto* lbl = new AxisButtonLabel(pnlSelAxesList, this, i);
        lbl->setObjectName(QStringLiteral("lblAxis%1").arg(i));
        lbl->setGeometry(img->geometry());
        lbl->setText(QStringLiteral("Axis %1").arg(i));
        // Toggle-mode labels send no button-up, which would repaint by LookFrame over the frame 4
        // or 0 that the toggle painted.
        lbl->MouseUpWired = mode != ModeToggle;
        img->show();
        lbl->show();
        lbl->raise();
        btnAxis[i] = img;
        lblAxis[i] = lbl;
        ButtonRect = QRect(0, 0, ButtonWidth, ButtonHeight);
        // ButtonCount grows with each button so PaintButton, which rejects tags at or past it,
        // paints the new one.
        ButtonCount = i + 1;
        PaintButton(i, 0);
        lastTop = top;
    }
    // The panel covers every row; with no buttons it is one row tall and holds the no-axis text.
    pnlSelAxesList->resize(pnlSelAxesList->width(), count > 0 ? lastTop + RowPitch : RowPitch);
    if (count < 1)
        pnlSelAxesList->setText(NoAxisLoadedText());

    ButtonCount = count;
    if (count > 0) {
        // Only CurrentAxis is reset; the selection and current masks keep their bits.
        CurrentAxis = 0;
        tmrSelAxesRunChk->start();
    }
    // Rows counts rows of four and GridRows the rows of the real grid, e.g. 10 buttons in 3
    // columns give 3 and 4; setUpScroll uses both.
    Rows = (count + 3) / 4;
    GridRows = (count + columns - 1) / columns;
    sbAxesScroll->blockSignals(true);
    // The value is reset silently and the panel moved to the top by hand before the scroll range
    // is set.
    sbAxesScroll->setValue(0);
    sbAxesScroll->blockSignals(false);
    pnlSelAxesList->move(pnlSelAxesList->x(), 0);
    setUpScroll();
}

void TAxesSelForm::ClickButton(int tag) {
    switch (ButtonMode) {
    case ModeSingle: onSinglebtnClickEvent(tag); break;
    case ModeToggle: onDebugBtnClickEvent(tag); break;
    default: onAxisBtnClickEvent(tag); break;
    }
}

// --- reading the masks -----------------------------------------------------

int TAxesSelForm::GetSelectedCount() {
    int n = 0;
    for (int i = 0; i < ButtonCount; ++i)
        n += IsSelected(i);
    SelectedCount = n;
    return n;
}

// The list must hold GetSelectedCount() entries; a null list is returned unchanged.
int* TAxesSelForm::GetSelectedAxes(int* list) {
    if (!list)
        return list;
    int k = 0;
    for (int i = 0; i < ButtonCount; ++i)
        if (IsSelected(i))
            list[k++] = i;
    return list;
}

int* TAxesSelForm::CopySelectedAxes(int* list) { return GetSelectedAxes(list); }

int TAxesSelForm::GetCurrentCount() {
    int n = 0;
    for (int i = 0; i < ButtonCount; ++i)
        n += IsCurrent(i);
    CurrentCount = n;
    return n;
}

int* TAxesSelForm::GetCurrentAxes(int* list) {
    if (!list)
        return list;
    int k = 0;
    for (int i = 0; i < ButtonCount; ++i)
        if (IsCurrent(i))
            list[k++] = i;
    return list;
}

// --- changing the selection ------------------------------------------------

void TAxesSelForm::SetAxisSelected(int axis, int on) {
    // The no-axis text is shown first and cleared only for an axis below both AxisCount and
    // MaxButtons, so a rejected axis leaves it on the panel.
    pnlSelAxesList->setText(NoLoadedAxisText());
    if (axis < 0 || axis >= AxisCount.load() || axis >= MaxButtons)
        return;
    pnlSelAxesList->setText(QString());
    SetSelectedBit(axis, on != 0);
    // Current-axis frames are used (4, 5 or 3) without touching the current mask.
    if (on)
        PaintButton(axis, isReady(axis) ? 4 : 5);
    else
        PaintButton(axis, 3);
}

void TAxesSelForm::SelectAllAxes() {
    for (int i = 0; i < ButtonCount; ++i) {
        SetSelectedBit(i, true);
        PaintButton(i, isReady(i) ? 1 : 2);
    }
}

void TAxesSelForm::DeselectAllAxes() {
    for (int i = 0; i < ButtonCount; ++i) {
        SetSelectedBit(i, false);
        PaintButton(i, 0);
    }
}

// All selection bits are cleared, but only the first count buttons are repainted.
void TAxesSelForm::ClearSelection(int count) {
    SelectedLo = SelectedHi = 0;
    for (int i = 0; i < count && i < ButtonCount; ++i)
        PaintButton(i, 0);
}

// Only the first button in the current mask is repainted, with its non-current frame; the mask
// holds one bit.
void TAxesSelForm::repaintFirstCurrentAsOther() {
    if (CurrentLo == 0 && CurrentHi == 0)
        return;
    for (int i = 0; i < MaxButtons; ++i)
        if (IsCurrent(i)) {
            const bool selected = IsSelected(i);
            PaintButton(i, selected ? (isReady(i) ? 1 : 2) : 0);
            return;
        }
}

void TAxesSelForm::SetCurrentAxis(int axis, int pageIndex) {
    const int count = AxisCount.load();
    if (count < 1 || axis < 0 || axis >= count || axis >= MaxButtons)
        return;
    // The old current button is repainted before SetCurrentMask moves the bit away from it.
    repaintFirstCurrentAsOther();
    CurrentAxis = axis;
    if (IsSelected(axis))
        PaintButton(axis, isReady(axis) ? 4 : 5);
    else
        PaintButton(axis, IsCurrent(axis) ? 1 : 0);
    SetCurrentMask(axis);
    if (pageWithSelector(pageIndex))
        if (WorkPage* page = pageOf(pageIndex)) {
            page->LoadWorkData();
            page->OnMoveAxisSelectClick();
        }
}

// The active page saves while the mask still names the old axis, then loads after it names the new
// one.
void TAxesSelForm::NotifyCurrentAxisChanged(int axis) {
    const int active = MainForm ? MainForm->activeIndex() : -1;
    WorkPage* page = pageWithSelector(active) ? pageOf(active) : nullptr;
    if (page)
        page->SaveWorkData();
    SetCurrentMask(axis);
    if (page) {
        page->LoadWorkData();
        page->OnMoveAxisSelectClick();
    }
}

// The P2P page is used whatever page is active; its data is saved before and loaded after the
// selection changes.
void TAxesSelForm::afterSingleSelect(int axis) {
    if (WorkPage* page = pageOf(PageP2P))
        page->SaveWorkData();
    // Single selection clears every bit, selects the one axis and makes it current.
    ClearSelection(ButtonCount);
    SetSelectedBit(axis, true);
    PaintButton(axis, isReady(axis) ? 4 : 5);
    SetCurrentMask(axis);
    if (WorkPage* page = pageOf(PageP2P))
        page->LoadWorkData();
}

void TAxesSelForm::SelectSingleAxis(int axis) {
    const int count = AxisCount.load();
    if (count < 1 || axis < 0 || axis >= count || axis >= MaxButtons)
        return;
    CurrentAxis = axis;
    afterSingleSelect(axis);
}

// --- button events ---------------------------------------------------------

void TAxesSelForm::onAxisBtnMouseHover(int tag) { DrawHoverOutline(tag); }

void TAxesSelForm::onAxisBtnMouseLeave(int tag) { PaintButton(tag, LookFrame(tag)); }

void TAxesSelForm::onAxisBtnMouseDown(int tag) {
    const bool selected = IsSelected(tag);
    PaintButton(tag, selected ? (isReady(tag) ? 4 : 5) : 3);
}

void TAxesSelForm::onAxisBtnMouseUp(int tag) {
    PaintButton(tag, LookFrame(tag));
    DrawHoverOutline(tag);
}

void TAxesSelForm::onAxisBtnClickEvent(int tag) {
    if (tag < 0 || tag >= ButtonCount)
        return;
    repaintFirstCurrentAsOther();
    CurrentAxis = tag;
    // Painted as the current axis before the mask moves to it.
    const bool selected = IsSelected(tag);
    PaintButton(tag, selected ? (isReady(tag) ? 4 : 5) : 3);
    NotifyCurrentAxisChanged(tag);
}

void TAxesSelForm::onSinglebtnClickEvent(int tag) {
    if (tag < 0 || tag >= ButtonCount)
        return;
    CurrentAxis = tag;
    afterSingleSelect(tag);
}

void TAxesSelForm::onDebugBtnClickEvent(int tag) {
    if (tag < 0 || tag >= ButtonCount)
        return;
    // A toggle flips only the selection bit and leaves the current mask alone. The outline is
    // drawn again because the pointer is still on the button.
    const bool now = !IsSelected(tag);
    SetSelectedBit(tag, now);
    PaintButton(tag, now ? 4 : 0);
    DrawHoverOutline(tag);
}

// --- run check -------------------------------------------------------------

void TAxesSelForm::tmrSelAxesRunChkTimer() {
    // On the networked platform the two limit names swap in AlarmHintText.
    const bool networked = DevicePlatform.load() == PlatformNwio;
    // MaxAxes also bounds the loop because the snapshot arrays are indexed by axis.
    for (int i = 0; i < ButtonCount && i < MaxAxes; ++i) {
        AxisButtonLabel* lbl = lblAxis[i];
        if (!lbl)
            continue;
        const bool selected = IsSelected(i);
        const bool current = IsCurrent(i);
        if (isReady(i)) {
            // ReadyPainted records the look last painted, so a selected button is repainted only
            // when readiness changes. An axis that turns ready gets 1 (4 if current); one that
            // stops gets 2 (5).
            if (selected && ReadyPainted[i] == 0) {
                PaintButton(i, current ? 4 : 1);
                ReadyPainted[i] = 1;
            }
            // A ready axis shows no hint.
            lbl->SetShowHint(false);
            continue;
        }
        const int state = AxisStatusSnapshot.MotionState[i].load(std::memory_order_relaxed);
        // A positive state sets its name as the hint. A zero or negative state, or an unnamed one,
        // leaves the old hint.
        if (const char* name = state > 0 ? MotionStateName(state) : nullptr)
            lbl->SetHint(QString::fromLatin1(name));
        if (selected && ReadyPainted[i] == 1) {
            PaintButton(i, current ? 5 : 2);
            ReadyPainted[i] = 0;
        }
        const int alarm = AxisStatusSnapshot.Alarm[i].load(std::memory_order_relaxed);
        // Only an alarm above 1 shows the hint. A negative state then replaces the alarm text,
        // e.g. alarm 6 with state -3 gives "Err Code : -3".
        if (alarm > 1) {
            const QString text = AlarmHintText(alarm, networked);
            if (!text.isEmpty())
                lbl->SetHint(text);
            if (state < 0)
                lbl->SetHint(QStringLiteral("Err Code : %1").arg(state));
            lbl->SetShowHint(true);
        }
    }
}
