#pragma once
// The device map page: the installed boards beside the configuration's
// defined device list, Renew, UP and DOWN.
#include "SelLib.h"  // PmxDeviceList

#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TSettingsForm;

class TMotDevMapForm : public QWidget {
    Q_OBJECT
public:
    TMotDevMapForm(TSettingsForm* settings, QWidget* parent);

    void EnumInstalled();
    // The defined list of the bound platform's image becomes the installed boards.
    void RenewDefinedList();
    int FindInstalledSlot(int deviceId, int instance);
    void ShowDefinedList();
    void RenumberFirstAxes();
    static QString ModelName(int deviceId, int row);

    int EnumDone = 0;
    PmxDeviceList Installed{};

    QGroupBox* grpDevMap_MapSet;
    QLabel* lblDevMap_DeffiendMap;
    QTreeWidget* lstvDevMap_DefinedDevMap;
    QLabel* lblDevMap_InstalledMap;
    QTreeWidget* lstvDevMap_InstalledDevMap;
    QPushButton* btnDevMap_DefinedDevRenew;
    QPushButton* btnDevMap_DefinedDevUp;
    QPushButton* btnDevMap_DefinedDevDown;
    QPushButton* btnDevMap_DefinedDevAdd;
    QPushButton* btnDevMap_DefinedDevDelete;

public slots:
    void btnDevMap_DefinedDevRenewClick();
    void btnDevMap_DefinedDevUpClick();
    void btnDevMap_DefinedDevDownClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void swapEntries(int a, int b);
    void selectDefinedRow(int row);
    int definedRow() const;
    TSettingsForm* Settings;
};
