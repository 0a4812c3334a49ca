/*
 * Builds a white 964×602 top-level window in 11-pixel Tahoma that owns a pixmap loaded from
 * BMP_START_BG. Closing the window frees the pixmap and sets it to null, so Picture() returns null
 * afterwards and the destructor's delete acts on null.
 */
#include "StartupForm.h"

#include "SkinResources.h"

#include <QCloseEvent>
#include <QPixmap>

TStartupForm::TStartupForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName("StartupForm");
    setWindowTitle("StartupForm");
    resize(964, 602);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    QFont tahoma("Tahoma");
    tahoma.setPixelSize(11);
    setFont(tahoma);
    picture_ = new QPixmap(LoadSkinPicture("BMP_START_BG"));
}

TStartupForm::~TStartupForm() { delete picture_; }

// The form keeps the picture but draws nothing of its own.
void TStartupForm::paintEvent(QPaintEvent*) {}

void TStartupForm::closeEvent(QCloseEvent* e) {
    delete picture_;
    picture_ = nullptr;
    QWidget::closeEvent(e);
}
