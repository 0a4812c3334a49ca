#pragma once
// The debug center (TDebugCenterForm, PCI only): the PCI SDK's debug log
// switched on at one of four levels and off, and the motion-chip registers of
// chosen axes in a grid refreshed every 500 ms, with a dump to a text file.
#include "StatusSkin.h"
#include "WindowDrag.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class TAxesSelForm;

// Register names by number ("-" for no register) and the grid's order.
extern const char* const RegisterNames[64];
extern const int RegisterDisplayOrder[64];

class TDebugCenterForm final : public QWidget {
public:
    static constexpr int GridRows = 57;

    explicit TDebugCenterForm(QWidget* owner);
    ~TDebugCenterForm() override;

    void FormShow();
    void FormClose();
    void btnDbg_DebugLogClick(int tag);
    void Button1Click();
    void btnDbg_RegMonitoringStartClick(int tag);
    void tmrDbg_RegMonitoringTimer();
    // False (with a notice shown) when the dump cannot be written.
    bool btnDbg_RegFileSaveClick();
    void chkDbg_AxesSelectAllClick();
    void mnView_DebugCenterClick(int tag);
    void SetButtonStates(int state);
    void PaintButtonState(int button, bool on);

    // Where the dump goes: "<data folder>/Debug Center/Register.txt".
    static QString RegisterDumpPath();
    static QString DefaultLogPath();

    // Opens a written dump; tests replace it.
    static std::function<bool(const QString& path)> OpenDump;

    QComboBox* cmbDbg_DebugLevel;
    QLineEdit* edtDbg_DebugLogPath;
    QPushButton* Button1;
    QCheckBox* chkDbg_AxesSelectAll;
    QGroupBox* grpDbg_DebugInfo;
    QGroupBox* grpDbg_RegisterInfo;
    QGroupBox* grpDbg_SelAxes;
    QTableWidget* sgDbg_RegMonitoring;
    std::array<SkinLabel*, 5> imgDbgBtn{};
    QTimer* tmrDbg_RegMonitoring;
    QMenu* pmViewSelect;
    TAxesSelForm* AxesSel = nullptr;

    std::vector<int> MonitoredAxes;
    bool LogRunning = false;
    bool MonitoringRunning = false;
    QString LogFilePath;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void setCell(int column, int row, const QString& text);
    WindowDrag drag_;
    int levelIndex_ = 0;
};
