/*
 * Lays out a ribbon chart as plain geometry and paints it. The layout has two stages: still()
 * works out what depends on size, readings and trend (value domain, bands, grid, axis labels,
 * thinned tracks, faint lines), and layout() on that result copies its frame and adds what the
 * progress moves: playhead, strong lines and heads. Painting is split the same way, into still
 * layers, faint lines and moving lines, so that RibbonLayers can keep the first two as images.
 * Long tracks are thinned to the plot's pixel columns, while Track::value() can still give the
 * drawn value at any point. A missing reading travels as a missing optional or as NaN, and it
 * breaks a line instead of being drawn as zero.
 */
#include "ui/charts/RibbonPainter.h"

#include "core/util/LocaleDates.h"
#include "ui/design/Vitrel.h"
#include "ui/design/chart/AreaRaster.h"
#include "ui/design/chart/LineRaster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QPainter>

namespace qv {

namespace {

double clamp100(double v)
{
    return std::clamp(v, 0.0, 100.0);
}

QFont monoSystem(double size, QFont::Weight weight)
{
    QFont font = Vitrel::Typography::mono(size, weight);
    return font;
}

// The earliest and latest point times in milliseconds, when every point has one.
std::optional<std::pair<qint64, qint64>> dateSpan(const SceneSignalPlayback& playback)
{
    // The loop below reads the optional times without checking them, so a playback with no points,
    // or one without a time for each point, has to leave here.
    if (playback.pointCount() == 0 || playback.isOrdinal())
        return std::nullopt;
    qint64 first = playback.timestamps.front()->toMSecsSinceEpoch(), last = first;
    for (const auto& when : playback.timestamps) {
        first = std::min(first, when->toMSecsSinceEpoch());
        last = std::max(last, when->toMSecsSinceEpoch());
    }
    return std::make_pair(first, last);
}

// Stands for "no value" in plain doubles. NaN equals nothing, itself included, so it is tested
// with isnan or isfinite.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double valueOf(const std::optional<double>& v)
{
    // A reading that is present but infinite or NaN counts as missing too.
    return v && std::isfinite(*v) ? *v : nan;
}

// The points of [0, count) the lines pass through, each run of present values closed by -1, with the
// value drawn at each. A run with more points than the plot has device columns (at up to twice the
// density) keeps each half-pixel column's first, lowest, highest and last point: the line looks the
// same, and a reply of a hundred thousand readings costs a frame no more than the plot's width.
// `value(k, from, to)` is point k's value inside the run [from, to), asked in order along each run.
template <typename Present, typename Value>
void keepPoints(RibbonPainter::Track& track, const Present& present, Value value, const QList<double>& xs,
    const RibbonPainter::Frame& frame)
{
    // Four points for each half-pixel column. A plot 300 wide has 600 such columns, so a run of up
    // to 2400 points is kept whole.
    const qsizetype most = qsizetype(std::ceil(frame.plot.width() * 2)) * 4;
    std::vector<int>& kept = track.kept;
    std::vector<double>& values = track.keptValues;
    for (int from = 0; from < track.count;) {
        if (!present(from)) {
            ++from;
            continue;
        }
        int to = from;
        while (to < track.count && present(to))
            ++to;
        // Runs are recorded just when the track holds no full list of values. Track::value() then
        // needs their bounds to stop the moving average at the ends of a run.
        if (track.values.isEmpty())
            track.runs.emplace_back(from, to);
        if (to - from <= most) {
            for (int k = from; k < to; ++k) {
                kept.push_back(k);
                values.push_back(value(k, from, to));
            }
        } else {
            // A column's points in their own order; the first lowest and first highest count.
            int first = from, low = from, high = from, last = from;
            // The trend's value function slides a window forward, so each point is asked for once
            // and in rising order: the first here, the others in the loop below.
            double firstValue = value(from, from, to);
            double lowValue = firstValue, highValue = firstValue, lastValue = firstValue;
            // The extremes are compared by y, which falls as the value grows: `low` is the point
            // drawn nearest the top of the plot, `high` the one nearest the bottom.
            double lowY = frame.y(firstValue), highY = lowY;
            // Doubling x gives half-pixel columns: x = 10.3 falls in column 20 and x = 10.6 in
            // column 21.
            double column = std::floor(xs[from] * 2);
            const auto keep = [&] {
                // One point can fill several of the four roles. Sorting by index puts its copies
                // side by side, so the loop can skip them: first 7, low 9, high 7 and last 12 give
                // 7, 9, 12.
                std::pair<int, double> order[4]
                    = {{first, firstValue}, {low, lowValue}, {high, highValue}, {last, lastValue}};
                std::sort(
                    std::begin(order), std::end(order), [](const auto& a, const auto& b) { return a.first < b.first; });
                for (int i = 0; i < 4; ++i) {
                    if (i > 0 && order[i].first == order[i - 1].first)
                        continue;
                    kept.push_back(order[i].first);
                    values.push_back(order[i].second);
                }
            };
            for (int k = from + 1; k < to; ++k) {
                const double v = value(k, from, to);
                const double key = std::floor(xs[k] * 2);
                if (key != column) {
                    // The finished column is written out before its state is overwritten; point k
                    // then opens the next column in all four roles.
                    keep();
                    first = low = high = last = k;
                    firstValue = lowValue = highValue = lastValue = v;
                    lowY = highY = frame.y(v);
                    column = key;
                    continue;
                }
                // The last point's value lies between the column's lowest and highest already.
                if (v == lastValue) {
                    last = k;
                    continue;
                }
                const double y = frame.y(v);
                // The strict comparison leaves the earlier point in place when two share the same
                // y.
                if (y < lowY) {
                    low = k;
                    lowValue = v;
                    lowY = y;
                }
                if (y > highY) {
                    high = k;
                    highValue = v;
                    highY = y;
                }
                last = k;
                lastValue = v;
            }
            // No change of column follows the run's last one, so it is written out here.
            keep();
        }
        // Each run is closed, the last one too, so polylines() never joins two runs across a gap.
        // The NaN keeps both vectors the same length.
        kept.push_back(-1);
        values.push_back(nan);
        from = to;
    }
}

// Polylines through the kept points up to point `last` (all of them for -1), ending on point `last`
// itself when it is present; a lone point draws nothing.
std::vector<QPolygonF> polylines(
    const RibbonPainter::Track& track, int last, const QList<double>& xs, const RibbonPainter::Frame& frame)
{
    std::vector<QPolygonF> out;
    QPolygonF current;
    int at = -1; // the last point appended
    const auto flush = [&] {
        // A stretch of fewer than two points is dropped, yet `current` is cleared either way, so a
        // lone point cannot leak into the next run.
        if (current.size() >= 2)
            out.push_back(current);
        current.clear();
    };
    for (size_t i = 0; i < track.kept.size(); ++i) {
        const int k = track.kept[i];
        // Kept indices rise, apart from the -1 marks, which never pass this test, so the first
        // index beyond `last` ends the walk.
        if (last >= 0 && k > last)
            break;
        if (k < 0) {
            flush();
            continue;
        }
        current.append(QPointF(xs[k], frame.y(track.keptValues[i])));
        at = k;
    }
    // A column cut the run short of the point the progress has reached: the run goes on to it.
    if (last >= 0 && at != last && !current.isEmpty()) {
        // Say points 50 and 60 are kept and `last` is 57: the walk stops at 60 with 50 appended,
        // and 57 is added here with its own value. When `last` has no reading the value is NaN and
        // the line ends where it was.
        if (const double v = track.value(last); std::isfinite(v))
            current.append(QPointF(xs[last], frame.y(v)));
    }
    flush();
    return out;
}

} // namespace

QColor RibbonPalette::color(const SignalRibbon& ribbon)
{
    // A person's first ribbon takes that person's main colour and any later one a second colour,
    // so two lines of one person stay apart.
    if (ribbon.owner == SignalRibbon::Owner::you)
        return ribbon.pairIndex == 0 ? Vitrel::Palette::you : Vitrel::Palette::caution;
    return ribbon.pairIndex == 0 ? Vitrel::Palette::them : Vitrel::Palette::positive;
}

// The value drawn at point k, also for points that thinning left out. It comes from the full list
// when the track has one, else from the raw reading, or from the trend's average worked out on the
// spot. That average must use the same window and the same five-point minimum as keepTrack(), or
// the strong line's end and the head would leave the kept line.
double RibbonPainter::Track::value(int k) const
{
    if (k < 0 || k >= count)
        return nan;
    if (!values.isEmpty())
        return values[k] ? *values[k] : nan;
    const double reading = valueOf(readings[k]);
    if (radius == 0 || std::isnan(reading))
        return reading;
    const auto run = std::upper_bound(
        runs.cbegin(), runs.cend(), k, [](int at, const std::pair<int, int>& r) { return at < r.first; });
    // upper_bound finds the first run that starts after k, so the run before it is the one that
    // holds k, which is known to have a reading here.
    if (run == runs.cbegin())
        return reading;
    const auto [from, to] = *std::prev(run);
    if (to - from < 5)
        return reading;
    // The window [lo, hi) is centred on k and cut at the run's ends. With radius 100 in a run [0,
    // 4800), point 30 averages readings 0 to 130, which is 131 of them.
    const int lo = std::max(from, k - radius), hi = std::min(to, k + radius + 1);
    return readings.sumOver(lo, hi) / double(hi - lo);
}

double RibbonPainter::Frame::y(double value) const
{
    // The domain's low end lies on the plot's bottom and its high end on the top. For a domain of
    // 0 to 100 and a plot from 10 to 210, the value 25 gives 210 - 0.25 * 200 = 160. A value
    // outside the domain is not clamped and lands outside the plot; the floor of 0.0001 avoids a
    // division by zero.
    return plot.bottom() - (value - domain.lo) / std::max(0.0001, domain.hi - domain.lo) * plot.height();
}

RibbonPainter::RibbonPainter(SceneSignalPlayback playback, double progress, bool showsTrend)
    : RibbonPainter(std::move(playback), progress, showsTrend, Insets())
{
}

RibbonPainter::RibbonPainter(SceneSignalPlayback playback, double progress, bool showsTrend, Insets insets)
    : m_playback(std::move(playback))
    , m_progress(progress)
    , m_showsTrend(showsTrend)
    , m_insets(insets)
{
}

RibbonPainter::Domain RibbonPainter::domain(const SceneSignalPlayback& playback)
{
    // Picks the value range the plot shows: the readings' own range, padded, widened to a least
    // height and held within 0 to 100. Two ribbons between 40 and 60 outside the contrast profile
    // have a spread of 20, so the pad is max(5, 4.8) = 5 and the domain 35 to 65.
    double lo = 0, hi = 0;
    bool any = false;
    for (qsizetype r = 0; r < playback.ribbons.size(); ++r) {
        const SignalLine& values = playback.ribbons[r].values;
        // Ribbons of points without readings share one line: it is read once.
        const auto before = playback.ribbons.cbegin() + r;
        if (std::any_of(playback.ribbons.cbegin(), before,
                [&values](const SignalRibbon& other) { return other.values.sharesPointsWith(values); }))
            continue;
        if (const auto range = values.range()) {
            lo = any ? std::min(lo, range->first) : range->first;
            hi = any ? std::max(hi, range->second) : range->second;
            any = true;
        }
    }
    // Without a single reading the full percent scale is shown.
    if (!any)
        return {0, 100};
    const double mid = (lo + hi) / 2, spread = hi - lo;
    // Nearly flat readings get a fixed height around their middle. At a constant 95 that is 77 to
    // 113, clamped to 77 to 100.
    if (spread < 1)
        return {clamp100(mid - 18), clamp100(mid + 18)};
    double padShare = 0.24, least = 18;
    if (playback.profile == SceneSignalPlayback::Profile::taxonomyContrast) {
        padShare = 0.14;
        least = 14;
    } else if (playback.ribbons.size() >= 4) {
        padShare = 0.18;
        least = 16;
    }
    const double minimumPad = playback.profile == SceneSignalPlayback::Profile::taxonomyContrast ? 4 : 5;
    const double pad = std::max(minimumPad, padShare * spread);
    Domain d {clamp100(lo - pad), clamp100(hi + pad)};
    // Readings from 50 to 52 pad to 45 to 57, which is 12 high; with a least height of 18 the
    // domain becomes 51 - 9 to 51 + 9, so 42 to 60.
    if (d.hi - d.lo < least)
        d = {clamp100(mid - least / 2), clamp100(mid + least / 2)};
    // Clamping can squeeze the range to nothing: readings from 120 to 130 end as 100 to 100, and
    // this makes it 100 to 101.
    if (d.hi < d.lo + 1)
        d.hi = d.lo + 1;
    return d;
}

QList<double> RibbonPainter::xPositions(const SceneSignalPlayback& playback, const QRectF& plot)
{
    QList<double> xs = playback.xPositions();
    // Position n - 1 maps to the plot's right edge. A single point would divide by zero, so the
    // divisor is at least 1.
    const double last = std::max<double>(1, double(xs.size() - 1));
    for (double& x : xs)
        x = plot.left() + plot.width() * x / last;
    return xs;
}

std::vector<double> RibbonPainter::gridValues(const Domain& domain)
{
    const double step = VitrelChart::niceStep((domain.hi - domain.lo) * 0.25, 10);
    std::vector<double> values;
    // Starts at the first multiple of the step inside the domain: with a step of 20 and a domain
    // of 35 to 65 the lines are 40 and 60. The small tolerance keeps a line that lies on the upper
    // edge despite rounding in the repeated addition, and the size limit bounds the loop.
    for (double v = step * std::ceil(domain.lo / step); v <= domain.hi + 0.0001 && values.size() < 1000; v += step)
        values.push_back(v);
    return values;
}

std::vector<int> RibbonPainter::axisLabelIndices(int pointCount, double plotWidth)
{
    if (pointCount < 1)
        return {};
    // About one label for each 150 units of width, from two to five. Two at the least also keeps
    // the division by m - 1 below from being one by zero.
    const int m = std::clamp(int(std::floor(plotWidth / 150)), 2, 5);
    std::vector<int> indices;
    for (int k = 0; k < m; ++k) {
        // Spreads the labels evenly over the indices, first and last included: 10 points with
        // three labels give 0, 4 and 9. With fewer points than labels the same index comes up
        // repeatedly, and the check below drops the repeats.
        const int index = k * (pointCount - 1) / (m - 1);
        if (indices.empty() || indices.back() != index)
            indices.push_back(index);
    }
    return indices;
}

RibbonPainter::ProgressPoint RibbonPainter::progressPoint(double progress, const QList<double>& xs)
{
    ProgressPoint at;
    const int n = int(xs.size());
    if (n == 0)
        return at;
    at.ink = VitrelChart::ink(progress);
    // The progress counts points, not distance, so a wide gap between two points is crossed in the
    // same share of progress as a narrow one. With five points and an ink of 0.6, pos is 2.4: i =
    // 2, j = 3, f = 0.4, and the head is 40% of the way between them. On the last point j equals
    // i.
    const double pos = at.ink * (n - 1);
    at.i = std::clamp(int(std::floor(pos)), 0, n - 1);
    at.f = pos - at.i;
    at.j = std::min(at.i + 1, n - 1);
    at.headX = xs[at.i] + at.f * (xs[at.j] - xs[at.i]);
    return at;
}

QList<std::optional<double>> RibbonPainter::smoothed(const SignalLine& values)
{
    // A centred moving average over each unbroken run, with a radius of 1/48 of the line's length:
    // 480 points give radius 10 and a window of up to 21. Missing points stay missing, and runs
    // shorter than five keep their raw readings.
    const qsizetype n = values.size();
    const qsizetype r = std::max<qsizetype>(1, n / 48);
    QList<std::optional<double>> out = values.toList();
    std::vector<double> prefix;
    qsizetype a = 0;
    while (a < n) {
        if (!values[a]) {
            ++a;
            continue;
        }
        qsizetype b = a;
        while (b < n && values[b])
            ++b;
        if (b - a >= 5) {
            prefix.assign(size_t(b - a + 1), 0);
            // Entry m holds the sum of the run's first m readings, so any window's sum is one
            // subtraction and the cost does not grow with the radius.
            for (qsizetype k = a; k < b; ++k)
                prefix[size_t(k - a + 1)] = prefix[size_t(k - a)] + *values[k];
            for (qsizetype k = a; k < b; ++k) {
                // The window shrinks at the run's ends instead of reaching over a gap: with radius
                // 10 the run's first point averages 11 readings.
                const qsizetype from = std::max(a, k - r), to = std::min(b, k + r + 1);
                out[k] = (prefix[size_t(to - a)] - prefix[size_t(from - a)]) / double(to - from);
            }
        }
        a = b;
    }
    return out;
}

std::optional<double> RibbonPainter::headValue(const QList<std::optional<double>>& values, const ProgressPoint& at)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double vi = at.i < values.size() ? values[at.i].value_or(nan) : nan;
    const double vj = at.j < values.size() ? values[at.j].value_or(nan) : nan;
    // Between two readings the head moves in a straight line; when the next one is missing it
    // stays level at the last value. When just the next one exists, the head appears past the
    // halfway mark: for a next value of 70 there is none at f = 0.3, and it is at 70 at f = 0.7.
    if (std::isfinite(vi))
        return std::isfinite(vj) ? vi + at.f * (vj - vi) : vi;
    if (std::isfinite(vj) && at.f > 0.5)
        return vj;
    return std::nullopt;
}

QString RibbonPainter::percentLabel(double value)
{
    // Halves round away from zero on both sides: 2.5 gives 3% and -2.5 gives -3%.
    const double rounded = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
    return QString::number(qint64(rounded)) + QLatin1Char('%');
}

QString RibbonPainter::axisText(const SceneSignalPlayback& playback, int index)
{
    if (playback.isOrdinal())
        return QStringLiteral("Reading %1").arg(index + 1);
    return LocaleDates::day(playback.timestamps[index]->toLocalTime().date());
}

RibbonPainter::Frame RibbonPainter::layout(const QSizeF& size) const
{
    return layout(still(size));
}

RibbonPainter::Still RibbonPainter::still(const QSizeF& size) const
{
    Still still;
    Frame& frame = still.frame;
    // Insets larger than the widget would give a negative plot, so each side is at least 1.
    frame.plot
        = QRectF(m_insets.leading, m_insets.top, std::max(1.0, size.width() - m_insets.leading - m_insets.trailing),
            std::max(1.0, size.height() - m_insets.top - m_insets.bottom));
    const int n = int(m_playback.pointCount());
    // Leaves before `blank` is cleared: there is no line to draw through fewer than two points,
    // and the paint methods return at once on a blank frame.
    if (n < 2)
        return still;
    frame.blank = false;
    // Points are cut into pixel columns along x, so they are put in order first: a reply whose times
    // jump back and forth would otherwise keep every point, and its lines would cross the plot at each.
    const SceneSignalPlayback playback = m_playback.inTimeOrder();
    frame.xs = xPositions(playback, frame.plot);
    // Plot and domain must both be set before the steps below, as frame.y() reads them for the
    // grid, the kept points and the lines.
    frame.domain = domain(playback);

    // Bands are placed by their times, so they need dated points, and a span above zero because
    // the width is a divisor.
    if (const auto span = dateSpan(playback); span && span->second > span->first && !playback.bands.isEmpty()) {
        const double first = double(span->first), width = double(span->second - span->first);
        auto x = [&](const QDateTime& when) {
            return frame.plot.left() + frame.plot.width() * (double(when.toMSecsSinceEpoch()) - first) / width;
        };
        for (const SignalBand& band : playback.bands) {
            Band out {x(band.start), x(band.end), {}, {}};
            // A band that ends where it starts, or before, has no area to tint.
            if (out.x0 >= out.x1)
                continue;
            switch (band.tone) {
            case SignalBand::Tone::risk:
                out.color = Vitrel::Palette::danger;
                break;
            case SignalBand::Tone::watch:
                out.color = Vitrel::Palette::warning;
                break;
            case SignalBand::Tone::strength:
                out.color = Vitrel::Palette::positive;
                break;
            }
            // Narrower bands keep an empty label, which drawBands() skips.
            if (out.x1 - out.x0 > 90)
                out.label = VitrelUI::KeptLine::cutAtLimit(band.label).toUpper();
            frame.bands.push_back(out);
        }
    }

    for (const double v : gridValues(frame.domain))
        frame.grid.push_back({v, frame.y(v), percentLabel(v)});

    const std::vector<int> labelled = axisLabelIndices(n, frame.plot.width());
    for (size_t k = 0; k < labelled.size(); ++k) {
        // The first label starts at its point and the last one ends at its point, so neither
        // sticks out past the plot's sides; those between are centred.
        Qt::Alignment anchor = Qt::AlignHCenter;
        if (k == 0)
            anchor = Qt::AlignLeft;
        else if (k + 1 == labelled.size())
            anchor = Qt::AlignRight;
        frame.axis.push_back({labelled[k], frame.xs[labelled[k]], axisText(playback, labelled[k]), anchor});
    }

    for (const SignalRibbon& source : playback.ribbons) {
        // Ribbons that share their readings (points the service sent without any) pass through the
        // same points: they are walked once.
        const auto alike = std::find_if(still.tracks.cbegin(), still.tracks.cend(),
            [&source](const Track& track) { return track.readings.sharesPointsWith(source.values); });
        Track track;
        if (alike != still.tracks.cend()) {
            track = *alike;
        } else {
            track.readings = source.values;
            // Readings beyond the last point have no x position, so they are left out here;
            // otherwise xs would be read past its end.
            track.count = std::min(int(source.values.size()), n);
            keepTrack(track, m_showsTrend, frame);
        }
        Ribbon ribbon;
        ribbon.color = RibbonPalette::color(source);
        ribbon.width = source.pairIndex == 0 ? VitrelChart::leadWidth : VitrelChart::pairWidth;
        ribbon.dashed = source.owner == SignalRibbon::Owner::them;
        ribbon.strongOpacity
            = source.owner == SignalRibbon::Owner::you ? VitrelChart::youOpacity : VitrelChart::themOpacity;
        // The faint line runs over the whole track whatever the progress, so it belongs to the
        // still part.
        ribbon.faint = polylines(track, -1, frame.xs, frame);
        frame.ribbons.push_back(std::move(ribbon));
        // Each ribbon adds its own track, even one copied from another ribbon, because layout()
        // pairs tracks and ribbons by index.
        still.tracks.push_back(std::move(track));
    }
    return still;
}

void RibbonPainter::keepTrack(Track& track, bool trend, const Frame& frame)
{
    const SignalLine& readings = track.readings;
    const auto present = [&](int k) { return readings.has(k); };
    // The same limit as in keepPoints(): a track this short cannot hold a run that gets thinned,
    // so its values are stored whole. Longer tracks keep their readings and let Track::value()
    // work out single points. Change the two limits together.
    if (track.count <= qsizetype(std::ceil(frame.plot.width() * 2)) * 4) {
        // Filled before keepPoints() runs, which looks at whether this list is empty to decide if
        // it must record the runs.
        track.values = trend ? smoothed(readings) : readings.toList();
        keepPoints(
            track, present, [&](int k, int, int) { return *track.values[k]; }, frame.xs, frame);
        return;
    }
    if (!trend) {
        keepPoints(
            track, present, [&](int k, int, int) { return *readings[k]; }, frame.xs, frame);
        return;
    }
    // The trend's moving average, its window slid along each run as smoothed() centres it.
    track.radius = std::max(1, int(readings.size() / 48));
    const int r = track.radius;
    // The window [lo, hi) and its sum live outside the function and carry over from one point to
    // the next. This works because keepPoints() asks in rising order: each end just moves right,
    // and a reading is added once and taken off at most once.
    int lo = 0, hi = 0, run = -1;
    double sum = 0;
    keepPoints(
        track, present,
        [&](int k, int from, int to) {
            if (to - from < 5)
                return *readings[k];
            // A new run starts with an empty window, so nothing from before the gap stays in the
            // sum.
            if (run != from) {
                run = from;
                lo = hi = from;
                sum = 0;
            }
            // With radius 100 in a run from 0, point 0 adds readings 0 to 100. Later, point 101
            // adds reading 201 and the next loop takes off reading 0, which leaves 201 readings to
            // average.
            for (const int end = std::min(to, k + r + 1); hi < end; ++hi)
                sum += *readings[hi];
            for (const int start = std::max(from, k - r); lo < start; ++lo)
                sum -= *readings[lo];
            return sum / double(hi - lo);
        },
        frame.xs, frame);
}

RibbonPainter::Frame RibbonPainter::layout(const Still& still) const
{
    // The kept frame is copied, not changed, so one Still serves any number of progress values.
    Frame frame = still.frame;
    if (frame.blank)
        return frame;
    frame.progress = progressPoint(m_progress, frame.xs);
    // At the very start there are no strong lines, heads or playhead, just the faint lines.
    // RibbonLayers reads `inked` to know that no column has changed.
    const bool moving = m_progress > 0.001;
    frame.inked = moving;
    // Once the ink has settled the playhead is gone, while heads and strong lines remain.
    if (moving && !VitrelChart::isSettled(frame.progress.ink))
        frame.playheadX = frame.progress.headX;
    if (!moving)
        return frame;

    const ProgressPoint& at = frame.progress;
    for (size_t r = 0; r < frame.ribbons.size() && r < still.tracks.size(); ++r) {
        const Track& track = still.tracks[r];
        Ribbon& ribbon = frame.ribbons[r];
        const int count = track.count;
        if (count <= 0)
            continue;
        // A ribbon with fewer readings than the chart has points ends at its own last one.
        ribbon.strong = polylines(track, std::min(count - 1, at.i), frame.xs, frame);
        const double vi = track.value(at.i), vj = track.value(at.j);
        // Carries the line from point i to the head: with values 50 and 60 and f = 0.4 it ends at
        // 54. On an exact point there is no segment to add. A segment of its own is needed when
        // point i stands alone, as at i = 0, since polylines() returns nothing for a lone point.
        if (at.f > 0 && std::isfinite(vi) && std::isfinite(vj)) {
            const QPointF from(frame.xs[at.i], frame.y(vi));
            const QPointF to(at.headX, frame.y(vi + at.f * (vj - vi)));
            // The partial segment continues the run that ends at point i.
            if (!ribbon.strong.empty() && ribbon.strong.back().back() == from)
                ribbon.strong.back().append(to);
            else
                ribbon.strong.push_back(QPolygonF({from, to}));
        }
        // The head as headValue() finds it.
        std::optional<double> head;
        // Worked out from the track, because headValue() needs a full list of values and a long
        // track has none.
        if (std::isfinite(vi))
            head = std::isfinite(vj) ? vi + at.f * (vj - vi) : vi;
        else if (std::isfinite(vj) && at.f > 0.5)
            head = vj;
        if (head)
            ribbon.head = QPointF(at.headX, frame.y(*head));
    }
    return frame;
}

bool RibbonPainter::samePlayback(const SceneSignalPlayback& a, const SceneSignalPlayback& b)
{
    // Lists that share one buffer hold the same elements, so just the small fields need comparing.
    // RibbonLayers asks this for each frame, and comparing long lists element by element would
    // cost time in step with their length.
    const bool shared
        = a.timestamps.isSharedWith(b.timestamps) && a.ribbons.isSharedWith(b.ribbons) && a.bands.isSharedWith(b.bands);
    if (shared)
        return a.profile == b.profile && a.sceneKey == b.sceneKey && a.title == b.title && a.subtitle == b.subtitle
            && a.note == b.note;
    return a == b;
}

void RibbonPainter::drawBands(QPainter& painter, const Frame& frame)
{
    const QFont font = monoSystem(9, QFont::DemiBold);
    // On a plain image the tint and its edge go straight into the pixels: the painter would hand a fill
    // this tall to its thread pool, row by row.
    std::optional<AreaRaster> tint = AreaRaster::on(painter);
    std::optional<LineRaster> edge = LineRaster::on(painter);
    for (const Band& band : frame.bands) {
        const QRectF area(QPointF(band.x0, frame.plot.top()), QPointF(band.x1, frame.plot.bottom()));
        const QPointF edgeTop(band.x0, frame.plot.top()), edgeBottom(band.x0, frame.plot.bottom());
        if (tint && edge) {
            const QRgb colour = withOpacity(band.color, 0.07).rgba();
            // The same colour at both ends makes the gradient a flat tint.
            tint->setGradient(colour, area.top(), colour, area.bottom());
            const QPointF top[2] = {area.topLeft(), area.topRight()};
            tint->fill(top, 2, area.bottom());
            const QPolygonF line({edgeTop, edgeBottom});
            edge->drawTranslucentPolylines(&line, 1, withOpacity(band.color, 0.3).rgba(), 1, {}, true);
        } else {
            painter.fillRect(area, withOpacity(band.color, 0.07));
            painter.setPen(QPen(withOpacity(band.color, 0.3), 1));
            painter.drawLine(edgeTop, edgeBottom);
        }
        if (!band.label.isEmpty()) {
            painter.setFont(font);
            painter.setPen(withOpacity(band.color, 0.85));
            const QRectF box(band.x0 + 6, frame.plot.top() + 4, 1000, 20);
            band.kept->draw(
                painter, box, Qt::AlignLeft | Qt::AlignTop, band.kept->fitted(band.label, font, box.width()).text);
        }
    }
}

void RibbonPainter::drawGrid(QPainter& painter, const Frame& frame)
{
    painter.setFont(monoSystem(10, QFont::Medium));
    for (const GridLine& line : frame.grid) {
        painter.setPen(QPen(VitrelChart::gridLine, 1));
        painter.drawLine(QPointF(frame.plot.left(), line.y), QPointF(frame.plot.right(), line.y));
        painter.setPen(Vitrel::Palette::textTertiary);
        // The label's box ends 8 units left of the plot and is centred on the line's height, so
        // right-aligned numbers line up beside the axis.
        painter.drawText(
            QRectF(frame.plot.left() - 8 - 200, line.y - 10, 200, 20), Qt::AlignRight | Qt::AlignVCenter, line.label);
    }
}

void RibbonPainter::drawXAxis(QPainter& painter, const Frame& frame)
{
    painter.setPen(QPen(VitrelChart::axisLine, 1));
    painter.drawLine(QPointF(frame.plot.left(), frame.plot.bottom()), QPointF(frame.plot.right(), frame.plot.bottom()));
    painter.setFont(monoSystem(10, QFont::Medium));
    painter.setPen(Vitrel::Palette::textTertiary);
    constexpr double wide = 400;
    for (const AxisLabel& label : frame.axis) {
        QRectF box(label.x - wide / 2, frame.plot.bottom() + 8, wide, 20);
        if (label.anchor & Qt::AlignLeft)
            box.moveLeft(label.x);
        else if (label.anchor & Qt::AlignRight)
            box.moveRight(label.x);
        painter.drawText(box, (label.anchor & Qt::AlignHorizontal_Mask) | Qt::AlignTop, label.text);
    }
}

void RibbonPainter::paint(QPainter& painter, const Frame& frame)
{
    // The order matters: the lines are translucent and have to blend over the bands and the grid.
    paintStill(painter, frame);
    paintLines(painter, frame);
}

void RibbonPainter::paintStill(QPainter& painter, const Frame& frame)
{
    if (frame.blank)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    drawBands(painter, frame);
    drawGrid(painter, frame);
    drawXAxis(painter, frame);
    painter.restore();
}

namespace {

QList<qreal> dashOf(const RibbonPainter::Ribbon& ribbon)
{
    return ribbon.dashed ? QList<qreal> {VitrelChart::partnerDash[0], VitrelChart::partnerDash[1]} : QList<qreal>();
}

// The ribbon's polylines at `opacity`: blended straight into the pixels when there is a raster (the
// painter's stroker takes tens of milliseconds for long translucent lines), else stroked by the painter.
void strokeRibbon(QPainter& painter, LineRaster* raster, const RibbonPainter::Ribbon& ribbon,
    const std::vector<QPolygonF>& lines, double opacity)
{
    const QColor color = withOpacity(ribbon.color, opacity);
    const QList<qreal> dash = dashOf(ribbon);
    if (raster) {
        raster->drawTranslucentPolylines(lines.data(), int(lines.size()), color.rgba(), ribbon.width, dash, false);
        return;
    }
    QPen pen(color, ribbon.width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    if (ribbon.dashed)
        pen.setDashPattern({dash[0] / ribbon.width, dash[1] / ribbon.width});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& line : lines)
        painter.drawPolyline(line);
}

} // namespace

void RibbonPainter::paintFaintLines(QPainter& painter, const Frame& frame)
{
    if (frame.blank)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    std::optional<LineRaster> raster = LineRaster::on(painter);
    // Must draw with the same call and opacity as paintLines(): RibbonLayers shows this picture to
    // the right of the columns it redraws, and a difference would appear as a seam.
    for (const Ribbon& ribbon : frame.ribbons)
        strokeRibbon(painter, raster ? &*raster : nullptr, ribbon, ribbon.faint, VitrelChart::ghostOpacity);
    painter.restore();
}

void RibbonPainter::paintLines(QPainter& painter, const Frame& frame, const std::optional<QRect>& deviceArea)
{
    if (frame.blank)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    std::optional<LineRaster> raster = LineRaster::on(painter);
    // `deviceArea` is in device pixels. Restricting the raster to it keeps the strokes off the
    // columns RibbonLayers has already finished, where a second translucent pass would darken
    // them.
    if (raster && deviceArea)
        raster = raster->within(*deviceArea);
    // Drawn before the ribbons, so the playhead lies beneath them.
    if (frame.playheadX) {
        const QColor colour = withOpacity(Vitrel::Palette::accent, VitrelChart::playheadOpacity);
        const QPolygonF line(
            {QPointF(*frame.playheadX, frame.plot.top()), QPointF(*frame.playheadX, frame.plot.bottom())});
        if (raster) {
            raster->drawTranslucentPolylines(&line, 1, colour.rgba(), 1, {}, true);
        } else {
            painter.setPen(QPen(colour, 1));
            painter.drawLine(line[0], line[1]);
        }
    }
    if (deviceArea) {
        // The heads are the painter's; they lie inside the area, and the clip only makes sure.
        const double ratio = painter.deviceTransform().m11();
        // The clip is set in logical units, so the device area is divided by the scale: at a ratio
        // of 2, device column 200 is logical 100.
        painter.setClipRect(QRectF(QRectF(*deviceArea).topLeft() / ratio, QRectF(*deviceArea).size() / ratio));
    }
    for (const Ribbon& ribbon : frame.ribbons) {
        // The faint line is drawn again here, above the playhead and above the strong lines of
        // earlier ribbons. The image underneath must therefore hold the still layers without faint
        // lines, or they would be blended twice.
        strokeRibbon(painter, raster ? &*raster : nullptr, ribbon, ribbon.faint, VitrelChart::ghostOpacity);
        strokeRibbon(painter, raster ? &*raster : nullptr, ribbon, ribbon.strong, ribbon.strongOpacity);
        if (ribbon.head) {
            painter.setPen(Qt::NoPen);
            // The wide translucent glow goes first, so the solid head and its ring stay clear on
            // top.
            painter.setBrush(withOpacity(ribbon.color, VitrelChart::headGlowOpacity));
            painter.drawEllipse(*ribbon.head, VitrelChart::headGlowRadius, VitrelChart::headGlowRadius);
            painter.setBrush(ribbon.color);
            painter.setPen(QPen(VitrelChart::headRing, 1));
            painter.drawEllipse(*ribbon.head, VitrelChart::headRadius, VitrelChart::headRadius);
        }
    }
    painter.restore();
}

void RibbonPainter::draw(QPainter& painter, const QSizeF& size) const
{
    // Lays out everything from the readings on each call; RibbonLayers keeps the Still between
    // frames instead.
    paint(painter, layout(size));
}

} // namespace qv
