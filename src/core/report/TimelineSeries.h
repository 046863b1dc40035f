#pragma once

// The report's message timeline cut into consecutive buckets: each bucket's span, how many
// messages fell into it, how many each side sent, and per-signal values for each side. "Sent" is
// the user (the owner of the uploaded conversation), "received" the other person.

#include "core/design/ChartSeries.h"

#include <memory>
#include <optional>

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qv {

struct TimelineBucket
{
    qint64 index = 0;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    qint64 messageCount = 0;
    qint64 sent = 0;
    qint64 received = 0;
    QMap<QString, double> sentSignals;
    QMap<QString, double> receivedSignals;

    static std::optional<TimelineBucket> decode(const QJsonValue& value);

    friend bool operator==(const TimelineBucket&, const TimelineBucket&) = default;
};

struct TimelineSeries
{
    struct SignalRow
    {
        TimelineBucket bucket;
        double sent = 0;
        double received = 0;
    };
    struct RateRow
    {
        TimelineBucket bucket;
        // Absent for a bucket whose span ends before it starts.
        std::optional<double> you;
        std::optional<double> them;
    };
    struct Range
    {
        double lower = 0;
        double upper = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };
    struct SignalAverage
    {
        QString signal;
        double you = 0;
        double them = 0;
        friend bool operator==(const SignalAverage&, const SignalAverage&) = default;
    };

    QList<TimelineBucket> buckets;

    qint64 totalSent() const;
    qint64 totalReceived() const;
    // Every signal name of either side, once each, in ascending order.
    QStringList signalNames() const;
    // One row per bucket; a side without the signal reads 0.
    QList<SignalRow> series(const QString& signal) const;
    // The values of both sides widened by 15% of their spread; none when all values are equal.
    std::optional<Range> range(const QString& signal) const;
    // Messages per day for each bucket with both ends (a span under 0.0001 days counts as that
    // long), else the raw counts. A span that ends before it starts has no rate at all, since
    // dividing by the shortest span would show it as the busiest bucket of the report.
    QList<RateRow> rateSeries() const;
    bool hasTimestamps() const;
    // True when every present rate is above zero and the largest is more than 1.5 times the smallest.
    bool hasUsableRates() const;

    // Signal names, the widest spread of values (both sides, a missing value read as 0) first; equal
    // spreads in ascending order of name.
    QStringList signalsByVariability() const;
    std::optional<QString> mostVariableSignal() const;
    // A chart draws a row of averages per signal; a timeline may name tens of thousands, far more
    // rows than a chart can show, so the averages keep at most this many signals.
    static constexpr qsizetype maxAveragedSignals = 120;

    // Per signal name, in ascending order: the mean of each side's values over every bucket (a bucket
    // without the signal counts 0); 0 for both with no buckets. Past maxAveragedSignals names, only
    // the most variable that many (the first of signalsByVariability), still in ascending order.
    QList<SignalAverage> signalAverages() const;
    // Whether either side of any bucket names the signal.
    bool hasSignal(const QString& signal) const;

    // The volume chart's two series by bucket position (x 0 … n − 1): each side's messages per day
    // (rateSeries(), a bucket without a rate left as a gap) when the rates are usable, else each side's
    // counts. Worked out once where the report is read and shared by every chart that draws it, so a
    // chart per scene holds no copy of a long timeline.
    struct Volume
    {
        std::shared_ptr<const ChartSeries> you;
        std::shared_ptr<const ChartSeries> them;
        bool rates = false;
    };
    Volume volume() const;
    // One signal's values by bucket position for each side (series()), shared the same way while any
    // chart holds them: every chart of that signal asking meanwhile draws the same series, and they go
    // with the last of those charts (a report may name thousands of signals over 100,000 buckets).
    struct SignalLines
    {
        std::shared_ptr<const ChartSeries> you;
        std::shared_ptr<const ChartSeries> them;
    };
    SignalLines signalLines(const QString& signal) const;

    // A sound report cuts a conversation into at most a few thousand buckets; reading stops past this
    // many, so a timeline of millions of buckets costs no more to read, hold and chart than this.
    static constexpr qsizetype maxBuckets = 100'000;

    // Reads the buckets (the first maxBuckets of them) and works out their signal names, spreads,
    // averages and volume once, where the report is read (off the GUI thread), so views that ask for
    // them for every scene do not walk every bucket's every signal again.
    static std::optional<TimelineSeries> decode(const QJsonValue& value);
    // Buckets made by hand with the same work done once as decode does (no bound applied).
    static TimelineSeries indexed(QList<TimelineBucket> buckets);

    // Whether the names, spreads, ranges and averages above are read from what decode worked out;
    // changing the buckets afterwards drops that, and they are worked out again on each call.
    bool signalsIndexed() const { return signalIndex() != nullptr; }

    friend bool operator==(const TimelineSeries& a, const TimelineSeries& b) { return a.buckets == b.buckets; }

private:
    struct SignalIndex;
    static std::shared_ptr<const SignalIndex> indexSignals(const QList<TimelineBucket>& buckets);
    // The index when it was made from exactly the buckets held now, else null.
    const SignalIndex* signalIndex() const;
    // The index of the buckets held now: the one decode made, or one worked out for this call.
    std::shared_ptr<const SignalIndex> currentIndex() const;

    std::shared_ptr<const SignalIndex> m_index;
};

} // namespace qv
