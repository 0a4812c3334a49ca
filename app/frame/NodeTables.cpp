/*
 * Reads the networked block's node table and node info list through fixed ByteView offsets.
 * SearchedNodeTable copies the searched nodes' records so they can be written back over another
 * block. BuildNodeChannelMap numbers every node's module channels into NodeChannelMap.
 * AxisNodePosition finds an axis's node by searching that map, so it finds nothing until the map
 * has been built.
 */
#include "NodeTables.h"

#include "MainForm.h"
#include "MotionConfig.h"
#include "PlatformValues.h"
#include "WorkDataImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Zero-initialized, so the node count is 0 until NumberNodeChannels fills it.
NodeChannelMapData NodeChannelMap{};

namespace {
motioncfg::NwioConfigImage nwImage(ByteView nwBlock) {
    return motioncfg::NwioConfigImage(nwBlock.sub(workdata::configImageOffset(1), workdata::configImageSize(1)));
}
} // namespace

int SearchedNodeCount(ByteView nwBlock) {
    return nwImage(nwBlock).nodeCount();
}

ByteView NodeTableRecord(ByteView nwBlock, int position) {
    // Valid positions are 0..252, one per record.
    if (position < 0 || position >= 253)
        return {};
    return nwBlock.sub(workdata::NodeTableOffset + workdata::NodeTableRecordSize * size_t(position),
                       workdata::NodeTableRecordSize);
}

ByteView NodeInfoRecord(ByteView nwBlock, int position) {
    if (position < 0 || position >= 253)
        return {};
    // The stride and the view's length come from different constants.
    return nwBlock.sub(workdata::NodeInfoListOffset + workdata::NodeInfoRecordSize * size_t(position),
                       nodeinfo::RecordSize);
}

// Copies each searched position's id, activity and whole info record.
SearchedNodeTable::SearchedNodeTable(ByteView nwBlock) {
    const int count = SearchedNodeCount(nwBlock);
    for (int p = 0; p < count; ++p) {
        const ByteView rec = NodeTableRecord(nwBlock, p);
        const ByteView info = NodeInfoRecord(nwBlock, p);
        nodes_.push_back({rec.i32(nodetable::NodeId), rec.i32(nodetable::Active),
                          std::vector<uint8_t>(info.data(), info.data() + info.size())});
    }
}

void SearchedNodeTable::restore(ByteView nwBlock) const {
    nwBlock.setI32(workdata::NodeCountOffset, int32_t(nodes_.size()));
    for (size_t p = 0; p < nodes_.size(); ++p) {
        const ByteView rec = NodeTableRecord(nwBlock, int(p));
        rec.setI32(nodetable::NodeId, nodes_[p].id);
        rec.setI32(nodetable::Active, nodes_[p].active);
        const ByteView info = NodeInfoRecord(nwBlock, int(p));
        // The info bytes are copied only when the views have the same size. An empty view, for
        // example, gets nothing.
        if (info.size() == nodes_[p].info.size())
            std::memcpy(info.data(), nodes_[p].info.data(), info.size());
    }
}

int NodeRecordPosition(ByteView nwBlock, int nodeId) {
    return nwImage(nwBlock).findNode(nodeId);
}

int AxisNodePosition(int axis) {
    if (axis < 0 || axis >= AxisTableSize)
        return -1;
    const int nodeId = AxisNodeMap[axis].NodeId;
    // Clamping the count keeps a bad count from indexing past Nodes.
    const int nodes = std::clamp<int>(NodeChannelMap.NodeCount, 0, motioncfg::MaxNodes);
    for (int p = 0; p < nodes; ++p)
        if (NodeChannelMap.Nodes[p].NodeId == nodeId)
            return p;
    return -1;
}

namespace {

// The kinds searched for a module index, in order, with their total.
struct KindOrder {
    int kind;
    int total;
};
// MotionDio is absent, so its modules are neither counted nor numbered. When two kinds share an
// index, the earlier kind in this order takes it.
constexpr KindOrder SearchOrder[] = {
    {nodeinfo::Dio, ChDio}, {nodeinfo::Motion, ChMotion}, {nodeinfo::Ai, ChAi},
    {nodeinfo::Ao, ChAo},   {nodeinfo::Counter, ChCounter},
};

// Clamps the count to 0..10: -3 gives 0 and 12 gives 10.
int countOf(ByteView rec, int kind) {
    const int n = rec.i32(nodeinfo::moduleCount(kind));
    return n < 0 ? 0 : (n > nodeinfo::SlotsPerKind ? nodeinfo::SlotsPerKind : n);
}

// Channel counts come from the network: sums are kept within int32.
int32_t sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

} // namespace

// The totals are zeroed once and then carried from node to node. Example: a node with Dio at index
// 0 (16 ch), Ai at index 1 (4 ch) and Dio at index 2 (8 ch) gets Dio 0..15, Ai 0..3 and Dio
// 16..23. The next node's Dio channels then start at 24.
void BuildNodeChannelMap(ByteView nwBlock, NodeChannelMapData& map) {
    const int nodes = SearchedNodeCount(nwBlock);
    map.NodeCount = nodes;
    std::memset(map.Totals, 0, sizeof map.Totals);
    for (int p = 0; p < nodes; ++p) {
        const ByteView rec = NodeInfoRecord(nwBlock, p);
        NodeChannelRecord& out = map.Nodes[p];
        out.NodeId = rec.i32(nodeinfo::NodeId);
        int m = 0;
        // If the node has no modules, highest stays -1 and the numbering loop runs no pass.
        int highest = -1;
        for (const auto& k : SearchOrder) {
            const int n = countOf(rec, k.kind);
            m += n;
            for (int s = 0; s < n; ++s) {
                const int idx = rec.i32(nodeinfo::slot(k.kind, s) + nodeinfo::ModuleIndex);
                if (idx > highest)
                    highest = idx;
            }
        }
        out.ModuleCount = m;
        // A node with more modules than entries keeps the first ones; the
        // search ends after the highest index present, whatever is missing.
        const int wanted = m < ModuleEntriesPerNode ? m : ModuleEntriesPerNode;
        int e = 0;
        for (int j = 0; e < wanted && j <= highest; ++j) {
            for (const auto& k : SearchOrder) {
                bool found = false;
                const int n = countOf(rec, k.kind);
                for (int s = 0; s < n && e < wanted; ++s) {
                    const size_t slot = nodeinfo::slot(k.kind, s);
                    if (rec.i32(slot + nodeinfo::ModuleIndex) != j)
                        continue;
                    found = true;
                    ModuleEntry& entry = out.Entries[e++];
                    entry.ModuleIndex = j;
                    entry.ModuleType = rec.i32(slot + nodeinfo::ModuleType);
                    entry.ChannelCount = rec.i32(slot + nodeinfo::ChannelCount);
                    map.Totals[k.total] = sat32(int64_t(map.Totals[k.total]) + entry.ChannelCount);
                    // First and last are derived from the total after adding. For a total of 16
                    // plus 8 channels, first is 16 and last is 23. A module with 0 channels gets
                    // last = first - 1.
                    entry.FirstChannel = sat32(int64_t(map.Totals[k.total]) - entry.ChannelCount);
                    entry.LastChannel = sat32(int64_t(map.Totals[k.total]) - 1);
                }
                // Only one kind is taken per index. A later kind with the same index is skipped.
                if (found)
                    break;
            }
        }
    }
}

void TMainForm::NumberNodeChannels() { BuildNodeChannelMap(WorkDataBlock(1), NodeChannelMap); }
