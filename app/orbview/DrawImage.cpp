// The skin painter: copies a rectangle of a bitmap into a rectangle of the
// target, scaling when the two sizes differ.
#include "ORBVIEW.h"

#include <QPainter>
#include <QPixmap>

#include <cstdint>

extern "C" int OBVDrawImageFromHBITMAP(const QPixmap* bitmap, QPainter* dc, int dstLeft,
                                       int dstTop, int dstRight, int dstBottom, int srcLeft,
                                       int srcTop, int /*mode*/, int /*reserved*/, int srcWidth,
                                       int srcHeight) noexcept {
    try {
        if (!bitmap || !dc || bitmap->isNull() || !dc->isActive())
            return ORBVIEW_BAD_ARGUMENT;
        // 64-bit differences: corners far apart must not overflow.
        const std::int64_t dw = std::int64_t(dstRight) - dstLeft;
        const std::int64_t dh = std::int64_t(dstBottom) - dstTop;
        if (dw <= 0 || dh <= 0)
            return ORBVIEW_OK;  // an empty destination shows nothing
        const double sw = srcWidth < 0 ? double(dw) : double(srcWidth);
        const double sh = srcHeight < 0 ? double(dh) : double(srcHeight);
        if (sw <= 0 || sh <= 0)
            return ORBVIEW_OK;

        // Only the part of the source inside the bitmap is drawn, to the part
        // of the destination it maps to.
        const QRectF src(srcLeft, srcTop, sw, sh);
        const QRectF inside = src & QRectF(0, 0, bitmap->width(), bitmap->height());
        if (inside.isEmpty())
            return ORBVIEW_OK;
        const double fx = double(dw) / sw, fy = double(dh) / sh;
        const QRectF target(dstLeft + (inside.left() - src.left()) * fx,
                            dstTop + (inside.top() - src.top()) * fy, inside.width() * fx,
                            inside.height() * fy);

        dc->save();
        dc->setRenderHint(QPainter::SmoothPixmapTransform, fx != 1.0 || fy != 1.0);
        dc->drawPixmap(target, *bitmap, inside);
        dc->restore();
        return ORBVIEW_OK;
    } catch (...) {
        return ORBVIEW_BAD_ARGUMENT;
    }
}
