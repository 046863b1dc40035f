/*
 * Turns the signal data set into what the lab draws. A preset becomes a window of day positions,
 * and that window with a selection of labels becomes lines of rates, coloured by slot and
 * optionally smoothed. The positions index the data set's per-day lists directly, so range() and
 * series() must work on the same data set. The other functions need no window, and nothing but
 * constant tables outlives a call.
 */
#include "core/signallab/SignalLabMath.h"

#include "core/exhibits/ExhibitDates.h"
#include "core/signallab/CountSum.h"

#include <algorithm>
#include <cmath>

namespace qv::SignalLabMath {

namespace {

constexpr double kWeek = 7 * day;

// The instant moved by whole calendar months in UTC, its day of the month clamped to the month
// reached (31 January + 1 month is the last day of February); the time of day is dropped. An
// instant without a calendar day stays where it is.
double shiftMonths(double ms, int months)
{
    // The shift is applied to the first of the month and the day is added back afterwards. For 31
    // January 2023 plus 1, first is 1 February and next is 1 March, so length is 28 and the result
    // lies 27 days after first, on 28 February.
    const auto civil = ExhibitDates::utcDay(ms);
    if (!civil)
        return ms;
    const double first = ExhibitDates::utcMidnightMs(civil->year, civil->month + months, 1);
    const double next = ExhibitDates::utcMidnightMs(civil->year, civil->month + months + 1, 1);
    if (std::isnan(first) || std::isnan(next))
        return ms;
    const int length = int(std::lround((next - first) / day));
    return first + double(std::min(civil->day, length) - 1) * day;
}

int positiveModulo(int value, int divisor)
{
    // In C++ % keeps the sign of the dividend, so -1 % 6 is -1; adding the divisor before the
    // second % gives 5, a valid table index.
    return ((value % divisor) + divisor) % divisor;
}

} // namespace

const std::array<Side, 2>& allSides()
{
    static constexpr std::array<Side, 2> sides {Side::you, Side::partner};
    return sides;
}

QString rawValue(Side side)
{
    return side == Side::you ? QStringLiteral("you") : QStringLiteral("partner");
}

std::optional<Side> sideFromRawValue(QStringView rawValue)
{
    if (rawValue == u"you")
        return Side::you;
    if (rawValue == u"partner")
        return Side::partner;
    return std::nullopt;
}

const std::array<quint32, 6>& tones(Side side)
{
    static constexpr std::array<quint32, 6> you {0x52D6E6, 0x7FB6E8, 0x6CCFB4, 0xA7E3EA, 0x5F98D6, 0x93CFC5};
    static constexpr std::array<quint32, 6> partner {0xE9A654, 0xD9805F, 0xE2C26B, 0xEFC796, 0xC8873D, 0xE4A58C};
    return side == Side::you ? you : partner;
}

const std::array<QList<double>, 3>& dashes()
{
    static const std::array<QList<double>, 3> patterns {QList<double> {}, QList<double> {7, 5}, QList<double> {2, 5}};
    return patterns;
}

WindowRange range(const QList<double>& timestamps, QStringView preset)
{
    if (timestamps.isEmpty())
        return {};
    const double lo = timestamps.front();
    // The last day counts in full: hi is the midnight after it, so the test t < max still admits
    // it. With a single listed day mid falls at noon, so first_half holds that day and last_half
    // holds none.
    const double hi = timestamps.back() + day;
    const double mid = lo + (hi - lo) * 0.5;
    double min = lo;
    double max = hi;
    if (preset == u"first_half")
        max = mid;
    else if (preset == u"last_half")
        min = mid;
    else if (preset == u"first_week")
        max = std::min(lo + kWeek, hi);
    else if (preset == u"last_week")
        min = std::max(lo, hi - kWeek);
    else if (preset == u"first_month")
        max = std::min(shiftMonths(lo, 1), hi);
    else if (preset == u"first_6_months")
        max = std::min(shiftMonths(lo, 6), hi);
    else if (preset == u"last_month")
        min = std::max(lo, shiftMonths(hi, -1));
    else if (preset == u"last_6_months")
        min = std::max(lo, shiftMonths(hi, -6));

    WindowRange window {min, max, {}};
    for (int i = 0; i < int(timestamps.size()); ++i) {
        if (min <= timestamps[i] && timestamps[i] < max)
            window.indices.append(i);
    }
    return window;
}

Tone tone(Side side, int slot)
{
    // Slot 7 takes the second colour and the second dash; slot 18 is back at the first of both.
    return {tones(side)[size_t(positiveModulo(slot, 6))], dashes()[size_t(positiveModulo(slot / 6, 3))]};
}

// Prefix sums turn each window into one subtraction, whatever the radius. The result is summed
// counts over summed denominators, not a mean of daily rates, so busy days weigh more: counts 1,
// 0, 2 over 2, 0, 8 with radius 1 give the middle position 3 / 10 = 0.3, although that day has no
// messages.
QList<std::optional<double>> rollingRate(const QList<qint64>& counts, const QList<qint64>& denominators, int radius)
{
    const qsizetype n = counts.size();
    if (n == 0)
        return {};
    radius = std::max(radius, 0);
    // Running sums in floating point: exact for every total below 2^53, and no overflow beyond.
    QList<double> countSums(n + 1, 0.0);
    QList<double> denominatorSums(n + 1, 0.0);
    for (qsizetype i = 0; i < n; ++i) {
        countSums[i + 1] = countSums[i] + double(counts[i]);
        denominatorSums[i + 1] = denominatorSums[i] + (i < denominators.size() ? double(denominators[i]) : 0.0);
    }
    QList<std::optional<double>> rates;
    rates.reserve(n);
    for (qsizetype j = 0; j < n; ++j) {
        const qsizetype a = std::max<qsizetype>(0, j - radius);
        const qsizetype b = std::min<qsizetype>(n, j + radius + 1);
        const double denominator = denominatorSums[b] - denominatorSums[a];
        rates.append(denominator >= 1 ? std::optional((countSums[b] - countSums[a]) / denominator) : std::nullopt);
    }
    return rates;
}

QList<Line> series(const SignalLabData& data, const QStringList& selected, const QList<Side>& sides,
    const WindowRange& range, bool smoothed)
{
    const int n = int(range.indices.size());
    if (n == 0)
        return {};
    // Smoothing widens with the window: 90 days give a radius of 4, so up to 9 listed days per
    // rate.
    const int radius = std::max(1, int(std::lround(double(n) / 22.0)));
    // Rounded up so that at most maxSmoothPoints positions are sampled: 1001 days give stride 3
    // and 334 samples.
    const int stride = smoothed ? std::max(1, (n + maxSmoothPoints - 1) / maxSmoothPoints) : 1;
    const double breakGap = breakGapDays * day;
    const QList<double>& timestamps = data.timestamps();

    QList<Line> lines;
    lines.reserve(selected.size() * sides.size());
    for (int slot = 0; slot < int(selected.size()); ++slot) {
        const QString& label = selected[slot];
        const auto signal = data.signal(label);
        const auto source = data.sources().constFind(label);
        if (!signal || source == data.sources().cend())
            continue;
        for (const Side side : sides) {
            const QList<qint64>& allCounts = side == Side::you ? source->countsYou : source->countsThem;
            const QList<qint64>& allMessages = side == Side::you ? data.messagesYou() : data.messagesThem();
            Line line;
            line.id = label + u':' + rawValue(side);
            line.name = (side == Side::you ? data.youLabel() : data.themLabel()) + QStringLiteral(" · ") + signal->name;
            line.signal = *signal;
            line.side = side;
            line.slot = slot;
            line.tone = tone(side, slot);
            line.counts.reserve(n);
            line.denominators.reserve(n);
            // From here on, counts, denominators and Point::index share window positions 0 to n -
            // 1, not data set positions.
            for (const int index : range.indices) {
                line.counts.append(allCounts[index]);
                line.denominators.append(allMessages[index]);
            }

            // Raw rates are read straight from the two lists; only smoothing needs a list of its own.
            const QList<std::optional<double>> smoothedRates
                = smoothed ? rollingRate(line.counts, line.denominators, radius) : QList<std::optional<double>> {};
            const auto percent = [&](int j) -> std::optional<double> {
                if (smoothed)
                    return smoothedRates[j] ? std::optional(*smoothedRates[j] * 100) : std::nullopt;
                if (line.denominators[j] < 1)
                    return std::nullopt;
                return double(line.counts[j]) / double(line.denominators[j]) * 100;
            };

            line.points.reserve(n / stride + 2);
            for (int j = 0; j < n; j += stride) {
                const double ts = timestamps[range.indices[j]];
                // The marker has no value and sits one day after the last drawn point. A real
                // point follows it at once, so back() is a real point whenever this test runs.
                if (!line.points.isEmpty() && ts - line.points.back().ts >= breakGap)
                    line.points.append({line.points.back().ts + day, std::nullopt, -1});
                line.points.append({ts, percent(j), j});
            }
            // With 1001 days and stride 3 the loop ends at position 999, so the window's last day,
            // 1000, is added here.
            if (stride >= 2 && line.points.back().index != n - 1)
                line.points.append({timestamps[range.indices[n - 1]], percent(n - 1), n - 1});

            line.total = countSum(line.counts);
            lines.append(std::move(line));
        }
    }
    return lines;
}

QList<Silence> silences(const QList<double>& timestamps, double minDays)
{
    QList<Silence> result;
    for (qsizetype i = 1; i < timestamps.size(); ++i) {
        const double a = timestamps[i - 1];
        const double b = timestamps[i];
        // Listed days 1 and 5 March are 4 days apart but enclose only 3 silent ones, 2 to 4 March,
        // hence the minus 1. minDays is compared with the 4.
        if (b - a >= minDays * day)
            result.append({a + day, b, qint64(std::round((b - a) / day)) - 1});
    }
    return result;
}

QList<Phase> phases(const QList<double>& timestamps, const QList<SignalLabData::TurningPoint>& turns)
{
    if (timestamps.isEmpty())
        return {};
    const double lo = timestamps.front();
    const double hi = timestamps.back() + day;
    QList<double> bounds {lo};
    QList<SignalLabData::TurningPoint> cuts;
    for (const auto& turn : turns) {
        if (lo < turn.ts && turn.ts < hi) {
            cuts.append(turn);
            bounds.append(turn.ts);
        }
    }
    bounds.append(hi);

    QList<Phase> result {{0, QStringLiteral("Early period"), bounds[0], bounds[1]}};
    // bounds holds lo, the cuts and hi, so phase k runs from bounds[k] to bounds[k + 1] and cuts[k
    // - 1] opens it. Turns out of time order would give phases that end before they start.
    for (int k = 1; k <= int(cuts.size()); ++k) {
        const bool recovery = cuts[k - 1].direction == SignalLabData::TurningPoint::Direction::recovery;
        result.append({k, recovery ? QStringLiteral("Recovery") : QStringLiteral("Strain"), bounds[k], bounds[k + 1]});
    }
    return result;
}

QHash<QString, Sparkline> sparklines(const SignalLabData& data, int buckets)
{
    const qsizetype n = data.timestamps().size();
    const qsizetype b = std::max(buckets, 0);
    // Each side's share over the days of each bucket; one pass over the days.
    const auto shares = [&](const QList<qint64>& counts, const QList<qint64>& messages) {
        QList<double> values(b, 0.0);
        for (qsizetype j = 0; j < b; ++j) {
            // Integer division puts each day in exactly one bucket: with 30 days and 28 buckets,
            // bucket 0 takes day 0 and bucket 27 takes days 28 and 29. When b is 0 the loop does
            // not run, so nothing is divided by it.
            const qsizetype from = n * j / b;
            const qsizetype to = n * (j + 1) / b;
            double count = 0;
            double sent = 0;
            for (qsizetype k = from; k < to; ++k) {
                count += double(counts[k]);
                sent += double(messages[k]);
            }
            values[j] = to > from && sent >= 1 ? count / sent : 0.0;
        }
        return values;
    };

    QHash<QString, Sparkline> result;
    result.reserve(data.library().size());
    for (const auto& signal : data.library()) {
        const auto source = data.sources().constFind(signal.label);
        if (source == data.sources().cend())
            continue;
        Sparkline line {shares(source->countsYou, data.messagesYou()), shares(source->countsThem, data.messagesThem()),
            0, source->total};
        for (const QList<double>* side : {&line.you, &line.them}) {
            for (const double value : *side)
                line.peak = std::max(line.peak, value);
        }
        result.insert(signal.label, std::move(line));
    }
    return result;
}

QList<double> volumeStrip(const SignalLabData& data, int buckets)
{
    const QList<double>& timestamps = data.timestamps();
    const qsizetype b = std::max(buckets, 0);
    QList<double> values(b, 0.0);
    if (timestamps.isEmpty() || b == 0)
        return values;
    const double first = timestamps.front();
    // The span runs to the end of the last day, so days in order stay below b: over 10 days and 5
    // buckets the tenth day gives 9 / 10 * 5 = 4.5, bucket 4.
    const double span = timestamps.back() + day - first;
    // Days listed out of order could fall before the first day or past the last; they are kept at
    // the ends, and a span that is not positive has nothing to spread.
    if (!(span > 0))
        return values;
    for (qsizetype k = 0; k < timestamps.size(); ++k) {
        const double position = (timestamps[k] - first) / span * double(b);
        const double bucket = std::clamp(std::trunc(position), 0.0, double(b - 1));
        values[qsizetype(bucket)] += double(data.messagesYou()[k]) + double(data.messagesThem()[k]);
    }
    // The floor of 1 avoids dividing by zero when nobody sent a message; the strip then stays all
    // 0.
    const double peak = std::max(1.0, *std::max_element(values.cbegin(), values.cend()));
    for (double& value : values)
        value /= peak;
    return values;
}

QString formatSpan(double ms)
{
    // A length that is not a number reads as none at all.
    const double days = std::isnan(ms) ? 0.0 : std::round(ms / day);
    // The limits are tested on rounded days, so 13.6 days reads as 2 weeks. Zero and negative
    // lengths also read as 1 day.
    if (days < 2)
        return QStringLiteral("1 day");
    if (days < 14)
        return QString::number(qint64(days)) + QStringLiteral(" days");
    if (days < 70)
        return QString::number(qint64(std::round(days / 7))) + QStringLiteral(" weeks");
    if (days < 730)
        return QString::number(qint64(std::round(days / 30.44))) + QStringLiteral(" months");
    // 730 days give 1.9986, printed as 2.0 and shortened to 2 years.
    return QString::asprintf("%.1f", days / 365.25).replace(QStringLiteral(".0"), QString()) + QStringLiteral(" years");
}

double easeInOut(double x)
{
    if (x < 0.5)
        return 4 * x * x * x;
    // The second half mirrors the first: 0.25 gives 0.0625 and 0.75 gives 0.9375. x is not
    // clamped, so input outside 0 to 1 gives output outside it too.
    const double y = 2 - 2 * x;
    return 1 - y * y * y / 2;
}

} // namespace qv::SignalLabMath
