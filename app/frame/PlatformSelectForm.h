#pragma once
// The platform chooser (TPlatformSelectForm): a frameless, skinned window
// with one tile per platform. Picking a tile switches the program to that
// platform (PlatformSelect); BindPlatform binds a platform's library and
// InitPlatformAxes rebuilds what depends on its axes.
#include "WindowDrag.h"
#include <QPixmap>
#include <QWidget>

class QLabel;
class TMainForm;

// One 113 x 113 tile (or the close button): a strip of three frames drawn
// through the skin painter.
class ChooserImage : public QWidget {
public:
    ChooserImage(QWidget* parent, const char* name, int tag, QPixmap strip, QSize size);
    int tag() const { return tag_; }
    int frame() const { return frame_; }
    void setFrame(int frame);
    // Whether the image answers the mouse.
    std::function<bool()> live;
    std::function<void()> clicked;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    int tag_;
    int frame_ = 0;
    QPixmap strip_;
};

class TPlatformSelectForm : public QWidget {
public:
    explicit TPlatformSelectForm(QWidget* owner = nullptr);

    void ShowChooser();
    void PlatformSelect(int tile);
    void BindPlatform();
    void InitPlatformAxes();

    int CloseIsCancel = 1;
    int ChosenPlatform = -1;
    int PlatformReady = 0;

    QWidget* pnlPlatfSelWndCaption;
    QWidget* pnlPlatfSelWndBody;
    QLabel* imgPlatfSelWndCaption;
    QLabel* imgPlatfSelWndBody;
    ChooserImage* imgSysBtn0;
    ChooserImage* imgPlatfDev[5];

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormPaint();
    void nodeTableFromSdk();
    void reinitPages(bool withAxes);
    WindowDrag drag_;
};

// SdkKind of a DevicePlatform: PCI 1, NWIO 0, RTEX 2, MECHATROLINK-III 3.
int SdkKindOf(int platform);

// The base page's node-flag reset after a bind: lets the status poller go on
// once the platform has axes.
void ResetNodeFlags();
