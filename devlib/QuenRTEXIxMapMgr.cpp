/*
 * Keeps the interpolation maps in a vector searched linearly. Each public method takes the mutex,
 * and find relies on it already being held.
 */
#include "QuenRTEXIxMapMgr.h"

#include <bit>

namespace quen {

// Returns the first item with this index; the pointer stays valid only while the lock is held and
// the vector is unchanged.
const CIxMapItem* CQuenRTEXIxMapMgr::find(int32_t mapIndex) const {
    for (const CIxMapItem& item : items_)
        if (item.MapIndex == mapIndex)
            return &item;
    return nullptr;
}

int CQuenRTEXIxMapMgr::AddMap(int32_t mapIndex, uint32_t mapMask) {
    std::lock_guard lock(mutex_);
    if (find(mapIndex))
        return 0;
    items_.emplace_back(mapMask, mapIndex);
    return 1;
}

int CQuenRTEXIxMapMgr::RemoveMap(int32_t mapIndex) {
    std::lock_guard lock(mutex_);
    // Returns right after erase, so the invalidated iterator is never advanced.
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->MapIndex == mapIndex) {
            items_.erase(it);
            return 1;
        }
    return 0;
}

int CQuenRTEXIxMapMgr::MapExists(int32_t mapIndex) const {
    std::lock_guard lock(mutex_);
    return find(mapIndex) ? 1 : 0;
}

int CQuenRTEXIxMapMgr::GetMapMask(int32_t mapIndex, int* mask) const {
    std::lock_guard lock(mutex_);
    const CIxMapItem* item = find(mapIndex);
    if (!item)
        return 0;
    *mask = static_cast<int>(item->MapMask);
    return 1;
}

int CQuenRTEXIxMapMgr::GetMapAxisCount(int32_t mapIndex, int* count) const {
    std::lock_guard lock(mutex_);
    const CIxMapItem* item = find(mapIndex);
    *count = item ? std::popcount(item->MapMask) : 0;
    return item ? 1 : 0;
}

int CQuenRTEXIxMapMgr::FindMapOfAxis(int32_t axis, int* mapIndex) const {
    std::lock_guard lock(mutex_);
    // Only the low five bits of the axis pick the bit, so axis 33 matches the same maps as axis 1.
    const uint32_t bit = 1u << (axis & 31);
    for (const CIxMapItem& item : items_)
        if (item.MapMask & bit) {
            *mapIndex = item.MapIndex;
            return 1;
        }
    *mapIndex = 0;
    return 0;
}

} // namespace quen
