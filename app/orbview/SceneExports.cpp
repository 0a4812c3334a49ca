// The scene's exports: one scene per process, as the 3D view is one window.
#include "ORBVIEW.h"

#include "SceneModel.h"
#include "SceneView.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

orbview::SceneModel& model() {
    static orbview::SceneModel m;
    return m;
}

// A QPointer, so if the view is deleted elsewhere, for example with its parent window, later calls
// read null instead of a freed widget.
QPointer<QWidget>& view() {
    static QPointer<QWidget> v;
    return v;
}

void refresh() {
    if (QWidget* v = view())
        v->update();
}

} // namespace

extern "C" {

// Returns 0 without a window or outside a widget application. A view already under this window is
// reused; otherwise the old one is deleted and a new one is made. A width or height of zero or
// less takes the window's.
int InitGL(QWidget* window, QPainter* /*dc*/, int width, int height) noexcept {
    try {
        if (!window || !qobject_cast<QApplication*>(QCoreApplication::instance()))
            return 0;
        bool usesGl = false;
        QWidget* v = view();
        if (!v || v->parentWidget() != window) {
            delete v;
            v = orbview::createSceneView(window, model(), usesGl);
            view() = v;
        } else {
            // A reused view reports the OpenGL path, result 2, only if it is an OpenGL widget.
            usesGl = v->inherits("QOpenGLWidget");
        }
        const int w = width > 0 ? width : window->width();
        const int h = height > 0 ? height : window->height();
        v->setGeometry(0, 0, w, h);
        v->show();
        v->update();
        return usesGl ? 2 : 1;
    } catch (...) {
        return 0;
    }
}

void OnOpenGLResize(int width, int height) noexcept {
    try {
        if (QWidget* v = view(); v && width > 0 && height > 0) {
            v->resize(width, height);
            v->update();
        }
    } catch (...) {
    }
}

// Only stores the help flag and schedules a repaint; showHelpAgain is ignored.
void Render(bool showHelp, bool /*showHelpAgain*/) noexcept {
    model().help = showHelp;
    try {
        refresh();
    } catch (...) {
    }
}

void SetXYZValue(double x, double y, double z) noexcept {
    try {
        model().setPoint(x, y, z);
    } catch (...) {  // out of memory for the path: keep what is there
    }
}

void SetAxisName(int x, int y, int z) noexcept { model().shownAxes = {x, y, z}; }

// Out-of-range axes have no entry and are ignored here; the getters then read the defaults.
void SetAngle(int axis, double degrees) noexcept {
    if (auto* a = model().axis(axis))
        a->angle = degrees;
}

double GetAngle(int axis) noexcept {
    const auto* a = model().axis(axis);
    return (a ? *a : orbview::SceneModel::defaults()).angle;
}

void SetScale(double scale) noexcept { model().scale = scale; }

double GetScale() noexcept { return model().scale; }

void SetTranslate(int axis, double shift) noexcept {
    if (auto* a = model().axis(axis))
        a->translate = shift;
}

double GetTranslate(int axis) noexcept {
    const auto* a = model().axis(axis);
    return (a ? *a : orbview::SceneModel::defaults()).translate;
}

void SetAxisRange(int axis, double min, double max) noexcept {
    if (auto* a = model().axis(axis)) {
        a->min = min;
        a->max = max;
    }
}

// A null out pointer is skipped, so a caller can ask for only one bound.
void GetAxisRange(int axis, double* min, double* max) noexcept {
    const auto* a = model().axis(axis);
    const auto& v = a ? *a : orbview::SceneModel::defaults();
    if (min)
        *min = v.min;
    if (max)
        *max = v.max;
}

void SetMaxElem(int count) noexcept { model().setMaxElem(count); }

int GetMaxElem() noexcept { return model().maxElem; }

void SetEnableCubeDisp(int on) noexcept { model().cube = on; }

int GetEnableCubeDisp() noexcept { return model().cube; }

void SetMotionPathEnablePlot(int on) noexcept { model().plotPath = on; }

void ClearMotionPath() noexcept { model().clearPath(); }

// Deletes the view and resets the model, so the next InitGL builds a fresh view over default
// state.
void QuenExitInstance() noexcept {
    try {
        delete view().data();
        view() = nullptr;
    } catch (...) {
    }
    model().reset();
}

} // extern "C"
