#pragma once
// The networked platform's node search windows: the settings dialog (how
// many nodes the search asks for and how long it waits) and the progress
// window shown while the search runs on the GUI thread.
#include <QDialog>

#include <atomic>
#include <thread>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TQUENSpinEdit;

class TfrmNwioSearchConfig : public QDialog {
public:
    explicit TfrmNwioSearchConfig(QWidget* owner = nullptr);

    void FormShow();
    void btnApplyClick();
    void btnCancelClick();
    // Both fields' key filter: digits, ".", backspace and "-" pass.
    static void cesedtChkKeyValue(TQUENSpinEdit* sender, QChar& key);

    QLabel* Label1;
    QLabel* Label2;
    TQUENSpinEdit* csedtRealNode;
    TQUENSpinEdit* csedtSearchTimeOut;
    QPushButton* btnApply;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* e) override;
};

// The bar is paced by a worker thread that only posts its steps to the
// window (never waiting for the GUI thread, which is busy in the search);
// every change to the window happens on the GUI thread.
class TfrmProgressBar : public QDialog {
public:
    explicit TfrmProgressBar(QWidget* owner = nullptr);
    ~TfrmProgressBar() override;  // FormDestroy: waits until the worker has ended

    void FormShow();
    void Timer1Timer();
    void Timer2Timer();

    std::atomic<int> Done{0};  // set by the caller once the search has ended
    std::atomic<int> Busy{0};  // 1 from the worker's start until it has ended

    QLabel* Label1;
    QLabel* lblProgress;
    QLabel* Label2;
    QWidget* Panel1;
    QProgressBar* ProgressBar1;
    QTimer* Timer1;
    QTimer* Timer2;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ProgressThread();
    std::thread worker_;
};
