#pragma once
// Per-axis unit factors and the in-position check, kept only in the library.
// Several threads read them while another may change them, so each value is
// a relaxed atomic: no lock, no ordering, but no data race either.
#include <atomic>
#include <cstdint>

namespace quen {

class CQuenRTEXEnvMgr {
public:
    static constexpr int kAxes = 32;

    CQuenRTEXEnvMgr();
    virtual ~CQuenRTEXEnvMgr() = default;

    // The callers have checked the axis (0..31); any factor is stored as given.
    int SetUnitDist(int axis, double value);
    int GetUnitDist(int axis, double* value) const;
    int SetUnitSpeed(int axis, double value);
    int GetUnitSpeed(int axis, double* value) const;
    double UnitDist(int axis) const { return unitDist_[axis].load(std::memory_order_relaxed); }
    double UnitSpeed(int axis) const { return unitSpeed_[axis].load(std::memory_order_relaxed); }

    // 1 makes the single-axis completion waits also require the in-position bit.
    void SetInPositionCheck(int axis, int32_t value) { inPosition_[axis].store(value, std::memory_order_relaxed); }
    int32_t InPositionCheck(int axis) const { return inPosition_[axis].load(std::memory_order_relaxed); }

private:
    std::atomic<double> unitDist_[kAxes];
    std::atomic<double> unitSpeed_[kAxes];
    std::atomic<int32_t> inPosition_[kAxes];
};

} // namespace quen
