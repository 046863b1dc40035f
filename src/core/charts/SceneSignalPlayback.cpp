/*
 * Places a playback's points along the chart and puts them in order of time. Both methods ask
 * isOrdinal() first, because one missing time rules out time spacing and sorting, and only after
 * that check may each optional time be read without testing it. Neither changes the playback it is
 * called on: inTimeOrder() returns a copy.
 */
#include "core/charts/SceneSignalPlayback.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace qv {

bool SceneSignalPlayback::isOrdinal() const
{
    return std::any_of(
        timestamps.cbegin(), timestamps.cend(), [](const std::optional<QDateTime>& when) { return !when.has_value(); });
}

QList<double> SceneSignalPlayback::xPositions() const
{
    const qsizetype n = timestamps.size();
    QList<double> positions;
    positions.reserve(n);
    if (n > 1 && !isOrdinal()) {
        // The earliest and latest times are searched for rather than taken from the ends, since
        // the points may not be sorted yet.
        qint64 first = timestamps.front()->toMSecsSinceEpoch();
        qint64 last = first;
        for (const std::optional<QDateTime>& when : timestamps) {
            first = std::min(first, when->toMSecsSinceEpoch());
            last = std::max(last, when->toMSecsSinceEpoch());
        }
        // Times of 0, 10 and 40 ms give positions 0, 0.5 and 2. When all times are equal the span
        // would be a zero divisor, so positions fall back to the index.
        if (last > first) {
            const double span = double(last) - double(first);
            for (const std::optional<QDateTime>& when : timestamps)
                positions.append((double(when->toMSecsSinceEpoch()) - double(first)) / span * double(n - 1));
            return positions;
        }
    }
    for (qsizetype i = 0; i < n; ++i)
        positions.append(double(i));
    return positions;
}

SceneSignalPlayback SceneSignalPlayback::inTimeOrder() const
{
    const qsizetype n = timestamps.size();
    if (n < 2 || isOrdinal())
        return *this;
    std::vector<qint64> times;
    times.reserve(size_t(n));
    for (const std::optional<QDateTime>& when : timestamps)
        times.push_back(when->toMSecsSinceEpoch());
    if (std::is_sorted(times.cbegin(), times.cend()))
        return *this;
    std::vector<qsizetype> order(static_cast<size_t>(n));
    // No neighbouring pair with a <= b means strictly falling times, so 30, 20, 10 gives the order
    // 2, 1, 0. An equal pair must take the other branch, as reversing would swap its points.
    if (std::adjacent_find(times.cbegin(), times.cend(), std::less_equal<>()) == times.cend()) {
        // Strictly backwards, as a reply listing its newest reading first: turned round.
        std::iota(order.rbegin(), order.rend(), 0);
    } else {
        // Sorted with the index as the second key, which keeps equal times in their order.
        std::vector<std::pair<qint64, qsizetype>> keyed;
        keyed.reserve(size_t(n));
        for (qsizetype i = 0; i < n; ++i)
            keyed.emplace_back(times[size_t(i)], i);
        std::sort(keyed.begin(), keyed.end());
        for (size_t i = 0; i < keyed.size(); ++i)
            order[i] = keyed[i].second;
    }
    SceneSignalPlayback ordered = *this;
    ordered.timestamps.clear();
    ordered.timestamps.reserve(n);
    for (const qsizetype k : order)
        ordered.timestamps.append(timestamps[k]);
    // Every ribbon follows the same order as the timestamps, or readings would land on other
    // points' times. A ribbon shorter than the timestamps is filled up with gaps.
    for (SignalRibbon& ribbon : ordered.ribbons) {
        const SignalLine values = std::move(ribbon.values);
        ribbon.values = SignalLine();
        ribbon.values.reserve(values.size());
        for (const qsizetype k : order)
            ribbon.values.append(k < values.size() ? values[k] : std::nullopt);
    }
    return ordered;
}

} // namespace qv
