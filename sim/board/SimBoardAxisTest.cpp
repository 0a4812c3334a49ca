// The test-only C API over the boards' single-axis done poll and end limits.
#include "SimBoard.h"
#include "SimBoardFamiliesTest.h"

using simboard::BoardFamilyState;
using simboard::boardOf;

extern "C" {

// An unknown kind or an axis outside 0..AX_SIM_BOARD_AXES-1 is ignored without effect. Otherwise
// the word and poll count are stored together under the board lock, so a done poll never sees one
// updated without the other.
void axSimBoardForceDoneWord(int kind, int axis, int32_t word, int polls) {
    simboard::SimBoard* b = boardOf(kind);
    if (!b || axis < 0 || axis >= AX_SIM_BOARD_AXES)
        return;
    b->withFamilies([&](BoardFamilyState& s, axiora::sim::MotionEngine&) {
        s.axis[axis].forcedDone = word;
        s.axis[axis].forcedPolls = polls;
    });
}

void axSimBoardSetEndLimits(int kind, int axis, int minusFitted, int32_t minus, int plusFitted, int32_t plus) {
    simboard::SimBoard* b = boardOf(kind);
    if (!b)
        return;
    b->withFamilies([&](BoardFamilyState&, axiora::sim::MotionEngine& e) {
        // A fresh EndLimits replaces both sides at once. Any nonzero fitted flag counts as fitted,
        // and an unfitted side still carries its position value.
        axiora::sim::EndLimits lim;
        lim.minusFitted = minusFitted != 0;
        lim.minus = minus;
        lim.plusFitted = plusFitted != 0;
        lim.plus = plus;
        e.setEndLimits(axis, lim);
    });
}

} // extern "C"
