#pragma once
// "Set Update Interval": sets the status update interval of the RTEX and
// MECHATROLINK-III device libraries. Modeless; deletes itself when it closes.
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class TQUENSpinEdit;

class TUpdateInterval : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateInterval(QWidget* owner = nullptr);

    int Interval = 2;
    QLabel* lblUpdateInterval;
    TQUENSpinEdit* csedtSetUpdateInterval;
    QPushButton* ButtonApply;

public slots:
    void csedtSetUpdateIntervalChange();
    void csedtSetUpdateIntervalMouseDown();
    void ButtonApplyClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void released();
};

// The one open dialog; null after any close.
extern QPointer<TUpdateInterval> UpdateIntervalDlg;

// The main window's command: opens the dialog when none is open and shows it
// modeless; returns the open dialog.
TUpdateInterval* OpenUpdateIntervalDialog(QWidget* owner = nullptr);

// Sends the interval to the bound device family: x on RTEX (2), c on
// MECHATROLINK-III (3); other platforms call nothing. -2 when nothing was called.
int SendStatusUpdateInterval(int platform, int interval);
