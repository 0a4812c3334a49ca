#pragma once
// The 64-axis selector the pages embed (TAxesSelForm): one image button per
// axis of the bound platform, showing whether the axis is selected, whether
// it is the page's current axis and whether it is ready, with a hint naming
// its motion state, alarm or error code. Two masks of two words each (axes
// 0..31 in Lo, 32..63 in Hi) hold the selected axes and the current axis.
// GUI thread only; the run check reads the poller's snapshot without a lock.
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <cstdint>

class QScrollBar;
class QTimer;
class TAxesSelForm;

// The picture of one axis button: a 78 x 33 canvas the selector paints
// frames and the hover outline into.
class AxisButtonImage : public QWidget {
public:
    AxisButtonImage(QWidget* parent, int tag);
    int Tag;
    QPixmap Canvas;
    int Frame = -1;       // the frame last painted, -1 before any
    int FramePaints = 0;  // how many frames were painted since creation
    bool Outlined = false;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The transparent label over a button; it takes the mouse for both. The
// hint text and whether it shows are kept apart: the tool tip carries the
// text only while ShowHint is on.
class AxisButtonLabel : public QLabel {
public:
    AxisButtonLabel(QWidget* parent, TAxesSelForm* owner, int tag);
    int Tag;
    QString Hint;
    bool ShowHint = false;
    void SetHint(const QString& text);
    void SetShowHint(bool on);
    bool MouseUpWired = true;

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void applyTip();
    TAxesSelForm* owner_;
    bool pressed_ = false;
};

class TAxesSelForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxButtons = 64;
    static constexpr int ButtonWidth = 78;
    static constexpr int ButtonHeight = 33;
    static constexpr int ColumnPitch = 82;
    static constexpr int RowPitch = 35;
    // Outline of a hovered button: COLORREF 5483007.
    static constexpr QRgb HoverColour = 0xFFFFA953;

    enum Mode : int { ModeMulti = 0, ModeSingle = 1, ModeToggle = 2 };

    explicit TAxesSelForm(QWidget* owner = nullptr);
    ~TAxesSelForm() override;

    // Builds count buttons (at most 64) for the mode and starts the run check.
    void CreateAxisButtons(int count, int mode);

    int GetSelectedCount();
    // The selected axes in ascending order from list[0]; list must hold
    // GetSelectedCount() entries. Returns list.
    int* GetSelectedAxes(int* list);
    int* CopySelectedAxes(int* list);
    int GetCurrentCount();
    int* GetCurrentAxes(int* list);

    void SetAxisSelected(int axis, int on);
    void SelectAllAxes();
    void DeselectAllAxes();
    void ClearSelection(int count);

    void SetCurrentAxis(int axis, int pageIndex);
    void SelectSingleAxis(int axis);
    void NotifyCurrentAxisChanged(int axis);

    // Handlers.
    void FormDestroy();
    void FormResize();
    void sbAxesScrollChange();
    void tmrSelAxesRunChkTimer();
    void onAxisBtnMouseHover(int tag);
    void onAxisBtnMouseLeave(int tag);
    void onAxisBtnMouseDown(int tag);
    void onAxisBtnMouseUp(int tag);
    void onAxisBtnClickEvent(int tag);
    void onSinglebtnClickEvent(int tag);
    void onDebugBtnClickEvent(int tag);
    // The handler of the mode the buttons were built with.
    void ClickButton(int tag);

    QPixmap ButtonStrip;
    QRect ButtonRect;
    int ButtonCount = 0;
    int SelectedCount = 0;
    int CurrentCount = 0;
    int Rows = 0;
    // The rows the buttons take in their columns, and the whole rows the
    // selector's height shows.
    int GridRows = 0;
    int ShownRows() const;
    uint32_t SelectedLo = 0, SelectedHi = 0;
    uint32_t CurrentLo = 0, CurrentHi = 0;
    int CurrentAxis = -1;
    uint8_t ReadyPainted[MaxButtons] = {};
    int ButtonMode = ModeMulti;

    QLabel* pnlSelAxesList;
    QScrollBar* sbAxesScroll;
    QTimer* tmrSelAxesRunChk;
    AxisButtonImage* btnAxis[MaxButtons] = {};
    AxisButtonLabel* lblAxis[MaxButtons] = {};

    // Mask helpers; an axis outside 0..63 reads false and changes nothing.
    bool IsSelected(int axis) const;
    bool IsCurrent(int axis) const;
    void SetSelectedBit(int axis, bool on);
    void SetCurrentMask(int axis);

    // Paints a button in a frame (0..5) of the strip.
    void PaintButton(int axis, int frame);
    // The frame of the look rule for an axis.
    int LookFrame(int axis) const;
    // The hint of a hovered button: its outline.
    void DrawHoverOutline(int axis);

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void repaintFirstCurrentAsOther();
    void afterSingleSelect(int axis);
    bool isReady(int axis) const;
    void clearButtons();
    // The scroll range for the rows, and the mask that shows whole rows only.
    void setUpScroll();
    void maskShownRows();
    bool destroyed_ = false;
};

// The no-axis texts of the panel caption.
QString NoAxisLoadedText();    // after CreateAxisButtons with no axis
QString NoLoadedAxisText();    // set first by SetAxisSelected
// The hint of an Alarm value (2..14 even); empty for any other value.
QString AlarmHintText(int alarm, bool networked);
