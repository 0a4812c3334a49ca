#pragma once
// The networked nodes as the configuration image keeps them, with every
// count bounded by its table.
#include "WorkDataImage.h"

namespace statusnodes {

inline constexpr int NodeTableRecords = 254;
inline constexpr int MaxModules = 10;

// NodeCount of the networked block, 0..254.
inline int Count() {
    const int n = WorkDataBlock(1).i32(workdata::NodeCountOffset);
    return n < 0 ? 0 : (n > NodeTableRecords ? NodeTableRecords : n);
}
// NodeTable record i: NodeId and Active.
inline int TableNodeId(int i) {
    return WorkDataBlock(1).i32(workdata::NodeTableOffset + workdata::NodeTableRecordSize * size_t(i));
}
inline int TableActive(int i) {
    return WorkDataBlock(1).i32(workdata::NodeTableOffset + workdata::NodeTableRecordSize * size_t(i) + 8);
}
// NodeInfoList record i: NodeId and the motion-module count (0..10).
inline int InfoNodeId(int i) {
    return WorkDataBlock(1).i32(workdata::NodeInfoListOffset + workdata::NodeInfoRecordSize * size_t(i));
}
inline int InfoMotionModules(int i) {
    const int n = WorkDataBlock(1).i32(workdata::NodeInfoListOffset + workdata::NodeInfoRecordSize * size_t(i) + 20);
    return n < 0 ? 0 : (n > MaxModules ? MaxModules : n);
}

} // namespace statusnodes
