/*
 * Holds a shared series of which the first shown_ points count, and hands a chart the points to
 * draw along an axis. Construction ends in measure(), which finds the extent, whether x ascends
 * and whether every value is finite. forLayout() then picks a route: the stored points as they
 * are, columns prepared by columnsOf(), or a fresh reduction into the caller's scratch. Prepared
 * columns are used only while inOrder is set, since the binary searches in them need ascending x.
 */
#include "core/design/SeriesSource.h"

#include "core/design/SeriesReducer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qv {

SeriesSource::SeriesSource()
    : SeriesSource(ChartSeries {})
{
}

SeriesSource::SeriesSource(ChartSeries series)
    : SeriesSource(std::make_shared<const ChartSeries>(std::move(series)))
{
}

// A null series becomes an empty one, so series_ can be read without a check; a negative shown
// means all points, and one past the end is cut to the size.
SeriesSource::SeriesSource(std::shared_ptr<const ChartSeries> series, int shown)
    : series_(series ? std::move(series) : std::make_shared<const ChartSeries>())
{
    const int n = series_->size();
    shown_ = shown < 0 ? n : std::min(shown, n);
    measure();
}

SeriesSource::SeriesSource(std::shared_ptr<const ChartSeries> series, int shown, Columns columns)
    : series_(series ? std::move(series) : std::make_shared<const ChartSeries>())
    , columns_(std::move(columns))
{
    const int n = series_->size();
    shown_ = shown < 0 ? n : std::min(shown, n);
    // Without points there is nothing to search, and clearing inOrder before measure() keeps it
    // and forLayout() from reading them.
    if (!columns_.points)
        columns_.inOrder = false;
    measure();
}

SeriesSource::Columns SeriesSource::columnsOf(
    const std::shared_ptr<const ChartSeries>& series, const ChartScale& x, double ratio)
{
    ChartSeries scratch;
    const SeriesSource whole(series);
    const Points points = whole.forLayout(x, ratio, scratch);
    // forLayout() may point straight into the series; such points are copied so that the columns
    // own their data.
    if (points.x != scratch.x.data()) {
        scratch.x.assign(points.x, points.x + points.count);
        scratch.y.assign(points.y, points.y + points.count);
    }
    return {std::make_shared<const ChartSeries>(std::move(scratch)), x, ratio, whole.ordered_ && whole.complete_};
}

// Finds where the last shown point's column begins, as an index into the series and one into the
// prepared points. Needs at least one shown point and column keys that do not fall along x.
std::pair<int, int> SeriesSource::lastColumnStart() const
{
    const SeriesReducer::ColumnKey keyOf(columns_.x, columns_.ratio);
    const ChartSeries& made = *columns_.points;
    const double last = keyOf(x(shown_ - 1));
    const auto before = [&](double value, double key) { return keyOf(value) < key; };
    const auto first = std::lower_bound(series_->x.begin(), series_->x.begin() + shown_, last, before);
    const auto kept = std::lower_bound(made.x.begin(), made.x.begin() + made.size(), last, before);
    return {int(first - series_->x.begin()), int(kept - made.x.begin())};
}

void SeriesSource::measure()
{
    extent_ = {};
    ordered_ = true;
    complete_ = true;
    if (shown_ == 0)
        return;
    extent_.xFirst = x(0);
    extent_.xLast = x(shown_ - 1);
    const auto take = [this](double v) {
        extent_.yMin = extent_.yMin ? std::min(*extent_.yMin, v) : v;
        extent_.yMax = extent_.yMax ? std::max(*extent_.yMax, v) : v;
    };
    // The columns stand for an ordered, complete series, so both flags stay true and the full scan
    // is skipped.
    if (columns_.inOrder) {
        // The columns keep each one's lowest and highest value, so the shown points' extremes are those
        // of the columns before the last shown point's and of that column's shown points.
        const auto [first, kept] = lastColumnStart();
        for (int i = 0; i < kept; ++i)
            take(columns_.points->y[size_t(i)]);
        for (int i = first; i < shown_; ++i)
            take(y(i));
        return;
    }
    // Equal neighbours count as ordered; only a step back clears the flag.
    for (int i = 1; i < shown_ && ordered_; ++i)
        ordered_ = !(x(i) < x(i - 1));
    if (!ordered_) {
        const auto [lowest, highest] = std::minmax_element(series_->x.begin(), series_->x.begin() + shown_);
        extent_.xFirst = *lowest;
        extent_.xLast = *highest;
    }
    for (int i = 0; i < shown_; ++i) {
        const double v = y(i);
        if (!std::isfinite(v)) {
            complete_ = false;
            continue;
        }
        take(v);
    }
}

ChartSeries SeriesSource::shownSeries() const
{
    ChartSeries out;
    out.x.assign(series_->x.begin(), series_->x.begin() + shown_);
    out.y.assign(series_->y.begin(), series_->y.begin() + shown_);
    return out;
}

std::optional<int> SeriesSource::nearestWithValue(double at) const
{
    return series_->nearestWithValue(at, shown_);
}

// The result holds bare pointers into the series, the prepared columns or scratch, so it is usable
// only while they live and stay unchanged.
SeriesSource::Points SeriesSource::forLayout(const ChartScale& x, double ratio, ChartSeries& scratch) const
{
    // A plot 800 wide at ratio 2 has 1600 columns, so up to reductionFactor times 1602 points go
    // out unreduced.
    const double columns = std::abs(x.rangeMax - x.rangeMin) * std::max(1.0, ratio);
    // Two more for the points either side of the plot, which keep the line running into it.
    const int fitting = reductionFactor * (int(std::ceil(columns)) + 2);
    const bool fits = shown_ <= fitting;
    if (!fits && columns_.inOrder) {
        const ChartSeries& made = *columns_.points;
        if (!(columns_.x == x && columns_.ratio == ratio)) {
            // The drawing of the columns made for the chart's last size, until those of this one come.
            const auto end = std::upper_bound(made.x.begin(), made.x.begin() + made.size(), this->x(shown_ - 1));
            const int count = int(end - made.x.begin());
            // Few enough of the old columns' points go out as they are; more are cut again for the
            // new axis, without reading the whole series.
            if (count <= fitting)
                return {made.x.data(), made.y.data(), count};
            scratch.x.clear();
            scratch.y.clear();
            SeriesReducer::reduceSeries(made, count, x, ratio, scratch);
            return {scratch.x.data(), scratch.y.data(), scratch.size()};
        }
        if (shown_ == series_->size())
            return {made.x.data(), made.y.data(), made.size()};
        // Every column before the last shown point's is as whole; that one holds only the points up to it.
        const auto [first, kept] = lastColumnStart();
        scratch.x.assign(made.x.begin(), made.x.begin() + kept);
        scratch.y.assign(made.y.begin(), made.y.begin() + kept);
        // Appends behind the copied columns: the last column is reduced afresh from its shown
        // points.
        SeriesReducer::reduceSeries(*series_, first, shown_, x, ratio, scratch);
        return {scratch.x.data(), scratch.y.data(), scratch.size()};
    }
    if (!ordered_) {
        // A line goes along x, and columns are cut along x: points given out of order would each stay
        // apart from their column's others, and each step back would cross the plot.
        std::vector<int> order(static_cast<size_t>(shown_));
        // Strictly falling x, such as 5, 3, 1, needs only reversing: filling from the back gives
        // the order 2, 1, 0 without a sort.
        bool backwards = true;
        for (int i = 1; i < shown_ && backwards; ++i)
            backwards = this->x(i) < this->x(i - 1);
        if (backwards) {
            std::iota(order.rbegin(), order.rend(), 0);
        } else {
            std::iota(order.begin(), order.end(), 0);
            // Stable, so points sharing an x keep the order they were given in.
            std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return this->x(a) < this->x(b); });
        }
        ChartSeries sorted;
        sorted.x.reserve(order.size());
        sorted.y.reserve(order.size());
        for (const int k : order)
            sorted.append(this->x(k), y(k));
        // sorted ends with this call, so its points move into scratch, which the caller holds.
        if (fits) {
            scratch = std::move(sorted);
        } else {
            scratch.x.clear();
            scratch.y.clear();
            SeriesReducer::reduceSeries(sorted, shown_, x, ratio, scratch);
        }
        return {scratch.x.data(), scratch.y.data(), scratch.size()};
    }
    if (fits)
        return {series_->x.data(), series_->y.data(), shown_};
    scratch.x.clear();
    scratch.y.clear();
    SeriesReducer::reduceSeries(*series_, shown_, x, ratio, scratch);
    return {scratch.x.data(), scratch.y.data(), scratch.size()};
}

} // namespace qv
