/*
 * Out-of-line reads of the per-node bytes and the daemon flags, each a single relaxed atomic load,
 * plus the wait on a node's sync counter.
 */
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

uint8_t SharedStatusReader::NodeSyncCount(int node) const { return load(s_->NodeSyncCount[node]); }
uint8_t SharedStatusReader::NodeSyncTarget(int node) const { return load(s_->NodeSyncTarget[node]); }
int SharedStatusReader::NodeActive(int node) const { return load(s_->NodeActive[node]); }
uint32_t SharedStatusReader::DaemonFlags() const { return load(s_->DaemonFlags); }

NodeSyncWait::NodeSyncWait(const SharedStatusReader& reader, int node)
    : r_(reader), node_(node),
      awaitWrap_(reader.NodeSyncCount(node) == 255 && reader.NodeSyncTarget(node) == 1) {}

// Example: built at count 255 and target 1, this returns false until the count reads 1; without
// awaitWrap_, 255 >= 1 would succeed at once.
bool NodeSyncWait::Reached() {
    const uint8_t count = r_.NodeSyncCount(node_);
    if (awaitWrap_) {
        if (count != 1) return false;
        awaitWrap_ = false;
    }
    return count >= r_.NodeSyncTarget(node_);
}

} // namespace nwsdk
