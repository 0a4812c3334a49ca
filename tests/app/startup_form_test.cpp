/*
 * Checks that the startup form holds its background picture from construction until it is closed,
 * and that the skin pictures load by name at fixed sizes.
 */
#include "StartupForm.h"

#include "SkinResources.h"

#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Closing frees the picture and sets it to null. A second show and close, with nothing left to
// free, must leave it null and not fail.
TEST(StartupForm, HoldsThePictureUntilClosed) {
    TStartupForm form;
    EXPECT_EQ(form.windowTitle(), "StartupForm");
    EXPECT_EQ(form.size(), QSize(964, 602));
    ASSERT_NE(form.Picture(), nullptr);
    EXPECT_EQ(form.Picture()->size(), QSize(940, 611));
    form.show();
    form.close();
    EXPECT_EQ(form.Picture(), nullptr);
    form.show();
    form.close(); // a second close finds nothing to free
    EXPECT_EQ(form.Picture(), nullptr);
}

TEST(SkinPictures, EveryNamedPictureHasItsSize) {
    const struct {
        const char* name;
        int w, h;
    } cases[] = {
        {"BMP_START_BG", 940, 611}, {"MSG_TITLE_LOGO", 80, 20}, {"MSG_TITLE_BAR", 246, 20}, {"MSG_BG", 321, 109},
        {"DropDown", 9, 6},         {"DropLeft", 6, 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadSkinPicture(c.name).size(), QSize(c.w, c.h)) << c.name;
    // An unknown picture name gives a null picture rather than an error.
    EXPECT_TRUE(LoadSkinPicture("NO_SUCH_PICTURE").isNull());
}

} // namespace
