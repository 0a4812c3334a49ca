#pragma once
// The speed graph's plot widget: two plot channels (command, feedback) in
// two colours over a grid with axis values. Each trace keeps at most
// MaxPoints points; a frame draws per pixel column the first, lowest,
// highest and last value of the points falling into it, so its cost follows
// the width, not the number of points. When x passes the range's maximum
// the range scrolls on with its width kept.
#include <QWidget>

#include <deque>
#include <functional>

class TQuenGraph : public QWidget {
public:
    static constexpr int Plots = 2;
    static constexpr std::size_t MaxPoints = 200000;

    explicit TQuenGraph(QWidget* parent);

    // plot -1: every plot.
    void DeletePlot(int plot);
    void SetXAxisRange(int axis, double min, double max, int redraw);
    void SetChartPause(int pause);
    void PlotChart(int plot, const double* x, const double* y, int count);
    void UpdatePlot();
    double XAxisRangeMin() const { return xMin_; }
    double XAxisRangeMax() const { return xMax_; }
    void setYAxisRangeMax(double v) { yMax_ = v; update(); }
    void setYAxisRangeMin(double v) { yMin_ = v; update(); }
    double YAxisRangeMax() const { return yMax_; }
    double YAxisRangeMin() const { return yMin_; }

    std::function<void()> onDblClick;

    struct Point {
        double x;
        double y;
    };
    // A plot number it does not have reads as an empty trace.
    const std::deque<Point>& points(int plot) const;
    // Draw every point as it comes (benchmark comparison only).
    bool Undecimated = false;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    std::deque<Point> plots_[Plots];
    double xMin_ = 0;
    double xMax_ = 1000;
    double yMin_ = -1000;
    double yMax_ = 1000;
    bool paused_ = false;
};
