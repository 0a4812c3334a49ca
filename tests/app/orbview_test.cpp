// The skin painter and the 3D scene of libORBVIEW.
#include "ORBVIEW.h"
#include "SceneModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <dlfcn.h>

#include <cmath>
#include <string>

namespace {

// W and H are the size of one frame. The strip from makeStrip holds three frames side by side, so
// a source x of k * W selects frame k.
constexpr int W = 10, H = 8;

// A distinct colour for every pixel of every frame, so an offset copy shows.
QRgb stripPixel(int x, int y) {
    // Red grows by 7 per column and green by 29 per row. Neither wraps for x below 30 or y below
    // 8. Blue adds 70 per frame (x / W): 40, 110 or 180. Every pixel of the strip therefore
    // differs, and a copy off by one column, row or frame fails the comparison.
    return qRgb((x * 7) % 256, (y * 29) % 256, 40 + (x / W) * 70);
}

QPixmap makeStrip() {
    // Format_RGB32 keeps every pixel opaque, so pixel() can be compared directly with qRgb values.
    QImage img(3 * W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < 3 * W; ++x)
            img.setPixel(x, y, stripPixel(x, y));
    return QPixmap::fromImage(img);
}

// The white fill marks untouched pixels. Tests expect qRgb(255, 255, 255) wherever nothing may be
// drawn.
QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Opens a painter on target for a single call. The destination is given as corners (l, t) and (r,
// b), where right and bottom are exclusive, as the corner test shows. The source origin is (sx,
// sy) and the source size is (sw, sh); -1 takes the destination's size. The painter ends when p
// leaves scope, so target is complete when draw returns.
int draw(QImage& target, const QPixmap* bitmap, int l, int t, int r, int b, int sx, int sy,
         int sw = -1, int sh = -1, int mode = 0) {
    QPainter p(&target);
    return OBVDrawImageFromHBITMAP(bitmap, &p, l, t, r, b, sx, sy, mode, 0, sw, sh);
}

TEST(OrbViewExports, EveryNameOfTheTableIsExported) {
    // AXIORA_OUT_DIR is a compile definition naming the build's output directory.
    const std::string path = std::string(AXIORA_OUT_DIR) + "/libORBVIEW.so";
    // RTLD_NOLOAD returns the library already mapped into this process without loading it again.
    // The fallback below loads it when it is not yet mapped.
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!lib)
        lib = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr) << dlerror();
// Expanded once per table entry; only the name is used. dlsym must find the symbol, and it must be
// the very function the test links against, not just some symbol of that name.
#define CHECK_EXPORT(ret, name, params)                                                  \
    EXPECT_EQ(dlsym(lib, #name), reinterpret_cast<void*>(&name)) << #name;
    ORBVIEW_EXPORT_TABLE(CHECK_EXPORT)
#undef CHECK_EXPORT
    // Nothing of the inside leaks out.
    EXPECT_EQ(dlsym(lib, "_ZN7orbview10SceneModel5resetEv"), nullptr);
    // Balances the reference count taken by dlopen.
    dlclose(lib);
}

TEST(OrbViewDraw, FrameTwoOfAStripIsCopiedUnscaled) {
    const QPixmap strip = makeStrip();
    // Drawing modes 0 and 2 must both produce an exact, unscaled copy.
    for (int mode : {0, 2}) {
        QImage out = blank(W, H);
        // Source x 2 * W selects frame 2. A -1 source size equals the destination size, so nothing
        // is scaled.
        EXPECT_EQ(draw(out, &strip, 0, 0, W, H, 2 * W, 0, -1, -1, mode), ORBVIEW_OK);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(out.pixel(x, y), stripPixel(2 * W + x, y))
                    << "mode " << mode << " at " << x << "," << y;
    }
}

TEST(OrbViewDraw, MinusOneTakesTheDestinationSizeAndLeavesTheRestAlone) {
    const QPixmap strip = makeStrip();
    QImage out = blank(40, 30);
    // Corners: a 6 x 5 destination at (20, 10), from (W + 1, 2) of the strip.
    EXPECT_EQ(draw(out, &strip, 20, 10, 26, 15, W + 1, 2), ORBVIEW_OK);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The 6 x 5 block from (20, 10) up to, but not including, (26, 15).
            const bool inside = x >= 20 && x < 26 && y >= 10 && y < 15;
            // For example, out(20, 10) must be stripPixel(11, 2), column 1 of frame 1. Every pixel
            // outside the block must still be white.
            const QRgb want = inside ? stripPixel(W + 1 + x - 20, 2 + y - 10) : qRgb(255, 255, 255);
            ASSERT_EQ(out.pixel(x, y), want) << x << "," << y;
        }
}

TEST(OrbViewDraw, AnotherSourceSizeIsScaledToTheDestination) {
    // Four 2 x 2 quadrants of red, green, blue and black. Scaled from 4 x 4 to 40 x 40, each
    // quadrant covers 20 x 20. The checks sample at quadrant centres, away from the boundaries at
    // 20.
    QImage quad(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            quad.setPixel(x, y, x < 2 ? (y < 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0))
                                      : (y < 2 ? qRgb(0, 0, 255) : qRgb(0, 0, 0)));
    const QPixmap pm = QPixmap::fromImage(quad);
    QImage out = blank(40, 40);
    EXPECT_EQ(draw(out, &pm, 0, 0, 40, 40, 0, 0, 4, 4), ORBVIEW_OK);
    EXPECT_EQ(out.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(out.pixel(10, 30), qRgb(0, 255, 0));
    EXPECT_EQ(out.pixel(30, 10), qRgb(0, 0, 255));
    EXPECT_EQ(out.pixel(30, 30), qRgb(0, 0, 0));
}

TEST(OrbViewDraw, SourceBeyondTheBitmapDrawsOnlyWhatExists) {
    const QPixmap strip = makeStrip();
    QImage out = blank(W, H);
    // The last frame's right half lies past the strip's end.
    EXPECT_EQ(draw(out, &strip, 0, 0, W, H, 3 * W - W / 2, 0), ORBVIEW_OK);
    EXPECT_EQ(out.pixel(0, 0), stripPixel(3 * W - W / 2, 0));
    EXPECT_EQ(out.pixel(W - 1, H - 1), qRgb(255, 255, 255));
}

// One row of the table below. The three flags choose which argument is broken, and result is the
// return code expected.
struct BadCall {
    const char* what;
    bool nullBitmap, nullPainter, inactivePainter;
    int l, t, r, b, sx, sy, sw, sh;
    int result;
};

TEST(OrbViewDraw, BadOrEmptyCallsChangeNothing) {
    const QPixmap strip = makeStrip();
    // In order, the rows cover: a zero-width destination (l == r); corners given right-to-left and
    // bottom-to-top; a source origin far past the 30 x 8 strip; a zero source width; and corners
    // whose width r - l does not fit in an int, with the source also outside. None may draw
    // anything.
    const BadCall cases[] = {
        {"null bitmap", true, false, false, 0, 0, W, H, 0, 0, -1, -1, ORBVIEW_BAD_ARGUMENT},
        {"null painter", false, true, false, 0, 0, W, H, 0, 0, -1, -1, ORBVIEW_BAD_ARGUMENT},
        {"inactive painter", false, false, true, 0, 0, W, H, 0, 0, -1, -1, ORBVIEW_BAD_ARGUMENT},
        {"empty destination", false, false, false, 5, 5, 5, 9, 0, 0, -1, -1, ORBVIEW_OK},
        {"inverted destination", false, false, false, 9, 9, 0, 0, 0, 0, -1, -1, ORBVIEW_OK},
        {"source outside", false, false, false, 0, 0, W, H, 500, 500, -1, -1, ORBVIEW_OK},
        {"zero source size", false, false, false, 0, 0, W, H, 0, 0, 0, 4, ORBVIEW_OK},
        {"extreme corners", false, false, false, INT32_MIN, 0, INT32_MAX, H, 1000, 0, -1, -1,
         ORBVIEW_OK},
    };
    // A null pixmap, distinct from a null pointer. It is checked after the table and must be
    // rejected as a bad argument.
    const QPixmap none;
    for (const auto& c : cases) {
        QImage out = blank(W, H);
        int result;
        // A default-constructed QPainter has no device, so it is inactive. The null-painter row
        // passes nullptr instead.
        if (c.nullPainter || c.inactivePainter) {
            QPainter idle;
            result = OBVDrawImageFromHBITMAP(&strip, c.nullPainter ? nullptr : &idle, c.l, c.t,
                                             c.r, c.b, c.sx, c.sy, 0, 0, c.sw, c.sh);
        } else {
            result = draw(out, c.nullBitmap ? nullptr : &strip, c.l, c.t, c.r, c.b, c.sx, c.sy,
                          c.sw, c.sh);
        }
        EXPECT_EQ(result, c.result) << c.what;
        // QImage equality compares the pixel data, so a single stray pixel fails the row.
        EXPECT_EQ(out, blank(W, H)) << c.what;
    }
    QImage out = blank(W, H);
    EXPECT_EQ(draw(out, &none, 0, 0, W, H, 0, 0), ORBVIEW_BAD_ARGUMENT);
}

class OrbViewScene : public ::testing::Test {
protected:
    // Exiting after every scene test returns the global scene state to its defaults; the scale
    // reading 1.0 afterwards shows this. Each test therefore starts from a fresh scene.
    void TearDown() override { QuenExitInstance(); }
};

TEST_F(OrbViewScene, EveryGetReturnsTheLastSet) {
    // Both 0 and ORBVIEW_MAX_AXIS are set and read back, so the upper bound is inclusive.
    for (int axis : {0, 1, 5, 63, 66, ORBVIEW_MAX_AXIS}) {
        SetAngle(axis, -60.5 + axis);
        SetTranslate(axis, -0.45 * axis);
        // Values differ per axis, so a getter that read another axis's slot would fail.
        SetAxisRange(axis, -100.0 - axis, 250.0 + axis);
    }
    for (int axis : {0, 1, 5, 63, 66, ORBVIEW_MAX_AXIS}) {
        EXPECT_DOUBLE_EQ(GetAngle(axis), -60.5 + axis);
        EXPECT_DOUBLE_EQ(GetTranslate(axis), -0.45 * axis);
        double mn = 0, mx = 0;
        GetAxisRange(axis, &mn, &mx);
        EXPECT_DOUBLE_EQ(mn, -100.0 - axis);
        EXPECT_DOUBLE_EQ(mx, 250.0 + axis);
    }
    SetScale(0.85);
    EXPECT_DOUBLE_EQ(GetScale(), 0.85);
    SetMaxElem(2000);
    EXPECT_EQ(GetMaxElem(), 2000);
    // A negative limit is stored as given. The model's handling of negative limits is tested in
    // OrbViewModel.
    SetMaxElem(-5);
    EXPECT_EQ(GetMaxElem(), -5);
    for (int on : {0, 1}) {
        SetEnableCubeDisp(on);
        EXPECT_EQ(GetEnableCubeDisp(), on);
    }
}

TEST_F(OrbViewScene, AxesOutsideTheTableAreIgnoredAndReadAsDefaults) {
    // Indices just outside both ends and at both int extremes. Setters must leave no trace, and
    // getters must return 0 or the default range of -20000 to 20000.
    for (int axis : {-1, ORBVIEW_MAX_AXIS + 1, INT32_MIN, INT32_MAX}) {
        SetAngle(axis, 33);
        SetTranslate(axis, 4);
        SetAxisRange(axis, 1, 2);
        EXPECT_EQ(GetAngle(axis), 0.0);
        EXPECT_EQ(GetTranslate(axis), 0.0);
        double mn = 0, mx = 0;
        GetAxisRange(axis, &mn, &mx);
        EXPECT_EQ(mn, -20000.0);
        EXPECT_EQ(mx, 20000.0);
        // Null output pointers are part of the exercised contract: the test passes only if this
        // call returns.
        GetAxisRange(axis, nullptr, nullptr);
    }
}

TEST_F(OrbViewScene, InitGlDrawsIntoTheWindowOffscreen) {
    // Without a window there is nothing to bind, and InitGL reports 0.
    EXPECT_EQ(InitGL(nullptr, nullptr, 100, 100), 0);

    QWidget panel;
    panel.resize(200, 160);
    // With a window, InitGL creates a child named OrbViewScene, sized to the given width and
    // height.
    EXPECT_NE(InitGL(&panel, nullptr, 200, 160), 0);
    auto* scene = panel.findChild<QWidget*>(QStringLiteral("OrbViewScene"));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->size(), QSize(200, 160));
    // A second show binds the same scene again.
    EXPECT_NE(InitGL(&panel, nullptr, 200, 160), 0);
    // Binding the same window twice leaves exactly one scene child.
    EXPECT_EQ(panel.findChildren<QWidget*>(QStringLiteral("OrbViewScene")).size(), 1);

    OnOpenGLResize(120, 90);
    EXPECT_EQ(scene->size(), QSize(120, 90));
    // Non-positive sizes are ignored, so the earlier 120 x 90 stays.
    OnOpenGLResize(0, -1);  // ignored
    EXPECT_EQ(scene->size(), QSize(120, 90));

    SetAxisName(0, 1, 2);
    SetMotionPathEnablePlot(1);
    // Ten points along a straight line. With path plotting on, they become the drawn path.
    for (int i = 0; i < 10; ++i)
        SetXYZValue(i * 1000.0, -i * 500.0, i * 10.0);
    Render(true, true);
    // grab() renders the widget into a pixmap even though panel is never shown, so the drawing is
    // checked offscreen.
    const QImage shot = scene->grab().toImage();
    // Counts the pixels that are not black; the background is black.
    int lit = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            lit += shot.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(lit, 50);  // cube, axes, path and help text drawn on black

    QuenExitInstance();
    // Exiting removes the scene child from the window and resets the scale to 1.0.
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("OrbViewScene")), nullptr);
    EXPECT_DOUBLE_EQ(GetScale(), 1.0);
}

TEST_F(OrbViewScene, AWindowFreedUnderTheSceneIsNoDanger) {
    {
        // panel is destroyed at the end of this block while the scene is still bound to it. The
        // calls after it must not touch the freed window, and the test passes only if they return.
        QWidget panel;
        EXPECT_NE(InitGL(&panel, nullptr, 50, 50), 0);
    }
    OnOpenGLResize(60, 60);
    Render(false, false);
    QWidget other;
    // A zero size still binds a new window.
    EXPECT_NE(InitGL(&other, nullptr, 0, 0), 0);
}

TEST(OrbViewModel, ThePathKeepsTheLastMaxElemPointsWhilePlotting) {
    orbview::SceneModel m;
    // While plotPath is 0, points only update current and are not added to the path.
    m.setPoint(1, 1, 1);
    EXPECT_TRUE(m.path().empty());  // not plotting
    m.plotPath = 1;
    m.setMaxElem(3);
    for (int i = 0; i < 5; ++i)
        m.setPoint(i, 0, 0);
    ASSERT_EQ(m.path().size(), 3u);
    EXPECT_EQ(m.path().front().x, 2);
    EXPECT_EQ(m.path().back().x, 4);
    // Lowering the limit trims the path at once to the newest points. A negative limit empties it.
    m.setMaxElem(1);
    ASSERT_EQ(m.path().size(), 1u);
    m.setMaxElem(-1);
    EXPECT_TRUE(m.path().empty());
    m.setMaxElem(10);
    m.setPoint(7, 8, 9);
    // clearPath empties the path but keeps current at the last point, (7, 8, 9).
    m.clearPath();
    EXPECT_TRUE(m.path().empty());
    EXPECT_EQ(m.current.z, 9);
}

} // namespace
