/*
 * Chooses and builds the widget the scene is drawn into. openGlAvailable probes whether a GL
 * context can be made current on an offscreen surface. createSceneView then makes either a GL
 * widget or a plain widget, and both paint through paintScene. Each view holds only a reference to
 * the model, so the model must outlive the view.
 */
#include "SceneView.h"

#include "ScenePainter.h"
#include "SceneModel.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>

namespace orbview {
namespace {

class PainterView final : public QWidget {
public:
    PainterView(QWidget* parent, const SceneModel& model) : QWidget(parent), model_(model) {
        // Opaque painting is valid here because paintScene fills the whole widget black before
        // drawing anything.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintScene(p, model_, size());
    }

private:
    const SceneModel& model_;
};

class GlView final : public QOpenGLWidget {
public:
    GlView(QWidget* parent, const SceneModel& model) : QOpenGLWidget(parent), model_(model) {}

protected:
    void paintGL() override {
        QOpenGLFunctions* gl = context()->functions();
        // The GL clear covers the surface first; paintScene then paints over it with the same
        // QPainter calls the plain view uses.
        gl->glClearColor(0, 0, 0, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        QPainter p(this);
        paintScene(p, model_, size());
    }

private:
    const SceneModel& model_;
};

bool probeOpenGl() {
    const QString platform = QGuiApplication::platformName();
    // These platforms have no GL of their own; a context made there would
    // need a display the program was told not to use.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal") ||
        platform == QLatin1String("vnc"))
        return false;
    // The probe context and surface are locals, freed on return; the probe only tests that a
    // context can be created and made current.
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return false;
    context.doneCurrent();
    return true;
}

} // namespace

bool openGlAvailable() {
    // The function-local static runs the probe on the first call only. Later calls return that
    // cached answer.
    static const bool available = probeOpenGl();
    return available;
}

QWidget* createSceneView(QWidget* parent, const SceneModel& model, bool& usesGl) {
    usesGl = openGlAvailable();
    QWidget* view = usesGl ? static_cast<QWidget*>(new GlView(parent, model))
                           : static_cast<QWidget*>(new PainterView(parent, model));
    view->setObjectName(QStringLiteral("OrbViewScene"));
    view->setAttribute(Qt::WA_TransparentForMouseEvents);  // the host panel handles the mouse
    return view;
}

} // namespace orbview
