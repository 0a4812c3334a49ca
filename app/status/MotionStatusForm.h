#pragma once
// The monitor container (TMotionStatusForm): four monitors behind title tabs,
// any three of which may float in windows of their own.
#include "MonitorContainerWindow.h"
#include "MonitorWindow.h"
#include "StatusSkin.h"

#include <QWidget>

#include <array>
#include <memory>

class QAction;
class QMenu;

class TMotionStatusForm final : public QWidget, public MonitorContainerWindow {
public:
    explicit TMotionStatusForm(QWidget* owner);
    ~TMotionStatusForm() override;

    QWidget* widget() override { return this; }
    void InitPlatform() override;
    // Shows the monitor of the control's Tag.
    void SwitchMonitor(int tag) override;
    bool MonitorFloats(int monitor) const override;
    void CloseFloatingMonitor(int monitor) override;
    void ShowMonitor(int index) override;
    MonitorWindow* Monitor(int monitor) override;

    void SetActiveTitle(int index);
    void onMonTitleMouseSelect(int tag);
    void onMonTitleMouseHover(int tag);
    void onMonTitleMouseLeave(int tag);
    void mnFloatinMenuClick(int tag);

    int FloatCount = 0;
    int CurrentMonitor = 0;
    std::array<int, MonitorCount> Floating{};

    std::array<SkinLabel*, MonitorCount> imgMonTitle{};
    std::array<SkinLabel*, MonitorCount> lblMonTitle{};
    std::array<QLabel*, MonitorCount> imgMonTitleActive{};
    QLabel* img3DBg;
    QMenu* PopupFloatingMenu;
    QMenu* mn_Floating3DEmulator;
    // mn3DEmulator, mnMotionIO, mnMotionInfo, mnMotionPosVel, mnVelocity.
    std::array<QAction*, MonitorCount + 1> floatItems{};

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void FormCreate();
    void dock(int index, int left, int top);

    std::array<std::unique_ptr<MonitorWindow>, MonitorCount> monitors_;
};
