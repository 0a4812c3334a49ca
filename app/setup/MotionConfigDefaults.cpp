/*
 * Makes every platform's default-config hook write motioncfg's default configuration for that
 * platform into the image it is given.
 */
#include "MotionConfigDefaults.h"

#include "MotionConfig.h"
#include "WorkPageRegistry.h"

void RegisterMotionConfigDefaults() {
    auto& hooks = PageRegistry().defaultConfig;
    for (int platform = 0; platform < static_cast<int>(hooks.size()); ++platform)
        hooks[static_cast<size_t>(platform)] = [platform](uint8_t* image, size_t size) {
            motioncfg::DefaultConfig(platform, ByteView(image, size));
        };
}
