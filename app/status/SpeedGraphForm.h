#pragma once
// The speed graph ("Velocity Monitor", TSpeedGraphForm): command and
// feedback speed of up to four axes, sampled about every millisecond by the
// sampler's thread and handed to the graphs by a 30 ms GUI timer.
#include "QuenGraph.h"
#include "SpeedSampler.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTimer;

class TSpeedGraphForm final : public QWidget {
public:
    static constexpr int Channels = SpeedSampler::Channels;

    explicit TSpeedGraphForm(QWidget* owner);
    ~TSpeedGraphForm() override;

    void FormCreate();
    void FormShow();
    void FormClose();
    // Y range of the channel's graph from its axis's work speed.
    void FitY(int c);
    void BtnRstClick(int c);
    void CmbSrcChange(int c);
    void CmbChChange(int c);
    // The GUI timer's tick: the sampled points into the graphs.
    void TakeSamples();

    SpeedSampler Sampler;
    // False in tests that step the passes themselves.
    bool RunSamplingThread = true;

    std::array<TQuenGraph*, Channels> QuenGraph{};
    std::array<QCheckBox*, Channels> ChkEnableCh{};
    std::array<QCheckBox*, Channels> ChkContCh{};
    std::array<QPushButton*, Channels> BtnRstCh{};
    std::array<QComboBox*, Channels> CmbSrcCh{};
    std::array<QComboBox*, Channels> CmbCh{};
    QTimer* tmrTakeSamples;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int listedAxes_ = -1;  // AxisCount the axis lists were built for
};
