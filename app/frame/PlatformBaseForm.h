#pragma once
// The base of every motion page and of the device list page. The program's
// one hidden instance (PlatformBaseForm) starts the status poller in its
// FormCreate and runs the node watchdog on its tmrActive timer.
#include <QTimer>
#include <QWidget>

class CSelLib;

class TPlatformBaseForm : public QWidget {
    Q_OBJECT
public:
    // hiddenInstance: this is the program's one hidden base page; only it
    // runs tmrActive.
    explicit TPlatformBaseForm(QWidget* owner = nullptr, bool hiddenInstance = false);
    ~TPlatformBaseForm() override;  // FormDestroy, then the widget goes

    // Runs once after construction, called by whoever creates the form; a
    // page with its own creation handler overrides it. Starts the poller
    // once per process.
    virtual void FormCreate();
    // Stops the poller when this instance holds it.
    void FormDestroy();

    // Both true here and in the point-to-point page; nothing calls them.
    virtual bool CanMoveAxes() const { return true; }
    virtual bool CanCloseNow() const { return true; }

    // Reads every axis's configuration from the device into the
    // configuration image of the work data.
    void LoadAxisConfigFromDevice();

    // One pass of the status poller.
    static void PollAxisStatus();

    QTimer* tmrNodeInfoMsg;  // one-shot node-lost message (node watchdog)
    QTimer* tmrActive;       // node watchdog tick, 100 ms, hidden instance only
    CSelLib* Lib;
    int NodeActive[254] = {};
    int NodeStopAnswer[254] = {};
    int MsgNodeIndex = 0;
    int PollTimerId = 0;  // the poller's timer while this instance holds it

public slots:
    // The node watchdog's handlers; its own unit fills them.
    virtual void tmrActiveTimer() {}
    virtual void tmrNodeInfoMsgTimer() {}
};

// The program's one hidden base page, null while there is none.
extern TPlatformBaseForm* PlatformBaseForm;

// Stops the poller of the instance that started it, if any; returns once its
// running pass has ended.
void StopPollerOfHolder();
