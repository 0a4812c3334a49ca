#pragma once
// Answers the message boxes a step raises, one after another, from inside
// their modal loops: each answer is "OK" or "Cancel" (a prompt beyond the
// list gets Cancel); the texts shown are kept in order.
#include "MsgBox.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class Prompts : public QObject {
public:
    explicit Prompts(std::vector<std::string> answers, std::function<void()> onShow = {})
        : answers_(std::move(answers)), onShow_(std::move(onShow)) {
        qApp->installEventFilter(this);
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ~Prompts() override { qApp->removeEventFilter(this); }
    std::vector<std::string> texts;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* box = qobject_cast<TfrmMsg*>(watched))
                pending_ = box;
        return false;
    }

private:
    void poll() {
        if (!pending_ || !pending_->isVisible() || QApplication::activeModalWidget() != pending_)
            return;
        TfrmMsg* box = pending_;
        pending_ = nullptr;
        texts.push_back(box->lblMsg->text().toStdString());
        if (onShow_)
            onShow_();
        const std::string answer = next_ < answers_.size() ? answers_[next_++] : "Cancel";
        if (answer == "OK")
            box->btnOKClick();
        else
            box->btnCancelClick();
    }
    QTimer timer_;
    std::vector<std::string> answers_;
    std::function<void()> onShow_;
    size_t next_ = 0;
    QPointer<TfrmMsg> pending_;
};
