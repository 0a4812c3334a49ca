#pragma once
// The main window (TMainForm): its life cycle (construction, binding of the
// platform named by the project file, first show, close), the page registry
// of its page control, and the services the platform binding calls.
#include "WindowDrag.h"
#include "DeviceListWindow.h"
#include "MonitorContainerWindow.h"
#include "PageIndex.h"
#include "WorkDataFiles.h"
#include "WorkPage.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CSelLib;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class SkinImage;

class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    // OnCreate: binds the platform's library, shapes the window, loads the
    // keypad library, picks the language. Runs once, after the constructor.
    void FormCreate();
    // OnShow: runs on the first show event.
    void FormShow();
    void tmrInitTimer();
    void smnu_ExitProgramClick();
    // OnClose; false when the user cancelled (the window stays).
    bool FormClose();
    void FormDestroy();

    // Page registry.
    void OpenWorkPage(int pageIndex);
    void CreateWorkPage(int pageIndex);
    void CloseWorkPage(int pageIndex);
    void ShowActiveMark(int pageIndex);
    void TrackActivePage();
    void StoreOpenPages();
    void mnClosePageClick();
    void mnCloseAllOtherPagesClick();
    void pgcMainContainerChange();
    // The right button selects the tab under the pointer before the pop-up opens.
    void pgcMainContainerMouseDown(const QPoint& pos);
    void PopupClosePopup();
    int LanguageCode() const;

    // Node search of the networked platform: the search command (question,
    // progress window, a new bind that searches) and its settings dialog.
    void smnu_ResearchDeviceClick();
    void mnNodeSearchConfigClick();

    // Services of the platform binding.
    void DockStatusPanels();
    void EnableMenusForPlatform(int enable);
    void ResetToolbarImages();
    void BuildManagerMenu();
    void NumberNodeChannels();
    // Re-captions the menus, the menu bar and the work-page tabs in the
    // language, from its caption file (LanguageFileCaptions) and the
    // compiled-in tab captions.
    void LocaliseMainWindow(int languageCode);
    // The start tab's caption from the common library's text table.
    void LoadStartTabCaption();
    // A library result in the status label: PCI shows the board SDK's text
    // for it ("<code> : Unknown error" for a code it does not know), the
    // other platforms the code. The second argument is unused.
    void ShowLibraryResult(int code, int unused = 0);
    // The skin: frame images from the layout picture; the looks of the
    // menu-bar labels, toolbar buttons and system buttons by Tag.
    void FormPaint();
    // Places the menu-bar faces for their captions.
    void LayoutMenuBar();
    void onMainMenuMouseHover(int tag);
    void onMainMenuMouseLeave(int tag);
    void onMainMenuMouseSelect(int tag);
    void onMainMenuMouseUp(int tag);
    void onToolBarMouseHover(int tag);
    void onToolBarMouseLeave(int tag);
    void onToolBarMouseSelect(int tag);
    void onSysBtnMouseHover(int tag);
    void onSysBtnMouseLeave(int tag);
    void onSysBtnMouseSelect(int tag);
    void onSysBtnClickEvent(int tag);
    bool StayOnTop() const;
    // Menu bar: pops up menu tag (0 Main .. 5 Help) under its label.
    void sbtnMainMenu0Click(int tag);
    // The pop-up menu of a menu-bar Tag, null for another Tag.
    QMenu* menuOfTag(int tag) const;
    void MotStatus_Disable(int sheet);
    void MotStatus_Enable();

    // Commands of the menus, the toolbar and the action list. Tags as the
    // items carry them.
    void smnu_ServoControlClick(int tag);
    void AlarmResetClick(int tag);
    void tmrAlarmResetTimer();
    void SetAlarmResetOutput(int tag, int level);
    void smnu_EMGStopAllClick();
    void smnu_ResetDeviceClick();
    void mn_LoadFromDeviceClick();
    void mn_OperationModeClick(int tag);
    void SetExpertMode();
    void mn_SimulModeClick();
    void mn_DevResetClick();
    void mn_CommResetClick();
    void mn_UpdateIntervalClick();
    void ShowToolWindow(int tag);
    void Trazor1Click();
    // Manager program k of the bound platform; k < 0 takes the module kind
    // selected on the configuration page (the call without a sender).
    void ManagerClick(int k = -1);
    void tmrCurrTimeTimer();
    // The View menu's language commands (0 KOR, 1 ENG, 2 JPN, 3 CHN).
    void SelectLanguage(int languageCode);
    int ConfirmLanguageChange();

    // Manager programs of the bound platform, as BuildManagerMenu read them.
    std::vector<QString> ManagerPaths;
    std::vector<QString> ManagerCaptions;
    int AlarmResetPending = 0;
    int AlarmResetAxis = 0;

    // The page of a PageIndex (3 to 14), null while not created.
    WorkPage* Page(int pageIndex) const;
    // Text by the language mirrors: Korean, else English (also Chinese and
    // no language at all), else Japanese.
    QString LangText(const char* kor, const char* eng, const char* jpn) const;
    // A prompt through MsgBox; mode 0 OK, 1 OK and Cancel (6 or 7).
    int Ask(const QString& text, int mode);
    bool sheetVisible(int index) const;
    int activeIndex() const;
    QWidget* sheet(int index) const;
    QLabel* activeMark(int index) const;  // imgActive0, imgActive3..12; null else
    QAction* menuItem(const char* name) const;

    CSelLib* Lib = nullptr;
    WorkDataFiles Files;
    std::array<std::unique_ptr<WorkPage>, WorkPageCount> WorkPages;
    std::unique_ptr<MonitorContainerWindow> DockedMotionStatusForm;

    // Language mirrors, KOR, ENG, JPN, CHN: always equal to the flags.
    std::array<int, 4> LanguageMirror{};
    int AxesPresentMirror = 0;
    int NodeSearchRunning = 0;
    int NodeSearchRequested = 0;
    int PreviousToolMark = 0;
    bool Created = false;  // FormCreate has run
    bool Shown = false;    // FormShow has run
    bool IniFileFound = false;

    // Controls the Parts name.
    QWidget* pnlTopC_TitleBarLeft;
    QWidget* pnlTopC_TitleBarCenter;
    QWidget* pnlTopC_TitleBarRight;
    QLabel* lblKrxTitle;
    SkinImage* imgSysBtn[3];
    QWidget* pnlTopC_MenuBar;
    SkinImage* imgMenu[6];
    QLabel* lblMenu[6];
    QWidget* pnlTopC_State;
    QWidget* pnlAxesLed;
    QWidget* pnlEmg;
    QWidget* pnlLeftC_ToolBarCenter;
    SkinImage* imgToolBar[PageSheetCount];    // 0 and 3..12
    QLabel* imgActive[PageSheetCount];        // 0 and 3..12
    QWidget* pnlMainContainer;
    QTabWidget* pgcMainContainer;
    QWidget* pnlMotStatus;
    QWidget* pnlChgPlatfBg;
    QWidget* pnlWorkBgBottom;
    // Bottom bar: the status strip's four axis numbers and motion states.
    QLabel* lblButtomAxisLable[4];
    QLabel* lblButtomAxis[4];
    QLabel* lblAppState;
    QLabel* lblCurrTime;
    QMenu* pmMain;
    QMenu* pmSettings;
    QMenu* pmOperations;
    QMenu* pmTools;
    QMenu* pmView;
    QMenu* pmHelp;
    QMenu* PopupClose;
    QAction* mnClosePage;
    QAction* mnCloseAllOtherPages;
    QTimer* tmrInit;
    QTimer* tmrCurrTime;
    QTimer* tmrAlarmReset;
    QTimer* tmrNodeIsActiveInfo;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void InitMainWindow();
    void buildWindow();
    void buildMenus();
    void buildActions();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, int tag,
                     const std::function<void()>& handler = {}, const char* shortcut = nullptr);
    QMenu* addSubMenu(QMenu* menu, const char* name, const QString& caption, int tag = 0);
    // The text of a prompt by the language mirrors, with a Chinese text of its own.
    QString LangText4(const char* kor, const char* eng, const char* jpn, const char* chn) const;
    // The notice of a krx.ini write that failed; the command goes on.
    void reportSettingWrite(bool written, const std::string& error);
    void checkItem(const char* name, const std::vector<const char*>& group);
    void setActiveIndex(int index);
    void setSheetVisible(int index, bool visible);
    // A tab's caption shown as written (an ampersand is no accelerator).
    void setTabCaption(int index, const QString& caption);
    void wireFiles();
    void bindStartPlatform();
    void applyStartLanguage();
    void readKeypadAndExpert();
    void freeForms();

    // Outputs set during the alarm-reset pulse, all released at its end.
    std::vector<int> alarmResetHeld_;
    // The radio items' checked Tags as the commands last set them: an
    // exclusive group checks a clicked item at once, before the question.
    int checkedMode_ = 0;
    int checkedLanguage_ = 1;
    void restoreRadioChecks();
    std::vector<SkinImage*> frameImages_;
    bool toolbarWithoutAxes(int tag) const;
    bool toolbarUnavailable(int tag) const;
    void drawToolbar(int tag, int state);
    void drawMenuLabel(int tag, int state);
    void drawSysButton(int tag, int state);
    bool changingPages_ = false;
    bool closing_ = false;
    WindowDrag drag_;
};

// The one main window, null before it is made and after it is freed.
extern TMainForm* MainForm;
