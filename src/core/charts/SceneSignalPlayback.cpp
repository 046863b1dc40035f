#include "core/charts/SceneSignalPlayback.h"

#include <algorithm>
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
        qint64 first = timestamps.front()->toMSecsSinceEpoch();
        qint64 last = first;
        for (const std::optional<QDateTime>& when : timestamps) {
            first = std::min(first, when->toMSecsSinceEpoch());
            last = std::max(last, when->toMSecsSinceEpoch());
        }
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
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(
        order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return times[size_t(a)] < times[size_t(b)]; });
    SceneSignalPlayback ordered = *this;
    ordered.timestamps.clear();
    ordered.timestamps.reserve(n);
    for (const qsizetype k : order)
        ordered.timestamps.append(timestamps[k]);
    for (SignalRibbon& ribbon : ordered.ribbons) {
        const QList<std::optional<double>> values = std::move(ribbon.values);
        ribbon.values = QList<std::optional<double>>();
        ribbon.values.reserve(values.size());
        for (const qsizetype k : order)
            ribbon.values.append(k < values.size() ? values[k] : std::nullopt);
    }
    return ordered;
}

} // namespace qv
