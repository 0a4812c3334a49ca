#pragma once
// The interrupt monitor (TInterruptMonitorForm, PCI only): per-axis masks of
// the 15 motion events, written to the board for the axes chosen, and a log
// of every interrupt with one column per monitored axis.
#include "StatusSkin.h"
#include "WindowDrag.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <atomic>
#include <vector>

class QCheckBox;
class QGroupBox;
class QMenu;
class QToolButton;
class QTreeWidget;

// Bit n: event n raises an interrupt; one word per axis.
extern int AxisInterruptMask[64];

class TInterruptMonitorForm final : public QWidget {
public:
    static constexpr int MaskBoxes = 15;
    static constexpr int MaxRows = 300;
    static constexpr int MaxLines = 15;

    explicit TInterruptMonitorForm(QWidget* owner);
    ~TInterruptMonitorForm() override;

    void FormShow();
    void FormClose();
    void ShowAxisMask();
    void chkInt_MaskClick(int box);
    void chkInt_AxesSelectAllClick();
    void onInterruptBtnClickEvent(int tag);
    void btnInt_InterruptMaskSetupClick();
    void chkInt_MonitoringEnableClick();
    void sbtnInt_DeleteALLClick();
    void sbtnInt_FixedClick();
    void mnView_InterruptMonitorClick(int tag);

    // Runs on the SDK's thread: reads the board and hands the rows over.
    void OnInterrupt();
    static void InterruptCallback(void* form);

    // The event table: bit and text, in the order of testing.
    struct Event {
        int bit;
        const char* text;
    };
    static const Event Events[MaskBoxes];

    std::array<QCheckBox*, MaskBoxes> chkInt_Mask{};
    QCheckBox* chkInt_AxesSelectAll;
    QCheckBox* chkInt_MonitoringEnable;
    QGroupBox* grpInt_SetMask;
    QGroupBox* grpInt_Statues;
    QTreeWidget* lstvInt_SelectAxes;
    QTreeWidget* lstvInt_InterruptMonitoring;
    std::array<SkinLabel*, 3> imgInterruptBtn{};
    QToolButton* sbtnInt_DeleteALL;
    QToolButton* sbtnInt_Fixed;
    QMenu* pmViewSelect;
    QWidget* pnlTitle;

    std::vector<int> MonitoredAxes;
    std::atomic<int> CallbackBusy{0};
    int ScrollFixed = 0;
    bool SizableView = false;
    QSize RememberedSize{658, 689};

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // GUI thread: the rows of one interrupt.
    void addRows(const std::vector<QStringList>& rows);

    std::vector<int> threadAxes_;      // copied when monitoring starts; the SDK's thread reads it
    std::atomic<bool> monitoring_{false};
    bool showingMask_ = false;
    WindowDrag drag_;
    int resizeEdges_ = 0;
    QPoint resizeStart_;
    QSize resizeSize_;
};
