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

SeriesSource::SeriesSource(std::shared_ptr<const ChartSeries> series, int shown)
    : series_(series ? std::move(series) : std::make_shared<const ChartSeries>())
{
    const int n = series_->size();
    shown_ = shown < 0 ? n : std::min(shown, n);
    measure();
}

void SeriesSource::measure()
{
    extent_ = {};
    ordered_ = true;
    if (shown_ == 0)
        return;
    extent_.xFirst = x(0);
    extent_.xLast = x(shown_ - 1);
    for (int i = 1; i < shown_ && ordered_; ++i)
        ordered_ = !(x(i) < x(i - 1));
    if (!ordered_) {
        const auto [lowest, highest] = std::minmax_element(series_->x.begin(), series_->x.begin() + shown_);
        extent_.xFirst = *lowest;
        extent_.xLast = *highest;
    }
    for (int i = 0; i < shown_; ++i) {
        const double v = y(i);
        if (!std::isfinite(v))
            continue;
        extent_.yMin = extent_.yMin ? std::min(*extent_.yMin, v) : v;
        extent_.yMax = extent_.yMax ? std::max(*extent_.yMax, v) : v;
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

SeriesSource::Points SeriesSource::forLayout(const ChartScale& x, double ratio, ChartSeries& scratch) const
{
    const double columns = std::abs(x.rangeMax - x.rangeMin) * std::max(1.0, ratio);
    // Two more for the points either side of the plot, which keep the line running into it.
    const bool fits = shown_ <= reductionFactor * (int(std::ceil(columns)) + 2);
    if (!ordered_) {
        // A line goes along x, and columns are cut along x: points given out of order would each stay
        // apart from their column's others, and each step back would cross the plot.
        std::vector<int> order(static_cast<size_t>(shown_));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return this->x(a) < this->x(b); });
        ChartSeries sorted;
        sorted.x.reserve(order.size());
        sorted.y.reserve(order.size());
        for (const int k : order)
            sorted.append(this->x(k), y(k));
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
