#pragma once
// The on-screen keypad: a modal dialog with digits, ".", "-", backspace,
// clear, OK and Cancel, for entering numbers by touch. Its display is an edit
// field that opens with the given text selected, so the first digit, point or
// minus replaces it; the keys and the keyboard edit it as any edit field, and
// OK hands back what it shows.
#include <QDialog>

class QKeyEvent;
class QLineEdit;

class PadentryKeypad : public QDialog {
    Q_OBJECT
public:
    explicit PadentryKeypad(QWidget* owner, const QString& text);
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void press(const QString& key);
    bool keyboard(QKeyEvent* e);
    QLineEdit* display_;
};

extern "C" {
// Shows the keypad modally over owner with text (UTF-8, NUL-terminated within
// size bytes) as its first contents. Returns 0 when cancelled; non-zero when
// confirmed, text then holding the entry (cut to size - 1 bytes, whole
// characters only, NUL-terminated). mode is reserved and ignored.
__attribute__((visibility("default"))) int _kpModalKeypad(QWidget* owner, int mode, char* text, int size);
}
