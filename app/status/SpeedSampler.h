#pragma once
// The speed graph's sampler: one pass reads the command and feedback speed
// of the axes of four channels from the bound platform and collects the
// points to plot, one buffer per channel. It touches no widget: the GUI
// thread sets the channels' switches (atomics) and takes the points.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class SpeedSampler {
public:
    static constexpr int Channels = 4;
    // Points kept per channel until the GUI takes them.
    static constexpr std::size_t MaxPending = 200000;

    struct Point {
        int plot;  // 0 command, 1 feedback
        double x;
        double y;
    };

    SpeedSampler();
    ~SpeedSampler();
    SpeedSampler(const SpeedSampler&) = delete;
    SpeedSampler& operator=(const SpeedSampler&) = delete;

    // Set by the GUI thread.
    std::atomic<bool> SamplingEnabled{false};
    std::array<std::atomic<bool>, Channels> Enabled{};
    std::array<std::atomic<bool>, Channels> Flow{};
    std::array<std::atomic<int>, Channels> ChannelAxis{};
    std::array<std::atomic<int>, Channels> ChannelSource{};  // 0 command, 1 feedback, 2 both

    // One pass over channels 0..3 (the thread's body; tests call it directly).
    void SamplePass();
    // The channel's abscissa starts at 0 again at the sampler's next look at
    // it; its waiting points are dropped.
    void ResetChannel(int c);
    // Moves the channel's waiting points into out (GUI thread).
    void TakePoints(int c, std::vector<Point>& out);

    // The thread: a pass after each wait of at most 1 ms until Stop.
    void Start();
    void Stop();
    bool Running() const { return thread_.joinable(); }
    unsigned long Passes() const { return passes_.load(std::memory_order_relaxed); }

    // The thread's own per-channel state, readable by tests between passes.
    uint32_t ChannelX(int c) const { return chan_[c].x; }
    int SampleState(int c) const { return chan_[c].state; }
    int TrailCount(int c) const { return chan_[c].trail; }

private:
    struct ChannelState {
        uint32_t x = 0;
        int state = 0;  // 0 idle, 1 plotting, 2 trailing
        int trail = 0;
        unsigned seenGeneration = 0;
    };
    void SampleChannel(int c, int platform, int axisCount);

    std::array<ChannelState, Channels> chan_{};
    std::array<std::vector<Point>, Channels> pending_;
    std::array<unsigned, Channels> generation_{};
    std::mutex mu_;  // pending_ and generation_

    std::thread thread_;
    std::mutex stopMu_;
    std::condition_variable stopCv_;
    bool stop_ = false;
    std::atomic<unsigned long> passes_{0};
};
