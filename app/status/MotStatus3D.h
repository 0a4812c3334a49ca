#pragma once
// The 3D view (TMotStatus3DForm, monitor 0): the current point of three axes
// in the view library's scene, optionally with their path, the positions and
// speeds of four axes as numbers, and mouse rotation, shift and zoom.
#include "MonitorFrame.h"

#include <array>
#include <vector>

class CSelLib;
class QAction;
class QMenu;
class QToolButton;

class TMotStatus3DForm final : public TMonitorFrame {
public:
    explicit TMotStatus3DForm(QWidget* owner);
    ~TMotStatus3DForm() override;

    void InitAxes() override;
    void SetAxesWindow(bool direction, int first, int last) override;
    void FormShow();
    void UpdateView();
    void DrawPoint(double x, double y, double z);
    void ApplyViewPreset(int preset);
    void SetTrace(bool on);
    void sbtn3dMenuClick(int tag);
    void sbtn3dTraceMouseUp();
    void mnEmulatorAxesViewClick(int tag);
    void mnResetPositionClick(int tag);
    void mn3dConfigurationClick(int tag);
    void mnTaceViewMenuClick(int tag);
    void pnl3DEmulatorResize();

    static double DegToRad(double degrees) { return degrees * 3.141592 * (1.0 / 180); }

    bool GlReady = false;
    bool HelpShown = false;
    std::array<int, 4> ViewAxes{0, 1, 2, 3};
    int PositionSource = 0;
    int ViewPreset = 0;
    bool TraceOn = false;
    int TracePerformance = 16;

    // Drag state of the one view.
    static int DragMode;
    static int ViewWidth;
    static int ViewHeight;

    QWidget* pnl3DEmulator;
    QToolButton* sbtn3dTrace;
    QToolButton* sbtn3dView;
    QToolButton* sbtn3dResetPos;
    QToolButton* sbtn3dConfig;
    QWidget* Panel1;
    // Command position X..U, feedback position X..U, command speed X..U, feedback speed X..U.
    std::array<QLabel*, 16> ValueLabels{};
    // The fixed captions of Panel1: "Position [", "Velocity [", X, Y, Z, U
    // and the four column heads.
    std::vector<QLabel*> PanelCaptions;
    QMenu* pmView;
    QMenu* pmRstPos;
    QMenu* pmConfig;
    QMenu* pmTrace;
    QAction* mn3dHelp;
    QAction* mnTraceView;
    QAction* mnCommandCount;
    QAction* mnFeedbackCount;

protected:
    void refresh() override { UpdateView(); }
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void placePanel();
    void mouseDown(QMouseEvent* e);
    void mouseMove(QMouseEvent* e);
    void mouseUp();
    // Edges grabbed for a resize of the floating window (bit 0 right, bit 1 bottom).
    int resizeEdges_ = 0;
    QPoint resizeStart_;
    QSize resizeSize_;
    CSelLib* lib_;
};
