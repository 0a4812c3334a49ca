#pragma once
// ORBVIEW: the 3D axis view of the status windows and the skin painter of
// every skinned form. Plain C exports, called from the GUI thread only.
//
// OBVDrawImageFromHBITMAP takes its destination as corners: left, top,
// right, bottom (right and bottom exclusive). Callers that think in x, y,
// width and height pass x, y, x + width, y + height; for example a 555 x 614
// picture placed at x 388 is passed as 388, 0, 943, 614.
// A negative source width or height means the destination's (an unscaled
// copy); any other source size is scaled to the destination. Mode 0 and 2
// draw alike; reserved is ignored.
//
// The scene keeps its state in a plain model: each get returns the value last
// set for that motion axis (0..ORBVIEW_MAX_AXIS; other axis numbers are
// ignored and read as the defaults). InitGL draws into a child of the given
// widget: through OpenGL when a context can be made (result 2), else with a
// QPainter projection (result 1, e.g. on the offscreen platform). The dc
// argument is not needed on this platform and may be null.
#include "AxioraExport.h"

class QPainter;
class QPixmap;
class QWidget;

#define ORBVIEW_MAX_AXIS 255

// Results of OBVDrawImageFromHBITMAP.
#define ORBVIEW_OK 0
#define ORBVIEW_BAD_ARGUMENT (-87)

// One table of every export: result type, name, parameter list.
#define ORBVIEW_EXPORT_TABLE(X) \
    X(int, OBVDrawImageFromHBITMAP,                                                         \
      (const QPixmap* bitmap, QPainter* dc, int dstLeft, int dstTop, int dstRight,          \
       int dstBottom, int srcLeft, int srcTop, int mode, int reserved, int srcWidth,        \
       int srcHeight))                                                                      \
    X(int, InitGL, (QWidget * window, QPainter * dc, int width, int height))                \
    X(void, OnOpenGLResize, (int width, int height))                                        \
    X(void, Render, (bool showHelp, bool showHelpAgain))                                    \
    X(void, SetXYZValue, (double x, double y, double z))                                    \
    X(void, SetAxisName, (int x, int y, int z))                                             \
    X(void, SetAngle, (int axis, double degrees))                                           \
    X(double, GetAngle, (int axis))                                                         \
    X(void, SetScale, (double scale))                                                       \
    X(double, GetScale, ())                                                                 \
    X(void, SetTranslate, (int axis, double shift))                                         \
    X(double, GetTranslate, (int axis))                                                     \
    X(void, SetAxisRange, (int axis, double min, double max))                               \
    X(void, GetAxisRange, (int axis, double* min, double* max))                             \
    X(void, SetMaxElem, (int count))                                                        \
    X(int, GetMaxElem, ())                                                                  \
    X(void, SetEnableCubeDisp, (int on))                                                    \
    X(int, GetEnableCubeDisp, ())                                                           \
    X(void, SetMotionPathEnablePlot, (int on))                                              \
    X(void, ClearMotionPath, ())                                                            \
    X(void, QuenExitInstance, ())

extern "C" {
#define ORBVIEW_DECLARE(ret, name, params) AXIORA_EXPORT ret name params noexcept;
ORBVIEW_EXPORT_TABLE(ORBVIEW_DECLARE)
#undef ORBVIEW_DECLARE
}
