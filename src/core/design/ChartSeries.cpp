/*
 * Searches a series for its nearest, largest or smallest present value, passing over gaps. The
 * nearest search bisects x, so x must be ascending.
 */
#include "core/design/ChartSeries.h"

#include <algorithm>

namespace qv {

std::optional<int> ChartSeries::nearestWithValue(double at, int count) const
{
    const int n = count < 0 ? size() : std::min(count, size());
    if (n == 0 || !std::isfinite(at))
        return std::nullopt;
    const auto begin = x.begin();
    // The split is the first point at or after the target; from there each side walks outwards
    // past gaps. With x 10, 20, 30, a gap at 20 and a target of 20, both neighbours are 10 away
    // and the tie goes to index 0.
    const int split = int(std::lower_bound(begin, begin + n, at) - begin);
    int before = split - 1;
    while (before >= 0 && !hasValue(before))
        --before;
    int after = split;
    while (after < n && !hasValue(after))
        ++after;
    if (before < 0 && after >= n)
        return std::nullopt;
    if (before < 0)
        return after;
    if (after >= n)
        return before;
    return (at - x[size_t(before)]) <= (x[size_t(after)] - at) ? before : after;
}

std::optional<double> ChartSeries::maxValue() const
{
    std::optional<double> best;
    for (int i = 0; i < size(); ++i)
        if (hasValue(i) && (!best || y[size_t(i)] > *best))
            best = y[size_t(i)];
    return best;
}

std::optional<double> ChartSeries::minValue() const
{
    std::optional<double> best;
    for (int i = 0; i < size(); ++i)
        if (hasValue(i) && (!best || y[size_t(i)] < *best))
            best = y[size_t(i)];
    return best;
}

} // namespace qv
