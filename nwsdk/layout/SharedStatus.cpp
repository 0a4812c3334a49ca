#include "SharedStatus.h"

#include <atomic>
#include <cmath>

namespace nwsdk {

namespace {

template <typename T>
T load(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

} // namespace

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
