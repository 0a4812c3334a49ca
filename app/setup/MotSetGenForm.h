#pragma once
// The general setup page: the platform-wide settings of the configuration
// (the PCI SDK's automatic error messages, the actual speed check, the
// debug log level and file). No Apply: on PCI they reach the SDK with
// Apply All, as part of the image.
#include "SetupPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TQUENSpinEdit;

class TMotSetGenForm : public SetupPage {
    Q_OBJECT
public:
    TMotSetGenForm(TSettingsForm* settings, QWidget* parent);

    void LoadConfig() override;
    void RefreshColours() override;
    // Stores only what a load of the bound platform's area put on show.
    void SaveControls() override;
    void ShowNothing() override;

    // The path edit keeps at most this many bytes (the SDK's path buffer
    // holds them and the terminator).
    static constexpr int MaxPathBytes = 259;

    QGroupBox* grpMotGen;
    QCheckBox* chkMotGen_SdkShowErrorAuto;
    QCheckBox* chkMotGen_ActualSpdChkEnable;
    QLabel* lblMotGen_ActualSpdChkInterval;
    TQUENSpinEdit* csedtMotGen_ActualSpdChkInterval;
    QLabel* lblMotGen_DebugLogLevel;
    QComboBox* cmbMotGen_DebugLogLevel;
    QLabel* lblMotGen_DebugLogFilePath;
    QLineEdit* edtMotGen_DebugLogFilePath;
    QPushButton* bbtnMotGen_DebugLogBrowse;

public slots:
    void chkMotGen_SdkShowErrorAutoClick();
    void chkMotGen_ActualSpdChkEnableClick();
    void csedtMotGen_ActualSpdChkIntervalChange();
    void cmbMotGen_DebugLogLevelChange();
    void edtMotGen_DebugLogFilePathChange();
    void bbtnMotGen_DebugLogBrowseClick();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct Device {
        int autoMessage = 0, enable = 0, interval = 0, level = 0;
        std::string path;
    };
    Device readDevice() const;
    motioncfg::ConfigCommonArea common() const;
    void fillLevels();
    std::string pathBytes() const;
    bool showsArea_ = false;  // the controls show the bound platform's area
};
