/*
 * Maps scene points through a fixed pipeline and paints them. Each motion value is first
 * normalised to 0..1 by the range of the motion axis shown on that scene axis. transform then
 * rotates, scales and shifts it, and toScreen places it on the widget. paintScene draws the black
 * background, the optional cube, the three axis arrows, the path, the current point and the help
 * text, in that order. All of it runs inside a save/restore pair, so the caller's painter state is
 * left as it was.
 */
#include "ScenePainter.h"

#include "SceneModel.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace orbview {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double v[3];
};

const AxisView& viewOf(const SceneModel& m, int sceneAxis) {
    // shownAxes picks which of the 256 axis slots appears on scene axis 0, 1 or 2. A slot number
    // outside them falls back to the shared default view, so drawing never dereferences null.
    const AxisView* a = m.axis(m.shownAxes[static_cast<std::size_t>(sceneAxis)]);
    return a ? *a : SceneModel::defaults();
}

// Motion units to the unit cube (0..1 across the axis's range).
double normalise(double value, const AxisView& a) {
    const double range = a.max - a.min;
    // A non-finite value, or a range that is zero, NaN or infinite, puts the coordinate at 0
    // instead of dividing by it. With the default -20000..20000, a value of 0 gives 0.5.
    if (!std::isfinite(value) || !std::isfinite(range) || std::fabs(range) < 1e-12)
        return 0.0;
    return (value - a.min) / range;
}

// Rotates about X, then Y, then Z by the angles of the shown axes, scales,
// then shifts by their translations.
Vec transform(const SceneModel& m, Vec p) {
    for (int axis = 0; axis < 3; ++axis) {
        const double r = viewOf(m, axis).angle * kPi / 180.0;
        const double c = std::cos(r), s = std::sin(r);
        // Scene axis 0 (X) rotates the Y-Z plane (i=1, j=2), Y rotates Z-X and Z rotates X-Y. Each
        // is a right-handed rotation by that axis's angle, applied in the order X, Y, Z.
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        const double a = p.v[i], b = p.v[j];
        p.v[i] = a * c - b * s;
        p.v[j] = a * s + b * c;
    }
    const double scale = std::isfinite(m.scale) ? m.scale : 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double t = viewOf(m, axis).translate;
        p.v[axis] = p.v[axis] * scale + (std::isfinite(t) ? t : 0.0);
    }
    return p;
}

QPointF toScreen(const Vec& p, QSize size) {
    // The shorter side sets the unit length to half of it, and screen y is flipped so scene +Y
    // points up. For 800x600, half is 300 and the centre is (400, 300), so scene (1, 1) lands at
    // (700, 0).
    const double half = std::min(size.width(), size.height()) / 2.0;
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // Clamping to ±1e6 keeps huge scales or translations from handing QPainter coordinates it
    // cannot draw.
    auto clampCoord = [](double c) { return std::clamp(c, -1e6, 1e6); };
    return {clampCoord(centre.x() + p.v[0] * half), clampCoord(centre.y() - p.v[1] * half)};
}

QPointF project(const SceneModel& m, Vec unit, QSize size) {
    return toScreen(transform(m, unit), size);
}

} // namespace

QPointF projectPoint(const SceneModel& model, const Point3& p, QSize size) {
    const Vec unit{{normalise(p.x, viewOf(model, 0)), normalise(p.y, viewOf(model, 1)),
                    normalise(p.z, viewOf(model, 2))}};
    return project(model, unit, size);
}

void paintScene(QPainter& painter, const SceneModel& model, QSize size) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);

    if (model.cube != 0) {
        painter.setPen(QPen(QColor(90, 90, 90), 1));
        for (int edge = 0; edge < 12; ++edge) {
            // Each edge runs along one axis with the other two at 0 or 1.
            const int along = edge / 4, o1 = (along + 1) % 3, o2 = (along + 2) % 3;
            Vec a{{0, 0, 0}};
            // Bits 0 and 1 of the edge number set the other two coordinates. Edge 5 runs along Y
            // (5/4 = 1) with Z (o1 = 2) at 1 and X (o2 = 0) at 0.
            a.v[o1] = edge & 1;
            a.v[o2] = (edge >> 1) & 1;
            Vec b = a;
            b.v[along] = 1;
            painter.drawLine(project(model, a, size), project(model, b, size));
        }
    }

    static const std::array<QColor, 3> colours{QColor(230, 60, 60), QColor(60, 200, 60),
                                               QColor(80, 120, 255)};
    static const char* const names[3] = {"X", "Y", "Z"};
    const QPointF origin = project(model, Vec{{0, 0, 0}}, size);
    for (int axis = 0; axis < 3; ++axis) {
        Vec tip{{0, 0, 0}};
        tip.v[axis] = 1;
        const QPointF end = project(model, tip, size);
        painter.setPen(QPen(colours[static_cast<std::size_t>(axis)], 2));
        painter.drawLine(origin, end);
        painter.drawText(end + QPointF(4, -4),
                         QStringLiteral("%1 (%2)").arg(QLatin1String(names[axis]))
                             .arg(model.shownAxes[static_cast<std::size_t>(axis)]));
    }

    const auto& path = model.path();
    // A path of one point draws no line; the current point is drawn below in either case.
    if (model.plotPath != 0 && path.size() > 1) {
        QPainterPath line;
        line.moveTo(projectPoint(model, path.front(), size));
        for (std::size_t i = 1; i < path.size(); ++i)
            line.lineTo(projectPoint(model, path[i], size));
        painter.setPen(QPen(QColor(255, 210, 0), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(projectPoint(model, model.current, size), 3.0, 3.0);

    if (model.help) {
        painter.setPen(Qt::white);
        painter.drawText(QRect(8, 8, size.width() - 16, 60), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Left drag: rotate\nCtrl + left drag: zoom\n"
                                        "Right drag: shift"));
    }
    painter.restore();
}

} // namespace orbview
