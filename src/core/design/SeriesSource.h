#pragma once

// The points a line or an area draws: a series held once and shared with whoever made it (a chart over
// a report's long timeline holds no copy of it), of which the first `shown` are drawn (a chart that
// grows frame by frame shows more of the same series). A layout maps only what its pixel columns can
// tell apart: a series far longer than the plot is wide is cut to each column's first, lowest, highest
// and last point before it is mapped, so a mark never lays out more than a few points per column.

#include "core/design/ChartScale.h"
#include "core/design/ChartSeries.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

class SeriesSource
{
public:
    SeriesSource();
    explicit SeriesSource(ChartSeries series);
    // `shown` < 0, or past the end, shows every point.
    explicit SeriesSource(std::shared_ptr<const ChartSeries> series, int shown = -1);

    // What forLayout() lays out of every point of a series at one x scale and pixel ratio, worked out
    // ahead (on a worker thread, once per size of the chart), so that a layout at that scale maps these
    // few points rather than reducing the whole series again.
    struct Columns
    {
        std::shared_ptr<const ChartSeries> points;
        ChartScale x;
        double ratio = 1;
        // Made from points in order along x, each with a value: only then do they stand for every
        // shown part of the whole.
        bool inOrder = false;
    };
    static Columns columnsOf(const std::shared_ptr<const ChartSeries>& series, const ChartScale& x, double ratio);
    // A source that lays out `columns` when the layout's scale is theirs. Showing fewer points than the
    // whole, it takes the columns before the last shown point's and reduces only the points of that
    // one column, which is what reducing the shown points would give. At another scale (the chart was
    // resized, and columns for its new size are not made yet) the columns stand in for the whole.
    SeriesSource(std::shared_ptr<const ChartSeries> series, int shown, Columns columns);
    const Columns& columns() const { return columns_; }

    const ChartSeries& whole() const { return *series_; }
    const std::shared_ptr<const ChartSeries>& shared() const { return series_; }
    // How many points are shown: the first that many of the whole.
    int size() const { return shown_; }
    double x(int i) const { return series_->x[size_t(i)]; }
    double y(int i) const { return series_->y[size_t(i)]; }
    // The shown points as a series of their own (a copy).
    ChartSeries shownSeries() const;

    // The x of the first and last shown point (of the points in order of x, when they are given out of
    // order) and the extremes of the shown values.
    struct Extent
    {
        std::optional<double> xFirst, xLast, yMin, yMax;
    };
    const Extent& extent() const { return extent_; }

    // A point with a value nearest to `at` along x among the shown ones, as ChartSeries does.
    std::optional<int> nearestWithValue(double at) const;

    // The points one layout maps, in order: the shown points themselves, or their reduction into
    // `scratch` when there are more than reductionFactor per device column of `x` (pixels × ratio).
    // Points given out of order along x are put in order (points at one x keep theirs) into `scratch`
    // before anything is cut into columns.
    struct Points
    {
        const double* x = nullptr;
        const double* y = nullptr;
        int count = 0;
    };
    Points forLayout(const ChartScale& x, double ratio, ChartSeries& scratch) const;
    static constexpr int reductionFactor = 4;

private:
    void measure();
    // For columns in order: the first shown point in the last shown point's column, and how many of
    // the columns' points come before that column.
    std::pair<int, int> lastColumnStart() const;

    std::shared_ptr<const ChartSeries> series_;
    int shown_ = 0;
    Extent extent_;
    bool ordered_ = true; // the shown points' x never goes back
    bool complete_ = true; // every shown point has a value
    Columns columns_;
};

} // namespace qv
