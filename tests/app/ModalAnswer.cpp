/*
 * Polls every 5 ms for the application's active modal widget, and from inside that window's modal
 * loop the timer still fires. The first visible modal is recorded and passed once to the answer.
 * The object then watches that window until it goes, failing the test and closing it if it is
 * still visible after the grace time. If no modal shows within the timeout, polling stops.
 */
#include "ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace axtest {

namespace {
constexpr int kPollMs = 5;
constexpr int kGraceMs = 2000;
} // namespace

ModalAnswer::ModalAnswer(Answer answer, int timeoutMs) : answer_(std::move(answer)), timeoutMs_(timeoutMs) {
    timer_.setInterval(kPollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

ModalAnswer::~ModalAnswer() { timer_.stop(); }

void ModalAnswer::poll() {
    // Counts time as polls times 5 ms, not wall time.
    waitedMs_ += kPollMs;
    QWidget* modal = QApplication::activeModalWidget();
    if (!answered_) {
        if (modal && modal->isVisible()) {
            answered_ = true;
            modal_ = modal;
            text_ = ModalText(modal);
            title_ = modal->windowTitle();
            // The grace time starts at the answer, not at construction.
            waitedMs_ = 0;
            answer_(modal);
        } else if (waitedMs_ > timeoutMs_) {
            timer_.stop();
        }
        return;
    }
    // modal_ is a QPointer, so a deleted window reads as null here and ends polling.
    if (!modal_ || !modal_->isVisible()) {
        timer_.stop();
    } else if (waitedMs_ > kGraceMs) {
        ADD_FAILURE() << "modal window left open by its answer: " << title_.toStdString();
        timer_.stop();
        CloseWindow(modal_);
    }
}

QString ModalText(QWidget* w) {
    if (!w)
        return {};
    if (auto* msg = w->findChild<QLabel*>("lblMsg"))
        return msg->text();
    QStringList parts;
    for (auto* l : w->findChildren<QLabel*>())
        parts << l->text();
    for (auto* e : w->findChildren<QLineEdit*>())
        parts << e->text();
    return parts.join('\n');
}

bool PressButton(QWidget* w, const QString& nameOrCaption) {
    if (!w)
        return false;
    for (auto* b : w->findChildren<QAbstractButton*>()) {
        // The first button found whose name or caption matches is clicked.
        if (b->objectName() == nameOrCaption || b->text() == nameOrCaption) {
            b->click();
            return true;
        }
    }
    return false;
}

void CloseWindow(QWidget* w) {
    if (w)
        w->close();
}

void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

} // namespace axtest
