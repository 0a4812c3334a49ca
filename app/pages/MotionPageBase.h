#pragma once
// What every motion page shares: a fixed-geometry form on the platform base
// page, its skinned image buttons, the move-mode menu, the lock a running
// move puts on the page and on the axes it moves, the repeat worker, the
// owner-drawn settings tabs, the key filter and keypad hook of the spin
// edits, prompts and captions by language.
#include "GuiWaits.h"
#include "PlatformBaseForm.h"
#include "RepeatWorker.h"
#include "ShownTabs.h"
#include "WorkPage.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QScrollBar;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class TQUENSpinEdit;

// An image control showing one frame of a horizontal strip. While disabled,
// by a call on it or on a parent, it shows its picture greyed as the style
// greys any disabled picture; the picture the handlers painted shows again
// once it is enabled. A left button let go while the press's handler held
// a prompt up (the prompt takes that release) counts as the image's
// button-up, right after the press's handler.
class PageImage : public QWidget {
public:
    PageImage(QWidget* parent, const char* name, int tag, QPixmap strip, QSize size);
    int Tag;
    int Frame = 0;
    QPixmap Strip;
    QPixmap Canvas;
    void PaintFrame(int frame);
    // A 1-pixel outline through (1,1), (W-2,1), (W-2,H-2), (1,H-2).
    void DrawOutline(QRgb colour);
    std::function<void()> OnHover, OnLeave, OnDown, OnUp, OnClick;
    std::function<void(int frame)> OnFrame;  // after each frame painted

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool pressed_ = false;
};

// Settings tabs drawn as the pages draw them: the active tab on its picture,
// the others flat, captions centred. Each tab is as wide as its caption; when
// the captions of a language do not fit the page's width side by side, their
// font steps down (not below 10 pixels) rather than the row scrolling.
class PageTabBar : public ShownTabBar {
public:
    explicit PageTabBar(QWidget* parent);
    QPixmap ActivePicture;
    bool TopLineOnly = false;  // pages whose tab frame shows only its top line
    static constexpr int CaptionPadding = 5;  // each side of a caption
    static constexpr int SmallestCaption = 10;  // pixels

protected:
    void paintEvent(QPaintEvent*) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void tabLayoutChange() override;
    void showEvent(QShowEvent*) override;
    bool event(QEvent* e) override;

private:
    friend class PageTabWidget;
    void fitCaptions();
    int captionsWidth(const QFont& font) const;
    bool fitting_ = false;
    int userInput_ = 0;  // depth of the user's clicks, keys and wheel turns being handled
};

// A settings page control with those tabs. OnChange runs when the user
// changes the tab (a left click, the arrow keys, Ctrl+Tab, the wheel over
// the tabs), once per change; a tab the program selects, hides or shows
// runs nothing, as a right click does not.
class PageTabWidget : public ShownTabWidget {
public:
    explicit PageTabWidget(QWidget* parent);
    PageTabBar* Bar;
    std::function<void(int index)> OnChange;

protected:
    bool event(QEvent* e) override;

private:
    bool changing_ = false;
};

class TMotionPageBase : public TPlatformBaseForm, public WorkPage {
    Q_OBJECT
public:
    static constexpr QRgb HoverOutline = 0xFF898989;  // COLORREF 9013641
    static constexpr QRgb InactiveTab = 0xFFEBEBEB;   // 15461355
    static constexpr QRgb ActiveTab = 0xFFF7F7FC;     // 16578551

    TMotionPageBase(int pageIndex, QWidget* owner);
    ~TMotionPageBase() override;

    // WorkPage.
    QWidget* widget() override { return this; }
    int pageIndex() const override { return pageIndex_; }
    StopKind frameStopKind() const override { return StopKind::Emergency; }
    void Stop(StopKind kind) override;
    // Ends a running repeat without a device call and returns once the
    // worker waits for a run again.
    void WaitUntilIdle() override;
    void OnClose() override;

    // The page's own operations.
    virtual void StartMove(int moveIndex) = 0;
    virtual void StopMove(int stopKind) = 0;
    virtual void FormClose() = 0;
    // Runs each time the page is shown (not when the window is restored).
    virtual void FormShow() {}

    // Page state of the pattern.
    int ParamMode = 2;   // 2 individual settings, 3 common settings
    int ButtonMode = 0;  // 0 jog button, 1 default button
    std::atomic<int> ControlsEnabled{1};
    int AxesShiftDirection = 0;
    QString MoveModeInfoText;
    RepeatWorker Worker;

    // Skinned buttons.
    PageImage* imgMoveBtn[2] = {};
    PageImage* imgStopBtn[2] = {};
    PageImage* imgMoveModeSelect = nullptr;
    void BuildMoveButtons(QWidget* parent, int count, QPoint move0, QPoint move1, QPoint stop0, QPoint stop1);
    void RepaintMoveButtons();

    // The move-mode menu; withParamMode false leaves only the button modes.
    QMenu* pmMoveMode = nullptr;
    QAction* smnParamMode0 = nullptr;
    QAction* smnParamMode1 = nullptr;
    QAction* smnBtnMode0 = nullptr;
    QAction* smnBtnMode1 = nullptr;
    void BuildMoveModeMenu(QWidget* parent, QPoint at, bool withParamMode);
    void OnMoveModeSetClick(QAction* item);
    // Stores a mode the menu set (which: 0 button mode, 1 parameter mode).
    virtual void StoreMoveMode(int which, int value) { (void)which, (void)value; }
    virtual void MoveModeChanged() {}
    QString BuildMoveModeText(bool commonSettingsCapital) const;

    // A move start the library refused (its result not 0). A refusal is
    // never shown as a running move: the repeat ends at once and the page
    // stops and unlocks (its StopMove, decelerating, for any axis of the run
    // that did start). Nothing is shown: a page that shows results does so
    // as for any pass. From the repeat worker this is handed to the GUI
    // thread.
    struct Refusal {
        int result = 0;
        explicit operator bool() const { return result != 0; }
    };
    void MoveRefused(Refusal refusal, bool onWorker);

    // The lock a default-button move puts on the page: AxisInUse and the
    // move flags of the moved axes (on NWIO the rows of their nodes).
    void SetMoveLock(bool locked, const std::vector<int>& axes);
    virtual void EnableSettingControls(bool enable) { (void)enable; }

    // The operation scroll bar at the right edge: shown only while the page
    // is 608 pixels high or less; its position changes nothing.
    QScrollBar* OpScrollBar = nullptr;
    void BuildOpScrollBar(const char* name);
    void FormResize();

    // The axes sub-title bar's arrows scroll a long selected-axes label.
    QTimer* tmrAxesShift = nullptr;
    QLabel* AxesShiftLabel = nullptr;
    void BuildAxesShift(QWidget* parent, QLabel* shifted, QPoint left, QPoint right);
    void ChkAxesListShiftMouseDown(int tag);
    void ChkAxesListShiftMouseUp();
    void tmrAxesShiftTimer();

    // Open and save dialogs of the pages (list and point files): the hook
    // when a test set one, else the system's dialog; "" when cancelled.
    using FileDialogFn = std::function<QString(QWidget* owner, const QString& caption, const QString& folder,
                                               const QString& filter, bool save)>;
    static FileDialogFn& FileDialog();
    QString AskFileName(const QString& caption, const QString& folder, const QString& filter, bool save);

    // The page title of the Chinese caption file (its key in section MainForm).
    static QString ChineseTitle(const char* key);

    // Texts.
    static QString Lang(const char* kor, const char* eng, const char* jpn);
    static QString LangOf(int languageCode, const char* kor, const char* eng, const char* jpn);
    // LangOf bound to one language code, as a language switch uses it.
    struct LangPicker {
        int languageCode;
        QString operator()(const char* kor, const char* eng, const char* jpn) const {
            return LangOf(languageCode, kor, eng, jpn);
        }
    };
    static LangPicker LangIn(int languageCode) { return {languageCode}; }
    // The speed-mode items ("0: Constant", "1: Trapezoidal", "2: S-Curve").
    static QStringList SpeedModeItems(int languageCode);
    // The prompt through the message box: OK only.
    static void ShowNotice(const QString& text);
    // Items of a combo replaced, its index kept and no handler run.
    static void RefillCombo(QComboBox* combo, const QStringList& items);

    // Spin edits: the key filter and the keypad hook.
    static void cesedtChkKeyValue(TQUENSpinEdit* sender, QChar& key);
    void WireSpinEdit(TQUENSpinEdit* edit);

    // The add/remove-axis button at `at`: its picture with the caption
    // (UTF-8) over it, its frames telling whether the current axis is
    // selected; a hover outlines it while `outlined` says so (always when
    // empty).
    void BuildAxisSelectButton(PageImage*& image, QLabel*& caption, QPoint at, const char* text,
                               std::function<bool()> selected, std::function<bool()> outlined,
                               std::function<void()> click);

    // The GUI wait a move run on the GUI thread holds (none on the worker):
    // a stop asked for inside it stops the page's move.
    std::optional<GuiWaitScope> GuiMoveWait(bool onWorker);

    // The 10 ms timer a default-button run that the device carries on with
    // polls its end by.
    QTimer* BuildMoveDoneTimer(std::function<void()> check);

    // The settings tab control at r (its active tab on the tab picture) with
    // its sheets, each named and captioned (UTF-8).
    struct SettingsSheet {
        QWidget** sheet;
        const char* name;
        const char* caption;
    };
    PageTabWidget* BuildSettingsTabs(const char* name, QRect r, bool topLineOnly,
                                     std::initializer_list<SettingsSheet> sheets);

    // Painting.
    QPixmap WorkBackground;
    static QPixmap LoadStrip(const char* name);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

    int pageIndex_;
    bool closed_ = false;
};

// Makes a page as the main window does: constructed, then its FormCreate.
template <class Page>
std::unique_ptr<WorkPage> MakeWorkPage(QWidget* owner) {
    auto page = std::make_unique<Page>(owner);
    page->FormCreate();
    return page;
}

// Which row of the move flags an axis marks on the bound platform: the axis,
// or on NWIO its node id; -1 when it has none.
int MoveFlagRowOf(int axis);
