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
    display_->setReadOnly(true);
    display_->setAlignment(Qt::AlignRight);
    QFont big = display_->font();
    big.setPixelSize(20);
    display_->setFont(big);
    column->addWidget(display_);
    auto* grid = new QGridLayout;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const QString key = QString::fromLatin1(kKeys[r][c]);
            auto* b = new QPushButton(key == "BS" ? QStringLiteral("\u2190") : key, this);
            b->setObjectName("key_" + key);
            b->setAutoDefault(false);
            b->setFocusPolicy(Qt::NoFocus);
            b->setMinimumSize(52, 44);
            b->setFont(big);
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(b, r, c);
        }
    column->addLayout(grid);
}

QString PadentryKeypad::text() const { return display_->text(); }

void PadentryKeypad::press(const QString& key) {
    QString t = display_->text();
    if (key == "OK")
        accept();
    else if (key == "Cancel")
        reject();
    else if (key == "BS")
        t.chop(1);
    else if (key == "CLR")
        t.clear();
    else
        t += key;
    display_->setText(t);
}

void PadentryKeypad::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        press("OK");
    else if (e->key() == Qt::Key_Escape)
        press("Cancel");
    else if (e->key() == Qt::Key_Backspace)
        press("BS");
    else if (e->key() == Qt::Key_Delete)
        press("CLR");
    else if (t.size() == 1 && (t[0].isDigit() || t == "." || t == "-"))
        press(t);
    else
        QDialog::keyPressEvent(e);
}

extern "C" int _kpModalKeypad(QWidget* owner, int /*mode*/, char* text, int size) {
    if (!text || size <= 0)
        return 0;
    try {
        const QString start = QString::fromUtf8(text, int(strnlen(text, std::size_t(size))));
        PadentryKeypad pad(owner, start);
        if (pad.exec() != QDialog::Accepted)
            return 0;
        const QByteArray out = pad.text().toUtf8();
        const std::string_view cut =
            utf8::cut(std::string_view(out.constData(), std::size_t(out.size())), std::size_t(size - 1));
        std::memcpy(text, cut.data(), cut.size());
        text[cut.size()] = '\0';
        return 1;
    } catch (...) {
        return 0;
    }
}
