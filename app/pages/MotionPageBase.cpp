/*
 * Shared pieces for the motion pages. PageImage is an image button that draws frames cut from a
 * horizontal picture strip and reports hover, press, release, click and frame changes through
 * callbacks. PageTabBar and PageTabWidget paint their own tab captions, shrink the font until the
 * captions fit, and pass only user-made tab changes to OnChange. TMotionPageBase builds the move
 * and stop buttons, the move-mode menu, the axis-shift arrows, the scroll bar and the settings
 * tabs, and routes stop requests to StopMove or FormClose. The button callbacks read
 * ControlsEnabled, AxesPresent and ButtonMode each time they fire, so SetMoveLock and
 * OnMoveModeSetClick change button behaviour without rewiring anything.
 */
#include "MotionPageBase.h"

#include "AxisStatusSnapshot.h"
#include "GuiPost.h"
#include "KeypadBinding.h"
#include "LanguageFiles.h"
#include "MoveFlags.h"
#include "MsgBox.h"
#include "PageControls.h"
#include "ORBVIEW.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SkinResources.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyleOption>
#include <QStyleOptionTab>

// --- image control -----------------------------------------------------------

PageImage::PageImage(QWidget* parent, const char* name, int tag, QPixmap strip, QSize size)
    : QWidget(parent), Tag(tag), Strip(std::move(strip)), Canvas(size) {
    setObjectName(QString::fromLatin1(name));
    resize(size);
    // The canvas starts transparent, so nothing shows until the first PaintFrame.
    Canvas.fill(Qt::transparent);
    setAttribute(Qt::WA_Hover);
}

// Frame n is the slice of the strip starting at x = width × n. Example: on a 73-pixel button,
// frame 2 is read from x 146. Clearing first also removes any outline from DrawOutline. OnFrame
// runs after the new frame is in place.
void PageImage::PaintFrame(int frame) {
    Canvas.fill(Qt::transparent);
    QPainter p(&Canvas);
    OBVDrawImageFromHBITMAP(&Strip, &p, 0, 0, width(), height(), width() * frame, 0, 0, 0, -1, -1);
    p.end();
    Frame = frame;
    update();
    if (OnFrame)
        OnFrame(frame);
}

// Draws a one-pixel rectangle inset by one pixel on top of the current canvas without clearing it.
// The outline lasts until the next PaintFrame, which the leave handlers usually trigger.
void PageImage::DrawOutline(QRgb colour) {
    QPainter p(&Canvas);
    p.setPen(QPen(QColor::fromRgb(colour), 1));
    const int w = width(), h = height();
    const QPoint pts[] = {{1, 1}, {w - 2, 1}, {w - 2, h - 2}, {1, h - 2}, {1, 1}};
    p.drawPolyline(pts, 5);
    p.end();
    update();
}

// A disabled image shows the style's disabled rendering of the canvas rather than the canvas
// itself.
void PageImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (isEnabled()) {
        p.drawPixmap(0, 0, Canvas);
        return;
    }
    QStyleOption opt;
    opt.initFrom(this);
    p.drawPixmap(0, 0, style()->generatedIconPixmap(QIcon::Disabled, Canvas, &opt));
}

void PageImage::enterEvent(QEnterEvent*) {
    if (OnHover)
        OnHover();
}

void PageImage::leaveEvent(QEvent*) {
    if (OnLeave)
        OnLeave();
}

void PageImage::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    // pressed_ is set before OnDown, so a matching release can be recognised even if OnDown runs a
    // nested event loop. The QPointer catches the image being destroyed during OnDown.
    pressed_ = true;
    if (!OnDown)
        return;
    const QPointer<PageImage> self(this);
    OnDown();
    // A prompt the press raised takes the mouse while it is up: a button let
    // go meanwhile never reaches the image. Counted as its release after the
    // press, so that what the press started (a jog move) does not outlast
    // the button. A press sent by code leaves the button state alone.
    if (self && pressed_ && e->spontaneous() && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        pressed_ = false;
        if (OnUp)
            OnUp();
    }
}

void PageImage::mouseReleaseEvent(QMouseEvent* e) {
    // A release counts only after a left press on this image. The click fires only if the pointer
    // is still inside the image, but OnUp runs in either case.
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    // The click first, then the button-up, as the class library orders them.
    if (rect().contains(e->position().toPoint()) && OnClick)
        OnClick();
    if (OnUp)
        OnUp();
}

// --- tabs --------------------------------------------------------------------

namespace {

// The tab captions' side room, as the bar lays its tabs out.
class PageTabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // Matches the 2 × CaptionPadding that tabSizeHint and captionsWidth add, so the style's
        // spacing agrees with the fit check.
        if (metric == PM_TabBarTabHSpace)
            return 2 * PageTabBar::CaptionPadding;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

PageTabBar::PageTabBar(QWidget* parent) : ShownTabBar(parent) {
    setDrawBase(false);
    setElideMode(Qt::ElideNone);
    // QWidget::setStyle does not take ownership, so parenting the style to the bar deletes it with
    // the bar.
    auto* style = new PageTabStyle;
    style->setParent(this);
    setStyle(style);
}

namespace {

// A caption's width: its longest line, for captions a page breaks in two.
int captionWidth(const QFontMetrics& fm, const QString& text) { return fm.size(0, text).width(); }

} // namespace

// Hidden tabs are skipped. Each visible tab costs caption width + 2 × CaptionPadding + 2, the same
// sum tabSizeHint returns, so the fit check matches the laid-out widths.
int PageTabBar::captionsWidth(const QFont& font) const {
    const QFontMetrics fm(font);
    int width = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i))
            width += captionWidth(fm, tabText(i)) + 2 * CaptionPadding + 2;
    return width;
}

QSize PageTabBar::tabSizeHint(int index) const {
    const QSize base = QTabBar::tabSizeHint(index);
    const QString text = tabText(index);
    // Height grows by one line spacing for each newline. Example: a caption broken in two lines is
    // one lineSpacing taller than the base tab.
    const int moreLines = int(text.count(QLatin1Char('\n')));
    return {captionWidth(fontMetrics(), text) + 2 * CaptionPadding + 2,
            base.height() + moreLines * fontMetrics().lineSpacing()};
}

void PageTabBar::fitCaptions() {
    QWidget* tabs = parentWidget();
    // fitting_ blocks re-entry, because setFont relayouts the bar and tabLayoutChange calls back
    // in here.
    if (fitting_ || !tabs)
        return;
    fitting_ = true;
    // The page's own font first, smaller ones only while the captions overflow.
    QFont font = tabs->font();
    const int room = tabs->width() - 4;
    // QFontInfo yields a pixel size even for a point-sized font. The size drops one pixel at a
    // time until the captions fit in the page width minus 4, or until SmallestCaption is reached.
    // Starting from the page's font each time lets captions grow back when room returns.
    int size = QFontInfo(font).pixelSize();
    while (size > SmallestCaption && captionsWidth(font) > room)
        font.setPixelSize(--size);
    if (font != this->font())
        setFont(font);
    fitting_ = false;
}

// Refits after tabs are added, renamed or shown and hidden.
void PageTabBar::tabLayoutChange() {
    QTabBar::tabLayoutChange();
    fitCaptions();
}

void PageTabBar::showEvent(QShowEvent* e) {
    fitCaptions();
    QTabBar::showEvent(e);
}

// Every tab is drawn here instead of by the style. The current tab gets its picture, or the
// ActiveTab colour when there is none, and captions sit one pixel low. The bottom line is always
// drawn and the top line only when TopLineOnly is false.
void PageTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        if (i == currentIndex()) {
            if (!ActivePicture.isNull())
                p.drawPixmap(r, ActivePicture);
            else
                p.fillRect(r, QColor::fromRgb(TMotionPageBase::ActiveTab));
        } else {
            p.fillRect(r, QColor::fromRgb(TMotionPageBase::InactiveTab));
        }
        p.setPen(Qt::black);
        p.drawText(r.adjusted(0, 1, 0, 1), Qt::AlignCenter, tabText(i));
    }
    p.setPen(QPen(QColor::fromRgb(TMotionPageBase::HoverOutline), 1));
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    if (!TopLineOnly)
        p.drawLine(0, 0, width() - 1, 0);
}

namespace {

// The event kinds counted as the user's own input on the tab bar.
bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

bool PageTabBar::event(QEvent* e) {
    if (!isUserInput(e->type()))
        return ShownTabBar::event(e);
    // A counter rather than a flag, so nested event handling unwinds correctly. The currentChanged
    // signal emitted while the base class handles the event sees it above zero.
    ++userInput_;
    const bool handled = ShownTabBar::event(e);
    --userInput_;
    return handled;
}

PageTabWidget::PageTabWidget(QWidget* parent) : ShownTabWidget(parent), Bar(new PageTabBar(this)) {
    setTabBar(Bar);
    // setCurrentIndex called by code runs with userInput_ at 0 and never reaches OnChange.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (Bar->userInput_ == 0 || changing_ || !OnChange)
            return;
        // What the handler itself selects is the program's, not another change of the user's.
        changing_ = true;
        OnChange(index);
        changing_ = false;
    });
}

// Ctrl+Tab and Ctrl+Shift+Tab reach the tabs through the page control.
bool PageTabWidget::event(QEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return ShownTabWidget::event(e);
    // Counted on the bar, which the currentChanged handler reads, so tab changes made from the
    // keyboard through the widget also count as the user's.
    ++Bar->userInput_;
    const bool handled = ShownTabWidget::event(e);
    --Bar->userInput_;
    return handled;
}

// --- the page ----------------------------------------------------------------

TMotionPageBase::TMotionPageBase(int pageIndex, QWidget* owner)
    : TPlatformBaseForm(owner, false), pageIndex_(pageIndex) {
    // The width is fixed at 388, and paintEvent draws the background at 388 by 614.
    setFixedWidth(388);
    resize(388, 614);
    WorkBackground = LoadStrip("BMP_WORK_BG");
}

TMotionPageBase::~TMotionPageBase() {
    // Without a close handler the worker still ends before the page goes.
    Worker.Close();
}

QPixmap TMotionPageBase::LoadStrip(const char* name) { return LoadSkinPicture(QString::fromLatin1(name)); }

void TMotionPageBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    OBVDrawImageFromHBITMAP(&WorkBackground, &p, 0, 0, 388, 614, 0, 0, 0, 0, -1, -1);
}

void TMotionPageBase::showEvent(QShowEvent* e) {
    TPlatformBaseForm::showEvent(e);
    // Only a non-spontaneous show, made by the program, runs FormShow. A window-system re-show,
    // such as restoring from minimised, does not.
    if (!e->spontaneous())
        FormShow();
}

void TMotionPageBase::closeEvent(QCloseEvent* e) {
    // A tab close only hides the page.
    e->ignore();
    // No OnClose here, so FormClose runs only through Stop with StopKind::AsOnClose.
    hide();
}

// Emergency maps to StopMove(1), and every other kind except AsOnClose maps to StopMove(0).
void TMotionPageBase::Stop(StopKind kind) {
    if (kind == StopKind::AsOnClose)
        OnClose();
    else
        StopMove(kind == StopKind::Emergency ? 1 : 0);
}

void TMotionPageBase::WaitUntilIdle() {
    // RepeatRequested and SingleShot are set before Stop so the worker does not follow the stop
    // with another pass. WaitUntilParked then blocks the caller until the worker parks.
    Worker.RepeatRequested.store(0);
    Worker.SingleShot.store(1);
    Worker.Stop();
    Worker.WaitUntilParked();
}

void TMotionPageBase::OnClose() {
    // closed_ lets FormClose run at most once, however many close paths reach here.
    if (closed_)
        return;
    closed_ = true;
    FormClose();
}

// Builds count move buttons (0 to 2) but always two stop buttons. Frames: 0 idle, 1 hover, 2
// pressed, 3 locked. With ButtonMode 0 (jog), press starts the move and release stops it. With
// ButtonMode 1, a click starts the move. Starting needs AxesPresent, stopping does not.
void TMotionPageBase::BuildMoveButtons(QWidget* parent, int count, QPoint move0, QPoint move1, QPoint stop0,
                                       QPoint stop1) {
    const QSize size(73, 39);
    const QPoint movePos[2] = {move0, move1};
    const QPoint stopPos[2] = {stop0, stop1};
    for (int tag = 0; tag < 2; ++tag) {
        if (tag < count) {
            const QByteArray name = "imgMoveBtn" + QByteArray::number(tag);
            auto* img = new PageImage(parent, name.constData(), tag,
                                      LoadStrip(tag ? "BMP_MOVE_BTN1" : "BMP_MOVE_BTN0"), size);
            img->move(movePos[tag]);
            img->OnHover = [this, img] { img->PaintFrame(ControlsEnabled ? 1 : 3); };
            img->OnLeave = [this, img] { img->PaintFrame(ControlsEnabled ? 0 : 3); };
            img->OnDown = [this, img] {
                img->PaintFrame(ControlsEnabled ? 2 : 3);
                if (ControlsEnabled && AxesPresent.load() && ButtonMode == 0)
                    StartMove(img->Tag);
            };
            img->OnUp = [this, img] {
                img->PaintFrame(ControlsEnabled ? 1 : 3);
                if (ControlsEnabled && ButtonMode == 0)
                    StopMove(0);
            };
            img->OnClick = [this, img] {
                if (ControlsEnabled && AxesPresent.load() && ButtonMode == 1)
                    StartMove(img->Tag);
            };
            img->PaintFrame(0);
            imgMoveBtn[tag] = img;
        }
        const QByteArray name = "imgStopBtn" + QByteArray::number(tag);
        auto* stop =
            new PageImage(parent, name.constData(), tag, LoadStrip(tag ? "BMP_STOP_BTN1" : "BMP_STOP_BTN0"), size);
        stop->move(stopPos[tag]);
        stop->OnHover = [stop] { stop->PaintFrame(1); };
        stop->OnLeave = [stop] { stop->PaintFrame(0); };
        stop->OnDown = [stop] { stop->PaintFrame(2); };
        stop->OnUp = [stop] { stop->PaintFrame(1); };
        // Stop button 1 calls StopMove(1), the same argument Stop passes for StopKind::Emergency.
        stop->OnClick = [this, stop] { StopMove(stop->Tag); };
        stop->PaintFrame(0);
        imgStopBtn[tag] = stop;
    }
}

void TMotionPageBase::RepaintMoveButtons() {
    for (PageImage* img : imgMoveBtn) {
        if (!img)
            continue;
        if (!ControlsEnabled) {
            img->PaintFrame(3);
            continue;
        }
        // Redraws the hover frame only when the cursor is actually over a visible button, so
        // unlocking does not leave a stale highlight.
        const bool inside = img->isVisible() && img->rect().contains(img->mapFromGlobal(QCursor::pos()));
        img->PaintFrame(inside ? 1 : 0);
    }
}

void TMotionPageBase::BuildMoveModeMenu(QWidget* parent, QPoint at, bool withParamMode) {
    imgMoveModeSelect = new PageImage(parent, "imgMoveModeSelect", 0, LoadStrip("BMP_MOVEMODE_SEL"), {24, 24});
    imgMoveModeSelect->move(at);
    PageImage* img = imgMoveModeSelect;
    img->OnHover = [img] { img->DrawOutline(HoverOutline); };
    img->OnLeave = [img] { img->PaintFrame(0); };
    img->OnDown = [img] { img->PaintFrame(1); };
    img->OnUp = [img] { img->PaintFrame(0); };
    // The menu pops up at the image's top-right corner.
    img->OnClick = [this, img] { pmMoveMode->popup(img->mapToGlobal(QPoint(img->width(), 0))); };
    img->PaintFrame(0);

    pmMoveMode = new QMenu(this);
    pmMoveMode->setObjectName(QStringLiteral("pmMoveMode"));
    QAction* header = pmMoveMode->addAction(QStringLiteral("[Move Config]"));
    header->setObjectName(QStringLiteral("N1"));
    header->setEnabled(false);
    // Each group is exclusive (QActionGroup's default), so only one mode per submenu stays
    // checked. Tags 0 and 1 are button modes, 2 and 3 parameter modes.
    auto item = [this](QMenu* menu, QActionGroup* group, const char* name, const char* caption, int tag) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setProperty("Tag", tag);
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { OnMoveModeSetClick(a); });
        return a;
    };
    if (withParamMode) {
        QMenu* param = pmMoveMode->addMenu(QStringLiteral("Parameter Setting Mode"));
        param->menuAction()->setObjectName(QStringLiteral("N2"));
        auto* group = new QActionGroup(param);
        smnParamMode0 = item(param, group, "smnParamMode0", "Individual Settings", 2);
        smnParamMode1 = item(param, group, "smnParamMode1", "Common Settings", 3);
    }
    QMenu* button = pmMoveMode->addMenu(QStringLiteral("Move Button Mode"));
    button->menuAction()->setObjectName(QStringLiteral("N3"));
    auto* group = new QActionGroup(button);
    smnBtnMode0 = item(button, group, "smnBtnMode0", "Jog Button", 0);
    smnBtnMode1 = item(button, group, "smnBtnMode1", "Default Button", 1);
}

void TMotionPageBase::OnMoveModeSetClick(QAction* item) {
    if (!item)
        return;
    const int tag = item->property("Tag").toInt();
    // Tags above 1 are parameter modes and the rest are button modes. StoreMoveMode's first
    // argument picks which of the two settings is stored.
    if (tag > 1) {
        ParamMode = tag;
        StoreMoveMode(1, tag);
    } else {
        ButtonMode = tag;
        StoreMoveMode(0, tag);
    }
    // Both groups are re-checked from the fields, so the menu shows the page's state.
    // smnParamMode0 is null when the menu was built without parameter modes.
    if (smnParamMode0)
        (ParamMode == 2 ? smnParamMode0 : smnParamMode1)->setChecked(true);
    (ButtonMode == 1 ? smnBtnMode1 : smnBtnMode0)->setChecked(true);
    MoveModeInfoText = BuildMoveModeText(false);
    MoveModeChanged();
}

// Example: ParamMode 3, ButtonMode 0, English gives "Common settings / Jog Button". The parameter
// part appears only when the parameter menu exists.
QString TMotionPageBase::BuildMoveModeText(bool commonSettingsCapital) const {
    QString text;
    if (smnParamMode0) {
        if (ParamMode == 2)
            text = Lang("개별 설정 / ", "Individual settings / ", "個別 設定 / ");
        else
            text = Lang("공통 설정 / ", commonSettingsCapital ? "Common Settings / " : "Common settings / ",
                        "共通 設定 / ");
    }
    text += ButtonMode == 1 ? Lang("기본 버튼", "Default Button", "基本 ボタン")
                            : Lang("조그 버튼", "Jog Button", "ゾ-グ ボタン");
    return text;
}

// On NWIO the row is the axis's node id, or -1 if that lies outside NodeMoveFlagRows. Elsewhere it
// is the axis itself, and -1 for axes outside the table.
int MoveFlagRowOf(int axis) {
    if (axis < 0 || axis >= AxisTableSize)
        return -1;
    if (DevicePlatform.load() == PlatformNwio) {
        const int node = AxisNodeMap[axis].NodeId;
        return node >= 0 && node < NodeMoveFlagRows ? node : -1;
    }
    return axis;
}

// Locking sets ControlsEnabled to 0, draws the move buttons in frame 3 and disables the settings.
// Each in-range axis is marked in AxisInUse and in the move flags under this page's index, and
// axes out of range are skipped.
void TMotionPageBase::SetMoveLock(bool locked, const std::vector<int>& axes) {
    ControlsEnabled.store(locked ? 0 : 1);
    RepaintMoveButtons();
    EnableSettingControls(!locked);
    const int platform = DevicePlatform.load();
    for (int axis : axes) {
        if (axis < 0 || axis >= MaxAxes)
            continue;
        AxisInUse[axis].store(locked ? 1 : 0);
        const int row = MoveFlagRowOf(axis);
        if (row >= 0)
            SetMoveFlag(platform, row, pageIndex_, locked ? 1 : 0);
    }
}

void TMotionPageBase::MoveRefused(Refusal refusal, bool onWorker) {
    if (!refusal)
        return;
    // No interval and no further pass: the worker parks after this one.
    Worker.Stop();
    // Widgets may be touched only on the GUI thread, so a refusal raised on the worker posts
    // StopMove instead of calling it.
    if (onWorker)
        PostToGui(this, [this] { StopMove(0); });
    else
        StopMove(0);
}

// Korean wins over Japanese if both flags are set. Otherwise English is used.
QString TMotionPageBase::Lang(const char* kor, const char* eng, const char* jpn) {
    if (LanguageKOR)
        return QString::fromUtf8(kor);
    if (LanguageJPN)
        return QString::fromUtf8(jpn);
    return QString::fromUtf8(eng);
}

// Only codes 0 and 2 are special. Code 1, code 3 and any other value give English.
QString TMotionPageBase::LangOf(int languageCode, const char* kor, const char* eng, const char* jpn) {
    switch (languageCode) {
    case 0: return QString::fromUtf8(kor);
    case 2: return QString::fromUtf8(jpn);
    default: return QString::fromUtf8(eng);
    }
}

QStringList TMotionPageBase::SpeedModeItems(int languageCode) {
    const LangPicker t = LangIn(languageCode);
    return {t("0: 가감속 없음", "0: Constant", "0: 加減速 なし"), t("1: 사다리꼴", "1: Trapezoidal", "1: 台形"),
            t("2: S-곡선", "2: S-Curve", "2: S-カ-ブ")};
}

// The box is created on first use. While it is already showing, the new message is dropped, not
// queued.
void TMotionPageBase::ShowNotice(const QString& text) {
    TfrmMsg* box = MsgBox ? MsgBox : CreateMsgBox();
    if (box->isVisible())
        return;  // another prompt holds the box
    box->SetMessage(text, 0);
    box->ShowModal();
}

void TMotionPageBase::RefillCombo(QComboBox* combo, const QStringList& items) {
    const int index = combo->currentIndex();
    // Signals are blocked so that clearing and refilling do not run the combo's handlers. The old
    // index survives when it still fits the new list and becomes -1 otherwise. The previous block
    // state is restored rather than simply unblocking.
    const bool blocked = combo->blockSignals(true);
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(index < items.size() ? index : -1);
    combo->blockSignals(blocked);
}

void TMotionPageBase::cesedtChkKeyValue(TQUENSpinEdit*, QChar& key) {
    const char16_t c = key.unicode();
    // Digits, '.', '-' and backspace (8) pass. Any other key is replaced by QChar(0).
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == 8)
        return;
    key = QChar(0);
}

void TMotionPageBase::WireSpinEdit(TQUENSpinEdit* edit) {
    edit->OnKeyPress = &TMotionPageBase::cesedtChkKeyValue;
    AttachKeypad(edit);
}

void TMotionPageBase::BuildAxesShift(QWidget* parent, QLabel* shifted, QPoint left, QPoint right) {
    AxesShiftLabel = shifted;
    tmrAxesShift = new QTimer(this);
    tmrAxesShift->setObjectName(QStringLiteral("tmrAxesShift"));
    tmrAxesShift->setInterval(300);
    connect(tmrAxesShift, &QTimer::timeout, this, [this] { tmrAxesShiftTimer(); });
    const QPoint at[2] = {left, right};
    const char* names[2] = {"imgSubTitle_L0", "imgSubTitle_R0"};
    const char* pictures[2] = {"BMP_SUBTITLE_L", "BMP_SUBTITLE_R"};
    // Holding an arrow shifts the label once at once on press, then every 300 ms until release.
    for (int tag = 0; tag < 2; ++tag) {
        auto* img = new PageImage(parent, names[tag], tag, LoadStrip(pictures[tag]), {15, 21});
        img->move(at[tag]);
        img->PaintFrame(0);
        img->OnDown = [this, tag] { ChkAxesListShiftMouseDown(tag); };
        img->OnUp = [this] { ChkAxesListShiftMouseUp(); };
    }
}

void TMotionPageBase::ChkAxesListShiftMouseDown(int tag) {
    AxesShiftDirection = tag;
    tmrAxesShiftTimer();
    if (tmrAxesShift)
        tmrAxesShift->start();
}

void TMotionPageBase::ChkAxesListShiftMouseUp() {
    if (tmrAxesShift)
        tmrAxesShift->stop();
}

void TMotionPageBase::tmrAxesShiftTimer() {
    QLabel* l = AxesShiftLabel;
    // Does nothing for labels narrower than 245. Example: a 400-wide label at x 0 moves left 10 at
    // a time while x + 400 ≥ 245, stopping at -160, and moves right back to 0 while x < 0.
    if (!l || l->width() < 245)
        return;
    if (AxesShiftDirection == 0) {
        if (l->x() + l->width() >= 245)
            l->move(l->x() - 10, l->y());
    } else if (l->x() < 0) {
        l->move(l->x() + 10, l->y());
    }
}

QString TMotionPageBase::ChineseTitle(const char* key) { return LanguageFileCaptions[key]; }

void TMotionPageBase::BuildOpScrollBar(const char* name) {
    OpScrollBar = new QScrollBar(Qt::Vertical, this);
    OpScrollBar->setObjectName(QString::fromLatin1(name));
    OpScrollBar->setGeometry(width() - 17, 0, 17, height());
    FormResize();
}

void TMotionPageBase::resizeEvent(QResizeEvent* e) {
    TPlatformBaseForm::resizeEvent(e);
    FormResize();
}

void TMotionPageBase::FormResize() {
    if (!OpScrollBar)
        return;
    // Above 608 pixels high the bar is reset to 0 and hidden. Otherwise its maximum is 609 minus
    // the height: a height of 500 gives 109.
    if (height() > 608) {
        OpScrollBar->setValue(0);
        OpScrollBar->hide();
        return;
    }
    OpScrollBar->setGeometry(width() - OpScrollBar->width(), 0, OpScrollBar->width(), height());
    OpScrollBar->setMaximum(609 - height());
    OpScrollBar->show();
}

// Frames 0 and 1 are the normal and pressed frames, and 2 and 3 their selected forms. OnUp shares
// OnLeave's logic and runs after OnClick, so the frame it picks reflects the selection the click
// just changed. A null outlined always draws the hover outline.
void TMotionPageBase::BuildAxisSelectButton(PageImage*& image, QLabel*& caption, QPoint at, const char* text,
                                            std::function<bool()> selected, std::function<bool()> outlined,
                                            std::function<void()> click) {
    auto* img = new PageImage(this, "imgMoveAxisSelect", 0, LoadStrip("BMP_MOVEAXIS_SEL"), {97, 25});
    img->move(at);
    image = img;
    caption = pagecontrols::label(this, "lblMoveAxisSelect", text, {at, QSize(97, 25)});
    caption->setAlignment(Qt::AlignCenter);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The "remove" frames are dark: their caption is light.
    img->OnFrame = [caption](int frame) {
        // The palette is reset on every frame so the light caption does not stay after leaving
        // frames 2 and 3.
        caption->setPalette(QPalette());
        if (frame >= 2)
            pagecontrols::barCaption(caption, true);
    };
    img->OnLeave = [img, selected] { img->PaintFrame(selected() ? 2 : 0); };
    img->OnUp = img->OnLeave;
    img->OnDown = [img, selected] { img->PaintFrame(selected() ? 3 : 1); };
    img->OnHover = [img, outlined] {
        if (!outlined || outlined())
            img->DrawOutline(HoverOutline);
    };
    img->OnClick = std::move(click);
}

// On the worker no scope is made. On the GUI thread a GuiWaitScope is built in place with a
// callback that stops the page with frameStopKind().
std::optional<GuiWaitScope> TMotionPageBase::GuiMoveWait(bool onWorker) {
    if (onWorker)
        return std::nullopt;
    return std::optional<GuiWaitScope>(std::in_place, [this] { Stop(frameStopKind()); });
}

QTimer* TMotionPageBase::BuildMoveDoneTimer(std::function<void()> check) {
    auto* timer = new QTimer(this);
    // A 10 ms check timer that is not started here. The caller starts and stops it.
    timer->setInterval(10);
    connect(timer, &QTimer::timeout, this, std::move(check));
    return timer;
}

PageTabWidget* TMotionPageBase::BuildSettingsTabs(const char* name, QRect r, bool topLineOnly,
                                                  std::initializer_list<SettingsSheet> sheets) {
    auto* tabs = new PageTabWidget(this);
    tabs->Bar->ActivePicture = LoadStrip("BMP_TAB_ACT");
    tabs->Bar->TopLineOnly = topLineOnly;
    tabs->setObjectName(QString::fromLatin1(name));
    tabs->setGeometry(r);
    // Each sheet is created without a parent, and addTab reparents it to the tab widget. Sheets
    // are added in list order, so each list position is its tab index.
    for (const SettingsSheet& s : sheets) {
        *s.sheet = new QWidget;
        (*s.sheet)->setObjectName(QString::fromLatin1(s.name));
        tabs->addTab(*s.sheet, QString::fromUtf8(s.caption));
    }
    return tabs;
}

TMotionPageBase::FileDialogFn& TMotionPageBase::FileDialog() {
    // One hook shared by all pages. Once set, it replaces the QFileDialog calls in AskFileName.
    static FileDialogFn hook;
    return hook;
}

QString TMotionPageBase::AskFileName(const QString& caption, const QString& folder, const QString& filter,
                                     bool save) {
    if (FileDialog())
        return FileDialog()(this, caption, folder, filter, save);
    return save ? QFileDialog::getSaveFileName(this, caption, folder, filter)
                : QFileDialog::getOpenFileName(this, caption, folder, filter);
}
