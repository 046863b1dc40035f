/*
 * Replaces each long enough run of present values by its centred moving mean. The input is first
 * copied with unusable values left absent, then each run is averaged on its own; canSmooth applies
 * the same run test without computing any mean.
 */
#include "core/exhibits/CinematicSmoothing.h"

#include <cmath>

namespace qv::CinematicSmoothing {

namespace {

constexpr size_t kMinimumRun = 5;

bool usable(const std::optional<double>& value)
{
    return value && std::isfinite(*value);
}

} // namespace

SparseSeries smooth(const SparseSeries& series)
{
    const size_t n = series.size();
    SparseSeries result(n);
    // A present but infinite or NaN value is left absent here, so it splits runs like any gap.
    for (size_t i = 0; i < n; ++i) {
        if (usable(series[i]))
            result[i] = series[i];
    }
    // Wider windows for longer histories: 1 up to 95 slots, 2 from 96, and so on.
    const size_t h = n > 47 ? n / 48 : 1;
    size_t a = 0;
    while (a < n) {
        if (!result[a]) {
            ++a;
            continue;
        }
        size_t b = a;
        while (b < n && result[b])
            ++b;
        if (b - a >= kMinimumRun) {
            // Means over the unsmoothed values of the run, through prefix sums.
            std::vector<double> prefix(b - a + 1, 0.0);
            for (size_t i = a; i < b; ++i)
                prefix[i - a + 1] = prefix[i - a] + *result[i];
            for (size_t m = a; m < b; ++m) {
                // The window shrinks at the run's ends: with h 1, the first mean covers two
                // values. Adding h to a before comparing keeps the unsigned m - h from wrapping.
                const size_t lo = m >= a + h ? m - h : a;
                const size_t hi = std::min(b, m + h + 1);
                result[m] = (prefix[hi - a] - prefix[lo - a]) / double(hi - lo);
            }
        }
        a = b;
    }
    return result;
}

bool canSmooth(const std::vector<SparseSeries>& series)
{
    for (const auto& one : series) {
        size_t run = 0;
        for (const auto& value : one) {
            run = usable(value) ? run + 1 : 0;
            if (run >= kMinimumRun)
                return true;
        }
    }
    return false;
}

} // namespace qv::CinematicSmoothing
