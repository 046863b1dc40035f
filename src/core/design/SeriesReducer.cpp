/*
 * Walks a series once, holding the indexes of one column at a time; the column is written out when
 * the next key begins, at a gap and at the end. reduce() takes points in pixels and writes
 * polylines, while reduceSeries() takes raw values, asks ColumnKey for the column and marks a gap
 * with a missing value. Both append to out, and both merge only neighbouring points, so x has to
 * be in order for a column to be gathered whole.
 */
#include "core/design/SeriesReducer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::SeriesReducer {

namespace {

// The points of one column seen so far, kept by index so they can be emitted in order.
struct Column
{
    int first = -1, low = -1, high = -1, last = -1;
};

void flush(const QPointF* points, const Column& c, std::vector<QPointF>& out)
{
    int order[4] = {c.first, c.low, c.high, c.last};
    // Sort the (at most four) indexes; tiny fixed network.
    for (int i = 1; i < 4; ++i)
        for (int j = i; j > 0 && order[j - 1] > order[j]; --j)
            std::swap(order[j - 1], order[j]);
    // One point can fill several roles: the indexes 4, 4, 6, 9 put out points 4, 6 and 9.
    int previous = -1;
    for (const int index : order) {
        if (index != previous)
            out.push_back(points[index]);
        previous = index;
    }
}

} // namespace

void reduce(const QPointF* points, int count, double columnWidth, Polylines& out)
{
    // A width of 0.5 gives a scale of 2, so x 10.3 falls in column 20; a width of zero or less
    // counts as 1.
    const double scale = columnWidth > 0 ? 1 / columnWidth : 1;
    bool open = false; // whether a segment is being written
    bool haveColumn = false;
    Column column;
    double columnKey = 0;
    for (int i = 0; i < count; ++i) {
        const QPointF& p = points[i];
        if (std::isnan(p.y()) || !std::isfinite(p.x())) {
            // The pending column goes out before the segment closes, or its points would land in
            // the next one.
            if (haveColumn)
                flush(points, column, out.points);
            haveColumn = false;
            open = false;
            continue;
        }
        const double key = std::floor(p.x() * scale);
        if (!open) {
            out.starts.push_back(int(out.points.size()));
            open = true;
        }
        if (haveColumn && key == columnKey) {
            // Strict comparisons keep the earliest of equal values.
            if (p.y() < points[column.low].y())
                column.low = i;
            if (p.y() > points[column.high].y())
                column.high = i;
            column.last = i;
            continue;
        }
        if (haveColumn)
            flush(points, column, out.points);
        column = Column {i, i, i, i};
        columnKey = key;
        haveColumn = true;
    }
    if (haveColumn)
        flush(points, column, out.points);
}

// One column is added on each side for points beyond the range: 0 to 100 at ratio 2 gives keys
// from -1 to 201.
ColumnKey::ColumnKey(const ChartScale& x, double ratio)
    : x_(x)
    , scale_(std::max(1.0, ratio))
    , lowest_(std::floor(std::min(x.rangeMin, x.rangeMax) * scale_) - 1)
    , highest_(std::floor(std::max(x.rangeMin, x.rangeMax) * scale_) + 1)
{
}

double ColumnKey::operator()(double value) const
{
    const double px = x_.map(value);
    if (!std::isfinite(px))
        return std::numeric_limits<double>::quiet_NaN();
    return std::clamp(std::floor(px * scale_), lowest_, highest_);
}

void reduceSeries(const ChartSeries& series, int count, const ChartScale& x, double ratio, ChartSeries& out)
{
    reduceSeries(series, 0, count, x, ratio, out);
}

void reduceSeries(const ChartSeries& series, int from, int count, const ChartScale& x, double ratio, ChartSeries& out)
{
    count = std::min(count, series.size());
    const ColumnKey keyOf(x, ratio);
    // These pointers are read while out grows, so out must not be the series itself.
    const double* xs = series.x.data();
    const double* ys = series.y.data();
    auto keep = [&](const Column& c) {
        int order[4] = {c.first, c.low, c.high, c.last};
        std::sort(std::begin(order), std::end(order));
        int previous = -1;
        for (const int index : order) {
            if (index != previous)
                out.append(xs[index], ys[index]);
            previous = index;
        }
    };
    bool haveColumn = false;
    Column column;
    double columnKey = 0;
    for (int i = std::max(from, 0); i < count; ++i) {
        const double key = keyOf(xs[i]);
        if (!std::isfinite(ys[i]) || std::isnan(key)) {
            if (haveColumn)
                keep(column);
            haveColumn = false;
            // A marker follows only a finite value: 1, NaN, NaN, 4 becomes 1, NaN, 4, and a gap
            // while out is still empty leaves nothing.
            if (!out.y.empty() && std::isfinite(out.y.back()))
                out.append(xs[i], ChartSeries::missing);
            continue;
        }
        if (haveColumn && key == columnKey) {
            if (ys[i] < ys[column.low])
                column.low = i;
            if (ys[i] > ys[column.high])
                column.high = i;
            column.last = i;
            continue;
        }
        if (haveColumn)
            keep(column);
        column = Column {i, i, i, i};
        columnKey = key;
        haveColumn = true;
    }
    if (haveColumn)
        keep(column);
}

} // namespace qv::SeriesReducer
