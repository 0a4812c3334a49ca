/*
 * A frameless, always-on-top modal message dialog built from skin pictures, with one shared
 * instance in MsgBox that CreateMsgBox makes on first use and DeleteMsgBox frees. A caller sets
 * the text and mode with SetMessage and then runs ShowModal. Mode 0 shows only OK and both buttons
 * just close the window; any other mode adds Cancel, and the buttons end the dialog with kResultOk
 * or kResultCancel. SetMessage makes the dialog taller when the wrapped message needs it, and
 * layoutFrame places the frame pictures after every resize.
 */
#include "MsgBox.h"

#include "ColorRef.h"
#include "SkinResources.h"
#include "ToolWindowPlacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

TfrmMsg* MsgBox = nullptr;

namespace {

constexpr int kWidth = 326, kHeight = 131;
constexpr int kMessageHeight = 40;  // the message area as designed: about three lines
constexpr std::uint32_t kTitleColour = 4866362; // RGB 58, 65, 74
constexpr std::uint32_t kTitleTextColour = 13421772;

// The message, wrapped between words and, where one word (a path) is wider
// than the line, inside it, so that no part of it runs past the side.
class MessageLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool hasHeightForWidth() const override { return true; }
    // The measure and the paint both go through layOut, so the height that SetMessage reads
    // matches what is drawn.
    int heightForWidth(int width) const override {
        QTextLayout layout;
        return layOut(layout, width);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QTextLayout layout;
        const QRect r = contentsRect();
        layOut(layout, r.width());
        QPainter p(this);
        p.setPen(palette().color(foregroundRole()));
        p.setClipRect(r);
        layout.draw(&p, r.topLeft());
    }

private:
    int layOut(QTextLayout& layout, int width) const {
        QString t = text();
        // CRLF is folded first so that it becomes one break, not two; QTextLayout breaks lines at
        // QChar::LineSeparator but not at a plain newline.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QChar::LineSeparator);
        layout.setText(t);
        layout.setFont(font());
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        // The height is the sum of the line heights, rounded up.
        return int(std::ceil(y));
    }
};

QLabel* picture(QWidget* parent, const char* name, const char* resource) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(LoadSkinPicture(resource));
    // Scaled so that each picture stretches to the geometry layoutFrame gives it.
    l->setScaledContents(true);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect r) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // No button is default, so Return does not press one; keyPressEvent swallows that key as well.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setGeometry(r);
    return b;
}

} // namespace

TfrmMsg::TfrmMsg(QWidget* parent) : QDialog(parent) {
    setObjectName("frmMsg");
    setWindowTitle("Axiora v3 Message");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setMinimumSize(296, 125);
    resize(kWidth, kHeight);

    pnlTitle = new QWidget(this);
    pnlTitle->setObjectName("pnlTitle");
    pnlTitle->setAutoFillBackground(true);
    QPalette pal = pnlTitle->palette();
    pal.setColor(QPalette::Window, FromColorRef(kTitleColour));
    pnlTitle->setPalette(pal);
    Title_Logo = picture(pnlTitle, "Title_Logo", "MSG_TITLE_LOGO");
    Title_Bar = picture(pnlTitle, "Title_Bar", "MSG_TITLE_BAR");
    Label1 = new QLabel("Axiora v3 Message", pnlTitle);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::PlainText);
    QFont titleFont(QStringLiteral("맑은고딕"));
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    QPalette tp = Label1->palette();
    tp.setColor(QPalette::WindowText, FromColorRef(kTitleTextColour));
    Label1->setPalette(tp);

    Layout_LeftBar = picture(this, "Layout_LeftBar", "MSG_FRAME");
    Layout_RightBar = picture(this, "Layout_RightBar", "MSG_FRAME");
    Layout_BottomBar = picture(this, "Layout_BottomBar", "MSG_FRAME");
    Image1 = picture(this, "Image1", "MSG_BG");

    lblMsg = new MessageLabel("MSG", this);
    lblMsg->setObjectName("lblMsg");
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMsg->setAttribute(Qt::WA_TranslucentBackground);
    lblMsg->setGeometry(23, 36, 282, kMessageHeight);

    btnOK = button(this, "btnOK", "OK", QRect(103, 84, 75, 25));
    btnCancel = button(this, "btnCancel", "Cancel", QRect(188, 84, 75, 25));
    connect(btnOK, &QPushButton::clicked, this, &TfrmMsg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMsg::btnCancelClick);

    // Only these three title pieces report to the event filter, whose mouse events go to drag_.
    for (QWidget* w : {static_cast<QWidget*>(Title_Logo), static_cast<QWidget*>(Title_Bar), static_cast<QWidget*>(Label1)})
        w->installEventFilter(this);
    layoutFrame();
    Label1->raise();
    lblMsg->raise();
    btnOK->raise();
    btnCancel->raise();
}

// A 20-pixel title, bars of 2, 3 and 2 pixels on the left, right and bottom, and Image1 in
// between: at 326 by 131, Image1 is 321 by 109 at (2, 20).
void TfrmMsg::layoutFrame() {
    const int w = width(), h = height();
    pnlTitle->setGeometry(0, 0, w, 20);
    Title_Logo->setGeometry(0, 0, 80, 20);
    Title_Bar->setGeometry(80, 0, w - 80, 20);
    Label1->setGeometry(82, 5, 194, 13);
    Layout_LeftBar->setGeometry(0, 20, 2, h - 22);
    Layout_RightBar->setGeometry(w - 3, 20, 3, h - 22);
    Layout_BottomBar->setGeometry(0, h - 2, w, 2);
    Image1->setGeometry(2, 20, w - 5, h - 22);
}

void TfrmMsg::SetMessage(const QString& text, int mode) {
    lblMsg->setText(text);
    mode_ = mode;
    // A text longer than the message area (a notice naming files) makes the
    // box taller, so that it is read whole; never taller than the screen.
    const int grow = std::max(0, lblMsg->heightForWidth(lblMsg->width()) - kMessageHeight);
    const QScreen* s = screen();
    // With no screen, room equals grow, so the clamp keeps grow.
    const int room = s ? s->availableGeometry().height() - kHeight : grow;
    const int extra = std::clamp(grow, 0, std::max(0, room));
    lblMsg->resize(lblMsg->width(), kMessageHeight + extra);
    resize(width(), kHeight + extra);
    layoutFrame();
    const int w = width(), h = height();
    // Buttons sit 10 pixels above the bottom, so at height 161 top is 126. Alone, OK is centred at
    // x 126 of 326; with Cancel, OK starts at 78 and Cancel at 163.
    const int top = h - btnOK->height() - 10;
    if (mode == 0) {
        btnCancel->hide();
        btnOK->move(w / 2 - btnOK->width() / 2, top);
    } else {
        btnCancel->show();
        btnOK->move(w / 2 - btnOK->width() - 10, top);
        btnCancel->move(btnOK->x() + btnOK->width() + 10, top);
    }
}

int TfrmMsg::ShowModal() {
    const QPointer<TfrmMsg> self(this);
    // The flag is saved so that a nested ShowModal restores the outer value. If the dialog is
    // deleted while exec runs, the QPointer turns null and no member is touched.
    const bool outer = inModalLoop_;
    inModalLoop_ = true;
    const int result = exec();
    if (self)
        inModalLoop_ = outer;
    return result;
}

bool TfrmMsg::InUse() const { return isVisible() || inModalLoop_; }

void TfrmMsg::btnOKClick() {
    // In mode 0 the button chooses no result of its own; it only closes the window.
    if (mode_ == 0)
        close();
    else
        done(kResultOk);
}

void TfrmMsg::btnCancelClick() {
    if (mode_ == 0)
        close();
    else
        done(kResultCancel);
}

// Closing the window by any means but the buttons answers 2.
void TfrmMsg::reject() { done(kResultClosed); }

void TfrmMsg::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    // Escape, Return and Enter are swallowed, so no key ends the dialog; only the buttons or
    // closing the window do.
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TfrmMsg::eventFilter(QObject* watched, QEvent* event) {
    if (drag_.handle(this, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmMsg::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    layoutFrame();
}

void TfrmMsg::showEvent(QShowEvent* e) {
    // Centred on the main window whichever window raised it (on the screen
    // before the main window shows).
    PlaceOverMainWindow(this);
    QDialog::showEvent(e);
}

TfrmMsg* CreateMsgBox() {
    // Made without a parent on the first call; later calls return the same dialog.
    if (!MsgBox)
        MsgBox = new TfrmMsg();
    return MsgBox;
}

void DeleteMsgBox() {
    // MsgBox is cleared so that the next CreateMsgBox makes a new dialog.
    delete MsgBox;
    MsgBox = nullptr;
}
