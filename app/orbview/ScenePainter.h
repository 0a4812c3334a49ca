#pragma once
// Draws the scene with a QPainter: an orthographic projection of the unit
// cube, the three shown axes, the recorded path and the current point. Both
// view widgets (OpenGL and plain) paint through it.
#include <QPointF>
#include <QSize>

class QPainter;

namespace orbview {

class SceneModel;
struct Point3;

// Screen position of a point given in the motion axes' units.
QPointF projectPoint(const SceneModel& model, const Point3& p, QSize size);
void paintScene(QPainter& painter, const SceneModel& model, QSize size);

} // namespace orbview
