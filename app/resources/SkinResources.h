#pragma once
// The program's skin pictures live in a Qt resource under ":/skin/<name>",
// named as the program's resources ("BMP_START_BG", "DropDown", ...); the
// built-in caption files of the languages under ":/lang/<file name>".
#include <QPixmap>
#include <QString>

// Registers the pictures; cheap to call again.
void InitSkinResources();

// The picture of that resource name (registering the pictures first), or a
// null pixmap when there is none.
QPixmap LoadSkinPicture(const QString& name);
