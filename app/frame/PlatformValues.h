#pragma once
// Process-wide values of the platform binding. The binding writes them on
// the GUI thread; pages and their workers test LibraryLoaded and AxesPresent
// before every motion call, so those two are atomics.
#include <atomic>
#include <cstdint>

// 1 when the device-library object of the platform was made and its library
// loaded.
extern std::atomic<int> LibraryLoaded;
// 1 when the bound platform has axes (RTEX and MECHATROLINK-III at start:
// whenever the device loaded).
extern std::atomic<int> AxesPresent;
// Last result of eGnLoad, eGnSearchDevice or eGnReSearchDevice; 777 before any.
extern int NwioLoadResult;
// Node count and time-out (ms) passed to the node search.
extern int NodeSearchCount;
extern int NodeSearchTimeout;
// Expert mode of the pages (krx.ini EXPERT).
extern int ExpertMode;

// Networked platform: which node, channel and module carry axis n.
struct AxisNodeEntry {
    int32_t NodeId;
    int32_t Channel;
    int32_t ModuleIndex;
};
static_assert(sizeof(AxisNodeEntry) == 12);
extern AxisNodeEntry AxisNodeMap[64];
// The node-id output pages hand to eGnLocalAxis_Get (GUI thread only); it
// carries nothing from one call to the next.
extern int LocalAxisNodeId;

// The result of eGnLoad when the daemon is not ready.
inline constexpr int NwioDaemonNotReady = -20006;
// No table of the program holds more than this many axes.
inline constexpr int AxisTableSize = 64;

// A count reported by a library, as the program keeps it: 0..64.
constexpr int LimitAxisCount(int count) {
    return count < 0 ? 0 : (count > AxisTableSize ? AxisTableSize : count);
}
