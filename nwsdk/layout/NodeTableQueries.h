#pragma once
// Counting and numbering over a node table: channel totals per kind, module
// and channel counts of a node, and the conversions between global channel
// numbers and (node, module, channel). Counts from the daemon are clamped
// (modules 0 to 10, channels 0 to 32) and a record whose NodeId is outside
// 1 to 254 holds no node, so no record can lead a walk out of bounds.
#include "NodeInfo.h"

namespace nwsdk {

enum class ChannelKind { Dio, Motion, Ai, Ao, Mdio, Cnt };

constexpr int kInvalidArgument = -100;

// Channels a module of that type has in the global numbering (0 for a type
// of another kind).
int ChannelsOfType(ChannelKind kind, int moduleType);

int TotalNodes(const _NODE_INFO_TABLE& t);
int TotalChannels(const _NODE_INFO_TABLE& t, ChannelKind kind);
int ModuleCount(const _NODE_INFO_TABLE& t, ChannelKind kind, int nodeId);
int ChannelCount(const _NODE_INFO_TABLE& t, ChannelKind kind, int nodeId, int moduleIndex);

// 0 or -100. Outputs are written only on success, in the order NodeID,
// IpAddress, ModuleChannel, NodeChannel, ModuleIndex; NodeChannel is
// computed from the ModuleChannel just stored.
int LocalOfGlobal(const _NODE_INFO_TABLE& t, ChannelKind kind, int global, int* ipAddress, int* nodeId,
                  int* nodeChannel, int* moduleIndex, int* moduleChannel);
// 0 or -100.
int GlobalOfLocal(const _NODE_INFO_TABLE& t, ChannelKind kind, int nodeId, int moduleIndex, int moduleChannel,
                  int* global);

} // namespace nwsdk
