#pragma once
// The base of every motion page and of the device list page. The program's
// one hidden instance (PlatformBaseForm) starts the status poller in its
// FormCreate and runs the node watchdog on its tmrActive timer.
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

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

    // After every bind or node search: which searched nodes the watchdog
    // counts as active, then lets the status poller go on once there are axes.
    void ResetNodeFlags();

    // Node ids 0..254; other ids are not watched.
    static constexpr int WatchedNodeIds = 255;

    QTimer* tmrNodeInfoMsg;  // one-shot node-lost message (node watchdog)
    QTimer* tmrActive;       // node watchdog tick, 100 ms, hidden instance only
    CSelLib* Lib;
    int NodeActive[WatchedNodeIds] = {};
    int NodeStopAnswer[WatchedNodeIds] = {};
    int MsgNodeIndex = 0;
    int PollTimerId = 0;  // the poller's timer while this instance holds it
    // The entries of the nodes found lost in the current tick.
    QString LostNodeList;

public slots:
    // The node watchdog: one tick, and the display of a waiting lost message.
    virtual void tmrActiveTimer();
    virtual void tmrNodeInfoMsgTimer();

private:
    // Messages wait here while another prompt holds the message box.
    QString lostMessage_;
    std::vector<QString> connectedMessages_;
    bool showingConnected_ = false;
    void showConnectedMessages();
};

// The program's one hidden base page, null while there is none.
extern TPlatformBaseForm* PlatformBaseForm;

// Stops the poller of the instance that started it, if any; returns once its
// running pass has ended.
void StopPollerOfHolder();
