#pragma once

// Long series are reduced before they are drawn: points that fall in the same pixel column are replaced
// by the first, lowest, highest and last of them, in their original order, so a line keeps its exact
// envelope while a frame never strokes more than a few points per column. A point without a value (NaN)
// breaks the line: nothing is drawn across a gap.

#include "core/design/ChartScale.h"
#include "core/design/ChartSeries.h"

#include <vector>

#include <QPointF>

namespace qv {

// Polylines stored flat: segment i runs from starts[i] to starts[i + 1] (or the end) in points.
struct Polylines
{
    std::vector<QPointF> points;
    std::vector<int> starts;

    int segmentCount() const { return int(starts.size()); }
    int segmentSize(int i) const
    {
        const int end = i + 1 < segmentCount() ? starts[size_t(i) + 1] : int(points.size());
        return end - starts[size_t(i)];
    }
    const QPointF* segment(int i) const { return points.data() + starts[size_t(i)]; }
    void clear()
    {
        points.clear();
        starts.clear();
    }
};

namespace SeriesReducer {

// Appends the reduced polylines of one series, already mapped to pixels (x ascending; y NaN for a gap),
// to `out`. `columnWidth` is the width of one column in the same units (1 device pixel).
void reduce(const QPointF* points, int count, double columnWidth, Polylines& out);

// The same cut made before the points are mapped: of points [0, count) of `series`, per device column
// of `x` (its pixels times `ratio`) the first, lowest, highest and last, in order, appended to `out`,
// so that reduce() of them mapped keeps what it would keep of them all. A run of missing values (or of
// points off the axis) is kept as one missing value, so the line still breaks there; the columns left
// and right of the axis's range count as one each, so points far off the plot cost no more than one
// column's worth.
void reduceSeries(const ChartSeries& series, int count, const ChartScale& x, double ratio, ChartSeries& out);
// The same of points [from, count) only.
void reduceSeries(const ChartSeries& series, int from, int count, const ChartScale& x, double ratio, ChartSeries& out);

// The device column reduceSeries() puts a point at `value` along x in (the columns either side of the
// axis's range counted as one each); NaN for a point off the axis.
class ColumnKey
{
public:
    ColumnKey(const ChartScale& x, double ratio);
    double operator()(double value) const;

private:
    ChartScale x_;
    double scale_;
    double lowest_;
    double highest_;
};

} // namespace SeriesReducer

} // namespace qv
