#pragma once
// The one skinned, modal message box of the program. Callers set the text and
// the button layout with SetMessage, then call ShowModal:
//   mode 0: OK alone (notices); the box closes with 2 whichever way it ends.
//   mode 1: OK and Cancel (questions): 6 for OK, 7 for Cancel, 2 when the
//           window is closed (Alt+F4).
// Enter and Escape do not answer it. Dragging the title strip moves it.
#include "WindowDrag.h"
#include <QDialog>
#include <QPoint>

class QLabel;
class QPushButton;
class QWidget;

class TfrmMsg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultOk = 6;
    static constexpr int kResultCancel = 7;
    static constexpr int kResultClosed = 2;

    explicit TfrmMsg(QWidget* parent = nullptr);

    // Plain text (no rich text), word-wrapped; a text longer than the
    // message area makes the box taller, up to the screen's height.
    void SetMessage(const QString& text, int mode);
    // Shows the box modally and returns 6, 7 or 2.
    int ShowModal();
    int Mode() const { return mode_; }
    // Shown, or closing: hidden already while its modal loop has not yet
    // returned. A prompt that falls due then must wait, since the box cannot
    // run a second modal loop inside the first.
    bool InUse() const;

    QWidget* pnlTitle;
    QLabel* Title_Logo;
    QLabel* Title_Bar;
    QLabel* Label1;
    QLabel* Layout_LeftBar;
    QLabel* Layout_RightBar;
    QLabel* Layout_BottomBar;
    QLabel* Image1;
    QLabel* lblMsg;
    QPushButton* btnOK;
    QPushButton* btnCancel;

public slots:
    void btnOKClick();
    void btnCancelClick();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void layoutFrame();
    int mode_ = 0;
    bool inModalLoop_ = false;
    WindowDrag drag_;
};

// The box every prompt uses: null until CreateMsgBox, and again after DeleteMsgBox.
extern TfrmMsg* MsgBox;
// Creates MsgBox when there is none; returns it.
TfrmMsg* CreateMsgBox();
void DeleteMsgBox();
