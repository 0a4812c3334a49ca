/*
 * Stores the unit factors and the in-position flag of each axis in atomics, and splits machine-I/O
 * properties between the board and the library.
 */
#include "QuenRTEXEnvMgr.h"

#include "QuenRTEXWdmMgr.h"

namespace quen {

// Each axis starts with both factors at 1.0 and the in-position check off.
CQuenRTEXEnvMgr::CQuenRTEXEnvMgr() {
    for (int i = 0; i < kAxes; ++i) {
        unitDist_[i].store(1.0, std::memory_order_relaxed);
        unitSpeed_[i].store(1.0, std::memory_order_relaxed);
        inPosition_[i].store(0, std::memory_order_relaxed);
    }
}

// Always returns 1, and the axis index is not checked here, so callers must keep it within 0..31.
int CQuenRTEXEnvMgr::SetUnitDist(int axis, double value) {
    unitDist_[axis].store(value, std::memory_order_relaxed);
    return 1;
}

int CQuenRTEXEnvMgr::GetUnitDist(int axis, double* value) const {
    *value = UnitDist(axis);
    return 1;
}

int CQuenRTEXEnvMgr::SetUnitSpeed(int axis, double value) {
    unitSpeed_[axis].store(value, std::memory_order_relaxed);
    return 1;
}

int CQuenRTEXEnvMgr::GetUnitSpeed(int axis, double* value) const {
    *value = UnitSpeed(axis);
    return 1;
}

// Ids 0..3 go to the board and id 4 stays local. Negative or larger ids change nothing yet still
// return 1.
int CQuenRTEXEnvMgr::SetMioProperty(CQuenRTEXWdmMgr& channel, int axis, int32_t propId, int32_t propVal) {
    if (propId >= 0 && propId < kInPositionProperty)
        channel.Send(0x300, axis, propId, propVal);
    else if (propId == kInPositionProperty)
        SetInPositionCheck(axis, propVal);
    return 1;
}

int CQuenRTEXEnvMgr::GetMioProperty(CQuenRTEXWdmMgr& channel, int axis, int32_t propId, int32_t* propVal) const {
    if (propId >= 0 && propId < kInPositionProperty)
        channel.ReadMioProperty(axis, propId, propVal);
    else if (propId == kInPositionProperty)
        *propVal = InPositionCheck(axis);
    return 1;
}

} // namespace quen
