#pragma once
// Answers the next modal window of a GUI test from inside its modal loop, so
// that no test blocks: the answer reads the window, then presses a button or
// closes it. A window still open once the answer has run is closed after a
// grace time and the test fails.
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace axtest {

class ModalAnswer {
public:
    using Answer = std::function<void(QWidget* modal)>;
    explicit ModalAnswer(Answer answer, int timeoutMs = 5000);
    ~ModalAnswer();
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;


    bool answered() const { return answered_; }
    QString text() const { return text_; }   // ModalText of the window at the answer
    QString title() const { return title_; } // its window title

private:
    void poll();
    Answer answer_;
    QTimer timer_;
    int waitedMs_ = 0;
    int timeoutMs_;
    bool answered_ = false;
    QPointer<QWidget> modal_;
    QString text_, title_;
};

// The texts the window shows: its label named "lblMsg" when it has one,
// else every label and line edit joined by "\n".
QString ModalText(QWidget* w);
// Clicks the button (QAbstractButton) with that object name or caption; false when none.
bool PressButton(QWidget* w, const QString& nameOrCaption);
// Asks the window to close, as the window manager's close command does.
void CloseWindow(QWidget* w);
// Sends a key press and release to the widget.
void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

} // namespace axtest
