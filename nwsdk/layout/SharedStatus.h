#pragma once
// The status block that the daemon publishes and every client reads: one
// record per global axis, the digital, analog and counter channels, and a
// few bytes per node. Its bytes are a cross-process format; the natural
// layout of these fixed-width fields already puts every field at its
// offset, and the asserts below hold it there.
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace nwsdk {

constexpr int kMaxGlobalAxes = 4554;
constexpr int kDioWordCount = 80960;
constexpr int kAnalogChannelCount = 18216;
constexpr int kNodeSlots = 255;

struct _AXIS_STATUS {
    int32_t CommandCount;
    int32_t FeedbackCount;
    int32_t Speed;
    uint32_t MioStatus;
    int16_t MotionState;
    int16_t HomeFlags;
    int32_t Count5;
};
static_assert(sizeof(_AXIS_STATUS) == 24);
static_assert(offsetof(_AXIS_STATUS, FeedbackCount) == 4);
static_assert(offsetof(_AXIS_STATUS, Speed) == 8);
static_assert(offsetof(_AXIS_STATUS, MioStatus) == 12);
static_assert(offsetof(_AXIS_STATUS, MotionState) == 16);
static_assert(offsetof(_AXIS_STATUS, HomeFlags) == 18);
static_assert(offsetof(_AXIS_STATUS, Count5) == 20);

struct _SHARED_STATUS {
    _AXIS_STATUS AxisStatus[kMaxGlobalAxes];
    double UnitDist[kMaxGlobalAxes];
    double UnitSpeed[kMaxGlobalAxes];
    uint32_t DioWords[kDioWordCount];
    int32_t AiValues[kAnalogChannelCount];
    int32_t CounterValues[kAnalogChannelCount];
    uint8_t NodeSyncCount[kNodeSlots];
    uint8_t NodeSyncTarget[kNodeSlots];
    uint8_t NodeActive[kNodeSlots];
    uint8_t Reserved1[7];
    uint32_t DaemonFlags;
    uint8_t Reserved2[260];
    char DaemonVersion[28];
};
constexpr std::size_t kSharedStatusSize = 652792;
static_assert(sizeof(_SHARED_STATUS) == kSharedStatusSize);
static_assert(offsetof(_SHARED_STATUS, AxisStatus) == 0);
static_assert(offsetof(_SHARED_STATUS, UnitDist) == 109296);
static_assert(offsetof(_SHARED_STATUS, UnitSpeed) == 145728);
static_assert(offsetof(_SHARED_STATUS, DioWords) == 182160);
static_assert(offsetof(_SHARED_STATUS, AiValues) == 506000);
static_assert(offsetof(_SHARED_STATUS, CounterValues) == 578864);
static_assert(offsetof(_SHARED_STATUS, NodeSyncCount) == 651728);
static_assert(offsetof(_SHARED_STATUS, NodeSyncTarget) == 651983);
static_assert(offsetof(_SHARED_STATUS, NodeActive) == 652238);
static_assert(offsetof(_SHARED_STATUS, DaemonFlags) == 652500);
static_assert(offsetof(_SHARED_STATUS, DaemonVersion) == 652764);

// Value sources of the position and count readings.
enum CountSource : int { kSourceCommand = 0, kSourceFeedback = 1, kSourceDeviation = 2, kSourceCount5 = 3 };

// Reading rules over a view of the block. The daemon writes while we read,
// so each field is one relaxed atomic load; two fields of one call may come
// from different updates. No range checks: callers bound axes and nodes.
class SharedStatusReader {
public:
    explicit SharedStatusReader(const _SHARED_STATUS* view) : s_(view) {}

    // Inline: the status reads run at polling rates.
    int32_t CommandCount(int axis) const { return load(s_->AxisStatus[axis].CommandCount); }
    int32_t FeedbackCount(int axis) const { return load(s_->AxisStatus[axis].FeedbackCount); }
    int32_t Count5(int axis) const { return load(s_->AxisStatus[axis].Count5); }
    uint32_t MioStatus(int axis) const { return load(s_->AxisStatus[axis].MioStatus); }
    int16_t MotionState(int axis) const { return load(s_->AxisStatus[axis].MotionState); }
    int16_t HomeFlags(int axis) const { return load(s_->AxisStatus[axis].HomeFlags); }
    double UnitDist(int axis) const { return load(s_->UnitDist[axis]); }
    double UnitSpeed(int axis) const { return load(s_->UnitSpeed[axis]); }

    // Counts: command, feedback, their difference, or the fifth counter.
    int32_t RawCount(int axis, int source) const {
        switch (source) {
        case kSourceCommand: return CommandCount(axis);
        case kSourceFeedback: return FeedbackCount(axis);
        case kSourceDeviation:
            return static_cast<int32_t>(static_cast<uint32_t>(CommandCount(axis)) -
                                        static_cast<uint32_t>(FeedbackCount(axis)));
        case kSourceCount5: return Count5(axis);
        default: return 0;
        }
    }
    // Counts of source 0 to 2 divided by UnitDist; a factor that is 0 or
    // not finite gives 0.0 instead of an infinity or NaN.
    double Position(int axis, int source) const {
        if (unsigned(source) > 2u) return 0.0;
        // Both counters read, the one asked for picked without a branch.
        const double command = CommandCount(axis), feedback = FeedbackCount(axis);
        const double counts = source == kSourceCommand ? command : source == kSourceFeedback ? feedback : command - feedback;
        return perFactor(counts, UnitDist(axis));
    }
    double Speed(int axis) const { return perFactor(load(s_->AxisStatus[axis].Speed), UnitSpeed(axis)); }

    bool IsDone(int axis) const { return MotionState(axis) < 1; }
    bool IsHomeBusy(int axis) const { const int m = MotionState(axis); return m >= 1 && m == 16; }
    bool HomeSucceeded(int axis) const { return (HomeFlags(axis) & 1) != 0; }

    // Digital channel n (not negative): bit n%32 of word n/32.
    int DioBit(int channel) const {
        const uint32_t c = uint32_t(channel);
        return int((load(s_->DioWords[c >> 5]) >> (c & 31u)) & 1u);
    }
    // count (1 to 32) channels from channel n (not negative), the first in bit 0.
    // No branches: the words of the run's first and last channels are read
    // (one word twice when the run stays in it) and the bits past the run
    // masked off.
    uint32_t DioRun(int channel, int count) const {
        count = count < 0 ? 0 : count > 32 ? 32 : count;
        const uint32_t c = uint32_t(channel), last = c + uint32_t(count > 0 ? count - 1 : 0);
        const uint64_t pair = load(s_->DioWords[c >> 5]) | uint64_t(load(s_->DioWords[last >> 5])) << 32;
        return uint32_t((pair >> (c & 31u)) & ((uint64_t{1} << count) - 1));
    }
    int32_t AiValue(int channel) const { return load(s_->AiValues[channel]); }
    int32_t CounterValue(int channel) const { return load(s_->CounterValues[channel]); }

    uint8_t NodeSyncCount(int node) const;
    uint8_t NodeSyncTarget(int node) const;
    int NodeActive(int node) const;
    uint32_t DaemonFlags() const;

private:
    template <typename T>
    static T load(const T& field) {
        return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
    }
    // A quotient that is not finite comes of a factor that is 0 or not finite.
    static double perFactor(double value, double factor) {
        const double q = value / factor;
        return std::isfinite(q) ? q : 0.0;
    }

    const _SHARED_STATUS* s_;
};

// The wait for a node's sync counter to reach its target. When the counter
// stands at 255 and the target at 1 the counter must first wrap to 1.
class NodeSyncWait {
public:
    NodeSyncWait(const SharedStatusReader& reader, int node);
    bool Reached();

private:
    const SharedStatusReader& r_;
    int node_;
    bool awaitWrap_;
};

} // namespace nwsdk
