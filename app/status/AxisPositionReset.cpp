/*
 * Zeroes an axis's positions 0 and 1 through the motion library that matches DevicePlatform, and
 * repeats that for each reported axis.
 */
#include "AxisPositionReset.h"

#include "AxisStatusSnapshot.h"
#include "PlatformValues.h"
#include "ProcessValues.h"
#include "SelLib.h"

void ResetAxisPosition(int axis) {
    switch (DevicePlatform.load()) {
    case PlatformRtex:
        CCxLib::xStSetPosition(axis, 0, 0.0);
        CCxLib::xStSetPosition(axis, 1, 0.0);
        break;
    case PlatformMechatrolink:
        CCcLib::cStSetPosition(axis, 0, 0.0);
        CCcLib::cStSetPosition(axis, 1, 0.0);
        break;
    default:
        CKrxLibBase::cmStPosition_Set(axis, 0, 0.0);
        CKrxLibBase::cmStPosition_Set(axis, 1, 0.0);
        break;
    }
}

void ResetAllAxisPositions() {
    const int axes = AxisCount.load();
    // The loop stops at MaxAxes even when AxisCount reports more.
    for (int a = 0; a < axes && a < MaxAxes; ++a)
        ResetAxisPosition(a);
}
