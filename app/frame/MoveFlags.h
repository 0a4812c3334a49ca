#pragma once
// Which page moves which axis: one row per axis (PCI, RTEX and
// MECHATROLINK-III) or per node id (NWIO), one column per PageIndex of the
// moving page. The frame reads columns 4 to 7 to stop running pages before a
// platform switch, a configuration apply, a lost node and the shut-down.
#include <atomic>

inline constexpr int MoveFlagColumns = 15;
inline constexpr int AxisMoveFlagRows = 64;
inline constexpr int NodeMoveFlagRows = 255;

enum MoveFlagColumn : int {
    MoveHomeReturn = 4,
    MovePointToPoint = 5,
    MoveLinear = 6,
    MoveCircular = 7,
    MoveHelical = 13,
    MoveSpline = 14,
};

using MoveFlagRow = std::atomic<int>[MoveFlagColumns];

extern MoveFlagRow AxisMoveFlagsPci[AxisMoveFlagRows];
extern MoveFlagRow AxisMoveFlagsRtex[AxisMoveFlagRows];
extern MoveFlagRow AxisMoveFlagsMech[AxisMoveFlagRows];
extern MoveFlagRow NodeMoveFlags[NodeMoveFlagRows];

// The table of a platform (0 PCI, 1 NWIO by node id, 2 RTEX, 3 MECH) and its
// row count; null and 0 for anything else.
MoveFlagRow* MoveFlagsTable(int platform, int* rows = nullptr);

// One flag; out-of-range platform, row or column reads 0 and writes nothing.
int MoveFlag(int platform, int row, int column);
void SetMoveFlag(int platform, int row, int column, int value);

// Zeroes the NWIO and PCI tables, as the main unit does at start.
void ClearMoveFlags();
