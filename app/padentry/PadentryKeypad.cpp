/*
 * A modal numeric keypad. On-screen buttons and the physical keyboard both go through press, which
 * edits the display or closes the dialog. The display has an event filter, so its key presses
 * reach keyboard before the line edit sees them. Keys that keyboard declines fall through to the
 * edit or to the dialog. _kpModalKeypad wraps the dialog for C callers, copying the confirmed text
 * back into their buffer.
 */
#include "PadentryKeypad.h"

#include "Utf8Cut.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

const char* const kKeys[4][4] = {
    {"7", "8", "9", "BS"},
    {"4", "5", "6", "CLR"},
    {"1", "2", "3", "-"},
    {"0", ".", "OK", "Cancel"},
};

} // namespace

PadentryKeypad::PadentryKeypad(QWidget* owner, const QString& text) : QDialog(owner) {
    setObjectName("PadentryKeypad");
    setWindowTitle("Keypad");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* column = new QVBoxLayout(this);
    display_ = new QLineEdit(text, this);
    display_->setObjectName("display");
    display_->setAlignment(Qt::AlignRight);
    display_->installEventFilter(this);
    QFont big = display_->font();
    big.setPixelSize(20);
    display_->setFont(big);
    column->addWidget(display_);
    auto* grid = new QGridLayout;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const QString key = QString::fromLatin1(kKeys[r][c]);
            // The backspace button shows an arrow, but its key string stays "BS". Its object name
            // is therefore key_BS, and press still matches it.
            auto* b = new QPushButton(key == "BS" ? QStringLiteral("\u2190") : key, this);
            b->setObjectName("key_" + key);
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus);
            b->setMinimumSize(52, 44);
            b->setFont(big);
            // Each lambda captures its own key string, so the single press method serves all 16
            // buttons.
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(b, r, c);
        }
    column->addLayout(grid);
    // The buttons take no focus: the display keeps it, and its selection.
    display_->setFocus(Qt::OtherFocusReason);
    display_->selectAll();
}

QString PadentryKeypad::text() const { return display_->text(); }

// A key of the pad: the characters go in where the user typed, replacing the
// selection, as the keyboard's would.
void PadentryKeypad::press(const QString& key) {
    if (key == "OK")
        accept();
    else if (key == "Cancel")
        reject();
    else if (key == "BS")
        display_->backspace();
    else if (key == "CLR")
        display_->clear();
    else
        display_->insert(key);
}

// The keyboard, whether its keys reach the display (which has the focus) or
// the keypad itself: true when the key was taken.
bool PadentryKeypad::keyboard(QKeyEvent* e) {
    const QString t = e->text();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        press("OK");
    else if (e->key() == Qt::Key_Escape)
        press("Cancel");
    else if (e->key() == Qt::Key_Backspace)
        press("BS");
    else if (e->key() == Qt::Key_Delete)
        display_->del();
    else if (e->matches(QKeySequence::SelectAll))
        display_->selectAll();
    else if (t.size() == 1 && ((t[0] >= u'0' && t[0] <= u'9') || t == "." || t == "-"))
        press(t);
    else if (t.size() == 1 && t[0].isPrint())
        ; // no other character belongs in a number
    else
        return false;
    return true;
}

void PadentryKeypad::keyPressEvent(QKeyEvent* e) {
    if (!keyboard(e))
        QDialog::keyPressEvent(e);
}

bool PadentryKeypad::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses on the display are filtered. A key that keyboard takes returns true here,
    // so the edit does not also insert it.
    if (watched == display_ && e->type() == QEvent::KeyPress && keyboard(static_cast<QKeyEvent*>(e)))
        return true;
    return QDialog::eventFilter(watched, e);
}

extern "C" int _kpModalKeypad(QWidget* owner, int /*mode*/, char* text, int size) {
    if (!text || size <= 0)
        return 0;
    try {
        // strnlen stops at the first NUL or after size bytes, whichever comes first, so an
        // unterminated buffer is read only within its size.
        const QString start = QString::fromUtf8(text, int(strnlen(text, std::size_t(size))));
        PadentryKeypad pad(owner, start);
        if (pad.exec() != QDialog::Accepted)
            return 0;
        const QByteArray out = pad.text().toUtf8();
        // One byte is reserved for the terminator: with size 8, at most 7 bytes of the entry are
        // copied.
        const std::string_view cut =
            utf8::cut(std::string_view(out.constData(), std::size_t(out.size())), std::size_t(size - 1));
        std::memcpy(text, cut.data(), cut.size());
        text[cut.size()] = '\0';
        return 1;
    } catch (...) {
        return 0;
    }
}
