/*
 * Keeps the two traces in deques and draws them when asked. PlotChart appends points and scrolls
 * the x range but does not repaint, UpdatePlot asks for a repaint unless paused, and paintEvent
 * maps the x and y ranges onto the area inside the margins.
 */
#include "QuenGraph.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// These are the margins around the plot area: Left leaves room for the y values and Bottom for the
// x values.
constexpr int Left = 52;
constexpr int Right = 8;
constexpr int Top = 8;
constexpr int Bottom = 20;
const QColor PlotColours[TQuenGraph::Plots] = {QColor(0, 220, 90), QColor(255, 170, 0)};
} // namespace

TQuenGraph::TQuenGraph(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TQuenGraph::DeletePlot(int plot) {
    // Any negative plot number clears both traces; a number past the last plot clears nothing.
    for (int p = 0; p < Plots; ++p)
        if (plot < 0 || plot == p)
            plots_[p].clear();
    update();
}

// The axis number is ignored. A range that is empty, reversed or NaN becomes min..min+1, so the x
// scale in paintEvent never divides by zero.
void TQuenGraph::SetXAxisRange(int, double min, double max, int redraw) {
    if (!(max > min))
        max = min + 1;
    xMin_ = min;
    xMax_ = max;
    if (redraw)
        update();
}

// Pausing only stops UpdatePlot from repainting. PlotChart still records points, and other updates
// still paint.
void TQuenGraph::SetChartPause(int pause) { paused_ = pause != 0; }

const std::deque<TQuenGraph::Point>& TQuenGraph::points(int plot) const {
    static const std::deque<Point> none;
    return plot < 0 || plot >= Plots ? none : plots_[plot];
}

// A zero or negative count adds nothing.
void TQuenGraph::PlotChart(int plot, const double* x, const double* y, int count) {
    if (plot < 0 || plot >= Plots || !x || !y)
        return;
    std::deque<Point>& trace = plots_[plot];
    for (int i = 0; i < count; ++i) {
        trace.push_back({x[i], y[i]});
        if (trace.size() > MaxPoints)
            trace.pop_front();
        // The range follows the newest point, its width kept.
        if (x[i] > xMax_) {
            // Both plots share one x range, so a new point on either plot scrolls both. With a
            // range of 0..1000 and x = 1500, the range becomes 500..1500.
            const double width = xMax_ - xMin_;
            xMax_ = x[i];
            xMin_ = xMax_ - width;
        }
    }
}

void TQuenGraph::UpdatePlot() {
    if (!paused_)
        update();
}

void TQuenGraph::mouseDoubleClickEvent(QMouseEvent* e) {
    if (onDblClick)
        onDblClick();
    e->accept();
}

void TQuenGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(16, 20, 26));
    const QRect area(Left, Top, width() - Left - Right, height() - Top - Bottom);
    if (area.width() < 2 || area.height() < 2)
        return;
    // Grid and axis values.
    p.setPen(QColor(60, 66, 76));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    // The grid has five lines each way, at quarters. The y values run down from yMax_ at the top,
    // so a range of -1000..1000 reads 1000, 500, 0, -500, -1000.
    for (int i = 0; i <= 4; ++i) {
        const int y = area.top() + area.height() * i / 4;
        p.setPen(QColor(60, 66, 76));
        p.drawLine(area.left(), y, area.right(), y);
        p.setPen(QColor(170, 176, 186));
        const double v = yMax_ - (yMax_ - yMin_) * i / 4;
        p.drawText(QRect(0, y - 6, Left - 4, 12), Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 6));
        const int x = area.left() + area.width() * i / 4;
        p.setPen(QColor(60, 66, 76));
        p.drawLine(x, area.top(), x, area.bottom());
        p.setPen(QColor(170, 176, 186));
        const double xv = xMin_ + (xMax_ - xMin_) * i / 4;
        // Centred under its line, but kept inside the graph at both ends.
        QRect label(x - 30, area.bottom() + 3, 60, 14);
        // At a width of 400 pixels, the last label would span 362..421, so it is moved to end at
        // 398.
        label.moveRight(std::min(label.right(), width() - 2));
        label.moveLeft(std::max(label.left(), 0));
        p.drawText(label, Qt::AlignCenter, QString::number(xv, 'g', 7));
    }
    const double xScale = area.width() / (xMax_ - xMin_);
    const double ySpan = yMax_ - yMin_;
    // When the y span is zero, every point is drawn on the bottom line instead of dividing by
    // zero.
    const double yScale = ySpan != 0 ? area.height() / ySpan : 0;
    auto toX = [&](double x) { return area.left() + (x - xMin_) * xScale; };
    auto toY = [&](double y) { return area.bottom() - (y - yMin_) * yScale; };
    // Points outside the range are still mapped but are clipped away.
    p.setClipRect(area);
    std::vector<QPointF> line;
    for (int plot = 0; plot < Plots; ++plot) {
        const std::deque<Point>& trace = plots_[plot];
        if (trace.empty())
            continue;
        p.setPen(QPen(PlotColours[plot], 1));
        line.clear();
        if (Undecimated) {
            for (const Point& pt : trace)
                line.emplace_back(toX(pt.x), toY(pt.y));
            p.drawPolyline(line.data(), int(line.size()));
            continue;
        }
        // Runs of points in one pixel column become first, lowest, highest, last.
        auto it = trace.begin();
        // Skip what lies left of the range (x mostly rises: stop at the first point inside).
        while (it != trace.end() && std::next(it) != trace.end() && std::next(it)->x < xMin_)
            ++it;
        // The skip keeps the last point left of xMin_, so the line enters from the area's left
        // edge. Only neighbouring points merge into a run.
        while (it != trace.end()) {
            const long column = std::lround(std::floor(toX(it->x)));
            double first = it->y, low = it->y, high = it->y, last = it->y;
            double xf = toX(it->x);
            auto run = std::next(it);
            while (run != trace.end() && std::lround(std::floor(toX(run->x))) == column) {
                low = std::min(low, run->y);
                high = std::max(high, run->y);
                last = run->y;
                ++run;
            }
            // Each run is drawn at the x of its first point. Values 5, 1, 9 and 3 in one column
            // give vertices at 5, 1, 9 and 3. A flat run gives only its first and last vertex.
            line.emplace_back(xf, toY(first));
            if (high != low) {
                line.emplace_back(xf, toY(low));
                line.emplace_back(xf, toY(high));
            }
            line.emplace_back(xf, toY(last));
            it = run;
        }
        p.drawPolyline(line.data(), int(line.size()));
    }
}
