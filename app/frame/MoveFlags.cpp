/*
 * Holds, per platform, which page moves each axis or node, as relaxed atomics that any thread can
 * read and write. MoveFlagsTable picks the table and its row count by platform number. MoveFlag
 * and SetMoveFlag go through it and check platform, row and column before they touch a cell.
 */
#include "MoveFlags.h"

MoveFlagRow AxisMoveFlagsPci[AxisMoveFlagRows]{};
MoveFlagRow AxisMoveFlagsRtex[AxisMoveFlagRows]{};
MoveFlagRow AxisMoveFlagsMech[AxisMoveFlagRows]{};
MoveFlagRow NodeMoveFlags[NodeMoveFlagRows]{};

MoveFlagRow* MoveFlagsTable(int platform, int* rows) {
    MoveFlagRow* t = nullptr;
    int n = 0;
    switch (platform) {
    case 0: t = AxisMoveFlagsPci; n = AxisMoveFlagRows; break;
    case 1: t = NodeMoveFlags; n = NodeMoveFlagRows; break;
    case 2: t = AxisMoveFlagsRtex; n = AxisMoveFlagRows; break;
    case 3: t = AxisMoveFlagsMech; n = AxisMoveFlagRows; break;
    default: break;
    }
    if (rows) *rows = n;
    return t;
}

int MoveFlag(int platform, int row, int column) {
    int rows = 0;
    MoveFlagRow* t = MoveFlagsTable(platform, &rows);
    if (!t || row < 0 || row >= rows || column < 0 || column >= MoveFlagColumns) return 0;
    return t[row][column].load(std::memory_order_relaxed);
}

void SetMoveFlag(int platform, int row, int column, int value) {
    int rows = 0;
    MoveFlagRow* t = MoveFlagsTable(platform, &rows);
    if (!t || row < 0 || row >= rows || column < 0 || column >= MoveFlagColumns) return;
    t[row][column].store(value, std::memory_order_relaxed);
}

void ClearMoveFlags() {
    // Only the NWIO and PCI tables are zeroed; the RTEX and MECHATROLINK-III tables keep their
    // flags.
    for (auto* t : {NodeMoveFlags, AxisMoveFlagsPci}) {
        int rows = t == NodeMoveFlags ? NodeMoveFlagRows : AxisMoveFlagRows;
        for (int r = 0; r < rows; ++r)
            for (auto& f : t[r]) f.store(0, std::memory_order_relaxed);
    }
}
