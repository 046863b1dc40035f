/*
 * Builds the data of two charts, signal lines and volume, from the leading buckets of a timeline.
 * The fraction `drawn` is turned into a number of buckets by signalLinesShown() or volumeShown(),
 * and signalLines() and volume() add points for just those buckets, with the bucket's index as x.
 */
#include "core/charts/SceneChartForms.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qv::SceneChartForms {

namespace {

double heldDrawn(double drawn)
{
    // std::clamp would let NaN through, and converting that to an integer later is undefined.
    return std::isnan(drawn) ? 0.0 : std::clamp(drawn, 0.0, 1.0);
}

// At least one bucket and at most all of them; none of an empty timeline.
qsizetype heldShown(double shown, qsizetype buckets)
{
    // Without this the clamp below would get a lower bound above its upper one.
    if (buckets <= 0)
        return 0;
    return std::clamp(qsizetype(shown), qsizetype(1), buckets);
}

} // namespace

qsizetype signalLinesShown(qsizetype buckets, double drawn)
{
    // Rounds to nearest, where volumeShown() rounds down: 10 buckets at 0.27 give 3 here and 2
    // there.
    return heldShown(std::round(heldDrawn(drawn) * double(buckets)), buckets);
}

qsizetype volumeShown(qsizetype buckets, double drawn)
{
    return heldShown(std::floor(heldDrawn(drawn) * double(buckets)), buckets);
}

SignalLines signalLines(const TimelineSeries& timeline, const QStringList& keys, double drawn)
{
    const qsizetype n = timeline.buckets.size();
    const qsizetype shown = signalLinesShown(n, drawn);

    SignalLines form;
    form.heads = heldDrawn(drawn) < 1 && shown >= 1;
    // Spans all buckets, not just those shown, so the domain holds still as `drawn` grows; a lone
    // bucket gets 0 to 1 instead of no width.
    form.x = Domain {0, n > 1 ? double(n - 1) : 1.0};

    std::optional<double> lower;
    std::optional<double> upper;
    for (const QString& key : keys) {
        SignalLine line;
        line.key = key;
        line.you.x.reserve(size_t(shown));
        line.you.y.reserve(size_t(shown));
        line.them.x.reserve(size_t(shown));
        line.them.y.reserve(size_t(shown));
        for (qsizetype i = 0; i < shown; ++i) {
            const TimelineBucket& bucket = timeline.buckets.at(i);
            line.you.append(double(i), bucket.sentSignals.value(key, 0.0));
            line.them.append(double(i), bucket.receivedSignals.value(key, 0.0));
        }
        form.lines.append(std::move(line));
        if (const std::optional<TimelineSeries::Range> range = timeline.range(key)) {
            // The first range seeds both bounds and later ones widen them: 2 to 5 and 1 to 4 give
            // 1 to 5.
            lower = std::min(lower.value_or(range->lower), range->lower);
            upper = std::max(upper.value_or(range->upper), range->upper);
        }
    }
    // Without a range, or with a flat one such as 3 to 3, form.y keeps its default.
    if (lower && upper && *lower < *upper)
        form.y = Domain {*lower, *upper};
    return form;
}

Volume volume(const TimelineSeries& timeline, double drawn)
{
    const qsizetype shown = volumeShown(timeline.buckets.size(), drawn);
    Volume form;
    form.usesRates = timeline.hasUsableRates();
    const QList<TimelineSeries::RateRow> rates
        = form.usesRates ? timeline.rateSeries() : QList<TimelineSeries::RateRow>();
    for (qsizetype i = 0; i < shown; ++i) {
        const TimelineBucket& bucket = timeline.buckets.at(i);
        if (form.usesRates) {
            // Rows are matched to buckets by index, so rateSeries() must hold at least `shown` of
            // them.
            const TimelineSeries::RateRow& row = rates.at(i);
            form.you.append(double(i), row.you.value_or(ChartSeries::missing));
            form.them.append(double(i), row.them.value_or(ChartSeries::missing));
        } else {
            form.you.append(double(i), double(bucket.sent));
            form.them.append(double(i), double(bucket.received));
        }
    }
    return form;
}

} // namespace qv::SceneChartForms
