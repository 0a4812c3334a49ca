/*
 * Keeps one status poller for the whole process. The first FormCreate that gets a positive timer
 * id starts the poller and records its instance as the holder. The holder's FormDestroy, which its
 * destructor also runs and StopPollerOfHolder reaches, stops the poller again. The hidden instance
 * also registers itself in PlatformBaseForm and runs the tmrActive watchdog.
 */
#include "PlatformBaseForm.h"

#include "PMXTimer.h"
#include "SelLib.h"
#include "StatusPoller.h"

TPlatformBaseForm* PlatformBaseForm = nullptr;

namespace {
// The instance whose FormCreate started the poller.
TPlatformBaseForm* pollerHolder = nullptr;
} // namespace

void StopPollerOfHolder() {
    if (pollerHolder) pollerHolder->FormDestroy();
}

// Both timers tick every 100 ms. Only the hidden instance starts tmrActive here; tmrNodeInfoMsg is
// left stopped.
TPlatformBaseForm::TPlatformBaseForm(QWidget* owner, bool hiddenInstance)
    : QWidget(owner), tmrNodeInfoMsg(new QTimer(this)), tmrActive(new QTimer(this)), Lib(GetSelLib()) {
    setWindowTitle("Platform Base Form");
    resize(192, 92);
    tmrNodeInfoMsg->setInterval(100);
    tmrActive->setInterval(100);
    connect(tmrNodeInfoMsg, &QTimer::timeout, this, &TPlatformBaseForm::tmrNodeInfoMsgTimer);
    connect(tmrActive, &QTimer::timeout, this, &TPlatformBaseForm::tmrActiveTimer);
    if (hiddenInstance) {
        tmrActive->start();
        PlatformBaseForm = this;
    }
}

TPlatformBaseForm::~TPlatformBaseForm() {
    // The global is cleared only when it points at this instance, so the destruction of some other
    // base page leaves it set.
    if (PlatformBaseForm == this)
        PlatformBaseForm = nullptr;
    FormDestroy();
}

void TPlatformBaseForm::FormCreate() {
    // StatusPollerStarted is never cleared by FormDestroy, so once it is set, no later FormCreate
    // starts the poller again.
    if (StatusPollerStarted.load()) return;
    const unsigned lo = PMXTimer::MinimumPeriod(), hi = PMXTimer::MaximumPeriod();
    // Takes the smaller of the two periods: a minimum of 1 and a maximum of 1000 give 1.
    const int resolution = static_cast<int>(lo < hi ? lo : hi);
    PollTimerId = StartStatusPoller(1, resolution, reinterpret_cast<std::uintptr_t>(this));
    // A failed start (id 0 or below) records nothing, so another FormCreate may try again.
    if (PollTimerId > 0) {
        StatusPollerStarted.store(1);
        pollerHolder = this;
    }
}

void TPlatformBaseForm::FormDestroy() {
    if (PollTimerId <= 0) return;
    StopStatusPoller(PollTimerId);
    // Setting the id to zero makes a second call do nothing, for example the destructor after an
    // explicit FormDestroy.
    PollTimerId = 0;
    if (pollerHolder == this) pollerHolder = nullptr;
}

void TPlatformBaseForm::PollAxisStatus() {
    ::PollAxisStatus();
}
