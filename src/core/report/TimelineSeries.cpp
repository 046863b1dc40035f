#include "core/report/TimelineSeries.h"

#include "core/report/JSONReaders.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <tuple>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace qv {

struct TimelineSeries::SignalIndex
{
    // Shares the series' buckets: changing those detaches them, which tells the series that this
    // index no longer describes them.
    QList<TimelineBucket> buckets;
    QStringList names;
    QStringList byVariability;
    QList<SignalAverage> averages;
    // Each signal's lowest and highest value on either side, a bucket without it reading 0.
    QHash<QString, std::pair<double, double>> extremes;
    Volume volume;
    // The signal lines that some chart still draws, shared by every chart that asks for them; they go
    // with the last chart that holds them, so reading every card of a report through does not keep a
    // series per signal it named. Views on several threads may ask at once.
    struct HeldLines
    {
        std::weak_ptr<const ChartSeries> you;
        std::weak_ptr<const ChartSeries> them;
    };
    mutable std::mutex linesMutex;
    mutable QHash<QString, HeldLines> lines;
};

namespace {

QLatin1StringView key(const char* name)
{
    return QLatin1StringView(name);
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

// Names already read, so that thousands of buckets naming the same signals share one string each
// rather than holding a copy per bucket and side.
using NamePool = QSet<QString>;

QString pooled(const QString& name, NamePool* pool)
{
    // Inserting a name already held keeps the held one.
    return pool ? *pool->insert(name) : name;
}

// A map of numbers; empty when it is not an object or any value is not a number.
QMap<QString, double> numberMap(const QJsonValue& value, NamePool* pool)
{
    QMap<QString, double> map;
    if (!value.isObject())
        return map;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!it.value().isDouble())
            return {};
        map.insert(pooled(it.key(), pool), it.value().toDouble());
    }
    return map;
}

std::optional<TimelineBucket> decodeBucket(const QJsonValue& value, NamePool* pool)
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
        bucket.sentSignals = numberMap(perSide.toObject().value(key("sent")), pool);
        bucket.receivedSignals = numberMap(perSide.toObject().value(key("received")), pool);
    }
    return bucket;
}

} // namespace

std::optional<TimelineBucket> TimelineBucket::decode(const QJsonValue& value)
{
    return decodeBucket(value, nullptr);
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
    return currentIndex()->names;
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
    // A signal no bucket has reads 0 throughout.
    const auto [lo, hi] = currentIndex()->extremes.value(signal, {0.0, 0.0});
    if (!(lo < hi))
        return std::nullopt;
    const double pad = 0.15 * (hi - lo);
    return Range {lo - pad, hi + pad};
}

namespace {

// A bucket's rates of you and them (rateSeries()); none for a span that ends before it starts.
std::optional<std::pair<double, double>> ratesOf(const TimelineBucket& bucket)
{
    if (!bucket.start || !bucket.end)
        return std::pair {double(bucket.sent), double(bucket.received)};
    const qint64 spanMs = bucket.start->msecsTo(*bucket.end);
    if (spanMs < 0)
        return std::nullopt;
    const double days = std::max(double(spanMs) / 1000.0 / 86400.0, 0.0001);
    return std::pair {double(bucket.sent) / days, double(bucket.received) / days};
}

bool usableRates(const QList<TimelineBucket>& buckets)
{
    std::optional<double> lo;
    std::optional<double> hi;
    for (const TimelineBucket& bucket : buckets) {
        const auto rates = ratesOf(bucket);
        if (!rates)
            continue;
        for (const double rate : {rates->first, rates->second}) {
            lo = std::min(lo.value_or(rate), rate);
            hi = std::max(hi.value_or(rate), rate);
        }
    }
    return lo && *lo > 0 && *hi / *lo > 1.5;
}

using SharedSeries = std::shared_ptr<const ChartSeries>;

// Both sides' series over every bucket (x the bucket's index), made once and shared by every chart.
template <typename Values>
std::pair<SharedSeries, SharedSeries> bothSides(const QList<TimelineBucket>& buckets, const Values& valuesOf)
{
    ChartSeries you, them;
    const size_t n = size_t(buckets.size());
    for (ChartSeries* side : {&you, &them}) {
        side->x.reserve(n);
        side->y.reserve(n);
    }
    for (qsizetype k = 0; k < buckets.size(); ++k) {
        const std::pair<double, double> values = valuesOf(buckets[k]);
        you.append(double(k), values.first);
        them.append(double(k), values.second);
    }
    return {std::make_shared<const ChartSeries>(std::move(you)), std::make_shared<const ChartSeries>(std::move(them))};
}

TimelineSeries::Volume volumeOf(const QList<TimelineBucket>& buckets)
{
    TimelineSeries::Volume volume;
    volume.rates = usableRates(buckets);
    const bool rates = volume.rates;
    std::tie(volume.you, volume.them) = bothSides(buckets, [rates](const TimelineBucket& bucket) {
        if (!rates)
            return std::make_pair(double(bucket.sent), double(bucket.received));
        const auto of = ratesOf(bucket);
        return of ? std::make_pair(of->first, of->second) : std::make_pair(ChartSeries::missing, ChartSeries::missing);
    });
    return volume;
}

TimelineSeries::SignalLines signalLinesOf(const QList<TimelineBucket>& buckets, const QString& signal)
{
    const auto [you, them] = bothSides(buckets, [&signal](const TimelineBucket& bucket) {
        return std::make_pair(bucket.sentSignals.value(signal, 0.0), bucket.receivedSignals.value(signal, 0.0));
    });
    return {you, them};
}

} // namespace

QList<TimelineSeries::RateRow> TimelineSeries::rateSeries() const
{
    QList<RateRow> rows;
    rows.reserve(buckets.size());
    for (const TimelineBucket& bucket : buckets) {
        const auto rates = ratesOf(bucket);
        if (rates)
            rows.append({bucket, rates->first, rates->second});
        else
            rows.append({bucket, std::nullopt, std::nullopt});
    }
    return rows;
}

TimelineSeries::Volume TimelineSeries::volume() const
{
    if (const SignalIndex* index = signalIndex())
        return index->volume;
    return volumeOf(buckets);
}

TimelineSeries::SignalLines TimelineSeries::signalLines(const QString& signal) const
{
    const SignalIndex* index = signalIndex();
    if (!index)
        return signalLinesOf(buckets, signal);
    auto held = [index, &signal]() -> std::optional<SignalLines> {
        if (const auto it = index->lines.constFind(signal); it != index->lines.constEnd()) {
            SignalLines lines {it->you.lock(), it->them.lock()};
            if (lines.you && lines.them)
                return lines;
        }
        return std::nullopt;
    };
    {
        const std::lock_guard lock(index->linesMutex);
        if (const auto lines = held())
            return *lines;
    }
    // Made outside the lock: a chart on the window thread never waits while a worker walks a long
    // timeline for another signal.
    const SignalLines made = signalLinesOf(buckets, signal);
    const std::lock_guard lock(index->linesMutex);
    // Another thread may have made the same lines meanwhile; every chart draws one copy.
    if (const auto lines = held())
        return *lines;
    // Lines no chart holds any more leave no entry behind.
    using Held = QHash<QString, SignalIndex::HeldLines>;
    index->lines.removeIf([](Held::iterator it) { return it->you.expired() || it->them.expired(); });
    index->lines.insert(signal, {made.you, made.them});
    return made;
}

bool TimelineSeries::hasTimestamps() const
{
    return std::any_of(buckets.begin(), buckets.end(), [](const TimelineBucket& b) { return b.start || b.end; });
}

bool TimelineSeries::hasUsableRates() const
{
    if (const SignalIndex* index = signalIndex())
        return index->volume.rates;
    return usableRates(buckets);
}

QStringList TimelineSeries::signalsByVariability() const
{
    return currentIndex()->byVariability;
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
    return currentIndex()->averages;
}

bool TimelineSeries::hasSignal(const QString& signal) const
{
    return currentIndex()->extremes.contains(signal);
}

std::shared_ptr<const TimelineSeries::SignalIndex> TimelineSeries::indexSignals(const QList<TimelineBucket>& buckets)
{
    // One walk over every bucket's signals, in bucket order, so sums and extremes come out as a walk
    // per signal would give them.
    struct Tally
    {
        double sumYou = 0;
        double sumThem = 0;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        qsizetype you = 0;
        qsizetype them = 0;
    };
    QHash<QString, Tally> tallies;
    for (const TimelineBucket& bucket : buckets) {
        for (auto it = bucket.sentSignals.constBegin(); it != bucket.sentSignals.constEnd(); ++it) {
            Tally& tally = tallies[it.key()];
            tally.sumYou += it.value();
            tally.lo = std::min(tally.lo, it.value());
            tally.hi = std::max(tally.hi, it.value());
            ++tally.you;
        }
        for (auto it = bucket.receivedSignals.constBegin(); it != bucket.receivedSignals.constEnd(); ++it) {
            Tally& tally = tallies[it.key()];
            tally.sumThem += it.value();
            tally.lo = std::min(tally.lo, it.value());
            tally.hi = std::max(tally.hi, it.value());
            ++tally.them;
        }
    }

    // Ordered by code points, which for UTF-16 is not always the order of code units.
    std::vector<std::pair<std::u32string, QString>> ordered;
    ordered.reserve(tallies.size());
    for (auto it = tallies.constBegin(); it != tallies.constEnd(); ++it)
        ordered.emplace_back(it.key().toStdU32String(), it.key());
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    auto index = std::make_shared<SignalIndex>();
    index->buckets = buckets;
    index->volume = volumeOf(buckets);
    const qsizetype n = buckets.size();
    QList<std::pair<double, QString>> ranked;
    ranked.reserve(qsizetype(ordered.size()));
    for (const auto& [codePoints, name] : ordered) {
        const Tally& tally = tallies[name];
        // A bucket without the signal reads 0 on that side.
        double lo = tally.lo;
        double hi = tally.hi;
        if (tally.you < n || tally.them < n) {
            lo = std::min(lo, 0.0);
            hi = std::max(hi, 0.0);
        }
        index->names.append(name);
        index->extremes.insert(name, {lo, hi});
        ranked.append({hi - lo, name});
    }
    // The names arrive in ascending order, so a stable sort keeps that order among equal spreads.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    index->byVariability.reserve(ranked.size());
    for (const auto& entry : ranked)
        index->byVariability.append(entry.second);

    const bool bounded = index->names.size() > maxAveragedSignals;
    const QSet<QString> averaged = bounded
        ? QSet<QString>(index->byVariability.cbegin(), index->byVariability.cbegin() + maxAveragedSignals)
        : QSet<QString>();
    index->averages.reserve(std::min(index->names.size(), maxAveragedSignals));
    for (const QString& name : std::as_const(index->names)) {
        if (bounded && !averaged.contains(name))
            continue;
        const Tally& tally = tallies[name];
        index->averages.append({name, tally.sumYou / double(n), tally.sumThem / double(n)});
    }
    return index;
}

std::shared_ptr<const TimelineSeries::SignalIndex> TimelineSeries::currentIndex() const
{
    if (signalIndex())
        return m_index;
    return indexSignals(buckets);
}

const TimelineSeries::SignalIndex* TimelineSeries::signalIndex() const
{
    if (!m_index || m_index->buckets.constData() != buckets.constData() || m_index->buckets.size() != buckets.size())
        return nullptr;
    return m_index.get();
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
    const qsizetype kept = std::min(array.size(), maxBuckets);
    series.buckets.reserve(kept);
    NamePool names;
    for (qsizetype i = 0; i < kept; ++i) {
        std::optional<TimelineBucket> bucket = decodeBucket(array.at(i), &names);
        if (!bucket)
            return TimelineSeries();
        series.buckets.append(std::move(*bucket));
    }
    series.m_index = indexSignals(series.buckets);
    return series;
}

TimelineSeries TimelineSeries::indexed(QList<TimelineBucket> buckets)
{
    TimelineSeries series;
    series.buckets = std::move(buckets);
    series.m_index = indexSignals(series.buckets);
    return series;
}

} // namespace qv
