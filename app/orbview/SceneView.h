#pragma once
// The widget the scene is drawn into, a child of the host's panel: an
// OpenGL widget when this display can make a GL context, else a plain
// widget painted by the same projection.
#include <QWidget>

namespace orbview {

class SceneModel;

// Whether an OpenGL context can be made here (tested once per process).
bool openGlAvailable();

// A new view of the model, filling `parent`. Sets `usesGl` to what it chose.
QWidget* createSceneView(QWidget* parent, const SceneModel& model, bool& usesGl);

} // namespace orbview
