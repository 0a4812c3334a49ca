#include "RegisterStatusWindows.h"

#include "AxesStatusPannelForm.h"
#include "MotStatusMotionIO.h"
#include "MotStatusMotionInfo.h"
#include "MotStatusWholePosVel.h"
#include "MotionStatusForm.h"
#include "SpeedGraphForm.h"
#include "WorkPageRegistry.h"

void RegisterStatusWindows() {
    WorkPageRegistry& r = PageRegistry();
    r.statusStrip = [](QWidget* owner) { return std::make_unique<TAxesStatusPannelForm>(owner); };
    r.monitorContainer = [](QWidget* owner) { return std::make_unique<TMotionStatusForm>(owner); };
    r.monitors[1] = [](QWidget* owner) { return std::make_unique<TMotStatus_MotionIO>(owner); };
    r.monitors[3] = [](QWidget* owner) { return std::make_unique<TMotStatusWholePosVelForm>(owner); };
    r.tools[static_cast<size_t>(ToolWindow::SpeedGraph)] = [](QWidget* owner) -> std::unique_ptr<QWidget> {
        return std::make_unique<TSpeedGraphForm>(owner);
    };
    r.monitors[2] = [](QWidget* owner) { return std::make_unique<TMotStatus_MotionInfo>(owner); };
}
