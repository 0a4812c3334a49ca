#pragma once
// The motion I/O monitor (TMotStatus_MotionIO, monitor 1): 18 machine-I/O
// LEDs for each of four axes, the axes' motion digital inputs and outputs,
// the alarm-reset output held while its LED is pressed and the output toggle.
#include "MonitorFrame.h"

#include <array>

class CSelLib;

class TMotStatus_MotionIO final : public TMonitorFrame {
public:
    static constexpr int LedCount = 18;
    enum Led { Dir, Alm, Ez, Inp, Eln, Elp, Rdy, Org, Drn, Drp, Ltc, Sd, Sta, Stp, Erc, Clr, Pcs, Almr };

    explicit TMotStatus_MotionIO(QWidget* owner);

    void InitAxes() override;
    void SetAxesWindow(bool direction, int first, int last) override;
    void RefreshStatus();
    void DrawMioLed(int led, int slot, int state);
    void DrawMdioLed(int kind, int index, int state);
    void DisableAllLeds();
    void lblAMLRMouseDown(int slot);
    void lblAMLRMouseUp(int slot);
    void MotionDOClickEvent(int index);

    // The bit of the platform's status word behind an LED: -1 not driven,
    // -2 shown disabled (ERC and CLR on the networked platform).
    static int LedBit(int platform, int led);

    int ShownCount = 0;
    std::array<int, 4> ShownAxes{-1, -1, -1, -1};
    std::array<int, 4> LastMioStatus{};
    std::array<int, 4> LastInputs{};
    std::array<int, 4> LastOutputs{};
    int NwLastInputs = 0;
    int NwLastOutputs = 0;
    std::array<int, 12> MdiChannel{};
    std::array<int, 12> MdoChannel{};

    std::array<QLabel*, 4> lblAxis{};
    std::array<std::array<QLabel*, 4>, LedCount> LedImages{};
    std::array<std::array<QLabel*, 4>, LedCount> LedLabels{};
    std::array<QLabel*, 12> MdiImages{};
    std::array<QLabel*, 12> MdiLabels{};
    std::array<QLabel*, 12> MdoImages{};
    std::array<SkinLabel*, 12> MdoLabels{};

protected:
    void refresh() override;

private:
    // Captions, channels and looks of the slot's three inputs and outputs.
    void setSlotChannels(int slot, int axis);
    // The axis has no digital I/O of its own: odd, or on a QX260 board.
    bool withoutDigitalIo(int platform, int axis) const;
    void paintSlotLedsFor(int slot, int platform);
    void paintSlotDisabled(int slot);

    CSelLib* lib_;
    QPixmap ioLed_;
    QPixmap diLed_;
    QPixmap doLed_;
};
