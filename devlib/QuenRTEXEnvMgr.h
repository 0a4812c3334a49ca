#pragma once
// Per-axis unit factors and the in-position check, kept only in the library.
// Several threads read them while another may change them, so each value is
// a relaxed atomic: no lock, no ordering, but no data race either.
#include <atomic>
#include <cstdint>

namespace quen {

class CQuenRTEXWdmMgr;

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

    // Machine-I/O properties: ids 0..3 live on the board (set with 0x300, read
    // with ReadMioProperty), id 4 is the in-position check above. Other ids do
    // nothing. Board failures are raised to the caller.
    static constexpr int kInPositionProperty = 4;
    int SetMioProperty(CQuenRTEXWdmMgr& channel, int axis, int32_t propId, int32_t propVal);
    int GetMioProperty(CQuenRTEXWdmMgr& channel, int axis, int32_t propId, int32_t* propVal) const;

private:
    std::atomic<double> unitDist_[kAxes];
    std::atomic<double> unitSpeed_[kAxes];
    std::atomic<int32_t> inPosition_[kAxes];
};

} // namespace quen
