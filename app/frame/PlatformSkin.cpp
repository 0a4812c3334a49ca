/*
 * Loads the platform chooser's pictures from the skin by resource name.
 */
#include "PlatformSkin.h"

#include "SkinResources.h"

QPixmap PlatformChooserPicture() { return LoadSkinPicture(QStringLiteral("BMP_SEL_PLATF")); }

QPixmap PlatformTileStrip(int tag) {
    // A tag outside 0..4 gets the strip of tile 4, so every tile has a picture.
    if (tag < 0 || tag > 4)
        tag = 4;
    return LoadSkinPicture(QStringLiteral("BMP_PLATF_DEV%1").arg(tag));
}

QPixmap ChooserCloseButtonStrip() { return LoadSkinPicture(QStringLiteral("BMP_SYS_BTN0")); }
