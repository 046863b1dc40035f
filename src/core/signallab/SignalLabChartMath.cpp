/*
 * Computes what the signal-lab chart draws, from plain numbers to points, bands, labels and
 * tooltip texts, without painting. A Geometry holds the plot rectangle, the time window and the
 * top value, and the other functions map times and values through it. Windows are half open, so
 * max itself lies outside and max - 1 is the last moment shown. During a live reveal a cutoff time
 * moves through the window; lines and bands stop there, while turning points carry a flag instead.
 */
#include "core/signallab/SignalLabChartMath.h"

#include "core/design/ChartTicks.h"
#include "core/signallab/SignalLabState.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <locale.h>

namespace qv::SignalLabChartMath {

namespace {

// Fixed to US English so that month names do not follow the user's locale, unlike the numbers that
// gridLabel() prints from 1 upwards.
const QLocale& english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString formatUtc(double ms, const QString& pattern)
{
    // Rounding down rather than towards zero keeps a fractional time before 1970 from slipping
    // into the next millisecond, and so perhaps the next day.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ChartTicks::saturatedMs(std::floor(ms)), QTimeZone::utc());
    return english().toString(at, pattern);
}

} // namespace

QString printfC(const char* format, double value)
{
    // The process runs in the user's locale (Qt sets it), which could print "0,5".
    static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    // uselocale() changes the calling thread alone, and the previous locale is put back right
    // after formatting. The format has to take exactly one double.
    const locale_t previous = uselocale(c);
    char buffer[64];
    const int written = std::snprintf(buffer, sizeof buffer, format, value);
    uselocale(previous);
    // snprintf returns the length the full text would have had, so a cut-off text is limited to
    // the 63 characters the buffer holds.
    return written < 0 ? QString() : QString::fromLatin1(buffer, std::min<int>(written, int(sizeof buffer) - 1));
}

double leftFor(double widestLabel)
{
    // A point to spare beside the gap, so an anti-aliased edge is not cut either.
    return std::max(left, std::ceil(widestLabel + labelGap + 1));
}

// The same five values as gridLabels(), but without a Geometry, so the labels can be measured
// before the left margin is known.
QStringList gridTexts(double yMax)
{
    QStringList texts;
    for (int i = 0; i <= 4; ++i)
        texts.append(gridLabel(i * yMax * 0.25));
    return texts;
}

QRectF plotRect(QSizeF size, double leftMargin)
{
    // The minimum of 10 by 10 keeps a tiny window from producing an empty or negative plot.
    return QRectF(leftMargin, top, std::max(size.width() - leftMargin - right, 10.0),
        std::max(size.height() - top - bottom, 10.0));
}

double yMax(const QList<SignalLabMath::Line>& lines)
{
    double largest = 0;
    for (const SignalLabMath::Line& line : lines)
        for (const SignalLabMath::Point& point : line.points)
            largest = std::max(largest, point.value.value_or(0));
    // Leaves 14 percent of headroom: a largest value of 10 gives 11.4. The floor of 0.5 covers
    // lines that are empty or all zero, and keeps y() from dividing by zero.
    return std::max(1.14 * largest, 0.5);
}

double Geometry::x(double t) const
{
    // The last millisecond, max - 1, lands on the right edge. The span is at least 1, so a window
    // of one millisecond does not divide by zero.
    const double span = std::max(max - 1 - min, 1.0);
    return plot.left() + (t - min) / span * plot.width();
}

double Geometry::y(double v) const
{
    return plot.bottom() - v / yMax * plot.height();
}

double Geometry::timeAt(double px) const
{
    double fraction = (px - plot.left()) / plot.width();
    // An empty plot can give 0 / 0, and std::clamp would let that NaN through.
    if (std::isnan(fraction))
        fraction = 0;
    return min + std::clamp(fraction, 0.0, 1.0) * (max - 1 - min);
}

QString gridLabel(double value)
{
    if (value < 1)
        return printfC("%.2g%%", value);
    // Rounding first removes floating-point residue that the shortest form would print in full:
    // 2.8499999999999996 shows as 2.85%.
    const double rounded = std::round(value * 100) / 100;
    return QLocale().toString(rounded, 'f', QLocale::FloatingPointShortest) + QLatin1Char('%');
}

QList<Label> gridLabels(const Geometry& g)
{
    QList<Label> labels;
    for (int i = 0; i <= 4; ++i) {
        const double v = i * g.yMax * 0.25;
        labels.append({QPointF(g.plot.left() - labelGap, g.y(v)), gridLabel(v)});
    }
    return labels;
}

QList<double> ticks(double min, double max, int target)
{
    QList<double> out;
    // Rounding the start up and the end down keeps fractional bounds from admitting a tick outside
    // the window.
    for (const qint64 tick :
        ChartTicks::dates(ChartTicks::saturatedMs(std::ceil(min)), ChartTicks::saturatedMs(std::floor(max)), target))
        out.append(double(tick));
    return out;
}

QList<Label> dateLabels(const Geometry& g, bool narrow)
{
    const bool days = g.max - g.min < 75 * SignalLabData::day;
    const QString pattern = days ? QStringLiteral("MMM d") : QStringLiteral("MMM \u2019yy");
    const double half = days ? 20 : 24;
    QList<Label> labels;
    double last = -std::numeric_limits<double>::infinity();
    for (const double t : ticks(g.min, g.max - 1, narrow ? 3 : 6)) {
        const double x = g.x(t);
        // With the day pattern half is 20, so a label at 100 ends at 120 and the next needs x
        // above 148. A label may stick out of the plot by 4 on the left and 14 on the right; one
        // that does not fit is dropped without moving last.
        if (x - half > last + 8 && x - half >= g.plot.left() - 4 && x + half <= g.plot.right() + 14) {
            labels.append({QPointF(x, g.plot.bottom() + 13), formatUtc(t, pattern)});
            last = x + half;
        }
    }
    return labels;
}

QList<Band> phaseBands(
    const QList<SignalLabMath::Phase>& phases, const Geometry& g, double cutoff, bool live, bool narrow)
{
    // A live reveal starts with the cutoff at the window's start; the extra millisecond gives the
    // first phase a sliver to show.
    const double revealEnd = live ? std::max(cutoff, g.min + 1) : g.max;
    const double threshold = narrow ? 0.24 : 0.11;
    QList<Band> bands;
    for (const SignalLabMath::Phase& phase : phases) {
        if (!(g.min < phase.end && phase.start < g.max))
            continue;
        const double lo = std::max(phase.start, g.min);
        const double hi = std::min({phase.end, g.max, revealEnd});
        if (!(lo < hi))
            continue;
        Band band {lo, hi, phase.index % 2 == 1, {}};
        // Measured on the visible part, so a label can appear while the reveal widens its band. In
        // a 100-day window the wide layout needs more than 11 days. Indexes start at 0, so index 1
        // is labelled P2.
        if ((hi - lo) / (g.max - g.min) > threshold)
            band.label
                = QStringLiteral("P") + QString::number(phase.index + 1) + QStringLiteral("  ") + phase.name.toUpper();
        bands.append(band);
    }
    return bands;
}

QList<Band> silenceBands(const QList<SignalLabMath::Silence>& silences, const Geometry& g, double cutoff, bool live)
{
    const double cap = live ? cutoff : g.max;
    QList<Band> bands;
    for (const SignalLabMath::Silence& silence : silences) {
        if (!(g.min < silence.end && silence.start < g.max))
            continue;
        const double lo = std::max(silence.start, g.min);
        const double hi = std::min({silence.end, g.max, cap});
        if (!(lo < hi))
            continue;
        Band band {lo, hi, false, {}};
        // The width test uses the visible part, but the text gives the full length of the silence,
        // even where the window cuts it.
        if ((hi - lo) / (g.max - g.min) > 0.04)
            band.label = QStringLiteral("SILENT ") + SignalLabMath::formatSpan(silence.end - silence.start).toUpper();
        bands.append(band);
    }
    return bands;
}

QList<TurnMark> turnMarks(
    const QList<SignalLabData::TurningPoint>& turns, const Geometry& g, double cutoff, bool narrow)
{
    const double spacing = (narrow ? 0.2 : 0.085) * (g.max - g.min);
    double lastLabel = -std::numeric_limits<double>::infinity();
    QList<TurnMark> marks;
    for (const SignalLabData::TurningPoint& turn : turns) {
        if (!(g.min <= turn.ts && turn.ts < g.max))
            continue;
        TurnMark mark {turn.ts, turn.direction, turn.ts <= cutoff, false};
        // The distance runs from the last labelled mark, not the last mark. In a wide 100-day
        // window the spacing is 8.5 days, so turns on days 10, 15 and 20 label the first and
        // third. Turns beyond the cutoff take part too, so labels do not jump during a reveal. The
        // turns need to be in time order.
        if (turn.ts - lastLabel > spacing) {
            mark.labelled = true;
            lastLabel = turn.ts;
        }
        marks.append(mark);
    }
    return marks;
}

QList<QList<QPointF>> segments(const SignalLabMath::Line& line, const Geometry& g, double cutoff, bool live)
{
    // Starts with one empty run so that back() is valid. Values 1, 2, missing, missing, 3 give two
    // runs, and a line without values gives none.
    QList<QList<QPointF>> runs {{}};
    for (const SignalLabMath::Point& point : line.points) {
        // Stopping at the first later point relies on the points being in time order.
        if (live && point.ts > cutoff)
            break;
        if (!point.value) {
            if (!runs.back().isEmpty())
                runs.append(QList<QPointF>());
            continue;
        }
        runs.back().append(QPointF(g.x(point.ts), g.y(*point.value)));
    }
    if (runs.back().isEmpty())
        runs.removeLast();
    return runs;
}

// The look gets lighter as lines are added: 4 lines have width 2.0 with areas and glows, while 12
// lines have width 1.2, or 2.4 when focused, smaller dots and no areas.
LineLook lineLook(int n)
{
    LineLook look;
    look.baseWidth = n < 5 ? 2.0 : n < 11 ? 1.6 : n < 31 ? 1.2 : 0.9;
    look.focusedWidth = look.baseWidth + 1.2;
    look.dotRadius = n < 7 ? 3.5 : 2.5;
    look.areas = n < 5;
    look.glows = n < 5;
    look.endDots = n <= 24;
    return look;
}

bool isLive(int lineCount)
{
    return lineCount <= SignalLabState::liveRevealLimit;
}

double cutoff(const SignalLabMath::WindowRange& range, double progress, bool live)
{
    return range.min + (range.max - range.min) * (live ? progress : 1.0);
}

double readoutTime(
    const SignalLabMath::WindowRange& range, std::optional<double> hover, double progress, bool live, double cutoff)
{
    // The pointer wins over the reveal. Without either, the readout stands at the last moment
    // inside the window.
    if (hover)
        return *hover;
    if (live && progress < 1)
        return cutoff;
    return range.max - 1;
}

QString readoutSpan(int lineCount, const SignalLabMath::WindowRange& range)
{
    return QString::number(lineCount) + QStringLiteral(" lines \u00B7 ")
        + SignalLabMath::formatSpan(range.max - range.min);
}

QList<Hit> hits(const QList<SignalLabMath::Line>& lines, double at, double min, double max)
{
    // The reach is 3 days until the window exceeds 450 days; at 900 days it is 6.
    const double tolerance = std::max(3 * SignalLabData::day, (max - min) / 150);
    QList<Hit> out;
    for (int i = 0; i < lines.size(); ++i) {
        const SignalLabMath::Point* nearest = nullptr;
        double best = std::numeric_limits<double>::infinity();
        for (const SignalLabMath::Point& point : lines[i].points) {
            if (!point.value)
                continue;
            const double distance = std::abs(point.ts - at);
            // With two points equally far away, the strict comparison keeps the first in the list.
            if (distance < best) {
                best = distance;
                nearest = &point;
            }
        }
        if (nearest && best < tolerance)
            out.append({i, *nearest, *nearest->value});
    }
    // A stable sort keeps lines of equal value in their given order, so tooltip rows do not swap
    // places.
    std::stable_sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) { return a.value > b.value; });
    return out;
}

Tooltip tooltip(const QList<SignalLabMath::Line>& lines, double at, double min, double max, bool smoothed)
{
    const QList<Hit> found = hits(lines, at, min, max);
    Tooltip card;
    // The date is that of the highest hit, not of the pointer; other rows may come from a nearby
    // day.
    card.header = dateText(found.isEmpty() ? at : found.front().point.ts);
    if (smoothed)
        card.header += QStringLiteral(" \u00B7 trend");
    for (qsizetype k = 0; k < std::min<qsizetype>(found.size(), 10); ++k) {
        const Hit& hit = found[k];
        const SignalLabMath::Line& line = lines[hit.line];
        TooltipRow row;
        row.color = line.tone.color;
        row.name = line.name;
        row.value = printfC(hit.value < 1 ? "%.2f%%" : "%.1f%%", hit.value);
        const int index = hit.point.index;
        // A smoothed value does not correspond to one day's counts, so they are left out. The
        // index is checked against both lists, which may differ in length.
        if (!smoothed && index >= 0 && index < line.counts.size() && index < line.denominators.size())
            row.counts = QString::number(line.counts[index]) + u'/' + QString::number(line.denominators[index])
                + QStringLiteral(" msgs");
        card.rows.append(row);
    }
    if (found.isEmpty()) {
        card.footer = QStringLiteral("No messages this day");
        card.footerMuted = true;
    } else if (found.size() > 10) {
        // With 13 hits, the ten highest get rows and this reads "+3 more lines".
        card.footer = u'+' + QString::number(found.size() - 10) + QStringLiteral(" more lines");
    }
    return card;
}

QPointF tooltipOrigin(double px, double width)
{
    // Flips to the left of the pointer when the right side lacks room, but stays at least 8 from
    // the edge: px 700 gives 384, and px 200 would give -116 and becomes 8.
    if (width < px + 16 + tooltipMaxWidth)
        return QPointF(std::max(px - 316, 8.0), 8);
    return QPointF(px + 16, 8);
}

QString monthText(double ms)
{
    return formatUtc(ms, QStringLiteral("MMM yyyy"));
}

QString dateText(double ms)
{
    return formatUtc(ms, QStringLiteral("MMM d, yyyy"));
}

} // namespace qv::SignalLabChartMath
