#include "SharedStatus.h"

#include <atomic>
#include <cmath>

namespace nwsdk {

namespace {

template <typename T>
T load(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

double perFactor(double value, double factor) {
    if (factor == 0.0 || !std::isfinite(factor)) return 0.0;
    return value / factor;
}

} // namespace

int32_t SharedStatusReader::CommandCount(int axis) const { return load(s_->AxisStatus[axis].CommandCount); }
int32_t SharedStatusReader::FeedbackCount(int axis) const { return load(s_->AxisStatus[axis].FeedbackCount); }
int32_t SharedStatusReader::Count5(int axis) const { return load(s_->AxisStatus[axis].Count5); }
uint32_t SharedStatusReader::MioStatus(int axis) const { return load(s_->AxisStatus[axis].MioStatus); }
int16_t SharedStatusReader::MotionState(int axis) const { return load(s_->AxisStatus[axis].MotionState); }
int16_t SharedStatusReader::HomeFlags(int axis) const { return load(s_->AxisStatus[axis].HomeFlags); }
double SharedStatusReader::UnitDist(int axis) const { return load(s_->UnitDist[axis]); }
double SharedStatusReader::UnitSpeed(int axis) const { return load(s_->UnitSpeed[axis]); }

int32_t SharedStatusReader::RawCount(int axis, int source) const {
    switch (source) {
    case kSourceCommand: return CommandCount(axis);
    case kSourceFeedback: return FeedbackCount(axis);
    case kSourceDeviation:
        return static_cast<int32_t>(static_cast<uint32_t>(CommandCount(axis)) - static_cast<uint32_t>(FeedbackCount(axis)));
    case kSourceCount5: return Count5(axis);
    default: return 0;
    }
}

double SharedStatusReader::Position(int axis, int source) const {
    double counts = 0.0;
    switch (source) {
    case kSourceCommand: counts = CommandCount(axis); break;
    case kSourceFeedback: counts = FeedbackCount(axis); break;
    case kSourceDeviation: counts = double(CommandCount(axis)) - double(FeedbackCount(axis)); break;
    default: return 0.0;
    }
    return perFactor(counts, UnitDist(axis));
}

double SharedStatusReader::Speed(int axis) const {
    return perFactor(load(s_->AxisStatus[axis].Speed), UnitSpeed(axis));
}

int SharedStatusReader::DioBit(int channel) const {
    const uint32_t word = load(s_->DioWords[channel / 32]);
    return int((word >> (channel % 32)) & 1u);
}

uint32_t SharedStatusReader::DioRun(int channel, int count) const {
    if (count <= 0) return 0;
    if (count > 32) count = 32;
    const int word = channel / 32;
    const int bit = channel % 32;
    uint64_t bits = load(s_->DioWords[word]) >> bit;
    if (bit + count > 32) bits |= uint64_t(load(s_->DioWords[word + 1])) << (32 - bit);
    const uint64_t mask = count == 32 ? 0xFFFFFFFFull : ((1ull << count) - 1);
    return uint32_t(bits & mask);
}

int32_t SharedStatusReader::AiValue(int channel) const { return load(s_->AiValues[channel]); }
int32_t SharedStatusReader::CounterValue(int channel) const { return load(s_->CounterValues[channel]); }
uint8_t SharedStatusReader::NodeSyncCount(int node) const { return load(s_->NodeSyncCount[node]); }
uint8_t SharedStatusReader::NodeSyncTarget(int node) const { return load(s_->NodeSyncTarget[node]); }
int SharedStatusReader::NodeActive(int node) const { return load(s_->NodeActive[node]); }
uint32_t SharedStatusReader::DaemonFlags() const { return load(s_->DaemonFlags); }

NodeSyncWait::NodeSyncWait(const SharedStatusReader& reader, int node)
    : r_(reader), node_(node),
      awaitWrap_(reader.NodeSyncCount(node) == 255 && reader.NodeSyncTarget(node) == 1) {}

bool NodeSyncWait::Reached() {
    const uint8_t count = r_.NodeSyncCount(node_);
    if (awaitWrap_) {
        if (count != 1) return false;
        awaitWrap_ = false;
    }
    return count >= r_.NodeSyncTarget(node_);
}

} // namespace nwsdk
