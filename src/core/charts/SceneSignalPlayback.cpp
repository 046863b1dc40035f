#include "core/charts/SceneSignalPlayback.h"

#include <algorithm>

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

} // namespace qv
