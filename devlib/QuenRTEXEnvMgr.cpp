#include "QuenRTEXEnvMgr.h"

namespace quen {

CQuenRTEXEnvMgr::CQuenRTEXEnvMgr() {
    for (int i = 0; i < kAxes; ++i) {
        unitDist_[i].store(1.0, std::memory_order_relaxed);
        unitSpeed_[i].store(1.0, std::memory_order_relaxed);
        inPosition_[i].store(0, std::memory_order_relaxed);
    }
}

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

} // namespace quen
