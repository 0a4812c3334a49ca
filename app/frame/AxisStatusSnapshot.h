#pragma once
// Per-axis status written only by the status poller and read everywhere
// without a lock: each element is one relaxed atomic, stored once per pass,
// so a reader may see values of two passes side by side but never a torn one.
#include <atomic>

inline constexpr int MaxAxes = 64;

struct AxisStatusArrays {
    std::atomic<int> ServoOn[MaxAxes];
    // CmMotionState on PCI and NWIO; the device's single-axis or map state on
    // RTEX and MECHATROLINK-III. Outside 0..16 it is an error code.
    std::atomic<int> MotionState[MaxAxes];
    std::atomic<int> MioStatus[MaxAxes];
    std::atomic<double> CmdPos[MaxAxes];
    std::atomic<double> FeedPos[MaxAxes];
    std::atomic<double> CmdSpeed[MaxAxes];
    std::atomic<double> FeedSpeed[MaxAxes];
    std::atomic<double> Latch[4][MaxAxes];  // PCI only
    std::atomic<int> Alarm[MaxAxes];        // PCI and NWIO: MioStatus & 2; else 0
    std::atomic<int> Ready[MaxAxes];        // stopped, not in use, no alarm
};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<double>::is_always_lock_free);

extern AxisStatusArrays AxisStatusSnapshot;

// 1 while a page's move holds the axis with its controls locked.
extern std::atomic<int> AxisInUse[MaxAxes];

// Clears Alarm, AxisInUse and Ready of every axis (start, platform switch).
void ClearAxisReadyState();
// Clears MioStatus and MotionState of every axis (platform switch): each
// platform has its own bit layout, and a word of the platform left (PCI's
// in-position bit is a board's alarm bit) must not be read by the next one
// before its first poll.
void ClearAxisStatusWords();
