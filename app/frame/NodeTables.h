#pragma once
// The networked platform's node tables as the frame reads them: the node
// table of the configuration image (one 3,024-byte record per searched node,
// in search order) and the channel numbering of every node's modules.
#include "ByteView.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The node count of the networked block as a loop may use it: 0..253.
int SearchedNodeCount(ByteView nwBlock);
// The NodeTable position p < node count whose NodeId is nodeId; -1 when none.
int NodeRecordPosition(ByteView nwBlock, int nodeId);
// The NodeTable record of position p (an empty view outside the table).
ByteView NodeTableRecord(ByteView nwBlock, int position);
// The NodeInfoList record of position p (an empty view outside the list).
ByteView NodeInfoRecord(ByteView nwBlock, int position);
// The position of an axis's node in the last node search, which is the
// position of its record in the node table: found in the node channel map,
// not by the ids of the table, which a Default clears. -1 when the axis is
// outside the table or its node was not searched.
int AxisNodePosition(int axis);

namespace nodetable {
inline constexpr size_t NodeId = 0;
inline constexpr size_t Active = 8;  // last activity the node watchdog read
} // namespace nodetable

// One node record of the SDK's node table (760 bytes): the id, three words,
// module counts of six kinds, then ten 12-byte slots per kind.
namespace nodeinfo {
enum Kind : int { Dio = 0, Motion = 1, Ai = 2, Ao = 3, MotionDio = 4, Counter = 5, KindCount = 6 };
inline constexpr size_t RecordSize = 760;
inline constexpr size_t NodeId = 0;
constexpr size_t moduleCount(int kind) { return 16 + 4 * static_cast<size_t>(kind); }
inline constexpr int SlotsPerKind = 10;
inline constexpr size_t SlotSize = 12;
constexpr size_t slot(int kind, int index) {
    return 40 + 120 * static_cast<size_t>(kind) + SlotSize * static_cast<size_t>(index);
}
// Inside a slot.
inline constexpr size_t ChannelCount = 0;
inline constexpr size_t ModuleType = 4;
inline constexpr size_t ModuleIndex = 8;
static_assert(slot(Counter, SlotsPerKind) == RecordSize);
} // namespace nodeinfo

// What the node search and the watchdog keep in the networked block: the
// node count and, per searched node, its id, its last activity and its
// information record. They describe the nodes present, not stored work, so
// reading work data from a file puts them back over the file's.
class SearchedNodeTable {
public:
    explicit SearchedNodeTable(ByteView nwBlock);
    void restore(ByteView nwBlock) const;

private:
    struct Node {
        int32_t id;
        int32_t active;
        std::vector<uint8_t> info;
    };
    std::vector<Node> nodes_;
};

// The global channel numbers of every node's modules, per module kind.
struct ModuleEntry {
    int32_t ModuleIndex;
    int32_t ModuleType;
    int32_t ChannelCount;
    int32_t FirstChannel;
    int32_t LastChannel;
};
static_assert(sizeof(ModuleEntry) == 20);

inline constexpr int ModuleEntriesPerNode = 9;
struct NodeChannelRecord {
    int32_t NodeId;
    int32_t ModuleCount;
    ModuleEntry Entries[ModuleEntriesPerNode];
};
static_assert(sizeof(NodeChannelRecord) == 188);

// Totals in this order.
enum ChannelKind : int { ChMotion = 0, ChDio = 1, ChAi = 2, ChAo = 3, ChCounter = 4, ChannelKindCount = 5 };

struct NodeChannelMapData {
    int32_t NodeCount;
    int32_t Totals[ChannelKindCount];
    NodeChannelRecord Nodes[254];
};
static_assert(sizeof(NodeChannelMapData) == 47776);
static_assert(offsetof(NodeChannelMapData, Nodes) == 24);

extern NodeChannelMapData NodeChannelMap;

// Numbers the channels of the node info list of the networked block into
// the map: per kind, on from node to node, within a node by module index.
void BuildNodeChannelMap(ByteView nwBlock, NodeChannelMapData& map);
