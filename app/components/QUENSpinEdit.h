#pragma once
// The decimal spin edit through which every page takes numbers. The value is
// the text itself: GetValue parses it, SetValue formats it with Precision
// decimals (C locale) and clamps it to MinValue..MaxValue (equal limits mean
// none). Children: an up/down pair, a drop button that opens a floating
// track bar, and a colour gauge under the text that can be dragged.
//
// While the field has the focus, reading the value leaves the text as the
// user typed it: a text on its way to a number ("", "-", ".", "-.") reads 0,
// one that can never become a number the minimum. A text that is no number
// is mended to what it reads when the field is left or its value set.
//
// Change events: OnChange follows every text change, typed or set by code,
// and SetValue raises it once more after its own change, so a changed value
// raises it twice; SetValue with the current value raises nothing; nothing is
// raised while the loading flag is set.
#include <QColor>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QSlider>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QToolButton;
class TQUENSpinEdit;

// The up/down pair: two arrow buttons stacked, repeating while held.
class TQUENUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TQUENUpDown(QWidget* parent);
    QToolButton* UpButton;
    QToolButton* DownButton;
signals:
    void clicked(bool up);

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// The pop-up's slider, telling where its thumb and channel lie.
class TQUENTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TQUENTrackBar(QWidget* parent);
    QRect ThumbRect() const;
    QRect ChannelRect() const;
};

// The floating track bar: a frameless, stay-on-top tool window that never
// takes the focus (so the held drop button keeps the pointer).
class TQUENTrackBar;
class TQUENPopupForm : public QWidget {
    Q_OBJECT
public:
    explicit TQUENPopupForm(TQUENSpinEdit* owner);
    TQUENTrackBar* TrackBar;
    static constexpr int kBorder = 4;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TQUENSpinEdit* owner_;
};

class TQUENSpinEdit : public QLineEdit {
    Q_OBJECT
public:
    // The colour strip under the text.
    class TAGauge : public QWidget {
    public:
        explicit TAGauge(TQUENSpinEdit* owner);

        // What a repaint draws on a w x h gauge, by the gauge's pixel maths.
        struct Picture {
            bool bar = false;
            int barLeft = 0, barRight = 0; // columns barLeft .. barRight-1
            bool mark = false;
            int markX = 0;
            int k = 0;
            QColor colour;
        };
        static Picture Compute(double lo, double hi, double value, double centre, int w, QColor begin, QColor end);
        // The value the pointer at gauge x sets, or none (hi - lo or the gauge width not positive).
        static std::optional<double> ValueAt(double lo, double hi, int x, int gaugeWidth, double snap);

        QColor GaugeBeginColor;
        QColor GaugeEndColor = QColor(255, 0, 0);
        double IncrementGauge = 0;
        double GaugeAroundCenter = 0;

    protected:
        void paintEvent(QPaintEvent* e) override;
        void mousePressEvent(QMouseEvent* e) override;
        void mouseMoveEvent(QMouseEvent* e) override;
        void mouseReleaseEvent(QMouseEvent* e) override;

    private:
        void setFromPointer(int x);
        TQUENSpinEdit* owner_;
        bool captured_ = false;
    };

    explicit TQUENSpinEdit(QWidget* parent = nullptr);
    ~TQUENSpinEdit() override;

    // Hooks of the pages. OnKeyPress may change the typed character or
    // discard it (set it to 0); OnMouseDown follows a mouse press (keypad).
    std::function<void(TQUENSpinEdit* sender)> OnChange;
    std::function<void(TQUENSpinEdit* sender, QChar& key)> OnKeyPress;
    std::function<void(TQUENSpinEdit* sender, int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
    std::function<void(TQUENSpinEdit* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)> OnMouseDown;

    double GetValue();
    void SetValue(double x);
    double CheckValue(double x) const;

    double MinValue() const { return minValue_; }
    double MaxValue() const { return maxValue_; }
    double Increment() const { return increment_; }
    int Precision() const { return precision_; }
    double GaugeMinValue() const { return gaugeMin_; }
    double GaugeMaxValue() const { return gaugeMax_; }
    int GaugeHeight() const { return gaugeHeight_; }
    bool TrackBarEnabled() const { return trackBarEnabled_; }
    Qt::Orientation TrackBarOrientation() const { return orientation_; }
    int TrackBarWidth() const { return trackBarWidth_; }
    bool EditorEnabled() const { return editorEnabled_; }
    bool AutoSelect() const { return autoSelect_; }
    bool Loading() const { return loading_; }

    void SetMaxValue(double v);
    void SetMinValue(double v);
    void SetGaugeMaxValue(double v);
    void SetGaugeMinValue(double v);
    void SetGaugeAroundCenter(double v);
    void SetIncrementGauge(double v);
    void SetIncrement(double v) { increment_ = v; }
    void SetPrecision(int p);
    void SetGaugeHeight(int h);
    void SetTrackBarEnabled(bool b);
    void SetTrackBarOrientation(Qt::Orientation o);
    void SetTrackBarWidth(int w);
    void SetGaugeBeginColor(const QColor& c);
    void SetGaugeEndColor(const QColor& c);
    void SetEditorEnabled(bool b);
    void SetAutoSelect(bool b) { autoSelect_ = b; }
    // Set while a form builds its controls: no OnChange then.
    void SetLoading(bool b) { loading_ = b; }

    double GetGaugeAroundCenter() const { return Gauge->GaugeAroundCenter; }
    double GetIncrementGauge() const { return Gauge->IncrementGauge; }
    QColor GetGaugeBeginColor() const { return Gauge->GaugeBeginColor; }
    QColor GetGaugeEndColor() const { return Gauge->GaugeEndColor; }

    // One step of the up/down pair (or the arrow keys).
    void UpDownClick(bool up);
    // The smallest height that shows the text and the gauge.
    int GetMinHeight() const;

    QWidget* ButtonPanel;
    TQUENUpDown* UpDown;
    QToolButton* DropButton;
    TAGauge* Gauge;
    TQUENPopupForm* Popup;
    int PopupThickness = 35;
    QPoint Press; // screen point of the last left press on DropButton

    // Track-bar value from a pointer, by the pop-up's channel (in screen
    // pixels along the bar): none when the channel length d is not positive.
    static std::optional<double> TrackValue(int c, int d, double minValue, double maxValue, double snap);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* e) override;

private:
    friend class TQUENPopupForm;
    void Change();
    void WMUpdateMe();
    void SelectAllIfAuto();
    void LayoutParts();
    void SetButtonHandle();
    void UpdateFormView();
    void OnFormShow();
    void SpeedButtonMouseDown(QMouseEvent* e);
    void SpeedButtonMouseMove(QMouseEvent* e);
    void SpeedButtonMouseUp(QMouseEvent* e);
    bool ClipboardEditAllowed() const;
    double PeekValue() const;
    double MendedValue();
public:
    // The edit's context menu, with cut and paste off unless the editor is enabled.
    QMenu* CreateContextMenu();
private:

    double minValue_ = 0, maxValue_ = 100, increment_ = 1;
    int precision_ = 2;
    double gaugeMin_ = 0, gaugeMax_ = 0;
    int gaugeHeight_ = 5;
    bool trackBarEnabled_ = true;
    Qt::Orientation orientation_ = Qt::Horizontal;
    int trackBarWidth_ = 150;
    bool editorEnabled_ = false;
    bool autoSelect_ = true;
    bool loading_ = false;
    bool dropHeld_ = false;
};
