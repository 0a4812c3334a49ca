// The skinned main window: frame images from the layout picture, the
// three-state looks of the menu-bar labels, toolbar buttons and system
// buttons, and the toolbar's active marks.
#include "MainForm.h"

#include "ORBVIEW.h"

#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SkinImage.h"
#include "SkinResources.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

void TMainForm::FormPaint() {
    const QPixmap layout = LoadSkinPicture(QStringLiteral("BMP_MAIN_LAYOUT"));
    for (SkinImage* img : frameImages_) {
        // The piece under the image's control: its panel, or itself where it
        // lies directly on the window or is its panel's only picture.
        QWidget* control = img->parentWidget() == this ? img : img->parentWidget();
        const QPoint at = control == this ? img->pos() : control->mapTo(this, QPoint(0, 0));
        img->drawPiece(layout, at.x(), at.y());
    }
}

void TMainForm::paintEvent(QPaintEvent* e) {
    // The window's own face is the layout picture too: the title's centre
    // piece, centred on the window, leaves room between itself and the right
    // piece, and the title bar must show there as well.
    QPainter p(this);
    p.drawPixmap(e->rect(), LoadSkinPicture(QStringLiteral("BMP_MAIN_LAYOUT")), e->rect());
}

void TMainForm::drawMenuLabel(int tag, int state) {
    if (tag < 0 || tag > 5)
        return;
    const int face = tag == 1 || tag == 2 ? tag : 0;
    const QPixmap strip = LoadSkinPicture(QStringLiteral("BMP_MMENU_SIZE%1").arg(face));
    // Four states side by side; a face widened for its caption stretches its state.
    const int stateWidth = strip.width() / 4;
    SkinImage* img = imgMenu[tag];
    if (stateWidth <= 0 || img->width() == stateWidth) {
        img->drawState(strip, state);
        return;
    }
    img->drawWith([&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(img->rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        OBVDrawImageFromHBITMAP(&strip, &p, 0, 0, img->width(), img->height(), state * stateWidth, 0, 0, 0,
                                stateWidth, strip.height());
    });
}

void TMainForm::onMainMenuMouseHover(int tag) { drawMenuLabel(tag, 1); }
void TMainForm::onMainMenuMouseLeave(int tag) { drawMenuLabel(tag, 0); }
void TMainForm::onMainMenuMouseSelect(int tag) { drawMenuLabel(tag, 2); }
void TMainForm::onMainMenuMouseUp(int tag) { drawMenuLabel(tag, 0); }

bool TMainForm::toolbarWithoutAxes(int tag) const { return AxesPresentMirror == 0 && tag != 0; }

bool TMainForm::toolbarUnavailable(int tag) const {
    const int platform = DevicePlatform.load();
    if (!PlatformOffersPage(platform, tag))
        return true;
    return (tag == 8 || tag == 10) && (platform == PlatformRtex || platform == PlatformMechatrolink);
}

void TMainForm::drawToolbar(int tag, int state) {
    if (tag < 0 || tag >= PageSheetCount || !imgToolBar[tag])
        return;
    imgToolBar[tag]->drawState(LoadSkinPicture(QStringLiteral("BMP_MAIN_TB%1").arg(tag)), state);
}

void TMainForm::onToolBarMouseHover(int tag) {
    if (toolbarWithoutAxes(tag))
        return;
    drawToolbar(tag, toolbarUnavailable(tag) ? 2 : 1);
}

void TMainForm::onToolBarMouseLeave(int tag) {
    drawToolbar(tag, toolbarWithoutAxes(tag) || toolbarUnavailable(tag) ? 2 : 0);
}

void TMainForm::onToolBarMouseSelect(int tag) {
    if (tag < 0 || tag >= PageSheetCount || !imgActive[tag] || toolbarWithoutAxes(tag))
        return;
    if (imgActive[tag]->isVisible())
        return;  // its page is the active one
    for (int i = 3; i <= 12; ++i)
        if (imgActive[i]->isVisible())
            PreviousToolMark = i;
    for (int i : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        if (i != tag)
            imgActive[i]->hide();
    imgActive[tag]->show();
    OpenWorkPage(tag);  // btn_toolbtnClick
}

bool TMainForm::StayOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void TMainForm::drawSysButton(int tag, int state) {
    if (tag < 0 || tag > 2)
        return;
    imgSysBtn[tag]->drawState(LoadSkinPicture(QStringLiteral("BMP_SYS_BTN%1").arg(tag)), state);
}

void TMainForm::onSysBtnMouseHover(int tag) { drawSysButton(tag, 1); }
void TMainForm::onSysBtnMouseSelect(int tag) { drawSysButton(tag, 2); }
void TMainForm::onSysBtnMouseLeave(int tag) { drawSysButton(tag, tag == 2 && StayOnTop() ? 2 : 0); }

void TMainForm::onSysBtnClickEvent(int tag) {
    switch (tag) {
    case 0: close(); break;
    case 1: showMinimized(); break;
    case 2: {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, !StayOnTop());
        if (shown)
            show();  // a change of flags hides the window
        break;
    }
    default: break;
    }
}
