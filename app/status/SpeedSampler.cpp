/*
 * Samples axis speeds for the speed graph on a background thread: Start runs SamplePass about
 * every millisecond until Stop, and each pass reads the platform and axis count once, then walks
 * the channels. Each channel keeps a private abscissa and a small state machine that plots while
 * its axis moves and stops a few passes after the axis is done. Finished points go into a
 * per-channel buffer guarded by mu_, which the GUI thread empties with TakePoints. ResetChannel
 * bumps a generation counter that the thread checks both before sampling and before publishing.
 */
#include "SpeedSampler.h"

#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"

#include <chrono>

namespace {
// The bound platform's reads; a failed read gives the value given in.
int isDone(int platform, int axis) {
    // Each helper returns 0 when the library call fails, so a failed read looks like "not done",
    // no MIO bits and zero speed.
    int done = 0;
    int rc = -1;
    switch (platform) {
    case PlatformRtex: rc = CCxLib::xSxIsDone(axis, &done); break;
    case PlatformMechatrolink: rc = CCcLib::cSxIsDone(axis, &done); break;
    default: rc = CKrxLibBase::cmSxIsDone(axis, &done); break;
    }
    return rc == 0 ? done : 0;
}

int mioStatus(int platform, int axis) {
    int status = 0;
    int rc = -1;
    switch (platform) {
    case PlatformRtex: rc = CCxLib::xStReadMioStatuses(axis, &status); break;
    case PlatformMechatrolink: rc = CCcLib::cStReadMioStatuses(axis, &status); break;
    default: rc = CKrxLibBase::cmStReadMioStatuses(axis, &status); break;
    }
    return rc == 0 ? status : 0;
}

double speed(int platform, int axis, int source) {
    double v = 0;
    int rc = -1;
    switch (platform) {
    case PlatformRtex: rc = CCxLib::xStGetSpeed(axis, source, &v); break;
    case PlatformMechatrolink: rc = CCcLib::cStGetSpeed(axis, source, &v); break;
    default: rc = CKrxLibBase::cmStSpeed_Get(axis, source, &v); break;
    }
    return rc == 0 ? v : 0.0;
}
} // namespace

// Until the GUI changes them, channel c watches axis c with both sources.
SpeedSampler::SpeedSampler() {
    for (int c = 0; c < Channels; ++c) {
        ChannelAxis[c].store(c);
        ChannelSource[c].store(2);
    }
}

SpeedSampler::~SpeedSampler() { Stop(); }

void SpeedSampler::SamplePass() {
    // The count rises before the enabled check, so passes are counted even while sampling is off.
    passes_.fetch_add(1, std::memory_order_relaxed);
    if (!SamplingEnabled.load())
        return;
    // One platform for the whole pass: a bind stores both before it closes the window.
    const int platform = DevicePlatform.load();
    const int axes = AxisCount.load();
    for (int c = 0; c < Channels; ++c)
        SampleChannel(c, platform, axes);
}

void SpeedSampler::SampleChannel(int c, int platform, int) {
    ChannelState& ch = chan_[c];
    unsigned generation;
    {
        std::lock_guard lk(mu_);
        generation = generation_[c];
    }
    // A changed generation means ResetChannel ran. The abscissa restarts at 0 here, on the
    // sampler's thread, which is the only writer of chan_.
    if (generation != ch.seenGeneration) {
        ch.seenGeneration = generation;
        ch.x = 0;
    }
    if (!Enabled[c].load())
        return;
    const int axis = ChannelAxis[c].load();
    // Without Flow, a done axis drives the trail. A plotting channel enters state 2 and keeps
    // plotting while counting trail passes. On the pass after the tenth trailing point, x is
    // pulled back by 10 and the channel goes idle. An idle channel whose axis is done plots
    // nothing.
    if (!Flow[c].load() && isDone(platform, axis) == 1) {
        if (ch.state == 2 && ch.trail >= 10) {
            // The pull-back never wraps below 0.
            ch.x = ch.x >= 10 ? ch.x - 10 : 0;
            ch.state = 0;
            return;
        }
        if (ch.state == 0)
            return;
        ch.state = 2;
        ++ch.trail;
    }
    if (ch.state == 2 && ch.trail == 0)
        return;
    // Any other case plots. An idle or plotting channel whose axis moves, or any channel in Flow,
    // becomes state 1 with its trail count cleared; a trailing channel keeps state 2 and its
    // count.
    if (ch.state != 2)
        ch.state = 1;
    if (ch.state == 1)
        ch.trail = 0;
    // Only on PCI and nWIO does bit 5 of the MIO status negate the speed read.
    const bool signFromDirection = platform == PlatformPci || platform == PlatformNwio;
    const int status = mioStatus(platform, axis);
    const double x = ch.x;
    // x advances by 2 on every plotted pass, and both plots of that pass share the old value.
    ch.x += 2;
    const int source = ChannelSource[c].load();
    Point points[2];
    int n = 0;
    for (int plot = 0; plot < 2; ++plot) {
        if (!(source == plot || source == 2))
            continue;
        double v = speed(platform, axis, plot);
        if (signFromDirection && (status & (1 << 5)))
            v = -v;
        points[n++] = {plot, x, v};
    }
    // The generation is checked again under the lock, because ResetChannel may have run during the
    // library reads.
    std::lock_guard lk(mu_);
    if (generation_[c] != generation)
        return;  // reset meanwhile: the point belongs to the old trace
    auto& out = pending_[c];
    for (int i = 0; i < n; ++i)
        out.push_back(points[i]);
    // The buffer is capped by dropping the oldest points: 200002 waiting points lose their first
    // two.
    if (out.size() > MaxPending)
        out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(out.size() - MaxPending));
}

void SpeedSampler::ResetChannel(int c) {
    if (c < 0 || c >= Channels)
        return;
    std::lock_guard lk(mu_);
    ++generation_[c];
    pending_[c].clear();
}

void SpeedSampler::TakePoints(int c, std::vector<Point>& out) {
    out.clear();
    if (c < 0 || c >= Channels)
        return;
    std::lock_guard lk(mu_);
    // The swap hands over the whole buffer and leaves pending_ with out's former, already cleared
    // storage.
    out.swap(pending_[c]);
}

void SpeedSampler::Start() {
    // Calling Start while the thread exists does nothing.
    if (thread_.joinable())
        return;
    {
        std::lock_guard lk(stopMu_);
        stop_ = false;
    }
    thread_ = std::thread([this] {
        std::unique_lock lk(stopMu_);
        for (;;) {
            // The predicate returns true as soon as stop_ is set, so Stop wakes the thread without
            // waiting out the millisecond; otherwise the wait times out after 1 ms and a pass
            // runs.
            if (stopCv_.wait_for(lk, std::chrono::milliseconds(1), [this] { return stop_; }))
                return;
            // The stop lock is released during the pass, so Stop can set stop_ without waiting for
            // the library reads to finish.
            lk.unlock();
            SamplePass();
            lk.lock();
        }
    });
}

void SpeedSampler::Stop() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lk(stopMu_);
        // stop_ is set under stopMu_, so the thread cannot miss it between its predicate check and
        // its wait.
        stop_ = true;
    }
    stopCv_.notify_all();
    // After join the thread is no longer joinable, so a later Start launches a new one.
    thread_.join();
}
