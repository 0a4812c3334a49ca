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

    // Reads the installed boards once (while EnumDone is 0).
    void EnumInstalled();
    // Reads them again (after a bind, after Apply All) and, while the page
    // shows, lists them again.
    void ReadInstalled();
    // The defined list of the bound platform's image becomes the installed boards.
    void RenewDefinedList();
    int FindInstalledSlot(int deviceId, int instance);
    void ShowInstalledList();
    void ShowDefinedList();
    void RenumberFirstAxes();
    static QString ModelName(int deviceId, int row);

    // EnumDone, and the page's own platform bound.
    bool KnowsBoards() const;
    int InstalledCount() const { return KnowsBoards() ? Installed.Count : 0; }

    int EnumDone = 0;
    PmxDeviceList Installed{};
    // The platform the page was made for (PCI or RTEX): its boards are the
    // only ones it reads, lists and writes into a defined list; while
    // another platform is bound it knows no board.
    const int Platform;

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
