#pragma once
// The motion configuration work page: the category menu of the platform,
// the axis list with "To All", the node tree on the networked platform, the
// docked setup pages, and the buttons that act on the whole configuration
// (Default, From File, To File).
#include "WorkPage.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class CSelLib;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class SetupPage;
class TMotDevMapForm;
class TTitleMotForm;

// The six setup pages, by their slot.
enum class SetupSlot : int { General = 0, Basic, Home, Speed, Event, Advanced, Count };

// One module of a node as the node tree shows it.
struct NodeTreeModule {
    int Slot = 0;
    int Type = 0;  // 0 DI, 1 DO, 2 motion, 3 AI, 4 AO, 5 special DI, 7 counter
    int Channels = 0;
    int FirstChannel = 0;
    int LastChannel = 0;
};
struct NodeTreeNode {
    int NodeId = 0;
    std::vector<NodeTreeModule> Modules;  // at most 9 are shown
};

class TSettingsForm : public QWidget, public WorkPage {
    Q_OBJECT
public:
    explicit TSettingsForm(QWidget* owner = nullptr);
    ~TSettingsForm() override;

    // WorkPage.
    QWidget* widget() override { return this; }
    int pageIndex() const override;
    void SetLanguage(int) override {}
    // After a bind: set up for the bound platform, the installed boards read again.
    void InitPlatformAxes(int, bool) override;
    // Shows the image again (after Load From Device or a work-data load).
    void LoadWorkData() override;
    void SaveWorkData() override {}
    StopKind frameStopKind() const override { return StopKind::Decelerate; }
    void Stop(StopKind) override {}
    void WaitUntilIdle() override {}
    void OnClose() override { FormClose(); }
    void ResetConfigDefaults() override { btnSettings_FileDefaultClick(nullptr); }
    void ClearConfigModified() override { ConfigModified = false; }
    void WorkDataLoaded() override;
    int SelectedModuleKind() const override { return ManagerKind; }
    // After Load From Device: the pages show the image again.
    void ShowConfigFromImage() override { LoadWorkData(); }

    // Set-up for the bound platform; on another platform than the one set
    // up last, FormClose first: nothing of that platform stays.
    void InitPlatform();
    void ShowPlatformMenus();
    void CreateSetupPages();
    void FillAxisList();
    int SelectedAxis() const;
    int ConfigAxisCount() const;
    bool IsApplyToAll() const;
    void ShowSetupHelp(int category, int item);
    void SetConfigModified() { ConfigModified = true; }

    // The pages, null until made; the six setup pages also stay null while
    // no factory is registered for their slot.
    TMotDevMapForm* MotDevMapForm = nullptr;
    TTitleMotForm* TitleMotForm = nullptr;
    std::array<SetupPage*, static_cast<size_t>(SetupSlot::Count)> SetupPages{};
    SetupPage* page(SetupSlot s) const { return SetupPages[static_cast<size_t>(s)]; }

    using SetupPageFactory = std::function<SetupPage*(TSettingsForm* settings, QWidget* parent)>;
    static std::array<SetupPageFactory, static_cast<size_t>(SetupSlot::Count)>& PageFactories();

    // Asks the user for a file: (owner, title, filter, default suffix, save);
    // "" when cancelled. Unset: a QFileDialog. Tests answer through it.
    using FileDialogFn = std::function<QString(QWidget*, const QString&, const QString&, const QString&, bool)>;
    static FileDialogFn& FileDialog();
    // The searched nodes for the node tree; unset: the main window's node
    // channel map.
    static std::function<std::vector<NodeTreeNode>()>& NodeTreeSource();
    // The manager start (unset: the main window's ManagerClick with no sender).
    static std::function<void()>& ManagerClick();

    int MenuCategory[3] = {};
    int MenuItem[3] = {};
    int ManagerKind = 0;
    bool ConfigModified = false;
    QString SetupHelpPath;  // the description page chosen last

    // Controls.
    QLabel* Label1;
    QPushButton* btnSettings_FileDefault;
    QPushButton* btnSettings_FileImport;
    QPushButton* btnSettings_FileExport;
    QPushButton* btnSettings_ApplyAll;
    QPushButton* btnSettings_FromDev;
    QPushButton* btnSettings_BeginSerialize;
    QPushButton* btnSettings_EndSerialize;
    QWidget* pnlPciNodeInfo;
    QTreeWidget* cbtnSettings_MotSetMenu;
    QWidget* pnlNwioNodeInfo;
    QTreeWidget* tvNodeInfo;
    QTreeWidget* cbtnSettings_MotSetMenu_NWIO;
    QWidget* pnlSettings_SettingPage;
    QWidget* pnlSettings_AxisSelection;
    QLabel* lblSettings_AxisSelection;
    QTreeWidget* lstvSettings_AxisSelection;
    QCheckBox* chkSettings_ApplyToAll;
    QWidget* pnlSettings_MotSettingPage;
    QWidget* pnlWebBrowser;
    QTextBrowser* wbSettings_MotSetDesc;
    QScrollBar* sbSettings_OpScrollBar;

public slots:
    void cbtnSettings_MotSetMenuSelectedItemChange();
    void cbtnSettings_MotSetMenu_NWIOSelectedItemChange();
    void lstvSettings_AxisSelectionSelectItem();
    void tvNodeInfoDblClick();
    void btnSettings_FileDefaultClick(QObject* sender);
    void btnSettings_FileImportClick(QObject* sender);
    void btnSettings_FileExportClick(QObject* sender);
    void btnSettings_ApplyAllClick(QObject* sender);
    // Destroys every page, empties the axis list and the node tree: the
    // next InitPlatform sets up from nothing.
    void FormClose();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Width of the menus' panel, and where the setting pages begin right of it.
    static constexpr int MenuWidth = 200;
    static constexpr int SettingLeft = 8 + MenuWidth + 8;
    void placePanels();
    int ask(const QString& text, int mode);
    void refreshAfterImage(bool withEvent);
    void loadSetupPages(bool withEvent);
    void hideAllPages();
    void showMenuPage(int category, int item);
    void selectMenu(QTreeWidget* menu, int category, int item);
    void buildNodeTree();
    static int platformIndex(int platform);

    CSelLib* Lib;
    bool initialising_ = false;
    int setUpPlatform_ = -1;  // the platform of the last set-up; -1 after FormClose
};

// The process-wide first set-up flag: 1 until the first set-up ran.
extern int FirstSetupLoad;

// Registers the container for PageIndex 3.
void RegisterSettingsPage();
