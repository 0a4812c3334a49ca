#pragma once
// The state of the 3D scene: what was set, per motion axis, and the path of
// recorded points. Plain data, no drawing.
#include <array>
#include <cstddef>
#include <deque>

namespace orbview {

struct Point3 {
    double x = 0, y = 0, z = 0;
};

struct AxisView {
    double angle = 0.0;      // degrees
    double translate = 0.0;  // in scene units (the cube is 1 wide)
    double min = -20000.0;
    double max = 20000.0;
};

class SceneModel {
public:
    static constexpr int kAxisSlots = 256;
    // The path never keeps more points than this, whatever SetMaxElem asked.
    static constexpr int kPathHardLimit = 1 << 20;

    SceneModel() { reset(); }
    void reset();

    // nullptr for an axis number outside the slots.
    AxisView* axis(int n);
    const AxisView* axis(int n) const;
    static const AxisView& defaults();

    void setPoint(double x, double y, double z);
    void setMaxElem(int n);
    void clearPath() { path_.clear(); }

    double scale = 1.0;
    int maxElem = 2000;
    int cube = 1;
    int plotPath = 0;
    bool help = false;
    std::array<int, 3> shownAxes{0, 1, 2};
    Point3 current;

    const std::deque<Point3>& path() const { return path_; }
    std::size_t pathLimit() const;

private:
    void trimPath();
    std::array<AxisView, kAxisSlots> axes_{};
    std::deque<Point3> path_;
};

} // namespace orbview
