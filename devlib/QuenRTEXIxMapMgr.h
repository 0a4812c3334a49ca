#pragma once
// The interpolation maps set up with IxMapAxes, in the order they were added,
// so the map exports can check a map and find its axes without asking the
// board. Kept only in memory for the life of the library.
#include <cstdint>
#include <mutex>
#include <vector>

namespace quen {

class CIxMapItem {
public:
    CIxMapItem(uint32_t mask, int32_t index) : MapMask(mask), MapIndex(index) {}
    virtual ~CIxMapItem() = default;
    uint32_t MapMask;
    int32_t MapIndex;
};

class CQuenRTEXIxMapMgr {
public:
    virtual ~CQuenRTEXIxMapMgr() = default;

    // 1 when appended, 0 when a map with this index is already listed.
    int AddMap(int32_t mapIndex, uint32_t mapMask);
    // 1 when removed (the first with this index), 0 when absent.
    int RemoveMap(int32_t mapIndex);
    int MapExists(int32_t mapIndex) const;
    // Absent: writes nothing, returns 0.
    int GetMapMask(int32_t mapIndex, int* mask) const;
    // Absent: writes 0, returns 0.
    int GetMapAxisCount(int32_t mapIndex, int* count) const;
    // The first map in list order holding bit (axis & 31); none: writes 0, returns 0.
    int FindMapOfAxis(int32_t axis, int* mapIndex) const;

private:
    const CIxMapItem* find(int32_t mapIndex) const;

    // Exports on several threads change and search the list at once; the
    // lock only keeps the vector whole, it orders nothing.
    mutable std::mutex mutex_;
    std::vector<CIxMapItem> items_;
};

} // namespace quen
