#pragma once

// Bucketed timelines made to order for the chart builder and scene panel tests: daily buckets (or
// undated ones) with message counts and per-side signal values.

#include "core/report/TimelineSeries.h"

#include <optional>

#include <QDateTime>
#include <QTimeZone>

namespace qv::test {

struct BucketSpec
{
    qint64 sent = 0;
    qint64 received = 0;
    QMap<QString, double> you;
    QMap<QString, double> them;
};

// Bucket i spans day i of March 2024 (local time), indexed from `firstIndex`.
inline TimelineSeries timeline(const QList<BucketSpec>& specs, bool dated = true, qint64 firstIndex = 0)
{
    TimelineSeries series;
    for (int i = 0; i < specs.size(); ++i) {
        TimelineBucket bucket;
        bucket.index = firstIndex + i;
        if (dated) {
            bucket.start = QDateTime(QDate(2024, 3, 4).addDays(i), QTime(0, 0));
            bucket.end = QDateTime(QDate(2024, 3, 4).addDays(i), QTime(23, 0));
        }
        bucket.sent = specs[i].sent;
        bucket.received = specs[i].received;
        bucket.messageCount = bucket.sent + bucket.received;
        bucket.sentSignals = specs[i].you;
        bucket.receivedSignals = specs[i].them;
        series.buckets.append(bucket);
    }
    return series;
}

// `days` buckets of daily counts and two signals that wander, for pictures and benchmarks.
inline TimelineSeries wanderingTimeline(int days, bool dated = true)
{
    QList<BucketSpec> specs;
    for (int d = 0; d < days; ++d) {
        const double wave = (d * 37 % 100) / 100.0;
        specs.append({40 + (d * 13) % 60, 30 + (d * 29) % 70,
            {{"warmth", 0.3 + 0.4 * wave}, {"reply_speed", 0.2 + 0.05 * (d % 9)}},
            {{"warmth", 0.5 - 0.3 * wave}, {"reply_speed", 0.6 - 0.04 * (d % 7)}}});
    }
    return timeline(specs, dated);
}

} // namespace qv::test
