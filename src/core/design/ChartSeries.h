#pragma once

// One series of a chart: x values in ascending order (numbers, or epoch milliseconds on a time axis) and
// a y value for each; NaN marks a missing value, which the chart leaves as a gap.

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace qv {

struct ChartSeries
{
    std::vector<double> x;
    std::vector<double> y;

    static constexpr double missing = std::numeric_limits<double>::quiet_NaN();

    int size() const { return int(std::min(x.size(), y.size())); }
    bool hasValue(int i) const { return std::isfinite(y[size_t(i)]); }
    void append(double xValue, double yValue)
    {
        x.push_back(xValue);
        y.push_back(yValue);
    }

    // The index of the point with a value nearest to `at` along x (the earlier one on a tie), if any,
    // among the first `count` points (all of them when negative).
    std::optional<int> nearestWithValue(double at, int count = -1) const;
    // The largest finite y value, if any.
    std::optional<double> maxValue() const;
    std::optional<double> minValue() const;
};

} // namespace qv
