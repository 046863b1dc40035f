#include "core/report/TimelineSeries.h"

#include "core/report/JSONReaders.h"

#include <algorithm>
#include <limits>
#include <set>

#include <QJsonArray>
#include <QJsonObject>

namespace qv {

namespace {

QLatin1StringView key(const char* name)
{
    return QLatin1StringView(name);
}

// Largest minus smallest value of a signal on both sides, a bucket without it reading 0.
double spread(const QList<TimelineBucket>& buckets, const QString& signal)
{
    if (buckets.isEmpty())
        return 0;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const TimelineBucket& bucket : buckets) {
        for (const double value : {bucket.sentSignals.value(signal, 0.0), bucket.receivedSignals.value(signal, 0.0)}) {
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
    }
    return hi - lo;
}

// An epoch-millisecond field counts only when it is a number above zero.
std::optional<QDateTime> positiveInstant(const QJsonObject& o, const char* first, const char* second)
{
    for (const char* name : {first, second}) {
        const std::optional<double> ms = readNumber(o, key(name));
        // Beyond the calendar's range a value is as unusable as a missing one.
        if (ms && *ms > 0 && *ms < 8.64e15)
            return QDateTime::fromMSecsSinceEpoch(qint64(*ms), Qt::UTC);
    }
    return std::nullopt;
}

// A map of numbers; empty when it is not an object or any value is not a number.
QMap<QString, double> numberMap(const QJsonValue& value, QSet<QString>* names)
{
    QMap<QString, double> map;
    if (!value.isObject())
        return map;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isDouble())
            return {};
        QString name = it.key();
        if (names)
            name = *names->insert(name);
        map.insert(name, it.value().toDouble());
    }
    return map;
}

} // namespace

std::optional<TimelineBucket> TimelineBucket::decode(const QJsonValue& value, QSet<QString>* names)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    TimelineBucket bucket;
    bucket.index = readInteger(o, key("index")).value_or(readInteger(o, key("bucket_index")).value_or(0));
    bucket.start = positiveInstant(o, "start", "start_ts_ms");
    bucket.end = positiveInstant(o, "end", "end_ts_ms");
    bucket.messageCount = readInteger(o, key("message_count")).value_or(0);
    const QJsonValue counts = o.value(key("participant_message_count"));
    if (counts.isObject()) {
        bucket.sent = readInteger(counts.toObject(), key("sent")).value_or(0);
        bucket.received = readInteger(counts.toObject(), key("received")).value_or(0);
    }
    const QJsonValue perSide = o.value(key("participant_signals"));
    if (perSide.isObject()) {
        bucket.sentSignals = numberMap(perSide.toObject().value(key("sent")), names);
        bucket.receivedSignals = numberMap(perSide.toObject().value(key("received")), names);
    }
    return bucket;
}

qint64 TimelineSeries::totalSent() const
{
    qint64 total = 0;
    for (const TimelineBucket& bucket : buckets)
        total += bucket.sent;
    return total;
}

qint64 TimelineSeries::totalReceived() const
{
    qint64 total = 0;
    for (const TimelineBucket& bucket : buckets)
        total += bucket.received;
    return total;
}

QStringList TimelineSeries::signalNames() const
{
    // Ordered by code points, which for UTF-16 is not always the order of code units.
    std::set<std::u32string> names;
    for (const TimelineBucket& bucket : buckets) {
        for (const auto* map : {&bucket.sentSignals, &bucket.receivedSignals}) {
            for (auto it = map->constBegin(); it != map->constEnd(); ++it)
                names.insert(it.key().toStdU32String());
        }
    }
    QStringList result;
    for (const std::u32string& name : names)
        result.append(QString::fromStdU32String(name));
    return result;
}

QList<TimelineSeries::SignalRow> TimelineSeries::series(const QString& signal) const
{
    QList<SignalRow> rows;
    rows.reserve(buckets.size());
    for (const TimelineBucket& bucket : buckets)
        rows.append({bucket, bucket.sentSignals.value(signal, 0.0), bucket.receivedSignals.value(signal, 0.0)});
    return rows;
}

std::optional<TimelineSeries::Range> TimelineSeries::range(const QString& signal) const
{
    if (buckets.isEmpty())
        return std::nullopt;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (const SignalRow& row : series(signal)) {
        lo = std::min({lo, row.sent, row.received});
        hi = std::max({hi, row.sent, row.received});
    }
    if (!(lo < hi))
        return std::nullopt;
    const double pad = 0.15 * (hi - lo);
    return Range {lo - pad, hi + pad};
}

QList<TimelineSeries::RateRow> TimelineSeries::rateSeries() const
{
    QList<RateRow> rows;
    rows.reserve(buckets.size());
    for (const TimelineBucket& bucket : buckets) {
        if (!bucket.start || !bucket.end) {
            rows.append({bucket, double(bucket.sent), double(bucket.received)});
            continue;
        }
        const qint64 spanMs = bucket.start->msecsTo(*bucket.end);
        if (spanMs < 0) {
            rows.append({bucket, std::nullopt, std::nullopt});
            continue;
        }
        const double days = std::max(double(spanMs) / 1000.0 / 86400.0, 0.0001);
        rows.append({bucket, double(bucket.sent) / days, double(bucket.received) / days});
    }
    return rows;
}

bool TimelineSeries::hasTimestamps() const
{
    return std::any_of(buckets.begin(), buckets.end(), [](const TimelineBucket& b) { return b.start || b.end; });
}

bool TimelineSeries::hasUsableRates() const
{
    std::optional<double> lo;
    std::optional<double> hi;
    for (const RateRow& row : rateSeries()) {
        for (const std::optional<double>& rate : {row.you, row.them}) {
            if (!rate)
                continue;
            lo = std::min(lo.value_or(*rate), *rate);
            hi = std::max(hi.value_or(*rate), *rate);
        }
    }
    return lo && *lo > 0 && *hi / *lo > 1.5;
}

QStringList TimelineSeries::signalsByVariability() const
{
    const QStringList names = signalNames();
    QList<std::pair<double, QString>> ranked;
    ranked.reserve(names.size());
    for (const QString& name : names)
        ranked.append({spread(buckets, name), name});
    // The names arrive in ascending order, so a stable sort keeps that order among equal spreads.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList sorted;
    sorted.reserve(ranked.size());
    for (const auto& entry : ranked)
        sorted.append(entry.second);
    return sorted;
}

std::optional<QString> TimelineSeries::mostVariableSignal() const
{
    const QStringList sorted = signalsByVariability();
    if (sorted.isEmpty())
        return std::nullopt;
    return sorted.first();
}

QList<TimelineSeries::SignalAverage> TimelineSeries::signalAverages() const
{
    QList<SignalAverage> averages;
    for (const QString& name : signalNames()) {
        SignalAverage average {name, 0, 0};
        for (const TimelineBucket& bucket : buckets) {
            average.you += bucket.sentSignals.value(name, 0.0);
            average.them += bucket.receivedSignals.value(name, 0.0);
        }
        if (!buckets.isEmpty()) {
            average.you /= double(buckets.size());
            average.them /= double(buckets.size());
        }
        averages.append(average);
    }
    return averages;
}

std::optional<TimelineSeries> TimelineSeries::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    TimelineSeries series;
    const QJsonValue buckets = value.toObject().value(key("buckets"));
    if (!buckets.isArray())
        return series;
    const QJsonArray array = buckets.toArray();
    series.buckets.reserve(array.size());
    QSet<QString> names;
    for (const QJsonValue& element : array) {
        std::optional<TimelineBucket> bucket = TimelineBucket::decode(element, &names);
        if (!bucket)
            return TimelineSeries();
        series.buckets.append(std::move(*bucket));
    }
    return series;
}

} // namespace qv
