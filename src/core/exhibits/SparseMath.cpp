/*
 * Gives the means and the early-to-late comparison for series with gaps, skipping missing and
 * non-finite slots alike.
 */
#include "core/exhibits/SparseMath.h"

#include <cmath>

namespace qv {

SparseSeries sparse(long long n)
{
    // A negative n has to be raised to 0 before the cast, which would turn it into a huge size.
    return SparseSeries(size_t(std::max(n, 0LL)));
}

namespace SparseMath {

std::optional<double> mean(std::span<const std::optional<double>> values)
{
    double sum = 0;
    size_t seen = 0;
    for (const auto& value : values) {
        if (value && std::isfinite(*value)) {
            sum += *value;
            ++seen;
        }
    }
    if (seen == 0)
        return std::nullopt;
    return sum / double(seen);
}

std::vector<double> defined(std::span<const std::optional<double>> series)
{
    std::vector<double> values;
    values.reserve(series.size());
    for (const auto& value : series) {
        if (value && std::isfinite(*value))
            values.push_back(*value);
    }
    return values;
}

Trajectory trajectory(std::span<const std::optional<double>> series)
{
    const size_t n = series.size();
    // Five slots split into 0-1 and 2-4. A single slot serves as both halves, so its delta is 0;
    // an empty series has no means.
    const size_t split = n < 2 ? n : n / 2;
    const size_t lateStart = n < 2 ? 0 : split;
    Trajectory result;
    result.earlyMean = mean(series.subspan(0, split));
    result.lateMean = mean(series.subspan(lateStart));
    if (!result.earlyMean || !result.lateMean)
        return result;
    const double delta = *result.lateMean - *result.earlyMean;
    result.delta = delta;
    // Means of 0.2 and 0.3 over equal, complete halves give a delta of 0.1 and a relative delta of
    // 0.1 / 0.25 = 0.4.
    const auto overall = mean(series);
    // A series whose mean is not positive has no scale to be relative to: the raw delta stands.
    result.relativeDelta = overall && *overall > 0 ? delta / *overall : delta;
    return result;
}

double clamp01(double value)
{
    if (!std::isfinite(value) || value <= 0)
        return 0;
    return value > 1 ? 1 : value;
}

} // namespace SparseMath

} // namespace qv
