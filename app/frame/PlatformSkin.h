#pragma once
// Pictures of the platform chooser, from the skin (strips of frames as wide
// as their control: normal, pressed, lit).
#include <QPixmap>

QPixmap PlatformChooserPicture();           // "BMP_SEL_PLATF", 550 x 425
QPixmap PlatformTileStrip(int tag);         // "BMP_PLATF_DEV<tag>", 339 x 113
QPixmap ChooserCloseButtonStrip();          // "BMP_SYS_BTN0", 64 x 16
