#pragma once

// Long series are reduced before they are drawn: points that fall in the same pixel column are replaced
// by the first, lowest, highest and last of them, in their original order, so a line keeps its exact
// envelope while a frame never strokes more than a few points per column. A point without a value (NaN)
// breaks the line: nothing is drawn across a gap.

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

} // namespace SeriesReducer

} // namespace qv
