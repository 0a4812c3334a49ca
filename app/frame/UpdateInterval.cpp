/*
 * A non-modal dialog that deletes itself on close and edits the interval the platform uses for
 * status updates. At most one exists at a time, tracked by the UpdateIntervalDlg QPointer, which
 * the dialog clears whenever it is closed or done. Interval follows the spin edit's changes and
 * keypad entries. Apply sends Interval for the current DevicePlatform and closes.
 * SendStatusUpdateInterval returns -2 for other platforms or when the export cannot be found.
 */
#include "UpdateInterval.h"

#include "KeypadBinding.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "ToolWindowPlacement.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <dlfcn.h>

QPointer<TUpdateInterval> UpdateIntervalDlg;

TUpdateInterval::TUpdateInterval(QWidget* owner) : QDialog(owner) {
    setObjectName("UpdateInterval");
    setWindowTitle("Set Update Interval");
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setFixedSize(252, 115);

    lblUpdateInterval = new QLabel("UpdateInterval", this);
    lblUpdateInterval->setObjectName("lblUpdateInterval");
    lblUpdateInterval->setGeometry(24, 27, 90, 16);

    csedtSetUpdateInterval = new TQUENSpinEdit(this);
    csedtSetUpdateInterval->setObjectName("csedtSetUpdateInterval");
    csedtSetUpdateInterval->SetLoading(true);
    csedtSetUpdateInterval->SetIncrement(1);
    csedtSetUpdateInterval->SetMinValue(-1);
    csedtSetUpdateInterval->SetMaxValue(-1);
    csedtSetUpdateInterval->SetPrecision(0);
    csedtSetUpdateInterval->SetTrackBarEnabled(false);
    csedtSetUpdateInterval->SetEditorEnabled(false);
    csedtSetUpdateInterval->SetValue(2);
    csedtSetUpdateInterval->setGeometry(120, 22, 100, 24);
    csedtSetUpdateInterval->SetLoading(false);
    csedtSetUpdateInterval->OnChange = [this](TQUENSpinEdit*) { csedtSetUpdateIntervalChange(); };
    csedtSetUpdateInterval->OnMouseDown = [this](TQUENSpinEdit*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        csedtSetUpdateIntervalMouseDown();
    };

    ButtonApply = new QPushButton("Apply", this);
    ButtonApply->setObjectName("ButtonApply");
    ButtonApply->setGeometry(88, 70, 75, 25);
    connect(ButtonApply, &QPushButton::clicked, this, &TUpdateInterval::ButtonApplyClick);

    // Interval starts from what the edit reports, so Apply without any change still sends a value.
    Interval = int(csedtSetUpdateInterval->GetValue());
}

void TUpdateInterval::csedtSetUpdateIntervalChange() {
    const double v = std::trunc(csedtSetUpdateInterval->GetValue());
    // Far outside int a truncated value has no int; keep the nearest end.
    Interval = v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : int(v);
}

void TUpdateInterval::csedtSetUpdateIntervalMouseDown() {
    // When the keypad gives no value, Interval keeps its previous value.
    if (const auto v = KeypadEntry(csedtSetUpdateInterval, KeypadNumber::Integer))
        Interval = int(*v);
}

void TUpdateInterval::ButtonApplyClick() {
    SendStatusUpdateInterval(DevicePlatform.load(), Interval);
    close();
}

// However the dialog ends, the command may open a fresh one at once.
void TUpdateInterval::released() {
    // Only a dialog that is still the registered one clears the pointer, so an older dialog ending
    // late cannot unregister a newer one.
    if (UpdateIntervalDlg == this)
        UpdateIntervalDlg = nullptr;
}

void TUpdateInterval::closeEvent(QCloseEvent* e) {
    released();
    QDialog::closeEvent(e);
}

void TUpdateInterval::done(int r) {
    released();
    QDialog::done(r);
    // Deletion is also scheduled here, so the dialog goes when it ends through done as well as
    // through a close.
    deleteLater();
}

TUpdateInterval* OpenUpdateIntervalDialog(QWidget* owner) {
    // The QPointer becomes null once the old dialog is deleted, so a fresh dialog is built and
    // managed only once per instance.
    if (!UpdateIntervalDlg) {
        UpdateIntervalDlg = new TUpdateInterval(owner);
        ManageToolWindow(UpdateIntervalDlg);
    }
    // A second command only shows the existing dialog again; the placement filter moves it only
    // when it was hidden.
    UpdateIntervalDlg->show();
    return UpdateIntervalDlg;
}

// Until the library selector's forwarders exist, the KRXMOLIB exports are
// found in the process by name; a process without them calls nothing.
int SendStatusUpdateInterval(int platform, int interval) {
    // Only the Rtex and Mechatrolink platforms have an export, the x and c names respectively;
    // every other platform gets -2 at once.
    const char* name = platform == PlatformRtex ? "xGnSetStatusUpdateInterval"
        : platform == PlatformMechatrolink      ? "cGnSetStatusUpdateInterval"
                                                : nullptr;
    if (!name)
        return -2;
    using SetInterval = int (*)(int);
    // RTLD_DEFAULT searches the global symbols of everything already loaded in the process, so no
    // library is opened here.
    auto fn = reinterpret_cast<SetInterval>(::dlsym(RTLD_DEFAULT, name));
    return fn ? fn(interval) : -2;
}
