/*
 * Turns a bucketed timeline and a short list of chosen lines into what a plot needs: points,
 * ranges, colours, labels and axis scales. open(), toggle() and remove() change the list, and the
 * const methods read it at call time, so a change shows in the next lines() or yDomain() call.
 * Points and ranges come from worked(), which computes a line once and keeps it in a cache that
 * points() and bounds() copy from. The playhead limits how many points lines() hands out and which
 * dates are named; it plays no part in the scales.
 */
#include "core/charts/ChartLab.h"

#include "core/design/VitrelChartMath.h"
#include "core/report/MetricsBag.h"
#include "core/util/LocaleDates.h"

#include <algorithm>
#include <cmath>

#include <QLocale>
#include <QSet>

namespace qv {

QString ChartLabSelection::messages()
{
    return QStringLiteral("__messages");
}

QString ChartLabSelection::rawValue(Side side)
{
    return side == Side::you ? QStringLiteral("you") : QStringLiteral("them");
}

QString ChartLabSelection::id() const
{
    return signal + QLatin1Char('-') + rawValue(side);
}

QString ChartLabSelection::displayLabel(const QString& signal)
{
    return signal == messages() ? QStringLiteral("Messages") : MetricsBag::label(signal);
}

QString ChartLabSelection::label() const
{
    return displayLabel(signal) + QStringLiteral(" · ")
        + (side == Side::you ? QStringLiteral("You") : QStringLiteral("Them"));
}

ChartLab::ChartLab(TimelineSeries timeline)
    : m_timeline(std::move(timeline))
{
}

void ChartLab::open(const std::optional<QList<ChartLabSelection>>& initial)
{
    if (!m_selected.isEmpty())
        return;
    if (initial)
        m_selected = *initial;
    else
        m_selected = {{ChartLabSelection::messages(), ChartLabSelection::Side::you},
            {ChartLabSelection::messages(), ChartLabSelection::Side::them}};
}

bool ChartLab::isOn(const ChartLabSelection& selection) const
{
    return m_selected.contains(selection);
}

bool ChartLab::toggle(const ChartLabSelection& selection)
{
    if (isOn(selection)) {
        remove(selection);
        return true;
    }
    if (limitReached())
        return false;
    m_selected.append(selection);
    return true;
}

void ChartLab::remove(const ChartLabSelection& selection)
{
    m_selected.removeAll(selection);
}

QStringList ChartLab::pickerSignals() const
{
    const QStringList names = m_timeline.signalNames();
    if (names.size() <= maxPickerSignals)
        return QStringList {ChartLabSelection::messages()} + names;
    const QStringList ranked = m_timeline.signalsByVariability();
    // The size test above was made on the names, so this range relies on the ranking holding at
    // least maxPickerSignals entries.
    QSet<QString> kept(ranked.cbegin(), ranked.cbegin() + maxPickerSignals);
    for (const ChartLabSelection& selection : m_selected)
        kept.insert(selection.signal);
    QStringList offered {ChartLabSelection::messages()};
    offered.reserve(kept.size() + 1);
    // Walking the names and not the set keeps the timeline's order, which a hash set would lose.
    for (const QString& name : names) {
        if (kept.contains(name))
            offered.append(name);
    }
    return offered;
}

// The reference points into m_worked, so it holds just until the next call that inserts or erases;
// points() and bounds() copy their part out at once.
const ChartLab::Worked& ChartLab::worked(const ChartLabSelection& selection) const
{
    const QString id = selection.id();
    if (const auto it = m_worked.constFind(id); it != m_worked.constEnd())
        return *it;
    // The clean-up runs on a miss, before the insert, so a line that was switched off stays cached
    // until another line has to be worked out.
    for (auto it = m_worked.begin(); it != m_worked.end();) {
        const bool kept = std::any_of(
            m_selected.cbegin(), m_selected.cend(), [&](const ChartLabSelection& s) { return s.id() == it.key(); });
        it = kept ? std::next(it) : m_worked.erase(it);
    }
    const bool you = selection.side == ChartLabSelection::Side::you;
    const bool counts = selection.signal == ChartLabSelection::messages();
    Worked line;
    line.points.reserve(m_timeline.buckets.size());
    for (const TimelineBucket& bucket : m_timeline.buckets) {
        double value = 0;
        // A bucket without the signal counts as 0, so a line has one point per bucket and cutting
        // by bucket count in lines() stays right.
        if (counts)
            value = double(you ? bucket.sent : bucket.received);
        else
            value = (you ? bucket.sentSignals : bucket.receivedSignals).value(selection.signal, 0.0);
        line.points.append({bucket.index, value});
    }
    if (!line.points.isEmpty()) {
        // Starting from the first value and not from 0 keeps the true low of a line that stays
        // above 0. Without buckets the range stays 0 to 0.
        line.range = {line.points.front().value, line.points.front().value};
        for (const Point& p : std::as_const(line.points)) {
            line.range.low = std::min(line.range.low, p.value);
            line.range.high = std::max(line.range.high, p.value);
        }
    }
    return *m_worked.insert(id, std::move(line));
}

QList<ChartLab::Point> ChartLab::points(const ChartLabSelection& selection) const
{
    return worked(selection).points;
}

ChartLab::Range ChartLab::bounds(const ChartLabSelection& selection) const
{
    return worked(selection).range;
}

bool ChartLab::isMixed() const
{
    bool counts = false, signal = false;
    for (const ChartLabSelection& s : m_selected)
        (s.signal == ChartLabSelection::messages() ? counts : signal) = true;
    return counts && signal;
}

int ChartLab::shownBuckets(double playhead) const
{
    // NaN would pass through std::clamp, and turning it into an int is undefined; a playhead that
    // is not finite shows the whole timeline instead.
    if (!std::isfinite(playhead))
        playhead = 1;
    // With 10 buckets, a playhead of 0.37 gives floor(3.7) = 3, and a playhead of 0 gives 1.
    return std::max(1, int(std::floor(std::clamp(playhead, 0.0, 1.0) * bucketCount())));
}

// The selection is compared with the first selected line of its side. With lines A, B and C on one
// side, A has the first colour and B and C share the second; once A is removed, B takes the first.
ChartLab::Colour ChartLab::colour(const ChartLabSelection& selection) const
{
    const bool you = selection.side == ChartLabSelection::Side::you;
    for (const ChartLabSelection& s : m_selected) {
        if (s.side != selection.side)
            continue;
        // The first line of the side, or the selection itself when it is not in the list.
        if (s == selection)
            return you ? Colour::youFirst : Colour::themFirst;
        break;
    }
    if (!isOn(selection))
        return you ? Colour::youFirst : Colour::themFirst;
    return you ? Colour::youSecond : Colour::themSecond;
}

std::optional<QString> ChartLab::dateRange(double playhead) const
{
    if (m_timeline.buckets.isEmpty() || !m_timeline.buckets.front().start)
        return std::nullopt;
    const TimelineBucket& last = m_timeline.buckets[std::min(shownBuckets(playhead), bucketCount()) - 1];
    const std::optional<QDateTime> end = last.end ? last.end : last.start;
    if (!end)
        return std::nullopt;
    return LocaleDates::day(m_timeline.buckets.front().start->toLocalTime().date()) + QStringLiteral(" – ")
        + LocaleDates::day(end->toLocalTime().date());
}

QString ChartLab::rangeText(const ChartLabSelection& selection) const
{
    const Range range = bounds(selection);
    const QString dash = QStringLiteral(" – ");
    if (selection.signal == ChartLabSelection::messages()) {
        const QLocale locale;
        return locale.toString(qint64(std::trunc(range.low))) + dash + locale.toString(qint64(std::trunc(range.high)));
    }
    // Halves round away from zero on both sides: 0.125 becomes 13% and -0.125 becomes -13%.
    auto percent = [](double v) {
        const double scaled = v * 100;
        const double rounded = scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5);
        return QString::number(qint64(rounded)) + QLatin1Char('%');
    };
    return percent(range.low) + dash + percent(range.high);
}

QList<ChartLab::Line> ChartLab::lines(double playhead) const
{
    const bool mixed = isMixed();
    const int shown = shownBuckets(playhead);
    QList<Line> out;
    for (const ChartLabSelection& selection : m_selected) {
        QList<Point> all = points(selection);
        if (mixed) {
            // Scaling uses the whole line's range and comes before the cut, so points keep their
            // height as the playhead moves. In a range of 20 to 60 a value of 30 becomes 0.25; a
            // flat line, which would divide by zero, sits at 0.5.
            const Range range = bounds(selection);
            const double spread = range.high - range.low;
            for (Point& p : all)
                p.value = spread > 0 ? (p.value - range.low) / spread : 0.5;
        }
        out.append({selection.id(), selection.label(), colour(selection), all.mid(0, shown)});
    }
    return out;
}

ChartLab::Range ChartLab::xDomain() const
{
    // The timeline is set in the constructor and not changed afterwards, so the cached domain
    // needs no reset.
    if (m_xDomain)
        return *m_xDomain;
    if (m_timeline.buckets.isEmpty())
        return *(m_xDomain = Range {0, 1});
    Range range {double(m_timeline.buckets.front().index), double(m_timeline.buckets.front().index)};
    for (const TimelineBucket& bucket : m_timeline.buckets) {
        range.low = std::min(range.low, double(bucket.index));
        range.high = std::max(range.high, double(bucket.index));
    }
    if (!(range.high > range.low))
        range.high = range.low + 1;
    return *(m_xDomain = range);
}

ChartLab::Range ChartLab::yDomain() const
{
    if (isMixed())
        return {0, 1};
    std::optional<double> low, high;
    for (const ChartLabSelection& selection : m_selected) {
        if (m_timeline.buckets.isEmpty())
            break;
        const Range range = bounds(selection);
        low = low ? std::min(*low, range.low) : range.low;
        high = high ? std::max(*high, range.high) : range.high;
    }
    if (!low)
        return {0, 1};
    double lo = std::min(0.0, *low), hi = *high;
    const double step = VitrelChart::niceStep((hi - lo) / yIntervals, 1);
    // The 1e-9 absorbs rounding error: a top that comes out as 3.0000000001 steps stays at 3 and
    // does not gain an empty fourth interval.
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::ceil(hi / step - 1e-9) * step;
    // When all values are 0 both ends land on 0, and one step is added so the axis has a height.
    if (!(hi > lo))
        hi = lo + step;
    return {lo, hi};
}

} // namespace qv
