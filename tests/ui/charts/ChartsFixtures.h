#pragma once

// Small scene signal series made to order for the chart view tests.

#include "core/charts/SceneSignalPlayback.h"

#include <cmath>
#include <optional>

#include <QDateTime>
#include <QTimeZone>

namespace qv::test {

using Values = QList<std::optional<double>>;

inline QDateTime utcDay(int offset)
{
    return QDateTime(QDate(2024, 1, 1), QTime(12, 0), QTimeZone::utc()).addDays(offset);
}

inline SignalRibbon ribbon(SignalRibbon::Owner owner, Values values, int pairIndex = 0, QString metric = "Warmth")
{
    SignalRibbon r;
    r.id = (owner == SignalRibbon::Owner::you ? QStringLiteral("you-") : QStringLiteral("them-")) + metric
        + QString::number(pairIndex);
    r.owner = owner;
    r.metric = std::move(metric);
    r.pairIndex = pairIndex;
    r.values = SignalLine(values);
    return r;
}

// A playback of `points` daily readings (undated when `dated` is false) with the given ribbons.
inline SceneSignalPlayback playback(int points, QList<SignalRibbon> ribbons, bool dated = true)
{
    SceneSignalPlayback p;
    p.sceneKey = QStringLiteral("the_hook");
    p.title = QStringLiteral("Warmth over time");
    for (int i = 0; i < points; ++i)
        p.timestamps.append(dated ? std::optional<QDateTime>(utcDay(i)) : std::nullopt);
    p.ribbons = std::move(ribbons);
    return p;
}

inline Values constant(int n, double v)
{
    return Values(n, v);
}

// Readings to two decimals, as the scene charts keep them.
inline Values wave(int n, double base, double swing, int phase = 0)
{
    Values values;
    for (int i = 0; i < n; ++i)
        values.append(std::round((base + swing * (((i + phase) % 7) - 3) / 3.0) * 100) / 100);
    return values;
}

} // namespace qv::test
