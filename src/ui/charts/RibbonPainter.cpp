#include "ui/charts/RibbonPainter.h"

#include "core/design/SeriesReducer.h"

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
    if (playback.pointCount() == 0 || playback.isOrdinal())
        return std::nullopt;
    qint64 first = playback.timestamps.front()->toMSecsSinceEpoch(), last = first;
    for (const auto& when : playback.timestamps) {
        first = std::min(first, when->toMSecsSinceEpoch());
        last = std::max(last, when->toMSecsSinceEpoch());
    }
    return std::make_pair(first, last);
}

// Runs of present values as polylines through the points [0, count); a lone value draws nothing.
std::vector<QPolygonF> runs(const QList<std::optional<double>>& values, int count, const std::vector<double>& xs,
    const RibbonPainter::Frame& frame)
{
    std::vector<QPolygonF> out;
    QPolygonF current;
    // A run with more points than the plot has device columns (at up to twice the density) keeps
    // each half-pixel column's first, lowest, highest and last point: the line looks the same, and a
    // reply of a hundred thousand readings costs a frame no more than the plot's width.
    const qsizetype most = qsizetype(std::ceil(frame.plot.width() * 2)) * 4;
    Polylines reduced;
    auto flush = [&] {
        if (current.size() > most) {
            reduced.clear();
            SeriesReducer::reduce(current.constData(), int(current.size()), 0.5, reduced);
            for (int i = 0; i < reduced.segmentCount(); ++i)
                if (reduced.segmentSize(i) >= 2)
                    out.emplace_back(
                        QPolygonF(QList<QPointF>(reduced.segment(i), reduced.segment(i) + reduced.segmentSize(i))));
        } else if (current.size() >= 2) {
            out.push_back(current);
        }
        current.clear();
    };
    for (int k = 0; k < count; ++k) {
        const auto& v = values[k];
        if (!v || !std::isfinite(*v)) {
            flush();
            continue;
        }
        current.append(QPointF(xs[size_t(k)], frame.y(*v)));
    }
    flush();
    return out;
}

} // namespace

QColor RibbonPalette::color(const SignalRibbon& ribbon)
{
    if (ribbon.owner == SignalRibbon::Owner::you)
        return ribbon.pairIndex == 0 ? Vitrel::Palette::you : Vitrel::Palette::caution;
    return ribbon.pairIndex == 0 ? Vitrel::Palette::them : Vitrel::Palette::positive;
}

double RibbonPainter::Frame::y(double value) const
{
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
    double lo = 0, hi = 0;
    bool any = false;
    for (const SignalRibbon& ribbon : playback.ribbons) {
        for (const auto& v : ribbon.values) {
            if (!v || !std::isfinite(*v))
                continue;
            lo = any ? std::min(lo, *v) : *v;
            hi = any ? std::max(hi, *v) : *v;
            any = true;
        }
    }
    if (!any)
        return {0, 100};
    const double mid = (lo + hi) / 2, spread = hi - lo;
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
    if (d.hi - d.lo < least)
        d = {clamp100(mid - least / 2), clamp100(mid + least / 2)};
    if (d.hi < d.lo + 1)
        d.hi = d.lo + 1;
    return d;
}

std::vector<double> RibbonPainter::xPositions(const SceneSignalPlayback& playback, const QRectF& plot)
{
    const QList<double> positions = playback.xPositions();
    const double last = std::max<double>(1, double(positions.size() - 1));
    std::vector<double> xs;
    xs.reserve(size_t(positions.size()));
    for (const double p : positions)
        xs.push_back(plot.left() + plot.width() * p / last);
    return xs;
}

std::vector<double> RibbonPainter::gridValues(const Domain& domain)
{
    const double step = VitrelChart::niceStep((domain.hi - domain.lo) * 0.25, 10);
    std::vector<double> values;
    for (double v = step * std::ceil(domain.lo / step); v <= domain.hi + 0.0001 && values.size() < 1000; v += step)
        values.push_back(v);
    return values;
}

std::vector<int> RibbonPainter::axisLabelIndices(int pointCount, double plotWidth)
{
    if (pointCount < 1)
        return {};
    const int m = std::clamp(int(std::floor(plotWidth / 150)), 2, 5);
    std::vector<int> indices;
    for (int k = 0; k < m; ++k) {
        const int index = k * (pointCount - 1) / (m - 1);
        if (indices.empty() || indices.back() != index)
            indices.push_back(index);
    }
    return indices;
}

RibbonPainter::ProgressPoint RibbonPainter::progressPoint(double progress, const std::vector<double>& xs)
{
    ProgressPoint at;
    const int n = int(xs.size());
    if (n == 0)
        return at;
    at.ink = VitrelChart::ink(progress);
    const double pos = at.ink * (n - 1);
    at.i = std::clamp(int(std::floor(pos)), 0, n - 1);
    at.f = pos - at.i;
    at.j = std::min(at.i + 1, n - 1);
    at.headX = xs[size_t(at.i)] + at.f * (xs[size_t(at.j)] - xs[size_t(at.i)]);
    return at;
}

QList<std::optional<double>> RibbonPainter::smoothed(const QList<std::optional<double>>& values)
{
    const qsizetype n = values.size();
    const qsizetype r = std::max<qsizetype>(1, n / 48);
    QList<std::optional<double>> out = values;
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
            for (qsizetype k = a; k < b; ++k)
                prefix[size_t(k - a + 1)] = prefix[size_t(k - a)] + *values[k];
            for (qsizetype k = a; k < b; ++k) {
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
    if (std::isfinite(vi))
        return std::isfinite(vj) ? vi + at.f * (vj - vi) : vi;
    if (std::isfinite(vj) && at.f > 0.5)
        return vj;
    return std::nullopt;
}

QString RibbonPainter::percentLabel(double value)
{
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
    Frame frame;
    frame.plot
        = QRectF(m_insets.leading, m_insets.top, std::max(1.0, size.width() - m_insets.leading - m_insets.trailing),
            std::max(1.0, size.height() - m_insets.top - m_insets.bottom));
    const int n = int(m_playback.pointCount());
    if (n < 2)
        return frame;
    frame.blank = false;
    frame.xs = xPositions(m_playback, frame.plot);
    frame.domain = domain(m_playback);
    frame.progress = progressPoint(m_progress, frame.xs);

    if (const auto span = dateSpan(m_playback); span && span->second > span->first && !m_playback.bands.isEmpty()) {
        const double first = double(span->first), width = double(span->second - span->first);
        auto x = [&](const QDateTime& when) {
            return frame.plot.left() + frame.plot.width() * (double(when.toMSecsSinceEpoch()) - first) / width;
        };
        for (const SignalBand& band : m_playback.bands) {
            Band out {x(band.start), x(band.end), {}, {}};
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
            if (out.x1 - out.x0 > 90)
                out.label = band.label.toUpper();
            frame.bands.push_back(out);
        }
    }

    for (const double v : gridValues(frame.domain))
        frame.grid.push_back({v, frame.y(v), percentLabel(v)});

    const std::vector<int> labelled = axisLabelIndices(n, frame.plot.width());
    for (size_t k = 0; k < labelled.size(); ++k) {
        Qt::Alignment anchor = Qt::AlignHCenter;
        if (k == 0)
            anchor = Qt::AlignLeft;
        else if (k + 1 == labelled.size())
            anchor = Qt::AlignRight;
        frame.axis.push_back({labelled[k], frame.xs[size_t(labelled[k])], axisText(m_playback, labelled[k]), anchor});
    }

    const bool moving = m_progress > 0.001;
    frame.inked = moving;
    if (moving && !VitrelChart::isSettled(frame.progress.ink))
        frame.playheadX = frame.progress.headX;

    for (const SignalRibbon& source : m_playback.ribbons) {
        const QList<std::optional<double>> values = m_showsTrend ? smoothed(source.values) : source.values;
        Ribbon ribbon;
        ribbon.color = RibbonPalette::color(source);
        ribbon.width = source.pairIndex == 0 ? VitrelChart::leadWidth : VitrelChart::pairWidth;
        ribbon.dashed = source.owner == SignalRibbon::Owner::them;
        ribbon.strongOpacity
            = source.owner == SignalRibbon::Owner::you ? VitrelChart::youOpacity : VitrelChart::themOpacity;
        const int count = std::min(int(values.size()), n);
        ribbon.faint = runs(values, count, frame.xs, frame);
        if (moving && count > 0) {
            const ProgressPoint& at = frame.progress;
            const int last = std::min(count - 1, at.i);
            ribbon.strong = runs(values, last + 1, frame.xs, frame);
            // NaN for a missing reading.
            const auto reading
                = [&](int k) { return k < count && values[k] ? *values[k] : std::numeric_limits<double>::quiet_NaN(); };
            const double vi = reading(at.i), vj = reading(at.j);
            if (at.f > 0 && std::isfinite(vi) && std::isfinite(vj)) {
                const QPointF from(frame.xs[size_t(at.i)], frame.y(vi));
                const QPointF to(at.headX, frame.y(vi + at.f * (vj - vi)));
                // The partial segment continues the run that ends at point i.
                if (!ribbon.strong.empty() && ribbon.strong.back().back() == from)
                    ribbon.strong.back().append(to);
                else
                    ribbon.strong.push_back(QPolygonF({from, to}));
            }
            if (const auto head = headValue(values.mid(0, count), at))
                ribbon.head = QPointF(at.headX, frame.y(*head));
        }
        frame.ribbons.push_back(std::move(ribbon));
    }
    return frame;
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
            painter.drawText(
                QRectF(band.x0 + 6, frame.plot.top() + 4, 1000, 20), Qt::AlignLeft | Qt::AlignTop, band.label);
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
    if (raster && deviceArea)
        raster = raster->within(*deviceArea);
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
        painter.setClipRect(QRectF(QRectF(*deviceArea).topLeft() / ratio, QRectF(*deviceArea).size() / ratio));
    }
    for (const Ribbon& ribbon : frame.ribbons) {
        strokeRibbon(painter, raster ? &*raster : nullptr, ribbon, ribbon.faint, VitrelChart::ghostOpacity);
        strokeRibbon(painter, raster ? &*raster : nullptr, ribbon, ribbon.strong, ribbon.strongOpacity);
        if (ribbon.head) {
            painter.setPen(Qt::NoPen);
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
    paint(painter, layout(size));
}

} // namespace qv
