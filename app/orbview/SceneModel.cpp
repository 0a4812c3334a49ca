/*
 * Holds the scene state and keeps the recorded path bounded. setPoint always moves the current
 * point but appends it to the path only while plotPath is non-zero. Both setPoint and setMaxElem
 * trim the oldest points until the path fits pathLimit, so lowering maxElem shortens an existing
 * path at once.
 */
#include "SceneModel.h"

#include <algorithm>

namespace orbview {

void SceneModel::reset() {
    axes_.fill(AxisView{});
    path_.clear();
    scale = 1.0;
    maxElem = 2000;
    cube = 1;
    plotPath = 0;
    help = false;
    shownAxes = {0, 1, 2};
    current = {};
}

AxisView* SceneModel::axis(int n) {
    return n >= 0 && n < kAxisSlots ? &axes_[static_cast<std::size_t>(n)] : nullptr;
}

const AxisView* SceneModel::axis(int n) const {
    return n >= 0 && n < kAxisSlots ? &axes_[static_cast<std::size_t>(n)] : nullptr;
}

const AxisView& SceneModel::defaults() {
    static const AxisView d{};
    return d;
}

std::size_t SceneModel::pathLimit() const {
    // A negative maxElem gives a limit of 0, which empties the path. A request of 5000000 is held
    // to 1 << 20.
    return static_cast<std::size_t>(std::clamp(maxElem, 0, kPathHardLimit));
}

void SceneModel::setPoint(double x, double y, double z) {
    current = {x, y, z};
    if (plotPath == 0)
        return;
    path_.push_back(current);
    trimPath();
}

void SceneModel::setMaxElem(int n) {
    maxElem = n;
    trimPath();
}

void SceneModel::trimPath() {
    const std::size_t limit = pathLimit();
    while (path_.size() > limit)
        path_.pop_front();
}

} // namespace orbview
