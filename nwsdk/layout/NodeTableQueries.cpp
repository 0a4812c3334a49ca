/*
 * Answers channel and module questions over a node table by walking its records in table order.
 * Records whose NodeId lies outside 1 to 254 are skipped, and every count read from the daemon is
 * clamped before it indexes anything. The helpers pick a kind's count and slot array from a
 * record, so one loop serves all six kinds. Totals and local numbers use each module's reported
 * channel count, while GlobalOfLocal counts the modules before a channel by the fixed count
 * ChannelsOfType gives for their type.
 */
#include "NodeTableQueries.h"

#include <algorithm>
#include <cstdint>

namespace nwsdk {

namespace {

// Count is clamped to 0..255, the size of Nodes, so a negative Count walks nothing and an
// oversized one stops at the array's end.
int validCount(const _NODE_INFO_TABLE& t) { return std::clamp(t.Count, 0, kNodeRecords); }

bool validNode(const _NODE_INFO& n) { return n.NodeId >= 1 && n.NodeId <= 254; }

int moduleCount(const _NODE_INFO& n, ChannelKind kind) {
    int c = 0;
    switch (kind) {
    case ChannelKind::Dio: c = n.DioModuleCount; break;
    case ChannelKind::Motion: c = n.MotionModuleCount; break;
    case ChannelKind::Ai: c = n.AiModuleCount; break;
    case ChannelKind::Ao: c = n.AoModuleCount; break;
    case ChannelKind::Mdio: c = n.MdioModuleCount; break;
    case ChannelKind::Cnt: c = n.CntModuleCount; break;
    }
    return std::clamp(c, 0, kModuleSlots);
}

const _MODULE_SLOT* slots(const _NODE_INFO& n, ChannelKind kind) {
    switch (kind) {
    case ChannelKind::Dio: return n.DioModules;
    case ChannelKind::Motion: return n.MotionModules;
    case ChannelKind::Ai: return n.AiModules;
    case ChannelKind::Ao: return n.AoModules;
    case ChannelKind::Mdio: return n.MdioModules;
    case ChannelKind::Cnt: return n.CntModules;
    }
    // Reached only for a value outside the enumerators; it still returns a valid array.
    return n.DioModules;
}

int channels(const _MODULE_SLOT& m) { return std::clamp(m.ChannelCount, 0, 32); }

// Whether the module's type is the one the kind's channel check names.
bool checkedType(ChannelKind kind, int type) {
    switch (kind) {
    case ChannelKind::Dio: return type == 0 || type == 1 || type == 5;
    case ChannelKind::Motion: return type == 2;
    case ChannelKind::Ai: return type == 3;
    case ChannelKind::Ao: return type == 4;
    case ChannelKind::Mdio: return type == 6;
    case ChannelKind::Cnt: return type == 7;
    }
    return false;
}

} // namespace

// A fixed count per type within its kind: Dio type 5 gives 16 and Dio type 2 gives 0, so a module
// of another kind adds nothing to sums built from this.
int ChannelsOfType(ChannelKind kind, int type) {
    switch (kind) {
    case ChannelKind::Dio: return type == 0 || type == 1 ? 32 : type == 5 ? 16 : 0;
    case ChannelKind::Motion: return type == 2 ? 2 : 0;
    case ChannelKind::Ai: return type == 3 ? 8 : 0;
    case ChannelKind::Ao: return type == 4 ? 2 : 0;
    case ChannelKind::Mdio: return type == 6 ? 3 : 0;
    case ChannelKind::Cnt: return type == 7 ? 8 : 0;
    }
    return 0;
}

int TotalNodes(const _NODE_INFO_TABLE& t) { return validCount(t); }

// Example: one node with Dio modules of 32 and 16 channels and another with 8 gives 56.
int TotalChannels(const _NODE_INFO_TABLE& t, ChannelKind kind) {
    int total = 0;
    for (int i = 0; i < validCount(t); ++i) {
        const _NODE_INFO& n = t.Nodes[i];
        if (!validNode(n)) continue;
        const _MODULE_SLOT* m = slots(n, kind);
        for (int j = 0; j < moduleCount(n, kind); ++j) total += channels(m[j]);
    }
    return total;
}

// The loop goes on after a match, so when records share nodeId the last one's count is returned; 0
// if none matches.
int ModuleCount(const _NODE_INFO_TABLE& t, ChannelKind kind, int nodeId) {
    int count = 0;
    for (int i = 0; i < validCount(t); ++i)
        if (validNode(t.Nodes[i]) && t.Nodes[i].NodeId == nodeId) count = moduleCount(t.Nodes[i], kind);
    return count;
}

// Only the first record with nodeId is searched; an unmatched moduleIndex there returns 0 without
// trying later records.
int ChannelCount(const _NODE_INFO_TABLE& t, ChannelKind kind, int nodeId, int moduleIndex) {
    for (int i = 0; i < validCount(t); ++i) {
        const _NODE_INFO& n = t.Nodes[i];
        if (!validNode(n) || n.NodeId != nodeId) continue;
        const _MODULE_SLOT* m = slots(n, kind);
        for (int j = 0; j < moduleCount(n, kind); ++j)
            if (m[j].ModuleIndex == moduleIndex) return channels(m[j]);
        return 0;
    }
    return 0;
}

int LocalOfGlobal(const _NODE_INFO_TABLE& t, ChannelKind kind, int global, int* ipAddress, int* nodeId,
                  int* nodeChannel, int* moduleIndex, int* moduleChannel) {
    if (global < 0 || !ipAddress || !nodeId || !nodeChannel || !moduleIndex || !moduleChannel)
        return kInvalidArgument;
    // x counts down through the channels in table order, and base is the node-local number of the
    // current module's first channel, restarting at 0 for each node. Example: node 1 with modules
    // of 32 and 16 channels, global 40: 40-32 leaves 8, then 8-16 gives -8, so moduleChannel is
    // -8+16 = 8 and nodeChannel 32+8 = 40.
    int x = global;
    for (int i = 0; i < validCount(t); ++i) {
        const _NODE_INFO& n = t.Nodes[i];
        if (!validNode(n)) continue;
        const _MODULE_SLOT* m = slots(n, kind);
        int base = 0;
        for (int j = 0; j < moduleCount(n, kind); ++j) {
            const int c = channels(m[j]);
            x -= c;
            if (x < 0) {
                *nodeId = n.NodeId;
                *ipAddress = int(0xC0A80100u | (uint32_t(n.NodeId) & 0xFFu));
                *moduleChannel = x + c;
                *nodeChannel = base + *moduleChannel;
                *moduleIndex = m[j].ModuleIndex;
                return 0;
            }
            base += c;
        }
    }
    // A number at or past the total has no channel.
    return kInvalidArgument;
}

// Example for Dio: an earlier node 1 with types 0 and 5 adds 48; on node 2 a type-0 module at
// index 0 adds 32; channel 3 of the type-5 module at index 1 (range 16) gives 48+32+3 = 83.
int GlobalOfLocal(const _NODE_INFO_TABLE& t, ChannelKind kind, int nodeId, int moduleIndex, int moduleChannel,
                  int* global) {
    if (nodeId < 1 || nodeId > 254 || moduleChannel < 0 || !global) return kInvalidArgument;
    int sum = 0;
    for (int i = 0; i < validCount(t); ++i) {
        const _NODE_INFO& n = t.Nodes[i];
        if (!validNode(n) || n.NodeId > nodeId) continue;
        const _MODULE_SLOT* m = slots(n, kind);
        const int count = moduleCount(n, kind);
        if (n.NodeId < nodeId) {
            for (int j = 0; j < count; ++j) sum += ChannelsOfType(kind, m[j].ModuleType);
            continue;
        }
        for (int j = 0; j < count; ++j) {
            if (m[j].ModuleIndex < moduleIndex) {
                sum += ChannelsOfType(kind, m[j].ModuleType);
            } else if (m[j].ModuleIndex == moduleIndex) {
                // A channel the module does not have is refused: by its type's
                // range, or for a type of another kind by its channel count
                // (at most 32, so the sum cannot overflow).
                const int range = checkedType(kind, m[j].ModuleType) ? ChannelsOfType(kind, m[j].ModuleType) : channels(m[j]);
                if (moduleChannel >= range) return kInvalidArgument;
                sum += moduleChannel;
            }
        }
        // Only the first record with nodeId is used; no later record is visited.
        break;
    }
    *global = sum;
    return 0;
}

} // namespace nwsdk
