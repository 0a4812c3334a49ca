// The simulated nodes' I/O commands: digital, analog, counters, motion-module I/O,
// interlock, latches, overrides, pulsers and following.
#include "NwDaemonFamily.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace nwdaemon {

using axiora::sim::MotionEngine;
using axiora::sim::PulserMode;

namespace {

// Analog input ranges by range mode; every range spans the converter's 16 bits.
struct AiRange {
    // The physical span of the range, in mA when current is set and in V otherwise.
    double low, high;
    bool current; // mA, else V
    // The raw converter values that map to low and high.
    int32_t digitMin, digitMax;
};
constexpr AiRange kAiRanges[] = {
    {-10.0, 10.0, false, -32768, 32767}, // 0: +-10 V
    {0.0, 10.0, false, 0, 65535},        // 1: 0..10 V
    {-5.0, 5.0, false, -32768, 32767},   // 2: +-5 V
    {0.0, 5.0, false, 0, 65535},         // 3: 0..5 V
    {0.0, 20.0, true, 0, 65535},         // 4: 0..20 mA
    {4.0, 20.0, true, 0, 65535},         // 5: 4..20 mA
};
// Used to bound range modes, so every stored aiRange_ entry indexes kAiRanges safely.
constexpr int kAiRangeCount = int(sizeof kAiRanges / sizeof kAiRanges[0]);

// Analog outputs: 0..65535 over 0..10 V, or over 0..20 mA.
constexpr int32_t kAoDigitMax = 65535;
// Full scale of the voltage output; 65535 corresponds to 10 V.
constexpr double kAoVoltMax = 10.0;
// Full scale of the current output; 65535 corresponds to 20 mA.
constexpr double kAoCurrentMax = 20.0;

// The longest accepted pulse, in milliseconds; durations run from 1 up to this.
constexpr int32_t kMaxPulseMs = 60000;
// With two bits per channel, a 32-bit word holds at most 16 channels.
constexpr int kActionModeBits = 2; // per channel in an action-mode word
// Interlock type ids accepted by the interlock handlers.
constexpr int32_t kInterlockTypes = 32; // kept per node: types 0..31

bool interlockType(int32_t t) { return t >= 0 && t < kInterlockTypes; }

// Accepts only 0 or 1, the values allowed for flags and modes below.
bool oneOf01(int32_t v) { return v == 0 || v == 1; }

// Maps a digit linearly onto the range after clamping it to the range's digits. In range 0, digit
// 0 gives -10 + 32768*20/65535, about 0.00015 V. In range 5, digit 32768 gives about 12.0002 mA.
// In range 1, digit 70000 clamps to 65535 and gives 10 V.
double aiValue(int32_t digit, const AiRange& r) {
    const double d = std::clamp<double>(digit, r.digitMin, r.digitMax);
    return r.low + (d - r.digitMin) * (r.high - r.low) / double(r.digitMax - r.digitMin);
}

} // namespace

// ---- State ---------------------------------------------------------------------------

void NodeSystem::initIo() {
    // Sizes every table indexed by channel from the per-kind totals, and the ERC and pulser tables
    // by axis count. The handlers below index these tables directly, so this must run first.
    dio_.assign(std::size_t(totals_[int(Kind::Dio)]), {});
    counters_.assign(std::size_t(totals_[int(Kind::Cnt)]), {});
    aiRange_.assign(std::size_t(totals_[int(Kind::Ai)]), 0);
    ao_.assign(std::size_t(totals_[int(Kind::Ao)]), {});
    mdiIn_.assign(std::size_t(totals_[int(Kind::Mdio)]), 0);
    mdoOut_.assign(std::size_t(totals_[int(Kind::Mdio)]), 0);
    erc_.assign(axes_.size(), 0);
    pulsers_.assign(axes_.size(), {});
}

// Advances the I/O clock and remembers the tick length, which pulseOutputs adds to its end times.
// Expired pulses are removed by moving the last pulse into the slot, so queue order is not kept,
// and the index stays put so the moved pulse is checked too. The 1e-9 slack keeps accumulated
// rounding from delaying a pulse by one tick.
void NodeSystem::tickIo(double dt) {
    ioTime_ += dt;
    ioTick_ = dt;
    for (std::size_t i = 0; i < dioPulses_.size();) {
        if (dioPulses_[i].endsAt <= ioTime_ + 1e-9) {
            setDioOut(dioPulses_[i].channel, dioPulses_[i].after != 0);
            dioPulses_[i] = dioPulses_.back();
            dioPulses_.pop_back();
        } else {
            ++i;
        }
    }
}

// The input seen on a channel is its external input, or its own output when loopback is on.
int32_t NodeSystem::inputOf(int c) const {
    const DioChannel& d = dio_[std::size_t(c)];
    return (d.in | (d.loop & d.out)) ? 1 : 0;
}

// The state word shows a channel set when its output or its input is.
void NodeSystem::showDio(int c) {
    // Channel c sits in word c/32 at bit c%32; for example, channel 37 is word 1, bit 5.
    const DioChannel& d = dio_[std::size_t(c)];
    uint32_t& w = status_->DioWords[c / 32];
    const uint32_t bit = 1u << (c % 32);
    put(w, (d.out | d.in) ? (get(w) | bit) : (get(w) & ~bit));
}

// When the write changes the input seen through loopback, the old input value and the time are
// kept for filtered reads.
void NodeSystem::setDioOut(int c, bool on) {
    DioChannel& d = dio_[std::size_t(c)];
    const int32_t before = inputOf(c);
    d.out = on ? 1 : 0;
    if (inputOf(c) != before) d.before = uint8_t(before), d.changedAt = ioTime_;
    showDio(c);
}

// Besides turning the node's outputs off, pending pulses on its channels are dropped so that none
// switches an output back on later.
void NodeSystem::clearOutputs(const NodeState& node) {
    for (int c = node.dioBase; c < node.dioBase + node.dioCount; ++c) setDioOut(c, false);
    dioPulses_.erase(std::remove_if(dioPulses_.begin(), dioPulses_.end(),
                                    [&](const DioPulse& p) {
                                        return p.channel >= node.dioBase && p.channel < node.dioBase + node.dioCount;
                                    }),
                     dioPulses_.end());
}

// The sum is taken in 64 bits to avoid overflow. With 32 channels in total, first 30 and count 4
// reach 34 and are refused.
bool NodeSystem::channelRun(Kind kind, int first, int count) const {
    return first >= 0 && count >= 1 && int64_t(first) + count <= totals_[int(kind)];
}

// Bit i of states drives channel first+i. The 32-channel cap matches the width of the mask.
int32_t NodeSystem::putOutputs(int first, int count, int32_t states) {
    if (!channelRun(Kind::Dio, first, count) || count > 32) return kRvInvalidArgument;
    for (int i = 0; i < count; ++i) {
        const int c = first + i;
        // A plain write ends a pulse running on the channel.
        dioPulses_.erase(std::remove_if(dioPulses_.begin(), dioPulses_.end(),
                                        [c](const DioPulse& p) { return p.channel == c; }),
                         dioPulses_.end());
        setDioOut(c, ((uint32_t(states) >> i) & 1u) != 0);
    }
    return kRvOk;
}

// A filtered read sees a change only once it has held for the cut-off time.
int32_t NodeSystem::readInputs(int first, int count, int32_t cutoffUs, bool filtered, int32_t* bits) const {
    // Validation comes first, so a refused read leaves *bits unchanged.
    if (!channelRun(Kind::Dio, first, count) || count > 32 || cutoffUs < 0) return kRvInvalidArgument;
    uint32_t out = 0;
    for (int i = 0; i < count; ++i) {
        const int c = first + i;
        const DioChannel& d = dio_[std::size_t(c)];
        int32_t v = inputOf(c);
        // Only the value before the last change is remembered. With a 2000 us cut-off and a change
        // 1 ms ago, 0.001 is below 0.002, so the old value is reported.
        if (filtered && ioTime_ - d.changedAt < cutoffUs / 1e6 - 1e-9) v = d.before;
        out |= uint32_t(v) << i;
    }
    *bits = int32_t(out);
    return kRvOk;
}

// Sets each channel to its bit of during now and queues the opposite value for the end time. For
// two channels with during 0b01, channel first is on then off, and channel first+1 is off then on.
int32_t NodeSystem::pulseOutputs(int first, int count, uint32_t during, int32_t durationMs, bool waitEnd,
                                 ReplyWait* wait) {
    if (!channelRun(Kind::Dio, first, count) || count > 32 || durationMs < 1 || durationMs > kMaxPulseMs)
        return kRvInvalidArgument;
    // Counted from the next tick, so the pulse never comes out short.
    const double endsAt = ioTime_ + ioTick_ + durationMs / 1000.0;
    // putOutputs removes any earlier pulse on these channels, which is why the new pulses are
    // queued only after this call.
    if (putOutputs(first, count, int32_t(during)) != kRvOk) return kRvInvalidArgument;
    for (int i = 0; i < count; ++i) dioPulses_.push_back({first + i, uint8_t(((during >> i) & 1u) ? 0 : 1), endsAt});
    // The reply is then held until the I/O clock reaches the end time.
    if (waitEnd) {
        wait->kind = ReplyWait::Until;
        wait->until = endsAt;
    }
    return kRvOk;
}

// The other axis of the slave's motion module leads it.
int NodeSystem::masterOf(int axis) const {
    // Walks the node's motion modules, adding their channel counts, until it finds the module
    // holding the local axis. Only a two-channel module pairs its axes. With modules of 4 and 2
    // channels, local axis 5 falls in the second module (first 4), so its master is global axis
    // firstAxis+4. Any other case returns -1.
    const AxisRef a = Axis(axis);
    if (!a.node) return -1;
    int first = 0;
    for (const Module& m : a.node->nodeDef.modules) {
        if (m.kind != Kind::Motion) continue;
        if (a.local < first + m.channels) {
            if (m.channels != 2) return -1;
            return a.node->firstAxis + (a.local == first ? first + 1 : first);
        }
        first += m.channels;
    }
    return -1;
}

// The value is converted to counts with the channel's unit distance; 2.5 at 1000 counts per unit
// is 2500 counts. A non-finite result, or one beyond kMaxCounts, is refused before the engine sees
// it. A blocking move makes the reply wait until the axis has finished.
int32_t NodeSystem::pulserMove(int channel, int32_t mode, double value, bool blocking, ReplyWait* wait) {
    const AxisRef a = Axis(channel);
    if (!a.node) return kRvInvalidArgument;
    const double counts = value * get(status_->UnitDist[channel]);
    if (!std::isfinite(counts) || std::fabs(counts) > kMaxCounts) return kRvInvalidArgument;
    const int32_t rv = fromEngine(a.node->engine->startPulser(a.local, PulserMode(mode), int64_t(std::llround(counts))));
    if (rv != kRvOk) return rv;
    markChanged(a.node);
    if (blocking) {
        wait->kind = ReplyWait::AxesDone;
        wait->axes = {a};
    }
    return kRvOk;
}

// The distance or position goes to the engine in counts, converted the same way as pulser moves.
// *applied is written only when the engine accepts the change; otherwise it keeps whatever the
// reply held.
int32_t NodeSystem::overrideMove(int axis, bool absolute, double value, int32_t* applied) {
    const AxisRef a = Axis(axis);
    const double counts = value * get(status_->UnitDist[axis]);
    if (!std::isfinite(counts) || std::fabs(counts) > kMaxCounts) return kRvInvalidArgument;
    const auto c = int64_t(std::llround(counts));
    MotionEngine& e = *a.node->engine;
    const MotionError r = absolute ? e.overridePosition(a.local, c) : e.overrideDistance(a.local, c);
    // An idle axis has nothing to change: not applied, yet no failure.
    if (r == MotionError::Ignored) return kRvOk;
    if (r == MotionError::None) {
        *applied = 1;
        markChanged(a.node);
    }
    return fromEngine(r);
}

// Gives the node's channel count for a module kind. An unknown kind gives -1, which fails every
// range check that uses it.
int32_t NodeSystem::ilChannels(const NodeState& node, int32_t kind) const {
    switch (kind) {
    case int(Kind::Dio): return node.dioCount;
    case int(Kind::Motion): return node.axisCount;
    case int(Kind::Ai): return node.aiCount;
    case int(Kind::Ao): return node.aoCount;
    case int(Kind::Mdio): return node.mdioCount;
    case int(Kind::Cnt): return node.cntCount;
    default: return -1;
    }
}

// ---- Test controls ----------------------------------------------------------------------

bool NodeSystem::SetInput(int channel, bool on) {
    // This test control sets the external input; the state word and the filter history follow it.
    if (channel < 0 || channel >= totals_[int(Kind::Dio)]) return false;
    DioChannel& d = dio_[std::size_t(channel)];
    const int32_t before = inputOf(channel);
    d.in = on ? 1 : 0;
    if (inputOf(channel) != before) d.before = uint8_t(before), d.changedAt = ioTime_;
    showDio(channel);
    return true;
}

// Loopback changes neither the output nor the external input, so the state word is left alone. The
// input seen through loopback may still change, and that is recorded for filtered reads.
bool NodeSystem::SetDioLoopback(int channel, bool on) {
    if (channel < 0 || channel >= totals_[int(Kind::Dio)]) return false;
    DioChannel& d = dio_[std::size_t(channel)];
    const int32_t before = inputOf(channel);
    d.loop = on ? 1 : 0;
    if (inputOf(channel) != before) d.before = uint8_t(before), d.changedAt = ioTime_;
    return true;
}

// An AI channel of -1 disconnects the loopback. Connecting copies the output's current digit to
// the input at once, so the input does not wait for the next analog write.
bool NodeSystem::SetAoLoopback(int aoChannel, int aiChannel) {
    if (aoChannel < 0 || aoChannel >= totals_[int(Kind::Ao)] || aiChannel < -1 ||
        aiChannel >= totals_[int(Kind::Ai)])
        return false;
    AoChannel& o = ao_[std::size_t(aoChannel)];
    o.loopTo = aiChannel;
    if (aiChannel >= 0) put(status_->AiValues[aiChannel], o.digit);
    return true;
}

// Motion-module inputs are plain flags read back by the MDi commands.
bool NodeSystem::SetMotionInput(int channel, bool on) {
    if (channel < 0 || channel >= totals_[int(Kind::Mdio)]) return false;
    mdiIn_[std::size_t(channel)] = on ? 1 : 0;
    return true;
}

// Fails both for an unknown axis and when the engine refuses the latch.
bool NodeSystem::Latch(int axis) {
    const AxisRef a = Axis(axis);
    if (!a.node || a.node->engine->triggerLatch(a.local) != MotionError::None) return false;
    markChanged(a.node);
    return true;
}

// Stores the raw digit; it is turned into volts or mA only when read, using the channel's current
// range.
bool NodeSystem::SetAnalog(int channel, int32_t digit) {
    if (channel < 0 || channel >= totals_[int(Kind::Ai)]) return false;
    put(status_->AiValues[channel], digit);
    return true;
}

// Also used by the clear commands, which rely on its range check.
bool NodeSystem::SetCounter(int channel, int32_t value) {
    if (channel < 0 || channel >= totals_[int(Kind::Cnt)]) return false;
    put(status_->CounterValues[channel], value);
    return true;
}

// Each injected edge is one whole input pulse: edge mode 1 counts both its edges.
bool NodeSystem::InjectEdges(int channel, int64_t edges) {
    // Edges are capped at INT32_MAX, so even doubled and added to the largest count, the sum still
    // fits in int64.
    if (channel < 0 || channel >= totals_[int(Kind::Cnt)] || edges < 0 || edges > INT32_MAX) return false;
    CounterChannel& k = counters_[std::size_t(channel)];
    // A disabled counter ignores the edges yet still reports success.
    if (k.enable == 0) return true;
    // For example, a count of 10 with 3 edges in edge mode 1 becomes 16.
    const int64_t sum = int64_t(get(status_->CounterValues[channel])) + edges * (k.edge == 1 ? 2 : 1);
    // Past INT32_MAX the overflow flag is set and the count wraps through low32; INT32_MAX plus
    // one becomes INT32_MIN.
    if (sum > INT32_MAX) k.overflow = 1;
    put(status_->CounterValues[channel], low32(sum));
    return true;
}

bool NodeSystem::InjectPulses(int axis, int64_t pulses) {
    const AxisRef a = Axis(axis);
    if (!a.node) return false;
    const MotionError r = a.node->engine->injectPulses(a.local, pulses);
    // Ignored counts as success, like a completed injection.
    return r == MotionError::None || r == MotionError::Ignored;
}

// An out-of-range axis gives -1 rather than a flag value.
int NodeSystem::ErcFlag(int axis) const {
    return axis >= 0 && axis < AxisCount() ? erc_[std::size_t(axis)] : -1;
}

// ---- Commands ----------------------------------------------------------------------------

bool NodeSystem::dispatchIo(uint32_t id, const void* request, void* reply, ReplyWait* wait, int32_t* rv) {
    // Reads the output latch, not the input seen on the channel.
    const auto dioBit = [this](int c) { return int32_t(dio_[std::size_t(c)].out); };
    // Packs one int32 per channel of a run into a mask (1 bit each).
    const auto pack = [](int first, int count, auto value) {
        uint32_t bits = 0;
        for (int i = 0; i < count; ++i) bits |= uint32_t(value(first + i) & 1) << i;
        return int32_t(bits);
    };
    // Gives bit i of a caller's mask as 0 or 1.
    const auto bitOf = [](int32_t mask, int i) { return int32_t((uint32_t(mask) >> i) & 1u); };
    const auto dioOne = [this](int c) { return channelRun(Kind::Dio, c, 1); };
    // The 32-channel cap matches the width of the masks used by the multi-channel commands.
    const auto dioRun = [this](int first, int count) { return channelRun(Kind::Dio, first, count) && count <= 32; };
    const auto cntRun = [this](int first, int count) { return channelRun(Kind::Cnt, first, count) && count <= 32; };
    const auto mdioRun = [this](int first, int count) { return channelRun(Kind::Mdio, first, count) && count <= 32; };

    switch (id) {
    // -- Master/slave --
    case 0x1000123: {
        NWD_REQ(MMsRegisterSlave);
        const AxisRef a = Axis(q.Axis);
        const int master = masterOf(q.Axis);
        // The speed is converted with the absolute unit speed before validation, so a non-finite
        // or negative result is refused. master is -1 unless the axis sits in a two-channel motion
        // module.
        const double speed = q.MaxSpeed * std::fabs(get(status_->UnitSpeed[q.Axis]));
        if (master < 0 || !oneOf01(q.IsInverse) || !std::isfinite(speed) || speed < 0) {
            *rv = kRvInvalidArgument;
            return true;
        }
        *rv = fromEngine(a.node->engine->setSlave(a.local, Axis(master).local, speed, q.IsInverse != 0));
        return true;
    }
    case 0x1000125: {
        NWD_REQ(MMsUnregisterSlave);
        const AxisRef a = Axis(q.Axis);
        *rv = fromEngine(a.node->engine->releaseSlave(a.local));
        // The node is marked changed whatever the engine answered.
        markChanged(a.node);
        return true;
    }
    case 0x1000127:
    case 0x1000129: {
        // Both replies share a layout, so one body serves both ids: 0x1000127 reports the state,
        // and the other id reports the master axis in the same field.
        static_assert(sizeof(nwsdk::MMsCheckSlaveStateReply) == sizeof(nwsdk::MMsMasterAxisGetReply));
        NWD_REQ(MMsCheckSlaveState);
        NWD_REP(MMsCheckSlaveState);
        const AxisRef a = Axis(q.SlaveAxis);
        if (!a.node) {
            *rv = kRvInvalidAxis;
            return true;
        }
        const int local = a.node->engine->masterOf(a.local);
        // The state is 1 while it follows; the master is -1 for an axis that follows nobody.
        r.SlaveState = id == 0x1000127 ? (local >= 0 ? 1 : 0) : (local >= 0 ? a.node->firstAxis + local : -1);
        *rv = kRvOk;
        return true;
    }
    // -- Pulsers: one channel per axis --
    case 0x100012B: {
        NWD_REQ(MPlsrInModeSet);
        const AxisRef a = Axis(q.Channel);
        // Input mode 0..2 and inverse 0 or 1 are checked before anything is stored.
        if (!a.node || q.InputMode < 0 || q.InputMode > 2 || !oneOf01(q.IsInverse)) {
            *rv = kRvInvalidArgument;
            return true;
        }
        PulserSetting& p = pulsers_[std::size_t(q.Channel)];
        p.mode = q.InputMode;
        p.inverse = q.IsInverse;
        *rv = fromEngine(a.node->engine->setPulser(a.local, p.gain, p.divider, p.inverse != 0));
        return true;
    }
    case 0x100012D: {
        NWD_REQ(MPlsrInModeGet);
        NWD_REP(MPlsrInModeGet);
        if (!Axis(q.Channel).node) {
            *rv = kRvInvalidArgument;
            return true;
        }
        r.InputMode = pulsers_[std::size_t(q.Channel)].mode;
        r.IsInverse = pulsers_[std::size_t(q.Channel)].inverse;
        *rv = kRvOk;
        return true;
    }
    case 0x100012F: {
        NWD_REQ(MPlsrGainSet);
        const AxisRef a = Axis(q.Channel);
        PulserSetting* p = a.node ? &pulsers_[std::size_t(q.Channel)] : nullptr;
        *rv = p ? fromEngine(a.node->engine->setPulser(a.local, q.GainFactor, q.DivFactor, p->inverse != 0))
                : kRvInvalidArgument;
        // The new gain and divider are kept only after the engine has accepted them.
        if (*rv == kRvOk) p->gain = q.GainFactor, p->divider = q.DivFactor;
        return true;
    }
    case 0x1000131: {
        NWD_REQ(MPlsrGainGet);
        NWD_REP(MPlsrGainGet);
        if (!Axis(q.Channel).node) {
            *rv = kRvInvalidArgument;
            return true;
        }
        r.GainFactor = pulsers_[std::size_t(q.Channel)].gain;
        r.DivFactor = pulsers_[std::size_t(q.Channel)].divider;
        *rv = kRvOk;
        return true;
    }
    case 0x1000133: {
        NWD_REQ(MPlsrHomeMoveStart);
        // Any non-negative home type is accepted, but it is stored only once the home move has
        // started.
        if (q.HomeType < 0) {
            *rv = kRvInvalidArgument;
            return true;
        }
        *rv = pulserMove(q.Channel, int32_t(PulserMode::Home), 0, false, wait);
        if (*rv == kRvOk) pulsers_[std::size_t(q.Channel)].homeType = q.HomeType;
        return true;
    }
    case 0x1000135: {
        NWD_REQ(MPlsrVMoveStart);
        *rv = pulserMove(q.Channel, int32_t(PulserMode::Continuous), 0, false, wait);
        return true;
    }
    case 0x1000137: {
        NWD_REQ(MPlsrMove);
        *rv = pulserMove(q.Channel, int32_t(PulserMode::Relative), q.Distance, q.IsBlocking != 0, wait);
        return true;
    }
    case 0x1000139: {
        NWD_REQ(MPlsrMoveStart);
        *rv = pulserMove(q.Channel, int32_t(PulserMode::Relative), q.Distance, false, wait);
        return true;
    }
    case 0x100013B: {
        NWD_REQ(MPlsrMoveTo);
        *rv = pulserMove(q.Channel, int32_t(PulserMode::Absolute), q.Position, q.IsBlocking != 0, wait);
        return true;
    }
    case 0x100013D: {
        NWD_REQ(MPlsrMoveToStart);
        *rv = pulserMove(q.Channel, int32_t(PulserMode::Absolute), q.Position, false, wait);
        return true;
    }
    // -- Overrides --
    case 0x100013F: {
        // The running move takes the axis's configured speed at today's unit factors.
        NWD_REQ(MOverrideSpeedSet);
        const AxisRef a = Axis(q.Axis);
        // Passes the work speed already in the engine's profile, so the running move picks up a
        // profile set earlier. An idle axis, reported as Ignored, counts as success.
        const MotionError r = a.node->engine->overrideSpeed(a.local, a.node->engine->profile(a.local).workSpeed);
        *rv = r == MotionError::Ignored ? kRvOk : fromEngine(r);
        if (r == MotionError::None) markChanged(a.node);
        return true;
    }
    case 0x1000141: {
        NWD_REQ(MOverrideMove);
        NWD_REP(MOverrideMove);
        *rv = overrideMove(q.Axis, false, q.NewDistance, &r.AppliedState);
        return true;
    }
    case 0x1000143: {
        NWD_REQ(MOverrideMoveTo);
        NWD_REP(MOverrideMoveTo);
        *rv = overrideMove(q.Axis, true, q.NewPosition, &r.AppliedState);
        return true;
    }
    // -- Status: the requests served so far --
    case 0x1000153: {
        NWD_REP(MStReadIOMessageCount);
        // Reports the counter of served requests as kept in ioMessages_.
        r.IOMessageCount = ioMessages_;
        *rv = kRvOk;
        return true;
    }
    // -- Latches --
    case 0x1000155: {
        NWD_REQ(MLtcIsLatched);
        NWD_REP(MLtcIsLatched);
        const AxisRef a = Axis(q.Axis);
        r.IsLatched = a.node->engine->isLatched(a.local) ? 1 : 0;
        *rv = kRvOk;
        return true;
    }
    case 0x1000157: {
        NWD_REQ(MLtcReadLatch);
        NWD_REP(MLtcReadLatch);
        *rv = kRvOk;
        // Latch counters 0..3 are accepted; any other value is refused before the axis is looked
        // up.
        if (q.Counter < 0 || q.Counter > 3) {
            *rv = kRvInvalidArgument;
            return true;
        }
        const AxisRef a = Axis(q.Axis);
        // Counts go back to user units. For example, 5000 counts at a unit distance of 1000 give
        // 5.0.
        r.LatchedPos = double(a.node->engine->latchedValue(a.local, q.Counter)) / get(status_->UnitDist[q.Axis]);
        return true;
    }
    // -- ERC and the manual packet --
    case 0x100015D:
    case 0x100015F: {
        // The two requests share a layout. 0x100015D sets the axis's ERC flag to 1 and the other
        // id sets it to 0.
        static_assert(sizeof(nwsdk::MAdvErcOutRequest) == sizeof(nwsdk::MAdvErcResetRequest));
        NWD_REQ(MAdvErcOut);
        erc_[std::size_t(q.Axis)] = id == 0x100015D ? 1 : 0;
        *rv = kRvOk;
        return true;
    }
    case 0x1000161: {
        // A manual packet comes back as it was sent.
        NWD_REQ(MAdvManualPacket);
        NWD_REP(MAdvManualPacket);
        // Copies exactly as many bytes as the receive buffer holds.
        std::memcpy(r.RecvBuffer, q.SendBuffer, sizeof r.RecvBuffer);
        *rv = kRvOk;
        return true;
    }
    // -- Motion-module digital I/O --
    case 0x1000175: {
        NWD_REQ(MDiOneGet);
        NWD_REP(MDiOneGet);
        *rv = mdioRun(q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        // Motion-module input flags are set only by SetMotionInput.
        if (*rv == kRvOk) r.State = mdiIn_[std::size_t(q.Channel)];
        return true;
    }
    case 0x1000177: {
        NWD_REQ(MDiMultiGet);
        NWD_REP(MDiMultiGet);
        *rv = mdioRun(q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.InputState = pack(q.IniChannel, q.NumChannels, [&](int c) { return int32_t(mdiIn_[std::size_t(c)]); });
        return true;
    }
    case 0x1000179: {
        NWD_REQ(MDoOnePut);
        *rv = mdioRun(q.Channel, 1) && oneOf01(q.OutState) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) mdoOut_[std::size_t(q.Channel)] = uint8_t(q.OutState);
        return true;
    }
    case 0x100017B: {
        NWD_REQ(MDoOneGet);
        NWD_REP(MDoOneGet);
        *rv = mdioRun(q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.OutState = mdoOut_[std::size_t(q.Channel)];
        return true;
    }
    case 0x100017D: {
        NWD_REQ(MDoMultiPut);
        *rv = mdioRun(q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk)
            for (int i = 0; i < q.NumChannels; ++i) mdoOut_[std::size_t(q.IniChannel + i)] = uint8_t(bitOf(q.OutStates, i));
        return true;
    }
    case 0x100017F: {
        NWD_REQ(MDoMultiGet);
        NWD_REP(MDoMultiGet);
        *rv = mdioRun(q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.OutStates = pack(q.IniChannel, q.NumChannels, [&](int c) { return int32_t(mdoOut_[std::size_t(c)]); });
        return true;
    }
    // -- Counters --
    case 0x1000181: {
        NWD_REQ(CEdgeOneSet);
        *rv = cntRun(q.Channel, 1) && oneOf01(q.EdgeMode) ? kRvOk : kRvInvalidArgument;
        // Edge mode 1 makes InjectEdges count two edges per pulse.
        if (*rv == kRvOk) counters_[std::size_t(q.Channel)].edge = q.EdgeMode;
        return true;
    }
    case 0x1000183: {
        NWD_REQ(CEdgeOneGet);
        NWD_REP(CEdgeOneGet);
        *rv = cntRun(q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.EdgeMode = counters_[std::size_t(q.Channel)].edge;
        return true;
    }
    case 0x1000185: {
        NWD_REQ(CEdgeMultiSet);
        *rv = cntRun(q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk)
            for (int i = 0; i < q.NumChannels; ++i) counters_[std::size_t(q.IniChannel + i)].edge = bitOf(q.EdgeModeMask, i);
        return true;
    }
    case 0x1000187: {
        NWD_REQ(CEdgeMultiGet);
        NWD_REP(CEdgeMultiGet);
        *rv = cntRun(q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.EdgeModeMask = pack(q.IniChannel, q.NumChannels, [&](int c) { return counters_[std::size_t(c)].edge; });
        return true;
    }
    case 0x1000189: {
        NWD_REQ(CClearOne);
        *rv = SetCounter(q.Channel, 0) ? kRvOk : kRvInvalidArgument;
        return true;
    }
    case 0x100018B: {
        NWD_REQ(CClearMulti);
        *rv = channelRun(Kind::Cnt, q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk)
            for (int c = q.IniChannel; c < q.IniChannel + q.NumChannels; ++c) SetCounter(c, 0);
        return true;
    }
    case 0x100018D: {
        NWD_REQ(CClearAll);
        const NodeState* n = FindNode(q.NodeID);
        // Covers only this node's counters, from cntBase onward.
        for (int c = n->cntBase; c < n->cntBase + n->cntCount; ++c) SetCounter(c, 0);
        *rv = kRvOk;
        return true;
    }
    case 0x1000191: {
        NWD_REQ(CEnableOneSet);
        *rv = cntRun(q.Channel, 1) && oneOf01(q.Enable) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) counters_[std::size_t(q.Channel)].enable = q.Enable;
        return true;
    }
    case 0x1000193: {
        NWD_REQ(CEnableOneGet);
        NWD_REP(CEnableOneGet);
        *rv = cntRun(q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.IsEnabled = counters_[std::size_t(q.Channel)].enable;
        return true;
    }
    case 0x1000195: {
        NWD_REQ(CEnableMultiSet);
        *rv = cntRun(q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk)
            for (int i = 0; i < q.NumChannels; ++i) counters_[std::size_t(q.IniChannel + i)].enable = bitOf(q.EnableMask, i);
        return true;
    }
    case 0x1000197: {
        NWD_REQ(CEnableMultiGet);
        NWD_REP(CEnableMultiGet);
        *rv = cntRun(q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.EnabledMask = pack(q.IniChannel, q.NumChannels, [&](int c) { return counters_[std::size_t(c)].enable; });
        return true;
    }
    case 0x1000199: {
        NWD_REQ(COverflowFlagGetOne);
        NWD_REP(COverflowFlagGetOne);
        *rv = cntRun(q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.OverflowStatus = counters_[std::size_t(q.Channel)].overflow;
        return true;
    }
    case 0x100019B: {
        NWD_REQ(COverflowFlagGetMulti);
        NWD_REP(COverflowFlagGetMulti);
        *rv = cntRun(q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.OverflowStates = pack(q.IniChannel, q.NumChannels, [&](int c) { return counters_[std::size_t(c)].overflow; });
        return true;
    }
    case 0x100019D: {
        NWD_REQ(COverflowFlagClearOne);
        *rv = cntRun(q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) counters_[std::size_t(q.Channel)].overflow = 0;
        return true;
    }
    case 0x100019F: {
        NWD_REQ(COverflowFlagClearMulti);
        *rv = channelRun(Kind::Cnt, q.IniChannel, q.NumChannels) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk)
            for (int c = q.IniChannel; c < q.IniChannel + q.NumChannels; ++c) counters_[std::size_t(c)].overflow = 0;
        return true;
    }
    case 0x10001A1: {
        NWD_REQ(COverflowFlagClearAll);
        const NodeState* n = FindNode(q.NodeID);
        for (int c = n->cntBase; c < n->cntBase + n->cntCount; ++c) counters_[std::size_t(c)].overflow = 0;
        *rv = kRvOk;
        return true;
    }
    case 0x10001A3: {
        NWD_REQ(CFilterFreqSet);
        *rv = cntRun(q.Channel, 1) && q.FilterFreq >= 0 ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) counters_[std::size_t(q.Channel)].filter = q.FilterFreq;
        return true;
    }
    case 0x10001A5: {
        NWD_REQ(CFilterFreqGet);
        NWD_REP(CFilterFreqGet);
        *rv = cntRun(q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.FilterFreq = counters_[std::size_t(q.Channel)].filter;
        return true;
    }
    // -- Analog inputs and outputs --
    case 0x10001A7: {
        NWD_REQ(AiVoltRangeModeSet);
        *rv = channelRun(Kind::Ai, q.Channel, 1) && q.RangeMode >= 0 && q.RangeMode < kAiRangeCount ? kRvOk
                                                                                                    : kRvInvalidArgument;
        if (*rv == kRvOk) aiRange_[std::size_t(q.Channel)] = q.RangeMode;
        return true;
    }
    case 0x10001A9: {
        NWD_REQ(AiVoltRangeModeGet);
        NWD_REP(AiVoltRangeModeGet);
        *rv = channelRun(Kind::Ai, q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.RangeMode = aiRange_[std::size_t(q.Channel)];
        return true;
    }
    case 0x10001AB: {
        NWD_REQ(AiRangeDigitGet);
        NWD_REP(AiRangeDigitGet);
        *rv = channelRun(Kind::Ai, q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) {
            // In bounds because the Set accepted only modes below kAiRangeCount.
            const AiRange& range = kAiRanges[aiRange_[std::size_t(q.Channel)]];
            r.DigitMin = range.digitMin;
            r.DigitMax = range.digitMax;
        }
        return true;
    }
    case 0x10001AF:
    case 0x10001B1: {
        // A voltage range has no current reading and a current range no voltage.
        static_assert(sizeof(nwsdk::AiVoltGetReply) == sizeof(nwsdk::AiCurrentGetReply));
        NWD_REQ(AiVoltGet);
        NWD_REP(AiVoltGet);
        *rv = channelRun(Kind::Ai, q.Channel, 1) ? kRvOk : kRvInvalidArgument;
        if (*rv != kRvOk) return true;
        const AiRange& range = kAiRanges[aiRange_[std::size_t(q.Channel)]];
        // 0x10001B1 is the current read. It needs a current range, and the voltage read needs a
        // voltage range; both write the same reply field.
        if (range.current != (id == 0x10001B1)) {
            *rv = kRvInvalidArgument;
            return true;
        }
        // Converts the digit last stored for this channel, whether set by a test or by an
        // analog-output loopback.
        r.fVolt = aiValue(get(status_->AiValues[q.Channel]), range);
        return true;
    }
    case 0x10001B3:
    case 0x10001B5:
    // These ids take a raw digit, a voltage or a current. Volts and mA are scaled onto 0..65535
    // before the shared range check.
    case 0x10001B7: {
        int32_t channel = 0;
        double digit = 0;
        if (id == 0x10001B3) {
            NWD_REQ(AoDigitOut);
            channel = q.Channel;
            digit = q.Digit;
        } else {
            static_assert(sizeof(nwsdk::AoVoltOutRequest) == sizeof(nwsdk::AoCurrentOutRequest));
            NWD_REQ(AoVoltOut);
            channel = q.Channel;
            const double top = id == 0x10001B5 ? kAoVoltMax : kAoCurrentMax;
            // For example, 5 V gives round(5/10*65535) = round(32767.5) = 32768. A non-finite
            // value becomes -1 so the check below refuses it.
            digit = std::isfinite(q.fVolt) ? std::round(q.fVolt / top * kAoDigitMax) : -1;
        }
        *rv = channelRun(Kind::Ao, channel, 1) && digit >= 0 && digit <= kAoDigitMax ? kRvOk : kRvInvalidArgument;
        if (*rv != kRvOk) return true;
        AoChannel& o = ao_[std::size_t(channel)];
        o.digit = int32_t(digit);
        // A looped output updates its analog input at once.
        if (o.loopTo >= 0) put(status_->AiValues[o.loopTo], o.digit);
        return true;
    }
    // -- Interlock, kept per node --
    case 0x10001B9: {
        NWD_REQ(IlSet);
        *rv = interlockType(q.Interlock_Type) ? kRvOk : kRvInvalidArgument;
        // Stored in the node's own interlock map, by type.
        if (*rv == kRvOk) FindNode(q.NodeID)->interlock[q.Interlock_Type] = q.bEnable;
        return true;
    }
    case 0x10001BB: {
        NWD_REQ(IlGet);
        NWD_REP(IlGet);
        if (!interlockType(q.Interlock_Type)) {
            *rv = kRvInvalidArgument;
            return true;
        }
        const auto& kept = FindNode(q.NodeID)->interlock;
        const auto it = kept.find(q.Interlock_Type);
        // A type never set reads as disabled.
        r.bIsEnabled = it == kept.end() ? 0 : it->second;
        *rv = kRvOk;
        return true;
    }
    case 0x10001BD: {
        NWD_REQ(IlDisconnectTimeoutSet);
        *rv = q.dwTimeOut >= 0 && interlockType(q.Interlock_Type) ? kRvOk : kRvInvalidArgument;
        // Timeouts are kept by node id and then by type; a negative timeout is refused.
        if (*rv == kRvOk) ilTimeout_[q.NodeID][q.Interlock_Type] = q.dwTimeOut;
        return true;
    }
    case 0x10001BF: {
        NWD_REQ(IlDisconnectTimeoutGet);
        NWD_REP(IlDisconnectTimeoutGet);
        if (!interlockType(q.Interlock_Type)) {
            *rv = kRvInvalidArgument;
            return true;
        }
        const auto& kept = ilTimeout_[q.NodeID];
        const auto it = kept.find(q.Interlock_Type);
        // A type with no stored timeout reads 0.
        r.pdwTimeOut = it == kept.end() ? 0 : it->second;
        *rv = kRvOk;
        return true;
    }
    case 0x10001C1:
    case 0x10001C3:
    case 0x10001C5:
    case 0x10001C7: {
        // Action modes 0..3, two bits per channel in a multi-channel word (16 channels at most).
        int32_t node = 0, kind = 0, first = 0, count = 1, modes = 0;
        if (id == 0x10001C1) {
            NWD_REQ(IlActionModeOneSet);
            node = q.NodeID, kind = q.ModuleType, first = q.Channel, modes = q.ActionMode;
        } else if (id == 0x10001C3) {
            NWD_REQ(IlActionModeOneGet);
            node = q.NodeID, kind = q.ModuleType, first = q.Channel;
        } else if (id == 0x10001C5) {
            NWD_REQ(IlActionModeMultiSet);
            node = q.NodeID, kind = q.ModuleType, first = q.IniChan, count = q.NumChan, modes = q.ActionModes;
        } else {
            NWD_REQ(IlActionModeMultiGet);
            node = q.NodeID, kind = q.ModuleType, first = q.IniChan, count = q.NumChan;
        }
        // The channel count for the module kind bounds the run; an unknown kind gives -1 and is
        // refused.
        const int32_t channels = ilChannels(*FindNode(node), kind);
        const bool one = id == 0x10001C1 || id == 0x10001C3;
        // At most 16 channels fit. Only the single-channel Set checks its mode against 0..3; the
        // multi Set is masked to two bits per channel below.
        if (first < 0 || count < 1 || count > 32 / kActionModeBits || int64_t(first) + count > channels ||
            (one && id == 0x10001C1 && (modes < 0 || modes > 3))) {
            *rv = kRvInvalidArgument;
            return true;
        }
        auto& kept = ilActionMode_[node];
        uint32_t word = 0;
        for (int i = 0; i < count; ++i) {
            const IlKey key{kind, first + i};
            if (id == 0x10001C1 || id == 0x10001C5) {
                // Channel i takes bits 2i and 2i+1; modes 0b1110 over two channels store 2 for
                // first and 3 for first+1.
                kept[key] = int32_t((uint32_t(modes) >> (kActionModeBits * i)) & 3u);
            } else {
                const auto it = kept.find(key);
                // Modes never set read as 0.
                word |= uint32_t(it == kept.end() ? 0 : it->second) << (kActionModeBits * i);
            }
        }
        // Both Get replies are the mode word then ReturnValue.
        if (id == 0x10001C3 || id == 0x10001C7) static_cast<nwsdk::IlActionModeOneGetReply*>(reply)->pdwActionMode = int32_t(word);
        *rv = kRvOk;
        return true;
    }
    // -- Digital channels --
    case 0x10001C9:
    case 0x10001D1:
    case 0x10001E9:
    case 0x10001F9: {
        // Mode and the three logic settings: one value 0 or 1 per channel, kept.
        NWD_REQ(DioModeSet);
        // The mode Set request and the logic Set requests share a layout, so one body reads them
        // all.
        static_assert(sizeof(nwsdk::DioModeSetRequest) == sizeof(nwsdk::DoLogicOneSetRequest));
        *rv = dioOne(q.Channel) && oneOf01(q.InOutMode) ? kRvOk : kRvInvalidArgument;
        if (*rv != kRvOk) return true;
        DioChannel& d = dio_[std::size_t(q.Channel)];
        (id == 0x10001C9 ? d.mode : id == 0x10001D1 ? d.logic : id == 0x10001E9 ? d.inLogic : d.outLogic) = q.InOutMode;
        return true;
    }
    case 0x10001CB:
    case 0x10001D3:
    case 0x10001EB:
    case 0x10001FB: {
        NWD_REQ(DioModeGet);
        NWD_REP(DioModeGet);
        *rv = dioOne(q.Channel) ? kRvOk : kRvInvalidArgument;
        if (*rv != kRvOk) return true;
        const DioChannel& d = dio_[std::size_t(q.Channel)];
        // Same field choice by id as the Set above.
        r.InOutMode = id == 0x10001CB ? d.mode : id == 0x10001D3 ? d.logic : id == 0x10001EB ? d.inLogic : d.outLogic;
        return true;
    }
    case 0x10001CD:
    case 0x10001D5:
    case 0x10001ED:
    case 0x10001FD: {
        NWD_REQ(DioModeMultiSet);
        *rv = dioRun(q.IniChan, q.NumChan) ? kRvOk : kRvInvalidArgument;
        if (*rv != kRvOk) return true;
        for (int i = 0; i < q.NumChan; ++i) {
            DioChannel& d = dio_[std::size_t(q.IniChan + i)];
            (id == 0x10001CD ? d.mode : id == 0x10001D5 ? d.logic : id == 0x10001ED ? d.inLogic : d.outLogic) =
                bitOf(q.InOutModeMask, i);
        }
        return true;
    }
    case 0x10001CF:
    case 0x10001D7:
    case 0x10001EF:
    case 0x10001FF: {
        NWD_REQ(DioModeMultiGet);
        NWD_REP(DioModeMultiGet);
        *rv = dioRun(q.IniChan, q.NumChan) ? kRvOk : kRvInvalidArgument;
        if (*rv != kRvOk) return true;
        r.InOutModeMask = pack(q.IniChan, q.NumChan, [&](int c) {
            const DioChannel& d = dio_[std::size_t(c)];
            return id == 0x10001CF ? d.mode : id == 0x10001D7 ? d.logic : id == 0x10001EF ? d.inLogic : d.outLogic;
        });
        return true;
    }
    case 0x10001DB: {
        // Outputs show in the node's digital state words.
        NWD_REQ(DioOnePut);
        *rv = putOutputs(q.Channel, 1, q.State != 0 ? 1 : 0);
        return true;
    }
    case 0x1000201: {
        NWD_REQ(DoOnePut);
        *rv = putOutputs(q.Channel, 1, q.OutState != 0 ? 1 : 0);
        return true;
    }
    case 0x10001DF: {
        NWD_REQ(DioMultiPut);
        *rv = putOutputs(q.IniChan, q.NumChan, q.States);
        return true;
    }
    case 0x1000205: {
        NWD_REQ(DoMultiPut);
        *rv = putOutputs(q.IniChan, q.NumChan, q.OutStates);
        return true;
    }
    case 0x1000203: {
        NWD_REQ(DoOneGet);
        NWD_REP(DoOneGet);
        *rv = dioOne(q.Channel) ? kRvOk : kRvInvalidArgument;
        // Reports the output latch, which can differ from the input seen on the channel.
        if (*rv == kRvOk) r.OutState = dioBit(q.Channel);
        return true;
    }
    case 0x1000207: {
        NWD_REQ(DoMultiGet);
        NWD_REP(DoMultiGet);
        *rv = dioRun(q.IniChan, q.NumChan) ? kRvOk : kRvInvalidArgument;
        if (*rv == kRvOk) r.OutStates = pack(q.IniChan, q.NumChan, dioBit);
        return true;
    }
    case 0x10001F1: {
        NWD_REQ(DiOneGet);
        NWD_REP(DiOneGet);
        *rv = readInputs(q.Channel, 1, 0, false, &r.InputState);
        return true;
    }
    case 0x10001F3: {
        NWD_REQ(DiMultiGet);
        NWD_REP(DiMultiGet);
        *rv = readInputs(q.IniChan, q.NumChan, 0, false, &r.InputStates);
        return true;
    }
    case 0x10001E1:
    case 0x10001F5: {
        static_assert(sizeof(nwsdk::DioOneFGetRequest) == sizeof(nwsdk::DiOneFGetRequest));
        NWD_REQ(DioOneFGet);
        NWD_REP(DioOneFGet);
        *rv = readInputs(q.Channel, 1, q.CutoffTime_us, true, &r.State);
        return true;
    }
    case 0x10001E3:
    case 0x10001F7: {
        static_assert(sizeof(nwsdk::DioMultiFGetRequest) == sizeof(nwsdk::DiMultiFGetRequest));
        NWD_REQ(DioMultiFGet);
        NWD_REP(DioMultiFGet);
        *rv = readInputs(q.IniChan, q.NumChan, q.CutoffTime_us, true, &r.States);
        return true;
    }
    case 0x10001E5:
    case 0x1000209: {
        static_assert(sizeof(nwsdk::DioPulseOneRequest) == sizeof(nwsdk::DoPulseOneRequest));
        NWD_REQ(DioPulseOne);
        *rv = oneOf01(q.IsOnPulse) ? pulseOutputs(q.Channel, 1, uint32_t(q.IsOnPulse), q.Duration, q.IsWaitPulseEnd != 0, wait)
                                   : kRvInvalidArgument;
        return true;
    }
    case 0x10001E7:
    case 0x100020B: {
        static_assert(sizeof(nwsdk::DioPulseMultiRequest) == sizeof(nwsdk::DoPulseMultiRequest));
        NWD_REQ(DioPulseMulti);
        *rv = pulseOutputs(q.IniChan, q.NumChan, uint32_t(q.OutStates), q.Duration, q.IsWaitPulseEnd != 0, wait);
        return true;
    }
    default: return false;
    }
}

} // namespace nwdaemon
