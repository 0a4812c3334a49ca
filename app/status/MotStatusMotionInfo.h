#pragma once
// The motion information monitor (TMotStatus_MotionInfo, monitor 2): motion
// state, positions, speeds and eight machine-I/O LEDs of four axes, and the
// reset of the position counters.
#include "MonitorFrame.h"

#include <array>

class CSelLib;
class QLineEdit;
class QMenu;
class QToolButton;

class TMotStatus_MotionInfo final : public TMonitorFrame {
public:
    static constexpr int LedKinds = 8;
    enum LedKind { Dir = 0, Alm, Ez, Inp, Rdy, Elp, Eln, Org };

    explicit TMotStatus_MotionInfo(QWidget* owner);

    void InitAxes() override;
    void SetAxesWindow(bool flag, int first, int last) override;
    void RefreshStatus();
    // The state text of an RTEX or MECHATROLINK-III axis ("Stop",
    // "Acceleration", "Working Velocity", ..., "Unknown").
    static QString DeviceStateText(int state);
    void ResetDisplay();
    void PaintMioLed(int kind, int slot, int frame);
    void ResetPosClick(int tag);
    void btnResetPosClick();

    int ShownCount = 4;
    std::array<int, 4> ShownAxes{0, 1, 2, 3};
    std::array<int, 4> LastMioStatus{};

    std::array<QLineEdit*, 4> MST_String{};
    // Rows: command position, feedback position, command speed, feedback speed.
    std::array<std::array<QLineEdit*, 4>, 4> Values{};
    std::array<std::array<QLabel*, 4>, LedKinds> LedImages{};
    std::array<std::array<QLabel*, 4>, LedKinds> LedLabels{};
    std::array<QLabel*, 12> lblAxis{};
    QToolButton* btnResetPos;
    QMenu* pmResetPos;

protected:
    void refresh() override;

private:
    void paintSlotLeds(int slot, int frame, unsigned labelColour);

    CSelLib* lib_;
    QPixmap mioLed_;
};
