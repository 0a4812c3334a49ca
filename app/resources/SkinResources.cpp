/*
 * Registers the skin and language resources once per process through std::call_once, then loads
 * skin pictures by name under ":/skin/".
 */
#include "SkinResources.h"

#include <mutex>

// Q_INIT_RESOURCE must stand outside any namespace.
static void registerSkin() {
    Q_INIT_RESOURCE(skin);
    Q_INIT_RESOURCE(lang);
}

void InitSkinResources() {
    static std::once_flag once;
    std::call_once(once, registerSkin);
}

QPixmap LoadSkinPicture(const QString& name) {
    InitSkinResources();
    return QPixmap(QStringLiteral(":/skin/") + name);
}
