#pragma once
// Pictures of the platform chooser: the skin's when it has them, else drawn
// here in the same layout (strips of three frames: normal, pressed, lit).
#include <QPixmap>

QPixmap PlatformChooserPicture();           // "BMP_SEL_PLATF", 550 x 425
QPixmap PlatformTileStrip(int tag);         // "BMP_PLATF_DEV<tag>", 339 x 113
QPixmap ChooserCloseButtonStrip();          // "BMP_SYS_BTN0", 48 x 16
