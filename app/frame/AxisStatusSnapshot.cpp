/*
 * Defines the shared status arrays and in-use flags, starting zeroed, and the two resets that zero
 * them slot by slot with relaxed stores.
 */
#include "AxisStatusSnapshot.h"

AxisStatusArrays AxisStatusSnapshot{};
std::atomic<int> AxisInUse[MaxAxes]{};

void ClearAxisReadyState() {
    for (int i = 0; i < MaxAxes; ++i) {
        AxisStatusSnapshot.Alarm[i].store(0, std::memory_order_relaxed);
        AxisStatusSnapshot.Ready[i].store(0, std::memory_order_relaxed);
        AxisInUse[i].store(0, std::memory_order_relaxed);
    }
}

// ServoOn, positions, speeds and latches are left as they are.
void ClearAxisStatusWords() {
    for (int i = 0; i < MaxAxes; ++i) {
        AxisStatusSnapshot.MioStatus[i].store(0, std::memory_order_relaxed);
        AxisStatusSnapshot.MotionState[i].store(0, std::memory_order_relaxed);
    }
}
