/*
 * Builds and drives the networked platform's two node search windows. The settings dialog fills
 * its two fields from NodeSearchCount and NodeSearchTimeout each time it is shown, and Apply
 * writes the nonzero values back. The progress window starts a 1 s timer when shown. When that
 * timer fires, it starts a 50 ms label refresh and a worker thread that posts 10% steps to the bar
 * until the caller sets Done. The worker then posts the window's close and clears Busy, and the
 * destructor waits for Busy and then joins the worker.
 */
#include "NodeSearchDialogs.h"

#include "GuiPost.h"
#include "PlatformValues.h"
#include "QUENSpinEdit.h"
#include "WorkDataFields.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

QPalette background(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, QColor(247, 247, 252));  // 16578551
    return pal;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QRect r) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    return l;
}

} // namespace

// --- settings dialog -------------------------------------------------------

TfrmNwioSearchConfig::TfrmNwioSearchConfig(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmNwioSearchConfig"));
    setWindowTitle(QStringLiteral("nWIO Node Search Config."));
    setFixedSize(291, 141);
    setPalette(background(this));
    setAutoFillBackground(true);
    Label1 = label(this, "Label1", QStringLiteral("Real Node Info."), {16, 24, 120, 16});
    Label2 = label(this, "Label2", QStringLiteral("TimeOut (ms)"), {16, 60, 120, 16});
    // Builds each integer spin edit with range lo..hi, step 1, no gauge or track bar, and the
    // shared key filter.
    auto field = [this](const char* name, double lo, double hi, double value, int top) {
        auto* e = new TQUENSpinEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(150, top, 120, 22);
        e->SetMinValue(lo);
        e->SetMaxValue(hi);
        e->SetPrecision(0);
        e->SetIncrement(1);
        e->SetGaugeHeight(-1);
        e->SetTrackBarEnabled(false);
        e->SetValue(value);
        e->OnKeyPress = &TfrmNwioSearchConfig::cesedtChkKeyValue;
        return e;
    };
    // These start values are only placeholders, since FormShow overwrites both fields' text with
    // the stored settings on every show.
    csedtRealNode = field("csedtRealNode", 1, 254, 254, 20);
    csedtSearchTimeOut = field("csedtSearchTimeOut", 100, 2000, 1000, 56);
    btnApply = new QPushButton(QStringLiteral("Apply"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setGeometry(110, 100, 75, 25);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(195, 100, 75, 25);
    // With autoDefault off, neither button becomes the default button that Enter would press.
    btnApply->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmNwioSearchConfig::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// Sets the text rather than calling SetValue, so the field shows the stored setting as it is.
void TfrmNwioSearchConfig::FormShow() {
    csedtRealNode->setText(QString::number(NodeSearchCount));
    csedtSearchTimeOut->setText(QString::number(NodeSearchTimeout));
}

// A rejected key is replaced by QChar(0), while code 8 (backspace) is let through.
void TfrmNwioSearchConfig::cesedtChkKeyValue(TQUENSpinEdit*, QChar& key) {
    const char16_t c = key.unicode();
    if ((c >= u'0' && c <= u'9') || c == u'.' || c == 8 || c == u'-')
        return;
    key = QChar(0);
}

// A field that reads 0 leaves its stored setting unchanged, and the dialog closes as accepted
// either way.
void TfrmNwioSearchConfig::btnApplyClick() {
    const double count = csedtRealNode->GetValue();
    if (count != 0)
        NodeSearchCount = TruncToInt32(count);
    const double timeout = csedtSearchTimeOut->GetValue();
    if (timeout != 0)
        NodeSearchTimeout = TruncToInt32(timeout);
    accept();
}

void TfrmNwioSearchConfig::btnCancelClick() { reject(); }

// --- progress window -------------------------------------------------------

TfrmProgressBar::TfrmProgressBar(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmProgressBar"));
    setWindowTitle(QStringLiteral("nWIO Node Search"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint);
    setFixedSize(479, 33);
    Label1 = label(this, "Label1", QStringLiteral("Progress :"), {8, 9, 60, 16});
    // Timer2 replaces this text with the bar's value once it runs.
    lblProgress = label(this, "lblProgress", QStringLiteral("100"), {70, 9, 30, 16});
    lblProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label2 = label(this, "Label2", QStringLiteral("%"), {104, 9, 16, 16});
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Right-aligns the panel: 479 - 345 = 134, so it spans x 134..479.
    Panel1->setGeometry(479 - 345, 0, 345, 33);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(4, 6, 337, 21);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    ProgressBar1->setValue(0);  // FormCreate
    // Centres the window on its owner by moving it by the difference between the owner's centre
    // and its own.
    if (owner)
        move(owner->geometry().center() - rect().center());
}

// If the worker never started, Busy is 0 and worker_ is not joinable, so this returns at once.
TfrmProgressBar::~TfrmProgressBar() {
    while (Busy.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (worker_.joinable())
        worker_.join();
}

void TfrmProgressBar::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

// The worker starts only once Timer1 fires, one second after the window is shown.
void TfrmProgressBar::FormShow() { Timer1->start(); }

// Stopping Timer1 makes it fire once. Done and Busy are set before the thread exists so that the
// destructor waits for it.
void TfrmProgressBar::Timer1Timer() {
    Timer1->stop();
    Timer2->start();
    if (worker_.joinable())
        return;  // one worker per window
    Done.store(0);
    Busy.store(1);
    worker_ = std::thread([this] { ProgressThread(); });
}

// Steps are clamped to the maximum, so ten posts (about 100 ms) reach 100 and later steps leave it
// there. Done is checked only after a post, so at least one step is always posted.
void TfrmProgressBar::ProgressThread() {
    for (;;) {
        PostToGui(this,
                  [this] { ProgressBar1->setValue(std::min(ProgressBar1->value() + 10, ProgressBar1->maximum())); });
        if (Done.load())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The last post stops the label refresh and closes the window on the GUI thread.
    PostToGui(this, [this] {
        Timer2->stop();
        close();
    });
    // The window may go once this is clear; the posted calls go with it.
    Busy.store(0);
}

// Every 50 ms, copies the bar's value into the percentage label.
void TfrmProgressBar::Timer2Timer() { lblProgress->setText(QString::number(ProgressBar1->value())); }
